#pragma once
#include <cstddef>
#include <cstdint>

// One edge of a software-rasterised primitive: start values at the first row and per-row steps, all
// fixed point. The span routines read the current values of two of them.
struct SRasterEdge {
    // First row; -1 once the edge has been used up.
    int32_t y0;
    // Row after the last.
    int32_t y1;
    // 16.16, 0x8000 added to the start value.
    int32_t x;
    int32_t dx;
    // Channels x 65535.
    int32_t red;
    int32_t dRed;
    // 8.24.
    int32_t u;
    int32_t du;
    int32_t v;
    int32_t dv;
    // 1/z x 2^31, or (32767 - z) x 65536 for depth-only primitives.
    int32_t depth;
    int32_t dDepth;
    int32_t fog;
    int32_t dFog;
    int32_t green;
    int32_t dGreen;
    int32_t blue;
    int32_t dBlue;
    int32_t alpha;
    int32_t dAlpha;
};
static_assert(sizeof(SRasterEdge) == 80);
static_assert(offsetof(SRasterEdge, u) == 24 && offsetof(SRasterEdge, depth) == 40 && offsetof(SRasterEdge, green) == 56 &&
              offsetof(SRasterEdge, alpha) == 72);
