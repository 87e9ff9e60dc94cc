// The toolkit's scroll bar: trough and thumb, dragging, the wheel and repeating arrows.
#include "ToolkitFixture.h"
#include "shape/CEdScrollBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;

// Bar and thumb numbers used by the tests below all follow from this set-up: a trough of 170
// pixels, a thumb of 17, 153 pixels of travel and a highest position of 100 - 10 = 90.
class ScrollBarTest : public ToolkitTest {
protected:
    // A vertical bar 16 wide from y 0 to 199 over 100 items, 10 a page.
    void SetUp() override {
        // The base fixture goes first, so that the toolkit state is in place before the bar is
        // laid out.
        ToolkitTest::SetUp();
        bar.setPosition(100, 0, 115, 199);
        bar.total = 100;
        bar.page = 10;
    }

    // One frame of the modal loop's mouse handling.
    void frame(const int32_t x, const int32_t y, const bool held, const bool wheel = false) {
        // The whole mouse state is replaced on each call, so a press, a drag and a release are
        // told apart only by the held values of successive calls. mouseWheel is left alone; tests
        // set it beforehand.
        ++CMini3D::frameCount;
        mouseX = x;
        mouseY = y;
        mouseButtons = held ? kMouseButtonLeft : 0;
        bar.process(wheel);
    }

    CEdScrollBar bar;
};

// The arrows take 15 pixels at each end, one less than the bar's thickness of 16, so the trough
// runs from 15 up to but not including 185. The thumb gets 170 * 10 / 100 = 17 pixels. At position
// 45 of 90 it starts at 15 + 153 * 45 / 90 = 91, the half pixel being dropped.
TEST_F(ScrollBarTest, TroughAndThumbNumbers) {
    EXPECT_EQ(bar.horizontal, 0);
    EXPECT_EQ(bar.troughStart, 15);
    EXPECT_EQ(bar.troughEnd, 185);
    bar.computeThumb();
    EXPECT_EQ(bar.thumbEnd - bar.thumbStart, 17);
    EXPECT_EQ(bar.thumbStart, 15);
    bar.position = 90;
    bar.computeThumb();
    EXPECT_EQ(bar.thumbEnd, 185);
    EXPECT_EQ(bar.thumbStart, 168);
    bar.position = 45;
    bar.computeThumb();
    EXPECT_EQ(bar.thumbStart, 15 + 153 * 45 / 90);
}

TEST_F(ScrollBarTest, HorizontalBarAndDefaultThickness) {
    CEdScrollBar wide;
    // Wider than high, so the bar lies flat. It is 10 thick, the arrows take 9 each, and the
    // trough ends at 199 - 9 + 1 = 191.
    wide.setPosition(0, 100, 199, 109);
    EXPECT_EQ(wide.horizontal, 1);
    EXPECT_EQ(wide.troughStart, 9);
    EXPECT_EQ(wide.troughEnd, 191);
    EXPECT_EQ(CEdScrollBar::getDefaultWidth(), kWidth / 48);
    // The order of the integer steps matters: 320 / 48 gives 6, 6 * 240 / 320 gives 4, and 4 * 4 /
    // 3 gives 5. Regrouping the factors could yield 6.
    EXPECT_EQ(CEdScrollBar::getDefaultHeight(), kWidth / 48 * kHeight / kWidth * 4 / 3);
}

TEST_F(ScrollBarTest, FewItemsFillTheTroughAndDraggingKeepsPositionZero) {
    // Fewer items than the 10 of a page: the thumb fills the trough and has no travel. Dragging it
    // 80 pixels must neither divide by that zero travel nor move the position.
    bar.total = 5;
    bar.computeThumb();
    EXPECT_EQ(bar.thumbStart, bar.troughStart);
    EXPECT_EQ(bar.thumbEnd, bar.troughEnd);
    windowModeFlag = 1;
    frame(108, 100, true);
    EXPECT_EQ(gEdActiveControl, &bar);
    EXPECT_EQ(gEdScrollDrag.mode, kEdScrollDragThumb);
    frame(108, 180, true);
    EXPECT_EQ(bar.position, 0);
    frame(108, 180, false);
    EXPECT_EQ(gEdActiveControl, nullptr);
}

struct WheelCase {
    // The position before the wheel turns, the wheel sum, and the position expected after one
    // frame.
    int32_t start;
    int32_t wheel;
    int32_t position;
};

