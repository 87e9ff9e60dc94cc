// The navigation graph: loading its cells and searching paths through them.
#include "core/world/portpath.h"

#include "core/world/collision.h"
#include "core/world/portal.h"
#include "shape/CEditorTools.h"
#include "support/CInStream.h"
#include "support/angles.h"
#include "support/binaryRead.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/stringops.h"
#include "support/vectorChecks.h"
#include "support/xform.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Zero stands for no graph. The loaders set it to zero before reading and finishPathGraph raises
// it once the cells are checked, so a half-read graph is not searched.
int32_t gPathCellCount = 0;
// The order of the cells is part of the data: findClosestCell reads the array as a balanced tree
// whose node is the middle of each range, splitting on x, y and z in turn. The loaders keep file
// order, so the file has to hold the cells in that order.
SPathCell gPathCells[kMaxPathCells];
CBoundingBox3D gPathGraphBounds = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
// Goes up by one for each graph search that runs and each uncached closest-cell lookup. A cell
// whose searchStamp equals the current value has been seen, so nothing needs clearing between
// searches.
uint64_t gPathSearchStamp = 1;
uint64_t gPathExclusionStamp = kNoPathStamp;
SClosestCellCacheSlot gClosestCellCache[kClosestCellCacheSlots];
int32_t gPathQueueCount = 0;
// Binary heap with the cheapest entry at index 0; the children of i sit at 2i + 1 and 2i + 2.
SPathQueueEntry gPathQueue[kPathQueueCapacity];

