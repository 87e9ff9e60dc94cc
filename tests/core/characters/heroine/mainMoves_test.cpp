// The heroine's controls and moves on the generated heroes' rig with one motion per state: state
// classes, attack choice and promotion, the strike table, swing sounds, locomotion, melee combos
// and power moves, weapon fire and grenades, quick turns, bites, harpoon throws, target kinds,
// blade sweeps, trails and the trial move.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestActors.h"
#include "TestSounds.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/breakable.h"
#include "core/world/portal.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"
#include "ThreadsafeDeathTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The tests put a heroine into a chosen motion state, write her inputs by hand, call one of her
// methods and compare the requested state, timers, hits or sound calls. State tables and attack
// choice need no rig, while MovesTest adds the rig, a sound log and a saved copy of the global
// game. The usual order is loadRoom where the world matters, then setUpHero, enterState, the
// inputs and the call. Small test actors and guns record what reaches them or give scripted
// answers. Many tests run a table of cases on one hero, so a row has to set again whatever an
// earlier row may have changed.
constexpr int32_t kBladeAttack = 0;
// Like the constant above, these index controls.buttons. The tests write a button's state
// directly: 1 is a press, 2 a release, and 0 is what remains once a press has been used up.
constexpr int32_t kWeaponAttack = 1;
constexpr int32_t kHarpoonBite = 4;
constexpr int32_t kQuickTurn = 5;
constexpr int32_t kDoridOred = 6;

// One recorded createGrenade call. The hit is held by value, so the test can read it after the
// thrower's own record is gone.
struct SGrenade {
    CVector start;
    CVector launch;
    SDamageInfo hit;
    float fuse;
    int32_t kind;
};

class GrenadeLog : public CFire {
public:
    // The member initialiser takes the old gFire before the body replaces it, and the destructor
    // puts it back. Logs therefore have to nest: the last one made must be the first destroyed, or
    // gFire would end up pointing at a dead log.
    GrenadeLog() : saved(gFire) { gFire = this; }
    ~GrenadeLog() override { gFire = saved; }
    void createGrenade(const CVector& start, const CVector& launch, const void* const hit, const float fuse,
                       const int32_t kind) override {
        // The hit arrives as an untyped pointer. The cast holds only while the thrower passes an
        // SDamageInfo, so a change of that record's type has to be made here too.
        grenades.push_back({start, launch, *static_cast<const SDamageInfo*>(hit), fuse, kind});
    }
    CFire* saved;
    std::vector<SGrenade> grenades;
};

// A gun that answers its queries as told.
class TestGun : public CGun {
public:
    bool fire() override {
        // Counts the attempt before answering, so a refused shot is counted as well.
        ++fired;
        return fires;
    }
    bool isReadyToFire() override { return ready; }
    // A count instead of a flag, so a test can tell one stop from a repeated one.
    void stopFiring() override { ++stopped; }
    bool fires = true;
    bool ready = true;
    int32_t fired = 0;
    int32_t stopped = 0;
};

// A foe that every strike reaches and that records each hit.
class StrikeDummy : public CEnemy {
public:
    // The box reaches 10 units to the sides and 10 up from the actor's position. Placed at her own
    // spot (32, 0, 32), it spans 22 to 42 in x and z and so surrounds her.
    StrikeDummy() { box = {{-10.0f, 0.0f, -10.0f}, {10.0f, 10.0f, 10.0f}}; }
    // The dummies live on the test's stack, so they leave the world before their memory goes.
    ~StrikeDummy() override { unlinkFromWorld(); }
    // The link comes last, when position and bounds already describe the new place.
    void placeAt(const CVector& at) {
        position = at;
        updateBounds();
        linkIntoWorld();
    }
    // Claims a hit without looking at the query's geometry, so the strike tests depend on which
    // strikes are made and not on how close a blade passes. The ground type is written too, so no
    // older value is left in the query.
    bool hitTest(CCollisionInfo& query) override {
        query.hitGroundType = GROUND_NONE;
        return true;
    }
    void takeDamage(SDamageInfo& damage) override {
        // The copy is stored before the reply is filled in, so hits shows the record as the
        // striker sent it. The reply then goes back through the same record: the full amount as
        // dealt, and in struck whether the blow was stopped.
        hits.push_back(damage);
        damage.dealtAmount = damage.amount;
        damage.struck = stops;
    }
    int32_t deathState() override { return death; }
    int32_t isHidden() const override { return hidden ? 1 : 0; }
    // 0 stands for a living foe; the target test uses 2 for a dead one.
    int32_t death = 0;
    bool hidden = false;
    uint8_t stops = 0;
    std::vector<SDamageInfo> hits;
};

// A victim that answers feed requests with a scripted reply.
class FeedVictim : public CCharacter {
public:
    const SActorType* getActorType() const override { return &CCharacter::actorType; }
    // Logs the request before replying, so refused requests appear in kinds as well. The fields
    // are read out of the record, changed and written back as a whole, which keeps those that are
    // not part of the reply.
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        SFeedFields fields = readFeedFields(feed);
        fromBehind.push_back(fields.fromBehind);
        // The accept byte travels in the record's handled byte.
        fields.accepted = accepts ? 1 : 0;
        fields.seizeAnimation = seizeAnimation;
        writeFeedFields(feed, fields);
    }
    bool accepts = true;
    // 0 leads to the seizure from the front (state 67) and 1 to the one from behind (state 71).
    // The death test uses 2, which stops the program.
    int32_t seizeAnimation = 0;
    std::vector<int32_t> kinds;
    std::vector<uint8_t> fromBehind;
};

// A breakable the heroine may aim at while it is intact.
class AimBreakable : public CBreakable {
public:
    AimBreakable() { aimAtMe = 1; }
};

class MovesTest : public HeroineRigFixture {
protected:
    // The copy of the game is taken after the base set-up and before the fields below are
    // overwritten. With no player character set, a hero counts as the player only where a test
    // says so. The fixed step of 1/30 second lets timer results be worked out exactly, such as 60
    // - 1/30.
    void SetUp() override {
        HeroineRigFixture::SetUp();
        savedGame = *gGame;
        gGame->playerControl.character = nullptr;
        gGame->gameControl = 0;
        gGame->frameStep = 1.0f / 30.0f;
    }
    // By now the heroes of the test body are destroyed, and playerControl.character may still
    // point at one of them. Restoring the saved game drops that pointer before the rest is torn
    // down.
    void TearDown() override {
        *gGame = savedGame;
        gPortalSet.free();
        HeroineRigFixture::TearDown();
    }

    // One grid room with its floor at height 0.
    void loadRoom() {
        // Tests that need a floor or actors in the world call this before setUpHero, so the level
        // is already there when her setup runs.
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        loadHeroLevel(levelwriter::generateGridLevel(grid));
    }

    // The hero files are written first and the type and position assigned next, because setup is
    // the step that works from them. The stateMachine option gives the rig the state motions that
    // enterState relies on. With optionalBones false the blades have no edge points, while the
    // legs keep theirs.
    void setUpHero(CMainCharacter& hero, const int32_t type = kHeroHeroine, const bool optionalBones = true) {
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        options.optionalBones = optionalBones;
        writeHeroes(options);
        hero.heroType = type;
        hero.position = kHeroAt;
        hero.setup();
    }

    // Puts her current motion into the state at the normalized frame (state motions have a phase
    // every ten frames).
    static void enterState(CMainCharacter& hero, const int32_t state, const float normalizedFrame = 0.0f) {
        // The frame is written after the state change, so the change cannot overwrite it. A
        // normalized 1.5 becomes frame 15, halfway through the phase between 1 and 2. The ASSERT
        // leaves just this helper: a failed change is reported, but the calling test runs on.
        hero.motion.setDesiredState(state);
        ASSERT_EQ(hero.currentMotionState(), state);
        hero.motion.curFrameNumber = normalizedFrame * 10.0f;
    }

    // A held time of 0 makes this a fresh press. Code that uses the press sets the state back to
    // 0, which is how the tests tell a used press from one that waits.
    static void press(CMainCharacter& hero, const int32_t button) {
        hero.controls.buttons[button].state = 1;
        hero.controls.buttons[button].heldTime = 0.0f;
    }

