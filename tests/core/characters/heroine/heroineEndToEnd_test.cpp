// The heroine end to end: driven only by her control block and her process with fixed frame steps,
// on the state-machine rig (states 0..123, 40 frames each at 30 a second, normalized frame =
// frame / 10) in a one-room level from the level writer, with her sounds and voice recorded.
#include "tests/core/characters/heroine/HeroStateFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "TestMissionActors.h"
#include "core/actors/damage.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "tools/heroine/heroinerig.h"
#include "tools/skeleton/skeletonwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int32_t kBladeButton = 0;
constexpr int32_t kJumpButton = 3;
constexpr int32_t kBiteButton = 4;
constexpr int32_t kQuickTurnButton = 5;
constexpr int32_t kDoridOredButton = 6;
const CVector kMiddle = {32.0f, 0.0f, 32.0f};

// A test victim that accepts every feed request with the front seize animation and logs the kinds.
class Victim : public TestFolk {
public:
    void feedOnMe(SFeedInfo& feed) override {
        feedKinds.push_back(feed.kind);
        SFeedFields reply = readFeedFields(feed);
        reply.seizeAnimation = 0;
        reply.bloodDrawn = 1;
        writeFeedFields(feed, reply);
        feed.handled = 1;
    }
    // Its box, of flesh.
    bool hitTest(CCollisionInfo& query) override {
        if (!hitTestBox(query)) {
            return false;
        }
        query.hitGroundType = GROUND_FLESH;
        return true;
    }
    void takeDamage(SDamageInfo& info) override {
        info.dealtAmount = info.amount;
        damage.push_back(info);
    }
    std::vector<SDamageInfo> damage;
};

// Every play, placed or not.
class Sounds : public herostate::SoundLog {
public:
    int32_t playWithoutPosition(const void*, const char* const sound) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
};

// A foe that every blow in front of the heroine reaches: it takes each hit and passes the world's
// collision by.
class Dummy : public TestFolk {
public:
    Dummy() {
        box = {{-8.0f, 0.0f, -4.0f}, {8.0f, 24.0f, 4.0f}};
        noCollision = 1;
    }
    bool hitTest(CCollisionInfo& query) override {
        query.hitGroundType = GROUND_FLESH;
        return true;
    }
    void takeDamage(SDamageInfo& info) override { info.dealtAmount = info.amount; ++hits; }
    int32_t hits = 0;
};

class HeroineEndToEndTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        savedHeroes[0] = gHeroes[0];
        savedHeroes[1] = gHeroes[1];
        savedRumble = gHeroineRumble;
        gHeroineRumble = herostate::recordRumble;
    }
    void TearDown() override {
        gHeroineRumble = savedRumble;
        gHeroes[0] = savedHeroes[0];
        gHeroes[1] = savedHeroes[1];
        *gGame = savedGame;
        HeroineRoomFixture::TearDown();
    }

    // The player's heroine of the type standing in the middle of the room.
    void makePlayer(herostate::Heroine& hero, const int32_t type = kHeroHeroine, const CVector at = kMiddle) {
        if (!roomLoaded) {
            loadRoom();
            roomLoaded = true;
        }
        setUpHero(hero, at, 0.0f, type);
        hero.playerIndex = 0;
        gGame->playerControl.character = &hero;
        gHeroes[0] = &hero;
        hero.process(kStep);
    }

    // The heroes' files with motion signals (frame, event) added to state motions, and the quick
    // turn played to its end before another state takes over, as real motion data does.
    void writeRig(const std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>>& signals) {
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        writeHeroes(options);
        skeletonwriter::SSkeletonDesc skeleton = heroinerig::heroSkeleton(options);
        for (skeletonwriter::SAnimationDesc& a : skeleton.motions) {
            if (a.motion.name.rfind("state_", 0) != 0 && a.motion.name != "jump") {
                continue;
            }
            for (const auto& [state, events] : signals) {
                if (a.motion.state == state) {
                    a.motion.signals = events;
                }
            }
            // Nothing lands her in the air but the landing.
            const int32_t st = a.motion.state;
            if (st == 42 || st == 43 || st == 58 || st == 65) {
                for (skeletonwriter::STransitionDesc& t : a.motion.transitions) {
                    const bool air = (t.state >= 42 && t.state <= 48) || t.state == 58 || t.state == 63 ||
                                     t.state == 64 || t.state == 65 || t.state == 79 || t.state == 93 ||
                                     (t.state >= 110 && t.state <= 112);
                    t.command = air ? t.command : kMotionAtEnd;
                }
            }
            // Holding the victim leads into the drink at the hold's end, with no way back.
            if (a.motion.name == "state_069") {
                auto& table = a.motion.transitions;
                table.erase(std::remove_if(table.begin(), table.end(),
                                           [](const skeletonwriter::STransitionDesc& t) { return t.state == 68; }),
                            table.end());
            }
            if (a.motion.name == "state_068") {
                for (size_t i = 0; i < skeleton.motions.size(); ++i) {
                    if (skeleton.motions[i].motion.name == "state_069") {
                        a.motion.endTransition.targetMotion = static_cast<int32_t>(i);
                    }
                }
            }
            if (a.motion.state == 92) {
                for (skeletonwriter::STransitionDesc& t : a.motion.transitions) {
                    t.command = t.state == 92 ? t.command : kMotionAtEnd;
                }
            }
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
        for (const char* const base : {"data/kessa.skb", "data/mentor.skb", "data/butcheress.skb"}) {
            folder.write(base, std::string(skb.begin(), skb.end()));
        }
        heroesWritten = true;
    }

    static void press(CMainCharacter& hero, const int32_t button) {
        hero.controls.buttons[button].state = 1;
        hero.controls.buttons[button].heldTime = 0.0f;
    }

    // Steps her until the predicate holds or the frames run out; the states she passed through are
    // appended to the trace, each once per stay.
    static bool runUntil(CMainCharacter& hero, const int32_t frames, const std::function<bool()>& done,
                         std::vector<int32_t>* trace = nullptr) {
        for (int32_t i = 0; i < frames; ++i) {
            hero.process(kStep);
            const int32_t s = hero.currentMotionState();
            if (trace != nullptr && (trace->empty() || trace->back() != s)) {
                trace->push_back(s);
            }
            if (done()) {
                return true;
            }
        }
        return false;
    }

    static bool contains(const std::vector<int32_t>& trace, const int32_t state) {
        return std::find(trace.begin(), trace.end(), state) != trace.end();
    }

    Sounds sounds;
    bool roomLoaded = false;
    CGame savedGame;
    CBraskActor* savedHeroes[kMaxHeroes] = {};
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
};

TEST_F(HeroineEndToEndTest, IdlesThroughAllEightFidgetsBeforeAnyRepeats) {
    herostate::Heroine hero;
    makePlayer(hero);
    std::vector<int32_t> fidgets;
    int32_t last = hero.currentMotionState();
    for (int32_t i = 0; i < 30 * 200 && fidgets.size() < 16; ++i) {
        hero.process(kStep);
        const int32_t s = hero.currentMotionState();
        if (s != last && s >= 1 && s <= 8) {
            fidgets.push_back(s);
        }
        last = s;
        ASSERT_TRUE(s <= 9) << "left the idle states for " << s;
    }
    ASSERT_GE(fidgets.size(), 9u);
    std::vector<int32_t> first(fidgets.begin(), fidgets.begin() + 8);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The ninth starts the next round.
    if (fidgets.size() >= 16) {
        std::vector<int32_t> second(fidgets.begin() + 8, fidgets.begin() + 16);
        std::sort(second.begin(), second.end());
        EXPECT_EQ(second, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

TEST_F(HeroineEndToEndTest, RunsWithTheStickTurnsInPlaceAndQuickTurns) {
    writeRig({});
    herostate::Heroine hero;
    makePlayer(hero);

    // The stick forward: the run, moving her along her facing (+z).
    hero.controls.forward = 1.0f;
    const CVector start = hero.position;
    ASSERT_TRUE(runUntil(hero, 10, [&] { return hero.currentMotionState() == 81; }));
    for (int32_t i = 0; i < 15; ++i) {
        hero.process(kStep);
    }
    EXPECT_EQ(hero.currentMotionState(), 81);
    EXPECT_GT(hero.position.z - start.z, 5.0f);
    EXPECT_NEAR(hero.position.x, start.x, 0.5f);

    // Let go: she stops and comes back to the ready state.
    hero.controls.forward = 0.0f;
    ASSERT_TRUE(runUntil(hero, 30, [&] { return hero.currentMotionState() == 9; }));

    // Turning in place: the run state at no speed, her yaw changing, her place kept.
    const CVector standing = hero.position;
    const float yaw = hero.angles.y;
    hero.controls.turn = 1.0f;
    for (int32_t i = 0; i < 15; ++i) {
        hero.process(kStep);
    }
    EXPECT_EQ(hero.currentMotionState(), 81);
    EXPECT_GT(std::fabs(hero.angles.y - yaw), 0.3f);
    EXPECT_LT((hero.position - standing).length(), 0.5f);
    hero.controls.turn = 0.0f;
    ASSERT_TRUE(runUntil(hero, 30, [&] { return hero.currentMotionState() == 9; }));

    // The Quick Turn button on the ground: state 92 with the ground sound.
    sounds.clear();
    const float before = hero.angles.y;
    press(hero, kQuickTurnButton);
    ASSERT_TRUE(runUntil(hero, 3, [&] { return hero.currentMotionState() == 92; }));
    EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), "quickturn-ground.wav"), sounds.played.end());
    // The turn plays out and leaves her facing the other way.
    ASSERT_TRUE(runUntil(hero, 90, [&] { return hero.currentMotionState() != 92; }));
    EXPECT_NEAR(std::fabs(std::remainder(hero.angles.y - before, 2.0f * 3.14159265f)), 3.14159265f, 0.05f);
}

