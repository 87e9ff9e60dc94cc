// The menus' commands: new games, leaving, options, the key list, saving, loading and the pad.
#include "tests/core/game/MenuFixture.h"

#include "HeroineGameFolder.h"
#include "InputDriver.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/frontEnd.h"
#include "core/world/set.h"
#include "engine/scratch.h"
#include "platform/joystick.h"
#include "sound/sndmain.h"
#include "tests/core/game/SaveRecordCheck.h"
#include "wincore/CWindow.h"
#include "wincore/savegame.h"
#include "wincore/winrun.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>

using ::testing::ElementsAre;

namespace {

// Keyboard scan codes, in the form that both the key source and the injected platform events take.
constexpr int32_t kEsc = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kUp = 72;
constexpr int32_t kDown = 80;
constexpr int32_t kLeft = 75;
constexpr int32_t kRight = 77;

class CHero : public CCharacter {
public:
    int32_t state = 0;
    int32_t deathState() override { return state; }
};

// Selects the row of the command, then presses the key; the frame's result.
int32_t runRow(const int32_t command, const int32_t key = kEnter) {
    for (int32_t i = 0; i < menuItemCount; ++i) {
        if (menuItems[i].command == command) {
            menuSelection = i;
            gKeySource->pressKey(key);
            return handleMenuFrame();
        }
    }
    ADD_FAILURE() << "no row with command " << command << " on page " << menuPage;
    return -1;
}

TEST_F(MenuTest, TheFrontEndGoesFromTheTitleThroughAnActAndADifficultyToANewGame) {
    setMenuPage(kPageTitle);
    EXPECT_EQ(pressAndRun(kEnter), 0) << "New";
    EXPECT_EQ(menuPage, kPageNewGame);
    EXPECT_EQ(pressAndRun(kDown), 0);
    // Differs from the difficulty chosen later, so the page opening on row 2 and the final value 1
    // each prove something.
    gGame->difficulty = 2;
    EXPECT_EQ(pressAndRun(kEnter), 0);
    EXPECT_EQ(menuPage, kPageDifficulty);
    EXPECT_EQ(menuSelection, 2) << "the current difficulty is selected";
    EXPECT_STREQ(newGameMission, "la_church.msn");
    EXPECT_EQ(pressAndRun(kUp), 0) << "up to Normal";
    // Frame results tell the caller what to do next: 0 stays in the menus, and 1 starts a new game
    // with the mission chosen two pages earlier.
    EXPECT_EQ(pressAndRun(kEnter), 1);
    EXPECT_EQ(gGame->difficulty, 1);
}

TEST_F(MenuTest, BackFromTheTitleAsksAndYesLeaves) {
    setMenuPage(kPageTitle);
    EXPECT_EQ(pressAndRun(kEsc), 0);
    EXPECT_EQ(menuPage, kPageQuit);
    // The quit page opens with its leaving row selected, so Enter alone confirms, and 6 is the
    // result for leaving.
    EXPECT_EQ(pressAndRun(kEnter), 6);
}

TEST_F(MenuTest, BackOnThePauseMenuPlaysOnUnlessThePadIsMissing) {
    menuInGameFlag = 1;
    setMenuPage(kPagePause);
    EXPECT_EQ(pressAndRun(kEsc), 2);
    EXPECT_EQ(menuPage, 0);

    gGame->gameControl = 1;
    // A default state stands for a pad that is not connected. As gameControl asks for a pad, Esc
    // must show the message instead of returning 2.
    gControllers[0] = SControllerState{};
    setMenuPage(kPagePause);
    EXPECT_EQ(pressAndRun(kEsc), 0) << "the game stays paused";
    EXPECT_EQ(menuPage, kPageMessage);
    EXPECT_STREQ(menuBody,
                 translated("Can't read the gamepad.  Make sure a gamepad is plugged in and try again.").c_str());
    // The top of the page stack is where closing the message leads, so the player lands on the
    // controls page and can change the device.
    EXPECT_EQ(menuPageStack[menuStackDepth - 1], kPageControls);
}

TEST_F(MenuTest, TheGameOverPageContinuesRestartsOrLeaves) {
    menuInGameFlag = 1;
    setMenuPage(kPageGameOver);
    // Each choice below leaves the page, so the page is set again before the next one.
    EXPECT_EQ(runRow(23), 4);
    setMenuPage(kPageGameOver);
    EXPECT_EQ(pressAndRun(kEsc), 6);
    setMenuPage(kPageGameOver);
    // Gives the same result as the restart row above, so the button chooses the selected row here,
    // while on the pause page it acts like Esc.
    EXPECT_EQ(pressAndRun(kBindingMouseB3), 4) << "the third button chooses on the game-over page";
    setMenuPage(kPagePause);
    EXPECT_EQ(pressAndRun(kBindingMouseB3), 2) << "elsewhere in a mission it closes the menus";
    EXPECT_EQ(menuPage, 0);
}

TEST_F(MenuTest, OptionsChangeTheGameAndLeavingTheControlsWritesTheSettings) {
    // Emptied first, so the alwaysRun line found later can only have been written on leaving the
    // controls.
    folder.write("system/kessa.ini", "");
    setMenuPage(kPageTitle);
    // callMenu stacks the page it leaves, which is why Esc on the controls page returns to the
    // options.
    callMenu(kPageOptions);
    callMenu(kPageControls);
    EXPECT_EQ(runRow(347, kLeft), 0);
    EXPECT_EQ(gGame->alwaysRun, 0);
    gGame->mouseSensitivityX = 1.0f;
    runRow(141, kRight);
    // The slider runs on a logarithmic scale from 0.2 to 5. A sensitivity of 1 is its middle, 0.5;
    // one step right gives 0.55, or about 1.17.
    EXPECT_NEAR(gGame->mouseSensitivityX, std::exp(std::log(0.2f) + 0.55f * (std::log(5.0f) - std::log(0.2f))), 1e-4f);
    runRow(79, kEnter);
    EXPECT_EQ(gGame->invertAxis[3], 0) << "Enter flips the choice";
    EXPECT_EQ(pressAndRun(kEsc), 0);
    EXPECT_EQ(menuPage, kPageOptions);
    const std::string settings = readFile(folder.file("system/kessa.ini"));
    EXPECT_NE(settings.find("alwaysRun=0"), std::string::npos) << settings;
    // Less than a step from the end, so the value must stop exactly at 1; the mirrored case stops
    // at 0.
    gameBrightness = 0.98f;
    runRow(152, kRight);
    EXPECT_EQ(gameBrightness, 1.0f);
    gameBrightness = 0.02f;
    runRow(152, kLeft);
    EXPECT_EQ(gameBrightness, 0.0f);
}

TEST_F(MenuTest, LeavingTheKeyListWarnsOnlyOfUnboundControlsBeforeTwentyTwo) {
    setMenuPage(kPageControls);
    callMenu(kPageKeyList);
    // All three are unbound together, and leaving still goes straight back without a notice.
    for (const int32_t control : {22, 23, 24}) {
        gGame->keyButton[control] = kBindingNone;
    }
    EXPECT_EQ(pressAndRun(kEsc), 0);
    EXPECT_EQ(menuPage, kPageControls) << "turning and walking may stay unbound";
    callMenu(kPageKeyList);
    // The last control that counts, just below the limit: unbinding it as well is what brings up
    // the warning.
    gGame->keyButton[21] = kBindingNone;
    EXPECT_EQ(pressAndRun(kEsc), 0);
    EXPECT_EQ(menuPage, kPageNotice);
    EXPECT_STREQ(menuItems[0].label, translated("Warning!\nSome Actions have been left unmapped.").c_str());
}

TEST_F(MenuTest, TheTimeFactorStepsByATenthBetweenItsEnds) {
    cheatUnlockMask = 2;
    setMenuPage(kPageCheats);
    gGame->timeScale = 1.0f;
    for (const float expected : {1.1f, 1.2f}) {
        runRow(330, kRight);
        EXPECT_NEAR(gGame->timeFactor, expected, 1e-5f);
        // The row steps from timeScale but stores into timeFactor, so the result is copied back to
        // serve as the base of the next step.
        gGame->timeScale = gGame->timeFactor;
    }
    // 3.95 plus a tenth would be 4.05 and is held at 4. Likewise 0.1 less a tenth stays at 0.1
    // instead of reaching zero.
    gGame->timeScale = 3.95f;
    runRow(330, kRight);
    EXPECT_NEAR(gGame->timeFactor, 4.0f, 1e-5f);
    gGame->timeScale = 0.1f;
    runRow(330, kLeft);
    EXPECT_NEAR(gGame->timeFactor, 0.1f, 1e-5f);
}

TEST_F(MenuTest, AnEffectsVolumeAtItsLowestStepGoesSilentOnTheNextDecrease) {
    setSoundMute(0);
    setMenuPage(kPageSound);
    const float saved = getSfxChannelVol(0);
    // About 0.056, the same volume that one step up from silence must give at the end of the test.
    setSfxChannelVol(0, 0.05f * std::pow(10.0f, 0.05f));
    // Replaces the page's rows with a single slider, so the test controls the slider's position
    // and need not know the page's layout.
    menuItemCount = 0;
    addSliderItem(148, "fx", 0.05f, nullptr);
    menuSelection = 0;
    press(kLeft);
    handleMenuFrame();
    EXPECT_EQ(getSfxChannelVol(0), 0.0f);
    press(kRight);
    menuItemCount = 0;
    addSliderItem(148, "fx", 0.0f, nullptr);
    handleMenuFrame();
    EXPECT_NEAR(getSfxChannelVol(0), 0.05f * std::pow(10.0f, 0.05f), 1e-4f) << "one step up from silence";
    // The channel volume is global, so the value found at the start is put back for later tests.
    setSfxChannelVol(0, saved);
}

TEST_F(MenuTest, AChosenSaveLoadsAtOnceInTheFrontEndAndAsksFirstInAMission) {
    SSaveGameEntry entry;
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", "GAME0001.SAV");
    std::snprintf(entry.description, sizeof entry.description, "%s", "0:0:5 one");
    entry.dataSize = 16;
    // A real file on disk fills the list, but its 16 bytes are never decoded: the fixture's
    // services only note which file was asked for.
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, std::string(16, 'x').data()), kStorageOk);
    setMenuPage(kPageTitle);
    EXPECT_EQ(runRow(19), 0);
    EXPECT_EQ(menuPage, kPageLoadList);
    EXPECT_EQ(runRow(197), 5);
    EXPECT_THAT(calls(), ElementsAre("load GAME0001.SAV"));

    // Static, because gHeroes keeps the pointer beyond this function's local scope.
    static CHero hero;
    gHeroes[0] = &hero;
    menuInGameFlag = 1;
    // Forgets the front end's load, so the later checks see the mission's calls alone.
    calls().clear();
    setMenuPage(kPagePause);
    EXPECT_EQ(runRow(19), 0);
    EXPECT_EQ(runRow(197), 0);
    EXPECT_EQ(menuPage, kPageQuitAndLoad);
    // Choosing the save must not load it yet; that waits for the confirming row, which gives 5.
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(runRow(20), 5);
    EXPECT_THAT(calls(), ElementsAre("load GAME0001.SAV"));
}

