// The level environment: ambient light, fog and their fades, sky, stars, fog particles and the
// level water.
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// Holds the level's ambient light and fog, moves them toward their targets, and sets up the sky
// names, stars, fog particles and water. The setters store a target and a ramp time; updateFades
// then moves the current values by the game's frame step, and also drifts the particles and
// updates the water. applyFog hands the current fog to the renderer, so it belongs after
// updateFades. createStars and createFogParticles fill global arrays from the fog distance and
// bounds of the moment, which must be set before they run.
CVector* gFogParticles = nullptr;
float* gFogParticleValues = nullptr;
SVertexD3DL gStarVertices[kStarVertexCount] = {};
uint16_t gStarIndices[kStarIndexCount] = {};

namespace {

// A tenth of a degree, the half size of a star.
constexpr float kStarHalfSize = 0.0017453292f;

int32_t clampByte(const int32_t value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Moves a coordinate back inside [minimum, maximum] after drifting out by less than the extent.
float wrapAxis(float x, const float minimum, const float maximum) {
    const float extent = maximum - minimum;
    // On a range of 0 to 10, 10.5 becomes 0.5 and -0.5 becomes 9.5.
    if (x > maximum) {
        x -= extent;
    }
    if (x < minimum) {
        x += extent;
    }
    return x;
}

struct SFogOverride {
    const char* setName;
    float farDistance;
};

// Sets whose far fog distance is fixed whatever the level or a script says.
constexpr SFogOverride kFogOverrides[] = {
    {"LA_HILL", 150.0f}, {"LA_GRAVEYARD", 200.0f}, {"LA_COURT", 125.0f}, {"LA_BEAU", 150.0f},
    {"LA_SWAMP", 200.0f}, {"DE_C1BROKENFRONT_B", 150.0f},
};

}  // namespace

void CPortalSet::setAmbient(const float level, const float ramp) {
    ambientTarget = level;
    if (ramp > 0.0f) {
        ambientRamp = ramp;
    } else {
        ambient = level;
        ambientRamp = 0.0f;
    }
}

// A negative colour or distance keeps the target already stored, so a call can change the far
// distance alone. Without a ramp all current values jump to their targets, including those an
// earlier fade was still moving toward.
void CPortalSet::setFog(const int32_t red, const int32_t green, const int32_t blue, const float nearDistance,
                        const float farDistance, const float ramp) {
    const int32_t colour[3] = {red, green, blue};
    for (int32_t i = 0; i < 3; ++i) {
        if (colour[i] >= 0) {
            fogTargetColour[i] = colour[i];
        }
    }
    if (nearDistance >= 0.0f) {
        fogTargetNear = nearDistance;
    }
    if (farDistance >= 0.0f) {
        fogTargetFar = farDistance;
    }
    if (ramp > 0.0f) {
        fogRamp = ramp;
    } else {
        for (int32_t i = 0; i < 3; ++i) {
            fogColour[i] = fogTargetColour[i];
        }
        fogNear = fogTargetNear;
        fogFar = fogTargetFar;
        fogRamp = 0.0f;
    }
}

void CPortalSet::getFog(int32_t& red, int32_t& green, int32_t& blue, float& nearDistance, float& farDistance) const {
    red = fogColour[0];
    green = fogColour[1];
    blue = fogColour[2];
    nearDistance = fogNear;
    farDistance = fogFar;
}

// Each step covers dt / remaining time of the remaining gap, which gives a steady rate: from 0 to
// 1 over 1 with dt 0.25, the first step adds 0.25, the next 0.75 * 0.25 / 0.75, again 0.25. When
// the rest of the ramp fits in dt the value is set to the target, which also avoids dividing by
// zero.
void CPortalSet::updateFades() {
    const float dt = gGame != nullptr ? gGame->frameStep : 0.0f;

    if (ambientRamp > dt) {
        ambient += (ambientTarget - ambient) * dt / ambientRamp;
        ambientRamp -= dt;
    } else {
        ambientRamp = 0.0f;
        ambient = ambientTarget;
    }

    if (fogRamp > dt) {
        const float f = dt / fogRamp;
        // Colours are stored as whole numbers, so small upward steps are lost: 10 on its way to 20
        // with f at 0.05 gives 10.5 and stays 10. The gap is measured anew each frame and f grows,
        // so the fade still arrives.
        for (int32_t i = 0; i < 3; ++i) {
            const float current = static_cast<float>(fogColour[i]);
            const float moved = current + (static_cast<float>(fogTargetColour[i]) - current) * f;
            // Truncated toward zero; the clamp keeps the conversion inside int32.
            fogColour[i] = static_cast<int32_t>(std::fmax(-1.0e9f, std::fmin(1.0e9f, moved)));
        }
        fogNear += (fogTargetNear - fogNear) * f;
        fogFar += (fogTargetFar - fogFar) * f;
        fogRamp -= dt;
    } else {
        fogRamp = 0.0f;
        for (int32_t i = 0; i < 3; ++i) {
            fogColour[i] = fogTargetColour[i];
        }
        fogNear = fogTargetNear;
        fogFar = fogTargetFar;
    }

    if (ambient < 0.0f) {
        ambient = 0.0f;
    }
    if (fogNear < 0.0f) {
        fogNear = 0.0f;
    }
    // Comes after the near clamp, since far is raised to the final near value.
    if (fogFar < fogNear) {
        fogFar = fogNear;
    }
    for (int32_t& c : fogColour) {
        c = clampByte(c);
    }

    if (volumetricFog != 0 && gFogParticles != nullptr) {
        for (int32_t i = 0; i < fogParticleCount; ++i) {
            CVector& p = gFogParticles[i];
            p.x = wrapAxis(p.x + fogDrift.x * dt, bounds.min.x, bounds.max.x);
            p.y = wrapAxis(p.y + fogDrift.y * dt, bounds.min.y, bounds.max.y);
            p.z = wrapAxis(p.z + fogDrift.z * dt, bounds.min.z, bounds.max.z);
        }
    }

    if (waterPresent != 0 && gWater != nullptr) {
        gWater->update(dt);
    }
}

void CPortalSet::applyFog() {
    const char* const setName = gMission.getCurrentSetName();
    // updateFades rewrites fogFar from the fade or its target, so the fixed distance has to be put
    // back here before it goes to the renderer.
    for (const SFogOverride& o : kFogOverrides) {
        if (::strcasecmp(setName, o.setName) == 0) {
            fogFar = o.farDistance;
            if (::strcasecmp(o.setName, "LA_SWAMP") == 0) {
                fogNear = 0.0f;
            }
        }
    }
    if (fogEnabled != 0) {
        if (gGameView.mode == kViewModeAura) {
            CMini3D::setFog(0, 0, 0, 0.0f, 75.0f);
        } else {
            CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], fogNear, fogFar);
        }
    } else {
        CMini3D::setFog(fogColour[0], fogColour[1], fogColour[2], 9999.8f, 9999.9f);
    }
    if (fogEnabled != 0) {
        CMini3D::enableFog();
    } else {
        CMini3D::disableFog();
    }
}

