#pragma once
#include <cstdint>

class CBitFont;

constexpr int32_t kConsoleMaxColumns = 80;
constexpr int32_t kConsoleMaxRows = 50;
constexpr int32_t kConsoleDefaultColumns = 40;
constexpr int32_t kConsoleDefaultRows = 32;
// Printed texts are cut to this many bytes, terminator included.
constexpr int32_t kConsoleFormatBufferSize = 4096;
// The log of printed texts, written while logging is on.
constexpr const char* kConsoleLogName = "console.txt";

// The on-screen debug console: a grid of characters that scrolls up as lines are added, drawn in
// a bitmap font or the 2D layer's own font inside a grey frame.
class CConsole {
public:
    CConsole();
    ~CConsole() = default;
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    // Formats, prints every character and a closing 0, and appends the text to the log while
    // logging is on.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line feed moves to the start of the next row; 0 empties the cell under the cursor without
    // moving; anything else fills it and moves on, to the next row after the last column. Below the
    // last row the grid scrolls up.
    void putChar(int32_t character);
    // Every row in use moves up by one; the bottom row becomes empty.
    void scroll();
    // Empties the grid, puts the cursor at the top-left and deletes the log.
    void clear();
    // Sets the grid in use (held to 1..80 columns and 1..50 rows) and its position (at least 1, 1),
    // then empties it, deletes the log, stops logging and goes back to the built-in font.
    void setup(int32_t columns, int32_t rows, int32_t x, int32_t y);
    void draw();
    // Deletes the log file; start-up does it once the program's folder is current.
    void deleteLog();

    // Nonzero: every printed text is also appended to "console.txt".
    int32_t logging = 0;
    // The grid; a cell holding 0 is empty.
    char text[kConsoleMaxRows][kConsoleMaxColumns] = {};
    // The cursor.
    int32_t row = 0;
    int32_t column = 0;
    // The part of the grid in use.
    int32_t columns = kConsoleDefaultColumns;
    int32_t rows = kConsoleDefaultRows;
    // Screen position of the top-left cell.
    int32_t x = 1;
    int32_t y = 1;
    // The font to draw with; null for the 2D layer's own font.
    CBitFont* font = nullptr;

private:
    void appendToLog(const char* printed) const;
};

extern CConsole* gConsole;
