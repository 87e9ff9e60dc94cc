// Mutates in a room: hunting, crawling on a lost leg, dying by bearing, fed on and harpooned.
#include "tests/core/creatures/MutateFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "support/angles.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/mutatewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using M = CMutate;
constexpr float kFrame = 1.0f / 30.0f;

class MutateSceneTest : public MutateFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        MutateFixture::TearDown();
    }

    // One room 64 across and 80 long with a navigation lattice 4 apart, and a mission of every
    // registered class holding three mutates ("Hunter", "Fed", "Hooked") written at block version v.
    void loadScene(const int32_t version = M::kVersion) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        for (auto& [name, classVersion] : mission.classes) {
            if (name == "CMutate") {
                classVersion = version;
            }
        }
        for (const char* const name : {"Hunter", "Fed", "Hooked"}) {
            missionwriter::CBlock lines;
            missionwriter::defaultEnemyLines(lines);
            missionwriter::mutateProps(lines, version, missionwriter::SMutateProps{});
            missionwriter::addActor(mission, "CMutate", name, lines);
        }
        creaturescene::loadMission(mission);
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
    CMutate& sceneMutate(const char* const name, const CVector& at, const float yaw = 0.0f) {
        CMutate* const m = creaturescene::setUpMissionActor<CMutate>(name, at, yaw);
        EXPECT_NE(m, nullptr);
        m->onGround = 1;
        return *m;
    }
    // The hero the mutates hunt: a victim that records each blow.
    TestVictim& hero(const CVector& at) {
        TestVictim& victim = prey<TestVictim>(at);
        victim.hitPoints = 100000.0f;
        gHeroes[0] = &victim;
        gNumHeroes = 1;
        return victim;
    }
};

// It sees her, closes in and strikes: each swing hits her at most once, with the amounts of its
// attack state, type 100, "kick1.wav" on the hit and a new serial per swing.
TEST_F(MutateSceneTest, ItHuntsAndStrikesOncePerSwing) {
    loadScene();
    CMutate& m = sceneMutate("Hunter", CVector{32.0f, 0.0f, 10.0f});
    m.aggression = 1.0f;
    TestVictim& her = hero(CVector{33.0f, 0.0f, 50.0f});
    bool chased = false;
    bool attacked = false;
    int32_t swings = 0;
    std::vector<int32_t> swingStates;
    uint32_t lastSerial = m.attackSerial;
    for (int32_t frame = 0; frame < 900; ++frame) {
        m.process(kFrame);
        her.process(kFrame);
        chased = chased || m.goal == kGoalChase;
        attacked = attacked || m.goal == kGoalAttack;
        const int32_t state = m.currentState();
        // Each swing carries a serial of its own.
        if (m.attackSerial != lastSerial && state >= M::kStateRightStrike && state <= M::kStateHeavyStrike) {
            ++swings;
            swingStates.push_back(state);
            lastSerial = m.attackSerial;
        }
    }
    EXPECT_EQ(m.victimInfo.victim, &her);
    EXPECT_TRUE(chased);
    EXPECT_TRUE(attacked);
    ASSERT_GT(swings, 2);
    ASSERT_FALSE(her.blows.empty());
    EXPECT_LE(static_cast<int32_t>(her.blows.size()), swings) << "one hit per swing at most";
    std::set<uint32_t> serials;
    for (const SDamageInfo& blow : her.blows) {
        EXPECT_EQ(blow.source, &m);
        EXPECT_EQ(blow.damageType, 100);
        const bool left = blow.amount >= 40.0f && blow.amount <= 55.0f;
        const bool right = blow.amount >= 65.0f && blow.amount <= 75.0f;
        const bool heavy = blow.amount >= 115.0f && blow.amount <= 120.0f;
        EXPECT_TRUE(left || right || heavy) << blow.amount;
        serials.insert(blow.serial);
    }
    EXPECT_EQ(serials.size(), her.blows.size()) << "a new serial each swing";
    EXPECT_EQ(playedCount("kick1.wav"), static_cast<int32_t>(her.blows.size()));
    EXPECT_GE(playedCount("mutant-s??.wav"), 1);
    EXPECT_GE(m.attackTimer, 0.0f);
}

