#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/characters/heroPlaceholder.h"
#include "core/characters/heroine/mainchar.h"
#include "core/props/breakable.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/lever.h"
#include "core/props/trigger.h"
#include "core/props/wayPoint.h"
#include "core/props/weapon.h"
#include "core/world/groundType.h"
#include "core/world/wateract.h"
#include "tools/gamedata/training.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/gamedata/trainingLayout.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/waterwriter.h"

#include <algorithm>

namespace training {

namespace {

using namespace traininglayout;
using missionwriter::CBlock;

// Hit points of a crate: two of the heroine's strikes break one.
constexpr float kCrateHitPoints = 8.0f;
constexpr float kHealthRestored = 50.0f;
constexpr int32_t kGunAmmo = 24;
// How far north of her start the hint's trigger begins: she is on her way to the corridor, far
// enough from the pistol to read the hint before she takes it.
constexpr float kHintTriggerAhead = 4.0f;
// How far beyond the pistol it reaches.
constexpr float kHintTriggerBeyondGun = 10.0f;

// The base actor's lines for an actor standing at the point, facing +z.
CBlock placedAt(const Point& at) {
    missionwriter::SBaseProps base;
    base.x = at[0];
    base.y = at[1];
    base.z = at[2];
    CBlock block;
    missionwriter::baseProps(block, CBraskActor::actorType.currentVersion, base);
    return block;
}

void addBox(missionwriter::SMission& mission, const char* const name, const Point& at) {
    CBlock block = placedAt(at);
    missionwriter::SBreakableProps box;
    box.modelName = trainingart::kCrateModel;
    box.groundType = GROUND_WOOD;
    // Solid until broken: the way through the hall opens as the crates break.
    box.collisionFlag = 2;
    box.canBreak = 1;
    box.hitPoints = kCrateHitPoints;
    box.anchored = 1;
    box.brokeEvent = std::string("flagOn(") + name + "Broken)";
    box.debrisColor[1] = 150;
    box.debrisColor[2] = 110;
    box.debrisColor[3] = 60;
    missionwriter::breakableProps(block, CBreakable::actorType.currentVersion, box);
    missionwriter::addActor(mission, "CBreakable", name, block);
}

void addHealth(missionwriter::SMission& mission, const char* const name, const Point& at) {
    CBlock block = placedAt(at);
    missionwriter::SHealthItemProps health;
    health.modelName = trainingart::kHealthModel;
    health.useCount = 1;
    health.hpRestored = kHealthRestored;
    missionwriter::healthItemProps(block, CHealthItem::actorType.currentVersion, health);
    missionwriter::addActor(mission, "CHealthItem", name, block);
}

// A trigger whose box stands on the point.
void addTrigger(missionwriter::SMission& mission, const char* const name, const Point& at,
                const missionwriter::STriggerProps& trigger) {
    CBlock block = placedAt(at);
    missionwriter::triggerProps(block, CTrigger::actorType.currentVersion, trigger);
    missionwriter::addActor(mission, "CTrigger", name, block);
}

void addWayPoint(missionwriter::SMission& mission, const char* const name, const Point& at) {
    missionwriter::addActor(mission, "CWayPoint", name, placedAt(at));
}

}  // namespace

std::string missionText() {
    missionwriter::SMission mission;
    mission.rootName = kRootName;
    mission.sets = {kSetName};
    // Every class of the game at its current version, as the game writes its missions.
    for (int32_t i = 0; i < actorClassCount(); ++i) {
        const SActorType* const type = actorClassRecord(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }

    // The heroine's start, facing north along the route.
    {
        CBlock block = placedAt(kStart);
        missionwriter::SHeroPlaceholderProps hero;
        hero.index = 0;
        hero.heroType = kHeroHeroine;
        missionwriter::heroPlaceholderProps(block, hero);
        missionwriter::addActor(mission, "CHeroPlaceholder", kStartName, block);
    }
    addWayPoint(mission, "wpStart", {kRouteX, 0.0f, 12.0f});

    // The corridor: a pistol on the route, two flasks beside it, and a trigger on the way to it
    // that starts the hint about them.
    {
        // Its grip hangs below its origin: laid at the floor, its box's middle would be under the
        // floor, in no room, where nothing draws it or finds it to pick up.
        CBlock block = placedAt({kGun[0], kGun[1] + trainingart::kGunRestHeight, kGun[2]});
        missionwriter::SWeaponProps weapon;
        // The gun code names the model by the type again at setup.
        weapon.modelName = trainingart::kGunModel;
        weapon.ammoCount = kGunAmmo;
        missionwriter::weaponProps(block, CWeapon::actorType.currentVersion, weapon);
        missionwriter::gunProps(block, CGun::actorType.currentVersion, trainingart::kGunType, 0);
        missionwriter::addActor(mission, "CGun", "gun", block);
    }
    addHealth(mission, "health1", kHealth1);
    addHealth(mission, "health2", kHealth2);
    {
        missionwriter::STriggerProps trigger;
        // Across the start room, from a few steps north of her start to beyond the gun: far deeper
        // than she runs in the longest frame step, so no frame carries her over it unseen.
        const SRoomPlace& start = kRooms[0];
        const float nearEnd = kStart[2] + kHintTriggerAhead;
        const float farEnd = kGun[2] + kHintTriggerBeyondGun;
        trigger.triggerSize[0] = start.x1 - start.x0;
        trigger.triggerSize[1] = kOpeningHeight;
        trigger.triggerSize[2] = farEnd - nearEnd;
        trigger.whoTriggers = 0;
        trigger.triggerType = 2;
        trigger.onName = "flagOn(seenCorridor)";
        addTrigger(mission, kCorridorTrigger, {(start.x0 + start.x1) / 2.0f, 0.0f, (nearEnd + farEnd) / 2.0f},
                   trigger);
    }

    // The hall: two crates across the route, one aside, and the pool.
    addBox(mission, kBoxNames[0], kBox1);
    addBox(mission, kBoxNames[1], kBox2);
    addBox(mission, kBoxNames[2], kBox3);
    {
        CBlock block = placedAt({(kPoolX0 + kPoolX1) / 2.0f, kPoolSurface, (kPoolZ0 + kPoolZ1) / 2.0f});
        missionwriter::SWaterActorProps water;
        water.size[0] = kPoolX1 - kPoolX0;
        water.size[1] = 0.1f;
        water.size[2] = kPoolZ1 - kPoolZ0;
        // A grid point every two units, a pale blue tint, still water that never rises.
        water.maxWaterX = 10;
        water.maxWaterZ = 21;
        water.opacity = 0.6f;
        water.waterR = 170;
        water.waterG = 210;
        water.waterB = 230;
        missionwriter::waterActorProps(block, CWaterActor::actorType.currentVersion, water);
        missionwriter::addActor(mission, "CWaterActor", kPoolName, block);
    }
    addWayPoint(mission, "wpHall", {kRouteX, 0.0f, 116.0f});

    // The lever room: a strike on the trigger around the lever throws it; the thrown lever raises
    // the flag that opens the gate. Until then walking into the gate only notes the try.
    {
        CBlock block = placedAt(kLever);
        missionwriter::SLeverProps lever;
        lever.modelName = trainingart::kLeverModel;
        lever.onEvent = std::string("flagOn(") + kLeverFlag + ")";
        missionwriter::leverProps(block, CLever::actorType.currentVersion, lever);
        missionwriter::addActor(mission, "CLever", kLeverName, block);
    }
    {
        missionwriter::STriggerProps trigger;
        trigger.triggerSize[0] = kLeverTriggerSize[0];
        trigger.triggerSize[1] = kLeverTriggerSize[1];
        trigger.triggerSize[2] = kLeverTriggerSize[2];
        trigger.whoTriggers = 7;
        trigger.triggerType = 1;
        // One strike does; no kick flag, so the box stops blades and bullets but not her feet.
        trigger.hitPoints = 1.0f;
        trigger.onName = std::string("setLeverState(") + kLeverName + ", true)";
        addTrigger(mission, kLeverTrigger, kLever, trigger);
    }
    {
        CBlock block = placedAt(kDoor);
        missionwriter::SDoorProps door;
        door.modelName = trainingart::kDoorModel;
        door.doorType = 0;
        door.openEvent = kLeverFlag;
        door.closeEvent = "none";
        door.origPos[0] = kDoor[0];
        door.origPos[1] = kDoor[1];
        door.origPos[2] = kDoor[2];
        door.openSpeed = 1.0f;
        door.groundType = GROUND_WOOD;
        door.openRules = {{std::string("!") + kLeverFlag, "flagOn(doorTried)"}};
        door.allowedSides = 3;
        // Once open the gate stays open.
        door.autoClose = 0.0f;
        door.autoOpen = 1;
        missionwriter::doorProps(block, CDoor::actorType.currentVersion, door);
        missionwriter::addActor(mission, "CDoor", kDoorName, block);
    }

    // The exit: reaching it ends the training.
    {
        missionwriter::STriggerProps trigger;
        trigger.triggerSize[0] = kExitSize[0];
        trigger.triggerSize[1] = kExitSize[1];
        trigger.triggerSize[2] = kExitSize[2];
        trigger.whoTriggers = 0;
        trigger.triggerType = 1;
        trigger.onName = std::string("flagOn(") + kExitFlag + ")";
        addTrigger(mission, kExitTrigger, kExit, trigger);
    }
    addWayPoint(mission, "wpExit", {kRouteX, kUpperFloor, 282.0f});
    return missionwriter::missionText(mission);
}

}  // namespace training
