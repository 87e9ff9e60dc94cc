// The script's text database, speech lines, objectives and the overlay it draws.
#include "core/actors/script.h"

#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/event.h"
#include "core/actors/iconText.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "sound/SfxOptions.h"
#include "support/CInStreamMemory.h"
#include "tools/script/scriptdata.h"
#include "tools/script/scriptwriter.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using scriptdata::EDbDamage;
using scriptdata::SDbLine;

namespace {

// A speaker whose voice lines are recorded; the base class keeps the line's time and tells the
// script.
class TestSpeaker : public CCharacter {
public:
    // Returned as the death state. 0 lets the character speak, and the fixture gives the corpse 2,
    // which makes the script treat it as dead.
    int32_t state = 0;
    std::vector<std::string> lines;
    // The script's speaker and message as the line starts.
    CCharacter* speakerDuringCall = nullptr;
    int32_t deathState() override { return state; }
    void speak(const char* sound, const float duration, CLipSyncData* track, const bool followHead) override {
        // Read before the base class runs, because that call reports back to the script and may
        // change its speaker.
        speakerDuringCall = gScript->whoIsSpeaking;
        char text[160];
        // One string holds sound, duration, head following and the channel on top of the option
        // stack, for example "line.wav 1.40 0 channel 2". The channel has to be read here, as the
        // script pops its options once the call is over.
        std::snprintf(text, sizeof text, "%s %.2f %d channel %d", sound, static_cast<double>(duration),
                      followHead ? 1 : 0, nextSfxOptions().channel);
        lines.emplace_back(text);
        CCharacter::speak(sound, duration, track, followHead);
    }
};

// Takes the place of the sound system. Sounds without a position are recorded, the sample length
// can be chosen by a test, and the remaining calls do nothing.
class RecordingSound : public CSoundCallListener {
public:
    std::vector<std::string> plays;
    // A negative length means that the sample's length is not known, and the script then works out
    // the duration from the text. Tests set a positive value to give a sample a length.
    float length = -1.0f;
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    int32_t playWithoutPosition(const void* const owner, const char* const sound) override {
        // Marks sounds whose owner is the script itself, which is how narration without a
        // character is told from other sounds.
        plays.push_back(std::string(sound) + (owner == gScript ? " by script" : "") + " channel " +
                        std::to_string(nextSfxOptions().channel));
        return 1;
    }
    float getSoundLength(const char*) override { return length; }
};

std::vector<std::string> boxes;

void recordBox(const int32_t kind, const char* const text) {
    boxes.push_back(std::to_string(kind) + ":" + text);
}

// Presses keys once: each stays down until it is consumed.
class TestKeys : public CKeySource {
public:
    std::vector<int32_t> down;
    // Takes one matching entry off the list, so a key listed once answers 1 a single time. The
    // return follows the erase at once, because the iterator is no longer valid after it.
    int32_t consumeKey(const int32_t code) override {
        for (auto it = down.begin(); it != down.end(); ++it) {
            if (*it == code) {
                down.erase(it);
                return 1;
            }
        }
        return 0;
    }
};

// Columns are tag, speaker and text, and the order matters because the look-up tests expect
// "hello" at 0 and "intro" at 1. The speakers cover a living actor, an empty name, the narrator
// "none", a name without an actor and a dead one.
const std::vector<SDbLine> kLines = {
    {"hello", "guard", "Hello there, stranger."},
    {"dir/Intro.wav", "", "No speaker, this one"},
    {"narrate", "none", "Long ago"},
    {"kessa1", "kessa", "Ready."},
    {"ghost", "nobody", "Boo."},
    {"dead1", "corpse", "Ugh."},
    {"pick", "guard", "Pick me"},
};

class ScriptTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        *gEventList = CEventList();
        savedGame = *gGame;
        // Script waits run on frameStep and the fade and bars on realFrameStep. The two differ, so
        // mixing them up would change the expected numbers.
        gGame->frameStep = 0.5f;
        gGame->realFrameStep = 0.1f;
        boxes.clear();
        // The box and the sound listener are in place before the database is read, so a warning
        // raised while reading is recorded.
        setScriptBox(recordBox);
        setSoundCallListener(&sound);
        add(guard, "guard");
        add(kessa, "kessa");
        add(corpse, "corpse");
        corpse.state = 2;
        readDatabase(scriptdata::writeDatabase(kLines));
    }
    void TearDown() override {
        // The script is emptied while the actors still exist, and after that the mission gives up
        // its pointers to them.
        gScript->clear();
        gScript->restart();
        for (CBraskActor* actor : added) {
            gMission.removeActor(actor);
        }
        // Drops the whole actor list of the set and not just the entries made by add(), so a test
        // starts from an empty set only if it follows this one.
        gSet->actorCount = 0;
        gHeroes[0] = nullptr;
        setScriptBox(nullptr);
        setSoundCallListener(nullptr);
        *gGame = savedGame;
        gScriptCheckMode = 0;
        // The menu test points gKeySource at a local object, so the old source must be put back
        // before another test asks for a key.
        gKeySource = savedKeys;
        setMenuInputMode(0);
    }
    // Enters the actor in both the mission and the set, and remembers it so TearDown can take it
    // out of the mission again.
    void add(CBraskActor& actor, const char* name) {
        std::snprintf(actor.name, sizeof actor.name, "%s", name);
        gMission.addActor(&actor);
        gSet->actors[gSet->actorCount++] = &actor;
        added.push_back(&actor);
    }
    void readDatabase(const std::string& text) {
        // The stream reads straight from the caller's string. The name "test.txt" given below
        // serves for messages and no such file is opened.
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gScript->dbRead(in, "test.txt");
    }
    // Loads the script over the database already read.
    void load(const std::string& source) {
        bytes = scriptwriter::compile(source);
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        SScriptDbRecord* const records = gScript->dbRecords;
        const int32_t count = gScript->dbRecordCount;
        // With the pointer cleared, loadBinary cannot reach the records, so the array read earlier
        // survives it. Pointer and count go back together afterwards, since look-ups need both.
        gScript->dbRecords = nullptr;
        gScript->loadBinary(in);
        gScript->dbRecords = records;
        gScript->dbRecordCount = count;
        gScript->restart();
    }
    // The check pass's error for the one-line command ("" for none).
    std::string checkError(const std::string& line) {
        load(line + "\nend\n");
        // In check mode a step examines the command's arguments without carrying it out in full,
        // for instance without playing speech. The flag is cleared again before returning so that
        // later updates run normally.
        gScriptCheckMode = 1;
        gScript->nextCmd = 0;
        float t = 0.25f;
        const int32_t result = gScript->step(t);
        gScriptCheckMode = 0;
        // gScriptErrorText is read just after a result of -1, as it may still hold the message of
        // an earlier failure.
        return result == -1 ? gScriptErrorText : "";
    }

    CGame savedGame;
    // Set while the fixture is constructed, before SetUp or a test body can change the key source.
    CKeySource* savedKeys = gKeySource;
    RecordingSound sound;
    TestSpeaker guard;
    TestSpeaker kessa;
    TestSpeaker corpse;
    std::vector<CBraskActor*> added;
    std::string bytes;
};

