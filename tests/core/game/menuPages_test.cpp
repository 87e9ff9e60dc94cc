// The menu pages: their translated rows and commands, values, key list, save slots and sound rows.
#include "tests/core/game/MenuFixture.h"

#include "TestSounds.h"
#include "core/actors/mission.h"
#include "sound/sndmain.h"
#include "wincore/savegame.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Order is kept, so entry i of the result still belongs to command i of the same case. A key that
// appears twice gives two entries.
std::vector<std::string> translatedAll(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        out.push_back(translated(key));
    }
    return out;
}

// A hero whose deathState() the test can set. It stays 0 here, the value the pause cases use for a
// living heroine.
class CHero : public CCharacter {
public:
    int32_t state = 0;
    int32_t deathState() override { return state; }
};

// A page id and the state it is built in, to its title, labels and commands.
struct SPageCase {
    const char* name;
    int32_t page;
    // Runs after the globals are reset and before setMenuPage, because the page picks its rows
    // from the globals when it is set.
    std::function<void()> state;
    std::string title;
    std::vector<std::string> labels;
    // Parallel to labels: entry i is the command of row i, so a new row needs an entry in both
    // lists at the same place.
    std::vector<int32_t> commands;
};

TEST_F(MenuTest, EachPageShowsItsTranslatedRowsAndCommands) {
    // Static so that the lambdas without captures can name it, and so that the pointer put into
    // gHeroes[0] stays valid beyond this function.
    static CHero hero;
    const std::vector<SPageCase> cases = {
        {"title", kPageTitle, [] {}, "", translatedAll({"New", "Load", "Options", "Quit"}), {2, 19, 31, 26}},
        {"new game, act mask 3", kPageNewGame, [] { actUnlockMask = 3; }, translated("New Game"),
         translatedAll({"Training", "Act 1 - Louisiana"}), {5, 6}},
        {"new game, act mask 15", kPageNewGame, [] { actUnlockMask = 15; }, translated("New Game"),
         translatedAll({"Training", "Act 1 - Louisiana", "Act 2 - Argentina", "Act 3 - Germany"}), {5, 6, 7, 8}},
        {"difficulty", kPageDifficulty, [] {}, translated("Choose difficulty level"),
         translatedAll({"Easy", "Normal", "Hard"}), {14, 15, 16}},
        {"page without contents", 44, [] {}, translated("Warning!"),
         translatedAll({"You will not be able to save your game"}), {339}},
        {"pause in a cinematic", kPagePause,
         [] {
             // Compared with the next case, the same mission in a cinematic gains the skip row and
             // loses the target list and save rows.
             gGame->letterboxMode = 1;
             gHeroes[0] = &hero;
             std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "ar_gh_slave");
         },
         translated("Pause"),
         translatedAll({"Skip scene", "Resume", "Quit", "Restart level", "Load", "Options", "Cheats"}),
         {39, 40, 25, 24, 19, 31, 33}},
        {"pause in act 2 with the heroine alive", kPagePause,
         [] {
             gHeroes[0] = &hero;
             // A name with a folder, capitals and an extension must still give the target list
             // row, command 42.
             std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "world\\AR_gh_slave.msn");
         },
         translated("Pause"),
         translatedAll({"Resume", "Target List", "Quit", "Restart level", "Load", "Save", "Options", "Cheats"}),
         {40, 42, 25, 24, 19, 27, 31, 33}},
        {"pause in the church and without heroine", kPagePause,
         [] { std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_church"); }, translated("Pause"),
         translatedAll({"Resume", "Quit", "Restart level", "Load", "Options"}), {40, 25, 24, 19, 31}},
        {"game over", kPageGameOver, [] {}, translated("Game Over"), translatedAll({"Continue", "Quit", "Load"}),
         {23, 26, 19}},
        {"quit", kPageQuit, [] {}, translated("Quit game?"), translatedAll({"Yes", "No"}), {26, 1}},
        {"save prompt without a last save", kPageSavePrompt, [] {}, translated("Save Game?"),
         translatedAll({"Save game", "Don't save game"}), {29, 1}},
        {"save prompt with a last save", kPageSavePrompt, [] { std::snprintf(lastSaveName, 16, "GAME0001.SAV"); },
         translated("Save Game?"), translatedAll({"Quick save", "Save game", "Don't save game"}), {30, 29, 1}},
        {"options in the front end", kPageOptions, [] {}, translated("Options"),
         translatedAll({"Control Options", "Sound Options", "Brightness", "Enter Cheat"}), {77, 146, 152, 34}},
        {"options in a mission", kPageOptions, [] { menuInGameFlag = 1; }, translated("Options"),
         translatedAll({"Control Options", "Sound Options", "Brightness"}), {77, 146, 152}},
        {"controls with the keyboard", kPageControls, [] { gGame->gameControl = 0; }, translated("Control Options"),
         translatedAll({"Controls", "Customize keys", "Look up/down style", "Mouse X sensitivity",
                        "Mouse Y sensitivity", "Always Run", "Look up/down autocenter", "Restore default controls"}),
         {78, 75, 79, 141, 142, 347, 81, 82}},
        {"controls with the pad", kPageControls, [] { gGame->gameControl = 1; }, translated("Control Options"),
         translatedAll({"Controls", "Customize gamepad controls", "Calibrate gamepad", "Look up/down speed",
                        "Turn left/right speed", "Look up/down autocenter", "Restore default controls"}),
         {78, 76, 143, 142, 141, 81, 82}},
        {"message", kPageMessage, [] { std::snprintf(menuPromptText, kMenuPromptSize, "%s", "Bad %s %n"); },
         translated("Warning"), {"OK"}, {1}},
        {"code result refused", kPageCodeResult,
         [] {
             // With the code refused, the prompt text itself becomes the title, and the rows offer
             // another try or the way back.
             cheatAccepted = 0;
             std::snprintf(menuPromptText, kMenuPromptSize, "%s", "Cheat Invalid");
         },
         "Cheat Invalid", {"Try again", "Back"}, {37, 36}},
        {"cheats with all bits and debug rows", kPageCheats,
         [] {
             // All nine low bits are set, yet just five cheat rows follow "Enter cheat code". The
             // six debug rows after them have untranslated labels.
             cheatUnlockMask = 0x1FF;
             gGame->debugEnabled = 1;
             gGame->debugDisplayMode = 3;
         },
         translated("Cheats"),
         {translated("Enter cheat code"), translated("God mode"), translated("Time factor"), translated("Enemies"),
          translated("Brelly mode"), translated("Gratuitous dismemberment"), "Debug mode", "Show collision",
          "Show triggers", "Show Safe Area", "Motion debug", "Collision geometry"},
         {34, 329, 330, 331, 337, 336, 325, 326, 327, 335, 338, 328}},
    };
    for (const SPageCase& c : cases) {
        // The cases share process-wide globals, so all that an earlier case may have set is put
        // back first. The mission name, hero and last save name are cleared by hand, and c.state()
        // comes last so that its values win.
        resetMenuState();
        *gGame = savedGame;
        gHeroes[0] = nullptr;
        gMission.rootName[0] = '\0';
        lastSaveName[0] = '\0';
        c.state();
        setMenuPage(c.page);
        EXPECT_EQ(std::string(menuTitle), c.title) << c.name;
        EXPECT_THAT(labels(), ElementsAreArray(c.labels)) << c.name;
        EXPECT_THAT(commands(), ElementsAreArray(c.commands)) << c.name;
        // Goes to page 0 before the next case changes the globals, so that no case starts from the
        // page of the one before.
        setMenuPage(0);
    }
    // The loop clears the mission name only at the start of a case. This leaves it empty for the
    // tests that follow.
    gMission.rootName[0] = '\0';
}

