#pragma once
#include "core/characters/charControl.h"
#include "support/CVector.h"

#include <cstddef>
#include <cstdint>

class CBraskActor;
class CBitFont;
class CCourse;
class CImageFile;
struct SGameCameraView;

// The player control record: names the character the player's input drives.
struct SPlayerControlRecord {
    CBraskActor* character = nullptr;
};

constexpr int32_t kGamepadAxes = 4;
// Views drawn at once: the main view and the inset view.
constexpr int32_t kMaxViews = 2;

// The running mission's save record: the state the heroine entered the mission with.
constexpr int32_t kSaveRecordSize = 3620;
constexpr int32_t kSaveRecordWeapons = 16;
constexpr int32_t kSaveRecordGameFlags = 100;
constexpr int32_t kSaveRecordTargets = 31;
struct SSaveRecordWeapon {
    int32_t type = 0;
    int32_t ammo = 0;
    int32_t hand = 0;
};
struct SSaveRecord {
    char msnFilename[64] = {};
    float health = 0.0f;
    float bloodlust = 0.0f;
    float gameplayTime = 0.0f;
    int32_t weaponSelection = 0;
    int32_t holsterSlots[2] = {};
    int32_t weaponCount = 0;
    SSaveRecordWeapon weapons[kSaveRecordWeapons] = {};
    int32_t gameFlagCount = 0;
    char gameFlags[kSaveRecordGameFlags][32] = {};
    int32_t difficulty = 0;
    int32_t targetCount = 0;
    int32_t targets[kSaveRecordTargets] = {};
};
static_assert(sizeof(SSaveRecord) == kSaveRecordSize);

constexpr int32_t kVideoQueueSize = 8;
constexpr int32_t kVideoPathSize = 64;
constexpr int32_t kMessageTextSize = 256;
// Frame ticks count 1/65536 s; the clock counts 18 times finer.
constexpr int32_t kFrameTicksPerSecond = 65536;
constexpr int32_t kClockTicksPerFrameTick = 18;
constexpr int32_t kDefaultFrameTicks = 2184;  // 1/30 s
constexpr int32_t kMaxFrameTicks = 16384;     // 0.25 s
// The time factor's range: below it a frame would have no ticks, above it the world runs away.
constexpr float kMinTimeFactor = 0.01f;
constexpr float kMaxTimeFactor = 4.0f;

// The fall of loose links (chains, rope ladders), whatever the game's gravity.
constexpr float kFallAcceleration = -32.0f;

// The one game object.
class CGame {
public:
    static constexpr int32_t kOfficerCount = 31;

    CGame();

    // Limits the control scheme to at most 1 and puts every key and pad binding, the axes, the
    // mouse sensitivities and the pitch centring back to their defaults; alwaysRun is kept.
    void setDefaultControls();
    void applyControllerSetup();
    // The members that must not carry from one game-loop run into the next, back to their defaults.
    void resetPlayState();
    void shutdown() {}

    // Settings stored in the main settings file (nudityEnabled, showWeaponsOnBody and difficulty
    // are not).
    int32_t gamePIXX = 640;
    int32_t gamePIXY = 480;
    int32_t gameBPP = 32;
    int32_t subtitleMode = 1;
    int32_t bloodFlag = 1;
    int32_t nudityEnabled = 1;
    int32_t showWeaponsOnBody = 0;
    int32_t dorvelFlag = 0;
    int32_t shadowFlag = 1;  // read, never written back
    int32_t keyButton[kGameButtons] = {};
    int32_t alternateKeyButton[kGameButtons] = {};
    int32_t gamepadButton[kGameButtons] = {};
    int32_t gamepadAxis[kGamepadAxes] = {1, 0, 2, 3};
    int32_t alwaysRun = 1;
    int32_t invertAxis[kGamepadAxes] = {0, 0, 0, 1};
    int32_t autoCenterPitch = 1;
    float mouseSensitivityX = 1.0f;
    float mouseSensitivityY = 1.0f;
    int32_t difficulty = 1;   // 0 easy, 1 normal, 2 hard
    int32_t gameControl = 0;  // 0 keyboard and mouse, 1 game pad

