// The game loop: world update, cameras, streaming, game over, menus and skipping cinematics.
#include "core/game/game.h"

#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/dmodel.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/credits.h"
#include "core/game/dfont.h"
#include "core/game/flyCamera.h"
#include "core/game/frameStageTimer.h"
#include "core/game/main.h"
#include "core/game/menu.h"
#include "core/game/overlay.h"
#include "core/game/sound.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "shape/CEditorTools.h"
#include "sound/sndmain.h"
#include "support/COutStreamDebug.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/storedtexts.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/rumble.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

// Runs one mission from its loaded state to its teardown: gameLoop prepares play, repeats passes
// until the script ends the mission, a menu leaves it or the window closes, and then resets the
// shared state. A pass takes input and advances the world, then either hurries a cinematic along
// undrawn or moves the cameras, draws, checks for game over, serves the menu and presents. The
// open menu page, the fast-forward flag and the two timers below link these stages and decide what
// a pass may do. Progress is left in savedRecord, from which the next mission starts.
float gGameOverTimer = 0.0f;
// Seconds of Enter gathered during a cinematic; from 1.0 on, the next Enter skips it. An open menu
// page, a script holding the input or a missing letterbox sets it back to zero.
float gSkipHold = 0.0f;

namespace {

constexpr int32_t kKeypadEnter = 284;
constexpr float kGameOverDelay = 4.0f;
constexpr float kFastForwardStep = 0.25f;
// Sound channel 0 follows the time scale within these bounds.
constexpr float kMinSoundPitch = 0.6f;
constexpr float kMaxSoundPitch = 1.667f;
constexpr int32_t kSoundChannelsReset = 4;
constexpr float kFullHealth = 1000.0f;
constexpr float kHealthPerSecond = 10.0f / 3.0f;
constexpr int32_t kClosingFrames = 3;

// While null, handleMenuFrame serves the menus. Both the game loop and the game-over page's own
// loop come through runMenuFrame, so a function set here replaces it in both.
MenuFrameFunction gMenuFrame = nullptr;
GameLoopStepObserver gStepObserver = nullptr;

void step(const char* const name) {
    if (gStepObserver != nullptr) {
        gStepObserver(name);
    }
}

int32_t runMenuFrame() {
    return gMenuFrame != nullptr ? gMenuFrame() : handleMenuFrame();
}

CCharacter* heroine() {
    return castActor<CCharacter>(gHeroes[0]);
}

// Without a heroine this gives 0, the same as alive, so Escape still opens the pause page and no
// game-over countdown starts.
int32_t heroineDeathState() {
    CCharacter* const hero = heroine();
    return hero != nullptr ? hero->deathState() : 0;
}

bool scriptHoldsInput() {
    return gScript != nullptr && gScript->menuActive != 0;
}

int32_t drawnViewCount(const CGame& game) {
    return game.insetWindowOpen != 0 ? kMaxViews : 1;
}

// View 0 follows the heroine, view 1 waits for the script and only view 0 is drawn.
void resetCameraViews(CGame& game, CBraskActor* const target) {
    resetView(&gCameraViews[0], target);
    resetView(&gCameraViews[1], nullptr);
    game.insetWindowOpen = 0;
    gViewList.count = 1;
    gViewList.views[0] = target;
    gViewList.views[1] = nullptr;
    // The follow camera's shared offsets: a mission does not start turned by the last one's circling.
    gGameCameraState.followHeight = 0.0f;
    gGameCameraState.circlingYaw = 0.0f;
    gGameCameraState.circlingFlip = 0;
    // The views may have jumped, so the next streaming update is told to force the rooms. The flag
    // stays set until updateCamerasAndStreaming gets as far as that call.
    gForceRoomStreaming = 1;
}

void restartFrameTiming(CGame& game) {
    game.resetFrameTiming();
    gGameOverTimer = 0.0f;
}

void resumeSoundAndRumble() {
    gSound.setPaused(false);
    enableRumble();
}

void pauseSoundAndRumble() {
    gSound.setPaused(true);
    disableRumble();
}

// The player asked to skip the cinematic: the script skips it now, or the world fast-forwards
// until the letterbox goes.
void skipCinematic(CGame& game) {
    if (gScript != nullptr && gScript->skipCinematic() != 0) {
        game.fastForwardFlag = 0;
        gSound.setPaused(false);
        game.resetInput(false);
        enableRumble();
    } else {
        // Sound and rumble are left as they are here; updateWorld resumes both once it finds the
        // letterbox gone.
        game.fastForwardFlag = 1;
    }
}

void writeBanner() {
    debugPrint("CGame::gameLoop() {\n");
    gConsole->font = gDebugFont;
    gConsole->clear();
    gConsole->printf("Quellorn2 is alive and kicking\n");
    gConsole->printf("game.cpp built on %s %s\n\n", __DATE__, __TIME__);
    gConsole->printf("System RAM: %" PRIu64 "\n", gTotalPhysMemory);
    gConsole->printf("Swap file: %" PRIu64 "\n", gAvailPageFile);
    // The toolkit's version query fills nothing; the line stays empty.
    char version[64] = {};
    gEditorTools->doNothing();
    gConsole->printf("%s\n", version);
    const int32_t stackMarker = 0;
    gConsole->printf("ESP: %p\n", static_cast<const void*>(&stackMarker));
}

// The variable's name is deciphered only here, just before it is looked up.
void readDebugVariable(CGame& game) {
    const CDecipheredText name(kStoredTextDebugVariable);
    // Only the variable's presence counts, not its value.
    if (std::getenv(name.text()) != nullptr) {
        game.debugEnabled = 1;
    }
}

void writeMemorySummary() {
    COutStream& out = gDebugOutStream;
    out.printf("*** Memory usage summary ***\n\n");
    out.printf("-- Skeletal models and animations --------\n");
    printSkeletonMemoryReport(&out);
    out.printf("\n");
    out.printf("-- Keyframed models ----------------------\n");
    reportKeyFramedModels(&out);
    out.printf("\n");
    out.printf("-- Set geometry --------------------------\n");
    gPortalSet.dumpRoomMemory(&out);
    out.printf("\n");
    out.printf("-- Actors --------------------------------\n");
    gMission.reportActorMemory(out);
    out.printf("\n");
    out.printf("-- Sound ---------------------------------\n");
    reportSampleCache(out);
    out.printf("\n");
}

void presentBlackFrames() {
    for (int32_t i = 0; i < kClosingFrames; ++i) {
        CMini3D::beginScene();
        CMini3D::clear(kClearColour);
        CMini3D::endScene();
        CMini3D::present();
    }
}

}  // namespace