// The row numbers used here are those of the keyboard form of the controls page: row 2 is the look
// style, rows 3 and 4 the mouse X and Y sensitivities. The page must therefore be built with
// gameControl 0.
TEST_F(MenuTest, ValuesOfThePagesFollowTheSettings) {
    gGame->mouseSensitivityX = 1.0f;
    gGame->mouseSensitivityY = 5.0f;
    gGame->invertAxis[3] = 1;
    setMenuPage(kPageControls);
    EXPECT_FLOAT_EQ(menuItems[3].position, 0.5f) << "a sensitivity of 1.0 sits in the middle";
    EXPECT_FLOAT_EQ(menuItems[4].position, 1.0f);
    EXPECT_EQ(menuItems[2].choice, 1);
    EXPECT_STREQ(menuItems[2].choiceLabel[0], translated("Aviation").c_str());

    // Bit 1 alone unlocks the time factor, which lands in row 1 because "Enter cheat code" takes
    // row 0.
    cheatUnlockMask = 2;
    gGame->timeScale = 1.25f;
    setMenuPage(kPageCheats);
    // 1.25 lies exactly halfway between 1.2 and 1.3, and the row shows the lower one.
    EXPECT_STREQ(menuItems[1].valueText, "1.2");
    EXPECT_EQ(menuItems[1].kind, kMenuItemKindStepper);
}

