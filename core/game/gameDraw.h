#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CGame;

// One text line of the debug display: its top and its text, drawn at the left edge.
struct SDebugLine {
    int32_t y = 0;
    std::string text;
};

// The debug display's text lines for the game's page, h being the debug font's line height. The
// pages that draw through their own modules (sounds, events, the debug character) add none here.
void collectDebugLines(const CGame& game, int32_t h, std::vector<SDebugLine>& out);
