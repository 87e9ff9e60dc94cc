// The menu state: pages, rows, selection, the page stack and the menu pictures.
#include "core/game/menu.h"

#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/filmEffects.h"
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "core/game/remapping.h"
#include "core/game/saveGames.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/savegame.h"
#include "wincore/winstick.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Holds the menu's state in shared globals and carries out the moves between pages. callMenu
// pushes the current page and selection, then goes through setMenuPage, which has buildMenuPage
// refill the rows and afterwards swaps the pictures; returnFromMenu pops the same way and puts the
// old selection back. The row builders append to menuItems and advance menuItemCount, each
// returning the row so that the caller can fill in more. The remaining helpers draw a blocking
// message frame, or turn bindings, volumes and the highlight phase into what a page shows.
int32_t menuInGameFlag = 0;

int32_t menuSelection = 0;
SMenuItem menuItems[kMaxMenuItems];
int32_t menuItemCount = 0;
// Entries in use in the two parallel stacks below, which is also the index the next push writes
// to.
int32_t menuStackDepth = 0;
int32_t menuPageStack[kMenuStackSize] = {};
int32_t menuSelectionStack[kMenuStackSize] = {};
float menuPageFade = 0.0f;
char menuTitle[kMenuTitleSize] = {};
char menuBody[kMenuBodySize] = {};
int32_t menuScrollTop = 0;
char menuPromptText[kMenuPromptSize] = {};
int32_t remapBindingIndex = 0;
int32_t remapAxisIndex = 0;
char menuTypedText[kMenuTypedSize] = {};
int32_t menuTypedLength = 0;
int32_t menuChosenOfficer = 0;

// unlockActsForMission only ORs bits into this mask, so reaching an earlier mission later does not
// lock an act again.
uint8_t actUnlockMask = 3;
uint32_t cheatUnlockMask = 0;
uint8_t missionEndSave = 0;
int32_t cheatAccepted = 0;
char saveSlotNames[kMenuSlotCount][kMenuSlotNameSize] = {};
char newGameMission[256] = {};
char chosenSaveName[kMenuSlotNameSize] = {};
int32_t storageCheckStatus = 0;
int32_t gFrontEndNoticeRequest = 0;
int32_t gFrontEndNoticeDone = 0;

// Filled by position, so the entries must keep the field order of SMenuPictures. The names of
// townMap and targetPicture are rewritten by switchMenuPictures before those pictures are loaded.
SMenuPictures gMenuPictures = {
    {kTextureRefTag, 0, "menu_background_ingame.tif"},
    {kTextureRefTag, 0, "menu_background_title_pc.tif"},
    {kTextureRefTag, 0, "menu_overlay_ingame.tif"},
    {kTextureRefTag, 0, "menu_overlay_title.tif"},
    {kTextureRefTag, 0, "BBWHITE.RAW"},
    {kTextureRefTag, 0, "ob_LA_newtown_Map.tif"},
    {kTextureRefTag, 0, "ob_AR_targetfile.tif"},
    {kTextureRefTag, 0, "ob_DE_targetfile.tif"},
    {kTextureRefTag, 0, "ob_stamp.tif"},
    {kTextureRefTag, 0, ""},
    {kTextureRefTag, 0, "eax_logo.tif"},
};

// Filled by position in the field order of SMenuServices; resetMenuServices repeats the same list,
// so a change here belongs there too.
SMenuServices gMenuServices = {loadSavedGame,   saveGame,         readSaveBlob, revalidateLastSave,
                               runRemapCommand, runCheatEntryCommand, drawTownMap,  drawTargetList,
                               drawOfficerCaption};

void resetMenuServices() {
    gMenuServices = SMenuServices{loadSavedGame,   saveGame,         readSaveBlob, revalidateLastSave,
                                  runRemapCommand, runCheatEntryCommand, drawTownMap,  drawTargetList,
                                  drawOfficerCaption};
}

