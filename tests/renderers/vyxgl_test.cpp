// The OpenGL back end drawing real frames: clears, locks, lists, texture uploads and models.
#include "GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/game/inivar.h"
#include "engine/2d.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/palette.h"
#include "engine/texture.h"
#include "platform/library.h"
#include "platform/video.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/models/modelwriter.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// These tests draw real frames through the OpenGL back end without a display: SDL's offscreen
// driver on Mesa's EGL.

namespace {

// The size of the window, the mode and the pictures read back. Many tests use literal positions
// that fit this size, such as (63, 47) for the last pixel, so it cannot change alone.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// The window's own picture, top row first, as 0x00RRGGBB.
std::vector<uint32_t> readWindow() {
    return readWindowPixels(kWidth, kHeight);
}

// The picture's first row is the top one, as in screen coordinates. Neither index is checked, so a
// computed position, like those from screenOf(), must lie within the frame.
uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// The main window, 64 x 48 in window mode, made before its OpenGL context so that the context's
// surface has that size; the OpenGL back end is bound to it and given the mode.
class OpenGLBackEndTest : public ::testing::Test {
protected:
    // The test framework runs this for each suite built on this fixture, the derived and
    // parameterised ones included, so the window is opened at this size for every one of them.
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    // An earlier binding is dropped before the new one is made. The context check comes last
    // because the context belongs to the window and is wanted by texture tests that never set a
    // mode.
    void SetUp() override {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRenderer()) << "OpenGL through Mesa's EGL is needed";
        ASSERT_TRUE(gMainWindow.window->hasGLContext());
    }
    void TearDown() override { resetRendererBinding(); }

    // Checks that the mode really took effect, since a refused mode would leave later drawing
    // without hardware. The assertions return from this helper only; the test goes on with the
    // failure recorded.
    void setMode(const int32_t bits) {
        setDisplayMode(kWidth, kHeight, bits);
        applyDisplayMode();
        ASSERT_EQ(hardwareActive, 1);
        ASSERT_EQ(screenWidth, kWidth);
        ASSERT_EQ(bitsPerPixel, bits);
        // Window events waiting from the mode change are handled before a frame is drawn.
        pumpMessages();
    }
};

TEST_F(OpenGLBackEndTest, ClearLockDrawAndShowThirtyTwoBitFrame) {
    setMode(32);
    APIDLLbeginScene();
    APIDLLclear(kRendererClearColour, 0x00204080);
    APIDLLendScene();

    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(bitsPerPixel, 32);
    // The top byte of a lent 32-bit pixel is masked off, so only the colour is compared.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(frameRows[20])[30] & 0x00FFFFFF, 0x00204080u) << "the cleared frame is read";
    // Fills columns 10 to 17 of rows 5 to 12. The checks below take the first and last pixel of
    // the block and the one just right of it, so a shift by a single pixel is noticed.
    for (int32_t y = 5; y < 13; ++y) {
        for (int32_t x = 10; x < 18; ++x) {
            reinterpret_cast<uint32_t*>(frameRows[y])[x] = 0x00FF0000;
        }
    }
    reinterpret_cast<uint32_t*>(frameRows[0])[0] = 0x0000FF00;
    // The pixels written through the rows become part of the frame when it is given back, and so
    // must be there before it is presented.
    unlockFrame(0);
    EXPECT_EQ(presentFrame(1), 1);

    const std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, 0, 0), 0x0000FF00u) << "top left";
    EXPECT_EQ(at(picture, 10, 5), 0x00FF0000u);
    EXPECT_EQ(at(picture, 17, 12), 0x00FF0000u);
    EXPECT_EQ(at(picture, 18, 12), 0x00204080u);
    EXPECT_EQ(at(picture, kWidth - 1, kHeight - 1), 0x00204080u);
}

TEST_F(OpenGLBackEndTest, SixteenBitModeLendsFiveSixFivePixels) {
    setMode(16);
    // Red sits above eleven lower bits, and green keeps six of its eight bits, so it loses two.
    // Together these tell 5-6-5 from a 5-5-5 layout.
    EXPECT_EQ(redShift, 11);
    EXPECT_EQ(greenLoss, 2);
    APIDLLclear(kRendererClearColour, 0x00FF0000);
    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(bitsPerPixel, 16);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(frameRows[40])[60], 0xF800);
    // The last pixel of the last row and one near the top are written, which would expose a wrong
    // row pitch or a picture turned upside down.
    reinterpret_cast<uint16_t*>(frameRows[47])[63] = 0x07E0;
    reinterpret_cast<uint16_t*>(frameRows[1])[2] = 0x001F;
    unlockFrame(0);
    EXPECT_EQ(bitsPerPixel, 16) << "the window's own depth again";
    presentFrame(1);

    const std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, 0, 0), 0x00FF0000u);
    EXPECT_EQ(at(picture, 63, 47), 0x0000FF00u) << "bottom right";
    EXPECT_EQ(at(picture, 2, 1), 0x000000FFu);
}

TEST_F(OpenGLBackEndTest, SoftwareFrameIsCopiedIntoTheShownFrame) {
    setMode(32);
    // White serves as a marker: the software frame covers every pixel, so any white left over
    // would mean the copy missed a part.
    APIDLLclear(kRendererClearColour, 0x00FFFFFF);
    // These rows are written without a lock, so this is the software frame and not a lent one. The
    // halves meet between columns 31 and 32, and both sides of that edge are checked.
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            reinterpret_cast<uint32_t*>(frameRows[y])[x] = x < kWidth / 2 ? 0x000000FF : 0x00808080;
        }
    }
    presentOrInvalidate();
    const std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, 0, 0), 0x000000FFu);
    EXPECT_EQ(at(picture, 31, 47), 0x000000FFu);
    EXPECT_EQ(at(picture, 32, 0), 0x00808080u);
}

TEST_F(OpenGLBackEndTest, SoftwareFramesAreShownThroughOpenGLOnceItOwnsTheWindow) {
    setMode(32);
    // The OpenGL binding goes first, then the mode is set with hardware drawing off. The bitmap
    // checked below shows that a software frame is in use from here on.
    unbindRenderer();
    useDirect3D = 0;
    setDisplayMode(kWidth, kHeight, 32);
    ASSERT_NE(gMainWindow.bitmap, nullptr);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            reinterpret_cast<uint32_t*>(frameRows[y])[x] = y < kHeight / 2 ? 0x00C00000 : 0x0000C000;
        }
    }
    paintMainWindow();
    std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, 5, 0), 0x00C00000u);
    EXPECT_EQ(at(picture, 5, 47), 0x0000C000u);

    // A frame of half the size is scaled to the window.
    std::vector<uint16_t> small(static_cast<size_t>(kWidth / 2) * (kHeight / 2), 0x001F);
    small[0] = 0xF800;
    // The pitch is in bytes: 32 pixels of two bytes make 64, which happens to equal kWidth. The
    // size and depth passed are those of the small picture, not of the window.
    ASSERT_TRUE(gMainWindow.window->presentSoftware(reinterpret_cast<const uint8_t*>(small.data()), kWidth,
                                                    kWidth / 2, kHeight / 2, 16));
    picture = readWindow();
    EXPECT_EQ(at(picture, 0, 0), 0x00FF0000u);
    // Each source pixel covers a 2 x 2 block, so the single red one fills (0, 0) to (1, 1), and
    // (2, 2) is already blue. Exact colours here mean that neighbours are not blended.
    EXPECT_EQ(at(picture, 1, 1), 0x00FF0000u);
    EXPECT_EQ(at(picture, 2, 2), 0x000000FFu);
    EXPECT_EQ(at(picture, 63, 47), 0x000000FFu);
}

struct TextureCase {
    const char* name;
    int32_t type;
    uint32_t flags;
    uint32_t expected;  // texel 1 as 0xAABBGGRR, the bytes red, green, blue, alpha
};

// Uses the same window and binding as the base fixture, one test per texture format.
class TextureUploadTest : public OpenGLBackEndTest, public ::testing::WithParamInterface<TextureCase> {};

