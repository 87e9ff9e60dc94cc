// Placed pools: their simulated grid, textures, lighting and drawing.
#include "core/world/wateract.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/frameStageTimer.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Starts at the current version. exchangeProperties() reads it to decide which fields the data
// holds, and the registrar below receives its address.
int32_t CWaterActor::loadedVersion = kWaterActorVersion;
SActorType CWaterActor::actorType;

// One texture per animation frame; textureFrame() yields the index, so the table must keep sixteen
// entries in playing order.
STextureRef gWaterActorTextures[kWaterActorTextures] = {
    {kTextureRefTag, 0, "water00.tif"}, {kTextureRefTag, 0, "water01.tif"}, {kTextureRefTag, 0, "water02.tif"},
    {kTextureRefTag, 0, "water03.tif"}, {kTextureRefTag, 0, "water04.tif"}, {kTextureRefTag, 0, "water05.tif"},
    {kTextureRefTag, 0, "water06.tif"}, {kTextureRefTag, 0, "water07.tif"}, {kTextureRefTag, 0, "water08.tif"},
    {kTextureRefTag, 0, "water09.tif"}, {kTextureRefTag, 0, "water10.tif"}, {kTextureRefTag, 0, "water11.tif"},
    {kTextureRefTag, 0, "water12.tif"}, {kTextureRefTag, 0, "water13.tif"}, {kTextureRefTag, 0, "water14.tif"},
    {kTextureRefTag, 0, "water15.tif"},
};

namespace {
const SActorTypeRegistrar registerWaterActor(CWaterActor::actorType, "CWaterActor", newActorOfClass<CWaterActor>,
                                             &CWaterActor::loadedVersion, kWaterActorVersion, &CBraskActor::actorType,
                                             sizeof(CWaterActor));

// Serves as both frames per second and frame count, so the animation loops once a second.
constexpr float kClockFrames = 16.0f;
constexpr float kBoxFloor = -44.8f;
constexpr float kMaxTileRepeats = 8.0f;
// Above this the five-point wave step grows without bound and the heights overflow.
constexpr float kStableWaveFactor = 0.5f;
// Larger magnitudes are not a pool: sums of four heights would overflow a float.
constexpr float kLargestValue = 1.0e6f;
constexpr int32_t kRefractionOff = 1;
constexpr uint8_t kOutNearFlag = 16;

bool gridFits(const int32_t x, const int32_t z) {
    // The product is formed in 64 bits because 65536 x 65536 would wrap in 32. Two points per side
    // is the least that leaves a cell, as spacing divides by the count less one.
    return x >= 2 && z >= 2 && static_cast<int64_t>(x) * z <= kMaxWaterActorPoints;
}

void requireValue(const float value, const char* const description) {
    // The finite test is needed on its own, since NaN compares false with any limit.
    if (!std::isfinite(value) || std::fabs(value) > kLargestValue) {
        reportPropertyError("Floating point value", description);
    }
}

int32_t channelTimes(const uint32_t light, const int32_t shift, const int32_t water) {
    // A light byte of 128 on a water value of 136 gives 128 * 136 / 255 = 68. With the water value
    // in 0 to 255 the result stays in one byte.
    return static_cast<int32_t>((light >> shift) & 0xFFu) * water / 255;
}
}  // namespace

CWaterActor::CWaterActor() {
    renderMain = 0;
    renderSecond = 1;
}

CWaterActor::~CWaterActor() {
    freeMemory();
}

const SActorType* CWaterActor::getActorType() const {
    return &actorType;
}

