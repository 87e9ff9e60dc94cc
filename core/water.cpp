#include "core/water.h"

namespace {
CWater waterInstance;
}  // namespace

CWater* gWater = &waterInstance;

void CWater::setLevel(const float target, const float seconds) {
    targetLevel = target;
    if (seconds > 0.0f) {
        levelTime = seconds;
    } else {
        levelTime = 0.0f;
        level = target;
    }
}

void CWater::update(float) {
}

float CWater::getHeight(const CVector&) const {
    return level;
}

// Nothing to set up or draw until the simulated grid exists.
void CWater::setup() {
}

void CWater::release() {
}

void CWater::draw() {
}
