// Text in the 2D layer: glyphs, clipping, alignment and formatting.
#include "engine/text2d.h"

#include "engine/2d.h"
#include "engine/builtinFont2d.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// drawText reads this flag on each call, and nonzero means wrap. The box and line forms pass their
// own choice and ignore it.
int32_t gTextWrap2d = 1;
int32_t gTextColor2d = kDefaultTextColor2d;

// Offset of a glyph's last row from its top, used for the fit test against the bottom edge.
constexpr int32_t kBottomRow = kBuiltinFontRows - 1;
constexpr int32_t kTwoToneInk = 2;
// Holds label, typed text, cursor, blanks and terminator. A longer line is cut on screen only,
// since the caller's buffer is separate.
constexpr int32_t kPromptLineSize = 256;
// The codes compared with what waitTypedKey answers; Enter and Escape are also the two results
// promptString2d can return.
constexpr int32_t kKeyEnterTyped = 13;
constexpr int32_t kKeyEscapeTyped = 27;
constexpr int32_t kKeyBackspaceTyped = 8;

// The edges a glyph must fit inside: the clip rectangle, or a box cut to it.
struct SEdges {
    // Left, top and right are inclusive. Bottom is inclusive for the coloured and two-tone styles,
    // but the opaque style must end above it.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The clip rectangle is read anew for each text, so a change to it takes effect with the next
// call.
SEdges clipEdges() {
    return {clipLeft, clipTop, clipRight, clipBottom};
}

// The box can only shrink the clip rectangle: a right of 300 with clipRight at 199 gives 199. Left
// and top stay those of the clip rectangle, not the box's own x and y.
SEdges boxEdges(const int32_t right, const int32_t bottom) {
    return {clipLeft, clipTop, std::min(right, clipRight), std::min(bottom, clipBottom)};
}

// The argument is a byte value, not a plain char: callers convert through unsigned char, because a
// negative character would fall below the first glyph and be refused.
const SBuiltinGlyph* glyphOf(const int32_t c) {
    if (c < kBuiltinFontFirst || c >= kBuiltinFontFirst + kBuiltinFontGlyphs) {
        return nullptr;
    }
    return &builtinFont2d[static_cast<size_t>(c - kBuiltinFontFirst)];
}

int32_t glyphWidth(const SBuiltinGlyph& glyph) {
    return glyph[0];
}

// The first byte is the width and the rows follow, packed at the glyph's own width. In a glyph 5
// wide, row 2, column 3 is byte 1 + 2 * 5 + 3 = 14.
bool isInk(const SBuiltinGlyph& glyph, const int32_t row, const int32_t column) {
    return glyph[static_cast<size_t>(1 + row * glyphWidth(glyph) + column)] != 0;
}

// The three ways of drawing a glyph.
enum class EGlyphStyle { kOpaque, kColored, kTwoTone };

// A glyph inside the edges, or 0; colorIndex is the ink's palette entry. The opaque styles own a spacing column right of the glyph,
// which must fit too; the opaque style also keeps its bottom row off the bottom edge.
int32_t drawGlyph(const EGlyphStyle style, const int32_t c, const int32_t x, const int32_t y, const int32_t colorIndex,
                  const SEdges& edges) {
    const SBuiltinGlyph* const glyph = glyphOf(c);
    if (glyph == nullptr) {
        return 0;
    }
    const int32_t w = glyphWidth(*glyph);
    const bool spacingColumn = style != EGlyphStyle::kColored;
    // The last column the glyph will touch: x + w with the spacing column, one less without it.
    const int32_t lastColumn = spacingColumn ? x + w : x + w - 1;
    const bool bottomFits = style == EGlyphStyle::kOpaque ? y + kBottomRow < edges.bottom
                                                          : y + kBottomRow <= edges.bottom;
    // The whole cell is tested before the first store. The loops below have no clipping of their
    // own, so this test alone keeps them inside the edges.
    if (x < edges.left || y < edges.top || lastColumn > edges.right || !bottomFits) {
        return 0;
    }
    const uint32_t ink = framePixel(colorIndex);
    const uint32_t background = framePixel(0);
    // The opaque spacing column is a raw zero, not palette entry 0.
    const uint32_t spacing = style == EGlyphStyle::kTwoTone ? background : 0;
    for (int32_t row = 0; row < kBuiltinFontRows; ++row) {
        for (int32_t column = 0; column < w; ++column) {
            if (isInk(*glyph, row, column)) {
                storeFramePixel(x + column, y + row, ink);
            } else if (style != EGlyphStyle::kColored) {
                storeFramePixel(x + column, y + row, background);
            }
        }
        if (spacingColumn) {
            storeFramePixel(x + w, y + row, spacing);
        }
    }
    // The coloured style answers w + 1 too, although it leaves that column untouched, so the
    // spacing is equal in each style and agrees with stringWidth2d.
    return w + 1;
}

// The walk over a text from the pen (x, y); lines start again at x.
void walkText(const char* const text, const int32_t x, int32_t y, const EGlyphStyle style, const int32_t colorIndex,
              const SEdges& edges, const bool wrap) {
    int32_t penX = x;
    for (const char* p = text; *p != 0; ++p) {
        // Bytes above 127 must not turn negative here, or the control character test below would
        // skip them.
        const int32_t c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            penX = x;
            y += kTextLineHeight2d;
            // Lines only go downwards, so once the pen's top reaches the bottom edge nothing
            // further can fit and the walk ends.
            if (y >= edges.bottom) {
                return;
            }
            continue;
        }
        if (c < kBuiltinFontFirst) {
            continue;
        }
        const int32_t advance = drawGlyph(style, c, penX, y, colorIndex, edges);
        if (!wrap) {
            // The pen moves by the full width even if the glyph was refused, so a text starting
            // left of the clip rectangle still shows its later characters in their right places.
            // The unchecked dereference needs a font table reaching up to character 255.
            penX += glyphWidth(*glyphOf(c)) + 1;
            continue;
        }
        // A refused glyph adds 0, so the next character is tried at the same spot. With x 0, right
        // edge 20 and opaque glyphs 6 wide, the pen goes 7, 14, 21; 21 is past the edge, so the
        // fourth glyph starts a new line.
        penX += advance;
        if (penX > edges.right) {
            penX = x;
            y += kTextLineHeight2d;
            if (y >= edges.bottom) {
                return;
            }
        }
    }
}

