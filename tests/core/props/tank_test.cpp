// The tank: set-up, its turret and mantlet, choosing a target and aiming.
#include "core/props/tank.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "tests/core/props/PropFixture.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

// A character whose death, hiding and speech the test sets.
class TankPrey : public TestWalker {
public:
    // Zero counts as alive; the target choice test below rules a character out with 1 as well as
    // with 2.
    int32_t dying = 0;
    int32_t hidden = 0;
    bool talking = false;
    int32_t deathState() override { return dying; }
    int32_t isHidden() const override { return hidden; }
    bool isSpeaking() const override { return talking; }
};

// Loads a tank from model files written for the test and fills the global set's character list by
// hand, since that list is where the tank finds its targets. The list holds plain pointers, so it
// is emptied before and after each test; otherwise a later tank could pick a character that is
// gone.
class TankTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        modelwriter::SModelDesc hull;
        hull.parts.push_back({"hull", 1, modelwriter::boxMesh(4.0f, "white")});
        folder.write("models/hull.smb", modelwriter::smbBinary(hull));
        folder.write("models/turret.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        folder.write("models/mantlet.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        gSet->characterCount = 0;
    }
    void TearDown() override {
        gSet->characterCount = 0;
        // This static switch outlives the fixture, so shadow mode left on would rob the next
        // test's renders of their draw lists.
        CMini3D::bufferMode = 0;
        PropFixture::TearDown();
    }

    static missionwriter::CBlock lines(const CVector& at) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::tankProps(block, missionwriter::STankProps{"hull.smf", "turret.smf", "mantlet.smf"});
        return block;
    }
    CTank& tank(const CVector& at = {32.0f, 0.0f, 32.0f}) {
        CTank& t = loadProp<CTank>("CTank", lines(at));
        t.setup();
        return t;
    }
    TankPrey& character(const CVector& at) {
        TankPrey& c = prey<TankPrey>(at);
        gSet->characters[gSet->characterCount++] = &c;
        return c;
    }
};

TEST_F(TankTest, SetupTakesTheHullBoxAndTheRigidBodyIsKept) {
    const CTank& t = tank();
    EXPECT_TRUE(vectorNear(t.box.min, CVector{-4.0f, -4.0f, -4.0f}));
    EXPECT_TRUE(vectorNear(t.box.max, CVector{4.0f, 4.0f, 4.0f}));
    EXPECT_FLOAT_EQ(t.targetRange, 100.0f);
    // The inertia is that of a solid box: mass / 12 times the sum of two squared sides. Sides of
    // 10, 8 and 15 give 64 + 225 = 289, 100 + 225 = 325 and 100 + 64 = 164, so it does not come
    // from the 8-unit cube loaded as the hull here.
    EXPECT_FLOAT_EQ(t.mass, 62.5f);
    EXPECT_TRUE(vectorNear(t.inertia, CVector{62.5f / 12.0f * 289.0f, 62.5f / 12.0f * 325.0f, 62.5f / 12.0f * 164.0f},
                           1e-3f));
    for (const CTire& tire : t.tires) {
        EXPECT_STREQ(tire.model.modelName, "");
    }
}