namespace {

constexpr const char* kNavigationSection = "navigation";
constexpr float kReachRadius = 1.5f;
// The square of kReachRadius, so the two have to change together.
constexpr float kReachSquared = 2.25f;

int32_t readCellInt(CInStream* in) {
    int32_t value = 0;
    if (!readInt32(*in, value)) {
        truncatedLevel(kNavigationSection);
    }
    return value;
}

float readCellFloat(CInStream* in) {
    float value = 0.0f;
    if (!readFloat(*in, value)) {
        truncatedLevel(kNavigationSection);
    }
    return value;
}

// Whether the points differ by less than the limit on each axis.
bool within(const CVector& a, const CVector& b, const float limit) {
    return std::fabs(a.x - b.x) < limit && std::fabs(a.y - b.y) < limit && std::fabs(a.z - b.z) < limit;
}

float axisOf(const CVector& v, const int32_t axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

int32_t kindFlag(const int32_t kind) {
    switch (kind) {
        case 1:
            return kPathCellKind1;
        case 2:
            return kPathCellKind2;
        case 3:
            return kPathCellKind3;
        case 4:
            return kPathCellKind4;
        case 5:
            return kPathCellKind5;
        default:
            return 0;
    }
}

int compareFloats(const float a, const float b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareLexicographic(const float a0, const float a1, const float a2, const float b0, const float b1,
                         const float b2) {
    int c = compareFloats(a0, b0);
    if (c == 0) {
        c = compareFloats(a1, b1);
    }
    if (c == 0) {
        c = compareFloats(a2, b2);
    }
    return c;
}

// Edge lengths, bounds and the search reset shared by both loaders; count cells are in place.
void finishPathGraph(const int32_t count) {
    // The neighbour list ends at its first negative entry, and edge lengths are filled just up to
    // there. Neighbour indices are used unchecked, so neighboursBelow must have passed them first.
    for (int32_t i = 0; i < count; ++i) {
        SPathCell& cell = gPathCells[i];
        for (int32_t k = 0; k < kPathCellNeighbours && cell.neighbours[k] >= 0; ++k) {
            cell.edgeLengths[k] = (gPathCells[cell.neighbours[k]].position - cell.position).length();
        }
        cell.parent = -1;
    }
    gPathCellCount = count;
    gPathGraphBounds.clear();
    for (int32_t i = 0; i < count; ++i) {
        gPathGraphBounds.addPoint(gPathCells[i].position);
    }
    // Lets a search begin or end up to 100 units outside the outermost cells: cells from x = 0 to
    // 50 accept points from -100 to 150.
    const CVector margin{100.0f, 100.0f, 100.0f};
    gPathGraphBounds.min = gPathGraphBounds.min - margin;
    gPathGraphBounds.max = gPathGraphBounds.max + margin;
    gPortalSet.resetPathSearch();
}

bool neighboursBelow(const SPathCell& cell, const int32_t count) {
    for (int32_t k = 0; k < kPathCellNeighbours && cell.neighbours[k] >= 0; ++k) {
        if (cell.neighbours[k] >= count) {
            return false;
        }
    }
    return true;
}

bool outsideBounds(const CVector& p) {
    return p.x < gPathGraphBounds.min.x || p.y < gPathGraphBounds.min.y || p.z < gPathGraphBounds.min.z ||
           p.x > gPathGraphBounds.max.x || p.y > gPathGraphBounds.max.y || p.z > gPathGraphBounds.max.z;
}

uint32_t colourChannel(const float value) {
    const int32_t c = static_cast<int32_t>(value);
    return static_cast<uint32_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

}  // namespace

// Ties on x are broken by y, then z. The Y and Z comparators start one axis later in the same
// cycle.
int comparePathCellsX(const SPathCell* const a, const SPathCell* const b) {
    return compareLexicographic(a->position.x, a->position.y, a->position.z, b->position.x, b->position.y,
                                b->position.z);
}

int comparePathCellsY(const SPathCell* const a, const SPathCell* const b) {
    return compareLexicographic(a->position.y, a->position.z, a->position.x, b->position.y, b->position.z,
                                b->position.x);
}

int comparePathCellsZ(const SPathCell* const a, const SPathCell* const b) {
    return compareLexicographic(a->position.z, a->position.x, a->position.y, b->position.z, b->position.x,
                                b->position.y);
}

const PathCellComparator pathCellComparators[3] = {comparePathCellsX, comparePathCellsY, comparePathCellsZ};

void loadPathGraphBinary(CInStream* const in) {
    gPathCellCount = 0;
    const int32_t count = readCellInt(in);
    if (count < 0 || count > kMaxPathCells) {
        FATAL_ERROR("Invalid path cell count: %d", count);
    }
    for (int32_t i = 0; i < count; ++i) {
        SPathCell& cell = gPathCells[i];
        cell.position.x = readCellFloat(in);
        cell.position.y = readCellFloat(in);
        cell.position.z = readCellFloat(in);
        for (int32_t& n : cell.neighbours) {
            n = readCellInt(in);
        }
        cell.normal.x = readCellFloat(in);
        cell.normal.y = readCellFloat(in);
        cell.normal.z = readCellFloat(in);
        cell.flags = readCellInt(in);
        readTerminatedLevelName(in, cell.name, kPathCellNameSize, kNavigationSection);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!neighboursBelow(gPathCells[i], count)) {
            corruptLevel(kNavigationSection);
        }
    }
    finishPathGraph(count);
}

// Reads one line per cell, whose fields depend on version: 4, 5, 7, 8 or 9 values before the
// neighbour list. A line with fewer is fatal.
void loadPathGraph(CInStream* const in, const int32_t version) {
    gPathCellCount = 0;
    in->skipLines(1);
    int32_t count = 0;
    if (in->scanf("%d\n", &count) != 1) {
        FATAL_ERROR("%s", "loadPathGraph - corrupt");
    }
    // Below version 10 an oversized graph is skipped, one line per cell, leaving the stream in
    // place for what follows and the count at zero. From version 10 on it is fatal.
    if (count > kMaxPathCells && version < 10) {
        in->skipLines(count);
        return;
    }
    if (count < 0 || count > kMaxPathCells) {
        FATAL_ERROR("Invalid path cell count: %d", count);
    }
    for (int32_t i = 0; i < count; ++i) {
        SPathCell& cell = gPathCells[i];
        // Defaults for the fields a version does not carry: before 10 the normal stays straight
        // up, before 16 the flags stay 1 until the ground rule below.
        cell.flags = 1;
        std::memset(cell.name, 0, sizeof(cell.name));
        cell.normal.set(0.0f, 1.0f, 0.0f);
        CVector& p = cell.position;
        CVector& n = cell.normal;
        int32_t adjacent = 0;
        int32_t fields = 0;
        int32_t expected = 0;
        if (version >= 18) {
            // One character more than a name holds, so that a longer name is seen and refused.
            char name[kPathCellNameSize + 1] = {};
            fields = in->scanf("%f,%f,%f, %f,%f,%f, %d, %d, %8[^,\n]", &p.x, &p.y, &p.z, &n.x, &n.y, &n.z, &adjacent,
                               &cell.flags, name);
            if (std::strlen(name) >= static_cast<size_t>(kPathCellNameSize)) {
                FATAL_ERROR("%s", "loadPathGraph - corrupt");
            }
            std::memcpy(cell.name, name, sizeof(cell.name));
            expected = 9;
        } else if (version >= 16) {
            fields = in->scanf("%f,%f,%f, %f,%f,%f, %d, %d", &p.x, &p.y, &p.z, &n.x, &n.y, &n.z, &adjacent,
                               &cell.flags);
            expected = 8;
        } else if (version >= 10) {
            fields = in->scanf("%f,%f,%f, %f,%f,%f, %d", &p.x, &p.y, &p.z, &n.x, &n.y, &n.z, &adjacent);
            expected = 7;
        } else if (version == 9) {
            float dropped = 0.0f;
            fields = in->scanf("%f,%f,%f, %f, %d", &p.x, &p.y, &p.z, &dropped, &adjacent);
            expected = 5;
        } else {
            fields = in->scanf("%f,%f,%f, %d", &p.x, &p.y, &p.z, &adjacent);
            expected = 4;
        }
        if (fields != expected) {
            FATAL_ERROR("%s", "loadPathGraph - corrupt");
        }
        if ((cell.flags & (kPathCellKind4 | kPathCellGround | kPathCellClass80 | kPathCellClass100)) == 0) {
            cell.flags |= kPathCellGround;
        }
        if (adjacent < 0 || adjacent > kPathCellNeighbours) {
            FATAL_ERROR("Invalid path cell adj count: %d", adjacent);
        }
        for (int32_t k = 0; k < adjacent; ++k) {
            if (in->scanf(" , %d", &cell.neighbours[k]) != 1) {
                FATAL_ERROR("%s", "loadPathGraph - corrupt");
            }
        }
        // The -1 entries end the list for the loops that walk it; slots left from an earlier graph
        // would otherwise be followed.
        for (int32_t k = adjacent; k < kPathCellNeighbours; ++k) {
            cell.neighbours[k] = -1;
        }
        in->scanf("\n");
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!neighboursBelow(gPathCells[i], count)) {
            FATAL_ERROR("%s", "loadPathGraph - corrupt");
        }
    }
    finishPathGraph(count);
}

// A zeroed slot has mask 0, which a request with a nonzero cellMask does not match, so it counts
// as empty.
void clearClosestCellCache() {
    std::memset(gClosestCellCache, 0, sizeof(gClosestCellCache));
}

void CPortalSet::clearPathGraph() {
    gPathCellCount = 0;
}

// Makes disabled cells usable again. Cell stamps and the counter go back together: a stamp of 5
// left on a cell would make the search that reaches 5 treat it as already seen.
void CPortalSet::resetPathSearch() {
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        gPathCells[i].flags &= ~kPathCellDisabled;
        gPathCells[i].searchStamp = 0;
    }
    gPathSearchStamp = 1;
    gPathExclusionStamp = kNoPathStamp;
    clearClosestCellCache();
}

