// The level's weather: rain, snow, lightning and the wind.
#include "core/world/weather.h"

#include "core/effects/prelitVertex.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/effects/prelitVertex.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "support/fatal.h"
#include "support/random.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

// Runs precipitation, lightning and looped sounds around the camera. setType loads what a type
// needs, sets fall speed and box size, then scatters the drops. update ages the flash and bolt,
// moves the drops and starts thunder and sound loops. render stores the camera position in centre
// and draws from the same state, so update and respawnDrops work around the camera of the last
// render. Drops and their floor heights are parallel arrays, allocated together on first use and
// kept until freeMemory.
float gWeatherBoxHalf = 40.0f;
int32_t gWeatherAmbientHandle = 0;
int32_t gWeatherRainHandle = 0;
STextureRef gRainTexture = {13, 0, "RAINDRP1.TIF"};
STextureRef gSnowTexture = {13, 0, "SNOWFLKE.TIF"};
STextureRef gBoltTexture = {13, 0, "LBOLT.TIF"};

namespace {
CWeather gWeatherInstance;

// The floor probe reaches this far above and below the centre.
constexpr float kProbeReach = 50.0f;

// Gap until the next lightning or thunder, in the same unit as the frame step that update
// subtracts.
float nextStrikeTime() {
    return randomFloat(10.0f, 20.0f);
}

// One mission's wind loop. The root name is matched without regard to case, and cached decides
// whether selectAmbientSound loads the samples ahead of the first play.
struct SWindRow {
    const char* rootName;
    const char* sound;
    bool cached;
};
constexpr SWindRow kWindTable[] = {
    {"DE_C1BROKENFRONT_A", "wind-germany.wav", true},
    {"DE_C1BROKENFRONT_B", "wind-germany.wav", true},
    {"DE_C3BRIDGE", "wind-germany.wav", true},
    {"DE_C2COURTYARD", "wind-eerie.wav", false},
    {"LA_BEAU", "wind-lou.wav", true},
    {"LA_CHURCH", "wind-lou.wav", true},
    {"LA_COURT", "wind-lou.wav", true},
    {"LA_GHETTO", "wind-lou.wav", true},
    {"LA_GRAVEYARD", "wind-lou.wav", true},
    {"LA_HILL", "wind-lou.wav", true},
    {"LA_OLDTOWN", "wind-lou.wav", true},
    {"LA_POWER", "wind-lou.wav", true},
    {"LA_SWAMP", "wind-lou.wav", true},
    {"LA_TRAINING", "wind-lou.wav", true},
};
}  // namespace

// Points at the static instance above, so it must not be deleted.
CWeather* gWeather = &gWeatherInstance;

// The member initialisers have already set type to none, so clear prints no message here. It does
// draw a random strike time, during static initialisation.
CWeather::CWeather() {
    clear();
}

void CWeather::setType(const int32_t newType) {
    // Setting the current type again changes nothing: the drops stay where they are and the strike
    // timer keeps running.
    if (newType == type) {
        return;
    }
    debugPrintf("WEATHER: Setting weather to type %d\n", newType);
    // Has to precede respawnDrops, which does nothing while the drop arrays are missing.
    cache(newType);
    type = newType;
    fallSpeed = newType == kWeatherRain ? 40.0f : 10.0f;
    gWeatherBoxHalf = newType == kWeatherRain ? 50.0f : 40.0f;
    strikeTimer = nextStrikeTime();
    flashOn = 0;
    flashTime = 0.0f;
    // Comes last because it reads the new type and the new box size.
    respawnDrops();
}

// Loads resources for a type without switching to it, so it can run ahead of setType.
void CWeather::cache(const int32_t forType) {
    if (forType == kWeatherNone) {
        return;
    }
    debugPrintf("WEATHER: Caching for weather type %d\n", forType);
    selectTexture(&gBoltTexture, 0);
    if (forType != kWeatherPrestorm) {
        // Rain and snow share the same arrays, so a change between them allocates nothing.
        // Prestorm has no drops and skips this.
        if (drops == nullptr || floors == nullptr) {
            allocMemory();
        }
        selectTexture(forType == kWeatherRain ? &gRainTexture : &gSnowTexture, 0);
    }
}

