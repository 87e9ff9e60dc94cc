// The software spans: clears, depth, light, texture coordinates and the factor table.
#include "wincore/spans.h"

#include "TestFrame.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFull = 65535;
// Full light does not quite reach 255: (255 x 16 x 4095) >> 16 = 254 = 0xFE in each channel.
constexpr int32_t kWhiteLitFully = 0x00FEFEFE;

// An edge at pixel column x with its current values; steps are never read by the spans.
SRasterEdge edgeAt(const int32_t x, const int32_t light = kFull) {
    // Depth, texture coordinates and fog start at zero, so a test sets only those it is about. The
    // column is 16.16 fixed point.
    SRasterEdge e{};
    e.x = x << 16;
    e.red = light;
    e.green = light;
    e.blue = light;
    e.alpha = kFull;
    return e;
}

// A 4 x 4 texture: u and v of the centre of column c and row r, in 8.24. The spans' steps round
// down, so coordinates on a texel boundary would fall into the texel before.
int32_t column(const int32_t c) {
    // 1.0 is 1 << 24, so one of four texels is 1 << 22 wide and half of one is 1 << 21. Column 1
    // gives 0x00600000, and shifting that right by 22 gives 1 again.
    return (c << 22) + (1 << 21);
}

class SpanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The spans take their texture, flags and blend mode from globals. The texture is saved
        // before it is overwritten, so that TearDown can put it back.
        savedTexture = gSoftwareTexture;
        hardwareActive = 0;
        spanFlags2 = 0;
        spanDestBlend = 0;
        spanFogColor = 0;
        currentColorIndex = 0;
        gSoftwareTexture = SSoftwareTexture{};
        // The texel index is (u >> 22 & 3) + (v >> 20 & 12). The v shift is two less because a row
        // is 4 texels: row 2 is 0x00A00000, which gives 10 & 12 = 8. The masks make coordinates
        // past the edge wrap round.
        gSoftwareTexture.uShift = 22;
        gSoftwareTexture.vShift = 20;
        gSoftwareTexture.uMask = 3;
        gSoftwareTexture.vMask = 12;
    }
    void TearDown() override {
        gSoftwareTexture = savedTexture;
        spanFlags = 0;
        spanFlags2 = 0;
        spanDestBlend = 0;
        spanFogColor = 0;
        currentColorIndex = 0;
    }
    // An 8-bit texture whose texel i is palette index i, palette entry i = colour[i].
    void usePalettedTexture(const std::vector<uint32_t>& colours, const uint8_t* opacity) {
        for (int32_t i = 0; i < 16; ++i) {
            texels[i] = static_cast<uint8_t>(i);
            // Entries beyond the given colours become black.
            gSoftwareTexture.palette32[i] = i < static_cast<int32_t>(colours.size()) ? colours[i] : 0;
        }
        gSoftwareTexture.texels = texels;
        gSoftwareTexture.palette = paletteBytes;
        // Only the pointer is stored, so the caller's array must live until its last span is
        // drawn. Null means that no texel is transparent.
        gSoftwareTexture.opacity = opacity;
        gSoftwareTexture.trueColour = 0;
    }
    void useTrueColourTexture(const uint32_t texel) {
        for (int32_t i = 0; i < 16; ++i) {
            // The texels are stored as bytes, so each 32-bit value is copied in and not written
            // through a cast pointer. Its top byte is the texel's alpha.
            std::memcpy(trueTexels + i * 4, &texel, 4);
        }
        gSoftwareTexture.texels = trueTexels;
        gSoftwareTexture.trueColour = 1;
    }
    // One span on row 0 from column a to column b.
    void span32(const SRasterEdge& a, const SRasterEdge& b) { swScanEdge32(0, &a, &b); }

    SSoftwareTexture savedTexture{};
    uint8_t texels[16] = {};
    // This stays zero throughout, so the colours the tests expect can only come from palette32.
    uint8_t paletteBytes[768] = {};
    uint8_t trueTexels[64] = {};
};

