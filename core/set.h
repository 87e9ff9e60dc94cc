#pragma once
#include <cstdint>

// Settings of the world set kept in the main settings file.
extern int32_t gameWideScreenFlag;
extern int32_t gameRenderShadows;
extern float gameBrightness;

// ---- used by the event list: the set's active actors and its enemies ----
class CBraskActor;

constexpr int32_t kMaxSetActors = 2000;
constexpr int32_t kMaxSetEnemies = 2000;

class CBraskSet {
public:
    // The active actor list: the current set's actors, searched by name for actor variables.
    int32_t actorCount = 0;
    CBraskActor* actors[kMaxSetActors] = {};
    int32_t enemyCount = 0;
    CBraskActor* enemies[kMaxSetEnemies] = {};
};

extern CBraskSet* gSet;
// ---- end of the event list's block ----
