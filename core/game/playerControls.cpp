// Player controls: keyboard, mouse and pad read into the control block.
#include "core/actors/actorType.h"
#include "core/actors/script.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/world/vcr.h"
#include "engine/2d.h"
#include "support/fatal.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

int32_t menuPage = 0;

namespace {

// Control numbers of the binding table.
constexpr int32_t kControlJump = 3;
constexpr int32_t kControlQuickTurn = 5;
constexpr int32_t kControlNormalVision = 7;
constexpr int32_t kControlAuraVision = 8;
constexpr int32_t kControlExtrudedVision = 9;
constexpr int32_t kControlDilatedVision = 10;
constexpr int32_t kControlMoveForward = 16;
constexpr int32_t kControlMoveBackward = 17;
constexpr int32_t kControlStrafeLeft = 18;
constexpr int32_t kControlStrafeRight = 19;
constexpr int32_t kControlWalkRun = 24;
// The vision buttons, by the view mode each asks for.
constexpr int32_t kVisionControls[] = {kControlNormalVision, kControlAuraVision, kControlExtrudedVision,
                                       kControlDilatedVision};


// Pad analogue functions, by entry of gamepadAxis and invertAxis.
constexpr int32_t kAxisForward = 0;
constexpr int32_t kAxisStrafe = 1;
constexpr int32_t kAxisTurn = 2;
constexpr int32_t kAxisLook = 3;

// A small mouse movement still turns noticeably: motion is pushed this far from zero.
constexpr int32_t kMouseMotionPush = 5;
constexpr float kMouseTurnScale = 0.01f;
constexpr float kMouseLookScale = 0.00625f;
constexpr float kMouseFrameScale = 0.125f;
constexpr float kWalkScale = 0.23f;
constexpr float kRampPerSecond = 100.0f;
constexpr float kLookDeadZone = 0.05f;

// The key-down table as the last player-controls run saw it, and the movement keys' ramps.
uint8_t gPreviousKeyTable[kKeyCodeCount];
float gForwardRamp = 0.0f;
float gStrafeRamp = 0.0f;

bool isCodeDown(const uint8_t* table, const int32_t code) {
    return code >= 0 && code < kKeyCodeCount && table[code] != 0;
}

bool isControlDown(const CGame& game, const uint8_t* table, const int32_t control) {
    return isCodeDown(table, game.keyButton[control]) || isCodeDown(table, game.alternateKeyButton[control]);
}

int32_t pushMotion(const int32_t motion) {
    if (motion > 0) {
        return motion + kMouseMotionPush;
    }
    return motion < 0 ? motion - kMouseMotionPush : 0;
}

// Held keys move the ramp toward their end at the rate; a released key lets its side return to 0.
void driveRamp(float& ramp, const bool negativeHeld, const bool positiveHeld, const float rate) {
    if (negativeHeld) {
        ramp = std::max(ramp - rate, -1.0f);
    } else if (ramp < 0.0f) {
        ramp = std::min(ramp + rate, 0.0f);
    }
    if (positiveHeld) {
        ramp = std::min(ramp + rate, 1.0f);
    } else if (ramp > 0.0f) {
        ramp = std::max(ramp - rate, 0.0f);
    }
}

// The pad's response curve: the fourth power of the magnitude, sign kept.
float padCurve(const float x) {
    const float a = std::fabs(x);
    return x * a * a * a;
}

bool isPadButton(const int32_t button) {
    return button >= 0 && button < kControllerButtons;
}

float padAxis(const SControllerState& pad, const int32_t axis) {
    return axis >= 0 && axis < kControllerAxes ? pad.axes[axis] : 0.0f;
}

void recentreCursor() {
    setMousePos(screenWidth / 2, screenHeight / 2);
}

// The heroine (actor 0) when she is a character, else null.
CCharacter* playerCharacter() {
    return castActor<CCharacter>(gHeroes[0]);
}

// Buttons 7..10 ask for view modes 0..3; each press is used up here.
void applyVisionButtons(SCharacterControls& block, const bool zoomAvailable, const bool slowMoAvailable) {
    const bool allowed[4] = {true, true, zoomAvailable, slowMoAvailable};
    bool slowMoSet = false;
    for (int32_t mode = 0; mode < 4; ++mode) {
        SButtonState& button = block.buttons[kVisionControls[mode]];
        const bool pressed = button.state == 1;
        button.state = 0;
        if (pressed && allowed[mode]) {
            block.viewModeRequest = mode;
            slowMoSet = mode == kViewModeSlowMotion;
        }
    }
    // In the zoom view the forward input drives the zoom and the character stands.
    if (!slowMoSet && block.viewModeRequest == kViewModeZoom) {
        block.zoom = block.forward;
        block.forward = 0.0f;
        block.strafe = 0.0f;
        block.buttons[kControlJump].state = 0;
        block.buttons[kControlQuickTurn].state = 0;
    }
}

}  // namespace

