// The display-less back end records every export with its arguments.
#include "TestRenderers.h"
#include "engine/SMatrixStackEntry.h"
#include "engine/SWorkVertex.h"
#include "renderers/null/vyxnull.h"
#include "support/xform.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// The display-less back end records every one of the interface's exports with its number
// arguments, so that tests of the drawing code can check what was asked of a back end.

namespace {

using ::testing::ElementsAre;

// The tests call the renderer's exports on the null back end and check the text it records for
// each call, the state it keeps and the pixels it holds. A table pairs each export with a sample
// call and the exact record expected, and one test runs the table and compares its names with the
// interface's own list. The others look at windows, render targets, the omni light, a lent frame
// and pixel blocks. They clear the recorded calls just before the ones they judge, because setup
// calls are recorded as well.
struct SCallCase {
    const char* exportName;
    std::function<void()> call;
    const char* recorded;
};

// What the calls point at.
struct SArguments {
    // One set of buffers for the whole table. Most are zero, since the records hold numbers and
    // not what the pointers lead to; direction is the exception, as its three values appear in the
    // setLightVector record.
    SRendererInitRecord record{};
    uint8_t* rows[8] = {};
    STextureEntry entry{};
    uint8_t palette[768] = {};
    uint16_t paletteTo16[256] = {};
    char names[64] = {};
    const char* nameTable[kMaxRendererCards] = {};
    int32_t cardCount = 0;
    SMatrixStackEntry transform{};
    float matrix[16] = {};
    float direction[3] = {1.0f, 0.0f, 0.0f};
    SVertex vertices[4] = {};
    SVertexBasis basis[4] = {};
    SVertexBone bone[4] = {};
    SVertexD3DL prelit[4] = {};
    SVertexD3DTL screen[4] = {};
    SWorkVertex work[4] = {};
    // Two triangles, 0-1-2 and 0-2-3, over four vertices. The calls that pass a count of 2 need
    // all six entries, and no index goes past the four-element vertex arrays.
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    SXform bones[1] = {};
    float boneRows[12] = {};
    uint32_t pixels[12] = {};
    uintptr_t handle = 0;
    int32_t state = 0;
};

// Has static storage because the table's lambdas keep referring to it after everyExport has
// returned.
SArguments gArgs;

// Each entry holds the export's name, a call with sample values and the record it must leave.
// Where a call takes several numbers they mostly differ, so swapped arguments would show, as in
// "setDirtyRect 1 2 3 4". Numbers are recorded in decimal: the clear colour 0x00112233 becomes
// 1122867, and 1.5f becomes 1.5. A null window is recorded as 0. The entries run in this order
// under one binding, so state left by one is still there for the next.
std::vector<SCallCase> everyExport() {
    // The lambdas that capture by reference reach gArgs through this name. Pointing it at a local
    // object instead would leave them dangling once the table is returned.
    SArguments& a = gArgs;
    return {
        {"APIDLLinit", [&] { APIDLLinit(nullptr, &a.record); }, "init"},
        {"APIDLLtoggle", [] { APIDLLtoggle(); }, "toggle"},
        {"APIDLLisInWindowMode", [] { APIDLLisInWindowMode(7); }, "isInWindowMode 7"},
        {"APIDLLsetDirtyRect", [] { APIDLLsetDirtyRect(1, 2, 3, 4); }, "setDirtyRect 1 2 3 4"},
        {"APIDLLsetWindowMode", [] { APIDLLsetWindowMode(1); }, "setWindowMode 1"},
        {"APIDLLcreateWindow", [&] { APIDLLcreateWindow(32, 16, 16, a.rows, nullptr); }, "createWindow 32 16 16"},
        {"APIDLLdestroyWindow", [] { APIDLLdestroyWindow(nullptr); }, "destroyWindow 0"},
        {"APIDLLselectWindow", [&] { APIDLLselectWindow(nullptr, a.rows); }, "selectWindow 0"},
        {"APIDLLsetVideoMode2", [&] { APIDLLsetVideoMode2(8, 4, 16, a.rows, nullptr); }, "setVideoMode2 8 4 16"},
        {"APIDLLbeginScene", [] { APIDLLbeginScene(); }, "beginScene"},
        {"APIDLLendScene", [] { APIDLLendScene(); }, "endScene"},
        {"APIDLLlockFrame", [] { APIDLLlockFrame(); }, "lockFrame"},
        {"APIDLLunlockFrame", [] { APIDLLunlockFrame(1); }, "unlockFrame 1"},
        {"APIDLLlockFrameForScreenshot", [] { APIDLLlockFrameForScreenshot(); }, "lockFrameForScreenshot"},
        {"APIDLLallocateTexture", [&] { APIDLLallocateTexture(&a.entry); }, "allocateTexture"},
        {"APIDLLselectTexture", [] { APIDLLselectTexture(5, 2); }, "selectTexture 5 2"},
        {"APIDLLuploadTexture", [&] { APIDLLuploadTexture(7, &a.entry); }, "uploadTexture 7"},
        {"APIDLLfreeTexture", [] { APIDLLfreeTexture(9); }, "freeTexture 9"},
        {"APIDLLclear", [] { APIDLLclear(3, 0x00112233); }, "clear 3 1122867"},
        {"APIDLLsetColorTable16", [&] { APIDLLsetColorTable16(a.palette, a.paletteTo16); }, "setColorTable16"},
        {"APIDLLselectCard", [] { APIDLLselectCard(2); }, "selectCard 2"},
        {"APIDLLbuildCardList",
         [&] {
             // The last two buffers are null with a size of 0. The expected record is the bare
             // name, so the sizes passed here are not checked.
             APIDLLbuildCardList(&a.cardCount, a.names, sizeof(a.names), a.nameTable, kMaxRendererCards, nullptr, 0,
                                 nullptr, 0);
         },
         "buildCardList"},
        {"APIDLLgetTextureInfo", [] { APIDLLgetTextureInfo(1); }, "getTextureInfo 1"},
        {"APIDLLsetViewport", [] { APIDLLsetViewport(1, 2, 3, 4, 0.5f, 100); }, "setViewport 1 2 3 4 0.5 100"},
        {"APIDLLsetLightConstants", [] { APIDLLsetLightConstants(1, 2, 3, 0.5f); }, "setLightConstants 1 2 3 0.5"},
        {"APIDLLsetLightVector", [&] { APIDLLsetLightVector(a.direction, 2, 1); }, "setLightVector 1 0 0 2 1"},
        {"APIDLLsetAmbientLight", [] { APIDLLsetAmbientLight(0.25f); }, "setAmbientLight 0.25"},
        {"APIDLLsetAmbientLightColor", [] { APIDLLsetAmbientLightColor(0.5f, 0.25f, 1); },
         "setAmbientLightColor 0.5 0.25 1"},
        {"APIDLLsetLightColor", [] { APIDLLsetLightColor(1, 0.5f, 0, 2); }, "setLightColor 1 0.5 0 2"},
        {"APIDLLsetTransform", [&] { APIDLLsetTransform(&a.transform, 1.5f, 2); }, "setTransform 1.5 2"},
        {"APIDLLsetTransformW2L", [&] { APIDLLsetTransformW2L(a.matrix, 0.5f, 9); }, "setTransformW2L 0.5 9"},
        {"APIDLLsetTransformO2W", [&] { APIDLLsetTransformO2W(a.matrix); }, "setTransformO2W"},
        {"APIDLLpolyList", [&] { APIDLLpolyList(a.vertices, 4, a.indices, 2, 64); }, "polyList 4 2 64"},
        {"APIDLLpolyListBasis", [&] { APIDLLpolyListBasis(a.basis, 4, a.indices, 2, 65); }, "polyListBasis 4 2 65"},
        {"APIDLLpolyListBone", [&] { APIDLLpolyListBone(a.bone, 4, a.indices, 2, a.bones, 1, 66); },
         "polyListBone 4 2 1 66"},
        {"APIDLLpolyListD3DL", [&] { APIDLLpolyListD3DL(a.prelit, 4, a.indices, 2, 67); }, "polyListD3DL 4 2 67"},
        {"APIDLLpolyListD3DTL", [&] { APIDLLpolyListD3DTL(a.screen, 4, a.indices, 2, 68); }, "polyListD3DTL 4 2 68"},
        {"APIDLLpolyListTL", [&] { APIDLLpolyListTL(a.work, 4, a.indices, 1, 69); }, "polyListTL 4 1 69"},
        {"APIDLLdotListD3DL", [&] { APIDLLdotListD3DL(a.prelit, 3, 32); }, "dotListD3DL 3 32"},
        {"APIDLLlineListD3DL", [&] { APIDLLlineListD3DL(a.prelit, 2, 33); }, "lineListD3DL 2 33"},
        {"APIDLLdotListD3DTL", [&] { APIDLLdotListD3DTL(a.screen, 4, 34); }, "dotListD3DTL 4 34"},
        {"APIDLLlineListD3DTL", [&] { APIDLLlineListD3DTL(a.screen, 3, 35); }, "lineListD3DTL 3 35"},
        {"APIDLLresetTextureCache", [] { APIDLLresetTextureCache(); }, "resetTextureCache"},
        {"APIDLLenableCulling", [] { APIDLLenableCulling(2); }, "enableCulling 2"},
        {"APIDLLenableClipping", [] { APIDLLenableClipping(31); }, "enableClipping 31"},
        {"APIDLLsetTextureClamp", [] { APIDLLsetTextureClamp(1, 0, 1); }, "setTextureClamp 1 0 1"},
        {"APIDLLsetFog", [] { APIDLLsetFog(0.5f, 0, 0, 10, 100); }, "setFog 0.5 0 0 10 100"},
        {"APIDLLenableLighting", [] { APIDLLenableLighting(1); }, "enableLighting 1"},
        {"APIDLLsetOmniLight", [&] { APIDLLsetOmniLight(a.matrix, 3, 4); }, "setOmniLight 3 4"},
        {"APIDLLdrawPixels",
         [&] { APIDLLdrawPixels(1, 2, 3, 4, reinterpret_cast<const uint8_t*>(a.pixels), 12, 32); },
         "drawPixels 1 2 3 4 12 32"},
        {"APIDLLvideoSave", [] { APIDLLvideoSave(); }, "videoSave"},
        {"APIDLLvideoRestore", [] { APIDLLvideoRestore(); }, "videoRestore"},
        {"APIDLLsetMultiTextureBlend", [] { APIDLLsetMultiTextureBlend(8); }, "setMultiTextureBlend 8"},
        {"APIDLLbeginCubeMapRender", [] { APIDLLbeginCubeMapRender(1, 5); }, "beginCubeMapRender 1 5"},
        {"APIDLLendCubeMapRender", [] { APIDLLendCubeMapRender(); }, "endCubeMapRender"},
        {"APIDLLselectCubeTexture", [] { APIDLLselectCubeTexture(2, 0); }, "selectCubeTexture 2 0"},
        {"APIDLLbeginRenderToTexture", [] { APIDLLbeginRenderToTexture(3); }, "beginRenderToTexture 3"},
        {"APIDLLendRenderToTexture", [] { APIDLLendRenderToTexture(); }, "endRenderToTexture"},
        {"APIDLLselectRenderTexture", [] { APIDLLselectRenderTexture(4); }, "selectRenderTexture 4"},
        {"APIDLLcopyBackBufferToRenderTexture", [] { APIDLLcopyBackBufferToRenderTexture(5); },
         "copyBackBufferToRenderTexture 5"},
        {"APIDLLallocOptimizedMesh", [&] { APIDLLallocOptimizedMesh(a.vertices, 4, a.indices, 2, &a.handle); },
         "allocOptimizedMesh 4 2"},
        {"APIDLLfreeOptimizedMesh", [] { APIDLLfreeOptimizedMesh(6); }, "freeOptimizedMesh 6"},
        {"APIDLLrenderOptimizedMesh",
         [&] { APIDLLrenderOptimizedMesh(&a.handle, &a.state, a.vertices, 4, a.indices, 2, nullptr, 70); },
         "renderOptimizedMesh 4 2 70"},
        {"APIDLLallocVertexBuffer", [&] { APIDLLallocVertexBuffer(a.vertices, 4, 32, &a.handle); },
         "allocVertexBuffer 4 32"},
        {"APIDLLfreeVertexBuffer", [] { APIDLLfreeVertexBuffer(7); }, "freeVertexBuffer 7"},
        {"APIDLLrenderVertexBuffer", [&] { APIDLLrenderVertexBuffer(7, 4, a.indices, 2, 71); },
         "renderVertexBuffer 7 4 2 71"},
        {"APIDLLrenderVertexBufferPrelit", [&] { APIDLLrenderVertexBufferPrelit(8, 4, a.indices, 2, 72); },
         "renderVertexBufferPrelit 8 4 2 72"},
        {"APIDLLrenderVertexBufferBasis", [&] { APIDLLrenderVertexBufferBasis(9, 4, a.indices, 2, 73); },
         "renderVertexBufferBasis 9 4 2 73"},
        {"APIDLLrenderVertexBufferBone", [&] { APIDLLrenderVertexBufferBone(10, 4, a.indices, 2, a.boneRows, 1, 74); },
         "renderVertexBufferBone 10 4 2 1 74"},
        {"APIDLLsetAlphaRef", [] { APIDLLsetAlphaRef(32); }, "setAlphaRef 32"},
        {"APIDLLsetStencilEnable", [] { APIDLLsetStencilEnable(1); }, "setStencilEnable 1"},
        {"APIDLLsetStencilPass", [] { APIDLLsetStencilPass(3); }, "setStencilPass 3"},
        {"APIDLLsetStencilFunc", [] { APIDLLsetStencilFunc(8); }, "setStencilFunc 8"},
        {"APIDLLsetSrcBlend", [] { APIDLLsetSrcBlend(2); }, "setSrcBlend 2"},
        {"APIDLLsetDestBlend", [] { APIDLLsetDestBlend(5); }, "setDestBlend 5"},
        {"APIDLLsetGloss", [] { APIDLLsetGloss(0.5f); }, "setGloss 0.5"},
        {"APIDLLhasShaderSupport", [] { APIDLLhasShaderSupport(); }, "hasShaderSupport"},
        {"APIDLLrestoreVideoMode", [] { APIDLLrestoreVideoMode(); }, "restoreVideoMode"},
        {"APIDLLkill", [] { APIDLLkill(); }, "kill"},
    };
}

class NullBackEndCallTest : public ::testing::Test {
protected:
    // Tests do not undo what they change, such as an option or an open mode. They count on this
    // bind and the reset in TearDown to give the next one a fresh start.
    void SetUp() override { ASSERT_EQ(bindNullRenderer(), 1); }
    void TearDown() override { resetRendererBinding(); }
};

TEST_F(NullBackEndCallTest, EveryExportIsRecordedWithItsArguments) {
    std::set<std::string> covered;
    for (const SCallCase& c : everyExport()) {
        // Cleared for each entry, so the one-element match below proves that the call left exactly
        // one record and that nothing from the previous entry is counted.
        vyxnull::clearCalls();
        c.call();
        EXPECT_THAT(vyxnull::calls(), ElementsAre(c.recorded)) << c.exportName;
        // A set, so a name entered twice in the table counts once in the size check at the end.
        covered.insert(c.exportName);
    }
// Expanded once for each export in the interface's list. The bare name is the bound function
// pointer, and #name turns it into the string to look up among the table's names. The second
// parameter is accepted because the list supplies it, but is not used.
#define VYX_TEST_COVERED(name, required)                                   \
    EXPECT_NE(name, nullptr) << #name " is bound";                         \
    EXPECT_EQ(covered.count(#name), 1u) << #name " has a recording case";
    // An export added to the list without a table entry fails here. The size check after it
    // catches the reverse, a table name that the list does not have.
    VYX_RENDERER_EXPORTS(VYX_TEST_COVERED)
#undef VYX_TEST_COVERED
    EXPECT_EQ(covered.size(), static_cast<size_t>(kRendererExportCount));
}

TEST_F(NullBackEndCallTest, WindowsAreRecordedByTheirNumbers) {
    uint8_t* rows[4] = {};
    // Windows are numbered from 1 in the order they are made, so this is 1 and the next is 2. The
    // records below use those numbers in place of the pointers, which differ from run to run.
    void* const first = APIDLLcreateWindow(8, 4, 32, rows, nullptr);
    void* const second = APIDLLcreateWindow(8, 4, 16, rows, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(APIDLLcreateWindow(0, 4, 32, rows, nullptr), nullptr) << "no window without pixels";
    // Its address is a valid pointer that belongs to no window. Such a pointer is recorded as -1,
    // apart from the 0 that stands for null in the table above.
    int32_t notAWindow = 0;
    // Drops the createWindow records, so that the list below starts with the first select.
    vyxnull::clearCalls();
    EXPECT_EQ(APIDLLselectWindow(second, rows), 1);
    EXPECT_EQ(APIDLLselectWindow(&notAWindow, rows), 0);
    APIDLLdestroyWindow(first);
    // Destroying an unknown window is recorded but removes nothing: two were made and one
    // destroyed, which leaves the count of 1 checked at the end.
    APIDLLdestroyWindow(&notAWindow);
    EXPECT_THAT(vyxnull::calls(),
                ElementsAre("selectWindow 2", "selectWindow -1", "destroyWindow 1", "destroyWindow -1"));
    EXPECT_EQ(vyxnull::windowCount(), 1);
}

TEST_F(NullBackEndCallTest, RenderTargetsAreKeptInTheRenderState) {
    uint8_t* rows[4] = {};
    ASSERT_EQ(APIDLLsetVideoMode2(8, 4, 32, rows, nullptr), 1);
    EXPECT_EQ(APIDLLbeginRenderToTexture(3), 1);
    EXPECT_EQ(vyxnull::renderState().renderTexture, 3);
    // The texture pass from above is still open. Beginning the cube face succeeds and closes it,
    // so renderTexture falls back to -1, the value for no pass, and the two kinds are never open
    // together here.
    EXPECT_EQ(APIDLLbeginCubeMapRender(1, 5), 1) << "a cube face ends the texture pass";
    EXPECT_EQ(vyxnull::renderState().renderTexture, -1);
    EXPECT_EQ(vyxnull::renderState().cubeFace, 5);
    APIDLLendCubeMapRender();
    EXPECT_EQ(vyxnull::renderState().cubeMap, -1);
    EXPECT_EQ(APIDLLbeginCubeMapRender(1, 6), 0) << "faces are 0..5";
    // Number 3 was accepted above, while 16 is refused with 0.
    EXPECT_EQ(APIDLLbeginRenderToTexture(16), 0);
    EXPECT_EQ(APIDLLselectCubeTexture(0, 1), 0);
    EXPECT_EQ(APIDLLselectRenderTexture(2), 1);
    EXPECT_EQ(vyxnull::renderState().selectedRenderTexture, 2);
    APIDLLsetTextureClamp(1, 1, 0);
    EXPECT_EQ(vyxnull::renderState().textureClamp[1], 1);
    // This makes the back end refuse on request. Number 0 is tried with no pass open, and the call
    // still returns 0, so drawing code can be tested against a renderer without render targets.
    vyxnull::options().renderTargetResult = 0;
    EXPECT_EQ(APIDLLbeginRenderToTexture(0), 0) << "a back end that cannot make render textures";
}

TEST_F(NullBackEndCallTest, TheOmniLightIsKeptAsACopyOfTheCallersRecord) {
    {
        // The inner scope ends the caller's record before the state is read, and the record is
        // overwritten before that. A back end that kept only the pointer would not give back the
        // first values.
        SOmniLight light{{1.0f, -2.0f, 3.5f}, 12.0f, 0x00204060u};
        APIDLLsetOmniLight(&light, 3, 4);
        light = SOmniLight{{9.0f, 9.0f, 9.0f}, 1.0f, 0x00FFFFFFu};
    }
    // A reference to the live state, not a copy, so the checks after the second setOmniLight see
    // its effect without fetching the state again.
    const vyxnull::SRenderState& state = vyxnull::renderState();
    EXPECT_TRUE(state.omniLightOn);
    EXPECT_THAT(state.omniLight.position, ElementsAre(1.0f, -2.0f, 3.5f)) << "as it was when handed over";
    EXPECT_EQ(state.omniLight.range, 12.0f);
    EXPECT_EQ(state.omniLight.colour, 0x00204060u);
    // The two numbers passed after the record are kept apart from it.
    EXPECT_THAT(state.omniLightValues, ElementsAre(3, 4));
    // Null is a valid argument here: it turns the light off and also clears the stored record, so
    // the old range of 12 does not linger.
    APIDLLsetOmniLight(nullptr, 0, 0);
    EXPECT_FALSE(state.omniLightOn) << "a null record switches it off";
    EXPECT_EQ(state.omniLight.range, 0.0f);
}

// The name labels failures. begin returns 1 when the pass was carried out and 0 when it was
// refused.
struct SPassCase {
    const char* name;
    std::function<int32_t()> begin;
};

// Every pass needs the frame back from the program first, as on the OpenGL back end.
TEST_F(NullBackEndCallTest, NoRenderPassBeginsWhileTheFrameIsLent) {
    const std::vector<SPassCase> passes = {
        {"beginRenderToTexture", [] { return APIDLLbeginRenderToTexture(3); }},
        {"beginCubeMapRender", [] { return APIDLLbeginCubeMapRender(1, 2); }},
        {"copyBackBufferToRenderTexture", [] { return APIDLLcopyBackBufferToRenderTexture(4); }},
    };
    uint8_t* rows[4] = {};
    ASSERT_EQ(APIDLLsetVideoMode2(8, 4, 32, rows, nullptr), 1);
    // The list copies the function pointers as they are now, so it has to be built after SetUp has
    // bound the renderer. Two ways of locking and three passes give six rounds.
    for (const auto& lock : {APIDLLlockFrame, APIDLLlockFrameForScreenshot}) {
        for (const SPassCase& pass : passes) {
            // Locked again for each pass, because the round before ended with the frame handed
            // back.
            ASSERT_EQ(lock(), 1);
            EXPECT_EQ(pass.begin(), 0) << pass.name;
            // A refusal must also leave the state alone: both targets still read -1, so no
            // half-begun pass is left behind.
            EXPECT_EQ(vyxnull::renderState().renderTexture, -1) << pass.name;
            EXPECT_EQ(vyxnull::renderState().cubeMap, -1) << pass.name;
            ASSERT_EQ(APIDLLunlockFrame(0), 1);
            // The same call with the same arguments now succeeds, which shows that the lent frame
            // was the reason for the refusal.
            EXPECT_EQ(pass.begin(), 1) << pass.name << " once the frame is back";
            // Both ends are called whichever pass ran, so that the next round starts from -1 for
            // both targets. This means that an end without its pass has to be harmless.
            APIDLLendRenderToTexture();
            APIDLLendCubeMapRender();
        }
    }
}

TEST_F(NullBackEndCallTest, PixelBlocksReachTheBackBufferWithoutTheKeyColour) {
    uint8_t* rows[4] = {};
    ASSERT_EQ(APIDLLsetVideoMode2(4, 2, 16, rows, nullptr), 1);
    // White differs from both pixels of the block, so a pixel that was left out shows the
    // background.
    APIDLLclear(kRendererClearColour, 0x00FFFFFF);
    // 0xF800 has all five red bits set and nothing else, and the second pixel is the key that must
    // not be drawn.
    const uint16_t block[2] = {0xF800, kDrawPixelsKey16};
    // The block goes to column 2, row 1 and is 2 wide and 1 high. Its pitch is given in bytes: two
    // 16-bit pixels make 4.
    APIDLLdrawPixels(2, 1, 2, 1, reinterpret_cast<const uint8_t*>(block), 4, 16);
    // The back buffer holds 0x00RRGGBB even in a 16-bit mode, four pixels to a row here. Element 1
    // * 4 + 2 = 6 is the red pixel, widened to 0x00FF0000, and element 7 is still white.
    EXPECT_EQ(vyxnull::backBuffer()[1 * 4 + 2], 0x00FF0000u);
    EXPECT_EQ(vyxnull::backBuffer()[1 * 4 + 3], 0x00FFFFFFu);
}

}  // namespace
