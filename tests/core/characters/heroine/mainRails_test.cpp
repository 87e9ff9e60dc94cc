// The heroine on test rails served through the rail finder hook (level, sloped, ending, and bad
// ones), her balance and falls, rail jumps, and the Jump button's jumps, cartwheels and spiral
// kick, on the state-machine rig.
#include "support/angles.h"
#include "support/random.h"
#include "tests/core/characters/heroine/HeroActionFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The frame counts and timer values expected below follow from this step: a loss of 32 per second
// takes 32 / 30, about 1.067, off her speed in one frame, and 61 frames make 2.033 seconds.
constexpr float kDt = 1.0f / 30.0f;

// A straight rail from a to b; a raw direction replaces the one the ends give.
struct STestRail {
    CVector a;
    CVector b;
    float friction = 0.5f;
    // When set, the finder and mount() hand out direction exactly as written, without normalizing
    // it. This is how a test serves a zero, vertical or NaN direction while the ends a and b still
    // describe a rail that can be found.
    bool raw = false;
    CVector direction = {0.0f, 0.0f, 0.0f};
};
// The finder is a free function with no fixture to reach into, so the rails it serves live at file
// scope. SetUp and TearDown both empty the list, so that no test meets a rail of the one before
// it.
std::vector<STestRail> gRails;

// Divides by the length without a check, so a zero vector comes out as NaN. Callers pass rails
// with distinct ends; a test that wants a zero direction goes through raw instead.
CVector unit(const CVector& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Projects the point onto each rail in turn and answers with the first one within range, not the
// nearest, so the order of gRails matters when rails lie close together. On false the three
// outputs keep what the caller had in them.
bool testRailFinder(const CVector& point, const float range, CVector& closest, CVector& direction, float& friction) {
    for (const STestRail& rail : gRails) {
        const CVector ab = rail.b - rail.a;
        const float lengthSq = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
        const CVector ap = point - rail.a;
        // The fraction of the way from a to b at which the point projects. The ends must differ,
        // since the squared length is the divisor.
        float f = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / lengthSq;
        // Past an end the closest point is the end itself. On a rail from z 29 to 31, a point at z
        // 32 projects to 3 * 2 / 4 = 1.5, is held to 1 and gives z 31, so the rail is still found
        // until that end is out of range.
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        const CVector on = {rail.a.x + ab.x * f, rail.a.y + ab.y * f, rail.a.z + ab.z * f};
        const CVector d = point - on;
        if (d.x * d.x + d.y * d.y + d.z * d.z <= range * range) {
            closest = on;
            direction = rail.raw ? rail.direction : unit(ab);
            friction = rail.friction;
            return true;
        }
    }
    return false;
}

// Downhill along +z, 0.5 down per unit.
const CVector kSlope = unit({0.0f, -0.5f, 1.0f});

// Runs single steps of the hero on hand-placed rails. A test fills gRails, calls mount() to put
// her on the first one, sets the controls, and then either calls slide() once a frame or calls the
// balance or jump method directly.
class RailTest : public HeroActionTest {
protected:
    void SetUp() override {
        HeroActionTest::SetUp();
        gRails.clear();
        gRailFinder = testRailFinder;
        setUpHero(hero);
    }
    void TearDown() override {
        gRails.clear();
        HeroActionTest::TearDown();
    }

    // Puts her on the first rail at its start, in the state, facing the yaw, as the attach would.
    void mount(const int32_t state, const float yaw = 0.0f, const float speed = 0.0f) {
        // at() throws on an empty list, so gRails has to be filled before mounting.
        const STestRail& rail = gRails.at(0);
        hero.position = rail.a;
        hero.angles = {0.0f, yaw, 0.0f};
        // The angles were written directly, and slide() turns each step by hero.rotation, so the
        // orientation is applied before anything moves.
        hero.applyOrientation();
        // The tests below tell four values apart: 0 is off the rail, 1 is riding it upright, 2 is
        // wobbling to the right and 3 is wobbling to the left.
        hero.railState = 1;
        hero.railPoint = rail.a;
        hero.railDirection = rail.raw ? rail.direction : unit(rail.b - rail.a);
        hero.railFriction = rail.friction;
        hero.railSlideSpeed = speed;
        hero.onRailTimer = 0.0f;
        setState(hero, state);
    }

    // One frame of the slide: she moves by the step and takes the requested state.
    int32_t slide(CVector& step, const float t = kDt) {
        // The process counts the rail time before the moves.
        hero.onRailTimer += t;
        CVector delta;
        // -1 stands for no request. State 0 is a real state, so the test further down has to be
        // for zero or more.
        int32_t requested = -1;
        hero.updateRailSlide(t, delta, requested);
        // The slide gives its movement in her own frame. Turned by her rotation it becomes a world
        // step, which is why a test can compare it with the rail's direction even when she faces
        // uphill.
        hero.rotation.transform(step, delta);
        hero.position = hero.position + step;
        // The request takes effect at once, so the next call to slide() already runs in the new
        // state. Tests that loop over frames depend on this to pass from sliding to standing or
        // from standing to walking.
        if (requested >= 0) {
            setState(hero, requested);
        }
        return requested;
    }

    CMainCharacter hero;
};

}  // namespace

