// The OpenGL back end's render states read back from drawn frames: alpha, stencil and culling.
#include "GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>
#include <string>
#include <vector>

// Render states of the OpenGL back end read back from drawn frames, at the game's own state: cull
// mode 0 keeps the triangles that run clockwise on the screen, and the game's geometry is wound so.

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// Untextured, the vertex colour.
constexpr int32_t kShadeVertexColour = 0x204;

// A screen square of the given colour, corners clockwise from the top left.
std::array<SVertexD3DTL, 4> screenSquare(const float x, const float y, const float size, const uint32_t colour) {
    return {SVertexD3DTL{x, y, 5.0f, 0.2f, colour, 0, 0.0f, 0.0f},
            SVertexD3DTL{x + size, y, 5.0f, 0.2f, colour, 0, 1.0f, 0.0f},
            SVertexD3DTL{x + size, y + size, 5.0f, 0.2f, colour, 0, 1.0f, 1.0f},
            SVertexD3DTL{x, y + size, 5.0f, 0.2f, colour, 0, 0.0f, 1.0f}};
}

uint16_t gSquareIndices[6] = {0, 1, 2, 0, 2, 3};

void drawSquare(const float x, const float y, const float size, const uint32_t colour) {
    std::array<SVertexD3DTL, 4> square = screenSquare(x, y, size, colour);
    CMini3D::polyList(square.data(), 4, gSquareIndices, 2);
}

// The main window of 64 x 48 with the OpenGL back end in a 32-bit mode; each test begins a black
// frame with the layer at its defaults and the test camera.
class OpenGLRenderStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openMainWindowAt(kWidth, kHeight)); }

    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRendererAt(kWidth, kHeight)) << "OpenGL through Mesa's EGL is needed";
        restoreLayerDefaults();
        useTestCamera();
        CMini3D::setCullMode(kCullCounterClockwise);
        CMini3D::setShadeFlags(kShadeVertexColour);
        beginBlackFrame();
    }
    void TearDown() override {
        CMini3D::setStencilEnable(0);
        CMini3D::setAlphaRef(0);
        restoreLayerDefaults();
        resetRendererBinding();
    }

    static void beginBlackFrame() {
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    }
    static std::vector<uint32_t> show() {
        CMini3D::endScene();
        CMini3D::present();
        return readWindowPixels(kWidth, kHeight);
    }
};

// ---- alpha test ----

struct SAlphaRefCase {
    int32_t reference;
    bool drawn[4];  // squares of vertex alpha 31, 32, 33 and 255
};

class AlphaReferenceTest : public OpenGLRenderStateTest, public ::testing::WithParamInterface<SAlphaRefCase> {};

// Pixels whose alpha is below the reference are not drawn, those at it are; reference 0 draws them
// all. The squares are drawn unblended, so a drawn pixel shows its colour whole.
TEST_P(AlphaReferenceTest, PixelsBelowTheReferenceAreNotDrawn) {
    const SAlphaRefCase c = GetParam();
    CMini3D::setRenderFlags(0);
    CMini3D::setAlphaRef(c.reference);
    const uint32_t alphas[4] = {31, 32, 33, 255};
    for (int32_t i = 0; i < 4; ++i) {
        drawSquare(2.0f + 16.0f * static_cast<float>(i), 16.0f, 14.0f, alphas[i] << 24 | 0x00FFFFFFu);
    }
    const std::vector<uint32_t> picture = show();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(at(picture, 9 + 16 * i, 23), c.drawn[i] ? 0x00FFFFFFu : 0u)
            << "alpha " << alphas[i] << " against reference " << c.reference;
    }
}

INSTANTIATE_TEST_SUITE_P(References, AlphaReferenceTest,
                         ::testing::Values(SAlphaRefCase{0, {true, true, true, true}},
                                           SAlphaRefCase{32, {false, true, true, true}},
                                           SAlphaRefCase{250, {false, false, false, true}}),
                         [](const ::testing::TestParamInfo<SAlphaRefCase>& info) {
                             return "Reference" + std::to_string(info.param.reference);
                         });

