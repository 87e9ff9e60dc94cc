#pragma once
#include "core/actor.h"

constexpr int32_t kHeroPlaceholderVersion = 4;

// Marks where a hero starts; the mission creates hero N at the placeholder whose index is N.
class CHeroPlaceholder : public CBraskActor {
public:
    // The hero slot it starts.
    int32_t index = 0;
    char heroName[kActorNameSize] = "Hero";
    int32_t heroKind = 0;
    int32_t heroType = 1;

    static SActorType actorType;
    static int32_t loadedVersion;

    CHeroPlaceholder();
    const SActorType* getActorType() const override;
    void exchangeProperties() override;
    // Nothing is drawn.
    int32_t renderSecondPass() override;

    // Creates an actor of the class at the placeholder's position, set and angles.
    CBraskActor* createHero(const char* className);
};
