// The OpenGL back end's shading: the omni light, projected textures, multi-texture modes and bumps.
#include "GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/game/inivar.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/CSimpleModel.h"
#include "engine/texture.h"
#include "tools/models/modelwriter.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

// The OpenGL back end's shading drawn for real without a display and read back: the omni light,
// projected textures, the multi-texture modes with the destination blends, and the bump pass.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr float kDepth = 10.0f;

uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

int32_t channel(const uint32_t colour, const int32_t shift) {
    return static_cast<int32_t>((colour >> shift) & 255);
}

bool near(const uint32_t colour, const uint32_t expected, const int32_t tolerance = 3) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        if (std::abs(channel(colour, shift) - channel(expected, shift)) > tolerance) {
            return false;
        }
    }
    return true;
}

GLenum pendingError() {
    return glFunction<decltype(&glGetError)>("glGetError")();
}

// Textures of one colour put into the cache under these names.
constexpr uint32_t kTextureA = 0xFF8040C0;
constexpr uint32_t kTextureB = 0xFF206010;
constexpr uint32_t kFrame = 0x00404040;

// The OpenGL back end on a 64 x 48 window with the test camera: model (x, y, z) lands at screen
// (32 + 32 x / z, 24 - 32 y / z). Lighting off, no culling, a frame of kFrame.
class OpenGLShadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        initTextureCache(1024);
        addColourTexture("a.tga", kTextureA);
        addColourTexture("b.tga", kTextureB);
        addColourTexture("white.tga", 0xFFFFFFFF);
        restoreLayerDefaults();
        useTestCamera();
        CMini3D::setCullMode(kCullNone);
        CMini3D::enableLighting(0);
        CMini3D::setAlpha(1.0f);
        beginFrame(kFrame);
    }

    void TearDown() override {
        EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR)) << "no OpenGL error is left pending";
        setMultiTextureBlend(0);
        CMini3D::setDestBlend(0);
        killTextureCache();
        restoreLayerDefaults();
        CMini3D::enableLighting(1);
        resetRendererBinding();
    }

    static void beginFrame(const uint32_t colour) {
        CMini3D::beginScene();
        CMini3D::setRGB(colour);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    }

    // A floor at y = -5 from behind the eye to far ahead, as two triangles, drawn in projection mode 8
    // with texture "a.tga" projected through the world-to-light transform given.
    static std::vector<uint32_t> projectOntoFloor(const std::array<float, 16>& worldToLight) {
        beginFrame(0);
        select("a.tga", 0);
        CMini3D::setTransformW2L(worldToLight.data(), 1.0f, 1024.0f);
        CMini3D::setRenderFlags(1216);
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(1);
        setMultiTextureBlend(8);
        SVertex floor[4] = {SVertex{-200.0f, -5.0f, -100.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                            SVertex{200.0f, -5.0f, -100.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                            SVertex{200.0f, -5.0f, 200.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f},
                            SVertex{-200.0f, -5.0f, 200.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}};
        uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        CMini3D::polyList(floor, 4, indices, 2);
        return show();
    }

    static std::vector<uint32_t> show() {
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }

    static void select(const char* const name, const int32_t stage) {
        STextureRef ref{kTextureRefTag, 0, {}};
        std::snprintf(ref.name, sizeof(ref.name), "%s", name);
        selectTexture(&ref, stage);
    }
};

// A quad over the whole view at depth 10, facing the eye, u and v 0..1 from the top left; its basis
// vertices have the same light-map coordinates.
struct SScreenQuad {
    SVertex vertices[4];
    SVertexBasis basis[4];
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
};

SScreenQuad screenQuad() {
    SScreenQuad quad;
    const float corners[4][4] = {{-10.0f, 7.5f, 0, 0}, {10.0f, 7.5f, 1, 0}, {10.0f, -7.5f, 1, 1}, {-10.0f, -7.5f, 0, 1}};
    for (int32_t i = 0; i < 4; ++i) {
        const float* const c = corners[i];
        quad.vertices[i] = SVertex{c[0], c[1], kDepth, 0.0f, 0.0f, -1.0f, c[2], c[3]};
        quad.basis[i] = SVertexBasis{c[0], c[1], kDepth, 0.0f, 0.0f, -1.0f, c[2], c[3],
                                     {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, c[2], c[3]};
    }
    return quad;
}

void drawScreenQuad() {
    SScreenQuad quad = screenQuad();
    CMini3D::polyList(quad.vertices, 4, quad.indices, 2);
}

TEST_F(OpenGLShadingTest, AnswersShaderSupportWhereTheContextHasGLSL) {
    EXPECT_EQ(APIDLLhasShaderSupport(), 1);
}

// Stage 0 holds A, stage 1 B, the frame D; the quad is white at the layer's alpha. Three lights of
// pure red, green and blue shine straight along the view, so that each bump mode shows its own.
struct SModeCase {
    const char* name;
    int32_t mode;
    bool blended;
    int32_t destBlend;
    float alpha;
    uint32_t expected;
};

class MultiTextureModeTest : public OpenGLShadingTest, public ::testing::WithParamInterface<SModeCase> {};

TEST_P(MultiTextureModeTest, CombinesTheTwoTexturesAndTheFrameAsTheModeAsks) {
    const SModeCase c = GetParam();
    select("a.tga", 0);
    select("b.tga", 1);
    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t light = 0; light < 3; ++light) {
        CMini3D::setLightColor(colours[light][0], colours[light][1], colours[light][2], light);
    }
    CMini3D::setLightConstants(1.0f, 1.0f, 64.0f);
    if (c.mode == 11) {
        // Light 0 grey, 60 degrees off the view: the surface takes half of it and no highlight.
        CMini3D::setLightColor(0.5f, 0.5f, 0.5f, 0);
        CMini3D::setLightVector(CVector{-0.8660254f, 0.0f, 0.5f}, 1.0f, 0);
    } else {
        for (int32_t light = 0; light < 3; ++light) {
            CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, light);
        }
    }
    CMini3D::setAlpha(c.alpha);
    if (c.blended) {
        CMini3D::enableAlphaBlend();
    }
    CMini3D::setDestBlend(c.destBlend);
    setMultiTextureBlend(c.mode);
    drawScreenQuad();
    const std::vector<uint32_t> picture = show();
    EXPECT_TRUE(near(at(picture, 32, 24), c.expected)) << std::hex << at(picture, 32, 24) << " for "
                                                       << c.expected;
}

