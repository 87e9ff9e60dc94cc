// Act 2's first mission as data: the labour camp's rooms, what it places, its script and texts.
#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/actPlacement.h"

#include "core/creatures/vampire/vampire.h"
#include "core/world/groundType.h"
#include "tools/creatures/creaturelook.h"
#include "tools/creatures/vampirerig.h"
#include "tools/gamedata/canvas.h"
#include "tools/mission/vampirewriter.h"

#include <string>

namespace arghslave {

namespace {

using namespace actmission;

// The level's materials, by index.
enum EMaterial : int32_t { kConcrete, kBrick, kBoards, kEarth, kRock, kGravel };

// Bare bulbs and flood lamps of the camp; the storm's light is a sallow grey-green.
constexpr uint32_t kBulb = 0x00FFE0A0u;
constexpr uint32_t kFlood = 0x00E8F0FFu;
constexpr uint32_t kStorm = 0x00A0B098u;
constexpr uint32_t kBrazier = 0x00FF9050u;

constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 30;
// Hit points: a handful of the heroine's blows for the men, more for the vampire.
constexpr float kOfficerHitPoints = 60.0f;
constexpr float kGuardHitPoints = 80.0f;
constexpr float kTrooperHitPoints = 80.0f;
constexpr float kVampireHitPoints = 150.0f;
constexpr float kFacingSouth = 3.14159265f;
// The camp's soldiers carry the pistol with a full clip and spare rounds.
constexpr int32_t kSoldierRounds = 40;

// A soldier of the camp facing south with his pistol in his right hand; the persona rows decide
// how keenly he shoots and throws.
SPlaceSoldier campSoldier(const char* const name, const Point& at, const float hitPoints, const char* const patrol,
                          const char* const model, const int32_t grenades, const float marksmanship,
                          const float aggression, const float guardDistance = 100.0f) {
    return {.name = name,
            .at = at,
            .heading = kFacingSouth,
            .hitPoints = hitPoints,
            .patrol = patrol,
            .model = model,
            .grenades = grenades,
            .marksmanship = marksmanship,
            .aggression = aggression,
            .guardDistance = guardDistance,
            .gun = std::string(name) + kSoldierGunSuffix,
            .gunRounds = kSoldierRounds};
}

SActLevel level() {
    SActLevel level;
    // A storm gathering over the hills at dusk: a low sun through cloud, warm haze in the valley.
    level.ambient = 0.3f;
    level.sun = {-0.6f, -0.45f, 0.4f};
    level.sunColour = {200, 170, 130};
    level.fogColour = {92, 84, 70};
    level.fogNear = 40.0f;
    level.fogFar = 220.0f;
    level.routeX = kRouteX;
    level.openingWidth = kOpeningWidth;
    level.openingHeight = kOpeningHeight;
    level.flightHeight = kFlightHeight;
    level.surfaces = {
        {kConcreteTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 140, 136, 126), argb(255, 80, 78, 72), 2, 401u); }},
        {kBrickTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 150, 84, 60), argb(255, 110, 104, 92), 16, 409u); }},
        {kBoardTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 120, 96, 64), 8, 419u); }},
        {kEarthTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 130, 84, 52), argb(255, 80, 110, 40), 421u); }},
        {kRockTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 128, 112, 96), argb(255, 70, 60, 50), 5, 431u); }},
        {kGravelTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 150, 138, 118), argb(255, 120, 110, 80), 433u); }},
    };
    level.sky = {kSkyBase, argb(255, 176, 140, 100), argb(255, 40, 44, 60), argb(255, 90, 88, 96), 439u};
    level.rooms = {
        {kRooms[kTrack], true, kEarth, kRock, kBoards, GROUND_DIRT,
         {light(16.0f, 20.0f, 10.0f, kStorm, 60.0f, 0.5f), light(16.0f, 10.0f, 36.0f, kFlood, 24.0f, 0.6f)}},
        {kRooms[kPost], false, kConcrete, kBrick, kBoards, GROUND_CONCRETE,
         {light(16.0f, 11.0f, 46.0f, kBulb, 24.0f, 0.6f)}},
        {kRooms[kCompound], true, kGravel, kBrick, kBoards, GROUND_GRAVEL,
         {light(4.0f, 16.0f, 60.0f, kFlood, 40.0f, 0.7f), light(28.0f, 16.0f, 60.0f, kFlood, 40.0f, 0.7f),
          light(16.0f, 24.0f, 84.0f, kStorm, 50.0f, 0.5f), light(4.0f, 16.0f, 110.0f, kFlood, 40.0f, 0.7f),
          light(28.0f, 16.0f, 110.0f, kFlood, 40.0f, 0.7f)}},
        {kRooms[kPens], false, kConcrete, kBrick, kBoards, GROUND_CONCRETE,
         {light(16.0f, 10.0f, 124.0f, kBulb, 20.0f, 0.4f), light(16.0f, 10.0f, 142.0f, kBrazier, 20.0f, 0.5f)}},
        {kRooms[kQuarry], true, kGravel, kRock, kBoards, GROUND_GRAVEL,
         {light(16.0f, 30.0f, 160.0f, kStorm, 80.0f, 0.5f), light(-8.0f, 6.0f, 190.0f, kBrazier, 30.0f, 0.6f),
          light(40.0f, 6.0f, 190.0f, kBrazier, 30.0f, 0.6f), light(16.0f, 30.0f, 204.0f, kStorm, 80.0f, 0.5f)}},
        {kRooms[kShed], false, kBoards, kBrick, kBoards, GROUND_WOOD, {light(16.0f, 14.0f, 226.0f, kBulb, 36.0f, 0.8f)}},
    };
    return level;
}