// No mode is set here: allocating, uploading and reading back need only the bound context.
TEST_P(TextureUploadTest, TexelsReachTheCardAsRedGreenBlueAlpha) {
    const TextureCase c = GetParam();
    // A 4 x 2 texture with one level below: texel 1 is index 7 or the colour 0x80102030.
    std::vector<uint8_t> pixels(c.type == kTextureTypeTrueColour ? 10 * 4 : 10, 0);
    // 256 colours of three bytes fill the first 768 bytes, and 256 alpha values, one per colour,
    // fill the rest.
    std::vector<uint8_t> palette(1024, 0);
    // One opacity per texel over both levels: 4 * 2 + 2 * 1 = 10.
    std::vector<uint8_t> opacity(10, 0);
    if (c.type == kTextureTypeTrueColour) {
        // True-colour texels are stored as blue, green, red, alpha, the reverse of how 0x80102030
        // reads. The copy goes to byte 4, where texel 1 starts.
        const uint8_t texel[4] = {0x30, 0x20, 0x10, 0x80};
        std::copy(texel, texel + 4, pixels.begin() + 4);
    } else {
        pixels[1] = 7;
        // Colour 7 starts at byte 7 * 3 = 21. Each possible source of alpha gets its own value,
        // 0x44 in the palette and 0x99 in the opacity map, so the result tells which one the
        // format used.
        palette[21] = 0x10;
        palette[22] = 0x20;
        palette[23] = 0x30;
        palette[768 + 7] = 0x44;
        opacity[1] = 0x99;
    }
    STextureEntry entry = smallTextureEntry(c.type, c.flags, pixels, palette, opacity);
    const uintptr_t texture = APIDLLallocateTexture(&entry);
    ASSERT_NE(texture, 0u);
    APIDLLuploadTexture(texture, &entry);
    APIDLLselectTexture(texture, 0);

    const auto getTexImage = glFunction<decltype(&glGetTexImage)>("glGetTexImage");
    const auto getLevelParameter = glFunction<decltype(&glGetTexLevelParameteriv)>("glGetTexLevelParameteriv");
    uint32_t level0[8] = {};
    // Reads the texture just selected. Red comes first in memory, so 0x10, 0x20, 0x30 read as
    // 0x302010 in a little-endian word, with the alpha on top.
    getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0);
    EXPECT_EQ(level0[1], c.expected) << std::hex << level0[1];
    GLint width = 0;
    // Level 1 of a texture four wide is two wide. A level that was never uploaded would report a
    // width of 0.
    getLevelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2) << "the level below is uploaded too";
    APIDLLfreeTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TextureUploadTest,
    ::testing::Values(TextureCase{"Paletted", kTextureTypePaletted, 0, 0xFF302010},
                      TextureCase{"OpacityMap", kTextureTypeOpacityMap, 0, 0x99302010},
                      TextureCase{"Palette32", kTextureTypePalette32, 0, 0x44302010},
                      TextureCase{"TrueColour", kTextureTypeTrueColour, 0, 0x80302010},
                      TextureCase{"TrueColourIgnoringAlpha", kTextureTypeTrueColour, kTextureFlagIgnoreAlpha,
                                  0xFF302010}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return std::string(info.param.name); });

// The texture cache fills a card texture from a package chunk, selects it on stage 0, and fills it
// again after a mode change.
TEST_F(OpenGLBackEndTest, CachedTextureIsUploadedSelectedAndReloaded) {
    setMode(32);
    initTextureCache(1024);
    std::string tex;
    // The chunk starts with six 32-bit words, written low byte first whatever the machine's own
    // order. The 768 palette bytes and the sixteen texels follow.
    for (const uint32_t word : {2u, 1u, 4u, 4u, 0u, 0u}) {
        for (int32_t i = 0; i < 4; ++i) {
            tex += static_cast<char>(word >> (8 * i));
        }
    }
    std::string palette(768, '\0');
    palette[5 * 3 + 0] = 0x10;
    palette[5 * 3 + 1] = 0x20;
    palette[5 * 3 + 2] = 0x30;
    std::string texels(16, '\0');
    // Only texel 6 uses colour 5, whose bytes are 15 to 17 of the palette. The others stay black,
    // so a shifted upload would not pass.
    texels[6] = 5;
    tex += palette + texels;
    CInStreamMemory in(tex.data(), static_cast<int32_t>(tex.size()));
    ASSERT_EQ(packageHandler_tex(kTexturePackageTag, "gl.tga", &in), 1);
    const auto getTexImage = glFunction<decltype(&glGetTexImage)>("glGetTexImage");
    // Reads whichever texture is bound at the moment, so it says something about the cache only
    // straight after a selectTexture() call.
    const auto readStageZero = [&getTexImage] {
        uint32_t texelsBack[16] = {};
        getTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texelsBack);
        return texelsBack[6];
    };
    // The name is in capitals while the chunk was loaded in small letters, so finding it also
    // shows that case does not matter. The entry is looked up through ref.index after the select.
    STextureRef ref{kTextureRefTag, 0, "GL.TGA"};
    selectTexture(&ref, 0);
    ASSERT_NE(getTextureEntry(ref.index)->cardTexture, 0u);
    EXPECT_EQ(readStageZero(), 0xFF302010u);

    // The texture is selected again after the reload, because the binding made before it proves
    // nothing about the new upload.
    reloadTexturesToCard();
    selectTexture(&ref, 0);
    EXPECT_EQ(readStageZero(), 0xFF302010u) << "the texels went to the card again";
    killTextureCache();
}

TEST_F(OpenGLBackEndTest, ListsTheContextsRendererAsTheOneCard) {
    char names[64] = {};
    const char* table[kMaxRendererCards] = {};
    uint8_t table3[64];
    uint8_t table4[64];
    int32_t count = 0;
    // Every buffer is passed with its capacity. The single name is written at the start of names,
    // which is why table[0] has to equal names.
    EXPECT_EQ(buildRendererCardList(&count, names, sizeof(names), table, kMaxRendererCards, table3, sizeof(table3),
                                    table4, sizeof(table4)),
              1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table[0], names);
    EXPECT_GT(std::string(names).size(), 0u);
    EXPECT_GE(getRendererTextureInfo(0), 64) << "largest texture side";
    EXPECT_GE(getRendererTextureInfo(1), 1) << "texture stages";
}

TEST_F(OpenGLBackEndTest, NoFrameIsLentOrShownWithoutAMode) {
    // SetUp() binds the back end without a mode, so there is no frame yet. The next two requests
    // fail for one reason each, a width of 0 and a depth of 24 bits.
    EXPECT_EQ(APIDLLlockFrame(), 0);
    EXPECT_EQ(APIDLLtoggle(), 0);
    EXPECT_EQ(APIDLLsetVideoMode2(0, kHeight, 32, frameRows, nullptr), 0);
    EXPECT_EQ(APIDLLsetVideoMode2(kWidth, kHeight, 24, frameRows, nullptr), 0);
    setMode(32);
    // Giving the mode up must take the frame with it, so the lock that a mode allows is refused
    // again.
    APIDLLrestoreVideoMode();
    EXPECT_EQ(APIDLLlockFrame(), 0);
}

// Palette entry i is pure red of level i.
void useRedPalette() {
    for (int32_t i = 0; i < 256; ++i) {
        vgaPalette[i * 3] = static_cast<uint8_t>(i);
        vgaPalette[i * 3 + 1] = 0;
        vgaPalette[i * 3 + 2] = 0;
    }
    // The palette bytes alone are not enough: the lookup has to be rebuilt from them before 2D
    // drawing uses the new colours.
    updatePaletteLookup();
}

