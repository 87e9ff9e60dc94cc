// The lasting marks of gore: splats fitted to world surfaces and the blood pools under corpses.
#include "core/effects/gore.h"

#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/scratchQuery.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps two fixed rings of marks in one global store. Splats are held as corner coordinates and
// turned into a vertex array each time they are drawn, while blood pools live in one vertex buffer
// for as long as it is allocated. A new mark is first probed against the level, then written to
// the slot its ring points at, which replaces the oldest mark once the ring is full. Erased or
// hidden marks keep their slot and shrink to a point, and resetSplats sets the counts back to
// zero. initSplatBuffers has to run first: it fills both index lists, and the pool functions do
// nothing while the pool buffer is null.
SSplatStore gSplatStore = {};

namespace {

// White with an alpha of 63 out of 255, about a quarter opaque; used for kinds 3 to 5.
constexpr uint32_t kPrintColour = 0x3FFFFFFFu;
constexpr int32_t kFootprintKind = 2;
constexpr int32_t kImpactKind = 3;
constexpr int32_t kMirroredPrintKind = 5;
constexpr float kFootprintHalfWidth = 0.4f;
constexpr float kImpactHalfWidth = 0.125f;
constexpr float kFloorLift = 0.15f;
constexpr float kLift = 0.1f;
// Smallest upward part of a floor normal that still takes a footprint. For a unit normal this is a
// tilt of about 18 degrees.
constexpr float kFootprintFlatness = 0.95f;
constexpr float kCornerProbeDepth = 0.5f;
constexpr float kPoolProbeDepth = 10.0f;
constexpr float kPoolLift = 0.1f;
constexpr float kPoolHalfWidth = 0.5f;
constexpr float kPoolFullSize = 16.0f;
// Lies above kPoolFullSize so that a pool clamped to it passes the full-size test and is skipped
// from then on.
constexpr float kPoolSizeCap = 16.1f;
constexpr float kPoolGrowthRate = 4.0f;
constexpr float kPoolSpread = 1.5f;
constexpr float kPoolTexLow = 0.03125f;
constexpr float kPoolTexHigh = 0.96875f;
constexpr float kNearPoolDistance = 2.0f;
constexpr float kErasePoolDistance = 1.0f;
constexpr float kCellSize = 0.25f;
// Each atlas cell is cut by this margin on both sides, 0.0078125 + 0.234375 + 0.0078125 = 0.25,
// which keeps texture filtering away from the neighbouring cell.
constexpr float kCellInset = 0.0078125f;
constexpr float kCellExtent = 0.234375f;
constexpr int32_t kSplatArrayVertices = kMaxSplats * 4;
constexpr size_t kSplatArrayBytes = static_cast<size_t>(kSplatArrayVertices) * sizeof(SVertexD3DL);
static_assert(kSplatArrayBytes == 131072);
constexpr int32_t kSplatRenderFlags = 64;

STextureRef gSplatTexture = {kTextureRefTag, 0, "BLOOD.TIF"};
STextureRef gPoolTexture = {kTextureRefTag, 0, "BLOOD_POOL.TIF"};

void* heapAlloc(const size_t bytes) {
    return std::malloc(bytes);
}

void heapFree(void* const block) {
    std::free(block);
}

FSplatArrayAlloc gSplatArrayAlloc = heapAlloc;
FSplatArrayFree gSplatArrayFree = heapFree;

// A decal probe against the level alone: any hit ends it, actors are not looked at.
bool probeLevel(CCollisionInfo& query, const CVector& from, const CVector& to) {
    query.setSegment(from, to);
    query.stopAtFirstHit = true;
    query.purpose = kPurposeBlood;
    query.ignoreAllActors();
    return gPortalSet.collide(query);
}

// How many pool slots have been written (each owns four vertices).
int32_t poolsInUse() {
    return gSplatStore.poolVertexCount / 4;
}

// Wipes the colour and texture coordinates too, unlike erasePoolsNear, which folds only the
// positions.
void clearPoolVertices(const int32_t slot) {
    SVertexD3DL* const v = gSplatStore.poolVertices + slot * 4;
    std::memset(v, 0, 4 * sizeof(SVertexD3DL));
}

void setPoolVertex(SVertexD3DL& v, const float x, const float y, const float z, const uint32_t colour, const float u,
                   const float tv) {
    v = {};
    v.x = x;
    v.y = y;
    v.z = z;
    v.color = colour;
    v.u = u;
    v.v = tv;
}

}  // namespace

