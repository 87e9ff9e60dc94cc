// Rope ladders: two ropes and their rungs hanging under gravity.
#include "core/props/ropeLadder.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "core/props/crossedStrip.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/fastroot.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cstdint>

// Simulates and draws a hanging ladder as pairs of point masses in world space. Setup stacks the
// pairs on the top rung, and process leaves them there until openEvent holds, gives each vertex a
// small random push and from the next call on runs one simulate per call. Simulate moves the
// vertices, pulls stretched links together and refits the box, which renderSecondPass tests before
// it turns neighbouring pairs into strands. The strand buffers are shared by the ladders and
// refilled at each draw.
SActorType CRopeLadder::actorType;
int32_t CRopeLadder::loadedVersion = CRopeLadder::kVersion;

namespace {

const SActorTypeRegistrar registerRopeLadder(CRopeLadder::actorType, "CRopeLadder", newActorOfClass<CRopeLadder>,
                                             &CRopeLadder::loadedVersion, CRopeLadder::kVersion,
                                             &CBraskActor::actorType, sizeof(CRopeLadder));

constexpr float kStep = 1.0f / 30.0f;
constexpr float kStepsPerSecond = 30.0f;
constexpr float kStrandScale = 0.075f;
constexpr int32_t kStrandVertices = kCrossedStripVertices;
constexpr int32_t kStrandIndices = kCrossedStripIndices;
constexpr int32_t kStrandBufferIndices = 960;
constexpr int32_t kMaxStrands = kStrandBufferIndices / kStrandIndices;
// Each pair of neighbouring rungs takes three strands, so the full 27 segments need 3 * 26 = 78.
static_assert(3 * (kRopeLadderMaxSegments - 1) <= kMaxStrands);
static_assert(2 * kRopeLadderMaxSegments <= kRopeLadderMaxVertices);

SVertex gStrandVertices[kMaxStrands * kStrandVertices];
uint16_t gStrandIndices[kStrandBufferIndices];

// Two crossed quads from a to b: one across the up offset u, one across the side offset s.
void addStrand(const int32_t strand, const CVector& a, const CVector& b, const CVector& s, const CVector& u) {
    writeCrossedStripVertices(gStrandVertices + strand * kStrandVertices, a, b, s, u, CVector{0.0f, 0.0f, 0.0f});
    writeCrossedStripIndices(gStrandIndices + strand * kStrandIndices, static_cast<uint16_t>(strand * kStrandVertices));
}

}  // namespace

void applyRopeLadderLink(SRopeLadderVertex& a, SRopeLadderVertex& b, const float segmentLength) {
    const CVector delta = a.pos - b.pos;
    const float d = approximateSquareRoot(dot(delta, delta));
    if (d <= segmentLength) {
        return;
    }
    // The early return also keeps d above zero here as long as segmentLength is not negative,
    // which loading enforces. With a limit of 1.5 and a distance of 2, a moves 0.5 towards b and b
    // moves 0.25 towards a, leaving them 1.25 apart.
    const CVector c = delta * ((d - segmentLength) / d);
    a.pos = a.pos - c;
    // The velocity changes by the same correction spread over one step of 1/30 second; without
    // this the next step would carry the vertex outwards again.
    a.vel = a.vel - c * kStepsPerSecond;
    b.pos = b.pos + c * 0.5f;
    b.vel = b.vel + c * (kStepsPerSecond * 0.5f);
}

CRopeLadder::CRopeLadder() {
    renderMain = 0;
    renderSecond = 1;
}

void CRopeLadder::setup() {
    CBraskActor::setup();
    // Loading holds the count already; this covers a count set any other way.
    segmentCount = std::clamp(segmentCount, 1, kRopeLadderMaxSegments);
    // The count stays even, so each vertex has its rung partner at the neighbouring index;
    // simulate relies on this when it reads i + 1.
    vertexCount = 2 * segmentCount;
    CVector left;
    CVector right;
    localToWorld(left, CVector{-segmentLength * 0.5f, 0.0f, 0.0f});
    localToWorld(right, CVector{segmentLength * 0.5f, 0.0f, 0.0f});
    // All left ends start at one point and all right ends at another, which is the rolled-up
    // state. The links have no minimum length, so coinciding vertices are allowed.
    for (int32_t i = 0; i < vertexCount; ++i) {
        SRopeLadderVertex& v = vertices[i];
        v.pos = (i % 2 == 0) ? left : right;
        v.vel.zero();
        v.prevPos = v.pos;
    }
    updateBox();
    visible = 0;
    selectTexture(&texture, 0);
}

