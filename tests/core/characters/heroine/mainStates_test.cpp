// The heroine's motion-state rules on the state-machine rig: each state's rule read from the frame it
// leaves (requested state, movement mode, body-turn mode, flags) and its side effects; the idle
// fidget pick; the fall with its landings and their sounds.
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "support/angles.h"
#include "support/xform.h"
#include "tests/core/characters/heroine/HeroStateFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using herostate::FeedVictim;
using herostate::Heroine;

// A frame's requested state is -1 while the rule asks for no change. It cannot be 0, as that is
// the standing state, which some rules do ask for.
constexpr int32_t kNone = -1;

// Reads a body turn back as its yaw in radians, so the tests can compare it with the yaw of a
// target.
float yawOf(const SQuat& q) {
    CVector angles;
    return quatToAngles(angles, q).y;
}

// Runs one state's rule at a time on a heroine shared by the cases of a test. The rules leave
// their traces in her fields, in the frame and in the recorded sounds, so a case starts from
// neutral() and changes just what it is about.
class StateRuleTest : public HeroStateTest {
protected:
    // Standing well above the ground, no input, no targets, timers far from their limits.
    void neutral() {
        Heroine& hero = *heroine;
        hero.controls = SCharacterControls{};
        // 10 units of air below her and no speed keep the landing rules quiet; a case that wants a
        // landing lowers her to 0.5 or less.
        hero.position = {0.0f, 10.0f, 0.0f};
        // She faces along z with a yaw of 0, so x is to her right, and a target's yaw in the world
        // is also its yaw as seen from her.
        hero.setPositionAndOrientation(hero.position, CVector{0.0f, 0.0f, 0.0f});
        hero.groundHeight = 0.0f;
        hero.velocity = {0.0f, 0.0f, 0.0f};
        hero.bodyTurnMode = 0;
        setIdentityQuat(hero.bodyTurn);
        // Above zero the standing states ask for no fidget; the cases set it to 0 to let it run
        // out.
        hero.idleFidgetTimer = 5.0f;
        hero.noIdleFidget = 0;
        hero.aimTarget = nullptr;
        hero.aimTargetKind = 0;
        hero.leftWeaponHand.target = nullptr;
        hero.rightWeaponHand.target = nullptr;
        hero.railState = 0;
        hero.harpoonState = 0;
        hero.harpoonTarget = nullptr;
        // A handle of 0 means no landing sound is playing. One left from the last case would
        // silence the next landing.
        hero.landingSoundHandle = 0;
        hero.lastVerticalSpeed = 0.0f;
        // These two belong to the global game, not to her, and a cinematic case would reach into
        // the following ones without this.
        gGame->letterboxMode = 0;
        gGame->playerControl.character = nullptr;
    }

    // A fixture member and not a local, because her aim, weapon and harpoon pointers go on
    // pointing at it between cases.
    FeedVictim other;
};

// One row holds the state and motion frame to run, what is changed first, and what the rule must
// leave behind. The order of the fields is the order of the values in the table's rows.
struct SRuleCase {
    const char* name;
    int32_t state;
    float motionFrame;
    // May be null when the neutral heroine will do. It gets the heroine and the shared target, and
    // runs after neutral(), so that its changes last.
    std::function<void(Heroine&, FeedVictim&)> prepare;
    int32_t requested;
    int32_t movementMode;
    int32_t bodyTurnMode;
    bool changeAllowed;
    bool grounded;
    bool jump;
    bool noLook;
    // May be null. It is for side effects that few states have, such as sounds, speeds or cleared
    // buttons, which need no column of their own.
    std::function<void(Heroine&, const SHeroFrame&)> check;
};

