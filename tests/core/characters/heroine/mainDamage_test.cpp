// The heroes' damage reactions on the generated heroes' rig with its motion-state machine: the
// direction of a blow, whether a hit counts, the amount by attacker, difficulty and hero, the
// feeding shield, the hurt reactions and scripted-fight requests, the voice lines and the rumble,
// observed through a recording hero, the sound front end, the gore and the rumble hook.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestActors.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "tools/heroine/heroinerig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// NaN makes every ordered comparison false, so a clamp or threshold written the wrong way round
// would let it through. The direction, amount and blood factor cases feed it in for that reason.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keeps two of the four arguments of a rumble call, the type and the amount. The other two are
// dropped and so go unchecked here.
struct SRumble {
    int32_t type;
    float amount;
};
// At file scope because the rumble hook is a plain function pointer and cannot carry an object.
// SetUp and ready() both empty it, so a count read after a blow covers that blow alone.
std::vector<SRumble> gRumbles;

void recordRumble(const int32_t type, int32_t, const float amount, float) {
    gRumbles.push_back({type, amount});
}

// The hero with its voice and its scripted-fight requests recorded.
class HurtHero : public CMainCharacter {
public:
    // Answers with the flag a case sets, so a hero can be made to look busy talking without any
    // sound playing.
    bool isSpeaking() const override { return speaking; }
    // Appends to two lists in step, so follows[i] belongs to lines[i]. The float is ignored; the
    // volume is checked through the text after the @ in the sound name.
    void speak(const char* const sound, float, CLipSyncData*, const bool followHead) override {
        lines.emplace_back(sound);
        follows.push_back(followHead);
    }
    // Records the request and reports success without passing it on to the base class, so the
    // reactions run on as if the request had been granted.
    bool setFightState(const int32_t state) override {
        fightRequests.push_back(state);
        return true;
    }
    // Called on the striker, not on the hero that was hit. The victim is kept as a bare pointer
    // for comparing identities.
    int32_t damageDealt(CBraskActor* const victim, SDamageInfo& damage) override {
        dealt.push_back({victim, damage.dealtAmount});
        return 1;
    }
    bool speaking = false;
    std::vector<std::string> lines;
    std::vector<bool> follows;
    std::vector<int32_t> fightRequests;
    std::vector<std::pair<CBraskActor*, float>> dealt;
};

const SActorType attackerType = unregisteredTypeRecord("TestDamageAttacker", &CCharacter::actorType);

// A character that strikes; it hears what its blows dealt.
class Attacker : public CCharacter {
public:
    const SActorType* getActorType() const override { return &attackerType; }
    int32_t damageDealt(CBraskActor*, SDamageInfo& damage) override {
        dealt.push_back(damage.dealtAmount);
        return 1;
    }
    std::vector<float> dealt;
};

// Puts itself in place of the global gore object for its lifetime and restores the former one on
// destruction, so recorders must be destroyed in the reverse order of their creation.
class BloodRecorder : public CGore {
public:
    // The initializer reads gGore before the body overwrites it; the other way round the recorder
    // would save itself.
    BloodRecorder() : saved(gGore) { gGore = this; }
    ~BloodRecorder() override { gGore = saved; }
    void sprayBlood(const CVector&, const CVector&, const int32_t count, int32_t) override { sprays.push_back(count); }
    CGore* saved;
    std::vector<int32_t> sprays;
};

// Stands in for the sound output while it lives. The destructor sets the listener to null instead
// of a former one, so two of these must not overlap.
class QuietSounds : public CSoundCallListener {
public:
    QuietSounds() { setSoundCallListener(this); }
    ~QuietSounds() override { setSoundCallListener(nullptr); }
    // Counting up before returning makes the first handle 1, so no sound gets handle 0 and
    // successive sounds stay distinguishable.
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return ++lastHandle; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    int32_t lastHandle = 0;
};

// Blows by where they travel: "from ahead" comes toward the hero's face, along her -z.
const CVector kFromAhead = {0.0f, 0.0f, -1.0f};
// The names tell the side a blow comes from and the values where it goes, so the signs are
// opposite: from +x means travelling along -x.
const CVector kFromPlusX = {-1.0f, 0.0f, 0.0f};
const CVector kFromBehind = {0.0f, 0.0f, 1.0f};
const CVector kFromMinusX = {1.0f, 0.0f, 0.0f};
// A blow without travel has no side of its own. The reaction then takes the side the attacker
// stands on, or ahead when there is no attacker.
const CVector kNoForce = {0.0f, 0.0f, 0.0f};

// The sound listener and blood recorder are members, so they are in place before SetUp builds the
// heroes and go away only after TearDown has run.
class MainDamageTest : public HeroineRigFixture {
protected:
    void SetUp() override {
        HeroineRigFixture::SetUp();
        heroinerig::SHeroRigOptions options;
        // The cases put the hero into numbered motion states and read them back, which needs the
        // state machine in the generated rig.
        options.stateMachine = true;
        writeHeroes(options);
        savedRumble = gHeroineRumble;
        gHeroineRumble = recordRumble;
        gRumbles.clear();
        // The whole game object is copied, but TearDown puts back just the four fields that are
        // changed here. A case that changes another field of gGame must add it there.
        saved = *gGame;
        gGame->difficulty = 1;
        gGame->godMode = 0;
        gGame->allowDamageFlag = 1;
        // With no player character, the hero under test counts as "another hero" and gets those
        // heroes' reduced damage. A case that wants the player's rules points this at its hero.
        gGame->playerControl.character = nullptr;
        // A fixed seed repeats the same random sequence on every run, which the counted
        // knock-downs and the random records rely on to be reproducible.
        seedRandom(11);
    }
    // Restoring the player character matters most: the tests point it at heroes on their own
    // stack, which are gone by the time this runs.
    void TearDown() override {
        gGame->difficulty = saved.difficulty;
        gGame->godMode = saved.godMode;
        gGame->allowDamageFlag = saved.allowDamageFlag;
        gGame->playerControl.character = saved.playerControl.character;
        gHeroineRumble = savedRumble;
        HeroineRigFixture::TearDown();
    }

