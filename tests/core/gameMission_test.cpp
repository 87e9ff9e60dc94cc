#include "core/game.h"

#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "core/menu.h"
#include "core/mission.h"
#include "core/script.h"
#include "core/set.h"
#include "engine/scratch.h"
#include "platform/fs.h"
#include "renderers/null/vyxnull.h"
#include "support/fatal.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One frame of 1/30 s on every read of the clock.
constexpr int64_t kClockTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
// Moved only by reading the clock; SetUp puts it back to 0 so that a test does not depend on those
// run before it.
int64_t gTestNow = 0;
int64_t testClock() {
    gTestNow += kClockTicksPerFrame;
    return gTestNow;
}

// The menus' frame: records the page on screen and answers the queued results (6 once empty).
std::vector<int32_t> gMenuResults;
// Gets one entry per menu frame, so its size is also the number of frames that the menu ran.
std::vector<int32_t> gMenuPagesSeen;
// Runs before the frame's answer is taken from the queue, so it can tell from the queue's size
// which answer comes next.
std::function<void()> gOnMenuFrame;
int32_t testMenuFrame() {
    gMenuPagesSeen.push_back(menuPage);
    if (gOnMenuFrame) {
        gOnMenuFrame();
    }
    if (gMenuResults.empty()) {
        // In the game-over table 6 is the answer that quits, so a menu that runs for more frames
        // than the test planned still ends.
        return 6;
    }
    const int32_t result = gMenuResults.front();
    gMenuResults.erase(gMenuResults.begin());
    return result;
}

// A player program that writes each argument on a line of "runs.txt".
const char kPlayerScript[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> runs.txt\n"
    "echo --- >> runs.txt\n";

// Counts occurrences that do not overlap. The part must not be empty: the search moves on by its
// length and would otherwise stay on the same spot for ever.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A record that names the mission and carries a living heroine into it, as a fill from a running
// mission does.
void nameRecord(SSaveRecord& record, const char* missionFile) {
    // A name longer than the field is cut and still terminated. An empty name makes a record that
    // names no mission, which the game-over cases use.
    std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", missionFile);
    record.health = 100.0f;
}

// Swaps in the test clock, the menu frame and the null screen around the global game, script,
// mission and set. Tests may leave a mission loaded or keys held down, since TearDown clears
// these.
class GameMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        initScratchMemory();
        // An assertion here also keeps the test body from running, so the tests can count on an
        // open display.
        ASSERT_TRUE(screen.open(64, 48));
        savedGame = *gGame;
        gTestNow = 0;
        setGameClock(testClock);
        setMenuFrameFunction(testMenuFrame);
        gMenuResults.clear();
        gMenuPagesSeen.clear();
        gOnMenuFrame = nullptr;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        // With no last mission, the first one loaded counts as a change of file and resets the
        // caches.
        lastMissionFile[0] = '\0';
        gGame->videoQueueCount = 0;
        gGame->savedRecord = SSaveRecord();
        // The name is relative, so the log lands in the test's own folder, which is the current
        // directory by now.
        setDebugLogFile("debug.log");
    }
    // The log and the hooks are let go first, so the clean-up below neither writes to the log nor
    // calls into the test. Mission, script and set are released while the scratch memory and the
    // screen still exist; those two go last.
    void TearDown() override {
        setDebugLogFile(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        gOnMenuFrame = nullptr;
        gMission.freeMemory();
        gScript->clear();
        gScript->restart();
        gSet->free();
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        lastMissionFile[0] = '\0';
        gLoadingBar = SLoadingBar();
        *gGame = savedGame;
        menuPage = 0;
        freeScratchMemory();
        screen.close();
    }

    // The game starts this script in place of a video player, so it needs the executable bit. What
    // it was called with can then be read from runs.txt.
    void installPlayer() const {
        const std::string player = folder.write("video/cutscene", kPlayerScript);
        ::chmod(player.c_str(), 0755);
    }
    // Carriage returns are dropped, so the log can be split and compared by plain newlines.
    std::string log() const {
        std::string text = readFile(folder.file("debug.log"));
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    // The lines of the log that start with the prefix, in order.
    std::vector<std::string> logLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string text = log();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a newline runs to the end of the text and is still checked.
            end = end == std::string::npos ? text.size() : end;
            const std::string line = text.substr(at, end - at);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // starts-with test.
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
            at = end + 1;
        }
        return lines;
    }

    // Must stay ahead of inFolder, whose initializer reads the folder's path. Members are
    // destroyed in reverse order, so inFolder is also gone before the folder is.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CGame savedGame;
};

