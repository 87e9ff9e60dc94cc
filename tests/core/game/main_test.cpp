// The program's start-up and shutdown: their order, archives, settings and the first run's dialog.
#include "GameData.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "core/game/game.h"
#include "core/game/main.h"
#include "platform/joystick.h"
#include "platform/process.h"
#include "shape/CEditorTools.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CWindow.h"
#include "wincore/processor.h"
#include "wincore/rendererBinding.h"
#include "wincore/winstick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Start-up runs once per process, so every case runs it in a child of the test.
class StartupTest : public ::testing::Test {
protected:
    // The empty second argument puts the game data straight into the test folder, which is also
    // the current folder; the whole-program tests below use a subfolder instead.
    void SetUp() override { writeGameData(folder, ""); }

    TestFolder folder;
    // The child process inherits this current folder. It shares the disk with the test but not its
    // later memory changes, so results come back through files, the exit code and the error
    // output.
    ScopedCurrentDir inFolder{folder.path()};
};

// Global because the observer is a plain function with nowhere else to keep its file. The child
// opens it, and it stays null in the test process.
FILE* gStepLog = nullptr;

// Flushes after every step, so the steps reached so far are on disk even if start-up ends the
// process early.
void recordStep(const char* name) {
    std::fprintf(gStepLog, "%s\n", name);
    std::fflush(gStepLog);
}

// Splits on newlines. A final newline adds no empty entry, so "a\nb\n" gives two lines, while
// blank lines in between are kept. Without a final newline, the oversized length passed to substr
// is cut at the end of the text.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

TEST_F(StartupTest, RunsStartUpAndShutdownStepsInOrder) {
    // The "--" line separates start-up from shutdown in the same log. The file is closed by hand
    // because _exit runs no destructors and flushes no streams.
    EXPECT_EXIT(
        {
            gStepLog = std::fopen("steps.txt", "w");
            setProgramStepObserver(recordStep);
            initProgram(0, nullptr);
            std::fputs("--\n", gStepLog);
            killProgram();
            std::fclose(gStepLog);
            _exit(0);
        },
        ExitedWithCode(0), "");
    // The comparison covers the whole list, so a step that is added, dropped or moved in either
    // half fails the test and has to be entered here in its place.
    const std::vector<std::string> expected = {
        "redirectErrorStream", "initMathModule", "initScratchMemory", "clearFileHandleCache",
        "CConsole::deleteLog", "readMainSettings", "CPod::init",
        "addGetFileInfoHook(podGetFileInfoHook)", "addGetFileInfoHook(getDiskFileInfo)", "loadMessages",
        "detectProcessor", "windowModeFlag", "initTextureCache", "CMini3D::init", "initMeshScratch", "init2d",
        "initTimer", "initInputDevices", "setToolkitColourScheme", "initAsyncIO", "initFonts", "memoryWarning",
        "pageFileWarning", "firstRun", "initSkeletonTrigTables", "CSound::init", "initOfficerRoster",
        "CBraskMission::init", "CVcr::init", "addPackageLoadHandler", "CGame::applyControllerSetup",
        "initGorePools", "--",
        // shutdown: release partners in turn, settings written last
        "CPortalSet::free", "freeGorePools", "CVcr::kill", "CBraskMission::shutdown", "CSound::shutdown",
        "releaseKeyFramedModels", "resetModelManager", "resetSkeletonAndModelManagers", "killTimer", "kill2d",
        "killTextureCache", "CMini3D::kill", "killMeshScratch", "killFonts", "killInputDevices", "killAsyncIO",
        "CPod::dismountAll", "clearFileHandleCache", "freeScratchMemory", "writeMainSettings"};
    EXPECT_EQ(lines(readFile("steps.txt")), expected);
}