TEST_F(RailTest, SlidingAcceleratesByTheSlopeAndTheStick) {
    const float y = std::fabs(kSlope.y);
    const float across = std::sqrt(1.0f - kSlope.y * kSlope.y);
    struct SCase {
        const char* name;
        float yaw;
        float forward;
        float friction;
        // Signed along her motion down the rail, so a negative value slows her even though she
        // goes on moving downhill.
        float acceleration;
        bool sparks;
        const char* pose;
    };
    const SCase cases[] = {
        {"downhill, stick free", 0.0f, 0.0f, 0.5f, 32.15223f * y, false, "rail_n"},
        {"downhill, pushing on", 0.0f, 1.0f, 0.5f, 32.15223f * (y + across), false, "rail_fast_n"},
        {"downhill, braking past the friction", 0.0f, -1.0f, 0.5f, 32.15223f * (y - across), true, "rail_slow_n"},
        {"downhill, braking within the friction", 0.0f, -1.0f, 2.0f, 32.15223f * (y - across), false, "rail_n"},
        {"a negative friction grips like none", 0.0f, 0.0f, -1.0f, 32.15223f * y, false, "rail_n"},
        // Facing uphill she slides backward, grinding, and slows at 32.
        {"uphill", kPi, 0.0f, 0.5f, -32.0f, true, "rail_fast_n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        gRails = {{{32.0f, 20.0f, 10.0f}, {32.0f, 0.0f, 50.0f}, c.friction}};
        // A speed of 10 keeps every case sliding for this one frame. Even the strongest slowing,
        // 32 per second, leaves 8.93, well above the 2 at which the next test sees her come to a
        // stand.
        mount(54, c.yaw, 10.0f);
        hero.controls.forward = c.forward;
        debris.made.clear();
        // Taken before the slide because slide() moves her, while the spark position is compared
        // with this start plus the step.
        const CVector foot = hero.position;
        CVector step;
        EXPECT_EQ(slide(step), -1);
        EXPECT_NEAR(hero.railSlideSpeed, 10.0f + c.acceleration * kDt, 1e-4f);
        // The step uses the speed from before the frame plus half the gain. Uphill that is 10 / 30
        // - 0.5 * 32 / 900 = 0.3156, where the new speed alone would give 0.298.
        const float distance = 10.0f * kDt + 0.5f * c.acceleration * kDt * kDt;
        EXPECT_NEAR(step.x, 0.0f, 1e-5f);
        EXPECT_NEAR(step.y, kSlope.y * distance, 1e-4f);
        EXPECT_NEAR(step.z, kSlope.z * distance, 1e-4f);
        EXPECT_STREQ(hero.motion.getCurrentMotion()->name, c.pose);
        EXPECT_EQ(debris.made.size(), c.sparks ? 1u : 0u);
        for (const SDebris& spark : debris.made) {
            EXPECT_EQ(spark.type, 13);
            EXPECT_FLOAT_EQ(spark.size, 0.02f);
            // Thrown from about her left toe ahead of the step.
            EXPECT_LT(std::fabs(spark.position.z - (foot.z + step.z)), 5.0f);
        }
        // She turns to the line she slides along and keeps facing up or down it.
        EXPECT_NEAR(std::cos(hero.angles.y), std::cos(c.yaw), 1e-5f);
    }
}

TEST_F(RailTest, FacingUphillSheSlowsToAStand) {
    gRails = {{{32.0f, 20.0f, 10.0f}, {32.0f, 0.0f, 50.0f}}};
    mount(54, kPi, 10.0f);
    float speed = 10.0f;
    int32_t requested = -1;
    int32_t frames = 0;
    // The bound of 20 only stops a slide that never ends. The frame that asks for state 55 is
    // counted too: after seven frames the speed is 10 - 7 * 1.067 = 2.53, and the eighth would
    // take it to 1.47, below 2, so she stands.
    for (; frames < 20 && requested != 55; ++frames) {
        CVector step;
        requested = slide(step);
        // The stopping frame is left out because it sets the speed to zero instead of taking off
        // another 1.067.
        if (requested != 55) {
            speed -= 32.0f * kDt;
            EXPECT_NEAR(hero.railSlideSpeed, speed, 1e-4f);
            EXPECT_GE(hero.railSlideSpeed, 2.0f);
        }
    }
    EXPECT_EQ(requested, 55);
    EXPECT_FLOAT_EQ(hero.railSlideSpeed, 0.0f);
    // (10 - 2) / 32 seconds.
    EXPECT_EQ(frames, 8);
    // Standing with the stick free she stays put.
    CVector step;
    EXPECT_EQ(slide(step), -1);
    EXPECT_FLOAT_EQ(step.x * step.x + step.y * step.y + step.z * step.z, 0.0f);
}

// Covers how the stick is read from a stand. Walking moves her at 20 per second and leaves the
// slide speed at zero, while pushing forward downhill starts a slide at 6. A forward value of
// 0.005 counts as a free stick and ends the walk.
TEST_F(RailTest, StickMovesHerAlongTheRailFromStanding) {
    struct SCase {
        const char* name;
        CVector end;
        float yaw;
        float forward;
        int32_t state;
        int32_t requested;
        float speed;
        // Along the rail's direction, per second.
        float along;
    };
    const SCase cases[] = {
        {"level, forward", {32.0f, 10.0f, 50.0f}, 0.0f, 1.0f, 55, 56, 0.0f, 20.0f},
        {"level, back", {32.0f, 10.0f, 50.0f}, 0.0f, -1.0f, 55, 57, 0.0f, -20.0f},
        {"level, free", {32.0f, 10.0f, 50.0f}, 0.0f, 0.0f, 55, -1, 0.0f, 0.0f},
        {"level, free while walking", {32.0f, 10.0f, 50.0f}, 0.0f, 0.005f, 56, 55, 0.0f, 0.0f},
        {"sloped, forward downhill", {32.0f, -10.0f, 50.0f}, 0.0f, 1.0f, 55, 54, 6.0f, 6.0f},
        {"sloped, forward uphill", {32.0f, -10.0f, 50.0f}, kPi, 1.0f, 55, 56, 0.0f, -20.0f},
        {"sloped, back facing uphill", {32.0f, -10.0f, 50.0f}, kPi, -1.0f, 55, 57, 0.0f, 20.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        gRails = {{{32.0f, 10.0f, 10.0f}, c.end}};
        // Start mid-rail so that either way stays on it.
        mount(c.state, c.yaw);
        // Halfway along each rail: for the end at y -10 this is 10 + 0.5 * -20 = 0 at z 30. The
        // position and the rail point move together so that they agree when the slide begins.
        hero.position = hero.railPoint = {32.0f, 10.0f + 0.5f * (c.end.y - 10.0f), 30.0f};
        hero.controls.forward = c.forward;
        const CVector direction = hero.railDirection;
        CVector step;
        EXPECT_EQ(slide(step), c.requested);
        // The starting speed is there in the same frame as the request, so the downhill case
        // already moves 6 / 30 = 0.2 units.
        EXPECT_FLOAT_EQ(hero.railSlideSpeed, c.speed);
        EXPECT_NEAR(step.x, 0.0f, 1e-4f);
        EXPECT_NEAR(step.y, direction.y * c.along * kDt, 1e-4f);
        EXPECT_NEAR(step.z, direction.z * c.along * kDt, 1e-4f);
        EXPECT_EQ(hero.railState, 1);
    }
}

TEST_F(RailTest, ALevelRailIsWalkedNeverSlid) {
    gRails = {{{32.0f, 10.0f, 10.0f}, {32.0f, 11.0f, 50.0f}}};
    mount(55);
    hero.controls.forward = 1.0f;
    for (int32_t frame = 0; frame < 30; ++frame) {
        CVector step;
        // State 56 is requested again on each frame, even once she is in it, so the request must
        // not be read as a change of state.
        EXPECT_EQ(slide(step), 56);
        EXPECT_FLOAT_EQ(hero.railSlideSpeed, 0.0f);
    }
    // A second at 20 units per second along a rail that rises 1 in 40.
    EXPECT_NEAR(hero.position.z, 10.0f + 20.0f * 40.0f / std::sqrt(1601.0f), 1e-3f);
}

// The exit depends on what she was doing: sliding gives 44, walking forward 81 and walking back
// 83, but a wobble decides it first, with 64 from rail state 2 and 63 from rail state 3. Leaving
// also clears the rail state and both timers.
TEST_F(RailTest, SheLeavesTheRailAtItsEndByHowSheMoved) {
    struct SCase {
        int32_t state;
        int32_t railState;
        float forward;
        int32_t exit;
    };
    const SCase cases[] = {
        {54, 1, 0.0f, 44}, {56, 1, 1.0f, 81}, {57, 1, -1.0f, 83}, {54, 2, 0.0f, 64},
        {54, 3, 0.0f, 63},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.railState));
        // A short level rail ending just ahead and behind.
        gRails = {{{32.0f, 10.0f, 29.0f}, {32.0f, 10.0f, 31.0f}}};
        mount(c.state, 0.0f, 20.0f);
        hero.position = hero.railPoint = {32.0f, 10.0f, 30.0f};
        hero.railState = c.railState;
        // Starts above zero so that the check at the end can see it being cleared.
        hero.railBalanceTimer = 0.5f;
        hero.controls.forward = c.forward;
        int32_t requested = -1;
        // Stops on the frame she comes off, so requested still holds the exit. At 20 per second
        // she covers 0.67 units a frame and the ends are only 1 unit away, which leaves 30 frames
        // ample room.
        for (int32_t frame = 0; frame < 30 && hero.railState != 0; ++frame) {
            CVector step;
            requested = slide(step);
        }
        EXPECT_EQ(requested, c.exit);
        EXPECT_EQ(hero.railState, 0);
        EXPECT_FLOAT_EQ(hero.onRailTimer, 0.0f);
        EXPECT_FLOAT_EQ(hero.railBalanceTimer, 0.0f);
    }
}

