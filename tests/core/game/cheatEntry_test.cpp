// The code entry page: typing, replies, unlocked codes and what the codes set.
#include "tests/core/game/MenuFixture.h"

#include "InputDriver.h"
#include "core/actors/event.h"
#include "core/game/remapping.h"
#include "platform/events.h"
#include "support/storedtexts.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

#include <initializer_list>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Drives the menus' code entry page and checks what each entered text does. enter() opens the
// page, types one letter a frame and confirms; the page's command then judges the text held in
// menuTypedText and menuTypedLength. Its answer appears in menuPromptText, cheatAccepted and
// cheatUnlockMask, and some texts also change the heroine's health or the game's flags. A table
// covers the replies, and the single tests after it cover the unlocked rows, a missing heroine and
// the editing of the text.
constexpr int32_t kEnter = 28;
// Nine bits: 0 to 7 belong to the rows of the cheats page and bit 8 to level select.
constexpr uint32_t kEveryBit = 0x1FF;

const std::vector<std::string>& entryMessageKeys() {
    static const std::vector<std::string> keys = {
        "Cheat unlocked!", "Cheat already unlocked", "Game unlocked!", "Have a nice day!", "Try again later",
        "Secret Louisiana level unlocked", "Level select enabled", "Cheat Invalid",
    };
    return keys;
}

class CHeroine : public CCharacter {};

// The code entry page with its own command (the menus' fixture puts a recorder in its place) and
// a heroine of 50 of 60 hit points.
class CheatEntryTest : public MenuTest {
protected:
    void SetUp() override {
        // Must come first, since it installs the recorder that the next line replaces.
        MenuTest::SetUp();
        gMenuServices.runCheatEntryCommand = runCheatEntryCommand;
        std::vector<SMessageListEntry> entries;
        for (const std::vector<std::string>* keys : {&menuMessageKeys(), &entryMessageKeys()}) {
            for (const std::string& key : *keys) {
                entries.push_back({key, translated(key)});
            }
        }
        // The list is replaced as a whole, so the new file has to carry the menus' own keys as
        // well as the replies; otherwise the page labels would lose their texts.
        freeMessages();
        folder.write("msglist.txt", messageList(entries));
        loadMessages("msglist.txt");
        *gEventList = CEventList();
        // Only 10 below the maximum, so a small gain (to 55) and one that reaches the limit (60)
        // give different results.
        heroine.hitPoints = 50.0f;
        heroine.maxHitPoints = 60.0f;
        gHeroes[0] = &heroine;
    }
    void TearDown() override {
        *gEventList = CEventList();
        MenuTest::TearDown();
    }

    static std::string code(const EStoredText which) {
        const CDecipheredText text(which);
        return text.text();
    }

    // The page entered anew, the letters typed one a frame through the platform's events, then
    // Enter.
    static void enter(const std::string& text) {
        // Entering the page empties the text, so several enter() calls in one test do not run
        // together.
        setMenuPage(kPageCodeEntry);
        for (const char c : text) {
            plat::events::inject(InputDriver::typed(static_cast<unsigned char>(c)));
            // The pump moves the event into the typed queue and the menu frame then takes one
            // letter from it, so the order of the two calls matters.
            pumpMessages();
            handleMenuFrame();
        }
        confirm();
    }
    static void confirm() {
        for (const plat::events::Event& event : InputDriver::press(kEnter)) {
            plat::events::inject(event);
        }
        pumpMessages();
        handleMenuFrame();
    }

    CHeroine heroine;
};

// One entered text and the state expected after it. accepted is 1 for known codes, even one
// unlocked before, and 0 for the phrases and word rules, although those may change health.
struct SEntryCase {
    const char* name;
    std::string text;
    uint32_t maskBefore;
    std::string reply;
    int32_t accepted;
    uint32_t maskAfter;
    float health;
};

class CheatEntryReplyTest : public CheatEntryTest, public ::testing::WithParamInterface<SEntryCase> {};

TEST_P(CheatEntryReplyTest, RepliesOnTheResultPage) {
    const SEntryCase& c = GetParam();
    cheatUnlockMask = c.maskBefore;
    // Starts at the opposite of the expected value, so the page has to write it in either case.
    cheatAccepted = 1 - c.accepted;
    enter(c.text);
    EXPECT_EQ(menuPage, kPageCodeResult);
    EXPECT_EQ(menuPromptText, c.reply);
    // The title field is shorter than the prompt: it keeps at most kMenuTitleSize - 1 characters
    // and the terminator.
    EXPECT_EQ(std::string(menuTitle), c.reply.substr(0, kMenuTitleSize - 1));
    EXPECT_EQ(cheatAccepted, c.accepted);
    EXPECT_EQ(cheatUnlockMask, c.maskAfter);
    EXPECT_EQ(heroine.hitPoints, c.health);
}

// Does the same as the fixture's code(), which is protected and so out of reach for the table
// below.
std::string stored(const EStoredText which) {
    const CDecipheredText text(which);
    return text.text();
}