TEST_F(TankTest, PlacesTurretAndMantletAfterItsFirstFrame) {
    CTank& t = tank(CVector{0.0f, 0.0f, 20.0f});
    EXPECT_TRUE(vectorNear(t.turretOffset, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(t.mantletOffset, CVector{0.0f, 0.0f, 0.0f}));
    vyxnull::clearCalls();
    EXPECT_EQ(t.render(), 1) << "not yet processed: everything at the hull's origin";
    EXPECT_EQ(vyxnull::lists().size(), 3u);
    t.process(0.1f);
    EXPECT_TRUE(vectorNear(t.turretOffset, CVector{0.0f, 5.3f, 2.5f}));
    EXPECT_TRUE(vectorNear(t.mantletOffset, CVector{0.0f, 0.9f, 1.4f}));
    EXPECT_TRUE(vectorNear(t.turretAngles, CVector{0.0f, 0.0f, 0.0f})) << "the aim does not show";
    EXPECT_TRUE(vectorNear(t.mantletAngles, CVector{0.0f, 0.0f, 0.0f}));
}

TEST_F(TankTest, DrawsNothingInShadowModeButRemembersVisibility) {
    // The return value and the visible field follow the view alone, while the list count also
    // depends on the shadow mode: at z 20 in shadow mode the tank still answers 1 but adds no
    // list.
    const struct {
        float z;
        int32_t shadow;
        int32_t visible;
        size_t lists;
    } rows[] = {{20.0f, 0, 1, 3}, {20.0f, 1, 1, 0}, {-20.0f, 0, 0, 0}, {-20.0f, 1, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.z << " " << row.shadow);
        CTank& t = tank(CVector{0.0f, 0.0f, row.z});
        // Starts from the opposite answer, so the check below holds only if render() writes the
        // field itself.
        t.visible = 1 - row.visible;
        CMini3D::bufferMode = row.shadow;
        vyxnull::clearCalls();
        EXPECT_EQ(t.render(), row.visible);
        CMini3D::bufferMode = 0;
        EXPECT_EQ(t.visible, row.visible);
        EXPECT_EQ(vyxnull::lists().size(), row.lists);
        EXPECT_EQ(t.renderSecondPass(), 0);
    }
}

TEST_F(TankTest, ChoosesTheFarthestLivingShownSilentCharacterInRange) {
    CTank& t = tank();
    TankPrey& near = character(CVector{42.0f, 0.0f, 32.0f});
    TankPrey& high = character(CVector{32.0f, 30.0f, 32.0f});  // 90 with its height tripled
    character(CVector{32.0f, 34.0f, 32.0f});                   // 102: out of range
    character(CVector{32.0f, 0.0f, 132.1f});                   // out of range
    // The three ruled out by their state stand 95, 96 and 97 units off, within range and farther
    // than the high one's 90, so each would win if its state were ignored.
    TankPrey& dead = character(CVector{32.0f, 0.0f, 127.0f});
    dead.dying = 1;
    TankPrey& hidden = character(CVector{32.0f, 0.0f, 128.0f});
    hidden.hidden = 1;
    TankPrey& talking = character(CVector{32.0f, 0.0f, 129.0f});
    talking.talking = true;
    t.chooseTarget();
    EXPECT_EQ(t.target.get(), &high);
    EXPECT_GE(t.unusedChoiceValue, 0.75f);
    EXPECT_LE(t.unusedChoiceValue, 1.75f);

    high.dying = 2;
    t.chooseTarget();
    EXPECT_EQ(t.target.get(), &near);

    // Nobody qualifies: the last choice stays.
    near.talking = true;
    t.chooseTarget();
    EXPECT_EQ(t.target.get(), &near);
}

TEST_F(TankTest, CollectsNoMoreThanItsCandidateRoom) {
    CTank& t = tank();
    TankPrey& c = character(CVector{40.0f, 0.0f, 32.0f});
    for (int32_t i = 0; i < kMaxSetActors; ++i) {
        gSet->characters[i] = &c;
    }
    // The count claims 500 entries more than were filled, so collecting has to stop at its own
    // limit. One character fills the slots, which makes the expected target the same whichever
    // entries are taken.
    gSet->characterCount = kMaxSetActors + 500;
    t.chooseTarget();
    EXPECT_EQ(t.target.get(), &c);
}

TEST_F(TankTest, WorksOutAnAimNoHigherThanTwentyDegrees) {
    // From the tank at (32, 0, 32) the first target lies 20 along x and 0 along z, so the yaw is
    // atan2(20, 0), a quarter turn. The second lies 2 along z and about 60 up, so the yaw is 0 and
    // the unclamped pitch is near -1.54, far past the limit.
    const struct {
        CVector at;
        float yaw;
        bool clamped;
    } rows[] = {{{52.0f, -2.0f, 32.0f}, kHalfPi, false}, {{32.0f, 60.0f, 34.0f}, 0.0f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.at));
        gSet->characterCount = 0;
        CTank& t = tank();
        TankPrey& c = character(row.at);
        c.height = 2.0f;
        // Height counts three times in the range test, so the target 60 up measures about 180 and
        // would fall outside the usual 100.
        t.targetRange = 1000.0f;
        t.process(0.1f);
        ASSERT_EQ(t.target.get(), &c);
        CVector centre;
        c.getCenter(centre);
        EXPECT_NEAR(t.aimYaw, row.yaw, 1e-4f);
        const CVector d = centre - t.position;
        // Aiming up is a negative pitch, hence the minus sign; the limit of -0.34906584 is 20
        // degrees upward in radians.
        const float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
        EXPECT_NEAR(t.aimPitch, row.clamped ? -0.34906584f : pitch, 1e-4f);
        EXPECT_EQ(pitch < -0.34906584f, row.clamped);
    }
}