TEST_F(HeroineEndToEndTest, JumpsRisesFallsAndLandsWithTheLandingStateAndSound) {
    // Straight up she lands on her feet (45, the jump sound of the ground); with the stick
    // forward she rolls (44, the body-roll sound).
    struct SCase {
        float forward;
        int32_t landing;
        std::string sound;
    };
    // A wooden deck over the floor: wood (7) folds to dirt (3) for the roll.
    const std::string wood = groundTypeSoundCode(GROUND_WOOD);
    const std::string dirt = groundTypeSoundCode(GROUND_DIRT);
    ASSERT_NE(wood, dirt);
    const SCase cases[] = {
        {0.0f, 45, "jump-" + wood + ".wav @ "},
        {1.0f, 44, "bodyroll-" + dirt + ".wav @ "},
    };
    const float y = 0.5f;
    loadRoom({{0.0f, y, 0.0f, 0.0f, y, 64.0f, 64.0f, y, 64.0f, 64.0f, y, 0.0f}}, GROUND_WOOD);
    roomLoaded = true;
    // The take-off motion launches her (2001) before it hands over to the rise.
    writeRig({{42, {{5, 2001}}}});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.landing);
        herostate::Heroine hero;
        makePlayer(hero, kHeroHeroine, {32.0f, y, 8.0f});
        hero.controls.forward = c.forward;
        press(hero, kJumpButton);
        std::vector<int32_t> trace;
        float highest = hero.position.y;
        bool rose = false;
        bool fell = false;
        const bool landed = runUntil(
            hero, 30 * 5,
            [&] {
                highest = std::max(highest, hero.position.y);
                const int32_t s = hero.currentMotionState();
                rose = rose || (s == 43 && hero.velocity.y > 0.0f);
                fell = fell || (s == 58 && hero.velocity.y < 0.0f);
                return s >= 44 && s <= 47;
            },
            &trace);
        std::string seen;
        for (const int32_t s : trace) {
            seen += std::to_string(s) + " ";
        }
        SCOPED_TRACE(seen);
        ASSERT_TRUE(landed);
        EXPECT_EQ(hero.currentMotionState(), c.landing);
        EXPECT_TRUE(contains(trace, 43));
        EXPECT_TRUE(contains(trace, 58));
        EXPECT_TRUE(rose);
        EXPECT_TRUE(fell);
        EXPECT_GT(highest, 1.0f);
        int32_t landingSounds = 0;
        for (const std::string& s : sounds.played) {
            landingSounds += s.rfind(c.sound, 0) == 0 ? 1 : 0;
        }
        std::string heard;
        for (const std::string& s : sounds.played) {
            heard += s + "; ";
        }
        EXPECT_EQ(landingSounds, 1) << heard;
        hero.controls.forward = 0.0f;
        runUntil(hero, 10, [] { return false; });
        EXPECT_NEAR(hero.position.y, y, 0.05f);
        sounds.clear();
    }
}

