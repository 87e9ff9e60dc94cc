// Building the menu pages: front, pause, save, options, controls, sound and cheats.
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/inputidle.h"
#include "wincore/savegame.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The page's title, looked up in the message table.
void setTitle(const char* const key) {
    copyMenuText(menuTitle, sizeof menuTitle, translateMessage(key));
}

// For fixed labels that go through the message table. Rows with text made at run time, such as
// device names or menuPromptText, call addActionItem directly.
void addAction(const int32_t command, const char* const key) {
    addActionItem(command, translateMessage(key), nullptr);
}

// Any nonzero value selects "Yes", so a flag holding 5 still gives choice 1. With literal set, the
// label and both answers skip the message table; the debug rows use this.
void addNoYes(const int32_t command, const char* const key, const int32_t value, const bool literal = false) {
    if (literal) {
        addChoiceItem(command, key, "No", "Yes", value != 0 ? 1 : 0);
    } else {
        addChoiceItem(command, translateMessage(key), translateMessage("No"), translateMessage("Yes"),
                      value != 0 ? 1 : 0);
    }
}

// The running mission's name without folder and extension.
void currentMissionName(char* const out, const size_t size) {
    const char* name = gMission.rootName;
    // Keeps moving the start past each separator of either kind, so "maps/la_church.dat" yields
    // "la_church.dat". The folder is gone before the dot is searched for, so a dot in a folder
    // name cannot cut the result.
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    std::snprintf(out, size, "%s", name);
    char* const dot = std::strrchr(out, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
}

bool startsWithNoCase(const char* const text, const char* const prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        // A text shorter than the prefix fails at its terminator, so nothing is read beyond it.
        // The casts matter because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool equalsNoCase(const char* const a, const char* const b) {
    // With equal lengths, matching the whole prefix means matching the whole text.
    return std::strlen(a) == std::strlen(b) && startsWithNoCase(a, b);
}

// Without an event list every condition counts as unmet.
bool eventCondition(const char* const name) {
    return gEventList != nullptr && gEventList->testCondition(name);
}

void buildFrontPage(const int32_t page) {
    switch (page) {
    case kPageTitle:
        addAction(2, "New");
        addAction(19, "Load");
        addAction(31, "Options");
        addAction(26, "Quit");
        // The title is the root page, so there is nothing left to go back to.
        menuStackDepth = 0;
        break;
    case kPageNewGame:
        setTitle("New Game");
        // The mask is compared as a number, with each act needing a higher value: 3 gives Training
        // and Act 1, 7 adds Act 2, 15 adds Act 3. Below 3 the page has a title and no rows.
        if (actUnlockMask >= 3) {
            addAction(5, "Training");
            addAction(6, "Act 1 - Louisiana");
        }
        if (actUnlockMask >= 7) {
            addAction(7, "Act 2 - Argentina");
        }
        if (actUnlockMask >= 15) {
            addAction(8, "Act 3 - Germany");
        }
        break;
    case kPageDifficulty:
        setTitle("Choose difficulty level");
        addAction(14, "Easy");
        addAction(15, "Normal");
        addAction(16, "Hard");
        break;
    default:
        // Reached for kPageStorageNotice, which buildPageContents also passes for any page number
        // it does not list.
        setTitle("Warning!");
        addAction(339, "You will not be able to save your game");
        break;
    }
}

// Adds the one pause row that depends on the running mission, chosen by the prefix of its name. A
// mission with none of the three prefixes gets no extra row.
void addMissionRows() {
    char name[kMissionNameSize];
    currentMissionName(name, sizeof name);
    // Must be tested first, because the training mission also starts with "la_" and would
    // otherwise get the map row.
    if (equalsNoCase(name, "la_training")) {
        return;
    }
    if (startsWithNoCase(name, "la_")) {
        // The church has no map row at all, and the graveyard needs one of the two event
        // conditions. Other "la_" missions show it unconditionally.
        const bool mapAllowed = !equalsNoCase(name, "la_church") &&
                                (!equalsNoCase(name, "la_graveyard") || eventCondition("warptograve") ||
                                 eventCondition("hasMapOfZadazar"));
        if (mapAllowed) {
            addAction(41, "Map of Zadazar");
        }
    } else if (startsWithNoCase(name, "ar_")) {
        addAction(42, "Target List");
    } else if (startsWithNoCase(name, "de_")) {
        addAction(43, "Target List");
    }
}

// Rows depend on two things: whether a letterboxed scene is running and whether there is a
// heroine. A scene adds the skip row and hides the mission and save rows.
void buildPausePage() {
    setTitle("Pause");
    const bool cinematic = gGame->letterboxMode != 0;
    CCharacter* const hero = menuHeroine();
    if (cinematic) {
        addAction(39, "Skip scene");
    }
    addAction(40, "Resume");
    if (!cinematic) {
        addMissionRows();
    }
    addAction(25, "Quit");
    addAction(24, "Restart level");
    addAction(19, "Load");
    // Saving needs a heroine whose death state is 0, and no running scene. The null test has to
    // stay in front of the deathState call.
    if (hero != nullptr && hero->deathState() == 0 && !cinematic) {
        addAction(27, "Save");
    }
    addAction(31, "Options");
    if (hero != nullptr) {
        addAction(33, "Cheats");
    }
}

// The second row has command 1, which updateMenuInput turns into the back action, so a caller
// supplies a command for the first answer alone.
void buildYesNo(const char* const title, const int32_t yes, const char* const yesLabel, const char* const noLabel) {
    setTitle(title);
    addAction(yes, yesLabel);
    addAction(1, noLabel);
}

// A failed listing leaves the page and, unless the device is unknown, says why on the message page.
void leaveSlotList(const int32_t code, const bool saveList) {
    // Leaves the list before the message page is called, so the two page changes happen in that
    // order.
    returnFromMenu();
    if (code == kStorageUnknownDevice) {
        return;
    }
    const char* const text = getStorageErrorText(code, gGame->chosenStorageDevice);
    // The whole format is translated, so a translation must keep exactly one %s for the error
    // text. The result goes through menuPromptText, which the message page copies into its body.
    std::snprintf(menuPromptText, sizeof menuPromptText,
                  translateFormat(saveList ? "%s\nSave failed." : "%s\nLoad failed."), text);
    callMenu(kPageMessage);
}

// Reads the saves on the chosen device and turns them into rows. A negative count is an error
// code, and zero means different things for loading and saving.
void buildSlotList(const bool saveList, const bool newPage) {
    setTitle(saveList ? "Save Game - Select Save Game" : "Load Game - Select Save Game");
    if (waitStorageReady(gGame->chosenStorageDevice) == 0) {
        drawMessageScreen(translateMessage("Checking memory card..."));
    }
    // The non-throwing form reports a failed allocation as null, which is what the next test
    // relies on.
    std::unique_ptr<SSaveGameEntry[]> list(new (std::nothrow) SSaveGameEntry[kMenuSlotCount]);
    if (!list) {
        FATAL_ERROR("Out of memory");
    }
    const int32_t count = findSaveGames(gGame->chosenStorageDevice, list.get(), kMenuSlotCount);
    if (count < 0) {
        leaveSlotList(count, saveList);
        return;
    }
    // An empty device is a dead end for loading. When saving, the call goes on so that
    // addSaveSlotRows can offer a new save.
    if (count == 0 && !saveList) {
        addAction(196, "No save games found");
        return;
    }
    // The count is capped because the array holds kMenuSlotCount entries.
    addSaveSlotRows(list.get(), std::min(count, kMenuSlotCount), saveList, newPage);
}

// Reads "h:m:s " at the start of the text; the numbers are held to what an int32 takes.
bool readPlayTime(const char* const text, int64_t parts[3], const char** rest) {
    const char* p = text;
    for (int32_t i = 0; i < 3; ++i) {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(p, &end, 10);
        // No number could be read at this position. On failure rest is left unset and parts may be
        // partly filled, so the caller must use neither.
        if (end == p) {
            return false;
        }
        // Clamped so that the caller's sum cannot overflow: even 2147483647 hours times 3600 is
        // far below the int64 limit.
        parts[i] = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
        p = end;
        // A colon is required after the first two numbers but not after the third, so "1:02" fails
        // and "1:02:05" passes.
        if (i < 2) {
            if (*p != ':') {
                return false;
            }
            ++p;
        }
    }
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    *rest = p;
    return true;
}

void buildSavePrompt() {
    setTitle("Save Game?");
    // Must run before lastSaveName is read, so that the quick save row reflects the result of this
    // check.
    gMenuServices.revalidateLastSave();
    if (lastSaveName[0] != '\0') {
        addAction(30, "Quick save");
    }
    addAction(29, "Save game");
    addAction(1, "Don't save game");
}

void buildSavedPage() {
    setTitle("Game saved.");
    // Replaces the return path with a single entry, so going back from here skips the save pages
    // that led to it. After a save at the end of a mission the entry is 0, meaning no page;
    // otherwise it is the pause page.
    menuStackDepth = 1;
    menuSelectionStack[0] = 0;
    if (missionEndSave != 0) {
        addAction(1, "OK");
        menuPageStack[0] = 0;
    } else {
        addAction(40, "Resume game");
        addAction(1, "Back to pause menu");
        menuPageStack[0] = kPagePause;
    }
}

void buildOptionsPage() {
    setTitle("Options");
    addAction(77, "Control Options");
    addAction(146, "Sound Options");
    addSliderItem(152, translateMessage("Brightness"), gameBrightness, nullptr);
    // In a running game cheats are reached from the pause page instead.
    if (menuInGameFlag == 0) {
        addAction(34, "Enter Cheat");
    }
}

// The rows below the first depend on the chosen control type, so changing it calls for a rebuild
// of the page. Both sets share commands 141 and 142, which stand for the same X and Y sensitivity
// values under different labels.
void buildControlsPage() {
    setTitle("Control Options");
    addChoiceItem(78, translateMessage("Controls"), translateMessage("Keyboard/mouse"), translateMessage("Gamepad"),
                  gGame->gameControl == 1 ? 1 : 0);
    if (gGame->gameControl == 0) {
        addAction(75, "Customize keys");
        // Index 3 is the look up/down slot, the same flag captureAxis sets for that slot. A
        // nonzero value shows as "Normal", zero as "Aviation".
        addChoiceItem(79, translateMessage("Look up/down style"), translateMessage("Aviation"),
                      translateMessage("Normal"), gGame->invertAxis[3] != 0 ? 1 : 0);
        addSliderItem(141, translateMessage("Mouse X sensitivity"),
                      sensitivityToSliderPosition(gGame->mouseSensitivityX), nullptr);
        addSliderItem(142, translateMessage("Mouse Y sensitivity"),
                      sensitivityToSliderPosition(gGame->mouseSensitivityY), nullptr);
        addNoYes(347, "Always Run", gGame->alwaysRun);
    } else {
        addAction(76, "Customize gamepad controls");
        addAction(143, "Calibrate gamepad");
        addSliderItem(142, translateMessage("Look up/down speed"),
                      sensitivityToSliderPosition(gGame->mouseSensitivityY), nullptr);
        addSliderItem(141, translateMessage("Turn left/right speed"),
                      sensitivityToSliderPosition(gGame->mouseSensitivityX), nullptr);
    }
    addNoYes(81, "Look up/down autocenter", gGame->autoCenterPitch);
    addAction(82, "Restore default controls");
}

// Builds the page in stages and stops at the first one that makes the rest pointless: no devices,
// muted, device not open, or no valid selection.
void buildSoundPage() {
    setTitle("Sound Options");
    if (getNumSoundDevices() < 1) {
        addAction(153, "No sound devices.");
        return;
    }
    addNoYes(147, "Mute", isSoundMuted());
    // While muted, the mute row is the whole page.
    if (isSoundMuted() != 0) {
        return;
    }
    if (isSoundActive() != 0) {
        addSliderItem(148, translateMessage("Effects Volume"), volumeToSliderPosition(getSfxChannelVol(0), 0), nullptr);
        addSliderItem(149, translateMessage("Music Volume"), volumeToSliderPosition(getSfxChannelVol(1), 1), nullptr);
    }
    addAction(153, "Select Device");
    if (isSoundDeviceOpen() == 0) {
        return;
    }
    const int32_t selected = getSelectedSoundDevice();
    // The index must be checked before it is used to ask for the device's details.
    if (selected < 0 || selected >= getNumSoundDevices()) {
        return;
    }
    SoundDeviceInfo info = {};
    getSoundDeviceInfo(selected, &info);
    const int32_t level = getHwSoundMixingLevel();
    if (info.hwMixingLevel >= 2) {
        // Mixing level 2 becomes choice 1, "3D"; levels 1 and 0 both become choice 0, "2D".
        addChoiceItem(154, translateMessage("Acceleration"), translateMessage("2D"), translateMessage("3D"),
                      std::max(level - 1, 0));
    } else if (info.hwMixingLevel <= 0 && level < 1) {
        addChoiceItem(155, translateMessage("Quality (Bits)"), translateMessage("8-bit"), translateMessage("16-bit"),
                      getSoundOutputBits() == 16 ? 1 : 0);
        // 30000 merely separates the two rates: 22050 gives choice 0 and 44100 gives choice 1.
        addChoiceItem(156, translateMessage("Quality (Hz)"), translateMessage("22 Khz"), translateMessage("44 Khz"),
                      getSoundOutputHz() > 30000 ? 1 : 0);
    }
}

void buildDevicePage() {
    setTitle("Select sound device");
    // Six rows at most, which keeps the commands within 157 to 162.
    const int32_t count = std::min(getNumSoundDevices(), 6);
    for (int32_t i = 0; i < count; ++i) {
        SoundDeviceInfo info = {};
        getSoundDeviceInfo(i, &info);
        // Forces a terminator, so a name filling the whole field cannot be read past its end.
        info.name[sizeof info.name - 1] = '\0';
        addActionItem(157 + i, info.name, nullptr);
    }
    const int32_t selected = getSelectedSoundDevice();
    // Starts on the device in use. If it lies beyond the listed rows, the selection is left as it
    // was.
    if (selected >= 0 && selected < count) {
        menuSelection = selected;
    }
}

void buildKeyList() {
    setTitle("Customize Keys");
    const auto addControl = [](const int32_t control, const int32_t command) {
        addActionItem(command, gGame->getActionName(control),
                      formatKeyBindingPair(gGame->keyButton[control], gGame->alternateKeyButton[control]));
    };
    // Controls 16 to 24 come first with commands 100 to 108, then 0 to 12 with 84 to 96. Controls
    // 13 to 15 have no row. Whatever handles these commands must undo the same offsets: 104 is
    // control 20.
    for (int32_t control = 16; control <= 24; ++control) {
        addControl(control, 100 + control - 16);
    }
    for (int32_t control = 0; control <= 12; ++control) {
        addControl(control, 84 + control);
    }
}

void buildPadList() {
    setTitle("Customize Gamepad");
    // The order must match the slots of gamepadAxis, since the loop index serves both. Slot 0,
    // forward and back, is the one captureAxis reads with the opposite sign.
    static constexpr const char* kAxisRows[4] = {"Move forward/back", "Strafe left/right", "Turn left/right",
                                                 "Look up/down"};
    for (int32_t slot = 0; slot < 4; ++slot) {
        addActionItem(136 + slot, translateMessage(kAxisRows[slot]), gGame->getPadAxisName(gGame->gamepadAxis[slot]));
    }
    // Buttons use commands 110 to 122, clear of the axis commands 136 to 139.
    for (int32_t control = 0; control <= 12; ++control) {
        addActionItem(110 + control, gGame->getActionName(control),
                      gGame->getPadButtonName(gGame->gamepadButton[control]));
    }
}

void buildCaptureOrCalibration(const int32_t page) {
    switch (page) {
    case kPageKeyCapture:
    case kPageAxisCapture:
    case kPageButtonCapture:
        setTitle(page == kPageKeyCapture    ? "Customize Keys"
                         : page == kPageAxisCapture ? "Customize Gamepad Axis"
                                                    : "Customize Gamepad Button");
        // The prompt must already be in menuPromptText when the page is built. All three capture
        // pages use command 83; what is being bound is kept in remapBindingIndex or
        // remapAxisIndex.
        addActionItem(83, menuPromptText, nullptr);
        break;
    case kPageCalibrate1:
        setTitle("Gamepad calibration: Step 1");
        copyMenuText(menuBody, sizeof menuBody,
                     translateMessage("Move all gamepad axes in all directions, then press ENTER."));
        // The row has no text but is needed: updateMenuInput ignores Enter on a page without
        // items.
        addActionItem(144, "", nullptr);
        break;
    default:
        setTitle("Gamepad calibration: Step 2");
        copyMenuText(menuBody, sizeof menuBody, translateMessage("Center gamepad on all axes, then press ENTER"));
        addActionItem(145, "", nullptr);
        break;
    }
}

// Each cheat row has its own unlock bit, and some also need a suitable heroine. The debug rows at
// the end depend on debugEnabled instead.
void buildCheatsPage() {
    setTitle("Cheats");
    addAction(34, "Enter cheat code");
    // Bit 2 tests the value 4, so a mask of 5 unlocks rows 0 and 2: god mode and the frozen
    // enemies.
    const auto unlocked = [](const int32_t bit) { return (cheatUnlockMask & (1u << bit)) != 0; };
    if (unlocked(0)) {
        addNoYes(329, "God mode", gGame->godMode);
    }
    if (unlocked(1)) {
        char value[16];
        std::snprintf(value, sizeof value, "%.1f", static_cast<double>(gGame->timeScale));
        addStepperItem(330, translateMessage("Time factor"), value);
    }
    if (unlocked(2)) {
        addChoiceItem(331, translateMessage("Enemies"), translateMessage("Thawed"), translateMessage("Frozen"),
                      gGame->enemiesFrozen != 0 ? 1 : 0);
    }
    if (menuHeroine() != nullptr) {
        if (unlocked(3)) {
            addAction(332, "Restore health");
        }
        // Bloodlust and body weapons apply to CMainCharacter alone, so another playable character
        // gets at most the health row.
        if (isActorOfType(gHeroes[0], CMainCharacter::actorType.hash)) {
            if (unlocked(4)) {
                addAction(333, "Fill bloodlust");
            }
            if (unlocked(5)) {
                addNoYes(334, "Show weapons on body", gGame->showWeaponsOnBody);
            }
        }
    }
    if (unlocked(6)) {
        addNoYes(337, "Brelly mode", gGame->bodyScaleCheat);
    }
    if (unlocked(7)) {
        addNoYes(336, "Gratuitous dismemberment", gGame->gratuitousDismemberment);
    }
    if (gGame->debugEnabled == 0) {
        return;
    }
    static constexpr const char* kDebugPages[9] = {"None",       "Frame rate", "Rendering", "Sound",    "Visibility",
                                                   "Events",     "Difficulty", "Memory",    "Character"};
    const int32_t page = gGame->debugDisplayMode;
    // Modes outside 1 to 8 show "None", which also keeps the index inside the table.
    addStepperItem(325, "Debug mode", page >= 1 && page <= 8 ? kDebugPages[page] : kDebugPages[0]);
    addNoYes(326, "Show collision", gGame->showCollision, true);
    addNoYes(327, "Show triggers", gGame->showTriggers, true);
    addNoYes(335, "Show Safe Area", gGame->showSafeArea, true);
    addNoYes(338, "Motion debug", motionDebugFlag, true);
    addStepperItem(328, "Collision geometry",
                   gCollisionGeometryMode == 1   ? "Simple"
                   : gCollisionGeometryMode == 2 ? "Room colors"
                                                 : "Off");
}

// These pages show menuPromptText in different places: the message page in its body, the notice as
// the row's label, the code result as the title. Its text is copied as it stands, without another
// lookup.
void buildMessagePage(const int32_t page) {
    switch (page) {
    case kPageMessage:
        setTitle("Warning");
        copyMenuText(menuBody, sizeof menuBody, menuPromptText);
        addActionItem(1, "OK", nullptr);
        break;
    case kPageNotice:
        setTitle("Message");
        addActionItem(1, menuPromptText, nullptr);
        break;
    case kPageCodeResult:
        copyMenuText(menuTitle, sizeof menuTitle, menuPromptText);
        // An accepted code offers just "OK"; any other result also allows a retry. "OK" and "Back"
        // share command 36.
        if (cheatAccepted == 1) {
            addAction(36, "OK");
        } else {
            addAction(37, "Try again");
            addAction(36, "Back");
        }
        break;
    default:
        setTitle("Enter Cheat Code");
        addActionItem(35, "", nullptr);
        break;
    }
}

// Maps a page number to the function that fills it. It relies on buildMenuPage having emptied the
// title, body and item count beforehand.
void buildPageContents(const int32_t page, const bool newPage) {
    switch (page) {
    case 0:
        // Page 0 means no menu, so the return path and the end-of-mission save flag are dropped
        // and cannot affect the next menu.
        menuStackDepth = 0;
        missionEndSave = 0;
        break;
    case kPageTitle:
    case kPageNewGame:
    case kPageDifficulty:
        buildFrontPage(page);
        break;
    case kPagePause:
        buildPausePage();
        break;
    case kPageQuit:
        buildYesNo("Quit game?", 26, "Yes", "No");
        break;
    case kPageQuitAndLoad:
        buildYesNo("Quit game and load another game?", 20, "Yes", "No");
        break;
    case kPageRestart:
        buildYesNo("Restart level?", 23, "Yes", "No");
        break;
    case kPageGameOver:
        setTitle("Game Over");
        addAction(23, "Continue");
        addAction(26, "Quit");
        addAction(19, "Load");
        break;
    case kPageLoadList:
    case kPageSaveList:
        buildSlotList(page == kPageSaveList, newPage);
        break;
    case kPageSaved:
        buildSavedPage();
        break;
    case kPageSaveNotice:
        setTitle("Save Game");
        copyMenuText(
            menuBody, sizeof menuBody,
            translateMessage("Your game will be saved at the start of the current level.  Continue with save?"));
        addAction(28, "OK");
        addAction(1, "Don't save");
        break;
    case kPageSavePrompt:
        buildSavePrompt();
        break;
    case kPageOverwrite:
        buildYesNo("Overwrite save game?", 21, "Yes", "No");
        break;
    case kPageOptions:
        buildOptionsPage();
        break;
    case kPageControls:
        buildControlsPage();
        break;
    case kPageSound:
        buildSoundPage();
        break;
    case kPageSoundDevice:
        buildDevicePage();
        break;
    case kPageKeyCapture:
    case kPageAxisCapture:
    case kPageButtonCapture:
    case kPageCalibrate1:
    case kPageCalibrate2:
        buildCaptureOrCalibration(page);
        break;
    case kPageKeyList:
        buildKeyList();
        break;
    case kPagePadList:
        buildPadList();
        break;
    case kPageTownMap:
    case kPageTargetFile:
        // One blank row, so that the page has an item for Enter to act on.
        addActionItem(0, "", nullptr);
        break;
    case kPageTargets2:
        // Fifteen blank rows, which moveInGrid treats as four columns with three items in the last
        // row.
        for (int32_t command = 44; command <= 58; ++command) {
            addActionItem(command, "", nullptr);
        }
        break;
    case kPageTargets3:
        // Sixteen rows, a full grid of four by four.
        for (int32_t command = 59; command <= 74; ++command) {
            addActionItem(command, "", nullptr);
        }
        break;
    case kPageMessage:
    case kPageNotice:
    case kPageCodeResult:
        buildMessagePage(page);
        break;
    case kPageCheats:
        buildCheatsPage();
        break;
    case kPageCodeEntry:
        // Only on entry: a rebuild after each letter must keep the letters still waiting.
        if (newPage) {
            flushKeyboard();
            menuTypedLength = 0;
            menuTypedText[0] = '\0';
        }
        buildMessagePage(page);
        break;
    default:
        buildFrontPage(kPageStorageNotice);
        break;
    }
}

}  // namespace