    // Play state.
    int32_t controllerIndex = 0;         // the player's pad controller; negative: none
    int32_t fastForwardFlag = 0;         // the player asked to skip a cinematic
    int32_t combatDifficultyMode = 0;    // 2: hard
    char debugText[256] = {};
    int32_t godMode = 0;
    int32_t secretLevelsUnlocked = 0;    // nonzero turns on the game flag "tazrelo"
    int32_t enemiesFrozen = 0;
    int32_t scriptDebug = 0;
    int32_t lightDebug = 0;
    int32_t visDebug = 0;
    int32_t gratuitousDismemberment = 0;
    int32_t memoryDebug = 0;
    int32_t paused = 0;        // the world stands, the fly camera runs
    int32_t singleStep = 0;    // each frame waits for a typed key
    int32_t fpsMeasuring = 1;
    int32_t debugEnabled = 0;
    int32_t showCollision = 0;
    int32_t hudVisible = 1;
    int32_t showTriggers = 0;
    int32_t showSafeArea = 0;
    int32_t bodyScaleCheat = 0;
    int32_t debugDisplayMode = 0;        // debug page 0..8; 5 draws the event list
    // Set by the level script: nonzero while a cinematic runs (1 both bars, 2 the bottom one).
    int32_t letterboxMode = 0;
    int32_t allowDamageFlag = 1;
    int32_t allowEnemyAttackFlag = 1;
    int32_t playerInputLocked = 0;       // the heroine's controls are cleared instead of read
    float gameplayTime = 0.0f;           // real seconds played
    uint8_t officerEliminated[kOfficerCount] = {};
    int32_t clearFrames = 0;             // frames still to clear to black before drawing
    CBraskActor* debugCharacter = nullptr;  // shown while debugDisplayMode is 8
    float gravity = 32.0f;               // world units per second squared of characters' falls
    SSaveRecord saveRecord;
    SSaveRecord savedRecord;             // saveRecord at the last progress snapshot
    int32_t frameTicks = kDefaultFrameTicks;  // game time of this frame in 1/65536 s
    float frameStep = 1.0f / 30.0f;      // game seconds of the current frame; 0 or less: paused
    float realFrameStep = 1.0f / 30.0f;  // real seconds of the current frame
    int32_t frameCount = 0;
    float timeFactorTarget = 1.0f;
    float timeFactor = 1.0f;             // 1 at normal speed, smaller in slow motion
    float timeScale = 1.0f;              // this frame's scale: the time factor or the view mode's
    float timeFactorBlendTime = 0.0f;    // real seconds left of the blend toward the target
    int32_t clearEachFrame = 0;
    int32_t consoleVisible = 0;
    char messageText[kMessageTextSize] = {};
    float messageTime = 0.0f;            // game seconds the screen message stays
    CBitFont* messageFont = nullptr;     // null: the message font
    float* nudgeTarget = nullptr;        // three floats the debug nudge keys move
    float nudgeStep = 1.0f;
    int32_t insetWindowOpen = 0;         // a second view is drawn into insetWindowRect
    float insetWindowRect[4] = {};       // left, top, right, bottom in a 640 x 480 frame
    int32_t videoQueueCount = 0;
    char videoQueue[kVideoQueueSize][kVideoPathSize] = {};

    // Kept by the menus and the level logic.
    int32_t chosenStorageDevice = 1;     // the save device whose saves the menus list
    int32_t cinematicCameraFlag = 0;     // while set the world is drawn in the doubled projection mode
    int32_t shadowMapDebugFlag = 0;      // while set each shadow's silhouette shows as a thumbnail
    int32_t viewSetting = 0;             // 1 turns the water actors' refraction off
    // The heads-up display's objective icons by image: -1 off, 0 on, 1 done.
    int32_t objectiveIcons[5] = {-1, -1, -1, -1, -1};
    char bitmapName[64] = {};
    float bitmapTime = 0.0f;
    SPlayerControlRecord playerControl;

