// View modes: choosing each view's mode, its camera change and its loop sounds.
#include "core/game/game.h"

#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/props/cameraPath.h"

#include <algorithm>

// View modes: each drawn view settles its mode from the script's flags and its target, starts the
// camera transition that the change asks for, and view 0 keeps the modes' loop sounds running.

SViewModeSounds gViewModeSounds;

namespace {

constexpr int32_t kViewModeDeath = 4;

// What entering (or leaving, for code 0) a camera request does to the view's transition.
struct SRequestBlend {
    int32_t blendMode;
    float blendTime;
    bool anglesOwnHalfLife;  // false: the angles follow 3 x the position's factor
};

constexpr int32_t kRequestCodes = 10;
constexpr SRequestBlend kRequestBlends[kRequestCodes] = {
    {0, 0.0f, false},   // 0: not in the table; leaving uses the code left
    {1, 0.0f, false},   // 1: cut
    {2, 1.0f, false},   // 2: bite camera
    {2, 0.5f, true},    // 3: bite camera
    {2, 0.75f, true},   // 4: sidestep
    {2, 0.0f, true},    // 5: look-at rise
    {2, 0.75f, true},   // 6: look-at rise, blended only after a sidestep
    {2, 0.33f, true},   // 7: yaw -30 degrees
    {2, 0.33f, true},   // 8
    {2, 0.75f, true},   // 9: circling
};
constexpr int32_t kSidestepRequest = 4;
constexpr int32_t kRiseAfterSidestepRequest = 6;

// The first flag raised wins; the script's flags beat the player's request.
struct SFlagMode {
    const char* flag;
    int32_t mode;
};
constexpr SFlagMode kFlagModes[] = {
    {"viewModeNormal", 0},
    {"viewModeAura", kViewModeAura},
    {"viewModeSlowMo", kViewModeSlowMotion},
    {"viewModeZoom", kViewModeZoom},
    {"viewModeBloodRage", kViewModeDoridOred},
};

// The mode the view should be in; the old one when nothing decides.
int32_t chooseMode(const SGameCameraView& view) {
    for (const SFlagMode& entry : kFlagModes) {
        if (gEventList->testCondition(entry.flag)) {
            return entry.mode;
        }
    }
    if (gGame->letterboxMode != 0) {
        return 0;
    }
    CCharacter* const target = view.target != nullptr ? castActor<CCharacter>(view.target) : nullptr;
    if (target == nullptr) {
        return view.viewMode;
    }
    return target->deathState() > 0 ? kViewModeDeath : target->controls.viewModeRequest;
}

int32_t blendModeOnChange(const int32_t oldMode, const int32_t newMode) {
    if (newMode != 0) {
        return newMode == kViewModeDeath ? 1 : 4;
    }
    switch (oldMode) {
    case kViewModeDeath: return 1;
    case kViewModeSlowMotion: return 0;
    default: return 4;  // aura, zoom, Dorid Ored
    }
}

const char* activationSound(const int32_t mode) {
    switch (mode) {
    case kViewModeSlowMotion: return "slowMo_activate.wav";
    case kViewModeAura: return "aura_activate.wav";
    case kViewModeZoom: return "zoom_activate.wav";
    default: return nullptr;
    }
}

void advancePathTime(SGameCameraView& view, const float step) {
    if (view.kind != 1 || view.other == nullptr) {
        return;
    }
    const CCameraPathActor* const path = castActor<CCameraPathActor>(view.other);
    float lastKeyTime = 0.0f;
    if (path == nullptr || !path->getLastKeyTime(lastKeyTime)) {
        return;
    }
    view.pathTime = std::clamp(view.pathTime + view.pathSpeed * step, 0.0f, std::max(lastKeyTime, 0.0f));
}

}  // namespace

void applyCameraRequest(SGameCameraView* const record, const int32_t newCode) {
    if (record == nullptr) {
        return;
    }
    SGameCameraView& view = *record;
    const int32_t oldCode = view.cameraRequest;
    view.previousRequest = oldCode;
    const int32_t code = newCode == 0 ? oldCode : newCode;
    if (code > 0 && code < kRequestCodes) {
        const SRequestBlend& blend = kRequestBlends[code];
        int32_t mode = blend.blendMode;
        if (code == kRiseAfterSidestepRequest && gCameraViews[0].previousRequest != kSidestepRequest) {
            mode = 0;
        }
        view.blendMode = mode;
        if (mode == 2) {
            view.blendTime = blend.blendTime;
            view.blendAnglesWithPosition = blend.anglesOwnHalfLife ? 1 : 0;
        }
    }
    view.cameraRequest = newCode;
}

void updateViewMode(SGameCameraView* const view, const float step) {
    if (view == nullptr) {
        return;
    }
    advancePathTime(*view, step);

    const int32_t oldMode = view->viewMode;
    const int32_t newMode = chooseMode(*view);
    if (newMode != oldMode) {
        view->blendMode = blendModeOnChange(oldMode, newMode);
        view->viewMode = newMode;
        if (const char* const sound = activationSound(newMode); sound != nullptr) {
            gSound.play(view, sound);
        }
    }
    // The frame timer and the world's drawing read view 0's mode.
    if (view == &gCameraViews[0]) {
        gGameView.mode = view->viewMode;
    }

    if (view->kind != 0) {
        view->cameraRequest = 0;
        return;
    }
    CMainCharacter* const heroine = view->target != nullptr ? castActor<CMainCharacter>(view->target) : nullptr;
    if (heroine == nullptr) {
        return;
    }
    const int32_t code = heroine->getMotionTimeEffect();
    if (code != view->cameraRequest) {
        applyCameraRequest(view, code);
    }
}

namespace {

void stopSlot(int32_t& handle, bool& wasPlaying) {
    if (handle != 0 && gSound.isPlaying(handle)) {
        gSound.stop(handle);
        wasPlaying = true;
    }
    handle = 0;
}

void keepSlotPlaying(int32_t& handle, const char* const sound) {
    if (handle == 0 || !gSound.isPlaying(handle)) {
        handle = gSound.play(nullptr, sound);
    }
}

}  // namespace

void updateViewModeSounds() {
    SViewModeSounds& s = gViewModeSounds;
    bool wasPlaying = false;
    switch (gCameraViews[0].viewMode) {
    case kViewModeAura:
        stopSlot(s.slotB, wasPlaying);
        keepSlotPlaying(s.slotA, "auraVision.wav");
        break;
    case kViewModeSlowMotion:
        stopSlot(s.slotA, wasPlaying);
        keepSlotPlaying(s.slotB, "slowMo.wav");
        break;
    case kViewModeDoridOred:
        stopSlot(s.slotA, wasPlaying);
        keepSlotPlaying(s.slotB, "bloodrage-loop.wav");
        break;
    default:
        stopSlot(s.slotA, wasPlaying);
        stopSlot(s.slotB, wasPlaying);
        if (wasPlaying) {
            gSound.play(nullptr, "normal_activate.wav");
        }
        break;
    }
}
