// One-line text fields with selection, caret and clipboard keys.
#include "shape/CInputString.h"

#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kKeyHome = 71;
constexpr int32_t kKeyLeft = 75;
constexpr int32_t kKeyRight = 77;
constexpr int32_t kKeyEnd = 79;
constexpr int32_t kKeyInsert = 82;
constexpr int32_t kKeyDelete = 83;
constexpr int32_t kKeyX = 45;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyV = 47;
// Hidden text is measured and drawn as asterisks in a buffer of this size.
constexpr int32_t kHiddenSize = 1024;

// Writes count + 1 bytes, so count may be at most kHiddenSize - 1 for the buffers used here.
void fillAsterisks(char* const buffer, const int32_t count) {
    std::memset(buffer, '*', static_cast<size_t>(count));
    buffer[count] = '\0';
}

}  // namespace

// maxLength includes the terminator: a size of 30 allows 29 characters, and a size of 1 or less
// allows none. Larger sizes are held below kInputStringSize so that text cannot be overrun.
void CInputString::setText(const char* const source, const int32_t size, const int32_t hiddenFlag) {
    maxLength = size >= kInputStringSize ? kInputStringSize - 1 : std::max(size, 1);
    std::memset(text, 0, sizeof(text));
    length = 0;
    if (source != nullptr) {
        // One place is the caller's terminator: a start text as long as the buffer is cut.
        while (length < maxLength - 1 && source[length] != '\0') {
            text[length] = source[length];
            ++length;
        }
    }
    // The caret goes to the end and the anchor to the start, which selects the whole text, so the
    // first typed character replaces it.
    caret = length;
    anchor = 0;
    hidden = hiddenFlag;
}

// The selection is whatever lies between anchor and caret, in either order; equal positions mean
// there is none.
void CInputString::collapseSelection() {
    anchor = caret;
}

// Shifts the tail right to make room. In a full field the last character drops out: with maxLength
// 5, X put into "abcd" at 1 gives "aXbc". The anchor is left to the caller.
void CInputString::insertChar(const char c, const bool advance) {
    if (caret < maxLength - 1) {
        if (length < maxLength - 1) {
            ++length;
        }
        for (int32_t i = length - 1; i > caret; --i) {
            text[i] = text[i - 1];
        }
        text[caret] = c;
        if (advance) {
            ++caret;
        }
    }
    text[length] = '\0';
}

// Limits the range to the text, and an empty range does nothing. Removing 1 to 3 from "abcdef"
// leaves "adef". The caret is only held within the new length; callers place it when the range lay
// before it.
void CInputString::deleteRange(int32_t from, int32_t to) {
    from = std::max(from, 0);
    to = std::min(to, length);
    if (from >= to) {
        return;
    }
    std::memmove(text + from, text + to, static_cast<size_t>(length - to));
    length = from + length - to;
    caret = std::min(caret, length);
    text[length] = '\0';
}

// Afterwards anchor and caret both stand where the selection began, whichever of them came first.
void CInputString::deleteSelection() {
    if (anchor < caret) {
        deleteRange(anchor, caret);
        caret = anchor;
    } else if (caret < anchor) {
        deleteRange(caret, anchor);
        anchor = caret;
    }
}

// The caret steps back first, so that it marks the character to remove; at position 0 nothing is
// removed.
void CInputString::backspace() {
    if (caret > 0) {
        --caret;
        deleteRange(caret, caret + 1);
    }
    anchor = caret;
}

// Without a selection the clipboard keeps its content.
void CInputString::copySelection() const {
    if (anchor == caret) {
        return;
    }
    const int32_t from = std::clamp(std::min(anchor, caret), 0, length);
    const int32_t to = std::clamp(std::max(anchor, caret), 0, length);
    char selected[kInputStringSize];
    std::memcpy(selected, text + from, static_cast<size_t>(to - from));
    selected[to - from] = '\0';
    gEditorTools->setClipboardText(selected);
}

// Only printable ASCII passes, and charFilter is asked only about characters in that range.
bool CInputString::accepts(const int32_t c) const {
    return c >= 32 && c <= 126 && (charFilter == nullptr || charFilter(c));
}

void CInputString::paste() {
    for (const char* cursor = gEditorTools->getClipboardText(); *cursor != '\0'; ++cursor) {
        // Nothing goes in once the caret stands at the field's last place.
        if (caret >= maxLength - 1) {
            break;
        }
        int32_t c = static_cast<unsigned char>(*cursor);
        // A tab becomes a space before the test, while line breaks fail it and are skipped: "a",
        // newline, "b" goes in as "ab".
        if (c == '\t') {
            c = ' ';
        }
        if (accepts(c)) {
            insertChar(static_cast<char>(c), true);
        }
    }
    anchor = caret;
}

