// Toolkit check boxes.
#include "shape/CEdCheckBox.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "shape/edControls.h"
#include "wincore/winrun.h"

#include <cstdio>

// Runs a check box with its caption to the right: init sizes the clickable area over box and text,
// process turns a completed click into the next state, and draw paints both. Clicks go through the
// shared gEdActiveControl, claimed on a press inside and given up on release. The box size is
// worked out from the rectangle on each use, so top and bottom must be set first.
CEdCheckBox::CEdCheckBox()
    : kind(kEdTwoState), state(0), disabled(0), textColor(0xff000000), left(0), top(0), right(0), bottom(0),
      pressed(0), caption{} {
}

CEdCheckBox::~CEdCheckBox() {
    releaseEdCapture(this);
}

int32_t CEdCheckBox::init(const int32_t x, const int32_t y, const char* const text) {
    refreshEdFontMetrics();
    std::snprintf(caption, sizeof(caption), "%s", text != nullptr ? text : "");
    left = x;
    top = y;
    // Must precede getBoxWidth, which derives the box from bottom minus top.
    bottom = y + gEdTextHeight;
    const int32_t width = gEdFont->getStringWidth(caption);
    const int32_t box = getBoxWidth();
    right = left + box + box / 2 + width;
    // The answer is the text width alone, without the box and gap that right includes.
    return width;
}

int32_t CEdCheckBox::getBoxHeight() const {
    return (bottom - top) * 7 / 8;
}

int32_t CEdCheckBox::getBoxWidth() const {
    // Square on a 4:3 screen.
    return screenHeight > 0 ? getBoxHeight() * screenWidth * 3 / 4 / screenHeight : 0;
}

int32_t CEdCheckBox::getGap() const {
    return getBoxWidth() / 2;
}

bool CEdCheckBox::process() {
    // Asked every frame, so that the press edge is seen whatever the capture.
    const bool wentDown = edLeftButtonWentDown();
    const bool inside = disabled == 0 && edMouseInside(left, top, right, bottom);
    if (gEdActiveControl == this) {
        pressed = inside ? 1 : 0;
        if ((mouseButtons & kMouseButtonLeft) != 0) {
            return false;
        }
        // Given up even when the release is outside, which leaves the state as it was.
        gEdActiveControl = nullptr;
        if (!inside) {
            return false;
        }
        pressed = 0;
        if (kind == kEdThreeState) {
            // Three-state boxes cycle 0, 1, 2, 0; a state above 2 also returns to 0.
            state = state >= 2 ? 0 : state + 1;
        } else {
            state = state != 0 ? 0 : 1;
        }
        return true;
    }
    if (gEdActiveControl == nullptr && wentDown && inside) {
        gEdActiveControl = this;
        pressed = 1;
    }
    return false;
}

void CEdCheckBox::draw() {
    refreshEdFontMetrics();
    const int32_t s = getBoxHeight();
    const int32_t bw = getBoxWidth();
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(textColor & 0x00ffffff);
    gEdFont->drawString(caption, left + bw + bw / 2, (top + bottom - gEdTextHeight) / 2, kFontTrueColour,
                        kFontNoShadow);
    const int32_t u = (top + bottom - s) / 2;
    drawBevel(left, u, left + bw, u + s, pressed != 0);
    if (state != 1) {
        return;
    }
    CMini3D::setARGB(0xff000000);
    if (pressed != 0) {
        // The pressed cross sits one pixel further right and down than the raised one, following
        // the sunken bevel.
        drawEdLine(left + 2, u + 2, left + bw - 2, u + s - 2);
        drawEdLine(left + bw - 2, u + 2, left + 2, u + s - 2);
    } else {
        drawEdLine(left + 1, u + 1, left + bw - 3, u + s - 3);
        drawEdLine(left + bw - 3, u + 1, left + 1, u + s - 3);
    }
}