class ScrollWheelTest : public ScrollBarTest, public ::testing::WithParamInterface<WheelCase> {};

// A notch is 120 and moves three items; a negative sum moves forward. The pointer is at (0, 0),
// outside the bar, so the wheel works without hovering.
TEST_P(ScrollWheelTest, ThreeStepsANotchAndTheSumIsCleared) {
    const WheelCase c = GetParam();
    bar.position = c.start;
    mouseWheel = c.wheel;
    frame(0, 0, false, true);
    EXPECT_EQ(bar.position, c.position);
    EXPECT_EQ(mouseWheel, 0);
}

// From 10, a sum of 240 is two notches back: 10 - 6 = 4. A sum of 60 is half a notch and moves
// nothing, yet it is cleared and not saved up. From 0 and 90 the wheel would pass the ends, so the
// position stays there.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollWheelTest,
                         ::testing::Values(WheelCase{0, -120, 3}, WheelCase{10, 240, 4}, WheelCase{0, 240, 0},
                                           WheelCase{90, -120, 90}, WheelCase{50, 60, 50}, WheelCase{50, -360, 59}));

TEST_F(ScrollBarTest, WheelIsIgnoredWhenNotAskedAndClearedWhileAnotherControlHasTheMouse) {
    mouseWheel = -120;
    frame(0, 0, false, false);
    EXPECT_EQ(bar.position, 0);
    // The sum survives because this bar was not asked to use the wheel, which leaves it for
    // another reader.
    EXPECT_EQ(mouseWheel, -120);
    int32_t other = 0;
    // Any address other than the bar's will do as the foreign owner of the mouse.
    gEdActiveControl = &other;
    frame(0, 0, false, true);
    EXPECT_EQ(mouseWheel, 0);
    EXPECT_EQ(bar.position, 0);
    // The global points at a local variable, so it is cleared before that variable goes out of
    // scope.
    gEdActiveControl = nullptr;
}

TEST_F(ScrollBarTest, ArrowsStepOnThePressThenRepeatAfterTheDelay) {
    windowModeFlag = 1;
    // The trough ends at 185, so y 190 is in the second arrow.
    frame(108, 190, true);
    EXPECT_EQ(gEdScrollDrag.mode, kEdScrollStepForward);
    EXPECT_EQ(bar.position, 1) << "one step on the press";
    EXPECT_GT(gEdScrollDrag.ticksLeft, kEdScrollRepeatInterval) << "the quarter-second delay";
    frame(108, 190, true);
    EXPECT_EQ(bar.position, 1) << "nothing moves while the delay runs";
    // Setting the remaining ticks to zero stands in for waiting, which keeps the test free of real
    // time.
    gEdScrollDrag.ticksLeft = 0;
    frame(108, 190, true);
    EXPECT_EQ(bar.position, 2);
    EXPECT_EQ(gEdScrollDrag.ticksLeft, kEdScrollRepeatInterval);
    gEdScrollDrag.ticksLeft = 0;
    // The pointer is now over the opposite arrow, but the mode chosen at the press stays in force
    // until the release.
    frame(108, 5, true);
    EXPECT_EQ(bar.position, 3) << "the arrow repeats wherever the pointer went";
    frame(108, 5, false);
    EXPECT_EQ(gEdActiveControl, nullptr);
    frame(108, 5, true);
    EXPECT_EQ(bar.position, 2) << "the first arrow steps back";
}

