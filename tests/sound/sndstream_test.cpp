// Sound streams and MPEG streams: filling, looping, read positions, priorities and voices.
#include "sound/sndmain.h"

#include "platform/audio.h"
#include "sound/Mp3Decoder.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "tools/sound/CSoundWriter.h"
#include "wincore/wasyncio.h"
#include "wincore/winsys.h"
#include "TestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string gLog;

void collect(const char* text) {
    gLog += text;
}

struct SLock {
    SLock() { lockSound(); }
    ~SLock() { unlockSound(); }
};

// Frame i of the test signals: distinct values, none of them 0.
int16_t signal(const int32_t i) {
    return static_cast<int16_t>(i % 30000 - 15000 + (i % 30000 >= 15000 ? 1 : 0));
}

std::string pcm16(const int32_t frames) {
    std::string data;
    for (int32_t i = 0; i < frames; ++i) {
        const uint16_t v = static_cast<uint16_t>(signal(i));
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>(v >> 8);
    }
    return data;
}

// What the software mixer writes for a full-volume 16-bit frame.
int16_t mixed(const int16_t v) {
    const float x = static_cast<float>(v) * (1.0f / 32768.0f);
    return static_cast<int16_t>(std::lround(x * 32766.0f));
}

SfxSample* findSample(const char* name) {
    for (int32_t i = 0; i < kNumSampleEntries; ++i) {
        SfxSample* const s = sampleEntry(i);
        if (std::strcmp(s->info.name, name) == 0) {
            return s;
        }
    }
    return nullptr;
}

// The audio device on the null output, software mixing at 8000 Hz mono 16-bit; the test drives
// every round itself (the polling thread is stopped).
class SoundStreams : public ::testing::Test {
protected:
    virtual int32_t level() const { return 0; }
    virtual int32_t outputRate() const { return 8000; }

    void SetUp() override {
        initAsyncIO();
        gLog.clear();
        setSoundLogSink(collect);
        closeSoundDevice();
        resetSampleCache();
        clearSampleTables();
        setSoundDeviceProvider(nullptr);
        setAudioDeviceOutput(&mNull);
        enableHwSoundMixing(level());
        setMaxSwSoundLatency(0.5f);
        // Placed voices are heard from one listener at the origin, at rest.
        setNumberOfSfxListeners(1);
        setSfxListenerPos(0, 0, 0);
        setSfxListenerVel(0, 0, 0);
        ASSERT_EQ(openSoundDevice(), 1);
        ASSERT_EQ(getHwSoundMixingLevel(), level());
        ASSERT_EQ(setSoundOutputMode(16, 1, outputRate()), 1);
        ASSERT_EQ(startSoundOutput(), 1) << gLog;
        killSoundThread();
        // 0.5 s x rate / 8 frames of 2 bytes, rounded up to 16 frames (8000 Hz: 512).
        mSegment = (outputRate() / 16 + 15) / 16 * 16 * 2;
    }
    void TearDown() override {
        stopSoundOutput();
        closeSoundDevice();
        resetSampleCache();
        enableHwSoundMixing(1);
        setSoundDeviceProvider(nullptr);
        setAudioDeviceOutput(nullptr);
        setSoundLogSink(nullptr);
        killAsyncIO();
    }

    void writeWave(const char* name, const std::string& data, const int32_t bits = 16, const char* options = "") {
        SWaveSpec spec;
        spec.rate = 8000;
        spec.bits = static_cast<uint16_t>(bits);
        spec.data = data;
        mFolder.write(std::string("sound/") + name + ".wav", makeWave(spec));
        mFolder.write(std::string("sound/") + name + ".sfx", options);
    }

    // Rounds until the stream read in flight has landed (bounded: a read of a local file).
    void settle() {
        pollSound();
        for (int32_t i = 0; i < 2000 && isStreamReadInFlight(); ++i) {
            sleepSeconds(0.001);
            pollSound();
        }
        ASSERT_EQ(isStreamReadInFlight(), 0) << "a stream read never completed";
    }

    // Plays one segment of the ring and mixes what comes next.
    void playSegment() {
        {
            SLock hold;
            mNull.advance(mSegment);
        }
        settle();
    }

    // Plays two loops' worth of segments of a looping stream of frames frames and checks that,
    // from the first sound on, every output frame is expected(frame of the signal).
    template <typename Expected>
    void expectTwoWholeLoops(const uint32_t handle, const int32_t frames, const Expected& expected) {
        settle();
        settle();
        const int32_t segments = 2 * frames / 512 + 20;
        for (int32_t i = 0; i < segments; ++i) {
            playSegment();
        }
        EXPECT_EQ(isSfxPlaying(handle), 1);
        const std::vector<int16_t> out = played();
        size_t first = 0;
        while (first < out.size() && out[first] == 0) {
            ++first;
        }
        ASSERT_GT(out.size(), first + 2 * frames + 100) << "two whole loops were heard";
        for (size_t k = 0; first + k < out.size(); ++k) {
            ASSERT_EQ(out[first + k], expected(static_cast<int32_t>(k % frames))) << "frame " << k;
        }
    }