using ScriptTextDeathTest = ScriptTextTest;

// ---- the database ----

TEST_F(ScriptTextTest, DatabaseColumnsSplitAtTheFirstTwoCommasAndAreTrimmed) {
    // Covers padding around the columns, commas inside the text, a path with an extension, an
    // empty speaker, an empty line, a line of blanks and a last line without its end. The two
    // blank lines give no record, so three remain.
    readDatabase("  hello ,  guard  ,  Hi, you, there  \nsub\\dir\\Tag2.mp3,,plain\n\n  \nlast, x, end");
    ASSERT_EQ(gScript->dbRecordCount, 3);
    const SScriptDbRecord& first = gScript->dbRecords[0];
    EXPECT_STREQ(first.tag, "hello");
    EXPECT_STREQ(first.speaker, "guard");
    EXPECT_STREQ(first.text, "Hi, you, there");
    EXPECT_STREQ(gScript->dbRecords[1].tag, "Tag2") << "directory and extension dropped";
    EXPECT_STREQ(gScript->dbRecords[1].speaker, "");
    EXPECT_STREQ(gScript->dbRecords[1].text, "plain");
    EXPECT_STREQ(gScript->dbRecords[2].text, "end") << "a last line without its line end";
}

// The longest values that are accepted: 59, 31 and 399 characters. One more character in the tag
// is refused, as the argument tests show with a tag of 60.
TEST_F(ScriptTextTest, LongestColumnsFitTheirFields) {
    const std::string tag(59, 't');
    const std::string speaker(31, 's');
    const std::string text(399, 'x');
    readDatabase(tag + ", " + speaker + ", " + text + "\n");
    ASSERT_EQ(gScript->dbRecordCount, 1);
    EXPECT_EQ(gScript->dbRecords[0].tag, tag);
    EXPECT_EQ(gScript->dbRecords[0].wav, tag) << "no sound file: the tag itself";
    EXPECT_EQ(gScript->dbRecords[0].speaker, speaker);
    EXPECT_EQ(gScript->dbRecords[0].text, text);
}

