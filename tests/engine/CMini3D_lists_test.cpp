// The 3D layer's lists: statistics, flags and transforms handed to the back end.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"
#include "ThreadsafeDeathTests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A 64 x 48 frame, the display-less back end bound and drawing, the test camera.
class ListsTest : public ::testing::Test {
protected:
    // The order matters: the null back end is bound before the video mode is set, and the mode
    // must be accepted before the camera is placed. Flushing the transform here sends what the
    // camera set-up left pending, and clearing the log afterwards drops that call. Without these
    // two steps the exact call lists below would begin with a setTransform record.
    void SetUp() override {
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(missingExports()), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    // The binding goes before the layer's state is put back, so the next test starts with no back
    // end and with the defaults again.
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
    }
    // SetUp asks for this list while binding, so a derived fixture takes functions away from the
    // back end just by overriding it. An empty list binds the back end with everything it exports.
    virtual std::vector<std::string> missingExports() const { return {}; }

    // The recorded calls whose names start with the given text.
    static std::vector<std::string> callsOf(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : vyxnull::calls()) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    // As a member, the frame is built before SetUp runs and destroyed after TearDown. Its 64 x 48
    // size and 32 bits match the video mode set there.
    TestFrame frame{64, 48, 32};
};

// One triangle over three vertices, shared by all formats. Tests that pass a triangle count of 0
// still hand over this array, so the pointer stays valid while nothing is read through it as a
// triangle.
uint16_t gTriangle[3] = {0, 1, 2};
// Position, normal, then u and v. The values differ between vertices so that a list recorded in
// the wrong order or with a wrong stride would show: vertex 1 has x = 1 and vertex 2 has v = 1.
SVertex gVertices[3] = {{-1, 0, 10, 0, 0, -1, 0, 0}, {1, 0, 10, 0, 0, -1, 1, 0}, {0, 1, 10, 0, 0, -1, 0, 1}};
SVertexD3DL gLitVertices[3] = {{-1, 0, 10, 0, 0xFF0000FF, 0, 0, 0}, {1, 0, 10, 0, 0xFF00FF00, 0, 0, 0},
                               {0, 1, 10, 0, 0xFFFF0000, 0, 0, 0}};
SVertexD3DTL gScreenVertices[3] = {{10, 10, 5, 0.2f, 0xFFFFFFFF, 0, 0, 0}, {20, 10, 5, 0.2f, 0xFFFFFFFF, 0, 0, 0},
                                   {10, 20, 5, 0.2f, 0xFFFFFFFF, 0, 0, 0}};
