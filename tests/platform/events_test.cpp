// Platform events: key codes, typed Windows-1252 characters, control characters and the window.
#include "platform/events.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using plat::events::Event;
using plat::events::Type;

namespace {

// Sends events into the platform queue through inject, takes them out again through pump and
// compares the two ends. The pump callback collect is a plain function, so what it receives passes
// through this one global vector, which pumped() empties, refills and hands back as a copy. The
// fixture starts video and drains the queue before a test body runs, so the exact counts and
// positions checked later cover only what the test itself caused. The scancode and Windows-1252
// conversions are called directly and need neither fixture nor queue.
std::vector<Event> gReceived;

// Stores a copy, so the tests can still look at the events after pump has returned.
void collect(const Event& event) {
    gReceived.push_back(event);
}

// Everything waiting, with what the system itself queued before the test dropped.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with a
        // video layer that did not start.
        ASSERT_TRUE(plat::video::init());
        // Throws away what is already waiting; a leftover event would shift the indexes and counts
        // that the tests assert.
        plat::events::pump([](const Event&) {});
        gReceived.clear();
    }

    // Clears first, so a call returns only what its own pump delivered. Calling it twice in a row
    // shows whether anything was left over, which is how the quit and expose tests prove that
    // their event comes once.
    static std::vector<Event> pumped() {
        gReceived.clear();
        plat::events::pump(collect);
        return gReceived;
    }

    // The fixed window number 7 lets a test check that the id survives the trip through the queue.
    static Event keyEvent(const int32_t code, const bool down, const bool alt = false) {
        Event event;
        event.type = Type::Key;
        event.windowId = 7;
        event.code = code;
        event.down = down;
        event.alt = alt;
        return event;
    }

    // For a Char event the code field holds a Windows-1252 byte value, not a key code.
    static Event charEvent(const int32_t character) {
        Event event;
        event.type = Type::Char;
        event.code = character;
        return event;
    }
};

struct ScancodeCase {
    int usage;  // USB keyboard usage number of the key
    // Set 1 code, with 256 added for extended keys; 0 means that the usage has no key code.
    int32_t code;
};

class ScancodeTest : public ::testing::TestWithParam<ScancodeCase> {};

TEST_P(ScancodeTest, MapsKeyboardPositionsToSetOneCodes) {
    const ScancodeCase c = GetParam();
    EXPECT_EQ(plat::events::keyCodeOfScancode(c.usage), c.code) << "usage " << c.usage;
}

// Extended keys carry 256 on top of the code they share with another key: Enter is 28 and keypad
// Enter 256 + 28 = 284, left Ctrl is 29 and right Ctrl 285. Pause and Num Lock share 69, and here
// Num Lock is the one with the added 256, giving 325. The last rows, a negative usage and one of
// 100000 among them, must give 0 instead of indexing a table out of range.
INSTANTIATE_TEST_SUITE_P(Keys, ScancodeTest,
                         ::testing::Values(ScancodeCase{41, 1},      // Escape
                                           ScancodeCase{30, 2},      // 1
                                           ScancodeCase{40, 28},     // Enter
                                           ScancodeCase{224, 29},    // left Ctrl
                                           ScancodeCase{4, 30},      // A
                                           ScancodeCase{29, 44},     // Z
                                           ScancodeCase{225, 42},    // left Shift
                                           ScancodeCase{229, 54},    // right Shift
                                           ScancodeCase{226, 56},    // left Alt
                                           ScancodeCase{44, 57},     // Space
                                           ScancodeCase{68, 87},     // F11
                                           ScancodeCase{72, 69},     // Pause
                                           ScancodeCase{95, 71},     // keypad 7
                                           ScancodeCase{88, 284},    // keypad Enter
                                           ScancodeCase{228, 285},   // right Ctrl
                                           ScancodeCase{84, 309},    // keypad /
                                           ScancodeCase{230, 312},   // right Alt
                                           ScancodeCase{83, 325},    // Num Lock
                                           ScancodeCase{74, 327},    // Home
                                           ScancodeCase{82, 328},    // Up
                                           ScancodeCase{81, 336},    // Down
                                           ScancodeCase{76, 339},    // Delete
                                           ScancodeCase{101, 349},   // menu key
                                           ScancodeCase{0, 0},       // nothing
                                           ScancodeCase{255, 0},     // a position without a key code
                                           ScancodeCase{-1, 0}, ScancodeCase{100000, 0}));

TEST_F(EventsTest, KeysArriveWithTheirCodeStateAndAlt) {
    // Right Ctrl is 256 + 29 = 285. A code cut down to one byte would come back as 29, which is
    // left Ctrl, so this key also shows that the extended part is kept.
    ASSERT_TRUE(plat::events::inject(keyEvent(285, true, true)));
    ASSERT_TRUE(plat::events::inject(keyEvent(285, false)));
    const std::vector<Event> events = pumped();
    // Exactly two: right Ctrl is not one of the keys that type a control character along with the
    // key down.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::Key);
    EXPECT_EQ(events[0].code, 285);
    EXPECT_TRUE(events[0].down);
    EXPECT_TRUE(events[0].alt);
    EXPECT_EQ(events[0].windowId, 7u);
    EXPECT_EQ(events[1].code, 285);
    EXPECT_FALSE(events[1].down);
    EXPECT_FALSE(events[1].alt);
}

