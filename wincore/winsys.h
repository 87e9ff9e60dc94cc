#pragma once
#include <cstdint>
#include <string>
#include <vector>

// System services: mutexes, threads, priorities, sleeping, running another program, the language
// choice, stored strings, libraries and the cutscene launcher.

// An opaque handle of a mutex, a thread or a library; every call accepts null and does nothing.
using SysHandle = void*;
using SysThreadRoutine = void (*)(void* parameter);

// An unnamed mutex that nobody owns; the owner may take it again. Null on failure.
SysHandle createMutex();
// Waits without limit; false for a null mutex.
bool waitMutex(SysHandle mutex);
// Waits up to the given seconds; true when acquired.
bool waitMutexTimeout(SysHandle mutex, double seconds);
void releaseMutex(SysHandle mutex);

// Starts a thread; its handle, null when it could not start.
SysHandle createThread(SysThreadRoutine routine, void* parameter);
// Waits until a thread of createThread has ended.
void joinThread(SysHandle thread);
// 0 below normal, 2 above normal, 3 highest, anything else normal; true when the system took it.
bool setThreadPriorityLevel(SysHandle thread, int32_t level);
// Closes a mutex or thread handle; a thread that still runs goes on without its handle.
void closeHandle(SysHandle handle);

// 0 or less yields the processor; otherwise sleeps whole milliseconds (the fraction is dropped).
void sleepSeconds(double seconds);

// Runs a program and waits until it ends. The first word is the program as a Windows path
// relative to the current folder (".exe" dropped); the others are passed unchanged, never through
// a shell. Its exit code, or -1 when it could not be started or did not exit normally.
int32_t runProgramAndWait(const std::vector<std::string>& words, int32_t showWindow);

// User name in the first 256 bytes, computer name in the second 256 (each cut to fit).
void getComputerAndUserName(char* buffer512);

// The player's language: 1 EN, 2 FR, 3 IT, 4 ES, 5 DE, 6 JA.
extern int32_t languageNumber;
int32_t getLanguage();
void setLanguage(int32_t number);
// Chooses the language whose two-letter code equals the text (letter case ignored); any other
// text changes nothing.
void setLanguageByCode(const char* code);

// Strings kept for the program between runs under a key path and a value name. A missing value
// reads as an empty buffer.
void readRegistryString(const char* keyPath, const char* valueName, char* buffer, int32_t bufferSize);
void writeRegistryString(const char* keyPath, const char* valueName, const char* text);

// Libraries by Windows name.
SysHandle loadLibrary(const char* fileName);
void freeLibrary(SysHandle library);
void* getProcAddress(SysHandle library, const char* exportName);

// Plays the video "<name>.mpg" with the language's audio track through the player program
// "video\cutscene.exe" and waits for it. 1 when played (also when the player is missing or
// fails), 0 when the video file is missing or the name is not a plain name in "video".
int32_t playCutscene(const char* name);
// Plays two videos, the second only when the player ended the first with exit code 0; 0 when
// either video file is missing.
int32_t playCutscenePair(const char* firstName, const char* secondName);