// Zeroed vertices are enough here, because the tests using them look at which export was called
// and with what counts, not at a drawn result.
SVertexBasis gBasisVertices[3] = {};
SVertexBone gBoneVertices[3] = {};
// One bone matrix is twelve floats, three rows of four, with the translation in the fourth column.
// This one leaves every position and normal as it was.
const float gIdentityBone[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// One vertex format of the triangle lists. The triangle count is left open as an argument so that
// the same case can run with one triangle and with none.
struct ListCase {
    const char* name;
    std::function<void(int32_t triangles)> submit;
    // The name under which the back end records the call, which tells the overloads of polyList
    // apart.
    const char* exportName;
};

// ListsTest already derives from testing::Test, so only the parameter interface is added. Using
// TestWithParam as well would bring in a second Test base.
class ListStatisticsTest : public ListsTest, public ::testing::WithParamInterface<ListCase> {};

// Also with no triangle at all, one call and its vertices are counted.
TEST_P(ListStatisticsTest, CountsOneCallItsTrianglesAndItsVertices) {
    const ListCase& c = GetParam();
    for (const int32_t triangles : {1, 0}) {
        // Three different non-zero starting values prove that the counters are added to and not
        // overwritten, and that none is mistaken for another: one call gives 6, three vertices
        // give 12, and the triangles end at 8 or 7.
        CMini3D::statCalls = 5;
        CMini3D::statTriangles = 7;
        CMini3D::statVertices = 9;
        // The loop submits twice, so the log is emptied each time. Otherwise the second pass would
        // find two lists and index 0 would still be the first one.
        vyxnull::clearCalls();
        c.submit(triangles);
        EXPECT_EQ(CMini3D::statCalls, 6);
        EXPECT_EQ(CMini3D::statTriangles, 7 + triangles);
        EXPECT_EQ(CMini3D::statVertices, 12);
        // ASSERT rather than EXPECT, because the lines below index the first entry and must not
        // run on an empty log.
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        EXPECT_EQ(vyxnull::lists()[0].name, c.exportName);
        EXPECT_EQ(vyxnull::lists()[0].count, 3);
        EXPECT_EQ(vyxnull::lists()[0].triangles, triangles);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ListStatisticsTest,
    ::testing::Values(
        ListCase{"Model", [](const int32_t t) { CMini3D::polyList(gVertices, 3, gTriangle, t); }, "polyList"},
        ListCase{"Prelit", [](const int32_t t) { CMini3D::polyList(gLitVertices, 3, gTriangle, t); }, "polyListD3DL"},
        ListCase{"Screen", [](const int32_t t) { CMini3D::polyList(gScreenVertices, 3, gTriangle, t); },
                 "polyListD3DTL"},
        ListCase{"Basis", [](const int32_t t) { CMini3D::polyList(gBasisVertices, 3, gTriangle, t); },
                 "polyListBasis"},
        ListCase{"Bone",
                 [](const int32_t t) { CMini3D::polyListBone(gBoneVertices, 3, gTriangle, t, gIdentityBone, 1); },
                 "polyListBone"},
        ListCase{"Optimized",
                 [](const int32_t t) {
                     // A non-zero handle is what selects the mesh export; with 0 the call would be
                     // recorded as a plain polyList and this case would fail.
                     int32_t handle = 9;
                     int32_t state = 0;
                     CMini3D::polyListOptimized(&handle, &state, gVertices, 3, gTriangle, t, nullptr);
                 },
                 "renderOptimizedMesh"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// A recorded line or point list reads as name, vertex count and flags. 709 is 192 | 517, the value
// the layer composes from its default flag words.
TEST_F(ListsTest, LinesAndPointsAreNotCounted) {
    CMini3D::lineList(gLitVertices, 3);
    CMini3D::lineList(gScreenVertices, 3);
    CMini3D::dotList(gLitVertices, 3);
    CMini3D::dotList(gScreenVertices, 3);
    EXPECT_EQ(CMini3D::statCalls, 0);
    EXPECT_EQ(CMini3D::statVertices, 0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lineListD3DL 3 709", "lineListD3DTL 3 709", "dotListD3DL 3 709",
                                              "dotListD3DTL 3 709"));
}

// Setting the model position sends nothing by itself. The first list flushes the changed transform
// ahead of itself, and the second finds nothing pending, so exactly one setTransform stands before
// two lists.
TEST_F(ListsTest, ListsCarryTheComposedFlagsAfterTheChangedTransform) {
    CMini3D::enableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 1.0f});
    CMini3D::polyList(gVertices, 3, gTriangle, 1);
    CMini3D::polyList(gLitVertices, 3, gTriangle, 1);
    // The default 192 | 517 is joined by 8 for fog and 0x122 for alpha blending. No bits overlap,
    // so the sum 709 + 8 + 290 = 1007 is the flag word both records must show.
    const int32_t flags = 192 | 517 | 8 | 0x122;
    // The blank after setTransform matters: without it the matcher would also accept
    // setTransformO2W.
    EXPECT_THAT(vyxnull::calls(), ElementsAre(HasSubstr("setTransform "), "polyList 3 1 " + std::to_string(flags),
                                              "polyListD3DL 3 1 " + std::to_string(flags)));
    // The layer leaves the composed word in the global spanFlags too, not just in the call to the
    // back end.
    EXPECT_EQ(spanFlags, flags);
    // The transform is kept in model space: moving the model to z = 1 puts the eye at z = -1 as
    // the model sees it.
    EXPECT_EQ(vyxnull::renderState().transform.eye[2], -1.0f);
}

// The object-to-world matrix goes with model lists only, and only in the blend modes that use it.
TEST_F(ListsTest, ModelListsSendTheObjectToWorldMatrixWhenTheBlendUsesIt) {
    // Mode 3 is one that needs the matrix. SetUp has already flushed the ordinary transform, so
    // the only extra record is the one before the model list; the prelit list after it gets none.
    gMultiTextureBlendMode = 3;
    CMini3D::polyList(gVertices, 3, gTriangle, 1);
    CMini3D::polyList(gLitVertices, 3, gTriangle, 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setTransformO2W", "polyList 3 1 709", "polyListD3DL 3 1 709"));
}

TEST_F(ListsTest, ListsReachTheBackEndUnchanged) {
    CMini3D::polyList(gVertices, 3, gTriangle, 1);
    // The recorded vertices are read back as whatever type is named here, so it has to be the type
    // that was submitted. at() throws when no list arrived instead of reading past the end.
    const vyxnull::SListCall& call = vyxnull::lists().at(0);
    EXPECT_THAT(call.indices, ElementsAre(0, 1, 2));
    EXPECT_EQ(call.vertex<SVertex>(1).x, 1.0f);
    EXPECT_EQ(call.vertex<SVertex>(2).v, 1.0f);
}

// A handle of 0 means no mesh is held. The call then takes the path of polyList and must still
// count as one call: statCalls is 1, not 2, so the detour adds nothing of its own.
TEST_F(ListsTest, OptimizedMeshWithoutHandleIsAPlainList) {
    int32_t handle = 0;
    int32_t state = 4;
    CMini3D::polyListOptimized(&handle, &state, gVertices, 3, gTriangle, 1, nullptr);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("polyList 3 1 709"));
    EXPECT_EQ(CMini3D::statCalls, 1);
}

// The back end draws a mesh it holds even while it lends its frame.
TEST_F(ListsTest, OptimizedMeshWithHandleGoesToTheBackEndWithItsWords) {
    int32_t handle = 77;
    int32_t state = 4;
    SBasis basis[3] = {};
    // Clearing hardwareActive stands for the time in which the frame is lent. It is set back right
    // after the call, before the first ASSERT, since a failing ASSERT leaves the test at once and
    // would skip the restore.
    hardwareActive = 0;
    CMini3D::polyListOptimized(&handle, &state, gVertices, 3, gTriangle, 1, basis);
    hardwareActive = 1;
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& call = vyxnull::lists()[0];
    EXPECT_EQ(call.name, "renderOptimizedMesh");
    // The handle arrives as an unsigned mesh number, and the state word and the presence of the
    // basis array travel with it. The caller's own handle variable keeps its 77.
    EXPECT_EQ(call.mesh, 77u);
    EXPECT_EQ(call.state, 4);
    EXPECT_TRUE(call.hasBasis);
    EXPECT_EQ(handle, 77);
}

// While drawing into a memory buffer the triangle lists go to the buffer rasteriser, never to the
// back end; the other lists do not change their way.
TEST_F(ListsTest, BufferModeKeepsTriangleListsFromTheBackEnd) {
    // Five lists are submitted and only the basis list is recorded. The optimized mesh has a
    // non-zero handle, which would normally send it to the back end, so the buffer mode has to
    // take precedence over the handle.
    CMini3D::bufferMode = 1;
    int32_t handle = 9;
    int32_t state = 0;
    CMini3D::polyList(gVertices, 3, gTriangle, 1);
    CMini3D::polyList(gLitVertices, 3, gTriangle, 1);
    CMini3D::polyList(gScreenVertices, 3, gTriangle, 1);
    CMini3D::polyListOptimized(&handle, &state, gVertices, 3, gTriangle, 1, nullptr);
    CMini3D::polyList(gBasisVertices, 3, gTriangle, 1);
    // Put back before the assertions, so that a failed ASSERT can't leave the layer in buffer
    // mode.
    CMini3D::bufferMode = 0;
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].name, "polyListBasis");
}

