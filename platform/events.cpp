// Window, keyboard, mouse and text events and the key codes.
#include "platform/events.h"

#include "platform/mouse.h"
#include "platform/video.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>

namespace plat::events {

namespace {

// Translates SDL's events into the program's Event values and back. pump() is the way in: it
// delivers a pending termination request, drains SDL's queue through translate(), and then sends
// an Expose for each invalidated window, all by calling the sink directly. inject() is the way
// out: it builds the matching SDL event and queues it, so an injected event reaches the sink on a
// later poll through the same translation as a real one. Both directions share one key table and
// one Windows-1252 table, so a change to either affects input and injection together.
struct SKeyMapping {
    SDL_Scancode scancode;
    int16_t code;
};

// Keyboard positions and their set-1 scan codes; extended (E0) keys carry + 256.
constexpr SKeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5}, {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9}, {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19}, {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23}, {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50}, {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53}, {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_PAUSE, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88}, {SDL_SCANCODE_KP_EQUALS, 89},
    {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101}, {SDL_SCANCODE_F15, 102}, {SDL_SCANCODE_F16, 103},
    {SDL_SCANCODE_F17, 104}, {SDL_SCANCODE_F18, 105}, {SDL_SCANCODE_F19, 106}, {SDL_SCANCODE_F20, 107},
    {SDL_SCANCODE_F21, 108}, {SDL_SCANCODE_F22, 109}, {SDL_SCANCODE_F23, 110},
    {SDL_SCANCODE_INTERNATIONAL2, 112}, {SDL_SCANCODE_INTERNATIONAL1, 115}, {SDL_SCANCODE_F24, 118},
    {SDL_SCANCODE_INTERNATIONAL4, 121}, {SDL_SCANCODE_INTERNATIONAL5, 123}, {SDL_SCANCODE_INTERNATIONAL3, 125},
    {SDL_SCANCODE_KP_COMMA, 126},
    // extended keys
    {SDL_SCANCODE_AUDIOPREV, 256 + 0x10}, {SDL_SCANCODE_AUDIONEXT, 256 + 0x19}, {SDL_SCANCODE_KP_ENTER, 284},
    {SDL_SCANCODE_RCTRL, 285}, {SDL_SCANCODE_MUTE, 256 + 0x20}, {SDL_SCANCODE_AUDIOPLAY, 256 + 0x22},
    {SDL_SCANCODE_AUDIOSTOP, 256 + 0x24}, {SDL_SCANCODE_VOLUMEDOWN, 256 + 0x2E},
    {SDL_SCANCODE_VOLUMEUP, 256 + 0x30}, {SDL_SCANCODE_KP_DIVIDE, 309}, {SDL_SCANCODE_PRINTSCREEN, 311},
    {SDL_SCANCODE_RALT, 312}, {SDL_SCANCODE_NUMLOCKCLEAR, 325}, {SDL_SCANCODE_HOME, 327}, {SDL_SCANCODE_UP, 328},
    {SDL_SCANCODE_PAGEUP, 329}, {SDL_SCANCODE_LEFT, 331}, {SDL_SCANCODE_RIGHT, 333}, {SDL_SCANCODE_END, 335},
    {SDL_SCANCODE_DOWN, 336}, {SDL_SCANCODE_PAGEDOWN, 337}, {SDL_SCANCODE_INSERT, 338},
    {SDL_SCANCODE_DELETE, 339}, {SDL_SCANCODE_LGUI, 256 + 0x5B}, {SDL_SCANCODE_RGUI, 256 + 0x5C},
    {SDL_SCANCODE_APPLICATION, 256 + 0x5D}, {SDL_SCANCODE_POWER, 256 + 0x5E}, {SDL_SCANCODE_SLEEP, 256 + 0x5F},
};

// Turns the mapping list into an array indexed by scancode, at compile time. Entries without a
// mapping stay 0, which the callers read as no key code, and the first mapping wins if a scancode
// is listed twice.
constexpr std::array<int16_t, SDL_NUM_SCANCODES> buildKeyCodeTable() {
    std::array<int16_t, SDL_NUM_SCANCODES> table{};
    for (const SKeyMapping& mapping : kKeyMappings) {
        if (table[mapping.scancode] == 0) {
            table[mapping.scancode] = mapping.code;
        }
    }
    return table;
}

