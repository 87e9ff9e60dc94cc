// The 2D layer: the screen rows, pixel formats, palette, clipping and drawing primitives.
#include "engine/2d.h"

#include "engine/palette.h"
#include "platform/clock.h"
#include "support/CInStreamFile.h"
#include "support/COutStreamFile.h"
#include "support/fatal.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

// Draws points, lines and rectangles straight into the frame rows at 8, 16 or 32 bits per pixel. A
// primitive clips to the shared clip rectangle, turns a palette index into a pixel through
// framePixel, and stores it through the row table. The same globals hold the channel layout, the
// palette and its lookups, so setPixelFormatMasks must refresh those lookups when the layout
// changes. init2d loads the palette first, because the brightness table and the quick map are
// computed from it.
int32_t screenWidth = 640;
int32_t screenHeight = 480;
int32_t bitsPerPixel = 32;

namespace {

// The frame rows, then the depth rows.
uint8_t* gRows[kFrameRowCapacity * 2] = {};

// Filled before start-up runs: the span routines may draw before init2d.
constexpr std::array<uint32_t, kRecipTableSize> makeRecipTable() {
    std::array<uint32_t, kRecipTableSize> table{};
    for (int32_t k = 0; k < kRecipTableSize; ++k) {
        // Entry 0 holds the largest value, which avoids a division by zero. Entry 1 is the same
        // value and entry 2 is 0x7FFFFFFF.
        table[static_cast<size_t>(k)] = k == 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu / static_cast<uint32_t>(k);
    }
    return table;
}

// Computed at compile time, so recipTable points at valid entries before any constructor runs.
constinit std::array<uint32_t, kRecipTableSize> gInitialRecipTable = makeRecipTable();
// Owns the larger table once reserveRecipTable has outgrown the initial one.
std::vector<uint32_t> gRecipBlock;

}  // namespace

// Both tables are halves of one array, so a frame row index past the capacity would land in the
// depth rows.
uint8_t** frameRows = gRows;
uint8_t** depthRows = gRows + kFrameRowCapacity;
const int32_t frameRowCapacity = kFrameRowCapacity;

int32_t redShift = 0;
int32_t redScale = 0;
int32_t redLoss = 0;
int32_t greenShift = 0;
int32_t greenScale = 0;
int32_t greenLoss = 0;
int32_t blueShift = 0;
int32_t blueScale = 0;
int32_t blueLoss = 0;

uint8_t vgaPalette[256 * 3] = {};
uint16_t paletteTo16[256] = {};
uint32_t paletteTo32[256] = {};

// All four edges are inclusive, so the initial zeros admit just the pixel (0, 0).
int32_t clipLeft = 0;
int32_t clipTop = 0;
int32_t clipRight = 0;
int32_t clipBottom = 0;

int32_t currentColorIndex = 0;

float paletteBrightness[256] = {};
uint8_t quickMap[kQuickMapSize] = {};
uint32_t* recipTable = gInitialRecipTable.data();
int32_t gRecipTableSize = kRecipTableSize;