    // The weapon hand holds an index into carryHands and not the item itself, so the item is set
    // through that index. Null empties the hand.
    static void hold(CMainCharacter& hero, SWeaponHand& hand, CBraskActor* const item) {
        hero.carryHands[hand.carryHand].carried = item;
    }
    // The guns in these tests are declared after the hero and are destroyed before her. Clearing
    // the hands at the end of a test keeps her from being destroyed with pointers to guns that are
    // gone.
    static void emptyHands(CMainCharacter& hero) {
        for (int32_t i = 0; i < hero.numCarryHands; ++i) {
            hero.carryHands[i].carried = nullptr;
        }
    }

    static inline const CVector kHeroAt = {32.0f, 0.0f, 32.0f};
    CSoundCallLog sounds;
    CGame savedGame;
};

}  // namespace

TEST(MainMoves, StateClassesAreTheirTables) {
    using FClass = bool (*)(int32_t);
    struct SCase {
        const char* name;
        FClass test;
        std::set<int32_t> members;
    };
    // Takes the set by value and adds low to high, both included, so calls can be nested to join
    // several runs. For example, range({51}, 0, 9) holds 0 to 9 and 51.
    auto range = [](std::set<int32_t> set, const int32_t low, const int32_t high) {
        for (int32_t s = low; s <= high; ++s) {
            set.insert(s);
        }
        return set;
    };
    const SCase cases[] = {
        {"standing", CMainCharacter::isStandingState, range({51}, 0, 9)},
        {"attack", CMainCharacter::isAttackState, range({85, 110, 120}, 10, 27)},
        {"quick turn", CMainCharacter::isQuickTurnState, range(range({42, 43, 51, 58, 63, 64, 65}, 0, 9), 81, 83)},
        {"airborne", CMainCharacter::isAirborneState, {43, 48, 58, 63, 64, 65, 79, 110, 111, 112}},
        {"harpoon", CMainCharacter::isHarpoonState, range(range(range({}, 0, 9), 28, 39), 81, 83)},
        {"air harpoon", CMainCharacter::isAirHarpoonState, {43, 58, 63, 64, 65}},
        {"power move", CMainCharacter::isPowerMoveState, range(range({51}, 0, 9), 81, 83)},
        {"combo start", CMainCharacter::isComboStartState, range(range({51, 56, 57}, 0, 9), 81, 83)},
        {"melee refused", CMainCharacter::isMeleeRefusedState, range(range({44, 46, 47, 76}, 28, 41), 66, 70)},
    };
    for (const SCase& c : cases) {
        // The loop starts below zero and goes past 120, the highest listed state, so a class that
        // lets -1 or an unlisted state through fails as well.
        for (int32_t s = -2; s <= 125; ++s) {
            EXPECT_EQ(c.test(s), c.members.count(s) == 1) << c.name << " state " << s;
        }
    }
}

TEST(MainMoves, AttackLevelsByState) {
    // State 17 is left out on purpose of the expectations below and must give level 0, although
    // isAttackState counts it. The weapon button test relies on this: a gun may be fired during
    // kick 17 but not during state 10.
    for (int32_t s = -1; s <= 124; ++s) {
        int32_t level = 0;
        if ((s >= 10 && s <= 15) || s == 85) {
            level = 1;
        } else if (s == 16 || s == 18) {
            level = 2;
        } else if (s >= 19 && s <= 21) {
            level = 3;
        } else if ((s >= 22 && s <= 24) || s == 110) {
            level = 4;
        } else if ((s >= 25 && s <= 27) || s == 120) {
            level = 5;
        }
        EXPECT_EQ(CMainCharacter::attackLevel(s), level) << s;
    }
}

TEST(MainMoves, AttackChoiceByDirectionAndComboCount) {
    CMainCharacter hero;
    struct SCase {
        int32_t combo;
        int32_t back;
        int32_t other;
    };
    // Combo counts 2 to 5 pick the heavier attacks. Direction 5 with count 2 gives 17, direction 0
    // gives 16; with count 3 both give 19, so the direction makes no difference there.
    const SCase cases[] = {{2, 17, 16}, {3, 19, 19}, {4, 24, 22}, {5, 27, 25}};
    for (int32_t direction = 0; direction <= 16; ++direction) {
        // Directions 4 to 6 and 12 to 14 count as back, the rest of 0 to 16 as not back.
        const bool back = (direction >= 4 && direction <= 6) || (direction >= 12 && direction <= 14);
        for (const SCase& c : cases) {
            EXPECT_EQ(hero.chooseAttack(direction, c.combo), back ? c.back : c.other)
                << "direction " << direction << " combo " << c.combo;
        }
        // The light attacks alternate, starting from the side the flag names.
        for (const int32_t combo : {1, 6, 0}) {
            // Counts outside 2 to 5, here 1, 6 and 0, fall to the light attacks. Flag 1 picks the
            // lower state of the pair and each call flips the flag, so direction 5 gives 12, 13
            // and 12 again.
            hero.lightAttackSide = 1;
            const int32_t first = back ? 12 : 10;
            EXPECT_EQ(hero.chooseAttack(direction, combo), first);
            EXPECT_EQ(hero.lightAttackSide, 0);
            EXPECT_EQ(hero.chooseAttack(direction, combo), first + 1);
            EXPECT_EQ(hero.lightAttackSide, 1);
            EXPECT_EQ(hero.chooseAttack(direction, combo), first);
        }
    }
}

TEST(MainMoves, DoridOredPromotesAttacks) {
    // States 14, 15, 23 and 26 map to themselves, so promoting one of them again changes nothing.
    // The last two pairs show what happens outside the attack run from 10 to 27: the state comes
    // back one higher, 0 as 1 and 85 as 86.
    const int32_t cases[][2] = {{10, 14}, {11, 14}, {12, 15}, {13, 15}, {14, 14}, {15, 15}, {16, 18},
                                {17, 18}, {18, 19}, {19, 20}, {20, 21}, {21, 22}, {22, 23}, {23, 23},
                                {24, 23}, {25, 26}, {26, 26}, {27, 26}, {0, 1}, {85, 86}};
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(CMainCharacter::rageAttack(from), to) << from;
    }
}

TEST(MainMoves, ScriptedWalkSteersAlongTheStep) {
    struct SCase {
        int32_t walkState;
        CVector step;
        float forward;
        float strafe;
        int32_t requested;
        bool keepsDest;
    };
    // The step's height is dropped: (3, 7, 4) has a level length of 5, giving forward 4/5 = 0.8
    // and strafe 3/5 = 0.6. Walk state 1 scales both by 0.35, to 0.28 and 0.21. A step straight up
    // has level length 0 and must give 0 on both axes, not a division by zero. In walk states 3
    // and 0 the stick stays as it was, state 9 is requested and the destination is dropped.
    const SCase cases[] = {
        {1, {3.0f, 7.0f, 4.0f}, 0.35f * 0.8f, 0.35f * 0.6f, 81, true},
        {2, {3.0f, 0.0f, 4.0f}, 0.8f, 0.6f, 81, true},
        {2, {0.0f, 5.0f, 0.0f}, 0.0f, 0.0f, 81, true},
        {3, {3.0f, 0.0f, 4.0f}, 0.5f, 0.5f, 9, false},
        {0, {3.0f, 0.0f, 4.0f}, 0.5f, 0.5f, 9, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.walkState);
        CMainCharacter hero;
        CMainCharacter dest;
        hero.scriptWalkDest = &dest;
        hero.scriptWalkState = c.walkState;
        hero.controls.forward = 0.5f;
        hero.controls.strafe = 0.5f;
        // -1 means that nothing was requested. State 0 is a real state, so it could not serve as
        // the empty value.
        int32_t requested = -1;
        hero.walkToScriptDest(c.step, requested);
        EXPECT_EQ(requested, c.requested);
        EXPECT_FLOAT_EQ(hero.controls.forward, c.forward);
        EXPECT_FLOAT_EQ(hero.controls.strafe, c.strafe);
        EXPECT_EQ(hero.scriptWalkDest != nullptr, c.keepsDest);
    }
}

