/*
 * Gathers the type records of the actor classes into one constant table and checks them against
 * the type registry. actorClassCount and actorClassRecord let a caller walk the table by index,
 * while linkActorClasses looks each name up through findActorType and raises a fatal error when
 * the name does not lead back to the same record. The table takes the address of each class's
 * static actorType, so a program that links this code must also link the definitions of those
 * records.
 */
#include "core/actorClasses.h"

#include "core/actor.h"
#include "core/actorType.h"
#include "core/ammo.h"
#include "core/barrier.h"
#include "core/boxActor.h"
#include "core/breakable.h"
#include "core/cameraPath.h"
#include "core/chain.h"
#include "core/character.h"
#include "core/conveyor.h"
#include "core/creature.h"
#include "core/curtain.h"
#include "core/decal.h"
#include "core/door.h"
#include "core/emitter.h"
#include "core/enemy.h"
#include "core/flame.h"
#include "core/flies.h"
#include "core/frog.h"
#include "core/glass.h"
#include "core/gun.h"
#include "core/healthItem.h"
#include "core/hero.h"
#include "core/heroPlaceholder.h"
#include "core/lever.h"
#include "core/liteBulb.h"
#include "core/mainchar.h"
#include "core/npc.h"
#include "core/pendulum.h"
#include "core/platform.h"
#include "core/rail.h"
#include "core/ropeLadder.h"
#include "core/spinner.h"
#include "core/spotLight.h"
#include "core/tank.h"
#include "core/templeDetail.h"
#include "core/trigger.h"
#include "core/wateract.h"
#include "core/wayPoint.h"
#include "core/weapon.h"
#include "support/fatal.h"

#include <iterator>

namespace {

// Both pointers refer to static storage, a class's record and a string literal, so neither is ever
// freed.
struct SActorClass {
    const SActorType* record;
    const char* name;
};

// The record beside the name it registers under.
#define ACTOR_CLASS(name) {&name::actorType, #name}

// The order fixes the index that actorClassRecord takes: CBraskActor is 0, CCharacter is 1.
const SActorClass kActorClasses[] = {
    ACTOR_CLASS(CBraskActor),
    // Characters and weapons.
    ACTOR_CLASS(CCharacter),
    ACTOR_CLASS(CEnemy),
    ACTOR_CLASS(CHero),
    ACTOR_CLASS(CMainCharacter),
    ACTOR_CLASS(CNPC),
    ACTOR_CLASS(CHeroPlaceholder),
    ACTOR_CLASS(CWeapon),
    ACTOR_CLASS(CGun),
    // The world.
    ACTOR_CLASS(CWaterActor),
    // Props and effects.
    ACTOR_CLASS(CAmmo),
    ACTOR_CLASS(CBarrier),
    ACTOR_CLASS(CBoxActor),
    ACTOR_CLASS(CBreakable),
    ACTOR_CLASS(CCameraPathActor),
    ACTOR_CLASS(CChain),
    ACTOR_CLASS(CPlatform),
    ACTOR_CLASS(CConveyor),
    ACTOR_CLASS(CCurtain),
    ACTOR_CLASS(CDecal),
    ACTOR_CLASS(CDoor),
    ACTOR_CLASS(CEmitter),
    ACTOR_CLASS(CFlame),
    ACTOR_CLASS(CFlies),
    ACTOR_CLASS(CFrog),
    ACTOR_CLASS(CGlass),
    ACTOR_CLASS(CHealthItem),
    ACTOR_CLASS(CLever),
    ACTOR_CLASS(CLiteBulb),
    ACTOR_CLASS(CPendulum),
    ACTOR_CLASS(CRail),
    ACTOR_CLASS(CRopeLadder),
    ACTOR_CLASS(CSpinner),
    ACTOR_CLASS(CSpotLight),
    ACTOR_CLASS(CTank),
    ACTOR_CLASS(CTempleDetail),
    ACTOR_CLASS(CTrigger),
    ACTOR_CLASS(CWayPoint),
    // Creatures.
    ACTOR_CLASS(CBeliar),
    ACTOR_CLASS(CDaemite),
    ACTOR_CLASS(CHeinrich),
    ACTOR_CLASS(CMutate),
    ACTOR_CLASS(CQueen),
    ACTOR_CLASS(CSoldier),
};

#undef ACTOR_CLASS

}  // namespace

int32_t actorClassCount() {
    return static_cast<int32_t>(std::size(kActorClasses));
}

const SActorType* actorClassRecord(const int32_t index) {
    // Valid indices run from 0 to the count less one; a negative index or the count itself gives
    // null.
    return index >= 0 && index < actorClassCount() ? kActorClasses[index].record : nullptr;
}

int32_t linkActorClasses() {
    for (const SActorClass& actorClass : kActorClasses) {
        // Compares addresses, so a different record registered under the same name fails just as a
        // missing one does.
        if (findActorType(actorClass.name) != actorClass.record) {
            FATAL_ERROR("linkActorClasses - actor class %s is not registered", actorClass.name);
        }
    }
    return actorClassCount();
}
