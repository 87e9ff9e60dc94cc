// The message pump: keys, mouse buttons and devices, Alt+Enter, quitting and the clock.
#include "TestFolder.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/mouse.h"
#include "platform/video.h"
#include "wincore/CWindow.h"
#include "wincore/gameLink.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <type_traits>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using plat::events::Event;
using plat::events::Type;

namespace {

// The main window exists, the input state is fresh and nothing is waiting.
class PumpTest : public ::testing::Test {
protected:
    // Runs once for each suite, including those of the derived fixtures, so creating the window
    // has to succeed when it is asked for again.
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }

    void SetUp() override {
        quitRequested = 0;
        // Neither active nor inactive: the first focus event then counts as a first activation,
        // not as a return from the background.
        appActive = -1;
        pauseWhileInactive = 1;
        appReactivated = 0;
        altEnterEnabled = 1;
        keyCodeMask = kKeyCodeMaskFolded;
        resetRendererBinding();
        // Takes in events left over from an earlier test. The tables, typed keys and mouse state
        // are cleared after it, since those events may have changed them.
        pumpMessages();
        std::memset(keyDownTable, 0, sizeof(keyDownTable));
        std::memset(keyReleasedTable, 0, sizeof(keyReleasedTable));
        clearTypedKeys();
        clearMouseMotion();
        mouseX = 0;
        mouseY = 0;
        // Any value well away from one frame's length will do; it lets a test see that input has
        // reset the timer.
        keyboardIdleTime = 5.0f;
        mouseIdleTime = 5.0f;
    }

    static uint32_t mainId() { return gMainWindow.window->id(); }

    // Fills in the main window when no window is named, so an event that must keep window 0 has to
    // be injected directly. The event is only queued here; pumpMessages handles it.
    static void send(Event event) {
        if (event.windowId == 0) {
            event.windowId = mainId();
        }
        ASSERT_TRUE(plat::events::inject(event));
    }

    static void key(const int32_t code, const bool down, const bool alt = false) {
        Event event;
        event.type = Type::Key;
        event.code = code;
        event.down = down;
        event.alt = alt;
        send(event);
    }

    // For a focus event the down field says whether the program becomes active.
    static void focus(const bool active) {
        Event event;
        event.type = Type::Focus;
        event.down = active;
        send(event);
    }

    static void button(const int32_t which, const bool down, const int32_t x, const int32_t y) {
        Event event;
        event.type = Type::MouseButton;
        event.code = which;
        event.down = down;
        event.x = x;
        event.y = y;
        send(event);
    }

    static void wheel(const int32_t delta) {
        Event event;
        event.type = Type::Wheel;
        event.delta = delta;
        send(event);
    }

    TestFolder folder;  // fatal errors write their log here
    // Declared after the folder because it uses its path; it is also destroyed first, while the
    // folder still exists.
    ScopedCurrentDir inFolder{folder.path()};
};

// A release is held back until the next pump. If it took effect at once, a tap shorter than a
// frame would never be seen in the key table.
TEST_F(PumpTest, KeyPressedAndReleasedWithinOneFrameIsDownForThatFrame) {
    key(30, true);
    key(30, false);
    pumpMessages();
    EXPECT_EQ(keyDownTable[30], 1) << "down after the pump that delivered both";
    // The input reset the timer; the device poll after it adds one frame.
    EXPECT_FLOAT_EQ(keyboardIdleTime, gGameLink.realFrameStep());
    pumpMessages();
    EXPECT_EQ(keyDownTable[30], 0) << "up after the next pump";
}

TEST_F(PumpTest, HeldKeyStaysDownAcrossPumps) {
    key(57, true);
    pumpMessages();
    pumpMessages();
    EXPECT_EQ(keyDownTable[57], 1);
    key(57, false);
    pumpMessages();
    // The first pump takes in the release and the second one puts the key up.
    pumpMessages();
    EXPECT_EQ(keyDownTable[57], 0);
}

TEST_F(PumpTest, ReleasingOneShiftReleasesBoth) {
    key(kKeyLeftShift, true);
    key(kKeyRightShift, true);
    pumpMessages();
    // Only the right key is released, yet both entries must clear, so that no shift is left stuck
    // down.
    key(kKeyRightShift, false);
    pumpMessages();
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyLeftShift], 0);
    EXPECT_EQ(keyDownTable[kKeyRightShift], 0);
}

struct MaskCase {
    int32_t code;  // what the keyboard sends
    int32_t mask;
    int32_t stored;
};

