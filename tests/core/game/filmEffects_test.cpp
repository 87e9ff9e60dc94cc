// The film effects: specks, scratches, the background blend and the logo jump, by seed.
#include "DrawnQuads.h"
#include "Mini3DDefaults.h"

#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Runs the film effects from hand-set state or a seeded random generator, then checks their arrays
// and the quads they draw on a display-less screen. updateFilmEffects() ages and respawns specks
// and scratches by the step it is given, while the draw functions take theirs from
// gGame->realFrameStep, so a test sets whichever it needs. The arrays, the generator and that step
// are global: the fixture clears the arrays and restores the step, and tests seed the generator
// themselves. The recorded calls are cleared before a draw, so drawnQuads() returns only what that
// draw produced.
constexpr float kPi = 3.14159265f;
constexpr int32_t kW = 320;
constexpr int32_t kH = 240;

// The dirt sprites of the overlay picture in texels: left, top, right, bottom, and whether they spin.
struct SSprite {
    float left;
    float top;
    float right;
    float bottom;
    bool spins;
};
// Only sprites marked as spinning may get a spin other than 0. The sizes in texels also serve to
// work out a speck's scale from its width and height.
constexpr SSprite kSprites[14] = {
    {0, 0, 213, 19, false},      {0, 19, 111, 44, false},     {125, 220, 211, 239, false}, {213, 0, 256, 43, true},
    {186, 239, 256, 256, false}, {0, 124, 116, 220, true},    {186, 124, 256, 220, true},  {116, 124, 164, 220, false},
    {111, 19, 213, 45, false},   {85, 220, 125, 239, false},  {164, 124, 186, 220, false}, {0, 220, 85, 239, false},
    {211, 220, 256, 239, false}, {0, 239, 185, 256, false},
};

// Finds the sprite whose four corners match exactly, or returns null. Comparing floats with ==
// works because dividing a whole texel by 256, a power of two, and multiplying it back loses
// nothing: 213 / 256 * 256 is 213 again.
const SSprite* spriteOf(const SFilmSpeck& speck) {
    for (const SSprite& sprite : kSprites) {
        if (speck.texLeft * 256.0f == sprite.left && speck.texTop * 256.0f == sprite.top &&
            speck.texRight * 256.0f == sprite.right && speck.texBottom * 256.0f == sprite.bottom) {
            return &sprite;
        }
    }
    return nullptr;
}

// Compares bit patterns, which is stricter than ==, since 0.0 and -0.0 count as different.
bool sameBytes(const void* a, const void* b, const size_t size) {
    return std::memcmp(a, b, size) == 0;
}

class FilmEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.open(kW, kH));
        savedStep = gGame->realFrameStep;
        clearFilm();
    }

    void TearDown() override {
        clearFilm();
        gGame->realFrameStep = savedStep;
        screen.close();
    }

    // A cleared entry has life 0, which marks a free slot; a speck or scratch is alive only while
    // its life is above 0.
    static void clearFilm() {
        std::fill(std::begin(gFilmSpecks), std::end(gFilmSpecks), SFilmSpeck{});
        std::fill(std::begin(gFilmScratches), std::end(gFilmScratches), SFilmScratch{});
    }

    // Every speck, scratch and drawn quad of a run of frames from the seed.
    struct SRun {
        std::vector<SFilmSpeck> specks;
        std::vector<SFilmScratch> scratches;
        std::vector<float> corners;
        int32_t specksSeen = 0;
    };
    // Plays a number of frames at a thirtieth of a second and records state and drawing. Both the
    // arrays and the generator are reset first, since a second run would otherwise start from the
    // film the first one left.
    static SRun runFrames(const uint32_t seed, const int32_t frames) {
        clearFilm();
        seedRandom(seed);
        gGame->realFrameStep = 1.0f / 30.0f;
        SRun run;
        for (int32_t frame = 0; frame < frames; ++frame) {
            updateFilmEffects(gGame->realFrameStep);
            // Without this the quads of earlier frames would be collected again.
            vyxnull::clearCalls();
            drawBackgroundQuad(255, 160, true);
            drawFilmEffects(true);
            for (const SDrawnQuad& quad : drawnQuads()) {
                for (const SVertexD3DTL& v : quad.v) {
                    run.corners.push_back(v.sx);
                    run.corners.push_back(v.sy);
                    run.corners.push_back(static_cast<float>(v.color));
                }
            }
            run.specks.insert(run.specks.end(), std::begin(gFilmSpecks), std::end(gFilmSpecks));
            run.scratches.insert(run.scratches.end(), std::begin(gFilmScratches), std::end(gFilmScratches));
            for (const SFilmSpeck& speck : gFilmSpecks) {
                // Counts specks per frame, not distinct ones: a speck alive for six frames adds
                // six.
                run.specksSeen += speck.life > 0.0f ? 1 : 0;
            }
        }
        return run;
    }

    CNullTestScreen screen;
    float savedStep = 0.0f;
};