// Exchanges the fields in a fixed order, with later ones gated by version; older data leaves those
// at the values they already have. Only loading goes on to the checks and clamps below.
void CWaterActor::exchangeProperties() {
    CBraskActor::exchangeProperties();
    const int32_t version = loadedVersion;
    if (version < 8) {
        FATAL_ERROR("Legacy CWaterActor version %d not supported", version);
    }
    propertyVector(&size, "size");
    propertyFloat(&opacity, "opacity");
    propertyInt(&maxWaterX, "maxWaterX");
    propertyInt(&maxWaterZ, "maxWaterZ");
    propertyFloat(&dampen, "dampen");
    propertyFloat(&waterV, "waterV");
    propertyFloat(&calmH, "calmH");
    propertyFloat(&initRandDH, "initRandDH");
    if (version >= 9) {
        propertyFloat(&tileScale, "tileScale");
    }
    if (version >= 11) {
        propertyInt(&isRefractive, "isRefractive");
        propertyInt(&waterR, "waterR");
        propertyInt(&waterG, "waterG");
        propertyInt(&waterB, "waterB");
    }
    if (version >= 12) {
        propertyFloat(&heightDelta, "heightDelta");
        propertyFloat(&timeToMoveUp, "timeToMoveUp");
        propertyFloat(&timeToMoveDown, "timeToMoveDown");
        propertyString(moveUpEvent, sizeof(moveUpEvent), "moveUpEvent");
        propertyString(moveDownEvent, sizeof(moveDownEvent), "moveDownEvent");
        propertyFloat(&param, "param");
        propertyInt(&state, "state");
    }
    if (!propertyLoading()) {
        return;
    }
    // A grid under 2 points divides by zero; above 65,536 points the 16-bit indices wrap.
    if (maxWaterX < 2) {
        reportPropertyError("Integer value", "maxWaterX");
    }
    // Once maxWaterX has passed the test above, a failure here comes from maxWaterZ or from the
    // product of the two.
    if (!gridFits(maxWaterX, maxWaterZ)) {
        reportPropertyError("Integer value", "maxWaterZ");
    }
    requireValue(size.x, "size");
    requireValue(size.y, "size");
    requireValue(size.z, "size");
    // A size of zero is accepted: the pool becomes flat in that direction, and nothing divides by
    // it.
    if (size.x < 0.0f || size.z < 0.0f) {
        reportPropertyError("Vector value", "size");
    }
    requireValue(dampen, "dampen");
    requireValue(waterV, "waterV");
    requireValue(calmH, "calmH");
    requireValue(initRandDH, "initRandDH");
    requireValue(tileScale, "tileScale");
    if (!(tileScale > 0.0f)) {
        reportPropertyError("Floating point value", "tileScale");
    }
    requireValue(heightDelta, "heightDelta");
    requireValue(timeToMoveUp, "timeToMoveUp");
    requireValue(timeToMoveDown, "timeToMoveDown");
    requireValue(param, "param");
    // Out-of-range values would spill into the neighbouring bytes of the packed colour.
    opacity = std::isnan(opacity) ? 1.0f : std::clamp(opacity, 0.0f, 1.0f);
    waterR = std::clamp(waterR, 0, 255);
    waterG = std::clamp(waterG, 0, 255);
    waterB = std::clamp(waterB, 0, 255);
    // A factor above 1 would push the heights away from calm without bound.
    dampen = std::clamp(dampen, 0.0f, 1.0f);
}

// Takes the grid size from the properties and records it in allocX and allocZ, which the other
// methods use. A later change of maxWaterX or maxWaterZ therefore has no effect until the next
// allocation.
void CWaterActor::allocMemory() {
    freeMemory();
    // Repeats the check made on loading, because the sizes can also be set in code.
    if (!gridFits(maxWaterX, maxWaterZ)) {
        FATAL_ERROR("CWaterActor %s: a %d x %d grid is not supported", name, maxWaterX, maxWaterZ);
    }
    allocX = maxWaterX;
    allocZ = maxWaterZ;
    vertexCount = allocX * allocZ;
    // Two triangles per cell: a 3 x 3 grid has 4 cells, 8 triangles and 24 indices.
    triangleCount = (allocX - 1) * (allocZ - 1) * 2;
    const size_t points = static_cast<size_t>(vertexCount);
    heights = new (std::nothrow) float[points];
    prevHeights = new (std::nothrow) float[points];
    olderHeights = new (std::nothrow) float[points];
    indices = new (std::nothrow) uint16_t[static_cast<size_t>(triangleCount) * 3];
    if (heights == nullptr || prevHeights == nullptr || olderHeights == nullptr || indices == nullptr) {
        FATAL_ERROR("Out of memory allocating water");
    }
    vertices = static_cast<SVertexD3DL*>(CMini3D::alloc32(vertexCount));
    // Only refractive pools get this second vertex set. relight() and renderSecondPass() test the
    // pointer, not isRefractive, so changing the flag later takes effect at the next allocation.
    if (isRefractive != 0) {
        refractVertices = static_cast<SVertexD3DL*>(CMini3D::alloc32(vertexCount));
    }
    if (vertices == nullptr || (isRefractive != 0 && refractVertices == nullptr)) {
        FATAL_ERROR("Out of memory allocating water");
    }
}

