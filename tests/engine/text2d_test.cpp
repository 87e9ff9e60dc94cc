// The 2D text layer: the built-in font, text widths, drawing, prompts and the keyboard flush.
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/builtinFont2d.h"
#include "engine/text2d.h"
#include "platform/events.h"
#include "platform/video.h"
#include "wincore/CWindow.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The width of glyph c in the built-in font.
int32_t widthOf(const int32_t c) {
    // Byte 0 of an entry is the glyph's width. The index is c minus the first code in the table,
    // so a smaller c would turn into a huge index in the cast; callers have to stay in range.
    return builtinFont2d[static_cast<size_t>(c - kBuiltinFontFirst)][0];
}

// The glyph as rows of 'X' (ink) and '.' (background).
std::vector<std::string> glyphRows(const int32_t c) {
    const SBuiltinGlyph& glyph = builtinFont2d[static_cast<size_t>(c - kBuiltinFontFirst)];
    const int32_t w = glyph[0];
    std::vector<std::string> rows;
    for (int32_t row = 0; row < kBuiltinFontRows; ++row) {
        std::string line;
        for (int32_t x = 0; x < w; ++x) {
            // Pixels follow the width byte row by row, w to a row and without padding. In 'A', 6
            // wide, column 2 of row 1 is byte 1 + 6 + 2 = 9.
            line += glyph[static_cast<size_t>(1 + row * w + x)] != 0 ? 'X' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(BuiltinFontTest, PrintableAsciiHasTheDesignedWidths) {
    // One entry for each code from 32 to 126, so 'A' (65) is entry 33. These widths leave out the
    // blank column that drawing adds after a glyph.
    const int32_t widths[] = {
        4, 1, 3, 5, 5, 7, 7, 1, 3, 3, 3, 5, 2, 5, 1, 4, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 1, 2, 3, 5, 3, 5,
        7, 6, 6, 5, 6, 5, 5, 6, 6, 1, 5, 5, 5, 7, 6, 6, 6, 6, 6, 6, 5, 5, 5, 7, 5, 5, 5, 2, 4, 2, 5, 5,
        1, 5, 5, 4, 5, 5, 4, 5, 5, 1, 2, 4, 1, 7, 5, 5, 5, 5, 4, 5, 3, 5, 5, 7, 5, 5, 5, 3, 1, 3, 6};
    for (int32_t c = 32; c <= 126; ++c) {
        EXPECT_EQ(widthOf(c), widths[c - 32]) << "width of character " << c;
    }
}

TEST(BuiltinFontTest, EveryGlyphHasAWidthOfOneToTwelveAndOnlyInkOrBackground) {
    for (int32_t c = 32; c <= 255; ++c) {
        const SBuiltinGlyph& glyph = builtinFont2d[static_cast<size_t>(c - kBuiltinFontFirst)];
        // The width is checked before the pixels because it sets how many bytes the loop below
        // reads.
        ASSERT_GE(glyph[0], 1) << "character " << c;
        ASSERT_LE(glyph[0], 12) << "character " << c;
        for (int32_t i = 1; i <= kBuiltinFontRows * glyph[0]; ++i) {
            ASSERT_TRUE(glyph[static_cast<size_t>(i)] == 0 || glyph[static_cast<size_t>(i)] == kBuiltinFontInk)
                << "character " << c << " byte " << i;
        }
    }
}

TEST(BuiltinFontTest, CapitalAAndSmallGHaveTheirShapes) {
    EXPECT_EQ(glyphRows('A'), (std::vector<std::string>{"......", ".XXXX.", "X....X", "X....X", "XXXXXX", "X....X",
                                                        "X....X", "X....X", "......", "......", "......"}));
    EXPECT_EQ(glyphRows('g'), (std::vector<std::string>{".....", ".....", ".....", ".XXX.", "X...X", "X...X",
                                                        "X...X", ".XXXX", "....X", ".XXX.", "....."}));
}

TEST(BuiltinFontTest, CapitalsAndDigitsStayInRowsOneToSevenAndOnlyDescendersReachRowNine) {
    // Q is not in the string, so the rule for rows 1 to 7 does not cover it.
    for (const char c : std::string("ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789")) {
        const std::vector<std::string> rows = glyphRows(c);
        EXPECT_EQ(rows[0].find('X'), std::string::npos) << c;
        EXPECT_NE(rows[1].find('X'), std::string::npos) << c;
        EXPECT_NE(rows[7].find('X'), std::string::npos) << c;
        EXPECT_EQ(rows[8].find('X'), std::string::npos) << c;
    }
    for (const char c : std::string("gjpqy")) {
        EXPECT_NE(glyphRows(c)[9].find('X'), std::string::npos) << c;
    }
}

TEST(BuiltinFontTest, AccentedLettersDifferFromTheirBaseAndFromEachOther) {
    const std::string accentedA = "\xC0\xC1\xC2\xC3\xC4\xC5";
    for (size_t i = 0; i < accentedA.size(); ++i) {
        // Where char is signed, 0xC0 would come out as -64 and index outside the table; going
        // through unsigned char gives 192.
        const int32_t c = static_cast<unsigned char>(accentedA[i]);
        EXPECT_NE(glyphRows(c), glyphRows('A')) << c;
        EXPECT_NE(glyphRows(c)[0].find('X'), std::string::npos) << "a mark above character " << c;
        // Starting at i + 1 compares each pair once and no letter with itself.
        for (size_t j = i + 1; j < accentedA.size(); ++j) {
            EXPECT_NE(glyphRows(c), glyphRows(static_cast<unsigned char>(accentedA[j]))) << c;
        }
    }
    // The cedilla hangs below the line.
    EXPECT_NE(glyphRows(0xC7)[9].find('X'), std::string::npos);
    EXPECT_EQ(glyphRows(0xE9)[0].find('X'), std::string::npos) << "small letters keep their marks below row 0";
}

// The pixels of a rectangle as characters: 'X' palette 248, '.' palette 0, '0' a zero pixel, 'C' the
// test colour, '2' palette 2, ' ' untouched, '?' anything else. At 8 bits palette 0 and a zero
// pixel are the same byte, shown as '.'.
class TextTest : public ::testing::TestWithParam<int32_t> {
protected:
    static constexpr int32_t kWidth = 130;
    static constexpr int32_t kHeight = 40;
    static constexpr int32_t kColour = 77;

    // Wrapping and text colour are settings shared by the whole text layer, so they are put back
    // both before and after each test.
    void SetUp() override {
        setTextWrap2d(1);
        resetTextColor2d();
    }
    void TearDown() override {
        EXPECT_TRUE(frame->guardsIntact()) << "a write fell outside the frame";
        setTextWrap2d(1);
        resetTextColor2d();
    }

    char cell(const int32_t x, const int32_t y) const {
        if (frame->untouched(x, y)) {
            return ' ';
        }
        const uint32_t value = frame->pixel(x, y);
        if (value == palettePixel(248)) {
            return 'X';
        }
        // This comes before the test for a plain zero. At 8 bits the two are equal, and the other
        // order would show the background as '0'.
        if (value == palettePixel(0)) {
            return '.';
        }
        if (value == 0) {
            return '0';
        }
        if (value == palettePixel(kColour)) {
            return 'C';
        }
        if (value == palettePixel(2)) {
            return '2';
        }
        return '?';
    }

    std::vector<std::string> region(const int32_t x0, const int32_t y0, const int32_t w, const int32_t h) const {
        std::vector<std::string> rows;
        for (int32_t y = y0; y < y0 + h; ++y) {
            std::string line;
            for (int32_t x = x0; x < x0 + w; ++x) {
                line += cell(x, y);
            }
            rows.push_back(line);
        }
        return rows;
    }

    std::vector<std::string> all() const { return region(0, 0, kWidth, kHeight); }

    // Columns that hold anything on the row.
    std::vector<int32_t> touchedColumns(const int32_t y) const {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < kWidth; ++x) {
            if (!frame->untouched(x, y)) {
                columns.push_back(x);
            }
        }
        return columns;
    }

    bool nothingDrawn() const {
        for (const std::string& row : all()) {
            if (row.find_first_not_of(' ') != std::string::npos) {
                return false;
            }
        }
        return true;
    }

    // The character that cell() gives for a zero pixel at the depth under test, so one expected
    // picture serves all three depths.
    char zero() const { return GetParam() == 8 ? '.' : '0'; }

    // A new untouched frame with the whole frame as clip rectangle.
    void freshFrame() {
        // The guards are read now because the old frame takes them with it.
        ASSERT_TRUE(frame->guardsIntact());
        // The old frame is destroyed before the new one is made. A plain assignment would build
        // the new frame first and run the old one's destructor after it.
        frame.reset();
        frame = std::make_unique<TestFrame>(kWidth, kHeight, GetParam());
    }

    // Member initialisers run before SetUp, so the frame is already there when a test body starts.
    std::unique_ptr<TestFrame> frame = std::make_unique<TestFrame>(kWidth, kHeight, GetParam());
};

TEST_P(TextTest, OpaqueGlyphFillsItsCellAndAZeroSpacingColumn) {
    // The answer is the advance: 6 columns of glyph plus 1 of spacing.
    EXPECT_EQ(drawChar2d('A', 3, 2), 7);
    const std::string z(1, zero());
    const std::vector<std::string> expected = {
        " ......" + z + " ", " .XXXX." + z + " ", " X....X" + z + " ", " X....X" + z + " ",
        " XXXXXX" + z + " ", " X....X" + z + " ", " X....X" + z + " ", " X....X" + z + " ",
        " ......" + z + " ", " ......" + z + " ", " ......" + z + " ", "         "};
    // The region begins one column left of the glyph and runs one column and one row past its
    // cell, so the blanks there show that nothing was written outside.
    EXPECT_EQ(region(2, 2, 9, 12), expected);
}

TEST_P(TextTest, ColouredGlyphWritesOnlyItsInkInTheColour) {
    // The advance still counts the spacing column, 5 + 1, although the coloured form leaves that
    // column untouched.
    EXPECT_EQ(drawColoredChar2d('g', 0, 0, kColour), 6);
    EXPECT_EQ(region(0, 0, 6, 11), (std::vector<std::string>{"      ", "      ", "      ", " CCC  ", "C   C ",
                                                           "C   C ", "C   C ", " CCCC ", "    C ", " CCC  ",
                                                           "      "}));
}

TEST_P(TextTest, TwoToneGlyphUsesPaletteTwoOnPaletteZero) {
    EXPECT_EQ(drawTwoToneChar2d('-', 0, 0), 6);
    // Ink sits in row 4 of the glyph, the middle row of this region. The spacing column is filled
    // with palette 0 here, unlike the zero pixel of the opaque form.
    EXPECT_EQ(region(0, 3, 7, 3), (std::vector<std::string>{"...... ", "22222. ", "...... "}));
}

struct SRefusal {
    const char* name;
    int32_t clipRightOffset;  // clipRight = x + w + offset
    int32_t clipBottomOffset;  // clipBottom = y + 10 + offset
    int32_t opaque;           // expected answers
    int32_t coloured;
};

TEST_P(TextTest, GlyphsAreRefusedWholeAtTheClipEdges) {
    // The 'A' at (10, 5) has ink up to column 15, its spacing column at 16 and its bottom row at
    // 15. The opaque form needs clipRight to be at least 16 and clipBottom to be greater than 15.
    // The coloured form is content with 15 for both, since it does not write the spacing column
    // and may touch the bottom edge.
    const SRefusal cases[] = {
        {"spacing column on the right edge", 0, 1, 7, 7},
        {"spacing column right of the edge", -1, 1, 0, 7},
        {"glyph right of the edge", -2, 1, 0, 0},
        {"bottom row on the bottom edge", 0, 0, 0, 7},
        {"bottom row below the edge", 0, -1, 0, 0},
    };
    for (const SRefusal& c : cases) {
        for (const bool coloured : {false, true}) {
            // Each case needs untouched pixels and a full clip rectangle before it narrows the
            // edges.
            freshFrame();
            clipRight = 10 + 6 + c.clipRightOffset;
            clipBottom = 5 + 10 + c.clipBottomOffset;
            const int32_t answer = coloured ? drawColoredChar2d('A', 10, 5, kColour) : drawChar2d('A', 10, 5);
            EXPECT_EQ(answer, coloured ? c.coloured : c.opaque) << c.name << (coloured ? ", coloured" : ", opaque");
            EXPECT_EQ(nothingDrawn(), answer == 0) << c.name << ": a glyph is drawn whole or not at all";
        }
    }
    freshFrame();
    clipLeft = 5;
    clipTop = 5;
    EXPECT_EQ(drawChar2d('A', 4, 5), 0) << "left of the clip";
    EXPECT_EQ(drawChar2d('A', 5, 4), 0) << "above the clip";
    EXPECT_EQ(drawChar2d(31, 10, 10), 0) << "control character";
    EXPECT_EQ(drawColoredChar2d(256, 10, 10, kColour), 0) << "beyond the table";
    EXPECT_TRUE(nothingDrawn());
}

TEST_P(TextTest, RightAlignedTextEndsOnX) {
    // The start is x + 2 - width = 100 + 2 - 14 = 88. A takes columns 88 to 93 and B 95 to 100,
    // each followed by its spacing column.
    printRightStr2d("AB", 100, 0);
    EXPECT_EQ(stringWidth2d("AB"), 14);
    const std::vector<int32_t> columns = touchedColumns(4);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 88);
    EXPECT_EQ(columns.back(), 101) << "the spacing column of B";
    EXPECT_EQ(cell(100, 2), 'X') << "the B ends on column 100";
}

TEST_P(TextTest, AlignmentsStartWhereTheirFormulasSay) {
    struct SCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*draw)(const char* text);
        int32_t start;
    };
    // "AB" is 14 pixels wide; divisions truncate towards zero.
    const SCase cases[] = {
        {"left", [](const char* t) { print2d(20, 0, t); }, 20},
        {"centred", [](const char* t) { printCentered2d(20, 0, t); }, 20 - 13 / 2},
        {"between", [](const char* t) { printBetween2d(20, 41, 0, t); }, (20 + 41 - 14 + 2) / 2},
        {"coloured right", [](const char* t) { printColorRight2d(40, 0, t); }, 40 + 2 - 14},
        {"coloured centred", [](const char* t) { printColorCenteredStr2d(t, 20, 0); }, 20 - 13 / 2},
        {"coloured between", [](const char* t) { printColorBetweenStr2d(t, 20, 41, 0); }, (20 + 41 - 14 + 2) / 2},
    };
    for (const SCase& c : cases) {
        freshFrame();
        c.draw("AB");
        // Row 4 is the bar of the 'A', with ink from its first column on. That makes the first
        // touched column the start even for coloured text, which leaves the background alone.
        EXPECT_EQ(touchedColumns(4).front(), c.start) << c.name;
    }
}