// The override is private here, yet the inherited SetUp still reaches it, because the call goes
// through the virtual function declared in the base.
class ListsWithoutMeshExportTest : public ListsTest {
    std::vector<std::string> missingExports() const override { return {"APIDLLrenderOptimizedMesh"}; }
};

// The handle alone does not decide the path: with 77 but no mesh export, the list falls back to
// polyList, just as it does with a handle of 0.
TEST_F(ListsWithoutMeshExportTest, OptimizedMeshWithHandleIsAPlainList) {
    int32_t handle = 77;
    int32_t state = 0;
    CMini3D::polyListOptimized(&handle, &state, gVertices, 3, gTriangle, 1, nullptr);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("polyList 3 1 709"));
}

TEST_F(ListsTest, BoneListGoesToTheBackEndWithItsMatrices) {
    // Two matrices of twelve floats. Entry 3 is the x translation of bone 0, which is 5; entry 22
    // is 12 + 10, the z scale of bone 1, which is 2. Checking one entry from each shows that both
    // matrices were passed on.
    const float bones[24] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
    CMini3D::polyListBone(gBoneVertices, 3, gTriangle, 1, bones, 2);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& call = vyxnull::lists()[0];
    EXPECT_EQ(call.name, "polyListBone");
    EXPECT_EQ(call.boneCount, 2);
    ASSERT_EQ(call.bones.size(), 24u);
    EXPECT_EQ(call.bones[3], 5.0f);
    EXPECT_EQ(call.bones[22], 2.0f);
}