// The rows go roughly by state number. Pairs of rows that differ in a single input show what that
// input decides: a motion frame before and after a limit, a button held or let go, a target or
// none.
TEST_F(StateRuleTest, EachStateSetsTheFrameAsItsRuleSays) {
    const auto cinematic = [](Heroine&, FeedVictim&) { gGame->letterboxMode = 1; };
    const auto gunTarget = [](Heroine& h, FeedVictim& v) { h.rightWeaponHand.target = &v; };
    const auto noFidgetTime = [](Heroine& h, FeedVictim&) { h.idleFidgetTimer = 0.0f; };
    // A disliked character 30 degrees to her right, 10 ahead.
    const auto aimAt = [](const int32_t kind) {
        return [kind](Heroine& h, FeedVictim& v) {
            // The height of 10 is her own, so the target is off to the side and not above or
            // below. 10 x tan(0.5236) is about 5.77 to the right.
            v.worldCenter = {10.0f * std::tan(0.5236f), 10.0f, 10.0f};
            h.aimTarget = &v;
            h.aimTargetKind = kind;
        };
    };
    // The new time is not a fixed number, so it is held to a range, with both ends allowed.
    const auto idleTimerIn = [](const float lo, const float hi) {
        return [lo, hi](Heroine& h, const SHeroFrame&) {
            EXPECT_GE(h.idleFidgetTimer, lo);
            EXPECT_LE(h.idleFidgetTimer, hi);
        };
    };
    // Shared by the states that hold her in place: the frame's gravity must be 0 as well as her
    // speed, or she would start to fall in the same step.
    const auto stillAndWeightless = [](Heroine& h, const SHeroFrame& f) {
        EXPECT_EQ(f.gravity, 0.0f);
        EXPECT_EQ(h.velocity.length(), 0.0f);
    };
    // After the state, the frame and the preparation come the requested state, the movement mode,
    // the body-turn mode and the four flags (change allowed, grounded, jump, no look). For the
    // attacks the aim decides both modes: without a target 3 and 1, at a breakable 3 and 4, at a
    // character 4 and 4, or 4 and 5 for the back attack.
    const SRuleCase cases[] = {
        {"stand", 0, 0.0f, nullptr, kNone, 0, 0, true, true, false, true, nullptr},
        {"stand in a cinematic", 0, 0.0f, cinematic, 0, 0, 0, true, true, false, true, nullptr},
        {"stand with a gun target", 0, 0.0f, gunTarget, 9, 0, 0, true, true, false, true, nullptr},
        {"fidget 1 playing", 1, 5.0f, nullptr, kNone, 1, 0, true, true, false, true, nullptr},
        {"fidget 1 ends", 1, 9.0f, nullptr, 0, 1, 0, true, true, false, true, idleTimerIn(3.0f, 8.0f)},
        {"fidget 2 ends looking", 2, 9.0f, nullptr, 0, 1, 0, true, true, false, false, idleTimerIn(3.0f, 8.0f)},
        {"fidget 8 before its cut", 8, 8.8f, nullptr, kNone, 1, 0, true, true, false, true, nullptr},
        {"stand variant 51 in a cinematic", 51, 9.0f, cinematic, 51, 1, 0, true, true, false, false, nullptr},
        {"fidget 6 with a gun target", 6, 2.0f, gunTarget, 9, 1, 0, true, true, false, false, nullptr},
        {"ready, timer out", 9, 0.0f, noFidgetTime, 0, 0, 0, true, true, false, false, idleTimerIn(2.0f, 5.0f)},
        {"ready, timer running", 9, 0.0f, nullptr, kNone, 0, 0, true, true, false, false, nullptr},
        {"ready, no fidgets", 9, 0.0f,
         [](Heroine& h, FeedVictim&) {
             // The timer has run out, which alone would send her back to state 0, as in the row
             // above. The flag that forbids fidgets must win.
             h.idleFidgetTimer = 0.0f;
             h.noIdleFidget = 1;
         },
         kNone, 0, 0, true, true, false, false, nullptr},
        {"ready, gun target", 9, 0.0f,
         [](Heroine& h, FeedVictim& v) {
             // Again the timer has run out, but a target for the left gun keeps her ready. The
             // standing rows use the right gun, so both hands are covered.
             h.idleFidgetTimer = 0.0f;
             h.leftWeaponHand.target = &v;
         },
         kNone, 0, 0, true, true, false, false, nullptr},
        {"ready variant 122", 122, 0.0f, noFidgetTime, 0, 0, 0, true, true, false, true, nullptr},
        {"light attack mid-swing", 10, 5.0f, nullptr, kNone, 3, 1, false, true, false, false, nullptr},
        {"light attack at its end", 10, 39.0f, nullptr, kNone, 3, 1, true, true, false, false, nullptr},
        {"attack at a character", 19, 5.0f, aimAt(2), kNone, 4, 4, false, true, false, false, nullptr},
        {"attack at a breakable", 26, 5.0f, aimAt(1), kNone, 3, 4, false, true, false, false, nullptr},
        {"back attack at a character", 12, 5.0f, aimAt(2), kNone, 4, 5, false, true, false, false, nullptr},
        {"rising air attack falls", 110, 5.0f,
         [](Heroine& h, FeedVictim&) { h.velocity.y = 7.0f; }, kNone, 3, 1, false, true, false, false,
         [](Heroine& h, const SHeroFrame& f) { EXPECT_FLOAT_EQ(h.velocity.y, -f.gravity * f.dt); }},
        {"hurt", 30, 5.0f, nullptr, kNone, 1, 0, true, false, false, true, nullptr},
        {"dead", 41, 5.0f, nullptr, kNone, 1, 0, true, false, false, false,
         [](Heroine&, const SHeroFrame& f) { EXPECT_TRUE(f.skipToHair); }},
        {"take-off", 42, 5.0f, nullptr, 42, 3, 2, true, false, false, true, nullptr},
        {"take-off done", 42, 9.0f, nullptr, 43, 3, 2, true, false, false, true, nullptr},
        {"rising, Jump let go", 43, 2.0f,
         [](Heroine& h, FeedVictim&) {
             // 21 is half the launch speed, which points at the middle of the jump motion. With 31
             // jump frames, for example, that is frame 15, and half of the way there from frame 2
             // is 8.5. She moves toward the frame that fits her speed and does not jump to it.
             h.velocity.y = 21.0f;
             h.railState = 1;
             h.onRailTimer = 3.0f;
         },
         kNone, 3, 2, true, false, true, false,
         [](Heroine& h, const SHeroFrame& f) {
             // Button 3 is Jump, and here it is up, so the rise is cut short by its own gravity.
             // The row that follows holds the button and expects the game's normal gravity.
             EXPECT_EQ(f.gravity, gHeroineTuning.shortHopGravity);
             // A jump leaves the rail, so both the rail state and the time spent on it are
             // cleared.
             EXPECT_EQ(h.railState, 0);
             EXPECT_EQ(h.onRailTimer, 0.0f);
             // Halfway from frame 2 to the frame of half the launch speed.
             EXPECT_NEAR(h.motion.curFrameNumber, ((h.jumpFrameCount - 1.0f) * 0.5f + 2.0f) * 0.5f, 1e-4f);
         }},
        {"rising, Jump held", 43, 2.0f,
         [](Heroine& h, FeedVictim&) {
             h.velocity.y = 21.0f;
             h.controls.buttons[3].state = 1;
         },
         kNone, 3, 2, true, false, true, false,
         [](Heroine&, const SHeroFrame& f) { EXPECT_EQ(f.gravity, gGame->gravity); }},
        {"top of the jump", 43, 2.0f, nullptr, 58, 3, 2, true, false, true, false, nullptr},
        {"launched faster than the jump motion covers", 43, 2.0f,
         [](Heroine& h, FeedVictim&) { h.velocity.y = 84.0f; }, kNone, 3, 2, true, false, true, false,
         [](Heroine& h, const SHeroFrame&) { EXPECT_EQ(h.motion.curFrameNumber, 0.0f); }},
        {"landing roll", 44, 2.0f,
         [](Heroine& h, FeedVictim&) {
             // The three are set as a jump would leave them, so that the landing has something to
             // clear: the byte, the button and the sound still playing.
             h.airByte = 1;
             h.controls.buttons[3].state = 1;
             h.jumpSoundHandle = 41;
         },
         kNone, 1, 0, true, false, true, true,
         [this](Heroine& h, const SHeroFrame&) {
             EXPECT_EQ(h.airByte, 0);
             // The press is used up on landing although the button was down when the rule ran.
             EXPECT_EQ(h.controls.buttons[3].state, 0);
             // The jump's sound is not cut but faded over a quarter of a second, and ended after
             // the fade.
             EXPECT_THAT(sounds.faded, ElementsAre(41));
             EXPECT_THAT(sounds.fadeSeconds, ElementsAre(0.25f));
             EXPECT_THAT(sounds.fadeKills, ElementsAre(true));
         }},
        {"plain landing", 45, 2.0f, nullptr, kNone, 0, 0, true, false, true, true, nullptr},
        {"hard landing", 48, 2.0f, [](Heroine& h, FeedVictim&) { h.velocity = {1.0f, -9.0f, 2.0f}; }, kNone, 0,
         2, true, false, false, false,
         [&](Heroine& h, const SHeroFrame& f) {
             // She came in with a speed, so finding none afterwards is the landing's work. The
             // mark for this frame's landing is checked on top.
             stillAndWeightless(h, f);
             EXPECT_EQ(h.landedThisFrame, 1);
         }},
        {"hard landing, early", 49, 5.0f, [](Heroine& h, FeedVictim&) { h.velocity = {1.0f, -9.0f, 2.0f}; },
         kNone, 0, 0, true, false, false, false, stillAndWeightless},
        {"hard landing, late", 49, 15.0f, nullptr, kNone, 3, 2, true, false, false, false,
         [](Heroine& h, const SHeroFrame&) { EXPECT_EQ(h.landedThisFrame, 1); }},
        {"hop back", 50, 5.0f, nullptr, kNone, 1, 0, true, false, false, true,
         [](Heroine& h, const SHeroFrame&) {
             // She faces along z, so the negative z speed carries her backward while she rises at
             // 6.
             EXPECT_EQ(h.velocity.y, 6.0f);
             EXPECT_EQ(h.velocity.z, -1.5f);
         }},
        {"rail landing off the rail", 54, 2.0f, nullptr, 44, 0, 0, true, false, false, false, stillAndWeightless},
        {"rail walk forward off the rail", 56, 2.0f, nullptr, 81, 0, 0, true, false, false, false, nullptr},
        {"rail walk back off the rail", 57, 2.0f, nullptr, 83, 0, 0, true, false, false, false, nullptr},
        {"rail landing on the rail", 55, 2.0f, [](Heroine& h, FeedVictim&) { h.railState = 1; }, kNone, 0, 0,
         true, false, false, false, [](Heroine& h, const SHeroFrame&) { EXPECT_EQ(h.railState, 1); }},
        {"harpoon throw done", 60, 2.0f, nullptr, 9, 1, 0, true, false, false, true, stillAndWeightless},
        {"harpoon throw flying", 59, 2.0f, [](Heroine& h, FeedVictim&) { h.harpoonState = 1; }, kNone, 1, 0,
         true, false, false, true, nullptr},
        {"rail drop in the air", 63, 9.0f, nullptr, kNone, 1, 0, false, false, false, false, nullptr},
        {"rail drop landed", 64, 9.0f,
         [](Heroine& h, FeedVictim&) {
             // Half a unit above the ground counts as landed for this rule. At frame 9 that allows
             // a change, while the row after it shows that at frame 4 it does not yet.
             h.position.y = 0.5f;
             h.controls.buttons[3].state = 1;
         },
         kNone, 1, 0, true, false, false, false,
         [](Heroine& h, const SHeroFrame&) { EXPECT_EQ(h.controls.buttons[3].state, 0); }},
        {"rail drop landed too early", 64, 4.0f, [](Heroine& h, FeedVictim&) { h.position.y = 0.5f; }, kNone, 1,
         0, false, false, false, false, nullptr},
        {"swallowed", 66, 2.0f, nullptr, kNone, 1, 0, true, false, false, true, nullptr},
        {"Dorid Ored rising", 77, 5.0f, nullptr, kNone, 1, 0, false, false, false, true,
         [](Heroine& h, const SHeroFrame&) { EXPECT_FLOAT_EQ(h.rageBlend, 0.5f); }},
        {"Dorid Ored risen", 77, 39.0f, nullptr, kNone, 1, 0, true, false, false, true,
         [](Heroine& h, const SHeroFrame&) { EXPECT_EQ(h.rageBlend, 1.0f); }},
        {"Dorid Ored release", 78, 2.0f, [](Heroine& h, FeedVictim&) { h.controls.buttons[6].state = 1; }, kNone,
         1, 0, false, false, false, true,
         [](Heroine& h, const SHeroFrame&) {
             // The blend follows the motion. Rising at frame 5 gives 5 / 10 = 0.5, and by frame 39
             // it is held at 1; releasing at frame 2 gives 1 - 2 / 10 = 0.8.
             EXPECT_FLOAT_EQ(h.rageBlend, 0.8f);
             EXPECT_EQ(h.controls.buttons[6].state, 0);
         }},
        {"recoil", 80, 5.0f, nullptr, kNone, 3, 1, false, false, false, false, nullptr},
        {"run, stick centred", 81, 5.0f, nullptr, kNone, 3, 1, true, true, false, false,
         [](Heroine&, const SHeroFrame& f) { EXPECT_EQ(f.runSpeed, 0.0f); }},
        {"run, stick forward", 82, 5.0f, [](Heroine& h, FeedVictim&) { h.controls.forward = 0.5f; }, kNone, 3, 1,
         true, true, false, false, [](Heroine&, const SHeroFrame& f) { EXPECT_EQ(f.runSpeed, 28.0f); }},
        {"knee", 85, 5.0f, nullptr, kNone, 0, 1, false, true, false, false, nullptr},
        {"knee at a target", 85, 39.0f, aimAt(3), kNone, 0, 4, true, true, false, false, nullptr},
        {"power move", 107, 39.0f, nullptr, kNone, 4, 4, true, false, false, false, nullptr},
        {"grenade cancel", 88, 5.0f, [](Heroine& h, FeedVictim&) { h.grenadeCookSoundHandle = 23; }, kNone, 1, 0,
         true, false, false, false,
         [this](Heroine& h, const SHeroFrame&) {
             // The sound of the held grenade must stop with the cancel, and its handle goes to 0
             // so that a later stop cannot hit another sound.
             EXPECT_THAT(sounds.killed, ElementsAre(23));
             EXPECT_EQ(h.grenadeCookSoundHandle, 0);
         }},
    };
    for (const SRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: neutral values first, then the recorded sounds emptied, then the
        // row's own changes on top of both.
        neutral();
        sounds.clear();
        if (c.prepare) {
            c.prepare(*heroine, other);
        }
        // Runs the rule of one state at one motion frame and hands back the frame it filled. The
        // heroine's own fields are read from her directly.
        const SHeroFrame frame = runRule(c.state, c.motionFrame);
        EXPECT_EQ(frame.requestedState, c.requested);
        EXPECT_EQ(frame.movementMode, c.movementMode);
        // The body-turn mode is kept on the heroine and not in the frame, so a rule that did not
        // set it would show the 0 from neutral().
        EXPECT_EQ(heroine->bodyTurnMode, c.bodyTurnMode);
        EXPECT_EQ(frame.changeAllowed, c.changeAllowed);
        EXPECT_EQ(frame.grounded, c.grounded);
        EXPECT_EQ(frame.jump, c.jump);
        EXPECT_EQ(frame.noLook, c.noLook);
        if (c.check) {
            c.check(*heroine, frame);
        }
    }
}