TEST_P(TextTest, MultiLineTextStartsEveryLineAtTheSameX) {
    printRightStr2d("A\nAA", 60, 0);
    // Both lines start at 60 + 2 - 21: the width covers the whole text.
    EXPECT_EQ(touchedColumns(4).front(), 41);
    // Row 15 is row 4 of the second line, which lies 11 pixels lower. Three A's of 7 columns give
    // the width of 21; the line feed adds nothing.
    EXPECT_EQ(touchedColumns(15).front(), 41);
}

TEST_P(TextTest, ColouredPrintingUsesTheTextColour) {
    setTextColor2d(kColour);
    EXPECT_EQ(getTextColor2d(), kColour);
    printColor2d(0, 0, "I");
    EXPECT_EQ(cell(0, 1), 'C');
    // Row 0 of the 'I' holds no ink, so the coloured form has nothing to write there.
    EXPECT_EQ(cell(0, 0), ' ') << "background stays";
    resetTextColor2d();
    EXPECT_EQ(getTextColor2d(), 248);
}

TEST_P(TextTest, FormattedFormsDrawTheFormattedText) {
    printf2d(0, 0, "%s%d", "A", 7);
    print2d(0, 20, "A7");
    // The plain text drawn 20 rows lower acts as the expected picture, so no glyph has to be spelt
    // out.
    EXPECT_EQ(region(0, 0, 20, 11), region(0, 20, 20, 11));
    printfColorBetween2d(40, 80, 0, "%c", 'B');
    printColorBetween2d(40, 80, 20, "B");
    EXPECT_EQ(region(40, 0, 40, 11), region(40, 20, 40, 11));
}