TEST_F(MenuTest, SavingANewSlotSavesAtOnceAndAnOldOneAsksToOverwrite) {
    SSaveGameEntry entry;
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", "GAME0001.SAV");
    entry.dataSize = 16;
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, std::string(16, 'x').data()), kStorageOk);
    menuInGameFlag = 1;
    setMenuPage(kPagePause);
    callMenu(kPageSavePrompt);
    EXPECT_EQ(runRow(29), 0);
    EXPECT_EQ(runRow(197), 0) << "the new-save row";
    // The empty name after "save" asks for a new file; an overwrite names the existing one.
    EXPECT_THAT(calls(), ElementsAre("save "));
    callMenu(kPageSaveList);
    // The new-save row takes command 197, so the one existing save follows at 198.
    EXPECT_EQ(runRow(198), 0);
    EXPECT_EQ(menuPage, kPageOverwrite);
    EXPECT_EQ(runRow(21), 0);
    EXPECT_THAT(calls(), ElementsAre("save ", "save GAME0001.SAV"));
    // Quick save needs a save to write over, so the name is set before the page is built.
    std::snprintf(lastSaveName, sizeof lastSaveName, "%s", "GAME0001.SAV");
    setMenuPage(kPageSavePrompt);
    EXPECT_EQ(runRow(30), 2) << "quick save resumes play";
}

