// Rails: the paths the heroine slides along, finding the closest one and drawing them.
#include "core/props/rail.h"

#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/props/propProperties.h"
#include "core/props/spline.h"
#include "core/world/set.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>

// Keeps a rail as points in the actor's own space and derives three things from them: the closest
// point for a slide, the acceleration along it and a textured tube to draw. Type 0 joins the
// points with straight lines, type 1 uses a spline, and type 2 generates the points of a spiral
// and then uses the same spline. Properties have to be loaded before setup(), which repairs short
// lists, centres the points, sets the box and builds the tube. Searches turn the query into rail
// space and the answer back into world space.
SActorType CRail::actorType;
int32_t CRail::loadedVersion = CRail::kVersion;

uint8_t gShowRails = 0;
// When set, this replaces the whole search in findClosestRail, including its range check.
FRailFinder gRailFinder = nullptr;

namespace {

const SActorTypeRegistrar registerRail(CRail::actorType, "CRail", newActorOfClass<CRail>, &CRail::loadedVersion,
                                       CRail::kVersion, &CBraskActor::actorType, sizeof(CRail));

constexpr const char* kTubeTexture = "bbwhite.raw";
constexpr float kTubeRadius = 0.2f;
// Longest straight piece between two tube samples, in units of length.
constexpr float kTubeChord = 16.0f;
// Cosine of the sharpest turn allowed between neighbouring samples: 0.95 is about 18 degrees.
constexpr float kTubeBend = 0.95f;
// Compared with a squared length, so any other limit has to be entered squared.
constexpr float kTubeSag = 1.0f;
// Halving the next sample's step stops here, so a rail with zero tangents still ends.
constexpr float kTubeMinStep = 1.0f / 64.0f;
constexpr float kTubeTexStart = -7.0f;
constexpr float kTubeTexLimit = 7.5f;
constexpr float kTubeTexScale = 0.25f;
// Three vertices a sample must stay within 16-bit indices.
constexpr int32_t kMaxTubeSamples = 21845;
// The fewest turns a spiral gets: four points, enough for one spline segment.
constexpr float kMinSpiralTurns = 0.25f;
// Spline evaluations one closest-point search may spend, whatever the rail's shape.
constexpr int32_t kSearchBudget = 4096;
constexpr int32_t kMaxRailsFound = 100;
constexpr float kSlideGravity = 32.15223f;

// The tube's triangular cross-section, flat in z so that it lies across a rail running along +z.
// The offsets are about one unit long and double as vertex normals.
const CVector kTubeOffsets[3] = {{0.0f, 1.0f, 0.0f}, {-0.867f, -0.5f, 0.0f}, {0.867f, -0.5f, 0.0f}};
const float kTubeV[3] = {0.0f, 0.5f, 1.0f};

// Values come in as doubles so that integer and float properties share one %g format.
void railWarning(const char* const name, const char* const what, const double value, const double used) {
    propWarning("CRail %s: %s %g used as %g", name, what, value, used);
}

// A zero or NaN length gives the zero vector instead of a division by zero; walkTube tests for
// that result.
CVector normalised(const CVector& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
}

bool isRail(const CBraskActor* const actor) {
    return actorIsA(actor, "CRail");
}

}  // namespace

// Works in squared units and forgives height: the first unit of vertical difference is free and
// the excess counts at half weight. With dx 3, dz 4 and dy 3 the result is 9 + 16 + 0.5 * 4 = 27.
// Compare it with squared ranges, not plain lengths.
float railDistance(const CVector& a, const CVector& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    const float dy = std::fabs(a.y - b.y);
    float distance = dx * dx + dz * dz;
    if (dy > 1.0f) {
        distance += 0.5f * (dy - 1.0f) * (dy - 1.0f);
    }
    return distance;
}

void toggleRailDisplay() {
    gShowRails = gShowRails != 0 ? 0 : 1;
}

CRail::CRail() {
    noCollision = 1;
    processOff = 1;
    // Only a default: loading can replace the name when renderMe is set.
    tube.setBaseTextureName(kTubeTexture);
}

CRail::~CRail() {
    tube.freeArrays();
}

