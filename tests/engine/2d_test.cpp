// The software 2D layer: pixels, lines, clipping, palette search and pixel formats.
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "renderers/null/vyxnull.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

using Points = std::set<std::pair<int32_t, int32_t>>;

// The pixels that hold the palette colour; every other pixel must be untouched.
Points drawnPoints(const TestFrame& frame, const int32_t width, const int32_t height, const int32_t index) {
    // A pixel in the wrong colour fails the check but still counts as drawn, so the returned set
    // shows where writes landed, whatever their colour.
    Points points;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (!frame.untouched(x, y)) {
                EXPECT_EQ(frame.pixel(x, y), palettePixel(index)) << "pixel " << x << ", " << y;
                points.insert({x, y});
            }
        }
    }
    return points;
}

// Every drawing case runs at each depth the frame buffer can have.
class TwoDimensionalDrawingTest : public ::testing::TestWithParam<int32_t> {
protected:
    static constexpr int32_t kWidth = 12;
    static constexpr int32_t kHeight = 10;

    void SetUp() override { currentColorIndex = 3; }
    // Runs after each case, so a test that expects nothing inside the frame still fails if
    // something was written just outside it.
    void TearDown() override { EXPECT_TRUE(frame.guardsIntact()) << "a write fell outside the frame"; }

    Points drawn(const int32_t index = 3) const { return drawnPoints(frame, kWidth, kHeight, index); }

    // GetParam is already valid while the fixture is constructed, so the frame can take its depth
    // here, before SetUp runs.
    TestFrame frame{kWidth, kHeight, GetParam()};
};

TEST_P(TwoDimensionalDrawingTest, PixelTakesTheLowEightBitsOfTheColourIndex) {
    // Only the low byte counts: 0x1003 & 0xFF = 3, the index that drawn() looks for by default.
    currentColorIndex = 0x1003;
    putPixel(2, 1);
    EXPECT_EQ(drawn(), (Points{{2, 1}}));
    if (GetParam() == 8) {
        EXPECT_EQ(frame.pixel(2, 1), 3u) << "the index byte itself";
    } else if (GetParam() == 16) {
        // 24 >> 3 = 3, 243 >> 2 = 60 and 48 >> 3 = 6, and 3 << 11 | 60 << 5 | 6 = 0x1F86.
        EXPECT_EQ(frame.pixel(2, 1), 0x1F86u) << "(24, 243, 48) in 5-6-5";
    } else {
        EXPECT_EQ(frame.pixel(2, 1), 0x18F330u);
    }
}

TEST_P(TwoDimensionalDrawingTest, PixelOutsideTheClipRectangleIsSkipped) {
    clipLeft = 2;
    clipRight = 5;
    // The first two points lie one column outside the clip range 2 to 5, which includes both its
    // ends. The others lie outside the frame itself, the last so far out that an unchecked write
    // would land well beyond the guards' neighbourhood.
    for (const auto& [x, y] : Points{{1, 1}, {6, 1}, {-1, 0}, {kWidth, 0}, {0, -1}, {0, kHeight}, {-100000, 99999}}) {
        putPixel(x, y);
    }
    EXPECT_TRUE(drawn().empty());
}

struct LineCase {
    const char* name;
    int32_t x0, y0, x1, y1;
    Points expected;
};

// Line and depth are joined in one parameter, so each combination becomes a test of its own with
// its own name.
struct LineAndDepth {
    LineCase line;
    int32_t bits;
};

class DrawLineTest : public ::testing::TestWithParam<LineAndDepth> {};

