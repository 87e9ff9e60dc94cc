// Mp3Decoder::read of 60 s of MPEG audio (44.1 kHz stereo at 128 kbit/s, 22.05 kHz mono at
// 32 kbit/s), beside libmpg123 decoding the same bytes; the rate counter is seconds of audio per
// second. The streams are encoded once by libmp3lame.
#include "sound/Mp3Decoder.h"

#include "support/dosio.h"
#include "wincore/wasyncio.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 60.0;

struct SStream {
    std::string path;
    std::string bytes;
    int32_t rate = 0;
    int32_t channels = 0;
};

SStream makeStream(const int32_t rate, const int32_t channels, const int32_t bitRate) {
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
    lame_set_brate(flags, bitRate);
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
    SStream stream;
    stream.bytes.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
    stream.rate = rate;
    stream.channels = channels;
    stream.path = (std::filesystem::temp_directory_path() /
                   ("vyx_mp3_bench_" + std::to_string(getpid()) + "_" + std::to_string(rate) + ".mp3"))
                      .string();
    std::ofstream(stream.path, std::ios::binary).write(stream.bytes.data(), static_cast<std::streamsize>(written));
    return stream;
}

const SStream& stream(const int32_t which) {
    static const SStream streams[2] = {makeStream(44100, 2, 128), makeStream(22050, 1, 32)};
    static const bool cleanup = [] {
        std::atexit([] {
            std::filesystem::remove(streams[0].path);
            std::filesystem::remove(streams[1].path);
        });
        return true;
    }();
    (void)cleanup;
    return streams[which];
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
BENCHMARK(BM_Mp3DecoderRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Mpg123Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
