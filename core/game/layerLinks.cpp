// Links from the lower layers to the game: tear-down, archive checks, sound and the shell.
#include "core/game/layerLinks.h"

#include "core/game/game.h"
#include "core/game/podmain.h"
#include "core/game/sound.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/CPodFile.h"
#include "shape/CEditorTools.h"
#include "shape/CPickList.h"
#include "shape/edSoundHooks.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "wincore/gameLink.h"
#include "wincore/winrun.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Sound, the video mode, 2D and the timer go, in this order, so the desktop is back before the
// box is shown.
constexpr FatalTeardownStep kFatalTeardown[] = {
    [] { gSound.shutdown(); },
    [] { CMini3D::restoreVideoMode(); },
    kill2d,
    killTimer,
};

// The archive checks through the editor toolkit.
const SPodCheckDisplay kPodCheckDisplay = {
    [](const char* const text) { gEditorTools->status("%s", text); },
    [](const char* const message, const int32_t options) { gEditorTools->openPercentageWindow(message, options); },
    [](const double done, const double total) { gEditorTools->updatePercentageWindow(done, total, nullptr); },
    [] { gEditorTools->closePercentageWindow(); },
    [](const char* const title, const char* const* const names, const int32_t count) {
        CPickList damaged;
        for (int32_t i = 0; i < count; ++i) {
            // Archive names may hold tabs or line breaks: shown as spaces so that one name stays one
            // row of one field.
            std::string name = names[i] != nullptr ? names[i] : "";
            std::replace_if(name.begin(), name.end(), [](const char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
            damaged.add(name.c_str());
        }
        damaged.pick(title, -1, 0);
    },
};

// The toolkit's sound preview through the sound engine.
const SEdSoundHooks kToolkitSound = {
    isSoundMuted,
    isSoundDeviceOpen,
    isSoundActive,
    stopSoundOutput,
    startSoundOutput,
    [](const int32_t on) { setKeepSoundInBackground(on != 0); },
    startSfxNonSpatialized,
    isSfxPlaying,
    killSfx,
    [] { pollSound(); },
};

const SGameLink kGameLink = {
    [] { return gGame->realFrameStep; },
    [] { return gGame->timeFactor; },
    [] { return gGame->controllerIndex; },
    [](const int32_t device) { gGame->chosenStorageDevice = device; },
    [](const double bytes, char* const buffer, const size_t bufferSize) {
        gEditorTools->formatByteSize(bytes, buffer, bufferSize);
    },
    pollSound,
};

}  // namespace

void installLayerLinks() {
    setFatalErrorTeardown(kFatalTeardown, static_cast<int32_t>(std::size(kFatalTeardown)));
    setPodCheckDisplay(kPodCheckDisplay);
    setGameLink(kGameLink);
    setEdSoundHooks(&kToolkitSound);
    gPods = &gBraskPod;
}
