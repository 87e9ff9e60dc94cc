// The editor toolkit: its windows, font, colours, pointer and clipboard.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps a stack of modal-style windows over a saved picture of the frame, and supplies the font
// metrics, text output, pointer and clipboard that go with them. Opening a window stores the
// frame, clip rectangle and viewport in its slot, then narrows the viewport to the content area.
// Painting works on the top slot between begin2D and end2D, and popping puts the clip and viewport
// back but does not repaint. The font must be set by the application first, as sizes derive from
// it. State lives in module variables, so the tools object itself is only a way in to them.
constexpr SEdColorScheme kDefaultColors = {
    0xff000000, 0xffc0c0c0, 0xffc0c0c0, 0xffffff00, 0xff000000, 0xffffffff, 0xffffffff, 0xffffffff,
    0xff000080, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xff00ff00, 0xff000000,
    0xff000080, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xff808080, 0xff008000, 0xff00ff00,
    0xffc0c0c0, 0xff000000, 0xffc0c0c0, 0xffc0c0c0, 0xff000000, 0xff000000, 0xffffffff, 0xff808080,
};

constexpr int32_t kDefaultPointerSize = 9;

// Module state, constant-initialised so that nothing depends on the order of static construction.
SEdWindow gWindows[kMaxEdWindows] = {};
int32_t gWindowCount = 0;
int32_t gPointerType = kEdPointerCross;
int32_t gPointerWidth = kDefaultPointerSize;
int32_t gPointerHeight = kDefaultPointerSize;
char* gClipboardCopy = nullptr;

constinit CEditorTools gEditorToolsInstance;

// Both the save and the repaint ask this before touching frameRows, so a missing or empty frame
// makes them do nothing.
bool frameHasRows() {
    return frameRows != nullptr && screenWidth > 0 && screenHeight > 0 && frameRowCapacity > 0 && frameRows[0] != nullptr;
}

// Runs the copy on frame rows that are valid now: the back end's buffer is lent for the copy when
// it draws, and given back afterwards.
template <typename Copy>
void withFrameRows(const Copy& copy) {
    if (hardwareActive != 0) {
        // Without a lent buffer the copy is skipped; a save then leaves the window with a null
        // background.
        if (CMini3D::begin2D() == 0) {
            return;
        }
        copy();
        CMini3D::end2D();
        return;
    }
    copy();
}

// Stores the whole frame, not just the window's rectangle. Any early return leaves background
// null, which paintWindowBackground accepts as nothing to restore. The block belongs to the slot
// until freeBackground releases it.
void saveBackground(SEdWindow& window) {
    if (!frameHasRows()) {
        return;
    }
    const size_t rowBytes = static_cast<size_t>(screenWidth) * static_cast<size_t>(bitsPerPixel / 8);
    const int32_t rows = std::min(screenHeight, frameRowCapacity);
    uint8_t* const block = static_cast<uint8_t*>(std::malloc(rowBytes * static_cast<size_t>(screenHeight)));
    if (block == nullptr) {
        return;
    }
    // Rows that are out of reach or null stay zero, so a later restore does not copy uninitialised
    // memory.
    std::memset(block, 0, rowBytes * static_cast<size_t>(screenHeight));
    for (int32_t y = 0; y < rows; ++y) {
        if (frameRows[y] != nullptr) {
            std::memcpy(block + rowBytes * static_cast<size_t>(y), frameRows[y], rowBytes);
        }
    }
    window.background = block;
    window.backgroundRect[0] = 0;
    window.backgroundRect[1] = 0;
    window.backgroundRect[2] = screenWidth;
    window.backgroundRect[3] = screenHeight;
    // The depth is kept because the stored bytes make sense only in a frame with the same pixel
    // size.
    window.backgroundBits = bitsPerPixel;
}

