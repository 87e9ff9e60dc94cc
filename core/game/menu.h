#pragma once
#include "engine/texture.h"

#include <cstddef>
#include <cstdint>

class CBitFont;

// The menu system: a current page of rows, a stack of the pages the player came from, the
// per-frame input step, the draw, and the page builder and command handler behind them.

// Menu results besides 0 (stay) and 1 (start a new game).
constexpr int32_t kMenuPlayOn = 2;
constexpr int32_t kMenuSkipCinematic = 3;
constexpr int32_t kMenuRestartMission = 4;
constexpr int32_t kMenuSavedGameLoaded = 5;
constexpr int32_t kMenuLeave = 6;

// The mouse sensitivity slider's range.
constexpr float kSensitivityLow = 0.2f;
constexpr float kSensitivityHigh = 5.0f;

// The two colours the highlighted item pulses between.
constexpr uint32_t kPulseDark = 0x280A0A;   // (40, 10, 10)
constexpr uint32_t kPulseLight = 0xF0B4B4;  // (240, 180, 180)

// Switches to the page (0: no page).
void setMenuPage(int32_t page);
// One frame of the page on screen; the menu result (0 stay, 1 start a new game, 2 play on, 3 skip
// the cinematic, 4 restart the mission, 5 a saved game was loaded, 6 leave).
int32_t handleMenuFrame();
// Runs the request the menus left for the game loop, if any.
void runPendingFrontEndRequest();
// Set by the game loop each frame while a mission runs; cleared when it ends. The menus read it as
// "inside a mission" (the pause menu) against the front end.
extern int32_t menuInGameFlag;
// Unlocks the acts that reaching the mission file opens.
void unlockActsForMission(const char* missionFile);

// ---- the menu system (core/game/menu*.cpp) ----
constexpr int32_t kMenuItemKindAction = 0;
constexpr int32_t kMenuItemKindStepper = 1;
constexpr int32_t kMenuItemKindChoice = 2;
constexpr int32_t kMenuItemKindSlider = 3;
constexpr int32_t kMenuTextSize = 100;
constexpr int32_t kMenuChoiceSize = 32;
constexpr int32_t kMenuExtraTextSize = 96;

// One row of a page. The value area's meaning depends on the kind: actions and steppers have a
// value text, choices two or three labels (an empty third means two), sliders a position.
struct SMenuItem {
    int32_t kind = 0;
    int32_t command = 0;  // 1 means going back
    char label[kMenuTextSize] = {};
    char valueText[kMenuTextSize] = {};
    int32_t choice = 0;
    char choiceLabel[3][kMenuChoiceSize] = {};
    float position = 0.0f;
    char extraText[kMenuExtraTextSize] = {};
    int32_t labelWidth = 0;
    int32_t valueWidth = 0;
    int32_t playSeconds = 0;  // save-slot rows: play time
    int64_t saveTime = 0;     // save-slot rows: seconds since 1970, 0 for an empty slot
};

constexpr int32_t kMaxMenuItems = 129;
constexpr int32_t kMenuStackSize = 6;
constexpr int32_t kMenuTitleSize = 64;
constexpr int32_t kMenuBodySize = 512;
constexpr int32_t kMenuPromptSize = 512;
constexpr int32_t kMenuTypedSize = 32;
constexpr int32_t kMenuSlotNameSize = 16;
constexpr int32_t kMenuSlotCount = 128;