void SPathRequest::init() {
    cellMask = kDefaultPathCellMask;
    // One far coordinate is enough, because within needs the three axes to match; the first
    // getNextWaypoint call thus cannot answer from memory.
    lastStart.x = -1e30f;
    lastDestination.x = -1e30f;
    reachedCell = -1;
}

// Has to run after nextWaypoint is set, since that is what gets stored. A failure is stored too
// and also forgets the cells, including the reached one.
void SPathRequest::remember(const int32_t code) {
    lastStart = start;
    lastDestination = destination;
    lastAnswer = nextWaypoint;
    lastResult = code;
    if (code == -1) {
        startCell = -1;
        destinationCell = -1;
        reachedCell = -1;
    }
}

// Looks for the nearest accepted cell in the range first to last. bestSquared is both limit and
// result: the caller starts it at the largest squared distance allowed, and cell changes only when
// something closer is found.
void findClosestCell(const int32_t first, const int32_t last, const int32_t axis, const CVector& point,
                     const float minimumSquared, float& bestSquared, int32_t& cell, const int32_t kind,
                     const int32_t mask) {
    if (first > last) {
        return;
    }
    const int32_t m = (first + last) / 2;
    const SPathCell& candidate = gPathCells[m];
    const float d = axisOf(point, axis) - axisOf(candidate.position, axis);
    const float a = d * d;
    const int32_t wanted = kindFlag(kind);
    // Tests that cost little come before the full distance. The squared distance along one axis
    // cannot exceed the full one, so a >= bestSquared already rules the cell out.
    if (candidate.searchStamp != gPathExclusionStamp && a < bestSquared &&
        (candidate.flags & kPathCellDisabled) == 0 && (wanted == 0 || (candidate.flags & wanted) != 0) &&
        (candidate.flags & mask) != 0) {
        const float distance = distanceSquared(point, candidate.position);
        if (distance < bestSquared && distance >= minimumSquared) {
            bestSquared = distance;
            cell = m;
        }
    }
    const int32_t next = (axis + 1) % 3;
    // Goes first into the half on the point's side, so that bestSquared shrinks before the other
    // half is considered. That half is skipped when the splitting plane is farther than the best:
    // d = -3 gives a = 9, and with bestSquared at 4 nothing beyond it can win.
    if (d < 0.0f) {
        findClosestCell(first, m - 1, next, point, minimumSquared, bestSquared, cell, kind, mask);
        if (a <= bestSquared) {
            findClosestCell(m + 1, last, next, point, minimumSquared, bestSquared, cell, kind, mask);
        }
    } else {
        findClosestCell(m + 1, last, next, point, minimumSquared, bestSquared, cell, kind, mask);
        if (a <= bestSquared) {
            findClosestCell(first, m - 1, next, point, minimumSquared, bestSquared, cell, kind, mask);
        }
    }
}

