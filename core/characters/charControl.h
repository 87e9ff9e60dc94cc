#pragma once
#include <cstdint>

// Button records in a control block, one per player control.
constexpr int32_t kGameButtons = 25;

// One button of a control block: state 0 up, 1 down, 2 released (it was down and has been let go).
struct SButtonState {
    int32_t state = 0;
    // Seconds since the press, counted while the state is 1.
    float heldTime = 0.0f;
};

void buttonStateClear(SButtonState& button);
// Advances a button by one frame. A press registers only while blocked is clear, so a button still
// down from before (or held across a clear) does not press again until it is let go.
void buttonStateUpdate(SButtonState& button, bool pressed, bool blocked, float frameTime);
bool buttonStateIsHeld(const SButtonState& button);
// Held (state 1) from now: the way an AI presses a button for the frame.
void buttonStatePress(SButtonState& button);

// What a character is told to do this frame, by the player's input, the AI or recorded input.
struct SCharacterControls {
    float forward = 0.0f;  // -1..1, + forward
    float strafe = 0.0f;   // -1..1, + right
    float turn = 0.0f;
    float look = 0.0f;
    // The forward input while the zoom view is asked for, else 0.
    float zoom = 0.0f;
    SButtonState buttons[kGameButtons];
    // 0 normal, 1 aura, 2 zoom, 3 slow motion.
    int32_t viewModeRequest = 0;
};

// The message-table key of a button's control; "???" for a button without one.
const char* controlButtonKey(int32_t button, bool alwaysRun);

// Direction codes of a stick (x forward, y right): 0 centred, 1..8 clockwise from forward at full
// deflection, 9..16 the same at partial deflection.
int32_t stickDirection8(float x, float y);
// As stickDirection8 but only the codes of forward, right, back and left.
int32_t stickDirection4(float x, float y);
int32_t toPartialDirection(int32_t code);
int32_t toFullDirection(int32_t code);
bool isFullDirection(int32_t code);
