// Simple models: text and binary meshes, packets, editing and surface effects.
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/CSimpleModel.h"
#include "engine/drawSettings.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using modelwriter::SMeshDesc;
using modelwriter::SVertexDesc;

// The length is passed on its own and the stream lives just for this call, so a temporary string
// from meshText is enough: it lasts until the end of the calling statement.
void loadText(CSimpleModel& mesh, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    mesh.load(&in);
}

// Binary meshes hold zero bytes, so the size must come from the string object; measuring it as a C
// string would stop at the first zero.
void loadBinary(CSimpleModel& mesh, const std::string& bytes) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    mesh.loadBinary(&in);
}

// Both frames share x, y, normals and texture coordinates and differ in z alone: 0 in frame 0, 2
// in frame 1. One look at z therefore tells which frame a result came from.
SMeshDesc twoFrameTriangle() {
    SMeshDesc mesh;
    mesh.frames = {{{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}},
                   {{0, 0, 2, 0, 0, 1, 0, 0}, {1, 0, 2, 0, 0, 1, 1, 0}, {0, 1, 2, 0, 0, 1, 0, 1}}};
    mesh.faces = {{0, 1, 2}};
    return mesh;
}

// Normal and texture coordinates are fixed, so two results match in full exactly when their
// positions match. The findVertex checks below depend on that.
SVertex vertex(const float x, const float y, const float z) {
    return SVertex{x, y, z, 0, 0, 1, 0, 0};
}

class SimpleModelTest : public ::testing::Test {
protected:
    // These are engine globals that outlive a test. Without the reset, the bump test's renderer,
    // hardware flag and shader support would carry over into whichever test runs next in the
    // process.
    void TearDown() override {
        hardwareActive = 0;
        bumpMapFlag = 0;
        shaderSupport = 0;
        resetRendererBinding();
    }
};

TEST_F(SimpleModelTest, TextMeshReadsEveryFrameInOrder) {
    CSimpleModel mesh;
    loadText(mesh, modelwriter::meshText(twoFrameTriangle(), 3));
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.frameCount, 2);
    EXPECT_EQ(mesh.faceCount, 1);
    const SVertex* const second = mesh.getVertexList(1);
    // Frames lie one after another in a single list, so frame f starts at f x vertexCount; with
    // three vertices, frame 1 starts at element 3.
    EXPECT_EQ(second, mesh.vertices + 3);
    EXPECT_EQ(second->z, 2.0f);
    // The box spans both frames: its lowest z comes from frame 0 and its highest from frame 1.
    EXPECT_EQ(mesh.boundsMin[2], 0.0f);
    EXPECT_EQ(mesh.boundsMax[2], 2.0f);
    EXPECT_EQ(mesh.renderPacket, nullptr);
    EXPECT_STREQ(mesh.material.baseTexture.name, "white");
}

TEST_F(SimpleModelTest, BumpNamedMeshKeepsBasisVectorsUntilShadingModeOne) {
    SMeshDesc desc = twoFrameTriangle();
    desc.material.bumpTexture = "bump.tga";
    CSimpleModel mesh;
    loadText(mesh, modelwriter::meshText(desc, 3));
    // A bump texture name in the material is enough to get basis vectors at load. Texture u runs
    // from 0 to 1 as x runs from 0 to 1, so the tangent of vertex 0 must point along +x.
    ASSERT_NE(mesh.basis, nullptr);
    EXPECT_TRUE(mesh.hasBumpTexture());
    EXPECT_NEAR(mesh.basis[0].tangent[0], 1.0f, 1e-5f);
    // Mode 1 drops the basis list and nulls its pointer, so code that keeps a copy of the pointer
    // must not use it after this call.
    mesh.setShadingMode(1);
    EXPECT_EQ(mesh.basis, nullptr);
}

TEST(SimpleModelDeathTest, FrameOutsideTheMeshIsFatal) {
    const DeathTestFolder inFolder;
    // EXPECT_EXIT runs the block in a child process, so the fatal exit does not end the test run.
    // The mesh has frames 0 and 1, which makes 2 the first number out of range.
    EXPECT_EXIT(
        {
            CSimpleModel mesh;
            loadText(mesh, modelwriter::meshText(twoFrameTriangle(), 3));
            mesh.getVertexList(2);
        },
        ::testing::ExitedWithCode(1), HasSubstr("CSimpleModel::getVertexList - frame 2 is invalid"));
}

