#include "sound/sndmain.h"

#include "platform/audio.h"
#include "sound/Mp3Decoder.h"
#include "support/dosio.h"
#include "tools/sound/CSoundWriter.h"
#include "wincore/wasyncio.h"
#include "wincore/winsys.h"
#include "TestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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
        ASSERT_EQ(openSoundDevice(), 1);
        ASSERT_EQ(getHwSoundMixingLevel(), level());
        ASSERT_EQ(setSoundOutputMode(16, 1, 8000), 1);
        ASSERT_EQ(startSoundOutput(), 1) << gLog;
        killSoundThread();
        // 0.5 s x 8000 / 8 = 500, rounded up to 512 frames of 2 bytes.
        mSegment = 512 * 2;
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
        ASSERT_EQ(out[first + k], mixed(signal(static_cast<int32_t>(k % frames)))) << "frame " << k;
    }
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
        ASSERT_EQ(out[first + k], signal(static_cast<int32_t>(k % frames))) << "frame " << k;
    }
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

}  // namespace
