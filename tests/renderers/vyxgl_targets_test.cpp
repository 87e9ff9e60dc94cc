// The OpenGL back end's render textures, cube maps, clamping, 16-bit lists and windows.
#include "GLWindow.h"
#include "Mini3DDefaults.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "platform/library.h"
#include "platform/video.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Render textures, cube maps, texture clamping, 16-bit lists and back-end windows of the OpenGL
// back end, drawn without a display (SDL's offscreen driver on Mesa's EGL) and read back.

namespace {

// Window, mode and pictures share this size. The row stride in at() is kWidth too, so a picture of
// another width, such as the tool window's, has to be indexed by hand.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
// Side of the square targets the tests expect for render textures and cube faces. The card limit
// test depends on it being larger than the 128 it allows.
constexpr int32_t kTarget = 256;
// Untextured lists: the vertex colour only. Textured: stage 0 times the vertex colour.
constexpr int32_t kFlat = 0;
constexpr int32_t kTextured = 1;

// Rows run from the top, so (5, 5) is element 5 * 64 + 5 = 325. Nothing checks the range: x has to
// stay below 64 and y below 48.
uint32_t at(const std::vector<uint32_t>& picture, const int32_t x, const int32_t y) {
    return picture[static_cast<size_t>(y) * kWidth + x];
}

// Both triangles share the diagonal from corner 0 to corner 2, so the four corners must be given
// in order around the rim; any other order would leave a gap or an overlap.
uint16_t gQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A screen-space rectangle of one colour with texture coordinates from (u0, v0) to (u1, v1).
void drawScreenRect(const float left, const float top, const float right, const float bottom, const uint32_t colour,
                    const int32_t flags, const float u0 = 0.0f, const float v0 = 0.0f, const float u1 = 1.0f,
                    const float v1 = 1.0f) {
    // Corners run clockwise from the top left to match gQuadIndices. The 0.2 is the reciprocal of
    // the depth 5, so the two have to change together.
    const SVertexD3DTL quad[4] = {{left, top, 5, 0.2f, colour, 0, u0, v0},
                                  {right, top, 5, 0.2f, colour, 0, u1, v0},
                                  {right, bottom, 5, 0.2f, colour, 0, u1, v1},
                                  {left, bottom, 5, 0.2f, colour, 0, u0, v1}};
    APIDLLpolyListD3DTL(quad, 4, gQuadIndices, 2, flags);
}

// Reading an OpenGL error also clears it, and an unread one stays pending. One call at the end of
// a test therefore covers the calls made before it.
GLenum pendingError() {
    return glFunction<decltype(&glGetError)>("glGetError")();
}

// The main window is opened once for the suite, while each test gets a fresh binding and drops it
// afterwards. No display mode is set here: a test has to call setMode() before it draws, and
// PassesNeedAFrameToComeBackTo uses the time before that.
class OpenGLTargetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openMainWindowAt(kWidth, kHeight));
    }

    void SetUp() override { bindOpenGL(); }
    void TearDown() override { resetRendererBinding(); }

    // Starts by dropping the present binding, so a test may call it again to bind under other
    // conditions. A failed assertion in SetUp() keeps the test body from running.
    static void bindOpenGL() {
        resetRendererBinding();
        ASSERT_TRUE(bindOpenGLRenderer()) << "OpenGL through Mesa's EGL is needed";
    }

    // The mode is requested, applied and then checked, because drawing without active hardware
    // would test something else. The assertions only leave this helper: the caller carries on,
    // with the failure recorded.
    static void setMode(const int32_t bits) {
        setDisplayMode(kWidth, kHeight, bits);
        applyDisplayMode();
        ASSERT_EQ(hardwareActive, 1);
        ASSERT_EQ(bitsPerPixel, bits);
        pumpMessages();
        viewWholeFrame();
    }

    // The first four arguments are edges, not a corner and a size: the lower half of the frame is
    // (0, 24, 64, 48). The last two are the depth range.
    static void viewWholeFrame() { APIDLLsetViewport(0.0f, 0.0f, kWidth, kHeight, 1.0f, 100.0f); }
    // Called after a pass has begun, as the target is 256 x 256 and the frame 64 x 48. The tests
    // return to viewWholeFrame() after the pass.
    static void viewWholeTarget() { APIDLLsetViewport(0.0f, 0.0f, kTarget, kTarget, 1.0f, 100.0f); }

    // Presents the frame first and reads the window afterwards, so checks see what was shown. It
    // uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
    static std::vector<uint32_t> show() {
        EXPECT_EQ(APIDLLtoggle(), 1);
        return readWindowPixels(kWidth, kHeight);
    }
};

