#include "core/game.h"

#include "core/actor.h"
#include "core/iconText.h"
#include "support/newmsg.h"
#include "wincore/keyboard.h"
#include "engine/2d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

CGame gGameInstance;

// The default bindings of the game buttons: first key, second key, pad button (-1 unbound).
constexpr int32_t kDefaultBindings[kGameButtons][3] = {
    {512, 82, 6},    // Blade Attack: mouse button 1, keypad 0
    {513, 28, 7},    // Weapon Attack: mouse button 2, Enter
    {335, -1, 9},    // Center view: End
    {57, -1, 3},     // Jump: Space
    {18, -1, 0},     // Harpoon/Bite: E
    {56, -1, 4},     // Quick Turn: left Alt
    {58, -1, 1},     // Dorid Ored: Caps Lock
    {2, 79, 30},     // Normal Vision: 1, keypad 1, d-pad up
    {4, 80, 28},     // Aura Vision: 3, keypad 2, d-pad left
    {3, 81, 29},     // Extruded Vision: 2, keypad 3, d-pad right
    {5, 75, 31},     // Dilated Vision: 4, keypad 4, d-pad down
    {33, 27, 2},     // Weapon Mode Forward: F, ]
    {19, 26, 5},     // Weapon Mode Reverse: R, [
    {87, -1, 8},     // Screen Shot: F11
    {9, -1, 11},     // Debug: 8
    {1, -1, 10},     // Escape
    {17, -1, -1},    // Move Forward: W
    {31, -1, -1},    // Move Backward: S
    {30, -1, -1},    // Strafe Left: A
    {32, -1, -1},    // Strafe Right: D
    {-1, 337, -1},   // Look Up: Page Down
    {-1, 339, -1},   // Look Down: Delete
    {-1, 331, -1},   // Turn Left: left arrow
    {-1, 333, -1},   // Turn Right: right arrow
    {42, -1, -1},    // Walk/Run: left Shift
};

}  // namespace

CGame* gGame = &gGameInstance;
SViewList gViewList;
SGameView gGameView;
SLoadingBar gLoadingBar;

CGame::CGame() {
    setDefaultControls();
}

int32_t CGame::getSafeAreaMargin() const {
    return screenHeight * 8 / 100;
}

float gMenuPulsePhase = 1.0f;

void advanceMenuPulse() {
    const float step = gGame != nullptr ? gGame->realFrameStep * 4.0f : 0.0f;
    gMenuPulsePhase = std::fmod(gMenuPulsePhase + (step > 0.0f ? step : 0.0f), 2.0f);
}

uint32_t menuPulseColour(const uint32_t first, const uint32_t second) {
    const float p = gMenuPulsePhase > 1.0f ? 2.0f - gMenuPulsePhase : gMenuPulsePhase;
    if (!(p > 0.0f)) {
        return first & 0xFFFFFFu;
    }
    if (p >= 1.0f) {
        return second & 0xFFFFFFu;
    }
    const uint32_t t = static_cast<uint32_t>(p * 256.0f);
    uint32_t colour = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (first >> shift) & 0xFFu;
        const uint32_t b = (second >> shift) & 0xFFu;
        colour |= (((a * t + b * (256u - t)) >> 8) & 0xFFu) << shift;
    }
    return colour;
}

// The game loop brings the screen message, cutscenes, mission chaining, the time ramp, input and
// the controller icons; until then these calls change nothing.
void CGame::showMessage(const char*, float, float, int32_t) {
}

void CGame::queueVideo(const char*) {
}

void CGame::chainToMission(const char*) {
}

void CGame::setTimeFactor(float, float) {
}

void CGame::cacheControllerIcons() {
    ::cacheControllerIcons();
}

namespace {

// The pad's d-pad reports as buttons 28 to 31.
constexpr int32_t kPadDpadFirst = 28;
constexpr const char* kPadDpadNames[4] = {"D-Pad Left", "D-Pad Right", "D-Pad Up", "D-Pad Down"};
char gPadNameBuffer[64];

}  // namespace