// ---- stencil ----

// Stencil comparisons and operations take Direct3D's numbers, against the reference 1.
constexpr int32_t kStencilNever = 1;
constexpr int32_t kStencilLess = 2;
constexpr int32_t kStencilEqual = 3;
constexpr int32_t kStencilLessEqual = 4;
constexpr int32_t kStencilGreater = 5;
constexpr int32_t kStencilNotEqual = 6;
constexpr int32_t kStencilGreaterEqual = 7;
constexpr int32_t kStencilAlways = 8;
constexpr int32_t kStencilKeep = 1;
constexpr int32_t kStencilZero = 2;
constexpr int32_t kStencilReplace = 3;
constexpr int32_t kStencilIncrementClamped = 4;
constexpr int32_t kStencilDecrementClamped = 5;
constexpr int32_t kStencilInvert = 6;
constexpr int32_t kStencilIncrementWrapping = 7;
constexpr int32_t kStencilDecrementWrapping = 8;

// Draws a black square with the stencil test always passing, once per operation in turn.
void markStencil(const float x, const float y, const float size, const std::vector<int32_t>& operations) {
    CMini3D::setStencilEnable(1);
    CMini3D::setStencilFunc(kStencilAlways);
    for (const int32_t operation : operations) {
        CMini3D::setStencilPass(operation);
        drawSquare(x, y, size, 0xFF000000u);
    }
    CMini3D::setStencilPass(kStencilKeep);
}

class OpenGLStencilTest : public OpenGLRenderStateTest {
protected:
    void SetUp() override {
        OpenGLRenderStateTest::SetUp();
        // No depth test: every drawn pixel runs the stencil's pass operation.
        CMini3D::setRenderFlags(0);
    }
};

struct SComparisonCase {
    const char* name;
    int32_t comparison;
    bool passes[3];  // where the stencil holds 0, 1 and 2
};

// Three squares hold the stencil values 0, 1 and 2; a white square over all of them shows where
// the comparison of the reference 1 with the stored value passes.
TEST_F(OpenGLStencilTest, ComparisonsTestTheReferenceAgainstTheStoredValue) {
    const SComparisonCase cases[] = {
        {"never", kStencilNever, {false, false, false}},
        {"less", kStencilLess, {false, false, true}},
        {"equal", kStencilEqual, {false, true, false}},
        {"less or equal", kStencilLessEqual, {false, true, true}},
        {"greater", kStencilGreater, {true, false, false}},
        {"not equal", kStencilNotEqual, {true, false, true}},
        {"greater or equal", kStencilGreaterEqual, {true, true, false}},
        {"always", kStencilAlways, {true, true, true}},
    };
    markStencil(24.0f, 16.0f, 16.0f, {kStencilReplace});
    markStencil(44.0f, 16.0f, 16.0f, {kStencilReplace, kStencilIncrementClamped});
    for (const SComparisonCase& c : cases) {
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearWithCurrentColour);
        CMini3D::setStencilEnable(1);
        CMini3D::setStencilFunc(c.comparison);
        drawSquare(0.0f, 8.0f, 64.0f, 0xFFFFFFFFu);
        const std::vector<uint32_t> picture = show();
        for (int32_t value = 0; value < 3; ++value) {
            EXPECT_EQ(at(picture, 12 + 20 * value, 24), c.passes[value] ? 0x00FFFFFFu : 0u)
                << c.name << " where the stencil holds " << value;
        }
        CMini3D::beginScene();
    }
}

// What a stored value is, told by three comparisons with the reference 1.
enum class EStencilValue { zero, one, twoOrMore };

struct SOperationCase {
    const char* name;
    std::vector<int32_t> operations;
    EStencilValue result;
};

