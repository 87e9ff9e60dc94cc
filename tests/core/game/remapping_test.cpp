// Remapping controls through the menus: keys, buttons, axes, calibration and the defaults.
#include "tests/core/game/MenuFixture.h"

#include "InputDriver.h"
#include "core/game/inivar.h"
#include "core/game/remapping.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>

namespace {

constexpr int32_t kEsc = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyS = 31;
constexpr int32_t kSpace = 57;
constexpr int32_t kJump = 3;
constexpr int32_t kMoveForward = 16;
constexpr int32_t kHarpoon = 4;
constexpr int32_t kCenterView = 2;
// A slot in gamepadAxis and invertAxis, not the number of an axis on the pad.
constexpr int32_t kLookSlot = 3;
constexpr int32_t kAxisPush = 30000;

// Every binding the remapping changes, to compare whole sets at once.
struct SBindings {
    std::array<int32_t, kGameButtons> keys;
    std::array<int32_t, kGameButtons> alternates;
    std::array<int32_t, kGameButtons> buttons;
    std::array<int32_t, kGamepadAxes> axes;
    std::array<int32_t, kGamepadAxes> inverted;
    bool operator==(const SBindings&) const = default;
};

SBindings bindingsOf(const CGame& game) {
    SBindings b{};
    std::copy(std::begin(game.keyButton), std::end(game.keyButton), b.keys.begin());
    std::copy(std::begin(game.alternateKeyButton), std::end(game.alternateKeyButton), b.alternates.begin());
    std::copy(std::begin(game.gamepadButton), std::end(game.gamepadButton), b.buttons.begin());
    std::copy(std::begin(game.gamepadAxis), std::end(game.gamepadAxis), b.axes.begin());
    std::copy(std::begin(game.invertAxis), std::end(game.invertAxis), b.inverted.begin());
    return b;
}

// The control options page, opened from the options as the player reaches it, over a virtual
// pad with the real remapping behind the binding rows.
class RemapTest : public MenuPadTest {
protected:
    void SetUp() override {
        MenuPadTest::SetUp();
        std::vector<SMessageListEntry> entries;
        for (const std::string& key : menuMessageKeys()) {
            entries.push_back({key, translated(key)});
        }
        for (const char* key : {"Push a new key for ", "Push gamepad button for ", "Push gamepad axis for ",
                                "Move forward", "Strafe right", "Turn right", "Look up", "Jump", "Move Forward",
                                "Harpoon/Bite"}) {
            entries.push_back({key, translated(key)});
        }
        // Gives control 5 a name far longer than the prompt buffer, for the test that checks the
        // cut.
        entries.push_back({"Quick Turn", kLongName});
        folder.write("msglist.txt", messageList(entries));
        loadMessages("msglist.txt");
        folder.write("system/kessa.ini", "");
        gMenuServices.runRemapCommand = runRemapCommand;
        // A calibrated pad: the full raw range, centred at rest.
        for (SAxisCalibration& axis : axisCalibration[0]) {
            // Minimum, maximum and centre. Without a calibration the pad list row opens a message
            // instead of the list.
            axis = {0, 65535, 32768};
        }
        setAllAxes(0);
        gGame->gameControl = 0;
        setMenuPage(kPageOptions);
        // Calling the page from the options, rather than setting it directly, gives Escape a page
        // to return to.
        callMenu(kPageControls);
    }

    // One frame with the keys' presses and releases injected as platform events.
    static int32_t frameWithKeys(const std::vector<int32_t>& codes) {
        // A press and its release go in together, so no key is left down for the next frame. An
        // empty list runs a frame without key input, which the pad captures use.
        for (const int32_t code : codes) {
            for (const plat::events::Event& event : InputDriver::press(code)) {
                plat::events::inject(event);
            }
        }
        // The events are pumped before the menu frame, or the keys would be seen a frame late.
        pumpMessages();
        return handleMenuFrame();
    }

