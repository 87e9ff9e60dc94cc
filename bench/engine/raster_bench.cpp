// A frame of 5,000 triangles rasterised in software and through the 3D layer on both paths.
#include "BenchOpenGL.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/rasterBands.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A 640 x 480 32-bit frame of 5,000 screen triangles rasterised in software, textured and depth
// tested: straight into the rasteriser, beside the same triangles in one flat colour and the frame
// and depth clears alone; then the same frame as screen-space lists through the 3D layer, drawn in
// software with no back end (on one thread, then on as many as there are processors, at 640 x 480
// and scaled to 1280 x 720) and by the OpenGL back end on Mesa's software renderer, headless.
// The "fps" counter is frames per second.

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kTriangles = 5000;
constexpr int32_t kTextureSize = 256;

// The frame-buffer description pointed at a 32-bit frame and its depth buffer.
class BenchFrame {
public:
    explicit BenchFrame(const int32_t width = kWidth, const int32_t height = kHeight)
        : mPixels(static_cast<size_t>(width) * height * 4), mDepth(static_cast<size_t>(width) * height * 4) {
        for (int32_t y = 0; y < height; ++y) {
            frameRows[y] = mPixels.data() + static_cast<size_t>(y) * width * 4;
            depthRows[y] = mDepth.data() + static_cast<size_t>(y) * width * 4;
        }
        screenWidth = width;
        screenHeight = height;
        bitsPerPixel = 32;
        clipLeft = 0;
        clipTop = 0;
        clipRight = width - 1;
        clipBottom = height - 1;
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
        SSoftwareTexture& t = gSoftwareTexture;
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

// Triangles of up to 40 pixels across anywhere on a 640 x 480 frame, at random depths, with texture
// coordinates and vertex colours; on another frame size the scene is stretched to fit it.
std::vector<SWorkVertex> makeScene(const int32_t width = kWidth, const int32_t height = kHeight) {
    const float scaleX = static_cast<float>(width) / kWidth;
    const float scaleY = static_cast<float>(height) / kHeight;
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
            v.sx = (cx + next(40.0f) - 20.0f) * scaleX;
            v.sy = (cy + next(40.0f) - 20.0f) * scaleY;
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

BENCHMARK(BM_ClearFrameAndDepth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareFlatFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftwareTexturedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene as screen-space vertices in lists of 1,000 triangles, at the depths of the triangles.
constexpr int32_t kListTriangles = 1000;

struct SScreenScene {
    std::vector<SVertexD3DTL> vertices;
    std::vector<uint16_t> indices;
};

SScreenScene makeScreenScene(const int32_t width = kWidth, const int32_t height = kHeight) {
    const std::vector<SWorkVertex> work = makeScene(width, height);
    SScreenScene scene;
    for (const SWorkVertex& w : work) {
        const uint32_t grey = static_cast<uint32_t>(w.red * 255.0f);
        scene.vertices.push_back(SVertexD3DTL{w.sx, w.sy, w.z, w.invZ, 0xFF000000u | grey * 0x010101u, 0, w.u, w.v});
    }
    for (int32_t i = 0; i < kListTriangles * 3; ++i) {
        scene.indices.push_back(static_cast<uint16_t>(i));
    }
    return scene;
}

// The 3D layer drawing textured, depth-tested lists with a 256 x 256 texture from the cache.
void useLayerState(STextureRef& ref, const int32_t width = kWidth, const int32_t height = kHeight) {
    CMini3D::setProjectionScale(1.0f);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    CMini3D::setDepthRange(1.0f, 1000.0f);
    CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    CMini3D::setCullMode(kCullNone);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setShadeFlags(kDefaultShadeFlags);
    initTextureCache(1024);
    uint8_t* const pixels = static_cast<uint8_t*>(std::malloc(kTextureSize * kTextureSize));
    uint8_t* const palette = static_cast<uint8_t*>(std::malloc(768));
    for (int32_t i = 0; i < kTextureSize * kTextureSize; ++i) {
        pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
    }
    for (int32_t i = 0; i < 768; ++i) {
        palette[i] = static_cast<uint8_t>(i / 3);
    }
    setMemoryTexture8(&ref, kTextureSize, pixels, palette, nullptr);
}

void drawLists(SScreenScene& scene) {
    CMini3D::beginScene();
    CMini3D::clear(kClearColour | kClearDepth);
    for (int32_t first = 0; first < kTriangles; first += kListTriangles) {
        CMini3D::polyList(scene.vertices.data() + static_cast<size_t>(first) * 3, kListTriangles * 3,
                          scene.indices.data(), kListTriangles);
    }
    CMini3D::endScene();
}

// The arguments are the number of drawing threads (0 takes the processor count) and the frame size.
void BM_SoftwareFrameThroughTheLayer(benchmark::State& state) {
    setRasterThreadCount(static_cast<int32_t>(state.range(0)));
    state.counters["threads"] = rasterThreadCount();
    const int32_t width = static_cast<int32_t>(state.range(1));
    const int32_t height = static_cast<int32_t>(state.range(2));
    BenchFrame frame(width, height);
    SScreenScene scene = makeScreenScene(width, height);
    STextureRef ref{kTextureRefTag, 0, "bench256"};
    useLayerState(ref, width, height);
    for (auto _ : state) {
        drawLists(scene);
        benchmark::ClobberMemory();
    }
    killTextureCache();
    setRasterThreadCount(0);
    releaseRasterThreads();
    setFramesPerSecond(state);
}

void BM_OpenGLFrameThroughTheLayer(benchmark::State& state) {
    if (!openOpenGLBackEnd(kWidth, kHeight)) {
        closeOpenGLBackEnd();
        state.SkipWithError("no OpenGL back end");
        return;
    }
    SScreenScene scene = makeScreenScene();
    STextureRef ref{kTextureRefTag, 0, "bench256"};
    useLayerState(ref);
    // The first frame also sets the driver's state up; each frame is shown, so it is finished.
    drawLists(scene);
    CMini3D::present();
    for (auto _ : state) {
        drawLists(scene);
        CMini3D::present();
    }
    killTextureCache();
    closeOpenGLBackEnd();
    setFramesPerSecond(state);
}

BENCHMARK(BM_SoftwareFrameThroughTheLayer)
    ->Args({1, kWidth, kHeight})
    ->Args({0, kWidth, kHeight})
    ->Args({1, 1280, 720})
    ->Args({0, 1280, 720})
    ->ArgNames({"threads", "width", "height"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenGLFrameThroughTheLayer)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
