// Cloth: the list, the cloth file, connections, the bit-pattern roots, the constraints and a
// pinned sheet hanging and turning with its wearer.
#include "tests/core/anim/RigFixture.h"

#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/cloth.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/physics/clothwriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <string>

using ::testing::HasSubstr;

namespace {

// Cloth descriptions are written out as text, read back through CCloth::loadStream and then
// checked at three depths: the loaded fields, single calls of constrainVertex, and whole steps
// through simulate. The constraint tests set invTimeStep and groundHeight by hand, since they
// bypass simulate, which otherwise sets both. Tests that need a cloth bound to the rig go through
// CClothList, whose add records a name and whose load reads the file for a wearer. Fatal errors
// run in a child process and leave the cloth of the test as it was.
void loadText(CCloth& cloth, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    cloth.loadStream(&in, "test.cl");
}

// Gives a cloth that was read but not loaded for a wearer, so tests that use its bones fill in
// their origin, axes or length themselves. The caller owns it.
std::unique_ptr<CCloth> sheetCloth(const clothwriter::SClothDesc& d) {
    auto cloth = std::make_unique<CCloth>();
    loadText(*cloth, clothwriter::clothFile(d));
    return cloth;
}

const CVector kZero{0.0f, 0.0f, 0.0f};

// The rig is loaded for every test, though some pass a null wearer to simulate and do without it.
class ClothTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        rig.setModelName("rig");
        rig.preCache();
    }
    CDeformableModelInstance& instance() { return rig; }
    CDeformableModelInstance rig;
};

}  // namespace

TEST(ClothRoots, BitPatternRootsAreExactAtPowersOfFourAndClose) {
    // A power of four has an even exponent and nothing in its fraction bits, so halving the bit
    // pattern gives the true root. That is why these four are compared exactly, and why later
    // tests choose lengths such as 0.5, 1 and 2.
    EXPECT_EQ(approxSqrt(1.0f), 1.0f);
    EXPECT_EQ(approxInvSqrt(1.0f), 1.0f);
    EXPECT_EQ(approxSqrt(4.0f), 2.0f);
    EXPECT_EQ(approxInvSqrt(4.0f), 0.5f);
    for (const float x : {0.3f, 2.0f, 7.5f, 1234.0f}) {
        // The ratio to the true root is tested, so the margin of 7 per cent is relative and means
        // the same for 0.3 as for 1234.
        EXPECT_NEAR(approxSqrt(x) / std::sqrt(x), 1.0f, 0.07f) << x;
        EXPECT_NEAR(approxInvSqrt(x) * std::sqrt(x), 1.0f, 0.07f) << x;
    }
}

TEST_F(ClothTest, ListAddRemoveAndErrors) {
    CClothList list;
    list.add("cape.cl");
    EXPECT_EQ(list.count, 1);
    EXPECT_STREQ(list.names[0], "cape.cl");
    // Adding only records the name; the cloth stays null until the list is loaded.
    EXPECT_EQ(list.cloths[0], nullptr);
    // The list has room for one cloth, so the second name is fatal.
    EXPECT_EXIT(list.add("more.cl"), ::testing::ExitedWithCode(1), HasSubstr("CClothList::add - list is full"));
    // One entry is held, so index 1 is the first invalid one. After the removal below even 0 is
    // refused.
    EXPECT_EXIT(list.remove(1), ::testing::ExitedWithCode(1), HasSubstr("CClothList::remove - invalid index"));
    list.remove(0);
    EXPECT_EQ(list.count, 0);
    EXPECT_STREQ(list.names[0], "");
    EXPECT_EXIT(list.remove(0), ::testing::ExitedWithCode(1), HasSubstr("CClothList::remove - invalid index"));
}