constexpr std::array<int16_t, SDL_NUM_SCANCODES> kKeyCodes = buildKeyCodeTable();

// Searches in list order, so the order decides when two keys share a code: 43 belongs to both
// BACKSLASH and NONUSHASH, and BACKSLASH is returned because it comes first.
SDL_Scancode scancodeOfKeyCode(const int32_t code) {
    for (const SKeyMapping& mapping : kKeyMappings) {
        if (mapping.code == code) {
            return mapping.scancode;
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Unicode code points of the Windows-1252 bytes 0x80..0x9F; 0 where the byte has no character.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Windows-1252 byte of a code point, or 0.
uint8_t windows1252Of(const uint32_t codePoint) {
    // ASCII and 0xA0 to 0xFF have the same values in both encodings. Code points 0x80 to 0x9F do
    // not pass here, and as the table holds none of them, they end as 0.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<uint8_t>(codePoint);
    }
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] != 0 && kWindows1252High[i] == codePoint) {
            // The table index is the distance from 0x80: U+20AC is at index 0 and gives 0x80,
            // U+2122 is at index 25 and gives 0x99.
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return 0;
}

// The code point of a Windows-1252 byte, or 0.
uint32_t codePointOf(const uint8_t character) {
    if (character >= 0x80 && character < 0xA0) {
        // May give 0 for a byte without a character, such as 0x81, and callers must skip it.
        return kWindows1252High[character - 0x80];
    }
    return character;
}

// Writes a code point as UTF-8 (at most 4 bytes and a terminator).
void encodeUtf8(const uint32_t codePoint, char* const out) {
    size_t n = 0;
    if (codePoint < 0x80) {
        out[n++] = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out[n++] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // Three bytes are enough for the code points codePointOf can return, the highest being
        // 0x2122. For example, 0x20AC becomes E2 82 AC.
        out[n++] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[n++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[n++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    out[n] = '\0';
}

// Set by the signal handler and cleared by pump(), possibly on different threads, hence atomic.
std::atomic<bool> gTerminateRequested{false};
bool gStarted = false;

// Only sets a flag, because very little may be done inside a signal handler; pump() does the
// delivery later.
void onTerminate(int) {
    gTerminateRequested.store(true);
}

// Key codes of the keys that also type a control character.
int32_t controlCharacterOf(const SDL_Scancode scancode) {
    // SDL does not report these keys as text input, so translateKeyEvent uses this to send their
    // Char event itself. Both Enter keys give 13.
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// Returns 0 for a button without a counterpart, and translate() then sends no event. sdlButtonOf
// is the inverse and must be kept in step with it.
int32_t buttonOf(const uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return kButtonLeft;
    case SDL_BUTTON_RIGHT:
        return kButtonRight;
    case SDL_BUTTON_MIDDLE:
        return kButtonMiddle;
    case SDL_BUTTON_X1:
        return kButtonExtra1;
    case SDL_BUTTON_X2:
        return kButtonExtra2;
    default:
        return 0;
    }
}

uint8_t sdlButtonOf(const int32_t button) {
    switch (button) {
    case kButtonLeft:
        return SDL_BUTTON_LEFT;
    case kButtonRight:
        return SDL_BUTTON_RIGHT;
    case kButtonMiddle:
        return SDL_BUTTON_MIDDLE;
    case kButtonExtra1:
        return SDL_BUTTON_X1;
    case kButtonExtra2:
        return SDL_BUTTON_X2;
    default:
        return 0;
    }
}

// Mouse positions are reported in the pixels of the frame the window shows.
void toFramePosition(const uint32_t windowId, int32_t& x, int32_t& y) {
    // Leaves the coordinates as they are when the id matches no window.
    if (const video::Window* const window = video::windowFromId(windowId)) {
        window->clientToFrame(x, y);
    }
}

void translateWindowEvent(const SDL_WindowEvent& window, const Sink sink) {
    Event event;
    event.windowId = window.windowID;
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event.type = Type::Close;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        event.type = Type::Focus;
        event.down = window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        event.type = Type::Expose;
        break;
    // SDL sends SIZE_CHANGED for resizes made by the program as well as by the user, whereas
    // RESIZED leaves out the program's own.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        event.type = Type::Resized;
        event.x = window.data1;
        event.y = window.data2;
        break;
    case SDL_WINDOWEVENT_MOVED:
        event.type = Type::Moved;
        event.x = window.data1;
        event.y = window.data2;
        break;
    default:
        // Other window events, such as enter and leave, end here without reaching the sink.
        return;
    }
    sink(event);
}

void translateKeyEvent(const SDL_KeyboardEvent& key, const Sink sink) {
    const SDL_Scancode scancode = key.keysym.scancode;
    // The range check comes first because scancode indexes the table; keys without a code are
    // dropped.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES || kKeyCodes[scancode] == 0) {
        return;
    }
    Event event;
    event.type = Type::Key;
    event.windowId = key.windowID;
    event.code = kKeyCodes[scancode];
    event.down = key.state == SDL_PRESSED;
    event.alt = (key.keysym.mod & KMOD_ALT) != 0;
    sink(event);

    const int32_t character = controlCharacterOf(scancode);
    // The Char follows its Key event, on presses only and not while Alt is held. Repeats arrive as
    // further presses, so a held Backspace sends a Key and a Char 8 each time.
    if (event.down && !event.alt && character != 0) {
        Event typed;
        typed.type = Type::Char;
        typed.windowId = key.windowID;
        typed.code = character;
        sink(typed);
    }
}

void translateTextEvent(const SDL_TextInputEvent& text, const Sink sink) {
    for (const char c : toWindows1252(text.text)) {
        Event event;
        event.type = Type::Char;
        event.windowId = text.windowID;
        // The cast through uint8_t keeps bytes above 0x7F positive: é is the byte 0xE9 and must
        // arrive as 233, not as -23 where char is signed.
        event.code = static_cast<uint8_t>(c);
        sink(event);
    }
}

void translate(const SDL_Event& sdl, const Sink sink) {
    Event event;
    switch (sdl.type) {
    case SDL_QUIT:
        event.type = Type::Quit;
        sink(event);
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(sdl.window, sink);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKeyEvent(sdl.key, sink);
        break;
    case SDL_TEXTINPUT:
        translateTextEvent(sdl.text, sink);
        break;
    case SDL_MOUSEMOTION:
        event.type = Type::MouseMove;
        event.windowId = sdl.motion.windowID;
        event.x = sdl.motion.x;
        event.y = sdl.motion.y;
        event.dx = sdl.motion.xrel;
        event.dy = sdl.motion.yrel;
        // The mouse module gets SDL's relative motion unscaled; only the position is converted to
        // frame pixels afterwards.
        mouse::addMotion(event.dx, event.dy);
        toFramePosition(event.windowId, event.x, event.y);
        sink(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.type = Type::MouseButton;
        event.windowId = sdl.button.windowID;
        event.code = buttonOf(sdl.button.button);
        event.down = sdl.type == SDL_MOUSEBUTTONDOWN;
        event.x = sdl.button.x;
        event.y = sdl.button.y;
        toFramePosition(event.windowId, event.x, event.y);
        // The position is converted either way, but a button that buttonOf does not know is not
        // reported.
        if (event.code != 0) {
            sink(event);
        }
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its sign reversed, so negating it gives the same direction for
        // both settings.
        const float notches = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.preciseY
                                                                             : sdl.wheel.preciseY;
        event.type = Type::Wheel;
        event.windowId = sdl.wheel.windowID;
        // Fine-grained wheels send fractions of a notch: 0.5 becomes half of kWheelNotch. A
        // movement that rounds to 0 is dropped below.
        event.delta = static_cast<int32_t>(std::lround(notches * static_cast<float>(kWheelNotch)));
        event.x = sdl.wheel.mouseX;
        event.y = sdl.wheel.mouseY;
        toFramePosition(event.windowId, event.x, event.y);
        if (event.delta != 0) {
            sink(event);
        }
        break;
    }
    default:
        break;
    }
}

bool pushWindowEvent(const uint32_t windowId, const uint8_t kind, const int32_t data1 = 0, const int32_t data2 = 0) {
    SDL_Event sdl{};
    sdl.type = SDL_WINDOWEVENT;
    sdl.window.windowID = windowId;
    sdl.window.event = kind;
    sdl.window.data1 = data1;
    sdl.window.data2 = data2;
    // SDL_PushEvent returns 0 when an event filter drops the event and a negative number on error,
    // so only 1 counts as queued.
    return SDL_PushEvent(&sdl) == 1;
}

}  // namespace

void init() {
    // Repeated calls do nothing, so the SIGTERM handler is installed once.
    if (gStarted) {
        return;
    }
    struct sigaction action{};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    gStarted = true;
}

void pump(const Sink sink) {
    // Checked before the video system is needed, so a termination request is delivered even when
    // video cannot start. The exchange clears the flag, and several signals between two pumps
    // merge into one event.
    if (gTerminateRequested.exchange(false)) {
        sink(Event{});
    }
    if (!video::init()) {
        return;
    }
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
        translate(sdl, sink);
    }
    // Runs after the queue is empty, so windows invalidated while the sink handled those events
    // can be repainted in the same pump.
    while (video::Window* const window = video::takeInvalidatedWindow()) {
        Event event;
        event.type = Type::Expose;
        event.windowId = window->id();
        sink(event);
    }
}

