// The heads-up display's state: health bars, faces, hit flashes, objectives and pick-up lines.
#include "core/game/overlay.h"

#include "EventMission.h"
#include "HeroineGameFolder.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/soldier/soldier.h"
#include "core/game/game.h"
#include "engine/texture.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Comparisons with NaN are false, so it shows which way a range or distance test falls when its
// input is not a number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Character classes under the names the face table tests.
const SActorType kMechType = unregisteredTypeRecord("CMech", &CCharacter::actorType);
const SActorType kQueenType = unregisteredTypeRecord("CQueen", &CCharacter::actorType);
const SActorType kThuleType = unregisteredTypeRecord("CThule", &CCharacter::actorType);
const SActorType kMaulerType = unregisteredTypeRecord("CMauler", &CCharacter::actorType);
const SActorType kHeinrichType = unregisteredTypeRecord("CHeinrich", &CCharacter::actorType);
const SActorType kGeminiType = unregisteredTypeRecord("CGemini", &CCharacter::actorType);
const SActorType kNestType = unregisteredTypeRecord("CNest", &CCharacter::actorType);
const SActorType kVampireType = unregisteredTypeRecord("CVampire", &CCharacter::actorType);
const SActorType kBeliarType = unregisteredTypeRecord("CBeliar", &CCharacter::actorType);
const SActorType kDaemWarType = unregisteredTypeRecord("CDaemWar", &CCharacter::actorType);
// The face table has no entry for this name, so its actors get kessaface2.tif and a warning in the
// log.
const SActorType kNoFaceType = unregisteredTypeRecord("TestFaceless", &CCharacter::actorType);

// A character of a class chosen by the test.
class FaceActor : public CCharacter {
public:
    // The name is copied, cut to the size of the actor's array, because the face of a soldier
    // depends on it as well as on the class.
    explicit FaceActor(const SActorType* const type = &kNoFaceType, const char* const actorName = "someone")
        : type(type) {
        std::snprintf(name, sizeof name, "%s", actorName);
    }
    // Answering with the stored record lets one class stand in for each entry of the face table
    // without building the real creature.
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The heroine with the weapon lists the test gives her.
class HudHeroine : public TestHeroine {
public:
    // Tests change the counts in info between updates, and the display sees them at its next
    // query.
    void getWeaponHudInfo(SWeaponHudInfo* const out) override { *out = info; }
    SWeaponHudInfo info;
};

// The tests share the program's global display, game, hero slot, view list and mission name. The
// fixture saves these, starts each test from an empty display in a folder of its own, and puts
// them back afterwards.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedGame = *gGame;
        savedHero = gHeroes[0];
        savedHeroes = gNumHeroes;
        savedViews = gViewList;
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gViewList = SViewList();
        // A positive count makes the update close the weapon panel and zero its timers, so the
        // timer tests need 0 here.
        gGame->clearFrames = 0;
        // The name is relative and lands in the test's folder, which inFolder has already made the
        // current directory.
        setDebugLogFile("debug.log");
        initTextureCache(16);
        // This is the face of actors without a table entry, so the mode 2 load has a real picture
        // to find.
        writeArtPicture("kessaface2.tif");
        std::snprintf(savedMission, sizeof savedMission, "%s", gMission.rootName);
        freshDisplay();
    }
    void TearDown() override {
        setDebugLogFile(nullptr);
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", savedMission);
        // With the slot empty, the reset leaves no bar pointing at the fixture's heroine, who is
        // destroyed after this method. The saved hero goes back only after that reset.
        gHeroes[0] = nullptr;
        freshDisplay();
        gHeroes[0] = savedHero;
        gNumHeroes = savedHeroes;
        gViewList = savedViews;
        *gGame = savedGame;
        killTextureCache();
    }
    // The display as a new mission finds it, with the module state of a fresh program.
    static void freshDisplay() {
        // The object is built for the side effect of its constructor, which sets the shared hud
        // state to its starting values. The objective row is not among them, so it is set by hand
        // below.
        const COverlay fresh;
        gOverlay->resetForMission();
        hud::heartPhase = 0;
        hud::heartBeat = 0;
        hud::heartValue = 0.0f;
        hud::objectiveRowY = hud::kObjectiveRowTop;
    }
    // The slot is filled before the reset, so she ends up with bar 0 and actors added later start
    // at bar 1.
    void makeHeroine() {
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
        gOverlay->resetForMission();
    }
    // The log is written in text mode: line ends as "\r\n".
    std::string debugLog() const {
        std::string text = readFile(folder.file("debug.log"));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }

    // The order of these two members matters: inFolder needs the path when it is built, and being
    // declared later it is destroyed first.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    int32_t savedHeroes = 0;
    SViewList savedViews;
    char savedMission[sizeof gMission.rootName] = {};
    HudHeroine heroine;
    // This refers to the global display, so a bar dropped when an actor is destroyed can be seen
    // through it.
    COverlay& display = *gOverlay;
};

