// The heroine takes health items she walks over while she is hurt.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/props/healthItem.h"
#include "core/world/set.h"

namespace {

bool isHealthItemClass(const CBraskActor* const actor) {
    return isActorOfType(actor, CHealthItem::actorType.hash);
}

// Room for the items around her, so that a frame allocates nothing.
CBraskActor* gHealthCandidates[kTargetListSize];

}  // namespace

void CMainCharacter::pickUpHealth() {
    if (deathState() != 0 || gSet == nullptr || !(hitPoints < maxHitPoints)) {
        return;
    }
    const CVector from = bodyBonePoint(kBodyPelvis);
    const int32_t count =
        gSet->findActorsInSphere(from, kPickUpRadius, gHealthCandidates, kTargetListSize, isHealthItemClass);
    for (int32_t n = 0; n < count; ++n) {
        CHealthItem* const item = castActor<CHealthItem>(gHealthCandidates[n]);
        if (item == nullptr || item->createStatus != CREATE_LIVE || item->useCount <= 0) {
            continue;
        }
        const float dx = item->position.x - from.x;
        const float dz = item->position.z - from.z;
        if (dx * dx + dz * dz > kPickUpReachSq || item->getInteractionType(this) != kPickUpInteraction) {
            continue;
        }
        // One use a frame; the emptied item leaves the world.
        if (item->use(this) == 0) {
            gMission.activateActor(item, false);
        }
        return;
    }
}