TEST_F(MenuTest, TheKeyListNamesBothBindingsOfEachControl) {
    gGame->keyButton[0] = 30;
    gGame->alternateKeyButton[0] = 48;
    setMenuPage(kPageKeyList);
    // Nine rows for controls 16 to 24, then thirteen more that begin with control 0. Row 9 is
    // therefore the one that shows keyButton[0] and alternateKeyButton[0]. The commands fit the
    // control numbers: 84 for control 0 and 84 + 16 = 100 for control 16.
    ASSERT_EQ(menuItemCount, 9 + 13);
    EXPECT_EQ(menuItems[0].command, 100) << "controls 16 to 24 come first";
    EXPECT_EQ(menuItems[9].command, 84);
    const std::string first = getKeyName(30);
    const std::string second = getKeyName(48);
    EXPECT_EQ(std::string(menuItems[9].valueText), first + " / " + second);
    setMenuPage(kPagePadList);
    // The pad page puts its four axis rows first, so row 4 is the first of the other thirteen.
    ASSERT_EQ(menuItemCount, 4 + 13);
    EXPECT_STREQ(menuItems[0].label, translated("Move forward/back").c_str());
    EXPECT_STREQ(menuItems[0].valueText, gGame->getPadAxisName(gGame->gamepadAxis[0]));
    EXPECT_EQ(menuItems[4].command, 110);
}

// Writes a save through the storage with its description.
void writeSave(const std::string& name, const std::string& description) {
    SSaveGameEntry entry;
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", name.c_str());
    std::snprintf(entry.description, sizeof entry.description, "%s", description.c_str());
    entry.dataSize = 64;
    // The size given in dataSize must match the 64 bytes passed here. The temporary string lives
    // until the call returns, which is long enough for the write. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, std::string(64, 'x').data()), kStorageOk);
}

