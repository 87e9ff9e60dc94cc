#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "core/anim/bonesim.h"
#include "core/creatures/gemini.h"
#include "support/fatal.h"
#include "tools/creatures/twinrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

// Every play recorded; while keepPlaying is set a sound plays on until it is stopped, else it has
// ended at once.
class TwinSoundLog : public CSoundCallLog {
public:
    bool isPlaying(const int32_t handle) override {
        return keepPlaying && handle != 0 && std::find(killed.begin(), killed.end(), handle) == killed.end();
    }
    bool keepPlaying = false;
};

// The enemy fixture's room (0..64 in x and z, a wall facing -z at z = 30 over x 20..44) with the
// twins' rig ("twin", with "twin.jug" and "twin_blade.smf"), every sound recorded, blood recorded,
// an empty body-part pool, the debug output written to a file of the test folder and a fixed random
// sequence.
class GeminiFixture : public EnemyFixture {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::twinFiles()) {
            folder.write(path, bytes);
        }
        flushJugCache();
        addColourTexture("white", 0xFFFFFFFF);
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gGame->letterboxMode = 0;
        debugLog = folder.file("debug.txt");
        setDebugLogFile(debugLog.c_str());
        seedRandom(3);
    }
    void TearDown() override {
        actors.clear();
        setDebugLogFile(nullptr);
        resetBodyParts();
        flushJugCache();
        gGame->letterboxMode = 0;
        EnemyFixture::TearDown();
    }

    // The fixture's room again (a mission load replaces the level).
    void loadRoom() {
        levelwriter::SGridOptions options;
        options.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        level.rooms[0].collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}}, 3));
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }
    // A twin set up at the point, facing the yaw (0 looks along +z), standing.
    CGemini& twin(const int32_t index, const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto g = std::make_unique<CGemini>();
        std::snprintf(g->name, sizeof(g->name), "%s", index == 0 ? "Sigmund" : "Simon");
        g->twinIndex = index;
        g->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        g->setup();
        g->motion.updatePose();
        g->updateBoundingBox();
        return place(std::move(g));
    }
    static void pair(CGemini& a, CGemini& b) {
        a.partner = &b;
        b.partner = &a;
    }
    // The heroine's stand-in: a victim that records each blow, first in the hero table.
    TestVictim& hero(const CVector& at) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.hitPoints = 100000.0f;
        gHeroes[0] = &victim;
        gNumHeroes = 1;
        return victim;
    }
    static void putInState(CGemini& g, const int32_t state) {
        g.motion.setMotion(state, 0.0f);
        g.desiredState = state;
        g.motion.setDesiredState(state);
        ASSERT_EQ(g.currentState(), state);
    }
    // Plays the current motion on to the normalised frame.
    static void playTo(CGemini& g, const float normalised) {
        for (int32_t i = 0; i < 200 && g.motion.getNormalizedFrame() < normalised; ++i) {
            float step = 1.0f / 60.0f;
            g.motion.advance(&step);
        }
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::string debugText() const { return readFile(debugLog); }
    // A blow from the point (world) on the model part of the twin's class slot, -1 none.
    static SDamageInfo blowOn(CGemini& g, const int32_t part, const float amount, CBraskActor* source = nullptr) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = kDamageBlade;
        d.hitPart = part >= 0 ? g.partIndex[part] : -1;
        d.source = source;
        g.takeDamage(d);
        return d;
    }

    TwinSoundLog sounds;
    GoreRecorder gore;
    std::string debugLog;
};