TEST_F(SimpleModelTest, BinaryMeshIsAPacketExactlyWhenSingleFrameAndNotCollision) {
    SMeshDesc quad = modelwriter::quadMesh(1.0f, 4.0f, "white");
    // The collision mark is the one thing that changes between the two loads; the quad has a
    // single frame in both.
    const struct {
        int32_t isCollision;
        bool packet;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        quad.isCollision = c.isCollision;
        CSimpleModel mesh;
        loadBinary(mesh, modelwriter::meshBinary(quad));
        EXPECT_EQ(mesh.renderPacket != nullptr, c.packet) << c.isCollision;
        // The vertices live in one place or the other: a packet mesh has a null vertices pointer,
        // so code that reads the list directly must check for a packet first.
        EXPECT_EQ(mesh.vertices == nullptr, c.packet) << c.isCollision;
        EXPECT_EQ(mesh.vertexCount, 4);
        EXPECT_EQ(mesh.faceCount, 2);
        EXPECT_EQ(mesh.boundsMin[0], -1.0f);
        EXPECT_EQ(mesh.boundsMax[1], 1.0f);
        EXPECT_EQ(mesh.boundsMax[2], 4.0f);
        EXPECT_EQ(mesh.material.baseTexture.index, 0);
        // Four vertices of 32 bytes make 128, and two faces of three 16-bit indices make 12. The
        // expected totals are 500 bytes with a packet and 460 without.
        EXPECT_EQ(mesh.getMemoryUsed(), c.packet ? 4 * 32 + 12 + 360 : 12 + 4 * 32 + 320);
    }
    // With two frames the vertices stay in the mesh's own list, where getVertexList can step to
    // frame 1 and find z = 2.
    SMeshDesc multi = twoFrameTriangle();
    CSimpleModel mesh;
    loadBinary(mesh, modelwriter::meshBinary(multi));
    EXPECT_EQ(mesh.renderPacket, nullptr);
    EXPECT_EQ(mesh.getVertexList(1)->z, 2.0f);
}

