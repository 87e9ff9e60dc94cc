// The player's controls: walk and run, keys, mouse, pad axes and buttons into the control block.
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/characters/hero.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/world/vcr.h"
#include "engine/2d.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Control numbers and their default keys.
constexpr int32_t kJump = 3;
constexpr int32_t kNormalVision = 7;
constexpr int32_t kAuraVision = 8;
constexpr int32_t kExtrudedVision = 9;
constexpr int32_t kDilatedVision = 10;
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeySpace = 57;
// Indexed by control number minus kNormalVision, so the order follows the controls and not the
// keyboard. Extruded Vision, control 9, takes entry 2, code 3, which is the 2 key.
constexpr int32_t kKeyVision[4] = {2, 4, 3, 5};  // keys 1, 3, 2, 4
constexpr int32_t kPadDpadLeft = 28;
constexpr int32_t kPadDpadUp = 30;

// A hero of another class than the heroine's.
class TestHero : public CHero {
public:
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
};

// Some tests run a whole frame through playerControls, with its gates, vision buttons and zoom
// handling; others call one reader directly. Both routes write into heroine.controls, which
// carries over between frames until a reset.
class PlayerControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game, heroes and pads are globals shared with other tests, so they are saved before
        // the first change. Copying the whole game lets tests change bindings and flags freely.
        savedGame = *gGame;
        savedHeroes[0] = gHeroes[0];
        savedHeroes[1] = gHeroes[1];
        std::memcpy(savedControllers, gControllers, sizeof savedControllers);
        std::memset(gControllers, 0, sizeof gControllers);
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        // The heroine goes in before resetInput below, because the reset reaches the control
        // blocks through gHeroes.
        gHeroes[0] = &heroine;
        gHeroes[1] = nullptr;
        heroine.playerIndex = 0;
        heroine.zoomAvailable = 1;
        heroine.slowMoAvailable = 1;
        gGame->gameControl = 0;
        gGame->alwaysRun = 1;
        // At this step a movement key reaches full deflection within one frame, so tests that are
        // not about the ramp can expect 1.0 at once. heldTime grows by the same 0.05.
        gGame->frameStep = 0.05f;
        gGame->controllerIndex = 0;
        cursorRecentring = 0;
        menuPage = 0;
        gGame->resetInput(false);
    }
    void TearDown() override {
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        gGame->resetInput(false);
        *gGame = savedGame;
        // The heroine is a member of the fixture and dies with it, so the global must stop
        // pointing at her here.
        gHeroes[0] = savedHeroes[0];
        gHeroes[1] = savedHeroes[1];
        std::memcpy(gControllers, savedControllers, sizeof savedControllers);
        cursorRecentring = 1;
        menuPage = 0;
    }

    // One frame of the player's keyboard with these keys down.
    void frameWithKeys(std::initializer_list<int32_t> keys) {
        // The table is rebuilt from nothing, so a key left out of the list counts as released. The
        // same key in two calls running is a key held down.
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        for (const int32_t key : keys) {
            gKeySource->pressKey(key);
        }
        gGame->playerControls();
    }

    // One pad poll: the raw state of the buttons down now, the last poll's raw state kept, the
    // latched flag following each change.
    static void poll(std::initializer_list<int32_t> buttons) {
        SControllerState& pad = gControllers[0];
        // Has to come before the clear, or a held button would look newly pressed.
        std::copy(std::begin(pad.buttons), std::end(pad.buttons), std::begin(pad.previousButtons));
        std::fill(std::begin(pad.buttons), std::end(pad.buttons), 0);
        for (const int32_t b : buttons) {
            pad.buttons[b] = 1;
        }
        for (int32_t b = 0; b < kControllerButtons; ++b) {
            // A button down for two polls sets the flag to 1 on the first and leaves it alone on
            // the second. If a reset clears the flag in between, holding the button does not set
            // it again.
            if (pad.buttons[b] != pad.previousButtons[b]) {
                pad.buttonChanges[b] = pad.buttons[b];
            }
        }
    }

    SCharacterControls& controls() { return heroine.controls; }

    CGame savedGame;
    CBraskActor* savedHeroes[kMaxHeroes] = {};
    SControllerState savedControllers[kControllerSlots] = {};
    CMainCharacter heroine;
};

// ---- keyboard and mouse ----

