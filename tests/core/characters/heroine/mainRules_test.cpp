// The heroine's rules on the state-machine hero rig: time effects by motion state, view-mode
// availability and the HUD queries, the two prompts once per occasion, the melee target's score
// and modes, the taunt target and the spiral kick's landing.
#include "GameData.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "TestActors.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/props/breakable.h"
#include "core/world/set.h"
#include "support/newmsg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A heroine whose dying can be switched on.
class RuleHeroine : public CMainCharacter {
public:
    // The rules ask this virtual, so a test switches her dying on by setting the field to 1
    // between two steps, without running a real death or touching her hit points.
    int32_t deathState() override { return death; }
    int32_t death = 0;
};

// The record is built on CBraskActor's own, not on the character's or the breakable's, so a search
// that filters by those classes has no ground to accept the prop.
const SActorType kPropRecord = unregisteredTypeRecord("TestProp", &CBraskActor::actorType);
// A thing that is no character, with a box a kick can land on.
class TestProp : public CBraskActor {
public:
    // The box is 4 units on a side and stands on the origin, so the prop's position is the middle
    // of its floor. Two tests replace it with a box that suits their numbers.
    TestProp() { box = {{-2.0f, 0.0f, -2.0f}, {2.0f, 4.0f, 2.0f}}; }
    // The props live on a test's stack, so the world must drop its pointer before the object goes.
    // This also runs for a prop that was never linked, as in the spiral kick test.
    ~TestProp() override { unlinkFromWorld(); }
    const SActorType* getActorType() const override { return &kPropRecord; }
};

// A breakable as the melee search's class filter names it; never set up, so it has no model.
class TestBreakableProp : public CBreakable {
public:
    TestBreakableProp() { box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 10.0f, 1.0f}}; }
    // The crate in the melee test is unlinked by hand before it goes out of scope, so this call
    // can be the second one on the same object.
    ~TestBreakableProp() override { unlinkFromWorld(); }
    // The crate gets its position first and enters the world second, so that it is linked at the
    // place where the test wants it found.
    void placeAt(const CVector& at) {
        setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        linkIntoWorld();
    }
};

// Her feet are at height 0, so a y added to a target's position in these tests is also its height
// above her feet.
const CVector kHeroAt = {32.0f, 0.0f, 32.0f};

// Puts a heroine into a loaded room and makes her the player's one, because the prompts are shown
// for the heroine in gHeroes[0] alone. The rules read global game state (letterbox, clear frames,
// message, game flags), so the fixture starts from known values and the tests put back the flags
// they set.
class RulesTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        loadRoom();
        setUpHero(hero, kHeroAt);
        // The previous entry is kept so that TearDown can restore it; the slot is global and
        // outlives this fixture.
        savedHero = gHeroes[0];
        gHeroes[0] = &hero;
        gGame->letterboxMode = 0;
        gGame->clearFrames = 0;
        gGame->messageTime = 0.0f;
    }
    void TearDown() override {
        // The heroine is a member and is destroyed after TearDown, so the global slot must stop
        // pointing at her here.
        gHeroes[0] = savedHero;
        gGame->letterboxMode = 0;
        gGame->messageTime = 0.0f;
        gGame->messageText[0] = '\0';
        // One test loads a translation table. Freeing it here keeps its German text out of tests
        // that expect the untranslated key.
        freeMessages();
        HeroineRoomFixture::TearDown();
    }

    // The heroine's frame to world: x right, z ahead.
    static CVector ahead(const float x, const float z) { return {kHeroAt.x + x, 0.0f, kHeroAt.z + z}; }

    RuleHeroine hero;
    CBraskActor* savedHero = nullptr;
};

}  // namespace