void CRopeLadder::process(float) {
    if (opened == 0) {
        if (gEventList->testCondition(openEvent)) {
            opened = 1;
            for (int32_t i = 0; i < vertexCount; ++i) {
                // The push is 1 to 2 units per second down and 0.1 to 0.2 along z in the actor's
                // frame. Because it differs for each vertex, the stacked rungs separate as they
                // fall.
                const float r1 = randomFloat(1.0f, 2.0f);
                const float r2 = randomFloat(0.1f, 0.2f);
                rotation.transform(vertices[i].vel, CVector{0.0f, -r1, r2});
            }
        }
        return;
    }
    simulate();
}

// Steps by a fixed 1/30 second whatever time process was given. Vertices are handled from the top
// down, so a correction made to one rung is already in place when the rung below is linked to it.
void CRopeLadder::simulate() {
    vertices[0].vel.zero();
    vertices[1].vel.zero();
    const CVector fall = CVector{0.0f, kFallAcceleration, 0.0f} * kStep;
    for (int32_t i = 2; i < vertexCount; ++i) {
        SRopeLadderVertex& v = vertices[i];
        // Damping comes before the gain from falling, so the speed of a free vertex levels off:
        // with dampen 0.9 it tends to ten times the gain of one step.
        v.vel = v.vel * dampen + fall;
        v.pos = v.pos + v.vel * kStep;
        applyRopeLadderLink(v, vertices[i - 2], segmentLength);
        // Even vertices link to the right end at i + 1, which has not been stepped yet, and odd
        // ones to the left end at i - 1, which has. Each rung is therefore corrected twice a step.
        applyRopeLadderLink(v, vertices[i % 2 == 0 ? i + 1 : i - 1], segmentLength);
    }
    // The links of the second rung also move the top pair, so it is put back on its anchor here.
    // The velocity it picked up is cleared at the start of the next step.
    vertices[0].pos = vertices[0].prevPos;
    vertices[1].pos = vertices[1].prevPos;
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].prevPos = vertices[i].pos;
    }
    updateBox();
}

void CRopeLadder::updateBox() {
    setBoxFromPoints(*this, vertexCount, [this](const int32_t i) { return vertices[i].pos; });
}

int32_t CRopeLadder::renderSecondPass() {
    if (gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    // The box is in the actor's frame, so the view test needs the actor's matrix; the strands are
    // drawn after it is popped because their vertices are already in world space.
    pushModelMatrix();
    visible = gSet->isBoxVisible(box) ? 1 : 0;
    popModelMatrix();
    if (visible == 0) {
        return 0;
    }
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    selectTexture(&texture, 0);
    CVector side;
    CVector up;
    crossedStripAxes(kStrandScale, side, up);
    int32_t strands = 0;
    // Each pass draws both rope pieces and the lower rung, so the top rung itself has no strand.
    // Eight segments give 7 * 3 = 21 strands; a single segment gives none.
    for (int32_t k = 0; k + 1 < segmentCount && strands + 3 <= kMaxStrands; ++k) {
        const SRopeLadderVertex* const rung = vertices + 2 * k;
        addStrand(strands++, rung[0].pos, rung[2].pos, side, up);
        addStrand(strands++, rung[1].pos, rung[3].pos, side, up);
        addStrand(strands++, rung[2].pos, rung[3].pos, side, up);
    }
    if (strands == 0) {
        return 1;
    }
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setAlpha(1.0f);
    // The strands are flat quads that can be seen from either side, so culling is off while they
    // are drawn.
    CMini3D::setCullMode(kCullNone);
    CMini3D::polyList(gStrandVertices, strands * kStrandVertices, gStrandIndices, strands * 4);
    CMini3D::setCullMode(kCullCounterClockwise);
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    return 1;
}

void CRopeLadder::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CRopeLadder class version", "CRopeLadder");
    }
    CBraskActor::exchangeProperties();
    propertyInt(&segmentCount, "segmentCount");
    propertyFloat(&segmentLength, "segmentLength");
    propertyFloat(&weight, "weight");
    propertyFloat(&dampen, "dampen");
    propertyFloat(&friction, "friction");
    propertyFloat(&gravity, "gravity");
    propertyTextureName(&texture, "textureName");
    // Version 1 data has no condition, so openEvent keeps its default.
    if (version >= 2) {
        propertyString(openEvent, sizeof(openEvent), "openEvent");
    }
    if (propertyLoading()) {
        requireFiniteFloat(segmentLength, "segmentLength");
        requireFiniteFloat(dampen, "dampen");
        if (segmentLength < 0.0f) {
            reportPropertyError("Floating point value", "segmentLength");
        }
        // The vertex array and the strand buffer hold this many rungs.
        const int32_t held = std::clamp(segmentCount, 1, kRopeLadderMaxSegments);
        if (held != segmentCount) {
            propWarning("%s: segmentCount %d used as %d", name, segmentCount, held);
            segmentCount = held;
        }
    }
}
