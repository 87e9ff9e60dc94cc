// Driving a controller's motors.
#include "wincore/CForceFeedback.h"

#include "platform/joystick.h"
#include "wincore/winstick.h"

// Passes motor requests on to the platform's joystick layer. The objects hold no state, so the
// slot given to setEffect picks the device, not the array element it is called on.
CForceFeedback gForceFeedback[4];

CForceFeedback::CForceFeedback() = default;

void CForceFeedback::setEffect(const int32_t controller, const float firstMotor, const float secondMotor,
                               const float seconds) {
    if (controller < 0 || controller >= kControllerSlots) {
        return;
    }
    const SControllerState& state = gControllers[controller];
    if (state.type == kControllerNone || state.type == kControllerUnpolled || state.connected == 0) {
        return;
    }
    // Negative times become 0 before the unsigned cast; 0.25 seconds gives 250.
    const float milliseconds = seconds > 0.0f ? seconds * 1000.0f : 0.0f;
    plat::joystick::rumble(joystickIds[controller], firstMotor, secondMotor, static_cast<uint32_t>(milliseconds));
}

void CForceFeedback::update() {
}
