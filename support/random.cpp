#include "support/random.h"

namespace {
uint32_t gRandomState = 1;
}

void seedRandom(const uint32_t seed) {
    gRandomState = seed;
}