// Takes the nearest cell that can be walked to from the point or, with fromPoint false, from which
// the point can be reached. Gives up after four cells fail the walk test, and a failure is not
// cached.
int32_t findClosestUsableCell(const SPathRequest& request, const CVector& point, const bool fromPoint) {
    const uint8_t direction = fromPoint ? 1 : 0;
    // Hits skip the walk test and the disabled flag, which is why enablePathCell clears the cache
    // when a flag changes.
    for (const SClosestCellCacheSlot& slot : gClosestCellCache) {
        if (slot.mask == request.cellMask && within(slot.point, point, kReachRadius) && slot.fromPoint == direction) {
            return slot.cell;
        }
    }
    // A fresh stamp lifts the exclusions of earlier lookups without touching the cells.
    gPathSearchStamp += 1;
    gPathExclusionStamp = gPathSearchStamp;
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        float best = 1e30f;
        int32_t cell = -1;
        findClosestCell(0, gPathCellCount - 1, 0, point, -1e30f, best, cell, 0, request.cellMask);
        if (cell < 0) {
            return -1;
        }
        const SPathCell& found = gPathCells[cell];
        const CVector testPoint = found.position + found.normal * 1.0f;
        const bool walkable =
            fromPoint ? request.canWalkStraight(point, testPoint) : request.canWalkStraight(testPoint, point);
        if (walkable) {
            SClosestCellCacheSlot& slot = gClosestCellCache[randomNumber() % kClosestCellCacheSlots];
            slot.point = point;
            slot.mask = request.cellMask;
            slot.cell = cell;
            slot.fromPoint = direction;
            return cell;
        }
        // Excludes this cell from the next attempt, which then yields the next nearest.
        gPathCells[cell].searchStamp = gPathExclusionStamp;
    }
    return -1;
}

