// Rasterising in bands and threads draws every pixel as one thread does.
#include "AllocationCount.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/SWorkVertex.h"
#include "engine/rasterBands.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Draws the same made-up scenes with one thread and with several, and demands that each pixel and
// depth value agree. Work vertices go straight to rasterTriangleList, while screen-space vertices
// take the way through CMini3D::polyList, which clips where needed. The drawing state, the
// software texture and the thread count are globals, so the fixtures set them before drawing and
// undo them afterwards. The last tests check that later lists allocate nothing and that the thread
// count stays within its bounds.
constexpr int32_t kWidth = 97;
// 71 is prime, so none of the thread counts tried divides the rows evenly.
constexpr int32_t kHeight = 71;

// Triangles of every size anywhere on and around the frame, overlapping in depth, with a few that
// lie wholly above or below it, cross its edges, are a row thin, and one with a corner that is
// not a number.
std::vector<SWorkVertex> makeScene() {
    // The fixed seed makes each call return the same scene, which is what allows two drawings to
    // be compared.
    uint32_t seed = 99;
    const auto next = [&seed](const float range) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2 to the 24th give a fraction from 0 to just below 1. A
        // float holds 24 bits exactly, so nothing is rounded up to 1 here.
        return static_cast<float>(seed >> 8) / 16777216.0f * range;
    };
    std::vector<SWorkVertex> scene;
    const auto add = [&scene, &next](const float x, const float y, const float size, const float z) {
        for (int32_t k = 0; k < 3; ++k) {
            SWorkVertex v{};
            v.sx = x + next(size) - size / 2;
            v.sy = y + next(size) - size / 2;
            // Each corner gets its own depth, up to 5 apart, so overlapping triangles can cut
            // through each other and the depth test decides pixel by pixel.
            v.z = z + next(5.0f);
            v.invZ = 1.0f / v.z;
            v.u = next(2.0f);
            v.v = next(2.0f);
            v.red = next(1.0f);
            v.green = next(1.0f);
            v.blue = next(1.0f);
            v.alpha = next(1.0f);
            v.fog = next(1.0f);
            scene.push_back(v);
        }
    };
    // Every tenth triangle is large enough to span many rows. The results are compared only with
    // each other, never with stored values, so the exact places of the triangles do not matter.
    for (int32_t t = 0; t < 400; ++t) {
        add(next(kWidth + 40.0f) - 20.0f, next(kHeight + 40.0f) - 20.0f, t % 10 == 0 ? 120.0f : 25.0f,
            2.0f + next(50.0f));
    }
    // The corners lie at most half the size from the centre: this one stays between rows -70 and
    // -50, above the frame, and the next between 121 and 141, below it. The third is at most one
    // pixel across, and the fourth can reach far over all sides.
    add(40.0f, -60.0f, 20.0f, 3.0f);
    add(40.0f, kHeight + 60.0f, 20.0f, 3.0f);
    add(40.0f, 35.0f, 1.0f, 3.0f);
    add(40.0f, 35.0f, 500.0f, 3.0f);
    // Repeats the first triangle, so that only the broken corner set below tells the two apart.
    scene.push_back(scene[0]);
    scene.push_back(scene[1]);
    scene.push_back(scene[2]);
    // Comparisons of order with this value are all false, so row limits worked out from it must
    // not lead one thread and many to different results.
    scene.back().sy = std::numeric_limits<float>::quiet_NaN();
    return scene;
}

// The flags are put into spanFlags as they are, past the setters of the 3D layer. The name becomes
// part of the test's name.
struct SBandCase {
    const char* name;
    int32_t bitsPerPixel;
    int32_t flags;
};

