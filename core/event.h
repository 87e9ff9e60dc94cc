#pragma once
#include <cstdint>

// The one store of scripted game state: events, flags, timers, counters and actor variables, and
// the command strings that change them.
class CEventList {
public:
    // Runs a command string; always 1.
    int32_t runCommands(const char* text);
};

extern CEventList* gEventList;

// The command language is not in yet: command strings go to this observer instead (null: none),
// so their callers can be followed.
using EventCommandsObserver = void (*)(const char* text);
void setEventCommandsObserver(EventCommandsObserver observer);