void CGame::playerControls() {
    if (menuPage != 0 || (gScript != nullptr && gScript->menuActive != 0)) {
        resetInput(true);
        return;
    }
    if (paused != 0) {
        return;
    }
    CCharacter* const hero = playerCharacter();
    if (hero == nullptr || hero->playerIndex < 0) {
        return;
    }
    if (playerInputLocked != 0) {
        resetInput(true);
        return;
    }
    // A hero the recorded-input playback drives takes her controls from the recording alone: the
    // keys read here would let go of a button the recording holds.
    if (gVcr.drivenActor == hero && gVcr.state == CVcr::kPlaying) {
        std::memcpy(gPreviousKeyTable, keyDownTable, sizeof gPreviousKeyTable);
        return;
    }
    SCharacterControls& block = hero->controls;
    if (gameControl == 0) {
        readKeyboardMouse(block);
    } else if (gameControl == 1) {
        readGamepad(block, hero->playerIndex);
    } else {
        FATAL_ERROR("CGame::playerControls - unknown control type");
    }
    bool zoomAvailable = false;
    bool slowMoAvailable = false;
    if (const CMainCharacter* const heroine = castActor<CMainCharacter>(hero)) {
        zoomAvailable = heroine->isZoomAvailable();
        slowMoAvailable = heroine->isSlowMoAvailable();
    }
    applyVisionButtons(block, zoomAvailable, slowMoAvailable);
    std::memcpy(gPreviousKeyTable, keyDownTable, sizeof gPreviousKeyTable);
}

void CGame::readKeyboardMouse(SCharacterControls& block) {
    const float turnInput = static_cast<float>(pushMotion(mouseMotionX)) * mouseSensitivityX * kMouseTurnScale;
    // The pointer's y grows toward the player, so pushing the mouse forward reads like the stick
    // pushed up: the motion is negated as the pad's look axis is.
    float lookInput = static_cast<float>(-pushMotion(mouseMotionY)) * mouseSensitivityY * kMouseLookScale;
    if (invertAxis[kAxisLook] != 0) {
        lookInput = -lookInput;
    }
    mouseMotionX = 0;
    mouseMotionY = 0;
    if (frameStep > 0.0f) {
        block.turn = turnInput / frameStep * kMouseFrameScale;
        block.look = lookInput / frameStep * kMouseFrameScale;
    }

    // alwaysRun turns the Walk/Run control into a walk key.
    const bool walkRunHeld = isControlDown(*this, keyDownTable, kControlWalkRun);
    const float scale = walkRunHeld == (alwaysRun != 0) ? kWalkScale : 1.0f;

    const float rate = frameStep * kRampPerSecond * scale;
    driveRamp(gStrafeRamp, isControlDown(*this, keyDownTable, kControlStrafeLeft),
              isControlDown(*this, keyDownTable, kControlStrafeRight), rate);
    driveRamp(gForwardRamp, isControlDown(*this, keyDownTable, kControlMoveBackward),
              isControlDown(*this, keyDownTable, kControlMoveForward), rate);
    block.strafe = scale * gStrafeRamp;
    block.forward = scale * gForwardRamp;

    for (int32_t control = 0; control < kGameButtons; ++control) {
        buttonStateUpdate(block.buttons[control], isControlDown(*this, keyDownTable, control),
                          isControlDown(*this, gPreviousKeyTable, control), frameStep);
    }

    if (cursorRecentring != 0) {
        recentreCursor();
    }
}