    // A set-up hero of the type at the origin, facing +z, standing in state 0, ready to react.
    static void setUpHero(HurtHero& hero, const int32_t type = kHeroHeroine) {
        // The type is in place before setup() runs. A case that needs an unknown type sets the
        // hero up as a known one and changes the field afterwards.
        hero.heroType = type;
        hero.setup();
        ready(hero, 0);
    }
    // Brings a reused hero back to a known start between cases. It leaves lastDamageSerial, the
    // invulnerability fields, viewModeRequest, feedVictim and speaking alone, so a case that
    // changes one of those must reset it itself.
    static void ready(HurtHero& hero, const int32_t state) {
        hero.motion.setDesiredState(state);
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // with the hero half prepared and may report further failures.
        ASSERT_EQ(hero.currentMotionState(), state);
        hero.hitPoints = 100.0f;
        hero.maxHitPoints = 100.0f;
        // Long enough after the last hurt for a new reaction to play; 0.75 is still too soon, as
        // the waiting cases show.
        hero.timeSinceHurt = 5.0f;
        hero.lines.clear();
        hero.follows.clear();
        hero.fightRequests.clear();
        gRumbles.clear();
    }
    // Builds a record with no blood. Each record brings its own serial, so two calls make two
    // separate hits; a test that wants a repeat copies an earlier serial over it.
    static SDamageInfo blow(const int32_t type, const float amount, const CVector& travel = kNoForce) {
        SDamageInfo hit;
        hit.damageType = type;
        hit.amount = amount;
        hit.direction = travel;
        hit.bloodFactor = 0.0f;
        return hit;
    }

    QuietSounds sounds;
    BloodRecorder blood;
    CGame saved;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
};

// The results are 1 ahead, 2 her +x, 3 behind, 4 her -x and 0 for no direction. Only position and
// orientation matter, so the hero needs no setup.
TEST_F(MainDamageTest, HitDirectionBySector) {
    HurtHero hero;
    struct SCase {
        float yaw;
        CVector travel;
        int32_t expected;
    };
    // Worked boundary: travel (1, 0, -0.9) comes from (-1, 0, 0.9), about 48 degrees off ahead,
    // and gives 4; with -1.1 it is about 42 degrees and gives 1. At exactly 45 toward +x the side
    // wins over ahead.
    const SCase cases[] = {
        {0.0f, kFromAhead, 1},
        {0.0f, kFromPlusX, 2},
        {0.0f, kFromBehind, 3},
        {0.0f, kFromMinusX, 4},
        // 45 degrees off ahead toward +x begins the +x sector; a little more than 45 toward -x is -x.
        {0.0f, {-1.0f, 0.0f, -1.0f}, 2},
        {0.0f, {1.0f, 0.0f, -0.9f}, 4},
        {0.0f, {1.0f, 0.0f, -1.1f}, 1},
        // Straight down, barely sideways, nothing or NaN: no direction.
        {0.0f, {0.0f, -9.0f, 0.0f}, 0},
        {0.0f, {0.009f, 0.0f, 0.0f}, 0},
        {0.0f, kNoForce, 0},
        {0.0f, {kNaN, 0.0f, 1.0f}, 0},
        // Turned to face +x, a blow travelling along -x comes from ahead.
        {0.5f * kPi, {-1.0f, 0.0f, 0.0f}, 1},
        // Her +x is the world's -z then.
        {0.5f * kPi, {0.0f, 0.0f, 1.0f}, 2},
    };
    for (const SCase& c : cases) {
        hero.setPositionAndOrientation({0.0f, 0.0f, 0.0f}, {0.0f, c.yaw, 0.0f});
        EXPECT_EQ(hero.hitDirection(c.travel), c.expected)
            << "yaw " << c.yaw << " travel " << c.travel.x << " " << c.travel.y << " " << c.travel.z;
    }
}