TEST_F(SpanTest, EqualColumnsDrawNothingAndEdgeOrderDoesNotMatter) {
    TestFrame frame(8, 2, 32);
    spanFlags = kRenderVertexColour;
    const SRasterEdge left = edgeAt(2);
    SRasterEdge same = edgeAt(2);
    // The fraction is now as large as it can be, yet the integer column is still 2. Widths come
    // from whole columns, so the span is empty.
    same.x += 0xFFFF;
    span32(left, same);
    EXPECT_TRUE(frame.untouched(2, 0)) << "one integer column: no pixel";
    const SRasterEdge right = edgeAt(6);
    swScanEdge32(0, &left, &right);
    // The same two edges in reverse order on row 1 must give the same pixels, as the span sorts
    // its ends itself.
    swScanEdge32(1, &right, &left);
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(frame.pixel(x, 0), frame.pixel(x, 1)) << "column " << x;
        EXPECT_EQ(frame.untouched(x, 0), x < 2 || x >= 6) << "the span covers columns 2 .. 5, column " << x;
    }
    EXPECT_EQ(frame.pixel(2, 0), static_cast<uint32_t>(kWhiteLitFully));
}

TEST_F(SpanTest, DepthOnlyWritesInterpolatedDepthAndNoColour) {
    TestFrame frame(8, 1, 32);
    spanFlags = kRenderDepthWrite;
    SRasterEdge a = edgeAt(0);
    SRasterEdge b = edgeAt(4);
    a.depth = 1000;
    b.depth = 2000;
    span32(a, b);
    // The step divides by n + 1: (1000 x (0xFFFFFFFF / 5)) >> 32 = 199.
    const uint32_t expected[] = {1000, 1199, 1398, 1597};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(frame.depth(x, 0), expected[x]) << "column " << x;
        EXPECT_TRUE(frame.untouched(x, 0)) << "column " << x;
    }
    // 0xA5A5A5A5 is what a depth cell of the test frame holds until something writes to it.
    EXPECT_EQ(frame.depth(4, 0), 0xA5A5A5A5u) << "the right edge's column is not drawn";
}

TEST_F(SpanTest, OnePixelSpanTakesTheLeftEdgeValuesExactly) {
    TestFrame frame(4, 1, 32);
    spanFlags = kRenderDepthWrite;
    SRasterEdge a = edgeAt(1);
    SRasterEdge b = edgeAt(2);
    a.depth = 777;
    b.depth = 1000000;
    // The edges are passed right to left on purpose. The lone pixel must still get 777 from the
    // left edge, with nothing of the million on the right mixed in.
    span32(b, a);
    EXPECT_EQ(frame.depth(1, 0), 777u);
}

TEST_F(SpanTest, DepthTestDrawsNearerAndEqualPixels) {
    TestFrame frame(3, 1, 32);
    const int32_t stored[] = {499, 500, 501};
    spanFlags = kRenderDepthWrite;
    // Three one-pixel spans give each column its own stored depth. A larger depth is nearer, as
    // the results below show.
    for (int32_t x = 0; x < 3; ++x) {
        SRasterEdge a = edgeAt(x);
        SRasterEdge b = edgeAt(x + 1);
        a.depth = stored[x];
        span32(a, b);
    }
    // Depth writing is now off, so the stored values survive the test span and can be checked
    // afterwards.
    spanFlags = kRenderVertexColour | kRenderDepthTest;
    SRasterEdge a = edgeAt(0);
    SRasterEdge b = edgeAt(3);
    a.depth = 500;
    b.depth = 500;
    span32(a, b);
    EXPECT_FALSE(frame.untouched(0, 0)) << "stored 499 is farther";
    EXPECT_FALSE(frame.untouched(1, 0)) << "equal depth is drawn";
    EXPECT_TRUE(frame.untouched(2, 0)) << "stored 501 is nearer";
    EXPECT_EQ(frame.depth(0, 0), 499u) << "no depth write without flag 0x80";
}

