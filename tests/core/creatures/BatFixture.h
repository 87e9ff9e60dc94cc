#pragma once
#include "tests/core/characters/EnemyFixture.h"
#include "TestEnemies.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/creatures/batCreature.h"
#include "core/effects/bodyPart.h"
#include "core/effects/gore.h"
#include "engine/CConsole.h"
#include "sound/sndmain.h"
#include "support/random.h"
#include "tools/creatures/batrig.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Every play recorded; a sound ends as soon as it is played, so the shared hit-sound handles
// never run out.
class FinishedSoundLog : public CSoundCallLog {
public:
    bool isPlaying(int32_t) override { return false; }
};

// The enemy fixture's room with the bat's rig ("bigbat"), its speech samples, every sound played
// recorded, blood recorded, an empty body-part pool, the game's gore switches at their defaults and
// a fixed random sequence.
class BatFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("bigbat", creaturerig::batRig())) {
            folder.write(path, bytes);
        }
        ASSERT_TRUE(writePlayableSamples(folder, {"batcreature-alert-a-01", "batcreature-hurt-a-01",
                                                  "batcreature-die-a-01"}));
        loadSampleTable("samplelist.txt");
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        seedRandom(11);
        // Loading the samples empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
    }
    void TearDown() override {
        actors.clear();
        resetBodyParts();
        clearSampleTables();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        EnemyFixture::TearDown();
    }

    // A bat set up at the point, facing the yaw (0 looks along +z), standing.
    CBatCreature& bat(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto b = std::make_unique<CBatCreature>();
        std::snprintf(b->name, sizeof(b->name), "Bat");
        b->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        b->setup();
        b->motion.updatePose();
        b->updateBoundingBox();
        return place(std::move(b));
    }
    static void putInState(CBatCreature& b, const int32_t state) {
        b.motion.setMotion(state, 0.0f);
        ASSERT_EQ(b.currentState(), state);
    }
    // In the air: the flight mode and a flight motion.
    static void takeToTheAir(CBatCreature& b, const int32_t state = CBatCreature::kStateGlide) {
        putInState(b, state);
        b.moveMode() = 3;
    }
    static void cut(CBatCreature& b, const int32_t part) { b.motion.setPartStatus(b.partIndex[part], 0); }
    // The class parts no longer shown.
    static std::vector<int32_t> missingParts(const CBatCreature& b) {
        std::vector<int32_t> missing;
        for (int32_t part = 0; part < CBatCreature::kPartCount; ++part) {
            if (!b.hasPart(part)) {
                missing.push_back(part);
            }
        }
        return missing;
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::string consoleText() const {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    FinishedSoundLog sounds;
    GoreRecorder gore;
};
