// Save-game storage: round trips, headers, the listing, damaged files and checksums.
#include "wincore/savegame.h"

#include "support/dosio.h"
#include "tests/common/ScopedFileSizeLimit.h"
#include "tests/common/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(SaveCrcTest, MatchesKnownValues) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    const Case cases[] = {{"abc", 0x2C17398Cu}, {"123456789", 0x89A1897Fu}, {"", 0u}};
    for (const Case& c : cases) {
        SConsoleSaveFileCrc crc;
        // A leftover value is planted first: begin() has to clear it, or the old bits would run
        // into the new sum.
        crc.value = 0xDEADBEEF;
        crc.begin();
        crc.add(c.text, static_cast<int32_t>(std::strlen(c.text)));
        crc.end();
        EXPECT_EQ(crc.value, c.expected) << c.text;
    }
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.add("abc", -1);
    EXPECT_EQ(crc.value, 0u) << "a negative count changes nothing";
}

class SaveGameTest : public ::testing::Test {
protected:
    // Test data in which byte i is i x 31 + seed, cut to 8 bits: seed 7 gives 7, 38, 69 and so on.
    // As 31 is odd, no value repeats within 256 bytes, so a read from a slightly wrong offset
    // shows up as a mismatch.
    std::vector<uint8_t> record(const size_t size, const uint8_t seed) const {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(i * 31 + seed);
        }
        return bytes;
    }
    // The file name is left as constructed. writeSaveGame then chooses one and stores it in the
    // entry, which is why the tests pass the entry by address and use entry.fileName afterwards.
    SSaveGameEntry newEntry(const char* description, const int32_t size) const {
        SSaveGameEntry entry;
        std::snprintf(entry.description, sizeof(entry.description), "%s", description);
        entry.dataSize = size;
        return entry;
    }
    // The path of a save on the host, for looking at or changing the raw file without going
    // through the storage functions.
    std::string hostSave(const char* name) const { return mFolder.file(std::string("savegame/") + name); }

    // The order of these two members matters. The folder must exist before mCurrent can enter it,
    // and since members are destroyed in reverse, the old directory is restored before the folder
    // object goes. The storage code's relative "savegame" folder thus ends up inside the test
    // folder.
    TestFolder mFolder;
    ScopedCurrentDir mCurrent{mFolder.path()};
};

TEST_F(SaveGameTest, SavesRoundTripWithTheirDescriptions) {
    // With its terminator this is 128 bytes, which fills the description field in bytes 16 to 143
    // of the header.
    const std::string longDescription(127, 'D');
    const std::vector<uint8_t> data = record(3000, 7);
    SSaveGameEntry entry = newEntry(longDescription.c_str(), 3000);
    ASSERT_EQ(writeSaveGame(1, &entry, 0, data.data()), kStorageOk);
    ASSERT_STRNE(entry.fileName, "") << "a new save gets a name";
    EXPECT_EQ(std::strncmp(entry.fileName, "GAME", 4), 0);

    SSaveGameEntry listed[4];
    ASSERT_EQ(findSaveGames(1, listed, 4), 1);
    EXPECT_STREQ(listed[0].fileName, entry.fileName);
    EXPECT_EQ(std::string(listed[0].description), longDescription);
    EXPECT_EQ(listed[0].dataSize, 3000);

    std::vector<uint8_t> read(3000);
    ASSERT_EQ(readSaveGame(1, entry.fileName, read.data(), 0, 3000), kStorageOk);
    EXPECT_EQ(read, data);
    std::vector<uint8_t> tail(100);
    // Offsets count from the start of the data, not of the file. 2900 + 100 ends exactly at 3000
    // and is allowed; 2950 + 100 = 3050 is refused outright instead of giving a short read.
    ASSERT_EQ(readSaveGame(1, entry.fileName, tail.data(), 2900, 100), kStorageOk);
    EXPECT_EQ(tail, std::vector<uint8_t>(data.end() - 100, data.end())) << "a read inside the data deciphers";
    EXPECT_EQ(readSaveGame(1, entry.fileName, tail.data(), 2950, 100), kStorageDiskError) << "past the end";

    // Writing the same entry again replaces the file and leaves no temporary behind.
    const std::vector<uint8_t> second = record(10, 9);
    // The entry still carries the name from the first write, and that name is what makes the next
    // write a replacement and not a second save.
    entry.dataSize = 10;
    ASSERT_EQ(writeSaveGame(1, &entry, 0, second.data()), kStorageOk);
    ASSERT_EQ(findSaveGames(1, listed, 4), 1);
    EXPECT_EQ(listed[0].dataSize, 10);
    // 148 bytes of header and 10 of data; nothing of the former 3000 bytes remains.
    EXPECT_EQ(readFile(hostSave(entry.fileName)).size(), 158u);
    SSaveGameEntry none[1];
    EXPECT_EQ(findSaveGames(1, none, 1), 1);
}