// A blade takes its shin: it drops, crawls, bleeds to death on the ground and leaves one blood pool.
// With the blood switch off the same blade takes nothing.
TEST_F(MutateSceneTest, ALostLegMakesItCrawlAndBleedToDeathLeavingOnePool) {
    loadScene();
    CMutate& m = sceneMutate("Hunter", CVector{32.0f, 0.0f, 10.0f});
    gGame->bloodFlag = 0;
    SDamageInfo blade;
    blade.damageType = kDamageBlade;
    blade.amount = 1.0f;
    blade.hitPart = m.partIndex[M::kPartRShin];
    blade.severChance = 1.0f;
    blade.direction = CVector{1.0f, 2.0f, 0.0f};
    m.takeDamage(blade);
    EXPECT_TRUE(missingParts(m).empty()) << "no blood, no severing";
    gGame->bloodFlag = 1;
    SDamageInfo again = blade;
    again.serial = newDamageSerial();
    m.takeDamage(again);
    EXPECT_FALSE(m.hasPart(M::kPartRShin));

    bool crawled = false;
    bool down = false;
    int32_t frames = 0;
    for (; frames < 600 && !(m.deathState() == 2 && m.poolMe != 0); ++frames) {
        m.process(kFrame);
        crawled = crawled || m.currentState() == M::kStateCrawl;
        down = down || m.currentState() == M::kStateDown;
    }
    EXPECT_TRUE(crawled);
    EXPECT_TRUE(down);
    EXPECT_EQ(m.deathState(), 2);
    EXPECT_EQ(m.woundLevel(), 2);
    EXPECT_GT(frames, 60) << "a wounded mutate takes seconds to bleed out";
    for (int32_t frame = 0; frame < 60; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u) << "one blood pool";
    EXPECT_EQ(m.currentState(), 26) << "died on the ground";
}