TEST_F(FilmEffectsTest, AStalledFrameMovesNothing) {
    // The last three values are life 0.2, angle 0.3 and spin 1.0, so any step above 0 would change
    // both the life and the angle.
    gFilmSpecks[1] = SFilmSpeck{100.0f, 50.0f, 40.0f, 10.0f, 0.0f, 0.0f, 0.5f, 0.25f, 0.2f, 0.3f, 1.0f};
    gFilmScratches[2] = SFilmScratch{0.08f, 0.1f, 0.2f, 0.3f, 0.4f, 200.0f, 1.0f};
    SFilmSpeck specks[kFilmSpecks];
    SFilmScratch scratches[kFilmScratches];
    std::copy(std::begin(gFilmSpecks), std::end(gFilmSpecks), specks);
    std::copy(std::begin(gFilmScratches), std::end(gFilmScratches), scratches);
    seedRandom(5);
    gGame->realFrameStep = 0.0f;
    // Many frames, so that even a small respawn chance left at step 0 would show up.
    for (int32_t frame = 0; frame < 200; ++frame) {
        updateFilmEffects(0.0f);
    }
    // A clock that ran back counts as stalled: nothing grows younger.
    updateFilmEffects(-0.1f);
    EXPECT_TRUE(sameBytes(specks, gFilmSpecks, sizeof specks)) << "no speck ages, turns or respawns";
    EXPECT_TRUE(sameBytes(scratches, gFilmScratches, sizeof scratches)) << "no scratch ages or respawns";

    vyxnull::clearCalls();
    drawBackgroundQuad(255, 250, true);
    drawFilmEffects(true);
    const std::vector<SDrawnQuad> quads = drawnQuads();
    // The scratch set above is alive too, but it adds no quad.
    ASSERT_EQ(quads.size(), 3u) << "background, the one live speck, the logo";
    EXPECT_EQ(quads[0].left(), 0.0f) << "the background does not shake";
    EXPECT_EQ(quads[0].top(), 0.0f);
    EXPECT_EQ(quads[0].width(), static_cast<float>(kW));
    EXPECT_EQ(quads[0].colour(), 0xFFFAFAFAu) << "nor flicker";
    EXPECT_NEAR(quads[1].centreX(), 100.0f, 1e-4f);
    EXPECT_NEAR(quads[1].centreY(), 50.0f, 1e-4f);
    EXPECT_NEAR(quads[1].angle(), 0.3f, 1e-5f);
    EXPECT_EQ(quads[1].colour(), 0xB4C8C8C8u) << "specks are grey 200 at alpha 180";
    // The logo's place scales with the screen, here 320 * 174 / 512 = 108.75, but its size does
    // not: 256 by 79 texels times 1.7 is 435.2 by 134.3 pixels.
    EXPECT_NEAR(quads[2].centreX(), kW * 174.0f / 512.0f, 1e-4f) << "the logo stays at its place";
    EXPECT_NEAR(quads[2].centreY(), kH * 149.0f / 512.0f, 1e-4f);
    EXPECT_NEAR(quads[2].width(), 256.0f * 1.7f, 1e-3f);
    EXPECT_NEAR(quads[2].height(), 79.0f * 1.7f, 1e-3f);
    EXPECT_EQ(quads[2].angle(), 0.0f);
    EXPECT_EQ(quads[2].colour(), 0xFAFAFAFAu);
    // The logo takes texel rows 45 to 124 of the picture, which gives its height of 79.
    EXPECT_NEAR(quads[2].v[0].v, 45.0f / 256.0f, 1e-6f);
    EXPECT_NEAR(quads[2].v[2].v, 124.0f / 256.0f, 1e-6f);
}

TEST_F(FilmEffectsTest, TheSameSeedRepeatsTheFilm) {
    // 300 frames at a thirtieth of a second make ten seconds of film.
    const SRun first = runFrames(1234, 300);
    const SRun second = runFrames(1234, 300);
    const SRun other = runFrames(99, 300);
    // Guards the comparisons below: two runs without any speck would match and prove little.
    EXPECT_GT(first.specksSeen, 0) << "specks appear in ten seconds of film";
    ASSERT_EQ(first.specks.size(), second.specks.size());
    EXPECT_TRUE(sameBytes(first.specks.data(), second.specks.data(), first.specks.size() * sizeof(SFilmSpeck)));
    EXPECT_TRUE(sameBytes(first.scratches.data(), second.scratches.data(),
                          first.scratches.size() * sizeof(SFilmScratch)));
    EXPECT_EQ(first.corners, second.corners);
    EXPECT_NE(first.corners, other.corners) << "another seed gives another film";
}