TEST_F(SaveGameTest, SameDescriptionGivesDifferentHeaders) {
    // A size of 0 with null data is a valid save that consists of the header alone. The two files
    // still differ in their bytes, so equal descriptions cannot be recognised from equal headers.
    SSaveGameEntry a = newEntry("Chapter 1", 0);
    SSaveGameEntry b = newEntry("Chapter 1", 0);
    ASSERT_EQ(writeSaveGame(1, &a, 0, nullptr), kStorageOk);
    ASSERT_EQ(writeSaveGame(1, &b, 0, nullptr), kStorageOk);
    EXPECT_STRNE(a.fileName, b.fileName);
    EXPECT_NE(readFile(hostSave(a.fileName)), readFile(hostSave(b.fileName)));
}

TEST_F(SaveGameTest, ListingSkipsShortInvalidAndSurplusFiles) {
    // 100 bytes cannot hold the 148-byte header, so this file fails on its length. The next one is
    // long enough and fails only once its header is checked.
    mFolder.write("savegame/GAME0001.SAV", std::string(100, 'x'));
    mFolder.write("savegame/GAME0002.SAV", std::string(200, 'x'));  // deciphers to garbage
    for (int i = 0; i < 5; ++i) {
        SSaveGameEntry entry = newEntry(("save " + std::to_string(i)).c_str(), 4);
        ASSERT_EQ(writeSaveGame(1, &entry, 0, "abcd"), kStorageOk);
    }
    SSaveGameEntry listed[8];
    EXPECT_EQ(findSaveGames(1, listed, 8), 5);
    // The result is the number of entries filled, limited by the capacity passed in, and not the
    // number of saves on the disk.
    EXPECT_EQ(findSaveGames(1, listed, 3), 3);
}

TEST_F(SaveGameTest, AnyFourNameCharactersAfterGameAreListedAndRead) {
    // The listing's pattern is "game????.sav": the four characters need not be hexadecimal.
    for (const char* name : {"GAMEzz_1.SAV", "game-ab!.sav", "GAME 9.x.SAV"}) {
        SSaveGameEntry entry = newEntry(name, 4);
        ASSERT_EQ(writeSaveGame(1, &entry, 0, "data"), kStorageOk);
        // Renaming behind the storage code's back leaves the contents alone. The save still lists
        // and reads, so the name takes no part in the header check; the listing takes the name
        // from the folder and the description from the file.
        std::filesystem::rename(hostSave(entry.fileName), hostSave(name));
        SSaveGameEntry listed[2];
        ASSERT_EQ(findSaveGames(1, listed, 2), 1) << name;
        EXPECT_STREQ(listed[0].fileName, name);
        EXPECT_STREQ(listed[0].description, name);
        char read[4];
        EXPECT_EQ(readSaveGame(1, name, read, 0, 4), kStorageOk) << name;
        EXPECT_EQ(std::string(read, 4), "data") << name;
        // The next pass expects exactly one save in the folder, so this one has to go.
        EXPECT_EQ(deleteSaveGame(1, name), kStorageOk) << name;
    }
}

