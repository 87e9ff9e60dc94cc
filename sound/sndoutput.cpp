// Sound output: devices, start-up, shutdown and the output format.
#include "sound/sndmain.h"
#include "sound/sndrecord.h"

#include "support/fatal.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Manages the sound devices: it lists them, selects and opens one, and starts and stops its
// output. initSound selects a device, openSoundDevice opens it and startSoundOutput sets it
// running; closeSoundDevice and shutdownSound undo this. The open device and the format live in
// soundEngine(), while the provider's device list is cached here until forgetSoundDeviceList drops
// it. An open device must be closed before another is selected. The meters at the end measure the
// mixer's current block under the sound lock.
const SoundDeviceProvider kAudioProvider = {getAudioSoundDeviceInfo, openAudioSoundDevice};
const SoundDeviceProvider* gProvider = &kAudioProvider;

// -1 means that the list has not been built; 0 is a built list without devices, and the provider
// is not asked again.
int32_t gDeviceCount = -1;
SoundDeviceInfo gDevices[kMaxSoundDevices];
int32_t gSelected = -1;
int32_t gReverbEnvironment = 0;
float gReverbMix = 1.0f;
int32_t gReverbDecay = 0;
int64_t gOutputStartTicks = 0;
int32_t gShutdownGuard = 0;
// For each ear, the getMixBlockCount value for which the work area holds the transform.
std::atomic<int32_t> gSpectrumBlock[kMaxOutputChannels];

void buildDeviceList() {
    if (gDeviceCount >= 0) {
        return;
    }
    lockSound();
    unlockSound();
    gDeviceCount = 0;
    // Asks the provider for index 0, 1 and so on until it answers 0 or the table is full.
    while (gDeviceCount < kMaxSoundDevices) {
        SoundDeviceInfo info{};
        if (gProvider->info(gDeviceCount, &info) == 0) {
            break;
        }
        gDevices[gDeviceCount++] = info;
    }
}

// Kills every sound; with stopDevice, the open device is stopped first.
void freeAllSamples() {
    SSoundLockHold hold;
    for (int32_t i = 0; i < kNumSampleEntries; ++i) {
        sampleEntry(i)->freeMemory();
    }
}

}  // namespace

void setSoundDeviceProvider(const SoundDeviceProvider* const provider) {
    gProvider = provider != nullptr ? provider : &kAudioProvider;
    forgetSoundDeviceList();
}

void forgetSoundDeviceList() {
    gDeviceCount = -1;
    gSelected = -1;
}

// ---- set-up ----

void initSound() {
    for (int32_t c = 0; c < kNumSfxChannels; ++c) {
        if (getSfxChannelFreq(c) != 1.0f) {
            setSfxChannelFreq(c, 1.0f);
        }
        setSfxChannelVol(c, 1.0f);
        enableSfxChannel(c, 1);
    }
    setSfxUnits(1.0f);
    {
        SSoundLockHold hold;
        resetSfxListener();
    }
    // selectSoundDevice raises a fatal error while a device is open, so initSound must be called
    // without one.
    selectSoundDevice(-1);
    selectRecordingDevice(-1);
}

void shutdownSound() {
    // A nested call, made while the first is still at work, returns at once.
    if (gShutdownGuard != 0) {
        return;
    }
    gShutdownGuard = 1;
    // Recording and output are stopped and their devices closed before the sample cache and tables
    // are emptied.
    stopRecording();
    closeRecordingDevice();
    stopSoundOutput();
    closeSoundDevice();
    resetSampleCache();
    clearSampleTables();
    gShutdownGuard = 0;
}

// ---- output ----

