#pragma once

// The heads-up display.
class COverlay {
public:
    // Forgets the running mission's health bars, objectives and messages.
    void resetMissionState();
};

extern COverlay* gOverlay;