void CGame::readGamepad(SCharacterControls& block, const int32_t player) {
    // Player 0 uses the chosen controller; a second player uses the second slot.
    const int32_t slot = player == 0 ? controllerIndex : player == 1 ? 1 : -1;
    if (slot < 0 || slot >= kControllerSlots) {
        CCharacter::clearControls(block);
        return;
    }
    const SControllerState& pad = gControllers[slot];

    // A press registers only on the poll on which the button went down.
    for (int32_t control = 0; control < kGameButtons; ++control) {
        const int32_t button = gamepadButton[control];
        if (isPadButton(button)) {
            buttonStateUpdate(block.buttons[control], pad.buttonChanges[button] != 0,
                              pad.previousButtons[button] != 0, frameStep);
        }
    }

    // A d-pad diagonal holds two vision buttons: it selects no vision.
    int32_t visionDown = 0;
    for (int32_t control = kControlNormalVision; control <= kControlDilatedVision; ++control) {
        const int32_t button = gamepadButton[control];
        if (isPadButton(button) && (pad.buttons[button] != 0 || pad.previousButtons[button] != 0)) {
            ++visionDown;
        }
    }
    if (visionDown >= 2) {
        for (int32_t control = kControlNormalVision; control <= kControlDilatedVision; ++control) {
            block.buttons[control].state = 0;
        }
    }

    block.turn = padCurve(padAxis(pad, gamepadAxis[kAxisTurn]));
    block.forward = padCurve(-padAxis(pad, gamepadAxis[kAxisForward]));
    float y = -padAxis(pad, gamepadAxis[kAxisLook]);
    // Outside zoom the look stick gets a dead zone and a second, flatter curve.
    if (block.viewModeRequest != kViewModeZoom) {
        if (y > kLookDeadZone) {
            y = (y - kLookDeadZone) / (1.0f - kLookDeadZone);
        } else if (y < -kLookDeadZone) {
            y = (y + kLookDeadZone) / (1.0f - kLookDeadZone);
        } else {
            y = 0.0f;
        }
        y = padCurve(y);
    }
    block.look = padCurve(y);
    block.strafe = padCurve(padAxis(pad, gamepadAxis[kAxisStrafe]));

    if (invertAxis[kAxisLook] != 0) {
        block.look = -block.look;
    }
    if (invertAxis[kAxisForward] != 0) {
        block.forward = -block.forward;
    }
    if (invertAxis[kAxisTurn] != 0) {
        block.turn = -block.turn;
    }
    if (invertAxis[kAxisStrafe] != 0) {
        block.strafe = -block.strafe;
    }
    block.turn *= mouseSensitivityX;
    block.look *= mouseSensitivityY;
    block.zoom = 0.0f;
}

void CGame::resetInput(const bool keepPadButtons) {
    CCharacter* const heroine = playerCharacter();
    const int32_t viewModeRequest = heroine != nullptr ? heroine->controls.viewModeRequest : 0;
    if (!keepPadButtons) {
        for (SControllerState& pad : gControllers) {
            std::fill(std::begin(pad.buttonChanges), std::end(pad.buttonChanges), 0);
        }
    }
    for (CBraskActor* const hero : gHeroes) {
        if (CCharacter* const character = castActor<CCharacter>(hero)) {
            CCharacter::clearControls(character->controls);
        }
    }
    if (heroine != nullptr) {
        heroine->controls.viewModeRequest = viewModeRequest;
    }
    std::fill(std::begin(gPreviousKeyTable), std::end(gPreviousKeyTable), 0);
    gForwardRamp = 0.0f;
    gStrafeRamp = 0.0f;
    mouseMotionX = 0;
    mouseMotionY = 0;
    if (gameControl == 0 && cursorRecentring != 0) {
        recentreCursor();
    }
}
