#pragma once
#include "support/CVector.h"

struct SXform;

// An axis-aligned box. Construction leaves it unset; clear() makes it empty (min above max).
class CBoundingBox3D {
public:
    CVector min;
    CVector max;

    CBoundingBox3D& clear();
    bool isEmpty() const;
    void addPoint(const CVector& point);
    void addBox(const CBoundingBox3D& other);
    // The first point is read whatever the count.
    void setFromPoints(int count, const CVector* points);
    // Bit 1 takes x from max, 2 y, 4 z.
    CVector& getCorner(CVector& out, int bits) const;
    CVector& clampPoint(const CVector& point, CVector& out) const;
    // Boxes that only touch overlap.
    bool overlaps(const CBoundingBox3D& other) const;
    bool overlapsSphere(const CVector& centre, float radius) const;
    // Half the diagonal.
    float getRadius() const;
    // Radius of the sphere about the coordinate origin holding the box.
    float getOriginRadius() const;
    // 1 x below, 2 x above, 4/8 y, 16/32 z; 0 inside or on the boundary.
    int outcode(const CVector& point) const;
    // The exact box of the source box moved by a transform.
    void transform(const CBoundingBox3D& source, const SXform& xf);
    void sortAxes();
    // First hit of origin .. origin + delta as a fraction of delta; 1e37 on a miss.
    float intersectRay(const CVector& origin, const CVector& delta, CVector* normal) const;
};

constexpr float kBoxEmpty = 1e37f;