TEST_F(SpanTest, LightRoundsDownWithFourSubBits) {
    TestFrame frame(4, 1, 32);
    spanFlags = kRenderVertexColour;
    const struct {
        // Light is cut to 12 bits before it is multiplied with the colour. 32768 becomes 2048, and
        // (4080 x 2048) >> 16 = 127; 4096 becomes 256 and gives 15.
        int32_t light;
        uint32_t channel;
    } cases[] = {{65535, 254}, {32768, 127}, {0, 0}, {4096, 15}};
    for (int32_t i = 0; i < 4; ++i) {
        SRasterEdge a = edgeAt(i, cases[i].light);
        SRasterEdge b = edgeAt(i + 1, cases[i].light);
        span32(a, b);
        EXPECT_EQ(frame.pixel(i, 0), cases[i].channel * 0x010101u) << "light " << cases[i].light;
    }
}

TEST_F(SpanTest, LightLaneThatWrapsNegativeRestartsAtZero) {
    TestFrame frame(4, 1, 32);
    spanFlags = kRenderVertexColour;
    // Halved: 30000 rising by 2499 a pixel; the third value passes 32767 and restarts at 0.
    const SRasterEdge a = edgeAt(0, 60000);
    // The values are 30000, 32499, 34998 and 2499. The third is negative as a signed 16-bit number
    // and counts as 0, and the climb goes on from there: (2499 >> 3) x 4080 >> 16 = 19.
    const SRasterEdge b = edgeAt(4, 85000);
    span32(a, b);
    const uint32_t expected[] = {233, 252, 0, 19};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(frame.pixel(x, 0), expected[x] * 0x010101u) << "column " << x;
    }
}

