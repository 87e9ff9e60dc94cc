// A temporary folder removed at the end, with file reading and program running helpers.
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// The folder a death-test child makes its own folders in: a child started afresh runs the test
// again from its start and never reaches the destructors, so its folders go with its parent's.
constexpr const char* kParentFolderVariable = "VYX_TEST_PARENT_FOLDER";

// A child started afresh carries the flag from its start; a forked one knows it from the fork.
bool inDeathTestChild() {
    return !GTEST_FLAG_GET(internal_run_death_test).empty() || ::testing::internal::InDeathTestChild();
}

bool makeFolderIn(const std::filesystem::path& base, std::string& path) {
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // string; path is touched on success alone.
    std::string pattern = (base / "vyxtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    path = pattern;
    return true;
}

}  // namespace

// Outside a death-test child, the constructor publishes its folder in the environment and
// remembers the value it replaced. With A made and then B, the variable holds B until B's
// destructor puts A back, so folders must go in reverse order of creation. A child leaves the
// variable alone, so its folders all land side by side in the parent's.
TestFolder::TestFolder() : mInChild(inDeathTestChild()) {
    const char* const parent = std::getenv(kParentFolderVariable);
    if (mInChild && parent != nullptr && makeFolderIn(parent, mPath)) {
        return;
    }
    // Also reached by a child without a parent folder or unable to create one there. Without any
    // folder a test cannot go on, so the program ends.
    if (!makeFolderIn(std::filesystem::temp_directory_path(), mPath)) {
        std::abort();
    }
    if (!mInChild) {
        mHadPrevious = parent != nullptr;
        mPrevious = mHadPrevious ? parent : "";
        ::setenv(kParentFolderVariable, mPath.c_str(), 1);
    }
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // Files a test made read-only must not stop the clean-up.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mPath, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    // Takes along the folders that death-test children left inside this one.
    std::filesystem::remove_all(mPath, ignored);
    if (!mInChild) {
        if (mHadPrevious) {
            ::setenv(kParentFolderVariable, mPrevious.c_str(), 1);
        } else {
            ::unsetenv(kParentFolderVariable);
        }
    }
}

// Missing parent folders are made, and an existing file is overwritten. An absolute path would
// replace mPath in the join, so pass a relative one. The stream closes on return, so the contents
// are written out before the caller uses the path.
std::string TestFolder::write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path target = std::filesystem::path(mPath) / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out << contents;
    return target.string();
}

// A missing file reads as empty text; fileExists tells the two apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::string readTextLines(const std::string& path) {
    std::string text = readFile(path);
    // Drops carriage returns anywhere, not just at line ends: "a\rb\r\n" becomes "ab\n".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::vector<std::string> linesHolding(const std::string& text, const std::vector<std::string>& parts) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (const std::string& part : parts) {
            if (line.find(part) != std::string::npos) {
                lines.push_back(line);
                // One match is enough, so a line holding several of the parts is listed once.
                break;
            }
        }
    }
    return lines;
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The old folder is read in the initialiser, before the change. The current folder belongs to the
// whole process, so nested scopes must end in reverse order.
ScopedCurrentDir::ScopedCurrentDir(const std::string& path) : mPrevious(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::filesystem::current_path(mPrevious);
}

namespace {

// Passes the folder to a death-test child started afresh, which inherits the environment.
constexpr const char* kDeathTestFolderVariable = "VYX_DEATH_TEST_FOLDER";

}  // namespace

DeathTestFolder::DeathTestFolder() {
    // The variable decides ownership: whoever finds it set just uses that folder, and whoever does
    // not makes one and publishes it. A restarted child therefore works in the parent's folder and
    // never removes it.
    if (const char* const inherited = std::getenv(kDeathTestFolderVariable)) {
        mPath = inherited;
    } else {
        mOwned = std::make_unique<TestFolder>();
        mPath = mOwned->path();
        ::setenv(kDeathTestFolderVariable, mPath.c_str(), 1);
    }
    mCurrent = std::make_unique<ScopedCurrentDir>(mPath);
}

DeathTestFolder::~DeathTestFolder() {
    // Leaves the folder first, because mOwned deletes it when the members are destroyed after this
    // body.
    mCurrent.reset();
    if (mOwned != nullptr) {
        ::unsetenv(kDeathTestFolderVariable);
    }
}

ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                      const std::string& workingDir) {
    ProgramRun run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        // These pointers reach into the strings, so the vector must be complete before this loop;
        // growing it later could move them. The arguments below follow the same rule.
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    for (std::string& argument : arguments) {
        args.push_back(argument.data());
    }
    args.push_back(nullptr);

    char outputName[] = "/tmp/vyxrun-XXXXXX";
    const int outputFd = ::mkstemp(outputName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one open file and its offset, so output and errors stand in the order
    // they were written.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t child = 0;
    // args[0] is used as a path with no search through PATH, so argv must not be empty and has to
    // name the program's file.
    if (::posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A program ended by a signal has no exit code and gives -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outputFd);
    // Read after the wait, when the program has finished writing, and opened anew by name, so
    // reading starts at the beginning.
    run.output = readFile(outputName);
    ::unlink(outputName);
    return run;
}