namespace {

constexpr int32_t kPaletteFileBytes = 256 * 3;
// One over the square root of three, which scales the length of white (255, 255, 255) to 255.
constexpr double kBrightnessScale = 0.57735027;
constexpr int32_t kMaxClipRounds = 100;

// Where a colour channel sits in a pixel: shift is its lowest bit, scale the factor from its range
// up to 255, and loss the number of bits dropped from an 8-bit value.
struct SChannel {
    int32_t shift;
    int32_t scale;
    int32_t loss;
};

// Derives the layout from a mask whose set bits are contiguous. For 0xF800 the shift is 11, the
// field's maximum 31, the scale 255 / 31 = 8 and the loss 3.
SChannel channelOf(const uint32_t mask) {
    SChannel channel{0, 0, 32};
    // An empty mask has no lowest bit for the loop below to find. It keeps scale 0 and loss 32.
    if (mask == 0) {
        return channel;
    }
    while (((mask >> channel.shift) & 1) == 0) {
        ++channel.shift;
    }
    channel.scale = static_cast<int32_t>(255u / (mask >> channel.shift));
    // A field wider than 8 bits gives scale 0 and so keeps the loss of 32.
    if (channel.scale > 0) {
        channel.loss = 0;
        for (int32_t halves = channel.scale; halves > 1; halves /= 2) {
            ++channel.loss;
        }
    }
    return channel;
}

// Must use the same formula as makeRecipTable, since init2d writes over the entries that were
// computed at compile time.
void fillRecipTable(uint32_t* const table, const int32_t first, const int32_t end) {
    for (int32_t k = first; k < end; ++k) {
        table[k] = k == 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu / static_cast<uint32_t>(k);
    }
}

bool insideClip(const int32_t x, const int32_t y) {
    return x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
}

// The line itself, end points included; both lie inside the frame.
void traceLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Ordering the ends by y means y can only grow, and step alone carries the horizontal
    // direction.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const uint32_t pixel = framePixel(currentColorIndex);
    const int32_t dy = y1 - y0;
    const int32_t n = x1 > x0 ? x1 - x0 : x0 - x1;
    const int32_t step = x1 < x0 ? -1 : 1;
    int32_t x = x0;
    int32_t y = y0;
    // Walks the longer axis one pixel at a time and moves along the other when the error turns
    // positive. A line from (0, 0) to (4, 2) stores (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
    if (n > dy) {
        int32_t e = 2 * dy - n;
        for (int32_t i = 0; i <= n; ++i) {
            storeFramePixel(x, y, pixel);
            if (e > 0) {
                y += 1;
                e -= n;
            }
            x += step;
            e += dy;
        }
    } else {
        // The same walk with y as the longer axis. Exact diagonals and single points also come
        // here; a single point runs the loop once.
        int32_t e = 2 * n - dy;
        for (int32_t i = 0; i <= dy; ++i) {
            storeFramePixel(x, y, pixel);
            if (e > 0) {
                x += step;
                e -= dy;
            }
            y += 1;
            e += n;
        }
    }
}

// The point of the line (x0, y0)-(x1, y1) where the coordinate along one axis reaches the edge,
// in 16.16 fixed point: the other coordinate of that point.
int32_t crossing(const int64_t from, const int64_t to, const int64_t otherFrom, const int64_t otherTo,
                 const int64_t edge) {
    // The fraction of the way to the edge, with 65536 as the whole. Callers pass ends on different
    // sides of the edge, so the divisor is not zero, and 64 bits hold the products. Rounding is
    // downwards: from 0 to 10 with the edge at 4 and the other axis from 0 to 100, t is 26214 and
    // the result 39.
    const int64_t t = (edge - from) * 65536 / (to - from);
    return static_cast<int32_t>(otherFrom + ((t * (otherTo - otherFrom)) >> 16));
}

// Pixels stored 32 bytes at a time, so that the stores are wide without relying on the compiler
// to vectorise the loop.
template <typename Pixel>
void fillPixels(uint8_t* out, int32_t count, const Pixel pixel) {
    // A block is 16 pixels at 16 bits or 8 at 32 bits. Twenty-one 32-bit pixels take two blocks
    // and a tail of five.
    constexpr int32_t kBlockPixels = 32 / static_cast<int32_t>(sizeof(Pixel));
    Pixel block[kBlockPixels];
    std::fill_n(block, kBlockPixels, pixel);
    for (; count >= kBlockPixels; count -= kBlockPixels) {
        std::memcpy(out, block, sizeof(block));
        out += sizeof(block);
    }
    std::memcpy(out, block, static_cast<size_t>(count) * sizeof(Pixel));
}

// Expects a run already clipped to the row. Any depth other than 8 or 16 is written as 32 bits,
// which is why hLine checks the depth first.
void fillRun(uint8_t* const row, const int32_t first, const int32_t count, const int32_t colorIndex) {
    const uint32_t pixel = framePixel(colorIndex);
    if (bitsPerPixel == 8) {
        std::memset(row + first, static_cast<int>(pixel), static_cast<size_t>(count));
    } else if (bitsPerPixel == 16) {
        fillPixels(row + static_cast<size_t>(first) * 2, count, static_cast<uint16_t>(pixel));
    } else {
        fillPixels(row + static_cast<size_t>(first) * 4, count, pixel);
    }
}

// Clears typed keys, mouse motion and the held-key table together, so no earlier input remains in
// any of them.
void clearKeyboardState() {
    clearTypedKeys();
    clearMouseMotion();
    std::memset(keyDownTable, 0, sizeof(keyDownTable));
}

bool isDrawableDepth() {
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 32;
}

