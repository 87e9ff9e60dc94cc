#pragma once
#include "core/anim/motion.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/world/portal.h"
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// A one-room level (0..64 in x and z, floor at 0, ceiling at 32) with walls given as quads, and
// heroines on the state-machine rig: every motion state is reachable at once and the normalized
// frame is the frame / 10.
class HeroineRoomFixture : public HeroineRigFixture {
protected:
    void TearDown() override {
        gPortalSet.free();
        HeroineRigFixture::TearDown();
    }

    void loadRoom(const std::vector<std::array<float, 12>>& walls = {}, const int32_t groundType = GROUND_CONCRETE) {
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        if (!walls.empty()) {
            level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("wall", walls, groundType));
        }
        loadHeroLevel(level);
    }

    // A heroine of the type at the point facing the yaw, in state 0.
    void setUpHero(CMainCharacter& hero, const CVector& at, const float yaw = 0.0f,
                   const int32_t type = kHeroHeroine) {
        if (!heroesWritten) {
            heroinerig::SHeroRigOptions options;
            options.stateMachine = true;
            writeHeroes(options);
            heroesWritten = true;
        }
        hero.heroType = type;
        hero.position = at;
        hero.setup();
        hero.setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        enterState(hero, 0);
    }

    // The motion of the state at the normalized frame.
    static void enterState(CMainCharacter& hero, const int32_t state, const float normalizedFrame = 0.0f) {
        CMotionList* const list = hero.motion.getMotionList();
        ASSERT_NE(list, nullptr);
        for (int32_t i = 0; i < list->getMotionCount(); ++i) {
            if (list->motion(i)->state == state) {
                hero.motion.setMotion(i, normalizedFrame * 10.0f);
                ASSERT_EQ(hero.currentMotionState(), state);
                return;
            }
        }
        FAIL() << "no motion of state " << state;
    }

    bool heroesWritten = false;
};

// A character that answers the heroine's questions as a test sets it, logs her requests and is
// linked into the world where it is placed.
class TestFolk : public CCharacter {
public:
    TestFolk() { box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 10.0f, 1.0f}}; }
    ~TestFolk() override { unlinkFromWorld(); }
    void placeAt(const CVector& at, const float yaw = 0.0f) {
        setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        updateBounds();
        linkIntoWorld();
    }
    int32_t deathState() override { return death; }
    int32_t dispositionToward(CBraskActor*) override { return disposition; }
    bool isUnawareOf(CBraskActor*) override { return unaware; }
    int32_t getTauntKind() override { return taunt; }
    void reactToHeroGrab(const int32_t mode) override { grabs.push_back(mode); }
    void feedOnMe(SFeedInfo& feed) override {
        feedKinds.push_back(feed.kind);
        feed.handled = acceptsFeed ? 1 : 0;
    }
    int32_t getTargetPoints(CVector* const points) override {
        for (size_t i = 0; i < targetPoints.size(); ++i) {
            points[i] = targetPoints[i];
        }
        return static_cast<int32_t>(targetPoints.size());
    }
    int32_t count(const int32_t kind) const {
        int32_t n = 0;
        for (const int32_t k : feedKinds) {
            n += k == kind ? 1 : 0;
        }
        return n;
    }

    int32_t death = 0;
    int32_t disposition = -100;
    bool unaware = false;
    int32_t taunt = 0;
    bool acceptsFeed = true;
    std::vector<CVector> targetPoints;
    std::vector<int32_t> grabs;
    std::vector<int32_t> feedKinds;
};