TEST_F(HeroineEndToEndTest, CombosChainByStickDirectionTwoForTheHeroineFiveForTheOthers) {
    // Each press comes once the blow before has ended; with the stick held back the back row of the
    // attack table is taken. Every blow lands on the dummy, so the combo goes on to the hero type's
    // length and then starts again.
    struct SCase {
        int32_t type;
        float forward;
        std::vector<int32_t> chain;
    };
    const SCase cases[] = {
        {kHeroHeroine, 0.0f, {11, 16, 10}},
        {kHeroHeroine, -1.0f, {13, 17, 12}},
        {kHeroMentor, 0.0f, {11, 16, 19, 22, 25, 10}},
        {kHeroButcheress, 0.0f, {11, 16, 19, 22, 25, 10}},
        {kHeroButcheress, -1.0f, {13, 17, 19, 24, 27, 12}},
    };
    writeRig({});
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " forward " << c.forward);
        herostate::Heroine hero;
        makePlayer(hero, c.type);
        Dummy dummy;
        dummy.placeAt(hero.position + CVector{0.0f, 0.0f, 3.0f}, 3.14159f);
        std::vector<int32_t> attacks;
        for (size_t k = 0; k < c.chain.size(); ++k) {
            hero.controls.forward = c.forward;
            press(hero, kBladeButton);
            const bool attacked = runUntil(hero, 3, [&] {
                const int32_t s = hero.currentMotionState();
                return s >= 10 && s <= 27;
            });
            hero.controls.forward = 0.0f;
            if (!attacked) {
                break;
            }
            attacks.push_back(hero.currentMotionState());
            // The blow plays out.
            runUntil(hero, 90, [&] {
                const int32_t s = hero.currentMotionState();
                return s < 10 || s > 27;
            });
        }
        EXPECT_EQ(attacks, c.chain);
        EXPECT_GT(dummy.hits, 0);
    }
}

TEST_F(HeroineEndToEndTest, DoridOredNeedsThirtyInTheMeterAndEndsWhenItRunsOut) {
    // The state-77 motion turns Dorid Ored on (6000) halfway.
    writeRig({{77, {{20, 6000}}}});
    herostate::Heroine hero;
    makePlayer(hero);
    hero.bloodlustMeter = 29.9f;
    press(hero, kDoridOredButton);
    EXPECT_FALSE(runUntil(hero, 10, [&] { return hero.currentMotionState() == 77; }));
    hero.controls.buttons[kDoridOredButton] = {};
    hero.process(kStep);

    hero.bloodlustMeter = 30.0f;
    sounds.clear();
    press(hero, kDoridOredButton);
    ASSERT_TRUE(runUntil(hero, 10, [&] { return hero.currentMotionState() == 77; }));
    EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), "bloodrage_activate.wav"), sounds.played.end());
    hero.controls.buttons[kDoridOredButton] = {};
    // Into Dorid Ored: the view mode, the meter draining at 2 a second.
    ASSERT_TRUE(runUntil(hero, 30 * 5, [&] { return hero.currentViewMode() == kViewModeDoridOred; }));
    hero.comboCount = 3;
    const float meter = hero.bloodlustMeter;
    hero.process(0.5f);
    EXPECT_NEAR(hero.bloodlustMeter, meter - 1.0f, 1e-3f);
    // Until it runs out: out of Dorid Ored, the combo count back to 1.
    ASSERT_TRUE(runUntil(hero, 30 * 30, [&] { return hero.currentViewMode() != kViewModeDoridOred; }));
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 0.0f);
    EXPECT_EQ(hero.comboCount, 1);
    EXPECT_FALSE(hero.isBloodRageOn());
}

