// Stands in for the fatal-error reporter: with every name it defines here, the reporter's own
// object is never linked.
#include "tests/fuzz/fuzzfatal.h"

#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>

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

void fuzzCheckFailed(const char* const what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
