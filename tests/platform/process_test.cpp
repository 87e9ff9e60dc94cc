#include "TestFolder.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

TEST(SingleInstance, SecondClaimInAnotherProcessIsRefused) {
    TestFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // The first claim happens in a child so that this test process holds no lock afterwards.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char claimed = plat::process::claimSingleInstance() ? 'y' : 'n';
        (void)!write(toParent[1], &claimed, 1);
        char release = 0;
        (void)!read(toChild[0], &release, 1);
        _exit(0);
    }
    char claimed = 0;
    ASSERT_EQ(read(toParent[0], &claimed, 1), 1);
    EXPECT_EQ(claimed, 'y');

    const pid_t second = fork();
    if (second == 0) {
        _exit(plat::process::claimSingleInstance() ? 0 : 1);
    }
    int status = 0;
    waitpid(second, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a second copy must not get the lock";

    (void)!write(toChild[1], "x", 1);
    waitpid(holder, &status, 0);

    const pid_t third = fork();
    if (third == 0) {
        _exit(plat::process::claimSingleInstance() ? 0 : 1);
    }
    waitpid(third, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the lock ends with the process that held it";
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(Memory, ReportsPhysicalMemoryInSixtyFourBits) {
    const plat::process::MemoryInfo info = plat::process::memoryInfo();
    EXPECT_GT(info.totalPhys, 64ull * 1024 * 1024);
    EXPECT_GT(info.availCommit, 0ull);
}

TEST(RunAndWait, ReturnsTheExitCodeOrMinusOne) {
    EXPECT_EQ(plat::process::runAndWait({"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(plat::process::runAndWait({"/bin/sh", "-c", "kill -9 $$"}), -1);
    EXPECT_EQ(plat::process::runAndWait({"/nonexistent/player"}), -1);
    EXPECT_EQ(plat::process::runAndWait({}), -1);
}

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
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    EXPECT_EQ(std::string(self).rfind(folder + "/", 0), 0u);
}

}  // namespace
