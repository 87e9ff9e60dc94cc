// Steam jets: puffs drawn through the fire's sprite batch.
#include "core/effects/steamJet.h"

#include "core/effects/fire.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr float kSteamLife = 5.0f;
constexpr int32_t kSteamFrames = 16;
// After the first pass the puff loops over frames 6 to 15.
constexpr float kLoopStart = 6.0f;

}  // namespace

void CFire::createSteamJet(const CVector& position, const void*, int32_t, float, const float size) {
    if (!isFinite(position) || !std::isfinite(size)) {
        return;
    }
    CSteamJet& jet = *takeSteamJet();
    jet.size = randomFloat(0.75f * size, 1.25f * size);
    jet.frame = 0.0f;
    jet.frameRate = randomFloat(15.0f, 20.0f);
    // The base launches it upwards and works out when that path would meet the level.
    jet.spawn(position + CVector{0.0f, size, 0.0f}, nullptr, kSteamLife);
}

void CSteamJet::update() {
    frame += particleFrameStep() * frameRate;
    if (frame >= static_cast<float>(kSteamFrames)) {
        // A long step stays within the loop too.
        frame = kLoopStart + std::fmod(frame - static_cast<float>(kSteamFrames), kSteamFrames - kLoopStart);
    }
    if (!std::isfinite(frame) || frame < 0.0f) {
        frame = 0.0f;
    }
    velocity.set(0.0f, 0.0f, 0.0f);
    acceleration.set(0.0f, 0.0f, 0.0f);
    CBraskParticle::update();
}

void CSteamJet::render() {
    const int32_t alpha = life >= 1.0f ? 255 : static_cast<int32_t>(life * 255.0f);
    const uint32_t colour = (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | 0xFFFFFFu;
    CFire::drawSprite(position, &CFire::steamTexture, static_cast<int32_t>(frame), size, 0.0f, 4, 4, colour, 1, 0, 0);
}
