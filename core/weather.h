#pragma once
#include <cstdint>

// The level's weather: rain or snow around the camera, lightning and the wind loop.
class CWeather {
public:
    // 0 none, 1 and 2 the two kinds of precipitation, 3 lightning without precipitation.
    int32_t type = 0;

    void setType(int32_t newType);
    // Makes the current type's textures resident.
    void cacheTextures();
    // Frees the precipitation memory and turns the weather off.
    void freeMemory();
    // Draws the flash, bolt and precipitation; at the end of the world pass.
    void render();
};

extern CWeather* gWeather;
