#pragma once
#include <cstddef>
#include <cstdint>

// The working vertex of the software path: a model vertex transformed into the scaled view space
// (z is the depth), with its outcode, screen position and what is interpolated across a triangle.
// Back ends without their own transform read it, so its layout is fixed.
struct SWorkVertex {
    float x;
    float y;
    float z;
    float invZ;
    // 1 right, 2 left, 4 top, 8 bottom, 16 near.
    int32_t outcode;
    float sx;
    float sy;
    float u;
    float v;
    // 0..1.
    float blue;
    float green;
    float red;
    float alpha;
    // 0 is no fog.
    float fog;
    // Projected texture w.
    float q;
    float spare;
};
static_assert(sizeof(SWorkVertex) == 64);
static_assert(offsetof(SWorkVertex, outcode) == 16 && offsetof(SWorkVertex, sx) == 20 && offsetof(SWorkVertex, u) == 28 &&
              offsetof(SWorkVertex, blue) == 36 && offsetof(SWorkVertex, fog) == 52 && offsetof(SWorkVertex, spare) == 60);
