// Scripts: keywords, loading, branches, waits, gosubs, run errors and the check pass.
#include "core/actors/script.h"

#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/motion.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/door.h"
#include "core/world/set.h"
#include "support/CInStreamMemory.h"
#include "tools/script/scriptwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using scriptwriter::EDamage;

namespace {

// A motion list of two gestures.
class TestGestureList : public CMotionList {
public:
    // The motions are stored by value here and handed out as pointers into this array, so the list
    // has to outlive any model instance that refers to it.
    SMotion motions[2];
    TestGestureList() {
        std::snprintf(motions[0].name, sizeof motions[0].name, "%s", "wave");
        std::snprintf(motions[1].name, sizeof motions[1].name, "%s", "bow");
    }
    int32_t getMotionCount() override { return 2; }
    // The index is not range-checked, so callers must stay within 0 and getMotionCount() - 1.
    SMotion* motion(const int32_t index) override { return &motions[index]; }
};

// Records the script's calls.
class TestScriptCharacter : public CCharacter {
public:
    int32_t state = 0;
    // One text entry per recorded call, the method's short word followed by its arguments. Tests
    // compare the whole vector, so the order of calls, repeated calls and unexpected extra calls
    // all count.
    std::vector<std::string> calls;
    bool doorCleared = false;
    // Set by giveModel: a model "guardModel" with the parts head, armL and armR.
    std::unique_ptr<CDeformableModel> model;
    // Handed out as both motion controller and model instance, but only once giveModel has run.
    // Until then both getters return null, which is how a character without a model is tested.
    CDeformableModelInstance instance;
    TestGestureList gestures;
    bool hasModel = false;
    // The order of the names fixes the part indices that show up in the severPart log: head is 0,
    // armL is 1 and armR is 2, so "sever 2 1 0" means armR.
    void giveModel() {
        model = std::make_unique<CDeformableModel>();
        model->partCount = 3;
        const char* const names[] = {"head", "armL", "armR"};
        for (int32_t i = 0; i < 3; ++i) {
            std::snprintf(model->parts[i].name, sizeof model->parts[i].name, "%s", names[i]);
        }
        // The instance is left with raw pointers to members of this same object. A copy of the
        // character would still point at the first one's model and gestures, so it must stay in
        // place.
        instance.setModelName("guardModel");
        instance.modelPtr = model.get();
        instance.motionList = &gestures;
        hasModel = true;
    }
    CMotionController* getMotionController() override { return hasModel ? &instance : nullptr; }
    CDeformableModelInstance* getModelInstance() override { return hasModel ? &instance : nullptr; }
    bool severPart(CBodyPart*, const int32_t part, const int32_t flag, const int32_t recurse) override {
        calls.push_back("sever " + std::to_string(part) + " " + std::to_string(flag) + " " + std::to_string(recurse));
        return true;
    }
    bool startGesture(const char* const name) override {
        calls.push_back(std::string("gesture ") + name);
        return true;
    }
    int32_t deathState() override { return state; }
    // Distance is cut to a whole number and limit is reduced to 1 when it is above 1e9, meaning
    // practically unlimited, and to 0 otherwise. walkTo(guard, other, 3) therefore logs "follow
    // other 3 1", and a null target logs as "none".
    void setFollowTarget(CBraskActor* target, float distance, float limit) override {
        calls.push_back("follow " + std::string(target ? target->name : "none") + " " +
                        std::to_string(static_cast<int>(distance)) + " " + std::to_string(limit > 1e9f));
    }
    void setDoorToOpen(CBraskActor* door) override { calls.push_back(std::string("door ") + door->name); }
    bool isDoorCleared() override { return doorCleared; }
    // The third argument is left out of the log, so tests using this double say nothing about the
    // duration passed on.
    void setEyes(int32_t eye, int32_t frame, float) override {
        calls.push_back("eye " + std::to_string(eye) + " " + std::to_string(frame));
    }
    void setLookAtTarget(CBraskActor* target) override {
        calls.push_back("look " + std::string(target ? target->name : "none"));
    }
};

class TestScriptHero : public CMainCharacter {
public:
    std::vector<bool> holsters;
    void holsterWeapon(bool holster) override { holsters.push_back(holster); }
};

class TestScriptEnemy : public CEnemy {};

class TestScriptWeapon : public CWeapon {
public:
    int32_t shots = 0;
    bool fire() override {
        ++shots;
        return true;
    }
};

class TestScriptPlatform : public CPlatform {
public:
    std::vector<std::string> moves;
    // std::to_string writes six decimals and the first four characters are kept: 0.5 and 2 become
    // "0.500000" and "2.000000", then "0.50 2.00". Values of 10 or more would lose a decimal.
    void moveTo(const float position, const float rate) override {
        moves.push_back(std::to_string(position).substr(0, 4) + " " + std::to_string(rate).substr(0, 4));
    }
};


// Collected in a global because setScriptBox takes a plain function, which cannot carry a pointer
// to the fixture. SetUp empties it, and a test that runs several scripts has to empty it between
// them.
std::vector<std::string> boxes;

// The kind goes in front of the text so that tests can tell boxes apart, as in "0:" for a debug
// message and "2:" for a gtfo.
void recordBox(const int32_t kind, const char* const text) {
    boxes.push_back(std::to_string(kind) + ":" + text);
}

// A small mission (a character "guard") and the interpreter loaded from script source.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        *gEventList = CEventList();
        // The copy must be taken before the first write to gGame below, since TearDown puts it
        // back to undo that write and whatever the scripts changed.
        savedGame = *gGame;
        // Timing tests rely on this step: a wait of 1 is still open after two updates (0.8) and
        // ends in the third (1.2).
        gGame->frameStep = 0.4f;
        boxes.clear();
        setScriptBox(recordBox);
        // The guard is registered by hand and not through add, so it is missing from the added
        // list and TearDown has to remove it separately.
        std::snprintf(guard.name, sizeof guard.name, "%s", "guard");
        gMission.addActor(&guard);
        gSet->actors[gSet->actorCount++] = &guard;
        add(other, "other");
        add(hero, "kessa");
        add(wolf, "wolf");
        add(door, "door1");
        add(gun, "gun");
        add(lift, "lift");
        add(trigger, "trigger1");
        add(lamp, "lamp");
    }
    // Registers the actor with both the mission and the set and remembers it for TearDown. The
    // name is written first, and snprintf cuts it to the actor's buffer if it is too long.
    void add(CBraskActor& actor, const char* name) {
        std::snprintf(actor.name, sizeof actor.name, "%s", name);
        gMission.addActor(&actor);
        gSet->actors[gSet->actorCount++] = &actor;
        added.push_back(&actor);
    }
    // The actors are members of the fixture and are destroyed after this returns, so the global
    // mission, set, hero slot and box hook must let go of them here. Otherwise the next test would
    // meet dangling pointers.
    void TearDown() override {
        gScript->clear();
        gScript->restart();
        gMission.removeActor(&guard);
        for (CBraskActor* actor : added) {
            gMission.removeActor(actor);
        }
        // Resetting the count is enough to empty the set. The old pointers stay in the array
        // beyond the count until the next SetUp overwrites them.
        gSet->actorCount = 0;
        gHeroes[0] = nullptr;
        setScriptBox(nullptr);
        *gGame = savedGame;
        // Put back here as well as in check, so a test that leaves early cannot leave the next one
        // in check mode.
        gScriptCheckMode = 0;
    }
    // Compiles the source to the binary format and sends it through the real loader, so each test
    // also exercises loadBinary. The restart resets game state such as the ambient sound, so
    // anything a test wants in place for the run must be set after this call.
    void load(const std::string& source) {
        bytes = scriptwriter::compile(source);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gScript->loadBinary(in);
        gScript->restart();
    }
    // The error text of each line in the check pass ("" for none).
    std::vector<std::string> check(const std::string& source) {
        load(source);
        std::vector<std::string> errors;
        // Switched on only after loading and off again before returning, so a later load and
        // update in the same test is a normal run.
        gScriptCheckMode = 1;
        for (int32_t i = 0; i < gScript->lineCount; ++i) {
            // Placing the instruction pointer by hand visits every line once in file order,
            // whatever the branches, gotos or waits would do. Going in order matters, because
            // syntaxCheckOff on one line affects the lines after it.
            gScript->nextCmd = i;
            float t = 0.25f;
            // A result of -1 marks a refused line. The text is copied at once, because the next
            // failing line reports through the same global.
            errors.push_back(gScript->step(t) == -1 ? gScriptErrorText : "");
        }
        gScriptCheckMode = 0;
        return errors;
    }
    // The error of the first step in run mode that fails, "" when none within the steps.
    std::string runError(const std::string& source, const int32_t frames = 3) {
        load(source);
        for (int32_t i = 0; i < frames; ++i) {
            gScript->update();
        }
        return boxes.empty() ? "" : boxes.front();
    }

    CGame savedGame;
    TestScriptCharacter guard;
    TestScriptCharacter other;
    TestScriptHero hero;
    TestScriptEnemy wolf;
    CDoor door;
    TestScriptWeapon gun;
    TestScriptPlatform lift;
    CTrigger trigger;
    CSpotLight lamp;
    std::vector<CBraskActor*> added;
    std::string bytes;
};

