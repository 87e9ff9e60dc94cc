#pragma once
#include <cstdint>

// The program's entry, start-up and shutdown.

// Nonzero on the first run of the program (settings file, section Graphics).
extern int32_t firstTimeFlag;
// Recorded by the entry from the system's memory status.
extern uint64_t gTotalPhysMemory;
extern uint64_t gAvailPageFile;

// Runs the whole program and ends the process: 0 after a normal shutdown, 1 when another copy
// is running or the main window cannot be created.
[[noreturn]] void programMain(int argc, char** argv);

void initProgram(int wordCount, char** words);
void killProgram();

// Installs the game's 32 interface colours in the editor toolkit.
void setToolkitColourScheme();

// Called with the name of every start-up and shutdown step just before it runs (tests).
using ProgramStepObserver = void (*)(const char* stepName);
void setProgramStepObserver(ProgramStepObserver observer);
