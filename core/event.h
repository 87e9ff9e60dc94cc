#pragma once

// The event list: named events, flags, timers and counters of a mission.
class CEventList {
public:
    // Forgets what belongs to the running mission; called when a mission starts.
    void clearMissionState();
};

extern CEventList* gEventList;
