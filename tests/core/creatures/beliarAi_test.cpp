// Beliar's AI: the victim between heroine and rival, attack, evasion and growth.
#include "tests/core/creatures/BeliarFixture.h"
#include "MathsExpect.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/actorProperty.h"
#include "core/characters/enemyNames.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/xform.h"
#include "engine/CConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using B = CBeliar;
// Turn and cooldown figures below are worked out from this step of a thirtieth of a second: a turn
// rate of kFrame * kPi allows 6 degrees in one frame, and kTwoPi * kFrame allows 12.
constexpr float kFrame = 1.0f / 30.0f;

// Most tests here set Beliar's fields by hand and call one step of its frame, such as
// decideAiState, chooseDestination, writeControls, selectMotion or strike, so that a result can be
// traced to that step alone. Tables of cases clear the actors and make a new Beliar for each row.
// The heroes, the game's flags, the actor set, the lights and the console are globals that outlive
// a Beliar, so a test that changes them has to think of the next case too.
class BeliarAiTest : public BeliarFixture {
protected:
    void SetUp() override {
        BeliarFixture::SetUp();
        // A hundred columns hold the 53 letters of the chase warning in a single row, so a search
        // for the whole sentence finds it unbroken.
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
    }
    void TearDown() override {
        // The console is shared by all tests, so its default size has to come back before the base
        // fixture is torn down.
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        BeliarFixture::TearDown();
    }
    // A point at the distance from Beliar, the yaw (degrees) off its facing, dy above its feet.
    static CVector pointFrom(const CBeliar& b, const float distance, const float yawDegrees = 0.0f,
                             const float dy = 0.0f) {
        const float yaw = yawDegrees * kPi / 180.0f;
        CVector at;
        // Local +z is straight ahead and a positive yaw leads to +x, Beliar's right. A distance of
        // 12 at 20 degrees gives the local point (4.10, 0, 11.28).
        b.localToWorld(at, CVector{distance * std::sin(yaw), 0.0f, distance * std::cos(yaw)});
        // Overwrites the height that the transform gave, so dy counts from position.y whatever the
        // model's pose or scale.
        at.y = b.position.y + dy;
        return at;
    }
    TestVictim& heroineAt(const CVector& at) {
        // Entering the victim as the only hero lets Beliar choose her by itself. Tests that call
        // prey alone make a target that is no hero and have to put it into victimInfo themselves.
        // The large hit points keep her alive through the blows of a test.
        TestVictim& v = prey<TestVictim>(at);
        v.hitPoints = 100000.0f;
        gHeroes[0] = &v;
        gNumHeroes = 1;
        return v;
    }
    // Beliar with a rival listed before its set-up.
    CBeliar& beliarWithRival(TestRival& rival, const CVector& at = {32.0f, 0.0f, 10.0f}) {
        list(rival);
        return beliar(at);
    }
    // Any state other than 0 counts as held. The list comes out in ascending button number, not in
    // the order of pressing, so an expected list must be ascending as well.
    static std::vector<int32_t> heldButtons(const CBeliar& b) {
        std::vector<int32_t> held;
        for (int32_t button = 0; button < kGameButtons; ++button) {
            if (b.controls.buttons[button].state != 0) {
                held.push_back(button);
            }
        }
        return held;
    }
    static float rotationAngle(const SQuat& q) {
        float angle = 0.0f;
        CVector axis;
        quatToAxisAngle(q, &angle, &axis);
        angle = std::fabs(angle);
        // The same rotation can be read as a long turn one way or a short one the other way.
        // Folding gives the short one: 350 degrees comes back as 10.
        return angle > kPi ? kTwoPi - angle : angle;
    }
    // A quaternion and its negative are the same rotation, hence the absolute value of w. For a
    // unit quaternion the tolerance lets through a turn of about 0.0028 radians, or 0.16 degrees.
    static bool isIdentity(const SQuat& q) { return std::fabs(std::fabs(q.w) - 1.0f) < 1e-6f; }
};

// ---------------------------------------------------------------------------------------------
// The victim

TEST_F(BeliarAiTest, FrozenEnemiesALetterboxOrACaptureLeaveNoVictimNotEvenTheScriptsOne) {
    // The first row is the control: with nothing in the way the script's victim is kept. Each
    // other row sets exactly one of the three conditions, so each is shown to be enough by itself.
    struct Case {
        const char* what;
        bool frozen;
        int32_t letterbox;
        bool capture;
        bool kept;
    };
    const Case cases[] = {{"nothing", false, 0, false, true},
                          {"frozen", true, 0, false, false},
                          {"letterbox", false, 1, false, false},
                          {"capture", false, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CBeliar& b = beliar();
        TestVictim& hero = heroineAt(pointFrom(b, 12.0f));
        TestWalker& scripted = prey<TestWalker>(pointFrom(b, 6.0f, 20.0f));
        // The script's victim and the heroine stand at different places, so the pointer compared
        // below tells which of them was taken.
        b.setScriptVictim(&scripted);
        // The record of an attack is filled in beforehand because the decision must use it up in
        // all four rows, also where no victim may be kept.
        b.wasAttacked = 1;
        b.lastAttacker = &hero;
        gGame->enemiesFrozen = c.frozen ? 1 : 0;
        gGame->letterboxMode = c.letterbox;
        gEventList->setGameFlag("Capture", c.capture);
        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, c.kept ? &scripted : nullptr);
        EXPECT_EQ(b.victimInfo.sightState, c.kept ? 1 : 0);
        EXPECT_EQ(b.wasAttacked, 0);
        EXPECT_EQ(b.lastAttacker, nullptr);
        // These flags belong to the game and not to this Beliar. Left set, they would freeze the
        // next row and later tests.
        gGame->enemiesFrozen = 0;
        gGame->letterboxMode = 0;
        gEventList->setGameFlag("Capture", false);
    }
}

// The marker kNoVictim and a null script victim mean different things: the marker forbids any
// victim, while null leaves the choice to Beliar. A script victim that has been destroyed must
// count as null.
TEST_F(BeliarAiTest, TheScriptsNoVictimMarkerBlocksTheChoiceAndAGoneScriptVictimHandsItBack) {
    CBeliar& b = beliar();
    TestVictim& hero = heroineAt(pointFrom(b, 12.0f));
    // Starting with the heroine as victim means the decision has to remove her; a null that was
    // there from the start would prove nothing.
    b.victimInfo.victim = &hero;
    b.setScriptVictim(kNoVictim);
    // Several frames show that the marker stays in force and is not used up by the first decision.
    for (int32_t frame = 0; frame < 3; ++frame) {
        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, nullptr);
    }
    auto gone = std::make_unique<TestWalker>();
    b.setScriptVictim(gone.get());
    // The walker is destroyed while it is still the script's victim, so the next decision must
    // notice this without reading the dead object.
    gone.reset();
    b.decideAiState(kFrame);
    EXPECT_EQ(b.victimInfo.victim, &hero) << "chosen as without a script victim";
    b.setScriptVictim(nullptr);
}

