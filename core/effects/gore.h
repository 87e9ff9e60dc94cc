#pragma once
#include "core/effects/bodyPart.h"
#include "core/effects/particle.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CInStream;
class COutStream;
struct SVertexD3DL;
class CBraskActor;
class CDeformableModelInstance;

// The gore and blood pools.
void initGorePools();
void freeGorePools();

// ---- splats and blood pools: the stores ----
constexpr int32_t kMaxSplats = 1024;
constexpr int32_t kMaxBloodPools = 32;
constexpr int32_t kPoolVertexCapacity = kMaxBloodPools * 4;
constexpr int32_t kPoolTriangleCapacity = kMaxBloodPools * 2;

// A finished splat: corners by coordinate, their texture coordinates, and the surface it lies on.
struct SSplat {
    int32_t kind;
    // 0xAARRGGBB.
    uint32_t colour;
    float x[4];
    float y[4];
    float z[4];
    float u[4];
    float v[4];
    int32_t room;
    int32_t part;
};

struct SBloodPool {
    CVector centre;
    float size;
    int32_t room;
    int32_t part;
    // Set when the pool was erased or its floor hidden: its centre no longer marks blood.
    int32_t collapsed;
};

// Both rings, the pools' vertex buffer and the footprint colour; one for the program.
struct SSplatStore {
    SSplat splats[kMaxSplats];
    int32_t splatCount;
    // The slot the next splat takes.
    int32_t splatRing;
    // Centres of the stored splats, so that new ones do not pile up.
    CVector centres[kMaxSplats];
    SBloodPool pools[kMaxBloodPools];
    // kPoolVertexCapacity vertices from CMini3D::alloc32; null before initSplatBuffers.
    SVertexD3DL* poolVertices;
    uint16_t poolIndices[kMaxBloodPools * 6];
    int32_t poolRing;
    int32_t poolVertexCount;
    int32_t poolTriangleCount;
    // The colour of the last pool the heroine walked into; opaque black at first.
    uint32_t footprintColour = 0xFF000000u;
    // Two triangles per splat slot, fixed.
    uint16_t splatIndices[kMaxSplats * 6];
};
extern SSplatStore gSplatStore;

// Where renderSplats takes its per-frame vertex array from; tests count or refuse it. Null puts
// back the heap.
using FSplatArrayAlloc = void* (*)(size_t bytes);
using FSplatArrayFree = void (*)(void* block);
void setSplatArrayAllocator(FSplatArrayAlloc alloc, FSplatArrayFree release);

// ---- gore particles ----
constexpr int32_t kGoreBloodParticles = 200;
constexpr int32_t kGoreBloodMists = 200;
// Only the first mists of their array take part in the ring.
constexpr int32_t kGoreMistRing = 20;
constexpr int32_t kGoreLifeForceParticles = 200;
// Seconds a droplet or mist lives, and how long its pool keeps running after the last spawn.
constexpr float kGoreParticleLife = 5.0f;
// Vertices of each buffer: four squares a droplet, one a mist and a mote (the pools' buffer is
// the splat store's).
constexpr int32_t kGoreBloodParticleVertices = kGoreBloodParticles * 4 * 4;
constexpr int32_t kGoreBloodMistVertices = kGoreMistRing * 4;
constexpr int32_t kGoreLifeForceVertices = kGoreLifeForceParticles * 4;


// A blood droplet: ends on the first surface it reaches, leaving a splat.
class CBloodParticle : public CBraskParticle {
public:
    int32_t bloodType = 0;
    // Atlas frame, 0 <= frame < 16.
    float frame = 0.0f;
    // 0xAARRGGBB.
    uint32_t colour = 0;

    void update() override;
    bool onHit(const CVector& normal) override;
};

// A puff of blood mist: grows and fades over 16 atlas frames, sinking slightly.
class CBloodMist : public CBraskParticle {
public:
    int32_t bloodType = 0;
    float frame = 0.0f;
    uint32_t colour = 0;

    void update() override;
    bool onHit(const CVector& normal) override;
};

// A life-force mote spiralling in on its target as its life runs out; it never collides.
class CLifeForceParticle : public CBraskParticle {
public:
    // Starting distance from the target.
    float radius = 0.0f;
    float angle = 0.0f;
    float startLife = 0.0f;
    // Half-width of its square.
    float size = 0.0f;
    CVector target = {0.0f, 0.0f, 0.0f};
    float frame = 0.0f;
    uint32_t colour = 0;
    // Height at spawn: the mote closes in on the target's height from it.
    float startHeight = 0.0f;