TEST_F(StartupTest, FindsFilesInArchivesBeforeTheDiskAndTextsInTheMessageList) {
    // This archive is not named in pcpod.ini, yet it must be found and must win: its same.txt
    // hides both the copy in extra.pod and the one on disk.
    writeArchive(folder, "ENGLISH.POD",
                 {{"msglist.txt", messageList({{"Play", "Play now"}})}, {"data\\same.txt", "from the archive"}});
    writeArchive(folder, "extra.pod", {{"data\\extra.txt", "listed archive"}, {"data\\same.txt", "hidden"}});
    // Names extra.pod, so its extra.txt becomes reachable, while its same.txt stays hidden behind
    // the first archive.
    folder.write("pcpod.ini", "1\r\nextra.pod\r\n");
    folder.write("data/same.txt", "from the disk");
    folder.write("data/loose.txt", "only on disk");
    // The three names reach the first archive, the listed archive and the disk in turn. The second
    // is in capitals although the archive stores it in lower case, and the third uses a backslash
    // for a file in a disk folder.
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            std::ofstream out("result.txt");
            for (const char* name : {"data\\same.txt", "DATA\\EXTRA.TXT", "data\\loose.txt"}) {
                CInStreamFile in(name, 1);
                // Zeroed, and read with one byte less than its size, so the text is terminated
                // whatever length arrives.
                char text[64] = {};
                in.read(text, sizeof(text) - 1);
                out << text << '|';
            }
            out << translateMessage("Play");
            out.close();
            killProgram();
            _exit(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readFile("result.txt"), "from the archive|listed archive|only on disk|Play now");
}

TEST_F(StartupTest, StopsWithoutTheSettingsFile) {
    std::filesystem::remove(folder.file("system/kessa.ini"));
    // Start-up must end the process itself with code 1. The _exit(0) after it is reached only if
    // initProgram returns, and then the exit code fails the test.
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: Please install Veltmoor to your hard drive"));
}

TEST_F(StartupTest, ShutdownWritesTheSettingsBack) {
    // Three settings in one group, with no resolution and no Control section. Those found in the
    // written file therefore come from the program's own values and not from a copy of this text.
    folder.write("system/kessa.ini", "[Graphics]\r\nfirstTimeFlag=1\r\nshadowFlag=0\r\n");
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            killProgram();
            _exit(0);
        },
        ExitedWithCode(0), "");
    const std::string written = readFile(folder.file("system/kessa.ini"));
    EXPECT_THAT(written, HasSubstr("firstTimeFlag=0\r\n")) << "cleared by the first run";
    EXPECT_THAT(written, HasSubstr("gamePIXX=640\r\n"));
    // The value read at start-up survives the round trip, unlike firstTimeFlag, which goes in as 1
    // and comes out as 0.
    EXPECT_THAT(written, HasSubstr("shadowFlag=0\r\n"));
    EXPECT_THAT(written, HasSubstr("[Control]\r\n"));
}

TEST_F(StartupTest, FirstRunOpensTheDialogOnSafeValues) {
    // The values are set inside the child, so the test process keeps its own. The stream is a
    // temporary that closes at the end of its statement, which puts the result on disk before
    // _exit.
    EXPECT_EXIT(
        {
            firstTimeFlag = 1;
            useDirect3D = 1;
            gGame->gamePIXX = 1024;
            gGame->gamePIXY = 768;
            gGame->gameBPP = 16;
            initProgram(0, nullptr);
            std::ofstream("result.txt") << gGame->gamePIXX << ' ' << gGame->gamePIXY << ' ' << gGame->gameBPP << ' '
                                        << firstTimeFlag << ' ' << useDirect3D << ' ' << windowModeFlag;
            _exit(0);
        },
        ExitedWithCode(0), "");
    // In order: width, height, colour depth, first-run flag, Direct3D flag and window flag. The
    // 1024, 768, 16 and both raised flags set above have all been replaced.
    EXPECT_EQ(readFile("result.txt"), "640 480 32 0 0 1");
}

TEST_F(StartupTest, LaterRunsKeepTheChosenMode) {
    // The counterpart of the first-run case: with the flag down, the width of 1024 and the
    // Direct3D choice must both come through start-up unchanged.
    EXPECT_EXIT(
        {
            firstTimeFlag = 0;
            bindNullRenderer();
            gGame->gamePIXX = 1024;
            initProgram(0, nullptr);
            std::ofstream("result.txt") << gGame->gamePIXX << ' ' << useDirect3D;
            _exit(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readFile("result.txt"), "1024 1");
}

TEST_F(StartupTest, InstallsTheGameColourScheme) {
    // The inner block closes the stream before _exit, which would otherwise leave the buffered
    // text unwritten.
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            {
                std::ofstream out("result.txt");
                out << std::hex << gEdColors.windowBackground << ' ' << gEdColors.editText << ' ' << gEdColors.listAccepted
                    << ' ' << gEdColors.bevelShadow;
            }
            _exit(0);
        },
        ExitedWithCode(0), "");
    // The colours are printed in hexadecimal without a prefix, in the order background, edit text,
    // accepted list entry and bevel shadow.
    EXPECT_EQ(readFile("result.txt"), "ff323c64 ffcdcdff ff9605ff ff645050");
}

