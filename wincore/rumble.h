#pragma once
#include <cstdint>

// Controller vibration by effect type.

extern uint8_t vibrationOption;   // the player's option
extern uint8_t vibrationAllowed;  // set around play

struct SRumbleEffect {
    float firstMotor = 0.0f;
    float secondMotor = 0.0f;
    float duration = 0.0f;  // seconds
};

// What startRumble asks of the player's controller: the effect type's motor strengths and
// duration, the duration following the game's time factor (except type 6), then the selection.
SRumbleEffect rumbleEffect(int32_t type, int32_t selection, float parameter, float duration);

void enableRumble();
// Stops every controller.
void disableRumble();
void updateRumble();
// Starts an effect on the player's controller. selection 1 keeps only the first motor, 2 only the
// second; parameter is the effect's strength input, duration the caller's (used by type 6).
void startRumble(int32_t type, int32_t selection, float parameter, float duration);
