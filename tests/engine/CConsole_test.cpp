// The console: its grid, printing, line feeds, scrolling and drawing.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/CBitFont.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"
#include "engine/builtinFont2d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text of a row of the grid, up to its first empty cell.
std::string rowText(const CConsole& console, const int32_t row) {
    // The length stops at kConsoleMaxColumns, so a row whose cells are all filled, and which
    // therefore holds no 0, is still read inside its own cells.
    return std::string(console.text[row], strnlen(console.text[row], kConsoleMaxColumns));
}

// Gives each test a fresh console inside a folder of its own, because the log is the relative path
// console.txt. The members are built in this order and destroyed in reverse: folder must exist
// before inFolder takes its path.
class ConsoleTest : public ::testing::Test {
protected:
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    std::unique_ptr<CConsole> console = std::make_unique<CConsole>();
};

TEST_F(ConsoleTest, StartsEmptyWithFortyColumnsOfThirtyTwoRowsAtOneOne) {
    EXPECT_EQ(console->columns, 40);
    EXPECT_EQ(console->rows, 32);
    EXPECT_EQ(console->x, 1);
    EXPECT_EQ(console->y, 1);
    EXPECT_EQ(console->row, 0);
    EXPECT_EQ(console->column, 0);
    EXPECT_EQ(console->logging, 0);
    EXPECT_EQ(console->font, nullptr);
    // Goes over all kConsoleMaxRows rows, not just the 32 in use, since a later setup may bring
    // the others into the grid.
    for (int32_t r = 0; r < kConsoleMaxRows; ++r) {
        EXPECT_EQ(rowText(*console, r), "") << r;
    }
}

TEST_F(ConsoleTest, FullRowMovesTheCursorToTheNextRow) {
    // Exactly as many characters as the row has columns: the wrap happens when the last cell is
    // filled, not when the next character arrives, so the cursor is already at row 1, column 0
    // before "tail".
    const std::string forty(40, 'x');
    console->printf("%s", forty.c_str());
    EXPECT_EQ(rowText(*console, 0), forty);
    EXPECT_EQ(console->row, 1);
    EXPECT_EQ(console->column, 0);
    console->printf("%s", "tail");
    EXPECT_EQ(rowText(*console, 1), "tail") << "a longer text wraps onto the next row";
}

TEST_F(ConsoleTest, PrintsWithoutALineFeedContinueTheRowAndClearTheCellUnderTheCursor) {
    // Planted where the cursor ends up: "abc" fills columns 0 to 2 and "de" columns 3 and 4. If
    // the print did not clear column 5, the row would read "abcdez".
    console->text[0][5] = 'z';
    console->printf("abc");
    console->printf("%s", "de");
    EXPECT_EQ(rowText(*console, 0), "abcde") << "the 0 after the text emptied the cell under the cursor";
    EXPECT_EQ(console->row, 0);
    EXPECT_EQ(console->column, 5);
}

TEST_F(ConsoleTest, LastLineFeedOfAFullGridScrollsTheFirstLineOut) {
    for (int32_t i = 0; i < 32; ++i) {
        console->printf("line %d\n", i);
    }
    EXPECT_EQ(rowText(*console, 0), "line 1");
    EXPECT_EQ(rowText(*console, 30), "line 31");
    EXPECT_EQ(rowText(*console, 31), "") << "the bottom row is empty after the scroll";
    EXPECT_EQ(console->row, 31);
    EXPECT_EQ(console->column, 0);
}

TEST_F(ConsoleTest, ScrollMovesOnlyTheCellsInUse) {
    // The grid in use is columns 0 to 3 of rows 0 and 1. The 'q' in column 6 lies outside it, so a
    // scroll that copied whole rows would carry it up to row 0.
    console->setup(4, 2, 1, 1);
    console->text[1][6] = 'q';
    console->printf("abcdefghij");
    // "abcd", "efgh", then "ij" scrolled into the bottom row.
    EXPECT_EQ(rowText(*console, 0), "efgh");
    EXPECT_EQ(rowText(*console, 1), "ij");
    EXPECT_EQ(console->text[1][6], 'q') << "cells right of the grid in use are not moved";
    EXPECT_EQ(console->text[0][6], 0);
}