bool inject(const Event& event) {
    if (!video::init()) {
        return false;
    }
    SDL_Event sdl{};
    switch (event.type) {
    case Type::Quit:
        sdl.type = SDL_QUIT;
        break;
    case Type::Close:
        return pushWindowEvent(event.windowId, SDL_WINDOWEVENT_CLOSE);
    case Type::Focus:
        return pushWindowEvent(event.windowId,
                               event.down ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
    case Type::Expose:
        return pushWindowEvent(event.windowId, SDL_WINDOWEVENT_EXPOSED);
    case Type::Resized:
        return pushWindowEvent(event.windowId, SDL_WINDOWEVENT_SIZE_CHANGED, event.x, event.y);
    case Type::Moved:
        return pushWindowEvent(event.windowId, SDL_WINDOWEVENT_MOVED, event.x, event.y);
    case Type::Key: {
        // Injecting a press of Enter, code 28, without Alt also produces Char 13, because
        // translateKeyEvent adds it. A caller that injects that Char as well gets it twice.
        const SDL_Scancode scancode = scancodeOfKeyCode(event.code);
        if (scancode == SDL_SCANCODE_UNKNOWN) {
            return false;
        }
        sdl.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
        sdl.key.windowID = event.windowId;
        sdl.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
        sdl.key.keysym.scancode = scancode;
        sdl.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // Either Alt key satisfies the KMOD_ALT test in translateKeyEvent, so the left one stands
        // for both.
        sdl.key.keysym.mod = event.alt ? KMOD_LALT : KMOD_NONE;
        break;
    }
    case Type::Char: {
        const uint32_t codePoint = codePointOf(static_cast<uint8_t>(event.code));
        // The lookup above sees only the low 8 bits, so the range test on the full code is what
        // rejects a value such as 300, which would otherwise pass as 44. Bytes without a character
        // are refused too.
        if (event.code <= 0 || event.code > 255 || codePoint == 0) {
            return false;
        }
        sdl.type = SDL_TEXTINPUT;
        sdl.text.windowID = event.windowId;
        encodeUtf8(codePoint, sdl.text.text);
        break;
    }
    case Type::MouseMove:
        sdl.type = SDL_MOUSEMOTION;
        sdl.motion.windowID = event.windowId;
        sdl.motion.x = event.x;
        sdl.motion.y = event.y;
        sdl.motion.xrel = event.dx;
        sdl.motion.yrel = event.dy;
        break;
    case Type::MouseButton:
        sdl.type = event.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        sdl.button.windowID = event.windowId;
        sdl.button.button = sdlButtonOf(event.code);
        sdl.button.state = event.down ? SDL_PRESSED : SDL_RELEASED;
        sdl.button.clicks = 1;
        sdl.button.x = event.x;
        sdl.button.y = event.y;
        if (sdl.button.button == 0) {
            return false;
        }
        break;
    case Type::Wheel:
        sdl.type = SDL_MOUSEWHEEL;
        sdl.wheel.windowID = event.windowId;
        // translate() reads preciseY and multiplies by kWheelNotch again, so partial notches
        // survive the round trip. The whole-number field loses them, since integer division
        // truncates.
        sdl.wheel.preciseY = static_cast<float>(event.delta) / static_cast<float>(kWheelNotch);
        sdl.wheel.y = event.delta / kWheelNotch;
        sdl.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        sdl.wheel.mouseX = event.x;
        sdl.wheel.mouseY = event.y;
        break;
    }
    return SDL_PushEvent(&sdl) == 1;
}

int32_t keyCodeOfScancode(const int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return kKeyCodes[scancode];
}

std::string keyName(const int32_t code) {
    if (!video::hasDisplay() || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return "";
    }
    const char* const driver = SDL_GetCurrentVideoDriver();
    // With these drivers the name is empty even for a known code.
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
        return "";
    }
    const SDL_Scancode scancode = scancodeOfKeyCode(code);
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        return "";
    }
    // The lookup goes through the current keyboard layout, so the same code can have different
    // names on different layouts. Characters outside Windows-1252 vanish from the name.
    return toWindows1252(SDL_GetKeyName(SDL_GetKeyFromScancode(scancode)));
}

