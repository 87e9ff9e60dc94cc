// Gore: blood particles, mist, sprays, streams and pools, and the life force.
#include "core/effects/gore.h"

#include "core/effects/prelitVertex.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cmath>
#include <cstring>

// Keeps blood droplets, mist puffs and life force motes in fixed rings, moves them once a frame
// and draws them as camera-facing squares. An accepted spawn overwrites the next ring entry and
// restarts that ring's timer. The update steps a ring only while its timer lasts and flags it as
// stepped, and renderParticles draws only flagged rings, so the update has to come first in a
// frame. Droplets and mist that hit a surface leave splats through gGore. Drawing needs init
// beforehand, which allocates the vertex buffers and fills the index lists.
void initGorePools() {
    gGore->init();
}

void freeGorePools() {
    gGore->free();
}

namespace {
CGore gGoreInstance;

constexpr float kFramesPerSecond = 30.0f;
constexpr float kAtlasFrames = 16.0f;
constexpr float kDropletHalfWidth = 0.125f;
constexpr int32_t kDropletSquares = 4;
// A droplet's trail steps back this fraction of a second per square.
constexpr float kTrailStep = 1.0f / 300.0f;
constexpr float kMistGrowth = 0.25f;
constexpr float kSprayCone = kPi / 4.0f;
constexpr int32_t kMaxSprayCount = 20;
constexpr float kStreamDropletsPerSize = 4.0f;
// A stream's droplets reach the target after these flight times, evenly spread.
constexpr float kStreamShortestFlight = 0.2f;
constexpr float kStreamLongestFlight = 0.4f;
// The splats a stream leaves are of the plain blood.
constexpr int32_t kStreamBloodType = 1;
constexpr float kMoteMinSize = 0.2f;
constexpr float kMoteMaxSize = 1.0f;
constexpr float kAtlasCell = 0.25f;
// Droplet and mist cells are inset so that filtering does not bleed into their neighbours.
constexpr float kAtlasInsetStart = 0.015625f;
constexpr float kAtlasInsetEnd = 0.234375f;
// A droplet or mist on a surface this steep or steeper leaves a wall splat.
constexpr float kFloorNormalY = 0.9f;
constexpr int32_t kFloorSplat = 0;
constexpr int32_t kWallSplat = 1;
constexpr int32_t kGoreRenderFlags = 64;

STextureRef gGutsTexture = {kTextureRefTag, 0, "GUTSTRIP1.TIF"};
STextureRef gDustTexture = {kTextureRefTag, 0, "DUSTSTRIP1.TIF"};
STextureRef gBloodTexture = {kTextureRefTag, 0, "BLOOD.TIF"};
STextureRef gBloodPoolTexture = {kTextureRefTag, 0, "BLOOD_POOL.TIF"};

// Six indices a square over four vertices each; built once, the same every frame.
uint16_t gBloodParticleIndices[kGoreBloodParticleVertices / 4 * 6];
uint16_t gBloodMistIndices[kGoreBloodMistVertices / 4 * 6];
uint16_t gLifeForceIndices[kGoreLifeForceVertices / 4 * 6];

// Each square becomes the triangles 0-1-2 and 0-2-3 of its four vertices; square 1 gives 4, 5, 6,
// 4, 6, 7. The indices are 16 bits wide, so a list can address at most 16384 squares before base
// wraps.
void buildSquareIndices(uint16_t* const indices, const int32_t squares) {
    for (int32_t i = 0; i < squares; ++i) {
        const auto base = static_cast<uint16_t>(i * 4);
        uint16_t* const out = indices + i * 6;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = base;
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 3);
    }
}

constexpr uint32_t argb(const uint32_t alpha, const uint32_t red, const uint32_t green, const uint32_t blue) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// A buffer that already exists is kept, so a second init neither leaks nor clears it. This relies
// on freeVertices setting the pointer back to null.
void allocVertices(SVertexD3DL*& buffer, const int32_t count) {
    if (buffer == nullptr) {
        buffer = static_cast<SVertexD3DL*>(CMini3D::alloc32(count));
        std::memset(static_cast<void*>(buffer), 0, static_cast<size_t>(count) * sizeof(SVertexD3DL));
    }
}

void freeVertices(SVertexD3DL*& buffer) {
    CMini3D::free32(buffer);
    buffer = nullptr;
}

// Runs a pool's elements for the frame while its keep-alive timer lasts.
template <typename Particle>
void stepPool(Particle* const pool, const int32_t count, float& timer, bool& stepped, const float dt) {
    // The timer spares the walk over a ring in which nothing was spawned lately. On this early
    // return stepped is left alone, which is why CGore::update clears the flags beforehand.
    if (timer <= 0.0f) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (pool[i].life > 0.0f) {
            pool[i].update();
        }
    }
    timer -= dt;
    stepped = true;
}

