// The font set: the three bitmap fonts at start-up, system fonts and a missing descriptor.
#include "GameData.h"
#include "TestFolder.h"
#include "core/game/dfont.h"
#include "engine/CBitFont.h"
#include "support/newmsg.h"
#include "wincore/CWinFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// Starts and kills the game's font set inside a temporary data folder and checks the font globals
// in between. The folder must be filled before initFonts() reads it, and gMessagesDoubleByte must
// be set before that call, since it decides whether system fonts are created and attached.
// TearDown kills the fonts and clears the flag, so neither reaches the next test; killFonts() may
// therefore run twice in a row and has to accept an empty set.
class FontSetTest : public ::testing::Test {
protected:
    void SetUp() override { writeGameData(folder, ""); }
    void TearDown() override {
        killFonts();
        gMessagesDoubleByte = 0;
    }

    // Members are built in this order and destroyed in reverse, so inFolder can use the path and
    // goes away while folder still exists.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(FontSetTest, StartUpLoadsTheThreeBitmapFonts) {
    initFonts();
    ASSERT_NE(gMediumFont, nullptr);
    ASSERT_NE(gTitleFont, nullptr);
    ASSERT_NE(gDebugFont, nullptr);
    EXPECT_EQ(gTextFont, gMediumFont);
    EXPECT_EQ(gEdFont, gDebugFont);
    // gTextFont and gEdFont only point at fonts already loaded, so five globals make three fonts.
    EXPECT_EQ(CBitFont::fontCount, 3);
    EXPECT_STREQ(gMediumFont->page.name, "zdfont.tif");
    EXPECT_EQ(gMediumFont->getSpaceWidth(), 10);
    EXPECT_EQ(gMediumFont->shadowDy, 2);
    EXPECT_EQ(gMediumFont->lineHeight, gMediumFont->maxHeight);
    EXPECT_EQ(gTitleFont->getSpaceWidth(), 10);
    EXPECT_EQ(gTitleFont->shadowDx, 2);
    EXPECT_EQ(gTitleFont->shadowDy, 2);
    EXPECT_EQ(gTitleFont->lineHeight, gTitleFont->maxHeight);
    EXPECT_EQ(std::memcmp(&gTitleFont->glyphs[127], &gTitleFont->glyphs[240], sizeof(SFontGlyph)), 0)
        << "glyph 127 is a copy of glyph 240";
    EXPECT_EQ(gDebugFont->shadowDy, 1) << "the debug font keeps its descriptor";
    EXPECT_EQ(gMediumFont->osFontMode, 0);
    EXPECT_EQ(gMediumOSFont, nullptr) << "no system fonts for single-byte texts";

    killFonts();
    EXPECT_EQ(gMediumFont, nullptr);
    EXPECT_EQ(gTextFont, nullptr);
    EXPECT_EQ(gEdFont, nullptr);
    EXPECT_EQ(CBitFont::fontCount, 0);
}

TEST_F(FontSetTest, DoubleByteTextsGetSystemFontsAttached) {
    gMessagesDoubleByte = 1;
    initFonts();
    ASSERT_NE(gMediumOSFont, nullptr);
    ASSERT_NE(gTinyOSFont, nullptr);
    ASSERT_NE(gDebugOSFont, nullptr);
    EXPECT_EQ(gMediumFont->osFont, gMediumOSFont);
    EXPECT_EQ(gMediumFont->osFontMode, 1);
    EXPECT_EQ(gDebugFont->osFont, gDebugOSFont);
    // The title font gets no system font even with double-byte texts.
    EXPECT_EQ(gTitleFont->osFontMode, 0);
    EXPECT_EQ(gMediumOSFont->rowOffset, 2);
    EXPECT_EQ(gMediumOSFont->extraHeight, 2);
    EXPECT_NE(gMediumOSFont->font, nullptr) << "some face serves the built-in face name";
    killFonts();
    EXPECT_EQ(gMediumOSFont, nullptr);
    EXPECT_EQ(gTinyOSFont, nullptr);
    EXPECT_EQ(gDebugOSFont, nullptr);
}

TEST_F(FontSetTest, AMissingDescriptorStopsStartUp) {
    // The file must be gone before initFonts() runs. EXPECT_EXIT runs the call in a child process,
    // so the exit does not end the test program.
    std::remove(folder.file("data/ZDBIGFont.fnt").c_str());
    EXPECT_EXIT(initFonts(), ::testing::ExitedWithCode(1), ::testing::HasSubstr("Can't open ZDBIGFont.fnt"));
}

}  // namespace