void CWeather::cacheTextures() {
    cache(type);
    selectAmbientSound();
}

// Releases old arrays first, so a repeated call does not leak. The nothrow form returns null on
// failure, which lets the check below report it through FATAL_ERROR.
void CWeather::allocMemory() {
    debugPrintf("WEATHER: Allocating memory for precipitation\n");
    delete[] drops;
    delete[] floors;
    drops = new (std::nothrow) CVector[kWeatherDrops];
    floors = new (std::nothrow) float[kWeatherDrops];
    if (drops == nullptr || floors == nullptr) {
        FATAL_ERROR("CWeather::allocMemory - Out of it");
    }
    for (int32_t i = 0; i < kWeatherDrops; ++i) {
        drops[i] = CVector{0.0f, 0.0f, 0.0f};
        floors[i] = 0.0f;
    }
}

// Null pointers make cache allocate again later, and type none makes update and render return
// before they reach the drops. It also lets setType accept the former type again.
void CWeather::freeMemory() {
    delete[] drops;
    delete[] floors;
    drops = nullptr;
    floors = nullptr;
    type = kWeatherNone;
}

// Returns to the no-weather defaults but keeps the drop arrays, so a later setType can reuse them.
void CWeather::clear() {
    if (type != kWeatherNone) {
        debugPrintf("WEATHER: Setting weather to type %d\n", kWeatherNone);
    }
    type = kWeatherNone;
    fallSpeed = 10.0f;
    gWeatherBoxHalf = 40.0f;
    strikeTimer = nextStrikeTime();
    flashOn = 0;
    flashTime = 0.0f;
}

void CWeather::update() {
    // Without a game the step is zero, so timers and drops stand still.
    const float dt = gGame != nullptr ? gGame->frameStep : 0.0f;
    if (flashOn != 0) {
        flashTime -= dt;
        // The flash ends when its time runs out, or at once while the noLightningFlash condition
        // holds.
        if (flashTime < 0.0f || (gEventList != nullptr && gEventList->testCondition("noLightningFlash"))) {
            flashTime = 0.0f;
            flashOn = 0;
        }
    }
    if (boltBrightness > 0.0f) {
        // Fades from 1 to 0 in a tenth of a time unit: with a step of 0.02 it loses 0.2 a frame
        // and is gone after about five frames.
        boltBrightness -= dt * 10.0f;
        if (boltBrightness < 0.0f) {
            boltBrightness = 0.0f;
        }
    }
    // Polled before the test for no weather, so the wind is restarted whenever it stops, in clear
    // weather too.
    if (ambientSound[0] != '\0' && !gSound.isPlaying(gWeatherAmbientHandle)) {
        gWeatherAmbientHandle = gSound.play(this, ambientSound);
    }
    if (type == kWeatherNone) {
        return;
    }

    if ((type == kWeatherRain || type == kWeatherSnow) && drops != nullptr && floors != nullptr) {
        const float half = gWeatherBoxHalf;
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            CVector& p = drops[i];
            const float dx = p.x - centre.x;
            const float dz = p.z - centre.z;
            p.y -= fallSpeed * dt;
            bool moved = false;
            // A drop that leaves the box re-enters on the opposite side. With half at 50 and the
            // centre at 0, a drop at x 51 goes to -49. The shift is one box width per update, so
            // after a long camera jump a drop may need several updates to get back inside.
            if (dx > half) {
                p.x -= 2.0f * half;
                moved = true;
            } else if (dx < -half) {
                p.x += 2.0f * half;
                moved = true;
            }
            if (dz > half) {
                p.z -= 2.0f * half;
                moved = true;
            } else if (dz < -half) {
                p.z += 2.0f * half;
                moved = true;
            }
            // The floor is probed again only after a sideways move, since falling leaves x and z
            // alone and a probe costs a collision query. The random height spreads wrapped drops
            // over the whole column instead of bringing them in at one level.
            if (moved) {
                floors[i] = floorBelow(p);
                p.y = floors[i] + randomFraction() * kWeatherRespawnHeight;
            }
            // A drop that has passed its floor restarts 50 to 62.5 above it. The extra quarter
            // keeps drops that land together from falling in step.
            if (p.y < floors[i]) {
                p.y = floors[i] + kWeatherRespawnHeight + randomFraction() * kWeatherRespawnHeight * 0.25f;
            }
        }
    }

    // Snow does not run the strike timer. Both outcomes below set the timer again, so one expiry
    // gives one strike or one thunder.
    if (type == kWeatherRain || type == kWeatherPrestorm) {
        strikeTimer -= dt;
        if (strikeTimer < 0.0f) {
            if (randomChance(0.4f)) {
                strike(randomFloat(0.1f, 0.6f), true);
            } else {
                distantThunder();
            }
        }
    }

    // The rain loop is kept going by polling its handle, like the wind above.
    if (type == kWeatherRain && !gSound.isPlaying(gWeatherRainHandle)) {
        gWeatherRainHandle = gSound.play(this, "rain.wav");
    }
}