// Two kinds of state are told apart. Some carry their own effect number and leave the latch as it
// was: 79 with the latch at 1 gives 5 and keeps 1. The others go through the latch rule, where
// fidgets set it, standing states keep it and the rest clear it.
TEST_F(RulesTest, TimeEffectsByStateAndTheLatch) {
    // Stands in for a character on the harpoon, which states 60 and 62 need before they give
    // effect 7.
    TestFolk held;
    struct SCase {
        int32_t state;
        bool harpoonHolds;
        uint8_t latchedBefore;
        int32_t effect;
        uint8_t latchedAfter;
    };
    // The same state appears with both latch values where the old value matters: state 0 gives 0
    // from a latch of 0, but 9 from a latch of 1.
    const SCase cases[] = {
        {43, false, 0, 5, 0}, {50, false, 0, 5, 0},  {79, false, 1, 5, 1},  {112, false, 0, 5, 0},
        {48, false, 0, 4, 0}, {49, false, 0, 4, 0},  {58, false, 0, 6, 0},  {65, false, 0, 6, 0},
        {60, true, 0, 7, 0},  {62, true, 0, 7, 0},   {67, false, 0, 3, 0},  {68, false, 0, 3, 0},
        {69, false, 0, 3, 0}, {71, false, 0, 2, 0},  {75, false, 0, 2, 0},  {76, false, 0, 8, 0},
        // Without a held target the pull states fall through to the latch rule, which they clear.
        {60, false, 1, 0, 0}, {62, false, 1, 0, 0},
        // The fidgets latch the effect 9; the standing states keep it; anything else clears it.
        {1, false, 0, 9, 1},  {8, false, 0, 9, 1},   {0, false, 0, 0, 0},   {0, false, 1, 9, 1},
        {9, false, 1, 9, 1},  {51, false, 1, 9, 1},  {10, false, 1, 0, 0},  {81, false, 1, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        enterState(hero, c.state);
        // These fields are written after the state is entered, so nothing done on entry can change
        // the starting point of the case.
        hero.harpoonTarget = c.harpoonHolds ? &held : nullptr;
        hero.timeEffectLatched = c.latchedBefore;
        hero.timeEffectTimer = 0.0f;
        EXPECT_EQ(hero.getMotionTimeEffect(), c.effect);
        EXPECT_EQ(hero.timeEffectLatched, c.latchedAfter);
    }
    // The held character is a local of this test while the heroine lives on in the fixture, so her
    // pointer to it is dropped as soon as the table is done.
    hero.harpoonTarget = nullptr;

    // The last case left the latch at 0, so a latch of 1 after the next call comes from fidget 3
    // itself. The timer delays the effect but not the latching.
    enterState(hero, 3);
    hero.timeEffectTimer = 0.5f;
    EXPECT_EQ(hero.getMotionTimeEffect(), 0) << "the timer holds the effect back";
    EXPECT_EQ(hero.timeEffectLatched, 1);
    // A timer that has run below zero no longer holds the effect back, and the call sets it to
    // exactly 0 instead of leaving -0.25.
    hero.timeEffectTimer = -0.25f;
    EXPECT_EQ(hero.getMotionTimeEffect(), 9);
    EXPECT_EQ(hero.timeEffectTimer, 0.0f);

    // State 20 belongs to neither the fidgets nor the standing states. The effect 9 expected here
    // comes from her dying.
    enterState(hero, 20);
    hero.death = 1;
    EXPECT_EQ(hero.getMotionTimeEffect(), 9) << "a dying heroine latches it in any state";
    // State 43 gave effect 5 in the table above. With the letterbox on it gives 0, so the
    // cinematic check outranks the state's own effect.
    gGame->letterboxMode = 1;
    enterState(hero, 43);
    EXPECT_EQ(hero.getMotionTimeEffect(), 0) << "nothing during a cinematic";
}

// Modes 0, 1, 4 and 5 are open here with both settings off. Mode 2 needs the zoom setting and a
// fitting state; mode 3 needs the slow-motion setting and is open even in state 69, where mode 2
// would be barred.
TEST_F(RulesTest, ViewModesAvailableByStateAndSettings) {
    struct SCase {
        int32_t mode;
        int32_t state;
        int32_t zoom;
        int32_t slowMo;
        bool available;
    };
    // The states for mode 2 sit on the edges of its barred ranges: 58 is open and 59 barred, 62
    // barred and 63 open, 66 open and 67 barred, 75 barred and 76 open. The settings are also
    // crossed, so that slow motion alone does not open the zoom.
    const SCase cases[] = {
        {0, 70, 0, 0, true},  {1, 70, 0, 0, true},  {4, 0, 0, 0, true},  {5, 0, 0, 0, true},
        {2, 0, 1, 0, true},   {2, 0, 0, 1, false},  {2, 58, 1, 0, true}, {2, 59, 1, 0, false},
        {2, 62, 1, 0, false}, {2, 63, 1, 0, true},  {2, 66, 1, 0, true}, {2, 67, 1, 0, false},
        {2, 71, 1, 0, false}, {2, 75, 1, 0, false}, {2, 76, 1, 0, true}, {3, 0, 0, 1, true},
        {3, 0, 1, 0, false},  {3, 69, 0, 1, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.state);
        enterState(hero, c.state);
        hero.zoomAvailable = c.zoom;
        hero.slowMoAvailable = c.slowMo;
        EXPECT_EQ(hero.isViewModeAvailable(c.mode), c.available);
        // The named query must agree with the general one, since a caller may use either; the
        // slow-motion query is held to the same below.
        if (c.mode == 2) {
            EXPECT_EQ(hero.isZoomAvailable(), c.available);
        }
        if (c.mode == 3) {
            EXPECT_EQ(hero.isSlowMoAvailable(), c.available);
        }
    }
    // An unknown mode ends the program with code 1. The death test runs the call in a child
    // process, so this test survives it and can try a second bad number.
    EXPECT_EXIT(hero.isViewModeAvailable(6), testing::ExitedWithCode(1),
                testing::HasSubstr("CMainCharacter is unaware of this Special View Mode:6"));
    EXPECT_EXIT(hero.isViewModeAvailable(-1), testing::ExitedWithCode(1),
                testing::HasSubstr("CMainCharacter is unaware of this Special View Mode:-1"));
}

TEST_F(RulesTest, SetUpClearsTheAvailabilitiesPromptsAndLatch) {
    // Each field gets a nonzero value first, as a fresh heroine may hold zeros already and setup()
    // would then seem to clear what it never touched.
    hero.zoomAvailable = 1;
    hero.slowMoAvailable = 1;
    hero.lowHealthWarned = 1;
    hero.bloodRagePromptShown = 1;
    hero.timeEffectLatched = 1;
    hero.timeEffectTimer = 2.0f;
    hero.setup();
    EXPECT_EQ(hero.zoomAvailable, 0);
    EXPECT_EQ(hero.slowMoAvailable, 0);
    EXPECT_EQ(hero.lowHealthWarned, 0);
    EXPECT_EQ(hero.bloodRagePromptShown, 0);
    EXPECT_EQ(hero.timeEffectLatched, 0);
    EXPECT_EQ(hero.timeEffectTimer, 0.0f);
}

TEST_F(RulesTest, HudQueriesAndTheSpeedFactor) {
    // Half a point below the full meter of 30. Adding 1 would make 30.5, and the check after it
    // expects the sum to stop at 30.
    hero.bloodlustMeter = 29.5f;
    EXPECT_FALSE(hero.canActivateBloodRage());
    hero.addBloodlust(1.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustMeter, 30.0f);
    EXPECT_FLOAT_EQ(hero.bloodlustFraction(), 1.0f);
    EXPECT_TRUE(hero.canActivateBloodRage());
    // The meter is still full here, so the refusal comes from the two states alone: 77 is the
    // rising into Dorid Ored and 78 the release.
    for (const int32_t barred : {77, 78}) {
        enterState(hero, barred);
        EXPECT_FALSE(hero.canActivateBloodRage()) << barred;
    }
    enterState(hero, 0);
    EXPECT_FLOAT_EQ(hero.speedFactor(), 0.9f);
    // The same request drives both answers: the rage cannot be started a second time, and the
    // speed factor grows from 0.9 to 0.9 x 1.3 = 1.17.
    hero.controls.viewModeRequest = kViewModeDoridOred;
    EXPECT_FALSE(hero.canActivateBloodRage()) << "not while Dorid Ored is on";
    EXPECT_FLOAT_EQ(hero.speedFactor(), 0.9f * 1.3f);
    hero.controls.viewModeRequest = 0;
    // The view-mode request is back at 0, so the mentor's answers below come from the hero type
    // together with the game flag.
    hero.heroType = kHeroMentor;
    gEventList->setGameFlag("mentorRage", true);
    EXPECT_FALSE(hero.canActivateBloodRage()) << "the raging mentor counts as in Dorid Ored";
    EXPECT_FLOAT_EQ(hero.speedFactor(), 0.9f * 1.3f);
    gEventList->setGameFlag("mentorRage", false);

    // A quarter of the full meter: 7.5 / 30 = 0.25.
    hero.bloodlustMeter = 7.5f;
    EXPECT_FLOAT_EQ(hero.bloodlustFraction(), 0.25f);
    hero.maxHitPoints = 1000.0f;
    hero.hitPoints = 1000.0f;
    EXPECT_FLOAT_EQ(hero.healthFraction(), 1.0f);
    hero.hitPoints = 0.0f;
    EXPECT_FLOAT_EQ(hero.healthFraction(), 0.0f);
    // Hit points stay above zero here, because 500 / 0 is the division that would give infinity; 0
    // / 0 would test something else.
    hero.hitPoints = 500.0f;
    hero.maxHitPoints = 0.0f;
    EXPECT_EQ(hero.healthFraction(), 0.0f) << "a zero maximum gives no health, not inf";
}

// Both prompts have a flag that is set when the prompt shows and cleared when its occasion passes.
// The steps share one heroine and run in order, so a step's result depends on the ones before it
// and they cannot be reordered freely.
TEST_F(RulesTest, PromptsShowOncePerOccasionTranslated) {
    // The English text is itself the key into the message table, so it must match the text the
    // rule asks for letter by letter.
    const char* const feedKey = "You need to feed.";
    const char* const rageKey = "Press @@bloodragebuttonname@@ to activate Dorid Ored.";
    // Conversion specifiers in a translation are shown as they are.
    folder.write("msglist.txt", messageList({{feedKey, "Trinke %s%n!"}, {rageKey, "Dorid Ored: @@bloodragebuttonname@@"}}));
    loadMessages("msglist.txt");
    // With a maximum of 1000 the steps' hit points read as thousandths: 329 is 0.329 and below the
    // limit, 330 is exactly 0.33 and is not.
    hero.maxHitPoints = 1000.0f;

    struct SStep {
        const char* what;
        float hitPoints;
        float meter;
        int32_t state;
        int32_t viewMode;
        float messageTime;
        const char* shown;  // null: no new message
    };
    // The rage prompt meets a message with 2 seconds left and is put off without being marked as
    // shown, which is why the next step shows it. Later the flag is cleared in two ways: by state
    // 77, and by the meter falling from 30 to 12.
    const SStep steps[] = {
        {"healthy, meter low", 1000.0f, 0.0f, 0, 0, 0.0f, nullptr},
        {"health falls below a third", 329.0f, 0.0f, 0, 0, 0.0f, "Trinke %s%n!"},
        {"still low: once only", 300.0f, 0.0f, 0, 0, 0.0f, nullptr},
        {"exactly 0.33 is healthy", 330.0f, 0.0f, 0, 0, 0.0f, nullptr},
        {"low again: a new occasion", 100.0f, 0.0f, 0, 0, 0.0f, "Trinke %s%n!"},
        {"a full meter waits for the message", 100.0f, 30.0f, 0, 0, 2.0f, nullptr},
        {"then shows", 100.0f, 30.0f, 0, 0, 0.0f, "Dorid Ored: @@bloodragebuttonname@@"},
        {"once", 1000.0f, 30.0f, 0, 0, 0.0f, nullptr},
        {"the activation clears it", 1000.0f, 30.0f, 77, 0, 0.0f, nullptr},
        {"and it may show again", 1000.0f, 30.0f, 0, 0, 0.0f, "Dorid Ored: @@bloodragebuttonname@@"},
        {"in Dorid Ored it stays shown", 1000.0f, 30.0f, 0, 5, 0.0f, nullptr},
        {"the meter falls", 1000.0f, 12.0f, 0, 5, 0.0f, nullptr},
        {"full again outside Dorid Ored", 1000.0f, 30.0f, 0, 0, 0.0f, "Dorid Ored: @@bloodragebuttonname@@"},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        hero.hitPoints = step.hitPoints;
        hero.bloodlustMeter = step.meter;
        enterState(hero, step.state);
        hero.controls.viewModeRequest = step.viewMode;
        gGame->messageTime = step.messageTime;
        // The text is emptied before each call, so text found afterwards was written by this call
        // and not left over from the last step.
        gGame->messageText[0] = '\0';
        hero.updatePrompts();
        if (step.shown == nullptr) {
            EXPECT_STREQ(gGame->messageText, "");
        } else {
            EXPECT_STREQ(gGame->messageText, step.shown);
            // The steps that expect a prompt start with a message time of 0, so a time above 1 was
            // set by the prompt.
            EXPECT_GT(gGame->messageTime, 1.0f) << "timed by the text's length";
        }
    }
}

TEST_F(RulesTest, NoPromptsForOthersInCinematicsOrForTheRagingMentor) {
    hero.maxHitPoints = 1000.0f;
    hero.hitPoints = 10.0f;
    // Clears the text and the time first, because a message still running holds a prompt back and
    // old text would be taken for a new one.
    const auto shows = [this]() {
        gGame->messageText[0] = '\0';
        gGame->messageTime = 0.0f;
        hero.updatePrompts();
        return gGame->messageText[0] != '\0';
    };
    gHeroes[0] = nullptr;
    EXPECT_FALSE(shows()) << "only the player's heroine";
    gHeroes[0] = &hero;
    gGame->letterboxMode = 1;
    EXPECT_FALSE(shows());
    gGame->letterboxMode = 0;
    gGame->clearFrames = 2;
    EXPECT_FALSE(shows());
    gGame->clearFrames = 0;
    // The refusals above must not have set the warned flag. If one of them had, this call would
    // find the occasion used up and show nothing.
    EXPECT_TRUE(shows());
    EXPECT_STREQ(gGame->messageText, "You need to feed.") << "untranslated without a table";

    // Full health takes the feeding prompt out of the way, so what the next calls show can only be
    // the rage prompt.
    hero.hitPoints = 1000.0f;
    hero.bloodlustMeter = 30.0f;
    hero.heroType = kHeroMentor;
    gEventList->setGameFlag("mentorRage", true);
    EXPECT_FALSE(shows());
    gEventList->setGameFlag("mentorRage", false);
    // The refused call must leave the prompt unspent for the mentor as well, so it appears as soon
    // as the flag is off.
    EXPECT_TRUE(shows());

    hero.death = 1;
    // A message with 5 seconds to run is put up first, so the 0 read below is the work of
    // updatePrompts().
    gGame->showMessage("mission text", 5.0f, 0);
    hero.updatePrompts();
    EXPECT_EQ(gGame->messageTime, 0.0f) << "a dying heroine clears the message";
}

// The target search keeps its result in two fields, the target and its kind, and also tells a
// found character which grab is coming. The steps share two characters, one at 3 and one at 5
// units ahead, and move or alter them, so later steps rely on earlier ones being undone.
TEST_F(RulesTest, MeleeTargetScoresModesAndGrabReactions) {
    TestFolk a;
    TestFolk b;
    a.placeAt(ahead(0.0f, 3.0f));
    b.placeAt(ahead(0.0f, 5.0f));
    hero.chooseMeleeTarget(3);
    EXPECT_EQ(hero.aimTarget, &a) << "the nearer one scores lower";
    EXPECT_EQ(hero.aimTargetKind, 1);
    EXPECT_EQ(a.grabs, std::vector<int32_t>{3}) << "a found character is told of the grab";

    // Mode 3: close ahead with every aim point low (the points in the target's own frame).
    a.grabs.clear();
    // Both points, at 2.0 and 2.5 above the target's feet, are within the low reach. The limit
    // lies between 2.5 and the 2.6 used further down.
    a.targetPoints = {CVector{0.0f, 2.0f, 0.0f}, CVector{0.0f, 2.5f, 0.0f}};
    hero.chooseMeleeTarget(2);
    EXPECT_EQ(hero.aimTargetKind, 3);
    EXPECT_EQ(a.grabs, std::vector<int32_t>{2});
    // The same points on a target standing a unit higher are out of the low reach.
    a.placeAt(ahead(0.0f, 3.0f) + CVector{0.0f, 1.0f, 0.0f});
    // Raised by 1, the points are 3.0 and 3.5 above her feet, so the height that counts is hers
    // and not the target's own.
    hero.chooseMeleeTarget(2);
    EXPECT_EQ(hero.aimTargetKind, 1);
    a.placeAt(ahead(0.0f, 3.0f));
    // One point too high: mode 1 again; a broken point counts for nothing.
    a.targetPoints = {CVector{NAN, NAN, NAN}, CVector{0.0f, 2.6f, 0.0f}};
    // The point made of NaN is left out, and the one at 2.6 decides alone. A NaN that took part in
    // the comparison could let the low mode through.
    hero.chooseMeleeTarget(2);
    EXPECT_EQ(hero.aimTargetKind, 1);
    a.targetPoints = {CVector{NAN, 0.0f, 0.0f}};
    hero.chooseMeleeTarget(2);
    EXPECT_EQ(hero.aimTargetKind, 1) << "only broken points: the box centre at 5 decides";

    // Mode 2: an unaware character she can see is not warned.
    a.targetPoints.clear();
    // The list is emptied here so that it being empty after the search shows that no warning was
    // sent, not that an old one was forgotten.
    a.grabs.clear();
    a.unaware = true;
    hero.chooseMeleeTarget(4);
    EXPECT_EQ(hero.aimTargetKind, 2);
    EXPECT_TRUE(a.grabs.empty());
    a.unaware = false;

    // Dorid Ored tells the grabbed character 5 whatever the attack.
    a.grabs.clear();
    hero.controls.viewModeRequest = kViewModeDoridOred;
    // The attack number passed is 1, so the 5 recorded by the character cannot be that number
    // handed through.
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(a.grabs, std::vector<int32_t>{5});
    hero.controls.viewModeRequest = 0;

    // Friends, the dying and actors too high are no targets.
    a.disposition = 0;
    // A disposition of 0 makes the nearer one a friend, and the search goes on to the one behind
    // instead of giving up.
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, &b);
    // With one a friend and the other dying nobody is left, and both fields must be cleared, not
    // just the pointer.
    b.death = 1;
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, nullptr);
    EXPECT_EQ(hero.aimTargetKind, 0);
    a.disposition = -100;
    b.death = 0;
    // The box centre is 5 above the feet, so a lift of 1.5 puts it at 6.5. The other character is
    // alive again to take its place.
    a.placeAt(ahead(0.0f, 3.0f) + CVector{0.0f, 1.5f, 0.0f});
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, &b) << "a centre 6.5 above her feet is out of reach";
    a.placeAt(ahead(0.0f, 3.0f));

    // Breakables are targets whatever they think of her and hear of no grab; other props are not
    // searched at all.
    TestProp prop;
    prop.box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 10.0f, 1.0f}};
    // At 1 unit the prop is nearer than the character at 3, so it would win if the search looked
    // at it.
    prop.setPositionAndOrientation(ahead(0.0f, 1.0f), CVector{0.0f, 0.0f, 0.0f});
    prop.linkIntoWorld();
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, &a);
    TestBreakableProp crate;
    crate.placeAt(ahead(0.0f, 1.5f));
    a.grabs.clear();
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, &crate);
    EXPECT_EQ(hero.aimTargetKind, 1);
    EXPECT_TRUE(a.grabs.empty());
    // The crate is still the nearest thing, so only its lack of hit points can make the search
    // pass it over.
    crate.hitPoints = 0.0f;
    hero.chooseMeleeTarget(1);
    EXPECT_NE(hero.aimTarget, &crate) << "a broken breakable is no melee target";
    crate.unlinkFromWorld();

    // No target at all in the airborne and harpoon states.
    for (const int32_t state : {42, 43, 48, 58, 63, 64, 65, 79, 110, 111, 112}) {
        enterState(hero, state);
        // A stale target and kind are planted before each state, so the search must clear them and
        // cannot pass by leaving the fields alone.
        hero.aimTarget = &a;
        hero.aimTargetKind = 3;
        hero.chooseMeleeTarget(1);
        EXPECT_EQ(hero.aimTarget, nullptr) << state;
        EXPECT_EQ(hero.aimTargetKind, 0) << state;
    }
}