TEST_F(TankTest, ForgetsATargetThatWasDestroyed) {
    CTank& t = tank();
    auto doomed = std::make_unique<TankPrey>();
    doomed->setPositionAndOrientation(CVector{40.0f, 0.0f, 32.0f}, CVector{0.0f, 0.0f, 0.0f});
    gSet->characters[0] = doomed.get();
    gSet->characterCount = 1;
    t.process(0.1f);
    EXPECT_EQ(t.target.get(), doomed.get());
    // The set must let go of the character before it is destroyed, because the next process()
    // looks for targets in that list again.
    gSet->characterCount = 0;
    doomed.reset();
    t.process(0.1f);
    EXPECT_EQ(t.target.get(), nullptr);
    EXPECT_EQ(t.liveTarget(), nullptr);
}

// A new character built where the target was is not the target.
TEST_F(TankTest, ForgetsATargetWhosePlaceANewCharacterTook) {
    CTank& t = tank();
    // Raw storage lets two characters be built at one address in turn, so a bare address
    // comparison would take the second for the first. Nothing destroys them automatically, hence
    // the explicit destructor calls.
    alignas(TankPrey) unsigned char storage[sizeof(TankPrey)];
    TankPrey* const doomed = new (storage) TankPrey;
    doomed->setPositionAndOrientation(CVector{40.0f, 0.0f, 32.0f}, CVector{0.0f, 0.0f, 0.0f});
    gSet->characters[0] = doomed;
    gSet->characterCount = 1;
    t.process(0.1f);
    ASSERT_EQ(t.target.get(), doomed);
    gSet->characterCount = 0;
    doomed->~TankPrey();
    TankPrey* const stranger = new (storage) TankPrey;
    stranger->setPositionAndOrientation(CVector{20.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    const CCharacter* const aimedAt = t.liveTarget();
    stranger->~TankPrey();
    EXPECT_EQ(aimedAt, nullptr);
}

TEST_F(TankTest, AnswersQueriesWithItsBox) {
    CTank& t = tank();
    CCollisionInfo through;
    through.purpose = kPurposeProjectile;
    // The hull box reaches from y -4 to 4 around the tank, so a segment at height 1 crosses it and
    // one at height 9 passes above.
    through.setSegment(CVector{32.0f, 1.0f, 20.0f}, CVector{32.0f, 1.0f, 40.0f});
    EXPECT_TRUE(t.hitTest(through));
    EXPECT_EQ(through.hitGroundType, 0);
    CCollisionInfo over;
    over.setSegment(CVector{32.0f, 9.0f, 20.0f}, CVector{32.0f, 9.0f, 40.0f});
    EXPECT_FALSE(t.hitTest(over));
}

TEST_F(TankTest, BlockSavesBackUnchanged) {
    CTank& t = loadProp<CTank>("CTank", lines(CVector{5.0f, 1.0f, 7.0f}));
    EXPECT_STREQ(t.hullModel.modelName, "hull.smf");
    EXPECT_STREQ(t.turretModel.modelName, "turret.smf");
    EXPECT_STREQ(t.mantletModel.modelName, "mantlet.smf");
    EXPECT_EQ(savedBlock(t), missionwriter::actorBlock("CTank", "Prop", lines(CVector{5.0f, 1.0f, 7.0f})));
    // A tank made without a block has other model names, which shows that the ones above were read
    // from the block.
    const CTank made;
    EXPECT_STREQ(made.hullModel.modelName, "panzer_hull.smf");
    EXPECT_STREQ(made.turretModel.modelName, "panzer_turret.smf");
    EXPECT_STREQ(made.mantletModel.modelName, "panzer_mantlet.smf");
}

}  // namespace
