// The MPEG audio decoder against the reference: seeking, small reads, rates and damaged input.
#include "sound/Mp3Decoder.h"

#include "sound/Mp3Tables.h"
#include "support/dosio.h"
#include "tests/common/TestFolder.h"
#include "tools/mp3/mp3streams.h"
#include "tools/mp3/mp3writer.h"
#include "wincore/wasyncio.h"

#include "Mpg123Reference.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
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
    // A fixed seed and unsigned arithmetic that wraps at 32 bits make the noise the same on each
    // run, so the encoders are fed identical input.
    uint32_t noise = 12345;
    double phase = 0.0;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Adding up the phase step by step lets the frequency glide from 100 Hz to 4100 Hz without
        // jumps.
        phase += 2 * kPi * (100.0 + 4000.0 * t / seconds) / rate;
        noise = noise * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, so the quotient lies in [0, 1) and the noise in
        // [-0.5, 0.5).
        const double random = static_cast<double>(noise >> 8) / (1u << 24) - 0.5;
        const bool silent = t > seconds * 0.45 && t < seconds * 0.55;
        // The first 40 samples of each third of a second carry a burst that changes sign from
        // sample to sample. It goes to the right channel only.
        const bool click = (i % (rate / 3)) < 40;
        double left = 0.45 * std::sin(phase) + 0.05 * random;
        double right = 0.35 * std::sin(2 * kPi * 440.0 * t) + (click ? 0.6 * (i & 1 ? 1 : -1) : 0.0) + 0.03 * random;
        if (silent) {
            left = right = 0.0;
        }
        // The factors keep the sum below full scale. Stereo right peaks at about 0.965 * 20000 =
        // 19300, and mono at about (0.475 + 0.965) * 0.6 * 16000 = 13824, so the narrowing to
        // int16_t cannot overflow.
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

// Returns the whole encoded stream, or an empty string if LAME refuses the settings or fails while
// encoding or flushing. Callers have to check for emptiness.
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
    // No information frame and no ID3 tag may come first: frameOffsets starts at byte 0, and an
    // extra leading frame would shift the frame numbers that tests count on.
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_set_quality(flags, 5);
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return {};
    }
    const int32_t frames = static_cast<int32_t>(pcm.size()) / c.channels;
    // LAME's worst case is 1.25 bytes per input sample plus 7200. The further 16384 bytes leave
    // room for the flush, which appends to the same buffer.
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int32_t written = 0;
    if (c.channels == 2) {
        written = lame_encode_buffer_interleaved(flags, const_cast<short*>(pcm.data()), frames, out.data(),
                                                 static_cast<int>(out.size()));
    } else {
        // The call wants two channel pointers; for a mono stream both name the same samples.
        written = lame_encode_buffer(flags, pcm.data(), pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    }
    if (written >= 0) {
        // The encoder holds back samples for its look-ahead, so without the flush the end of the
        // signal would be missing from the stream.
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

SFileInfo hostFile(const std::string& hostPath) {
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", hostPath.c_str());
    getHostFileInfo(hostPath.c_str(), &info);
    return info;
}

// Everything the decoder delivers through reads of the given size.
std::vector<int16_t> decodeAll(Mp3Decoder& decoder, const int32_t chunk = 4096) {
    std::vector<int16_t> pcm;
    // Sized for two channels whatever the stream has, since the channel count may still be unknown
    // before the first read of an unprobed decoder.
    std::vector<int16_t> buffer(static_cast<size_t>(chunk) * 2);
    for (;;) {
        const int32_t got = decoder.read(buffer.data(), chunk, false);
        // Zero ends the loop as well as a negative result, which suits blocking reads. A
        // non-blocking caller needs its own loop, because there zero means not ready yet.
        if (got <= 0) {
            break;
        }
        // The channel count is looked up after the read, when the first decoded frame has set it.
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * decoder.channels);
    }
    return pcm;
}

// Peak signal-to-noise ratio in dB against full scale. An RMS error of about 33 steps gives 60 dB,
// and one of about 184 steps gives 45 dB.
double psnr(const int16_t* a, const int16_t* b, const size_t count) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    // Identical data would divide by zero below, so it gets 200, a value above the thresholds used
    // here. An empty range ends up here too.
    if (sum == 0.0) {
        return 200.0;
    }
    return 10.0 * std::log10(32767.0 * 32767.0 / (sum / static_cast<double>(count)));
}

