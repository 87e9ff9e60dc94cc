#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/characters/heroPlaceholder.h"
#include "core/creatures/daemite.h"
#include "core/creatures/maraisreq.h"
#include "core/creatures/soldier.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/trigger.h"
#include "core/props/weapon.h"
#include "core/world/groundType.h"
#include "core/world/wateract.h"
#include "tools/gamedata/laChurch.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/mission/daemitewriter.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/soldierwriter.h"
#include "tools/mission/waterwriter.h"

#include <cmath>
#include <string>

namespace lachurch {

namespace {

using actmission::addWayPoint;
using actmission::enemyAt;
using actmission::placedAt;

// A trigger that fills the way between two rooms, raising the flag as she walks in.
void addFlagTrigger(missionwriter::SMission& mission, const char* const name, const Point& at, const float depth,
                    const char* const flag) {
    actmission::addFlagTrigger(mission, name, at, kOpeningWidth + 4.0f, kOpeningHeight, depth, flag);
}

using missionwriter::CBlock;

constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 30;
// The guard's hit points: a handful of the heroine's blows.
constexpr float kGuardHitPoints = 100.0f;

}  // namespace

std::string missionText() {
    missionwriter::SMission mission = actmission::newMission(kRootName);

    // The heroine at the churchyard's gate, facing the church.
    actmission::addHeroine(mission, kStart);

    // The yard: a pistol on the way and a flask by the graves.
    actmission::addPistol(mission, kGunName, kGun, kGunAmmo);
    actmission::addFlask(mission, "yard_flask", kHealth, kHealthRestored);

    // The nave: the guard walks his rounds on the level's patrol points, starting out facing the
    // way in from the porch; the gate north opens on his death.
    {
        const float towardPorch = std::atan2(kRouteX - kGuardStart[0], kRooms[kNave].z0 - kGuardStart[2]);
        CBlock block = enemyAt(kGuardStart, towardPorch, kGuardHitPoints, kPatrolPattern);
        missionwriter::SSoldierProps soldier;
        soldier.modelName = "soldier.dfm";
        soldier.grenadeCount = 0;
        missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        missionwriter::addActor(mission, "CSoldier", kGuardName, block);
    }
    actmission::addFlagGate(mission, kGateName, kGate, kGuardDeadFlag, GROUND_WOOD);

    // The crypt and its daemite.
    addFlagTrigger(mission, kCryptTrigger, {kRouteX, 0.0f, kRooms[kCrypt].z0 + 4.0f}, 6.0f, kCryptFlag);
    {
        CBlock block = enemyAt(kDaemite, 3.14159265f, 60.0f, "");
        missionwriter::daemiteProps(block, CDaemite::kVersion, missionwriter::SDaemiteProps{});
        missionwriter::addActor(mission, "CDaemite", kDaemiteName, block);
    }

    // The bayou: the water and the maraisreq on its bank.
    addFlagTrigger(mission, kBayouTrigger, {kRouteX, 0.0f, kRooms[kBayou].z0 + 4.0f}, 6.0f, kBayouFlag);
    {
        CBlock block = placedAt({(kPoolX0 + kPoolX1) / 2.0f, kPoolSurface, (kPoolZ0 + kPoolZ1) / 2.0f});
        missionwriter::SWaterActorProps water;
        water.size[0] = kPoolX1 - kPoolX0;
        water.size[1] = 0.1f;
        water.size[2] = kPoolZ1 - kPoolZ0;
        water.maxWaterX = 10;
        water.maxWaterZ = 25;
        water.opacity = 0.7f;
        water.waterR = 70;
        water.waterG = 96;
        water.waterB = 60;
        missionwriter::waterActorProps(block, CWaterActor::actorType.currentVersion, water);
        missionwriter::addActor(mission, "CWaterActor", kPoolName, block);
    }
    {
        CBlock block = enemyAt(kMaraisreq, 3.14159265f, 250.0f, "");
        missionwriter::maraisreqProps(block, CMaraisreq::kVersion, missionwriter::SMaraisreqProps{});
        missionwriter::addActor(mission, "CMaraisreq", kMaraisreqName, block);
    }

    // The landing: reaching it ends the mission.
    {
        missionwriter::STriggerProps trigger;
        trigger.triggerSize[0] = kExitSize[0];
        trigger.triggerSize[1] = kExitSize[1];
        trigger.triggerSize[2] = kExitSize[2];
        trigger.whoTriggers = 0;
        trigger.triggerType = 1;
        trigger.onName = std::string("flagOn(") + kExitFlag + ")";
        CBlock block = placedAt(kExit);
        missionwriter::triggerProps(block, CTrigger::actorType.currentVersion, trigger);
        missionwriter::addActor(mission, "CTrigger", kExitTrigger, block);
    }
    return missionwriter::missionText(mission);
}

}  // namespace lachurch