std::vector<SActPlacement> placements() {
    return {
        // The heroine at the foot of the track, facing the camp.
        SPlaceHeroine{kStart},
        // The track: a pistol on the way and a flask by the fence.
        SPlacePistol{kGunName, kGun, kGunAmmo},
        SPlaceFlask{"track_flask", kHealth, kHealthRestored},
        // The compound: the engineer by the pens' gate and the slave guard on his rounds; the gate
        // opens on the engineer's death.
        campSoldier(kOfficerName, kOfficerStart, kOfficerHitPoints, "", "ggg_hazmat", 0, 0.3f, 0.4f),
        campSoldier(kGuardName, kGuardStart, kGuardHitPoints, kPatrolPattern, "argslaveshirt", 0, 0.4f, 0.5f),
        SPlaceGate{kGateName, kGate, kOfficerDeadFlag, GROUND_METAL},
        // The pens and their vampire.
        SPlaceEntryTrigger{kPensTrigger, kPens, kPensFlag},
        SPlaceEnemy{"CVampire", kVampireName, kVampire, kFacingSouth, kVampireHitPoints,
                    [](missionwriter::CBlock& block) {
                        missionwriter::vampireProps(block, CVampire::kVersion, missionwriter::SVampireProps{});
                    }},
        // The quarry: the elite trooper with his grenades and the jet pack trooper.
        SPlaceEntryTrigger{kQuarryTrigger, kQuarry, kQuarryFlag},
        campSoldier(kEliteName, kElite, kTrooperHitPoints, "", "ggg_elite", kEliteGrenades, 0.6f, 1.5f),
        campSoldier(kJetpackName, kJetpack, kTrooperHitPoints, "", "ggg_jetpack", 0, 0.5f, 0.6f, kJetpackWatch),
        // The shed: reaching it ends the mission.
        SPlaceTrigger{kExitTrigger, kExit, kExitSize, kExitFlag},
    };
}

SActScript script() {
    SActScript script;
    script.summary = "The labour camp: kill the engineer Gottleib, go through the slave pens, cross the quarry to the shed.";
    script.ambient = kAmbient;
    script.weather = "prestorm";
    script.tags = "gh";
    script.title = "The Labour Camp";
    script.welcome = "The camp where Gottleib works the slaves to death. Take the pistol and find him in the compound.";
    script.gateShut = "The pens' gate is chained. Gottleib wears the key.";
    script.gateOpen = "Gottleib is dead; his key opens the pens. Go through them.";
    script.objectives = {
        {kObjectiveOfficer, "Document", "Kill Otto Gottleib, the camp's engineer"},
        {kObjectivePens, "Turnkey", "Go through the slave pens"},
        {kObjectiveShed, "Explosive", "Cross the quarry to the loading shed"},
    };
    script.target = kOfficerName;
    script.targetLabel = "Officer";
    script.deadFlag = kOfficerDeadFlag;
    script.officerKey = kOfficerKey;
    script.steps = {
        {kPensFlag, {}, false, "gh_pens", "The slaves are gone. Something feeds in the dark."},
        {kQuarryFlag,
         {"// The elite trooper greets her in the quarry with a grenade.",
          std::string("tossGrenade(") + kEliteName + ", $)", "lightning()"},
         true,
         "gh_quarry",
         "The quarry. Cross it to the loading shed."},
        {kExitFlag, {}, true, "gh_done", "You reach the shed. The trucks wait."},
    };
    return script;
}

}  // namespace

SActMission mission() {
    SActMission m;
    m.root = kRootName;
    // The camp's guards: a slave in a shirt guarding the others, the engineer in the hazmat dress
    // of the camp's works, an elite trooper with grenades and a jet pack trooper; and the vampire
    // of the pens, whose bone springs the class reads from "vampire.jug" (the second row's jug).
    const auto vampire = [] { return creaturerig::withGameLook(playableRig(creaturerig::vampireRig(2)), "vamp"); };
    m.creatures = {
        soldierCreature("argslaveshirt", argb(255, 150, 130, 100), argb(255, 90, 70, 50)),
        soldierCreature("ggg_hazmat", argb(255, 170, 160, 80), argb(255, 50, 50, 46)),
        soldierCreature("ggg_elite", argb(255, 60, 66, 56), argb(255, 110, 100, 70)),
        soldierCreature("ggg_jetpack", argb(255, 84, 88, 92), argb(255, 140, 120, 60)),
        {"vamp", "vamp", vampire, argb(255, 200, 188, 180), argb(255, 90, 20, 30)},
        {"vampire", "vamp", vampire, argb(255, 200, 188, 180), argb(255, 90, 20, 30)},
    };
    m.level = level();
    m.placements = placements();
    m.script = script();
    m.patrolPoints = numbered(kPatrolPrefix, kPatrol);
    m.music = kMusic;
    m.musicPiece = "pampas";
    return m;
}

}  // namespace arghslave