// The two at the sides mirror each other, at the same distance and the same angle off her facing,
// so without the stick nothing but the list order separates them.
TEST_F(RulesTest, MeleeTargetFollowsTheStickAndTiesGoToTheLaterActor) {
    TestFolk left;
    TestFolk right;
    TestFolk behind;
    left.placeAt(ahead(-3.0f, 1.0f));
    right.placeAt(ahead(3.0f, 1.0f));
    behind.placeAt(ahead(0.0f, -2.0f));
    behind.death = 1;
    CBraskActor* listed[8];
    // The order in which the world lists actors is asked for here and not assumed; the loop keeps
    // the last match as the expected winner.
    const int32_t count = gSet->findActorsInSphere(hero.position, 6.0f, listed, 8);
    CBraskActor* later = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (listed[i] == &left || listed[i] == &right) {
            later = listed[i];
        }
    }
    // Stops the test if neither was listed, as the comparison below would otherwise expect no
    // target at all.
    ASSERT_NE(later, nullptr);
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, later) << "equal scores: the later one in the list";

    struct SCase {
        float strafe;
        float forward;
        CBraskActor* target;
    };
    // The stick's direction takes the place of her facing. At (0.5, 0.5) it points 45 degrees
    // right; the right one lies at about 72 degrees, 27 away, and the left one 117 away. At (-0.2,
    // 1) it points 11 degrees left, which is enough to break the tie.
    const SCase cases[] = {{-1.0f, 0.0f, &left}, {1.0f, 0.0f, &right}, {0.5f, 0.5f, &right}, {-0.2f, 1.0f, &left}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strafe << ", " << c.forward);
        hero.controls.strafe = c.strafe;
        hero.controls.forward = c.forward;
        hero.chooseMeleeTarget(1);
        EXPECT_EQ(hero.aimTarget, c.target);
    }
    // Pulling back leaves both sides behind the stick; the dead one behind is never a target.
    hero.controls.strafe = 0.0f;
    // The stick now points straight back, about 108 degrees from either side. The one behind would
    // fit it best but is dying.
    hero.controls.forward = -1.0f;
    hero.chooseMeleeTarget(1);
    EXPECT_EQ(hero.aimTarget, nullptr);
}

