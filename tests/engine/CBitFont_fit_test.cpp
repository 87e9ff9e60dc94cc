// Fitting text to widths: line breaks, wrapping, indenting and ellipses.
#include "TestFolder.h"
#include "TestFonts.h"
#include "engine/CBitFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// The full set used for ordinary wrapping: blanks at the start are skipped, blanks at the end are
// trimmed, blanks after a break are consumed with the line, a line feed ends it, and a word wider
// than the line is cut. Cases below pass smaller sets to show what each flag changes.
constexpr int32_t kWrapFlags = kFitSkipLeadingSpace | kFitTrimTrailingSpace | kFitSkipFollowingSpace |
                               kFitLineFeedEnds | kFitCutLongWord;

// Letters are 5 wide, the space 3 and the dot 2, with 1 between glyphs: "hello" is 29 wide,
// "hello " 33, "hello w" 39.
class TextFitTest : public ::testing::Test {
protected:
    // The descriptor has to be on disk before the load. No page image is written, because these
    // tests measure text and draw nothing.
    void SetUp() override {
        folder.write("data/known.fnt", knownDescriptor());
        font.load("known.fnt");
    }

    // The lines of a block of lineCount x lineSize bytes.
    static std::vector<std::string> linesOf(const std::vector<char>& block, const int32_t lineSize) {
        // Reads the text at the start of every lineSize bytes up to its terminator, so each line
        // of the block, used or not, must be terminated.
        std::vector<std::string> lines;
        for (size_t i = 0; i < block.size(); i += static_cast<size_t>(lineSize)) {
            lines.emplace_back(&block[i]);
        }
        return lines;
    }

    // Must precede inFolder, which takes its path, and both must precede the load in SetUp, which
    // opens the descriptor relative to the current folder.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CBitFont font;
};

// consumed counts the characters taken from text, including those dropped from the line. For
// "hello world" in 35 pixels the line is "hello" but consumed is 6, so the next call can start
// directly at "world".
struct FitCase {
    const char* name;
    const char* text;
    int32_t size;
    int32_t maxWidth;
    int32_t flags;
    const char* line;
    int32_t result;
    int32_t consumed;
};

TEST_F(TextFitTest, FitLineBreaksCutsAndStops) {
    // In 35 pixels "hello " (33) fits and "hello w" (39) does not, so the line goes back to the
    // blank. In 20, "abc" is 17 and "abcd" 23, so the cut comes after three letters. Without the
    // cutting flag the same word gives an empty line and consumes 0, so a loop over the text would
    // not advance. A width equal to the limit fits: "hello wo" is exactly 45.
    const FitCase cases[] = {
        {"first word of two", "hello world", 32, 35, kWrapFlags, "hello", kFitTooWide, 6},
        {"both words", "hello world", 32, 100, kWrapFlags, "hello world", kFitTextEnded, 11},
        {"long word is cut", "abcdefghij", 32, 20, kWrapFlags, "abc", kFitTooWide, 3},
        {"long word without cutting is dropped", "abcdefghij", 32, 20, kFitTrimTrailingSpace, "", kFitTooWide, 0},
        {"never back to a break", "hello world", 32, 45, kFitNeverBreakBack, "hello wo", kFitTooWide, 8},
        {"full buffer", "hello world", 4, 100, kWrapFlags, "hel", kFitBufferFull, 3},
        {"line feed ends the line", "ab\ncd", 32, 100, kWrapFlags, "ab", kFitLineFeed, 3},
        {"line feed is dropped", "ab\ncd", 32, 100, 0, "abcd", kFitTextEnded, 5},
        {"carriage return is dropped", "ab\rcd", 32, 100, 0, "abcd", kFitTextEnded, 5},
        {"leading blanks skipped", "   ab", 32, 100, kFitSkipLeadingSpace, "ab", kFitTextEnded, 5},
        {"leading blanks kept", "  ab", 32, 100, 0, "  ab", kFitTextEnded, 4},
        {"not past a line feed", " \n ab", 32, 100, kFitSkipLeadingSpace | kFitLineFeedEnds, "", kFitLineFeed, 2},
        {"following blanks skipped", "ab   cd", 32, 12, kFitSkipFollowingSpace | kFitTrimTrailingSpace, "ab",
         kFitTooWide, 5},
        {"trailing blanks kept", "ab  ", 32, 100, 0, "ab  ", kFitTextEnded, 4},
        {"null text", nullptr, 32, 100, kWrapFlags, "", kFitTextEnded, 0},
    };
    for (const FitCase& c : cases) {
        char line[32];
        // Filled with x so that a missing terminator or an untouched line shows, and consumed
        // starts at -1 so that a result that was not stored, for the null text too, would be
        // noticed.
        std::memset(line, 'x', sizeof(line));
        int32_t consumed = -1;
        EXPECT_EQ(font.fitLine(c.text, line, c.size, c.maxWidth, c.flags, &consumed), c.result) << c.name;
        EXPECT_STREQ(line, c.line) << c.name;
        EXPECT_EQ(consumed, c.consumed) << c.name;
        // Holds for every row of the table, including the lines that ended for another reason than
        // width.
        EXPECT_LE(font.getStringWidth(line), c.maxWidth) << c.name;
    }
}

