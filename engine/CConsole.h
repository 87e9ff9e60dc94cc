#pragma once
#include <cstdint>

// The on-screen debug console.
class CConsole {
public:
    // Nonzero: every printed text is also appended to "console.txt".
    int32_t logging = 0;
};

extern CConsole* gConsole;