TEST_F(ClothTest, LoadsAFileAndBuildsUpwardConnections) {
    clothwriter::SClothDesc d = clothwriter::sheet(3, 3, 1.0f, 0.0f);
    d.keptFloat = 2.5f;
    d.keptInt = 7;
    d.bones = {{"Upper", 0.5f, 0.75f, {0, 0, 0}, 0.1f, 0.2f, 0.3f, 0.0f}};
    folder.write("models/sheet.cl", clothwriter::clothFile(d));
    CClothList list;
    list.add("sheet.cl");
    // Loading for a wearer also looks up the cloth's bones in its skeleton, which gives the bone
    // index and length checked below.
    list.load(&instance());
    CCloth& cloth = *list.cloths[0];
    EXPECT_EQ(cloth.vertexCount, 9);
    EXPECT_EQ(cloth.pinnedCount, 3);
    EXPECT_FLOAT_EQ(cloth.keptFloat, 2.5f);
    EXPECT_EQ(cloth.keptInt, 7);
    EXPECT_FLOAT_EQ(cloth.bones[0].angles.y, 0.2f);
    EXPECT_FLOAT_EQ(cloth.bones[0].angles.z, 0.3f);
    EXPECT_EQ(cloth.bones[0].bone, 1);
    // Upper reaches from its own origin at y = 1 to Lower's at y = 5.
    EXPECT_FLOAT_EQ(cloth.bones[0].length, 4.0f);
    for (int32_t i = 0; i < 9; ++i) {
        // The sheet is numbered from the top row down, so the working order is the same as the
        // file's.
        EXPECT_EQ(cloth.order[i], i);
    }
    // The middle vertex (1, -1) ties to its row and the row above, never the row below.
    const SClothVertex& middle = cloth.clothVertices[4];
    for (int32_t k = 0; k < middle.connectionCount; ++k) {
        const int32_t b = middle.connections[k];
        // The rows lie at 0, -1 and -2, so a neighbour at -1 or higher cannot be in the bottom
        // row.
        EXPECT_GE(cloth.clothVertices[b].restPosition.y, -1.0f) << b;
        // A tie's rest length is the distance between its two vertices as loaded.
        EXPECT_FLOAT_EQ(middle.restLengths[k], (middle.position - cloth.clothVertices[b].position).length());
    }
    EXPECT_EQ(middle.connectionCount, 4);
    EXPECT_EQ(cloth.clothVertices[0].connectionCount, 1);
}