    float getRealFrameTime() const { return realFrameStep; }
    // Text margins of the screen: 8 % of the height at top and bottom, 84 % of the width for text.
    int32_t getSafeAreaMargin() const;
    int32_t getTextWidth() const;
    int32_t getLeftMargin() const;

    // Frame timing: restart after a pause in presenting frames; measure the frame just presented,
    // waiting so that at most maxRate frames a second run.
    void resetFrameTiming();
    void updateFrameTime(int32_t maxRate);
    // The time factor moves to the target over the real seconds (0 or less: at once); the target
    // is held to kMinTimeFactor..kMaxTimeFactor.
    void setTimeFactor(float target, float blendSeconds);

    // The screen message (null or empty clears it) for the seconds (below 0: by its length) in
    // font 0 (the message font) or 1 (the big font); longer texts are cut to 255 characters.
    void showMessage(const char* text, float seconds, int32_t font);
    // The level logic's form; the height is the script's own layout and is not used here.
    void showMessage(const char* text, float seconds, float y, int32_t font);
    void clearMessage();
    void drawMessage();

    // The script's inset view in the rectangle (units of a 640 x 480 screen), and its removal.
    void insetWindowCreate(float left, float top, float right, float bottom);
    void insetWindowRemove();
    void openInsetWindow(float left, float top, float right, float bottom) {
        insetWindowCreate(left, top, right, bottom);
    }
    void closeInsetWindow() { insetWindowRemove(); }

    void drawSafeAreaAndIdleFade();
    void setNudgeTarget(float* vector, float step);

    // Shows the picture for the seconds (0: until replaced).
    void displayBitmap(const char* name, float seconds);
    // The cutscene the game plays after the frame.
    void queueVideo(const char* name);
    void chainToMission(const char* name);
    // Clears every hero's control block (keeping the heroine's view-mode request) and the
    // keyboard's and mouse's input state; unless keepPadButtons is set, a pad button held now
    // counts only after it is let go and pressed again.
    void resetInput(bool keepPadButtons);
    void cacheControllerIcons();
    // Display names of a pad button (28..31 the d-pad) and a pad axis, "(none)" below 0; each in
    // a shared buffer, valid until the next call.
    const char* getPadButtonName(int32_t button);
    const char* getPadAxisName(int32_t axis);
    // ---- control names (the menus' binding lists) ----
    // The display name of control 0..24 (translated); "???" for another index.
    const char* getActionName(int32_t action);
    // ---- end of control names ----

    // The officers on the target list, each named by its tag (filled by initOfficerRoster).
    static constexpr int32_t kOfficerTagSize = 32;
    char officerTags[kOfficerCount][kOfficerTagSize] = {};
    // Marks the officer eliminated; with showScreen the menus announce it.
    void eliminateOfficer(int32_t index, bool showScreen);

    // ---- player controls (core/game/playerControls.cpp) ----
    // Writes the player's input into the heroine's control block, then turns the vision buttons
    // into her view-mode request; once per frame.
    void playerControls();
    // Control scheme 0: mouse turn and look, ramped movement keys, the key bindings' buttons.
    void readKeyboardMouse(SCharacterControls& block);
    // Control scheme 1 for player 0 or 1; the block is cleared when that player has no pad.
    void readGamepad(SCharacterControls& block, int32_t player);
    // ---- end of the player controls' block ----

    // ---- the game loop (core/game/gameLoop.cpp) ----
    // Runs the loaded mission from its first frame to its end; 1 when the script's mission-end
    // request ended it, else 0.
    int32_t gameLoop();
    // The save record's health and play time by difficulty, then the record kept as savedRecord.
    void takeProgressSnapshot();
    // The mission's textures, fonts and samples made resident before the first frame.
    void cacheTextures();
    // The typed cheat codes, once a frame in the world update.
    void checkCheatCodes();
    // The system and debug keys of a frame, read while no menu page is shown.
    void handleDebugKeys();
    // The nudge keys, read while Ctrl is held and a nudge target is set.
    void handleNudgeKeys();
    // The loop's frame steps: the debug pause's fly camera, the world update, the cameras and
    // room streaming, game over, and the menus with cinematic skipping (nonzero: the menu result
    // that ends the loop).
    void updateDebugPause();
    void updateWorld();
    void updateCamerasAndStreaming();
    void updateGameOver();
    int32_t handleMenusAndSkipping();