// Four entries out of time order, each with another form of description, go straight into
// addSaveSlotRows without touching the disk. The second half feeds it buffers without a
// terminator.
TEST_F(MenuTest, SlotRowsReadPlayTimeAndLabelNewestFirst) {
    SSaveGameEntry entries[4] = {};
    const auto fill = [](SSaveGameEntry& e, const char* name, const char* text, const uint32_t time) {
        std::snprintf(e.fileName, sizeof e.fileName, "%s", name);
        std::snprintf(e.description, sizeof e.description, "%s", text);
        // 0x90000000 does not fit a signed 32-bit value and is stored as a negative number.
        // Reading it back as signed would sort the newest save last and give it a date before
        // 1970.
        e.fileTime = static_cast<int32_t>(time);
    };
    // The time prefix is taken off and the trailing colons and blanks are dropped, which leaves
    // "la_church" as the label.
    fill(entries[0], "GAME0001.SAV", "1:2:3 la_church ::  ", 1000);
    fill(entries[1], "GAME0002.SAV", "99999999999:0:0 big", 3000);
    fill(entries[2], "GAME0003.SAV", "no time here", 2000);
    fill(entries[3], "GAME0004.SAV", "0:0:1 after 2038", 0x90000000u);
    menuItemCount = 0;
    // The rows are added from menuItemCount on, hence the reset to 0 above. The third argument
    // puts the new-save row first, and the later call with false gets none.
    addSaveSlotRows(entries, 4, true, false);
    EXPECT_THAT(labels(), ElementsAre(translated("(New save game)"), "after 2038", "big", "no time here", "la_church"));
    // The commands follow the position in the list and not the file: 197 for row 0, then one more
    // for each row.
    EXPECT_THAT(commands(), ElementsAre(197, 198, 199, 200, 201));
    // 1 * 3600 + 2 * 60 + 3 = 3723. The oldest entry, time 1000, is in the last row.
    EXPECT_EQ(menuItems[4].playSeconds, 3723) << "1:02:03";
    EXPECT_EQ(menuItems[2].playSeconds, INT32_MAX) << "an hour count too large is held";
    EXPECT_EQ(menuItems[1].saveTime, int64_t{0x90000000}) << "dates past 2038 stay positive";
    EXPECT_EQ(menuItems[0].saveTime, 0);
    // saveSlotNames runs parallel to the rows. The new-save row has no file yet, so its name is
    // empty.
    EXPECT_STREQ(saveSlotNames[0], "");
    EXPECT_STREQ(saveSlotNames[4], "GAME0001.SAV");

    // An unterminated description and name: the description is cut, the entry without a name left out.
    SSaveGameEntry bad[2] = {};
    std::memset(bad[0].description, 'D', sizeof bad[0].description);
    std::snprintf(bad[0].fileName, sizeof bad[0].fileName, "%s", "GAME0009.SAV");
    std::memset(bad[1].fileName, 'N', sizeof bad[1].fileName);
    menuItemCount = 0;
    addSaveSlotRows(bad, 2, false, false);
    ASSERT_EQ(menuItemCount, 1);
    // The label is filled up to its last byte, which holds the terminator.
    EXPECT_EQ(std::strlen(menuItems[0].label), sizeof menuItems[0].label - 1);
}

TEST_F(MenuTest, SlotListsSelectTheLastSaveAndOfferANewSaveBelowAFullList) {
    writeSave("GAME0001.SAV", "0:1:0 first");
    writeSave("GAME0002.SAV", "0:2:0 second");
    lastSaveDevice = kSaveDeviceDisk;
    // Device and name together identify the last save. It is set to the second file so that a
    // selection left at a fixed row has less chance of passing.
    std::snprintf(lastSaveName, sizeof lastSaveName, "%s", "GAME0002.SAV");
    gGame->chosenStorageDevice = kSaveDeviceDisk;
    setMenuPage(kPageLoadList);
    EXPECT_STREQ(menuTitle, translated("Load Game - Select Save Game").c_str());
    ASSERT_EQ(menuItemCount, 2);
    EXPECT_STREQ(saveSlotNames[menuSelection], "GAME0002.SAV") << "the last save is selected";
    setMenuPage(kPageSaveList);
    // The two saves and the new-save row above them.
    ASSERT_EQ(menuItemCount, 3);
    EXPECT_STREQ(menuItems[0].label, translated("(New save game)").c_str());

    std::vector<SSaveGameEntry> full(kMenuSlotCount);
    for (int32_t i = 0; i < kMenuSlotCount; ++i) {
        std::snprintf(full[i].fileName, sizeof full[i].fileName, "GAME%04X.SAV", i);
        std::snprintf(full[i].description, sizeof full[i].description, "0:0:%d s%d", i, i);
    }
    menuItemCount = 0;
    addSaveSlotRows(full.data(), kMenuSlotCount, true, false);
    EXPECT_EQ(menuItemCount, kMenuSlotCount) << "a full list has no new-save row";
    // With no new-save row, the first save itself takes command 197.
    EXPECT_EQ(menuItems[0].command, 197);
}