TEST_F(ScriptTextDeathTest, DamagedDatabasesAreFatalWithFileAndRecord) {
    struct SCase {
        EDbDamage damage;
        const char* message;
    } cases[] = {
        {EDbDamage::longTag, "SCScipt::dbLoad - test.txt record 0 tag\n'"},
        {EDbDamage::longSpeaker, "SCScipt::dbLoad - test.txt record 0 speaker name\n'"},
        {EDbDamage::longText, "SCScipt::dbLoad - test.txt record 0 text\n'"},
        {EDbDamage::noSecondComma, "SCScipt::dbLoad - error parsing test.txt record 0"},
        {EDbDamage::noComma, "SCScipt::dbLoad - error parsing test.txt record 0"},
    };
    for (const SCase& c : cases) {
        // The damaged text is made outside the death test, so an exit inside the child can come
        // from reading it and not from building it.
        const std::string text = scriptdata::writeDatabase(kLines, c.damage);
        EXPECT_EXIT(
            {
                readDatabase(text);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.message)
            << static_cast<int>(c.damage);
    }
    // A line this long fails while it is being read, before it is split into columns, so the
    // message says "error reading" and not that the text is too long.
    const std::string huge = "tag, guard, " + std::string(5000, 'x') + "\n";
    EXPECT_EXIT(
        {
            readDatabase(huge);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "SCScipt::dbLoad - error reading test.txt record 0");
}

// SAME.wav loses its extension and then matches "same" without regard to case. The second record
// is kept in the list, so the count is 2, but a search from the front finds index 0.
TEST_F(ScriptTextTest, DuplicateTagWarnsAndTheFirstRecordWins) {
    readDatabase("same, guard, first\nSAME.wav, kessa, second\n");
    ASSERT_EQ(gScript->dbRecordCount, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "2:Warning! Duplicate wav string SAME detected in test.txt");
    EXPECT_EQ(gScript->findDbRecord("same"), 0);
}

TEST_F(ScriptTextTest, SoundNameIsTheWavThenTheMp3ThenTheTag) {
    TestFolder folder;
    // The database and the sounds are looked up by relative paths, world/ and sound/, so the
    // current directory has to be the temporary folder.
    ScopedCurrentDir inFolder{folder.path()};
    folder.write("sound/both.wav", "w");
    folder.write("sound/both.mp3", "m");
    folder.write("sound/onlymp3.mp3", "m");
    const std::string longest(59, 'w');
    folder.write("sound/" + longest + ".wav", "w");
    // The four tags stand for both files present, the mp3 alone, no file at all, and the longest
    // tag, whose stored name grows to 63 characters with ".wav".
    folder.write("world/mission1.txt", "both, guard, a\nonlymp3, guard, b\nneither, guard, c\n" + longest + ", guard, d\n");
    gScript->dbLoad("mission1.txt");
    ASSERT_EQ(gScript->dbRecordCount, 4);
    EXPECT_STREQ(gScript->dbRecords[0].wav, "both.wav");
    EXPECT_STREQ(gScript->dbRecords[1].wav, "onlymp3.mp3");
    EXPECT_STREQ(gScript->dbRecords[2].wav, "neither");
    EXPECT_EQ(gScript->dbRecords[3].wav, longest + ".wav") << "the longest tag with its extension fits";
    // The four records read before are gone afterwards, so a mission without a database does not
    // go on using the last one's lines.
    gScript->dbLoad("absent.txt");
    EXPECT_EQ(gScript->dbRecordCount, 0) << "a missing file leaves no records";
    // This file does exist one level above world/, so the count of 0 below comes from refusing the
    // path and not from a file that was not found.
    folder.write("outside.txt", "both, guard, a\n");
    gScript->dbLoad("../outside.txt");
    EXPECT_EQ(gScript->dbRecordCount, 0) << "a path is refused";
}

TEST_F(ScriptTextTest, LookUpsUseTheBaseNameAndIgnoreLetterCase) {
    // Directory and extension are cut from the name before comparing. "hell" must not match
    // "hello", so the comparison covers the whole tag and not its start.
    struct SCase {
        const char* name;
        int32_t index;
    } cases[] = {{"hello", 0}, {"HELLO", 0}, {"sound\\hello.wav", 0}, {"x/y/intro.mp3", 1}, {"hell", -1}, {"", -1}};
    for (const SCase& c : cases) {
        EXPECT_EQ(gScript->findDbRecord(c.name), c.index) << c.name;
    }
    EXPECT_EQ(gScript->findDbRecord(std::string(300, 'a').c_str()), -1);
    // Eight bytes hold seven characters and the terminator, so the text is cut to "Hello t". A tag
    // that is not found puts a readable note in the buffer and not an empty string.
    char text[8];
    gScript->getDbText("hello", text, sizeof text);
    EXPECT_STREQ(text, "Hello t");
    char missing[64];
    gScript->getDbText("nope", missing, sizeof missing);
    EXPECT_STREQ(missing, "[Can't find 'nope' in database]");
}

// ---- objectives ----

TEST_F(ScriptTextTest, ObjectivesAreAddedOnceAndRemovedClosingTheGap) {
    // "A" counts as the "a" already there, so four calls leave three objectives.
    for (const char* tag : {"a", "b", "A", "c"}) {
        gScript->addObjective(tag);
    }
    ASSERT_EQ(gScript->objectiveCount, 3);
    // Removes "b" without regard to case and moves "c" from slot 2 to slot 1, keeping the list
    // free of gaps. Removing the unknown "zzz" changes nothing.
    gScript->removeObjective("B");
    gScript->removeObjective("zzz");
    ASSERT_EQ(gScript->objectiveCount, 2);
    EXPECT_STREQ(gScript->objectives[0], "a");
    EXPECT_STREQ(gScript->objectives[1], "c");
    EXPECT_EQ(gScript->findObjective("C"), 1);
    EXPECT_EQ(gScript->findObjective("b"), -1);
    gScript->addObjective(std::string(100, 'g').c_str());
    EXPECT_EQ(std::string(gScript->objectives[2]), std::string(59, 'g')) << "cut to its slot";
    // The next slot is still empty, so the 100-character tag was cut and did not run on into it.
    EXPECT_EQ(gScript->objectives[3][0], '\0');
}

TEST_F(ScriptTextDeathTest, NinthObjectiveIsFatal) {
    // goal0 to goal7 fill the eight places. The ninth call ends the process with the tag in the
    // message.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 9; ++i) {
                gScript->addObjective(("goal" + std::to_string(i)).c_str());
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Too many objectives adding 'goal8'");
}

// ---- speech ----

TEST_F(ScriptTextTest, DurationComesFromTheOverrideANumberTheSampleOrTheTextLength) {
    struct SCase {
        float overrideTime;
        float sampleLength;
        const char* sound;
        float duration;
        bool plays;
    } cases[] = {
        {2.0f, 5.0f, "line.wav", 2.0f, false},
        {-1.0f, 5.0f, "3.5", 3.5f, false},
        {-1.0f, 5.0f, "line.wav", 5.0f, true},
        {-1.0f, -1.0f, "line.wav", 10 * 0.04f + 1.0f, true},
    };
    for (const SCase& c : cases) {
        // Emptied for each case, so after the loop the list holds just the line of the last case,
        // which is checked below.
        guard.lines.clear();
        gScript->sayTimeOverride = c.overrideTime;
        sound.length = c.sampleLength;
        EXPECT_FLOAT_EQ(gScript->speak("guard", c.sound, "0123456789", true, false), c.duration) << c.sound;
        // A duration given by override or by number means that no voice is played, though message,
        // timer and speaker are set in the same way.
        EXPECT_EQ(guard.lines.size(), c.plays ? 1u : 0u) << c.sound;
        EXPECT_STREQ(gScript->currentMessage, "0123456789");
        EXPECT_FLOAT_EQ(gScript->messageTimer, c.duration);
        EXPECT_EQ(gScript->whoIsSpeaking, &guard);
        EXPECT_EQ(gScript->lastSpeaker, &guard);
    }
    ASSERT_EQ(guard.lines.size(), 1u);
    EXPECT_EQ(guard.lines[0], "line.wav 1.40 0 channel 2");
    EXPECT_EQ(nextSfxOptionsDepth(), 0) << "the options are popped";
}

TEST_F(ScriptTextTest, TheSpeakerKeepsTheNewMessageWhenItsVoiceStarts) {
    gScript->speak("guard", "a.wav", "first", true, true);
    // The character's own speak() reports back to the script, so the script names its speaker
    // after that call. Were it set earlier, the report could wipe out the new line.
    EXPECT_EQ(guard.speakerDuringCall, nullptr) << "no speaker while the character starts its line";
    EXPECT_EQ(gScript->whoIsSpeaking, &guard);
    EXPECT_STREQ(gScript->currentMessage, "first");
    // Five characters give 5 x 0.04 + 1 = 1.20 s. The 1 is the head-following flag passed as the
    // last argument.
    EXPECT_EQ(guard.lines.back(), "a.wav 1.20 1 channel 2");
}

// The results tell the cases apart: 0 means there is nothing to wait for, as with a dead speaker
// or an unbound variable, and -1 is an error with its reason in gScriptErrorText.
TEST_F(ScriptTextTest, SpeakerNoneDeadMissingAndUnboundVariable) {
    gScript->speak("none", "n.wav", "narration", true, true);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    // With no character to speak it, narration goes straight to the sound system with the script
    // as its owner.
    ASSERT_EQ(sound.plays.size(), 1u);
    EXPECT_EQ(sound.plays[0], "n.wav by script channel 2");

    EXPECT_EQ(gScript->speak("corpse", "d.wav", "x", true, false), 0.0f);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_TRUE(corpse.lines.empty());

    EXPECT_EQ(gScript->speak("nobody", "d.wav", "x", true, false), -1.0f);
    EXPECT_STREQ(gScriptErrorText, "Actor \"nobody\" does not exist.");
    EXPECT_EQ(gScript->speak("", "d.wav", "x", true, false), -1.0f);
    EXPECT_STREQ(gScriptErrorText, "Must specify actor name");
    EXPECT_EQ(gScript->speak("@unbound", "d.wav", "x", true, false), 0.0f);
}

TEST_F(ScriptTextTest, FastForwardAndTheCheckPassPlayNothing) {
    gGame->fastForwardFlag = 1;
    gScript->speak("none", "n.wav", "t", true, false);
    gGame->fastForwardFlag = 0;
    gScriptCheckMode = 1;
    // Emptied by hand, so that text found here later could only come from the call made in the
    // check pass.
    gScript->currentMessage[0] = '\0';
    // The duration is still worked out in the check pass, 1 x 0.04 + 1 = 1.04 s, though nothing is
    // shown or played.
    EXPECT_FLOAT_EQ(gScript->speak("guard", "n.wav", "t", true, false), 1.04f);
    gScriptCheckMode = 0;
    EXPECT_TRUE(sound.plays.empty());
    EXPECT_TRUE(guard.lines.empty());
    EXPECT_STREQ(gScript->currentMessage, "") << "the check pass shows nothing";
}

TEST_F(ScriptTextTest, ClearSpeakerOnlyForTheSpeakerAndStopSpeechEndsTheWait) {
    gScript->speak("guard", "a.wav", "line", true, false);
    // Another character finishing its line must not cut off the current one, so the call does
    // nothing unless it names the present speaker.
    gScript->clearSpeaker(&kessa);
    EXPECT_EQ(gScript->whoIsSpeaking, &guard);
    // Stands for a command that is still waiting on the line. stopSpeech() sets it to 0, so the
    // script can go on at the next update.
    gScript->cmdTimer = 3.0f;
    gScript->stopSpeech();
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_STREQ(gScript->currentMessage, "");
    EXPECT_EQ(gScript->messageTimer, -1.0f);
    EXPECT_EQ(gScript->cmdTimer, 0.0f);
    EXPECT_EQ(guard.speechTimer, 0.0f);
}

// ---- the commands ----

TEST_F(ScriptTextTest, DbSayWaitsForTheSpeakersSpeechTime) {
    // Longer than one frame of 0.5 s and shorter than two, so by the sample's length alone the
    // line would be over at the second update.
    sound.length = 0.8f;
    load("dbSay(hello)\nflagOn(said)\nidle\nend\n");
    gScript->update();
    ASSERT_EQ(guard.lines.size(), 1u);
    EXPECT_EQ(guard.lines[0], "hello 0.80 0 channel 2") << guard.lines[0];
    EXPECT_FALSE(gEventList->isSet("said"));
    // The voice runs longer than its sample: the line waits for it.
    guard.speechTimer = 2.0f;
    gScript->update();
    EXPECT_FALSE(gEventList->isSet("said"));
    // Now less than one frame of speech is left, so the next update finishes the line and runs on
    // to flagOn.
    guard.speechTimer = 0.3f;
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("said"));
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr) << "the speaker is forgotten when the line is over";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ScriptTextTest, SayWithANumberWaitsThatLongAndPlaysNothing) {
    // The number takes the place of a sound. 0.7 s lies between one and two frames, so the flag is
    // set at the second update. The comma after the third argument belongs to the text.
    load("say(guard, 0.7, Over here, now)\nflagOn(said)\nidle\nend\n");
    gScript->update();
    EXPECT_STREQ(gScript->currentMessage, "Over here, now");
    EXPECT_FALSE(gEventList->isSet("said"));
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("said"));
    EXPECT_TRUE(guard.lines.empty());
    EXPECT_TRUE(sound.plays.empty());
}

