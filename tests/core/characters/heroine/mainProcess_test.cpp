// The heroine's per-frame process on the generated state-machine rig (motion states 0..123, each
// 40 frames at 30 a second, normalized frame = frame / 10) in a one-room level with a ledge: the
// control block and fixed frame steps drive her; sounds, voice lines, rumble and sight tests are
// recorded. The state rules and moves of the other modules are observed only where this process
// hands them values.
#include "MathsExpect.h"
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestEnemies.h"
#include "TestMissionActors.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "core/world/portal.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr SQuat kStraight = {1.0f, 0.0f, 0.0f, 0.0f};
constexpr float kLedgeHeight = 12.0f;
// The ledge covers x 0..16 of the room; the floor is at 0.
constexpr float kLedgeEnd = 16.0f;

struct SRumble {
    int32_t type;
    int32_t selection;
};
std::vector<SRumble> gRumbles;
// Stands in for the rumble hook and keeps the first two arguments. The two floats are dropped, as
// the tests check only how many requests came and of which type.
void recordRumble(const int32_t type, const int32_t selection, float, float) {
    gRumbles.push_back({type, selection});
}

struct SFade {
    int32_t handle;
    float target;
    float seconds;
    bool kill;
};

// Records the sound calls in separate lists, by position or not, faded or killed. It reports each
// place as near the listener, so no sound is left out for distance. One object serves a whole
// test, so loops over cases clear the lists they compare.
class ProcessSounds : public CSoundCallListener {
public:
    int32_t play(const void*, const char* sound, const CVector&, const CVector*, float) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
    int32_t playWithoutPosition(const void*, const char* sound) override {
        unplaced.emplace_back(sound);
        return ++lastHandle;
    }
    void fadeSfx(const int32_t handle, const float target, const float seconds, const bool kill) override {
        fades.push_back({handle, target, seconds, kill});
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> played;
    std::vector<std::string> unplaced;
    std::vector<SFade> fades;
    std::vector<int32_t> killed;
    // The first handle given out is 101, so it is never 0 and cannot be confused with the small
    // handles 7 and 9 that the tests put into the heroine by hand.
    int32_t lastHandle = 100;
};

// The heroine with her voice and sight tests recorded.
class ProcessHeroine : public CMainCharacter {
public:
    // Returns what the test has set. The replaced speak() does not set it, so a recorded line
    // leaves her free to speak again in the next frame.
    bool isSpeaking() const override { return speaking; }
    void speak(const char* const sound, float, CLipSyncData*, const bool followHead) override {
        lines.emplace_back(sound);
        // The channel is read during the call, because the sound options in force are pushed only
        // around it and are popped again once it returns.
        lineChannels.push_back(nextSfxOptions().channel);
        linesFollowHead.push_back(followHead);
    }
    // Answers with seesAll whatever lies between the two actors, and records who was asked about
    // and with what field of view, so the tests can count sight tests without building walls.
    bool canSee(CBraskActor* const actor, const float fieldOfView) override {
        sightTests.push_back(actor);
        sightFields.push_back(fieldOfView);
        return seesAll;
    }
    bool speaking = false;
    bool seesAll = true;
    std::vector<std::string> lines;
    std::vector<int32_t> lineChannels;
    std::vector<bool> linesFollowHead;
    std::vector<CBraskActor*> sightTests;
    std::vector<float> sightFields;
};

// Records the harpoon requests it receives.
class HarpoonedWalker : public TestWalker {
public:
    // Records the request and does nothing else, so the walker neither resists nor breaks free.
    void harpoonMe(SFeedInfo& feed) override { kinds.push_back(feed.kind); }
    std::vector<int32_t> kinds;
};

// A still target the process steers and turns toward.
class StillTarget : public TestWalker {
public:
    // The targets are locals of a test, so they leave the world's lists before their memory goes.
    ~StillTarget() override { unlinkFromWorld(); }
    // The order counts: the bounds follow from the position, and the actor enters the world only
    // when both are set.
    void placeAt(const CVector& at) {
        position = at;
        updateBounds();
        linkIntoWorld();
    }
};

// A foe every blade reaches; it stops the blow when told to.
class Blocker : public StillTarget {
public:
    // Tall: the rig's bones stack up, so its blades swing high above her.
    Blocker() { box = {{-2.0f, 0.0f, -2.0f}, {2.0f, 30.0f, 2.0f}}; }
    // Reports a hit for whatever is asked, so the outcome of a swing does not hang on the exact
    // path of the blades.
    bool hitTest(CCollisionInfo& query) override {
        query.hitGroundType = GROUND_NONE;
        return true;
    }
    // Reports the full damage as dealt and uses struck to tell the attacker whether the blow was
    // stopped. That flag is the way in which the recoil test steers the attack.
    void takeDamage(SDamageInfo& damage) override {
        ++hits;
        damage.dealtAmount = damage.amount;
        damage.struck = stops;
    }
    uint8_t stops = 0;
    int32_t hits = 0;
};

// A victim that lets her drink on and records what it is told.
class Drinker : public TestWalker {
public:
    // The answer goes back through the same record: the fields are read, two are set and all are
    // written back, so the other fields keep what the heroine put there. Accepting each request
    // lets the feed go on until she ends it herself.
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        SFeedFields reply = readFeedFields(feed);
        reply.accepted = 1;
        reply.bloodDrawn = 1;
        writeFeedFields(feed, reply);
    }
    std::vector<int32_t> kinds;
};

// Something to aim at that nothing collides with.
class AimPoint : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