class RasterBandsTest : public ::testing::TestWithParam<SBandCase> {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        hardwareActive = 0;
        // The corners are random, so triangles wind either way, and culling would remove many of
        // them.
        CMini3D::cullMode = kCullNone;
        for (size_t i = 0; i < mTexels.size(); ++i) {
            // The row number, i >> 6, is mixed in so that the rows differ: texel 64 is 448 ^ 1 =
            // 449, stored as 193.
            mTexels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 6));
        }
        for (int32_t i = 0; i < 256; ++i) {
            // Gives each index its own colour, so a wrong texel shows: index 5 becomes 0x00050A0F.
            gSoftwareTexture.palette32[i] = static_cast<uint32_t>(i) * 0x00010203u;
            gSoftwareTexture.palette16[i] = static_cast<uint16_t>(i * 0x0101);
        }
        gSoftwareTexture.texels = mTexels.data();
        // The same array serves as opacity, so the opacity varies from texel to texel as well.
        gSoftwareTexture.opacity = mTexels.data();
        gSoftwareTexture.palette = mPalette.data();
        gSoftwareTexture.trueColour = 0;
        // These values describe a texture of 64 by 64. vMask is 63 moved up by 6 bits, so a masked
        // v is already a row offset: row 32 comes out as 2048.
        gSoftwareTexture.uShift = 18;
        gSoftwareTexture.vShift = 12;
        gSoftwareTexture.uMask = 63;
        gSoftwareTexture.vMask = 63 << 6;
        spanFogColor = 0x00336699;
    }
    void TearDown() override {
        // Setting the count to 0 drops the fixed number of threads, so that later tests do not
        // inherit it.
        setRasterThreadCount(0);
        releaseRasterThreads();
        restoreLayerDefaults();
    }

    // The frame and depth after drawing the scene with the given threads, as "pixel depth" words.
    std::vector<uint32_t> draw(const int32_t threads) {
        setRasterThreadCount(threads);
        // A new frame for each drawing, so nothing left by an earlier one can make the results
        // agree.
        TestFrame frame(kWidth, kHeight, GetParam().bitsPerPixel);
        spanFlags = GetParam().flags;
        std::vector<SWorkVertex> scene = makeScene();
        std::vector<uint16_t> indices;
        for (size_t i = 0; i < scene.size(); ++i) {
            indices.push_back(static_cast<uint16_t>(i));
        }
        // One index past the list: that triangle is left out either way.
        indices.insert(indices.end(), {0, 1, static_cast<uint16_t>(scene.size())});
        // The scene has 1215 vertices in 405 triangles: 400 random ones, four placed by hand and
        // the one with the broken corner. The extra triangle uses index 1215 and makes it 406.
        rasterTriangleList(scene.data(), static_cast<int32_t>(scene.size()), indices.data(),
                           static_cast<int32_t>(indices.size() / 3));
        // Triangles reach past all sides of the frame, so this catches writes outside it.
        EXPECT_TRUE(frame.guardsIntact());
        std::vector<uint32_t> result;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                // Pixel and depth alternate, so word i belongs to pixel i / 2 and an even i is a
                // colour. The failure messages work out the place from this.
                result.push_back(frame.pixel(x, y));
                result.push_back(frame.depth(x, y));
            }
        }
        return result;
    }

    std::vector<uint8_t> mTexels = std::vector<uint8_t>(64 * 64);
    std::vector<uint8_t> mPalette = std::vector<uint8_t>(768, 0x40);
};

// Each row drawn by one thread in the list's order gives every pixel and depth value exactly as
// one thread drawing everything, whatever the number of bands.
TEST_P(RasterBandsTest, BandsDrawEveryPixelAsOneThread) {
    const std::vector<uint32_t> alone = draw(1);
    int32_t drawn = 0;
    for (const uint32_t word : alone) {
        // These two patterns are what an untouched frame holds, in 32 and 16 bits. Without this
        // count, two frames in which nothing was drawn would pass as equal.
        drawn += word != 0xA5A5A5A5u && word != 0xA5A5u ? 1 : 0;
    }
    // The frame has 6887 pixels, so more than 1721 words, colours and depths taken together, must
    // have changed.
    ASSERT_GT(drawn, kWidth * kHeight / 4) << "the scene covers the frame";
    // 16 is the largest count the setting allows, and with it a band has only a few of the 71
    // rows.
    for (const int32_t threads : {2, 3, 7, 16}) {
        const std::vector<uint32_t> banded = draw(threads);
        ASSERT_EQ(banded.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            const int32_t x = static_cast<int32_t>(i / 2) % kWidth;
            const int32_t y = static_cast<int32_t>(i / 2) / kWidth;
            ASSERT_EQ(banded[i], alone[i]) << threads << " threads: " << (i % 2 == 0 ? "pixel" : "depth") << " at "
                                           << x << ", " << y;
        }
    }
}