TEST_F(EventsTest, RefusesKeyCodesThatNoKeyHas) {
    EXPECT_FALSE(plat::events::inject(keyEvent(84, true)));
    // 600 lies beyond the largest code in the scancode table above, 349.
    EXPECT_FALSE(plat::events::inject(keyEvent(600, true)));
    // A refused event must not reach the queue at all, not even as a key with code 0.
    EXPECT_TRUE(pumped().empty());
}

struct ControlCharacterCase {
    int32_t code;
    int32_t character;
};

// EventsTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ControlCharacterTest : public EventsTest, public ::testing::WithParamInterface<ControlCharacterCase> {};

TEST_P(ControlCharacterTest, KeyDownAlsoTypesItsCharacter) {
    const ControlCharacterCase c = GetParam();
    ASSERT_TRUE(plat::events::inject(keyEvent(c.code, true)));
    ASSERT_TRUE(plat::events::inject(keyEvent(c.code, true, true)));
    ASSERT_TRUE(plat::events::inject(keyEvent(c.code, false)));
    const std::vector<Event> events = pumped();
    ASSERT_EQ(events.size(), 4u) << "down, its character, a down with Alt (no character), up";
    EXPECT_EQ(events[0].type, Type::Key);
    EXPECT_EQ(events[1].type, Type::Char);
    EXPECT_EQ(events[1].code, c.character);
    EXPECT_EQ(events[2].type, Type::Key);
    EXPECT_EQ(events[3].type, Type::Key);
}

// Backspace types 8, Tab 9, Enter 13 and Escape 27. Keypad Enter has its own row because its code,
// 284, differs from 28 while its character is the same.
INSTANTIATE_TEST_SUITE_P(Keys, ControlCharacterTest,
                         ::testing::Values(ControlCharacterCase{14, 8}, ControlCharacterCase{15, 9},
                                           ControlCharacterCase{28, 13}, ControlCharacterCase{284, 13},
                                           ControlCharacterCase{1, 27}));

TEST_F(EventsTest, LettersTypeNothingThemselves) {
    // Key 30 is A. Letters arrive as typed text in events of their own, so a character from the
    // key down as well would enter each letter twice.
    ASSERT_TRUE(plat::events::inject(keyEvent(30, true)));
    const std::vector<Event> events = pumped();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Key);
}

TEST_F(EventsTest, TypedTextArrivesAsWindows1252Characters) {
    // 0xE9 and 0xFF have the same number in Unicode, but 0x80 and 0x9F do not: they are U+20AC and
    // U+0178, so passing the byte on as a code point would fail for them.
    const std::vector<int32_t> typed = {'a', 'Z', 0xE9, 0xFF, 0x80, 0x9F};
    for (const int32_t character : typed) {
        ASSERT_TRUE(plat::events::inject(charEvent(character))) << character;
    }
    const std::vector<Event> events = pumped();
    std::vector<int32_t> characters;
    for (const Event& event : events) {
        EXPECT_EQ(event.type, Type::Char);
        characters.push_back(event.code);
    }
    // Comparing whole vectors checks count, order and values at once.
    EXPECT_EQ(characters, typed);
}

TEST_F(EventsTest, RefusesCharactersWindows1252Lacks) {
    // 0x81 is a byte that Windows-1252 leaves unassigned, 0 is the string terminator and 256 is
    // the first value that no longer fits a byte.
    EXPECT_FALSE(plat::events::inject(charEvent(0x81)));
    EXPECT_FALSE(plat::events::inject(charEvent(0)));
    EXPECT_FALSE(plat::events::inject(charEvent(256)));
}

TEST(Windows1252Test, KeepsWhatItCanAndDropsTheRest) {
    // UTF-8 goes in and one byte per character comes out: C3 A9 is U+00E9 and becomes E9, E2 82 AC
    // is U+20AC and becomes 80.
    EXPECT_EQ(plat::events::toWindows1252("a\xC3\xA9\xE2\x82\xAC"), "a\xE9\x80");
    EXPECT_EQ(plat::events::toWindows1252("\xD0\xB6x"), "x") << "Cyrillic has no Windows-1252 byte";
    // These four bytes are a single character, which must vanish as a whole without leaving stray
    // bytes before the exclamation mark.
    EXPECT_EQ(plat::events::toWindows1252("\xF0\x9F\x98\x80!"), "!");
    EXPECT_EQ(plat::events::toWindows1252("\xC3"), "") << "a cut sequence";
    // 80 is a continuation byte with no lead byte before it. C3 announces a second byte, but the
    // bracket is not a continuation byte, so only C3 is dropped and the bracket stays.
    EXPECT_EQ(plat::events::toWindows1252("\x80q\xC3("), "q(") << "stray and broken bytes";
    EXPECT_EQ(plat::events::toWindows1252(nullptr), "");
}