// Each function falls back to the heap on its own, so a custom alloc needs its matching release;
// otherwise renderSplats would pass the custom block to std::free.
void setSplatArrayAllocator(const FSplatArrayAlloc alloc, const FSplatArrayFree release) {
    gSplatArrayAlloc = alloc != nullptr ? alloc : heapAlloc;
    gSplatArrayFree = release != nullptr ? release : heapFree;
}

void CGore::initSplatBuffers() {
    SSplatStore& store = gSplatStore;
    // A repeated call keeps the buffer it already has, but still empties both rings through
    // resetSplats below.
    if (store.poolVertices == nullptr) {
        store.poolVertices = static_cast<SVertexD3DL*>(CMini3D::alloc32(kPoolVertexCapacity));
    }
    for (int32_t slot = 0; slot < kMaxBloodPools; ++slot) {
        const auto base = static_cast<uint16_t>(slot * 4);
        const uint16_t triangles[6] = {3, 2, 1, 3, 1, 0};
        for (int32_t i = 0; i < 6; ++i) {
            store.poolIndices[slot * 6 + i] = static_cast<uint16_t>(base + triangles[i]);
        }
    }
    // The last slot starts at vertex 4092 and ends at 4095, so the indices fit 16 bits; a much
    // larger kMaxSplats would overflow them.
    for (int32_t slot = 0; slot < kMaxSplats; ++slot) {
        const auto base = static_cast<uint16_t>(slot * 4);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        for (int32_t i = 0; i < 6; ++i) {
            store.splatIndices[slot * 6 + i] = static_cast<uint16_t>(base + triangles[i]);
        }
    }
    resetSplats();
}

void CGore::freeSplatBuffers() {
    if (gSplatStore.poolVertices != nullptr) {
        CMini3D::free32(gSplatStore.poolVertices);
        gSplatStore.poolVertices = nullptr;
    }
}

// The footprint colour outlives a reset.
void CGore::resetSplats() {
    SSplatStore& store = gSplatStore;
    // The old splats and centres stay in memory. Zero count and zero ring position are enough to
    // hide them from drawing and from the spacing test in addSplat.
    store.splatCount = 0;
    store.splatRing = 0;
    store.poolRing = 0;
    store.poolVertexCount = 0;
    store.poolTriangleCount = 0;
    for (SBloodPool& pool : store.pools) {
        pool = {};
    }
    // Growth walks every slot; unwritten vertices must not be left indeterminate.
    if (store.poolVertices != nullptr) {
        std::memset(store.poolVertices, 0, kPoolVertexCapacity * sizeof(SVertexD3DL));
    }
}

// The blood type passed on here colours only kinds 0 and 1; the other kinds replace that colour in
// the full overload.
void CGore::addSplat(const CVector& position, const CVector& normal, const int32_t type) {
    addSplat(position, normal, type, 1);
}

void CGore::addImpactSplat(const CVector& point, const CVector& normal) {
    addSplat(point, normal, kImpactKind, 1);
}

void CGore::addPrintSplat(const CVector& point, const CVector& normal, const int32_t kind) {
    addSplat(point, normal, kind, 1);
}

// The walker's angles travel in the normal parameter, and for this kind only their y, the heading,
// is used.
void CGore::addBloodyFootprint(const CVector& point, const CVector& angles) {
    addSplat(point, angles, kFootprintKind, 1);
}

