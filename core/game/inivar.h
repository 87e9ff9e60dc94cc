#pragma once
#include "engine/drawSettings.h"

#include <cstdint>

// The main settings file ".\system\kessa.ini".
constexpr const char* kMainSettingsFile = ".\\system\\kessa.ini";

// Reads the file into the program's settings; stops the program when the file is missing or
// cannot be made writable. Every missing key keeps the value the program had.
void readMainSettings();
// Writes the settings back (every key but "shadowFlag" and "language").
void writeMainSettings();