TEST_P(TextTest, LineFeedsStepElevenPixelsWhileLinesFit) {
    // Lines cover rows 0 to 10, 11 to 21 and 22 to 32, so only two fit above an edge at 25.
    clipBottom = 25;
    print2d(0, 0, "I\nI\nI");
    // The third line's glyph would reach row 32.
    EXPECT_EQ(cell(0, 1), 'X');
    EXPECT_EQ(cell(0, 12), 'X');
    for (int32_t y = 22; y < kHeight; ++y) {
        EXPECT_EQ(cell(0, y), ' ') << y;
    }
}

TEST_P(TextTest, ControlCharactersAreSkippedWithoutAdvancing) {
    // The tab is skipped like any other control character and does not move the pen to a stop.
    print2d(0, 0, "A\x01\tB");
    print2d(0, 20, "AB");
    EXPECT_EQ(region(0, 0, 20, 11), region(0, 20, 20, 11));
}

TEST_P(TextTest, HighCharactersComeFromTheTable) {
    EXPECT_EQ(stringWidth2d("\xE9"), widthOf(0xE9) + 1);
    print2d(0, 0, "\xC4");
    const std::vector<std::string> rows = glyphRows(0xC4);
    for (int32_t y = 0; y < kBuiltinFontRows; ++y) {
        for (int32_t x = 0; x < widthOf(0xC4); ++x) {
            EXPECT_EQ(cell(x, y), rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'X' ? 'X' : '.')
                << x << ", " << y;
        }
    }
}