// A larger Beliar keeps to its arena: a victim beyond reach is dropped and not chosen again.
TEST_F(BeliarAiTest, AFarVictimIsDroppedFromLevelThreeOn) {
    struct Case {
        int32_t level;
        float distance;
        bool kept;
    };
    // The rows close in on the limits: between 56 and 58 at level 3, and between 28 and 30 at
    // level 4. Level 2 keeps a victim even at 100, and level 9 drops one at 30 just as level 4
    // does.
    const Case cases[] = {{2, 100.0f, true}, {3, 56.0f, true}, {3, 58.0f, false},
                          {4, 28.0f, true},  {4, 30.0f, false}, {9, 30.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " at " << c.distance);
        actors.clear();
        CBeliar& b = beliar(CVector{8.0f, 0.0f, 4.0f});
        b.scaleFromScript(c.level);
        TestVictim& hero = heroineAt(b.position + CVector{0.0f, 0.0f, c.distance});
        b.victimInfo.victim = &hero;
        b.victimInfo.sightState = 1;
        // Both timers are still running, so no new choice is due in this frame. A victim that is
        // lost here was dropped for its distance.
        b.victimScanTimer = 1.0f;
        b.victimHoldTimer = 30.0f;
        b.wasAttacked = 1;
        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, c.kept ? &hero : nullptr);
        if (!c.kept) {
            // With the hold at zero the choice is open again at once, so it must refuse the
            // distant heroine by itself. She is still in the list of heroes when the second
            // decision runs.
            EXPECT_FLOAT_EQ(b.victimHoldTimer, 0.0f);
            EXPECT_EQ(b.wasAttacked, 0);
            b.decideAiState(kFrame);
            EXPECT_EQ(b.victimInfo.victim, nullptr) << "not chosen again";
        }
    }
}

TEST_F(BeliarAiTest, TheVictimAlternatesBetweenHeroineAndRival) {
    struct Case {
        const char* what;
        float heroDistance;
        float rivalDistance;
        bool rivalPresent;
        int32_t rivalDying;
        bool firstIsRival;
    };
    // The nearer of the two is taken first, and at equal distance the rival. A rival that is dying
    // or not in the set is passed over although it would be the nearer one.
    const Case cases[] = {{"heroine nearer", 8.0f, 12.0f, true, 0, false},
                          {"rival nearer", 12.0f, 8.0f, true, 0, true},
                          {"a tie goes to the rival", 10.0f, 10.0f, true, 0, true},
                          {"a dying rival", 12.0f, 8.0f, true, 1, false},
                          {"no rival", 12.0f, 8.0f, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        sounds.played.clear();
        // The set holds plain pointers to listed actors, and the rival of each row is destroyed at
        // the end of its row. The list must be empty before another one is entered.
        gSet->actorCount = 0;
        auto rival = std::make_unique<TestRival>();
        if (c.rivalPresent) {
            // The rival has to be in the set before beliar() runs its set-up. Its place can only
            // be given afterwards, since it is measured from Beliar.
            list(*rival);
        }
        CBeliar& b = beliar();
        TestVictim& hero = heroineAt(pointFrom(b, c.heroDistance, -20.0f));
        rival->setPositionAndOrientation(pointFrom(b, c.rivalDistance, 20.0f), CVector{0.0f, 0.0f, 0.0f});
        rival->updateBoundingBox();
        rival->dying = c.rivalDying;
        CCharacter* const first = c.firstIsRival ? static_cast<CCharacter*>(rival.get()) : &hero;
        // The turn passes to the rival only if it is present, alive and was not first. Otherwise
        // the heroine follows, which in the last two rows means that she follows herself.
        CCharacter* const second = c.rivalPresent && c.rivalDying == 0 && !c.firstIsRival
                                       ? static_cast<CCharacter*>(rival.get())
                                       : &hero;

        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, first);
        EXPECT_EQ(b.victimInfo.sightState, 1) << "seen in front";
        // Taking a new victim is announced by one yell; the list of sounds was emptied at the
        // start of the row so that earlier yells do not count.
        EXPECT_EQ(playedCount("beliar-yell"), 1);
        const bool heldAsRival = first == rival.get();
        // The hold is drawn at random within a range that depends on who was chosen: 20 to 30
        // seconds for the rival, 40 to 60 for the heroine.
        EXPECT_GE(b.victimHoldTimer, heldAsRival ? 20.0f : 40.0f);
        EXPECT_LE(b.victimHoldTimer, heldAsRival ? 30.0f : 60.0f);

        // Held while the hold runs, though the choice comes round again.
        b.victimScanTimer = 0.0f;
        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, first);

        // A switch needs both timers at zero: the scan timer brings the choice round, and the hold
        // timer lets it fall on the other one. The step before had only the first and kept its
        // victim.
        b.victimScanTimer = 0.0f;
        b.victimHoldTimer = 0.0f;
        b.decideAiState(kFrame);
        EXPECT_EQ(b.victimInfo.victim, second) << "switched once the hold ran out";
        gSet->actorCount = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Goals

TEST_F(BeliarAiTest, AVictimOverheadTurnsAttackIntoEvading) {
    struct Case {
        float dx;
        float dy;
        int32_t goal;
    };
    // The victim is 0.71 away on the ground in the first four rows and 3.04 in the last. Close by,
    // 7 above or 4 below turns to evading while 5 above or 2 below does not; farther out even 7
    // above stays an attack.
    const Case cases[] = {{0.5f, 7.0f, kGoalEvading},  {0.5f, 5.0f, kGoalAttack},  {0.5f, -4.0f, kGoalEvading},
                          {0.5f, -2.0f, kGoalAttack},  {3.0f, 7.0f, kGoalAttack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        actors.clear();
        CBeliar& b = beliar();
        TestVictim& v = prey<TestVictim>(b.position + CVector{c.dx, c.dy, 0.5f});
        b.victimInfo.victim = &v;
        b.victimInfo.sightState = 1;
        // The distance is filled in by hand to match the position. It reaches at most 7.63 in
        // these rows, inside the attack range of 8 at level 1, so distance alone gives no reason
        // to leave the attack.
        b.victimInfo.distance = (v.position - b.position).length();
        b.goal = kGoalAttack;
        b.destination = v.position;
        EXPECT_EQ(b.decideAiState(kFrame), c.goal);
        if (c.goal == kGoalEvading) {
            // The old destination was the victim's own place. Evading must start without one, or
            // Beliar would go on toward what it is avoiding.
            EXPECT_FALSE(isSetPoint(b.destination));
        }
    }
}

TEST_F(BeliarAiTest, ChaseBecomesAttackWithinEightPerLevel) {
    struct Case {
        int32_t level;
        float distance;
        int32_t goal;
    };
    // The distances lie one unit to either side of the range, which is 8 at level 1 and 16 at
    // level 2.
    for (const Case& c : {Case{1, 7.0f, kGoalAttack}, Case{1, 9.0f, kGoalChase}, Case{2, 15.0f, kGoalAttack},
                          Case{2, 17.0f, kGoalChase}}) {
        actors.clear();
        CBeliar& b = beliar();
        b.scaleFromScript(c.level);
        TestVictim& v = prey<TestVictim>(pointFrom(b, c.distance));
        b.victimInfo.victim = &v;
        b.victimInfo.sightState = 1;
        b.goal = kGoalChase;
        EXPECT_EQ(b.decideAiState(kFrame), c.goal) << c.level << " at " << c.distance;
        EXPECT_FLOAT_EQ(b.attackRange, 8.0f * static_cast<float>(c.level));
    }
    // This Beliar has no victim and there is no heroine to choose, since the prey above was never
    // entered as a hero. A chase then falls back to relaxed and leaves a warning on the console.
    CBeliar& b = beliar();
    b.goal = kGoalChase;
    EXPECT_EQ(b.decideAiState(kFrame), kGoalRelaxed);
    std::string console;
    for (int32_t row = 0; row < gConsole->rows; ++row) {
        // The length is capped at the row's width, so the read stays inside the row even if no
        // terminating zero follows the text. The rows are joined because it does not matter in
        // which one the warning lands.
        console += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns));
    }
    EXPECT_NE(console.find("Beliar is chasing, but he's got no victimInfo.victim!"), std::string::npos) << console;
}

