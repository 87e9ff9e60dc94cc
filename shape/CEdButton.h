#pragma once
#include <cstdint>

constexpr int32_t kEdCaptionSize = 200;
constexpr int32_t kEdPushButton = 0;
constexpr int32_t kEdToggleButton = 1;

// A push or toggle button of a modal routine. The owner handles its hot key; the button only
// underlines the letter.
class CEdButton {
public:
    CEdButton();
    ~CEdButton();
    CEdButton(const CEdButton&) = delete;
    CEdButton& operator=(const CEdButton&) = delete;

    // Places the button at (x, y) sized for its caption (null: empty); the answer is its bottom.
    int32_t init(int32_t x, int32_t y, const char* caption);
    // Inclusive corners.
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* caption);
    // Copies the caption, cut to the field.
    void setCaption(const char* caption);
    static int32_t getWidthFor(const char* caption);
    static int32_t getHeightFor(const char* caption);
    void draw(bool focused);
    // True when a click completed on this frame.
    bool process();

    int32_t kind;
    int32_t disabled;
    char hotKey;
    int32_t toggled;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t pressed;
    char caption[kEdCaptionSize];
};