// The same cells are required in both directions, so a line drawn again with its ends swapped
// covers the first one exactly.
TEST_P(DrawLineTest, DrawsBothEndPointsAndTheCellsBetween) {
    const LineCase& c = GetParam().line;
    TestFrame frame(12, 10, GetParam().bits);
    currentColorIndex = 3;
    drawLine(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(drawnPoints(frame, 12, 10, 3), c.expected);
    // Given the other way round, the same cells.
    TestFrame reversed(12, 10, GetParam().bits);
    currentColorIndex = 3;
    drawLine(c.x1, c.y1, c.x0, c.y0);
    EXPECT_EQ(drawnPoints(reversed, 12, 10, 3), c.expected);
}

// Five lines at three depths give 15 cases. The names end up in test names, where GoogleTest wants
// only letters, digits and underscores.
std::vector<LineAndDepth> lineCases() {
    const std::vector<LineCase> lines = {
        {"ShallowStepsOnceAtTheEnd", 0, 0, 10, 1,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}}},
        {"UpwardVerticalRunsDownFromTheTop", 5, 9, 5, 2, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}}},
        {"SinglePoint", 4, 4, 4, 4, {{4, 4}}},
        {"DiagonalIsYMajor", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"LeftwardSteep", 6, 0, 4, 5, {{6, 0}, {6, 1}, {5, 2}, {5, 3}, {5, 4}, {4, 5}}},
    };
    std::vector<LineAndDepth> cases;
    for (const int32_t bits : {8, 16, 32}) {
        for (const LineCase& line : lines) {
            cases.push_back({line, bits});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, DrawLineTest, ::testing::ValuesIn(lineCases()),
                         [](const ::testing::TestParamInfo<LineAndDepth>& info) {
                             // Gives names such as SinglePointAt16. They have to be unique within
                             // the suite, which the depth at the end ensures.
                             return std::string(info.param.line.name) + "At" + std::to_string(info.param.bits);
                         });

// The line spans x 0 to 3 and the clip rectangle starts at 4. Both entry points are called, since
// drawLine has to respect the clip rectangle as well.
TEST_P(TwoDimensionalDrawingTest, LineWhollyLeftOfTheClipRectangleDrawsNothing) {
    clipLeft = 4;
    drawClippedLine(0, 0, 3, 9);
    drawLine(0, 0, 3, 9);
    EXPECT_TRUE(drawn().empty());
}

TEST_P(TwoDimensionalDrawingTest, LineCrossingTwoEdgesIsDrawnBetweenThem) {
    clipLeft = 2;
    clipRight = 9;
    drawClippedLine(-5, 4, 20, 4);
    // The clip edges are inclusive: of x -5 to 20 the columns 2 to 9 remain, eight cells.
    EXPECT_EQ(drawn(), (Points{{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}));
}

TEST_P(TwoDimensionalDrawingTest, DiagonalClippedAtTwoEdgesInFixedPoint) {
    clipBottom = 7;
    clipRight = 11;
    // From (-2, -2) the top edge is met at x = -1 (16.16 truncation), then the left edge at (0, 0);
    // towards (13, 13) the bottom edge is met at x = 6.
    drawClippedLine(-2, -2, 13, 13);
    // The clipped line is drawn from (0, 0) to (6, 7), seven rows down but only six columns
    // across. One column therefore appears twice, here 5 in rows 5 and 6, and the cells leave the
    // true diagonal from there on.
    EXPECT_EQ(drawn(), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {5, 6}, {6, 7}}));
}

TEST_P(TwoDimensionalDrawingTest, LineInAGivenRectangleStaysInIt) {
    // The last four arguments are left, top, right and bottom, all inclusive, so columns 3 to 6 of
    // row 2 remain.
    drawLineInRect(0, 2, 11, 2, 3, 0, 6, 9);
    EXPECT_EQ(drawn(), (Points{{3, 2}, {4, 2}, {5, 2}, {6, 2}}));
}

TEST_P(TwoDimensionalDrawingTest, LineInAGivenRectangleIgnoresTheClipRectangle) {
    clipLeft = 5;
    clipRight = 6;
    clipTop = 4;
    clipBottom = 4;
    // Row 2 lies wholly outside the clip rectangle, which is only row 4, yet columns 1 to 8 are
    // drawn. The given rectangle replaces the clip rectangle and is not intersected with it.
    drawLineInRect(0, 2, 11, 2, 1, 0, 8, 9);
    EXPECT_EQ(drawn(), (Points{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}}));
}

TEST_P(TwoDimensionalDrawingTest, GivenRectangleIsHeldInsideTheFrame) {
    drawLineInRect(-20, 3, 40, 3, -100, -100, 100, 100);
    drawLineInRect(4, -30, 4, 30, -100, -100, 100, 100);
    // This rectangle lies wholly outside the 12 by 10 frame, so nothing of it is left after it is
    // held to the frame. The line itself runs through visible cells, and any of them drawn would
    // show up in the comparison.
    drawLineInRect(0, 0, 5, 5, 20, 20, 30, 30);
    Points expected;
    for (int32_t x = 0; x < kWidth; ++x) {
        expected.insert({x, 3});
    }
    for (int32_t y = 0; y < kHeight; ++y) {
        expected.insert({4, y});
    }
    EXPECT_EQ(drawn(), expected);
}

