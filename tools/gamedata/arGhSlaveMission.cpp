#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/characters/heroPlaceholder.h"
#include "core/creatures/soldier.h"
#include "core/creatures/vampire.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/trigger.h"
#include "core/props/weapon.h"
#include "core/world/groundType.h"
#include "tools/gamedata/arGhSlave.h"
#include "tools/gamedata/actPlacement.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/soldierwriter.h"
#include "tools/mission/vampirewriter.h"

#include <string>

namespace arghslave {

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
// Hit points: a handful of the heroine's blows for the men, more for the vampire.
constexpr float kOfficerHitPoints = 60.0f;
constexpr float kGuardHitPoints = 80.0f;
constexpr float kTrooperHitPoints = 80.0f;
constexpr float kVampireHitPoints = 150.0f;
constexpr float kFacingSouth = 3.14159265f;

}  // namespace

std::string missionText() {
    missionwriter::SMission mission = actmission::newMission(kRootName);

    // The heroine at the foot of the track, facing the camp.
    actmission::addHeroine(mission, kStart);

    // The track: a pistol on the way and a flask by the fence.
    actmission::addPistol(mission, kGunName, kGun, kGunAmmo);
    actmission::addFlask(mission, "track_flask", kHealth, kHealthRestored);

    // The compound: the engineer by the pens' gate and the slave guard on his rounds; the gate
    // opens on the engineer's death.
    {
        CBlock block = enemyAt(kOfficerStart, kFacingSouth, kOfficerHitPoints, "");
        missionwriter::SSoldierProps soldier;
        soldier.modelName = "ggg_hazmat.dfm";
        soldier.grenadeCount = 0;
        missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        missionwriter::addActor(mission, "CSoldier", kOfficerName, block);
    }
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPatrol)); ++i) {
        addWayPoint(mission, "gh_patrol" + std::to_string(i + 1), kPatrol[i]);
    }
    {
        CBlock block = enemyAt(kGuardStart, kFacingSouth, kGuardHitPoints, kPatrolPattern);
        missionwriter::SSoldierProps soldier;
        soldier.modelName = "argslaveshirt.dfm";
        soldier.grenadeCount = 0;
        missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        missionwriter::addActor(mission, "CSoldier", kGuardName, block);
    }
    actmission::addFlagGate(mission, kGateName, kGate, kOfficerDeadFlag, GROUND_METAL);

    // The pens and their vampire.
    addFlagTrigger(mission, kPensTrigger, {kRouteX, 0.0f, kRooms[kPens].z0 + 4.0f}, 6.0f, kPensFlag);
    {
        CBlock block = enemyAt(kVampire, kFacingSouth, kVampireHitPoints, "");
        missionwriter::vampireProps(block, CVampire::kVersion, missionwriter::SVampireProps{});
        missionwriter::addActor(mission, "CVampire", kVampireName, block);
    }

    // The quarry: the elite trooper with his grenades and the jet pack trooper.
    addFlagTrigger(mission, kQuarryTrigger, {kRouteX, 0.0f, kRooms[kQuarry].z0 + 4.0f}, 6.0f, kQuarryFlag);
    {
        CBlock block = enemyAt(kElite, kFacingSouth, kTrooperHitPoints, "");
        missionwriter::SSoldierProps soldier;
        soldier.modelName = "ggg_elite.dfm";
        soldier.grenadeCount = 2;
        missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        missionwriter::addActor(mission, "CSoldier", kEliteName, block);
    }
    {
        CBlock block = enemyAt(kJetpack, kFacingSouth, kTrooperHitPoints, "");
        missionwriter::SSoldierProps soldier;
        soldier.modelName = "ggg_jetpack.dfm";
        soldier.grenadeCount = 0;
        missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
        missionwriter::addActor(mission, "CSoldier", kJetpackName, block);
    }

    // The shed: reaching it ends the mission.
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

}  // namespace arghslave