void readPalette() {
    CInStreamFile in;
    // A missing palette is fatal, whereas a missing quick map is simply rebuilt, because it can be
    // computed from the palette.
    if (in.open("art", "vga.act", 1) == 0) {
        FATAL_ERROR("Unable to open VGA palette");
    }
    // A short file fills only the entries it holds.
    in.read(vgaPalette, kPaletteFileBytes);
    in.close();
}

bool readQuickMap() {
    CInStreamFile in;
    if (in.open("fog", "vga.map", 1) == 0) {
        return false;
    }
    // A truncated map would leave cells without a colour: it is built again instead.
    const bool complete = in.read(quickMap, kQuickMapSize) == kQuickMapSize;
    in.close();
    return complete;
}

void writeQuickMap() {
    COutStreamFile out;
    if (out.open("fog", "vga.map", "wb") == 0) {
        FATAL_ERROR("Unable to write quick map!");
    }
    out.write(quickMap, kQuickMapSize);
    if (out.close() == 0) {
        FATAL_ERROR("Unable to write quick map!");
    }
}

// Has to run after the palette is read and before closestPaletteIndex, which compares against this
// table.
void computePaletteBrightness() {
    for (int32_t i = 0; i < 256; ++i) {
        const double r = vgaPalette[i * 3];
        const double g = vgaPalette[i * 3 + 1];
        const double b = vgaPalette[i * 3 + 2];
        paletteBrightness[i] = static_cast<float>(kBrightnessScale * std::sqrt(r * r + g * g + b * b));
    }
}

}  // namespace

uint32_t framePixel(const int32_t colorIndex) {
    // Wraps any index into the palette: 256 becomes 0 and -1 becomes 255.
    const int32_t index = colorIndex & 255;
    if (bitsPerPixel == 8) {
        return static_cast<uint32_t>(index);
    }
    if (bitsPerPixel == 16) {
        return paletteTo16[index];
    }
    return paletteTo32[index];
}

// Does no bounds check: x and y must already lie inside the frame, and pixel must come from
// framePixel at the current depth.
void storeFramePixel(const int32_t x, const int32_t y, const uint32_t pixel) {
    uint8_t* const row = frameRows[y];
    if (bitsPerPixel == 8) {
        row[x] = static_cast<uint8_t>(pixel);
    } else if (bitsPerPixel == 16) {
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(pixel);
    } else {
        reinterpret_cast<uint32_t*>(row)[x] = pixel;
    }
}

// Only ever grows the table. The new one is filled completely before recipTable moves to it, and a
// block from an earlier growth is freed on return, so callers must read recipTable again instead
// of keeping a copy.
void reserveRecipTable(const int32_t entries) {
    if (entries <= gRecipTableSize) {
        return;
    }
    std::vector<uint32_t> table(static_cast<size_t>(entries));
    fillRecipTable(table.data(), 0, entries);
    gRecipBlock.swap(table);
    recipTable = gRecipBlock.data();
    gRecipTableSize = entries;
}

void setPixelFormatMasks(const uint32_t redMask, const uint32_t greenMask, const uint32_t blueMask) {
    const SChannel red = channelOf(redMask);
    const SChannel green = channelOf(greenMask);
    const SChannel blue = channelOf(blueMask);
    redShift = red.shift;
    redScale = red.scale;
    redLoss = red.loss;
    greenShift = green.shift;
    greenScale = green.scale;
    greenLoss = green.loss;
    blueShift = blue.shift;
    blueScale = blue.scale;
    blueLoss = blue.loss;
    // Called last so that the lookups are refreshed with all nine channel values in place.
    updatePaletteLookup();
}

void putPixel(const int32_t x, const int32_t y) {
    if (!insideClip(x, y)) {
        return;
    }
    storeFramePixel(x, y, framePixel(currentColorIndex));
}

void drawLine(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    // If both ends are inside the rectangle, so is everything between them, and the line needs no
    // clipping.
    if (!insideClip(x0, y0) || !insideClip(x1, y1)) {
        drawClippedLine(x0, y0, x1, y1);
        return;
    }
    traceLine(x0, y0, x1, y1);
}

