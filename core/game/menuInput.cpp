// Menu input: moving the selection, typing and capturing keys, buttons and axes.
#include "core/characters/charControl.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/sound.h"
#include "sound/SfxOptions.h"
#include "wincore/CKeySource.h"
#include "wincore/keyboard.h"
#include "wincore/winstick.h"

#include <cmath>

namespace {

// Key codes passed to gKeySource; captureKey scans the same code range, from 0 up to
// kKeyCodeCount.
constexpr int32_t kKeyLeft = 75;
constexpr int32_t kKeyRight = 77;
constexpr int32_t kKeyHome = 71;
constexpr int32_t kKeyEnd = 79;
constexpr int32_t kKeyNumLock = 69;
constexpr int32_t kMenuSoundChannel = 4;
constexpr int32_t kBackspace = 8;
// Seconds into ui-slider.wav at which a selection move starts playing; a value change plays the
// same file from 0.
constexpr float kSliderMoveStart = 0.717f;
// The comparison is strict, so a reading of exactly 0.75 or -0.75 does not count as a push.
constexpr float kAxisCaptureThreshold = 0.75f;
constexpr int32_t kGridColumns = 4;

// Keys a capture never binds: Num Lock, the two system keys and the application key.
bool isUnbindableKey(const int32_t key) {
    return key == kKeyNumLock || (key >= 347 && key <= 349);
}

// Bounds check made before an action number indexes the key or gamepad binding arrays.
bool isValidAction(const int32_t action) {
    return action >= 0 && action < kGameButtons;
}

// Page 23: exactly one held key is bound (Escape cancels); -1 when the frame goes on.
int32_t captureKey() {
    int32_t held = 0;
    int32_t key = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code) {
        if (gKeySource->isKeyDown(code) != 0) {
            ++held;
            key = code;
        }
    }
    // With two keys down held is 2 and nothing is bound, since there is no telling which one was
    // meant. Code 0 is refused even when it is the one key held.
    if (held != 1 || key <= 0 || isUnbindableKey(key)) {
        return -1;
    }
    gKeySource->consumeKey(key);
    // Tested before the bind, so Escape leaves the page and cannot be captured as a binding.
    if (key == kKeyEscape) {
        playMenuSound(kMenuActionBack);
        return kMenuActionBack;
    }
    bindKeyToAction(remapBindingIndex, key);
    playMenuSound(kMenuActionChoose);
    return kMenuActionChoose;
}

// Page 25: exactly one button pressed since the last poll.
int32_t captureButton() {
    const SControllerState& pad = gControllers[0];
    int32_t pressed = 0;
    int32_t button = -1;
    for (int32_t b = 0; b < kControllerButtons; ++b) {
        // A button counts on the poll where it goes down, so one still held from an earlier page
        // is not captured.
        if (pad.buttons[b] != 0 && pad.previousButtons[b] == 0) {
            ++pressed;
            button = b;
        }
    }
    if (pressed != 1 || !isValidAction(remapBindingIndex)) {
        return -1;
    }
    // The button is first taken from whatever action holds it, so it serves one action. If button
    // 3 is on action 2, capturing it for action 5 leaves action 2 at -1.
    for (int32_t& binding : gGame->gamepadButton) {
        if (binding == button) {
            binding = -1;
        }
    }
    gGame->gamepadButton[remapBindingIndex] = button;
    playMenuSound(kMenuActionChoose);
    return kMenuActionChoose;
}

// Page 24: exactly one axis pushed past three quarters.
int32_t captureAxis() {
    const SControllerState& pad = gControllers[0];
    int32_t pushed = 0;
    int32_t axis = -1;
    float value = 0.0f;
    for (int32_t a = 0; a < kControllerAxes; ++a) {
        if (pad.axisPresent[a] != 0 && std::fabs(pad.axes[a]) > kAxisCaptureThreshold) {
            ++pushed;
            axis = a;
            value = pad.axes[a];
        }
    }
    if (pushed != 1 || remapAxisIndex < 0 || remapAxisIndex >= kGamepadAxes) {
        return -1;
    }
    // As with buttons, an axis drives one slot: the slot that had it before is emptied with -1.
    for (int32_t& slot : gGame->gamepadAxis) {
        if (slot == axis) {
            slot = -1;
        }
    }
    gGame->gamepadAxis[remapAxisIndex] = axis;
    // Slot 0 is read the other way round: pushing forward gives a negative value.
    const bool negative = value < 0.0f;
    // The push made by the player sets the direction. On slot 0 a value of -0.9 stores 0 and 0.9
    // stores 1; on the other slots -0.9 stores 1 and 0.9 stores 0.
    gGame->invertAxis[remapAxisIndex] = (remapAxisIndex == 0 ? !negative : negative) ? 1 : 0;
    playMenuSound(kMenuActionChoose);
    return kMenuActionChoose;
}

// The value is not checked here. Moving up from item 0 stores -1, which updateMenuInput clamps
// later in the same call; moveInGrid checks its targets beforehand.
void moveTo(const int32_t selection) {
    menuSelection = selection;
    playMenuSound(kMenuActionMoved);
}