TEST_F(ScriptTextTest, DeadSpeakerFinishesAtOnce) {
    load("dbSay(dead1)\nflagOn(said)\nidle\nend\n");
    // A dead speaker gives a duration of 0, so this same update passes dbSay and reaches flagOn.
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("said"));
    EXPECT_TRUE(corpse.lines.empty());
}

TEST_F(ScriptTextTest, StartedLinesDoNotWaitAndConversationsArePositionalWithoutText) {
    load("dbStartSay(kessa1)\nflagOn(a)\ndbConversation(hello)\nflagOn(b)\nstartSay(kessa, k.wav, Go)\nidle\nend\n");
    // None of these commands holds the script up, so one update runs through to idle.
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("a"));
    EXPECT_TRUE(gEventList->isSet("b"));
    ASSERT_EQ(kessa.lines.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the prefix. The timing after it is left open.
    EXPECT_EQ(kessa.lines[0].rfind("kessa1 ", 0), 0u);
    ASSERT_EQ(guard.lines.size(), 1u);
    // The text has 22 characters: 22 x 0.04 + 1 = 1.88 s. The 1 shows that a conversation asks for
    // head following, unlike dbSay.
    EXPECT_EQ(guard.lines[0], "hello 1.88 1 channel 2");
    EXPECT_STREQ(gScript->currentMessage, "Go");
}

