#pragma once
#include "tools/level/roomfloor.h"

#include <cstdint>
#include <vector>

// The faces that close one planned room: its floor pieces, the upright faces where the floor
// changes height, the four walls around their holes, the ceiling and the roof over it.
namespace levelbuilder {

// A roof lies on a closed room's ceiling facing up, so that what comes down from above (rain,
// snow, a downward probe) stops on it: faces are hit from their front only. It is never drawn.
enum class EFaceKind : int32_t { floor, side, wall, ceiling, roof };

// A room's walls: at the smallest x, the largest x, the smallest z and the largest z.
enum class EWall : int32_t { west, east, south, north };

struct SBuiltFace {
    EFaceKind kind = EFaceKind::floor;
    int32_t material = 0;
    int32_t groundType = 0;
    // A convex polygon in world units, wound so that (B - A) x (C - B) of its fan triangles
    // points along the normal, into the room.
    std::vector<Vec3> corners;
    Vec3 normal = {0.0f, 1.0f, 0.0f};
};

// A hole in one of a room's walls: a span along the wall and a height range.
struct SWallHole {
    EWall wall = EWall::west;
    float from = 0.0f, to = 0.0f;
    float bottom = 0.0f, top = 0.0f;
};

// Where an opening lies: the wall plane (constant x for normalAxis 0, constant z for 2) and
// which wall of each of its rooms that is.
struct SOpeningPlace {
    int32_t normalAxis = 0;
    float plane = 0.0f;
    EWall wallOfA = EWall::west;
    EWall wallOfB = EWall::west;
};

std::vector<SBuiltFace> buildRoomFaces(const SRoomPlan& room, const CRoomFloor& floor,
                                       const std::vector<SWallHole>& holes);

}  // namespace levelbuilder
