// The toolkit's progress window: percentages, estimates, byte sizes and the bar.
#include "ToolkitFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using ::testing::HasSubstr;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Turns seconds into the ticks of the fake clock: SetUp below starts the clock at 100 of these
// seconds.
constexpr int64_t kTicksPerSecond = 1179648;

// The time that fakeClock reports. Tests move it by hand, so elapsed time and redraw intervals do
// not depend on how fast the test runs.
int64_t gFakeTicks = 0;
int64_t fakeClock() {
    return gFakeTicks;
}

// One call of progressPercent: done and total go in, percent is the whole number expected back.
struct PercentCase {
    const char* name;
    double done;
    double total;
    int32_t percent;
};

class ProgressPercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(ProgressPercentTest, PercentOfDoneAndTotal) {
    EXPECT_EQ(progressPercent(GetParam().done, GetParam().total), GetParam().percent);
}

// The result is rounded and held to 0..100. 0.995 of 100 is 0.995 %, which gives 1 and not a
// truncated 0, while 300 of 100 gives 100 and -5 gives 0. A total of zero or less gives 0, as does
// a NaN on either side. An infinite done with a finite total counts as finished, but infinity over
// infinity has no ratio and gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressPercentTest,
                         ::testing::Values(PercentCase{"Zero", 0, 1, 0}, PercentCase{"One", 1, 100, 1},
                                           PercentCase{"HalfRoundsUp", 0.995, 100, 1},
                                           PercentCase{"Hundred", 100, 100, 100},
                                           PercentCase{"BeyondTotal", 300, 100, 100},
                                           PercentCase{"BelowZero", -5, 100, 0}, PercentCase{"TotalZero", 5, 0, 0},
                                           PercentCase{"TotalNegative", 5, -3, 0},
                                           PercentCase{"DoneNaN", kNaN, 1, 0}, PercentCase{"TotalNaN", 1, kNaN, 0},
                                           PercentCase{"DoneInfinite", kInf, 1, 100},
                                           PercentCase{"TotalInfinite", 1, kInf, 0},
                                           PercentCase{"BothInfinite", kInf, kInf, 0}),
                         [](const ::testing::TestParamInfo<PercentCase>& info) {
                             return std::string(info.param.name);
                         });

// Input and expected lines for formatProgressTexts. elapsed is in seconds, flags takes the
// kEdProgress options, and bytes and remaining are compared literally.
struct TextCase {
    const char* name;
    double done;
    double total;
    float elapsed;
    int32_t flags;
    const char* bytes;
    const char* remaining;
};

class ProgressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgressTextTest, LinesBelowTheBar) {
    const TextCase& c = GetParam();
    SEdProgressTexts texts;
    // The percentage comes from progressPercent rather than from the table, so the texts are
    // checked with the same rounding that the bar uses.
    formatProgressTexts(c.done, c.total, progressPercent(c.done, c.total), c.elapsed, c.flags, &texts);
    EXPECT_STREQ(texts.bytes, c.bytes);
    EXPECT_STREQ(texts.remaining, c.remaining);
}

// The rate is done over elapsed: 2048 bytes in 2 s give 1.0KB/s, and at exactly 1.0 s no rate is
// appended yet. The estimate scales the elapsed time by what is left: 25 of 100 after 65 s leaves
// 65 * 75 / 25 = 195 s, shown as 3:15 beside 1:05 elapsed. At 0.001 of 100 the percentage rounds
// to 0, and at 99.99 of 100 after 6 s far less than a second is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTextTest,
    ::testing::Values(
        TextCase{"NoBytesWithoutTheFlag", 512, 1024, 0.5f, 0, "", ""},
        TextCase{"NoRateInTheFirstSecond", 512, 2048, 1.0f, kEdProgressBytes, "512b of 2.0KB", ""},
        TextCase{"RateAfterOneSecond", 2048, 4096, 2.0f, kEdProgressBytes, "2.0KB of 4.0KB, 1.0KB/s", ""},
        TextCase{"RemainingOnlyAfterFiveSeconds", 50, 100, 5.0f, 0, "", ""},
        TextCase{"RemainingAfterFiveSeconds", 25, 100, 65.0f, 0, "", "1:05 elapsed, approximately 3:15 remaining"},
        TextCase{"NoRemainingBelowOneSecond", 99.99, 100, 6.0f, 0, "", ""},
        TextCase{"NothingRemainingAtZeroPercent", 0.001, 100, 60.0f, 0, "", ""},
        TextCase{"HugeEstimateIsHeld", 1, 1e300, 100.0f, 0, "", ""},
        TextCase{"DoneBeyondTotalHasNothingLeft", 300, 100, 60.0f, 0, "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// 99 times the elapsed 1e30 s would remain. Converting such a float to an int is undefined in C++
// and often ends in a negative number, so the estimate has to be limited before it is converted.
TEST(ProgressTexts, HugeButVisibleEstimateStaysPositive) {
    SEdProgressTexts texts;
    // 1 % after a very long time: the estimate is far beyond what an int holds.
    formatProgressTexts(1, 100, 1, 1e30f, 0, &texts);
    EXPECT_THAT(texts.remaining, HasSubstr("approximately "));
    // A minus sign anywhere in the line would betray an overflowed minute or second count.
    EXPECT_EQ(std::string(texts.remaining).find('-'), std::string::npos) << texts.remaining;
}

TEST(ProgressTexts, ByteSizes) {
    char buffer[32];
    for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
             {0.5, "0"}, {1023, "1023b"}, {1024, "1.0KB"}, {1572864, "1.5MB"}, {1073741824, "1.0GB"}}) {
        // Units change at powers of 1024: 1023 is still bytes, 1024 is 1.0KB, and 1572864 /
        // 1048576 is 1.5MB. Less than one byte prints a bare 0 without a unit.
        gEditorTools->formatByteSize(value, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, text) << value;
    }
}

