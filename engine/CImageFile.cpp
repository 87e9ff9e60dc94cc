#include "engine/CImageFile.h"

#include <cstdio>
#include <cstdlib>

CImageFile::CImageFile() {
    reset();
}

CImageFile::~CImageFile() {
    freeImage();
    reset();
}

void CImageFile::reset() {
    fileInfo = SFileInfo{};
    format = nullptr;
    width = 0;
    height = 0;
    bitsPerPixel = 0;
    alphaKind = kNoAlpha;
    pixels = nullptr;
    opacity = nullptr;
    ownsBuffers = 0;
    pitch = 0;
    opacityPitch = 0;
}

void CImageFile::setFileName(const char* const path) {
    setFileName(nullptr, path);
}

void CImageFile::setFileName(const char* const directory, const char* const name) {
    freeImage();
    reset();
    combinePath(fileInfo.path, directory, name);
}

int32_t CImageFile::allocate() {
    freeImage();
    if (width <= 0 || height <= 0) {
        return 1;
    }
    if (pitch == 0) {
        pitch = width * bitsPerPixel / 8;
    }
    const bool withOpacity = bitsPerPixel == 8 && alphaKind == kOpacityPlane;
    if (withOpacity && opacityPitch == 0) {
        opacityPitch = width;
    }
    pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pitch) * static_cast<size_t>(height), 1));
    if (withOpacity) {
        opacity =
            static_cast<uint8_t*>(std::calloc(static_cast<size_t>(opacityPitch) * static_cast<size_t>(height), 1));
    }
    if (pixels == nullptr || (withOpacity && opacity == nullptr)) {
        std::free(pixels);
        std::free(opacity);
        pixels = nullptr;
        opacity = nullptr;
        return 0;
    }
    ownsBuffers = 1;
    if (bitsPerPixel == 32) {
        alphaKind = kPixelAlpha;
    }
    return 1;
}

void CImageFile::freeImage() {
    if (ownsBuffers != 0) {
        std::free(pixels);
        std::free(opacity);
    }
    pixels = nullptr;
    opacity = nullptr;
    ownsBuffers = 0;
}

uint32_t CImageFile::getPixel(const int32_t x, const int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels == nullptr) {
        return 0;
    }
    const uint8_t* const row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    if (bitsPerPixel == 32) {
        const uint8_t* const p = row + static_cast<size_t>(x) * 4;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    if (bitsPerPixel != 8) {
        return 0;
    }
    const uint8_t index = row[x];
    uint32_t alpha = 255;
    if (alphaKind == kOpacityPlane && opacity != nullptr) {
        alpha = opacity[static_cast<size_t>(y) * static_cast<size_t>(opacityPitch) + static_cast<size_t>(x)];
    } else if (alphaKind == kPaletteAlpha) {
        alpha = paletteAlpha[index];
    }
    const uint8_t* const entry = &palette[index * 3];
    return alpha << 24 | static_cast<uint32_t>(entry[0]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[2];
}

void CImageFile::setPixel(const int32_t x, const int32_t y, const uint32_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels == nullptr) {
        return;
    }
    uint8_t* const row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return;
    }
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    uint8_t* const p = row + static_cast<size_t>(x) * bytes;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    if (bytes == 4) {
        p[3] = static_cast<uint8_t>(value >> 24);
    }
}

int32_t CImageFile::save(char* const message, const size_t messageSize) {
    // No image format can write yet.
    if (message != nullptr && messageSize > 0) {
        std::snprintf(message, messageSize, "%s", "Unknown file format");
    }
    return 0;
}
