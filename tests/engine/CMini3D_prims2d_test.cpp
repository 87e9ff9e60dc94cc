// The 3D layer's 2D primitives: plots, rectangles, outlines, lines and depth steps.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The layer with its vertex buffer and the texture cache, the display-less back end drawing; the
// primitives select no texture on stage 0.
class Prims2DTest : public ::testing::Test {
protected:
    // The texture cache is set up before the layer's init, and the back end is bound after both.
    // Pending transforms are flushed and the log is cleared last, so that the lists a test finds
    // are its own. The colour set here is the one the vertex checks expect.
    void SetUp() override {
        restoreLayerDefaults();
        initTextureCache(1024);
        CMini3D::init();
        ASSERT_EQ(bindNullRenderer(missingExports()), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        CMini3D::setARGB(0xFF102030);
        vyxnull::clearCalls();
    }
    // Undone in the reverse order: first the binding, then the layer, then the texture cache.
    void TearDown() override {
        resetRendererBinding();
        CMini3D::kill();
        killTextureCache();
        restoreLayerDefaults();
    }
    virtual std::vector<std::string> missingExports() const { return {}; }

    // The screen-space triangle lists the back end received.
    static std::vector<vyxnull::SListCall> rectangles() {
        // The matching lists are copied, so a result stays valid and unchanged when further
        // primitives are drawn. Other kinds, such as line lists, are left out, and the order of
        // drawing is kept.
        std::vector<vyxnull::SListCall> found;
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            if (call.name == "polyListD3DTL") {
                found.push_back(call);
            }
        }
        return found;
    }

    // The corners of a received rectangle as "x,y" pairs.
    static std::vector<std::string> corners(const vyxnull::SListCall& call) {
        std::vector<std::string> found;
        for (int32_t i = 0; i < call.count; ++i) {
            const SVertexD3DTL v = call.vertex<SVertexD3DTL>(i);
            // The cast cuts the coordinates to whole numbers, giving short strings such as "5,7"
            // that a failed match prints readably.
            found.push_back(std::to_string(static_cast<int>(v.sx)) + "," + std::to_string(static_cast<int>(v.sy)));
        }
        return found;
    }

    // The white texture that stands for no texture.
    TestFolder folder;
    // Members are built in the order they are declared: the folder has to exist before it can
    // become the current directory, and the texture file is written into it, all before SetUp
    // starts the layer.
    ScopedCurrentDir inFolder{folder.path()};
    const std::string white = folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    TestFrame frame{64, 48, 32};
};

TEST_F(Prims2DTest, PlotCoversExactlyItsPixel) {
    // Corners are pixel edges, so the right and bottom ones lie one past the pixel: 5 to 6 and 7
    // to 8. The two triangles 0 1 2 and 0 2 3 share the diagonal from the first corner to the
    // third.
    CMini3D::plot(5, 7);
    const std::vector<vyxnull::SListCall> lists = rectangles();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_THAT(corners(lists[0]), ElementsAre("5,7", "6,7", "6,8", "5,8"));
    EXPECT_THAT(lists[0].indices, ElementsAre(0, 1, 2, 0, 2, 3));
    EXPECT_EQ(lists[0].triangles, 2);
    // Untextured vertex colour, no depth test or write.
    EXPECT_EQ(lists[0].flags, 516);
    // Corner 2 is as good as any for the shared values. The depth 2.99 is the first step down from
    // 3.0, and rhw is its reciprocal.
    const SVertexD3DTL v = lists[0].vertex<SVertexD3DTL>(2);
    EXPECT_EQ(v.z, 2.99f);
    EXPECT_EQ(v.rhw, 1.0f / 2.99f);
    EXPECT_EQ(v.color, 0xFF102030u);
    EXPECT_EQ(v.specular, 0u);
    EXPECT_EQ(v.u, 0.5f);
    EXPECT_EQ(v.v, 0.5f);
    const std::vector<std::string>& calls = vyxnull::calls();
    // The prefix test works by searching backwards from position 0, which can only match at the
    // start of the text.
    const auto list = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.rfind("polyListD3DTL", 0) == 0; });
    // The search stops at the rectangle's own record, so a deselection after the draw would not
    // count. Finding none returns the end of that range, the same iterator as the list, which the
    // check below then reports.
    const auto deselect = std::find_if(calls.begin(), list, [](const std::string& call) {
        // The prefix is tested first, so the text is certain to be longer than two characters when
        // its end is cut out. The blank before the 0 keeps numbers like 10 from matching.
        return call.rfind("selectTexture ", 0) == 0 && call.substr(call.size() - 2) == " 0";
    });
    EXPECT_NE(deselect, list) << "stage 0 loses its texture first";
    // Drawing used 516 instead of the usual 709, so the primitive has to put the layer's flag
    // words back afterwards or later lists would inherit its settings.
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags) << "the flag words come back";
    EXPECT_EQ(CMini3D::shadeFlags, kDefaultShadeFlags);
}