TEST_F(RailTest, RailsWithoutAUsableDirectionDropHer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Straight down, straight up, zero and NaN: none of them gives a heading to walk or slide
    // along.
    for (const CVector direction : {CVector{0.0f, -1.0f, 0.0f}, CVector{0.0f, 1.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f},
                                    CVector{nan, 0.0f, 1.0f}}) {
        SCOPED_TRACE(std::to_string(direction.x) + " " + std::to_string(direction.y));
        // Mounted on a good rail; the finder then answers with the bad direction.
        gRails = {{{32.0f, 10.0f, 10.0f}, {32.0f, 10.0f, 50.0f}}};
        // raw is still false for the rail just written, so she starts with the good direction and
        // meets the bad one only in the finder's answer.
        mount(56);
        gRails[0].raw = true;
        gRails[0].direction = direction;
        hero.controls.forward = 1.0f;
        CVector step;
        EXPECT_EQ(slide(step), 81);
        EXPECT_EQ(hero.railState, 0);
        // Attached with the bad direction itself.
        mount(54, 0.0f, 10.0f);
        EXPECT_EQ(slide(step), 44);
        // A NaN that reached the step would spread into her position in slide(), so each component
        // is checked as well as the length.
        EXPECT_TRUE(std::isfinite(step.x) && std::isfinite(step.y) && std::isfinite(step.z));
        EXPECT_FLOAT_EQ(step.x * step.x + step.y * step.y + step.z * step.z, 0.0f);
    }
}

