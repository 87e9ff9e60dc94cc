/*
 * Evaluates a cardinal spline in two steps: the weights depend on u and tension alone, so one set
 * serves any four control points. Passing weights + 4 to the blend yields the tangent.
 */
#include "core/spline.h"

void cardinalWeights(const float u, const float tension, float* const weights) {
    const float c = (1.0f - tension) * 0.5f;
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0 these give 0, 1, 0, 0 and at u = 1 they give 0, 0, 1, 0.
    weights[0] = -c * u3 + 2.0f * c * u2 - c * u;
    weights[1] = (2.0f - c) * u3 + (c - 3.0f) * u2 + 1.0f;
    weights[2] = (c - 2.0f) * u3 + (3.0f - 2.0f * c) * u2 + c * u;
    weights[3] = c * u3 - c * u2;
    weights[4] = -3.0f * c * u2 + 4.0f * c * u - c;
    weights[5] = 3.0f * (2.0f - c) * u2 + 2.0f * (c - 3.0f) * u;
    weights[6] = 3.0f * (c - 2.0f) * u2 + 2.0f * (3.0f - 2.0f * c) * u + c;
    weights[7] = 3.0f * c * u2 - 2.0f * c * u;
}

CVector blendVector(const float* const weights, const CVector& a, const CVector& b, const CVector& c,
                    const CVector& d) {
    return a * weights[0] + b * weights[1] + c * weights[2] + d * weights[3];
}