// Works in stages: place and orient the mark, pick its atlas cell, refuse it if another centre is
// too close, then probe under all four corners. The store is written only after the last refusal,
// so a rejected mark costs random draws but leaves both the ring and the older marks untouched.
void CGore::addSplat(const CVector& point, const CVector& normal, const int32_t kind, const int32_t bloodType) {
    if (kind < 0 || kind > kMirroredPrintKind || !isFinite(point) || !isFinite(normal)) {
        return;
    }
    SSplatStore& store = gSplatStore;
    CScratchQuery query;
    CVector at = point;
    CVector surfaceNormal = normal;
    CVector orientation;
    float s = 0.0f;
    if (kind == kFootprintKind) {
        // Looks from one unit above the point to one unit below it, so the print lands on the
        // floor even when the given point is slightly off it.
        if (!probeLevel(*query, point + CVector{0.0f, 1.0f, 0.0f}, point - CVector{0.0f, 1.0f, 0.0f})) {
            return;
        }
        if (query->hitNormal.y < kFootprintFlatness) {
            return;
        }
        at = query->hitPoint;
        surfaceNormal = {0.0f, 1.0f, 0.0f};
        // The angles of the up vector, turned about it to the walker's heading.
        orientation = {-kHalfPi, 0.0f, normal.y + kPi};
        s = kFootprintHalfWidth;
    } else {
        directionToAngles(orientation, surfaceNormal);
        // A random roll about the normal gives kind 0 varied shapes; marks with a direction, such
        // as prints, must keep theirs.
        if (kind == 0) {
            orientation.z = randomFloat(0.0f, kTwoPi);
        }
        s = randomFloat(0.25f, 1.0f);
        if (kind == kImpactKind) {
            s = kImpactHalfWidth;
        }
    }

    // The column is drawn after the half-width.
    static const int32_t kRows[6] = {0, 1, 2, 2, 3, 3};
    int32_t column = 0;
    // Footprints and bullet marks share row 2 of the atlas. The footprint keeps column 0, so
    // bullet marks draw from column 1 up.
    if (kind == kImpactKind) {
        column = randomInt(1, 3);
    } else if (kind != kFootprintKind) {
        column = randomNumber() & 3;
    }
    // Column 2 gives 0.5078125, and adding the extent gives 0.7421875, which stays inside the cell
    // from 0.5 to 0.75.
    float cu = static_cast<float>(column) * kCellSize + kCellInset;
    float du = kCellExtent;
    // Counts cells from the right edge and runs backwards, which flips the image: column 0 spans
    // from 1.0 down to 0.765625.
    if (kind == kMirroredPrintKind) {
        cu = 1.0f - static_cast<float>(column) * kCellSize;
        du = -kCellExtent;
    }
    const float cv = static_cast<float>(kRows[kind]) * kCellSize + kCellInset;
    const float dv = kCellExtent;

    // Until the ring is full its position equals the number of centres written. After the 1024th
    // splat the position is back at 0 while all centres are valid, so the full size is used.
    const int32_t stored = store.splatCount >= kMaxSplats ? kMaxSplats : store.splatRing;
    // Marks must be at least half of the new mark's half-width apart. A footprint with s = 0.4 is
    // refused within 0.2 of any stored centre, whatever the kind of the older mark.
    const float nearSq = (s * 0.5f) * (s * 0.5f);
    for (int32_t i = 0; i < stored; ++i) {
        if (distanceSquared(store.centres[i], at) < nearSq) {
            return;
        }
    }

    uint32_t colour = CGore::bloodColour(bloodType);
    if (kind == kFootprintKind) {
        colour = store.footprintColour;
    } else if (kind >= kImpactKind) {
        colour = kPrintColour;
    }

    CMatrix basis;
    basis.setAngles(orientation);
    // The matrix columns are the mark's axes: c0 and c1 span the square, and c2 is the direction
    // it is lifted in.
    const CVector c0{basis.m[0], basis.m[3], basis.m[6]};
    const CVector c1{basis.m[1], basis.m[4], basis.m[7]};
    const CVector c2{basis.m[2], basis.m[5], basis.m[8]};
    // The lift keeps the square from lying in the same plane as the surface, where the two would
    // flicker against each other in the depth buffer.
    const float lift = kind == 0 ? kFloorLift : kLift;
    const CVector raised = at + c2 * lift;
    // The corners go round the square in order, as the triangles 0, 1, 2 and 0, 2, 3 in
    // splatIndices and the texture coordinates below expect.
    const CVector corners[4] = {raised + c0 * s + c1 * s, raised - c0 * s + c1 * s, raised - c0 * s - c1 * s,
                                raised + c0 * s - c1 * s};
    const float us[4] = {cu + du, cu, cu, cu + du};
    const float vs[4] = {cv, cv, cv + dv, cv + dv};

    // Every corner must rest on a surface; the slot and the centre ring change only when all do.
    int32_t room = -1;
    int32_t part = -1;
    for (const CVector& corner : corners) {
        // One query serves every probe, so the result of the previous corner or of the footprint
        // probe is cleared first.
        query.reset();
        if (!probeLevel(*query, corner, corner - surfaceNormal * kCornerProbeDepth)) {
            return;
        }
        // The last corner's values remain after the loop. A splat that spans two parts therefore
        // disappears with the part under its last corner.
        room = query->hitRoom;
        part = query->hitPart;
    }

    const int32_t slot = store.splatRing;
    store.centres[slot] = at;
    SSplat& splat = store.splats[slot];
    splat.kind = kind;
    splat.colour = colour;
    for (int32_t i = 0; i < 4; ++i) {
        splat.x[i] = corners[i].x;
        splat.y[i] = corners[i].y;
        splat.z[i] = corners[i].z;
        splat.u[i] = us[i];
        splat.v[i] = vs[i];
    }
    splat.room = room;
    splat.part = part;
    if (store.splatCount < kMaxSplats) {
        ++store.splatCount;
    }
    store.splatRing = (slot + 1) % kMaxSplats;
}

