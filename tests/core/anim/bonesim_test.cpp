// The bone simulation: the ".jug" reader for every version, the file cache, binding to the test
// rig, the joint step and the collide bones, and the errors of bad files.
#include "tests/core/anim/RigFixture.h"

#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/bonesim.h"
#include "support/CInStreamMemory.h"
#include "tools/physics/jugwriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

using ::testing::HasSubstr;
using jugwriter::SJugDesc;

namespace {

// Generated ".jug" text goes through a memory stream into CBoneSim, and the tests then look at
// what was read, where binding put the points and where one or more steps moved them. The plain
// TESTs stop after reading; the BoneSimTest ones also need the rig model, and follow the order
// load, bindToModel, update. The name "test.jug" passed here is the one the expected error
// messages quote. Fatal errors are checked with EXPECT_EXIT, whose statement runs in a child
// process, so what it changes does not reach the rest of the test.
void loadText(CBoneSim& sim, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    sim.loadStream(&in, "test.jug");
}

float distance(const CVector& a, const CVector& b) {
    return (a - b).length();
}

// Adds a rig instance and an empty ".jug" cache to the rig folder, so that read counts and cached
// files of one test do not depend on the tests before it.
class BoneSimTest : public RigFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it writes the rig files and makes their folder current,
        // which the model lookup by name depends on.
        RigFixture::SetUp();
        instance.setModelName("rig");
        instance.preCache();
        flushJugCache();
    }
    void TearDown() override {
        // The cache is emptied while the folder is still current and the managers are still up;
        // the base class then takes those down.
        flushJugCache();
        RigFixture::TearDown();
    }

    // Asks the instance again on each call, so after an update it gives the place of the bone in
    // its new pose.
    CVector origin(const int32_t bone) {
        CVector out;
        return instance.getBoneAbsolutePosition(out, bone);
    }

    CDeformableModelInstance instance;
};

}  // namespace

TEST(BoneSimFile, EveryVersionReadsItsOwnFields) {
    struct SCase {
        int32_t version;
        bool gravity;
        bool offset;
        bool inertia;
        bool collides;
        bool extra;
        int32_t collideBones;
    };
    // Each version keeps the fields of the lower ones: gravity comes with 3, the offset with 4,
    // the inertia weight with 5, the collide flag and the collide bones with 6, the extra value
    // with 7. Version 12 must read just as 7 does.
    const SCase cases[] = {
        {0, false, false, false, false, false, 0}, {1, false, false, false, false, false, 0},
        {2, false, false, false, false, false, 0}, {3, true, false, false, false, false, 0},
        {4, true, true, false, false, false, 0},   {5, true, true, true, false, false, 0},
        {6, true, true, true, true, false, 1},     {7, true, true, true, true, true, 1},
        {12, true, true, true, true, true, 1},
    };
    for (const SCase& c : cases) {
        SJugDesc d = jugwriter::rigJug(c.version);
        // 20 differs from the 32 a joint gets when its file has no gravity field, so the test can
        // tell a value that was read from the default: version 2 must give 32, version 3 must give
        // 20.
        d.joints[0].gravity = 20.0f;
        CBoneSim sim;
        loadText(sim, jugwriter::jugFile(d));
        ASSERT_EQ(sim.jointCount, 2) << c.version;
        const SBoneSimJoint& j = sim.joints[0];
        EXPECT_EQ(j.bone, 2);
        EXPECT_FLOAT_EQ(j.stiffness, 50.0f);
        EXPECT_FLOAT_EQ(j.damping, 0.99f);
        EXPECT_FLOAT_EQ(j.gravity, c.gravity ? 20.0f : 32.0f) << c.version;
        EXPECT_FLOAT_EQ(j.offset.y, c.offset ? 2.0f : 0.0f) << c.version;
        EXPECT_FLOAT_EQ(j.inertiaWeight, c.inertia ? 0.5f : 0.0f) << c.version;
        EXPECT_EQ(j.collides, c.collides ? 1 : 0) << c.version;
        EXPECT_EQ(j.extraValue, c.extra ? 3 : 0) << c.version;
        EXPECT_FLOAT_EQ(sim.joints[1].offset.x, c.offset ? 1.5f : 0.0f);
        // Asserted rather than expected, because the checks below index the first collide bone.
        ASSERT_EQ(sim.collideBoneCount, c.collideBones) << c.version;
        if (c.collideBones > 0) {
            const SCollideBone& b = sim.collideBones[0];
            EXPECT_STREQ(b.name, "Root");
            EXPECT_FLOAT_EQ(b.radiusX, 0.5f);
            EXPECT_FLOAT_EQ(b.radiusY, 0.75f);
            // The file holds pitch, roll, yaw.
            EXPECT_FLOAT_EQ(b.angles.y, 0.5f);
            EXPECT_FLOAT_EQ(b.angles.z, 0.25f);
        }
    }
}