    // ---- missions (core/game/gameMission.cpp) ----
    // A new game at the mission file (a bare "name.msn" in "world"); returns when the chain of
    // missions ends.
    void startMission(const char* missionFile);
    // The chain of missions from the one savedRecord names.
    void continueSavedGame();
    // The script's mission change: the heroine's state into savedRecord with the next file, and the
    // running mission ends. A name that is not a bare "name.msn" is refused (false).
    bool requestMissionChange(const char* missionFile);
    // The picture (null: the texture selected now) over the whole screen.
    void drawFullScreenPicture(const char* pictureFile);
    // The credits from "credits.txt" (the front end's; nothing until it comes).
    void rollCredits();
    // ---- end of missions ----

    // ---- damage ----
    // What the player's heroine takes of a hit by difficulty: 0.67 easy, 1.4 hard, else 1.0.
    float playerDamageFactor() const { return difficulty == 0 ? 0.67f : (difficulty == 2 ? 1.4f : 1.0f); }

    // ---- frame drawing (core/game/gameDraw.cpp) ----
    // The world through each drawn view, the overlays, the 2D layer, captures and debug pages.
    void drawFrame();
    // The debug display's page (debugDisplayMode); with none shown the frame-rate sum restarts.
    void drawDebugDisplay();
};

// ---- frame drawing's state (core/game/gameDraw.cpp) ----
// Screenshots and movie frames. The movie set-up arms it and allocates gCaptureImage at the
// capture size; drawFrame records while armed.
constexpr int32_t kCapturePrefixLength = 64;
struct SCaptureState {
    int32_t movieArmed = 0;
    int32_t recording = 0;
    int32_t snapshotRequested = 0;
    int32_t framesRecorded = 0;       // also the next file's number
    int32_t framesToRecord = 0;       // 0: until stopped
    char prefix[kCapturePrefixLength + 1] = {};
    float movieFramesPerSecond = 30.0f;
};
extern SCaptureState gCapture;
// Takes a prefix of at most 64 file-name characters (letters, digits, '_', '-', '.', no "..");
// false, keeping the old one, for anything else.
bool setCapturePrefix(const char* prefix);
// ---- cheat and debug keys ----
// The text cut down to what a prefix may hold: file-name characters only, no "..", at most
// kCapturePrefixLength characters (out takes at most outSize - 1 and is always terminated).
void keepCapturePrefixCharacters(const char* text, char* out, size_t outSize);
// ---- end of cheat and debug keys ----
// "sshot\<prefix><number>.tga" or "movie\..." into out; false for a bad prefix or a name that
// does not fit.
bool formatCaptureName(char* out, size_t outSize, bool snapshot, const char* prefix, int32_t number);
// The view being drawn; view 0 between views.
extern SGameCameraView* gCurrentView;
// The frame-rate line's sum of real frame steps and their count, kept while a debug page shows.
extern double gFrameRateSum;
extern int32_t gFrameRateCount;
// The menu system's drawing of the current page (nothing on page 0).
void drawMenu();
// ---- end of frame drawing's state ----

// The game's frame ticks, for modules that read them without the game object.
extern int32_t gFrameTicks;
// The idle fade's darkness, 0..0.75.
extern float gIdleFade;
// Built with the game object: the keyed course the camera paths use, and the image screenshots
// and movie frames are captured into.
extern CCourse gGameCourse;
extern CImageFile gCaptureImage;

// Where updateFrameTime reads the time (ticks of 1/1179648 s): the clock unless a test installs
// its own (null: the clock again).
using GameClockFunction = int64_t (*)();
void setGameClock(GameClockFunction clock);
// While movie frames are recorded each frame is one frame of this rate (0: not recording).
extern int32_t gMovieRecordFrameRate;

