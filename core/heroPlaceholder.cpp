/*
 * Registers the hero start marker as an actor type, exchanges its properties according to the
 * loaded version and creates a hero actor where the marker stands.
 */
#include "core/heroPlaceholder.h"

#include "core/actorProperty.h"

int32_t CHeroPlaceholder::loadedVersion = kHeroPlaceholderVersion;
SActorType CHeroPlaceholder::actorType;

namespace {
// Stays below the two statics it is given, because the statics of one source file are initialised
// in the order of their definitions.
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
    // Fields added by later versions are skipped for older data: at version 2 index and heroName
    // are exchanged, while heroKind and heroType keep their values, 0 and 1 in a new object.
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

// The marker's set index, position and angles go to the new actor; the marker itself stays
// unchanged.
CBraskActor* CHeroPlaceholder::createHero(const char* const className) {
    CBraskActor* const hero = createActorByClassName(className);
    hero->setIndex = setIndex;
    hero->setPositionAndOrientation(position, angles);
    return hero;
}