// Same length, 60 dB over the stream and 45 dB in every block of 1152 frames.
void expectMatches(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, const int32_t channels) {
    ASSERT_FALSE(reference.empty());
    // Equal sizes are a precondition of the comparisons below, which index both vectors by the
    // length of the first. A fatal assertion leaves only this helper, not the calling test.
    ASSERT_EQ(ours.size(), reference.size());
    EXPECT_GE(psnr(ours.data(), reference.data(), ours.size()), 60.0);
    // The average over a long stream can hide one ruined frame, so the worst block is judged
    // separately and its index reported. The last block may be shorter.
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

// Starts the asynchronous reader for each test and stops it afterwards. A test that stops it
// midway has to start it again before its decoder can finish a read. Decoders are closed in the
// test bodies, before TearDown runs.
class Mp3DecoderTest : public ::testing::Test {
protected:
    void SetUp() override { initAsyncIO(); }
    void TearDown() override { killAsyncIO(); }

    std::string write(const std::string& name, const std::string& bytes) const { return mFolder.write(name, bytes); }

    // Gives back null when the open is refused, which tests use as the expected result as well as
    // a failure. With probe set, the format is known on return; without it, the sample rate stays
    // 0 until a frame has been decoded.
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

// Covers the three MPEG-1 rates and the three lower ones, mono and stereo, constant and variable
// bit rate, with and without checksums. The field before the last is the bit rate, where 0 picks
// variable rate.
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
    // Guards the assumption that the stream starts with audio frames, which depends on the tag
    // settings in encodeLame.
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

// The case name becomes part of the test name, so it has to be unique within the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Streams, Mp3LameTest, ::testing::ValuesIn(kLameCases),
                         [](const ::testing::TestParamInfo<SLameCase>& info) { return std::string(info.param.name); });


// The two formats differ in what a frame holds: 1152 samples per channel here, 576 in the
// lower-rate mono case.
const SLameCase kStereoCase = {"JointStereo44k128", 44100, 2, JOINT_STEREO, 128, false};
const SLameCase kLsfMonoCase = {"Mono22k32", 22050, 1, MONO, 32, false};

std::string lameStream(const SLameCase& c, const double seconds = 2.5) {
    return encodeLame(makeSignal(c.rate, c.channels, seconds), c);
}

// Byte offsets of the frames of a stream that starts with a frame and has constant-size frames
// apart from padding.
std::vector<size_t> frameOffsets(const std::string& bytes) {
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const auto b = [&](const size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        // Eleven set bits mark a header. The walk ends at the first place without them, so a wrong
        // frame size would show up as a list that is too short.
        if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) {
            break;
        }
        // A cleared version bit means the lower sampling rates, which have their own bit-rate and
        // rate tables and half as many samples per frame.
        const bool lsf = (b(1) & 0x08) == 0;
        const int32_t bitRate = kMp3BitRates[lsf][2][b(2) >> 4];
        const int32_t rate = kMp3SampleRates[lsf][(b(2) >> 2) & 3];
        const int32_t padding = (b(2) >> 1) & 1;
        offsets.push_back(at);
        // The division truncates before padding is added. At 128 kbit/s and 44100 Hz, 144000 * 128
        // / 44100 gives 417 bytes, or 418 with padding; the lower-rate case gives 72000 * 32 /
        // 22050 = 104.
        at += static_cast<size_t>((lsf ? 72000 : 144000) * bitRate / rate + padding);
    }
    return offsets;
}

using Mp3StreamTest = Mp3DecoderTest;

TEST_F(Mp3StreamTest, SeekGivesTheContinuousDecodeFromThatFrame) {
    for (const SLameCase& c : {kStereoCase, kLsfMonoCase}) {
        const std::string path = write(std::string(c.name) + ".mp3", lameStream(c));
        auto decoder = openDecoder(path, true);
        ASSERT_NE(decoder, nullptr);
        const std::vector<int16_t> whole = decodeAll(*decoder);
        // The positions lie on and beside frame borders of both formats: 1152 and 2304 start a
        // frame, 2303 is the last sample before one, and 575 is the last sample of the first
        // 576-sample frame.
        for (const int32_t position : {1, 575, 1152, 2303, 2304, 3000, 4607, 20000, 50001}) {
            ASSERT_TRUE(decoder->seek(position)) << c.name << " " << position;
            // 1000 divides neither 576 nor 1152, so the reads after the seek keep crossing frame
            // borders and use the leftover samples.
            const std::vector<int16_t> rest = decodeAll(*decoder, 1000);
            // A seek must match sample for sample, not just closely, so state carried from earlier
            // frames has to be rebuilt before the target.
            const std::vector<int16_t> expected(whole.begin() + position * c.channels, whole.end());
            EXPECT_TRUE(rest == expected) << c.name << " from " << position;
        }
        // One sample past the decoded length is refused.
        EXPECT_FALSE(decoder->seek(static_cast<int32_t>(whole.size()) / c.channels + 1));
        decoder->close();
    }
}

TEST_F(Mp3StreamTest, SeekTo3000SkipsOneFrameAndKeepsTheRestOfTheThird) {
    auto decoder = openDecoder(write("s.mp3", lameStream(kStereoCase)), true);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->seek(3000));
    // 3000 = 2 * 1152 + 696, so the target lies in the third frame. Its first 696 samples are
    // passed over and 1152 - 696 = 456 stay for the next read; both leftover fields count samples
    // per channel.
    EXPECT_EQ(decoder->frameNumber, 3);
    EXPECT_EQ(decoder->leftoverCount, 456);
    EXPECT_EQ(decoder->leftoverPosition, 696);
    // Going back to the start must drop the leftovers, or the next read would begin with samples
    // from the third frame.
    ASSERT_TRUE(decoder->seek(0));
    EXPECT_EQ(decoder->leftoverCount, 0);
    EXPECT_EQ(decoder->frameNumber, 0);
    decoder->close();
}

TEST_F(Mp3StreamTest, SmallReadsKeepTheRestOfTheFrame) {
    auto decoder = openDecoder(write("s.mp3", lameStream(kStereoCase)), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> whole = decodeAll(*decoder);
    ASSERT_TRUE(decoder->seek(0));
    std::vector<int16_t> buffer(2400 * 2);
    // One frame is decoded for 100 samples, leaving 1152 - 100 = 1052.
    EXPECT_EQ(decoder->read(buffer.data(), 100, false), 100);
    EXPECT_EQ(decoder->leftoverCount, 1052);
    // Takes the 1052 leftovers, a whole frame of 1152 and 96 samples of the third. The offset is
    // 200 because the first read stored 100 stereo pairs.
    EXPECT_EQ(decoder->read(buffer.data() + 200, 2300, false), 2300);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 4800, whole.begin()));
    decoder->close();
}

TEST_F(Mp3StreamTest, CountsSamplesAndStaysAtTheStart) {
    auto decoder = openDecoder(write("s.mp3", lameStream(kLsfMonoCase)), true);
    ASSERT_NE(decoder, nullptr);
    const int32_t count = decoder->countSamples();
    // The stream is mono, so samples and PCM values are the same number, and whole frames make it
    // a multiple of 576.
    EXPECT_EQ(count % 576, 0);
    // A full decode after counting still gives all the samples, which shows that counting did not
    // move the read position.
    EXPECT_EQ(static_cast<int32_t>(decodeAll(*decoder).size()), count);
    decoder->close();
}

