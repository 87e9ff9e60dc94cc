#pragma once
#include "engine/CBitFont.h"

#include <cstdint>

// The reverb test screen: one row per reverb environment, controller 1's d-pad moves the
// selection, buttons 1 to 7 play weapon sounds in front of the listener. CSound::soundTest runs
// begin once and then frame for ever; tests run single frames.
class CSoundTestScreen {
public:
    static constexpr int32_t kRows = 27;
    static constexpr int32_t kRowsPerColumn = 10;
    static constexpr int32_t kTestSounds = 7;
    // Drawing colours: the selected row and the others.
    static constexpr int32_t kSelectedColour = 251;
    static constexpr int32_t kRowColour = 255;

    // Font, sound output, listener and viewport.
    void begin();
    // Draws and presents the rows, then takes controller 1's events and acts on them.
    void frame();
    void drawRows();
    // The d-pad's change events move the selection; each event read is cleared.
    void takeDpadEvents();
    // Applies the selected environment when it is not the applied one.
    void applySelection();
    // Each press of buttons 1 to 7 plays its sound once; each event read is cleared.
    void takeButtonEvents();

    CBitFont font;
    int32_t rowHeight = 0;
    int32_t selection = 0;
    // -1 until the first environment is applied.
    int32_t applied = -1;
};

// The d-pad's move of the selection: up and down wrap around, left and right step ten rows and
// stop at the ends. dx and dy are -1, 0 or 1.
int32_t moveSoundTestSelection(int32_t selection, int32_t dx, int32_t dy);