TEST_F(OpenGLTargetTest, RenderTextureIsDrawnApartAndSampledOnAQuad) {
    setMode(32);
    APIDLLclear(kRendererClearColour | kRendererClearDepth, 0x0000FF00);
    // The pass begins between clearing the frame and showing it, so anything leaking from the pass
    // would replace the green that is checked below.
    ASSERT_EQ(APIDLLbeginRenderToTexture(0), 1);
    viewWholeTarget();
    APIDLLclear(kRendererClearColour | kRendererClearDepth, 0x000000FF);
    // Red over the top left quarter of the 256 x 256 texture.
    drawScreenRect(0, 0, 128, 128, 0xFFFF0000, kFlat);
    APIDLLendRenderToTexture();
    viewWholeFrame();
    std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 5, 5), 0x0000FF00u) << "the frame kept its own picture";
    EXPECT_EQ(at(picture, 60, 44), 0x0000FF00u);

    ASSERT_EQ(APIDLLselectRenderTexture(0), 1);
    // White vertices leave the texels unchanged. The whole texture is squeezed into the frame,
    // four texels to a pixel across, so the red 128 x 128 quarter covers columns 0 to 31 and rows
    // 0 to 23. The samples at (8, 6) and (24, 18) lie inside it, the others outside.
    drawScreenRect(0, 0, kWidth, kHeight, 0xFFFFFFFF, kTextured);
    picture = show();
    EXPECT_EQ(at(picture, 8, 6), 0x00FF0000u) << "the texture's top left is what was drawn top left";
    EXPECT_EQ(at(picture, 24, 18), 0x00FF0000u);
    EXPECT_EQ(at(picture, 40, 6), 0x000000FFu);
    EXPECT_EQ(at(picture, 8, 30), 0x000000FFu);
    EXPECT_EQ(at(picture, 56, 40), 0x000000FFu);
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLTargetTest, BackBufferCopyKeepsTheFrameUpright) {
    setMode(32);
    // A clear is confined to the viewport, so two half-height viewports give a red top and a blue
    // bottom. A copy that turned the picture over would swap them.
    APIDLLsetViewport(0.0f, 0.0f, kWidth, kHeight / 2, 1.0f, 100.0f);
    APIDLLclear(kRendererClearColour, 0x00FF0000);
    APIDLLsetViewport(0.0f, kHeight / 2, kWidth, kHeight, 1.0f, 100.0f);
    APIDLLclear(kRendererClearColour, 0x000000FF);
    viewWholeFrame();
    ASSERT_EQ(APIDLLcopyBackBufferToRenderTexture(2), 1);
    ASSERT_EQ(APIDLLselectRenderTexture(2), 1);
    const auto getTexImage = glFunction<decltype(&glGetTexImage)>("glGetTexImage");
    std::vector<uint32_t> texels(static_cast<size_t>(kTarget) * kTarget);
    // Reads the texture bound by the select above. BGRA bytes form 0xAARRGGBB in a little-endian
    // word, and the checks mask off the alpha.
    getTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[10] & 0x00FFFFFF, 0x00FF0000u) << "row 0 is the frame's top row";
    // Row 255 can only be blue if the 48 rows of the frame are stretched over the whole texture; a
    // copy of one texel per pixel would end at row 47.
    EXPECT_EQ(texels[static_cast<size_t>(kTarget - 1) * kTarget + 10] & 0x00FFFFFF, 0x000000FFu);
}

