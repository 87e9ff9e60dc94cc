// Mirrors and the water's render textures through the display-less back end.
#include "tests/core/world/LevelFixture.h"
#include "tests/core/world/MirrorScene.h"
#include "Mini3DDefaults.h"
#include "TestRenderers.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Mirrors and the water's render textures through the display-less back end.

namespace {

using ::testing::ElementsAre;
using namespace mirrorscene;

// A quarter circle in radians: as a yaw it looks along +x, and negated it looks along -x.
constexpr float kHalfTurn = 1.5707964f;

// Runs each test against the null back end at 64 x 48, whose recorded calls and vertex lists the
// tests read back. The bump and reflection settings and the current set name are globals that
// outlive a test, so they are saved or blanked around it.
class MirrorTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        // A fatal failure here returns from SetUp, and GoogleTest then skips the test body but
        // still runs TearDown.
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        initScratchMemory();
        savedBump = bumpMapFlag;
        savedReflection = reflectionFlag;
        // The water reflection chooses whether to draw actors by the set's name, so a name left by
        // another test would change what is drawn.
        gMission.setCurrentSetName("");
    }
    void TearDown() override {
        bumpMapFlag = savedBump;
        reflectionFlag = savedReflection;
        gMission.setCurrentSetName("");
        // The set and the scratch memory go first, and the base class tears down while the null
        // back end is still bound; only then is the binding dropped and the layer put back to its
        // defaults.
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        resetRendererBinding();
        restoreLayerDefaults();
    }
    // The textures are added after the level because loading a level empties the texture cache.
    void load(levelwriter::SLevelDesc level = room()) {
        loadLevel(level);
        addTextures();
    }
    // The world pass's state before its mirrors, from a point looking along a heading.
    static void lookFrom(const CVector& at, const float yaw) {
        // Clearing comes after the view is set up, so that the calls and lists a test sees begin
        // with the drawing it asks for.
        beginView(at, yaw, 64, 48);
        vyxnull::clearCalls();
    }

    int32_t savedBump = 0;
    int32_t savedReflection = 0;
};

// Calls whose name starts with one of the prefixes, in order.
std::vector<std::string> callsNamed(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& call : vyxnull::calls()) {
        for (const std::string& prefix : prefixes) {
            // Searching backwards from position 0 can only match at the start, so this is a
            // starts-with test: "clear" finds "clear 10 0".
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                // A call that matches two prefixes is still listed once.
                break;
            }
        }
    }
    return out;
}

// Compares the bytes and not the values, so a restored vector has to be the saved one exactly;
// even 0 against -0 counts as a difference.
bool sameBits(const CVector& a, const CVector& b) {
    return std::memcmp(&a, &b, sizeof(CVector)) == 0;
}