TEST_F(ScriptTextTest, MissingTagSpeaksAsTheHeroWithANote) {
    // A tag that is not in the database has no speaker of its own, so the first hero takes the
    // line. The tag serves as the sound name and the message says what was not found.
    gHeroes[0] = &kessa;
    load("dbStartSay(nope)\nidle\nend\n");
    gScript->update();
    ASSERT_EQ(kessa.lines.size(), 1u);
    EXPECT_EQ(kessa.lines[0].rfind("nope ", 0), 0u);
    EXPECT_STREQ(gScript->currentMessage, "[Can't find nope in database]");
}

TEST_F(ScriptTextTest, SetSpeakerAndSayTimeOverride) {
    load("setSpeaker(kessa)\nsetSayTimeOverride(2.5)\nidle\nend\n");
    gScript->update();
    EXPECT_EQ(gScript->whoIsSpeaking, &kessa);
    EXPECT_EQ(gScript->lastSpeaker, &kessa);
    EXPECT_FLOAT_EQ(gScript->sayTimeOverride, 2.5f);
    // The first command sets a speaker, so the check shows that the unbound variable left it
    // alone. A blank argument to setSayTimeOverride puts back -1, which means no override.
    load("setSpeaker(kessa)\nsetSpeaker(@unbound)\nsetSayTimeOverride( )\nidle\nend\n");
    gScript->update();
    EXPECT_EQ(gScript->whoIsSpeaking, &kessa) << "an unbound variable leaves the speaker";
    EXPECT_FLOAT_EQ(gScript->sayTimeOverride, -1.0f);
    // An empty argument clears the speaker, in contrast to an unbound variable, which changes
    // nothing.
    load("setSpeaker(kessa)\nsetSpeaker()\nidle\nend\n");
    gScript->update();
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ScriptTextTest, DisplayFadeLetterboxAndDescription) {
    savedKeys = gKeySource;
    std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "m1");
    load("display(Find the key)\nfade(255, 10, 20, 30, 2)\nletterbox(BOTTOM)\nsetMissionDescription(hello)\nidle\nend\n");
    // Given a value other than -1, so that its reset during this update can be seen.
    gScript->skipLabelLine = 3;
    gScript->update();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_STREQ(gScript->currentMessage, "Find the key");
    EXPECT_EQ(gScript->messageTimer, -1.0f);
    // The arguments of fade are alpha, red, green, blue and time. The colour parts are divided by
    // 255 and stored as red, green, blue, alpha, so the first argument ends up in slot 3.
    EXPECT_FLOAT_EQ(gScript->fadeTarget[0], 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(gScript->fadeTarget[2], 30.0f / 255.0f);
    EXPECT_FLOAT_EQ(gScript->fadeTarget[3], 1.0f);
    EXPECT_FLOAT_EQ(gScript->fadeTimeLeft, 2.0f);
    // Turning the bars on also switches off damage and enemy attacks and locks the player's input.
    // letterbox(false) below gives mode 0 and allows damage again.
    EXPECT_EQ(gGame->letterboxMode, 2);
    EXPECT_EQ(gGame->allowDamageFlag, 0);
    EXPECT_EQ(gGame->allowEnemyAttackFlag, 0);
    EXPECT_EQ(gGame->playerInputLocked, 2);
    EXPECT_EQ(gScript->skipLabelLine, -1);
    EXPECT_STREQ(gMission.rootNameCopy, "Hello there, stranger.");
    load("setMissionDescription(unknown)\nletterbox(false)\nidle\nend\n");
    gScript->update();
    // A tag that is not in the database falls back to the mission's own name, so the description
    // from the first script does not linger.
    EXPECT_STREQ(gMission.rootNameCopy, "m1");
    EXPECT_EQ(gGame->letterboxMode, 0);
    EXPECT_EQ(gGame->allowDamageFlag, 1);
}

