// The queen and her maraisreqs in a mission: the reveal, breeding, hunting, regrowth and death.
#include "tests/core/creatures/MaraisreqFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainchar.h"
#include "support/angles.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using R = CMaraisreq;
using Q = CQueen;
constexpr float kFrame = 1.0f / 30.0f;

// The heroine they hunt: a main character (hostile to them by her class) that records each blow
// once per serial and never dies.
class SceneHeroine : public CMainCharacter {
public:
    std::vector<SDamageInfo> blows;
    void takeDamage(SDamageInfo& damage) override {
        if (damage.serial == lastDamageSerialSeen) {
            damage.dealtAmount = 0.0f;
            return;
        }
        lastDamageSerialSeen = damage.serial;
        damage.dealtAmount = damage.amount;
        blows.push_back(damage);
    }
    int32_t deathState() override { return 0; }
};

// A mission of every registered class with a queen, two pooled maraisreqs and one placed (a large
// one when asked), in one open room 128 across and 128 long with a navigation lattice 4 apart.
class MaraisreqSceneTest : public MaraisreqFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        gEventList->setPersistentEvent("RevealQueen", false);
        MaraisreqFixture::TearDown();
    }

    void loadScene(const bool bigHunter) {
        missionwriter::SMission mission = creaturescene::everyClassMission("hall");
        const auto enemyLines = [] {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
            missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
            missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
            return lines;
        };
        {
            missionwriter::CBlock lines = enemyLines();
            missionwriter::queenProps(lines, Q::kVersion, missionwriter::SQueenProps{});
            missionwriter::addActor(mission, "CQueen", "queen", lines);
        }
        for (const char* name : {"young1", "young2", "hunter"}) {
            missionwriter::CBlock lines = enemyLines();
            missionwriter::SMaraisreqProps props;
            if (bigHunter && std::string(name) == "hunter") {
                props.modelName = "marai_big.dfm";
            }
            missionwriter::maraisreqProps(lines, R::kVersion, props);
            missionwriter::addActor(mission, "CMaraisreq", name, lines);
        }
        creaturescene::loadMission(mission);

        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 4.0f;
        levelbuilder::SRoomPlan room;
        room.name = "hall";
        room.box = {{0.0f, 0.0f, 0.0f}, {128.0f, 40.0f, 128.0f}};
        plan.rooms.push_back(room);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }
    SceneHeroine& heroine(const CVector& at) {
        SceneHeroine& her = prey<SceneHeroine>(at);
        gHeroes[0] = &her;
        gNumHeroes = 1;
        return her;
    }
    // A pooled maraisreq waits dormant in the mission for a birth.
    static void pool(const char* const name) {
        CMaraisreq* const young = castActor<CMaraisreq>(gMission.findActor(name));
        ASSERT_NE(young, nullptr);
        young->spawnType = 2;
        gMission.activateActor(young, false);
    }
};

// The hidden queen keeps her body hidden until the command text reveals her; she then gives birth
// while fewer than two maraisreqs live, at most once in 10 to 15 s, the young born in their birth
// motion at her belly; a lost neck part kills her and leaves one blood pool.
TEST_F(MaraisreqSceneTest, TheQueenWaitsIsRevealedBreedsAndDies) {
    loadScene(false);
    pool("young1");
    pool("young2");
    gMission.activateActor(gMission.findActor("hunter"), false);
    CQueen* const q = creaturescene::setUpMissionActor<CQueen>("queen", CVector{64.0f, 0.0f, 30.0f});
    ASSERT_NE(q, nullptr);
    SceneHeroine& her = heroine(CVector{64.0f, 0.0f, 52.0f});

    for (int32_t frame = 0; frame < 60; ++frame) {
        q->process(kFrame);
        ASSERT_FALSE(q->hasPart(Q::kPartTorso)) << frame;
    }
    EXPECT_FALSE(q->revealed);
    EXPECT_LT(gEventList->findPersistentEvent("RevealQueen"), 0);

    EXPECT_EQ(gEventList->runCommandList("revealQueen(nobody)"), 1) << "naming no queen does nothing";
    EXPECT_FALSE(q->revealed);
    gEventList->runCommandList("revealQueen(queen)");
    EXPECT_TRUE(q->revealed);
    EXPECT_GE(gEventList->findPersistentEvent("RevealQueen"), 0);

    std::vector<float> births;
    std::vector<CMaraisreq*> young;
    for (int32_t frame = 0; frame < 40 * 30; ++frame) {
        q->process(kFrame);
        for (const char* name : {"young1", "young2"}) {
            CMaraisreq* const m = castActor<CMaraisreq>(gMission.findActor(name));
            if (m != nullptr && m->createStatus == CREATE_LIVE &&
                std::find(young.begin(), young.end(), m) == young.end()) {
                young.push_back(m);
                births.push_back(static_cast<float>(frame) * kFrame);
                EXPECT_LT((m->position - q->position).length(), 20.0f) << "born at her belly";
            }
        }
        for (CMaraisreq* const m : young) {
            m->process(kFrame);
        }
        her.position = CVector{64.0f, 0.0f, 52.0f};
    }
    EXPECT_TRUE(q->hasPart(Q::kPartTorso));
    ASSERT_EQ(births.size(), 2u);
    EXPECT_GE(births[1] - births[0], 10.0f);
    EXPECT_GE(playedCount("queen-birth"), 2);

    const size_t poolsBefore = gore.pools.size();
    cut(*q, Q::kPartNeck1);
    for (int32_t frame = 0; frame < 60; ++frame) {
        q->process(kFrame);
    }
    EXPECT_EQ(q->deathState(), 2);
    EXPECT_EQ(gore.pools.size(), poolsBefore + 1) << "one pool under her";
}