// A vertex of bone count `count` with its four positions and weights over four bones that move by
// 1, 10, 100 and 1000 along x.
SVertexBone boneVertex(const int32_t count) {
    // Starting from zero matters for the normal's x and y, which are not set below.
    SVertexBone v = {};
    v.count = count;
    for (int32_t k = 0; k < 4; ++k) {
        v.position[k][0] = 0.5f;
        v.position[k][1] = static_cast<float>(k);
        // The raw steps 0.25, 0.5, 0.75 and 1.0 add up to 2.5, so dividing by it makes the four
        // weights sum to 1.
        v.weight[k] = 0.25f * static_cast<float>(k + 1) / 2.5f;
        v.bone[k] = k;
    }
    v.nz = -1.0f;
    v.u = 0.25f;
    v.v = 0.75f;
    return v;
}

// A bone count as stored in the vertex and the x it must lead to. Counts of 0 and 5 are included
// to pin down what happens outside 1 to 3.
struct SkinCase {
    int32_t count;
    float x;  // the skinned x
};

class SoftwareSkinningTest : public ListsTest, public ::testing::WithParamInterface<SkinCase> {};

// The back end asks for software skinning; the skinned list goes through its plain list.
TEST_P(SoftwareSkinningTest, SkinsWithTheBonesTheCountNames) {
    // A result of 0 tells the layer that the back end did not draw the list. The layer then skins
    // on the CPU and submits the outcome as plain vertices, which is why two lists are expected:
    // the refused one and its replacement.
    vyxnull::options().polyListBoneResult = 0;
    float bones[48] = {};
    const float moves[4] = {1.0f, 10.0f, 100.0f, 1000.0f};
    for (int32_t b = 0; b < 4; ++b) {
        // Each matrix starts twelve floats after the previous one. Entries 0, 5 and 10 are the
        // diagonal and entry 3 is the move along x, so a position with x = 0.5 becomes 1.5 under
        // bone 0 and 10.5 under bone 1.
        float* const m = bones + b * 12;
        m[0] = 1.0f;
        m[5] = 1.0f;
        m[10] = 1.0f;
        m[3] = moves[b];
    }
    SVertexBone vertices[3] = {boneVertex(GetParam().count), boneVertex(GetParam().count),
                               boneVertex(GetParam().count)};
    // With count 1 the weight is ignored: x is 1.5, not 0.1 x 1.5. With count 2 it is 0.15 + 2.1 =
    // 2.25; the weights used are not scaled up to a sum of 1, which would give 7.5. Count 3 gives
    // 32.4, and both 0 and 5 use all four bones for 432.6.
    CMini3D::polyListBone(vertices, 3, gTriangle, 1, bones, 4);
    ASSERT_EQ(vyxnull::lists().size(), 2u);
    EXPECT_EQ(vyxnull::lists()[0].name, "polyListBone");
    const vyxnull::SListCall& call = vyxnull::lists()[1];
    EXPECT_EQ(call.name, "polyList");
    EXPECT_EQ(call.flags, 709);
    const SVertex skinned = call.vertex<SVertex>(2);
    EXPECT_NEAR(skinned.x, GetParam().x, 1.0e-3f);
    EXPECT_FLOAT_EQ(skinned.u, 0.25f);
    EXPECT_FLOAT_EQ(skinned.v, 0.75f);
}

// Weights 0.1, 0.2, 0.3, 0.4; bone k moves x by 10^k; each position has x = 0.5.
INSTANTIATE_TEST_SUITE_P(BoneCounts, SoftwareSkinningTest,
                         ::testing::Values(SkinCase{1, 1.5f}, SkinCase{2, 0.1f * 1.5f + 0.2f * 10.5f},
                                           SkinCase{3, 0.1f * 1.5f + 0.2f * 10.5f + 0.3f * 100.5f},
                                           SkinCase{0, 0.1f * 1.5f + 0.2f * 10.5f + 0.3f * 100.5f + 0.4f * 1000.5f},
                                           SkinCase{5, 0.1f * 1.5f + 0.2f * 10.5f + 0.3f * 100.5f + 0.4f * 1000.5f}),
                         [](const ::testing::TestParamInfo<SkinCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // count is attached to a word, as in Count0 or Count5.
                             return "Count" + std::to_string(info.param.count);
                         });