TEST_F(ScriptTextTest, ArgumentErrorsAreReportedInTheCheckPass) {
    // One character more than a tag may have. menuAddItem and menuRun answer it with different
    // messages, so it appears in both.
    const std::string longTag(60, 't');
    struct SCase {
        std::string line;
        const char* error;
    } cases[] = {
        {"dbSay()", "Error parsing dbSay arguments"},
        {"dbSay(hello", "Error parsing dbSay arguments"},
        {"dbStartSay hello", "Error parsing dbSay arguments"},
        {"dbConversation()", "Error parsing dbConversation arguments"},
        {"dbSay(hello)", ""},
        {"dbSay(intro)", "Must specify actor name"},
        {"dbSay(ghost)", "Actor \"nobody\" does not exist."},
        {"say(guard, x.wav)", "Error parsing speaker and wav arguments"},
        {"say(guard, x.wav, text)", ""},
        {"say(" + std::string(600, 'g') + ", x, y)", "Argument too long"},
        {"setSayTimeOverride(x)", "Error parsing setSayTimeOverride parameters."},
        {"setSpeaker(nobody)", "Actor \"nobody\" does not exist."},
        {"timedDisplay(3)", "Error parsing time value"},
        {"timedDisplay(3, ignored)", ""},
        {"dbTimedDisplay(hello, high)", "Error parsing dbTimedDisplay vertPct"},
        {"dbTimedDisplay(hello, 0.5, soon)", "Error parsing dbTimedDisplay timeAmount"},
        {"dbTimedDisplay(hello, 0.5, 2)", ""},
        {"dbTimedDisplay(hello)", ""},
        {"setMissionDescription()", "Error parsing setMissionDescription arguments"},
        {"fade(1, 2, 3)", "Error parsing fade parameters."},
        {"fade(256, 0, 0, 0, 1)", "Invalid parameters to fade()"},
        {"fade(255, 0, -1, 0, 1)", "Invalid parameters to fade()"},
        {"fade(255, 0, 0, 0, -1)", "Invalid parameters to fade()"},
        {"fade(255, 0, 0, 0, 0)", ""},
        {"letterbox(maybe)", "Invalid letterBox mode: maybe"},
        {"menuReset", "Error parsing menuReset command"},
        {"menuReset( )", ""},
        {"menuAddItem(pick)", "Error parsing menuAddItem command parms"},
        {"menuAddItem(nope, flagOn(x))", "Bogus db tag 'nope'"},
        {"menuAddItem(pick, frob(x))", "Unknown meta-function"},
        {"menuAddItem(" + longTag + ", flagOn(x))", "Error parsing menuAddItem command parms"},
        {"menuAddItem(pick, " + std::string(32, 'f') + ")", "Error parsing menuAddItem command parms"},
        {"menuAddItem(pick, picked)", ""},
        {"menuAddItem(pick, flagOn(picked))", "Can't find closing parenthesis"},
        {"menuRun(nope)", "Bogus db tag 'nope'"},
        {"menuRun(" + longTag + ")", "Argument too long"},
        {"menuRun(pick)", ""},
    };
    for (const SCase& c : cases) {
        const std::string error = checkError(c.line);
        // An empty expected text means no error, and it needs an exact comparison: any string
        // starts with the empty string, so the prefix test below would pass whatever came back.
        if (c.error[0] == '\0') {
            EXPECT_EQ(error, "") << c.line;
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << " gave " << error;
        }
    }
}

