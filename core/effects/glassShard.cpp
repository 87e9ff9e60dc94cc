// Glass shards: the falling triangles of a broken pane.
#include "core/effects/glassShard.h"

#include "support/angles.h"
#include "support/random.h"

#include <cmath>

// Lets the triangles of a broken pane fall in two stages, from a fixed pool handed out in blocks.
// A block is taken first, then launch turns six world vertices into offsets from the shard's
// centre, and update spins and moves it. The ground is at first the pane's base height; onHit
// scatters the shard there and lowers its ground to the floor.
CGlassShard glassShardPool[kGlassShardPoolSize];
int32_t gGlassShardCursor = 0;

namespace {

constexpr float kShardLaunchLife = 5.0f;
constexpr float kShardLife = 9999.9f;
constexpr int32_t kNoCollisionSearch = 2;
constexpr float kCentreWeight = 0.333f;
constexpr float kScatterSpeed = 4.0f;
constexpr float kMinFootprint = 0.0625f;
constexpr float kMaxFootprint = 0.5f;

CVector positionOf(const SVertex& vertex) {
    return CVector{vertex.x, vertex.y, vertex.z};
}

}  // namespace

CGlassShard* takeGlassShardBlock() {
    CGlassShard* const block = &glassShardPool[gGlassShardCursor];
    // The cursor runs 0, 128, 256, 384, then reaches 512 and wraps to 0. Shards still falling in a
    // reused block are overwritten.
    gGlassShardCursor += kGlassShardBlockSize;
    if (gGlassShardCursor >= kGlassShardPoolSize) {
        gGlassShardCursor = 0;
    }
    return block;
}

void computeFaceNormal(SVertex* const vertices) {
    const CVector a = positionOf(vertices[1]) - positionOf(vertices[0]);
    const CVector b = positionOf(vertices[2]) - positionOf(vertices[1]);
    CVector n{-(a.y * b.z - a.z * b.y), -(a.z * b.x - a.x * b.z), -(a.x * b.y - a.y * b.x)};
    const float length = n.length();
    n = length > 0.0f ? n * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
        vertices[i].nx = n.x;
        vertices[i].ny = n.y;
        vertices[i].nz = n.z;
    }
}

void CGlassShard::launch(CGlassShard* const shard, const SVertex* const vertices, const float startHeight,
                         const float floor) {
    for (int32_t i = 0; i < kGlassShardVertices; ++i) {
        shard->faces[i] = vertices[i];
    }
    computeFaceNormal(&shard->faces[0]);
    computeFaceNormal(&shard->faces[3]);
    const CVector centre =
        (positionOf(shard->faces[0]) + positionOf(shard->faces[1]) + positionOf(shard->faces[2])) * kCentreWeight;
    // The back face repeats the front's three points, so one centre serves all six. The same
    // centre goes to spawn, so position plus offset gives back the world vertex.
    for (SVertex& vertex : shard->faces) {
        vertex.x -= centre.x;
        vertex.y -= centre.y;
        vertex.z -= centre.z;
    }
    shard->collisionMode = kNoCollisionSearch;
    // A null velocity leaves the launch to spawn, hence the zeroing that follows. The short life
    // holds for this call only; kShardLife replaces it below.
    shard->spawn(centre, nullptr, kShardLaunchLife);
    shard->velocity.zero();
    shard->rotation.zero();
    shard->angularVelocity.zero();
    shard->acceleration = shard->acceleration * randomFloat(0.9f, 1.1f);
    shard->collisionMode = kParticleGroundHeight;
    shard->life = kShardLife;
    shard->groundHeight = startHeight;
    shard->floorHeight = floor;
}

void CGlassShard::update(const float dt) {
    rotation = rotation + angularVelocity * dt;
    CBraskParticle::update();
}

bool CGlassShard::onHit(const CVector&) {
    // Equal heights mean the scatter is done, so later landings change nothing. A shard launched
    // with both heights equal never scatters.
    if (groundHeight == floorHeight) {
        return false;
    }
    groundHeight = floorHeight;
    angularVelocity.x = randomFloat(-4.0f * kPi, 4.0f * kPi);
    angularVelocity.y = randomFloat(-4.0f * kPi, 4.0f * kPi);
    angularVelocity.z = randomFloat(-4.0f * kPi, 4.0f * kPi);
    velocity.x = randomFloat(-kScatterSpeed, kScatterSpeed);
    velocity.z = randomFloat(-kScatterSpeed, kScatterSpeed);
    const float fx = randomFloat(kMinFootprint, kMaxFootprint);
    const float fz = randomFloat(kMinFootprint, kMaxFootprint);
    for (SVertex& vertex : faces) {
        vertex.x *= fx;
        vertex.z *= fz;
    }
    return false;
}
