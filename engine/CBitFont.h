#pragma once
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <cstdarg>
#include <cstdint>

class COSFont;

// One glyph of a bitmap font: where it lies in the page image and how it sits on the line.
struct SFontGlyph {
    int32_t x;          // top-left pixel in the page image
    int32_t y;
    int32_t width;      // 0 (or height 0) means no glyph
    int32_t height;
    int32_t offset;     // from the pen's y down to the glyph's top row
    float uLeft;        // texture coordinates of the top-left and bottom-right corners
    float vTop;
    float uRight;
    float vBottom;
};

constexpr int32_t kMaxFonts = 20;
constexpr int32_t kFontGlyphs = 256;
// Quads of the back-end path collect in fixed buffers of this many vertices and indices.
constexpr int32_t kFontQuadVertices = 1000;
constexpr int32_t kFontQuadIndices = 1000;
constexpr int32_t kFontVertexBlockSize = 32032;
// The formatted printing forms build their text in a buffer of this size.
constexpr int32_t kFontFormatBufferSize = 4096;

// Colour codes of the drawing operations: 0..255 is a palette entry.
constexpr int32_t kFontNoShadow = -1;
constexpr int32_t kFontTrueColour = -2;
constexpr int32_t kFontAltColour = -3;

// fitLine flags.
constexpr int32_t kFitSkipLeadingSpace = 1;
constexpr int32_t kFitTrimTrailingSpace = 2;
constexpr int32_t kFitSkipFollowingSpace = 4;
constexpr int32_t kFitLineFeedEnds = 8;
constexpr int32_t kFitNeverBreakBack = 16;
constexpr int32_t kFitCutLongWord = 32;
constexpr int32_t kFitAppend = 64;
// fitLine results.
constexpr int32_t kFitTextEnded = 0;
constexpr int32_t kFitBufferFull = 1;
constexpr int32_t kFitTooWide = 2;
constexpr int32_t kFitLineFeed = 3;

// The game's text font: up to 256 glyphs cut from one page image, described by a text file in
// "data". It draws as textured quads through the back end while hardware is active, straight
// into a 32-bit frame buffer otherwise, or through an attached OS font in OS-font mode.
class CBitFont {
public:
    CBitFont();
    // Deletes the attached OS font, leaves the font list and frees the buffers.
    ~CBitFont();
    CBitFont(const CBitFont&) = delete;
    CBitFont& operator=(const CBitFont&) = delete;

    // As the destructor, but the OS font is kept.
    void release();
    // The constructor's values, without freeing anything.
    void reset();
    // 1; every failure is fatal.
    int32_t load(const char* fileName);
    void allocQuadBuffers();
    // Makes the page current, which loads it into the texture cache.
    void cacheTexture();
    void setDepth(float z);
    int32_t getSpaceWidth() const;
    void setSpaceWidth(int32_t width);
    // 0 for codes outside 0..255.
    int32_t getCharWidth(int32_t c) const;
    // Height + offset.
    int32_t getCharHeight(int32_t c) const;
    int32_t getCharOffset(int32_t c) const;
    // last -129 means last = first; the range is held to 0..255.
    void setCharOffsets(int32_t offset, int32_t first, int32_t last = -129);
    int32_t osFontQuery(int32_t c);