// Shot from its left it reacts by that side, and the killing shot from behind drops it by the
// back; it leaves one pool.
TEST_F(MutateSceneTest, ItReactsAndDiesByTheBearingOfTheBlow) {
    loadScene();
    CMutate& m = sceneMutate("Hunter", CVector{32.0f, 0.0f, 10.0f});
    TestVictim& left = prey<TestVictim>(CVector{24.0f, 0.0f, 10.0f});
    TestVictim& behind = prey<TestVictim>(CVector{32.0f, 0.0f, 2.0f});
    SDamageInfo shot;
    shot.damageType = kDamageBullet;
    shot.amount = 10.0f;
    shot.hitPart = m.partIndex[M::kPartLShin];
    shot.source = &left;
    m.takeDamage(shot);
    m.process(kFrame);
    EXPECT_EQ(m.currentState(), M::kStateHitLeft);
    for (int32_t frame = 0; frame < 30; ++frame) {
        m.process(kFrame);
    }
    // Behind it as it now faces.
    m.localToWorld(behind.position, CVector{0.0f, 0.0f, -8.0f});
    SDamageInfo kill;
    kill.damageType = kDamageBullet;
    kill.amount = 500.0f;
    kill.hitPart = m.partIndex[M::kPartHead2];
    kill.source = &behind;
    m.takeDamage(kill);
    for (int32_t frame = 0; frame < 60; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(m.currentState(), 22) << "dead after the fall backward";
    EXPECT_EQ(gore.pools.size(), 1u);
    EXPECT_EQ(playedCount("mutant-die-a-"), 1);
}

// The heroine's feeding code sends the steps: offer, mount, suck three times while the mount
// transform follows the pelvis, the struggle falls from level 3 to 2, and the release kills the
// drained mutate.
TEST_F(MutateSceneTest, TheHeroineFeedsOnASecondMutateThroughEveryStep) {
    loadScene();
    CMutate& m = sceneMutate("Fed", CVector{20.0f, 0.0f, 30.0f}, 1.0f);
    TestVictim& her = prey<TestVictim>(CVector{20.0f, 0.0f, 27.0f});
    m.maxHitPoints = 100.0f;
    m.hitPoints = 100.0f;
    SFeedFields io;
    io.fromBehind = 1;
    io.yawChange = 0.1f;
    ASSERT_TRUE(feed(m, 0, io, &her));
    io.drain = 40.0f;
    feed(m, 1, io, &her);
    ASSERT_EQ(io.mountAccepted, 1);
    EXPECT_EQ(io.standingMountFlag, 1);
    for (int32_t frame = 0; frame < 3; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(m.currentState(), M::kStateMounted);
    const CVector mountAt = io.alignPosition;
    EXPECT_GT(mountAt.y, 2.0f) << "on the pelvis";
    EXPECT_LT((mountAt - m.position).length(), 4.0f);
    ASSERT_TRUE(feed(m, 3, io, &her));
    EXPECT_EQ(m.feedLevel, 3);
    const std::vector<int32_t> levels = [&] {
        std::vector<int32_t> seen;
        for (int32_t step = 0; step < 2; ++step) {
            for (int32_t frame = 0; frame < 30; ++frame) {
                m.process(kFrame);
            }
            feed(m, 4 + step, io, &her);
            seen.push_back(m.feedLevel);
        }
        return seen;
    }();
    EXPECT_EQ(levels.back(), 2) << "the struggle runs down";
    EXPECT_LE(m.hitPoints, 0.0f);
    EXPECT_EQ(m.deathState(), 0) << "still held";
    feed(m, 7, io, &her);
    for (int32_t frame = 0; frame < 45; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(m.deathState(), 2) << "released drained: dead";
    EXPECT_FLOAT_EQ(m.feedStruggle, 0.0f);
}

// The harpoon holds a third one: query, caught from the front, dragged toward her, struck, torn at
// a hand (a weak mutate always loses it) and released to its hit reaction.
TEST_F(MutateSceneTest, TheHeroineHarpoonsAThirdMutate) {
    loadScene();
    CMutate& m = sceneMutate("Hooked", CVector{40.0f, 0.0f, 20.0f});
    TestVictim& her = prey<TestVictim>(CVector{40.0f, 0.0f, 40.0f});
    SHarpoonExchange io;
    ASSERT_TRUE(harpoon(m, 0, io, &her));
    EXPECT_GT(io.point.y, 3.0f) << "held at the upper spine";
    io.angles = CVector{0.0f, 0.0f, 0.0f};
    harpoon(m, 1, io, &her);
    EXPECT_EQ(m.harpoonSide, 1);
    const float start = m.position.z;
    for (int32_t frame = 0; frame < 20; ++frame) {
        io.pull = CVector{0.0f, 0.0f, 0.5f};
        harpoon(m, 2, io, &her);
        m.process(kFrame);
    }
    EXPECT_GT(m.position.z, start + 5.0f) << "dragged toward her";
    EXPECT_EQ(m.currentState(), M::kStateDraggedFront);
    harpoon(m, 4, io, &her);
    m.process(kFrame);
    EXPECT_EQ(m.currentState(), M::kStateStruckFront);
    m.hitPoints = 50.0f;
    io.part = m.partIndex[M::kPartLHand];
    harpoon(m, 6, io, &her);
    EXPECT_NE(io.severedPart, nullptr);
    EXPECT_FALSE(m.hasPart(M::kPartLTent3));
    harpoon(m, 5, io, &her);
    m.process(kFrame);
    EXPECT_EQ(m.currentState(), M::kStateHitFront);
}

// Old mission blocks load into the scene as well.
TEST_F(MutateSceneTest, EveryBlockVersionLoadsIntoTheMission) {
    for (int32_t version = 1; version <= M::kVersion; ++version) {
        SCOPED_TRACE(version);
        loadScene(version);
        CMutate& m = sceneMutate("Fed", CVector{20.0f, 0.0f, 30.0f});
        m.process(kFrame);
        EXPECT_EQ(m.deathState(), 0);
        gMission.freeMemory();
    }
}

}  // namespace