TEST_F(ConsoleTest, SetupHoldsTheGridToItsCellsAndThePositionToOneOne) {
    // Logging is on here so that a console.txt exists for setup to delete; setup also has to
    // switch it off again.
    console->logging = 1;
    console->printf("old");
    // Every argument is out of range: 200 columns become 80, 0 rows become 1, and the position -5,
    // 0 becomes 1, 1.
    console->setup(200, 0, -5, 0);
    EXPECT_EQ(console->columns, 80);
    EXPECT_EQ(console->rows, 1);
    EXPECT_EQ(console->x, 1);
    EXPECT_EQ(console->y, 1);
    EXPECT_EQ(console->logging, 0);
    EXPECT_EQ(rowText(*console, 0), "");
    EXPECT_FALSE(fileExists(folder.file("console.txt"))) << "setup deletes the log";
    // In a grid of 80 by 1 the text wraps after 80 and after 160 characters and the line feed ends
    // the last 40. With a single row each of these scrolls just empties it, and only "end" is
    // left.
    const std::string many(200, 'm');
    console->printf("%s\n%s", many.c_str(), "end");
    EXPECT_EQ(rowText(*console, 0), "end");
    EXPECT_EQ(console->row, 0);
    // The opposite limits: -3 columns become 1 and 80 rows become 50, while 30 and 40 are valid
    // positions and stay.
    console->setup(-3, 80, 30, 40);
    EXPECT_EQ(console->columns, 1);
    EXPECT_EQ(console->rows, 50);
    EXPECT_EQ(console->x, 30);
    EXPECT_EQ(console->y, 40);
}

TEST_F(ConsoleTest, LoggingAppendsEveryPrintAndClearDeletesTheLog) {
    console->printf("not logged\n");
    EXPECT_FALSE(fileExists(folder.file("console.txt")));
    // Switching the log on does not write what was printed before, so the file starts with "first
    // 1". A line feed arrives in it as \r\n, and the second print is added behind the first.
    console->logging = 1;
    console->printf("first %d\n", 1);
    console->printf("%s", "second");
    EXPECT_EQ(readFile(folder.file("console.txt")), "first 1\r\nsecond");
    console->clear();
    EXPECT_FALSE(fileExists(folder.file("console.txt")));
    EXPECT_EQ(rowText(*console, 0), "");
    EXPECT_EQ(console->row, 0);
    EXPECT_EQ(console->column, 0);
}

TEST_F(ConsoleTest, LogThatCannotBeOpenedIsSkipped) {
    // A folder of the same name makes opening the log fail, and the text must reach the grid all
    // the same.
    std::filesystem::create_directory(folder.file("console.txt"));
    console->logging = 1;
    console->printf("still shown");
    EXPECT_EQ(rowText(*console, 0), "still shown");
}

TEST_F(ConsoleTest, OverlongTextIsCutToTheBuffer) {
    const std::string huge(5000, 'h');
    // The grid wraps and scrolls, so the length that survived formatting is measured in the log.
    // One place of the buffer goes to the closing 0.
    console->logging = 1;
    console->printf("%s", huge.c_str());
    EXPECT_EQ(readFile(folder.file("console.txt")).size(), static_cast<size_t>(kConsoleFormatBufferSize - 1));
}

TEST_F(ConsoleTest, DeleteLogRemovesOnlyTheLogOfTheCurrentFolder) {
    folder.write("console.txt", "last run");
    folder.write("other/console.txt", "someone else's");
    console->deleteLog();
    EXPECT_FALSE(fileExists(folder.file("console.txt")));
    EXPECT_TRUE(fileExists(folder.file("other/console.txt")));
}

// Records where the font's texts reach the screen.
class RecordingOSFont : public COSFont {
public:
    // Keeps text and position as one string such as "A@5,1", so a whole drawing can be compared as
    // a list in drawing order. Colour is ignored.
    int32_t drawText(const char* const text, const int32_t atX, const int32_t atY, uint32_t, int32_t) override {
        drawn.push_back(std::string(text) + "@" + std::to_string(atX) + "," + std::to_string(atY));
        return 0;
    }
    // Both sizes are 0, so the cell steps the tests expect cannot come from this class; they come
    // from the glyph data of the CBitFont.
    int32_t getTextWidth(const char*) override { return 0; }
    int32_t getTextHeight(const char*) override { return 0; }

    std::vector<std::string> drawn;
};

// The frame goes through the 3D layer to the display-less back end.
class ConsoleFrameTest : public ConsoleTest {
protected:
    // The renderer is bound before its video mode is set, and the recorded calls are cleared last
    // so that quads() sees only what a test draws. A failed ASSERT skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
        restoreLayerDefaults();
        initTextureCache(1024);
        CMini3D::init();
        ASSERT_EQ(bindNullRenderer({}), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        CMini3D::kill();
        killTextureCache();
        restoreLayerDefaults();
    }

