// Fatal errors, the error log, tear-down steps and debug output.
#include "support/fatal.h"

#include "platform/fs.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/ui.h"
#include "support/COutStreamFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

// Turns a failure into a logged and reported end of the process, and carries the debug output.
// fatalError formats the message, names the file being read, logs it, runs the installed tear-down
// steps and hands over to fatalErrorBox, which breaks into a debugger or shows a box. The raising
// code stores its source file and line in the globals first, as both the log and the box read
// them. A second error raised meanwhile ends the process at once.
const char* currentSourceFile = "";
int32_t currentSourceLine = 0;
std::atomic<int32_t> fatalErrorInProgress{0};

namespace {

constexpr size_t kMessageBufferSize = 4352;
// Larger than the message buffer, so the longest message still leaves 1648 bytes for the file and
// line.
constexpr size_t kBoxBufferSize = 6000;
constexpr size_t kDebugLineSize = 1024;
constexpr size_t kLogFileNameSize = 256;

std::mutex gLogFileLock;
char gDebugLogFile[kLogFileNameSize] = "";

FatalTeardownStep gTeardownSteps[kMaxFatalTeardownSteps] = {};
int32_t gTeardownStepCount = 0;

SDebuggerHooks gDebuggerHooks = {plat::ui::debuggerAttached, plat::ui::debugBreak};

// Takes errno as an argument because opening and writing the log can change it. A log that cannot
// be opened is skipped without raising another error.
void writeErrorLog(const char* const message, const int savedErrno) {
    COutStreamFile log;
    if (log.openPath("errorlog.txt", "at") == 0) {
        return;
    }
    const time_t now = std::time(nullptr);
    char timeText[64] = "";
    ctime_r(&now, timeText);  // 24 characters and a line feed
    log.printf("%s\n", std::string(64, '-').c_str());
    log.printf("Msg: %s\n", message);
    log.printf("File: %s line %d\n", currentSourceFile, currentSourceLine);
    log.printf("Time: %s", timeText);
    log.printf("errno = %d (%s)\n", savedErrno, std::strerror(savedErrno));
    log.close();
}

}  // namespace

void fatalError(const char* const format, ...) {
    // Taken before anything else, as later library calls may overwrite errno.
    const int savedErrno = errno;
    // Sets and tests the flag in one step: an error inside a tear-down step, or on a second
    // thread, finds 1 here and exits with code 255.
    if (fatalErrorInProgress.exchange(1) != 0) {
        if (FILE* const log = plat::fs::openWindowsPath("errorlog.txt", "at")) {
            std::fputs("Recursive Terminal Error!\n", log);
            std::fclose(log);
        }
        plat::process::exitNow(255);
    }
    char message[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    const CFatalFileScope* const reading = currentFatalFileScope();
    // An empty file name is found in any message, so such a scope adds nothing.
    if (reading != nullptr && std::strstr(message, reading->file()) == nullptr) {
        const size_t used = std::strlen(message);
        // With a full buffer only one byte is left here: the suffix is dropped and the message
        // stays terminated.
        std::snprintf(message + used, sizeof(message) - used, " (reading %s)", reading->path());
    }

    currentSourceFile = bareFileName(currentSourceFile);
    // Logged before the tear-down, so a step that crashes cannot lose the record.
    writeErrorLog(message, savedErrno);

    // Another thread must not tear sound and the display down under the main thread.
    if (!debuggerPresent() && plat::thread::isMainThread()) {
        for (int32_t i = 0; i < gTeardownStepCount; ++i) {
            gTeardownSteps[i]();
        }
    }
    fatalErrorBox(message);
    // Only reached after the debugger's break: the caller cannot go on from here.
    plat::process::exitNow(1);
}

void setFatalErrorTeardown(const FatalTeardownStep* const steps, const int32_t count) {
    if (count < 0 || count > kMaxFatalTeardownSteps) {
        FATAL_ERROR("setFatalErrorTeardown - too many steps (%d)", count);
    }
    // The steps are copied, so the caller's array may be temporary; a count of 0 clears the list.
    for (int32_t i = 0; i < count; ++i) {
        gTeardownSteps[i] = steps[i];
    }
    gTeardownStepCount = count;
}

void setDebuggerHooks(const SDebuggerHooks& hooks) {
    gDebuggerHooks = hooks;
}

void fatalErrorBox(const char* const text) {
    char box[kBoxBufferSize];
    std::snprintf(box, sizeof(box), "%s\n\nFile: %s\nLine: %d", text, currentSourceFile, currentSourceLine);
    if (debuggerPresent()) {
        debugPrint("\n\nGTFO:\n");
        debugPrint(box);
        if (gDebuggerHooks.breakIn()) {
            return;
        }
        // A tracer that is no debugger let the break through: report as without one.
    }
    plat::ui::messageBox("Veltmoor", box, plat::ui::BoxKind::Warning, plat::ui::BoxButtons::Ok);
    plat::process::exitNow(1);
}

bool debuggerPresent() {
    return gDebuggerHooks.attached();
}

void debugPrint(const char* const text) {
    if (text == nullptr) {
        return;
    }
    plat::ui::debugWrite(text);
    // Held from the name test to the close, so setDebugLogFile cannot change the name in between.
    // Nothing called under it may print, as the mutex is not recursive.
    const std::lock_guard<std::mutex> guard(gLogFileLock);
    if (gDebugLogFile[0] == '\0') {
        return;
    }
    if (FILE* const log = plat::fs::openWindowsPath(gDebugLogFile, "a+t")) {
        std::fputs(text, log);
        std::fclose(log);
    }
}

void debugPrintf(const char* const format, ...) {
    char line[kDebugLineSize];
    va_list args;
    va_start(args, format);
    // Longer lines are cut at 1023 characters.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    debugPrint(line);
}

void setDebugLogFile(const char* const name) {
    const std::lock_guard<std::mutex> guard(gLogFileLock);
    if (name == nullptr) {
        gDebugLogFile[0] = '\0';
        return;
    }
    std::snprintf(gDebugLogFile, sizeof(gDebugLogFile), "%s", name);
}