TEST_F(Prims2DTest, RectanglesRunsAndOutlinesAreQuadsOverInclusiveCorners) {
    // The right edge is x2 + 1 = 10, equal to the left one, so an inverted span of one pixel
    // collapses to no width. The list is still submitted.
    CMini3D::fillRect(10, 10, 9, 20);
    // The arguments are x, y and the far end along the line: hLine covers x 3 to 8 in row 4, and
    // vLine covers y 4 to 8 in column 3.
    CMini3D::hLine(3, 4, 8);
    CMini3D::vLine(3, 4, 8);
    // A one-pixel outline is not shortened to a single quad. Its four sides follow the three lists
    // before it, which makes seven.
    CMini3D::drawRect(1, 1, 1, 1);
    const std::vector<vyxnull::SListCall> lists = rectangles();
    ASSERT_EQ(lists.size(), 7u);
    EXPECT_THAT(corners(lists[0]), ElementsAre("10,10", "10,10", "10,21", "10,21")) << "no width";
    EXPECT_THAT(corners(lists[1]), ElementsAre("3,4", "9,4", "9,5", "3,5"));
    EXPECT_THAT(corners(lists[2]), ElementsAre("3,4", "4,4", "4,9", "3,9"));
    for (size_t i = 3; i < 7; ++i) {
        EXPECT_THAT(corners(lists[i]), ElementsAre("1,1", "2,1", "2,2", "1,2")) << "the same pixel four times";
    }
    // Each primitive lies a step nearer than the one before.
    EXPECT_LT(lists[6].vertex<SVertexD3DTL>(0).z, lists[5].vertex<SVertexD3DTL>(0).z);
}

TEST_F(Prims2DTest, OutlineDrawsTopBottomLeftRight) {
    // The sides are one pixel thick. The top runs from 2,3 to the edge 11,4 and the right side
    // starts at 10,3, so the top right corner pixel belongs to both.
    CMini3D::drawRect(2, 3, 10, 20);
    const std::vector<vyxnull::SListCall> lists = rectangles();
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(corners(lists[0]).at(0), "2,3");
    EXPECT_EQ(corners(lists[0]).at(2), "11,4");
    EXPECT_EQ(corners(lists[1]).at(0), "2,20");
    EXPECT_EQ(corners(lists[2]).at(2), "3,21");
    EXPECT_EQ(corners(lists[3]).at(0), "10,3");
}

TEST_F(Prims2DTest, DepthStepsDownToTheNearDepthAndStaysThere) {
    // The expected depth is found by the same repeated subtraction in float, not as 3 - i x 0.01,
    // because the comparison is exact and the rounding has to build up alike. About 200 steps
    // reach 1.0, so the remaining ones test the stop.
    float expected = 3.0f;
    for (int32_t i = 0; i < 300; ++i) {
        expected -= 0.01f;
        if (expected < 1.0f) {
            expected = 1.0f;
        }
        ASSERT_EQ(CMini3D::next2DDepth(), expected) << i;
    }
    EXPECT_EQ(CMini3D::depth2D, 1.0f);
    // Presenting the frame starts the depth again at 3.0 for the next one.
    CMini3D::present();
    EXPECT_EQ(CMini3D::depth2D, 3.0f);
}

TEST_F(Prims2DTest, LineGoesToTheScreenLineListWithTheCurrentFlags) {
    // Unlike the filled primitives, which force their own flags, a line takes what is set: fog
    // adds 8 to 709. It uses up a depth step like them and so lies at 2.99.
    CMini3D::enableFog();
    CMini3D::line2D(1, 2, 30, 40);
    const vyxnull::SListCall& call = vyxnull::lists().at(0);
    EXPECT_EQ(call.name, "lineListD3DTL");
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.flags, 709 | 8);
    const SVertexD3DTL end = call.vertex<SVertexD3DTL>(1);
    EXPECT_EQ(end.sx, 30.0f);
    EXPECT_EQ(end.sy, 40.0f);
    EXPECT_EQ(end.z, 2.99f);
    EXPECT_EQ(end.color, 0xFF102030u);
}