class KeyCodeMaskTest : public PumpTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(KeyCodeMaskTest, StoresTheMaskedCode) {
    const MaskCase c = GetParam();
    keyCodeMask = c.mask;
    key(c.code, true);
    pumpMessages();
    // The whole table is checked, so storing the raw code next to the masked one would also fail.
    for (int32_t code = 0; code < kKeyCodeCount; ++code) {
        EXPECT_EQ(keyDownTable[code], code == c.stored ? 1 : 0) << "code " << code;
    }
}

// The folded mask brings extended codes down by 256, so 328 becomes 72, the code of the key it
// shares a number with. The extended mask keeps 328 as it is, and codes below 256, such as 30, are
// unaffected.
INSTANTIATE_TEST_SUITE_P(Keys, KeyCodeMaskTest,
                         ::testing::Values(MaskCase{kKeyRightCtrl, kKeyCodeMaskFolded, kKeyLeftCtrl},
                                           MaskCase{kKeyRightCtrl, kKeyCodeMaskExtended, kKeyRightCtrl},
                                           MaskCase{328, kKeyCodeMaskFolded, 72},
                                           MaskCase{328, kKeyCodeMaskExtended, 328},
                                           // the menu key folds onto 93, which is kept as 340
                                           MaskCase{349, kKeyCodeMaskFolded, kKeyApplicationStored},
                                           MaskCase{349, kKeyCodeMaskExtended, 349},
                                           MaskCase{30, kKeyCodeMaskExtended, 30}));

TEST_F(PumpTest, AltEnterIsAKeyWhileSwitchingIsOff) {
    altEnterEnabled = 0;
    key(kKeyEnter, true, true);
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyEnter], 1);
}

TEST_F(PumpTest, AltEnterSwitchesModesWithoutRecordingEnter) {
    // Bound first so that the window is able to change modes. The next SetUp undoes the binding.
    ASSERT_EQ(bindNullRenderer(), 1);
    key(kKeyEnter, true, true);
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyEnter], 0);
    EXPECT_EQ(windowModeFlag, 0);
    // A second press with no release between still switches, since every Alt+Enter press event
    // counts. It also brings back window mode, which SetUp does not restore.
    key(kKeyEnter, true, true);
    pumpMessages();
    EXPECT_EQ(windowModeFlag, 1);
    key(kKeyEnter, true);
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyEnter], 1) << "Enter alone is a key";
}

// Ties the number in the event to the bit in mouseButtons and to the code in the key table.
struct ButtonCase {
    int32_t button;
    int32_t bit;
    int32_t code;
};

class MouseButtonTest : public PumpTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MouseButtonTest, ButtonsAreBitsAndKeys) {
    const ButtonCase c = GetParam();
    button(c.button, true, 11, 22);
    pumpMessages();
    EXPECT_EQ(mouseButtons, c.bit);
    EXPECT_EQ(keyDownTable[c.code], 1);
    EXPECT_EQ(mouseX, 11);
    EXPECT_EQ(mouseY, 22);
    EXPECT_FLOAT_EQ(mouseIdleTime, gGameLink.realFrameStep());
    // The button's bit clears in the pump that delivers the release, but its key entry stays down
    // for one pump more, as for keyboard keys. Code that compares the two has to allow for that
    // frame.
    button(c.button, false, 12, 23);
    pumpMessages();
    EXPECT_EQ(mouseButtons, 0);
    EXPECT_EQ(keyDownTable[c.code], 1) << "released keys go up at the next pump";
    pumpMessages();
    EXPECT_EQ(keyDownTable[c.code], 0);
    EXPECT_EQ(mouseX, 12);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseButtonTest,
                         ::testing::Values(ButtonCase{plat::events::kButtonLeft, kMouseButtonLeft, kKeyMouseLeft},
                                           ButtonCase{plat::events::kButtonRight, kMouseButtonRight, kKeyMouseRight},
                                           ButtonCase{plat::events::kButtonMiddle, kMouseButtonMiddle,
                                                      kKeyMouseMiddle},
                                           ButtonCase{plat::events::kButtonExtra1, kMouseButtonExtra1,
                                                      kKeyMouseExtra1},
                                           ButtonCase{plat::events::kButtonExtra2, kMouseButtonExtra2,
                                                      kKeyMouseExtra2}));

