// Message boxes, debug output and the debugger.
#include "platform/ui.h"

#include "platform/process.h"
#include "platform/video.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace plat::ui {

namespace {

// Speaks to the person at the machine and to a debugger. A message box is drawn by SDL or, when
// nobody could answer it, printed to the first error stream and answered with its first button.
// Debug text goes to an installed sink, else to that same stream while the terminal is switched
// on. The three switches are atomics, so one thread may change them while others write. Whether a
// debugger is attached is read from /proc.
std::atomic<DebugSink> gDebugSink{nullptr};
std::atomic<bool> gDebugTerminal{true};
std::atomic<bool> gForcedInteractive{false};

// write may take just a part of the text, so the loop goes on from there. An error drops the rest
// silently.
void writeAll(const int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

bool isNonInteractive() {
    // Outranks both the variable and a missing display.
    if (gForcedInteractive.load()) {
        return false;
    }
    const char* const flag = std::getenv("VYX_NONINTERACTIVE");
    return (flag != nullptr && flag[0] != '\0' && std::strcmp(flag, "0") != 0) || !video::hasDisplay();
}

void forceInteractive(const bool on) {
    gForcedInteractive.store(on);
}

BoxResult messageBox(const std::string& title, const std::string& text, const BoxKind kind, const BoxButtons buttons) {
    if (isNonInteractive()) {
        writeAll(process::originalStderr(), title + ": " + text + "\n");
        return BoxResult::First;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (kind == BoxKind::Warning) {
        flags = SDL_MESSAGEBOX_WARNING;
    } else if (kind == BoxKind::Error) {
        flags = SDL_MESSAGEBOX_ERROR;
    }
    SDL_MessageBoxButtonData data[2] = {};
    int count = 1;
    // Return picks id 0. Where there is a second button, Escape picks id 1.
    data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
    if (buttons == BoxButtons::OkCancel) {
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "Cancel"};
        count = 2;
    } else if (buttons == BoxButtons::YesNo) {
        data[0].text = "Yes";
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "No"};
        count = 2;
    }
    const SDL_MessageBoxData box{flags, nullptr, title.c_str(), text.c_str(), count, data, nullptr};
    int chosen = 0;
    // If SDL cannot draw the box, the text is still printed and the caller gets the same answer as
    // in a run without a display.
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        writeAll(process::originalStderr(), title + ": " + text + "\n");
        return BoxResult::First;
    }
    return chosen == 1 ? BoxResult::Second : BoxResult::First;
}

void debugWrite(const char* const text) {
    if (text == nullptr) {
        return;
    }
    // Loaded once, so a sink removed by another thread after the test is not called as null.
    const DebugSink sink = gDebugSink.load();
    if (sink != nullptr) {
        sink(text);
        return;
    }
    if (gDebugTerminal.load()) {
        writeAll(process::originalStderr(), text);
    }
}

void setDebugSink(const DebugSink sink) {
    gDebugSink.store(sink);
}

void printBoxText(const char* const text) {
    // Writes in just the case where debugWrite drops its text, so a caller that uses both prints
    // the text once.
    if (text == nullptr || gDebugSink.load() != nullptr || gDebugTerminal.load()) {
        return;
    }
    writeAll(process::originalStderr(), text);
}

void setDebugTerminal(const bool on) {
    gDebugTerminal.store(on);
}

bool debugTerminalWanted() {
    const char* const flag = std::getenv("VYX_DEBUG_OUTPUT");
    return (flag != nullptr && flag[0] != '\0' && std::strcmp(flag, "0") != 0) || debuggerAttached();
}

bool isDebuggerName(const std::string& programName) {
    static const char* const kDebuggers[] = {"gdb", "gdbserver", "lldb", "lldb-server"};
    for (const char* const name : kDebuggers) {
        // The whole name has to match: "gdb" does, "strace" does not.
        if (programName == name) {
            return true;
        }
    }
    return false;
}

bool debuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    int tracer = 0;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // Skips the 10 characters of the label, and atoi passes over the tab after it. 0 means
            // that nobody traces the process.
            tracer = std::atoi(line.c_str() + 10);
            break;
        }
    }
    if (tracer == 0) {
        return false;
    }
    // The tracer's program name decides. If it cannot be read it stays empty and matches no
    // debugger.
    std::ifstream comm("/proc/" + std::to_string(tracer) + "/comm");
    std::string name;
    std::getline(comm, name);
    return isDebuggerName(name);
}

namespace {

// The type a signal handler may set and the interrupted code may read.
volatile std::sig_atomic_t gTrapReturned = 0;

void noteReturnedTrap(int) {
    gTrapReturned = 1;
}

}  // namespace

bool debugBreak() {
    // A debugger swallows the trap; anyone else hands it back to this handler instead of letting
    // it end the process.
    struct sigaction previous = {};
    struct sigaction catcher = {};
    catcher.sa_handler = noteReturnedTrap;
    sigemptyset(&catcher.sa_mask);
    gTrapReturned = 0;
    ::sigaction(SIGTRAP, &catcher, &previous);
    // raise returns after the handler has run, so the flag is settled when it is read below.
    std::raise(SIGTRAP);
    ::sigaction(SIGTRAP, &previous, nullptr);
    return gTrapReturned == 0;
}

}  // namespace plat::ui
