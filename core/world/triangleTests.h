#pragma once
#include "core/world/setcolid.h"

// Helpers of the shape tests against one triangle (the tests themselves are members of
// CCollisionInfo).

// True when on some axis all three corners lie at or below the box's minimum, or all at or above
// its maximum: the triangle cannot touch what the box holds.
bool triangleOutsideBox(const SCollisionTriangle& triangle, const CBoundingBox3D& box);

// Weights of T1 and T2 of a point in the plane of the triangle T0, T1, T2 whose normal is n,
// computed in the two coordinates left when n's dominant axis is dropped. False when the
// projected determinant is exactly zero.
bool triangleWeights(const CVector& n, const CVector& t0, const CVector& t1, const CVector& t2, const CVector& point,
                     float& beta, float& gamma);

// The tests' in-triangle check: inside when both weights and their remainder are not negative,
// so edges and corners count as inside.
bool pointInsideTriangle(const CVector& point, const SCollisionTriangle& triangle);