TEST_P(TextTest, WrappingBreaksOnlyWhenAGlyphEndsOnTheRightEdge) {
    // A at 0 (spacing column 6), at 7 (spacing column 13); a third would need column 20.
    clipRight = 13;
    print2d(0, 0, "AAA");
    EXPECT_EQ(cell(7, 4), 'X');
    EXPECT_EQ(cell(0, 15), 'X') << "the second A ended on the edge, so the third starts the next line";

    freshFrame();
    // Two columns wider than before, so the second A's spacing column at 13 is short of the edge
    // and no break follows. With wrapping on, a refused glyph leaves the pen where it was, and the
    // next character is tried at the same place.
    clipRight = 15;
    print2d(0, 0, "AAAI");
    // The pen stops at 14 after the second A: the third A is refused, the I still fits there.
    EXPECT_EQ(cell(14, 2), 'X');
    EXPECT_EQ(cell(0, 15), ' ') << "no second line";
}

TEST_P(TextTest, WithoutWrappingThePenAdvancesOverRefusedGlyphs) {
    setTextWrap2d(0);
    EXPECT_EQ(getTextWrap2d(), 0);
    // The A at 0 lies left of the clip, yet the pen still moves its 7 columns. With wrapping on, a
    // refused glyph would have held it back.
    clipLeft = 7;
    print2d(0, 0, "AI");
    EXPECT_EQ(cell(0, 1), ' ') << "the A at 0 is refused";
    EXPECT_EQ(cell(7, 1), 'X') << "the I is drawn at 7 all the same";

    freshFrame();
    setTextWrap2d(0);
    // The same edge made the third A start a new line when wrapping was on.
    clipRight = 13;
    print2d(0, 0, "AAA");
    EXPECT_EQ(cell(0, 15), ' ') << "no line break without wrapping";
}