TEST_F(OverlayTest, TheConstructorClearsTheStateAndAddsTheHeroinesBarOnlyWhenSheExists) {
    // The size is pinned so that a field added or widened in the particle shows up here.
    EXPECT_EQ(sizeof(COverlay::screenParticle), 32u);
    const COverlay::screenParticle particle;
    EXPECT_EQ(particle.column, 0);
    EXPECT_EQ(particle.phase, 0.0f);
    EXPECT_EQ(particle.unusedScale, 1.0f);

    // Each variable gets a value other than its starting one, so the checks after the construction
    // pass only if the constructor wrote it.
    hud::weaponPanelOn = 1;
    hud::weaponPanelTime = 2.0f;
    hud::modeBannerTime = 1.0f;
    hud::hasGuns = 1;
    hud::kindSliding = 1;
    hud::rageFade = 0.5f;
    hud::rageGlow = 3.0f;
    hud::lastFrameStep = 0.1f;
    hud::objectiveShown = 3;
    hud::hudOpacity = 0.2f;
    hud::gRedSet[0] = 1;
    hud::objectiveRowY = 50.0f;
    display.addPickupLine("left over");
    {
        // Building a second display also clears the pick-up line added through the global one,
        // because the lines belong to the hud module and not to an object.
        const COverlay noMission;
        EXPECT_EQ(noMission.barCount, 0) << "no mission, no heroine: no bar";
        for (const int32_t state : noMission.objectiveState) {
            EXPECT_EQ(state, -1);
        }
    }
    EXPECT_EQ(hud::weaponPanelOn, 0);
    EXPECT_EQ(hud::weaponPanelTime, 0.0f);
    EXPECT_EQ(hud::modeBannerTime, 0.0f);
    EXPECT_EQ(hud::hasGuns, 0);
    EXPECT_EQ(hud::kindSliding, 0);
    EXPECT_EQ(hud::rageFade, 0.0f);
    EXPECT_EQ(hud::rageGlow, 0.0f);
    EXPECT_EQ(hud::lastFrameStep, 0.0f);
    EXPECT_EQ(hud::objectiveShown, 0);
    EXPECT_EQ(hud::hudOpacity, 1.0f);
    EXPECT_EQ(hud::gRedSet[0], 150);
    EXPECT_EQ(hud::lineCount, 0);
    EXPECT_EQ(hud::objectiveRowY, 50.0f) << "only the static start sets the row";

    // The slot is now filled, so the same constructor adds a bar, fully faded in.
    gHeroes[0] = &heroine;
    const COverlay withHeroine;
    ASSERT_EQ(withHeroine.barCount, 1);
    EXPECT_EQ(withHeroine.barActor[0], &heroine);
    EXPECT_EQ(withHeroine.barFade[0], 1.0f);
    EXPECT_EQ(gOverlay, &display) << "a second display leaves the global one in place";
}

TEST_F(OverlayTest, TheMissionResetHidesObjectivesEmptiesLinesAndKeepsOnlyTheHeroinesBar) {
    FaceActor boss;
    makeHeroine();
    // The heroine holds bar 0 from makeHeroine, so the boss takes bar 1. The reset must drop the
    // boss and null its slot while she stays in front.
    display.addHealthBar(&boss, 0);
    display.objectiveState[2] = 1;
    hud::objectiveShown = 2;
    display.addPickupLine("gun");
    display.resetForMission();
    ASSERT_EQ(display.barCount, 1);
    EXPECT_EQ(display.barActor[0], &heroine);
    EXPECT_EQ(display.barActor[1], nullptr);
    EXPECT_EQ(display.objectiveState[2], -1);
    EXPECT_EQ(hud::objectiveShown, 0);
    EXPECT_EQ(hud::lineCount, 0);
}

