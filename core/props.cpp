/*
 * Names the type record of each listed prop class so that a link from a library keeps the object
 * that defines it. As in the platform and box actor sources, the record is defined beside a static
 * registrar, so asking for the one brings in the other, and the class can then be created by name.
 * The expressions are discarded and change no state. A new prop class that nothing else refers to
 * needs its own line here.
 */
#include "core/props.h"

#include "core/ammo.h"
#include "core/barrier.h"
#include "core/boxActor.h"
#include "core/breakable.h"
#include "core/cameraPath.h"
#include "core/chain.h"
#include "core/conveyor.h"
#include "core/curtain.h"
#include "core/decal.h"
#include "core/door.h"
#include "core/emitter.h"
#include "core/flame.h"
#include "core/flies.h"
#include "core/frog.h"
#include "core/glass.h"
#include "core/healthItem.h"
#include "core/lever.h"
#include "core/liteBulb.h"
#include "core/pendulum.h"
#include "core/rail.h"
#include "core/ropeLadder.h"
#include "core/spinner.h"
#include "core/spotLight.h"
#include "core/tank.h"
#include "core/templeDetail.h"
#include "core/trigger.h"
#include "core/wayPoint.h"

void linkPropClasses() {
    // Referencing the records is enough: their registrars come with them.
    (void)CAmmo::actorType;
    (void)CBarrier::actorType;
    (void)CPlatform::actorType;
    (void)CConveyor::actorType;
    (void)CDecal::actorType;
    (void)CFlies::actorType;
    (void)CFrog::actorType;
    (void)CLiteBulb::actorType;
    (void)CRopeLadder::actorType;
    (void)CPendulum::actorType;
    (void)CSpinner::actorType;
    (void)CSpotLight::actorType;
    (void)CTank::actorType;
    (void)CTempleDetail::actorType;
    (void)CTrigger::actorType;
    (void)CWayPoint::actorType;
    (void)CHealthItem::actorType;
    (void)CLever::actorType;
    (void)CRail::actorType;
    (void)CBoxActor::actorType;
    (void)CBreakable::actorType;
    (void)CCameraPathActor::actorType;
    (void)CChain::actorType;
    (void)CCurtain::actorType;
    (void)CDoor::actorType;
    (void)CEmitter::actorType;
    (void)CFlame::actorType;
    (void)CGlass::actorType;
}