// A base name "sky" gives sky0.tif to sky4.tif. All entries are cleared first, so a null or empty
// name leaves no sky.
void CPortalSet::setSky(const char* const baseName) {
    for (STextureRef& sky : gSkyTextures) {
        sky.index = 0;
        sky.name[0] = '\0';
    }
    if (baseName == nullptr || baseName[0] == '\0') {
        return;
    }
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t length = std::snprintf(gSkyTextures[i].name, sizeof(gSkyTextures[i].name), "%s%d.tif", baseName, i);
        // The names are texture look-up keys: a cut one would load another texture.
        if (length < 0 || length >= static_cast<int32_t>(sizeof(gSkyTextures[i].name))) {
            FATAL_ERROR("CPortalSet::setSky - name too long: %.80s", baseName);
        }
        selectTexture(&gSkyTextures[i], 0);
    }
}

void CPortalSet::setupWater() {
    // Unchecked values from the file would overflow the colour arithmetic or make NaN geometry.
    gWater->level = std::isfinite(waterLevel) ? waterLevel : -999.9f;
    gWater->targetLevel = gWater->level;
    gWater->levelTime = 0.0f;
    gWater->opacity = std::isfinite(waterOpacity) ? std::clamp(waterOpacity, 0.0f, 1.0f) : 1.0f;
    gWater->waterR = std::clamp(waterColour[0], 0, 255);
    gWater->waterG = std::clamp(waterColour[1], 0, 255);
    gWater->waterB = std::clamp(waterColour[2], 0, 255);
    gWater->setup();
}