TEST_F(OverlayTest, BarsAreAddedOnceUpToFourAndModeTwoOnlyLoadsTheFace) {
    FaceActor actors[6];
    EXPECT_EQ(display.addHealthBar(nullptr, 0), -1);
    EXPECT_EQ(display.barCount, 0);
    EXPECT_EQ(display.addHealthBar(&actors[0], 0), 0);
    // Actors without a table entry use this picture, so looking it up in the cache tells whether
    // adding a bar loaded it.
    STextureRef face = {kTextureRefTag, 0, "kessaface2.tif"};
    EXPECT_FALSE(isTextureCached(&face)) << "mode 0 leaves the face unloaded";
    // The bar is taken away first, so that the count of 0 after the mode 2 call proves that the
    // call added none.
    display.removeHealthBar(&actors[0]);
    EXPECT_EQ(display.addHealthBar(&actors[0], 2), -1);
    EXPECT_TRUE(isTextureCached(&face)) << "mode 2 loads the face";
    EXPECT_EQ(display.barCount, 0) << "mode 2 adds nothing";
    EXPECT_EQ(display.addHealthBar(&actors[0], 0), 0);
    EXPECT_EQ(display.addHealthBar(&actors[1], 0), 1);
    EXPECT_EQ(display.addHealthBar(&actors[0], 0), 0) << "the same actor keeps its first bar";
    EXPECT_EQ(display.barCount, 2);
    EXPECT_EQ(display.addHealthBar(&actors[2], 0), 2);
    EXPECT_EQ(display.addHealthBar(&actors[3], 0), 3);
    // Four bars fit without a warning. The log is checked before the fifth add, so the message
    // found afterwards must come from that refusal.
    EXPECT_EQ(debugLog().find("Too many"), std::string::npos);
    EXPECT_EQ(display.addHealthBar(&actors[4], 0), -1);
    EXPECT_EQ(display.barCount, 4);
    EXPECT_NE(debugLog().find("OVERLAY: **WARNING** Too many health bars\n"), std::string::npos) << debugLog();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(display.barActor[i], &actors[i]);
        EXPECT_EQ(display.barFade[i], 1.0f);
        EXPECT_EQ(display.barFlash[i], 0.0f);
        // The index stays -1 even though mode 2 has put the same picture in the cache: a mode 0
        // add does not resolve the bar's own reference.
        EXPECT_EQ(display.barFace[i].index, -1);
    }
}

TEST_F(OverlayTest, RemovingABarClosesTheGapAndADeletedActorTakesItsBarAlong) {
    FaceActor a;
    FaceActor b;
    FaceActor c;
    display.addHealthBar(&a, 0);
    display.addHealthBar(&b, 0);
    display.addHealthBar(&c, 0);
    // The third bar gets values unlike the defaults, so the checks after the removal show that
    // flash and fade move down together with their actor.
    display.barFlash[2] = 0.5f;
    display.barFade[2] = 0.25f;
    display.removeHealthBar(&b);
    ASSERT_EQ(display.barCount, 2);
    EXPECT_EQ(display.barActor[0], &a);
    EXPECT_EQ(display.barActor[1], &c);
    EXPECT_EQ(display.barFlash[1], 0.5f);
    EXPECT_EQ(display.barFade[1], 0.25f);
    display.removeHealthBar(&b);
    display.removeHealthBar(nullptr);
    EXPECT_EQ(display.barCount, 2) << "removing twice or a null actor changes nothing";
    {
        // The actor is destroyed at the end of this block without an explicit removal. Its bar
        // must go too, or the display would keep a pointer to a dead object.
        FaceActor shortLived;
        display.addHealthBar(&shortLived, 0);
        EXPECT_EQ(display.barCount, 3);
    }
    EXPECT_EQ(display.barCount, 2) << "the freed actor's bar goes with it";
    EXPECT_EQ(display.barActor[2], nullptr);
}