    std::vector<int16_t> played() const {
        const std::vector<uint8_t>& bytes = mNull.played();
        std::vector<int16_t> values(bytes.size() / 2);
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        return values;
    }

    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
    plat::audio::NullOutput mNull;
    int32_t mSegment = 0;
};

TEST_F(SoundStreams, InitialFillBecomesResidentAndPlaysWhileRead) {
    // 180000 bytes: two reads of at most 128 KB; the sound starts before any of it has arrived.
    const int32_t frames = 90000;
    writeWave("fill", pcm16(frames));
    const uint32_t handle = startSfxNonSpatialized("fill");
    ASSERT_NE(handle, 0u) << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Starting initial fill 'fill'\n"));
    {
        SLock hold;
        const SfxSample* const s = findSample("fill");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamMode, 1);
        EXPECT_EQ(s->bufferLength, frames);
        for (int32_t i = 0; i < s->bufferBytes; ++i) {
            ASSERT_EQ(s->info.data[i], 0) << "a new buffer holds silence until its data lands, byte " << i;
        }
    }
    for (int32_t i = 0; i < 6 && gLog.find("Finished initial fill") == std::string::npos; ++i) {
        settle();
    }
    EXPECT_THAT(gLog, HasSubstr("SOUND: Finished initial fill of 'fill'\n"));
    {
        SLock hold;
        const SfxSample* const s = findSample("fill");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamMode, 0) << "resident now";
        EXPECT_EQ(s->streamOwner, -1);
        const std::string file = pcm16(frames);
        EXPECT_EQ(std::memcmp(s->info.data, file.data(), file.size()), 0) << "the buffer holds the whole file";
    }
    // The sound plays the file from its first frame after the 8 segments filled at start.
    for (int32_t i = 0; i < 12; ++i) {
        playSegment();
    }
    const std::vector<int16_t> out = played();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) {
        ++first;
    }
    ASSERT_LT(first + 1000, out.size());
    for (size_t k = 0; first + k < out.size(); ++k) {
        ASSERT_EQ(out[first + k], mixed(signal(static_cast<int32_t>(k)))) << "frame " << k;
    }
    // A later start finds it cached: nothing is read again.
    gLog.clear();
    ASSERT_NE(startSfxNonSpatialized("fill"), 0u);
    EXPECT_THAT(gLog, Not(HasSubstr("initial fill")));
    pollSound();
    EXPECT_EQ(isStreamReadInFlight(), 0);
}

// A 5-second file through a 4-second ring: the loop crosses the file's end twice, unbroken.
TEST_F(SoundStreams, LoopingStreamCrossesItsFileEnd) {
    const int32_t frames = 40000;
    writeWave("music", pcm16(frames), 16, "cacheControl = stream\nloop\n");
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Starting continuous streaming sound 'music' using 4.0-second buffer\n"));
    {
        SLock hold;
        const SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamMode, 2);
        EXPECT_EQ(s->bufferLength, 32000);
    }
    expectTwoWholeLoops(handle, frames, [](const int32_t f) { return mixed(signal(f)); });
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

// A looping stream shorter than its ring is read once: the ring then holds it whole.
TEST_F(SoundStreams, LoopingStreamInOneRingIsReadOnce) {
    const int32_t frames = 3000;
    writeWave("short", pcm16(frames), 16, "cacheControl = stream\nloop\n");
    const uint32_t handle = startSfxNonSpatialized("short");
    ASSERT_NE(handle, 0u) << gLog;
    settle();
    pollSound();
    EXPECT_EQ(isStreamReadInFlight(), 0) << "nothing more to read";
    for (int32_t i = 0; i < 20; ++i) {
        playSegment();
    }
    EXPECT_EQ(isSfxPlaying(handle), 1);
    const std::vector<int16_t> out = played();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) {
        ++first;
    }
    ASSERT_GT(out.size(), first + 2 * frames);
    for (size_t k = 0; first + k < out.size(); ++k) {
        ASSERT_EQ(out[first + k], mixed(signal(static_cast<int32_t>(k % frames)))) << "frame " << k;
    }
}

TEST_F(SoundStreams, MovedReadPositionKillsItsSounds) {
    writeWave("speech", pcm16(40000), 16, "cacheControl = stream\n");
    const uint32_t handle = startSfxNonSpatialized("speech");
    ASSERT_NE(handle, 0u) << gLog;
    pollSound();
    {
        SLock hold;
        ASSERT_EQ(isStreamReadInFlight(), 1);
        SfxSample* const s = findSample("speech");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->seek(1000, s->writePos), 1);
    }
    settle();
    EXPECT_EQ(isSfxPlaying(handle), 0) << "the data on its way belongs to another position";
    SLock hold;
    EXPECT_EQ(findSample("speech"), nullptr) << "a killed continuous stream frees its entry";
}