// Masks only gain bits: 1 with the last row's 0x80 gives 0x81, and 4 with 0x100 gives 0x104. A
// reply with "~" has come through the message list; the others are shown as they are. The word
// rules need one known name and one kind of sentiment, so two names, mixed sentiments or a bare
// name are invalid. Praise raises the 50 hit points to 55 or 60, and an insult leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheatEntryReplyTest,
    ::testing::Values(
        SEntryCase{"FirstRowCode", stored(kStoredTextCheatMenuGodMode), 0, "~Cheat unlocked!", 1, 1, 50.0f},
        SEntryCase{"LastRowCode", stored(kStoredTextCheatMenuDismember), 1, "~Cheat unlocked!", 1, 0x81, 50.0f},
        SEntryCase{"RowCodeAgain", stored(kStoredTextCheatMenuBloodlust), 0x10, "~Cheat already unlocked", 1, 0x10,
                   50.0f},
        SEntryCase{"MasterCode", stored(kStoredTextCheatMenuMaster), 0, "~Game unlocked!", 1, kEveryBit, 50.0f},
        SEntryCase{"LevelSelect", stored(kStoredTextCheatMenuLevelSelect), 4, "~Level select enabled", 1, 0x104,
                   50.0f},
        SEntryCase{"Phrase", "XYZZY", 0, "Nothing happens.", 0, 0, 50.0f},
        SEntryCase{"PhraseInsideMoreIsNoPhrase", "XYZZYX", 0, "~Cheat Invalid", 0, 0, 50.0f},
        SEntryCase{"Uvula", "MYUVULAHURTS", 0, "Do you even know what a uvula is?", 0, 0, 50.0f},
        SEntryCase{"PraiseHealsUpToTheMaximum", "VELTMOORRULES", 0, "Yeah, we think so, too!", 0, 0, 60.0f},
        SEntryCase{"PraiseOfTheForerunner", "QUELLORNISGOOD", 0, "We loved that game!", 0, 0, 55.0f},
        SEntryCase{"PraiseOfAStudio", "VYXSOFTISKILLER", 0, "Hey, thanks!", 0, 0, 60.0f},
        SEntryCase{"InsultHurtsButLeavesOne", "VELTMOORISLAME", 0, "You're a dork.", 0, 0, 1.0f},
        SEntryCase{"InsultOfTheEmployer", "MOORLIGHTISLAZY", 0, "Don't insult your employer!", 0, 0, 1.0f},
        SEntryCase{"InsultOfTheHeroine", "KESSADIE", 0, "What's wrong with you?", 0, 0, 1.0f},
        SEntryCase{"BothSentimentsAreNone", "KESSAISCOOLBUTLAME", 0, "~Cheat Invalid", 0, 0, 50.0f},
        SEntryCase{"TwoNamesAreNone", "VELTMOORQUELLORNRULES", 0, "~Cheat Invalid", 0, 0, 50.0f},
        SEntryCase{"ANameWithoutSentiment", "BRASKWORKS", 0, "~Cheat Invalid", 0, 0, 50.0f},
        SEntryCase{"Nothing", "", 0, "~Cheat Invalid", 0, 0, 50.0f}),
    [](const ::testing::TestParamInfo<SEntryCase>& info) { return std::string(info.param.name); });

TEST_F(CheatEntryTest, UnlockedCodesAddTheirRowsToTheCheatsPage) {
    enter(code(kStoredTextCheatMenuGodMode));
    enter(code(kStoredTextCheatMenuFreeze));
    setMenuPage(kPageCheats);
    EXPECT_THAT(labels(), ::testing::ElementsAre(translated("Enter cheat code"), translated("God mode"),
                                                 translated("Enemies")));
    enter(code(kStoredTextCheatMenuMaster));
    EXPECT_EQ(gGame->debugEnabled, 1);
    // The rows are built when the page is set, so it has to be set again to show what the master
    // code added.
    setMenuPage(kPageCheats);
    EXPECT_THAT(labels(), Contains("Debug mode")) << "the master code adds the debug rows";
}

TEST_F(CheatEntryTest, TheNiceDayCodeNeedsTheHeroine) {
    gGame->godMode = 1;
    enter(code(kStoredTextCheatMenuNiceDay));
    EXPECT_STREQ(menuPromptText, translated("Have a nice day!").c_str());
    EXPECT_EQ(cheatAccepted, 1);
    EXPECT_EQ(gGame->godMode, 0);
    EXPECT_EQ(heroine.hitPoints, 1.0f);
    ASSERT_FALSE(sounds.plays.empty());
    EXPECT_THAT(sounds.plays, Contains(HasSubstr("Kessa-hurt_??.wav")));

    gHeroes[0] = nullptr;
    // The first half cleared this flag; set again, it shows that the code changes nothing when
    // there is no heroine to hurt.
    gGame->godMode = 1;
    cheatAccepted = 0;
    enter(code(kStoredTextCheatMenuNiceDay));
    EXPECT_STREQ(menuPromptText, translated("Try again later").c_str());
    EXPECT_EQ(cheatAccepted, 1) << "still accepted";
    EXPECT_EQ(gGame->godMode, 1);
}