TEST_F(PlayerControlsTest, WalkRunAndAlwaysRunSetTheSpeedScale) {
    struct Case {
        int32_t alwaysRun;
        bool walkRunHeld;
        float forward;
    };
    // The held key swaps the two speeds, so she runs when exactly one of alwaysRun and the key is
    // set. The other two rows give the walking scale, 0.23.
    const Case cases[] = {{1, true, 0.23f}, {1, false, 1.0f}, {0, true, 1.0f}, {0, false, 0.23f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alwaysRun " << c.alwaysRun << " held " << c.walkRunHeld);
        gGame->resetInput(false);
        gGame->alwaysRun = c.alwaysRun;
        if (c.walkRunHeld) {
            frameWithKeys({kKeyW, kKeyLeftShift});
        } else {
            frameWithKeys({kKeyW});
        }
        EXPECT_FLOAT_EQ(controls().forward, c.forward);
        EXPECT_FLOAT_EQ(controls().strafe, 0.0f);
    }
}

TEST_F(PlayerControlsTest, MovementKeysRampInAndOut) {
    gGame->frameStep = 0.001f;  // ramp 0.1 per frame
    struct Step {
        std::initializer_list<int32_t> keys;
        float strafe;
    };
    // D climbs 0.1 a frame to 0.2. Letting go falls back at the same rate, both keys together hold
    // the value, and A then carries it through zero to -0.1. The last two frames show that the
    // fall stops at zero without overshooting.
    const Step steps[] = {
        {{kKeyD}, 0.1f}, {{kKeyD}, 0.2f}, {{}, 0.1f}, {{kKeyA, kKeyD}, 0.1f}, {{kKeyA}, 0.0f}, {{kKeyA}, -0.1f}, {{}, 0.0f},
        {{}, 0.0f},
    };
    int32_t frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(frame++);
        frameWithKeys(s.keys);
        EXPECT_NEAR(controls().strafe, s.strafe, 1e-5f);
    }
    // At the rate above this is a step of 50 per frame, far past the range, so the clamp has to
    // hold strafe at -1.
    gGame->frameStep = 0.5f;
    for (int32_t i = 0; i < 3; ++i) {
        frameWithKeys({kKeyA});
    }
    EXPECT_FLOAT_EQ(controls().strafe, -1.0f) << "the ramp stops at full deflection";
}

TEST_F(PlayerControlsTest, MouseMotionIsPushedOutAndScaled) {
    gGame->frameStep = 0.125f;  // the per-frame scale then cancels
    gGame->mouseSensitivityX = 2.0f;
    struct Case {
        int32_t motionX;
        int32_t motionY;
        int32_t invertLook;
        float turn;
        float look;
    };
    // Motion is first moved five counts away from zero, then scaled. Turn is 0.01 per count times
    // the sensitivity: 7 becomes 12 and gives 12 * 0.01 * 2 = 0.24. Look is 0.00625 per count,
    // negated while the flag is 0: -3 becomes -8 and gives 0.05. Zero is not pushed out, or a
    // still mouse would turn the view.
    const Case cases[] = {
        {1, 1, 0, 0.12f, -0.0375f},    // one count turns like six
        {7, -3, 0, 0.24f, 0.05f},      // 12 and -8 counts
        {-3, 2, 1, -0.16f, 0.04375f},  // look inverted
        {0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "motion " << c.motionX << ", " << c.motionY);
        gGame->invertAxis[3] = c.invertLook;
        mouseMotionX = c.motionX;
        mouseMotionY = c.motionY;
        gGame->readKeyboardMouse(controls());
        EXPECT_FLOAT_EQ(controls().turn, c.turn);
        EXPECT_FLOAT_EQ(controls().look, c.look);
        EXPECT_EQ(mouseMotionX, 0);
        EXPECT_EQ(mouseMotionY, 0);
    }
}

TEST_F(PlayerControlsTest, MouseForwardAndStickUpLookTheSameWay) {
    // Under either look style (0 "Inverted", 1 "Normal") the mouse pushed forward and the look
    // stick pushed up tilt the view the same way.
    for (const int32_t style : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "invert flag " << style);
        // One flag serves both devices. The mouse motion of -12 and the stick value of -0.8 are
        // both negative: flag 0 turns them into a positive look, flag 1 leaves them negative.
        gGame->invertAxis[3] = style;
        mouseMotionY = -12;  // forward: the pointer moves up the screen
        gGame->readKeyboardMouse(controls());
        const float mouseLook = controls().look;
        std::fill(std::begin(gControllers[0].axes), std::end(gControllers[0].axes), 0.0f);
        gControllers[0].axes[gGame->gamepadAxis[3]] = -0.8f;  // stick up
        gGame->readGamepad(controls(), 0);
        const float stickLook = controls().look;
        ASSERT_NE(mouseLook, 0.0f);
        ASSERT_NE(stickLook, 0.0f);
        EXPECT_EQ(mouseLook > 0.0f, stickLook > 0.0f) << "mouse " << mouseLook << ", stick " << stickLook;
        // "Normal" looks up (negative look tilts the view toward the sky) on both.
        EXPECT_EQ(stickLook < 0.0f, style == 1);
    }
}

