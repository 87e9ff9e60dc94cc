// The toolkit's button: clicks, toggles, mouse capture, size, caption and drawing.
#include "ToolkitFixture.h"
#include "shape/CEdButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One frame of mouse input and what process answers.
struct MouseFrame {
    int32_t x;
    int32_t y;
    // The state of the left button during this frame, not an edge. A press or release exists only
    // as a change from one row to the next.
    bool held;
    bool click;
    // Expected value of button.pressed after process has run for this frame. It drops to 0 when a
    // held pointer leaves the button, although the capture goes on.
    int32_t pressed;
};

// Each case is a whole gesture. Every gesture ends with a row whose held is false, and the check
// after the loop depends on that.
struct ClickCase {
    const char* name;
    std::vector<MouseFrame> frames;
};

class ButtonClickTest : public ToolkitTest, public ::testing::WithParamInterface<ClickCase> {};

// The button covers 10..49 x 10..29.
TEST_P(ButtonClickTest, PressAndReleaseInsideClicks) {
    CEdButton button;
    // The right and bottom given here still belong to the button: a release at (49, 29) clicks in
    // the OutAndBackIn case, while (50, 30) misses in EdgesAreExclusive.
    button.setRect(10, 10, 49, 29, "OK");
    int32_t frameIndex = 0;
    for (const MouseFrame& f : GetParam().frames) {
        // Every row stands for a new frame, so the counter moves on before the input is set and
        // process reads it.
        ++CMini3D::frameCount;
        mouseX = f.x;
        mouseY = f.y;
        mouseButtons = f.held ? kMouseButtonLeft : 0;
        EXPECT_EQ(button.process(), f.click) << "frame " << frameIndex;
        // Read after process, since that call is what updates pressed for the frame just fed in.
        EXPECT_EQ(button.pressed, f.pressed) << "frame " << frameIndex;
        ++frameIndex;
    }
    EXPECT_EQ(gEdActiveControl, nullptr) << "the capture ends with the release";
}

