#pragma once
#include "engine/dosio.h"

#include <cstddef>
#include <cstdint>

class CImageFileFormat;

// One image in memory together with the file it comes from or goes to: an 8-bit palettised image
// (with an opacity plane or an alpha per palette entry) or a 32-bit image whose pixels are the
// little-endian values 0xAARRGGBB.
//
// Only the in-memory image is here so far: naming, allocation and pixel access. Reading and
// writing go through image formats chosen by the file's extension, and there are none yet, so
// save always reports "Unknown file format".
class CImageFile {
public:
    // Alpha kinds.
    static constexpr int32_t kNoAlpha = 0;
    static constexpr int32_t kOpacityPlane = 1;
    static constexpr int32_t kPaletteAlpha = 2;
    static constexpr int32_t kPixelAlpha = 3;

    CImageFile();
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    // Forgets the file and the image description; the palette and the format scratch stay.
    void reset();
    // Frees the image and names the file.
    void setFileName(const char* path);
    void setFileName(const char* directory, const char* name);

    // Buffers for the width, height and depth set before; 1, or 0 when memory is refused.
    int32_t allocate();
    void freeImage();

    // 0xAARRGGBB; 0 outside the image or without pixels.
    uint32_t getPixel(int32_t x, int32_t y) const;
    // Nothing outside the image or without pixels; 24-bit images keep B, G, R, 32-bit ones B, G, R, A.
    void setPixel(int32_t x, int32_t y, uint32_t value);

    // Writes the image to its file through the format of its extension; 1, or 0 with the reason in
    // the message.
    int32_t save(char* message, size_t messageSize);

    SFileInfo fileInfo;
    CImageFileFormat* format = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // 8 or 32 (24 only for an image built by a caller); 0 until the header is known.
    int32_t bitsPerPixel = 0;
    int32_t alphaKind = kNoAlpha;
    uint8_t* pixels = nullptr;
    uint8_t* opacity = nullptr;
    int32_t ownsBuffers = 0;
    int32_t pitch = 0;
    int32_t opacityPitch = 0;
    uint8_t palette[256 * 3] = {};
    uint8_t paletteAlpha[256] = {};
    int32_t formatScratch[6] = {};
};