// The list guards the states that have no rule: a rule added for one of them by mistake, or a
// state falling into its neighbour's rule, would change the frame.
TEST_F(StateRuleTest, StatesWithoutARuleKeepTheDefaults) {
    for (const int32_t state : {40, 52, 53, 74, 90, 91, 94, 100, 105, 109, 111, 113, 119}) {
        SCOPED_TRACE(state);
        neutral();
        const SHeroFrame frame = runRule(state, 5.0f);
        // An untouched frame gives the expected movement mode and gravity, so the test need not
        // repeat their values.
        const SHeroFrame defaults = frameOf();
        EXPECT_EQ(frame.requestedState, kNone);
        EXPECT_EQ(frame.movementMode, defaults.movementMode);
        EXPECT_EQ(frame.gravity, defaults.gravity);
        EXPECT_TRUE(frame.changeAllowed);
        EXPECT_FALSE(frame.grounded || frame.jump || frame.noLook || frame.skipToHair);
        EXPECT_EQ(heroine->bodyTurnMode, 0);
    }
}

// The pick is free in its order but not in its content, so the test checks sets and counts. The
// ring on the heroine holds one mark for each fidget already played.
TEST_F(StateRuleTest, IdleFidgetsPlayAllEightBeforeAnyRepeats) {
    Heroine& hero = *heroine;
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::set<int32_t> picked;
        for (int32_t i = 0; i < 8; ++i) {
            // This resets the timer and the targets but leaves the ring alone, so the marks add up
            // over the eight picks.
            neutral();
            // The standing state asks for a fidget when the timer has run out; neutral() had set
            // it to 5.
            hero.idleFidgetTimer = 0.0f;
            const SHeroFrame frame = runRule(0, 0.0f);
            ASSERT_GE(frame.requestedState, 1);
            ASSERT_LE(frame.requestedState, 8);
            // The insertion reports false when the number is already in the set, which is how a
            // repeat is found.
            EXPECT_TRUE(picked.insert(frame.requestedState).second) << "fidget " << frame.requestedState << " again";
        }
        EXPECT_EQ(std::count(std::begin(hero.idleFidgetRing), std::end(hero.idleFidgetRing), 1), 8);
        // The ninth pick clears the ring and starts it again with one fidget.
        neutral();
        hero.idleFidgetTimer = 0.0f;
        // With all eight marks set there is nothing left to pick from, so the rule has to empty
        // the ring before it can choose.
        const SHeroFrame ninth = runRule(0, 0.0f);
        EXPECT_GE(ninth.requestedState, 1);
        EXPECT_LE(ninth.requestedState, 8);
        EXPECT_EQ(std::count(std::begin(hero.idleFidgetRing), std::end(hero.idleFidgetRing), 1), 1);
        // Fidgets count from 1 and the ring from 0: fidget 3 is marked in slot 2.
        EXPECT_EQ(hero.idleFidgetRing[ninth.requestedState - 1], 1);
        // The ninth pick left one mark. Without emptying the ring, the next round would have only
        // seven fidgets to choose from before a repeat.
        std::fill(std::begin(hero.idleFidgetRing), std::end(hero.idleFidgetRing), uint8_t{0});
    }
}