TEST_F(CheatEntryTest, WordRulesLeaveHealthAloneWithoutAHeroine) {
    gHeroes[0] = nullptr;
    enter("VELTMOORISLAME");
    EXPECT_STREQ(menuPromptText, "You're a dork.");
    // The reply still comes, but this object is no longer in the slot and keeps its 50 points
    // instead of dropping to 1.
    EXPECT_EQ(heroine.hitPoints, 50.0f);
}

TEST_F(CheatEntryTest, TheSecretLevelCodeSetsItsFlagAndTheGameFlag) {
    enter(code(kStoredTextCheatMenuSecretLevel));
    EXPECT_STREQ(menuPromptText, translated("Secret Louisiana level unlocked").c_str());
    EXPECT_EQ(cheatAccepted, 1);
    EXPECT_EQ(gGame->secretLevelsUnlocked, 1);
    // SetUp emptied the event list, so this flag can only come from the code just entered.
    EXPECT_TRUE(gEventList->testCondition("tazrelo"));
}

TEST_F(CheatEntryTest, TryAgainKeepsTheTextAndErasingDropsTheLastLetter) {
    enter(code(kStoredTextCheatMenuWeapons) + "Q");
    EXPECT_STREQ(menuPromptText, translated("Cheat Invalid").c_str());
    // The next key press runs this first item, so the test stops here if it is another command.
    ASSERT_EQ(menuItems[0].command, 37);
    pressAndRun(kEnter);  // Try again
    EXPECT_EQ(menuPage, kPageCodeEntry);
    EXPECT_EQ(menuTypedText, code(kStoredTextCheatMenuWeapons) + "Q");
    // Character 8 is backspace; it removes the extra Q and leaves a valid code.
    plat::events::inject(InputDriver::typed(8));
    pumpMessages();
    handleMenuFrame();
    EXPECT_EQ(menuTypedText, code(kStoredTextCheatMenuWeapons));
    // Not enter(), which would open the page anew and lose the kept text.
    confirm();
    EXPECT_STREQ(menuPromptText, translated("Cheat unlocked!").c_str());
    EXPECT_EQ(cheatUnlockMask, 1u << 5);
}

TEST_F(CheatEntryTest, DecreaseAndEraseStopAtAnEmptyText) {
    setMenuPage(kPageCodeEntry);
    std::snprintf(menuTypedText, sizeof menuTypedText, "%s", "AB");
    menuTypedLength = 2;
    // Two letters and three removals: the length goes 2, 1, 0 and must then stay at 0 rather than
    // turn negative.
    for (const int32_t action : {kMenuActionDecrease, kMenuActionErase, kMenuActionDecrease}) {
        runCheatEntryCommand(action);
    }
    EXPECT_EQ(menuTypedLength, 0);
    EXPECT_STREQ(menuTypedText, "");
    EXPECT_EQ(menuPage, kPageCodeEntry);
}

TEST_F(CheatEntryTest, OnlyTheCountedLettersAreChecked) {
    setMenuPage(kPageCodeEntry);
    const std::string levelSelect = code(kStoredTextCheatMenuLevelSelect);
    // The three letters behind the code are outside the counted length and must not spoil the
    // match.
    std::snprintf(menuTypedText, sizeof menuTypedText, "%sXYZ", levelSelect.c_str());
    menuTypedLength = static_cast<int32_t>(levelSelect.size());
    runCheatEntryCommand(kMenuActionChoose);
    EXPECT_STREQ(menuPromptText, translated("Level select enabled").c_str());
    menuTypedLength = 500;
    setMenuPage(kPageCodeEntry);
    // Set again because entering the page resets the length.
    menuTypedLength = 500;
    runCheatEntryCommand(kMenuActionLetter);
    EXPECT_EQ(menuTypedLength, kMenuTypedSize - 1) << "a length beyond the field is held to it";
}

TEST_F(CheatEntryTest, LettersTypedFasterThanFramesAreAllKeptAndEnteringEmptiesTheQueue) {
    // Letters waiting from before the page was entered are dropped with the page's entry.
    plat::events::inject(InputDriver::typed('Q'));
    // The letter must already be in the queue when the page is entered, or there would be nothing
    // for the entry to drop.
    pumpMessages();
    setMenuPage(kPageCodeEntry);
    handleMenuFrame();
    EXPECT_STREQ(menuTypedText, "");
    // Three letters arrive within one frame; each later frame takes the next one.
    for (const char c : std::string("ABC")) {
        plat::events::inject(InputDriver::typed(static_cast<unsigned char>(c)));
    }
    // One pump queues all three letters, yet each frame takes just one, so three frames are
    // needed.
    pumpMessages();
    for (int32_t frame = 0; frame < 3; ++frame) {
        handleMenuFrame();
    }
    EXPECT_STREQ(menuTypedText, "ABC");
    EXPECT_EQ(menuTypedLength, 3);
}

}  // namespace