// The first pair of lists writes depth only: the whole view near, then the pane's outline at the
// far depth. The reflection follows with reversed culling from the camera mirrored in the glass,
// and everything the pass changed is put back.
TEST_F(MirrorTest, TheReflectionDrawsBehindItsMaskFromTheMirroredCameraAndRestoresTheView) {
    load();
    TestMirror mirror;
    // At x = 46 the board stands between the camera at 16 and the pane at 56, so the reflected
    // view contains it.
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    lookFrom(CVector{16.0f, 16.0f, 32.0f}, kHalfTurn);
    gSet->listenerPoint = CVector{20.0f, 12.0f, 30.0f};
    // Blending starts on and must end off, which shows that the pass itself switches it off. Fog
    // starts off and must come back off.
    CMini3D::enableAlphaBlend();
    CMini3D::disableFog();
    // These are copies, taken before the pass moves the set's own camera, orientation and
    // listener.
    const CVector camera = gSet->cameraPosition;
    const CMatrix orientation = gSet->cameraOrientation;
    const CVector listener = gSet->listenerPoint;
    const int32_t depth = CMini3D::matrixDepth;

    ASSERT_TRUE(gSet->renderMirror(&mirror));

    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    // Two lists for the mask and at least one for what is seen in the glass; the indexing below
    // relies on it.
    ASSERT_GE(lists.size(), 3u);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lists[i].name, "polyListD3DL");
        EXPECT_NE(lists[i].flags & kRenderDepthWrite, 0);
        EXPECT_EQ(lists[i].flags & kRenderDepthTest, 0) << "the mask overwrites whatever depth is there";
        EXPECT_EQ(lists[i].vertex<SVertexD3DL>(0).color, 0xFF000000u);
    }
    EXPECT_EQ(lists[0].vertex<SVertexD3DL>(0).z, 1.0f);
    EXPECT_EQ(lists[0].vertex<SVertexD3DL>(2).x, 1.0f);
    // The pane spans 8 either side of the view axis, 40 ahead: each corner's ray leaves at 0.2.
    ASSERT_EQ(lists[1].count, 4);
    // The viewport's far depth is 2550, and the factor keeps the outline just inside it at
    // 2547.45. With rays at 0.2 the corners then lie about 509.5 from the axis in x and in y.
    const float far = 2550.0f * 0.999f;
    for (int32_t v = 0; v < 4; ++v) {
        const SVertexD3DL corner = lists[1].vertex<SVertexD3DL>(v);
        EXPECT_NEAR(corner.z, far, 0.01f);
        EXPECT_NEAR(std::fabs(corner.x), 0.2f * far, 0.05f);
        EXPECT_NEAR(std::fabs(corner.y), 0.2f * far, 0.05f);
    }
    // The list is exact: culling is reversed once and put back before the single clear, so the
    // clear already runs in the normal cull mode.
    EXPECT_THAT(callsNamed({"enableCulling", "clear"}), ElementsAre("enableCulling 1", "enableCulling 0", "clear 10 0"));

    // Mirrored in the plane x = 56.
    EXPECT_EQ(board.drawn, 1);
    EXPECT_EQ(board.seenMirror, &mirror);
    EXPECT_EQ(board.seenCull, kCullClockwise);
    // A point mirrored in x = 56 goes to 2 x 56 - 16 = 96. The plane is parallel to y and z, so
    // those two stay as they were.
    EXPECT_NEAR(board.seenCamera.x, 96.0f, 1e-3f);
    EXPECT_NEAR(board.seenCamera.y, 16.0f, 1e-3f);
    EXPECT_NEAR(board.seenCamera.z, 32.0f, 1e-3f);

    // The set names the mirror only while its reflection is drawn: the board saw it during the
    // pass, and here it is null again.
    EXPECT_EQ(gSet->mirror, nullptr);
    EXPECT_TRUE(sameBits(gSet->cameraPosition, camera));
    EXPECT_TRUE(sameBits(gSet->listenerPoint, listener));
    EXPECT_EQ(std::memcmp(&gSet->cameraOrientation, &orientation, sizeof(CMatrix)), 0);
    EXPECT_TRUE(sameBits(CMini3D::cameraPosition, camera)) << "the 3D layer's camera too";
    EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0) << "the pane drawn last leaves blending off";
    EXPECT_EQ(CMini3D::fogEnabled, 0);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::matrixDepth, depth);
    // The width and the near depth of the ordinary view, so the back end's viewport is checked as
    // well as the layer's own state.
    EXPECT_EQ(vyxnull::renderState().viewport[2], 64.0f);
    EXPECT_EQ(vyxnull::renderState().viewport[4], 0.25f);
}

