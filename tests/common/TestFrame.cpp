// A small guarded frame buffer in memory in place of the window's.
#include "TestFrame.h"

#include "engine/2d.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Points the engine's global frame description at buffers owned by the object, and puts the saved
// rows, size, depth and clip rectangle back on destruction. Drawing code writes through the row
// tables, while the accessors here compute the same addresses themselves, past the leading guard
// bytes. The picture compares stored pixels with the fill value and with palettePixel, which
// follows the current global depth. Because the state is global, frames that overlap in life must
// end in reverse order of creation.
constexpr size_t kGuardBytes = 64;

bool allGuard(const uint8_t* const bytes, const size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] != TestFrame::kUntouched) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The initialisers copy the globals before the body overwrites them. The parameter is called bits
// so that bitsPerPixel in the list still means the global. Depth rounds up to whole bytes: 15 and
// 16 bits both give 2.
TestFrame::TestFrame(const int32_t width, const int32_t height, const int32_t bits)
    : mWidth(width),
      mHeight(height),
      mBytesPerPixel((bits + 7) / 8),
      mScreenWidth(screenWidth),
      mScreenHeight(screenHeight),
      mBitsPerPixel(bitsPerPixel),
      mClip{clipLeft, clipTop, clipRight, clipBottom} {
    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * mBytesPerPixel;
    const size_t depthBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The row tables hold pointers into these vectors, so neither may be resized afterwards. An 8
    // x 4 frame at 16 bits takes 64 bytes plus 128 of guard.
    mFrame.assign(frameBytes + 2 * kGuardBytes, kUntouched);
    mDepth.assign(depthBytes + 2 * kGuardBytes, kUntouched);
    // The destructor reads the second half as depth rows, so this copy relies on the depth table
    // directly following the frame table.
    mRows.assign(frameRows, frameRows + frameRowCapacity * 2);
    // A failed EXPECT does not stop the constructor, so the loop below also limits itself to the
    // table size.
    EXPECT_LE(height, frameRowCapacity) << "a test frame taller than the row tables";
    for (int32_t y = 0; y < height && y < frameRowCapacity; ++y) {
        frameRows[y] = mFrame.data() + kGuardBytes + static_cast<size_t>(y) * width * mBytesPerPixel;
        depthRows[y] = mDepth.data() + kGuardBytes + static_cast<size_t>(y) * width * 4;
    }
    screenWidth = width;
    screenHeight = height;
    bitsPerPixel = bits;
    clipLeft = 0;
    clipTop = 0;
    // Clip edges are inclusive, hence the last column and row.
    clipRight = width - 1;
    clipBottom = height - 1;
    for (int32_t i = 0; i < 256; ++i) {
        // The casts keep the low byte: entry 33 is (264, 123, 528), stored as (8, 123, 16).
        vgaPalette[i * 3] = static_cast<uint8_t>(8 * i);
        vgaPalette[i * 3 + 1] = static_cast<uint8_t>(255 - 4 * i);
        vgaPalette[i * 3 + 2] = static_cast<uint8_t>(16 * i);
    }
    // At 8 bits no masks are set, as the pixel is the palette index itself.
    if (bits == 16) {
        setPixelFormatMasks(0xF800, 0x07E0, 0x001F);
    } else if (bits == 32) {
        setPixelFormatMasks(0xFF0000, 0x00FF00, 0x0000FF);
    }
}

TestFrame::~TestFrame() {
    const size_t half = mRows.size() / 2;
    for (size_t y = 0; y < half && y < static_cast<size_t>(frameRowCapacity); ++y) {
        frameRows[y] = mRows[y];
        depthRows[y] = mRows[half + y];
    }
    screenWidth = mScreenWidth;
    screenHeight = mScreenHeight;
    bitsPerPixel = mBitsPerPixel;
    clipLeft = mClip[0];
    clipTop = mClip[1];
    clipRight = mClip[2];
    clipBottom = mClip[3];
}

uint32_t TestFrame::pixel(const int32_t x, const int32_t y) const {
    const uint8_t* const p =
        mFrame.data() + kGuardBytes + (static_cast<size_t>(y) * mWidth + static_cast<size_t>(x)) * mBytesPerPixel;
    // Cleared first because the copy fills just one or two bytes at the lower depths. Coordinates
    // are not checked, so they must lie inside the frame.
    uint32_t value = 0;
    std::memcpy(&value, p, static_cast<size_t>(mBytesPerPixel));
    return value;
}

void TestFrame::setPixel(const int32_t x, const int32_t y, const uint32_t value) {
    uint8_t* const p =
        mFrame.data() + kGuardBytes + (static_cast<size_t>(y) * mWidth + static_cast<size_t>(x)) * mBytesPerPixel;
    std::memcpy(p, &value, static_cast<size_t>(mBytesPerPixel));
}

uint32_t TestFrame::depth(const int32_t x, const int32_t y) const {
    uint32_t value = 0;
    std::memcpy(&value, mDepth.data() + kGuardBytes + (static_cast<size_t>(y) * mWidth + x) * 4, 4);
    return value;
}

bool TestFrame::untouched(const int32_t x, const int32_t y) const {
    const uint8_t* const p =
        mFrame.data() + kGuardBytes + (static_cast<size_t>(y) * mWidth + static_cast<size_t>(x)) * mBytesPerPixel;
    // Every byte must match, so at 16 bits the fill reads as 0xA5A5; drawing that very value also
    // counts as untouched.
    return allGuard(p, static_cast<size_t>(mBytesPerPixel));
}

std::vector<std::string> TestFrame::picture() const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < mHeight; ++y) {
        std::string row;
        for (int32_t x = 0; x < mWidth; ++x) {
            char c = '?';
            if (untouched(x, y)) {
                c = '.';
            } else {
                // The lowest matching index wins, so index 3 shows as 'c'. Index 0 is not tried
                // and shows as '?' at 8 bits.
                for (int32_t index = 1; index <= 26; ++index) {
                    if (pixel(x, y) == palettePixel(index)) {
                        c = static_cast<char>('a' + index - 1);
                        break;
                    }
                }
            }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

bool TestFrame::guardsIntact() const {
    const size_t frameBody = mFrame.size() - 2 * kGuardBytes;
    const size_t depthBody = mDepth.size() - 2 * kGuardBytes;
    return allGuard(mFrame.data(), kGuardBytes) && allGuard(mFrame.data() + kGuardBytes + frameBody, kGuardBytes) &&
           allGuard(mDepth.data(), kGuardBytes) && allGuard(mDepth.data() + kGuardBytes + depthBody, kGuardBytes);
}

uint32_t palettePixel(const int32_t index) {
    if (bitsPerPixel == 8) {
        return static_cast<uint32_t>(index & 255);
    }
    if (bitsPerPixel == 16) {
        return paletteTo16[index & 255];
    }
    // Any depth other than 8 or 16 ends up here.
    return paletteTo32[index & 255];
}
