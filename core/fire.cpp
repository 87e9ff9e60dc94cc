#include "core/fire.h"

namespace {
CFire fire;
}  // namespace

CFire* gFire = &fire;

// The pools hold nothing yet.
void CFire::reset() {
}

void CFire::dropChunksOnHiddenFaces() {
}

void CFire::createExplosion(const CVector&, float, float, int32_t, const CVector&) {
}