TEST_F(SaveGameTest, ADamagedHeaderIsRefusedByTheListing) {
    // On-disk bytes of the header whose damage the listing must catch: the description's last
    // byte and each byte of the tag.
    for (const size_t offset : {143u, 144u, 145u, 146u, 147u}) {
        SSaveGameEntry entry = newEntry("damaged", 4);
        ASSERT_EQ(writeSaveGame(1, &entry, 0, "data"), kStorageOk);
        SSaveGameEntry listed[2];
        ASSERT_EQ(findSaveGames(1, listed, 2), 1) << "the intact save is listed";

        std::string bytes = readFile(hostSave(entry.fileName));
        // One flipped bit in one byte is the smallest damage possible, and each offset gets a
        // fresh save so that damage never adds up.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
        mFolder.write(std::string("savegame/") + entry.fileName, bytes);
        EXPECT_EQ(findSaveGames(1, listed, 2), 0) << "byte " << offset << " damaged";
        // Deleting goes by the name and does not need an intact header, so a damaged save can
        // still be removed.
        ASSERT_EQ(deleteSaveGame(1, entry.fileName), kStorageOk);
    }
}

TEST_F(SaveGameTest, FailedWriteKeepsTheOldSave) {
    SSaveGameEntry entry = newEntry("old", 4);
    ASSERT_EQ(writeSaveGame(1, &entry, 0, "keep"), kStorageOk);
    const std::string before = readFile(hostSave(entry.fileName));
    // 148 bytes of header and 4 of data.
    ASSERT_EQ(before.size(), 152u);

    const std::vector<uint8_t> bigger = record(4096, 5);
    entry.dataSize = static_cast<int32_t>(bigger.size());
    int32_t result = 0;
    {
        // The new save needs 148 + 4096 = 4244 bytes, so the write breaks off at 1000. The inner
        // block lifts the limit again before the results are read and reported.
        const ScopedFileSizeLimit limit(1000);
        result = writeSaveGame(1, &entry, 0, bigger.data());
    }
    EXPECT_EQ(result, kStorageDiskError) << "the disk filled up during the write";
    EXPECT_EQ(readFile(hostSave(entry.fileName)), before) << "the old save must stay whole";
    // Files are counted whatever they are called, because findSaveGames looks only at names of the
    // save pattern and would miss a leftover with another name.
    size_t files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(mFolder.file("savegame"))) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "the unfinished new save is cleared away";
}

TEST_F(SaveGameTest, DeletingRemovesOnlyThatSave) {
    SSaveGameEntry first = newEntry("first", 4);
    SSaveGameEntry second = newEntry("second", 4);
    ASSERT_EQ(writeSaveGame(1, &first, 0, "1111"), kStorageOk);
    ASSERT_EQ(writeSaveGame(1, &second, 0, "2222"), kStorageOk);

    EXPECT_EQ(deleteSaveGame(1, first.fileName), kStorageOk);
    EXPECT_FALSE(fileExists(hostSave(first.fileName)));
    SSaveGameEntry listed[4];
    ASSERT_EQ(findSaveGames(1, listed, 4), 1);
    EXPECT_STREQ(listed[0].fileName, second.fileName);
    char data[4];
    EXPECT_EQ(readSaveGame(1, first.fileName, data, 0, 4), kStorageDiskError) << "the deleted save cannot be read";
    ASSERT_EQ(readSaveGame(1, second.fileName, data, 0, 4), kStorageOk);
    EXPECT_EQ(std::string(data, 4), "2222");
}