// The menus with the save games' own load and save behind them, over a running "ar_town".
class MenuSaveGameTest : public MenuTest {
protected:
    // The base class comes first, since it installs the recording services that resetMenuServices
    // then replaces with the default ones.
    void SetUp() override {
        MenuTest::SetUp();
        resetMenuServices();
        std::memcpy(savedRoot, gMission.rootName, sizeof savedRoot);
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "ar_town");
        gGame->chosenStorageDevice = kSaveDeviceDisk;
    }
    // Undoes the steps in reverse: the mission name goes back before the base class clears up.
    void TearDown() override {
        std::memcpy(gMission.rootName, savedRoot, sizeof savedRoot);
        MenuTest::TearDown();
    }

    // The mission-start record of the running mission, as the autosave leaves it.
    static SSaveRecord startRecord() {
        SSaveRecord record;
        std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", "ar_town.msn");
        record.health = 640.25f;
        record.bloodlust = 0.75f;
        record.weaponSelection = 3;
        record.holsterSlots[0] = 4;
        record.holsterSlots[1] = -1;
        record.weaponCount = 2;
        record.weapons[0] = {2, 13, 1};
        record.weapons[1] = {30, 2, 4};
        record.gameFlagCount = 2;
        std::snprintf(record.gameFlags[0], sizeof record.gameFlags[0], "%s", "bridgeDown");
        std::snprintf(record.gameFlags[1], sizeof record.gameFlags[1], "%s", "metTheMentor");
        record.difficulty = 2;
        record.targetCount = 2;
        record.targets[0] = 4;
        record.targets[1] = 30;
        return record;
    }

    // An older save written straight to the storage and dated an hour back.
    void writeOlderSave() const {
        SSaveRecord record = startRecord();
        std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", "la_church.msn");
        std::vector<uint8_t> blob(kSaveBlobSize);
        writeSaveBlob(blob.data(), record);
        SSaveGameEntry entry;
        std::snprintf(entry.description, sizeof entry.description, "%s", "0:01:00 la_church");
        entry.dataSize = kSaveBlobSize;
        ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, blob.data()), kStorageOk);
        const std::filesystem::path path = folder.file(std::string("savegame/") + entry.fileName);
        // Without a clear gap, two saves made within one test could carry the same time and have
        // no certain order.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    }

    char savedRoot[kMissionNameSize] = {};
};

