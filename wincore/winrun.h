#pragma once
#include <cstdint>

namespace plat::events {
struct Event;
}

// The window procedure, the message pump and the clock.

// Set when the window closes or the system asks the program to end; wait loops and menus end.
extern int32_t quitRequested;
// The last activation state: 1 active, 0 in the background, -1 before the first one.
extern int32_t appActive;
// While set, the pump keeps the program asleep for as long as it is in the background.
extern int32_t pauseWhileInactive;
// Set when the program comes back to the foreground; the game loop clears it.
extern int32_t appReactivated;
// While non-zero, Alt+Enter switches between window and full-screen mode.
extern uint8_t altEnterEnabled;

// Mouse state: position in frame pixels, button bits, wheel sum (120 per notch) and the relative
// motion sums of the mouse device.
constexpr int32_t kMouseButtonLeft = 1;
constexpr int32_t kMouseButtonRight = 2;
constexpr int32_t kMouseButtonMiddle = 4;
constexpr int32_t kMouseButtonExtra1 = 8;
constexpr int32_t kMouseButtonExtra2 = 16;
extern int32_t mouseX;
extern int32_t mouseY;
extern int32_t mouseButtons;
extern int32_t mouseWheel;
extern int32_t mouseMotionX;
extern int32_t mouseMotionY;
// While set, the player controls put the pointer back at the screen centre after reading it;
// the set-up dialog clears it for the back end that keeps its own pointer.
extern int32_t cursorRecentring;

// A CD-audio notification waiting for the CD-audio poll.
extern int32_t cdNotifyPending;
extern int32_t cdNotifyCode;
extern int32_t cdNotifyDevice;

// Sees every event of the main window before the window procedure; nonzero when it consumed it.
using WindowsMessageHook = int32_t (*)(uint32_t windowId, const plat::events::Event& event);
constexpr int32_t kMaxWindowsMessageHooks = 3;
void addWindowsMessageHook(WindowsMessageHook hook);

// Turns one event for a window into the program's input state.
void windowProc(uint32_t windowId, const plat::events::Event& event);
// Clears the keys released since the last pump, handles every waiting event, polls the input
// devices and sound; in the background it sleeps 20 ms at a time.
void pumpMessages();

// The clock: ticks of 1/1,179,648 second since the program started, a 64-bit count that never
// goes back (32 bits would wrap within the hour).
constexpr uint32_t kTicksPerSecond = 1179648;
void initTimer();
void killTimer();
int64_t getTicks();

// Sets the wheel, the motion sums and the button bits to 0.
void clearMouseMotion();
// Moves the mouse pointer to a point of the frame.
void setMousePos(int32_t x, int32_t y);
