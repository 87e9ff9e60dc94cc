// The sample cache: tables, packages, the memory report, the budget and user samples.
#include "sound/sndmain.h"

#include "tools/package/CPackageWriter.h"
#include "tools/sound/CSoundWriter.h"
#include "TestFolder.h"
#include "engine/package.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using ::testing::HasSubstr;

// Everything the engine logs piles up here. SetUp empties it, and a test clears it again where
// only the output of the next call may count.
std::string gLog;

void collect(const char* text) {
    gLog += text;
}

// The cache, the tables, the budget and the log sink outlive a single test, so SetUp and TearDown
// both reset the cache and the tables. A test can therefore count entries from zero.
class SampleCache : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        setSoundLogSink(collect);
        setSoundDevice(nullptr);
        resetSampleCache();
        clearSampleTables();
        // Set again for each test, because BudgetEjectsIdleSamplesButNotLockedOrStatic shrinks it
        // to 1500 bytes. The second figure is the one EmptyCacheStats reads back.
        setSampleMemoryBudget(0x200000, 0x400000);
    }
    void TearDown() override {
        resetSampleCache();
        clearSampleTables();
        setSoundLogSink(nullptr);
    }

    // One channel of 8 bits makes a frame one byte, so the frame count is also the size that the
    // budget and the memory report see.
    static bool userSample(const char* name, const int32_t frames) {
        SampleInfo info;
        std::snprintf(info.name, sizeof(info.name), "%s", name);
        info.type = 1;
        info.bits = 8;
        info.channels = 1;
        info.rate = 8000;
        info.length = frames;
        return createUserSample(info) == 1;
    }

    // mDir is built from mFolder.path(), so mFolder must be declared first. Destruction runs in
    // reverse, and mDir goes while the folder object still exists.
    TestFolder mFolder;
    ScopedCurrentDir mDir{mFolder.path()};
};

// Fields not set here keep the STableRow defaults. Several tests lean on the default length of
// 100: it is the loop end of "mid" and the length in the warning about 'vag'.
STableRow row(const char* name) {
    STableRow r;
    r.name = name;
    return r;
}

TEST_F(SampleCache, TablesMergeSortedAndFindWithoutCase) {
    mFolder.write("sound/samplelist.txt", makeSampleTable({row("zeta"), row("Alpha")}));
    STableRow loop = row("mid");
    // A looping row without a range of its own loops over the whole sample, hence 0 to 100 below.
    loop.loop = 1;
    mFolder.write("sound/voxsamplelist.txt", makeSampleTable({loop}));
    loadSampleTable("samplelist.txt");
    loadSampleTable("voxsamplelist.txt");
    ASSERT_EQ(getSampleTableCount(), 3);
    EXPECT_STREQ(getSampleTableName(0), "Alpha");
    EXPECT_STREQ(getSampleTableName(1), "mid");
    EXPECT_STREQ(getSampleTableName(2), "zeta");
    SampleInfo info;
    // The lookup drops the extension and ignores case, so "MID.wav" has to reach the row "mid" of
    // the second table.
    std::strcpy(info.name, "MID.wav");
    ASSERT_EQ(getSampleInfo(&info), 1);
    EXPECT_EQ(info.loopStart[0], 0);
    EXPECT_EQ(info.loopEnd[0], 100);
    SampleInfo missing;
    std::strcpy(missing.name, "nothere");
    EXPECT_EQ(getSampleInfo(&missing), 0);
    EXPECT_THAT(gLog, HasSubstr("'nothere' not found in the sample table."));
}

