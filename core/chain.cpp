/*
 * Simulates a hanging chain as point masses, the first held at the actor's position and the last
 * at the target point. setup lays them on the straight line between the two; process then pins the
 * ends, moves the inner vertices and runs relaxation rounds that shorten stretched links.
 * updateLinkCount turns the two lengths into a vertex count; neither setup nor process calls it,
 * so it has to run after a length changes.
 */
#include "core/chain.h"

#include "core/character.h"

#include <cmath>

// The record is filled in and registered with the chain's own module.
SActorType CChain::actorType;
int32_t CChain::loadedVersion = 4;

namespace {

constexpr float kChainGravity = 32.0f;
constexpr int32_t kRelaxRounds = 3;
// A longer step is simulated as this long: one huge step would throw the links to infinity.
constexpr float kMaxChainStep = 0.1f;

}  // namespace

CChain::CChain() {
    renderMain = 0;
    renderSecond = 1;
}

CChain::~CChain() = default;

void CChain::updateLinkCount() {
    int32_t n = 2;
    // Also false for a NaN length.
    if (chainLength > linkLength && linkLength > 0.0f) {
        // Rounds to the nearest whole number of links, which need one vertex more: 5.0 / 0.5 + 0.5
        // = 10.5 is cut to 10 and gives 11. The limit is tested on the float, because converting
        // one too large for int32_t is undefined.
        const float links = chainLength / linkLength + 0.5f;
        n = links >= static_cast<float>(kMaxChainVertices) ? kMaxChainVertices : static_cast<int32_t>(links) + 1;
        n = n < 2 ? 2 : (n > kMaxChainVertices ? kMaxChainVertices : n);
    }
    // At least 1, so that vertices[used - 1] exists even when vertexCount is 0.
    const int32_t used = vertexCount < 1 ? 1 : (vertexCount > kMaxChainVertices ? kMaxChainVertices : vertexCount);
    for (int32_t i = used; i < n; ++i) {
        vertices[i] = vertices[used - 1];
    }
    vertexCount = n;
}

CVector& CChain::getTargetPoint(CVector& out) {
    if (target == nullptr) {
        out = position;
        return out;
    }
    out = target->position;
    CCharacter* const character = castActor<CCharacter>(target);
    // The bone point comes back in the character's own space, so localToWorld has to follow;
    // without a model or with a negative bone, the target's position stands.
    if (character != nullptr && character->hasModel() && targetBone >= 0) {
        CVector local;
        character->motion.getBoneAbsolutePosition(local, targetBone);
        character->localToWorld(out, local);
    }
    return out;
}

void CChain::setup() {
    CBraskActor::setup();
    if (vertexCount < 2 || vertexCount > kMaxChainVertices) {
        vertexCount = vertexCount < 2 ? 2 : kMaxChainVertices;
    }
    CVector end = position;
    if (target != nullptr) {
        getTargetPoint(end);
    }
    const float last = static_cast<float>(vertexCount - 1);
    for (int32_t i = 0; i < vertexCount; ++i) {
        const float f = static_cast<float>(i) / last;
        SChainVertex& v = vertices[i];
        v.position = {position.x + f * (end.x - position.x), position.y + f * (end.y - position.y),
                      position.z + f * (end.z - position.z)};
        v.velocity = {0.0f, 0.0f, 0.0f};
        v.lastPosition = v.position;
    }
}

void CChain::pinEnds() {
    SChainVertex& first = vertices[0];
    SChainVertex& last = vertices[vertexCount - 1];
    getTargetPoint(last.position);
    last.velocity = {0.0f, 0.0f, 0.0f};
    first.position = position;
    first.velocity = {0.0f, 0.0f, 0.0f};
}

void CChain::satisfyLink(const int32_t a, const int32_t b, const float inverseStep) {
    SChainVertex& va = vertices[a];
    SChainVertex& vb = vertices[b];
    const CVector d = {va.position.x - vb.position.x, va.position.y - vb.position.y, va.position.z - vb.position.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Slack links stay as they are, and while linkLength is not negative this also keeps a zero
    // length out of the division below.
    if (!(length > linkLength)) {
        return;
    }
    // Both ends take the whole excess: a link 0.6 long with linkLength 0.5 moves each end by 0.1
    // and comes out 0.4 long.
    const float s = (length - linkLength) / length;
    const CVector m = {d.x * s, d.y * s, d.z * s};
    va.position = {va.position.x - m.x, va.position.y - m.y, va.position.z - m.z};
    vb.position = {vb.position.x + m.x, vb.position.y + m.y, vb.position.z + m.z};
    va.velocity = {va.velocity.x - m.x * inverseStep, va.velocity.y - m.y * inverseStep,
                   va.velocity.z - m.z * inverseStep};
    vb.velocity = {vb.velocity.x + m.x * inverseStep, vb.velocity.y + m.y * inverseStep,
                   vb.velocity.z + m.z * inverseStep};
}

void CChain::process(const float step) {
    if (vertexCount < 2 || vertexCount > kMaxChainVertices) {
        return;
    }
    // A step of 0 (or one that is not a number) moves the links but gives them no speed from it.
    const bool timed = step > 0.0f;
    const float dt = timed ? std::fmin(step, kMaxChainStep) : 0.0f;
    // Turns a position correction into speed: a step of 0.25 is cut to 0.1, this becomes 10, and a
    // shift of 0.1 adds a speed of 1.
    const float inverseStep = timed ? 1.0f / dt : 0.0f;
    // Only the sign of weight counts; a larger weight does not fall faster.
    const float fall = weight > 0.0f ? -kChainGravity : 0.0f;
    pinEnds();
    for (int32_t i = 1; i < vertexCount - 1; ++i) {
        SChainVertex& v = vertices[i];
        // dampen applies once per call, whatever the length of the step.
        v.velocity = {v.velocity.x * dampen, v.velocity.y * dampen + fall * dt, v.velocity.z * dampen};
        v.position = {v.position.x + v.velocity.x * dt, v.position.y + v.velocity.y * dt,
                      v.position.z + v.velocity.z * dt};
        satisfyLink(i, i - 1, inverseStep);
        satisfyLink(i, i + 1, inverseStep);
    }
    for (int32_t round = 0; round < kRelaxRounds; ++round) {
        pinEnds();
        for (int32_t i = 1; i < vertexCount - 1; ++i) {
            satisfyLink(i, i - 1, inverseStep);
            satisfyLink(i, i + 1, inverseStep);
        }
        // The outermost links also move the end vertices and give them velocity, so both are put
        // back after each round.
        pinEnds();
    }
    for (int32_t i = 0; i < vertexCount; ++i) {
        const CVector& p = vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            // Ends that are not numbers leave nothing to hang from: the links go back on the line.
            setup();
            return;
        }
        vertices[i].lastPosition = p;
    }
}