// A span added to the frame through a texture of opaque white texels, marked as such, comes out
// as through the same texture unmarked, depth tested and written; the light and the frame's
// colours vary from case to case.
TEST_F(SpanTest, AddedSpanThroughOpaqueWhiteTexelsIsAsThroughTheTexels) {
    // 37 is prime, so pixels handled in groups leave a remainder at the end of the row.
    constexpr int32_t kWidth = 37;
    const struct {
        int32_t light;
        int32_t alpha;
        uint32_t frame;
    } cases[] = {{65535, 65535, 0x00102030}, {16000, 65535, 0x00F0F0F0}, {40000, 30000, 0x00FF00FF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        TestFrame frame(kWidth, 2, 32);
        useTrueColourTexture(0xFFFFFFFF);
        spanFlags = kRenderBlended | kRenderDepthTest | kRenderDepthWrite;
        spanDestBlend = 1;
        SRasterEdge a = edgeAt(0, c.light);
        SRasterEdge b = edgeAt(kWidth, c.light);
        a.alpha = b.alpha = c.alpha;
        a.u = column(0);
        // Nine texels along a texture four wide, so u wraps round more than once within the span.
        b.u = column(9);
        a.depth = b.depth = 5000;
        for (int32_t y = 0; y < 2; ++y) {
            int32_t* const depths = reinterpret_cast<int32_t*>(depthRows[y]);
            for (int32_t x = 0; x < kWidth; ++x) {
                frame.setPixel(x, y, c.frame + static_cast<uint32_t>(x) * 0x00030507u);
                // Columns 3, 10, 17 and so on hold 6000, nearer than the span's 5000, and are
                // rejected. The others hold at most 4036 and are drawn, so both outcomes of the
                // depth test alternate within the row.
                depths[x] = x % 7 == 3 ? 6000 : 4000 + x;
            }
        }
        // Only this mark changes between the two spans. The texels stay in place, so row 0 serves
        // as the reference for row 1.
        gSoftwareTexture.opaqueWhite = 0;
        swScanEdge32(0, &a, &b);
        gSoftwareTexture.opaqueWhite = 1;
        swScanEdge32(1, &a, &b);
        for (int32_t x = 0; x < kWidth; ++x) {
            EXPECT_EQ(frame.pixel(x, 1), frame.pixel(x, 0)) << "column " << x;
            EXPECT_EQ(frame.depth(x, 1), frame.depth(x, 0)) << "column " << x;
        }
    }
}

TEST_F(SpanTest, PlainCurrentColourIsUnlitAt32BitsAndLitAt16) {
    // With neither texture nor vertex colour asked for, the span takes its colour from
    // currentColorIndex.
    spanFlags = 0;
    currentColorIndex = 0x00FF8040;
    {
        TestFrame frame(2, 1, 32);
        const SRasterEdge a = edgeAt(0, 32768);
        const SRasterEdge b = edgeAt(2, 32768);
        span32(a, b);
        EXPECT_EQ(frame.pixel(0, 0), 0x00FF8040u);
    }
    {
        TestFrame frame(2, 1, 16);
        const SRasterEdge a = edgeAt(0, 32768);
        const SRasterEdge b = edgeAt(2, 32768);
        swScanEdge16(0, &a, &b);
        // Half light: 255 -> 127, 128 -> 64, 64 -> 32; then packed 5-6-5.
        EXPECT_EQ(frame.pixel(0, 0), (127u >> 3) << 11 | (64u >> 2) << 5 | (32u >> 3));
    }
}

TEST_F(SpanTest, TexelsComeFromUAndVThroughThePalette) {
    TestFrame frame(4, 1, 32);
    std::vector<uint32_t> colours(16);
    for (int32_t i = 0; i < 16; ++i) {
        // Each entry is 16 darker per channel than the one before. The darkest is 255 - 15 x 16 =
        // 15, so no channel borrows from its neighbour and each texel can be told apart.
        colours[i] = 0x00FFFFFFu - static_cast<uint32_t>(i) * 0x00101010u;
    }
    usePalettedTexture(colours, nullptr);
    spanFlags = kRenderTextured;
    // From texel (0, 2) to past texel (3, 2): v fixed at row 2.
    SRasterEdge a = edgeAt(0);
    SRasterEdge b = edgeAt(4);
    a.u = column(0);
    // The step divides by n + 1 = 5 for four pixels, so five texels of distance move u on by one
    // texel per pixel, less a little rounding.
    b.u = column(5);
    a.v = column(2);
    b.v = column(2);
    span32(a, b);
    for (int32_t x = 0; x < 4; ++x) {
        // Row 2 starts at texel 2 x 4 = 8.
        const uint32_t texel = colours[8 + x];
        uint32_t expected = 0;
        for (int32_t shift = 0; shift < 24; shift += 8) {
            // 4095 is full light, 65535 >> 4, and the texel is scaled by 16 before the product is
            // cut to its high 16 bits.
            expected |= (((texel >> shift & 255) * 16 * 4095) >> 16) << shift;
        }
        EXPECT_EQ(frame.pixel(x, 0), expected) << "column " << x;
    }
}

TEST_F(SpanTest, BlendedPathSkipsTransparentTexelsAndLeavesDepth) {
    TestFrame frame(2, 1, 32);
    const uint8_t opacity[16] = {0, 255};
    usePalettedTexture({0x00FFFFFF, 0x00FFFFFF}, opacity);
    spanFlags = kRenderBlended | kRenderDepthWrite;
    frame.setPixel(0, 0, 0x00123456);
    frame.setPixel(1, 0, 0x00123456);
    SRasterEdge a = edgeAt(0);
    SRasterEdge b = edgeAt(2);
    a.u = column(0);
    // Two pixels divide by 3, so three texels of distance put the first pixel on texel 0 and the
    // second on texel 1.
    b.u = column(3);
    a.depth = b.depth = 42;
    span32(a, b);
    EXPECT_EQ(frame.pixel(0, 0), 0x00123456u) << "opacity 0 leaves the pixel";
    EXPECT_EQ(frame.depth(0, 0), 0xA5A5A5A5u) << "and its depth";
    EXPECT_NE(frame.pixel(1, 0), 0x00123456u);
    EXPECT_EQ(frame.depth(1, 0), 42u);
}

TEST_F(SpanTest, DestinationBlendModes) {
    // Texel (255, 128, 0) at full light is (254, 127, 0); texel and vertex alpha full give a = 254.
    const struct {
        int32_t bits;
        int32_t mode;
        uint32_t expected;
    } cases[] = {
        {32, 0, 0x00FC7E00},  // (c x 254 + D x 1) >> 8
        {32, 5, 0x00FC7E00},  // any other mode blends normally
        {32, 1, 0x00FFDE80},  // (c x 254 + D x 256) >> 8, saturating
        {32, 2, 0x003F2F00},  // (D x c) >> 8
        {32, 3, 0x00FCAE7F},  // (c x 254 + D x (255 - c)) >> 8
    };
    for (const auto& c : cases) {
        TestFrame frame(1, 1, c.bits);
        usePalettedTexture({0x00FF8000}, nullptr);
        spanFlags = kRenderBlended;
        // Mode 3 for green, with c = 127 and D = 96: (127 x 254 + 96 x 128) >> 8 = 174 = 0xAE. In
        // mode 1 red would be 252 + 64 = 316 and stops at 255.
        spanDestBlend = c.mode;
        frame.setPixel(0, 0, 0x00406080);
        span32(edgeAt(0), edgeAt(1));
        EXPECT_EQ(frame.pixel(0, 0), c.expected) << "mode " << c.mode;
    }
}

TEST_F(SpanTest, VertexAlphaScalesTheTexelAlpha) {
    TestFrame frame(1, 1, 32);
    const uint8_t opacity[16] = {128};
    usePalettedTexture({0x00FFFFFF}, opacity);
    spanFlags = kRenderBlended;
    frame.setPixel(0, 0, 0);
    SRasterEdge a = edgeAt(0);
    a.alpha = 32768;
    span32(a, edgeAt(1));
    // a = (128 x 32768) >> 16 = 64; (254 x 64) >> 8 = 63.
    EXPECT_EQ(frame.pixel(0, 0), 63u * 0x010101u);
}

TEST_F(SpanTest, TrueColourTexelsCarryTheirAlpha) {
    TestFrame frame(2, 1, 32);
    spanFlags = kRenderBlended;
    frame.setPixel(0, 0, 0);
    frame.setPixel(1, 0, 0x00FFFFFF);
    // The texel is white on a black pixel, so drawing it in spite of its zero alpha would show.
    useTrueColourTexture(0x00FFFFFF);
    span32(edgeAt(0), edgeAt(1));
    EXPECT_EQ(frame.pixel(0, 0), 0u) << "alpha 0 in the top byte: skipped";
    useTrueColourTexture(0x80FF0000);
    span32(edgeAt(1), edgeAt(2));
    // a = (128 x 65535) >> 16 = 127: red (254 x 127 + 255 x 128) >> 8, green and blue 255 x 128 >> 8.
    EXPECT_EQ(frame.pixel(1, 0), 0x00FD7F7Fu);
}

TEST_F(SpanTest, FogMixesTowardTheFogColour) {
    TestFrame frame(4, 1, 32);
    spanFlags = kRenderVertexColour | kRenderFog;
    spanFogColor = 0x00FF0000;
    const struct {
        int32_t fog;
        uint32_t expected;
    } cases[] = {
        {0, 0x00FDFDFD},          // (254 x 255) >> 8: fog 0 still takes a 255th
        {128 * 256, 0x00FD7E7E},  // (254 x 127 + fog x 128) >> 8
        {255 * 256, 0x00FE0000},  // the fog colour alone: 255 x 255 >> 8
        {400 * 256, 0x00FE0000},  // factor indices past 255 act as 255
    };
    for (int32_t i = 0; i < 4; ++i) {
        SRasterEdge a = edgeAt(i);
        // The factor is the fog value without its low 8 bits. Only the left edge needs it, since a
        // one-pixel span takes the left edge's values.
        a.fog = cases[i].fog;
        span32(a, edgeAt(i + 1));
        EXPECT_EQ(frame.pixel(i, 0), cases[i].expected) << "fog " << cases[i].fog;
    }
}

TEST_F(SpanTest, SixteenBitPixelsExpandAndPack565) {
    TestFrame frame(2, 1, 16);
    usePalettedTexture({0x00FFFFFF}, nullptr);
    spanFlags = kRenderBlended;
    spanDestBlend = 1;
    frame.setPixel(0, 0, 0xFFFF);
    const SRasterEdge a = edgeAt(0);
    const SRasterEdge b = edgeAt(1);
    // 565 pixels are widened by shifting alone, so white is read back as 0xF8FCF8 and not as
    // 0xFFFFFF.
    swScanEdge16(0, &a, &b);
    EXPECT_EQ(frame.pixel(0, 0), 0xFFFFu) << "a saturated white result packs to 0xFFFF";
    // With vertex alpha 0 the blend keeps D x 255 / 256: 0xF8FCF8 becomes 247, 251, 247.
    spanDestBlend = 0;
    frame.setPixel(1, 0, 0xFFFF);
    SRasterEdge c = edgeAt(1);
    c.alpha = 0;
    const SRasterEdge d = edgeAt(2);
    swScanEdge16(0, &c, &d);
    // (248 x 255) >> 8 = 247 packs to 30 of 31 and 251 packs to 62 of 63. Even a fully transparent
    // vertex thus darkens a 16-bit pixel by one step per channel.
    EXPECT_EQ(frame.pixel(1, 0), (247u >> 3) << 11 | (251u >> 2) << 5 | (247u >> 3));
}

TEST_F(SpanTest, MultiplyBlendAt16BitsAddsTheSourceTerm) {
    TestFrame frame(1, 1, 16);
    usePalettedTexture({0x00808080}, nullptr);
    spanFlags = kRenderBlended;
    spanDestBlend = 2;
    // The frame starts black, so D x c is zero and what is left is the source term. The 32-bit
    // formula, (D x c) >> 8, would leave this pixel black.
    frame.setPixel(0, 0, 0);
    const SRasterEdge a = edgeAt(0);
    const SRasterEdge b = edgeAt(1);
    swScanEdge16(0, &a, &b);
    // c = 127 at full light; (0 x c + c x 254) >> 8 = 126.
    EXPECT_EQ(frame.pixel(0, 0), (126u >> 3) << 11 | (126u >> 2) << 5 | (126u >> 3));
}

TEST_F(SpanTest, SpansStayInsideTheFrame) {
    TestFrame frame(6, 2, 32);
    spanFlags = kRenderDepthWrite;
    // The span covers columns -4 to 9, of which 0 to 5 are in the frame. Its values must be moved
    // on by the four pixels cut off at the left, or column 0 would show the depth of column -4.
    SRasterEdge a = edgeAt(-4);
    SRasterEdge b = edgeAt(10);
    a.depth = 0;
    b.depth = 15000;
    span32(a, b);
    // Row -1 is just above the two-row frame and row 2 just below it, so both calls must return
    // without drawing.
    swScanEdge32(-1, &a, &b);
    swScanEdge32(2, &a, &b);
    EXPECT_TRUE(frame.guardsIntact());
    // Step (15000 x (0xFFFFFFFF / 15)) >> 32 = 999; column 0 is the span's fifth pixel.
    EXPECT_EQ(frame.depth(0, 0), 4u * 999u);
    EXPECT_EQ(frame.depth(5, 0), 9u * 999u);
    EXPECT_EQ(frame.depth(0, 1), 0xA5A5A5A5u);
}

TEST(SpanFactorTable, ColourLanesSaturateAndAlphaIsZero) {
    EXPECT_EQ(spanFactorTable[0][0], 0);
    EXPECT_EQ(spanFactorTable[200][1], 200);
    EXPECT_EQ(spanFactorTable[255][2], 255);
    // Indices from 256 to 511 are held at 255 in the three colour lanes. The fourth lane is zero,
    // so a product with it leaves the top byte empty.
    EXPECT_EQ(spanFactorTable[256][0], 255);
    EXPECT_EQ(spanFactorTable[511][2], 255);
    EXPECT_EQ(spanFactorTable[300][3], 0);
}

// The parameter is the colour depth in bits per pixel.
class ClearTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { hardwareActive = 0; }
};

