// The script's own commands, one row each, compiled from script source by the script compiler and
// run by the script interpreter in both of its modes: the check pass (the command is checked and
// changes nothing, apart from what the check pass itself prepares) and the run (the command takes
// effect, and the script goes on after it or stops as the command says).
#include "core/actors/script.h"

#include "TestActors.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/set.h"
#include "engine/CIniFile.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "tools/script/scriptwriter.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The step the speed-limited turn is worked out from: 90 degrees a second for 0.4 s is 36 degrees,
// or pi / 5. The heading needs 90 degrees and stops there, while the pitch needs only about 11 and
// arrives at once. Changing the step changes that row's expected heading.
constexpr float kFrameStep = 0.4f;
constexpr float kEps = 1e-4f;

const SActorType kPlainType = unregisteredTypeRecord("TestPlainActor", &CBraskActor::actorType);

// An actor that is neither a character nor a spot light.
class PlainActor : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &kPlainType; }
};

class SceneCharacter : public CCharacter {};

enum class EScriptMode { check, run };

// Message boxes the script raised, as "kind:text". SetUp empties the list, and a run that leaves
// an entry fails with the first one as its message.
std::vector<std::string> gBoxes;

void recordBox(const int32_t kind, const char* const text) {
    gBoxes.push_back(std::to_string(kind) + ":" + text);
}

// GoogleTest finds this overload by the type of the argument and prints the mode in words when a
// test fails.
void PrintTo(const EScriptMode mode, std::ostream* const out) {
    *out << (mode == EScriptMode::check ? "check pass" : "run");
}

// Declared ahead because the rows take the fixture by reference, while the fixture itself is
// parameterised with the rows.
class ScriptCommandTest;

// One command: the line that runs it, what the scene holds before, and what each mode leaves.
// Every script is the command's line, then "flagOn(after)", "idle" and "end", so that the flag
// tells whether the run went on past the command.
struct SCommandRow {
    const char* name;
    const char* line;
    bool goesOn;  // the run reaches the line after the command in its first frame
    // Plain function pointers, so the lambdas in the table can capture nothing and reach the scene
    // only through their argument. That is also why the fixture's actors and helpers are public.
    void (*arrange)(ScriptCommandTest& scene);
    void (*expectChecked)(ScriptCommandTest& scene);
    void (*expectRun)(ScriptCommandTest& scene);
};

void PrintTo(const SCommandRow& row, std::ostream* const out) {
    *out << row.line;
}

// A mission of a character "guard", a character "kessa" who is the hero, and two plain actors
// "crate" and "cart"; the game's frame step 0.4 s; a game folder made current that holds the set
// file "models/lowerhall.pst", the script's settings file and the picture of a health bar.
class ScriptCommandTest : public ::testing::TestWithParam<std::tuple<SCommandRow, EScriptMode>> {
public:
    // The commands work on global objects, so each value about to change is saved before it is
    // overwritten, and TearDown puts it back. The files are written before the folder becomes
    // current; from then on relative paths lead into it.
    void SetUp() override {
        *gEventList = CEventList();
        savedGame = *gGame;
        gGame->frameStep = kFrameStep;
        gGame->gameControl = 1;
        gGame->playerInputLocked = 0;
        gGame->showMessage(nullptr, 0.0f, 0);
        // Emptied by hand so that the breakPoint row can tell its own message from one left over
        // from before.
        gGame->messageText[0] = '\0';
        savedHero = gHeroes[0];
        savedSetCount = gMission.setCount;
        savedCurrentSet = gMission.currentSet;
        std::memcpy(savedSetNames, gMission.setNames, sizeof savedSetNames);
        savedActorCount = gSet->actorCount;
        savedBarCount = gOverlay->barCount;
        savedPad = gControllers[0];
        gBoxes.clear();
        setScriptBox(recordBox);
        // The health bars' pictures go into the texture cache.
        initTextureCache(16);
        folder.write("models/lowerhall.pst", "set");
        // The section is there but empty, so iniValue gives -1 until setIniInt has written its
        // key.
        folder.write("system/quellorn.ini", "[Game]\r\n");
        // Any picture serves as the bar's face.
        folder.write("art/kessaface2.tif", blockPage());
        current = std::make_unique<ScopedCurrentDir>(folder.path());
        add(guard, "guard");
        add(kessa, "kessa");
        add(crate, "crate");
        add(cart, "cart");
        gHeroes[0] = &kessa;
        // Two sets with the first one current, so that changeSetFilename can rename set 1: the
        // mission refuses an index out of range and the set it is currently in.
        gMission.setCount = 2;
        gMission.currentSet = 0;
        std::snprintf(gMission.setNames[0], sizeof gMission.setNames[0], "%s", "upperhall.pst");
        std::snprintf(gMission.setNames[1], sizeof gMission.setNames[1], "%s", "cellar.pst");
    }
    // The script goes first, so that it no longer runs on actors about to leave. The actors are
    // members of the fixture and die with it, so they must be out of the mission list, the health
    // bars and each other's child lists before that.
    void TearDown() override {
        gScript->clear();
        gScript->restart();
        gScriptCheckMode = 0;
        gOverlay->removeHealthBar(&guard);
        gOverlay->barCount = savedBarCount;
        killTextureCache();
        // A row may leave the crate attached to the cart, so the link is cut before either actor
        // is removed.
        CBraskActor::detachActor(&crate);
        for (CBraskActor* const actor : added) {
            gMission.removeActor(actor);
        }
        gSet->actorCount = savedActorCount;
        gHeroes[0] = savedHero;
        gMission.setCount = savedSetCount;
        gMission.currentSet = savedCurrentSet;
        std::memcpy(gMission.setNames, savedSetNames, sizeof savedSetNames);
        gControllers[0] = savedPad;
        setScriptBox(nullptr);
        *gGame = savedGame;
        *gEventList = CEventList();
        // Ends the use of the test folder as the current one while the folder still exists.
        current.reset();
    }