TEST_F(RulesTest, TauntTargetStopsAsTheRulesSay) {
    TestFolk first;
    TestFolk second;
    // Puts both characters down and tells whether the first comes before the second in the world's
    // list, by stopping at whichever is met first.
    const auto place = [&](const CVector& a, const CVector& b) {
        first.placeAt(a);
        second.placeAt(b);
        CBraskActor* listed[8];
        const int32_t count = gSet->findActorsInSphere(hero.position, 16.0f, listed, 8);
        for (int32_t i = 0; i < count; ++i) {
            if (listed[i] == &second) {
                return false;
            }
            if (listed[i] == &first) {
                return true;
            }
        }
        return false;
    };
    // The test needs to know which of the two the world lists first.
    const bool firstLeads = place(ahead(-10.0f, -2.0f), ahead(3.0f, 2.0f));
    // The cases below are about the order of the search, so the two are renamed by their place in
    // the list.
    TestFolk& lead = firstLeads ? first : second;
    TestFolk& next = firstLeads ? second : first;
    hero.lastTauntKind = 0;

    // The search walks the list and may stop early. With kinds 5 and 7 and the last kind 5, it
    // ends at the lead with nobody; with the last kind 7 it ends at the next one and keeps the
    // lead already found. A null result means nobody is taunted.
    struct SCase {
        const char* what;
        int32_t leadTaunt;
        int32_t leadDeath;
        int32_t nextTaunt;
        int32_t lastTaunt;
        CCharacter* expected;
    };
    // The lead stands beside and behind her (a target, not straight ahead); the next one close
    // ahead.
    const SCase cases[] = {
        {"a first kind 0 ends the search", 0, 0, 5, 0, nullptr},
        {"the last kind taunted ends it", 5, 0, 7, 5, nullptr},
        {"behind, then close ahead", 5, 0, 7, 0, &next},
        {"the next one repeats the last kind", 5, 0, 7, 7, &lead},
        {"a dead lead with an untauntable kind is skipped", 5, 2, 7, 0, &next},
        {"a dead lead of kind 3 still counts", 3, 2, 0, 0, &lead},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        lead.taunt = c.leadTaunt;
        lead.death = c.leadDeath;
        next.taunt = c.nextTaunt;
        hero.lastTauntKind = c.lastTaunt;
        EXPECT_EQ(hero.findTauntTarget(), c.expected);
    }
}

