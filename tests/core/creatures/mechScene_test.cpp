// The mech in a mission: hunting and firing under its AI, driven by buttons, shot apart.
#include "tests/core/creatures/MechFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "core/world/portpath.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "tools/mission/mechwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using M = CMech;
constexpr float kFrame = 1.0f / 30.0f;

class MechSceneTest : public MechFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        MechFixture::TearDown();
    }

    // The mech from a mission of every registered class at its current version (its block at
    // version 4 with a guard distance of 50 that set-up raises to 400), standing at the point and
    // facing +z.
    CMech& missionMech(const CVector& at, const int32_t mode = 0) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        missionwriter::CBlock lines;
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        // The block stores the mech's own hit points, as its class gave them.
        missionwriter::SCharacterProps character;
        character.hitPoints = M::kHitPoints;
        character.maxHitPoints = M::kHitPoints;
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, character);
        missionwriter::SEnemyProps enemy;
        enemy.guardDistance = 50.0f;
        missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
        missionwriter::SMechProps props;
        props.mechMode = mode;
        missionwriter::mechProps(lines, M::kVersion, props);
        missionwriter::addActor(mission, "CMech", "Mech", lines);
        creaturescene::loadMission(mission);
        loadHall();
        CMech* const m = creaturescene::setUpMissionActor<CMech>("Mech", at);
        EXPECT_NE(m, nullptr);
        m->linkIntoWorld();
        return *m;
    }
};