TEST_P(TextTest, BoxWalkUsesTheBoxEdges) {
    // The right edge of 13 belongs to the box: two A's fill columns 0 to 13. Five A's would need
    // three lines, and the third would cover rows 22 to 32, past the bottom of 30.
    drawStringInBox2d("AAAAA", 0, 0, 13, 30);
    EXPECT_EQ(touchedColumns(4).back(), 13);
    EXPECT_EQ(touchedColumns(15).back(), 13) << "wrapped to the second line";
    EXPECT_EQ(cell(0, 26), ' ') << "a third line would cross the box bottom";
    freshFrame();
    drawColoredStringInBox2d("AAAA", 0, 0, 300, 300, kColour);
    // The fourth A starts at 21 and its last ink is on 26; the coloured form leaves its spacing
    // column at 27 blank.
    EXPECT_EQ(touchedColumns(4).back(), 26) << "the box is cut to the clip rectangle";
}

TEST_P(TextTest, LinesWalkStopsAtTheGivenBottom) {
    // The second line would cover rows 11 to 21 and so pass the bottom of 20; the coloured call
    // below has room up to 30.
    drawStringLines2d("I\nI\nI", 0, 0, 0, 20);
    EXPECT_EQ(cell(0, 1), 'X');
    EXPECT_EQ(cell(0, 12), ' ') << "the second line's glyph would cross the bottom edge";
    freshFrame();
    drawColoredStringLines2d("I\nI", 0, 0, 0, 30, kColour);
    EXPECT_EQ(cell(0, 12), 'C');
}