// A = (0x80, 0x40, 0xC0), B = (0x20, 0x60, 0x10), D = (0x40, 0x40, 0x40).
INSTANTIATE_TEST_SUITE_P(
    Modes, MultiTextureModeTest,
    ::testing::Values(SModeCase{"PlainShowsStageZero", 0, false, 0, 1.0f, 0x8040C0},
                      SModeCase{"UnknownModeDrawsAsPlain", 99, false, 0, 1.0f, 0x8040C0},
                      // D + A x 0.5
                      SModeCase{"AdditiveLightPass", 0, true, 1, 0.5f, 0x8060A0},
                      // D x (1 - 0.5 + A x 0.5)
                      SModeCase{"DarkeningBlend", 0, true, 5, 0.5f, 0x302838},
                      SModeCase{"ReflectionAdded", 3, false, 0, 1.0f, 0xA0A0D0},
                      SModeCase{"ReflectionAlone", 4, false, 0, 1.0f, 0x206010},
                      // A x B
                      SModeCase{"ReflectionModulates", 7, false, 0, 1.0f, 0x10180C},
                      // D + A x light k x 0.5, light k alone
                      SModeCase{"BumpPassOfLightZero", 2, true, 1, 0.5f, 0x804040},
                      SModeCase{"BumpPassOfLightOne", 15, true, 1, 0.5f, 0x406040},
                      SModeCase{"BumpPassOfLightTwo", 16, true, 1, 0.5f, 0x4040A0},
                      // D + A x 0.5 grey x facing 0.5 x alpha 0.5
                      SModeCase{"WaterGlint", 11, true, 1, 0.5f, 0x504858}),
    [](const ::testing::TestParamInfo<SModeCase>& info) { return std::string(info.param.name); });

