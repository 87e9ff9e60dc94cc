// A room's floor heights over its grid cells.
#include "tools/level/roomfloor.h"

#include <algorithm>
#include <cmath>

namespace levelbuilder {

namespace {

void addLine(std::vector<float>& lines, const float value) {
    lines.push_back(value);
}

// Sorts the lines and merges those closer than the tolerance, keeping the smallest of each group.
// This prevents cells too thin to carry a usable face.
void sortLines(std::vector<float>& lines) {
    std::sort(lines.begin(), lines.end());
    std::vector<float> unique;
    for (const float v : lines) {
        if (unique.empty() || v - unique.back() > kGeometryEpsilon) {
            unique.push_back(v);
        }
    }
    lines = std::move(unique);
}

int32_t spanAt(const std::vector<float>& lines, const float value) {
    const int32_t spans = static_cast<int32_t>(lines.size()) - 1;
    const auto above = std::upper_bound(lines.begin(), lines.end(), value);
    const int32_t index = static_cast<int32_t>(above - lines.begin()) - 1;
    return std::clamp(index, 0, spans - 1);
}

}  // namespace

// The edges of the box and of the pieces form a grid in which, up to the merging tolerance, a
// piece covers a cell wholly or not at all. Testing a cell's centre is therefore enough to find
// its owner.
CRoomFloor::CRoomFloor(const SRoomPlan& room) : plan(room) {
    addLine(xs, room.box.min[0]);
    addLine(xs, room.box.max[0]);
    addLine(zs, room.box.min[2]);
    addLine(zs, room.box.max[2]);
    for (const SFloorPiece& piece : room.floor) {
        addLine(xs, piece.x0);
        addLine(xs, piece.x1);
        addLine(zs, piece.z0);
        addLine(zs, piece.z1);
    }
    sortLines(xs);
    sortLines(zs);
    const int32_t columns = static_cast<int32_t>(xs.size()) - 1;
    const int32_t rows = static_cast<int32_t>(zs.size()) - 1;
    // Stored row by row; -1 marks a cell on the default floor.
    owners.assign(static_cast<size_t>(columns * rows), -1);
    for (int32_t row = 0; row < rows; ++row) {
        const float z = (zs[row] + zs[row + 1]) * 0.5f;
        for (int32_t column = 0; column < columns; ++column) {
            const float x = (xs[column] + xs[column + 1]) * 0.5f;
            for (int32_t p = 0; p < static_cast<int32_t>(room.floor.size()); ++p) {
                const SFloorPiece& piece = room.floor[p];
                // Where pieces overlap, the first one in the list owns the cell.
                if (x > piece.x0 && x < piece.x1 && z > piece.z0 && z < piece.z1) {
                    owners[row * columns + column] = p;
                    break;
                }
            }
        }
    }
}

int32_t CRoomFloor::ownerOfCell(const int32_t column, const int32_t row) const {
    const int32_t columns = static_cast<int32_t>(xs.size()) - 1;
    return owners[row * columns + column];
}

int32_t CRoomFloor::columnAt(const float x) const {
    return spanAt(xs, x);
}

int32_t CRoomFloor::rowAt(const float z) const {
    return spanAt(zs, z);
}

// The height of one owner's plane at z. It is not limited to the piece's own range, so the caller
// picks the owner first. A piece rising from 0 to 2 between z = 4 and z = 8 gives 0.5 at z = 5.
float CRoomFloor::heightOf(const int32_t owner, const float z) const {
    if (owner < 0) {
        return plan.box.min[1];
    }
    const SFloorPiece& piece = plan.floor[owner];
    const float length = piece.z1 - piece.z0;
    // A piece without length along z has no slope to follow, and dividing by it would fail.
    if (!(length > 0.0f)) {
        return piece.yAtZ0;
    }
    return piece.yAtZ0 + (piece.yAtZ1 - piece.yAtZ0) * (z - piece.z0) / length;
}

float CRoomFloor::heightAt(const float x, const float z) const {
    return heightOf(ownerOfCell(columnAt(x), rowAt(z)), z);
}

Vec3 CRoomFloor::normalOf(const int32_t owner) const {
    if (owner < 0) {
        return {0.0f, 1.0f, 0.0f};
    }
    const SFloorPiece& piece = plan.floor[owner];
    // The plane rises by slope per unit of z, so (0, 1, -slope) is perpendicular to it and is
    // scaled to unit length. A rise of 3 over 4 gives a slope of 0.75 and the normal (0, 0.8,
    // -0.6).
    const float slope = (piece.yAtZ1 - piece.yAtZ0) / (piece.z1 - piece.z0);
    const float length = std::sqrt(1.0f + slope * slope);
    return {0.0f, 1.0f / length, -slope / length};
}

float CRoomFloor::lowest() const {
    // The box's bottom counts even if pieces cover the whole room, so the result is never above
    // it.
    float low = plan.box.min[1];
    for (const SFloorPiece& piece : plan.floor) {
        low = std::min({low, piece.yAtZ0, piece.yAtZ1});
    }
    return low;
}

// Whether a straight walk between two points meets no height jump larger than step. A walk too
// short to measure counts as continuous.
bool CRoomFloor::isContinuous(const float x0, const float z0, const float x1, const float z1, const float step) const {
    const float dx = x1 - x0;
    const float dz = z1 - z0;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > kGeometryEpsilon)) {
        return true;
    }
    // Heights are planes inside grid cells: they can only jump where the walk crosses a line.
    std::vector<float> crossings;
    // Crossings are kept as fractions of the walk. A walk that hardly moves along an axis is not
    // tested against that axis's lines, which also avoids dividing by almost zero.
    if (std::fabs(dx) > kGeometryEpsilon) {
        for (const float x : xs) {
            const float t = (x - x0) / dx;
            if (t > 0.0f && t < 1.0f) {
                crossings.push_back(t);
            }
        }
    }
    if (std::fabs(dz) > kGeometryEpsilon) {
        for (const float z : zs) {
            const float t = (z - z0) / dz;
            if (t > 0.0f && t < 1.0f) {
                crossings.push_back(t);
            }
        }
    }
    // Heights are compared 0.001 units before and after each crossing, measured along the walk.
    // Going from x = 0 to 10 over a line at 4, t is 0.4 and the samples lie at 3.999 and 4.001.
    const float delta = 1.0e-3f / length;
    for (const float t : crossings) {
        const float before = std::max(0.0f, t - delta);
        const float after = std::min(1.0f, t + delta);
        const float h0 = heightAt(x0 + dx * before, z0 + dz * before);
        const float h1 = heightAt(x0 + dx * after, z0 + dz * after);
        if (std::fabs(h1 - h0) > step) {
            return false;
        }
    }
    return true;
}

// The room's box lowered to its deepest floor piece, for floors that drop below the box; the other
// sides stay as planned.
levelwriter::SBox roomExtent(const SRoomPlan& room) {
    levelwriter::SBox box = room.box;
    for (const SFloorPiece& piece : room.floor) {
        box.min[1] = std::min({box.min[1], piece.yAtZ0, piece.yAtZ1});
    }
    return box;
}

levelwriter::SBox roomRegion(const SRoomPlan& room) {
    levelwriter::SBox box = roomExtent(room);
    // A negative regionBelow counts as zero, so the region never ends above the deepest floor.
    box.min[1] -= std::max(room.regionBelow, 0.0f);
    return box;
}

}  // namespace levelbuilder
