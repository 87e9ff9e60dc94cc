// Empties the shared state a mission and its loading leave behind, between tests.
#include "GameStateReset.h"

#include "EffectPools.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/weather.h"

#include <algorithm>
#include <iterator>

void resetGameState() {
    gMission.freeMemory();
    gMission.resetCaches();
    // Blood, splats and effects stay in their pools until a mission start empties them.
    clearEffectPools();
    gOverlay->resetForMission();
    hud::weaponPanelOn = 0;
    hud::weaponPanelTime = 0.0f;
    hud::modeBannerTime = 0.0f;
    hud::objectiveRowY = hud::kObjectiveRowTop;
    gSet->free();
    // A script's sky stays with the portal set, which outlives the level.
    gPortalSet.setSky(nullptr);
    gScript->clear();
    gScript->restart();
    *gEventList = CEventList();
    gLoadingBar = SLoadingBar();
    lastMissionFile[0] = '\0';
    clearFilmEffects();
    // A frame drawn leaves the weather centred on its camera.
    gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
}

void resetWeather() {
    gWeather->freeMemory();
    gWeather->clear();
    gWeather->boltBrightness = 0.0f;
    gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
    gWeather->ambientSound[0] = '\0';
    gWeatherAmbientHandle = 0;
    gWeatherRainHandle = 0;
}

void clearFilmEffects() {
    std::fill(std::begin(gFilmSpecks), std::end(gFilmSpecks), SFilmSpeck{});
    std::fill(std::begin(gFilmScratches), std::end(gFilmScratches), SFilmScratch{});
}
