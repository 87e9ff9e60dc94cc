// Fly swarms.
#include "core/props/flies.h"

#include "core/actors/actorProperty.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/props/spline.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Moves a swarm of flies along closed random curves inside a box and draws them as small squares
// facing the camera. setup allocates the flies and picks their curves, process advances them, and
// renderSecondPass draws them and sets drawnFlag by camera distance. That flag feeds back into
// process, so a swarm out of range neither moves nor starts its sound. The vertex and index tables
// are shared by all swarms.
SActorType CFlies::actorType;
int32_t CFlies::loadedVersion = CFlies::kVersion;

namespace {

const SActorTypeRegistrar registerFlies(CFlies::actorType, "CFlies", newActorOfClass<CFlies>, &CFlies::loadedVersion,
                                        CFlies::kVersion, &CBraskActor::actorType, sizeof(CFlies));

constexpr float kFlyRange = 50.0f;
constexpr float kFlyHalfSize = 0.1f;

// Two triangles a fly, shared by every swarm (the list call takes it writable).
std::array<uint16_t, kMaxFlies * 6> makeFlyIndices() {
    std::array<uint16_t, kMaxFlies * 6> table = {};
    for (int32_t k = 0; k < kMaxFlies; ++k) {
        // Four vertices a fly: fly 1 gets 4, 7, 6 and 4, 6, 5. The cast holds only while 4 *
        // kMaxFlies fits in 16 bits.
        const uint16_t base = static_cast<uint16_t>(4 * k);
        const uint16_t triangles[6] = {base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2),
                                       base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1)};
        std::copy(triangles, triangles + 6, table.begin() + 6 * k);
    }
    return table;
}
std::array<uint16_t, kMaxFlies * 6> gFlyIndices = makeFlyIndices();
// Scratch space that each swarm refills and draws within one renderSecondPass call.
SVertexD3DL gFlyVertices[kMaxFlies * 4];

// Each segment's four points, in the order the curve weights take them.
constexpr int32_t kSegmentPoints[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};

}  // namespace

// Goes round the whole curve once a second. The whole part of t picks the segment and the rest is
// the place on it: 2.25 means a quarter along segment 2, using points 2, 3, 0, 1. The wrapped
// point order closes the curve. A dt of 0 just computes the position.
void advanceFly(SFly& fly, const float dt) {
    fly.t += kFlySegments * dt;
    if (fly.t >= kFlySegments) {
        fly.t -= kFlySegments;
    }
    // A step of a second or more (or a broken value) would leave t off the curve.
    if (!(fly.t >= 0.0f && fly.t < kFlySegments)) {
        fly.t = 0.0f;
    }
    const int32_t segment = std::min(static_cast<int32_t>(fly.t), 3);
    const float u = fly.t - static_cast<float>(segment);
    SSplineBasis basis;
    basis.set(u, 0.0f);
    const int32_t* const p = kSegmentPoints[segment];
    basis.point(fly.position, fly.control[p[0]], fly.control[p[1]], fly.control[p[2]], fly.control[p[3]]);
}

CFlies::~CFlies() {
    freeFlies();
}

void CFlies::freeFlies() {
    delete[] flies;
    flies = nullptr;
}

// Allocation, movement and drawing all take their count from here, which keeps them within the
// shared tables. The array has the length found at setup, so a larger flyCount needs another setup
// first.
int32_t CFlies::flyCountInUse() const {
    return std::clamp(flyCount, 0, kMaxFlies);
}

