#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>

// The capture reduction worked out from its rule, for checking captures: pixel (x, y) of a w x h
// reduction of a W x H picture is the mean of the picture's pixels in columns x W / w up to
// (x + 1) W / w and rows y H / h up to (y + 1) H / h (integer division), each box at least one
// pixel wide and tall; per red, green and blue channel, alpha 255.
inline uint32_t boxFilteredPixel(const std::function<uint32_t(int32_t, int32_t)>& picture, const int32_t pictureWidth,
                                 const int32_t pictureHeight, const int32_t x, const int32_t y, const int32_t w,
                                 const int32_t h) {
    const int32_t left = x * pictureWidth / w;
    const int32_t right = std::max((x + 1) * pictureWidth / w, left + 1);
    const int32_t top = y * pictureHeight / h;
    const int32_t bottom = std::max((y + 1) * pictureHeight / h, top + 1);
    uint32_t sums[3] = {};
    for (int32_t v = top; v < bottom; ++v) {
        for (int32_t u = left; u < right; ++u) {
            const uint32_t p = picture(u, v);
            sums[0] += p >> 16 & 255;
            sums[1] += p >> 8 & 255;
            sums[2] += p & 255;
        }
    }
    const uint32_t n = static_cast<uint32_t>((right - left) * (bottom - top));
    return 0xFF000000u | sums[0] / n << 16 | sums[1] / n << 8 | sums[2] / n;
}
