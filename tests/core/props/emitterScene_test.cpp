// Emitters switched by event conditions, a pooled test enemy and a camera path in one generated
// mission: loaded by the mission loader, saved back unchanged and stepped by the game loop.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "MathsExpect.h"
#include "TestEnemies.h"
#include "TestMissionActors.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/props/cameraPath.h"
#include "core/props/emitter.h"
#include "support/COutStreamMemory.h"
#include "tests/core/props/EmitterMission.h"
#include "tools/mission/camerapathwriter.h"
#include "tools/mission/emitterwriter.h"
#include "tools/mission/missionwriter.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace loopfixture;

// Counts the effects started, by kind and frame.
class SceneEffects : public CFire {
public:
    SceneEffects() : saved(gFire) { gFire = this; }
    ~SceneEffects() override { gFire = saved; }
    SceneEffects(const SceneEffects&) = delete;
    SceneEffects& operator=(const SceneEffects&) = delete;
    void createDebris(const CVector* at, const CVector*, int32_t, float, int32_t, float, uint32_t, float,
                      int32_t) override {
        // Only the sparks emitter's box (around x 2, z 6) counts.
        if (std::fabs(at->x - 2.0f) <= 0.5f && std::fabs(at->z - 6.0f) <= 0.5f) {
            debris[gFrameNumber] += 1;
        }
    }
    void createSteamJet(const CVector&, const void*, int32_t, float, float) override { steam[gFrameNumber] += 1; }
    std::map<int32_t, int32_t> debris;
    std::map<int32_t, int32_t> steam;

private:
    CFire* saved;
};

std::string sceneMissionText() {
    missionwriter::SMission mission = heroineMission("emitters", 0.0f, 0.0f, 0.0f);

    addEmitterSceneActors(mission);
    return missionwriter::missionText(mission);
}

class EmitterSceneTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        freeEventMission();
        text = sceneMissionText();
        loadMission(text);
    }
    // The actors set up as the mission's start sets them up (the test heroine has no model).
    static void setupActors() {
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    void TearDown() override {
        for (const char* flag : {"go", "stop", "spawn"}) {
            gEventList->setGameFlag(flag, false);
        }
        LoopFixture::TearDown();
    }
    template <class T>
    static T* prop(const char* name) {
        return castActor<T>(gMission.findActor(name));
    }

    std::string text;
};