// The function at the end turns the case's name into the test's suffix, so the names may hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Flags, RasterBandsTest,
    ::testing::Values(SBandCase{"Flat32", 32, kRenderDepthTest | kRenderDepthWrite | kRenderVertexColour},
                      SBandCase{"Textured32", 32, kDefaultRenderFlags | kDefaultShadeFlags},
                      SBandCase{"Textured16", 16, kDefaultRenderFlags | kDefaultShadeFlags},
                      SBandCase{"BlendedFogged32", 32,
                                kDefaultRenderFlags | kDefaultShadeFlags | kRenderAlphaBlendBits | kRenderFog},
                      SBandCase{"DepthOnly32", 32, kRenderDepthTest | kRenderDepthWrite}),
    [](const ::testing::TestParamInfo<SBandCase>& info) { return std::string(info.param.name); });

// Through the 3D layer without a back end: screen-space lists whose triangles cross the viewport's
// sides are clipped first, the others drawn straight; both ways reach the bands.
class LayerBandsTest : public RasterBandsTest {};

std::vector<uint32_t> drawLayerScene(const int32_t threads) {
    setRasterThreadCount(threads);
    // The depth is fixed at 32 bits because the test that calls this is no parameterised one and
    // has no case to ask.
    TestFrame frame(kWidth, kHeight, 32);
    useTestCamera();
    CMini3D::setCullMode(kCullNone);
    std::vector<SVertexD3DTL> vertices;
    for (const SWorkVertex& w : makeScene()) {
        // Leaving out the broken corner leaves 1214 vertices, 404 triangles and two over. The loop
        // below stops before those two.
        if (!std::isnan(w.sy)) {
            // The factor shrinks the scene of 97 by 71 to about 64 by 47, the size of the
            // viewport. The colour is opaque and made from red alone.
            vertices.push_back(SVertexD3DTL{w.sx * 0.66f, w.sy * 0.66f, w.z, w.invZ, 0xFF000000u | static_cast<uint32_t>(w.red * 255.0f) * 0x010203u, 0, w.u, w.v});
        }
    }
    std::vector<uint16_t> inside;
    std::vector<uint16_t> crossing;
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
        bool within = true;
        for (size_t k = t; k < t + 3; ++k) {
            // The right and bottom limits are exclusive, so a corner at exactly 64 or 48 sends its
            // triangle to the crossing list.
            within = within && vertices[k].sx >= 0.0f && vertices[k].sx < 64.0f && vertices[k].sy >= 0.0f && vertices[k].sy < 48.0f;
        }
        for (size_t k = t; k < t + 3; ++k) {
            (within ? inside : crossing).push_back(static_cast<uint16_t>(k));
        }
    }
    // Both lists index the same vertices. The whole triangles are always drawn first, so the order
    // is the same for any number of threads.
    CMini3D::polyList(vertices.data(), static_cast<int32_t>(vertices.size()), inside.data(), static_cast<int32_t>(inside.size() / 3));
    CMini3D::polyList(vertices.data(), static_cast<int32_t>(vertices.size()), crossing.data(), static_cast<int32_t>(crossing.size() / 3));
    std::vector<uint32_t> result;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            result.push_back(frame.pixel(x, y));
            result.push_back(frame.depth(x, y));
        }
    }
    return result;
}

TEST_F(LayerBandsTest, ClippedAndWholeListsDrawAsOneThread) {
    const std::vector<uint32_t> alone = drawLayerScene(1);
    int32_t drawn = 0;
    // Steps by two to count colours only. More than 1536 of the viewport's 3072 pixels must be
    // drawn.
    for (size_t i = 0; i < alone.size(); i += 2) {
        drawn += alone[i] != 0xA5A5A5A5u ? 1 : 0;
    }
    ASSERT_GT(drawn, 64 * 48 / 2) << "the lists cover the viewport";
    EXPECT_EQ(drawLayerScene(5), alone);
}

// A whole 1280 x 720 frame of the kind the game draws: 5,000 textured, depth-tested triangles of up
// to 80 x 60 pixels at random depths in lists of 1,000, through the 3D layer, some crossing the
// frame's sides (clipped first) and some tall ones reaching over many bands. Every row boundary
// lies inside many triangles, so wherever the threads cut the rows into bands, triangles straddle
// the cuts. Drawn by one thread and by several, every pixel and depth value must be the same.
struct SFrameCase {
    const char* name;
    int32_t bitsPerPixel;
    int32_t renderFlags;
    int32_t shadeFlags;
    // Kept apart from the flags because blending is switched by its own calls on the layer.
    bool blended;
};

constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 720;
constexpr int32_t kFrameTriangles = 5000;
// A list uses 3000 vertices, which 16-bit indices can address. All 15000 go through five such
// lists.
constexpr int32_t kFrameListTriangles = 1000;

std::vector<SVertexD3DTL> makeFrameScene() {
    uint32_t seed = 4242;
    const auto next = [&seed](const float range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * range;
    };
    std::vector<SVertexD3DTL> scene;
    for (int32_t t = 0; t < kFrameTriangles; ++t) {
        // Holds for 52 of the 5000 triangles, whose corners lie up to 350 rows above or below the
        // centre.
        const bool tall = t % 97 == 0;
        // The centre may lie up to 40 pixels outside the left and right sides, and 30 rows above
        // or below the frame, so some triangles cross the sides and need clipping.
        const float cx = next(kFrameWidth + 80.0f) - 40.0f;
        const float cy = next(kFrameHeight + 60.0f) - 30.0f;
        // All three corners share this depth, unlike in makeScene, so each triangle has one depth
        // over its whole area.
        const float z = 2.0f + next(500.0f);
        for (int32_t k = 0; k < 3; ++k) {
            const float sx = cx + (tall ? next(60.0f) - 30.0f : next(80.0f) - 40.0f);
            const float sy = cy + (tall ? next(700.0f) - 350.0f : next(60.0f) - 30.0f);
            // Runs from 64 to 254, so no corner is wholly opaque or wholly transparent and
            // blending always has an effect to compare.
            const uint32_t alpha = 64 + static_cast<uint32_t>(next(191.0f));
            const uint32_t colour = alpha << 24 | static_cast<uint32_t>(next(255.0f)) << 16 |
                                    static_cast<uint32_t>(next(255.0f)) << 8 | static_cast<uint32_t>(next(255.0f));
            scene.push_back(SVertexD3DTL{sx, sy, z, 1.0f / z, colour, 0, next(3.0f), next(3.0f)});
        }
    }
    return scene;
}

