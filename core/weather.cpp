#include "core/weather.h"

namespace {

CWeather gWeatherInstance;

}  // namespace

CWeather* gWeather = &gWeatherInstance;

// The drops, lightning and sounds come with the weather itself; until then only the type is kept.
void CWeather::setType(const int32_t newType) {
    type = newType;
}

void CWeather::cacheTextures() {
}

// No precipitation memory is allocated yet.
void CWeather::freeMemory() {
}

// Nothing to draw until the precipitation exists.
void CWeather::render() {
}
