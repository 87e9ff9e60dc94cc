// How long after its start a sound is heard, on SDL's disk audio driver at the game's output
// format (44.1 kHz, 16 bits, stereo) and mixing level (1: the device mixes voices; 2: it also
// places them; 0: the engine's own mix, for comparison). The main thread polls sound 60 times a
// second as the game's message pump does, and a watcher notes when each stretch of the output file
// was written: a sample is out when the driver wrote its stretch, plus its place in the stretch.
// The manual time of an iteration is that latency; "gaps" counts silences of 5 ms or more inside
// a sound that plays on (underruns).
//  - Effect: a resident looping tone started by name.
//  - Music: a streamed MPEG audio loop started as the level music is, its stream read afresh.
#include "sound/Mp3Decoder.h"
#include "sound/sndmain.h"
#include "wincore/wasyncio.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kRate = 44100;
constexpr int32_t kFrameBytes = 4;
constexpr int16_t kToneValue = 8000;
// A sample this loud or louder is heard.
constexpr int32_t kAudible = 500;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kMusicChannel = 1;

void quiet(const char*) {
}

// The MPEG audio loop: 8 s of a tone with a slow vibrato, as libmp3lame encodes it; longer than
// the 4-second ring of a continuous stream, as level music is.
std::string encodeMusic() {
    const int32_t frames = 8 * kRate;
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = 9000.0 * std::sin(2 * 3.14159265358979 * (330.0 + 20.0 * std::sin(3.0 * t)) * t);
        pcm[static_cast<size_t>(i) * 2] = static_cast<int16_t>(v);
        pcm[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(v);
    }
    lame_global_flags* const flags = lame_init();
    lame_set_num_channels(flags, 2);
    lame_set_in_samplerate(flags, kRate);
    lame_set_out_samplerate(flags, kRate);
    lame_set_mode(flags, JOINT_STEREO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, 128);
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_init_params(flags);
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
    int written = lame_encode_buffer_interleaved(flags, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    if (written >= 0) {
        const int tail = lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
        written = tail >= 0 ? written + tail : -1;
    }
    lame_close(flags);
    return written > 0 ? std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written))
                       : std::string();
}

// Notes (time, size) of the output file as the driver writes it.
class COutputWatcher {
public:
    explicit COutputWatcher(std::string path) : mPath(std::move(path)) {
        mThread = std::thread([this] {
            while (!mStop.load()) {
                std::error_code error;
                const auto size = static_cast<int64_t>(std::filesystem::file_size(mPath, error));
                if (!error) {
                    std::lock_guard<std::mutex> hold(mLock);
                    if (mWrites.empty() || mWrites.back().size != size) {
                        mWrites.push_back({Clock::now(), mLastSize, size});
                    }
                    mLastSize = size;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(250));
            }
        });
    }
    ~COutputWatcher() {
        mStop.store(true);
        mThread.join();
    }
    COutputWatcher(const COutputWatcher&) = delete;
    COutputWatcher& operator=(const COutputWatcher&) = delete;

    int64_t size() {
        std::lock_guard<std::mutex> hold(mLock);
        return mLastSize;
    }
    // When the byte at the offset was written, as the time its stretch went out plus its place in
    // the stretch; false while it is not written.
    bool outTime(const int64_t offset, Clock::time_point* when) {
        std::lock_guard<std::mutex> hold(mLock);
        for (const SWrite& w : mWrites) {
            if (w.size > offset && w.from <= offset) {
                const double into = static_cast<double>((offset - w.from) / kFrameBytes) / kRate;
                *when = w.time + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(into));
                return true;
            }
        }
        return false;
    }
    std::vector<int16_t> read(const int64_t from, const int64_t to) const {
        std::ifstream in(mPath, std::ios::binary);
        in.seekg(from);
        std::vector<int16_t> values(static_cast<size_t>(std::max<int64_t>(to - from, 0) / 2));
        in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * 2));
        values.resize(static_cast<size_t>(in.gcount() / 2));
        return values;
    }

private:
    struct SWrite {
        Clock::time_point time;
        int64_t from;
        int64_t size;
    };
    std::string mPath;
    std::mutex mLock;
    std::vector<SWrite> mWrites;
    int64_t mLastSize = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The engine on the disk driver at one mixing level, in a folder of its own with the music.