void CPortalSet::setWaterLevel(const float level, const float ramp) {
    if (gWater != nullptr) {
        gWater->setLevel(level, ramp);
    }
}

float CPortalSet::getWaterHeight(const CVector& point) const {
    if (waterPresent != 0 && gWater != nullptr) {
        return gWater->getHeight(point);
    }
    return -999.9f;
}

void CPortalSet::freeFogParticles() {
    delete[] gFogParticles;
    gFogParticles = nullptr;
    delete[] gFogParticleValues;
    gFogParticleValues = nullptr;
}

// Needs the level bounds. updateFades loops up to fogParticleCount, so a higher count needs new
// arrays before the next update. A count of zero or less gives empty arrays.
void CPortalSet::createFogParticles() {
    freeFogParticles();
    const size_t count = fogParticleCount > 0 ? static_cast<size_t>(fogParticleCount) : 0;
    gFogParticles = new (std::nothrow) CVector[count];
    if (gFogParticles == nullptr) {
        FATAL_ERROR("%s", "Out of memory for volumetric fog");
    }
    gFogParticleValues = new (std::nothrow) float[count];
    if (gFogParticleValues == nullptr) {
        FATAL_ERROR("%s", "Out of memory for volumetric fog");
    }
    for (size_t i = 0; i < count; ++i) {
        CVector& p = gFogParticles[i];
        p.x = randomFloat(bounds.min.x, bounds.max.x);
        p.y = randomFloat(bounds.min.y, bounds.max.y);
        p.z = randomFloat(bounds.min.z, bounds.max.z);
    }
    for (size_t i = 0; i < count; ++i) {
        gFogParticleValues[i] = randomFloat(-0.75f, 1.25f);
    }
}

// Places the stars 1 inside the current fogFar, from 9 to 72 degrees above the horizon; a later
// change of fogFar does not move them. The grey stays below 64, so 0x20 gives the colour
// 0xFF202020.
void CPortalSet::createStars() {
    const float radius = fogFar - 1.0f;
    for (int32_t q = 0; q < kStarCount; ++q) {
        const float yaw = randomFloat(-kPi, kPi);
        const float elevation = randomFloat(kPi / 20.0f, 2.0f * kPi / 5.0f);
        const uint32_t grey = static_cast<uint32_t>(randomNumber() & 63);
        const uint32_t colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
        const float corners[4][2] = {
            {elevation + kStarHalfSize, yaw + kStarHalfSize},
            {elevation + kStarHalfSize, yaw - kStarHalfSize},
            {elevation - kStarHalfSize, yaw - kStarHalfSize},
            {elevation - kStarHalfSize, yaw + kStarHalfSize},
        };
        for (int32_t c = 0; c < 4; ++c) {
            const float e = corners[c][0];
            const float b = corners[c][1];
            SVertexD3DL& v = gStarVertices[q * 4 + c];
            // Turns the angles into a point with y up: at radius 100 and 30 degrees of elevation,
            // y is 50.
            v.x = radius * std::cos(e) * std::cos(b);
            v.y = radius * std::sin(e);
            v.z = radius * std::cos(e) * std::sin(b);
            v.reserved = 0;
            v.color = colour;
            v.specular = 0;
            v.u = 0.5f;
            v.v = 0.5f;
        }
        // Star 2 has vertices 8 to 11 and writes 8, 9, 10, 8, 10, 11 from index 12 on. The 16-bit
        // indices limit the count to 16384 stars.
        const uint16_t base = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(&gStarIndices[q * 6], quad, sizeof(quad));
    }
}