// The normal (1, 0, 0) becomes (0, 0, -2) under bone 0 and stays (1, 0, 0) under bone 1. Half of
// each gives (0.5, 0, -1). Scaled to unit length it would be about (0.447, 0, -0.894), so the
// expected values show that no such step takes place.
TEST_F(ListsTest, SkinnedNormalsTurnWithTheBonesUnnormalised) {
    vyxnull::options().polyListBoneResult = 0;
    // Bone 0 turns a quarter about y and doubles; bone 1 leaves as it is.
    const float bones[24] = {0, 0, 2, 0, 0, 2, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    SVertexBone v = {};
    v.count = 2;
    v.weight[0] = 0.5f;
    v.weight[1] = 0.5f;
    v.bone[1] = 1;
    v.nx = 1.0f;
    SVertexBone vertices[3] = {v, v, v};
    CMini3D::polyListBone(vertices, 3, gTriangle, 1, bones, 2);
    // Entry 0 is the bone list the back end turned down; the skinned vertices are in entry 1.
    const SVertex skinned = vyxnull::lists().at(1).vertex<SVertex>(0);
    EXPECT_FLOAT_EQ(skinned.nx, 0.5f);
    EXPECT_FLOAT_EQ(skinned.nz, -1.0f);
}

// A bone past the matrices given would be read past them: such a list is not drawn at all.
TEST_F(ListsTest, BoneOutsideTheGivenMatricesRefusesTheList) {
    // Only the third vertex is at fault: its count of 2 uses bone 1 while a single matrix is
    // given. One such vertex is enough to drop the whole list, so after the refused polyListBone
    // record no polyList follows.
    vyxnull::options().polyListBoneResult = 0;
    SVertexBone vertices[3] = {boneVertex(1), boneVertex(1), boneVertex(2)};
    CMini3D::polyListBone(vertices, 3, gTriangle, 1, gIdentityBone, 1);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].name, "polyListBone");
}

class ListsWithoutPlainListTest : public ListsTest {
    std::vector<std::string> missingExports() const override { return {"APIDLLpolyList"}; }
};

TEST_F(ListsWithoutPlainListTest, RefusedBoneListWithoutPlainListIsFatal) {
    const DeathTestFolder inFolder;
    const ThreadsafeDeathTests threadsafe;
    // The back end refuses the bone list, and the plain list the skinned vertices would go to is
    // missing, so no path is left. EXPECT_EXIT runs the call in a child process, which lets the
    // layer exit with code 1 without ending the test program.
    vyxnull::options().polyListBoneResult = 0;
    SVertexBone vertices[3] = {boneVertex(1), boneVertex(1), boneVertex(1)};
    EXPECT_EXIT(CMini3D::polyListBone(vertices, 3, gTriangle, 1, gIdentityBone, 1), ::testing::ExitedWithCode(1),
                HasSubstr("CMini3D::polyListBone - Don't call me without hardware transform render"));
}

class ListsWithoutBackEndTest : public ListsTest {
protected:
    // The full set-up runs first and the binding is then taken away, which leaves the layer on its
    // software paths with the camera in place. TearDown resets the binding a second time, so a
    // reset has to work with nothing bound.
    void SetUp() override {
        ListsTest::SetUp();
        resetRendererBinding();
        ASSERT_EQ(hardwareActive, 0);
    }
};

TEST_F(ListsWithoutBackEndTest, BasisListNeedsTheBackEnd) {
    const DeathTestFolder inFolder;
    const ThreadsafeDeathTests threadsafe;
    EXPECT_EXIT(CMini3D::polyList(gBasisVertices, 3, gTriangle, 1), ::testing::ExitedWithCode(1),
                HasSubstr("CMini3D::polyList(SVertexBasis*) - No hardware support found"));
}

TEST_F(ListsWithoutBackEndTest, SoftwareListsHoldAtMostTenThousandVertices) {
    const DeathTestFolder inFolder;
    const ThreadsafeDeathTests threadsafe;
    // One vertex more than the limit. The vector really has that many entries, so the count passed
    // is true to the data.
    std::vector<SVertexD3DL> many(10001);
    EXPECT_EXIT(CMini3D::polyList(many.data(), 10001, gTriangle, 1), ::testing::ExitedWithCode(1),
                HasSubstr("CMini3D::polyList - Too many verticies : 10001"));
    // The bone list stops with the message of polyList, as the same limit holds for it when there
    // is no back end.
    std::vector<SVertexBone> bones(10001);
    EXPECT_EXIT(CMini3D::polyListBone(bones.data(), 10001, gTriangle, 1, gIdentityBone, 1),
                ::testing::ExitedWithCode(1), HasSubstr("CMini3D::polyList - Too many verticies : 10001"));
}

// The call is still counted although it draws nothing. The pixel checked is the middle of the 64 x
// 48 frame.
TEST_F(ListsWithoutBackEndTest, ListsWithoutTrianglesDrawNothing) {
    CMini3D::polyList(gVertices, 3, gTriangle, 0);
    EXPECT_EQ(CMini3D::statCalls, 1);
    EXPECT_TRUE(frame.guardsIntact());
    EXPECT_TRUE(frame.untouched(32, 24));
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

}  // namespace
