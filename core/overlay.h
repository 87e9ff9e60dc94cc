#pragma once
#include <cstdint>

class CCharacter;

// The heads-up display.
class COverlay {
public:
    // Forgets the running mission's health bars, objectives and messages.
    void resetMissionState();
    // A character's health bar: mode 1 shows it, mode 2 only prepares its picture.
    void addHealthBar(CCharacter* character, int32_t mode);
    void removeHealthBar(CCharacter* character);
    // Draws the display into the current view.
    void draw();
    // Once a frame in the world update, by the game frame step.
    void update(float step);
};

extern COverlay* gOverlay;