TEST_F(SaveGameTest, DeletingFindsTheFileWhateverItsLetterCase) {
    SSaveGameEntry entry = newEntry("case", 0);
    ASSERT_EQ(writeSaveGame(1, &entry, 0, nullptr), kStorageOk);
    std::string lower = entry.fileName;
    for (char& c : lower) {
        // std::tolower is defined only for unsigned char values and EOF, so a plain char that may
        // be negative has to be cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(deleteSaveGame(1, lower.c_str()), kStorageOk);
    SSaveGameEntry listed[1];
    EXPECT_EQ(findSaveGames(1, listed, 1), 0);
}

TEST_F(SaveGameTest, DeletingAnEmptySlotIsNoError) {
    // Deleting promises that the save is absent afterwards, not that something was removed. A
    // missing folder, a missing file and a second deletion therefore all succeed.
    EXPECT_EQ(deleteSaveGame(1, "GAME0001.SAV"), kStorageOk) << "no save folder yet";
    SSaveGameEntry entry = newEntry("other", 0);
    ASSERT_EQ(writeSaveGame(1, &entry, 0, nullptr), kStorageOk);
    // The name given to the new save is not known beforehand, so whichever of the two candidates
    // it did not get serves as the empty slot.
    const char* const empty = std::strcmp(entry.fileName, "GAME0001.SAV") == 0 ? "GAME0002.SAV" : "GAME0001.SAV";
    EXPECT_EQ(deleteSaveGame(1, empty), kStorageOk) << "a folder without that save";
    EXPECT_EQ(deleteSaveGame(1, entry.fileName), kStorageOk);
    EXPECT_EQ(deleteSaveGame(1, entry.fileName), kStorageOk) << "deleted twice";
}

TEST_F(SaveGameTest, DeletingReportsAFileThatStays) {
    // A folder where the save's file would be cannot be removed as a file, by anyone.
    mFolder.write("savegame/GAME0003.SAV/inside", "");
    // This is the opposite of an empty slot: something is there and stays there, so the caller
    // must hear of it.
    EXPECT_EQ(deleteSaveGame(1, "GAME0003.SAV"), kStorageDiskError);
    EXPECT_TRUE(fileExists(mFolder.file("savegame/GAME0003.SAV/inside")));
}

TEST_F(SaveGameTest, DeletingRefusesOtherDevicesAndNames) {
    // These files lie where the names below would lead if they were followed out of the save
    // folder or taken as they are.
    mFolder.write("pcpod.ini", "keep");
    mFolder.write("savegame/notes.txt", "keep");
    EXPECT_EQ(deleteSaveGame(2, "GAME0001.SAV"), kStorageUnknownDevice);
    // "GAME../X.SAV" fits the listing's pattern, with "../X" as its four free characters. The
    // pattern alone is not enough, so separators of both kinds and double dots are refused as
    // well.
    for (const char* name : {"../pcpod.ini", "notes.txt", "GAME../X.SAV", "GAME..\\x.SAV", "", "..\\pcpod.ini"}) {
        EXPECT_EQ(deleteSaveGame(1, name), kStorageDiskError) << name;
    }
    EXPECT_EQ(deleteSaveGame(1, nullptr), kStorageDiskError);
    EXPECT_EQ(readFile(mFolder.file("pcpod.ini")), "keep");
    EXPECT_EQ(readFile(mFolder.file("savegame/notes.txt")), "keep");
}

TEST_F(SaveGameTest, OtherDevicesAndBadNamesAreRefused) {
    SSaveGameEntry entry = newEntry("x", 0);
    char buffer[4];
    // The error comes back through the same integer as the count or the size, so callers must
    // compare it with the error codes before using it as a number.
    EXPECT_EQ(findSaveGames(2, &entry, 1), kStorageUnknownDevice);
    EXPECT_EQ(readSaveGame(0, "GAME0001.SAV", buffer, 0, 4), kStorageUnknownDevice);
    EXPECT_EQ(writeSaveGame(3, &entry, 0, nullptr), kStorageUnknownDevice);
    EXPECT_EQ(getStorageDeviceFreeSpace(2), kStorageUnknownDevice);
    EXPECT_EQ(getSaveFileStorageSize(2, 10), kStorageUnknownDevice);
    EXPECT_STREQ(getStorageErrorText(kStorageUnknownDevice, 0), "Unknown error");
    EXPECT_STREQ(getStorageErrorText(kStorageDiskError, 0), "Error reading hard disk.");
    EXPECT_STREQ(getStorageOpName(1, 0), "Saving");
    EXPECT_STREQ(getStorageOpName(5, 0), "???");
    // "GAMEab...SAV" has the right length but contains a double dot, while a single dot, as in
    // "GAME 9.x.SAV", is accepted. "GAME0001.SAVx" is one character too long.
    for (const char* name : {"../x.SAV", "GAMEa/bc.SAV", "GAMEa\\bc.SAV", "GAMEab...SAV", "GAME0001.SAVx", "",
                             "pcpod.ini"}) {
        EXPECT_EQ(readSaveGame(1, name, buffer, 0, 4), kStorageDiskError) << name;
    }
    EXPECT_EQ(readSaveGame(1, "GAME0001.SAV", buffer, 0, 4), kStorageDiskError) << "missing file";
}

TEST_F(SaveGameTest, FreeSpaceIsAskedOfTheSaveFolder) {
    const int32_t free = getStorageDeviceFreeSpace(1);
    EXPECT_GT(free, 0);
    EXPECT_TRUE(fileExists(mFolder.file("savegame"))) << "the folder is made when missing";
    // The sum 65535 + 147 = 65682 is cut to its low 16 bits, which leaves 146.
    EXPECT_EQ(getSaveFileStorageSize(1, 0xFFFF), (0xFFFF + 147) & 0xFFFF);
}

TEST(SaveHeaderTest, ScrambledHeaderUnscramblesOnlyWhenIntact) {
    uint8_t header[kSaveHeaderSize] = {};
    // Byte 16 is where the description starts. The rest of the header is zero, which also ends the
    // string for the comparison below.
    std::memcpy(header + 16, "desc", 4);
    scrambleSaveHeader(header);
    uint8_t copy[kSaveHeaderSize];
    // Unscrambling works in place, so the scrambled bytes must be copied before the first call.
    std::memcpy(copy, header, sizeof(copy));
    EXPECT_TRUE(unscrambleSaveHeader(header));
    EXPECT_STREQ(reinterpret_cast<const char*>(header + 16), "desc");
    // Byte 146 lies in the tag, which takes up bytes 144 to 147.
    copy[146] ^= 1;
    EXPECT_FALSE(unscrambleSaveHeader(copy)) << "tag damaged";
}

}  // namespace