TEST_F(MenuTest, AnEmptyLoadListSaysSoAndAnUnknownDeviceLeavesThePage) {
    // callMenu opens a page on top of the current one and returnFromMenu goes back to it, so the
    // pause page set here is where both visits must end.
    setMenuPage(kPagePause);
    gGame->chosenStorageDevice = kSaveDeviceDisk;
    callMenu(kPageLoadList);
    EXPECT_THAT(labels(), ElementsAre(translated("No save games found")));
    // The message row has command 196, one below the first slot's 197, so it cannot be taken for a
    // slot.
    EXPECT_THAT(commands(), ElementsAre(196));
    returnFromMenu();
    gGame->chosenStorageDevice = 5;
    callMenu(kPageLoadList);
    EXPECT_EQ(menuPage, kPagePause) << "an unknown device leaves without a message";
}

}  // namespace

namespace {

// The provider holds plain function pointers that cannot carry state, so the list they report has
// to be a global. Each case fills it again.
std::vector<SoundDeviceInfo> gMenuDevices;
CRecordingSoundDevice gMenuDevice;

// An index outside the list, negative ones included, returns 0 and leaves info untouched. A valid
// one fills info and returns 1.
int32_t menuDeviceInfo(const int32_t index, SoundDeviceInfo* const info) {
    if (index < 0 || index >= static_cast<int32_t>(gMenuDevices.size())) {
        return 0;
    }
    *info = gMenuDevices[index];
    return 1;
}

// Every index opens the same object, so the level set on gMenuDevice before the open is the one in
// force afterwards.
SoundDevice* openMenuDevice(int32_t) {
    return &gMenuDevice;
}

const SoundDeviceProvider kMenuDevices = {menuDeviceInfo, openMenuDevice};

// The sound rows follow the output devices the engine reports and their mixing capability.
TEST_F(MenuTest, SoundRowsFollowTheDeviceAndItsMixing) {
    struct SCase {
        const char* name;
        int32_t devices;
        // Used both for the device's reported mixing level and for enableHwSoundMixing: 0 is
        // software mixing, 1 hardware voices, 2 hardware 3D voices.
        int32_t capability;
        int32_t muted;
        std::vector<int32_t> commands;
    };
    const SCase cases[] = {
        {"no device", 0, 0, 0, {153}},
        {"muted", 1, 0, 1, {147}},
        {"software mixing", 1, 0, 0, {147, 153, 155, 156}},
        {"hardware voices", 1, 1, 0, {147, 153}},
        {"hardware 3D voices", 1, 2, 0, {147, 153, 154}},
    };
    for (const SCase& c : cases) {
        gMenuDevices.clear();
        for (int32_t i = 0; i < c.devices; ++i) {
            SoundDeviceInfo info{};
            std::snprintf(info.name, sizeof info.name, "%s", "Speakers");
            info.kind = 1;
            info.hwMixingLevel = c.capability;
            gMenuDevices.push_back(info);
        }
        gMenuDevice.level = c.capability;
        setSoundDeviceProvider(&kMenuDevices);
        enableHwSoundMixing(c.capability);
        // The case without a device has nothing to select or open, and its page is left with
        // command 153 alone.
        if (c.devices > 0) {
            selectSoundDevice(0);
            openSoundDevice();
        }
        // Must come before setMenuPage, since the rows are chosen when the page is set. It is
        // undone below before the device closes, so the next case starts with sound on.
        setSoundMute(c.muted);
        setMenuPage(kPageSound);
        EXPECT_THAT(commands(), ElementsAreArray(c.commands)) << c.name;
        setMenuPage(0);
        setSoundMute(0);
        closeSoundDevice();
    }
    // Takes the test's provider away again, so that later tests do not see the fake devices.
    setSoundDeviceProvider(nullptr);
    enableHwSoundMixing(1);
}

}  // namespace
