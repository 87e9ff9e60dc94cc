#pragma once
#include "support/CVector.h"

// Cardinal-spline weights at the parameter u (0..1 inside a segment running from the second point
// to the third), c = (1 - tension) / 2; tension 0 gives the Catmull-Rom spline. weights[0..3] are
// the weights, weights[4..7] their derivatives by u.
void cardinalWeights(float u, float tension, float* weights);
// w0 a + w1 b + w2 c + w3 d.
CVector blendVector(const float* weights, const CVector& a, const CVector& b, const CVector& c, const CVector& d);