// Each reaction has four motion states in the order ahead, behind, -x, +x: staggers from 28,
// knock-downs from 32, flinches from 36. That differs from the order of hitDirection, where +x is
// 2 and behind is 3, so a flinch from +x is 39 and one from behind is 37.
TEST_F(MainDamageTest, ReactionByTypeAmountAndDirection) {
    HurtHero hero;
    setUpHero(hero);
    Attacker behind;
    // The hero stands at the origin facing +z, so this attacker is at her back, and a blow without
    // travel must give the flinch from behind.
    behind.position = {0.0f, 0.0f, -5.0f};
    struct SCase {
        const char* what;
        bool player;
        int32_t type;
        float amount;
        CVector travel;
        CBraskActor* attacker;
        int32_t state;
        std::vector<int32_t> fight;
    };
    // Type 111 chooses by the amount taken: 80 on the player knocks down, 10 staggers. The same 80
    // on another hero is cut first and so only staggers.
    const SCase cases[] = {
        {"flinch ahead", false, kDamageGeneric, 10.0f, kFromAhead, nullptr, 36, {}},
        {"flinch +x", false, kDamageGeneric, 10.0f, kFromPlusX, nullptr, 39, {}},
        {"flinch behind", false, kDamageGeneric, 10.0f, kFromBehind, nullptr, 37, {}},
        {"flinch -x", false, kDamageGeneric, 10.0f, kFromMinusX, nullptr, 38, {}},
        {"no force, no attacker: ahead", false, kDamageGeneric, 10.0f, kNoForce, nullptr, 36, {}},
        {"no force: from the attacker", false, kDamageGeneric, 10.0f, kNoForce, &behind, 37, {}},
        {"knock-down ahead", false, 110, 10.0f, kFromAhead, nullptr, 32, {3}},
        {"knock-down +x", false, 110, 10.0f, kFromPlusX, nullptr, 35, {3}},
        {"knock-down behind", false, 116, 10.0f, kFromBehind, nullptr, 33, {3}},
        {"knock-down -x", false, 116, 10.0f, kFromMinusX, nullptr, 34, {3}},
        {"blast 80 on the player", true, 111, 80.0f, kFromAhead, nullptr, 32, {3}},
        {"blast 80 on another hero is halved", false, 111, 80.0f, kFromAhead, nullptr, 28, {2}},
        {"stagger ahead", false, 111, 10.0f, kFromAhead, nullptr, 28, {2}},
        {"stagger +x", false, 111, 10.0f, kFromPlusX, nullptr, 30, {2}},
        {"stagger behind", false, 111, 10.0f, kFromBehind, nullptr, 29, {2}},
        {"stagger -x", false, 111, 10.0f, kFromMinusX, nullptr, 31, {2}},
        // No reaction motion: the ready stance after standing.
        {"bullet", false, kDamageBullet, 10.0f, kFromAhead, nullptr, 9, {}},
        {"gas", false, kDamageGas, 10.0f, kFromAhead, nullptr, 9, {}},
        {"electrocute", false, kDamageElectrocute, 10.0f, kFromAhead, nullptr, 9, {}},
        {"under water", false, 112, 10.0f, kFromAhead, nullptr, 9, {}},
        {"type 109", false, 109, 10.0f, kFromAhead, nullptr, 9, {}},
        {"nothing taken", false, kDamageGeneric, 0.0f, kFromAhead, nullptr, 9, {}},
    };
    for (const SCase& c : cases) {
        ready(hero, 0);
        gGame->playerControl.character = c.player ? &hero : nullptr;
        SDamageInfo hit = blow(c.type, c.amount, c.travel);
        hit.source = c.attacker;
        hero.takeDamage(hit);
        EXPECT_EQ(hero.currentMotionState(), c.state) << c.what;
        EXPECT_EQ(hero.fightRequests, c.fight) << c.what;
        // The hurt timer restarts only when a reaction motion played. State 9 is the ready stance,
        // where it keeps the 5 seconds that ready() gave it.
        EXPECT_EQ(hero.timeSinceHurt, c.state == 9 ? 5.0f : 0.0f) << c.what;
        // The record is marked as struck even when no reaction plays or nothing is taken, so this
        // flag tells contact and not damage.
        EXPECT_EQ(hit.struck, 1) << c.what;
    }
}

// A motion that must not be interrupted suppresses only the hurt motion, not the loss of hit
// points. In these rows the expected state equals the starting one, except in the open, when
// jumping and for the fidget.
TEST_F(MainDamageTest, HurtReactionsWaitTheirTurn) {
    HurtHero hero;
    setUpHero(hero);
    struct SCase {
        const char* what;
        int32_t state;
        float sinceHurt;
        int32_t viewMode;
        int32_t expected;
    };
    // The fidget row has a hurt time of 0, so the flinch is refused as too soon, yet the hero
    // still leaves state 8 for the ready stance 9.
    const SCase cases[] = {
        {"in the open", 10, 5.0f, 0, 36},
        {"too soon after the last", 10, 0.75f, 0, 10},
        {"Dorid Ored", 10, 5.0f, kViewModeDoridOred, 10},
        {"a rail landing", 54, 5.0f, 0, 54},
        {"a harpoon throw", 59, 5.0f, 0, 59},
        {"a drop from a rail", 64, 5.0f, 0, 64},
        {"feeding", 67, 5.0f, 0, 67},
        {"a feeding release", 73, 5.0f, 0, 73},
        {"a harpoon pull", 76, 5.0f, 0, 76},
        {"a grenade wind-up", 86, 5.0f, 0, 86},
        {"a grenade cancel", 89, 5.0f, 0, 89},
        {"jumping may be hurt", 43, 5.0f, 0, 36},
        {"a fidget turns to the ready stance", 8, 0.0f, 0, 9},
    };
    for (const SCase& c : cases) {
        ready(hero, c.state);
        hero.timeSinceHurt = c.sinceHurt;
        hero.controls.viewModeRequest = c.viewMode;
        const float before = hero.hitPoints;
        SDamageInfo hit = blow(kDamageGeneric, 10.0f, kFromAhead);
        hero.takeDamage(hit);
        EXPECT_EQ(hero.currentMotionState(), c.expected) << c.what;
        EXPECT_LT(hero.hitPoints, before) << c.what << ": the hit still counts";
    }
    hero.controls.viewModeRequest = 0;
}

