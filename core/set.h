#pragma once
#include <cstdint>

// Settings of the world set kept in the main settings file.
extern int32_t gameWideScreenFlag;
extern int32_t gameRenderShadows;
extern float gameBrightness;

// ---- used by the mission: the world set's names the mission calls ----
class CBraskActor;

constexpr int32_t kMaxSetActors = 2000;
constexpr int32_t kSetNameSize = 64;

class CBraskSet {
public:
    // The level loaded; empty when none.
    char name[kSetNameSize] = {};
    char fileName[kSetNameSize] = {};
    // The mission's actors of this set, filled by the mission.
    int32_t actorCount = 0;
    CBraskActor* actors[kMaxSetActors] = {};
    // Read by the event list's isVictim.
    int32_t enemyCount = 0;
    CBraskActor* enemies[kMaxSetActors] = {};

    void load(const char* levelName);
    void reset();
    void sortActors();
    void actorListChanged();
};

extern CBraskSet* gSet;
// ---- end of the mission's block ----