// The exact cells of the slanted line are left open. What matters is that something is drawn, that
// the vertical line is cut at row 9, and that the guard check in TearDown finds no write outside
// the frame.
TEST_P(TwoDimensionalDrawingTest, UnclippedLineLeavingTheFrameIsClippedToIt) {
    drawLine(-100, -50, 200, 100);
    drawLine(5, 5, 5, 100000);
    const Points points = drawn();
    EXPECT_FALSE(points.empty());
    EXPECT_TRUE(points.count({5, 9}) == 1) << "the vertical line reaches the bottom row";
}

TEST_P(TwoDimensionalDrawingTest, RunsAreClippedAndInclusive) {
    clipLeft = 1;
    clipRight = 8;
    clipTop = 1;
    clipBottom = 6;
    // hLine takes x, y and the last x: -3 to 4 in row 2 is cut to 1 to 4.
    hLine(-3, 2, 4);
    // The start is right of the end. Swapping them would draw 5 to 8 in row 3, but the expected
    // cells have none there, so a reversed run draws nothing.
    hLine(10, 3, 5);
    hLine(0, 7, 11);
    // vLine takes x, y and the last y: rows -4 to 3 of column 7 are cut to 1 to 3.
    vLine(7, -4, 3);
    vLine(9, 0, 9);
    EXPECT_EQ(drawn(), (Points{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {7, 1}, {7, 2}, {7, 3}}));
}

TEST_P(TwoDimensionalDrawingTest, RectangleOutlineAndFill) {
    outlineRect2d(1, 1, 4, 3);
    const int32_t before = currentColorIndex;
    // Both corners are included, so this fills three columns by two rows. The fill colour is
    // passed in, and the current colour has to survive the call.
    fillRect2d(6, 5, 8, 6, 2);
    EXPECT_EQ(currentColorIndex, before) << "the colour comes back";
    // In the picture a dot is an untouched pixel, and the letters b, c and d stand for colour
    // indexes 2, 3 and 4.
    EXPECT_EQ(frame.picture(), (std::vector<std::string>{"............", ".cccc.......", ".c..c.......",
                                                          ".cccc.......", "............", "......bbb...",
                                                          "......bbb...", "............", "............",
                                                          "............"}));
}

TEST_P(TwoDimensionalDrawingTest, RectangleOutsideTheClipRectangleDrawsNothing) {
    clipLeft = 5;
    currentColorIndex = 9;
    fillRect2d(0, 0, 4, 9, 2);
    // The colour has to be intact on the path that draws nothing too, or later drawing would come
    // out in colour 2.
    EXPECT_EQ(currentColorIndex, 9);
    EXPECT_TRUE(drawn().empty());
}

TEST_P(TwoDimensionalDrawingTest, BorderOfAClippedAwayRectangleStillShows) {
    clipRight = 5;
    currentColorIndex = 9;
    // The inside (6..8) lies right of the clip rectangle; the left border column 5 and the first
    // cell of the top and bottom borders do not.
    fillRectWithBorder2d(6, 3, 8, 5, 2, 4);
    EXPECT_EQ(currentColorIndex, 9);
    EXPECT_EQ(frame.picture(), (std::vector<std::string>{"............", "............", ".....d......",
                                                          ".....d......", ".....d......", ".....d......",
                                                          ".....d......", "............", "............",
                                                          "............"}));
}

INSTANTIATE_TEST_SUITE_P(Depths, TwoDimensionalDrawingTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Bits" + std::to_string(info.param);
                         });

// EXPECT_EXIT runs its block in a child process, so the frame of 24 bits is never set up in the
// test process itself. hLine and vLine each have their own check and message, hence two blocks.
TEST(TwoDimensionalDrawingDeathTest, RunsAtAnUnknownDepthAreFatal) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(
        {
            TestFrame frame(4, 4, 24);
            hLine(0, 0, 3);
        },
        ::testing::ExitedWithCode(1), HasSubstr("hLine - invalid bitsPerPixel"));
    EXPECT_EXIT(
        {
            TestFrame frame(4, 4, 24);
            vLine(0, 0, 3);
        },
        ::testing::ExitedWithCode(1), HasSubstr("vLine - invalid bitsPerPixel"));
}

