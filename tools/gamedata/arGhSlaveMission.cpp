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

#include <cmath>
#include <string>

namespace arghslave {

namespace {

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
// The camp's soldiers carry the pistol with a full clip and spare rounds.
constexpr int32_t kSoldierRounds = 40;
// The carry hand a soldier's gun is in: his right.
constexpr int32_t kRightHand = 1;

// How a soldier of the camp is set: his model and grenades, and the persona rows that decide how
// keenly he shoots and throws.
struct SCampSoldier {
    const char* name;
    Point at;
    float hitPoints;
    const char* patrol;
    const char* model;
    int32_t grenades;
    float marksmanship;
    float aggression;
    // How far he keeps watch.
    float guardDistance = 100.0f;
};

// The soldier with the pistol in his right hand: the gun's block names him as its carrier and his
// carry hand names the gun, as the game writes a carried weapon.
void addArmedSoldier(missionwriter::SMission& mission, const SCampSoldier& camp) {
    const std::string gun = std::string(camp.name) + kSoldierGunSuffix;
    {
        // His pose at the start holds the gun where it lies: at his right hand, facing his way.
        const Point hand = soldierRightHand(camp.model);
        const float c = std::cos(kFacingSouth);
        const float s = std::sin(kFacingSouth);
        const Point at = {camp.at[0] + c * hand[0] + s * hand[2], camp.at[1] + hand[1],
                          camp.at[2] - s * hand[0] + c * hand[2]};
        CBlock block = placedAt(at, kFacingSouth);
        missionwriter::SWeaponProps weapon;
        weapon.modelName = trainingart::kGunModel;
        weapon.carriedByActor = camp.name;
        weapon.ammoCount = kSoldierRounds;
        missionwriter::weaponProps(block, CWeapon::actorType.currentVersion, weapon);
        missionwriter::gunProps(block, CGun::actorType.currentVersion, trainingart::kGunType, 0);
        missionwriter::addActor(mission, "CGun", gun, block);
    }
    CBlock block = placedAt(camp.at, kFacingSouth);
    missionwriter::SCharacterProps character;
    character.hitPoints = camp.hitPoints;
    character.maxHitPoints = camp.hitPoints;
    missionwriter::SCarryEntry held;
    held.hand = kRightHand;
    held.actor = gun;
    character.hands.push_back(held);
    missionwriter::characterProps(block, CCharacter::actorType.currentVersion, character);
    missionwriter::SEnemyProps enemy;
    enemy.patrolNamePattern = camp.patrol;
    enemy.persona[4] = camp.marksmanship;
    enemy.persona[8] = camp.aggression;
    enemy.guardDistance = camp.guardDistance;
    missionwriter::enemyProps(block, CEnemy::kVersion, enemy);
    missionwriter::SSoldierProps soldier;
    soldier.modelName = std::string(camp.model) + ".dfm";
    soldier.grenadeCount = camp.grenades;
    missionwriter::soldierProps(block, CSoldier::kVersion, soldier);
    missionwriter::addActor(mission, "CSoldier", camp.name, block);
}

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
    addArmedSoldier(mission, {kOfficerName, kOfficerStart, kOfficerHitPoints, "", "ggg_hazmat", 0, 0.3f, 0.4f});
    addArmedSoldier(mission, {kGuardName, kGuardStart, kGuardHitPoints, kPatrolPattern, "argslaveshirt", 0, 0.4f, 0.5f});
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
    addArmedSoldier(mission, {kEliteName, kElite, kTrooperHitPoints, "", "ggg_elite", kEliteGrenades, 0.6f, 1.5f});
    addArmedSoldier(mission,
                    {kJetpackName, kJetpack, kTrooperHitPoints, "", "ggg_jetpack", 0, 0.5f, 0.6f, kJetpackWatch});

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
