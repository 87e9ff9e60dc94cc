#include "sound/Mp3Decoder.h"

#include "support/dosio.h"
#include "tests/common/TestFolder.h"
#include "wincore/wasyncio.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Test audio: a sweep, a tone with clicks (short blocks), noise and a stretch of silence.
std::vector<int16_t> makeSignal(const int32_t rate, const int32_t channels, const double seconds) {
    const int32_t frames = static_cast<int32_t>(rate * seconds);
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    uint32_t noise = 12345;
    double phase = 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * kPi * (100.0 + 4000.0 * t / seconds) / rate;
        noise = noise * 1664525u + 1013904223u;
        const double random = static_cast<double>(noise >> 8) / (1u << 24) - 0.5;
        const bool silent = t > seconds * 0.45 && t < seconds * 0.55;
        const bool click = (i % (rate / 3)) < 40;
        double left = 0.45 * std::sin(phase) + 0.05 * random;
        double right = 0.35 * std::sin(2 * kPi * 440.0 * t) + (click ? 0.6 * (i & 1 ? 1 : -1) : 0.0) + 0.03 * random;
        if (silent) {
            left = right = 0.0;
        }
        if (channels == 1) {
            pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(16000.0 * (left + right) * 0.6));
        } else {
            pcm[static_cast<size_t>(2 * i)] = static_cast<int16_t>(std::lrint(20000.0 * left));
            pcm[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(std::lrint(20000.0 * right));
        }
    }
    return pcm;
}

struct SLameCase {
    const char* name;
    int32_t rate;
    int32_t channels;
    MPEG_mode mode;
    int32_t bitRate;  // 0: variable
    bool crc;
};

std::string encodeLame(const std::vector<int16_t>& pcm, const SLameCase& c) {
    lame_global_flags* const flags = lame_init();
    lame_set_num_channels(flags, c.channels);
    lame_set_in_samplerate(flags, c.rate);
    lame_set_out_samplerate(flags, c.rate);
    lame_set_mode(flags, c.mode);
    if (c.bitRate == 0) {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_quality(flags, 4.0f);
    } else {
        lame_set_VBR(flags, vbr_off);
        lame_set_brate(flags, c.bitRate);
    }
    lame_set_error_protection(flags, c.crc ? 1 : 0);
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_set_quality(flags, 5);
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return {};
    }
    const int32_t frames = static_cast<int32_t>(pcm.size()) / c.channels;
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int32_t written = 0;
    if (c.channels == 2) {
        written = lame_encode_buffer_interleaved(flags, const_cast<short*>(pcm.data()), frames, out.data(),
                                                 static_cast<int>(out.size()));
    } else {
        written = lame_encode_buffer(flags, pcm.data(), pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    }
    if (written >= 0) {
        const int32_t tail =
            lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
        written = tail >= 0 ? written + tail : -1;
    }
    lame_close(flags);
    if (written < 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
}

// The reference decode: gapless trimming off, the stream's own rate and channels.
std::vector<int16_t> decodeReference(const std::string& path, const int32_t rate, const int32_t channels) {
    static const bool initialised = [] {
        mpg123_init();
        return true;
    }();
    (void)initialised;
    int error = 0;
    mpg123_handle* const handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> pcm;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(65536);
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const auto* const samples = reinterpret_cast<const int16_t*>(buffer.data());
            pcm.insert(pcm.end(), samples, samples + done / 2);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return pcm;
}

SFileInfo hostFile(const std::string& hostPath) {
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", hostPath.c_str());
    getHostFileInfo(hostPath.c_str(), &info);
    return info;
}

// Everything the decoder delivers through reads of the given size.
std::vector<int16_t> decodeAll(Mp3Decoder& decoder, const int32_t chunk = 4096) {
    std::vector<int16_t> pcm;
    std::vector<int16_t> buffer(static_cast<size_t>(chunk) * 2);
    for (;;) {
        const int32_t got = decoder.read(buffer.data(), chunk, false);
        if (got <= 0) {
            break;
        }
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * decoder.channels);
    }
    return pcm;
}

double psnr(const int16_t* a, const int16_t* b, const size_t count) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0.0) {
        return 200.0;
    }
    return 10.0 * std::log10(32767.0 * 32767.0 / (sum / static_cast<double>(count)));
}

// Same length, 60 dB over the stream and 45 dB in every block of 1152 frames.
void expectMatches(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, const int32_t channels) {
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(ours.size(), reference.size());
    EXPECT_GE(psnr(ours.data(), reference.data(), ours.size()), 60.0);
    const size_t block = 1152 * static_cast<size_t>(channels);
    double worst = 200.0;
    size_t worstAt = 0;
    for (size_t start = 0; start < ours.size(); start += block) {
        const size_t count = std::min(block, ours.size() - start);
        const double value = psnr(ours.data() + start, reference.data() + start, count);
        if (value < worst) {
            worst = value;
            worstAt = start / block;
        }
    }
    EXPECT_GE(worst, 45.0) << "block " << worstAt;
}

class Mp3DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { initAsyncIO(); }
    void TearDown() override { killAsyncIO(); }

    std::string write(const std::string& name, const std::string& bytes) const { return mFolder.write(name, bytes); }

    std::unique_ptr<Mp3Decoder> openDecoder(const std::string& hostPath, const bool probe) const {
        auto decoder = std::make_unique<Mp3Decoder>();
        decoder->init();
        if (!decoder->openFileInfo(hostFile(hostPath), probe)) {
            return nullptr;
        }
        return decoder;
    }

    TestFolder mFolder;
};

const SLameCase kLameCases[] = {
    {"JointStereo44k128", 44100, 2, JOINT_STEREO, 128, false},
    {"Stereo44k192Crc", 44100, 2, STEREO, 192, true},
    {"Stereo48k320", 48000, 2, STEREO, 320, false},
    {"Mono48k64", 48000, 1, MONO, 64, false},
    {"JointStereo32kVbr", 32000, 2, JOINT_STEREO, 0, false},
    {"JointStereo22kCrc", 22050, 2, JOINT_STEREO, 64, true},
    {"Mono24kVbr", 24000, 1, MONO, 0, false},
    {"Stereo16k48", 16000, 2, STEREO, 48, false},
    {"Mono16k24Crc", 16000, 1, MONO, 24, true},
};

class Mp3LameTest : public Mp3DecoderTest, public ::testing::WithParamInterface<SLameCase> {};

TEST_P(Mp3LameTest, DecodesLikeTheReference) {
    const SLameCase& c = GetParam();
    const std::string bytes = encodeLame(makeSignal(c.rate, c.channels, 2.5), c);
    ASSERT_GT(bytes.size(), 1000u);
    ASSERT_NE(bytes.compare(0, 3, "ID3"), 0);
    const std::string path = write("stream.mp3", bytes);
    auto decoder = openDecoder(path, true);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->sampleRate, c.rate);
    EXPECT_EQ(decoder->channels, c.channels);
    const std::vector<int16_t> ours = decodeAll(*decoder);
    decoder->close();
    expectMatches(ours, decodeReference(path, c.rate, c.channels), c.channels);
}

INSTANTIATE_TEST_SUITE_P(Streams, Mp3LameTest, ::testing::ValuesIn(kLameCases),
                         [](const ::testing::TestParamInfo<SLameCase>& info) { return std::string(info.param.name); });

}  // namespace