namespace {

TEST(SaveStorageDeathTest, UnfinishedFileBeginStops) {
    const DeathTestFolder inFolder;
    // EXPECT_EXIT runs the call in a child process, so its exit does not end the test run, and
    // matches the text against the child's standard error.
    EXPECT_EXIT(saveStorageDeviceFileBegin(), ::testing::ExitedWithCode(1), "saveStorageDeviceFileBegin - write me!");
}

TEST(SaveStorageTest, DiskIsAlwaysReadyAndIconsPassThrough) {
    EXPECT_EQ(waitStorageReady(1), kStorageOk);
    EXPECT_EQ(storageNotSupported(), kStorageDiskError);
    // An address with no object behind it will do, since the same pointer is expected back and the
    // image is not to be read.
    auto* const image = reinterpret_cast<CImageFile*>(0x1234);
    EXPECT_EQ(convertSaveIcon(image), image);
    EXPECT_EQ(convertSaveIconBack(image, 0), image);
    char name[32];
    getStorageDeviceName(7, name, sizeof(name));
    EXPECT_STREQ(name, "Hard disk");
}

}  // namespace

#include "wincore/gameLink.h"

namespace {

// It starts at a number other than the disk's, so the test passes only if the reset really calls
// the setter. A lambda without captures can reach it because it is at file scope.
int32_t gChosenDevice = 7;

TEST(StorageSelection, ResetSelectsTheDisk) {
    SGameLink link = {};
    link.setChosenStorageDevice = [](const int32_t device) { gChosenDevice = device; };
    setGameLink(link);
    resetStorageSelection();
    setGameLink({});
    EXPECT_EQ(gChosenDevice, kSaveDeviceDisk);
}

TEST(StorageSize, FormatsThroughTheInstalledByteSizeText) {
    SGameLink link = {};
    // The brackets mark text made by this function, and %.0f shows that the byte count arrives
    // unscaled.
    link.formatByteSize = [](const double bytes, char* const buffer, const size_t size) {
        std::snprintf(buffer, size, "<%.0f>", bytes);
    };
    setGameLink(link);
    char text[32];
    formatStorageSize(kSaveDeviceDisk, 1572864.0, text, sizeof(text), 0);
    setGameLink({});
    EXPECT_STREQ(text, "<1572864>");
    // The buffer still holds the earlier text, so the function has to overwrite it even when no
    // formatter is installed.
    formatStorageSize(kSaveDeviceDisk, 512.0, text, sizeof(text), 0);
    EXPECT_STREQ(text, "") << "no size text without the toolkit";
}

}  // namespace