// Builds an upright rectangle 1.8 wide and 3.5 high, its lower edge 2 units above from, facing
// along the way and swept by the full displacement. It therefore covers heights 2 to 5.5 over the
// path.
void buildWalkSweep(CCollisionInfo& query, const CVector& from, const CVector& to) {
    const CVector d = to - from;
    CVector angles;
    directionToAngles(angles, d);
    // Without the pitch the rectangle stays upright on a slope.
    angles.x = 0.0f;
    SXform turn;
    transformFromAngles(turn, from + CVector{0.0f, 2.0f, 0.0f}, angles);
    static const CVector kCorners[4] = {{-0.9f, 0.0f, 0.0f}, {0.9f, 0.0f, 0.0f}, {0.9f, 3.5f, 0.0f},
                                        {-0.9f, 3.5f, 0.0f}};
    query.shape = kShapeFaceList;
    query.vertexCount = 4;
    for (int32_t i = 0; i < 4; ++i) {
        transformPoint(query.vertices[i], kCorners[i], turn);
    }
    static const int32_t kFaces[2][3] = {{0, 1, 3}, {3, 1, 2}};
    query.faceCount = 2;
    for (int32_t f = 0; f < 2; ++f) {
        for (int32_t k = 0; k < 3; ++k) {
            query.faces[f].index[k] = kFaces[f][k];
        }
    }
    query.faceMotion = d;
    query.prepareFaces();
}

// Runs the cheap refusals first, distance and rooms, and then two collision tests, a single line
// and the body-sized sweep. Actors are ignored in both.
bool SPathRequest::canWalkStraight(const CVector& from, const CVector& to) const {
    const CVector d = to - from;
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (lengthSquared > kPathWalkLimit * kPathWalkLimit) {
        return false;
    }
    // Closer than 0.2 units, the square root of 0.04, counts as there without looking at rooms or
    // walls.
    if (lengthSquared < 0.04f) {
        return true;
    }
    const int32_t fromRoom = gPortalSet.findRoom(from);
    const int32_t toRoom = gPortalSet.findRoom(to);
    // A point outside every room counts as indoors.
    const auto outdoors = [](const int32_t room) {
        return room >= 0 && room < gPortalSet.roomCount && gPortalSet.rooms[room]->outdoors != 0;
    };
    // The shorter limit applies when neither end is outdoors; one outdoor end is enough to lift
    // it.
    if (!outdoors(fromRoom) && !outdoors(toRoom) && lengthSquared > kPathWalkLimitIndoor * kPathWalkLimitIndoor) {
        return false;
    }
    if (fromRoom != toRoom && !gPortalSet.isRoomAdjacent(fromRoom, toRoom)) {
        return false;
    }
    const CVector raise{0.0f, 2.0f, 0.0f};
    CCollisionInfo segment;
    segment.stopAtFirstHit = true;
    segment.ignoreAllActors();
    segment.setSegment(from + raise, to + raise);
    if (gPortalSet.collide(segment)) {
        return false;
    }
    // A nearly vertical move has no horizontal direction to turn the sweep to, so the height
    // decides: up to 3 units up or down pass.
    if (std::fabs(d.x) < 0.01f && std::fabs(d.z) < 0.01f) {
        return std::fabs(d.y) <= 3.0f;
    }
    CCollisionInfo sweep;
    sweep.stopAtFirstHit = true;
    sweep.ignoreAllActors();
    buildWalkSweep(sweep, from, to);
    return !gPortalSet.collide(sweep);
}

