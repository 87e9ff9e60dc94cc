// The game data program: writing the folder, its make rule, the table and bad arguments.
#include "TestFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built programs as child processes and judges them by exit code, printed text and the
// files they leave behind. A run of the generator is expected to end with 0 on success, 1 when
// something cannot be written and 2 with the usage text when the arguments are wrong. The tests
// that write files do so in a TestFolder of their own, so they share no state and can run in any
// order. The last test starts the game itself instead and searches its output and logs for
// complaints. countOf is for messages that must appear an exact number of times; it steps on by
// one character after a hit, so overlapping hits count too.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(VyxGameData, WritesTheFolderSaysWhatItKeptAndFallsBackToWaveMusic) {
    TestFolder folder;
    const std::string game = folder.file("game");
    // Put there before the first run, so the generator meets a file it has no record of making and
    // has to leave it alone.
    folder.write("game/sound/voxsamplelist.txt", "the player's own table");
    ProgramRun run = runProgram({VYX_GAMEDATA_EXE, game, "--small", "--no-encoder"}, {}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Counted rather than just found: the message belongs to the run, so a repeat for a second
    // piece of music would fail here.
    EXPECT_EQ(countOf(run.output, "vyxgamedata: no MPEG audio encoder: music is written as WAV\n"), 1u) << run.output;
    EXPECT_NE(run.output.find("vyxgamedata: keeping sound/voxsamplelist.txt (not made by this generator)\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" kept"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(game + "/sound/voxsamplelist.txt"), "the player's own table");
    EXPECT_TRUE(fileExists(game + "/ENGLISH.POD"));
    EXPECT_TRUE(fileExists(game + "/PCENGVOX.POD"));
    EXPECT_TRUE(fileExists(game + "/sound/samplelist.txt"));

    // The same command on the folder just filled: what the first run made is still good, so
    // nothing is written again.
    run = runProgram({VYX_GAMEDATA_EXE, game, "--small", "--no-encoder"}, {}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("vyxgamedata: 0 files written"), std::string::npos) << run.output;
}

// The rule names the target and every file of the table in the folder with the list of own files,
// spelled as make reads them.
TEST(VyxGameData, WritesARuleOnTheFilesOfTheFolder) {
    TestFolder folder;
    // A space, '#' and '$' each mean something to make, so the name shows whether the rule escapes
    // them.
    const std::string game = folder.file("my game #2 $x");
    folder.write("my game #2 $x/sound/voxsamplelist.txt", "the player's own table");
    const std::string rule = folder.file("rule.d");
    const ProgramRun run = runProgram(
        {VYX_GAMEDATA_EXE, game, "--small", "--no-encoder", "--depfile", rule, "out dir/the stamp"}, {}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // "target: \", then one "  path \" a line, the last without the backslash.
    std::istringstream lines(readFile(rule));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "out\\ dir/the\\ stamp: \\");
    std::set<std::string> listed;
    bool last = false;
    // Takes off the two leading spaces and, except on the last line, the closing space and
    // backslash. "  a \" has 5 characters and gives substr(2, 1), "a"; "  a" has 3 and gives the
    // same.
    while (std::getline(lines, line)) {
        // The flag still holds the result of the line before, so a line that follows one without a
        // backslash fails.
        EXPECT_FALSE(last) << "a line after the last: " << line;
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        last = line.size() < 2 || line.compare(line.size() - 2, 2, " \\") != 0;
        listed.insert(line.substr(2, line.size() - (last ? 2 : 4)));
    }
    // Fails when the rule ends on a line that still promises another, or when no file follows the
    // target.
    EXPECT_TRUE(last);

    const std::string spelled = folder.path() + "/my\\ game\\ \\#2\\ $$x/";
    std::set<std::string> inFolder;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (entry.is_regular_file()) {
            inFolder.insert(spelled + fs::relative(entry.path(), game).generic_string());
        }
    }
    // Compared as whole sets, so a file left out of the rule and a listed file that does not exist
    // both fail, whatever the order.
    EXPECT_EQ(listed, inFolder);
    // Named one by one as well, since two sets that both lack a file would still be equal. The
    // player's own table counts too, though the generator did not make it.
    for (const char* const name : {".vyxgamedata", "ENGLISH.POD", "sound/samplelist.txt", "sound/voxsamplelist.txt"}) {
        EXPECT_EQ(listed.count(spelled + name), 1u) << name;
    }
}

// On Linux /dev/full opens normally and fails when data is written, so the program has to check
// the write itself and not just the opening.
TEST(VyxGameData, AnUnwritableRuleFailsTheRun) {
    TestFolder folder;
    const ProgramRun run = runProgram(
        {VYX_GAMEDATA_EXE, folder.file("game"), "--small", "--no-encoder", "--depfile", "/dev/full", "stamp"}, {},
        folder.path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("vyxgamedata: cannot write /dev/full: "), std::string::npos) << run.output;
}

TEST(VyxGameData, ListsTheTableWithItsLoaders) {
    const ProgramRun run = runProgram({VYX_GAMEDATA_EXE, "--list"}, {}, fs::temp_directory_path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* const part : {"samplelist.txt", "voxsamplelist.txt", "PCENGVOX.POD", "ENGLISH.POD",
                                   "core/game/podmain.cpp: CBraskPod::mountDefaultPodFiles", "core/game/sound.cpp: CSound::init"}) {
        EXPECT_NE(run.output.find(part), std::string::npos) << part << " in\n" << run.output;
    }
}

TEST(VyxGameData, RefusesBadArgumentsAndReportsAFailedWrite) {
    TestFolder folder;
    // In turn: no folder, an unknown option, two folders, --depfile without its two values,
    // without the target, and with an empty rule path.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--frobnicate", "x"}, {"one", "two"}, {"one", "--depfile"},
          {"one", "--depfile", "rule.d"}, {"one", "--depfile", "", "stamp"}}) {
        std::vector<std::string> argv = {VYX_GAMEDATA_EXE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const ProgramRun run = runProgram(argv, {}, folder.path());
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("usage: vyxgamedata"), std::string::npos) << run.output;
    }
    // A game folder below a regular file cannot be made.
    folder.write("plain", "a file");
    const ProgramRun run = runProgram({VYX_GAMEDATA_EXE, folder.file("plain/game")}, {}, folder.path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("vyxgamedata: cannot make the game folder"), std::string::npos) << run.output;
}

