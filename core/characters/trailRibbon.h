#pragma once
#include "support/CVector.h"

#include <cstdint>

// A blade's glowing trail: the last base and tip positions as a ring of points (bases at even
// indices, tips at odd), faded over time and drawn as one alpha-blended strip.
struct STrailRibbon {
    static constexpr int32_t kPoints = 128;
    // Two triangles a segment, the last two closing the ring.
    static constexpr int32_t kTriangles = 128;

    struct SPoint {
        CVector position;
        float alpha;  // 0..255
    };

    uint32_t colour;     // RGB in the low 24 bits
    int32_t writeIndex;  // next point to write, always even
    int32_t count;       // points in use, at most kPoints
    SPoint points[kPoints];

    void init(uint32_t rgb);
    // Alphas are 0..1.
    void addSegment(const CVector& base, float baseAlpha, const CVector& tip, float tipAlpha);
    void fade(float dt);
    void render();

    // The index list all ribbons share, kTriangles x 3 entries, built on first use.
    static uint16_t* indexList();
};

// The creatures' name for the same trail: one implementation for blades, limbs and discs.
using CMotionBlurStrip = STrailRibbon;
