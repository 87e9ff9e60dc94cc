#pragma once
#include <cstdint>

// Ticks before an arrow or the trough starts repeating (0.25 s), and between repeats (about 33 ms).
constexpr int64_t kEdScrollRepeatDelay = 0x48000;
constexpr int64_t kEdScrollRepeatInterval = 0x9999;

// What the captured scroll bar is doing.
constexpr int32_t kEdScrollDragThumb = 0;
constexpr int32_t kEdScrollStepBack = 1;
constexpr int32_t kEdScrollStepForward = 2;
constexpr int32_t kEdScrollPageBack = 3;
constexpr int32_t kEdScrollPageForward = 4;

// One state for the whole toolkit: only the captured bar uses it.
struct SEdScrollDrag {
    int32_t mode;
    int64_t lastRepeatTicks;
    int64_t ticksLeft;
    int32_t grabX;
    int32_t grabY;
    int32_t grabPosition;
    int32_t grabThumbStart;
};
extern SEdScrollDrag gEdScrollDrag;

// A horizontal or vertical scroll bar over total items of which page show at once.
class CEdScrollBar {
public:
    CEdScrollBar();
    ~CEdScrollBar();
    CEdScrollBar(const CEdScrollBar&) = delete;
    CEdScrollBar& operator=(const CEdScrollBar&) = delete;

    // Inclusive corners; the longer side gives the orientation. Fatal when too small.
    void setPosition(int32_t l, int32_t t, int32_t r, int32_t b);
    void computeThumb();
    void draw();
    // Runs the mouse for the bar; wheel: the wheel scrolls this bar.
    void process(bool wheel);
    // Keeps the selection in view and within the items while the bar runs.
    void processWithSelection(int32_t* selected);
    void clampPosition();
    void clampIndex(int32_t* index) const;
    void clampIndexToView(int32_t* index);
    void scrollToShow(int32_t index);
    // Thickness of a vertical and of a horizontal bar.
    static int32_t getDefaultWidth();
    static int32_t getDefaultHeight();

    int32_t position;
    int32_t total;
    int32_t page;
    int32_t step;
    int32_t horizontal;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t troughStart;
    int32_t troughEnd;
    int32_t thumbStart;
    int32_t thumbEnd;

private:
    void processCaptured();
    void clamp();
};