void setMenuFrameFunction(const MenuFrameFunction function) {
    gMenuFrame = function;
}

int32_t runGameMenuFrame() {
    return runMenuFrame();
}

void setGameLoopStepObserver(const GameLoopStepObserver observer) {
    gStepObserver = observer;
}

int32_t CGame::gameLoop() {
    int32_t result = 0;

    step("banner");
    writeBanner();

    step("resetPlayState");
    resetPlayState();
    unlockActsForMission(gMission.rootName);

    step("resetViews");
    resetCameraViews(*this, gHeroes[0]);

    step("debugVariable");
    readDebugVariable(*this);

    step("prepareSet");
    gSet->cache();
    clearMessage();
    setMenuPage(0);

    step("cacheTextures");
    cacheTextures();

    step("finishLoading");
    finishLoadingBar(&gLoadingBar);
    setMenuInputMode(0);
    // Emptied so that a mission name found here later was stored during this run. It triggers the
    // save offer at the mission's end and names the next mission to load; an empty name ends the
    // chain.
    savedRecord = SSaveRecord();
    // While this is above zero, updateCamerasAndStreaming moves the cameras but streams no rooms.
    clearFrames = 3;
    gFire->reset();

    step("autosave");
    resetInput(false);
    debugPrint("GAME: Autosaving...\n");
    // Records the state at the mission's start. A restart goes back to this record, with only
    // health and gameplay time brought up to date by takeProgressSnapshot.
    fillSaveRecord(this, &saveRecord);
    resetControllerIdleTimers();
    resetInput(false);

    step("startTiming");
    restartFrameTiming(*this);
    debugPrint("Entering game loop...\n");

    bool firstFrame = true;
    bool saveOffered = false;
    bool saveOfferOpen = false;
    for (;;) {
        step("soundPitch");
        // A time scale of 0.25 still plays at 0.6 and one of 2.0 at 1.667; between the bounds the
        // pitch equals the time scale.
        setSfxChannelFreq(0, std::clamp(timeScale, kMinSoundPitch, kMaxSoundPitch));

        step("keyMask");
        const bool keepExtended = (paused == 0 && menuPage == 0 && !scriptHoldsInput()) || menuPage == kPageKeyCapture;
        gKeySource->setKeyCodeMask(keepExtended ? 1 : 0);

        if (menuPage == 0) {
            step("debugKeys");
            handleDebugKeys();
        }

        if (gKeySource->isCtrlDown() && nudgeTarget != nullptr) {
            step("nudge");
            handleNudgeKeys();
        }

        step("playerInput");
        playerControls();

        if (paused != 0) {
            step("debugPause");
            updateDebugPause();
        } else if (menuPage == 0) {
            step("worldUpdate");
            updateWorld();
        }

        // Tested after the world update, which clears the flag when the letterbox goes, so that
        // same pass already draws again. While the flag is set, cameras, drawing, game over and
        // menus are all left out, and messages are pumped here.
        if (fastForwardFlag != 0) {
            step("fastForward");
            pumpMessages();
            frameStep = kFastForwardStep;
            frameTicks = kMaxFrameTicks;
            gFrameTicks = frameTicks;
        } else {
            if (menuPage == 0) {
                step("cameras");
                updateCamerasAndStreaming();
            }

            step("drawing");
            drawFrame();

            step("gameOver");
            updateGameOver();

            step("menus");
            // A loaded game, a restart or leaving ends the loop before this frame is presented.
            // The result stays 0; only a mission ended by its script gives 1.
            if (const int32_t menuResult = handleMenusAndSkipping(); menuResult != 0) {
                result = 0;
                break;
            }

            step("present");
            {
                const CFrameStageScope stage(kFrameStagePresent);
                CMini3D::present();
            }
            ++frameCount;
            updateViewModeSounds();
        }

        step("missionEnd");
        if (gScript != nullptr && gScript->ended != 0) {
            // A mission change offers a save once; the loop ends when that page has closed.
            if (!saveOffered && menuPage == 0 && savedRecord.msnFilename[0] != '\0') {
                saveOffered = true;
                offerSaveGame();
                saveOfferOpen = menuPage != 0;
            }
            // With the save page open the loop keeps running to serve it, while the world stands
            // still. When the menu step closes the page, this test ends the loop in the same pass,
            // before the world can update again. If no page was opened for the offer, the loop
            // ends at once.
            if (!saveOfferOpen || menuPage == 0) {
                result = 1;
                break;
            }
        }
        // Without the menus nothing else would end the loop once the window is gone.
        if (quitRequested != 0) {
            break;
        }

        if (singleStep != 0) {
            step("singleStep");
            waitTypedKey();
        }

        // Left until the first pass is through, so the summary also counts what that pass loaded.
        // Streaming is forced once more because the first pass may already have used up the flag.
        if (firstFrame) {
            firstFrame = false;
            step("memorySummary");
            writeMemorySummary();
            gSound.startLevel(false);
            enableRumble();
            gForceRoomStreaming = 1;
        }

        step("frontEndRequest");
        if (menuPage == 0) {
            runPendingFrontEndRequest();
        }
        menuInGameFlag = 1;

        step("frameTime");
        updateFrameTime(1024);
    }

    step("afterLoop");
    presentBlackFrames();
    fastForwardFlag = 0;
    menuInGameFlag = 0;
    debugCharacter = nullptr;
    gKeySource->setKeyCodeMask(0);
    setMenuInputMode(1);
    gSound.stopAll();
    disableRumble();
    // Drops the views' pointers to the heroine, since continueSavedGame frees the mission's memory
    // after the loop returns.
    resetCameraViews(*this, nullptr);
    clearTypedKeys();
    // Undoes the cache before the first frame: the geometry heap's memory, the fog particles, the water.
    gSet->uncache();
    gSet->reset();
    gCameraViews[0].viewMode = 0;
    gGameView.mode = 0;
    // Target, current factor and blend time are reset together, so no slowed or half-blended time
    // carries over into the next mission.
    timeFactorTarget = 1.0f;
    timeFactor = 1.0f;
    timeFactorBlendTime = 0.0f;
    for (int32_t channel = 0; channel < kSoundChannelsReset; ++channel) {
        setSfxChannelFreq(channel, 1.0f);
    }
    setMenuPage(0);
    presentBlackFrames();
    debugPrint("} CGame::gameLoop()\n");
    return result;
}