TEST_F(SampleCache, TableVersionCountAndBadEntries) {
    // A wrong version refuses the whole table, so its row must not be counted.
    mFolder.write("sound/v2.txt", makeSampleTable({row("a")}, 2));
    loadSampleTable("v2.txt");
    EXPECT_EQ(getSampleTableCount(), 0);
    EXPECT_THAT(gLog, HasSubstr("Sample table file 'v2.txt' is bad version 2"));
    mFolder.write("sound/zero.txt", makeSampleTable({}, 1, 0));
    loadSampleTable("zero.txt");
    EXPECT_THAT(gLog, HasSubstr("SOUND: Loaded sample table 'zero.txt': 0 samples"));
    // Six of the seven rows differ from the default in one respect each, and only two rows may
    // survive the load. The two earlier tables added nothing, so the count belongs to bad.txt
    // alone. For 'vag', 100 = 3 x 28 + 16, which leaves a partial packet.
    STableRow rate0 = row("rate0");
    rate0.rate = 0;
    STableRow type9 = row("type9");
    type9.type = 9;
    STableRow nibble = row("nibble");
    nibble.bits = 4;
    STableRow empty = row("empty");
    empty.length = 0;
    STableRow escape = row("../x");
    STableRow vag = row("vag");
    vag.type = 4;
    mFolder.write("sound/bad.txt", makeSampleTable({rate0, type9, nibble, empty, escape, vag, row("good")}));
    gLog.clear();
    loadSampleTable("bad.txt");
    EXPECT_EQ(getSampleTableCount(), 2) << gLog;
    EXPECT_THAT(gLog, HasSubstr("WARNING: Sample 'rate0'"));
    EXPECT_THAT(gLog, HasSubstr("WARNING: Sample 'vag' has length 100, which is not a multiple of packet size 28"));
}

TEST_F(SampleCache, CorruptTablesAreFatal) {
    // The text starts with the version, then the sample count, then the quoted names. The cases
    // break a name's length, a row that ends after three fields, a count with far too few names
    // behind it, and a version that is no number.
    struct SCase {
        const char* label;
        std::string text;
    } const cases[] = {
        {"name of 64", makeSampleTable({row(std::string(64, 'n').c_str())})},
        {"short line", "1\n1\n\"a\"\n1 , 16 , 1\n"},
        {"huge count", "1\n2000000000\n\"a\"\n"},
        {"no version", "x\n"},
    };
    for (const SCase& c : cases) {
        mFolder.write("sound/t.txt", c.text);
        // The load runs in a child process, so its exit neither ends this test nor alters the
        // parent's tables, and the loop can go on.
        EXPECT_EXIT(loadSampleTable("t.txt"), ::testing::ExitedWithCode(1), HasSubstr("Sample table t.txt is corrupt"))
            << c.label;
    }
}

TEST_F(SampleCache, PackageChunksBecomeStaticResidentSamples) {
    STableRow r = row("pkg");
    r.length = 10;
    // The sample data starts 44 bytes into the wave, after a plain PCM WAV header. Ten 16-bit mono
    // frames give the 20 bytes in the log line.
    r.dataOffset = 44;
    STableRow unknownOffset = row("nooff");
    unknownOffset.dataOffset = -1;
    mFolder.write("sound/t.txt", makeSampleTable({r, unknownOffset, row("short")}));
    loadSampleTable("t.txt");
    SWaveSpec spec;
    spec.data = pcm16Ramp(10);
    const std::string wave = makeWave(spec);
    CPackageWriter writer;
    const uint32_t smpl = CPackageWriter::tag("smpl");
    // Only the first chunk can be cached. The second has a row with offset -1, the third holds 50
    // bytes where its row promises 100 frames, and the fourth has no row.
    writer.addChunk(smpl, "pkg.wav", wave)
        .addChunk(smpl, "nooff", wave)
        .addChunk(smpl, "short", wave.substr(0, 50))
        .addChunk(smpl, "stranger", wave)
        .addEnd();
    // The handler is looked up by the chunk's tag while the package loads, so it must be
    // registered first.
    addPackageLoadHandler(smpl, packageHandler_smpl);
    CInStreamMemory in(writer.bytes().data(), static_cast<int32_t>(writer.bytes().size()));
    char error[200] = {};
    // The load still returns 1: a sample chunk that cannot be used is logged and skipped, and the
    // rest of the package goes on.
    ASSERT_EQ(loadPackageFromStream(&in, error, sizeof(error)), 1) << error;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Cached sample pkg (20 bytes)"));
    EXPECT_THAT(gLog, HasSubstr("unknown data offset"));
    EXPECT_THAT(gLog, HasSubstr("Error reading file data for short"));
    EXPECT_THAT(gLog, HasSubstr("stranger in package, but not in sample table"));
    // Three of the chunks left the handler through an error path, and those paths must balance the
    // sound lock as well.
    EXPECT_FALSE(isSoundLocked());
    SampleInfo info;
    std::strcpy(info.name, "pkg");
    ASSERT_EQ(getSampleInfo(&info), 1);
    // 1 is the value that the word STATIC gives in an option file, as ParseCases shows.
    EXPECT_EQ(info.cacheControl, 1);
    int32_t inUse = -1, idle = -1, freeEntries = -1;
    // The counts start at -1 so that one left unwritten is noticed, and nullptr skips a figure.
    // One cached, unplayed sample is idle and leaves 256 - 1 = 255 free entries.
    getSampleCacheStats(&inUse, nullptr, &idle, nullptr, &freeEntries, nullptr);
    EXPECT_EQ(inUse, 0);
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(freeEntries, 255);
}