// A maraisreq hunts her and strikes once per swing; a cut leg makes it limp and grows back over the
// table's time; a head cut kills it.
TEST_F(MaraisreqSceneTest, AMaraisreqHuntsStrikesRegrowsAndDiesByItsHead) {
    loadScene(false);
    gMission.activateActor(gMission.findActor("queen"), false);
    CMaraisreq* const m = creaturescene::setUpMissionActor<CMaraisreq>("hunter", CVector{64.0f, 0.0f, 20.0f});
    ASSERT_NE(m, nullptr);
    SceneHeroine& her = heroine(CVector{64.0f, 0.0f, 60.0f});
    bool chased = false;
    for (int32_t frame = 0; frame < 30 * 20 && her.blows.empty(); ++frame) {
        m->process(kFrame);
        chased = chased || m->goal == kGoalChase;
    }
    EXPECT_TRUE(chased);
    ASSERT_FALSE(her.blows.empty());
    std::vector<uint32_t> serials;
    for (const SDamageInfo& blow : her.blows) {
        EXPECT_EQ(std::count(serials.begin(), serials.end(), blow.serial), 0) << "once per swing";
        serials.push_back(blow.serial);
    }

    // The front-right leg cut at its middle: limping, then whole again after 20 s.
    gGame->gratuitousDismemberment = 1;
    SDamageInfo cutLeg;
    cutLeg.damageType = kDamageBlade;
    cutLeg.amount = 1.0f;
    cutLeg.hitPart = m->partIndex[R::kPartFrLeg2];
    m->hitPoints = 1000.0f;
    m->maxHitPoints = 1000.0f;
    m->takeDamage(cutLeg);
    gGame->gratuitousDismemberment = 0;
    EXPECT_FALSE(m->hasPart(R::kPartFrLeg2));
    m->process(kFrame);
    EXPECT_EQ(m->woundLevel(), 1);
    for (int32_t frame = 0; frame < 21 * 30; ++frame) {
        m->process(kFrame);
        her.position = CVector{64.0f, 0.0f, 90.0f};
    }
    EXPECT_EQ(m->woundLevel(), 0);
    EXPECT_TRUE(m->hasPart(R::kPartFrLeg2));
    EXPECT_TRUE(m->hasPart(R::kPartFrLeg3));

    gGame->gratuitousDismemberment = 1;
    SDamageInfo head;
    head.damageType = kDamageBlade;
    head.amount = 1.0f;
    head.hitPart = m->partIndex[R::kPartHead];
    m->takeDamage(head);
    gGame->gratuitousDismemberment = 0;
    for (int32_t frame = 0; frame < 60; ++frame) {
        m->process(kFrame);
    }
    EXPECT_EQ(m->deathState(), 2);
}

// The large variant leaps at her from afar; a dormant one bursts out when harpooned.
TEST_F(MaraisreqSceneTest, TheLargeOneLeapsAndADormantOneBursts) {
    loadScene(true);
    gMission.activateActor(gMission.findActor("queen"), false);
    CMaraisreq* const big = creaturescene::setUpMissionActor<CMaraisreq>("hunter", CVector{64.0f, 0.0f, 20.0f});
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->bigVariant, 1);
    heroine(CVector{64.0f, 0.0f, 60.0f});
    bool leapt = false;
    for (int32_t frame = 0; frame < 30 * 10 && !leapt; ++frame) {
        big->process(kFrame);
        leapt = big->currentState() == R::kStateLeapStart || big->currentState() == R::kStateLeapFlight;
    }
    EXPECT_TRUE(leapt);

    CMaraisreq* const sleeper = creaturescene::setUpMissionActor<CMaraisreq>("young1", CVector{20.0f, 0.0f, 100.0f});
    ASSERT_NE(sleeper, nullptr);
    sleeper->dormant = 1;
    SFeedInfo feed;
    feed.kind = 0;
    sleeper->harpoonMe(feed);
    EXPECT_EQ(feed.handled, 0);
    for (int32_t frame = 0; frame < 30; ++frame) {
        sleeper->process(kFrame);
    }
    EXPECT_EQ(sleeper->dormant, 0);
}

}  // namespace