const char* CGame::getPadButtonName(const int32_t button) {
    if (button < 0) {
        return getKeyBindingName(kBindingNone);
    }
    if (button >= kPadDpadFirst && button < kPadDpadFirst + 4) {
        return translateMessage(kPadDpadNames[button - kPadDpadFirst]);
    }
    std::snprintf(gPadNameBuffer, sizeof gPadNameBuffer, translateFormat("Button %d"), button + 1);
    return gPadNameBuffer;
}

const char* CGame::getPadAxisName(const int32_t axis) {
    if (axis < 0) {
        return getKeyBindingName(kBindingNone);
    }
    std::snprintf(gPadNameBuffer, sizeof gPadNameBuffer, translateFormat("Axis %d"), axis + 1);
    return gPadNameBuffer;
}

const char* getKeyBindingName(const int32_t code) {
    struct SNamedCode {
        int32_t code;
        const char* name;
    };
    static constexpr SNamedCode kNamedCodes[] = {
        {kBindingNone, "(none)"},        {kBindingMouseX, "Mouse X-Axis"}, {kBindingMouseY, "Mouse Y-Axis"},
        {kBindingMouseB1, "Mouse B1"},   {kBindingMouseB2, "Mouse B2"},    {kBindingMouseB3, "Mouse B3"},
    };
    for (const SNamedCode& named : kNamedCodes) {
        if (named.code == code) {
            const char* const text = translateMessage(named.name);
            if (text != nullptr && text[0] != '\0') {
                return text;
            }
            break;
        }
    }
    return getKeyName(code);
}

void CGame::eliminateOfficer(int32_t, bool) {
}

void CGame::setDefaultControls() {
    gameControl = std::min(gameControl, 1);
    std::fill(std::begin(keyButton), std::end(keyButton), -1);
    std::fill(std::begin(alternateKeyButton), std::end(alternateKeyButton), -1);
    std::fill(std::begin(gamepadButton), std::end(gamepadButton), -1);
    for (int32_t i = 0; i < kGameButtons; ++i) {
        keyButton[i] = kDefaultBindings[i][0];
        alternateKeyButton[i] = kDefaultBindings[i][1];
        gamepadButton[i] = kDefaultBindings[i][2];
    }
    gamepadAxis[0] = 1;
    gamepadAxis[1] = 0;
    gamepadAxis[2] = 2;
    gamepadAxis[3] = 3;
    invertAxis[0] = 0;
    invertAxis[1] = 0;
    invertAxis[2] = 0;
    invertAxis[3] = 1;
    autoCenterPitch = 1;
    mouseSensitivityX = 1.0f;
    mouseSensitivityY = 1.0f;
}

void CGame::applyControllerSetup() {
}

void initOfficerRoster() {
}

void updateLoadingBar(SLoadingBar* const bar, const char*) {
    if (bar == nullptr || bar->active == 0) {
        return;
    }
    bar->stepsDone = std::min(bar->stepsDone + 1, bar->stepCount);
}

int32_t getActiveViewCount() {
    return std::clamp(gViewList.count, 0, kMaxViews);
}

CVector getActiveViewCameraPosition(const int32_t index) {
    if (index < 0 || index >= getActiveViewCount() || gViewList.views[index] == nullptr) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return gViewList.views[index]->position;
}

void CGame::openInsetWindow(const float left, const float top, const float right, const float bottom) {
    insetWindowOpen = 1;
    insetWindowRect[0] = left;
    insetWindowRect[1] = top;
    insetWindowRect[2] = right;
    insetWindowRect[3] = bottom;
}

void CGame::closeInsetWindow() {
    insetWindowOpen = 0;
}

void CGame::displayBitmap(const char* const name, const float seconds) {
    std::snprintf(bitmapName, sizeof bitmapName, "%s", name);
    bitmapTime = seconds;
}

// The camera modes come with the views.
void setViewFollow(int32_t, float, float) {
}

void setViewFollowActor(int32_t, CBraskActor*, float, float, float, float) {
}

void setViewOrbit(int32_t, CBraskActor*, const CVector&, const float[6]) {
}

void setViewLockOn(int32_t, CBraskActor*, float, float, const float[5]) {
}

void setViewPath(int32_t, CBraskActor*, float, float, float) {
}

void setViewShake(int32_t, float, float) {
}

// The camera views come with the game camera; until then there is nothing to reset.
void resetView(SGameCameraView*, CBraskActor*) {
}
