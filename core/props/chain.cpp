// Chains: point masses linked and relaxed, pinned at their ends.
#include "core/props/chain.h"

#include "core/actors/actorProperty.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/props/crossedStrip.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/fatal.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

// Simulates a hanging chain as point masses and draws it as textured strips. setup lays the
// vertices at rest on a line from the actor to the target; each process step then pins the ends,
// lets the other vertices fall, pulls stretched links together and refits the box, and
// renderSecondPass draws the resulting positions. process leaves the ground height and the inverse
// of the step in members that satisfyLink reads, so they have to be set before links are relaxed.
// The vertex count is a public member, so placing, stepping and drawing each hold it to the
// array's range first.
SActorType CChain::actorType;
int32_t CChain::loadedVersion = CChain::kVersion;

namespace {

const SActorTypeRegistrar registerChain(CChain::actorType, "CChain", newActorOfClass<CChain>, &CChain::loadedVersion,
                                        CChain::kVersion, &CBraskActor::actorType, sizeof(CChain));

constexpr int32_t kRelaxRounds = 3;
// A longer step is simulated as this long: one huge step would throw the links to infinity.
constexpr float kMaxChainStep = 0.1f;
// The ground height before it is measured; anything below the second has not been measured.
constexpr float kUnmeasuredGround = -9999.9f;
constexpr float kMeasuredGroundFloor = -9900.0f;

constexpr float kLinkScale = 0.075f;
constexpr int32_t kMaxLinks = kMaxChainVertices - 1;

// The fixed index list: every link's four triangles, made once.
struct SLinkIndices {
    uint16_t entries[kMaxLinks * kCrossedStripIndices];
    SLinkIndices() {
        for (int32_t link = 0; link < kMaxLinks; ++link) {
            writeCrossedStripIndices(entries + link * kCrossedStripIndices,
                                     static_cast<uint16_t>(link * kCrossedStripVertices));
        }
    }
};
SLinkIndices gLinkIndices;
// Shared by all chains: each renderSecondPass that draws overwrites it.
SVertex gLinkVertices[kMaxLinks * kCrossedStripVertices];

// Two is the floor because each end needs a vertex and placeOnLine divides by the count less one.
int32_t heldVertexCount(const int32_t count) {
    return std::clamp(count, 2, kMaxChainVertices);
}

}  // namespace

CChain::CChain() {
    renderMain = 0;
    renderSecond = 1;
}

CChain::~CChain() = default;

void CChain::updateLinkCount() {
    int32_t n = 2;
    // Also false for a length that is not a number.
    if (chainLength > linkLength && linkLength > 0.0f) {
        // The half rounds to the nearest link: 5.0 / 0.5 + 0.5 = 10.5 becomes 10 links and so 11
        // vertices. The limit is tested while the value is still a float, since converting one
        // beyond the int range is undefined.
        const float links = chainLength / linkLength + 0.5f;
        n = links >= static_cast<float>(kMaxChainVertices) ? kMaxChainVertices : static_cast<int32_t>(links) + 1;
        n = heldVertexCount(n);
    }
    const int32_t used = std::clamp(vertexCount, 1, kMaxChainVertices);
    for (int32_t i = used; i < n; ++i) {
        // Speed is copied as well as position: going from 11 to 13 vertices, 11 and 12 start on
        // vertex 10.
        vertices[i] = vertices[used - 1];
    }
    vertexCount = n;
}

// Checks everything getTargetPoint relies on when it reads the bone: a character, a bound model,
// its bone matrices and an index in range.
CCharacter* CChain::getTargetCharacter() const {
    CCharacter* const character = castActor<CCharacter>(target.get());
    if (character == nullptr) {
        return nullptr;
    }
    const CDeformableModelInstance* const model = character->getModelInstance();
    if (model == nullptr || !model->hasModel() || model->boneMatrices == nullptr || targetBone < 0 ||
        targetBone >= model->boneCount) {
        return nullptr;
    }
    return character;
}

bool CChain::isRefusedTarget() const {
    CBraskActor* const actor = target.get();
    if (actor == nullptr) {
        return false;
    }
    CCharacter* const character = castActor<CCharacter>(actor);
    if (character == nullptr) {
        return true;
    }
    // A character whose model is not bound yet may still get the bone.
    const CDeformableModelInstance* const model = character->getModelInstance();
    return model != nullptr && model->hasModel() && (targetBone < 0 || targetBone >= model->boneCount);
}

