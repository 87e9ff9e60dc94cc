#include "core/props.h"

#include "core/ammo.h"
#include "core/barrier.h"
#include "core/conveyor.h"
#include "core/decal.h"
#include "core/flies.h"
#include "core/frog.h"
#include "core/rail.h"

void linkPropClasses() {
    // Referencing the records is enough: their registrars come with them.
    (void)CAmmo::actorType;
    (void)CBarrier::actorType;
    (void)CPlatform::actorType;
    (void)CConveyor::actorType;
    (void)CDecal::actorType;
    (void)CFlies::actorType;
    (void)CFrog::actorType;
    (void)CRail::actorType;
}