TEST(SimpleModelDeathTest, DamagedMeshesAreRefused) {
    const DeathTestFolder inFolder;
    SMeshDesc badFace = twoFrameTriangle();
    // Three vertices allow indices 0 to 2, so 3 is one past the end, the smallest possible
    // mistake.
    badFace.faces = {{0, 1, 3}};
    const std::string text = modelwriter::meshText(twoFrameTriangle(), 3);
    std::string hugeCounts = text;
    // Offset 2 is just past the version line "3\n". The number written there is far more than the
    // data that follows could fill.
    hugeCounts.replace(2, 5, "70000");
    const std::string binary = modelwriter::meshBinary(twoFrameTriangle());
    // The text cases are a wrong version, an index out of range, a lost tail and a huge number;
    // the binary ones an index out of range, two missing bytes, a cut after 10 bytes, and 16 bytes
    // that start with 0x7FFFFFFF, the largest signed 32-bit value. That last string needs its
    // length spelled out, because its zero bytes would otherwise end it early.
    const struct {
        std::string bytes;
        bool isBinary;
        const char* message;
    } cases[] = {
        {"2\n" + text.substr(2), false, "CSimpleModel::load - Bad version : 2"},
        {modelwriter::meshText(badFace, 3), false, "CSimpleModel::load - corrupt"},
        {text.substr(0, text.size() - 4), false, "CSimpleModel::load - corrupt"},
        {hugeCounts, false, "CSimpleModel::load - corrupt"},
        {modelwriter::meshBinary(badFace), true, "CSimpleModel::loadBinary - corrupt"},
        {binary.substr(0, binary.size() - 2), true, "CSimpleModel::loadBinary - corrupt"},
        {binary.substr(0, 10), true, "CSimpleModel::loadBinary - corrupt"},
        {std::string("\xff\xff\xff\x7f\x01\0\0\0\x01\0\0\0\0\0\0\0", 16), true, "CSimpleModel::loadBinary - corrupt"},
    };
    for (const auto& c : cases) {
        // Each case gets its own child process, and its message is added to a failure so that the
        // broken row can be told apart.
        EXPECT_EXIT(
            {
                CSimpleModel mesh;
                if (c.isBinary) {
                    loadBinary(mesh, c.bytes);
                } else {
                    loadText(mesh, c.bytes);
                }
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.message;
    }
}

TEST_F(SimpleModelTest, EditingGrowsByAHundred) {
    CSimpleModel mesh;
    // The arguments are vertices, frames and faces. The mesh starts with room for ten vertices and
    // no faces.
    mesh.resize(10, 1, 0);
    EXPECT_EQ(mesh.vertexCapacity, 10);
    // Setting the count to zero keeps the room but marks it empty, so the next addVertex fills
    // slot 0 instead of appending after slot 9.
    mesh.vertexCount = 0;
    // Ten vertices fit and the eleventh makes the list grow from 10 to 110. addVertex returns the
    // index of the new vertex, which has to equal i throughout.
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(mesh.addVertex(vertex(static_cast<float>(i), 0, 0)), i);
    }
    EXPECT_EQ(mesh.vertexCapacity, 110);
    // Growing must carry the old vertices over; vertex 3 was written before the list grew.
    EXPECT_EQ(mesh.vertices[3].x, 3.0f);
    EXPECT_EQ(mesh.findVertex(vertex(5, 0, 0)), 5);
    EXPECT_EQ(mesh.findVertex(vertex(50, 0, 0)), -1);
    // The first call finds no match and appends at index 11; the second finds that vertex and
    // returns 11 again, leaving twelve vertices instead of thirteen.
    EXPECT_EQ(mesh.findOrAddVertex(vertex(50, 0, 0)), 11);
    EXPECT_EQ(mesh.findOrAddVertex(vertex(50, 0, 0)), 11);
    // Index 11 is the last one valid with twelve vertices. The face list had no room, so this
    // first face takes its capacity from 0 to 100.
    mesh.addFace(0, 1, 11);
    EXPECT_EQ(mesh.faceCapacity, 100);
    // Capacities drop to the counts in use, 12 and 1, and the contents must survive, down to the
    // last vertex and the last index.
    shrinkLists(&mesh);
    EXPECT_EQ(mesh.vertexCapacity, 12);
    EXPECT_EQ(mesh.faceCapacity, 1);
    EXPECT_EQ(mesh.vertices[11].x, 50.0f);
    EXPECT_EQ(mesh.faces[2], 11);
}

TEST(SimpleModelDeathTest, EditingMistakesAreFatal) {
    const DeathTestFolder inFolder;
    // One vertex makes 0 the sole valid index, so the 1 in the face is refused; repeating index 0
    // is not what the message is about.
    EXPECT_EXIT(
        {
            CSimpleModel mesh;
            mesh.addVertex(vertex(0, 0, 0));
            mesh.addFace(0, 0, 1);
        },
        ::testing::ExitedWithCode(1), HasSubstr("CSimpleModel::addFace - bogus indices"));
    // Frames are stored back to back, so the slot after frame 0's last vertex already belongs to
    // frame 1. Appending there would break the layout, hence the single-frame rule.
    EXPECT_EXIT(
        {
            CSimpleModel mesh;
            loadText(mesh, modelwriter::meshText(twoFrameTriangle(), 3));
            mesh.addVertex(vertex(0, 0, 0));
        },
        ::testing::ExitedWithCode(1), HasSubstr("CSimpleModel::addVertex - must be single frame"));
    // Unlike addVertex, logVertex does not grow the list: two vertices fill the capacity of 2 and
    // the third is fatal.
    EXPECT_EXIT(
        {
            CSimpleModel mesh;
            mesh.resize(2, 1, 0);
            mesh.vertexCount = 0;
            mesh.logVertex(vertex(0, 0, 0));
            mesh.logVertex(vertex(1, 0, 0));
            mesh.logVertex(vertex(2, 0, 0));
        },
        ::testing::ExitedWithCode(1), HasSubstr("CSimpleModel::logVertex - too many"));
}

TEST_F(SimpleModelTest, RemoveBackFacesWeldsADoubleSidedQuad) {
    SMeshDesc desc = modelwriter::quadMesh(1.0f, 0.0f, "white");
    desc.frames[0].push_back({-1, -1, 0, 0, 0, 1, 0, 1});  // a copy of vertex 0 with another normal
    // The quad's own faces are (0, 3, 2) and (0, 2, 1). Once vertex 4 is welded to 0, the added
    // ones become (0, 2, 3) and (0, 1, 2), the same triangles wound the other way.
    desc.faces.push_back({4, 2, 3});
    desc.faces.push_back({4, 1, 2});
    // The collision mark keeps the vertices in the mesh's own list, which the loop below reads
    // directly.
    desc.isCollision = 1;
    CSimpleModel mesh;
    loadBinary(mesh, modelwriter::meshBinary(desc));
    mesh.removeBackFaces();
    EXPECT_EQ(mesh.faceCount, 2);
    // Vertex 4 goes although its normal differs, so the weld must not compare normals. The normals
    // of the remaining vertices have no z left afterwards.
    EXPECT_EQ(mesh.vertexCount, 4);
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        EXPECT_EQ(mesh.vertices[i].nz, 0.0f);
    }
}