// Under its AI it finds her, turns its torso toward her, stands to fire within 100, spins the
// chaingun up and fires it, fires one rocket and rests its arm through the reload, lobs grenades
// whose arcs pass, and hands her to an ally.
TEST_F(MechSceneTest, UnderItsAiItFindsHerTurnsAndFiresEveryWeapon) {
    CMech& m = missionMech(CVector{32.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(m.guardDistance, 400.0f);
    EXPECT_EQ(m.mechMode, 0);
    TestVictim& her = victim(CVector{20.0f, 0.0f, 70.0f}, true);
    CMech& ally = mech(CVector{56.0f, 0.0f, 10.0f}, 0.0f, "Ally");
    sounds.keepPlaying = true;
    bool attacked = false;
    float firstRocket = -1.0f;
    float secondRocket = -1.0f;
    bool restedDuringReload = true;
    for (int32_t frame = 0; frame < 300; ++frame) {
        m.process(kFrame);
        attacked = attacked || m.goal == kGoalAttack;
        const float t = static_cast<float>(frame) * kFrame;
        const int32_t rockets = static_cast<int32_t>(std::count_if(
            fire.bullets.begin(), fire.bullets.end(), [](const MechFireRecorder::SShot& s) { return s.hit.damageType == 111; }));
        if (rockets >= 1 && firstRocket < 0.0f) {
            firstRocket = t;
        }
        if (rockets >= 2 && secondRocket < 0.0f) {
            secondRocket = t;
        }
        if (firstRocket >= 0.0f && secondRocket < 0.0f && m.weapons[M::kRocketPod].reloadTimer > 0.0f) {
            restedDuringReload = restedDuringReload &&
                                 m.weapons[M::kRocketPod].targetRotation.w == m.weapons[M::kRocketPod].restRotation.w;
        }
    }
    EXPECT_EQ(m.victimInfo.victim, &her);
    EXPECT_TRUE(attacked);
    EXPECT_NEAR(m.position.z, 10.0f, 5.0f) << "it stood to fire";
    const float yaw = std::atan2(her.position.x - m.position.x, her.position.z - m.position.z);
    EXPECT_NEAR(m.torsoYaw, yaw, 0.1f) << "the torso turned to her";
    EXPECT_GT(playedCount("mech-rotate-torso.wav"), 0);
    EXPECT_GT(playedCount("chaingun-start.wav"), 0);
    const int32_t chaingun = static_cast<int32_t>(std::count_if(
        fire.bullets.begin(), fire.bullets.end(), [](const MechFireRecorder::SShot& s) { return s.hit.damageType == 101; }));
    EXPECT_GT(chaingun, 20);
    ASSERT_GE(firstRocket, 0.0f);
    ASSERT_GE(secondRocket, 0.0f);
    EXPECT_GE(secondRocket - firstRocket, 4.0f) << "a 4 s reload between rockets";
    EXPECT_TRUE(restedDuringReload);
    EXPECT_FALSE(fire.grenades.empty()) << "grenades whose arcs pass";
    for (const DebrisRecorder::SGrenade& g : fire.grenades) {
        EXPECT_TRUE(std::isfinite(g.velocity.x) && std::isfinite(g.velocity.y) && std::isfinite(g.velocity.z));
    }
    EXPECT_EQ(ally.victimInfo.victim, &her) << "handed to its ally";
    EXPECT_TRUE(rumbles().empty());
}

// A victim 10 or less away sends it evading; a hardened mech hunts the heroine alone.
TEST_F(MechSceneTest, TooCloseItEvadesAndAHardenedMechHuntsHerAlone) {
    CMech& m = missionMech(CVector{32.0f, 0.0f, 30.0f}, 1);
    EXPECT_EQ(m.mechMode, 1);
    // Every navigation cell may serve as a firing position.
    for (int32_t i = 0; i < gPathCellCount; ++i) {
        gPathCells[i].flags |= kPathCellKind1 | 64;
    }
    victim(CVector{10.0f, 0.0f, 50.0f});
    TestVictim& her = victim(CVector{32.0f, 0.0f, 38.0f}, true);
    bool evading = false;
    float farthest = 0.0f;
    for (int32_t frame = 0; frame < 60; ++frame) {
        m.process(kFrame);
        evading = evading || m.goal == kGoalEvading;
        farthest = std::max(farthest, (m.position - her.position).length());
        EXPECT_TRUE(m.victimInfo.victim == nullptr || m.victimInfo.victim == &her);
    }
    EXPECT_TRUE(evading);
    EXPECT_GT(farthest, 9.0f) << "it moved off toward its firing position";
}

// Driven by its player it walks, turns its torso, tilts its guns and fires by buttons with rumble.
TEST_F(MechSceneTest, DrivenItWalksTurnsTiltsAndFiresByButtonsWithRumble) {
    CMech& m = missionMech(CVector{32.0f, 0.0f, 10.0f});
    victim(CVector{20.0f, 0.0f, 80.0f});
    m.playerIndex = 0;
    gHeroes[0] = &m;
    gNumHeroes = 1;
    sounds.keepPlaying = true;
    const auto frames = [&](const int32_t count, const SCharacterControls& pad) {
        for (int32_t i = 0; i < count; ++i) {
            m.controls = pad;
            m.process(kFrame);
        }
    };
    SCharacterControls pad;
    pad.forward = 1.0f;
    frames(30, pad);
    EXPECT_EQ(m.aiInControl, 0);
    EXPECT_GT(m.position.z, 12.0f) << "it walked";
    pad = SCharacterControls{};
    pad.turn = 1.0f;
    pad.look = 1.0f;
    frames(15, pad);
    EXPECT_GT(m.torsoYaw, 0.2f);
    EXPECT_GT(m.viewPitch, 0.5f);
    EXPECT_GT(static_cast<int32_t>(sounds.unplaced.size()), 0) << "the player's mech plays unplaced";
    EXPECT_NE(std::find(sounds.unplaced.begin(), sounds.unplaced.end(), "mech-rotate-torso.wav"),
              sounds.unplaced.end());
    pad = SCharacterControls{};
    pad.buttons[M::kButtonChaingun].state = 1;
    frames(45, pad);
    EXPECT_FALSE(fire.bullets.empty());
    EXPECT_NE(std::find_if(rumbles().begin(), rumbles().end(), [](const SRumble& r) { return r.type == 15; }),
              rumbles().end());
    pad = SCharacterControls{};
    pad.buttons[M::kButtonRocket].state = 1;
    pad.buttons[M::kButtonGrenade].state = 1;
    frames(1, pad);
    EXPECT_NE(std::find_if(rumbles().begin(), rumbles().end(), [](const SRumble& r) { return r.type == 18; }),
              rumbles().end());
    EXPECT_NE(std::find_if(rumbles().begin(), rumbles().end(), [](const SRumble& r) { return r.type == 16; }),
              rumbles().end());
    EXPECT_EQ(fire.grenades.size(), 1u);
}

// Hits are scaled by code, armour comes off with sparking stumps, a torso blow-out wrecks it, one
// death explosion follows, then silence.
TEST_F(MechSceneTest, ShotApartItWrecksExplodesOnceAndFallsSilent) {
    CMech& m = missionMech(CVector{32.0f, 0.0f, 30.0f});
    TestVictim& shooter = victim(CVector{32.0f, 0.0f, 90.0f});
    sounds.keepPlaying = true;
    gGame->allowEnemyAttackFlag = 0;
    m.process(kFrame);
    SDamageInfo bullet;
    bullet.amount = 40.0f;
    bullet.damageType = 101;
    bullet.damageCode = 11;
    bullet.source = &shooter;
    m.takeDamage(bullet);
    EXPECT_FLOAT_EQ(bullet.dealtAmount, 10.0f);
    SDamageInfo rocket;
    rocket.amount = 150.0f;
    rocket.damageType = 111;
    rocket.hitPart = m.partIndex[M::kPartLight];
    rocket.source = &shooter;
    m.takeDamage(rocket);
    EXPECT_FALSE(m.hasPart(M::kPartLight));
    for (int32_t frame = 0; frame < 10; ++frame) {
        m.process(kFrame);
    }
    EXPECT_FALSE(fire.pieces.empty()) << "the stump sparks";
    EXPECT_EQ(m.deathState(), 0);
    SDamageInfo blast;
    blast.amount = 200.0f;
    blast.damageCode = 10;
    blast.hitPart = m.partIndex[M::kPartTorso2];
    blast.source = &shooter;
    m.takeDamage(blast);
    EXPECT_FALSE(m.hasPart(M::kPartTorso1));
    for (int32_t frame = 0; frame < 120; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(m.deathState(), 2);
    EXPECT_EQ(m.hitPoints, 0.0f);
    EXPECT_EQ(m.woundLevel(), 3);
    EXPECT_EQ(fire.blastsOfSize(20.0f), 1) << "one death explosion";
    EXPECT_EQ(playedCount("mech-engine-off.wav"), 1);
    for (int32_t i = 0; i < M::kSoundCount; ++i) {
        if (i != M::kSoundEngineOff) {
            EXPECT_EQ(m.sounds[i], 0) << "stopped: " << i;
        }
    }
    const size_t played = sounds.played.size();
    for (int32_t frame = 0; frame < 30; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(sounds.played.size(), played) << "silence";
}

}  // namespace
