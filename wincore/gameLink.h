#pragma once
#include <cstddef>
#include <cstdint>

// What the shell reads of the game above it: the game object's frame step, time factor, pad and
// save-device choice, the toolkit's size text and the sound update of the message pump. The
// program installs the game's and the toolkit's calls at start-up; until then the shell runs on
// the defaults below.
struct SGameLink {
    float (*realFrameStep)();                        // real seconds of the current frame (1/30)
    float (*timeFactor)();                           // 1 at normal speed, smaller in slow motion (1)
    int32_t (*controllerIndex)();                    // the player's pad controller; negative: none (0)
    void (*setChosenStorageDevice)(int32_t device);  // the save device the menus list (ignored)
    // Writes a byte count as text (nothing written).
    void (*formatByteSize)(double bytes, char* buffer, size_t bufferSize);
    // Updates sound when no sound thread does (nothing).
    int (*pollSound)();
};

extern SGameLink gGameLink;
// Installs the calls; a null member keeps its default.
void setGameLink(const SGameLink& link);