// The title of one window: wrapped lines joined by line feeds, cut to the record's size.
void storeTitle(SEdWindow& window, const char* const title, const int32_t width) {
    window.title[0] = '\0';
    if (title == nullptr) {
        return;
    }
    static char lines[kEdTitleLines][kEdTitleLineSize];
    // The line buffer is static and shared by all calls, so its contents last only until the next
    // title is wrapped.
    const int32_t count = gEdFont->wrapText(title, &lines[0][0], kEdTitleLines, kEdTitleLineSize, std::max(width, 1));
    size_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t room = sizeof(window.title) - 1 - used;
        if (room == 0) {
            break;
        }
        if (i > 0) {
            window.title[used++] = '\n';
            // The line feed has just used the last free byte; the terminator still has its own
            // place.
            if (room == 1) {
                break;
            }
        }
        const size_t length = std::min(std::strlen(lines[i]), sizeof(window.title) - 1 - used);
        std::memcpy(window.title + used, lines[i], length);
        used += length;
    }
    window.title[used] = '\0';
}

int32_t titleHeight(const SEdWindow& window) {
    if (window.title[0] == '\0') {
        return 0;
    }
    // Compares the title with a single "j", so a low one-line title still gets full height. If
    // both measure 12 and the text height is 12, the result is 24; a title measuring 26 gives 38
    // plus the font's line gap.
    const int32_t u = gEdFont->getStringHeight(window.title) + gEdTextHeight;
    const int32_t o = gEdFont->getStringHeight("j") + gEdTextHeight;
    if (o > u) {
        return o;
    }
    return u == o ? u : u + gEdFont->lineGap;
}

void drawSeparator(const SEdWindow& window, const int32_t y) {
    const int32_t m = edMarginX();
    CMini3D::setARGB(gEdColors.windowLight);
    CMini3D::hLine(window.rect[0] + m, y, window.rect[2] - 1 - m);
    // The second line, one pixel higher, gives a grooved look and is left out when it would have
    // the same colour.
    if (gEdColors.windowShadow != gEdColors.windowLight) {
        CMini3D::setARGB(gEdColors.windowShadow);
        CMini3D::hLine(window.rect[0] + m, y - 1, window.rect[2] - 1 - m);
    }
}

void drawText(const char* const text, const int32_t x, const int32_t y, const uint32_t color) {
    CMini3D::setAlpha(1.0f);
    // The scheme's colours carry alpha in the top byte; the font gets only the lower 24 bits, and
    // opacity is set separately.
    CBitFont::setTrueColor(color & 0x00ffffff);
    gEdFont->drawString(text, x, y, kFontTrueColour, kFontNoShadow);
}

void freeBackground(SEdWindow& window) {
    std::free(window.background);
    // Clearing the pointer lets the destructor walk all slots, including popped ones, without
    // freeing a block twice.
    window.background = nullptr;
}

}  // namespace

constinit CEditorTools* gEditorTools = &gEditorToolsInstance;
constinit EdClock gEdClock = &getTicks;
constinit SEdColorScheme gEdColors = kDefaultColors;
constinit CBitFont* gEdFont = nullptr;
constinit int32_t gEdCellWidth = 0;
constinit int32_t gEdTextHeight = 0;

// Called at the start of opening and painting, so a font swapped in between takes effect and a
// missing one stops the program here instead of at a null access.
void refreshEdFontMetrics() {
    if (gEdFont == nullptr) {
        FATAL_ERROR("gEdFont must be set by the application.");
    }
    gEdCellWidth = gEdFont->maxWidth;
    gEdTextHeight = gEdFont->getCharHeight('j');
}

int32_t edMarginX() {
    return screenWidth / 128;
}

int32_t edMarginY() {
    return screenHeight / 96;
}

// Reads gEdFont without a check, so the font must be set before any layout uses the button sizes.
int32_t edButtonHeight() {
    return gEdFont->maxHeight + screenHeight / 80;
}

int32_t edButtonWidth() {
    return gEdFont->getStringWidth("Cancel") + screenWidth / 40;
}

bool edIsNonInteractive() {
    return plat::ui::isNonInteractive();
}

// The buffer must hold kEdFormatSize bytes. A formatting error yields an empty string, and a text
// that is too long has its last four bytes replaced by three dots and the terminator. The caller
// starts and ends args.
void formatEdText(char* const buffer, const char* const format, va_list args) {
    const int length = std::vsnprintf(buffer, kEdFormatSize, format, args);
    if (length < 0) {
        buffer[0] = '\0';
    } else if (static_cast<size_t>(length) >= kEdFormatSize) {
        std::memcpy(buffer + kEdFormatSize - 4, "...", 4);
    }
}