TEST_F(ScriptTextTest, MenuRunsTheChosenItemsCommandAndGoesOn) {
    TestKeys keys;
    gKeySource = &keys;
    load("menuReset()\nmenuAddItem(hello, first)\nmenuAddItem(pick, second)\nmenuRun(pick)\n"
         "flagOn(after)\nidle\nend\n");
    // Runs down to menuRun and stops there. The menu is open and takes the input, and
    // flagOn(after) has to wait for a choice.
    gScript->update();
    EXPECT_EQ(gScript->menuItemCount, 2);
    EXPECT_EQ(gScript->menuActive, 1);
    EXPECT_STREQ(gScript->menuTitleTag, "pick");
    EXPECT_EQ(getMenuInputMode(), 1);
    EXPECT_FALSE(gEventList->isSet("after"));
    // Code 72 moves the selection up. It is already at 0 and stays there, with no wrap to the last
    // item.
    keys.down = {72};
    gScript->update();
    EXPECT_EQ(gScript->menuSelection, 0) << "not above the first item";
    // Code 80 moves the selection down, from 0 to 1. The second press finds it at the last item
    // and leaves it.
    keys.down = {80};
    gScript->update();
    keys.down = {80};
    gScript->update();
    EXPECT_EQ(gScript->menuSelection, 1) << "not past the last item";
    // Code 524 takes the selected item. Its command is a plain name, so it is raised as an event,
    // stored in capitals. The menu is then emptied and the input mode goes back to 0.
    keys.down = {524};
    gScript->update();
    ASSERT_EQ(gEventList->raisedEventCount, 1) << "the chosen item's event is raised";
    EXPECT_STREQ(gEventList->raisedEvents[0], "SECOND");
    EXPECT_EQ(gScript->menuItemCount, 0);
    EXPECT_EQ(gScript->menuActive, 0);
    EXPECT_EQ(getMenuInputMode(), 0);
    // The command after menuRun is looked for one update later, once the menu has closed.
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("after"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ScriptTextTest, FifthMenuItemFailsAndAnEmptyMenuRunGoesOn) {
    load("menuRun(pick)\nflagOn(on)\nmenuAddItem(pick, a)\nmenuAddItem(pick, a)\nmenuAddItem(pick, a)\n"
         "menuAddItem(pick, a)\nmenuAddItem(pick, a)\nend\n");
    gScript->update();
    EXPECT_TRUE(gEventList->isSet("on"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Line: 7"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Too many menu items - max is 4"), std::string::npos) << boxes[0];
}

// ---- the overlay, through the recording back end ----

class ScriptDrawTest : public ScriptTextTest {
protected:
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so the script and its actors
        // outlive the drawing layer that is built on top of them.
        ScriptTextTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
        initScratchMemory();
        initTextureCache(16);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        if (CMini3D::vertexBuffer == nullptr) {
            CMini3D::init();
            ownsLayer = true;
        }
        savedWidth = screenWidth;
        savedHeight = screenHeight;
        savedFont = gMediumFont;
        savedWide = gameWideScreenFlag;
        screenWidth = kWidth;
        screenHeight = kHeight;
        gameWideScreenFlag = 0;
        CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
        font.glyphs[static_cast<uint8_t>('X')].height = 10;
        gMediumFont = &font;
        // Forgets what was drawn while setting up, so the tests count the script's own drawing
        // alone.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        gMediumFont = savedFont;
        screenWidth = savedWidth;
        screenHeight = savedHeight;
        gameWideScreenFlag = savedWide;
        freeScratchMemory();
        killTextureCache();
        if (ownsLayer) {
            CMini3D::kill();
        }
        resetRendererBinding();
        restoreLayerDefaults();
        ScriptTextTest::TearDown();
    }
    // The filled rectangles as "left top right bottom colour".
    static std::vector<std::string> fills() {
        std::vector<std::string> out;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            // A filled rectangle arrives as a list of four vertices, and lists of other sizes are
            // passed over. Vertices 0 and 2 are opposite corners, and taking the smaller and
            // larger of each coordinate makes the order of the corners irrelevant.
            if (list.count != 4) {
                continue;
            }
            const SVertexD3DTL a = list.vertex<SVertexD3DTL>(0);
            const SVertexD3DTL c = list.vertex<SVertexD3DTL>(2);
            char text[96];
            std::snprintf(text, sizeof text, "%g %g %g %g %08X", static_cast<double>(std::min(a.sx, c.sx)),
                          static_cast<double>(std::min(a.sy, c.sy)), static_cast<double>(std::max(a.sx, c.sx)),
                          static_cast<double>(std::max(a.sy, c.sy)), a.color);
            out.emplace_back(text);
        }
        return out;
    }

    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    int32_t savedWide = 0;
    CBitFont* savedFont = nullptr;
    bool ownsLayer = false;
    CBitFont font;
};

TEST_F(ScriptDrawTest, FadeMovesByTheFrameShareAndFillsTheViewport) {
    gScript->fadeTarget[3] = 1.0f;
    gScript->fadeTarget[0] = 1.0f;
    gScript->fadeTimeLeft = 0.4f;
    // The frame covers 0.1 / 0.4 = a quarter of the time left, so each channel moves a quarter of
    // the way to its target. 0.25 x 255 = 63.75 is cut to 63, or 3F, for both alpha and red.
    gScript->draw();  // 0.1 of 0.4 s
    EXPECT_FLOAT_EQ(gScript->fadeCurrent[3], 0.25f);
    EXPECT_FLOAT_EQ(gScript->fadeTimeLeft, 0.3f);
    ASSERT_EQ(fills().size(), 1u);
    EXPECT_EQ(fills()[0], "0 0 64 48 3F3F0000") << "a quarter of the way to opaque red";
    // The overlay needs blending for its fade but must leave it off for whatever is drawn next.
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    // Less time is left than the frame lasts. The fade has to stop at its target with the time at
    // 0 and not shoot past it.
    gScript->fadeTimeLeft = 0.05f;
    gScript->draw();
    EXPECT_FLOAT_EQ(gScript->fadeCurrent[3], 1.0f);
    EXPECT_EQ(gScript->fadeTimeLeft, 0.0f);
}

TEST_F(ScriptDrawTest, NoFillAtOrBelowTheLeastAlpha) {
    // An alpha of 1 out of 255 does not count as visible, so a fade this faint draws no rectangle.
    gScript->fadeTarget[3] = 1.0f / 255.0f;
    gScript->draw();
    EXPECT_TRUE(fills().empty());
}

