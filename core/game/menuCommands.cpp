// What the menu rows do: settings, sound, save slots, cheats and leaving the menus.
#include "core/actors/actorType.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/inivar.h"
#include "core/game/menu.h"
#include "core/game/officerRoster.h"
#include "core/game/remapping.h"
#include "core/game/saveGames.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/savegame.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// The debug display of collision geometry: 0 off, 1 simple, 2 room colours.
int32_t gCollisionGeometryMode = 0;

namespace {

// At 1 / 0.15 per unit of frame step, a menuPageFade of 1.0 is used up after 0.15 of step time.
constexpr float kPageFadeRate = 6.6666665f;
// One press moves a slider by a twentieth of its length. stepVolume also takes half of this as the
// point below which a channel goes silent.
constexpr float kSliderStep = 0.05f;
// Rows 197 to 324 are save slots; chooseSlot subtracts 197, so they index saveSlotNames from 0 to
// 127.
constexpr int32_t kFirstSlotCommand = 197;
constexpr int32_t kLastSlotCommand = 324;
// goBack checks controls 0 to 21 inclusive before it lets the player leave the key list.
constexpr int32_t kLastUnmappedWarningControl = 21;

// False also when there is no heroine at all, so chooseSlot then loads without the confirmation
// page.
bool heroineAlive() {
    CCharacter* const hero = menuHeroine();
    return hero != nullptr && hero->deathState() == 0;
}

// Before play resumes or starts: a missing or uncalibrated pad keeps the player in the menus.
bool leaveCheck() {
    if (checkGamepadReady(true) != 0) {
        return false;
    }
    // Set only once the check has passed; a refused pad leaves controllerIndex as it was.
    gGame->controllerIndex = 0;
    return true;
}

// Silences everything, resets the output mode and then starts what belongs to the current state:
// the level's sound in a game, the menu music outside one. It does nothing while muted, so command
// 147 has to clear the mute before calling it.
void restartSound() {
    if (isSoundMuted() != 0) {
        return;
    }
    gSound.stopAll();
    stopSoundOutput();
    gSound.resetOutputMode();
    if (menuInGameFlag != 0) {
        gSound.startLevel(true);
    } else {
        gSound.playMenuMusic(nullptr);
    }
}

// The result is not clamped: a decrease at 0 gives -0.05 and an increase at 1 gives 1.05. The
// callers treat such values as the ends of the range. Actions other than decrease and increase
// leave the position alone.
float stepSliderPosition(const float position, const int32_t action) {
    if (action == kMenuActionDecrease) {
        return position - kSliderStep;
    }
    if (action == kMenuActionIncrease) {
        return position + kSliderStep;
    }
    return position;
}

// The slider is logarithmic: each step multiplies the sensitivity by the same factor, (high / low)
// to the power 0.05, and the middle position gives the square root of low times high. The ends are
// assigned directly, so they hit the limits exactly without rounding from exp and log.
void stepSensitivity(float& value, const int32_t action) {
    const float p = stepSliderPosition(sensitivityToSliderPosition(value), action);
    if (p <= 0.0f) {
        value = kSensitivityLow;
    } else if (p >= 1.0f) {
        value = kSensitivityHigh;
    } else {
        value = std::exp(std::log(kSensitivityLow) + p * (std::log(kSensitivityHigh) - std::log(kSensitivityLow)));
    }
}

// Steps one channel on a logarithmic scale between the limits volumeSliderRange gives, with real
// silence below the bottom. For actions other than decrease and increase the current volume is
// written back unchanged.
void stepVolume(const int32_t channel, const int32_t action) {
    const float current = getSfxChannelVol(channel);
    float volume = current;
    if (action == kMenuActionDecrease || action == kMenuActionIncrease) {
        float low = 0.0f;
        float high = 0.0f;
        volumeSliderRange(channel, &low, &high);
        const float p = stepSliderPosition(volumeToSliderPosition(current, channel), action);
        // A logarithmic scale cannot reach zero, so the lowest position is mapped to silence by
        // hand. Half a step is the limit because rounding can leave p slightly above 0: 0.05 less
        // one step still has to count as the bottom.
        if (p < kSliderStep / 2.0f) {
            volume = 0.0f;
        } else if (p >= 1.0f) {
            volume = high;
        } else {
            volume = std::exp(std::log(low) + p * (std::log(high) - std::log(low)));
        }
    }
    setSfxChannelVol(channel, volume);
    gSound.updateChannelVolumes();
}

// Output reopened with a new mode, then the sound restart.
void reopenSoundWith(const int32_t bits, const int32_t hz) {
    // The sounds are stopped while the device is still open, and the new mode is set between the
    // close and the open. The channel count is carried over from the current mode, since only bits
    // and rate can change here.
    gSound.stopAll();
    closeSoundDevice();
    setSoundOutputMode(bits, getSoundOutputChannels(), hz);
    openSoundDevice();
    restartSound();
}

// Moves the hardware mixing level by one within what the selected device reports. Any action but
// an increase counts as a decrease, choosing the row included. An invalid device selection leaves
// everything as it is.
void stepMixingLevel(const int32_t action) {
    const int32_t selected = getSelectedSoundDevice();
    if (selected < 0 || selected >= getNumSoundDevices()) {
        return;
    }
    SoundDeviceInfo info = {};
    getSoundDeviceInfo(selected, &info);
    const int32_t level = getHwSoundMixingLevel();
    // The device's maximum is applied last, so it wins over the lower bound of 1. With a maximum
    // of 4, an increase from 3 gives 4 and a further one gives 4 again; with a maximum of 0 the
    // wanted level is 0.
    const int32_t wanted = std::min(std::max(action == kMenuActionIncrease ? level + 1 : level - 1, 1),
                                    info.hwMixingLevel);
    // At a limit nothing changes, so the sound is not interrupted by a needless reopening.
    if (wanted == level) {
        return;
    }
    gSound.stopAll();
    closeSoundDevice();
    enableHwSoundMixing(wanted);
    openSoundDevice();
    restartSound();
}

// The index comes from the row's command (157 gives 0), and an index past the device count is
// ignored. A valid choice always reopens the output and then leaves the device page.
void chooseSoundDevice(const int32_t index) {
    if (index < 0 || index >= getNumSoundDevices()) {
        return;
    }
    closeSoundDevice();
    // The new device and its own mixing level are set before the device is opened, so the level of
    // the previous device is not carried over to it.
    selectSoundDevice(index);
    SoundDeviceInfo info = {};
    getSoundDeviceInfo(index, &info);
    enableHwSoundMixing(info.hwMixingLevel);
    openSoundDevice();
    restartSound();
    returnFromMenu();
}

// "New": opens the acts that the saves on every device have reached.
void scanSavesForActs() {
    // Lists the saves, reads each one for its mission name and passes that to
    // unlockActsForMission, with a progress screen for every save. It ends early on Escape or once
    // actUnlockMask reads 31, when all five low bits are set. The new-game page opens in each of
    // these cases, also when no save was found.
    resetStorageSelection();
    // The three buffers are allocated without throwing and checked together; unique_ptr frees them
    // on every way out.
    std::unique_ptr<uint8_t[]> blob(new (std::nothrow) uint8_t[kSaveBlobSize]);
    std::unique_ptr<SSaveGameEntry[]> list(new (std::nothrow) SSaveGameEntry[kMenuSlotCount]);
    std::unique_ptr<SSaveRecord> record(new (std::nothrow) SSaveRecord);
    if (!blob || !list || !record) {
        FATAL_ERROR("Out of memory");
    }
    const int32_t devices[] = {kSaveDeviceDisk};
    bool stopped = false;
    for (const int32_t device : devices) {
        if (stopped || actUnlockMask == 31) {
            break;
        }
        gGame->chosenStorageDevice = device;
        char deviceName[128];
        getStorageDeviceName(device, deviceName, sizeof deviceName);
        char text[512];
        std::snprintf(text, sizeof text, "%s\n%s\n", translateMessage("Checking saved games and unlocking levels..."),
                      deviceName);
        drawMessageScreen(text);
        // The count is capped at the list's capacity, so the sort and the loop below stay inside
        // the array.
        const int32_t count = std::min(findSaveGames(device, list.get(), kMenuSlotCount), kMenuSlotCount);
        if (count <= 0) {
            continue;
        }
        // Escape ends the scan but not the command: the new-game page still opens with the acts
        // unlocked so far.
        if (gKeySource->isKeyDown(kKeyEscape) != 0) {
            break;
        }
        // The order matters because the loop stops once the mask is full: the saves sorted later
        // may then not be read.
        std::sort(list.get(), list.get() + count, compareSaveListEntries);
        for (int32_t i = 0; i < count && actUnlockMask != 31; ++i) {
            const SSaveGameEntry& entry = list[i];
            // One byte longer than the stored field, so that a description filling the whole field
            // still gets its terminator.
            char description[kSaveDescriptionSize + 1];
            std::memcpy(description, entry.description, kSaveDescriptionSize);
            description[kSaveDescriptionSize] = '\0';
            // Large enough for the heading and the longest description together, so the joined
            // text is not cut.
            char line[sizeof text + sizeof description];
            std::snprintf(line, sizeof line, "%s%s", text, description);
            drawMessageScreen(line);
            int32_t result = readSaveGame(device, entry.fileName, blob.get(), 0, kSaveBlobSize);
            while (result == 0 && waitStorageReady(device) == 0) {
                gGame->resetFrameTiming();
                drawMessageScreen(text);
            }
            // The break leaves only the loop over saves; the flag makes the loop over devices end
            // too.
            if (gKeySource->isKeyDown(kKeyEscape) != 0) {
                stopped = true;
                break;
            }
            // Zero and negative results both count as unread; only this save is skipped and the
            // scan goes on.
            if (result < 1) {
                debugPrint("error loading device file\n");
                continue;
            }
            // One record serves all saves. If the blob cannot be read the record is blanked, so
            // the mission name of the save before it cannot be used a second time.
            if (!gMenuServices.readSaveBlob(blob.get(), record.get())) {
                *record = SSaveRecord{};
            }
            // The name comes from a file, so it is terminated here before it is used as a string.
            record->msnFilename[sizeof record->msnFilename - 1] = '\0';
            unlockActsForMission(record->msnFilename);
        }
    }
    // Keys pressed during the scan, such as the Escape that stopped it, should not act on the page
    // opened next.
    flushKeyboard();
    callMenu(kPageNewGame);
}

// Looks only at the stacked pages, not at the current one, which callers compare with menuPage
// themselves. The second bound keeps the loop inside the array should the depth exceed its size.
bool pageOnStack(const int32_t page) {
    for (int32_t i = 0; i < menuStackDepth && i < kMenuStackSize; ++i) {
        if (menuPageStack[i] == page) {
            return true;
        }
    }
    return false;
}

// Back from the current page; the menu result.
int32_t goBack() {
    // A return of 0 keeps the menus running; 2 and 6 are passed out through handleMenuFrame. Pages
    // that need a check return 0 before changing anything, so the player stays where they were.
    switch (menuPage) {
    case kPageTitle:
        // The title page has nothing to go back to, so Back asks about quitting instead.
        callMenu(kPageQuit);
        return 0;
    case kPagePause:
        if (!leaveCheck()) {
            return 0;
        }
        setMenuPage(0);
        return 2;
    case kPageGameOver:
        setMenuPage(0);
        return 6;
    case kPageControls:
        // The setup is applied first so that the check judges the controls just chosen. The
        // settings are written only when it passes; otherwise the controls page stays up.
        gGame->applyControllerSetup();
        if (checkGamepadReady(false) != 0) {
            return 0;
        }
        writeMainSettings();
        returnFromMenu();
        return 0;
    case kPageSound:
    case kPagePadList:
    case kPageCalibrate1:
    case kPageCalibrate2:
    case kPageMessage:
    case kPageNotice:
    case kPageCodeResult:
        returnFromMenu();
        return 0;
    case kPageKeyList:
        // One unbound control is enough for the warning. The notice is set with setMenuPage
        // instead of callMenu, so it takes the key list's place and Back from it does not return
        // to the list.
        for (int32_t control = 0; control <= kLastUnmappedWarningControl; ++control) {
            if (gGame->keyButton[control] == kBindingNone) {
                copyMenuText(menuPromptText, sizeof menuPromptText,
                             translateMessage("Warning!\nSome Actions have been left unmapped."));
                setMenuPage(kPageNotice);
                return 0;
            }
        }
        returnFromMenu();
        return 0;
    // Back does nothing here; this page is left by the storage check in checkStorageNotice or by
    // command 339.
    case kPageStorageNotice:
        return 0;
    default:
        // With a single page left on the stack, going back needs the pad check to pass; deeper
        // pages go back without it.
        if (menuStackDepth == 1 && !leaveCheck()) {
            return 0;
        }
        returnFromMenu();
        return 0;
    }
}

// The new value for a two-way row: right gives 1, left gives 0, and any other action toggles, so a
// choice of 0 becomes 1 and any other becomes 0. It is worked out for every row, and commands that
// are not switches ignore it.
int32_t choiceValue(const int32_t action, const SMenuItem& item) {
    if (action == kMenuActionIncrease) {
        return 1;
    }
    if (action == kMenuActionDecrease) {
        return 0;
    }
    return item.choice != 0 ? 0 : 1;
}

// A save row: load or save through the confirmation pages; -1 when the frame goes on.
int32_t chooseSlot(const int32_t command) {
    const int32_t page = menuPage;
    if (!leaveCheck()) {
        return 0;
    }
    // Kept in a global because the confirmation pages' commands 20 and 21 load or save by this
    // name later, when the list is gone. Command 200, for example, takes saveSlotNames[3].
    copyMenuText(chosenSaveName, sizeof chosenSaveName, saveSlotNames[command - kFirstSlotCommand]);
    if (page == kPageLoadList) {
        // Loading would throw away a running game with a living heroine, so the player is asked
        // first. The two returns take the load list and the page below it off before the question
        // is shown. In all other cases the load starts at once.
        if (menuInGameFlag != 0 && heroineAlive()) {
            returnFromMenu();
            returnFromMenu();
            callMenu(kPageQuitAndLoad);
            return -1;
        }
        return gMenuServices.loadSavedGame(chosenSaveName);
    }
    returnFromMenu();
    // A slot without a name has nothing to overwrite, so it is saved without asking.
    if (chosenSaveName[0] == '\0') {
        return gMenuServices.saveGame(chosenSaveName, false);
    }
    callMenu(kPageOverwrite);
    return -1;
}

// Switches take value as worked out by choiceValue; the two display modes cycle, with choose
// counting as a step up.
void stepCheat(const int32_t command, const int32_t action, const int32_t value) {
    const bool down = action != kMenuActionIncrease && action != kMenuActionChoose;
    switch (command) {
    case 325:
        // Cycles through 0 to 8 and wraps both ways: up from 8 gives 0, down from 0 gives 8. The
        // geometry mode below does the same over 0 to 2.
        gGame->debugDisplayMode = down ? (gGame->debugDisplayMode <= 0 ? 8 : gGame->debugDisplayMode - 1)
                                       : (gGame->debugDisplayMode >= 8 ? 0 : gGame->debugDisplayMode + 1);
        break;
    case 326:
        gGame->showCollision = value;
        break;
    case 327:
        gGame->showTriggers = value;
        break;
    case 328:
        gCollisionGeometryMode = down ? (gCollisionGeometryMode <= 0 ? 2 : gCollisionGeometryMode - 1)
                                      : (gCollisionGeometryMode >= 2 ? 0 : gCollisionGeometryMode + 1);
        break;
    case 329:
        gGame->godMode = value;
        break;
    case 330: {
        // Moves by a tenth, then rounds to the nearest tenth so that float errors do not build up
        // over many presses: 1.0 up gives 1.1, since floor(11.5) is 11. The limits are 0.1 and
        // 4.0, so time cannot be stopped from here. Choosing the row slows time as a decrease
        // does.
        float t = gGame->timeScale + (action == kMenuActionIncrease ? 0.1f : -0.1f);
        t = std::floor(t * 10.0f + 0.5f) * 0.1f;
        t = std::min(std::max(t, 0.1f), 4.0f);
        gGame->setTimeFactor(t, 0.0f);
        break;
    }
    case 331:
        gGame->enemiesFrozen = value;
        break;
    case 332:
        if (CCharacter* const hero = menuHeroine()) {
            hero->hitPoints = hero->maxHitPoints;
        }
        break;
    case 333:
        // The cast gives null when the first hero is of another class, and the row then does
        // nothing.
        if (CMainCharacter* const hero = castActor<CMainCharacter>(gHeroes[0])) {
            hero->addBloodlust(30.0f);
        }
        break;
    case 334:
        if (isActorOfType(gHeroes[0], CMainCharacter::actorType.hash)) {
            gGame->showWeaponsOnBody = value;
        }
        break;
    case 335:
        gGame->showSafeArea = value;
        break;
    case 336:
        gGame->gratuitousDismemberment = value;
        break;
    case 337:
        gGame->bodyScaleCheat = value;
        break;
    // rangedCommand sends 325 to 338 here, so 338 is the one command that ends up in this case.
    default:
        motionDebugFlag = value;
        break;
    }
}

// The title, new-game, load, save, pause and cheat pages' commands; true when the command is one
// of them, with the menu result in result.
bool pageCommand(const int32_t command, const int32_t action, int32_t& result) {
    // Commands that only open or close pages leave result alone, so it keeps the -1 from
    // runCommand and the page is rebuilt. Those that set it end the frame with that value; 0 means
    // stay in the menus.
    switch (command) {
    case 2:
        if (!leaveCheck()) {
            result = 0;
            return true;
        }
        // With bit 8 of the cheat mask set and Shift held, result 1 is given at once with an empty
        // mission name, skipping the save scan and the difficulty page.
        if ((cheatUnlockMask & (1u << 8)) != 0 && gKeySource->isShiftDown()) {
            newGameMission[0] = '\0';
            result = 1;
            return true;
        }
        scanSavesForActs();
        return true;
    case 5:
    case 6:
    case 7:
    case 8: {
        // Indexed by command - 5, so the order has to match cases 5 to 8.
        static constexpr const char* kMissions[4] = {"la_training.msn", "la_church.msn", "ar_gh_slave.msn",
                                                     "de_c1brokenfront_a.msn"};
        copyMenuText(newGameMission, sizeof newGameMission, kMissions[command - 5]);
        callMenu(kPageDifficulty);
        // Set after callMenu so that the new page opens on the row of the current difficulty. The
        // clamp keeps it on the three rows whose commands 14 to 16 store 0 to 2.
        menuSelection = std::min(std::max(gGame->difficulty, 0), 2);
        return true;
    }
    case 14:
    case 15:
    case 16:
        gGame->difficulty = command - 14;
        result = 1;
        return true;
    case 19:
        // Has to be set before the list opens, since handleMenuFrame takes load and save pages
        // down again when the chosen device is not the disk.
        gGame->chosenStorageDevice = kSaveDeviceDisk;
        callMenu(kPageLoadList);
        return true;
    case 20:
        result = gMenuServices.loadSavedGame(chosenSaveName);
        return true;
    case 21:
        result = gMenuServices.saveGame(chosenSaveName, false);
        return true;
    case 23:
        result = leaveCheck() ? 4 : 0;
        return true;
    case 24:
        callMenu(kPageRestart);
        return true;
    case 25:
        callMenu(kPageQuit);
        return true;
    case 26:
        result = 6;
        return true;
    case 27:
        callMenu(kPageSaveNotice);
        return true;
    case 28:
        // Here the save list takes the current page's place, while command 29 opens it above the
        // current page.
        gGame->chosenStorageDevice = kSaveDeviceDisk;
        setMenuPage(kPageSaveList);
        return true;
    case 29:
        gGame->chosenStorageDevice = kSaveDeviceDisk;
        callMenu(kPageSaveList);
        return true;
    case 30:
        // Saves again under the last name and device without showing a list; both have to be set
        // by an earlier save.
        gGame->chosenStorageDevice = lastSaveDevice;
        result = gMenuServices.saveGame(lastSaveName, true);
        return true;
    case 31:
        callMenu(kPageOptions);
        return true;
    case 33:
        callMenu(kPageCheats);
        return true;
    case 34:
        callMenu(kPageCodeEntry);
        return true;
    case 35:
        gMenuServices.runCheatEntryCommand(action);
        return true;
    case 36:
        returnFromMenu();
        returnFromMenu();
        return true;
    case 37:
        returnToCodeEntry();
        return true;
    case 39:
        result = leaveCheck() ? 3 : 0;
        return true;
    case 40:
        result = leaveCheck() ? 2 : 0;
        return true;
    case 41:
    case 42:
    case 43:
        // The three map and target pages are opened by number from kPageTownMap up, so their page
        // numbers have to stay consecutive.
        callMenu(kPageTownMap + command - 41);
        return true;
    case 196:
        returnFromMenu();
        return true;
    case 339:
        // Only choosing the row acknowledges the notice; left and right do nothing.
        if (action == kMenuActionChoose) {
            gFrontEndNoticeRequest = 0;
            setMenuPage(kPageTitle);
            gFrontEndNoticeDone = 1;
        }
        return true;
    default:
        return false;
    }
}

// The control options' commands; true when the command is one of them, with the menu result in
// result.
bool controlCommand(const int32_t command, const int32_t action, const int32_t value, int32_t& result) {
    switch (command) {
    case 75:
        callMenu(kPageKeyList);
        return true;
    case 76:
        // The check has to see the setup as now chosen; if the pad is not ready the binding page
        // stays closed.
        gGame->applyControllerSetup();
        if (checkGamepadReady(false) != 0) {
            result = 0;
            return true;
        }
        callMenu(kPagePadList);
        return true;
    case 77:
        callMenu(kPageControls);
        return true;
    case 78:
        if (value == 0) {
            gGame->gameControl = 0;
        } else {
            // The pad is switched on provisionally so that the check can test it. Only -1 switches
            // back to 0; other results keep the pad chosen. The setup is applied again afterwards
            // to match whichever setting remained.
            gGame->gameControl = 1;
            gGame->applyControllerSetup();
            if (checkGamepadReady(false) == -1) {
                gGame->gameControl = 0;
            }
        }
        gGame->applyControllerSetup();
        return true;
    case 79:
        gGame->invertAxis[3] = value;
        return true;
    case 81:
        gGame->autoCenterPitch = value;
        return true;
    case 82:
        copyMenuText(menuPromptText, sizeof menuPromptText, translateMessage("Default control settings restored."));
        gGame->setDefaultControls();
        callMenu(kPageNotice);
        return true;
    case 141:
        stepSensitivity(gGame->mouseSensitivityX, action);
        return true;
    case 142:
        stepSensitivity(gGame->mouseSensitivityY, action);
        return true;
    case 143:
        // Calibration runs over three commands: this one clears the old values and opens the first
        // page, where handleMenuFrame samples the range every frame. 144 moves on to the second
        // page, and 145 takes the centre and leaves.
        resetControllerCalibration(0);
        callMenu(kPageCalibrate1);
        return true;
    case 144:
        setMenuPage(kPageCalibrate2);
        return true;
    case 145:
        calibrateControllerCenter(0);
        returnFromMenu();
        return true;
    case 347:
        gGame->alwaysRun = value;
        return true;
    default:
        return false;
    }
}

// The sound options' commands; true when the command is one of them.
bool soundCommand(const int32_t command, const int32_t action) {
    switch (command) {
    case 146:
        callMenu(kPageSound);
        return true;
    case 147:
        // Left turns the sound on, any other action mutes it. The mute is cleared first because
        // restartSound returns at once while it is set.
        if (action == kMenuActionDecrease) {
            setSoundMute(0);
            restartSound();
        } else {
            setSoundMute(1);
            gSound.stopAll();
        }
        return true;
    case 148:
    case 149:
        // Commands 148 and 149 stand for channels 0 and 1.
        stepVolume(command - 148, action);
        return true;
    case 152:
        if (action == kMenuActionDecrease) {
            gameBrightness = std::max(gameBrightness - kSliderStep, 0.0f);
        } else if (action == kMenuActionIncrease) {
            gameBrightness = std::min(gameBrightness + kSliderStep, 1.0f);
        }
        return true;
    case 153:
        if (getNumSoundDevices() >= 1) {
            callMenu(kPageSoundDevice);
        }
        return true;
    case 154:
        stepMixingLevel(action);
        return true;
    case 155: {
        // Right selects 16 bits, anything else 8; the rate below works the same way with 44100 and
        // 22050. The device is reopened only for a real change, because that cuts off all sound.
        const int32_t bits = action == kMenuActionIncrease ? 16 : 8;
        if (bits != getSoundOutputBits()) {
            reopenSoundWith(bits, getSoundOutputHz());
        }
        return true;
    }
    case 156: {
        const int32_t hz = action == kMenuActionIncrease ? 44100 : 22050;
        if (hz != getSoundOutputHz()) {
            reopenSoundWith(getSoundOutputBits(), hz);
        }
        return true;
    }
    default:
        return false;
    }
}

// The commands of numbered rows: officers, key remapping, sound devices, save slots and cheats.
int32_t rangedCommand(const int32_t command, const int32_t action, const int32_t value) {
    // Each range is turned into an index by subtracting its first command, so 44 to 74 are
    // officers 0 to 30. Commands outside all ranges do nothing and the page is just rebuilt.
    if (command >= 44 && command <= 74) {
        menuChosenOfficer = command - 44;
        callMenu(kPageTargetFile);
    } else if (command >= 83 && command <= 140) {
        gMenuServices.runRemapCommand(command, action);
    } else if (command >= 157 && command <= 162) {
        chooseSoundDevice(command - 157);
    } else if (command >= kFirstSlotCommand && command <= kLastSlotCommand) {
        const int32_t result = chooseSlot(command);
        // A -1 means chooseSlot opened a confirmation page, so the frame goes on to rebuild it.
        if (result >= 0) {
            return result;
        }
    } else if (command >= 325 && command <= 338) {
        stepCheat(command, action, value);
    }
    return -1;
}

// The selected row's command; the menu result, or -1 when the page is rebuilt and the frame
// returns 0.
int32_t runCommand(const int32_t action) {
    // A page without rows, or a selection left outside them, runs no command.
    if (menuItemCount <= 0 || menuSelection < 0 || menuSelection >= menuItemCount) {
        return -1;
    }
    const SMenuItem& item = menuItems[menuSelection];
    // Command and value are copied before any handler runs, because opening a page can refill
    // menuItems under the reference.
    const int32_t command = item.command;
    const int32_t value = choiceValue(action, item);
    int32_t result = -1;
    // The handlers are asked in turn and the first that knows the command ends the search.
    // soundCommand has no result of its own, so its commands always give -1.
    if (pageCommand(command, action, result) || controlCommand(command, action, value, result) ||
        soundCommand(command, action)) {
        return result;
    }
    return rangedCommand(command, action, value);
}

// The storage check of page 46; true when it replaced the page.
bool checkStorageNotice() {
    const int32_t space = getStorageDeviceFreeSpace(kSaveDeviceDisk);
    // More than 65535 free, or a negative answer other than kStorageNoSpace, lets the title page
    // open. Values from 0 to 65535 and kStorageNoSpace itself keep the notice up.
    if (space != kStorageNoSpace && (space < 0 || space > 65535)) {
        storageCheckStatus = 0;
        setMenuPage(kPageTitle);
        gFrontEndNoticeDone = 1;
        return true;
    }
    storageCheckStatus = kStorageNoSpace;
    return false;
}

}  // namespace

