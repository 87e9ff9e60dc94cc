// System services: languages, mutexes, sleep, user names, the store and the cutscene player.
#include "wincore/winsys.h"

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/sysstore.h"
#include "tests/common/StandInPlayer.h"
#include "tests/common/TestFolder.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(LanguageTest, ChoosesByCodeIgnoringLetterCase) {
    setLanguage(1);
    setLanguageByCode("fr");
    EXPECT_EQ(getLanguage(), 2);
    setLanguageByCode("Ja");
    EXPECT_EQ(getLanguage(), 6);
    // Only a known code of exactly two letters changes the language. Longer, shorter and empty
    // ones leave the 6 set by "Ja".
    for (const char* unknown : {"XX", "", "??", "FRA", "E"}) {
        setLanguageByCode(unknown);
        EXPECT_EQ(getLanguage(), 6) << unknown;
    }
    setLanguage(1);
}

TEST(MutexTest, NullHandlesAreAcceptedAndDoNothing) {
    EXPECT_FALSE(waitMutex(nullptr));
    EXPECT_FALSE(waitMutexTimeout(nullptr, 0.01));
    releaseMutex(nullptr);
    closeHandle(nullptr);
    EXPECT_FALSE(setThreadPriorityLevel(nullptr, 3));
}

// Thread body for the test below. The parameter points to the test's own handle variable, which
// must therefore outlive the thread.
void holdMutexBriefly(void* parameter) {
    const SysHandle mutex = *static_cast<SysHandle*>(parameter);
    waitMutex(mutex);
    sleepSeconds(0.2);
    releaseMutex(mutex);
}

TEST(MutexTest, TimedWaitFailsWhileAnotherThreadOwnsIt) {
    SysHandle mutex = createMutex();
    ASSERT_NE(mutex, nullptr);
    ASSERT_TRUE(waitMutex(mutex));
    EXPECT_TRUE(waitMutexTimeout(mutex, 0.0)) << "the owner may take it again";
    // Ownership is counted: two successful waits need two releases, or the thread could never take
    // the mutex.
    releaseMutex(mutex);
    releaseMutex(mutex);

    const SysHandle thread = createThread(holdMutexBriefly, &mutex);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(setThreadPriorityLevel(thread, 2));
    // A successful wait means the thread has not got there yet, so the mutex is given back and the
    // short sleep lets the thread run. The loop ends once a wait fails.
    while (waitMutexTimeout(mutex, 0.0)) {  // until the thread holds it
        releaseMutex(mutex);
        sleepSeconds(0.001);
    }
    // The thread holds the mutex for about 0.2 s, so 10 ms is too short to get it and 5 s is
    // ample.
    EXPECT_FALSE(waitMutexTimeout(mutex, 0.01));
    EXPECT_TRUE(waitMutexTimeout(mutex, 5.0));
    releaseMutex(mutex);
    // Joining comes before closing the mutex, because the thread still uses it until it returns.
    joinThread(thread);
    closeHandle(thread);
    closeHandle(mutex);
}

TEST(SleepTest, DropsTheFractionOfAMillisecond) {
    const uint64_t start = plat::clock::monotonicNs();
    sleepSeconds(0.0009);  // no whole millisecond: a yield
    // A negative time must count as no wait; turned into an unsigned number it would become a huge
    // one.
    sleepSeconds(-1.0);
    const uint64_t afterYields = plat::clock::monotonicNs();
    EXPECT_LT(afterYields - start, 50000000u);
    sleepSeconds(0.02);
    // Only a lower bound is checked, as the scheduler may wake the thread later than asked.
    EXPECT_GE(plat::clock::monotonicNs() - afterYields, 20000000u) << "0.02 s sleeps 20 ms";
}