    // Compiles the source with the script compiler and loads it into the interpreter.
    void load(const std::string& source) {
        // The compiled script is kept in a member, not a local, so its bytes stay in memory for as
        // long as the test runs.
        bytes = scriptwriter::compile(source);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gScript->loadBinary(in);
        gScript->restart();
    }

    // The check pass, and the error text of each line when checked alone ("" for none).
    std::vector<std::string> checkPass() {
        // Precaching comes before the lines are checked; it belongs to the check pass.
        gScript->precache();
        std::vector<std::string> errors;
        gScriptCheckMode = 1;
        for (int32_t i = 0; i < gScript->lineCount; ++i) {
            // The line is chosen here and not by the script, so a command that waits or stops
            // cannot keep the later lines from being checked. Each line gives one entry, so a
            // script of four lines gives four.
            gScript->nextCmd = i;
            float t = 0.25f;
            errors.push_back(gScript->step(t) == -1 ? gScriptErrorText : "");
        }
        gScriptCheckMode = 0;
        // Checking line by line has moved nextCmd; the restart sets the script back after the mode
        // is switched off.
        gScript->restart();
        return errors;
    }

    // The picture of a plain character's bar (no face of its own: the heroine's).
    static bool barPictureCached() {
        STextureRef face = {kTextureRefTag, -1, "kessaface2.tif"};
        return isTextureCached(&face);
    }

    bool hasBar(const CBraskActor* const actor) const {
        // Only the first barCount entries are valid. Restoring the count in TearDown is therefore
        // enough to drop a bar that was added.
        for (int32_t i = 0; i < gOverlay->barCount; ++i) {
            if (gOverlay->barActor[i] == actor) {
                return true;
            }
        }
        return false;
    }

    static void place(CBraskActor& actor, const CVector& at, const CVector& angles) {
        actor.position = at;
        actor.angles = angles;
        // The rotation matrix must be brought in line with the new angles, because expectAngles
        // compares both.
        actor.applyOrientation();
    }

    SceneCharacter guard;
    SceneCharacter kessa;
    PlainActor crate;
    PlainActor cart;

private:
    // The actor goes into the mission's list and also to the end of the current set's list, after
    // whatever is there. TearDown undoes the first by removing it and the second by restoring the
    // count.
    void add(CBraskActor& actor, const char* const actorName) {
        std::snprintf(actor.name, sizeof actor.name, "%s", actorName);
        gMission.addActor(&actor);
        gSet->actors[gSet->actorCount++] = &actor;
        added.push_back(&actor);
    }

    TestFolder folder;
    std::unique_ptr<ScopedCurrentDir> current;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    int32_t savedSetCount = 0;
    int32_t savedCurrentSet = -1;
    char savedSetNames[kMaxMissionSets][kMissionNameSize] = {};
    int32_t savedActorCount = 0;
    int32_t savedBarCount = 0;
    SControllerState savedPad;
    std::vector<CBraskActor*> added;
    std::string bytes;
};