TEST_F(BeliarAiTest, OnceTheGrowthPauseRunsOutItGoesToTheCentreButNeverPastTheLastLevel) {
    struct Case {
        float cooldown;
        int32_t level;
        int32_t goal;
        int32_t next;
    };
    // A pause of 0.5 seconds outlasts a single frame, so the third row stays relaxed. The second
    // row chases without a victim and still goes to the centre: growing comes before the fallback
    // to relaxed. Level 12 can grow once more, level 13 cannot, and growing that is under way is
    // not started again.
    const Case cases[] = {{0.0f, 1, kGoalRelaxed, kGoalGoToCentre}, {0.0f, 12, kGoalChase, kGoalGoToCentre},
                          {0.5f, 1, kGoalRelaxed, kGoalRelaxed},    {0.0f, 13, kGoalRelaxed, kGoalRelaxed},
                          {0.0f, 1, kGoalGrowing, kGoalGrowing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cooldown << " at level " << c.level << " in goal " << c.goal);
        actors.clear();
        CBeliar& b = beliar();
        b.scaleFromScript(c.level);
        b.growthCooldown = c.cooldown;
        b.goal = c.goal;
        // With the destination unset, the arena centre compared below can only have come from the
        // decision.
        b.destination = nonePoint();
        EXPECT_EQ(b.decideAiState(kFrame), c.next);
        if (c.next == kGoalGoToCentre) {
            EXPECT_TRUE(vectorNear(b.destination, CBeliar::kArenaCentre, 0.0f));
            EXPECT_TRUE(vectorNear(b.arenaCentre, CBeliar::kArenaCentre, 0.0f));
        }
    }
}

TEST_F(BeliarAiTest, AtTheCentreItStartsGrowingAndTheGrowingStateCarriesItOn) {
    struct Case {
        CVector offset;
        bool arrived;
    };
    // Height and ground distance are judged separately. The second row is 3.47 away in all and has
    // arrived, being 2.40 off on the ground and 2.5 in height, while the third is only 2.6 away,
    // all of it on the ground, and has not.
    const Case cases[] = {{{2.0f, 0.0f, 0.0f}, true}, {{1.7f, 2.5f, 1.7f}, true}, {{2.6f, 0.0f, 0.0f}, false},
                          {{0.0f, 3.5f, 0.0f}, false}};
    for (const Case& c : cases) {
        actors.clear();
        CBeliar& b = beliar(CBeliar::kArenaCentre + c.offset);
        b.arenaCentre = CBeliar::kArenaCentre;
        b.goal = kGoalGoToCentre;
        const CVector to = b.chooseDestination(kFrame);
        EXPECT_EQ(b.goal, c.arrived ? kGoalGrowing : kGoalGoToCentre) << c.offset.x << " " << c.offset.y;
        // On arrival Beliar's own position is returned, so it stops where it stands and is not
        // drawn on to the exact centre.
        EXPECT_TRUE(vectorNear(to, c.arrived ? b.position : CBeliar::kArenaCentre, 0.0f));
        if (!c.arrived) {
            continue;
        }
        EXPECT_FLOAT_EQ(b.growthTime, 10.0f);
        // Arriving only sets the goal and the growth time. It takes a second call, made with the
        // growing goal, to ask for the growing motion and raise the event flag; the goal goes back
        // to relaxed while the motion carries the growth on.
        b.chooseDestination(kFrame);
        EXPECT_EQ(b.goal, kGoalRelaxed);
        EXPECT_EQ(b.desiredState, B::kStateGrowing);
        EXPECT_TRUE(gEventList->isSet("BeliarGrowing"));
    }
}

// ---------------------------------------------------------------------------------------------
// Controls and motions