TEST_F(ScriptDrawTest, BarsSlideInAndOutAndModeTwoDrawsOnlyTheBottom) {
    // Each bar: 3 x 10 x 48 / 480 + the 8 % margin (3) = 6 pixels when fully in.
    gGame->letterboxMode = 1;
    // The whole slide takes 0.35 s, so this one frame brings both bars fully in: rows 0 to 6 and
    // 42 to 48.
    gGame->realFrameStep = 0.35f;
    gScript->draw();
    EXPECT_EQ(gScript->letterBoxBlackT, 1.0f);
    EXPECT_EQ(gScript->computeLetterboxHeight(), 6);
    EXPECT_EQ(fills(), (std::vector<std::string>{"0 0 64 6 FF000000", "0 42 64 48 FF000000"}));
    gGame->letterboxMode = 2;
    // The recorded lists pile up from draw to draw, so they are cleared before each draw that is
    // to be judged by itself.
    vyxnull::clearCalls();
    gScript->draw();
    EXPECT_EQ(fills(), (std::vector<std::string>{"0 42 64 48 FF000000"}));
    // Switched off: the bars slide out over 0.35 s and the top one stays hidden.
    gGame->letterboxMode = 0;
    // Half of the slide time leaves the bar at half its height, 3 of 6 pixels, so its top edge is
    // at 48 - 3 = 45. The next draw takes it to 0.
    gGame->realFrameStep = 0.175f;
    vyxnull::clearCalls();
    gScript->draw();
    EXPECT_FLOAT_EQ(gScript->letterBoxBlackT, 0.5f);
    EXPECT_EQ(fills(), (std::vector<std::string>{"0 45 64 48 FF000000"}));
    vyxnull::clearCalls();
    gScript->draw();
    EXPECT_EQ(gScript->letterBoxBlackT, 0.0f);
    EXPECT_TRUE(fills().empty());
    gameWideScreenFlag = 1;
    // Fully slid in, so the height of 0 is due to the wide-screen flag and not to the position of
    // the bars.
    gScript->letterBoxBlackT = 1.0f;
    EXPECT_EQ(gScript->computeLetterboxHeight(), 0) << "the wide-screen frame has no bars";
}

TEST_F(ScriptDrawTest, MenuItemsStackAroundTheMiddleWithTheSelectedOnePulsing) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    folder.write("data/known.fnt", knownDescriptor());
    folder.write("art/known.tif", blockPage());
    CBitFont title;
    title.load("known.fnt");
    CBitFont* const savedTitle = gTitleFont;
    // Menu items are drawn in the title font, so it needs real glyphs here. The global is put back
    // below, before the tests that could fail, since the font is a local object.
    gTitleFont = &title;
    gScript->menuActive = 1;
    gScript->menuItemCount = 2;
    std::snprintf(gScript->menuItemTags[0], kScriptTagSize, "%s", "kessa1");
    std::snprintf(gScript->menuItemTags[1], kScriptTagSize, "%s", "pick");
    gScript->menuSelection = 1;
    // 0.1 + 4 x 0.1: half way between the two pulse colours.
    menuPulsePhase = 0.1f;
    gScript->draw();
    // Glyphs are collected in the font and reach the renderer when it is flushed. Without this
    // call their quads would be absent from the recorded lists.
    title.flush();
    gTitleFont = savedTitle;
    // The glyph quads' tops by colour.
    std::vector<std::pair<uint32_t, float>> tops;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        for (int32_t i = 0; i < list.count; ++i) {
            const SVertexD3DTL v = list.vertex<SVertexD3DTL>(i);
            // Alpha is masked off, so vertices are grouped by colour alone. Groups are kept in the
            // order they first appear, which puts item 0 ahead of item 1.
            const uint32_t colour = v.color & 0xFFFFFFu;
            bool known = false;
            for (auto& [c, top] : tops) {
                if (c == colour) {
                    top = std::min(top, v.sy);
                    known = true;
                }
            }
            if (!known) {
                tops.emplace_back(colour, v.sy);
            }
        }
    }
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0].first, 0xF0E6E6u);
    // The selected item has the pulsing colour: each channel is midway between its two pulse
    // colours at phase 0.5.
    EXPECT_EQ(tops[1].first, 0x8C5F5Fu);
    // Line height 10, two items: the first line starts at (0 + 48 - 20) / 2, the next 10 lower.
    EXPECT_FLOAT_EQ(tops[1].second - tops[0].second, 10.0f);
    // The first line starts at (0 + 48 - 20) / 2 = 14 and is 10 high. The glyph may sit lower
    // inside its line, so its top is checked against the range from 14 up to 24.
    EXPECT_GE(tops[0].second, 14.0f);
    EXPECT_LT(tops[0].second, 24.0f);
}

TEST_F(ScriptDrawTest, TheMessageLiesInsideTheMarginBox) {
    // A font with real glyphs and its page, so that the message's runs have widths and draw.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    folder.write("data/known.fnt", knownDescriptor());
    folder.write("art/known.tif", blockPage());
    CBitFont known;
    known.load("known.fnt");
    gMediumFont = &known;
    // The runs are global and may still hold an earlier text. With their widths set to 0, a
    // positive width afterwards marks a run laid out by this draw.
    for (SIconTextRun& run : gIconTextRuns) {
        run.width = 0;
    }
    std::snprintf(gScript->currentMessage, sizeof gScript->currentMessage, "%s", "Hello there");
    gScript->draw();
    int32_t count = 0;
    for (const SIconTextRun& run : gIconTextRuns) {
        if (run.width > 0) {
            ++count;
        }
    }
    ASSERT_GT(count, 0) << "the message was laid out";
    const int32_t margin = gGame->getSafeAreaMargin();
    // Takes the first count entries, which works because the layout fills the runs from the front.
    for (int32_t i = 0; i < count; ++i) {
        const SIconTextRun& run = gIconTextRuns[i];
        EXPECT_GE(run.x, 0);
        EXPECT_LE(run.x + run.width, kWidth);
        // The lower limit is the frame's bottom edge less the margin, so the message keeps clear
        // of the strip along the edge. Sideways, the runs are held to the frame's width alone.
        EXPECT_LE(run.y + run.height, kHeight - margin);
    }
}

}  // namespace
