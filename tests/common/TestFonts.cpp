// A small bitmap font with known glyphs for tests.
#include "TestFonts.h"

#include "engine/CImageFile.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <cstdio>

// Computes each glyph's rectangle from its character code alone, and builds both the descriptor
// text and the page image from that one function, so the two agree on every position. The
// descriptor puts three header values ahead of its glyph lines, while the page is painted in
// memory, saved to a stream and returned as bytes.
SFontGlyph knownGlyph(const int32_t c) {
    SFontGlyph g{};
    // 'W' is code 87: 87 % 16 = 7 and 87 / 16 = 5 put its cell at 112,80. Codes 0 to 255 stay
    // inside the 256-pixel page.
    g.x = (c % 16) * 16;
    g.y = (c / 16) * 16;
    g.width = 5;
    g.height = 7;
    g.offset = 1;
    if (c == ' ') {
        g.width = 3;
        g.height = 0;
        g.offset = 0;
    } else if (c == '.') {
        g.width = 2;
        g.height = 2;
        // Offset 6 plus height 2 ends at 8, the same bottom as a plain letter's 1 + 7.
        g.offset = 6;
    } else if (c == 'W') {
        g.width = 8;
    } else if (c == 'g') {
        g.height = 8;
        g.offset = 3;
    }
    g.uLeft = static_cast<float>(g.x) / kTestFontPageSize;
    g.vTop = static_cast<float>(g.y) / kTestFontPageSize;
    g.uRight = static_cast<float>(g.x + g.width) / kTestFontPageSize;
    g.vBottom = static_cast<float>(g.y + g.height) / kTestFontPageSize;
    return g;
}

std::string glyphLine(const SFontGlyph& g) {
    char line[160];
    std::snprintf(line, sizeof(line), "%d,%d, %d,%d, %d, %f,%f, %f,%f\n", g.x, g.y, g.width, g.height, g.offset,
                  static_cast<double>(g.uLeft), static_cast<double>(g.vTop), static_cast<double>(g.uRight),
                  static_cast<double>(g.vBottom));
    return line;
}

std::string knownDescriptor(const std::string& version, const std::string& metrics, const std::string& range,
                            const int32_t lines) {
    std::string text = "; test font\n" + version + "\n; metrics\n" + metrics + "\n; range\n" + range + "\n";
    // Lines start at code 32 whatever range the header text names; 95 lines end at 126.
    for (int32_t c = 32; c < 32 + lines; ++c) {
        text += glyphLine(knownGlyph(c));
    }
    return text;
}

std::string blockPage() {
    CImageFile page;
    page.width = kTestFontPageSize;
    page.height = kTestFontPageSize;
    page.bitsPerPixel = 8;
    page.alphaKind = CImageFile::kOpacityPlane;
    EXPECT_EQ(page.allocate(), 1);
    for (int32_t i = 0; i < 256; ++i) {
        page.palette[i * 3] = page.palette[i * 3 + 1] = page.palette[i * 3 + 2] = static_cast<uint8_t>(i);
    }
    // The space is left out because its height is 0.
    for (int32_t c = 33; c < 127; ++c) {
        const SFontGlyph g = knownGlyph(c);
        for (int32_t y = g.y; y < g.y + g.height; ++y) {
            for (int32_t x = g.x; x < g.x + g.width; ++x) {
                page.pixels[y * page.pitch + x] = 255;
                page.opacity[y * page.opacityPitch + x] = 255;
            }
        }
    }
    page.setFileNameKeepImage("page.tif");
    EXPECT_EQ(page.findFormat(), 1);
    COutStreamMemory out;
    char message[128] = {};
    EXPECT_EQ(page.saveTo(&out, message, sizeof(message)), 1) << message;
    // The length is passed along because image bytes may include zeros, which would cut a plain C
    // string short.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

