// The tree of rooms a built level's points are located by.
#include "tools/level/roombsp.h"

#include "tools/level/roomfloor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace levelbuilder {

namespace {

using levelwriter::SBox;
using levelwriter::SBspNodeDesc;

bool overlaps(const SBox& a, const SBox& b) {
    for (int32_t k = 0; k < 3; ++k) {
        if (std::min(a.max[k], b.max[k]) - std::max(a.min[k], b.min[k]) <= kGeometryEpsilon) {
            return false;
        }
    }
    return true;
}

bool contains(const SBox& outer, const SBox& inner) {
    for (int32_t k = 0; k < 3; ++k) {
        if (inner.min[k] < outer.min[k] - kGeometryEpsilon || inner.max[k] > outer.max[k] + kGeometryEpsilon) {
            return false;
        }
    }
    return true;
}

struct SSplit {
    int32_t axis = -1;
    float plane = 0.0f;
};

// Among the room faces inside the region, the plane that cuts the fewest rooms and then parts
// the rest most evenly; x and z before y on a tie, so that floors stay whole leaves longest.
SSplit chooseSplit(const std::vector<SBox>& rooms, const std::vector<int32_t>& inside, const SBox& region) {
    SSplit best;
    int64_t bestScore = 0;
    for (const int32_t axis : {0, 2, 1}) {
        for (const int32_t r : inside) {
            for (const float plane : {rooms[r].min[axis], rooms[r].max[axis]}) {
                if (plane <= region.min[axis] + kGeometryEpsilon || plane >= region.max[axis] - kGeometryEpsilon) {
                    continue;
                }
                int64_t cuts = 0;
                int64_t below = 0;
                int64_t above = 0;
                for (const int32_t other : inside) {
                    const bool under = rooms[other].min[axis] < plane - kGeometryEpsilon;
                    const bool over = rooms[other].max[axis] > plane + kGeometryEpsilon;
                    cuts += under && over ? 1 : 0;
                    below += under ? 1 : 0;
                    above += over ? 1 : 0;
                }
                const int64_t score = cuts * 100000 + std::llabs(above - below);
                if (best.axis < 0 || score < bestScore) {
                    best = {axis, plane};
                    bestScore = score;
                }
            }
        }
    }
    return best;
}

int32_t buildNode(const std::vector<SBox>& rooms, const std::vector<int32_t>& candidates, const SBox& region,
                  std::vector<SBspNodeDesc>& nodes) {
    std::vector<int32_t> inside;
    for (const int32_t r : candidates) {
        if (overlaps(rooms[r], region)) {
            inside.push_back(r);
        }
    }
    if (inside.empty()) {
        return -1;
    }
    const int32_t index = static_cast<int32_t>(nodes.size());
    nodes.emplace_back();
    if (inside.size() == 1 && contains(rooms[inside[0]], region)) {
        nodes[index].leafRoom = inside[0];
        return index;
    }
    // Rooms do not overlap, so some room face always lies inside a region that is not one
    // room's alone.
    const SSplit split = chooseSplit(rooms, inside, region);
    SBox back = region;
    SBox front = region;
    back.max[split.axis] = split.plane;
    front.min[split.axis] = split.plane;
    SBspNodeDesc node;
    node.normal = {0.0f, 0.0f, 0.0f};
    node.normal[split.axis] = 1.0f;
    node.distance = split.plane;
    node.front = buildNode(rooms, inside, front, nodes);
    node.back = buildNode(rooms, inside, back, nodes);
    nodes[index] = node;
    return index;
}

}  // namespace

int32_t buildRoomBsp(const std::vector<SBox>& rooms, std::vector<SBspNodeDesc>& nodes) {
    if (rooms.empty()) {
        return -1;
    }
    SBox region = rooms[0];
    std::vector<int32_t> all;
    for (int32_t r = 0; r < static_cast<int32_t>(rooms.size()); ++r) {
        all.push_back(r);
        for (int32_t k = 0; k < 3; ++k) {
            region.min[k] = std::min(region.min[k], rooms[r].min[k]);
            region.max[k] = std::max(region.max[k], rooms[r].max[k]);
        }
    }
    // A margin around every room, so that the outer faces split too and what lies beyond them
    // falls outside.
    for (int32_t k = 0; k < 3; ++k) {
        region.min[k] -= 1.0f;
        region.max[k] += 1.0f;
    }
    return buildNode(rooms, all, region, nodes);
}

}  // namespace levelbuilder