// Source blend 1 adds the source whole, not weighted by its alpha: D + A.
TEST_F(OpenGLShadingTest, SourceBlendOneTakesTheSourceWhole) {
    select("a.tga", 0);
    CMini3D::setAlpha(0.5f);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setSrcBlend(1);
    drawScreenQuad();
    CMini3D::setSrcBlend(0);
    const uint32_t whole = at(show(), 32, 24);
    EXPECT_TRUE(near(whole, 0xC080FF)) << std::hex << whole;
}

// The gloss adds the lights' highlight to lit lists, the same on the fixed-function pipeline (mode
// 0) and in the program (mode 7 with a white reflection): a light of 0.25 straight along the view
// gives 0x40 of diffuse light and 0.5 x 0x40 of highlight.
TEST_F(OpenGLShadingTest, GlossAddsTheHighlightToLitLists) {
    select("white.tga", 0);
    select("white.tga", 1);
    CMini3D::enableLighting(1);
    CMini3D::setAmbientLightColor(0.0f, 0.0f, 0.0f);
    CMini3D::setLightColor(0.25f, 0.25f, 0.25f, 0);
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::setLightConstants(1.0f, 1.0f, 16.0f);
    for (const int32_t mode : {0, 7}) {
        setMultiTextureBlend(mode);
        CMini3D::setGloss(0.0f);
        beginFrame(0);
        drawScreenQuad();
        EXPECT_TRUE(near(at(show(), 32, 24), 0x404040)) << "mode " << mode << " without gloss";
        CMini3D::setGloss(0.5f);
        beginFrame(0);
        drawScreenQuad();
        const uint32_t glossy = at(show(), 32, 24);
        EXPECT_TRUE(near(glossy, 0x606060)) << "mode " << mode << ": " << std::hex << glossy;
    }
    CMini3D::setGloss(0.0f);
}

// Fog from 0 to 20 is half way at the quad: a drawn pass takes half of the red fog colour, a pass
// added to the frame fades to half instead of adding fog.
TEST_F(OpenGLShadingTest, FogTintsDrawnPassesAndFadesAddedOnes) {
    select("a.tga", 0);
    select("b.tga", 1);
    CMini3D::setFog(255, 0, 0, 0.0f, 20.0f);
    CMini3D::enableFog();
    setMultiTextureBlend(3);
    drawScreenQuad();
    std::vector<uint32_t> picture = show();
    EXPECT_TRUE(near(at(picture, 32, 24), 0xCF5068)) << std::hex << at(picture, 32, 24);

    beginFrame(kFrame);
    CMini3D::setLightColor(1.0f, 0.0f, 0.0f, 0);
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
    drawScreenQuad();
    picture = show();
    EXPECT_TRUE(near(at(picture, 32, 24), 0x804040)) << std::hex << at(picture, 32, 24);
    CMini3D::disableFog();
}

// An omni light 4 units in front of the quad's centre with range 8: its light falls off linearly
// with distance and with the angle it meets the surface at.
TEST_F(OpenGLShadingTest, OmniLightFallsOffAcrossTheQuad) {
    beginFrame(0);
    select("white.tga", 0);
    const SOmniLight light{{0.0f, 0.0f, 6.0f}, 8.0f, 0x00FFFFFF};
    CMini3D::setOmniLight(&light, 0, 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(10);
    drawScreenQuad();
    const std::vector<uint32_t> picture = show();

    const auto expectedAt = [](const int32_t px) {
        const float x = (static_cast<float>(px) + 0.5f - 32.0f) * kDepth / 32.0f;
        const float y = (24.0f - 24.5f) * kDepth / 32.0f;
        const float d = std::sqrt(x * x + y * y + 16.0f);
        return 255.0f * std::max(8.0f - d, 0.0f) / 8.0f * 4.0f / d;
    };
    int32_t previous = 256;
    for (int32_t px = 32; px < kWidth; px += 4) {
        const int32_t red = channel(at(picture, px, 24), 16);
        EXPECT_NEAR(red, expectedAt(px), 3.0) << "pixel " << px;
        EXPECT_LE(red, previous) << "the light fades away from its centre";
        previous = red;
    }
    EXPECT_GT(channel(at(picture, 32, 24), 16), 120);
    EXPECT_EQ(at(picture, 60, 24), 0u) << "out of the light's range";
    EXPECT_TRUE(near(at(picture, 31, 24), at(picture, 32, 24), 2)) << "symmetric about the centre";

    // Without the light the pass adds nothing.
    beginFrame(0);
    CMini3D::setOmniLight(nullptr, 0, 0);
    drawScreenQuad();
    EXPECT_EQ(at(show(), 32, 24), 0u);
}

// Quarters of red, green, blue and white, top left first.
std::vector<uint32_t> quarterTexels() {
    std::vector<uint32_t> texels(16);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            constexpr uint32_t kQuarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
            texels[static_cast<size_t>(y * 4 + x)] = kQuarters[(x / 2) + 2 * (y / 2)];
        }
    }
    return texels;
}

