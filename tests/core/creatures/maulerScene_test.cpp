// The mauler in a room: chasing and punching, breaking through a wall, and dying.
#include "tests/core/creatures/MaulerFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "support/angles.h"
#include "tools/mission/maulerwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using M = CMauler;
constexpr float kFrame = 1.0f / 30.0f;

class MaulerSceneTest : public MaulerFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        MaulerFixture::TearDown();
    }

    // The mauler from a mission of every registered class at its current version (its block at
    // version 1 with a guard distance of 50 that set-up raises to 300), in the open room or the
    // walled one, standing at the point and facing +z.
    CMauler& missionMauler(const bool walled, const CVector& at) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
        missionwriter::SEnemyProps enemy;
        enemy.guardDistance = 50.0f;
        missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
        missionwriter::maulerProps(lines, M::kVersion, missionwriter::SMaulerProps{});
        missionwriter::addActor(mission, "CMauler", "Mauler", lines);
        creaturescene::loadMission(mission);
        loadRooms(walled);
        CMauler* const m = creaturescene::setUpMissionActor<CMauler>("Mauler", at);
        EXPECT_NE(m, nullptr);
        return *m;
    }
};

// In the open room it sees her, chases her, and punches from 3.3 to 8 units away: one hit of 200
// to 300 per swing, and now and then a laugh.
TEST_F(MaulerSceneTest, InTheOpenItChasesAndPunchesOncePerSwing) {
    CMauler& m = missionMauler(false, CVector{32.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(m.guardDistance, 300.0f);
    TestVictim& her = hero(CVector{34.0f, 0.0f, 60.0f});
    bool chased = false;
    bool attacked = false;
    int32_t swings = 0;
    int32_t laughs = 0;
    float nearest = 1e9f;
    int32_t previous = m.currentState();
    for (int32_t frame = 0; frame < 900; ++frame) {
        m.process(kFrame);
        chased = chased || m.goal == kGoalChase;
        attacked = attacked || m.goal == kGoalAttack;
        const int32_t state = m.currentState();
        if (state != previous && state >= M::kStatePunchFirst && state <= M::kStatePunchLast) {
            ++swings;
            const float distance = horizontalDistance(m.position, her.position);
            EXPECT_GE(distance, 3.3f - 0.5f) << "a swing starts from 3.3 to 8 away";
            EXPECT_LE(distance, 8.0f + 0.5f);
        }
        laughs += state != previous && state == M::kStateLaugh ? 1 : 0;
        nearest = std::min(nearest, horizontalDistance(m.position, her.position));
        previous = state;
    }
    EXPECT_EQ(m.victimInfo.victim, &her);
    EXPECT_TRUE(chased);
    EXPECT_TRUE(attacked);
    EXPECT_GE(nearest, 3.0f) << "its bulk keeps it off her";
    ASSERT_GT(swings, 3);
    ASSERT_FALSE(her.blows.empty());
    EXPECT_LE(static_cast<int32_t>(her.blows.size()), swings) << "one hit per swing at most";
    for (const SDamageInfo& blow : her.blows) {
        EXPECT_EQ(blow.source, &m);
        EXPECT_EQ(blow.damageType, 110);
        EXPECT_GE(blow.amount, 200.0f);
        EXPECT_LE(blow.amount, 300.0f);
    }
    for (size_t i = 1; i < her.blows.size(); ++i) {
        EXPECT_NE(her.blows[i].serial, her.blows[i - 1].serial);
    }
    EXPECT_GE(playedCount("soldier-punch?.wav @ 6 * .5"), static_cast<int32_t>(her.blows.size()));
    EXPECT_GT(laughs, 0);
    EXPECT_EQ(playedCount("mauler_laugh.wav @ 3"), laughs);
}

// Behind the wall it cannot reach her: it goes breaking something, walks to the way point named
// "WayPoint*" nearest to her on its side and bashes there with its sounds, shaking a view 84 units
// away.
TEST_F(MaulerSceneTest, BehindTheWallItBreaksThroughAtTheMatchingWayPointNearestHer) {
    CMauler& m = missionMauler(true, CVector{32.0f, 0.0f, 24.0f});
    TestVictim& her = hero(CVector{34.0f, 0.0f, 56.0f});
    CWayPoint& first = wayPoint("WayPoint1", CVector{18.0f, 0.0f, 37.0f});
    CWayPoint& second = wayPoint("waypoint2", CVector{38.0f, 0.0f, 37.0f});
    CWayPoint& other = wayPoint("DoorMark", CVector{34.0f, 0.0f, 38.0f});
    viewAt(second.position, 84.0f);
    bool breaking = false;
    bool bashed = false;
    float shake = 0.0f;
    for (int32_t frame = 0; frame < 450 && !bashed; ++frame) {
        m.process(kFrame);
        breaking = breaking || m.goal == kGoalBreaking;
        if (m.bashWayPoint() != nullptr) {
            EXPECT_EQ(m.bashWayPoint(), &second);
        }
        if (m.currentState() == M::kStatePunchBoth) {
            bashed = true;
            EXPECT_LE(horizontalDistance(m.position, second.position), 2.5f) << "at the way point";
        }
    }
    ASSERT_TRUE(breaking);
    ASSERT_TRUE(bashed);
    for (int32_t frame = 0; frame < 20; ++frame) {
        m.process(kFrame);
        shake = std::max(shake, gCameraViews[0].shakeTime);
    }
    EXPECT_EQ(m.victimInfo.victim, &her);
    EXPECT_EQ(playedCount("bust-door.wav @ 3"), 2) << "both bash slots";
    EXPECT_GT(shake, 0.0f) << "the view 84 away shook";
    EXPECT_TRUE(her.blows.empty()) << "nothing reaches through the wall";
    (void)first;
    (void)other;
}

// Blows in the scene: bullets take one point, blades at most 50; a torso hit flinches at most once
// in two to three seconds, an arm hit never; the killing blow from its left front falls by that
// band and the body pools once and lies still. A hero 301 away is left alone meanwhile.
TEST_F(MaulerSceneTest, ItShrugsOffBlowsDiesByTheBandAndPoolsOnce) {
    CMauler& m = missionMauler(false, CVector{32.0f, 0.0f, 10.0f});
    TestVictim& far = hero(CVector{32.0f, 0.0f, 311.0f});
    const auto blowFrom = [&](const float yaw, const int32_t part, const float amount, const int32_t type) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        d.hitPart = m.partIndex[part];
        d.hitPoint = CVector{std::sin(yaw) * 3.0f, 4.0f, std::cos(yaw) * 3.0f};
        m.takeDamage(d);
        return d;
    };
    int32_t flinches = 0;
    int32_t previous = m.currentState();
    float hitPoints = m.hitPoints;
    for (int32_t frame = 0; frame < 90; ++frame) {
        const SDamageInfo shot = blowFrom(kPi, M::kPartTorso, 30.0f, kDamageBullet);
        EXPECT_FLOAT_EQ(m.hitPoints, hitPoints - 1.0f);
        EXPECT_EQ(shot.dealtAmount, 1.0f);
        hitPoints = m.hitPoints;
        m.process(kFrame);
        const int32_t state = m.currentState();
        flinches += state != previous && state == M::kStateHitBehind ? 1 : 0;
        previous = state;
    }
    EXPECT_GE(flinches, 1);
    EXPECT_LE(flinches, 2) << "three seconds of shots";
    for (int32_t frame = 0; frame < 30; ++frame) {
        const SDamageInfo cut = blowFrom(0.0f, M::kPartRArm, 80.0f, kDamageBlade);
        EXPECT_EQ(cut.dealtAmount, 50.0f);
        m.process(kFrame);
        const int32_t state = m.currentState();
        EXPECT_FALSE(state >= M::kStateHeavyHitFirst && state <= M::kStateReactionLast && state != previous)
            << "an arm hit never flinches";
        previous = state;
    }
    EXPECT_EQ(m.victimInfo.victim, nullptr) << "the hero 301 away is ignored";

    m.hitPoints = 40.0f;
    blowFrom(-kPi / 2.0f, M::kPartLArm, 60.0f, kDamageBlade);
    EXPECT_EQ(m.desiredState, M::kStateDyingLeft);
    for (int32_t frame = 0; frame < 60; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(m.currentState(), M::kStateDyingLeft + 4);
    EXPECT_EQ(m.deathState(), 2);
    ASSERT_EQ(gore.pools.size(), 1u);
    const CVector lying = m.position;
    for (int32_t frame = 0; frame < 30; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u);
    EXPECT_FLOAT_EQ(m.position.y, lying.y);
    (void)far;
}

}  // namespace
