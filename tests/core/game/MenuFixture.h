/*
 * Runs the menus against a known, reproducible world and lets tests look at the labels, commands,
 * sounds and service calls that result. Setup saves the globals it will disturb, writes generated
 * messages, fonts and pictures into a temporary folder, then opens a small screen and puts
 * recorders in place of the sound listener and menu services. A test feeds keys through the key
 * source and steps the menu one frame at a time. Teardown must take the borrowed globals back
 * before the fixture's members die. The pad variant adds a virtual joystick around the same
 * sequence.
 */
#pragma once
#include "GameData.h"
#include "GameStateReset.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "core/game/saveGames.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "platform/joystick.h"
#include "sound/SfxOptions.h"
#include "support/newmsg.h"
#include "wincore/CKeySource.h"
#include "wincore/CWindow.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Every label the tests read, translated as "~" and the key, so a test sees which texts went
// through the message table.
inline std::string translated(const std::string& key) {
    return "~" + key;
}

// SetUp writes one message entry for each element, so a new menu text needs its key here to be in
// the loaded table. Keys are exact, including case, punctuation and line breaks. "Options" is
// listed twice, and both entries carry the same text.
inline const std::vector<std::string>& menuMessageKeys() {
    static const std::vector<std::string> keys = {
        "New", "Load", "Options", "Quit", "New Game", "Training", "Act 1 - Louisiana", "Act 2 - Argentina",
        "Act 3 - Germany", "Choose difficulty level", "Easy", "Normal", "Hard", "Warning!",
        "You will not be able to save your game", "Pause", "Skip scene", "Resume", "Restart level", "Save",
        "Cheats", "Map of Zadazar", "Target List", "Quit game?", "Yes", "No", "Game Over", "Continue",
        "Load Game - Select Save Game", "Save Game - Select Save Game", "No save games found", "(New save game)",
        "%s\nLoad failed.", "%s\nSave failed.", "Save Game?", "Quick save", "Save game", "Don't save game",
        "Control Options", "Sound Options", "Brightness", "Enter Cheat", "Controls", "Keyboard/mouse", "Gamepad",
        "Customize keys", "Look up/down style", "Aviation", "Mouse X sensitivity", "Mouse Y sensitivity",
        "Always Run", "Customize gamepad controls", "Calibrate gamepad", "Look up/down speed",
        "Turn left/right speed", "Look up/down autocenter", "Restore default controls", "Mute",
        "No sound devices.", "Select Device", "Effects Volume", "Music Volume", "Warning", "Message",
        "Enter Cheat Code", "Enter cheat code", "God mode", "Time factor", "Enemies", "Thawed", "Frozen",
        "Restore health", "Brelly mode", "Gratuitous dismemberment",
        "Can't read the gamepad.  Make sure a gamepad is plugged in and try again.",
        "Your gamepad hasn't been properly calibrated.  Please calibrate your gamepad.",
        "Warning!\nSome Actions have been left unmapped.", "Default control settings restored.",
        "Checking saved games and unlocking levels...", "(none)", "Customize Keys", "Customize Gamepad",
        "Move forward/back", "Game saved.", "OK", "Resume game", "Back to pause menu", "Options",
    };
    return keys;
}

// A key source whose presses the test sets; the menus consume them as from the key table.
class MenuTest : public ::testing::Test {
protected:
    static constexpr int32_t kW = 320;
    static constexpr int32_t kH = 240;

    // Only playWithoutPosition records anything; the other overrides are inert and report that
    // nothing plays or is near.
    class RecordingSound : public CSoundCallListener {
    public:
        std::vector<std::string> plays;
        int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
        void stopOwnerSounds(const void*) override {}
        void killSfx(int32_t) override {}
        bool isNearListener(const CVector&, float) override { return false; }
        void lock() override {}
        void unlock() override {}
        // Reads the pending options at the moment of the call, so the entry shows what the caller
        // had set up. A sound "click" on channel 3 from position 0.5 is stored as "click ch3
        // @0.500". Text beyond 159 characters is cut.
        int32_t playWithoutPosition(const void*, const char* const sound) override {
            char text[160];
            std::snprintf(text, sizeof text, "%s ch%d @%.3f", sound, nextSfxOptions().channel,
                          static_cast<double>(nextSfxOptions().playbackPos));
            plays.emplace_back(text);
            return 1;
        }
    };