// The flash length also sets its brightness, because drawFlash scales the remaining time. With
// playThunder false there is a screen flash but no new bolt and no sound.
void CWeather::strike(const float flashSeconds, const bool playThunder) {
    strikeTimer = nextStrikeTime();
    flashOn = 1;
    flashTime = flashSeconds;
    if (playThunder) {
        boltBrightness = 1.0f;
        gSound.play(this, "light-thunder?.wav @ 5.0");
    }
}

// Leaves the flash state alone, so the screen does not light up, yet it sets the bolt brightness
// and render draws a bolt.
void CWeather::distantThunder() {
    strikeTimer = nextStrikeTime();
    gSound.play(this, "light-thunder?.wav");
    boltBrightness = 1.0f;
}

// Scatters the drops over the box around centre and ends any flash. For types without drops only
// the flash is reset.
void CWeather::respawnDrops() {
    if ((type == kWeatherRain || type == kWeatherSnow) && drops != nullptr && floors != nullptr) {
        const float half = gWeatherBoxHalf;
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            CVector& p = drops[i];
            p.x = centre.x + randomFloat(-half, half);
            // Gives floorBelow a fixed height for its fallback: where the probe finds nothing, the
            // floor becomes -25.
            p.y = 0.0f;
            p.z = centre.z + randomFloat(-half, half);
            floors[i] = floorBelow(p);
            p.y = floors[i] + randomFraction() * kWeatherRespawnHeight;
        }
    }
    flashOn = 0;
    flashTime = 0.0f;
}

// Probes straight down at the point's x and z, with the height range taken from centre: at centre
// height 10 it runs from 60 to -40. The point's own y matters only when nothing is hit, and the
// floor is then 25 below it.
float CWeather::floorBelow(const CVector& point) const {
    void* const block = pushScratchMemory(static_cast<int64_t>(sizeof(CCollisionInfo)));
    // Built in scratch memory, so the destructor is called by hand, and the pop must match the
    // size pushed. The hit height is copied out before both.
    CCollisionInfo* const query = new (block) CCollisionInfo();
    query->setSegment(CVector{point.x, centre.y + kProbeReach, point.z}, CVector{point.x, centre.y - kProbeReach, point.z});
    query->purpose = kPurposeMovement;
    query->ignoreAllActors();
    const bool hit = gPortalSet.collide(*query);
    const float floor = hit ? query->hitPoint.y : point.y - kProbeReach * 0.5f;
    query->~CCollisionInfo();
    popScratchMemory(static_cast<int64_t>(sizeof(CCollisionInfo)));
    return floor;
}

