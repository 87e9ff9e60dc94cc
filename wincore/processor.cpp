#include "wincore/processor.h"

int32_t hasMMX = 0;

void detectProcessor() {
    // Every 64-bit x86 processor has MMX; other processors have the span routines in plain C++.
    hasMMX = 1;
}