void CRail::setup() {
    CBraskActor::setup();
    // Too few points for the type would leave no segment to evaluate, so the list becomes the
    // minimum count of zero points and the rail collapses to the actor's origin.
    if (type == 0 && pointCount < 2) {
        pointCount = 2;
        std::fill(points, points + kMaxRailPoints, CVector{0.0f, 0.0f, 0.0f});
    } else if (type == 1 && pointCount < 4) {
        pointCount = 4;
        std::fill(points, points + kMaxRailPoints, CVector{0.0f, 0.0f, 0.0f});
    } else if (type == 2) {
        makeSpiral();
    }
    if (type != 2) {
        centrePoints();
    }
    // The box has to come after the points are final, because generating or centring them changes
    // their local coordinates.
    CBoundingBox3D bounds;
    bounds.setFromPoints(pointCount, points);
    setBoundingBox(bounds.min, bounds.max);
    renderMain = 1;
    // Dropping the old tube first lets setup() run again, and the zero counts keep render() from
    // drawing when no tube is built.
    tube.freeArrays();
    tube.vertexCount = 0;
    tube.frameCount = 0;
    tube.faceCount = 0;
    if (renderMe != 0) {
        buildTube();
        tube.cacheTextures();
    }
}

void CRail::makeSpiral() {
    // Written as a negated comparison so that NaN is also replaced by the minimum.
    if (!(spiralUnitCount >= kMinSpiralTurns)) {
        railWarning(name, "spiralUnitCount", static_cast<double>(spiralUnitCount), kMinSpiralTurns);
        spiralUnitCount = kMinSpiralTurns;
    }
    // Eight points a turn plus two extra, because the spline needs a neighbour beyond each end.
    // Limiting the turns to 100 first keeps an infinite count from overflowing the integer cast.
    const float wanted = std::floor(std::min(spiralUnitCount, 100.0f) * 8.0f + 0.5f) + 2.0f;
    pointCount = std::min(static_cast<int32_t>(wanted), kMaxRailPoints);
    // The count is written back to match the points really made: 20 turns ask for 162 points, get
    // 96, and become 94 / 8 = 11.75 turns.
    spiralUnitCount = static_cast<float>(pointCount - 2) * 0.125f;
    for (int32_t i = 0; i < pointCount; ++i) {
        // Point 0 lies an eighth of a turn before the start, so the spline, which begins at point
        // 1, starts at angle 0 and height 0.
        const float s = static_cast<float>(i - 1) * 0.125f;
        float a = s * kTwoPi;
        if (spiralClockwise != 0) {
            a = -a;
        }
        points[i].set(std::cos(a) * spiralRadius, spiralUnitHeight * s, std::sin(a) * spiralRadius);
    }
}

// The points centred on the actor's origin, the actor moved so the rail stays where it was.
void CRail::centrePoints() {
    CBoundingBox3D bounds;
    bounds.setFromPoints(pointCount, points);
    const CVector centre = (bounds.min + bounds.max) * 0.5f;
    for (int32_t i = 0; i < pointCount; ++i) {
        points[i] = points[i] - centre;
    }
    CVector moved;
    // The centre is in rail space, so it has to be rotated before it can be added to the world
    // position.
    rotation.transform(moved, centre);
    position = position + moved;
}

CVector& CRail::polylinePoint(CVector& out, float t, CVector* const tangentOut) const {
    if (pointCount < 2) {
        out = pointCount == 1 ? points[0] : CVector{0.0f, 0.0f, 0.0f};
        if (tangentOut != nullptr) {
            tangentOut->zero();
        }
        return out;
    }
    if (!std::isfinite(t)) {
        t = 0.0f;
    }
    const float last = static_cast<float>(pointCount - 2);
    // Holding the index at pointCount - 2 lets the last point be reached as the end of the last
    // segment: with 3 points, t = 2 gives i = 1 and u = 1.
    const int32_t i = static_cast<int32_t>(std::clamp(std::floor(t), 0.0f, last));
    const float u = std::clamp(t - static_cast<float>(i), 0.0f, 1.0f);
    out = points[i] * (1.0f - u) + points[i + 1] * u;
    if (tangentOut != nullptr) {
        CVector direction;
        // Exactly on an inner point the two adjoining unit directions are summed, so the tube's
        // ring there splits the corner evenly, whatever the segment lengths.
        if (u == 0.0f && i >= 1) {
            direction = normalised(points[i] - points[i - 1]) + normalised(points[i + 1] - points[i]);
        } else {
            direction = points[i + 1] - points[i];
        }
        *tangentOut = normalised(direction);
    }
    return out;
}