// Each square of the frame runs its own operations over a cleared stencil; then a red square
// passes where 1 > the value (0), a green one where they are equal and a blue one where 1 < it.
TEST_F(OpenGLStencilTest, PassOperationsChangeTheStoredValue) {
    const std::vector<SOperationCase> cases = {
        {"keep", {kStencilKeep}, EStencilValue::zero},
        {"replace", {kStencilReplace}, EStencilValue::one},
        {"zero", {kStencilReplace, kStencilZero}, EStencilValue::zero},
        {"increment clamped", {kStencilIncrementClamped, kStencilIncrementClamped}, EStencilValue::twoOrMore},
        {"increment clamped stays at 255",
         {kStencilInvert, kStencilIncrementClamped, kStencilIncrementWrapping},
         EStencilValue::zero},
        {"decrement clamped stays at 0", {kStencilDecrementClamped}, EStencilValue::zero},
        {"decrement clamped", {kStencilReplace, kStencilDecrementClamped}, EStencilValue::zero},
        {"increment wrapping", {kStencilIncrementWrapping}, EStencilValue::one},
        {"increment wrapping passes 255", {kStencilInvert, kStencilIncrementWrapping}, EStencilValue::zero},
        {"decrement wrapping passes 0", {kStencilDecrementWrapping}, EStencilValue::twoOrMore},
        {"decrement wrapping", {kStencilReplace, kStencilDecrementWrapping}, EStencilValue::zero},
        {"invert", {kStencilReplace, kStencilInvert}, EStencilValue::twoOrMore},
    };
    // Twelve 10-pixel squares, six to a row.
    const auto corner = [](const size_t i) {
        return std::pair<float, float>{2.0f + 10.0f * static_cast<float>(i % 6), 4.0f + 20.0f * static_cast<float>(i / 6)};
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto [x, y] = corner(i);
        markStencil(x, y, 10.0f, cases[i].operations);
    }
    CMini3D::setStencilEnable(1);
    const std::pair<int32_t, uint32_t> probes[3] = {
        {kStencilGreater, 0xFFFF0000u}, {kStencilEqual, 0xFF00FF00u}, {kStencilLess, 0xFF0000FFu}};
    for (const auto& [comparison, colour] : probes) {
        CMini3D::setStencilFunc(comparison);
        drawSquare(0.0f, 0.0f, 64.0f, colour);
    }
    const std::vector<uint32_t> picture = show();
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto [x, y] = corner(i);
        const uint32_t expected = cases[i].result == EStencilValue::zero  ? 0x00FF0000u
                                  : cases[i].result == EStencilValue::one ? 0x0000FF00u
                                                                          : 0x000000FFu;
        EXPECT_EQ(at(picture, static_cast<int32_t>(x) + 5, static_cast<int32_t>(y) + 5), expected) << cases[i].name;
    }
}

// A disabled stencil test draws everywhere whatever the comparison says.
TEST_F(OpenGLStencilTest, DisabledTestDrawsEverywhere) {
    markStencil(24.0f, 16.0f, 16.0f, {kStencilReplace});
    CMini3D::setStencilFunc(kStencilNever);
    CMini3D::setStencilEnable(0);
    drawSquare(0.0f, 8.0f, 64.0f, 0xFFFFFFFFu);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 12, 24), 0x00FFFFFFu);
    EXPECT_EQ(at(picture, 32, 24), 0x00FFFFFFu);
}

// ---- white textures ----

// How the texture selected on stage 0 came to be: made white, then perhaps freed or refilled.
struct SWhiteTextureCase {
    const char* what;
    // Freed after it was made, and a red texture made after it (the card may give it the same name).
    bool freedForRed;
    // Filled again with red under its own name.
    bool refilledRed;
    uint32_t expected;
};

class WhiteTextureTest : public OpenGLRenderStateTest, public ::testing::WithParamInterface<SWhiteTextureCase> {};