TEST_P(ClearTest, FrameClearWritesExactlyEachRow) {
    // 13 pixels: no row is a multiple of 32 bytes.
    TestFrame frame(13, 3, GetParam());
    clearFrame();
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 13; ++x) {
            ASSERT_EQ(frame.pixel(x, y), 0u) << x << ", " << y;
        }
    }
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_P(ClearTest, FrameClearWaitsWhileTheBackEndDraws) {
    TestFrame frame(4, 2, GetParam());
    hardwareActive = 1;
    clearFrame();
    // Reset before the check, because this fixture has no TearDown and the flag is global.
    hardwareActive = 0;
    EXPECT_TRUE(frame.untouched(3, 1));
}

INSTANTIATE_TEST_SUITE_P(Depths, ClearTest, ::testing::Values(8, 16, 32));

TEST(DepthClearTest, ClearsTheClippedRowsWhole) {
    TestFrame frame(7, 30, 32);
    // Top and bottom are both included: rows 10 and 19 are cleared, while 9 and 20 next to them
    // keep their values.
    clipTop = 10;
    clipBottom = 19;
    clipLeft = 3;
    clipRight = 4;
    clearDepth();
    EXPECT_EQ(frame.depth(0, 10), 0u) << "whole rows, whatever the clip's sides";
    EXPECT_EQ(frame.depth(6, 19), 0u);
    EXPECT_NE(frame.depth(6, 9), 0u);
    EXPECT_NE(frame.depth(0, 20), 0u);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(DepthClearTest, RowsBeyondTheFrameAreNotTouched) {
    TestFrame frame(5, 4, 16);
    // The range is cut to rows 0 to 3 of the four-row frame. Depth cells are cleared in the same
    // way when the colours have 16 bits.
    clipTop = -3;
    clipBottom = 100;
    clearDepth();
    EXPECT_EQ(frame.depth(4, 3), 0u);
    EXPECT_TRUE(frame.guardsIntact());
}

class PartialClearTest : public ::testing::Test {
protected:
    void SetUp() override { hardwareActive = 0; }
};

TEST_F(PartialClearTest, ViewportClearZeroesTheClipRectangle) {
    for (const int32_t bits : {8, 16, 32}) {
        TestFrame frame(6, 4, bits);
        clipLeft = 1;
        clipRight = 3;
        clipTop = 1;
        clipBottom = 2;
        // The colour passed in has no effect on the result: the rectangle becomes zero even though
        // white is given. Both ends of the clip are included, so 3 x 2 pixels change.
        clearViewportToZero(0x00FFFFFF);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
                EXPECT_EQ(frame.untouched(x, y), !inside) << bits << " bits, " << x << ", " << y;
            }
        }
    }
}