TEST_F(SimpleModelTest, RecentreScaleAndTransformKeepTheBoxCurrent) {
    SMeshDesc desc;
    // The normals are picked on purpose: one of length 2 that needs normalising, one of zero
    // length and one already of unit length.
    desc.frames = {{{0, 0, 0, 0, 0, 2, 0, 0}, {2, 4, 6, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 1, 0, 0}}};
    desc.faces = {{0, 1, 2}};
    desc.isCollision = 1;
    CSimpleModel mesh;
    loadBinary(mesh, modelwriter::meshBinary(desc));
    // The box runs from (0, 0, 0) to (2, 4, 6), so its centre (1, 2, 3) is taken off each vertex.
    // The arguments are the mesh's own bounds, which change during the same call.
    mesh.recentre(mesh.boundsMin, mesh.boundsMax);
    EXPECT_EQ(mesh.boundsMin[0], -1.0f);
    EXPECT_EQ(mesh.boundsMin[1], -2.0f);
    EXPECT_EQ(mesh.boundsMin[2], -3.0f);
    EXPECT_EQ(mesh.boundsMax[2], 3.0f);
    // Doubling gives x -2 to 2, y -4 to 4 and z -6 to 6; halving y next brings it to -2 to 2, and
    // the shift then moves x to -1 to 3.
    mesh.scale(2.0f);
    EXPECT_EQ(mesh.boundsMax[1], 4.0f);
    mesh.scaleBy(CVector{1.0f, 0.5f, 1.0f});
    EXPECT_EQ(mesh.boundsMax[1], 2.0f);
    mesh.translate(CVector{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(mesh.boundsMin[0], -1.0f);
    SXform turn = rotationYTransform(1.5707964f);
    // Column 3 of row 0 is the x offset. The quarter turn sends z to x, so z from -6 to 6 becomes
    // x from 4 to 16, and a normal along +z ends up along +x.
    turn.m[0][3] = 10.0f;
    mesh.transform(turn);
    EXPECT_NEAR(mesh.vertices[0].nx, 1.0f, 1e-5f) << "normals are turned and renormalised";
    // Dividing by a length of zero would give NaN, so a zero normal has to skip the normalising
    // step.
    EXPECT_EQ(mesh.vertices[1].nx, 0.0f) << "a zero normal stays zero";
    EXPECT_NEAR(mesh.boundsMin[0], 10.0f - 6.0f, 1e-4f);
}

TEST_F(SimpleModelTest, SegmentTestUsesTheGivenKeyFrame) {
    const SMeshDesc desc = modelwriter::boxMesh(1.0f, "white", 2, 4.0f);
    CSimpleModel mesh;
    loadText(mesh, modelwriter::meshText(desc, 3));
    SVertex hit{};
    const CVector start{0.0f, 0.0f, -10.0f};
    const CVector end{0.0f, 0.0f, 10.0f};
    // The result is a fraction of the segment: from z = -10 to the near side at z = -1 is 9 of 20
    // units, or 0.45.
    EXPECT_NEAR(mesh.intersectSegment(start, end, 0.0f, &hit, 1.0f), 0.45f, 1e-5f);
    EXPECT_NEAR(hit.z, -1.0f, 1e-5f);
    // Frame 1.7 is tested against key frame 1, whose box the line at x = 0 misses; the same line
    // moved to x = 4 hits it below.
    EXPECT_EQ(mesh.intersectSegment(start, end, 1.7f, &hit, 1.0f), kNoHit) << "frame 1 lies at x 3..5";
    const CVector shifted{4.0f, 0.0f, -10.0f};
    const CVector shiftedEnd{4.0f, 0.0f, 10.0f};
    EXPECT_NEAR(mesh.intersectSegment(shifted, shiftedEnd, 1.0f, &hit, 1.0f), 0.45f, 1e-5f);
    // The last argument is the furthest fraction accepted. The hit at 0.45 lies beyond 0.4, so it
    // is reported as no hit.
    EXPECT_EQ(mesh.intersectSegment(start, end, 0.0f, &hit, 0.4f), kNoHit);
    CVector nearest{};
    // The value goes in as the distance to beat and comes out as the best found, so it must start
    // larger than a real result.
    float best = 99999.9f;
    mesh.findNearestVertex(CVector{2.0f, 2.0f, 2.0f}, nearest, best);
    EXPECT_EQ(nearest.x, 1.0f);
    // Distances are squared: from (2, 2, 2) to the corner (1, 1, 1) is 1 + 1 + 1 = 3. Frame 1's
    // corner (3, 1, 1) is just as far, so x = 1 shows that the answer came from frame 0.
    EXPECT_EQ(best, 3.0f);
}

TEST_F(SimpleModelTest, AssignmentCopiesGeometryAndMaterial) {
    CSimpleModel source;
    loadText(source, modelwriter::meshText(twoFrameTriangle(), 3));
    CSimpleModel copy;
    copy = source;
    const CSimpleModel& itself = copy;
    // Assigning a mesh to itself must leave it whole; freeing the old lists before copying would
    // destroy the source.
    copy = itself;
    EXPECT_EQ(copy.frameCount, 2);
    EXPECT_EQ(copy.getVertexList(1)->z, 2.0f);
    EXPECT_EQ(copy.faces[1], 1);
    EXPECT_TRUE(copy.material == source.material);
    EXPECT_EQ(copy.boundsMax[2], 2.0f);
    // The copy owns a separate vertex list, so editing or freeing one mesh leaves the other alone.
    EXPECT_NE(copy.vertices, source.vertices);
}

TEST_F(SimpleModelTest, ClassifyBoxAgainstTheView) {
    CMini3D::resetState();
    // The result is 0 for a box wholly behind the viewer, 1 for one that reaches across the
    // viewpoint and 2 for one fully in view. The mesh has no vertices: the box alone decides.
    const struct {
        float z0;
        float z1;
        int32_t expected;
    } cases[] = {{-10.0f, -5.0f, 0}, {-1.0f, 5.0f, 1}, {4.0f, 5.0f, 2}};
    for (const auto& c : cases) {
        CSimpleModel mesh;
        mesh.boundsMin[0] = -0.5f;
        mesh.boundsMin[1] = -0.5f;
        mesh.boundsMin[2] = c.z0;
        mesh.boundsMax[0] = 0.5f;
        mesh.boundsMax[1] = 0.5f;
        mesh.boundsMax[2] = c.z1;
        EXPECT_EQ(mesh.classifyBox(), c.expected) << c.z0;
    }
}

TEST_F(SimpleModelTest, RenderWithMaterialLeavesBlendingByThePass) {
    CSimpleModel opaque;
    loadText(opaque, modelwriter::meshText(twoFrameTriangle(), 3));
    CSimpleModel transparent;
    SMeshDesc desc = twoFrameTriangle();
    desc.material.transparentPass = 1;
    loadText(transparent, modelwriter::meshText(desc, 3));
    initTextureCache(16);
    addColourTexture("white", 0xFFFFFFFF);
    // Each draw starts from a known blend state, since the checks are about what the draw leaves
    // behind. The opaque mesh turns blending on; the transparent-pass mesh leaves it as found, off
    // or on.
    CMini3D::disableAlphaBlend();
    opaque.renderWithMaterial();
    EXPECT_EQ(CMini3D::getAlphaBlend(), 1);
    CMini3D::disableAlphaBlend();
    transparent.renderWithMaterial();
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    CMini3D::enableAlphaBlend();
    transparent.renderWithMaterial();
    EXPECT_EQ(CMini3D::getAlphaBlend(), 1);
    CMini3D::disableAlphaBlend();
    killTextureCache();
}

TEST_F(SimpleModelTest, BumpPassDrawsThePacketAgainWithShaders) {
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    bumpMapFlag = 1;
    // This sets the null renderer's option, not the engine's own shaderSupport. The check after
    // the load confirms that the global has followed it.
    vyxnull::options().shaderSupport = 1;
    initTextureCache(16);
    for (const char* const name : {"white", "bump", "gloss"}) {
        addColourTexture(name, 0xFFFFFFFF);
    }
    SMeshDesc desc = modelwriter::quadMesh(1.0f, 4.0f, "white");
    desc.material.bumpTexture = "bump";
    desc.material.glossTexture = "gloss";
    desc.packetType = 6;
    CSimpleModel mesh;
    loadBinary(mesh, modelwriter::meshBinary(desc));
    ASSERT_NE(mesh.renderPacket, nullptr);
    EXPECT_EQ(mesh.renderPacket->vertexType, kPacketBasis);
    EXPECT_EQ(shaderSupport, 1);
    // Calls recorded during setup and loading are dropped, so the list holds just what the draw
    // does.
    vyxnull::clearCalls();
    mesh.renderWithMaterial();
    std::vector<std::string> seen;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("renderVertexBufferBasis", 0) == 0 || call.rfind("setMultiTextureBlend", 0) == 0 ||
            call.rfind("setDestBlend", 0) == 0) {
            // The text is cut at its second space, which keeps the call name and its first
            // argument; a call with a single argument is kept whole.
            seen.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        }
    }
    // The order matters: a plain draw of buffer 1, then the blend settings, the same buffer again
    // for the bump pass, and both settings put back to 0 so that later draws are unaffected.
    EXPECT_THAT(seen, ::testing::ElementsAre("renderVertexBufferBasis 1", "setDestBlend 1", "setMultiTextureBlend 2",
                                             "renderVertexBufferBasis 1", "setDestBlend 0",
                                             "setMultiTextureBlend 0"));
    killTextureCache();
}