// ---- the game loop's module state (core/game/gameLoop.cpp) ----
struct SGameCameraView;
// Seconds: 0 normally, counting while the heroine is dead; -1 shows the game-over page now.
extern float gGameOverTimer;
// Seconds Enter has been held through a cinematic; at 1.0 the next press skips it.
extern float gSkipHold;
// The menus' frame the loop runs while a page is shown: handleMenuFrame unless a test installs its
// own (null: handleMenuFrame again).
using MenuFrameFunction = int32_t (*)();
void setMenuFrameFunction(MenuFrameFunction function);
// One menu frame through the installed function (missions' own menu loops).
int32_t runGameMenuFrame();
// Called with the name of every step of the loop just before it runs (tests).
using GameLoopStepObserver = void (*)(const char* stepName);
void setGameLoopStepObserver(GameLoopStepObserver observer);
// The save record of the running game filled from the game's state.
void fillSaveRecord(CGame* game, SSaveRecord* record);
// Each drawn view's mode follows its target and the script; once a frame after the actors.
void updateViewMode(SGameCameraView* view, float step);
// The view-mode loops of view 0 started or stopped; once a frame after presenting.
void updateViewModeSounds();
// ---- end of the game loop's module state ----

// Sort order of the debug display's drawn items: the larger polygon plus vertex count first.
struct SDrawCostItem {
    int32_t polygonCount = 0;
    int32_t vertexCount = 0;
};
bool compareByDrawCost(const SDrawCostItem& a, const SDrawCostItem& b);

// The local hero's hit points change by delta, held to 1..its maximum.
void adjustHeroHealth(float delta);
// The menu page on screen; 0 while no menu is shown.
extern int32_t menuPage;

// What the game carries from one mission to the next and into save games: the game flags.
constexpr int32_t kCarriedGameFlags = 40;
constexpr int32_t kCarriedGameFlagSize = 32;
struct SCarryOverRecord {
    int32_t gameFlagCount = 0;
    char gameFlags[kCarriedGameFlags][kCarriedGameFlagSize] = {};
};

extern CGame* gGame;

// Binding codes of the mouse and of no binding, as the controls store them.
constexpr int32_t kBindingMouseB1 = 512;
constexpr int32_t kBindingMouseB2 = 513;
constexpr int32_t kBindingMouseB3 = 524;
constexpr int32_t kBindingMouseX = 597;
constexpr int32_t kBindingMouseY = 598;
constexpr int32_t kBindingNone = 599;
// The display name of a key binding code; valid until the next call.
const char* getKeyBindingName(int32_t code);

// The game's current view. Modes: 0 normal, 1 aura vision, 2 zoom, 3 slow motion, 4 drawn like
// normal, 5 Dorid Ored.
constexpr int32_t kViewModeAura = 1;
constexpr int32_t kViewModeZoom = 2;
constexpr int32_t kViewModeSlowMotion = 3;
constexpr int32_t kViewModeDoridOred = 5;
struct SGameView {
    int32_t mode = 0;
};
extern SGameView gGameView;

// The active views: camera actors whose rooms the world set keeps running.
struct SViewList {
    int32_t count = 0;
    CBraskActor* views[kMaxViews] = {};
};
extern SViewList gViewList;

// The one loading bar; steps reported while it is not active change nothing.
struct SLoadingBar {
    int32_t stepsDone = 0;
    int32_t stepCount = 0;
    int32_t active = 0;
};
extern SLoadingBar gLoadingBar;

// Advances the bar by one step (never past its count) for the named loading stage.
void updateLoadingBar(SLoadingBar* bar, const char* stepName);
// The bar is done: steps reported after it change nothing.
void finishLoadingBar(SLoadingBar* bar);

