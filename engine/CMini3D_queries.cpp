// Visibility and projection questions about the current camera and matrix entry.

#include "engine/CMini3D.h"
#include "wincore/rendererBinding.h"

#include <cmath>

namespace {

// Takes points, spheres and boxes into view space through the current matrix entry, where the
// perspective frustum's sides are x = +-z and y = +-z, and reports failures as a mask of these
// bits. The screen-to-world functions run the other way, through cameraInverse and cameraPosition
// rather than the matrix entry. The box tests also leave state behind: the clip mask and, for a
// box that is kept, the back end's clipping setting.
constexpr uint8_t kOutRight = 1;
constexpr uint8_t kOutLeft = 2;
constexpr uint8_t kOutTop = 4;
constexpr uint8_t kOutBottom = 8;
constexpr uint8_t kOutNear = 16;
constexpr uint8_t kOutFogEnd = 32;
// A guard band about six times the frustum's width: boxes inside it need no clipping.
constexpr float kGuardBandScale = 0.166f;
constexpr float kFoggedSphereScale = 1.414f;
constexpr float kRadiusPixels = 240.0f;

// (p - e) . R column k of the current entry.
CVector toView(const CVector& point) {
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    const float dx = point.x - entry.eye[0];
    const float dy = point.y - entry.eye[1];
    const float dz = point.z - entry.eye[2];
    CVector view;
    view.x = dx * entry.rotation(0, 0) + dy * entry.rotation(1, 0) + dz * entry.rotation(2, 0);
    view.y = dx * entry.rotation(0, 1) + dy * entry.rotation(1, 1) + dz * entry.rotation(2, 1);
    view.z = dx * entry.rotation(0, 2) + dy * entry.rotation(1, 2) + dz * entry.rotation(2, 2);
    return view;
}

// Side bits of (x, y) against the limits +-xLimit and +-yLimit.
uint8_t sideBitsWithin(const float x, const float y, const float xLimit, const float yLimit) {
    uint8_t code = 0;
    // The comparisons are strict, so a point exactly on a side gets no bit.
    if (x > xLimit) {
        code |= kOutRight;
    }
    if (x < -xLimit) {
        code |= kOutLeft;
    }
    if (y > yLimit) {
        code |= kOutTop;
    }
    if (y < -yLimit) {
        code |= kOutBottom;
    }
    return code;
}

// Side bits against x = +-z and y = +-z, or against the half sizes when orthographic.
uint8_t sideBits(const CVector& view) {
    if (CMini3D::orthographic != 0) {
        // The negation turns the stored negative half height into a positive limit.
        return sideBitsWithin(view.x, view.y, CMini3D::viewportHalfWidth, -CMini3D::viewportNegHalfHeight);
    }
    // The absolute value keeps the limits from going negative behind the eye. With z = -2 used
    // directly, x = 0 would be both right of -2 and left of 2.
    return sideBitsWithin(view.x, view.y, std::fabs(view.z), std::fabs(view.z));
}

// The sphere's view position against the four sides, its view radius r.
bool isBesideTheSides(const CVector& view, const float r) {
    const float a = std::fabs(view.z);
    // True only when the whole sphere lies past one single side, so a sphere just outside a corner
    // of the frustum can still count as visible.
    return view.x - r > a || view.x + r < -a || view.y - r > a || view.y + r < -a;
}

// Runs the eight corners through the scaled matrix and gathers two masks. A bit left in outside
// means that all corners fail the same plane, so the box cannot be seen; a bit in crossing means
// that at least one corner needs clipping there.
int32_t clipBoxAgainst(const CVector& min, const CVector& max, const bool withFogEnd) {
    const float* const m = CMini3D::getMatrixEntry()->scaled;
    // All bits set, so that the first corner's AND keeps its own bits.
    uint8_t outside = 0xFF;
    uint8_t crossing = 0;
    for (int32_t i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes max.x, min.y and max.z.
        const float cx = (i & 1) != 0 ? max.x : min.x;
        const float cy = (i & 2) != 0 ? max.y : min.y;
        const float cz = (i & 4) != 0 ? max.z : min.z;
        const float x = cx * m[0] + cy * m[4] + cz * m[8] + m[12];
        const float y = cx * m[1] + cy * m[5] + cz * m[9] + m[13];
        const float z = cx * m[2] + cy * m[6] + cz * m[10] + m[14];
        const float a = std::fabs(z);
        uint8_t depthBits = z < CMini3D::nearDepth ? kOutNear : 0;
        if (withFogEnd && z > CMini3D::fogEnd) {
            depthBits |= kOutFogEnd;
        }
        const uint8_t exact = sideBitsWithin(x, y, a, a);
        // At z = 10 a corner at x = 50 is outside the exact side, but 50 x 0.166 = 8.3 stays
        // within the guard band and asks for no clipping. The near and fog bits have no such
        // slack.
        const uint8_t guarded = sideBitsWithin(x * kGuardBandScale, y * kGuardBandScale, a, a);
        outside &= exact | depthBits;
        crossing |= guarded | depthBits;
    }
    // Stored even when the box is rejected; the back end is told only about boxes that are kept.
    CMini3D::clipMask = crossing;
    if (outside != 0) {
        return 0;
    }
    if (isActive(APIDLLenableClipping)) {
        APIDLLenableClipping(crossing);
    }
    return 1;
}

}  // namespace