TEST_F(Prims2DTest, ViewportFillLiesAtTheFarDepthWithTheCurrentFlags) {
    // The viewport's corners are used as edges directly, with no extra pixel on the right and
    // bottom, and the depth is not one of the 2D steps.
    CMini3D::setViewport(4.0f, 6.0f, 40.0f, 30.0f);
    CMini3D::fillViewport();
    const std::vector<vyxnull::SListCall> lists = rectangles();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_THAT(corners(lists[0]), ElementsAre("4,6", "40,6", "40,30", "4,30"));
    EXPECT_EQ(lists[0].flags, 709);
    EXPECT_EQ(lists[0].vertex<SVertexD3DTL>(0).z, 100.0f);
    // A far depth of 0.5 would put the fill nearer than 1, so it is raised to 1.0.
    CMini3D::setDepthRange(0.25f, 0.5f);
    CMini3D::fillViewport();
    EXPECT_EQ(rectangles().at(1).vertex<SVertexD3DTL>(0).z, 1.0f) << "at least 1";
}

class Prims2DWithoutScreenLinesTest : public Prims2DTest {
    std::vector<std::string> missingExports() const override { return {"APIDLLlineListD3DTL"}; }
};

TEST_F(Prims2DWithoutScreenLinesTest, LineOnABackEndWithoutScreenLinesDrawsNothing) {
    // No other list is sent in place of the missing one, and the line is not drawn into the frame
    // by software either, as its untouched start pixel shows.
    CMini3D::line2D(1, 2, 30, 40);
    EXPECT_THAT(vyxnull::lists(), IsEmpty());
    EXPECT_TRUE(frame.untouched(1, 2));
}

class Prims2DWithoutBackEndTest : public Prims2DTest {
protected:
    // The binding is dropped after the whole base set-up, so the cache, the layer and the colour
    // stay ready, and the camera is then set again for drawing in software.
    void SetUp() override {
        Prims2DTest::SetUp();
        resetRendererBinding();
        useTestCamera();
    }
};

TEST_F(Prims2DWithoutBackEndTest, LineUsesThePaletteIndexOfTheColoursLowByteAndStaysInTheFrame) {
    // The low byte 0x04 is the palette index, which the frame's picture shows as the letter d.
    CMini3D::setARGB(0xFF123404);
    // The line starts 20 pixels left of the frame and ends beyond its right edge. Cut to the frame
    // it fills all 64 pixels of row 5, and the guards show that nothing was written outside.
    CMini3D::line2D(-20, 5, 100, 5);
    EXPECT_EQ(frame.picture().at(5), std::string(64, 'd'));
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace

namespace {

// Without a back end the rectangles are rasterised into the frame as quadrilaterals.
TEST_F(Prims2DWithoutBackEndTest, RectanglesFillTheirInclusivePixels) {
    // The corner 19,14 is inside and its neighbours 20,14 and 19,15 are not, which is the same
    // one-past edge rule the back end's quads follow. The last rectangle, from x 30 to 29, has
    // equal left and right edges and so leaves no pixels.
    CMini3D::setRGB(0x00FF00);
    CMini3D::fillRect(10, 10, 19, 14);
    CMini3D::plot(5, 7);
    CMini3D::fillRect(30, 10, 29, 20);
    EXPECT_FALSE(frame.untouched(10, 10));
    EXPECT_FALSE(frame.untouched(19, 14));
    EXPECT_TRUE(frame.untouched(20, 14));
    EXPECT_TRUE(frame.untouched(19, 15));
    EXPECT_TRUE(frame.untouched(9, 10));
    EXPECT_TRUE(frame.untouched(10, 9));
    EXPECT_FALSE(frame.untouched(5, 7));
    EXPECT_TRUE(frame.untouched(6, 7));
    EXPECT_TRUE(frame.untouched(5, 8));
    EXPECT_TRUE(frame.untouched(30, 15)) << "no width, no pixels";
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
