#pragma once
#include "tests/core/creatures/MaulerFixture.h"
#include "core/creatures/daemiteWarrior.h"
#include "tools/creatures/daemwarrig.h"

#include <memory>
#include <string>

// The enemy fixture's room with the warrior's rig ("daem_war"), its speech samples, every sound
// recorded, blood recorded, an empty body-part pool, the gore switches at their defaults, the
// console cleared and a fixed random sequence.
class DaemWarFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("daem_war", creaturerig::daemWarRig())) {
            folder.write(path, bytes);
        }
        ASSERT_TRUE(writePlayableSamples(folder, {"warrior-ambient-a-01", "warrior-hurt-a-01", "warrior-die-a-01"}));
        loadSampleTable("samplelist.txt");
        resetBodyParts();
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        seedRandom(5);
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
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // One open room 64 across (x) and 80 long (z), 32 high, with a navigation lattice 4 apart.
    void loadOpenRoom() {
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 4.0f;
        levelbuilder::SRoomPlan room;
        room.name = "hall";
        room.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 80.0f}};
        plan.rooms.push_back(room);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }

    // A warrior set up at the point, facing the yaw (0 looks along +z), standing.
    CDaemWar& warrior(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto w = std::make_unique<CDaemWar>();
        std::snprintf(w->name, sizeof(w->name), "Warrior");
        w->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        w->setup();
        w->motion.updatePose();
        w->updateBoundingBox();
        return place(std::move(w));
    }
    // A victim that records each blow; the hero when asked.
    TestVictim& victim(const CVector& at, const bool asHero = false) {
        TestVictim& v = prey<TestVictim>(at);
        v.hitPoints = 100000.0f;
        if (asHero) {
            gHeroes[0] = &v;
            gNumHeroes = 1;
        }
        return v;
    }
    static void putInState(CDaemWar& w, const int32_t state, const float frame = 0.0f) {
        w.motion.setMotion(state, frame);
        w.desiredState = state;
        w.motion.setDesiredState(state);
        ASSERT_EQ(w.currentState(), state);
    }
    static void cut(CDaemWar& w, const int32_t part) { w.motion.setPartStatus(w.partIndex[part], 0); }
    static int32_t shownParts(const CDaemWar& w) {
        int32_t shown = 0;
        for (int32_t part = 0; part < CDaemWar::kPartCount; ++part) {
            shown += w.hasPart(part) ? 1 : 0;
        }
        return shown;
    }
    int32_t playedCount(const std::string& prefix) const {
        int32_t count = 0;
        for (const std::string& s : sounds.played) {
            count += s.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return count;
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    HeldSoundLog sounds;
    GoreRecorder gore;
};
