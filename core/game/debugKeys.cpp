// The debug keys: pause, mute, script stepping and nudging.
#include "core/game/game.h"

#include "core/actors/script.h"
#include "core/anim/motionController.h"
#include "core/game/sound.h"
#include "sound/sndmain.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/rumble.h"

namespace {

constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyQ = 16;
constexpr int32_t kKeyY = 21;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyZ = 44;
constexpr int32_t kKeyF5 = 63;
constexpr int32_t kKeyF9 = 67;
constexpr int32_t kKeypad8 = 72;
constexpr int32_t kKeypad4 = 75;
constexpr int32_t kKeypad6 = 77;
constexpr int32_t kKeypad2 = 80;
// debugDisplayMode runs from 0 to 8.
constexpr int32_t kDebugPages = 9;
// The script's debug states: running, stop after this step, stopped.
constexpr int32_t kScriptStepping = 1;
constexpr int32_t kScriptHalted = 2;

// With no script the state reads as 0, running, so the key conditions need no null test of their
// own.
int32_t scriptDebugState() {
    return gScript != nullptr ? gScript->haltState : 0;
}

void setScriptDebugState(const int32_t state) {
    if (gScript != nullptr) {
        gScript->haltState = state;
    }
}

// Flips the pause, with sound and rumble following it. Pausing also releases the mouse buttons, so
// one held at that moment does not stay down in the key source.
void togglePause(CGame& game) {
    game.paused = game.paused != 0 ? 0 : 1;
    if (game.paused != 0) {
        gSound.setPaused(true);
        disableRumble();
        for (const int32_t button : {kKeyMouseLeft, kKeyMouseRight, kKeyMouseMiddle}) {
            gKeySource->releaseKey(button);
        }
        return;
    }
    gSound.setPaused(false);
    enableRumble();
}

// Muting stops every sound; unmuting starts the level's sound afresh.
void toggleMute() {
    if (isSoundMuted() != 0) {
        setSoundMute(0);
        gSound.startLevel(false);
        return;
    }
    setSoundMute(1);
    gSound.stopAll();
}

// Rows of the table below take the key only when their conditions hold, so a press one row
// takes is gone for the rows after it.
bool take(const bool condition, const int32_t key) {
    // The condition must come first: when it fails, consumeKey is not called and the press stays
    // available to later rows.
    return condition && gKeySource->consumeKey(key) != 0;
}

}  // namespace

// Row order matters, since several rows share F5 and M and each sees state changed by the rows
// above it. Nothing is handled while a menu page is open.
void CGame::handleDebugKeys() {
    if (menuPage != 0) {
        return;
    }
    const bool ctrl = gKeySource->isCtrlDown();
    const bool debug = debugEnabled != 0;
    if (take(debug && ctrl, kKeyY)) {
        togglePause(*this);
    }
    if (take(debug && ctrl, kKeyZ)) {
        // Steps 0 to 8 and back to 0; a value outside that range also returns to 0.
        debugDisplayMode = debugDisplayMode >= 0 && debugDisplayMode < kDebugPages - 1 ? debugDisplayMode + 1 : 0;
    }
    // Comes before the Ctrl+M row, so with debugging on and both Alt and Ctrl held, M flips the
    // motion flag and does not mute.
    if (take(debug && gKeySource->isAltDown(), kKeyM)) {
        motionDebugFlag = motionDebugFlag != 0 ? 0 : 1;
    }
    if (take(debug, kKeyBackspace)) {
        consoleVisible = consoleVisible != 0 ? 0 : 1;
    }
    // Read after the Ctrl+Y row, so a pause made in this call already blocks the script keys.
    const bool running = debug && paused == 0;
    if (take(running && scriptDebugState() != kScriptHalted, kKeyF5)) {
        scriptDebug = 1;
        clearEachFrame = 1;
        // From running, F5 asks for a stop after the step; pressed again before the halt, it
        // withdraws the request. A halted script is left to the later F5 row.
        setScriptDebugState(scriptDebugState() == kScriptStepping ? 0 : kScriptStepping);
    }
    if (take(running && scriptDebug != 0 && scriptDebugState() == kScriptHalted, kKeyF10)) {
        // Advances a halted script by one step, as the stepping state halts it again afterwards.
        setScriptDebugState(kScriptStepping);
    }
    if (take(running && scriptDebug != 0, kKeyF5)) {
        // F5 on a halted script arrives here, because the first F5 row turns it down, and lets the
        // script run freely.
        setScriptDebugState(0);
    }
    // The script test comes after the take, so F9 is used up even when there is no script.
    if (take(running && scriptDebug != 0, kKeyF9) && gScript != nullptr) {
        gScript->stopSpeech();
    }
    // F5 is the mute key only until script debugging has been switched on. The return keeps a
    // Ctrl+M in the same call from toggling the mute straight back.
    if (take(scriptDebug == 0, kKeyF5)) {
        toggleMute();
        return;
    }
    if (take(ctrl, kKeyM)) {
        toggleMute();
    }
}

// nudgeTarget is indexed 0 to 2, so it must point at three consecutive components.
void CGame::handleNudgeKeys() {
    if (nudgeTarget == nullptr || !gKeySource->isCtrlDown()) {
        return;
    }
    const float step = gKeySource->isAltDown() ? nudgeStep * 0.1f : nudgeStep;
    // Keypad 4 / 6 move the first component, keypad 8 / 2 the third, A / Q the second.
    static constexpr struct {
        int32_t key;
        int32_t component;
        float sign;
    } kNudges[] = {{kKeypad4, 0, -1.0f}, {kKeypad6, 0, 1.0f}, {kKeypad8, 2, -1.0f},
                   {kKeypad2, 2, 1.0f},  {kKeyA, 1, -1.0f},   {kKeyQ, 1, 1.0f}};
    // Keys are tested independently: two in one call both apply, and keypad 4 with 6 cancel out.
    // With nudgeStep 10, keypad 4 subtracts 10, or 1 with Alt held.
    for (const auto& nudge : kNudges) {
        if (gKeySource->consumeKey(nudge.key) != 0) {
            nudgeTarget[nudge.component] += nudge.sign * step;
        }
    }
}
