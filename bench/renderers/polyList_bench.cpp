// 100,000 lit triangles a frame through the polygon list to the OpenGL back end, and the bump pass.
#include "BenchOpenGL.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// 100,000 lit triangles a frame through the polygon list to the OpenGL back end, drawn headless by
// Mesa's software renderer; the reference hands the same lists straight to the back end. The same
// grid textured, and as tangent-basis vertices drawn by the bump pass (the back end's GLSL
// program with a base, a normal and a gloss texture), measure that pass against the plain draw.
// The textured grid is also drawn into the frame and, beside it, into a 256 x 256 render texture
// that is then shown on a screen quad.

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// A grid of 100 x 50 cells, two triangles each: 10,000 triangles a list, ten lists a frame.
constexpr int32_t kColumns = 100;
constexpr int32_t kRows = 50;
constexpr int32_t kListTriangles = kColumns * kRows * 2;
constexpr int32_t kListsPerFrame = 10;
constexpr int32_t kFrameTriangles = kListTriangles * kListsPerFrame;

struct SGrid {
    std::vector<SVertex> vertices;
    std::vector<SVertexBasis> basis;
    std::vector<uint16_t> indices;
};

// The grid spans the view at depth 10, facing the eye.
SGrid makeGrid() {
    SGrid grid;
    for (int32_t row = 0; row <= kRows; ++row) {
        for (int32_t column = 0; column <= kColumns; ++column) {
            const float x = -9.0f + 18.0f * static_cast<float>(column) / kColumns;
            const float y = -6.0f + 12.0f * static_cast<float>(row) / kRows;
            const float u = static_cast<float>(column) / kColumns * 8.0f;
            const float v = static_cast<float>(row) / kRows * 4.0f;
            grid.vertices.push_back(SVertex{x, y, 10.0f, 0.0f, 0.0f, -1.0f, u, v});
            grid.basis.push_back(
                SVertexBasis{x, y, 10.0f, 0.0f, 0.0f, -1.0f, u, v, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, 0.0f});
        }
    }
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            const auto corner = [](const int32_t r, const int32_t c) {
                return static_cast<uint16_t>(r * (kColumns + 1) + c);
            };
            grid.indices.insert(grid.indices.end(), {corner(row + 1, column), corner(row + 1, column + 1),
                                                     corner(row, column + 1), corner(row + 1, column),
                                                     corner(row, column + 1), corner(row, column)});
        }
    }
    return grid;
}

bool openBackEnd() {
    static const bool opened = [] {
        if (!openOpenGLBackEnd(kWidth, kHeight)) {
            return false;
        }
        CMini3D::setDepthRange(1.0f, 100.0f);
        CMini3D::setViewport(0.0f, 0.0f, kWidth, kHeight);
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
        CMini3D::setShadeFlags(0x204);
        return true;
    }();
    return opened;
}