TEST_F(BeliarAiTest, AttackButtonsInTheirOrder) {
    struct Case {
        const char* what;
        int32_t level;
        int32_t goal;
        float distance;
        float yaw;
        float dy;
        bool spikeReady;
        bool breathReady;
        bool teeth;
        std::vector<int32_t> buttons;
    };
    // Several attacks are often possible at once, yet no row expects more than one button. The
    // first row has everything ready and presses only the rib spikes; with those pausing the
    // breath takes over, and then a stomp or the evil hand. The range is 8 at level 1, so 9 is out
    // of reach, and a yaw of 20 degrees is still in front while 40 is not.
    const Case cases[] = {
        {"rib spikes first", 1, kGoalAttack, 5.0f, 0.0f, 0.0f, true, true, true, {B::kButtonRibSpikes}},
        {"level breath", 1, kGoalAttack, 5.0f, 0.0f, 0.0f, false, true, true, {B::kButtonBreathLevel}},
        {"high breath", 1, kGoalAttack, 5.0f, 0.0f, 6.0f, false, true, true, {B::kButtonBreathHigh}},
        {"no teeth, no breath", 1, kGoalAttack, 5.0f, 0.0f, 0.0f, false, true, false, {B::kButtonEvilHand}},
        {"right stomp", 3, kGoalChase, 5.0f, 20.0f, 0.0f, false, false, true, {B::kButtonStompRight}},
        {"left stomp", 3, kGoalChase, 5.0f, -20.0f, 0.0f, false, false, true, {B::kButtonStompLeft}},
        {"no stomp below level 3", 2, kGoalAttack, 5.0f, 20.0f, 0.0f, false, false, true, {B::kButtonEvilHand}},
        {"out of reach", 1, kGoalAttack, 9.0f, 0.0f, 0.0f, true, true, true, {}},
        {"beyond the facing", 1, kGoalAttack, 5.0f, 40.0f, 0.0f, true, true, true, {}},
        {"on the way to grow", 7, kGoalGoToCentre, 5.0f, 0.0f, 0.0f, true, true, true, {B::kButtonRibSpikes}},
        {"not from level 8 on the way to grow", 8, kGoalGoToCentre, 5.0f, 0.0f, 0.0f, true, true, true, {}},
        {"relaxed", 1, kGoalRelaxed, 5.0f, 0.0f, 0.0f, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        // Facing the arena centre, so that a victim ahead is nearer to it.
        CBeliar& b = beliar(CBeliar::kArenaCentre + CVector{0.0f, 0.0f, -20.0f});
        b.scaleFromScript(c.level);
        show(b, B::kPartTeeth, c.teeth);
        TestVictim& v = prey<TestVictim>(pointFrom(b, c.distance, c.yaw, c.dy));
        b.victimInfo.victim = &v;
        b.victimInfo.sightState = 1;
        b.goal = c.goal;
        // A walk to the centre needs the centre as its destination; in the other rows Beliar heads
        // for the victim itself.
        b.destination = c.goal == kGoalGoToCentre ? CBeliar::kArenaCentre : v.position;
        // Five seconds stands for an attack that is still pausing, zero for one that is ready.
        b.spikeCooldown = c.spikeReady ? 0.0f : 5.0f;
        b.breathCooldown = c.breathReady ? 0.0f : 5.0f;
        b.turnRate = kFrame * kPi;
        b.writeControls();
        EXPECT_EQ(heldButtons(b), c.buttons);
        // The rib spikes come first when they are ready, so any button pressed in such a row is
        // theirs and must have started a new pause of 10 to 15 seconds.
        if (c.spikeReady && !c.buttons.empty()) {
            EXPECT_GE(b.spikeCooldown, 10.0f);
            EXPECT_LE(b.spikeCooldown, 15.0f);
        }
        // The test for an empty list has to come first, because buttons[0] does not exist in rows
        // that expect no attack.
        if (!c.buttons.empty() && (c.buttons[0] == B::kButtonBreathLevel || c.buttons[0] == B::kButtonBreathHigh)) {
            EXPECT_GE(b.breathCooldown, 5.0f);
            EXPECT_LE(b.breathCooldown, 8.0f);
        }
    }
}

TEST_F(BeliarAiTest, TheLastOfSeveralButtonsWinsWithANewSerialForEach) {
    struct Case {
        std::vector<int32_t> pressed;
        int32_t first;
        int32_t last;
    };
    // The winner depends on the kind of button and not on the order of pressing: in the third row
    // the right stomp is pressed first and still beats the breath. The evil hand has several
    // motions to pick from, so its row accepts a range of states where the others name one.
    const Case cases[] = {
        {{B::kButtonRibSpikes, B::kButtonEvilHand, B::kButtonBreathHigh, B::kButtonBreathLevel, B::kButtonStompLeft,
          B::kButtonStompRight},
         B::kStateStompRight, B::kStateStompRight},
        {{B::kButtonRibSpikes, B::kButtonEvilHand, B::kButtonBreathHigh, B::kButtonBreathLevel, B::kButtonStompLeft},
         B::kStateStompLeft, B::kStateStompLeft},
        {{B::kButtonStompRight, B::kButtonBreathLevel}, B::kStateStompRight, B::kStateStompRight},
        {{B::kButtonRibSpikes, B::kButtonBreathHigh}, B::kStateBreathHigh, B::kStateBreathHigh},
        {{B::kButtonBreathLevel}, B::kStateBreathLevel, B::kStateBreathLevel},
        {{B::kButtonRibSpikes, B::kButtonEvilHand}, B::kStateEvilHandFirst, B::kStateEvilHandLast},
        {{B::kButtonRibSpikes}, B::kStateRibSpikes, B::kStateRibSpikes},
        {{}, B::kStateStand, B::kStateStand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed.size());
        actors.clear();
        CBeliar& b = beliar();
        // Mode 2 is standing on the ground, which selectMotion requires before it turns a button
        // into an attack.
        b.moveMode() = 2;
        for (const int32_t button : c.pressed) {
            buttonStatePress(b.controls.buttons[button]);
        }
        const uint32_t before = b.attackSerial;
        // Drawing a serial here shows where the shared counter stands. If this draw gives 100 and
        // six buttons are held, the attack ends up with serial 106, even though only the last
        // motion is kept.
        const uint32_t next = newDamageSerial();
        b.selectMotion();
        EXPECT_GE(b.desiredState, c.first);
        EXPECT_LE(b.desiredState, c.last);
        EXPECT_TRUE(heldButtons(b).empty()) << "every button taken";
        if (c.pressed.empty()) {
            EXPECT_EQ(b.attackSerial, before);
        } else {
            EXPECT_EQ(b.attackSerial, next + static_cast<uint32_t>(c.pressed.size())) << "one new serial a button";
        }
    }
    // Off its feet no button attacks.
    CBeliar& b = beliar();
    b.moveMode() = 3;
    buttonStatePress(b.controls.buttons[B::kButtonRibSpikes]);
    b.selectMotion();
    EXPECT_EQ(b.desiredState, B::kStateStand);
}

TEST_F(BeliarAiTest, TheStickWalksTurnsOrBacksAway) {
    struct Case {
        float forward;
        float turn;
        int32_t state;
    };
    // Turning alone also uses the walking motion, as the third row shows with a stick that points
    // only sideways. Only a backward stick gives the backward walk.
    for (const Case& c : {Case{0.0f, 0.0f, B::kStateStand}, Case{0.6f, 0.0f, B::kStateWalk},
                          Case{0.0f, -0.5f, B::kStateWalk}, Case{-0.5f, 0.0f, B::kStateWalkBack}}) {
        actors.clear();
        CBeliar& b = beliar();
        // Starting from the walk makes standing a change of motion, and it is on that change that
        // the two standing timers are set.
        putInState(b, B::kStateWalk);
        b.moveMode() = 2;
        b.controls.forward = c.forward;
        b.controls.turn = c.turn;
        b.selectMotion();
        EXPECT_EQ(b.desiredState, c.state) << c.forward << " " << c.turn;
        if (c.state == B::kStateStand) {
            // The regular timer is drawn on top of the ambient one, at least 30 seconds later, so
            // the ambient one runs out first.
            EXPECT_GE(b.standAmbientTimer, 5.0f);
            EXPECT_GE(b.standRegularTimer, b.standAmbientTimer + 30.0f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Steering

// Without a route a chase chooses its victim anew and turns to it; other goals stand still.
TEST_F(BeliarAiTest, WithoutARouteAChaseChoosesAnewAndOtherGoalsStandStill) {
    struct Case {
        int32_t goal;
        bool clears;
    };
    for (const Case& c : {Case{kGoalChase, true}, Case{kGoalAttack, true}, Case{kGoalSearch, false}}) {
        SCOPED_TRACE(c.goal);
        actors.clear();
        CBeliar& b = beliar();
        // Off the level: no navigation cell leads there.
        TestVictim& v = prey<TestVictim>(CVector{300.0f, 0.0f, 900.0f});
        b.victimInfo.victim = &v;
        b.goal = c.goal;
        b.destination = v.position;
        // Both timers start above zero, so that finding them at zero shows that the chase reset
        // them to make a new choice possible.
        b.victimScanTimer = 1.0f;
        b.victimHoldTimer = 5.0f;
        b.turnRate = kFrame * kPi;
        // The motion offers half a unit of forward movement. Without a route none of it may reach
        // moveDelta, whatever the goal.
        b.motion.motionDelta = CVector{0.0f, 0.0f, 0.5f};
        b.writeControls();
        EXPECT_EQ(b.victimScanTimer == 0.0f && b.victimHoldTimer == 0.0f, c.clears);
        // The victim lies far to the right, and right is the positive direction of yaw.
        EXPECT_EQ(b.yawDelta > 0.0f, c.clears) << "turning toward the victim";
        EXPECT_FLOAT_EQ(b.moveDelta.length(), 0.0f);
        EXPECT_FLOAT_EQ(b.controls.forward, 0.0f);
    }
}

TEST_F(BeliarAiTest, TheLeashTightensWithEachLevelAndClampsOutsideIt) {
    struct Case {
        int32_t level;
        float leash;
    };
    // Level -3 gives the same 60 as level 4, and level 40 the same 0 as level 13, so a level
    // outside the table takes its nearest end instead of reading past it.
    for (const Case& c : {Case{-3, 60.0f}, Case{4, 60.0f}, Case{5, 35.0f}, Case{6, 25.0f}, Case{7, 15.0f},
                          Case{8, 10.0f}, Case{9, 5.0f}, Case{10, 1.0f}, Case{12, 1.0f}, Case{13, 0.0f},
                          Case{40, 0.0f}}) {
        EXPECT_FLOAT_EQ(CBeliar::leashRadius(c.level), c.leash) << c.level;
    }
}

// Outside its leash a giant Beliar only turns toward its victim; inside it, or on its way to the
// centre, it walks toward its destination no farther than its root motion.
TEST_F(BeliarAiTest, AGiantWalksOnlyWithinItsLeash) {
    struct Case {
        const char* what;
        int32_t level;
        float fromCentre;
        int32_t goal;
        bool walks;
    };
    // The leash is 5 at level 9, 60 at level 4 and 35 at level 5. So 6 is outside and 4 inside at
    // level 9, and the same 50 is inside at level 4 but outside at level 5. Going to the centre
    // ignores the leash, or a giant outside it could never get back.
    const Case cases[] = {{"level 9 at 6", 9, 6.0f, kGoalChase, false},
                          {"level 9 at 4", 9, 4.0f, kGoalChase, true},
                          {"level 4 at 50", 4, 50.0f, kGoalChase, true},
                          {"level 5 at 50", 5, 50.0f, kGoalChase, false},
                          {"level 9 at 6, to the centre", 9, 6.0f, kGoalGoToCentre, true},
                          {"relaxed within the leash", 9, 4.0f, kGoalRelaxed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CBeliar& b = beliar(CBeliar::kArenaCentre + CVector{0.0f, 0.0f, -c.fromCentre});
        b.scaleFromScript(c.level);
        // The victim to its right, its destination straight ahead.
        TestVictim& v = prey<TestVictim>(pointFrom(b, 40.0f, 90.0f));
        b.victimInfo.victim = &v;
        b.goal = c.goal;
        // A relaxed Beliar gets its own position as destination, so it has nowhere to walk even
        // within its leash.
        b.destination = c.goal == kGoalGoToCentre ? CBeliar::kArenaCentre
                        : c.goal == kGoalRelaxed  ? b.position
                                                  : pointFrom(b, 30.0f);
        b.motion.motionDelta = CVector{0.0f, 0.0f, 0.7f};
        b.turnRate = kFrame * kPi;
        b.writeControls();
        // The movement now lives in moveDelta alone; left in the motion as well, it could be
        // applied twice.
        EXPECT_TRUE(vectorNear(b.motion.motionDelta, CVector{0.0f, 0.0f, 0.0f}, 0.0f)) << "the root motion is taken";
        if (c.walks) {
            // The destination is at least 6 units away, far more than one step, so the length is
            // set by the 0.7 of the root motion.
            EXPECT_NEAR(b.moveDelta.length(), 0.7f, 1e-4f) << "shortened to the root motion";
            EXPECT_FLOAT_EQ(b.controls.forward, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(b.moveDelta.length(), 0.0f);
            EXPECT_GT(b.yawDelta, 0.0f) << "turning toward the victim";
        }
    }
}

TEST_F(BeliarAiTest, TheGiantsStepFallsOffBetweenFortyFiveAndNinetyDegrees) {
    struct Case {
        float yaw;
        float forward;
    };
    // Between the two angles the share falls evenly: at 67.5 degrees it is (90 - 67.5) / 45 = 0.5.
    // Below 45 it stays at 1 and beyond 90 at 0, where Beliar turns on the spot.
    for (const Case& c : {Case{30.0f, 1.0f}, Case{67.5f, 0.5f}, Case{120.0f, 0.0f}}) {
        actors.clear();
        CBeliar& b = beliar(CBeliar::kArenaCentre);
        b.scaleFromScript(4);
        b.goal = kGoalSearch;
        b.destination = pointFrom(b, 20.0f, c.yaw);
        // A root motion of exactly 1 makes the length of the step equal to the share itself.
        b.motion.motionDelta = CVector{0.0f, 0.0f, 1.0f};
        // The limit of 0.1 radians is 5.7 degrees. Even the smallest angle in the rows, 30
        // degrees, is larger, so the turn is clamped each time.
        b.turnRate = 0.1f;
        b.writeControls();
        EXPECT_NEAR(b.controls.forward, c.forward, 1e-4f) << c.yaw;
        EXPECT_NEAR(b.moveDelta.length(), c.forward, 1e-4f) << c.yaw;
        EXPECT_FLOAT_EQ(b.yawDelta, 0.1f) << "clamped to the turn step";
        EXPECT_FLOAT_EQ(b.controls.turn, 1.0f);
        // Steering uses up the turn rate, so it has to be set again before each call of
        // writeControls.
        EXPECT_FLOAT_EQ(b.turnRate, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Spikes

TEST_F(BeliarAiTest, SpikesAimOnlyWithinTheirCones) {
    struct Case {
        const char* what;
        float yaw;
        float dy;
        std::vector<bool> aims;
    };
    // Rib spikes 0 and 1 reach -10..70 degrees, 2 and 3 -70..10; the hand spikes -70..30 and -30..70.
    const Case cases[] = {{"ahead", 0.0f, 0.0f, {true, true, true, true, true, true}},
                          {"right", 50.0f, 0.0f, {true, true, false, false, false, true}},
                          {"left", -50.0f, 0.0f, {false, false, true, true, true, false}},
                          {"behind", 180.0f, 0.0f, {false, false, false, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CBeliar& b = beliar();
        TestVictim& v = prey<TestVictim>(pointFrom(b, 12.0f, c.yaw, c.dy));
        for (int32_t spike = 0; spike < B::kSpikeCount; ++spike) {
            // A leftover turn of one radian stands in the target, so the identity found after a
            // failed aim shows that the target was reset and not merely left alone.
            b.spikes[spike].target = quatFromAxisAngle(1.0f, CVector{1.0f, 0.0f, 0.0f});
            EXPECT_EQ(b.aimSpike(spike, &v), static_cast<bool>(c.aims[spike])) << spike;
            if (!c.aims[spike]) {
                EXPECT_TRUE(isIdentity(b.spikes[spike].target)) << spike;
                continue;
            }
            // The spike's forward axis turns onto the line from its bone to the aim point.
            const int32_t bone = b.spikes[spike].tip[0].bone;
            CVector from;
            b.motion.getBoneAbsolutePosition(from, bone);
            CVector to;
            // The bone's position is already in Beliar's own space and the aim point is in the
            // world's, so the point is converted before the two are subtracted.
            b.worldToLocal(to, b.aimPoint);
            CVector line = to - from;
            line = line * (1.0f / line.length());
            CVector forward;
            rotateVector(transformFromQuat(b.spikes[spike].target), forward, CVector{0.0f, 0.0f, 1.0f});
            // A dot product within 0.001 of 1 allows an error of about 2.6 degrees.
            EXPECT_NEAR(dot(forward, line), 1.0f, 1e-3f) << spike;
        }
        const CBoundingBox3D& box = v.box;
        // The aim point lies at four fifths of the victim's height. A box from 0 to 2 gives 1 +
        // 0.6 = 1.6 above its position.
        EXPECT_NEAR(b.aimPoint.y, v.position.y + 0.5f * (box.min.y + box.max.y) + 0.3f * (box.max.y - box.min.y), 1e-4f);
    }
    CBeliar& b = beliar();
    EXPECT_FALSE(b.aimSpike(0, nullptr)) << "no victim";
}

TEST_F(BeliarAiTest, AnAimPointOnTheSpikesOwnOriginFailsWithoutNaN) {
    CBeliar& b = beliar();
    // The victim is made first at any place, because its box has to be known before the position
    // that brings the aim point onto the bone can be worked out.
    TestVictim& v = prey<TestVictim>(b.position);
    const int32_t bone = b.spikes[0].tip[0].bone;
    const CVector origin = b.getBoneWorldPos(bone);
    // The aim point is the box centre raised by 0.3 of its height.
    const CBoundingBox3D& box = v.box;
    v.setPositionAndOrientation(origin - CVector{0.0f, 0.5f * (box.min.y + box.max.y) + 0.3f * (box.max.y - box.min.y), 0.0f},
                                CVector{0.0f, 0.0f, 0.0f});
    // The line from the bone to the aim point has almost no length, and dividing by that length
    // would spoil the quaternion. The aim must give up and put the spike to rest.
    EXPECT_FALSE(b.aimSpike(0, &v));
    EXPECT_NEAR((b.aimPoint - origin).length(), 0.0f, 1e-4f);
    EXPECT_TRUE(isIdentity(b.spikes[0].target));
    EXPECT_FALSE(std::isnan(b.spikes[0].target.w));
}

// In the thrust the rib spikes aim at the victim each frame; a spike that cannot reach it turns
// back toward its rest at most 2 pi a second.
TEST_F(BeliarAiTest, ASpikeOutOfItsConeTurnsBackAtTwoPiASecond) {
    struct Case {
        float yaw;
        bool aims;
    };
    for (const Case& c : {Case{180.0f, false}, Case{50.0f, true}}) {
        actors.clear();
        CBeliar& b = beliar();
        TestVictim& v = prey<TestVictim>(pointFrom(b, 12.0f, c.yaw));
        b.victimInfo.victim = &v;
        putInState(b, B::kStateRibSpikes);
        // The spike starts a quarter turn out, far more than one frame's step, so in both rows it
        // moves by the full step and does not reach its target.
        const SQuat start = quatFromAxisAngle(kHalfPi, CVector{0.0f, 1.0f, 0.0f});
        b.spikes[0].current = start;
        b.process(kFrame);
        EXPECT_EQ(isIdentity(b.spikes[0].target), !c.aims) << c.yaw;
        // The inverse of the start times the current rotation is the turn made in this frame,
        // whichever way it went.
        const float moved = rotationAngle(quatMultiply(quatInvert(start), b.spikes[0].current));
        EXPECT_NEAR(moved, kTwoPi * kFrame, 1e-3f) << c.yaw;
        if (!c.aims) {
            // Going back toward rest, the spike drops from 90 to 78 degrees in one frame.
            EXPECT_NEAR(rotationAngle(b.spikes[0].current), kHalfPi - kTwoPi * kFrame, 1e-3f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Strikes

TEST_F(BeliarAiTest, StrikesHurtWithinTheirTableRanges) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t level;
        CVector victimOffset;
        int32_t type;
        float least;
        float most;
        bool ends;
    };
    // The walking crush grows with the level: 100 to 150 for each level gives 200 to 300 at level
    // 2 and 300 to 450 at level 3. The victims stand where the striking part is, on the ground for
    // feet and ribs and 7 up for the claws.
    const Case cases[] = {
        {"walking crush at level 2", B::kStateWalk, 2, {0.0f, 0.0f, 4.5f}, 110, 200.0f, 300.0f, false},
        {"walking crush at level 3", 3, 3, {0.0f, 0.0f, 6.5f}, 110, 300.0f, 450.0f, false},
        {"rib spikes", B::kStateRibSpikes, 1, {0.0f, 0.0f, 2.5f}, 110, 50.0f, 100.0f, true},
        {"evil hand", 6, 1, {0.0f, 7.0f, 2.5f}, 110, 50.0f, 100.0f, true},
        {"evil hand, one claw", 7, 1, {0.0f, 7.0f, 2.5f}, 110, 50.0f, 100.0f, true},
        {"evil hand, long", 8, 1, {0.0f, 7.0f, 2.5f}, 110, 50.0f, 100.0f, true},
        {"left stomp", B::kStateStompLeft, 1, {0.0f, 0.0f, 1.5f}, 110, 300.0f, 500.0f, true},
        {"right stomp", B::kStateStompRight, 1, {0.0f, 0.0f, 1.5f}, 110, 300.0f, 500.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actors.clear();
        CBeliar& b = beliar();
        b.scaleFromScript(c.level);
        putInState(b, c.state);
        TestVictim& v = prey<TestVictim>(b.position + c.victimOffset);
        // The state under test is also the desired one, so a change to standing shows that the
        // strike ended the attack. Walking does not end with its crush and keeps its state.
        b.desiredState = c.state;
        b.attackSerial = newDamageSerial();
        b.strike(c.state);
        ASSERT_EQ(v.blows.size(), 1u);
        const SDamageInfo& blow = v.blows[0];
        EXPECT_EQ(blow.damageType, c.type);
        EXPECT_GE(blow.amount, c.least);
        EXPECT_LE(blow.amount, c.most);
        EXPECT_EQ(blow.source, &b);
        EXPECT_EQ(b.desiredState, c.ends ? B::kStateStand : c.state);
        // One swing, one blow.
        b.strike(c.state);
        // The walking crush is held back here by its pause of 3 seconds rather than by its serial,
        // which is renewed after each crush.
        EXPECT_EQ(v.blows.size(), 1u);
    }
}

// The attacks strike between their motions' phase frames 1 and 2; the long claw on to 3.
TEST_F(BeliarAiTest, AttacksStrikeOnlyWithinTheirWindows) {
    struct Case {
        int32_t state;
        float frame;
        bool strikes;
    };
    // Phase frames 3, 6 and 9 of the attack motions are normalised frames 1, 2 and 3.
    const Case cases[] = {{6, 2.0f, false}, {6, 4.5f, true}, {6, 7.5f, false}, {8, 2.0f, false},
                          {8, 4.5f, true},  {8, 7.5f, true}, {B::kStateStompLeft, 7.5f, false},
                          {B::kStateStompLeft, 4.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " at frame " << c.frame);
        actors.clear();
        CBeliar& b = beliar();
        // Three motion frames make one normalised frame: 2.0 is 0.67 and too early, 4.5 is 1.5 and
        // inside the window, and 7.5 is 2.5, which only the long claw of state 8 still covers.
        b.motion.setMotion(c.state, c.frame);
        // If the motion had not been taken, a missing blow would say nothing about the window.
        ASSERT_EQ(b.currentState(), c.state);
        const bool stomp = c.state == B::kStateStompLeft;
        // The victim is put within reach of the part that strikes, at the feet for a stomp and 7
        // up for a claw, so only the frame decides whether it is hit.
        TestVictim& v = prey<TestVictim>(b.position + CVector{0.0f, stomp ? 0.0f : 7.0f, stomp ? 1.5f : 2.5f});
        b.victimInfo.victim = &v;
        b.thinkByMotionState(kFrame);
        EXPECT_EQ(v.blows.size(), c.strikes ? 1u : 0u);
        EXPECT_EQ(b.moveMode(), 2);
    }
}

TEST_F(BeliarAiTest, AHeartHitStopsTurningAndForgetsTheRequest) {
    CBeliar& b = beliar();
    putInState(b, B::kStateHeartHit);
    // Mode, turn and request are all set to values that the heart hit must undo, so none of the
    // checks can pass on a value left from set-up.
    b.moveMode() = 3;
    b.yawDelta = 0.4f;
    b.pendingRequest = 5;
    b.thinkByMotionState(kFrame);
    EXPECT_EQ(b.moveMode(), 2);
    EXPECT_FLOAT_EQ(b.yawDelta, 0.0f);
    EXPECT_EQ(b.pendingRequest, 0);
    EXPECT_EQ(b.headLookOff, 1);
}

// From level 3 on Beliar searches only near its arena, and at level 3 not for a victim up high.
TEST_F(BeliarAiTest, TheSearchStaysNearTheArenaFromLevelThree) {
    struct Case {
        int32_t level;
        float fromCentre;
        float victimHeight;
        int32_t goal;
    };
    // At level 3 the limit lies between 45 and 56 from the centre, and level 5 is refused at 56
    // too. A victim 80 up ends the search at level 3 but no longer at level 4.
    const Case cases[] = {{2, 45.0f, 0.0f, kGoalSearch},   {3, 45.0f, 0.0f, kGoalSearch},
                          {3, 56.0f, 0.0f, kGoalRelaxed},  {3, 45.0f, 80.0f, kGoalRelaxed},
                          {4, 45.0f, 80.0f, kGoalSearch},  {5, 56.0f, 0.0f, kGoalRelaxed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " at " << c.fromCentre);
        actors.clear();
        loadArena();
        // Beyond 48 it stands outside the arena: the distance counts, not the room.
        CBeliar& b = beliar(CBeliar::kArenaCentre + CVector{0.0f, 0.0f, -c.fromCentre});
        b.scaleFromScript(c.level);
        TestVictim& v = prey<TestVictim>(CBeliar::kArenaCentre + CVector{0.0f, c.victimHeight, 10.0f});
        b.victimInfo.victim = &v;
        b.victimInfo.sightState = 2;
        // The last known position stays on the floor in all rows, so the rows with a high victim
        // depend on where it really is and not on where it was last seen.
        b.victimInfo.lastKnownPosition = CBeliar::kArenaCentre + CVector{0.0f, 0.0f, 10.0f};
        b.goal = kGoalSearch;
        b.chooseDestination(kFrame);
        EXPECT_EQ(b.goal, c.goal);
    }
}

TEST_F(BeliarAiTest, AFootCrushesOnceAPause) {
    CBeliar& b = beliar();
    b.scaleFromScript(2);
    putInState(b, B::kStateWalk);
    TestVictim& v = prey<TestVictim>(b.position + CVector{0.0f, 0.0f, 5.0f});
    b.strike(B::kStateWalk);
    ASSERT_EQ(v.blows.size(), 1u);
    // The pause starts with the crush itself. Without it a foot resting on its victim would strike
    // in each frame of the walk.
    EXPECT_FLOAT_EQ(b.crushCooldown, 3.0f);
    b.strike(B::kStateWalk);
    EXPECT_EQ(v.blows.size(), 1u) << "none while the pause runs";
    // Only the pause is cleared and no serial is drawn here, so a second blow can land only if the
    // first crush has already renewed the serial.
    b.crushCooldown = 0.0f;
    b.strike(B::kStateWalk);
    EXPECT_EQ(v.blows.size(), 2u) << "a new serial after each crush";
    // Below level 2 walking crushes nothing.
    actors.clear();
    // Without a call to scaleFromScript this Beliar keeps its starting size. The victim stands
    // closer than before, so distance is not what spares it.
    CBeliar& small = beliar();
    putInState(small, B::kStateWalk);
    TestVictim& w = prey<TestVictim>(small.position + CVector{0.0f, 0.0f, 3.0f});
    small.thinkByMotionState(kFrame);
    EXPECT_TRUE(w.blows.empty());
}

TEST_F(BeliarAiTest, FireBreathThrowsFourFlamesAStepLightsItsWayAndBurnsAgainEachFrame) {
    CBeliar& b = beliar();
    b.scaleFromScript(2);
    putInState(b, B::kStateBreathLevel);
    // The head is looked up by its index in the class's bone list. If that list were reordered,
    // this stops the test before the positions below are measured from the wrong bone.
    ASSERT_STREQ(B::kClass.boneNames[53], "Bip01 Head");
    const CVector head = b.getBoneWorldPos(b.classBone[53]);
    TestVictim& v = prey<TestVictim>(head + CVector{0.0f, -6.0f, 3.4f});
    gDynamicLightCount = 0;
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;
    b.breatheFire(kFrame);
    ASSERT_EQ(debris.pieces.size(), 4u);
    for (const DebrisRecorder::SPiece& piece : debris.pieces) {
        EXPECT_EQ(piece.type, 24);
        EXPECT_FLOAT_EQ(piece.size, 7.0f);
        EXPECT_EQ(piece.flag, 0);
        // Each flame's speed is its remaining way to the far end times 3.5. One that starts at the
        // mouth, 3 units away, flies at 10.5, and one that starts closer is slower, so at constant
        // speed they all arrive after 2/7 of a second.
        const CVector expected = (b.breathFar - piece.position) * (7.0f / 2.0f);
        EXPECT_NEAR((piece.velocity - expected).length(), 0.0f, 1e-3f);
    }
    EXPECT_NEAR((debris.pieces[0].position - b.breathMouth).length(), 0.0f, 1e-4f) << "the first step from the mouth";
    EXPECT_NEAR((b.breathMouth - (head + CVector{-0.001019f, 0.07585f, 0.376615f})).length(), 0.0f, 1e-3f);
    EXPECT_NEAR((b.breathFar - b.breathMouth).length(), 3.0f, 1e-3f);
    // Two lights go with the breath, and the second stands at its far end.
    EXPECT_EQ(gDynamicLightCount, 2);
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 22.0f);
    EXPECT_TRUE(vectorNear(gDynamicLights[1].position, b.breathFar, 0.0f));
    // The lights and the wanted rooms are global. They are put back before the next ASSERT, which
    // would leave the test early if it failed.
    gDynamicLightCount = 0;
    gPortalSet.wantedRoomCount = 0;
    EXPECT_EQ(playedCount("beliar-firebreath @ 3"), 1);
    ASSERT_EQ(v.blows.size(), 1u);
    EXPECT_EQ(v.blows[0].damageType, 100);
    EXPECT_GE(v.blows[0].amount, 20.0f);
    EXPECT_LE(v.blows[0].amount, 30.0f);

    // The next frame's step starts where the last one ended, and the flame burns again.
    const CVector last = b.breathMouth;
    // Moving Beliar sets the new mouth apart from the old one. The flames of this frame then have
    // to begin at the old place, so that a moving head leaves no gap in the fire.
    b.position.x += 1.0f;
    b.breatheFire(kFrame);
    ASSERT_EQ(debris.pieces.size(), 8u);
    EXPECT_NEAR((debris.pieces[4].position - last).length(), 0.0f, 1e-4f);
    // Unlike a swing, which hurts its victim once, the breath hurts it again in each frame it is
    // called.
    EXPECT_EQ(v.blows.size(), 2u);
    EXPECT_EQ(b.desiredState, 0) << "the breath goes on";
}

}  // namespace