TEST_F(OpenGLBackEndTest, LayerFrameClearsTheViewportAndShowsTwoDimensionalDrawing) {
    setMode(32);
    useRedPalette();
    CMini3D::beginScene();
    CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
    CMini3D::setRGB(0x102030);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    // Arguments are edges, so this viewport covers columns 16 to 47 and rows 8 to 39. The clear
    // that follows must stay within it and leave the first colour around it.
    CMini3D::setViewport(16.0f, 8.0f, 48.0f, 40.0f);
    CMini3D::setRGB(0x00FF00);
    CMini3D::clear(kClearColour | kClearWithCurrentColour);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    // The rectangle is placed in frame coordinates and cut to the viewport. Of columns and rows 0
    // to 20 only those from (16, 8) on remain, so (20, 20) is the last red pixel and (21, 20) is
    // green. Colour 200 is 0xC8 of red in this palette.
    fillRect2d(0, 0, 20, 20, 200);
    CMini3D::end2D();
    CMini3D::endScene();
    CMini3D::present();

    const std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, 0, 0), 0x00102030u) << "outside the second viewport";
    EXPECT_EQ(at(picture, 15, 20), 0x00102030u);
    EXPECT_EQ(at(picture, 16, 8), 0x00C80000u) << "the rectangle starts at the viewport's corner";
    EXPECT_EQ(at(picture, 20, 20), 0x00C80000u);
    EXPECT_EQ(at(picture, 21, 20), 0x0000FF00u);
    EXPECT_EQ(at(picture, 47, 39), 0x0000FF00u);
    EXPECT_EQ(at(picture, 48, 39), 0x00102030u);
    EXPECT_EQ(at(picture, 47, 40), 0x00102030u);
    // The viewport belongs to the layer and would outlast this test, so the whole frame is set
    // again.
    CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
}

// Draws one triangle in model coordinates through the context's fixed-function state.
void drawTriangle(const float (&corners)[3][3]) {
    // Goes straight to OpenGL, past the layer's lists. The corners pass through whatever matrices
    // the context holds, so the layer must have flushed its transform first.
    const auto begin = glFunction<decltype(&glBegin)>("glBegin");
    const auto end = glFunction<decltype(&glEnd)>("glEnd");
    const auto colour = glFunction<decltype(&glColor3f)>("glColor3f");
    const auto vertex = glFunction<decltype(&glVertex3f)>("glVertex3f");
    begin(GL_TRIANGLES);
    colour(1.0f, 1.0f, 1.0f);
    for (const auto& corner : corners) {
        vertex(corner[0], corner[1], corner[2]);
    }
    end();
}

TEST_F(OpenGLBackEndTest, CameraAndCullingPlaceTrianglesWhereTheLayerProjectsThem) {
    setMode(32);
    CMini3D::beginScene();
    CMini3D::setDepthRange(1.0f, 100.0f);
    CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
    CMini3D::setProjectionScale(1.0f);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    CMini3D::setCullMode(kCullCounterClockwise);
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    // The camera and model settings above are kept by the layer. This hands them to the context
    // before the direct OpenGL calls, which would not do it themselves.
    CMini3D::flushTransform();

    // A triangle in the upper left quarter, corners clockwise on the screen (y down).
    const float clockwise[3][3] = {{-10.0f, 7.0f, 20.0f}, {-1.0f, 7.0f, 20.0f}, {-10.0f, 1.0f, 20.0f}};
    drawTriangle(clockwise);
    // Its mirror image right of the axis: the corners run counter-clockwise, so it is culled.
    const float counterClockwise[3][3] = {{10.0f, 7.0f, 20.0f}, {1.0f, 7.0f, 20.0f}, {10.0f, 1.0f, 20.0f}};
    drawTriangle(counterClockwise);
    CMini3D::endScene();
    CMini3D::present();

    // Where the layer's own projection puts the first triangle's inside: model (-8, 6, 20).
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    // Works out the position from the layer's own numbers instead of reading it off the picture:
    // the point is scaled, divided by its depth of 20 and placed around the viewport centre. The
    // vertical factor is negative because screen rows grow downwards.
    const float viewX = -8.0f * entry.scaled[0];
    const float viewY = 6.0f * entry.scaled[5];
    const int32_t sx = static_cast<int32_t>(CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * viewX / 20.0f);
    const int32_t sy = static_cast<int32_t>(CMini3D::viewportCentreY + CMini3D::viewportNegHalfHeight * viewY / 20.0f);
    // The point has to lie in the upper left quarter. Only then are its mirror images, across and
    // down, different pixels that can be checked separately.
    ASSERT_LT(sx, kWidth / 2);
    ASSERT_LT(sy, kHeight / 2);
    const std::vector<uint32_t> picture = readWindow();
    EXPECT_EQ(at(picture, sx, sy), 0x00FFFFFFu) << "front face drawn at " << sx << ", " << sy;
    EXPECT_EQ(at(picture, kWidth - 1 - sx, sy), 0u) << "back face culled";
    EXPECT_EQ(at(picture, sx, kHeight - 1 - sy), 0u) << "nothing below the axis";

    // The same two triangles are drawn again with the other mode, so each has to be visible once
    // and culled once. A back end that ignored the setting could not pass both halves.
    CMini3D::setCullMode(kCullClockwise);
    CMini3D::beginScene();
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    drawTriangle(clockwise);
    drawTriangle(counterClockwise);
    CMini3D::present();
    const std::vector<uint32_t> mirrored = readWindow();
    EXPECT_EQ(at(mirrored, sx, sy), 0u) << "mode 1 keeps the other faces";
    EXPECT_EQ(at(mirrored, kWidth - 1 - sx, sy), 0x00FFFFFFu);
    CMini3D::setCullMode(kCullNone);
}