TEST_F(Mp3StreamTest, LowerRateFramesHold576Samples) {
    auto decoder = openDecoder(write("s.mp3", lameStream(kLsfMonoCase)), false);
    ASSERT_NE(decoder, nullptr);
    // Unprobed, the decoder has looked at no frame yet. The first decodeFrame call fills in the
    // format.
    EXPECT_EQ(decoder->sampleRate, 0);
    std::vector<int16_t> buffer(1152);
    EXPECT_EQ(decoder->decodeFrame(buffer.data(), false), 576);
    EXPECT_EQ(decoder->sampleRate, 22050);
    EXPECT_EQ(decoder->channels, 1);
    decoder->close();
}

TEST_F(Mp3StreamTest, NonBlockingReadWaitsForTheFirstReadAndConsumesNothing) {
    const std::string path = write("s.mp3", lameStream(kStereoCase));
    auto reference = openDecoder(path, true);
    ASSERT_NE(reference, nullptr);
    const std::vector<int16_t> whole = decodeAll(*reference);
    reference->close();
    // Without the reader thread no read can complete.
    killAsyncIO();
    // Opened without a probe, since a probe would need a read that nothing can complete at this
    // point.
    auto decoder = openDecoder(path, false);
    ASSERT_NE(decoder, nullptr);
    std::vector<int16_t> buffer(4096 * 2);
    EXPECT_EQ(decoder->read(buffer.data(), 4096, true), 0);
    // A refused attempt must leave the bit position untouched. Otherwise the later retry would
    // start in the middle of a header and lose the first frame.
    EXPECT_EQ(decoder->input.bitsTaken, 0);
    // Starts the reader again for the rest of the test and for the stop in TearDown.
    initAsyncIO();
    std::vector<int16_t> pcm;
    // Polls instead of using decodeAll, because a result of 0 only means that data is still on its
    // way. It appends nothing, and a negative result ends the stream.
    for (;;) {
        const int32_t got = decoder->read(buffer.data(), 4096, true);
        if (got < 0) {
            break;
        }
        pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + got * 2);
    }
    EXPECT_TRUE(pcm == whole);
    decoder->close();
}

TEST_F(Mp3StreamTest, SkipsJunkAndAnId3TagBeforeTheFirstFrame) {
    const std::string clean = lameStream(kStereoCase);
    auto decoder = openDecoder(write("clean.mp3", clean), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> whole = decodeAll(*decoder);
    decoder->close();
    // A tag body full of what looks like sync words with reserved values and a foreign format.
    std::string tagBody(300, '\xFF');
    // Breaks the run of 0xFF bytes, so the scan meets a sync byte followed by zero as well.
    tagBody[100] = '\x00';
    // The tag length is stored with 7 bits per byte: 2 * 128 + 0x2C = 300, the size of the body.
    // The explicit string lengths are needed because the bytes contain zeros.
    const std::string tag = std::string("ID3\x03\x00\x00", 6) + std::string("\x00\x00\x02\x2C", 4) + tagBody;
    // Sync words with a free-format, a reserved-layer, a bit-rate-15 and a rate-3 header.
    const std::string junk = std::string("junk\xFF\xFF\xFF\x00\xFF\xF2\x00\x00 before the stream", 30) +
                             std::string("\xFF\xF9\x90\x00\xFF\xFB\xF0\x00\xFF\xFB\x9C\x00", 12);
    // Exact equality also means that no prefix byte was decoded as a frame, since that would add
    // samples at the front. The last pass combines both prefixes.
    for (const std::string& prefix : {tag, junk, tag + junk}) {
        auto other = openDecoder(write("prefixed.mp3", prefix + clean), true);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->sampleRate, 44100);
        EXPECT_TRUE(decodeAll(*other) == whole);
        other->close();
    }
}

TEST_F(Mp3StreamTest, CutStreamEndsWithItsWholeFrames) {
    const std::string clean = lameStream(kStereoCase);
    auto decoder = openDecoder(write("clean.mp3", clean), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> whole = decodeAll(*decoder);
    decoder->close();
    const std::vector<size_t> frames = frameOffsets(clean);
    ASSERT_GT(frames.size(), 20u);
    // The cuts fall inside the header of the eleventh frame, in its side information, one byte
    // before its end and exactly at its end. Only the last leaves that frame whole.
    for (const size_t cut : {frames[10] + 2, frames[10] + 30, frames[11] - 1, frames[11]}) {
        auto cutDecoder = openDecoder(write("cut.mp3", clean.substr(0, cut)), true);
        ASSERT_NE(cutDecoder, nullptr);
        const std::vector<int16_t> pcm = decodeAll(*cutDecoder, 1000);
        const size_t whole10 = 10 * 1152 * 2;
        // The three short cuts must give ten frames, 10 * 1152 * 2 = 23040 values, and the cut at
        // the border eleven, 25344. Nothing is made up for a partial frame.
        EXPECT_EQ(pcm.size(), cut == frames[11] ? whole10 + 2304 : whole10) << cut;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin())) << cut;
        std::vector<int16_t> buffer(2304);
        // The end is lasting: a further read stays negative.
        EXPECT_LT(cutDecoder->read(buffer.data(), 1152, false), 0);
        cutDecoder->close();
    }
}

TEST_F(Mp3StreamTest, FramesOfAnotherFormatAreFalseSyncs) {
    SMp3StreamSpec stereo;
    stereo.header.bitRateIndex = 14;
    stereo.frames = 4;
    const std::string first = makeMp3Layer3Stream(stereo);
    // Silent frames of other formats: no byte in them can pass for a frame of the first format.
    SMp3StreamSpec other = stereo;
    other.bigValues = 0;
    other.count1End = 0;
    other.header.mode = 3;
    const std::string mono = makeMp3Layer3Stream(other);
    other.header.mode = 0;
    other.header.lsf = 1;
    other.header.bitRateIndex = 8;
    const std::string lower = makeMp3Layer3Stream(other);
    SMp3HeaderSpec layer1;
    layer1.layer = 1;
    layer1.rateIndex = 1;
    const std::string otherRate = mp3EmptyFrame(layer1);
    ASSERT_FALSE(first.empty() || mono.empty() || lower.empty());
    auto decoder = openDecoder(write("a.mp3", first), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> whole = decodeAll(*decoder);
    decoder->close();
    // The first format has to stick whether the open reads it or the first decoded frame does.
    for (const bool probe : {true, false}) {
        auto joined = openDecoder(write("joined.mp3", first + mono + lower + otherRate + first), probe);
        ASSERT_NE(joined, nullptr);
        const std::vector<int16_t> pcm = decodeAll(*joined);
        EXPECT_EQ(joined->channels, 2);
        EXPECT_EQ(joined->sampleRate, 44100);
        // Only the two copies of the first stream may produce output. The second copy is checked
        // by count alone, and the samples are compared for the first.
        ASSERT_EQ(pcm.size(), 2 * whole.size());
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), pcm.begin()));
        joined->close();
    }
}