// Runs one menu frame and returns 0 to stay in the menus, or the result that ends them. Upkeep and
// the target screen's timer come before input, so a row's command runs only when neither has ended
// the frame.
int32_t handleMenuFrame() {
    const float step = gGame->realFrameStep;
    if (menuPage == kPageCalibrate1) {
        calibrateControllerRange(0);
    }
    if (quitRequested != 0) {
        return 6;
    }
    resetStorageSelection();
    // These pages work on the disk, so they are closed when another device is chosen.
    if ((menuPage == kPageLoadList || menuPage == kPageSaveList || menuPage == kPageQuitAndLoad ||
         menuPage == kPageOverwrite) &&
        gGame->chosenStorageDevice != kSaveDeviceDisk) {
        returnFromMenu();
    }
    if (menuPage == kPageStorageNotice && checkStorageNotice()) {
        return 0;
    }
    updateFilmEffects(step);
    // Stops at 0, where drawPageFlash no longer draws anything.
    menuPageFade = std::max(menuPageFade - step * kPageFadeRate, 0.0f);

    // While this timer runs the menu reads no input. When it runs out, the officer mark is cleared
    // and the menus end with result 2.
    if (targetScreenTimer > 0.0f) {
        const float before = targetScreenTimer;
        targetScreenTimer -= step;
        if (targetScreenTimer <= 0.0f) {
            eliminatedOfficerIndex = -1;
            targetScreenTimer = 0.0f;
            return 2;
        }
        // True only in the one frame that crosses 1.0, such as from 1.02 to 0.99, so the sound
        // plays once.
        if (before > 1.0f && targetScreenTimer <= 1.0f) {
            gSound.play(nullptr, "target-whoosh @ 5.0");
        }
        advanceMenuPulse();
        return 0;
    }

    int32_t action = updateMenuInput();
    if (action == kMenuActionNone) {
        return 0;
    }
    if (action == kMenuActionThirdButton) {
        // Outside a game, or with the game-over page showing or stacked, there is no play to
        // return to, so the third button acts as choose. Elsewhere it closes the menus from any
        // depth, provided the pad check passes.
        if (menuPage == kPageGameOver || menuInGameFlag == 0 || pageOnStack(kPageGameOver)) {
            action = kMenuActionChoose;
            playMenuSound(kMenuActionChoose);
        } else {
            if (!leaveCheck()) {
                return 0;
            }
            setMenuPage(0);
            return 2;
        }
    }
    if (action == kMenuActionBack) {
        return goBack();
    }
    const int32_t result = runCommand(action);
    if (result >= 0) {
        return result;
    }
    // The command may have changed a setting or the page, so the rows are built anew before they
    // are drawn.
    buildMenuPage(false);
    return 0;
}