TEST_F(OpenGLBackEndTest, FixedFunctionStateFollowsTheLayer) {
    setMode(32);
    const auto getFloats = glFunction<decltype(&glGetFloatv)>("glGetFloatv");
    const auto getIntegers = glFunction<decltype(&glGetIntegerv)>("glGetIntegerv");
    // The edges (8, 4, 40, 20) give a width of 32 and a height of 16. The lower edge is row 20,
    // which is 48 - 20 = 28 rows above the bottom.
    CMini3D::setViewport(8.0f, 4.0f, 40.0f, 20.0f);
    GLint viewport[4] = {};
    getIntegers(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 8);
    EXPECT_EQ(viewport[1], kHeight - 20) << "OpenGL counts rows from the bottom";
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);

    CMini3D::setFog(255, 0, 0, 5.0f, 50.0f);
    GLfloat fog[4] = {};
    getFloats(GL_FOG_COLOR, fog);
    EXPECT_EQ(fog[0], 1.0f);
    getFloats(GL_FOG_END, fog);
    EXPECT_EQ(fog[0], 50.0f);

    // The camera stands five units behind the origin, so the origin lies at depth 5. With the z
    // axis turned round, its eye coordinate is -5.
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, -5.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    CMini3D::flushTransform();
    // OpenGL stores matrices by column, so element 10 is the z scale and element 14 the z
    // translation.
    GLfloat modelView[16] = {};
    getFloats(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(modelView[0], 1.0f);
    EXPECT_EQ(modelView[10], -1.0f) << "forward is -z in OpenGL's eye space";
    EXPECT_EQ(modelView[14], -5.0f);
    GLfloat projection[16] = {};
    getFloats(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(projection[0], CMini3D::projX);
    EXPECT_EQ(projection[5], CMini3D::projY);
    // With this element at -1 the divisor becomes the negated eye z, which is the positive depth
    // in front of the camera.
    EXPECT_EQ(projection[11], -1.0f);
    // Puts the whole frame back, since the layer keeps the small viewport after the test.
    CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
}

// The layer's lists drawn by the OpenGL back end on a black frame, with the test camera: model
// (x, y, z) lands at screen (32 + 32 x / z, 24 - 32 y / z).
class OpenGLListTest : public OpenGLBackEndTest {
protected:
    // The base sets up the binding first, as the mode and all drawing need it. The scene is left
    // open on a cleared black frame, so a test can draw at once.
    void SetUp() override {
        OpenGLBackEndTest::SetUp();
        setMode(32);
        restoreLayerDefaults();
        useTestCamera();
        CMini3D::setCullMode(kCullNone);
        CMini3D::setShadeFlags(kShadeVertexColour);
        CMini3D::beginScene();
        CMini3D::setRGB(0);
        CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    }
    // The layer is restored while the back end is still bound; only then does the base drop the
    // binding.
    void TearDown() override {
        restoreLayerDefaults();
        OpenGLBackEndTest::TearDown();
    }

    // Closes the scene that SetUp() opened. To draw a second picture, a test has to begin and
    // clear a scene again.
    static std::vector<uint32_t> show() {
        CMini3D::endScene();
        CMini3D::present();
        return readWindow();
    }

    // Untextured, the vertex colour.
    static constexpr int32_t kShadeVertexColour = 0x204;
};

// Shared by modelAt() and the tests that convert pixels into model units: at this depth one unit
// is 32 / 10 = 3.2 pixels.
constexpr float kDepth = 10.0f;

// The model point that lands on a screen position at depth 10.
CVector modelAt(const float sx, const float sy) {
    // The inverse of the test camera's projection. Screen x = 2 gives (2 - 32) * 10 / 32 = -9.375,
    // and projecting that gives 32 + 32 * -9.375 / 10 = 2 again. Height is subtracted the other
    // way round because rows grow downwards.
    return CVector{(sx - 32.0f) * kDepth / 32.0f, (24.0f - sy) * kDepth / 32.0f, kDepth};
}

// The corners of a 16-pixel square at (x, y), clockwise from the top left.
std::vector<CVector> squareAt(const float x, const float y) {
    return {modelAt(x, y), modelAt(x + 16, y), modelAt(x + 16, y + 16), modelAt(x, y + 16)};
}

// Splits a square along its diagonal from the top left to the bottom right, given corners in the
// order squareAt() returns them.
uint16_t gSquareIndices[6] = {0, 1, 2, 0, 2, 3};

// Compares red, green and blue one by one, so a large error in one channel cannot hide behind the
// others; the top byte is ignored. The tolerance allows for rounding in the lighting sums: 0.75 of
// 255 is 191.25, so 0xBF and 0xC0 both pass.
bool near(const uint32_t colour, const uint32_t expected, const int32_t tolerance = 3) {
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = static_cast<int32_t>((colour >> shift) & 255);
        const int32_t b = static_cast<int32_t>((expected >> shift) & 255);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// Ambient 0.25 and a light of (0.5, 0.25, 0) shining straight along the view onto faces that look
// back at the eye: (0.75, 0.5, 0.25).
constexpr uint32_t kLitColour = 0x00BF7F3F;

// The light runs along +z and the lit vertices have the normal (0, 0, -1), so they meet it head on
// and receive its full colour. A tilted normal would give less than kLitColour.
void useFrontLight() {
    CMini3D::enableLighting(1);
    CMini3D::setAmbientLightColor(0.25f, 0.25f, 0.25f);
    CMini3D::setLightColor(0.5f, 0.25f, 0.0f, 0);
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
}

TEST_F(OpenGLListTest, EveryVertexFormatDrawsRealPixels) {
    useFrontLight();
    // Model vertices, lit here by the back end: top left.
    SVertex model[4];
    std::vector<CVector> corners = squareAt(2, 4);
    for (int32_t i = 0; i < 4; ++i) {
        // The normal points back at the eye, which the lit colour depends on.
        model[i] = SVertex{corners[i].x, corners[i].y, corners[i].z, 0, 0, -1, 0, 0};
    }
    CMini3D::polyList(model, 4, gSquareIndices, 2);
    // Pre-lit green: top middle.
    SVertexD3DL prelit[4];
    corners = squareAt(24, 4);
    for (int32_t i = 0; i < 4; ++i) {
        prelit[i] = SVertexD3DL{corners[i].x, corners[i].y, corners[i].z, 0, 0xFF00FF00, 0, 0, 0};
    }
    CMini3D::polyList(prelit, 4, gSquareIndices, 2);
    // Screen-space red: top right.
    SVertexD3DTL screen[4] = {{46, 4, 5, 0.2f, 0xFFFF0000, 0, 0, 0}, {62, 4, 5, 0.2f, 0xFFFF0000, 0, 0, 0},
                              {62, 20, 5, 0.2f, 0xFFFF0000, 0, 0, 0}, {46, 20, 5, 0.2f, 0xFFFF0000, 0, 0, 0}};
    CMini3D::polyList(screen, 4, gSquareIndices, 2);
    // Tangent-basis vertices, lit: bottom left.
    SVertexBasis basis[4] = {};
    corners = squareAt(2, 28);
    for (int32_t i = 0; i < 4; ++i) {
        basis[i].x = corners[i].x;
        basis[i].y = corners[i].y;
        basis[i].z = corners[i].z;
        basis[i].nz = -1.0f;
    }
    CMini3D::polyList(basis, 4, gSquareIndices, 2);
    // Skinned vertices carried 8 units right by their one bone, lit: bottom middle.
    const float bone[12] = {1, 0, 0, 8, 0, 1, 0, 0, 0, 0, 1, 0};
    SVertexBone skinned[4] = {};
    // The bone moves the square by 8 units, which is 8 * 32 / 10 = 25.6 pixels. It is therefore
    // modelled at -1.6, partly off the frame, and appears at column 24 only if the matrix is
    // applied.
    corners = squareAt(24 - 8 * 32 / kDepth, 28);
    for (int32_t i = 0; i < 4; ++i) {
        skinned[i].count = 1;
        skinned[i].position[0][0] = corners[i].x;
        skinned[i].position[0][1] = corners[i].y;
        skinned[i].position[0][2] = corners[i].z;
        skinned[i].nz = -1.0f;
    }
    CMini3D::polyListBone(skinned, 4, gSquareIndices, 2, bone, 1);
    // Transformed vertices of the software path, blue: bottom right.
    SWorkVertex work[4] = {};
    const float workCorners[4][2] = {{46, 28}, {62, 28}, {62, 44}, {46, 44}};
    for (int32_t i = 0; i < 4; ++i) {
        // These corners are already in screen space, with the depth and its reciprocal stored side
        // by side. Colours are fractions here, so a blue of 1 becomes 0xFF.
        work[i].sx = workCorners[i][0];
        work[i].sy = workCorners[i][1];
        work[i].z = 5.0f;
        work[i].invZ = 0.2f;
        work[i].blue = 1.0f;
        work[i].alpha = 1.0f;
    }
    // The work vertices are handed to drawTriangles() directly and not through polyList(), so the
    // flags are composed by hand beforehand.
    CMini3D::composeFlags();
    CMini3D::drawTriangles(work, 4, gSquareIndices, 2, 0);

    const std::vector<uint32_t> picture = show();
    EXPECT_TRUE(near(at(picture, 10, 12), kLitColour)) << std::hex << at(picture, 10, 12);
    EXPECT_EQ(at(picture, 32, 12), 0x0000FF00u);
    EXPECT_EQ(at(picture, 54, 12), 0x00FF0000u);
    EXPECT_TRUE(near(at(picture, 10, 36), kLitColour)) << std::hex << at(picture, 10, 36);
    EXPECT_TRUE(near(at(picture, 32, 36), kLitColour)) << std::hex << at(picture, 32, 36);
    EXPECT_EQ(at(picture, 54, 36), 0x000000FFu);
    // The squares cover their 16 pixels and no more.
    for (const auto& [x, y] : {std::pair{2, 4}, std::pair{17, 19}, std::pair{24, 4}, std::pair{46, 28},
                               std::pair{61, 43}}) {
        // First and last pixels of a square: one that starts at (2, 4) and is sixteen wide and
        // high ends at (17, 19).
        EXPECT_NE(at(picture, x, y), 0u) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{1, 12}, std::pair{18, 12}, std::pair{40, 12}, std::pair{32, 3},
                               std::pair{32, 24}, std::pair{54, 45}}) {
        // Pixels just outside: columns 1 and 18 lie on either side of the first square, column 40
        // follows the middle one, and row 45 is below the bottom right one.
        EXPECT_EQ(at(picture, x, y), 0u) << x << ", " << y;
    }
}

// A lit model square, a pre-lit one and a screen-space one, each in its own colour.
void drawThreeSquares() {
    // The light is set up on every call, so the scene does not depend on what was drawn before.
    // The squares start at columns 2, 24 and 46 and share rows 16 to 31.
    useFrontLight();
    SVertex model[4];
    std::vector<CVector> corners = squareAt(2, 16);
    for (int32_t i = 0; i < 4; ++i) {
        model[i] = SVertex{corners[i].x, corners[i].y, corners[i].z, 0, 0, -1, 0, 0};
    }
    CMini3D::polyList(model, 4, gSquareIndices, 2);
    SVertexD3DL prelit[4];
    corners = squareAt(24, 16);
    for (int32_t i = 0; i < 4; ++i) {
        prelit[i] = SVertexD3DL{corners[i].x, corners[i].y, corners[i].z, 0, 0xFF00FF00, 0, 0, 0};
    }
    CMini3D::polyList(prelit, 4, gSquareIndices, 2);
    SVertexD3DTL screen[4] = {{46, 16, 5, 0.2f, 0xFFFF0000, 0, 0, 0}, {62, 16, 5, 0.2f, 0xFFFF0000, 0, 0, 0},
                              {62, 32, 5, 0.2f, 0xFFFF0000, 0, 0, 0}, {46, 32, 5, 0.2f, 0xFFFF0000, 0, 0, 0}};
    CMini3D::polyList(screen, 4, gSquareIndices, 2);
}

// Whatever one binding left set, down to a render-texture pass and a lent frame never given back,
// the next binding draws as the first one did.
TEST_F(OpenGLListTest, AFreshBindingDrawsAsTheFirstOneDid) {
    // This picture is the reference. Its lit square is checked at once, because comparing two
    // pictures that were both wrong would prove nothing.
    drawThreeSquares();
    const std::vector<uint32_t> first = show();
    ASSERT_TRUE(near(at(first, 10, 24), kLitColour)) << std::hex << at(first, 10, 24);

    // From here to the reset, state is changed on purpose and drawn with, so that it reaches the
    // back end as well as the layer. None of these pictures is looked at.
    CMini3D::beginScene();
    CMini3D::setCullMode(kCullClockwise);
    CMini3D::setFog(255, 0, 255, 0.0f, 1.0f);
    CMini3D::enableFog();
    CMini3D::setAlphaRef(250);
    CMini3D::enableAlphaBlend();
    CMini3D::setSrcBlend(1);
    CMini3D::setDestBlend(5);
    CMini3D::setStencilEnable(1);
    CMini3D::setStencilFunc(1);
    CMini3D::setStencilPass(2);
    CMini3D::setGloss(1.0f);
    CMini3D::setLightConstants(1.0f, 1.0f, 8.0f);
    setMultiTextureBlend(17);
    setTextureClamp(1, 1, 0);
    CMini3D::setViewport(0.0f, 0.0f, 8.0f, 8.0f);
    drawThreeSquares();
    selectCubeTexture(0, 0);
    CMini3D::setShadeFlags(-1);
    drawThreeSquares();
    // Neither this pass nor the cube pass after it is ended, and the frame locked afterwards is
    // not given back. The reset has to cope with all three still open.
    beginRenderToTexture(0);
    drawThreeSquares();
    beginCubeMapRender(1, 2);
    drawThreeSquares();
    ASSERT_EQ(lockFrame(), 1);
    resetRendererBinding();
    // The multitexture blend was changed by a call of its own, so it is set back by hand before
    // the second picture is drawn.
    setMultiTextureBlend(0);

    ASSERT_TRUE(bindOpenGLRenderer());
    // Repeats the steps of SetUp() in the same order, so that any difference between the pictures
    // comes from state that outlived the old binding.
    setMode(32);
    restoreLayerDefaults();
    useTestCamera();
    CMini3D::setCullMode(kCullNone);
    CMini3D::setShadeFlags(kShadeVertexColour);
    CMini3D::beginScene();
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    drawThreeSquares();
    const std::vector<uint32_t> again = show();
    int32_t different = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        // Pixels are compared exactly, without near(): the same scene on the same renderer has no
        // reason to round differently.
        different += first[i] != again[i] ? 1 : 0;
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(at(again, 32, 24), 0x0000FF00u);
    EXPECT_EQ(at(again, 54, 24), 0x00FF0000u);
}

TEST_F(OpenGLListTest, LightingOffLeavesModelVerticesWhite) {
    CMini3D::enableLighting(0);
    SVertex model[4];
    const std::vector<CVector> corners = squareAt(24, 16);
    for (int32_t i = 0; i < 4; ++i) {
        // The normal is the same as in the lit tests and this vertex type carries no colour, so
        // the white result comes from the lighting being off.
        model[i] = SVertex{corners[i].x, corners[i].y, corners[i].z, 0, 0, -1, 0, 0};
    }
    CMini3D::polyList(model, 4, gSquareIndices, 2);
    EXPECT_EQ(at(show(), 32, 24), 0x00FFFFFFu);
}

// A triangle naming a vertex the list does not have is left out; the others are drawn.
TEST_F(OpenGLListTest, TrianglesPastTheVerticesAreLeftOut) {
    SVertexD3DL prelit[4];
    const std::vector<CVector> corners = squareAt(24, 16);
    for (int32_t i = 0; i < 4; ++i) {
        prelit[i] = SVertexD3DL{corners[i].x, corners[i].y, corners[i].z, 0, 0xFF00FF00, 0, 0, 0};
    }
    // The bad triangle stands between two good ones that together make the square. Sample (36, 20)
    // lies in the first and (28, 28) in the third, so stopping at the bad one would be noticed.
    uint16_t indices[9] = {0, 1, 2, 0, 2, 60000, 0, 2, 3};
    CMini3D::polyList(prelit, 4, indices, 3);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 36, 20), 0x0000FF00u);
    EXPECT_EQ(at(picture, 28, 28), 0x0000FF00u);
}

