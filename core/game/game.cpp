// The game object: the clock, frame timing, messages, views and inset windows.
#include "core/game/game.h"

#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/course.h"
#include "core/actors/iconText.h"
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "platform/clock.h"
#include "support/dosio.h"
#include "support/newmsg.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Keeps the game's single CGame object and the globals around it, and does the per-frame work on
// them. Each frame updateFrameTime waits for the frame limit, then derives an unscaled real step
// and a scaled game step from one clock reading. Idle fade and menu pulse run on the real step, so
// slow motion leaves them alone. The rest sets up default controls, shows timed messages, opens
// and closes the inset view and names keys and pad buttons for display.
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

// Points at the static object from the start, so no creation step is needed.
CGame* gGame = &gGameInstance;
SViewList gViewList;
SGameView gGameView;
SLoadingBar gLoadingBar;
SGameCameraView gCameraViews[kMaxViews];
CCourse gGameCourse;
CImageFile gCaptureImage;
int32_t gFrameTicks = kDefaultFrameTicks;
float gIdleFade = 0.0f;
int32_t gMovieRecordFrameRate = 0;

namespace {

GameClockFunction gGameClock = nullptr;
// Clock reading at which the current frame began; the next frame's length is measured from it.
int64_t gTickBase = 0;

int64_t readGameClock() {
    return gGameClock != nullptr ? gGameClock() : getTicks();
}

// View modes of view 0 that set their own time scale.

}  // namespace

int64_t readGameClockTicks() {
    return readGameClock();
}

void setGameClock(const GameClockFunction clock) {
    gGameClock = clock;
}

CGame::CGame() {
    setDefaultControls();
    resetPlayState();
}

// Puts debug switches, pause and time factor back to their defaults. The control bindings are left
// alone, so the player's keys survive a reset.
void CGame::resetPlayState() {
    enemiesFrozen = 0;
    scriptDebug = 0;
    lightDebug = 0;
    visDebug = 0;
    memoryDebug = 0;
    paused = 0;
    singleStep = 0;
    fpsMeasuring = 1;
    showCollision = 0;
    hudVisible = 1;
    debugDisplayMode = 0;
    playerInputLocked = 0;
    debugCharacter = nullptr;
    timeFactorTarget = 1.0f;
    timeFactor = 1.0f;
    timeFactorBlendTime = 0.0f;
    clearEachFrame = 0;
    consoleVisible = 0;
    nudgeTarget = nullptr;
    nudgeStep = 1.0f;
}

int32_t CGame::getSafeAreaMargin() const {
    return screenHeight * 8 / 100;
}

// 84 percent is what remains after 8 percent on either side. At a width of 640 the text gets 537
// pixels and getLeftMargin returns 51.
int32_t CGame::getTextWidth() const {
    return screenWidth * 84 / 100;
}

int32_t CGame::getLeftMargin() const {
    return (screenWidth - screenWidth * 84 / 100) / 2;
}

// Restarts the measurement at the present moment and assumes a 1/30 s frame. Called after slow
// work such as loading, it keeps that time out of the next frame.
void CGame::resetFrameTiming() {
    gTickBase = readGameClock();
    frameTicks = kDefaultFrameTicks;
    gFrameTicks = frameTicks;
    frameStep = 1.0f / 30.0f;
    realFrameStep = 1.0f / 30.0f;
}

// Waits until the frame has lasted at least 1/maxRate seconds, then sets the real and the game
// step. A letterboxed scene is held to 30 frames per second whatever the caller asks for.
void CGame::updateFrameTime(int32_t maxRate) {
    if (letterboxMode != 0) {
        maxRate = 30;
    }
    // Guards the division below against a zero or negative rate.
    maxRate = std::max(maxRate, 1);
    const int64_t minimumTicks = kFrameTicksPerSecond / maxRate;
    int64_t now = 0;
    int64_t ticks = 0;
    for (;;) {
        now = readGameClock();
        ticks = (now - gTickBase) / kClockTicksPerFrameTick;
        // The clock went backwards: measure again from the new reading, or the loop would wait
        // until the old time was reached once more.
        if (ticks < 0) {
            ticks = 0;
            gTickBase = now;
        }
        if (ticks >= minimumTicks) {
            break;
        }
        // Gives up the processor while waiting on the real clock. A replacement clock is polled
        // without sleeping, so it has to advance by itself for the loop to end.
        if (gGameClock == nullptr) {
            plat::clock::sleepFor(0.0);
        }
    }
    // The base moves to the present before the cap, so the excess of a long stall is dropped and
    // not caught up in later frames.
    gTickBase = now;
    ticks = std::min<int64_t>(ticks, kMaxFrameTicks);
    // While recording, each frame counts as exactly one movie frame, however long it took. Fast
    // forward comes after this and overrides it.
    if (gMovieRecordFrameRate > 0) {
        ticks = kFrameTicksPerSecond / gMovieRecordFrameRate;
    }
    if (fastForwardFlag != 0) {
        ticks = kMaxFrameTicks;
    }
    realFrameStep = static_cast<float>(ticks) / static_cast<float>(kFrameTicksPerSecond);

    // Covers the share step/remaining of the remaining difference, which makes a straight ramp.
    // From 1.0 to 0.5 over 1 s with 0.25 s frames the factor goes 0.875, 0.75, 0.625, 0.5. The
    // test also keeps the divisor above zero.
    if (timeFactorBlendTime > realFrameStep) {
        timeFactor += (timeFactorTarget - timeFactor) * realFrameStep / timeFactorBlendTime;
        timeFactorBlendTime -= realFrameStep;
    } else {
        timeFactorBlendTime = 0.0f;
        timeFactor = timeFactorTarget;
    }

    timeScale = timeFactor;
    // These view modes replace the scripted factor and do not multiply it; its blend goes on
    // underneath and shows again when the mode ends.
    if (gGameView.mode == kViewModeSlowMotion) {
        timeScale = 0.2f;
    } else if (gGameView.mode == kViewModeDoridOred) {
        timeScale = 0.5f;
    }

    // A frame always has some game time: a zero step would stop the movement code.
    frameTicks = std::max(static_cast<int32_t>(static_cast<float>(ticks) * timeScale), 1);
    gFrameTicks = frameTicks;
    // Computed from the whole ticks, after rounding and the minimum of 1, so that frameStep and
    // frameTicks describe the same span.
    frameStep = static_cast<float>(frameTicks) / static_cast<float>(kFrameTicksPerSecond);
}