// ---- missions, the loading bar and view modes (core/game/gameMission.cpp, core/game/loadingBar.cpp,
// core/game/viewModes.cpp) ----
// The mission file last loaded; loading it again keeps the resource caches.
constexpr int32_t kMissionFileSize = 64;
extern char lastMissionFile[kMissionFileSize];
// Mission files the game opens: letters, digits, '_' and '-', then ".msn" (letter case ignored),
// fitting kMissionFileSize with its terminator.
bool isPlainMissionFile(const char* name);
// The in-game menu pictures made resident; cacheMenuTextures also the title's outside a mission.
void cacheInGameMenuTextures();
void cacheMenuTextures();
// Starts the bar with the step count, showing the mission's loading picture (null: none).
void startLoadingBar(SLoadingBar* bar, int32_t steps, const char* missionFile);
// The loading picture's file name for the mission file (null: none) into out.
void chooseLoadingPicture(const char* missionFile, char* out, size_t outSize);
// The game clock (ticks of 1/1179648 s) that the frame timer reads.
int64_t readGameClockTicks();
// The view-mode loops of view 0: slot A aura vision, slot B slow motion and Dorid Ored.
struct SViewModeSounds {
    int32_t slotA = 0;
    int32_t slotB = 0;
};
extern SViewModeSounds gViewModeSounds;
// A change of the view's camera request to the code: the previous code kept and the transition of
// the code entered (for 0, of the code left) applied.
void applyCameraRequest(SGameCameraView* view, int32_t code);
// ---- end of missions, the loading bar and view modes ----

// Fills the table of officer targets.
void initOfficerRoster();

// The menus' highlight pulse: a phase in 0..2 advanced by the real frame time (its colour is
// pulseColour, core/game/menu.h).
extern float menuPulsePhase;
void advanceMenuPulse();

// The level logic's camera requests on view 0 ("player0") or 1 ("inset0"), forwarded to that
// view's camera operations below; another index changes nothing.
// Back to following the view's player, blending over the distance and time (0: at once).
void setViewFollow(int32_t view, float blendDistance, float blendTime);
void setViewFollowActor(int32_t view, CBraskActor* actor, float blendDistance, float blendTime, float angleOffset,
                        float distanceOffset);
// point: orbit distance, revolutions per second, look-height factor. options: offset height,
// maximum transition distance, transition time, initial angle, orbit time, time factor (the last
// two are not used by the camera).
void setViewOrbit(int32_t view, CBraskActor* actor, const CVector& point, const float options[6]);
// distance and lookHeightFactor as for the orbit. options: offset height, angle offset, active time,
// time factor transition (the blend time), time factor (active time and time factor are not used).
void setViewLockOn(int32_t view, CBraskActor* actor, float distance, float lookHeightFactor, const float options[5]);
// rate becomes the game's time factor.
void setViewPath(int32_t view, CBraskActor* pathActor, float blendTime, float start, float rate);
void setViewShake(int32_t view, float amount, float seconds);

// The views drawn this frame ("player0" and, while open, "inset0").
int32_t getActiveViewCount();
// The camera position of active view i (the origin for an index outside the list).
CVector getActiveViewCameraPosition(int32_t index);

// A drawn view's camera record; a character it follows keeps a pointer to it.
constexpr int32_t kMaxVisibleRooms = 75;
struct SGameCameraView {
    CBraskActor* target = nullptr;   // followed actor; it keeps a back pointer to this view
    int32_t viewMode = 0;            // 0 normal, 1 aura, 2 zoom, 3 slow motion, 4 death, 5 Dorid Ored
    int32_t cameraRequest = 0;       // the target heroine's camera request 0..9
    int32_t previousRequest = 0;
    int32_t kind = 0;                // 0 follow the target, 1 camera path, 3 follow other, 4 orbit/lock-on
    float viewRect[4] = {};          // on screen in pixels: left, top, right, bottom
    CBraskActor* other = nullptr;    // path actor, followed other actor or orbited actor
    float angleOffsets[3] = {};      // the second entry is added to the target's yaw when following
    int32_t orbitRelative = 0;       // the orbit angle is in the actor's frame (lock-on)
    float orbitAngle = 0.0f;
    float orbitDistance = 0.0f;
    float orbitHeight = 0.0f;
    float orbitLookHeight = 0.0f;
    float orbitRate = 0.0f;          // revolutions per second; 0 for lock-on
    float orbitTransitionTime = 0.0f;
    float orbitLimit = 0.0f;
    float position[3] = {};          // eye
    float angles[3] = {};            // eye pitch, yaw, roll in radians
    float focalLength = 24.0f;
    float listener[3] = {};          // sound listener point
    float targetAlpha = 1.0f;
    float jitter[3] = {};            // hand-held jitter offset
    float blendTime = 0.0f;          // seconds left of a timed blend
    uint8_t blendAnglesWithPosition = 0;
    float shakeSize = 0.0f;
    float shakeTime = 0.0f;
    float jitterAmplitude = 0.0f;
    float jitterTarget = 0.0f;
    float jitterBlendTime = 0.0f;
    int32_t visibleRoomCount = 0;
    int32_t visibleRooms[kMaxVisibleRooms] = {};
    float pathSpeed = 0.0f;
    float pathTime = 0.0f;
    float followDistance = 0.0f;
    float followPitch = 0.0f;
    float followYaw = 0.0f;
    float followRise = 0.0f;
    float lookAtWeight = 0.0f;
    int32_t blendMode = 1;           // 0 settled, 1 cut, 2 timed blend, 3 timed without walls, 4 snapped
};
// The two camera views: view 0 the player's, view 1 the inset window's.
extern SGameCameraView gCameraViews[kMaxViews];

