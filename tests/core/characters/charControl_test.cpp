// The control block: stick classes, button states, presses, clears and control names.
#include "core/characters/charControl.h"

#include "core/characters/character.h"
#include "core/game/game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Codes 1 to 8 are full pushes, counted in eighths from +x towards +y; 9 to 16 are the same
// directions pushed partly, and 0 is no direction. The four-way answers are the odd codes alone.
struct StickCase {
    float x;
    float y;
    int32_t eightWay;
    int32_t fourWay;
};

// The diagonals settle the four-way rule: the longer axis wins, so (0.7, -0.71) is 7 while (0.71,
// -0.7) is 1, and the tie (0.6, 0.6) goes to y as 11. That tie is a partial push at length 0.85,
// while (0.7, 0.71) at 0.997 is full. A NaN on either axis gives 0.
TEST(StickDirectionTest, ClassifiesTheStick) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StickCase cases[] = {
        {0.0f, 0.0f, 0, 0},       {0.001f, 0.0f, 9, 9},    {1.0f, 0.0f, 1, 1},      {0.6f, 0.6f, 10, 11},
        {0.7f, 0.71f, 2, 3},      {-1.0f, 0.0f, 5, 5},     {0.0f, -1.0f, 7, 7},     {0.0f, 1.0f, 3, 3},
        {-0.7f, 0.71f, 4, 3},     {-0.71f, -0.7f, 6, 5},   {0.71f, -0.7f, 8, 1},    {-0.5f, 0.0f, 13, 13},
        {0.3f, -0.4f, 16, 15},    {-0.3f, -0.4f, 14, 15},  {-0.4f, 0.3f, 12, 13},   {0.7f, -0.71f, 8, 7},
        {-0.0f, -1.0f, 7, 7},     {nan, 1.0f, 0, 0},       {0.5f, nan, 0, 0},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stick (" << c.x << ", " << c.y << ")");
        EXPECT_EQ(stickDirection8(c.x, c.y), c.eightWay);
        EXPECT_EQ(stickDirection4(c.x, c.y), c.fourWay);
    }
}