// Sets one bit for each edge the point lies beyond; 0 means inside, with the edges counted as
// inside. In a rectangle from (0, 0) to (639, 479) the point (700, 500) gets 1 + 4 = 5.
int32_t lineOutCode(const int32_t x, const int32_t y, const int32_t left, const int32_t top, const int32_t right,
                    const int32_t bottom) {
    int32_t code = 0;
    if (y > bottom) {
        code |= 1;
    }
    if (y < top) {
        code |= 2;
    }
    if (x > right) {
        code |= 4;
    }
    if (x < left) {
        code |= 8;
    }
    return code;
}

void drawClippedLine(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    drawLineInRect(x0, y0, x1, y1, clipLeft, clipTop, clipRight, clipBottom);
}

void drawLineInRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    // The rectangle is held inside the frame, so the clipped line is drawn as it stands.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screenWidth - 1);
    // Also limited by the row table, which may hold fewer rows than the screen has.
    bottom = std::min(bottom, std::min(screenHeight, frameRowCapacity) - 1);
    if (right < left || bottom < top) {
        return;
    }
    int32_t code0 = lineOutCode(x0, y0, left, top, right, bottom);
    int32_t code1 = lineOutCode(x1, y1, left, top, right, bottom);
    // Each round moves one outside end to one edge it lies beyond, then classifies it again. An
    // end past a corner can need two rounds.
    for (int32_t round = 0; round < kMaxClipRounds; ++round) {
        if (code0 == 0 && code1 == 0) {
            traceLine(x0, y0, x1, y1);
            return;
        }
        // A shared bit means both ends lie beyond the same edge, so nothing is visible. Passing
        // this test also guarantees that the ends differ along the axis that crossing divides by.
        if ((code0 & code1) != 0) {
            return;
        }
        const bool moveFirst = code0 != 0;
        const int32_t code = moveFirst ? code0 : code1;
        int32_t x = 0;
        int32_t y = 0;
        if ((code & 1) != 0) {
            y = bottom;
            x = crossing(y0, y1, x0, x1, bottom);
        } else if ((code & 2) != 0) {
            y = top;
            x = crossing(y0, y1, x0, x1, top);
        } else if ((code & 4) != 0) {
            x = right;
            y = crossing(x0, x1, y0, y1, right);
        } else {
            // With a left edge at 0, the line from (-10, 0) to (10, 20) is cut halfway, and its
            // first end becomes (0, 10).
            x = left;
            y = crossing(x0, x1, y0, y1, left);
        }
        if (moveFirst) {
            x0 = x;
            y0 = y;
            code0 = lineOutCode(x0, y0, left, top, right, bottom);
        } else {
            x1 = x;
            y1 = y;
            code1 = lineOutCode(x1, y1, left, top, right, bottom);
        }
    }
    FATAL_ERROR("2d line clipping exceeded max iterations");
}

// Draws in the current colour with both ends included. The ends must come in ascending order; a
// reversed pair draws nothing.
void hLine(int32_t x0, const int32_t y, int32_t x1) {
    if (y < clipTop || y > clipBottom) {
        return;
    }
    x0 = std::max(x0, clipLeft);
    x1 = std::min(x1, clipRight);
    if (x1 < x0) {
        return;
    }
    if (!isDrawableDepth()) {
        FATAL_ERROR("hLine - invalid bitsPerPixel");
    }
    fillRun(frameRows[y], x0, x1 - x0 + 1, currentColorIndex);
}

// The vertical counterpart of hLine, with the same order rule. Neighbouring pixels lie in
// different rows, so they are stored one by one.
void vLine(const int32_t x, int32_t y0, int32_t y1) {
    if (x < clipLeft || x > clipRight) {
        return;
    }
    y0 = std::max(y0, clipTop);
    y1 = std::min(y1, clipBottom);
    if (y1 < y0) {
        return;
    }
    if (!isDrawableDepth()) {
        FATAL_ERROR("vLine - invalid bitsPerPixel");
    }
    // Looked up once, as the colour is the same for the whole column.
    const uint32_t pixel = framePixel(currentColorIndex);
    for (int32_t y = y0; y <= y1; ++y) {
        storeFramePixel(x, y, pixel);
    }
}

// The edges lie on the given coordinates, unlike the border of fillRectWithBorder2d. Corners are
// stored twice with the same pixel.
void outlineRect2d(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    hLine(x0, y0, x1);
    hLine(x0, y1, x1);
    vLine(x0, y0, y1);
    vLine(x1, y0, y1);
}