TEST_F(EmitterSceneTest, EmittersAnEnemyAndTheCinematicCameraRunThroughTheLoop) {
    // The emitters' and the path's blocks come back as written.
    const std::string firstBlock = "{ CEmitter \"sparks\"";
    const std::string pathBlock = "{ CCameraPathActor \"flyby\"";
    const std::string saved = missionSavedText();
    ASSERT_NE(text.find(firstBlock), std::string::npos);
    ASSERT_NE(saved.find(firstBlock), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find(firstBlock), saved.find("{ TestStalker") - saved.find(firstBlock)),
              text.substr(text.find(firstBlock), text.find("{ TestStalker") - text.find(firstBlock)));
    ASSERT_NE(saved.find(pathBlock), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find(pathBlock)), text.substr(text.find(pathBlock)));
    setupActors();

    CEmitter* const sparks = prop<CEmitter>("sparks");
    CEmitter* const spawner = prop<CEmitter>("spawner");
    TestStalker* const waiting = prop<TestStalker>("waiting");
    CCameraPathActor* const flyby = prop<CCameraPathActor>("flyby");
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(flyby, nullptr);
    EXPECT_EQ(waiting->createStatus, CREATE_DORMANT);

    SceneEffects effects;
    struct SCameraFrame {
        int32_t frame;
        float pathTime;
        CVector eye;
        float focalLength;
    };
    std::vector<SCameraFrame> camera;
    int32_t spawnedAt = -1;
    loadScript("wait(1.5)\nend\n");
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate") {
            if (frame == 2) {
                gEventList->runCommands("setCameraPathActor(flyby, 0, 0)");
            }
            if (frame == 5) {
                gEventList->setGameFlag("go", true);
            }
            if (frame == 20) {
                // "eventOn" is tested while off: with "go" still holding the sparks would come back.
                gEventList->setGameFlag("go", false);
                gEventList->setGameFlag("stop", true);
            }
            if (frame == 10) {
                gEventList->setGameFlag("spawn", true);
            }
        }
        if (name == "drawing") {
            const SGameCameraView& view = gCameraViews[0];
            camera.push_back({frame, view.pathTime, {view.position[0], view.position[1], view.position[2]},
                              view.focalLength});
            if (spawnedAt < 0 && waiting->createStatus == CREATE_LIVE) {
                spawnedAt = frame;
            }
        }
    };
    gGame->gameLoop();

    // The sparks: none before "go", one every three frames (0.1 s) while on, none after "stop".
    int32_t sparksBefore = 0;
    int32_t sparksWhileOn = 0;
    int32_t sparksAfter = 0;
    for (const auto& [frame, count] : effects.debris) {
        (frame < 5 ? sparksBefore : frame < 20 ? sparksWhileOn : sparksAfter) += count;
    }
    EXPECT_EQ(sparksBefore, 0);
    EXPECT_NEAR(sparksWhileOn, 5, 1);
    EXPECT_EQ(sparksAfter, 0);
    EXPECT_EQ(sparks->emitterActive, 0);

    // The steam: every 0.1 s in half-second bursts, with half-second pauses between them.
    std::vector<int32_t> steamFrames;
    for (const auto& [frame, count] : effects.steam) {
        EXPECT_EQ(count, 1) << "frame " << frame;
        steamFrames.push_back(frame);
    }
    ASSERT_GE(steamFrames.size(), 6u);
    int32_t pauses = 0;
    for (size_t i = 1; i < steamFrames.size(); ++i) {
        const int32_t gap = steamFrames[i] - steamFrames[i - 1];
        if (gap > 4) {
            ++pauses;
            EXPECT_NEAR(gap, 18, 3) << "a pause of half a second between the bursts";
        } else {
            EXPECT_EQ(gap, 3) << "the period within a burst";
        }
    }
    EXPECT_GE(pauses, 1);

    // The enemy came in at the spawner once "spawn" held and the period had passed.
    EXPECT_GE(spawnedAt, 10);
    EXPECT_LE(spawnedAt, 13);
    EXPECT_TRUE(vectorNear(waiting->position, spawner->position, 1.0f));
    EXPECT_EQ(spawner->emitterActive, 0) << "a single emission";

    // The cinematic camera follows the path from the frame it was set: the eye keeps within a few
    // frames' travel of the path's point (the camera eases toward it) and takes its focal length.
    ASSERT_GT(camera.size(), 30u);
    int32_t checked = 0;
    float travelled = 0.0f;
    for (size_t i = 0; i < camera.size(); ++i) {
        const SCameraFrame& c = camera[i];
        if (c.frame < 3) {
            continue;
        }
        CVector eye;
        CVector angles;
        float focal = 0.0f;
        ASSERT_TRUE(flyby->getCameraAt(c.pathTime, eye, angles, focal));
        EXPECT_LT((c.eye - eye).length(), 1.0f) << "frame " << c.frame;
        EXPECT_NEAR(c.focalLength, focal, 1e-3f) << "frame " << c.frame;
        travelled += (c.eye - camera[i - 1].eye).length();
        ++checked;
    }
    EXPECT_GT(checked, 30);
    EXPECT_GT(travelled, 8.0f) << "the eye moved along the path";
    EXPECT_GT(camera.back().pathTime, 1.0f) << "the time ran along the path";
    EXPECT_LE(camera.back().pathTime, 2.0f) << "up to the last key";
}

}  // namespace