CVector& CRail::splinePoint(CVector& out, float t, CVector* const tangentOut) const {
    if (pointCount < 4) {
        out.zero();
        if (tangentOut != nullptr) {
            tangentOut->zero();
        }
        return out;
    }
    if (!std::isfinite(t)) {
        t = 1.0f;
    }
    const float last = static_cast<float>(pointCount - 3);
    // Segment i needs points i - 1 to i + 2, so the valid range of t is 1 to pointCount - 2. With
    // 4 points only i = 1 exists, and t = 2 is its far end.
    const int32_t i = static_cast<int32_t>(std::clamp(std::floor(t), 1.0f, last));
    const float u = std::clamp(t - static_cast<float>(i), 0.0f, 1.0f);
    SSplineBasis basis;
    basis.set(u, splineTension);
    basis.point(out, points[i - 1], points[i], points[i + 1], points[i + 2]);
    if (tangentOut != nullptr) {
        basis.tangent(*tangentOut, points[i - 1], points[i], points[i + 1], points[i + 2]);
    }
    return out;
}

// Halves the interval recursively, keeping the best midpoint seen. The caller seeds the best
// values with the two ends. The budget is passed by reference, so all branches draw on the same
// allowance and the search stops with the best so far when it runs out.
void CRail::searchSpline(const CVector& query, const float t0, const float t1, const CVector& p0, const CVector& p1,
                         const float d0, const float d1, float& bestDistance, float& bestT,
                         int32_t& budget) const {
    if (budget <= 0) {
        return;
    }
    --budget;
    const float tm = (t0 + t1) * 0.5f;
    CVector pm;
    splinePoint(pm, tm, nullptr);
    const float dm = railDistance(query, pm);
    if (dm < bestDistance) {
        bestDistance = dm;
        bestT = tm;
    }
    const float e0 = railDistance(p0, pm);
    // A half is dropped once its end and midpoint nearly coincide. Otherwise it is searched if it
    // is long in t or in space, or if the distances do not fall steadily from t0 to t1; a steady
    // fall puts the closest point in the other half.
    if (e0 > 0.01f && (tm - t0 > 0.5f || e0 > 1.0f || d0 < dm || dm < d1)) {
        searchSpline(query, t0, tm, p0, pm, d0, dm, bestDistance, bestT, budget);
    }
    const float e1 = railDistance(p1, pm);
    if (e1 > 0.01f && (t1 - tm > 0.5f || e1 > 1.0f || d1 < dm || dm < d0)) {
        searchSpline(query, tm, t1, pm, p1, dm, d1, bestDistance, bestT, budget);
    }
}

CVector& CRail::closestPoint(CVector& out, const CVector& query, CVector& directionOut) const {
    CVector q;
    // The transposed rotation undoes the actor's rotation, bringing the query into the space of
    // the points.
    rotation.transformTransposed(q, query - position);
    CVector point = {0.0f, 0.0f, 0.0f};
    CVector direction = {0.0f, 0.0f, 1.0f};
    if (type == 0 && pointCount >= 2) {
        float best = 0.0f;
        for (int32_t i = 0; i + 1 < pointCount; ++i) {
            const CVector segment = points[i + 1] - points[i];
            const float length = segment.length();
            CVector candidate = points[i];
            if (length > 0.0f) {
                const CVector e = segment * (1.0f / length);
                // Distance along the segment to the foot of the perpendicular, held to the
                // segment: on a length of 10, k = 12 gives the end point and k = -3 the start. A
                // zero-length segment offers its start point.
                const float k = dot(q - points[i], e);
                if (k >= length) {
                    candidate = points[i + 1];
                } else if (k > 0.0f) {
                    candidate = points[i] + e * k;
                }
            }
            const float distance = railDistance(q, candidate);
            // The strict comparison leaves ties with the earlier segment.
            if (i == 0 || distance < best) {
                best = distance;
                point = candidate;
                direction = segment;
            }
        }
    } else if ((type == 1 || type == 2) && pointCount >= 4) {
        const float tEnd = static_cast<float>(pointCount - 2);
        const CVector& p0 = points[1];
        const CVector& p1 = points[pointCount - 2];
        const float d0 = railDistance(q, p0);
        const float d1 = railDistance(q, p1);
        float bestDistance = d0 <= d1 ? d0 : d1;
        float bestT = d0 <= d1 ? 1.0f : tEnd;
        int32_t budget = kSearchBudget;
        searchSpline(q, 1.0f, tEnd, p0, p1, d0, d1, bestDistance, bestT, budget);
        splinePoint(point, bestT, &direction);
    }
    // Both branches leave a direction of arbitrary length. With too few points the defaults stand:
    // the actor's position and its own +z axis.
    direction = normalised(direction);
    rotation.transform(directionOut, direction);
    CVector world;
    rotation.transform(world, point);
    out = world + position;
    return out;
}