// A skinned vertex naming a bone past the matrices given would read past them: nothing is drawn.
TEST_F(OpenGLListTest, BoneListWithABoneOutsideItsMatricesDrawsNothing) {
    const float bone[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    SVertexBone skinned[4] = {};
    const std::vector<CVector> corners = squareAt(24, 16);
    for (int32_t i = 0; i < 4; ++i) {
        skinned[i].count = 1;
        skinned[i].position[0][0] = corners[i].x;
        skinned[i].position[0][1] = corners[i].y;
        skinned[i].position[0][2] = corners[i].z;
        skinned[i].nz = -1.0f;
    }
    // Only one matrix is passed, so 0 is the only valid bone. Vertex 2 belongs to both triangles,
    // which leaves neither of them drawable.
    skinned[2].bone[0] = 1;
    CMini3D::polyListBone(skinned, 4, gSquareIndices, 2, bone, 1);
    EXPECT_EQ(at(show(), 32, 24), 0u);
}

TEST_F(OpenGLListTest, FogMixesTowardsItsColourWithTheDepth) {
    // The fog runs from depth 5 to 15 and the square lies at 10, so (15 - 10) / (15 - 5) = 0.5 of
    // its green remains and the other half is red: about 0x7F of each.
    CMini3D::setFog(255, 0, 0, 5.0f, 15.0f);
    CMini3D::enableFog();
    SVertexD3DL prelit[4];
    const std::vector<CVector> corners = squareAt(24, 16);
    for (int32_t i = 0; i < 4; ++i) {
        prelit[i] = SVertexD3DL{corners[i].x, corners[i].y, corners[i].z, 0, 0xFF00FF00, 0, 0, 0};
    }
    CMini3D::polyList(prelit, 4, gSquareIndices, 2);
    const uint32_t colour = at(show(), 32, 24);
    EXPECT_TRUE(near(colour, 0x007F7F00, 4)) << std::hex << colour << " halfway from green to red";
}

TEST_F(OpenGLListTest, LinesAndPointsDrawTheirPixels) {
    // A strip along screen row 24 from column 8 to 40, and one up column 50.
    SVertexD3DL strip[3] = {};
    // Three points make two joined segments: along row 24 from column 8 to 40, then up column 40
    // to row 5. The half pixels put the lines through pixel centres, so rounding cannot move them
    // into the next row or column.
    const CVector points[3] = {modelAt(8.0f, 24.5f), modelAt(40.5f, 24.5f), modelAt(40.5f, 5.0f)};
    for (int32_t i = 0; i < 3; ++i) {
        strip[i] = SVertexD3DL{points[i].x, points[i].y, points[i].z, 0, 0xFF00FFFF, 0, 0, 0};
    }
    CMini3D::lineList(strip, 3);
    // The dots sit on the centres of pixels (5, 40) and (60, 2). The fourth value is the
    // reciprocal of the depth, 3.
    SVertexD3DTL dots[2] = {{5.5f, 40.5f, 3, 1.0f / 3, 0xFFFFFF00, 0, 0, 0}, {60.5f, 2.5f, 3, 1.0f / 3, 0xFFFFFF00, 0, 0, 0}};
    CMini3D::dotList(dots, 2);
    SVertexD3DTL screenLine[2] = {{2.5f, 46.5f, 3, 1.0f / 3, 0xFFFF00FF, 0, 0, 0},
                                  {30.5f, 46.5f, 3, 1.0f / 3, 0xFFFF00FF, 0, 0, 0}};
    CMini3D::lineList(screenLine, 2);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 20, 24), 0x0000FFFFu);
    EXPECT_EQ(at(picture, 40, 15), 0x0000FFFFu);
    // The row above the line stays black, so the line is neither thickened nor moved up.
    EXPECT_EQ(at(picture, 20, 23), 0u);
    EXPECT_EQ(at(picture, 5, 40), 0x00FFFF00u);
    EXPECT_EQ(at(picture, 60, 2), 0x00FFFF00u);
    EXPECT_EQ(at(picture, 15, 46), 0x00FF00FFu);
}

