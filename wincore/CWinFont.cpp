// Text drawn with the operating system's fonts.
#include "wincore/CWinFont.h"

#include "engine/2d.h"
#include "platform/fontRaster.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cstring>

// Measures and draws text with an operating system face by way of a private bitmap. Drawing copies
// the string into a member, measures it, renders it black on the key colour, then moves the ink
// into the frame's rows or hands it to the back end as one block. A bitmap must exist first:
// drawText makes one, drawTextDirect only tests for it. The bitmap, the mask and the size fields
// describe one buffer, so they are replaced and released together. The text encoding is chosen
// once, at construction, from gMessagesDoubleByte.
CWinFont::CWinFont(const char* const faceName, const int32_t pixelHeight, const int32_t rowOffsetValue,
                   const int32_t extraHeightValue)
    : rowOffset(rowOffsetValue), extraHeight(extraHeightValue) {
    const plat::font::TextEncoding encoding = gMessagesDoubleByte != 0 ? plat::font::TextEncoding::CodePage932
                                                                       : plat::font::TextEncoding::Windows1252;
    font = plat::font::OsFont::open(faceName, pixelHeight, encoding);
}

CWinFont::~CWinFont() {
    freeBuffer();
}

int32_t CWinFont::spareQuery(const int32_t /*character*/) {
    return 0;
}

void CWinFont::freeBuffer() {
    bitmap.clear();
    // clear alone would keep the capacity; this asks for the memory to be given back.
    bitmap.shrink_to_fit();
    inkMask.clear();
    inkMask.shrink_to_fit();
    // pixels points into bitmap, and null is what marks that no buffer exists.
    pixels = nullptr;
    bufferWidth = 0;
    bufferHeight = 0;
    bufferBitsPerPixel = 0;
}

int32_t CWinFont::ensureBuffer(int32_t width, int32_t height) {
    if (width <= 0) {
        width = screenWidth;
    }
    if (height <= 0) {
        height = kWinFontDefaultRows;
    }
    // A larger bitmap is kept, but a change of depth forces a new one. When either side is too
    // small, both sizes come from the request: with 800 x 100 in place, asking for 900 x 50 makes
    // 900 x 50.
    if (pixels != nullptr && bufferWidth >= width && bufferHeight >= height && bufferBitsPerPixel == bitsPerPixel) {
        return 1;
    }
    // Released before the checks below, so a failure leaves no bitmap of the old size or depth
    // behind.
    freeBuffer();
    // The bitmap holds 16-bit or 32-bit pixels only, and the face is drawn into it.
    if (font == nullptr || width <= 0 || (bitsPerPixel != 16 && bitsPerPixel != 32)) {
        return 0;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Zero is black, not the key colour, so a fresh bitmap counts as ink until renderToBitmap
    // paints it.
    bitmap.assign(count * static_cast<size_t>(bitsPerPixel / 8), 0);
    // One mask byte for each pixel, whatever the depth.
    inkMask.assign(count, 0);
    pixels = bitmap.data();
    bufferWidth = width;
    bufferHeight = height;
    bufferBitsPerPixel = bitsPerPixel;
    return 1;
}

int32_t CWinFont::getTextWidth(const char* const measured) {
    if (ensureBuffer(0, 0) == 0) {
        return 0;
    }
    return font->textWidth(measured);
}

int32_t CWinFont::getTextHeight(const char* const /*measured*/) {
    if (ensureBuffer(0, 0) == 0) {
        return 0;
    }
    // An ascent of 12, a descent of 4, a row offset of 2 and an extra height of 1 give 19.
    return font->ascent() + font->descent() + rowOffset + extraHeight;
}

bool CWinFont::isInk(const int32_t x, const int32_t y) const {
    // Rows lie bufferWidth pixels apart however narrow the text is: in a bitmap 640 wide, (3, 2)
    // is pixel 1283, at byte 5132 when pixels take 4 bytes.
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(bufferWidth) + static_cast<size_t>(x);
    if (bufferBitsPerPixel == 32) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, pixels + index * 4, 4);
        return pixel != kWinFontKey32;
    }
    uint16_t pixel = 0;
    std::memcpy(&pixel, pixels + index * 2, 2);
    return pixel != kWinFontKey16;
}

// The text in black on the key colour over the width x height area at the bitmap's top-left.
void CWinFont::renderToBitmap(const int32_t width, const int32_t height) {
    for (int32_t row = 0; row < height; ++row) {
        // Clears the mask, which still holds the previous text's ink.
        std::fill_n(&inkMask[static_cast<size_t>(row) * bufferWidth], width, 0);
    }
    font->drawText(text, inkMask.data(), width, height, static_cast<size_t>(bufferWidth));
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const size_t index = static_cast<size_t>(row) * bufferWidth + column;
            const bool ink = inkMask[index] != 0;
            if (bufferBitsPerPixel == 32) {
                // Ink is 0, which differs from both key colours, so isInk can tell it apart.
                const uint32_t pixel = ink ? 0 : kWinFontKey32;
                std::memcpy(pixels + index * 4, &pixel, 4);
            } else {
                const uint16_t pixel = ink ? 0 : kWinFontKey16;
                std::memcpy(pixels + index * 2, &pixel, 2);
            }
        }
    }
}