TEST_F(SoundStreams, HigherPriorityIsReadFirst) {
    writeWave("low", pcm16(40000), 16, "cacheControl = stream\npriority = 1\n");
    writeWave("high", pcm16(40000), 16, "cacheControl = stream\npriority = 5\n");
    ASSERT_NE(startSfxNonSpatialized("low"), 0u);
    ASSERT_NE(startSfxNonSpatialized("high"), 0u);
    pollSound();
    for (int32_t i = 0; i < 2000; ++i) {
        {
            SLock hold;
            if (findSample("high")->bufferedFrames > 0) {
                EXPECT_EQ(findSample("low")->bufferedFrames, 0);
                return;
            }
        }
        sleepSeconds(0.001);
        pollSound();
    }
    FAIL() << "the high-priority stream never got its data";
}

TEST_F(SoundStreams, NoFreeReadSlotIsRetriedNextPass) {
    writeWave("wait", pcm16(20000), 16, "cacheControl = stream\n");
    // Every read slot taken by finished reads nobody released.
    SFileInfo file;
    std::snprintf(file.path, sizeof(file.path), "sound\\wait.wav");
    ASSERT_TRUE(getFileInfo(&file));
    std::vector<uint8_t> buffer(16);
    std::vector<int32_t> held;
    for (int32_t slot = submitAsyncRead(&file, 0, 4, buffer.data()); slot != 0;
         slot = submitAsyncRead(&file, 0, 4, buffer.data())) {
        held.push_back(slot);
    }
    ASSERT_EQ(held.size(), static_cast<size_t>(kAsyncSlotCount - 1));
    const uint32_t handle = startSfxNonSpatialized("wait");
    ASSERT_NE(handle, 0u);
    pollSound();
    pollSound();
    EXPECT_EQ(isStreamReadInFlight(), 0);
    EXPECT_EQ(isSfxPlaying(handle), 1) << "a shortage of read slots does not stop the sound";
    for (const int32_t slot : held) {
        releaseAsyncRead(slot);
    }
    settle();
    SLock hold;
    EXPECT_GT(findSample("wait")->bufferedFrames, 0) << "the next pass read it";
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

TEST_F(SoundStreams, MissingOrShrunkFileStopsTheSound) {
    struct SCase {
        const char* label;
        std::string replacement;  // empty: the file is removed
        const char* message;
    };
    SWaveSpec shorter;
    shorter.rate = 8000;
    shorter.data = pcm16(100);
    const SCase cases[] = {
        {"removed", "", "Can't find file 'sound\\gone.wav'"},
        {"shrunk", makeWave(shorter), "'sound\\gone.wav' ends before frame"},
    };
    for (const SCase& c : cases) {
        gLog.clear();
        writeWave("gone", pcm16(20000), 16, "cacheControl = stream\n");
        const uint32_t handle = startSfxNonSpatialized("gone");
        ASSERT_NE(handle, 0u) << c.label;
        if (c.replacement.empty()) {
            std::remove(mFolder.file("sound/gone.wav").c_str());
        } else {
            mFolder.write("sound/gone.wav", c.replacement);
        }
        pollSound();
        EXPECT_EQ(isSfxPlaying(handle), 0) << c.label;
        EXPECT_THAT(gLog, HasSubstr(c.message)) << c.label;
    }
}

TEST_F(SoundStreams, EmptyOrUndecodableSamplesAreRefused) {
    struct SCase {
        const char* label;
        const char* file;
        std::string contents;
        const char* message;
    };
    SWaveSpec empty;
    empty.rate = 8000;
    const SCase cases[] = {
        {"empty wave", "sound/empty.wav", makeWave(empty), "Can't play 'empty' - empty sample"},
        {"mpeg the decoder refuses", "sound/empty.mp3", std::string(4096, '\x55'), "Error initializing MP3 decoder"},
    };
    for (const SCase& c : cases) {
        gLog.clear();
        mFolder.write(c.file, c.contents);
        EXPECT_EQ(startSfxNonSpatialized("empty"), 0u) << c.label;
        EXPECT_THAT(gLog, HasSubstr(c.message)) << c.label;
        SLock hold;
        EXPECT_EQ(findSample("empty"), nullptr) << c.label << ": the entry is free again";
        std::remove(mFolder.file(c.file).c_str());
    }
}

// A decoder that cannot reach a position (here one with no file) is an error to report, not the
// end of the program; the caller then ends the stream.
TEST_F(SoundStreams, FailedDecoderSeekIsReportedAndEndsTheStream) {
    SLock hold;
    SfxSample* const entry = allocSampleSlot();
    ASSERT_NE(entry, nullptr);
    std::snprintf(entry->info.name, sizeof(entry->info.name), "coded");
    entry->info.type = 2;
    entry->info.bits = 16;
    entry->info.channels = 1;
    entry->info.rate = 8000;
    entry->info.length = 20000;
    entry->info.loopEnd[0] = 20000;
    entry->info.cacheControl = 2;
    entry->streamMode = 2;
    entry->bufferLength = 16000;
    ASSERT_EQ(allocateHwSample(*entry), 1);
    entry->decoder = new Mp3Decoder();
    entry->decoder->init();
    EXPECT_EQ(entry->seek(5000, 0), 0);
    EXPECT_THAT(gLog, HasSubstr("SOUND: **ERROR** Error seeking coded to 5000\n"));
    EXPECT_EQ(endStreamAfterFailedSeek(*entry), -1);
    EXPECT_EQ(findSample("coded"), nullptr) << "the unused stream is freed";
}

TEST_F(SoundStreams, EightBitBuffersStartAsSilence) {
    std::string data(30000, '\x10');
    writeWave("eight", data, 8, "cacheControl = stream\n");
    ASSERT_NE(startSfxNonSpatialized("eight"), 0u) << gLog;
    SLock hold;
    const SfxSample* const s = findSample("eight");
    ASSERT_NE(s, nullptr);
    for (int32_t i = 0; i < s->bufferBytes; ++i) {
        ASSERT_EQ(s->info.data[i], 0x80) << "byte " << i;
    }
}

// The same streams through a voice that the device mixes: the ring lives on the device and the
// voice starts once a second is buffered.
class SoundStreamsOnVoices : public SoundStreams {
protected:
    int32_t level() const override { return 1; }
};

TEST_F(SoundStreamsOnVoices, LoopingStreamCrossesItsFileEnd) {
    const int32_t frames = 40000;
    writeWave("music", pcm16(frames), 16, "cacheControl = stream\nloop\n");
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    expectTwoWholeLoops(handle, frames, [](const int32_t f) { return signal(f); });
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

// The voice loops its ring, so after the end of a play-once stream the ring is filled with
// silence until the sound's position reaches the end and the stream is freed.
TEST_F(SoundStreamsOnVoices, PlayOnceStreamEndsInSilence) {
    const int32_t frames = 40000;
    writeWave("speech", pcm16(frames), 16, "cacheControl = stream\n");
    const uint32_t handle = startSfxNonSpatialized("speech");
    ASSERT_NE(handle, 0u) << gLog;
    settle();
    const int32_t segments = frames / 512 + 40;
    for (int32_t i = 0; i < segments; ++i) {
        playSegment();
    }
    EXPECT_EQ(isSfxPlaying(handle), 0) << "the stream ended";
    {
        SLock hold;
        EXPECT_EQ(findSample("speech"), nullptr) << "and was freed";
    }
    const std::vector<int16_t> out = played();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) {
        ++first;
    }
    ASSERT_GT(out.size(), first + frames + 512);
    for (size_t k = 0; first + k < out.size(); ++k) {
        const int16_t expected = k < static_cast<size_t>(frames) ? signal(static_cast<int32_t>(k)) : 0;
        ASSERT_EQ(out[first + k], expected) << "frame " << k;
    }
}

TEST_F(SoundStreamsOnVoices, InitialFillBecomesResident) {
    writeWave("fill", pcm16(20000));
    ASSERT_NE(startSfxNonSpatialized("fill"), 0u) << gLog;
    for (int32_t i = 0; i < 6 && gLog.find("Finished initial fill") == std::string::npos; ++i) {
        settle();
    }
    EXPECT_THAT(gLog, HasSubstr("SOUND: Finished initial fill of 'fill'\n"));
    for (int32_t i = 0; i < 12; ++i) {
        playSegment();
    }
    const std::vector<int16_t> out = played();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) {
        ++first;
    }
    ASSERT_LT(first + 1000, out.size());
    for (size_t k = 0; first + k < out.size(); ++k) {
        ASSERT_EQ(out[first + k], signal(static_cast<int32_t>(k))) << "frame " << k;
    }
}