// One startMission call runs the whole chain: the first script queues the video and names the
// second mission, the video plays, and the second mission loads, waits 0.1 s and ends without
// naming another.
TEST_F(GameMissionTest, TwoMissionChainShowsTheLoadingBarAndPlaysTheQueuedVideo) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "first", "queueVideo(intro)\nchainToMission(second.msn)\nend\n");
    writeHeroineMission(folder, "second", "wait(0.1)\nend\n");
    installPlayer();
    folder.write("video/intro.mpg", "v");
    // The renderer's count is not reset between tests, so only the difference from here means
    // anything.
    const int32_t startFrames = vyxnull::frameCount();

    gGame->startMission("first.msn");

    EXPECT_STREQ(lastMissionFile, "second.msn");
    EXPECT_EQ(gGame->videoQueueCount, 0);
    EXPECT_EQ(gScript->ended, 0);
    EXPECT_EQ(gMission.actorList, nullptr) << "the chain ends with the mission freed";
    EXPECT_EQ(readFile(folder.file("runs.txt")), plat::fs::absolute(folder.file("video/intro.mpg")) + "\n---\n");

    // Two bars, each started, advanced by the loading stages and finished with their count (the
    // second mission's set is already loaded: no set geometry step).
    const std::vector<std::string> bar = logLines("LOADBAR:");
    // Splits the log into one list per bar, with a Started line opening a new list. A bar line
    // ahead of the first Started line fails the test.
    std::vector<std::vector<std::string>> bars;
    for (const std::string& line : bar) {
        if (line == "LOADBAR: Started") {
            bars.emplace_back();
        }
        ASSERT_FALSE(bars.empty()) << line;
        bars.back().push_back(line);
    }
    ASSERT_EQ(bars.size(), 2u) << log();
    for (const std::vector<std::string>& lines : bars) {
        // Started, Finished and at least four updates between them. Four steps of 10 frames are
        // also the 40 in the frame count at the end.
        ASSERT_GE(lines.size(), 6u);
        const size_t steps = lines.size() - 2;
        for (size_t i = 1; i <= steps; ++i) {
            EXPECT_EQ(lines[i].rfind("LOADBAR: Updated to '", 0), 0u) << lines[i];
        }
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("'Loading common package' at ") != std::string::npos; }),
                  lines.end());
        // The reported count stops at 5: with four updates the line says 4 calls, with seven it
        // would say 5. The text after the count is not compared.
        const std::string finished = "LOADBAR: Finished, used " + std::to_string(std::min<size_t>(steps, 5)) + " calls, ";
        EXPECT_EQ(lines.back().rfind(finished, 0), 0u) << lines.back();
    }
    // The queue keeps the name with a backslash and no extension, while the player received the
    // absolute path of the .mpg file.
    EXPECT_EQ(logLines("GAME: video queued"), std::vector<std::string>{"GAME: video queued 'video\\intro'"});
    // The first load and the video's two resets; the second mission is another file and resets too.
    EXPECT_EQ(countOf(log(), "MISSION: Reseting caches..."), 4u);

    // Each bar: the picture for at least 5 frames and 10 frames a step.
    EXPECT_GE(vyxnull::frameCount() - startFrames, 2 * (5 + 40));
}

TEST_F(GameMissionTest, AChangeToTheSameMissionKeepsTheCaches) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "second", "end\n");
    struct SCase {
        const char* lastFile;
        size_t resets;
    } cases[] = {{"second.msn", 0}, {"first.msn", 1}};
    for (const SCase& c : cases) {
        // Pretends that this file was the last mission played. Continuing into second.msn then
        // resets the caches only if the name here differs.
        std::snprintf(lastMissionFile, sizeof lastMissionFile, "%s", c.lastFile);
        nameRecord(gGame->savedRecord, "second.msn");
        // The log grows over both cases, so the resets are counted as a difference.
        const size_t before = countOf(log(), "MISSION: Reseting caches...");
        gGame->continueSavedGame();
        EXPECT_EQ(countOf(log(), "MISSION: Reseting caches...") - before, c.resets) << c.lastFile;
        EXPECT_STREQ(lastMissionFile, "second.msn");
    }
}

