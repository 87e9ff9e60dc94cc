// The marker that places a hero at the start of a mission.
#include "core/characters/heroPlaceholder.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/hero.h"
#include "support/fatal.h"

// Marks a hero's starting place and turns it into a live heroine on request. The exchanged
// properties fill the fields, and createHero then reads them to build the actor, name it and put
// it where the marker stands.
int32_t CHeroPlaceholder::loadedVersion = kHeroPlaceholderVersion;
SActorType CHeroPlaceholder::actorType;

namespace {
const SActorTypeRegistrar registerHeroPlaceholder(CHeroPlaceholder::actorType, "CHeroPlaceholder",
                                                  newActorOfClass<CHeroPlaceholder>,
                                                  &CHeroPlaceholder::loadedVersion, kHeroPlaceholderVersion,
                                                  &CBraskActor::actorType, sizeof(CHeroPlaceholder));
}  // namespace

CHeroPlaceholder::CHeroPlaceholder() {
    renderSecond = 1;
    setBoundingBox({-1.0f, 0.0f, -1.0f}, {1.0f, 6.0f, 1.0f});
}

const SActorType* CHeroPlaceholder::getActorType() const {
    return &actorType;
}

void CHeroPlaceholder::exchangeProperties() {
    CBraskActor::exchangeProperties();
    propertyInt(&index, "index");
    // Each later field is exchanged only if the loaded version has it, and otherwise keeps its
    // default. Version 2 data, for example, give a name but leave heroKind at 0 and heroType at 1.
    if (loadedVersion >= 2) {
        propertyString(heroName, sizeof(heroName), "heroName");
    }
    if (loadedVersion >= 3) {
        propertyInt(&heroKind, nullptr);
    }
    if (loadedVersion >= 4) {
        propertyInt(&heroType, "heroType");
    }
}

int32_t CHeroPlaceholder::renderSecondPass() {
    return 0;
}

CHero* CHeroPlaceholder::createHero() {
    if (heroKind == 1) {
        FATAL_ERROR("No boxer!");
    }
    if (heroKind != 0) {
        FATAL_ERROR("CHeroPlaceholder::createHero - No hero type defined!");
    }
    // The class is looked up by name, so the result must be cast; an actor that is no CHero is
    // destroyed before the failure is reported.
    CBraskActor* const created = createActorByClassName("CMainCharacter");
    CHero* const hero = created != nullptr ? castActor<CHero>(created) : nullptr;
    if (hero == nullptr) {
        destroyActor(created);
        FATAL_ERROR("CHeroPlaceholder::createHero - failed.");
    }
    hero->hitPoints = 1000.0f;
    // Both values are set, so she starts at full health.
    hero->maxHitPoints = 1000.0f;
    hero->heroType = heroType;
    gMission.assignUniqueName(hero);
    // Member by member: the layout of the actor is no part of the contract.
    hero->setIndex = setIndex;
    hero->setPositionAndOrientation(position, angles);
    return hero;
}
