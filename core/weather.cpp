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

// The flash and its thunder come with the weather itself; the request is counted so far.
void CWeather::strike(const float seconds, const int32_t) {
    strikeSeconds = seconds;
    ++strikeCount;
}

void CWeather::cache(int32_t) {
}

// No precipitation memory is allocated yet.
void CWeather::freeMemory() {
}