// From position 10 the thumb covers 32..48, above the pointer at 120. Paging on by 10, position 50
// puts it at 100..116, still short, and position 60 at 117..133, which contains the pointer, so
// the capture is dropped there.
TEST_F(ScrollBarTest, PagingStopsWhenTheThumbPassesThePointerAndSwallowsTheClick) {
    windowModeFlag = 1;
    frame(108, 120, true);
    EXPECT_EQ(gEdScrollDrag.mode, kEdScrollPageForward);
    EXPECT_EQ(bar.position, 10);
    int32_t turns = 0;
    // The limit on turns turns paging that never stops into a failed check instead of an endless
    // loop.
    while (gEdActiveControl == &bar && turns < 20) {
        gEdScrollDrag.ticksLeft = 0;
        frame(108, 120, true);
        ++turns;
    }
    EXPECT_EQ(gEdActiveControl, nullptr);
    EXPECT_EQ(mouseButtons & kMouseButtonLeft, 0) << "the click is swallowed";
    bar.computeThumb();
    EXPECT_GE(bar.thumbEnd, 120) << "the thumb reached the pointer";
    EXPECT_LE(bar.thumbStart, 120);
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesThePositionAndHoldsThePointerInFullScreen) {
    windowModeFlag = 0;
    bar.computeThumb();
    // The thumb is gripped at y 20, five pixels below its start at 15. The drag has to keep this
    // offset, or the thumb would jump at the first movement.
    frame(110, 20, true);
    EXPECT_EQ(gEdScrollDrag.mode, kEdScrollDragThumb);
    frame(140, 20 + 153 / 2, true);
    EXPECT_EQ(mouseX, 110) << "the pointer stays on the bar's line";
    // The pointer moved 76 pixels, so the position is 76 * 90 / 153 = 44, rounded down.
    EXPECT_EQ(bar.position, (20 + 153 / 2 - 20 + 15 - 15) * 90 / 153);
    frame(110, 239, true);
    EXPECT_EQ(bar.position, 90);
    // At the end the thumb starts at 185 - 17 = 168; with the grip offset of 5 the pointer is put
    // back to 173.
    EXPECT_EQ(mouseY, 185 + 20 - 15 - 17) << "the pointer is held where the thumb ends";
    frame(110, -30, true);
    EXPECT_EQ(bar.position, 0);
    frame(110, -30, false);
    EXPECT_EQ(gEdActiveControl, nullptr);
}

TEST_F(ScrollBarTest, SelectionStaysInView) {
    int32_t selected = 150;
    // The selection is first limited to the last item, 99, and the bar then scrolls just far
    // enough to show it: 99 - 10 + 1 = 90.
    bar.processWithSelection(&selected);
    EXPECT_EQ(selected, 99);
    EXPECT_EQ(bar.position, 90);
    selected = 5;
    bar.processWithSelection(&selected);
    EXPECT_EQ(bar.position, 5);
    int32_t index = 40;
    // This goes the other way: the index moves and the bar stays. With the position at 5 the view
    // holds 5..14, so 40 becomes 14.
    bar.clampIndexToView(&index);
    EXPECT_EQ(index, 14);
    bar.scrollToShow(30);
    // Item 30 lies below the view, so it becomes its last line: 30 - 10 + 1 = 21.
    EXPECT_EQ(bar.position, 21);
    index = -4;
    bar.clampIndex(&index);
    EXPECT_EQ(index, 0);
}

TEST_F(ScrollBarTest, ThumbIsDrawnAtItsComputedPlace) {
    bar.position = 45;
    ASSERT_EQ(CMini3D::begin2D(), 1);
    bar.draw();
    CMini3D::end2D();
    CMini3D::present();
    const int32_t start = 15 + 153 * 45 / 90;
    EXPECT_THAT(at(101, start), NearColour(kStartupColors.bevelLight)) << "the thumb's lit top edge";
    EXPECT_THAT(at(108, start + 5), NearColour(kStartupColors.buttonFace));
    EXPECT_THAT(at(108, start - 2), NearColour(kStartupColors.scrollTrough));
    // The thumb starts at 91 and is 17 long, so 91 + 19 = 110 is trough again, as is the probe two
    // pixels above it.
    EXPECT_THAT(at(108, start + 19), NearColour(kStartupColors.scrollTrough));
    EXPECT_THAT(at(100, 100), NearColour(kStartupColors.scrollFrame));
    EXPECT_THAT(at(108, 7), NearColour(kStartupColors.scrollArrow)) << "the up arrow";
}

TEST(ScrollBarFatal, TooSmallBarsAreRefused) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    // The statement runs in a child process, so the exit it causes does not end the test program.
    // This bar is only 3 pixels thick.
    EXPECT_EXIT(
        {
            CEdScrollBar bar;
            bar.setPosition(0, 0, 2, 100);
        },
        ::testing::ExitedWithCode(1), HasSubstr("CEdScrollBar::setPosition - invalid dimensions."));
    // Thick enough at 16 pixels, but of the 33 along its length the two arrows of 15 leave a
    // trough of just 3.
    EXPECT_EXIT(
        {
            CEdScrollBar bar;
            bar.setPosition(0, 0, 15, 32);
        },
        ::testing::ExitedWithCode(1), HasSubstr("CEdScrollBar::setPosition - invalid dimensions."));
}

}  // namespace