// A count of zero is valid for collide bones and for joints alike.
TEST(BoneSimFile, Version6WithNoCollideBonesAndEmptyFiles) {
    SJugDesc d = jugwriter::rigJug(6);
    d.collideBones.clear();
    CBoneSim sim;
    loadText(sim, jugwriter::jugFile(d));
    EXPECT_EQ(sim.collideBoneCount, 0);
    EXPECT_EQ(sim.jointCount, 2);
    d.joints.clear();
    // Loads over a sim that already holds two joints. The second load must replace the first,
    // leaving a count of 0 and a null array rather than the old joints.
    loadText(sim, jugwriter::jugFile(d));
    EXPECT_EQ(sim.jointCount, 0);
    EXPECT_EQ(sim.joints, nullptr);
}

// A file whose last line has no line end reads as the same file with one.
TEST(BoneSimFile, ALastLineWithoutItsLineEndReads) {
    struct SCase {
        const char* what;
        SJugDesc desc;
    };
    SJugDesc noCollideBones = jugwriter::rigJug(6);
    noCollideBones.collideBones.clear();
    SJugDesc noJoints = jugwriter::rigJug(7);
    noJoints.joints.clear();
    const SCase cases[] = {
        {"version 1", jugwriter::rigJug(1)},
        {"version 3", jugwriter::rigJug(3)},
        {"version 5", jugwriter::rigJug(5)},
        {"version 6 ending in a collide bone", jugwriter::rigJug(6)},
        {"version 7 ending in a collide bone", jugwriter::rigJug(7)},
        {"version 6 ending in its collide-bone count", noCollideBones},
        {"version 7 without joints", noJoints},
    };
    for (const SCase& c : cases) {
        const std::string whole = jugwriter::jugFile(c.desc);
        // Makes sure that the character cut off below is the line end and not part of the last
        // value.
        ASSERT_EQ(whole.back(), '\n') << c.what;
        CBoneSim ended;
        loadText(ended, whole);
        CBoneSim open;
        loadText(open, whole.substr(0, whole.size() - 1));
        // The counts must agree before the loop indexes both arrays with one index.
        ASSERT_EQ(open.jointCount, ended.jointCount) << c.what;
        for (int32_t i = 0; i < open.jointCount; ++i) {
            EXPECT_EQ(open.joints[i].bone, ended.joints[i].bone) << c.what;
            EXPECT_EQ(open.joints[i].extraValue, ended.joints[i].extraValue) << c.what;
            EXPECT_FLOAT_EQ(open.joints[i].offset.z, ended.joints[i].offset.z) << c.what;
        }
        ASSERT_EQ(open.collideBoneCount, ended.collideBoneCount) << c.what;
        for (int32_t i = 0; i < open.collideBoneCount; ++i) {
            EXPECT_FLOAT_EQ(open.collideBones[i].lengthOverride, ended.collideBones[i].lengthOverride) << c.what;
        }
    }
}

