// Software rectangle fills and lines on a 640 x 480 frame beside plain memset and memcpy.
#include "engine/2d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Software drawing on a 640 x 480 frame beside plain memory bandwidth on a buffer of the same
// size in the same run: items per second are pixels, so fillRect2d against memset shows what the
// 2D layer's runs cost over clearing the bytes, and drawLine what a pixel of a line costs.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kPixels = kWidth * kHeight;

// The frame-buffer description pointed at a buffer of the given depth.
class BenchFrame {
public:
    explicit BenchFrame(const int32_t bits) : mPixels(static_cast<size_t>(kPixels) * (bits / 8)) {
        for (int32_t y = 0; y < kHeight; ++y) {
            frameRows[y] = mPixels.data() + static_cast<size_t>(y) * kWidth * (bits / 8);
        }
        screenWidth = kWidth;
        screenHeight = kHeight;
        bitsPerPixel = bits;
        clipLeft = 0;
        clipTop = 0;
        clipRight = kWidth - 1;
        clipBottom = kHeight - 1;
        currentColorIndex = 7;
    }
    uint8_t* data() { return mPixels.data(); }
    size_t bytes() const { return mPixels.size(); }

private:
    std::vector<uint8_t> mPixels;
};

void BM_MemsetFrame(benchmark::State& state) {
    BenchFrame frame(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        std::memset(frame.data(), 7, frame.bytes());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.bytes()));
}

void BM_MemcpyFrame(benchmark::State& state) {
    BenchFrame frame(static_cast<int32_t>(state.range(0)));
    const std::vector<uint8_t> source(frame.bytes(), 3);
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.bytes());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.bytes()));
}

void BM_FillRect2d(benchmark::State& state) {
    BenchFrame frame(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        fillRect2d(0, 0, kWidth - 1, kHeight - 1, 9);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.bytes()));
}

// A fan of lines from the centre to every fourth pixel of the border: all slopes, both majors.
void BM_DrawLine(benchmark::State& state) {
    BenchFrame frame(static_cast<int32_t>(state.range(0)));
    struct SLine {
        int32_t x, y;
        int64_t pixels;
    };
    std::vector<SLine> ends;
    const auto addEnd = [&ends](const int32_t x, const int32_t y) {
        const int32_t dx = x > kWidth / 2 ? x - kWidth / 2 : kWidth / 2 - x;
        const int32_t dy = y > kHeight / 2 ? y - kHeight / 2 : kHeight / 2 - y;
        ends.push_back({x, y, (dx > dy ? dx : dy) + 1});
    };
    for (int32_t x = 0; x < kWidth; x += 4) {
        addEnd(x, 0);
        addEnd(x, kHeight - 1);
    }
    for (int32_t y = 0; y < kHeight; y += 4) {
        addEnd(0, y);
        addEnd(kWidth - 1, y);
    }
    int64_t pixelsPerPass = 0;
    for (const SLine& end : ends) {
        pixelsPerPass += end.pixels;
    }
    for (auto _ : state) {
        for (const SLine& end : ends) {
            drawLine(kWidth / 2, kHeight / 2, end.x, end.y);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixelsPerPass);
}

BENCHMARK(BM_MemsetFrame)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_MemcpyFrame)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_FillRect2d)->Arg(8)->Arg(16)->Arg(32);
BENCHMARK(BM_DrawLine)->Arg(8)->Arg(16)->Arg(32);

}  // namespace