// The codes are bits: 1 below the bottom, 2 above the top, 4 right and 8 left. A point beyond a
// corner adds two of them, as (-1, 10) gives 8 + 1 = 9.
TEST(LineOutCodeTest, CombinesTheSidesAPointLiesBeyond) {
    EXPECT_EQ(lineOutCode(5, 5, 0, 0, 9, 9), 0);
    EXPECT_EQ(lineOutCode(5, 10, 0, 0, 9, 9), 1);
    EXPECT_EQ(lineOutCode(5, -1, 0, 0, 9, 9), 2);
    EXPECT_EQ(lineOutCode(10, 5, 0, 0, 9, 9), 4);
    EXPECT_EQ(lineOutCode(-1, 5, 0, 0, 9, 9), 8);
    EXPECT_EQ(lineOutCode(-1, 10, 0, 0, 9, 9), 9);
    EXPECT_EQ(lineOutCode(9, 0, 0, 0, 9, 9), 0) << "the edges are inside";
}

struct MaskCase {
    uint32_t red, green, blue;
    int32_t values[9];  // shift, scale, loss of red, green, blue
};

class PixelFormatMaskTest : public ::testing::TestWithParam<MaskCase> {};

// The shift is the position of the mask's lowest bit. For a channel of up to 8 bits the loss is 8
// minus its width and the scale is 2 to that power: 0x07E0 has six bits from bit 5 up, so shift 5,
// loss 2 and scale 4.
TEST_P(PixelFormatMaskTest, DerivesShiftScaleAndLossOfEachChannel) {
    const MaskCase c = GetParam();
    setPixelFormatMasks(c.red, c.green, c.blue);
    // The order has to match MaskCase::values, since the two arrays are compared element by
    // element.
    const int32_t values[9] = {redShift,   redScale,   redLoss,  greenShift, greenScale,
                               greenLoss,  blueShift,  blueScale, blueLoss};
    EXPECT_THAT(values, ElementsAreArray(c.values));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PixelFormatMaskTest,
    ::testing::Values(MaskCase{0xF800, 0x07E0, 0x001F, {11, 8, 3, 5, 4, 2, 0, 8, 3}},
                      MaskCase{0xFF0000, 0x00FF00, 0x0000FF, {16, 1, 0, 8, 1, 0, 0, 1, 0}},
                      MaskCase{0x7C00, 0x03E0, 0x001F, {10, 8, 3, 5, 8, 3, 0, 8, 3}},
                      // A channel wider than a byte keeps nothing of 255: scale 0, loss 32.
                      MaskCase{0x3FF00000, 0x000FFC00, 0x000003FF, {20, 0, 32, 10, 0, 32, 0, 0, 32}}));

class PaletteSearchTest : public ::testing::Test {
protected:
    // With a palette that is black throughout, the entries a test sets are the only coloured ones,
    // so leftovers in the global palette can't win a search.
    void SetUp() override {
        for (int32_t i = 0; i < 256; ++i) {
            vgaPalette[i * 3] = 0;
            vgaPalette[i * 3 + 1] = 0;
            vgaPalette[i * 3 + 2] = 0;
        }
    }
    static void setEntry(const int32_t index, const uint8_t r, const uint8_t g, const uint8_t b) {
        vgaPalette[index * 3] = r;
        vgaPalette[index * 3 + 1] = g;
        vgaPalette[index * 3 + 2] = b;
    }
};

TEST_F(PaletteSearchTest, EqualDistancesGoToTheLowerIndex) {
    setEntry(20, 100, 100, 100);
    setEntry(30, 100, 100, 100);
    rebuildQuickMap();
    // Both entries match exactly, so the tie is between two distances of zero. Starting the range
    // at 21 shuts out entry 20 and leaves 30.
    EXPECT_EQ(closestPaletteIndex(100, 100, 100, 10, 229), 20);
    EXPECT_EQ(closestPaletteIndex(100, 100, 100, 21, 229), 30);
}

