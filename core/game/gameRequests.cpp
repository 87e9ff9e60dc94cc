// Requests made of missions and the screen: mission changes, videos, pictures and menu textures.
#include "core/game/game.h"

#include "core/actors/script.h"
#include "core/characters/charControl.h"
#include "core/game/menu.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/CKeySource.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The requests the script, the event commands and the menus make of missions and the screen: the
// mission change, the video queue, the full-screen picture, the controller set-up, the menu
// pictures and the control names.

namespace {

constexpr int32_t kUnconditionalFrames = 5;
constexpr float kPictureDepth = 1.5f;

bool isNameCharacter(const char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

void copyBounded(char* const out, const size_t size, const char* const text) {
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The shared picture reference of the full-screen picture.
STextureRef gFullScreenPicture = {kTextureRefTag, 0, ""};
STextureRef gHudUpArrow = {kTextureRefTag, 0, "hud_up_arrow.tif"};

// The current texture as one screen-aligned quad over the viewport of the whole screen.
void drawSelectedPictureQuad() {
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    CMini3D::setViewport(0.0f, 0.0f, w, h);
    CMini3D::clear(kClearColour);
    const float rhw = 1.0f / kPictureDepth;
    SVertexD3DTL quad[4] = {
        {0.0f, 0.0f, kPictureDepth, rhw, 0xFFFFFFFFu, 0, 0.0f, 0.0f},
        {w, 0.0f, kPictureDepth, rhw, 0xFFFFFFFFu, 0, 1.0f, 0.0f},
        {w, h, kPictureDepth, rhw, 0xFFFFFFFFu, 0, 1.0f, 1.0f},
        {0.0f, h, kPictureDepth, rhw, 0xFFFFFFFFu, 0, 0.0f, 1.0f},
    };
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::setRenderFlags(0);
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

// A picture the texture cache holds or can load from "art"; loading a missing one is fatal.
bool isPictureAvailable(STextureRef& picture) {
    return isTextureCached(&picture) || getFileSize("art", picture.name) > 0;
}

// Picture names come from event commands: a plain file name that fits a texture name.
bool isPlainPictureName(const char* const name) {
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= static_cast<size_t>(kTextureNameSize) ||
        std::strstr(name, "..") != nullptr) {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (!isNameCharacter(*c) && *c != '.') {
            return false;
        }
    }
    return true;
}

// The video's entry "video\<name>" from a script path: its file name without folder and
// extension, letters, digits, '_' and '-' only; false when refused or too long for an entry.
bool makeVideoEntry(const char* const path, char (&entry)[kVideoPathSize]) {
    if (path == nullptr) {
        return false;
    }
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') {
            name = c + 1;
        }
    }
    const char* const dot = std::strrchr(name, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (length == 0) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!isNameCharacter(name[i])) {
            return false;
        }
    }
    const int written = std::snprintf(entry, sizeof entry, "video\\%.*s", static_cast<int>(length), name);
    return written > 0 && written < kVideoPathSize;
}

}  // namespace