// Clears the pointers and counts as well, so it can run before each allocation and again in the
// destructor. A null heights pointer makes process() return early, and a null vertices pointer
// does the same for drawing.
void CWaterActor::freeMemory() {
    delete[] heights;
    delete[] prevHeights;
    delete[] olderHeights;
    delete[] indices;
    heights = nullptr;
    prevHeights = nullptr;
    olderHeights = nullptr;
    indices = nullptr;
    CMini3D::free32(vertices);
    CMini3D::free32(refractVertices);
    vertices = nullptr;
    refractVertices = nullptr;
    allocX = 0;
    allocZ = 0;
    vertexCount = 0;
    triangleCount = 0;
}

// Puts the pool in its starting state. The order matters: the grid must exist before it is filled,
// and the cell spacing and texture scale must be final before relight() writes the vertices.
void CWaterActor::setup() {
    CBraskActor::setup();
    // Finds the height at param 0, so that process() arrives back at the placed position: at y =
    // 10 with a heightDelta of 4 and a param of 0.5, baseY is 8 and 4 * 0.5 + 8 is 10 again.
    baseY = position.y - heightDelta * param;

    allocMemory();
    const size_t points = static_cast<size_t>(vertexCount);
    std::fill(heights, heights + points, calmH);
    if (initRandDH != 0.0f) {
        // Only inner points get a random height. The border stays at calmH, and as process() never
        // steps it, it acts as a fixed shore.
        for (int32_t z = 1; z <= allocZ - 2; ++z) {
            for (int32_t x = 1; x <= allocX - 2; ++x) {
                height(x, z) = randomFloat(calmH - initRandDH, calmH + initRandDH);
            }
        }
    }
    // With all three height sets equal the surface starts at rest and moves only through its
    // uneven heights.
    std::memcpy(prevHeights, heights, points * sizeof(float));
    std::memcpy(olderHeights, heights, points * sizeof(float));

    const int32_t w = allocX;
    int32_t n = 0;
    for (int32_t z = 0; z <= allocZ - 2; ++z) {
        for (int32_t x = 0; x <= allocX - 2; ++x) {
            // For a grid 3 points wide, the first cell gives the triangles 0, 3, 4 and 0, 4, 1.
            const int32_t t[6] = {w * z + x, w * (z + 1) + x, w * (z + 1) + x + 1,
                                  w * z + x, w * (z + 1) + x + 1, w * z + x + 1};
            for (const int32_t index : t) {
                indices[n++] = static_cast<uint16_t>(index);
            }
        }
    }

    // Points sit on both edges, so the spacing divides by one less than their count: 8 units over
    // 5 points is 2 per cell.
    cellX = size.x / static_cast<float>(allocX - 1);
    cellZ = size.z / static_cast<float>(allocZ - 1);
    const float half = std::max(size.x, size.z) * 0.5f;
    // Set in code rather than loaded, a scale of zero or less would divide by zero below.
    if (!(tileScale > 0.0f)) {
        FATAL_ERROR("CWaterActor %s: tileScale %g must be above zero", name, static_cast<double>(tileScale));
    }
    // Texture coordinates run from -half / tileScale to +half / tileScale. For a pool 40 units
    // wide with a tileScale of 2 that is 10, above the limit, so the scale becomes 20 * 0.125 =
    // 2.5 and the coordinate ends at 8.
    if (half / tileScale > kMaxTileRepeats) {
        tileScale = half * 0.125f;
    }

    setBoundingBox(CVector{-size.x * 0.5f, kBoxFloor, -size.z * 0.5f},
                   CVector{size.x * 0.5f, size.y + 0.1f, size.z * 0.5f});
    for (STextureRef& texture : gWaterActorTextures) {
        selectTexture(&texture, 0);
    }
    relight();
}