void CFlies::setup() {
    CBraskActor::setup();
    setBoundingBox(CVector{-size.x, -size.y, -size.z}, size);
    renderMain = 0;
    renderSecond = 1;
    // Releases the previous swarm, so that setup can run again without leaking it.
    freeFlies();
    const int32_t count = flyCountInUse();
    if (count > 0) {
        flies = new (std::nothrow) SFly[count];
        if (flies == nullptr) {
            FATAL_ERROR("Can't alloc fly list");
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        SFly& fly = flies[k];
        for (CVector& point : fly.control) {
            point.x = randomFloat(box.min.x, box.max.x);
            point.y = randomFloat(box.min.y, box.max.y);
            point.z = randomFloat(box.min.z, box.max.z);
        }
        // Random starts spread the flies along their curves. The call below fills in position,
        // which drawing needs before the first process.
        fly.t = randomFloat(0.0f, kFlySegments);
        advanceFly(fly, 0.0f);
    }
    drawnFlag = 0;
    selectTexture(&flyTexture, 0);
}

void CFlies::process(const float step) {
    // Cleared by setup, so nothing moves until the swarm has first been drawn in range.
    if (drawnFlag == 0) {
        return;
    }
    if (loopWavName[0] != '\0' && !gSound.isPlaying(loopSoundHandle)) {
        pushSfxOptions();
        setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
        loopSoundHandle = playSound(loopWavName);
        popSfxOptions();
    }
    const int32_t count = flies != nullptr ? flyCountInUse() : 0;
    for (int32_t k = 0; k < count; ++k) {
        advanceFly(flies[k], step);
    }
}

int32_t CFlies::renderSecondPass() {
    CVector camera;
    CMini3D::getCameraPosition(camera);
    const float d = (camera - position).length();
    // Written so that a distance that is not a number also counts as out of range.
    if (!(d <= kFlyRange)) {
        drawnFlag = 0;
        return 0;
    }
    // Fades with distance: 255 at the camera, 127 at 25 units and 0 at 50, so flies do not pop in
    // at the limit.
    const uint32_t alpha = static_cast<uint32_t>((kFlyRange - d) * 255.0f / kFlyRange);
    const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    // Without the roll, the squares stay level when the camera tilts sideways.
    cameraAngles.z = 0.0f;
    CMatrix facing;
    facing.setAngles(cameraAngles);
    const CVector right = CVector{facing.m[0], facing.m[3], facing.m[6]} * kFlyHalfSize;
    const CVector up = CVector{facing.m[1], facing.m[4], facing.m[7]} * kFlyHalfSize;
    const int32_t count = flies != nullptr ? flyCountInUse() : 0;
    for (int32_t k = 0; k < count; ++k) {
        const CVector p = position + flies[k].position;
        const CVector corners[4] = {p + right + up, p - right + up, p - right - up, p + right - up};
        const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int32_t c = 0; c < 4; ++c) {
            gFlyVertices[4 * k + c] =
                SVertexD3DL{corners[c].x, corners[c].y, corners[c].z, 0u, colour, 0u, uv[c][0], uv[c][1]};
        }
    }
    if (count > 0) {
        // The corners are already in world coordinates, so the model position must be zero or the
        // swarm would be shifted twice.
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        setTextureClamp(1, 1, 0);
        selectTexture(&flyTexture, 0);
        CMini3D::enableClipping();
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(0);
        CMini3D::polyList(gFlyVertices, 4 * count, gFlyIndices.data(), 2 * count);
        CMini3D::disableAlphaBlend();
    }
    drawnFlag = 1;
    return 1;
}

void CFlies::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CFlies class version", "CFlies");
    }
    CBraskActor::exchangeProperties();
    propertyString(loopWavName, sizeof(loopWavName), "loopWavName");
    propertyTextureName(&flyTexture, "flyTex");
    propertyInt(&flyCount, "flyCount");
    // Version 1 files have no size, so the member keeps its default.
    if (version >= 2) {
        propertyVector(&size, "size");
    }
    if (propertyLoading()) {
        requireSizeVector(size, "size");
        // Kept as read, so the file saves back the same; only the swarm is limited.
        if (flyCount != flyCountInUse()) {
            gConsole->printf("%s: flyCount %d used as %d\n", name, flyCount, flyCountInUse());
        }
    }
}