FILE* gPadLog = nullptr;

// Just before the input devices start: what controller 0 holds.
void recordPadBeforeInput(const char* name) {
    // The observer is told of every step; the other names are passed over, so the log holds the
    // pad's state at this one moment.
    if (std::strcmp(name, "initInputDevices") == 0) {
        const SControllerState& pad = gControllers[0];
        std::fprintf(gPadLog, "connected %d dpad %d z %d r %d\n", pad.connected, pad.hasDpad, pad.axisPresent[2],
                     pad.axisPresent[3]);
        std::fflush(gPadLog);
    }
}

// The main settings are read several steps before the input devices start: a pad the settings name
// for the pad scheme answers with its d-pad and axes from then on.
TEST_F(StartupTest, APadNamedInTheSettingsAnswersBeforeTheInputDevicesStart) {
    // The port number is known only once the virtual pad is attached, so the child appends it to
    // the settings itself before start-up reads them.
    EXPECT_EXIT(
        {
            // Plugged in before the program starts; whatever attaching did, the pads are not started.
            const int id = plat::joystick::attachVirtual(4, 12, 1);
            if (id < 0) {
                // A code of its own tells a failed attach from start-up's own exit with 1.
                _exit(3);
            }
            killInputDevices();
            {
                std::ofstream settings("system/kessa.ini", std::ios::app);
                settings << "[Control]\r\ngameControl=1\r\nController_0_type=2\r\nController_0_pc_port=" << id << "\r\n";
            }
            gPadLog = std::fopen("pad.txt", "w");
            setProgramStepObserver(recordPadBeforeInput);
            initProgram(0, nullptr);
            std::fclose(gPadLog);
            _exit(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readFile("pad.txt"), "connected 1 dpad 1 z 1 r 1\n");
}

// The two sizes are in bytes and are put in place of the machine's own before start-up. The flags
// say which warnings must then appear.
struct MemoryCase {
    uint64_t physical;
    uint64_t pageFile;
    bool memoryWarning;
    bool pageFileWarning;
};

class MemoryWarningTest : public StartupTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryWarningTest, WarnsBelowTheThresholds) {
    const MemoryCase c = GetParam();
    // HasSubstr and Not give different types, so both are converted to one Matcher type before the
    // conditional can choose between them.
    const auto expectation = [](const bool shown, const std::string& text) {
        return shown ? ::testing::Matcher<const std::string&>(HasSubstr(text))
                     : ::testing::Matcher<const std::string&>(Not(HasSubstr(text)));
    };
    // Both expectations apply to the same error output, so a case also fails on a warning that it
    // does not ask for. The exit code stays 0: a warning never stops start-up here.
    EXPECT_EXIT(
        {
            gTotalPhysMemory = c.physical;
            gAvailPageFile = c.pageFile;
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(0),
        ::testing::AllOf(expectation(c.memoryWarning, "MB of system RAM.\nQuellorn requires at least 64MB of system RAM."),
                         expectation(c.pageFileWarning, "MB of free swap disk space.\nQuellorn runs best")));
}

constexpr uint64_t kMB = 1048576;
// The cases sit on both sides of each limit: 59.9 MB of memory warns and 60 does not, although the
// text speaks of 64; 99 MB of page file warns and 100 does not. The last case is 2 to the power 36
// bytes, whose low 32 bits are zero, so a size cut to 32 bits would bring up both warnings.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryWarningTest,
    ::testing::Values(MemoryCase{61 * kMB, 500 * kMB, false, false},
                      MemoryCase{static_cast<uint64_t>(59.9 * kMB), 500 * kMB, true, false},
                      MemoryCase{60 * kMB, 500 * kMB, false, false},
                      MemoryCase{8192 * kMB, 99 * kMB, false, true},
                      MemoryCase{8192 * kMB, 100 * kMB, false, false},
                      MemoryCase{16 * kMB, 10 * kMB, true, true},
                      MemoryCase{uint64_t{64} * 1024 * kMB, uint64_t{64} * 1024 * kMB, false, false}));

TEST_F(StartupTest, MemoryWarningNamesTheMegabytes) {
    // 59.9 MB is 62809702.4 bytes, cut to 62809702 by the cast. Divided back, that is a hair under
    // 59.9, which still prints as 59.9 with one decimal.
    EXPECT_EXIT(
        {
            gTotalPhysMemory = static_cast<uint64_t>(59.9 * kMB);
            gAvailPageFile = 1024 * kMB;
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(0),
        HasSubstr("Warning: Windows is reporting 59.9MB of system RAM.\nQuellorn requires at least 64MB of system "
                  "RAM.\nIf you think you have at least 64MB of system RAM\nthen ignore this message.\nSee README.TXT "
                  "for more information."));
}

TEST_F(StartupTest, ErrorStreamFileIsEmptiedAtEveryStart) {
    // Old content makes the difference visible: opening the file to append would leave this line
    // in front of "fresh".
    folder.write("stderr.txt", "left from the last run\n");
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            std::fputs("fresh", stderr);
            std::fflush(stderr);
            _exit(0);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readFile(folder.file("stderr.txt")), "fresh");
}

TEST_F(StartupTest, ErrorStreamFileIsCreatedWhenMissing) {
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(0), "");
    EXPECT_TRUE(fileExists(folder.file("stderr.txt")));
}