uint8_t CMini3D::getOutcode(const CVector& point) {
    const CVector view = toView(point);
    const float front = orthographic != 0 ? 1.0f : nearDepth;
    return static_cast<uint8_t>(sideBits(view) | (view.z < front ? kOutNear : 0));
}

// In perspective, a point at or before the near plane gets its view position and outcode only;
// invZ, sx and sy are left as they were. Side bits alone do not stop the projection.
void CMini3D::projectPoint(const CVector& point, SWorkVertex* const out) {
    if (orthographic != 0) {
        const float position[3] = {point.x, point.y, point.z};
        transformVertex(position, out);
        return;
    }
    const CVector view = toView(point);
    out->x = view.x;
    out->y = view.y;
    out->z = view.z;
    out->outcode = sideBits(view);
    if (view.z <= nearDepth) {
        out->outcode |= kOutNear;
        return;
    }
    // Divided by the depth as the drawing path does, so a point on a pixel edge lands on it.
    out->invZ = 1.0f / view.z;
    // With centre and half width 320, x = 5 at z = 10 lands on 320 + 320 x 5 / 10 = 480.
    out->sx = viewportCentreX + viewportHalfWidth * view.x / view.z;
    out->sy = viewportCentreY + viewportNegHalfHeight * view.y / view.z;
}

// Expects x, y and z already in view space. Any outcode bit, side bits included, skips the
// projection, so the divisions below only see a positive z.
void CMini3D::projectViewPoint(SWorkVertex* const out) {
    out->outcode = sideBitsWithin(out->x, out->y, out->z, out->z) | (out->z <= 0.0f ? kOutNear : 0);
    if (out->outcode != 0) {
        return;
    }
    out->invZ = 1.0f / out->z;
    out->sx = viewportCentreX + viewportHalfWidth * out->x / out->z;
    out->sy = viewportCentreY + viewportNegHalfHeight * out->y / out->z;
}

uint8_t CMini3D::getClipCodes(const CVector& point) {
    const CVector view = toView(point);
    // Points exactly on the near or fog end plane count as outside, unlike in getOutcode, and
    // nearDepth applies in orthographic mode too.
    return static_cast<uint8_t>(sideBits(view) | (view.z <= nearDepth ? kOutNear : 0) |
                                (view.z >= fogEnd ? kOutFogEnd : 0));
}

uint8_t CMini3D::getNearCode(const CVector& point) {
    // Tests against the eye plane at depth zero, not against nearDepth.
    return toView(point).z <= 0.0f ? kOutNear : 0;
}

float CMini3D::getViewDepth(const CVector& point) {
    return toView(point).z;
}

float CMini3D::getFogAmount(const CVector& point) {
    const float depth = toView(point).z;
    if (depth <= fogStart) {
        return 0.0f;
    }
    if (depth >= fogEnd) {
        return 1.0f;
    }
    // Linear between the two limits: from 100 to 300 with a fogScale of 1 / 200, depth 150 gives
    // 0.25.
    return (depth - fogStart) * fogScale;
}