// ---- the game camera (core/game/gameCamera.cpp) ----
// State the follow placement shares between both views.
struct SGameCameraState {
    float followHeight = 0.0f;   // height offset of the follow placement
    float circlingYaw = 0.0f;    // yaw offset of the circling request
    int32_t circlingFlip = 0;    // its turning direction; flips every frame outside requests 7 and 9
    int32_t roomClass = 1;       // camera class of the room that last held a focus point
};
extern SGameCameraState gGameCameraState;
// Set by a camera cut or a jump between rooms that do not touch: the room streamer reloads the
// rooms around the cameras next frame; the game loop clears it.
extern int32_t gForceRoomStreaming;

// What the bite camera reads from a feeding character (CCharacter::getBiteCamera).
struct SBiteCamera {
    CBraskActor* victim = nullptr;
    float zoom = 20.0f;       // focal length
    float distance = 0.0f;
    float height = 0.0f;
    CVector angles = {0.0f, 0.0f, 0.0f};
};

// Resets the view to follow the target (null: nothing) with a cut; the target keeps a back pointer.
void resetView(SGameCameraView* view, CBraskActor* target);
// Each setter changes nothing for a null view. Blends start only when the eye is already near.
void setViewFollow(SGameCameraView* view, float distance, float blendTime);
// Angle offset in degrees. Nothing without an actor.
void setViewFollowActor(SGameCameraView* view, CBraskActor* actor, float maxTransitionDistance, float blendTime,
                        float angleOffset, float distance);
// The time factor is set at once, held to kMinTimeFactor..kMaxTimeFactor.
void setViewPathActor(SGameCameraView* view, CBraskActor* pathActor, float blendTime, float startTime,
                      float timeFactor);
// Rate in revolutions per second, initial angle in degrees. Nothing without an actor.
void setViewOrbit(SGameCameraView* view, CBraskActor* actor, float distance, float rate, float lookHeightFactor,
                  float height, float maxTransitionDistance, float transitionTime, float initialAngle);
// An orbit that stands still in the actor's frame. Nothing without an actor.
void setViewLockOn(SGameCameraView* view, CBraskActor* actor, float distance, float lookHeightFactor, float height,
                   float angleOffset, float blendTime);
// The hand-held jitter moves to the amplitude over the seconds.
void setViewJitter(SGameCameraView* view, float amplitude, float time);
// An explosion of the size at the point, felt within size / 100 x range of the eye.
void shakeView(SGameCameraView* view, const CVector& point, float range, float size);
// shakeView for every drawn view: the main view, and the inset view while its window is open.
void shakeDrawnViews(const CVector& point, float range, float size);
// Places the view's eye for this frame.
void updateView(SGameCameraView* view);
// The zoom view's turn and pitch rate for a stick deflection x.
float zoomTurnRate(const SGameCameraView* view, float x);
// ---- end of the game camera's block ----
