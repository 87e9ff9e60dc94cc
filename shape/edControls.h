#pragma once
#include <cstdint>

// What the toolkit's mouse controls share: the capture and the bevel and arrow drawing.

// The control the left button went down on, until it is released; null when none.
extern const void* gEdActiveControl;
// Clears the capture when it is that control.
void releaseEdCapture(const void* control);

// A bevelled box, right and bottom exclusive; sunk swaps the lit and shadow edges.
void drawBevel(int32_t left, int32_t top, int32_t right, int32_t bottom, bool sunk);

constexpr int32_t kEdArrowUp = 0;
constexpr int32_t kEdArrowDown = 1;
constexpr int32_t kEdArrowLeft = 2;
constexpr int32_t kEdArrowRight = 3;
// An arrow triangle in the box; offset 1 moves it with a sunk bevel.
void drawArrow(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t offset, int32_t direction);

// A one-pixel line in the current colour, both ends drawn.
void drawEdLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// True on the first frame the left button is held: only a press that starts on a control
// captures it, not a press dragged onto it. All controls of one frame get the same answer.
bool edLeftButtonWentDown();

// The mouse lies in the rectangle (right and bottom exclusive).
bool edMouseInside(int32_t left, int32_t top, int32_t right, int32_t bottom);
