// The frog: its hull and home, hopping and croaking once drawn, and its block.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/frog.h"
#include "core/world/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An eighth of pi, or 22.5 degrees: the most a frog near its home may turn in one hop.
constexpr float kHopTurn = 0.3926991f;

class FrogTest : public PropFixture {
protected:
    // Setup takes the loaded position as the frog's home, so a test that wants the two apart has
    // to move the frog after this call.
    CFrog& frog(const float homeRadius = 10.0f, const CVector& at = {32.0f, 0.0f, 10.0f}) {
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z);
        missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
        missionwriter::frogProps(lines, homeRadius);
        CFrog& f = loadProp<CFrog>("CFrog", lines);
        f.setup();
        return f;
    }
    static int32_t motionState(const CFrog& f) { return f.motion.getCurrentMotion()->state; }
    // One frame as the game runs it: drawn (or not), then processed.
    static void frame(CFrog& f, const bool drawn, const float dt = 0.1f) {
        // Stands in for the renderer. Process clears the flag when it has used it, so it has to be
        // set anew for each frame that counts as drawn.
        f.drawnThisFrame = drawn ? 1 : 0;
        // Names the frog as the actor being processed for the length of the call and is cleared
        // straight after, so nothing later finds a stale pointer.
        gProcessingActor = &f;
        f.process(dt);
        gProcessingActor = nullptr;
    }
};

TEST_F(FrogTest, SmallHullAndItsHomeAtSetup) {
    // The model and hull come from the constructor, before any block is loaded.
    const CFrog made;
    EXPECT_STREQ(made.motion.modelName, "frog.dfm");
    EXPECT_EQ(made.radius, 0.5f);
    EXPECT_EQ(made.hullStepHeight, 0.1f);
    EXPECT_EQ(made.height, 0.5f);
    CFrog& f = frog();
    EXPECT_TRUE(vectorNear(f.homePosition, CVector{32.0f, 0.0f, 10.0f}));
    EXPECT_GE(f.hopTimer, 0.0f);
    EXPECT_LE(f.hopTimer, 5.0f);
    EXPECT_EQ(motionState(f), 0);
}

TEST_F(FrogTest, HopsOnlyAfterBeingDrawnAndCroaks) {
    CSoundCallLog sounds;
    CFrog& f = frog();
    // Shorter than the 0.1 frame, so a single counted frame is enough to run it out. The undrawn
    // frame must leave it at exactly 0.05.
    f.hopTimer = 0.05f;
    frame(f, false);
    EXPECT_EQ(f.hopTimer, 0.05f) << "frozen off screen";
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(motionState(f), 0);

    frame(f, true);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"frog1.wav"}));
    EXPECT_EQ(motionState(f), 1);
    EXPECT_GE(f.hopTimer, 0.0f);
    EXPECT_LE(f.hopTimer, 5.0f);
    EXPECT_EQ(f.drawnThisFrame, 0);

    // The hop carries it forward even off screen.
    const CVector before = f.position;
    frame(f, false);
    frame(f, false);
    // A hop once started goes on without being drawn. Starting a new one needs a drawn frame,
    // which is why no second croak follows.
    EXPECT_GT((f.position - before).length(), 0.5f);
    EXPECT_TRUE(std::isfinite(f.position.x) && std::isfinite(f.position.z));
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(FrogTest, TurnsByDistanceFromHome) {
    const struct {
        float offset;
        float homeRadius;
        // With a radius of 10, the frog heads home from 6 away but hops freely from 4. A radius of
        // zero or less sends it home from a distance of 1.
        bool facesHome;
    } rows[] = {{6.0f, 10.0f, true}, {4.0f, 10.0f, false}, {0.0f, 10.0f, false},
                {1.0f, 0.0f, true},  {1.0f, -5.0f, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.offset) + " " + std::to_string(row.homeRadius));
        CFrog& f = frog(row.homeRadius);
        // Home stays where it was set up; the frog is then carried off along +x.
        f.setPositionAndOrientation(f.position + CVector{row.offset, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
        // An expired timer makes the next drawn frame the one in which the frog hops and picks its
        // heading.
        f.hopTimer = 0.0f;
        frame(f, true);
        if (row.facesHome) {
            // Home lies along -x: a heading of -pi / 2.
            EXPECT_NEAR(std::sin(f.angles.y), -1.0f, 1e-4f);
        } else {
            EXPECT_LE(std::fabs(f.angles.y), kHopTurn + 1e-6f);
        }
    }
}

TEST_F(FrogTest, NoQueryOrDamageTouchesIt) {
    CFrog& f = frog();
    // Linked so that the world query below could find it; unlinked, the second check would pass
    // for any frog.
    f.linkIntoWorld();
    for (const int32_t purpose : {kPurposeMovement, kPurposeProjectile, kPurposeDamage}) {
        CCollisionInfo query;
        query.purpose = purpose;
        // The segment crosses the frog's position at half its height of 0.5, so a solid hull would
        // be hit.
        query.setSegment(CVector{32.0f, 0.25f, 5.0f}, CVector{32.0f, 0.25f, 15.0f});
        EXPECT_FALSE(f.hitTest(query)) << purpose;
        EXPECT_FALSE(gSet->collide(query) && query.hitActor == &f) << purpose;
    }
    SDamageInfo damage;
    damage.amount = 1000.0f;
    // Filled with a value other than 0 to show that takeDamage writes the result itself.
    damage.dealtAmount = 55.0f;
    f.takeDamage(damage);
    EXPECT_EQ(damage.dealtAmount, 0.0f);
    EXPECT_EQ(f.deathState(), 0);
    EXPECT_EQ(f.createStatus, CREATE_LIVE);
}

TEST_F(FrogTest, BlockSavesBackUnchanged) {
    missionwriter::CBlock lines = propBaseLines(3.0f, 0.0f, 4.0f, 1.0f);
    missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
    missionwriter::frogProps(lines, 6.5f);
    CFrog& f = loadProp<CFrog>("CFrog", lines);
    EXPECT_EQ(f.homeRadius, 6.5f);
    // Saved without running setup, so the text reflects the loaded properties alone.
    EXPECT_EQ(savedBlock(f), missionwriter::actorBlock("CFrog", "Prop", lines));
}

TEST_F(FrogTest, NotANumberHomeRadiusIsAPropertyError) {
    // The not-a-number radius must stop the load in the child process with the property's name in
    // its output.
    EXPECT_EXIT(frog(std::nanf("")), ::testing::ExitedWithCode(1), "homeRadius");
}

}  // namespace