TEST_F(PlayerControlsTest, APausedFrameKeepsTheMouseTurn) {
    gGame->frameStep = 0.125f;
    mouseMotionX = 1;
    gGame->readKeyboardMouse(controls());
    // The first read left a turn of 0.06, six counts at 0.01. With a frame step of zero the reader
    // keeps that turn, and the 20 counts are dropped instead of jumping the view on the next
    // running frame.
    gGame->frameStep = 0.0f;
    mouseMotionX = 20;
    gGame->readKeyboardMouse(controls());
    EXPECT_FLOAT_EQ(controls().turn, 0.06f);
    EXPECT_EQ(mouseMotionX, 0) << "the motion is still used up";
}

TEST_F(PlayerControlsTest, KeyButtonsPressHoldAndRelease) {
    frameWithKeys({kKeySpace});
    // State 1 is down and 2 is let go. The press frame starts heldTime at zero, and the next frame
    // with the key still down adds frameStep.
    EXPECT_EQ(controls().buttons[kJump].state, 1);
    EXPECT_FLOAT_EQ(controls().buttons[kJump].heldTime, 0.0f);
    frameWithKeys({kKeySpace});
    EXPECT_EQ(controls().buttons[kJump].state, 1);
    EXPECT_FLOAT_EQ(controls().buttons[kJump].heldTime, 0.05f);
    frameWithKeys({});
    EXPECT_EQ(controls().buttons[kJump].state, 2);
    frameWithKeys({kKeySpace});
    EXPECT_EQ(controls().buttons[kJump].state, 1);

    // The alternate key of Weapon Attack (Enter), and a binding outside the key table.
    gGame->keyButton[1] = 4000;
    frameWithKeys({kKeyEnter});
    EXPECT_EQ(controls().buttons[1].state, 1);
}

TEST_F(PlayerControlsTest, AKeyHeldThroughAResetPressesAgain) {
    frameWithKeys({kKeySpace});
    // The next frame finds the key down with no record of it having been down before, so it reads
    // as a fresh press. A held pad button behaves differently: after a reset it gives nothing
    // until it is released.
    gGame->resetInput(true);
    EXPECT_EQ(controls().buttons[kJump].state, 0);
    frameWithKeys({kKeySpace});
    EXPECT_EQ(controls().buttons[kJump].state, 1) << "the previous key table was cleared";
    EXPECT_FLOAT_EQ(controls().buttons[kJump].heldTime, 0.0f);
}

TEST_F(PlayerControlsTest, RecentringPutsThePointerAtTheScreenCentre) {
    mouseX = 3;
    mouseY = 4;
    gGame->readKeyboardMouse(controls());
    EXPECT_EQ(mouseX, 3) << "without the flag the pointer stays";
    cursorRecentring = 1;
    gGame->readKeyboardMouse(controls());
    EXPECT_EQ(mouseX, screenWidth / 2);
    EXPECT_EQ(mouseY, screenHeight / 2);
    mouseX = 3;
    gGame->resetInput(true);
    EXPECT_EQ(mouseX, screenWidth / 2);
    mouseX = 3;
    gGame->gameControl = 1;
    gGame->resetInput(true);
    EXPECT_EQ(mouseX, 3) << "the pad scheme leaves the pointer alone";
}

// ---- game pad ----

