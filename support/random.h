#pragma once
#include <cstdint>

// Seeds the program's one random generator.
void seedRandom(uint32_t seed);