// Pages 34 and 35: four columns; a move is taken only onto an existing row.
void moveInGrid(const bool up, const bool down, const bool left, const bool right) {
    const auto tryMove = [](const int32_t row, const int32_t column) {
        const int32_t target = row * kGridColumns + column;
        // With 15 items, moving down from 11 aims at 15 and is refused, so the selection stays
        // put.
        if (row >= 0 && target >= 0 && target < menuItemCount) {
            moveTo(target);
        }
    };
    // Taken once from the starting selection, so when two directions arrive in one frame the later
    // accepted move replaces the earlier one instead of adding to it.
    const int32_t row = menuSelection / kGridColumns;
    const int32_t column = menuSelection % kGridColumns;
    if (up) {
        tryMove(row - 1, column);
    }
    if (down) {
        tryMove(row + 1, column);
    }
    if (left) {
        // Left from the first column goes to the end of the row above: item 4 is row 1, column 0,
        // and lands on 3. From item 0 the row becomes -1 and the move is refused.
        if (column == 0) {
            tryMove(row - 1, kGridColumns - 1);
        } else {
            tryMove(row, column - 1);
        }
    }
    if (right) {
        if (column == kGridColumns - 1) {
            tryMove(row + 1, 0);
        } else {
            tryMove(row, column + 1);
        }
    }
}

// Page 43: one waiting character, upper-cased; letters go into the typed text.
int32_t takeTypedLetter(int32_t action) {
    // At most one character is read per call; more waiting characters are left for later frames.
    if (!hasTypedKey()) {
        return action;
    }
    int32_t c = gKeySource->readTypedKey() & 0xFF;
    if (c >= 'a' && c <= 'z') {
        c -= 'a' - 'A';
    }
    // The text is not shortened here; the caller is told through the returned action.
    if (c == kBackspace) {
        return kMenuActionErase;
    }
    if (c < 'A' || c > 'Z') {
        return action;
    }
    if (menuTypedLength < 0) {
        menuTypedLength = 0;
    }
    // The last byte is kept for the terminator, so kMenuTypedSize - 1 letters fit. A further
    // letter is dropped with the cancel sound.
    if (menuTypedLength >= kMenuTypedSize - 1) {
        playMenuSound(kMenuActionErase);
        return action;
    }
    menuTypedText[menuTypedLength++] = static_cast<char>(c);
    menuTypedText[menuTypedLength] = '\0';
    return kMenuActionLetter;
}

}  // namespace

// Gives the key to the action and takes it from the others. An action has a primary and an
// alternate key: an empty primary is filled first, then an empty alternate, and when both are
// taken the older key drops out.
void bindKeyToAction(const int32_t action, const int32_t key) {
    if (!isValidAction(action)) {
        return;
    }
    int32_t* const primary = gGame->keyButton;
    int32_t* const alternate = gGame->alternateKeyButton;
    if (primary[action] == kBindingNone) {
        for (int32_t j = 0; j < kGameButtons; ++j) {
            if (primary[j] == key) {
                // Another action losing its primary key moves its alternate up, so it stays usable
                // with one key.
                if (alternate[j] > 0 && alternate[j] != key) {
                    primary[j] = alternate[j];
                    alternate[j] = -1;
                } else if (alternate[j] < 0) {
                    primary[j] = kBindingNone;
                }
            } else if (alternate[j] == key) {
                alternate[j] = -1;
            }
        }
        primary[action] = key;
        return;
    }
    // An alternate of 0 locks an action that already has a primary key: the call changes nothing.
    if (alternate[action] == 0) {
        return;
    }
    if (alternate[action] < 0) {
        if (primary[action] == key) {
            return;
        }
        for (int32_t j = 0; j < kGameButtons; ++j) {
            if (primary[j] == key) {
                primary[j] = kBindingNone;
            }
            if (alternate[j] == key) {
                alternate[j] = -1;
            }
        }
        alternate[action] = key;
        return;
    }
    // Both slots are taken and the key is already in one of them, so shifting would only duplicate
    // it or drop a binding.
    if (primary[action] == key || alternate[action] == key) {
        return;
    }
    for (int32_t j = 0; j < kGameButtons; ++j) {
        if (primary[j] == key) {
            if (alternate[j] > 0) {
                primary[j] = alternate[j];
                alternate[j] = -1;
            } else {
                primary[j] = kBindingNone;
            }
        }
        if (alternate[j] == key) {
            alternate[j] = -1;
        }
    }
    // Shifts the pair: with 30 and 31 bound, adding 32 leaves 31 as primary and 32 as alternate.
    primary[action] = alternate[action];
    alternate[action] = key;
}