TEST(MainMoves, TargetKinds) {
    CMainCharacter hero;
    StrikeDummy foe;
    StrikeDummy deadFoe;
    deadFoe.death = 2;
    StrikeDummy hiddenFoe;
    hiddenFoe.hidden = true;
    CMainCharacter ally;
    AimBreakable breakable;
    AimBreakable plainBreakable;
    plainBreakable.aimAtMe = 0;
    AimBreakable brokenBreakable;
    brokenBreakable.hitPoints = 0.0f;
    TestDoor door;
    struct SCase {
        const char* name;
        CBraskActor* actor;
        int32_t kind;
    };
    // Kind 2 is a foe and kind 1 a breakable she may aim at. Being an enemy is not enough, since
    // death or hiding brings the kind down to 0, and a breakable needs both aimAtMe and hit points
    // left. A null actor is a valid question with the answer 0.
    const SCase cases[] = {
        {"none", nullptr, 0},
        {"living foe", &foe, 2},
        {"dead foe", &deadFoe, 0},
        {"hidden foe", &hiddenFoe, 0},
        {"hero she does not dislike", &ally, 0},
        {"breakable aim target", &breakable, 1},
        {"breakable that is no aim target", &plainBreakable, 0},
        {"broken breakable", &brokenBreakable, 0},
        {"anything else", &door, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(hero.targetKind(c.actor), c.kind) << c.name;
    }
    // The butcheress dislikes the heroine.
    ally.heroType = kHeroButcheress;
    // The same actor was kind 0 for the heroine in the table above. The dislike is looked up from
    // the side that asks, so it need not hold both ways.
    EXPECT_EQ(ally.targetKind(&hero), 2);
}

TEST_F(MovesTest, StrikesFollowTheStateTableInTheStrikePhase) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    StrikeDummy dummy;
    dummy.placeAt(kHeroAt);
    // Serials by swing: blade 0, blade 1, left leg, right leg.
    constexpr uint32_t kSerials[4] = {1001, 1002, 1003, 1004};
    constexpr int32_t kBlade = 103;
    constexpr int32_t kKick = 115;
    struct SStrike {
        uint32_t serial;
        int32_t damageType;
        int32_t hitStyle;
    };
    const SStrike blade0 = {kSerials[0], kBlade, 3};
    const SStrike blade1 = {kSerials[1], kBlade, 3};
    const SStrike leftKick = {kSerials[2], kKick, 0};
    const SStrike rightKick = {kSerials[3], kKick, 0};
    // The knee goes with the right leg's serial but carries the blade's damage type, so neither
    // kick record above fits it.
    const SStrike knee = {kSerials[3], kBlade, 0};
    // The strikes are compared by position, so their order counts: in states 23 and 26 both legs
    // land before the blades. attackKind is the argument for attackDamage and differs from
    // attackLevel in places: state 85 has level 1 but kind 3, and 110 and 120 have levels 4 and 5
    // but kind 2.
    struct SCase {
        int32_t state;
        int32_t attackKind;
        std::vector<SStrike> strikes;
        bool reportsStop;
    };
    // Just the single blade strokes 10 to 13 and state 19 report that a foe stopped the blow.
    // States 20 and 21 make the same two blade strikes as 19 and must still return false.
    const std::vector<SCase> cases = {
        {10, 1, {blade0}, true},
        {12, 1, {blade0}, true},
        {11, 1, {blade1}, true},
        {13, 1, {blade1}, true},
        {14, 1, {blade0, blade1}, false},
        {15, 1, {blade0, blade1}, false},
        {16, 2, {rightKick}, false},
        {17, 2, {leftKick, rightKick}, false},
        {18, 2, {leftKick, rightKick}, false},
        {19, 3, {blade0, blade1}, true},
        {20, 3, {blade0, blade1}, false},
        {21, 3, {blade0, blade1}, false},
        {22, 4, {leftKick, rightKick}, false},
        {24, 4, {leftKick, rightKick}, false},
        {23, 4, {leftKick, rightKick, blade0, blade1}, false},
        {25, 5, {blade0, blade1}, false},
        {27, 5, {blade0, blade1}, false},
        {26, 5, {leftKick, rightKick, blade0, blade1}, false},
        {85, 3, {knee}, false},
        {106, 69, {blade0, blade1}, false},
        {107, 69, {blade0, blade1}, false},
        {108, 69, {blade0, blade1}, false},
        {110, 2, {blade0, blade1}, false},
        {120, 2, {blade0, blade1}, false},
        {0, 0, {}, false},
        {84, 0, {}, false},
        {81, 0, {}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        for (int32_t i = 0; i < 4; ++i) {
            // Set anew for each row, so the expected serials hold whatever the previous row did to
            // them.
            hero.swingSerials[i] = static_cast<int32_t>(kSerials[i]);
        }
        // Frame 1.5 is the middle of the strike phase. The pose has to be computed before the
        // sweeps, because these are built from the world positions of the blades' edge points.
        enterState(hero, c.state, 1.5f);
        hero.updatePose(0.0f);
        hero.updateBladeSweeps();
        dummy.hits.clear();
        // The dummy now claims to stop the blow in every row, so a false result comes from the
        // state and not from the foe.
        dummy.stops = 1;
        EXPECT_EQ(hero.strikeByState(c.state), c.reportsStop);
        ASSERT_EQ(dummy.hits.size(), c.strikes.size());
        for (size_t i = 0; i < c.strikes.size(); ++i) {
            EXPECT_EQ(dummy.hits[i].serial, c.strikes[i].serial) << i;
            EXPECT_EQ(dummy.hits[i].damageType, c.strikes[i].damageType) << i;
            EXPECT_EQ(dummy.hits[i].hitStyle, c.strikes[i].hitStyle) << i;
            // The expected amount comes from attackDamage itself. The row thus checks which kind
            // the state uses, and a change of the damage values does not break it.
            EXPECT_FLOAT_EQ(dummy.hits[i].amount, hero.attackDamage(c.attackKind)) << i;
        }
        // A blow nobody stops is never a stopping hit.
        dummy.stops = 0;
        EXPECT_FALSE(hero.strikeByState(c.state));
        // Only strictly inside the strike phase.
        for (const float f : {0.5f, 1.0f, 2.0f, 2.5f}) {
            enterState(hero, c.state, f);
            dummy.hits.clear();
            dummy.stops = 1;
            EXPECT_FALSE(hero.strikeByState(c.state)) << f;
            EXPECT_TRUE(dummy.hits.empty()) << f;
        }
    }
}

TEST_F(MovesTest, BladesWithoutTheirBonesSkipTheirStrikesButKicksStillLand) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero, kHeroHeroine, false);
    // Makes sure the rig really came without the blade bones; otherwise the checks below would
    // test nothing.
    ASSERT_EQ(hero.trailEdgePoints[0].enabled, 0);
    StrikeDummy dummy;
    dummy.placeAt(kHeroAt);
    // With a full rig state 23 strikes with both legs and both blades. Without the blade bones two
    // of the four strikes remain, and both must be kicks.
    enterState(hero, 23, 1.5f);
    hero.updatePose(0.0f);
    hero.updateBladeSweeps();
    hero.updateTrails(23, 1.5f, 0.0f);
    EXPECT_EQ(hero.bladeTrails[0].count, 0);
    EXPECT_GT(hero.bladeTrails[2].count, 0);
    hero.strikeByState(23);
    ASSERT_EQ(dummy.hits.size(), 2u);
    EXPECT_EQ(dummy.hits[0].damageType, 115);
    EXPECT_EQ(dummy.hits[1].damageType, 115);
    // The blades keep their last sweep segments.
    hero.bladeSweeps[1].tip = {1.0f, 2.0f, 3.0f};
    hero.updateBladeSweeps();
    EXPECT_FLOAT_EQ(hero.bladeSweeps[1].tip.y, 2.0f);
    CVector unused;
    // Edge points come in pairs, the outer one first: 0 and 1 for the first blade, 2 and 3 for the
    // second. Index 2 is in range but has no bone, so the result is false.
    EXPECT_FALSE(hero.edgePointWorld(2, unused));
}

TEST_F(MovesTest, TheStrikeRequestRunsTheCurrentStatesStrikes) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    StrikeDummy dummy;
    dummy.placeAt(kHeroAt);
    enterState(hero, 16, 1.5f);
    // No state is passed here, so it has to come from her current motion. State 16 makes one
    // strike, the right kick, hence the single hit.
    hero.requestStrikes();
    ASSERT_EQ(dummy.hits.size(), 1u);
    EXPECT_EQ(dummy.hits[0].damageType, 115);
}