// In OutAndBackIn the pointer leaves to x 5, left of the edge at 10, so pressed falls to 0. It
// returns to (49, 29) with the button still held and pressed goes back to 1, so the release there
// clicks. In PressStartedOutside the press at (5, 5) misses, and sliding in to (20, 20) while
// holding does not arm the button, so its release gives no click.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClickTest,
    ::testing::Values(ClickCase{"Click", {{20, 20, true, false, 1}, {20, 20, false, true, 0}}},
                      ClickCase{"ReleaseOutside", {{20, 20, true, false, 1}, {60, 20, true, false, 0}, {60, 20, false, false, 0}}},
                      ClickCase{"OutAndBackIn",
                                {{20, 20, true, false, 1}, {5, 20, true, false, 0}, {49, 29, true, false, 1},
                                 {49, 29, false, true, 0}}},
                      ClickCase{"PressStartedOutside", {{5, 5, true, false, 0}, {20, 20, true, false, 0}, {20, 20, false, false, 0}}},
                      ClickCase{"EdgesAreExclusive", {{50, 30, true, false, 0}, {50, 30, false, false, 0}}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(ToolkitTest, ToggleButtonFlipsOnEachClickAndIgnoresTheMouseWhenDisabled) {
    CEdButton button;
    button.setRect(10, 10, 49, 29, "Toggle");
    button.kind = kEdToggleButton;
    // One click takes two frames, a press and a release, because process reports the click on the
    // release. The answer of the first call is dropped and that of the second is returned.
    const auto click = [&button] {
        mouseX = 20;
        mouseY = 20;
        mouseButtons = kMouseButtonLeft;
        ++CMini3D::frameCount;
        button.process();
        mouseButtons = 0;
        ++CMini3D::frameCount;
        return button.process();
    };
    EXPECT_TRUE(click());
    EXPECT_EQ(button.toggled, 1);
    EXPECT_TRUE(click());
    EXPECT_EQ(button.toggled, 0);
    // The press now has no effect, so the release finds nothing to complete: the click returns
    // false and toggled keeps the 0 left by the second click.
    button.disabled = 1;
    EXPECT_FALSE(click());
    EXPECT_EQ(button.toggled, 0);
}

// The first button processed with the press inside it takes the mouse. The pointer then moves to x
// 70, inside the second button, within the same frame and with the mouse button still down; the
// second must not react, because gEdActiveControl belongs to the first.
TEST_F(ToolkitTest, CapturedControlKeepsTheMouseFromTheOthers) {
    CEdButton first;
    CEdButton second;
    first.setRect(10, 10, 49, 29, "A");
    second.setRect(60, 10, 99, 29, "B");
    mouseX = 20;
    mouseY = 20;
    mouseButtons = kMouseButtonLeft;
    ++CMini3D::frameCount;
    first.process();
    mouseX = 70;
    second.process();
    EXPECT_EQ(second.pressed, 0);
    mouseButtons = 0;
    ++CMini3D::frameCount;
    // The second is asked before the first here, so the capture is still held when it sees the
    // release. The first then gets the release at x 70, outside its 10..49, and does not click
    // either.
    EXPECT_FALSE(second.process());
    EXPECT_FALSE(first.process());
}

// The block ends while the mouse button is still down, so no release ever reaches the button. Its
// destructor has to clear gEdActiveControl; otherwise the global would keep the address of a dead
// object and later controls would find the mouse taken.
TEST_F(ToolkitTest, DestroyedButtonReleasesTheCapture) {
    {
        CEdButton button;
        button.setRect(10, 10, 49, 29, "A");
        mouseX = 20;
        mouseY = 20;
        mouseButtons = kMouseButtonLeft;
        ++CMini3D::frameCount;
        button.process();
        EXPECT_EQ(gEdActiveControl, &button);
    }
    EXPECT_EQ(gEdActiveControl, nullptr);
}

TEST_F(ToolkitTest, ButtonSizeFollowsItsCaptionAndTheScreen) {
    CEdButton button;
    // init takes the left and top and works out the rest from the caption. What it returns is the
    // bottom edge, which lets a caller place the next control.
    const int32_t bottom = button.init(5, 7, "Cancel");
    // The padding scales with the screen: at 320 x 240 it is 320 / 40 = 8 pixels across and 240 /
    // 80 = 3 down.
    EXPECT_EQ(button.right - button.left, font.getStringWidth("Cancel") + kWidth / 40);
    EXPECT_EQ(bottom, 7 + font.getStringHeight("Cancel") + kHeight / 80);
    // Without a caption the height falls back to the tallest glyph of the font, while the width is
    // the padding alone.
    EXPECT_EQ(CEdButton::getHeightFor(nullptr), font.maxHeight + kHeight / 80);
    EXPECT_EQ(CEdButton::getWidthFor(nullptr), kWidth / 40);
}

TEST_F(ToolkitTest, LongCaptionIsCutToTheField) {
    CEdButton button;
    const std::string caption(1000, 'c');
    button.init(0, 0, caption.c_str());
    // The field keeps kEdCaptionSize - 1 characters, as the last place is needed for the
    // terminating zero.
    EXPECT_EQ(std::string(button.caption), std::string(kEdCaptionSize - 1, 'c'));
}

TEST_F(ToolkitTest, ButtonIsDrawnSunkWhilePressed) {
    CEdButton button;
    button.setRect(40, 40, 99, 69, "OK");
    // Draws one whole frame and presents it, since the pixel checks after it look at the presented
    // picture.
    const auto draw = [&button] {
        EXPECT_EQ(CMini3D::begin2D(), 1);
        button.draw(false);
        CMini3D::end2D();
        CMini3D::present();
    };
    draw();
    EXPECT_THAT(at(40, 50), NearColour(kStartupColors.bevelLight)) << "raised: lit left edge";
    EXPECT_THAT(at(99, 50), NearColour(kStartupColors.bevelShadow));
    // A point inside the bevel and clear of the centred caption, so only the face colour can be
    // found here.
    EXPECT_THAT(at(45, 45), NearColour(kStartupColors.buttonFace));
    mouseX = 50;
    mouseY = 50;
    mouseButtons = kMouseButtonLeft;
    ++CMini3D::frameCount;
    button.process();
    // The press alone changes no pixel; the picture follows pressed only when the button is drawn
    // again.
    draw();
    EXPECT_THAT(at(40, 50), NearColour(kStartupColors.bevelShadow)) << "sunk: the edges swap";
    EXPECT_THAT(at(50, 40), NearColour(kStartupColors.bevelShadow));
    EXPECT_THAT(at(99, 50), NearColour(kStartupColors.bevelLight));
}

TEST_F(ToolkitTest, FocusDotsAndHotKeyUnderline) {
    CEdButton button;
    button.setRect(40, 40, 99, 69, "Yes");
    // The hot key is matched to the letter inside the caption, here the second one, so the
    // underline must start after the Y.
    button.hotKey = 'e';
    ASSERT_EQ(CMini3D::begin2D(), 1);
    button.draw(true);
    CMini3D::end2D();
    CMini3D::present();
    // Focus dots run along the top at y 43 from x 43, every second pixel from the second.
    EXPECT_THAT(at(44, 43), NearColour(kStartupColors.buttonText));
    EXPECT_THAT(at(43, 43), NearColour(kStartupColors.buttonFace));
    // The right and bottom edges are inclusive, so centring uses 99 + 1 = 100 across and 69 + 1 =
    // 70 down.
    const int32_t textX = (40 + 100 - font.getStringWidth("Yes")) / 2;
    const int32_t textY = (40 + 70 - (font.getStringHeight("Yes") + font.getCharOffset('A'))) / 2;
    const int32_t underline = textY + font.getCharHeight('A') + 1;
    // The e begins after the width of the Y plus one letter gap, which getStringWidth of a single
    // letter does not include.
    const int32_t eLeft = textX + font.getStringWidth("Y") + font.spacing;
    EXPECT_THAT(at(eLeft, underline), NearColour(kStartupColors.buttonText)) << "under the e";
    EXPECT_THAT(at(textX, underline), NearColour(kStartupColors.buttonFace)) << "not under the Y";
}

}  // namespace