TEST_F(StateRuleTest, AttacksTurnTheBodyOnlyTowardTargetsWithinTheirYawLimit) {
    struct SCase {
        int32_t state;
        float targetYaw;
        bool turns;
    };
    // 45 degrees for the forward attacks, 81 for the back attacks.
    const SCase cases[] = {{10, 0.6f, true}, {10, -0.6f, true}, {10, 1.0f, false},
                           {13, 1.0f, true}, {13, -1.3f, true}, {13, 1.5f, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.targetYaw));
        neutral();
        Heroine& hero = *heroine;
        // Puts the target 10 units away at the wanted yaw and at her own height.
        other.worldCenter = {10.0f * std::sin(c.targetYaw), 10.0f, 10.0f * std::cos(c.targetYaw)};
        hero.aimTarget = &other;
        hero.aimTargetKind = 2;
        runRule(c.state, 5.0f);
        // The back attack turns faster than the forward one, 7 against 5 per second, so one step
        // covers a larger share of the way.
        const float rate = c.state == 10 ? 5.0f : 7.0f;
        const float yaw = yawOf(hero.bodyTurn);
        if (c.turns) {
            // A slerp by rate x dt from identity toward the target's yaw.
            EXPECT_NEAR(yaw, c.targetYaw * rate * kDt, 1e-4f);
        } else {
            // Beyond the limit the body does not turn part of the way up to it; it stays exactly
            // as it was.
            EXPECT_EQ(yaw, 0.0f);
        }
        // Unit length from w and y alone means that x and z are 0: the turn is about the vertical
        // axis and the quaternion has not lost its length.
        const float w = hero.bodyTurn.w, y = hero.bodyTurn.y;
        EXPECT_NEAR(w * w + y * y, 1.0f, 1e-5f);
    }
}