// Whether a hit counts is read from four effects that must agree: lost hit points, the remembered
// serial, one blood spray and a voice line. Water is the exception on the last, since it hurts
// without a line.
TEST_F(MainDamageTest, HitsThatDoNotCount) {
    HurtHero hero;
    setUpHero(hero);
    struct SCase {
        const char* what;
        int32_t state;
        int32_t type;
        int32_t invulnerable;
        float invulnerableTime;
        bool player;
        int32_t godMode;
        int32_t allowDamage;
        float hitPoints;
        bool counts;
    };
    // States 77, 78, 84 and 106 to 108 refuse the hit, while 76 does not. The invulnerability
    // timer lets water through, and god mode covers the player character alone.
    const SCase cases[] = {
        {"a plain hit", 0, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, true},
        {"Dorid Ored activation", 77, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"Dorid Ored release", 78, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"surprise attack", 84, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"power move high", 106, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"power move middle", 107, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"power move low", 108, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, false},
        {"harpoon pull is not immune", 76, kDamageGeneric, 0, 0.0f, false, 0, 1, 100.0f, true},
        {"invulnerable", 0, kDamageBlade, 1, 0.0f, false, 0, 1, 100.0f, false},
        {"invulnerable for a while", 0, kDamageBullet, 0, 0.5f, false, 0, 1, 100.0f, false},
        {"environment while invulnerable for a while", 0, kDamageWater, 0, 0.5f, false, 0, 1, 100.0f, true},
        {"god mode, the player", 0, kDamageGeneric, 0, 0.0f, true, 1, 1, 100.0f, false},
        {"god mode, another hero", 0, kDamageGeneric, 0, 0.0f, false, 1, 1, 100.0f, true},
        {"damage not allowed", 0, kDamageGeneric, 0, 0.0f, false, 0, 0, 100.0f, false},
        {"already down", 0, kDamageGeneric, 0, 0.0f, true, 0, 1, 0.0f, false},
    };
    for (const SCase& c : cases) {
        ready(hero, c.state);
        hero.invulnerableFlag = c.invulnerable;
        hero.invulnerableTimer = c.invulnerableTime;
        hero.hitPoints = c.hitPoints;
        gGame->playerControl.character = c.player ? &hero : nullptr;
        gGame->godMode = c.godMode;
        gGame->allowDamageFlag = c.allowDamage;
        // No record of this loop is expected to carry this value, so a match afterwards proves
        // that this hit was remembered. A refused hit must leave it untouched.
        hero.lastDamageSerial = -1;
        blood.sprays.clear();
        SDamageInfo hit = blow(c.type, 10.0f, kFromAhead);
        // blow() sets no blood. With a factor of 1 a counted hit sprays once, which shows that the
        // handling ran to its end.
        hit.bloodFactor = 1.0f;
        hero.takeDamage(hit);
        EXPECT_EQ(hero.hitPoints < c.hitPoints, c.counts) << c.what;
        EXPECT_EQ(hero.lastDamageSerial == static_cast<int32_t>(hit.serial), c.counts) << c.what;
        EXPECT_EQ(blood.sprays.size(), c.counts ? 1u : 0u) << c.what;
        EXPECT_EQ(hero.lines.empty(), !c.counts || c.type == kDamageWater) << c.what;
        EXPECT_EQ(hit.struck, 1) << c.what;
    }
    hero.invulnerableFlag = 0;
    hero.invulnerableTimer = 0.0f;
}

TEST_F(MainDamageTest, OneSerialHurtsOnce) {
    HurtHero hero;
    setUpHero(hero);
    SDamageInfo first = blow(kDamageBlade, 10.0f, kFromAhead);
    hero.takeDamage(first);
    EXPECT_FLOAT_EQ(hero.hitPoints, 90.0f);
    // This restores hit points, state and voice but not the remembered serial, so only the serial
    // can be what refuses the second blow.
    ready(hero, 0);
    SDamageInfo again = blow(kDamageBlade, 10.0f, kFromAhead);
    again.serial = first.serial;
    hero.takeDamage(again);
    EXPECT_FLOAT_EQ(hero.hitPoints, 100.0f);
    EXPECT_EQ(hero.currentMotionState(), 0);
    EXPECT_TRUE(hero.lines.empty());
    EXPECT_EQ(again.dealtAmount, 0.0f);
}

// Two soldiers whose strikes overlap each present their strike's serial every frame of its window,
// one after the other: each strike hurts her once, and a soldier's next strike hurts again.
TEST_F(MainDamageTest, OverlappingStrikesOfSeveralAttackersEachHurtOnce) {
    HurtHero hero;
    setUpHero(hero);
    hero.hitPoints = 1000.0f;
    hero.maxHitPoints = 1000.0f;
    // The window is in frames and includes both ends. The serial is drawn once per strike and
    // presented again in every frame of it.
    struct SStrike {
        int32_t from;
        int32_t to;
        uint32_t serial;
    };
    // In frames 3 to 5 three serials alternate, so remembering just the latest one would let each
    // hurt again. The windows hold 7 + 8 + 3 + 5 = 23 records, of which 4 may hurt: 1000 - 4 x 10
    // = 960.
    const SStrike strikes[] = {{0, 6, newDamageSerial()},
                               {2, 9, newDamageSerial()},
                               {3, 5, newDamageSerial()},
                               {8, 12, newDamageSerial()}};
    int32_t hurts = 0;
    for (int32_t frame = 0; frame <= 12; ++frame) {
        for (const SStrike& strike : strikes) {
            if (frame < strike.from || frame > strike.to) {
                continue;
            }
            SDamageInfo hit = blow(kDamageGeneric, 10.0f, kFromAhead);
            hit.serial = strike.serial;
            const float before = hero.hitPoints;
            hero.takeDamage(hit);
            if (hero.hitPoints < before) {
                ++hurts;
            }
        }
    }
    EXPECT_EQ(hurts, 4);
    EXPECT_FLOAT_EQ(hero.hitPoints, 960.0f);
}