int32_t startSoundOutput() {
    SSoundEngineState& engine = soundEngine();
    soundLog("SOUND: Starting sound output...\n");
    if (engine.device == nullptr) {
        soundLog("failed - no device open\n");
        return 0;
    }
    if (isSoundMuted()) {
        soundLog("failed - sound is muted\n");
        // Output stays stopped, so this is not a success, whatever the stop gave.
        stopSoundOutput();
        return 0;
    }
    if (engine.outputActive) {
        soundLog("already active\n");
        return 1;
    }
    SSoundLockHold hold;
    if (setSoundOutputMode(engine.bits, engine.channels, engine.hz) == 0) {
        soundLog("failed - can't set output mode\n");
        return 0;
    }
    // Frames left in the windows from before would otherwise be output first.
    if (hasMixBuffers()) {
        clearMixBuffers();
    }
    SoundDevice& device = *engine.device;
    // The device gets its listener, units and reverb before it starts. The reverb values may have
    // been stored by setReverbEnvironment while no device was open.
    sendSfxListener(device);
    device.setUnits(getSfxUnits());
    device.setReverbEnvironment(gReverbEnvironment, gReverbMix, gReverbDecay);
    gOutputStartTicks = soundTicks();
    if (device.start() == 0) {
        soundLog("failed - can't start device\n");
        return 0;
    }
    soundLog("SOUND: Started ok\n");
    setSoundOutputActive(1);
    return 1;
}

int32_t stopSoundOutput() {
    SSoundEngineState& engine = soundEngine();
    soundLog("SOUND: Stopping sound output\n");
    killAllSfx();
    // If the device fails to stop, the mix buffers and the active flag are left as they are. With
    // no device open, the call still frees the buffers and returns 1.
    if (engine.device != nullptr && engine.device->stop() == 0) {
        return 0;
    }
    setSoundOutputActive(0);
    freeMixBuffers();
    return 1;
}

int32_t setSoundOutputBits(const int32_t bits) {
    return setSoundOutputMode(bits, soundEngine().channels, soundEngine().hz);
}

int32_t setSoundOutputChannels(const int32_t channels) {
    return setSoundOutputMode(soundEngine().bits, channels, soundEngine().hz);
}

int32_t setSoundOutputHz(const int32_t hz) {
    return setSoundOutputMode(soundEngine().bits, soundEngine().channels, hz);
}

void getSoundOutputMode(int32_t* const bits, int32_t* const channels, int32_t* const hz) {
    if (bits != nullptr) {
        *bits = soundEngine().bits;
    }
    if (channels != nullptr) {
        *channels = soundEngine().channels;
    }
    if (hz != nullptr) {
        *hz = soundEngine().hz;
    }
}

int32_t getSoundOutputBits() {
    return soundEngine().bits;
}

int32_t getSoundOutputChannels() {
    return soundEngine().channels;
}

int32_t getSoundOutputHz() {
    return soundEngine().hz;
}

int32_t isSoundActive() {
    return soundEngine().outputActive;
}

int32_t isSoundDeviceOpen() {
    return soundEngine().device != nullptr ? 1 : 0;
}

int32_t getHwSoundMixingLevel() {
    return soundEngine().hwMixingLevel;
}

int64_t getSoundOutputStartTicks() {
    return gOutputStartTicks;
}

// ---- devices ----

int32_t getNumSoundDevices() {
    buildDeviceList();
    return gDeviceCount;
}

void getSoundDeviceInfo(const int32_t index, SoundDeviceInfo* const info) {
    buildDeviceList();
    if (index < 0 || index >= gDeviceCount) {
        FATAL_ERROR("getSoundDeviceInfo - invalid index");
    }
    *info = gDevices[index];
}

int32_t chooseDefaultSoundDevice() {
    buildDeviceList();
    if (gDeviceCount <= 0) {
        return -1;
    }
    // The passes run from most to least wanted, and the first match in each wins: hwMixingLevel
    // above 1, then above 0, then kind 1 without emulation, the default one first, then kind 0,
    // and at last index 0. A device at index 3 with level 2 thus beats one at index 0 with level
    // 1.
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (gDevices[i].hwMixingLevel > 1) {
            return i;
        }
    }
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (gDevices[i].hwMixingLevel > 0) {
            return i;
        }
    }
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (gDevices[i].kind == 1 && gDevices[i].isDefault && !gDevices[i].emulated) {
            return i;
        }
    }
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (gDevices[i].kind == 1 && !gDevices[i].emulated) {
            return i;
        }
    }
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (gDevices[i].kind == 0) {
            return i;
        }
    }
    return 0;
}