TEST_F(PaletteSearchTest, WeighsGreenAboveRedAboveBlue) {
    setEntry(40, 60, 0, 0);   // 60 off in green
    setEntry(41, 0, 60, 60);  // 60 off in red
    rebuildQuickMap();
    // Entry 41 is also 60 off in blue and still wins, so red and blue together have to weigh less
    // than green alone.
    EXPECT_EQ(closestPaletteIndex(60, 60, 0, 40, 41), 41) << "missing red costs less than missing green";
}

TEST_F(PaletteSearchTest, BuiltMapChoosesOnlyItsRangeAndKeepsCellZeroBlack) {
    // An exact match for pure red, but its index is outside the range, so no cell may name it.
    setEntry(5, 248, 0, 0);      // below the range
    setEntry(240, 0, 248, 0);    // above the range
    setEntry(50, 248, 248, 248);
    setEntry(60, 8, 0, 0);
    rebuildQuickMap();
    EXPECT_EQ(quickMap[0], 0) << "cell zero is black whatever the palette holds";
    // Starts at 1 because cell zero holds index 0, which the range check would reject.
    for (int32_t cell = 1; cell < kQuickMapSize; ++cell) {
        ASSERT_GE(quickMap[cell], kQuickMapFirstIndex) << cell;
        ASSERT_LE(quickMap[cell], kQuickMapLastIndex) << cell;
    }
    // A cell number holds five bits for each channel, red highest: 248 >> 3 = 31, so this is the
    // cell of entry 50.
    EXPECT_EQ(quickMap[(31 << 10) | (31 << 5) | 31], 50);
    EXPECT_EQ(quickMap[1 << 10], 60) << "the cell of (8, 0, 0)";
    // The factor is 1 / sqrt(3), so a grey has its own level as brightness: here 248.
    EXPECT_FLOAT_EQ(paletteBrightness[50], static_cast<float>(0.57735027 * std::sqrt(3.0 * 248 * 248)));
}

TEST(ReciprocalTableTest, GrowsForWideFramesWithTheSameValues) {
    reserveRecipTable(kRecipTableSize + 1000);
    ASSERT_GE(gRecipTableSize, kRecipTableSize + 1000);
    // Entry n is 0xFFFFFFFF / n. Entry 0 can't be divided and holds the same value as entry 1.
    EXPECT_EQ(recipTable[0], 0xFFFFFFFFu);
    EXPECT_EQ(recipTable[1], 0xFFFFFFFFu);
    EXPECT_EQ(recipTable[3], 0x55555555u);
    EXPECT_EQ(recipTable[1919], 0xFFFFFFFFu / 1919);
    EXPECT_EQ(recipTable[kRecipTableSize + 999], 0xFFFFFFFFu / (kRecipTableSize + 999));
}

// Start-up of the 2D layer in a folder holding the palette.
class TwoDimensionalLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }
    void SetUp() override {
        resetRendererBinding();
        // Puts the null back end at the path of the default renderer, so init2d can bind one
        // without loading a real library.
        registerNullRenderer(kDefaultRendererDLLPath);
        folder.write("art/vga.act", palette);
    }
    void TearDown() override { resetRendererBinding(); }

    // 256 entries of three bytes, each 0x40.
    std::string palette = std::string(768, '\x40');
    TestFolder folder;
    // Declared after folder because it needs its path. Members are destroyed in reverse order, so
    // this one goes before the folder does.
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(TwoDimensionalLayerTest, StartUpBindsTheChosenBackEndToTheMainWindow) {
    useDirect3D = 1;
    bitsPerPixel = 16;
    init2d();
    // The 16 set above is replaced: starting with the back end on turns the depth to 32.
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(rendererBound, 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "selectCard 0"));
}

TEST_F(TwoDimensionalLayerTest, StartUpWithoutUseDirect3DBindsNothing) {
    useDirect3D = 0;
    init2d();
    EXPECT_EQ(rendererBound, 0);
    EXPECT_THAT(vyxnull::calls(), ::testing::IsEmpty());
}