TEST_F(PumpTest, WheelKeyIsDownForOneFramePerNotch) {
    wheel(plat::events::kWheelNotch);
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyWheelForward], 1);
    EXPECT_EQ(keyDownTable[kKeyWheelBack], 0);
    EXPECT_EQ(mouseWheel, 120);
    // A wheel has no release event, so an empty pump is enough to put its key up again.
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyWheelForward], 0);
    wheel(-2 * plat::events::kWheelNotch);
    pumpMessages();
    EXPECT_EQ(keyDownTable[kKeyWheelBack], 1);
    // The wheel sum carries on across pumps: 120 from the first turn and -240 from this one leave
    // -120. Only clearMouseMotion sets it back to zero here.
    EXPECT_EQ(mouseWheel, -120);
}

TEST_F(PumpTest, MouseMovesSetThePosition) {
    Event move;
    move.type = Type::MouseMove;
    move.x = 40;
    move.y = 30;
    send(move);
    pumpMessages();
    EXPECT_EQ(mouseX, 40);
    EXPECT_EQ(mouseY, 30);
    EXPECT_FLOAT_EQ(mouseIdleTime, gGameLink.realFrameStep());
}

TEST_F(PumpTest, ClearingMouseMotionKeepsThePosition) {
    mouseWheel = 240;
    mouseMotionX = 3;
    mouseMotionY = -4;
    mouseButtons = 5;
    mouseX = 9;
    clearMouseMotion();
    EXPECT_EQ(mouseWheel, 0);
    EXPECT_EQ(mouseMotionX, 0);
    EXPECT_EQ(mouseMotionY, 0);
    // Held buttons are forgotten along with the motion, though the position stays.
    EXPECT_EQ(mouseButtons, 0);
    EXPECT_EQ(mouseX, 9);
}

TEST_F(PumpTest, SettingTheMousePositionRecordsIt) {
    // The new position can be read at once, without a pump.
    setMousePos(100, 50);
    EXPECT_EQ(mouseX, 100);
    EXPECT_EQ(mouseY, 50);
}

// Characters come from Char events, while Enter and Escape are added from their Key events as 13
// and 27. All share one queue and are read back in the order they arrived.
TEST_F(PumpTest, TypedCharactersAndControlKeysFillTheRing) {
    Event typed;
    typed.type = Type::Char;
    typed.code = 'q';
    send(typed);
    key(kKeyEnter, true);
    key(kKeyEscape, true);
    pumpMessages();
    EXPECT_EQ(waitTypedKey(), 'q');
    EXPECT_EQ(waitTypedKey(), 13);
    EXPECT_EQ(waitTypedKey(), 27);
    EXPECT_FALSE(hasTypedKey());
}

TEST_F(PumpTest, WaitForATypedKeyPumpsUntilOneComes) {
    Event typed;
    typed.type = Type::Char;
    typed.code = 'x';
    send(typed);
    // Nothing has been pumped yet: the wait has to run the pump itself to find the character.
    EXPECT_EQ(waitTypedKey(), 'x');
}

TEST_F(PumpTest, WaitForATypedKeyEndsAtOnceAfterAQuit) {
    quitRequested = 1;
    // Zero stands for no key. Without the check for a quit this call would wait for a character
    // that never comes.
    EXPECT_EQ(waitTypedKey(), 0);
}

TEST_F(PumpTest, WaitForATypedKeyEndsWhenTheWindowCloses) {
    Event close;
    close.type = Type::Close;
    send(close);
    EXPECT_EQ(waitTypedKey(), 0);
    EXPECT_EQ(quitRequested, 1);
}

struct QuitCase {
    const char* name;
    Type type;
};

