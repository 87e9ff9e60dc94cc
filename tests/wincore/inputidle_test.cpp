// Input idle times, pad directions repeating in menus and the stick stretched to a square.
#include "wincore/inputidle.h"

#include "wincore/gameLink.h"
#include "wincore/keyboard.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// At 0.05 s a poll, 0.2 s is four polls and the 0.35 s repeat delay is seven. It sits at namespace
// scope so that the lambda in SetUp can read it without a capture.
float gFrameStep = 0.05f;

class InputIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controllers, the key table and the menu mode are globals, so whatever one test
        // leaves pressed would reach the next.
        std::memset(gControllers, 0, sizeof(gControllers));
        std::memset(keyDownTable, 0, sizeof(keyDownTable));
        setMenuInputMode(0);
        SGameLink link = {};
        link.realFrameStep = [] { return gFrameStep; };
        setGameLink(link);
        resetControllerIdleTimers();
    }
    void TearDown() override {
        setMenuInputMode(0);
        std::memset(gControllers, 0, sizeof(gControllers));
        std::memset(keyDownTable, 0, sizeof(keyDownTable));
        setGameLink({});
    }
    // One poll with the pad's d-pad direction as last changed.
    void poll(const int32_t h, const int32_t v) {
        gControllers[0].dpadXChange = h;
        gControllers[0].dpadYChange = v;
        advanceControllerIdleTimers();
        mapControllersToKeys();
    }
};

// Four polls of 0.05 s give 0.2 s. The two checks after that zero one source at a time, first the
// pad and then the keyboard, to show that both take part in the minimum.
TEST_F(InputIdleTest, ShortestIdleTimeGrowsWithEveryPoll) {
    gControllers[1].type = kControllerGamePad;
    for (int i = 0; i < 4; ++i) {
        advanceControllerIdleTimers();
    }
    EXPECT_FLOAT_EQ(getShortestIdleTime(), 0.2f);
    gControllers[1].idleTime = 0.0f;  // the pad showed input
    EXPECT_FLOAT_EQ(getShortestIdleTime(), 0.0f);
    keyboardIdleTime = 0.0f;
    gControllers[1].idleTime = 5.0f;
    EXPECT_FLOAT_EQ(getShortestIdleTime(), 0.0f);
}

TEST_F(InputIdleTest, AnUnpolledControllerReportsTheKeyboardIdleTime) {
    // The slot takes over the keyboard's time, 3.0 + 0.05 = 3.05, and its own 99 is dropped. Slot
    // 3 still has the zero type from SetUp and does not count.
    gControllers[2].type = kControllerUnpolled;
    gControllers[2].idleTime = 99.0f;
    keyboardIdleTime = 3.0f;
    advanceControllerIdleTimers();
    EXPECT_FLOAT_EQ(gControllers[2].idleTime, 3.05f);
    EXPECT_FLOAT_EQ(gControllers[3].idleTime, 0.0f) << "empty slots stay still";
}

TEST_F(InputIdleTest, HeldDirectionRepeatsAfterTheFirstDelay) {
    gControllers[0].type = kControllerGamePad;
    setMenuInputMode(1);
    poll(0, 0);  // centred: the repeat delay is armed
    poll(0, 1);
    EXPECT_EQ(keyDownTable[80], 1) << "pressed at once";
    // The menu consumes the key; count the presses that follow while the pad is held.
    int presses = 0;
    float pressTimes[8] = {};
    for (int frame = 1; frame <= 12; ++frame) {
        // With the key cleared before each poll, a 1 afterwards can come only from a new press in
        // that poll.
        keyDownTable[80] = 0;
        poll(0, 1);
        if (keyDownTable[80] == 1 && presses < 8) {
            pressTimes[presses++] = frame * 0.05f;
        }
    }
    // Twelve polls cover 0.6 s, enough for repeats at 0.35, 0.45 and 0.55 s. With fewer presses
    // the times compared below would be unfilled zeros.
    ASSERT_GE(presses, 3);
    // The tolerance is just over one step, so a repeat may fall a poll early or late: the first on
    // poll 6, 7 or 8.
    EXPECT_NEAR(pressTimes[0], 0.35f, 0.051f) << "first repeat after 0.35 s";
    EXPECT_NEAR(pressTimes[1] - pressTimes[0], 0.1f, 0.051f) << "then every 0.1 s";
    poll(0, 0);
    EXPECT_EQ(keyDownTable[80], 0) << "release clears the key";
    EXPECT_EQ(keyDownTable[72], 0);
}

