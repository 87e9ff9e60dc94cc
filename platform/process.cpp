// The process: the program's folder, the single instance, memory, stderr and running programs.
#include "platform/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Answers questions about the running process: where its program file lies, whether another copy
// holds the folder, how much memory there is and where error text goes. The shared state is two
// descriptors, the instance lock and a copy of the first error stream, and both are -1 until
// taken. Neither is guarded, so calls that set them belong to one thread at a time. Child programs
// are started with this process's environment.
extern char** environ;

namespace plat::process {

namespace {

int gOriginalStderr = -1;
int gInstanceLock = -1;

// The lock lives in the folder the copy works in, whatever its environment or user says.
std::string lockFilePath(const std::string& folder) {
    return folder + "/.instance.lock";
}

}  // namespace

const std::string& exeDir() {
    // Worked out on the first call and kept, so a later change of folder does not alter the
    // answer.
    static const std::string folder = [] {
        std::string path(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
            if (n < 0) {
                return std::string(".");
            }
            // readlink cuts a long path without saying so. A result that fills the buffer may be
            // cut, so the buffer is doubled and the link read again.
            if (static_cast<size_t>(n) < path.size()) {
                path.resize(static_cast<size_t>(n));
                break;
            }
            path.resize(path.size() * 2);
        }
        const size_t slash = path.rfind('/');
        // "/opt/app/prog" gives "/opt/app", and "/prog" gives "/".
        return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    }();
    return folder;
}

bool enterExeDir() {
    return ::chdir(exeDir().c_str()) == 0;
}

bool claimSingleInstance(const std::string& folder) {
    // A second claim succeeds without looking at the folder it names.
    if (gInstanceLock >= 0) {
        return true;
    }
    const std::string path = lockFilePath(folder);
    // Readable by everyone: a copy started by another user must be able to take the same lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::fchmod(fd, 0644);  // whatever the creator's umask; refused (and harmless) for another owner
    } else {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        // No place for a lock (a read-only folder): running twice is then possible, refusing to
        // run would be worse.
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor has to stay open, since closing it would give the lock up.
    gInstanceLock = fd;
    return true;
}

MemoryInfo memoryInfo() {
    MemoryInfo info;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    uint64_t available = 0;
    uint64_t swapFree = 0;
    while (meminfo >> key >> value >> unit) {
        // The values are in kB, so 2048 becomes 2097152 bytes. Without the file the totals stay 0.
        if (key == "MemTotal:") {
            info.totalPhys = value * 1024;
        } else if (key == "MemAvailable:") {
            available = value * 1024;
        } else if (key == "SwapFree:") {
            swapFree = value * 1024;
        }
    }
    info.availCommit = available + swapFree;
    return info;
}

int originalStderr() {
    return gOriginalStderr >= 0 ? gOriginalStderr : STDERR_FILENO;
}

bool redirectStderr(const std::string& hostPath) {
    std::fflush(stderr);
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // Saved once, because a second redirection would otherwise store the log file as the first
    // stream. The 3 keeps the copy clear of the standard descriptors.
    if (gOriginalStderr < 0) {
        gOriginalStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    }
    const bool moved = ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    return moved;
}

void exitNow(const int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

int runAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    // The first argument must be a path, as posix_spawn does not search PATH.
    if (::posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so it is waited for again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void userAndHost(std::string& user, std::string& host) {
    user.clear();
    host.clear();
    if (const passwd* const entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        user = entry->pw_name;
    } else if (const char* const name = std::getenv("USER"); name != nullptr) {
        user = name;
    }
    char name[HOST_NAME_MAX + 1] = {};
    // Offered one byte less than the array holds, so a cut name still ends in a zero.
    if (::gethostname(name, sizeof(name) - 1) == 0) {
        host = name;
    }
}

}  // namespace plat::process
