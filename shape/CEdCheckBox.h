#pragma once
#include "shape/CEdButton.h"

#include <cstdint>

constexpr int32_t kEdTwoState = 0;
constexpr int32_t kEdThreeState = 1;

// A two-state (0, 1) or three-state (0, 1, 2) check box with its caption; only state 1 shows the
// cross.
class CEdCheckBox {
public:
    CEdCheckBox();
    ~CEdCheckBox();
    CEdCheckBox(const CEdCheckBox&) = delete;
    CEdCheckBox& operator=(const CEdCheckBox&) = delete;

    // Places the box at (x, y) one text line high; the answer is the caption's width.
    int32_t init(int32_t x, int32_t y, const char* caption);
    int32_t getBoxWidth() const;
    int32_t getBoxHeight() const;
    int32_t getGap() const;
    void draw();
    // True when a click completed on this frame.
    bool process();

    int32_t kind;
    int32_t state;
    int32_t disabled;
    uint32_t textColor;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t pressed;
    char caption[kEdCaptionSize];
};