void drawText(const char* const text, const int32_t x, const int32_t y, const EGlyphStyle style) {
    // Only the coloured style follows the current text colour; the opaque one keeps the font's own
    // ink.
    const int32_t colorIndex = style == EGlyphStyle::kColored ? gTextColor2d : kBuiltinFontInk;
    walkText(text, x, y, style, colorIndex, clipEdges(), gTextWrap2d != 0);
}

// Every glyph on one line, the pen advancing by what the glyph routine answers.
void drawOneLine(const char* const text, int32_t x, const int32_t y, const EGlyphStyle style,
                 const int32_t colorIndex) {
    const SEdges edges = clipEdges();
    for (const char* p = text; *p != 0; ++p) {
        const int32_t c = static_cast<unsigned char>(*p);
        if (c >= kBuiltinFontFirst) {
            // The pen stays put after a refused glyph, unlike in the unwrapped walk.
            x += drawGlyph(style, c, x, y, colorIndex, edges);
        }
    }
}

// Where each alignment starts a text of width w. Divisions truncate towards zero.
int32_t rightStart(const char* const text, const int32_t x) {
    // The width counts a spacing column after the last glyph, hence the 2. With x 100 and width 30
    // the text starts at 72, its last ink column is 100 and the spacing column is 101.
    return x + 2 - stringWidth2d(text);
}

int32_t centeredStart(const char* const text, const int32_t x) {
    // The trailing spacing column is left out of the centring. With x 100 and width 30, 29 / 2
    // gives 14, so the cells cover 86 to 114, evenly around 100.
    return x - (stringWidth2d(text) - 1) / 2;
}

int32_t betweenStart(const char* const text, const int32_t x0, const int32_t x1) {
    // With x0 10, x1 50 and width 20 the text starts at 42 / 2 = 21 and its cells end at 39,
    // leaving 11 columns free on both sides.
    return (x0 + x1 - stringWidth2d(text) + 2) / 2;
}

// Formats into buffer; a text too long for it is cut.
void formatText(char (&buffer)[kTextFormatBufferSize2d], const char* const format, va_list args) {
    // The buffer is passed as a reference to an array so that sizeof gives the full 4096 and not
    // the size of a pointer. A cut text is still terminated.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
}

}  // namespace

int32_t drawChar2d(const int32_t c, const int32_t x, const int32_t y) {
    return drawGlyph(EGlyphStyle::kOpaque, c, x, y, kBuiltinFontInk, clipEdges());
}

// The colour comes from the caller as it is; the current text colour is neither used nor changed.
int32_t drawColoredChar2d(const int32_t c, const int32_t x, const int32_t y, const int32_t colorIndex) {
    return drawGlyph(EGlyphStyle::kColored, c, x, y, colorIndex, clipEdges());
}