TEST_F(OverlayTest, TheFaceFollowsTheHeroTypeThenTheClass) {
    struct SCase {
        const SActorType* type;
        const char* actorName;
        const char* mission;
        // True puts the actor in the hero slot. The same CMech then gets hud_face_kessa_mech.tif
        // in place of hud_face_gosler.tif.
        bool isActorZero;
        const char* face;
    };
    // The soldier rows combine actor name and mission: a kommando has his own face in events,
    // while both spellings of the southern mine give the daemite face. The mission name is
    // therefore compared without regard to case.
    const SCase cases[] = {
        {&kMechType, "walker", "events", false, "hud_face_gosler.tif"},
        {&kMechType, "walker", "events", true, "hud_face_kessa_mech.tif"},
        {&kQueenType, "q", "events", false, "hud_face_queen.tif"},
        {&kThuleType, "t", "events", false, "hud_face_priest.tif"},
        {&kMaulerType, "m", "events", false, "hud_face_mauler.tif"},
        {&kHeinrichType, "h", "events", false, "hud_face_heinrich.tif"},
        {&kGeminiType, "g", "events", false, "hud_face_twin.tif"},
        {&kNestType, "n", "events", false, "hud_face_nest.tif"},
        {&kVampireType, "v", "events", false, "hud_face_hedrox.tif"},
        {&kBeliarType, "b", "events", false, "hud_face_beliar.tif"},
        {&kDaemWarType, "d", "events", false, "hud_face_daem_war.tif"},
        {&CSoldier::actorType, "grunt", "events", false, "hud_face_officer.tif"},
        {&CSoldier::actorType, "kommando", "events", false, "hud_face_kommando.tif"},
        {&CSoldier::actorType, "KOMMANDO", "AR_Mine_South", false, "hud_face_daemite.tif"},
        {&CSoldier::actorType, "SoldierStalker2", "ar_mine_south", false, "hud_face_daemite.tif"},
        {&CSoldier::actorType, "soldierstalker2", "ar_mine_north", false, "hud_face_kommando.tif"},
        {&kNoFaceType, "stranger", "events", false, "kessaface2.tif"},
    };
    for (const SCase& c : cases) {
        // The face is chosen when the bar is added, so the mission name and the hero slot must be
        // set before that call.
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", c.mission);
        FaceActor actor(c.type, c.actorName);
        gHeroes[0] = c.isActorZero ? &actor : nullptr;
        display.barCount = 0;
        ASSERT_EQ(display.addHealthBar(&actor, 0), 0) << c.actorName;
        EXPECT_STREQ(display.barFace[0].name, c.face) << c.type->name << " " << c.actorName << " in " << c.mission;
        gHeroes[0] = nullptr;
        display.removeHealthBar(&actor);
    }
    // The warning names the actor, not its class, so the text to look for is the name from the
    // last row.
    EXPECT_NE(debugLog().find("WARNING: Can't figure out what hud image to use for health bar for 'stranger'\n"),
              std::string::npos);

    const struct {
        int32_t heroType;
        const char* face;
    } heroes[] = {{kHeroMentor, "hud_face_mentor.tif"},
                  {kHeroButcheress, "hud_face_butcheress.tif"},
                  {kHeroHeroine, "kessaface2.tif"},
                  {kHeroHeroineAlt, "kessaface2.tif"}};
    for (const auto& h : heroes) {
        heroine.heroType = h.heroType;
        // An actor who already has a bar keeps it, face included. Setting the count to 0 makes the
        // next add choose a face for the new hero type.
        display.barCount = 0;
        display.addHealthBar(&heroine, 0);
        EXPECT_STREQ(display.barFace[0].name, h.face) << h.heroType;
    }
    display.barCount = 0;
}

TEST_F(OverlayTest, AHitFlashesTheBarByItsShareOfTheMaximum) {
    struct SCase {
        float maximum;
        std::vector<float> hits;
        float flash;
    };
    // The rows fit a flash of the hit's share plus 0.15, capped at 1: 15 of 100 gives 0.3 and 85
    // gives 1. After 50 gives 0.65, the 0.2 from a hit of 5 does not lower it. Hits of 0, below 0
    // or NaN add nothing, and a maximum of 0 or less gives a full flash.
    const SCase cases[] = {
        {100.0f, {15.0f}, 0.3f},
        {100.0f, {85.0f}, 1.0f},
        {100.0f, {500.0f}, 1.0f},
        {100.0f, {50.0f, 5.0f}, 0.65f},
        {100.0f, {0.0f, -5.0f, kNaN}, 0.0f},
        {0.0f, {1.0f}, 1.0f},
        {-10.0f, {1.0f}, 1.0f},
    };
    for (const SCase& c : cases) {
        FaceActor victim;
        victim.maxHitPoints = c.maximum;
        display.addHealthBar(&victim, 0);
        // No update runs between the hits, so the flash has no time to fall and the result depends
        // on the hits alone.
        for (const float hit : c.hits) {
            display.noteDamage(&victim, hit);
        }
        EXPECT_NEAR(display.barFlash[0], c.flash, 1e-6f) << c.maximum << " first hit " << c.hits[0];
        display.removeHealthBar(&victim);
    }
    FaceActor withoutBar;
    // Damage to an actor without a bar, or to null, must neither add a bar nor fail.
    display.noteDamage(&withoutBar, 50.0f);
    display.noteDamage(nullptr, 50.0f);
    EXPECT_EQ(display.barCount, 0);
}