bool findClosestRail(const CVector& point, const float range, CVector& closest, CVector& direction,
                     float& friction) {
    if (gRailFinder != nullptr) {
        return gRailFinder(point, range, closest, direction, friction);
    }
    // The negated test also refuses a NaN range.
    if (gSet == nullptr || !(range >= 0.0f)) {
        return false;
    }
    CBraskActor* found[kMaxRailsFound];
    const int32_t count = gSet->findActorsInSphere(point, range, found, kMaxRailsFound, isRail);
    // Squared to match railDistance, which is measured again here between world points. The
    // outputs are written only when a rail beats this limit, so here a false result leaves them
    // untouched.
    float best = range * range;
    bool taken = false;
    for (int32_t i = 0; i < count; ++i) {
        const CRail* const rail = castActor<CRail>(found[i]);
        if (rail == nullptr) {
            continue;
        }
        CVector railPoint;
        CVector railDirection;
        rail->closestPoint(railPoint, point, railDirection);
        const float distance = railDistance(point, railPoint);
        if (distance < best) {
            best = distance;
            closest = railPoint;
            direction = railDirection;
            friction = rail->friction;
            taken = true;
        }
    }
    return taken;
}

float railSlideAcceleration(const CVector& direction, const float friction) {
    // Rounding can leave a unit direction's y a hair above 1.
    const float flat = std::sqrt(std::max(0.0f, 1.0f - direction.y * direction.y));
    // Slope pull less friction, for a unit direction: y = 0.6 leaves a flat part of 0.8, so
    // friction 0.25 gives (0.6 - 0.2) * 32.15, about 12.9. The sign of y does not matter, and a
    // level rail gives a negative result, which slows the slide.
    return (std::fabs(direction.y) - flat * friction) * kSlideGravity;
}

void CRail::tubeSample(const float t, CVector& point, CVector& direction) const {
    if (type == 0) {
        polylinePoint(point, t, &direction);
    } else {
        splinePoint(point, t, &direction);
        // The bend test in walkTube reads a dot product as a cosine, so the tangent has to be unit
        // length; polylinePoint already returns one.
        direction = normalised(direction);
    }
}

// Runs twice for each tube: with null to count the samples, then with a buffer to fill three
// vertices a sample. Both passes have to take the same steps, so nothing that affects t may depend
// on the buffer.
int32_t CRail::walkTube(SVertex* const vertices) const {
    const float last = lastParameter();
    float t = firstParameter();
    CVector point;
    CVector direction;
    tubeSample(t, point, direction);
    float texU = kTubeTexStart;
    bool rising = true;
    int32_t count = 0;
    for (;;) {
        if (vertices != nullptr) {
            // Pitch and yaw that face the cross-section along the rail, with no roll. The
            // direction (0, 0, 1) gives zero for all three.
            const CVector angles = {-std::atan2(direction.y, std::sqrt(direction.x * direction.x +
                                                                        direction.z * direction.z)),
                                    std::atan2(direction.x, direction.z), 0.0f};
            CMatrix turn;
            turn.setAngles(angles);
            for (int32_t k = 0; k < 3; ++k) {
                CVector normal;
                turn.transform(normal, kTubeOffsets[k]);
                const CVector at = point + normal * kTubeRadius;
                vertices[count * 3 + k] = SVertex{at.x, at.y, at.z, normal.x, normal.y, normal.z, texU, kTubeV[k]};
            }
        }
        ++count;
        if (!(t < last) || count >= kMaxTubeSamples) {
            break;
        }
        // Starting from the next whole parameter gives each control point on the way its own ring,
        // since a step does not cross one.
        float next = std::min(std::floor(t + 1.0f), last);
        CVector nextPoint;
        CVector nextDirection;
        for (;;) {
            tubeSample(next, nextPoint, nextDirection);
            if (next - t <= kTubeMinStep) {
                break;
            }
            // Points 40 apart starting at t = 0 try t = 1 (40), 0.5 (20) and accept 0.25 (10); the
            // following samples fall at 0.625 and 1.
            if ((nextPoint - point).length() > kTubeChord) {
                next = (t + next) * 0.5f;
                continue;
            }
            if (type != 0) {
                // A zero tangent has no direction to bend away from.
                const bool bothSet = nextDirection.length() > 0.0f && direction.length() > 0.0f;
                if (bothSet && dot(nextDirection, direction) < kTubeBend) {
                    next = (t + next) * 0.5f;
                    continue;
                }
                // Catches a curve that bows out between samples although its end directions agree,
                // by comparing its middle with that of the straight chord.
                CVector middle;
                splinePoint(middle, (t + next) * 0.5f, nullptr);
                const CVector chordMiddle = (point + nextPoint) * 0.5f;
                const CVector sag = middle - chordMiddle;
                if (dot(sag, sag) > kTubeSag) {
                    next = (t + next) * 0.5f;
                    continue;
                }
            }
            break;
        }
        const float chord = (nextPoint - point).length();
        // An infinite step would turn the texture coordinate into NaN at the next reversal.
        const float step = std::isfinite(chord) ? chord * kTubeTexScale : 0.0f;
        if (rising) {
            texU += step;
            // The coordinate runs back and forth instead of growing without limit. At 5 a step of
            // 4 would give 9, so it is taken back to 1 and falls from there.
            if (texU > kTubeTexLimit) {
                texU -= 2.0f * step;
                rising = false;
            }
        } else {
            texU -= step;
            if (texU < -kTubeTexLimit) {
                texU += 2.0f * step;
                rising = true;
            }
        }
        t = next;
        point = nextPoint;
        direction = nextDirection;
    }
    return count;
}

