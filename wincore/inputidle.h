#pragma once
#include <cstdint>

struct SControllerState;

// Input idle timers, in seconds since the last input of each kind, and the controller menu keys.
extern float keyboardIdleTime;
extern float mouseIdleTime;
extern float generalIdleTime;
extern int32_t menuInputMode;

// All idle timers to 0.
void resetControllerIdleTimers();
// Advances every timer by the real frame time; called by every controller poll.
void advanceControllerIdleTimers();
// The time since the last input on any device.
float getShortestIdleTime();

// In menu input mode the d-pads and the first two buttons of the controllers press the arrow,
// Enter and Escape keys, with key repeat.
void setMenuInputMode(int32_t flag);
int32_t getMenuInputMode();
// Called by every controller poll after the controllers are read.
void mapControllersToKeys();

// True for a slot without input: no d-pad direction, no button, no axis beyond 0.5.
bool isControllerIdle(const SControllerState& controller);
// Moves a point of the unit circle onto the edge of the square -1..1.
void stretchStickToSquare(float& x, float& y);