TEST_F(PartialClearTest, DepthRectClearsPairsFromAnEvenColumn) {
    TestFrame frame(10, 3, 32);
    clearDepthRect(3, 5, 1, 1);
    // From column 2, (5 - 3 + 1) / 2 + 1 = 2 pairs: columns 2 .. 5.
    for (int32_t x = 0; x < 10; ++x) {
        EXPECT_EQ(frame.depth(x, 1), x >= 2 && x <= 5 ? 0u : 0xA5A5A5A5u) << "column " << x;
    }
    EXPECT_EQ(frame.depth(3, 0), 0xA5A5A5A5u);
    // (9 - 0 + 1) / 2 + 1 = 6 pairs would reach column 11, but the row ends at column 9.
    clearDepthRect(0, 9, 2, 2);
    EXPECT_EQ(frame.depth(9, 2), 0u);
    EXPECT_TRUE(frame.guardsIntact()) << "the last pair is cut at the row's end";
}

TEST_F(SpanTest, PlainSpansDrawPaletteTexelsUnlit) {
    TestFrame frame(4, 1, 32);
    usePalettedTexture({0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0}, nullptr);
    spanFlags = kRenderTextured | kRenderDepthWrite;
    // Light 0 on both edges would turn a lit span black, so the palette colours below show that
    // the light is ignored.
    SRasterEdge a = edgeAt(0, 0);
    SRasterEdge b = edgeAt(4, 0);
    a.u = column(0);
    b.u = column(5);
    swScanEdgePlain32(0, &a, &b);
    EXPECT_EQ(frame.pixel(0, 0), 0x00102030u);
    EXPECT_EQ(frame.pixel(3, 0), 0x00A0B0C0u);
    // These texels are fully opaque. The presence of a map alone, whatever its values, makes the
    // plain span draw nothing, and the 7 stays.
    const uint8_t opacity[16] = {255, 255, 255, 255};
    gSoftwareTexture.opacity = opacity;
    frame.setPixel(0, 0, 7);
    swScanEdgePlain32(0, &a, &b);
    EXPECT_EQ(frame.pixel(0, 0), 7u) << "textures with an opacity map are not drawn";
}