CEditorTools::~CEditorTools() {
    for (SEdWindow& window : gWindows) {
        freeBackground(window);
    }
    gWindowCount = 0;
    std::free(gClipboardCopy);
    gClipboardCopy = nullptr;
}

void CEditorTools::resetColors() {
    gEdColors = kDefaultColors;
}

void CEditorTools::doNothing() {
}

SEdWindow* edTopWindow() {
    return gWindowCount > 0 ? &gWindows[gWindowCount - 1] : nullptr;
}

int32_t CEditorTools::getWindowCount() const {
    return gWindowCount;
}

const SEdWindow* CEditorTools::getTopWindow() const {
    return gWindowCount > 0 ? &gWindows[gWindowCount - 1] : nullptr;
}

void CEditorTools::openWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* const title,
                              const int32_t flags) {
    refreshEdFontMetrics();
    if (gWindowCount >= kMaxEdWindows) {
        FATAL_ERROR("Can't open another window!");
    }
    // The slot counts as open from here on, so the test for 1 further down means that this is the
    // first window.
    SEdWindow& window = gWindows[gWindowCount++];
    const int32_t m = edMarginX();
    const int32_t v = edMarginY();
    x0 = std::max(x0 - m, 0);
    x1 = std::min(x1 + m, screenWidth);
    y0 -= v;
    y1 += v;
    // The title is wrapped before the height is known, because the number of lines decides how far
    // the window grows.
    storeTitle(window, title, x1 - x0 - 2 * m);
    const int32_t titleSize = titleHeight(window);
    // Half the title goes above and half below, so the window stays centred and the content keeps
    // its height. At 640 by 480 with titleSize 24, a request for rows 200 to 300 opens 183 to 317,
    // and the viewport covers 212 to 312.
    y0 -= titleSize / 2;
    y1 += titleSize / 2;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, screenHeight);

    // Slots are reused and saveBackground may return early, so the old pointer must not remain.
    window.background = nullptr;
    window.progressFlags = 0;
    if ((flags & kEdNoBackground) == 0) {
        if (gWindowCount == 1) {
            syncPreviousPage();
        }
        withFrameRows([&window] { saveBackground(window); });
    }
    // Clip and viewport are recorded before the new viewport is set below; popWindow depends on
    // these being the outer values.
    window.savedClipRect[0] = clipLeft;
    window.savedClipRect[1] = clipTop;
    window.savedClipRect[2] = clipRight;
    window.savedClipRect[3] = clipBottom;
    CMini3D::getViewport(&window.savedViewport[0], &window.savedViewport[1], &window.savedViewport[2],
                         &window.savedViewport[3]);
    window.rect[0] = x0;
    window.rect[1] = y0;
    window.rect[2] = x1;
    window.rect[3] = y1;
    CMini3D::setViewport(static_cast<float>(x0 + m), static_cast<float>(y0 + v + titleSize),
                         static_cast<float>(x1 - m), static_cast<float>(y1 - v));
}

void CEditorTools::openCenteredWindow(int32_t width, const int32_t height, const char* const title,
                                      const int32_t flags) {
    refreshEdFontMetrics();
    if (title != nullptr) {
        // Widened so that the title fits on one line with a space on either side, unless the
        // screen edge cuts the window.
        width = std::max(width, gEdFont->getStringWidth(title) + 2 * gEdFont->getSpaceWidth());
    }
    const int32_t left = (screenWidth - width) / 2;
    const int32_t top = (screenHeight - height) / 2;
    // Mirroring the left edge keeps the window symmetric, at the cost of a pixel when the halves
    // are uneven: width 301 on a 640 screen runs from 169 to 471, which is 302.
    openWindow(left, top, screenWidth - left, screenHeight - top, title, flags);
}

void CEditorTools::openTextWindow(const char* const title) {
    refreshEdFontMetrics();
    int32_t width = 4 * screenWidth / 5;
    if (title != nullptr) {
        width = std::max(width, gEdFont->getStringWidth(title) + 2 * gEdFont->getSpaceWidth());
    }
    openCenteredWindow(width, gEdTextHeight, title, 0);
}