// The camera-facing squares of one frame: right and up axes of the camera with its roll ignored.
struct SSquareWriter {
    CVector right;
    CVector up;
    SVertexD3DL* vertices;
    int32_t squares;

    // Corners go round from upper left to upper right, lower right and lower left, the order
    // buildSquareIndices expects. There is no bounds check: the buffer must have room for four
    // vertices for every call, which makes sixteen for a droplet and four for a puff or mote.
    void add(const CVector& centre, const float half, const uint32_t colour, const float u0, const float v0,
             const float u1, const float v1) {
        const CVector r = right * half;
        const CVector h = up * half;
        SVertexD3DL* const q = vertices + squares * 4;
        setPrelitVertex(q[0], centre - r + h, colour, u0, v0);
        setPrelitVertex(q[1], centre + r + h, colour, u1, v0);
        setPrelitVertex(q[2], centre + r - h, colour, u1, v1);
        setPrelitVertex(q[3], centre - r - h, colour, u0, v1);
        ++squares;
    }
};

// The inset texture rectangle of a droplet or mist frame in the 4 x 4 atlas.
void insetCell(const float frame, float& u0, float& v0, float& u1, float& v1) {
    // The fraction is dropped, the low two bits pick the column and the next two the row. Frame
    // 6.5 becomes 6, column 2 and row 1, so u runs from 0.515625 to 0.734375 and v from 0.265625
    // to 0.484375.
    const auto i = static_cast<int32_t>(frame);
    const float column = static_cast<float>(i & 3) * kAtlasCell;
    const float row = static_cast<float>((i >> 2) & 3) * kAtlasCell;
    u0 = column + kAtlasInsetStart;
    u1 = column + kAtlasInsetEnd;
    v0 = row + kAtlasInsetStart;
    v1 = row + kAtlasInsetEnd;
}

void drawSquares(STextureRef* const texture, SSquareWriter& writer, uint16_t* const indices) {
    if (writer.squares == 0) {
        return;
    }
    selectTexture(texture, 0);
    CMini3D::setRenderFlags(kGoreRenderFlags);
    CMini3D::polyList(writer.vertices, writer.squares * 4, indices, writer.squares * 2);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

}  // namespace

// The address is a constant, so the pointer is set before any static constructor runs. The
// particles reach addSplat through it.
CGore* gGore = &gGoreInstance;

CBloodParticle CGore::bloodParticles[kGoreBloodParticles];
CBloodMist CGore::bloodMists[kGoreBloodMists];
CLifeForceParticle CGore::lifeForceParticles[kGoreLifeForceParticles];
int32_t CGore::bloodParticleIndex = 0;
int32_t CGore::bloodMistIndex = 0;
int32_t CGore::lifeForceIndex = 0;
float CGore::bloodParticleTimer = 0.0f;
float CGore::bloodMistTimer = 0.0f;
float CGore::lifeForceTimer = 0.0f;
bool CGore::bloodParticlesStepped = false;
bool CGore::bloodMistsStepped = false;
bool CGore::lifeForceStepped = false;
SVertexD3DL* CGore::bloodParticleVertices = nullptr;
SVertexD3DL* CGore::bloodMistVertices = nullptr;
SVertexD3DL* CGore::lifeForceVertices = nullptr;

// ---- the particles ----

void CBloodParticle::update() {
    // The droplet loops through its 16 frames in about 0.53 seconds. The wrap takes off one round
    // only, which is enough as long as a single step is shorter than that.
    frame += kFramesPerSecond * particleFrameStep();
    if (frame >= kAtlasFrames) {
        frame -= kAtlasFrames;
    }
    if (frame < 0.0f) {
        frame += kAtlasFrames;
    }
    CBraskParticle::update();
}

// For a unit normal, y is the cosine of the slope, so 0.9 lies near 26 degrees. Exactly 0.9 still
// counts as floor, while a ceiling, with its negative y, gets the wall kind.
bool CBloodParticle::onHit(const CVector& normal) {
    gGore->addSplat(position, normal, normal.y < kFloorNormalY ? kWallSplat : kFloorSplat, bloodType);
    return true;
}

void CBloodMist::update() {
    // Unlike a droplet, a puff plays its frames once and dies at 16, before it moves again. A live
    // puff therefore stays below frame 16, which keeps the alpha computed in renderParticles from
    // going negative.
    frame += kFramesPerSecond * particleFrameStep();
    if (frame >= kAtlasFrames) {
        life = 0.0f;
        return;
    }
    // Only gravity's share of one frame moves the puff: it sinks without gathering speed.
    velocity.set(0.0f, 0.0f, 0.0f);
    CBraskParticle::update();
}