// A projector at position p looking along +z with projection scale s, as the portal lights build it.
void setProjector(const CVector& p, const float s, const float nearLimit, const float farLimit) {
    const float worldToLight[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, -p.x * s, -p.y * s, -p.z, 1};
    CMini3D::setTransformW2L(worldToLight, nearLimit, farLimit);
}

TEST_F(OpenGLShadingTest, ProjectedTextureLandsWhereTheLightsTransformPutsIt) {
    beginFrame(0);
    addTexelTexture("quarters.tga", quarterTexels(), 4);
    select("quarters.tga", 0);
    // From (2, 1, 0) with scale 2 the frustum holds x -3..7 and y -4..6 at depth 10: screen x
    // 22.4..54.4 and y 4.8..36.8, its quarters meeting at (38.4, 20.8).
    setProjector(CVector{2.0f, 1.0f, 0.0f}, 2.0f, 1.0f, 1024.0f);
    CMini3D::setRenderFlags(1216);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(8);
    drawScreenQuad();
    std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 28, 10), 0x00FF0000u);
    EXPECT_EQ(at(picture, 48, 10), 0x0000FF00u);
    EXPECT_EQ(at(picture, 28, 30), 0x000000FFu);
    EXPECT_EQ(at(picture, 48, 30), 0x00FFFFFFu);
    EXPECT_EQ(at(picture, 15, 20), 0u) << "left of the frustum";
    EXPECT_EQ(at(picture, 48, 42), 0u) << "below the frustum";
    EXPECT_EQ(at(picture, 60, 10), 0u) << "right of the frustum";

    // A far limit short of the surface projects nothing.
    beginFrame(0);
    setProjector(CVector{2.0f, 1.0f, 0.0f}, 2.0f, 1.0f, 9.0f);
    drawScreenQuad();
    picture = show();
    EXPECT_EQ(at(picture, 28, 10), 0u);
    EXPECT_EQ(at(picture, 48, 30), 0u);

    // Flag 0x400 alone projects in plain mode too.
    beginFrame(0);
    setMultiTextureBlend(0);
    setProjector(CVector{2.0f, 1.0f, 0.0f}, 2.0f, 1.0f, 1024.0f);
    drawScreenQuad();
    picture = show();
    EXPECT_EQ(at(picture, 48, 10), 0x0000FF00u);
    EXPECT_EQ(at(picture, 15, 20), 0u);
}

// A floor at y = -5 from behind the eye to far ahead, as two triangles, and a projector 5 above it
// at (0, 0, 20) looking straight down with scale 1: its frustum meets the floor in x -5..5 and z
// 15..25, on the screen x 24..40 (at z = 20) and y 30.4..34.7. Only there does the projection land.
TEST_F(OpenGLShadingTest, ProjectionOnALargeFloorLandsWhereTheFrustumMeetsIt) {
    const std::vector<uint32_t> picture = projectOntoFloor({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -20, 0, 1});
    EXPECT_EQ(at(picture, 32, 32), kTextureA & 0x00FFFFFFu) << "under the projector";
    EXPECT_EQ(at(picture, 26, 32), kTextureA & 0x00FFFFFFu) << "under the projector, left";
    EXPECT_EQ(at(picture, 38, 31), kTextureA & 0x00FFFFFFu) << "under the projector, right";
    EXPECT_EQ(at(picture, 10, 32), 0u) << "left of the frustum";
    EXPECT_EQ(at(picture, 32, 44), 0u) << "nearer than the frustum";
    EXPECT_EQ(at(picture, 32, 28), 0u) << "beyond the frustum";
}

