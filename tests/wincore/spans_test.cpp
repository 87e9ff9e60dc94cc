#include "TestFrame.h"
#include "engine/2d.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"

#include <gtest/gtest.h>

namespace {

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
    hardwareActive = 0;
    EXPECT_TRUE(frame.untouched(3, 1));
}

INSTANTIATE_TEST_SUITE_P(Depths, ClearTest, ::testing::Values(8, 16, 32));

TEST(DepthClearTest, ClearsTheClippedRowsWhole) {
    TestFrame frame(7, 30, 32);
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
    clipTop = -3;
    clipBottom = 100;
    clearDepth();
    EXPECT_EQ(frame.depth(4, 3), 0u);
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
