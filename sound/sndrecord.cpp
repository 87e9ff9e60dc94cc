// Recording devices.
#include "sound/sndrecord.h"

#include "sound/sndmain.h"
#include "support/fatal.h"

#include <strings.h>

namespace {

// Keeps at most one recording device open and remembers its format, reaching devices through an
// installed provider whose default lists none. The list is read once and cached; selecting picks
// an index from it, opening turns that index into a device, and starting, reading and stopping
// then work on that device. The calls share the file's globals, and those that open, close, start,
// read or stop hold the sound lock. A selection can change only while no device is open, and the
// format only while nothing records.
int32_t listNoDevice(int32_t, RecordingDeviceInfo*) {
    return 0;
}

RecordingDevice* openNoDevice(int32_t) {
    return nullptr;
}

// No device kind lists a recording device.
const RecordingDeviceProvider kNoRecordingDevices = {listNoDevice, openNoDevice};
const RecordingDeviceProvider* gProvider = &kNoRecordingDevices;

RecordingDevice* gDevice = nullptr;
int32_t gActive = 0;
// -1 means the provider has not been asked yet, while 0 is a valid answer: asked, and nothing
// listed.
int32_t gCount = -1;
int32_t gSelected = -1;
int32_t gBits = 8;
int32_t gChannels = 1;
int32_t gHz = 11025;
int32_t gFlag = 0;

// Filled from the device kinds when first asked.
constexpr int32_t kMaxRecordingDevices = 8;
RecordingDeviceInfo gDevices[kMaxRecordingDevices] = {};

// Stops and closes the open device (none: nothing to do); 0 when either step fails, the device
// then stays.
int32_t releaseDevice() {
    if (gDevice != nullptr) {
        if (gDevice->stop() == 0) {
            return 0;
        }
        // Cleared before the close, so a device that stops but fails to close stays open and
        // counts as not recording.
        gActive = 0;
        if (gDevice->close() == 0) {
            return 0;
        }
        gDevice = nullptr;
    }
    return 1;
}

}  // namespace

int32_t getNumRecordingDevices() {
    if (gCount < 0) {
        lockSound();
        unlockSound();
        gCount = 0;
        // gCount is both the index asked for and the result: if the provider answers for 0, 1 and
        // 2 but not for 3, the count ends at 3.
        while (gCount < kMaxRecordingDevices && gProvider->info(gCount, &gDevices[gCount]) != 0) {
            ++gCount;
        }
    }
    return gCount;
}

void getRecordingDeviceInfo(const int32_t index, RecordingDeviceInfo* const info) {
    if (index < 0 || index >= getNumRecordingDevices()) {
        FATAL_ERROR("getRecordingDeviceInfo - invalid index");
    }
    *info = gDevices[index];
}

int32_t chooseDefaultRecordingDevice() {
    const int32_t count = getNumRecordingDevices();
    if (count == 0) {
        return -1;
    }
    // The first device of kind 1 wins, then the first of kind 0; a list with neither falls back to
    // index 0.
    for (const int32_t kind : {1, 0}) {
        for (int32_t i = 0; i < count; ++i) {
            if (gDevices[i].kind == kind) {
                return i;
            }
        }
    }
    return 0;
}

// A negative index keeps the current selection if it is still listed. With three devices and 2
// selected, -1 keeps 2, while 7 goes to the default choice; an empty list selects -1.
void selectRecordingDevice(int32_t index) {
    if (gDevice != nullptr) {
        FATAL_ERROR("selectRecordingDevice - device already open.");
    }
    if (index < 0) {
        index = gSelected;
    }
    gSelected = index >= 0 && index < getNumRecordingDevices() ? index : chooseDefaultRecordingDevice();
}

int32_t openRecordingDevice() {
    SSoundLockHold hold;
    // The old device has to go first, because selectRecordingDevice is fatal while one is open.
    if (releaseDevice() == 0) {
        return 0;
    }
    selectRecordingDevice(-1);
    if (gSelected >= 0) {
        gDevice = gProvider->open(gSelected);
    }
    return gDevice != nullptr ? 1 : 0;
}

int32_t closeRecordingDevice() {
    SSoundLockHold hold;
    return releaseDevice();
}

int32_t isRecordingDeviceOpen() {
    return gDevice != nullptr ? 1 : 0;
}

int32_t isRecording() {
    return gDevice != nullptr ? gActive : 0;
}

int32_t getSelectedRecordingDevice() {
    return gSelected;
}

int32_t setRecordingFormat(const int32_t bits, const int32_t channels, const int32_t hz, const int32_t flag) {
    if (gDevice != nullptr && gActive != 0) {
        FATAL_ERROR("setRecordingFormat - can't do this while recording active!");
    }
    // Stored even without a device, and kept when the device refuses them, so getRecordingFormat
    // reports the last request.
    gBits = bits;
    gChannels = channels;
    gHz = hz;
    gFlag = flag != 0 ? 1 : 0;
    if (gDevice != nullptr && gDevice->setFormat(gBits, gChannels, gHz, gFlag) == 0) {
        return 0;
    }
    return 1;
}

void getRecordingFormat(int32_t* const bits, int32_t* const channels, int32_t* const hz, int32_t* const flag) {
    if (bits != nullptr) {
        *bits = gBits;
    }
    if (channels != nullptr) {
        *channels = gChannels;
    }
    if (hz != nullptr) {
        *hz = gHz;
    }
    if (flag != nullptr) {
        *flag = gFlag;
    }
}

int32_t startRecording() {
    if (gDevice == nullptr) {
        return 0;
    }
    if (gActive != 0) {
        return 1;
    }
    SSoundLockHold hold;
    // A format set before the device was opened has only been stored, so it is handed over here;
    // gActive is still 0, as setRecordingFormat demands.
    if (setRecordingFormat(gBits, gChannels, gHz, gFlag) == 0 || gDevice->start() == 0) {
        return 0;
    }
    gActive = 1;
    return 1;
}

int32_t readRecording(const int32_t a, const int32_t b) {
    SSoundLockHold hold;
    if (gDevice != nullptr && gActive != 0) {
        return gDevice->read(a, b);
    }
    return -1;
}

int32_t stopRecording() {
    SSoundLockHold hold;
    if (gDevice != nullptr && gDevice->stop() == 0) {
        return 0;
    }
    // Stopping without an open device also succeeds.
    gActive = 0;
    return 1;
}

bool selectRecordingDeviceByName(const char* const name) {
    const int32_t count = getNumRecordingDevices();
    for (int32_t i = 0; i < count; ++i) {
        if (name != nullptr && ::strcasecmp(gDevices[i].name, name) == 0) {
            selectRecordingDevice(i);
            return true;
        }
    }
    return false;
}

void setRecordingDeviceProvider(const RecordingDeviceProvider* const provider) {
    gProvider = provider != nullptr ? provider : &kNoRecordingDevices;
    // Forces the next count to ask the new provider, since the cached entries and the selected
    // index belong to the old one.
    gCount = -1;
    gSelected = -1;
}
