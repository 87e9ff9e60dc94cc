// The message pump: activation, keys, mouse and CD notifications.
#include "wincore/winrun.h"

#include "engine/2d.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/thread.h"
#include "platform/video.h"
#include "support/fatal.h"
#include "wincore/CWindow.h"
#include "wincore/gameLink.h"
#include "wincore/inputidle.h"
#include "wincore/keyboard.h"
#include "wincore/rendererBinding.h"
#include "wincore/winstick.h"

// Platform events become the input state that the rest of the program reads. pumpMessages retires
// the keys released since its last run, then has the platform hand waiting events to deliverEvent
// and on to windowProc, which passes them to the window table and, for the main window, to the
// hooks and its own handlers. These write the key tables, the mouse variables and the activation
// state; a close request only sets quitRequested. The same call polls controllers and sound, and
// holds the program back while it is in the background. The tick clock and the pointer placement
// stand apart from this path.
int32_t quitRequested = 0;
// The start value -1 is nonzero, so the pump and updateMouseMode treat the program as active until
// the first focus event.
int32_t appActive = -1;
int32_t pauseWhileInactive = 1;
int32_t appReactivated = 0;
uint8_t altEnterEnabled = 1;

int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t mouseButtons = 0;
int32_t mouseWheel = 0;
int32_t mouseMotionX = 0;
int32_t mouseMotionY = 0;
int32_t cursorRecentring = 1;

int32_t cdNotifyPending = 0;
int32_t cdNotifyCode = 0;
int32_t cdNotifyDevice = 0;

namespace {

using plat::events::Event;
using plat::events::Type;

constexpr double kBackgroundSleepSeconds = 0.020;
constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;
constexpr int32_t kPriorityIdle = -1;
constexpr int32_t kPriorityAboveNormal = 2;

// The clock counts from the program's start.
const uint64_t gClockStart = plat::clock::monotonicNs();

int32_t gHookCount = 0;
WindowsMessageHook gHooks[kMaxWindowsMessageHooks] = {};

struct SMouseButton {
    int32_t button;  // the platform's button number
    int32_t bit;
    int32_t keyCode;
};

constexpr SMouseButton kMouseButtons[] = {
    {plat::events::kButtonLeft, kMouseButtonLeft, kKeyMouseLeft},
    {plat::events::kButtonRight, kMouseButtonRight, kKeyMouseRight},
    {plat::events::kButtonMiddle, kMouseButtonMiddle, kKeyMouseMiddle},
    {plat::events::kButtonExtra1, kMouseButtonExtra1, kKeyMouseExtra1},
    {plat::events::kButtonExtra2, kMouseButtonExtra2, kKeyMouseExtra2},
};

bool isMainWindow(const uint32_t windowId) {
    if (gMainWindow.window == nullptr) {
        return windowId == 0;
    }
    return windowId == 0 || windowId == gMainWindow.window->id();
}

int32_t keyCodeOf(const Event& event) {
    const int32_t code = event.code & keyCodeMask;
    return code == kKeyApplicationFolded ? kKeyApplicationStored : code;
}

void onActivateApp(const int32_t active) {
    const int32_t previous = appActive;
    appActive = active;
    // A repeated state is dropped, so the video save or restore and the priority change run once
    // per switch.
    if (previous == active) {
        return;
    }
    if (active != 0) {
        plat::thread::setPriorityHint(kPriorityAboveNormal);
        videoRestore();
        // The first activation, from -1, is the program's start and not a return, so the keyboard
        // is not flushed and appReactivated is left alone.
        if (previous != -1) {
            flushKeyboard();
            appReactivated = 1;
        }
    } else {
        videoSave();
        plat::thread::setPriorityHint(kPriorityIdle);
        appReactivated = 0;
    }
    updateMouseMode();
}

void onKeyDown(const Event& event) {
    const int32_t code = keyCodeOf(event);
    keyboardIdleTime = 0.0f;
    // Alt+Enter returns before the table is written, so the mode switch does not also count as a
    // press of Enter.
    if (code == kKeyEnter && altEnterEnabled != 0 && event.alt) {
        setMainWindowMode(windowModeFlag != 0 ? 0 : 1);
        return;
    }
    keyDownTable[code] = 1;
}

void onKeyUp(const Event& event) {
    const int32_t code = keyCodeOf(event);
    // Windows reports one release for both Shift keys.
    if (code == kKeyLeftShift || code == kKeyRightShift) {
        keyReleasedTable[kKeyLeftShift] = 1;
        keyReleasedTable[kKeyRightShift] = 1;
    }
    keyboardIdleTime = 0.0f;
    keyReleasedTable[code] = 1;
}

void onMouseButton(const Event& event) {
    mouseX = event.x;
    mouseY = event.y;
    mouseIdleTime = 0.0f;
    for (const SMouseButton& button : kMouseButtons) {
        if (button.button != event.code) {
            continue;
        }
        if (event.down) {
            mouseButtons |= button.bit;
            keyDownTable[button.keyCode] = 1;
        } else {
            mouseButtons &= ~button.bit;
            keyReleasedTable[button.keyCode] = 1;
        }
    }
}

// The wheel "key" is down until the next pump.
void onWheel(const Event& event) {
    mouseX = event.x;
    mouseY = event.y;
    mouseWheel += event.delta;
    if (event.delta > 0) {
        keyDownTable[kKeyWheelForward] = 1;
        keyReleasedTable[kKeyWheelForward] = 1;
    } else if (event.delta < 0) {
        keyDownTable[kKeyWheelBack] = 1;
        keyReleasedTable[kKeyWheelBack] = 1;
    }
}

// Events for the program as a whole belong to the main window.
void deliverEvent(const Event& event) {
    uint32_t windowId = event.windowId;
    // Id 0 is replaced so that the window table is searched with the main window's real id.
    if (windowId == 0 && gMainWindow.window != nullptr) {
        windowId = gMainWindow.window->id();
    }
    windowProc(windowId, event);
}

}  // namespace