// Face f cleared to its own colour; the +Z face also gets a white square at its top left.
constexpr uint32_t kFaceColours[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00, 0x0000FFFF, 0x00FF00FF};

TEST_F(OpenGLTargetTest, CubeMapFacesAreLookedUpByDirection) {
    setMode(32);
    for (int32_t face = 0; face < 6; ++face) {
        ASSERT_EQ(APIDLLbeginCubeMapRender(0, face), 1) << face;
        viewWholeTarget();
        APIDLLclear(kRendererClearColour | kRendererClearDepth, kFaceColours[face]);
        // A face of one colour looks the same when mirrored or turned. The white 96 x 96 corner on
        // this face lets the last two directions check its orientation.
        if (face == 4) {
            drawScreenRect(0, 0, 96, 96, 0xFFFFFFFF, kFlat);
        }
        APIDLLendCubeMapRender();
    }
    // The layer's settings are put into a known state before the camera, culling and lighting are
    // chosen, so nothing an earlier test set can change the picture.
    restoreLayerDefaults();
    useTestCamera();
    CMini3D::setCullMode(kCullNone);
    CMini3D::enableLighting(0);
    CMini3D::beginScene();
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    ASSERT_EQ(APIDLLselectCubeTexture(0, 0), 1);
    // Eight squares facing the eye, each of whose normals points where the cube is looked up.
    const float directions[8][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
                                    {-0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}};
    // The first six directions hit the middle of each face in turn. On the +Z face (-0.5, 0.5, 1)
    // falls at a quarter across and down, texel (64, 64), inside the white square; (0.5, -0.5, 1)
    // falls at (192, 192), outside it. The middle, 128, is also past the square's 96.
    const uint32_t expected[8] = {kFaceColours[0], kFaceColours[1], kFaceColours[2], kFaceColours[3],
                                  kFaceColours[4], kFaceColours[5], 0x00FFFFFF, kFaceColours[4]};
    for (int32_t i = 0; i < 8; ++i) {
        // 6 x 6 pixel squares in a row of eight at depth 10: screen x = 32 + 3.2 x.
        const float sx = 2.0f + 8.0f * static_cast<float>(i);
        // Inverts that projection: the first square starts at pixel 2, so x0 = (2 - 32) / 3.2 =
        // -9.375, and ends at pixel 8, so x1 = -7.5. Heights of 1 and -1 reach 3.2 pixels either
        // side of row 24.
        const float x0 = (sx - 32.0f) / 3.2f;
        const float x1 = (sx + 6.0f - 32.0f) / 3.2f;
        SVertex square[4];
        const float corners[4][2] = {{x0, 1.0f}, {x1, 1.0f}, {x1, -1.0f}, {x0, -1.0f}};
        for (int32_t k = 0; k < 4; ++k) {
            // All four corners carry the same direction as their normal, so the lookup does not
            // vary over the square and one sample is enough.
            square[k] = SVertex{corners[k][0], corners[k][1], 10.0f, directions[i][0], directions[i][1],
                                directions[i][2], 0.0f, 0.0f};
        }
        CMini3D::polyList(square, 4, gQuadIndices, 2);
    }
    CMini3D::endScene();
    const std::vector<uint32_t> picture = show();
    for (int32_t i = 0; i < 8; ++i) {
        // Square i spans columns 2 + 8i to 8 + 8i, which puts this column at its middle, away from
        // the edges.
        const int32_t x = 5 + 8 * i;
        EXPECT_EQ(at(picture, x, 24), expected[i]) << "direction " << i;
    }
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
    // Culling and lighting were changed through the layer, so they are put back for the tests that
    // follow.
    restoreLayerDefaults();
}

