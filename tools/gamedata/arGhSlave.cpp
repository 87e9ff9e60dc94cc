#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/actPlacement.h"

#include "core/world/groundType.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/soldierrig.h"
#include "tools/creatures/vampirerig.h"
#include "tools/gamedata/canvas.h"

#include <cmath>
#include <iterator>
#include <string>

namespace arghslave {

namespace {

using actmission::light;
using actmission::playableRig;

levelbuilder::SOpening opening(const int32_t from) {
    return actmission::opening(from, kRouteX, kOpeningWidth, kOpeningHeight);
}

// The level's materials, by index.
enum EMaterial : int32_t { kConcrete, kBrick, kBoards, kEarth, kRock, kGravel };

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
    plan.ceilingMaterial = kBoards;
    plan.groundType = groundType;
    plan.flightHeight = kFlightHeight;
    return plan;
}

// Bare bulbs and flood lamps of the camp; the storm's light is a sallow grey-green.
constexpr uint32_t kBulb = 0x00FFE0A0u;
constexpr uint32_t kFlood = 0x00E8F0FFu;
constexpr uint32_t kStorm = 0x00A0B098u;
constexpr uint32_t kBrazier = 0x00FF9050u;

// A soldier model of the camp on a skeleton of its own name, so that no other mission's rows
// are needed to start this one, wearing the model's game look.
actmission::SActCreature soldier(const std::string& base, const uint32_t skin, const uint32_t accent) {
    return {base, base,
            [base] { return creaturerig::withGameLook(playableRig(creaturerig::soldierRig(base)), base); }, skin,
            accent};
}

}  // namespace

Point soldierRightHand(const std::string& model) {
    const creaturerig::SCreatureRigDesc rig = soldier(model, 0u, 0u).rig();
    return creaturerig::lookRestPoint(rig, creaturerig::rigBoneIndex(rig, "Bip01 R Hand"));
}

levelbuilder::SLevelPlan levelPlan() {
    levelbuilder::SLevelPlan plan;
    levelwriter::SHeaderDesc& header = plan.header;
    // A storm gathering over the hills at dusk: a low sun through cloud, warm haze in the valley.
    header.ambient = 0.3f;
    const float sun[3] = {-0.6f, -0.45f, 0.4f};
    const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    header.sunDirection = {sun[0] / length, sun[1] / length, sun[2] / length};
    header.sunColour = {200, 170, 130};
    header.fogEnabled = 1;
    header.fogColour = {92, 84, 70};
    header.fogNear = 40.0f;
    header.fogFar = 220.0f;
    header.volumetricFog = 0;
    header.waterPresent = 0;

    for (const char* const texture :
         {kConcreteTexture, kBrickTexture, kBoardTexture, kEarthTexture, kRockTexture, kGravelTexture}) {
        modelwriter::SMaterialDesc material;
        material.baseTexture = texture;
        plan.materials.push_back(material);
    }

    levelbuilder::SRoomPlan track = room(kTrack, true, kEarth, kRock, GROUND_DIRT);
    track.lights = {light(16.0f, 20.0f, 10.0f, kStorm, 60.0f, 0.5f), light(16.0f, 10.0f, 36.0f, kFlood, 24.0f, 0.6f)};

    levelbuilder::SRoomPlan post = room(kPost, false, kConcrete, kBrick, GROUND_CONCRETE);
    post.lights = {light(16.0f, 11.0f, 46.0f, kBulb, 24.0f, 0.6f)};

    levelbuilder::SRoomPlan compound = room(kCompound, true, kGravel, kBrick, GROUND_GRAVEL);
    compound.lights = {light(4.0f, 16.0f, 60.0f, kFlood, 40.0f, 0.7f), light(28.0f, 16.0f, 60.0f, kFlood, 40.0f, 0.7f),
                       light(16.0f, 24.0f, 84.0f, kStorm, 50.0f, 0.5f), light(4.0f, 16.0f, 110.0f, kFlood, 40.0f, 0.7f),
                       light(28.0f, 16.0f, 110.0f, kFlood, 40.0f, 0.7f)};

    levelbuilder::SRoomPlan pens = room(kPens, false, kConcrete, kBrick, GROUND_CONCRETE);
    pens.lights = {light(16.0f, 10.0f, 124.0f, kBulb, 20.0f, 0.4f), light(16.0f, 10.0f, 142.0f, kBrazier, 20.0f, 0.5f)};

    levelbuilder::SRoomPlan quarry = room(kQuarry, true, kGravel, kRock, GROUND_GRAVEL);
    quarry.lights = {light(16.0f, 30.0f, 160.0f, kStorm, 80.0f, 0.5f), light(-8.0f, 6.0f, 190.0f, kBrazier, 30.0f, 0.6f),
                     light(40.0f, 6.0f, 190.0f, kBrazier, 30.0f, 0.6f), light(16.0f, 30.0f, 204.0f, kStorm, 80.0f, 0.5f)};

    levelbuilder::SRoomPlan shed = room(kShed, false, kBoards, kBrick, GROUND_WOOD);
    shed.lights = {light(16.0f, 14.0f, 226.0f, kBulb, 36.0f, 0.8f)};

    plan.rooms = {track, post, compound, pens, quarry, shed};
    plan.openings = {opening(kTrack), opening(kPost), opening(kCompound), opening(kPens), opening(kQuarry)};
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
    // The camp's guards: a slave in a shirt guarding the others, the engineer in the hazmat dress
    // of the camp's works, an elite trooper with grenades and a jet pack trooper; and the vampire
    // of the pens, whose bone springs the class reads from "vampire.jug" (the second row's jug).
    const auto vampire = [] { return creaturerig::withGameLook(playableRig(creaturerig::vampireRig(2)), "vamp"); };
    m.creatures = {
        soldier("argslaveshirt", argb(255, 150, 130, 100), argb(255, 90, 70, 50)),
        soldier("ggg_hazmat", argb(255, 170, 160, 80), argb(255, 50, 50, 46)),
        soldier("ggg_elite", argb(255, 60, 66, 56), argb(255, 110, 100, 70)),
        soldier("ggg_jetpack", argb(255, 84, 88, 92), argb(255, 140, 120, 60)),
        {"vamp", "vamp", vampire, argb(255, 200, 188, 180), argb(255, 90, 20, 30)},
        {"vampire", "vamp", vampire, argb(255, 200, 188, 180), argb(255, 90, 20, 30)},
    };
    m.pictures = {
        {kConcreteTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 140, 136, 126), argb(255, 80, 78, 72), 2, 401u); }},
        {kBrickTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 150, 84, 60), argb(255, 110, 104, 92), 16, 409u); }},
        {kBoardTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 120, 96, 64), 8, 419u); }},
        {kEarthTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 130, 84, 52), argb(255, 80, 110, 40), 421u); }},
        {kRockTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 128, 112, 96), argb(255, 70, 60, 50), 5, 431u); }},
        {kGravelTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 150, 138, 118), argb(255, 120, 110, 80), 433u); }},
    };
    for (int32_t face = 0; face < 5; ++face) {
        m.pictures.push_back({std::string(kSkyBase) + std::to_string(face) + ".tif", 128, [face](CCanvas& c) {
                                  art::skyFace(c, face, argb(255, 176, 140, 100), argb(255, 40, 44, 60),
                                               argb(255, 90, 88, 96), 439u);
                              }});
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPatrol)); ++i) {
        m.patrolPoints.emplace_back(std::string(kPatrolPrefix) + std::to_string(i + 1), kPatrol[i]);
    }
    m.music = kMusic;
    m.musicPiece = "pampas";
    return m;
}

}  // namespace arghslave