// Checks what is left and what the attacker is told, which can differ: a hero on 60 hit for 100 is
// stopped at 1, yet the reported amount stays 100.
TEST_F(MainDamageTest, AmountByHeroDifficultyAndType) {
    HurtHero hero;
    setUpHero(hero);
    struct SCase {
        const char* what;
        bool player;
        int32_t difficulty;
        int32_t type;
        float amount;
        float hitPoints;
        float maxHitPoints;
        float after;
        float dealt;
    };
    // A bullet of 30 on the player becomes 20.1 on easy (x 0.67), 30 on normal and 42 on hard (x
    // 1.4). Another hero takes half, but at most a fifth of the current hit points: 300 halves to
    // 150 and is cut to 0.2 x 50 = 10. Blades and kicks are clamped to 100 and ignore difficulty.
    const SCase cases[] = {
        {"a blade on the player, clamped", true, 1, kDamageBlade, 150.0f, 200.0f, 200.0f, 100.0f, 100.0f},
        {"a blade on the player, hard", true, 2, kDamageBlade, 150.0f, 200.0f, 200.0f, 100.0f, 100.0f},
        {"a bullet on the player, easy", true, 0, kDamageBullet, 30.0f, 100.0f, 100.0f, 79.9f, 20.1f},
        {"a bullet on the player, normal", true, 1, kDamageBullet, 30.0f, 100.0f, 100.0f, 70.0f, 30.0f},
        {"a bullet on the player, hard", true, 2, kDamageBullet, 30.0f, 100.0f, 100.0f, 58.0f, 42.0f},
        {"a bullet on the player, huge", true, 1, kDamageBullet, 1e30f, 100.0f, 100.0f, 0.0f, 1e30f},
        {"a negative bullet heals no one", true, 1, kDamageBullet, -50.0f, 100.0f, 100.0f, 100.0f, 0.0f},
        {"a NaN bullet", true, 1, kDamageBullet, kNaN, 100.0f, 100.0f, 100.0f, 0.0f},
        {"a kick on another hero: no difficulty", false, 2, 115, 40.0f, 100.0f, 100.0f, 60.0f, 40.0f},
        {"a bullet on another hero: half", false, 1, kDamageBullet, 30.0f, 100.0f, 100.0f, 85.0f, 15.0f},
        {"a bullet on another hero: a fifth at most", false, 1, kDamageBullet, 300.0f, 50.0f, 100.0f, 40.0f, 10.0f},
        {"another hero keeps 1", false, 1, kDamageGeneric, 100.0f, 60.0f, 100.0f, 1.0f, 100.0f},
        {"another hero over its maximum", false, 1, kDamageGeneric, 1.0f, 200.0f, 100.0f, 100.0f, 1.0f},
        {"a maximum of 0 still keeps 1", false, 1, kDamageGeneric, 5.0f, 50.0f, 0.0f, 1.0f, 5.0f},
        {"a huge blast on another hero", false, 1, 111, 1e30f, 100.0f, 100.0f, 80.0f, 20.0f},
        {"a negative blast on another hero", false, 1, 111, -1e30f, 100.0f, 100.0f, 100.0f, 0.0f},
    };
    // For another hero the maximum is applied before the floor of 1. With a maximum of 0, 50 - 5 =
    // 45 is cut to 0 and then raised to 1; the other order would leave 0.
    for (const SCase& c : cases) {
        // Dead already: a hit to 0 goes on to the end.
        ready(hero, 41);
        hero.hitPoints = c.hitPoints;
        hero.maxHitPoints = c.maxHitPoints;
        gGame->playerControl.character = c.player ? &hero : nullptr;
        gGame->difficulty = c.difficulty;
        // A fresh attacker for each case, so exactly one entry is expected in its list, even for a
        // hit that dealt 0.
        Attacker attacker;
        attacker.position = {0.0f, 0.0f, 5.0f};
        SDamageInfo hit = blow(c.type, c.amount, kFromAhead);
        hit.source = &attacker;
        hero.takeDamage(hit);
        EXPECT_NEAR(hero.hitPoints, c.after, 1e-3f) << c.what;
        // The tolerance grows with the expected amount, because a fixed 0.001 means nothing next
        // to 1e30.
        EXPECT_NEAR(hit.dealtAmount, c.dealt, 1e-3f * std::fmax(1.0f, c.dealt)) << c.what;
        ASSERT_EQ(attacker.dealt.size(), 1u) << c.what << ": the attacker hears of it";
        EXPECT_EQ(attacker.dealt[0], hit.dealtAmount) << c.what;
    }
}

// Blows between the heroine and the butcheress, or from one butcheress to another, are halved from
// 40 to 20. With the mentor on either side the full 40 is taken.
TEST_F(MainDamageTest, HeroesHalveEachOther) {
    HurtHero hero;
    setUpHero(hero);
    struct SCase {
        int32_t attackerType;
        int32_t victimType;
        float taken;
    };
    const SCase cases[] = {
        {kHeroButcheress, kHeroHeroine, 20.0f},
        {kHeroHeroine, kHeroButcheress, 20.0f},
        {kHeroButcheress, kHeroButcheress, 20.0f},
        {kHeroMentor, kHeroButcheress, 40.0f},
        {kHeroHeroine, kHeroMentor, 40.0f},
    };
    // A blow names the striker as its source; a shot names the gun, and its carrier as the owner.
    for (const bool shot : {false, true}) {
        for (const SCase& c : cases) {
            ready(hero, 0);
            hero.heroType = c.victimType;
            HurtHero attacker;
            attacker.heroType = c.attackerType;
            // A source that is not a hero. The halving must then be found through the owner of the
            // hit.
            TestDoor gun;
            SDamageInfo hit = blow(kDamageGeneric, 40.0f, kFromAhead);
            // The cast gives both branches a common pointer type, which the compiler cannot find
            // by itself for two different derived classes.
            hit.source = shot ? static_cast<CBraskActor*>(&gun) : &attacker;
            hit.owner = shot ? &attacker : nullptr;
            hero.takeDamage(hit);
            EXPECT_FLOAT_EQ(100.0f - hero.hitPoints, c.taken)
                << c.attackerType << " on " << c.victimType << (shot ? " by a gun" : " by hand");
            // The carrier decides the amount but is not told the result: with a gun as the source
            // its list stays empty. The ASSERT also guards the index below.
            ASSERT_EQ(attacker.dealt.size(), shot ? 0u : 1u) << "the source hears of it";
            if (!shot) {
                EXPECT_EQ(attacker.dealt[0].first, &hero);
            }
        }
    }
    hero.heroType = kHeroHeroine;
}

