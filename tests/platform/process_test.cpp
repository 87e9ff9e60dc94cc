// Processes: the single-instance lock, memory size, running programs and the program's folder.
#include "TestFolder.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A process that claims a folder's lock and holds it until released.
class LockHolder {
public:
    // Forks a child that claims the lock, answers 'y' or 'n' on mToParent and then waits on
    // mToChild. The constructor returns once the answer is in, so the claim is decided before the
    // test goes on.
    LockHolder(const std::string& folder, const std::string& runtimeDir) {
        EXPECT_EQ(pipe(mToParent), 0);
        EXPECT_EQ(pipe(mToChild), 0);
        mPid = fork();
        if (mPid == 0) {
            setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            const char claimed = plat::process::claimSingleInstance(folder) ? 'y' : 'n';
            (void)!write(mToParent[1], &claimed, 1);
            // Blocks with the claim still in place. The child holds its own copy of the pipe's
            // write end, so it takes the destructor's byte, not a closed pipe, to wake it.
            char release = 0;
            (void)!read(mToChild[0], &release, 1);
            // _exit skips exit handlers and the flushing of stdio buffers copied by fork, so the
            // child repeats none of the test program's output.
            _exit(0);
        }
        EXPECT_EQ(read(mToParent[0], &mClaimed, 1), 1);
    }
    // The byte must go out before waitpid, or both processes would wait for each other. Reaping
    // the child means that its process has ended when the destructor returns.
    ~LockHolder() {
        (void)!write(mToChild[1], "x", 1);
        int status = 0;
        waitpid(mPid, &status, 0);
        for (const int fd : {mToParent[0], mToParent[1], mToChild[0], mToChild[1]}) {
            close(fd);
        }
    }
    bool claimed() const { return mClaimed == 'y'; }

private:
    int mToParent[2] = {-1, -1};
    int mToChild[2] = {-1, -1};
    pid_t mPid = -1;
    // Stays 0 if no answer arrives, which claimed() reports as false.
    char mClaimed = 0;
};

// Claims in a child process, so that this test process holds no lock afterwards.
bool claimInChild(const std::string& folder, const std::string& runtimeDir) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        // The exit status carries the answer to the parent: 0 for claimed, 1 for refused.
        _exit(plat::process::claimSingleInstance(folder) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status and counts as a refused claim.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstance, SecondClaimOnTheFolderIsRefusedWhateverTheEnvironment) {
    TestFolder folder;
    const std::string game = folder.file("game");
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(folder.file("run-a"));
    std::filesystem::create_directories(folder.file("run-b"));
    {
        // Lives only in this inner block, so the claim after it runs when the holder has ended.
        const LockHolder first(game, folder.file("run-a"));
        ASSERT_TRUE(first.claimed());
        EXPECT_FALSE(claimInChild(game, folder.file("run-a"))) << "a second copy must not get the lock";
        EXPECT_FALSE(claimInChild(game, folder.file("run-b"))) << "another runtime folder is the same game folder";
    }
    EXPECT_TRUE(claimInChild(game, folder.file("run-b"))) << "the lock ends with the process that held it";
}

TEST(SingleInstance, CopiesInOtherFoldersRunSideBySide) {
    TestFolder folder;
    std::filesystem::create_directories(folder.file("one"));
    std::filesystem::create_directories(folder.file("two"));
    // Both claims share one runtime folder, so the game folder is the only difference between
    // them.
    const LockHolder first(folder.file("one"), folder.path());
    ASSERT_TRUE(first.claimed());
    EXPECT_TRUE(claimInChild(folder.file("two"), folder.path()));
}

TEST(SingleInstance, AFolderWithoutRoomForTheLockStillRuns) {
    TestFolder folder;
    // The claimed path is a regular file, so nothing can be created beneath it.
    folder.write("file", "x");
    EXPECT_TRUE(claimInChild(folder.file("file"), folder.path())) << "refusing to run would be worse";
}

TEST(Memory, ReportsPhysicalMemoryInSixtyFourBits) {
    const plat::process::MemoryInfo info = plat::process::memoryInfo();
    EXPECT_GT(info.totalPhys, 64ull * 1024 * 1024);
    EXPECT_GT(info.availCommit, 0ull);
}

TEST(RunAndWait, ReturnsTheExitCodeOrMinusOne) {
    EXPECT_EQ(plat::process::runAndWait({"/bin/sh", "-c", "exit 3"}), 3);
    // $$ is the shell's own process id: it kills itself and leaves no exit code to return.
    EXPECT_EQ(plat::process::runAndWait({"/bin/sh", "-c", "kill -9 $$"}), -1);
    EXPECT_EQ(plat::process::runAndWait({"/nonexistent/player"}), -1);
    EXPECT_EQ(plat::process::runAndWait({}), -1);
}

// The "sh" after the script becomes $0, so "a;$HOME" arrives as $1 and the target path as $2.
TEST(RunAndWait, PassesArgumentsWithoutAShell) {
    TestFolder folder;
    const std::string target = folder.file("out.txt");
    // A shell would expand the $ and the ; here.
    EXPECT_EQ(plat::process::runAndWait({"/bin/sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", "a;$HOME", target}), 0);
    EXPECT_EQ(readFile(target), "a;$HOME");
}

TEST(ExeDir, IsTheFolderOfTheRunningProgram) {
    const std::string folder = plat::process::exeDir();
    char self[4096] = {};
    // readlink writes no terminator. Reading one byte less than the zeroed buffer holds keeps the
    // string ended.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // rfind from position 0 tests for a prefix. The added slash makes the last folder name match
    // whole: "/a/bin" does not pass for "/a/bin2/test".
    EXPECT_EQ(std::string(self).rfind(folder + "/", 0), 0u);
}

}  // namespace