// Besides answering, this stores the colour of the first matching pool in slot order, which later
// footprints take. Call it before addBloodyFootprint if the print is to match the pool.
bool CGore::isNearBloodPool(const CVector& point) {
    SSplatStore& store = gSplatStore;
    if (store.poolVertices == nullptr) {
        return false;
    }
    const int32_t inUse = poolsInUse();
    for (int32_t slot = 0; slot < inUse; ++slot) {
        const SBloodPool& pool = store.pools[slot];
        if (pool.collapsed == 0 &&
            distanceSquared(pool.centre, point) < kNearPoolDistance * kNearPoolDistance) {
            store.footprintColour = store.poolVertices[slot * 4].color;
            return true;
        }
    }
    return false;
}

void CGore::createBloodPool(const CVector& position, const int32_t bloodType) {
    SSplatStore& store = gSplatStore;
    if (bloodType == 0 || store.poolVertices == nullptr || !isFinite(position)) {
        return;
    }
    CScratchQuery query;
    query->setSegment(position, position - CVector{0.0f, kPoolProbeDepth, 0.0f});
    query->purpose = kPurposeBlood;
    query->ignoreAllActors();
    if (!gSet->collide(*query)) {
        return;
    }
    const int32_t slot = store.poolRing;
    SBloodPool& pool = store.pools[slot];
    pool.room = query->hitRoom;
    pool.part = query->hitPart;
    // growBloodPools also ages slots that hold no pool, and a reused slot keeps its old size.
    // Without this reset a new pool could count as full and never spread.
    pool.size = 0.0f;
    pool.collapsed = 0;
    const uint32_t colour = CGore::bloodColour(bloodType);
    const float h = query->hitPoint.y + kPoolLift;
    const float x = position.x;
    const float z = position.z;
    const float e = kPoolHalfWidth;
    SVertexD3DL* const v = store.poolVertices + slot * 4;
    // The square starts 0.5 to each side of the centre and lies level. Its corner order matches
    // the triangles 3, 2, 1 and 3, 1, 0 in poolIndices.
    setPoolVertex(v[0], x + e, h, z + e, colour, kPoolTexHigh, kPoolTexLow);
    setPoolVertex(v[1], x - e, h, z + e, colour, kPoolTexLow, kPoolTexLow);
    setPoolVertex(v[2], x - e, h, z - e, colour, kPoolTexLow, kPoolTexHigh);
    setPoolVertex(v[3], x + e, h, z - e, colour, kPoolTexHigh, kPoolTexHigh);
    // Must share x and z with the middle of the square, because growth pushes each corner away
    // from this point. The height is the floor's, without the lift.
    pool.centre = {x, query->hitPoint.y, z};
    if (store.poolVertexCount < kPoolVertexCapacity) {
        store.poolVertexCount += 4;
    }
    if (store.poolTriangleCount < kPoolTriangleCapacity) {
        store.poolTriangleCount += 2;
    }
    store.poolRing = (slot + 1) % kMaxBloodPools;
}

void CGore::growBloodPools(const float step) {
    SSplatStore& store = gSplatStore;
    // The negated comparison also rejects NaN, which would otherwise spread into every pool's size
    // and corners.
    if (store.poolVertices == nullptr || !(step > 0.0f) || !std::isfinite(step)) {
        return;
    }
    for (int32_t slot = 0; slot < kMaxBloodPools; ++slot) {
        SBloodPool& pool = store.pools[slot];
        if (pool.size >= kPoolFullSize) {
            continue;
        }
        pool.size = std::fmin(pool.size + kPoolGrowthRate * step, kPoolSizeCap);
        // The fourth root makes a pool spread fast at first and then slow down. A step of 0.25
        // takes the size from 0 to 1 and the corners to 1.5 from the centre; at size 16 they are 3
        // away.
        const float r = kPoolSpread * std::sqrt(std::sqrt(pool.size));
        SVertexD3DL* const v = store.poolVertices + slot * 4;
        for (int32_t i = 0; i < 4; ++i) {
            const float dx = v[i].x - pool.centre.x;
            const float dz = v[i].z - pool.centre.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            // Unwritten and erased slots have their corners on the centre, where the division
            // would give NaN. Slots cleared for a hidden floor keep their centre, but their four
            // equal corners move together and still cover no area.
            if (length > 0.0f) {
                v[i].x = pool.centre.x + dx / length * r;
                v[i].z = pool.centre.z + dz / length * r;
            }
        }
    }
}