// A projector 5 above the floor at (0, 0, -5), behind the eye, looking down with scale 0.2: its
// frustum meets the floor in x -25..25 and z -30..20, from behind the eye to screen row 32.
TEST_F(OpenGLShadingTest, ProjectionReachingBehindTheEyeLandsOnTheFloorInFront) {
    const std::vector<uint32_t> picture = projectOntoFloor({0.2f, 0, 0, 0, 0, 0, -1, 0, 0, 0.2f, 0, 0, 0, 1, 0, 1});
    EXPECT_EQ(at(picture, 32, 40), kTextureA & 0x00FFFFFFu) << "under the projector";
    EXPECT_EQ(at(picture, 4, 46), kTextureA & 0x00FFFFFFu) << "under the projector, bottom left";
    EXPECT_EQ(at(picture, 60, 36), kTextureA & 0x00FFFFFFu) << "under the projector, right";
    EXPECT_EQ(at(picture, 32, 30), 0u) << "beyond the frustum";
}

// A silhouette opaque black on its left half and clear on its right, projected with mode 8 and
// destination blend 5 at alpha 0.5: the frame is halved under the silhouette and kept elsewhere.
TEST_F(OpenGLShadingTest, ShadowProjectionDarkensOnlyUnderTheSilhouette) {
    beginFrame(0x808080);
    std::vector<uint32_t> silhouette(16, 0x00000000);
    for (int32_t y = 0; y < 4; ++y) {
        silhouette[static_cast<size_t>(y * 4)] = 0xFF000000;
        silhouette[static_cast<size_t>(y * 4 + 1)] = 0xFF000000;
    }
    addTexelTexture("silhouette.tga", silhouette, 4);
    select("silhouette.tga", 0);
    setProjector(CVector{0.0f, 0.0f, 0.0f}, 2.0f, 1.0f, 1024.0f);
    CMini3D::setRenderFlags(1216);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(5);
    setMultiTextureBlend(8);
    CMini3D::setAlpha(0.5f);
    drawScreenQuad();
    const std::vector<uint32_t> picture = show();
    EXPECT_TRUE(near(at(picture, 24, 24), 0x404040)) << std::hex << at(picture, 24, 24);
    EXPECT_EQ(at(picture, 40, 24), 0x00808080u) << "clear silhouette";
    EXPECT_EQ(at(picture, 8, 24), 0x00808080u) << "outside the projector";
}

// The engine's path: a bump-mapped model packet whose normal map is a ridge, lit from the left and
// the front. The base pass lights the whole quad alike; the bump pass adds light where the ridge
// faces the light.
TEST_F(OpenGLShadingTest, BumpPassLightsTheSideFacingTheLight) {
    beginFrame(0);
    bumpMapFlag = 1;
    addColourTexture("grey.tga", 0xFF404040);
    addTexelTexture("ridge.tga", modelwriter::ridgeNormalMap(8, 1.0f), 8);
    addTexelTexture("gloss.tga", modelwriter::glossMap(8, 128), 8);
    modelwriter::SModelDesc desc;
    modelwriter::SPartDesc part;
    part.name = "bumped";
    part.mesh = modelwriter::bumpedQuadMesh(5.0f, kDepth, "grey.tga", "ridge.tga", "gloss.tga");
    desc.parts = {part};
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    folder.write("models/bumped.smb", modelwriter::smbBinary(desc));
    CKeyFramedModelInstance instance;
    instance.setName("bumped");
    instance.preCache();
    CSimpleModel* const mesh = instance.getModelPtr()->parts[0];
    ASSERT_NE(mesh->renderPacket, nullptr);
    EXPECT_EQ(mesh->renderPacket->vertexType, 6);
    EXPECT_NE(mesh->renderPacket->vertexBuffer, 0u);
    EXPECT_EQ(shaderSupport, 1) << "the back end answered at the packet's load";

    CMini3D::enableLighting(1);
    CMini3D::setAmbientLightColor(0.25f, 0.25f, 0.25f);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    CMini3D::setLightVector(CVector{1.0f, 0.0f, 1.0f}, 1.0f, 0);
    mesh->renderWithMaterial();
    const std::vector<uint32_t> picture = show();
    const int32_t left = channel(at(picture, 24, 24), 8);
    const int32_t right = channel(at(picture, 40, 24), 8);
    // Base pass: 0x40 x (0.25 + 0.707); the bump pass adds 0x40 on the left and nothing on the right.
    EXPECT_NEAR(right, 61, 4);
    EXPECT_GE(left, right + 50) << "the side facing the light is brighter";
    EXPECT_EQ(gMultiTextureBlendMode, 0);

    releaseKeyFramedModels();
    bumpMapFlag = 0;
}