// A texture loaded into the texture cache from a package chunk, drawn on a screen-space quad:
// each quarter of the quad shows its quarter of the texture.
TEST_F(OpenGLListTest, CachedTextureDrawsOnAQuad) {
    initTextureCache(1024);
    std::string tex;
    for (const uint32_t word : {2u, 1u, 4u, 4u, 0u, 0u}) {
        for (int32_t i = 0; i < 4; ++i) {
            tex += static_cast<char>(word >> (8 * i));
        }
    }
    std::string palette(768, '\0');
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t k = 0; k < 3; ++k) {
            // The four colours go into entries 1 to 4. Entry 0 stays black, so a texel that was
            // not filled in cannot pass for one of them.
            palette[(c + 1) * 3 + k] = static_cast<char>(colours[c][k]);
        }
    }
    std::string texels(16, '\0');
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Numbers the quarters from 1: texel (0, 0) gives 1, (3, 0) gives 1 + 1 = 2, (0, 3)
            // gives 1 + 2 = 3 and (3, 3) gives 4.
            texels[y * 4 + x] = static_cast<char>(1 + (x / 2) + 2 * (y / 2));
        }
    }
    tex += palette + texels;
    CInStreamMemory in(tex.data(), static_cast<int32_t>(tex.size()));
    ASSERT_EQ(packageHandler_tex(kTexturePackageTag, "quarters.tga", &in), 1);
    STextureRef ref{kTextureRefTag, 0, "QUARTERS.TGA"};
    selectTexture(&ref, 0);
    // SetUp() chose flags that use the vertex colour alone. The defaults bring the texture back
    // in, and white vertices leave its colours unchanged.
    CMini3D::setShadeFlags(kDefaultShadeFlags);
    CMini3D::setRenderFlags(0);
    SVertexD3DTL quad[4] = {{16, 8, 5, 0.2f, 0xFFFFFFFF, 0, 0, 0}, {48, 8, 5, 0.2f, 0xFFFFFFFF, 0, 1, 0},
                            {48, 40, 5, 0.2f, 0xFFFFFFFF, 0, 1, 1}, {16, 40, 5, 0.2f, 0xFFFFFFFF, 0, 0, 1}};
    CMini3D::polyList(quad, 4, gSquareIndices, 2);
    const std::vector<uint32_t> picture = show();
    // The cache can go before the checks, since the picture has already been read out of the
    // window.
    killTextureCache();
    // The quad covers 32 x 32 pixels from (16, 8), so each quarter is sixteen wide and high and
    // the samples are at the middles, away from the other colours. Columns 15 and 48 lie just
    // outside.
    EXPECT_EQ(at(picture, 24, 16), 0x00FF0000u);
    EXPECT_EQ(at(picture, 40, 16), 0x0000FF00u);
    EXPECT_EQ(at(picture, 24, 32), 0x000000FFu);
    EXPECT_EQ(at(picture, 40, 32), 0x00FFFFFFu);
    EXPECT_EQ(at(picture, 15, 16), 0u);
    EXPECT_EQ(at(picture, 48, 32), 0u);
}

// 2D rectangles through the layer cover their inclusive corners, later ones over earlier ones.
TEST_F(OpenGLListTest, TwoDimensionalRectanglesCoverTheirPixels) {
    CMini3D::init();
    TestFolder folder;
    // The texture file is written under a relative path, so the test folder has to be the current
    // directory while the layer draws.
    ScopedCurrentDir inFolder{folder.path()};
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    initTextureCache(1024);
    CMini3D::setRGB(0xFF0000);
    // Both corners belong to the rectangle: it covers columns 10 to 29 and rows 10 to 19, so (29,
    // 19) is red while (30, 12) and (12, 20) stay black.
    CMini3D::fillRect(10, 10, 29, 19);
    CMini3D::setRGB(0x0000FF);
    // Only an outline is drawn. Row 15 turns blue over the red, row 16 inside it keeps the red,
    // and (30, 22) in the middle stays black.
    CMini3D::drawRect(20, 15, 40, 30);
    CMini3D::plot(50, 40);
    const std::vector<uint32_t> picture = show();
    killTextureCache();
    CMini3D::kill();
    EXPECT_EQ(at(picture, 10, 10), 0x00FF0000u);
    EXPECT_EQ(at(picture, 29, 19), 0x00FF0000u);
    EXPECT_EQ(at(picture, 30, 12), 0u);
    EXPECT_EQ(at(picture, 12, 20), 0u);
    EXPECT_EQ(at(picture, 25, 15), 0x000000FFu) << "the outline lies over the rectangle";
    EXPECT_EQ(at(picture, 25, 16), 0x00FF0000u);
    EXPECT_EQ(at(picture, 40, 30), 0x000000FFu);
    EXPECT_EQ(at(picture, 30, 22), 0u);
    EXPECT_EQ(at(picture, 50, 40), 0x000000FFu);
    EXPECT_EQ(at(picture, 51, 40), 0u);
}

// Screen triangles of every slant and size over the frame, away from each other's edges.
std::vector<SVertexD3DTL> agreementScene() {
    // Each row is one triangle as three x, y pairs. The fractional positions give the edges many
    // different offsets from the pixel centres, where two rasterizers are most likely to disagree.
    const float corners[][6] = {
        {2.3f, 1.6f, 20.8f, 4.1f, 7.2f, 19.7f},   {24.5f, 2.2f, 40.1f, 2.9f, 31.7f, 14.6f},
        {44.2f, 1.1f, 62.6f, 12.4f, 47.9f, 9.3f}, {3.1f, 24.4f, 9.8f, 26.1f, 5.5f, 45.9f},
        {14.4f, 22.7f, 37.6f, 30.2f, 19.3f, 44.8f}, {41.5f, 20.1f, 61.2f, 21.9f, 58.4f, 46.3f},
        {26.2f, 17.3f, 33.8f, 17.9f, 30.1f, 20.6f}, {42.6f, 30.5f, 52.7f, 44.1f, 43.3f, 45.7f},
    };
    std::vector<SVertexD3DTL> scene;
    for (const auto& t : corners) {
        for (int32_t k = 0; k < 3; ++k) {
            scene.push_back(SVertexD3DTL{t[k * 2], t[k * 2 + 1], 5.0f, 0.2f, 0xFFFFFFFF, 0, 0.0f, 0.0f});
        }
    }
    return scene;
}

