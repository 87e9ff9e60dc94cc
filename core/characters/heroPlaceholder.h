#pragma once
#include "core/actors/actor.h"

class CHero;

constexpr int32_t kHeroPlaceholderVersion = 4;

// Marks where a hero starts; the mission creates hero N at the placeholder whose index is N.
class CHeroPlaceholder : public CBraskActor {
public:
    // The hero slot it starts.
    int32_t index = 0;
    char heroName[kActorNameSize] = "Hero";
    // 0 the main character; 1 a boxer, which cannot be created.
    int32_t heroKind = 0;
    int32_t heroType = 1;

    static SActorType actorType;
    static int32_t loadedVersion;

    CHeroPlaceholder();
    const SActorType* getActorType() const override;
    void exchangeProperties() override;
    // Nothing is drawn.
    int32_t renderSecondPass() override;

    // Creates the heroine at the placeholder's position, set and angles, with 1000 hit points and
    // the placeholder's hero type. Kinds other than 0 are fatal.
    CHero* createHero();
};