// Adds a fake clock to the toolkit fixture. The clock pointer is global, so TearDown puts getTicks
// back; otherwise later tests would run on a clock that stands still.
class ProgressWindowTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        gFakeTicks = 100 * kTicksPerSecond;
        gEdClock = &fakeClock;
    }
    void TearDown() override {
        gEdClock = &getTicks;
        // Entry 1 is Esc. A press left over by a test would look like a cancel to whichever test
        // reads the table next.
        keyDownTable[1] = 0;
        ToolkitTest::TearDown();
    }
    // The bar's corners (inclusive), for a window without the status line.
    struct Bar {
        int32_t left, top, right, bottom;
    };
    // Computed from the current clip rectangle, so call it only while the progress window is open
    // and on top. The bar starts two text lines below the clip's top and ends two lines further
    // down.
    Bar bar() const {
        const int32_t h = font.getCharHeight('j');
        return {clipLeft, clipTop + 2 * h, clipRight, clipTop + 4 * h};
    }
};

// Samples the middle row of the bar. The columns at b.left and b.right belong to the frame, so the
// fill can begin at b.left + 1.
TEST_F(ProgressWindowTest, BarAtOnePercentIsAlmostRedAndAtHundredEndsTwoPixelsEarly) {
    gEditorTools->openPercentageWindow("Checking", 0);
    const Bar b = bar();
    const int32_t midY = (b.top + b.bottom) / 2;
    EXPECT_THAT(at(b.left + 1, midY), NearColour(kStartupColors.progressBarBackground)) << "empty at 0 %";
    EXPECT_THAT(at(b.left, midY), NearColour(kStartupColors.progressBarShadow));
    EXPECT_THAT(at(b.right, midY), NearColour(kStartupColors.progressBarFrame));

    EXPECT_TRUE(gEditorTools->updatePercentageWindow(1, 100, nullptr));
    // In this ARGB value red is 253 and blue is 2, one small step from pure red towards the pure
    // blue expected at 100 %.
    EXPECT_THAT(at(b.left + 1, midY), NearColour(0xfffd0002)) << "1 %";

    EXPECT_TRUE(gEditorTools->updatePercentageWindow(100, 100, nullptr));
    EXPECT_THAT(at(b.right - 2, midY), NearColour(0xff0000ff)) << "100 %";
    EXPECT_THAT(at(b.right - 1, midY), NearColour(kStartupColors.progressBarBackground));
    gEditorTools->closePercentageWindow();
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

TEST_F(ProgressWindowTest, TheSamePercentIsDrawnAgainOnlyAfterFourSecondsOrWithAStatusText) {
    gEditorTools->openPercentageWindow("Checking", kEdProgressStatusLine);
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(10, 100, nullptr));
    // Counted after the first draw at 10 %, so the numbers below are the redraws caused by each
    // later call.
    const int32_t presents = callCount("toggle");
    // One tick short of the interval, the last moment at which an unchanged percentage must not be
    // drawn.
    gFakeTicks += kEdProgressRedrawTicks - 1;
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(10, 100, nullptr));
    EXPECT_EQ(callCount("toggle"), presents) << "same percentage within 4 s";
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(10, 100, "file.pod"));
    EXPECT_EQ(callCount("toggle"), presents + 1) << "a status text";
    // A full interval is added again, so the redraw is due whichever of the two earlier draws the
    // wait is counted from.
    gFakeTicks += kEdProgressRedrawTicks;
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(10, 100, nullptr));
    EXPECT_EQ(callCount("toggle"), presents + 2) << "4 s later";
    // The clock has not moved since the last draw, so the changed percentage alone causes this
    // one.
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(11, 100, nullptr));
    EXPECT_EQ(callCount("toggle"), presents + 3) << "a new percentage";
    gEditorTools->closePercentageWindow();
}