TEST_F(ClothTest, FileBadFilesAreFatal) {
    const clothwriter::SClothDesc good = clothwriter::sheet(3, 3, 1.0f, 0.0f);
    struct SCase {
        const char* what;
        std::string text;
        const char* message;
    };
    std::vector<SCase> cases;
    clothwriter::SClothDesc d = good;
    d.version = 5;
    cases.push_back({"version 5", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    // An older version gets a message of its own; a newer one is reported as a bad file.
    d.version = 3;
    cases.push_back({"version 3", clothwriter::clothFile(d), "Attempt to load old cloth file"});
    d = good;
    // The mesh has vertices 0 to 8, so 9 is the first index past its end.
    d.pinned.push_back(9);
    cases.push_back({"pinned past the mesh", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d = good;
    // The override changes the written count and not the list after it, as does the bone count
    // below.
    d.pinnedCountOverride = 501;
    cases.push_back({"501 pinned", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d = good;
    d.boneCountOverride = 51;
    cases.push_back({"51 bones", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d = good;
    d.params[1] = 0.0f;
    cases.push_back({"p1 zero", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d = good;
    d.params[0] = -1.0f;
    cases.push_back({"p0 negative", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d = good;
    d.bones = {{"Upper", 0.0f, 1.0f}};
    cases.push_back({"zero radius", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    d.bones = {{"ANameFarLongerThanNineteen", 1.0f, 1.0f}};
    cases.push_back({"long name", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    const std::string whole = clothwriter::clothFile(good);
    cases.push_back({"truncated", whole.substr(0, whole.size() - 8), "Attempt to load bad cloth file"});
    // 29 times 28 is 812 vertices. The sheet is well formed and is refused for its size alone.
    d = clothwriter::sheet(29, 28, 1.0f, 0.0f);
    cases.push_back({"812 vertices", clothwriter::clothFile(d), "Attempt to load bad cloth file"});
    for (const SCase& c : cases) {
        EXPECT_EXIT(
            {
                CCloth cloth;
                loadText(cloth, c.text);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.message))
            << c.what;
    }
    // Goes through load instead of the stream, because the failure here is in opening the file.
    EXPECT_EXIT(
        {
            CCloth cloth;
            cloth.load("missing.cl");
        },
        ::testing::ExitedWithCode(1), HasSubstr("CCloth::load - Can't open missing.cl"));
}

TEST_F(ClothTest, StepConstraintsPullStretchPushCompressionAndLeaveRest) {
    clothwriter::SClothDesc d = clothwriter::sheet(2, 2, 1.0f, 0.0f);
    d.params[3] = 0.5f;
    auto cloth = sheetCloth(d);
    cloth->invTimeStep = 10.0f;
    // Far below the sheet, so the ground cannot disturb the tie being tested.
    cloth->groundHeight = -100.0f;
    // Vertex 2 (0, -1) ties to 0 (0, 0) at rest length 1 (and to 3 and 1).
    SClothVertex& v = cloth->clothVertices[2];
    // The ties made on loading are cut down to one, so the expected height depends on a single
    // neighbour.
    v.connectionCount = 1;
    v.connections[0] = 0;
    v.restLengths[0] = 1.0f;
    const struct {
        float y;
        float expected;
    } cases[] = {{-1.0f, -1.0f}, {-2.0f, -1.0f}, {-0.5f, -0.75f}};  // exact roots at powers of four
    for (const auto& c : cases) {
        v.position.set(0.0f, c.y, 0.0f);
        v.velocity.zero();
        cloth->constrainVertex(v);
        // A tie stretched to 2 is brought all the way back to length 1. One pressed to 0.5 gets
        // back half of what it lacks, 0.25, and ends at -0.75.
        EXPECT_NEAR(v.position.y, c.expected, 1e-6f) << c.y;
        // A correction also goes into the velocity, as distance moved times invTimeStep: from -2
        // to -1 adds 10, from -0.5 to -0.75 adds -2.5.
        EXPECT_NEAR(v.velocity.y, (c.expected - c.y) * 10.0f, 1e-5f) << c.y;
    }
    // On its neighbour: no direction, no correction.
    v.position = cloth->clothVertices[0].position;
    cloth->constrainVertex(v);
    EXPECT_TRUE(std::isfinite(v.position.y));
    EXPECT_FLOAT_EQ(v.position.y, 0.0f);
    // Under the ground: lifted, stopped and flagged.
    cloth->groundHeight = 0.5f;
    // Without ties the lift can only come from the ground.
    v.connectionCount = 0;
    v.velocity.set(1.0f, -3.0f, 0.0f);
    cloth->constrainVertex(v);
    EXPECT_FLOAT_EQ(v.position.y, 0.5f);
    // The lift of 0.5 is not turned into velocity as a tie's correction is, which would give an
    // upward speed; the vertical speed ends at zero.
    EXPECT_FLOAT_EQ(v.velocity.y, 0.0f);
    EXPECT_EQ(v.onGround, 1);
}

TEST_F(ClothTest, APinnedSheetHangsAboveTheGroundAndTurnsWithItsWearer) {
    clothwriter::SClothDesc d = clothwriter::sheet(6, 6, 0.5f, 3.0f);
    d.params = {1.0f, 32.0f, 0.98f, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f};
    // Pushed sideways first so the sheet has to swing back.
    d.mesh.frames[0][35].z = 1.0f;
    auto cloth = sheetCloth(d);
    CClothList list;
    const CVector start{0.0f, 0.0f, 0.0f};
    // The last position and angles are set to those passed to simulate, so the first step does not
    // take the wearer as having moved or turned.
    cloth->lastPosition = start;
    cloth->lastAngles = kZero;
    for (int32_t step = 0; step < 300; ++step) {
        cloth->simulate(start, kZero, 1.0f / 60.0f, -0.25f, nullptr);
        for (int32_t i = 0; i < cloth->vertexCount; ++i) {
            ASSERT_TRUE(std::isfinite(cloth->clothVertices[i].position.y));
            // Checked after every step, with a small margin for rounding, because a vertex could
            // dip below the ground and be back by the end.
            ASSERT_GE(cloth->clothVertices[i].position.y, -0.25f - 1e-3f) << step;
        }
    }
    // Pinned top row where it was; every hanging vertex within its longest tie of rest and below the top.
    for (int32_t c = 0; c < 6; ++c) {
        // Compared without an added margin: 300 steps must not let the pinned row drift.
        EXPECT_FLOAT_EQ(cloth->clothVertices[c].position.y, 3.0f);
    }
    for (int32_t i = 6; i < cloth->vertexCount; ++i) {
        EXPECT_LT(cloth->clothVertices[i].position.y, 3.0f) << i;
        EXPECT_LT(cloth->clothVertices[i].velocity.length(), 1.0f) << i;
    }
    // The mesh's vertex list must carry the simulated position and not the one loaded.
    EXPECT_EQ(cloth->getVertexList(0)[35].y, cloth->clothVertices[35].position.y);
    // A quarter turn of the wearer turns the sheet the other way in the wearer's frame.
    const CVector before = cloth->clothVertices[35].position;
    const CVector turned{0.0f, 1.5707964f, 0.0f};
    cloth->rotate(turned);
    const CVector after = cloth->clothVertices[35].position;
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    // The turn takes (x, z) to (-z, x): a vertex at x = 1, z = 2 would go to x = -2, z = 1. The
    // height is unchanged.
    EXPECT_NEAR(after.x, -before.z, 1e-4f);
    EXPECT_NEAR(after.z, before.x, 1e-4f);
    // The turn records the new angles, so the next step can measure from them.
    EXPECT_FLOAT_EQ(cloth->lastAngles.y, turned.y);
}

// Loaded for a wearer, the pinned vertices ride on the bone nearest them: a turned bone carries
// them along, each at its own place in the bone's frame.
TEST_F(ClothTest, PinnedVerticesFollowTheWearersNearestBone) {
    folder.write("models/sheet.cl", clothwriter::clothFile(clothwriter::sheet(3, 3, 1.0f, 3.0f)));
    CClothList list;
    list.add("sheet.cl");
    list.load(&instance());
    CCloth& cloth = *list.cloths[0];
    const int32_t upper = instance().getSkeletonPtr()->findBone("Upper", 0);
    ASSERT_GE(upper, 0);
    // Copied by value, because the bone's rotation is about to change and the old matrix is needed
    // for the comparison.
    const SXform boneToModelBefore = *instance().getBoneMatrix(upper);
    instance().setBoneRotation(upper, quatFromAngles(CVector{1.5707964f, 0.0f, 0.0f}));
    const SXform boneToModelAfter = *instance().getBoneMatrix(upper);
    list.simulate(kZero, kZero, 1.0f / 60.0f, -100.0f, &instance());
    for (int32_t c = 0; c < 3; ++c) {
        const SClothVertex& v = cloth.clothVertices[c];
        ASSERT_EQ(v.pinnedVertex, 1) << c;
        CVector inBoneAtRest;
        // The rest position is taken into the bone's frame with the matrix from before the turn,
        // the present position with the one from after it. A vertex that rides on the bone has the
        // same coordinates in both.
        transformPoint(inBoneAtRest, v.restPosition, inverse(boneToModelBefore));
        CVector inBoneNow;
        transformPoint(inBoneNow, v.position, inverse(boneToModelAfter));
        EXPECT_NEAR((inBoneNow - inBoneAtRest).length(), 0.0f, 1e-4f) << c;
        // Guards against a pass in which nothing moved. The pinned row is at y = 3, two above
        // Upper's origin, so a quarter turn about x carries it about 2.8.
        EXPECT_GT((v.position - v.restPosition).length(), 1.0f) << c << ": the turn moved it";
        EXPECT_EQ(cloth.getVertexList(0)[c].y, v.position.y) << c;
    }
}

TEST_F(ClothTest, StepLimitsForceOnceAndGrab) {
    clothwriter::SClothDesc d = clothwriter::sheet(2, 2, 1.0f, 0.0f);
    d.bones = {{"Hand", 0.5f, 0.5f}};
    auto cloth = sheetCloth(d);
    cloth->lastPosition = kZero;
    cloth->externalForce.set(5.0f, 0.0f, 0.0f);
    // Two limits in one call: the step of 0.001 is raised to 0.01, seen as an inverse of 100, and
    // a ground height of 12000 is replaced by -9999.
    cloth->simulate(kZero, kZero, 0.001f, 12000.0f, nullptr);
    EXPECT_FLOAT_EQ(cloth->invTimeStep, 100.0f);
    EXPECT_FLOAT_EQ(cloth->groundHeight, -9999.0f);
    // An external force acts for one step and is then cleared, so a lasting one has to be set
    // again before each step.
    EXPECT_FLOAT_EQ(cloth->externalForce.x, 0.0f);
    // With no wearer passed to simulate, the bone stays where it is put here.
    cloth->bones[0].origin.set(3.0f, 0.0f, 0.0f);
    cloth->bones[0].length = 2.0f;
    cloth->grabCloth("Hand", 3);
    cloth->simulate(kZero, kZero, 0.02f, 0.0f, nullptr);
    // A grabbed vertex is held at the far end of the bone, its origin plus its length along z: x =
    // 3, z = 2.
    EXPECT_FLOAT_EQ(cloth->clothVertices[3].position.x, 3.0f);
    EXPECT_FLOAT_EQ(cloth->clothVertices[3].position.z, 2.0f);
    cloth->releaseCloth(3);
    EXPECT_EQ(cloth->clothVertices[3].grabbingBone, -1);
    // Bone names are matched with regard to case, so "hand" does not find "Hand".
    EXPECT_EXIT(cloth->grabCloth("hand", 3), ::testing::ExitedWithCode(1),
                HasSubstr("CCloth::grabCloth - Can't find bone hand"));
}

TEST_F(ClothTest, StepAVertexInsideABoneEndsOnTheScaledSurface) {
    clothwriter::SClothDesc d = clothwriter::sheet(2, 2, 1.0f, 0.0f);
    d.bones = {{"Upper", 1.0f, 2.0f}};
    auto cloth = sheetCloth(d);
    SClothBone& bone = cloth->bones[0];
    // With identity axes and a zero origin the bone's frame is the cloth's own: the bone runs
    // along z from 0 to 2, with radius 1 in x and 2 in y.
    bone.axes.setIdentity();
    bone.origin.zero();
    bone.length = 2.0f;
    // The inverse radii have to match the radii 1 and 2 given above. They scale the cross-section
    // to a unit circle, in which a vertex with length below 1 is inside.
    bone.invRadiusX = 1.0f;
    bone.invRadiusY = 0.5f;
    cloth->invTimeStep = 10.0f;
    cloth->groundHeight = -100.0f;
    SClothVertex& v = cloth->clothVertices[2];
    // No ties, so a vertex outside the bone must stay exactly where it was put.
    v.connectionCount = 0;
    const struct {
        CVector start;
        CVector end;
        bool touched;
    } cases[] = {
        // x^2 + y^2 = 0.25: the bit-pattern inverse root is exact, so the direction is (1, 0).
        {{0.5f, 0.0f, 1.0f}, {1.05f, 0.0f, 1.0f}, true},
        {{0.0f, -0.5f, 0.5f}, {0.0f, -2.1f, 0.5f}, true},
        {{0.5f, 0.0f, 2.5f}, {0.5f, 0.0f, 2.5f}, false},
        {{0.5f, 0.0f, -0.1f}, {0.5f, 0.0f, -0.1f}, false},
        {{1.5f, 0.0f, 1.0f}, {1.5f, 0.0f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        v.position = c.start;
        v.velocity.zero();
        // The vertex is used again for each case, so the mark of an earlier touch is cleared
        // before the call.
        v.touchedBone = 0;
        cloth->constrainVertex(v);
        // The surface lies 5 per cent outside the radius: 1.05 in x and 2.1 in y. The three
        // untouched starts are past the far end, before the origin, and outside the radius.
        EXPECT_NEAR((v.position - c.end).length(), 0.0f, 1e-5f) << c.start.x << "," << c.start.y << "," << c.start.z;
        EXPECT_EQ(v.touchedBone, c.touched ? 1 : 0);
        EXPECT_NEAR((v.velocity - (c.end - c.start) * 10.0f).length(), 0.0f, 1e-4f);
    }
}

TEST_F(ClothTest, StepARestingWearerLeavesSlowVerticesAlone) {
    // Vertex 2 hangs free of ties but for vertex 3 beside it; vertex 3 has no ties and is thrown
    // along x, so after it moves the tie to 2 is stretched.
    struct SCase {
        const char* what;
        int32_t motion;  // -1: no wearer
        float speed;     // of vertex 2
        bool moves;
    };
    // The slow and fast speeds lie on either side of the limit below which a vertex counts as
    // still. That limit applies while the wearer stands in state 0; bending, or having no wearer,
    // lets slow vertices move as well.
    const SCase cases[] = {
        {"standing (state 0), slow", 0, 0.05f, false},
        {"standing (state 0), fast", 0, 0.2f, true},
        {"bending (state 1), slow", 1, 0.05f, true},
        {"no wearer, slow", -1, 0.05f, true},
    };
    for (const SCase& c : cases) {
        auto cloth = sheetCloth(clothwriter::sheet(2, 2, 1.0f, 0.0f));
        cloth->lastPosition = kZero;
        cloth->lastAngles = kZero;
        SClothVertex& slow = cloth->clothVertices[2];
        SClothVertex& thrown = cloth->clothVertices[3];
        slow.connectionCount = 1;
        slow.connections[0] = 3;
        slow.restLengths[0] = 1.0f;
        slow.velocity.set(0.0f, 0.0f, c.speed);
        thrown.connectionCount = 0;
        // In one step this carries the vertex about 0.08 along x, from 1 to about 1.08. It is fast
        // enough to move in all four cases, so the tie to the slow vertex is stretched each time.
        thrown.velocity.set(5.0f, 0.0f, 0.0f);
        const CVector start = slow.position;
        // -1 is the table's sign for no wearer and not a motion, so the rig gets 0 then and
        // simulate gets a null pointer.
        instance().curMotion = c.motion < 0 ? 0 : c.motion;
        cloth->simulate(kZero, kZero, 1.0f / 60.0f, -100.0f, c.motion < 0 ? nullptr : &instance());
        EXPECT_GT(thrown.position.x, 1.05f) << c.what;
        // Even without the tie, a speed of 0.05 covers about 0.0008 in a step, more than the
        // threshold. Passing as unmoved therefore means that the vertex's own velocity was held
        // back along with the pull.
        EXPECT_EQ((slow.position - start).length() > 1e-4f, c.moves) << c.what;
    }
}
