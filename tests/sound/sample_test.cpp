// Sample files: loading waves, options, cache control, names, packets and positions.
#include "sound/sndmain.h"

#include "tools/sound/CSoundWriter.h"
#include "TestFolder.h"
#include "support/CInStreamFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ::testing::HasSubstr;

std::string gLog;

void collect(const char* text) {
    gLog += text;
}

class SampleFiles : public ::testing::Test {
protected:
    // The cache and the sample tables are global. A sample left from another test would answer
    // from memory instead of being read from this test's folder.
    void SetUp() override {
        gLog.clear();
        setSoundLogSink(collect);
        setSoundDevice(nullptr);
        resetSampleCache();
        clearSampleTables();
    }
    void TearDown() override {
        resetSampleCache();
        setSoundLogSink(nullptr);
    }

    // The order of these two members matters: mDir's initialiser uses mFolder.path(), so the
    // folder must be built first, and it is destroyed last, after mDir.
    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

// Each frame is two bytes, so 50 frames give 100 bytes. The ramp starts at 100, and the other
// fields keep the SWaveSpec defaults.
SWaveSpec mono16(const int32_t frames) {
    SWaveSpec spec;
    spec.data = pcm16Ramp(frames, 100);
    return spec;
}

TEST_F(SampleFiles, TouchLoadsAWaveAndItsDataIsResident) {
    mFolder.write("sound/ramp.wav", makeWave(mono16(50)));
    // The extension and the letter case don't matter for finding a sample: it is loaded as
    // "Ramp.WAV" and then found as "ramp".
    ASSERT_EQ(touchSample("Ramp.WAV", 0), 1) << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Cached sample Ramp (100 bytes)"));
    SampleInfo info;
    std::strcpy(info.name, "ramp");
    ASSERT_EQ(getSampleInfo(&info), 1);
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.length, 50);
    // The sample data follows a 12-byte RIFF header, a 24-byte "fmt " chunk and the 8-byte header
    // of the data chunk: 12 + 24 + 8 = 44.
    EXPECT_EQ(info.dataOffset, 44);
    ASSERT_NE(info.data, nullptr);
    EXPECT_EQ(info.data[2], 101) << "the second frame's low byte";
    EXPECT_EQ(touchSample("ramp", 2), 1) << "a cached sample answers at once";
}

struct SWaveCase {
    const char* label;
    SWaveSpec spec;
    const char* reason;  // null: loads
};

// Takes the spec by value, so each row changes its own copy. The change is a plain function
// pointer, so the lambdas passed in can't capture anything.
SWaveSpec with(SWaveSpec spec, void (*change)(SWaveSpec&)) {
    change(spec);
    return spec;
}

TEST_F(SampleFiles, WaveReaderAcceptsAndRefuses) {
    // An odd-sized chunk must load with or without its pad byte. In the wrapping rows the size
    // 0xFFFFFFF8 plus an 8-byte chunk header comes to 0 in 32 bits, so a plain sum would seem to
    // fit in the file. Three bytes are not a whole number of 2-byte packets, but they are fine for
    // 4-bit mono, where a packet is one byte.
    const SWaveCase cases[] = {
        {"extra chunk first", with(mono16(10), [](SWaveSpec& s) { s.extraChunks = {makeChunk("LIST", "abcd")}; }),
         nullptr},
        {"odd padded chunk", with(mono16(10), [](SWaveSpec& s) { s.extraChunks = {makeChunk("fact", "abc", true)}; }),
         nullptr},
        {"odd unpadded chunk", with(mono16(10), [](SWaveSpec& s) { s.extraChunks = {makeChunk("fact", "abc")}; }),
         nullptr},
        {"8-bit stereo", with(mono16(10), [](SWaveSpec& s) { s.bits = 8, s.channels = 2; }), nullptr},
        {"data first", with(mono16(10), [](SWaveSpec& s) { s.dataFirst = true; }), "preceeds"},
        {"wrong bytes per second", with(mono16(10), [](SWaveSpec& s) { s.bytesPerSecond = 12345; }),
         "Invalid bytes/sec value"},
        {"three channels", with(mono16(10), [](SWaveSpec& s) { s.channels = 3; }), "Invalid number of channels: 3"},
        {"unknown tag", with(mono16(10), [](SWaveSpec& s) { s.tag = 0x55; }), "Invalid \"fmt\" chunk tag: 0055"},
        {"rate 0", with(mono16(10), [](SWaveSpec& s) { s.rate = 0; }), "Invalid sample rate: 0"},
        {"rate 96000", with(mono16(10), [](SWaveSpec& s) { s.rate = 96000; }), "Invalid sample rate: 96000"},
        {"data larger than file", with(mono16(10), [](SWaveSpec& s) { s.dataSizeOverride = 0x7FFFFFF0; }),
         "No \"data\" chunk found"},
        {"wrapping data size", with(mono16(10), [](SWaveSpec& s) { s.dataSizeOverride = 0xFFFFFFF8; }),
         "No \"data\" chunk found"},
        {"wrapping chunk size",
         with(mono16(10), [](SWaveSpec& s) { s.extraChunks = {std::string("JUNK\xF8\xFF\xFF\xFF", 8)}; }),
         "Required \"fmt\" chunk not found"},
        {"not a whole packet", with(mono16(0), [](SWaveSpec& s) { s.data = "abc"; }), "not a multiple"},
        {"4-bit mono", with(mono16(0), [](SWaveSpec& s) { s.tag = 0x20, s.bits = 4, s.data = "abc"; }), nullptr},
    };
    for (const SWaveCase& c : cases) {
        gLog.clear();
        mFolder.write("sound/w.wav", makeWave(c.spec));
        SfxSample sample;
        std::strcpy(sample.info.name, "w");
        CInStreamFile file;
        // Called directly rather than through touchSample, because each row reuses the name "w"
        // and a cached sample would answer for the new file.
        const int32_t loaded = loadSampleFile(sample, file);
        // Closed on success and on failure alike, since the next row rewrites the same file.
        file.close();
        if (c.reason == nullptr) {
            EXPECT_EQ(loaded, 1) << c.label << ": " << gLog;
        } else {
            EXPECT_EQ(loaded, 0) << c.label;
            EXPECT_THAT(gLog, HasSubstr("Can't load 'sound\\w.wav': ")) << c.label;
            EXPECT_THAT(gLog, HasSubstr(c.reason)) << c.label;
        }
    }
}