// Lists drawn in a bump mode without a tangent basis light per pixel by their normals alone.
TEST_F(OpenGLShadingTest, BasisListsUseTheirTangentsAndPlainListsTheirNormals) {
    beginFrame(0);
    addTexelTexture("ridge.tga", modelwriter::ridgeNormalMap(8, 1.0f), 8);
    select("white.tga", 0);
    select("ridge.tga", 1);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    CMini3D::setLightVector(CVector{1.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
    SScreenQuad quad = screenQuad();
    CMini3D::polyList(quad.basis, 4, quad.indices, 2);
    std::vector<uint32_t> picture = show();
    EXPECT_GT(channel(at(picture, 16, 24), 8), 240) << "left of the ridge faces the light";
    EXPECT_LT(channel(at(picture, 48, 24), 8), 8) << "right of the ridge faces away";

    beginFrame(0);
    CMini3D::polyList(quad.vertices, 4, quad.indices, 2);
    picture = show();
    EXPECT_NEAR(channel(at(picture, 16, 24), 8), 180, 4) << "cos 45 degrees on both sides";
    EXPECT_NEAR(channel(at(picture, 48, 24), 8), 180, 4);
}

// A light map black on its left half and white on its right, on stage 3.
void addHalvesLightMap() {
    std::vector<uint32_t> halves(16, 0xFFFFFFFF);
    for (int32_t y = 0; y < 4; ++y) {
        halves[static_cast<size_t>(y * 4)] = 0xFF000000;
        halves[static_cast<size_t>(y * 4 + 1)] = 0xFF000000;
    }
    addTexelTexture("halves.tga", halves, 4);
}

// Mode 9 multiplies the base by the light map at the light-map coordinates: the basis vertices'
// second coordinates, or the normal's x and y of plain vertices made from them.
TEST_F(OpenGLShadingTest, RoomModeLightsTheBaseByTheLightMap) {
    addHalvesLightMap();
    select("a.tga", 0);
    select("halves.tga", 3);
    setMultiTextureBlend(9);
    SScreenQuad quad = screenQuad();
    CMini3D::polyList(quad.basis, 4, quad.indices, 2);
    std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 16, 24), 0u) << "dark half of the light map";
    EXPECT_TRUE(near(at(picture, 48, 24), kTextureA & 0xFFFFFF)) << std::hex << at(picture, 48, 24);

    beginFrame(kFrame);
    for (SVertex& vertex : quad.vertices) {
        vertex.nx = vertex.u;
        vertex.ny = vertex.v;
        vertex.nz = 1.0f;
    }
    CMini3D::polyList(quad.vertices, 4, quad.indices, 2);
    picture = show();
    EXPECT_EQ(at(picture, 16, 24), 0u);
    EXPECT_TRUE(near(at(picture, 48, 24), kTextureA & 0xFFFFFF)) << std::hex << at(picture, 48, 24);
}