TEST_F(StartupTest, ReadOnlyErrorStreamFileIsMadeWritable) {
    const std::string path = folder.write("stderr.txt", "old");
    // Replaces all the mode bits, leaving the owner read access and nothing else.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(0), "");
    // Being writable is not enough: the old text must be gone too.
    EXPECT_EQ(readFile(path), "");
    // The mode bits show it even where the permission itself is not enforced (as for root).
    const std::filesystem::perms mode = std::filesystem::status(path).permissions();
    EXPECT_NE(mode & std::filesystem::perms::owner_write, std::filesystem::perms::none)
        << "the read-only file must have been made writable";
}

// Processors reported in place of the one running the tests.
plat::cpu::CpuInfo highestLeafZero() {
    plat::cpu::CpuInfo info;
    info.hasCpuid = true;
    info.highestLeaf = 0;
    info.leaf1Edx = 0x00800000;  // never asked for: leaf 1 is beyond the highest leaf
    return info;
}

// Differs from the other processor in the highest leaf alone. The same feature bits now count, so
// the pair shows that the leaf limit is honoured.
plat::cpu::CpuInfo mmxProcessor() {
    plat::cpu::CpuInfo info = highestLeafZero();
    info.highestLeaf = 1;
    return info;
}

TEST_F(StartupTest, StopsOnAProcessorWithoutMMX) {
    // Set in the test process before the child starts, so the child begins with this processor in
    // place.
    setProcessorInfoSource(highestLeafZero);
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: This CPU does not have an MMX unit."));
    setProcessorInfoSource(mmxProcessor);
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(0), "");
    // The source is global to the test process, so it is taken out again for the tests that
    // follow.
    setProcessorInfoSource(nullptr);
    // Written by the first child. The message must reach the log file as well as the error output.
    EXPECT_THAT(readFile(folder.file("errorlog.txt")), HasSubstr("Msg: This CPU does not have an MMX unit.\r\n"));
}

