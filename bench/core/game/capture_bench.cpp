// The screenshot and movie-frame reduction of a 640 x 480 frame beside a plain copy of its bytes.
#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "engine/screendump.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The screenshot and movie-frame reduction of a 640 x 480 32-bit frame, to 320 x 240 and at the
// same size, beside a plain copy of the frame's bytes in the same run: items are frame pixels, so
// the rates compare directly.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kPixels = kWidth * kHeight;

// The frame-buffer description pointed at a 32-bit frame with a varied picture.
class BenchFrame {
public:
    BenchFrame() : mPixels(static_cast<size_t>(kPixels)) {
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                mPixels[static_cast<size_t>(y) * kWidth + x] =
                    0xFF000000u | static_cast<uint32_t>(x & 255) << 16 | static_cast<uint32_t>(y & 255) << 8 |
                    static_cast<uint32_t>((x ^ y) & 255);
            }
            frameRows[y] = reinterpret_cast<uint8_t*>(&mPixels[static_cast<size_t>(y) * kWidth]);
        }
        screenWidth = kWidth;
        screenHeight = kHeight;
        bitsPerPixel = 32;
        setPixelFormatMasks(0xFF0000u, 0x00FF00u, 0x0000FFu);
    }
    const uint32_t* data() const { return mPixels.data(); }
    size_t bytes() const { return mPixels.size() * sizeof(uint32_t); }

private:
    std::vector<uint32_t> mPixels;
};

void BM_CopyFrame(benchmark::State& state) {
    const BenchFrame frame;
    std::vector<uint32_t> copy(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.bytes());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// state.range(0) x state.range(1) is the capture size.
void BM_CaptureReduction(benchmark::State& state) {
    const BenchFrame frame;
    CImageFile image;
    image.width = static_cast<int32_t>(state.range(0));
    image.height = static_cast<int32_t>(state.range(1));
    image.bitsPerPixel = 32;
    if (image.allocate() == 0) {
        state.SkipWithError("the capture image was refused");
        return;
    }
    for (auto _ : state) {
        captureScreen(image);
        benchmark::DoNotOptimize(image.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_CopyFrame);
BENCHMARK(BM_CaptureReduction)->Args({320, 240})->Args({640, 480});

}  // namespace
