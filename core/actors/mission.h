#pragma once
#include <cstdint>

class CBraskActor;
class CInStream;
class COutStream;

constexpr int32_t kMaxMissionSets = 16;
constexpr int32_t kMissionNameSize = 256;
constexpr int32_t kMaxMissionActors = 6000;
// Mission files: the version written, the oldest one read, and the one actor format.
constexpr int32_t kMissionVersion = 8;
constexpr int32_t kOldestMissionVersion = 7;
constexpr int32_t kMissionActorFormat = 4;

// The mission: its sets (level files), its actors in one list, and which set is current.
class CBraskMission {
public:
    // -1: none.
    int32_t currentSet = -1;
    int32_t setCount = 0;
    // Index = an actor's setIndex.
    char setNames[kMaxMissionSets][kMissionNameSize] = {};
    int32_t editMode = 0;
    // Of the file last read or written; -1 before any.
    int32_t version = -1;
    // Read by the game loop.
    int32_t reserved0 = 0;
    // Names the mission's packages, script and text database.
    char rootName[kMissionNameSize] = {};
    char rootNameCopy[kMissionNameSize] = {};
    float deathAltitude = -999.9f;
    CBraskActor* actorList = nullptr;
    // Cleared by run.
    int32_t reservedCounters[3] = {};
    int32_t reservedWord = -1;
    // ---- props: marker display ----
    // Nonzero draws the invisible markers (barriers); nothing sets it in play.
    int32_t markerDisplay = 0;
    // The current set's active list must be rebuilt.
    uint8_t listsDirty = 1;
    // Entries of sortedActors; -1 when the index must be rebuilt.
    int32_t sortedCount = -1;
    CBraskActor* sortedActors[kMaxMissionActors] = {};

    // Program start and shutdown (shutdown: the caches, then the actors).
    void init();
    void shutdown();
    void freeMemory();
    void resetCaches();

    // The mission file. Without keepCaches the resource caches are emptied first.
    void load(const char* fileName, bool keepCaches);
    void loadFromStream(CInStream& in, bool keepCaches);
    void save(const char* fileName);
    void saveToStream(COutStream& out);

    // Appends the actor; a nameless one gets a generated name first.
    void addActor(CBraskActor* actor);
    void assignUniqueName(CBraskActor* actor);
    // out = base followed by the number after the largest one any actor's name carries after
    // base. A base too long for outSize is shortened first.
    void makeUniqueName(char* out, int32_t outSize, const char* base);
    // Letter case ignored; null when none.
    CBraskActor* findActor(const char* name);
    // Unlinks the actor without destroying it.
    void removeActor(CBraskActor* actor);
    int32_t actorCount() const;
    // An actor left the list by other means (its destructor).
    void noteActorListChanged();

    // A live actor switched off becomes dormant, leaves the world and stops its sounds; a dormant
    // one switched on becomes live and is linked into the world. Nothing else changes.
    void activateActor(CBraskActor* actor, bool on);
    void activateGroup(const char* group, bool on);

    void setupActors();
    void setCurrentSet(int32_t index);
    void buildActiveSetActorList();
    // Called every frame by the game loop.
    void refreshActiveSetActorList();
    void buildSetActorList();
    void changeSetName(int32_t index, const char* name);
    void newMission(const char* setName);
    void destroyAllActors();

    // Hero creation at the hero placeholders; a character given is placed there, else the
    // placeholder makes the hero.
    bool createOneHero(int32_t index, CBraskActor* character);
    bool createSingleHero(CBraskActor* character);
    bool run();
    void loadScript();

    // A pooled actor matching the class filter to respawn, away from the hero and the cameras.
    CBraskActor* pickSpawnActor(const char* filter);
    void reportActorMemory(COutStream& out);
    // Asked by the game loop when play starts.
    int32_t startOfPlayQuery() const;
    void setSwitchmap(const char* name);
    const char* getSwitchmap() const;

    // Name of the set currently made current; empty before any. The portal set reads it.
    const char* getCurrentSetName() const;
    void setCurrentSetName(const char* name);

private:
    void loadBody(CInStream* given, bool keepCaches, const char* fileName);
    bool nameTaken(const char* name);
    void linkNewActor(CBraskActor* actor);
    void fillSetActorList(bool liveOnly, const char* overflowMessage);
};

extern CBraskMission gMission;

// Mission root and set names become file names: only letters, digits, '_', '-' and '.', and not
// "." or "..".
bool isPlainMissionName(const char* name);