// A texture of four texels in a row: blue, red, red, green.
STextureEntry rowTexture(std::vector<uint8_t>& pixels) {
    // The bytes of a texel are blue, green, red, alpha. The entry points into the caller's vector,
    // which must stay alive and unchanged in size until the upload is done.
    pixels = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF};
    STextureEntry entry{};
    entry.type = kTextureTypeTrueColour;
    entry.width = 4;
    entry.height = 1;
    entry.pixels = pixels.data();
    return entry;
}

// One clamp setting, used for both directions, and the colour expected where u is 1.5.
struct ClampCase {
    const char* name;
    int32_t clamp;
    uint32_t atOneAndAHalf;
};

class TextureClampTest : public OpenGLTargetTest, public ::testing::WithParamInterface<ClampCase> {};

// Clamping holds u = 1.5 at the last texel, green. Wrapping turns it into 0.5, the border between
// the two red texels, so the result is pure red even if neighbouring texels are blended.
TEST_P(TextureClampTest, CoordinateOneAndAHalfClampsOrWraps) {
    setMode(32);
    std::vector<uint8_t> pixels;
    STextureEntry entry = rowTexture(pixels);
    const uintptr_t texture = APIDLLallocateTexture(&entry);
    ASSERT_NE(texture, 0u);
    APIDLLuploadTexture(texture, &entry);
    APIDLLselectTexture(texture, 0);
    APIDLLsetTextureClamp(GetParam().clamp, GetParam().clamp, 0);
    APIDLLclear(kRendererClearColour, 0);
    // u runs from 0 at the left edge to 2 at the right: 1.5 three quarters across.
    drawScreenRect(0, 0, kWidth, kHeight, 0xFFFFFFFF, kTextured, 0.0f, 0.0f, 2.0f, 1.0f);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 48, 20), GetParam().atOneAndAHalf);
    EXPECT_EQ(at(picture, 16, 20), 0x00FF0000u) << "0.5 lies inside the texture either way";
    // Wrapping is set again so that the clamp does not reach later drawing.
    APIDLLsetTextureClamp(0, 0, 0);
    APIDLLfreeTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextureClampTest,
                         ::testing::Values(ClampCase{"Clamp", 1, 0x0000FF00}, ClampCase{"Wrap", 0, 0x00FF0000}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST_F(OpenGLTargetTest, ListsDrawInSixteenBitModes) {
    setMode(16);
    APIDLLclear(kRendererClearColour | kRendererClearDepth, 0);
    drawScreenRect(8, 8, 24, 24, 0xFFFF0000, kFlat);
    drawScreenRect(40, 8, 56, 24, 0xFF00FF00, kFlat);
    ASSERT_EQ(lockFrame(), 1);
    // In 5-6-5 full red is 31 << 11 = 0xF800 and full green 63 << 5 = 0x07E0. Row 16 crosses both
    // squares; row 30 lies below them and must still be black.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(frameRows[16])[16], 0xF800) << "lent as 5-6-5";
    EXPECT_EQ(reinterpret_cast<uint16_t*>(frameRows[16])[48], 0x07E0);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(frameRows[30])[16], 0);
    unlockFrame(0);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 16, 16), 0x00FF0000u);
    EXPECT_EQ(at(picture, 48, 16), 0x0000FF00u);
    EXPECT_EQ(at(picture, 24, 16), 0u) << "the square ends at its edge";
}

