#pragma once
#include "wincore/rendererApi.h"

#include <cstdint>
#include <type_traits>

// What every back end shares: how its exports are declared, the pixel format it reports, and the
// 5-6-5 conversions of 16-bit modes (drawn at 32 bits, lent at 16).

#define VYX_EXPORT __attribute__((visibility("default")))

// The exports have C linkage in a shared library. A build linked into a program instead puts them
// in the namespace VYX_RENDERER_BUILTIN, where they cannot clash with the program's own names.
#if defined(VYX_RENDERER_BUILTIN)
#define VYX_RENDERER_EXPORTS_BEGIN namespace VYX_RENDERER_BUILTIN {
#define VYX_RENDERER_EXPORTS_END }
#else
#define VYX_RENDERER_EXPORTS_BEGIN extern "C" {
#define VYX_RENDERER_EXPORTS_END }
#endif

// An export defined with a signature other than the interface's does not compile.
#define VYX_CHECK_RENDERER_EXPORT(name) \
    static_assert(std::is_same_v<decltype(name), name##Proc>, #name " differs from the interface");

namespace backend {

struct SChannelFormat {
    int32_t shift;
    int32_t scale;
    int32_t loss;
};

// Writes the frame's pixel format through the initialisation record: 0x00RRGGBB at 32 bits,
// 5-6-5 at 16.
inline void reportPixelFormat(const SRendererInitRecord& record, const int32_t bitsPerPixel) {
    constexpr SChannelFormat k32[3] = {{16, 1, 0}, {8, 1, 0}, {0, 1, 0}};
    constexpr SChannelFormat k16[3] = {{11, 8, 3}, {5, 4, 2}, {0, 8, 3}};
    const SChannelFormat* const format = bitsPerPixel == 16 ? k16 : k32;
    int32_t* const shifts[3] = {record.redShift, record.greenShift, record.blueShift};
    int32_t* const scales[3] = {record.redScale, record.greenScale, record.blueScale};
    int32_t* const losses[3] = {record.redLoss, record.greenLoss, record.blueLoss};
    for (int i = 0; i < 3; ++i) {
        if (shifts[i] != nullptr) {
            *shifts[i] = format[i].shift;
        }
        if (scales[i] != nullptr) {
            *scales[i] = format[i].scale;
        }
        if (losses[i] != nullptr) {
            *losses[i] = format[i].loss;
        }
    }
}

inline uint16_t to565(const uint32_t pixel) {
    return static_cast<uint16_t>(((pixel >> 8) & 0xF800) | ((pixel >> 5) & 0x07E0) | ((pixel >> 3) & 0x001F));
}

// Each channel's top bits repeat into its low bits, so full intensity stays 255.
inline uint32_t from565(const uint16_t pixel) {
    const uint32_t red = (pixel >> 11) & 31;
    const uint32_t green = (pixel >> 5) & 63;
    const uint32_t blue = pixel & 31;
    return ((red << 3 | red >> 2) << 16) | ((green << 2 | green >> 4) << 8) | (blue << 3 | blue >> 2);
}

}  // namespace backend
