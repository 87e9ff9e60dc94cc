// Toolkit push and toggle buttons.
#include "shape/CEdButton.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "shape/edControls.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs a clickable button: init or setRect fixes the caption and rectangle, then process is called
// once a frame and draw paints the result. A press inside claims the shared gEdActiveControl,
// which keeps other controls from starting a click until the mouse button is let go. The click
// counts only if the release is also inside, and then a toggle button flips its state. Drawing
// reads the pressed and toggled fields that process leaves behind.
char upper(const char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

CEdButton::CEdButton()
    : kind(kEdPushButton), disabled(0), hotKey(0), toggled(0), left(0), top(0), right(0), bottom(0), pressed(0),
      caption{} {
}

// gEdActiveControl may still hold this address if the button goes away during a press, so the
// capture is given up here.
CEdButton::~CEdButton() {
    releaseEdCapture(this);
}

void CEdButton::setCaption(const char* const text) {
    std::snprintf(caption, sizeof(caption), "%s", text != nullptr ? text : "");
}

// The margin scales with the screen: at 640 pixels wide it adds 16 to the text width.
int32_t CEdButton::getWidthFor(const char* const text) {
    refreshEdFontMetrics();
    return gEdFont->getStringWidth(text != nullptr ? text : "") + screenWidth / 40;
}

int32_t CEdButton::getHeightFor(const char* const text) {
    refreshEdFontMetrics();
    const int32_t height = text != nullptr ? gEdFont->getStringHeight(text) : gEdFont->maxHeight;
    return height + screenHeight / 80;
}

int32_t CEdButton::init(const int32_t x, const int32_t y, const char* const text) {
    // The caption is copied first because the size is measured from the stored, possibly cut,
    // text.
    setCaption(text);
    left = x;
    top = y;
    right = x + getWidthFor(caption);
    bottom = y + getHeightFor(caption);
    return bottom;
}

void CEdButton::setRect(const int32_t l, const int32_t t, const int32_t r, const int32_t b, const char* const text) {
    setCaption(text);
    left = l;
    top = t;
    // The corners come in inclusive, while the fields hold one past the edge, as init leaves them.
    right = r + 1;
    bottom = b + 1;
}

bool CEdButton::process() {
    // Asked every frame, so that the press edge is seen whatever the capture.
    const bool wentDown = edLeftButtonWentDown();
    const bool inside = disabled == 0 && edMouseInside(left, top, right, bottom);
    if (gEdActiveControl == this) {
        // While held, the button rises when the mouse leaves it and sinks again when it returns.
        pressed = inside ? 1 : 0;
        if ((mouseButtons & kMouseButtonLeft) != 0) {
            return false;
        }
        // The capture ends before the inside test, so a release outside cancels the click without
        // blocking other controls.
        gEdActiveControl = nullptr;
        if (!inside) {
            return false;
        }
        pressed = 0;
        if (kind == kEdToggleButton && disabled == 0) {
            toggled = toggled != 0 ? 0 : 1;
        }
        return true;
    }
    if (gEdActiveControl == nullptr && wentDown && inside) {
        gEdActiveControl = this;
        pressed = 1;
    }
    return false;
}

void CEdButton::draw(const bool focused) {
    refreshEdFontMetrics();
    const bool sunk = pressed != 0 || (kind == kEdToggleButton && toggled != 0);
    const int32_t savedTop = clipTop;
    // The bevel is clipped at the button's own top, never above row 0; the shared clipTop is put
    // back afterwards.
    clipTop = std::max(top, 0);
    drawBevel(left, top, right, bottom, sunk);
    clipTop = savedTop;

    const int32_t shift = sunk ? 1 : 0;
    const int32_t textX = (left + right - gEdFont->getStringWidth(caption)) / 2 + shift;
    const int32_t textY = (top + bottom - (gEdFont->getStringHeight(caption) + gEdFont->getCharOffset('A'))) / 2 + shift;
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(gEdColors.buttonText & 0x00ffffff);
    gEdFont->drawString(caption, textX, textY, kFontTrueColour, kFontNoShadow);

    CMini3D::setARGB(gEdColors.buttonText);
    if (focused) {
        drawDottedRect(left + 3, top + 3, right - 5, bottom - 4, 1);
    }
    if (hotKey == 0) {
        return;
    }
    const char key = upper(hotKey);
    const char* found = nullptr;
    // The first match in either case is underlined; a key that isn't in the caption draws no line.
    for (const char* p = caption; *p != '\0'; ++p) {
        if (upper(*p) == key) {
            found = p;
            break;
        }
    }
    if (found == nullptr) {
        return;
    }
    int32_t offset = 0;
    if (caption[0] != key) {
        char before[kEdCaptionSize];
        const size_t length = static_cast<size_t>(found - caption);
        std::memcpy(before, caption, length);
        // The match lies before the terminator, so the prefix and its zero fit. For "Save As" with
        // key A, the prefix is "S" and the line starts after its width plus the spacing.
        before[length] = '\0';
        offset = gEdFont->getStringWidth(before) + gEdFont->spacing;
    }
    const int32_t underlineY = textY + gEdFont->getCharHeight('A') + 1;
    const int32_t glyphWidth = gEdFont->getCharWidth(static_cast<unsigned char>(*found));
    CMini3D::hLine(textX + offset, underlineY, textX + offset + glyphWidth - 1);
}
