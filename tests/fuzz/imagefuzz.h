#pragma once
// One image reader on any input: it loads or refuses, never faults, and a loaded image's every
// pixel can be read. The file name picks the reader.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/CImageFile.h"
#include "support/CInStreamMemory.h"

#include <cstddef>
#include <cstdint>

// Reads every pixel of an image that loaded.
inline void checkLoadedImage(const CImageFile& image) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            sum += image.getPixel(x, y);
        }
    }
    if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr) {
        fuzzCheckFailed("an image loaded without pixels");
    }
    (void)sum;
}

inline int fuzzImageReader(const uint8_t* const data, const size_t size, const char* const fileName) {
    if (size > (1 << 20)) {
        return 0;
    }
    CImageFile image;
    image.setFileName(fileName);
    CInStreamMemory in(data, static_cast<int32_t>(size));
    char message[256];
    if (image.loadFrom(&in, message, sizeof(message)) == 1) {
        checkLoadedImage(image);
    }
    return 0;
}