TEST_F(TwoDimensionalLayerTest, StartUpReadsThePaletteAndWritesTheBuiltMap) {
    palette[30 * 3] = '\x20';
    folder.write("art/vga.act", palette);
    init2d();
    // Only the red byte of entry 30 was changed, and it arrives as 0x20 beside a green of 0x40:
    // bytes are taken over unscaled, in the order red, green, blue.
    EXPECT_EQ(vgaPalette[30 * 3], 0x20);
    EXPECT_EQ(vgaPalette[30 * 3 + 1], 0x40);
    const std::string map = readFile(folder.file("fog/vga.map"));
    ASSERT_EQ(map.size(), static_cast<size_t>(kQuickMapSize));
    EXPECT_EQ(map, std::string(reinterpret_cast<const char*>(quickMap), kQuickMapSize));
    EXPECT_EQ(recipTable[7], 0xFFFFFFFFu / 7);
}

TEST_F(TwoDimensionalLayerTest, AMapOnDiskIsUsedAsItIs) {
    folder.write("fog/vga.map", std::string(kQuickMapSize, '\x4D'));
    init2d();
    // A built map has 0 in cell zero, so 0x4D there shows that the file was loaded and not built
    // over.
    EXPECT_EQ(quickMap[0], 0x4D);
    EXPECT_EQ(quickMap[kQuickMapSize - 1], 0x4D);
}

TEST_F(TwoDimensionalLayerTest, ATruncatedMapIsBuiltAndWrittenAgain) {
    folder.write("fog/vga.map", std::string(100, '\x4D'));
    init2d();
    // The 0 shows a fresh build, since the 100 bytes on disk would have put 0x4D here. The file
    // has to be full size afterwards, so the next start can use it.
    EXPECT_EQ(quickMap[0], 0);
    EXPECT_EQ(readFile(folder.file("fog/vga.map")).size(), static_cast<size_t>(kQuickMapSize));
}

TEST_F(TwoDimensionalLayerTest, AShortPaletteFillsOnlyItsEntries) {
    for (int32_t i = 0; i < 768; ++i) {
        vgaPalette[i] = 0x11;
    }
    // Six bytes are two entries: byte 5 is the last one read, and byte 6 keeps the 0x11 set above.
    // A short file is not an error.
    folder.write("art/vga.act", std::string(6, '\x22'));
    init2d();
    EXPECT_EQ(vgaPalette[5], 0x22);
    EXPECT_EQ(vgaPalette[6], 0x11);
}

TEST_F(TwoDimensionalLayerTest, MissingPaletteIsFatal) {
    std::remove(folder.file("art/vga.act").c_str());
    EXPECT_EXIT(init2d(), ::testing::ExitedWithCode(1), HasSubstr("Unable to open VGA palette"));
}

TEST_F(TwoDimensionalLayerTest, UnwritableMapFolderIsFatal) {
    // A plain file named fog stands where the folder belongs, so fog/vga.map can't be created.
    folder.write("fog", "a file where the folder should be");
    EXPECT_EXIT(init2d(), ::testing::ExitedWithCode(1), HasSubstr("Unable to write quick map!"));
}

TEST_F(TwoDimensionalLayerTest, ShutdownReleasesTheBuffersThenTheBackEnd) {
    useDirect3D = 1;
    init2d();
    // The buffers have to exist before kill2d, or finding them null afterwards would prove
    // nothing.
    gMainWindow.setResolution(64, 48, 32);
    ASSERT_NE(gMainWindow.frameBuffer, nullptr);
    kill2d();
    EXPECT_EQ(gMainWindow.frameBuffer, nullptr);
    EXPECT_EQ(gMainWindow.depthBlock, nullptr);
    EXPECT_EQ(rendererBound, 0);
    EXPECT_EQ(vyxnull::calls().back(), "kill");
}

TEST_F(TwoDimensionalLayerTest, FramesWiderAndTallerThanTheTablesGetRoomInThem) {
    useDirect3D = 0;
    gMainWindow.setResolution(2600, 1500, 32);
    EXPECT_GE(frameRowCapacity, 1500);
    // For a width of 2600 the highest entry read is 2601, so the table needs 2602 entries.
    EXPECT_GE(gRecipTableSize, 2602) << "a span of the whole width reads one entry past it";
    EXPECT_EQ(recipTable[2601], 0xFFFFFFFFu / 2601);
    // The offset is the capacity and not the current height, so depthRows has to be set anew
    // whenever the capacity grows.
    EXPECT_EQ(depthRows, frameRows + frameRowCapacity) << "the depth rows follow the frame rows";
    // gMainWindow is shared with later tests, so the large frame is replaced by a small one.
    gMainWindow.setResolution(64, 48, 32);
}

}  // namespace