TEST(SimpleModelDeathTest, EffectsRefuseMoreThanTheScratchList) {
    const DeathTestFolder inFolder;
    // The one face makes the mesh valid to draw, while the vertex count and blend mark are left to
    // the caller.
    const auto bigMesh = [](CSimpleModel& mesh, const int32_t vertices, const int32_t blend) {
        mesh.resize(vertices, 1, 1);
        mesh.faces[0] = 0;
        mesh.faces[1] = 1;
        mesh.faces[2] = 2;
        mesh.material.alphaBlend = blend;
    };
    initMeshScratch();
    CSimpleModel fits;
    // The limit is inclusive: a mesh of exactly kMeshScratchVertices fills the scratch list and is
    // still accepted.
    bigMesh(fits, kMeshScratchVertices, 1);
    fits.envMap();
    fits.glossMap();
    CSimpleModel plain;
    // One vertex too many is harmless here, because without the blend mark the effects return
    // before they check the size.
    bigMesh(plain, kMeshScratchVertices + 1, 0);
    plain.envMap();
    plain.glossProject(2.0f);
    // Lambdas that capture nothing turn into plain function pointers, which lets one table hold
    // the four effects. The highlight and the projected gloss report their error under glossMap's
    // name.
    const struct {
        void (*effect)(CSimpleModel&);
        const char* message;
    } cases[] = {
        {[](CSimpleModel& m) { m.envMap(); }, "CSimpleModel::envMap - Too many vertices"},
        {[](CSimpleModel& m) { m.glossMap(); }, "CSimpleModel::glossMap - Too many vertices"},
        {[](CSimpleModel& m) { m.glossHighlight(); }, "CSimpleModel::glossMap - Too many vertices"},
        {[](CSimpleModel& m) { m.glossProject(1.0f); }, "CSimpleModel::glossMap - Too many vertices"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                CSimpleModel mesh;
                bigMesh(mesh, kMeshScratchVertices + 1, 1);
                c.effect(mesh);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.message;
    }
    // This exits even for an empty mesh with no scratch use, so the refusal does not depend on the
    // mesh's contents.
    EXPECT_EXIT(CSimpleModel().renderShadowVolume(), ::testing::ExitedWithCode(1),
                HasSubstr("CSimpleModel::renderShadowVolume - Has been disabled.  Have a nice day!"));
    killMeshScratch();
}

}  // namespace