TEST_F(OverlayTest, FlashesFallByOnePerSecondAndOtherBarsFadeBeyond150Units) {
    FaceActor camera;
    // Camera and actors share x = 10, so each distance lies along one axis: 149 for near, 151 for
    // far and 1000 for first.
    camera.position = {10.0f, 0.0f, 0.0f};
    gViewList.count = 1;
    // Distances for the fade are measured from the first view, which therefore has to be filled
    // in.
    gViewList.views[0] = &camera;
    FaceActor near;
    FaceActor far;
    near.position = {10.0f, 0.0f, 149.0f};
    far.position = {10.0f, 151.0f, 0.0f};
    FaceActor first;
    first.position = {10.0f, 1000.0f, 0.0f};
    display.addHealthBar(&first, 0);
    display.addHealthBar(&near, 0);
    display.addHealthBar(&far, 0);
    display.barFlash[1] = 1.0f;
    display.barFlash[2] = 0.1f;
    // Starting half faded shows that the first bar is exempt from the distance rule: its actor is
    // 1000 units away and it still rises.
    display.barFade[0] = 0.5f;

    display.update(0.25f);
    EXPECT_FLOAT_EQ(display.barFlash[1], 0.75f);
    EXPECT_EQ(display.barFlash[2], 0.0f) << "never below 0";
    EXPECT_FLOAT_EQ(display.barFade[0], 0.75f) << "the first bar fades in wherever its actor is";
    EXPECT_EQ(display.barFade[1], 1.0f);
    EXPECT_FLOAT_EQ(display.barFade[2], 0.75f);
    // Three more steps of 0.25 take the far bar from 0.75 to exactly 0; the update after them
    // checks that it stops there.
    for (int32_t i = 0; i < 3; ++i) {
        display.update(0.25f);
    }
    EXPECT_EQ(display.barFade[2], 0.0f) << "out over one second";
    display.update(0.25f);
    EXPECT_EQ(display.barFade[2], 0.0f);
    // Exactly 150 units still counts as near, so the bar gains 0.5 in half a second.
    far.position = {10.0f, 150.0f, 0.0f};
    display.update(0.5f);
    EXPECT_FLOAT_EQ(display.barFade[2], 0.5f) << "and in again when the actor comes closer";
    // The distance becomes NaN too, and the bar falls from 0.5 to 0.25 as it would for a far
    // actor.
    far.position = {kNaN, 0.0f, 0.0f};
    display.update(0.25f);
    EXPECT_FLOAT_EQ(display.barFade[2], 0.25f) << "a position that is not a number counts as far";
}

TEST_F(OverlayTest, ElevenPickUpsLeaveTenLinesAndLinesExpireAfterThreeSeconds) {
    // Each line ages by 0.1 for every update after it was added. When the loop ends, gun 1 has
    // lost 0.9 seconds, gun 9 has lost 0.1, and all ten lines are still alive.
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(display.addPickupLine(("gun " + std::to_string(i)).c_str()), i);
        display.update(0.1f);
    }
    // The list is full, so gun 0 is dropped, the others move up with their times, and the new line
    // takes the last index, 9.
    EXPECT_EQ(display.addPickupLine("gun 10"), 9);
    EXPECT_EQ(hud::lineCount, 10);
    EXPECT_STREQ(hud::lineText[0], "gun 1");
    EXPECT_STREQ(hud::lineText[9], "gun 10");
    EXPECT_FLOAT_EQ(hud::lineTime[0], 3.0f - 0.9f) << "the others keep their remaining times";
    EXPECT_FLOAT_EQ(hud::lineTime[8], 3.0f - 0.1f);
    EXPECT_EQ(hud::lineTime[9], 3.0f);

    // Gun 8 had 2.8 seconds left and expires, while gun 9 with 2.9 and gun 10 with 3.0 outlast the
    // 2.85.
    display.update(2.85f);
    EXPECT_EQ(hud::lineCount, 2) << "lines whose time runs out are removed in the same update";
    EXPECT_STREQ(hud::lineText[0], "gun 9");
    EXPECT_STREQ(hud::lineText[1], "gun 10");

    // A line holds 63 characters and the terminator; longer text is cut, not refused.
    const std::string longText(100, 'x');
    display.addPickupLine(longText.c_str());
    EXPECT_EQ(std::string(hud::lineText[2]), std::string(63, 'x'));
    // Text containing printf directives must come out unchanged, which shows that it is not used
    // as a format.
    display.addPickupLine("%s%n%d");
    EXPECT_STREQ(hud::lineText[3], "%s%n%d");
    // A null text still takes up a line, an empty one at index 4.
    display.addPickupLine(nullptr);
    EXPECT_STREQ(hud::lineText[4], "");
}