TEST_F(TextFitTest, FitLineAppendsToTheLineItHolds) {
    // The text already in the line is kept and extended under kFitAppend, so with that flag the
    // buffer must hold a terminated string before the call.
    char line[16] = "xy";
    int32_t consumed = 0;
    EXPECT_EQ(font.fitLine("ab", line, sizeof(line), 100, kFitAppend, &consumed), kFitTextEnded);
    EXPECT_STREQ(line, "xyab");
    EXPECT_EQ(font.fitLine("ab", line, sizeof(line), 100, 0, &consumed), kFitTextEnded);
    EXPECT_STREQ(line, "ab") << "without the flag the line starts empty";
}

TEST_F(TextFitTest, WrapTextFillsLinesAndCountsThem) {
    // answer is the number of lines filled, not the number the text would need. "one two three
    // four" in two lines answers 2 and loses the rest. An empty line between two feeds counts, a
    // feed at the very end opens no further line, and blanks alone give 0.
    const struct {
        const char* text;
        int32_t lineCount;
        int32_t maxWidth;
        int32_t answer;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world foo", 4, 35, 3, {"hello", "world", "foo", ""}},
        {"ab\n\ncd", 4, 100, 3, {"ab", "", "cd", ""}},
        {"ab\ncd\n", 4, 100, 2, {"ab", "cd", "", ""}},
        {"one two three four", 2, 20, 2, {"one", "two"}},
        {"   ", 3, 100, 0, {"", "", ""}},
        {"abcdefghij", 3, 20, 3, {"abc", "def", "ghi"}},
    };
    for (const auto& c : cases) {
        constexpr int32_t kLineSize = 16;
        // The x filling proves that wrapText itself empties the lines it does not need.
        std::vector<char> block(static_cast<size_t>(c.lineCount) * kLineSize, 'x');
        EXPECT_EQ(font.wrapText(c.text, block.data(), c.lineCount, kLineSize, c.maxWidth), c.answer) << c.text;
        EXPECT_EQ(linesOf(block, kLineSize), c.lines) << c.text;
    }
    std::vector<char> block(32, 'x');
    EXPECT_EQ(font.wrapText(nullptr, block.data(), 2, 16, 100), 0);
    EXPECT_EQ(block, std::vector<char>(32, '\0')) << "a null text leaves an all-zero block";
}

TEST_F(TextFitTest, WrapTextToBufferJoinsLinesWithLineFeeds) {
    // With size 9 the first line and its feed take 6 bytes, which leaves 3 for "wo" and the
    // terminator. The partly written second line is still counted, so the answer is 2.
    const struct {
        const char* text;
        int32_t size;
        int32_t answer;
        const char* joined;
    } cases[] = {
        {"hello world foo", 64, 3, "hello\nworld\nfoo"},
        {"ab\n\ncd", 64, 3, "ab\n\ncd"},
        {"hello world foo", 9, 2, "hello\nwo"},
        {"", 64, 0, ""},
    };
    for (const auto& c : cases) {
        // Eight bytes beyond the stated size act as a guard and must still be x afterwards.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, 'x');
        EXPECT_EQ(font.wrapTextToBuffer(c.text, buffer.data(), c.size, 35), c.answer) << c.text;
        EXPECT_STREQ(buffer.data(), c.joined) << c.text;
        EXPECT_EQ(std::string(buffer.begin() + c.size, buffer.end()), std::string(8, 'x'))
            << "nothing is written past the buffer";
    }
}

