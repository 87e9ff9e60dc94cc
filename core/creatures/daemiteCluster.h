#pragma once
#include "core/creatures/creatureFrame.h"

#include <cstdint>

// Daemites grown together into one body that never moves: three with head, torso and arms and
// seven more heads. It only plays its motions and sheds parts when struck; blows do not lower its
// hit points, and it dies once no head or body is left to aim at.
class CDaemiteCluster : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 1;
    static const SCreatureClass kClass;
    static constexpr int32_t kPartCount = 29;
    static constexpr int32_t kBoneCount = 13;
    static constexpr int32_t kAimPartCount = 13;

    CDaemiteCluster();
    ~CDaemiteCluster() override;

    const SActorType* getActorType() const override { return &actorType; }
    void enterSet() override;
    void spawn(const CVector& newPosition, const CVector& newAngles) override;
    void process(float dt) override;
    int32_t render() override;
    bool hitTest(CCollisionInfo& query) override;
    int32_t getTargetPoints(CVector* points) override;
    void takeDamage(SDamageInfo& damage) override;
    int32_t deathState() override;
};