TEST_F(OverlayTest, WeaponEventsOfTheHeroineOpenThePanelAndAPickedUpGunAddsItsName) {
    FaceActor other;
    CGun gun;
    gun.gunType = 3;
    FaceActor notAGun;
    makeHeroine();

    // An actor outside the hero slot, or null, gets the result handed straight back, and the panel
    // stays closed.
    EXPECT_EQ(display.weaponPickedUp(&other, 2, nullptr), 2);
    EXPECT_EQ(display.weaponPickedUp(nullptr, 2, nullptr), 2);
    EXPECT_EQ(hud::weaponPanelOn, 0) << "only actor 0 counts";

    struct SCase {
        int32_t result;
        CBraskActor* weapon;
        int32_t answer;
        float banner;
        int32_t lines;
    };
    // Result 2 starts the mode banner at two seconds; 3 and 4 open the panel without it. With
    // result 0 a gun adds a line, while null or an actor that is not a gun adds none. The answer
    // is 0 in all three of those rows, so the line count tells them apart.
    const SCase cases[] = {
        {2, nullptr, 2, 2.0f, 0}, {3, nullptr, 3, 0.0f, 0}, {4, nullptr, 4, 0.0f, 0},
        {0, &notAGun, 0, 0.0f, 0}, {0, nullptr, 0, 0.0f, 0}, {0, &gun, 0, 0.0f, 1},
    };
    for (const SCase& c : cases) {
        display.resetForMission();
        hud::weaponPanelOn = 0;
        // A time well into the panel's run makes the restart at 0 visible.
        hud::weaponPanelTime = 5.0f;
        hud::modeBannerTime = 0.0f;
        EXPECT_EQ(display.weaponPickedUp(&heroine, c.result, c.weapon), c.answer) << c.result;
        EXPECT_EQ(hud::weaponPanelOn, 1) << c.result;
        EXPECT_EQ(hud::weaponPanelTime, 0.0f) << "the panel's six seconds restart";
        EXPECT_EQ(hud::modeBannerTime, c.banner) << c.result;
        EXPECT_EQ(hud::lineCount, c.lines) << c.result;
    }
    // This relies on the gun row being last in the table: each pass empties the lines, so only the
    // final one leaves its line behind.
    EXPECT_STREQ(hud::lineText[0], gun.getDisplayName());
    display.addPickupLine("second");
    // Two lines are already there, so the answer 2 can only be the index of the new line and not
    // the result 0 passed in.
    EXPECT_EQ(display.weaponPickedUp(&heroine, 0, &gun), 2) << "a pick-up answers the new line's index";
}

TEST_F(OverlayTest, PanelTimersRunOnlyWhenTheStartFramesAreOver) {
    hud::weaponPanelOn = 1;
    hud::weaponPanelTime = 0.0f;
    hud::modeBannerTime = 2.0f;
    // The two timers run in opposite directions: the panel's counts up from 0 while the banner's
    // counts down from 2.
    display.update(0.5f);
    EXPECT_EQ(hud::weaponPanelTime, 0.5f);
    EXPECT_EQ(hud::modeBannerTime, 1.5f);
    display.update(2.0f);
    EXPECT_EQ(hud::modeBannerTime, 0.0f) << "never below 0";
    gGame->clearFrames = 2;
    // The banner is refilled because a step of 0.1 alone would leave 1.9; the 0 below must come
    // from the start frames.
    hud::modeBannerTime = 2.0f;
    display.update(0.1f);
    EXPECT_EQ(hud::weaponPanelOn, 0) << "the blank start frames close the panel at once";
    EXPECT_EQ(hud::weaponPanelTime, 0.0f);
    EXPECT_EQ(hud::modeBannerTime, 0.0f);
}

// Seconds from the start of a beat until the heart value reaches 1 and back to 0, and the heart
// shown over three beats, at a fixed step.
TEST_F(OverlayTest, TheHeartBeatsTwiceAndRestsOnceFasterAsTheMeterFills) {
    makeHeroine();
    // A step of one millisecond keeps the error of counting whole steps within the tolerance of
    // 0.003 used below.
    constexpr float kStep = 1.0f / 1000.0f;
    struct SCase {
        float meter;
        float rise;
        float fall;
    };
    // An empty meter gives a rise of 0.2 and a fall of 0.4 seconds; close to full, both run 2.2
    // times as fast, about 0.091 and 0.182. The meter stops just short of the maximum, because a
    // full one switches to the other beat tested next.
    const SCase cases[] = {
        {0.0f, 0.2f, 0.4f},
        {kMaxBloodlust * 0.999f, 0.2f / 2.2f, 0.4f / 2.2f},
    };
    for (const SCase& c : cases) {
        heroine.bloodlustMeter = c.meter;
        hud::heartPhase = 0;
        hud::heartBeat = 0;
        hud::heartValue = 0.0f;
        std::vector<int32_t> beats;
        for (int32_t beat = 0; beat < 3; ++beat) {
            float time = 0.0f;
            // Phase 0 is the rise and phase 1 the fall. Each loop ends when the update itself
            // switches the phase, so the time added up is the length of that phase.
            while (hud::heartPhase == 0) {
                display.update(kStep);
                time += kStep;
            }
            EXPECT_NEAR(time, c.rise, 0.003f) << c.meter << " beat " << beat;
            EXPECT_EQ(hud::heartValue, 1.0f);
            time = 0.0f;
            bool shown = false;
            while (hud::heartPhase == 1) {
                display.update(kStep);
                time += kStep;
                // One frame with a visible heart during the fall is enough, so the flag is kept
                // once it is set.
                shown = shown || hud::heartShown > 0.0f;
            }
            EXPECT_NEAR(time, c.fall, 0.003f) << c.meter << " beat " << beat;
            EXPECT_EQ(shown, beat != 2) << "the third beat rests";
            // The beat number moves on when the fall ends, which is why the first entry is 1 and
            // the third has wrapped to 0.
            beats.push_back(hud::heartBeat);
        }
        EXPECT_EQ(beats, (std::vector<int32_t>{1, 2, 0}));
    }
}

