// Act 3's first mission as data: the broken front's rooms, what it places, its script and texts.
#include "tools/gamedata/deBrokenFront.h"
#include "tools/gamedata/actMaker.h"
#include "tools/gamedata/actPlacement.h"

#include "core/creatures/heinrich.h"
#include "core/world/groundType.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/creatures/nestrig.h"
#include "tools/creatures/tvbatrig.h"
#include "tools/gamedata/canvas.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/nestwriter.h"
#include "tools/mission/tvbatwriter.h"

#include <cmath>
#include <iterator>
#include <string>

namespace debrokenfront {

namespace {

using namespace actmission;

// The level's materials, by index.
enum EMaterial : int32_t { kDuckboards, kRevetment, kSnowMud, kBrick, kCellarStone, kRubble };

// A grey winter day; flares and burning wreckage glow orange, the dugout's lamps yellow, the nest
// a sick violet.
constexpr uint32_t kDaylight = 0x00B8C0CCu;
constexpr uint32_t kFlare = 0x00FF9050u;
constexpr uint32_t kLamp = 0x00FFD890u;
constexpr uint32_t kNestGlow = 0x00B070C0u;

constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 30;
// The soldiers' hit points: a handful of the heroine's blows each.
constexpr float kOfficerHitPoints = 100.0f;
constexpr float kSentryHitPoints = 80.0f;

// The heading from the point toward another: 0 looks along +z.
float headingToward(const Point& from, const Point& to) {
    return std::atan2(to[0] - from[0], to[2] - from[2]);
}

// A soldier at his post in the plain soldier's model, facing the dugout's way in.
SPlaceSoldier dugoutSoldier(const char* const name, const Point& at, const float hitPoints, const char* const patrol,
                            const int32_t outfit) {
    return {.name = name,
            .at = at,
            .heading = headingToward(at, kDugoutEntrance),
            .hitPoints = hitPoints,
            .patrol = patrol,
            .model = "soldier",
            .outfit = outfit};
}

SActLevel level() {
    SActLevel level;
    // An overcast winter afternoon: a low pale sun, grey-blue haze closing in with the snow.
    level.ambient = 0.34f;
    level.sun = {-0.3f, -0.5f, 0.6f};
    level.sunColour = {176, 182, 196};
    level.fogColour = {128, 134, 146};
    level.fogNear = 20.0f;
    level.fogFar = 160.0f;
    level.routeX = kRouteX;
    level.openingWidth = kOpeningWidth;
    level.openingHeight = kOpeningHeight;
    level.surfaces = {
        {kDuckboardTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 96, 78, 56), 8, 401u); }},
        {kRevetmentTexture, 128, [](CCanvas& c) { art::planks(c, argb(255, 84, 70, 52), 5, 409u); }},
        {kSnowMudTexture, 128, [](CCanvas& c) { art::mud(c, argb(255, 88, 80, 70), argb(255, 214, 218, 226), 419u); }},
        {kBrickTexture, 128, [](CCanvas& c) { art::plaster(c, argb(255, 170, 166, 158), argb(255, 128, 62, 46), 421u); }},
        {kCellarTexture, 128, [](CCanvas& c) { art::stoneBlocks(c, argb(255, 98, 96, 92), argb(255, 44, 42, 40), 8, 431u); }},
        {kRubbleTexture, 128, [](CCanvas& c) { art::flagstones(c, argb(255, 112, 106, 100), argb(255, 60, 56, 52), 6, 433u); }},
    };
    level.sky = {kSkyBase, argb(255, 150, 154, 162), argb(255, 84, 92, 108), argb(255, 190, 192, 198), 439u};
    level.rooms = {
        // The trench is open to the sky, its walls planked revetments, its floor frozen mud.
        {kRooms[kTrench], true, kSnowMud, kRevetment, kDuckboards, GROUND_DIRT,
         {light(16.0f, 16.0f, 8.0f, kDaylight, 60.0f, 0.5f), light(26.0f, 6.0f, 34.0f, kFlare, 20.0f, 0.7f)}},
        {kRooms[kDugout], false, kDuckboards, kRevetment, kDuckboards, GROUND_WOOD,
         {light(8.0f, 9.0f, 52.0f, kLamp, 24.0f, 0.6f), light(24.0f, 9.0f, 70.0f, kLamp, 24.0f, 0.6f),
          light(10.0f, 9.0f, 90.0f, kLamp, 24.0f, 0.6f)}},
        {kRooms[kCellar], false, kCellarStone, kBrick, kCellarStone, GROUND_CONCRETE,
         {light(16.0f, 12.0f, 100.0f, kLamp, 20.0f, 0.4f), light(8.0f, 4.0f, 118.0f, kNestGlow, 26.0f, 0.8f),
          light(20.0f, 12.0f, 136.0f, kFlare, 20.0f, 0.4f)}},
        {kRooms[kRuins], true, kRubble, kBrick, kDuckboards, GROUND_DIRT,
         {light(16.0f, 24.0f, 150.0f, kDaylight, 70.0f, 0.5f), light(34.0f, 4.0f, 176.0f, kFlare, 30.0f, 0.9f),
          light(16.0f, 24.0f, 196.0f, kDaylight, 70.0f, 0.5f)}},
        {kRooms[kRoad], true, kSnowMud, kBrick, kDuckboards, GROUND_DIRT,
         {light(16.0f, 16.0f, 218.0f, kDaylight, 50.0f, 0.6f)}},
    };
    return level;
}