// Covered pixels in one picture that the other does not cover lie on the other's edges: its 3 x 3
// neighbourhood there holds covered and uncovered pixels.
void expectCoverageWithinAPixel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
    // Looks at every pixel where the pictures differ, but judges it by the neighbourhood in b
    // alone, and counts the covered pixels of a alone. The caller therefore runs it both ways
    // round.
    int32_t differing = 0;
    int32_t covered = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool inA = at(a, x, y) != 0;
            covered += inA ? 1 : 0;
            if (inA == (at(b, x, y) != 0)) {
                continue;
            }
            ++differing;
            bool sawCovered = false;
            bool sawUncovered = false;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx;
                    const int32_t ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) {
                        // Places beyond the frame count as uncovered, so a shape that touches the
                        // border still has an edge there.
                        sawUncovered = true;
                        continue;
                    }
                    (at(b, nx, ny) != 0 ? sawCovered : sawUncovered) = true;
                }
            }
            EXPECT_TRUE(sawCovered && sawUncovered) << what << ": " << x << ", " << y << " is more than a pixel off";
        }
    }
    // Two empty pictures would agree perfectly; this makes sure that something was drawn.
    EXPECT_GT(covered, 400) << what;
    // The software path samples each row at its lower boundary and each column at its middle, the
    // back end at whole-number pixel centres: along the edges the two differ by up to a pixel, never
    // inside the shapes.
    EXPECT_LT(differing, covered / 3) << what;
}

TEST_F(OpenGLListTest, SoftwareRasterAndOpenGLAgreeInCoverage) {
    CMini3D::setRenderFlags(0);
    std::vector<SVertexD3DTL> scene = agreementScene();
    std::vector<uint16_t> indices(scene.size());
    // No vertex is shared between triangles, so the index list simply counts up.
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<uint16_t>(i);
    }
    const int32_t triangles = static_cast<int32_t>(scene.size() / 3);
    CMini3D::polyList(scene.data(), static_cast<int32_t>(scene.size()), indices.data(), triangles);
    const std::vector<uint32_t> openGL = show();

    // show() closed the first scene, so another is begun and the frame cleared. Otherwise the
    // OpenGL triangles could still be there and count as software coverage.
    CMini3D::beginScene();
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    // Lending the frame for 2D turns the hardware path off, so the same polyList() call with the
    // same data now goes through the software rasterizer. end2D() has to come before the picture
    // is shown.
    ASSERT_EQ(CMini3D::begin2D(), 1);
    ASSERT_EQ(hardwareActive, 0) << "the software path draws into the lent frame";
    CMini3D::polyList(scene.data(), static_cast<int32_t>(scene.size()), indices.data(), triangles);
    CMini3D::end2D();
    const std::vector<uint32_t> software = show();
    EXPECT_EQ(at(software, 10, 8), 0x00FEFEFEu) << "white at full light";

    expectCoverageWithinAPixel(software, openGL, "software against OpenGL");
    expectCoverageWithinAPixel(openGL, software, "OpenGL against software");
}

// A quad of a model part, its centre at (x, y) in the plane z = depth, facing the camera.
modelwriter::SPartDesc colouredQuad(const std::string& name, const float x, const float y, const float depth,
                                    const std::string& texture) {
    // quadMesh() supplies a quad at the given depth, and moving its vertices puts the centre at
    // (x, y). Only the first frame is moved, which is the one these tests use.
    modelwriter::SPartDesc part;
    part.name = name;
    part.mesh = modelwriter::quadMesh(2.0f, depth, texture);
    for (modelwriter::SVertexDesc& vertex : part.mesh.frames[0]) {
        vertex.x += x;
        vertex.y += y;
    }
    return part;
}

// Where the layer projects a model point on the screen.
std::pair<int32_t, int32_t> screenOf(const CVector& point) {
    // Uses the camera and viewport of the moment, so it must be called after beginModelFrame() and
    // before they change. Dropping the fraction gives the pixel that contains the point.
    SWorkVertex projected{};
    CMini3D::projectPoint(point, &projected);
    return {static_cast<int32_t>(projected.sx), static_cast<int32_t>(projected.sy)};
}

// A camera at the origin looking along +z, unlit drawing, no culling, a black frame.
void beginModelFrame() {
    // The reset comes before the settings, or it would undo them. The scene stays open for the
    // caller to draw, end and present. Lighting stays off as well, which is why the tests turn it
    // on again when they finish.
    CMini3D::beginScene();
    CMini3D::resetState();
    CMini3D::setDepthRange(1.0f, 100.0f);
    CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCullMode(kCullNone);
    CMini3D::enableLighting(0);
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
}

// A model's parts drawn as packets through vertex buffers (".smb" with bump mapping on), as
// packets from memory (bump mapping off) and as meshes of their own vertices (the text form).
struct SModelDrawCase {
    // The file name passed to the instance, with or without an ending, then the bump mapping flag
    // in force while it loads, and whether the first part should end up with a vertex buffer.
    const char* file;
    int32_t bumpMapping;
    bool vertexBuffers;
};

class ModelDrawTest : public OpenGLBackEndTest, public ::testing::WithParamInterface<SModelDrawCase> {};

TEST_P(ModelDrawTest, ModelDrawsItsTexturedVisiblePartsOnly) {
    setMode(32);
    // Set before the model is loaded, because the vertex buffer check is made right after
    // preCache(), before anything is drawn.
    bumpMapFlag = GetParam().bumpMapping;
    initTextureCache(1024);
    addColourTexture("red.tga", 0xFFFF0000);
    addColourTexture("blue.tga", 0xFF0000FF);
    addColourTexture("green.tga", 0xFF00FF00);
    modelwriter::SModelDesc desc;
    // The red and blue quads stand to either side of the centre. The collision and hidden parts
    // are green and nearer, at depth 5, so nothing could cover them if they were drawn by mistake.
    desc.parts = {colouredQuad("left", -3.0f, 0.0f, 10.0f, "red.tga"), colouredQuad("right", 3.0f, 0.0f, 10.0f, "blue.tga"),
                  colouredQuad("shield_collision", 0.0f, 0.0f, 5.0f, "green.tga"),
                  colouredQuad("hidden", 0.0f, 3.0f, 5.0f, "green.tga")};
    desc.parts[2].mesh.isCollision = 1;
    desc.parts[3].visible = 0;
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    folder.write("models/pair.smb", modelwriter::smbBinary(desc));
    folder.write("models/quads.txt", modelwriter::modelText(desc, 5, 3));
    CKeyFramedModelInstance instance;
    // The name has to be set before preCache() loads the model, and the relative path is resolved
    // in the test folder.
    instance.setName(GetParam().file);
    instance.preCache();
    const C3DModel* const model = instance.getModelPtr();
    const CRenderPacket* const packet = model->parts[0]->renderPacket;
    // A part in the text form may have no packet at all, so the pointer is tested before its
    // buffer; no packet counts as no vertex buffer.
    EXPECT_EQ(packet != nullptr && packet->vertexBuffer != 0, GetParam().vertexBuffers);

    beginModelFrame();
    instance.render(0.0f);
    CMini3D::endScene();
    CMini3D::present();

    const std::vector<uint32_t> picture = readWindow();
    const auto [leftX, leftY] = screenOf(CVector{-3.0f, 0.0f, 10.0f});
    const auto [rightX, rightY] = screenOf(CVector{3.0f, 0.0f, 10.0f});
    const auto [hiddenX, hiddenY] = screenOf(CVector{0.0f, 3.0f, 5.0f});
    ASSERT_LT(leftX, rightX);
    EXPECT_EQ(at(picture, leftX, leftY), 0x00FF0000u) << "the left part in its texture's colour";
    EXPECT_EQ(at(picture, rightX, rightY), 0x000000FFu);
    // The middle between the two quads is the middle of the screen, exactly where the collision
    // part was placed. Black there means that it was left out.
    EXPECT_EQ(at(picture, (leftX + rightX) / 2, leftY), 0u) << "the collision part is not drawn";
    EXPECT_EQ(at(picture, hiddenX, hiddenY - 4), 0u) << "hidden parts are not drawn";
    EXPECT_EQ(at(picture, 0, 0), 0u);

    // The models are released first and the texture cache after them. The bump mapping flag and
    // lighting are global, so they are set back too.
    releaseKeyFramedModels();
    killTextureCache();
    bumpMapFlag = 0;
    CMini3D::enableLighting(1);
}