TEST_F(SampleCache, MemoryReportListsEntries) {
    ASSERT_TRUE(userSample("hum", 2048));
    COutStreamMemory out;
    reportSampleCache(out);
    const std::string text(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
    // The whole text is compared, so column widths and blank lines count too. 2048 one-byte frames
    // are 2.0k.
    EXPECT_EQ(text,
              "*** Sample cache memory report ***\n\n"
              "hum                             Type:1  Stream:0  Cache:0  Hz:8000  Length:  2.0k  MemSize:  2.0k\n"
              "\nTotal: 1 samples, 2k\n");
}

TEST_F(SampleCache, EmptyCacheStats) {
    int32_t v[6] = {-1, -1, -1, -1, -1, -1};
    getSampleCacheStats(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[4], 256);
    EXPECT_EQ(v[5], 0x400000);
}

TEST_F(SampleCache, BudgetEjectsIdleSamplesButNotLockedOrStatic) {
    ASSERT_TRUE(userSample("a", 1000));
    ASSERT_TRUE(userSample("b", 1000));
    ASSERT_NE(lockSample("b", 0, 10), nullptr);
    // Locks on a sample do not nest. The refused second call adds nothing, so the single
    // unlockSample below is enough to release "b".
    EXPECT_EQ(lockSample("b", 0, 10), nullptr);
    EXPECT_THAT(gLog, HasSubstr("lockSample(b) - already locked"));
    // The two samples hold 2000 bytes against a new limit of 1500. Lowering the budget ejects at
    // once, and "a" is the only entry free to go.
    setSampleMemoryBudget(0, 1500);
    EXPECT_THAT(gLog, HasSubstr("SOUND: Ejecting 'a' from the cache"));
    int32_t idle = 0;
    getSampleCacheStats(nullptr, nullptr, &idle, nullptr, nullptr, nullptr);
    EXPECT_EQ(idle, 1) << "the locked one stays";
    unlockSample("b");
    // 1000 new bytes beside the 1000 of "b" would pass 1500, so "b" has to make room.
    EXPECT_EQ(ensureSampleMemory(1000), 1) << "unlocked, b can go: " << gLog;
    EXPECT_THAT(gLog, HasSubstr("SOUND: Ejecting 'b' from the cache"));
    // 2000 bytes exceed the budget of 1500 even with the cache empty.
    EXPECT_EQ(ensureSampleMemory(2000), 0) << "nothing is left to eject";
}

TEST_F(SampleCache, AllProtectedEntriesRefuseANewOne) {
    // One-byte samples keep the budget out of play: the 256 entries run out first, and the lock on
    // each one bars its reuse.
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(userSample(("s" + std::to_string(i)).c_str(), 1));
        ASSERT_NE(lockSample(("s" + std::to_string(i)).c_str(), 0, 1), nullptr);
    }
    gLog.clear();
    EXPECT_EQ(allocSampleSlot(), nullptr);
    EXPECT_THAT(gLog, HasSubstr("allocSampleSlot failed - all slots taken?!?"));
    for (int i = 0; i < 256; ++i) {
        unlockSample(("s" + std::to_string(i)).c_str());
    }
}