namespace {

// One vertex at (0, 0, 5) facing the camera, which stands at (0, 0, -5) looking along +z.
class SurfaceEffectTest : public ::testing::Test {
protected:
    // The scratch list has to exist before its address is fetched below, and the state reset comes
    // before the camera settings, which it would otherwise undo.
    void SetUp() override {
        initMeshScratch();
        CMini3D::resetState();
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, -5.0f});
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        mesh.resize(3, 1, 1);
        // The three vertices are identical and the face uses vertex 0 three times, so scratch[0]
        // is enough to judge an effect.
        for (int32_t i = 0; i < 3; ++i) {
            mesh.vertices[i] = SVertex{0.0f, 0.0f, 5.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
            mesh.faces[i] = 0;
        }
        mesh.material.alphaBlend = 1;
        scratch = static_cast<SVertex*>(getMeshScratch());
        // -7 is a value these effects do not produce here, so finding it later proves that nothing
        // was written.
        scratch[0] = SVertex{-7.0f, -7.0f, -7.0f, -7.0f, -7.0f, -7.0f, -7.0f, -7.0f};
    }
    void TearDown() override {
        killMeshScratch();
        CMini3D::disableFog();
        CMini3D::disableAlphaBlend();
    }

    CSimpleModel mesh;
    // This points into the shared scratch list and does not own it; it dangles once
    // killMeshScratch has run.
    SVertex* scratch = nullptr;
};

TEST_F(SurfaceEffectTest, EnvironmentMapReflectsTheEyeDirection) {
    mesh.envMap();
    // E = (0, 0, -1), N = (0, 0, -1): R = N x 2 - E = (0, 0, -1); row 0 has no z, row 2 is +z.
    EXPECT_EQ(scratch[0].z, 5.0f);
    EXPECT_EQ(scratch[0].nz, -1.0f);
    // The results fit (c + 1) / 2 for a component c from -1 to 1: 0 gives u = 0.5 and -1 gives v =
    // 0.
    EXPECT_FLOAT_EQ(scratch[0].u, 0.5f);
    EXPECT_FLOAT_EQ(scratch[0].v, 0.0f);
}

TEST_F(SurfaceEffectTest, GlossMapReflectsTheViewRay) {
    mesh.glossMap();
    // V = (0, 0, 1) (nearly: the inverse root is approximate), R = N x (2 V . N) - V = (0, 0, -1).
    EXPECT_NEAR(scratch[0].u, 0.5f, 1e-3f);
    // R has no x and no y, so both coordinates land in the middle. The same R gave v = 0 in the
    // environment map, which takes its v from another axis.
    EXPECT_NEAR(scratch[0].v, 0.5f, 1e-3f);
}

TEST_F(SurfaceEffectTest, EffectsNeedTheBlendMark) {
    mesh.material.alphaBlend = 0;
    mesh.envMap();
    mesh.glossMap();
    mesh.glossHighlight();
    mesh.glossProject(2.0f);
    EXPECT_EQ(scratch[0].u, -7.0f) << "nothing was written";
}