std::vector<SActPlacement> placements() {
    std::vector<SActPlacement> placed = {
        // The heroine at the trench's south end, facing the line.
        SPlaceHeroine{kStart},
        // The trench: a pistol on the duckboards and a flask in a niche.
        SPlacePistol{kGunName, kGun, kGunAmmo},
        SPlaceFlask{"trench_flask", kHealth, kHealthRestored},
        // The dugout: the officer walks his rounds on the level's patrol points, the sentry keeps
        // his post; the gate north opens on the officer's death.
        dugoutSoldier(kOfficerName, kOfficerStart, kOfficerHitPoints, kPatrolPattern, 1),
        dugoutSoldier(kSentryName, kSentry, kSentryHitPoints, "", 2),
        SPlaceGate{kGateName, kGate, kOfficerDeadFlag, GROUND_WOOD},
        // The cellar: the nest against the west wall and its bats in the air above it. The nest
        // gives no birth here: its condition is never raised.
        SPlaceEntryTrigger{kCellarTrigger, kCellar, kCellarFlag},
        SPlaceEnemy{"CNest", kNestName, kNest, 1.5707963f, 500.0f,
                    [](missionwriter::CBlock& block) { missionwriter::nestProps(block, missionwriter::SNestProps{}); }},
    };
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBatNames)); ++i) {
        const Point home = kBatHomes[i];
        placed.push_back(SPlaceEnemy{"CTVBat", kBatNames[i], home, 0.0f, 10.0f, [home](missionwriter::CBlock& block) {
                                         missionwriter::STVBatProps bat;
                                         bat.homePos[0] = home[0];
                                         bat.homePos[1] = home[1];
                                         bat.homePos[2] = home[2];
                                         bat.maxDistance = 18.0f;
                                         bat.maxHeight = 6.0f;
                                         missionwriter::tvBatProps(block, bat);
                                     }});
    }
    // The ruins: Heinrich, asleep in the mission until the script brings him in, and the points he
    // runs off to.
    placed.push_back(SPlaceEntryTrigger{kRuinsTrigger, kRuins, kRuinsFlag});
    placed.push_back(SPlaceWayPoints{numbered("HeinrichFlee", kHeinrichFlee)});
    placed.push_back(SPlaceEnemy{
        "CHeinrich", kHeinrichName, kHeinrich, 3.14159265f, 1000.0f,
        [](missionwriter::CBlock& block) { missionwriter::heinrichProps(block, CHeinrich::kVersion, 1); }, false});
    // The road: reaching it ends the mission.
    placed.push_back(SPlaceTrigger{kExitTrigger, kExit, kExitSize, kExitFlag});
    return placed;
}

SActScript script() {
    SActScript script;
    script.summary =
        "The broken front: kill Leutnant Von Haber, get past the nest in the cellar, run from Heinrich to the road.";
    script.ambient = kAmbient;
    script.weather = "snow";
    script.tags = "bf";
    script.title = "The Broken Front";
    script.welcome = "The front line is broken. Leutnant Von Haber holds the dugout ahead: take the pistol and "
                     "find him.";
    script.gateShut = "The gate is locked. Von Haber carries the key.";
    script.gateOpen = "Von Haber is dead. The gate to the cellar is open.";
    script.objectives = {
        {kObjectiveOfficer, "Explosive", "Kill Leutnant Von Haber in the dugout"},
        {kObjectiveCellar, "Turnkey", "Get through the cellar"},
        {kObjectiveRoad, "Document", "Escape Heinrich through the ruins to the road"},
    };
    script.target = kOfficerName;
    script.targetLabel = "Officer";
    script.deadFlag = kOfficerDeadFlag;
    script.officerKey = kOfficerKey;
    script.steps = {
        {kCellarFlag, {}, false, "bf_cellar", "Something breathes down here. Leave the nest to its bats and keep moving."},
        {kRuinsFlag,
         {std::string("createActor(") + kHeinrichName + ")"},
         true,
         "bf_ruins",
         "Heinrich. He cannot be stopped here: run for the road."},
        {kExitFlag, {}, true, "bf_done", "You reach the road. The front lies behind you."},
    };
    return script;
}

}  // namespace

SActMission mission() {
    SActMission m;
    m.root = kRootName;
    // The front's soldiers wear the plain soldier's model; the nest, its bats and Heinrich their
    // own; every one wears its game look.
    m.creatures = {
        plainSoldier(),
        lookCreature("nest", creaturerig::nestRig, argb(255, 120, 60, 70), argb(255, 190, 120, 120)),
        lookCreature("bat", creaturerig::tvBatRig, argb(255, 50, 40, 40), argb(255, 90, 70, 60)),
        lookCreature("heinrich", creaturerig::heinrichRig, argb(255, 40, 40, 44), argb(255, 150, 20, 20)),
    };
    m.level = level();
    m.placements = placements();
    m.script = script();
    m.patrolPoints = numbered(kPatrolPrefix, kPatrol);
    m.music = kMusic;
    m.musicPiece = "front";
    m.next = kNextMission;
    return m;
}

}  // namespace debrokenfront