TEST_F(Mp3StreamTest, JoinedEncoderStreamsKeepTheirFirstPart) {
    const std::string stereo = lameStream(kStereoCase, 1.0);
    const std::string mono = lameStream({"Mono44k", 44100, 1, MONO, 64, false}, 1.0);
    auto decoder = openDecoder(write("a.mp3", stereo), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> whole = decodeAll(*decoder);
    decoder->close();
    auto joined = openDecoder(write("joined.mp3", stereo + mono + lameStream(kLsfMonoCase, 1.0)), true);
    ASSERT_NE(joined, nullptr);
    // Bytes inside foreign frames can still pass for a header now and then; those are decoded as
    // stereo frames, never as another format.
    const std::vector<int16_t> pcm = decodeAll(*joined);
    EXPECT_EQ(joined->channels, 2);
    ASSERT_GE(pcm.size(), whole.size());
    EXPECT_EQ(pcm.size() % 2, 0u);
    // The last stereo frame, 1152 * 2 = 2304 values, is left out of the comparison. Everything
    // before it must be unaffected by what follows in the file.
    EXPECT_TRUE(std::equal(whole.begin(), whole.end() - 2304, pcm.begin()));
    joined->close();
}

TEST_F(Mp3StreamTest, MissingMainDataGivesSilenceForThatFrame) {
    const std::string clean = lameStream(kStereoCase);
    const std::vector<size_t> frames = frameOffsets(clean);
    ASSERT_GT(frames.size(), 20u);
    // Starting at a later frame loses the main data its first frames reach back for.
    const std::string cut = clean.substr(frames[20]);
    auto decoder = openDecoder(write("late.mp3", cut), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> pcm = decodeAll(*decoder);
    // A frame without its main data still takes up its time, so the frames left after the first 20
    // give 2304 values each.
    EXPECT_EQ(pcm.size(), (frames.size() - 20) * 2304);
    // The 9-bit back reference opens the side information right behind the 4-byte header: all of
    // byte 4 and the top bit of byte 5. Bytes 0x40 and 0x80 would give 129. A stream with
    // checksums would have it two bytes later.
    const int32_t mainDataBegin = (static_cast<uint8_t>(cut[4]) << 1) | (static_cast<uint8_t>(cut[5]) >> 7);
    // If the frame at the cut did not reach back, nothing would be missing and the silence check
    // below would prove nothing.
    ASSERT_GT(mainDataBegin, 0);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.begin() + 2304, [](const int16_t v) { return v == 0; }));
    // The last ten frames must hold sound again, so the loss is limited to the frames whose data
    // was cut off.
    EXPECT_FALSE(std::all_of(pcm.end() - 2304 * 10, pcm.end(), [](const int16_t v) { return v == 0; }));
    decoder->close();
}

TEST_F(Mp3StreamTest, RefusesWhatItCannotDecodeAtOpen) {
    SMp3HeaderSpec layer2;
    layer2.layer = 2;
    std::string layer2Stream;
    for (int i = 0; i < 5; ++i) {
        layer2Stream += mp3EmptyFrame(layer2);
    }
    SMp3HeaderSpec freeFormat;
    freeFormat.bitRateIndex = 0;
    const std::string freeStream = mp3Header(freeFormat) + std::string(400, '\0') + mp3Header(freeFormat);
    // Layer II, free format, text without a sync word and an empty file all have to end the same
    // way.
    for (const std::string& bytes : {layer2Stream, freeStream, std::string("no sync here"), std::string()}) {
        const std::string path = write("refused.mp3", bytes);
        EXPECT_EQ(openDecoder(path, true), nullptr);
        // Without the probe the frames are skipped as false syncs and the stream has no frame.
        auto decoder = openDecoder(path, false);
        ASSERT_NE(decoder, nullptr);
        std::vector<int16_t> buffer(2304);
        EXPECT_EQ(decoder->read(buffer.data(), 1152, false), -1);
        decoder->close();
    }
}

TEST_F(Mp3StreamTest, MissingFileIsNotOpened) {
    Mp3Decoder decoder;
    decoder.init();
    // A failed open leaves an object that can still be called: the read reports the end instead of
    // touching a file.
    EXPECT_FALSE(decoder.open("sound\\nothing-here.mp3", true));
    std::vector<int16_t> buffer(2304);
    EXPECT_EQ(decoder.read(buffer.data(), 1152, false), -1);
}