struct SLandingCase {
    float forward;
    float verticalSpeed;
    // The speed of the frame before. It can be the greater one, since the step that meets the
    // ground may already have slowed her.
    float lastVerticalSpeed;
    int32_t harpoonState;
    int32_t groundType;
    int32_t landing;
    // The file name followed by the volume, in the form in which the sound recorder writes a
    // played sound.
    const char* sound;
};

TEST_F(StateRuleTest, LandingsByStickAndSpeedWithTheirSounds) {
    // The volume is the speed divided by 5, kept between 0.5 and 10: 20 gives 4, 39 gives 7.8, 1
    // would give 0.2 and is raised to 0.5, 60 would give 12 and is cut to 10. A stick of 0.1 does
    // not count as pushed. The fourth row is a hard landing by its earlier speed of 45, though its
    // volume comes from the present 39.
    const SLandingCase cases[] = {
        {0.5f, -20.0f, -20.0f, 0, GROUND_CONCRETE, 44, "bodyroll-ct.wav @ 4.000000"},
        {0.0f, -20.0f, -20.0f, 0, GROUND_CONCRETE, 45, "jump-ct.wav @ 4.000000"},
        {0.1f, -40.0f, -40.0f, 0, GROUND_GRASS, 45, "jump-dt.wav @ 8.000000"},
        {0.0f, -39.0f, -45.0f, 0, GROUND_WOOD, 46, "bodyroll-dt.wav @ 7.800000"},
        {-0.5f, -1.0f, -1.0f, 0, GROUND_GLASS, 47, "bodyroll-mt.wav @ 0.500000"},
        {0.9f, -60.0f, -60.0f, 1, GROUND_METAL, 45, "jump-mt.wav @ 10.000000"},
    };
    // The fall and the long fall must land alike, so both states go through the same rows.
    for (const int32_t state : {58, 65}) {
        for (const SLandingCase& c : cases) {
            SCOPED_TRACE(std::to_string(state) + " " + c.sound);
            neutral();
            Heroine& hero = *heroine;
            sounds.played.clear();
            hero.controls.forward = c.forward;
            hero.velocity.y = c.verticalSpeed;
            hero.lastVerticalSpeed = c.lastVerticalSpeed;
            // The last row has the stick forward and a very high speed, yet lands plainly in 45,
            // as a harpoon in use overrides both.
            hero.harpoonState = c.harpoonState;
            hero.groundType = c.groundType;
            // Her next step reaches the ground.
            hero.position.y = 0.01f;
            const SHeroFrame frame = runRule(state, 2.0f);
            EXPECT_EQ(frame.requestedState, c.landing);
            EXPECT_THAT(sounds.played, ElementsAre(c.sound));
            // The handle is kept so that the next landing can tell whether this sound is still
            // playing.
            EXPECT_EQ(hero.landingSoundHandle, sounds.lastHandle);
            // The present speed is stored for the next frame's comparison, on the landing frame
            // too.
            EXPECT_EQ(hero.lastVerticalSpeed, c.verticalSpeed);
            EXPECT_TRUE(frame.jump);
            EXPECT_EQ(frame.movementMode, 3);
            EXPECT_EQ(hero.bodyTurnMode, 2);
        }
    }
}