// The caret moves first, and the modifier keys then decide what happens to the anchor. Only the
// branch without Ctrl or Shift pulls it along, so moving with either held extends the selection.
void CInputString::handleEditKeys() {
    bool moved = false;
    if (takeNavigationKey(kKeyLeft)) {
        caret = std::max(caret - 1, 0);
        moved = true;
    }
    if (takeNavigationKey(kKeyRight)) {
        caret = std::min(caret + 1, length);
        moved = true;
    }
    if (takeNavigationKey(kKeyHome)) {
        caret = 0;
        moved = true;
    }
    if (takeNavigationKey(kKeyEnd)) {
        caret = length;
        moved = true;
    }
    // Ctrl is tested before Shift, so holding both acts as Ctrl alone.
    if (gKeySource->isCtrlDown()) {
        if (gKeySource->consumeKey(kKeyX) != 0) {
            // The copy must come first, since deleting collapses the selection.
            copySelection();
            deleteSelection();
        }
        if (takeNavigationKey(kKeyInsert)) {
            copySelection();
        }
        if (gKeySource->consumeKey(kKeyC) != 0) {
            copySelection();
        }
        if (gKeySource->consumeKey(kKeyV) != 0) {
            deleteSelection();
            paste();
        }
        if (takeNavigationKey(kKeyDelete)) {
            deleteSelection();
        }
        // The control characters of these keys are not typed.
        gKeySource->clearTypedKeys();
    } else if (gKeySource->isShiftDown()) {
        if (takeNavigationKey(kKeyInsert)) {
            deleteSelection();
            paste();
        }
        if (takeNavigationKey(kKeyDelete)) {
            copySelection();
            deleteSelection();
        }
    } else {
        // Comes before Delete, so a move and a Delete in the same call remove one character and
        // not the old selection.
        if (moved) {
            anchor = caret;
        }
        if (takeNavigationKey(kKeyDelete)) {
            if (anchor == caret) {
                // At the end of the text the range is cut to nothing, so Delete has no effect
                // there.
                deleteRange(caret, caret + 1);
            } else {
                deleteSelection();
            }
        }
    }
}

// Gives the pixel offset of a text position, with the index held to 0..length. It measures
// asterisks for hidden text, so caret and selection match what draw shows.
int32_t CInputString::calcX(int32_t index) const {
    if (index < 0) {
        return 0;
    }
    index = std::min(index, length);
    char buffer[kHiddenSize];
    if (hidden != 0) {
        if (index > kHiddenSize - 1) {
            FATAL_ERROR("CInputString::calcX - string too big for hidden text!");
        }
        fillAsterisks(buffer, index);
    } else {
        index = std::min(index, kInputStringSize - 1);
        std::memcpy(buffer, text, static_cast<size_t>(index));
        buffer[index] = '\0';
    }
    return gEdFont->getStringWidth(buffer);
}

// The selection is filled before the text, which would otherwise be covered, and the caret is
// drawn last.
void CInputString::draw(const int32_t x, const int32_t y) const {
    const int32_t bottom = y + gEdTextHeight;
    if (anchor != caret) {
        const int32_t a = calcX(anchor);
        const int32_t b = calcX(caret);
        CMini3D::setARGB(gEdColors.editSelection);
        CMini3D::fillRect(x + std::min(a, b), y, x + std::max(a, b), bottom);
    }
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(gEdColors.editText & 0x00ffffff);
    if (hidden != 0) {
        if (length >= kHiddenSize) {
            FATAL_ERROR("CInputString::draw - string too big for hidden text!");
        }
        char stars[kHiddenSize];
        fillAsterisks(stars, length);
        gEdFont->drawString(stars, x, y, kFontTrueColour, kFontNoShadow);
    } else {
        gEdFont->drawString(text, x, y, kFontTrueColour, kFontNoShadow);
    }
    // Bit 18 of the clock flips every 262144 ticks, so at 1179648 ticks per second the caret is on
    // and off for about 0.22 seconds each.
    if (((gEdClock() >> 18) & 1) != 0) {
        CMini3D::setARGB(gEdColors.editCaret);
        CMini3D::vLine(x + calcX(caret), y, bottom);
    }
}
