#include "core/creatures/vampire.h"

// Stand-ins until the motion-state handler is written.
void CVampire::handleMotionState(int32_t, float) {}

void CVampire::controlsToMotion(float) {}
