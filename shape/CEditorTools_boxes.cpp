// The message and question boxes of the toolkit.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "platform/ui.h"
#include "shape/CEdButton.h"
#include "shape/CStrList.h"
#include "shape/edControls.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/CWindow.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t kKeyTab = 15;
constexpr int32_t kCharEnter = 13;
constexpr int32_t kCharEscape = 27;

char upperAscii(const char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What a box shows when nobody can answer it.
void printBox(const char* const title, const char* const text) {
    // The printed box stands for the box itself: it reaches the terminal whatever the debug output does.
    const std::string line = std::string(title != nullptr ? title : "") + ": " + text + "\n";
    debugPrint(line.c_str());
    plat::ui::printBoxText(line.c_str());
}

// Has to run between begin2D and finishEdFrame. The scheme colours are packed ARGB: the mask drops
// the alpha byte, 0xff102030 becoming 0x102030, and setAlpha supplies the opacity instead.
void drawBoxText(const char* const text, const int32_t x, const int32_t y, const uint32_t color) {
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(color & 0x00ffffff);
    gEdFont->drawString(text, x, y, kFontTrueColour, kFontNoShadow);
}

// The leaving steps every box shares.
void closeBox() {
    // The background belongs to the top window, so it is put back before popWindow removes that
    // window. The flush keeps leftover keystrokes from answering the next box.
    flushKeyboard();
    restoreWindowBackground();
    gEditorTools->syncCurrentPage();
    gEditorTools->popWindow();
}

}  // namespace

void CEditorTools::message(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    showMessageBox("Message", text, gEdColors.messageText);
}

void CEditorTools::warning(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    showMessageBox("Warning", text, gEdColors.warningText);
}

void CEditorTools::error(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    showMessageBox("Error", text, gEdColors.errorText);
}

// Takes one of three ways: printing when nobody can answer, the system's box in window mode, or a
// window drawn here frame by frame. The colour matters just for the last.
void CEditorTools::showMessageBox(const char* const title, const char* text, const uint32_t color) {
    if (text == nullptr) {
        text = "";
    }
    if (edIsNonInteractive()) {
        printBox(title, text);
        return;
    }
    if (windowModeFlag != 0) {
        // The system's box; Alt+Enter must not switch modes under it.
        const uint8_t savedAltEnter = altEnterEnabled;
        altEnterEnabled = 0;
        plat::ui::messageBox(title != nullptr ? title : "", text, plat::ui::BoxKind::Information,
                             plat::ui::BoxButtons::Ok);
        // The earlier value is put back rather than 1, so a caller that had switched the key off
        // finds it still off.
        altEnterEnabled = savedAltEnter;
        return;
    }
    refreshEdFontMetrics();
    const int32_t bw = edButtonWidth();
    const int32_t rowHeight = edButtonHeight();
    const int32_t h0 = rowHeight + 2 * edMarginY();
    const int32_t titleWidth = title != nullptr ? gEdFont->getStringWidth(title) : 0;
    const int32_t textWidth = gEdFont->getStringWidth(text);
    const int32_t textHeight = gEdFont->getStringHeight(text);
    int32_t width = std::max({titleWidth, textWidth, bw}) + 4 * gEdCellWidth;
    if (title != nullptr) {
        width = std::max(width, titleWidth + 2 * gEdFont->getSpaceWidth());
    }
    // Opening the window sets the clip rectangle from which the button and text positions below
    // are worked out, so it has to come first.
    openCenteredWindow(width, textHeight + 2 * gEdTextHeight + h0, title, 0);

    CEdButton ok;
    const int32_t okLeft = (clipLeft + clipRight - bw) / 2 + 1;
    const int32_t okTop = clipBottom - rowHeight + 1;
    ok.setRect(okLeft, okTop, okLeft + bw - 1, clipBottom, "OK");
    const int32_t textX = (clipLeft + clipRight - textWidth) / 2;
    // h0 is the strip kept at the bottom for the button and its margins. With clipTop 100,
    // clipBottom 260, a text 40 high and h0 40 this gives 140: the text covers 140 to 180, centred
    // in 100 to 220.
    const int32_t textY = (clipTop + clipBottom - textHeight - h0) / 2;

    // Keys typed before the box appeared would otherwise close it unread.
    flushKeyboard();
    for (;;) {
        // Any typed key closes the box; the closing flush discards it.
        if (hasTypedKey() || ok.process() || quitRequested != 0) {
            break;
        }
        if (CMini3D::begin2D() != 0) {
            paintWindow();
            paintWindow(1);
            drawBoxText(text, textX, textY, color);
            ok.draw(true);
        }
        finishEdFrame(true);
    }
    closeBox();
    // ok is a local object, so a capture on it is given up before it goes out of scope.
    releaseEdCapture(&ok);
}