void CGame::setTimeFactor(float target, const float blendSeconds) {
    // Scripts can ask for 0 or less, which would stop or reverse every timer.
    target = std::isnan(target) ? 1.0f : std::clamp(target, kMinTimeFactor, kMaxTimeFactor);
    timeFactorTarget = target;
    // Written as a negation so that a NaN duration also switches at once. A real blend starts from
    // the present factor, even in the middle of an earlier one.
    if (!(blendSeconds > 0.0f)) {
        timeFactorBlendTime = 0.0f;
        timeFactor = target;
    } else {
        timeFactorBlendTime = blendSeconds;
    }
}

// Null or empty text takes the present message down. A font number other than 0 or 1 keeps the
// font used last.
void CGame::showMessage(const char* const text, const float seconds, const int32_t font) {
    if (text == nullptr || text[0] == '\0') {
        messageTime = 0.0f;
        return;
    }
    if (font == 0) {
        messageFont = gTextFont;
    } else if (font == 1) {
        messageFont = gTitleFont;
    }
    std::snprintf(messageText, sizeof messageText, "%s", text);
    // A negative time asks for one that suits the length: 40 characters stay for 1 + 0.05 * 40 = 3
    // seconds.
    messageTime = seconds < 0.0f ? 1.0f + 0.05f * static_cast<float>(std::strlen(text)) : seconds;
}

void CGame::showMessage(const char* const text, const float seconds, float, const int32_t font) {
    showMessage(text, seconds, font);
}

void CGame::clearMessage() {
    messageTime = 0.0f;
    messageFont = gTextFont;
}

// Draws the message from a third of the way down the screen, as laid-out runs of text and icons.
// It only reads messageTime and does not count it down.
void CGame::drawMessage() {
    if (messageTime == 0.0f) {
        return;
    }
    CBitFont* const font = messageFont != nullptr ? messageFont : gTextFont;
    if (font == nullptr) {
        return;
    }
    // The time left doubles as opacity, so the message fades during its last second.
    CMini3D::setAlpha(std::min(messageTime, 1.0f));
    int32_t bottomLimit = getSafeAreaMargin();
    if (gScript != nullptr) {
        // The text must clear both the safe area and the letterbox bar, so the larger one sets the
        // limit.
        bottomLimit = std::max(bottomLimit, gScript->computeLetterboxHeight());
    }
    SIconTextLayout layout;
    layout.setFont(font);
    char error[256] = {};
    const int32_t count =
        layout.layout(messageText, getTextWidth(), gIconTextRuns, kIconTextStaticRuns, error, sizeof error);
    // A negative count means the layout failed; the raw text is then printed so the message is not
    // lost.
    if (count < 0) {
        font->printCentered(screenWidth / 2, screenHeight / 3, 255, kFontNoShadow, messageText);
    } else {
        alignIconTextRuns(layout, gIconTextRuns, count, 0, screenHeight / 3, screenWidth, screenHeight - bottomLimit,
                          0, -1);
        for (int32_t i = 0; i < count; ++i) {
            gIconTextRuns[i].draw();
        }
    }
    CMini3D::setAlpha(1.0f);
}

// The inset window uses view slot 1, which is reset so that nothing of an earlier inset remains.
void CGame::insetWindowCreate(const float left, const float top, const float right, const float bottom) {
    resetView(&gCameraViews[1], nullptr);
    insetWindowOpen = 1;
    insetWindowRect[0] = left;
    insetWindowRect[1] = top;
    insetWindowRect[2] = right;
    insetWindowRect[3] = bottom;
}

void CGame::insetWindowRemove() {
    resetView(&gCameraViews[1], nullptr);
    insetWindowOpen = 0;
    // Drops the inset from the active views but keeps the main view; an empty list stays empty.
    gViewList.count = std::min(gViewList.count, 1);
}