// Turns save entries into menu rows. Row number, command 197 + row and saveSlotNames[row] must
// stay in step, because the name is what ties a row to its file. The caller's array is sorted in
// place.
void addSaveSlotRows(SSaveGameEntry* const entries, const int32_t count, const bool saveList, const bool newPage) {
    if (entries == nullptr || count <= 0) {
        if (saveList) {
            addAction(197, "(New save game)");
            saveSlotNames[0][0] = '\0';
        }
        return;
    }
    const int32_t n = std::min(count, kMenuSlotCount);
    std::sort(entries, entries + n, compareSaveListEntries);
    int32_t row = 0;
    // The new-save row takes a slot of its own, so a full list leaves it out and existing saves
    // can just be overwritten. An empty name in slot 0 marks it.
    if (saveList && n < kMenuSlotCount) {
        addAction(197, "(New save game)");
        saveSlotNames[0][0] = '\0';
        row = 1;
    }
    for (int32_t i = 0; i < n && row < kMenuSlotCount; ++i) {
        const SSaveGameEntry& entry = entries[i];
        // A name without its terminator is no save this list can name again.
        if (std::memchr(entry.fileName, '\0', sizeof entry.fileName) == nullptr || entry.fileName[0] == '\0') {
            // Skipping leaves row unchanged, so the rows stay without gaps.
            continue;
        }
        char description[kSaveDescriptionSize + 1];
        // The stored description may fill its field without a terminator, so it is copied into a
        // buffer one byte longer and ended there.
        std::memcpy(description, entry.description, kSaveDescriptionSize);
        description[kSaveDescriptionSize] = '\0';
        int64_t parts[3] = {};
        const char* label = description;
        int64_t seconds = 0;
        if (readPlayTime(description, parts, &label)) {
            // "1:02:05 Graveyard" gives 3600 + 120 + 5 = 3725 seconds and the label "Graveyard".
            // Text without a leading time keeps its full description and 0 seconds.
            seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
        } else {
            label = description;
        }
        char trimmed[kMenuTextSize];
        copyMenuText(trimmed, sizeof trimmed, label);
        size_t length = std::strlen(trimmed);
        // Strips separators left at the end, so "Graveyard : " becomes "Graveyard".
        while (length > 0 && (trimmed[length - 1] == ' ' || trimmed[length - 1] == ':')) {
            trimmed[--length] = '\0';
        }
        SMenuItem* const item = addActionItem(197 + row, trimmed, nullptr);
        item->playSeconds = static_cast<int32_t>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
        // Going through uint32_t keeps a time with the top bit set positive instead of
        // sign-extending it.
        item->saveTime = static_cast<int64_t>(static_cast<uint32_t>(entry.fileTime));
        copyMenuText(saveSlotNames[row], sizeof saveSlotNames[row], entry.fileName);
        // Preselects the last save when the page is entered; a rebuild keeps the player's
        // selection. The device is compared too, as another one may hold a file of the same name.
        if (newPage && gGame->chosenStorageDevice == lastSaveDevice &&
            std::strcmp(entry.fileName, lastSaveName) == 0) {
            menuSelection = row;
        }
        ++row;
    }
}

// Rebuilds the current page from nothing. newPage is true on entry and false for a refresh, which
// keeps the typed text and the selection in the save list.
void buildMenuPage(const bool newPage) {
    menuTitle[0] = '\0';
    menuBody[0] = '\0';
    // Has to be reset before the contents are built, or the old rows would remain ahead of the new
    // ones.
    menuItemCount = 0;
    buildPageContents(menuPage, newPage);
    // Worked out after the build because a failed slot listing can change menuPage on the way. The
    // button capture page is the one page that runs with the mode off.
    const bool inputMode = menuPage != 0 && menuPage != kPageButtonCapture;
    // Staying without a page leaves the mode to the caller (the game loop turns it on as it ends).
    if (newPage || (!inputMode && menuPage != 0)) {
        setMenuInputMode(inputMode ? 1 : 0);
    }
}