TEST_F(StartupTest, StopsWhenTheErrorStreamCannotBeWritten) {
    // A folder of that name cannot be opened as a file for writing, and this holds even for root,
    // whom permission bits would not stop.
    std::filesystem::create_directory(folder.file("stderr.txt"));
    EXPECT_EXIT(
        {
            initProgram(0, nullptr);
            _exit(0);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: Please copy Quellorn to your hard drive"));
    EXPECT_THAT(readFile(folder.file("errorlog.txt")), HasSubstr("Msg: Please copy Quellorn to your hard drive\r\n"));
}

// The whole program, run as a copy of the built executable in a folder of its own.
class ProgramTest : public ::testing::Test {
protected:
    // The game folder must exist before the copy, as copy_file creates no folders. The game data
    // then goes beside the executable.
    void SetUp() override {
        std::filesystem::create_directories(gameDir);
        std::filesystem::copy_file(VYX_GAME_EXE, exe);
        writeGameData(folder, "game");
        std::filesystem::create_directories(elsewhere);
    }

    // The program starts in a folder other than its own, with SDL's dummy video driver so that no
    // display is needed. The runtime folder lies inside the test folder, which keeps runs of
    // different tests apart.
    ProgramRun run(const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProgram(argv, {"XDG_RUNTIME_DIR=" + folder.path(), "VYX_NONINTERACTIVE=1", "SDL_VIDEODRIVER=dummy"},
                          elsewhere);
    }

    // Must come first: the three paths below are built from it in their initialisers.
    TestFolder folder;
    std::string gameDir = folder.file("game");
    std::string exe = folder.file("game/veltmoor");
    std::string elsewhere = folder.file("elsewhere");
};

TEST_F(ProgramTest, StartsFromAnyFolderAndExitsCleanly) {
    const ProgramRun result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fileExists(gameDir + "/stderr.txt")) << "the program's folder becomes the current folder";
    EXPECT_FALSE(fileExists(elsewhere + "/stderr.txt"));
}

TEST_F(ProgramTest, HeadlessStartShowsTheSetUpRowsAndPlays) {
    const ProgramRun result = run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Start-up redirects the error stream to stderr.txt, so text may be in the captured output or
    // in that file. Joining them makes the checks independent of where it went.
    const std::string shown = result.output + readFile(gameDir + "/stderr.txt");
    EXPECT_NE(shown.find("Veltmoor(TM) Setup Options"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Resolution\t640x480"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  Play\n"), std::string::npos) << shown;
}

TEST_F(ProgramTest, OverlongCommandLineIsCut) {
    // One argument far longer than the rest, followed by short ones and a lone tab; the program
    // must still start and exit normally.
    const ProgramRun result = run({std::string(5000, 'a'), "b", "\t", "c"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(ProgramTest, SecondCopyExitsWithOneAndSaysWhy) {
    // Two pipes keep the processes in step: ready tells the test that the lock is held, release
    // tells the first copy that it may go.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The first copy: a process holding the lock the program takes, started with another
    // runtime folder than the second (as another user's session would have).
    const std::string otherRuntimeDir = folder.file("other-runtime");
    std::filesystem::create_directories(otherRuntimeDir);
    const pid_t first = fork();
    if (first == 0) {
        // Changes the environment of the forked child alone.
        setenv("XDG_RUNTIME_DIR", otherRuntimeDir.c_str(), 1);
        if (!plat::process::claimSingleInstance(gameDir)) {
            _exit(2);
        }
        char go = 0;
        (void)!write(ready[1], "x", 1);
        (void)!read(release[0], &go, 1);
        // Leaves without unwinding, so the child does not run the fixture's clean-up on the folder
        // the test is still using.
        _exit(0);
    }
    char signal = 0;
    // Blocks until the child has the lock; without this wait the second copy could start first and
    // be let in.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    const ProgramRun second = run();
    (void)!write(release[1], "x", 1);
    int status = 0;
    // Collects the child, so that no finished process is left behind.
    waitpid(first, &status, 0);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    // The message names the resolved path, which differs from gameDir if the temporary folder is
    // reached through a symbolic link.
    EXPECT_THAT(second.output, HasSubstr("Veltmoor: another copy is already running from " +
                                         std::filesystem::canonical(gameDir).string() + "\n"));
    EXPECT_FALSE(fileExists(gameDir + "/stderr.txt")) << "a refused copy must not start up";
}

}  // namespace

TEST_F(StartupTest, DebugOutputReachesTheTerminalOnlyWhenTheSwitchAsks) {
    struct Case {
        const char* value;  // VYX_DEBUG_OUTPUT, or null for unset
        bool shown;
    };
    // Unset, "0" and the empty string all keep the output quiet; of these cases "1" alone shows
    // it.
    for (const Case c : {Case{nullptr, false}, Case{"0", false}, Case{"", false}, Case{"1", true}}) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        const ::testing::Matcher<const std::string&> output =
            c.shown ? ::testing::Matcher<const std::string&>(HasSubstr("SOUND: a line of the frame"))
                    : ::testing::Matcher<const std::string&>(Not(HasSubstr("a line of the frame")));
        // The variable is changed inside the child, so no case affects the next. The match is on
        // the error output the test captures, not on stderr.txt.
        EXPECT_EXIT(
            {
                if (c.value == nullptr) {
                    unsetenv("VYX_DEBUG_OUTPUT");
                } else {
                    setenv("VYX_DEBUG_OUTPUT", c.value, 1);
                }
                initProgram(0, nullptr);
                debugPrintf("SOUND: a line of the frame\n");
                _exit(0);
            },
            ExitedWithCode(0), output);
    }
}