int32_t CWinFont::drawText(const char* const drawn, const int32_t x, const int32_t y, const uint32_t packedColour,
                           const int32_t /*value*/) {
    if (ensureBuffer(0, 0) == 0) {
        return 0;
    }
    return drawTextDirect(drawn, x, y, packedColour);
}

int32_t CWinFont::drawTextDirect(const char* const drawn, const int32_t x, const int32_t y,
                                 const uint32_t packedColour) {
    // A bitmap of another depth than the frame's would write pixels of the wrong size.
    if (pixels == nullptr || font == nullptr || bufferBitsPerPixel != bitsPerPixel) {
        return 0;
    }
    // Measuring and rendering both use this copy, so they see the same characters.
    copyScreenText(text, sizeof(text), drawn, std::strlen(drawn));
    // Measuring runs ensureBuffer(0, 0), which can replace a smaller bitmap, so the buffer's sizes
    // are read only after it.
    textWidth = getTextWidth(text);
    textHeight = getTextHeight(text);
    // At x = 600 on a screen 640 wide, at most 40 columns remain. A negative x raises that limit
    // above the screen's width, and firstColumn below then skips the hidden part.
    const int32_t copyWidth = std::min({textWidth, bufferWidth, screenWidth - x});
    const int32_t copyHeight = std::min({textHeight, bufferHeight, screenHeight - y});
    if (copyWidth <= 0 || copyHeight <= 0 || frameRows == nullptr) {
        return 0;
    }
    // The whole copied area is painted, so no ink of an earlier text is left in it.
    renderToBitmap(copyWidth, copyHeight);
    // Columns left of the frame are skipped as well as those right of it.
    const int32_t firstColumn = std::max(0, -x);
    if (hardwareActive != 0 && APIDLLdrawPixels != nullptr) {
        drawThroughBackEnd(x, y, firstColumn, copyWidth, copyHeight, packedColour);
        return 0;
    }
    for (int32_t i = 0; i < copyHeight; ++i) {
        // rowOffset is added here and not in the bitmap, so the clipping of copyHeight does not
        // cover it and each row needs its own bounds test.
        const int32_t row = y + i + rowOffset;
        if (row < 0 || row >= screenHeight || row >= frameRowCapacity || frameRows[row] == nullptr) {
            continue;
        }
        uint8_t* const destination = frameRows[row];
        for (int32_t j = firstColumn; j < copyWidth; ++j) {
            if (!isInk(j, i)) {
                continue;
            }
            if (bufferBitsPerPixel == 32) {
                // The depth test at the top of the method makes this pixel size match the frame's.
                reinterpret_cast<uint32_t*>(destination)[x + j] = packedColour;
            } else {
                reinterpret_cast<uint16_t*>(destination)[x + j] = static_cast<uint16_t>(packedColour);
            }
        }
    }
    // 0 comes back on every path, so the result does not tell whether anything was drawn.
    return 0;
}

void CWinFont::drawThroughBackEnd(const int32_t x, const int32_t y, const int32_t firstColumn, const int32_t width,
                                  const int32_t height, const uint32_t packedColour) {
    // A text 50 wide at x = -60 has firstColumn 60, which leaves -10 columns and nothing to send.
    const int32_t columns = width - firstColumn;
    if (columns <= 0) {
        return;
    }
    const bool wide = bufferBitsPerPixel == 32;
    const int32_t bytes = wide ? 4 : 2;
    // A text in the key colour itself moves one step of blue away, so that it still shows.
    const uint32_t key = wide ? kDrawPixelsKey32 : kDrawPixelsKey16;
    // The top byte of a 32-bit colour is dropped, so it plays no part in the comparison with the
    // key.
    const uint32_t mask = wide ? 0x00FFFFFFu : 0xFFFFu;
    const uint32_t ink = (packedColour & mask) == key ? (packedColour ^ 1u) & mask : packedColour & mask;
    // Old contents need no clearing, as the loops write every pixel of the block.
    pixelBlock.resize(static_cast<size_t>(columns) * static_cast<size_t>(height) * static_cast<size_t>(bytes));
    for (int32_t i = 0; i < height; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const uint32_t value = isInk(firstColumn + j, i) ? ink : key;
            // Rows are packed without padding: with 3 columns of 2 bytes, column 1 of row 2 starts
            // at byte (2 * 3 + 1) * 2 = 14.
            uint8_t* const pixel = &pixelBlock[(static_cast<size_t>(i) * columns + j) * bytes];
            if (wide) {
                std::memcpy(pixel, &value, 4);
            } else {
                const uint16_t narrow = static_cast<uint16_t>(value);
                std::memcpy(pixel, &narrow, 2);
            }
        }
    }
    // x moves right by the skipped columns, so the block's first column lands on the frame's left
    // edge when x is negative.
    APIDLLdrawPixels(x + firstColumn, y + rowOffset, columns, height, pixelBlock.data(), columns * bytes,
                     bufferBitsPerPixel);
}
