// The stick remapping prompt.
#include "core/game/remapping.h"

#include "core/characters/charControl.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "support/newmsg.h"

#include <cstdio>

namespace {

// Turns a command number from the binding lists into the slot to rebind and opens the matching
// capture page. Each kind of binding has its own run of numbers, and the distance from the run's
// start is the slot index. The index stays in remapBindingIndex or remapAxisIndex, and the page's
// row is written before the page is called.
constexpr int32_t kBackToListCommand = 83;
constexpr int32_t kFirstKeyCommand = 84;
constexpr int32_t kFirstButtonCommand = 110;
constexpr int32_t kFirstAxisCommand = 136;

// The direction the player is to push the stick for each analogue slot.
constexpr const char* kAxisDirections[kGamepadAxes] = {"Move forward", "Strafe right", "Turn right", "Look up"};

// The capture page's only row: the lead text and the name, cut to the prompt buffer.
void setCapturePrompt(const char* const lead, const char* const name) {
    std::snprintf(menuPromptText, sizeof menuPromptText, "%s%s", lead != nullptr ? lead : "",
                  name != nullptr ? name : "");
}

}  // namespace

void runRemapCommand(const int32_t command, const int32_t action) {
    // Actions other than choosing a row change nothing.
    if (action != kMenuActionChoose) {
        return;
    }
    if (command == kBackToListCommand) {
        returnFromMenu();
    } else if (command >= kFirstKeyCommand && command < kFirstKeyCommand + kGameButtons) {
        remapBindingIndex = command - kFirstKeyCommand;
        setCapturePrompt(translateMessage("Push a new key for "), gGame->getActionName(remapBindingIndex));
        callMenu(kPageKeyCapture);
    } else if (command >= kFirstButtonCommand && command < kFirstButtonCommand + kGameButtons) {
        // Command 112 minus 110 gives index 2, which also picks the action name in the prompt.
        remapBindingIndex = command - kFirstButtonCommand;
        setCapturePrompt(translateMessage("Push gamepad button for "), gGame->getActionName(remapBindingIndex));
        callMenu(kPageButtonCapture);
    } else if (command >= kFirstAxisCommand && command < kFirstAxisCommand + kGamepadAxes) {
        // Command 137 gives axis 1, so the prompt ends in "Strafe right".
        remapAxisIndex = command - kFirstAxisCommand;
        setCapturePrompt(translateMessage("Push gamepad axis for "), translateMessage(kAxisDirections[remapAxisIndex]));
        callMenu(kPageAxisCapture);
    }
}