// Page ids the menu code names.
constexpr int32_t kPageTitle = 1;
constexpr int32_t kPageNewGame = 2;
constexpr int32_t kPageDifficulty = 3;
constexpr int32_t kPageLoadList = 7;
constexpr int32_t kPageSaveList = 9;
constexpr int32_t kPageSaved = 10;
constexpr int32_t kPageSaveNotice = 12;
constexpr int32_t kPageSavePrompt = 13;
constexpr int32_t kPagePause = 15;
constexpr int32_t kPageQuit = 16;
constexpr int32_t kPageQuitAndLoad = 17;
constexpr int32_t kPageRestart = 18;
constexpr int32_t kPageOverwrite = 19;
constexpr int32_t kPageGameOver = 20;
constexpr int32_t kPageOptions = 21;
constexpr int32_t kPageControls = 22;
constexpr int32_t kPageKeyCapture = 23;
constexpr int32_t kPageAxisCapture = 24;
constexpr int32_t kPageButtonCapture = 25;
constexpr int32_t kPageSound = 26;
constexpr int32_t kPageSoundDevice = 27;
constexpr int32_t kPageKeyList = 29;
constexpr int32_t kPagePadList = 30;
constexpr int32_t kPageCalibrate1 = 31;
constexpr int32_t kPageCalibrate2 = 32;
constexpr int32_t kPageTownMap = 33;
constexpr int32_t kPageTargets2 = 34;
constexpr int32_t kPageTargets3 = 35;
constexpr int32_t kPageTargetFile = 36;
constexpr int32_t kPageMessage = 37;
constexpr int32_t kPageNotice = 38;
constexpr int32_t kPageCodeResult = 39;
constexpr int32_t kPageCheats = 41;
constexpr int32_t kPageCodeEntry = 43;
constexpr int32_t kPageStorageNotice = 46;

// Menu action codes of the input step.
constexpr int32_t kMenuActionNone = 0;
constexpr int32_t kMenuActionChoose = 1;
constexpr int32_t kMenuActionBack = 2;
constexpr int32_t kMenuActionDecrease = 3;
constexpr int32_t kMenuActionIncrease = 4;
constexpr int32_t kMenuActionThirdButton = 5;
constexpr int32_t kMenuActionMoved = 6;
constexpr int32_t kMenuActionLetter = 8;
constexpr int32_t kMenuActionErase = 9;

// The menu state (menuPage is the game's, core/game/game.h; the highlight pulse is menuPulsePhase).
extern int32_t menuSelection;
extern SMenuItem menuItems[kMaxMenuItems];
extern int32_t menuItemCount;
extern int32_t menuStackDepth;
extern int32_t menuPageStack[kMenuStackSize];
extern int32_t menuSelectionStack[kMenuStackSize];
extern float menuPageFade;
extern char menuTitle[kMenuTitleSize];
extern char menuBody[kMenuBodySize];
extern int32_t menuScrollTop;
extern char menuPromptText[kMenuPromptSize];
extern int32_t remapBindingIndex;
extern int32_t remapAxisIndex;
extern char menuTypedText[kMenuTypedSize];
extern int32_t menuTypedLength;
extern int32_t menuChosenOfficer;

// Menu-wide values of the pages and commands.
extern uint8_t actUnlockMask;      // 3 training and act 1, 7 act 2, 15 act 3, 31 all levels
extern uint32_t cheatUnlockMask;   // bit n: cheat n unlocked; bit 8 level select
extern uint8_t missionEndSave;
extern int32_t cheatAccepted;
extern char saveSlotNames[kMenuSlotCount][kMenuSlotNameSize];
extern char newGameMission[256];
extern char chosenSaveName[kMenuSlotNameSize];
extern int32_t storageCheckStatus;  // page 46: -2 no device, -3 too little space, 0 fine

// The front end's storage notice: the request to show page 46 and the flag that it was seen.
extern int32_t gFrontEndNoticeRequest;
extern int32_t gFrontEndNoticeDone;

// The menu's pictures, loaded and released by page group in setMenuPage.
struct SMenuPictures {
    STextureRef backgroundInGame;
    STextureRef backgroundTitle;
    STextureRef overlayInGame;
    STextureRef overlayTitle;
    STextureRef white;
    STextureRef townMap;
    STextureRef targetFileAR;
    STextureRef targetFileDE;
    STextureRef stamp;
    STextureRef targetPicture;
    STextureRef logo;
};
extern SMenuPictures gMenuPictures;
// Selects the picture on stage 0; a picture that cannot be found leaves stage 0 untextured (false),
// so a menu without its pictures still works.
bool selectMenuPicture(STextureRef& picture);
// The ten light shafts of the film effects, alpha-blended over the whole height in the picture.
void drawFilmScratches(STextureRef& picture);

