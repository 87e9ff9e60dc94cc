// Modal pick lists: rows, columns, hot keys, layout and drawing.
#include "shape/CPickList.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "platform/ui.h"
#include "shape/CEditorTools.h"
#include "shape/edControls.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CKeySource.h"
#include "wincore/rendererBinding.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs a modal list from which the user picks one row by keyboard, mouse or scroll bar. pick opens
// the window through open and layout, then repeats update and draw until update gives a row or -1;
// a caller with its own loop must also call open first. layout fixes the grid of rows and item
// columns that hitTest, drawRow and the scroll bar share. onKey may push selection and firstShown
// out of range, and keepSelectionVisible brings them back. Disabled flags and hot keys lie in
// arrays beside the list, and the overrides of insert, remove, sort and swap keep them in step.
constexpr int32_t kKeyEsc = 1;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyInsert = 82;
constexpr int32_t kKeyHome = 71;
constexpr int32_t kKeyPageUp = 73;
constexpr int32_t kKeyLeft = 75;
constexpr int32_t kKeyRight = 77;
constexpr int32_t kKeyEnd = 79;
constexpr int32_t kKeyPageDown = 81;
constexpr int32_t kCharBackspace = 8;
constexpr int32_t kCharEnter = 13;
constexpr int32_t kMargin = 8;
// One field as drawn or measured; longer fields are cut.
constexpr size_t kFieldSize = 1024;

