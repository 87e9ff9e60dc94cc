#include "core/water.h"

namespace {

CWater gWaterInstance;

}  // namespace

CWater* gWater = &gWaterInstance;

// Nothing to set up or draw until the water surface exists.
void CWater::setup() {
}

void CWater::release() {
}

void CWater::draw() {
}
