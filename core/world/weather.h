#pragma once
#include "engine/texture.h"
#include "support/CVector.h"

#include <cstdint>

constexpr int32_t kWeatherNone = 0;
constexpr int32_t kWeatherRain = 1;
constexpr int32_t kWeatherSnow = 2;
constexpr int32_t kWeatherPrestorm = 3;
constexpr int32_t kWeatherDrops = 1000;
// Drops come back this far above their floor.
constexpr float kWeatherRespawnHeight = 50.0f;

// The level's weather: rain or snow around the camera, lightning and the wind loop.
class CWeather {
public:
    // 0 none, 1 rain, 2 snow, 3 prestorm (lightning without precipitation).
    int32_t type = kWeatherNone;
    float fallSpeed = 10.0f;
    float strikeTimer = 0.0f;
    int32_t flashOn = 0;
    float flashTime = 0.0f;
    CVector* drops = nullptr;
    CVector centre = {0.0f, 0.0f, 0.0f};
    float* floors = nullptr;
    float boltBrightness = 0.0f;
    char ambientSound[128] = {};

    CWeather();
    ~CWeather() {}
    CWeather(const CWeather&) = delete;
    CWeather& operator=(const CWeather&) = delete;

    void setType(int32_t newType);
    void cache(int32_t forType);
    // The current type's textures and the mission's wind loop, when the set caches its resources.
    void cacheTextures();
    void allocMemory();
    // Frees the precipitation memory and turns the weather off.
    void freeMemory();
    void clear();
    // One frame of the game's frame time.
    void update();
    void strike(float flashSeconds, bool playThunder);
    void distantThunder();
    void respawnDrops();
    float floorBelow(const CVector& point) const;
    void selectAmbientSound();
    // Draws the flash, bolt and precipitation; at the end of the world pass.
    void render();
};

// Half the width of the column around the centre in which drops live.
extern float gWeatherBoxHalf;
// The ambient and rain loops' sound handles.
extern int32_t gWeatherAmbientHandle;
extern int32_t gWeatherRainHandle;
extern STextureRef gRainTexture;
extern STextureRef gSnowTexture;
extern STextureRef gBoltTexture;

extern CWeather* gWeather;
