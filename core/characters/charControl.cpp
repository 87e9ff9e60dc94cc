// The control block: button states, stick directions and clearing the controls.
#include "core/characters/charControl.h"

#include "core/characters/character.h"
#include "core/game/game.h"

#include <cmath>
#include <numbers>

namespace {

// Indexed by button number, so the order must match the button records; entry 15 also answers for
// an index out of range.
const char* const kButtonKeys[kGameButtons] = {
    "Blade Attack",  "Weapon Attack",       "Center view",         "Jump",          "Harpoon/Bite",
    "Quick Turn",    "Dorid Ored",          "Normal Vision",       "Aura Vision",   "Extruded Vision",
    "Dilated Vision", "Weapon Mode Forward", "Weapon Mode Reverse", "Screen Shot",   "Debug",
    "???",           "Move Forward",        "Move Backward",       "Strafe Left",   "Strafe Right",
    "Look Up",       "Look Down",           "Turn Left",           "Turn Right",    "Run",
};
constexpr int32_t kRunButton = 24;

// Below this deflection a stick direction is partial.
constexpr float kFullDeflection = 0.95f;
constexpr int32_t kPartialOffset = 8;

// Compares squared lengths to avoid a root: x 0.6 and y 0.6 give 0.72, below 0.9025, so code 2
// becomes 10.
int32_t addPartial(const int32_t code, const float x, const float y) {
    return x * x + y * y < kFullDeflection * kFullDeflection ? code + kPartialOffset : code;
}

// A stick that is centred, or not a number, gives no direction.
bool isCentred(const float x, const float y) {
    return (x == 0.0f && y == 0.0f) || std::isnan(x) || std::isnan(y);
}

}  // namespace

void buttonStateClear(SButtonState& button) {
    button.state = 0;
    button.heldTime = 0.0f;
}

void buttonStateUpdate(SButtonState& button, const bool pressed, const bool blocked, const float frameTime) {
    if (pressed) {
        // A button already down keeps counting even while blocked; blocking only stops new
        // presses. The frame of the press itself adds no time.
        if (button.state == 1) {
            button.heldTime += frameTime;
        } else if (!blocked) {
            button.heldTime = 0.0f;
            button.state = 1;
        }
    } else if (button.state == 1) {
        // State 2 stays until the next accepted press or a clear, not just for one frame.
        button.state = 2;
    }
}

bool buttonStateIsHeld(const SButtonState& button) {
    return button.state == 1;
}

void buttonStatePress(SButtonState& button) {
    button.state = 1;
    button.heldTime = 0.0f;
}

const char* controlButtonKey(const int32_t button, const bool alwaysRun) {
    if (button < 0 || button >= kGameButtons) {
        return kButtonKeys[15];
    }
    if (button == kRunButton) {
        return alwaysRun ? "Walk" : "Run";
    }
    return kButtonKeys[button];
}

int32_t stickDirection8(const float x, const float y) {
    if (isCentred(x, y)) {
        return 0;
    }
    static constexpr int32_t kCodeBySector[8] = {3, 2, 1, 8, 7, 6, 5, 4};
    const float angle = std::atan2(x, y);
    // Adding 8.5 centres each sector on its direction and keeps the value positive. Forward (1, 0)
    // has the angle pi/2, giving 10.5, sector 10 & 7 = 2 and code 1.
    const int32_t sector = static_cast<int32_t>(std::floor(angle * 4.0f / std::numbers::pi_v<float> + 8.5f)) & 7;
    return addPartial(kCodeBySector[sector], x, y);
}

int32_t stickDirection4(const float x, const float y) {
    if (isCentred(x, y)) {
        return 0;
    }
    // Right is the fallback: the tests are strict, so an exact diagonal passes none of them and
    // yields 3, even when y is negative.
    int32_t code = 3;
    if (x > std::fabs(y)) {
        code = 1;
    } else if (x < -std::fabs(y)) {
        code = 5;
    } else if (y < -std::fabs(x)) {
        code = 7;
    }
    return addPartial(code, x, y);
}

int32_t toPartialDirection(const int32_t code) {
    // Centred and already partial codes pass unchanged, so a second call does no harm.
    return isFullDirection(code) ? code + kPartialOffset : code;
}

int32_t toFullDirection(const int32_t code) {
    return code >= 1 + kPartialOffset && code <= 8 + kPartialOffset ? code - kPartialOffset : code;
}

bool isFullDirection(const int32_t code) {
    return code >= 1 && code <= 8;
}

void CCharacter::clearControls(SCharacterControls& block) {
    block = SCharacterControls{};
}

void CCharacter::decayWhileSteering() {
    // Look input or view mode request 2 suspends the centring, so it does not fight the player's
    // aim.
    if (gGame->autoCenterPitch == 0 || controls.viewModeRequest == 2 || controls.look != 0.0f) {
        return;
    }
    if (std::fabs(controls.forward) > 0.9f || std::fabs(controls.strafe) > 0.9f) {
        // Removes a share of the remaining pitch: a step of 0.02 takes off 4 percent, so 0.5
        // becomes 0.48. Either sign moves toward level.
        viewPitch -= viewPitch * gGame->realFrameStep * 2.0f;
    }
}