class QuitTest : public PumpTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitTest, RequestsTheEnd) {
    Event event;
    event.type = GetParam().type;
    // A quit event belongs to no window and keeps id 0. The send helper would replace that with
    // the main window, so the event is injected directly.
    event.windowId = GetParam().type == Type::Quit ? 0 : mainId();
    ASSERT_TRUE(plat::events::inject(event));
    pumpMessages();
    EXPECT_EQ(quitRequested, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuitTest,
                         ::testing::Values(QuitCase{"close", Type::Close}, QuitCase{"quit", Type::Quit}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(PumpTest, TerminationSignalRequestsTheEnd) {
    // By default this signal would end the process, so the test passes only if a handler is
    // already installed. The request is checked after a pump.
    std::raise(SIGTERM);
    pumpMessages();
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(PumpTest, FirstActivationIsNotAReactivation) {
    focus(true);
    pumpMessages();
    EXPECT_EQ(appActive, 1);
    // Only a change from 0 to 1 counts as a reactivation; here the state goes from -1 to 1.
    EXPECT_EQ(appReactivated, 0);
}

TEST_F(PumpTest, ComingBackFromTheBackgroundIsAReactivation) {
    // Left set, it would make the pump that takes in the focus loss wait for an activation that is
    // sent only afterwards.
    pauseWhileInactive = 0;
    focus(true);
    pumpMessages();
    focus(false);
    pumpMessages();
    EXPECT_EQ(appActive, 0) << "with pauseWhileInactive clear the pump returns after one sleep";
    EXPECT_EQ(appReactivated, 0);
    focus(true);
    pumpMessages();
    EXPECT_EQ(appActive, 1);
    EXPECT_EQ(appReactivated, 1);
}

TEST_F(PumpTest, ARepeatedActivationChangesNothing) {
    focus(true);
    pumpMessages();
    // Cleared so that a 1 found below could only come from the second event.
    appReactivated = 0;
    focus(true);
    pumpMessages();
    EXPECT_EQ(appReactivated, 0);
}

// The mouse device started, the back end bound so that the main window can go full screen.
class MouseDeviceTest : public PumpTest {
protected:
    void SetUp() override {
        // The base SetUp comes first because it resets the renderer binding and sets
        // pauseWhileInactive to 1; both are changed again below.
        PumpTest::SetUp();
        pauseWhileInactive = 0;  // the background steps below must not hold the pump
        initInputDevices();
        ASSERT_EQ(bindNullRenderer(), 1);
    }
    void TearDown() override {
        // Window mode is put back while the device and the back end are still there. SetUp does
        // not reset the mode, so later tests depend on this step.
        setMainWindowMode(1);
        killInputDevices();
        // Later tests draw in software unless they bind a back end themselves.
        resetRendererBinding();
        PumpTest::TearDown();
    }

    // Motion the mouse reports while the pointer stands at the frame's right edge.
    static void moveAtTheRightEdge(const int32_t dx, const int32_t dy) {
        Event move;
        move.type = Type::MouseMove;
        // The position is the same in every event, so motion worked out from positions would be
        // zero. Only dx and dy carry the movement.
        move.x = screenWidth - 1;
        move.y = 10;
        move.dx = dx;
        move.dy = dy;
        send(move);
    }
};

TEST_F(MouseDeviceTest, FullScreenMotionKeepsSummingPastTheEdge) {
    setMainWindowMode(0);
    ASSERT_EQ(windowModeFlag, 0);
    EXPECT_TRUE(plat::mouse::relativeMode()) << "full screen holds the pointer and reports raw motion";
    for (int32_t i = 0; i < 5; ++i) {
        moveAtTheRightEdge(40, -3);
    }
    pumpMessages();
    // Five events of 40 and -3 add up to 200 and -15, although the pointer never left the edge.
    EXPECT_EQ(mouseMotionX, 200);
    EXPECT_EQ(mouseMotionY, -15);
    moveAtTheRightEdge(7, 0);
    pumpMessages();
    EXPECT_EQ(mouseMotionX, 207) << "the sums go on across pumps";
}

// The pointer is held only while three things are true together: full screen, not in the
// background, and the mouse device running. Each step below takes one away and, except for the
// last, gives it back.
TEST_F(MouseDeviceTest, TheWindowAndTheBackgroundFreeThePointer) {
    EXPECT_FALSE(plat::mouse::relativeMode()) << "window mode";
    setMainWindowMode(0);
    EXPECT_TRUE(plat::mouse::relativeMode());
    focus(false);
    pumpMessages();
    EXPECT_FALSE(plat::mouse::relativeMode()) << "in the background";
    focus(true);
    pumpMessages();
    EXPECT_TRUE(plat::mouse::relativeMode()) << "back in the foreground";
    setMainWindowMode(1);
    EXPECT_FALSE(plat::mouse::relativeMode()) << "back in window mode";
    setMainWindowMode(0);
    // TearDown calls this a second time, so stopping devices that are already stopped has to be
    // harmless.
    killInputDevices();
    EXPECT_FALSE(plat::mouse::relativeMode()) << "without the mouse device";
}

// While in the background the pump only returns once the program is active again (or quits).
void resumeLater(std::atomic<bool>* const resumed, const Event event) {
    plat::clock::sleepFor(0.05);
    // Set before the event is injected. A pump released by that event then finds the flag set, and
    // a pump that returned too early most likely finds it clear.
    resumed->store(true);
    plat::events::inject(event);
}

TEST_F(PumpTest, BackgroundWaitHoldsUntilTheProgramIsActiveAgain) {
    focus(true);
    pumpMessages();
    focus(false);
    Event back;
    back.type = Type::Focus;
    // The helper injects the event directly, so the window id has to be filled in here.
    back.windowId = mainId();
    back.down = true;
    std::atomic<bool> resumed{false};
    std::thread helper(resumeLater, &resumed, back);
    pumpMessages();
    // The flag lives on this stack and the helper holds a pointer to it, so the thread must end
    // before the test does.
    helper.join();
    EXPECT_TRUE(resumed.load()) << "the pump returned while the program was still in the background";
    EXPECT_EQ(appActive, 1);
    EXPECT_EQ(appReactivated, 1);
}

TEST_F(PumpTest, BackgroundWaitEndsOnAQuitRequest) {
    focus(false);
    Event close;
    close.type = Type::Close;
    close.windowId = mainId();
    std::atomic<bool> resumed{false};
    std::thread helper(resumeLater, &resumed, close);
    pumpMessages();
    helper.join();
    EXPECT_TRUE(resumed.load());
    // The quit ends the wait without making the program active.
    EXPECT_EQ(appActive, 0);
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(PumpTest, KeysTypedIntoAnotherWindowReachTheKeyTable) {
    pauseWhileInactive = 0;  // on a real display the new window may take the focus
    CWindow other(640, 480);
    const SWindowCreateRecord record = {kWindowExStyleAppWindow, 0, "Veltmoor", "other", 0, 0, 200, 100,
                                        nullptr, nullptr, nullptr, 0};
    ASSERT_NE(other.create(record), nullptr);
    Event event;
    event.type = Type::Key;
    event.code = 45;
    event.down = true;
    // The key table is shared by all windows: a key sent to this second window must appear there
    // as if the main window had received it.
    event.windowId = other.window->id();
    ASSERT_TRUE(plat::events::inject(event));
    pumpMessages();
    other.destroy();
    EXPECT_EQ(keyDownTable[45], 1);
}

// A result other than zero tells the pump that the event is used up; events that are not keys pass
// through.
int32_t consumeKeys(const uint32_t, const Event& event) {
    return event.type == Type::Key ? 1 : 0;
}

TEST_F(PumpTest, HookThatConsumesAnEventEndsItsHandling) {
    // The hook is added in a child process, so it does not stay behind for the tests that follow.
    // Exit code 0 means the key was never recorded, and 2 means it got past the hook.
    EXPECT_EXIT(
        {
            addWindowsMessageHook(consumeKeys);
            key(30, true);
            pumpMessages();
            _exit(keyDownTable[30] == 0 ? 0 : 2);
        },
        ExitedWithCode(0), "");
}

TEST_F(PumpTest, FourthHookIsFatal) {
    // Three hooks fit. The fourth must end the process with code 1 and the message on the error
    // output, and the child process keeps that from ending the test run.
    EXPECT_EXIT(
        {
            addWindowsMessageHook(consumeKeys);
            addWindowsMessageHook(consumeKeys);
            addWindowsMessageHook(consumeKeys);
            addWindowsMessageHook(consumeKeys);
        },
        ExitedWithCode(1), HasSubstr("addWindowsMessageHook - too many!"));
}

// At 1,179,648 ticks a second a 32-bit count wraps after about an hour: tick values are 64-bit.
static_assert(std::is_same_v<decltype(getTicks()), int64_t>);

TEST(ClockTest, NeverGoesBack) {
    int64_t previous = getTicks();
    for (int i = 0; i < 100000; ++i) {
        const int64_t now = getTicks();
        // Equal values are allowed, as two calls can fall within the same tick.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(ClockTest, CountsTicksOfTheRightLength) {
    const int64_t start = getTicks();
    plat::clock::sleepFor(0.05);
    const int64_t elapsed = getTicks() - start;
    // Only a lower bound is checked, because a sleep may last longer than asked. The division
    // gives 1,179,648 / 20 = 58,982, rounded down.
    EXPECT_GE(elapsed, kTicksPerSecond / 20) << "a 50 ms sleep is at least 58,982 ticks";
}

TEST(ClockTest, IsTheSameTimeOnEveryThread) {
    int64_t fromOther = 0;
    // Starting and joining the thread puts its reading between these two, so a clock kept
    // separately for each thread would fall outside the limits.
    const int64_t before = getTicks();
    std::thread other([&fromOther] { fromOther = getTicks(); });
    other.join();
    const int64_t after = getTicks();
    EXPECT_GE(fromOther, before);
    EXPECT_LE(fromOther, after);
}

}  // namespace