TEST_F(OpenGLTargetTest, PixelBlocksLeaveTheKeyColourOut) {
    setMode(32);
    APIDLLclear(kRendererClearColour, 0x00404040);
    // Two rows of three pixels: red, key, green, then key, blue, white. The pitch of 12 passed
    // below is three pixels of four bytes.
    const uint32_t block[2 * 3] = {0x00FF0000, kDrawPixelsKey32, 0x0000FF00, kDrawPixelsKey32, 0x000000FF, 0x00FFFFFF};
    APIDLLdrawPixels(10, 20, 3, 2, reinterpret_cast<const uint8_t*>(block), 12, 32);
    // Mostly outside the frame: only its top left pixel lands.
    APIDLLdrawPixels(kWidth - 1, kHeight - 1, 3, 2, reinterpret_cast<const uint8_t*>(block), 12, 32);
    const std::vector<uint32_t> picture = show();
    EXPECT_EQ(at(picture, 10, 20), 0x00FF0000u);
    EXPECT_EQ(at(picture, 11, 20), 0x00404040u) << "key pixels keep the frame";
    EXPECT_EQ(at(picture, 12, 20), 0x0000FF00u);
    EXPECT_EQ(at(picture, 10, 21), 0x00404040u);
    EXPECT_EQ(at(picture, 12, 21), 0x00FFFFFFu);
    EXPECT_EQ(at(picture, kWidth - 1, kHeight - 1), 0x00FF0000u);
}

// Every refused request answers 0, leaves no OpenGL error and drawing still reaches the frame.
TEST_F(OpenGLTargetTest, RefusedTargetsLeaveDrawingOnTheFrame) {
    setMode(32);
    // An index just below and just past the range is tried, so a check missing on either side
    // shows up.
    EXPECT_EQ(APIDLLbeginRenderToTexture(-1), 0);
    EXPECT_EQ(APIDLLbeginRenderToTexture(16), 0);
    EXPECT_EQ(APIDLLselectRenderTexture(99), 0);
    EXPECT_EQ(APIDLLcopyBackBufferToRenderTexture(-3), 0);
    EXPECT_EQ(APIDLLbeginCubeMapRender(0, 6), 0) << "faces are 0..5";
    EXPECT_EQ(APIDLLbeginCubeMapRender(0, -1), 0);
    EXPECT_EQ(APIDLLbeginCubeMapRender(4, 0), 0);
    EXPECT_EQ(APIDLLselectCubeTexture(0, 1), 0) << "cube textures are looked up on stage 0 only";
    // No pass was begun, as every request above was refused. Ending one anyway must neither raise
    // an error nor move drawing away from the frame.
    APIDLLendRenderToTexture();
    APIDLLendCubeMapRender();
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
    APIDLLclear(kRendererClearColour, 0x00123456);
    EXPECT_EQ(at(show(), 30, 30), 0x00123456u);
}

TEST_F(OpenGLTargetTest, TargetsACardCannotMakeAreRefused) {
    setenv("VYX_GL_MAX_TEXTURE_SIZE", "128", 1);
    // SetUp() has already bound the back end without the limit, so it is bound again while the
    // variable is set. The variable is removed at once to keep it from later tests; the limit of
    // 128 still holds for this binding.
    bindOpenGL();
    unsetenv("VYX_GL_MAX_TEXTURE_SIZE");
    setMode(32);
    EXPECT_EQ(getRendererTextureInfo(0), 128);
    EXPECT_EQ(APIDLLbeginRenderToTexture(0), 0) << "256 x 256 is past the card";
    EXPECT_EQ(APIDLLbeginCubeMapRender(0, 0), 0);
    EXPECT_EQ(APIDLLselectRenderTexture(0), 0);
    EXPECT_EQ(APIDLLcopyBackBufferToRenderTexture(0), 0);
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
    APIDLLclear(kRendererClearColour, 0x00654321);
    EXPECT_EQ(at(show(), 30, 30), 0x00654321u);
}

TEST_F(OpenGLTargetTest, PassesNeedAFrameToComeBackTo) {
    // SetUp() only binds the back end, so there is no frame yet for a pass to return to.
    EXPECT_EQ(APIDLLbeginRenderToTexture(0), 0) << "no mode yet";
    setMode(32);
    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(APIDLLbeginCubeMapRender(0, 0), 0) << "the frame is lent";
    unlockFrame(1);
    // The same request that was refused while the frame was lent succeeds once it is given back,
    // so the refusal leaves nothing behind.
    EXPECT_EQ(APIDLLbeginCubeMapRender(0, 0), 1);
    APIDLLendCubeMapRender();
}