void CGore::erasePoolsNear(const CVector& point) {
    SSplatStore& store = gSplatStore;
    if (store.poolVertices == nullptr) {
        return;
    }
    const int32_t inUse = poolsInUse();
    for (int32_t slot = 0; slot < inUse; ++slot) {
        SBloodPool& pool = store.pools[slot];
        if (distanceSquared(pool.centre, point) >= kErasePoolDistance * kErasePoolDistance) {
            continue;
        }
        // The centre folds to the origin along with the corners so that growth finds nothing to
        // stretch. The collapsed flag then keeps points near the origin from matching this slot as
        // blood.
        pool.centre = {0.0f, 0.0f, 0.0f};
        pool.collapsed = 1;
        // Colour and texture coordinates stay: only the square folds to a point.
        SVertexD3DL* const v = store.poolVertices + slot * 4;
        for (int32_t i = 0; i < 4; ++i) {
            v[i].x = 0.0f;
            v[i].y = 0.0f;
            v[i].z = 0.0f;
        }
    }
}

// A respawning enemy takes the blood pools at its place with it.
void CGore::clearSplatsNear(const CVector& point) {
    erasePoolsNear(point);
}

void CGore::removeSplatsOnHiddenFaces() {
    SSplatStore& store = gSplatStore;
    for (int32_t i = 0; i < store.splatCount; ++i) {
        if (gPortalSet.isPartHidden(store.splats[i].room, store.splats[i].part)) {
            // Still counted, but every corner sits at the origin: it draws nothing.
            store.splats[i] = {};
        }
    }
    if (store.poolVertices == nullptr) {
        return;
    }
    const int32_t inUse = poolsInUse();
    for (int32_t slot = 0; slot < inUse; ++slot) {
        SBloodPool& pool = store.pools[slot];
        if (gPortalSet.isPartHidden(pool.room, pool.part)) {
            clearPoolVertices(slot);
            // The centre stays in place here, so only this flag stops isNearBloodPool from
            // matching the slot and taking its wiped colour for footprints.
            pool.collapsed = 1;
        }
    }
}

void CGore::renderSplats() {
    // With blood switched off the body parts at the end are skipped as well.
    if (gGame == nullptr || gGame->bloodFlag == 0) {
        return;
    }
    SSplatStore& store = gSplatStore;
    CMini3D::enableClipping();
    if (store.splatCount > 0) {
        selectTexture(&gSplatTexture, 0);
        CMini3D::enableAlphaBlend();
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setRenderFlags(kSplatRenderFlags);
        auto* const vertices = static_cast<SVertexD3DL*>(gSplatArrayAlloc(kSplatArrayBytes));
        // A failed allocation costs only this frame's splats; the render state is still restored,
        // and pools and body parts are drawn.
        if (vertices == nullptr) {
            debugPrint("Warning! Out of memory for temp splat vb\n");
        } else {
            // Aura vision shows blood only: marks and prints collapse to a point.
            const bool auraVision = gGameView.mode == kViewModeAura;
            for (int32_t i = 0; i < store.splatCount; ++i) {
                const SSplat& splat = store.splats[i];
                // Hidden marks still fill their four vertices, because the fixed index list
                // expects slot i at vertex i * 4.
                const bool hidden = auraVision && splat.kind >= kImpactKind;
                for (int32_t c = 0; c < 4; ++c) {
                    SVertexD3DL& v = vertices[i * 4 + c];
                    v = {};
                    if (!hidden) {
                        v.x = splat.x[c];
                        v.y = splat.y[c];
                        v.z = splat.z[c];
                    }
                    v.color = splat.colour;
                    v.u = splat.u[c];
                    v.v = splat.v[c];
                }
            }
            // Three splats make 12 vertices and 6 triangles, taken from the front of the index
            // list.
            CMini3D::polyList(vertices, store.splatCount * 4, store.splatIndices, store.splatCount * 2);
            gSplatArrayFree(vertices);
        }
        CMini3D::setRenderFlags(kDefaultRenderFlags);
        CMini3D::disableAlphaBlend();
    }
    if (store.poolVertexCount > 0 && store.poolVertices != nullptr) {
        selectTexture(&gPoolTexture, 0);
        CMini3D::enableAlphaBlend();
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setRenderFlags(kSplatRenderFlags);
        CMini3D::polyList(store.poolVertices, store.poolVertexCount, store.poolIndices, store.poolTriangleCount);
        CMini3D::setRenderFlags(kDefaultRenderFlags);
        CMini3D::disableAlphaBlend();
    }
    renderBodyParts();
}
