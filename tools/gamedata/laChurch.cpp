// Act 1's first mission as data: the church's rooms, what it places, its script and texts.
#include "tools/gamedata/laChurch.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/actPlacement.h"

#include "core/creatures/daemite.h"
#include "core/creatures/maraisreq.h"
#include "core/world/groundType.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/maraisreqrig.h"
#include "tools/gamedata/canvas.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/maraisreqwriter.h"

#include <string>

namespace lachurch {

namespace {

using namespace actmission;

// The level's materials, by index.
enum EMaterial : int32_t { kFlagstone, kStone, kBeams, kMud, kPlaster, kSilt };

// Candles and lanterns burn warm; the moon behind the rain is cold.
constexpr uint32_t kCandle = 0x00FFB070u;
constexpr uint32_t kLantern = 0x00FFD090u;
constexpr uint32_t kMoon = 0x0090A8C8u;
constexpr uint32_t kSwampGlow = 0x0080C090u;

constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 30;
// The guard's hit points: a handful of the heroine's blows.
constexpr float kGuardHitPoints = 100.0f;

SActLevel level() {
    SActLevel level;
    // A night of rain: dim, the moon low in the west, green-grey fog rolling off the swamp.
    level.ambient = 0.22f;
    level.sun = {0.5f, -0.6f, 0.3f};
    level.sunColour = {120, 135, 160};
    level.fogColour = {34, 42, 38};
    level.fogNear = 30.0f;
    level.fogFar = 180.0f;
    level.routeX = kRouteX;
    level.openingWidth = kOpeningWidth;
    level.openingHeight = kOpeningHeight;
    level.surfaces = {
        {kFlagstoneTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 120, 116, 104), argb(255, 40, 38, 34), 4, 301u); }},
        {kStoneTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 118, 112, 98), argb(255, 58, 54, 48), 8, 307u); }},
        {kBeamTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 110, 76, 46), 6, 311u); }},
        {kMudTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 82, 66, 44), argb(255, 60, 92, 40), 313u); }},
        {kPlasterTexture, 128, [](CCanvas& c) { art::plaster(c, argb(255, 206, 198, 176), argb(255, 140, 70, 50), 317u); }},
        {kSiltTexture, 64, [](CCanvas& c) { art::mud(c, argb(255, 50, 58, 40), argb(255, 40, 70, 50), 331u); }},
    };
    level.sky = {kSkyBase, argb(255, 70, 84, 86), argb(255, 12, 16, 30), argb(255, 56, 60, 66), 337u};
    // Each room's light map is one colour, the light of the night there: moonlight in the open,
    // lanterns at the porch and the landing, the candles of the nave and the crypt.
    level.lightMapPrefix = kLightMapPrefix;
    level.rooms = {
        {kRooms[kYard], true, kMud, kStone, kBeams, GROUND_DIRT,
         {light(16.0f, 18.0f, 10.0f, kMoon, 60.0f, 0.5f), light(16.0f, 10.0f, 36.0f, kLantern, 24.0f, 0.6f)},
         std::nullopt,
         0xFF3C4658u},  // the moon behind the rain
        {kRooms[kPorch], false, kFlagstone, kStone, kBeams, GROUND_CONCRETE,
         {light(16.0f, 11.0f, 46.0f, kLantern, 24.0f, 0.6f)},
         std::nullopt,
         0xFF6A5844u},  // a lantern
        {kRooms[kNave], false, kFlagstone, kPlaster, kBeams, GROUND_CONCRETE,
         {light(6.0f, 8.0f, 64.0f, kCandle, 30.0f, 0.6f), light(26.0f, 8.0f, 64.0f, kCandle, 30.0f, 0.6f),
          light(16.0f, 22.0f, 84.0f, kCandle, 40.0f, 0.5f), light(6.0f, 8.0f, 108.0f, kCandle, 30.0f, 0.7f),
          light(26.0f, 8.0f, 108.0f, kCandle, 30.0f, 0.7f)},
         std::nullopt,
         0xFF8A6A48u},  // candles
        {kRooms[kCrypt], false, kFlagstone, kStone, kBeams, GROUND_CONCRETE,
         {light(16.0f, 10.0f, 124.0f, kCandle, 20.0f, 0.4f), light(16.0f, 10.0f, 142.0f, kCandle, 20.0f, 0.4f)},
         std::nullopt,
         0xFF4E3E30u},  // two candles
        // The bayou is open to the sky; its water lies west of the way.
        {kRooms[kBayou], true, kMud, kStone, kBeams, GROUND_MUD,
         {light(16.0f, 24.0f, 160.0f, kMoon, 70.0f, 0.5f), light(-2.0f, 4.0f, 180.0f, kSwampGlow, 30.0f, 0.5f),
          light(16.0f, 24.0f, 200.0f, kMoon, 70.0f, 0.5f)},
         SActPool{kPoolX0, kPoolX1, kPoolZ0, kPoolZ1, kPoolFloor, kSilt},
         0xFF364650u},  // the moon and the swamp's glow
        {kRooms[kLanding], false, kBeams, kStone, kBeams, GROUND_WOOD,
         {light(16.0f, 14.0f, 226.0f, kLantern, 36.0f, 0.8f)},
         std::nullopt,
         0xFF7A6448u},  // a lantern
    };
    return level;
}

