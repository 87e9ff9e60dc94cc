#include "core/weather.h"

#include "core/event.h"
#include "core/game.h"
#include "core/mission.h"
#include "core/portal.h"
#include "core/setcolid.h"
#include "core/sound.h"
#include "engine/scratch.h"
#include "support/fatal.h"
#include "support/random.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

float gWeatherBoxHalf = 40.0f;
int32_t gWeatherAmbientHandle = 0;
int32_t gWeatherRainHandle = 0;
STextureRef gRainTexture = {13, 0, "RAINDRP1.TIF"};
STextureRef gSnowTexture = {13, 0, "SNOWFLKE.TIF"};
STextureRef gBoltTexture = {13, 0, "LBOLT.TIF"};

namespace {
CWeather weatherInstance;

// The floor probe reaches this far above and below the centre.
constexpr float kProbeReach = 50.0f;

float nextStrikeTime() {
    return randomFloat(10.0f, 20.0f);
}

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

CWeather* gWeather = &weatherInstance;

CWeather::CWeather() {
    clear();
}

void CWeather::setType(const int32_t newType) {
    if (newType == type) {
        return;
    }
    debugPrintf("WEATHER: Setting weather to type %d\n", newType);
    cache(newType);
    type = newType;
    fallSpeed = newType == kWeatherRain ? 40.0f : 10.0f;
    gWeatherBoxHalf = newType == kWeatherRain ? 50.0f : 40.0f;
    strikeTimer = nextStrikeTime();
    flashOn = 0;
    flashTime = 0.0f;
    respawnDrops();
}

void CWeather::cache(const int32_t forType) {
    if (forType == kWeatherNone) {
        return;
    }
    debugPrintf("WEATHER: Caching for weather type %d\n", forType);
    selectTexture(&gBoltTexture, 0);
    if (forType != kWeatherPrestorm) {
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

void CWeather::freeMemory() {
    delete[] drops;
    delete[] floors;
    drops = nullptr;
    floors = nullptr;
    type = kWeatherNone;
}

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
    const float dt = gGame != nullptr ? gGame->frameStep : 0.0f;
    if (flashOn != 0) {
        flashTime -= dt;
        if (flashTime < 0.0f || (gEventList != nullptr && gEventList->testCondition("noLightningFlash"))) {
            flashTime = 0.0f;
            flashOn = 0;
        }
    }
    if (boltBrightness > 0.0f) {
        boltBrightness -= dt * 10.0f;
        if (boltBrightness < 0.0f) {
            boltBrightness = 0.0f;
        }
    }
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
            if (moved) {
                floors[i] = floorBelow(p);
                p.y = floors[i] + randomFraction() * kWeatherRespawnHeight;
            }
            if (p.y < floors[i]) {
                p.y = floors[i] + kWeatherRespawnHeight + randomFraction() * kWeatherRespawnHeight * 0.25f;
            }
        }
    }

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

    if (type == kWeatherRain && !gSound.isPlaying(gWeatherRainHandle)) {
        gWeatherRainHandle = gSound.play(this, "rain.wav");
    }
}

void CWeather::strike(const float flashSeconds, const bool playThunder) {
    strikeTimer = nextStrikeTime();
    flashOn = 1;
    flashTime = flashSeconds;
    if (playThunder) {
        boltBrightness = 1.0f;
        gSound.play(this, "light-thunder?.wav @ 5.0");
    }
}

void CWeather::distantThunder() {
    strikeTimer = nextStrikeTime();
    gSound.play(this, "light-thunder?.wav");
    boltBrightness = 1.0f;
}

void CWeather::respawnDrops() {
    if ((type == kWeatherRain || type == kWeatherSnow) && drops != nullptr && floors != nullptr) {
        const float half = gWeatherBoxHalf;
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            CVector& p = drops[i];
            p.x = centre.x + randomFloat(-half, half);
            p.y = 0.0f;
            p.z = centre.z + randomFloat(-half, half);
            floors[i] = floorBelow(p);
            p.y = floors[i] + randomFraction() * kWeatherRespawnHeight;
        }
    }
    flashOn = 0;
    flashTime = 0.0f;
}

float CWeather::floorBelow(const CVector& point) const {
    void* const block = pushScratchMemory(static_cast<int64_t>(sizeof(CCollisionInfo)));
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

// The flash, bolt and drop quads are not drawn yet.
void CWeather::render() {
}