TEST_F(SampleFiles, TouchReadsOptionsAndHonoursCacheControl) {
    mFolder.write("sound/river.wav", makeWave(mono16(10)));
    mFolder.write("sound/river.sfx", "cacheControl = stream\n");
    // The options file marks the sample as streaming, so the request to cache it is turned down
    // with a 0 although the wave itself is valid.
    EXPECT_EQ(touchSample("river", 0), 0);
    EXPECT_THAT(gLog, HasSubstr("Ignoring request to cache a streaming sample 'river'"));
    mFolder.write("sound/bell.wav", makeWave(mono16(10)));
    mFolder.write("sound/bell.sfx", "refDist = 8\n");
    // The table must be loaded but lack "bell", so that the touch reports the missing row and
    // falls back to the files on disk.
    STableRow other;
    other.name = "other";
    mFolder.write("sound/samplelist.txt", makeSampleTable({other}));
    loadSampleTable("samplelist.txt");
    gLog.clear();
    ASSERT_EQ(touchSample("bell", 2), 1) << gLog;
    EXPECT_THAT(gLog, HasSubstr("'bell' not found in the sample table - fetching info from disk."));
    SampleInfo info;
    std::strcpy(info.name, "bell");
    ASSERT_EQ(getSampleInfo(&info), 1);
    EXPECT_EQ(info.refDist, 8.0f);
    EXPECT_EQ(info.minDist, 2.0f);
    EXPECT_EQ(info.cacheControl, 1) << "mode 2 makes it static";
    setSampleMemoryBudget(0, 0);
    EXPECT_EQ(getSampleInfo(&info), 1) << "a static sample is never ejected";
    // Neither SetUp nor TearDown restores the budget, so a zero left here would carry into later
    // tests.
    setSampleMemoryBudget(0x200000, 0x400000);
    clearSampleTables();
}

TEST_F(SampleFiles, EmptyWaveIsNotCached) {
    mFolder.write("sound/empty.wav", makeWave(mono16(0)));
    EXPECT_EQ(touchSample("empty", 0), 0);
    EXPECT_THAT(gLog, HasSubstr("empty sample"));
    int32_t freeEntries = 0;
    // Outputs that aren't wanted may be null. SetUp emptied the cache, so 256 free entries means
    // that none is in use.
    getSampleCacheStats(nullptr, nullptr, nullptr, nullptr, &freeEntries, nullptr);
    EXPECT_EQ(freeEntries, 256) << "a failed load leaves no entry";
}