// A textured square of vertex colour (0x40, 0x80, 0xC0) over the texture that is selected last:
// a white texture shows the vertex colour, a red one that took its place only the red of it.
TEST_P(WhiteTextureTest, TexturedSquareShowsTheTexelsNowSelected) {
    const SWhiteTextureCase c = GetParam();
    initTextureCache(1024);
    addColourTexture("white.tga", 0xFFFFFFFFu);
    STextureRef white{kTextureRefTag, 0, "white.tga"};
    STextureRef red{kTextureRefTag, 0, "red.tga"};
    STextureRef* selected = &white;
    if (c.freedForRed) {
        freeTexture(&white);
        addColourTexture("red.tga", 0xFFFF0000u);
        selected = &red;
    }
    if (c.refilledRed) {
        addColourTexture("white.tga", 0xFFFF0000u);
    }
    selectTexture(selected, 0);
    CMini3D::setShadeFlags(kDefaultShadeFlags);
    CMini3D::setRenderFlags(0);
    drawSquare(16.0f, 8.0f, 32.0f, 0xFF4080C0u);
    const std::vector<uint32_t> picture = show();
    killTextureCache();
    EXPECT_EQ(at(picture, 32, 24), c.expected) << c.what;
    EXPECT_EQ(at(picture, 8, 24), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Textures, WhiteTextureTest,
                         ::testing::Values(SWhiteTextureCase{"white", false, false, 0x004080C0u},
                                           SWhiteTextureCase{"white freed, red made", true, false, 0x00400000u},
                                           SWhiteTextureCase{"white refilled with red", false, true, 0x00400000u}));

// ---- leaving and regaining the foreground ----

// The program in the background and back: the frame keeps its mode, the textures come back to the
// card and the next frame draws as before.
TEST_F(OpenGLRenderStateTest, FramesDrawAsBeforeAfterTheBackground) {
    initTextureCache(1024);
    addColourTexture("red.tga", 0xFFFF0000u);
    STextureRef red{kTextureRefTag, 0, "red.tga"};
    const auto drawTexturedSquare = [&red](const float x, const float y) {
        selectTexture(&red, 0);
        CMini3D::setShadeFlags(kDefaultShadeFlags);
        drawSquare(x, y, 20.0f, 0xFFFFFFFFu);
    };
    drawTexturedSquare(4.0f, 4.0f);
    ASSERT_EQ(at(show(), 14, 14), 0x00FF0000u);

    videoSave();
    EXPECT_EQ(hardwareActive, 0) << "the back end does not draw in the background";
    videoRestore();
    ASSERT_EQ(hardwareActive, 1);
    beginBlackFrame();
    drawTexturedSquare(36.0f, 20.0f);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 46, 30), 0x00FF0000u) << "the texture is on the card again";
    EXPECT_EQ(at(picture, 14, 14), 0u) << "a new frame was drawn";
    ASSERT_EQ(lockFrame(), 1) << "the mode is still set";
    EXPECT_EQ(reinterpret_cast<uint32_t*>(frameRows[30])[46] & 0x00FFFFFFu, 0x00FF0000u);
    unlockFrame(1);
    killTextureCache();
}

// ---- transforms ----

// The six faces of a cube of half size 1, each in its own colour, wound clockwise as seen from
// outside on the screen.
struct SCube {
    std::vector<SVertexD3DL> vertices;
    std::vector<uint16_t> indices;
};

