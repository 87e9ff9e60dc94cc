// The old film look: specks, scratches, shake and the title logo.
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

// A life of 0 marks an empty slot: drawing passes over it and updateFilmEffects refills it by
// chance. The scratches use the same rule.
SFilmSpeck gFilmSpecks[kFilmSpecks];
SFilmScratch gFilmScratches[kFilmScratches];

namespace {

constexpr float kOverlaySize = 256.0f;

// A dirt sprite of the overlay picture: texel corners, starting angle, whether it spins.
struct SDirtSprite {
    // Corners are in texels of the 256 by 256 overlay and are divided by kOverlaySize to get
    // texture coordinates.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    float angle;
    bool spins;
    // Replaces the fixed angle with a random one from the full circle.
    bool randomAngle;
};

constexpr SDirtSprite kDirtSprites[] = {
    {0, 0, 213, 19, 0.0f, false, false},          {0, 19, 111, 44, 0.0f, false, false},
    {125, 220, 211, 239, 0.0f, false, false},     {213, 0, 256, 43, 0.0f, true, false},
    {186, 239, 256, 256, 0.0f, false, false},     {0, 124, 116, 220, -kPi / 2.0f, true, false},
    {186, 124, 256, 220, 0.0f, true, true},       {116, 124, 164, 220, -kPi / 2.0f, false, false},
    {111, 19, 213, 45, 0.0f, false, false},       {85, 220, 125, 239, -kPi / 2.0f, false, false},
    {164, 124, 186, 220, -kPi / 2.0f, false, false}, {0, 220, 85, 239, -kPi / 2.0f, false, false},
    {211, 220, 256, 239, 0.0f, false, false},     {0, 239, 185, 256, 0.0f, false, false},
};
constexpr int32_t kDirtSpriteCount = static_cast<int32_t>(sizeof kDirtSprites / sizeof kDirtSprites[0]);
static_assert(kDirtSpriteCount == 14);

// The title logo's texels on the overlay picture.
constexpr float kLogoTop = 45.0f;
// The logo strip is 79 texels high and the full 256 wide, so at scale 1.7 it covers about 435 by
// 134 pixels.
constexpr float kLogoBottom = 124.0f;
constexpr float kLogoScale = 1.7f;

// Two triangles sharing the diagonal from corner 0 to corner 2; submitQuad must list its corners
// in order round the quad for this to hold.
uint16_t gFilmQuadIndices[6] = {0, 1, 2, 0, 2, 3};

float screenW() {
    return static_cast<float>(screenWidth);
}

float screenH() {
    return static_cast<float>(screenHeight);
}

// Clamps first, so an out-of-range value cannot spill into the neighbouring byte. Alpha 180 with
// grey 200 gives 0xB4C8C8C8.
uint32_t greyColour(const int32_t alpha, const int32_t grey) {
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    const uint32_t g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
    return a << 24 | g << 16 | g << 8 | g;
}

// The quad's corners, turned about its centre, to the back end at depth 1.
void submitQuad(const float x, const float y, const float halfWidth, const float halfHeight, const float angle,
                const float texLeft, const float texTop, const float texRight, const float texBottom,
                const uint32_t argb) {
    // With y running down the screen, a positive angle turns clockwise: at a quarter turn the top
    // left corner (-w, -h) lands at (h, -w), the top right.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float corners[4][4] = {{-halfWidth, -halfHeight, texLeft, texTop},
                                 {halfWidth, -halfHeight, texRight, texTop},
                                 {halfWidth, halfHeight, texRight, texBottom},
                                 {-halfWidth, halfHeight, texLeft, texBottom}};
    SVertexD3DTL* const v = CMini3D::getVertexBuffer();
    for (int32_t i = 0; i < 4; ++i) {
        const float dx = corners[i][0];
        const float dy = corners[i][1];
        v[i] = SVertexD3DTL{x + dx * c - dy * s, y + dx * s + dy * c, 1.0f, 1.0f, argb, 0, corners[i][2],
                            corners[i][3]};
    }
    CMini3D::polyList(v, 4, gFilmQuadIndices, 2);
}