void selectSoundDevice(int32_t index) {
    if (soundEngine().device != nullptr) {
        FATAL_ERROR("selectSoundDevice - device already open.");
    }
    // A negative index keeps the present selection. If there is none, or it does not fit the list,
    // the default is chosen, which is -1 for an empty list.
    if (index < 0) {
        index = gSelected;
    }
    buildDeviceList();
    gSelected = index >= 0 && index < gDeviceCount ? index : chooseDefaultSoundDevice();
}

int32_t getSelectedSoundDevice() {
    return gSelected;
}

bool selectSoundDeviceByName(const char* const name) {
    buildDeviceList();
    // Letter case is ignored and the first match wins; without a match the selection stays as it
    // was.
    for (int32_t i = 0; i < gDeviceCount; ++i) {
        if (strcasecmp(gDevices[i].name, name) == 0) {
            selectSoundDevice(i);
            return true;
        }
    }
    return false;
}

int32_t openSoundDevice() {
    SSoundEngineState& engine = soundEngine();
    soundLog("SOUND: Stopping sound output\n");
    killAllSfx();
    // An open device is shut down first, because selectSoundDevice below accepts no open one. If
    // stop fails, buffers and samples are kept; if close fails, they are already freed but the
    // device stays set.
    if (engine.device != nullptr) {
        if (engine.device->stop() == 0) {
            return 0;
        }
        setSoundOutputActive(0);
        freeMixBuffers();
        freeAllSamples();
        if (engine.device->close() == 0) {
            return 0;
        }
        setSoundDevice(nullptr);
    } else {
        setSoundOutputActive(0);
        freeMixBuffers();
        freeAllSamples();
    }
    selectSoundDevice(-1);
    SoundDevice* device = nullptr;
    // Only entries of kind 1 are opened; any other selection makes the call return 0. The provider
    // is given the index stored in the entry, not its place in gDevices.
    if (gSelected >= 0 && gDevices[gSelected].kind == 1) {
        device = gProvider->open(gDevices[gSelected].index);
    }
    if (device == nullptr) {
        return 0;
    }
    setSoundDevice(device);
    return 1;
}

int32_t closeSoundDevice() {
    SSoundEngineState& engine = soundEngine();
    soundLog("SOUND: Stopping sound output\n");
    killAllSfx();
    if (engine.device != nullptr && engine.device->stop() == 0) {
        return 0;
    }
    setSoundOutputActive(0);
    freeMixBuffers();
    freeAllSamples();
    if (engine.device == nullptr) {
        return 1;
    }
    if (engine.device->close() == 0) {
        return 0;
    }
    setSoundDevice(nullptr);
    return 1;
}

// ---- reverb ----

void setReverbEnvironment(const int32_t environment, const float mix, const int32_t decay) {
    SSoundLockHold hold;
    gReverbEnvironment = environment;
    gReverbMix = mix;
    gReverbDecay = decay;
    // Without an open device the stored values wait for startSoundOutput.
    if (soundEngine().device != nullptr) {
        soundEngine().device->setReverbEnvironment(environment, mix, decay);
    }
}

const char* getReverbEnvironmentName(int32_t) {
    return "???";
}

// ---- meters ----

void getMixLevels(const int32_t channel, float* const peak, float* const mean) {
    float p = 0.0f;
    float m = 0.0f;
    {
        SSoundLockHold hold;
        const float* const block = mixBlock(channel);
        const int32_t n = getMixBlockLength();
        // Only the first block of the window is measured. For the samples 0.5, -1.5, 0, 0 the peak
        // of 1.5 is capped to 1 and the mean of the absolute values is 0.5. Without buffers both
        // results stay 0.
        if (block != nullptr && n > 0) {
            double sum = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                const float a = std::fabs(block[i]);
                p = a > p ? a : p;
                sum += a;
            }
            m = static_cast<float>(sum / n);
            p = p > 1.0f ? 1.0f : p;
            m = m > 1.0f ? 1.0f : m;
        }
    }
    if (peak != nullptr) {
        *peak = p;
    }
    if (mean != nullptr) {
        *mean = m;
    }
}

