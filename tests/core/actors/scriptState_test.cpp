// The script's saved state: its text, round trips, changed scripts and damaged texts.
#include "core/actors/script.h"

#include "TestActors.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/script/scriptdata.h"
#include "tools/script/scriptwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using scriptdata::EStateDamage;
using scriptdata::SScriptState;

namespace {

// A bare character, so the actor named "guard" can be restored as a speaker. The crate is a
// TestDoor, which is no character and gives the tests a name that exists but cannot speak.
class StateSpeaker : public CCharacter {};

std::vector<std::string> boxes;

// Keeps each message as "kind:text", so one string comparison checks both the kind and the
// wording. SetUp empties the list before each test.
void recordBox(const int32_t kind, const char* const text) {
    boxes.push_back(std::to_string(kind) + ":" + text);
}

// Five lines, counted from 0 to 4 in the saved state. The tests use 1, 2 and 4 as positions that
// fit and 6 as one that does not.
constexpr const char* kSource = "wait(1)\n:sub\nidle\nreturn\nend\n";

class ScriptStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy is taken before anything else runs, because loading a state writes flags into
        // gGame that would otherwise leak into the next test.
        savedGame = *gGame;
        boxes.clear();
        setScriptBox(recordBox);
        add(speaker, "guard");
        add(box, "crate");
        load(kSource);
    }
    void TearDown() override {
        gScript->clear();
        gScript->restart();
        // The actors are members of the fixture and die with it, so the mission has to drop its
        // pointers to them here.
        gMission.removeActor(&speaker);
        gMission.removeActor(&box);
        setScriptBox(nullptr);
        *gGame = savedGame;
    }
    void add(CBraskActor& actor, const char* name) {
        std::snprintf(actor.name, sizeof actor.name, "%s", name);
        gMission.addActor(&actor);
    }
    void load(const std::string& source) {
        // The compiled script goes into a member, so the buffer behind the stream lives as long as
        // the fixture and not just for this call.
        bytes = scriptwriter::compile(source);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gScript->loadBinary(in);
        gScript->restart();
    }
    static std::string save() {
        COutStreamMemory out;
        gScript->saveState(out);
        // Built from pointer and length, so the text needs no terminator in the stream's buffer.
        return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
    }
    // Hands back loadState's own result: 1 when the state was taken, 0 when it was refused. A text
    // of another version does not return at all but ends the process.
    static int32_t loadText(const std::string& text) {
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        return gScript->loadState(in);
    }
    // A state text for the loaded script.
    static SScriptState goodState() {
        SScriptState state;
        state.letterboxMode = 1;
        state.allowDamageFlag = 0;
        state.allowEnemyAttackFlag = 0;
        state.letterBoxBlackT = 0.5f;
        state.nextCmd = 2;
        state.message = "Hello, there";
        state.cmdTimer = 1.25f;
        state.speaker = "guard";
        state.callStack = {1, 4};
        // Taken from the script loaded at this moment, so a state made before another load()
        // carries the old script's checksum. The changed-script test relies on that.
        state.crc = gScript->computeCrc();
        return state;
    }

    CGame savedGame;
    StateSpeaker speaker;
    TestDoor box;
    std::string bytes;
};

using ScriptStateDeathTest = ScriptStateTest;

TEST_F(ScriptStateTest, CrcIsMsbFirstWithoutReflection) {
    load("abc\n");
    EXPECT_EQ(gScript->computeCrc(), 0x2C17398Cu);
    load("");
    // Zero for an empty script shows that the checksum starts at 0 and is not inverted at the end.
    EXPECT_EQ(gScript->computeCrc(), 0u);
    // 0x80 alone gives entry 0x80 of the MSB-first CRC-32 table.
    load("\x80\n");
    // With a start value of 0, a single byte gives its own table entry unchanged. The reflected
    // table holds a different value at 0x80, so this check tells the two bit orders apart.
    EXPECT_EQ(gScript->computeCrc(), 0x690CE0EEu);
    load("ab\nc\n");
    EXPECT_EQ(gScript->computeCrc(), 0x2C17398Cu) << "the lines are one run of bytes";
    load("abd\n");
    EXPECT_NE(gScript->computeCrc(), 0x2C17398Cu);
    load("\n\n\nabc\n");
    EXPECT_EQ(gScript->computeCrc(), 0x2C17398Cu) << "source line numbers are not part of it";
}