void CWeather::selectAmbientSound() {
    // Cleared first, so a mission that is not in the table has no wind and update skips the loop.
    ambientSound[0] = '\0';
    for (const SWindRow& row : kWindTable) {
        if (::strcasecmp(gMission.rootName, row.rootName) == 0) {
            if (row.cached) {
                gSound.cacheSamples(row.sound);
            }
            std::snprintf(ambientSound, sizeof(ambientSound), "%s", row.sound);
            return;
        }
    }
}

namespace {
constexpr int32_t kBatchQuads = 100;
constexpr uint32_t kDropColour = 0xFF8080AAu;
// Room for 100 quads. The 1000 drops therefore take at most ten draw calls, and the highest vertex
// index, 399, fits in 16 bits.
SVertexD3DL gBatchVertices[kBatchQuads * 4];
uint16_t gBatchIndices[kBatchQuads * 6];

// Right, up and forward of the camera; flat keeps the horizontal heading only.
void cameraAxes(const bool flat, CVector& right, CVector& up, CVector& forward) {
    CVector angles = CMini3D::cameraAngles;
    if (flat) {
        angles.x = 0.0f;
    }
    CMatrix m;
    m.setAngles(angles);
    // The axes are the columns of the matrix, hence the step of three between elements.
    right = CVector{m.m[0], m.m[3], m.m[6]};
    up = CVector{m.m[1], m.m[4], m.m[7]};
    forward = CVector{m.m[2], m.m[5], m.m[8]};
}

// Destination blend 1 adds only while blending is on: each additive pass switches it on and
// puts the caller's setting back.
class CAdditivePass {
public:
    CAdditivePass() : blending(CMini3D::getAlphaBlend()) {
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(1);
    }
    ~CAdditivePass() {
        // The destination blend goes back to 0 rather than to a saved value; only the blending
        // switch is remembered.
        CMini3D::setDestBlend(0);
        CMini3D::setAlphaBlend(blending);
    }
    CAdditivePass(const CAdditivePass&) = delete;
    CAdditivePass& operator=(const CAdditivePass&) = delete;

private:
    const int32_t blending;
};

// Splits each quad into two triangles sharing the diagonal from its first to its third corner.
// Quad 1 gets 4, 5, 6 and 4, 6, 7.
void buildBatchIndices() {
    for (int32_t q = 0; q < kBatchQuads; ++q) {
        const auto base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(&gBatchIndices[q * 6], quad, sizeof(quad));
    }
}

// Covers the viewport with a grey that is added to the picture and darkens as the flash time runs
// down: 0.5 gives 127, or 0xFF7F7F7F. The value is clamped before the conversion, so longer
// flashes stay at full white.
void drawFlash(const float flashTime) {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    CMini3D::getViewport(&left, &top, &right, &bottom);
    const float scaled = flashTime * 255.0f;
    const int32_t g = scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<int32_t>(scaled) : 0;
    const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(g) << 8 |
                            static_cast<uint32_t>(g);
    SVertexD3DTL quad[4] = {};
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int32_t i = 0; i < 4; ++i) {
        quad[i].sx = xs[i];
        quad[i].sy = ys[i];
        quad[i].z = 1.0f;
        quad[i].rhw = 1.0f;
        quad[i].color = colour;
    }
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    deselectTexture(0);
    const CAdditivePass additive;
    CMini3D::polyList(quad, 4, indices, 2);
}