TEST_F(InputIdleTest, SwitchingMenuModeOnWhileHeldPressesAtOnce) {
    gControllers[0].type = kControllerGamePad;
    poll(-1, 0);
    EXPECT_EQ(keyDownTable[75], 0) << "outside menu mode nothing is pressed";
    setMenuInputMode(1);
    poll(-1, 0);
    EXPECT_EQ(keyDownTable[75], 1);
    EXPECT_EQ(keyDownTable[77], 0);
}

TEST_F(InputIdleTest, ButtonsPressEnterAndEscape) {
    gControllers[0].type = kControllerGamePad;
    setMenuInputMode(1);
    gControllers[0].buttons[0] = 1;
    gControllers[0].previousButtons[1] = 1;
    keyDownTable[kKeyEscape] = 1;
    poll(0, 0);
    EXPECT_EQ(keyDownTable[kKeyEnter], 1);
    EXPECT_EQ(keyDownTable[kKeyEscape], 0);
    // Button 0 now looks released, which would clear Enter on a polled pad. The 1 left by the
    // first poll shows that the slot is not mapped at all.
    gControllers[0].type = kControllerUnpolled;
    gControllers[0].buttons[0] = 0;
    gControllers[0].previousButtons[0] = 1;
    poll(0, 0);
    EXPECT_EQ(keyDownTable[kKeyEnter], 1) << "unpolled slots press nothing";
}

TEST_F(InputIdleTest, IdleControllerHasNoInput) {
    SControllerState pad = {};
    pad.type = kControllerGamePad;
    EXPECT_TRUE(isControllerIdle(pad));
    // An axis has to go beyond 0.5 in either direction to count, so 0.5 itself is still idle and
    // -0.6 is not.
    pad.axes[3] = 0.5f;
    EXPECT_TRUE(isControllerIdle(pad));
    pad.axes[3] = -0.6f;
    EXPECT_FALSE(isControllerIdle(pad));
    pad.axes[3] = 0.0f;
    pad.buttons[31] = 1;
    EXPECT_FALSE(isControllerIdle(pad));
    pad.buttons[31] = 0;
    pad.dpadY = -1;
    EXPECT_FALSE(isControllerIdle(pad));
    // The d-pad is still at -1 here, so the type alone makes the slot idle.
    pad.type = kControllerUnpolled;
    EXPECT_TRUE(isControllerIdle(pad));
}

TEST(StretchStickTest, CircleGoesToTheSquare) {
    struct Case {
        float x, y, ex, ey;
    };
    // The expected values are the input times its length over its larger component: (0.3, 0.4) has
    // length 0.5, 0.5 / 0.4 = 1.25, giving (0.375, 0.5). The centre has no larger component to
    // divide by and must stay at zero.
    const Case cases[] = {{0.7071f, 0.7071f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f, -1.0f},
                          {0.3f, 0.4f, 0.375f, 0.5f}};
    for (const Case& c : cases) {
        // The stretch works in place, so it gets copies and the case keeps its input for the
        // failure message.
        float x = c.x;
        float y = c.y;
        stretchStickToSquare(x, y);
        EXPECT_NEAR(x, c.ex, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 1e-3f) << c.x << "," << c.y;
    }
}

}  // namespace