// The game as built, run headless in a copy of its folder: nothing it asks for at start-up is
// missing.
TEST(GameFolder, TheBuiltGameFindsEveryFileItAsksFor) {
    TestFolder folder;
    const std::string game = folder.file("game");
    // Works on a copy, so the logs and other files the run writes stay out of the built folder.
    fs::copy(VYX_GAME_DIR, game, fs::copy_options::recursive);
    for (const char* const log : {"stderr.txt", "errorlog.txt"}) {
        // Logs copied along from an earlier run would be read below as if this run had written
        // them. Removing a file that is not there is no error.
        fs::remove(game + "/" + log);
    }
    const std::string exe = game + "/" + fs::path(VYX_GAME_EXE).filename().string();
    // SDL's dummy drivers need neither a display nor a sound device, so the game can start on a
    // machine without them.
    const ProgramRun run = runProgram({exe},
                                      {"XDG_RUNTIME_DIR=" + folder.path(), "SDL_VIDEODRIVER=dummy",
                                       "SDL_AUDIODRIVER=dummy", "VYX_NONINTERACTIVE=1"},
                                      folder.path());
    // Joined, because a complaint may turn up on the output or in either log; the joined text is
    // also what a failure prints.
    const std::string log = run.output + readFile(game + "/stderr.txt") + readFile(game + "/errorlog.txt");
    EXPECT_EQ(run.exitCode, 0) << log;
    for (const char* const complaint : {"FAILED: File not found", "Can't find sample", "Can't open sample table"}) {
        EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << " in\n" << log;
    }
}

}  // namespace