TEST_F(PlayerControlsTest, PadAxesFollowTheCurves) {
    gGame->mouseSensitivityX = 2.0f;
    gGame->mouseSensitivityY = 3.0f;
    struct Case {
        int32_t axis;  // pad axis of the default assignment: 0 strafe, 1 forward, 2 turn, 3 look
        float value;
        int32_t viewModeRequest;
        float* (*field)(SCharacterControls&);
        float expected;
    };
    const auto strafe = [](SCharacterControls& b) { return &b.strafe; };
    const auto forward = [](SCharacterControls& b) { return &b.forward; };
    const auto turn = [](SCharacterControls& b) { return &b.turn; };
    const auto look = [](SCharacterControls& b) { return &b.look; };
    // Look has a dead zone of 0.05, with the rest stretched back to the full range: 0.5 becomes
    // 0.45 / 0.95 = 0.474, whose fourth power is about 0.0503.
    const float deadZoned = 0.45f / 0.95f;
    const float once = deadZoned * deadZoned * deadZoned * deadZoned;
    // The plain curve is the fourth power with the sign kept, so 0.5 gives 0.0625; turn and look
    // are then multiplied by their sensitivities. Forward is negated, as a stick pushed forward
    // reads negative. Look normally takes the dead zone and then the curve twice, which makes half
    // a push about 0.00002. In view mode 2 it takes the plain curve once.
    const Case cases[] = {
        {2, 0.5f, 0, turn, 0.0625f * 2.0f},
        {2, -1.0f, 0, turn, -2.0f},
        {1, -0.5f, 0, forward, 0.0625f},
        {0, 0.5f, 0, strafe, 0.0625f},
        {3, -0.5f, 0, look, -once * once * once * once * 3.0f},  // inverted by default
        {3, -0.5f, 2, look, -0.0625f * 3.0f},
        {3, 0.04f, 0, look, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " at " << c.value << " mode " << c.viewModeRequest);
        std::fill(std::begin(gControllers[0].axes), std::end(gControllers[0].axes), 0.0f);
        gControllers[0].axes[c.axis] = c.value;
        controls().viewModeRequest = c.viewModeRequest;
        // A leftover value that the reader must clear, or an old zoom input would carry on.
        controls().zoom = 0.7f;
        gGame->readGamepad(controls(), 0);
        EXPECT_NEAR(*c.field(controls()), c.expected, 1e-7f);
        EXPECT_FLOAT_EQ(controls().zoom, 0.0f);
    }
    EXPECT_NEAR(once, 0.0503f, 1e-4f);
}

TEST_F(PlayerControlsTest, PadInversionAndUnassignedAxes) {
    std::fill(std::begin(gControllers[0].axes), std::end(gControllers[0].axes), 0.5f);
    std::fill(std::begin(gGame->invertAxis), std::end(gGame->invertAxis), 1);
    gGame->readGamepad(controls(), 0);
    EXPECT_FLOAT_EQ(controls().strafe, -0.0625f);
    EXPECT_FLOAT_EQ(controls().forward, 0.0625f);
    EXPECT_FLOAT_EQ(controls().turn, -0.0625f);
    // Slots and axes are numbered differently: slot 2 is turn, and slot 0 is forward, though by
    // default it reads axis 1. That is why forward drops to zero below.
    gGame->gamepadAxis[2] = -1;
    gGame->gamepadAxis[0] = 9;  // out of range: reads as no axis
    gGame->readGamepad(controls(), 0);
    EXPECT_FLOAT_EQ(controls().turn, 0.0f);
    EXPECT_FLOAT_EQ(controls().forward, 0.0f);
}

TEST_F(PlayerControlsTest, PadButtonsRegisterOnlyOnThePollTheyWentDown) {
    gGame->gameControl = 1;
    const int32_t jumpButton = gGame->gamepadButton[kJump];
    poll({jumpButton});
    gGame->playerControls();
    EXPECT_EQ(controls().buttons[kJump].state, 1);
    // No new press on this poll, but the latched flag is still up and keeps the button down, which
    // adds one frame step to heldTime.
    poll({jumpButton});
    gGame->playerControls();
    EXPECT_EQ(controls().buttons[kJump].state, 1);
    EXPECT_FLOAT_EQ(controls().buttons[kJump].heldTime, 0.05f);

    // Held through a reset that keeps the pad buttons: the latched flag still says down, but the
    // cleared block takes no new press while the button was already down.
    gGame->resetInput(true);
    poll({jumpButton});
    gGame->playerControls();
    EXPECT_EQ(controls().buttons[kJump].state, 0);

    // Held through a full reset: nothing until released and pressed again.
    gGame->resetInput(false);
    poll({jumpButton});
    gGame->playerControls();
    EXPECT_EQ(controls().buttons[kJump].state, 0);
    poll({});
    gGame->playerControls();
    poll({jumpButton});
    gGame->playerControls();
    EXPECT_EQ(controls().buttons[kJump].state, 1);
}