// Writes every vertex in full: position, packed colour and texture coordinates. It runs at set-up
// and when a rise or fall ends, because the light is sampled at world positions that move with the
// pool; during the move the old colours stay.
void CWaterActor::relight() {
    if (vertices == nullptr) {
        return;
    }
    // Clamped again since the fields can be changed after loading. An opacity of 0.75 gives an
    // alpha of 191.
    const int32_t alpha = static_cast<int32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
    const int32_t r = std::clamp(waterR, 0, 255);
    const int32_t g = std::clamp(waterG, 0, 255);
    const int32_t b = std::clamp(waterB, 0, 255);
    for (int32_t j = 0; j < allocZ; ++j) {
        for (int32_t i = 0; i < allocX; ++i) {
            const float x = static_cast<float>(i) * cellX - size.x * 0.5f;
            const float z = static_cast<float>(j) * cellZ - size.z * 0.5f;
            CVector world;
            localToWorld(world, CVector{x, 0.0f, z});
            // No normal: the light reaching the point from every side.
            const uint32_t light =
                gSet->getLightColourAt(SVertex{world.x, world.y, world.z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
            SVertexD3DL& v = vertices[j * allocX + i];
            v.x = x;
            v.y = height(i, j);
            v.z = z;
            v.reserved = 0;
            // Packs alpha, red, green and blue from the highest byte down. Each part must fit in 8
            // bits or it would change its neighbour.
            v.color = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(channelTimes(light, 16, r)) << 16 |
                      static_cast<uint32_t>(channelTimes(light, 8, g)) << 8 |
                      static_cast<uint32_t>(channelTimes(light, 0, b));
            v.specular = 0;
            v.u = x / tileScale;
            v.v = z / tileScale;
            // The refraction copy is plain white so the scene image keeps its own colours. Its
            // texture coordinates are only placeholders, as renderSecondPass() projects new ones.
            if (refractVertices != nullptr) {
                refractVertices[j * allocX + i] = v;
                refractVertices[j * allocX + i].color = 0xFFFFFFFFu;
            }
        }
    }
}

int32_t CWaterActor::textureFrame() const {
    // Written as a negated range test so that NaN also gives frame 0. It catches a clock of
    // exactly 16 too, which process() can reach when it adds 16 to a tiny negative remainder.
    if (!(clock >= 0.0f && clock < kClockFrames)) {
        return 0;
    }
    return static_cast<int32_t>(clock) & 15;
}

// Advances the texture clock, the waves and the rise or fall. It depends on visible from the last
// renderSecondPass(), so a pool that was not seen stands still and does not test its events
// either.
void CWaterActor::process(const float dt) {
    if (visible == 0 || heights == nullptr || !std::isfinite(dt)) {
        return;
    }
    clock += dt * kClockFrames;
    // Kept inside 0..16 even after a long frame.
    clock = std::fmod(clock, kClockFrames);
    // fmod keeps the sign of its first argument, so a negative dt can leave a negative clock.
    if (clock < 0.0f) {
        clock += kClockFrames;
    }

    const size_t points = static_cast<size_t>(vertexCount);
    // olderHeights must take over prevHeights before that is overwritten. The wave moves one step
    // per call, whatever dt is.
    std::memcpy(olderHeights, prevHeights, points * sizeof(float));
    std::memcpy(prevHeights, heights, points * sizeof(float));

    // With a waterV of 1000 and a calmH of 20, speed is 10, k is 100 / 400 = 0.25 and a is 1. A
    // calmH of 0 with some speed gives infinity, which the limit turns into 0.5.
    const float speed = waterV * 0.01f;
    float k = speed * speed / (calmH * calmH);
    // NaN (no speed over no depth) means no wave; beyond the stable factor the step diverges.
    k = std::isnan(k) ? 0.0f : std::min(k, kStableWaveFactor);
    const float a = 2.0f - 4.0f * k;
    const int32_t w = allocX;
    // Leaves out the border, so at + 1, at - 1, at + w and at - w stay inside the arrays.
    // Neighbours are read from the copy, because some in heights have already been stepped.
    for (int32_t j = 1; j <= allocZ - 2; ++j) {
        for (int32_t i = 1; i <= allocX - 2; ++i) {
            const int32_t at = j * w + i;
            const float around = prevHeights[at + 1] + prevHeights[at - 1] + prevHeights[at + w] + prevHeights[at - w];
            heights[at] = around * k + heights[at] * a - olderHeights[at];
        }
    }
    for (size_t i = 0; i < points; ++i) {
        // Scales the distance from calm: a dampen of 1 keeps the waves as they are, 0 flattens
        // them in one step.
        heights[i] = (heights[i] - calmH) * dampen + calmH;
    }

    // Both events are tested on every call. If both hold, the second test wins and the pool sinks.
    // A change of direction halfway carries on from the current param.
    if (gEventList->testCondition(moveUpEvent)) {
        state = kWaterRising;
    }
    if (gEventList->testCondition(moveDownEvent)) {
        state = kWaterSinking;
    }
    switch (state) {
    case kWaterDown:
        param = 0.0f;
        break;
    case kWaterRising:
        // No time to move is an instant rise, never 0 / 0.
        param = timeToMoveUp > 0.0f ? param + dt / timeToMoveUp : 2.0f;
        // The comparison is strict, so a param of exactly 1 stays in the rising state for one more
        // call. The light is sampled once here rather than on each frame of the move.
        if (param > 1.0f) {
            param = 1.0f;
            state = kWaterUp;
            relight();
        }
        break;
    case kWaterUp:
        param = 1.0f;
        break;
    case kWaterSinking:
        // Without a time the value -1 falls into the branch below, which ends the sinking at once.
        param = timeToMoveDown > 0.0f ? param - dt / timeToMoveDown : -1.0f;
        if (param < 0.0f) {
            param = 0.0f;
            state = kWaterDown;
            relight();
        }
        break;
    // Also reached when the loaded state is none of the four known values.
    default:
        FATAL_ERROR("CWaterActor::process - Bad state");
    }
    const float y = heightDelta * param + baseY;
    // The world centre is recomputed only when the height has really changed.
    if (y != position.y) {
        position.y = y;
        updateWorldCenter();
    }
}

// Decides whether the pool is seen, then draws the refraction layer and the water surface on top.
// The result is 1 if something was drawn. Every early return comes while the matrix stack is
// balanced.
int32_t CWaterActor::renderSecondPass() {
    const CFrameStageScope stage(kFrameStageWater);
    // Cleared first, so each early return also stops process() until the pool is seen again.
    visible = 0;
    if (gSet->isRenderingToTexture() != 0 || vertices == nullptr) {
        return 0;
    }
    const int32_t frame = textureFrame();

    // The box is in the pool's own coordinates, so the test needs the model matrix. It is popped
    // again before the scene is rendered to the texture.
    pushModelMatrix();
    visible = gSet->isBoxVisible(box) ? 1 : 0;
    popModelMatrix();
    if (visible == 0) {
        return 0;
    }

    const bool refracting = refractVertices != nullptr && gGame->viewSetting != kRefractionOff;
    if (refracting) {
        gSet->renderSceneToTexture();
    }

    pushModelMatrix();
    // Heights are stored around calmH; shifting by -calmH puts calm water at the actor's own y,
    // and a point at calmH + 0.5 half a unit above it.
    CMini3D::pushTranslation(CVector{0.0f, -calmH, 0.0f});
    // Only y changes from frame to frame; colour, x, z and texture coordinates stay as relight()
    // wrote them.
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].y = heights[i];
    }
    if (refractVertices != nullptr) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            SVertexD3DL& v = refractVertices[i];
            v.y = heights[i];
            SWorkVertex projected{};
            // Projects the calm point, not the wavy one. The scene image stays tied to the flat
            // surface while the drawn vertex moves, and that difference bends the image.
            CMini3D::projectPoint(CVector{v.x, calmH, v.z}, &projected);
            // A point with this flag is not divided by depth. Its coordinates snap to the image
            // border named by the outcode bits, or keep their last value if no bit applies.
            if ((projected.outcode & kOutNearFlag) != 0) {
                if ((projected.outcode & 1) != 0) {
                    v.u = 1.0f;
                }
                if ((projected.outcode & 2) != 0) {
                    v.u = 0.0f;
                }
                if ((projected.outcode & 4) != 0) {
                    v.v = 0.0f;
                }
                if ((projected.outcode & 8) != 0) {
                    v.v = 1.0f;
                }
            } else {
                // Maps the projected range -1 to 1 onto 0 to 1, with v flipped because it grows
                // downward.
                v.u = projected.x * projected.invZ * 0.5f + 0.5f;
                v.v = -projected.y * projected.invZ * 0.5f + 0.5f;
            }
        }
    }

    // The refracted scene is drawn first and without blending, as the base that the water texture
    // then blends over.
    if (refracting) {
        CMini3D::disableAlphaBlend();
        setTextureClamp(1, 1, 0);
        CMini3D::polyList(refractVertices, vertexCount, indices, triangleCount);
    }

    selectTexture(&gWaterActorTextures[frame], 0);
    if (opacity < 1.0f) {
        CMini3D::enableAlphaBlend();
    }
    // Repeating must be on again, since the surface coordinates go beyond 0 to 1 and the
    // refraction layer had clamped them.
    setTextureClamp(0, 0, 0);
    CMini3D::polyList(vertices, vertexCount, indices, triangleCount);
    CMini3D::disableAlphaBlend();
    // Undoes the translation first and the model matrix second, the reverse of the order in which
    // they were pushed.
    CMini3D::popMatrix();
    popModelMatrix();
    return 1;
}

bool CWaterActor::hitTest(CCollisionInfo&) {
    // Collision tests never report a hit, so they pass through the pool.
    return false;
}