// Mode 17 adds the normal map's relief lit by light 0 at the bump strength (the alpha): with light
// from the left and front the ridge's left side gains 0.5 x (1 - cos 45) and its right loses 0.5 x
// cos 45.
TEST_F(OpenGLShadingTest, RoomBumpModeShowsTheReliefOfTheNormalMap) {
    addTexelTexture("ridge.tga", modelwriter::ridgeNormalMap(8, 1.0f), 8);
    select("a.tga", 0);
    select("ridge.tga", 1);
    CMini3D::setLightVector(CVector{1.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::setAlpha(0.5f);
    setMultiTextureBlend(17);
    SScreenQuad quad = screenQuad();
    CMini3D::polyList(quad.basis, 4, quad.indices, 2);
    const std::vector<uint32_t> picture = show();
    EXPECT_TRUE(near(at(picture, 16, 24), 0x9349DC, 4)) << std::hex << at(picture, 16, 24);
    EXPECT_TRUE(near(at(picture, 48, 24), 0x53297C, 4)) << std::hex << at(picture, 48, 24);
}

// Mode 14 lights the normal map by the omni light: from the left, the ridge's right side turns
// away and gets nothing, which the flat surface would not.
TEST_F(OpenGLShadingTest, GlowBumpModeLightsTheNormalMapByTheOmniLight) {
    beginFrame(0);
    addTexelTexture("ridge.tga", modelwriter::ridgeNormalMap(8, 1.0f), 8);
    select("ridge.tga", 1);
    const SOmniLight light{{-6.0f, 0.0f, 8.0f}, 20.0f, 0x00FFFFFF};
    CMini3D::setOmniLight(&light, 0, 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(14);
    SScreenQuad quad = screenQuad();
    CMini3D::polyList(quad.basis, 4, quad.indices, 2);
    std::vector<uint32_t> picture = show();
    EXPECT_GT(channel(at(picture, 24, 24), 8), 150) << "left side faces the light";
    EXPECT_LT(channel(at(picture, 40, 24), 8), 4) << "right side turns away";

    beginFrame(0);
    CMini3D::polyList(quad.vertices, 4, quad.indices, 2);
    picture = show();
    EXPECT_GT(channel(at(picture, 40, 24), 8), 20) << "the flat surface takes the light there";
}

// Bad values reach the exports: each gives its failure answer (nothing drawn or the state kept),
// and drawing afterwards leaves no OpenGL error.
TEST_F(OpenGLShadingTest, BadInputIsRefusedWithoutErrors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SOmniLight badRange{{0.0f, 0.0f, 6.0f}, -1.0f, 0x00FFFFFF};
    const SOmniLight badPosition{{nan, 0.0f, 6.0f}, 8.0f, 0x00FFFFFF};
    float badMatrix[16] = {};
    badMatrix[5] = nan;
    APIDLLsetOmniLight(nullptr, 1, 2);
    APIDLLsetOmniLight(&badRange, 0, 0);
    APIDLLsetOmniLight(&badPosition, 0, 0);
    APIDLLsetTransformW2L(nullptr, 1.0f, 2.0f);
    APIDLLsetTransformW2L(badMatrix, nan, nan);
    APIDLLsetTransformO2W(nullptr);
    APIDLLsetTransformO2W(badMatrix);
    APIDLLsetGloss(nan);
    APIDLLsetGloss(7.0f);
    APIDLLsetSrcBlend(-3);
    APIDLLsetLightConstants(nan, nan, nan, 1.0f);
    APIDLLpolyListBasis(nullptr, 4, nullptr, 2, 0xC5);
    APIDLLrenderVertexBufferBasis(12345, 4, nullptr, 2, 0xC5);
    uint16_t outside[3] = {0, 1, 999};
    SScreenQuad quad = screenQuad();
    APIDLLpolyListBasis(quad.basis, 4, outside, 1, 0xC5);
    select("white.tga", 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    for (const int32_t mode : {-7, 0, 2, 3, 4, 7, 8, 9, 10, 11, 14, 15, 16, 17, 1000}) {
        setMultiTextureBlend(mode);
        CMini3D::setRenderFlags(mode == 8 ? 1216 : 192);
        drawScreenQuad();
        CMini3D::polyList(quad.basis, 4, quad.indices, 2);
        uintptr_t mesh = 0;
        int32_t state = 0;
        APIDLLrenderOptimizedMesh(&mesh, &state, quad.vertices, 4, quad.indices, 2, nullptr, 0xC5);
        APIDLLfreeOptimizedMesh(mesh);
        EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR)) << "mode " << mode;
    }
    CMini3D::setRenderFlags(192);
    setMultiTextureBlend(10);
    beginFrame(0);
    drawScreenQuad();
    EXPECT_EQ(at(show(), 32, 24), 0u) << "no omni light was taken from the bad records";
    EXPECT_EQ(APIDLLhasShaderSupport(), 1);
}

}  // namespace