TEST_F(SampleCache, UserSampleLengthMustBeWholePackets) {
    SampleInfo info;
    std::strcpy(info.name, "odd");
    info.type = 4;
    info.bits = 4;
    info.channels = 1;
    info.rate = 8000;
    // 30 = 28 + 2, so two frames would be left over after the first packet.
    info.length = 30;
    EXPECT_EQ(createUserSample(info), 0);
    EXPECT_THAT(gLog, HasSubstr("Can't create user sample 'odd' - length 30 is not a multiple of packet size of 28"));
}

// The two distances are compared only when ok is 1; the zeros in the refused rows are not looked
// at.
struct SSfxCase {
    const char* label;
    const char* text;
    int32_t ok;
    const char* message;
    float refDist, minDist;
};

TEST(SfxOptionFiles, ParseCases) {
    // A volume limit is stored as a distance, minDist = refDist / maxVol: 40 / 2 = 20, and 40 / 4
    // = 10 when the file gives none. So maxVol needs refDist before it and clashes with an
    // explicit minDist. Blank lines count in the reported line numbers. An unknown cache word is
    // cut to 15 characters.
    const SSfxCase cases[] = {
        {"ref only", "refDist = 40\n", 1, "", 40, 10},
        {"ref then maxVol", "refDist = 40\nmaxVol = 2\n", 1, "", 40, 20},
        {"comments and blanks", "// x\n\n  refDist=40 // c\n", 1, "", 40, 10},
        {"maxVol first", "maxVol = 2\n", 0, "maxVol specified on line 1 without first specifying reference distance",
         0, 0},
        {"minDist then maxVol", "refDist = 40\nminDist = 3\nmaxVol = 2\n", 0,
         "Minimum distance specified on line 2, then again on line 3", 0, 0},
        {"tiny ref", "refDist = 0.05\n", 0, "Reference volume distance 0.05 is too small line 1!", 0, 0},
        {"ref twice", "refDist = 1\n\nrefDist = 2\n", 0, "Reference distance specified on line 1, then again on line 3",
         0, 0},
        {"loop with value", "Loop = 1\n", 0, "Error parsing line 1: Loop = 1", 0, 0},
        {"bad length", "length = 0\n", 0, "Invalid length 0 line 1", 0, 0},
        {"long cache word", "cacheControl = streamstreamstreamstream\n", 0, "Invalid cache type 'streamstreamstr' on line 1",
         0, 0},
    };
    for (const SSfxCase& c : cases) {
        SampleInfo info;
        CInStreamMemory in(c.text, static_cast<int32_t>(std::strlen(c.text)));
        char message[96] = {};
        EXPECT_EQ(parseSfxOptions(info, in, message, sizeof(message)), c.ok) << c.label;
        EXPECT_STREQ(message, c.message) << c.label;
        if (c.ok) {
            EXPECT_EQ(info.refDist, c.refDist) << c.label;
            EXPECT_EQ(info.minDist, c.minDist) << c.label;
        }
    }
    SampleInfo info;
    // Keywords and cache words ignore case. LOOP comes before the length here, yet the loop ends
    // at 50, so its range must not be fixed before the length is known.
    const char* const words = "LOOP\nlength = 50\ncacheControl = STATIC\npriority = 7\n";
    CInStreamMemory in(words, static_cast<int32_t>(std::strlen(words)));
    char message[8];
    ASSERT_EQ(parseSfxOptions(info, in, message, sizeof(message)), 1);
    EXPECT_EQ(info.cacheControl, 1);
    EXPECT_EQ(info.priority, 7);
    EXPECT_EQ(info.loopStart[0], 0);
    EXPECT_EQ(info.loopEnd[0], 50);
    // The line is 289 characters long and the buffer holds 32, so a length of 31 shows that the
    // message was both cut and terminated.
    const std::string longLine = "nonsense " + std::string(280, 'x') + "\n";
    SampleInfo other;
    CInStreamMemory longIn(longLine.data(), static_cast<int32_t>(longLine.size()));
    char small[32];
    EXPECT_EQ(parseSfxOptions(other, longIn, small, sizeof(small)), 0);
    EXPECT_EQ(std::strlen(small), sizeof(small) - 1) << "the message is cut to the buffer";
}

}  // namespace