std::string toWindows1252(const char* const utf8) {
    std::string result;
    if (utf8 == nullptr) {
        return result;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes != 0) {
        uint32_t codePoint = *bytes;
        // The lead byte decides how many continuation bytes follow and which of its bits count.
        // For é, C3 A9, it leaves 3 with one byte to come, and 3 shifted by 6 plus 0x29 gives
        // 0xE9.
        int following = 0;
        if (codePoint >= 0xF0) {
            codePoint &= 0x07;
            following = 3;
        } else if (codePoint >= 0xE0) {
            codePoint &= 0x0F;
            following = 2;
        } else if (codePoint >= 0xC0) {
            codePoint &= 0x1F;
            following = 1;
        } else if (codePoint >= 0x80) {
            ++bytes;  // a stray continuation byte
            continue;
        }
        ++bytes;
        bool complete = true;
        for (int i = 0; i < following; ++i) {
            // The terminating zero fails this test as well, so a sequence cut off at the end never
            // reads past the string. The byte that broke the sequence is not consumed and starts
            // the next round.
            if ((*bytes & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (*bytes & 0x3F);
            ++bytes;
        }
        // Broken sequences and characters without a Windows-1252 byte are left out, with no
        // replacement character, so the result can be shorter than the visible text.
        const uint8_t character = complete ? windows1252Of(codePoint) : 0;
        if (character != 0) {
            result += static_cast<char>(character);
        }
    }
    return result;
}

}  // namespace plat::events

namespace plat::events {

std::string fromWindows1252(const char* text) {
    std::string result;
    if (text == nullptr) {
        return result;
    }
    for (; *text != '\0'; ++text) {
        const uint32_t codePoint = codePointOf(static_cast<uint8_t>(*text));
        // Unassigned bytes such as 0x81 are skipped rather than ending the text.
        if (codePoint == 0) {
            continue;
        }
        char encoded[5];
        encodeUtf8(codePoint, encoded);
        result += encoded;
    }
    return result;
}

bool isNumLockOn() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

void setNumLock(const bool on) {
    const SDL_Keymod mod = SDL_GetModState();
    // Changes only the Num Lock bit and keeps the other modifiers. This is SDL's own modifier
    // state; the keyboard's lock and its light are not touched.
    SDL_SetModState(static_cast<SDL_Keymod>(on ? (mod | KMOD_NUM) : (mod & ~KMOD_NUM)));
}

}  // namespace plat::events
