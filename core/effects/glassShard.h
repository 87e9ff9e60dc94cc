#pragma once
#include "core/effects/particle.h"
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstdint>

constexpr int32_t kGlassShardPoolSize = 512;
constexpr int32_t kGlassShardBlockSize = 128;
constexpr int32_t kGlassShardVertices = 6;

// One triangle of a broken pane, falling with both its faces.
class CGlassShard : public CBraskParticle {
public:
    // Euler angles about the shard's centre.
    CVector rotation = {0.0f, 0.0f, 0.0f};
    // Radians per second, added to rotation each step.
    CVector angularVelocity = {0.0f, 0.0f, 0.0f};
    // The front triangle, then the same three vertices in reverse order; relative to the centre.
    SVertex faces[kGlassShardVertices] = {};
    // Where the shard finally lands.
    float floorHeight = kParticleNoGround;

    CGlassShard() = default;
    CGlassShard(const CGlassShard& other) = default;
    ~CGlassShard() override = default;

    // A flying shard from the six vertices (world positions) starting to fall towards the pane's
    // base height and, once it reached that, towards the floor height.
    static void launch(CGlassShard* shard, const SVertex* vertices, float startHeight, float floor);

    using CBraskParticle::update;
    // Spin by dt, then the particle's own step.
    void update(float dt);
    // The first landing, on the pane's base height, scatters the shard towards the floor.
    bool onHit(const CVector& normal) override;
};

// The shards of every broken pane, handed out 128 at a time; a fifth pane takes over the oldest
// block.
extern CGlassShard glassShardPool[kGlassShardPoolSize];
// Where the next block starts: 0, 128, 256 or 384.
extern int32_t gGlassShardCursor;
// The next block; the cursor moves on and wraps.
CGlassShard* takeGlassShardBlock();

// The unit normal -(a x b) of the triangle A, B, C with a = B - A and b = C - B (zero for a
// degenerate triangle), written into all three vertices.
void computeFaceNormal(SVertex* vertices);
