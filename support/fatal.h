#pragma once
#include "support/fatalFileScope.h"

#include <atomic>
#include <cstdint>

// Where the next fatal error comes from; the caller stores both just before fatalError.
extern const char* currentSourceFile;
extern int32_t currentSourceLine;
// Set while a fatal error is being reported.
extern std::atomic<int32_t> fatalErrorInProgress;

// Records the failure in "errorlog.txt", runs the tear-down steps, shows the message with the
// file and line, and ends the process with exit code 1, also after a debugger's break: callers
// never go on from a fatal error.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last step of fatalError: the box, or the debugger break when one is attached.
void fatalErrorBox(const char* text);

// What a fatal error shuts down before its box is shown (sound, the video mode, 2D, the timer),
// in order. The layers that own those services sit above this one, so the program installs the
// list at start-up; until then a fatal error shuts nothing down.
using FatalTeardownStep = void (*)();
constexpr int32_t kMaxFatalTeardownSteps = 8;
void setFatalErrorTeardown(const FatalTeardownStep* steps, int32_t count);

// Where fatal errors ask about and break into a debugger; the platform's by default. Tests put
// their own in place to follow the debugger's path.
struct SDebuggerHooks {
    bool (*attached)();
    // Breaks into the debugger; false when no debugger took the break.
    bool (*breakIn)();
};
void setDebuggerHooks(const SDebuggerHooks& hooks);

// Stores the source location and raises a fatal error.
#define FATAL_ERROR(...) \
    (currentSourceFile = __FILE__, currentSourceLine = __LINE__, fatalError(__VA_ARGS__))

bool debuggerPresent();
// Writes the text to the debugger output and, when one is set, appends it to the debug log file.
void debugPrint(const char* text);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sets or clears (null or empty) the debug log file.
void setDebugLogFile(const char* name);