void addWindowsMessageHook(const WindowsMessageHook hook) {
    if (gHookCount >= kMaxWindowsMessageHooks) {
        FATAL_ERROR("addWindowsMessageHook - too many!");
    }
    gHooks[gHookCount++] = hook;
}

void windowProc(const uint32_t windowId, const Event& event) {
    dispatchWindowMessage(gWindowTable, windowId, event);
    if (!isMainWindow(windowId)) {
        return;
    }
    // Hooks run in the order they were added; the first nonzero result stops the later hooks and
    // the handling below.
    for (int32_t i = 0; i < gHookCount; ++i) {
        if (gHooks[i](windowId, event) != 0) {
            return;
        }
    }
    switch (event.type) {
    case Type::Quit:
    case Type::Close:
        quitRequested = 1;
        break;
    case Type::Expose:
        videoPaint2(gMainWindow);
        break;
    case Type::Focus:
        onActivateApp(event.down ? 1 : 0);
        break;
    case Type::Key:
        if (event.down) {
            onKeyDown(event);
        } else {
            onKeyUp(event);
        }
        break;
    case Type::Char:
        if ((event.code & 0xFF) != 0) {
            pushTypedKey(event.code & 0xFF);
        }
        break;
    case Type::MouseMove:
        mouseX = event.x;
        mouseY = event.y;
        mouseIdleTime = 0.0f;
        break;
    case Type::MouseButton:
        onMouseButton(event);
        break;
    case Type::Wheel:
        onWheel(event);
        break;
    case Type::Resized:
    case Type::Moved:
        break;
    }
}

void pumpMessages() {
    // A release only marks its key, and the key goes up here, at the next pump. A key pressed and
    // released within one pump thus still shows as down to the code that runs before the next.
    for (int32_t code = 0; code < kKeyCodeCount; ++code) {
        if (keyReleasedTable[code] == 1) {
            keyDownTable[code] = 0;
        }
        keyReleasedTable[code] = 0;
    }
    for (;;) {
        plat::events::pump(deliverEvent);
        pollInputDevices();
        gGameLink.pollSound();
        // A quit request ends the loop in the background too; otherwise a paused program could not
        // react to being closed.
        if (appActive != 0 || quitRequested != 0) {
            return;
        }
        plat::clock::sleepFor(kBackgroundSleepSeconds);
        // With pauseWhileInactive at 0 the caller still runs in the background, slowed by one 20
        // ms sleep per pump.
        if (pauseWhileInactive == 0) {
            return;
        }
    }
}

void initTimer() {
    // The monotonic clock runs from the program's start and needs no timer period: nothing to set.
}

void killTimer() {
    // No timer period was taken, so none is given back.
}

int64_t getTicks() {
    // Derived from the clock alone, so that every thread reads the same time without a lock.
    const uint64_t elapsed = plat::clock::monotonicNs() - gClockStart;
    // Whole seconds and the rest are scaled apart because elapsed * 1179648 would pass 64 bits
    // after about 4.3 hours, while rest * 1179648 stays below 1.2e15. At 2.5 s, 2 * 1179648 =
    // 2359296 plus 500000000 * 1179648 / 1000000000 = 589824 gives 2949120.
    const uint64_t seconds = elapsed / kNanosecondsPerSecond;
    const uint64_t rest = elapsed % kNanosecondsPerSecond;
    return static_cast<int64_t>(seconds * kTicksPerSecond + rest * kTicksPerSecond / kNanosecondsPerSecond);
}

void clearMouseMotion() {
    mouseWheel = 0;
    mouseMotionX = 0;
    mouseMotionY = 0;
    // A bit comes back only with the next press event, so a button still held reads as up here;
    // its entry in keyDownTable is not touched.
    mouseButtons = 0;
}

void setMousePos(const int32_t x, const int32_t y) {
    if (gMainWindow.window != nullptr) {
        // Copies are converted, so mouseX and mouseY below take the position in frame pixels, and
        // at once, without waiting for a move event.
        int clientX = x;
        int clientY = y;
        gMainWindow.window->frameToClient(clientX, clientY);
        gMainWindow.window->warpMouse(clientX, clientY);
    }
    mouseX = x;
    mouseY = y;
}