// submit draws one list; a null answer means it was drawn, else it names what failed, which ends
// the run as an error rather than a time.
template <typename Submit>
void drawFrames(benchmark::State& state, const Submit& submit) {
    if (!openBackEnd()) {
        state.SkipWithError("no OpenGL back end");
        return;
    }
    SGrid grid = makeGrid();
    const auto frame = [&grid, &submit]() -> const char* {
        CMini3D::beginScene();
        CMini3D::clear(kClearColour | kClearDepth);
        const char* failure = nullptr;
        for (int32_t list = 0; list < kListsPerFrame && failure == nullptr; ++list) {
            failure = submit(grid);
        }
        CMini3D::endScene();
        CMini3D::present();
        return failure;
    };
    // The first frame also sets the driver's state up.
    if (const char* const failure = frame()) {
        state.SkipWithError(failure);
        return;
    }
    for (auto _ : state) {
        if (const char* const failure = frame()) {
            state.SkipWithError(failure);
            break;
        }
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(kFrameTriangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PolyListStraightToBackEnd(benchmark::State& state) {
    drawFrames(state, [](SGrid& grid) -> const char* {
        CMini3D::flushTransform();
        APIDLLpolyList(grid.vertices.data(), static_cast<int32_t>(grid.vertices.size()), grid.indices.data(),
                       kListTriangles, CMini3D::composeFlags());
        return nullptr;
    });
}
BENCHMARK(BM_PolyListStraightToBackEnd)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PolyListThroughTheLayer(benchmark::State& state) {
    drawFrames(state, [](SGrid& grid) -> const char* {
        CMini3D::polyList(grid.vertices.data(), static_cast<int32_t>(grid.vertices.size()), grid.indices.data(),
                          kListTriangles);
        return nullptr;
    });
}
BENCHMARK(BM_PolyListThroughTheLayer)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// A 64 x 64 texture of the back end alone (0xAARRGGBB texels), selected on a stage.
uintptr_t selectBenchTexture(const int32_t stage, const uint32_t first, const uint32_t second) {
    static std::vector<uint32_t> texels[5];
    std::vector<uint32_t>& pixels = texels[stage];
    pixels.resize(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = ((i / 64 + i % 64) / 8) % 2 == 0 ? first : second;
    }
    STextureEntry entry{};
    entry.type = kTextureTypeTrueColour;
    entry.width = 64;
    entry.height = 64;
    entry.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    const uintptr_t texture = APIDLLallocateTexture(&entry);
    APIDLLuploadTexture(texture, &entry);
    APIDLLselectTexture(texture, stage);
    return texture;
}

void useTextures(const bool bump) {
    selectBenchTexture(0, 0xFFC08040, 0xFF4080C0);
    if (bump) {
        // Normals leaning left and right, and a gloss map.
        selectBenchTexture(1, 0xFF40B4B4, 0xFFBFB4B4);
        selectBenchTexture(4, 0xFF808080, 0xFF202020);
    }
    CMini3D::setShadeFlags(0x205);
}

void BM_TexturedPolyList(benchmark::State& state) {
    if (openBackEnd()) {
        useTextures(false);
    }
    drawFrames(state, [](SGrid& grid) -> const char* {
        CMini3D::polyList(grid.vertices.data(), static_cast<int32_t>(grid.vertices.size()), grid.indices.data(),
                          kListTriangles);
        return nullptr;
    });
    CMini3D::setShadeFlags(0x204);
}
BENCHMARK(BM_TexturedPolyList)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_BumpPass(benchmark::State& state) {
    if (openBackEnd()) {
        useTextures(true);
        if (APIDLLhasShaderSupport == nullptr || APIDLLhasShaderSupport() == 0) {
            state.SkipWithError("no GLSL");
            return;
        }
    }
    CMini3D::setLightConstants(1.0f, 1.0f, 32.0f);
    CMini3D::setLightVector(CVector{1.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
    drawFrames(state, [](SGrid& grid) -> const char* {
        CMini3D::polyList(grid.basis.data(), static_cast<int32_t>(grid.basis.size()), grid.indices.data(),
                          kListTriangles);
        return nullptr;
    });
    setMultiTextureBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 1.0f, 0);
    CMini3D::setShadeFlags(0x204);
}
BENCHMARK(BM_BumpPass)->Unit(benchmark::kMillisecond)->MinTime(0.5);

uintptr_t gChecker = 0;

// The grid drawn textured with the checker, straight through the back end.
void drawTexturedGrid(const SGrid& grid) {
    APIDLLselectTexture(gChecker, 0);
    CMini3D::flushTransform();
    APIDLLpolyList(grid.vertices.data(), static_cast<int32_t>(grid.vertices.size()), grid.indices.data(),
                   kListTriangles, CMini3D::composeFlags() | kRenderTextured);
}

void BM_TexturedGridIntoTheFrame(benchmark::State& state) {
    if (openBackEnd() && gChecker == 0) {
        gChecker = selectBenchTexture(0, 0xFFFFFFFF, 0xFF4080C0);
    }
    drawFrames(state, [](SGrid& grid) -> const char* {
        drawTexturedGrid(grid);
        return nullptr;
    });
}
BENCHMARK(BM_TexturedGridIntoTheFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Each list goes into render texture 0 at 256 x 256; the texture is then drawn over the frame.
void BM_TexturedGridThroughARenderTexture(benchmark::State& state) {
    if (openBackEnd() && gChecker == 0) {
        gChecker = selectBenchTexture(0, 0xFFFFFFFF, 0xFF4080C0);
    }
    drawFrames(state, [](SGrid& grid) -> const char* {
        if (APIDLLbeginRenderToTexture(0) == 0) {
            return "the back end refused render texture 0";
        }
        APIDLLsetViewport(0.0f, 0.0f, 256.0f, 256.0f, 1.0f, 100.0f);
        APIDLLclear(kRendererClearColour | kRendererClearDepth, 0);
        drawTexturedGrid(grid);
        APIDLLendRenderToTexture();
        APIDLLsetViewport(0.0f, 0.0f, kWidth, kHeight, 1.0f, 100.0f);
        if (APIDLLselectRenderTexture(0) == 0) {
            return "the back end could not select render texture 0";
        }
        const SVertexD3DTL quad[4] = {{0, 0, 5, 0.2f, 0xFFFFFFFF, 0, 0, 0},
                                      {kWidth, 0, 5, 0.2f, 0xFFFFFFFF, 0, 1, 0},
                                      {kWidth, kHeight, 5, 0.2f, 0xFFFFFFFF, 0, 1, 1},
                                      {0, kHeight, 5, 0.2f, 0xFFFFFFFF, 0, 0, 1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        APIDLLpolyListD3DTL(quad, 4, indices, 2, kRenderTextured);
        return nullptr;
    });
}
BENCHMARK(BM_TexturedGridThroughARenderTexture)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
