#pragma once
#include <atomic>
#include <cstdint>

// Where the next fatal error comes from; the caller stores both just before fatalError.
extern const char* currentSourceFile;
extern int32_t currentSourceLine;
// Set while a fatal error is being reported.
extern std::atomic<int32_t> fatalErrorInProgress;

// Records the failure in "errorlog.txt", shuts sound and the display down, shows the message
// with the file and line, and ends the process with exit code 1.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The last step of fatalError: the box, or the debugger break when one is attached.
void fatalErrorBox(const char* text);

// Stores the source location and raises a fatal error.
#define FATAL_ERROR(...) \
    (currentSourceFile = __FILE__, currentSourceLine = __LINE__, fatalError(__VA_ARGS__))

bool debuggerPresent();
// Writes the text to the debugger output and, when one is set, appends it to the debug log file.
void debugPrint(const char* text);
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sets or clears (null or empty) the debug log file.
void setDebugLogFile(const char* name);