// For a row that needs no preparation or has nothing to check in one of the modes.
void nothing(ScriptCommandTest&) {}

// Opens the file anew on each call, so it sees what was really written. The -1 set beforehand is
// what remains when the key is missing.
int32_t iniValue(const char* const key) {
    int32_t value = -1;
    CIniFile ini("system\\quellorn.ini", "Game");
    ini.getInt(key, &value);
    return value;
}

void expectAngles(const CBraskActor& actor, const CVector& expected) {
    EXPECT_NEAR(actor.angles.x, expected.x, kEps) << "pitch";
    EXPECT_NEAR(actor.angles.y, expected.y, kEps) << "heading";
    EXPECT_NEAR(actor.angles.z, expected.z, kEps) << "bank";
    // The rotation follows the angles.
    CMatrix rotation;
    // Builds the matrix the angles should give and compares it entry by entry, so a command that
    // changes the angles but forgets the rotation fails.
    rotation.setAngles(expected);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(actor.rotation.m[i], rotation.m[i], 1e-3f) << "rotation entry " << i;
    }
}

// The cart 20 to the crate's right (+x), its box's centre 4 above its feet as the default box has.
void cartToTheRight(ScriptCommandTest& s) {
    ScriptCommandTest::place(s.crate, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    ScriptCommandTest::place(s.cart, {20.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
}

const SCommandRow kRows[] = {
    {"addCharacterHealthBar", "addCharacterHealthBar(guard)", true, nothing,
     [](ScriptCommandTest& s) {
         EXPECT_FALSE(s.hasBar(&s.guard)) << "the check pass adds no bar";
         // The one effect the check pass may have: the picture is loaded ahead, so it is already
         // cached when the run adds the bar.
         EXPECT_TRUE(ScriptCommandTest::barPictureCached()) << "but prepares its picture";
     },
     [](ScriptCommandTest& s) {
         EXPECT_TRUE(s.hasBar(&s.guard));
         EXPECT_TRUE(ScriptCommandTest::barPictureCached());
     }},
    {"removeCharacterHealthBar", "removeCharacterHealthBar(guard)", true,
     [](ScriptCommandTest& s) { gOverlay->addHealthBar(&s.guard, 0); },
     [](ScriptCommandTest& s) { EXPECT_TRUE(s.hasBar(&s.guard)); },
     [](ScriptCommandTest& s) { EXPECT_FALSE(s.hasBar(&s.guard)); }},
    {"allowHeroControls false", "allowHeroControls(false)", true,
     [](ScriptCommandTest& s) {
         // One input that the command must clear, and two, the view-mode request and a button
         // edge, that must survive it.
         s.kessa.controls.forward = 1.0f;
         s.kessa.controls.viewModeRequest = 2;
         gControllers[0].buttonChanges[3] = 1;
     },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(gGame->playerInputLocked, 0);
         EXPECT_FLOAT_EQ(s.kessa.controls.forward, 1.0f);
     },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(gGame->playerInputLocked, 1);
         EXPECT_FLOAT_EQ(s.kessa.controls.forward, 0.0f) << "the input is reset after the script ran";
         EXPECT_EQ(s.kessa.controls.viewModeRequest, 2) << "the view-mode request stays";
         EXPECT_EQ(gControllers[0].buttonChanges[3], 1) << "the pads' button edges stay";
     }},
    {"allowHeroControls true", "allowHeroControls(true)", true,
     [](ScriptCommandTest& s) {
         gGame->playerInputLocked = 1;
         s.kessa.controls.forward = 1.0f;
     },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(gGame->playerInputLocked, 1);
         EXPECT_FLOAT_EQ(s.kessa.controls.forward, 1.0f);
     },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(gGame->playerInputLocked, 0);
         EXPECT_FLOAT_EQ(s.kessa.controls.forward, 1.0f) << "allowing the controls resets no input";
     }},
    {"attachActorToActor", "attachActorToActor(crate, cart)", true, cartToTheRight,
     [](ScriptCommandTest& s) { EXPECT_EQ(s.crate.parent, nullptr); },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(s.crate.parent, &s.cart) << "the second actor is the parent";
         EXPECT_EQ(s.cart.parent, nullptr);
         // The cart is moved by hand and then asked to carry its children, which shows that the
         // link works and is not just a pointer: the crate goes from z 0 to 5.
         s.cart.position.z += 5.0f;
         s.cart.moveAttachedActors();
         EXPECT_NEAR(s.crate.position.z, 5.0f, kEps) << "the crate rides on the cart";
     }},
    {"detachActorFromActor", "detachActorFromActor(crate)", true,
     [](ScriptCommandTest& s) {
         cartToTheRight(s);
         CBraskActor::attachActor(&s.cart, &s.crate);
     },
     [](ScriptCommandTest& s) { EXPECT_EQ(s.crate.parent, &s.cart); },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(s.crate.parent, nullptr);
         EXPECT_EQ(s.cart.firstChild, nullptr);
         s.cart.position.z += 5.0f;
         s.cart.moveAttachedActors();
         EXPECT_NEAR(s.crate.position.z, 0.0f, kEps) << "the crate stays behind";
     }},
    {"breakPoint", "breakPoint", false, nothing,
     [](ScriptCommandTest&) {
         EXPECT_EQ(gScript->haltState, 0);
         EXPECT_STREQ(gGame->messageText, "");
     },
     [](ScriptCommandTest&) {
         EXPECT_EQ(gScript->haltState, 2);
         EXPECT_STREQ(gGame->messageText, "Script breakpoint reached at line 1");
         EXPECT_GT(gGame->messageTime, 0.0f);
         // The test body has already run one frame. This second one shows that the halt lasts and
         // does not merely end the first frame.
         gScript->update();
         EXPECT_FALSE(gEventList->isSet("after")) << "halted: the next frame runs nothing";
     }},
    {"changeSetFilename", "changeSetFilename(1, lowerhall)", true, nothing,
     [](ScriptCommandTest&) { EXPECT_STREQ(gMission.setNames[1], "cellar.pst"); },
     [](ScriptCommandTest&) {
         // The script names the set without an extension; the stored name has .pst, like the file
         // in the folder's models directory.
         EXPECT_STREQ(gMission.setNames[1], "lowerhall.pst");
         EXPECT_STREQ(gMission.setNames[0], "upperhall.pst");
     }},
    {"setIniInt", "setIniInt(bonusLevel, 7)", true, nothing,
     [](ScriptCommandTest&) { EXPECT_EQ(iniValue("bonusLevel"), -1) << "the check pass writes nothing"; },
     [](ScriptCommandTest&) { EXPECT_EQ(iniValue("bonusLevel"), 7); }},
    {"setCharacterHealth", "setCharacterHealth(guard, 0.25)", true,
     [](ScriptCommandTest& s) {
         // The start value 180 differs from each result expected in the health rows, so a command
         // that did nothing would show: 0.25 * 200 gives 50, -0.5 is held at 0 and 1e30 at 200.
         s.guard.maxHitPoints = 200.0f;
         s.guard.hitPoints = 180.0f;
     },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.hitPoints, 180.0f); },
     [](ScriptCommandTest& s) {
         EXPECT_FLOAT_EQ(s.guard.hitPoints, 50.0f) << "a share of the maximum";
         EXPECT_FLOAT_EQ(s.guard.maxHitPoints, 200.0f);
     }},
    {"setCharacterHealthBelowNone", "setCharacterHealth(guard, -0.5)", true,
     [](ScriptCommandTest& s) {
         s.guard.maxHitPoints = 200.0f;
         s.guard.hitPoints = 180.0f;
     },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.hitPoints, 180.0f); },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.hitPoints, 0.0f) << "no less than none"; }},
    {"setCharacterHealthAboveFull", "setCharacterHealth(guard, 1e30)", true,
     [](ScriptCommandTest& s) {
         s.guard.maxHitPoints = 200.0f;
         s.guard.hitPoints = 180.0f;
     },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.hitPoints, 180.0f); },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.hitPoints, 200.0f) << "no more than full"; }},
    {"setWalkTimeout", "setWalkTimeout(guard, 3.5)", true, nothing,
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.scriptWalkTimer, -1.0f); },
     [](ScriptCommandTest& s) { EXPECT_FLOAT_EQ(s.guard.scriptWalkTimer, 3.5f); }},
    {"snapToFace", "snapToFace(crate, cart)", true,
     [](ScriptCommandTest& s) {
         // The crate starts tilted and the cart stands 6 higher, so a pitch that followed the
         // target or a bank that was reset would show. The heading comes from the offsets 10 and
         // 10 alone.
         ScriptCommandTest::place(s.crate, {0.0f, 0.0f, 0.0f}, {0.1f, 2.0f, 0.2f});
         ScriptCommandTest::place(s.cart, {10.0f, 6.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
     },
     [](ScriptCommandTest& s) { expectAngles(s.crate, {0.1f, 2.0f, 0.2f}); },
     [](ScriptCommandTest& s) {
         // Only the heading turns: toward the cart's position, 45 degrees between +z and +x.
         expectAngles(s.crate, {0.1f, kPi / 4.0f, 0.2f});
     }},
    {"raise", "raise(flagOn(raised))", true, nothing,
     [](ScriptCommandTest&) { EXPECT_FALSE(gEventList->isSet("raised")); },
     [](ScriptCommandTest&) { EXPECT_TRUE(gEventList->isSet("raised")); }},
    {"waitFor", "waitFor(go)", false, nothing, nothing,
     [](ScriptCommandTest&) {
         // The body's update was the first frame. The condition is set only after the second, so
         // the flag in the third can come from nothing but the condition.
         gScript->update();
         EXPECT_FALSE(gEventList->isSet("after")) << "still waiting in the second frame";
         gEventList->setPersistentEvent("go", true);
         gScript->update();
         EXPECT_TRUE(gEventList->isSet("after")) << "the frame after the condition came true";
     }},
    {"rollCredits", "rollCredits()", false, nothing,
     [](ScriptCommandTest&) { EXPECT_EQ(gScript->ended, 0); },
     [](ScriptCommandTest&) {
         EXPECT_EQ(gScript->ended, 1);
         gScript->update();
         EXPECT_FALSE(gEventList->isSet("after")) << "the script stays ended";
     }},
    {"turnToFace on a plain actor", "turnToFace(crate, cart)", true, cartToTheRight,
     [](ScriptCommandTest& s) { expectAngles(s.crate, {0.0f, 0.0f, 0.0f}); },
     [](ScriptCommandTest& s) {
         // Straight at the cart's centre: a quarter turn to the right, pitched up to its middle.
         expectAngles(s.crate, {-std::atan2(4.0f, 20.0f), kPi / 2.0f, 0.0f});
     }},
    {"turnToFace on a plain actor at 90 degrees a second", "turnToFace(crate, cart, 90)", true, cartToTheRight,
     [](ScriptCommandTest& s) { expectAngles(s.crate, {0.0f, 0.0f, 0.0f}); },
     [](ScriptCommandTest& s) {
         // One execution in a 0.4 s frame turns each angle by at most 36 degrees.
         expectAngles(s.crate, {-std::atan2(4.0f, 20.0f), kPi / 5.0f, 0.0f});
     }},
    {"setMouth", "setMouth(guard, 3, 0.5)", true, nothing,
     [](ScriptCommandTest& s) {
         EXPECT_EQ(s.guard.mouthFrame, 0);
         EXPECT_FLOAT_EQ(s.guard.mouthBlendDuration, 0.0f);
     },
     [](ScriptCommandTest& s) {
         EXPECT_EQ(s.guard.mouthFrame, 3);
         EXPECT_FLOAT_EQ(s.guard.mouthBlendDuration, 0.5f);
     }},
};

TEST_P(ScriptCommandTest, TakesEffectOnlyWhenRun) {
    const SCommandRow& row = std::get<0>(GetParam());
    const EScriptMode mode = std::get<1>(GetParam());
    // The scene is arranged before the script is loaded, so the script meets the finished scene
    // from its first line.
    row.arrange(*this);
    load(std::string(row.line) + "\nflagOn(after)\nidle\nend\n");
    if (mode == EScriptMode::check) {
        // Four empty strings for the four lines of the script: the command, flagOn, idle and end
        // each have to check without an error.
        EXPECT_EQ(checkPass(), (std::vector<std::string>{"", "", "", ""}));
        EXPECT_FALSE(gEventList->isSet("after")) << "the check pass changes nothing";
        row.expectChecked(*this);
    } else {
        gScript->update();
        // The message is evaluated only when the expectation fails, so front is not called on an
        // empty list.
        EXPECT_TRUE(gBoxes.empty()) << gBoxes.front();
        EXPECT_EQ(gEventList->isSet("after"), row.goesOn);
        row.expectRun(*this);
    }
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<SCommandRow, EScriptMode>>& info) {
    std::string name = std::get<0>(info.param).name;
    // GoogleTest allows only letters, digits and underscores in parameter names.
    // "allowHeroControls false" becomes allowHeroControls_false_run, so the names of two rows must
    // still differ after this replacement.
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name + (std::get<1>(info.param) == EScriptMode::check ? "_checked" : "_run");
}

INSTANTIATE_TEST_SUITE_P(Commands, ScriptCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(EScriptMode::check, EScriptMode::run)),
                         rowName);

}  // namespace
