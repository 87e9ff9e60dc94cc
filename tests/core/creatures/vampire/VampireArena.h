#pragma once
#include "VampireFixture.h"
#include "TestSounds.h"
#include "core/anim/motion.h"
#include "core/characters/charControl.h"
#include "engine/CConsole.h"
#include "sound/sndmain.h"
#include "tools/level/levelbuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// The vampire fixture in a hall built by the level builder: 64 x 32 x 64 with its four walls, the
// floor at 0 and a ledge 4 up over z 48..64 that no path climbs, navigation points 8 apart
// (x and z 4, 12, .. 60). Named points: "vp1" (12, 0, 12) and "vp2" (44, 0, 12), both also of
// kind 1; "vp3" (28, 0, 36) also of kind 2; "vpLedge" (28, 4, 60) on the ledge. Hunting is on, the
// console cleared, no heroine; the vampire's "alert" and "feedresponse" lines can be played and
// every sound played is recorded (each ends at once).
class VampireArena : public VampireTest {
protected:
    void SetUp() override {
        VampireTest::SetUp();
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 8.0f;
        levelbuilder::SRoomPlan hall;
        hall.name = "hall";
        hall.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 64.0f}};
        levelbuilder::SFloorPiece ledge;
        ledge.x0 = 0.0f;
        ledge.x1 = 64.0f;
        ledge.z0 = 48.0f;
        ledge.z1 = 64.0f;
        ledge.yAtZ0 = kLedgeHeight;
        ledge.yAtZ1 = kLedgeHeight;
        hall.floor.push_back(ledge);
        plan.rooms.push_back(hall);
        std::string error;
        levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        int32_t named = 0;
        for (levelwriter::SPathCellDesc& cell : level.cells) {
            const auto at = [&](const float x, const float z) {
                return cell.position[0] == x && cell.position[2] == z;
            };
            if (at(12.0f, 12.0f)) {
                cell.name = "vp1";
                cell.flags |= 0x01;
            } else if (at(44.0f, 12.0f)) {
                cell.name = "vp2";
                cell.flags |= 0x01;
            } else if (at(28.0f, 36.0f)) {
                cell.name = "vp3";
                cell.flags |= 0x02;
            } else if (at(28.0f, 60.0f)) {
                cell.name = "vpLedge";
            } else {
                continue;
            }
            ++named;
        }
        ASSERT_EQ(named, 4);
        loadLevel(level);
        ASSERT_TRUE(writePlayableSamples(folder, {"vampire-alert-a-01", "vampire-feedresponse-a-01"}));
        loadSampleTable("samplelist.txt");
        // Loading the level and the samples empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        savedLetterbox = gGame->letterboxMode;
        gGame->letterboxMode = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
    }
    void TearDown() override {
        actors.clear();
        clearSampleTables();
        gGame->letterboxMode = savedLetterbox;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        VampireTest::TearDown();
    }

    // A vampire on the hall floor facing the yaw (0 looks along +z), standing, knowing the hall's
    // navigation mask and its patrol points when it has a pattern.
    V& arenaVampire(const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f,
                    const char* const model = "vamp.dfm") {
        V& v = vampire(model, at);
        v.setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        v.motion.updatePose();
        v.enterSet();
        v.stance = 2;
        v.onGround = 1;
        v.turnRate = kPi;
        return v;
    }
    // A victim on the ground at the point; optionally hero 0.
    TestVictim& victimAt(const CVector& at, const bool heroine = false) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.onGround = 1;
        victim.hitPoints = 100000.0f;
        if (heroine) {
            gHeroes[0] = &victim;
            gNumHeroes = 1;
        }
        return victim;
    }
    // The vampire hunts the victim, seen at its true distance.
    static void hunt(V& v, TestVictim& victim) {
        v.victimInfo.victim = &victim;
        v.victimInfo.sightState = 1;
        v.victimInfo.distance = (victim.position - v.position).length();
        v.victimInfo.lastKnownPosition = victim.position;
    }
    static void putInState(V& v, const int32_t state) {
        v.motion.setMotion(state, 0.0f);
        ASSERT_EQ(v.currentState(), state);
    }
    static bool pressed(const V& v, const int32_t button) {
        return v.controls.buttons[button].state == 1;
    }
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    int32_t playedCount(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(), [&](const std::string& s) {
            return s.compare(0, prefix.size(), prefix) == 0;
        }));
    }

    // Every play recorded; each sound has ended at once.
    class EndedSoundLog : public CSoundCallLog {
    public:
        bool isPlaying(int32_t) override { return false; }
    };
    EndedSoundLog sounds;
    static constexpr float kLedgeHeight = 4.0f;
    int32_t savedLetterbox = 0;
};