// The limit is 40 and must be exceeded: the landing table has a case at exactly 40 that still
// lands in 45, and this one falls at 41.
TEST_F(StateRuleTest, FallingFasterThanTheLimitAsksForTheLongFallAndLandsSilentlyOverAPlayingSound) {
    neutral();
    Heroine& hero = *heroine;
    hero.velocity.y = -41.0f;
    SHeroFrame frame = runRule(58, 2.0f);
    EXPECT_EQ(frame.requestedState, 65);
    EXPECT_THAT(sounds.played, IsEmpty());
    // The second half of the test depends on this stored speed.
    EXPECT_EQ(hero.lastVerticalSpeed, -41.0f);

    // The landing sound of the last landing still plays: no second one.
    hero.position.y = 0.5f;
    // Any handle other than 0 stands for a sound still playing.
    hero.landingSoundHandle = 9;
    frame = runRule(58, 2.0f);
    // neutral() is not called in between, so the stored 41 still makes this a hard landing. The
    // state changes as usual; just the sound is left out.
    EXPECT_EQ(frame.requestedState, 46);
    EXPECT_THAT(sounds.played, IsEmpty());
}

// The body roll has fewer recordings than there are grounds, so the ground types share three
// codes. Water and snow, for instance, sound like dirt, and glass like metal.
TEST_F(StateRuleTest, BodyRollsFoldTheGroundTypeIntoThreeSounds) {
    struct SCase {
        int32_t groundType;
        const char* code;
    };
    // The last row takes its code from the function for ground type 1 instead of a literal, so it
    // checks that no ground is treated as that type.
    const SCase cases[] = {{GROUND_CONCRETE, "ct"}, {GROUND_MARBLE, "ct"}, {GROUND_BRICK, "ct"},
                           {GROUND_DIRT, "dt"},     {GROUND_GRASS, "dt"},  {GROUND_WATER, "dt"},
                           {GROUND_WOOD, "dt"},     {GROUND_MUD, "dt"},    {GROUND_CARPET, "dt"},
                           {GROUND_BLOOD, "dt"},    {GROUND_GRAVEL, "dt"}, {GROUND_LEAVES, "dt"},
                           {GROUND_FLESH, "dt"},    {GROUND_SNOW, "dt"},   {GROUND_METAL, "mt"},
                           {GROUND_GLASS, "mt"},    {GROUND_RAIL, "mt"},   {GROUND_NONE, groundTypeSoundCode(1)}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.groundType);
        neutral();
        sounds.played.clear();
        // A stick pushed forward turns the landing into a roll, which is what picks the body-roll
        // sounds over the jump ones.
        heroine->controls.forward = 1.0f;
        heroine->groundType = c.groundType;
        // A speed of 10 gives the volume 10 / 5 = 2, and it stays below the limit for a hard
        // landing.
        heroine->velocity.y = -10.0f;
        heroine->position.y = 0.01f;
        runRule(58, 2.0f);
        EXPECT_THAT(sounds.played, ElementsAre(std::string("bodyroll-") + c.code + ".wav @ 2.000000"));
    }
}

TEST_F(StateRuleTest, HarpoonThrowInTheAirChangesAtItsEndUntilTheGroundComes) {
    struct SCase {
        float height;
        float motionFrame;
        bool changeAllowed;
    };
    // High up only the motion's end lets it change; about to land, from normalized frame 1 on.
    const SCase cases[] = {{10.0f, 15.0f, false}, {10.0f, 39.0f, true}, {0.5f, 5.0f, false}, {0.5f, 15.0f, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.motionFrame));
        neutral();
        // Overrides the height from neutral(). At 0.5 with a downward speed of 5 the ground is
        // close enough for the landing rule.
        heroine->position.y = c.height;
        heroine->velocity.y = -5.0f;
        const SHeroFrame frame = runRule(112, c.motionFrame);
        EXPECT_EQ(frame.changeAllowed, c.changeAllowed);
        // The request for the landing and the permission to change are separate: at 0.5 and frame
        // 5 the landing is already asked for, but the change is not yet allowed.
        EXPECT_EQ(frame.requestedState, c.height < 1.0f ? 45 : kNone);
    }
}

