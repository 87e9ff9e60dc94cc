// The heroine's own feeding on a living soldier: from behind she seizes him upright and drinks him
// dry; on his back she seizes him from the front, stabs and drinks until he breaks free.
#include "tests/core/characters/heroine/HeroStateFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/random.h"
#include "tools/creatures/soldierrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// A soldier that logs the feed states he is asked.
class LoggedSoldier : public CSoldier {
public:
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        CSoldier::feedOnMe(feed);
    }
    std::vector<int32_t> kinds;
};

// The heroine on the state-machine rig in a one-room level, played from her control block and her
// process, and a whole plain soldier 3 before her. The soldier's own frame is left out: each frame
// he jumps into the state he asked for (the rig has no transitions) and counts his timers down.
class SoldierHeroineFeedTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        *gEventList = CEventList();
        for (const std::string& base : creaturerig::soldierModelBases()) {
            const creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig(base);
            for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig, "soldier")) {
                folder.write(path, bytes);
            }
        }
        CSoldier::mountAlignmentsFilled = false;
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        gGame->frameStep = kFrame;
        savedHero = gHeroes[0];
        seedRandom(11);
    }
    void TearDown() override {
        soldier.reset();
        CSoldier::mountAlignmentsFilled = false;
        gHeroes[0] = savedHero;
        *gGame = savedGame;
        *gEventList = CEventList();
        HeroineRoomFixture::TearDown();
    }

    // The player's heroine facing +z and the soldier 3 before her facing the yaw (0 away from her),
    // in the motion state.
    void meet(herostate::Heroine& hero, const float soldierYaw, const int32_t state) {
        loadRoom();
        setUpHero(hero, kMiddle, 0.0f);
        hero.playerIndex = 0;
        gGame->playerControl.character = &hero;
        gHeroes[0] = &hero;
        hero.process(kFrame);
        soldier = std::make_unique<LoggedSoldier>();
        LoggedSoldier& s = *soldier;
        std::snprintf(s.name, sizeof(s.name), "Soldier");
        s.motion.setModelName("soldier.dfm");
        s.setPositionAndOrientation(kMiddle + CVector{0.0f, 0.0f, 3.0f}, CVector{0.0f, soldierYaw, 0.0f});
        s.setup();
        const struct {
            int32_t slot;
            const char* part;
        } slots[] = {{CSoldier::kPartRShin, "rshin"},   {CSoldier::kPartTorso1, "torso1"},
                     {CSoldier::kPartTorso2, "torso2"}, {CSoldier::kPartTorso3, "torso3"},
                     {CSoldier::kPartWaist, "waist"},   {CSoldier::kPartHat, "helmet"}};
        for (const auto& slot : slots) {
            s.soldierParts[slot.slot] = s.motion.getModelPtr()->findPart(slot.part, 0);
            ASSERT_GE(s.soldierParts[slot.slot], 0) << slot.part;
            s.motion.setPartStatus(s.soldierParts[slot.slot], 1);
        }
        s.soldierType = 1;
        s.hitPoints = 100.0f;
        s.maxHitPoints = 100.0f;
        s.stance = state == 1 ? 2 : 1;
        s.courage = 0.5f;
        s.loyalty = 0.5f;
        s.morale = 1.0f;
        s.onGround = 1;
        s.velocity = CVector{0.0f, 0.0f, 0.0f};
        s.motion.setMotion(state, 0.0f);
        s.motion.setDesiredState(state);
        s.desiredState = state;
        s.motion.updatePose();
        s.updateBoundingBox();
        s.linkIntoWorld();
        hero.process(kFrame);
    }
    void stepSoldier() {
        LoggedSoldier& s = *soldier;
        const int32_t wanted = s.motion.desiredState;
        if (wanted >= 0 && wanted != s.currentState() && s.deathState() == 0) {
            s.motion.setMotion(wanted, 0.0f);
        }
        s.updateTimers(kFrame);
        s.motion.updatePose();
    }
    // Frames of both until the heroine has let go (out of her feeding states 67..75) or they run
    // out; her states and his are traced, each once per stay. Her hold (68) loops on the rig: after
    // the frames given it goes on to her drink (69), as the end of her hold's motion does in the game.
    bool feedUntilLetGo(herostate::Heroine& hero, const int32_t frames, const int32_t holdFrames = -1) {
        int32_t held = 0;
        for (int32_t i = 0; i < frames; ++i) {
            if (hero.currentMotionState() == 68 && holdFrames >= 0 && ++held > holdFrames) {
                enterState(hero, 69);
            }
            hero.controls.buttons[kBiteButton] = {};
            if (i % 4 == 0) {
                hero.controls.buttons[kBiteButton].state = 1;
            }
            hero.process(kFrame);
            stepSoldier();
            const int32_t s = soldier->currentState();
            if (soldierTrace.empty() || soldierTrace.back() != s) {
                soldierTrace.push_back(s);
            }
            const int32_t h = hero.currentMotionState();
            if (heroTrace.empty() || heroTrace.back() != h) {
                heroTrace.push_back(h);
            }
            if (i > 0 && (h < 67 || h > 75)) {
                return true;
            }
        }
        return false;
    }
    void drinkStandingSoldierDry(float soldierYaw);
    static bool traced(const std::vector<int32_t>& trace, const int32_t state) {
        return std::find(trace.begin(), trace.end(), state) != trace.end();
    }

    static constexpr int32_t kBiteButton = 4;
    const CVector kMiddle = {32.0f, 0.0f, 32.0f};
    std::unique_ptr<LoggedSoldier> soldier;
    std::vector<int32_t> soldierTrace;
    std::vector<int32_t> heroTrace;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    herostate::SoundLog sounds;
};