void playMenuSound(const int32_t action) {
    const char* sound = nullptr;
    float start = 0.0f;
    switch (action) {
    case kMenuActionChoose:
    case kMenuActionLetter:
        sound = "ui-confirm.wav";
        break;
    case kMenuActionBack:
    case kMenuActionErase:
        sound = "ui-cancel.wav";
        break;
    case kMenuActionDecrease:
    case kMenuActionIncrease:
        sound = "ui-slider.wav";
        break;
    case kMenuActionMoved:
    case kMenuActionMoved + 1:
        sound = "ui-slider.wav";
        start = kSliderMoveStart;
        break;
    default:
        // Actions without a sound leave before the effect options are touched.
        return;
    }
    // The push and pop keep the menu's channel and start position from carrying over to later
    // effects.
    pushSfxOptions();
    setNextSfxChannel(kMenuSoundChannel);
    setNextSfxPlaybackPos(start, SFX_POS_SECONDS);
    gSound.play(nullptr, sound);
    popSfxOptions();
}

// Runs one frame of menu input and returns the resulting action. Moves change menuSelection
// directly and are not returned. Capture pages get the first look at the input and fall through to
// normal handling when they capture nothing.
int32_t updateMenuInput() {
    advanceMenuPulse();
    if (menuPage == 0 || gKeySource == nullptr) {
        return kMenuActionNone;
    }
    if (menuPage == kPageKeyCapture) {
        const int32_t captured = captureKey();
        if (captured >= 0) {
            return captured;
        }
    } else if (menuPage == kPageButtonCapture) {
        const int32_t captured = captureButton();
        if (captured >= 0) {
            return captured;
        }
    } else if (menuPage == kPageAxisCapture) {
        const int32_t captured = captureAxis();
        if (captured >= 0) {
            return captured;
        }
    }

    bool up = gKeySource->consumeKey(kKeyUp) != 0;
    bool down = gKeySource->consumeKey(kKeyDown) != 0;
    bool left = gKeySource->consumeKey(kKeyLeft) != 0;
    bool right = gKeySource->consumeKey(kKeyRight) != 0;
    if (up || down || left || right) {
        menuPulsePhase = 1.0f;
    }

    if (menuPage == kPageTargets2 || menuPage == kPageTargets3) {
        moveInGrid(up, down, left, right);
    } else {
        bool moveUp = up;
        bool moveDown = down;
        // The title page is laid out sideways: left and right move the selection, while up and
        // down take over the adjusting role.
        if (menuPage == kPageTitle) {
            moveUp = left;
            moveDown = right;
            left = up;
            right = down;
        }
        if (moveUp) {
            moveTo(menuSelection - 1);
        }
        if (moveDown) {
            moveTo(menuSelection + 1);
        }
    }
    if (gKeySource->consumeKey(kKeyHome) != 0) {
        menuSelection = 0;
    }
    if (gKeySource->consumeKey(kKeyEnd) != 0) {
        menuSelection = menuItemCount - 1;
    }
    // The pause page uses columns of four, so left and right jump by 4: from 1 to 5 if that item
    // exists. Both are then cleared so they cannot also adjust an item.
    if (menuPage == kPagePause) {
        if (left && menuSelection >= 4) {
            menuSelection -= 4;
        }
        if (right && menuSelection + 4 < menuItemCount) {
            menuSelection += 4;
        }
        left = false;
        right = false;
    }
    // Must come before menuItems is indexed: moves, Home and End can leave -1 or menuItemCount
    // here, and End does so on an empty page.
    if (menuItemCount <= 0) {
        menuSelection = 0;
    } else if (menuSelection < 0) {
        menuSelection = 0;
    } else if (menuSelection >= menuItemCount) {
        menuSelection = menuItemCount - 1;
    }

    int32_t action = kMenuActionNone;
    const SMenuItem* const item = menuItemCount > 0 ? &menuItems[menuSelection] : nullptr;
    const int32_t kind = item != nullptr ? item->kind : -1;
    const bool adjustable = kind >= kMenuItemKindStepper && kind <= kMenuItemKindSlider;
    if (left && adjustable) {
        action = kMenuActionDecrease;
    }
    if (right && adjustable) {
        action = kMenuActionIncrease;
    }
    if (gKeySource->consumeKey(kKeyEnter) != 0 && item != nullptr) {
        // Command 1 is the row that goes back, such as "No" or "Don't save", so it is tested ahead
        // of the item's kind.
        if (item->command == 1) {
            action = kMenuActionBack;
        } else if (kind == kMenuItemKindAction) {
            action = kMenuActionChoose;
        } else if (kind == kMenuItemKindStepper) {
            action = kMenuActionIncrease;
        } else if (kind == kMenuItemKindChoice) {
            // Enter flips a two-way choice: from 1 it decreases, from 0 it increases.
            action = item->choice != 0 ? kMenuActionDecrease : kMenuActionIncrease;
        }
    }
    // Later tests overwrite earlier ones, so Escape wins over Enter pressed in the same frame.
    if (gKeySource->consumeKey(kKeyEscape) != 0) {
        action = kMenuActionBack;
    }
    if (gKeySource->consumeKey(kBindingMouseB3) != 0) {
        action = kMenuActionThirdButton;
    }
    if (menuPage == kPageCodeEntry) {
        action = takeTypedLetter(action);
    }
    playMenuSound(action);
    return action;
}