void CGame::drawSafeAreaAndIdleFade() {
    const int32_t left = getLeftMargin();
    const int32_t margin = getSafeAreaMargin();
    if (showSafeArea != 0) {
        const uint32_t saved = CMini3D::getARGB();
        CMini3D::setARGB(0xFFFF0000u);
        // Three nested rectangles, each one pixel further out, make a border three pixels thick.
        for (int32_t i = 0; i < 3; ++i) {
            CMini3D::drawRect(left - i, margin - i, screenWidth - left + i, screenHeight - margin + i);
        }
        CMini3D::setARGB(saved);
    }
    // Any input within the last 300 seconds clears the dimming at once, with no fade back.
    if (getShortestIdleTime() < 300.0f) {
        gIdleFade = 0.0f;
        return;
    }
    // Darkens by a quarter per second up to 0.75, so the full dimming is reached after 3 seconds.
    gIdleFade = std::min(gIdleFade + realFrameStep * 0.25f, 0.75f);
    const uint32_t saved = CMini3D::getARGB();
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    // Black with the fade in the alpha byte: 0.75 * 256 gives 192.
    CMini3D::setARGB(static_cast<uint32_t>(std::min(static_cast<int32_t>(gIdleFade * 256.0f), 255)) << 24);
    CMini3D::enableAlphaBlend();
    CMini3D::fillRect(0, 0, screenWidth - 1, screenHeight - 1);
    CMini3D::setAlphaBlend(savedBlend);
    CMini3D::setARGB(saved);
    CMini3D::setAlpha(1.0f);
}

void CGame::setNudgeTarget(float* const vector, const float step) {
    nudgeTarget = vector;
    nudgeStep = step;
}

// Sorts the costliest first. The sum is taken in 64 bits so that two large counts cannot overflow,
// and the strict comparison is what std::sort requires.
bool compareByDrawCost(const SDrawCostItem& a, const SDrawCostItem& b) {
    return static_cast<int64_t>(a.polygonCount) + a.vertexCount > static_cast<int64_t>(b.polygonCount) + b.vertexCount;
}

void adjustHeroHealth(const float delta) {
    CCharacter* const character = castActor<CCharacter>(gHeroes[0]);
    if (character == nullptr) {
        return;
    }
    // The lower bound of 1 means this cannot kill: 10 points with a delta of -50 leave 1. Healing
    // stops at the maximum.
    character->hitPoints = std::min(std::max(character->hitPoints + delta, 1.0f), character->maxHitPoints);
}

float menuPulsePhase = 1.0f;

void advanceMenuPulse() {
    // The phase runs from 0 up to 2 at 4 per second, so one pulse lasts half a second.
    const float step = gGame != nullptr ? gGame->realFrameStep * 4.0f : 0.0f;
    // An infinite step would make the phase NaN for good and stop the highlight.
    menuPulsePhase = std::fmod(menuPulsePhase + (step > 0.0f && std::isfinite(step) ? step : 0.0f), 2.0f);
}

// Loading a missing picture is fatal: a game folder without the icons draws its texts without them.
void CGame::cacheControllerIcons() {
    if (getFileSize("art", "controller_icons.tif") > 0) {
        ::cacheControllerIcons();
    }
}

namespace {

// The pad's d-pad reports as buttons 28 to 31.
constexpr int32_t kPadDpadFirst = 28;
// In the order of button numbers 28 to 31, which the default bindings of the vision modes use too.
constexpr const char* kPadDpadNames[4] = {"D-Pad Left", "D-Pad Right", "D-Pad Up", "D-Pad Down"};
// Shared by the button and axis names: a returned name holds only until the next call, so copy it
// to keep two.
char gPadNameBuffer[64];

}  // namespace

const char* CGame::getPadButtonName(const int32_t button) {
    if (button < 0) {
        return getKeyBindingName(kBindingNone);
    }
    if (button >= kPadDpadFirst && button < kPadDpadFirst + 4) {
        return translateMessage(kPadDpadNames[button - kPadDpadFirst]);
    }
    // Buttons count from 0 in the bindings but from 1 on screen: 6 reads "Button 7".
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
            // Without a usable translation the search ends and getKeyName below supplies the name.
            if (text != nullptr && text[0] != '\0') {
                return text;
            }
            break;
        }
    }
    return getKeyName(code);
}

void CGame::setDefaultControls() {
    gameControl = std::min(gameControl, 1);
    // Clears the whole arrays first, so that any slot past the kGameButtons defaults is unbound
    // too.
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

int32_t getActiveViewCount() {
    // Limits the stored count, so loops over the views can use the result as their bound.
    return std::clamp(gViewList.count, 0, kMaxViews);
}

// Gives the origin for an index out of range or an empty slot, which a caller cannot tell from a
// camera that really stands there.
CVector getActiveViewCameraPosition(const int32_t index) {
    if (index < 0 || index >= getActiveViewCount() || gViewList.views[index] == nullptr) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return gViewList.views[index]->position;
}