// The character after the keyword decides. "waitFor" and "wait2" go on with a letter or digit and
// fail, while '(', a space, the end of the text and even '_' close the word, so "flagOn_x"
// matches. "wai" is shorter than its keyword and fails.
TEST(ScriptKeyword, MatchesCaseInsensitivePrefixNotFollowedByLetterOrDigit) {
    struct SCase {
        const char* text;
        const char* keyword;
        bool match;
    } cases[] = {
        {"WAIT(1)", "wait", true},  {"waitFor(x)", "wait", false}, {"flagOn_x", "flagOn", true},
        {"wait2", "wait", false},   {"end", "end", true},          {"wai", "wait", false},
        {"idle ", "idle", true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(matchScriptKeyword(c.text, c.keyword), c.match) << c.text << " / " << c.keyword;
    }
}

TEST(ScriptWriter, DropsBlankAndCommentLinesAndKeepsSourceNumbers) {
    const auto lines = scriptwriter::parseSource("  wait(1)  \n\n// note\n# note\n:here\r\n{\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "wait(1)");
    EXPECT_EQ(lines[0].sourceLine, 1);
    EXPECT_EQ(lines[1].text, ":here");
    EXPECT_EQ(lines[1].sourceLine, 5);
    EXPECT_EQ(lines[2].sourceLine, 6);
}

TEST_F(ScriptTest, LoadBinaryReadsTextsAndSourceLines) {
    load("idle\n\n:a\nend\n");
    ASSERT_EQ(gScript->lineCount, 3);
    EXPECT_STREQ(gScript->lines[1].text, ":a");
    EXPECT_EQ(gScript->lines[2].sourceLine, 4);
    EXPECT_EQ(gScript->lines[2].jumpTarget, 0);
}

using ScriptDeathTest = ScriptTest;

TEST_F(ScriptDeathTest, DamagedFilesAreFatal) {
    struct SCase {
        EDamage damage;
        const char* message;
    } cases[] = {
        {EDamage::badVersion, "bad version"},   {EDamage::sizeTooSmall, "corrupt"},
        {EDamage::sizeTooLarge, "corrupt"},     {EDamage::noFinalNul, "corrupt"},
        {EDamage::countTooLarge, "corrupt"},    {EDamage::negativeCount, "corrupt"},
        {EDamage::truncated, "corrupt"},
    };
    for (const SCase& c : cases) {
        const std::string data = scriptwriter::compile("wait(1)\nend\n", c.damage);
        // The statement runs in a child process, so the loader's exit does not end the test
        // program. The exit(0) after the load is reached only if the damaged data was accepted,
        // and then the expected code 1 is not met.
        EXPECT_EXIT(
            {
                CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
                gScript->loadBinary(in);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), std::string("CScript::loadBinary - ") + c.message)
            << static_cast<int>(c.damage);
    }
}

TEST_F(ScriptTest, FindEndOfCommandFollowsItsRules) {
    // Indices for the calls below: 0 if, 1 {, 2 idle, 3 }, 4 else, 5 idle, 6 end. The result is
    // the index of the first line after the command, and the second argument chooses whether a
    // following else is counted in.
    load("if(true)\n{\nidle\n}\nelse\nidle\nend\n");
    EXPECT_EQ(gScript->findEndOfCommand(1, false), 4);  // the block
    EXPECT_EQ(gScript->findEndOfCommand(5, false), 6);  // one line
    EXPECT_EQ(gScript->findEndOfCommand(1, true), 6);   // the block and the else bound to it
    EXPECT_EQ(gScript->findEndOfCommand(0, false), 6);  // an "if" takes its command's else along
    load("if(true)\n");
    // Index 1 lies past the only line, so there is no command to measure and the result is -1. An
    // if or else on the last line runs into the same situation.
    EXPECT_EQ(gScript->findEndOfCommand(1, false), -1);
}

TEST_F(ScriptTest, IfBlockAndElseRunOnlyTheirBranch) {
    for (const bool value : {true, false}) {
        // Flags outlive a load, so without this the inBlock flag set in the first pass would still
        // be set in the second, where the block must be skipped.
        gEventList->clearMissionState();
        load(std::string("if(") + (value ? "true" : "false") +
             ")\n{\nflagOn(inBlock)\n}\nelse\nflagOn(inElse)\nidle\nend\n");
        gScript->update();
        EXPECT_EQ(gEventList->isSet("inBlock"), value);
        EXPECT_EQ(gEventList->isSet("inElse"), !value);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

TEST_F(ScriptTest, WaitHandsLeftoverTimeToTheNextCommands) {
    load("wait(1)\nflagOn(done)\nidle\nend\n");
    gScript->update();
    gScript->update();
    EXPECT_FALSE(gEventList->isSet("done"));
    EXPECT_EQ(gScript->nextCmd, 0);
    gScript->update();  // 1.2 s: the wait ends with 0.2 s over
    EXPECT_TRUE(gEventList->isSet("done"));
    // The idle at index 2 ends the update after the pointer has moved past it, which leaves
    // nextCmd on the "end" line, index 3.
    EXPECT_EQ(gScript->nextCmd, 3);
}

TEST_F(ScriptTest, GosubReturnAndGotoBranch) {
    load("gosub sub\nflagOn(back)\ngoto done\n:sub\nflagOn(inSub)\nreturn\n:done\nidle\nend\n");
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("inSub"));
    EXPECT_TRUE(gEventList->isSet("back"));
    EXPECT_TRUE(boxes.empty());
    // The resolved target is kept on the jumping line as an index and points at the label line
    // itself: ":sub" is the fourth line, so 3.
    EXPECT_EQ(gScript->lines[0].jumpTarget, 3);
}

// Each script is run for a single update. The last groups differ finely: with "if(false)" and
// "idle" the skip works and the run then falls off the end, while with "if(false)" alone there is
// nothing to skip. A bare "else" reached in sequence also tries to skip the command after it.
TEST_F(ScriptTest, RunErrorsHaltTheScriptWithTheBoxText) {
    struct SCase {
        const char* source;
        const char* message;
    } cases[] = {
        {"flagOn(a)\n", "Overrun past the end of the script."},
        {"return\nend\n", "Return without gosub detected on script line 1."},
        {"goto nowhere\nend\n", "Undefined label nowhere used in goto statement on line 1"},
        {"frobnicate(1)\nend\n", "Unknown command on line 1: frobnicate(1)"},
        {"if(true) end\nend\n", "Extra characters \"end\" on line 1"},
        {"wait(-1)\nend\n", "Error parsing time value on wait statament"},
        {"wait 1\nend\n", "Error parsing time value on wait statament"},
        {"wait(nan)\nend\n", "Error parsing time value on wait statament"},
        {"wait(inf)\nend\n", "Error parsing time value on wait statament"},
        {"setCharacterHealth(guard, nan)\nend\n", "Error parsing setCharacterHealth parms"},
        {"setCharacterHealth(guard, -inf)\nend\n", "Error parsing setCharacterHealth parms"},
        {"debug(x\nend\n", "Can't find closing parenthesis"},
        {"setTimeFactor(4.01)\nend\n", "Invalid time factor 4.01"},
        {"setTimeFactor(0)\nend\n", "Invalid time factor 0"},
        {"setTimeFactor(1, 100)\nend\n", "setTimeFactor rampTime of 100 is no bueno"},
        {"movePlatform(p, 1.5, 0)\nend\n", "Paramater must be in range 0.0 .. 1.0"},
        {"movePlatform(p, 1.0, 0)\nend\n", "Invalid movement rate 0.000000"},
        {"chainToMission(../x)\nend\n", "Invalid mission name '../x'"},
        {"queueVideo(a b;rm)\nend\n", "Invalid video name 'a b;rm'"},
        {"if(false)\nidle\n", "Overrun past the end of the script."},
        {"if(false)\n", "Can't skip next command after if statement on line 1"},
        {"else\n", "Can't skip next command after else statement on line 1"},
        {"dismember(guard, head arm, 1, 2)\nend\n", "Error parsing dismember command parms near ', 1, 2)'"},
    };
    for (const SCase& c : cases) {
        boxes.clear();
        // Cleared by hand so that the check for 2 below proves this script halted, not an earlier
        // one in the table.
        gScript->haltState = 0;
        const std::string box = runError(c.source, 1);
        EXPECT_NE(box.find(std::string("What's wrong: ") + c.message), std::string::npos)
            << c.source << " gave " << box;
        EXPECT_EQ(gScript->haltState, 2) << c.source;
    }
}

TEST_F(ScriptTest, NinthNestedGosubWritesStackTxtAndHalts) {
    std::string source;
    for (int i = 0; i < 9; ++i) {
        source += ":l" + std::to_string(i) + "\ngosub l" + std::to_string(i + 1) + "\n";
    }
    source += ":l9\nidle\nend\n";
    runError(source, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Call stack overflow detected on script line 18."), std::string::npos) << boxes[0];
    // Deletes the stack dump from the working directory so that test runs leave nothing behind.
    std::remove("stack.txt");
}

TEST_F(ScriptTest, EndlessLoopWarnsOncePerRestart) {
    // There is no idle or wait in the loop, so an update can only return because the interpreter
    // breaks off by itself. The second update adds no box, and the restart allows the warning to
    // appear again.
    load(":top\nflagOn(x)\ngoto top\n");
    gScript->update();
    gScript->update();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("!WARNING!  Infinite loop detected in script at line "), std::string::npos);
    gScript->restart();
    gScript->update();
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ScriptTest, CheckPassReportsEachFaultyLine) {
    const auto errors = check(
        "flagOn(a)\n:bad-label\n:ok\n:ok\ndebug\nfoo\nsyntaxCheckOff\nfoo\nsyntaxCheckOn\nif(nonsense(\nelse\n"
        "setSkipLabel(nowhere)\nwait(1)\nend\n");
    ASSERT_EQ(errors.size(), 14u);
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "Invalid label \"bad-label\" on line");
    EXPECT_EQ(errors[2], "");
    EXPECT_EQ(errors[3], "Duplicate label ok on lines 4 and 3");
    EXPECT_EQ(errors[4], "No opening parenthesis");
    EXPECT_EQ(errors[5], "Unknown command on line 6: foo");
    EXPECT_EQ(errors[7], "") << "skipped while checking is off";
    EXPECT_EQ(errors[9], "Can't find closing parenthesis");
    EXPECT_EQ(errors[11], "Undefined label 'nowhere'");
    EXPECT_EQ(errors[12], "");
    EXPECT_EQ(gEventList->isSet("a"), false) << "the check pass changes nothing";
}

// The check pass refuses the same waits and health shares as a run: no finite number, or a wait
// below none; none and full are the ends of a health share, and a wait of none is allowed.
TEST_F(ScriptTest, CheckPassRefusesNumbersThatAreNotFinite) {
    struct SCase {
        const char* line;
        const char* error;
    } cases[] = {
        {"wait(nan)", "Error parsing time value on wait statament"},
        {"wait(-inf)", "Error parsing time value on wait statament"},
        {"wait(infinity)", "Error parsing time value on wait statament"},
        {"wait(1e39)", "Error parsing time value on wait statament"},
        {"wait(-0.5)", "Error parsing time value on wait statament"},
        {"wait(0)", ""},
        {"wait(2.5)", ""},
        {"setCharacterHealth(guard, NAN)", "Error parsing setCharacterHealth parms"},
        {"setCharacterHealth(guard, inf)", "Error parsing setCharacterHealth parms"},
        {"setCharacterHealth(guard, -1e39)", "Error parsing setCharacterHealth parms"},
        {"setCharacterHealth(@nobody, nan)", "Error parsing setCharacterHealth parms"},
        {"setWalkTimeout(guard, nan)", "Error parsing setWalkTimeout parms"},
        {"setWalkTimeout(guard, inf)", "Error parsing setWalkTimeout parms"},
        {"setDeathAltitude(-inf)", "Error parsing setDeathAltitude parms"},
        {"movePlatform(lift, 0.5, inf)", "Error parsing movePlatform command parms"},
        {"setWalkTimeout(guard, 3)", ""},
        {"setDeathAltitude(-40)", ""},
        {"setCharacterHealth(guard, 0)", ""},
        {"setCharacterHealth(guard, 1)", ""},
    };
    // 1e39 is in the table because it is beyond the largest float, about 3.4e38, and so is no
    // finite number although it reads like one. The line for @nobody shows that a bad number is
    // reported even where the unbound variable would make the command do nothing.
    for (const SCase& c : cases) {
        const auto errors = check(std::string(c.line) + "\n");
        // A script of one line without "end" gives just one result, since the pass steps lines
        // singly and cannot overrun.
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0], c.error) << c.line;
    }
}

