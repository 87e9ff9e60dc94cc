/*
 * Supplies the fatal-error and debug functions for a fuzz run: both fatal calls throw SFuzzFatal,
 * which runGuarded catches to end that input, while debug output is dropped and a failed check
 * ends the process.
 */
#include "tools/fuzzformats/fuzzsupport.h"

#include "core/fatal.h"
#include "platform/ui.h"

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

void debugPrint(const char* const text) {
    (void)text;
}

void debugPrintf(const char* const format, ...) {
    (void)format;
}

void setDebugLogFile(const char* const name) {
    (void)name;
}

// The file layer's warnings go nowhere.
void plat::ui::debugWrite(const char* const text) {
    (void)text;
}

void fuzzCheckFailed(const char* const what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Unlike the exception above, abort can't be caught by runGuarded.
    std::abort();
}
