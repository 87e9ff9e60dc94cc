#pragma once
#include <cstdint>

// What the toolkit's sound preview needs of the sound engine, which lies above the toolkit: the
// game's layer links install the engine's functions here. Until then every hook answers as a muted
// engine would.
struct SEdSoundHooks {
    int32_t (*isSoundMuted)();
    int32_t (*isSoundDeviceOpen)();
    int32_t (*isSoundActive)();
    int32_t (*stopSoundOutput)();
    int32_t (*startSoundOutput)();
    // Output that keeps playing while the program's window is not in front.
    void (*setGlobalFocus)(int32_t on);
    uint32_t (*startSfxNonSpatialized)(const char* name);
    int32_t (*isSfxPlaying)(uint32_t handle);
    int32_t (*killSfx)(uint32_t handle);
    // One service pass of the sound system.
    void (*updateSound)();
};

// Null puts the muted defaults back; hooks left null in the record take their default.
void setEdSoundHooks(const SEdSoundHooks* hooks);
const SEdSoundHooks& getEdSoundHooks();

// The preview ends by itself after this many ticks (one minute), so a looping sound cannot hold it.
constexpr int64_t kEdPreviewLimitTicks = 60 * 1179648LL;
