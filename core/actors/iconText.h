#pragma once
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>

class CBitFont;

constexpr int32_t kIconTextRunText = 256;
// The runs every caller shares; one draw call uses them at a time.
constexpr int32_t kIconTextStaticRuns = 16;

// One piece of laid-out text: a text run or a controller icon.
struct SIconTextRun {
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    // During layout the top of the run's line from the first line; after alignment the screen top.
    int32_t y = 0;
    int32_t line = 0;
    // 0 text, 1 icon.
    int32_t kind = 0;
    uint32_t colour = 0xFFFFFFFFu;
    // Text runs.
    CBitFont* font = nullptr;
    int32_t shadowColour = 0;
    char text[kIconTextRunText] = {};
    // Icon runs.
    STextureRef texture = {};
    float texLeft = 0.0f;
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;

    void draw();
};

// Lays out text whose "@@tag@@" tokens name the player's controls.
struct SIconTextLayout {
    CBitFont* font;
    int32_t shadowColour;
    uint32_t colour;

    SIconTextLayout();
    void setFont(CBitFont* newFont) { font = newFont; }
    void setColour(uint32_t newColour) { colour = newColour; }
    // The number of runs made, or -1 with the error text set.
    int32_t layout(const char* text, int32_t maximumWidth, SIconTextRun* runs, int32_t maximumRuns, char* error,
                   size_t errorSize);
};

// Modes below 0 align left / top, 0 centre, above 0 right / bottom.
void alignIconTextRuns(const SIconTextLayout& layout, SIconTextRun* runs, int32_t count, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t horizontalMode, int32_t verticalMode);
int32_t iconTextHeight(const SIconTextRun* runs, int32_t count);
void drawIconText(int32_t x, int32_t y, CBitFont* font, const char* text);
void cacheControllerIcons();

extern SIconTextRun gIconTextRuns[kIconTextStaticRuns];