// The window's own picture while the context draws into it.
std::vector<uint32_t> readHostPixels(plat::RendererHost& host, const int32_t width, const int32_t height) {
    // The host's context has to be current before any OpenGL call, or the pixels would come from
    // another window.
    EXPECT_TRUE(host.makeGLContext());
    std::vector<uint32_t> bottomUp(static_cast<size_t>(width) * height);
    // Framebuffer 0 is the window's own. A render target left bound for reading would otherwise be
    // read in its place.
    glFunction<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_READ_FRAMEBUFFER, 0);
    glFunction<decltype(&glReadPixels)>("glReadPixels")(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                                                        bottomUp.data());
    std::vector<uint32_t> picture(bottomUp.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // OpenGL returns the bottom row first, so row 0 of the picture comes from row height -
            // 1. The alpha byte is dropped so that colours compare as 0x00RRGGBB.
            const uint32_t pixel = bottomUp[static_cast<size_t>(height - 1 - y) * width + x];
            picture[static_cast<size_t>(y) * width + x] = pixel & 0x00FFFFFF;
        }
    }
    return picture;
}

TEST_F(OpenGLTargetTest, BackEndWindowSharesTheContextAndShowsItsOwnFrame) {
    setMode(32);
    constexpr int32_t kToolWidth = 32;
    constexpr int32_t kToolHeight = 16;
    plat::video::WindowOptions options;
    options.width = kToolWidth;
    options.height = kToolHeight;
    plat::video::Window* const tool = plat::video::createWindow(options);
    ASSERT_NE(tool, nullptr);
    // The row table belongs to the test and must outlive the back end's window. Its entries are
    // used only between lock and unlock.
    uint8_t* toolRows[kToolHeight] = {};
    void* const handle = APIDLLcreateWindow(kToolWidth, kToolHeight, 32, toolRows, tool->rendererHost());
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(APIDLLsetVideoMode2(kToolWidth, kToolHeight, 32, toolRows, handle), 1);
    APIDLLclear(kRendererClearColour, 0x00008080);
    ASSERT_EQ(APIDLLtoggle(), 1);
    std::vector<uint32_t> picture = readHostPixels(*tool->rendererHost(), kToolWidth, kToolHeight);
    EXPECT_EQ(picture[5 * kToolWidth + 5], 0x00008080u);
    ASSERT_EQ(APIDLLlockFrame(), 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(toolRows[15])[31] & 0x00FFFFFF, 0x00008080u) << "its rows are lent";
    APIDLLunlockFrame(1);

    // A null handle selects the main window, together with its own row table. The viewport is set
    // again because the two frames differ in size.
    ASSERT_EQ(APIDLLselectWindow(nullptr, frameRows), 1);
    viewWholeFrame();
    APIDLLclear(kRendererClearColour, 0x00800000);
    EXPECT_EQ(at(show(), 40, 40), 0x00800000u) << "the main window draws again";

    // The tool window is selected again on purpose, so that the window being destroyed is the one
    // drawn into. The back end's handle goes before the platform window beneath it.
    ASSERT_EQ(APIDLLselectWindow(handle, toolRows), 1);
    APIDLLdestroyWindow(handle);
    plat::video::destroyWindow(tool);
    viewWholeFrame();
    APIDLLclear(kRendererClearColour, 0x00000080);
    EXPECT_EQ(at(show(), 40, 40), 0x00000080u) << "destroying the selected window selects the main one";
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLTargetTest, AShownFrameMapsPointerPositionsThroughTheWindow) {
    setMode(32);
    // A 32 x 24 frame in a 160 x 96 window: shown 128 x 96, 16 pixels of border left and right.
    plat::video::WindowOptions options;
    options.width = 160;
    options.height = 96;
    plat::video::Window* const wide = plat::video::createWindow(options);
    ASSERT_NE(wide, nullptr);
    uint8_t* rows[24] = {};
    void* const handle = APIDLLcreateWindow(32, 24, 32, rows, wide->rendererHost());
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(APIDLLsetVideoMode2(32, 24, 32, rows, handle), 1);
    APIDLLclear(kRendererClearColour, 0x00008080);
    ASSERT_EQ(APIDLLtoggle(), 1);
    struct Case {
        int frameX, frameY, clientX, clientY;
    };
    // The scale is the smaller of 160 / 32 = 5 and 96 / 24 = 4, so 4. Frame (31, 23) lands at 16 +
    // 31 * 4 = 140 and 23 * 4 = 92; the top and bottom have no border.
    for (const Case c : {Case{16, 12, 80, 48}, Case{0, 0, 16, 0}, Case{31, 23, 140, 92}}) {
        int x = c.frameX;
        int y = c.frameY;
        wide->frameToClient(x, y);
        EXPECT_EQ(x, c.clientX) << "frame " << c.frameX << "," << c.frameY;
        EXPECT_EQ(y, c.clientY) << "frame " << c.frameX << "," << c.frameY;
        // Both calls change their arguments in place, so this one starts from the client position
        // just computed and must arrive back at the frame position.
        wide->clientToFrame(x, y);
        EXPECT_EQ(x, c.frameX) << "and back";
        EXPECT_EQ(y, c.frameY) << "and back";
    }
    ASSERT_EQ(APIDLLselectWindow(nullptr, frameRows), 1);
    APIDLLdestroyWindow(handle);
    plat::video::destroyWindow(wide);
}