    void SetUp() override {
        // Copied before resetGameState so that TearDown can put back the values from before the
        // test.
        savedGame = *gGame;
        savedBrightness = gameBrightness;
        resetGameState();
        // The pages read the keys and typed characters: none from before the test.
        dropWaitingInput();
        std::vector<SMessageListEntry> entries;
        for (const std::string& key : menuMessageKeys()) {
            entries.push_back({key, translated(key)});
        }
        // The files are written into the folder that inFolder makes current, which is why the
        // loaders can be given relative names.
        folder.write("msglist.txt", messageList(entries));
        loadMessages("msglist.txt");
        folder.write("data/known.fnt", knownDescriptor());
        const std::string picture = blockPage();
        // One generated picture serves under all of these names, so the tests can't tell the
        // images apart by content.
        for (const char* name :
             {"known.tif", "menu_background_ingame.tif", "menu_background_title_pc.tif", "menu_overlay_ingame.tif",
              "menu_overlay_title.tif", "ob_LA_newtown_Map.tif", "ob_LA_newtown_Map_tazrelo.tif",
              "ob_AR_targetfile.tif", "ob_DE_targetfile.tif", "ob_stamp.tif", "eax_logo.tif", "ob_de_.tif",
              "ob_ar_.tif", "controller_icons.tif"}) {
            folder.write(std::string("art/") + name, picture);
        }
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
        ASSERT_TRUE(screen.open(kW, kH));
        font.load("known.fnt");
        // The global title font points at a member from here on; TearDown restores the old pointer
        // before it releases the font.
        savedTitle = gTitleFont;
        gTitleFont = &font;
        setSoundCallListener(&sounds);
        resetMenuState();
        gMenuServices.loadSavedGame = [](const char* name) {
            calls().push_back(std::string("load ") + name);
            return 5;
        };
        // Saving "a" with resume records "save a resume" and returns 2; without resume it records
        // "save a" and returns 0.
        gMenuServices.saveGame = [](const char* name, const bool resume) {
            calls().push_back(std::string("save ") + name + (resume ? " resume" : ""));
            return resume ? 2 : 0;
        };
        gMenuServices.runRemapCommand = [](const int32_t command, const int32_t action) {
            calls().push_back("remap " + std::to_string(command) + " " + std::to_string(action));
        };
        gMenuServices.runCheatEntryCommand = [](const int32_t action) {
            calls().push_back("code " + std::to_string(action));
        };
        // The last save counts as valid exactly while its name is not empty, so a test chooses the
        // outcome by setting lastSaveName.
        gMenuServices.revalidateLastSave = [] { return lastSaveName[0] != '\0'; };
        // The list is static and outlives each test, so entries from an earlier one must be
        // dropped here.
        calls().clear();
        gGame->realFrameStep = 0.0f;
        gGame->gameControl = 0;
        gGame->setDefaultControls();
    }

    void TearDown() override {
        // The page is closed first, while the services, listener, font and screen it may use are
        // still in place.
        setMenuPage(0);
        resetMenuServices();
        // A driver's last step is still waiting in the platform's queue.
        dropWaitingInput();
        // The listener is a member of this fixture and must not stay registered after it is
        // destroyed.
        setSoundCallListener(nullptr);
        setMenuInputMode(0);
        gTitleFont = savedTitle;
        font.release();
        screen.close();
        freeMessages();
        gControllers[0] = SControllerState{};
        // A mission started from the menus leaves its level, models and name.
        resetGameState();
        *gGame = savedGame;
        // The options page's slider sets it.
        gameBrightness = savedBrightness;
        gHeroes[0] = nullptr;
        lastSaveName[0] = '\0';
        menuInGameFlag = 0;
        menuPulsePhase = 1.0f;
    }

