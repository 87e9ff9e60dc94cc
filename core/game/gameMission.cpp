// Starting, changing and ending missions, with the videos between them.
#include "core/game/game.h"

#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/dfont.h"
#include "core/game/menu.h"
#include "core/game/overlay.h"
#include "core/game/saveGames.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/fatal.h"
#include "wincore/winrun.h"
#include "wincore/winsys.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// The chain of missions: start, change and end, the videos between missions and the caching
// before play.

char lastMissionFile[kMissionFileSize] = {};

namespace {

constexpr int32_t kMissionSteps = 5;
constexpr const char* kCreditsVideo = "video\\credits";
constexpr const char* kGameOverVideo = "video\\gameover";

// The game-over page's own menu loop, until a load (5), a restart (4) or a quit (6).
void runGameOverMenu(CGame& game) {
    setMenuPage(kPageGameOver);
    game.resetFrameTiming();
    for (;;) {
        CMini3D::beginScene();
        drawMenu();
        CMini3D::endScene();
        CMini3D::present();
        game.updateFrameTime(1024);
        const int32_t result = runGameMenuFrame();
        if (result == kMenuSavedGameLoaded) {
            gScript->ended = 0;
            return;
        }
        if (result == kMenuRestartMission) {
            game.takeProgressSnapshot();
            return;
        }
        // A closed window quits too: nothing else would end the loop.
        if (result == kMenuLeave || quitRequested != 0) {
            game.savedRecord.msnFilename[0] = '\0';
            return;
        }
    }
}

void playQueuedVideos(CGame& game) {
    const int32_t count = game.videoQueueCount < kVideoQueueSize ? game.videoQueueCount : kVideoQueueSize;
    for (int32_t i = 0; i < count; ++i) {
        const char* const entry = game.videoQueue[i];
        gMission.resetCaches();
        if (::strcasecmp(entry, kCreditsVideo) == 0) {
            game.rollCredits();
            game.savedRecord.msnFilename[0] = '\0';
        } else if (::strcasecmp(entry, kGameOverVideo) == 0) {
            runGameOverMenu(game);
        } else {
            playCutscene(entry);
        }
        gMission.resetCaches();
    }
}

}  // namespace

void CGame::startMission(const char* const missionFile) {
    if (!isPlainMissionFile(missionFile)) {
        debugPrintf("GAME: refused mission file '%s'\n", missionFile != nullptr ? missionFile : "");
        return;
    }
    gameplayTime = 0.0f;
    std::memset(officerEliminated, 0, sizeof officerEliminated);
    gScript->ended = 0;
    gEventList->resetGameFlags();
    std::snprintf(lastMissionFile, sizeof lastMissionFile, "%s", missionFile);

    startLoadingBar(&gLoadingBar, kMissionSteps, missionFile);
    gMission.load(missionFile, false);
    if (gMission.createSingleHero(nullptr) && gMission.run()) {
        gameLoop();
        continueSavedGame();
    }
    gScript->ended = 0;
}

void CGame::continueSavedGame() {
    for (;;) {
        gMission.freeMemory();
        playQueuedVideos(*this);

        char next[kMissionFileSize] = {};
        std::snprintf(next, sizeof next, "%s", savedRecord.msnFilename);
        videoQueueCount = 0;
        if (next[0] == '\0') {
            break;
        }
        // The loads refuse such records; one that got here anyway ends the chain.
        if (!isPlainMissionFile(next)) {
            debugPrintf("GAME: refused mission file '%s'\n", next);
            break;
        }
        startLoadingBar(&gLoadingBar, kMissionSteps, next);
        const bool sameMission = std::strcmp(next, lastMissionFile) == 0;
        if (!sameMission) {
            std::snprintf(lastMissionFile, sizeof lastMissionFile, "%s", next);
        }

        // The game loop empties savedRecord; the mission starts from this copy.
        const SSaveRecord record = savedRecord;
        applySaveRecordBeforeLoad(this, record);
        gMission.load(next, sameMission);
        if (!gMission.createSingleHero(nullptr)) {
            break;
        }
        applySaveRecordEvents(record);
        if (!gMission.run()) {
            break;
        }
        // The run sets the heroine up (her model, bones and empty holster slots): what she carries
        // over goes on after it, or her guns would have no hand bone and her slots be reset.
        applySaveRecordToHero(this, record);
        gameplayTime = record.gameplayTime;
        gameLoop();
    }
    gScript->ended = 0;
}

void CGame::cacheTextures() {
    debugPrint("CGame::cacheTextures {\n");
    gSet->cacheTextures();
    gFire->cacheTextures();
    gGore->cacheTextures();
    CMini3D::selectNoTexture();
    gOverlay->cacheTextures();
    for (CBitFont* const font : {gMediumFont, gTitleFont, gTextFont, gDebugFont}) {
        if (font != nullptr) {
            font->cacheTexture();
        }
    }
    gScript->cacheTextures();
    gSound.cacheSamples("limb?.wav");
    cacheInGameMenuTextures();
    debugPrint("} CGame::cacheTextures\n");
}
