#include "tools/gamedata/laChurch.h"
#include "tools/gamedata/actPlacement.h"

#include "core/world/groundType.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/gamedata/canvas.h"

#include <cmath>
#include <iterator>
#include <string>

namespace lachurch {

namespace {

using actmission::light;
using actmission::playableRig;

levelbuilder::SOpening opening(const int32_t from) {
    return actmission::opening(from, kRouteX, kOpeningWidth, kOpeningHeight);
}

// The level's materials, by index.
enum EMaterial : int32_t { kFlagstone, kStone, kBeams, kMud, kPlaster, kSilt };

levelbuilder::SRoomPlan room(const int32_t index, const bool outdoors, const int32_t floor, const int32_t wall,
                             const int32_t groundType) {
    const SRoomPlace& place = kRooms[index];
    levelbuilder::SRoomPlan plan;
    plan.name = place.name;
    plan.box.min = {place.x0, place.floor, place.z0};
    plan.box.max = {place.x1, place.ceiling, place.z1};
    plan.outdoors = outdoors;
    plan.floorMaterial = floor;
    plan.wallMaterial = wall;
    plan.ceilingMaterial = kBeams;
    plan.groundType = groundType;
    return plan;
}

levelbuilder::SFloorPiece flat(const float x0, const float x1, const float z0, const float z1, const float y,
                               const int32_t material = -1, const int32_t groundType = -1) {
    return levelbuilder::SFloorPiece{x0, x1, z0, z1, y, y, material, groundType};
}

// Candles and lanterns burn warm; the moon behind the rain is cold.
constexpr uint32_t kCandle = 0x00FFB070u;
constexpr uint32_t kLantern = 0x00FFD090u;
constexpr uint32_t kMoon = 0x0090A8C8u;
constexpr uint32_t kSwampGlow = 0x0080C090u;

// What each room's faces are lit to at night, by room: moonlight in the open, lanterns at the
// porch and the landing, the candles of the nave and the crypt.
constexpr uint32_t kRoomLight[] = {
    0xFF3C4658u,  // yard: the moon behind the rain
    0xFF6A5844u,  // porch: a lantern
    0xFF8A6A48u,  // nave: candles
    0xFF4E3E30u,  // crypt: two candles
    0xFF364650u,  // bayou: the moon and the swamp's glow
    0xFF7A6448u,  // landing: a lantern
};

static_assert(std::size(kRoomLight) == std::size(kRooms));

std::string lightMapName(const int32_t room) {
    return std::string(kLightMapPrefix) + kRooms[room].name + ".tif";
}

}  // namespace

levelbuilder::SLevelPlan levelPlan() {
    levelbuilder::SLevelPlan plan;
    levelwriter::SHeaderDesc& header = plan.header;
    // A night of rain: dim, the moon low in the west, green-grey fog rolling off the swamp.
    header.ambient = 0.22f;
    const float moon[3] = {0.5f, -0.6f, 0.3f};
    const float length = std::sqrt(moon[0] * moon[0] + moon[1] * moon[1] + moon[2] * moon[2]);
    header.sunDirection = {moon[0] / length, moon[1] / length, moon[2] / length};
    header.sunColour = {120, 135, 160};
    header.fogEnabled = 1;
    header.fogColour = {34, 42, 38};
    header.fogNear = 30.0f;
    header.fogFar = 180.0f;
    // The pool is a water actor; the fog stays a colour, not particles.
    header.volumetricFog = 0;
    header.waterPresent = 0;

    for (const char* const texture :
         {kFlagstoneTexture, kStoneTexture, kBeamTexture, kMudTexture, kPlasterTexture, kSiltTexture}) {
        modelwriter::SMaterialDesc material;
        material.baseTexture = texture;
        plan.materials.push_back(material);
    }

    levelbuilder::SRoomPlan yard = room(kYard, true, kMud, kStone, GROUND_DIRT);
    yard.lights = {light(16.0f, 18.0f, 10.0f, kMoon, 60.0f, 0.5f), light(16.0f, 10.0f, 36.0f, kLantern, 24.0f, 0.6f)};

    levelbuilder::SRoomPlan porch = room(kPorch, false, kFlagstone, kStone, GROUND_CONCRETE);
    porch.lights = {light(16.0f, 11.0f, 46.0f, kLantern, 24.0f, 0.6f)};

    levelbuilder::SRoomPlan nave = room(kNave, false, kFlagstone, kPlaster, GROUND_CONCRETE);
    nave.lights = {light(6.0f, 8.0f, 64.0f, kCandle, 30.0f, 0.6f), light(26.0f, 8.0f, 64.0f, kCandle, 30.0f, 0.6f),
                   light(16.0f, 22.0f, 84.0f, kCandle, 40.0f, 0.5f), light(6.0f, 8.0f, 108.0f, kCandle, 30.0f, 0.7f),
                   light(26.0f, 8.0f, 108.0f, kCandle, 30.0f, 0.7f)};

    levelbuilder::SRoomPlan crypt = room(kCrypt, false, kFlagstone, kStone, GROUND_CONCRETE);
    crypt.lights = {light(16.0f, 10.0f, 124.0f, kCandle, 20.0f, 0.4f), light(16.0f, 10.0f, 142.0f, kCandle, 20.0f, 0.4f)};

    // The bayou is open to the sky; its water lies west of the way.
    levelbuilder::SRoomPlan bayou = room(kBayou, true, kMud, kStone, GROUND_MUD);
    const SRoomPlace& b = kRooms[kBayou];
    bayou.floor = {
        flat(b.x0, kPoolX0, b.z0, b.z1, 0.0f),
        flat(kPoolX1, b.x1, b.z0, b.z1, 0.0f),
        flat(kPoolX0, kPoolX1, b.z0, kPoolZ0, 0.0f),
        flat(kPoolX0, kPoolX1, kPoolZ1, b.z1, 0.0f),
        flat(kPoolX0, kPoolX1, kPoolZ0, kPoolZ1, kPoolFloor, kSilt, GROUND_WATER),
    };
    // The water's box hangs below its surface: the region reaches down to hold its centre.
    bayou.regionBelow = 24.0f;
    bayou.lights = {light(16.0f, 24.0f, 160.0f, kMoon, 70.0f, 0.5f), light(-2.0f, 4.0f, 180.0f, kSwampGlow, 30.0f, 0.5f),
                    light(16.0f, 24.0f, 200.0f, kMoon, 70.0f, 0.5f)};

    levelbuilder::SRoomPlan landing = room(kLanding, false, kBeams, kStone, GROUND_WOOD);
    landing.lights = {light(16.0f, 14.0f, 226.0f, kLantern, 36.0f, 0.8f)};

    plan.rooms = {yard, porch, nave, crypt, bayou, landing};
    for (int32_t r = 0; r < static_cast<int32_t>(plan.rooms.size()); ++r) {
        plan.rooms[r].lightMap = lightMapName(r);
    }
    plan.openings = {opening(kYard), opening(kPorch), opening(kNave), opening(kCrypt), opening(kBayou)};
    plan.cellSpacing = 4.0f;
    plan.texelsPerUnit = 0.125f;
    return plan;
}

actmission::SActMission mission() {
    using namespace actmission;
    SActMission m;
    m.root = kRootName;
    m.levelPlan = levelPlan;
    m.missionText = missionText;
    m.scriptSource = scriptSource;
    m.textLines = textLines;
    // The soldiers of the act wear the plain soldier's model; the creatures are the daemite of the
    // crypts and the maraisreq of the swamp. All three wear their game looks.
    m.creatures = {
        {"soldier", "soldier",
         [] { return creaturerig::withGameLook(playableRig(creaturerig::soldierRig("soldier")), "soldier"); },
         argb(255, 92, 96, 62), argb(255, 60, 48, 34)},
        {"daemite", "daemite", [] { return creaturerig::withGameLook(creaturerig::daemiteRig(), "daemite"); },
         argb(255, 150, 60, 50), argb(255, 70, 20, 30)},
        {"marai3", "marai3", [] { return creaturerig::withGameLook(creaturerig::maraisreqRig(), "marai3"); },
         argb(255, 70, 100, 60), argb(255, 150, 140, 90)},
    };
    m.pictures = {
        {kFlagstoneTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 120, 116, 104), argb(255, 40, 38, 34), 4, 301u); }},
        {kStoneTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 118, 112, 98), argb(255, 58, 54, 48), 8, 307u); }},
        {kBeamTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 110, 76, 46), 6, 311u); }},
        {kMudTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 82, 66, 44), argb(255, 60, 92, 40), 313u); }},
        {kPlasterTexture, 128, [](CCanvas& c) { art::plaster(c, argb(255, 206, 198, 176), argb(255, 140, 70, 50), 317u); }},
        {kSiltTexture, 64, [](CCanvas& c) { art::mud(c, argb(255, 50, 58, 40), argb(255, 40, 70, 50), 331u); }},
    };
    for (int32_t face = 0; face < 5; ++face) {
        m.pictures.push_back({std::string(kSkyBase) + std::to_string(face) + ".tif", 128, [face](CCanvas& c) {
                                  art::skyFace(c, face, argb(255, 70, 84, 86), argb(255, 12, 16, 30),
                                               argb(255, 56, 60, 66), 337u);
                              }});
    }
    for (int32_t r = 0; r < static_cast<int32_t>(std::size(kRoomLight)); ++r) {
        const uint32_t colour = kRoomLight[r];
        m.pictures.push_back({lightMapName(r), 64, [colour](CCanvas& c) { c.fill(colour); }});
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPatrol)); ++i) {
        m.patrolPoints.emplace_back(std::string(kPatrolPrefix) + std::to_string(i + 1), kPatrol[i]);
    }
    m.music = kMusic;
    m.musicPiece = "bayou";
    m.next = kNextMission;
    return m;
}

}  // namespace lachurch
