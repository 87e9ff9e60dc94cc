// The 3D layer: its defaults, the state it sends, colours, fog and what reaches the back end.
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/palette.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"
#include "ThreadsafeDeathTests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A 64 x 48 frame; the display-less back end bound and, unless a test turns it off, drawing.
class Mini3DTest : public ::testing::Test {
protected:
    // Order matters here. The layer's state is static and outlives each test, so it goes back to
    // its defaults first. The back end is then bound and given a mode. The flush uses up any
    // pending transform and the call log is emptied last, so a test sees just the calls it causes
    // itself.
    void SetUp() override {
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(missingExports()), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    // Unbinds before restoring, so the next test, whatever its fixture, does not inherit this
    // one's back end or layer state.
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
    }
    // Names the exports the bound back end should lack. SetUp runs after construction, so an
    // override in a derived fixture takes effect there.
    virtual std::vector<std::string> missingExports() const { return {}; }

    // Same size and depth as the video mode set in SetUp. Tests that change the screen size or
    // bitsPerPixel put these values back.
    TestFrame frame{64, 48, 32};
};

// Initial values can be seen only before other code has touched the statics, so the check runs in
// a child process. The child exits with 0 either way. The word it prints to stderr is what decides
// the result, and "changed" does not contain "defaults".
TEST(Mini3DDefaultsTest, AFreshLayerStartsWithItsDefaults) {
    // Must be alive before EXPECT_EXIT. In googletest's threadsafe style the child runs the test
    // program again from the start, rather than forking with the statics as earlier tests left
    // them.
    const ThreadsafeDeathTests threadsafe;
    EXPECT_EXIT(
        {
            const bool defaults = CMini3D::renderFlags == 192 && CMini3D::shadeFlags == 517 &&
                                  CMini3D::alpha == 1.0f && CMini3D::packedColor == 0xFFFFFFFFu &&
                                  CMini3D::lightingEnabled == 1 && CMini3D::ambientRed == 0.5f &&
                                  CMini3D::lightRed[0] == 1.0f && CMini3D::lightRed[1] == 0.0f &&
                                  CMini3D::lightConstants[0] == 1.0f && CMini3D::lightConstants[2] == 0.0f &&
                                  CMini3D::fogEnd == 1600.0f && CMini3D::depth2D == 3.0f &&
                                  CMini3D::farDepth == 1600.0f && CMini3D::nearDepth == 1.0f &&
                                  CMini3D::projectionScale == 1.0f && CMini3D::transformDirty == 1 &&
                                  CMini3D::frameCount == 0 && CMini3D::matrixDepth == 0;
            std::fprintf(stderr, defaults ? "defaults\n" : "changed\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr("defaults"));
}

// What reaches the back end, by operation: with the back end drawing, and while it does not
// (hardwareActive clear, as between begin2D and end2D), when only "bound" exports are called.
struct ForwardCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits, as googletest requires.
    const char* name;
    // Run twice by the test, each time from default state, so it must not depend on anything left
    // by its first run.
    std::function<void()> operation;
    // The exact log, in order. An empty list demands that nothing is sent.
    std::vector<std::string> whileDrawing;
    std::vector<std::string> whileNotDrawing;
};

class Mini3DForwardingTest : public Mini3DTest, public ::testing::WithParamInterface<ForwardCase> {};

// Plays the same operation under both conditions and compares the whole call log each time, so an
// extra or reordered call fails as surely as a missing one.
TEST_P(Mini3DForwardingTest, SendsTheStateAsTheRuleSays) {
    GetParam().operation();
    EXPECT_EQ(vyxnull::calls(), GetParam().whileDrawing);
    // Without this the second run would start from the first one's state. ColourWithNewAlpha, for
    // example, would find alpha already at 0.25, and its empty log would say nothing about
    // hardwareActive.
    restoreLayerDefaults();
    vyxnull::clearCalls();
    hardwareActive = 0;
    GetParam().operation();
    EXPECT_EQ(vyxnull::calls(), GetParam().whileNotDrawing);
}

// Length 2 on purpose. The layer normalises to (0, 0, 1) and multiplies by the intensity 2, so the
// back end gets z = 2. Scaling without normalising would give 4.
const float kLightDirection[3] = {0.0f, 0.0f, 2.0f};
// The light's record as the back end reads it.
const SOmniLight kOmniLight = {};

// Alpha has no call of its own: it travels as the fourth value of setLightConstants, behind the
// defaults 1 1 0. A colour whose alpha is already current therefore sends nothing. Byte colours
// leave as fractions, so fog red 128 becomes 128 / 255 = 0.501961. Where the second list repeats
// the first, the call goes out even with hardwareActive clear.
INSTANTIATE_TEST_SUITE_P(
    Operations, Mini3DForwardingTest,
    ::testing::Values(
        ForwardCase{"BeginScene", [] { CMini3D::beginScene(); }, {"beginScene"}, {}},
        ForwardCase{"EndScene", [] { CMini3D::endScene(); }, {"endScene"}, {}},
        ForwardCase{"Alpha", [] { CMini3D::setAlpha(0.5f); }, {"setLightConstants 1 1 0 0.5"}, {}},
        ForwardCase{"AlphaRef", [] { CMini3D::setAlphaRef(32); }, {"setAlphaRef 32"}, {"setAlphaRef 32"}},
        ForwardCase{"SrcBlend", [] { CMini3D::setSrcBlend(0); }, {"setSrcBlend 0"}, {"setSrcBlend 0"}},
        ForwardCase{"DestBlend", [] { CMini3D::setDestBlend(5); }, {"setDestBlend 5"}, {"setDestBlend 5"}},
        ForwardCase{"GlossHeldInRange", [] { CMini3D::setGloss(2.0f); }, {"setGloss 1"}, {}},
        ForwardCase{"Stencil",
                    [] {
                        // Three setters in one case, which also fixes that each sends its own call
                        // at once and in the order made.
                        CMini3D::setStencilEnable(1);
                        CMini3D::setStencilPass(3);
                        CMini3D::setStencilFunc(8);
                    },
                    {"setStencilEnable 1", "setStencilPass 3", "setStencilFunc 8"},
                    {"setStencilEnable 1", "setStencilPass 3", "setStencilFunc 8"}},
        ForwardCase{"CullMode", [] { CMini3D::setCullMode(2); }, {"enableCulling 2"}, {}},
        ForwardCase{"Clipping",
                    [] {
                        // Both directions use the same export: turning clipping off is sent as
                        // enableClipping with 0.
                        CMini3D::enableClipping();
                        CMini3D::disableClipping();
                    },
                    {"enableClipping 31", "enableClipping 0"},
                    {}},
        ForwardCase{"Fog", [] { CMini3D::setFog(128, 0, 255, 10.0f, 100.0f); }, {"setFog 0.501961 0 1 10 100"}, {}},
        ForwardCase{"AmbientLevelAsColour", [] { CMini3D::setAmbientLight(0.25f); },
                    {"setAmbientLightColor 0.25 0.25 0.25"}, {}},
        ForwardCase{"AmbientColour", [] { CMini3D::setAmbientLightColor(0.1f, 0.2f, 0.3f); },
                    {"setAmbientLightColor 0.1 0.2 0.3"}, {}},
        ForwardCase{"LightColour", [] { CMini3D::setLightColor(0.5f, 0.25f, 1.0f, 1); },
                    {"setLightColor 0.5 0.25 1 1"}, {"setLightColor 0.5 0.25 1 1"}},
        ForwardCase{"LightConstants", [] { CMini3D::setLightConstants(1.0f, 2.0f, 64.0f); },
                    {"setLightConstants 1 2 64 1"}, {}},
        ForwardCase{"Lighting", [] { CMini3D::enableLighting(0); }, {"enableLighting 0"}, {"enableLighting 0"}},
        ForwardCase{"OmniLight", [] { CMini3D::setOmniLight(&kOmniLight, 3, 4); }, {"setOmniLight 3 4"},
                    {"setOmniLight 3 4"}},
        ForwardCase{"ColourWithNewAlpha", [] { CMini3D::setColor(0.25f, 1.0f, 1.0f, 1.0f); },
                    {"setLightConstants 1 1 0 0.25"}, {}},
        ForwardCase{"ColourWithSameAlpha", [] { CMini3D::setColor(1.0f, 0.0f, 1.0f, 1.0f); }, {}, {}},
        ForwardCase{"PackedColourWithNewAlpha", [] { CMini3D::setARGB(0x00102030); }, {"setLightConstants 1 1 0 0"},
                    {}},
        ForwardCase{"Viewport", [] { CMini3D::setViewport(0.0f, 0.0f, 32.0f, 24.0f); },
                    {"setViewport 0 0 32 24 1 1600"}, {}},
        ForwardCase{"LightVector",
                    [] { CMini3D::setLightVector(CVector{kLightDirection[0], kLightDirection[1], kLightDirection[2]}, 2.0f, 0); },
                    {"setLightVector 0 0 2 2 0"}, {}},
        ForwardCase{"ObjectToWorld", [] { CMini3D::updateObjectToWorld(1); }, {"setTransformO2W"}, {"setTransformO2W"}},
        ForwardCase{"TransformOnlyWhenChanged",
                    [] {
                        // Marks the transform as changed. The first flush sends it and clears the
                        // mark, so the second has nothing to send, and one call is expected for
                        // two flushes.
                        CMini3D::updateMatrix();
                        CMini3D::flushTransform();
                        CMini3D::flushTransform();
                    },
                    {"setTransform 0 0"},
                    {}}),
    [](const ::testing::TestParamInfo<ForwardCase>& info) { return std::string(info.param.name); });

class Mini3DColourTest : public Mini3DTest {};

// Alpha is limited to 0..1 and then stored three ways: as a float, as the top byte of the packed
// colour and as the spans' byte. The byte is truncated, so 0.5 * 255 = 127.5 gives 127. The
// colour's other three bytes stay as they were.
TEST_F(Mini3DColourTest, AlphaIsHeldInRangeAndReachesTheColourAndSpans) {
    CMini3D::setAlpha(1.5f);
    EXPECT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(CMini3D::getARGB() >> 24, 255u);
    CMini3D::setAlpha(-0.2f);
    EXPECT_EQ(CMini3D::alpha, 0.0f);
    EXPECT_EQ(CMini3D::getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(spanAlpha, 0);
    // Ordinary range comparisons are all false for NaN, so a clamp has to be written with it in
    // mind or the value would pass straight through.
    CMini3D::setAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(CMini3D::alpha, 0.0f) << "not a number counts as transparent";
    CMini3D::setAlpha(0.5f);
    EXPECT_EQ(spanAlpha, 127);
}

// Arguments come alpha first, then red, green and blue. Half alpha is 127.5, cut to 0x7F, while
// the float keeps the exact 0.5.
TEST_F(Mini3DColourTest, ColourWithAlphaPacksEachComponentTruncated) {
    CMini3D::setColor(0.5f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(CMini3D::getARGB(), 0x7FFF0000u);
    EXPECT_EQ(CMini3D::alpha, 0.5f);
    EXPECT_EQ(spanAlpha, 255) << "only setAlpha sets the spans' alpha";
    // The starting values differ from the expected ones, so a component that getColor failed to
    // write would show up.
    float a = 0.0f;
    float r = 0.0f;
    float g = 1.0f;
    float b = 1.0f;
    CMini3D::getColor(&a, &r, &g, &b);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
}

TEST_F(Mini3DColourTest, OutOfRangeComponentsStayInTheirChannel) {
    CMini3D::setColorRGB(2.0f, -1.0f, 0.5f);
    EXPECT_EQ(CMini3D::getARGB(), 0xFFFF007Fu);
    CMini3D::setColor(3.0f, 0.0f, 0.0f, -7.0f);
    EXPECT_EQ(CMini3D::getARGB(), 0xFF000000u);
}

// setRGB replaces the lower three bytes and leaves alpha at its default 0xFF. setARGB takes all
// four, and the floats follow as byte / 255, so 0x80 reads back as 128 / 255.
TEST_F(Mini3DColourTest, RgbKeepsTheAlphaAndArgbTakesItsOwn) {
    CMini3D::setRGB(0x00FF00);
    EXPECT_EQ(CMini3D::getARGB(), 0xFF00FF00u);
    EXPECT_EQ(CMini3D::colorGreen, 1.0f);
    EXPECT_EQ(CMini3D::colorRed, 0.0f);
    CMini3D::setRGB(0xAB123456);
    EXPECT_EQ(CMini3D::getARGB(), 0xFF123456u) << "the top byte of the value is not used";
    CMini3D::setARGB(0x80402010);
    EXPECT_EQ(CMini3D::getARGB(), 0x80402010u);
    EXPECT_FLOAT_EQ(CMini3D::alpha, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(CMini3D::colorRed, 64.0f / 255.0f);
}

// -1 is a request and is not stored as flags: it brings back 517, the value a fresh layer starts
// with.
TEST_F(Mini3DColourTest, ShadeFlagsMinusOneRestoresTheDefault) {
    CMini3D::setShadeFlags(4);
    EXPECT_EQ(CMini3D::shadeFlags, 4);
    CMini3D::setShadeFlags(-1);
    EXPECT_EQ(CMini3D::shadeFlags, 517);
}

// The result is the OR of render flags, shade flags, 8 for fog and 0x122 for blending. These share
// no bits (517 is 0x205), so each contribution can be told apart. The span globals are read after
// a composeFlags call; keep that order when adding checks.
TEST_F(Mini3DColourTest, ComposedFlagsAddFogAndBlendingAndReachTheSpans) {
    CMini3D::setRenderFlags(0x40);
    CMini3D::setDestBlend(3);
    EXPECT_EQ(CMini3D::composeFlags(), 0x40 | 517);
    CMini3D::enableFog();
    CMini3D::enableAlphaBlend();
    EXPECT_EQ(CMini3D::getAlphaBlend(), 1);
    EXPECT_EQ(CMini3D::composeFlags(), 0x40 | 517 | 8 | 0x122);
    EXPECT_EQ(spanFlags, 0x40 | 517 | 8 | 0x122);
    EXPECT_EQ(spanFlags2, 0);
    EXPECT_EQ(spanDestBlend, 3);
    CMini3D::setAlphaBlend(0);
    CMini3D::disableFog();
    EXPECT_EQ(CMini3D::composeFlags(), 0x40 | 517);
}

TEST_F(Mini3DColourTest, LightsAndAmbientAreKeptPerChannel) {
    CMini3D::setAmbientLightColor(0.3f, 0.6f, 0.9f);
    EXPECT_FLOAT_EQ(CMini3D::getAmbientLight(), 0.6f);
    float r = 0.0f;
    float b = 0.0f;
    // A null pointer skips that channel, so a caller can ask for just the ones it wants.
    CMini3D::getAmbientLightColor(&r, nullptr, &b);
    EXPECT_EQ(r, 0.3f);
    EXPECT_EQ(b, 0.9f);
    // Light 7 is stored in the third slot, so reading light 2 returns what was set here.
    CMini3D::setLightColor(0.1f, 0.2f, 0.3f, 7);
    float g = 0.0f;
    CMini3D::getLightColor(nullptr, &g, nullptr, 2);
    EXPECT_EQ(g, 0.2f) << "any light number other than 0 and 1 is light 2";
}

class Mini3DFogTest : public Mini3DTest {};

// The packed colour has red in the high byte: 255, 128, 0 is 0xFF8000. fogScale is one over the
// fog's length, 1 / (50 - 0).
TEST_F(Mini3DFogTest, ColourIsKeptAsFloatsAndForTheSpans) {
    CMini3D::setFog(255, 128, 0, 0.0f, 50.0f);
    EXPECT_EQ(CMini3D::getFogColor(), 0xFF8000u);
    EXPECT_EQ(spanFogColor, 0xFF8000u) << "the 32-bit frame's own format";
    EXPECT_FLOAT_EQ(CMini3D::fogScale, 1.0f / 50.0f);
    // The frame depth is changed under the layer to show that the span colour stays at eight bits
    // a channel: 300 is held to 0xFF, -4 to 0, and 16 is 0x10.
    bitsPerPixel = 16;
    CMini3D::setFog(300, -4, 16, 0.0f, 50.0f);
    EXPECT_EQ(spanFogColor, 0xFF0010u) << "components held to a byte";
    // bitsPerPixel is a global, so it goes back to the depth the frame was made with.
    bitsPerPixel = 32;
}

// A length of zero would divide by zero, and an end before the start would turn the slope round.
// Both must still give a finite scale. With equal distances the factor jumps from 0 to 1 at 100. A
// NaN distance counts as no fog.
TEST_F(Mini3DFogTest, EndOnTheStartMakesAStepNotAnInfinity) {
    CMini3D::setFog(0, 0, 0, 100.0f, 100.0f);
    EXPECT_TRUE(std::isfinite(CMini3D::fogScale));
    EXPECT_EQ(CMini3D::fogFactor(99.0f), 0.0f);
    EXPECT_EQ(CMini3D::fogFactor(100.5f), 1.0f);
    CMini3D::setFog(0, 0, 0, 100.0f, 20.0f);
    EXPECT_TRUE(std::isfinite(CMini3D::fogScale));
    EXPECT_EQ(CMini3D::fogFactor(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// Linear between the two distances: (20 - 10) / (30 - 10) = 0.5. Outside them it is held to 0..1;
// 1000 would otherwise give 49.5.
TEST_F(Mini3DFogTest, FactorGrowsFromStartToEnd) {
    CMini3D::setFog(0, 0, 0, 10.0f, 30.0f);
    EXPECT_EQ(CMini3D::fogFactor(5.0f), 0.0f);
    EXPECT_FLOAT_EQ(CMini3D::fogFactor(20.0f), 0.5f);
    EXPECT_EQ(CMini3D::fogFactor(1000.0f), 1.0f);
}

TEST_F(Mini3DFogTest, FogTurnsOnUnlessTheDrawingBackEndCannotFog) {
    CMini3D::enableFog();
    EXPECT_EQ(CMini3D::fogEnabled, 1);
}

class Mini3DWithoutFogExportTest : public Mini3DTest {
protected:
    // Both exports are missing for the whole fixture, so each test below looks at one of the two
    // fallbacks.
    std::vector<std::string> missingExports() const override { return {"APIDLLsetFog", "APIDLLsetAmbientLightColor"}; }
};

// The missing export counts only while the back end draws. With hardwareActive clear the same call
// turns fog on.
TEST_F(Mini3DWithoutFogExportTest, FogStaysOffWhileTheBackEndDraws) {
    CMini3D::enableFog();
    EXPECT_EQ(CMini3D::fogEnabled, 0);
    hardwareActive = 0;
    CMini3D::enableFog();
    EXPECT_EQ(CMini3D::fogEnabled, 1) << "the software path fogs";
}

// With the colour export present the level goes out as three equal channels. Without it the layer
// falls back to the call that takes a single number.
TEST_F(Mini3DWithoutFogExportTest, AmbientLevelGoesAsALevel) {
    CMini3D::setAmbientLight(0.25f);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setAmbientLight 0.25"));
}

class Mini3DFrameTest : public Mini3DTest {};

TEST_F(Mini3DFrameTest, ClearNeedsAColourOrDepthBit) {
    // This bit only selects the current colour as the source. With neither the colour nor the
    // depth bit beside it there is nothing to clear, so no call is made.
    CMini3D::clear(0x10);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

TEST_F(Mini3DFrameTest, ClearChoosesItsColour) {
    CMini3D::setARGB(0x80123456);
    CMini3D::setFog(1, 2, 3, 0.0f, 1.0f);
    // The colour's new alpha and the fog have each sent a call by now; they are dropped so that
    // the log holds just the clears.
    vyxnull::clearCalls();
    CMini3D::clear(kClearColour | kClearWithCurrentColour);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithFogColour);
    CMini3D::clear(kClearDepth);
    // The flags are passed on unchanged: 17 is 1 + 16 and 35 is 1 + 2 + 32. 66051 is 0x010203, the
    // fog colour, and a depth-only clear carries colour 0.
    EXPECT_THAT(vyxnull::calls(), ElementsAre("clear 17 " + std::to_string(0x80123456u), "clear 35 66051", "clear 2 0"));
}

// The two buffers follow different limits: colour is cleared over the whole frame, even at row 47
// outside the clip rows, while depth is cleared from clipTop to clipBottom, both included.
TEST_F(Mini3DFrameTest, SoftwareClearEmptiesTheFrameAndTheClippedDepthRows) {
    hardwareActive = 0;
    for (int32_t y = 0; y < 48; ++y) {
        // Puts a mark in column 5 of every row, so that the rows the depth clear leaves alone can
        // be recognised.
        reinterpret_cast<uint32_t*>(depthRows[y])[5] = 77;
    }
    clipTop = 10;
    clipBottom = 19;
    CMini3D::clear(kClearColour);
    EXPECT_EQ(frame.pixel(63, 47), 0u);
    EXPECT_EQ(frame.depth(5, 10), 77u) << "colour only";
    CMini3D::clear(kClearDepth);
    EXPECT_EQ(frame.depth(5, 9), 77u);
    EXPECT_EQ(frame.depth(5, 10), 0u);
    EXPECT_EQ(frame.depth(5, 19), 0u);
    EXPECT_EQ(frame.depth(5, 20), 77u);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(Mini3DFrameTest, PresentShowsTheFrameAndCountsIt) {
    // Counted from here, so the test does not depend on where the counter stood.
    const int32_t before = CMini3D::frameCount;
    // Any value but the default will do; present must bring it back to 3 for the next frame's 2D
    // drawing.
    CMini3D::depth2D = 9.0f;
    CMini3D::present();
    CMini3D::present();
    EXPECT_EQ(CMini3D::depth2D, 3.0f);
    EXPECT_EQ(CMini3D::frameCount, before + 2);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("toggle", "toggle"));
    EXPECT_EQ(vyxnull::frameCount(), 2);
}

TEST_F(Mini3DFrameTest, FrameWithTwoDimensionalDrawingReachesTheBackBuffer) {
    for (int32_t i = 0; i < 256; ++i) {
        // Three bytes an entry, red first. Entry i is pure red of strength i, so a pixel's colour
        // tells which index was drawn.
        vgaPalette[i * 3] = static_cast<uint8_t>(i);
        vgaPalette[i * 3 + 1] = 0;
        vgaPalette[i * 3 + 2] = 0;
    }
    // Needed after writing vgaPalette directly, so that the lookup follows the new entries before
    // anything is drawn with them.
    updatePaletteLookup();
    CMini3D::beginScene();
    // Set before the clear, because the clear is limited to the viewport. It also sets the clip
    // rectangle that later cuts the 2D fill to columns 0..31 and rows 0..23.
    CMini3D::setViewport(0.0f, 0.0f, 32.0f, 24.0f);
    CMini3D::setRGB(0x0000FF);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    EXPECT_EQ(hardwareActive, 0) << "2D drawing takes the software paths";
    // The corners are inclusive: columns -5..10 and rows 2..100 in colour 200. After clipping,
    // columns 0..10 and rows 2..23 remain, which is why (10, 23) is filled and (11, 2) is not.
    fillRect2d(-5, 2, 10, 100, 200);
    CMini3D::end2D();
    EXPECT_EQ(hardwareActive, 1);
    CMini3D::endScene();
    CMini3D::present();

    const std::vector<uint32_t>& picture = vyxnull::backBuffer();
    // The back buffer is stored row by row, 64 pixels to a row as in the fixture's mode.
    const auto at = [&picture](const int32_t x, const int32_t y) { return picture[static_cast<size_t>(y) * 64 + x]; };
    EXPECT_EQ(at(0, 0), 0x0000FFu) << "cleared inside the viewport";
    EXPECT_EQ(at(40, 0), 0u) << "the clear keeps to the viewport";
    EXPECT_EQ(at(0, 2), 0xC80000u) << "palette entry 200";
    EXPECT_EQ(at(10, 23), 0xC80000u);
    EXPECT_EQ(at(11, 2), 0x0000FFu);
    EXPECT_EQ(at(5, 24), 0u) << "the viewport clips the rectangle";
    EXPECT_EQ(vyxnull::frameCount(), 1);
}

// begin2D must leave hardwareActive alone when it returns 0. A caller has to check the result
// before drawing, and no end2D follows here.
TEST_F(Mini3DFrameTest, RefusedLockKeepsTheBackEndDrawing) {
    vyxnull::options().lockResult = 0;
    EXPECT_EQ(CMini3D::begin2D(), 0);
    EXPECT_EQ(hardwareActive, 1);
}

TEST_F(Mini3DFrameTest, WithoutABackEndTheSoftwareFrameIsTheTarget) {
    restoreRendererVideoMode();
    // Leaving the mode is itself logged, so the log is emptied before the part under test. After
    // that begin2D succeeds without a lock, and end2D and present make no calls either.
    vyxnull::clearCalls();
    EXPECT_EQ(CMini3D::begin2D(), 1);
    CMini3D::end2D();
    CMini3D::present();
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

TEST_F(Mini3DFrameTest, VideoModeComesFromTheScreenAndGoesBack) {
    // setVideoMode has no arguments: it reads the size from these globals, which are set back to
    // the fixture's 64 x 48 at the end.
    screenWidth = 32;
    screenHeight = 16;
    EXPECT_EQ(CMini3D::setVideoMode(), 1);
    EXPECT_EQ(displayModeSet, 1);
    EXPECT_EQ(vyxnull::modeWidth(), 32);
    CMini3D::restoreVideoMode();
    EXPECT_EQ(displayModeSet, 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_EQ(vyxnull::calls().back(), "restoreVideoMode");
    screenWidth = 64;
    screenHeight = 48;
}

// The log shows the order inside resetState. The viewport goes out before the depth range changes,
// so it still carries 1600 although farDepth ends at 2550. The light constants go out twice, first
// with the old alpha 0.5 and then with alpha 1. The light's components are 0.75 / sqrt(3) =
// 0.433013.
TEST_F(Mini3DFrameTest, ResetStateSendsADefaultViewAndLighting) {
    CMini3D::setAlpha(0.5f);
    CMini3D::setDestBlend(1);
    CMini3D::enableAlphaBlend();
    CMini3D::enableFog();
    vyxnull::clearCalls();
    CMini3D::resetState();
    EXPECT_THAT(vyxnull::calls(),
                ElementsAre("setViewport 0 0 64 48 1 1600", "setAmbientLightColor 0.5 0.5 0.5",
                            "setLightConstants 1 1 64 0.5", "setLightVector -0.433013 -0.433013 0.433013 0.75 0",
                            "setLightConstants 1 1 64 1", "setDestBlend 0", "setSrcBlend 0",
                            "setMultiTextureBlend 0"));
    EXPECT_EQ(CMini3D::farDepth, 2550.0f);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::fogEnabled, 0);
    EXPECT_EQ(clipRight, 63);
    // Works out to 0.75 * 4 / 3 = 1. It is spelled out in float steps because the comparison is
    // exact.
    EXPECT_EQ(CMini3D::projX, 1.0f * 48.0f / 64.0f * 0.33333334f * 4.0f);
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    EXPECT_EQ(entry.eye[0], 0.0f);
    EXPECT_FLOAT_EQ(entry.lights[0][2], 0.75f / std::sqrt(3.0f));
}

// The buffer belongs to init and kill, the working list to allocVertexList and freeVertexList. A
// second allocation keeps the same block, and both pointers are null after release.
TEST(Mini3DLifetimeTest, VertexBufferAndWorkingListAreAligned) {
    ASSERT_EQ(CMini3D::init(), 1);
    ASSERT_NE(CMini3D::getVertexBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CMini3D::getVertexBuffer()) % 32, 0u);
    CMini3D::allocVertexList();
    SWorkVertex* const list = CMini3D::workingList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % 64, 0u);
    CMini3D::allocVertexList();
    EXPECT_EQ(CMini3D::workingList, list) << "made once";
    CMini3D::freeVertexList();
    EXPECT_EQ(CMini3D::workingList, nullptr);
    CMini3D::kill();
    EXPECT_EQ(CMini3D::getVertexBuffer(), nullptr);
}

}  // namespace
