// Input idle times, the menu input mode and controllers as keys.
#include "wincore/inputidle.h"

#include "wincore/gameLink.h"
#include "wincore/keyboard.h"
#include "wincore/winstick.h"

#include <algorithm>
#include <cmath>

// Tracks how long each input device has been quiet and turns controller input into key presses for
// menus. Each poll adds the real frame time to the timers, and mapControllersToKeys then writes to
// the shared keyDownTable while menu mode is on. The repeat state is kept per controller slot, but
// all slots press the same keys.
float keyboardIdleTime = 0.0f;
float mouseIdleTime = 0.0f;
float generalIdleTime = 0.0f;
int32_t menuInputMode = 0;

namespace {

constexpr float kFirstRepeat = 0.35f;
constexpr float kNextRepeat = 0.1f;
constexpr float kIdleAxisLimit = 0.5f;
constexpr float kMinStickLength = 0.0001f;
constexpr int32_t kKeyLeft = 75;
constexpr int32_t kKeyRight = 77;

// The direction last written to the key table, plus the seconds left until it is written again.
struct SMenuKeyState {
    int32_t horizontal = 0;
    int32_t vertical = 0;
    float repeatTimer = 0.0f;
};

SMenuKeyState gMenuKeys[kControllerSlots];

bool isPolledType(const int32_t type) {
    return type != kControllerNone && type != kControllerUnpolled;
}

// Keys are written only when the direction differs from the remembered one. A held direction
// repeats because the expired timer zeroes the memory, making it look new. With steps of 1/30
// second, the first repeat after a neutral poll comes on the 11th poll, and later ones use the
// shorter delay.
void mapSlotToKeys(const SControllerState& controller, SMenuKeyState& menu, const float dt) {
    const int32_t h = controller.dpadXChange;
    const int32_t v = controller.dpadYChange;
    if (h != 0 || v != 0) {
        menu.repeatTimer -= dt;
        if (menu.repeatTimer <= 0.0f) {
            menu.horizontal = 0;
            menu.vertical = 0;
            menu.repeatTimer = kNextRepeat;
        }
    } else {
        // Rearms the long delay while the pad is neutral, so the next press starts with it.
        menu.repeatTimer = kFirstRepeat;
    }
    if (h != menu.horizontal) {
        menu.horizontal = h;
        keyDownTable[kKeyLeft] = h < 0 ? 1 : 0;
        keyDownTable[kKeyRight] = h > 0 ? 1 : 0;
    }
    if (v != menu.vertical) {
        menu.vertical = v;
        keyDownTable[kKeyUp] = v < 0 ? 1 : 0;
        keyDownTable[kKeyDown] = v > 0 ? 1 : 0;
    }
    // Writing only on a change leaves Enter alone between presses, so a key held on the keyboard
    // is not cleared at every poll.
    if (controller.buttons[0] != controller.previousButtons[0]) {
        keyDownTable[kKeyEnter] = controller.buttons[0] != 0 ? 1 : 0;
    }
    if (controller.buttons[1] != controller.previousButtons[1]) {
        keyDownTable[kKeyEscape] = controller.buttons[1] != 0 ? 1 : 0;
    }
}

}  // namespace

void resetControllerIdleTimers() {
    keyboardIdleTime = 0.0f;
    mouseIdleTime = 0.0f;
    generalIdleTime = 0.0f;
    for (SControllerState& controller : gControllers) {
        controller.idleTime = 0.0f;
    }
}

void advanceControllerIdleTimers() {
    const float dt = gGameLink.realFrameStep();
    keyboardIdleTime += dt;
    mouseIdleTime += dt;
    generalIdleTime += dt;
    for (SControllerState& controller : gControllers) {
        // An unpolled slot mirrors the keyboard timer, which must therefore be advanced first.
        if (controller.type == kControllerUnpolled) {
            controller.idleTime = keyboardIdleTime;
        } else if (controller.type != kControllerNone) {
            controller.idleTime += dt;
        }
    }
}

float getShortestIdleTime() {
    float shortest = std::min(keyboardIdleTime, mouseIdleTime);
    for (const SControllerState& controller : gControllers) {
        // Empty slots are skipped because their timers do not advance and would hold the result
        // down.
        if (controller.type != kControllerNone) {
            shortest = std::min(shortest, controller.idleTime);
        }
    }
    return std::min(shortest, generalIdleTime);
}

void setMenuInputMode(const int32_t flag) {
    if (flag == menuInputMode) {
        return;
    }
    menuInputMode = flag;
    // Changing the mode forgets all directions, so one still held counts as new; setting the same
    // mode again keeps the repeat state.
    for (SMenuKeyState& menu : gMenuKeys) {
        menu = SMenuKeyState{};
    }
}

int32_t getMenuInputMode() {
    return menuInputMode;
}

void mapControllersToKeys() {
    if (menuInputMode == 0) {
        return;
    }
    for (int32_t slot = 0; slot < kControllerSlots; ++slot) {
        if (isPolledType(gControllers[slot].type)) {
            mapSlotToKeys(gControllers[slot], gMenuKeys[slot], gGameLink.realFrameStep());
        }
    }
}

// Empty and unpolled slots always count as idle. An axis at exactly 0.5 is still idle.
bool isControllerIdle(const SControllerState& controller) {
    if (!isPolledType(controller.type)) {
        return true;
    }
    if (controller.dpadX != 0 || controller.dpadY != 0) {
        return false;
    }
    for (const int32_t button : controller.buttons) {
        if (button != 0) {
            return false;
        }
    }
    for (const float axis : controller.axes) {
        if (std::fabs(axis) > kIdleAxisLimit) {
            return false;
        }
    }
    return true;
}

void stretchStickToSquare(float& x, float& y) {
    const float length = std::sqrt(x * x + y * y);
    // Avoids dividing by zero for a centred stick.
    if (length < kMinStickLength) {
        return;
    }
    // Dividing by the larger axis keeps the direction: (0.6, 0.8) has length 1 and scale 1.25,
    // giving (0.75, 1). The clamp catches input from outside the unit circle.
    const float scale = length / std::max(std::fabs(x), std::fabs(y));
    x = std::clamp(x * scale, -1.0f, 1.0f);
    y = std::clamp(y * scale, -1.0f, 1.0f);
}
