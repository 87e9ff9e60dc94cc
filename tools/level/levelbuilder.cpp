// Levels built from room plans: checks, collision faces, render parts, the tree and paths.
#include "tools/level/levelbuilder.h"

#include "tools/level/roombsp.h"
#include "tools/level/roomfaces.h"
#include "tools/level/roomfloor.h"
#include "tools/level/roompaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <utility>

namespace levelbuilder {

namespace {

using levelwriter::SBox;
using levelwriter::SLevelDesc;

// What the game's level reader holds.
constexpr int32_t kMaxLevelRooms = 300;
constexpr int32_t kMaxLevelBspNodes = 3600;
constexpr int32_t kMaxRoomDoorways = 24;
constexpr int32_t kMaxRoomAdjacent = 32;
// Reaching this limit is not an error. visibilityFrom spends two entries on a room, so a room
// lists at most 100 others and leaves out those found later.
constexpr int32_t kMaxRoomVisibility = 200;
constexpr int32_t kMaxRoomLights = 64;
constexpr int32_t kMaxLightRooms = 64;
// A room name past its limit fails the plan, while a light name past its own is cut to length in
// roomLight.
constexpr size_t kRoomNameLength = 63;
constexpr size_t kLightNameLength = 31;
// Collision vertices are int16 sixteenths of a unit from the room's origin.
constexpr float kCollisionScale = 16.0f;
// The largest int16 step in world units: 32767 / 16 = 2047.9375. checkRoom holds rooms to it so
// that quantise has room for their coordinates.
constexpr float kCollisionReach = 32767.0f / kCollisionScale;
// Room sound environments.
constexpr int32_t kEnvironmentInside = 1;
constexpr int32_t kEnvironmentOutside = 3;

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// The tolerance is inclusive, and the overlap tests below need strictly more than it. Two faces
// that count as touching therefore do not also count as overlapping.
bool near(const float a, const float b) {
    return std::fabs(a - b) <= kGeometryEpsilon;
}

// Boxes overlap when they share more than the tolerance on x, y and z together. Rooms that meet at
// a wall share nothing on that wall's axis and pass as separate.
bool boxesOverlap(const SBox& a, const SBox& b) {
    for (int32_t k = 0; k < 3; ++k) {
        if (std::min(a.max[k], b.max[k]) - std::max(a.min[k], b.min[k]) <= kGeometryEpsilon) {
            return false;
        }
    }
    return true;
}

// Spans that just touch do not overlap: 0 to 4 and 4 to 8 share 0, while 0 to 4 and 3 to 8 share
// 1. Floor pieces and openings may therefore lie edge to edge.
bool spansOverlap(const float a0, const float a1, const float b0, const float b1) {
    return std::min(a1, b1) - std::max(a0, b0) > kGeometryEpsilon;
}

// A negative index is refused here too, so a caller for which -1 means "use the default" has to
// test for that first, as checkRoom does for floor pieces.
bool checkMaterial(const SLevelPlan& plan, const int32_t material, const std::string& what, std::string& error) {
    if (material < 0 || material >= static_cast<int32_t>(plan.materials.size())) {
        error = what + " names material " + std::to_string(material) + " of " +
                std::to_string(plan.materials.size());
        return false;
    }
    return true;
}

// Checks one room on its own, before checkPlan compares rooms with each other. The box is tested
// first because the later tests measure against it.
bool checkRoom(const SLevelPlan& plan, const SRoomPlan& room, std::string& error) {
    const std::string name = "room " + quoted(room.name);
    if (room.name.size() > kRoomNameLength) {
        error = name + " has a name longer than " + std::to_string(kRoomNameLength) + " characters";
        return false;
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Written as "not greater" rather than "less or equal" so that a NaN bound also fails,
        // since comparisons with NaN are false. The same form is used for the sizes and heights
        // below.
        if (!(room.box.max[k] - room.box.min[k] > kGeometryEpsilon)) {
            error = name + " has an empty box";
            return false;
        }
    }
    if (!checkMaterial(plan, room.floorMaterial, name + " floor", error) ||
        !checkMaterial(plan, room.wallMaterial, name + " wall", error) ||
        !checkMaterial(plan, room.ceilingMaterial, name + " ceiling", error)) {
        return false;
    }
    for (size_t p = 0; p < room.floor.size(); ++p) {
        const SFloorPiece& piece = room.floor[p];
        const std::string what = "floor piece " + std::to_string(p) + " of " + name;
        // A piece may stick out of the box by the tolerance in x and z, but both of its heights
        // must be strictly under the ceiling. There is no lower limit on height here, because a
        // basin may sink below box.min[1].
        if (!(piece.x1 - piece.x0 > kGeometryEpsilon) || !(piece.z1 - piece.z0 > kGeometryEpsilon) ||
            piece.x0 < room.box.min[0] - kGeometryEpsilon || piece.x1 > room.box.max[0] + kGeometryEpsilon ||
            piece.z0 < room.box.min[2] - kGeometryEpsilon || piece.z1 > room.box.max[2] + kGeometryEpsilon ||
            !(piece.yAtZ0 < room.box.max[1]) || !(piece.yAtZ1 < room.box.max[1])) {
            error = what + " lies outside the room";
            return false;
        }
        // A negative material stands for the room's floor material, which was already checked
        // above.
        if (piece.material >= 0 && !checkMaterial(plan, piece.material, what, error)) {
            return false;
        }
        // Comparing with earlier pieces alone covers each pair once. Height plays no part: two
        // pieces over the same x and z are refused even if one lies well above the other.
        for (size_t q = 0; q < p; ++q) {
            const SFloorPiece& other = room.floor[q];
            if (spansOverlap(piece.x0, piece.x1, other.x0, other.x1) &&
                spansOverlap(piece.z0, piece.z1, other.z0, other.z1)) {
                error = "floor pieces " + std::to_string(q) + " and " + std::to_string(p) + " of " + name + " overlap";
                return false;
            }
        }
    }
    if (!(room.flightHeight >= 0.0f) || !std::isfinite(room.flightHeight)) {
        error = name + " has a flight height below 0";
        return false;
    }
    if (room.flightHeight > 0.0f) {
        // Starts from the box's bottom, so a room whose pieces are all sunk is still measured from
        // there. With a bottom at 0, a ramp up to 3 and a flight height of 4, the ceiling must be
        // above 7; a ceiling at exactly 7 is refused.
        float top = room.box.min[1];
        for (const SFloorPiece& piece : room.floor) {
            top = std::max({top, piece.yAtZ0, piece.yAtZ1});
        }
        if (!(top + room.flightHeight < room.box.max[1])) {
            error = name + " has its flight height above its ceiling";
            return false;
        }
    }
    // Collision vertices are stored relative to box.min as signed numbers, so the reach is tested
    // both above and below that corner. The extent is used rather than the box because a floor may
    // lie below the box's bottom.
    const SBox extent = roomExtent(room);
    for (int32_t k = 0; k < 3; ++k) {
        const float origin = room.box.min[k];
        if (extent.max[k] - origin > kCollisionReach || origin - extent.min[k] > kCollisionReach) {
            error = name + " is too large for collision coordinates (at most " +
                    std::to_string(static_cast<int32_t>(kCollisionReach)) + " units from its origin)";
            return false;
        }
    }
    return true;
}

// Finds the wall two rooms share and checks the opening lies inside it.
bool placeOpening(const SLevelPlan& plan, const int32_t index, SOpeningPlace& place, std::string& error) {
    // On success the place holds the wall's axis, its plane and which wall it is for either room.
    // The range and same-room tests come first because the rooms are then read by index.
    const SOpening& opening = plan.openings[index];
    const std::string name = "opening " + std::to_string(index);
    const int32_t rooms = static_cast<int32_t>(plan.rooms.size());
    if (opening.roomA < 0 || opening.roomA >= rooms || opening.roomB < 0 || opening.roomB >= rooms ||
        opening.roomA == opening.roomB) {
        error = name + " joins rooms " + std::to_string(opening.roomA) + " and " + std::to_string(opening.roomB) +
                " of " + std::to_string(rooms);
        return false;
    }
    const SRoomPlan& a = plan.rooms[opening.roomA];
    const SRoomPlan& b = plan.rooms[opening.roomB];
    const std::string pair = "rooms " + quoted(a.name) + " and " + quoted(b.name);
    const SBox ea = roomExtent(a);
    const SBox eb = roomExtent(b);
    bool found = false;
    // Tries walls across x, then across z. The rooms must overlap along the wall and in height, so
    // touching at an edge or corner is not enough. At most one axis can match: faces that meet on
    // an axis leave no overlap there, which the other axis's test requires.
    for (const int32_t axis : {0, 2}) {
        const int32_t along = axis == 0 ? 2 : 0;
        if (!spansOverlap(ea.min[along], ea.max[along], eb.min[along], eb.max[along]) ||
            !spansOverlap(ea.min[1], ea.max[1], eb.min[1], eb.max[1])) {
            continue;
        }
        const EWall low = axis == 0 ? EWall::west : EWall::south;
        const EWall high = axis == 0 ? EWall::east : EWall::north;
        // A's high side meets B's low side here, and the other way round in the branch below. If A
        // spans x 0 to 10 and B x 10 to 20, the axis is 0, the plane 10, and the walls are east
        // for A and west for B. The plane is taken from A's side, so both rooms use one value even
        // if their faces differ within the tolerance.
        if (near(ea.max[axis], eb.min[axis])) {
            place = {axis, ea.max[axis], high, low};
            found = true;
        } else if (near(ea.min[axis], eb.max[axis])) {
            place = {axis, ea.min[axis], low, high};
            found = true;
        }
    }
    if (!found) {
        error = name + " is not on a wall " + pair + " share";
        return false;
    }
    const int32_t along = place.normalAxis == 0 ? 2 : 0;
    // The shared part of the wall is the intersection of both extents. With A at z 0 to 10 and B
    // at z 4 to 16, an opening has to fit between 4 and 10.
    const float from = std::max(ea.min[along], eb.min[along]);
    const float to = std::min(ea.max[along], eb.max[along]);
    const float bottom = std::max(ea.min[1], eb.min[1]);
    const float top = std::min(ea.max[1], eb.max[1]);
    if (!(opening.to - opening.from > kGeometryEpsilon) || !(opening.top - opening.bottom > kGeometryEpsilon) ||
        opening.from < from - kGeometryEpsilon || opening.to > to + kGeometryEpsilon ||
        opening.bottom < bottom - kGeometryEpsilon || opening.top > top + kGeometryEpsilon) {
        error = name + " lies outside the wall " + pair + " share";
        return false;
    }
    return true;
}

// Collects the holes to cut in one room's walls. It reads places by opening index, so checkPlan
// must have filled them. An opening gives a room one hole at most, since placeOpening refuses one
// that joins a room to itself.
std::vector<SWallHole> holesOf(const SLevelPlan& plan, const std::vector<SOpeningPlace>& places, const int32_t room) {
    std::vector<SWallHole> holes;
    for (size_t o = 0; o < plan.openings.size(); ++o) {
        const SOpening& opening = plan.openings[o];
        if (opening.roomA == room) {
            holes.push_back({places[o].wallOfA, opening.from, opening.to, opening.bottom, opening.top});
        } else if (opening.roomB == room) {
            holes.push_back({places[o].wallOfB, opening.from, opening.to, opening.bottom, opening.top});
        }
    }
    return holes;
}

// The checks build on each other: single rooms first, then pairs of rooms, then the openings
// between them, and last the limits per room, which read the places found just before. On failure
// places may be partly filled, and the caller drops them.
bool checkPlan(const SLevelPlan& plan, std::vector<SOpeningPlace>& places, std::string& error) {
    const int32_t rooms = static_cast<int32_t>(plan.rooms.size());
    if (rooms == 0) {
        error = "the plan has no rooms";
        return false;
    }
    if (rooms > kMaxLevelRooms) {
        error = "the plan has " + std::to_string(rooms) + " rooms, more than " + std::to_string(kMaxLevelRooms);
        return false;
    }
    if (!(plan.cellSpacing > 0.0f)) {
        error = "the cell spacing must be above 0";
        return false;
    }
    for (const SRoomPlan& room : plan.rooms) {
        if (!checkRoom(plan, room, error)) {
            return false;
        }
    }
    // Regions are compared rather than boxes, so a room reaching down through regionBelow into one
    // beneath it is refused. buildLevel makes the tree from the same regions. At 300 rooms this is
    // 44850 pairs.
    for (int32_t r = 0; r < rooms; ++r) {
        for (int32_t s = 0; s < r; ++s) {
            if (boxesOverlap(roomRegion(plan.rooms[r]), roomRegion(plan.rooms[s]))) {
                error = "rooms " + quoted(plan.rooms[s].name) + " and " + quoted(plan.rooms[r].name) + " overlap";
                return false;
            }
        }
    }
    // Sized in advance so that places[o] belongs to plan.openings[o]; holesOf, roomsReached and
    // the doorways rely on this match.
    places.assign(plan.openings.size(), SOpeningPlace{});
    for (int32_t o = 0; o < static_cast<int32_t>(plan.openings.size()); ++o) {
        if (!placeOpening(plan, o, places[o], error)) {
            return false;
        }
    }
    for (int32_t r = 0; r < rooms; ++r) {
        const std::string name = "room " + quoted(plan.rooms[r].name);
        // The openings of this room met so far, against which a new one is tested, and the
        // distinct rooms behind them. Two openings into the same neighbour count as two doorways
        // but one neighbour.
        std::vector<int32_t> mine;
        std::vector<int32_t> adjacent;
        for (int32_t o = 0; o < static_cast<int32_t>(plan.openings.size()); ++o) {
            const SOpening& opening = plan.openings[o];
            if (opening.roomA != r && opening.roomB != r) {
                continue;
            }
            const int32_t other = opening.roomA == r ? opening.roomB : opening.roomA;
            if (std::find(adjacent.begin(), adjacent.end(), other) == adjacent.end()) {
                adjacent.push_back(other);
            }
            for (const int32_t earlier : mine) {
                const SOpening& e = plan.openings[earlier];
                const EWall wallE = e.roomA == r ? places[earlier].wallOfA : places[earlier].wallOfB;
                const EWall wallO = opening.roomA == r ? places[o].wallOfA : places[o].wallOfB;
                // Openings clash when they lie on the same wall and overlap both along it and in
                // height, so one may sit above another. The test goes by this room's wall rather
                // than by neighbour, which also catches holes that lead to different rooms.
                if (wallE == wallO && spansOverlap(e.from, e.to, opening.from, opening.to) &&
                    spansOverlap(e.bottom, e.top, opening.bottom, opening.top)) {
                    error = "openings " + std::to_string(earlier) + " and " + std::to_string(o) + " overlap in " + name;
                    return false;
                }
            }
            mine.push_back(o);
        }
        if (static_cast<int32_t>(mine.size()) > kMaxRoomDoorways) {
            error = name + " has " + std::to_string(mine.size()) + " openings, more than " +
                    std::to_string(kMaxRoomDoorways);
            return false;
        }
        if (static_cast<int32_t>(adjacent.size()) > kMaxRoomAdjacent) {
            error = name + " has " + std::to_string(adjacent.size()) + " neighbours, more than " +
                    std::to_string(kMaxRoomAdjacent);
            return false;
        }
    }
    return true;
}

// Rounds to the nearest sixteenth, halves away from zero: 1.28 becomes 20.48, then 20, which
// stands for 1.25. The cast relies on checkRoom having bounded the room's extent.
int16_t quantise(const float value) {
    return static_cast<int16_t>(std::lround(value * kCollisionScale));
}

// With first set the box is overwritten by the point, so its earlier contents do not matter.
// Otherwise the starting values would stay inside the result.
void growBox(SBox& box, const Vec3& p, const bool first) {
    for (int32_t k = 0; k < 3; ++k) {
        box.min[k] = first ? p[k] : std::min(box.min[k], p[k]);
        box.max[k] = first ? p[k] : std::max(box.max[k], p[k]);
    }
}

// Texture coordinates from world positions, so that textures run on across faces and rooms.
std::pair<float, float> surfaceCoordinates(const Vec3& p, const Vec3& normal, const float texelsPerUnit) {
    // Projects along the axis the normal leans to most. A tie goes to the projection from above,
    // then to the one along x, so a 45 degree ramp is mapped like a floor, by x and z. At 0.125
    // repeats per unit, a point at x = 8 gets u = 1.
    const float ax = std::fabs(normal[0]);
    const float ay = std::fabs(normal[1]);
    const float az = std::fabs(normal[2]);
    if (ay >= ax && ay >= az) {
        return {p[0] * texelsPerUnit, p[2] * texelsPerUnit};
    }
    if (ax >= az) {
        // Height is negated so that the second coordinate grows downwards on a wall.
        return {p[2] * texelsPerUnit, -p[1] * texelsPerUnit};
    }
    return {p[0] * texelsPerUnit, -p[1] * texelsPerUnit};
}

const char* kindName(const EFaceKind kind) {
    switch (kind) {
    case EFaceKind::floor:
        return "floor";
    case EFaceKind::side:
        return "side";
    case EFaceKind::wall:
        return "wall";
    case EFaceKind::ceiling:
        return "ceiling";
    case EFaceKind::roof:
        return "roof";
    }
    return "floor";
}

// Render parts by kind and material, collision parts by kind and ground type, both in face
// order of first use. Roofs only collide.
void addRoomParts(levelwriter::SRoomDesc& desc, const std::vector<SBuiltFace>& faces, const float texelsPerUnit) {
    // The maps hold indices rather than pointers because the part vectors may reallocate as they
    // grow. renderVertices runs parallel to desc.renderParts, so desc must arrive with no render
    // parts.
    std::map<std::pair<int32_t, int32_t>, size_t> renderIndex;
    std::map<std::pair<int32_t, int32_t>, size_t> collisionIndex;
    std::vector<std::vector<modelwriter::SVertexDesc>> renderVertices;
    const Vec3& origin = desc.origin;
    for (const SBuiltFace& face : faces) {
        const int32_t kind = static_cast<int32_t>(face.kind);
        const int32_t corners = static_cast<int32_t>(face.corners.size());
        if (face.kind != EFaceKind::roof) {
            const auto renderKey = std::make_pair(kind, face.material);
            if (renderIndex.find(renderKey) == renderIndex.end()) {
                renderIndex[renderKey] = desc.renderParts.size();
                levelwriter::SRenderPartDesc part;
                part.material = face.material;
                part.name = kindName(face.kind);
                desc.renderParts.push_back(part);
                renderVertices.emplace_back();
            }
            const size_t r = renderIndex[renderKey];
            levelwriter::SRenderPartDesc& render = desc.renderParts[r];
            std::vector<modelwriter::SVertexDesc>& vertices = renderVertices[r];
            // Taken before the corners are added, so that the triangles below index this face's
            // own vertices within the shared part.
            const int32_t renderBase = static_cast<int32_t>(vertices.size());
            for (const Vec3& p : face.corners) {
                const auto [u, v] = surfaceCoordinates(p, face.normal, texelsPerUnit);
                const Vec3 local = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
                // The render box is in room coordinates. This must come before the push: the
                // vertex list is empty just for the part's first corner, which is what starts the
                // box.
                growBox(render.box, local, vertices.empty());
                vertices.push_back(
                    {local[0], local[1], local[2], face.normal[0], face.normal[1], face.normal[2], u, v});
            }
            // Splits the face into a fan around its first corner, which suits convex faces with
            // corners in order. Four corners from base 8 give (8, 9, 10) and (8, 10, 11), which
            // keeps the winding.
            for (int32_t i = 1; i + 1 < corners; ++i) {
                render.packet.faces.push_back({renderBase, renderBase + i, renderBase + i + 1});
            }
        }
        const auto collisionKey = std::make_pair(kind, face.groundType);
        if (collisionIndex.find(collisionKey) == collisionIndex.end()) {
            collisionIndex[collisionKey] = desc.collisionParts.size();
            levelwriter::SCollisionPartDesc part;
            part.name = kindName(face.kind);
            part.groundType = face.groundType;
            desc.collisionParts.push_back(part);
        }
        levelwriter::SCollisionPartDesc& collision = desc.collisionParts[collisionIndex[collisionKey]];
        // The collision part keeps its own vertex count, since faces are grouped differently here
        // than for rendering and the two bases drift apart.
        const auto collisionBase = static_cast<uint16_t>(collision.vertices.size());
        for (const Vec3& p : face.corners) {
            const std::array<int16_t, 3> q = {quantise(p[0] - origin[0]), quantise(p[1] - origin[1]),
                                              quantise(p[2] - origin[2])};
            // The box is built from the rounded vertices turned back into world units, so it
            // encloses what is stored rather than the exact corners. Unlike the render box it is
            // in world coordinates.
            const Vec3 world = {origin[0] + q[0] / kCollisionScale, origin[1] + q[1] / kCollisionScale,
                                origin[2] + q[2] / kCollisionScale};
            growBox(collision.box, world, collision.vertices.empty());
            collision.vertices.push_back(q);
        }
        for (int32_t i = 1; i + 1 < corners; ++i) {
            collision.triangles.push_back({collisionBase, static_cast<uint16_t>(collisionBase + i),
                                           static_cast<uint16_t>(collisionBase + i + 1)});
        }
    }
    // Packed once all faces are in, because faces anywhere in the list may add vertices to the
    // same part.
    for (size_t r = 0; r < desc.renderParts.size(); ++r) {
        desc.renderParts[r].packet.vertexBytes = modelwriter::plainVertexBytes(renderVertices[r]);
    }
}

// The tree of what may be seen from a room: each doorway entry leads to the room behind it, and
// the doorways of that room hang below it, so that each is clipped to the one before. Every room
// that openings reach is listed once, by its shortest chain.
std::vector<levelwriter::SVisibilityEntryDesc> visibilityFrom(const SLevelPlan& plan, const int32_t start) {
    std::vector<levelwriter::SVisibilityEntryDesc> entries;
    std::vector<bool> listed(plan.rooms.size(), false);
    // The start counts as listed so that no chain leads back into it.
    listed[start] = true;
    // Rooms to expand, each with the entry of the doorway that leads into it.
    std::vector<std::pair<int32_t, int32_t>> queue = {{start, -1}};
    // A breadth-first walk, which is why a room is first met by its shortest chain. The queue
    // grows inside the loop, so it is walked by index and the pair is copied out; a reference
    // could dangle after emplace_back.
    for (size_t next = 0; next < queue.size(); ++next) {
        const auto [room, through] = queue[next];
        for (int32_t o = 0; o < static_cast<int32_t>(plan.openings.size()); ++o) {
            const SOpening& opening = plan.openings[o];
            if (opening.roomA != room && opening.roomB != room) {
                continue;
            }
            const int32_t other = opening.roomA == room ? opening.roomB : opening.roomA;
            // The two entries go in together or not at all. With 198 listed a pair still fits; at
            // 200 further rooms are skipped, and the walk's order means the nearer ones were kept.
            if (listed[other] || static_cast<int32_t>(entries.size()) + 2 > kMaxRoomVisibility) {
                continue;
            }
            // Marked when queued rather than when expanded, so a second opening into the same room
            // adds no further pair.
            listed[other] = true;
            const int32_t doorway = static_cast<int32_t>(entries.size());
            // The doorway hangs below the entry that led into this room (-1 at the top) and the
            // room hangs below its doorway. With opening 0 joining rooms 0 and 1 and opening 1
            // joining 1 and 2, room 0 gets {0, 0, -1}, {1, 1, 0}, {0, 1, 0}, {1, 2, 2}.
            entries.push_back({0, o, through});
            entries.push_back({1, other, doorway});
            queue.emplace_back(other, doorway);
        }
    }
    return entries;
}

// On each axis at most one of the two differences is positive, and 0 stands in when the point is
// between the bounds, so a point inside gives 0. At x = 12 against a box of 0 to 10, x adds 2
// squared.
float distanceToBox(const Vec3& p, const SBox& box) {
    float sum = 0.0f;
    for (int32_t k = 0; k < 3; ++k) {
        const float d = std::max({box.min[k] - p[k], 0.0f, p[k] - box.max[k]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The opening as a box with no thickness across the wall, so that distanceToBox gives the distance
// to the hole itself.
SBox holeBox(const SOpening& opening, const SOpeningPlace& place) {
    SBox box;
    const int32_t along = place.normalAxis == 0 ? 2 : 0;
    box.min[place.normalAxis] = place.plane;
    box.max[place.normalAxis] = place.plane;
    box.min[along] = opening.from;
    box.max[along] = opening.to;
    box.min[1] = opening.bottom;
    box.max[1] = opening.top;
    return box;
}

// The rooms a light reaches: its own, and through every opening within its range the rooms
// behind that its range touches.
std::vector<int32_t> roomsReached(const SLevelPlan& plan, const std::vector<SOpeningPlace>& places, const int32_t room,
                                  const Vec3& position, const float range) {
    // The list is both result and queue: it is walked by index while rooms are appended. The
    // light's own room goes in untested, so it is listed whatever the range.
    std::vector<int32_t> reached = {room};
    for (size_t next = 0; next < reached.size(); ++next) {
        const int32_t from = reached[next];
        for (size_t o = 0; o < plan.openings.size(); ++o) {
            const SOpening& opening = plan.openings[o];
            if (opening.roomA != from && opening.roomB != from) {
                continue;
            }
            const int32_t other = opening.roomA == from ? opening.roomB : opening.roomA;
            if (std::find(reached.begin(), reached.end(), other) != reached.end()) {
                continue;
            }
            // Both distances are straight lines from the light, not lengths along the way through
            // the openings, and walls between are not considered. A room turned down at one
            // opening can still be added through another.
            if (distanceToBox(position, holeBox(opening, places[o])) <= range &&
                distanceToBox(position, roomExtent(plan.rooms[other])) <= range) {
                reached.push_back(other);
            }
        }
    }
    return reached;
}

// A light pointing down whose projector covers its room's floor.
levelwriter::SLightDesc roomLight(const SRoomPlan& room, const SRoomLight& plan, const std::string& name) {
    levelwriter::SLightDesc light;
    light.name = name.substr(0, kLightNameLength);
    light.position = plan.position;
    light.angles = {std::numbers::pi_v<float> * 0.5f, 0.0f, 0.0f};
    light.colour = plan.colour;
    light.range = plan.range;
    light.intensity = plan.intensity;
    const SBox extent = roomExtent(room);
    // The horizontal distance to the farthest corner of the room's extent, that is, how wide the
    // light has to spread.
    float across = 0.0f;
    for (const float x : {extent.min[0], extent.max[0]}) {
        for (const float z : {extent.min[2], extent.max[2]}) {
            across = std::max(across, std::hypot(x - plan.position[0], z - plan.position[2]));
        }
    }
    const float depth = plan.position[1] - extent.min[1];
    // The value falls as the floor gets wider compared with the light's height above it: depth 5
    // and reach 10 give 9, while depth 10 and reach 3 would give 60 and are held at 28. A light
    // level with the lowest floor or below it has no usable ratio and gets 28 as well.
    light.fieldOfView = across > 0.0f && depth > 0.0f ? std::clamp(18.0f * depth / across, 1.0f, 28.0f) : 28.0f;
    return light;
}

// The light a room without lights of its own gets: under the middle of its ceiling, reaching
// its farthest floor corner.
SRoomLight defaultLight(const SRoomPlan& room) {
    const SBox extent = roomExtent(room);
    SRoomLight light;
    const float height = room.box.max[1] - room.box.min[1];
    // Hangs a tenth of the room's height below the ceiling, but no more than 1 unit: 0.8 in a room
    // 8 high, 1 in a room 20 high.
    light.position = {(room.box.min[0] + room.box.max[0]) * 0.5f, room.box.max[1] - std::min(1.0f, height * 0.1f),
                      (room.box.min[2] + room.box.max[2]) * 0.5f};
    float farthest = 0.0f;
    for (const float x : {extent.min[0], extent.max[0]}) {
        for (const float z : {extent.min[2], extent.max[2]}) {
            const float dx = x - light.position[0];
            const float dy = extent.min[1] - light.position[1];
            const float dz = z - light.position[2];
            farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
    // A fifth beyond the farthest corner, so the corner is not right at the limit of the range: 10
    // units away gives a range of 12.
    light.range = farthest * 1.2f;
    return light;
}

// Needs level.rooms filled in plan order, since it writes the lights into them by plan index. On
// failure the level is left half lit, and buildLevel returns an empty one instead.
bool addLights(const SLevelPlan& plan, const std::vector<SOpeningPlace>& places, SLevelDesc& level,
               std::string& error) {
    for (int32_t r = 0; r < static_cast<int32_t>(plan.rooms.size()); ++r) {
        const SRoomPlan& room = plan.rooms[r];
        // A copy, so that the default light can be added without touching the plan.
        std::vector<SRoomLight> lights = room.lights;
        if (lights.empty()) {
            lights.push_back(defaultLight(room));
        }
        for (size_t k = 0; k < lights.size(); ++k) {
            // The index this light will have once pushed below. The rooms record it before the
            // push, so nothing else may be added to level.lights in between.
            const int32_t index = static_cast<int32_t>(level.lights.size());
            levelwriter::SLightDesc light = roomLight(room, lights[k], room.name + "_light" + std::to_string(k));
            const std::vector<int32_t> reached = roomsReached(plan, places, r, light.position, light.range);
            if (static_cast<int32_t>(reached.size()) > kMaxLightRooms) {
                error = "light " + std::to_string(k) + " of room " + quoted(room.name) + " reaches more than " +
                        std::to_string(kMaxLightRooms) + " rooms";
                return false;
            }
            // Links are written both ways: the light lists its rooms and those rooms list the
            // light. Changing one side alone would leave them in disagreement.
            for (const int32_t other : reached) {
                light.rooms.emplace_back(other, 1);
                std::vector<int32_t>& roomLights = level.rooms[other].lights;
                // Tested before adding, so 64 lights fit and the next one fails the plan, even if
                // the room it belongs to is another one.
                if (static_cast<int32_t>(roomLights.size()) >= kMaxRoomLights) {
                    error = "room " + quoted(plan.rooms[other].name) + " is reached by more than " +
                            std::to_string(kMaxRoomLights) + " lights";
                    return false;
                }
                roomLights.push_back(index);
            }
            level.lights.push_back(light);
        }
    }
    return true;
}

}  // namespace

// The plan is checked before anything is built, as the later steps index rooms, materials and
// places without testing again. Lights, the tree and the path cells can still fail afterwards, and
// each of those failures also returns an empty level. Since error is cleared first, an empty error
// means success.
levelwriter::SLevelDesc buildLevel(const SLevelPlan& plan, std::string& error) {
    error.clear();
    std::vector<SOpeningPlace> places;
    if (!checkPlan(plan, places, error)) {
        return {};
    }
    SLevelDesc level;
    level.header = plan.header;
    level.materials = plan.materials;

    // Kept beyond the loop because the path cells at the end need the same floors as the faces.
    // Room r's floor is at index r.
    std::vector<CRoomFloor> floors;
    floors.reserve(plan.rooms.size());
    for (int32_t r = 0; r < static_cast<int32_t>(plan.rooms.size()); ++r) {
        const SRoomPlan& room = plan.rooms[r];
        floors.emplace_back(room);
        levelwriter::SRoomDesc desc;
        desc.name = room.name;
        desc.outdoors = room.outdoors ? 1 : 0;
        desc.environment = room.outdoors ? kEnvironmentOutside : kEnvironmentInside;
        // Has to be set before addRoomParts, which subtracts it from every vertex.
        desc.origin = room.box.min;
        desc.lightMap = room.lightMap;
        addRoomParts(desc, buildRoomFaces(room, floors.back(), holesOf(plan, places, r)), plan.texelsPerUnit);
        desc.visibility = visibilityFrom(plan, r);
        // Lists each neighbour once, in the order of the openings. This is the same count that
        // checkPlan held to its limit.
        for (const SOpening& opening : plan.openings) {
            if (opening.roomA != r && opening.roomB != r) {
                continue;
            }
            const int32_t other = opening.roomA == r ? opening.roomB : opening.roomA;
            if (std::find(desc.adjacent.begin(), desc.adjacent.end(), other) == desc.adjacent.end()) {
                desc.adjacent.push_back(other);
            }
        }
        // Added in plan order, so a room's index in the level equals its index in the plan;
        // doorways, visibility entries and lights refer to rooms by that number.
        level.rooms.push_back(std::move(desc));
    }

    for (size_t o = 0; o < plan.openings.size(); ++o) {
        const SOpening& opening = plan.openings[o];
        const SOpeningPlace& place = places[o];
        // Turns a position along the wall and a height into a world point on the wall's plane: for
        // a wall at x = 10, along 3 and height 2 give (10, 2, 3).
        const auto at = [&](const float along, const float y) {
            Vec3 p = {0.0f, y, 0.0f};
            p[place.normalAxis] = place.plane;
            p[place.normalAxis == 0 ? 2 : 0] = along;
            return p;
        };
        // The corners run around the hole: up at from, across the top, down at to. Doorways keep
        // the order of the openings because visibility entries name them by opening index.
        level.doorways.push_back({opening.roomA, opening.roomB,
                                  {at(opening.from, opening.bottom), at(opening.from, opening.top),
                                   at(opening.to, opening.top), at(opening.to, opening.bottom)}});
    }

    if (!addLights(plan, places, level, error)) {
        return {};
    }

    std::vector<SBox> extents;
    // Built from regions rather than boxes, so points in the space below a floor that regionBelow
    // adds are covered too.
    for (const SRoomPlan& room : plan.rooms) {
        extents.push_back(roomRegion(room));
    }
    level.bspRoot = buildRoomBsp(extents, level.bsp);
    // The node count depends on how the regions get split, so the limit can be tested only once
    // the tree exists.
    if (static_cast<int32_t>(level.bsp.size()) > kMaxLevelBspNodes) {
        error = "the BSP needs " + std::to_string(level.bsp.size()) + " nodes, more than " +
                std::to_string(kMaxLevelBspNodes);
        return {};
    }

    if (!buildPathCells(plan, floors, places, level.cells, error)) {
        return {};
    }
    return level;
}

}  // namespace levelbuilder