int32_t drawTwoToneChar2d(const int32_t c, const int32_t x, const int32_t y) {
    return drawGlyph(EGlyphStyle::kTwoTone, c, x, y, kTwoToneInk, clipEdges());
}

// The formatted forms format first and then draw like the position-first forms.
#define VYX_FORMAT_TEXT(format)                     \
    char formatted[kTextFormatBufferSize2d];        \
    va_list args;                                   \
    va_start(args, format);                         \
    formatText(formatted, format, args);            \
    va_end(args)

// Clip rectangle and wrap flag both apply, which also holds for the aligned forms, as they too go
// through drawText.
void drawDebugString2d(const char* const text, const int32_t x, const int32_t y) {
    drawText(text, x, y, EGlyphStyle::kOpaque);
}

void print2d(const int32_t x, const int32_t y, const char* const text) {
    drawDebugString2d(text, x, y);
}

void printf2d(const int32_t x, const int32_t y, const char* const format, ...) {
    // The macro declares the local formatted and needs the format as the last named parameter, so
    // it fits only into variadic functions and only once per scope.
    VYX_FORMAT_TEXT(format);
    drawDebugString2d(formatted, x, y);
}

void printRightStr2d(const char* const text, const int32_t x, const int32_t y) {
    // The start is measured over the whole text. With line feeds in it, the widths of the lines
    // are added up and each line begins at that same x.
    drawText(text, rightStart(text, x), y, EGlyphStyle::kOpaque);
}

void printRight2d(const int32_t x, const int32_t y, const char* const text) {
    printRightStr2d(text, x, y);
}

void printfRight2d(const int32_t x, const int32_t y, const char* const format, ...) {
    // Formatting comes before measuring, so the alignment fits the expanded text, after any cut to
    // the buffer.
    VYX_FORMAT_TEXT(format);
    printRightStr2d(formatted, x, y);
}

void printCenteredStr2d(const char* const text, const int32_t x, const int32_t y) {
    drawText(text, centeredStart(text, x), y, EGlyphStyle::kOpaque);
}

void printCentered2d(const int32_t x, const int32_t y, const char* const text) {
    printCenteredStr2d(text, x, y);
}

void printfCentered2d(const int32_t x, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printCenteredStr2d(formatted, x, y);
}

void printBetweenStr2d(const char* const text, const int32_t x0, const int32_t x1, const int32_t y) {
    drawText(text, betweenStart(text, x0, x1), y, EGlyphStyle::kOpaque);
}

void printBetween2d(const int32_t x0, const int32_t x1, const int32_t y, const char* const text) {
    printBetweenStr2d(text, x0, x1, y);
}

void printfBetween2d(const int32_t x0, const int32_t x1, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printBetweenStr2d(formatted, x0, x1, y);
}

void printColorStr2d(const char* const text, const int32_t x, const int32_t y) {
    // No background is written, so whatever was in the frame stays visible between the strokes.
    drawText(text, x, y, EGlyphStyle::kColored);
}

void printColor2d(const int32_t x, const int32_t y, const char* const text) {
    printColorStr2d(text, x, y);
}

void printfColor2d(const int32_t x, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printColorStr2d(formatted, x, y);
}

void printColorRightStr2d(const char* const text, const int32_t x, const int32_t y) {
    drawText(text, rightStart(text, x), y, EGlyphStyle::kColored);
}

void printColorRight2d(const int32_t x, const int32_t y, const char* const text) {
    printColorRightStr2d(text, x, y);
}

void printfColorRight2d(const int32_t x, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printColorRightStr2d(formatted, x, y);
}

void printColorCenteredStr2d(const char* const text, const int32_t x, const int32_t y) {
    drawText(text, centeredStart(text, x), y, EGlyphStyle::kColored);
}

void printColorCentered2d(const int32_t x, const int32_t y, const char* const text) {
    printColorCenteredStr2d(text, x, y);
}

void printfColorCentered2d(const int32_t x, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printColorCenteredStr2d(formatted, x, y);
}

void printColorBetweenStr2d(const char* const text, const int32_t x0, const int32_t x1, const int32_t y) {
    drawText(text, betweenStart(text, x0, x1), y, EGlyphStyle::kColored);
}

void printColorBetween2d(const int32_t x0, const int32_t x1, const int32_t y, const char* const text) {
    printColorBetweenStr2d(text, x0, x1, y);
}

void printfColorBetween2d(const int32_t x0, const int32_t x1, const int32_t y, const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    printColorBetweenStr2d(formatted, x0, x1, y);
}