TEST_F(MenuSaveGameTest, APauseMenuSaveListsNewestFirstAndLoadsBackTheSameRecord) {
    writeOlderSave();
    const SSaveRecord start = startRecord();
    gGame->saveRecord = start;
    // 3723 seconds is 1:02:03. It differs from the record's own play time, so the test can tell
    // which of the two is saved.
    gGame->gameplayTime = 3723.0f;
    menuInGameFlag = 1;
    setMenuPage(kPagePause);
    callMenu(kPageSavePrompt);
    EXPECT_EQ(runRow(29), 0);
    ASSERT_EQ(menuPage, kPageSaveList);
    EXPECT_EQ(runRow(197), 0) << "the new-save row";
    EXPECT_EQ(menuPage, kPageSaved) << menuPromptText;
    // Copied, because lastSaveName is cleared before the load to show that loading sets it again.
    const std::string saved = lastSaveName;
    ASSERT_FALSE(saved.empty());

    static CHero hero;
    gHeroes[0] = &hero;
    setMenuPage(kPagePause);
    EXPECT_EQ(runRow(19), 0);
    ASSERT_EQ(menuPage, kPageLoadList);
    EXPECT_THAT(labels(), ElementsAre("ar_town", "la_church")) << "newest first, by the mission in the description";
    EXPECT_EQ(menuItems[0].playSeconds, 3723);
    EXPECT_STREQ(saveSlotNames[0], saved.c_str());

    // Emptied, so a match at the end can only come from the file.
    gGame->savedRecord = SSaveRecord();
    lastSaveName[0] = '\0';
    EXPECT_EQ(runRow(197), 0);
    EXPECT_EQ(menuPage, kPageQuitAndLoad) << "a load over a living heroine asks first";
    EXPECT_EQ(runRow(20), 5);
    EXPECT_EQ(menuPage, 0);
    EXPECT_STREQ(lastSaveName, saved.c_str());
    SSaveRecord expected = start;
    expected.gameplayTime = 3723.0f;  // the save keeps the total play time
    expectSameRecord(gGame->savedRecord, expected);
}

