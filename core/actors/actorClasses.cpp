// The table of every actor class the game links in, by name.
#include "core/actors/actorClasses.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/characters/gun.h"
#include "core/characters/hero.h"
#include "core/characters/heroPlaceholder.h"
#include "core/characters/heroine/mainchar.h"
#include "core/characters/npc.h"
#include "core/creatures/batCreature.h"
#include "core/creatures/beliar.h"
#include "core/creatures/creature.h"
#include "core/creatures/daemiteWarrior.h"
#include "core/creatures/maraisreq.h"
#include "core/creatures/gemini.h"
#include "core/creatures/mauler.h"
#include "core/creatures/mech.h"
#include "core/creatures/nest.h"
#include "core/creatures/thule.h"
#include "core/creatures/vampire/vampire.h"
#include "core/creatures/tvBat.h"
#include "core/creatures/mutate.h"
#include "core/props/ammo.h"
#include "core/props/barrier.h"
#include "core/props/boxActor.h"
#include "core/props/breakable.h"
#include "core/props/cameraPath.h"
#include "core/props/chain.h"
#include "core/props/conveyor.h"
#include "core/props/curtain.h"
#include "core/props/decal.h"
#include "core/props/door.h"
#include "core/props/emitter.h"
#include "core/props/flame.h"
#include "core/props/flies.h"
#include "core/props/frog.h"
#include "core/props/glass.h"
#include "core/props/healthItem.h"
#include "core/props/lever.h"
#include "core/props/liteBulb.h"
#include "core/props/pendulum.h"
#include "core/props/platform.h"
#include "core/props/rail.h"
#include "core/props/ropeLadder.h"
#include "core/props/spinner.h"
#include "core/props/spotLight.h"
#include "core/props/tank.h"
#include "core/props/templeDetail.h"
#include "core/props/trigger.h"
#include "core/props/wayPoint.h"
#include "core/props/weapon.h"
#include "core/world/wateract.h"
#include "support/fatal.h"

#include <iterator>

namespace {

// Gathers the game's actor classes in one constant table and checks that table against the type
// registry. An entry pairs the address of a class's static record with the class's name as text,
// and taking that address is what ties the class's module to the program. linkActorClasses walks
// the table and looks up each name with findActorType, while the other two functions give the
// table's size and its records by index. The check needs the registrations to have been made
// before it is called.
struct SActorClass {
    // Compared by address in linkActorClasses, so it has to be the very object the class
    // registers, not an equal copy.
    const SActorType* record;
    // The exact spelling of the C++ class name, because the macro turns its argument into text:
    // ACTOR_CLASS(CHero) gives {&CHero::actorType, "CHero"}. A class registered under another
    // spelling fails the check.
    const char* name;
};

// The record beside the name it registers under.
#define ACTOR_CLASS(name) {&name::actorType, #name}

// A class's place here is its index for actorClassRecord, so inserting or moving an entry
// renumbers those after it. The headers above must declare each class listed, as its actorType
// member is named.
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
    ACTOR_CLASS(CBatCreature),
    ACTOR_CLASS(CBeliar),
    ACTOR_CLASS(CDaemite),
    ACTOR_CLASS(CDaemWar),
    ACTOR_CLASS(CDaemiteCluster),
    ACTOR_CLASS(CGemini),
    ACTOR_CLASS(CHeinrich),
    ACTOR_CLASS(CMauler),
    ACTOR_CLASS(CMech),
    ACTOR_CLASS(CMaraisreq),
    ACTOR_CLASS(CMutate),
    ACTOR_CLASS(CNest),
    ACTOR_CLASS(CQueen),
    ACTOR_CLASS(CSoldier),
    ACTOR_CLASS(CThule),
    ACTOR_CLASS(CVampire),
    ACTOR_CLASS(CTVBat),
};

#undef ACTOR_CLASS

}  // namespace

// The size is taken from the array itself, so a new entry is counted without any other change.
int32_t actorClassCount() {
    return static_cast<int32_t>(std::size(kActorClasses));
}

// Valid indexes run from 0 to actorClassCount() - 1. A negative index, or one equal to the count,
// gives null instead of reading outside the table.
const SActorType* actorClassRecord(const int32_t index) {
    return index >= 0 && index < actorClassCount() ? kActorClasses[index].record : nullptr;
}

// Comparing records rather than just finding the name also catches a name that is registered with
// a different record. The first mismatch in table order ends the run, so later ones show up one at
// a time.
int32_t linkActorClasses() {
    for (const SActorClass& actorClass : kActorClasses) {
        if (findActorType(actorClass.name) != actorClass.record) {
            FATAL_ERROR("linkActorClasses - actor class %s is not registered", actorClass.name);
        }
    }
    return actorClassCount();
}
