// Lip-sync tracks: their mouth values, the cache by base name, packages and damaged tracks.
#include "core/anim/lipsync.h"

#include "TestFolder.h"
#include "engine/package.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tools/lipsync/lipwriter.h"
#include "tools/package/CPackageWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using lipwriter::EDamage;

namespace {

// The lip-sync cache and the debug log are global, so both are put back around each test: the
// cache is emptied before and after, and the log is closed in case a test stopped early. Tests
// write tracks under sound/, relative to the test folder that inFolder makes current, and either
// look them up by name or read bytes straight into a track, past the cache.
class LipSyncTest : public ::testing::Test {
protected:
    void SetUp() override { resetLipSyncCache(); }
    void TearDown() override {
        resetLipSyncCache();
        setDebugLogFile(nullptr);
    }
    void writeTrack(const std::string& name, const std::string& packed, EDamage damage = EDamage::none) const {
        folder.write("sound/" + name, lipwriter::lipFile(packed, damage));
    }
    static void loadBytes(CLipSyncData& track, const std::string& bytes) {
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        track.loadStream(in);
    }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST(LipSyncWriter, PacksTheFirstValueOfEachPairIntoTheLowNibble) {
    // The values 10 and 4 share the byte 0x4A, the first in the low four bits. The odd 15 is left
    // alone in 0x0F. The lengths are given because the expected file contains zero bytes, which
    // would end a plain literal: a four-byte size of 1, then the data.
    EXPECT_EQ(lipwriter::packMouthValues({10, 4, 15}), std::string("\x4A\x0F", 2));
    EXPECT_EQ(lipwriter::lipFile("\x4A"), std::string("\x01\x00\x00\x00\x4A", 5));
}

TEST_F(LipSyncTest, MouthValuesComeThirtyASecondLowNibbleFirst) {
    CLipSyncData track;
    loadBytes(track, lipwriter::lipFile("\x4A"));
    // The size counts bytes, and a byte holds two mouth values.
    ASSERT_EQ(track.size, 1);
    struct SCase {
        float seconds;
        int32_t value;
    } cases[] = {
        {0.0f, 0},        {-1.0f, 0},        {0.001f, 10},  {1.0f / 60.0f, 10}, {1.0f / 30.0f + 1.0e-5f, 4},
        {0.06f, 4},       {2.0f / 30.0f + 1.0e-5f, 0}, {100.0f, 0}, {1.0e30f, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(track.getMouthValue(c.seconds), c.value) << "t = " << c.seconds;
    }
    CLipSyncData empty;
    EXPECT_EQ(empty.getMouthValue(0.5f), 0);
}

TEST_F(LipSyncTest, LookUpIgnoresDirectoryExtensionAndLetterCase) {
    setDebugLogFile("debug.log");
    writeTrack("line01.lip", "\x21");
    CLipSyncData* const first = getLipSyncData("voices\\line01.wav", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getMouthValue(0.01f), 1);
    // With the load flag at 0 a track can only come from the cache, so getting the same pointer
    // shows that the name was reduced to the same base name.
    EXPECT_EQ(getLipSyncData("LINE01.mp3", 0), first);
    EXPECT_EQ(getLipSyncData("other/Line01", 1), first);
    EXPECT_EQ(getLipSyncCacheCount(), 1);
    setDebugLogFile(nullptr);
    EXPECT_THAT(readFile("debug.log"), HasSubstr("LIP: Loaded data for 'line01'"));
}

TEST_F(LipSyncTest, MissingTrackOrNoLoadFlagGivesNullAndCachesNothing) {
    writeTrack("there.lip", "\x11");
    // Here the file exists and only the flag prevents the load. In the next call the flag is set
    // and the file is absent, which must give null and not a fatal error.
    EXPECT_EQ(getLipSyncData("there.wav", 0), nullptr);
    EXPECT_EQ(getLipSyncData("absent.wav", 1), nullptr);
    EXPECT_EQ(getLipSyncCacheCount(), 0);
}

TEST_F(LipSyncTest, ResetEmptiesTheCacheSoTheFileIsReadAgain) {
    writeTrack("a.lip", "\x03");
    ASSERT_NE(getLipSyncData("a.wav", 1), nullptr);
    setDebugLogFile("debug.log");
    resetLipSyncCache();
    EXPECT_EQ(getLipSyncCacheCount(), 0);
    EXPECT_EQ(getLipSyncData("a.wav", 0), nullptr);
    // The file is rewritten with 5 in place of 3, so the value read afterwards shows that it came
    // from the file and not from an old entry.
    writeTrack("a.lip", "\x05");
    CLipSyncData* const again = getLipSyncData("a.wav", 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMouthValue(0.01f), 5);
    setDebugLogFile(nullptr);
    EXPECT_THAT(readFile("debug.log"), HasSubstr("LIP: Resetting cache"));
}

TEST_F(LipSyncTest, BaseNamesOver47CharactersAreRefused) {
    const std::string fits(47, 'f');
    const std::string tooLong(48, 'l');
    writeTrack(fits + ".lip", "\x01");
    // The file for the 48-character name does exist, so the null below comes from the length of
    // the name and not from a missing track.
    writeTrack(tooLong + ".lip", "\x01");
    EXPECT_NE(getLipSyncData((fits + ".wav").c_str(), 1), nullptr);
    EXPECT_EQ(getLipSyncData((tooLong + ".wav").c_str(), 1), nullptr);
    EXPECT_EQ(getLipSyncData(std::string(600, 'x').c_str(), 1), nullptr);
    EXPECT_EQ(getLipSyncCacheCount(), 1);
}

TEST_F(LipSyncTest, PackageChunksFillTheCacheAndCachedTracksAreSkipped) {
    writeTrack("held.lip", "\x07");
    ASSERT_NE(getLipSyncData("held", 1), nullptr);
    CPackageWriter package;
    lipwriter::addLipChunk(package, "speech\\new.lip", "\x09");
    // The chunk differs from the cached name in case and extension and carries 2 where the cached
    // track has 7, so a replaced entry would be seen in the value.
    lipwriter::addLipChunk(package, "HELD.lip", "\x02");
    // A damaged chunk for a cached name is never read.
    lipwriter::addLipChunk(package, "held", "", EDamage::negativeSize);
    package.addEnd();
    addPackageLoadHandler(CPackageWriter::tag("_lip"), packageHandler__lip);
    CInStreamMemory in(package.bytes().data(), static_cast<int32_t>(package.bytes().size()));
    char error[200] = {};
    ASSERT_EQ(loadPackageFromStream(&in, error, sizeof error), 1) << error;
    EXPECT_EQ(getLipSyncCacheCount(), 2);
    EXPECT_EQ(getLipSyncData("held", 0)->getMouthValue(0.01f), 7) << "the cached track stays";
    ASSERT_NE(getLipSyncData("new.wav", 0), nullptr);
    EXPECT_EQ(getLipSyncData("new.wav", 0)->getMouthValue(0.01f), 9);
}

using LipSyncDeathTest = LipSyncTest;

TEST_F(LipSyncDeathTest, DamagedTracksAreFatal) {
    const DeathTestFolder inFolder;
    // The bytes go straight into a track, so the loader itself has to refuse them. The four kinds
    // of damage share the start of their message, and the number printed on failure tells them
    // apart.
    for (const EDamage damage : {EDamage::negativeSize, EDamage::hugeSize, EDamage::shortData, EDamage::shortHeader}) {
        EXPECT_EXIT(
            {
                CLipSyncData track;
                loadBytes(track, lipwriter::lipFile("\x12\x34", damage));
            },
            ExitedWithCode(1), HasSubstr("CLipSyncData::loadStream - corrupt"))
            << static_cast<int>(damage);
    }
}

TEST_F(LipSyncDeathTest, The301stTrackIsFatal) {
    // This writes 301 files, t0 to t300, one more than the cache holds. They stay in the fixture's
    // folder, which is the current one for both child processes.
    for (int32_t i = 0; i <= kLipSyncCacheSize; ++i) {
        writeTrack("t" + std::to_string(i) + ".lip", "\x01");
    }
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kLipSyncCacheSize; ++i) {
                getLipSyncData(("t" + std::to_string(i)).c_str(), 1);
            }
        },
        ExitedWithCode(1), HasSubstr("Lip sync cache is full loading t300"));
    // The package path has its own check. The cache is filled with exactly 300 tracks, and the
    // next one arrives as a valid chunk, whose error gives the full chunk name and not the base
    // name.
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i < kLipSyncCacheSize; ++i) {
                getLipSyncData(("t" + std::to_string(i)).c_str(), 1);
            }
            const std::string bytes = lipwriter::lipFile("\x01");
            CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
            packageHandler__lip(CPackageWriter::tag("_lip"), "pk\\extra.lip", &in);
        },
        ExitedWithCode(1), HasSubstr("Lip sync cache is full loading pk\\extra.lip from package"));
}

}  // namespace