// The services of other modules the menus call, each replaceable (tests put doubles in place).
struct SSaveRecord;
struct SMenuServices {
    int32_t (*loadSavedGame)(const char* fileName);
    int32_t (*saveGame)(const char* fileName, bool resumeAfter);
    bool (*readSaveBlob)(const uint8_t* blob, SSaveRecord* record);
    bool (*revalidateLastSave)();
    void (*runRemapCommand)(int32_t command, int32_t action);
    void (*runCheatEntryCommand)(int32_t action);
    void (*drawTownMap)();
    void (*drawTargetList)(int32_t act);
    void (*drawOfficerCaption)(int32_t index);
};
extern SMenuServices gMenuServices;
// Back to the modules' own services.
void resetMenuServices();

// The heroine (hero 0) as a character; null when there is none.
class CCharacter;
CCharacter* menuHeroine();

// Copies at most size - 1 bytes and always terminates (null: empty).
void copyMenuText(char* out, size_t size, const char* text);

// Page stack. callMenu on a full stack is fatal.
void callMenu(int32_t page);
void returnFromMenu();
void showMenuMessage(const char* text);

// Row builders: each appends one cleared row; the 130th row is fatal. Texts are cut to the row's
// fields.
SMenuItem* addMenuItem(int32_t command, int32_t kind, const char* label);
SMenuItem* addActionItem(int32_t command, const char* label, const char* valueText);
SMenuItem* addStepperItem(int32_t command, const char* label, const char* valueText);
SMenuItem* addChoiceItem(int32_t command, const char* label, const char* choice0, const char* choice1,
                         int32_t current);
SMenuItem* addSliderItem(int32_t command, const char* label, float position, const char* extraText);

// Per frame: the menu action of the input, with its interface sound.
int32_t updateMenuInput();
void playMenuSound(int32_t action);
// Gives key code K to the action by the key rule (primary and alternate bindings of gGame).
void bindKeyToAction(int32_t action, int32_t key);
void drawMenu();
// What a shown row of a list page draws as its label: the text (cut only where no font has room),
// the font it is drawn in, the room it has, and the font of its choices. The font is null for a
// row not in view.
struct SMenuRowText {
    CBitFont* font = nullptr;
    CBitFont* valueFont = nullptr;
    int32_t labelWidth = 0;
    char label[kMenuTextSize] = {};
};
SMenuRowText menuRowText(int32_t index);
void freeMenuTextures();

// One full frame showing the text; and frames of it until the save storage is ready.
void drawMessageScreen(const char* text);
void showMessageWhileStorageBusy(const char* text);

// "name / name", one name or "(none)"; one shared buffer, valid until the next call.
const char* formatKeyBindingPair(int32_t primary, int32_t alternate);
// 0 when play may go on; with the pad scheme 1 (pad not calibrated) or -1 (no pad), after opening
// the message page (over page 22 when openControlsPage).
int32_t checkGamepadReady(bool openControlsPage);
// Opaque 0xRRGGBB between the two colours by the highlight pulse.
uint32_t pulseColour(uint32_t first, uint32_t second);

// Slider curves: kind 1 music (high 0.3), else effects (high 0.5); low = high / 10.
void volumeSliderRange(int32_t kind, float* low, float* high);
float volumeToSliderPosition(float value, int32_t kind);
float sensitivityToSliderPosition(float value);

// The page builder: fills title, body and rows of menuPage.
void buildMenuPage(bool newPage);
// The rows of a slot list from save descriptions as the storage lists them (sorted here).
struct SSaveGameEntry;
void addSaveSlotRows(SSaveGameEntry* entries, int32_t count, bool saveList, bool newPage);
// ---- end of the menu system ----

// ---- acts and the mission picker (core/game/missionPicker.cpp) ----
// The act of a mission file, folder, extension and letter case ignored: 0 the training level and
// unknown prefixes, 1 "la_", 2 "ar_", 3 "de_".
int32_t getMissionAct(const char* missionFile);
// Closes the menus and lets the player choose a mission file of "world" to play; cancelling starts
// nothing, and a file the mission loader cannot take is refused with a message.
void pickAndStartMission();
// ---- end of acts and the mission picker ----
