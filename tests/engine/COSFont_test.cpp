// The screen text queue of the system font: flushing, limits, scaling, colours and the back buffer.
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "renderers/null/vyxnull.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records what the queue hands over, and whether the back buffer was lent at the time.
class QueueRecorder : public COSFont {
public:
    // Each call becomes one string, text@x,y colour value, so a single comparison checks the
    // arguments and the order of the calls. The suffix " hw" is added while hardwareActive is
    // nonzero, which captures the renderer state during the call, not after flush has returned.
    int32_t drawText(const char* text, int32_t atX, int32_t atY, uint32_t colour, int32_t value) override {
        drawn.push_back(std::string(text) + "@" + std::to_string(atX) + "," + std::to_string(atY) + " " +
                        std::to_string(colour) + " " + std::to_string(value) + (hardwareActive != 0 ? " hw" : ""));
        return 0;
    }
    int32_t getTextWidth(const char*) override { return 0; }
    int32_t getTextHeight(const char*) override { return 0; }

    std::vector<std::string> drawn;
};

class ScreenTextQueueTest : public ::testing::Test {
protected:
    // The scale and the double-byte switch are globals that single tests change. Resetting them
    // here also covers a test that stops early on a failed assertion.
    void TearDown() override {
        CMini3D::screenScale = 1.0f;
        gMessagesDoubleByte = 0;
    }

    TestFrame frame{16, 16, 32};
    QueueRecorder font;
};

TEST_F(ScreenTextQueueTest, FlushDrawsInQueueOrderAndEmptiesTheQueue) {
    EXPECT_EQ(font.add("first", 1, 2, 0, 7), 0);
    font.add("second", 3, 4, 0, -1);
    font.flush();
    EXPECT_THAT(font.drawn, ElementsAre("first@1,2 " + std::to_string(paletteTo32[0]) + " 7",
                                        "second@3,4 " + std::to_string(paletteTo32[0]) + " -1"));
    EXPECT_EQ(font.count, 0);
    font.drawn.clear();
    font.flush();
    EXPECT_THAT(font.drawn, IsEmpty());
}

// Texts take indexes 0 to 99. The extra add must leave both the count and the last slot alone, so
// slot 99 still reads "99".
TEST_F(ScreenTextQueueTest, TheHundredAndFirstTextIsDropped) {
    for (int32_t i = 0; i < kOSFontQueueSize; ++i) {
        font.add(std::to_string(i).c_str(), i, 0, 0, 0);
    }
    font.add("dropped", 0, 0, 0, 0);
    EXPECT_EQ(font.count, kOSFontQueueSize);
    EXPECT_STREQ(font.texts[kOSFontQueueSize - 1], "99");
    font.flush();
    ASSERT_EQ(font.drawn.size(), 100u);
    font.add("again", 0, 0, 0, 0);
    EXPECT_EQ(font.count, 1) << "after a flush the queue takes texts again";
}

TEST_F(ScreenTextQueueTest, PositionsAreScaledToTheScreen) {
    CMini3D::screenScale = 1.5f;
    font.add("t", 10, 20, 0, 0);
    font.add("u", 3, 3, 0, 0);
    // 10 * 1.5 is 15 and 20 * 1.5 is 30, while 3 * 1.5 is 4.5 and loses its fraction. The scaled
    // values are visible before any flush, so scaling happens in add.
    EXPECT_EQ(font.x[0], 15);
    EXPECT_EQ(font.y[0], 30);
    EXPECT_EQ(font.x[1], 4) << "truncated";
}

TEST_F(ScreenTextQueueTest, ColourIsPackedForTheFrame) {
    // Colour -1 selects this true colour. It must be set before add, which resolves the colour at
    // once.
    CBitFont::setTrueColorRGB(10, 20, 30);
    font.add("a", 0, 0, -1, 0);
    font.add("b", 0, 0, 248, 0);
    EXPECT_EQ(font.colours[0], CBitFont::getTrueColorPacked());
    EXPECT_EQ(font.colours[1], paletteTo32[248]);
    // Constructing another frame changes the depth that later adds pack for, so the same colour
    // 248 now comes from the 16-bit table.
    TestFrame words(4, 4, 16);
    font.add("c", 0, 0, 248, 0);
    EXPECT_EQ(font.colours[2], paletteTo16[248]);
    TestFrame bytes(4, 4, 8);
    font.add("d", 0, 0, 1, 0);
    // The palette holds three bytes per colour, so colour 1 starts at byte 3. With 8 bits the
    // expected value is those three bytes, the first one highest.
    EXPECT_EQ(font.colours[3], static_cast<uint32_t>(vgaPalette[3] << 16 | vgaPalette[4] << 8 | vgaPalette[5]));
}

TEST_F(ScreenTextQueueTest, LongTextsAreCutWithoutSplittingACharacter) {
    const std::string single(300, 'a');
    font.add(single.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(std::string(font.texts[0]), std::string(255, 'a'));
    gMessagesDoubleByte = 1;
    // The two-byte character would fill positions 254 and 255, but a text keeps 255 characters, 0
    // to 254. The "b" is a separate literal because "\xa0b" would be read as one longer hex
    // escape.
    const std::string doubled = std::string(254, 'a') + "\x82\xa0" + "b";
    font.add(doubled.c_str(), 0, 0, 0, 0);
    EXPECT_EQ(std::string(font.texts[1]), std::string(254, 'a')) << "the two-byte character does not fit whole";
}

class ScreenTextQueueBackEndTest : public ScreenTextQueueTest {
protected:
    void SetUp() override {
        ASSERT_EQ(bindNullRenderer({"APIDLLdrawPixels"}), 1);
        ASSERT_EQ(setRendererVideoMode(16, 16, 32, nullptr), 1);
        // Binding and setting the mode may log calls too. Clearing last leaves just the calls made
        // by flush for the tests to compare.
        vyxnull::clearCalls();
    }
    // This override hides the one in the base fixture, so it has to call it for the globals to be
    // reset.
    void TearDown() override {
        resetRendererBinding();
        ScreenTextQueueTest::TearDown();
    }
};

TEST_F(ScreenTextQueueBackEndTest, BackBufferIsLentAroundTheTexts) {
    ASSERT_EQ(hardwareActive, 1);
    font.add("t", 0, 0, 0, 0);
    font.flush();
    EXPECT_THAT(font.drawn, ElementsAre(::testing::Not(::testing::EndsWith(" hw"))))
        << "texts are drawn in software on the lent buffer";
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1"));
    vyxnull::clearCalls();
    font.flush();
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1")) << "an empty queue locks once too";
}

TEST_F(ScreenTextQueueBackEndTest, RefusedLockDrawsNothing) {
    // With the lock refused, flush still empties the queue: the text is lost, not kept for the
    // next frame.
    vyxnull::options().lockResult = 0;
    font.add("t", 0, 0, 0, 0);
    font.flush();
    EXPECT_THAT(font.drawn, IsEmpty());
    EXPECT_EQ(font.count, 0);
}

}  // namespace
