// Rumble effects.
#include "wincore/rumble.h"

#include "wincore/CForceFeedback.h"
#include "wincore/gameLink.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <limits>

// Turns an effect type and a strength input into two motor strengths and a duration, and hands
// them to the force feedback object for the player's controller. startRumble sends nothing unless
// both flags below are set, so enableRumble has to run before it. The values come from
// rumbleEffect, which adjusts a per-type table entry, and updateRumble reaches the same object
// under the same two flags.
uint8_t vibrationOption = 1;
uint8_t vibrationAllowed = 0;

namespace {

// Lowest finite float, so the max in scaled leaves the strength as it is, even a negative one.
constexpr float kNoMinimum = std::numeric_limits<float>::lowest();

// A light second motor that also wakes the heavy one when it runs strong.
SRumbleEffect scaled(const float strength, const float minimum) {
    SRumbleEffect effect;
    effect.secondMotor = std::max(strength, minimum);
    // Tests the strength before the minimum is applied: type 2 with p = 80 gives 0.8 here and 0.5
    // on the first motor, while p = 20 is raised to 0.4 and leaves the first motor off.
    effect.firstMotor = strength > 0.75f ? 0.5f : 0.0f;
    effect.duration = 0.5f;
    return effect;
}

SRumbleEffect effectOf(const int32_t type, const float p, const float d) {
    switch (type) {
    case 1: return {0.75f, 0.75f, 0.5f};
    case 2:
    case 3:
    case 17: return scaled(p * 0.01f, 0.4f);
    case 8: return scaled((p + 25.0f) * 0.01f, 0.4f);
    case 4: return scaled(p * 2.0f * 0.1f, kNoMinimum);
    case 6: {
        SRumbleEffect effect = scaled((p + 150.0f) * 0.001f, kNoMinimum);
        effect.duration = d;
        return effect;
    }
    case 5: return {0.98f, 0.98f, 1.5f};
    case 7:
    case 18: return {0.75f, 0.75f, 1.0f};
    case 9:
    case 14:
    case 16: return {0.0f, 0.75f, 0.5f};
    case 10:
    case 11:
    case 12:
    case 13:
    case 15: return {0.0f, 0.4f, 0.5f};
    case 19: return {0.75f, 0.75f, 0.75f};
    default: return {0.5f, 0.5f, 0.75f};
    }
}

}  // namespace

void enableRumble() {
    if (vibrationOption != 0) {
        vibrationAllowed = 1;
    }
}

void disableRumble() {
    if (vibrationOption == 0 || vibrationAllowed == 0) {
        return;
    }
    for (int32_t controller = 0; controller < kControllerSlots; ++controller) {
        gForceFeedback[0].setEffect(controller, 0.0f, 0.0f, 0.0f);
    }
    vibrationAllowed = 0;
}

void updateRumble() {
    if (vibrationOption != 0 && vibrationAllowed != 0) {
        gForceFeedback[0].update();
    }
}

SRumbleEffect rumbleEffect(const int32_t type, const int32_t selection, const float parameter, const float duration) {
    SRumbleEffect effect = effectOf(type, parameter, duration);
    if (type != 6) {
        effect.duration *= gGameLink.timeFactor();
    }
    // Comes last because scaled derives the first motor from the strength: type 2 with p = 80 and
    // selection 1 still keeps 0.5 on the first motor.
    if (selection == 1) {
        effect.secondMotor = 0.0f;
    } else if (selection == 2) {
        effect.firstMotor = 0.0f;
    }
    return effect;
}

void startRumble(const int32_t type, const int32_t selection, const float parameter, const float duration) {
    if (vibrationOption == 0 || vibrationAllowed == 0) {
        return;
    }
    const int32_t controller = gGameLink.controllerIndex();
    if (controller < 0) {
        return;
    }
    const SRumbleEffect effect = rumbleEffect(type, selection, parameter, duration);
    gForceFeedback[0].setEffect(controller, effect.firstMotor, effect.secondMotor, effect.duration);
}
