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
    // A lightning flash of the seconds given, with thunder when the flag is set.
    void strike(float seconds, int32_t thunder);
    // Makes the type's resources resident without switching to it.
    void cache(int32_t cachedType);

    // The last flash asked for; kept until the lightning itself is built.
    float strikeSeconds = 0.0f;
    int32_t strikeCount = 0;
};

extern CWeather* gWeather;
