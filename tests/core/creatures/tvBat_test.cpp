// The bat tied to a home point: set-up, hovering above the heroine, its leash, turning and dying.
#include "tests/core/creatures/TVBatFixture.h"
#include "core/actors/actorProperty.h"
#include "NewerClassVersion.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "support/CInStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/tvbatwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// One step of a thirtieth of a second, in seconds. The tests also use it to work out what a single
// frame should change, such as a speed times kFrame.
constexpr float kFrame = 1.0f / 30.0f;

class TVBatTest : public TVBatFixture {};

// ---------------------------------------------------------------------------------------------
// Construction, set-up and the death state

TEST_F(TVBatTest, ABatWithoutAModelIsSetUpWithoutMotions) {
    // Built by hand rather than through bat(), because the model name has to change between
    // construction and setup().
    CTVBat b;
    b.motion.setModelName("");
    b.setup();
    EXPECT_EQ(b.motion.getMotionList(), nullptr);
    // Even with no motion list, setup() must reach the point where hit points are given.
    EXPECT_GT(b.hitPoints, 0.0f);
}

TEST_F(TVBatTest, ConstructionDrawsItsFlightValuesInTheirRanges) {
    // The flight values vary from bat to bat, so twenty are built; one bat could land inside the
    // ranges by luck. The three speeds may lie up to a tenth either side of 1, 2 and 10, ends
    // included.
    for (int32_t i = 0; i < 20; ++i) {
        CTVBat b;
        EXPECT_STREQ(b.motion.modelName, "bat.dfm");
        EXPECT_GE(b.speed, 0.9f);
        EXPECT_LE(b.speed, 1.1f);
        EXPECT_GE(b.rotSpeed, 1.8f);
        EXPECT_LE(b.rotSpeed, 2.2f);
        EXPECT_GE(b.moveSpeed, 9.0f);
        EXPECT_LE(b.moveSpeed, 11.0f);
        EXPECT_GE(b.hoverOffset, 0.0f);
        EXPECT_LE(b.hoverOffset, 1.0f);
        EXPECT_EQ(b.batState, CTVBat::kFlying);
        EXPECT_FLOAT_EQ(b.maxDistance, 15.0f);
        EXPECT_FLOAT_EQ(b.maxHeight, 5.0f);
        EXPECT_FLOAT_EQ(b.periodicSoundTimerMin, 15.0f);
        EXPECT_FLOAT_EQ(b.periodicSoundTimerMax, 30.0f);
    }
}

TEST_F(TVBatTest, SetUpGivesTenHitPointsASoundPauseAndTheFlyingMotion) {
    CTVBat& b = bat();
    EXPECT_FLOAT_EQ(b.hitPoints, 10.0f);
    EXPECT_GE(b.soundTimer, 15.0f);
    EXPECT_LE(b.soundTimer, 30.0f);
    // The slot is a wide whole number, but flightTarget() uses it modulo 8, so any value from 0 up
    // picks a valid height.
    EXPECT_GE(b.heightSlot, 0);
    EXPECT_LE(b.heightSlot, 32767);
    EXPECT_EQ(b.motion.desiredState, CTVBat::kMotionFlying);
}

TEST_F(TVBatTest, DeathStateByBatState) {
    const struct {
        int32_t batState;
        // States 0 and 1 give their own number. Everything else tried here, unknown and negative
        // values included, gives 2, so a strange state from a mission file counts as dead.
        int32_t deathState;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}, {-1, 2}};
    CTVBat& b = bat();
    for (const auto& c : cases) {
        b.batState = c.batState;
        EXPECT_EQ(b.deathState(), c.deathState) << "state " << c.batState;
    }
}

// ---------------------------------------------------------------------------------------------
// Flight

TEST_F(TVBatTest, ABatThatIsNeverDrawnNeverMovesNorCalls) {
    lookFrom(CVector{32.0f, 10.0f, 400.0f});
    CTVBat& b = bat();
    std::snprintf(b.batSound, sizeof(b.batSound), "bat-squeak.wav");
    // Shorter than one frame of about 0.033 s, so a single counted frame would already set off the
    // sound.
    b.soundTimer = 0.01f;
    heroine(CVector{36.0f, 0.0f, 24.0f});
    const CVector start = b.position;
    for (int32_t i = 0; i < 60; ++i) {
        frame(b, kFrame);
    }
    // Compared exactly, not within a tolerance: sixty frames may not add even a rounding error to
    // the position.
    EXPECT_EQ(b.position.x, start.x);
    EXPECT_EQ(b.position.y, start.y);
    EXPECT_EQ(b.position.z, start.z);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_FLOAT_EQ(b.soundTimer, 0.01f) << "the pause does not run down off screen";
}