TEST_F(PlayerControlsTest, ADpadDiagonalSelectsNoVision) {
    gGame->gameControl = 1;
    controls().viewModeRequest = 1;
    poll({kPadDpadUp, kPadDpadLeft});
    gGame->playerControls();
    EXPECT_EQ(controls().viewModeRequest, 1);
    // Up has to be seen going down again. Without this empty poll it would count as held since the
    // diagonal and give no press.
    poll({});
    poll({kPadDpadUp});
    gGame->playerControls();
    EXPECT_EQ(controls().viewModeRequest, 0) << "d-pad up alone is Normal Vision";
}

TEST_F(PlayerControlsTest, APlayerWithoutAPadGetsAClearedBlock) {
    struct Case {
        int32_t player;
        int32_t controllerIndex;
        bool cleared;
    };
    // Player 0 uses the pad named by controllerIndex, so -1 and 7 leave it without one. Player 1
    // keeps its block with controllerIndex at -1, so its pad does not come from that field.
    // Players 2 and -1 get none even with a valid index.
    const Case cases[] = {{0, -1, true}, {0, 7, true}, {2, 0, true}, {-1, 0, true}, {1, -1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "player " << c.player << " controller " << c.controllerIndex);
        gGame->controllerIndex = c.controllerIndex;
        // Unlike resetInput, which keeps the heroine's view-mode request, the clearing for want of
        // a pad wipes the request as well.
        controls().viewModeRequest = 3;
        controls().buttons[kJump].state = 2;
        gGame->readGamepad(controls(), c.player);
        EXPECT_EQ(controls().viewModeRequest == 0, c.cleared);
        EXPECT_EQ(controls().buttons[kJump].state == 0, c.cleared);
    }
}

// ---- vision buttons and the frame's gates ----

TEST_F(PlayerControlsTest, VisionButtonsSetTheViewModeRequest) {
    struct Case {
        int32_t control;
        int32_t zoomAvailable;
        int32_t slowMoAvailable;
        int32_t expected;
    };
    // Controls 7 to 10 ask for modes 0 to 3 in order. Extruded Vision needs zoomAvailable and
    // Dilated Vision needs slowMoAvailable; without them the request stays at the starting 1.
    const Case cases[] = {
        {kNormalVision, 1, 1, 0}, {kAuraVision, 1, 1, 1},     {kExtrudedVision, 1, 1, 2},
        {kExtrudedVision, 0, 1, 1}, {kDilatedVision, 1, 1, 3}, {kDilatedVision, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "control " << c.control << " zoom " << c.zoomAvailable << " slow "
                                          << c.slowMoAvailable);
        gGame->resetInput(false);
        controls().viewModeRequest = 1;
        heroine.zoomAvailable = c.zoomAvailable;
        heroine.slowMoAvailable = c.slowMoAvailable;
        frameWithKeys({kKeyVision[c.control - kNormalVision]});
        EXPECT_EQ(controls().viewModeRequest, c.expected);
        // This holds for the refused rows too, so a press on an unavailable mode cannot take
        // effect later.
        EXPECT_EQ(controls().buttons[c.control].state, 0) << "the press is used up";
        frameWithKeys({});
    }
}

TEST_F(PlayerControlsTest, TheZoomViewTakesTheForwardInput) {
    controls().viewModeRequest = 2;
    // In the zoom view the forward value moves into zoom, and forward, strafe and the jump press
    // are cleared, so she stands still while zooming.
    frameWithKeys({kKeyW, kKeyD, kKeySpace});
    EXPECT_FLOAT_EQ(controls().zoom, 1.0f);
    EXPECT_FLOAT_EQ(controls().forward, 0.0f);
    EXPECT_FLOAT_EQ(controls().strafe, 0.0f);
    EXPECT_EQ(controls().buttons[kJump].state, 0);

    // Dilated Vision pressed in zoom leaves the forward input alone.
    gGame->resetInput(false);
    controls().viewModeRequest = 2;
    // The vision buttons are handled before the zoom view takes its input. By then the mode is
    // already 3, so W still moves her.
    frameWithKeys({kKeyW, kKeyVision[3]});
    EXPECT_EQ(controls().viewModeRequest, 3);
    EXPECT_FLOAT_EQ(controls().forward, 1.0f);
}

