#pragma once
#include <cstdint>

// Drives a controller's motors. A device without motors ignores every request.
class CForceFeedback {
public:
    CForceFeedback();

    // Runs the first (heavy) and second (light) motor at strengths 0..1 for the given seconds on
    // a controller slot; strengths of 0 stop it.
    void setEffect(int32_t controller, float firstMotor, float secondMotor, float seconds);
    // Once a frame; the device times its own effects.
    void update();
};

extern CForceFeedback gForceFeedback[4];