TEST_F(RailTest, BalanceWobblesAndDropsHerToTheSide) {
    struct SCase {
        const char* name;
        float onRail;
        float speed;
        float roll;
        float lean;
        // Time already spent wobbling. It grows by one step while she wobbles and goes back to
        // zero when she is upright or falls.
        float timer;
        int32_t railState;
        int32_t requested;
        int32_t railStateAfter;
        float timerAfter;
    };
    const SCase cases[] = {
        {"too early", 0.5f, 0.0f, 0.2f, 0.0f, 0.0f, 1, -1, 1, 0.0f},
        {"upright", 2.0f, 0.0f, 0.0f, 0.0f, 0.7f, 1, -1, 1, 0.0f},
        {"wobbling right", 2.0f, 0.0f, 0.2f, 0.0f, 0.0f, 1, -1, 2, kDt},
        {"wobbling left", 2.0f, 0.0f, -0.2f, 0.0f, 0.0f, 1, -1, 3, kDt},
        {"fast enough to ride the lean", 2.0f, 60.0f, 0.4f, 0.0f, 0.5f, 2, -1, 1, 0.0f},
        {"past the limit", 2.0f, 0.0f, 0.3f, 0.0f, 0.0f, 1, 44, 0, 0.0f},
        {"past the limit while wobbling", 2.0f, 0.0f, -0.3f, 0.0f, 0.0f, 3, 63, 0, 0.0f},
        {"wobbled too long", 2.0f, 0.0f, 0.2f, 0.0f, 2.01f, 2, 64, 0, 0.0f},
        // The stick leans her: 0.45 per second against it.
        {"leaning into the limit", 2.0f, 0.0f, -0.24f, 1.0f, 0.0f, 1, 44, 0, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        gRails = {{{32.0f, 10.0f, 10.0f}, {32.0f, 10.0f, 50.0f}}};
        mount(55);
        hero.onRailTimer = c.onRail;
        hero.railSlideSpeed = c.speed;
        hero.angles.z = c.roll;
        hero.controls.strafe = c.lean;
        hero.railBalanceTimer = c.timer;
        hero.railState = c.railState;
        int32_t requested = -1;
        hero.updateRailBalance(kDt, requested);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(hero.railState, c.railStateAfter);
        EXPECT_NEAR(hero.railBalanceTimer, c.timerAfter, 1e-6f);
        // The early case is left out because her roll is only expected to follow the stick once
        // she has been on the rail for a while. For the leaning case, -0.24 - 0.45 / 30 = -0.255,
        // which is past the limit.
        if (c.onRail > 1.0f) {
            EXPECT_NEAR(hero.angles.z, c.roll - c.lean * 0.45f * kDt, 1e-6f);
        }
    }
    // Held in the wobble zone, she drops after two seconds to the side she leans.
    mount(55);
    hero.onRailTimer = 2.0f;
    hero.railSlideSpeed = 60.0f;
    // At speed 60 this roll lies between upright and falling, so only the wobble timer can end the
    // loop.
    hero.angles.z = 0.6f;
    hero.controls.strafe = 0.0f;
    int32_t requested = -1;
    int32_t frames = 0;
    for (; frames < 100 && requested < 0; ++frames) {
        hero.updateRailBalance(kDt, requested);
    }
    EXPECT_EQ(requested, 64);
    // Sixty-one frames of wobbling make a little over two seconds.
    EXPECT_GE(frames, 61);
    EXPECT_LE(frames, 62);
}

// The sum of strafe and turn picks the jump, not either one alone: 0.2 + 0.2 goes sideways, while
// 2.0 - 1.9 = 0.1 goes straight. The line lies between 0.3 and 0.4.
TEST_F(RailTest, JumpingOffTheRailByTheLean) {
    struct SCase {
        float strafe;
        float turn;
        int32_t requested;
        float launch[3];
        bool kickReady;
    };
    const SCase cases[] = {
        {0.5f, 0.0f, 63, {7.0f, 20.0f, 0.0f}, false},
        {0.2f, 0.2f, 63, {7.0f, 20.0f, 0.0f}, false},
        {-0.5f, 0.0f, 64, {-7.0f, 20.0f, 0.0f}, false},
        {0.3f, 0.0f, 42, {0.0f, 22.0f, 5.0f}, true},
        {2.0f, -1.9f, 42, {0.0f, 22.0f, 5.0f}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.strafe) + " " + std::to_string(c.turn));
        gRails = {{{32.0f, 10.0f, 10.0f}, {32.0f, 0.0f, 50.0f}}};
        mount(54, 0.0f, 20.0f);
        hero.controls.strafe = c.strafe;
        hero.controls.turn = c.turn;
        hero.controls.buttons[3].state = 1;
        // Cleared first so that a set flag can only come from this jump. Just the straight jump,
        // 42, sets the three; a sideways jump off the rail leaves them at zero.
        hero.spiralKickReady = 0;
        hero.airHarpoonAllowed = 0;
        hero.airTurnAllowed = 0;
        int32_t requested = -1;
        // A jump off the rail returns 0 although she was in state 54, unlike the jumps in the next
        // test, which return the state she was in.
        EXPECT_EQ(hero.handleJumpButton(kDt, requested), 0);
        EXPECT_EQ(requested, c.requested);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(hero.jumpLaunch[i], c.launch[i]) << i;
        }
        EXPECT_EQ(hero.spiralKickReady != 0, c.kickReady);
        EXPECT_EQ(hero.airHarpoonAllowed != 0, c.kickReady);
        EXPECT_EQ(hero.airTurnAllowed != 0, c.kickReady);
        EXPECT_EQ(hero.railState, 0);
        // Marks this press as used up. A second press counts only with a timer under half a
        // second, so holding the button cannot turn the jump into a kick.
        EXPECT_FLOAT_EQ(hero.jumpHoldTimer, 999.0f);
    }
}

