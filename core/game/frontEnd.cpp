// The front end: the title menus, the attract videos and entering the game.
#include "core/game/frontEnd.h"

#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/saveGames.h"
#include "core/game/setupdlg.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/savegame.h"
#include "wincore/winsys.h"

int32_t gFrontEndAttractState = 0;
int32_t gFrontEndAttractRequest = 1;

namespace {

constexpr float kAttractIdleSeconds = 30.0f;
constexpr int32_t kMenuFrameRate = 1024;
// Depth and the back end's extra buffer; the title backdrop covers the whole colour buffer.
constexpr int32_t kMenuClearFlags = 10;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeyL = 38;

void playDueAttractVideo() {
    if (gFrontEndAttractState == 0) {
        playCutscenePair("video\\logo", "video\\intro");
    } else {
        playCutscene("video\\demo");
    }
    gFrontEndAttractState = (gFrontEndAttractState + 1) % 4;
    gFrontEndAttractRequest = 0;
}

void startMenuCycle(CGame& game) {
    menuInGameFlag = 0;
    newGameMission[0] = '\0';
    flushKeyboard();
    resetTextureCache();
    CMini3D::selectNoTexture();
    cacheMenuTextures();
    gSound.playMenuMusic(nullptr);
    game.resetFrameTiming();
    resetControllerIdleTimers();
}

// One frame of the title menus; the menu result.
int32_t runFrontEndFrame(CGame& game) {
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    CMini3D::beginScene();
    CMini3D::clear(kMenuClearFlags);
    if (menuPage != 0) {
        drawMenu();
    }
    game.drawSafeAreaAndIdleFade();
    CMini3D::endScene();
    CMini3D::present();
    game.updateFrameTime(kMenuFrameRate);

    // The storage notice stays up while the front end asks for it and the storage is not ready.
    if (gFrontEndNoticeRequest != 0 && storageCheckStatus < 0 && menuPage != kPageStorageNotice) {
        setMenuPage(kPageStorageNotice);
    }
    int32_t command = runGameMenuFrame();
    if (getShortestIdleTime() > kAttractIdleSeconds && menuPage == kPageTitle) {
        gFrontEndAttractRequest = 1;
    }
    if (gKeySource->isKeyDown(kKeyLeftCtrl) != 0 && gKeySource->consumeKey(kKeyM) != 0) {
        setSoundMute(isSoundMuted() != 0 ? 0 : 1);
        gSound.playMenuMusic(nullptr);
    }
    if (gKeySource->isCtrlDown() && (gKeySource->consumeKey(kKeyD) != 0 || gKeySource->consumeKey(kKeyL) != 0)) {
        // Ends the cycle, which frees everything and opens the title again; with no result the
        // cycle's command is "nothing".
        return command != 0 ? command : -1;
    }
    gKeySource->consumeKey(kKeyF);
    return command;
}

void freeEverything() {
    debugPrint("MENU: Freeing EVERYTHING...\n");
    gMission.freeMemory();
    gMission.resetCaches();
    for (CBraskActor*& hero : gHeroes) {
        hero = nullptr;
    }
    gNumHeroes = 0;
    gSet->reset();
    gScript->clear();
}

// A game starts from the title pages: the menus are in a mission from now on and the menu
// sounds stop.
void enterGame() {
    menuInGameFlag = 1;
    gSound.clearChannels();
}

}  // namespace

bool runFrontEndCommand(const int32_t command) {
    if (command != 1 && command != 5) {
        return false;
    }
    if (command == 1) {
        lastSaveName[0] = '\0';
        if (newGameMission[0] == '\0') {
            debugPrint("GAME: no mission chosen\n");
            return false;
        }
    }
    enterGame();
    if (command == 1) {
        gGame->startMission(newGameMission);
    } else {
        gGame->continueSavedGame();
    }
    return true;
}

bool actOnFrontEndCommand(const int32_t command) {
    switch (command) {
    case 1:
        if (newGameMission[0] == '\0') {
            lastSaveName[0] = '\0';
            enterGame();
            // Draws with the medium font; a name that does not fit the mission fields is refused.
            pickAndStartMission();
        } else {
            runFrontEndCommand(1);
        }
        return false;
    case 5:
        runFrontEndCommand(5);
        return false;
    case 6:
        gSound.clearChannels();
        return true;
    case 7:
        gGame->rollCredits();
        return false;
    default:
        return false;
    }
}

void frontEndLoop() {
    CGame& game = *gGame;
    resetStorageSelection();
    for (;;) {
        setMenuPage(kPageTitle);
        if (gFrontEndAttractRequest != 0) {
            playDueAttractVideo();
        }
        startMenuCycle(game);
        int32_t command = 0;
        while (command == 0 && gFrontEndAttractRequest == 0) {
            command = runFrontEndFrame(game);
        }
        if (actOnFrontEndCommand(command)) {
            return;
        }
        freeEverything();
    }
}
