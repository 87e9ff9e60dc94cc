// The toolkit's check box: two and three states, its shape, the cross and disabling.
#include "ToolkitFixture.h"
#include "shape/CEdCheckBox.h"

#include <gtest/gtest.h>

namespace {

// Presses and releases one pixel inside the top left corner, over two frames. The release must
// report a change, so this helper suits enabled boxes only.
void click(CEdCheckBox& box) {
    mouseX = box.left + 1;
    mouseY = box.top + 1;
    mouseButtons = kMouseButtonLeft;
    ++CMini3D::frameCount;
    box.process();
    mouseButtons = 0;
    ++CMini3D::frameCount;
    EXPECT_TRUE(box.process());
}

TEST_F(ToolkitTest, TwoStateBoxFlipsAndThreeStateCycles) {
    CEdCheckBox box;
    box.init(20, 20, "Fog");
    click(box);
    EXPECT_EQ(box.state, 1);
    click(box);
    EXPECT_EQ(box.state, 0);
    // The kind changes while state is 0, so the cycle starts from there: four clicks give 1, 2, 0
    // and 1 again.
    box.kind = kEdThreeState;
    std::vector<int32_t> states;
    for (int32_t i = 0; i < 4; ++i) {
        click(box);
        states.push_back(box.state);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0, 1}));
}

TEST_F(ToolkitTest, CheckBoxGeometryLooksSquareOnFourByThree) {
    CEdCheckBox box;
    // init returns the width of the caption alone, not of the whole control; box and gap come on
    // top of it in the check of right below.
    const int32_t width = box.init(20, 30, "Caption");
    // The letter j reaches below the baseline, so its height sets the height of the control. The
    // box itself takes seven eighths of that.
    const int32_t textHeight = font.getCharHeight('j');
    EXPECT_EQ(width, font.getStringWidth("Caption"));
    EXPECT_EQ(box.bottom - box.top, textHeight);
    EXPECT_EQ(box.getBoxHeight(), textHeight * 7 / 8);
    EXPECT_EQ(box.getBoxWidth(), box.getBoxHeight()) << "320 x 240 is 4:3";
    EXPECT_EQ(box.getGap(), box.getBoxWidth() / 2);
    EXPECT_EQ(box.right, 20 + box.getBoxWidth() + box.getGap() + width);
    EXPECT_EQ(box.textColor, 0xff000000u);
}

TEST_F(ToolkitTest, OnlyStateOneShowsTheCross) {
    CEdCheckBox box;
    box.init(20, 30, "X");
    const int32_t s = box.getBoxHeight();
    // The box is shorter than the control and centred in it, so u is the top row of the box, not
    // of the control.
    const int32_t u = (box.top + box.bottom - s) / 2;
    const int32_t inside = 20 + 2;
    for (const int32_t state : {0, 1, 2}) {
        box.state = state;
        ASSERT_EQ(CMini3D::begin2D(), 1);
        box.draw();
        CMini3D::end2D();
        CMini3D::present();
        // Two pixels in from the left and top lies on a diagonal of the cross. Comparing the match
        // with state == 1 makes states 0 and 2 fail if black turns up there.
        EXPECT_EQ(near(at(inside, u + 2), 0xff000000), state == 1) << "state " << state;
    }
}

TEST_F(ToolkitTest, DisabledBoxNeverCaptures) {
    CEdCheckBox box;
    box.init(20, 20, "Off");
    box.disabled = 1;
    // One pixel inside the control, where a press on an enabled box would take the mouse.
    mouseX = 21;
    mouseY = 21;
    mouseButtons = kMouseButtonLeft;
    ++CMini3D::frameCount;
    EXPECT_FALSE(box.process());
    EXPECT_EQ(gEdActiveControl, nullptr);
}

}  // namespace