int32_t CEditorTools::choose(const char* question, CStrList* const captions, const bool vertical) {
    if (captions == nullptr || captions->count <= 0) {
        return -1;
    }
    if (question == nullptr) {
        question = "";
    }
    const int32_t n = captions->count;
    const std::unique_ptr<CEdButton[]> buttons(new CEdButton[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < n; ++i) {
        char copy[kEdCaptionSize];
        std::snprintf(copy, sizeof(copy), "%s", captions->get(i));
        // "Yes to ^All" gets the hot key A and becomes "Yes to All". The regions overlap, hence
        // memmove, and the extra byte is the terminating zero. A mark at the very end yields hot
        // key 0, which counts as none.
        char* const mark = std::strchr(copy, '^');
        if (mark != nullptr) {
            buttons[i].hotKey = mark[1];
            std::memmove(mark, mark + 1, std::strlen(mark + 1) + 1);
            captions->set(i, copy);
        }
        buttons[i].setCaption(copy);
    }
    // Comes after the marks are taken out, so the printed captions are without them. The default
    // is the first caption: askYesNo and confirm then return 1.
    if (edIsNonInteractive()) {
        std::string text = question;
        for (int32_t i = 0; i < n; ++i) {
            text += std::string(i == 0 ? " [" : " / ") + captions->get(i);
        }
        printBox("Question", (text + "]").c_str());
        return 0;
    }

    refreshEdFontMetrics();
    const int32_t m = edMarginX();
    const int32_t v = edMarginY();
    const int32_t bh = edButtonHeight();
    int32_t widest = 0;
    for (int32_t i = 0; i < n; ++i) {
        widest = std::max(widest, gEdFont->getStringWidth(buttons[i].caption));
    }
    const int32_t bw = std::max(widest + screenWidth / 40, edButtonWidth());
    // The width of the whole button row, or of one button when they are stacked. Two buttons of
    // 100 with m = 10 give 200 + 8 + 1 = 209, and the second one ends at offset 209.
    const int32_t d = vertical ? bw : bw * n + (n - 1) * (m - 2) + 1;
    const int32_t contentHeight = vertical ? (n - 1) * (v - 2) + n * bh : bh;
    const int32_t questionWidth = gEdFont->getStringWidth(question);
    int32_t width = std::max(d, questionWidth);
    width = std::max(width, questionWidth + 2 * gEdFont->getSpaceWidth());
    openCenteredWindow(width, contentHeight, question, 0);

    const int32_t off = (clipRight - clipLeft + 1 - d) / 2;
    for (int32_t i = 0; i < n; ++i) {
        CEdButton& button = buttons[i];
        if (vertical) {
            button.left = clipLeft + off;
            button.top = clipTop + i * bh + i * (v - 1) - 1;
            button.bottom = button.top + bh;
        } else {
            button.left = clipLeft + off + i * bw + i * (m - 1);
            button.top = clipBottom - bh + 1;
            button.bottom = clipBottom + 1;
        }
        button.right = button.left + bw;
    }

    flushKeyboard();
    const int32_t savedMask = keyCodeMask;
    // In force for the loop alone; both ways out of it reach the line that restores the mask.
    keyCodeMask = kKeyCodeMaskExtended;
    int32_t focus = 0;
    // -2 stands for undecided, since 0 and up are captions and -1 is cancel.
    int32_t result = -2;
    for (;;) {
        if (gKeySource->consumeKey(kKeyTab) != 0) {
            if (gKeySource->isShiftDown()) {
                focus = focus > 0 ? focus - 1 : n - 1;
            } else {
                focus = focus + 1 < n ? focus + 1 : 0;
            }
        }
        if (quitRequested != 0) {
            result = -1;
            break;
        }
        // Drains the queue without stopping at a match, so the last key that means something
        // decides: Y followed by Escape in one frame gives -1.
        while (hasTypedKey()) {
            const int32_t c = gKeySource->readTypedKeyUpper();
            for (int32_t i = 0; i < n && buttons[i].hotKey != 0; ++i) {
                if (static_cast<unsigned char>(upperAscii(buttons[i].hotKey)) == c) {
                    result = i;
                }
            }
            if (c == kCharEnter) {
                result = focus;
            } else if (c == kCharEscape) {
                result = -1;
            }
        }
        // Buttons come after the keys, so a click overrides a key of the same frame. The focus
        // moves to the button that is the active control.
        for (int32_t i = 0; i < n; ++i) {
            if (buttons[i].process()) {
                result = i;
            }
            if (gEdActiveControl == &buttons[i]) {
                focus = i;
            }
        }
        if (CMini3D::begin2D() != 0) {
            paintWindow();
            for (int32_t i = 0; i < n; ++i) {
                buttons[i].draw(i == focus);
            }
        }
        finishEdFrame(false);
        // Tested after drawing, so the frame with the final focus is still shown; quitting leaves
        // earlier, without one.
        if (result != -2) {
            break;
        }
    }
    // The button array is freed on return, so no capture may remain on its elements.
    for (int32_t i = 0; i < n; ++i) {
        releaseEdCapture(&buttons[i]);
    }
    keyCodeMask = savedMask;
    closeBox();
    return result;
}

namespace {

// Builds a new list for each question because choose strips the marks from it: a reused list would
// come without hot keys.
int32_t ask(const char* const question, const char* const* const captions, const int32_t count) {
    CStrList list;
    for (int32_t i = 0; i < count; ++i) {
        list.add(captions[i]);
    }
    return gEditorTools->choose(question, &list, false);
}

// Index 0 alone counts as yes; No (1) and a cancel (-1) both give 0.
int32_t askYesNoText(const char* const question) {
    static const char* const kCaptions[] = {"^Yes", "^No"};
    return ask(question, kCaptions, 2) == 0 ? 1 : 0;
}

}  // namespace

int32_t CEditorTools::askYesNo(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    return askYesNoText(text);
}

int32_t CEditorTools::confirm(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    return askYesNoText(text);
}

int32_t CEditorTools::askYesAllNoCancel(const char* const format, ...) {
    char text[kEdFormatSize];
    va_list args;
    va_start(args, format);
    formatEdText(text, format, args);
    va_end(args);
    static const char* const kCaptions[] = {"^Yes", "Yes to ^All", "^No", "^Cancel"};
    // Parallel to kCaptions: index 1, Yes to All, answers 2. Reordering one array means reordering
    // the other.
    static constexpr int32_t kAnswers[] = {1, 2, 0, -1};
    const int32_t chosen = ask(text, kCaptions, 4);
    // Escape or quitting gives -1, which is no index, and comes out the same as Cancel.
    return chosen >= 0 && chosen < 4 ? kAnswers[chosen] : -1;
}