TEST_F(OverlayTest, WhenDoridOredIsReadyTheHeartFallsFromFullAndTheGlowGrows) {
    makeHeroine();
    heroine.bloodlustMeter = kMaxBloodlust;
    ASSERT_TRUE(heroine.canActivateBloodRage());
    // The first update with a full meter puts the heart at full in the falling phase and does not
    // lower it yet. From there it loses 2.5 per second, so 0.2 seconds bring it to 0.5 and another
    // 0.2 finish the beat.
    display.update(0.1f);
    EXPECT_EQ(hud::heartPhase, 1);
    EXPECT_EQ(hud::heartValue, 1.0f);
    EXPECT_FLOAT_EQ(hud::rageGlow, 0.36f);
    display.update(0.2f);
    EXPECT_FLOAT_EQ(hud::heartValue, 0.5f);
    display.update(0.2f);
    EXPECT_EQ(hud::heartValue, 1.0f) << "a beat ends at full again";
    EXPECT_EQ(hud::heartBeat, 1);
    display.update(0.4f);
    EXPECT_EQ(hud::heartBeat, 0) << "ready, the beat toggles between 0 and 1";
    // Two more seconds are enough for the glow to reach 5, where it stops.
    for (int32_t i = 0; i < 20; ++i) {
        display.update(0.1f);
    }
    EXPECT_EQ(hud::rageGlow, 5.0f);
    EXPECT_EQ(hud::lastFrameStep, 0.1f);
    // Once the meter is empty the glow drops to 0 in a single update and does not fade out.
    heroine.bloodlustMeter = 0.0f;
    display.update(0.1f);
    EXPECT_EQ(hud::rageGlow, 0.0f);
}

TEST_F(OverlayTest, TheFaceTurnsWhileDoridOredIsOnAndBack) {
    makeHeroine();
    // The view mode request is what isBloodRageOn answers from, so setting and clearing it
    // switches the state without a full activation.
    heroine.controls.viewModeRequest = kViewModeDoridOred;
    ASSERT_TRUE(heroine.isBloodRageOn());
    display.update(0.1f);
    // The fade moves by 5.5 per second: 0.1 seconds give 0.55, and the next step would give 1.1
    // but is held at 1. On the way back 1 falls to 0.45 and then to 0.
    EXPECT_FLOAT_EQ(hud::rageFade, 0.55f);
    display.update(0.1f);
    EXPECT_EQ(hud::rageFade, 1.0f);
    heroine.controls.viewModeRequest = 0;
    display.update(0.1f);
    EXPECT_FLOAT_EQ(hud::rageFade, 0.45f);
    display.update(0.1f);
    EXPECT_EQ(hud::rageFade, 0.0f);
    // A value outside the range is brought back to 0 even by a step of no length, so the limit
    // does not depend on time passing.
    hud::rageFade = -1.0f;
    display.update(0.0f);
    EXPECT_EQ(hud::rageFade, 0.0f);
}