// A standing soldier facing the yaw (0 away from her, pi toward her) is seized upright and drunk
// dry, whichever side she comes from.
void SoldierHeroineFeedTest::drinkStandingSoldierDry(const float soldierYaw) {
    herostate::Heroine hero;
    meet(hero, soldierYaw, 1);
    LoggedSoldier& s = *soldier;
    hero.hitPoints = hero.maxHitPoints * 0.5f;
    const float wounded = hero.hitPoints;
    hero.controls.buttons[kBiteButton].state = 1;
    ASSERT_TRUE(feedUntilLetGo(hero, 30 * 20));
    EXPECT_EQ(hero.feedVictim, &s);
    EXPECT_NE(hero.feedReleased, 0);

    // Her upright seize and hold, not the front one with its stab.
    EXPECT_TRUE(traced(heroTrace, 71));
    EXPECT_TRUE(traced(heroTrace, 75));
    EXPECT_FALSE(traced(heroTrace, 67));
    const std::vector<int32_t>& kinds = s.kinds;
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], 0);
    EXPECT_EQ(kinds[1], 1);
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), 2), kinds.end()) << "no stab";
    const auto firstBite = std::find(kinds.begin(), kinds.end(), 3);
    const auto release = std::find(kinds.begin(), kinds.end(), 7);
    ASSERT_NE(firstBite, kinds.end());
    ASSERT_NE(release, kinds.end());
    EXPECT_GT(std::count(firstBite, release, 3), 60) << "seconds of drinking";
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 1);

    // Mounted standing (313), then drained (314); drunk dry and released, she healed.
    EXPECT_TRUE(traced(soldierTrace, 313));
    EXPECT_TRUE(traced(soldierTrace, 314));
    EXPECT_LT(s.hitPoints, s.maxHitPoints * 0.01f);
    EXPECT_GT(hero.hitPoints, wounded);
    EXPECT_EQ(s.feedTimer, 0.0f);
    EXPECT_EQ(s.drainLevel, 0);
    if (s.hitPoints > 0.0f) {
        EXPECT_EQ(s.deathState(), 0);
    } else {
        EXPECT_NE(s.deathState(), 0) << "none left: he dies";
    }
}

TEST_F(SoldierHeroineFeedTest, FromBehindSheHoldsAStandingSoldierUprightAndDrinksHimDry) {
    drinkStandingSoldierDry(0.0f);
}

TEST_F(SoldierHeroineFeedTest, FromTheFrontSheHoldsAStandingSoldierUprightAndDrinksHimDry) {
    drinkStandingSoldierDry(kPi);
}

TEST_F(SoldierHeroineFeedTest, OnHisBackSheSeizesFromTheFrontStabsAndDrinksUntilHeBreaksFree) {
    herostate::Heroine hero;
    meet(hero, kPi, 315);
    LoggedSoldier& s = *soldier;
    hero.controls.buttons[kBiteButton].state = 1;
    ASSERT_TRUE(feedUntilLetGo(hero, 30 * 20, 15));
    EXPECT_EQ(hero.feedVictim, &s);

    // Her front seize, the hold whose stab he takes on the ground, then the drink.
    EXPECT_TRUE(traced(heroTrace, 67));
    EXPECT_TRUE(traced(heroTrace, 68));
    EXPECT_TRUE(traced(heroTrace, 69));
    EXPECT_FALSE(traced(heroTrace, 71));
    const std::vector<int32_t>& kinds = s.kinds;
    const auto stab = std::find(kinds.begin(), kinds.end(), 2);
    const auto firstBite = std::find(kinds.begin(), kinds.end(), 3);
    const auto release = std::find(kinds.begin(), kinds.end(), 7);
    ASSERT_NE(stab, kinds.end());
    ASSERT_NE(firstBite, kinds.end());
    ASSERT_NE(release, kinds.end());
    EXPECT_LT(stab, firstBite);
    EXPECT_GT(std::count(firstBite, release, 3), 20) << "drinking";
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 1);
    // Drained on his back (317) until his short feed timer (4 s from the front) ran low: he broke
    // free, having lost blood.
    EXPECT_TRUE(traced(soldierTrace, 317));
    EXPECT_EQ(s.brokeFree, 1);
    EXPECT_LT(s.hitPoints, s.maxHitPoints * 0.8f);
    EXPECT_GT(s.hitPoints, 0.0f);
    EXPECT_EQ(s.feedTimer, 0.0f);
    EXPECT_EQ(s.deathState(), 0);
}

}  // namespace
