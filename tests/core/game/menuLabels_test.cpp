// The labels of the option pages with the game's own fonts at the shipped 640 x 480: each reads
// whole, in the title font where it has room and in the medium font where it has not.
#include "tests/core/game/MenuFixture.h"

#include "GameData.h"
#include "core/game/dfont.h"
#include "engine/CBitFont.h"

#include <string>

namespace {

class MenuLabelsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        screen.close();
        ASSERT_TRUE(screen.open(640, 480));
        writeGameData(folder, "");
        initFonts();
        ASSERT_NE(gTitleFont, nullptr);
        ASSERT_NE(gMediumFont, nullptr);
    }
    void TearDown() override {
        killFonts();
        MenuTest::TearDown();
    }
};

TEST_F(MenuLabelsTest, EveryOptionLabelReadsWholeAt640x480) {
    struct Case {
        const char* name;
        int32_t page;
        int32_t gameControl;
    };
    const Case cases[] = {
        {"Control Options, keyboard", kPageControls, 0},
        {"Control Options, gamepad", kPageControls, 1},
        {"Options", kPageOptions, 0},
        {"Sound Options", kPageSound, 0},
    };
    bool mediumUsed = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gGame->gameControl = c.gameControl;
        setMenuPage(c.page);
        ASSERT_GT(menuItemCount, 0);
        for (int32_t i = 0; i < menuItemCount; ++i) {
            menuSelection = i;
            const SMenuRowText row = menuRowText(i);
            ASSERT_NE(row.font, nullptr) << "row " << i << " is in view";
            EXPECT_EQ(std::string(row.label), menuItems[i].label) << "row " << i << " is cut";
            EXPECT_LE(row.font->getStringWidth(row.label), row.labelWidth) << menuItems[i].label;
            // The title font wherever it has room beside a value in the title font.
            if (row.valueFont == gTitleFont && gTitleFont->getStringWidth(menuItems[i].label) <= row.labelWidth) {
                EXPECT_EQ(row.font, gTitleFont) << menuItems[i].label;
            } else {
                EXPECT_EQ(row.font, gMediumFont) << menuItems[i].label;
                mediumUsed = true;
            }
        }
    }
    EXPECT_TRUE(mediumUsed) << "at 640 x 480 some label needs the medium font";
}

}  // namespace