// The shield needs both feeding state 75 and a held victim; without either one the bullet does its
// normal 20. How much it stops depends on the angle between the hit's path to the victim and the
// line from victim to anchor.
TEST_F(MainDamageTest, TheFeedingShield) {
    HurtHero hero;
    setUpHero(hero);
    Attacker victim;
    victim.position = {0.0f, 0.0f, 2.0f};
    // The anchor lies beyond the victim along +z: u = (0, 0, 1).
    const CVector anchor = {0.0f, 0.0f, 4.0f};
    struct SCase {
        const char* what;
        int32_t state;
        bool victimHeld;
        int32_t type;
        CVector from;
        float taken;
    };
    // Another hero takes a bullet of 40 as 20; the generic 40 only clamped.
    const CVector throughTheVictim = {0.0f, 0.0f, -8.0f};
    // 60 degrees off the line: w . u = 0.5.
    const CVector aslant = {-10.0f * std::sin(kPi / 3.0f), 0.0f, 2.0f - 10.0f * std::cos(kPi / 3.0f)};
    const CVector fromTheAnchorSide = {0.0f, 0.0f, 12.0f};
    // With w the unit vector from the hit's position to the victim, w . u is 1 through the victim,
    // 0.5 aslant and -1 from the anchor's side. At 1 both kinds are stopped; at 0.5 a bullet is
    // stopped but a blow of 40 comes through as 20; at -1 the bullet is not shielded, and its 20
    // is the usual half.
    const SCase cases[] = {
        {"a bullet through the victim", 75, true, kDamageBullet, throughTheVictim, 0.0f},
        {"a blade through the victim", 75, true, kDamageGeneric, throughTheVictim, 0.0f},
        {"a blade aslant", 75, true, kDamageGeneric, aslant, 20.0f},
        {"a bullet aslant", 75, true, kDamageBullet, aslant, 0.0f},
        {"a bullet from the anchor's side", 75, true, kDamageBullet, fromTheAnchorSide, 20.0f},
        {"no victim held", 75, false, kDamageBullet, throughTheVictim, 20.0f},
        {"not feeding in the air", 68, true, kDamageBullet, throughTheVictim, 20.0f},
    };
    for (const SCase& c : cases) {
        ready(hero, c.state);
        hero.feedVictim = c.victimHeld ? &victim : nullptr;
        hero.feedAnchor = anchor;
        SDamageInfo hit = blow(c.type, 40.0f, kFromAhead);
        hit.position = c.from;
        hero.takeDamage(hit);
        EXPECT_NEAR(100.0f - hero.hitPoints, c.taken, 1e-3f) << c.what;
    }
    // The victim was declared after the hero and is destroyed first, so the hero must not keep a
    // pointer to it.
    hero.feedVictim = nullptr;
}

// A standing hero who reaches 0 goes to state 40 and the hurt handling stops there, with no hurt
// voice, rumble or blood. One already in state 40 or 41 does not die again, so the handling runs
// through.
TEST_F(MainDamageTest, DeathAtZeroUnlessAlreadyDying) {
    HurtHero hero;
    setUpHero(hero);
    struct SCase {
        const char* what;
        int32_t state;
        bool goesOn;
    };
    for (const SCase& c : {SCase{"standing", 0, false}, SCase{"dying", 40, true}, SCase{"dead", 41, true}}) {
        ready(hero, c.state);
        hero.hitPoints = 10.0f;
        // The hero must be the player here, since another hero would be stopped at 1 hit point and
        // could not die.
        gGame->playerControl.character = &hero;
        blood.sprays.clear();
        SDamageInfo hit = blow(kDamageBullet, 50.0f, kFromAhead);
        hit.bloodFactor = 1.0f;
        hero.takeDamage(hit);
        EXPECT_EQ(hero.hitPoints, 0.0f) << c.what;
        // The death speaks its own line; the reaction's voice is every other line.
        const auto reactionLines = std::count_if(hero.lines.begin(), hero.lines.end(), [](const std::string& line) {
            return line.find("-die_") == std::string::npos;
        });
        EXPECT_EQ(reactionLines, c.goesOn ? 1 : 0) << c.what;
        if (!c.goesOn) {
            EXPECT_THAT(hero.lines, ElementsAre(HasSubstr("Kessa-die_"))) << c.what;
            EXPECT_EQ(hero.currentMotionState(), 40) << c.what;
        }
        EXPECT_EQ(gRumbles.size(), c.goesOn ? 1u : 0u) << c.what;
        EXPECT_EQ(blood.sprays.size(), c.goesOn ? 1u : 0u) << c.what << ": the character's own handling last";
        EXPECT_EQ(hero.fightRequests.empty(), true) << c.what;
    }
}