TEST_F(MirrorTest, NothingIsDrawnUnlessThePaneFacesTheCameraInView) {
    load();
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    struct Case {
        const char* what;
        CVector camera;
        float yaw;
        CVector size;
    };
    // Each row spoils one condition. The first looks at the pane's back from x = 60, the second
    // stands in its plane at x = 56, and the last two use the view that works in the test above
    // but with a glass that has no area.
    const std::vector<Case> cases = {
        {"behind the pane", {60.0f, 16.0f, 32.0f}, -kHalfTurn, {16.0f, 16.0f, 0.1f}},
        {"in the pane's plane", {56.0f, 16.0f, 10.0f}, 0.0f, {16.0f, 16.0f, 0.1f}},
        {"in front but looking away", {16.0f, 16.0f, 32.0f}, -kHalfTurn, {16.0f, 16.0f, 0.1f}},
        {"no width", {16.0f, 16.0f, 32.0f}, kHalfTurn, {0.0f, 16.0f, 0.1f}},
        {"no height", {16.0f, 16.0f, 32.0f}, kHalfTurn, {16.0f, 0.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        TestMirror mirror;
        // Exactly turned to face -x, so that the plane test meets an exact zero.
        const float facing[9] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
        std::memcpy(mirror.rotation.m, facing, sizeof(facing));
        mirror.glassSize = c.size;
        lookFrom(c.camera, c.yaw);
        // Read after lookFrom, which has just placed the camera for this case.
        const CVector camera = gSet->cameraPosition;
        // A refusal has to come before anything is changed: no list is drawn, the camera keeps its
        // bits and no mirror stays set.
        EXPECT_FALSE(gSet->renderMirror(&mirror)) << c.what;
        EXPECT_TRUE(vyxnull::lists().empty()) << c.what;
        EXPECT_EQ(board.drawn, 0) << c.what;
        EXPECT_TRUE(sameBits(gSet->cameraPosition, camera)) << c.what;
        EXPECT_EQ(gSet->mirror, nullptr);
    }
    // This board stands in plain view ahead of the camera, so only its not being a glass can make
    // the call return false.
    TestBoard plain(CVector{30.0f, 16.0f, 32.0f});
    lookFrom(CVector{16.0f, 16.0f, 32.0f}, kHalfTurn);
    EXPECT_FALSE(gSet->renderMirror(&plain)) << "not a glass";
    EXPECT_FALSE(isMirrorGlass(&plain));
}

// Standing beside the pane looking along it, two corners lie exactly at the eye's depth: the
// outline is cut at the near depth instead of following rays that do not exist.
TEST_F(MirrorTest, APaneReachingBehindTheEyeIsCutAtTheNearDepth) {
    load();
    TestMirror mirror;
    const float facing[9] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    std::memcpy(mirror.rotation.m, facing, sizeof(facing));
    // The eye looks along +z from z = 24, and the pane in x = 56 runs from z = 24 to 40. Two
    // corners therefore have depth 0, where dividing by the depth gives no finite point.
    lookFrom(CVector{55.0f, 16.0f, 24.0f}, 0.0f);
    ASSERT_TRUE(gSet->renderMirror(&mirror));
    const vyxnull::SListCall& outline = vyxnull::lists().at(1);
    // The cut replaces the two corners at depth 0 with two points at the near depth, so the
    // outline still has four.
    ASSERT_EQ(outline.count, 4);
    const float far = 2550.0f * 0.999f;
    for (int32_t v = 0; v < outline.count; ++v) {
        const SVertexD3DL corner = outline.vertex<SVertexD3DL>(v);
        EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y)) << v;
        EXPECT_NEAR(corner.z, far, 0.01f) << v;
        // The pane lies 1 to the right of the eye: every ray of its outline does too.
        EXPECT_GT(corner.x, 0.0f) << v;
    }
}

