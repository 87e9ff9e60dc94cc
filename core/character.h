#pragma once
#include "core/game.h"

#include <cstdint>

// A character's control block, written each frame by the player's input, the AI or recorded input.
struct SCharacterControls {
    float forward = 0.0f;
    float strafe = 0.0f;
    float turn = 0.0f;
    float look = 0.0f;
    SButtonState buttons[kGameButtons];
};