TEST_F(MenuSaveGameTest, NewAndALoadedSaveStartTheirMissionsFromTheFrontEnd) {
    initScratchMemory();
    writeHeroineGameFolder(folder);
    writeHeroineMission(folder, "la_church", "end\n");
    writeHeroineMission(folder, "ar_town", "end\n");
    SSaveRecord record = startRecord();
    // The record takes no weapons into the mission, so starting it does not depend on any weapon's
    // files.
    record.weaponCount = 0;
    std::vector<uint8_t> blob(kSaveBlobSize);
    writeSaveBlob(blob.data(), record);
    SSaveGameEntry entry;
    entry.dataSize = kSaveBlobSize;
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, blob.data()), kStorageOk);
    // Frees the mission before clearing the hero pointers and their count, so the next start does
    // not find heroes of the mission just ended.
    const auto endGame = [] {
        gMission.freeMemory();
        for (CBraskActor*& hero : gHeroes) {
            hero = nullptr;
        }
        gNumHeroes = 0;
    };

    setMenuPage(kPageTitle);
    EXPECT_EQ(pressAndRun(kEnter), 0) << "New";
    EXPECT_EQ(pressAndRun(kDown), 0);
    EXPECT_EQ(pressAndRun(kEnter), 0);
    ASSERT_EQ(pressAndRun(kEnter), 1);
    // A leftover name, put there to show that a new game clears it.
    std::snprintf(lastSaveName, sizeof lastSaveName, "%s", entry.fileName);
    EXPECT_TRUE(runFrontEndCommand(1));
    EXPECT_STREQ(lastMissionFile, "la_church.msn");
    EXPECT_EQ(lastSaveName[0], '\0') << "a new game has no save yet";
    endGame();

    resetMenuState();
    setMenuPage(kPageTitle);
    EXPECT_EQ(runRow(19), 0);
    ASSERT_EQ(runRow(197), 5);
    // Result 5 only says that a save was loaded; this call starts the mission the save names and
    // carries its difficulty over.
    EXPECT_TRUE(runFrontEndCommand(5));
    EXPECT_STREQ(lastMissionFile, "ar_town.msn");
    EXPECT_EQ(gGame->difficulty, record.difficulty);
    endGame();

    newGameMission[0] = '\0';
    // With the name emptied, command 1 has nothing to start; leaving, command 6, starts nothing
    // either. The last mission stays as it was.
    EXPECT_FALSE(runFrontEndCommand(1)) << "no chosen mission starts nothing";
    EXPECT_FALSE(runFrontEndCommand(6));
    EXPECT_STREQ(lastMissionFile, "ar_town.msn");

    // Clears what the started missions left in global state, and frees the scratch memory last.
    gScript->clear();
    gScript->restart();
    releaseKeyFramedModels();
    lastMissionFile[0] = '\0';
    gLoadingBar = SLoadingBar();
    freeScratchMemory();
}

// The masks fill from the lowest bit, one bit for each act: 3 opens two acts, 7 three, 15 four and
// 31 five. A save in a later act also opens the acts before it.
TEST_F(MenuTest, TheNewScanOpensTheActsThatSavesReached) {
    struct SCase {
        const char* mission;
        uint8_t mask;
    };
    const SCase cases[] = {{"la_hill.msn", 3}, {"AR_MB_ROOFTOPHALL.msn", 3}, {"ar_gh_slave.msn", 7},
                           {"de_c1brokenfront_a.msn", 15}, {"de_c2castle.msn", 31}};
    // Replaces the real reader with one that takes the mission name from the front of the data, so
    // a case needs no complete save.
    gMenuServices.readSaveBlob = [](const uint8_t* const blob, SSaveRecord* const record) {
        std::memcpy(record->msnFilename, blob, sizeof record->msnFilename);
        return true;
    };
    for (const SCase& c : cases) {
        std::string data(kSaveBlobSize, '\0');
        std::memcpy(data.data(), c.mission, std::strlen(c.mission));
        SSaveGameEntry entry;
        std::snprintf(entry.fileName, sizeof entry.fileName, "%s", "GAME0001.SAV");
        entry.dataSize = kSaveBlobSize;
        ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, data.data()), kStorageOk);
        // Reset for every case, so bits opened by the case before cannot hide a missing one.
        actUnlockMask = 3;
        setMenuPage(kPageTitle);
        EXPECT_EQ(pressAndRun(kEnter), 0);
        EXPECT_EQ(menuPage, kPageNewGame);
        EXPECT_EQ(actUnlockMask, c.mask) << c.mission;
        setMenuPage(0);
    }
}

TEST_F(MenuTest, TheEliminationDisplayWhooshesOnceAndThenClosesTheMenus) {
    setMenuPage(kPageTargets2);
    targetScreenTimer = 3.0f;
    eliminatedOfficerIndex = 4;
    // With 3 seconds on the timer and half a second a frame, five frames leave 0.5 and the sixth
    // reaches zero, which gives the result 2.
    gGame->realFrameStep = 0.5f;
    sounds.plays.clear();
    std::vector<int32_t> results;
    for (int32_t frame = 0; frame < 6; ++frame) {
        // Pressed before every frame to show that the key does not cut the display short.
        press(kEsc);
        results.push_back(handleMenuFrame());
    }
    EXPECT_THAT(results, ElementsAre(0, 0, 0, 0, 0, 2)) << "no input is read during the display";
    EXPECT_THAT(sounds.plays, ElementsAre("target-whoosh @ 5.0 ch0 @0.000"));
    EXPECT_EQ(eliminatedOfficerIndex, -1);
    gKeySource->releaseKey(kEsc);
}