TEST_F(TVBatTest, HoversAtOneOfEightHeightsAboveTheHeroine) {
    CTVBat& b = bat();
    TestVictim& her = heroine(CVector{34.0f, 0.0f, 22.0f});
    // Pinning the random part of the hover makes the expected height exact.
    b.hoverOffset = 0.25f;
    // Each entry is (slot % 8 - 4) * 0.5, from -2 for slot 0 to 1.5 for slot 7.
    const float offsets[8] = {-2.0f, -1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f};
    for (int32_t slot = 0; slot < 16; ++slot) {
        // Adding 8000, a multiple of 8, must not change the height, and sixteen slots go round the
        // table twice. Slot 11 gives 8011, which leaves 3, so the target is 4 + 0.25 - 0.5 = 3.75
        // above her.
        b.heightSlot = 1000 * 8 + slot;
        const CVector target = b.flightTarget();
        EXPECT_FLOAT_EQ(target.x, her.position.x);
        EXPECT_FLOAT_EQ(target.z, her.position.z);
        EXPECT_FLOAT_EQ(target.y, her.position.y + 4.0f + 0.25f + offsets[slot % 8]) << "slot " << slot;
    }
}

// The bat's own distance from home decides, not the heroine's: she stands close to home in each
// case. The limits are the constructed 15 for distance and 5 for height, and reaching one exactly
// is enough, so 13 - 8 = 5 turns it back while 4.9 does not.
TEST_F(TVBatTest, TheLeashTakesItHome) {
    const struct {
        const char* what;
        CVector batAt;
        bool home;
    } cases[] = {
        {"near home", {34.0f, 8.0f, 22.0f}, false},
        {"15 away", {32.0f, 8.0f, 35.0f}, true},
        {"5 above", {32.0f, 13.0f, 20.0f}, true},
        {"5 below", {32.0f, 3.0f, 20.0f}, true},
        {"4.9 above", {32.0f, 12.9f, 20.0f}, false},
    };
    const CVector home{32.0f, 8.0f, 20.0f};
    for (const auto& c : cases) {
        CTVBat& b = bat(c.batAt, &home);
        heroine(CVector{33.0f, 0.0f, 21.0f});
        const CVector target = b.flightTarget();
        if (c.home) {
            EXPECT_FLOAT_EQ(target.y, home.y) << c.what;
            EXPECT_FLOAT_EQ(target.z, home.z) << c.what;
        } else {
            // Height is left unchecked here because it depends on the random hover values. The z
            // value tells the targets apart: 21 is hers, 20 is home.
            EXPECT_FLOAT_EQ(target.z, 21.0f) << c.what;
        }
    }
    // No heroine: home.
    gHeroes[0] = nullptr;
    gNumHeroes = 0;
    // At 8 from home this bat is well inside its leash, so the missing heroine is the one reason
    // left for choosing home.
    CTVBat& alone = bat(CVector{40.0f, 8.0f, 20.0f}, &home);
    EXPECT_FLOAT_EQ(alone.flightTarget().x, home.x);
}

TEST_F(TVBatTest, WithTheHeroineBeyondTheLeashItFliesHomeWhileSeeingHer) {
    const CVector home{32.0f, 8.0f, 20.0f};
    CTVBat& b = bat(home, &home);
    // She is 20 from home and the leash is 15, so the bat sets out after her and has to give up on
    // the way.
    heroine(CVector{32.0f, 0.0f, 40.0f});
    float farthest = 0.0f;
    for (int32_t i = 0; i < 600; ++i) {
        frame(b, kFrame);
        farthest = std::max(farthest, (b.position - home).length());
    }
    // The bat moves along its heading while it turns, so it overshoots. The bound allows the
    // leash, one frame's step and 4 more for the turn: about 19.3 at a move speed of 10.
    EXPECT_LT(farthest, 15.0f + b.moveSpeed * kFrame + 4.0f) << "it turns back past the leash";
    // Without this lower bound, a bat that stayed at home would pass.
    EXPECT_GT(farthest, 5.0f) << "it flew toward her";
}