TEST_F(Mp3StreamTest, LayerOneDecodesLikeTheReference) {
    // The channel count has to agree with the mode, where 3 is mono. The second and the fourth
    // case carry a checksum, and the fourth uses the lower rates.
    struct SCase {
        int32_t channels;
        int32_t lsf;
        int32_t rateIndex;
        int32_t bitRateIndex;
        int32_t mode;
        int32_t modeExtension;
        bool crc;
    };
    const SCase cases[] = {
        {2, 0, 0, 12, 0, 0, false}, {1, 0, 1, 6, 3, 0, true}, {2, 0, 2, 10, 1, 1, false}, {2, 1, 0, 12, 1, 3, true},
    };
    for (const SCase& c : cases) {
        const int32_t rate = kMp3SampleRates[c.lsf][c.rateIndex];
        SMp3HeaderSpec header;
        header.lsf = c.lsf;
        header.layer = 1;
        header.rateIndex = c.rateIndex;
        header.bitRateIndex = c.bitRateIndex;
        header.mode = c.mode;
        header.modeExtension = c.modeExtension;
        header.crc = c.crc;
        const std::string bytes = encodeLayer1(makeSignal(rate, c.channels, 1.0), header);
        ASSERT_FALSE(bytes.empty());
        const std::string path = write("layer1.mp2", bytes);
        auto decoder = openDecoder(path, true);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->sampleRate, rate);
        const std::vector<int16_t> ours = decodeAll(*decoder);
        EXPECT_EQ(ours.size() % (384 * static_cast<size_t>(c.channels)), 0u);
        decoder->close();
        expectMatches(ours, decodeReference(path, rate, c.channels), c.channels);
    }
}

