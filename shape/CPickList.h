#pragma once
#include "shape/CEdButton.h"
#include "shape/CEdScrollBar.h"
#include "shape/CStrList.h"

#include <cstdint>

constexpr int32_t kPickListMaxColumns = 16;
constexpr int32_t kPickListCaptionSize = 100;
constexpr int32_t kPickListSearchSize = 100;
// Two clicks on one row closer than this (a quarter of a second) accept it.
constexpr int64_t kPickListDoubleClickTicks = 294912;

// Where the keyboard focus is.
constexpr int32_t kPickFocusList = -1;
constexpr int32_t kPickFocusOk = 0;
constexpr int32_t kPickFocusCancel = 1;

// No scroll bar, a vertical one (scrolls by rows) or a horizontal one (scrolls by item columns).
constexpr int32_t kPickScrollNone = 0;
constexpr int32_t kPickScrollVertical = 1;
constexpr int32_t kPickScrollHorizontal = 2;

// A modal list the user picks one row from. Rows may hold tab-separated fields, shown as aligned
// columns; long lists run in several item columns side by side. Rows can be disabled and carry hot
// keys; both travel with their rows through every change of the list.
class CPickList : public CStrList {
public:
    CPickList();
    ~CPickList() override;
    CPickList(const CPickList&) = delete;
    CPickList& operator=(const CPickList&) = delete;

    void remove(int32_t first, int32_t last) override;
    void sort(int32_t first, int32_t last) override;
    void insert(int32_t index, const char* text) override;
    void swap(int32_t i, int32_t j) override;
    void clear() override;
    // One frame's keys: -1 to cancel, else 0.
    virtual int32_t onKey();

    // Null empties the caption: no such button.
    void setOkButtonText(const char* text);
    void setCancelButtonText(const char* text);
    // n > 0 forces the number of item columns.
    void setColumns(int32_t n);
    void enableItem(int32_t row, int32_t flag);
    bool isItemEnabled(int32_t row) const;
    void setItemHotKey(int32_t row, int32_t key);
    int32_t getItemHotKey(int32_t row) const;

    // The modal loop: the chosen row, or -1 for Esc, Cancel, the quit flag or an empty list.
    int32_t pick(const char* title, int32_t selected, int32_t flags);
    // For callers that run the frames themselves: at least one row needed.
    void open(const char* title, int32_t selected, int32_t flags);
    // The chosen row, -1 to cancel, -2 while running.
    int32_t update();
    void draw();
    void layout(const char* title, int32_t flags);
    void keepSelectionVisible();
    // The row under a screen point, or -1.
    int32_t hitTest(int32_t x, int32_t y) const;

    int32_t columnWidths[kPickListMaxColumns];
    int32_t columnCount;
    int32_t forcedItemColumns;
    char okCaption[kPickListCaptionSize];
    char cancelCaption[kPickListCaptionSize];
    char searchText[kPickListSearchSize];
    int32_t accepted;
    int32_t rowHeight;
    int32_t cellMargin;
    int32_t selection;
    int32_t firstShown;
    int32_t pageSize;
    int32_t rows;
    int32_t itemWidth;
    int32_t itemColumns;
    int32_t flagCount;
    int32_t* enableFlags;
    int32_t hotKeyCount;
    int32_t* hotKeys;
    CEdScrollBar scrollBar;
    int32_t scrollMode;
    CEdButton okButton;
    CEdButton cancelButton;
    int32_t focus;

    // Shared by all pick lists: the last click on a row, for double clicks.
    static int64_t lastClickTicks;
    static int32_t lastClickRow;

private:
    void loadScrollBar();
    void drawRow(int32_t row, int32_t x, int32_t y);
};