void drawBolt() {
    CVector right;
    CVector up;
    CVector forward;
    cameraAxes(true, right, up, forward);
    // Relative to the camera, where the model is placed.
    const CVector c = forward * 100.0f;
    // Chosen anew on every draw, so the bolt may mirror itself from frame to frame while it lasts.
    // Its brightness only decides whether it is drawn, not its colour.
    const bool flip = randomChance(0.5f);
    const float u0 = flip ? 1.0f : 0.0f;
    const float u1 = flip ? 0.0f : 1.0f;
    SVertexD3DL quad[4];
    setPrelitVertex(quad[0], c + right * 50.0f + up * 100.0f, 0xFFFFFFFFu, u0, 0.0f);
    setPrelitVertex(quad[1], c - right * 50.0f + up * 100.0f, 0xFFFFFFFFu, u1, 0.0f);
    setPrelitVertex(quad[2], c - right * 50.0f, 0xFFFFFFFFu, u1, 1.0f);
    setPrelitVertex(quad[3], c + right * 50.0f, 0xFFFFFFFFu, u0, 1.0f);
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    selectTexture(&gBoltTexture, 0);
    CMini3D::setModelPosition(CMini3D::cameraPosition);
    setTextureClamp(1, 1, 0);
    CMini3D::enableClipping();
    {
        // The inner scope ends the additive pass before the render flags and texture clamp are put
        // back.
        const CAdditivePass additive;
        CMini3D::setRenderFlags(64);
        CMini3D::polyList(quad, 4, indices, 2);
    }
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    setTextureClamp(0, 0, 0);
}
}  // namespace

void CWeather::render() {
    // Stored even without weather, so that a later setType scatters its drops around the current
    // camera.
    centre = CMini3D::cameraPosition;
    if (type == kWeatherNone) {
        return;
    }
    if (flashOn != 0) {
        drawFlash(flashTime);
    }
    if (boltBrightness > 0.0f) {
        drawBolt();
    }
    if ((type != kWeatherRain && type != kWeatherSnow) || drops == nullptr) {
        return;
    }

    const bool rain = type == kWeatherRain;
    CVector right;
    CVector up;
    CVector forward;
    // Rain uses level axes and its streaks stay upright when the camera pitches; snowflakes turn
    // fully towards the camera.
    cameraAxes(rain, right, up, forward);
    CVector view;
    CVector viewUp;
    CVector viewForward;
    cameraAxes(false, view, viewUp, viewForward);
    // These are half sizes: a raindrop is 0.08 wide and 1 high, a flake 0.4 square.
    right = right * (rain ? 0.04f : 0.2f);
    up = up * (rain ? 0.5f : 0.2f);

    buildBatchIndices();
    selectTexture(rain ? &gRainTexture : &gSnowTexture, 0);
    // Drop positions are world coordinates, unlike the bolt's, so the model sits at the origin.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    const CAdditivePass additive;
    CMini3D::setRenderFlags(64);
    int32_t quads = 0;
    for (int32_t i = 0; i < kWeatherDrops; ++i) {
        const CVector& p = drops[i];
        const CVector offset = p - centre;
        // Skips drops behind the camera or less than one unit ahead along the view direction.
        if (offset.x * viewForward.x + offset.y * viewForward.y + offset.z * viewForward.z < 1.0f) {
            continue;
        }
        float u0 = 0.0f;
        float u1 = 0.5f;
        float v0 = 0.0f;
        float v1 = 1.0f;
        // Flakes take one of sixteen cells in a 4 by 4 texture by their index, so a flake keeps
        // its picture. Drop 6 gets u from 0.5 and v from 0.25.
        if (!rain) {
            u0 = static_cast<float>(i % 4) * 0.25f;
            v0 = static_cast<float>((i / 4) % 4) * 0.25f;
            u1 = u0 + 0.25f;
            v1 = v0 + 0.25f;
        }
        SVertexD3DL* const q = &gBatchVertices[quads * 4];
        setPrelitVertex(q[0], p - right + up, kDropColour, u0, v0);
        setPrelitVertex(q[1], p + right + up, kDropColour, u1, v0);
        setPrelitVertex(q[2], p + right - up, kDropColour, u1, v1);
        setPrelitVertex(q[3], p - right - up, kDropColour, u0, v1);
        // A full batch is drawn at once and the buffer reused; the remainder is drawn after the
        // loop.
        if (++quads == kBatchQuads) {
            CMini3D::polyList(gBatchVertices, quads * 4, gBatchIndices, quads * 2);
            quads = 0;
        }
    }
    if (quads > 0) {
        CMini3D::polyList(gBatchVertices, quads * 4, gBatchIndices, quads * 2);
    }
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}
