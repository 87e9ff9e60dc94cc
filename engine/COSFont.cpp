// Fonts the operating system draws, queued during the frame.
#include "engine/COSFont.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"

#include <cstring>

// Queues screen texts during the frame and draws them together at its end through the derived
// class's drawText. add fixes text, scaled position and packed colour at once, so later changes to
// the caller's string or the palette do not alter a queued text. flush lends the back buffer
// around the drawing where needed and empties the queue.
size_t copyScreenText(char* const dest, const size_t size, const char* const text, size_t length) {
    if (size == 0) {
        return 0;
    }
    length = strnlen(text, length);
    size_t copied = 0;
    while (copied < length) {
        const size_t step = isDoubleByteLead(static_cast<uint8_t>(text[copied])) != 0 ? 2 : 1;
        // A pair that would be cut goes as a whole: with a size of 256 and 254 bytes taken, a
        // single byte still fits but a double-byte character does not.
        if (copied + step > length || copied + step > size - 1) {
            break;
        }
        copied += step;
    }
    std::memcpy(dest, text, copied);
    dest[copied] = '\0';
    return copied;
}

COSFont::COSFont() : count(0) {
}

int32_t COSFont::spareQuery(const int32_t /*character*/) {
    return 0;
}

int32_t COSFont::add(const char* const text, const int32_t atX, const int32_t atY, const int32_t colourIndex,
                     const int32_t value) {
    if (count >= kOSFontQueueSize) {
        return 0;
    }
    copyScreenText(texts[count], sizeof(texts[count]), text, std::strlen(text));
    x[count] = static_cast<int32_t>(static_cast<float>(atX) * CMini3D::screenScale);
    y[count] = static_cast<int32_t>(static_cast<float>(atY) * CMini3D::screenScale);
    if (colourIndex < 0) {
        colours[count] = CBitFont::getTrueColorPacked();
    } else {
        const int32_t index = colourIndex & 255;
        const int32_t r = vgaPalette[index * 3];
        const int32_t g = vgaPalette[index * 3 + 1];
        const int32_t b = vgaPalette[index * 3 + 2];
        if (bitsPerPixel == 16) {
            colours[count] = packColor16(r, g, b) & 0xFFFF;
        } else {
            colours[count] = CBitFont::packRGB(r, g, b);
        }
    }
    values[count] = value;
    ++count;
    return 0;
}

void COSFont::flush() {
    // A back end that is active but has no drawPixels must lend its buffer; end2D is called just
    // when begin2D succeeded.
    const bool lendBackBuffer = hardwareActive != 0 && APIDLLdrawPixels == nullptr;
    // Without the lent back buffer the frame rows point nowhere the back end shows.
    const bool drawable = !lendBackBuffer || CMini3D::begin2D() != 0;
    if (drawable) {
        for (int32_t i = 0; i < count; ++i) {
            drawText(texts[i], x[i], y[i], colours[i], values[i]);
        }
    }
    if (lendBackBuffer && drawable) {
        CMini3D::end2D();
    }
    // Emptied even when nothing could be drawn, so old texts do not pile up.
    count = 0;
}