// MPEG audio samples: the streams are encoded here by libmp3lame from a generated tone and the
// expected samples are those the decoder gives for the whole file.

constexpr int32_t kMpegRate = 16000;

std::vector<int16_t> mpegSignal(const int32_t frames, const int32_t channels) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kMpegRate;
        const double v = 0.3 * std::sin(2 * M_PI * 440.0 * t) + 0.15 * std::sin(2 * M_PI * 1234.0 * t);
        for (int32_t c = 0; c < channels; ++c) {
            pcm[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(std::lrint(32767.0 * v * (c + 1) / 2));
        }
    }
    return pcm;
}

// Constant bit rate, no Xing frame, no tags.
std::string encodeMpeg(const int32_t frames, const int32_t channels) {
    const std::vector<int16_t> pcm = mpegSignal(frames, channels);
    lame_global_flags* const flags = lame_init();
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, kMpegRate);
    lame_set_out_samplerate(flags, kMpegRate);
    lame_set_mode(flags, channels == 1 ? MONO : STEREO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, 64);
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);
    lame_set_quality(flags, 7);
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int32_t written = -1;
    if (lame_init_params(flags) >= 0) {
        written = channels == 2 ? lame_encode_buffer_interleaved(flags, const_cast<short*>(pcm.data()), frames,
                                                                 out.data(), static_cast<int>(out.size()))
                                : lame_encode_buffer(flags, pcm.data(), pcm.data(), frames, out.data(),
                                                     static_cast<int>(out.size()));
        if (written >= 0) {
            const int32_t tail = lame_encode_flush(flags, out.data() + written, static_cast<int>(out.size()) - written);
            written = tail >= 0 ? written + tail : -1;
        }
    }
    lame_close(flags);
    return written > 0 ? std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written))
                       : std::string();
}