TEST_F(TextFitTest, WrapTextIndentedIndentsAllButTheFirstLine) {
    char lines[4][16];
    // An indent of 2 spaces is 6 pixels: "world" (29) still fits 35, "hello w" does not.
    EXPECT_EQ(font.wrapTextIndented("hello world", &lines[0][0], 4, 16, 35, 2, 0), 2);
    // The indent is not written into the text: it only narrows the later lines. Here 29 + 6 = 35
    // fits exactly. In the next call one space costs 3 and 29 + 3 = 32 fits the width of 32.
    EXPECT_STREQ(lines[0], "hello");
    EXPECT_STREQ(lines[1], "world");
    EXPECT_EQ(font.wrapTextIndented("  hello world\nab", &lines[0][0], 4, 16, 32, 1, 1), 3);
    EXPECT_STREQ(lines[0], "hello") << "leading blanks skipped";
    EXPECT_STREQ(lines[1], "world");
    EXPECT_STREQ(lines[2], "ab") << "a line feed ends the line";
    // "hell" is 23 wide and "hello" 29, so a limit of 28 pushes the last letter to a second line.
    EXPECT_EQ(font.wrapTextIndented("hello", &lines[0][0], 4, 16, 28, 0, 0), 2);
    EXPECT_STREQ(lines[0], "hell") << "a word without a blank is cut";
    EXPECT_STREQ(lines[1], "o");
}

TEST_F(TextFitTest, EllipsisShortensToTheWidth) {
    // Three dots are 2 + 1 + 2 + 1 + 2 = 8 wide, and the gap before them makes 9. At 20 the count
    // 11 + 9 just fits and gives "a...", while at 19 the "a" has to go too. A line feed starts the
    // measure again, so in the two-line case only the second line is shortened.
    const struct {
        const char* text;
        int32_t size;
        int32_t maxWidth;
        const char* expected;
    } cases[] = {
        {"abcd", 32, 100, "abcd"},
        {"abcd", 32, 23, "abcd"},  // exactly as wide as allowed
        // "d" is refused at 23 and stays counted: dropping "c" leaves 17 + 9 for the dots, over 22;
        // dropping "b" too leaves 11 + 9.
        {"abcd", 32, 22, "a..."},
        {"abcd", 32, 20, "a..."},
        {"abcd", 32, 19, "..."},
        {"abcdefgh", 32, 44, "abcde..."},  // "h" refused at 47: dropping "g" and "f" leaves 35 + 9
        {"abcd", 32, 8, "..."},
        {"abcdefgh", 6, 1000, "ab..."},  // no room: the dots take the last three places
        {"abc", 4, 1000, "abc"},
        {"abcd", 3, 1000, ".."},
        {"ab\nabcd", 32, 22, "ab\na..."},
        {"", 32, 10, ""},
    };
    for (const auto& c : cases) {
        // The spare eight bytes show whether the dots, which may replace letters at the very end,
        // stay inside size.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, 'x');
        font.truncateWithEllipsis(c.text, buffer.data(), c.size, c.maxWidth);
        EXPECT_STREQ(buffer.data(), c.expected) << c.text << " in " << c.maxWidth;
        EXPECT_EQ(std::string(buffer.begin() + c.size, buffer.end()), std::string(8, 'x'))
            << "nothing past size - 1 characters and the terminator";
    }
    // Starts without an empty string, so the null text is seen to store a terminator.
    char buffer[8] = "xxxxxxx";
    font.truncateWithEllipsis(nullptr, buffer, sizeof(buffer), 10);
    EXPECT_STREQ(buffer, "");
    font.truncateWithEllipsis("abc", buffer, 0, 10);
    EXPECT_STREQ(buffer, "") << "size 0 writes nothing";
}

}  // namespace