TEST_F(SpanTest, PerspectiveSpansUseConstantLightWithoutVertexColour) {
    TestFrame frame(2, 1, 32);
    usePalettedTexture({0x00FFFFFF}, nullptr);
    spanFlags = kRenderTextured;
    // The edges are dark, yet the pixel comes out bright, because without the vertex colour flag
    // their light is not read.
    const SRasterEdge a = edgeAt(0, 0);
    const SRasterEdge b = edgeAt(1, 0);
    swScanEdgePersp32(0, &a, &b);
    // 255 x 128 per lane: (4080 x 4080) >> 16 = 254.
    EXPECT_EQ(frame.pixel(0, 0), 254u * 0x010101u);
    spanFlags = kRenderTextured | kRenderVertexColour;
    const SRasterEdge c = edgeAt(1, 32768);
    const SRasterEdge d = edgeAt(2, 32768);
    swScanEdgePersp32(0, &c, &d);
    EXPECT_EQ(frame.pixel(1, 0), 127u * 0x010101u);
}

TEST_F(SpanTest, PerspectiveSpansDivideTexCoordsByDepth) {
    TestFrame frame(2, 1, 32);
    usePalettedTexture({0x00FFFFFF, 0x00FFFFFF, 0x00000000, 0x00000000}, nullptr);
    spanFlags = kRenderTextured;
    spanFlags2 = 5;
    // u of column 2 at depth 2^25 divides to column 1 (u x 2^24 / depth).
    SRasterEdge a = edgeAt(0, 0);
    SRasterEdge b = edgeAt(1, 0);
    a.u = column(2);
    a.depth = 1 << 25;
    b.depth = 1 << 25;
    swScanEdgePersp32(0, &a, &b);
    EXPECT_EQ(frame.pixel(0, 0), 254u * 0x010101u) << "texel 1";
    // The same edges again without the division. u of column 2 is 10485760, which is texel 2 and
    // black; divided by two it was 5242880, which is texel 1 and white.
    spanFlags2 = 0;
    swScanEdgePersp32(0, &a, &b);
    EXPECT_EQ(frame.pixel(0, 0), 0u) << "texel 2 without the division";
}