// The whole file through a decoder of its own, interleaved.
std::vector<int16_t> decodeWhole(const char* path) {
    auto decoder = std::make_unique<Mp3Decoder>();
    decoder->init();
    std::vector<int16_t> pcm;
    if (!decoder->open(path, true)) {
        return pcm;
    }
    std::vector<int16_t> block(static_cast<size_t>(4096 * decoder->channels));
    for (int32_t got = decoder->read(block.data(), 4096, false); got > 0;
         got = decoder->read(block.data(), 4096, false)) {
        pcm.insert(pcm.end(), block.begin(), block.begin() + got * decoder->channels);
    }
    decoder->close();
    return pcm;
}

size_t firstNonZero(const std::vector<int16_t>& values) {
    size_t i = 0;
    while (i < values.size() && values[i] == 0) {
        ++i;
    }
    return i;
}

// MPEG samples on the software mixer (0) and on voices that the device mixes (1 and 2), output
// at the streams' own rate.
class MpegStreams : public SoundStreams, public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t level() const override { return GetParam(); }
    int32_t outputRate() const override { return kMpegRate; }

    // Writes sound/<name>.mp3 and its option file; the decoded samples.
    std::vector<int16_t> writeMpeg(const char* name, const int32_t frames, const char* options) {
        const std::string bytes = encodeMpeg(frames, 1);
        EXPECT_FALSE(bytes.empty());
        mFolder.write(std::string("sound/") + name + ".mp3", bytes);
        mFolder.write(std::string("sound/") + name + ".sfx", options);
        return decodeWhole((std::string("sound\\") + name + ".mp3").c_str());
    }

    // What a full-volume frame becomes at the output.
    int16_t heard(const int16_t v) const { return level() == 0 ? mixed(v) : v; }

    // Decoding runs in the stream pass: passes until the sample is resident, gone, or half a
    // second ahead (bounded: the decoder waits only for reads of a local file).
    void settleMpeg(const char* name) {
        for (int32_t i = 0; i < 2000; ++i) {
            pollSound();
            {
                SLock hold;
                const SfxSample* const s = findSample(name);
                if (s == nullptr || s->streamMode == 0 || s->bufferedFrames >= kMpegRate / 2) {
                    return;
                }
            }
            sleepSeconds(0.001);
        }
        FAIL() << "the stream of " << name << " never caught up";
    }

    void playMpegSegment(const char* name) {
        {
            SLock hold;
            mNull.advance(mSegment);
        }
        settleMpeg(name);
    }

    // Checks that the output, from its first sound on, is the decoded file looped.
    void expectHeard(const std::vector<int16_t>& decoded, const size_t atLeast) {
        const std::vector<int16_t> out = played();
        const size_t first = firstNonZero(out);
        const size_t start = firstNonZero(decoded);
        ASSERT_LT(start, decoded.size());
        ASSERT_GE(out.size(), first + atLeast) << "too little was heard";
        for (size_t k = 0; first + k < out.size(); ++k) {
            ASSERT_EQ(out[first + k], heard(decoded[(start + k) % decoded.size()])) << "frame " << k;
        }
    }
};

TEST_P(MpegStreams, InitialFillOfCountedSampleBecomesResident) {
    const std::vector<int16_t> decoded = writeMpeg("voice", 20000, "");
    ASSERT_GT(decoded.size(), 20000u);
    ASSERT_NE(startSfxNonSpatialized("voice"), 0u) << gLog;
    {
        SLock hold;
        const SfxSample* const s = findSample("voice");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->info.type, 2);
        EXPECT_EQ(s->info.bits, 16);
        EXPECT_EQ(s->info.channels, 1);
        EXPECT_EQ(s->info.rate, kMpegRate);
        EXPECT_EQ(s->info.length, static_cast<int32_t>(decoded.size())) << "the unknown length was counted";
        EXPECT_EQ(s->streamMode, 1);
    }
    for (int32_t i = 0; i < 20 && gLog.find("Finished initial fill") == std::string::npos; ++i) {
        settleMpeg("voice");
    }
    EXPECT_THAT(gLog, HasSubstr("SOUND: Finished initial fill of 'voice'\n"));
    if (level() == 0) {
        SLock hold;
        const SfxSample* const s = findSample("voice");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamMode, 0);
        EXPECT_EQ(std::memcmp(s->info.data, decoded.data(), decoded.size() * 2), 0) << "the buffer holds the file";
    }
    const int32_t segments = static_cast<int32_t>(decoded.size()) / (mSegment / 2) + 12;
    for (int32_t i = 0; i < segments; ++i) {
        playMpegSegment("voice");
    }
    std::vector<int16_t> once = decoded;
    once.resize(decoded.size() + static_cast<size_t>(segments) * mSegment, 0);  // then silence to the end
    expectHeard(once, decoded.size() + mSegment);
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