TEST(NamesTest, UserAndComputerNamesFillTheirHalves) {
    char buffer[512];
    // The filler holds no zero byte, so the terminators found below must come from the call.
    std::memset(buffer, 'x', sizeof(buffer));
    getComputerAndUserName(buffer);
    EXPECT_LT(std::strlen(buffer), 256u);
    // The user name starts at byte 0 and the computer name at byte 256, each at most 255
    // characters plus its terminator. Only the computer name is required to be non-empty.
    EXPECT_LT(std::strlen(buffer + 256), 256u);
    EXPECT_GT(std::strlen(buffer + 256), 0u) << "a computer always has a name";
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* const old = std::getenv("XDG_CONFIG_HOME");
        // The text is copied before setenv, which may invalidate the pointer from getenv. The
        // separate flag tells an unset variable from an empty one, so TearDown can restore either.
        mOld = old != nullptr ? old : "";
        mHadOld = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", mFolder.path().c_str(), 1);
    }
    void TearDown() override {
        if (mHadOld) {
            ::setenv("XDG_CONFIG_HOME", mOld.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    TestFolder mFolder;
    std::string mOld;
    bool mHadOld = false;
};

TEST_F(RegistryTest, StringsSurviveInTheStoreFile) {
    char buffer[64];
    // Old content proves that a missing value clears the buffer instead of leaving it alone.
    std::strcpy(buffer, "stale");
    readRegistryString("Software\\Quellorn", "Missing", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "") << "a missing value reads as empty";

    // Backslash, tab and newline would break a plain line-based file unless the store encodes
    // them. The second value checks that the first does not disturb its neighbours.
    writeRegistryString("Software\\Quellorn", "Path", "C:\\Games\tTabbed\nLine");
    writeRegistryString("Software\\Quellorn", "Other", "second");
    readRegistryString("Software\\Quellorn", "Path", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "C:\\Games\tTabbed\nLine");
    EXPECT_TRUE(fileExists(plat::sysstore::storePath()));

    // Five bytes hold four characters and the terminator, so "second" comes back as "seco".
    char small[5];
    readRegistryString("Software\\Quellorn", "Other", small, sizeof(small));
    EXPECT_STREQ(small, "seco") << "cut to the buffer";
}

TEST_F(RegistryTest, AnUnwritableStoreKeepsTheValueForTheRun) {
    ::setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    // No folder can be created under /proc, so the write cannot reach a file, and the value read
    // back must come from memory.
    writeRegistryString("Key", "Value", "kept");
    char buffer[16];
    readRegistryString("Key", "Value", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "kept");
}

class CutsceneTest : public ::testing::Test {
protected:
    void SetUp() override { setLanguage(1); }
    void TearDown() override { setLanguage(1); }

    void installPlayer() {
        installStandInPlayer(mFolder);
    }
    std::string abs(const std::string& relative) const { return plat::fs::absolute(mFolder.file(relative)); }
    // The log has one argument per line and a line of --- after each run; the program name is not
    // in it.
    std::string runs() const { return readFile(mFolder.file("runs.txt")); }

    TestFolder mFolder;
    // Declared after mFolder because it uses its path. Members are destroyed in reverse, so the
    // current directory is left before the folder goes.
    ScopedCurrentDir mCurrent{mFolder.path()};
};

TEST_F(CutsceneTest, RunsThePlayerWithTheVideoAndTheLanguageTrack) {
    installPlayer();
    mFolder.write("video/intro.mpg", "v");
    mFolder.write("video/intro.mp2", "a");
    mFolder.write("video/intro.mfr", "f");
    struct Case {
        int32_t language;
        const char* track;
    };
    // With these files language 2 gets the .mfr track, and 1, 3 and 5 get the .mp2 one.
    const Case cases[] = {{3, "intro.mp2"}, {5, "intro.mp2"}, {2, "intro.mfr"}, {1, "intro.mp2"}};
    for (const Case& c : cases) {
        // The player appends to its log, so the previous case has to be removed first.
        std::remove(mFolder.file("runs.txt").c_str());
        setLanguage(c.language);
        EXPECT_EQ(playCutscene("video\\intro"), 1);
        EXPECT_EQ(runs(), abs("video/intro.mpg") + "\n" + abs(std::string("video/") + c.track) + "\n---\n")
            << "language " << c.language;
        EXPECT_EQ(pauseWhileInactive, 1);
    }
}

TEST_F(CutsceneTest, WithoutAnyTrackThePlayerGetsOnlyTheVideo) {
    installPlayer();
    mFolder.write("video/Demo.MPG", "v");
    // The lookup ignores letter case and accepts a backslash, but the player receives the spelling
    // found on disk, Demo.MPG.
    EXPECT_EQ(playCutscene("VIDEO\\demo"), 1);
    EXPECT_EQ(runs(), abs("video/Demo.MPG") + "\n---\n");
}

TEST_F(CutsceneTest, MissingVideoOrRefusedNameRunsNothing) {
    installPlayer();
    // These files exist, so the names that lead to them fail because they are refused, not because
    // nothing is there.
    mFolder.write("video/a b.mpg", "v");
    mFolder.write("secret.mpg", "v");
    mFolder.write("video/x;touch pwned.mpg", "v");
    pauseWhileInactive = 1;
    // Besides a missing video, the list covers a space, a step to the parent folder, a name
    // without a folder, a semicolon, quotes and an empty file name.
    for (const char* name : {"video\\missing", "video\\a b", "video\\..\\secret", "secret", "video\\x;touch pwned",
                             "video\\'q'", "video\\"}) {
        EXPECT_EQ(playCutscene(name), 0) << name;
    }
    EXPECT_EQ(playCutscene(nullptr), 0);
    EXPECT_FALSE(fileExists(mFolder.file("runs.txt"))) << "no player run";
    // This file would appear in the current folder if a shell had split the name at the semicolon.
    EXPECT_FALSE(fileExists(mFolder.file("pwned")));
    EXPECT_EQ(pauseWhileInactive, 1) << "the window is not touched";
}

TEST_F(CutsceneTest, AMissingPlayerSkipsTheVideo) {
    mFolder.write("video/intro.mpg", "v");
    // The result 1 says that the video was found, not that it was shown; starting the absent
    // program directly gives -1.
    EXPECT_EQ(playCutscene("video\\intro"), 1);
    EXPECT_EQ(runProgramAndWait({"video\\cutscene.exe", "x"}, 0), -1);
}

TEST_F(CutsceneTest, PairPlaysTheSecondOnlyAfterASuccessfulFirst) {
    installPlayer();
    mFolder.write("video/logo.mpg", "v");
    mFolder.write("video/intro.mpg", "v");
    // Both videos are looked up before either is played, so a missing second one stops the first
    // as well.
    EXPECT_EQ(playCutscenePair("video\\logo", "video\\missing"), 0);
    EXPECT_FALSE(fileExists(mFolder.file("runs.txt")));

    EXPECT_EQ(playCutscenePair("video\\logo", "video\\intro"), 1);
    EXPECT_EQ(runs(), abs("video/logo.mpg") + "\n---\n" + abs("video/intro.mpg") + "\n---\n");

    std::remove(mFolder.file("runs.txt").c_str());
    mFolder.write("exitcode", "3\n");
    EXPECT_EQ(playCutscenePair("video\\logo", "video\\intro"), 1);
    EXPECT_EQ(runs(), abs("video/logo.mpg") + "\n---\n");
}

TEST_F(CutsceneTest, RunProgramPassesWordsUnchangedAndReturnsTheExitCode) {
    installPlayer();
    mFolder.write("exitcode", "259\n");  // a shell exit code is 8 bits: 259 arrives as 3
    // The words reach the program as separate arguments with no shell between, so the space, the
    // $(...) and the quotes arrive literally.
    EXPECT_EQ(runProgramAndWait({"video\\cutscene.exe", "two words", "$(echo hi)", "\"q\""}, 0), 3);
    EXPECT_EQ(runs(), "two words\n$(echo hi)\n\"q\"\n---\n");
    // An empty list or an empty program name gives -1, the same result as a program that cannot be
    // started.
    EXPECT_EQ(runProgramAndWait({}, 0), -1);
    EXPECT_EQ(runProgramAndWait({""}, 0), -1);
}

}  // namespace
