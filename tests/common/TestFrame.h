#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small frame buffer in memory in place of the window's: the frame-buffer description points at
// it (size, depth, frame and depth rows, the whole frame as clip rectangle) until the object goes.
// Guard bytes around both buffers show writes outside them. Palette entry i is (8i, 255 - 4i, 16i), each modulo 256,
// with its pixels in the frame's format.
class TestFrame {
public:
    static constexpr uint8_t kUntouched = 0xA5;

    TestFrame(int32_t width, int32_t height, int32_t bitsPerPixel);
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;

    // The stored pixel value (byte, 16-bit or 32-bit word).
    uint32_t pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, uint32_t value);
    uint32_t depth(int32_t x, int32_t y) const;
    // A pixel still holds the fill the frame started with.
    bool untouched(int32_t x, int32_t y) const;
    // Rows of the picture: '.' untouched, otherwise the letter of the palette index that the pixel
    // holds in the frame's format ('a' + index - 1 for indices 1..26), '?' for anything else.
    std::vector<std::string> picture() const;
    // No byte around the buffers changed.
    bool guardsIntact() const;

private:
    std::vector<uint8_t> mFrame;
    std::vector<uint8_t> mDepth;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mBytesPerPixel;
    // The description as it was.
    int32_t mScreenWidth;
    int32_t mScreenHeight;
    int32_t mBitsPerPixel;
    int32_t mClip[4];
    std::vector<uint8_t*> mRows;
};

// The pixel of a palette index in the current format (the byte itself at 8 bits).
uint32_t palettePixel(int32_t index);