// Must run between begin2D and end2D, since the background is copied straight into the frame rows.
// It repaints the whole saved frame first, so whatever was drawn over it is gone before the window
// appears.
void CEditorTools::paintWindow() {
    refreshEdFontMetrics();
    if (gWindowCount == 0) {
        FATAL_ERROR("CEditorTools::paintWindow() called but no window was opened!");
    }
    paintWindowBackground();
    const SEdWindow& window = gWindows[gWindowCount - 1];
    const int32_t x0 = window.rect[0];
    const int32_t y0 = window.rect[1];
    const int32_t x1 = window.rect[2];
    const int32_t y1 = window.rect[3];
    float saved[4];
    CMini3D::getViewport(&saved[0], &saved[1], &saved[2], &saved[3]);
    // The border and title lie outside the content viewport, so it is widened to the whole window
    // and put back at the end.
    CMini3D::setViewport(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));

    CMini3D::setARGB(gEdColors.windowLight);
    CMini3D::drawRect(x0, y0, x1 - 1, y1 - 1);
    CMini3D::setARGB(gEdColors.windowBackground);
    CMini3D::fillRect(x0 + 1, y0 + 1, x1 - 2, y1 - 2);
    CMini3D::setARGB(gEdColors.windowShadow);
    // The bottom and right edges are drawn again in the shadow colour, over the light frame, for a
    // raised look.
    CMini3D::hLine(x0, y1 - 1, x1 - 1);
    CMini3D::vLine(x1 - 1, y0, y1 - 1);

    if (window.title[0] != '\0') {
        const int32_t m = edMarginX();
        const int32_t lineHeight = gEdFont->lineHeight - 1;
        const int32_t tallest = std::max(gEdFont->getStringHeight(window.title), gEdFont->getStringHeight("j"));
        const int32_t top = y0 + gEdTextHeight / 2 - 1;
        int32_t band = lineHeight * 5 / 4;
        // A title of several lines needs a taller band: with a line height of 16 the band is 20,
        // but a title 32 high makes it 36.
        if (tallest > band) {
            band = tallest + lineHeight / 4;
        }
        CMini3D::setARGB(gEdColors.titleBackground);
        CMini3D::fillRect(x0 + m, top, x1 - 1 - m, top + band - 1);
        drawText(window.title, (x0 + x1 - gEdFont->getStringWidth(window.title)) / 2, y0 + gEdTextHeight / 2,
                 gEdColors.titleText);
        drawSeparator(window, y0 + tallest + lineHeight);
    }
    CMini3D::setViewport(saved[0], saved[1], saved[2], saved[3]);
    setDirtyRect(x0, y0, x1 - x0, y1 - y0);
}

// Draws only the separator above the button rows, so the plain paintWindow has to come first;
// painting the window afterwards would cover the line.
void CEditorTools::paintWindow(const int32_t buttonRows) {
    refreshEdFontMetrics();
    if (gWindowCount == 0) {
        FATAL_ERROR("CEditorTools::paintWindow() called but no window was opened!");
    }
    const SEdWindow& window = gWindows[gWindowCount - 1];
    const int32_t savedTop = clipTop;
    clipTop = std::max(window.rect[1], 0);
    // Each row has a margin below it and one more lies above the top row: two rows take two button
    // heights and three margins.
    const int32_t y = window.rect[3] - buttonRows * edButtonHeight() - edMarginY() * (buttonRows + 1);
    drawSeparator(window, y);
    clipTop = savedTop;
}

