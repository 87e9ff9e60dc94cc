#pragma once
#include "core/characters/enemy.h"
#include "core/creatures/creature.h"
#include "core/game/sound.h"

#include <algorithm>

#include <map>
#include <string>
#include <vector>

// The test creature: an enemy class registered as "TestStalker" whose process calls the enemy
// operations the way the creature classes do. Speech is a double: speak records the line and
// hands out a new voice handle, isSpeaking answers what the test set. No test framework here: the
// fuzz targets compile this file too.
class TestStalker : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    // Liking per actor; enemies not listed are friends (100), everyone else 0.
    std::map<const CBraskActor*, int32_t> likings;
    // 0 alive, 1 dying, 2 dead (also when not live).
    int32_t dying = 0;
    bool speaking = false;
    bool inRange = false;
    std::vector<std::string> lines;
    int32_t stops = 0;
    // The last voice handle given out; shared so that handles never repeat.
    static int32_t lastHandle;

    int32_t dispositionToward(CBraskActor* actor) override;
    int32_t deathState() override;
    bool inClassMotionRange() override { return inRange; }
    void speak(const char* sound, float duration, CLipSyncData* track, bool followHead) override;
    bool isSpeaking() const override { return speaking; }
    void stopSpeaking() override;
    // One frame of a simple hunter: timers, victim choice, the alarm to its allies, an alert line
    // on a new sighting, the patrol route while it has no victim.
    void process(float dt) override;

    // The lip-sync track the last line was given.
    CLipSyncData* lastTrack = nullptr;
};

// A soldier whose speech answers are recorded.
class TestAnswerer : public CSoldier {
public:
    const SActorType* getActorType() const override;
    std::vector<int32_t> answers;
    int32_t dying = 0;
    void playSpeech(int32_t category) override { answers.push_back(category); }
    int32_t deathState() override { return createStatus != CREATE_LIVE ? 2 : dying; }
};

// A sound listener under which a handle other than 0 counts as playing; kills are recorded.
class TestPlayingListener : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    bool wasKilled(const int32_t handle) const {
        return std::find(killed.begin(), killed.end(), handle) != killed.end();
    }
    std::vector<int32_t> killed;
};