TEST_P(TextTest, OneLineRoutinesIgnoreLineFeeds) {
    drawColoredString2d("A\nB", 0, 0, kColour);
    EXPECT_EQ(cell(7, 1), 'C') << "B follows A on the same line";
    EXPECT_EQ(cell(0, 15), ' ');
    drawTwoToneString2d("-\n-", 0, 20);
    // Row 24 is row 4 of the dashes. Each gives 5 columns of ink and a spacing column, and the
    // thirteenth column shows that nothing follows.
    EXPECT_EQ(region(0, 24, 13, 1), (std::vector<std::string>{"22222.22222. "}));
}

TEST_P(TextTest, OverlongFormattedTextIsCut) {
    const std::string longText(6000, 'I');
    // One byte of the buffer goes to the terminator, so size - 1 characters survive. Each 'I'
    // counts 2: one column of ink and one of spacing. The 6000 characters have to exceed the
    // buffer for this to test the cut.
    EXPECT_EQ(stringWidthf2d("%s", longText.c_str()), 2 * (kTextFormatBufferSize2d - 1));
    printf2d(0, 0, "%s", longText.c_str());
    EXPECT_EQ(cell(0, 1), 'X');
}

INSTANTIATE_TEST_SUITE_P(Depths, TextTest, ::testing::Values(8, 16, 32));

TEST(TextWidthTest, SumsGlyphWidthsOverAllLinesAndSkipsControls) {
    EXPECT_EQ(stringWidth2d(""), 0);
    EXPECT_EQ(stringWidth2d("AB"), 14);
    // Width is a sum over the whole text, not that of the longest line: both letters count
    // although a line feed separates them.
    EXPECT_EQ(stringWidth2d("A\nB\x01"), 14);
    EXPECT_EQ(stringWidthf2d("%d", 42), 14);
}

// Typed characters reach the prompt through the window's events, as the user's keys do.
class PromptTest : public ::testing::Test {
protected:
    // The window is made once for the suite, because injected events carry its id.
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }

    void SetUp() override {
        quitRequested = 0;
        resetRendererBinding();
        // Events left in the queue are handled before the typed keys are cleared. The other way
        // round, a queued character could still become a typed key and end up in the next prompt.
        pumpMessages();
        clearTypedKeys();
        setTextWrap2d(1);
    }

    void TearDown() override { quitRequested = 0; }

    static void type(const std::string& characters) {
        for (const char c : characters) {
            plat::events::Event event;
            event.type = plat::events::Type::Char;
            // Through unsigned char, 0xE9 is sent as 233 and not as a negative code.
            event.code = static_cast<unsigned char>(c);
            event.windowId = gMainWindow.window->id();
            ASSERT_TRUE(plat::events::inject(event));
        }
    }

    static void close() {
        plat::events::Event event;
        event.type = plat::events::Type::Close;
        event.windowId = gMainWindow.window->id();
        ASSERT_TRUE(plat::events::inject(event));
    }

    TestFrame frame{200, 20, 32};
    // The old content shows that a prompt starts from an empty text: typing "ab" has to give "ab",
    // not "staleab". The 8 bytes leave room for the 5 characters allowed and the terminator.
    char buffer[8] = "stale";
};