TEST_F(MovesTest, SwingSoundsByLevelAndDoridOredStopThePreviousSwing) {
    CMainCharacter hero;
    setUpHero(hero);
    struct SCase {
        int32_t level;
        const char* normal;
        const char* rage;
    };
    // Levels outside 1 to 5 get the plain swipe in either view. Levels 1 and 3 have no normal
    // sound of their own and use the swipe too, so only the view tells them apart from an unknown
    // level.
    const SCase cases[] = {
        {-1, "swipe?.wav", "swipe?.wav"},
        {0, "swipe?.wav", "swipe?.wav"},
        {1, "swipe?.wav", "brage-attack1.wav * 2.0 @ 2.0"},
        {2, "kessa-attack-n2.wav", "brage-attack2.wav * 2.0 @ 2.0"},
        {3, "swipe?.wav", "brage-attack3.wav * 2.0 @ 2.0"},
        {4, "kessa-attack-n4.wav", "brage-attack4.wav * 2.0 @ 2.0"},
        {5, "kessa-attack-n5.wav", "brage-attack5.wav * 2.0 @ 2.0"},
        {6, "swipe?.wav", "swipe?.wav"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.level);
        // View mode 5 is the Dorid Ored view. Each level is played in both views, so the check for
        // the stopped sound covers changes from one set to the other.
        for (const int32_t view : {0, 5}) {
            hero.controls.viewModeRequest = view;
            // The handle is read before the call overwrites it. It is the sound that must be
            // killed, unless it is 0 and there was none.
            const int32_t previous = hero.swingSoundHandle;
            sounds.played.clear();
            sounds.killed.clear();
            EXPECT_EQ(hero.playSwingSound(c.level, 0), 1);
            ASSERT_EQ(sounds.played.size(), 1u);
            EXPECT_EQ(sounds.played[0], view == 5 ? c.rage : c.normal);
            EXPECT_TRUE(sounds.followed[0]) << "the swing follows her";
            sounds.followed.clear();
            EXPECT_EQ(hero.swingSoundHandle, sounds.lastHandle);
            if (previous != 0) {
                EXPECT_EQ(sounds.killed, std::vector<int32_t>{previous});
            }
        }
    }
}