// Picks a sprite and fills the whole slot from it. The number of random draws depends on the
// sprite's flags, so changing a flag in the table shifts the sequence for all that follows.
void respawnSpeck(SFilmSpeck& speck) {
    speck.spin = 0.0f;
    const SDirtSprite& sprite = kDirtSprites[randomInt(0, kDirtSpriteCount - 1)];
    speck.angle = sprite.randomAngle ? randomFloat(-kPi, kPi) : sprite.angle;
    if (sprite.spins) {
        // Up to 20 degrees per second either way.
        speck.spin = randomFloat(-1.0f, 1.0f) * 20.0f * kDegreesToRadians;
    }
    // Two draws in a fixed order, so a seeded run repeats.
    const float growth = std::exp(randomFloat(0.0f, 0.7f));
    // Growth runs from 1 to about 2.01, so the scale lies between 1.5 and about 10, with the
    // larger sizes rarer.
    const float scale = growth * randomFloat(1.5f, 5.0f);
    speck.width = static_cast<float>(sprite.right - sprite.left) * scale;
    speck.height = static_cast<float>(sprite.bottom - sprite.top) * scale;
    speck.texLeft = static_cast<float>(sprite.left) / kOverlaySize;
    speck.texTop = static_cast<float>(sprite.top) / kOverlaySize;
    speck.texRight = static_cast<float>(sprite.right) / kOverlaySize;
    speck.texBottom = static_cast<float>(sprite.bottom) / kOverlaySize;
    speck.x = randomFloat(0.0f, screenW());
    speck.y = randomFloat(0.0f, screenH());
    const float r = randomFraction();
    // Squaring favours short lives: the range is 0.05 to 0.3 seconds, and a middling draw of 0.5
    // gives about 0.11.
    speck.life = r * r * 0.25f + 0.05f;
    // The second chance is drawn only if the first fails: 20 percent turn a quarter back, 16
    // percent a quarter forward and 64 percent keep their angle.
    if (randomChance(0.2f)) {
        speck.angle -= kPi / 2.0f;
    } else if (randomChance(0.2f)) {
        speck.angle += kPi / 2.0f;
    }
}

void respawnScratch(SFilmScratch& scratch) {
    scratch.life = randomFloat(0.05f, 0.1f);
    scratch.centreX = randomFloat(0.0f, screenW());
    // Scales with the screen: 1 to 3 pixels at a width of 512, 2 to 6 at 1024.
    scratch.halfWidth = randomFloat(0.5f, 1.5f) * (screenW() * 2.0f / 512.0f);
    // The four texture edges are drawn independently, so left may exceed right, which simply
    // mirrors the sampled patch.
    scratch.texLeft = randomFloat(0.0f, kOverlaySize) / kOverlaySize;
    scratch.texTop = randomFloat(0.0f, kOverlaySize) / kOverlaySize;
    scratch.texRight = randomFloat(0.0f, kOverlaySize) / kOverlaySize;
    scratch.texBottom = randomFloat(0.0f, kOverlaySize) / kOverlaySize;
}

void drawSpecks(const float step) {
    for (const SFilmSpeck& speck : gFilmSpecks) {
        if (speck.life <= 0.0f) {
            continue;
        }
        // The shake works on copies, so jitter does not build up in the stored speck from frame to
        // frame.
        float x = speck.x;
        float y = speck.y;
        float angle = speck.angle;
        shakeFilm(x, y, angle, step * 5.0f);
        drawTurnedQuad(x, y, speck.width / 2.0f, speck.height / 2.0f, angle, speck.texLeft, speck.texTop,
                       speck.texRight, speck.texBottom, greyColour(180, 200));
    }
}

void drawTitleLogo(const float step) {
    // Centre given on a 512 by 512 layout and stretched to the screen: at 1024 by 768 it is (348,
    // 223.5).
    float x = screenW() * 174.0f / 512.0f;
    float y = screenH() * 149.0f / 512.0f;
    int32_t brightness = 250;
    // Chances scale with the frame step, so flashes and dips come at about the same rate whatever
    // the frame rate.
    if (randomChance(step * 0.2f)) {
        brightness = 255;
    } else if (randomChance(step * 0.1f)) {
        brightness = 83;
    }
    float angle = 0.0f;
    shakeFilm(x, y, angle, step);
    float scale = kLogoScale;
    // Extremely rare: at 30 frames per second it is about 1 in 180,000 per frame. The larger jump
    // is tried first, the smaller only if that fails.
    const float jumpChance = step * 0.005f / 30.0f;
    if (randomChance(jumpChance)) {
        scale = randomFloat(3.0f, 4.0f) * kLogoScale;
        x += randomFloat(70.0f, 120.0f);
        y += randomFloat(70.0f, 120.0f);
    } else if (randomChance(jumpChance)) {
        scale = randomFloat(1.5f, 2.5f) * kLogoScale;
        x += randomFloat(30.0f, 60.0f);
        y += randomFloat(30.0f, 60.0f);
    }
    drawTurnedQuad(x, y, kOverlaySize * scale / 2.0f, (kLogoBottom - kLogoTop) * scale / 2.0f, angle, 0.0f,
                   kLogoTop / kOverlaySize, 1.0f, kLogoBottom / kOverlaySize, greyColour(250, brightness));
}

}  // namespace