bool isPlainMissionFile(const char* const name) {
    if (name == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    if (length <= 4 || length >= static_cast<size_t>(kMissionFileSize) || ::strcasecmp(name + length - 4, ".msn") != 0) {
        return false;
    }
    for (size_t i = 0; i + 4 < length; ++i) {
        if (!isNameCharacter(name[i])) {
            return false;
        }
    }
    return true;
}

bool CGame::requestMissionChange(const char* const missionFile) {
    if (!isPlainMissionFile(missionFile)) {
        debugPrintf("GAME: refused mission change to '%s'\n", missionFile != nullptr ? missionFile : "");
        return false;
    }
    fillSaveRecord(this, &savedRecord);
    copyBounded(savedRecord.msnFilename, sizeof savedRecord.msnFilename, missionFile);
    gScript->ended = 1;
    return true;
}

void CGame::chainToMission(const char* const name) {
    requestMissionChange(name);
}

void CGame::queueVideo(const char* const name) {
    if (videoQueueCount >= kVideoQueueSize) {
        FATAL_ERROR("CGame::queueVideo - too many");
    }
    char entry[kVideoPathSize] = {};
    if (!makeVideoEntry(name, entry)) {
        debugPrintf("GAME: refused video '%s'\n", name != nullptr ? name : "");
        return;
    }
    copyBounded(videoQueue[videoQueueCount], sizeof videoQueue[videoQueueCount], entry);
    debugPrintf("GAME: video queued '%s'\n", entry);
    ++videoQueueCount;
}

void CGame::drawFullScreenPicture(const char* const pictureFile) {
    if (pictureFile != nullptr) {
        if (!isPlainPictureName(pictureFile)) {
            return;
        }
        copyBounded(gFullScreenPicture.name, sizeof gFullScreenPicture.name, pictureFile);
        gFullScreenPicture.index = 0;
        if (!isPictureAvailable(gFullScreenPicture)) {
            return;
        }
        selectTexture(&gFullScreenPicture, 0);
    }
    drawSelectedPictureQuad();
}

void CGame::displayBitmap(const char* const name, const float seconds) {
    // The last picture asked for, kept for the debug readout.
    copyBounded(bitmapName, sizeof bitmapName, name);
    bitmapTime = seconds;
    if (hardwareActive == 0 || !isPlainPictureName(name)) {
        return;
    }
    STextureRef picture = {kTextureRefTag, -1, ""};
    copyBounded(picture.name, sizeof picture.name, name);
    picture.index = 0;
    if (!isPictureAvailable(picture)) {
        debugPrintf("GAME: no picture '%s'\n", name);
        return;
    }
    freeMenuTextures();
    selectTexture(&picture, 0);
    const bool waitForKey = seconds == 0.0f;
    float remaining = seconds;
    fastForwardFlag = 0;
    setMenuInputMode(1);

    for (int32_t frame = 1;; ++frame) {
        CMini3D::beginScene();
        selectTexture(&picture, 0);
        drawSelectedPictureQuad();
        CMini3D::endScene();
        CMini3D::present();
        if (frame < kUnconditionalFrames) {
            continue;
        }
        if (!waitForKey && remaining < 0.0f) {
            break;
        }
        updateFrameTime(60);
        remaining -= frameStep;
        if (gKeySource->isKeyDown(kKeyEnter) != 0 || gKeySource->isKeyDown(kKeyEscape) != 0 ||
            gKeySource->isKeyDown(kKeyMouseMiddle) != 0 || quitRequested != 0) {
            break;
        }
    }

    setMenuInputMode(0);
    freeTexture(&picture);
    flushKeyboard();
    resetInput(false);
    resetFrameTiming();
}

void CGame::applyControllerSetup() {
    SControllerState& pad = gControllers[0];
    if (gameControl == 1) {
        if (pad.type != kControllerGamePad || pad.connected == 0) {
            setupController(0, kControllerGamePad, joystickIds[0]);
        }
    } else {
        releaseController(0);
    }
}

namespace {

// The menus draw without a missing picture; caching one must not end the game.
void cachePicture(STextureRef& picture) {
    if (isPictureAvailable(picture)) {
        selectTexture(&picture, 0);
    }
}

}  // namespace

void cacheInGameMenuTextures() {
    cachePicture(gHudUpArrow);
    gGame->cacheControllerIcons();
    cachePicture(gMenuPictures.overlayInGame);
    cachePicture(gMenuPictures.backgroundInGame);
}

void cacheMenuTextures() {
    if (menuInGameFlag == 0) {
        cachePicture(gMenuPictures.backgroundTitle);
        cachePicture(gMenuPictures.overlayTitle);
    }
    cacheInGameMenuTextures();
}

const char* CGame::getActionName(const int32_t action) {
    if (action < 0 || action >= kGameButtons || action == 15) {
        return "???";
    }
    return translateMessage(controlButtonKey(action, alwaysRun != 0));
}