// In the world pass a visible mirror is drawn before the rooms, and the depth it leaves is kept.
TEST_F(MirrorTest, TheWorldPassDrawsAVisibleMirrorFirst) {
    load();
    TestMirror mirror;
    // The mirror gets its room and bounds by hand before it is linked, so that the world pass can
    // find it as a visible actor.
    mirror.room = gPortalSet.findRoom(mirror.position);
    mirror.updateBounds();
    mirror.linkIntoWorld();
    gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
    gSet->setCamera(CVector{16.0f, 16.0f, 32.0f}, CMatrix().setAngles(CVector{0.0f, kHalfTurn, 0.0f}), 18.0f,
                    nullptr);
    gSet->clearStatistics();
    vyxnull::clearCalls();
    gSet->render();
    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0].name, "polyListD3DL");
    // A first list without a depth test is the mirror's mask, since nothing of the rooms has been
    // drawn before it.
    EXPECT_EQ(lists[0].flags & kRenderDepthTest, 0);
    EXPECT_THAT(callsNamed({"clear"}), ElementsAre("clear 10 0")) << "no second depth clear";
    EXPECT_GT(gSet->statistics[kStatMirror].primitives, 4) << "the mask and the reflection";

    // The same glass stays linked in the same place, so the flag alone makes the difference: the
    // pass goes back to its ordinary depth clear.
    mirror.mirrorFlag = 0;
    vyxnull::clearCalls();
    gSet->render();
    EXPECT_THAT(callsNamed({"clear"}), ElementsAre("clear 2 0")) << "a plain glass is no mirror";
}

// Rooms only from reflection quality 2, actors only in the swamp, always into render texture 0
// cleared to the fog colour and with bump mapping off, from the camera mirrored at the water.
TEST_F(MirrorTest, TheWaterReflectionDrawsWhatTheQualityAndTheSetAllow) {
    levelwriter::SLevelDesc level = room();
    level.header.fogEnabled = 1;
    // In hexadecimal these are 33, 66 and 99, which gives the clear colour 0xFF336699 expected
    // below.
    level.header.fogColour = {51, 102, 153};
    level.header.fogNear = 20.0f;
    level.header.fogFar = 300.0f;
    load(level);
    const float savedLevel = gWater->level;
    gWater->level = 4.0f;
    TestBoard board(CVector{46.0f, 16.0f, 32.0f});
    struct Case {
        int32_t quality;
        const char* set;
        bool rooms;
        bool actors;
    };
    // Quality 1 draws nothing even in the swamp, and 2 is enough for rooms. The name is matched
    // without regard to case but as a whole: "la_Swamp" brings the actors in, "LA_SWAMP2" does
    // not.
    const std::vector<Case> cases = {
        {1, "LA_SWAMP", false, false}, {2, "LA_SWAMP", true, true}, {2, "la_Swamp", true, true},
        {3, "LA_SWAMP2", true, false}, {2, "", true, false},
    };
    for (const Case& c : cases) {
        reflectionFlag = c.quality;
        gMission.setCurrentSetName(c.set);
        bumpMapFlag = 1;
        board.drawn = 0;
        lookFrom(CVector{16.0f, 16.0f, 32.0f}, kHalfTurn);
        // The reflection draws from the list of visible actors, which is gathered here because no
        // world pass has run. The calls are cleared after it, so that only the reflection is
        // recorded.
        gSet->getVisibleActors();
        vyxnull::clearCalls();
        gSet->renderWaterReflection();
        const std::string what = std::to_string(c.quality) + " " + c.set;
        // The scene is ended before the target changes and begun again on each side of the switch.
        // The sequence is the same for every row, so at quality 1 the texture is still cleared to
        // the fog colour.
        EXPECT_THAT(callsNamed({"beginScene", "endScene", "beginRenderToTexture", "endRenderToTexture",
                                "selectRenderTexture", "clear", "enableCulling", "setViewport"}),
                    ElementsAre("endScene", "beginRenderToTexture 0", "setViewport 0 0 256 256 0.25 2550",
                                "clear 19 " + std::to_string(0xFF336699u), "beginScene", "enableCulling 1",
                                "enableCulling 0", "endScene", "endRenderToTexture", "beginScene",
                                "setViewport 0 0 64 48 0.25 2550", "selectRenderTexture 0"))
            << what;
        int32_t roomLists = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            // Room parts go out as "polyList"; the comparison takes the whole name, so
            // "polyListD3DL" is not counted.
            roomLists += list.name == "polyList" ? 1 : 0;
        }
        // The floor and the east wall; the west wall is behind the camera.
        EXPECT_EQ(roomLists, c.rooms ? 2 : 0) << what;
        EXPECT_EQ(board.drawn, c.actors ? 1 : 0) << what;
        if (c.actors) {
            EXPECT_EQ(board.seenBump, 0) << "no bump passes into the texture";
            EXPECT_EQ(board.seenCull, kCullClockwise);
            // The camera at height 16 is mirrored at 4 and ends up at -8.
            EXPECT_NEAR(board.seenCamera.y, 2.0f * 4.0f - 16.0f, 1e-4f) << "mirrored at the water level 4";
        }
        EXPECT_EQ(bumpMapFlag, 1);
        EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise);
        EXPECT_EQ(renderingToTexture, 0);
        // The 3D layer has to agree with the set's camera again, or whatever is drawn next would
        // still use the mirrored one.
        EXPECT_TRUE(sameBits(CMini3D::cameraPosition, gSet->cameraPosition));
    }
    gWater->level = savedLevel;
}