TEST_F(RulesTest, SpiralKickLandsOnItsContact) {
    // The requested state is handed in by reference. -1 marks it as untouched, so a kick that
    // lands on nothing must leave it so.
    int32_t next = -1;
    hero.contactActor = nullptr;
    // A material of 7 is planted so that the fall back to 1 without a contact can be seen.
    hero.spiralKickMaterial = 7;
    EXPECT_FALSE(hero.resolveSpiralKickContact(next, false));
    EXPECT_EQ(hero.spiralKickMaterial, 1);
    EXPECT_EQ(hero.spiralKickVictim, nullptr);
    EXPECT_EQ(next, -1);

    // A character: no turn, the speed stops, the hop back follows.
    TestFolk folk;
    // The character stands a little to the right, so a turn toward it would show in her yaw; the
    // check below expects none.
    folk.placeAt(ahead(1.0f, 3.0f));
    hero.contactActor = &folk;
    hero.velocity = CVector{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(hero.resolveSpiralKickContact(next, false));
    EXPECT_EQ(hero.spiralKickVictim, &folk);
    EXPECT_EQ(next, 50);
    EXPECT_EQ(hero.velocity.length(), 0.0f);
    EXPECT_EQ(hero.angles.y, 0.0f);

    // A thing: she turns to the nearest point of its box shrunk by 0.5. Her feet, at (-4, 0, -3)
    // in its frame, clamp to (-1.5, 0.25, -1.5): y's shrunk range is empty and takes the middle.
    TestProp prop;
    prop.box = {{-2.0f, 0.0f, -2.0f}, {2.0f, 0.5f, 2.0f}};
    // The prop is not linked into the world. The kick reaches it through contactActor alone.
    prop.setPositionAndOrientation(CVector{kHeroAt.x + 4.0f, 0.0f, kHeroAt.z + 3.0f}, CVector{0.0f, 0.0f, 0.0f});
    hero.contactActor = &prop;
    // Reset, since the 50 from the character's landing would otherwise satisfy the check for the
    // thing's landing.
    next = -1;
    EXPECT_TRUE(hero.resolveSpiralKickContact(next, false));
    EXPECT_EQ(next, 50);
    // From her place to the clamped point is 2.5 in x and 1.5 in z, a yaw of about 1.030. Turning
    // to the middle of the prop would give atan2(4, 3), about 0.927, so the tolerance tells the
    // two apart.
    EXPECT_NEAR(hero.angles.y, std::atan2(2.5f, 1.5f), 1e-4f);
    // The point lies 0.25 above her feet, yet she keeps level: the turn takes the yaw and leaves
    // the pitch.
    EXPECT_EQ(hero.angles.x, 0.0f);
    EXPECT_EQ(hero.position.x, kHeroAt.x) << "she turns in place";

    // Searching ahead in an open room finds nothing to land on.
    hero.contactActor = &folk;
    // The kick's end is her own place, so there is no way ahead to search. The contact actor is
    // still set and must not be taken for the victim when the search is asked for.
    hero.spiralKickEnd = hero.position;
    EXPECT_FALSE(hero.resolveSpiralKickContact(next, true));
    EXPECT_EQ(hero.spiralKickVictim, nullptr);
}