// Moves the heroine with the fly camera's controls: her pose is copied into the camera, the camera
// is updated and the result is copied back. Without Ctrl she is put straight at the new place;
// with Ctrl she is only turned, and the displacement goes through sweepMove.
void CGame::updateDebugPause() {
    CCharacter* const hero = heroine();
    if (hero == nullptr) {
        return;
    }
    flyCamera.position = hero->position;
    flyCamera.setAngles(hero->angles);
    flyCamera.update();
    if (!gKeySource->isCtrlDown()) {
        hero->setPositionAndOrientation(flyCamera.position, flyCamera.angles());
        return;
    }
    hero->setPositionAndOrientation(hero->position, flyCamera.angles());
    CVector move = flyCamera.position - hero->position;
    hero->sweepMove(&move);
}

void CGame::updateWorld() {
    const CFrameStageScope stage(kFrameStageUpdate);
    gScript->update();
    // Checked right after the script's update, so a letterbox it has just removed ends the
    // fast-forward in this pass. Until then typed keys are thrown away; afterwards timing and
    // input start afresh, which also clears the game-over timer.
    if (fastForwardFlag != 0) {
        if (letterboxMode != 0) {
            flushKeyboard();
        } else {
            fastForwardFlag = 0;
            resumeSoundAndRumble();
            restartFrameTiming(*this);
            resetInput(false);
        }
    }
    gSet->update();
    gGore->update();
    gFire->update();
    gEventList->update();
    gWeather->update();
    checkCheatCodes();
    gSet->updateActors();
    for (int32_t i = 0; i < drawnViewCount(*this); ++i) {
        updateViewMode(&gCameraViews[i], frameStep);
    }
    gMission.refreshActiveSetActorList();
    gOverlay->update(frameStep);
    messageTime = std::max(messageTime - frameStep, 0.0f);
    // Counts with realFrameStep, not the frameStep that fast-forwarding overwrites. It stands
    // still in menus and the debug pause, because updateWorld does not run there.
    // takeProgressSnapshot turns this time into health.
    gameplayTime += realFrameStep;
    gSound.update();
    updateRumble();
}