namespace {

constexpr int32_t kMessageScreenLines = 10;
constexpr int32_t kMessageScreenLineSize = 64;

// Loading works by selecting the picture on stage 0, so stage 0 changes as a side effect. The
// result is ignored because a page may open without its picture.
void loadPicture(STextureRef& picture) {
    picture.index = 0;
    selectMenuPicture(picture);
}

// A picture the cache has, or whose ".tex" or image file the art folder holds.
bool isMenuPictureAvailable(STextureRef& picture) {
    if (picture.name[0] == '\0') {
        return false;
    }
    if (isTextureCached(&picture)) {
        return true;
    }
    // The precision caps the copy at kTextureNameSize characters, so the 8 spare bytes hold ".tex"
    // and the terminator even when the name has no dot to cut at.
    char texName[kTextureNameSize + 8];
    std::snprintf(texName, sizeof texName, "%.*s", kTextureNameSize, picture.name);
    char* const dot = std::strrchr(texName, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    // The extension is swapped, not added: "ob_stamp.tif" is looked for as "ob_stamp.tex" first,
    // and under its own name only if that fails.
    std::strncat(texName, ".tex", sizeof texName - std::strlen(texName) - 1);
    CInStreamFile tex;
    if (tex.open("art", texName, 1) != 0) {
        return true;
    }
    CImageFile image;
    image.setFileName("art", picture.name);
    char message[256];
    return image.readHeader(message, sizeof message) != 0;
}

// Relies on the four picture page ids being consecutive, 33 to 36; an id inserted between them
// would count as a picture page.
bool isPicturePage(const int32_t page) {
    return page >= kPageTownMap && page <= kPageTargetFile;
}

// The pictures of the page's group: released first, then the group's own loaded.
void switchMenuPictures(const int32_t page) {
    SMenuPictures& p = gMenuPictures;
    const bool picturePage = isPicturePage(page);
    // Released even when the page is the town map itself, because the name chosen below can differ
    // from the one loaded before.
    freeTexture(&p.townMap);
    if (page != kPageTargets2) {
        freeTexture(&p.targetFileAR);
    }
    if (page != kPageTargets3) {
        freeTexture(&p.targetFileDE);
    }
    if (page != kPageTargetFile && p.targetPicture.name[0] != '\0') {
        freeTexture(&p.targetPicture);
    }
    if (!picturePage) {
        freeTexture(&p.stamp);
    }
    if (picturePage) {
        // The in-game background and the page pictures take turns: picture pages release it, and
        // the next ordinary page loads it again.
        freeTexture(&p.backgroundInGame);
        if (page == kPageTownMap) {
            const bool tazrelo = gEventList != nullptr && gEventList->testCondition("tazrelo");
            copyMenuText(p.townMap.name, sizeof p.townMap.name,
                         tazrelo ? "ob_LA_newtown_Map_tazrelo.tif" : "ob_LA_newtown_Map.tif");
            loadPicture(p.townMap);
        } else if (page == kPageTargets2) {
            loadPicture(p.targetFileAR);
        } else if (page == kPageTargets3) {
            loadPicture(p.targetFileDE);
        } else {
            // An index outside the roster falls back to entry 0, so the roster is not read out of
            // bounds.
            const int32_t officer =
                menuChosenOfficer >= 0 && menuChosenOfficer < kOfficerRosterSize ? menuChosenOfficer : 0;
            const SOfficer& chosen = gOfficerRoster[officer];
            // The act picks the prefix: an officer of act 2 with the key "x" gives "ob_ar_x.tif",
            // while any other act gives "ob_de_x.tif".
            std::snprintf(p.targetPicture.name, sizeof p.targetPicture.name, "ob_%s_%s.tif",
                          chosen.act == 2 ? "ar" : "de", chosen.pictureKey != nullptr ? chosen.pictureKey : "");
            loadPicture(p.targetPicture);
        }
        loadPicture(p.stamp);
    } else if (page != 0) {
        // Page 0 shows no menu: its pictures wait for the next page.
        loadPicture(p.backgroundInGame);
    }
    if (page == kPageSound) {
        loadPicture(p.logo);
    } else {
        freeTexture(&p.logo);
    }
}

// Gives 0 when there is no font yet, so rows can be built without one.
int32_t measure(const char* const text) {
    return gTitleFont != nullptr && text != nullptr && text[0] != '\0' ? gTitleFont->getStringWidth(text) : 0;
}

// Position 0..1 on the logarithmic curve from low to high.
float logCurvePosition(const float value, const float low, const float high) {
    // The negated test also sends a NaN to 0, and it keeps values at or below low away from the
    // logarithm.
    if (!(value > low)) {
        return 0.0f;
    }
    if (value >= high) {
        return 1.0f;
    }
    // Equal ratios cover equal distances. For the sensitivity range 0.2 to 5, a value of 1 gives
    // ln 5 / ln 25 = 0.5, the middle of the slider. Both ends must be above zero.
    return (std::log(value) - std::log(low)) / (std::log(high) - std::log(low));
}

}  // namespace

CCharacter* menuHeroine() {
    return gHeroes[0] != nullptr ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

void copyMenuText(char* const out, const size_t size, const char* const text) {
    if (out == nullptr || size == 0) {
        return;
    }
    // Leaves one byte for the terminator: with size 4, "abcdef" becomes "abc".
    const size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
    if (length > 0) {
        // memmove allows overlap, so the text may already lie in the output buffer, as when
        // menuPromptText is passed to showMenuMessage.
        std::memmove(out, text, length);
    }
    out[length] = '\0';
}

bool selectMenuPicture(STextureRef& picture) {
    if (!isMenuPictureAvailable(picture)) {
        // Without this, the texture selected earlier would stay on stage 0 and be drawn in place
        // of the one not found.
        deselectTexture(0);
        return false;
    }
    selectTexture(&picture, 0);
    return true;
}

void setMenuPage(const int32_t page) {
    // Set on every call, so leaving the key capture page by any route turns the mask off again.
    if (gKeySource != nullptr) {
        gKeySource->setKeyCodeMask(page == kPageKeyCapture ? 1 : 0);
    }
    // Asking for the page already shown only rebuilds its rows: selection, pulse and fade stay as
    // they are. On a real change menuPage must be set before buildMenuPage, which builds whatever
    // page menuPage names.
    if (page != menuPage) {
        menuPage = page;
        menuSelection = 0;
        menuPulsePhase = 1.0f;
        menuPageFade = 1.0f;
        buildMenuPage(true);
    } else {
        buildMenuPage(false);
    }
    switchMenuPictures(page);
}

void callMenu(const int32_t page) {
    if (menuStackDepth >= kMenuStackSize) {
        FATAL_ERROR("callMenu - stack full");
    }
    // Saved before setMenuPage, which overwrites both values when the page changes.
    menuPageStack[menuStackDepth] = menuPage;
    menuSelectionStack[menuStackDepth] = menuSelection;
    ++menuStackDepth;
    setMenuPage(page);
}

void returnFromMenu() {
    // Returning with nothing on the stack closes the menu by going to page 0.
    if (menuStackDepth <= 0) {
        menuStackDepth = 0;
        setMenuPage(0);
        return;
    }
    --menuStackDepth;
    // setMenuPage resets the selection to 0 on a page change, so the saved one is applied only
    // after it returns.
    const int32_t selection = menuSelectionStack[menuStackDepth];
    setMenuPage(menuPageStack[menuStackDepth]);
    menuSelection = selection;
}

void showMenuMessage(const char* const text) {
    // Copied first, because callMenu builds the message page before it returns.
    copyMenuText(menuPromptText, sizeof menuPromptText, text);
    callMenu(kPageMessage);
}

SMenuItem* addMenuItem(const int32_t command, const int32_t kind, const char* const label) {
    if (menuItemCount >= kMaxMenuItems) {
        FATAL_ERROR("Too many menu items");
    }
    // The pointer refers to a slot of menuItems, so it describes this row only until the rows are
    // rebuilt. The slot is cleared first so that nothing of an earlier page's row shows through.
    SMenuItem* const item = &menuItems[menuItemCount++];
    *item = SMenuItem{};
    item->kind = kind;
    item->command = command;
    copyMenuText(item->label, sizeof item->label, label);
    item->labelWidth = measure(item->label);
    item->valueWidth = 0;
    return item;
}

SMenuItem* addActionItem(const int32_t command, const char* const label, const char* const valueText) {
    SMenuItem* const item = addMenuItem(command, kMenuItemKindAction, label);
    // A null value text leaves the row's value empty with width 0.
    if (valueText != nullptr) {
        copyMenuText(item->valueText, sizeof item->valueText, valueText);
        item->valueWidth = measure(item->valueText);
    }
    return item;
}

SMenuItem* addStepperItem(const int32_t command, const char* const label, const char* const valueText) {
    SMenuItem* const item = addActionItem(command, label, valueText);
    item->kind = kMenuItemKindStepper;
    return item;
}

SMenuItem* addChoiceItem(const int32_t command, const char* const label, const char* const choice0,
                         const char* const choice1, const int32_t current) {
    // The third label stays empty from the clearing in addMenuItem, which marks a row of two
    // choices; a caller wanting three fills choiceLabel[2] through the returned pointer.
    SMenuItem* const item = addMenuItem(command, kMenuItemKindChoice, label);
    copyMenuText(item->choiceLabel[0], sizeof item->choiceLabel[0], choice0);
    copyMenuText(item->choiceLabel[1], sizeof item->choiceLabel[1], choice1);
    item->choice = current;
    return item;
}

SMenuItem* addSliderItem(const int32_t command, const char* const label, const float position,
                         const char* const extraText) {
    SMenuItem* const item = addMenuItem(command, kMenuItemKindSlider, label);
    // Clamped to 0..1: 1.2 becomes 1, and a NaN fails the first test and becomes 0.
    item->position = position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
    if (extraText != nullptr) {
        copyMenuText(item->extraText, sizeof item->extraText, extraText);
    }
    return item;
}

void freeMenuTextures() {
    SMenuPictures& p = gMenuPictures;
    for (STextureRef* const picture : {&p.backgroundInGame, &p.targetFileAR, &p.targetFileDE, &p.stamp, &p.townMap,
                                       &p.logo}) {
        freeTexture(picture);
    }
}

// Draws and presents a complete frame by itself, so it must not be called between another
// beginScene and endScene. A null text or a missing font leaves just the background.
void drawMessageScreen(const char* const text) {
    const int32_t w = screenWidth;
    const int32_t h = screenHeight;
    CMini3D::beginScene();
    selectMenuPicture(gMenuPictures.backgroundInGame);
    drawBackgroundQuad(255, 250, false);
    if (gTitleFont != nullptr && text != nullptr) {
        char lines[kMessageScreenLines][kMessageScreenLineSize] = {};
        // Lines wrap at 84 percent of the screen width, for example 1075 pixels of 1280. At most
        // 10 lines are drawn, the first a quarter of the way down.
        const int32_t count = gTitleFont->wrapText(text, &lines[0][0], kMessageScreenLines, kMessageScreenLineSize,
                                                   w * 84 / 100);
        const int32_t lineHeight = gTitleFont->lineHeight;
        for (int32_t i = 0; i < count && i < kMessageScreenLines; ++i) {
            gTitleFont->printCentered(w / 2, h / 4 + i * lineHeight, 255, 0, lines[i]);
        }
    }
    // Must come before endScene so that text still pending is part of this frame.
    CBitFont::flushAll();
    // Input is still read on each frame, but the resulting action is dropped, so the player cannot
    // act on this screen.
    updateMenuInput();
    CMini3D::endScene();
    CMini3D::present();
    if (gGame != nullptr) {
        gGame->updateFrameTime(1024);
    }
}

void showMessageWhileStorageBusy(const char* const text) {
    if (gGame != nullptr) {
        gGame->resetFrameTiming();
    }
    // The disk storage is ready at once: one frame is drawn.
    do {
        drawMessageScreen(text);
    } while (waitStorageReady(kSaveDeviceDisk) == 0);
}

const char* formatKeyBindingPair(const int32_t primary, const int32_t alternate) {
    static char pair[2 * kMenuTextSize + 4];
    char first[kMenuTextSize];
    if (primary > 0 && alternate > 0) {
        // Copied out so that the first name does not depend on what the second getKeyBindingName
        // call does with its result.
        copyMenuText(first, sizeof first, getKeyBindingName(primary));
        std::snprintf(pair, sizeof pair, "%s / %s", first, getKeyBindingName(alternate));
    } else if (primary > 0 && alternate < 0) {
        // One name alone is shown only when the other binding is negative; a zero is not treated
        // as unbound here.
        copyMenuText(pair, sizeof pair, getKeyBindingName(primary));
    } else if (alternate > 0 && primary < 0) {
        copyMenuText(pair, sizeof pair, getKeyBindingName(alternate));
    } else {
        const char* const none = translateMessage("(none)");
        // An absent or empty translation falls back to the key name table's entry for no binding.
        copyMenuText(pair, sizeof pair, none != nullptr && none[0] != '\0' ? none : getKeyName(kBindingNone));
    }
    return pair;
}

int32_t checkGamepadReady(const bool openControlsPage) {
    // Applied before gameControl and the controller state are read. gGame must exist here; it is
    // not tested.
    gGame->applyControllerSetup();
    if (gGame->gameControl != 1) {
        return 0;
    }
    const SControllerState& pad = gControllers[0];
    const bool connected = pad.type != kControllerNone && pad.connected != 0;
    if (connected && isControllerCalibrated(0)) {
        return 0;
    }
    // Opened before the message so that it lies beneath it, and leaving the message lands on the
    // controls page. This path takes two entries of the page stack, and callMenu is fatal when it
    // is full.
    if (openControlsPage) {
        callMenu(kPageControls);
    }
    copyMenuText(
        menuPromptText, sizeof menuPromptText,
        translateMessage(connected ? "Your gamepad hasn't been properly calibrated.  Please calibrate your gamepad."
                                   : "Can't read the gamepad.  Make sure a gamepad is plugged in and try again."));
    callMenu(kPageMessage);
    return connected ? 1 : -1;
}

uint32_t pulseColour(const uint32_t first, const uint32_t second) {
    // The phase runs up over 0..1 and is mirrored above 1, so 1.25 counts as 0.75. setMenuPage
    // starts it at 1, which shows a new page's highlight fully in the second colour.
    const float p = menuPulsePhase > 1.0f ? 2.0f - menuPulsePhase : menuPulsePhase;
    if (!(p > 0.0f)) {
        return first & 0xFFFFFFu;
    }
    if (p >= 1.0f) {
        return second & 0xFFFFFFu;
    }
    // The second colour's weight grows with p, so the colour meets both ends without a jump.
    const uint32_t t = static_cast<uint32_t>(p * 256.0f);
    uint32_t colour = 0;
    // Each channel is blended on its own so that no carry spills into its neighbour.
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (first >> shift) & 0xFFu;
        const uint32_t b = (second >> shift) & 0xFFu;
        colour |= (((a * (256u - t) + b * t) >> 8) & 0xFFu) << shift;
    }
    return colour;
}

// Either pointer may be null when only one end is wanted. The low end is kept above zero because
// the slider curve takes its logarithm.
void volumeSliderRange(const int32_t kind, float* const low, float* const high) {
    const float top = kind == 1 ? 0.3f : 0.5f;
    if (high != nullptr) {
        *high = top;
    }
    if (low != nullptr) {
        *low = top * 0.1f;
    }
}

float volumeToSliderPosition(const float value, const int32_t kind) {
    float low = 0.0f;
    float high = 0.0f;
    volumeSliderRange(kind, &low, &high);
    // An effects volume of 0.25 in the range 0.05 to 0.5 gives ln 5 / ln 10, about 0.7.
    return logCurvePosition(value, low, high);
}

float sensitivityToSliderPosition(const float value) {
    return logCurvePosition(value, kSensitivityLow, kSensitivityHigh);
}

// The front end runs its own requests; inside the game loop there are none yet.
void runPendingFrontEndRequest() {
}

void unlockActsForMission(const char* const missionFile) {
    // Done before the null test, so training and act 1 are open whatever is passed.
    actUnlockMask |= 3;
    if (missionFile == nullptr) {
        return;
    }
    // The cast matters: toupper is undefined for negative values, which a plain char can hold.
    const auto upper = [](const char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    static constexpr char kRooftop[] = "AR_MB_ROOFTOP";
    bool rooftop = true;
    // Compares only the prefix, without regard to case, and stops at the end of a shorter name. A
    // match leaves the mask alone although the name begins with AR, so that mission does not open
    // act 2.
    for (size_t i = 0; i + 1 < sizeof kRooftop; ++i) {
        if (missionFile[i] == '\0' || upper(missionFile[i]) != kRooftop[i]) {
            rooftop = false;
            break;
        }
    }
    if (rooftop || missionFile[0] == '\0' || missionFile[1] == '\0') {
        return;
    }
    const char first = upper(missionFile[0]);
    const char second = upper(missionFile[1]);
    if (first == 'A' && second == 'R') {
        actUnlockMask |= 7;
    } else if (first == 'D' && second == 'E') {
        // The character at index 2 may be anything, so "de_c1b" and whatever follows it matches
        // and gives 15, while other DE names give 31. The tests run left to right and stop at the
        // terminator, so a short name is not read past its end.
        const bool firstLevel = missionFile[2] != '\0' && missionFile[3] != '\0' && upper(missionFile[3]) == 'C' &&
                                missionFile[4] != '\0' && upper(missionFile[4]) == '1' && missionFile[5] != '\0' &&
                                upper(missionFile[5]) == 'B';
        actUnlockMask |= firstLevel ? 15 : 31;
    }
}
