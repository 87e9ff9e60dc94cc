// Screen captures saved as RAW files.
#include "engine/screendump.h"

#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "support/COutStreamFile.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The name up to its first "." with ".RAW" in place of the rest; false without a ".".
bool rawNameOf(const char* const name, std::string& out) {
    // A null name counts as empty, so it has no "." and gives false. The first "." decides:
    // "pic.01.tga" becomes "pic.RAW".
    const std::string text = name != nullptr ? name : "";
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        return false;
    }
    out = text.substr(0, dot) + ".RAW";
    return true;
}

// The shifted pixel still carries the channels above this one; the multiplication pushes them past
// bit 7 and the mask drops them, provided the scale widens the channel to exactly 8 bits. With
// shift 5 and scale 4, pixel 0xFFE0 gives 2047, then 8188, and the low byte is 252. A shift
// outside 0 to 31 would be undefined in C++, so it yields 0 instead.
uint8_t channelByte(const uint32_t pixel, const int32_t shift, const int32_t scale) {
    const uint32_t value = shift >= 0 && shift < 32 ? pixel >> shift : 0;
    return static_cast<uint8_t>((value * static_cast<uint32_t>(scale)) & 255);
}

// Depths other than 16 and 32 read one byte per pixel. Neither coordinate is checked, so callers
// must keep both within the frame.
uint32_t framePixel(const int32_t x, const int32_t y) {
    const uint8_t* const row = frameRows[y];
    if (bitsPerPixel == 16) {
        return reinterpret_cast<const uint16_t*>(row)[x];
    }
    if (bitsPerPixel == 32) {
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    return row[x];
}

// Writes bare red, green, blue bytes, top row first, with no header, so whoever reads the file
// must know the dimensions. The routine name serves only the fatal messages.
void saveScreenRawAt(const char* const name, const char* const routine) {
    std::string rawName;
    if (!rawNameOf(name, rawName)) {
        FATAL_ERROR("%s - No ext found", routine);
    }
    COutStreamFile out;
    if (out.openPath(rawName.c_str(), "wb") == 0) {
        FATAL_ERROR("%s - Unable to open output", routine);
    }
    const int32_t rows = std::min(screenHeight, frameRowCapacity);
    // A negative width converted to size_t would ask for an enormous buffer, hence the floor of 0.
    std::vector<uint8_t> line(static_cast<size_t>(std::max(screenWidth, 0)) * 3);
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < screenWidth; ++x) {
            const uint32_t p = framePixel(x, y);
            uint8_t* const rgb = &line[static_cast<size_t>(x) * 3];
            rgb[0] = channelByte(p, redShift, redScale);
            rgb[1] = channelByte(p, greenShift, greenScale);
            rgb[2] = channelByte(p, blueShift, blueScale);
        }
        out.write(line.data(), static_cast<int32_t>(line.size()));
    }
    out.close();
}

// A box's channel sum over its pixel count; boxes of fewer than 2^24 pixels divide in 32 bits,
// which is several times faster.
uint32_t channelMean(const uint64_t sum, const uint64_t count) {
    // Below 2^24 pixels the sum is at most 255 * 16777215 = 4278189825, which still fits 32 bits.
    // The count must not be 0.
    if (count < (1u << 24)) {
        return static_cast<uint32_t>(sum) / static_cast<uint32_t>(count);
    }
    return static_cast<uint32_t>(sum / count);
}

// The pixel format read once, so that a row converts without reloading the globals per pixel.
struct SPixelFormat {
    // These initialisers copy the globals when an object is created, so one kept across a change
    // of pixel format would convert wrongly.
    int32_t bits = bitsPerPixel;
    int32_t shifts[3] = {redShift, greenShift, blueShift};
    int32_t scales[3] = {redScale, greenScale, blueScale};

    uint32_t toRGB(const uint32_t p) const {
        // At 8 bits the pixel is an index into three-byte palette entries: pixel 2 reads bytes 6
        // to 8. The palette is read live, not copied with the format.
        if (bits == 8) {
            const uint8_t* const entry = &vgaPalette[(p & 255) * 3];
            return static_cast<uint32_t>(entry[0]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[2];
        }
        return static_cast<uint32_t>(channelByte(p, shifts[0], scales[0])) << 16 |
               static_cast<uint32_t>(channelByte(p, shifts[1], scales[1])) << 8 |
               channelByte(p, shifts[2], scales[2]);
    }
};

// Row y of the frame as 0x00RRGGBB values.
void readScreenRow(const SPixelFormat& format, const int32_t y, uint32_t* const out, const int32_t width) {
    const uint8_t* const row = frameRows[y];
    for (int32_t x = 0; x < width; ++x) {
        uint32_t p = row[x];
        if (format.bits == 16) {
            p = reinterpret_cast<const uint16_t*>(row)[x];
        } else if (format.bits == 32) {
            p = reinterpret_cast<const uint32_t*>(row)[x];
        }
        out[x] = format.toRGB(p);
    }
}

}  // namespace