TEST_F(FilmEffectsTest, SpecksAndScratchesAgeAndDieByTheirTimes) {
    // Life 0.2, angle 0.1, spin 2. The first step of 0.05 gives life 0.15 and angle 0.1 + 2 * 0.05
    // = 0.2, the second gives 0.1 and 0.3. The last step of 0.25 exceeds the life left, so life
    // becomes 0 and the angle stays 0.3.
    gFilmSpecks[0] = SFilmSpeck{10.0f, 10.0f, 5.0f, 5.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.1f, 2.0f};
    gFilmScratches[0] = SFilmScratch{0.08f, 0.0f, 0.0f, 1.0f, 1.0f, 30.0f, 1.0f};
    // This seed's draws decline every respawn of the frames below.
    seedRandom(3);
    // A respawn would refill a slot that has just ended and break the checks for 0. A change in
    // how many random numbers the update draws, or in their order, can therefore call for another
    // seed.
    updateFilmEffects(0.05f);
    EXPECT_NEAR(gFilmSpecks[0].life, 0.15f, 1e-6f);
    EXPECT_NEAR(gFilmSpecks[0].angle, 0.2f, 1e-6f) << "a speck turns by its spin";
    EXPECT_EQ(gFilmSpecks[0].x, 10.0f) << "but does not move";
    EXPECT_NEAR(gFilmScratches[0].life, 0.03f, 1e-6f);
    updateFilmEffects(0.05f);
    EXPECT_NEAR(gFilmSpecks[0].life, 0.1f, 1e-6f);
    EXPECT_EQ(gFilmScratches[0].life, 0.0f) << "a scratch with less life than the step ends";
    updateFilmEffects(0.25f);
    EXPECT_EQ(gFilmSpecks[0].life, 0.0f) << "a speck with less life than the step ends";
    EXPECT_NEAR(gFilmSpecks[0].angle, 0.3f, 1e-6f) << "and does not turn in its last frame";
}

TEST_F(FilmEffectsTest, RespawnedSpecksAndScratchesComeFromTheirRanges) {
    seedRandom(77);
    constexpr int32_t kFrames = 400;
    int32_t specks = 0;
    int32_t scratches = 0;
    // About 10.07, the largest scale a new speck may have; the smallest is 1.5.
    const float maxScale = 5.0f * std::exp(0.7f);
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        // A whole second: every speck and scratch alive before has ended, so each live one is new.
        updateFilmEffects(1.0f);
        for (const SFilmSpeck& speck : gFilmSpecks) {
            if (speck.life <= 0.0f) {
                continue;
            }
            ++specks;
            const SSprite* const sprite = spriteOf(speck);
            ASSERT_NE(sprite, nullptr) << "corners of a dirt sprite";
            EXPECT_GE(speck.life, 0.05f);
            EXPECT_LE(speck.life, 0.3f);
            // Recovers the random scale from the result: a sprite 111 texels wide drawn 222 wide
            // has scale 2. The height must give the same number.
            const float scale = speck.width / (sprite->right - sprite->left);
            EXPECT_NEAR(speck.height / (sprite->bottom - sprite->top), scale, 1e-4f) << "kept in proportion";
            EXPECT_GE(scale, 1.5f - 1e-4f);
            EXPECT_LE(scale, maxScale + 1e-4f);
            EXPECT_GE(speck.x, 0.0f);
            EXPECT_LE(speck.x, static_cast<float>(kW));
            EXPECT_GE(speck.y, 0.0f);
            EXPECT_LE(speck.y, static_cast<float>(kH));
            // At most 20 degrees a second either way, about 0.35 radians.
            EXPECT_LE(std::fabs(speck.spin), 20.0f * kPi / 180.0f + 1e-6f);
            if (!sprite->spins) {
                EXPECT_EQ(speck.spin, 0.0f);
            }
        }
        for (const SFilmScratch& scratch : gFilmScratches) {
            if (scratch.life <= 0.0f) {
                continue;
            }
            ++scratches;
            EXPECT_GE(scratch.life, 0.05f);
            EXPECT_LE(scratch.life, 0.1f);
            EXPECT_GE(scratch.centreX, 0.0f);
            EXPECT_LE(scratch.centreX, static_cast<float>(kW));
            // On this 320 wide screen the half width lies between 0.625 and 1.875 pixels.
            EXPECT_GE(scratch.halfWidth, 0.5f * kW * 2.0f / 512.0f);
            EXPECT_LE(scratch.halfWidth, 1.5f * kW * 2.0f / 512.0f);
            for (const float t : {scratch.texLeft, scratch.texTop, scratch.texRight, scratch.texBottom}) {
                EXPECT_GE(t, 0.0f);
                EXPECT_LE(t, 1.0f);
            }
        }
    }
    // A respawn chance of 0.2 a second for specks and 0.5 for scratches.
    EXPECT_NEAR(static_cast<float>(specks) / (kFrames * kFilmSpecks), 0.2f, 0.05f);
    // With a step of one second each slot gets one try a frame, so live scratches divided by
    // frames times slots estimate the chance itself. The margin of 0.05 covers the spread of a
    // random sample.
    EXPECT_NEAR(static_cast<float>(scratches) / (kFrames * kFilmScratches), 0.5f, 0.05f);
}