TEST_F(SurfaceEffectTest, HighlightIsLitByTheFirstLightUnlessFogCoversTheOrigin) {
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::updateMatrix();
    mesh.glossHighlight();
    // The highlight fills the scratch list with lit vertices, a different layout from SVertex, so
    // it must be read through that type.
    const SVertexD3DL* const lit = reinterpret_cast<const SVertexD3DL*>(scratch);
    // N . L < 0; H = L + V normalised = (0, 0, 1); s = -1: intensity 63, give or take the
    // approximate roots raised to the sixth power.
    const uint32_t intensity = lit[0].color & 0xFF;
    // Multiplying by 0x010101 repeats the byte in red, green and blue: 63, or 0x3F, gives
    // 0xFF3F3F3F, a grey with full alpha.
    EXPECT_EQ(lit[0].color, 0xFF000000u + intensity * 0x010101u);
    EXPECT_GT(intensity, 50u);
    EXPECT_LT(intensity, 80u);
    EXPECT_EQ(lit[0].u, 0.5f);

    // The first highlight overwrote the marker, so it is set again before the fogged try.
    scratch[0].u = -7.0f;
    // Fog runs from distance 0 to 1 and the model origin is 5 from the camera, so the fog amount
    // there is 1, as checked before the draw.
    CMini3D::setFog(0, 0, 0, 0.0f, 1.0f);
    CMini3D::enableFog();
    ASSERT_EQ(CMini3D::getFogAmount(CVector{0.0f, 0.0f, 0.0f}), 1.0f);
    mesh.glossHighlight();
    EXPECT_EQ(scratch[0].u, -7.0f) << "fully fogged: nothing drawn";
}

TEST_F(SurfaceEffectTest, ProjectedGlossFollowsTheLightAndRestoresBlending) {
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::updateMatrix();
    // With x = 1 the u coordinate is 1 / 2 + 0.5 = 1; y is still 0, which leaves v at 0.5.
    mesh.vertices[0].x = 1.0f;
    mesh.glossProject(2.0f);
    // The light looks along +z: column 0 is +x, column 1 +y, each halved.
    EXPECT_NEAR(scratch[0].u, 1.0f, 1e-5f);
    EXPECT_NEAR(scratch[0].v, 0.5f, 1e-5f);
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    EXPECT_EQ(CMini3D::destBlend, 0);
}

}  // namespace

namespace {

// Meshes read from the binary form in one frame keep their vertices in a render packet: every draw
// of such a mesh goes through the packet's vertices. The quad lies at depth 4 facing the camera,
// which stands at (0, 0, -5) looking along +z; light 0 shines along +z.
class PacketMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // bound renderer.
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        // With this flag off, a loaded packet is drawn from memory and shows up in the recorded
        // lists; the vertex buffer case below turns it on before loading.
        bumpMapFlag = 0;
        initMeshScratch();
        initTextureCache(16);
        addColourTexture("white", 0xFFFFFFFF);
        CMini3D::resetState();
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, -5.0f});
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
        // Fog far beyond the quad: the highlight is drawn at full strength.
        CMini3D::setFog(0, 0, 0, 100.0f, 200.0f);
        CMini3D::disableFog();
        CMini3D::updateMatrix();
        CMini3D::disableAlphaBlend();
    }
    // The meshes are locals of the test bodies, so they are already destroyed when the cache,
    // scratch list and binding are taken down.
    void TearDown() override {
        killTextureCache();
        killMeshScratch();
        CMini3D::disableAlphaBlend();
        hardwareActive = 0;
        bumpMapFlag = 0;
        resetRendererBinding();
    }

    // An ASSERT that fails here leaves just this helper, not the calling test, and requires the
    // function to return void. Clearing the records last means that a test counts its own draws
    // from zero.
    static void load(CSimpleModel& mesh, const int32_t packetType, const int32_t alphaBlend) {
        SMeshDesc desc = modelwriter::quadMesh(1.0f, 4.0f, "white");
        desc.packetType = packetType;
        desc.material.alphaBlend = alphaBlend;
        loadBinary(mesh, modelwriter::meshBinary(desc));
        ASSERT_NE(mesh.renderPacket, nullptr);
        ASSERT_EQ(mesh.vertices, nullptr);
        vyxnull::clearCalls();
    }
};