bool finite(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// SetUp replaces the global hooks and settings, loads the level and writes the state-machine rig.
// A test then calls setUpHero() and setState(), changes the fields it is about and runs process(),
// or processMove() with a frame of its own.
class MainProcessTest : public HeroineRigFixture {
protected:
    void SetUp() override {
        HeroineRigFixture::SetUp();
        savedGame = *gGame;
        // The tests start from ordinary play: no cinematic, and damage allowed. A cinematic would
        // hold back the taunts and the recoil, and forbidden damage would keep renewing the
        // player's invulnerability.
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        setSoundCallListener(&sounds);
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        gRumbles.clear();
        // Put back in TearDown, so that whatever a test leaves in the hero slots does not reach
        // the next one.
        savedHeroes[0] = gHeroes[0];
        savedHeroes[1] = gHeroes[1];
        loadLevel();
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        writeHeroes(options);
    }
    void TearDown() override {
        gHeroes[0] = savedHeroes[0];
        gHeroes[1] = savedHeroes[1];
        gHeroineRumble = savedRumble;
        // The listener is a fixture member and is destroyed after TearDown, so the global pointer
        // to it must be cleared here.
        setSoundCallListener(nullptr);
        *gGame = savedGame;
        gPortalSet.free();
        HeroineRigFixture::TearDown();
    }

    // One room with a ledge 12 high over x 0..16.
    void loadLevel() {
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        const float h = kLedgeHeight;
        // Four corners of x, y, z each: a strip from x 0 to 16 over z 0 to 64 at height 12. The
        // usual start at (32, 0, 32) lies clear of it, and a point at x 20 and height 12 has the
        // floor 12 below.
        const std::array<float, 12> top = {0, h, 0, 0, h, 64, kLedgeEnd, h, 64, kLedgeEnd, h, 0};
        level.rooms[0].collisionParts.push_back(levelwriter::quadCollisionPart("ledge", {top}, GROUND_CONCRETE));
        loadHeroLevel(level);
    }

    // Set up on the floor in the middle of the room, standing in state 0, the player's heroine.
    static void setUpHero(ProcessHeroine& hero, const int32_t type = kHeroHeroine,
                          const CVector at = {32.0f, 0.0f, 32.0f}) {
        // Type and position are set before setup(), which may read them. The ground height and the
        // player index are set after it, so that setup() cannot overwrite them.
        hero.heroType = type;
        hero.position = at;
        hero.setup();
        // Marks the height under her as not measured yet. Tests that call processMove() on a
        // heroine placed in the air fill it from testWorldCollision() first, as no process() has
        // run for them.
        hero.groundHeight = kStaleGroundHeight;
        hero.playerIndex = 0;
        setState(hero, 0);
    }

    // Starts the motion of the given state at frame 0. Names are padded to three digits, such as
    // state_009, except the jump state's motion, which is called "jump". A failed assertion here
    // leaves only this helper; the calling test runs on.
    static void setState(CMainCharacter& hero, const int32_t state) {
        char name[16];
        std::snprintf(name, sizeof name, "state_%03d", static_cast<int>(state));
        hero.motion.setMotionByName(state == heroinerig::kStateJump ? "jump" : name, 0.0f);
        ASSERT_EQ(hero.currentMotionState(), state);
    }

    // A held time of 0 makes it a fresh press and not a button held from before. Nothing here lets
    // the button go: a test either sets the state back to 0 or checks that process() has cleared
    // it.
    static void press(CMainCharacter& hero, const int32_t button) {
        hero.controls.buttons[button].state = 1;
        hero.controls.buttons[button].heldTime = 0.0f;
    }

    CGame savedGame;
    ProcessSounds sounds;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
    CBraskActor* savedHeroes[kMaxHeroes] = {};
};

TEST_F(MainProcessTest, BlinkClosesTheEyesBelowATenthOfASecondAndDrawsANewWait) {
    ProcessHeroine hero;
    setUpHero(hero);
    ASSERT_GE(hero.leftEyePart, 0);
    ASSERT_GE(hero.rightEvilEyePart, 0);
    struct SCase {
        float timer;
        bool open;
    };
    // process() takes the step off the timer before it compares, so three of the cases add kStep
    // to land on a known value. What is left is 0.967, 0.15, 0.05 and 0: the first two are above
    // 0.1 and keep the eyes open.
    for (const SCase& c : {SCase{1.0f, true}, SCase{0.15f + kStep, true}, SCase{0.05f + kStep, false},
                           SCase{kStep, false}}) {
        SCOPED_TRACE(c.timer);
        hero.blinkTimer = c.timer;
        hero.process(kStep);
        EXPECT_EQ(hero.motion.isPartShown(hero.leftEyePart), c.open);
        EXPECT_EQ(hero.motion.isPartShown(hero.rightEyePart), c.open);
        EXPECT_EQ(hero.motion.isPartShown(hero.leftEvilEyePart), !c.open);
        EXPECT_EQ(hero.motion.isPartShown(hero.rightEvilEyePart), !c.open);
    }
    // Every wait drawn after the timer runs out is a blink (0.2 s) or 2..4 s.
    for (int32_t i = 0; i < 200; ++i) {
        // The timer has already run out and the frame has no length, so what is read back is the
        // new wait itself, with nothing taken off it. The wait is random, hence the 200 draws.
        hero.blinkTimer = -0.01f;
        hero.process(0.0f);
        const float t = hero.blinkTimer;
        EXPECT_TRUE(t == 0.2f || (t >= 2.0f && t <= 4.0f)) << t;
    }
    // The mentor does not blink.
    ProcessHeroine mentor;
    setUpHero(mentor, kHeroMentor);
    mentor.blinkTimer = 0.05f;
    mentor.process(kStep);
    EXPECT_FLOAT_EQ(mentor.blinkTimer, 0.05f);
}

TEST_F(MainProcessTest, MentorShowsHerPartsAndSwapsBladesForHiltsInCinematics) {
    ProcessHeroine mentor;
    setUpHero(mentor, kHeroMentor);
    ASSERT_GE(mentor.hatPart, 0);
    ASSERT_GE(mentor.leftHiltPart, 0);
    // The extra parts are hidden after setup(), so the cases that expect them hidden start from a
    // known state.
    EXPECT_FALSE(mentor.motion.isPartShown(mentor.hatPart));
    struct SCase {
        bool showParts;
        int32_t letterbox;
        bool bladesInLetterbox;
        bool partsShown;
        bool blades;
    };
    // The rows share one mentor and must stay in this order. Blades give way to hilts when the
    // letterbox is on, unless bladesInLetterbox is set. The last row clears mentorShowNaziParts
    // after the row before it had set it and still expects the parts to be shown.
    const SCase cases[] = {
        {false, 0, false, false, true}, {false, 1, false, false, false}, {false, 2, true, false, true},
        {true, 1, false, true, false},
        // Nothing hides the parts again.
        {false, 0, false, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.showParts << c.letterbox << c.bladesInLetterbox);
        gEventList->setGameFlag("mentorShowNaziParts", c.showParts);
        gEventList->setGameFlag("bladesInLetterbox", c.bladesInLetterbox);
        gGame->letterboxMode = c.letterbox;
        mentor.process(kStep);
        for (const int32_t part : {mentor.hatPart, mentor.necklacePart, mentor.armbandsPart, mentor.holsterPart}) {
            EXPECT_EQ(mentor.motion.isPartShown(part), c.partsShown);
        }
        EXPECT_EQ(mentor.motion.isPartShown(mentor.leftBladePart), c.blades);
        EXPECT_EQ(mentor.motion.isPartShown(mentor.rightBladePart), c.blades);
        EXPECT_EQ(mentor.motion.isPartShown(mentor.leftHiltPart), !c.blades);
        EXPECT_EQ(mentor.motion.isPartShown(mentor.rightHiltPart), !c.blades);
    }
}

TEST_F(MainProcessTest, TauntsWaitTwentySecondsAndRetryEveryCooldownOnlyForThePlayer) {
    ProcessHeroine hero;
    setUpHero(hero);
    // Both clocks are short of their limits, 20 and 1.5, so the frame only adds its 0.05 s to
    // each.
    hero.tauntTimer = 19.9f;
    hero.tauntCooldown = 1.0f;
    hero.process(0.05f);
    EXPECT_FLOAT_EQ(hero.tauntTimer, 19.95f);
    EXPECT_FLOAT_EQ(hero.tauntCooldown, 1.05f);
    // 20 s and 1.5 s reached: the cooldown starts again whether or not a victim was found.
    hero.tauntTimer = 20.0f;
    hero.tauntCooldown = 1.49f;
    hero.process(0.05f);
    EXPECT_FLOAT_EQ(hero.tauntCooldown, 0.0f);
    // Both outcomes are allowed, as the point is the cooldown. Without a victim the long wait is
    // kept, so the next try comes after the cooldown and not after another 20 s.
    if (hero.lines.empty()) {
        EXPECT_GE(hero.tauntTimer, 20.0f) << "no victim: the wait goes on";
    } else {
        EXPECT_EQ(hero.lineChannels.back(), 2) << "taunts go to the speech channel";
        EXPECT_EQ(nextSfxOptionsDepth(), 0) << "the options are popped again";
        EXPECT_FLOAT_EQ(hero.tauntTimer, 0.0f);
    }
    struct SCase {
        const char* name;
        int32_t playerIndex;
        int32_t letterbox;
        bool speaking;
        int32_t state;
        float timerStep;
        float cooldownAfter;
    };
    // For another hero or in a cinematic both clocks stand still. While she speaks, and in states
    // 66, 69 and 73, they run on to 25.1 and 1.6 but no try is made. State 70 does not hold the
    // taunt back: the try is made and the cooldown returns to 0.
    const SCase cases[] = {
        {"not the player", -1, 0, false, 0, 0.0f, 1.5f},
        {"cinematic", 0, 1, false, 0, 0.0f, 1.5f},
        {"speaking", 0, 0, true, 0, 0.1f, 1.6f},
        {"swallowed", 0, 0, false, 66, 0.1f, 1.6f},
        {"drinking", 0, 0, false, 69, 0.1f, 1.6f},
        {"releasing", 0, 0, false, 73, 0.1f, 1.6f},
        {"releasing elsewhere", 0, 0, false, 70, 0.1f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hero.playerIndex = c.playerIndex;
        gGame->letterboxMode = c.letterbox;
        hero.speaking = c.speaking;
        setState(hero, c.state);
        hero.tauntTimer = 25.0f;
        hero.tauntCooldown = 1.5f;
        hero.process(0.1f);
        EXPECT_NEAR(hero.tauntTimer, 25.0f + c.timerStep, 1e-5f);
        EXPECT_NEAR(hero.tauntCooldown, c.cooldownAfter, 1e-5f);
    }
}

TEST_F(MainProcessTest, DeathRequestsStateFortySpeaksTheTypesLineAndLetsTheHarpoonGo) {
    struct SCase {
        int32_t type;
        int32_t playerIndex;
        const char* line;
        bool rumble;
    };
    const SCase cases[] = {
        {kHeroHeroine, 0, "Kessa-die_??.wav @ 4.000000", true},
        {kHeroHeroineAlt, -1, "Kessa-die_??.wav @ 4.000000", false},
        {kHeroMentor, -1, "Mentor-die_??.wav @ 4.000000", false},
        {kHeroButcheress, 0, "Butcheress-die_??.wav @ 4.000000", true},
    };
    // As in the real motion data, nothing leads out of dying and dead: the locomotion request of
    // the death frame goes nowhere.
    heroinerig::SHeroRigOptions options;
    options.stateMachine = true;
    options.closedStates = {40, 41};
    writeHeroes(options);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        gRumbles.clear();
        ProcessHeroine hero;
        setUpHero(hero, c.type);
        // Set after setUpHero(), which makes each heroine the player. The rumble is expected for
        // player index 0 and not for -1, while the death line is spoken for both.
        hero.playerIndex = c.playerIndex;
        HarpoonedWalker held;
        // She dies in the middle of a pull with 10 units of chain out, so the test can see each
        // part of the harpoon being reset: the target is told, then the target, mode, state and
        // chain length are cleared.
        hero.harpoonTarget = &held;
        hero.harpoonMode = 1;
        hero.harpoonState = 5;
        hero.harpoonChain->chainLength = 10.0f;
        hero.hitPoints = 0.0f;
        // Any value other than 0 will do: the death must start this one from 0.
        hero.deathFloat = 3.0f;
        hero.process(kStep);
        EXPECT_EQ(hero.currentMotionState(), 40);
        ASSERT_EQ(hero.lines.size(), 1u);
        EXPECT_EQ(hero.lines[0], c.line);
        EXPECT_TRUE(hero.linesFollowHead[0]);
        EXPECT_FLOAT_EQ(hero.deathFloat, 0.0f);
        ASSERT_EQ(held.kinds.size(), 1u);
        EXPECT_EQ(held.kinds[0], 5) << "release";
        EXPECT_EQ(hero.harpoonTarget, nullptr);
        EXPECT_EQ(hero.harpoonMode, 0);
        EXPECT_EQ(hero.harpoonState, 0);
        EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 0.0f) << "reeled in";
        EXPECT_EQ(gRumbles.size(), c.rumble ? 1u : 0u);
        if (c.rumble) {
            EXPECT_EQ(gRumbles[0].type, 5);
        }
        // Dying and dead: no second death.
        hero.process(kStep);
        setState(hero, 41);
        hero.process(kStep);
        EXPECT_EQ(hero.lines.size(), 1u);
    }
}