void CRail::buildTube() {
    const int32_t n = walkTube(nullptr);
    if (n < 2) {
        return;
    }
    // Each gap between rings has three sides of two triangles: 4 samples make 12 vertices and 18
    // faces.
    tube.resize(3 * n, 1, 6 * (n - 1));
    walkTube(tube.getVertexList(0));
    uint16_t* face = tube.faces;
    for (int32_t ring = 0; ring + 1 < n; ++ring) {
        const uint16_t b = static_cast<uint16_t>(ring * 3);
        // b to b + 2 are this ring and b + 3 to b + 5 the next; each group of six indices covers
        // one side of the tube.
        const uint16_t triangles[18] = {
            b,
            static_cast<uint16_t>(b + 4),
            static_cast<uint16_t>(b + 3),
            b,
            static_cast<uint16_t>(b + 1),
            static_cast<uint16_t>(b + 4),
            static_cast<uint16_t>(b + 1),
            static_cast<uint16_t>(b + 5),
            static_cast<uint16_t>(b + 4),
            static_cast<uint16_t>(b + 1),
            static_cast<uint16_t>(b + 2),
            static_cast<uint16_t>(b + 5),
            b,
            static_cast<uint16_t>(b + 5),
            static_cast<uint16_t>(b + 2),
            b,
            static_cast<uint16_t>(b + 3),
            static_cast<uint16_t>(b + 5),
        };
        std::copy(triangles, triangles + 18, face);
        face += 18;
    }
}

int32_t CRail::render() {
    // Edit mode or gShowRails lets a rail without renderMe past this test, but only its visibility
    // is then reported; no mesh is drawn.
    if (gMission.editMode == 0 && gShowRails == 0 && renderMe == 0) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible && renderMe != 0 && tube.vertexCount > 0) {
        gSet->renderMesh(&tube);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

void CRail::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CRail class version", "CRail");
    }
    CBraskActor::exchangeProperties();
    propertyInt(&type, "type");
    if (propertyLoading() && (type < 0 || type > 2)) {
        const int32_t used = std::clamp(type, 0, 2);
        railWarning(name, "type", type, used);
        type = used;
    }
    propertyInt(&pointCount, "pointCount");
    if (propertyLoading()) {
        // Every listed line is read so the block stays in step; only the first 96 are kept.
        const int32_t listed = pointCount;
        for (int32_t i = 0; i < listed; ++i) {
            CVector value = {0.0f, 0.0f, 0.0f};
            propertyVector(&value, nullptr);
            if (i < kMaxRailPoints) {
                points[i] = value;
            }
        }
        if (listed < 0 || listed > kMaxRailPoints) {
            pointCount = std::clamp(listed, 0, kMaxRailPoints);
            railWarning(name, "pointCount", listed, pointCount);
        }
    } else {
        for (int32_t i = 0; i < pointCount && i < kMaxRailPoints; ++i) {
            propertyVector(&points[i], nullptr);
        }
    }
    // Fields that came with later versions are skipped for older data and keep the values they
    // had.
    if (version >= 2) {
        propertyFloat(&friction, "friction");
    }
    if (version >= 3) {
        propertyFloat(&spiralRadius, "spiralRadius");
        propertyFloat(&spiralUnitHeight, "spiralUnitHeight");
        propertyFloat(&spiralUnitCount, "spiralUnitCount");
        propertyInt(&spiralClockwise, "spiralClockwise");
        propertyFloat(&splineTension, "splineTension");
    }
    if (version >= 4) {
        propertyInt(&renderMe, "renderMe");
        // The texture line exists only for a drawn rail, so renderMe has to be exchanged first.
        if (renderMe != 0) {
            propertyTextureName(&tube.material.baseTexture, "renderTexture");
        }
    }
}
