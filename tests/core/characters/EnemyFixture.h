#pragma once
#include "tests/core/anim/RigFixture.h"
#include "TestEnemies.h"
#include "tests/common/GameStateReset.h"
#include "TestMissionActors.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A one-room level (0..64 in x and z, floor at 0, 32 high) with a wall facing -z at z = 30 over
// x 20..44, the test creatures and their prey placed in it. Enemies are set up when placed. No
// mission or cached resource of an earlier test is left, and none of this one stays.
class EnemyFixture : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        resetGameState();
        addColourTexture("white", 0xFFFFFFFF);
        levelwriter::SGridOptions options;
        options.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        level.rooms[0].collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}}, 3));
        loadLevel(level);
        resetGameSwitches();
    }
    void TearDown() override {
        actors.clear();
        resetGameSwitches();
        resetGameState();
        RigFixture::TearDown();
    }

    void loadLevel(const levelwriter::SLevelDesc& level) {
        actors.clear();
        gPortalSet.free();
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        gPortalSet.load("grid");
    }
    static void resetGameSwitches() {
        gGame->enemiesFrozen = 0;
        gGame->allowEnemyAttackFlag = 1;
        gGame->debugCharacter = nullptr;
        gEventList->setGameFlag("Capture", false);
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        resetAmbientSpeechSlots();
    }

    // A creature set up at the point, facing the yaw (0 looks along +z).
    TestStalker& stalker(const CVector& at, const float yaw = 0.0f) {
        auto s = std::make_unique<TestStalker>();
        s->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        s->setup();
        s->updateBoundingBox();
        return place(std::move(s));
    }
    // A character without a model: radius 1, eyes 5.5 above its feet.
    template <class T = TestWalker>
    T& prey(const CVector& at) {
        auto c = std::make_unique<T>();
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->updateBoundingBox();
        return place(std::move(c));
    }
    template <class T>
    T& place(std::unique_ptr<T> actor) {
        actor->linkIntoWorld();
        T& ref = *actor;
        actors.push_back(std::move(actor));
        return ref;
    }

    std::vector<std::unique_ptr<CBraskActor>> actors;
};