// Adds random offsets to the caller's values, with t scaling how likely each is, not how large.
// Small shifts reach 0.5 and large ones 10 units of a 512-unit screen, so a large one moves up to
// 20 pixels at a width of 1024. Small and large can add up in one call.
void shakeFilm(float& x, float& y, float& angle, const float t) {
    const float w = screenW();
    const float h = screenH();
    if (randomChance(t * 3.0f)) {
        x += randomFloat(-1.0f, 1.0f) * 0.5f * w / 512.0f;
    }
    if (randomChance(t * 3.0f)) {
        y += randomFloat(-1.0f, 1.0f) * 0.5f * h / 512.0f;
    }
    if (randomChance(t * 0.9f)) {
        x += randomFloat(-1.0f, 1.0f) * 10.0f * w / 512.0f;
    }
    if (randomChance(t * 1.2f)) {
        y += randomFloat(-1.0f, 1.0f) * 10.0f * h / 512.0f;
    }
    if (randomChance(t * 1.2f)) {
        angle += randomFloat(-1.0f, 1.0f) * 10.0f * kDegreesToRadians;
    }
}

void drawTurnedQuad(const float x, const float y, const float halfWidth, const float halfHeight, const float angle,
                    const float texLeft, const float texTop, const float texRight, const float texBottom,
                    const uint32_t argb) {
    // The flags and blending are set for this quad alone and put back afterwards, so later drawing
    // finds the defaults.
    CMini3D::setRenderFlags(0);
    CMini3D::enableAlphaBlend();
    submitQuad(x, y, halfWidth, halfHeight, angle, texLeft, texTop, texRight, texBottom, argb);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void drawBackgroundQuad(const int32_t alpha, int32_t brightness, const bool flicker) {
    CMini3D::setRenderFlags(0);
    // From 250 up the picture counts as opaque and is drawn without blending.
    if (alpha < 250) {
        CMini3D::enableAlphaBlend();
    } else {
        CMini3D::disableAlphaBlend();
    }
    const float step = gGame->realFrameStep;
    float dx = 0.0f;
    float dy = 0.0f;
    if (flicker) {
        // shakeFilm needs an angle to work on, but the result is dropped: the background shifts
        // and does not turn.
        float unusedAngle = 0.0f;
        shakeFilm(dx, dy, unusedAngle, step * 0.3f);
        if (randomChance(step * 0.2f)) {
            // May pass 255, as 240 becomes 300; greyColour clamps it. The dip below takes 240 to
            // 160.
            brightness = brightness * 5 / 4;
        } else if (randomChance(step * 0.1f)) {
            brightness = brightness * 2 / 3;
        }
    }
    const float w = screenW();
    const float h = screenH();
    submitQuad(w / 2.0f + dx, h / 2.0f + dy, w / 2.0f, h / 2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
               greyColour(alpha, brightness));
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void updateFilmEffects(const float step) {
    // A clock that stalled or ran back moves nothing.
    const float realStep = step > 0.0f ? step : 0.0f;
    for (SFilmSpeck& speck : gFilmSpecks) {
        // Compared with the step before subtracting, so life cannot go negative. A slot that runs
        // out in this call may be refilled in the same call.
        if (speck.life > realStep) {
            speck.life -= realStep;
            speck.angle += speck.spin * realStep;
        } else {
            speck.life = 0.0f;
            // Tried per empty slot, which therefore waits about five seconds on average; an empty
            // scratch waits about two.
            if (randomChance(realStep * 0.2f)) {
                respawnSpeck(speck);
            }
        }
    }
    for (SFilmScratch& scratch : gFilmScratches) {
        if (scratch.life > realStep) {
            scratch.life -= realStep;
        } else {
            scratch.life = 0.0f;
            if (randomChance(realStep * 0.5f)) {
                respawnScratch(scratch);
            }
        }
    }
}

// Draws the specks and, in title mode, the logo after them. Neither selects a picture, so the
// overlay must be selected beforehand, as rollCredits does. The scratches are a separate call.
void drawFilmEffects(const bool titleMode) {
    const float step = gGame->realFrameStep;
    drawSpecks(step);
    if (titleMode) {
        drawTitleLogo(step);
    }
}