// Button 1 holds the grenade. While it is down and time is left, nothing changes; letting go leads
// from 86 to 88 and from 87 to 89; time running out leads to 32 even with the button held.
TEST_F(StateRuleTest, GrenadeWindUpHoldsThrowsOrCancels) {
    struct SCase {
        int32_t state;
        float windUp;
        bool held;
        int32_t requested;
        bool changeAllowed;
        bool soundStopped;
    };
    // The 0.01 in the last row is used up within a single step, so the time runs out during the
    // call.
    const SCase cases[] = {
        {86, 2.0f, true, kNone, false, false},
        {87, 2.0f, true, kNone, false, false},
        {86, 2.0f, false, 88, true, true},
        {87, 2.0f, false, 89, true, true},
        {86, 0.01f, true, 32, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.windUp) + " " + std::to_string(c.held));
        neutral();
        sounds.killed.clear();
        Heroine& hero = *heroine;
        hero.grenadeWindUp = c.windUp;
        // A nonzero handle gives the rule a sound to stop. It must stop in the cases that end the
        // wind-up and keep playing in the two that go on.
        hero.grenadeCookSoundHandle = 17;
        hero.controls.buttons[1].state = c.held ? 1 : 0;
        hero.controls.turn = 0.5f;
        hero.turnRate = 0.2f;
        const SHeroFrame frame = runRule(c.state, 5.0f);
        EXPECT_EQ(frame.requestedState, c.requested);
        EXPECT_EQ(frame.changeAllowed, c.changeAllowed);
        EXPECT_EQ(frame.movementMode, 2);
        // She can still turn while winding up: stick 0.5 times turn rate 0.2 gives 0.1.
        EXPECT_FLOAT_EQ(hero.yawDelta, 0.1f);
        // The step is taken off in each case, also when the time falls below zero or the button
        // has been let go.
        EXPECT_FLOAT_EQ(hero.grenadeWindUp, c.windUp - kDt);
        EXPECT_EQ(sounds.killed.size(), c.soundStopped ? 1u : 0u);
    }
}

// The turn has three parts. Early on her yaw is left as it is, in the middle it goes from the
// start yaw to the opposite one, and late it stays at the opposite one and the state may be left.
TEST_F(StateRuleTest, QuickTurnBlendsFromTheStartYawToItsOpposite) {
    struct SCase {
        int32_t state;
        float motionFrame;
        bool changeAllowed;
        float yaw;
    };
    const float start = 0.5f;
    // Half a turn from 0.5 is about -2.642. In the middle case, half of each gives 0.25 - 1.321 =
    // -1.071.
    const float target = start - kPi;
    const SCase cases[] = {{92, 5.0f, false, 0.25f},
                           {93, 15.0f, false, 0.5f * start + 0.5f * target},
                           {92, 25.0f, true, target}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.motionFrame);
        neutral();
        Heroine& hero = *heroine;
        // Her yaw of 0.25 is not the start yaw of 0.5, so the first case can tell an untouched yaw
        // from one set to the start.
        hero.setPositionAndOrientation(hero.position, CVector{0.0f, 0.25f, 0.0f});
        hero.quickTurnYaw = start;
        // A turn from the stick is planted here. The rule must clear it, or it would be added to
        // the yaw that the rule sets.
        hero.yawDelta = 1.0f;
        const SHeroFrame frame = runRule(c.state, c.motionFrame);
        EXPECT_EQ(frame.changeAllowed, c.changeAllowed);
        // The two yaws may differ by a full turn and still be the same direction, so the
        // difference is wrapped before it is compared.
        EXPECT_NEAR(wrapAngle(hero.angles.y - c.yaw), 0.0f, 1e-5f);
        EXPECT_EQ(hero.yawDelta, 0.0f);
    }
}

TEST_F(StateRuleTest, SurpriseAttackStrikesInItsWindowAndPlaysItsSoundOnce) {
    neutral();
    Heroine& hero = *heroine;
    // No sound is playing yet, so the first run has to start one. The handle it leaves behind is
    // what holds the second run back.
    hero.surpriseSoundHandle = 0;
    SHeroFrame frame = runRule(84, 25.0f);
    EXPECT_THAT(sounds.played, ElementsAre("kessa-surprise.wav @ 3"));
    EXPECT_EQ(hero.surpriseSoundHandle, sounds.lastHandle);
    EXPECT_FALSE(frame.changeAllowed);
    EXPECT_EQ(hero.bodyTurnMode, 4);
    EXPECT_EQ(frame.movementMode, 4);
    EXPECT_TRUE(frame.noLook);
    // Its sound still plays: not started again; past 3.86 the attack may change.
    hero.bodyTurnMode = 0;
    // Run on without neutral() and without clearing the recorder, so the sound of the first run
    // still counts. Frame 39 reads as 3.9 and so lies just past the limit.
    frame = runRule(84, 39.0f);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_TRUE(frame.changeAllowed);
    // Past the strike window the rule leaves the body turn alone, and the 0 set before the run is
    // still there.
    EXPECT_EQ(hero.bodyTurnMode, 0);
}

