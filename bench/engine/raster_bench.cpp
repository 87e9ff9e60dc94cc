#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// A 640 x 480 32-bit frame of 5,000 screen triangles rasterised in software, textured and depth
// tested, beside the same triangles in one flat colour and beside the frame and depth clears alone
// in the same run. The "fps" counter is frames per second.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kTriangles = 5000;
constexpr int32_t kTextureSize = 256;

// The frame-buffer description pointed at a 32-bit frame and its depth buffer.
class BenchFrame {
public:
    BenchFrame()
        : mPixels(static_cast<size_t>(kWidth) * kHeight * 4), mDepth(static_cast<size_t>(kWidth) * kHeight * 4) {
        reserveFrameRows(kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            frameRows[y] = mPixels.data() + static_cast<size_t>(y) * kWidth * 4;
            depthRows[y] = mDepth.data() + static_cast<size_t>(y) * kWidth * 4;
        }
        screenWidth = kWidth;
        screenHeight = kHeight;
        bitsPerPixel = 32;
        clipLeft = 0;
        clipTop = 0;
        clipRight = kWidth - 1;
        clipBottom = kHeight - 1;
        hardwareActive = 0;
    }

private:
    std::vector<uint8_t> mPixels;
    std::vector<uint8_t> mDepth;
};

// A 256 x 256 8-bit texture with a grey-ramp palette as the software texture.
class BenchTexture {
public:
    BenchTexture() : mTexels(static_cast<size_t>(kTextureSize) * kTextureSize), mPalette(768) {
        for (size_t i = 0; i < mTexels.size(); ++i) {
            mTexels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
        }
        SSoftwareTexture& t = softwareTexture;
        for (int32_t i = 0; i < 256; ++i) {
            t.palette32[i] = static_cast<uint32_t>(i) * 0x00010101u;
        }
        t.texels = mTexels.data();
        t.palette = mPalette.data();
        t.opacity = nullptr;
        t.trueColour = 0;
        t.uShift = 16;
        t.vShift = 8;
        t.uMask = 255;
        t.vMask = 65280;
    }

private:
    std::vector<uint8_t> mTexels;
    std::vector<uint8_t> mPalette;
};

// Triangles of up to 40 pixels across anywhere on the frame, at random depths, with texture
// coordinates and vertex colours.
std::vector<SWorkVertex> makeScene() {
    uint32_t seed = 12345;
    const auto next = [&seed](const float range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * range;
    };
    std::vector<SWorkVertex> scene(static_cast<size_t>(kTriangles) * 3);
    for (int32_t t = 0; t < kTriangles; ++t) {
        const float cx = 20.0f + next(kWidth - 40.0f);
        const float cy = 20.0f + next(kHeight - 40.0f);
        const float z = 2.0f + next(500.0f);
        for (int32_t k = 0; k < 3; ++k) {
            SWorkVertex& v = scene[static_cast<size_t>(t) * 3 + k];
            v.sx = cx + next(40.0f) - 20.0f;
            v.sy = cy + next(40.0f) - 20.0f;
            v.z = z;
            v.invZ = 1.0f / z;
            v.u = next(1.0f);
            v.v = next(1.0f);
            v.red = 0.5f + next(0.5f);
            v.green = 0.5f + next(0.5f);
            v.blue = 0.5f + next(0.5f);
            v.alpha = 1.0f;
        }
    }
    return scene;
}

void drawScene(std::vector<SWorkVertex>& scene) {
    clearFrame();
    clearDepth();
    for (int32_t t = 0; t < kTriangles; ++t) {
        SWorkVertex* const v = &scene[static_cast<size_t>(t) * 3];
        CMini3D::rasterTriangle(&v[0], &v[1], &v[2]);
    }
}

void setFramesPerSecond(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ClearFrameAndDepth(benchmark::State& state) {
    BenchFrame frame;
    for (auto _ : state) {
        clearFrame();
        clearDepth();
        benchmark::ClobberMemory();
    }
    setFramesPerSecond(state);
}

void BM_SoftwareFlatFrame(benchmark::State& state) {
    BenchFrame frame;
    std::vector<SWorkVertex> scene = makeScene();
    CMini3D::cullMode = kCullNone;
    spanFlags = kRenderDepthTest | kRenderDepthWrite | kRenderVertexColour;
    for (auto _ : state) {
        drawScene(scene);
        benchmark::ClobberMemory();
    }
    setFramesPerSecond(state);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

void BM_SoftwareTexturedFrame(benchmark::State& state) {
    BenchFrame frame;
    BenchTexture texture;
    std::vector<SWorkVertex> scene = makeScene();
    CMini3D::cullMode = kCullNone;
    spanFlags = kDefaultRenderFlags | kDefaultShadeFlags;
    for (auto _ : state) {
        drawScene(scene);
        benchmark::ClobberMemory();
    }
    setFramesPerSecond(state);
    state.SetItemsProcessed(state.iterations() * kTriangles);
}

BENCHMARK(BM_ClearFrameAndDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareFlatFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareTexturedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