SCube colouredCube() {
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    SCube cube;
    for (int32_t face = 0; face < 6; ++face) {
        const int32_t axis = face / 2;
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        float normal[3] = {0.0f, 0.0f, 0.0f};
        normal[axis] = sign;
        float u[3] = {0.0f, 0.0f, 0.0f};
        float v[3] = {0.0f, 0.0f, 0.0f};
        u[(axis + 1) % 3] = 1.0f;
        v[(axis + 2) % 3] = 1.0f;
        const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        CVector points[4];
        for (int32_t k = 0; k < 4; ++k) {
            points[k] = CVector{normal[0] + corners[k][0] * u[0] + corners[k][1] * v[0],
                                normal[1] + corners[k][0] * u[1] + corners[k][1] * v[1],
                                normal[2] + corners[k][0] * u[2] + corners[k][1] * v[2]};
        }
        // With x right, y up and z into the screen, a face runs clockwise on the screen when seen
        // from outside if (p1 - p0) x (p2 - p0) points outwards.
        const CVector a = points[1] - points[0];
        const CVector b = points[2] - points[0];
        const CVector cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        if (cross.x * normal[0] + cross.y * normal[1] + cross.z * normal[2] < 0.0f) {
            std::swap(points[1], points[3]);
        }
        const uint16_t base = static_cast<uint16_t>(cube.vertices.size());
        for (const CVector& p : points) {
            cube.vertices.push_back(SVertexD3DL{p.x, p.y, p.z, 0, colours[face], 0, 0.0f, 0.0f});
        }
        for (const uint16_t k : {0, 1, 2, 0, 2, 3}) {
            cube.indices.push_back(static_cast<uint16_t>(base + k));
        }
    }
    return cube;
}

// A pixel's colour as which of red, green and blue are at least half on.
int32_t colourClass(const uint32_t colour) {
    return ((colour >> 16 & 255) >= 128 ? 4 : 0) | ((colour >> 8 & 255) >= 128 ? 2 : 0) | ((colour & 255) >= 128 ? 1 : 0);
}

// Pixels whose colour class differs between the pictures lie on an edge of the other picture: its
// 3 x 3 neighbourhood there holds this pixel's class and another one.
void expectSamePictureWithinAPixel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
    int32_t differing = 0;
    int32_t covered = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t inA = colourClass(at(a, x, y));
            covered += inA != 0 ? 1 : 0;
            if (inA == colourClass(at(b, x, y))) {
                continue;
            }
            ++differing;
            bool sawSame = false;
            bool sawOther = false;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx;
                    const int32_t ny = y + dy;
                    const int32_t there = nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight ? 0 : colourClass(at(b, nx, ny));
                    (there == inA ? sawSame : sawOther) = true;
                }
            }
            EXPECT_TRUE(sawSame && sawOther) << what << ": " << x << ", " << y << " is more than a pixel off";
        }
    }
    EXPECT_GT(covered, 300) << what;
    EXPECT_LT(differing, covered / 4) << what;
}

