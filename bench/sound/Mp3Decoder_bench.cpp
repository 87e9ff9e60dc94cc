// Mp3Decoder::read of MPEG audio beside libmpg123 decoding the same bytes; the rate counter is
// seconds of audio per second. The streams (tools/mp3/mp3streams.h): the game's level music as the
// game data tool makes it, a minute of signal encoded by libmp3lame at several rates, channel
// modes and bit rates, and two Layer III writer streams with intensity stereo. Each stream is made
// once, on first use. BM_Mp3DecoderVsMpg123 decodes each stream with both in turn, every
// iteration, so that the load of the machine weighs on both alike, and gives the median over the
// iterations of the decoder's time over libmpg123's as time_ratio.
#include "sound/Mp3Decoder.h"

#include "support/dosio.h"
#include "tools/mp3/mp3streams.h"
#include "wincore/wasyncio.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SStream {
    std::string path;
    std::string name;
    int32_t rate = 0;
    int32_t channels = 0;
};

SStream makeStream(const int32_t which) {
    const SMp3MeasuredStream made = makeMp3MeasuredStream(static_cast<EMp3MeasuredStream>(which));
    if (made.bytes.empty()) {
        std::fprintf(stderr, "Mp3Decoder_bench: stream %s cannot be made\n", made.name.c_str());
        std::exit(1);
    }
    SStream stream;
    stream.name = made.name;
    stream.rate = made.rate;
    stream.channels = made.channels;
    stream.path = (std::filesystem::temp_directory_path() /
                   ("vyx_mp3_bench_" + std::to_string(getpid()) + "_" + std::to_string(which) + ".mp3"))
                      .string();
    std::ofstream(stream.path, std::ios::binary)
        .write(made.bytes.data(), static_cast<std::streamsize>(made.bytes.size()));
    return stream;
}

const SStream& stream(const int32_t which) {
    static SStream streams[kMp3MeasuredStreamCount];
    static const bool cleanup = [] {
        std::atexit([] {
            for (const SStream& s : streams) {
                if (!s.path.empty()) {
                    std::filesystem::remove(s.path);
                }
            }
        });
        return true;
    }();
    (void)cleanup;
    if (streams[which].path.empty()) {
        streams[which] = makeStream(which);
    }
    return streams[which];
}

void streamArgs(benchmark::internal::Benchmark* const bench) {
    bench->ArgName("stream");
    for (int32_t which = 0; which < kMp3MeasuredStreamCount; ++which) {
        bench->Arg(which);
    }
}

// The decoder over the whole stream, opened anew; the sample frames it gave.
class CDecoderRun {
public:
    explicit CDecoderRun(const SStream& s) : mDecoder(std::make_unique<Mp3Decoder>()), mBuffer(4096 * 2) {
        std::snprintf(mInfo.path, sizeof(mInfo.path), "%s", s.path.c_str());
        getHostFileInfo(s.path.c_str(), &mInfo);
        mDecoder->init();
    }
    ~CDecoderRun() { mDecoder->close(); }
    CDecoderRun(const CDecoderRun&) = delete;
    CDecoderRun& operator=(const CDecoderRun&) = delete;

    int64_t run() {
        int64_t frames = 0;
        mDecoder->openFileInfo(mInfo, true);
        for (;;) {
            const int32_t got = mDecoder->read(mBuffer.data(), 4096, false);
            if (got <= 0) {
                break;
            }
            frames += got;
        }
        benchmark::DoNotOptimize(mBuffer.data());
        return frames;
    }

private:
    SFileInfo mInfo;
    std::unique_ptr<Mp3Decoder> mDecoder;
    std::vector<int16_t> mBuffer;
};

// libmpg123 over the whole stream at its own rate and channels, gapless trimming off.
class CMpg123Run {
public:
    explicit CMpg123Run(const SStream& s) : mPath(s.path), mChannels(s.channels), mBuffer(4096 * 4) {
        mpg123_init();
        int error = 0;
        mHandle = mpg123_new(nullptr, &error);
        mpg123_param(mHandle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
        mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(mHandle);
        mpg123_format(mHandle, s.rate, s.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    ~CMpg123Run() { mpg123_delete(mHandle); }
    CMpg123Run(const CMpg123Run&) = delete;
    CMpg123Run& operator=(const CMpg123Run&) = delete;

    int64_t run() {
        int64_t frames = 0;
        mpg123_open(mHandle, mPath.c_str());
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(mHandle, mBuffer.data(), mBuffer.size(), &done);
            frames += static_cast<int64_t>(done / 2 / static_cast<size_t>(mChannels));
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(mHandle);
        benchmark::DoNotOptimize(mBuffer.data());
        return frames;
    }

private:
    std::string mPath;
    int32_t mChannels = 0;
    mpg123_handle* mHandle = nullptr;
    std::vector<unsigned char> mBuffer;
};

void BM_Mp3DecoderRead(benchmark::State& state) {
    const SStream& s = stream(static_cast<int32_t>(state.range(0)));
    initAsyncIO();
    int64_t frames = 0;
    {
        CDecoderRun decoder(s);
        for (auto _ : state) {
            frames += decoder.run();
        }
    }
    killAsyncIO();
    state.SetLabel(s.name);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / s.rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mp3DecoderRead)->Apply(streamArgs)->Unit(benchmark::kMillisecond);

void BM_Mpg123Read(benchmark::State& state) {
    const SStream& s = stream(static_cast<int32_t>(state.range(0)));
    int64_t frames = 0;
    CMpg123Run reference(s);
    for (auto _ : state) {
        frames += reference.run();
    }
    state.SetLabel(s.name);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / s.rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpg123Read)->Apply(streamArgs)->Unit(benchmark::kMillisecond);

void BM_Mp3DecoderVsMpg123(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const SStream& s = stream(static_cast<int32_t>(state.range(0)));
    initAsyncIO();
    std::vector<double> ratios;
    {
        CDecoderRun decoder(s);
        CMpg123Run reference(s);
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            decoder.run();
            const Clock::time_point middle = Clock::now();
            reference.run();
            const double theirs = std::chrono::duration<double>(Clock::now() - middle).count();
            ratios.push_back(std::chrono::duration<double>(middle - start).count() / std::max(theirs, 1e-9));
        }
    }
    killAsyncIO();
    state.SetLabel(s.name);
    std::sort(ratios.begin(), ratios.end());
    const size_t count = ratios.size();
    state.counters["time_ratio"] =
        count == 0 ? 0.0 : count % 2 ? ratios[count / 2] : (ratios[count / 2 - 1] + ratios[count / 2]) / 2;
}
BENCHMARK(BM_Mp3DecoderVsMpg123)->Apply(streamArgs)->Unit(benchmark::kMillisecond);

}  // namespace