// Shares its whole body with saveScreenRaw32: the current depth decides how pixels are read, and
// only the name in fatal messages differs.
void saveScreenRaw16(const char* const name) {
    saveScreenRawAt(name, "saveScreenRaw16");
}

void saveScreenRaw32(const char* const name) {
    saveScreenRawAt(name, "saveScreenRaw32");
}

// At any other depth nothing is written and no error is raised.
void saveScreenRaw(const char* const name) {
    if (bitsPerPixel == 16) {
        saveScreenRaw16(name);
    } else if (bitsPerPixel == 32) {
        saveScreenRaw32(name);
    }
}

uint32_t readScreenPixel(const int32_t x, const int32_t y) {
    return SPixelFormat{}.toRGB(framePixel(x, y));
}

// Resamples the frame to the image's size, giving each image pixel the mean of the box of frame
// pixels it covers. An empty image or frame leaves the image untouched.
void captureScreen(CImageFile& image) {
    const int64_t frameWidth = screenWidth;
    const int64_t frameHeight = std::min(screenHeight, frameRowCapacity);
    if (image.width <= 0 || image.height <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        return;
    }
    // Each box is at least one pixel, so a capture larger than the frame repeats pixels.
    std::vector<int32_t> lefts(static_cast<size_t>(image.width));
    std::vector<int32_t> rights(static_cast<size_t>(image.width));
    for (int64_t x = 0; x < image.width; ++x) {
        // From 640 columns to 320, x = 1 covers columns 2 and 3; to 1280, x = 2 and x = 3 both
        // cover column 1 alone. As left stays below the frame width, left + 1 cannot pass its end.
        const int64_t left = x * frameWidth / image.width;
        lefts[static_cast<size_t>(x)] = static_cast<int32_t>(left);
        rights[static_cast<size_t>(x)] = static_cast<int32_t>(std::max((x + 1) * frameWidth / image.width, left + 1));
    }
    const SPixelFormat format;
    std::vector<uint32_t> line(static_cast<size_t>(frameWidth));
    std::vector<uint64_t> sums(static_cast<size_t>(image.width) * 3);
    for (int64_t y = 0; y < image.height; ++y) {
        const int64_t top = y * frameHeight / image.height;
        const int64_t bottom = std::max((y + 1) * frameHeight / image.height, top + 1);
        std::fill(sums.begin(), sums.end(), 0);
        // Each frame row is converted once, then added to every box across it, so only one row of
        // sums is needed.
        for (int64_t v = top; v < bottom; ++v) {
            readScreenRow(format, static_cast<int32_t>(v), line.data(), static_cast<int32_t>(frameWidth));
            for (size_t x = 0; x < lefts.size(); ++x) {
                uint64_t* const sum = &sums[x * 3];
                for (int32_t u = lefts[x]; u < rights[x]; ++u) {
                    const uint32_t colour = line[static_cast<size_t>(u)];
                    sum[0] += (colour >> 16) & 255;
                    sum[1] += (colour >> 8) & 255;
                    sum[2] += colour & 255;
                }
            }
        }
        for (size_t x = 0; x < lefts.size(); ++x) {
            const uint64_t* const sum = &sums[x * 3];
            // Both sides of a box are at least 1, so the division in channelMean never meets 0.
            const uint64_t count = static_cast<uint64_t>((bottom - top) * (rights[x] - lefts[x]));
            const uint32_t average = 0xFF000000u | channelMean(sum[0], count) << 16 | channelMean(sum[1], count) << 8 |
                                     channelMean(sum[2], count);
            image.setPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), average);
        }
    }
}

// Returns 0 with a message when the pixels cannot be allocated, otherwise whatever the save
// returns. The message buffer may be null.
int32_t saveScreenCapture(const char* const path, const int32_t width, const int32_t height, char* const message,
                          const size_t messageSize) {
    CImageFile image;
    image.setFileName(path);
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 32;
    if (image.allocate() == 0) {
        if (message != nullptr && messageSize > 0) {
            std::snprintf(message, messageSize, "%s", "Out of memory");
        }
        return 0;
    }
    captureScreen(image);
    return image.save(message, messageSize);
}