TEST_F(SampleFiles, NamesThatLeaveTheSoundFolderAreRefused) {
    // This wave really exists outside the sound folder, so refusing "../secret" can't be put down
    // to a missing file.
    mFolder.write("secret.wav", makeWave(mono16(10)));
    const std::string long64(64, 'n');
    for (const char* name : {"../secret", "a/b", "a\\b", "c:x", long64.c_str()}) {
        gLog.clear();
        EXPECT_EQ(touchSample(name, 0), 0) << name;
        EXPECT_THAT(gLog, HasSubstr("SOUND: **ERROR** ")) << name;
    }
    // The longest accepted name has 63 characters; the one with 64 was refused above.
    std::string long63(63, 'n');
    mFolder.write("sound/" + long63 + ".wav", makeWave(mono16(10)));
    EXPECT_EQ(touchSample(long63.c_str(), 0), 1) << gLog;
}

TEST_F(SampleFiles, PacketGeometryAndConverters) {
    SampleInfo info;
    struct SCase {
        // Each row gives the smallest unit that can be stored. 4-bit mono packs two frames into a
        // byte and 4-bit stereo one, while types 4 to 6 use blocks, such as 28 frames in 16 bytes.
        int32_t type, bits, channels, frames, bytes;
    } const cases[] = {{1, 16, 2, 1, 4}, {1, 8, 1, 1, 1}, {2, 16, 2, 1, 4}, {3, 4, 1, 2, 1},
                       {3, 4, 2, 1, 1},  {4, 4, 1, 28, 16}, {5, 4, 2, 64, 72}, {6, 4, 1, 56, 32}};
    for (const SCase& c : cases) {
        info.type = c.type;
        info.bits = c.bits;
        info.channels = c.channels;
        int32_t frames = 0;
        int32_t bytes = 0;
        EXPECT_TRUE(getSamplePacket(info, &frames, &bytes));
        EXPECT_EQ(frames, c.frames) << c.type;
        EXPECT_EQ(bytes, c.bytes) << c.type;
    }
    info.type = 4;
    // The last argument picks the rounding. 100 frames / 28 is 3.57, rounded up to 4 packets or 64
    // bytes; below, 40 bytes / 16 is 2.5, rounded down to 2 packets or 56 frames.
    EXPECT_EQ(sampleFramesToBytes(info, 100, 1), 64) << "4 packets of 28 frames";
    EXPECT_EQ(sampleBytesToFrames(info, 40, -1), 56);
    info.type = 1;
    info.bits = 4;
    info.channels = 1;
    EXPECT_FALSE(getSamplePacket(info, nullptr, nullptr)) << "a 0-byte packet is refused";
    // With no valid packet size the conversion answers 0 instead of dividing by zero.
    EXPECT_EQ(sampleBytesToFrames(info, 10, 0), 0);
}

TEST_F(SampleFiles, PositionConversionAndLoopTypes) {
    SampleInfo info;
    info.rate = 1000;
    info.length = 1000;
    // With a length and a rate of 1000, half the sample is 500 frames. Two seconds give 2000, past
    // the end, so the conversion doesn't clamp.
    EXPECT_EQ(cvtPlaybackPos(info, 0.5f, SFX_POS_FRACTION, SFX_POS_SAMPLES), 500.0f);
    EXPECT_EQ(cvtPlaybackPos(info, 2.0f, SFX_POS_SECONDS, SFX_POS_SAMPLES), 2000.0f);
    EXPECT_EQ(getLoopType(info), 0);
    // Setting a loop start at 0 turns the default of no loop into a loop over the whole sample, so
    // position 1.25 wraps to 0.25. An end at 500, short of the full length, makes the loop exotic.
    info.loopStart[0] = 0;
    EXPECT_EQ(getLoopType(info), 1);
    EXPECT_NEAR(wrapPlaybackPos(info, 1.25f, SFX_POS_FRACTION), 0.25f, 1e-6);
    info.loopEnd[0] = 500;
    EXPECT_EQ(hasExoticLoops(info), 1);
    EXPECT_EQ(getSampleLengthSeconds(info), 1.0f);
    info.rate = 0;
    EXPECT_EQ(getSampleLengthSeconds(info), 0.0f);
}

// A fraction can only be scaled by a known length, and a fresh SampleInfo has none. The name is
// filled in because the message quotes it.
TEST(SampleFilesDeath, FractionOfUnknownLengthIsFatal) {
    const DeathTestFolder inFolder;  // the fatal errors' log
    SampleInfo info;
    std::strcpy(info.name, "x");
    EXPECT_EXIT(cvtPlaybackPos(info, 0.5f, SFX_POS_FRACTION, SFX_POS_SAMPLES), ::testing::ExitedWithCode(1),
                HasSubstr("can't use relative sample position when length of x is not known."));
}

}  // namespace