// Expects frame rows that are valid now; restoreWindowBackground is the variant that obtains them
// itself. A changed pixel depth makes the saved bytes unusable, so nothing is drawn then.
void paintWindowBackground() {
    if (gWindowCount == 0) {
        FATAL_ERROR("paintWindowBackground called but no window was opened!");
    }
    const SEdWindow& window = gWindows[gWindowCount - 1];
    if (window.background == nullptr || !frameHasRows() || window.backgroundBits != bitsPerPixel) {
        return;
    }
    const int32_t bytes = bitsPerPixel / 8;
    const int32_t x = window.backgroundRect[0];
    const int32_t y = window.backgroundRect[1];
    // A frame that became smaller gets only what still fits.
    const int32_t width = std::min(window.backgroundRect[2], screenWidth - x);
    // The step through the block uses the saved width, not the reduced one, or each row of a
    // smaller frame would start at the wrong place.
    const size_t sourceRow = static_cast<size_t>(window.backgroundRect[2]) * static_cast<size_t>(bytes);
    const uint8_t* source = window.background;
    // The source advances in the loop header, so a skipped row still keeps picture and frame in
    // step.
    for (int32_t i = 0; i < window.backgroundRect[3]; ++i, source += sourceRow) {
        const int32_t row = y + i;
        if (width <= 0 || row >= screenHeight || row >= frameRowCapacity || frameRows[row] == nullptr) {
            continue;
        }
        std::memcpy(frameRows[row] + static_cast<size_t>(x) * bytes, source, static_cast<size_t>(width) * bytes);
    }
}

void restoreWindowBackground() {
    if (gWindowCount == 0) {
        FATAL_ERROR("paintWindowBackground called but no window was opened!");
    }
    withFrameRows([] { paintWindowBackground(); });
}

// Only drops the slot and restores drawing state. A caller that wants the old picture back must
// call restoreWindowBackground first, while the slot still owns it.
void CEditorTools::popWindow() {
    if (gWindowCount == 0) {
        FATAL_ERROR("CEditorTools::popWindow() called but no window was opened!");
    }
    SEdWindow& window = gWindows[--gWindowCount];
    freeBackground(window);
    CMini3D::setViewport(window.savedViewport[0], window.savedViewport[1], window.savedViewport[2],
                         window.savedViewport[3]);
    // The clip is set after the viewport, so the saved values are the ones that remain.
    clipLeft = window.savedClipRect[0];
    clipTop = window.savedClipRect[1];
    clipRight = window.savedClipRect[2];
    clipBottom = window.savedClipRect[3];
}

// The back ends of this platform draw into one frame that persists between presents and is lent
// whole: the last presented picture is what a lock sees, and the background save and restore take
// the lock themselves. No second page needs to be brought in step.
void CEditorTools::syncPreviousPage() {
}

void CEditorTools::syncCurrentPage() {
}

void CEditorTools::status(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    // Without a user the message goes to the debug output and no window is opened, so no font is
    // needed either.
    if (edIsNonInteractive()) {
        debugPrint((std::string("Status: ") + text + "\n").c_str());
        return;
    }
    refreshEdFontMetrics();
    const int32_t titleWidth = gEdFont->getStringWidth("Status");
    int32_t width = std::max(titleWidth, gEdFont->getStringWidth(text)) + 4 * gEdCellWidth;
    width = std::max(width, titleWidth + 2 * gEdFont->getSpaceWidth());
    const int32_t height = gEdFont->getStringHeight(text) + 2 * gEdTextHeight;
    openCenteredWindow(width, height, "Status", 0);
    // A quit in progress skips the drawing, but the window just opened still has to come off the
    // stack.
    if (quitRequested != 0) {
        popWindow();
        return;
    }
    if (CMini3D::begin2D() != 0) {
        paintWindow();
        drawText(text, (clipLeft + clipRight - gEdFont->getStringWidth(text)) / 2,
                 (clipTop + clipBottom - gEdFont->getStringHeight(text)) / 2, gEdColors.statusText);
        CMini3D::end2D();
    }
    CBitFont::flushAll();
    CMini3D::present();
    // The message has been presented, so the frame can be returned to its old content now; the
    // message remains visible until something presents again.
    restoreWindowBackground();
    syncCurrentPage();
    popWindow();
}

// Writes into the window that is already open and leaves it open, so repeated calls replace the
// text. With a user present an open window is required, because paintWindow is fatal without one.
void CEditorTools::printInWindow(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    if (edIsNonInteractive()) {
        debugPrint((std::string(text) + "\n").c_str());
        return;
    }
    refreshEdFontMetrics();
    if (CMini3D::begin2D() != 0) {
        paintWindow();
        drawText(text, clipLeft, clipTop, gEdColors.progressText);
        CMini3D::end2D();
    }
    CBitFont::flushAll();
    CMini3D::present();
}