// A turned and moved cube seen by a turned and moved camera through a narrower projection into an
// offset viewport: the back end draws the faces the layer's own software path draws, where it
// draws them.
TEST_F(OpenGLRenderStateTest, TurnedModelAndCameraProjectAsTheSoftwarePathDoes) {
    CMini3D::setProjectionScale(1.3f);
    CMini3D::setViewport(6.0f, 4.0f, 58.0f, 44.0f);
    CMini3D::setCameraPosition(CVector{2.0f, 0.8f, -1.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setAngles(CVector{0.1f, 0.25f, -0.08f}));
    CMini3D::pushTransform(CMatrix{}.setAngles(CVector{0.6f, 0.8f, 0.0f}), CVector{0.6f, 0.0f, 4.5f});
    SCube cube = colouredCube();
    const int32_t triangles = static_cast<int32_t>(cube.indices.size() / 3);
    const auto drawCube = [&cube, triangles] {
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        CMini3D::polyList(cube.vertices.data(), static_cast<int32_t>(cube.vertices.size()), cube.indices.data(),
                          triangles);
    };
    drawCube();
    const std::vector<uint32_t> openGL = show();

    CMini3D::beginScene();
    ASSERT_EQ(CMini3D::begin2D(), 1);
    ASSERT_EQ(hardwareActive, 0) << "the software path draws into the lent frame";
    drawCube();
    CMini3D::end2D();
    const std::vector<uint32_t> software = show();
    CMini3D::popMatrix();

    std::set<int32_t> faces;
    for (const uint32_t pixel : openGL) {
        if (colourClass(pixel) != 0) {
            faces.insert(colourClass(pixel));
        }
    }
    EXPECT_EQ(faces.size(), 3u) << "three faces of the turned cube face the camera";
    EXPECT_EQ(colourClass(at(openGL, 6, 4)), 0);
    expectSamePictureWithinAPixel(software, openGL, "software against OpenGL");
    expectSamePictureWithinAPixel(openGL, software, "OpenGL against software");
}

// ---- object-to-world ----

// Where a model is drawn from: the world origin (no pushes), or a chain of model transforms, each
// placed in the one before it.
struct SPlacement {
    const char* name;
    std::vector<std::pair<CVector, CVector>> pushes;  // angles and position
};

// A world point or direction in the coordinates of the placement's innermost model.
CVector intoPlacement(const SPlacement& placement, CVector v, const bool direction) {
    for (const auto& [angles, position] : placement.pushes) {
        CMatrix model;
        model.setAngles(angles);
        const CVector local = direction ? v : v - position;
        model.transformTransposed(v, local);
    }
    return v;
}

// A square of half size 4 around (1.5, 0.5, 9), turned to face the camera at a slant, its corners
// running clockwise on the screen; the vertices are in the placement's model coordinates.
std::array<SVertex, 4> worldSquare(const SPlacement& placement) {
    const CVector centre{1.5f, 0.5f, 9.0f};
    CMatrix turn;
    turn.setAngles(CVector{0.3f, -0.9f, 0.0f});
    CVector right;
    CVector up;
    CVector normal;
    turn.transform(right, CVector{1.0f, 0.0f, 0.0f});
    turn.transform(up, CVector{0.0f, 1.0f, 0.0f});
    turn.transform(normal, CVector{0.0f, 0.0f, -1.0f});
    const CVector modelNormal = intoPlacement(placement, normal, true);
    const float corners[4][2] = {{-4.0f, 4.0f}, {4.0f, 4.0f}, {4.0f, -4.0f}, {-4.0f, -4.0f}};
    std::array<SVertex, 4> square;
    for (size_t i = 0; i < 4; ++i) {
        const CVector world = centre + right * corners[i][0] + up * corners[i][1];
        const CVector p = intoPlacement(placement, world, false);
        square[i] = SVertex{p.x, p.y, p.z, modelNormal.x, modelNormal.y, modelNormal.z, 0.0f, 0.0f};
    }
    return square;
}

// A 32 x 32 texture of 8 x 8 cells in red, green, blue and white, no two neighbours alike.
std::vector<uint32_t> cellTexels() {
    constexpr uint32_t kCells[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    std::vector<uint32_t> texels(32 * 32);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const int32_t cellY = y / 4;
            texels[static_cast<size_t>(y) * 32 + x] = kCells[(x / 4 + 2 * (cellY % 2) + cellY / 2) % 4];
        }
    }
    return texels;
}

// How a surface takes a world-fixed look: the reflection of the sphere map on stage 1 (mode 4), or
// the stage-0 texture cast by a projector (flag 0x400), on the back end or on the software path.
// The back end divides the projector's coordinates by its depth and the software path does not,
// so each has a projector scale that spreads a few cells over the square.
struct SWorldLookCase {
    const char* name;
    bool software;
    bool projected;
    float projectorScale;
};

class WorldLookTest : public OpenGLRenderStateTest, public ::testing::WithParamInterface<SWorldLookCase> {
protected:
    void SetUp() override {
        OpenGLRenderStateTest::SetUp();
        initTextureCache(1024);
        addColourTexture("white.tga", 0xFFFFFFFFu);
        addTexelTexture("cells.tga", cellTexels(), 32);
        CMini3D::setShadeFlags(kDefaultShadeFlags);
        // Unlit, so that the pictures show the look alone.
        CMini3D::enableLighting(0);
        // A moved and turned camera: the object-to-world matrix is more than the model transforms.
        CMini3D::setCameraPosition(CVector{0.5f, 0.3f, -1.0f});
        CMini3D::setCameraMatrix(CMatrix{}.setAngles(CVector{0.05f, 0.1f, 0.0f}));
    }
    void TearDown() override {
        setMultiTextureBlend(0);
        killTextureCache();
        CMini3D::enableLighting(1);
        OpenGLRenderStateTest::TearDown();
    }

