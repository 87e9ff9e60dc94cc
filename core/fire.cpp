#include "core/fire.h"

namespace {
CFire fire;
}  // namespace

CFire* gFire = &fire;

// The pools hold nothing yet.
void CFire::reset() {
}