CVector& CChain::getTargetPoint(CVector& out) {
    CCharacter* const character = getTargetCharacter();
    if (character == nullptr) {
        // With no usable target placeOnLine gets the same point for both ends, so the whole chain
        // starts bunched at the actor.
        out = position;
        return out;
    }
    CVector local;
    character->getModelInstance()->getBoneAbsolutePosition(local, targetBone);
    return character->localToWorld(out, local);
}

void CChain::placeOnLine() {
    vertexCount = heldVertexCount(vertexCount);
    CVector end;
    getTargetPoint(end);
    const float last = static_cast<float>(vertexCount - 1);
    for (int32_t i = 0; i < vertexCount; ++i) {
        SChainVertex& v = vertices[i];
        v.position = position + (end - position) * (static_cast<float>(i) / last);
        v.velocity = CVector{0.0f, 0.0f, 0.0f};
        v.lastPosition = v.position;
    }
}

void CChain::setup() {
    CBraskActor::setup();
    if (!targetRefused && isRefusedTarget()) {
        targetRefused = true;
        propWarning("%s: target %s bone %d is no character's bone; the chain hangs free", name, target.get()->name,
                    targetBone);
    }
    placeOnLine();
    // Makes the next process measure the ground again, since the actor may stand elsewhere by now.
    groundHeight = kUnmeasuredGround;
    selectTexture(&texture, 0);
}

// satisfyLink moves both ends of a link, pinned or not, so the pinned vertices have to be put
// back, without speed, around each relaxing pass.
void CChain::pinEnds(const bool targeted) {
    if (targeted) {
        SChainVertex& last = vertices[vertexCount - 1];
        getTargetPoint(last.position);
        last.velocity = CVector{0.0f, 0.0f, 0.0f};
    }
    SChainVertex& first = vertices[0];
    first.position = position;
    first.velocity = CVector{0.0f, 0.0f, 0.0f};
}

void CChain::satisfyLink(const int32_t a, const int32_t b) {
    SChainVertex& va = vertices[a];
    SChainVertex& vb = vertices[b];
    // Only vertex a is held to the ground, and before its link is measured; callers pass the
    // moving vertex as a. It loses its sideways speed too, so it rests there.
    if (groundCollideFlag != 0 && va.position.y < groundHeight) {
        va.velocity = CVector{0.0f, 0.0f, 0.0f};
        va.position.y = groundHeight;
    }
    const CVector d = va.position - vb.position;
    const float length = fastSqrt(dot(d, d));
    // Links only pull; also false for a length that is not a number.
    if (!(length > linkLength)) {
        return;
    }
    // Each end takes the full excess, so a link closes past its rest length: length 1 with rest
    // 0.5 gives m = d * 0.5, and the ends meet. The speed change is the shift over the step: a
    // shift of 0.25 in a step of 0.1 adds 2.5.
    const CVector m = d * ((length - linkLength) / length);
    va.position = va.position - m;
    va.velocity = va.velocity - m * inverseStep;
    vb.position = vb.position + m;
    vb.velocity = vb.velocity + m * inverseStep;
}

void CChain::relaxLinks(const int32_t lastMoved) {
    for (int32_t i = 1; i <= lastMoved; ++i) {
        satisfyLink(i, i - 1);
        if (i + 1 < vertexCount) {
            satisfyLink(i, i + 1);
        }
    }
}

