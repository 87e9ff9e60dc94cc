#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/characters/heroPlaceholder.h"
#include "core/creatures/heinrich.h"
#include "core/creatures/soldier/soldier.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/trigger.h"
#include "core/props/weapon.h"
#include "core/world/groundType.h"
#include "tools/gamedata/deBrokenFront.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/nestwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/soldierwriter.h"
#include "tools/mission/tvbatwriter.h"

#include <cmath>
#include <string>

namespace debrokenfront {

namespace {

using actmission::addWayPoint;
using actmission::enemyAt;
using actmission::placedAt;

void addFlagTrigger(missionwriter::SMission& mission, const char* const name, const Point& at, const Point& size,
                    const char* const flag) {
    actmission::addFlagTrigger(mission, name, at, size[0], size[1], size[2], flag);
}

using missionwriter::CBlock;

constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 30;
// The soldiers' hit points: a handful of the heroine's blows each.
constexpr float kOfficerHitPoints = 100.0f;
constexpr float kSentryHitPoints = 80.0f;

// The heading from the point toward another: 0 looks along +z.
float headingToward(const Point& from, const Point& to) {
    return std::atan2(to[0] - from[0], to[2] - from[2]);
}

// A soldier at his post, facing the dugout's way in.
void addSoldier(missionwriter::SMission& mission, const char* const name, const Point& at, const float hitPoints,
                const std::string& patrol, const int32_t outfit) {
    CBlock block = enemyAt(at, headingToward(at, kDugoutEntrance), hitPoints, patrol);
    missionwriter::SSoldierProps soldier;
    soldier.modelName = "soldier.dfm";
    soldier.grenadeCount = 0;
    soldier.outfit = outfit;
    missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
    missionwriter::addActor(mission, "CSoldier", name, block);
}

}  // namespace

std::string missionText() {
    missionwriter::SMission mission = actmission::newMission(kRootName);

    // The heroine at the trench's south end, facing the line.
    actmission::addHeroine(mission, kStart);

    // The trench: a pistol on the duckboards and a flask in a niche.
    actmission::addPistol(mission, kGunName, kGun, kGunAmmo);
    actmission::addFlask(mission, "trench_flask", kHealth, kHealthRestored);

    // The dugout: the officer walks his rounds on the level's patrol points, the sentry keeps his
    // post; the gate north opens on the officer's death.
    addSoldier(mission, kOfficerName, kOfficerStart, kOfficerHitPoints, kPatrolPattern, 1);
    addSoldier(mission, kSentryName, kSentry, kSentryHitPoints, "", 2);
    actmission::addFlagGate(mission, kGateName, kGate, kOfficerDeadFlag, GROUND_WOOD);

    // The cellar: the nest against the west wall and its bats in the air above it. The nest gives
    // no birth here: its condition is never raised.
    addFlagTrigger(mission, kCellarTrigger, {kRouteX, 0.0f, kRooms[kCellar].z0 + 4.0f},
                   {kOpeningWidth + 4.0f, kOpeningHeight, 6.0f}, kCellarFlag);
    {
        CBlock block = enemyAt(kNest, 1.5707963f, 500.0f, "");
        missionwriter::nestProps(block, missionwriter::SNestProps{});
        missionwriter::addActor(mission, "CNest", kNestName, block);
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBatNames)); ++i) {
        CBlock block = enemyAt(kBatHomes[i], 0.0f, 10.0f, "");
        missionwriter::STVBatProps bat;
        bat.homePos[0] = kBatHomes[i][0];
        bat.homePos[1] = kBatHomes[i][1];
        bat.homePos[2] = kBatHomes[i][2];
        bat.maxDistance = 18.0f;
        bat.maxHeight = 6.0f;
        missionwriter::tvBatProps(block, bat);
        missionwriter::addActor(mission, "CTVBat", kBatNames[i], block);
    }

    // The ruins: Heinrich, asleep in the mission until the script brings him in, and the points he
    // runs off to.
    addFlagTrigger(mission, kRuinsTrigger, {kRouteX, 0.0f, kRooms[kRuins].z0 + 4.0f},
                   {kOpeningWidth + 4.0f, kOpeningHeight, 6.0f}, kRuinsFlag);
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kHeinrichFlee)); ++i) {
        addWayPoint(mission, "HeinrichFlee" + std::to_string(i + 1), kHeinrichFlee[i]);
    }
    {
        CBlock block = enemyAt(kHeinrich, 3.14159265f, 1000.0f, "", false);
        missionwriter::heinrichProps(block, CHeinrich::kVersion, 1);
        missionwriter::addActor(mission, "CHeinrich", kHeinrichName, block);
    }

    // The road: reaching it ends the mission.
    addFlagTrigger(mission, kExitTrigger, kExit, kExitSize, kExitFlag);
    return missionwriter::missionText(mission);
}

}  // namespace debrokenfront