struct SPromptCase {
    const char* name;
    std::string typed;
    int32_t key;
    const char* text;
};

TEST_F(PromptTest, EditsTheTextWithTypedKeys) {
    const SPromptCase cases[] = {
        {"enter keeps the text", "ab\r", 13, "ab"},
        {"backspace removes the last character", "abc\b\r", 13, "ab"},
        {"backspace on an empty text changes nothing", "\b\ba\r", 13, "a"},
        {"typing at the max length is ignored", "abcdefg\r", 13, "abcde"},
        {"escape empties the text", "ab\x1b", 27, ""},
        {"other keys are ignored", "a\x01\xE9\tb\r", 13, "ab"},
        {"delete counts as typed", "a\x7f\r", 13, "a\x7f"},
    };
    for (const SPromptCase& c : cases) {
        type(c.typed);
        // The answer is the key that ended the prompt, 13 for enter or 27 for escape. Each case
        // types exactly one such key, at its end, so nothing is left over for the next case.
        EXPECT_EQ(promptString2d(buffer, 5, 0, 0, "Name: "), c.key) << c.name;
        EXPECT_STREQ(buffer, c.text) << c.name;
    }
}

TEST_F(PromptTest, DrawsTheLabelTheTextAndACursor) {
    type("ab\r");
    promptString2d(buffer, 5, 3, 4, "N:");
    // The last line drawn is "N:ab_    "; its glyphs are opaque from x 3 on.
    const int32_t width = stringWidth2d("N:ab_    ");
    EXPECT_FALSE(frame.untouched(3, 4));
    // Row 14 is the last of the 11 glyph rows that start at 4. Blanks are opaque too, so they
    // paint over whatever stood behind the cursor.
    EXPECT_FALSE(frame.untouched(3 + width - 1, 14)) << "the trailing blanks are drawn too";
    EXPECT_TRUE(frame.untouched(3 + width, 4));
    // "N:ab" is 7 + 2 + 6 + 6 = 21 wide, so the underscore starts at column 24. The pixel read is
    // one column further in, on row 9 of the glyph.
    EXPECT_EQ(frame.pixel(3 + stringWidth2d("N:ab") + 1, 4 + 9), palettePixel(248)) << "the underscore cursor";
}

TEST_F(PromptTest, EndsLikeEscapeWhenTheProgramIsAskedToQuit) {
    type("ab");
    // No enter or escape was typed, so only the close event can end the prompt. It throws away the
    // "ab" already entered, and quitRequested stays set until TearDown clears it.
    close();
    EXPECT_EQ(promptString2d(buffer, 5, 0, 0, "Name: "), 27);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(quitRequested, 1);
}

TEST_F(PromptTest, LabelTooLongForTheLineIsCut) {
    // Each W advances 8 columns, so the whole label would need 3200 on a frame 200 wide. Enter on
    // the empty text still answers 13.
    const std::string label(400, 'W');
    type("\r");
    EXPECT_EQ(promptString2d(buffer, 5, 0, 0, label.c_str()), 13);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(FlushKeyboardTest, ForgetsTypedKeysHeldKeysAndMouseMotion) {
    pushTypedKey('a');
    keyDownTable[30] = 1;
    // A high index as well as a low one, so that clearing only the start of the table would be
    // noticed.
    keyDownTable[599] = 1;
    mouseMotionX = 5;
    mouseWheel = 120;
    flushKeyboard();
    EXPECT_FALSE(hasTypedKey());
    EXPECT_EQ(keyDownTable[30], 0);
    EXPECT_EQ(keyDownTable[599], 0);
    EXPECT_EQ(mouseMotionX, 0);
    EXPECT_EQ(mouseWheel, 0);
}

}  // namespace