void queuePush(const int32_t cell, const float cost, const uint64_t stamp) {
    if (gPathQueueCount >= kPathQueueCapacity) {
        FATAL_ERROR("%s", "queuePush - queue full?!");
    }
    // Stamped on entering the queue and not on leaving it, so a cell is queued at most once per
    // search and keeps the parent that found it first.
    gPathCells[cell].searchStamp = stamp;
    int32_t at = gPathQueueCount++;
    // Moves parents that are not cheaper down until the new entry fits, and writes it once at the
    // end. From index 4 the way up is 1, then 0.
    while (at > 0) {
        const int32_t parent = (at - 1) / 2;
        if (gPathQueue[parent].cost < cost) {
            break;
        }
        gPathQueue[at] = gPathQueue[parent];
        at = parent;
    }
    gPathQueue[at] = SPathQueueEntry{cell, cost};
}

bool queuePop(int32_t& cell, float& cost) {
    if (gPathQueueCount <= 0) {
        return false;
    }
    cell = gPathQueue[0].cell;
    cost = gPathQueue[0].cost;
    // The last entry fills the gap at the root and sinks past cheaper children; the cheaper of two
    // children moves up so that the heap order holds.
    const SPathQueueEntry moved = gPathQueue[--gPathQueueCount];
    int32_t at = 0;
    while (true) {
        const int32_t left = 2 * at + 1;
        if (left >= gPathQueueCount) {
            break;
        }
        int32_t child = left;
        if (left + 1 < gPathQueueCount && gPathQueue[left + 1].cost < gPathQueue[left].cost) {
            child = left + 1;
        }
        if (moved.cost <= gPathQueue[child].cost) {
            break;
        }
        gPathQueue[at] = gPathQueue[child];
        at = child;
    }
    if (gPathQueueCount > 0) {
        gPathQueue[at] = moved;
    }
    return true;
}

// getNextWaypoint passes its start cell as goal and its destination cell as origin, so the search
// spreads backwards from the destination. The first popped cell that lists the goal is then the
// next step from the start. With links 7-3-5, goal 7 and origin 5: 3 is queued from 5, popped,
// lists 7, and is returned.
int32_t searchPathGraph(const SPathRequest& request, const int32_t goal, const int32_t origin, int32_t& outFlags) {
    if (origin == goal) {
        return origin;
    }
    const uint64_t stamp = ++gPathSearchStamp;
    // An earlier search may have returned with entries still queued.
    gPathQueueCount = 0;
    // The origin is reached from nowhere in this search.
    gPathCells[origin].parent = -1;
    queuePush(origin, 0.0f, stamp);
    int32_t c = -1;
    float cost = 0.0f;
    while (queuePop(c, cost)) {
        const SPathCell& cell = gPathCells[c];
        for (int32_t k = 0; k < kPathCellNeighbours && cell.neighbours[k] >= 0; ++k) {
            const int32_t n = cell.neighbours[k];
            if (n == goal) {
                outFlags = cell.flags;
                return c;
            }
            SPathCell& next = gPathCells[n];
            if (next.searchStamp == stamp || (next.flags & kPathCellDisabled) != 0 ||
                (next.flags & request.cellMask) == 0) {
                continue;
            }
            // Points towards the origin, so following parents from the returned cell leads on to
            // the destination.
            next.parent = c;
            queuePush(n, cost + cell.edgeLengths[k], stamp);
        }
    }
    return -1;
}