uint32_t CEditorTools::getMousePointerColor() const {
    static constexpr uint32_t kPhaseColors[4] = {0xff000000, 0xffffffff, 0xff00ff00, 0xffff00ff};
    // Bits 16 and 17 of the tick count choose the colour, so it changes every 65536 ticks and the
    // pointer stands out against any single background colour.
    return kPhaseColors[(getTicks() >> 16) & 3];
}

void CEditorTools::drawMousePointer() {
    if (windowModeFlag != 0) {
        return;
    }
    if (gPointerType < kEdPointerCross || gPointerType > kEdPointerDiagonal) {
        FATAL_ERROR("CEditorTools::setMousePointerType - invalid type!");
    }
    CMini3D::setARGB(getMousePointerColor());
    float saved[4];
    CMini3D::getViewport(&saved[0], &saved[1], &saved[2], &saved[3]);
    // The pointer may be outside the top window's content area, so it is drawn with the full
    // screen as viewport and without clipping.
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    CMini3D::disableClipping();
    const int32_t mx = mouseX;
    const int32_t my = mouseY;
    const int32_t halfWidth = gPointerWidth / 2;
    const int32_t halfHeight = gPointerHeight / 2;
    if (gPointerType == kEdPointerCross) {
        CMini3D::plot(mx, my);
        for (int32_t i = 1; i <= halfWidth; ++i) {
            CMini3D::plot(mx - i, my);
            CMini3D::plot(mx + i, my);
        }
        for (int32_t i = 1; i <= halfHeight; ++i) {
            CMini3D::plot(mx, my - i);
            CMini3D::plot(mx, my + i);
        }
    } else if (gPointerType == kEdPointerTextBeam) {
        const int32_t top = my - halfHeight;
        // Derived from top and the full height, so an even height works too: 12 gives six rows
        // above the pointer and five below.
        const int32_t bottom = top + gPointerHeight - 1;
        for (int32_t y = top + 1; y < bottom; ++y) {
            CMini3D::plot(mx, y);
        }
        for (int32_t i = 1; i <= halfWidth; ++i) {
            CMini3D::plot(mx - i, top);
            CMini3D::plot(mx + i, top);
            CMini3D::plot(mx - i, bottom);
            CMini3D::plot(mx + i, bottom);
        }
    } else {
        CMini3D::plot(mx, my);
        // The diagonals use the width for both directions; the height has no influence on this
        // shape.
        for (int32_t i = 1; i <= halfWidth; ++i) {
            CMini3D::plot(mx - i, my - i);
            CMini3D::plot(mx + i, my - i);
            CMini3D::plot(mx - i, my + i);
            CMini3D::plot(mx + i, my + i);
        }
    }
    CMini3D::setViewport(saved[0], saved[1], saved[2], saved[3]);
}

void CEditorTools::setMousePointerType(const int32_t type, int32_t height, int32_t width) {
    gPointerType = type;
    if (type == kEdPointerCross || type == kEdPointerDiagonal) {
        if (height <= 0) {
            height = 11;
        }
        if (width <= 0 && screenHeight > 0) {
            // A missing width follows from the height and the screen's shape relative to 4:3:
            // height 11 gives 11 at 640 by 480, and 14 at 1920 by 1080, which the next step makes
            // 15.
            width = height * screenWidth * 3 / screenHeight / 4;
        }
        // Odd sizes leave one centre pixel with arms of equal length on both sides.
        height += height % 2 == 0 ? 1 : 0;
        width += width % 2 == 0 ? 1 : 0;
    } else if (type == kEdPointerTextBeam) {
        if (height <= 0) {
            height = 11;
        }
        if (width <= 0) {
            width = height / 2;
        }
        width += width % 2 == 0 ? 1 : 0;
    } else {
        gPointerHeight = height;
        gPointerWidth = width;
        FATAL_ERROR("CEditorTools::setMousePointerType - invalid type!");
    }
    gPointerHeight = height;
    gPointerWidth = width;
}

int32_t CEditorTools::getMousePointerType() const {
    return gPointerType;
}

int32_t CEditorTools::getMousePointerWidth() const {
    return gPointerWidth;
}

int32_t CEditorTools::getMousePointerHeight() const {
    return gPointerHeight;
}

