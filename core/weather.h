#pragma once

// The level's weather.
class CWeather {
public:
    // Frees the precipitation memory and turns the weather off.
    void freeMemory();
};

extern CWeather* gWeather;