// Returns 1 when start is within half a unit of the destination, 0 with a waypoint to head for,
// and -1 when no route was found.
int32_t SPathRequest::getNextWaypoint() {
    nextWaypoint = destination;
    if (distanceSquared(start, destination) < 0.25f) {
        return 1;
    }
    // The agent and the goal stayed put and the last answer is not reached yet: answer from memory.
    const bool arrived = std::fabs(lastAnswer.x - start.x) <= kReachRadius &&
                         std::fabs(lastAnswer.y - start.y) <= kReachRadius &&
                         std::fabs(lastAnswer.z - start.z) <= kReachRadius;
    // Failures are answered from memory too, so a failed request is retried once start or
    // destination has moved by 1.5 on some axis, or start nears the stored answer.
    if (within(lastStart, start, kReachRadius) && within(lastDestination, destination, kReachRadius) && !arrived) {
        if (distanceSquared(lastDestination, lastAnswer) > kReachRadius) {
            nextWaypoint = lastAnswer;
        }
        return lastResult;
    }
    if (canWalkStraight(start, destination)) {
        startCell = -1;
        destinationCell = -1;
        remember(0);
        return 0;
    }
    const auto fail = [this] {
        remember(-1);
        return -1;
    };
    if (gPathCellCount <= 0) {
        debugPrint("WARNING: Pathfinding failed (no path graph)\n");
        return fail();
    }
    if (outsideBounds(start)) {
        debugPrintf("WARNING: Pathfinding start location ( %.1f %.1f %.1f) is outside of path graph\n", start.x,
                    start.y, start.z);
        return fail();
    }
    if (outsideBounds(destination)) {
        debugPrintf("WARNING: Pathfinding destination ( %.1f %.1f %.1f) is outside of path graph\n",
                    destination.x, destination.y, destination.z);
        return fail();
    }
    const int32_t fromCell = findClosestUsableCell(*this, start, true);
    if (fromCell < 0) {
        debugPrintf("WARNING: Can't find the closest path point that I can walk from start (%.f %.1f %.1f) - "
                    "pathfinding failed\n",
                    start.x, start.y, start.z);
        return fail();
    }
    const int32_t toCell = findClosestUsableCell(*this, destination, false);
    if (toCell < 0) {
        debugPrintf("WARNING: Can't find the closest path point that I can walk to dest (%.f %.1f %.1f) - "
                    "pathfinding failed\n",
                    destination.x, destination.y, destination.z);
        return fail();
    }
    startCell = fromCell;
    destinationCell = toCell;
    int32_t answer = -1;
    if (startCell == destinationCell) {
        nextCell = startCell;
        answer = startCell;
    } else {
        nextCell = searchPathGraph(*this, startCell, destinationCell, nextCellFlags);
        if (nextCell < 0) {
            return fail();
        }
        const float dS = distanceSquared(start, gPathCells[startCell].position);
        const float dN = distanceSquared(start, gPathCells[nextCell].position);
        // The agent already stands at the next cell, so it is sent one further: dS = 4 and dN = 1
        // satisfy both tests, as 1 is below 4 and below 2.25.
        if (dN < dS && dN < kReachSquared) {
            reachedCell = nextCell;
            // The destination cell has no parent in this search: it is the end of the chain.
            const int32_t parent = gPathCells[nextCell].parent;
            answer = parent >= 0 ? parent : nextCell;
        } else if (dS < kReachSquared) {
            reachedCell = startCell;
            answer = nextCell;
        } else if (reachedCell == startCell) {
            // The start cell was reached on an earlier call, so the agent is not sent back to it
            // after moving on.
            answer = nextCell;
        } else if (canWalkStraight(start, gPathCells[nextCell].position)) {
            answer = nextCell;
        } else {
            answer = startCell;
        }
    }
    nextWaypoint = gPathCells[answer].position;
    remember(0);
    return 0;
}

const CVector* CPortalSet::findClosestPathPoint(const CVector& point, const int32_t kind, const int32_t mask,
                                                const int32_t /*unused1*/, const int32_t /*unused2*/,
                                                const float minimum, const float maximum) {
    float best = maximum * maximum;
    int32_t cell = -1;
    // Drops exclusions left by the last findClosestUsableCell, whose rejected cells may still be
    // candidates here.
    gPathExclusionStamp = kNoPathStamp;
    findClosestCell(0, gPathCellCount - 1, 0, point, minimum * minimum, best, cell, kind, mask);
    return cell >= 0 ? &gPathCells[cell].position : nullptr;
}