    static std::vector<std::string>& calls() {
        static std::vector<std::string> list;
        return list;
    }

    // Puts the menu globals at a fixed start: no page, an empty stack and no typed text. The act
    // mask of 3 has its two lowest bits set, and -1 means that no officer is chosen.
    static void resetMenuState() {
        menuPage = 0;
        menuSelection = 0;
        menuItemCount = 0;
        menuStackDepth = 0;
        menuScrollTop = 0;
        menuPromptText[0] = '\0';
        menuTypedText[0] = '\0';
        menuTypedLength = 0;
        actUnlockMask = 3;
        cheatUnlockMask = 0;
        cheatAccepted = 0;
        missionEndSave = 0;
        newGameMission[0] = '\0';
        menuInGameFlag = 0;
        targetScreenTimer = 0.0f;
        eliminatedOfficerIndex = -1;
        menuPulsePhase = 1.0f;
    }

    // One press of the key for the next input step.
    static void press(const int32_t code) { gKeySource->pressKey(code); }

    // Presses the key and runs one menu frame; the menu result.
    static int32_t pressAndRun(const int32_t code) {
        press(code);
        // The press has to be queued before the frame runs, since this frame is the one meant to
        // consume it.
        return handleMenuFrame();
    }

    // The labels of the current page.
    static std::vector<std::string> labels() {
        // Copies the texts, so the result stays valid when a later frame rebuilds the items. It is
        // empty when the page has none.
        std::vector<std::string> out;
        for (int32_t i = 0; i < menuItemCount; ++i) {
            out.emplace_back(menuItems[i].label);
        }
        return out;
    }
    // Uses the same order as labels(), so equal indexes in the two lists describe the same item.
    static std::vector<int32_t> commands() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < menuItemCount; ++i) {
            out.push_back(menuItems[i].command);
        }
        return out;
    }

    CGame savedGame;
    float savedBrightness = 0.0f;
    // Must be declared before inFolder, whose initializer calls folder.path(); members are built
    // in this order and destroyed in reverse.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CBitFont font;
    CBitFont* savedTitle = nullptr;
    RecordingSound sounds;
};

// A virtual pad in controller slot 0, as the program sees one.
class MenuPadTest : public MenuTest {
protected:
    static void SetUpTestSuite() { ASSERT_NE(createMainWindow(), nullptr); }

    void SetUp() override {
        MenuTest::SetUp();
        initInputDevices();
        // Saved before the pad is set up, so the tests may change the calibration of slot 0
        // freely.
        std::memcpy(savedCalibration, axisCalibration[0], sizeof savedCalibration);
        padId = plat::joystick::attachVirtual(4, 12, 1);
        ASSERT_GE(padId, 0) << "virtual joystick";
        setupController(0, kControllerGamePad, padId);
    }
    // Undoes SetUp from the inside out: the slot lets go of the pad before the pad is detached,
    // and the base fixture is torn down last.
    void TearDown() override {
        releaseController(0);
        plat::joystick::detachVirtual(padId);
        killInputDevices();
        // Written back after the devices are shut down, so nothing in that shutdown can overwrite
        // the restored values.
        std::memcpy(axisCalibration[0], savedCalibration, sizeof savedCalibration);
        MenuTest::TearDown();
    }

    // Covers axes 0 to 3, matching the four requested in attachVirtual; change both together.
    void setAllAxes(const int16_t value) const {
        for (int32_t axis = 0; axis < 4; ++axis) {
            plat::joystick::setVirtualAxis(padId, axis, value);
        }
    }

    int padId = -1;
    SAxisCalibration savedCalibration[kControllerAxes] = {};
};