float getMixSpectrumLevel(const int32_t channel, const float lowHz, const float highHz) {
    // Read under the lock: the sound thread writes the windows.
    SSoundLockHold hold;
    const float* const block = mixBlock(channel);
    float* const re = mixWorkArea(channel, 0);
    float* const im = mixWorkArea(channel, 1);
    const int32_t n = getMixBlockLength();
    const int32_t hz = soundEngine().hz;
    if (block == nullptr || re == nullptr || im == nullptr || n <= 0 || hz <= 0) {
        return 0.0f;
    }
    const int32_t blocks = getMixBlockCount();
    // The transform is done once per ear and mixed block; later calls for other frequency ranges
    // reuse re and im. The channel is a valid index here, as one out of range gives a null block
    // and has already returned.
    if (gSpectrumBlock[channel].load() != blocks) {
        int32_t bitsUsed = 0;
        while ((1 << bitsUsed) < n) {
            ++bitsUsed;
        }
        // Samples are stored at bit-reversed places so that the passes below can work in place:
        // with n = 8, sample 3 (binary 011) goes to 6 (110).
        for (int32_t i = 0; i < n; ++i) {
            int32_t reversed = 0;
            for (int32_t b = 0; b < bitsUsed; ++b) {
                reversed |= ((i >> b) & 1) << (bitsUsed - 1 - b);
            }
            re[reversed] = block[i];
            im[reversed] = 0.0f;
        }
        // Each pass joins pairs of transforms of length h into ones of length size, until a single
        // one covers the block. This needs n to be a power of two, which allocMixBuffers sees to.
        for (int32_t size = 2; size <= n; size *= 2) {
            const int32_t h = size / 2;
            const double angle = M_PI / h;
            const double twoCos = 2.0 * std::cos(angle);
            double wr0 = 1.0;
            double wi0 = 0.0;
            double wr1 = std::cos(angle);
            double wi1 = -std::sin(angle);
            for (int32_t j = 0; j < h; ++j) {
                const double wr = j == 0 ? 1.0 : wr1;
                const double wi = j == 0 ? 0.0 : wi1;
                for (int32_t k = j; k < n; k += size) {
                    const double tr = wr * re[k + h] - wi * im[k + h];
                    const double ti = wr * im[k + h] + wi * re[k + h];
                    re[k + h] = static_cast<float>(re[k] - tr);
                    im[k + h] = static_cast<float>(im[k] - ti);
                    re[k] = static_cast<float>(re[k] + tr);
                    im[k] = static_cast<float>(im[k] + ti);
                }
                if (j >= 1) {
                    // Gets the next cosine and sine from the last two, by cos((j+1)a) = 2 cos(a)
                    // cos(ja) - cos((j-1)a), instead of calling the library for each j.
                    const double nr = twoCos * wr1 - wr0;
                    const double ni = twoCos * wi1 - wi0;
                    wr0 = wr1;
                    wi0 = wi1;
                    wr1 = nr;
                    wi1 = ni;
                }
            }
        }
        gSpectrumBlock[channel].store(blocks);
    }
    const int32_t bins = n / 2 + 1;
    const double firstValue = std::floor(static_cast<double>(lowHz) * bins / hz);
    const double endValue = std::floor(static_cast<double>(highHz) * bins / hz);
    // The negated comparisons also catch NaN, which must not reach the casts to int32_t below.
    if (!(firstValue < bins) || !(endValue > 0.0)) {
        return 0.0f;
    }
    int32_t end = endValue > bins ? bins : static_cast<int32_t>(endValue);
    int32_t first = firstValue < 0.0 ? 0 : static_cast<int32_t>(firstValue);
    int32_t count = end - first;
    // A range narrower than one bin still reads one, so the division by count is never by zero.
    if (count < 1) {
        count = 1;
        if (end == bins) {
            first = n / 2;
        }
    }
    double sum = 0.0;
    for (int32_t i = first; i < first + count && i < n; ++i) {
        sum += std::sqrt(static_cast<double>(re[i]) * re[i] + static_cast<double>(im[i]) * im[i]);
    }
    // sum / count is the mean magnitude of the bins read. If 0.01 is left after dividing by bins,
    // the result is 0.2; it is not capped at 1.
    return static_cast<float>(2.0 * std::sqrt(sum / count / bins));
}