// The voice follows the hero type and the kind of damage, while the rumble follows the kind alone
// and only for the player. A rumble of 0 in the table means that none is expected.
TEST_F(MainDamageTest, VoiceLinesAndRumbleByTypeAndHero) {
    struct SCase {
        const char* what;
        int32_t heroType;
        int32_t type;
        bool player;
        bool speaking;
        std::string line;
        int32_t rumble;
    };
    // 10 taken of 100 leaves 90: volume 1 + 5.5 x 10 / 90.
    const SCase cases[] = {
        {"heroine hurt", kHeroHeroine, kDamageGeneric, true, false, "Kessa-hurt_??.wav @ 1.611111", 2},
        {"second heroine hurt", kHeroHeroineAlt, 0, true, false, "Kessa-hurt_??.wav @ 1.611111", 2},
        {"mentor hurt", kHeroMentor, 110, false, false, "Mentor-hurt_??.wav @ 1.611111", 0},
        {"butcheress hurt", kHeroButcheress, kDamageGeneric, false, false, "Butcheress-hurt_??.wav @ 1.611111", 0},
        {"heroine shot", kHeroHeroine, kDamageBullet, true, false, "Kessa-grunt_??.wav @ 4.000000", 3},
        {"mentor shot", kHeroMentor, kDamageBullet, false, false, "Mentor-grunt_??.wav @ 4.000000", 0},
        {"heroine under water", kHeroHeroine, 112, true, false, "", 4},
        {"heroine cut", kHeroHeroine, kDamageBlade, true, false, "", 0},
        {"heroine speaking", kHeroHeroine, kDamageGeneric, true, true, "", 2},
        {"a shot hero of no known type", 9, kDamageBullet, true, false, "", 3},
    };
    for (const SCase& c : cases) {
        HurtHero hero;
        // Type 9 has no voice of its own, so the hero is set up as the heroine and changed on the
        // next line.
        setUpHero(hero, c.heroType == 9 ? kHeroHeroine : c.heroType);
        hero.heroType = c.heroType;
        // A hero who is already speaking stays silent but still rumbles, as the speaking row
        // expects.
        hero.speaking = c.speaking;
        gGame->playerControl.character = c.player ? &hero : nullptr;
        // Types other heroes take halved: twice as much for them.
        const bool halved = !c.player && c.type == kDamageBullet;
        // A bullet of 20 on another hero is halved to 10, which is under the cap of a fifth of
        // 100, so each row takes the same 10 hit points.
        SDamageInfo hit = blow(c.type, halved ? 20.0f : 10.0f, kFromAhead);
        hero.takeDamage(hit);
        EXPECT_EQ(hero.lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << c.what;
        if (!c.line.empty()) {
            // The head follows the line only when the hero is the player.
            EXPECT_EQ(hero.follows[0], c.player) << c.what;
        }
        if (c.rumble == 0) {
            EXPECT_TRUE(gRumbles.empty()) << c.what;
        } else {
            ASSERT_EQ(gRumbles.size(), 1u) << c.what;
            EXPECT_EQ(gRumbles[0].type, c.rumble) << c.what;
            // The rumble carries the amount taken.
            EXPECT_FLOAT_EQ(gRumbles[0].amount, 10.0f) << c.what;
        }
    }
}

// 20 taken of 30 leaves 10, which by the usual formula would give 1 + 5.5 x 20 / 10 = 12. The
// ratio is held at 1, so the volume stops at 1 + 5.5 = 6.5.
TEST_F(MainDamageTest, VolumeTopsOutWhenTheHitTakesMoreThanIsLeft) {
    HurtHero hero;
    setUpHero(hero);
    hero.hitPoints = 30.0f;
    SDamageInfo hit = blow(kDamageGeneric, 20.0f, kFromAhead);
    hero.takeDamage(hit);
    EXPECT_EQ(hero.lines, std::vector<std::string>{"Kessa-hurt_??.wav @ 6.500000"});
}

// A bullet on a hero of unknown type is merely silent, but the hurt line ends the program with
// code 1.
TEST_F(MainDamageTest, AHurtLineForAnUnknownHeroTypeIsFatal) {
    HurtHero hero;
    setUpHero(hero);
    hero.heroType = 9;
    SDamageInfo hit = blow(kDamageGeneric, 10.0f, kFromAhead);
    // The blow runs in a child process, so its exit does not end the test run and the hero in this
    // process stays unhurt.
    EXPECT_EXIT(hero.takeDamage(hit), ExitedWithCode(1), HasSubstr("Hero type not recognized"));
}

TEST_F(MainDamageTest, ThePlayersBlowsTellTheEventList) {
    HurtHero hero;
    setUpHero(hero);
    HurtHero player;
    // The striker is the mentor, whose blows on the heroine are not halved.
    player.heroType = kHeroMentor;
    gGame->playerControl.character = &player;
    *gEventList = CEventList();
    int32_t knockDowns = 0;
    int32_t staggers = 0;
    // With 400 blows the expected counts have standard deviations of about 6 and 8. The limits
    // below lie at least four of them away, so they accept ordinary scatter but catch a wrong
    // chance.
    const int32_t blows = 400;
    for (int32_t i = 0; i < blows; ++i) {
        ready(hero, 0);
        SDamageInfo hit = blow(kDamageBlade, 1.0f, kFromAhead);
        hit.source = &player;
        hero.takeDamage(hit);
        // Every blow comes from ahead, so only the ahead variants can appear: 32 for a knock-down
        // and 28 for a stagger.
        knockDowns += hero.currentMotionState() == 32 ? 1 : 0;
        staggers += hero.currentMotionState() == 28 ? 1 : 0;
    }
    gEventList->update();
    EXPECT_TRUE(gEventList->isSet("kessaAttackingVudar"));
    // 10 % knock-downs, then 25 % of the rest staggers: about 40 and 90 of 400.
    EXPECT_GT(knockDowns, 15);
    EXPECT_LT(knockDowns, 70);
    EXPECT_GT(staggers, 50);
    EXPECT_LT(staggers, 135);
}

// Random records to both reactions keep the invariants: one hurt per serial, the clamps, other
// heroes never below 1, no blood without a blood factor, the character's own hit points alone.
TEST_F(MainDamageTest, RandomRecordsKeepTheInvariants) {
    HurtHero hero;
    setUpHero(hero);
    HurtHero other;
    setUpHero(other, kHeroMentor);
    gGame->playerControl.character = &hero;
    Attacker attacker;
    TestDoor door;
    // The random picks below name the last index of each table as a number: 17, 7, 4 and 3. Adding
    // an entry to a table means raising its number too.
    const int32_t types[] = {0, 3, 4, 5, 7, 12, 100, 101, 103, 105, 106, 109, 110, 111, 112, 115, 116, 200};
    const float amounts[] = {0.0f, -5.0f, 3.0f, 40.0f, 150.0f, 1e30f, kNaN, std::numeric_limits<float>::infinity()};
    const float factors[] = {0.0f, -1.0f, 0.5f, kNaN, 1e30f};
    CBraskActor* const sources[] = {nullptr, &attacker, &door, &other};
    // Large enough that ordinary hits hardly wear the player down over the run. The huge and
    // infinite amounts can still bring her to 0, which the end of the loop repairs.
    hero.hitPoints = 1e9f;
    hero.maxHitPoints = 1e9f;
    other.hitPoints = 100.0f;
    uint32_t lastSerial = 0;
    for (int32_t i = 0; i < 2000; ++i) {
        HurtHero& victim = randomChance(0.5f) ? hero : other;
        victim.speaking = randomChance(0.5f);
        victim.timeSinceHurt = 5.0f;
        SDamageInfo hit;
        hit.damageType = types[randomInt(0, 17)];
        hit.amount = amounts[randomInt(0, 7)];
        hit.bloodFactor = factors[randomInt(0, 4)];
        hit.source = sources[randomInt(0, 3)];
        hit.direction = {randomFloat(-30.0f, 30.0f), randomFloat(-30.0f, 30.0f), randomFloat(-30.0f, 30.0f)};
        hit.force = randomFloat(-40.0f, 40.0f);
        // About a third of the records reuse the serial of the one before. That one may have gone
        // to the other hero, so a reused serial is not always a repeat for this victim.
        if (randomChance(0.3f)) {
            hit.serial = lastSerial;
        }
        lastSerial = hit.serial;
        const float before = victim.hitPoints;
        // Read before the blow, because afterwards the remembered serial may be the one of this
        // very hit.
        const bool repeated = hit.serial == static_cast<uint32_t>(victim.lastDamageSerial);
        blood.sprays.clear();
        victim.takeDamage(hit);
        EXPECT_FALSE(std::isnan(victim.hitPoints));
        // A hit may not heal, whatever its amount; the larger of the two values also allows a hero
        // who began above the maximum.
        EXPECT_LE(victim.hitPoints, std::fmax(before, victim.maxHitPoints));
        if (repeated) {
            EXPECT_EQ(victim.hitPoints, before) << "one hurt per serial";
        }
        const int32_t type = hit.damageType;
        // These types are limited to 100 hit points; for the others the cap of a fifth applies to
        // heroes who are not the player.
        const bool clamped = type == 100 || type == 103 || type == 110 || type == 115 || type == 116;
        // The serial matches after a counted hit but also after a refused repeat, so the repeats
        // are excluded before the reported amount is judged.
        if (victim.lastDamageSerial == static_cast<int32_t>(hit.serial) && !repeated) {
            EXPECT_GE(hit.dealtAmount, 0.0f);
            if (clamped) {
                EXPECT_LE(hit.dealtAmount, 100.0f);
            }
        }
        if (&victim == &other) {
            EXPECT_GE(other.hitPoints, 1.0f);
            if (!clamped) {
                EXPECT_LE(before - other.hitPoints, 0.2f * before + 1e-3f) << "a fifth at most";
            }
        }
        // A character's own handling never lowers its hit points.
        const float characterBefore = attacker.hitPoints;
        SDamageInfo copy = hit;
        // Attacker does not override takeDamage, so this runs the character's own handling on the
        // same values. The fresh serial keeps it from being taken for a repeat.
        copy.serial = newDamageSerial();
        attacker.takeDamage(copy);
        EXPECT_EQ(attacker.hitPoints, characterBefore);
        // Whatever that handling did to the status, the next round starts with a live character.
        attacker.createStatus = CREATE_LIVE;
        // Bursts spray whatever the factor.
        const bool burst = type == 3 || type == 4 || type == 7;
        // Written as not greater than 0 so that a NaN factor also counts as no blood. The sprays
        // were last cleared before the hero's hit, so this covers both reactions.
        if (!(hit.bloodFactor > 0.0f) && !burst) {
            EXPECT_TRUE(blood.sprays.empty()) << "no blood without a blood factor, type " << type;
        }
        for (const int32_t count : blood.sprays) {
            // The factor of 1e30 would overflow an unguarded conversion to an integer, so a zero
            // or negative count would show up here.
            EXPECT_GE(count, 1);
        }
        // The player has no floor of 1, and a hero left at 0 would refuse further hits, leaving
        // the remaining rounds with little to check. Only the hit points are refilled, not the
        // motion state.
        if (hero.hitPoints <= 0.0f) {
            hero.hitPoints = 1e9f;
        }
    }
}

}  // namespace