std::vector<SActPlacement> placements() {
    return {
        // The heroine at the churchyard's gate, facing the church.
        SPlaceHeroine{kStart},
        // The yard: a pistol on the way and a flask by the graves.
        SPlacePistol{kGunName, kGun, kGunAmmo},
        SPlaceFlask{"yard_flask", kHealth, kHealthRestored},
        // The nave: the guard walks his rounds on the level's patrol points; the gate north opens
        // on his death.
        SPlaceSoldier{.name = kGuardName,
                      .at = kGuardStart,
                      .heading = 0.0f,
                      .hitPoints = kGuardHitPoints,
                      .patrol = kPatrolPattern,
                      .model = "soldier"},
        SPlaceGate{kGateName, kGate, kGuardDeadFlag, GROUND_WOOD},
        // The crypt and its daemite.
        SPlaceEntryTrigger{kCryptTrigger, kCrypt, kCryptFlag},
        SPlaceEnemy{"CDaemite", kDaemiteName, kDaemite, 3.14159265f, 60.0f,
                    [](missionwriter::CBlock& block) {
                        missionwriter::daemiteProps(block, CDaemite::kVersion, missionwriter::SDaemiteProps{});
                    }},
        // The bayou: the water and the maraisreq on its bank.
        SPlaceEntryTrigger{kBayouTrigger, kBayou, kBayouFlag},
        SPlaceWater{kPoolName, kPoolX0, kPoolX1, kPoolZ0, kPoolZ1, kPoolSurface, 10, 25, 0.7f, {70, 96, 60}},
        SPlaceEnemy{"CMaraisreq", kMaraisreqName, kMaraisreq, 3.14159265f, 250.0f,
                    [](missionwriter::CBlock& block) {
                        missionwriter::maraisreqProps(block, CMaraisreq::kVersion, missionwriter::SMaraisreqProps{});
                    }},
        // The landing: reaching it ends the mission.
        SPlaceTrigger{kExitTrigger, kExit, kExitSize, kExitFlag},
    };
}

SActScript script() {
    SActScript script;
    script.summary = "The church: kill the guard, go down through the crypt, cross the bayou to the landing.";
    script.ambient = kAmbient;
    script.weather = "rain";
    script.tags = "ch";
    script.title = "The Church";
    script.welcome = "The church by the bayou. A soldier keeps watch in the nave: take the pistol and go in.";
    script.gateShut = "The gate is barred from this side. The guard carries the key.";
    script.gateOpen = "The guard is dead and the gate swings open. Go down into the crypt.";
    script.objectives = {
        {kObjectiveGuard, "Explosive", "Kill the soldier guarding the nave"},
        {kObjectiveCrypt, "Turnkey", "Go down through the crypt"},
        {kObjectiveLanding, "Document", "Cross the bayou to the boat landing"},
    };
    script.target = kGuardName;
    script.targetLabel = "Guard";
    script.deadFlag = kGuardDeadFlag;
    script.steps = {
        {kCryptFlag, {}, false, "ch_crypt", "Something moves among the tombs."},
        {kBayouFlag, {"lightning()"}, true, "ch_bayou", "The bayou. Cross it to the boat landing."},
        {kExitFlag, {}, true, "ch_done", "You reach the landing. The boat waits."},
    };
    return script;
}

}  // namespace

SActMission mission() {
    SActMission m;
    m.root = kRootName;
    // The soldiers of the act wear the plain soldier's model; the creatures are the daemite of the
    // crypts and the maraisreq of the swamp. All three wear their game looks.
    m.creatures = {
        plainSoldier(),
        lookCreature("daemite", creaturerig::daemiteRig, argb(255, 150, 60, 50), argb(255, 70, 20, 30)),
        lookCreature("marai3", creaturerig::maraisreqRig, argb(255, 70, 100, 60), argb(255, 150, 140, 90)),
    };
    m.level = level();
    m.placements = placements();
    m.script = script();
    m.patrolPoints = numbered(kPatrolPrefix, kPatrol);
    m.music = kMusic;
    m.musicPiece = "bayou";
    m.next = kNextMission;
    return m;
}

}  // namespace lachurch
