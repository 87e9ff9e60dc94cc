// The shell's link to the game and its defaults.
#include "wincore/gameLink.h"

namespace {

float defaultRealFrameStep() {
    return 1.0f / 30.0f;
}

float defaultTimeFactor() {
    return 1.0f;
}

int32_t defaultControllerIndex() {
    return 0;
}

void ignoreStorageDevice(const int32_t device) {
    (void)device;
}

void formatNothing(const double bytes, char* const buffer, const size_t bufferSize) {
    (void)bytes;
    // An empty string is written if there is room for its terminator, so the caller never reads an
    // unset buffer.
    if (buffer != nullptr && bufferSize > 0) {
        buffer[0] = '\0';
    }
}

int pollNothing() {
    return 0;
}

constexpr SGameLink kDefaultLink = {defaultRealFrameStep, defaultTimeFactor,  defaultControllerIndex,
                                    ignoreStorageDevice,  formatNothing,      pollNothing};

template <typename T>
void take(T& member, const T given, const T fallback) {
    member = given != nullptr ? given : fallback;
}

}  // namespace

SGameLink gGameLink = kDefaultLink;

// A null member goes back to the default, even if an earlier call had installed something there.
void setGameLink(const SGameLink& link) {
    take(gGameLink.realFrameStep, link.realFrameStep, kDefaultLink.realFrameStep);
    take(gGameLink.timeFactor, link.timeFactor, kDefaultLink.timeFactor);
    take(gGameLink.controllerIndex, link.controllerIndex, kDefaultLink.controllerIndex);
    take(gGameLink.setChosenStorageDevice, link.setChosenStorageDevice, kDefaultLink.setChosenStorageDevice);
    take(gGameLink.formatByteSize, link.formatByteSize, kDefaultLink.formatByteSize);
    take(gGameLink.pollSound, link.pollSound, kDefaultLink.pollSound);
}
