// One second of software mixing: N placed sounds of 16-bit (or 8-bit) mono at 22050 Hz into 16-bit
// stereo at 44100 Hz, beside a plain loop summing N int16 arrays with two gains into floats.
#include "sound/sndmain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Here pollSfx mixes straight into a buffer owned by the benchmark, with no sound device set.
// setUpMix resets the global engine state, makes one sample of the requested width and starts the
// looping sounds; mixSecond then times one second of output per iteration and takes the sounds and
// mix buffers down again. The 16-bit and 8-bit benchmarks differ only in the width they pass, and
// BM_PlainSum does comparable arithmetic without the engine.
constexpr int32_t kOutRate = 44100;
constexpr int32_t kBlock = 1024;

void quiet(const char*) {
}

void setUpMix(const int32_t sounds, const int32_t bits) {
    setSoundLogSink(quiet);
    setSoundDevice(nullptr);
    setSoundOutputActive(0);
    resetSampleCache();
    setSampleMemoryBudget(0x4000000, 0x4000000);
    setSoundOutputMode(16, 2, kOutRate);
    allocMixBuffers(kBlock, 4);
    // The block length matches the size the mix buffers were just allocated with; change the two
    // together, through kBlock.
    soundEngine().mixBlockLength = kBlock;
    setSoundOutputActive(1);
    SampleInfo info;
    std::snprintf(info.name, sizeof(info.name), "bench%d", bits);
    info.type = 1;
    info.bits = bits;
    info.channels = 1;
    info.rate = 22050;
    info.length = 22050;
    createUserSample(info);
    uint8_t* const data = lockSample(info.name, 0, info.length);
    // The byte count follows the sample width: 22050 frames take 44100 bytes at 16 bits and 22050
    // bytes at 8.
    for (int32_t i = 0; i < info.length * bits / 8; ++i) {
        data[i] = static_cast<uint8_t>(i * 37);
    }
    unlockSample(info.name);
    assignNextSfxFlags(SFX_LOOP);
    for (int32_t i = 0; i < sounds; ++i) {
        // The sounds stand on a circle of radius 40, each 0.7 radians on from the last, so they
        // share a distance from the origin but differ in direction. Sound 0 is at (40, 0, 0).
        startSfxAtPos(info.name, std::cos(i * 0.7f) * 40.0f, 0.0f, std::sin(i * 0.7f) * 40.0f);
    }
    assignNextSfxFlags(0);
}

void mixSecond(benchmark::State& state, const int32_t bits) {
    const int32_t sounds = static_cast<int32_t>(state.range(0));
    setUpMix(sounds, bits);
    std::vector<int16_t> out(static_cast<size_t>(kOutRate) * 2);
    // One interleaved buffer is passed as two channel pointers, the second one int16 further on.
    // The final 4 given to pollSfx is the step in bytes between frames, so frame 3 has its left
    // value at byte 12 and its right value at byte 14.
    uint8_t* d[2] = {reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<uint8_t*>(out.data() + 1)};
    for (auto _ : state) {
        lockSound();
        pollSfx(d, 16, 2, kOutRate, kOutRate, 4);
        unlockSound();
        benchmark::DoNotOptimize(out.data());
    }
    // The sounds are stopped before the buffers they are mixed through are freed.
    killAllSfx();
    freeMixBuffers();
    setSoundOutputActive(0);
}

void BM_PollSfx16(benchmark::State& state) {
    mixSecond(state, 16);
}
BENCHMARK(BM_PollSfx16)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_PollSfx8(benchmark::State& state) {
    mixSecond(state, 8);
}
BENCHMARK(BM_PollSfx8)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// The plain loop: each source frame used twice (22050 to 44100), two gains, floats, then int16.
void BM_PlainSum(benchmark::State& state) {
    const int32_t sounds = static_cast<int32_t>(state.range(0));
    std::vector<std::vector<int16_t>> sources(sounds, std::vector<int16_t>(22050));
    for (int32_t s = 0; s < sounds; ++s) {
        for (int32_t i = 0; i < 22050; ++i) {
            sources[s][i] = static_cast<int16_t>(i * 37 + s);
        }
    }
    std::vector<float> left(kOutRate);
    std::vector<float> right(kOutRate);
    std::vector<int16_t> out(static_cast<size_t>(kOutRate) * 2);
    for (auto _ : state) {
        // The sums start from zero in each iteration; otherwise the previous second would be added
        // in again.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        for (int32_t s = 0; s < sounds; ++s) {
            // Dividing by 32768 brings int16 input to the range of -1 to 1, which the clamp below
            // relies on.
            const float gl = 0.3f / 32768.0f;
            const float gr = 0.2f / 32768.0f;
            const int16_t* const src = sources[s].data();
            for (int32_t j = 0; j < kOutRate; ++j) {
                const float v = src[j >> 1];
                left[j] += v * gl;
                right[j] += v * gr;
            }
        }
        for (int32_t j = 0; j < kOutRate; ++j) {
            // Many sounds can add up to more than 1, so the sum is clamped before scaling and the
            // result stays within 32766 either way. A lone source value of 16384 gives 0.15 on the
            // left, which is written as 4915.
            out[j * 2] = static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, left[j])) * 32766.0f));
            out[j * 2 + 1] = static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, right[j])) * 32766.0f));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainSum)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