void CGame::updateCamerasAndStreaming() {
    // Taken once for both loops, so exactly the positions handed to the streaming are filled in.
    const int32_t views = drawnViewCount(*this);
    for (int32_t i = 0; i < views; ++i) {
        updateView(&gCameraViews[i]);
    }
    if (clearFrames > 0) {
        return;
    }
    CVector positions[kMaxViews];
    for (int32_t i = 0; i < views; ++i) {
        positions[i] = CVector{gCameraViews[i].position[0], gCameraViews[i].position[1], gCameraViews[i].position[2]};
    }
    gPortalSet.updateStreaming(views, positions, gForceRoomStreaming != 0);
    gForceRoomStreaming = 0;
}

// A timer of zero or more counts the wait after death, and a negative one means game over. The
// script condition makes it negative at once, while death state 2 must first pass four seconds: in
// steps of 0.125 the 32nd reaches exactly 4.0 and the 33rd trips it. Once negative it stays so
// until the frame timing restarts, and the page opens whenever no other is up.
void CGame::updateGameOver() {
    if (gEventList->testCondition("gameOver")) {
        gGameOverTimer = -1.0f;
    }
    if (heroineDeathState() == 2 && gGameOverTimer >= 0.0f) {
        gGameOverTimer += frameStep;
        if (gGameOverTimer > kGameOverDelay) {
            gGameOverTimer = -1.0f;
        }
    }
    if (gGameOverTimer < 0.0f) {
        pauseSoundAndRumble();
        if (menuPage == 0) {
            setMenuPage(kPageGameOver);
        }
    }
}