TEST_F(Mp3StreamTest, CorruptLayerOneFramesAreSilent) {
    SMp3HeaderSpec header;
    header.layer = 1;
    header.mode = 3;
    header.bitRateIndex = 6;
    std::string bytes = encodeLayer1(makeSignal(44100, 1, 0.2), header);
    // The offsets below take frame n to start at n * frameBytes, which needs frames of equal size.
    // The fourth frame has to exist for the recovery check.
    const size_t frameBytes = static_cast<size_t>(mp3FrameBytes(header));
    ASSERT_GT(bytes.size(), 4 * frameBytes);
    // Allocation 15 in the first subband of the second frame; in the third an allocation for the
    // first subband whose scale factor, the first one read, is 63.
    bytes[frameBytes + 4] = static_cast<char>(0xF0);
    // Each of the 32 subbands has a 4-bit allocation, the first in the high nibble. The mask keeps
    // the second subband's value while the first becomes 1, so that it is sure to have a scale
    // factor.
    bytes[2 * frameBytes + 4] = static_cast<char>((bytes[2 * frameBytes + 4] & 0x0F) | 0x10);
    // The allocations take 32 * 4 / 8 = 16 bytes, and the 6-bit scale factors follow. 0xFC puts 63
    // into the first.
    bytes[2 * frameBytes + 4 + 16] = static_cast<char>(0xFC);
    auto decoder = openDecoder(write("corrupt.mp2", bytes), true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> pcm = decodeAll(*decoder);
    ASSERT_EQ(pcm.size(), bytes.size() / frameBytes * 384);
    // Values 384 to 1151 are the second and third frame, and the fourth has to sound again. Damage
    // must neither drop a frame nor silence the ones after it.
    EXPECT_TRUE(std::all_of(pcm.begin() + 384, pcm.begin() + 1152, [](const int16_t v) { return v == 0; }));
    EXPECT_FALSE(std::all_of(pcm.begin() + 1152, pcm.begin() + 1536, [](const int16_t v) { return v == 0; }));
    decoder->close();
}

TEST(Mp3InputTest, TakesUpToThirtyTwoBitsMostSignificantFirst) {
    // This test does not use the fixture, so it starts and stops the reader itself.
    initAsyncIO();
    TestFolder folder;
    const std::string bytes("\x12\x34\x56\x78\x9A\xBC\xDE\xF0\xFF\xFF\xFF\xFF\x01", 13);
    const std::string path = folder.write("bits.bin", bytes);
    auto input = std::make_unique<Mp3Input>();
    input->clear();
    input->file = hostFile(path);
    input->restart();
    EXPECT_EQ(input->takeBits(4), 0x1u);
    // A full 32-bit take from a position that is off a byte border, starting in the low nibble of
    // the first byte.
    EXPECT_EQ(input->takeBits(32), 0x23456789u);
    EXPECT_EQ(input->takeBit(), 1u);
    // Byte 0x9A has given its high nibble, and 0xA is 1010. The single bit above was its leading
    // 1, so 010 and the 24 bits 0xBCDEF0 remain, which make 0x2BCDEF0.
    EXPECT_EQ(input->takeBits(27), 0x2BCDEF0u >> 0);
    EXPECT_EQ(input->takeBits(32), 0xFFFFFFFFu);
    EXPECT_EQ(input->takeBits(8), 0x01u);
    // 4 + 32 + 1 + 27 + 32 + 8 = 104 bits are exactly the 13 bytes. Reaching the end is not yet
    // the end of the stream; only asking for more is.
    EXPECT_EQ(input->endOfStream, 0);
    // Bits past the end read as zero, and the two flags are what tells them from real data.
    EXPECT_EQ(input->takeBits(32), 0u);
    EXPECT_EQ(input->endOfStream, 1);
    EXPECT_EQ(input->pastEnd, 1);
    // Lets go of the input before the reader is stopped.
    input->clear();
    killAsyncIO();
}


struct SWriterCase {
    const char* name;
    SMp3StreamSpec spec;
};

// A base that the cases then vary. bigValues counts pairs of lines, so 70 covers 140 lines; mono
// gets larger regions than one channel of a stereo frame.
SMp3StreamSpec writerSpec(const int32_t lsf, const int32_t mode, const int32_t modeExtension) {
    SMp3StreamSpec spec;
    spec.header.lsf = lsf;
    spec.header.mode = mode;
    spec.header.modeExtension = modeExtension;
    spec.header.bitRateIndex = lsf ? 14 : 14;
    spec.bigValues = mode == 3 ? 100 : 70;
    spec.count1End = mode == 3 ? 360 : 240;
    spec.frames = 12;
    return spec;
}

// One spec is changed step by step and copied into the list, so a case inherits what the earlier
// ones set until writerSpec resets it. MixedBlocks, for example, still has the short blocks,
// tables and subblock gain of the case before. Moving or inserting a case can change the ones
// after it.
std::vector<SWriterCase> writerCases() {
    std::vector<SWriterCase> cases;
    SMp3StreamSpec s = writerSpec(0, 0, 0);
    cases.push_back({"LongBlocks", s});
    s.blockType = 2;
    s.tables[0] = 7;
    s.tables[1] = 13;
    s.subblockGain = 1;
    cases.push_back({"ShortBlocks", s});
    s.mixedBlock = 1;
    cases.push_back({"MixedBlocks", s});
    s = writerSpec(0, 3, 0);
    s.blockType = 1;
    s.tables[0] = 5;
    s.tables[1] = 11;
    cases.push_back({"StartWindow", s});
    s.blockType = 3;
    cases.push_back({"StopWindow", s});
    s = writerSpec(0, 0, 0);
    // With this set, the second granule reuses scale factors of the first instead of carrying its
    // own, so the decoder has to keep them between granules.
    s.scfsi = 1;
    s.preflag = 1;
    s.scalefacScale = 1;
    s.count1Table = 1;
    s.tables[0] = 2;
    s.tables[1] = 9;
    s.tables[2] = 12;
    cases.push_back({"ScfsiPreflagTable33", s});
    s = writerSpec(0, 0, 0);
    s.tables[0] = 16;
    s.tables[1] = 23;
    s.tables[2] = 31;
    // A Huffman code alone reaches 15. Larger values need the extra bits that the tables from 16
    // on provide.
    s.maxValue = 400;
    s.globalGain = 120;
    s.bigValues = 30;
    s.count1End = 60;
    cases.push_back({"Linbits", s});
    s = writerSpec(0, 1, 1);
    // Intensity stereo works on the lines above the right channel's last nonzero value. The right
    // channel therefore stops well before the left.
    s.rightBigValues = 30;
    s.rightCount1End = 100;
    cases.push_back({"Intensity", s});
    // The two bits of the extension switch intensity and mid/side independently: 1 is intensity
    // alone, 2 mid/side alone and 3 both.
    s.header.modeExtension = 3;
    cases.push_back({"IntensityMidSide", s});
    s.blockType = 2;
    s.tables[0] = 8;
    s.tables[1] = 10;
    cases.push_back({"IntensityShort", s});
    s.mixedBlock = 1;
    cases.push_back({"IntensityMixed", s});
    s = writerSpec(0, 1, 2);
    cases.push_back({"MidSide", s});
    s = writerSpec(0, 2, 0);
    s.header.rateIndex = 2;
    s.blockType = 2;
    s.tables[0] = 3;
    s.tables[1] = 24;
    cases.push_back({"DualChannel32kShort", s});
    s = writerSpec(0, 3, 0);
    s.header.rateIndex = 1;
    s.blockType = 2;
    s.mixedBlock = 1;
    s.tables[0] = 1;
    s.tables[1] = 6;
    cases.push_back({"Mono48kMixed", s});
    s = writerSpec(0, 3, 0);
    // The lowest fixed bit rate leaves little room in a frame, so main data collects in earlier
    // frames. More frames than in the base give it time to build up.
    s.header.bitRateIndex = 1;
    s.bigValues = 20;
    s.count1End = 60;
    s.frames = 20;
    cases.push_back({"MainDataReachesBack", s});
    s = writerSpec(1, 0, 0);
    s.bigValues = 80;
    s.count1End = 200;
    // At the lower rates the value of this field selects the scale factor layout. 300 is below
    // 400, 450 falls in the range up to 499, and 505, in a later case, lies in the top range,
    // which also turns on the preflag.
    s.scalefacCompress = 300;
    cases.push_back({"LowerRateLong", s});
    s.blockType = 2;
    s.tables[0] = 6;
    s.tables[1] = 13;
    s.scalefacCompress = 450;
    cases.push_back({"LowerRateShort", s});
    s.mixedBlock = 1;
    cases.push_back({"LowerRateMixed", s});
    s = writerSpec(1, 3, 0);
    s.bigValues = 80;
    s.count1End = 200;
    s.scalefacCompress = 505;
    s.header.rateIndex = 2;
    cases.push_back({"LowerRatePreflag", s});
    s = writerSpec(1, 1, 1);
    s.bigValues = 80;
    s.count1End = 200;
    s.rightBigValues = 20;
    s.rightCount1End = 60;
    // For the right channel under intensity the field is read as a value and a scale bit: 258 is
    // 129 with the low bit clear.
    s.scalefacCompress = 2 * 129;
    s.header.rateIndex = 1;
    cases.push_back({"LowerRateIntensity", s});
    s.blockType = 2;
    s.tables[0] = 7;
    s.tables[1] = 13;
    cases.push_back({"LowerRateIntensityShort", s});
    return cases;
}

// Found by GoogleTest through overload lookup; without it a failure message would show the raw
// bytes of the spec.
void PrintTo(const SWriterCase& c, std::ostream* os) {
    *os << c.name;
}

class Mp3WriterTest : public Mp3DecoderTest, public ::testing::WithParamInterface<SWriterCase> {};

TEST_P(Mp3WriterTest, DecodesLikeTheReference) {
    const SMp3StreamSpec& spec = GetParam().spec;
    const std::string bytes = makeMp3Layer3Stream(spec);
    ASSERT_FALSE(bytes.empty());
    const int32_t rate = kMp3SampleRates[spec.header.lsf][spec.header.rateIndex];
    const int32_t channels = spec.header.mode == 3 ? 1 : 2;
    // The prefix holds 0xFF 0xE0, which has the eleven sync bits but a reserved layer, so the scan
    // has to pass over it. The length of 7 is given because the first byte is zero.
    const std::string path = write("writer.mp3", std::string("\x00\xFF\xE0junk", 7) + bytes);
    auto decoder = openDecoder(path, true);
    ASSERT_NE(decoder, nullptr);
    const std::vector<int16_t> ours = decodeAll(*decoder);
    // No frame may be lost at either end: LongBlocks, for example, must give 12 * 1152 * 2 = 27648
    // values.
    EXPECT_EQ(ours.size(), static_cast<size_t>(spec.frames * (spec.header.lsf ? 576 : 1152) * channels));
    // A seek lands on the continuous decode even when main data reaches back over skipped frames.
    const int32_t position = 5 * (spec.header.lsf ? 576 : 1152) + 7;
    // The target is 7 samples into the sixth frame, 5767 for the full rates and 2887 for the lower
    // ones, so both whole frames and a part of one are skipped.
    ASSERT_TRUE(decoder->seek(position));
    const std::vector<int16_t> rest = decodeAll(*decoder);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), ours.begin() + position * channels));
    decoder->close();
    expectMatches(ours, decodeReference(path, rate, channels), channels);
}

