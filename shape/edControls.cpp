// What the toolkit's controls share: capture, the mouse and bevelled drawing.
#include "shape/edControls.h"

#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "wincore/winrun.h"

#include <cstdlib>

const void* gEdActiveControl = nullptr;

namespace {

// The button state as of the last frame in which a control asked, against which a new press is
// recognised.
bool gSeenHeld = false;
bool gWentDown = false;
int32_t gSeenFrame = -1;

}  // namespace

bool edLeftButtonWentDown() {
    // The state is sampled once per frame and the answer kept. Without this a second control
    // asking in the same frame would find gSeenHeld already set and miss the press.
    if (CMini3D::frameCount != gSeenFrame) {
        const bool held = (mouseButtons & kMouseButtonLeft) != 0;
        gWentDown = held && !gSeenHeld;
        gSeenHeld = held;
        gSeenFrame = CMini3D::frameCount;
    }
    return gWentDown;
}

void drawEdLine(int32_t x0, int32_t y0, const int32_t x1, const int32_t y1) {
    const int32_t dx = std::abs(x1 - x0);
    const int32_t dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1;
    const int32_t sy = y0 < y1 ? 1 : -1;
    // Bresenham's method with dy held negative, so one error term serves all directions. From
    // (0,0) to (3,1) it starts at 2 and plots (0,0), (1,0), (2,1), (3,1).
    int32_t error = dx + dy;
    for (;;) {
        CMini3D::plot(x0, y0);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Taken once, so both tests judge the same error; when both pass, the step is diagonal.
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void releaseEdCapture(const void* const control) {
    if (gEdActiveControl == control) {
        gEdActiveControl = nullptr;
    }
}

bool edMouseInside(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    return mouseX >= left && mouseX < right && mouseY >= top && mouseY < bottom;
}

void drawBevel(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom, const bool sunk) {
    const uint32_t lit = sunk ? gEdColors.bevelShadow : gEdColors.bevelLight;
    const uint32_t shadow = sunk ? gEdColors.bevelLight : gEdColors.bevelShadow;
    CMini3D::setARGB(lit);
    CMini3D::hLine(left, top, right - 1);
    CMini3D::vLine(left, top, bottom - 1);
    // Drawn after the lit edges, so the bottom left and top right corners take this colour.
    CMini3D::setARGB(shadow);
    CMini3D::hLine(left, bottom - 1, right - 1);
    CMini3D::vLine(right - 1, top, bottom - 1);
    // An interior exists only from 3 pixels each way; smaller boxes are edges alone.
    if (right - 2 >= left + 1 && bottom - 2 >= top + 1) {
        CMini3D::setARGB(gEdColors.buttonFace);
        CMini3D::fillRect(left + 1, top + 1, right - 2, bottom - 2);
    }
}

void drawArrow(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom, const int32_t offset,
               const int32_t direction) {
    const int32_t w3 = (right - left) / 3;
    const int32_t h3 = (bottom - top) / 3;
    const int32_t cx = offset + (left + right - 1) / 2;
    const int32_t cy = offset + (top + bottom - 1) / 2;
    CMini3D::setARGB(gEdColors.scrollArrow);
    if (direction == kEdArrowUp || direction == kEdArrowDown) {
        // Row k is 2k + 1 pixels wide, starting at the tip. Up in a box of 0 to 15 gives h3 = 5,
        // cx = 7 and rows 6 to 10, widths 1 to 9; down runs from row 8 up to 4. A box under 3
        // pixels high draws nothing.
        for (int32_t k = 0; k < h3; ++k) {
            const int32_t row = direction == kEdArrowUp ? offset + top + h3 + 1 + k : offset + bottom - h3 - 2 - k;
            CMini3D::hLine(cx - k, row, cx + k);
        }
        return;
    }
    for (int32_t k = 0; k < w3; ++k) {
        const int32_t column = direction == kEdArrowLeft ? offset + left + w3 + 1 + k : offset + right - w3 - 2 - k;
        CMini3D::vLine(column, cy - k, cy + k);
    }
}
