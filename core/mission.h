#pragma once

// The mission: its sets and its actors.
class CBraskMission {
public:
    void init();
    void shutdown();
};

extern CBraskMission gMission;