// Full and partial codes lie 8 apart, so 3 becomes 11 and 16 becomes 8. Codes outside 1 to 16,
// such as 17 and -1, must come back unchanged.
TEST(StickDirectionTest, ConvertsBetweenFullAndPartialCodes) {
    struct Case {
        int32_t code;
        int32_t partial;
        int32_t full;
        bool isFull;
    };
    const Case cases[] = {
        {0, 0, 0, false},   {1, 9, 1, true},    {3, 11, 3, true},   {8, 16, 8, true},   {9, 9, 1, false},
        {16, 16, 8, false}, {17, 17, 17, false}, {-1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(toPartialDirection(c.code), c.partial);
        EXPECT_EQ(toFullDirection(c.code), c.full);
        EXPECT_EQ(isFullDirection(c.code), c.isFull);
    }
}

TEST(ControlButtonKeyTest, NamesEveryControl) {
    EXPECT_STREQ(controlButtonKey(0, true), "Blade Attack");
    EXPECT_STREQ(controlButtonKey(4, true), "Harpoon/Bite");
    EXPECT_STREQ(controlButtonKey(6, true), "Dorid Ored");
    EXPECT_STREQ(controlButtonKey(12, true), "Weapon Mode Reverse");
    EXPECT_STREQ(controlButtonKey(15, true), "???");
    EXPECT_STREQ(controlButtonKey(16, false), "Move Forward");
    EXPECT_STREQ(controlButtonKey(23, false), "Turn Right");
    EXPECT_STREQ(controlButtonKey(24, true), "Walk");
    EXPECT_STREQ(controlButtonKey(24, false), "Run");
    EXPECT_STREQ(controlButtonKey(-1, true), "???");
    EXPECT_STREQ(controlButtonKey(kGameButtons, true), "???");
}

TEST(ButtonStateTest, BlockedPressDoesNotRegister) {
    struct Step {
        bool pressed;
        bool blocked;
        int32_t state;
        float held;
    };
    // Held across a clear: nothing until the button is let go and pressed anew; a press already
    // registered keeps counting even while blocked.
    const Step steps[] = {
        {true, true, 0, 0.0f},  {false, true, 0, 0.0f}, {true, false, 1, 0.0f},
        {true, true, 1, 0.25f}, {false, true, 2, 0.25f}, {true, true, 2, 0.25f},
    };
    // One button goes through all the rows, so each row starts from the state the last one left:
    // the frame of the press counts 0, and the next held frame adds its 0.25.
    SButtonState button;
    for (const Step& step : steps) {
        buttonStateUpdate(button, step.pressed, step.blocked, 0.25f);
        EXPECT_EQ(button.state, step.state);
        EXPECT_EQ(button.heldTime, step.held);
        EXPECT_EQ(buttonStateIsHeld(button), step.state == 1);
    }
    buttonStateClear(button);
    EXPECT_EQ(button.state, 0);
    EXPECT_EQ(button.heldTime, 0.0f);
}

// An AI's press: held from this frame whatever the button was, its held time starting over.
TEST(ButtonStateTest, APressIsHeldFromNow) {
    for (const SButtonState before : {SButtonState{0, 0.0f}, SButtonState{1, 2.5f}, SButtonState{2, 1.0f}}) {
        SButtonState button = before;
        buttonStatePress(button);
        EXPECT_TRUE(buttonStateIsHeld(button)) << before.state;
        EXPECT_EQ(button.heldTime, 0.0f) << before.state;
    }
}

// Overrides nothing, so decayWhileSteering runs as CCharacter has it.
class TestControlCharacter : public CCharacter {};

// Each field gets a non-zero value first, since a field the clear passed over would otherwise go
// unnoticed. The first and last buttons are filled to show that the clear reaches both ends of the
// array.
TEST(ClearControlsTest, ZeroesTheWholeBlock) {
    SCharacterControls block;
    block.forward = 1.0f;
    block.strafe = -0.5f;
    block.turn = 0.25f;
    block.look = 0.5f;
    block.zoom = 0.75f;
    block.buttons[0] = {1, 2.0f};
    block.buttons[kGameButtons - 1] = {2, 1.0f};
    block.viewModeRequest = 3;
    CCharacter::clearControls(block);
    EXPECT_EQ(block.forward, 0.0f);
    EXPECT_EQ(block.strafe, 0.0f);
    EXPECT_EQ(block.turn, 0.0f);
    EXPECT_EQ(block.look, 0.0f);
    EXPECT_EQ(block.zoom, 0.0f);
    EXPECT_EQ(block.viewModeRequest, 0);
    for (const SButtonState& button : block.buttons) {
        EXPECT_EQ(button.state, 0);
        EXPECT_EQ(button.heldTime, 0.0f);
    }
}

// Both settings live in the shared gGame, so they are saved and put back around each test.
class DecayWhileSteeringTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedAutoCenter = gGame->autoCenterPitch;
        savedRealStep = gGame->realFrameStep;
        gGame->realFrameStep = 0.125f;
    }
    void TearDown() override {
        gGame->autoCenterPitch = savedAutoCenter;
        gGame->realFrameStep = savedRealStep;
    }
    int32_t savedAutoCenter = 0;
    float savedRealStep = 0.0f;
};

// The threshold lies between 0.9 and 0.95 and is taken for each axis by itself: "walking" pushes
// both axes to 0.9, a length of 1.27, and still does not decay. View mode 2 or any look input in
// the table holds the pitch.
TEST_F(DecayWhileSteeringTest, PitchReturnsToLevelOnlyWhileRunning) {
    struct Case {
        const char* what;
        int32_t autoCenter;
        int32_t viewMode;
        float look;
        float forward;
        float strafe;
        bool decays;
    };
    const Case cases[] = {
        {"running forward", 1, 0, 0.0f, 0.95f, 0.0f, true},
        {"running backward", 1, 1, 0.0f, -1.0f, 0.0f, true},
        {"strafing left", 1, 3, 0.0f, 0.0f, -0.95f, true},
        {"walking", 1, 0, 0.0f, 0.9f, 0.9f, false},
        {"centring off", 0, 0, 0.0f, 1.0f, 0.0f, false},
        {"zoom view", 1, 2, 0.0f, 1.0f, 0.0f, false},
        {"looking", 1, 0, 0.1f, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gGame->autoCenterPitch = c.autoCenter;
        TestControlCharacter character;
        character.viewPitch = 0.5f;
        character.controls.viewModeRequest = c.viewMode;
        character.controls.look = c.look;
        character.controls.forward = c.forward;
        character.controls.strafe = c.strafe;
        character.decayWhileSteering();
        // 0.5 less 0.5 x 0.125 s x 2.
        EXPECT_EQ(character.viewPitch, c.decays ? 0.375f : 0.5f);
    }
}

}  // namespace