class CDiskSound {
public:
    explicit CDiskSound(const int32_t level) {
        char pattern[] = "/tmp/vyx_latency_XXXXXX";
        const char* const made = mkdtemp(pattern);
        mFolder = made != nullptr ? made : "";
        mOutput = mFolder + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mOutput.c_str(), 1);
        mPrevious = std::filesystem::current_path();
        std::filesystem::create_directories(mFolder + "/sound");
        std::filesystem::current_path(mFolder);
        const std::string music = encodeMusic();
        std::ofstream(mFolder + "/sound/music.mp3", std::ios::binary) << music;
        initAsyncIO();
        setSoundLogSink(quiet);
        setSoundMute(0);
        closeSoundDevice();
        initSound();
        setSampleMemoryBudget(8 << 20, 8 << 20);
        mMusicFrames = musicFrames();
        char table[256];
        std::snprintf(table, sizeof(table),
                      "1\n1\n\"music\"\n2 , 16 , 2 , %d , %d , 1 , 2 , -1, 1000\n20 , 5 , 10000\n", kRate,
                      mMusicFrames);
        std::ofstream(mFolder + "/sound/samplelist.txt", std::ios::binary) << table;
        loadSampleTable("samplelist.txt");
        enableHwSoundMixing(level);
        mOpen = openSoundDevice() == 1 && setSoundOutputMode(16, 2, kRate) == 1 && startSoundOutput() == 1;
        SampleInfo tone;
        std::snprintf(tone.name, sizeof(tone.name), "tone");
        tone.type = 1;
        tone.bits = 16;
        tone.channels = 1;
        tone.rate = kRate;
        tone.length = kRate / 5;
        mOpen = mOpen && createUserSample(tone) == 1;
        if (mOpen) {
            int16_t* const data = reinterpret_cast<int16_t*>(lockSample("tone", 0, tone.length));
            std::fill(data, data + tone.length, kToneValue);
            unlockSample("tone");
        }
        mWatcher = std::make_unique<COutputWatcher>(mOutput);
    }
    ~CDiskSound() {
        mWatcher.reset();
        shutdownSound();
        enableHwSoundMixing(1);
        setSoundLogSink(nullptr);
        killAsyncIO();
        std::filesystem::current_path(mPrevious);
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    CDiskSound(const CDiskSound&) = delete;
    CDiskSound& operator=(const CDiskSound&) = delete;

    bool isOpen() const { return mOpen; }

    // Starts the sound, polls as the game does until it is heard and for a while after, stops it
    // and lets the output fall silent. The seconds until it was heard (-1 never) and its gaps.
    double play(const bool music, int32_t* gaps) {
        const int64_t before = mWatcher->size();
        const Clock::time_point start = Clock::now();
        uint32_t handle = 0;
        if (music) {
            pushSfxOptions();
            setNextSfxChannel(kMusicChannel);
            handle = startSfxNonSpatialized("music");
            popSfxOptions();
        } else {
            assignNextSfxFlags(SFX_NON_SPATIALIZED | SFX_LOOP);
            handle = startSfx("tone");
            assignNextSfxFlags(0);
        }
        runFrames(1.2);
        const int64_t heardTo = mWatcher->size();
        killSfx(handle);
        runFrames(0.8);
        const std::vector<int16_t> out = mWatcher->read(before, heardTo);
        size_t first = 0;
        while (first < out.size() && std::abs(static_cast<int32_t>(out[first])) < kAudible) {
            ++first;
        }
        *gaps = countGaps(out, first);
        Clock::time_point heard;
        if (first >= out.size() || !mWatcher->outTime(before + static_cast<int64_t>(first) * 2, &heard)) {
            return -1.0;
        }
        // The music's own lead-in before its first audible sample is not the engine's.
        const double own = music ? static_cast<double>(mMusicLeadIn) / kRate : 0.0;
        return std::chrono::duration<double>(heard - start).count() - own;
    }

private:
    void runFrames(const double seconds) {
        const Clock::time_point end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        Clock::time_point next = Clock::now();
        while (Clock::now() < end) {
            pollSound();
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
            std::this_thread::sleep_until(next);
        }
    }

    // Silent runs of 5 ms or more after the first audible sample, up to the last audible one.
    static int32_t countGaps(const std::vector<int16_t>& out, const size_t first) {
        size_t last = out.size();
        while (last > first && std::abs(static_cast<int32_t>(out[last - 1])) < kAudible) {
            --last;
        }
        int32_t gaps = 0;
        size_t run = 0;
        for (size_t i = first; i < last; ++i) {
            if (out[i] == 0) {
                if (++run == static_cast<size_t>(kRate / 200 * 2)) {
                    ++gaps;
                }
            } else {
                run = 0;
            }
        }
        return gaps;
    }

    // The decoded length of the music, and its frames before the first audible one.
    int32_t musicFrames() {
        Mp3Decoder decoder;
        decoder.init();
        if (!decoder.open("sound\\music.mp3", true)) {
            return 0;
        }
        std::vector<int16_t> block(4096 * 2);
        int32_t frames = 0;
        mMusicLeadIn = -1;
        for (int32_t got = decoder.read(block.data(), 4096, false); got > 0;
             got = decoder.read(block.data(), 4096, false)) {
            for (int32_t i = 0; i < got && mMusicLeadIn < 0; ++i) {
                if (std::abs(static_cast<int32_t>(block[static_cast<size_t>(i) * 2])) >= kAudible) {
                    mMusicLeadIn = frames + i;
                }
            }
            frames += got;
        }
        decoder.close();
        return frames;
    }

    std::string mFolder;
    std::string mOutput;
    std::filesystem::path mPrevious;
    std::unique_ptr<COutputWatcher> mWatcher;
    int32_t mMusicFrames = 0;
    int32_t mMusicLeadIn = 0;
    bool mOpen = false;
};

// One sound per iteration at each mixing level; the counters are the mean, the slowest and the
// gaps over the iterations.
void measure(benchmark::State& state, const bool music) {
    const int32_t level = static_cast<int32_t>(state.range(0));
    CDiskSound sound(level);
    if (!sound.isOpen()) {
        state.SkipWithError("the disk audio driver did not open");
        return;
    }
    double total = 0.0;
    double slowest = 0.0;
    int32_t count = 0;
    int32_t gaps = 0;
    for (auto _ : state) {
        int32_t found = 0;
        const double seconds = sound.play(music, &found);
        if (seconds < 0.0) {
            state.SkipWithError("the sound was never heard");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        slowest = std::max(slowest, seconds);
        gaps += found;
        ++count;
    }
    state.counters["mean_ms"] = count > 0 ? 1000.0 * total / count : 0.0;
    state.counters["max_ms"] = 1000.0 * slowest;
    state.counters["gaps"] = gaps;
}

void BM_EffectLatency(benchmark::State& state) {
    measure(state, false);
}
BENCHMARK(BM_EffectLatency)->Arg(1)->Arg(2)->Arg(0)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MusicLatency(benchmark::State& state) {
    measure(state, true);
}
BENCHMARK(BM_MusicLatency)->Arg(1)->Arg(2)->Arg(0)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