TEST_F(StateRuleTest, HarpoonPullTurnsTowardTheHarpoonOrRumblesWithoutATarget) {
    neutral();
    Heroine& hero = *heroine;
    // neutral() takes the player's control away from every character. The rumble needs her to be
    // the one the player steers.
    gGame->playerControl.character = &hero;
    SHeroFrame frame = runRule(76, 5.0f);
    EXPECT_THAT(herostate::gRumbleTypes, ElementsAre(10));
    EXPECT_FALSE(frame.changeAllowed);
    EXPECT_TRUE(frame.noLook);

    // The tip lies 90 degrees to her right: the turn is capped at 3.5 pi x dt.
    neutral();
    hero.harpoonTarget = &other;
    hero.harpoonState = 4;
    // The chain is reached through a pointer, so the test stops here if the rig gave her none.
    ASSERT_NE(hero.harpoonChain, nullptr);
    hero.harpoonChain->position = {10.0f, 10.0f, 0.0f};
    frame = runRule(76, 5.0f);
    // The tip is a quarter turn away, more than one step may cover, so the yaw change is the cap
    // itself and is positive toward her right.
    EXPECT_NEAR(hero.yawDelta, 3.5f * kPi * kDt, 1e-5f);
    // During the pull the harpoon state must hold; clearing it before the motion's end would end
    // the pull too early.
    EXPECT_EQ(hero.harpoonState, 4);
    // At the motion's end the harpoon state clears.
    frame = runRule(76, 39.0f);
    EXPECT_TRUE(frame.changeAllowed);
    EXPECT_EQ(hero.harpoonState, 0);
}

TEST_F(StateRuleTest, ReelInAtItsEndLetsTheTargetGoAndClearsTheButtons) {
    neutral();
    Heroine& hero = *heroine;
    hero.harpoonTarget = &other;
    hero.harpoonMode = 1;
    hero.harpoonState = 3;
    hero.controls.buttons[0].state = 1;
    hero.controls.buttons[4].state = 1;
    hero.harpoonChain->chainLength = 20.0f;
    // In the middle of the motion the target has not been told anything and no state is asked for.
    // The second run uses the same heroine without a reset, so the difference lies in the motion
    // frame alone.
    SHeroFrame frame = runRule(120, 5.0f);
    EXPECT_THAT(other.harpoonKinds, IsEmpty());
    EXPECT_EQ(frame.requestedState, kNone);
    frame = runRule(120, 39.0f);
    // The target hears of its release as kind 5 in the same run that clears her pointer to it, so
    // it has to be told before the pointer goes.
    EXPECT_THAT(other.harpoonKinds, ElementsAre(5));
    EXPECT_EQ(hero.harpoonTarget, nullptr);
    EXPECT_EQ(hero.harpoonMode, 0);
    EXPECT_EQ(hero.harpoonState, 0);
    // Presses made during the reel-in are dropped at its end, so they do not act in the ready
    // state that follows.
    EXPECT_EQ(hero.controls.buttons[0].state, 0);
    EXPECT_EQ(hero.controls.buttons[4].state, 0);
    EXPECT_EQ(hero.harpoonChain->chainLength, 0.0f);
    EXPECT_EQ(frame.requestedState, 9);
}

TEST_F(StateRuleTest, SpiralKickCarriesHerAlongTheKickAndTakesAContact) {
    neutral();
    Heroine& hero = *heroine;
    // The kick is described by its two ends. The frame's offset is the share of that way covered
    // so far, here out of 20 units along z.
    hero.spiralKickStart = hero.position;
    hero.spiralKickEnd = hero.position + CVector{0.0f, 0.0f, 20.0f};
    // A speed in all three directions is planted, because the rule moves her by the offset and
    // must remove her own motion and gravity.
    hero.velocity = {3.0f, 4.0f, 5.0f};
    hero.controls.buttons[3].state = 1;
    SHeroFrame frame = runRule(79, 5.0f);
    // Halfway (normalized frame 0.5) along her facing.
    EXPECT_NEAR(frame.motionOffset.z, 10.0f, 1e-4f);
    EXPECT_NEAR(frame.motionOffset.x, 0.0f, 1e-4f);
    EXPECT_EQ(frame.gravity, 0.0f);
    EXPECT_EQ(hero.velocity.length(), 0.0f);
    EXPECT_EQ(frame.movementMode, 1);
    EXPECT_EQ(hero.bodyTurnMode, 3);
    EXPECT_FALSE(frame.changeAllowed);
    // The press survives while the kick is in flight; it is cleared when a contact ends the kick,
    // as checked below.
    EXPECT_EQ(hero.controls.buttons[3].state, 1);
    // Past the kick motion's first phase she stays at the kick's end.
    frame = runRule(79, 30.0f);
    // The offset is held at the full 20 and does not run on with the motion.
    EXPECT_NEAR(frame.motionOffset.z, 20.0f, 1e-4f);

    // A contact ends the kick at the contact's corner with its material.
    hero.contactHit = 1;
    hero.contactCorners[0][0] = {1.0f, 2.0f, 3.0f};
    // The ground type of the contact is carried over as the kick's material, which the landing
    // rule then finds on her.
    hero.contactGroundType = GROUND_WOOD;
    hero.airByte = 1;
    frame = runRule(79, 5.0f);
    // The kick's end moves from 20 to the contact corner's z of 3, so she does not travel on
    // through what she hit.
    EXPECT_EQ(hero.spiralKickEnd.z, 3.0f);
    EXPECT_EQ(hero.spiralKickMaterial, GROUND_WOOD);
    EXPECT_EQ(hero.controls.buttons[3].state, 0);
    EXPECT_EQ(hero.airByte, 0);
    // The first run at this same frame 5 did not allow a change, so the permission comes from the
    // contact.
    EXPECT_TRUE(frame.changeAllowed);
}

}  // namespace