void CPortalSet::getPatrolPoints(CVector* const out, const char* const pattern, int32_t maximum, const int32_t mask) {
    // The collection holds 100 cells whatever the caller asks for.
    maximum = maximum < 0 ? 0 : (maximum > kMaxPatrolPoints ? kMaxPatrolPoints : maximum);
    int32_t found[kMaxPatrolPoints];
    int32_t count = 0;
    // Cells over the limit are dropped in graph order, before sorting, so the names that survive
    // are the first found and not the first in the alphabet.
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        const SPathCell& cell = gPathCells[i];
        if (matchWildcard(pattern, cell.name, 0) == 0 || (cell.flags & mask) == 0) {
            continue;
        }
        if (count < maximum) {
            found[count++] = i;
        } else if (gEditorTools != nullptr) {
            gEditorTools->error("Ignoring patrol point '%s' - too many!", cell.name);
        } else {
            // Without the toolkit (no window) the warning goes to the debug output alone.
            debugPrintf("Ignoring patrol point '%s' - too many!\n", cell.name);
        }
    }
    // After pass i the first i + 1 entries are sorted, ignoring case. C, A, B becomes A, C, B and
    // then A, B, C.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < i; ++j) {
            if (::strcasecmp(gPathCells[found[i]].name, gPathCells[found[j]].name) < 0) {
                const int32_t swap = found[i];
                found[i] = found[j];
                found[j] = swap;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        out[i] = gPathCells[found[i]].position;
    }
}

int32_t CPortalSet::findPathCell(const char* const name) const {
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        if (::strcasecmp(gPathCells[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

void CPortalSet::enablePathCell(const int32_t index, const bool enable) {
    if (index < 0 || index >= gPathCellCount) {
        return;
    }
    int32_t& flags = gPathCells[index].flags;
    const int32_t changed = enable ? (flags & ~kPathCellDisabled) : (flags | kPathCellDisabled);
    // Cached answers could name a cell that is now disabled or miss one now enabled, so the cache
    // goes, but not for a call that changes nothing.
    if (changed != flags) {
        flags = changed;
        clearClosestCellCache();
    }
}

const char* getPathCellName(const int32_t index) {
    return index >= 0 && index < gPathCellCount ? gPathCells[index].name : "";
}

void getPathCellPosition(CVector& out, const int32_t index) {
    if (index >= 0 && index < gPathCellCount) {
        out = gPathCells[index].position;
    }
}

void getPathCellMarkerBox(CBoundingBox3D& out) {
    out.min.set(-0.375f, -0.375f, 0.0f);
    out.max.set(0.375f, 0.375f, 0.75f);
}

uint32_t getPathCellDebugColour(const SPathCell& cell, const int32_t alpha) {
    // Alpha has to be 0 to 255, since higher bits are shifted out: 256 would give 0.
    const uint32_t a = static_cast<uint32_t>(alpha) << 24;
    const float ny = cell.normal.y;
    // Channels are held to 0..255 so that no value spills into its neighbour.
    if ((cell.flags & kPathCellKind4) != 0) {
        return a | 0xff00ffu;
    }
    if ((cell.flags & kPathCellClass100) != 0) {
        // Blends from red at ny = -1 to blue at ny = 0.
        return a | (colourChannel(255.0f * -ny) << 16) | colourChannel(255.0f * (1.0f + ny));
    }
    if ((cell.flags & (kPathCellClass80 | kPathCellGround)) != 0) {
        // Blends from green at ny = 1 to blue at ny = 0.
        return a | (colourChannel(255.0f * ny) << 8) | colourChannel(255.0f * (1.0f - ny));
    }
    return a | 0xffffffu;
}