    // Selects the command's row and presses Enter on it.
    static void chooseRow(const int32_t command) {
        for (int32_t i = 0; i < menuItemCount; ++i) {
            // Rows are found by command number, since their position depends on the page.
            if (menuItems[i].command == command) {
                menuSelection = i;
                frameWithKeys({kEnter});
                return;
            }
        }
        // This does not stop the test, so callers assert the page they expect next.
        ADD_FAILURE() << "no row with command " << command << " on page " << menuPage;
    }

    // The control scheme row, stepped as the player steps it.
    static void chooseScheme(const bool pad) {
        for (int32_t i = 0; i < menuItemCount; ++i) {
            if (menuItems[i].command == 78) {
                menuSelection = i;
                // Right steps to the pad scheme, 1, and Left back to keyboard and mouse, 0.
                frameWithKeys({pad ? kRight : kLeft});
                return;
            }
        }
        ADD_FAILURE() << "no scheme row on page " << menuPage;
    }

    const std::string kLongName = std::string(600, 'Q');
};

TEST_F(RemapTest, AKeyAButtonAndAnAxisReboundThroughTheListsSurviveTheSettingsFile) {
    chooseRow(75);
    ASSERT_EQ(menuPage, kPageKeyList);
    // Key rows are numbered 84 plus the control, so Jump is 87. Pad button rows start at 110 and
    // axis slots at 136.
    chooseRow(84 + kJump);
    ASSERT_EQ(menuPage, kPageKeyCapture);
    EXPECT_STREQ(menuItems[0].label, (translated("Push a new key for ") + translated("Jump")).c_str());
    frameWithKeys({kEsc});
    EXPECT_EQ(menuPage, kPageKeyList) << "Escape cancels the capture";
    EXPECT_EQ(gGame->alternateKeyButton[kJump], -1);

    chooseRow(84 + kJump);
    // Jump already has Space as its first key, so W goes into the free alternate. A key serves one
    // control at a time, so Move Forward loses it and is left without a key, which brings up the
    // warning when the list is closed.
    frameWithKeys({kKeyW});
    EXPECT_EQ(menuPage, kPageKeyList);
    EXPECT_EQ(gGame->keyButton[kJump], kSpace);
    EXPECT_EQ(gGame->alternateKeyButton[kJump], kKeyW);
    EXPECT_EQ(gGame->keyButton[kMoveForward], kBindingNone) << "W leaves Move Forward, which had no alternate";
    EXPECT_STREQ(menuItems[menuSelection].valueText, formatKeyBindingPair(kSpace, kKeyW)) << "the list is rebuilt";

    frameWithKeys({kEsc});
    EXPECT_EQ(menuPage, kPageNotice);
    EXPECT_STREQ(menuItems[0].label, translated("Warning!\nSome Actions have been left unmapped.").c_str());
    frameWithKeys({kEsc});
    EXPECT_EQ(menuPage, kPageControls);

    chooseScheme(true);
    ASSERT_EQ(gGame->gameControl, 1);
    chooseRow(76);
    ASSERT_EQ(menuPage, kPagePadList);
    chooseRow(110 + kHarpoon);
    ASSERT_EQ(menuPage, kPageButtonCapture);
    EXPECT_STREQ(menuItems[0].label, (translated("Push gamepad button for ") + translated("Harpoon/Bite")).c_str());
    plat::joystick::setVirtualButton(padId, 9, true);
    // One frame with the button down is enough to bind it. It is let go before the next frame, so
    // it cannot act on the list.
    frameWithKeys({});
    plat::joystick::setVirtualButton(padId, 9, false);
    EXPECT_EQ(menuPage, kPagePadList);
    EXPECT_EQ(gGame->gamepadButton[kHarpoon], 9);
    EXPECT_EQ(gGame->gamepadButton[kCenterView], -1) << "the button leaves the control that had it";

    chooseRow(136 + kLookSlot);
    ASSERT_EQ(menuPage, kPageAxisCapture);
    EXPECT_STREQ(menuItems[0].label, (translated("Push gamepad axis for ") + translated("Look up")).c_str());
    // Stick up reads negative, so the slot gets the inversion flag along with the axis. By default
    // axis 1 belongs to slot 0, Move forward, which ends up at -1.
    plat::joystick::setVirtualAxis(padId, 1, -kAxisPush);
    frameWithKeys({});
    plat::joystick::setVirtualAxis(padId, 1, 0);
    EXPECT_EQ(menuPage, kPagePadList);
    EXPECT_EQ(gGame->gamepadAxis[kLookSlot], 1);
    EXPECT_EQ(gGame->invertAxis[kLookSlot], 1) << "up reported as negative";
    EXPECT_EQ(gGame->gamepadAxis[0], -1) << "the axis leaves the slot that had it";

    frameWithKeys({kEsc});
    frameWithKeys({kEsc});
    EXPECT_EQ(menuPage, kPageOptions);
    const SBindings rebound = bindingsOf(*gGame);
    // Wipes the rebound set from memory first, so the comparison passes only if the values were
    // written to the file on the way out and read back.
    gGame->setDefaultControls();
    readMainSettings();
    EXPECT_TRUE(bindingsOf(*gGame) == rebound) << "the bindings come back from the settings file";
}

TEST_F(RemapTest, SeveralInputsInOneCaptureFrameBindNothing) {
    struct SCase {
        const char* name;
        int32_t listCommand;
        int32_t list;
        int32_t command;
        int32_t page;
        // Called with true to put the inputs down and with false to let them go.
        std::function<void(int pad, bool on)> inputs;
    };
    const SCase cases[] = {
        {"two keys", 75, kPageKeyList, 84 + kJump, kPageKeyCapture,
         [](int, const bool on) {
             for (const int32_t code : {kKeyW, kKeyS}) {
                 plat::events::inject(InputDriver::key(code, on));
             }
         }},
        {"two buttons", 76, kPagePadList, 110 + kHarpoon, kPageButtonCapture,
         [](const int pad, const bool on) {
             plat::joystick::setVirtualButton(pad, 8, on);
             plat::joystick::setVirtualButton(pad, 9, on);
         }},
        {"two axes", 76, kPagePadList, 136 + kLookSlot, kPageAxisCapture,
         [](const int pad, const bool on) {
             plat::joystick::setVirtualAxis(pad, 0, on ? kAxisPush : 0);
             plat::joystick::setVirtualAxis(pad, 2, on ? -kAxisPush : 0);
         }},
    };
    for (const SCase& c : cases) {
        const SBindings before = bindingsOf(*gGame);
        // The scheme has to match the list under test: keyboard for the key list, pad for the pad
        // list.
        chooseScheme(c.list == kPagePadList);
        chooseRow(c.listCommand);
        ASSERT_EQ(menuPage, c.list) << c.name;
        chooseRow(c.command);
        ASSERT_EQ(menuPage, c.page) << c.name;
        c.inputs(padId, true);
        frameWithKeys({});
        // A second frame with the inputs still held: waiting longer must not pick one of them.
        frameWithKeys({});
        EXPECT_EQ(menuPage, c.page) << c.name << ": the page waits";
        EXPECT_TRUE(bindingsOf(*gGame) == before) << c.name << ": nothing is bound";
        c.inputs(padId, false);
        // A frame with nothing down comes first, so Escape then arrives alone. The first Escape
        // cancels the capture and the second closes the list, with no warning since nothing was
        // unmapped.
        frameWithKeys({});
        frameWithKeys({kEsc});
        frameWithKeys({kEsc});
        EXPECT_EQ(menuPage, kPageControls) << c.name;
    }
}

TEST_F(RemapTest, AnUncalibratedPadIsCalibratedThroughTheMenusBeforeItsListOpens) {
    chooseScheme(true);
    // Undoes the calibration from SetUp, so the list row meets an uncalibrated pad.
    resetControllerCalibration(0);
    chooseRow(76);
    EXPECT_EQ(menuPage, kPageMessage);
    EXPECT_STREQ(menuBody,
                 translated("Your gamepad hasn't been properly calibrated.  Please calibrate your gamepad.").c_str());
    frameWithKeys({kEsc});
    ASSERT_EQ(menuPage, kPageControls);

    chooseRow(143);
    ASSERT_EQ(menuPage, kPageCalibrate1);
    // A frame for each position lets the page see both ends of the axes before they return to the
    // middle.
    for (const int16_t value : {-20000, 20000, 0}) {
        setAllAxes(value);
        frameWithKeys({});
    }
    frameWithKeys({kEnter});
    ASSERT_EQ(menuPage, kPageCalibrate2);
    // A resting position slightly off 0, which the second page has to accept.
    setAllAxes(300);
    frameWithKeys({kEnter});
    EXPECT_EQ(menuPage, kPageControls);
    EXPECT_TRUE(isControllerCalibrated(0));
    chooseRow(76);
    EXPECT_EQ(menuPage, kPagePadList);
}

TEST_F(RemapTest, RestoringTheDefaultsShowsItsNoticeAndGoesBackWithThem) {
    // A separate game object supplies the expected set, so the test needs no list of default
    // bindings.
    CGame fresh;
    fresh.setDefaultControls();
    // One change in each of the five arrays that bindingsOf copies, so a restore that skipped one
    // would show.
    gGame->keyButton[kJump] = kKeyW;
    gGame->alternateKeyButton[kJump] = kKeyS;
    gGame->gamepadButton[kHarpoon] = 20;
    gGame->gamepadAxis[0] = 5;
    gGame->invertAxis[kLookSlot] = 0;
    chooseRow(82);
    EXPECT_EQ(menuPage, kPageNotice);
    EXPECT_STREQ(menuItems[0].label, translated("Default control settings restored.").c_str());
    frameWithKeys({kEsc});
    EXPECT_EQ(menuPage, kPageControls);
    EXPECT_TRUE(bindingsOf(*gGame) == bindingsOf(fresh));
}

TEST_F(RemapTest, EachBindingRowPromptsForItsControlOrStickDirection) {
    struct SCase {
        int32_t list;
        int32_t command;
        int32_t page;
        std::string prompt;
    };
    const std::string key = translated("Push a new key for ");
    const std::string button = translated("Push gamepad button for ");
    const std::string axis = translated("Push gamepad axis for ");
    // Axis rows name a direction and not just a stick, because the sign of the push decides the
    // inversion flag.
    const SCase cases[] = {
        {kPageKeyList, 84 + kMoveForward, kPageKeyCapture, key + translated("Move Forward")},
        {kPageKeyList, 84 + kJump, kPageKeyCapture, key + translated("Jump")},
        {kPagePadList, 110 + kJump, kPageButtonCapture, button + translated("Jump")},
        {kPagePadList, 136, kPageAxisCapture, axis + translated("Move forward")},
        {kPagePadList, 137, kPageAxisCapture, axis + translated("Strafe right")},
        {kPagePadList, 138, kPageAxisCapture, axis + translated("Turn right")},
        {kPagePadList, 139, kPageAxisCapture, axis + translated("Look up")},
        // A name longer than the prompt is cut to it.
        {kPageKeyList, 84 + 5, kPageKeyCapture, (key + kLongName).substr(0, kMenuPromptSize - 1)},
    };
    for (const SCase& c : cases) {
        setMenuPage(c.list);
        runRemapCommand(c.command, kMenuActionChoose);
        EXPECT_EQ(menuPage, c.page) << c.command;
        EXPECT_EQ(std::string(menuPromptText), c.prompt) << c.command;
        // The text is cut twice: to kMenuPromptSize - 1 characters in menuPromptText, then to
        // kMenuTextSize - 1 in the row's label, which leaves room for the terminator.
        EXPECT_EQ(std::string(menuItems[0].label), c.prompt.substr(0, kMenuTextSize - 1)) << c.command;
        runRemapCommand(83, kMenuActionChoose);
        EXPECT_EQ(menuPage, c.list) << c.command << ": the prompt row goes back to the list";
    }
    setMenuPage(kPageKeyList);
    // The numbers just past the key, button and axis ranges; the four axis slots take 136 to 139.
    // The handler must turn these down, or they would index beyond the binding arrays.
    for (const int32_t command : {84 + kGameButtons, 110 + kGameButtons, 140}) {
        runRemapCommand(command, kMenuActionChoose);
        EXPECT_EQ(menuPage, kPageKeyList) << command << " names no control";
    }
}

}  // namespace
