#pragma once
#include <string>

namespace plat::ui {

enum class BoxKind { Information, Warning, Error };
enum class BoxButtons { Ok, OkCancel, YesNo };
// The button a box was closed with: the first button (OK, Yes) or the second (Cancel, No).
enum class BoxResult { First, Second };

// Shows a modal box and waits for the player. Without a display, or with VYX_NONINTERACTIVE set,
// the box is printed to the original error stream and answers with its first button.
BoxResult messageBox(const std::string& title, const std::string& text, BoxKind kind, BoxButtons buttons);

// True when boxes are printed instead of shown.
bool isNonInteractive();
// Tests that answer drawn boxes themselves switch the rule off (false puts it back).
void forceInteractive(bool on);

// Debugger output: the sink a test installed, else the original error stream while the terminal
// takes it (the default; a program that keeps its terminal quiet switches it off).
using DebugSink = void (*)(const char* text);
void debugWrite(const char* text);
void setDebugSink(DebugSink sink);
void setDebugTerminal(bool on);
// A box printed in place of showing it goes to the debug output and also to the terminal while the
// debug output stays off it: this writes it there in that case only.
void printBoxText(const char* text);
// True when the terminal should see debugger output: VYX_DEBUG_OUTPUT is set (and not "0") or a
// debugger is attached.
bool debugTerminalWanted();

// True when the process is traced by a debugger (gdb, lldb and their servers); other tracers,
// such as a system-call tracer, are no debugger.
bool debuggerAttached();
// True for the program names of debuggers.
bool isDebuggerName(const std::string& programName);
// Stops in the attached debugger. False when no debugger took the break: the trap came back to
// the process, which is then left running.
bool debugBreak();

}  // namespace plat::ui
