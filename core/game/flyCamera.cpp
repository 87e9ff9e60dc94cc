// The free debug camera steered with the keypad.
#include "core/game/flyCamera.h"

#include "core/game/game.h"
#include "engine/2d.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "wincore/CKeySource.h"
#include "wincore/winrun.h"

#include <cmath>

// Turns keys and mouse motion into a new position, angles and zoom once per frame. Each update
// scales its steps by the frame time and the modifier keys, applies the keys and then the mouse,
// and last repairs the result: non-finite fields go back to their old values before angles are
// wrapped and zoom is limited. The fields are public, so other code can seed or read the view
// between updates.
CFlyCamera flyCamera;

namespace {

constexpr float kFlyTurnRate = 1.57079632675f;  // radians per second
constexpr float kFlyMoveRate = 8.0f;            // units per second
constexpr float kMouseTurn = 0.0025f;        // radians per pixel
constexpr float kMouseForward = 4.0f;        // times the move step
constexpr float kMinZoom = 0.01f;

// Adds or takes off a single turn, enough for the small steps of a frame: 4.0 becomes about -2.28.
// Exactly plus or minus pi stays as it is.
float wrapOnce(const float angle) {
    if (angle < -kPi) {
        return angle + kTwoPi;
    }
    if (angle > kPi) {
        return angle - kTwoPi;
    }
    return angle;
}

// A huge step can overflow a sum (then inf - inf on the next key): such a field keeps its value.
void keepFinite(float& value, const float before) {
    if (!std::isfinite(value)) {
        value = before;
    }
}

}  // namespace

void CFlyCamera::reset() {
    *this = CFlyCamera();
}

void CFlyCamera::setMouseLook(const bool on) {
    mouseLook = on;
    if (on) {
        // Centring now keeps the pointer's old offset from counting as a turn in the next update.
        setMousePos(screenWidth / 2, screenHeight / 2);
    }
}

void CFlyCamera::update() {
    const CFlyCamera before = *this;
    float dt = gGame != nullptr ? gGame->frameStep : 0.0f;
    if (!std::isfinite(dt)) {
        dt = 0.0f;
    }

    float turn = dt * kFlyTurnRate;
    float move = dt * kFlyMoveRate;
    // The step is a share of the present zoom, so a held key changes it by an even ratio.
    float zoomStep = zoom * dt;
    const bool ctrl = gKeySource->isCtrlDown();
    // Alt wins over Shift, and Ctrl alters only the move step, and only together with one of them.
    if (gKeySource->isAltDown()) {
        turn *= 0.05f;
        zoomStep *= 0.05f;
        move *= ctrl ? 0.01f : 0.05f;
    } else if (gKeySource->isShiftDown()) {
        turn *= 2.0f;
        zoomStep *= 2.0f;
        move *= ctrl ? 100.0f : 10.0f;
    }

    const auto down = [](const int32_t code) { return gKeySource->isKeyDown(code) != 0; };
    // Turning comes first, so the moves below follow the new heading. They ignore pitch: yaw 0
    // leads along +z, yaw pi/2 along +x.
    if (down(79)) {  // keypad 1
        yaw -= turn;
    }
    if (down(81)) {  // keypad 3
        yaw += turn;
    }
    if (down(72)) {  // keypad 8
        position.x += std::sin(yaw) * move;
        position.z += std::cos(yaw) * move;
    }
    if (down(80)) {  // keypad 2
        position.x -= std::sin(yaw) * move;
        position.z -= std::cos(yaw) * move;
    }
    if (down(75)) {  // keypad 4
        position.x += std::sin(yaw - kPi / 2.0f) * move;
        position.z += std::cos(yaw - kPi / 2.0f) * move;
    }
    if (down(77)) {  // keypad 6
        position.x += std::sin(yaw + kPi / 2.0f) * move;
        position.z += std::cos(yaw + kPi / 2.0f) * move;
    }
    if (down(16)) {  // Q
        position.y += move;
    }
    if (down(30)) {  // A
        position.y -= move;
    }
    if (down(63)) {  // F5
        pitch -= turn;
    }
    if (down(66)) {  // F8
        pitch += turn;
    }
    if (down(71)) {  // keypad 7
        roll -= turn;
    }
    if (down(73)) {  // keypad 9
        roll += turn;
    }
    if (down(12)) {  // minus
        zoom -= zoomStep;
    }
    if (down(13)) {  // equals
        zoom += zoomStep;
    }
    if (down(76)) {  // keypad 5
        pitch = 0.0f;
        yaw = 0.0f;
        roll = 0.0f;
    }

    if (mouseLook) {
        const int32_t cx = screenWidth / 2;
        const int32_t cy = screenHeight / 2;
        // The offset from the centre is the motion since the last recentring, so no frame time
        // enters: 100 pixels at sensitivity 1 turn 0.25 radians.
        yaw += static_cast<float>(mouseX - cx) * mouseSensitivity * kMouseTurn;
        pitch += static_cast<float>(mouseY - cy) * mouseSensitivity * kMouseTurn;
        setMousePos(cx, cy);
        if ((mouseButtons & kMouseButtonLeft) != 0) {
            CMatrix rotation;
            rotation.setAngles(CVector{pitch, yaw, roll});
            CVector along;
            // Unlike the keypad moves this follows pitch too, so looking up or down changes the
            // height.
            rotation.transform(along, CVector{0.0f, 0.0f, move * kMouseForward});
            position.x += along.x;
            position.y += along.y;
            position.z += along.z;
        }
    }

    keepFinite(position.x, before.position.x);
    keepFinite(position.y, before.position.y);
    keepFinite(position.z, before.position.z);
    keepFinite(pitch, before.pitch);
    keepFinite(yaw, before.yaw);
    keepFinite(roll, before.roll);
    keepFinite(zoom, before.zoom);

    yaw = wrapOnce(yaw);
    pitch = wrapOnce(pitch);
    roll = wrapOnce(roll);
    // At zero the proportional step would be zero as well, and the keys could not bring the zoom
    // back.
    if (zoom < kMinZoom) {
        zoom = kMinZoom;
    }
}