TEST_F(EventsTest, WindowEventsKeepTheirWindowAndValues) {
    Event close;
    close.type = Type::Close;
    close.windowId = 3;
    Event lost;
    lost.type = Type::Focus;
    lost.windowId = 3;
    lost.down = false;
    // The copy keeps type and window; for Focus, down alone tells gained from lost.
    Event gained = lost;
    gained.down = true;
    Event resized;
    resized.type = Type::Resized;
    resized.windowId = 3;
    resized.x = 800;
    resized.y = 600;
    // x and y are the size in a Resized event and the position in a Moved one, so both are
    // overwritten after the copy.
    Event moved = resized;
    moved.type = Type::Moved;
    moved.x = 10;
    moved.y = 20;
    Event quit;
    quit.type = Type::Quit;
    for (const Event& event : {close, lost, gained, resized, moved, quit}) {
        ASSERT_TRUE(plat::events::inject(event));
    }
    const std::vector<Event> events = pumped();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, Type::Close);
    EXPECT_EQ(events[0].windowId, 3u);
    EXPECT_EQ(events[1].type, Type::Focus);
    EXPECT_FALSE(events[1].down);
    EXPECT_TRUE(events[2].down);
    EXPECT_EQ(events[3].type, Type::Resized);
    EXPECT_EQ(events[3].x, 800);
    EXPECT_EQ(events[3].y, 600);
    EXPECT_EQ(events[4].type, Type::Moved);
    EXPECT_EQ(events[4].x, 10);
    EXPECT_EQ(events[4].y, 20);
    EXPECT_EQ(events[5].type, Type::Quit);
}

TEST_F(EventsTest, MouseEventsKeepButtonsPositionsAndWheelNotches) {
    Event move;
    move.type = Type::MouseMove;
    move.x = 12;
    move.y = 34;
    move.dx = -3;
    move.dy = 5;
    ASSERT_TRUE(plat::events::inject(move));
    for (int32_t button = plat::events::kButtonLeft; button <= plat::events::kButtonExtra2; ++button) {
        Event press;
        press.type = Type::MouseButton;
        press.code = button;
        press.down = true;
        // Repeats the button number as a position, so that mixed-up presses would show.
        press.x = button;
        ASSERT_TRUE(plat::events::inject(press));
    }
    Event forward;
    forward.type = Type::Wheel;
    forward.delta = plat::events::kWheelNotch;
    Event back = forward;
    back.delta = -2 * plat::events::kWheelNotch;
    ASSERT_TRUE(plat::events::inject(forward));
    ASSERT_TRUE(plat::events::inject(back));

    const std::vector<Event> events = pumped();
    // One move, five buttons and two wheel events.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].type, Type::MouseMove);
    EXPECT_EQ(events[0].x, 12);
    EXPECT_EQ(events[0].y, 34);
    EXPECT_EQ(events[0].dx, -3);
    EXPECT_EQ(events[0].dy, 5);
    for (int32_t button = plat::events::kButtonLeft; button <= plat::events::kButtonExtra2; ++button) {
        // Button numbers run from 1 to 5 and the move holds index 0, so button n is found at index
        // n and the wheel events follow at 6 and 7.
        const Event& press = events[static_cast<size_t>(button)];
        EXPECT_EQ(press.type, Type::MouseButton);
        EXPECT_EQ(press.code, button);
        EXPECT_TRUE(press.down);
        EXPECT_EQ(press.x, button);
    }
    EXPECT_EQ(events[6].delta, 120);
    // Two notches back stay one event with the whole distance, 2 * 120, and are not split into
    // single notches.
    EXPECT_EQ(events[7].delta, -240);
}

TEST_F(EventsTest, TerminationSignalBecomesQuit) {
    // Must come before the raise: the default action of SIGTERM would end the test process.
    plat::events::init();
    std::raise(SIGTERM);
    // raise returns only after the signal handler has run, so the Quit can be asked for without
    // waiting.
    const std::vector<Event> first = pumped();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, Type::Quit);
    EXPECT_TRUE(pumped().empty()) << "one signal, one Quit";
}

TEST_F(EventsTest, InvalidatedWindowIsExposedOnce) {
    plat::video::Window* const window = plat::video::createWindow(plat::video::WindowOptions{});
    ASSERT_NE(window, nullptr);
    // Drops anything that creating the window queued, so that the count below belongs to
    // invalidate alone.
    plat::events::pump([](const Event&) {});
    window->invalidate();
    // A second call before the next pump must merge with the first into one Expose.
    window->invalidate();
    const std::vector<Event> events = pumped();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Expose);
    EXPECT_EQ(events[0].windowId, window->id());
    // Delivering the Expose uses up the request; another one needs a new invalidate.
    EXPECT_TRUE(pumped().empty());
    plat::video::destroyWindow(window);
}

TEST_F(EventsTest, HasNoKeyNamesWithoutADisplay) {
    // Key 30 is A, so the empty name comes from the absent display and not from an unknown key.
    EXPECT_EQ(plat::events::keyName(30), "");
    EXPECT_EQ(plat::events::keyName(43), "");
}

}  // namespace