TEST_F(MenuTest, LaterModulesCommandsGoToTheirServices) {
    setMenuPage(kPageKeyList);
    runRow(84);
    setMenuPage(kPageCodeEntry);
    pushTypedKey('q');
    handleMenuFrame();
    // Neither command is carried out by the menus themselves; the recorded calls show what is
    // passed on to the services.
    EXPECT_THAT(calls(), ElementsAre("remap 84 1", "code 8"));
    setMenuPage(kPageControls);
    runRow(82);
    EXPECT_EQ(menuPage, kPageNotice);
    EXPECT_STREQ(menuItems[0].label, translated("Default control settings restored.").c_str());
}

TEST_F(MenuTest, ThePageFlashFadesInAboutAFrameAndAHalf) {
    setMenuPage(kPageOptions);
    gGame->realFrameStep = 0.1f;
    handleMenuFrame();
    // The fade takes 0.15 seconds: 0.1 / 0.15 takes off two thirds and leaves a third. The next
    // frame would go below zero and is held there.
    EXPECT_NEAR(menuPageFade, 1.0f - 0.66666665f, 1e-5f);
    handleMenuFrame();
    EXPECT_EQ(menuPageFade, 0.0f);
}

}  // namespace

namespace {

// Injected as the platform's key events and handed over by the message pump.
int32_t injectAndRun(const int32_t code) {
    for (const plat::events::Event& event : InputDriver::press(code)) {
        plat::events::inject(event);
    }
    pumpMessages();
    return handleMenuFrame();
}

TEST_F(MenuTest, InjectedKeysDriveTheFrontEndToANewGame) {
    setMenuPage(kPageTitle);
    std::vector<int32_t> results;
    // Title, second act, its row, then the difficulty already selected: the first three stay in
    // the menus and the fourth starts the game.
    for (const int32_t key : {kEnter, kDown, kEnter, kEnter}) {
        results.push_back(injectAndRun(key));
    }
    EXPECT_THAT(results, ElementsAre(0, 0, 0, 1));
    EXPECT_STREQ(newGameMission, "la_church.msn");
}

}  // namespace

namespace {

TEST_F(MenuPadTest, CalibratingThroughTheMenusMakesThePadReady) {
    gGame->gameControl = 1;
    setMenuPage(kPageControls);
    EXPECT_EQ(runRow(143), 0);
    EXPECT_EQ(menuPage, kPageCalibrate1);
    // Starting a calibration marks the pad as uncalibrated until the second page is confirmed.
    EXPECT_FALSE(isControllerCalibrated(0));
    // One frame at each extreme lets the first page see the full range of every axis before Enter
    // accepts it.
    for (const int16_t value : {-20000, 20000}) {
        setAllAxes(value);
        handleMenuFrame();
    }
    EXPECT_EQ(pressAndRun(kEnter), 0);
    EXPECT_EQ(menuPage, kPageCalibrate2);
    // A small offset stands for sticks at rest, which is what the second page takes when Enter is
    // pressed.
    setAllAxes(100);
    EXPECT_EQ(pressAndRun(kEnter), 0);
    EXPECT_EQ(menuPage, kPageControls);
    EXPECT_TRUE(isControllerCalibrated(0));
    EXPECT_EQ(checkGamepadReady(false), 0) << "a calibrated pad lets play go on";
}

TEST_F(MenuPadTest, AButtonPressedOnTheCapturePageIsBound) {
    // Names the binding that the capture page will fill, so it is set before the page opens.
    remapBindingIndex = 4;
    setMenuPage(kPageButtonCapture);
    pollInputDevices();
    // One frame runs with the button up, so the press that follows arrives as a change.
    handleMenuFrame();
    plat::joystick::setVirtualButton(padId, 6, true);
    pollInputDevices();
    // The captured press comes back as a choose action, and button 6 is already stored in binding
    // 4 by then.
    EXPECT_EQ(updateMenuInput(), kMenuActionChoose);
    EXPECT_EQ(gGame->gamepadButton[4], 6);
    plat::joystick::setVirtualButton(padId, 6, false);
}

}  // namespace