// The same model in all three forms has to give the same picture. The test names come from the
// flags: a vertex buffer first, then bump mapping off, and what remains is the text form.
INSTANTIATE_TEST_SUITE_P(Forms, ModelDrawTest,
                         ::testing::Values(SModelDrawCase{"pair", 1, true}, SModelDrawCase{"pair", 0, false},
                                           SModelDrawCase{"quads.txt", 1, false}),
                         [](const ::testing::TestParamInfo<SModelDrawCase>& info) {
                             return std::string(info.param.vertexBuffers ? "VertexBuffers"
                                                : info.param.bumpMapping == 0 ? "PacketsFromMemory"
                                                                              : "TextMeshes");
                         });

TEST_F(OpenGLBackEndTest, BonePacketIsSkinnedByItsPaletteMatrices) {
    setMode(32);
    bumpMapFlag = 1;
    initTextureCache(1024);
    addColourTexture("white.tga", 0xFFFFFFFF);
    // A quad around the origin at depth 10 bound to bone 3, drawn with bone 3 moved 4 units right.
    modelwriter::SPacketDesc packet;
    packet.vertexType = 4;
    const modelwriter::SMeshDesc quad = modelwriter::quadMesh(1.0f, 10.0f, "white.tga");
    for (const modelwriter::SVertexDesc& vertex : quad.frames[0]) {
        // The whole weight is on the first of four bones, and all four slots name bone 3. A result
        // that used any other matrix would leave the quad in its place.
        packet.vertexBytes += modelwriter::boneVertexBytes(vertex, 1, {1.0f, 0.0f, 0.0f, 0.0f}, {3, 3, 3, 3});
    }
    packet.faces = quad.faces;
    const std::string bytes = modelwriter::packetBinary(packet);
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    CRenderPacket bone;
    bone.load(&in);
    ASSERT_NE(bone.vertexBuffer, 0u);
    SXform bones[4];
    // All four matrices start as the identity, so only bone 3 moves anything. The fourth column
    // holds the translation, and m[0][3] is its x part.
    for (SXform& xform : bones) {
        setIdentityTransform(xform);
    }
    bones[3].m[0][3] = 4.0f;
    CRenderPacket::setBoneMatrices(bones, 4);
    STextureRef white{kTextureRefTag, 0, "white.tga"};
    // The packet is drawn directly, without a model around it, so the test selects its texture
    // itself.
    selectTexture(&white, 0);

    beginModelFrame();
    bone.render();
    CMini3D::endScene();
    CMini3D::present();
    const std::vector<uint32_t> picture = readWindow();
    const auto [movedX, movedY] = screenOf(CVector{4.0f, 0.0f, 10.0f});
    const auto [restX, restY] = screenOf(CVector{0.0f, 0.0f, 10.0f});
    EXPECT_EQ(at(picture, movedX, movedY), 0x00FFFFFFu) << "drawn where the bone took it";
    EXPECT_EQ(at(picture, restX, restY), 0u) << "not where it was modelled";

    // The matrices are in a local array, so they are withdrawn before it goes out of scope.
    CRenderPacket::setBoneMatrices(nullptr, 0);
    bone.freeMemory();
    killTextureCache();
    bumpMapFlag = 0;
    CMini3D::enableLighting(1);
}

TEST_F(OpenGLBackEndTest, OptimizedMeshesAndPrelitBuffersDraw) {
    setMode(32);
    initTextureCache(1024);
    addColourTexture("white.tga", 0xFFFFFFFF);
    STextureRef white{kTextureRefTag, 0, "white.tga"};
    const modelwriter::SMeshDesc left = colouredQuad("left", -3.0f, 0.0f, 10.0f, "white.tga").mesh;
    const modelwriter::SMeshDesc right = colouredQuad("right", 3.0f, 0.0f, 10.0f, "white.tga").mesh;
    std::vector<SVertex> vertices;
    for (const modelwriter::SVertexDesc& v : left.frames[0]) {
        vertices.push_back(SVertex{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v});
    }
    std::vector<uint16_t> faces;
    // Joins the triangles into one flat index list, three numbers each, as the back end calls
    // below expect.
    for (const modelwriter::SFace& face : left.faces) {
        faces.insert(faces.end(), face.begin(), face.end());
    }
    const std::string prelit = modelwriter::prelitVertexBytes(right.frames[0], 0xFF00FF00);
    uintptr_t buffer = 0;
    // Four vertices of 32 bytes each. The handle comes back through the last argument and is freed
    // at the end of the test.
    ASSERT_EQ(APIDLLallocVertexBuffer(prelit.data(), 4, 32, &buffer), 1);

    beginModelFrame();
    // Selected after beginModelFrame(), because that resets the layer's state.
    selectTexture(&white, 0);
    uintptr_t mesh = 0;
    int32_t state = 0;
    // The two draws below call the back end directly, so the camera has to be handed over by hand
    // first.
    CMini3D::flushTransform();
    // The handle and the state are both zero on entry and filled in by this first draw. The caller
    // keeps them, and the handle has to be freed later.
    APIDLLrenderOptimizedMesh(&mesh, &state, vertices.data(), 4, faces.data(), 2, nullptr, CMini3D::renderFlags);
    EXPECT_NE(mesh, 0u);
    EXPECT_EQ(state, 1) << "the mesh is kept for the next draws";
    // The right quad reuses the left one's faces, as both come from quadMesh() and differ only in
    // position. Its white texture leaves the green of the vertices unchanged.
    APIDLLrenderVertexBufferPrelit(buffer, 4, faces.data(), 2, CMini3D::renderFlags);
    CMini3D::endScene();
    CMini3D::present();
    const std::vector<uint32_t> picture = readWindow();
    const auto [leftX, leftY] = screenOf(CVector{-3.0f, 0.0f, 10.0f});
    const auto [rightX, rightY] = screenOf(CVector{3.0f, 0.0f, 10.0f});
    EXPECT_EQ(at(picture, leftX, leftY), 0x00FFFFFFu);
    EXPECT_EQ(at(picture, rightX, rightY), 0x0000FF00u) << "the vertices' own colour";

    // The mesh and the buffer are freed while the back end that made them is still bound;
    // TearDown() drops the binding afterwards.
    APIDLLfreeOptimizedMesh(mesh);
    APIDLLfreeVertexBuffer(buffer);
    killTextureCache();
    CMini3D::enableLighting(1);
}

// Needs no window and no binding: it only opens the library file, so it does not derive from the
// drawing fixtures.
class ShippedLibraryTest : public ::testing::TestWithParam<const char*> {};

// Stops at once if the library cannot be opened, since no name could be looked up. Missing names
// do not stop it, so one run reports them all.
TEST_P(ShippedLibraryTest, ExportsEveryRequiredName) {
    const plat::library::Handle library = plat::library::openFile(std::string(VYX_GAME_DIR) + "/" + GetParam());
    ASSERT_NE(library, nullptr) << GetParam();
// Expanded once for each entry of the export list. Entries whose mark is 0 are passed over, so a
// library may lack an optional name and still pass here.
#define VYX_TEST_REQUIRED_EXPORT(name, required)                                     \
    if ((required) != 0) {                                                           \
        EXPECT_NE(plat::library::symbol(library, #name), nullptr) << #name;          \
    }
    VYX_RENDERER_EXPORTS(VYX_TEST_REQUIRED_EXPORT)
#undef VYX_TEST_REQUIRED_EXPORT
    plat::library::close(library);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShippedLibraryTest,
                         ::testing::Values("libvyxgl.so", "libvyxdx8tl.so", "libvyxnull.so"));

}  // namespace
