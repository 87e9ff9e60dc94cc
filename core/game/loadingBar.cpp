// The loading bar: the level's picture and the bar filled per loading stage.
#include "core/game/game.h"

#include "core/actors/event.h"
#include "core/game/dfont.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The loading bar: a picture of the level, "Loading..." and a bar that fills a step per loading
// stage, each start, step and finish logged with its time.

namespace {

// Shows and logs the progress of loading a level. startLoadingBar resets the caller's SLoadingBar,
// notes the time and shows the level's picture; each updateLoadingBar call then advances one step
// and redraws; finishLoadingBar closes the bar and logs the time. The step count lives in the
// caller's structure, but the start time is one shared variable, so only one bar can be timed at
// once. Updates before a start or after a finish do nothing.
constexpr int32_t kFramesPerStep = 10;
// Must not be 0: displayBitmap takes 0 seconds as a wait for a key, which would halt loading.
constexpr float kPictureSeconds = 0.1f;
constexpr uint32_t kBarFrameColour = 0x000000u;
constexpr uint32_t kBarFillColour = 0x6A2121u;  // RGB (106, 33, 33)
// A difference of 2359296 ticks gives 2.0 seconds.
constexpr double kClockTicksPerSecond = 1179648.0;
constexpr const char* kDefaultPicture = "menu_background_ingame.tif";

int64_t gStartTicks = 0;

double secondsSinceStart() {
    return static_cast<double>(readGameClockTicks() - gStartTicks) / kClockTicksPerSecond;
}

// The name of a file without its folder and extension.
void baseName(const char* const file, char* const out, const size_t size) {
    const char* name = file;
    for (const char* c = file; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') {
            name = c + 1;
        }
    }
    // The dot is searched from the name onward, so a dot in a folder is not mistaken for the
    // extension: "a.b\hall.msn" gives "hall". The size must be at least 1, since size - 1 would
    // wrap at 0.
    const char* const dot = std::strrchr(name, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    std::snprintf(out, size, "%.*s", static_cast<int>(std::min(length, size - 1)), name);
}

bool hasArtFile(const char* const name) {
    return getFileSize("art", name) > 0;
}

void drawBarFrame(const CGame& game, const SLoadingBar& bar) {
    const int32_t w = screenWidth;
    const int32_t h = screenHeight;
    const int32_t margin = game.getSafeAreaMargin();
    CMini3D::beginScene();
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    if (gTitleFont != nullptr) {
        gTitleFont->printLeft(game.getLeftMargin(), margin, 255, 0, translateMessage("Loading..."));
        gTitleFont->flush();
    }
    // On a 640 by 480 screen the bar is 537 wide, starts at x 51 and is 12 high; integer division
    // drops the fractions.
    const int32_t barWidth = w * 84 / 100;
    const int32_t left = (w - barWidth) / 2;
    const int32_t bottom = h - margin;
    const int32_t top = bottom - h * 12 / 480;
    const uint32_t saved = CMini3D::getARGB();
    CMini3D::selectNoTexture();
    CMini3D::setRGB(kBarFrameColour);
    CMini3D::fillRect(left - 1, top - 1, left + barWidth, bottom + 1);
    // Multiplied before dividing, since 3 / 10 alone would be 0: with width 537, 3 of 10 steps
    // fill 161. A step count of 0 would divide by zero, so it draws an empty bar.
    const int32_t filled = bar.stepCount > 0 ? barWidth * bar.stepsDone / bar.stepCount : 0;
    if (filled > 0) {
        CMini3D::setRGB(kBarFillColour);
        CMini3D::fillRect(left, top, left + filled - 1, bottom);
    }
    CMini3D::setARGB(saved);
    CMini3D::endScene();
    CMini3D::present();
}

}  // namespace

void chooseLoadingPicture(const char* const missionFile, char* const out, const size_t outSize) {
    // The default goes in first, so every early return and a failed search leave a usable name in
    // out.
    std::snprintf(out, outSize, "%s", kDefaultPicture);
    if (missionFile == nullptr || !isPlainMissionFile(missionFile)) {
        return;
    }
    char name[kMissionFileSize] = {};
    baseName(missionFile, name, sizeof name);
    if (::strcasecmp(name, "ar_mb_rooftop") == 0 && !gEventList->testCondition("FromElevatorE") &&
        !gEventList->testCondition("FromBoiler")) {
        std::snprintf(name, sizeof name, "%s", "ar_mb_rooftophall");
    }
    // The 16 extra bytes hold "loadscreen_" (11), the dot and extension (4) and the terminator.
    char picture[kMissionFileSize + 16] = {};
    // A tif is preferred; the tex is looked for only when there is no non-empty tif.
    for (const char* const extension : {"tif", "tex"}) {
        std::snprintf(picture, sizeof picture, "loadscreen_%s.%s", name, extension);
        if (hasArtFile(picture)) {
            std::snprintf(out, outSize, "%s", picture);
            return;
        }
    }
}

void startLoadingBar(SLoadingBar* const bar, const int32_t steps, const char* const missionFile) {
    if (bar == nullptr) {
        return;
    }
    bar->stepsDone = 0;
    bar->active = 1;
    bar->stepCount = steps;
    debugPrint("LOADBAR: Started\n");
    // Taken before the picture is shown, so the logged times include the time displayBitmap holds
    // it.
    gStartTicks = readGameClockTicks();
    char picture[kMissionFileSize + 16] = {};
    chooseLoadingPicture(missionFile, picture, sizeof picture);
    gGame->displayBitmap(picture, kPictureSeconds);
}

void updateLoadingBar(SLoadingBar* const bar, const char* const stepName) {
    if (bar == nullptr || bar->active == 0) {
        return;
    }
    debugPrintf("LOADBAR: Updated to '%s' at %.1f seconds\n", stepName != nullptr ? stepName : "",
                secondsSinceStart());
    // Capped, so more updates than announced leave the bar full and do not draw past its frame.
    bar->stepsDone = std::min(bar->stepsDone + 1, bar->stepCount);
    // Without a running display there is nothing to draw on.
    for (int32_t i = 0; i < kFramesPerStep && hardwareActive != 0; ++i) {
        drawBarFrame(*gGame, *bar);
    }
}

// A bar that never started has nothing to report.
void finishLoadingBar(SLoadingBar* const bar) {
    if (bar == nullptr || bar->active == 0) {
        if (bar != nullptr) {
            bar->active = 0;
        }
        return;
    }
    // The counts stay in the structure until the next start resets them; only the active flag
    // closes the bar.
    bar->active = 0;
    debugPrintf("LOADBAR: Finished, used %d calls, %.1f seconds\n", bar->stepsDone, secondsSinceStart());
}