bool CBloodMist::onHit(const CVector& normal) {
    gGore->addSplat(position, normal, normal.y < kFloorNormalY ? kWallSplat : kFloorSplat, bloodType);
    return true;
}

void CLifeForceParticle::update() {
    if (!moving) {
        return;
    }
    const float dt = particleFrameStep();
    if (!ageLife(dt)) {
        return;
    }
    prevPosition = position;
    // Half a turn a second. The position is computed afresh from angle and remaining life, and the
    // base update is not called, so neither velocity nor gravity moves a mote.
    angle += kPi * dt;
    // Falls from 1 to 0 over the mote's life, drawing the circle in to the target and the height
    // down or up to it in a straight line. startLife must not be zero; spawnLifeForce sees to
    // that.
    const float f = life / startLife;
    position.x = target.x + std::sin(angle) * radius * f;
    position.z = target.z + std::cos(angle) * radius * f;
    position.y = target.y + (startHeight - target.y) * f;
}

// ---- the gore object ----

uint32_t CGore::bloodColour(const int32_t bloodType) {
    constexpr uint32_t kBrown = argb(255, 60, 40, 9);
    if (bloodType == 2) {
        return kBrown;
    }
    // Tested before the game's flag, so types 2 and 4 keep their colours whatever the flag says.
    // The other types turn brown when it is set and dark red otherwise, also while there is no
    // game object.
    if (bloodType == 4) {
        return argb(255, 4, 5, 6);
    }
    if (gGame != nullptr && gGame->dorvelFlag != 0) {
        return kBrown;
    }
    return argb(255, 16, 0, 0);
}

void CGore::init() {
    allocVertices(bloodParticleVertices, kGoreBloodParticleVertices);
    allocVertices(bloodMistVertices, kGoreBloodMistVertices);
    allocVertices(lifeForceVertices, kGoreLifeForceVertices);
    buildSquareIndices(gBloodParticleIndices, kGoreBloodParticleVertices / 4);
    buildSquareIndices(gBloodMistIndices, kGoreBloodMistVertices / 4);
    buildSquareIndices(gLifeForceIndices, kGoreLifeForceVertices / 4);
    initSplatBuffers();
    // Here rather than at static construction: the body-part pool may not be built before us.
    resetBodyParts();
}

void CGore::free() {
    freeVertices(bloodParticleVertices);
    freeVertices(bloodMistVertices);
    freeVertices(lifeForceVertices);
    freeSplatBuffers();
}

void CGore::reset() {
    for (CBloodParticle& p : bloodParticles) {
        p.clearCollision();
    }
    for (CBloodMist& p : bloodMists) {
        p.clearCollision();
    }
    for (CLifeForceParticle& p : lifeForceParticles) {
        p.clearCollision();
    }
    bloodParticleIndex = 0;
    bloodMistIndex = 0;
    lifeForceIndex = 0;
    resetSplats();
    resetBodyParts();
}

void CGore::cacheTextures() {
    debugPrint("CGore::cacheTextures() {\n");
    selectTexture(&gGutsTexture, 0);
    selectTexture(&gDustTexture, 0);
    selectTexture(&gBloodTexture, 0);
    selectTexture(&gBloodPoolTexture, 0);
    debugPrint("} CGore::cacheTextures()\n");
}

// Gore is not part of a saved game. Nothing is read here because saveState writes nothing; the two
// have to change together or the stream gets out of step.
void CGore::loadState(CInStream&) {
}

void CGore::saveState(COutStream&) {
}

// Type 0 means no blood and uses up no ring entry. Otherwise the entry at the cursor is replaced
// even if it is still alive, so a burst larger than the ring loses its oldest droplets.
void CGore::spawnBloodParticle(const CVector& position, const CVector* const velocity, const int32_t bloodType) {
    if (bloodType == 0) {
        return;
    }
    CBloodParticle& p = bloodParticles[bloodParticleIndex];
    bloodParticleIndex = (bloodParticleIndex + 1) % kGoreBloodParticles;
    p.bloodType = bloodType;
    p.frame = static_cast<float>(randomInt(0, 15));
    p.spawn(position, velocity, kGoreParticleLife);
    p.colour = bloodColour(bloodType);
    bloodParticleTimer = kGoreParticleLife;
}

