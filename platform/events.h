#pragma once
#include <cstdint>
#include <string>

// What the windows and the system tell the program: keys, typed characters, the mouse, focus,
// repaint, size and quit requests.
namespace plat::events {

enum class Type {
    Quit,         // the system asks the program to end (also SIGTERM)
    Close,        // the player closed a window
    Focus,        // down: the program came to the foreground; else it went to the background
    Expose,       // a window needs its picture again
    Resized,      // x, y: the new client width and height
    Moved,        // x, y: the new position
    Key,          // code: key code (scan code set 1, + 256 for extended keys); down; alt held
    Char,         // code: a typed character 1..255 (Windows-1252)
    MouseMove,    // x, y: position in frame pixels; dx, dy: relative motion
    MouseButton,  // code: one of the buttons below; down; x, y
    Wheel,        // delta: 120 per notch, positive away from the player; x, y
};

constexpr int32_t kButtonLeft = 1;
constexpr int32_t kButtonRight = 2;
constexpr int32_t kButtonMiddle = 3;
constexpr int32_t kButtonExtra1 = 4;
constexpr int32_t kButtonExtra2 = 5;

constexpr int32_t kWheelNotch = 120;

struct Event {
    Type type = Type::Quit;
    uint32_t windowId = 0;  // the window it belongs to; 0 for the program as a whole
    int32_t code = 0;
    bool down = false;
    bool alt = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t delta = 0;
};

using Sink = void (*)(const Event& event);

// Starts event delivery: SIGTERM becomes a Quit event from here on.
void init();

// Hands every waiting event to the sink, in arrival order, then one Expose for each window
// whose repaint was asked for. Key repeats arrive as further downs; keys without a code are
// dropped. Backspace, Tab, Enter and Escape also give the characters 8, 9, 13 and 27.
void pump(Sink sink);

// Queues an event as if the system had sent it (it goes through the same translation).
// False when it cannot be expressed (a key code no key has).
bool inject(const Event& event);

// The key code of a keyboard position (USB usage numbers, as SDL numbers its scancodes); 0 when
// the program has no code for it.
int32_t keyCodeOfScancode(int scancode);

// The system's name of a key code's key in the current keyboard layout (Windows-1252); empty
// when there is none, always without a display.
std::string keyName(int32_t code);

// Text in UTF-8 as Windows-1252 characters; characters without a Windows-1252 byte are dropped.
std::string toWindows1252(const char* utf8);
// Windows-1252 text as UTF-8; the five unassigned bytes are dropped.
std::string fromWindows1252(const char* text);

// The keyboard's Num Lock state, as the system keeps it (false without a display).
bool isNumLockOn();
// Sets the state the program sees; tests drive the keypad with it.
void setNumLock(bool on);

}  // namespace plat::events
