#include "core/gore.h"

void initGorePools() {
}

void freeGorePools() {
}

namespace {

CGore gGoreInstance;

}  // namespace

CGore* gGore = &gGoreInstance;

// Nothing to draw until the splats and particles exist.
void CGore::renderSplats() {
}

void CGore::renderParticles() {
}