TEST_F(OverlayTest, WeaponKindsAreTrackedForTheIndicator) {
    makeHeroine();
    // While the weapon lists stay empty nothing changes, and kindTime adds up the steps.
    display.update(0.5f);
    EXPECT_EQ(hud::hasGuns, 0);
    EXPECT_EQ(hud::kindTime, 0.5f);
    EXPECT_EQ(hud::kindChanged, 0);

    // The first gun restarts kindTime and sets kindChanged, but a change in guns alone does not
    // start the slide.
    heroine.info.gunCount = 1;
    display.update(0.5f);
    EXPECT_EQ(hud::hasGuns, 1);
    EXPECT_EQ(hud::kindTime, 0.0f);
    EXPECT_EQ(hud::kindChanged, 1);
    EXPECT_EQ(hud::kindSliding, 0);

    // Grenades and special weapon now, the stored pair before and after, and the slide flag.
    struct SCase {
        int32_t grenades;
        int32_t special;
        int32_t before[2];
        int32_t after[2];
        int32_t sliding;
    };
    // A slide starts when the stored pair changes, whether a kind is gained or lost. Holding both
    // kinds at once, starting from {0, 0}, leaves the pair at {0, 0} without a slide, and an
    // unchanged pair does not start one either.
    const SCase cases[] = {
        {1, 0, {0, 0}, {1, 0}, 1}, {0, 1, {0, 0}, {0, 1}, 1}, {0, 0, {0, 1}, {0, 0}, 1},
        {1, 1, {0, 0}, {0, 0}, 0}, {1, 0, {1, 0}, {1, 0}, 0},
    };
    for (const SCase& c : cases) {
        // The stored pair is written directly, so each row is independent of what the row before
        // left behind.
        hud::hasGrenades = c.before[0];
        hud::hasSpecial = c.before[1];
        hud::kindSliding = 0;
        heroine.info.thrownCount = c.grenades;
        heroine.info.heavyCount = c.special;
        display.update(0.25f);
        EXPECT_EQ(hud::hasGrenades, c.after[0]) << c.grenades << c.special;
        EXPECT_EQ(hud::hasSpecial, c.after[1]) << c.grenades << c.special;
        EXPECT_EQ(hud::kindSliding, c.sliding) << c.grenades << c.special;
    }
    // The weapons are still those of the last row and match the stored pair, so this update just
    // advances the slide by its step.
    hud::kindSlideTime = 0.0f;
    hud::kindSliding = 1;
    display.update(0.25f);
    EXPECT_EQ(hud::kindSlideTime, 0.25f);
}

TEST_F(OverlayTest, TextRoutinesKeepColoursAndTheFontMetrics) {
    const struct {
        void (COverlay::*set)();
        int32_t rgb[3];
    } presets[] = {
        {&COverlay::setTextBlack, {0, 0, 0}},     {&COverlay::setTextWhite, {255, 255, 255}},
        {&COverlay::setTextRed, {255, 0, 0}},     {&COverlay::setTextGreen, {0, 255, 0}},
        {&COverlay::setTextBlue, {0, 0, 255}},    {&COverlay::setTextYellow, {255, 255, 0}},
        {&COverlay::setTextCyan, {0, 255, 255}},
    };
    for (const auto& p : presets) {
        (display.*p.set)();
        EXPECT_EQ(display.textRed, p.rgb[0]);
        EXPECT_EQ(display.textGreen, p.rgb[1]);
        EXPECT_EQ(display.textBlue, p.rgb[2]);
    }
    // An unusual colour is set first, so the red of 255 after the reset must come from the reset.
    display.setTextColour(1, 2, 3);
    // Both fonts gone; a drawn display keeps the fonts of its last frame, which may be freed.
    display.countFont = nullptr;
    display.lineFont = nullptr;
    // With no font to measure, the reset must leave this value alone; 7 is simply easy to
    // recognise afterwards.
    display.countLineSpacing = 7;
    display.resetTextState();
    EXPECT_EQ(display.textRed, 255);
    EXPECT_EQ(display.getCountLineSpacing(), 7) << "no font: the metrics stay";
    EXPECT_EQ(display.getCountTextWidth("abc"), 0);
    // Neither drawing call has a result to check: the point is that they return without a font,
    // even for positions that are not numbers.
    display.drawCountText("no font", 1.0f, 2.0f, 1.0f);
    display.drawLineTextCentred("no font", kNaN, kNaN, 1.0f);
}

TEST_F(OverlayTest, DisplayValuesConvertWithoutUndefinedResults) {
    // Converting NaN or an out-of-range float to an integer is undefined in C++. So toInt answers
    // 0 for NaN and limits the rest to plus or minus 1000000000; ordinary values are cut toward
    // zero, 1.9 to 1 and -1.9 to -1.
    const struct {
        float value;
        int32_t expected;
    } cases[] = {{kNaN, 0},        {1.9f, 1},          {-1.9f, -1},        {1.0e20f, 1000000000},
                 {-1.0e20f, -1000000000}, {std::numeric_limits<float>::infinity(), 1000000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(hud::toInt(c.value), c.expected) << c.value;
    }
    // NaN falls to the lower bound, so a bad value cannot travel on through the clamp.
    EXPECT_EQ(hud::clampValue(kNaN, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(hud::clampValue(2.0f, 0.0f, 1.0f), 1.0f);
}

}  // namespace
