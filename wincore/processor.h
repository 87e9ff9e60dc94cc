#pragma once
#include <cstdint>

// Processor identification; hasMMX is set by detectProcessor.
extern int32_t hasMMX;
void detectProcessor();