    static void select(const char* const name, const int32_t stage) {
        STextureRef ref{kTextureRefTag, 0, {}};
        std::snprintf(ref.name, sizeof(ref.name), "%s", name);
        selectTexture(&ref, stage);
    }

    // The square drawn from the placement into a black frame.
    static std::vector<uint32_t> drawFrom(const SPlacement& placement) {
        const SWorldLookCase c = GetParam();
        CMini3D::beginScene();
        if (c.software) {
            EXPECT_EQ(CMini3D::begin2D(), 1);
            EXPECT_EQ(hardwareActive, 0) << "the software path draws into the lent frame";
        }
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
        if (placement.pushes.empty()) {
            CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        }
        for (const auto& [angles, position] : placement.pushes) {
            CMini3D::pushTransform(CMatrix{}.setAngles(angles), position);
        }
        if (c.projected) {
            // A projector at (0.5, 1, 0) looking along +z.
            const float k = c.projectorScale;
            const float worldToLight[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1, 0, -0.5f * k, -k, 0, 1};
            CMini3D::setTransformW2L(worldToLight, 1.0f, 1024.0f);
            CMini3D::setRenderFlags(kRenderProjectedTexture | kDefaultRenderFlags);
            select("cells.tga", 0);
        } else {
            select("white.tga", 0);
            select("cells.tga", 1);
            setMultiTextureBlend(4);
        }
        std::array<SVertex, 4> square = worldSquare(placement);
        CMini3D::polyList(square.data(), 4, gSquareIndices, 2);
        for (size_t i = 0; i < placement.pushes.size(); ++i) {
            CMini3D::popMatrix();
        }
        setMultiTextureBlend(0);
        CMini3D::setRenderFlags(kDefaultRenderFlags);
        if (c.software) {
            CMini3D::end2D();
        }
        return show();
    }
};

// The look of a surface depends on where it is in the world, not on the model transforms that put
// it there: the square drawn from turned and moved models comes out as when drawn at the origin.
TEST_P(WorldLookTest, SurfacesLookTheSameFromEveryModelPlacement) {
    const SPlacement origin{"at the world origin", {}};
    const SPlacement placements[] = {
        {"from a turned and moved model", {{CVector{0.4f, -0.7f, 0.3f}, CVector{1.5f, 0.5f, 9.0f}}}},
        {"from a model inside a turned parent",
         {{CVector{-0.2f, 2.5f, 0.1f}, CVector{-3.0f, 1.0f, 4.0f}},
          {CVector{0.9f, 0.3f, -1.2f}, CVector{2.0f, -1.0f, 0.5f}}}},
    };
    const std::vector<uint32_t> reference = drawFrom(origin);
    std::set<int32_t> classes;
    for (const uint32_t pixel : reference) {
        if (colourClass(pixel) != 0) {
            classes.insert(colourClass(pixel));
        }
    }
    EXPECT_GE(classes.size(), 3u) << "the look varies across the square";
    for (const SPlacement& placement : placements) {
        const std::vector<uint32_t> picture = drawFrom(placement);
        expectSamePictureWithinAPixel(picture, reference, placement.name);
        expectSamePictureWithinAPixel(reference, picture, placement.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, WorldLookTest,
                         ::testing::Values(SWorldLookCase{"ReflectionOnOpenGL", false, false, 0.0f},
                                           SWorldLookCase{"ProjectionOnOpenGL", false, true, 1.5f},
                                           SWorldLookCase{"ProjectionOnTheSoftwarePath", true, true, 0.05f}),
                         [](const ::testing::TestParamInfo<SWorldLookCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