// Starts from a good version 7 file and spoils one thing per case. The description is made anew
// before each change, so that a case cannot fail because of the fault of the case before it.
TEST(BoneSimFile, BadFilesAreFatalAndNameTheFile) {
    const std::string good = jugwriter::jugFile(jugwriter::rigJug(7));
    struct SCase {
        const char* what;
        std::string text;
    };
    std::vector<SCase> cases;
    cases.push_back({"truncated header", good.substr(0, 18)});
    // Finds the line that starts with the stiffness 50 and keeps ten characters from its preceding
    // line break on, so the text ends inside a joint.
    cases.push_back({"truncated joint", good.substr(0, good.find("\n50,") + 10)});
    cases.push_back({"truncated collide bone", good.substr(0, good.size() - 12)});
    SJugDesc d = jugwriter::rigJug(7);
    // The override changes the count written to the file, not the joints that follow it, so the
    // reader has to refuse the number itself or run out of data.
    d.jointCountOverride = 1000000;
    cases.push_back({"huge joint count", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    // A negative index can be refused while reading. One that is too high for the skeleton is
    // found later, in bindToModel.
    d.joints[0].bone = -1;
    cases.push_back({"negative bone", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    d.collideCountOverride = 11;
    cases.push_back({"eleven collide bones", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    d.collideCountOverride = -2;
    cases.push_back({"negative collide bones", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    d.collideBones[0].name = "AVeryLongBoneNameOfMoreThan19";
    cases.push_back({"long name", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    d.collideBones[0].radiusY = 0.0f;
    cases.push_back({"zero radius", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    d.joints[1].offset[1] = INFINITY;
    cases.push_back({"infinite offset", jugwriter::jugFile(d)});
    d = jugwriter::rigJug(7);
    // Both components are finite and fit a float, whose largest value is about 3.4e38, but the
    // length is about 4.2e38 and does not. Checking the components one by one would let this
    // offset through.
    d.joints[1].offset[0] = 3e38f;
    d.joints[1].offset[2] = 3e38f;
    cases.push_back({"offset whose length overflows", jugwriter::jugFile(d)});
    std::string open = good;
    // The last quote in the file closes the last quoted name, so removing it leaves that name open
    // to the end of the text.
    open.erase(open.rfind('"'), 1);
    cases.push_back({"name without its closing quote", open});
    for (const SCase& c : cases) {
        EXPECT_EXIT(
            {
                CBoneSim sim;
                loadText(sim, c.text);
            },
            ::testing::ExitedWithCode(1), HasSubstr("bad bone-sim file test.jug"))
            << c.what;
    }
}

TEST_F(BoneSimTest, TheCacheReadsEachFileOnceAndHoldsFive) {
    for (int32_t i = 0; i < 6; ++i) {
        folder.write("models/f" + std::to_string(i) + ".jug", jugwriter::jugFile(jugwriter::rigJug(7)));
    }
    // The counter is compared with its value at the start because flushing empties the cache
    // without setting the count back.
    const int32_t before = jugCacheReads();
    CBoneSim a;
    CBoneSim b;
    a.load("F0.jug");
    // The name differs from the first only in case and must find the same entry, so the two loads
    // cost one read.
    b.load("f0.JUG");
    EXPECT_EQ(jugCacheReads(), before + 1);
    EXPECT_EQ(b.jointCount, 2);
    // Four more names bring the cache to its limit of five files.
    for (int32_t i = 1; i < 5; ++i) {
        a.load(("f" + std::to_string(i) + ".jug").c_str());
    }
    EXPECT_EQ(jugCacheReads(), before + 5);
    // A sixth name is fatal; no older entry is dropped to make room. The failing load runs in the
    // child process, so here the count stays at five reads.
    EXPECT_EXIT(a.load("f5.jug"), ::testing::ExitedWithCode(1), HasSubstr("cacheJugFile - Too many of them"));
    flushJugCache();
    // After the flush the same name loads, as the sixth read.
    a.load("f5.jug");
    EXPECT_EQ(jugCacheReads(), before + 6);
    EXPECT_EXIT(a.load("nothing.jug"), ::testing::ExitedWithCode(1), HasSubstr("cacheJugFile - Can't load nothing.jug"));
}

TEST_F(BoneSimTest, BindingPlacesPointsAndCollideBones) {
    CBoneSim sim;
    loadText(sim, jugwriter::jugFile(jugwriter::rigJug(7)));
    sim.bindToModel(&instance);
    // Lower's origin is (0, 5, 0), Upper's (0, 1, 0).
    EXPECT_NEAR(sim.joints[0].position.y, 7.0f, 1e-5f);
    // The anchor is the origin of the joint's bone, and the point starts at that origin plus the
    // offset: Lower at y = 5 with an offset of 2 gives 7.
    EXPECT_NEAR(sim.joints[0].anchor.y, 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(sim.joints[0].restLength, 2.0f);
    // The rest length is the length of the offset. Here the point lies 1.5 across and 2 up from
    // Upper's origin, and the root of 2.25 + 4 is 2.5.
    EXPECT_FLOAT_EQ(sim.joints[1].restLength, 2.5f);
    EXPECT_NEAR(sim.joints[1].position.x, 1.5f, 1e-5f);
    EXPECT_NEAR(sim.joints[1].position.y, 3.0f, 1e-5f);
    const SCollideBone& root = sim.collideBones[0];
    EXPECT_EQ(root.bone, 0);
    // Root's child Upper sits one unit up.
    EXPECT_FLOAT_EQ(root.length, 1.0f);
    // The inverse of the radius 0.5 in the file.
    EXPECT_FLOAT_EQ(root.invRadiusX, 2.0f);
}

TEST_F(BoneSimTest, BindingErrors) {
    SJugDesc d = jugwriter::rigJug(7);
    // The rig has bones 0 to 2, so 3 is the first index out of range. The file loads without
    // complaint, since the skeleton is not known until binding, and the sim keeps the file name
    // for this later message.
    d.joints[1].bone = 3;
    CBoneSim sim;
    loadText(sim, jugwriter::jugFile(d));
    EXPECT_EXIT(sim.bindToModel(&instance), ::testing::ExitedWithCode(1), HasSubstr("bone 3 out of range in test.jug"));
    d = jugwriter::rigJug(7);
    // Lower ends the chain. A collide bone takes its direction and length from a child, so one
    // without children cannot be bound.
    d.collideBones[0].name = "Lower";
    loadText(sim, jugwriter::jugFile(d));
    EXPECT_EXIT(sim.bindToModel(&instance), ::testing::ExitedWithCode(1), HasSubstr("Can't orient bone with no children!"));
    d.collideBones[0].name = "Tail";
    loadText(sim, jugwriter::jugFile(d));
    EXPECT_EXIT(sim.bindToModel(&instance), ::testing::ExitedWithCode(1), HasSubstr("Can't find bone Tail in skeleton"));
}

TEST_F(BoneSimTest, TimeStepIsClamped) {
    // A sideways joint: one step's sag grows with dt squared, so the clamped steps match.
    SJugDesc d;
    d.version = 5;
    jugwriter::SJointDesc j;
    j.bone = 2;
    // Without stiffness no spring pulls the point back, which leaves gravity and the length
    // constraint to decide the sag.
    j.stiffness = 0.0f;
    j.offset = {2.0f, 0.0f, 0.0f};
    d.joints = {j};
    auto sagAfter = [&](const float dt) {
        // A new sim for each call, so no velocity carries over from the step measured before.
        CBoneSim sim;
        loadText(sim, jugwriter::jugFile(d));
        sim.bindToModel(&instance);
        sim.update(dt, &instance);
        return sim.joints[0].position.y;
    };
    // Steps are held between 1/60 and 1/30 of a second: 0.1 counts as 1/30, and 0.001 as 1/60.
    EXPECT_FLOAT_EQ(sagAfter(0.1f), sagAfter(1.0f / 30.0f));
    EXPECT_FLOAT_EQ(sagAfter(0.001f), sagAfter(1.0f / 60.0f));
    // By hand at 1/30: v = -32/30, the point drops 32/900 and is pulled back to length 2 from (0, 5, 0).
    const float drop = 32.0f / 900.0f;
    // After the drop the point is slightly more than 2 from the anchor. Scaling the whole vector
    // back to length 2 scales the drop too, from 0.03556 to about 0.03555.
    const float scale = 2.0f / std::sqrt(4.0f + drop * drop);
    EXPECT_NEAR(sagAfter(1.0f / 30.0f), 5.0f - drop * scale, 1e-5f);
}

TEST_F(BoneSimTest, AJointAtRestWithoutGravityStays) {
    SJugDesc d;
    // Version 4 is the lowest that holds both fields this test sets. A version 2 file would have
    // no gravity field and the joint would fall with the default of 32.
    d.version = 4;
    jugwriter::SJointDesc j;
    j.bone = 1;
    j.gravity = 0.0f;
    j.offset = {1.0f, 1.0f, 0.0f};
    d.joints = {j};
    CBoneSim sim;
    loadText(sim, jugwriter::jugFile(d));
    sim.bindToModel(&instance);
    const CVector start = sim.joints[0].position;
    sim.update(1.0f / 30.0f, &instance);
    EXPECT_NEAR(distance(sim.joints[0].position, start), 0.0f, 1e-5f);
    // With the point still where the offset puts it, the bone has nothing to turn toward, so its
    // rotation stays the identity.
    const SQuat q = instance.getBoneRotation(1);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z), 0.0f, 1e-6f);
}

TEST_F(BoneSimTest, AChainSettlesUnderGravityAtItsRestLengths) {
    SJugDesc d;
    d.version = 5;
    jugwriter::SJointDesc upper;
    upper.bone = 1;
    upper.stiffness = 40.0f;
    upper.damping = 0.95f;
    // Both offsets run level along z, so the points start at the height of their bones and gravity
    // has to swing them down.
    upper.offset = {0.0f, 0.0f, 4.0f};
    jugwriter::SJointDesc lower = upper;
    lower.bone = 2;
    lower.offset = {0.0f, 0.0f, 2.0f};
    d.joints = {upper, lower};
    CBoneSim sim;
    loadText(sim, jugwriter::jugFile(d));
    sim.bindToModel(&instance);
    CVector last[2] = {sim.joints[0].position, sim.joints[1].position};
    for (int32_t frame = 0; frame < 300; ++frame) {
        // The animated pose comes back each frame before the step.
        instance.setBindPose(-1);
        sim.update(1.0f / 60.0f, &instance);
        for (int32_t i = 0; i < 2; ++i) {
            const SBoneSimJoint& j = sim.joints[i];
            // The bone's origin is asked for after the step because turning the upper bone moves
            // the lower one. The distance must hold in every frame, not just at the end, and the
            // assert stops at the first frame that breaks it.
            ASSERT_NEAR(distance(j.position, origin(j.bone)), j.restLength, 1e-4f) << frame;
            ASSERT_TRUE(std::isfinite(j.position.y));
            last[i] = j.position;
        }
    }
    // At rest: barely moving, and below the rest point the spring alone would hold.
    for (int32_t i = 0; i < 2; ++i) {
        // 300 steps of 1/60 give the chain five seconds to lose its swing.
        EXPECT_LT(sim.joints[i].velocity.length(), 0.05f) << i;
    }
    EXPECT_LT(last[0].y - origin(1).y, 0.0f);
    // The upper bone was turned down toward its point.
    EXPECT_LT(instance.getBoneRotation(1).w, 0.9999f);
}

TEST_F(BoneSimTest, CollideBonesPushPointsToTheirSurface) {
    // A circular cylinder of radius 0.5 round Root, from y = 0 to y = 1; joints on Root.
    struct SCase {
        float x, y;
        bool moved;
    };
    // In order: inside the cylinder, on its axis, above its upper end, and outside its radius.
    // Only the first two count as hits.
    const SCase cases[] = {{0.2f, 0.5f, true}, {0.0f, 0.3f, true}, {0.2f, 1.2f, false}, {0.8f, 0.5f, false}};
    for (const SCase& c : cases) {
        SJugDesc d;
        d.version = 7;
        jugwriter::SJointDesc j;
        j.bone = 0;
        // With stiffness and gravity at zero nothing but the collision can move the point.
        j.stiffness = 0.0f;
        j.gravity = 0.0f;
        j.collides = 1;
        j.offset = {c.x, c.y, 0.0f};
        d.joints = {j};
        jugwriter::SCollideBoneDesc cb;
        cb.name = "Root";
        cb.radiusX = 0.5f;
        cb.radiusY = 0.5f;
        d.collideBones = {cb};
        CBoneSim sim;
        loadText(sim, jugwriter::jugFile(d));
        sim.bindToModel(&instance);
        sim.update(1.0f / 30.0f, &instance);
        const CVector p = sim.joints[0].position;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.x << "," << c.y;
        // Distance from the cylinder's axis, which runs along y; the height is left out because a
        // push goes straight outward.
        const float radial = std::sqrt(p.x * p.x + p.z * p.z);
        if (c.moved && c.x > 0.0f) {
            // The point goes from x = 0.2 to 0.5 at the same height. That puts it about 0.71 from
            // its anchor although its rest length is about 0.54, so the push is not undone by the
            // length constraint.
            EXPECT_NEAR(radial, 0.5f, 1e-5f) << c.x << "," << c.y;
            EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        } else if (!c.moved) {
            EXPECT_NEAR(p.x, c.x, 1e-5f);
        }
        // For the point on the axis there is no outward direction to normalise. Its height is
        // checked above, and here that no division by zero spoiled it; which way it went is left
        // open.
        EXPECT_TRUE(std::isfinite(p.x));
    }
}