void fillRect2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const int32_t colorIndex) {
    x0 = std::max(x0, clipLeft);
    x1 = std::min(x1, clipRight);
    y0 = std::max(y0, clipTop);
    y1 = std::min(y1, clipBottom);
    if (x1 < x0 || y1 < y0) {
        return;
    }
    // hLine takes its colour from the global, so the fill colour is put there for the loop and the
    // caller's colour restored afterwards.
    const int32_t saved = currentColorIndex;
    currentColorIndex = colorIndex;
    for (int32_t y = y0; y <= y1; ++y) {
        hLine(x0, y, x1);
    }
    currentColorIndex = saved;
}

void fillRectWithBorder2d(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1,
                          const int32_t fillIndex, const int32_t borderIndex) {
    const int32_t saved = currentColorIndex;
    fillRect2d(x0, y0, x1, y1, fillIndex);
    currentColorIndex = borderIndex;
    // The border lies one pixel outside the filled area: a fill from 10 to 20 gets its border at 9
    // and 21. It is clipped separately, so it can show even where the fill does not.
    hLine(x0 - 1, y0 - 1, x1 + 1);
    hLine(x0 - 1, y1 + 1, x1 + 1);
    vLine(x0 - 1, y0 - 1, y1 + 1);
    vLine(x1 + 1, y0 - 1, y1 + 1);
    currentColorIndex = saved;
}

// Searches the palette from first to last, inclusive, for the smallest weighted distance. Green
// differences weigh most, and a brightness term is added to the three channels. On a tie the lower
// index wins, and an empty range returns first.
int32_t closestPaletteIndex(const int32_t r, const int32_t g, const int32_t b, const int32_t first,
                            const int32_t last) {
    const float brightness = static_cast<float>(std::sqrt(static_cast<double>(r * r + g * g + b * b)) * kBrightnessScale);
    float best = 1e30f;
    int32_t bestIndex = first;
    for (int32_t i = std::max(first, 0); i <= std::min(last, 255); ++i) {
        const uint8_t* const entry = &vgaPalette[i * 3];
        const float dr = static_cast<float>(r - entry[0]);
        const float dg = static_cast<float>(g - entry[1]);
        const float db = static_cast<float>(b - entry[2]);
        // Relies on computePaletteBrightness having run for the current palette.
        const float dl = brightness - paletteBrightness[i];
        const float d = 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db + 0.15f * dl * dl;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Fills 32 steps per channel with blue changing fastest, so a colour's cell is (r / 8) * 1024 + (g
// / 8) * 32 + b / 8. For (8, 16, 24) that is 1024 + 64 + 3 = 1091. Each cell is matched by its
// darkest corner.
void rebuildQuickMap() {
    computePaletteBrightness();
    size_t cell = 0;
    for (int32_t r = 0; r < 256; r += 8) {
        for (int32_t g = 0; g < 256; g += 8) {
            for (int32_t b = 0; b < 256; b += 8) {
                quickMap[cell++] =
                    static_cast<uint8_t>(closestPaletteIndex(r, g, b, kQuickMapFirstIndex, kQuickMapLastIndex));
            }
        }
    }
    // The black cell gets index 0 whatever the search found.
    quickMap[0] = 0;
}

void flushKeyboard() {
    clearKeyboardState();
    // Keys still arriving from before are dropped until the clock's upper half moves on.
    const int64_t first = getTicks() >> 16;
    // Blocks for up to 65536 ticks, depending on how far the clock is into its current span. The
    // short sleep keeps the wait from spinning.
    while ((getTicks() >> 16) == first) {
        clearTypedKeys();
        plat::clock::sleepFor(0.001);
    }
    // Drops mouse motion and held keys gathered during the wait, which the loop does not clear.
    clearKeyboardState();
}

void init2d() {
    debugPrint("init2d {\n");
    // Everything computed below from colours depends on this palette.
    readPalette();
    bitsPerPixel = 32;
    bindRendererToMainWindow();
    // The brightness table serves closestPaletteIndex also when the map comes from its file.
    computePaletteBrightness();
    // A rebuilt map is saved, so the next start can load it instead of searching the palette for
    // all 32768 cells.
    if (!readQuickMap()) {
        rebuildQuickMap();
        writeQuickMap();
    }
    fillRecipTable(recipTable, 0, gRecipTableSize);
    debugPrint("} init2d\n");
}

void kill2d() {
    releaseVideo();
}
