#include "core/weather.h"

namespace {
CWeather weather;
}  // namespace

CWeather* gWeather = &weather;

// No precipitation memory is allocated yet.
void CWeather::freeMemory() {
}
