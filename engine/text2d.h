#pragma once
#include <cstdint>

// Text in the 2D layer's own font (engine/builtinFont2d.h), drawn into the frame buffer through the
// clip rectangle in palette colours, and a modal one-line text prompt.
//
// Text is walked one character at a time: a line feed starts the next line 11 pixels down at the
// start x, other characters below 32 are skipped. While the wrap flag is set a line also breaks
// once the pen passes the right edge; otherwise the pen advances over glyphs that did not fit.

constexpr int32_t kTextLineHeight2d = 11;
constexpr int32_t kDefaultTextColor2d = 248;
// Formatted texts are cut to this many bytes, terminator included.
constexpr int32_t kTextFormatBufferSize2d = 4096;

// One glyph at the pen (x, y = top-left of its cell); c is a character 32..255. Each answers the
// glyph width + 1, or 0 when it refused the glyph: a glyph is drawn whole or not at all.
// Every pixel of the cell (background as palette entry 0), then a column of zero pixels after it.
int32_t drawChar2d(int32_t c, int32_t x, int32_t y);
// Only the ink pixels, in the palette colour; no column after it.
int32_t drawColoredChar2d(int32_t c, int32_t x, int32_t y, int32_t colorIndex);
// Ink as palette entry 2, background and the column after it as palette entry 0.
int32_t drawTwoToneChar2d(int32_t c, int32_t x, int32_t y);

// Opaque glyphs, left-aligned at x.
void drawDebugString2d(const char* text, int32_t x, int32_t y);
void print2d(int32_t x, int32_t y, const char* text);
void printf2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Opaque glyphs ending at x: the text starts at x + 2 - width.
void printRightStr2d(const char* text, int32_t x, int32_t y);
void printRight2d(int32_t x, int32_t y, const char* text);
void printfRight2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Opaque glyphs centred on x: the text starts at x - (width - 1) / 2.
void printCenteredStr2d(const char* text, int32_t x, int32_t y);
void printCentered2d(int32_t x, int32_t y, const char* text);
void printfCentered2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Opaque glyphs centred between x0 and x1: the text starts at (x0 + x1 - width + 2) / 2.
void printBetweenStr2d(const char* text, int32_t x0, int32_t x1, int32_t y);
void printBetween2d(int32_t x0, int32_t x1, int32_t y, const char* text);
void printfBetween2d(int32_t x0, int32_t x1, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The same four alignments with the ink alone, in the text colour.
void printColorStr2d(const char* text, int32_t x, int32_t y);
void printColor2d(int32_t x, int32_t y, const char* text);
void printfColor2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void printColorRightStr2d(const char* text, int32_t x, int32_t y);
void printColorRight2d(int32_t x, int32_t y, const char* text);
void printfColorRight2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void printColorCenteredStr2d(const char* text, int32_t x, int32_t y);
void printColorCentered2d(int32_t x, int32_t y, const char* text);
void printfColorCentered2d(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void printColorBetweenStr2d(const char* text, int32_t x0, int32_t x1, int32_t y);
void printColorBetween2d(int32_t x0, int32_t x1, int32_t y, const char* text);
void printfColorBetween2d(int32_t x0, int32_t x1, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The wrapping walk inside the box from (x, y) to (right, bottom), which is cut to the clip
// rectangle.
void drawStringInBox2d(const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom);
void drawColoredStringInBox2d(const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom,
                              int32_t colorIndex);
// The walk without wrapping, down to the bottom edge (cut to the clip rectangle); the fourth
// argument is not used.
void drawStringLines2d(const char* text, int32_t x, int32_t y, int32_t ignored, int32_t bottom);
void drawColoredStringLines2d(const char* text, int32_t x, int32_t y, int32_t ignored, int32_t bottom,
                              int32_t colorIndex);
// One line: every character of 32 or more, the pen advancing by what the glyph routine answers;
// line feeds are skipped like the other control characters.
void drawColoredString2d(const char* text, int32_t x, int32_t y, int32_t colorIndex);
void drawTwoToneString2d(const char* text, int32_t x, int32_t y);

// Sum of width + 1 over the characters of 32 or more, all lines together.
int32_t stringWidth2d(const char* text);
int32_t stringWidthf2d(const char* format, ...) __attribute__((format(printf, 1, 2)));

int32_t getTextWrap2d();
void setTextWrap2d(int32_t flag);
int32_t getTextColor2d();
// A palette index 0..255.
void setTextColor2d(int32_t colorIndex);
void resetTextColor2d();

// Lets the user type up to maxLength characters (32..127) into buffer (maxLength + 1 bytes) after
// the label at (x, y); Backspace removes the last one. Answers 13 for Enter, or 27 for Escape with
// the buffer emptied; a quit request while it waits counts as Escape.
int32_t promptString2d(char* buffer, int32_t maxLength, int32_t x, int32_t y, const char* label);
