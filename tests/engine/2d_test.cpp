#include "TestRenderers.h"
#include "engine/2d.h"
#include "renderers/null/vyxnull.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class TwoDimensionalLayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }
    void SetUp() override {
        resetRendererBinding();
        registerNullRenderer(kDefaultRendererDLLPath);
    }
    void TearDown() override { resetRendererBinding(); }
};

TEST_F(TwoDimensionalLayerTest, StartUpBindsTheChosenBackEndToTheMainWindow) {
    useDirect3D = 1;
    bitsPerPixel = 16;
    init2d();
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(rendererBound, 1);
    EXPECT_THAT(vyxnull::calls(), ::testing::ElementsAre("init", "selectCard 0"));
}

TEST_F(TwoDimensionalLayerTest, StartUpWithoutUseDirect3DBindsNothing) {
    useDirect3D = 0;
    init2d();
    EXPECT_EQ(rendererBound, 0);
    EXPECT_THAT(vyxnull::calls(), ::testing::IsEmpty());
}

TEST_F(TwoDimensionalLayerTest, ShutdownReleasesTheBuffersThenTheBackEnd) {
    useDirect3D = 1;
    init2d();
    gMainWindow.setResolution(64, 48, 32);
    ASSERT_NE(gMainWindow.frameBuffer, nullptr);
    kill2d();
    EXPECT_EQ(gMainWindow.frameBuffer, nullptr);
    EXPECT_EQ(gMainWindow.depthBlock, nullptr);
    EXPECT_EQ(rendererBound, 0);
    EXPECT_EQ(vyxnull::calls().back(), "kill");
}

}  // namespace
