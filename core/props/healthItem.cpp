// Health pick-ups.
#include "core/props/healthItem.h"

#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/characters/character.h"
#include "core/props/modelBox.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"

#include <algorithm>

// Keeps a pick-up that shows a model, offers itself to heroes and heals the character passed to
// use until its uses run out. setup fetches the model and takes the box from it, and render relies
// on that box to decide visibility. An item that is used up is not removed here; use returns the
// uses left so that its caller can tell.
SActorType CHealthItem::actorType;
int32_t CHealthItem::loadedVersion = CHealthItem::kVersion;

namespace {

const SActorTypeRegistrar registerHealthItem(CHealthItem::actorType, "CHealthItem", newActorOfClass<CHealthItem>,
                                             &CHealthItem::loadedVersion, CHealthItem::kVersion,
                                             &CBraskActor::actorType, sizeof(CHealthItem));

constexpr const char* kDefaultHealthModel = "question.smf";

}  // namespace

CHealthItem::CHealthItem() {
    model.setName(kDefaultHealthModel);
}

void CHealthItem::setup() {
    CBraskActor::setup();
    // The model has to be fetched before its box can be read on the next line.
    model.preCache();
    setBoxFromModel(*this, model);
}

void CHealthItem::process(float) {
}

int32_t CHealthItem::render() {
    // Not set up yet (its model is not fetched): nothing to draw.
    if (model.modelPtr == nullptr) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    // A model without parts draws nothing, yet the item still counts as visible in the result.
    if (visible && model.getModelPtr()->partCount > 0) {
        model.render(0.0f);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

int32_t CHealthItem::getInteractionType(CBraskActor* const other) {
    return actorIsA(other, "CHero") ? kPickUpInteraction : 0;
}

int32_t CHealthItem::use(CCharacter* const character) {
    // A use is spent even on a character already at full health. With 80 of 100 hit points and 50
    // restored the result is 100; with 120 of 100 it stays 120. A negative hpRestored takes hit
    // points away: 80 with -30 gives 50.
    if (useCount > 0 && character != nullptr) {
        const float healed = character->hitPoints + hpRestored;
        // Capped at the character's own maximum; one already above it keeps what it has.
        character->hitPoints =
            std::max(std::min(healed, character->maxHitPoints), std::min(character->hitPoints, healed));
        --useCount;
    }
    // A count loaded below zero is reported as no uses left.
    return std::max(useCount, 0);
}

void CHealthItem::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CHealthItem class version", "CHealthItem");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    // Only version 2 has this line between the model and the use count, so it must be passed over
    // at exactly this point.
    if (version == 2 && propertyLoading()) {
        // A description nothing reads: its line is skipped whole, whatever its length.
        endPropertyLine("String", "descriptiveName");
    }
    propertyInt(&useCount, "useCount");
    propertyFloat(&hpRestored, "hpRestored");
}
