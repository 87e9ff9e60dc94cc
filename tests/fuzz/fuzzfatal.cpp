// Stands in for the fatal-error reporter: with every name it defines here, the reporter's own
// object is never linked.
#include "tests/fuzz/fuzzfatal.h"

#include "support/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

const char* currentSourceFile = "";
int32_t currentSourceLine = 0;
std::atomic<int32_t> fatalErrorInProgress{0};

void fatalError(const char* const format, ...) {
    (void)format;
    throw SFuzzFatal{};
}

void fatalErrorBox(const char* const text) {
    (void)text;
    throw SFuzzFatal{};
}

bool debuggerPresent() {
    return false;
}

// Debug output goes nowhere: the package walk writes a line for every chunk.
void debugPrint(const char* const text) {
    (void)text;
}

void debugPrintf(const char* const format, ...) {
    (void)format;
}

void setDebugLogFile(const char* const name) {
    (void)name;
}

// Nothing to tear down or to hook: a fuzz run has no window, sound or debugger.
void setFatalErrorTeardown(const FatalTeardownStep* const steps, const int32_t count) {
    (void)steps;
    (void)count;
}

void setDebuggerHooks(const SDebuggerHooks& hooks) {
    (void)hooks;
}

void fuzzCheckFailed(const char* const what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

namespace {

std::string gFuzzFolder;

void removeFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gFuzzFolder, ignored);
}

}  // namespace

void enterFuzzFolder() {
    if (!gFuzzFolder.empty()) {
        return;
    }
    // A memory file system keeps the settings writer's syncs cheap.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vyxfuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        fuzzCheckFailed("no folder to work in");
    }
    gFuzzFolder = pattern;
    std::atexit(removeFuzzFolder);
}

bool writeFuzzFile(const char* const name, const uint8_t* const data, const size_t size) {
    FILE* const file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
