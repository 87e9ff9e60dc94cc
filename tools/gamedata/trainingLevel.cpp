// The training level's plan: its rooms, floors, lights and openings along the route.
#include "core/world/groundType.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/gamedata/trainingLayout.h"

#include <cmath>

namespace training {

namespace {

using namespace traininglayout;

// The level's materials, by index.
enum EMaterial : int32_t { kFloor, kWall, kCeiling, kWood, kBasin };

enum ERoom : int32_t { kStartRoom, kCorridor, kHall, kPassage, kRampRoom, kLeverRoom, kExitRoom };

levelbuilder::SRoomPlan room(const int32_t index, const bool outdoors) {
    const SRoomPlace& place = kRooms[index];
    levelbuilder::SRoomPlan plan;
    plan.name = place.name;
    plan.box.min = {place.x0, place.floor, place.z0};
    plan.box.max = {place.x1, place.ceiling, place.z1};
    plan.outdoors = outdoors;
    plan.floorMaterial = kFloor;
    plan.wallMaterial = kWall;
    plan.ceilingMaterial = kCeiling;
    plan.groundType = GROUND_CONCRETE;
    return plan;
}

levelbuilder::SFloorPiece flat(const float x0, const float x1, const float z0, const float z1, const float y,
                               const int32_t material = -1, const int32_t groundType = -1) {
    return levelbuilder::SFloorPiece{x0, x1, z0, z1, y, y, material, groundType};
}

// A light hung under the ceiling over the route, warm indoors.
levelbuilder::SRoomLight light(const float z, const float y, const uint32_t colour, const float range,
                               const float intensity) {
    return actmission::light(kRouteX, y, z, colour, range, intensity);
}

constexpr uint32_t kLampColour = 0x00FFE0B0u;
constexpr uint32_t kDaylight = 0x00D0D8E8u;

// The opening between a room and the next one on the route: across the route line, from the
// lower of the two floors where they meet.
levelbuilder::SOpening opening(const int32_t from, const float bottom) {
    return actmission::opening(from, kRouteX, kOpeningWidth, kOpeningHeight, bottom);
}

}  // namespace

levelbuilder::SLevelPlan levelPlan() {
    levelbuilder::SLevelPlan plan;

    levelwriter::SHeaderDesc& header = plan.header;
    header.ambient = 0.35f;
    const float sun[3] = {-0.4f, -0.8f, -0.45f};
    const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    header.sunDirection = {sun[0] / length, sun[1] / length, sun[2] / length};
    header.sunColour = {200, 190, 170};
    header.fogEnabled = 1;
    header.fogColour = {40, 44, 52};
    header.fogNear = 60.0f;
    header.fogFar = 260.0f;
    // The pool is a water actor: no water over the whole level, and no fog particles.
    header.volumetricFog = 0;
    header.waterPresent = 0;

    for (const char* const texture : {trainingart::kFloorTexture, trainingart::kWallTexture,
                                      trainingart::kCeilingTexture, trainingart::kWoodTexture,
                                      trainingart::kBasinTexture}) {
        modelwriter::SMaterialDesc material;
        material.baseTexture = texture;
        plan.materials.push_back(material);
    }

    levelbuilder::SRoomPlan start = room(kStartRoom, false);
    start.lights = {light(8.0f, 13.0f, kLampColour, 40.0f, 0.6f), light(26.0f, 13.0f, kLampColour, 40.0f, 0.5f)};

    levelbuilder::SRoomPlan corridor = room(kCorridor, false);
    corridor.lights = {light(42.0f, 10.0f, kLampColour, 30.0f, 0.5f), light(62.0f, 10.0f, kLampColour, 30.0f, 0.5f)};

    // The hall is open to the sky; its floor has the pool sunk into it west of the route.
    levelbuilder::SRoomPlan hall = room(kHall, true);
    const SRoomPlace& h = kRooms[kHall];
    hall.floor = {
        flat(h.x0, kPoolX0, h.z0, h.z1, 0.0f),
        flat(kPoolX1, h.x1, h.z0, h.z1, 0.0f),
        flat(kPoolX0, kPoolX1, h.z0, kPoolZ0, 0.0f),
        flat(kPoolX0, kPoolX1, kPoolZ1, h.z1, 0.0f),
        flat(kPoolX0, kPoolX1, kPoolZ0, kPoolZ1, kPoolFloor, kBasin, GROUND_WATER),
    };
    // The pool's water hangs its box 45 units below the surface; the hall's region reaches down to
    // hold its centre, so the water is linked into the hall and drawn with it.
    hall.regionBelow = 24.0f;
    hall.lights = {light(90.0f, 20.0f, kDaylight, 70.0f, 0.6f), light(120.0f, 20.0f, kDaylight, 70.0f, 0.6f)};

    levelbuilder::SRoomPlan passage = room(kPassage, false);
    passage.lights = {light(148.0f, 10.0f, kLampColour, 30.0f, 0.5f)};

    // A wooden ramp on the route and steps beside it, up to the upper floor.
    levelbuilder::SRoomPlan ramp = room(kRampRoom, false);
    const SRoomPlace& r = kRooms[kRampRoom];
    constexpr float kStepsX0 = 24.0f;
    ramp.floor = {
        flat(r.x0, r.x1, r.z0, kRampStartZ, 0.0f),
        levelbuilder::SFloorPiece{r.x0, kStepsX0, kRampStartZ, kRampEndZ, 0.0f, kUpperFloor, kWood, GROUND_WOOD},
        flat(r.x0, r.x1, kRampEndZ, r.z1, kUpperFloor),
    };
    constexpr int32_t kSteps = 4;
    const float stepDepth = (kRampEndZ - kRampStartZ) / kSteps;
    for (int32_t i = 0; i < kSteps; ++i) {
        const float z0 = kRampStartZ + stepDepth * static_cast<float>(i);
        const float y = kUpperFloor * static_cast<float>(i + 1) / kSteps;
        ramp.floor.push_back(flat(kStepsX0, r.x1, z0, z0 + stepDepth, y, kWood, GROUND_WOOD));
    }
    ramp.lights = {light(168.0f, 16.0f, kLampColour, 40.0f, 0.5f), light(212.0f, 17.0f, kLampColour, 40.0f, 0.6f)};

    levelbuilder::SRoomPlan lever = room(kLeverRoom, false);
    lever.lights = {light(238.0f, 21.0f, kLampColour, 40.0f, 0.7f)};

    levelbuilder::SRoomPlan exit = room(kExitRoom, false);
    exit.lights = {light(274.0f, 21.0f, 0x00B0FFC0u, 40.0f, 0.7f)};

    plan.rooms = {start, corridor, hall, passage, ramp, lever, exit};

    plan.openings = {
        opening(kStartRoom, 0.0f), opening(kCorridor, 0.0f),   opening(kHall, 0.0f),
        opening(kPassage, 0.0f),   opening(kRampRoom, kUpperFloor), opening(kLeverRoom, kUpperFloor),
    };
    plan.cellSpacing = 4.0f;
    plan.texelsPerUnit = 0.125f;
    return plan;
}

}  // namespace training