    void update() override;
};

// The one gore object: particles, splats and body parts.
class CGore {
public:
    // Removes every particle, splat and body part.
    void reset();
    // Splats on faces that were just switched off go.
    void removeSplatsOnHiddenFaces();
    // The gore keeps nothing in mission files or save games: both read and write nothing.
    void loadState(CInStream& in);
    void saveState(COutStream& out);
    // Blood splats, and the particles drawn after the water.
    void renderSplats();
    void renderParticles();
    // Once a frame in the world update: particles fly and splats age.
    void update();
    void cacheTextures();

    // ---- the splat store's share of start-up, shutdown, reset and the frame update ----
    void initSplatBuffers();
    void freeSplatBuffers();
    void resetSplats();
    // Blood pools grow towards their full size.
    void growBloodPools(float step);

    // Blood the heroine's motion events make; virtual so that tests can record them.
    virtual ~CGore() = default;
    // True when a blood pool lies near the point.
    virtual bool isNearBloodPool(const CVector& point);
    virtual void addBloodyFootprint(const CVector& point, const CVector& angles);
    // velocity null: a random upward launch. Nothing for blood type 0.
    virtual void spawnBloodParticle(const CVector& position, const CVector* velocity, int32_t bloodType);
    // A decal at the position facing along the normal (4 and 5: the right and left blade marks).
    virtual void addSplat(const CVector& position, const CVector& normal, int32_t type);
    // Sprays count particles (at most 20 go) in a cone round the direction, its length their speed;
    // nothing for blood type 0.
    virtual void sprayBlood(const CVector& position, const CVector& direction, int32_t count, int32_t bloodType);
    virtual void spawnBloodMist(const CVector& position, int32_t bloodType);
    // A stream of droplets of the colour (0xAARRGGBB) from the point that lands on the target:
    // four droplets a unit of size (1 to 20), each on an arc of its own; nothing for a size of 0
    // or less.
    virtual void addBloodStream(const CVector& position, const CVector& target, float size, uint32_t colour);
    // ---- asked by a respawning enemy ----
    // Removes every blood splat whose centre lies within 1 unit of the point.
    virtual void clearSplatsNear(const CVector& point);
    // ---- asked by a dead person ----
    // A blood pool on the floor below the point.
    virtual void createBloodPool(const CVector& position, int32_t bloodType);

    // ---- splats and blood pools ----
    // A splat of kind 0..5 fitted to the surface; for kind 2 normal holds the walker's angles.
    // Refused silently where it would overhang, lie on a slope (footprints) or pile up.
    virtual void addSplat(const CVector& point, const CVector& normal, int32_t kind, int32_t bloodType);
    // A bullet's mark (kind 3).
    void addImpactSplat(const CVector& point, const CVector& normal);
    // A print of the heroine's movement: kind 4, or 5 mirrored.
    void addPrintSplat(const CVector& point, const CVector& normal, int32_t kind);
    // Collapses the pools whose centre lies within 1.0 of the point.
    void erasePoolsNear(const CVector& point);
    // ---- gore particles ----
    // Start-up and shutdown: the vertex buffers, allocated once.
    void init();
    void free();
    // A mote that circles in on the target over life seconds; colour 0xAARRGGBB.
    void spawnLifeForce(const CVector& start, const CVector& target, float life, uint32_t colour);
    // 0xAARRGGBB of a blood type (the game's dorvelFlag recolours the default).
    static uint32_t bloodColour(int32_t bloodType);

    static CBloodParticle bloodParticles[kGoreBloodParticles];
    static CBloodMist bloodMists[kGoreBloodMists];
    static CLifeForceParticle lifeForceParticles[kGoreLifeForceParticles];
    // The slot each ring hands out next.
    static int32_t bloodParticleIndex;
    static int32_t bloodMistIndex;
    static int32_t lifeForceIndex;
    // A pool runs while its timer is above 0 and is drawn only in a frame it ran.
    static float bloodParticleTimer;
    static float bloodMistTimer;
    static float lifeForceTimer;
    static bool bloodParticlesStepped;
    static bool bloodMistsStepped;
    static bool lifeForceStepped;
    static SVertexD3DL* bloodParticleVertices;
    static SVertexD3DL* bloodMistVertices;
    static SVertexD3DL* lifeForceVertices;
};

extern CGore* gGore;