TEST_F(PlayerControlsTest, ACharacterOtherThanTheHeroineGetsNoVisionModes) {
    TestHero hero;
    hero.playerIndex = 0;
    gHeroes[0] = &hero;
    // Entry 2 is Extruded Vision: the request stays 0, yet the press is used up. Aura Vision,
    // entry 1, is accepted below.
    frameWithKeys({kKeyVision[2]});
    EXPECT_EQ(hero.controls.viewModeRequest, 0);
    EXPECT_EQ(hero.controls.buttons[kExtrudedVision].state, 0);
    frameWithKeys({kKeyVision[1]});
    EXPECT_EQ(hero.controls.viewModeRequest, 1);
    // hero is local to this test and TearDown resets the input through gHeroes, so the pointer
    // goes back before hero is destroyed.
    gHeroes[0] = &heroine;
}

TEST_F(PlayerControlsTest, GatesBeforeReading) {
    struct Case {
        const char* name;
        void (*set)(CMainCharacter& heroine);
        bool read;     // the keys reached the block
        bool cleared;  // the block was cleared
    };
    // read and cleared are separate because a gate can do neither. Menus and locked input clear
    // the block, so nothing held carries on behind them. Pause, a hero not player-driven, an empty
    // slot and playback leave the block as it was.
    const Case cases[] = {
        {"plain", [](CMainCharacter&) {}, true, false},
        {"menu page", [](CMainCharacter&) { menuPage = 3; }, false, true},
        {"script menu", [](CMainCharacter&) { gScript->menuActive = 1; }, false, true},
        {"paused", [](CMainCharacter&) { gGame->paused = 1; }, false, false},
        {"not player-driven", [](CMainCharacter& h) { h.playerIndex = -1; }, false, false},
        {"no heroine", [](CMainCharacter&) { gHeroes[0] = nullptr; }, false, false},
        {"input locked", [](CMainCharacter&) { gGame->playerInputLocked = 1; }, false, true},
        // The recorded input drives her: a key would let go of a button the recording holds.
        {"played back",
         [](CMainCharacter& h) {
             gVcr.drivenActor = &h;
             gVcr.state = CVcr::kPlaying;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gGame->resetInput(false);
        // A marker on an unrelated control: state 2 survives an ordinary or a skipped frame and
        // turns 0 when the block is cleared.
        controls().buttons[0].state = 2;
        controls().viewModeRequest = 1;
        c.set(heroine);
        frameWithKeys({kKeySpace});
        EXPECT_EQ(controls().buttons[kJump].state == 1, c.read);
        EXPECT_EQ(controls().buttons[0].state == 0, c.cleared);
        EXPECT_EQ(controls().viewModeRequest, 1) << "a reset keeps the view-mode request";
        // Undoes whatever the row's set function changed, so one gate cannot close the next row's
        // frame too.
        menuPage = 0;
        gScript->menuActive = 0;
        gGame->paused = 0;
        gGame->playerInputLocked = 0;
        gVcr.drivenActor = nullptr;
        gVcr.state = CVcr::kIdle;
        heroine.playerIndex = 0;
        gHeroes[0] = &heroine;
    }
}

TEST_F(PlayerControlsTest, ResetClearsEveryHeroAndTheInputState) {
    TestHero second;
    gHeroes[1] = &second;
    second.controls.forward = 1.0f;
    second.controls.viewModeRequest = 2;
    controls().viewModeRequest = 3;
    controls().turn = 0.5f;
    mouseMotionX = 9;
    mouseMotionY = -2;
    gGame->resetInput(true);
    EXPECT_FLOAT_EQ(second.controls.forward, 0.0f);
    // Keeping the request is an exception made for the heroine: the second hero's goes to 0 with
    // the rest of the block, while hers stays 3.
    EXPECT_EQ(second.controls.viewModeRequest, 0);
    EXPECT_FLOAT_EQ(controls().turn, 0.0f);
    EXPECT_EQ(controls().viewModeRequest, 3);
    EXPECT_EQ(mouseMotionX, 0);
    EXPECT_EQ(mouseMotionY, 0);
    gHeroes[1] = nullptr;
}

using PlayerControlsDeathTest = PlayerControlsTest;

TEST_F(PlayerControlsDeathTest, AnUnknownControlSchemeIsFatal) {
    gGame->gameControl = 2;
    // EXPECT_EXIT makes the call in a child process, so the exit does not end the test program.
    // Schemes 0 and 1 are in use above; 2 is the first number past them.
    EXPECT_EXIT(gGame->playerControls(), ExitedWithCode(1), HasSubstr("CGame::playerControls - unknown control type"));
}

}  // namespace