void drawStringInBox2d(const char* const text, const int32_t x, const int32_t y, const int32_t right,
                       const int32_t bottom) {
    // Wrapping is on here whatever the flag says, and new lines return to x, not to the clip
    // rectangle's left edge.
    walkText(text, x, y, EGlyphStyle::kOpaque, kBuiltinFontInk, boxEdges(right, bottom), true);
}

void drawColoredStringInBox2d(const char* const text, const int32_t x, const int32_t y, const int32_t right,
                              const int32_t bottom, const int32_t colorIndex) {
    walkText(text, x, y, EGlyphStyle::kColored, colorIndex, boxEdges(right, bottom), true);
}

void drawStringLines2d(const char* const text, const int32_t x, const int32_t y, const int32_t ignored,
                       const int32_t bottom) {
    (void)ignored;
    // With wrapping off, a long line runs out past the right edge and the next line feed brings
    // the pen back to x. Passing clipRight leaves the right edge as it is.
    walkText(text, x, y, EGlyphStyle::kOpaque, kBuiltinFontInk, boxEdges(clipRight, bottom), false);
}

void drawColoredStringLines2d(const char* const text, const int32_t x, const int32_t y, const int32_t ignored,
                              const int32_t bottom, const int32_t colorIndex) {
    (void)ignored;
    walkText(text, x, y, EGlyphStyle::kColored, colorIndex, boxEdges(clipRight, bottom), false);
}

void drawColoredString2d(const char* const text, const int32_t x, const int32_t y, const int32_t colorIndex) {
    drawOneLine(text, x, y, EGlyphStyle::kColored, colorIndex);
}

void drawTwoToneString2d(const char* const text, const int32_t x, const int32_t y) {
    drawOneLine(text, x, y, EGlyphStyle::kTwoTone, kTwoToneInk);
}

int32_t stringWidth2d(const char* const text) {
    int32_t width = 0;
    for (const char* p = text; *p != 0; ++p) {
        // Control characters have no glyph and add nothing. Two glyphs 5 and 7 wide give 6 + 8 =
        // 14.
        const SBuiltinGlyph* const glyph = glyphOf(static_cast<unsigned char>(*p));
        if (glyph != nullptr) {
            width += glyphWidth(*glyph) + 1;
        }
    }
    return width;
}

int32_t stringWidthf2d(const char* const format, ...) {
    VYX_FORMAT_TEXT(format);
    return stringWidth2d(formatted);
}

#undef VYX_FORMAT_TEXT

int32_t getTextWrap2d() {
    return gTextWrap2d;
}

void setTextWrap2d(const int32_t flag) {
    gTextWrap2d = flag;
}

int32_t getTextColor2d() {
    return gTextColor2d;
}

void setTextColor2d(const int32_t colorIndex) {
    // The mask keeps the index within the palette: 256 becomes 0 and -1 becomes 255.
    gTextColor2d = colorIndex & 255;
}

void resetTextColor2d() {
    gTextColor2d = kDefaultTextColor2d;
}

int32_t promptString2d(char* const buffer, const int32_t maxLength, const int32_t x, const int32_t y,
                       const char* const label) {
    buffer[0] = 0;
    // Drops keys pressed earlier, which would otherwise be taken as the answer to this prompt.
    flushKeyboard();
    int32_t key = 0;
    while (key != kKeyEnterTyped && key != kKeyEscapeTyped) {
        char line[kPromptLineSize];
        // The opaque blanks after the cursor paint over what a longer line left behind: after
        // Backspace the old underscore lies one character further right and must go.
        std::snprintf(line, sizeof(line), "%s%s_    ", label, buffer);
        drawDebugString2d(line, x, y);
        presentOrInvalidate();
        key = waitTypedKey();
        const size_t length = std::strlen(buffer);
        if (key == 0 || key == kKeyEscapeTyped) {
            // Nothing more can be typed once the program is asked to quit.
            key = kKeyEscapeTyped;
            buffer[0] = 0;
        } else if (key == kKeyBackspaceTyped) {
            if (length > 0) {
                buffer[length - 1] = 0;
            }
        } else if (key >= 32 && key <= 127 && static_cast<int32_t>(length) < maxLength) {
            // With maxLength 8 the eighth character goes to buffer[7] and its terminator to
            // buffer[8], the last of the maxLength + 1 bytes.
            buffer[length] = static_cast<char>(key);
            buffer[length + 1] = 0;
        }
    }
    presentOrInvalidate();
    // Empties the queue again so that the caller does not read keys left over from the prompt.
    flushKeyboard();
    return key;
}