void CGore::spawnBloodMist(const CVector& position, const int32_t bloodType) {
    if (bloodType == 0) {
        return;
    }
    CBloodMist& p = bloodMists[bloodMistIndex];
    // The cursor wraps at kGoreMistRing, and the update and drawing loops stop at the same bound.
    // Raising it in one place only would leave puffs that are neither moved nor drawn.
    bloodMistIndex = (bloodMistIndex + 1) % kGoreMistRing;
    p.frame = 0.0f;
    p.bloodType = bloodType;
    p.spawn(position, nullptr, kGoreParticleLife);
    p.colour = bloodColour(bloodType);
    bloodMistTimer = kGoreParticleLife;
}

void CGore::sprayBlood(const CVector& position, const CVector& direction, const int32_t count,
                       const int32_t bloodType) {
    if (bloodType == 0) {
        return;
    }
    // Only the upper end is limited, to 20; a count of zero or less simply runs no loop.
    const int32_t n = count < kMaxSprayCount ? count : kMaxSprayCount;
    const float speed = direction.length();
    // The zero vector stands for no direction: random upward launches.
    if (speed == 0.0f) {
        for (int32_t i = 0; i < n; ++i) {
            CGore::spawnBloodParticle(position, nullptr, bloodType);
        }
        return;
    }
    CVector angles;
    directionToAngles(angles, direction);
    for (int32_t i = 0; i < n; ++i) {
        // Pitch and yaw each vary by up to 45 degrees either way. The rotation's third column is
        // the new direction, and multiplying by speed gives every droplet the length of the vector
        // passed in.
        const float pitch = angles.x + randomFloat(-kSprayCone, kSprayCone);
        const float yaw = angles.y + randomFloat(-kSprayCone, kSprayCone);
        CMatrix rotation;
        rotation.setAngles(CVector{pitch, yaw, 0.0f});
        const CVector launch = CVector{rotation.m[2], rotation.m[5], rotation.m[8]} * speed;
        CGore::spawnBloodParticle(position, &launch, bloodType);
    }
}

void CGore::addBloodStream(const CVector& position, const CVector& target, const float size,
                           const uint32_t colour) {
    if (!(size > 0.0f)) {
        return;
    }
    const float wanted = std::ceil(size * kStreamDropletsPerSize);
    // The limit is tested as a float, so a huge size is never converted to an integer it does not
    // fit. Size 1.3 gives 5.2, rounded up to 6 droplets with flights of 0.2, 0.24 and so on to 0.4
    // seconds.
    const int32_t n = wanted < static_cast<float>(kMaxSprayCount) ? static_cast<int32_t>(wanted) : kMaxSprayCount;
    const CVector gravity{0.0f, kParticleGravity, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
        // A lone droplet takes the shortest flight; without the test it would divide zero by zero.
        const float share = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const float flight = kStreamShortestFlight + (kStreamLongestFlight - kStreamShortestFlight) * share;
        // The arc under the droplets' gravity that meets the target after the flight time.
        const CVector launch = (target - position) * (1.0f / flight) - gravity * (0.5f * flight);
        CBloodParticle& p = bloodParticles[bloodParticleIndex];
        bloodParticleIndex = (bloodParticleIndex + 1) % kGoreBloodParticles;
        p.bloodType = kStreamBloodType;
        p.frame = static_cast<float>(randomInt(0, 15));
        p.spawn(position, &launch, kGoreParticleLife);
        p.colour = colour;
        bloodParticleTimer = kGoreParticleLife;
    }
}

void CGore::spawnLifeForce(const CVector& start, const CVector& target, const float life, const uint32_t colour) {
    CLifeForceParticle& p = lifeForceParticles[lifeForceIndex];
    lifeForceIndex = (lifeForceIndex + 1) % kGoreLifeForceParticles;
    p.target = target;
    const CVector d = start - target;
    p.spawn(start, &d, kGoreParticleLife);
    p.frame = static_cast<float>(randomInt(0, 15));
    p.colour = colour;
    p.radius = d.length();
    // Chosen so that the circle begins at the start point when start and target are level: an
    // offset of (3, 0, 4) has radius 5, sine 0.6 and cosine 0.8, which gives 3 and 4 again.
    p.angle = std::atan2(d.x, d.z);
    p.startHeight = start.y;
    p.size = randomFloat(kMoteMinSize, kMoteMaxSize);
    // A refused spawn, or a life that cannot shrink the circle, leaves the mote dead.
    if (p.life <= 0.0f || !std::isfinite(life) || life <= 0.0f || !std::isfinite(p.radius)) {
        p.life = 0.0f;
        return;
    }
    // Replaces the life given to spawn. Both values must be equal here so that the shrinking
    // factor starts at 1. A mote rejected above has used its ring entry but leaves the timer as it
    // was.
    p.life = life;
    p.startLife = life;
    lifeForceTimer = life;
}

