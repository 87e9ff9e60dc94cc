#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CInStream;

// The credits roll's text and the menu notices the game calls.

constexpr int32_t kCreditsMaxLines = 1024;
constexpr int32_t kCreditsLineBuffer = 256;  // 255 characters and the terminator
constexpr int32_t kCreditsHeadingColour = 251;
constexpr int32_t kCreditsTextColour = 248;

// Reads at most kCreditsMaxLines lines of at most 255 characters each (longer lines are cut);
// a NUL ends a line's text.
void readCreditsLines(CInStream& in, std::vector<std::string>& lines);

// What a credits line shows: "/b" and the rest is a heading, "/" and any other character the rest
// as text, anything else the whole line as text. A line of "/" alone is an empty row.
struct SCreditsRow {
    const char* text;
    int32_t colour;
};
SCreditsRow creditsRowStyle(const char* line);

// Opens the "Save Game?" page when the game has a recorded play time.
void offerSaveGame();