    // Drawing; (x, y) is the pen's top-left. The answer is the pen advance of the last line.
    int32_t drawString(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow);
    int32_t printLeft(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* text);
    // The last pixel of the text lies on x.
    int32_t printRight(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* text);
    int32_t printCentered(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* text);
    int32_t printCenteredBetween(int32_t x0, int32_t x1, int32_t y, int32_t colour, int32_t shadow,
                                 const char* text);
    int32_t printCenteredInClip(int32_t y, int32_t colour, int32_t shadow, const char* text);
    int32_t printfLeft(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    int32_t printfRight(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    int32_t printfCentered(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    int32_t printfCenteredBetween(int32_t x0, int32_t x1, int32_t y, int32_t colour, int32_t shadow,
                                  const char* format, ...) __attribute__((format(printf, 7, 8)));
    int32_t printfCenteredInClip(int32_t y, int32_t colour, int32_t shadow, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    int32_t vprintfLeft(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, va_list args)
        __attribute__((format(printf, 6, 0)));
    int32_t vprintfRight(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, va_list args)
        __attribute__((format(printf, 6, 0)));
    int32_t vprintfCentered(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format,
                            va_list args) __attribute__((format(printf, 6, 0)));
    int32_t vprintfCenteredBetween(int32_t x0, int32_t x1, int32_t y, int32_t colour, int32_t shadow,
                                   const char* format, va_list args) __attribute__((format(printf, 7, 0)));
    int32_t vprintfCenteredInClip(int32_t y, int32_t colour, int32_t shadow, const char* format, va_list args)
        __attribute__((format(printf, 5, 0)));
    // Draws the queued quads (or flushes the OS font).
    void flush();
    // flush for every loaded font, in load order.
    static void flushAll();
    // The software path: one glyph into the frame buffer; the answer is width + spacing.
    int32_t drawGlyphSoftware(int32_t c, int32_t x, int32_t y, int32_t colour, int32_t shadow);
    // The back-end path: the text's glyphs appended as quads.
    int32_t drawDeferred(const char* text, int32_t x, int32_t y, int32_t colour);
    // True when the w x h rectangle at (x, y) is not wholly inside the clip rectangle.
    bool isOutsideClip(int32_t w, int32_t h, int32_t x, int32_t y) const;

    // Measuring: the widest line, and the text's height.
    int32_t getStringWidth(const char* text) const;
    int32_t getStringHeight(const char* text) const;

    // Fitting text to a width. Lines are measured with getStringWidth.
    // One line of the text into the line buffer; the answer is a kFit result.
    int32_t fitLine(const char* text, char* line, int32_t size, int32_t maxWidth, int32_t flags,
                    int32_t* consumed) const;
    // lineCount lines of lineSize bytes each, line i at i x lineSize; the answer is the lines used.
    int32_t wrapText(const char* text, char* lines, int32_t lineCount, int32_t lineSize, int32_t maxWidth) const;
    // Lines joined by line feeds in one buffer; the answer is the number of lines.
    int32_t wrapTextToBuffer(const char* text, char* buffer, int32_t size, int32_t maxWidth) const;
    int32_t wrapTextIndented(const char* text, char* lines, int32_t lineCount, int32_t lineSize, int32_t maxWidth,
                             int32_t indent, int32_t indentFirst) const;
    // The text when it fits, else its longest fitting start followed by up to three dots.
    void truncateWithEllipsis(const char* text, char* buffer, int32_t size, int32_t maxWidth) const;

    // The true text colour (code -2) and the alternate colour (code -3), shared by all fonts.
    static void setTrueColor(uint32_t rgb);
    static void setTrueColorRGB(int32_t r, int32_t g, int32_t b);
    static uint32_t getTrueColorPacked();
    static void setAltColor(uint32_t packed);
    static uint32_t packRGB(int32_t r, int32_t g, int32_t b);
    // The 3D layer's current alpha.
    static float getTextAlpha();

    SFontGlyph glyphs[kFontGlyphs];
    STextureRef page;
    void* vertexBlock;
    SVertexD3DTL* vertices;
    uint16_t* indices;
    int32_t vertexCount;
    int32_t indexCount;
    int32_t maxWidth;
    int32_t maxHeight;
    int32_t lineHeight;
    int32_t spacing;
    int32_t lineGap;
    int32_t shadowDx;
    int32_t shadowDy;
    int32_t osFontMode;
    COSFont* osFont;
    float depth;
    float recipDepth;

    // The loaded fonts, in load order.
    static inline CBitFont* fontList[kMaxFonts] = {};
    static inline int32_t fontCount = 0;
    // The true text colour: its components and its 16-bit and 32-bit pixel forms.
    static inline int32_t trueRed = 0;
    static inline int32_t trueGreen = 0;
    static inline int32_t trueBlue = 0;
    static inline uint32_t trueColor16 = 0;
    static inline uint32_t trueColor32 = 0;
    static inline uint32_t altColor = 0;

private:
    void freeQuadBuffers();
    void removeFromFontList();
    int32_t drawOsFontLines(const char* text, int32_t x, int32_t y, int32_t colour);
    int32_t vprintAt(int32_t x, int32_t y, int32_t colour, int32_t shadow, const char* format, va_list args);
};