// The credits are recognised although the entry is written in other letter cases. They also clear
// the saved record, so the mission it names is not loaded; no such file exists in this test's
// folder.
TEST_F(GameMissionTest, TheCreditsEndTheChain) {
    std::snprintf(gGame->videoQueue[0], kVideoPathSize, "%s", "VIDEO\\Credits");
    gGame->videoQueueCount = 1;
    std::snprintf(gGame->savedRecord.msnFilename, sizeof gGame->savedRecord.msnFilename, "%s", "second.msn");
    gGame->continueSavedGame();
    EXPECT_EQ(gGame->savedRecord.msnFilename[0], '\0');
    EXPECT_EQ(gGame->videoQueueCount, 0);
    EXPECT_TRUE(logLines("LOADBAR: Started").empty()) << "no mission is loaded";
    EXPECT_EQ(lastMissionFile[0], '\0');
}

// The game-over screen runs page 20's loop until a load, a restart or a quit.
TEST_F(GameMissionTest, GameOverOffersContinueQuitAndLoad) {
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "second", "end\n");
    struct SCase {
        const char* name;
        // One answer per menu frame. 0 keeps the page open, 4 restarts, 5 reports a finished load
        // and 6 quits.
        std::vector<int32_t> results;
        const char* loadedMission;  // what the load puts into savedRecord
        const char* startRecord;    // the mission-start record a restart copies
        const char* expectedLast;
    } cases[] = {
        {"quit", {0, 0, 6}, "", "", ""},
        {"load", {0, 5}, "second.msn", "", "second.msn"},
        {"restart", {4}, "", "second.msn", "second.msn"},
    };
    for (const SCase& c : cases) {
        gMenuResults = c.results;
        gMenuPagesSeen.clear();
        lastMissionFile[0] = '\0';
        const std::string loaded = c.loadedMission;
        // Plays the part of the load screen: the record is filled on the frame whose answer is the
        // last one queued. For 0, 5 the first frame sees two answers and does nothing; the second
        // sees one, names second.msn, and then 5 is returned. The lambda holds references to this
        // pass's locals, so it must be replaced or cleared before it is called again later.
        gOnMenuFrame = [&]() {
            if (gMenuResults.size() == 1 && !loaded.empty()) {
                nameRecord(gGame->savedRecord, loaded.c_str());
            }
        };
        // Both records start empty, so a mission can come only from the source that the case
        // names: the hook for a load, saveRecord for a restart.
        gGame->saveRecord = SSaveRecord();
        nameRecord(gGame->saveRecord, c.startRecord);
        gGame->savedRecord = SSaveRecord();
        // The queued game-over video is what leads continueSavedGame to the game-over page.
        std::snprintf(gGame->videoQueue[0], kVideoPathSize, "%s", "video\\gameover");
        gGame->videoQueueCount = 1;

        gGame->continueSavedGame();

        // The menu may run for more frames than planned, since an empty queue still answers, so
        // only the planned ones are checked for their page.
        ASSERT_GE(gMenuPagesSeen.size(), c.results.size()) << c.name;
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(gMenuPagesSeen[i], kPageGameOver) << c.name;
        }
        EXPECT_STREQ(lastMissionFile, c.expectedLast) << c.name;
        EXPECT_EQ(gGame->videoQueueCount, 0) << c.name;
    }
}

// The part after the last slash or backslash is kept, its extension is dropped and the video
// folder is put in front, so movies/act_2-b.mpg ends up under video. Names with spaces or shell
// characters, and names that come out empty, are refused.
TEST_F(GameMissionTest, QueuedVideosArePlainNamesUnderTheVideoFolder) {
    const std::string tooLong(58, 'v');  // "video\" and the name would need 65 bytes
    struct SCase {
        const char* path;
        const char* entry;  // null: refused
    } cases[] = {
        {"intro", "video\\intro"},
        {"video\\ending.mpg", "video\\ending"},
        {"movies/act_2-b.mpg", "video\\act_2-b"},
        {"a b", nullptr},
        {"x;rm -rf", nullptr},
        {"$(reboot)", nullptr},
        {"..", nullptr},
        {"", nullptr},
        {"dir\\", nullptr},
        {tooLong.c_str(), nullptr},
    };
    // The six characters of the folder prefix, 57 of the name and the terminator make 64 bytes,
    // one less than the refused name needs.
    const std::string longest(57, 'v');
    for (const SCase& c : cases) {
        gGame->videoQueueCount = 0;
        gGame->queueVideo(c.path);
        if (c.entry == nullptr) {
            // A refused name is dropped quietly: nothing is queued and the game goes on.
            EXPECT_EQ(gGame->videoQueueCount, 0) << c.path;
        } else {
            ASSERT_EQ(gGame->videoQueueCount, 1) << c.path;
            EXPECT_STREQ(gGame->videoQueue[0], c.entry);
        }
    }
    gGame->videoQueueCount = 0;
    gGame->queueVideo(longest.c_str());
    ASSERT_EQ(gGame->videoQueueCount, 1);
    EXPECT_EQ(std::string(gGame->videoQueue[0]), "video\\" + longest);
    gGame->queueVideo(nullptr);
    EXPECT_EQ(gGame->videoQueueCount, 1);
    // The three accepted table entries and the longest name. Neither the refused names nor the
    // null one wrote this line.
    EXPECT_EQ(logLines("GAME: video queued").size(), 4u);
    EXPECT_EQ(logLines("GAME: video queued").front(), "GAME: video queued 'video\\intro'");
}