    // The first and third corners of each screen-space quad the back end received.
    static std::vector<std::string> quads() {
        // Two opposite corners are enough to describe an upright rectangle. Other recorded lists
        // are passed over, and the casts drop any fraction of a pixel.
        std::vector<std::string> found;
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            if (call.name != "polyListD3DTL") {
                continue;
            }
            const SVertexD3DTL a = call.vertex<SVertexD3DTL>(0);
            const SVertexD3DTL c = call.vertex<SVertexD3DTL>(2);
            EXPECT_EQ(a.color, 0xFF808080u) << "the frame is grey";
            found.push_back(std::to_string(static_cast<int>(a.sx)) + "," + std::to_string(static_cast<int>(a.sy)) +
                            "-" + std::to_string(static_cast<int>(c.sx)) + "," + std::to_string(static_cast<int>(c.sy)));
        }
        return found;
    }

    TestFrame frame{64, 48, 32};
};

TEST_F(ConsoleFrameTest, WithoutAFontCellsAreSevenPixelsApartAndRowsEleven) {
    TestFrame pixels(120, 60, 32);
    console->printf("AB\nC");
    console->draw();
    // Ink of palette 248: A's crossbar row 4, B's first row, C's left stem on its row 2.
    const uint32_t ink = palettePixel(248);
    // Cells start at (1, 1): A is at x 1, B at 1 + 7 = 8, and C one row down at y 1 + 11 = 12. The
    // second number in each sum is the row within the glyph.
    EXPECT_EQ(pixels.pixel(1, 1 + 4), ink);
    EXPECT_EQ(pixels.pixel(8, 1 + 1), ink);
    EXPECT_EQ(pixels.pixel(1, 12 + 2), ink);
    EXPECT_TRUE(pixels.untouched(7, 1 + 4)) << "the coloured glyphs leave their background alone";
    EXPECT_TRUE(pixels.untouched(1, 12 + 1)) << "C's first row starts one pixel in";
    EXPECT_TRUE(pixels.guardsIntact());
}

TEST_F(ConsoleFrameTest, WithAFontCellsStepByTheWidthOfWAndTheTallestGlyph) {
    CBitFont font;
    font.glyphs[static_cast<int32_t>('W')].width = 9;
    font.maxHeight = 13;
    auto* const screen = new RecordingOSFont;
    font.osFont = screen;
    // Sends the glyphs to the recording font instead of the bitmap glyphs, while the cell size
    // still comes from 'W' and maxHeight.
    font.osFontMode = 1;
    console->font = &font;
    console->x = 5;
    console->printf("AB\n C");
    console->draw();
    // B follows at 5 + 9 = 14 and the second row at 1 + 13 = 14. The space is drawn like any
    // character, but the empty cells after the texts are not.
    EXPECT_EQ(screen->drawn, (std::vector<std::string>{"A@5,1", "B@14,1", " @5,14", "C@14,14"}));
    EXPECT_EQ(CBitFont::getTrueColorPacked(), CBitFont::packRGB(0x80, 0x80, 0x80));
}

TEST_F(ConsoleFrameTest, FrameLiesOnePixelOutsideTheCellsInUse) {
    console->setup(2, 1, 1, 1);
    console->draw();
    // The outline from (0, 0) to (1 + 2 x 7 + 1, 1 + 11 + 1), corners included: top, bottom, left, right.
    EXPECT_EQ(quads(), (std::vector<std::string>{"0,0-17,1", "0,13-17,14", "0,0-1,14", "16,0-17,14"}));
}

TEST_F(ConsoleFrameTest, FrameFollowsTheFontCells) {
    CBitFont font;
    font.glyphs[static_cast<int32_t>('W')].width = 9;
    font.maxHeight = 13;
    console->setup(3, 2, 4, 5);
    // Set after setup, yet the frame must fit it: the cell size is taken when drawing, not when
    // the grid is set up.
    console->font = &font;
    console->draw();
    // (3, 4) to (4 + 3 x 9 + 1, 5 + 2 x 13 + 1).
    EXPECT_EQ(quads(), (std::vector<std::string>{"3,4-33,5", "3,32-33,33", "3,4-4,33", "32,4-33,33"}));
}

}  // namespace