INSTANTIATE_TEST_SUITE_P(Frames, Mp3WriterTest, ::testing::ValuesIn(writerCases()),
                         [](const ::testing::TestParamInfo<SWriterCase>& info) { return std::string(info.param.name); });


TEST_F(Mp3StreamTest, DamagedSideInformationStaysInsideItsTables) {
    // -1 marks a field that a case leaves undamaged.
    struct SCase {
        const char* name;
        int32_t windowSwitching;
        int32_t sideBigValues;
        int32_t region0Count;
        int32_t region1Count;
        int32_t table;
    };
    // Window switching with block type 0; big_values past the granule; region counts past the band
    // table; tables 4 and 14, which have no codes.
    const SCase cases[] = {
        {"split block type 0", 1, -1, 7, 7, 15}, {"big values 511", -1, 511, 15, 7, 15},
        {"regions past the table", -1, 400, 15, 7, 1}, {"table 4", -1, -1, 7, 7, 4}, {"table 14", -1, -1, 0, 0, 14},
    };
    for (const SCase& c : cases) {
        SMp3StreamSpec spec;
        spec.header.bitRateIndex = 14;
        spec.frames = 4;
        spec.bigValues = 60;
        spec.count1End = 200;
        spec.windowSwitching = c.windowSwitching;
        spec.sideBigValues = c.sideBigValues;
        spec.region0Count = c.region0Count;
        spec.region1Count = c.region1Count;
        spec.tables[0] = spec.tables[1] = spec.tables[2] = c.table;
        const std::string bytes = makeMp3Layer3Stream(spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        auto decoder = openDecoder(write("damaged.mp3", bytes), true);
        ASSERT_NE(decoder, nullptr) << c.name;
        const std::vector<int16_t> pcm = decodeAll(*decoder);
        // Damaged frames keep their length. 511 pairs would be 1022 lines in a granule of 576, so
        // counts have to be limited before they index anything.
        EXPECT_EQ(pcm.size(), 4u * 2304u) << c.name;
        // In these cases the granule cannot be decoded at all and must come out silent. For the
        // two oversized counts only the length is fixed, as some data may still decode.
        if (c.windowSwitching == 1 || c.table == 4 || c.table == 14) {
            EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](const int16_t v) { return v == 0; })) << c.name;
        }
        decoder->close();
    }
}


TEST_F(Mp3StreamTest, LoudFramesClipAtFullScale) {
    SMp3StreamSpec spec;
    spec.header.bitRateIndex = 14;
    spec.globalGain = 235;
    spec.tables[0] = spec.tables[1] = spec.tables[2] = 24;
    spec.maxValue = 60;
    spec.bigValues = 40;
    spec.count1End = 240;
    const std::string path = write("loud.mp3", makeMp3Layer3Stream(spec));
    auto decoder = openDecoder(path, true);
    ASSERT_NE(decoder, nullptr);
    std::vector<int16_t> ours = decodeAll(*decoder);
    decoder->close();
    std::vector<int16_t> reference = decodeReference(path, 44100, 2);
    ASSERT_EQ(ours.size(), reference.size());
    // Both peaks must occur often, or the test would not exercise clipping at all.
    EXPECT_GT(std::count(ours.begin(), ours.end(), 32767), 100);
    EXPECT_GT(std::count(ours.begin(), ours.end(), -32768), 100);
    // Where the reference's float-to-integer conversion overflowed to the most negative value
    // (a wrong-sign click), this decoder holds the positive peak; everywhere else they agree.
    size_t kept = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (!(reference[i] == -32768 && ours[i] == 32767)) {
            // Packs the comparable samples to the front in place. kept never runs ahead of i, so
            // no sample is overwritten before it has been looked at.
            ours[kept] = ours[i];
            reference[kept] = reference[i];
            ++kept;
        }
    }
    // Only the first kept entries are compared; what lies behind them is left over from before the
    // packing.
    EXPECT_GE(psnr(ours.data(), reference.data(), kept), 60.0);
}


TEST_F(Mp3StreamTest, ShrunkenFileEndsTheStreamEarly) {
    const std::string bytes = lameStream(kStereoCase, 20.0);
    // 20 s at 128 kbit/s is about 320000 bytes, so the cut to 100000 below removes more than two
    // thirds of the file.
    ASSERT_GT(bytes.size(), 250000u);
    const std::string path = write("shrinks.mp3", bytes);
    auto reference = openDecoder(path, true);
    ASSERT_NE(reference, nullptr);
    const std::vector<int16_t> whole = decodeAll(*reference);
    reference->close();
    // Opened while the file still has its full length, so the file information it was given no
    // longer matches once the file shrinks.
    auto decoder = openDecoder(path, false);
    ASSERT_NE(decoder, nullptr);
    // Reads beyond the first 64 KB now fail; the stream ends where its data ends.
    ASSERT_EQ(truncate(path.c_str(), 100000), 0);
    const std::vector<int16_t> pcm = decodeAll(*decoder);
    EXPECT_GT(pcm.size(), 0u);
    // About 31 percent of the data is left, well under half. What is delivered must still equal
    // the start of the full decode, with nothing invented behind the cut.
    EXPECT_LT(pcm.size(), whole.size() / 2);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.begin()));
    decoder->close();
}