// Plain range tests take any int32_t and ignore the locale, whereas std::isalnum is undefined for
// values outside unsigned char other than EOF.
bool isAsciiLetterOrDigit(const int32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Grows a per-row array to n entries, the new ones set to fill.
int32_t* growArray(int32_t* const array, const int32_t from, const int32_t n, const int32_t fill) {
    // A null array makes realloc allocate a new block, so the first growth needs no special case.
    // The block may move: the caller must store the returned pointer.
    int32_t* const grown = static_cast<int32_t*>(std::realloc(array, static_cast<size_t>(n) * sizeof(int32_t)));
    if (grown == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    for (int32_t i = from; i < n; ++i) {
        grown[i] = fill;
    }
    return grown;
}

// Cuts the text to 99 characters plus the terminator. The two setters refuse longer captions
// beforehand, so a cut can affect just the translated defaults.
void copyCaption(char* const dest, const char* const text) {
    std::snprintf(dest, kPickListCaptionSize, "%s", text);
}

}  // namespace

int64_t CPickList::lastClickTicks = 0;
int32_t CPickList::lastClickRow = -1;

// The sizes start at 1, not 0, because rowHeight, itemWidth and rows serve as divisors. Both
// buttons exist from the start; a caller that wants one gone has to empty its caption before
// layout places them.
CPickList::CPickList()
    : columnWidths{},
      columnCount(1),
      forcedItemColumns(-1),
      okCaption{},
      cancelCaption{},
      searchText{},
      accepted(0),
      rowHeight(1),
      cellMargin(kMargin),
      selection(0),
      firstShown(0),
      pageSize(1),
      rows(1),
      itemWidth(1),
      itemColumns(1),
      flagCount(0),
      enableFlags(nullptr),
      hotKeyCount(0),
      hotKeys(nullptr),
      scrollMode(kPickScrollNone),
      focus(kPickFocusList) {
    copyCaption(okCaption, translateMessage("OK"));
    copyCaption(cancelCaption, translateMessage("Cancel"));
}

CPickList::~CPickList() {
    std::free(enableFlags);
    std::free(hotKeys);
    enableFlags = nullptr;
    hotKeys = nullptr;
    flagCount = 0;
    hotKeyCount = 0;
    // The three controls are members of this object, so a capture one of them still holds has to
    // be given up before they are destroyed.
    releaseEdCapture(&scrollBar);
    releaseEdCapture(&okButton);
    releaseEdCapture(&cancelButton);
}

void CPickList::setOkButtonText(const char* const text) {
    if (text == nullptr) {
        okCaption[0] = '\0';
        return;
    }
    if (std::strlen(text) >= static_cast<size_t>(kPickListCaptionSize)) {
        FATAL_ERROR("CPickList::setOkButtonText - too long!");
    }
    copyCaption(okCaption, text);
}

void CPickList::setCancelButtonText(const char* const text) {
    if (text == nullptr) {
        cancelCaption[0] = '\0';
        return;
    }
    if (std::strlen(text) >= static_cast<size_t>(kPickListCaptionSize)) {
        FATAL_ERROR("CPickList::setCancelButtonText - too long!");
    }
    copyCaption(cancelCaption, text);
}

// Zero or a negative number returns to the automatic choice. A forced number is still a wish:
// layout lowers it when the window is too narrow or the rows fill fewer columns.
void CPickList::setColumns(const int32_t n) {
    forcedItemColumns = n;
}

// The flag array is created late: a row at or past flagCount counts as enabled, so enabling it
// needs no storage. The first disabling grows the array to the whole list. With 10 rows and no
// flags, disabling row 3 makes ten entries of 1 and then sets entry 3 to 0.
void CPickList::enableItem(const int32_t row, const int32_t flag) {
    if (row < 0 || row >= count) {
        FATAL_ERROR("CPickList::enableItem - invalid index");
    }
    if (row >= flagCount) {
        if (flag != 0) {
            return;
        }
        enableFlags = growArray(enableFlags, flagCount, count, 1);
        flagCount = count;
    }
    enableFlags[row] = flag != 0 ? 1 : 0;
}

bool CPickList::isItemEnabled(const int32_t row) const {
    if (row < 0 || row >= count) {
        FATAL_ERROR("CPickList::isItemEnabled - invalid index");
    }
    return row >= flagCount || enableFlags[row] != 0;
}

// Stored like the enable flags, with -1 for a row without a key. Once the array exists, onKey
// stops searching by typed letters, even if each key is later set back to -1; clear ends that.
void CPickList::setItemHotKey(const int32_t row, const int32_t key) {
    if (row < 0 || row >= count) {
        FATAL_ERROR("CPickList::setItemHotKey - invalid index");
    }
    if (row >= hotKeyCount) {
        if (key == -1) {
            return;
        }
        hotKeys = growArray(hotKeys, hotKeyCount, count, -1);
        hotKeyCount = count;
    }
    hotKeys[row] = key;
}

int32_t CPickList::getItemHotKey(const int32_t row) const {
    if (row < 0 || row >= count) {
        FATAL_ERROR("CPickList::getItemHotKey - invalid index");
    }
    return row < hotKeyCount ? hotKeys[row] : -1;
}

void CPickList::insert(const int32_t index, const char* const text) {
    // The text goes in first, because enableItem and setItemHotKey check their row against the new
    // count. The loop below then runs from the end down, so that each row's state is read before
    // it is overwritten.
    CStrList::insert(index, text);
    // The rows after the new one take what the row they moved from had.
    for (int32_t row = count - 1; row > index; --row) {
        enableItem(row, isItemEnabled(row - 1) ? 1 : 0);
        setItemHotKey(row, getItemHotKey(row - 1));
    }
    // The new row must be reset explicitly: its entry may still hold the state of the row that
    // moved on, or one left behind the end by an earlier remove.
    enableItem(index, 1);
    setItemHotKey(index, -1);
}

// Moves the state of the later rows down while count still covers them, then removes the texts.
// Removing rows 1 to 2 of 5 copies row 3 to 1 and row 4 to 2. An invalid range moves no state and
// is left to the base class.
void CPickList::remove(const int32_t first, const int32_t last) {
    if (first >= 0 && first <= last && last < count) {
        for (int32_t from = last + 1, to = first; from < count; ++from, ++to) {
            enableItem(to, isItemEnabled(from) ? 1 : 0);
            setItemHotKey(to, getItemHotKey(from));
        }
    }
    CStrList::remove(first, last);
}

void CPickList::sort(const int32_t first, const int32_t last) {
    // If the range starts at or past both array ends, its rows have no stored state and the base
    // sort will do. Otherwise neighbours are exchanged through swap, which carries flags and keys
    // along; equal rows keep their order because just a result above 0 swaps.
    if (first < flagCount || first < hotKeyCount) {
        for (int32_t end = last; end > first; --end) {
            for (int32_t i = first; i < end; ++i) {
                if (compareNoCase(get(i), get(i + 1)) > 0) {
                    swap(i, i + 1);
                }
            }
        }
        return;
    }
    CStrList::sort(first, last);
}

void CPickList::swap(const int32_t i, const int32_t j) {
    CStrList::swap(i, j);
    // Both states are read before either is written. Equal states are skipped, so two rows with
    // default values never cause an array to grow.
    const bool enabledI = isItemEnabled(i);
    const bool enabledJ = isItemEnabled(j);
    if (enabledI != enabledJ) {
        enableItem(i, enabledJ ? 1 : 0);
        enableItem(j, enabledI ? 1 : 0);
    }
    const int32_t keyI = getItemHotKey(i);
    const int32_t keyJ = getItemHotKey(j);
    if (keyI != keyJ) {
        setItemHotKey(i, keyJ);
        setItemHotKey(j, keyI);
    }
}

void CPickList::clear() {
    std::free(enableFlags);
    std::free(hotKeys);
    enableFlags = nullptr;
    hotKeys = nullptr;
    flagCount = 0;
    hotKeyCount = 0;
    CStrList::clear();
}

int32_t CPickList::pick(const char* const title, const int32_t selected, const int32_t flags) {
    // Without a user the list is printed and the preselected row is the answer, provided it exists
    // and is enabled; otherwise the result is -1, as for a cancel.
    if (edIsNonInteractive()) {
        if (count > 0) {
            std::string text = std::string(title != nullptr ? title : "") + "\n";
            for (int32_t i = 0; i < count; ++i) {
                text += std::string("  ") + get(i) + "\n";
            }
            // The printed list stands for the list itself, as a printed box does.
            debugPrint(text.c_str());
            plat::ui::printBoxText(text.c_str());
        }
        return selected >= 0 && selected < count && isItemEnabled(selected) ? selected : -1;
    }
    refreshEdFontMetrics();
    if (count <= 0) {
        return -1;
    }
    // The mask is global, so the caller's value is put back after the loop. The empty-list return
    // above comes before the change and has nothing to restore.
    const int32_t savedMask = keyCodeMask;
    keyCodeMask = kKeyCodeMaskExtended;
    open(title, selected, flags);
    int32_t result = -2;
    do {
        // update runs even when the surface can't be locked, so keys and the quit flag still work
        // in such a frame; just the drawing is left out.
        const bool locked = CMini3D::begin2D() != 0;
        result = update();
        if (locked) {
            draw();
            setDirtyRect(0, 0, screenWidth, screenHeight);
            CMini3D::end2D();
        }
        CBitFont::flushAll();
        CMini3D::present();
    } while (result == -2);
    flushKeyboard();
    restoreWindowBackground();
    gEditorTools->syncCurrentPage();
    gEditorTools->popWindow();
    releaseEdCapture(&scrollBar);
    releaseEdCapture(&okButton);
    releaseEdCapture(&cancelButton);
    keyCodeMask = savedMask;
    return result;
}

void CPickList::open(const char* const title, const int32_t selected, const int32_t flags) {
    // layout has to come first: it resets firstShown and sets rows, itemColumns and pageSize, from
    // which the selection is then scrolled into view.
    layout(title, flags);
    selection = selected;
    keepSelectionVisible();
}

void CPickList::layout(const char* const title, const int32_t flags) {
    refreshEdFontMetrics();
    const int32_t W = screenWidth;
    const int32_t H = screenHeight;
    const int32_t F = gEdTextHeight;
    rowHeight = F + 1;
    cellMargin = kMargin;
    columnCount = 1;
    std::fill(std::begin(columnWidths), std::end(columnWidths), 0);

    char field[kFieldSize];
    for (int32_t i = 0; i < count; ++i) {
        const char* cursor = get(i);
        int32_t fields = 0;
        for (;;) {
            // Tested before copyTabField moves the cursor on. A row without a tab, even an empty
            // one, therefore counts as one field, and "a<tab>b" as two.
            const bool last = std::strchr(cursor, '\t') == nullptr;
            if (fields >= kPickListMaxColumns) {
                FATAL_ERROR("Too many picklist columns!");
            }
            cursor = copyTabField(cursor, field, sizeof(field));
            columnWidths[fields] = std::max(columnWidths[fields], gEdFont->getStringWidth(field));
            ++fields;
            if (last) {
                break;
            }
        }
        columnCount = std::max(columnCount, fields);
    }
    int32_t sum = 0;
    for (int32_t k = 0; k < columnCount; ++k) {
        // Each column but the last gets a gap of a fortieth of the screen width. drawRow relies on
        // the gap being part of columnWidths when it steps to the next field.
        if (k + 1 < columnCount) {
            columnWidths[k] += W / 40;
        }
        sum += columnWidths[k];
    }
    itemWidth = std::max(sum + 2 * cellMargin, 1);

    // With a height of 768 and F = 15, rowHeight is 16 and (768 - 60) / 16 gives 44 rows. 100
    // items then need (100 + 43) / 44 = 3 columns. At a width of 1024 and an itemWidth of 200, 896
    // / 200 = 4 would fit, so 3 are used and nothing scrolls.
    rows = std::clamp((H - 4 * F) / rowHeight, 1, std::max(count, 1));
    const int32_t mostColumns = (count + rows - 1) / rows;
    itemColumns = std::max(std::min((W * 7 / 8) / itemWidth, mostColumns), 1);
    if (forcedItemColumns > 0) {
        itemColumns = forcedItemColumns;
    }
    scrollMode = kPickScrollNone;
    // The product is formed in 64 bits because a forced column count may be large enough to
    // overflow 32.
    if (static_cast<int64_t>(rows) * itemColumns < count) {
        scrollMode = itemColumns == 1 ? kPickScrollVertical : kPickScrollHorizontal;
    }
    int32_t innerWidth = itemColumns * itemWidth + 8;
    int32_t innerHeight = rows * rowHeight + 6;
    const int32_t barThickness = CEdScrollBar::getDefaultWidth();
    const int32_t barHeight = CEdScrollBar::getDefaultHeight();
    if (scrollMode == kPickScrollVertical) {
        innerWidth += barThickness;
    } else if (scrollMode == kPickScrollHorizontal) {
        innerHeight += barHeight;
    }

    const int32_t gap = W / 128;
    const int32_t V = H / 96;
    int32_t buttonWidth = 0;
    int32_t n = 0;
    if (okCaption[0] != '\0') {
        buttonWidth = gEdFont->getStringWidth(okCaption) + W / 40;
        n = 1;
    }
    if (cancelCaption[0] != '\0') {
        buttonWidth = std::max(buttonWidth, gEdFont->getStringWidth(cancelCaption) + W / 40);
        ++n;
    }
    int32_t buttonHeight = 0;
    int32_t buttonArea = 0;
    int32_t buttonRowWidth = 0;
    if (n > 0) {
        // Both buttons share one width, at least that of "Cancel", so that a short caption doesn't
        // give a tiny button.
        buttonWidth = std::max(buttonWidth, gEdFont->getStringWidth("Cancel") + W / 40);
        buttonHeight = edButtonHeight();
        buttonRowWidth = n * buttonWidth + (n - 1) * gap;
        buttonArea = buttonHeight + V + (scrollMode == kPickScrollHorizontal ? V : 0);
        innerWidth = std::max(innerWidth, buttonRowWidth);
        innerHeight += buttonArea;
    }
    if (title != nullptr) {
        innerWidth = std::max(innerWidth, gEdFont->getStringWidth(title) + 2 * gEdFont->getSpaceWidth());
    }

    const int32_t x = (W - innerWidth) / 2;
    const int32_t y = (H - innerHeight) / 2;
    gEditorTools->openWindow(x, y, W - x, H - y, title, flags);
    int32_t clientWidth = clipRight - clipLeft + 1;
    int32_t clientHeight = clipBottom - clipTop + 1;

    if (scrollMode == kPickScrollVertical) {
        clientWidth -= barThickness;
        scrollBar.setPosition(clipRight - barThickness + 1, clipTop, clipRight, clipBottom - buttonHeight - V);
    } else if (scrollMode == kPickScrollHorizontal) {
        clientHeight -= barHeight;
        scrollBar.setPosition(clipLeft, clipBottom - barHeight - buttonArea + 1, clipRight, clipBottom - buttonArea);
    }
    if (n > 0) {
        const int32_t top = clipBottom - buttonHeight + 1;
        if (okCaption[0] != '\0') {
            // The row is aligned to the right edge. With two buttons 80 wide and a gap of 8, OK
            // starts 168 pixels from the edge and Cancel 80. With OK alone the row is one button
            // wide, so OK takes the right-hand place.
            const int32_t left = clipRight + 1 - buttonRowWidth;
            okButton.setRect(left, top, left + buttonWidth - 1, top + buttonHeight - 1, okCaption);
        }
        if (cancelCaption[0] != '\0') {
            const int32_t left = clipRight + 1 - buttonWidth;
            cancelButton.setRect(left, top, clipRight, top + buttonHeight - 1, cancelCaption);
        }
        clientHeight -= buttonArea;
    }

    // The grid is worked out again from the client area openWindow really gave, as this is what
    // gets drawn and clicked. itemWidth then grows to share out spare width: 700 pixels for 3
    // columns make 233 each.
    rows = std::max(clientHeight / rowHeight, 1);
    itemColumns = std::clamp(clientWidth / itemWidth, 1, std::max((count + rows - 1) / rows, 1));
    pageSize = rows * itemColumns;
    firstShown = 0;
    itemWidth = std::max(clientWidth / itemColumns, 1);

    flushKeyboard();
    searchText[0] = '\0';
    // The click record is shared by all lists, so it is cleared here; otherwise a click in an
    // earlier list could become the first half of a double click in this one.
    lastClickRow = -1;
    accepted = 0;
}

void CPickList::keepSelectionVisible() {
    if (selection >= count) {
        selection = count - 1;
    }
    if (selection < 0) {
        selection = 0;
    }
    // Several item columns scroll by whole columns, which keeps firstShown a multiple of rows, as
    // the horizontal scroll bar needs. A single column scrolls row by row.
    const int32_t step = itemColumns == 1 ? 1 : rows;
    // Whole pages of rows at a time would take long for values far off: jump in one go.
    if (firstShown < 0) {
        // Rounds up to whole columns: with 20 rows, -50 needs (50 + 19) / 20 = 3 steps and becomes
        // 10. The next test works the other way: with 100 items, 130 goes back by 2 steps to 90.
        firstShown += ((-firstShown + rows - 1) / rows) * rows;
    }
    if (firstShown >= count) {
        firstShown -= ((firstShown - count) / rows + 1) * rows;
    }
    if (firstShown < 0) {
        firstShown = 0;
    }
    if (selection < count) {
        while (firstShown > selection) {
            firstShown = std::max(firstShown - step, 0);
        }
        while (firstShown + pageSize <= selection) {
            firstShown += step;
        }
    }
    if (itemColumns == 1) {
        // Keeps a single column from showing blank lines below the last row. A list shorter than
        // the page makes this negative, which the last test turns into 0.
        firstShown = std::min(firstShown, count - rows);
    }
    if (firstShown < 0) {
        firstShown = 0;
    }
}

int32_t CPickList::hitTest(const int32_t x, const int32_t y) const {
    const int32_t dx = x - clipLeft;
    const int32_t dy = y - clipTop;
    if (dx < 0 || dy < 0) {
        return -1;
    }
    const int32_t line = dy / rowHeight;
    const int32_t column = dx / itemWidth;
    if (line >= rows || column >= itemColumns) {
        return -1;
    }
    const int32_t row = firstShown + column * rows + line;
    return row >= 0 && row < count ? row : -1;
}

void CPickList::loadScrollBar() {
    if (scrollMode == kPickScrollVertical) {
        scrollBar.position = firstShown;
        scrollBar.total = count;
        scrollBar.page = rows;
    } else {
        // A horizontal bar counts item columns, not rows: 100 items in columns of 20 give a total
        // of 5, and firstShown 40 is position 2. update multiplies by rows to get back.
        scrollBar.position = firstShown / rows;
        scrollBar.total = (count + rows - 1) / rows;
        scrollBar.page = itemColumns;
    }
}

int32_t CPickList::update() {
    keepSelectionVisible();
    // An acceptance is answered one update later, so that draw can first show the row in the
    // accepted colour. OK and double clicks don't check whether the row is enabled; a disabled one
    // is turned down here and the list goes on.
    if (accepted != 0) {
        if (isItemEnabled(selection)) {
            return selection;
        }
        accepted = 0;
    }
    if (quitRequested != 0) {
        return -1;
    }
    if (onKey() < 0) {
        return -1;
    }
    keepSelectionVisible();
    if (scrollMode != kPickScrollNone) {
        loadScrollBar();
        scrollBar.process(true);
        firstShown = scrollMode == kPickScrollVertical ? scrollBar.position : scrollBar.position * rows;
    }
    const int32_t pageEnd = firstShown + rows * itemColumns;
    // After scrolling, the selection is pulled into the visible page. If it stayed outside,
    // keepSelectionVisible would scroll back to it in the next frame and undo the bar's movement.
    if (selection >= pageEnd) {
        selection = pageEnd - 1;
    }
    if (selection < firstShown) {
        selection = firstShown;
    }
    if (okCaption[0] != '\0') {
        if (okButton.process()) {
            accepted = 1;
        }
        if (gEdActiveControl == &okButton) {
            focus = kPickFocusOk;
        }
    }
    if (cancelCaption[0] != '\0') {
        if (cancelButton.process()) {
            return -1;
        }
        if (gEdActiveControl == &cancelButton) {
            focus = kPickFocusCancel;
        }
    }
    // A press that belongs to a button or the scroll bar is not a click on a row. A press outside
    // the rows stores -1 in lastClickRow and so breaks off a double click.
    if ((mouseButtons & 1) != 0 && gEdActiveControl == nullptr) {
        const int32_t row = hitTest(mouseX, mouseY);
        if (row >= 0) {
            focus = kPickFocusList;
            selection = row;
            mouseButtons &= ~1;
            const int64_t now = gEdClock();
            const int64_t since = now - lastClickTicks;
            if (since > 0 && since < kPickListDoubleClickTicks && lastClickRow == row) {
                accepted = 1;
            }
            lastClickTicks = now;
        }
        lastClickRow = row;
    }
    return -2;
}

int32_t CPickList::onKey() {
    if (gKeySource->consumeKey(kKeyEsc) != 0) {
        return -1;
    }
    if (gKeySource->isCtrlDown()) {
        if (takeNavigationKey(kKeyInsert)) {
            copyToClipboard();
        }
        if (gKeySource->consumeKey(kKeyC) != 0) {
            copyToClipboard();
        }
    }
    if (gKeySource->consumeKey(kKeyTab) != 0) {
        const int32_t delta = gKeySource->isShiftDown() ? -1 : 1;
        // Steps through list, OK and Cancel and round again, passing over buttons without a
        // caption. With no Cancel button, Tab on OK goes to 1, which is empty, then to 2, which
        // wraps to the list.
        for (int32_t step = 0; step < 10; ++step) {
            focus += delta;
            if (focus > kPickFocusCancel) {
                focus = kPickFocusList;
                break;
            }
            if (focus < kPickFocusList) {
                focus = kPickFocusCancel;
            }
            const bool empty = (focus == kPickFocusOk && okCaption[0] == '\0') ||
                               (focus == kPickFocusCancel && cancelCaption[0] == '\0');
            if (!empty) {
                break;
            }
        }
    }
    while (hasTypedKey()) {
        const int32_t c = gKeySource->readTypedKeyUpper();
        if (c == kCharEnter) {
            if (focus == kPickFocusCancel) {
                return -1;
            }
            // Returns before the navigation keys are read, so that they can't move the selection
            // off the row just accepted.
            if (isItemEnabled(selection)) {
                accepted = 1;
                return 0;
            }
        }
        if (focus != kPickFocusList) {
            continue;
        }
        if (c == kCharBackspace) {
            searchText[0] = '\0';
        }
        if (hotKeyCount > 0) {
            continue;
        }
        size_t length = std::strlen(searchText);
        if (isAsciiLetterOrDigit(c) && length < kPickListSearchSize - 1) {
            searchText[length++] = static_cast<char>(c);
            searchText[length] = '\0';
        }
        if (length > 0 && count > 0) {
            // The search expects sorted rows and stops at the first one not below the typed text,
            // or at the last row. If the current row already is not below it, an earlier one may
            // fit too, so it restarts at 0. With Apple, Bear, Berry: B and BE find Bear, BER moves
            // on to Berry.
            if (compareNoCase(searchText, get(selection)) <= 0) {
                selection = 0;
            }
            while (selection < count - 1 && compareNoCase(searchText, get(selection)) > 0) {
                ++selection;
            }
        }
    }
    // Each navigation key also drops the search text, so the next letter begins a new search. The
    // moves below need no range checks, since update calls keepSelectionVisible straight after
    // onKey; End relies on this by setting selection to count.
    const auto move = [this](const int32_t key) {
        if (!takeNavigationKey(key)) {
            return false;
        }
        searchText[0] = '\0';
        return true;
    };
    if (move(kKeyUp)) {
        --selection;
    }
    if (move(kKeyDown)) {
        ++selection;
    }
    if (move(kKeyHome)) {
        selection = 0;
    }
    if (move(kKeyEnd)) {
        selection = count;
    }
    if (move(kKeyPageUp)) {
        selection -= pageSize;
        // Moving firstShown by the same amount keeps the selection at its place within the page,
        // as far as the list's ends allow.
        firstShown -= pageSize;
    }
    if (move(kKeyPageDown)) {
        selection += pageSize;
        firstShown += pageSize;
    }
    if (move(kKeyLeft)) {
        selection -= rows;
    }
    if (move(kKeyRight)) {
        selection += rows;
    }
    return 0;
}

void CPickList::drawRow(const int32_t row, const int32_t x, const int32_t y) {
    if (row == selection) {
        CMini3D::setARGB(accepted != 0 ? gEdColors.listAccepted : gEdColors.listSelection);
        CMini3D::fillRect(x, y, x + itemWidth - 1, y + rowHeight - 1);
        if (focus == kPickFocusList) {
            CMini3D::setARGB(0xff000000);
            drawDottedRect(x, y, x + itemWidth - 1, y + rowHeight - 1, 1);
        }
    }
    const uint32_t colour = isItemEnabled(row) ? gEdColors.listText : gEdColors.listDisabledText;
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(colour & 0x00ffffff);
    char field[kFieldSize];
    const char* cursor = get(row);
    int32_t offset = x + cellMargin;
    for (int32_t k = 0; k < kPickListMaxColumns; ++k) {
        const bool last = std::strchr(cursor, '\t') == nullptr;
        cursor = copyTabField(cursor, field, sizeof(field));
        gEdFont->drawString(field, offset, y, kFontTrueColour, kFontNoShadow);
        if (last) {
            break;
        }
        offset += columnWidths[k];
    }
}

void CPickList::draw() {
    gEditorTools->paintWindow();
    gEditorTools->paintWindow(1);
    const int32_t V = screenHeight / 96;
    const int32_t separatorBottom = clipBottom - edButtonHeight() -
                                    V * (scrollMode == kPickScrollHorizontal ? 3 : 1) -
                                    (scrollMode == kPickScrollHorizontal ? CEdScrollBar::getDefaultHeight() : 0);
    for (int32_t c = 0; c < itemColumns; ++c) {
        const int32_t x = clipLeft + c * itemWidth;
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t row = firstShown + c * rows + r;
            // Leaves just the inner loop. Further columns start past the end as well and stay
            // empty, but still get their separator.
            if (row >= count) {
                break;
            }
            drawRow(row, x, clipTop + r * rowHeight);
        }
        if (c > 0) {
            CMini3D::setARGB(gEdColors.listSeparator);
            CMini3D::vLine(x, clipTop, separatorBottom);
        }
    }
    if (scrollMode != kPickScrollNone) {
        loadScrollBar();
        scrollBar.draw();
    }
    if (okCaption[0] != '\0') {
        okButton.draw(focus == kPickFocusOk);
    }
    if (cancelCaption[0] != '\0') {
        cancelButton.draw(focus == kPickFocusCancel);
    }
    // Drawn last so that the pointer lies on top of the list and buttons.
    gEditorTools->drawMousePointer();
}