void CGore::update() {
    const float dt = particleFrameStep();
    bloodParticlesStepped = false;
    bloodMistsStepped = false;
    lifeForceStepped = false;
    stepPool(bloodParticles, kGoreBloodParticles, bloodParticleTimer, bloodParticlesStepped, dt);
    stepPool(bloodMists, kGoreMistRing, bloodMistTimer, bloodMistsStepped, dt);
    stepPool(lifeForceParticles, kGoreLifeForceParticles, lifeForceTimer, lifeForceStepped, dt);
    growBloodPools(dt);
    updateBodyParts(dt);
}

void CGore::renderParticles() {
    // With blood switched off the life force is hidden too, though the update still runs. Testing
    // one buffer is enough because init and free handle all three together.
    if (gGame == nullptr || gGame->bloodFlag == 0 || bloodParticleVertices == nullptr) {
        return;
    }
    CMini3D::enableClipping();
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    cameraAngles.z = 0.0f;
    CMatrix basis;
    basis.setAngles(cameraAngles);
    const CVector right{basis.m[0], basis.m[3], basis.m[6]};
    const CVector up{basis.m[1], basis.m[4], basis.m[7]};
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    const int32_t savedFog = CMini3D::fogEnabled;
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;

    if (bloodParticlesStepped) {
        SSquareWriter writer{right, up, bloodParticleVertices, 0};
        for (const CBloodParticle& p : bloodParticles) {
            if (p.life <= 0.0f) {
                continue;
            }
            insetCell(p.frame, u0, v0, u1, v1);
            CVector centre = p.position;
            CVector trail = p.velocity;
            // The squares follow the path backwards in time, taking the acceleration out of the
            // velocity at each step so that the trail bends with the arc. At 30 units a second
            // they lie 0.1 apart, less than their width of 0.25, and so overlap.
            for (int32_t k = 0; k < kDropletSquares; ++k) {
                writer.add(centre, kDropletHalfWidth, p.colour, u0, v0, u1, v1);
                centre = centre - trail * kTrailStep;
                trail = trail - p.acceleration * kTrailStep;
            }
        }
        CMini3D::enableAlphaBlend();
        drawSquares(&gGutsTexture, writer, gBloodParticleIndices);
    }

    if (bloodMistsStepped) {
        SSquareWriter writer{right, up, bloodMistVertices, 0};
        for (int32_t i = 0; i < kGoreMistRing; ++i) {
            const CBloodMist& p = bloodMists[i];
            if (p.life <= 0.0f) {
                continue;
            }
            insetCell(p.frame, u0, v0, u1, v1);
            // A puff fades while it grows: at frame 8 the alpha is 127 and the half width 2. The
            // fade uses the exact frame, the size the whole one, so it grows in steps of 0.25 and
            // has no extent during frame 0.
            const auto alpha = static_cast<uint32_t>((1.0f - p.frame / kAtlasFrames) * 255.0f);
            const float half = static_cast<float>(static_cast<int32_t>(p.frame)) * kMistGrowth;
            writer.add(p.position, half, (p.colour & 0x00FFFFFFu) | alpha << 24, u0, v0, u1, v1);
        }
        CMini3D::enableAlphaBlend();
        drawSquares(&gGutsTexture, writer, gBloodMistIndices);
    }

    if (lifeForceStepped) {
        SSquareWriter writer{right, up, lifeForceVertices, 0};
        for (const CLifeForceParticle& p : lifeForceParticles) {
            if (p.life <= 0.0f) {
                continue;
            }
            // A mote keeps the frame it was spawned with and uses the whole atlas cell, without
            // the inset: frame 6 starts at column 0.5 and row 0.25. Its alpha is forced to full,
            // whatever the colour passed in holds.
            const auto i = static_cast<int32_t>(p.frame);
            const float column = static_cast<float>(i - 4 * (i / 4)) * kAtlasCell;
            const float row = static_cast<float>(i / 4) * kAtlasCell;
            writer.add(p.position, p.size, p.colour | 0xFF000000u, column, row, column + kAtlasCell,
                       row + kAtlasCell);
        }
        CMini3D::disableFog();
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(1);
        CMini3D::setAlpha(1.0f);
        drawSquares(&gDustTexture, writer, gLifeForceIndices);
        CMini3D::setDestBlend(0);
    }

    // The passes after this one expect the blend and fog they had.
    CMini3D::setAlphaBlend(savedBlend);
    if (savedFog != 0) {
        CMini3D::enableFog();
    } else {
        CMini3D::disableFog();
    }
}