class FrameBandsTest : public ::testing::TestWithParam<SFrameCase> {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        // Saved whole, because the lines below point the global texture at arrays that live only
        // as long as this fixture.
        mSavedTexture = gSoftwareTexture;
        hardwareActive = 0;
        for (size_t i = 0; i < mTexels.size(); ++i) {
            mTexels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
            // Every fifth texel has an opacity of 0. The others take the low byte of i * 13 / 16,
            // so texel 16 gets 13.
            mOpacity[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : (i * 13) >> 4);
        }
        for (int32_t i = 0; i < 256; ++i) {
            gSoftwareTexture.palette32[i] = static_cast<uint32_t>(i) * 0x00010305u;
            gSoftwareTexture.palette16[i] = static_cast<uint16_t>(i * 0x0103);
        }
        gSoftwareTexture.texels = mTexels.data();
        gSoftwareTexture.opacity = mOpacity.data();
        gSoftwareTexture.palette = mPalette.data();
        gSoftwareTexture.trueColour = 0;
        // The same layout for a texture of 256 by 256. 65280 is 255 moved up by 8 bits, so row 128
        // comes out as offset 32768.
        gSoftwareTexture.uShift = 16;
        gSoftwareTexture.vShift = 8;
        gSoftwareTexture.uMask = 255;
        gSoftwareTexture.vMask = 65280;
    }
    void TearDown() override {
        setRasterThreadCount(0);
        releaseRasterThreads();
        // Put back before the arrays are destroyed, so that the global keeps no pointers into
        // them.
        gSoftwareTexture = mSavedTexture;
        restoreLayerDefaults();
    }

    // The frame and depth after the scene, as "pixel depth" words row by row. Each list starts
    // with the pool at full strength, so a busy machine cannot leave the lists to one thread.
    std::vector<uint32_t> draw(const int32_t threads) {
        const SFrameCase& c = GetParam();
        TestFrame frame(kFrameWidth, kFrameHeight, c.bitsPerPixel);
        // The layer's state is static and outlives a drawing, so all of it is set again each time
        // and both drawings start alike.
        CMini3D::setProjectionScale(1.0f);
        CMini3D::setViewport(0.0f, 0.0f, kFrameWidth, kFrameHeight);
        CMini3D::setDepthRange(1.0f, 1000.0f);
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setCullMode(kCullNone);
        CMini3D::setRenderFlags(c.renderFlags);
        CMini3D::setShadeFlags(c.shadeFlags);
        if (c.blended) {
            CMini3D::enableAlphaBlend();
        } else {
            CMini3D::disableAlphaBlend();
        }
        std::vector<SVertexD3DTL> scene = makeFrameScene();
        std::vector<uint16_t> indices;
        // One list of indices from 0 to 2999 serves all five lists. Only the start of the vertices
        // moves on, by 3000 each time.
        for (int32_t i = 0; i < kFrameListTriangles * 3; ++i) {
            indices.push_back(static_cast<uint16_t>(i));
        }
        CMini3D::clear(kClearColour | kClearDepth);
        for (int32_t first = 0; first < kFrameTriangles; first += kFrameListTriangles) {
            setRasterThreadCount(threads);
            CMini3D::polyList(scene.data() + static_cast<size_t>(first) * 3, kFrameListTriangles * 3, indices.data(),
                              kFrameListTriangles);
        }
        // Quadrilaterals over it, drawn as polygons: one over the whole screen added to it at a
        // depth nearer than some of the triangles and farther than others, and one crossing the
        // frame's sides (clipped first).
        const float w = static_cast<float>(kFrameWidth);
        const float h = static_cast<float>(kFrameHeight);
        SVertexD3DTL screen[4] = {{0.0f, 0.0f, 30.0f, 1.0f / 30.0f, 0xC0304050u, 0, 0.0f, 0.0f},
                                        {w, 0.0f, 30.0f, 1.0f / 30.0f, 0xC0405060u, 0, 1.0f, 0.0f},
                                        {w, h, 30.0f, 1.0f / 30.0f, 0xC0506070u, 0, 1.0f, 1.0f},
                                        {0.0f, h, 30.0f, 1.0f / 30.0f, 0xC0607080u, 0, 0.0f, 1.0f}};
        // Each corner lies outside the frame or close to its side, and the depths run from 9 to
        // 200, so clipping has to work out new corners with depths of their own.
        SVertexD3DTL crossing[4] = {{-90.0f, 40.0f, 9.0f, 1.0f / 9.0f, 0xFF804020u, 0, 0.0f, 0.0f},
                                          {w + 70.0f, -30.0f, 60.0f, 1.0f / 60.0f, 0x80FFFFFFu, 0, 2.0f, 0.0f},
                                          {w - 30.0f, h + 50.0f, 200.0f, 1.0f / 200.0f, 0xFF20F040u, 0, 2.0f, 2.0f},
                                          {40.0f, h - 20.0f, 20.0f, 1.0f / 20.0f, 0x40408080u, 0, 0.0f, 2.0f}};
        // Cuts each quadrilateral along the diagonal from corner 0 to corner 2. The two triangles
        // share that edge, where a pixel drawn twice or left out would show in the added colours.
        uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        CMini3D::setDestBlend(1);
        for (SVertexD3DTL* const quad : {screen, crossing}) {
            setRasterThreadCount(threads);
            CMini3D::polyList(quad, 4, quadIndices, 2);
        }
        // Ends the adding, so that the next drawing does not blend its triangles this way.
        CMini3D::setDestBlend(0);
        EXPECT_TRUE(frame.guardsIntact());
        std::vector<uint32_t> result;
        // 1280 x 720 pixels of two words each make 1,843,200 words, enough for growth step by step
        // to be wasteful.
        result.reserve(static_cast<size_t>(kFrameWidth) * kFrameHeight * 2);
        for (int32_t y = 0; y < kFrameHeight; ++y) {
            for (int32_t x = 0; x < kFrameWidth; ++x) {
                result.push_back(frame.pixel(x, y));
                result.push_back(frame.depth(x, y));
            }
        }
        return result;
    }

    SSoftwareTexture mSavedTexture{};
    std::vector<uint8_t> mTexels = std::vector<uint8_t>(256 * 256);
    std::vector<uint8_t> mOpacity = std::vector<uint8_t>(256 * 256);
    std::vector<uint8_t> mPalette = std::vector<uint8_t>(768, 0x40);
};