// Compares the whole text, since loadState reads the fields by position. A field that is added,
// moved or printed differently breaks this test, and with it saves already written.
TEST_F(ScriptStateTest, SavedTextHasItsCommentLinesAndFieldsInOrder) {
    gGame->letterboxMode = 2;
    gGame->allowDamageFlag = 0;
    gGame->allowEnemyAttackFlag = 1;
    gScript->letterBoxBlackT = 0.25f;
    gScript->nextCmd = 3;
    std::snprintf(gScript->currentMessage, sizeof gScript->currentMessage, "%s", "Run!");
    gScript->cmdTimer = -1.0f;
    gScript->whoIsSpeaking = &speaker;
    gScript->callStackCount = 1;
    gScript->callStack[0] = 2;
    char crc[16];
    // The checksum is written as an unsigned decimal. It is computed here and not spelled out, so
    // the test does not depend on the bytes of kSource.
    std::snprintf(crc, sizeof crc, "%u", gScript->computeCrc());
    EXPECT_EQ(save(), std::string("// CScript version\n7\n// gGame->letterboxMode\n2\n// gGame->allowDamageFlag\n0\n"
                                  "// gGame->allowEnemyAttackFlag\n1\n// letterBoxBlackT\n0.25\n// nextCmd\n3\n"
                                  "// currentMessage\n\"Run!\"\n// cmdTimer\n-1\n// whoIsSpeaking\n\"guard\"\n"
                                  "// callStack count, list\n1\n2\n// CRC\n") +
                          crc + "\n");
}

