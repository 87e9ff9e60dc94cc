// Codes typed on the code entry page unlock the cheats page's rows as the menus build them, and
// level select lets Shift+"New" leave the title menus for the mission picker.
#include "tests/core/game/MenuFixture.h"

#include "InputDriver.h"
#include "core/actors/event.h"
#include "core/game/remapping.h"
#include "platform/events.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::Not;

class CheatUnlockMenusTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gMenuServices.runCheatEntryCommand = runCheatEntryCommand;
        *gEventList = CEventList();
    }
    void TearDown() override {
        keyDownTable[kKeyLeftShift] = 0;
        *gEventList = CEventList();
        MenuTest::TearDown();
    }
    static std::string code(const EStoredText which) {
        const CDecipheredText text(which);
        return text.text();
    }
    // From the cheats page: its first row opens the entry page, the code is typed a letter a
    // frame, Enter shows the reply and Enter again goes back.
    static void typeOnEntryPage(const std::string& text) {
        ASSERT_EQ(menuPage, kPageCheats);
        menuSelection = 0;
        pressAndRun(kKeyEnter);
        ASSERT_EQ(menuPage, kPageCodeEntry);
        for (const char c : text) {
            plat::events::inject(InputDriver::typed(static_cast<unsigned char>(c)));
            pumpMessages();
            handleMenuFrame();
        }
        pressAndRun(kKeyEnter);
        ASSERT_EQ(menuPage, kPageCodeResult);
        pressAndRun(kKeyEnter);
    }
    // "New" on the title page, with Shift held or not; the menu result.
    static int32_t chooseNew(const bool shift) {
        setMenuPage(kPageTitle);
        newGameMission[0] = 'x';
        newGameMission[1] = '\0';
        menuSelection = 0;
        EXPECT_EQ(menuItems[0].command, 2);
        keyDownTable[kKeyLeftShift] = shift ? 1 : 0;
        const int32_t result = pressAndRun(kKeyEnter);
        keyDownTable[kKeyLeftShift] = 0;
        return result;
    }
};

TEST_F(CheatUnlockMenusTest, TypedCodesAddTheirRowsAsTheCheatsPageIsBuilt) {
    setMenuPage(kPageCheats);
    EXPECT_THAT(labels(), Not(Contains(translated("God mode"))));
    typeOnEntryPage(code(kStoredTextCheatMenuGodMode));
    setMenuPage(kPageCheats);
    EXPECT_THAT(labels(), Contains(translated("God mode")));
    EXPECT_THAT(labels(), Not(Contains(translated("Enemies"))));
    typeOnEntryPage(code(kStoredTextCheatMenuFreeze));
    setMenuPage(kPageCheats);
    EXPECT_THAT(labels(), Contains(translated("Enemies")));
}

TEST_F(CheatUnlockMenusTest, LevelSelectLetsShiftNewLeaveForThePicker) {
    struct SCase {
        bool levelSelect;
        bool shift;
        int32_t result;
        bool picker;
    };
    const SCase cases[] = {{false, true, 0, false}, {true, false, 0, false}, {true, true, 1, true}};
    for (const SCase& c : cases) {
        cheatUnlockMask = 0;
        if (c.levelSelect) {
            setMenuPage(kPageCheats);
            typeOnEntryPage(code(kStoredTextCheatMenuLevelSelect));
            ASSERT_NE(cheatUnlockMask & (1u << 8), 0u);
        }
        EXPECT_EQ(chooseNew(c.shift), c.result) << c.levelSelect << c.shift;
        // An empty mission name is the front end's sign to let the player pick one.
        EXPECT_EQ(newGameMission[0] == '\0', c.picker) << c.levelSelect << c.shift;
        EXPECT_EQ(menuPage == kPageNewGame, !c.picker) << c.levelSelect << c.shift;
    }
}

}  // namespace