TEST_P(FrameBandsTest, ThreadsDrawTheFrameAsOneThread) {
    const std::vector<uint32_t> alone = draw(1);
    std::vector<uint32_t> depths;
    // Starts at 1 to pick the depth words only.
    for (size_t i = 1; i < alone.size(); i += 2) {
        depths.push_back(alone[i]);
    }
    std::sort(depths.begin(), depths.end());
    // Equal values must be neighbours for std::unique, hence the sort before it. More than 2000
    // different depths prove that many triangles are visible, which equal frames alone would not.
    const size_t distinct = static_cast<size_t>(std::unique(depths.begin(), depths.end()) - depths.begin());
    ASSERT_GT(distinct, 2000u) << "the triangles overlap at many depths over the frame";
    for (const int32_t threads : {2, 5, 8, 16}) {
        const std::vector<uint32_t> banded = draw(threads);
        ASSERT_EQ(banded.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            const int32_t x = static_cast<int32_t>(i / 2) % kFrameWidth;
            const int32_t y = static_cast<int32_t>(i / 2) / kFrameWidth;
            ASSERT_EQ(banded[i], alone[i]) << threads << " threads: " << (i % 2 == 0 ? "pixel" : "depth") << " at "
                                           << x << ", " << y;
        }
    }
}

// VertexColour32 passes no shade flags and leaves out the default render flags, so it takes
// another way through the drawing than the textured cases.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameBandsTest,
    ::testing::Values(SFrameCase{"Textured32", 32, kDefaultRenderFlags, kDefaultShadeFlags, false},
                      SFrameCase{"TexturedBlended32", 32, kDefaultRenderFlags, kDefaultShadeFlags, true},
                      SFrameCase{"VertexColour32", 32, kRenderDepthTest | kRenderDepthWrite | kRenderVertexColour, 0,
                                 false},
                      SFrameCase{"TexturedBlended16", 16, kDefaultRenderFlags, kDefaultShadeFlags, true}),
    [](const ::testing::TestParamInfo<SFrameCase>& info) { return std::string(info.param.name); });

// The pool's threads and notes are made on the first list, however little it draws: later lists,
// up to the largest batch of clipped triangles and with all the threads, allocate nothing.
TEST_P(FrameBandsTest, ListsAfterTheFirstAllocateNothing) {
    setRasterThreadCount(8);
    TestFrame frame(kFrameWidth, kFrameHeight, GetParam().bitsPerPixel);
    // Set directly, because the lists below go past the layer that would otherwise combine the two
    // kinds of flags.
    spanFlags = GetParam().renderFlags | GetParam().shadeFlags;
    std::vector<SWorkVertex> scene;
    for (const SVertexD3DTL& v : makeFrameScene()) {
        SWorkVertex w{};
        w.sx = v.sx;
        w.sy = v.sy;
        w.z = v.z;
        w.invZ = v.rhw;
        w.u = v.u;
        w.v = v.v;
        // Full white and opaque: only allocations are counted here, so the colours of the scene
        // are not needed.
        w.red = w.green = w.blue = w.alpha = 1.0f;
        scene.push_back(w);
    }
    std::vector<uint16_t> indices;
    for (int32_t i = 0; i < 3333 * 3; ++i) {
        indices.push_back(static_cast<uint16_t>(i));
    }
    // TearDown releases the threads after each test, so this single triangle makes the pool anew.
    // It has to come before the counting starts.
    rasterTriangleList(scene.data(), 3, indices.data(), 1);
    startCountingAllocations();
    // 3333 triangles use 9999 vertices. The single triangle after them checks that a small list
    // following a large one allocates nothing either.
    rasterTriangleList(scene.data(), 3333 * 3, indices.data(), 3333);
    rasterTriangleList(scene.data() + 3, 3, indices.data(), 1);
    EXPECT_EQ(stopCountingAllocations(), 0);
}

TEST(RasterThreads, CountFollowsTheSettingWithinItsBounds) {
    setRasterThreadCount(1);
    EXPECT_EQ(rasterThreadCount(), 1);
    setRasterThreadCount(40);
    EXPECT_EQ(rasterThreadCount(), 16);
    // 0 leaves the choice of the count to the program, so only the lower bound can be checked
    // here.
    setRasterThreadCount(0);
    EXPECT_GE(rasterThreadCount(), 1);
    // There is no fixture to clean up after this test. The count is already back at 0, so only the
    // threads are left to release.
    releaseRasterThreads();
}

}  // namespace