// 5 s through a 4.0-second ring: the decoder restarts at the file's end, twice.
TEST_P(MpegStreams, LoopingStreamCrossesItsFileEnd) {
    const std::vector<int16_t> decoded = writeMpeg("music", 5 * kMpegRate, "cacheControl = stream\nloop\n");
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Starting continuous streaming sound 'music' using 4.0-second buffer\n"));
    {
        SLock hold;
        const SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->streamMode, 2);
        EXPECT_EQ(s->bufferLength, 4 * kMpegRate);
        EXPECT_EQ(s->info.length, static_cast<int32_t>(decoded.size()));
    }
    for (int32_t i = 0; i < 4; ++i) {
        settleMpeg("music");
    }
    const int32_t segments = 2 * static_cast<int32_t>(decoded.size()) / (mSegment / 2) + 40;
    for (int32_t i = 0; i < segments; ++i) {
        playMpegSegment("music");
    }
    EXPECT_EQ(isSfxPlaying(handle), 1);
    expectHeard(decoded, 2 * decoded.size() + 100);
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

INSTANTIATE_TEST_SUITE_P(Levels, MpegStreams, ::testing::Values(0, 1, 2));

class MpegStreamsOnVoices : public MpegStreams {};

// A stream's voice waits for a second of sound: the round in which the file's data first lands
// decodes all of it, so the voice starts there, at the play cursor, and the stream keeps up from
// then on without a break.
TEST_P(MpegStreamsOnVoices, StreamStartsInItsFirstDecodingRoundAndPlaysOnUnbroken) {
    const std::vector<int16_t> decoded = writeMpeg("music", 5 * kMpegRate, "cacheControl = stream\nloop\n");
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    int32_t buffered = 0;
    uint32_t dirty = 0;
    for (int32_t i = 0; i < 2000 && buffered == 0; ++i) {
        pollSound();
        SLock hold;
        buffered = findSample("music")->bufferedFrames;
        dirty = findSfxSlot(handle, 0)->dirty;
        if (buffered == 0) {
            sleepSeconds(0.001);
        }
    }
    ASSERT_GT(buffered, 0) << "the file never arrived";
    EXPECT_EQ(dirty & kSfxDirtyStartPending, 0u) << "the voice started with " << buffered << " frames decoded";
    const int32_t segments = 12;
    for (int32_t i = 0; i < segments; ++i) {
        {
            SLock hold;
            mNull.advance(mSegment);
        }
        pollSound();
    }
    const std::vector<int16_t> out = played();
    ASSERT_EQ(out.size(), static_cast<size_t>(segments * mSegment / 2));
    for (size_t k = 0; k < out.size(); ++k) {
        ASSERT_EQ(out[k], decoded[k]) << "frame " << k;
    }
    EXPECT_EQ(isSfxPlaying(handle), 1);
    EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
}

INSTANTIATE_TEST_SUITE_P(Levels, MpegStreamsOnVoices, ::testing::Values(1, 2));

// Table samples open their decoder without reading a header: the table's format is the one
// the buffers are sized for.
class MpegTableSamples : public SoundStreams, public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t level() const override { return GetParam(); }
    int32_t outputRate() const override { return kMpegRate; }

    void writeTable(const char* name, const int32_t bits, const int32_t channels, const int32_t rate,
                    const int32_t length, const int32_t loop) {
        char text[256];
        std::snprintf(text, sizeof(text), "1\n1\n\"%s\"\n2 , %d , %d , %d , %d , %d , 2 , -1, 1000\n20 , 5 , 10000\n",
                      name, bits, channels, rate, length, loop);
        mFolder.write("sound/samplelist.txt", text);
        clearSampleTables();
        loadSampleTable("samplelist.txt");
        ASSERT_EQ(getSampleTableCount(), 1) << gLog;
    }

    void TearDown() override {
        clearSampleTables();
        SoundStreams::TearDown();
    }
};

TEST_P(MpegTableSamples, StreamPlaysInTheTablesFormat) {
    // Stereo at levels 1 and 2 fills the 15360-byte decode staging buffer exactly (3840 frames).
    for (const int32_t channels : {1, 2}) {
        mFolder.write("sound/music.mp3", encodeMpeg(3 * kMpegRate, channels));
        const std::vector<int16_t> decoded = decodeWhole("sound\\music.mp3");
        const int32_t frames = static_cast<int32_t>(decoded.size()) / channels;
        writeTable("music", 16, channels, kMpegRate, frames, 1);
        const uint32_t handle = startSfxNonSpatialized("music");
        ASSERT_NE(handle, 0u) << gLog;
        for (int32_t i = 0; i < 2000; ++i) {
            pollSound();
            SLock hold;
            const SfxSample* const s = findSample("music");
            ASSERT_NE(s, nullptr) << gLog;
            if (s->readPos >= s->info.length) {
                break;
            }
            sleepSeconds(0.001);
        }
        {
            SLock hold;
            const SfxSample* const s = findSample("music");
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->decoder->channels, channels);
            EXPECT_EQ(s->decoder->sampleRate, kMpegRate);
            EXPECT_EQ(s->bufferLength, frames) << "a ring no longer than the sample";
            EXPECT_EQ(s->readPos, frames) << "read whole, once";
            if (level() == 0) {
                EXPECT_EQ(std::memcmp(s->info.data, decoded.data(), decoded.size() * 2), 0) << channels;
            }
        }
        EXPECT_THAT(gLog, Not(HasSubstr("**ERROR**")));
        resetSampleCache();
    }
}