TEST_F(OpenGLTargetTest, WindowHandlesItNeverMadeAreRefused) {
    setMode(32);
    // Its address serves as a handle that is not null yet was never returned by the back end.
    int32_t notAWindow = 0;
    EXPECT_EQ(APIDLLselectWindow(&notAWindow, frameRows), 0);
    EXPECT_EQ(APIDLLsetVideoMode2(kWidth, kHeight, 32, frameRows, &notAWindow), 0);
    APIDLLdestroyWindow(&notAWindow);
    // Each of the three calls has one bad argument, the width, the depth or the host, so each
    // refusal is tested by itself.
    EXPECT_EQ(APIDLLcreateWindow(0, 10, 32, frameRows, gMainWindow.window->rendererHost()), nullptr);
    EXPECT_EQ(APIDLLcreateWindow(10, 10, 24, frameRows, gMainWindow.window->rendererHost()), nullptr);
    EXPECT_EQ(APIDLLcreateWindow(10, 10, 32, frameRows, nullptr), nullptr);
    viewWholeFrame();
    APIDLLclear(kRendererClearColour, 0x00302010);
    EXPECT_EQ(at(show(), 1, 1), 0x00302010u);
    EXPECT_EQ(pendingError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(OpenGLLibraryTest, ExportsTheWholeTable) {
    for (const char* const file : {"libvyxgl.so", "libvyxdx8tl.so", "libvyxnull.so"}) {
        const plat::library::Handle library = plat::library::openFile(std::string(VYX_GAME_DIR) + "/" + file);
        ASSERT_NE(library, nullptr) << file;
// The export list expands this once per name. It ignores the required mark, so optional names are
// checked in all three libraries too, where ShippedLibraryTest looks only at the required ones.
#define VYX_TEST_EXPORT(name, required) EXPECT_NE(plat::library::symbol(library, #name), nullptr) << file << " " #name;
        VYX_RENDERER_EXPORTS(VYX_TEST_EXPORT)
#undef VYX_TEST_EXPORT
        plat::library::close(library);
    }
}

}  // namespace
