// The placements the acts and the training share: the heroine, pick-ups, gates, triggers, water, openings, lights.
#include "tools/gamedata/actPlacement.h"

#include "core/actors/actor.h"
#include "core/actors/actorClasses.h"
#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/characters/heroPlaceholder.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/weapon.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/props/trigger.h"
#include "core/world/wateract.h"
#include "tools/mission/sensorwriter.h"
#include "tools/mission/waterwriter.h"

namespace actmission {

// Builds the pieces of an act mission: the text rows of the actors it places, and small level
// parts such as openings and lights. An actor starts as the block from placedAt, which holds the
// base rows; the adders then append their class's rows to that same block, general before
// specific, and hand it to addActor with the class name and actor name. The row writers are given
// the class's own version number, so the rows agree with the class list that newMission puts in
// the mission. Nothing is kept between calls: the mission passed in is the only thing that grows,
// in call order.
missionwriter::CBlock placedAt(const Point& at, const float heading, const bool enabled) {
    missionwriter::SBaseProps base;
    base.enabled = enabled;
    base.x = at[0];
    base.y = at[1];
    base.z = at[2];
    base.heading = heading;
    missionwriter::CBlock block;
    missionwriter::baseProps(block, CBraskActor::actorType.currentVersion, base);
    return block;
}

// Returns the block unfinished, without adding it to a mission: the caller appends the rows of the
// concrete class, as the vampire's placement does through its props, and adds the actor itself.
missionwriter::CBlock enemyAt(const Point& at, const float heading, const float hitPoints, const std::string& patrol,
                              const bool enabled) {
    missionwriter::CBlock block = placedAt(at, heading, enabled);
    missionwriter::SCharacterProps character;
    // Both values are set from the one argument, so an enemy starts at full health: 150 gives 150
    // of 150.
    character.hitPoints = hitPoints;
    character.maxHitPoints = hitPoints;
    missionwriter::characterProps(block, CCharacter::actorType.currentVersion, character);
    missionwriter::SEnemyProps enemy;
    enemy.patrolNamePattern = patrol;
    missionwriter::enemyProps(block, CEnemy::kVersion, enemy);
    return block;
}

void addWayPoint(missionwriter::SMission& mission, const std::string& name, const Point& at) {
    missionwriter::addActor(mission, "CWayPoint", name, placedAt(at));
}

// Width, height and depth go to the x, y and z sizes in that order; depth is how far the box
// reaches along the way when the way runs along z.
void addFlagTrigger(missionwriter::SMission& mission, const char* const name, const Point& at, const float width,
                    const float height, const float depth, const char* const flag) {
    missionwriter::STriggerProps trigger;
    trigger.triggerSize[0] = width;
    trigger.triggerSize[1] = height;
    trigger.triggerSize[2] = depth;
    trigger.whoTriggers = 0;
    trigger.triggerType = 1;
    // The flag name is wrapped into a script command: "pens" becomes "flagOn(pens)". The script
    // has to wait for exactly the same name.
    trigger.onName = std::string("flagOn(") + flag + ")";
    missionwriter::CBlock block = placedAt(at);
    missionwriter::triggerProps(block, CTrigger::actorType.currentVersion, trigger);
    missionwriter::addActor(mission, "CTrigger", name, block);
}

missionwriter::SMission newMission(const std::string& root) {
    missionwriter::SMission mission;
    mission.rootName = root;
    mission.sets = {root};
    // Lists the classes from the actor registry, so a newly registered class or a raised version
    // reaches the mission without a change here.
    for (int32_t i = 0; i < actorClassCount(); ++i) {
        const SActorType* const type = actorClassRecord(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }
    return mission;
}

// The actor is always named "Start", so call this once per mission; a second call would add
// another actor of that name.
void addHeroine(missionwriter::SMission& mission, const Point& at) {
    missionwriter::CBlock block = placedAt(at);
    missionwriter::SHeroPlaceholderProps hero;
    hero.index = 0;
    hero.heroType = kHeroHeroine;
    missionwriter::heroPlaceholderProps(block, hero);
    missionwriter::addActor(mission, "CHeroPlaceholder", "Start", block);
}

void addPistol(missionwriter::SMission& mission, const std::string& name, const Point& at, const int32_t rounds) {
    // Callers pass the point on the floor; the rest height is added here, so adding it to the
    // point as well would leave the gun hanging in the air.
    missionwriter::CBlock block = placedAt({at[0], at[1] + trainingart::kGunRestHeight, at[2]});
    missionwriter::SWeaponProps weapon;
    weapon.modelName = trainingart::kGunModel;
    weapon.ammoCount = rounds;
    missionwriter::weaponProps(block, CWeapon::actorType.currentVersion, weapon);
    missionwriter::gunProps(block, CGun::actorType.currentVersion, trainingart::kGunType, 0);
    missionwriter::addActor(mission, "CGun", name, block);
}

void addFlask(missionwriter::SMission& mission, const std::string& name, const Point& at, const float hitPoints) {
    missionwriter::CBlock block = placedAt(at);
    missionwriter::SHealthItemProps health;
    health.modelName = trainingart::kHealthModel;
    health.useCount = 1;
    health.hpRestored = hitPoints;
    missionwriter::healthItemProps(block, CHealthItem::actorType.currentVersion, health);
    missionwriter::addActor(mission, "CHealthItem", name, block);
}

// One flag drives both sides of the gate: raised, it is the open event; not yet raised, its
// negation is the condition of the rule that reports a try.
void addFlagGate(missionwriter::SMission& mission, const std::string& name, const Point& at, const char* const openFlag,
                 const char* const triedFlag, const int32_t groundType) {
    missionwriter::CBlock block = placedAt(at);
    missionwriter::SDoorProps door;
    door.modelName = trainingart::kDoorModel;
    door.doorType = 0;
    door.openEvent = openFlag;
    door.closeEvent = "none";
    // The door's rows carry their own copy of the position, which must match the one in the base
    // rows above.
    door.origPos[0] = at[0];
    door.origPos[1] = at[1];
    door.origPos[2] = at[2];
    door.openSpeed = 1.0f;
    door.groundType = groundType;
    // A rule pairs a condition with a command: for the flags "dead" and "tried" it reads "!dead"
    // and "flagOn(tried)".
    door.openRules = {{std::string("!") + openFlag, std::string("flagOn(") + triedFlag + ")"}};
    door.allowedSides = 3;
    door.autoClose = 0.0f;
    door.autoOpen = 1;
    missionwriter::doorProps(block, CDoor::actorType.currentVersion, door);
    missionwriter::addActor(mission, "CDoor", name, block);
}

// The second room is always the next index, so the level must list its rooms in the order of the
// way. With x 16, width 4, bottom 0 and height 8, the hole spans 14 to 18 across and 0 to 8
// upwards.
levelbuilder::SOpening opening(const int32_t from, const float x, const float width, const float height,
                               const float bottom) {
    levelbuilder::SOpening hole;
    hole.roomA = from;
    hole.roomB = from + 1;
    hole.from = x - width / 2.0f;
    hole.to = x + width / 2.0f;
    hole.bottom = bottom;
    hole.top = bottom + height;
    return hole;
}

levelbuilder::SRoomLight light(const float x, const float y, const float z, const uint32_t colour, const float range,
                               const float intensity) {
    levelbuilder::SRoomLight lamp;
    lamp.position = {x, y, z};
    lamp.colour = colour;
    lamp.range = range;
    lamp.intensity = intensity;
    return lamp;
}

void addWater(missionwriter::SMission& mission, const SPlaceWater& placed) {
    // The actor stands at the middle of the span, while the size below is the full span: x from 10
    // to 20 gives centre 15 and size 10. x0 and z0 must be the lower ends, or the sizes turn
    // negative.
    missionwriter::CBlock block =
        placedAt({(placed.x0 + placed.x1) / 2.0f, placed.surface, (placed.z0 + placed.z1) / 2.0f});
    missionwriter::SWaterActorProps water;
    water.size[0] = placed.x1 - placed.x0;
    water.size[1] = 0.1f;
    water.size[2] = placed.z1 - placed.z0;
    water.maxWaterX = placed.gridX;
    water.maxWaterZ = placed.gridZ;
    water.opacity = placed.opacity;
    water.waterR = placed.colour[0];
    water.waterG = placed.colour[1];
    water.waterB = placed.colour[2];
    missionwriter::waterActorProps(block, CWaterActor::actorType.currentVersion, water);
    missionwriter::addActor(mission, "CWaterActor", placed.name, block);
}

// Takes the rig by value and returns the changed copy, so it can wrap a rig maker's result
// directly, as the camp's vampire does before its look is applied.
creaturerig::SCreatureRigDesc playableRig(creaturerig::SCreatureRigDesc rig) {
    rig.transitionsToEveryState = true;
    return rig;
}

}  // namespace actmission
