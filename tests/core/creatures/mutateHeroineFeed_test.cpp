// The heroine's own feeding on a mutate of the game's rig: her bite mounts it, her drinks drain it
// through the one feeding record every victim reads, and her release ends the feed, killing the
// drained mutate.
#include "tests/core/characters/heroine/HeroStateFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/creatures/mutate.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/random.h"
#include "tools/creatures/mutaterig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// A mutate that logs the feed steps it is sent.
class LoggedMutate : public CMutate {
public:
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        CMutate::feedOnMe(feed);
    }
    std::vector<int32_t> kinds;
};

// The heroine on the state-machine rig in a one-room level, played from her control block and her
// process, and a mutate of the game's rig 3 before her, run by its own process; she bites in the
// first frame, before it has struck.
class MutateHeroineFeedTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        *gEventList = CEventList();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("mutate", creaturerig::mutateRig("mutate"))) {
            folder.write(path, bytes);
        }
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->allowEnemyAttackFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        gGame->frameStep = kFrame;
        savedHero = gHeroes[0];
        seedRandom(11);
    }
    void TearDown() override {
        mutate.reset();
        gHeroes[0] = savedHero;
        *gGame = savedGame;
        *gEventList = CEventList();
        HeroineRoomFixture::TearDown();
    }

    // The player's heroine facing +z and the mutate 3 before her facing her, in the motion state.
    void meet(herostate::Heroine& hero, const int32_t state, const int32_t moveMode) {
        loadRoom();
        setUpHero(hero, kMiddle, 0.0f);
        hero.playerIndex = 0;
        gGame->playerControl.character = &hero;
        gHeroes[0] = &hero;
        hero.process(kFrame);
        mutate = std::make_unique<LoggedMutate>();
        LoggedMutate& m = *mutate;
        std::snprintf(m.name, sizeof(m.name), "Mutate");
        m.setPositionAndOrientation(kMiddle + CVector{0.0f, 0.0f, 3.0f}, CVector{0.0f, kPi, 0.0f});
        m.setup();
        m.hitPoints = 100.0f;
        m.maxHitPoints = 100.0f;
        m.onGround = 1;
        m.motion.setMotion(state, 0.0f);
        m.motion.setDesiredState(state);
        m.desiredState = state;
        ASSERT_EQ(m.currentState(), state);
        m.moveMode() = moveMode;
        m.motion.updatePose();
        m.updateBoundingBox();
        m.linkIntoWorld();
        hero.process(kFrame);
    }
    // Frames of both until the heroine has let go (out of her feeding states 67..75) or they run
    // out, her states and the mutate's traced once per stay. Her hold (68) loops on the rig: after
    // the frames given it goes on to her drink (69), as the end of her hold's motion does.
    bool feedUntilLetGo(herostate::Heroine& hero, const int32_t frames, const int32_t holdFrames) {
        int32_t held = 0;
        for (int32_t i = 0; i < frames; ++i) {
            if (hero.currentMotionState() == 68 && ++held > holdFrames) {
                enterState(hero, 69);
            }
            hero.controls.buttons[kBiteButton] = {};
            if (i % 4 == 0) {
                hero.controls.buttons[kBiteButton].state = 1;
            }
            hero.process(kFrame);
            mutate->process(kFrame);
            trace(mutateTrace, mutate->currentState());
            const int32_t h = hero.currentMotionState();
            trace(heroTrace, h);
            if (i > 0 && (h < 67 || h > 75)) {
                return true;
            }
        }
        return false;
    }
    static void trace(std::vector<int32_t>& states, const int32_t state) {
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
    }
    static bool traced(const std::vector<int32_t>& states, const int32_t state) {
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    static constexpr int32_t kBiteButton = 4;
    const CVector kMiddle = {32.0f, 0.0f, 32.0f};
    std::unique_ptr<LoggedMutate> mutate;
    std::vector<int32_t> mutateTrace;
    std::vector<int32_t> heroTrace;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
};

// A standing mutate is mounted upright (34) and drunk from her upright seize (71, 75); one lying on
// the ground is mounted prone (53), stabbed from her front seize (67, 68) and drunk (69). Either way
// she heals, the release comes once, and the drained mutate dies and lies dead.
TEST_F(MutateHeroineFeedTest, HerBiteDrainsItToTheEndAndTheReleaseKillsIt) {
    const struct {
        const char* what;
        int32_t state;
        int32_t moveMode;
        int32_t mounted;
        std::vector<int32_t> heroStates;
        int32_t stabs;
    } rows[] = {
        {"standing", 0, 2, CMutate::kStateMounted, {71, 75}, 0},
        {"down", 27, 0, CMutate::kStateMountedProne, {67, 68, 69}, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        mutateTrace.clear();
        heroTrace.clear();
        herostate::Heroine hero;
        meet(hero, r.state, r.moveMode);
        LoggedMutate& m = *mutate;
        hero.hitPoints = hero.maxHitPoints * 0.5f;
        const float wounded = hero.hitPoints;
        hero.controls.buttons[kBiteButton].state = 1;
        ASSERT_TRUE(feedUntilLetGo(hero, 30 * 20, 10));
        EXPECT_EQ(hero.feedVictim, &m);
        for (const int32_t state : r.heroStates) {
            EXPECT_TRUE(traced(heroTrace, state)) << state;
        }
        EXPECT_TRUE(traced(mutateTrace, r.mounted));

        const std::vector<int32_t>& kinds = m.kinds;
        const auto mount = std::find(kinds.begin(), kinds.end(), 1);
        const auto release = std::find(kinds.begin(), kinds.end(), 7);
        ASSERT_NE(mount, kinds.end());
        ASSERT_NE(release, kinds.end());
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 1);
        EXPECT_EQ(std::count(mount, release, 2) > 0 ? 1 : 0, r.stabs);
        EXPECT_GT(std::count(mount, release, 3), 30) << "a second and more of drinking";
        EXPECT_GT(hero.hitPoints, wounded);
        EXPECT_LE(m.hitPoints, 0.0f);
        EXPECT_EQ(m.feedLevel, 0);

        for (int32_t frame = 0; frame < 90 && m.deathState() != 2; ++frame) {
            hero.process(kFrame);
            m.process(kFrame);
        }
        EXPECT_EQ(m.deathState(), 2) << "released drained: dead";
        mutate.reset();
    }
}

}  // namespace