TEST_F(MainProcessTest, LookPitchFollowsTheLookInputWithinItsLimits) {
    ProcessHeroine hero;
    setUpHero(hero);
    SGameCameraView view;
    struct SCase {
        const char* name;
        bool camera;
        int32_t viewMode;
        float look;
        float start;
        float dt;
        float expected;
    };
    // The view record keeps the focal length it is constructed with, which the expected rate takes
    // as 24 against a reference of 40. ZoomViewTurnsHerByTheZoomRate sets 40, and there the factor
    // is 1.
    const float zoomRate = 40.0f / 24.0f;
    // Normal view: 2.5 a second, so 0.1 s moves 0.25. From 1.0 that passes 1.0472 and from -0.8 it
    // passes -0.8727, and both stop at the limit. In the zoom a look of 0.5 counts as its cube,
    // 0.125, times 1.667 x 0.1 = 0.0208. A look of -1 takes -1.1 to -1.267, which stops at
    // -1.1477.
    const SCase cases[] = {
        {"up", false, 0, 1.0f, 0.0f, 0.1f, 0.25f},
        {"up to the limit", false, 0, 1.0f, 1.0f, 0.1f, 1.0472f},
        {"down to the limit", false, 0, -1.0f, -0.8f, 0.1f, -0.8727f},
        {"zoom request without a view record", false, 2, -1.0f, -0.8f, 0.1f, -0.8727f},
        {"zoom", true, 2, 0.5f, 0.0f, 0.1f, 0.125f * zoomRate * 0.1f},
        {"zoom down to its limit", true, 2, -1.0f, -1.1f, 0.1f, -0.8727f - 0.275f},
        {"no time", false, 0, 1.0f, 0.3f, 0.0f, 0.3f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.viewMode = c.viewMode;
        hero.camera = c.camera ? &view : nullptr;
        hero.controls.viewModeRequest = c.viewMode;
        hero.controls.look = c.look;
        hero.viewPitch = c.start;
        hero.process(c.dt);
        EXPECT_NEAR(hero.viewPitch, c.expected, 1e-5f);
    }
    // The view is declared after the heroine and is destroyed first, so she must not keep the
    // pointer.
    hero.camera = nullptr;
}

TEST_F(MainProcessTest, DoridOredDrainsTwoPerSecondAndEndsWhenTheMeterRunsOut) {
    ProcessHeroine hero;
    setUpHero(hero);
    hero.controls.viewModeRequest = 5;
    // At 2 a second, 0.1 s takes 0.2. The meter goes 0.5, 0.3, 0.1 and then stops at 0 instead of
    // -0.1. Only that third frame ends the mode, resets the combo to 1 and clears button 4.
    hero.bloodlustMeter = 0.5f;
    hero.comboCount = 3;
    press(hero, 4);
    hero.process(0.1f);
    EXPECT_NEAR(hero.bloodlustMeter, 0.3f, 1e-5f);
    EXPECT_EQ(hero.controls.viewModeRequest, 5);
    EXPECT_EQ(hero.comboCount, 3);
    hero.process(0.1f);
    hero.process(0.1f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 0.0f);
    EXPECT_EQ(hero.comboCount, 1);
    EXPECT_EQ(hero.controls.viewModeRequest, 0);
    EXPECT_EQ(hero.controls.buttons[4].state, 0);
    // Outside Dorid Ored nothing drains.
    hero.bloodlustMeter = 12.0f;
    hero.process(0.1f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 12.0f);
}

TEST_F(MainProcessTest, DoridOredButtonAsksForActivationOnlyWithThirtyInTheMeter) {
    struct SCase {
        const char* name;
        float meter;
        int32_t state;
        int32_t expectedState;
    };
    // The limit includes 30 itself. A full meter also starts the activation out of the run (81),
    // but states 60, 70, 77 and 78 keep their own course although the meter would allow it.
    const SCase cases[] = {
        {"short of 30", 29.9f, 0, 0},
        {"30", 30.0f, 0, 77},
        {"full", 30.0f, 81, 77},
        {"harpoon pull", 30.0f, 60, 60},
        {"feeding", 30.0f, 70, 70},
        {"already activating", 30.0f, 77, 77},
        {"releasing", 30.0f, 78, 78},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound recorder belongs to the fixture and outlives each case, so the list is emptied
        // before it is compared.
        sounds.unplaced.clear();
        // Declared before the heroine, so it is still alive when she is destroyed with feedVictim
        // pointing to it.
        TestWalker victim;
        ProcessHeroine hero;
        setUpHero(hero);
        setState(hero, c.state);
        // The pull and the release keep their states only while a pull runs and a victim is held.
        if (c.state == 60) {
            hero.harpoonState = 2;
            hero.harpoonPullTimer = 10.0f;
        }
        if (c.state == 70) {
            hero.feedVictim = &victim;
        }
        hero.bloodlustMeter = c.meter;
        press(hero, 6);
        hero.process(kStep);
        EXPECT_EQ(hero.currentMotionState(), c.expectedState);
        const bool activated = c.expectedState == 77 && c.state != 77;
        EXPECT_EQ(sounds.unplaced, activated ? std::vector<std::string>{"bloodrage_activate.wav"}
                                             : std::vector<std::string>{});
        // Held on in state 77: the sound stays single.
        hero.process(kStep);
        EXPECT_EQ(sounds.unplaced.size(), activated ? 1u : 0u);
    }
}

// The same button that starts the mode ends it. Both ways of being in the mode are covered: the
// view mode request for the heroine and the script flag for the mentor.
TEST_F(MainProcessTest, DoridOredButtonInDoridOredTurnsItOff) {
    // With the harpoon disabled the Harpoon/Bite press throws nothing before the button clears it.
    gEventList->setGameFlag("disableHarpoon", true);
    ProcessHeroine hero;
    setUpHero(hero);
    hero.controls.viewModeRequest = 5;
    hero.bloodlustMeter = 20.0f;
    hero.comboCount = 4;
    press(hero, 6);
    press(hero, 4);
    hero.process(kStep);
    EXPECT_EQ(hero.controls.viewModeRequest, 0);
    EXPECT_EQ(hero.comboCount, 1);
    EXPECT_EQ(hero.controls.buttons[4].state, 0);
    EXPECT_EQ(hero.currentMotionState(), 0);
    // The mentor's "mentorRage" counts as Dorid Ored: the button leaves her view mode alone.
    ProcessHeroine mentor;
    setUpHero(mentor, kHeroMentor);
    gEventList->setGameFlag("mentorRage", true);
    // Enough to start the activation. That she stays in state 0 shows that the press was taken as
    // switching off and not as a new request.
    mentor.bloodlustMeter = 30.0f;
    mentor.comboCount = 3;
    mentor.controls.viewModeRequest = 1;
    press(mentor, 6);
    mentor.process(kStep);
    EXPECT_EQ(mentor.currentMotionState(), 0);
    EXPECT_EQ(mentor.comboCount, 1);
    EXPECT_EQ(mentor.controls.viewModeRequest, 1);
}

// Sight tests are spread over frames: a cursor walks the list and one entry is tested in each
// frame. The list itself is rebuilt on a separate, slower clock.
TEST_F(MainProcessTest, AimTargetsGetOneSightTestPerFrameAndARebuildAfterSevenTenths) {
    ProcessHeroine hero;
    setUpHero(hero);
    StillTarget targets[3];
    for (int32_t i = 0; i < 3; ++i) {
        targets[i].placeAt({30.0f + static_cast<float>(i) * 2.0f, 0.0f, 40.0f});
        hero.targetList[i].actor = &targets[i];
        hero.targetList[i].visible = 0;
    }
    hero.targetCount = 3;
    hero.targetCursor = 0;
    hero.targetRefreshTimer = 0.0f;
    // Four frames over three entries test 0, 1, 2 and 0 again, which leaves the cursor at 1. They
    // add up to 0.4 s, short of the 0.7 s at which a rebuild would replace the list filled in by
    // hand.
    for (int32_t frame = 0; frame < 4; ++frame) {
        hero.sightTests.clear();
        hero.process(0.1f);
        ASSERT_EQ(hero.sightTests.size(), 1u) << frame;
        EXPECT_EQ(hero.sightTests[0], &targets[frame % 3]);
        EXPECT_FLOAT_EQ(hero.sightFields[0], 360.0f);
        EXPECT_EQ(hero.targetList[frame % 3].visible, 1);
    }
    EXPECT_EQ(hero.targetCursor, 1) << "the cursor wraps at the entry count";

    // Past 0.7 s: the list is rebuilt from the characters around her, in the aim-target order.
    hero.targetRefreshTimer = 0.69f;
    hero.process(0.02f);
    EXPECT_FLOAT_EQ(hero.targetRefreshTimer, 0.0f);
    std::vector<CBraskActor*> expected;
    for (StillTarget& t : targets) {
        // The expected list is built with the heroine's own rule, kinds 1 and 2, so the test
        // checks that the rebuild applies it and not how the kinds are decided.
        const int32_t kind = hero.targetKind(&t);
        if (kind == 1 || kind == 2) {
            expected.push_back(&t);
        }
    }
    ASSERT_EQ(hero.targetCount, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < hero.targetCount; ++i) {
        const STargetEntry& entry = hero.targetList[i];
        EXPECT_NE(entry.actor, &hero);
        const CVector d = entry.actor->position - hero.position;
        EXPECT_FLOAT_EQ(entry.distanceSq, d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_EQ(entry.visible, 0) << "no weapon hand aims at it";
        if (i > 0) {
            // No entry may rank before the one ahead of it. Put this way the check also accepts
            // entries that rank equal, in whichever order they stand.
            EXPECT_FALSE(CMainCharacter::aimTargetBefore(entry, hero.targetList[i - 1]));
        }
    }
    // An empty list gets no sight tests.
    hero.targetCount = 0;
    hero.sightTests.clear();
    hero.process(0.1f);
    EXPECT_TRUE(hero.sightTests.empty());
}

TEST_F(MainProcessTest, AimTargetRebuildTakesAtMostTheListSize) {
    ProcessHeroine hero;
    setUpHero(hero);
    // More candidates than the list can hold. The vector gets its full size at once and does not
    // grow later, so the pointers collected from it stay valid.
    std::vector<StillTarget> crowd(kTargetListSize + 88);
    std::vector<CBraskActor*> candidates;
    for (StillTarget& t : crowd) {
        // Only the position is set. The candidates go straight into rebuildAimTargets(), so they
        // need not be linked into the world to be found.
        t.position = {33.0f, 0.0f, 33.0f};
        candidates.push_back(&t);
    }
    candidates.push_back(&hero);
    // She is among the candidates herself, and the loop after the call checks that she never
    // becomes her own target.
    hero.rebuildAimTargets(candidates.data(), static_cast<int32_t>(candidates.size()));
    EXPECT_LE(hero.targetCount, kTargetListSize);
    for (int32_t i = 0; i < hero.targetCount; ++i) {
        EXPECT_NE(hero.targetList[i].actor, &hero);
    }
}

TEST_F(MainProcessTest, BodyTurnFollowsItsModeAndRecoversFromABrokenQuaternion) {
    ProcessHeroine hero;
    setUpHero(hero);
    StillTarget target;
    // Straight to her right.
    target.placeAt({42.0f, 0.0f, 32.0f});
    struct SCase {
        const char* name;
        int32_t mode;
        int32_t state;
        bool withTarget;
        SQuat start;
        SQuat goal;
        float amount;
        // What the state's own rule leaves for the next frame: running and attacking turn with
        // the stick, an attack with a target toward it; the stand leaves none.
        int32_t nextMode;
    };
    const float dt = 0.02f;
    const SQuat right = quatRotationY(kHalfPi);
    const SQuat some = quatRotationY(-0.7f);
    // The amount is the share of the way covered in this frame. With 0.02 s, 12 a second is 0.24,
    // so from straight to 90 degrees she turns 21.6 degrees. Attacking gives 0.1 or 9 degrees, and
    // a target 0.72 or 64.8 degrees. A turn that has lost its length or is not finite goes to
    // straight at once.
    const SCase cases[] = {
        {"stick, standing", 1, 0, false, kStraight, right, 12.0f * dt, 0},
        {"stick, running", 1, 81, false, kStraight, right, 12.0f * dt, 1},
        {"stick, attacking", 1, 20, false, kStraight, right, 5.0f * dt, 1},
        {"slow stick", 2, 0, false, kStraight, right, 1.0f * dt, 0},
        {"toward the target", 4, 0, true, kStraight, right, 36.0f * dt, 0},
        {"away from the target", 5, 20, true, kStraight, quatRotationY(kHalfPi + kPi), 15.0f * dt, 4},
        {"no target", 4, 0, false, some, some, 0.0f, 0},
        {"back to straight", 0, 0, false, some, kStraight, 12.0f * dt, 0},
        {"lost length", 0, 0, false, SQuat{0.0f, 0.0f, 0.0f, 0.0f}, kStraight, 1.0f, 0},
        {"not finite", 1, 0, false, SQuat{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f},
         kStraight, 1.0f, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        setState(hero, c.state);
        hero.controls.strafe = 1.0f;
        hero.aimTarget = c.withTarget ? &target : nullptr;
        hero.bodyTurn = c.start;
        hero.bodyTurnMode = c.mode;
        hero.process(dt);
        // An amount of 1 takes the goal as it is. Those rows start from a zero or NaN quaternion,
        // from which no interpolation can be worked out.
        const SQuat expected = c.amount >= 1.0f ? c.goal : quatSlerp(c.start, c.goal, c.amount);
        EXPECT_TRUE(sameRotation(hero.bodyTurn, expected, 1e-4f));
        // The turn is fed back into the next frame, so it has to keep unit length or the error
        // would grow from frame to frame.
        const float lengthSq = hero.bodyTurn.w * hero.bodyTurn.w + hero.bodyTurn.x * hero.bodyTurn.x +
                               hero.bodyTurn.y * hero.bodyTurn.y + hero.bodyTurn.z * hero.bodyTurn.z;
        EXPECT_NEAR(lengthSq, 1.0f, 1e-5f);
        EXPECT_EQ(hero.bodyTurnMode, c.nextMode) << "a mode lasts one frame unless the state's rule sets it again";
    }
    hero.aimTarget = nullptr;
}

TEST_F(MainProcessTest, StickAnglePointsAlongTheStickAndAwayWhenPulledBack) {
    ProcessHeroine hero;
    setUpHero(hero);
    struct SCase {
        float strafe;
        float forward;
        float angle;
    };
    // The angle is atan2(strafe, forward), so the length of the stick vector does not matter: a
    // strafe of -2 gives -90 degrees. Pulled back, half a turn is added: (1, -0.5) gives 2.034 +
    // 3.142 = 5.176, and straight back gives a full turn. A pull of only -0.05 adds nothing and
    // stays at 1.621.
    const SCase cases[] = {
        {0.0f, 0.0f, 0.0f},           {0.0f, 1.0f, 0.0f},       {1.0f, 0.0f, kHalfPi},
        {-2.0f, 0.0f, -kHalfPi},      {0.0f, -1.0f, 2.0f * kPi}, {1.0f, -0.5f, std::atan2(1.0f, -0.5f) + kPi},
        {1.0f, -0.05f, std::atan2(1.0f, -0.05f)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strafe << ", " << c.forward);
        hero.controls.strafe = c.strafe;
        hero.controls.forward = c.forward;
        hero.process(kStep);
        EXPECT_NEAR(hero.stickAngle, c.angle, 1e-5f);
    }
}

// Calls processMove() with a hand-made frame, so the state rules cannot choose another movement
// mode or motion offset. The difference in position is the step that the mode has made.
TEST_F(MainProcessTest, MovementModesMakeTheStepFromTheMotionTheStickOrTheTarget) {
    struct SCase {
        const char* name;
        int32_t mode;
        CVector offset;
        float strafe;
        float forward;
        // Ahead of her; 0 for no aim target.
        float targetAhead;
        int32_t targetKind;
        float normalizedFrame;
        CVector move;
    };
    const float dt = 0.1f;
    const float run = 20.0f;
    // The stick gives 20 x 0.9 x 0.1 = 1.8, and mode 4 without a target does the same. A target 4
    // ahead gives 4 x 4 x 0.1 = 1.6 early in the move and the full 4 at normalized frame 2.5. At
    // 1.1 she is near enough and stays. For target kind 2, frame 0.5 gives 1.6 and frame 1.5
    // nothing.
    const SCase cases[] = {
        {"no offset", 0, {0.0f, 0.0f, 1.0f}, 1.0f, 0.0f, 0.0f, 0, 0.0f, {0.0f, 0.0f, 0.0f}},
        {"the motion's offset", 1, {0.5f, 0.0f, 1.0f}, 1.0f, 0.0f, 0.0f, 0, 0.0f, {0.5f, 0.0f, 1.0f}},
        {"offset along the stick", 2, {0.0f, 0.0f, 2.0f}, 1.0f, 0.0f, 0.0f, 0, 0.0f, {2.0f, 0.0f, 0.0f}},
        {"stick", 3, {0.0f, 0.0f, 5.0f}, 0.0f, -1.0f, 0.0f, 0, 0.0f, {0.0f, 0.0f, -run * 0.9f * dt}},
        {"target without one", 4, {0.0f, 0.0f, 5.0f}, 1.0f, 0.0f, 0.0f, 0, 0.0f, {run * 0.9f * dt, 0.0f, 0.0f}},
        {"toward the target", 4, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 4.0f, 1, 0.5f, {0.0f, 0.0f, 4.0f * dt * 4.0f}},
        {"onto the target late in the move", 4, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 4.0f, 1, 2.5f, {0.0f, 0.0f, 4.0f}},
        {"close enough", 4, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.1f, 1, 2.5f, {0.0f, 0.0f, 0.0f}},
        {"a character mid-strike", 4, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 4.0f, 2, 1.5f, {0.0f, 0.0f, 0.0f}},
        {"a character before the strike", 4, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 4.0f, 2, 0.5f, {0.0f, 0.0f, 1.6f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessHeroine hero;
        setUpHero(hero);
        // One ordinary frame first, so that she stands on the floor when processMove() is called
        // and the measured step holds no fall.
        hero.process(kStep);
        ASSERT_EQ(hero.onGround, 1);
        AimPoint target;
        target.position = hero.position + CVector{0.0f, 0.0f, c.targetAhead};
        target.updateBounds();
        hero.controls.strafe = c.strafe;
        hero.controls.forward = c.forward;
        hero.aimTarget = c.targetAhead > 0.0f ? &target : nullptr;
        hero.aimTargetKind = c.targetKind;
        hero.yawDelta = 0.5f;
        SHeroFrame frame;
        frame.dt = dt;
        frame.state = 0;
        frame.gravity = 32.0f;
        frame.runSpeed = run;
        frame.movementMode = c.mode;
        frame.normalizedFrame = c.normalizedFrame;
        frame.motionOffset = c.offset;
        const CVector start = hero.position;
        hero.processMove(frame, 1, false, false);
        const CVector moved = hero.position - start;
        EXPECT_TRUE(vectorNear(moved, c.move, 0.02f));
        EXPECT_TRUE(vectorNear(frame.motionOffset, {0.0f, 0.0f, 0.0f}, 0.0f)) << "the offset is used up";
        // Modes 0 and 1 hold the turn outside the zoom view.
        EXPECT_NEAR(hero.angles.y, c.mode <= 1 ? 0.0f : 0.5f, 1e-5f);
        if (c.mode == 2) {
            // The carried speed equals the turned offset itself, 2 along the stick, and is not
            // divided by the frame time.
            EXPECT_TRUE(vectorNear(hero.carriedSpeed, {2.0f, 0.0f, 0.0f}, 1e-5f));
        }
        hero.aimTarget = nullptr;
    }
}

TEST_F(MainProcessTest, GravityScalesByStateAndTheStepIsLimitedToSixtyPerSecond) {
    struct SCase {
        int32_t state;
        int32_t harpoonState;
        float scale;
    };
    const float dt = 0.05f;
    // State 65 appears twice: alone it falls at double gravity, but with harpoonState 5 gravity is
    // off and she hangs where she is.
    for (const SCase& c : {SCase{0, 0, 1.0f}, SCase{43, 0, 2.0f}, SCase{49, 0, 2.0f}, SCase{58, 0, 2.0f},
                           SCase{65, 0, 2.0f}, SCase{63, 0, 1.7f}, SCase{64, 0, 1.7f}, SCase{65, 5, 0.0f}}) {
        SCOPED_TRACE(c.state);
        ProcessHeroine hero;
        setUpHero(hero, kHeroHeroine, {32.0f, 20.0f, 32.0f});
        hero.harpoonState = c.harpoonState;
        hero.velocity = {0.0f, 0.0f, 0.0f};
        // Measured by hand, as no process() has run. From height 20 the floor is far out of reach
        // of the step, so no landing alters the speed or the drop.
        hero.groundHeight = hero.testWorldCollision();
        SHeroFrame frame;
        frame.dt = dt;
        frame.state = c.state;
        frame.gravity = 40.0f;
        frame.movementMode = 0;
        hero.processMove(frame, 1, false, false);
        const float speed = -dt * c.scale * 40.0f;
        EXPECT_NEAR(hero.velocity.y, speed, 1e-4f);
        // The scale counts twice, once in the speed and once in the step. At scale 2 the speed is
        // -0.05 x 2 x 40 = -4 and the drop 4 x 0.05 x 2 = 0.4, against 0.1 at scale 1. At scale 0
        // the speed is already 0, so the second factor makes no difference.
        const float drop = speed * dt * (c.scale > 0.0f ? c.scale : 1.0f);
        EXPECT_NEAR(hero.position.y, 20.0f + drop, 1e-3f);
    }
    // The stick at an absurd run speed moves her 60 x dt.
    ProcessHeroine hero;
    setUpHero(hero);
    hero.process(kStep);
    hero.controls.forward = 1.0f;
    SHeroFrame frame;
    frame.dt = dt;
    frame.state = 81;
    frame.gravity = 32.0f;
    // Without the limit the stick would move her 5000 x 0.9 x 0.05 = 225 in this frame, right out
    // of the room. The limit leaves 60 x 0.05 = 3.
    frame.runSpeed = 5000.0f;
    frame.movementMode = 3;
    const CVector start = hero.position;
    hero.processMove(frame, 1, false, false);
    EXPECT_NEAR((hero.position - start).length(), 60.0f * dt, 0.01f);
}

TEST_F(MainProcessTest, FallingOntoTheFloorLandsOnItWithNoSpeed) {
    struct SCase {
        float height;
        float speed;
    };
    // Each case would pass through the floor within the step. Even the slowest, from -2, gains 2 x
    // 32 x 0.05 = 3.2 from the doubled gravity of state 58 and covers at least 5.2 x 0.05 = 0.26,
    // more than its height of 0.12. She has to end on the floor and not below it.
    for (const SCase& c : {SCase{0.5f, -30.0f}, SCase{0.12f, -2.0f}, SCase{1.5f, -60.0f}}) {
        SCOPED_TRACE(c.height);
        ProcessHeroine hero;
        setUpHero(hero, kHeroHeroine, {32.0f, c.height, 32.0f});
        hero.velocity = {0.0f, c.speed, 0.0f};
        hero.groundHeight = hero.testWorldCollision();
        // Starts in the air, so the value 1 checked below must come from the landing.
        hero.onGround = 0;
        SHeroFrame frame;
        frame.dt = 0.05f;
        frame.state = 58;
        frame.gravity = 32.0f;
        frame.movementMode = 0;
        hero.processMove(frame, 1, false, false);
        EXPECT_NEAR(hero.position.y, 0.0f, 0.01f);
        EXPECT_FLOAT_EQ(hero.velocity.y, 0.0f);
        EXPECT_EQ(hero.onGround, 1);
    }
}

TEST_F(MainProcessTest, LongFallIsAskedForHighAboveTheGroundOutsideTheJumpStates) {
    struct SCase {
        const char* name;
        CVector at;
        int32_t state;
        float speed;
        int32_t expected;
    };
    // Beyond the ledge, at x 20, the floor is 12 below her. Standing or hurt there asks for state
    // 65, while a height of 4 or an upward speed of 5 does not. States 64 and 93 keep their motion
    // even at that height.
    const SCase cases[] = {
        {"on the ledge", {8.0f, kLedgeHeight, 32.0f}, 0, 0.0f, 0},
        {"past the ledge's edge", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 0, 0.0f, 65},
        {"rising", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 0, 5.0f, 0},
        {"low", {kLedgeEnd + 4.0f, 4.0f, 32.0f}, 0, 0.0f, 0},
        // The rise without upward speed becomes the plain fall (58), not the long one.
        {"jumping", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 43, 0.0f, 58},
        {"rail drop", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 64, 0.0f, 64},
        {"quick turn in the air", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 93, 0.0f, 93},
        {"hurt", {kLedgeEnd + 4.0f, kLedgeHeight, 32.0f}, 30, 0.0f, 65},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessHeroine hero;
        setUpHero(hero, kHeroHeroine, c.at);
        setState(hero, c.state);
        hero.velocity = {0.0f, c.speed, 0.0f};
        hero.process(kStep);
        EXPECT_EQ(hero.currentMotionState(), c.expected);
    }
}

TEST_F(MainProcessTest, SwallowAndScriptFlagsAskForTheirStatesAndViewMode) {
    ProcessHeroine hero;
    setUpHero(hero);
    hero.swallowWord = 1;
    hero.process(kStep);
    EXPECT_EQ(hero.currentMotionState(), 66);
    // Cleared and put back to standing first, so that the second request for state 66 can only
    // come from the script flag.
    hero.swallowWord = 0;
    setState(hero, 0);
    gEventList->setGameFlag("Swallowhack", true);
    hero.process(kStep);
    EXPECT_EQ(hero.currentMotionState(), 66);
    gEventList->setGameFlag("Swallowhack", false);
    gEventList->setGameFlag("modeBloodRage", true);
    hero.process(kStep);
    EXPECT_EQ(hero.controls.viewModeRequest, 5);
}

TEST_F(MainProcessTest, MotionRateFollowsTheStickByState) {
    struct SCase {
        const char* name;
        int32_t state;
        float forward;
        float turn;
        bool rage;
        float factor;
        // Keeps her standing with the stick pushed: the stand's rule holds her during a cinematic.
        bool cinematic;
        // Keeps her in the two-handed run.
        bool twoHandedGun;
    };
    // Backward at rest: pulled back by a hair, so that she stays in the backward state.
    const float hair = -1e-6f;
    // While running, the factor goes from 0.4 at rest to 1.5 at full stick, so half stick gives
    // 0.4 + 0.5 x 1.1 = 0.95. Turning on the spot mixes the two ends, 0.28 + 0.45 = 0.73. Backward
    // it goes from 1 to 2.
    const SCase cases[] = {
        {"standing", 0, 0.0f, 0.0f, false, 1.0f, false, false},
        {"standing, stick", 0, 1.0f, 0.0f, false, 1.0f, true, false},
        {"running, full stick", 81, 1.0f, 0.0f, false, 1.5f, false, false},
        {"running, half stick", 82, 0.5f, 0.0f, false, 0.95f, false, true},
        {"running on the spot, turning", 81, 0.0f, 1.0f, false, 0.7f * 0.4f + 0.3f * 1.5f, false, false},
        {"backward, full stick", 83, -1.0f, 0.0f, false, 2.0f, false, false},
        {"backward, centred", 83, hair, 0.0f, false, 1.0f, false, false},
        {"Dorid Ored", 0, 0.0f, 0.0f, true, 1.3f, false, false},
    };
    const float dt = 0.1f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGun gun;
        ProcessHeroine hero;
        setUpHero(hero);
        setState(hero, c.state);
        // Keeps an idle fidget from starting, which would replace the motion whose frames are
        // counted.
        hero.idleFidgetTimer = 60.0f;
        gGame->letterboxMode = c.cinematic ? 1 : 0;
        ASSERT_GE(hero.rightWeaponHand.carryHand, 0);
        hero.carryHands[hero.rightWeaponHand.carryHand].carried = c.twoHandedGun ? &gun : nullptr;
        hero.controls.forward = c.forward;
        hero.controls.turn = c.turn;
        hero.controls.viewModeRequest = c.rage ? 5 : 0;
        // Enough to outlast the frame, in which the mode drains 0.2. With an empty meter the mode
        // would end.
        hero.bloodlustMeter = 10.0f;
        const float start = hero.motion.curFrameNumber;
        hero.process(dt);
        // Has to hold before the frames are compared: a change of state starts another motion, and
        // the difference in frame numbers would mean nothing.
        ASSERT_EQ(hero.currentMotionState(), c.state);
        // At factor 1 the motion gains 1.1 x 0.1 x 0.9 = 0.099 s, which is 2.97 frames at 30 a
        // second. The full running stick gives 4.455.
        const float seconds = c.factor * 1.1f * dt * 0.9f;
        EXPECT_NEAR(hero.motion.curFrameNumber - start, seconds * 30.0f, 1e-3f);
        // The turn step of the frame.
        EXPECT_NEAR(hero.turnRate, 2.3562f * dt * 0.9f * (c.rage ? 1.3f : 1.0f), 1e-6f);
        hero.carryHands[hero.rightWeaponHand.carryHand].carried = nullptr;
    }
    gGame->letterboxMode = 0;
}

TEST_F(MainProcessTest, ZoomViewTurnsHerByTheZoomRate) {
    ProcessHeroine hero;
    setUpHero(hero);
    SGameCameraView view;
    view.viewMode = 2;
    view.focalLength = 40.0f;
    hero.camera = &view;
    hero.controls.turn = 0.5f;
    hero.process(0.1f);
    // A turn of 0.5 counts as its cube, 0.125, like the look input in the zoom. Times the focal
    // factor of 1 and 0.1 s it gives 0.0125. The second frame, without the camera, must leave that
    // value as it is.
    EXPECT_NEAR(hero.angles.y, 0.125f * 40.0f / 40.0f * 0.1f, 1e-5f);
    hero.camera = nullptr;
    // Outside the zoom view the standing state's movement mode holds her turn.
    hero.process(0.1f);
    EXPECT_NEAR(hero.angles.y, 0.0125f, 1e-5f);
}

// The dying state may be some frames away (a motion that has to play out first): the death line,
// the rumble and the harpoon's release come once all the same, and again only after she lived.
TEST_F(MainProcessTest, DeathStartsOnceWhileTheDyingStateIsStillToCome) {
    heroinerig::SHeroRigOptions options;
    options.stateMachine = true;
    // Nothing leads out of state 28 in this rig, so the request for the dying state stays
    // unanswered and she is dead for several frames without being in it. A guard that looked only
    // at the motion state would start the death again in each of them.
    options.closedStates = {28};
    writeHeroes(options);
    ProcessHeroine hero;
    setUpHero(hero);
    setState(hero, 28);
    HarpoonedWalker held;
    hero.harpoonTarget = &held;
    hero.harpoonMode = 1;
    hero.hitPoints = 0.0f;
    for (int32_t frame = 0; frame < 5; ++frame) {
        hero.process(kStep);
    }
    ASSERT_EQ(hero.currentMotionState(), 28) << "the dying state is not reached yet";
    EXPECT_EQ(hero.lines.size(), 1u) << "one death line";
    EXPECT_EQ(gRumbles.size(), 1u) << "one death rumble";
    EXPECT_EQ(held.kinds.size(), 1u) << "one release";

    // One frame alive is enough to arm the death again. The two frames after it then add one line
    // and not two.
    hero.hitPoints = 50.0f;
    hero.process(kStep);
    hero.hitPoints = 0.0f;
    hero.process(kStep);
    hero.process(kStep);
    EXPECT_EQ(hero.lines.size(), 2u) << "a second death after she lived again";
}

// A victim or harpoon target that went dormant or was destroyed is dropped before the frame asks
// it anything: the feeding states see no victim and the death releases nothing.
TEST_F(MainProcessTest, AbsentFeedVictimsAndHarpoonTargetsAreNeverAsked) {
    for (const int32_t state : {67, 68, 69, 70, 71, 75}) {
        SCOPED_TRACE(state);
        ProcessHeroine hero;
        setUpHero(hero);
        setState(hero, state);
        Drinker victim;
        // The object still exists and can be called, so an empty kinds list proves that she did
        // not ask it, and not that it was gone.
        victim.createStatus = CREATE_DORMANT;
        hero.feedVictim = &victim;
        hero.feedReleased = 0;
        hero.process(kStep);
        EXPECT_TRUE(victim.kinds.empty());
        EXPECT_EQ(hero.feedVictim, nullptr);

        // One destroyed since the last frame.
        auto gone = std::make_unique<Drinker>();
        // The heroine still refers to the victim when it is destroyed. The next frame has to
        // notice that and clear feedVictim without calling it.
        hero.feedVictim = gone.get();
        gone.reset();
        // Set again, because the frame without a victim may have led her out of the feeding state.
        setState(hero, state);
        hero.process(kStep);
        EXPECT_EQ(hero.feedVictim, nullptr);
    }

    ProcessHeroine hero;
    setUpHero(hero);
    HarpoonedWalker held;
    held.createStatus = CREATE_DORMANT;
    hero.harpoonTarget = &held;
    hero.harpoonMode = 1;
    hero.hitPoints = 0.0f;
    hero.process(kStep);
    EXPECT_TRUE(held.kinds.empty()) << "no release sent to a dormant target";
    EXPECT_EQ(hero.harpoonTarget, nullptr);
    EXPECT_EQ(hero.harpoonMode, 0);

    ProcessHeroine reeling;
    setUpHero(reeling);
    // The reel-in is a separate path that also talks to the target, so it is tried with a living
    // heroine, apart from the release at death.
    setState(reeling, 76);
    HarpoonedWalker pulled;
    pulled.createStatus = CREATE_DORMANT;
    reeling.harpoonTarget = &pulled;
    reeling.harpoonMode = 1;
    reeling.process(kStep);
    EXPECT_TRUE(pulled.kinds.empty()) << "the reel-in asks no dormant target";
    EXPECT_EQ(reeling.harpoonTarget, nullptr);
}

TEST_F(MainProcessTest, FeedEndsOutsideTheFeedingStatesOnce) {
    ProcessHeroine hero;
    setUpHero(hero);
    // In these states the feed counts as still running and feedReleased stays 0. State 70 below is
    // the one that sets it. It is cleared before each state, so a value left by one cannot hide
    // the next.
    for (const int32_t state : {67, 68, 69, 71, 75}) {
        setState(hero, state);
        hero.feedReleased = 0;
        hero.process(kStep);
        EXPECT_EQ(hero.feedReleased, 0) << state;
    }
    setState(hero, 70);
    hero.process(kStep);
    EXPECT_EQ(hero.feedReleased, 1);
}

TEST_F(MainProcessTest, AStoppedBladeEndsTheAttackInTheRecoil) {
    struct SCase {
        const char* name;
        uint8_t stops;
        int32_t letterbox;
        int32_t expected;
    };
    const SCase cases[] = {
        {"stopped", 1, 0, 80},
        // Mid-swing the attack holds its state.
        {"not stopped", 0, 0, 10},
        // The attack may end, but no recoil is asked for: the stick's request goes through.
        {"stopped in a cinematic", 1, 1, 9},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessHeroine hero;
        setUpHero(hero);
        Blocker foe;
        // The cases differ in this answer and in the letterbox alone. takeDamage() copies it into
        // the damage record, where the attack reads it when the blade lands.
        foe.stops = c.stops;
        foe.placeAt(hero.position + CVector{0.0f, 0.0f, 1.0f});
        // The left light stroke in the middle of its swing (normalized frame 1.5).
        hero.motion.setMotionByName("state_010", 15.0f);
        ASSERT_EQ(hero.currentMotionState(), 10);
        gGame->letterboxMode = c.letterbox;
        hero.process(kStep);
        // Without a hit the row that expects state 10 would pass for the wrong reason.
        EXPECT_GT(foe.hits, 0) << "the swing reached the foe";
        EXPECT_EQ(hero.currentMotionState(), c.expected);
    }
    gGame->letterboxMode = 0;
}

TEST_F(MainProcessTest, AFeedEndedOffTheGroundStepsHerBackToTheAnchor) {
    struct SCase {
        const char* name;
        int32_t letterbox;
        int32_t jump;
    };
    // A Jump press releases the victim while she drinks on.
    const SCase cases[] = {{"jump", 0, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the heroine, so it outlives her while she refers to it.
        Drinker victim;
        ProcessHeroine hero;
        setUpHero(hero);
        setState(hero, 75);
        const CVector start = hero.position;
        // Held in front of her victim: the anchor 3.5 ahead of it, 1.5 to her side.
        victim.position = start + CVector{1.5f, 0.0f, -3.5f};
        hero.feedVictim = &victim;
        hero.feedFromBehind = 0;
        hero.feedReleased = 0;
        hero.feedBlend = 0.0f;
        // So long that the drinking cannot run out in this frame. What ends the feed is the Jump
        // press.
        hero.feedDuration = 100.0f;
        hero.feedAnchor = start + CVector{1.5f, 0.0f, 0.0f};
        gGame->letterboxMode = c.letterbox;
        hero.controls.buttons[3].state = c.jump;
        hero.process(kStep);
        EXPECT_NEAR(hero.position.x, start.x + 1.5f, 0.01f) << "back at the anchor";
        EXPECT_NEAR(hero.position.z, start.z, 0.01f);
        EXPECT_FLOAT_EQ(hero.feedBlend, 1.0f);
        EXPECT_EQ(hero.feedReleased, 1);
        // The press, the release and the step back all happen in one frame, and the victim must
        // still hear of the end only once.
        EXPECT_EQ(std::count(victim.kinds.begin(), victim.kinds.end(), 7), 1) << "told of the end once";
        // The way back is used once.
        hero.feedVictim = nullptr;
        hero.controls.buttons[3].state = 0;
        setState(hero, 9);
        const CVector after = hero.position;
        // A second frame with no victim. If the step to the anchor were kept, she would be moved
        // by another 1.5 here.
        hero.process(kStep);
        EXPECT_NEAR(hero.position.x, after.x, 0.01f);
    }
    gGame->letterboxMode = 0;
}

TEST_F(MainProcessTest, WindUpAndSpiralKickSoundsStopOutsideTheirStates) {
    ProcessHeroine hero;
    setUpHero(hero);
    setState(hero, 86);
    // The recorder may already hold calls from setting her up, so both lists start empty.
    sounds.killed.clear();
    sounds.fades.clear();
    hero.grenadeCookSoundHandle = 7;
    // A wind-up still running, its button held: its own rule keeps the sound.
    hero.grenadeWindUp = 10.0f;
    press(hero, 1);
    hero.process(kStep);
    EXPECT_TRUE(sounds.killed.empty());
    hero.controls.buttons[1].state = 0;
    setState(hero, 0);
    hero.process(kStep);
    // The cook sound is killed outright, while the kick's sound below is faded out over 0.1 s and
    // then killed. In both cases the handle goes back to 0, so that it is not stopped again in a
    // later frame.
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{7});
    EXPECT_EQ(hero.grenadeCookSoundHandle, 0);

    setState(hero, 79);
    hero.spiralKickSoundHandle = 9;
    hero.process(kStep);
    EXPECT_TRUE(sounds.fades.empty());
    setState(hero, 0);
    hero.process(kStep);
    ASSERT_EQ(sounds.fades.size(), 1u);
    EXPECT_EQ(sounds.fades[0].handle, 9);
    EXPECT_FLOAT_EQ(sounds.fades[0].target, 0.0f);
    EXPECT_FLOAT_EQ(sounds.fades[0].seconds, 0.1f);
    EXPECT_TRUE(sounds.fades[0].kill);
    EXPECT_EQ(hero.spiralKickSoundHandle, 0);
}

TEST_F(MainProcessTest, TimersInvulnerabilityAndTheCountdown) {
    ProcessHeroine hero;
    setUpHero(hero);
    // The clocks run differently. The time since she was hurt counts up, the strike timer runs on
    // below 0 to -0.05, and the linger timer stops at 0. With its flag off the countdown is set
    // back to 60, whatever it held.
    hero.timeSinceHurt = 1.0f;
    hero.strikeLandedTimer = 0.05f;
    hero.turnLingerTimer = 0.05f;
    hero.countdownFlag = 0;
    hero.countdown = 3.0f;
    gGame->allowDamageFlag = 0;
    hero.invulnerableTimer = 0.0f;
    hero.process(0.1f);
    EXPECT_FLOAT_EQ(hero.timeSinceHurt, 1.1f);
    EXPECT_FLOAT_EQ(hero.strikeLandedTimer, -0.05f);
    EXPECT_FLOAT_EQ(hero.turnLingerTimer, 0.0f);
    EXPECT_FLOAT_EQ(hero.countdown, 60.0f);
    EXPECT_FLOAT_EQ(hero.invulnerableTimer, 2.0f);
    gGame->allowDamageFlag = 1;
    // With the flag on the countdown runs from the 60 left by the frame before, so half a second
    // gives 59.5.
    hero.countdownFlag = 1;
    hero.process(0.5f);
    EXPECT_FLOAT_EQ(hero.invulnerableTimer, 1.5f);
    EXPECT_FLOAT_EQ(hero.countdown, 59.5f);
    // Four more half seconds take 2.0 from the remaining 1.5, so the timer has to stop at 0 and
    // not go to -0.5.
    for (int32_t i = 0; i < 4; ++i) {
        hero.process(0.5f);
    }
    EXPECT_FLOAT_EQ(hero.invulnerableTimer, 0.0f);
    // Not the player: the damage switch does not touch her timer.
    hero.playerIndex = -1;
    gGame->allowDamageFlag = 0;
    hero.process(0.5f);
    EXPECT_FLOAT_EQ(hero.invulnerableTimer, 0.0f);
}

TEST_F(MainProcessTest, LimbSpeedsFollowTheBonesAndAZeroStepKeepsEverythingFinite) {
    ProcessHeroine hero;
    setUpHero(hero);
    // Fills in the limb points of a first frame. The speeds are differences between two frames, so
    // without it there would be nothing to measure from.
    hero.process(kStep);
    const CVector hand = hero.leftHandPoint;
    // Moves her by 1 between the frames, which adds 2 a second over the half second to what the
    // motion itself does to the hand.
    hero.setPositionAndOrientation(hero.position + CVector{1.0f, 0.0f, 0.0f}, hero.angles);
    hero.process(0.5f);
    EXPECT_NEAR(hero.bladeTipVelocity[0].x, (hero.leftHandPoint.x - hand.x) / 0.5f, 1e-3f);
    EXPECT_GT(hero.bladeTipVelocity[0].x, 0.0f);
    const CVector speed = hero.legVelocity[1];

    // A frame without time: no division, nothing stops, nothing turns NaN.
    hero.controls.forward = 1.0f;
    hero.controls.look = 1.0f;
    hero.controls.viewModeRequest = 5;
    hero.bloodlustMeter = 10.0f;
    hero.tauntTimer = 30.0f;
    hero.tauntCooldown = 2.0f;
    const CVector at = hero.position;
    for (int32_t i = 0; i < 3; ++i) {
        hero.process(0.0f);
    }
    // Compared with no tolerance: a frame without time has to keep the old speeds as they were and
    // not work them out again.
    EXPECT_TRUE(vectorNear(hero.legVelocity[1], speed, 0.0f));
    EXPECT_TRUE(finite(hero.position));
    EXPECT_TRUE(vectorNear(hero.position, at, 1e-4f));
    EXPECT_TRUE(finite(hero.velocity));
    for (const float value : {hero.viewPitch, hero.bloodlustMeter, hero.tauntTimer, hero.turnRate, hero.blinkTimer,
                              hero.motion.curFrameNumber, hero.bodyTurn.w}) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

TEST_F(MainProcessTest, LookWithNothingToLookAtTurnsTheHeadAgainstTheBodyTurn) {
    ProcessHeroine hero;
    setUpHero(hero);
    // The ready stance looks about (the relaxed stand does not); no fidget is due.
    setState(hero, 9);
    hero.idleFidgetTimer = 60.0f;
    const float dt = 0.05f;
    hero.bodyTurn = quatRotationY(1.5f);
    hero.lookAtYaw = 0.0f;
    hero.lookAtAxes = 7;
    hero.process(dt);
    // The turn is read back after the frame, because process() has already brought it part of the
    // way to straight and the head follows that newer value. The goal is half of it the other way,
    // but the rate lets the head move by only 0.1 in this frame.
    CVector turn;
    quatToAngles(turn, hero.bodyTurn);
    // Toward -0.5 x the body turn at 2 per second.
    EXPECT_NEAR(hero.lookAtYaw, std::clamp(-0.5f * turn.y, -2.0f * dt, 2.0f * dt), 1e-5f);
    EXPECT_LT(hero.lookAtYaw, 0.0f);
    // Of the bits in 7 only the 2 is gone, and the existing yaw bit keeps the head turning.
    EXPECT_EQ(hero.lookAtAxes, 5) << "no pitch";
    EXPECT_GT(hero.lookAtWeight, 0.0f);
    // Playing a gesture: the head is left to the look-at update.
    const float weight = hero.lookAtWeight;
    // Motion index 0 with the loop on counts as a gesture being played. The axes then return to 7
    // and the weight must not rise.
    hero.gestureMotion = 0;
    hero.gestureLoop = 1;
    hero.process(dt);
    EXPECT_EQ(hero.lookAtAxes, 7);
    EXPECT_LE(hero.lookAtWeight, weight);
}

}  // namespace

namespace {

// An enemy in the world for her head to look at.
class LookedAtEnemy : public TestStalker {
public:
    ~LookedAtEnemy() override { unlinkFromWorld(); }
    void placeAt(const CVector& at) {
        // Half a turn about y, so an enemy placed ahead of her on z faces back toward her. The
        // bounds are updated after the move and before the link into the world.
        setPositionAndOrientation(at, CVector{0.0f, kPi, 0.0f});
        updateBoundingBox();
        linkIntoWorld();
    }
};

}  // namespace

// Her guns' target is what her head looks for first: the right hand's, else the left hand's,
// beating a nearer enemy; only for the player's heroine.
TEST_F(MainProcessTest, HerHeadTurnsToTheTargetOfHerGuns) {
    ProcessHeroine hero;
    setUpHero(hero);
    // About 12 away from her, against 28 for the other one. With no gun target the nearer wins, so
    // picking the farther one can only come from the guns.
    LookedAtEnemy nearer;
    nearer.placeAt({31.0f, 0.0f, 44.0f});
    LookedAtEnemy farther;
    farther.placeAt({35.0f, 0.0f, 60.0f});
    struct SCase {
        const char* what;
        CBraskActor* right;
        CBraskActor* left;
        int32_t playerIndex;
        CBraskActor* expected;
    } cases[] = {
        {"no gun target: the nearer", nullptr, nullptr, 0, &nearer},
        {"the right hand's target", &farther, nullptr, 0, &farther},
        {"the left hand's target", nullptr, &farther, 0, &farther},
        {"the right hand's before the left's", &farther, &nearer, 0, &farther},
        {"not for another hero", &farther, nullptr, -1, &nearer},
    };
    for (const SCase& c : cases) {
        hero.rightWeaponHand.target = c.right;
        hero.leftWeaponHand.target = c.left;
        hero.playerIndex = c.playerIndex;
        // Clears what the case before has chosen and makes a new choice due at once. Otherwise the
        // head could stay with its old target and hide a wrong choice.
        hero.lookAtTarget = nullptr;
        hero.lookAtCurrent = nullptr;
        hero.lookAtRetargetTimer = 0.0f;
        EXPECT_EQ(hero.getCurrentAimTarget(), c.right != nullptr ? c.right : c.left) << c.what;
        hero.updateLookAt(kStep, nullptr);
        EXPECT_EQ(hero.lookAtCurrent, c.expected) << c.what;
    }
    // Both enemies are declared after her and are destroyed first, so her hands let go of them
    // here.
    hero.rightWeaponHand.target = nullptr;
    hero.leftWeaponHand.target = nullptr;
}