TEST_F(Mp3StreamTest, NoFreeReadSlotIsNotReadyThenEnds) {
    const std::string path = write("s.mp3", lameStream(kLsfMonoCase));
    const SFileInfo info = hostFile(path);
    // One 16-byte target for each of the 31 slots. The buffer is declared before the decoder and
    // the slot list, so it outlives the reads that write into it.
    std::vector<char> scratch(16 * 31);
    std::vector<int32_t> held;
    for (;;) {
        const int32_t slot = submitAsyncRead(&info, 0, 16, scratch.data() + 16 * held.size());
        // Slot 0 means that none was free. The loop uses up the slots this way, and the check
        // below pins their number.
        if (slot == 0) {
            break;
        }
        held.push_back(slot);
    }
    ASSERT_EQ(held.size(), 31u);
    auto decoder = std::make_unique<Mp3Decoder>();
    decoder->init();
    ASSERT_TRUE(decoder->openFileInfo(info, false));
    std::vector<int16_t> buffer(2304);
    // With no slot to be had, a non-blocking read reports not ready and may be tried again. A
    // blocking read cannot wait for a slot that nobody releases, so it ends the stream with -1.
    EXPECT_EQ(decoder->read(buffer.data(), 1152, true), 0);
    EXPECT_EQ(decoder->read(buffer.data(), 1152, false), -1);
    // The slots stay taken until they are released here, even if their reads finished long ago.
    for (const int32_t slot : held) {
        releaseAsyncRead(slot);
    }
    // With slots free again a restart reads the stream.
    ASSERT_TRUE(decoder->seek(0));
    EXPECT_EQ(decoder->read(buffer.data(), 1152, false), 1152);
    decoder->close();
}

// FNV-1a over bytes.
uint64_t hashBytes(const void* const data, const size_t size) {
    const auto* const bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        // XOR comes before the multiplication, which wraps at 64 bits. PCM is hashed as it lies in
        // memory, so the pinned values hold for one byte order of int16_t.
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

// The decoder's output on the measured streams, pinned bit for bit: the hash of the PCM this
// decoder gave before its inner loops were reworked. The stream's own hash says whether the
// encoders still make the bytes the PCM hash was taken on.
struct SPinnedDecode {
    EMp3MeasuredStream stream;
    uint64_t streamHash;
    uint64_t pcmHash;
    // Counts PCM values over the channels together: 5294592 for the 128 kbit/s joint stereo stream
    // is 2298 frames of 2304.
    size_t samples;
};

// The two hashes and the count in a row belong together. When an encoder change alters a stream
// hash, the PCM hash and the count have to be taken again on the new bytes.
const SPinnedDecode kPinnedDecodes[] = {
    {kMp3GameMusic, 0x9FEB77AB5FA1856Aull, 0x76C3F1C7F66C0BBEull, 2644992},
    {kMp3Mono64, 0x74C41968A3F90CFCull, 0x9843D1C80B38B36Full, 2647296},
    {kMp3JointStereo128, 0x1423C93F05360057ull, 0x9FCF72C115576E52ull, 5294592},
    {kMp3VariableRate, 0xFA10149BEE2EE192ull, 0x1766EBC5DE300827ull, 5294592},
    {kMp3LowRateMono32, 0xC71495A1203DC9AAull, 0xA0CFC57F3BEF895Cull, 1324224},
    {kMp3Stereo48k320, 0x139C53A12B88CFE2ull, 0x7283DF477A4AFA88ull, 5762304},
    {kMp3JointStereo32k, 0x1BC564D822B6FB0Full, 0x10F872E574FE61FDull, 3843072},
    {kMp3LowRateStereo24k, 0x4F133494D0337506ull, 0xEBD5CDB54FB464A6ull, 2882304},
    {kMp3LowRateStereo16k, 0x568C6223641DC6B3ull, 0xE06CEC3930BA324Aull, 1922688},
    {kMp3Intensity, 0x8256D8EC9DA1E057ull, 0x7AFBEB1FF80AD44Aull, 5289984},
    {kMp3IntensityShort, 0xE39EE2179E506FD0ull, 0xF18E0FF3E279C981ull, 2644992},
};

void PrintTo(const SPinnedDecode& pinned, std::ostream* os) {
    *os << mp3MeasuredStreamName(pinned.stream);
}

class Mp3PinnedTest : public Mp3DecoderTest, public ::testing::WithParamInterface<SPinnedDecode> {};

// Unlike the reference comparisons, this allows no tolerance: a change of one step in one sample
// fails, even where the result would still pass at 60 dB.
TEST_P(Mp3PinnedTest, DecodesTheMeasuredStreamBitForBit) {
    const SPinnedDecode& pinned = GetParam();
    const SMp3MeasuredStream made = makeMp3MeasuredStream(pinned.stream);
    ASSERT_FALSE(made.bytes.empty()) << made.name;
    const uint64_t streamHash = hashBytes(made.bytes.data(), made.bytes.size());
    // Other input bytes say nothing about the decoder, so the test is skipped instead of failed.
    // This has to come before decoding, since the pinned PCM would not match.
    if (streamHash != pinned.streamHash) {
        GTEST_SKIP() << made.name << ": the encoder now makes other bytes (hash 0x" << std::hex << streamHash
                     << "); the pinned PCM belongs to the old ones";
    }
    auto decoder = openDecoder(write("measured.mp3", made.bytes), true);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->sampleRate, made.rate);
    EXPECT_EQ(decoder->channels, made.channels);
    const std::vector<int16_t> ours = decodeAll(*decoder);
    decoder->close();
    // Checked apart from the hash, so that a lost or extra frame can be told from altered samples.
    EXPECT_EQ(ours.size(), pinned.samples) << made.name;
    EXPECT_EQ(hashBytes(ours.data(), ours.size() * sizeof(int16_t)), pinned.pcmHash)
        << made.name << ": the decoded PCM changed";
}

INSTANTIATE_TEST_SUITE_P(Measured, Mp3PinnedTest, ::testing::ValuesIn(kPinnedDecodes),
                         [](const ::testing::TestParamInfo<SPinnedDecode>& info) {
                             // The struct has no name of its own, so the test name is derived from
                             // the stream's enumerator.
                             return std::string(mp3MeasuredStreamName(info.param.stream));
                         });

}  // namespace