TEST_F(HeroineEndToEndTest, FeedsOnAVictimFromSeizeToRelease) {
    writeRig({});
    herostate::Heroine hero;
    makePlayer(hero);
    Victim victim;
    victim.maxHitPoints = 100.0f;
    victim.hitPoints = 100.0f;
    victim.height = 10.0f;
    victim.placeAt(kMiddle + CVector{0.0f, 0.0f, 2.0f}, 3.14159f);
    hero.process(kStep);
    ASSERT_GT(hero.maxHitPoints, 0.0f);
    const float wounded = hero.maxHitPoints * 0.5f;
    hero.hitPoints = wounded;

    press(hero, kBiteButton);
    std::vector<int32_t> trace;
    ASSERT_TRUE(runUntil(hero, 3, [&] { return hero.currentMotionState() == 67; }, &trace));
    EXPECT_EQ(hero.feedVictim, &victim);
    // She holds on and drinks while the button is mashed, then lets go.
    bool released = false;
    for (int32_t i = 0; i < 30 * 30 && !released; ++i) {
        if (i % 4 == 0) {
            press(hero, kBiteButton);
        } else {
            hero.controls.buttons[kBiteButton] = {};
        }
        hero.process(kStep);
        const int32_t s = hero.currentMotionState();
        if (trace.back() != s) {
            trace.push_back(s);
        }
        released = s < 67 || s > 75;
    }
    std::string seen;
    for (const int32_t s : trace) {
        seen += std::to_string(s) + " ";
    }
    SCOPED_TRACE(seen);
    EXPECT_TRUE(released);
    EXPECT_TRUE(contains(trace, 68) || contains(trace, 69));
    // She drank (kind 3) and then told the victim the feed ended (kind 7), once.
    const auto& kinds = victim.feedKinds;
    const auto drink = std::find(kinds.begin(), kinds.end(), 3);
    const auto end = std::find(kinds.begin(), kinds.end(), 7);
    EXPECT_NE(drink, kinds.end());
    ASSERT_NE(end, kinds.end());
    EXPECT_LT(drink - kinds.begin(), end - kinds.begin());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 1);
    EXPECT_NE(hero.feedReleased, 0);
    // The drink healed her and the release put her back on her feet.
    EXPECT_TRUE(contains(trace, 69));
    EXPECT_TRUE(contains(trace, 70));
    EXPECT_GT(hero.hitPoints, wounded);
}

TEST_F(HeroineEndToEndTest, AttackMotionWithBladeEventsDamagesAVictimInReachWithTheSliceSound) {
    // Her first light attacks carry a new swing serial (1001) and the blade's world sweep (5010)
    // inside their strike phase.
    writeRig({{10, {{10, 1001}, {14, 5010}}}});

    herostate::Heroine hero;
    makePlayer(hero);
    hero.bloodlustMeter = 0.0f;
    // The victim stands where her left blade reaches (its bounds within 4.0 of her middle at the
    // hilt's height), out of the right blade's way.
    Victim victim;
    victim.box = {{-1.0f, -2.0f, -3.0f}, {1.5f, 2.0f, 1.0f}};
    const CVector tip = hero.bladeSweeps[0].tip;
    victim.placeAt({tip.x, tip.y, tip.z});

    // Her first light attack (11) swings the right blade and misses; the next (10) swings the left.
    press(hero, kBladeButton);
    ASSERT_TRUE(runUntil(hero, 3, [&] { return hero.currentMotionState() == 11; }));
    ASSERT_TRUE(runUntil(hero, 60, [&] { return hero.currentMotionState() == 9; }));
    EXPECT_TRUE(victim.damage.empty());
    sounds.clear();
    press(hero, kBladeButton);
    int32_t serialAtStart = 0;
    ASSERT_TRUE(runUntil(hero, 3, [&] {
        serialAtStart = hero.swingSerials[0];
        return hero.currentMotionState() == 10;
    }));
    ASSERT_TRUE(runUntil(hero, 40, [&] { return !victim.damage.empty(); }));
    const SDamageInfo hit = victim.damage.front();
    EXPECT_EQ(hit.damageType, kDamageBlade);
    EXPECT_GT(hit.amount, 0.0f);
    // The strike carries the serial the motion's 1001 drew, not the one the attack began with.
    EXPECT_NE(static_cast<int32_t>(hit.serial), serialAtStart);
    EXPECT_EQ(static_cast<int32_t>(hit.serial), hero.swingSerials[0]);
    bool slice = false;
    for (const std::string& s : sounds.played) {
        slice = slice || s.rfind("blade-cut??.wav", 0) == 0;
    }
    EXPECT_TRUE(slice);
    EXPECT_GT(hero.bloodlustMeter, 0.0f);
    // One serial: the rest of the phase does not hit it again.
    runUntil(hero, 20, [] { return false; });
    for (const SDamageInfo& d : victim.damage) {
        EXPECT_EQ(d.serial, hit.serial);
    }
}

}  // namespace
