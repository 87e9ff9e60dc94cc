#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::process {

// The folder of the running program file (no length limit).
const std::string& exeDir();
// Makes the program's folder the current folder.
bool enterExeDir();

// Takes the single-instance lock of a folder for the rest of the process's life: the file
// ".instance.lock" in it, whoever runs the copy and whatever its environment. False when another
// copy holds it.
bool claimSingleInstance(const std::string& folder);

struct MemoryInfo {
    uint64_t totalPhys = 0;    // bytes of physical memory
    uint64_t availCommit = 0;  // bytes that can still be committed: available memory and free swap
};
MemoryInfo memoryInfo();

// Reopens the process's error stream onto a file, emptying it. The stream it had before stays
// reachable through originalStderr() for messages meant for a person.
bool redirectStderr(const std::string& hostPath);
// A descriptor of the error stream as it was at start (before any redirection).
int originalStderr();

// Flushes the C streams and ends the process at once, without running destructors.
[[noreturn]] void exitNow(int code);

// Runs a program with an argument vector (no shell) and waits for it. Its exit code, or -1
// when it could not be started or a signal ended it.
int runAndWait(const std::vector<std::string>& argv);

// The login name of the user running the program and the name of this computer; each empty when
// the system does not say.
void userAndHost(std::string& user, std::string& host);

}  // namespace plat::process