TEST_F(GameMissionTest, ANinthQueuedVideoIsFatal) {
    // In this style the child process starts the test program again and runs only this test up to
    // the death statement, instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gGame->videoQueueCount = 0;
    for (int32_t i = 0; i < kVideoQueueSize; ++i) {
        gGame->queueVideo(("v" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(gGame->videoQueueCount, kVideoQueueSize);
    // Index 7 is the last slot, so the queue holds eight entries and the next call is the ninth.
    EXPECT_STREQ(gGame->videoQueue[7], "video\\v7");
    // The call dies in the child process, so the queue in this process stays full and unharmed.
    EXPECT_DEATH(gGame->queueVideo("one_more"), "CGame::queueVideo - too many");
}

// A name must be a single file name that ends in .msn in any letter case, with something before
// the ending. Separators, drive colons and a second dot are refused.
TEST_F(GameMissionTest, AMissionChangeTakesOnlyBareMissionFiles) {
    struct SCase {
        const char* name;
        bool accepted;
    } cases[] = {
        {"ar_mb_rooftop.msn", true}, {"Level-2.MSN", true}, {"../x.msn", false}, {"world/x.msn", false},
        {"a\\x.msn", false},         {"x.txt", false},      {"x", false},        {".msn", false},
        {"/etc/x.msn", false},       {"c:x.msn", false},    {"x.msn.msn", false}, {nullptr, false},
    };
    const std::string tooLong = std::string(60, 'm') + ".msn";
    EXPECT_FALSE(isPlainMissionFile(tooLong.c_str()));
    for (const SCase& c : cases) {
        // Starting from a known name and a running script lets a refusal be told apart: it must
        // leave both as they are. An accepted name replaces kept.msn and ends the script, so the
        // chain can move on.
        gGame->savedRecord = SSaveRecord();
        std::snprintf(gGame->savedRecord.msnFilename, sizeof gGame->savedRecord.msnFilename, "%s", "kept.msn");
        gScript->ended = 0;
        EXPECT_EQ(gGame->requestMissionChange(c.name), c.accepted) << (c.name != nullptr ? c.name : "null");
        EXPECT_STREQ(gGame->savedRecord.msnFilename, c.accepted ? c.name : "kept.msn");
        EXPECT_EQ(gScript->ended, c.accepted ? 1 : 0);
    }
    // The script is global and the last accepted request may have marked it as ended.
    gScript->ended = 0;
}

TEST_F(GameMissionTest, DisplayBitmapDrawsFiveFramesThenWaitsForTheTimeOrAKey) {
    writeArtPicture("map.tif");
    struct SCase {
        const char* name;
        const char* picture;
        float seconds;
        // A key held from the start does not cut the first five frames short, which is why these
        // cases expect exactly 5, even with 30 s to wait.
        int32_t key;  // held down from the start; -1 none
        // The test clock moves on each read, not on each frame, so the timed case allows a range
        // of frames instead of one exact count.
        int32_t minFrames;
        int32_t maxFrames;
    } cases[] = {
        {"0.1 s", "map.tif", 0.1f, -1, 7, 10},
        {"Enter", "map.tif", 0.0f, kKeyEnter, 5, 5},
        {"Escape", "map.tif", 0.0f, kKeyEscape, 5, 5},
        {"third mouse button", "map.tif", 0.0f, kKeyMouseMiddle, 5, 5},
        {"a long time but Enter", "map.tif", 30.0f, kKeyEnter, 5, 5},
        {"a missing picture is left out", "none.tif", 0.0f, -1, 0, 0},
        {"a folder", "art/map.tif", 0.1f, -1, 0, 0},
        {"a parent", "..map.tif", 0.1f, -1, 0, 0},
    };
    for (const SCase& c : cases) {
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        if (c.key >= 0) {
            keyDownTable[c.key] = 1;
        }
        // Leftovers from fast-forwarding that a shown picture must clear: the flag goes to 0 and
        // the step from 0.5 back to 1/30 s. This is checked only for the cases that draw.
        gGame->fastForwardFlag = 1;
        gGame->frameStep = 0.5f;
        const int32_t before = vyxnull::frameCount();
        gGame->displayBitmap(c.picture, c.seconds);
        const int32_t frames = vyxnull::frameCount() - before;
        EXPECT_GE(frames, c.minFrames) << c.name;
        EXPECT_LE(frames, c.maxFrames) << c.name;
        if (c.maxFrames > 0) {
            EXPECT_EQ(gGame->fastForwardFlag, 0) << c.name;
            EXPECT_FLOAT_EQ(gGame->frameStep, 1.0f / 30.0f) << c.name;
            EXPECT_EQ(gGame->frameTicks, kDefaultFrameTicks) << c.name;
            EXPECT_EQ(getMenuInputMode(), 0) << c.name;
        }
    }
    // With its extension the name is 68 characters long and is refused before a frame is drawn.
    const std::string longName = std::string(64, 'p') + ".tif";
    const int32_t before = vyxnull::frameCount();
    gGame->displayBitmap(longName.c_str(), 0.1f);
    EXPECT_EQ(vyxnull::frameCount(), before);
}

TEST_F(GameMissionTest, DisplayBitmapNeedsTheDisplay) {
    screen.close();
    const int32_t before = vyxnull::frameCount();
    // Zero seconds means waiting for a key, and none is held. The call can return here only
    // because it gives up when there is no display.
    gGame->displayBitmap("map.tif", 0.0f);
    EXPECT_EQ(vyxnull::frameCount(), before) << "without a display nothing waits for a key";
    // Opened again so that TearDown finds the screen as SetUp left it.
    ASSERT_TRUE(screen.open(64, 48));
}

// The list is in action order, with action 24 last. Its name depends on alwaysRun: the key makes
// her walk when running is the default, and run when it is not.
TEST(GameNamesTest, ActionNamesFollowTheControlsAndAlwaysRun) {
    const char* const names[kGameButtons] = {
        "Blade Attack", "Weapon Attack", "Center view",  "Jump",        "Harpoon/Bite",        "Quick Turn",
        "Dorid Ored",   "Normal Vision", "Aura Vision",  "Extruded Vision", "Dilated Vision", "Weapon Mode Forward",
        "Weapon Mode Reverse", "Screen Shot", "Debug",   "???",         "Move Forward",        "Move Backward",
        "Strafe Left",  "Strafe Right",  "Look Up",      "Look Down",   "Turn Left",           "Turn Right",
        "Walk",
    };
    CGame game;
    game.alwaysRun = 1;
    for (int32_t action = 0; action < kGameButtons; ++action) {
        EXPECT_STREQ(game.getActionName(action), names[action]) << action;
    }
    game.alwaysRun = 0;
    EXPECT_STREQ(game.getActionName(24), "Run");
    // One below the range, one past its end and one far outside. The answer is the same
    // placeholder that action 15 has inside the range.
    for (const int32_t outside : {-1, 25, 599}) {
        EXPECT_STREQ(game.getActionName(outside), "???") << outside;
    }
}

// Buttons count from 0 inside and from 1 on screen, so 27 is shown as Button 28. The four numbers
// after it are the directional pad, and -1 means that nothing is assigned.
TEST(GameNamesTest, PadButtonAndAxisNames) {
    CGame game;
    struct SCase {
        int32_t button;
        const char* name;
    } buttons[] = {{0, "Button 1"}, {27, "Button 28"}, {28, "D-Pad Left"}, {29, "D-Pad Right"},
                   {30, "D-Pad Up"}, {31, "D-Pad Down"}, {-1, "(none)"}};
    for (const SCase& c : buttons) {
        EXPECT_STREQ(game.getPadButtonName(c.button), c.name) << c.button;
    }
    EXPECT_STREQ(game.getPadAxisName(2), "Axis 3");
    EXPECT_STREQ(game.getPadAxisName(-1), "(none)");
}

TEST(GameControllerTest, ThePadSchemeSetsUpControllerZeroAndAnyOtherReleasesIt) {
    CGame game;
    // The local game still writes to the global controller table, so the entry is copied here and
    // put back at the end.
    const SControllerState saved = gControllers[0];
    game.gameControl = 1;
    game.applyControllerSetup();
    EXPECT_EQ(gControllers[0].type, kControllerGamePad);
    // The same game switches scheme with the pad already set up, so this checks the release and
    // not just an untouched entry.
    game.gameControl = 0;
    game.applyControllerSetup();
    EXPECT_EQ(gControllers[0].type, kControllerNone);
    gControllers[0] = saved;
}

}  // namespace