// A table length beyond the file: the decoder's end of data (-1) sets the real length, and the
// loop goes on from the file's start.
TEST_P(MpegTableSamples, LoopReachingTheFileEndBeforeTheTableLengthStartsAgain) {
    mFolder.write("sound/music.mp3", encodeMpeg(3 * kMpegRate, 1));
    const std::vector<int16_t> decoded = decodeWhole("sound\\music.mp3");
    writeTable("music", 16, 1, kMpegRate, 2 * static_cast<int32_t>(decoded.size()), 1);
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    const auto settleStream = [&] {
        for (int32_t i = 0; i < 2000; ++i) {
            pollSound();
            {
                SLock hold;
                const SfxSample* const s = findSample("music");
                if (s == nullptr || s->bufferedFrames >= kMpegRate / 2) {
                    return;
                }
            }
            sleepSeconds(0.001);
        }
    };
    settleStream();
    const int32_t segments = 2 * static_cast<int32_t>(decoded.size()) / (mSegment / 2) + 40;
    for (int32_t i = 0; i < segments; ++i) {
        {
            SLock hold;
            mNull.advance(mSegment);
        }
        settleStream();
    }
    EXPECT_EQ(isSfxPlaying(handle), 1);
    {
        SLock hold;
        const SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->info.length, static_cast<int32_t>(decoded.size()));
    }
    const std::vector<int16_t> out = played();
    const size_t first = firstNonZero(out);
    const size_t start = firstNonZero(decoded);
    ASSERT_GE(out.size(), first + 2 * decoded.size());
    for (size_t k = 0; first + k < out.size(); ++k) {
        const int16_t v = decoded[(start + k) % decoded.size()];
        ASSERT_EQ(out[first + k], level() == 0 ? mixed(v) : v) << "frame " << k;
    }
}

// A resident sample needs its decoder no more: it must not keep one of the shared read slots,
// here with a table length that ends the fill long before the file does.
TEST_P(MpegTableSamples, FinishedFillHoldsNoReadSlot) {
    mFolder.write("sound/long.mp3", encodeMpeg(20 * kMpegRate, 1));
    char text[256];
    std::snprintf(text, sizeof(text), "1\n1\n\"long\"\n2 , 16 , 1 , %d , %d , 0 , 0 , -1, 1000\n20 , 5 , 10000\n",
                  kMpegRate, 2 * kMpegRate);
    mFolder.write("sound/samplelist.txt", text);
    loadSampleTable("samplelist.txt");
    ASSERT_NE(startSfxNonSpatialized("long"), 0u) << gLog;
    for (int32_t i = 0; i < 2000 && gLog.find("Finished initial fill") == std::string::npos; ++i) {
        pollSound();
        sleepSeconds(0.001);
    }
    ASSERT_THAT(gLog, HasSubstr("SOUND: Finished initial fill of 'long'\n"));
    for (int32_t i = 0; i < 20; ++i) {
        pollSound();
        sleepSeconds(0.001);
    }
    SFileInfo file;
    std::snprintf(file.path, sizeof(file.path), "sound\\long.mp3");
    ASSERT_TRUE(getFileInfo(&file));
    std::vector<uint8_t> buffer(16);
    std::vector<int32_t> held;
    for (int32_t slot = submitAsyncRead(&file, 0, 4, buffer.data()); slot != 0;
         slot = submitAsyncRead(&file, 0, 4, buffer.data())) {
        held.push_back(slot);
    }
    EXPECT_EQ(held.size(), static_cast<size_t>(kAsyncSlotCount - 1)) << "every read slot is free again";
    for (const int32_t slot : held) {
        releaseAsyncRead(slot);
    }
}

// A file in another format than its table row: its frames are never decoded into buffers sized
// for the row (at levels 1 and 2 the 15360-byte decode staging buffer); the decoder keeps the
// row's format and passes them over as false syncs. A row MPEG audio cannot have is refused.
TEST_P(MpegTableSamples, FileInAnotherFormatIsNotDecodedIntoTheBuffers) {
    struct SCase {
        const char* label;
        int32_t channels, rate;
    };
    const SCase cases[] = {{"stereo file, mono row", 1, kMpegRate}, {"another rate", 2, 22050}};
    mFolder.write("sound/music.mp3", encodeMpeg(3 * kMpegRate, 2));
    for (const SCase& c : cases) {
        writeTable("music", 16, c.channels, c.rate, 3 * kMpegRate, 1);
        const uint32_t handle = startSfxNonSpatialized("music");
        ASSERT_NE(handle, 0u) << c.label << gLog;
        for (int32_t i = 0; i < 200 && isSfxPlaying(handle) != 0; ++i) {
            pollSound();
            sleepSeconds(0.001);
        }
        {
            SLock hold;
            const SfxSample* const s = findSample("music");
            if (s != nullptr && s->decoder != nullptr) {
                EXPECT_EQ(s->decoder->channels, c.channels) << c.label;
                EXPECT_EQ(s->decoder->sampleRate, c.rate) << c.label;
            }
        }
        resetSampleCache();
    }
    gLog.clear();
    writeTable("music", 8, 2, kMpegRate, 3 * kMpegRate, 1);
    EXPECT_EQ(startSfxNonSpatialized("music"), 0u);
    EXPECT_THAT(gLog, HasSubstr("Can't play 'music' - 8-bit 2-channel 16000 Hz is not an MPEG audio format"));
    SLock hold;
    EXPECT_EQ(findSample("music"), nullptr);
}

