#pragma once
#include "tests/core/creatures/BatFixture.h"
#include "core/creatures/mauler.h"
#include "core/game/game.h"
#include "core/props/wayPoint.h"
#include "tools/creatures/maulerrig.h"
#include "tools/level/levelbuilder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

// Every play recorded; a sound plays on until it is stopped while keepPlaying is set, else it has
// ended at once.
class HeldSoundLog : public CSoundCallLog {
public:
    bool isPlaying(const int32_t handle) override {
        return keepPlaying && handle != 0 && std::find(killed.begin(), killed.end(), handle) == killed.end();
    }
    bool keepPlaying = false;
};

// The enemy fixture's room with the mauler's rig ("mauler"), every sound recorded, blood recorded,
// the views unshaken, the console cleared and a fixed random sequence.
class MaulerFixture : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("mauler", creaturerig::maulerRig())) {
            folder.write(path, bytes);
        }
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        for (int32_t i = 0; i < kMaxViews; ++i) {
            savedViews[i] = gCameraViews[i];
            gCameraViews[i] = SGameCameraView{};
            // Far from everything until a test places a view.
            gCameraViews[i].position[1] = 10000.0f;
        }
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
        seedRandom(7);
    }
    void TearDown() override {
        actors.clear();
        for (int32_t i = 0; i < kMaxViews; ++i) {
            gCameraViews[i] = savedViews[i];
        }
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }

    // One room 64 across (x) and 80 long (z), 32 high, with a navigation lattice 4 apart; walled,
    // two rooms (z 0..40 and 40..80) that share a wall at z = 40 with no opening in it.
    void loadRooms(const bool walled) {
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 4.0f;
        levelbuilder::SRoomPlan nearRoom;
        nearRoom.name = "near";
        nearRoom.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, walled ? 40.0f : 80.0f}};
        plan.rooms.push_back(nearRoom);
        if (walled) {
            levelbuilder::SRoomPlan farRoom;
            farRoom.name = "far";
            farRoom.box = {{0.0f, 0.0f, 40.0f}, {64.0f, 32.0f, 80.0f}};
            plan.rooms.push_back(farRoom);
        }
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }

    // A mauler set up at the point, facing the yaw (0 looks along +z), standing.
    CMauler& mauler(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f) {
        auto m = std::make_unique<CMauler>();
        std::snprintf(m->name, sizeof(m->name), "Mauler");
        m->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        m->setup();
        m->motion.updatePose();
        m->updateBoundingBox();
        return place(std::move(m));
    }
    // A way point of the name at the point, in the world where sphere searches find it.
    CWayPoint& wayPoint(const char* const name, const CVector& at) {
        auto w = std::make_unique<CWayPoint>();
        std::snprintf(w->name, sizeof(w->name), "%s", name);
        w->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        w->setup();
        return place(std::move(w));
    }
    // The hero the mauler hunts: a victim that records each blow.
    TestVictim& hero(const CVector& at) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.hitPoints = 100000.0f;
        gHeroes[0] = &victim;
        gNumHeroes = 1;
        return victim;
    }
    static void putInState(CMauler& m, const int32_t state) {
        m.motion.setMotion(state, 0.0f);
        m.desiredState = state;
        m.motion.setDesiredState(state);
        ASSERT_EQ(m.currentState(), state);
    }
    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }
    // The main view placed the distance from the point along x.
    static void viewAt(const CVector& point, const float distance) {
        gCameraViews[0] = SGameCameraView{};
        gCameraViews[0].position[0] = point.x + distance;
        gCameraViews[0].position[1] = point.y;
        gCameraViews[0].position[2] = point.z;
    }

    HeldSoundLog sounds;
    GoreRecorder gore;
    SGameCameraView savedViews[kMaxViews];
};
