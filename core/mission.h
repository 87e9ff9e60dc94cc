#pragma once

// The mission: its sets and its actors.
class CBraskMission {
public:
    void init();
    void shutdown();

    // Name of the set currently made current; empty before any.
    const char* getCurrentSetName() const { return currentSetName; }
    void setCurrentSetName(const char* name);

private:
    char currentSetName[64] = {};
};

extern CBraskMission gMission;