TEST_F(ScriptStateTest, StateRoundTripsAndLeavesTheRestAlone) {
    ASSERT_EQ(loadText(scriptdata::writeState(goodState())), 1);
    // These two fields are not part of the saved text. They get values of their own so that a load
    // which resets them would be noticed.
    gScript->sayTimeOverride = 3.0f;
    gScript->objectiveCount = 1;
    const std::string saved = save();
    gScript->restart();
    // Set again after restart(), so the checks below measure what loadState does to them, whatever
    // restart() did.
    gScript->sayTimeOverride = 3.0f;
    gScript->objectiveCount = 1;
    ASSERT_EQ(loadText(saved), 1);
    EXPECT_EQ(gGame->letterboxMode, 1);
    EXPECT_EQ(gGame->allowDamageFlag, 0);
    EXPECT_EQ(gGame->allowEnemyAttackFlag, 0);
    EXPECT_FLOAT_EQ(gScript->letterBoxBlackT, 0.5f);
    EXPECT_EQ(gScript->nextCmd, 2);
    EXPECT_STREQ(gScript->currentMessage, "Hello, there");
    EXPECT_FLOAT_EQ(gScript->cmdTimer, 1.25f);
    EXPECT_EQ(gScript->whoIsSpeaking, &speaker);
    ASSERT_EQ(gScript->callStackCount, 2);
    EXPECT_EQ(gScript->callStack[0], 1);
    EXPECT_EQ(gScript->callStack[1], 4);
    EXPECT_FLOAT_EQ(gScript->sayTimeOverride, 3.0f);
    EXPECT_EQ(gScript->objectiveCount, 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Saving the restored state gives the same text again, so no value drifts in a save and load
    // cycle.
    EXPECT_EQ(save(), saved);
}

TEST_F(ScriptStateTest, EmptyMessageNoSpeakerAndEmptyStack) {
    SScriptState state = goodState();
    state.message = "";
    state.speaker = "(NONE)";
    state.callStack.clear();
    // A speaker is set beforehand, so the null pointer below proves that the load cleared it and
    // did not merely leave it alone.
    gScript->whoIsSpeaking = &speaker;
    ASSERT_EQ(loadText(scriptdata::writeState(state)), 1);
    EXPECT_STREQ(gScript->currentMessage, "");
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_EQ(gScript->callStackCount, 0);
    const std::string saved = save();
    EXPECT_NE(saved.find("// currentMessage\n\"\"\n"), std::string::npos);
    EXPECT_NE(saved.find("// whoIsSpeaking\n\"(none)\"\n// callStack count, list\n0\n// CRC\n"), std::string::npos);
}

// A speaker who cannot be found is not damage: the load still returns 1 and the rest of the state
// is taken, but the old speaker is dropped.
TEST_F(ScriptStateTest, UnknownOrNonCharacterSpeakerGivesNone) {
    for (const char* name : {"nobody", "crate"}) {
        SScriptState state = goodState();
        state.speaker = name;
        gScript->whoIsSpeaking = &speaker;
        ASSERT_EQ(loadText(scriptdata::writeState(state)), 1) << name;
        EXPECT_EQ(gScript->whoIsSpeaking, nullptr) << name;
    }
}

// The message is saved without escaping its quotes. Reading stops at the first inner quote, so
// "say " is left, and the remainder of the line does not make the load fail.
TEST_F(ScriptStateTest, AQuoteInTheMessageEndsItOnReading) {
    std::snprintf(gScript->currentMessage, sizeof gScript->currentMessage, "%s", "say \"hi\" now");
    const std::string saved = save();
    ASSERT_EQ(loadText(saved), 1);
    EXPECT_STREQ(gScript->currentMessage, "say ");
}

TEST_F(ScriptStateTest, ChangedScriptWarnsAndKeepsTheState) {
    const std::string saved = scriptdata::writeState(goodState());
    // Differs from kSource in one argument but has the same number of lines, so the saved
    // positions still fit and the checksum alone gives the change away.
    load("wait(2)\n:sub\nidle\nreturn\nend\n");
    ASSERT_EQ(loadText(saved), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "1:The script you were using when this game was\nsaved is different from the script currently\nin "
                        "use.  There may be problems running the script.");
    EXPECT_EQ(gScript->nextCmd, 2);
}

TEST_F(ScriptStateTest, DamagedOrMisfittingTextsAreRefusedWithNothingChanged) {
    std::vector<std::pair<std::string, std::string>> cases;
    // Each case starts from a state that loads and changes one thing, so a refusal can be traced
    // to that change.
    const auto with = [&](const char* what, const auto change) {
        SScriptState state = goodState();
        change(state);
        cases.emplace_back(what, scriptdata::writeState(state));
    };
    with("count 9", [](SScriptState& s) { s.callStack = {1, 1, 1, 1, 1, 1, 1, 1, 1}; });
    with("count -1", [](SScriptState& s) { s.callStackCount = -1; s.callStack.clear(); });
    with("entry past the script", [](SScriptState& s) { s.callStack = {6}; });
    with("negative entry", [](SScriptState& s) { s.callStack = {-1}; });
    // The list still holds two entries while the count promises three, so the reader runs into the
    // text after the list.
    with("count beyond its entries", [](SScriptState& s) { s.callStackCount = 3; });
    with("nextCmd past the script", [](SScriptState& s) { s.nextCmd = 6; });
    with("negative nextCmd", [](SScriptState& s) { s.nextCmd = -1; });
    with("letterbox mode 3", [](SScriptState& s) { s.letterboxMode = 3; });
    with("speaker name of 200", [](SScriptState& s) { s.speaker = std::string(200, 'n'); });
    with("message of 1024", [](SScriptState& s) { s.message = std::string(1024, 'm'); });
    for (const EStateDamage damage : {EStateDamage::unclosedMessage, EStateDamage::unquotedSpeaker, EStateDamage::noCrc,
                                      EStateDamage::textNextCmd}) {
        cases.emplace_back("damage " + std::to_string(static_cast<int>(damage)),
                           scriptdata::writeState(goodState(), damage));
    }
    cases.emplace_back("empty", "");
    cases.emplace_back("cut short", scriptdata::writeState(goodState()).substr(0, 120));
    for (const auto& [what, text] : cases) {
        gScript->restart();
        // Differs from the 2 in goodState(), so a load that wrote nextCmd before finding the
        // damage would show up when the two saves are compared.
        gScript->nextCmd = 1;
        const std::string before = save();
        EXPECT_EQ(loadText(text), 0) << what;
        EXPECT_EQ(save(), before) << what;
    }
    // The other side of the limits above: 199 and 1023 characters load, one more of either is
    // refused. The long name matches no actor, which does not stop the load.
    SScriptState longest = goodState();
    longest.speaker = std::string(199, 'n');
    longest.message = std::string(1023, 'm');
    EXPECT_EQ(loadText(scriptdata::writeState(longest)), 1) << "the longest name and message fit";
    EXPECT_EQ(std::string(gScript->currentMessage), longest.message);
}

TEST_F(ScriptStateDeathTest, OtherVersionsAreFatal) {
    SScriptState newer = goodState();
    newer.version = 8;
    SScriptState older = goodState();
    older.version = 6;
    // The statement runs in a child process. If loadText returned, std::exit(0) would end the
    // child with the wrong code and the expectation would fail.
    EXPECT_EXIT(
        {
            loadText(scriptdata::writeState(newer));
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "CScript::loadState - file version is newer than .EXE");
    EXPECT_EXIT(
        {
            loadText(scriptdata::writeState(older));
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Can't load legacy script state version 6");
}

}  // namespace