int32_t CGame::handleMenusAndSkipping() {
    if (menuPage != 0) {
        gSkipHold = 0.0f;
        const int32_t menuResult = runMenuFrame();
        switch (menuResult) {
        case kMenuSavedGameLoaded:
        case kMenuLeave:
            return menuResult;
        case kMenuRestartMission:
            // Copies the mission's starting record into savedRecord, from which continueSavedGame
            // loads after the loop ends.
            takeProgressSnapshot();
            return menuResult;
        case kMenuSkipCinematic:
            // The page must close before the skip: updateWorld, which ends a fast-forward, does
            // not run while a page is open, and a fast-forwarding pass serves no menus that could
            // close it.
            setMenuPage(0);
            skipCinematic(*this);
            return 0;
        case kMenuPlayOn:
            setMenuPage(0);
            resumeSoundAndRumble();
            return 0;
        default:
            // A menu that closed itself plays on.
            if (menuPage == 0) {
                resumeSoundAndRumble();
            }
            return 0;
        }
    }
    // Returns before any key is consumed, leaving Escape and Enter to the script's own menu.
    if (scriptHoldsInput()) {
        gSkipHold = 0.0f;
        return 0;
    }
    const bool cinematic = letterboxMode != 0;
    if (gKeySource->consumeKey(kKeyEscape) != 0) {
        if (cinematic) {
            // Escape takes the Enter path below with the hold already full, so it needs no holding
            // time.
            gSkipHold = 1.0f;
            gKeySource->pressKey(kKeyEnter);
        } else {
            // Otherwise the loop would wait for a typed key after each frame of the pause page.
            singleStep = 0;
            if (heroineDeathState() < 1) {
                pauseSoundAndRumble();
                setMenuPage(kPagePause);
            } else {
                // Once she is dying, Escape cuts the wait short, and updateGameOver opens the page
                // in the next pass.
                gGameOverTimer = -1.0f;
            }
        }
    }
    if (!cinematic) {
        gSkipHold = 0.0f;
        return 0;
    }
    // Both keys are consumed before the test; calling them inside the || would leave the keypad's
    // Enter pending whenever the main one was down.
    const bool enter = gKeySource->consumeKey(kKeyEnter) != 0;
    const bool keypadEnter = gKeySource->consumeKey(kKeypadEnter) != 0;
    if (enter || keypadEnter) {
        // With a frameStep of 0.25, four frames with Enter fill the hold to 1.0 and the fifth
        // skips. Frames without Enter leave it unchanged.
        if (gSkipHold >= 1.0f) {
            skipCinematic(*this);
        } else {
            gSkipHold += frameStep;
        }
    }
    return 0;
}

// Difficulty 0 restores full health, difficulty 1 gives back health for the time played, and
// others keep the recorded value. For example, 400 health recorded at 100 seconds and a restart at
// 160 give 60 * 10/3 = 200 more, so 600; the cap is 1000.
void CGame::takeProgressSnapshot() {
    if (difficulty == 0) {
        saveRecord.health = kFullHealth;
    } else if (difficulty == 1) {
        const float played = gameplayTime - saveRecord.gameplayTime;
        if (played > 0.0f) {
            saveRecord.health += played * kHealthPerSecond;
        }
        saveRecord.health = std::min(saveRecord.health, kFullHealth);
    }
    // Moving the recorded time forward keeps a second snapshot from crediting the same seconds
    // again.
    saveRecord.gameplayTime = gameplayTime;
    savedRecord = saveRecord;
}
