#pragma once
#include "core/effects/particle.h"

// One steam puff drawn through the fire's sprite batch.
class CSteamJet : public CBraskParticle {
public:
    float frame = 0.0f;
    float frameRate = 0.0f;
    float size = 0.0f;

    void update() override;
    void render() override;
};
