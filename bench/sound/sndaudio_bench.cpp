// One second of the audio device mixing 30 voices itself (16-bit mono at 22050 Hz into 16-bit stereo
// at 44100 Hz), at level 1 (volume and pan pushed by the engine) and level 2 (placed by the
// device), beside a plain loop summing 30 int16 arrays with two gains.
#include "platform/audio.h"
#include "sound/sndmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The timed work is mixAudioDeviceVoices called directly under the sound lock, one second of
// output per iteration, after setUpVoices has opened a device on a null output and started looping
// voices that share one sample. Engine settings are global, so the set-up first closes the device
// and resets the sample cache, and BM_DeviceVoices puts the output and the mixing level back after
// its loop. BM_PlainSum30 uses no engine state and gives a yardstick for the same amount of audio.
constexpr int32_t kOutRate = 44100;
constexpr int32_t kVoices = 30;

void quiet(const char*) {
}

plat::audio::NullOutput gNull;

bool setUpVoices(const int32_t level) {
    setSoundLogSink(quiet);
    closeSoundDevice();
    resetSampleCache();
    setSoundDeviceProvider(nullptr);
    setAudioDeviceOutput(&gNull);
    enableHwSoundMixing(level);
    if (openSoundDevice() == 0 || setSoundOutputMode(16, 2, kOutRate) == 0 || startSoundOutput() == 0) {
        return false;
    }
    // With the sound thread stopped, the benchmark's own calls drive the engine, which is why
    // pollSound is called by hand once the voices are started.
    killSoundThread();
    SampleInfo info;
    std::snprintf(info.name, sizeof(info.name), "voice");
    info.type = 1;
    info.bits = 16;
    info.channels = 1;
    info.rate = 22050;
    info.length = 22050;
    if (createUserSample(info) == 0) {
        return false;
    }
    uint8_t* const data = lockSample(info.name, 0, info.length);
    // The length counts sample frames, so 22050 frames of 16-bit mono take 44100 bytes, filled
    // here one byte at a time.
    for (int32_t i = 0; i < info.length * 2; ++i) {
        data[i] = static_cast<uint8_t>(i * 37);
    }
    unlockSample(info.name);
    // Set once for all the starts below and cleared after them. The sample lasts one second, so
    // voices that did not loop would run out as the iterations go on.
    assignNextSfxFlags(SFX_LOOP);
    for (int32_t i = 0; i < kVoices; ++i) {
        startSfxAtPos(info.name, std::cos(i * 0.7f) * 40.0f, 0.0f, std::sin(i * 0.7f) * 40.0f);
    }
    assignNextSfxFlags(0);
    pollSound();
    // Missing voices would make the mix look cheaper than it is, so any count other than 30 fails
    // the set-up.
    return getNumActiveSfx() == kVoices;
}

void BM_DeviceVoices(benchmark::State& state) {
    if (!setUpVoices(static_cast<int32_t>(state.range(0)))) {
        state.SkipWithError("the voices did not start");
        return;
    }
    std::vector<int16_t> out(static_cast<size_t>(kOutRate) * 2);
    for (auto _ : state) {
        lockSound();
        mixAudioDeviceVoices(reinterpret_cast<uint8_t*>(out.data()), kOutRate, 16, 2, kOutRate);
        unlockSound();
        benchmark::DoNotOptimize(out.data());
    }
    stopSoundOutput();
    closeSoundDevice();
    setAudioDeviceOutput(nullptr);
    enableHwSoundMixing(1);
}
BENCHMARK(BM_DeviceVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The plain loop: each source frame used twice (22050 to 44100), two gains, floats, then int16.
void BM_PlainSum30(benchmark::State& state) {
    std::vector<std::vector<int16_t>> sources(kVoices, std::vector<int16_t>(22050));
    for (int32_t s = 0; s < kVoices; ++s) {
        for (int32_t i = 0; i < 22050; ++i) {
            sources[s][i] = static_cast<int16_t>(i * 37 + s);
        }
    }
    std::vector<float> left(kOutRate);
    std::vector<float> right(kOutRate);
    std::vector<int16_t> out(static_cast<size_t>(kOutRate) * 2);
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        for (int32_t s = 0; s < kVoices; ++s) {
            const float gl = 0.3f;
            const float gr = 0.2f;
            const int16_t* const src = sources[s].data();
            for (int32_t j = 0; j < kOutRate; ++j) {
                // Output frames 44098 and 44099 both read source frame 22049, the last one, so the
                // index stays inside the array.
                const float v = src[j >> 1];
                left[j] += v * gl;
                right[j] += v * gr;
            }
        }
        for (int32_t j = 0; j < kOutRate; ++j) {
            // Thirty full-scale sources at gain 0.3 could add up to about 294,900, far beyond
            // int16, so the sum is clamped before it is rounded and narrowed.
            out[j * 2] = static_cast<int16_t>(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, left[j]))));
            out[j * 2 + 1] = static_cast<int16_t>(std::lround(std::fmax(-32768.0f, std::fmin(32767.0f, right[j]))));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainSum30)->Unit(benchmark::kMillisecond);

}  // namespace