TEST_F(MovesTest, LocomotionStateFromTheStickAndTheTurnLinger) {
    CMainCharacter hero;
    setUpHero(hero);
    TestGun twoHanded;
    // Carry kind 0 is a two-handed gun. The other tests use 1 for a pistol and 2 for a grenade.
    twoHanded.carryKind = 0;
    struct SCase {
        const char* name;
        float forward;
        float strafe;
        float turn;
        float linger;
        int32_t state;
        int32_t view;
        bool player;
        int32_t gameControl;
        bool bigGun;
        int32_t requested;
        float lingerAfter;
        float fidgetAfter;
    };
    // Zoom comes first and gives 9 whatever the stick says. Any pull back gives 83, even -0.05,
    // and even with a two-handed gun, which otherwise turns 81 into 82. Moving clears the linger
    // timer, while a mouse turn by the player sets it to 0.1 and a timer still running keeps state
    // 81. Staying in state 4 costs the fidget timer one frame of 1/30; coming to a stop from 81
    // sets it to 5.
    const SCase cases[] = {
        {"zoom", 1.0f, 0.0f, 0.0f, 0.05f, 0, 2, true, 0, false, 9, 0.05f, 60.0f},
        {"forward", 1.0f, 0.0f, 0.0f, 0.05f, 0, 0, false, 0, false, 81, 0.0f, 60.0f},
        {"sideways", 0.0f, -1.0f, 0.0f, 0.0f, 0, 0, false, 0, false, 81, 0.0f, 60.0f},
        {"two-handed gun", 0.5f, 0.2f, 0.0f, 0.0f, 0, 0, false, 0, true, 82, 0.0f, 60.0f},
        {"back", -1.0f, 0.0f, 0.0f, 0.0f, 0, 0, false, 0, true, 83, 0.0f, 60.0f},
        {"slightly back", -0.2f, 0.9f, 0.0f, 0.0f, 0, 0, false, 0, false, 83, 0.0f, 60.0f},
        {"back and sideways", -0.05f, 0.01f, 0.0f, 0.0f, 0, 0, false, 0, false, 83, 0.0f, 60.0f},
        {"standing stays", 0.0f, 0.0f, 0.0f, 0.0f, 4, 0, false, 0, false, 4, 0.0f, 60.0f - 1.0f / 30.0f},
        {"stopping readies", 0.0f, 0.0f, 0.0f, 0.0f, 81, 0, false, 0, false, 9, 0.0f, 5.0f},
        {"turning in place", 0.0f, 0.0f, 0.5f, 0.0f, 0, 0, false, 0, false, 81, 0.0f, 60.0f},
        {"turning with the mouse lingers", 0.0f, 0.0f, 0.5f, 0.0f, 0, 0, true, 0, false, 81, 0.1f, 60.0f},
        {"the pad does not linger", 0.0f, 0.0f, 0.5f, 0.0f, 0, 0, true, 1, false, 81, 0.0f, 60.0f},
        {"lingering keeps running", 0.0f, 0.0f, 0.0f, 0.05f, 0, 0, true, 0, false, 81, 0.05f, 60.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The method gets no state argument and reads the current motion, so the state has to be
        // entered for real.
        enterState(hero, c.state);
        hero.controls.forward = c.forward;
        hero.controls.strafe = c.strafe;
        hero.controls.turn = c.turn;
        hero.controls.viewModeRequest = c.view;
        hero.turnLingerTimer = c.linger;
        hero.idleFidgetTimer = 60.0f;
        gGame->playerControl.character = c.player ? &hero : nullptr;
        gGame->gameControl = c.gameControl;
        hold(hero, hero.rightWeaponHand, c.bigGun ? &twoHanded : nullptr);
        int32_t requested = -1;
        hero.chooseLocomotionState(requested);
        EXPECT_EQ(requested, c.requested);
        EXPECT_FLOAT_EQ(hero.turnLingerTimer, c.lingerAfter);
        EXPECT_FLOAT_EQ(hero.idleFidgetTimer, c.fidgetAfter);
    }
    emptyHands(hero);
}

TEST_F(MovesTest, LocomotionBlendEasesUpAndDropsAtOnce) {
    CMainCharacter hero;
    setUpHero(hero);
    enterState(hero, 81, 0.5f);
    hero.updatePose(0.0f);
    hero.locomotionBlend = 0.0f;
    hero.controls.forward = 1.0f;
    hero.blendLocomotion();
    // The blend covers the share 2 * frameStep of the remaining way in each call. From 0 towards 1
    // that is 0.0667, then 0.0667 + 0.9333 * 0.0667 = 0.1289.
    const float k = 2.0f / 30.0f;
    EXPECT_FLOAT_EQ(hero.locomotionBlend, k);
    hero.blendLocomotion();
    EXPECT_FLOAT_EQ(hero.locomotionBlend, k + (1.0f - k) * k);
    // The new goal is 0.1, the forward axis alone; the smaller strafe adds nothing. It lies below
    // the current 0.1289, so the blend takes it without easing.
    hero.controls.forward = 0.1f;
    hero.controls.strafe = -0.05f;
    hero.blendLocomotion();
    EXPECT_FLOAT_EQ(hero.locomotionBlend, 0.1f) << "a falling stick drops the blend at once";
    // A long frame and a stick outside its range keep the blend in 0..1.
    gGame->frameStep = 10.0f;
    hero.controls.forward = 4.0f;
    hero.blendLocomotion();
    EXPECT_FLOAT_EQ(hero.locomotionBlend, 1.0f);
    // Without blend motions nothing is blended, and nothing breaks.
    std::fill(std::begin(hero.blendMotions), std::end(hero.blendMotions), -1);
    hero.controls.forward = 0.0f;
    hero.controls.strafe = 0.0f;
    hero.blendLocomotion();
    EXPECT_FLOAT_EQ(hero.locomotionBlend, 0.0f);
}

TEST_F(MovesTest, CombosChainByStickAndResetWhenNoStrikeLanded) {
    struct SPress {
        float forward;
        bool landed;
        int32_t requested;
    };
    struct SCase {
        const char* name;
        int32_t type;
        bool player;
        std::vector<SPress> presses;
    };
    // A landed strike lets the next press count up; without one the count starts again at 1. The
    // heroine goes to two: 11, 16, then 10, as the light side has changed in between. With nothing
    // landed she stays at one and alternates 11, 10, and 13, 12 when pulling back. The mentor goes
    // to five and then starts over. The butcheress climbs without landed strikes, and her fourth
    // press gives 23 where the mentor gets 22.
    const std::vector<SCase> cases = {
        {"heroine: two, then again", kHeroHeroine, true,
         {{0.0f, true, 11}, {0.0f, true, 16}, {1.0f, true, 10}, {-1.0f, true, 17}, {0.0f, true, 11}}},
        {"heroine without landed strikes alternates", kHeroHeroine, true,
         {{0.0f, false, 11}, {0.0f, false, 10}, {-1.0f, false, 13}, {-1.0f, false, 12}}},
        {"mentor: five", kHeroMentor, true,
         {{0.0f, true, 11}, {0.0f, true, 16}, {0.0f, true, 19}, {0.0f, true, 22}, {0.0f, true, 25},
          {0.0f, true, 10}}},
        {"mentor pulling back", kHeroMentor, true,
         {{-1.0f, true, 13}, {-1.0f, true, 17}, {-1.0f, true, 19}, {-1.0f, true, 24}, {-1.0f, true, 27}}},
        {"butcheress goes on without landed strikes", kHeroButcheress, false,
         {{0.0f, false, 11}, {0.0f, false, 16}, {0.0f, false, 19}, {0.0f, false, 23}, {0.0f, false, 25},
          {0.0f, false, 10}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hero for each row, because combo count and light side carry over between presses
        // and must start fresh for a row.
        CMainCharacter hero;
        setUpHero(hero, c.type);
        gGame->playerControl.character = c.player ? &hero : nullptr;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            // Back to standing before each press, since only some states may start a combo stroke.
            // The count itself lives in the hero and survives this.
            enterState(hero, 0);
            hero.controls.forward = c.presses[i].forward;
            hero.strikeLanded = c.presses[i].landed ? 1 : 0;
            hero.strikeLandedTimer = c.presses[i].landed ? 2.0f : 0.0f;
            press(hero, kBladeAttack);
            int32_t requested = -1;
            hero.meleeAttack(0, requested);
            EXPECT_EQ(requested, c.presses[i].requested) << "press " << i;
            EXPECT_EQ(hero.controls.buttons[kBladeAttack].state, 0);
            // The press uses up the landed mark, so one hit cannot carry the combo on twice.
            EXPECT_EQ(hero.strikeLanded, 0);
        }
    }
}

TEST_F(MovesTest, MeleePressesWaitThroughReactionsAndShots) {
    CMainCharacter hero;
    setUpHero(hero);
    struct SCase {
        const char* name;
        int32_t state;
        int32_t fireRequest;
        int32_t railState;
        int32_t harpoonState;
        bool kept;
    };
    // The first three rows use states from the refused table; the others stand in state 0 and are
    // held back by a shot request, a rail state or a harpoon that is out. The last row shows that
    // the same press goes through once none of these apply.
    const SCase cases[] = {
        {"hurt", 30, 0, 0, 0, true},       {"feeding", 68, 0, 0, 0, true},
        {"landing", 44, 0, 0, 0, true},    {"firing", 0, 1, 0, 0, true},
        {"rail balance", 0, 0, 2, 0, true}, {"harpoon out", 0, 0, 0, 1, true},
        {"standing", 0, 0, 0, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        enterState(hero, c.state);
        hero.rightWeaponHand.fireRequest = c.fireRequest;
        hero.railState = c.railState;
        hero.harpoonState = c.harpoonState;
        press(hero, kBladeAttack);
        int32_t requested = -1;
        hero.meleeAttack(0, requested);
        // A refused press keeps its state of 1, so it is still there for a later call. The next
        // line checks the other half: a kept press requests nothing and a used one does.
        EXPECT_EQ(hero.controls.buttons[kBladeAttack].state, c.kept ? 1 : 0);
        EXPECT_EQ(requested == -1, c.kept);
    }
}

TEST_F(MovesTest, AStrokeFromRestDrawsFreshSwingSerials) {
    CMainCharacter hero;
    setUpHero(hero);
    enterState(hero, 0);
    press(hero, kBladeAttack);
    int32_t requested = -1;
    hero.meleeAttack(0, requested);
    // Putting the four serials in a set removes duplicates, so a size of 4 proves them all
    // different.
    std::set<int32_t> serials(std::begin(hero.swingSerials), std::end(hero.swingSerials));
    EXPECT_EQ(serials.size(), 4u) << "each swing its own serial";
    EXPECT_EQ(serials.count(-1), 0u);
    // Within an attack the serials stay.
    enterState(hero, 10);
    const int32_t kept = hero.swingSerials[0];
    press(hero, kBladeAttack);
    hero.meleeAttack(0, requested);
    EXPECT_EQ(hero.swingSerials[0], kept);
}

TEST_F(MovesTest, AirAttackOnlyFromTheAir) {
    CMainCharacter hero;
    setUpHero(hero);
    for (int32_t s = 0; s <= 123; ++s) {
        // Refused states keep the press and combo start states begin a ground attack. Both have
        // tests of their own; what is left should react to nothing but being in the air.
        if (CMainCharacter::isMeleeRefusedState(s) || CMainCharacter::isComboStartState(s)) {
            continue;
        }
        SCOPED_TRACE(s);
        enterState(hero, s);
        hero.comboCount = 3;
        press(hero, kBladeAttack);
        sounds.played.clear();
        int32_t requested = -1;
        hero.meleeAttack(s, requested);
        // State 110 is the air attack itself. It counts as airborne but must not start again from
        // its own state.
        const bool air = CMainCharacter::isAirborneState(s) && s != 110;
        EXPECT_EQ(requested, air ? 110 : -1);
        // An air attack sets the combo count to 1. Elsewhere the 3 from before must stay, since
        // nothing was started.
        EXPECT_EQ(hero.comboCount, air ? 1 : 3);
        EXPECT_EQ(sounds.played, air ? std::vector<std::string>{"kessa-attack-n2.wav"} : std::vector<std::string>{});
    }
}

TEST_F(MovesTest, PowerMoveHeightsAndCost) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    // A plain actor: its centre is its box centre (a heroine's centre stands 6.5 above her feet).
    CBraskActor target;
    target.box = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    struct SCase {
        float height;
        int32_t state;
    };
    // The height is the target's centre above her feet. Both limits belong to the middle move:
    // 2.49 gives 108, 2.5 and 5.5 give 107, 5.51 gives 106. Measured from her own centre at 6.5,
    // the middle band runs from 4 to 1 below it.
    const SCase cases[] = {{-3.0f, 108}, {0.0f, 108}, {2.49f, 108}, {2.5f, 107}, {4.0f, 107},
                           {5.5f, 107},  {5.51f, 106}, {20.0f, 106}};
    for (const SCase& c : cases) {
        target.position = {kHeroAt.x + 3.0f, kHeroAt.y + c.height, kHeroAt.z};
        target.updateBounds();
        EXPECT_EQ(hero.powerMoveFor(&target), c.state) << c.height;
    }
    // With no target to measure, the choice falls to the high move.
    EXPECT_EQ(hero.powerMoveFor(nullptr), 106);

    // Without a target the press with the Dorid Ored button starts the high move at once.
    gEventList->setGameFlag("powerMovesAreAvailable", true);
    struct SPress {
        const char* name;
        float meter;
        bool flag;
        int32_t state;
        int32_t requested;
        float meterAfter;
    };
    // The move costs 10 and exactly 10 is enough: 12 leaves 2, 10 leaves 0, and 9.9 buys nothing.
    // A meter of 30 is not spent here either. When the move is refused, the press still counts and
    // becomes the normal light attack 11.
    const SPress presses[] = {
        {"power move", 12.0f, true, 0, 106, 2.0f},
        {"from running", 10.0f, true, 82, 106, 0.0f},
        {"not enough", 9.9f, true, 0, 11, 9.9f},
        {"Dorid Ored could start instead", 30.0f, true, 0, 11, 30.0f},
        {"not available", 20.0f, false, 0, 11, 20.0f},
    };
    for (const SPress& p : presses) {
        SCOPED_TRACE(p.name);
        gEventList->setGameFlag("powerMovesAreAvailable", p.flag);
        enterState(hero, p.state);
        hero.bloodlustMeter = p.meter;
        // With the side at 0, the fallback is the light attack 11 in each refused row.
        hero.lightAttackSide = 0;
        press(hero, kBladeAttack);
        press(hero, kDoridOred);
        sounds.played.clear();
        int32_t requested = -1;
        hero.meleeAttack(p.state, requested);
        EXPECT_EQ(requested, p.requested);
        EXPECT_FLOAT_EQ(hero.bloodlustMeter, p.meterAfter);
        if (p.requested == 106) {
            // Her motion is already in 106 when the call returns, whereas a normal attack is only
            // handed back as a request. The sound list must hold that single entry, so no swing
            // sound is played on top.
            EXPECT_EQ(hero.currentMotionState(), 106);
            EXPECT_EQ(sounds.played, std::vector<std::string>{"powermove-high.wav"});
        }
    }
}

TEST_F(MovesTest, WeaponButtonWindsUpGrenadesOrFires) {
    CMainCharacter hero;
    setUpHero(hero);
    TestGun leftGrenade;
    leftGrenade.carryKind = 2;
    TestGun rightGrenade;
    rightGrenade.carryKind = 2;
    TestGun pistol;
    pistol.carryKind = 1;
    struct SCase {
        const char* name;
        int32_t state;
        CBraskActor* left;
        CBraskActor* right;
        int32_t requested;
        float windUp;
        int32_t fireRight;
        int32_t stateAfter;
    };
    // A grenade is wound up with 3 seconds on the timer, 86 for the left hand and 87 for the
    // right; with both, the left goes first. A hurt state such as 30 does not prevent it, but
    // being in the air or winding up already does. A pistol gets a fire request instead, also in
    // the air, and from standing state 4 she changes to 9. Attack states block both, including the
    // knee at 85.
    const SCase cases[] = {
        {"left grenade", 0, &leftGrenade, nullptr, 86, 3.0f, 0, 0},
        {"right grenade", 81, nullptr, &rightGrenade, 87, 3.0f, 0, 81},
        {"both grenades", 30, &leftGrenade, &rightGrenade, 86, 3.0f, 0, 30},
        {"grenade while winding up", 86, &leftGrenade, nullptr, -1, 0.0f, 0, 86},
        {"grenade in the air", 58, nullptr, &rightGrenade, -1, 0.0f, 0, 58},
        {"pistol from a stand", 4, nullptr, &pistol, -1, 0.0f, 1, 9},
        {"pistol running", 81, nullptr, &pistol, -1, 0.0f, 1, 81},
        {"pistol in the air", 58, nullptr, &pistol, -1, 0.0f, 1, 58},
        {"nothing to fire", 0, nullptr, nullptr, -1, 0.0f, 0, 0},
        {"not during an attack", 10, nullptr, &pistol, -1, 0.0f, 0, 10},
        {"the knee", 85, &leftGrenade, nullptr, -1, 0.0f, 0, 85},
        {"kick 17 does not count as an attack", 17, nullptr, &pistol, -1, 0.0f, 1, 17},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        enterState(hero, c.state);
        // The guns are shared by the rows, so both hands are set again each time, with null for an
        // empty one.
        hold(hero, hero.leftWeaponHand, c.left);
        hold(hero, hero.rightWeaponHand, c.right);
        hero.grenadeWindUp = 0.0f;
        hero.rightWeaponHand.fireRequest = 0;
        press(hero, kWeaponAttack);
        int32_t requested = -1;
        hero.weaponAttack(c.state, requested);
        EXPECT_EQ(requested, c.requested);
        EXPECT_FLOAT_EQ(hero.grenadeWindUp, c.windUp);
        EXPECT_EQ(hero.rightWeaponHand.fireRequest, c.fireRight);
        EXPECT_EQ(hero.currentMotionState(), c.stateAfter);
    }
    // A gun that is not ready gets no request.
    pistol.ready = false;
    enterState(hero, 0);
    hold(hero, hero.leftWeaponHand, nullptr);
    hold(hero, hero.rightWeaponHand, &pistol);
    hero.rightWeaponHand.fireRequest = 0;
    int32_t requested = -1;
    hero.weaponAttack(0, requested);
    EXPECT_EQ(hero.rightWeaponHand.fireRequest, 0);

    // Letting go stops the guns that fired.
    hero.controls.buttons[kWeaponAttack].state = 2;
    hero.gunFired[1] = 1;
    hero.weaponAttack(0, requested);
    EXPECT_EQ(hero.gunFired[1], 0);
    EXPECT_EQ(pistol.stopped, 1);
    hero.weaponAttack(0, requested);
    EXPECT_EQ(pistol.stopped, 1) << "stopped once";
    emptyHands(hero);
}

TEST_F(MovesTest, GrenadeThrowLaunchesAlongHerAimWithItsHit) {
    GrenadeLog log;
    CMainCharacter hero;
    setUpHero(hero);
    TestGun grenade;
    grenade.carryKind = 2;
    grenade.gunType = 21;
    // The launch starts from the gun's own position, so it is set to something other than the
    // hero's.
    grenade.position = {1.0f, 2.0f, 3.0f};
    hold(hero, hero.rightWeaponHand, &grenade);
    hero.grenadeWindUp = 1.25f;
    hero.rightWeaponHand.fireRequest = 1;
    // With her yaw at 0 the aim runs along +z: 35 forward and 5 up. What is left of the wind-up
    // becomes the fuse, so a grenade held longer has less time, here 1.25.
    ASSERT_TRUE(hero.throwGrenade(hero.rightWeaponHand));
    EXPECT_EQ(hero.rightWeaponHand.fireRequest, 0);
    ASSERT_EQ(log.grenades.size(), 1u);
    const SGrenade& g = log.grenades[0];
    EXPECT_FLOAT_EQ(g.start.y, 2.0f);
    EXPECT_NEAR(g.launch.x, 0.0f, 1e-4f);
    EXPECT_NEAR(g.launch.y, 5.0f, 1e-4f);
    EXPECT_NEAR(g.launch.z, 35.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g.hit.amount, 100.0f);
    EXPECT_EQ(g.hit.damageType, 111);
    EXPECT_EQ(g.hit.source, &hero);
    EXPECT_FLOAT_EQ(g.hit.bloodFactor, 0.4f);
    EXPECT_FLOAT_EQ(g.hit.severChance, 1.0f);
    EXPECT_FLOAT_EQ(g.fuse, 1.25f);
    EXPECT_EQ(g.kind, 1) << "weapon type 21";

    // Turned a quarter to her right the throw goes along +x; another type gives kind 0.
    grenade.gunType = 20;
    hero.setPositionAndOrientation(hero.position, CVector{0.0f, kPi * 0.5f, 0.0f});
    // The first throw cleared the fire request and it was not set again, yet this throw succeeds.
    // throwGrenade does not need the request; it just clears it.
    ASSERT_TRUE(hero.throwGrenade(hero.rightWeaponHand));
    ASSERT_EQ(log.grenades.size(), 2u);
    EXPECT_NEAR(std::fabs(log.grenades[1].launch.x), 35.0f, 1e-3f);
    EXPECT_NEAR(log.grenades[1].launch.z, 0.0f, 1e-3f);
    EXPECT_EQ(log.grenades[1].kind, 0);

    // No throw when the gun refuses or is no thrown weapon.
    grenade.fires = false;
    EXPECT_FALSE(hero.throwGrenade(hero.rightWeaponHand));
    grenade.fires = true;
    grenade.carryKind = 1;
    // Set again to show that the request is cleared even when nothing is thrown. Otherwise a
    // pistol in the hand would leave it standing.
    hero.rightWeaponHand.fireRequest = 1;
    EXPECT_FALSE(hero.throwGrenade(hero.rightWeaponHand));
    EXPECT_EQ(hero.rightWeaponHand.fireRequest, 0);
    // The left hand is empty, which must give false and not a crash.
    EXPECT_FALSE(hero.throwGrenade(hero.leftWeaponHand));
    EXPECT_EQ(log.grenades.size(), 2u);
    emptyHands(hero);
}

TEST_F(MovesTest, QuickTurns) {
    struct SCase {
        const char* name;
        int32_t state;
        bool player;
        uint8_t airTurn;
        int32_t button;
        int32_t stateAfter;
        int32_t buttonAfter;
        const char* sound;
    };
    // On the ground just the player turns, into 92; another hero loses the press without turning.
    // In the air the turn to 93 needs airTurnAllowed, for any hero. Take-off state 42 is not in
    // the airborne table but gets the air turn all the same. A release, or a press in the air
    // without permission, is reset to 0, while a press during an attack stays at 1.
    const SCase cases[] = {
        {"player on the ground", 0, true, 0, 1, 92, 0, "quickturn-ground.wav"},
        {"player running", 82, true, 0, 1, 92, 0, "quickturn-ground.wav"},
        {"another hero on the ground uses up the press", 0, false, 0, 1, 0, 0, nullptr},
        {"in the air", 58, false, 1, 1, 93, 0, "quickturn-air.wav"},
        {"take-off", 42, true, 1, 1, 93, 0, "quickturn-air.wav"},
        {"in the air without the air turn", 43, true, 0, 1, 43, 0, nullptr},
        {"released button", 0, true, 1, 2, 0, 0, nullptr},
        {"not in an attack", 10, true, 1, 1, 10, 1, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        hero.setPositionAndOrientation(hero.position, CVector{0.0f, 0.5f, 0.0f});
        gGame->playerControl.character = c.player ? &hero : nullptr;
        hero.airTurnAllowed = c.airTurn;
        hero.motion.setDesiredState(c.state);
        hero.controls.buttons[kQuickTurn].state = c.button;
        sounds.played.clear();
        hero.quickTurn();
        EXPECT_EQ(hero.currentMotionState(), c.stateAfter);
        EXPECT_EQ(hero.controls.buttons[kQuickTurn].state, c.buttonAfter);
        if (c.sound != nullptr) {
            EXPECT_EQ(sounds.played, std::vector<std::string>{c.sound});
            EXPECT_EQ(hero.jumpSoundHandle, sounds.lastHandle);
            // Her yaw at the start of the turn is stored, here the 0.5 set above.
            EXPECT_FLOAT_EQ(hero.quickTurnYaw, 0.5f);
        } else {
            EXPECT_TRUE(sounds.played.empty());
        }
        if (c.stateAfter == 93) {
            // The air turn uses up its permission, so a second one needs it granted again.
            EXPECT_EQ(hero.airTurnAllowed, 0);
        }
    }
}

TEST_F(MovesTest, BiteAsksTheVictimAndSeizes) {
    struct SCase {
        const char* name;
        bool accepts;
        int32_t seize;
        float victimYaw;
        uint8_t fromBehind;
        int32_t state;
    };
    // The seize animation the victim answers with decides the state: 0 gives 67 and 1 gives 71. A
    // refusal leaves her in state 0.
    const SCase cases[] = {
        {"front", true, 0, kPi, 0, 67},
        {"behind", true, 1, 0.0f, 1, 71},
        {"refused", false, 0, kPi, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        FeedVictim victim;
        victim.accepts = c.accepts;
        victim.seizeAnimation = c.seize;
        // The victim stands ahead of her, facing her (yaw pi) or facing away (yaw 0).
        victim.setPositionAndOrientation(CVector{kHeroAt.x, kHeroAt.y, kHeroAt.z + 3.0f},
                                         CVector{0.0f, c.victimYaw, 0.0f});
        hero.setPositionAndOrientation(kHeroAt, CVector{0.0f, 0.3f, 0.0f});
        // Starts at 1 so the check at the end can show that the bite clears it.
        hero.feedReleased = 1;
        EXPECT_EQ(hero.beginBite(&victim), c.accepts);
        EXPECT_EQ(hero.currentMotionState(), c.state);
        if (!c.accepts) {
            // Kind 1 asks whether the victim accepts. After a refusal kind 0, the feeding itself,
            // must not follow.
            EXPECT_EQ(victim.kinds, std::vector<int32_t>{1});
            continue;
        }
        EXPECT_EQ(victim.kinds, (std::vector<int32_t>{1, 0}));
        // Whether she is behind is worked out before the first request and sent with both. She
        // looks roughly along +z at 0.3: a victim with yaw 0 looks the same way, so she is behind
        // it, and one with yaw pi faces her.
        EXPECT_EQ(victim.fromBehind, (std::vector<uint8_t>{c.fromBehind, c.fromBehind}));
        EXPECT_EQ(hero.feedFromBehind, c.fromBehind);
        // Both values are her own yaw of 0.3, not the victim's 0 or pi. The anchor below is
        // likewise her position, 3 units short of the victim's.
        EXPECT_FLOAT_EQ(hero.feedPoint.y, 0.3f);
        EXPECT_FLOAT_EQ(hero.feedVictimYaw, 0.3f);
        EXPECT_FLOAT_EQ(hero.biteCamDistance, 20.0f);
        EXPECT_FLOAT_EQ(hero.feedAnchor.z, kHeroAt.z);
        EXPECT_EQ(hero.feedReleased, 0);
    }
    // A null victim is refused before anything else is needed, even on a hero that was never set
    // up.
    EXPECT_FALSE(CMainCharacter().beginBite(nullptr));
}

TEST_F(MovesTest, UnknownSeizeAnimationStops) {
    // The statement below runs in a child process, as gtest does for death tests, so its abort
    // does not end this one. The expected message includes the victim's name, which is why it is
    // given one.
    const ThreadsafeDeathTests threadsafe;
    EXPECT_DEATH(
        {
            CMainCharacter hero;
            setUpHero(hero);
            FeedVictim victim;
            victim.seizeAnimation = 2;
            std::snprintf(victim.name, sizeof victim.name, "%s", "walker7");
            hero.beginBite(&victim);
        },
        "Actor: walker7, set an unknown feeding animation");
}

TEST_F(MovesTest, HarpoonButtonThrowsWhereAllowed) {
    struct SCase {
        const char* name;
        int32_t state;
        float frame;
        const char* disabledFlag;
        int32_t view;
        int32_t harpoonState;
        uint8_t airHarpoon;
        int32_t requested;
    };
    // From standing, running and hurt states the throw is 59. From air harpoon states it is 112,
    // and that needs airHarpoonAllowed. The jump flag blocks the air throw, and the general flag
    // blocks the throw on the ground and in the air. In state 10 the air permission is set and
    // still does not help, as an attack is in neither table.
    const SCase cases[] = {
        {"standing", 0, 0.0f, nullptr, 0, 0, 0, 59},
        {"hurt", 33, 0.0f, nullptr, 0, 0, 0, 59},
        {"running", 83, 0.0f, nullptr, 0, 0, 0, 59},
        {"harpoon disabled", 0, 0.0f, "disableHarpoon", 0, 0, 0, -1},
        {"zoom", 0, 0.0f, nullptr, 2, 0, 0, -1},
        {"harpoon out", 0, 0.0f, nullptr, 0, 1, 0, -1},
        {"attacking", 10, 0.0f, nullptr, 0, 0, 1, -1},
        {"in the air", 58, 0.0f, nullptr, 0, 0, 1, 112},
        {"in the air once", 58, 0.0f, nullptr, 0, 0, 0, -1},
        {"jump harpoon disabled", 63, 0.0f, "disableHarpoonJump", 0, 0, 1, -1},
        {"air with harpoon disabled", 65, 0.0f, "disableHarpoon", 0, 0, 1, -1},
        {"pulling, early", 76, 1.0f, nullptr, 0, 0, 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        setUpHero(hero);
        *gEventList = CEventList();
        // The event list was replaced just above, so a flag set by an earlier row cannot block
        // this one.
        if (c.disabledFlag != nullptr) {
            gEventList->setGameFlag(c.disabledFlag, true);
        }
        enterState(hero, c.state, c.frame);
        hero.controls.viewModeRequest = c.view;
        hero.harpoonState = c.harpoonState;
        hero.airHarpoonAllowed = c.airHarpoon;
        press(hero, kHarpoonBite);
        int32_t requested = -1;
        // The return value tells whether a bite began. A harpoon throw is reported through
        // requested instead, so false is right even in the rows that throw.
        EXPECT_FALSE(hero.startGrab(requested)) << "no victim to bite";
        EXPECT_EQ(requested, c.requested);
        if (requested == 112) {
            // One throw uses up the permission, which is what the row with 0 then meets.
            EXPECT_EQ(hero.airHarpoonAllowed, 0);
        }
        if (requested >= 0) {
            // A throw records where the harpoon starts, the left hand's bone. Rows without a throw
            // skip this.
            CVector hand;
            hero.motion.getBoneAbsolutePosition(hand, hero.bodyBones[kBodyLeftHand]);
            EXPECT_FLOAT_EQ(hero.harpoonOrigin.y, hand.y);
        }
    }
}

TEST_F(MovesTest, BladeSweepsReachOutFromTheEdgePoints) {
    CMainCharacter hero;
    setUpHero(hero);
    // A copy, not a reference: the update overwrites the sweep, and last frame's tip is needed for
    // the expected values below.
    const SBladeSweep before = hero.bladeSweeps[0];
    hero.updateBladeSweeps();
    CVector inner;
    CVector outer;
    ASSERT_TRUE(hero.edgePointWorld(1, inner));
    ASSERT_TRUE(hero.edgePointWorld(0, outer));
    const SBladeSweep& sweep = hero.bladeSweeps[0];
    // The old tip moves into tipPrev, so the two tips span the area the blade crossed in this
    // frame.
    EXPECT_FLOAT_EQ(sweep.tipPrev.x, before.tip.x);
    EXPECT_FLOAT_EQ(sweep.tipPrev.y, before.tip.y);
    // Both ends move one unit out along the line from the hilt to the middle of this frame's and
    // last frame's tip.
    const CVector middle = {(outer.x + before.tip.x) * 0.5f, (outer.y + before.tip.y) * 0.5f,
                            (outer.z + before.tip.z) * 0.5f};
    const CVector reach = {middle.x - inner.x, middle.y - inner.y, middle.z - inner.z};
    const float length = std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z);
    // Protects the division below: if the hilt lay on the middle point there would be no direction
    // to reach along.
    ASSERT_GT(length, 0.0f);
    const CVector u = {reach.x / length, reach.y / length, reach.z / length};
    EXPECT_NEAR(sweep.hilt.x, inner.x - u.x, 1e-4f);
    EXPECT_NEAR(sweep.hilt.y, inner.y - u.y, 1e-4f);
    EXPECT_NEAR(sweep.hilt.z, inner.z - u.z, 1e-4f);
    EXPECT_NEAR(sweep.tip.x, outer.x + u.x, 1e-4f);
    EXPECT_NEAR(sweep.tip.y, outer.y + u.y, 1e-4f);
    EXPECT_NEAR(sweep.tip.z, outer.z + u.z, 1e-4f);
    CVector unused;
    // Valid indices are 0 to 7, two points for each of the two blades and two legs, so these are
    // the first bad ones on either side.
    EXPECT_FALSE(hero.edgePointWorld(-1, unused));
    EXPECT_FALSE(hero.edgePointWorld(8, unused));
}

TEST_F(MovesTest, TrailIntensityByState) {
    CMainCharacter hero;
    setUpHero(hero);
    struct SCase {
        int32_t state;
        float f;
        float leftBlade;
        float rightBlade;
        float leftLeg;
        float rightLeg;
    };
    // In most strokes the intensity is f - 1 from 1 to 2: state 10 at 1.5 gives 0.5, at 2.0 gives
    // 1.0, and at 2.5 nothing. State 84 draws a trail for the right blade although it makes no
    // strike. States 76, 79 and 50 follow rules of their own: 76 gives the right leg f itself, so
    // 2.5 at 2.5, and 79 passes from the blades to the legs between 0.2 and 0.5.
    const SCase cases[] = {
        {10, 1.5f, 0.5f, 0, 0, 0},        {12, 2.0f, 1.0f, 0, 0, 0},       {10, 1.0f, 0, 0, 0, 0},
        {10, 2.5f, 0, 0, 0, 0},           {11, 1.25f, 0, 0.25f, 0, 0},     {84, 1.5f, 0, 0.5f, 0, 0},
        {14, 1.5f, 0.5f, 0.5f, 0, 0},     {108, 1.5f, 0.5f, 0.5f, 0, 0},   {120, 1.5f, 0.5f, 0.5f, 0, 0},
        {16, 1.5f, 0, 0, 0.5f, 0.5f},     {85, 1.5f, 0, 0, 0.5f, 0.5f},    {23, 1.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        {26, 1.75f, 0.75f, 0.75f, 0.75f, 0.75f},                           {76, 2.5f, 0, 0, 0, 2.5f},
        {79, 0.2f, 0.4f, 0.4f, 0, 0},     {79, 0.5f, 0, 0, 0.25f / 0.55f, 0.25f / 0.55f},
        {50, 0.8f, 0, 0, 1.0f, 1.0f},     {50, 0.25f, 0, 0, 0, 0},         {50, 0.9f, 0, 0, 0, 0},
        {0, 1.5f, 0, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " at " + std::to_string(c.f));
        // Emptied for each row, so the single update leaves exactly one pair of points in each
        // ribbon.
        for (STrailRibbon& trail : hero.bladeTrails) {
            trail.init(0);
        }
        hero.updateTrails(c.state, c.f, 0.0f);
        const float intensity[4] = {c.leftBlade, c.rightBlade, c.leftLeg, c.rightLeg};
        const float outer[4] = {0.5f, 0.5f, 1.0f, 1.0f};
        const float inner[4] = {0.15f, 0.15f, 0.6f, 0.6f};
        for (int32_t t = 0; t < 4; ++t) {
            const STrailRibbon& trail = hero.bladeTrails[t];
            // A pair is added even when the intensity is 0; it is then simply transparent.
            ASSERT_EQ(trail.count, 2) << t;
            // Blades at intensity 0.5 get 0.5 * 0.5 * 255 = 63.75 on the outer edge and 0.5 * 0.15
            // * 255 = 19.125 on the inner one. State 76 gives 2.5 * 255 = 637.5 for the right leg,
            // so the value is stored without being limited to 255.
            EXPECT_NEAR(trail.points[0].alpha, intensity[t] * outer[t] * 255.0f, 1e-3f) << t;
            EXPECT_NEAR(trail.points[1].alpha, intensity[t] * inner[t] * 255.0f, 1e-3f) << t;
            CVector a;
            ASSERT_TRUE(hero.edgePointWorld(2 * t, a));
            EXPECT_FLOAT_EQ(trail.points[0].position.x, a.x);
        }
    }
    // The trails fade before the new segment goes in.
    hero.bladeTrails[0].init(0);
    hero.updateTrails(10, 2.0f, 0.0f);
    // The first update left 1.0 * 0.5 * 255 = 127.5. In 0.05 seconds the fade takes 2400 * 0.05 =
    // 120 off it, so the oldest point stands at 7.5.
    hero.updateTrails(0, 0.0f, 0.05f);
    EXPECT_NEAR(hero.bladeTrails[0].points[0].alpha, 0.5f * 255.0f - 2400.0f * 0.05f, 1e-3f);
}

TEST_F(MovesTest, ProbeMoveTellsTheGroundAndLeavesHerInPlace) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    // The probe restores what it finds, so she first needs a real ground height under her.
    hero.groundHeight = hero.testWorldCollision();
    hero.onGround = 1;
    // Distinct values that a real move could hardly leave behind, so any field the probe fails to
    // put back shows up below.
    hero.velocity = {1.0f, 2.0f, 3.0f};
    hero.contactHit = 1;
    hero.contactCount = 2;
    hero.contactNormal[1] = {0.0f, 1.0f, 0.0f};
    const CVector before = hero.position;
    const float groundBefore = hero.groundHeight;
    // Starts as a non-null pointer, so the null checked below must have been written by the probe.
    CBraskActor* ground = &hero;
    EXPECT_TRUE(hero.probeMove(CVector{0.0f, -0.5f, 2.0f}, &ground));
    EXPECT_EQ(ground, nullptr) << "the level's floor is no actor";
    EXPECT_FLOAT_EQ(hero.position.x, before.x);
    EXPECT_FLOAT_EQ(hero.position.z, before.z);
    EXPECT_FLOAT_EQ(hero.velocity.z, 3.0f);
    EXPECT_EQ(hero.contactCount, 2);
    EXPECT_FLOAT_EQ(hero.contactNormal[1].y, 1.0f);
    EXPECT_FLOAT_EQ(hero.groundHeight, groundBefore);

    // High above the floor a level step ends in the air.
    hero.setPositionAndOrientation(CVector{kHeroAt.x, 20.0f, kHeroAt.z}, hero.angles);
    hero.onGround = 0;
    hero.groundHeight = hero.testWorldCollision();
    EXPECT_FALSE(hero.probeMove(CVector{1.0f, 0.0f, 0.0f}, &ground));
    EXPECT_FLOAT_EQ(hero.position.y, 20.0f);
    EXPECT_FLOAT_EQ(hero.position.x, kHeroAt.x);
    EXPECT_EQ(hero.onGround, 0);
    // A caller that does not care what she would stand on may pass null for the ground actor.
    EXPECT_FALSE(hero.probeMove(CVector{0.0f, 0.0f, 1.0f}, nullptr));
}