namespace {

// The private copy takes the text; false when it cannot be allocated.
bool keepClipboardCopy(const char* const text, const size_t size) {
    // The result goes to a separate pointer first, because a failed realloc leaves the old block
    // alive and still owned by gClipboardCopy. The size includes the terminator.
    char* const copy = static_cast<char*>(std::realloc(gClipboardCopy, size));
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, text, size - 1);
    copy[size - 1] = '\0';
    gClipboardCopy = copy;
    return true;
}

}  // namespace

// Refreshes the private copy from the system clipboard when that has text, and otherwise returns
// the last copy, or an empty string but not null. The module owns the result; the next clipboard
// call may move or replace it.
const char* CEditorTools::getClipboardText() {
    std::string text;
    if (plat::clipboard::getText(text)) {
        keepClipboardCopy(text.c_str(), text.size() + 1);
    }
    return gClipboardCopy != nullptr ? gClipboardCopy : "";
}

// Returns the size with the terminator, so "abc" gives 4 and null counts as an empty text giving
// 1. Zero means that the private copy failed, although the system clipboard was already asked to
// take the text.
int32_t CEditorTools::setClipboardText(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    const size_t size = std::strlen(text) + 1;
    plat::clipboard::setText(text);
    if (!keepClipboardCopy(text, size)) {
        return 0;
    }
    return static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
}

void drawDottedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const int32_t run) {
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    if (y0 > y1) {
        std::swap(y0, y1);
    }
    int32_t counter = 1;
    // The minimum of 1 keeps the modulo valid for a run of 0, which then draws nothing.
    const int32_t period = std::max(2 * run, 1);
    const auto step = [&counter, run, period](const int32_t x, const int32_t y) {
        // The counter runs on around the corners, so the pattern does not restart on each side.
        // With a run of 2 it plots pixel 1, skips 2 and 3, and plots 4 and 5.
        if (counter % period < run) {
            CMini3D::plot(x, y);
        }
        ++counter;
    };
    // Each side stops before its last pixel, which the next side begins with, so a corner of a
    // real rectangle is visited once.
    for (int32_t x = x0; x < x1; ++x) {
        step(x, y0);
    }
    for (int32_t y = y0; y < y1; ++y) {
        step(x1, y);
    }
    for (int32_t x = x1; x > x0; --x) {
        step(x, y1);
    }
    for (int32_t y = y1; y > y0; --y) {
        step(x0, y);
    }
}

bool takeNavigationKey(const int32_t code) {
    // Both codes are consumed in separate statements, since a short-circuit would leave the second
    // one pending. The plain code counts only with Num Lock off; with it on, the key is taken but
    // the answer is false.
    const bool plain = gKeySource->consumeKey(code) != 0;
    const bool extended = gKeySource->consumeKey(code + 256) != 0;
    return extended || (plain && !plat::events::isNumLockOn());
}

// Closes a frame that the caller opened with begin2D. The pointer comes last so that it lies on
// top, and before end2D because it still draws.
void finishEdFrame(const bool wholeScreenDirty) {
    gEditorTools->drawMousePointer();
    CMini3D::end2D();
    if (wholeScreenDirty) {
        setDirtyRect(0, 0, screenWidth, screenHeight);
    }
    CBitFont::flushAll();
    CMini3D::present();
}

void CEditorTools::formatByteSize(const double value, char* const buffer, const size_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) {
        return;
    }
    // Negative values also end up here as "0". Above that the units step by 1024, so 512 gives
    // "512b" and 1536 gives "1.5KB"; a value just under a limit can round up, as 1048575 gives
    // "1024.0KB".
    if (value < 1.0) {
        std::snprintf(buffer, bufferSize, "0");
    } else if (value < 1024.0) {
        std::snprintf(buffer, bufferSize, "%db", static_cast<int>(value));
    } else if (value < 1048576.0) {
        std::snprintf(buffer, bufferSize, "%.1lfKB", value / 1024.0);
    } else if (value < 1073741824.0) {
        std::snprintf(buffer, bufferSize, "%.1lfMB", value / 1024.0 / 1024.0);
    } else {
        std::snprintf(buffer, bufferSize, "%.1lfGB", value / 1024.0 / 1024.0 / 1024.0);
    }
}
