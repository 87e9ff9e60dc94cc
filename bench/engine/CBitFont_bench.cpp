// Queuing and measuring lines of text beside copying the same vertices and strlen.
#include "engine/CBitFont.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

// Text of the per-frame paths beside plain memory work of the same size in the same run: queuing
// a line as quads against copying the same vertices, and measuring a line against strlen over it.
// Items per second are characters.

namespace {

constexpr int32_t kLineLength = 160;

// A font with a 7 x 12 glyph for every printable character, without files or a page.
void fillGlyphs(CBitFont& font) {
    for (int32_t c = 32; c < 127; ++c) {
        SFontGlyph& g = font.glyphs[c];
        g = SFontGlyph{(c % 16) * 8, (c / 16) * 16, 7, 12, 2, 0.0f, 0.0f, 0.1f, 0.1f};
    }
    font.glyphs[static_cast<uint8_t>(' ')].width = 4;
    font.allocQuadBuffers();
    font.setDepth(1.1f);
}

std::string benchLine() {
    std::string line;
    for (int32_t i = 0; i < kLineLength; ++i) {
        line += static_cast<char>('A' + i % 26);
    }
    return line;
}

void BM_CopyQuadVertices(benchmark::State& state) {
    const std::vector<SVertexD3DTL> source(static_cast<size_t>(kLineLength) * 4, SVertexD3DTL{});
    std::vector<SVertexD3DTL> target(source.size());
    std::vector<uint16_t> indices(static_cast<size_t>(kLineLength) * 6);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(SVertexD3DTL));
        for (size_t i = 0; i < indices.size(); ++i) {
            indices[i] = static_cast<uint16_t>(i);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}

void BM_DrawDeferred(benchmark::State& state) {
    CBitFont font;
    fillGlyphs(font);
    const std::string line = benchLine();
    for (auto _ : state) {
        font.vertexCount = 0;
        font.indexCount = 0;
        benchmark::DoNotOptimize(font.drawDeferred(line.c_str(), 10, 20, -1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}

void BM_Strlen(benchmark::State& state) {
    const std::string line = benchLine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strlen(line.c_str()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}

void BM_GetStringWidth(benchmark::State& state) {
    CBitFont font;
    fillGlyphs(font);
    const std::string line = benchLine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(font.getStringWidth(line.c_str()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLineLength);
}

}  // namespace

BENCHMARK(BM_CopyQuadVertices);
BENCHMARK(BM_DrawDeferred);
BENCHMARK(BM_Strlen);
BENCHMARK(BM_GetStringWidth);
