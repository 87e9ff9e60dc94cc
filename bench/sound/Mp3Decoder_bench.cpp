// Mp3Decoder::read of MPEG audio beside libmpg123 decoding the same bytes; the rate counter is
// seconds of audio per second. The streams: the game's level music as the game data tool makes it
// (96 kbit/s joint stereo), and 60 s of tones in noise encoded by libmp3lame as 44.1 kHz mono at
// 64 kbit/s, 44.1 kHz joint stereo at 128 kbit/s, 44.1 kHz joint stereo at a variable rate and
// 22.05 kHz mono at 32 kbit/s. Each stream is made once, on first use.
#include "sound/Mp3Decoder.h"

#include "support/dosio.h"
#include "tools/gamedata/musicEncoder.h"
#include "tools/gamedata/musicTracks.h"
#include "wincore/wasyncio.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 60.0;

struct SStream {
    std::string path;
    int32_t rate = 0;
    int32_t channels = 0;
};

enum EStream : int32_t { kGameMusic, kMono, kJointStereo, kVariableRate, kLowRateMono, kStreamCount };

// bitRate 0: variable rate.
std::string encodeTones(const int32_t rate, const int32_t channels, const int32_t bitRate) {
    const int32_t frames = static_cast<int32_t>(rate * kSeconds);
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    uint32_t noise = 1;
    for (int32_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        for (int32_t ch = 0; ch < channels; ++ch) {
            const double tone = std::sin(2 * 3.14159265358979 * (220.0 * (ch + 1) + 30.0 * std::sin(t)) * t);
            pcm[static_cast<size_t>(i * channels + ch)] =
                static_cast<int16_t>(12000.0 * tone + static_cast<double>(noise >> 20) - 2048.0);
        }
    }
    lame_global_flags* const flags = lame_init();
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, rate);
    lame_set_out_samplerate(flags, rate);
    lame_set_mode(flags, channels == 1 ? MONO : JOINT_STEREO);
    if (bitRate == 0) {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_quality(flags, 2.0f);
    } else {
        lame_set_brate(flags, bitRate);
    }
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_init_params(flags);
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200);
    int32_t written = channels == 2 ? lame_encode_buffer_interleaved(flags, pcm.data(), frames, out.data(),
                                                                     static_cast<int>(out.size()))
                                    : lame_encode_buffer(flags, pcm.data(), pcm.data(), frames, out.data(),
                                                         static_cast<int>(out.size()));
    written += lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
    lame_close(flags);
    return {reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written)};
}

std::string encodeGameMusic() {
    const double firstBeat = static_cast<double>(kMpegStartDelay + kMpegBreathFrames) / kMpegRate;
    SLoopBuffer loop = renderMusicPiece("level", musicPieceFrames("level", false), firstBeat);
    shapeLoopForMpeg(loop);
    std::string error;
    std::string bytes = encodeMpegLoop(loop, 96, error);
    if (bytes.empty()) {
        std::fprintf(stderr, "Mp3Decoder_bench: the game's music does not encode: %s\n", error.c_str());
        std::exit(1);
    }
    return bytes;
}

SStream makeStream(const EStream which) {
    SStream stream;
    std::string bytes;
    switch (which) {
    case kGameMusic:
        bytes = encodeGameMusic();
        stream.rate = kMpegRate;
        stream.channels = 2;
        break;
    case kMono:
        bytes = encodeTones(44100, 1, 64);
        stream.rate = 44100;
        stream.channels = 1;
        break;
    case kJointStereo:
        bytes = encodeTones(44100, 2, 128);
        stream.rate = 44100;
        stream.channels = 2;
        break;
    case kVariableRate:
        bytes = encodeTones(44100, 2, 0);
        stream.rate = 44100;
        stream.channels = 2;
        break;
    default:
        bytes = encodeTones(22050, 1, 32);
        stream.rate = 22050;
        stream.channels = 1;
        break;
    }
    stream.path = (std::filesystem::temp_directory_path() /
                   ("vyx_mp3_bench_" + std::to_string(getpid()) + "_" + std::to_string(which) + ".mp3"))
                      .string();
    std::ofstream(stream.path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return stream;
}

const SStream& stream(const int32_t which) {
    static SStream streams[kStreamCount];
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
        streams[which] = makeStream(static_cast<EStream>(which));
    }
    return streams[which];
}

void streamArgs(benchmark::internal::Benchmark* const bench) {
    bench->ArgName("stream");
    for (int32_t which = 0; which < kStreamCount; ++which) {
        bench->Arg(which);
    }
}

void BM_Mp3DecoderRead(benchmark::State& state) {
    const SStream& s = stream(static_cast<int32_t>(state.range(0)));
    initAsyncIO();
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", s.path.c_str());
    getHostFileInfo(s.path.c_str(), &info);
    auto decoder = std::make_unique<Mp3Decoder>();
    decoder->init();
    std::vector<int16_t> buffer(4096 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        decoder->openFileInfo(info, true);
        for (;;) {
            const int32_t got = decoder->read(buffer.data(), 4096, false);
            if (got <= 0) {
                break;
            }
            frames += got;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    decoder->close();
    killAsyncIO();
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / s.rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mp3DecoderRead)->Apply(streamArgs)->Unit(benchmark::kMillisecond);

void BM_Mpg123Read(benchmark::State& state) {
    const SStream& s = stream(static_cast<int32_t>(state.range(0)));
    mpg123_init();
    int error = 0;
    mpg123_handle* const handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, s.rate, s.channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<unsigned char> buffer(4096 * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        mpg123_open(handle, s.path.c_str());
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            frames += static_cast<int64_t>(done / 2 / static_cast<size_t>(s.channels));
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(handle);
        benchmark::DoNotOptimize(buffer.data());
    }
    mpg123_delete(handle);
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(frames) / s.rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpg123Read)->Apply(streamArgs)->Unit(benchmark::kMillisecond);

}  // namespace