TEST_F(MirrorTest, TheSceneTextureHoldsTheRoomsAndTheFirstHero) {
    load();
    TestBoard hero(CVector{46.0f, 16.0f, 32.0f});
    // The global hero table is about to point at a board on this test's stack, so the old entry
    // and count are kept and put back before the board is destroyed.
    CBraskActor* const savedHero = gHeroes[0];
    const int32_t savedCount = gNumHeroes;
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    lookFrom(CVector{16.0f, 16.0f, 32.0f}, kHalfTurn);
    gSet->renderSceneToTexture();
    // Unlike the water reflection, the clear comes inside the texture's scene and no culling call
    // appears, because the view is not mirrored.
    EXPECT_THAT(callsNamed({"beginScene", "endScene", "beginRenderToTexture", "endRenderToTexture",
                            "selectRenderTexture", "clear", "setViewport"}),
                ElementsAre("endScene", "beginRenderToTexture 0", "setViewport 0 0 256 256 0.25 2550", "beginScene",
                            "clear 2 0", "endScene", "endRenderToTexture", "beginScene",
                            "setViewport 0 0 64 48 0.25 2550", "selectRenderTexture 0"));
    EXPECT_EQ(hero.drawn, 1);
    EXPECT_EQ(hero.seenCull, kCullCounterClockwise);
    EXPECT_TRUE(sameBits(hero.seenCamera, gSet->cameraPosition));
    // The table still points at the board, so only the count can keep it from being drawn. The
    // draw counter is not reset and must stay at 1.
    gNumHeroes = 0;
    vyxnull::clearCalls();
    gSet->renderSceneToTexture();
    EXPECT_EQ(hero.drawn, 1) << "no hero, no actor";
    gHeroes[0] = savedHero;
    gNumHeroes = savedCount;
}

// Worked by hand: rows (0, 0, 1), (0, 1, 0), (-1, 0, 0), k = 2 x 1.5, camera at (1, 2, 3).
TEST_F(MirrorTest, TheProjectorIsTheCameraScaledOnItsFirstTwoAxes) {
    useTestCamera();
    CMini3D::setZoom(36.0f);
    const float rows[9] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f};
    std::memcpy(gSet->cameraOrientation.m, rows, sizeof(rows));
    gSet->cameraPosition = CVector{1.0f, 2.0f, 3.0f};
    vyxnull::clearCalls();
    gSet->setProjectorFromCamera(1.5f);
    EXPECT_THAT(callsNamed({"setTransformW2L"}), ElementsAre("setTransformW2L 1 1024"));
    // The rotation keeps its rows, with the first two columns multiplied by 3. The last row is the
    // camera position taken through it and negated: x is -(3 x -3) = 9, y is -(2 x 3) = -6 and z
    // is -(1 x 1) = -1.
    const float expected[16] = {0, 0, 1, 0, 0, 3, 0, 0, -3, 0, 0, 0, 9, -6, -1, 1};
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(vyxnull::renderState().objectToLight[i], expected[i]) << i;
    }
}

}  // namespace