TEST_F(SpanTest, AlphaRowsBlendStoreOrSkip) {
    TestFrame frame(4, 1, 32);
    for (int32_t i = 0; i < 3; ++i) {
        // The palette holds three bytes per entry, so index 5 starts at byte 15.
        vgaPalette[5 * 3 + i] = 200;
    }
    uint32_t row[4] = {100 * 0x010101u, 100 * 0x010101u, 100 * 0x010101u, 100 * 0x010101u};
    const uint8_t indices[4] = {5, 5, 5, 5};
    const uint8_t alphas[4] = {255, 1, 128, 0};
    spanDestBlend = 0;
    // The row alpha 65535 counts as 255, its high byte, and k is that times the pixel's alpha.
    // Large values of k store the colour, small ones skip the pixel, and those between blend with
    // k >> 8.
    blendAlphaRow32(row, indices, alphas, 65535, 4);
    EXPECT_EQ(row[0], 200 * 0x010101u) << "k = 255 x 255 = 65025 stores the colour";
    EXPECT_EQ(row[1], 100 * 0x010101u) << "k = 255 leaves the pixel";
    // k = 128 x 255 = 32640, factor 127: (200 x 127 + 100 x 128) >> 8 = 149.
    EXPECT_EQ(row[2], 149 * 0x010101u);
    EXPECT_EQ(row[3], 100 * 0x010101u);
    spanDestBlend = 1;
    // Moving the pointers draws only the last pixel, now with the alpha 128 of the third.
    blendAlphaRow32(row + 3, indices, alphas + 2, 65535, 1);
    // Additive: (200 x 127 + 100 x 256) >> 8 = 199.
    EXPECT_EQ(row[3], 199 * 0x010101u);
}

}  // namespace