// A table length beyond the file: a start past the file's real end cannot be reached by the
// decoder; the start fails with a report instead of ending the program.
TEST_P(MpegTableSamples, FailedDecoderSeekIsReportedAndEndsTheStream) {
    mFolder.write("sound/music.mp3", encodeMpeg(2 * kMpegRate, 1));
    writeTable("music", 16, 1, kMpegRate, 8 * kMpegRate, 1);
    pushSfxOptions();
    setNextSfxFlags(SFX_NON_SPATIALIZED);
    setNextSfxPlaybackPos(6.0f, SFX_POS_SECONDS);
    const uint32_t handle = startSfx("music");
    popSfxOptions();
    EXPECT_EQ(handle, 0u);
    EXPECT_THAT(gLog, HasSubstr("SOUND: **ERROR** Error seeking music to 96000\n"));
    SLock hold;
    EXPECT_EQ(findSample("music"), nullptr) << "the stream is freed";
}

// Moving a stream's read position goes through the decoder: what is decoded next is the file
// from that frame on.
TEST_P(MpegTableSamples, SeekMovesTheDecoder) {
    mFolder.write("sound/music.mp3", encodeMpeg(6 * kMpegRate, 1));
    const std::vector<int16_t> decoded = decodeWhole("sound\\music.mp3");
    writeTable("music", 16, 1, kMpegRate, static_cast<int32_t>(decoded.size()), 0);
    const uint32_t handle = startSfxNonSpatialized("music");
    ASSERT_NE(handle, 0u) << gLog;
    int32_t write = 0;
    {
        SLock hold;
        SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr);
        write = s->writePos;
        ASSERT_EQ(s->seek(30000, write), 1);
        EXPECT_EQ(s->readPos, 30000);
    }
    for (int32_t i = 0; i < 2000; ++i) {
        pollSound();
        SLock hold;
        const SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr) << gLog;
        if (s->readPos >= 30000 + 4000) {
            break;
        }
        sleepSeconds(0.001);
    }
    if (level() == 0) {
        SLock hold;
        const SfxSample* const s = findSample("music");
        ASSERT_NE(s, nullptr);
        ASSERT_GE(s->readPos, 34000);
        for (int32_t k = 0; k < 4000; ++k) {
            const int32_t at = (write + k) % s->bufferLength;
            const int16_t v = static_cast<int16_t>(s->info.data[2 * at] | s->info.data[2 * at + 1] << 8);
            ASSERT_EQ(v, decoded[static_cast<size_t>(30000 + k)]) << "frame " << k;
        }
    }
    EXPECT_EQ(isSfxPlaying(handle), 1);
}

// Caching ahead copies a sample's bytes from its file or package, which for MPEG audio are not
// its samples: such a request fails with a report and leaves nothing cached.
TEST_P(MpegTableSamples, MpegSamplesAreNotCachedAhead) {
    mFolder.write("sound/voice.mp3", encodeMpeg(kMpegRate, 1));
    struct SCase {
        const char* label;
        bool table;
        int32_t dataOffset;
        const char* message;
    };
    const SCase cases[] = {
        {"option file", false, -1, "Error reading file data for voice"},
        {"table row with an offset", true, 0, "Error reading file data for voice"},
        {"table row", true, -1, "Error reading file data for voice"},
    };
    for (const SCase& c : cases) {
        gLog.clear();
        clearSampleTables();
        if (c.table) {
            char text[256];
            std::snprintf(text, sizeof(text), "1\n1\n\"voice\"\n2 , 16 , 1 , %d , %d , 0 , 0 , %d, 1000\n20 , 5 , 10000\n",
                          kMpegRate, kMpegRate, c.dataOffset);
            mFolder.write("sound/samplelist.txt", text);
            loadSampleTable("samplelist.txt");
        }
        EXPECT_EQ(touchSample("voice", 1), 0) << c.label;
        EXPECT_THAT(gLog, HasSubstr(c.message)) << c.label;
        SLock hold;
        EXPECT_EQ(findSample("voice"), nullptr) << c.label;
    }
    // The package path with the last row.
    gLog.clear();
    CInStreamFile package;
    EXPECT_EQ(loadPackageSample(0x736D706Cu, "voice.mp3", &package), 0);
    EXPECT_THAT(gLog, HasSubstr("Can't load 'voice' from its package - unknown data offset"));
}

INSTANTIATE_TEST_SUITE_P(Levels, MpegTableSamples, ::testing::Values(0, 1));

}  // namespace