TEST_F(TVBatTest, ItTurnsTowardItsTargetAndBanksIntoTheTurn) {
    const CVector home{32.0f, 8.0f, 20.0f};
    CTVBat& b = bat(home, &home);
    // She is to its right (+x) at its own height less the hover.
    heroine(CVector{40.0f, 8.0f - b.hoverHeight(), 20.0f});
    const CVector before = b.position;
    frame(b, kFrame);
    // The bat faces +z and she is straight along +x, so the full turn is a quarter circle, about
    // 1.571. With a rotSpeed of 2, one frame turns it by 1.571 / 30 * 2, about 0.105, and the roll
    // is about -0.524.
    const float wanted = std::atan2(8.0f, 0.0f);
    EXPECT_NEAR(b.angles.y, wanted * kFrame * b.rotSpeed, 1e-4f);
    EXPECT_NEAR(b.angles.z, -wanted / 3.0f, 1e-4f) << "the roll is set, not added";
    EXPECT_NEAR(b.position.z - before.z, b.moveSpeed * kFrame, 1e-4f) << "it moves along its old heading";
    EXPECT_NEAR(b.flightVelocity.z, b.moveSpeed, 1e-4f);
    frame(b, kFrame);
    EXPECT_GT(b.angles.y, wanted * kFrame * b.rotSpeed);
    // At a rotSpeed of 2 and a move speed of 10, the step forward raises the wanted heading to
    // about 1.612. With 0.105 already turned, 1.508 remains, and the roll shrinks to about 0.503.
    EXPECT_LT(std::fabs(b.angles.z), std::fabs(wanted / 3.0f)) << "a smaller turn banks less";
}

TEST_F(TVBatTest, FrameTimesOfZeroHugeOrNotANumberLeaveItWhole) {
    CTVBat& b = bat();
    heroine(CVector{34.0f, 0.0f, 22.0f});
    frame(b, 0.0f);
    // Once a NaN gets into the position or angles, each later sum keeps it, so one bad frame would
    // lose the bat for good.
    frame(b, std::numeric_limits<float>::quiet_NaN());
    frame(b, -1.0f);
    EXPECT_TRUE(std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z));
    frame(b, 1e6f);
    EXPECT_TRUE(std::isfinite(b.angles.x) && std::isfinite(b.angles.y));
}

// ---------------------------------------------------------------------------------------------
// The periodic sound

