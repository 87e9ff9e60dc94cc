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

// The mouse lies in the rectangle (right and bottom exclusive).
bool edMouseInside(int32_t left, int32_t top, int32_t right, int32_t bottom);