void CChain::process(const float step) {
    vertexCount = heldVertexCount(vertexCount);
    // Ground above the floor value is measured once after each setup; lower ground would be
    // measured again on every step.
    if (groundCollideFlag != 0 && groundHeight < kMeasuredGroundFloor) {
        groundHeight = getGroundHeight();
    }
    // A step of 0 or less (or not a number) moves no time: the links are pulled straight without
    // gaining speed from it.
    const bool timed = step > 0.0f;
    // A step of 0.25 runs as 0.1, with inverseStep 10.
    const float dt = timed ? std::min(step, kMaxChainStep) : 0.0f;
    inverseStep = timed ? 1.0f / dt : 0.0f;
    // Without a usable target the last vertex hangs free like the middle ones.
    const bool targeted = getTargetCharacter() != nullptr;
    // With 11 vertices the loops run to 9 when the last is held and to 10 when it hangs free; a
    // held chain of 2 has nothing to move.
    const int32_t lastMoved = targeted ? vertexCount - 2 : vertexCount - 1;

    pinEnds(targeted);
    for (int32_t i = 1; i <= lastMoved; ++i) {
        SChainVertex& v = vertices[i];
        // Applied once per step whatever its length, so the slowing over a second depends on the
        // step rate.
        v.velocity = v.velocity * dampen;
        v.velocity.y += kFallAcceleration * dt;
        v.position = v.position + v.velocity * dt;
        satisfyLink(i, i - 1);
        if (i + 1 < vertexCount) {
            satisfyLink(i, i + 1);
        }
    }
    for (int32_t round = 0; round < kRelaxRounds; ++round) {
        // Pinned before, so that links are measured from the true ends, and after, so that the
        // round's pulls on those ends do not last.
        pinEnds(targeted);
        relaxLinks(lastMoved);
        pinEnds(targeted);
    }

    for (int32_t i = 0; i < vertexCount; ++i) {
        if (!isFinite(vertices[i].position) || !isFinite(vertices[i].velocity)) {
            // Ends or data that are not numbers leave nothing to hang from: back on the line.
            placeOnLine();
            break;
        }
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].lastPosition = vertices[i].position;
    }
    updateBoundingBox();
}

void CChain::updateBoundingBox() {
    setBoxFromPoints(*this, heldVertexCount(vertexCount), [this](const int32_t i) { return vertices[i].position; });
}

int32_t CChain::renderSecondPass() {
    if (gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    // The box is in the actor's frame, so the model matrix is needed just for this test. The
    // vertices are already in world space, hence the zero model position below.
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    popModelMatrix();
    if (!visible) {
        return 0;
    }
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    selectTexture(&texture, 0);
    CVector side;
    CVector up;
    crossedStripAxes(kLinkScale, side, up);
    const int32_t links = heldVertexCount(vertexCount) - 1;
    for (int32_t link = 0; link < links; ++link) {
        writeCrossedStripVertices(gLinkVertices + link * kCrossedStripVertices, vertices[link].position,
                                  vertices[link + 1].position, side, up, CVector{0.0f, 1.0f, 0.0f});
    }
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setAlpha(1.0f);
    // The flat strips have to show from both sides; the culling and blending changed here are put
    // back after the draw.
    CMini3D::setCullMode(kCullNone);
    CMini3D::polyList(gLinkVertices, links * kCrossedStripVertices, gLinkIndices.entries, links * 4);
    CMini3D::setCullMode(kCullCounterClockwise);
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    return 1;
}

void CChain::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CChain class version", "CChain");
    }
    // Fields that older versions lack keep the values they had. linkLength is not exchanged and
    // updateLinkCount is not called here, so the stored vertexCount, not chainLength, decides how
    // many vertices there are.
    CBraskActor::exchangeProperties();
    propertyInt(&vertexCount, "vertexCount");
    propertyFloat(&chainLength, "chainLength");
    propertyActorHandle(&target, "target");
    propertyInt(&targetBone, "targetBone");
    propertyFloat(&weight, "weight");
    propertyFloat(&dampen, "dampen");
    propertyFloat(&friction, "friction");
    propertyFloat(&gravity, "gravity");
    if (version >= 2) {
        propertyTextureName(&texture, "textureName");
    }
    if (version >= 3) {
        propertyString(pullWavName, sizeof(pullWavName), "pullWavName");
        propertyString(moveWavName, sizeof(moveWavName), "moveWavName");
    }
    if (version >= 4) {
        propertyInt(&groundCollideFlag, "groundCollideFlag");
    }
    if (propertyLoading()) {
        // The vertex array holds 25 vertices, and a chain needs its two ends.
        const int32_t held = heldVertexCount(vertexCount);
        if (held != vertexCount) {
            propWarning("%s: vertexCount %d used as %d", name, vertexCount, held);
            vertexCount = held;
        }
    }
}