TEST_F(ScriptTest, InitSectionRunsThroughItsWaits) {
    load("flagOn(before)\n:initSection\nwait(2)\nflagOn(inInit)\n:initSectionEnd\nidle\nend\n");
    // One call runs everything between the two labels, passing the wait of 2 without any update.
    // Lines outside are left alone, so "before" stays unset, and the pointer is back at 0 for the
    // normal run.
    gScript->runInitSection();
    EXPECT_TRUE(gEventList->isSet("inInit"));
    EXPECT_FALSE(gEventList->isSet("before"));
    EXPECT_EQ(gScript->nextCmd, 0);
}

TEST_F(ScriptDeathTest, InitSectionWithoutItsEndIsFatal) {
    EXPECT_EXIT(
        {
            load(":initSection\nidle\nend\n");
            gScript->runInitSection();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "no \"initSectionEnd\" label");
}

TEST_F(ScriptTest, SkipCinematicJumpsToTheSkipLabel) {
    load("setSkipLabel(skip)\nletterboxOn\n:skip\nflagOn(skipped)\nend\n");
    // No update has run, so neither the skip label nor the letterbox is in effect and there is
    // nothing to skip. The next lines set both by hand, with 2 being the index of ":skip".
    EXPECT_EQ(gScript->skipCinematic(), 0);
    gScript->skipLabelLine = 2;
    gGame->letterboxMode = 1;
    EXPECT_EQ(gScript->skipCinematic(), 1);
    EXPECT_TRUE(gEventList->isSet("skipped"));
    // The skip does more than move the pointer: it also runs the commands from the label onward,
    // here as far as "end".
    EXPECT_EQ(gScript->ended, 1);
}

TEST_F(ScriptTest, MissingScriptFileLeavesAnEmptyScript) {
    load("idle\nend\n");
    // This is the interpreter's own load from a file, not the fixture's helper. It returns 1 on
    // failure, and the script loaded before is dropped rather than kept running.
    EXPECT_EQ(gScript->load("no_such_level.scr"), 1);
    EXPECT_EQ(gScript->lineCount, 0);
}

TEST_F(ScriptTest, EmptyScriptDoesNothing) {
    // A script with no lines is treated as nothing to do, unlike one with lines but no "end",
    // which overruns and halts.
    gScript->clear();
    gScript->update();
    gScript->precache();
    gScript->runInitSection();
    EXPECT_EQ(gScript->skipCinematic(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptTest, CommandsActOnTheGameAndActorVariables) {
    load("allowHeroDamage(false)\nallowEnemyAttack(false)\nsetActorVariable(@who, guard)\nsetDeathAltitude( -5 )\n"
         "debug( hello )\ngtfo(bye)\nend\n");
    gScript->update();
    EXPECT_EQ(gGame->allowDamageFlag, 0);
    EXPECT_EQ(gGame->allowEnemyAttackFlag, 0);
    EXPECT_EQ(gEventList->getActorVariable("@who"), &guard);
    EXPECT_FLOAT_EQ(gMission.deathAltitude, -5.0f);
    ASSERT_EQ(boxes.size(), 2u);
    // Spaces around an argument are trimmed: "debug( hello )" shows "hello", just as " -5 " above
    // is read as -5.
    EXPECT_EQ(boxes[0], "0:Script debug message at line 5:\nhello");
    EXPECT_EQ(boxes[1], "2:Script GTFO at line 6:\nbye\nTerminating mission.");
    EXPECT_EQ(gScript->ended, 1);
    gScript->restart();
    EXPECT_EQ(gGame->allowDamageFlag, 1);
    // The saved copy in the fixture covers gGame only, so this value in the mission is set back by
    // hand.
    gMission.deathAltitude = -999.9f;
}

TEST_F(ScriptTest, ActorVariableNamesAreLimitedTo29Characters) {
    // The limit counts the '@': 28 letters make 29 characters and pass, 29 letters make 30 and are
    // refused. At least one character must follow the '@', and a hyphen is not allowed.
    EXPECT_EQ(validateActorVariableName(("@" + std::string(28, 'a')).c_str()), 1);
    EXPECT_EQ(validateActorVariableName(("@" + std::string(29, 'a')).c_str()), 0);
    EXPECT_EQ(validateActorVariableName("@"), 0);
    EXPECT_EQ(validateActorVariableName("who"), 0);
    EXPECT_EQ(validateActorVariableName("@a-b"), 0);
}

TEST_F(ScriptTest, AmbientCommandSetsTheAmbientLoopAndARestartClearsIt) {
    // Emptied first because SetUp does not touch gSound, and a leftover string would spoil the
    // check that loading alone sets nothing.
    gSound.setAmbientSound("");
    load("setAmbientSound(wind?.wav @ 0.5)\nend\n");
    EXPECT_STREQ(gSound.ambientString, "") << "not while the script is read";
    gScript->update();
    EXPECT_STREQ(gSound.ambientString, "wind?.wav @ 0.5");
    gScript->restart();
    EXPECT_STREQ(gSound.ambientString, "");
}

TEST_F(ScriptTest, UnboundVariableMakesTheCommandANoOp) {
    load("setActorVariable(@a, @unbound)\nflagOn(after)\nidle\nend\n");
    // A variable that was never bound is a normal case, not an error: no box appears, the actor
    // command is dropped and the script carries on to the flag.
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(gEventList->isSet("after"));
}

TEST_F(ScriptTest, LongLinesAndArgumentsFailCleanly) {
    // Far longer than any sensible argument or line, to show that an overlong text ends in an
    // ordinary error box. The three scripts place it in an argument, a variable name and a command
    // word.
    const std::string huge(5000, 'x');
    EXPECT_NE(runError("debug(" + huge + ")\nend\n", 1).find("Argument too long"), std::string::npos);
    boxes.clear();
    gScript->haltState = 0;
    EXPECT_NE(runError("setActorVariable(@" + huge + ", guard)\nend\n", 1).find("What's wrong: "), std::string::npos);
    boxes.clear();
    gScript->haltState = 0;
    EXPECT_NE(runError(huge + "\nend\n", 1).find("Unknown command on line 1"), std::string::npos);
}

TEST_F(ScriptTest, CharacterCommandsCallTheirCharacters) {
    load("walkTo(guard, other, 3)\ncancelWalkTo(ALL)\nsetEyes(guard, 2, 5, 0.5)\nlookAt(guard, other)\nlookAt(guard)\n"
         "idle\nend\n");
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // setEyes gives one call per eye, with 2 going to eye 0 and 5 to eye 1. Cancelling a walk is a
    // follow call with no target, distance 0 and limit 0, and lookAt without a second actor clears
    // the target.
    const std::vector<std::string> expected = {"follow other 3 1", "follow none 0 0", "eye 0 2", "eye 1 5",
                                               "look other", "look none"};
    EXPECT_EQ(guard.calls, expected);
    EXPECT_EQ(other.calls, std::vector<std::string>{"follow none 0 0"}) << "\"all\" stops every character";
}

TEST_F(ScriptTest, OpenDoorLastsAtLeastTwoFrames) {
    load("openDoor(guard, door1)\nflagOn(through)\nidle\nend\n");
    // The door counts as cleared from the start, so the first update stopping at openDoor shows
    // that the command does not finish in the frame that begins it.
    guard.doorCleared = true;
    gScript->update();
    EXPECT_EQ(guard.calls, std::vector<std::string>{"door door1"});
    EXPECT_FALSE(gEventList->isSet("through"));
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("through"));
    // The timer is back at -1 once the command is over, so the next command that uses it starts
    // afresh.
    EXPECT_FLOAT_EQ(gScript->cmdTimer, -1.0f);
}

TEST_F(ScriptTest, HolsterSetVictimAndHero) {
    gHeroes[0] = &hero;
    // The '$' reaches the actor in gHeroes[0], and leaving out the second argument means true. The
    // idles split the script into three updates so that each state of the victim and hero can be
    // seen before the next command changes it.
    load("holsterWeapon($)\nholsterWeapon(kessa, false)\nsetVictim(wolf, guard)\nidle\nsetVictim(wolf, DISABLE)\n"
         "idle\nsetHero(guard)\nidle\nend\n");
    gScript->update();
    EXPECT_EQ(hero.holsters, (std::vector<bool>{true, false}));
    EXPECT_EQ(wolf.scriptVictim, &guard);
    gScript->update();
    EXPECT_EQ(wolf.scriptVictim, kNoVictim);
    gScript->update();
    EXPECT_EQ(gHeroes[0], &guard);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ScriptTest, EliminateOfficerFindsItsTagAndGesturesNeedACharacter) {
    // Slot 4 is used so that the lookup has to search past the first entries. The script spells
    // the tag in capitals, so the match must ignore case. Restoring gGame in TearDown removes the
    // tag again.
    std::snprintf(gGame->officerTags[4], CGame::kOfficerTagSize, "%s", "baron");
    guard.giveModel();
    const auto errors = check("eliminateOfficer(BARON, true)\neliminateOfficer(duke, true)\ngesture(guard, wave, 2)\n"
                              "gesture(door1, wave)\ngesture(guard, wave\ngesture(guard, dance)\ngesture(other, wave)\n");
    const std::vector<std::string> expected = {
        "", "No such target officer tag 'duke'", "",
        "Actor \"door1\" is of type CDoor, this command requires an actor of type CCharacter.",
        "Error parsing gesture command parms - eating last paren",
        "Gesture name dance is not valid for actor guard, model guardModel",
        "Gesture name wave is not valid for actor other, model (none)"};
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(guard.calls.empty()) << "the check pass starts no gesture";
}

TEST_F(ScriptTest, GestureStartsWhenTheLineRuns) {
    guard.giveModel();
    load("gesture(guard, BOW, 3)\nidle\nend\n");
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The name is matched without regard to case, since the list holds "bow", but is passed on as
    // the script wrote it. The third argument ends up in gestureLoop.
    EXPECT_EQ(guard.calls, std::vector<std::string>{"gesture BOW"});
    EXPECT_EQ(guard.gestureLoop, 3);
}

TEST_F(ScriptTest, DismemberSeversEachNamedPartOnce) {
    guard.giveModel();
    // The second "head" in the list is dropped, so two calls come from three names, in the order
    // written. The first idle ends the update, which lets the log be cleared before the form with
    // four numbers runs.
    load("dismember(guard, head armR head)\nidle\ndismember(guard, armL, 0, 5, 0, 30)\nidle\nend\n");
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(guard.calls, (std::vector<std::string>{"sever 0 1 0", "sever 2 1 0"}));
    guard.calls.clear();
    gScript->update();
    EXPECT_EQ(guard.calls, std::vector<std::string>{"sever 1 1 0"});
}

TEST_F(ScriptTest, DismemberWithAPartTheModelLacksSeversNothing) {
    guard.giveModel();
    const std::string box = runError("dismember(guard, head tail)\nend\n", 1);
    EXPECT_NE(box.find("What's wrong: Character guard model guardModel does not have a part 'tail'"),
              std::string::npos)
        << box;
    // "head" exists and comes before the unknown "tail", yet it is not severed: all names have to
    // resolve before the first part is touched.
    EXPECT_TRUE(guard.calls.empty());
    boxes.clear();
    gScript->haltState = 0;
    // With an unbound actor there is no model to look the names up in, so even "tail" raises no
    // error.
    EXPECT_EQ(runError("dismember(@nobody, head tail, 1, 2, 3, 4)\nidle\nend\n", 1), "") << "unbound: no effect";
}

TEST_F(ScriptTest, WeaponTriggerPlatformAndSpotLightCommandsActOnlyWhenRun) {
    trigger.triggeringActor = &guard;
    const std::string source =
        "fireweapon(gun)\ngetTriggerActor(@who, trigger1)\nmovePlatform(lift, 0.5, 2)\nturnToFace(lamp, guard)\n"
        "idle\nend\n";
    // The check comes before the run on purpose: the counts of zero below then prove that checking
    // has no effect. The same source is loaded again afterwards for the real run.
    const auto errors = check(source);
    EXPECT_EQ(errors, std::vector<std::string>(6, ""));
    EXPECT_EQ(gun.shots, 0);
    EXPECT_TRUE(lift.moves.empty());
    EXPECT_EQ(lamp.trackedActor.get(), nullptr);
    load(source);
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(gun.shots, 1);
    EXPECT_EQ(gEventList->getActorVariable("@who"), &guard);
    EXPECT_EQ(lift.moves, std::vector<std::string>{"0.50 2.00"});
    EXPECT_EQ(lamp.trackedActor.get(), &guard);
    EXPECT_EQ(check("turnToFace(lamp, guard, 30)\nfireweapon(lift)\n"),
              (std::vector<std::string>{
                  "turnToFace maxDegPerSec parm not allowed for characters",
                  "Actor \"lift\" is of type CPlatform, this command requires an actor of type CWeapon."}));
}

TEST_F(ScriptTest, SetHeroMovesThePlayerWordAndControlRecord) {
    gHeroes[0] = &hero;
    // Sets up the links of a player in control: index 0, a pointer to the control record, and the
    // record's pointer back. setHero has to move them together, or two characters would claim the
    // same controls.
    hero.playerIndex = 0;
    hero.playerControl = &gGame->playerControl;
    gGame->playerControl.character = &hero;
    load("setHero(guard)\nidle\nend\n");
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(gHeroes[0], &guard);
    EXPECT_EQ(hero.playerIndex, -1);
    EXPECT_EQ(hero.playerControl, nullptr);
    EXPECT_EQ(guard.playerIndex, 0);
    EXPECT_EQ(guard.playerControl, &gGame->playerControl);
    EXPECT_EQ(gGame->playerControl.character, &guard);
}

TEST_F(ScriptDeathTest, InvalidInstructionPointerIsFatal) {
    // Two lines give the valid indices 0 and 1, so these are the nearest values outside on either
    // side.
    for (const int32_t bad : {-1, 2}) {
        EXPECT_EXIT(
            {
                load("idle\nend\n");
                gScript->nextCmd = bad;
                float t = 0.25f;
                gScript->step(t);
            },
            ::testing::ExitedWithCode(1), "CScript::step - Invalid instruction pointer!")
            << bad;
    }
}

TEST_F(ScriptDeathTest, InitSectionThatNeverEndsIsFatal) {
    // In a normal update the same kind of loop only raises a warning, but the init section has to
    // finish within one call, so here it ends the program.
    EXPECT_EXIT(
        {
            load(":initSection\n:top\nflagOn(x)\ngoto top\n:initSectionEnd\nend\n");
            gScript->runInitSection();
        },
        ::testing::ExitedWithCode(1), "Infinite loop detected in initSection.");
}

TEST_F(ScriptDeathTest, SkippingIntoALoopIsFatal) {
    EXPECT_EXIT(
        {
            load("setSkipLabel(skip)\nidle\n:skip\nflagOn(x)\ngoto skip\nend\n");
            gScript->skipLabelLine = 2;
            gGame->letterboxMode = 1;
            gScript->skipCinematic();
        },
        ::testing::ExitedWithCode(1), "Infinite loop detected trying to skip cinematic, at script line");
}

// Carries the character class's name without being a character object.
class ScriptImpostor : public CBraskActor {
public:
    // A check that compares only type names would accept this object, although it is a plain
    // CBraskActor without any of the character's methods or fields.
    const SActorType* getActorType() const override { return &CCharacter::actorType; }
};

TEST_F(ScriptTest, AnObjectOnlyNamedAsACharacterIsRefusedAsOne) {
    ScriptImpostor ghost;
    add(ghost, "ghost");
    // The message names the same type twice because the actual type is taken from getActorType,
    // which reports CCharacter here.
    const std::string refused = "Actor \"ghost\" is of type CCharacter, this command requires an actor of type CCharacter.";
    const auto errors = check("lookAt(ghost)\nsetCharacterHealth(ghost, 0.5)\nsetEyes(ghost, 1, 1, 1)\nwalkTo(ghost, guard)\n");
    EXPECT_EQ(errors, (std::vector<std::string>{refused, refused, refused, refused}));
    load("setCharacterHealth(ghost, 0.5)\nflagOn(after)\nend\n");
    gScript->update();
    EXPECT_FALSE(gEventList->isSet("after")) << "the run stops at the refused line";
    // The ghost is a local and is gone before TearDown runs, so it must be taken out of the
    // mission, the added list and the set here. Removing the last entry of each list is right only
    // while it was the last actor added.
    gMission.removeActor(&ghost);
    added.pop_back();
    gSet->actors[--gSet->actorCount] = nullptr;
}

TEST_F(ScriptTest, ActorArgumentErrorsInTheCheckPass) {
    const auto errors = check(
        "lookAt(nobody)\nlookAt(door1)\nsetHero(mainCharacter0)\nsetActorVariable(@v, nobody)\nlookAt(@unbound)\n"
        "attachActorToActor(guard other)\nsetVictim(wolf, guard\nwalkTo(guard, other\n");
    // The empty entries are the accepted lines: the hero's reserved name and an unbound variable
    // pass, while a plain name that no actor has is refused. The last three lines lack a comma or
    // a closing parenthesis, and each command reports that with its own text.
    const std::vector<std::string> expected = {
        "Actor \"nobody\" does not exist.",
        "Actor \"door1\" is of type " + std::string(actorClassName(&door)) +
            ", this command requires an actor of type CCharacter.",
        "",
        "Actor \"nobody\" does not exist.",
        "",
        "Error parsing attachActorToActor command parms",
        "Missing closing ')' in setVictim command",
        "Missing closing parenthesis on walkTo parms",
    };
    EXPECT_EQ(errors, expected);
}

}  // namespace