TEST_F(TVBatTest, ThePeriodicSoundPlaysOnlyWhenDueNearAndQuiet) {
    const struct {
        const char* what;
        const char* sound;
        bool near;
        bool playing;
        int32_t plays;
    } cases[] = {
        {"due and near", "bat-squeak.wav @ 2", true, false, 1},
        {"listener far", "bat-squeak.wav @ 2", false, false, 0},
        {"still playing", "bat-squeak.wav @ 2", true, true, 0},
        {"no sound", "", true, false, 0},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all the cases, so sounds from the case before must be dropped
        // first.
        sounds.played.clear();
        sounds.listenerNear = c.near;
        sounds.keepPlaying = c.playing;
        CTVBat& b = bat();
        heroine(CVector{34.0f, 0.0f, 22.0f});
        std::snprintf(b.batSound, sizeof(b.batSound), "%s", c.sound);
        // Any handle other than 0 will do; together with keepPlaying it makes the bat's earlier
        // sound count as still running.
        b.batSoundHandle = c.playing ? 77 : 0;
        // Half a frame is left, so the single frame below takes the timer past zero.
        b.soundTimer = kFrame / 2.0f;
        frame(b, kFrame);
        EXPECT_EQ(static_cast<int32_t>(sounds.played.size()), c.plays) << c.what;
        if (c.plays > 0) {
            // The whole text, with its " @ 2" ending, must reach the sound player unchanged.
            EXPECT_EQ(sounds.played[0], c.sound);
            EXPECT_TRUE(sounds.followed[0]) << "the sound follows the bat";
            EXPECT_NE(b.batSoundHandle, 0);
        }
        if (c.sound[0] != '\0') {
            // The timer restarts even when nothing was played, so a bat that was too far away
            // waits a full pause instead of trying again each frame.
            EXPECT_GE(b.soundTimer, 15.0f) << c.what << ": a new pause in every case";
        } else {
            EXPECT_FLOAT_EQ(b.soundTimer, kFrame / 2.0f) << "an empty sound does not count down";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Damage and the fall

TEST_F(TVBatTest, ShotDownItKeepsItsFlightVelocityAndFallsToTheFloor) {
    CTVBat& b = bat(CVector{32.0f, 12.0f, 20.0f});
    heroine(CVector{34.0f, 0.0f, 24.0f});
    // One frame of flight is needed first, so that there is a flight velocity for the fall to take
    // over.
    frame(b, kFrame);
    const CVector velocity = b.flightVelocity;
    // The character's own hit effects may spray too: the bat's burst is the one of ten drops.
    const auto bursts = [&] {
        return std::count_if(gore.sprayList.begin(), gore.sprayList.end(), [](const GoreRecorder::SSpray& spray) {
            return spray.count == 10 && spray.bloodType == 1 && spray.direction.length() == 0.0f;
        });
    };
    // Ten hit points less 4 leave 6, and the next shot takes exactly those 6: reaching zero is
    // enough to bring it down.
    shoot(b, 4.0f);
    EXPECT_EQ(b.batState, CTVBat::kFlying);
    EXPECT_EQ(bursts(), 0);
    shoot(b, 6.0f);
    EXPECT_EQ(b.batState, CTVBat::kFalling);
    EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
    EXPECT_EQ(b.deathState(), 1);
    EXPECT_EQ(b.motion.desiredState, CTVBat::kMotionIdle);
    EXPECT_EQ(bursts(), 1);

    const CVector from = b.position;
    const float roll = b.angles.z;
    b.process(kFrame);
    // Only x and z are compared with the flight velocity, since y also changes through the fall
    // itself.
    EXPECT_NEAR(b.position.x - from.x, velocity.x * kFrame, 1e-4f) << "the fall starts from the flight";
    EXPECT_NEAR(b.position.z - from.z, velocity.z * kFrame, 1e-4f);
    // The roll grows by twice rotSpeed per second, about 0.133 in this frame at a rotSpeed of 2.
    EXPECT_NEAR(b.angles.z - roll, 2.0f * kFrame * b.rotSpeed, 1e-5f) << "it spins";
    // The limit of 120 frames, 4 seconds, makes a bat that does not land fail the checks below
    // instead of hanging the test.
    for (int32_t i = 0; i < 120 && b.batState == CTVBat::kFalling; ++i) {
        b.process(kFrame);
    }
    EXPECT_EQ(b.batState, CTVBat::kDown);
    EXPECT_EQ(b.deathState(), 2);
    EXPECT_GE(b.position.y, 0.0f);
    EXPECT_LT(b.position.y, 0.1f) << "it lies on the floor";
    const CVector lying = b.position;
    for (int32_t i = 0; i < 30; ++i) {
        frame(b, kFrame);
    }
    EXPECT_FLOAT_EQ(b.position.y, lying.y) << "down, it stays";
}

TEST_F(TVBatTest, ShotWhileDownItFallsAgainAndLandsAgain) {
    CTVBat& b = bat(CVector{32.0f, 6.0f, 20.0f});
    shoot(b, 20.0f);
    for (int32_t i = 0; i < 120 && b.batState == CTVBat::kFalling; ++i) {
        b.process(kFrame);
    }
    ASSERT_EQ(b.batState, CTVBat::kDown);
    // The bat has no hit points left, yet a blow still sends it back to falling. The fall time
    // must restart from zero, or the second fall would inherit time from the first.
    shoot(b, 1.0f);
    EXPECT_EQ(b.batState, CTVBat::kFalling);
    EXPECT_FLOAT_EQ(b.fallTime, 0.0f);
    for (int32_t i = 0; i < 60 && b.batState == CTVBat::kFalling; ++i) {
        b.process(kFrame);
    }
    EXPECT_EQ(b.batState, CTVBat::kDown) << "the floor under it stops the second fall";
    EXPECT_GE(b.position.y, 0.0f) << "never through the floor";
}

TEST_F(TVBatTest, AFallThatMeetsNothingEndsAfterTenSeconds) {
    // Outside the level nothing is hit.
    CTVBat& b = bat(CVector{-5000.0f, 8.0f, -5000.0f});
    shoot(b, 10.0f);
    int32_t frames = 0;
    while (b.batState == CTVBat::kFalling && frames < 1000) {
        // Half a second is exact in binary, so the sum has no rounding. After 20 steps the fall
        // time is 10.0, which is not yet past the limit; step 21 makes it 10.5 and ends the fall.
        b.process(0.5f);
        ++frames;
    }
    EXPECT_EQ(b.batState, CTVBat::kDown);
    EXPECT_EQ(frames, 21) << "past 10 s of falling";
    // No floor holds the bat here, so being down must by itself stop it in mid-air.
    const CVector stopped = b.position;
    b.process(0.5f);
    EXPECT_FLOAT_EQ(b.position.y, stopped.y);
}

TEST_F(TVBatTest, BlowsOfNoAmountTakeNothing) {
    // Plain subtraction would go wrong for the last two: -5 would raise the hit points to 15, and
    // NaN would replace them with NaN.
    const float amounts[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const float amount : amounts) {
        CTVBat& b = bat();
        shoot(b, amount);
        EXPECT_FLOAT_EQ(b.hitPoints, 10.0f) << amount;
        EXPECT_EQ(b.batState, CTVBat::kFlying) << amount;
    }
    CTVBat& b = bat();
    shoot(b, std::numeric_limits<float>::infinity());
    // 10 minus infinity is minus infinity, so an exact 0 shows that hit points are held at zero.
    EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
    EXPECT_EQ(b.batState, CTVBat::kFalling);
}

// ---------------------------------------------------------------------------------------------
// Properties

std::string batBlock(const missionwriter::STVBatProps& props) {
    // The properties are written from the base class down: actor, character, enemy, then bat.
    // Loading reads them in sequence, so a part out of place would shift everything after it.
    missionwriter::CBlock lines;
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
    missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
    missionwriter::tvBatProps(lines, props);
    return missionwriter::actorBlock("CTVBat", "TVBat", lines);
}

std::string loadAndSave(CTVBat& b, const std::string& block) {
    // Class versions noted by an earlier load would otherwise carry over into this one.
    resetLoadedVersions();
    CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
    CBraskActor::load(&b, in);
    COutStreamMemory out;
    CBraskActor::save(&b, out);
    // The length comes from tell(), because the buffer is raw bytes and need not end in a zero.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

TEST_F(TVBatTest, PropertiesLoadAndSaveInTheirOrder) {
    missionwriter::STVBatProps props;
    props.homePos[0] = 3.0f;
    props.homePos[1] = 4.0f;
    props.homePos[2] = 5.0f;
    props.speed = 1.25f;
    props.maxDistance = 22.0f;
    props.maxHeight = 7.0f;
    props.rotSpeed = 3.0f;
    props.moveSpeed = 12.0f;
    props.state = 3;
    props.batSound = "bat-squeak.wav @ 2";
    props.periodicSoundTimerMin = 4.0f;
    props.periodicSoundTimerMax = 6.0f;
    CTVBat b;
    const std::string saved = loadAndSave(b, batBlock(props));
    EXPECT_FLOAT_EQ(b.homePos.y, 4.0f);
    EXPECT_FLOAT_EQ(b.speed, 1.25f);
    EXPECT_FLOAT_EQ(b.maxDistance, 22.0f);
    EXPECT_FLOAT_EQ(b.maxHeight, 7.0f);
    EXPECT_FLOAT_EQ(b.rotSpeed, 3.0f);
    EXPECT_FLOAT_EQ(b.moveSpeed, 12.0f);
    EXPECT_EQ(b.batState, 3);
    EXPECT_STREQ(b.batSound, "bat-squeak.wav @ 2");
    EXPECT_FLOAT_EQ(b.periodicSoundTimerMin, 4.0f);
    EXPECT_FLOAT_EQ(b.periodicSoundTimerMax, 6.0f);
    EXPECT_EQ(b.deathState(), 2) << "inactive counts as dead";
    CTVBat again;
    // Saving, loading into a fresh bat and saving again must give the same bytes, which also
    // covers properties not checked one by one above.
    EXPECT_EQ(loadAndSave(again, saved), saved);
}

TEST_F(TVBatTest, BadBlocksAreRefused) {
    missionwriter::STVBatProps longSound;
    // A hundred letters need 101 places with the closing zero, one more than the buffer has.
    longSound.batSound = std::string(100, 's');
    // Refusal ends the program with code 1, so the load runs in a child process and the other
    // tests can go on.
    EXPECT_EXIT(
        {
            CTVBat b;
            loadAndSave(b, batBlock(longSound));
        },
        testing::ExitedWithCode(1), testing::HasSubstr("String"))
        << "a sound that does not fit its 100 characters";
    expectNewerClassVersionRefused("CTVBat", 2);
}

}  // namespace
