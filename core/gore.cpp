#include "core/gore.h"

void initGorePools() {
}

void freeGorePools() {
}

namespace {
CGore gore;
}  // namespace

CGore* gGore = &gore;

// The pools hold nothing yet.
void CGore::reset() {
}

void CGore::loadState(CInStream&) {
}

void CGore::saveState(COutStream&) {
}
