#include "tools/gamedata/deBrokenFront.h"
#include "tools/gamedata/actPlacement.h"

#include "core/world/groundType.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/tvbatrig.h"
#include "tools/gamedata/canvas.h"

#include <cmath>
#include <iterator>
#include <string>

namespace debrokenfront {

namespace {

using actmission::light;
using actmission::playableRig;

levelbuilder::SOpening opening(const int32_t from) {
    return actmission::opening(from, kRouteX, kOpeningWidth, kOpeningHeight);
}

// The level's materials, by index.
enum EMaterial : int32_t { kDuckboards, kRevetment, kSnowMud, kBrick, kCellarStone, kRubble };

levelbuilder::SRoomPlan room(const int32_t index, const bool outdoors, const int32_t floor, const int32_t wall,
                             const int32_t ceiling, const int32_t groundType) {
    const SRoomPlace& place = kRooms[index];
    levelbuilder::SRoomPlan plan;
    plan.name = place.name;
    plan.box.min = {place.x0, place.floor, place.z0};
    plan.box.max = {place.x1, place.ceiling, place.z1};
    plan.outdoors = outdoors;
    plan.floorMaterial = floor;
    plan.wallMaterial = wall;
    plan.ceilingMaterial = ceiling;
    plan.groundType = groundType;
    return plan;
}

// A grey winter day; flares and burning wreckage glow orange, the dugout's lamps yellow, the nest
// a sick violet.
constexpr uint32_t kDaylight = 0x00B8C0CCu;
constexpr uint32_t kFlare = 0x00FF9050u;
constexpr uint32_t kLamp = 0x00FFD890u;
constexpr uint32_t kNestGlow = 0x00B070C0u;

}  // namespace

levelbuilder::SLevelPlan levelPlan() {
    levelbuilder::SLevelPlan plan;
    levelwriter::SHeaderDesc& header = plan.header;
    // An overcast winter afternoon: a low pale sun, grey-blue haze closing in with the snow.
    header.ambient = 0.34f;
    const float sun[3] = {-0.3f, -0.5f, 0.6f};
    const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    header.sunDirection = {sun[0] / length, sun[1] / length, sun[2] / length};
    header.sunColour = {176, 182, 196};
    header.fogEnabled = 1;
    header.fogColour = {128, 134, 146};
    header.fogNear = 20.0f;
    header.fogFar = 160.0f;
    header.volumetricFog = 0;
    header.waterPresent = 0;

    for (const char* const texture :
         {kDuckboardTexture, kRevetmentTexture, kSnowMudTexture, kBrickTexture, kCellarTexture, kRubbleTexture}) {
        modelwriter::SMaterialDesc material;
        material.baseTexture = texture;
        plan.materials.push_back(material);
    }

    // The trench is open to the sky, its walls planked revetments, its floor frozen mud.
    levelbuilder::SRoomPlan trench = room(kTrench, true, kSnowMud, kRevetment, kDuckboards, GROUND_DIRT);
    trench.lights = {light(16.0f, 16.0f, 8.0f, kDaylight, 60.0f, 0.5f), light(26.0f, 6.0f, 34.0f, kFlare, 20.0f, 0.7f)};

    levelbuilder::SRoomPlan dugout = room(kDugout, false, kDuckboards, kRevetment, kDuckboards, GROUND_WOOD);
    dugout.lights = {light(8.0f, 9.0f, 52.0f, kLamp, 24.0f, 0.6f), light(24.0f, 9.0f, 70.0f, kLamp, 24.0f, 0.6f),
                     light(10.0f, 9.0f, 90.0f, kLamp, 24.0f, 0.6f)};

    levelbuilder::SRoomPlan cellar = room(kCellar, false, kCellarStone, kBrick, kCellarStone, GROUND_CONCRETE);
    cellar.lights = {light(16.0f, 12.0f, 100.0f, kLamp, 20.0f, 0.4f), light(8.0f, 4.0f, 118.0f, kNestGlow, 26.0f, 0.8f),
                     light(20.0f, 12.0f, 136.0f, kFlare, 20.0f, 0.4f)};

    levelbuilder::SRoomPlan ruins = room(kRuins, true, kRubble, kBrick, kDuckboards, GROUND_DIRT);
    ruins.lights = {light(16.0f, 24.0f, 150.0f, kDaylight, 70.0f, 0.5f), light(34.0f, 4.0f, 176.0f, kFlare, 30.0f, 0.9f),
                    light(16.0f, 24.0f, 196.0f, kDaylight, 70.0f, 0.5f)};

    levelbuilder::SRoomPlan road = room(kRoad, true, kSnowMud, kBrick, kDuckboards, GROUND_DIRT);
    road.lights = {light(16.0f, 16.0f, 218.0f, kDaylight, 50.0f, 0.6f)};

    plan.rooms = {trench, dugout, cellar, ruins, road};
    plan.openings = {opening(kTrench), opening(kDugout), opening(kCellar), opening(kRuins)};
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
    // The front's soldiers wear the plain soldier's model; the nest, its bats and Heinrich their
    // own; every one wears its game look.
    m.creatures = {
        {"soldier", "soldier",
         [] { return creaturerig::withGameLook(playableRig(creaturerig::soldierRig("soldier")), "soldier"); },
         argb(255, 92, 96, 62), argb(255, 60, 48, 34)},
        {"nest", "nest", [] { return creaturerig::withGameLook(creaturerig::nestRig(), "nest"); },
         argb(255, 120, 60, 70), argb(255, 190, 120, 120)},
        {"bat", "bat", [] { return creaturerig::withGameLook(creaturerig::tvBatRig(), "bat"); }, argb(255, 50, 40, 40),
         argb(255, 90, 70, 60)},
        {"heinrich", "heinrich", [] { return creaturerig::withGameLook(creaturerig::heinrichRig(), "heinrich"); },
         argb(255, 40, 40, 44),
         argb(255, 150, 20, 20)},
    };
    m.pictures = {
        {kDuckboardTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 96, 78, 56), 8, 401u); }},
        {kRevetmentTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 84, 70, 52), 5, 409u); }},
        {kSnowMudTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 88, 80, 70), argb(255, 214, 218, 226), 419u); }},
        {kBrickTexture, 128, [](CCanvas& c) { art::plaster(c, argb(255, 170, 166, 158), argb(255, 128, 62, 46), 421u); }},
        {kCellarTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 98, 96, 92), argb(255, 44, 42, 40), 8, 431u); }},
        {kRubbleTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 112, 106, 100), argb(255, 60, 56, 52), 6, 433u); }},
    };
    for (int32_t face = 0; face < 5; ++face) {
        m.pictures.push_back({std::string(kSkyBase) + std::to_string(face) + ".tif", 128, [face](CCanvas& c) {
                                  art::skyFace(c, face, argb(255, 150, 154, 162), argb(255, 84, 92, 108),
                                               argb(255, 190, 192, 198), 439u);
                              }});
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPatrol)); ++i) {
        m.patrolPoints.emplace_back(std::string(kPatrolPrefix) + std::to_string(i + 1), kPatrol[i]);
    }
    m.music = kMusic;
    m.musicPiece = "front";
    m.next = kNextMission;
    return m;
}

}  // namespace debrokenfront