TEST_F(PacketMeshTest, RenderFacesDrawsTheCallersTrianglesFromThePacket) {
    // One triangle in an order the quad itself does not use, so its indices can be told from the
    // mesh's own two faces.
    uint16_t triangle[3] = {2, 1, 0};
    CSimpleModel mesh;
    load(mesh, kPacketPlain, 0);
    mesh.renderFaces(triangle, 1);
    ASSERT_EQ(vyxnull::lists().size(), 1u) << "drawn from the packet's vertices in memory";
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    EXPECT_EQ(list.name, "polyList");
    // The whole vertex list of four is still handed over, although the triangle uses three; the
    // caller's indices refer to the full list.
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.triangles, 1);
    EXPECT_THAT(list.indices, ::testing::ElementsAre(2, 1, 0));
    EXPECT_EQ(list.vertex<SVertex>(2).x, 1.0f);
    EXPECT_EQ(list.vertex<SVertex>(2).y, 1.0f);

    // The flag has to be on before the load, as the packet gets its vertex buffer by the time
    // loading ends.
    bumpMapFlag = 1;
    CSimpleModel buffered;
    load(buffered, kPacketPlain, 0);
    ASSERT_NE(buffered.renderPacket->vertexBuffer, 0u);
    buffered.renderFaces(triangle, 1);
    // The expected start of the call is the buffer handle, four vertices and one triangle. The
    // trailing space stops a count such as 10 from passing for 1.
    const std::string expected = "renderVertexBuffer " + std::to_string(buffered.renderPacket->vertexBuffer) + " 4 1 ";
    EXPECT_TRUE(std::any_of(vyxnull::calls().begin(), vyxnull::calls().end(),
                            [&expected](const std::string& call) { return call.rfind(expected, 0) == 0; }))
        << "the card's copy drawn with one triangle";
}

TEST_F(PacketMeshTest, SurfaceEffectsWorkFromThePacketsVertices) {
    const struct {
        const char* name;
        void (*effect)(CSimpleModel&);
        const char* list;
    } effects[] = {
        {"envMap", [](CSimpleModel& m) { m.envMap(); }, "polyList"},
        {"glossMap", [](CSimpleModel& m) { m.glossMap(); }, "polyList"},
        {"glossHighlight", [](CSimpleModel& m) { m.glossHighlight(); }, "polyListD3DL"},
        {"glossProject", [](CSimpleModel& m) { m.glossProject(2.0f); }, "polyList"},
    };
    const struct {
        int32_t packetType;
        bool draws;  // pre-lit vertices have no normals to reflect
    } packets[] = {{kPacketPlain, true}, {kPacketBasis, true}, {kPacketPrelit, false}};
    // Each effect meets each packet type with the blend mark on, twelve pairs in all, so an empty
    // list for pre-lit packets is due to the vertex type and not to the mark.
    for (const auto& packet : packets) {
        for (const auto& e : effects) {
            CSimpleModel mesh;
            load(mesh, packet.packetType, 1);
            e.effect(mesh);
            if (!packet.draws) {
                EXPECT_TRUE(vyxnull::lists().empty()) << e.name << " on packet type " << packet.packetType;
                continue;
            }
            ASSERT_EQ(vyxnull::lists().size(), 1u) << e.name << " on packet type " << packet.packetType;
            const vyxnull::SListCall& list = vyxnull::lists()[0];
            EXPECT_EQ(list.name, e.list) << e.name;
            EXPECT_EQ(list.count, 4) << e.name;
            // Effects replace the vertices but draw the mesh's own faces, (0, 3, 2) and (0, 2, 1),
            // so the indices must be the packet's unchanged.
            EXPECT_THAT(list.indices, ::testing::ElementsAre(0, 3, 2, 0, 2, 1)) << e.name;
            // Both vertex kinds start with the position.
            EXPECT_EQ(list.vertex<SVertex>(0).x, -1.0f) << e.name;
            EXPECT_EQ(list.vertex<SVertex>(0).z, 4.0f) << e.name;
        }
    }
    CSimpleModel opaque;
    load(opaque, kPacketPlain, 0);
    opaque.envMap();
    opaque.glossHighlight();
    EXPECT_TRUE(vyxnull::lists().empty()) << "no blend mark: no effect";
}

TEST_F(PacketMeshTest, BlendedDrawsReachThePacket) {
    const int32_t blendBits = kRenderAlphaBlendBits;
    CSimpleModel blended;
    load(blended, kPacketPlain, 1);
    blended.renderIfBlended();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].triangles, 2);
    blended.renderBlended();
    // The records were not cleared in between, so the count is two and the new draw is entry 1.
    ASSERT_EQ(vyxnull::lists().size(), 2u);
    // Comparing with the full mask demands that each of the blend bits is set; a plain non-zero
    // test would accept some of them.
    EXPECT_EQ(vyxnull::lists()[1].flags & blendBits, blendBits) << "blending on for the draw";
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0) << "and off again after it";

    CSimpleModel opaque;
    load(opaque, kPacketPlain, 0);
    opaque.renderIfBlended();
    EXPECT_TRUE(vyxnull::lists().empty());
    // Without the mark renderIfBlended skips the mesh, while renderBlended still draws it, with no
    // blend bits set.
    opaque.renderBlended();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].flags & blendBits, 0);
}

}  // namespace