TEST_F(FilmEffectsTest, TheBackgroundBlendsBelowAlpha250AndClampsItsBrightness) {
    struct SCase {
        int32_t alpha;
        int32_t brightness;
        bool flicker;
        float step;
        bool blended;
        uint32_t colour;
    };
    // Alpha 250 and 249 stand on either side of the blending limit. Brightness 300 is held to 255
    // and -5 to 0, and the colour packs alpha above three equal channels: 249 and 100 give F9 and
    // 64 in hex.
    const SCase cases[] = {
        {255, 250, false, 0.1f, false, 0xFFFAFAFAu}, {250, 100, false, 0.1f, false, 0xFA646464u},
        {249, 100, false, 0.1f, true, 0xF9646464u},  {255, 300, false, 0.1f, false, 0xFFFFFFFFu},
        {255, -5, false, 0.1f, false, 0xFF000000u},
        // A brightening flicker made certain: 250 x 5 / 4 = 312 is held to 255.
        {255, 250, true, 10.0f, false, 0xFFFFFFFFu},
    };
    seedRandom(8);
    for (const SCase& c : cases) {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha) + " brightness " + std::to_string(c.brightness));
        gGame->realFrameStep = c.step;
        // Blending is switched on beforehand so that the check for 0 at the end proves the draw
        // turns it off, even in the cases that are not blended.
        CMini3D::enableAlphaBlend();
        vyxnull::clearCalls();
        drawBackgroundQuad(c.alpha, c.brightness, c.flicker);
        const std::vector<SDrawnQuad> quads = drawnQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].colour(), c.colour);
        EXPECT_EQ((quads[0].flags & kRenderBlended) != 0, c.blended);
        EXPECT_EQ(quads[0].flags & kDefaultRenderFlags, 0) << "drawn with render flags 0";
        EXPECT_EQ(quads[0].width(), static_cast<float>(kW));
        EXPECT_EQ(quads[0].height(), static_cast<float>(kH));
        // The shake may move the picture by up to 10.5 units of a 512 wide layout, which is 6.5625
        // pixels here.
        const float shake = 10.5f * kW / 512.0f;
        EXPECT_LE(std::fabs(quads[0].left()), shake);
        EXPECT_EQ(quads[0].v[0].z, 1.0f);
        EXPECT_EQ(quads[0].v[2].u, 1.0f);
        // The quad is drawn with flags of its own, so the defaults must be back for whatever is
        // drawn next.
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
        EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    }
}

TEST_F(FilmEffectsTest, TheLogoJumpsWhenItsChanceComes) {
    // A step whose jump chance is above 1: the big jump always wins.
    gGame->realFrameStep = 12000.0f;
    seedRandom(21);
    for (int32_t frame = 0; frame < 20; ++frame) {
        vyxnull::clearCalls();
        drawFilmEffects(true);
        const std::vector<SDrawnQuad> quads = drawnQuads();
        // The fixture emptied the specks and no update runs here, so the logo is the only quad.
        ASSERT_EQ(quads.size(), 1u);
        const float scale = quads[0].width() / 256.0f;
        // The jump enlarges the usual 1.7 by a factor of 3 to 4, so the scale lies between 5.1 and
        // 6.8.
        EXPECT_GE(scale, 3.0f * 1.7f - 1e-3f);
        EXPECT_LE(scale, 4.0f * 1.7f + 1e-3f);
        const float shake = 10.5f * kW / 512.0f;
        // The jump moves the logo 70 to 120 pixels right of its usual 108.75, with the shake on
        // top: from about 172.2 to 235.3.
        EXPECT_GE(quads[0].centreX(), kW * 174.0f / 512.0f + 70.0f - shake);
        EXPECT_LE(quads[0].centreX(), kW * 174.0f / 512.0f + 120.0f + shake);
        // Only the three colour channels flicker; alpha stays at 250.
        EXPECT_EQ(quads[0].colour(), 0xFAFFFFFFu) << "the flicker brightens it to 255";
        EXPECT_LE(std::fabs(quads[0].angle()), 10.0f * kPi / 180.0f + 1e-5f);
    }
    gGame->realFrameStep = 0.0f;
    vyxnull::clearCalls();
    drawFilmEffects(false);
    EXPECT_TRUE(drawnQuads().empty()) << "outside the title no logo and, with no specks, nothing";
}

}  // namespace
