#pragma once
#include <cstdint>

// Key and pad remapping and the typed cheat codes, as the menu commands reach them.

// Commands 83 to 140 of the binding lists and capture pages, by menu action.
void runRemapCommand(int32_t command, int32_t action);
// Command 35 of the code entry page, by menu action.
void runCheatEntryCommand(int32_t action);
// "Try again" of the code result page: back to the code entry page with its text kept.
void returnToCodeEntry();