TEST_F(RailTest, JumpButtonJumpsCartwheelsOrDoesNothing) {
    struct SCase {
        const char* name;
        int32_t state;
        int32_t button;
        float strafe;
        float forward;
        int32_t requested;
        std::vector<std::string> sounds;
        float timerAfter;
    };
    const SCase cases[] = {
        {"jump", 0, 1, 0.0f, 1.0f, 42, {}, 999.0f},
        {"jump from a step off", 83, 1, 0.0f, 0.0f, 42, {}, 999.0f},
        {"cartwheel right", 5, 1, 0.8f, 0.1f, 63, {"cartwheel.wav"}, 999.0f},
        {"cartwheel left", 51, 1, -0.8f, -0.1f, 64, {"cartwheel.wav"}, 999.0f},
        {"too much forward for a cartwheel", 0, 1, 0.8f, 0.3f, 42, {}, 999.0f},
        {"not sideways enough", 0, 1, 0.7f, 0.0f, 42, {}, 999.0f},
        {"button up", 0, 0, 0.0f, 0.0f, -1, {}, 0.0f},
        {"button released", 0, 2, 0.0f, 0.0f, -1, {}, 0.0f},
        {"attacking", 20, 1, 0.0f, 0.0f, -1, {}, 0.25f + kDt},
        {"feeding ends the feed", 69, 1, 0.0f, 0.0f, -1, {}, 0.25f + kDt},
        {"grabbing", 67, 1, 0.0f, 0.0f, -1, {}, 0.25f},
        {"pulled by the harpoon", 76, 0, 0.0f, 0.0f, -1, {}, 0.25f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        setState(hero, c.state);
        hero.railState = 0;
        hero.spiralKickReady = 0;
        // A quarter second tells the outcomes apart: 999 after a jump, 0 with the button up, 0.283
        // when the hold is counted and 0.25 when the timer is not touched.
        hero.jumpHoldTimer = 0.25f;
        hero.controls.buttons[3].state = c.button;
        hero.controls.strafe = c.strafe;
        hero.controls.forward = c.forward;
        sounds.plays.clear();
        int32_t requested = -1;
        EXPECT_EQ(hero.handleJumpButton(kDt, requested), c.state);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(sounds.names(), c.sounds);
        EXPECT_NEAR(hero.jumpHoldTimer, c.timerAfter, 1e-5f);
        // Cartwheels count as jumps here and arm the spiral kick and the harpoon, which the
        // sideways jumps off a rail do not.
        const bool jumped = c.requested >= 0;
        EXPECT_EQ(hero.spiralKickReady != 0, jumped);
        EXPECT_EQ(hero.airHarpoonAllowed != 0, jumped);
        hero.airHarpoonAllowed = 0;
        for (const SPlay& play : sounds.plays) {
            EXPECT_TRUE(play.follows);
        }
    }
}

// Follows one press after another, since each step relies on the timer left by the last: the jump
// sets it to 999, letting go resets it to 0, and only then does a new press kick.
TEST_F(RailTest, ASecondPressInTheAirSpiralKicks) {
    hero.angles = {0.0f, kHalfPi, 0.0f};
    hero.applyOrientation();
    setState(hero, 0);
    int32_t requested = -1;
    hero.controls.buttons[3].state = 1;
    hero.handleJumpButton(kDt, requested);
    ASSERT_EQ(requested, 42);
    // Holding the press that jumped kicks nothing.
    setState(hero, 42);
    requested = -1;
    hero.handleJumpButton(kDt, requested);
    EXPECT_EQ(requested, -1);
    // Let go, then press again while rising.
    hero.controls.buttons[3].state = 2;
    hero.handleJumpButton(kDt, requested);
    EXPECT_FLOAT_EQ(hero.jumpHoldTimer, 0.0f);
    setState(hero, 43);
    hero.controls.buttons[3].state = 1;
    hero.velocity = {1.0f, 12.0f, 2.0f};
    hero.jumpLaunch[1] = 22.0f;
    // A made-up handle of an earlier kick sound. The kick has to kill it before playing its own
    // and keeping the new handle.
    hero.spiralKickSoundHandle = 7;
    sounds.plays.clear();
    sounds.killed.clear();
    requested = -1;
    EXPECT_EQ(hero.handleJumpButton(kDt, requested), 43);
    EXPECT_EQ(requested, 79);
    EXPECT_EQ(hero.spiralKickReady, 0);
    EXPECT_FLOAT_EQ(hero.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(hero.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(hero.jumpLaunch[1], 0.0f);
    EXPECT_FLOAT_EQ(hero.jumpHoldTimer, 0.0f);
    EXPECT_FLOAT_EQ(hero.spiralKickStart.x, hero.position.x);
    // 20 units ahead of her: she faces +x.
    EXPECT_NEAR(hero.spiralKickEnd.x, hero.position.x + 20.0f, 1e-4f);
    EXPECT_NEAR(hero.spiralKickEnd.z, hero.position.z, 1e-4f);
    EXPECT_THAT(sounds.killed, ElementsAre(7));
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].sound, "spiral_kick.wav @ 0.3");
    EXPECT_TRUE(sounds.plays[0].follows);
    EXPECT_EQ(hero.spiralKickSoundHandle, sounds.lastHandle);
    // Once per jump.
    requested = -1;
    hero.handleJumpButton(kDt, requested);
    EXPECT_EQ(requested, -1);

    // A press held half a second is no second press.
    for (const float held : {0.49f - kDt, 0.5f}) {
        setState(hero, 58);
        hero.spiralKickReady = 1;
        hero.jumpHoldTimer = held;
        requested = -1;
        hero.handleJumpButton(kDt, requested);
        EXPECT_EQ(requested, held < 0.49f ? 79 : -1) << held;
    }
}

TEST_F(RailTest, ASpiralKickInAHeroFightCallsTheHeroesNearbyBack) {
    loadRoom();
    hero.position = {32.0f, 1.0f, 32.0f};
    hero.updateBounds();
    hero.linkIntoWorld();
    CMainCharacter other;
    other.position = {32.0f, 1.0f, 50.0f};
    other.updateBounds();
    other.linkIntoWorld();
    // The first seed whose first draw makes the 25 % chance.
    uint32_t seed = 1;
    // Trying a seed uses up its first draw, so the loop only finds the seed; each case below seeds
    // again to get that same draw.
    for (;; ++seed) {
        seedRandom(seed);
        if (randomChance(0.25f)) {
            break;
        }
    }
    struct SCase {
        uint8_t fightFlag;
        bool otherNear;
        int32_t result;
    };
    // The fight request answers false until the scripted fights land.
    for (const SCase& c : {SCase{1, true, 0}, SCase{0, true, 43}, SCase{1, false, 43}}) {
        // Being near is played by linking the other hero into the world or not; she stays 18 units
        // away throughout. Only the fight flag together with a linked hero changes the result to
        // 0, and the kick is requested in all three cases.
        SCOPED_TRACE(std::to_string(c.fightFlag) + " " + std::to_string(c.otherNear));
        other.unlinkFromWorld();
        if (c.otherNear) {
            other.linkIntoWorld();
        }
        setState(hero, 43);
        hero.fightFlag = c.fightFlag;
        hero.spiralKickReady = 1;
        hero.jumpHoldTimer = 0.0f;
        hero.controls.buttons[3].state = 1;
        seedRandom(seed);
        int32_t requested = -1;
        EXPECT_EQ(hero.handleJumpButton(kDt, requested), c.result);
        EXPECT_EQ(requested, 79);
    }
    // The other hero is a local of this test, so she is taken out of the world before she goes
    // away.
    other.unlinkFromWorld();
    hero.unlinkFromWorld();
}