TEST_F(ProgressWindowTest, EscAndQuitAreReportedEvenWhenNothingIsDrawn) {
    // A stale press: the key is already down before the window opens, and the first update must
    // not take it for a cancel.
    keyDownTable[1] = 1;
    gEditorTools->openPercentageWindow("Checking", kEdProgressEscCancels);
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(0, 1, nullptr)) << "an Esc before opening does not cancel";
    const int32_t presents = callCount("toggle");
    // This press comes while the window is open. The update reports it with false and clears the
    // entry, so the next call returns true again.
    keyDownTable[1] = 1;
    EXPECT_FALSE(gEditorTools->updatePercentageWindow(0, 1, nullptr));
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(0, 1, nullptr)) << "the press is taken once";
    quitRequested = 1;
    EXPECT_FALSE(gEditorTools->updatePercentageWindow(0, 1, nullptr));
    // Percentage and clock stayed the same, so nothing was presented, yet Esc and quit were both
    // reported. The input check must therefore not depend on a redraw being due.
    EXPECT_EQ(callCount("toggle"), presents);
    gEditorTools->closePercentageWindow();
}

TEST_F(ProgressWindowTest, EscWithoutTheFlagIsLeftAlone) {
    gEditorTools->openPercentageWindow(nullptr, 0);
    keyDownTable[1] = 1;
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(5, 10, nullptr));
    // Without kEdProgressEscCancels the key entry must stay set, so that the caller can still read
    // the press itself.
    EXPECT_EQ(keyDownTable[1], 1);
    gEditorTools->closePercentageWindow();
}

TEST_F(ProgressWindowTest, WindowGrowsALineForEachOption) {
    const int32_t h = font.getCharHeight('j');
    int32_t heights[2] = {};
    // Opens the window once with no option and once with three. The clip height is compared
    // because it leaves out the border, so the difference is exactly the three added text lines.
    for (const int32_t flags : {0, kEdProgressStatusLine | kEdProgressBytes | kEdProgressEscCancels}) {
        gEditorTools->openPercentageWindow("Checking", flags);
        heights[flags == 0 ? 0 : 1] = clipBottom - clipTop + 1;
        EXPECT_EQ(gEditorTools->getTopWindow()->progressFlags, flags);
        gEditorTools->closePercentageWindow();
    }
    EXPECT_EQ(heights[1] - heights[0], 3 * h);
}

TEST_F(ProgressWindowTest, ClockPastThirtyTwoBitsKeepsElapsedTime) {
    // 2^33 + 5 would shrink to 5 if it were stored in 32 bits, and the comparison with the
    // recorded start would fail.
    gFakeTicks = (int64_t{1} << 33) + 5;
    gEditorTools->openPercentageWindow("Checking", 0);
    EXPECT_EQ(gEditorTools->getTopWindow()->progressStartTicks, gFakeTicks);
    // Twice the redraw interval makes a draw due although the percentage stays 0, so the time of
    // the last draw is recorded anew and must also keep its high bits.
    gFakeTicks += 2 * kEdProgressRedrawTicks;
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(0, 1, nullptr));
    EXPECT_EQ(gEditorTools->getTopWindow()->progressLastDrawTicks, gFakeTicks);
    gEditorTools->closePercentageWindow();
}

TEST_F(ProgressWindowTest, UpdateWithoutAWindowIsFatal) {
    // EXPECT_EXIT runs the call in a child process, so the fatal exit with code 1 does not end the
    // test program.
    EXPECT_EXIT(gEditorTools->updatePercentageWindow(1, 2, nullptr), ::testing::ExitedWithCode(1),
                HasSubstr("CEditorTools::updatePercentageWindow - no window open!"));
}

TEST(ProgressNonInteractive, PrintsAndStillChecksForAWindow) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    ASSERT_TRUE(plat::ui::isNonInteractive()) << "VYX_NONINTERACTIVE=1 is set for the tests";
    gEditorTools->openPercentageWindow("Checking", 0);
    // Nothing has to be drawn in this mode, but the window is still counted: the update works
    // between open and close, and after the close it is fatal with the same message as in the
    // interactive case.
    EXPECT_TRUE(gEditorTools->updatePercentageWindow(1, 2, nullptr));
    gEditorTools->closePercentageWindow();
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    EXPECT_EXIT(gEditorTools->updatePercentageWindow(1, 2, nullptr), ::testing::ExitedWithCode(1),
                HasSubstr("CEditorTools::updatePercentageWindow - no window open!"));
}

}  // namespace
