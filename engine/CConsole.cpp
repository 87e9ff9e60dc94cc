// The on-screen debug console and its log.
#include "engine/CConsole.h"

#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/text2d.h"
#include "platform/fs.h"
#include "support/dosio.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Keeps printed text in a grid of character cells and draws that grid with a frame around it. Text
// goes from printf through putChar, which moves the cursor and scrolls when it leaves the last
// row; draw only reads the cells. The cursor and the size in use are shared by these methods, so a
// new size goes through setup, which also empties the grid and resets the cursor.
constexpr int32_t kBuiltinAdvance = 7;
constexpr int32_t kBuiltinLineHeight = 11;
constexpr int32_t kTextColorIndex = 248;
constexpr uint32_t kFontTrueColor = 0x808080;
constexpr uint32_t kFrameColor = 0xFF808080;

CConsole gConsoleInstance;

}  // namespace

CConsole* gConsole = &gConsoleInstance;

CConsole::CConsole() = default;

void CConsole::printf(const char* const format, ...) {
    char printed[kConsoleFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(printed, sizeof(printed), format, args);
    va_end(args);
    for (const char* p = printed; *p != 0; ++p) {
        putChar(static_cast<unsigned char>(*p));
    }
    // The cursor stays on the emptied cell, so the next printf continues directly behind this
    // text.
    putChar(0);
    if (logging != 0) {
        appendToLog(printed);
    }
}

void CConsole::putChar(const int32_t character) {
    if (character == '\n') {
        column = 0;
        ++row;
    } else if (character == 0) {
        text[row][column] = 0;
    } else {
        text[row][column] = static_cast<char>(character);
        ++column;
        // With 40 columns, filling column 39 moves straight to the next row; a line feed that
        // follows goes down once more.
        if (column > columns - 1) {
            column = 0;
            ++row;
        }
    }
    // One call moves down by at most one row, so a single scroll brings the cursor back inside the
    // grid before the next write.
    if (row > rows - 1) {
        row = rows - 1;
        scroll();
    }
}

void CConsole::scroll() {
    // Goes from top to bottom, so that a row is copied up before it is overwritten.
    for (int32_t i = 0; i < rows - 1; ++i) {
        std::memcpy(text[i], text[i + 1], static_cast<size_t>(columns));
    }
    std::memset(text[rows - 1], 0, static_cast<size_t>(columns));
}

void CConsole::clear() {
    std::memset(text, 0, sizeof(text));
    row = 0;
    column = 0;
    deleteLog();
}

void CConsole::setup(const int32_t newColumns, const int32_t newRows, const int32_t newX, const int32_t newY) {
    // A grid larger than the cells, or without any, would put the cursor outside them.
    columns = std::clamp(newColumns, 1, kConsoleMaxColumns);
    rows = std::clamp(newRows, 1, kConsoleMaxRows);
    // At least 1, because the frame is drawn one pixel outside the cells and would otherwise start
    // below 0.
    x = std::max(newX, 1);
    y = std::max(newY, 1);
    clear();
    logging = 0;
    font = nullptr;
}

void CConsole::draw() {
    int32_t advance = kBuiltinAdvance;
    int32_t lineHeight = kBuiltinLineHeight;
    if (font != nullptr) {
        CBitFont::setTrueColor(kFontTrueColor);
        // One step for all cells keeps the columns aligned even when the glyphs differ in width.
        advance = font->getCharWidth('W');
        lineHeight = font->maxHeight;
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            if (text[r][c] == 0) {
                continue;
            }
            const char cell[2] = {text[r][c], 0};
            const int32_t cellX = x + c * advance;
            const int32_t cellY = y + r * lineHeight;
            if (font != nullptr) {
                font->drawString(cell, cellX, cellY, kTextColorIndex, kFontNoShadow);
            } else {
                drawColoredString2d(cell, cellX, cellY, kTextColorIndex);
            }
        }
    }
    CMini3D::setARGB(kFrameColor);
    // The default 40 by 32 cells at 1, 1 with the built-in 7 by 11 steps give a frame from 0, 0 to
    // 282, 354.
    CMini3D::drawRect(x - 1, y - 1, x + columns * advance + 1, y + rows * lineHeight + 1);
}

void CConsole::deleteLog() {
    deleteFile(kConsoleLogName);
}

void CConsole::appendToLog(const char* const printed) const {
    // A log that cannot be written is skipped: the console is only a debugging aid.
    FILE* const file = plat::fs::openWindowsPath(kConsoleLogName, "at");
    if (file == nullptr) {
        return;
    }
    std::fputs(printed, file);
    // Closing after each text flushes it, so the log is up to date even if the program stops right
    // afterwards.
    std::fclose(file);
}