float CMini3D::projectRadius(const float radius, const CVector* const point) {
    float depth = 0.0f;
    if (point != nullptr) {
        depth = toView(*point).z;
    } else {
        const SMatrixStackEntry& entry = *getMatrixEntry();
        // Without a point the model's origin is meant, and this is toView of (0, 0, 0) reduced to
        // its depth.
        depth = -(entry.eye[0] * entry.rotation(0, 2) + entry.eye[1] * entry.rotation(1, 2) +
                  entry.eye[2] * entry.rotation(2, 2));
    }
    // Closer than one unit the quotient would grow without bound, so the full viewport height
    // stands in for it.
    if (depth < 1.0f) {
        return viewportBottom - viewportTop;
    }
    return radius / depth * kRadiusPixels * projectionScale;
}

int32_t CMini3D::isSphereVisible(const CVector& centre, const float radius) {
    const float r = radius * projY * projectionScale;
    const CVector view = toView(centre);
    // Only a sphere wholly behind the eye is dropped here; nearDepth plays no part.
    if (view.z + r < 0.0f) {
        return 0;
    }
    return isBesideTheSides(view, r) ? 0 : 1;
}

int32_t CMini3D::isSphereVisibleFogged(const CVector& centre, const float radius) {
    // The frustum's sides lie at 45 degrees, where a sphere reaches about 1.414 times its radius
    // along x or y.
    const float r = radius * kFoggedSphereScale * projectionScale;
    const CVector view = toView(centre);
    if (view.z + r < 0.0f || view.z - r > fogEnd) {
        return 0;
    }
    return isBesideTheSides(view, r) ? 0 : 1;
}

int32_t CMini3D::clipBox(const CVector& min, const CVector& max) {
    return clipBoxAgainst(min, max, true);
}

int32_t CMini3D::clipBoxNearSides(const CVector& min, const CVector& max) {
    // A box wholly beyond the fog end is kept, and the clip mask never gets the fog bit.
    return clipBoxAgainst(min, max, false);
}

void CMini3D::unproject(const float* const screen, float* const out) {
    const float depth = screen[2];
    // Undoes projectPoint's perspective projection, with screen[2] as the view depth: column 480
    // at depth 10, centre and half width 320, gives x = 5.
    const float view[3] = {(screen[0] - viewportCentreX) * depth / viewportHalfWidth,
                           (screen[1] - viewportCentreY) * depth / viewportNegHalfHeight, depth};
    viewToWorld(view, out);
}

void CMini3D::screenToWorld(const float sx, const float sy, float* const out) {
    const float screen[3] = {sx, sy, 1.0f};
    unproject(screen, out);
}

float* CMini3D::screenRay(float* const out, const float sx, const float sy) {
    const float view[3] = {(sx - viewportCentreX) / viewportHalfWidth, (sy - viewportCentreY) / viewportNegHalfHeight,
                           1.0f};
    viewToWorldDirection(view, out);
    // The camera position is not added, so this is a pure direction, scaled to unit length or set
    // to zero if it has none.
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int32_t k = 0; k < 3; ++k) {
        out[k] = length > 0.0f ? out[k] / length : 0.0f;
    }
    return out;
}

void CMini3D::viewToWorldDirection(const float* const view, float* const out) {
    CVector world;
    cameraInverse.transformTransposed(world, CVector{view[0], view[1], view[2]});
    out[0] = world.x;
    out[1] = world.y;
    out[2] = world.z;
}

void CMini3D::viewToWorld(const float* const view, float* const out) {
    viewToWorldDirection(view, out);
    out[0] += cameraPosition.x;
    out[1] += cameraPosition.y;
    out[2] += cameraPosition.z;
}

void CMini3D::rotateToModel(const float* const vector, float* const out) {
    const SMatrixStackEntry& entry = *getMatrixEntry();
    float result[3];
    for (int32_t row = 0; row < 3; ++row) {
        // Uses the matrix rows where toView uses the columns, which undoes its turn as long as the
        // matrix is a pure rotation. No eye offset is applied, so it suits directions, not points.
        // The local result lets vector and out be the same array.
        result[row] = vector[0] * entry.rotation(row, 0) + vector[1] * entry.rotation(row, 1) +
                      vector[2] * entry.rotation(row, 2);
    }
    out[0] = result[0];
    out[1] = result[1];
    out[2] = result[2];
}
