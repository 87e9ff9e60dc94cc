// Save games: record texts and blobs, versions, corrupt records, the list and the heroine's state.
#include "tests/core/characters/GunFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "tests/core/game/MenuFixture.h"
#include "tests/core/game/SaveRecordCheck.h"
#include "ScopedFileSizeLimit.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/saveGames.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/endian.h"
#include "support/random.h"
#include "wincore/savegame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Compares raw bytes with a default-built record, so characters left behind a string's terminator
// or stale entries past a list's count also make it false. Setting the counts to zero and the
// names to empty strings would not pass as cleared.
bool isCleared(const SSaveRecord& record) {
    const SSaveRecord empty;
    return std::memcmp(&record, &empty, sizeof record) == 0;
}

// A record with a value in every field.
SSaveRecord fullRecord() {
    // The values sit on the edges the reader accepts: gun type 34 and target 30 are the highest,
    // target 0 the lowest, and holster slot -1 is the lowest slot. The two weapons use different
    // hands, 0 and 5, because a hand named twice is refused.
    SSaveRecord record;
    std::snprintf(record.msnFilename, sizeof record.msnFilename, "%s", "la_church.msn");
    record.health = 812.5f;
    record.bloodlust = 0.25f;
    record.gameplayTime = 3723.5f;
    record.weaponSelection = 2;
    record.holsterSlots[0] = 3;
    record.holsterSlots[1] = -1;
    record.weaponCount = 2;
    record.weapons[0] = {4, 17, 0};
    record.weapons[1] = {34, 0, 5};
    record.gameFlagCount = 2;
    std::snprintf(record.gameFlags[0], 32, "%s", "metTheMentor");
    // 31 characters and the terminator fill the 32-byte flag field exactly.
    std::snprintf(record.gameFlags[1], 32, "%s", std::string(31, 'f').c_str());
    record.difficulty = 2;
    record.targetCount = 2;
    record.targets[0] = 0;
    record.targets[1] = 30;
    return record;
}

// The header holds twenty random letters, so two calls for the same record give texts of equal
// length but different bytes unless the random generator is seeded alike before each.
std::string recordText(const SSaveRecord& record) {
    COutStreamMemory out;
    writeSaveRecord(record, out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

bool readText(const std::string& text, SSaveRecord* const record) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    return readSaveRecord(record, in);
}

// The record text of the given version with the body lines the test names; the header's
// letters are not read.
std::string versionText(const int32_t version, const std::string& body) {
    // Twenty letters stand in the header as in a written one. The number goes in as given, so a
    // test can name a version outside 1 to 5 or give a body that does not belong to it.
    return "// Veltmoor save game file.  abcdefghijklmnopqrst\n// version\n" + std::to_string(version) + "\n" + body;
}

// Apart from the mission name and the count of two targets, the values in these sections differ
// from those of fullRecord(). A test that loads over a full record can therefore tell a field that
// was read from one that was kept.
const std::string kMissionLines = "// msnFilename\nla_church.msn\n// health, bloodlust\n500, 0.5\n// gameplay time\n90\n";
const std::string kWeaponLines = "// weapon count\n1\n// weapon list: type, ammo, hand\n3, 12, 1\n";
const std::string kFlagLines = "// game flag count, list\n1\nbridgeDown\n";
const std::string kV4Lines = "// difficulty\n0\n// Targets\n2\n7\n3\n";
// The selection's "3" must stay the last line: the truncation case in the corrupt texts cuts at
// the last "3\n" to leave the section's comment without its value.
const std::string kV5Lines = "// holster slots\n2, 4\n// weapon selection\n3\n";

// A text of version 5 with one section replaced.
std::string textWith(const std::string& mission, const std::string& weapons, const std::string& flags,
                     const std::string& v4, const std::string& v5) {
    return versionText(5, mission + weapons + flags + v4 + v5);
}

std::vector<uint8_t> blobOf(const SSaveRecord& record) {
    // The 0xCC fill shows up any byte that writeSaveBlob leaves unwritten; with a zeroed buffer
    // the check that the rest of the blob is zero could not fail.
    std::vector<uint8_t> blob(kSaveBlobSize, 0xCC);
    writeSaveBlob(blob.data(), record);
    return blob;
}

// The check word over the size field and the size bytes that follow it.
void resign(std::vector<uint8_t>& blob) {
    SConsoleSaveFileCrc crc;
    crc.begin();
    crc.add(blob.data() + 4, 4);
    // The length comes from the blob's own size field, so size and text must be changed before
    // this is called. A size above the 5112 bytes behind the two leading words would make the sum
    // read past the vector.
    crc.add(blob.data() + 8, readLE32Signed(blob.data() + 4));
    crc.end();
    writeLE32(blob.data(), crc.value);
}

TEST(SaveRecordTextTest, WritesEveryFieldAsTheTextForm) {
    const std::string text = recordText(fullRecord());
    const std::string header = "// Veltmoor save game file.  ";
    ASSERT_EQ(text.compare(0, header.size(), header), 0);
    const size_t lineEnd = text.find('\n');
    // The letters differ from save to save, so the header line is checked by its shape: the fixed
    // words, twenty lower-case letters, then the line end. The body after it is compared exactly.
    ASSERT_EQ(lineEnd, header.size() + 20);
    for (size_t i = header.size(); i < lineEnd; ++i) {
        EXPECT_TRUE(text[i] >= 'a' && text[i] <= 'z') << text[i];
    }
    const std::string body = "// version\n5\n"
                             "// msnFilename\nla_church.msn\n"
                             "// health, bloodlust\n812.5, 0.25\n"
                             "// gameplay time\n3723.5\n"
                             "// weapon count\n2\n"
                             "// weapon list: type, ammo, hand\n4, 17, 0\n34, 0, 5\n"
                             "// game flag count, list\n2\nmetTheMentor\n" +
                             std::string(31, 'f') +
                             "\n"
                             "// difficulty\n2\n"
                             "// Targets\n2\n0\n30\n"
                             "// holster slots\n3, -1\n"
                             "// weapon selection\n2\n";
    EXPECT_EQ(text.substr(lineEnd + 1), body);

    SSaveRecord none = fullRecord();
    // Only the count changes; the two weapon entries stay filled. The writer must go by the count,
    // or the old entries would appear between the two comments.
    none.weaponCount = 0;
    EXPECT_NE(recordText(none).find("// weapon list: type, ammo, hand\n// game flag count, list\n"), std::string::npos)
        << "no weapons: the list's comment is followed by the flag comment";
}

TEST(SaveRecordTextTest, RoundTripsThroughTextAndBlob) {
    const SSaveRecord record = fullRecord();
    SSaveRecord read;
    ASSERT_TRUE(readText(recordText(record), &read));
    expectSameRecord(read, record);

    const std::vector<uint8_t> blob = blobOf(record);
    const int32_t size = readLE32Signed(blob.data() + 4);
    // The text is written a second time here with other header letters. The sizes can still be
    // compared because the number of letters is fixed.
    EXPECT_EQ(size, static_cast<int32_t>(recordText(record).size()));
    // The text starts at byte 8, behind the check word and the size, so the unused part begins at
    // 8 + size.
    EXPECT_TRUE(std::all_of(blob.begin() + 8 + size, blob.end(), [](const uint8_t b) { return b == 0; }))
        << "the rest of the blob is zero";
    SSaveRecord fromBlob;
    ASSERT_TRUE(readSaveBlob(blob.data(), &fromBlob));
    expectSameRecord(fromBlob, record);
}

// Every list full and every value at its widest: a record the game can hold must read back whole,
// as text and inside its blob.
TEST(SaveRecordTextTest, RecordsAtTheirLimitsReadBack) {
    // The floats come from short decimal texts with sign and exponent, up to 12 characters long.
    // -1.17549e-38 lies just below the smallest normal float and so is subnormal, and 3.40282e+38
    // is just under the largest. Selection 3 is the highest the reader takes, while holster slots
    // have no upper bound there, so the largest int must come back.
    const auto widest = [](SSaveRecord& r) {
        r.health = std::strtof("-1.23457e+38", nullptr);
        r.bloodlust = std::strtof("-1.17549e-38", nullptr);
        r.gameplayTime = std::strtof("3.40282e+38", nullptr);
        r.holsterSlots[0] = std::numeric_limits<int32_t>::max();
        r.holsterSlots[1] = std::numeric_limits<int32_t>::max();
        r.weaponSelection = 3;
    };
    const auto weapons = [](SSaveRecord& r) {
        r.weaponCount = kSaveRecordWeapons;
        for (int32_t i = 0; i < kSaveRecordWeapons; ++i) {
            // For the 16 weapons the types run from 34 down to 19 and the hands from 31 down to
            // 16, so no hand repeats and each number has two digits. Ammo near the lowest int
            // takes 11 characters with its sign.
            r.weapons[i] = {kGunTypeCount - 1 - i, std::numeric_limits<int32_t>::min() + i, 31 - i};
        }
    };
    const auto flags = [](SSaveRecord& r) {
        r.gameFlagCount = kSaveRecordGameFlags;
        for (int32_t i = 0; i < kSaveRecordGameFlags; ++i) {
            // Three digits and 28 letters make 31 characters, the longest name that fits, and the
            // digits keep the names apart. A hundred of them with their line ends take 3200 bytes
            // of the text, the largest share of the blob.
            std::snprintf(r.gameFlags[i], 32, "%03d%s", i, std::string(28, 'f').c_str());
        }
    };
    const auto targets = [](SSaveRecord& r) {
        r.targetCount = kSaveRecordTargets;
        for (int32_t i = 0; i < kSaveRecordTargets; ++i) {
            // The targets run downwards, 30 to 0, so a reader or writer that sorted them would be
            // noticed.
            r.targets[i] = kSaveRecordTargets - 1 - i;
        }
    };
    const auto mission = [](SSaveRecord& r) {
        // 59 letters and ".msn" make 63 characters, one less than the length that is refused.
        std::snprintf(r.msnFilename, sizeof r.msnFilename, "%s.msn", std::string(59, 'm').c_str());
    };
    struct Case {
        const char* what;
        // The fillers touch different fields, so the last case can apply them one after another
        // without one undoing another.
        std::vector<std::function<void(SSaveRecord&)>> fill;
    };
    const Case cases[] = {
        {"16 weapons", {weapons}},
        {"100 flags of 31 characters", {flags}},
        {"31 targets", {targets}},
        {"63-character mission file", {mission}},
        {"widest numbers", {widest}},
        {"everything at once", {weapons, flags, targets, mission, widest}},
    };
    for (const Case& c : cases) {
        SSaveRecord record = fullRecord();
        for (const auto& fill : c.fill) {
            fill(record);
        }
        const std::string text = recordText(record);
        // Stops the test before blobOf is called with a text that does not fit behind the 8
        // leading bytes.
        ASSERT_LE(text.size(), static_cast<size_t>(kSaveBlobSize - 8)) << c.what;
        SSaveRecord read;
        EXPECT_TRUE(readText(text, &read)) << c.what;
        expectSameRecord(read, record);
        SSaveRecord fromBlob;
        EXPECT_TRUE(readSaveBlob(blobOf(record).data(), &fromBlob)) << c.what;
        expectSameRecord(fromBlob, record);
    }
}

// The fields a version lacks keep what the record held before the load (difficulty 2, targets
// 0 and 30, slots 3 and -1, selection 2).
TEST(SaveRecordTextTest, OldVersionsLeaveLaterFieldsAsTheRecordHeldThem) {
    struct Case {
        int32_t version;
        std::string body;
        int32_t difficulty;
        int32_t targetCount;
        // Checked against targets[1]: 30 when the record's own list is kept, 3 when the text's
        // list is read. The count alone cannot tell, as both lists have two entries.
        int32_t lastTarget;
        int32_t slots[2];
        int32_t selection;
    };
    const std::string early = kMissionLines + kWeaponLines + kFlagLines;
    // The version 3 case carries the version 4 and 5 sections as well, yet expects the old values.
    // The version number decides where reading stops, not the lines that happen to follow.
    const Case cases[] = {
        {1, early, 2, 2, 30, {3, -1}, 2},
        {2, early, 2, 2, 30, {3, -1}, 2},
        {3, early + kV4Lines + kV5Lines, 2, 2, 30, {3, -1}, 2},
        {4, early + kV4Lines, 0, 2, 3, {3, -1}, 2},
        {5, early + kV4Lines + kV5Lines, 0, 2, 3, {2, 4}, 3},
    };
    for (const Case& c : cases) {
        // A fresh full record for each case; otherwise a field read by one version would look like
        // one kept by the next.
        SSaveRecord record = fullRecord();
        ASSERT_TRUE(readText(versionText(c.version, c.body), &record)) << c.version;
        EXPECT_STREQ(record.msnFilename, "la_church.msn");
        EXPECT_FLOAT_EQ(record.health, 500.0f);
        EXPECT_FLOAT_EQ(record.bloodlust, 0.5f);
        EXPECT_FLOAT_EQ(record.gameplayTime, 90.0f);
        ASSERT_EQ(record.weaponCount, 1);
        EXPECT_EQ(record.weapons[0].type, 3);
        EXPECT_EQ(record.weapons[0].ammo, 12);
        EXPECT_EQ(record.weapons[0].hand, 1);
        ASSERT_EQ(record.gameFlagCount, 1);
        EXPECT_STREQ(record.gameFlags[0], "bridgeDown");
        EXPECT_EQ(record.difficulty, c.difficulty) << c.version;
        EXPECT_EQ(record.targetCount, c.targetCount) << c.version;
        EXPECT_EQ(record.targets[1], c.lastTarget) << c.version;
        EXPECT_EQ(record.holsterSlots[0], c.slots[0]) << c.version;
        EXPECT_EQ(record.holsterSlots[1], c.slots[1]) << c.version;
        EXPECT_EQ(record.weaponSelection, c.selection) << c.version;
    }
}

TEST(SaveRecordTextTest, LongestNamesFitTheirFields) {
    // The extension is in capitals, so this also shows that its case does not matter and that the
    // name is stored as written.
    const std::string mission = std::string(59, 'm') + ".MSN";
    const std::string flag(31, 'f');
    SSaveRecord record;
    // The flag's line ends in "\r\n". The carriage return must be dropped before the length is
    // measured, or the 31 characters would count as 32 and be refused. The shortened "// h" and
    // "// t" lines show that the wording of a comment line is not checked.
    ASSERT_TRUE(readText(textWith("// msnFilename\n" + mission + "\n// h\n1, 2\n// t\n3\n", kWeaponLines,
                                  "// game flag count, list\n1\n" + flag + "\r\n", kV4Lines, kV5Lines),
                         &record));
    EXPECT_EQ(std::string(record.msnFilename), mission);
    EXPECT_EQ(std::string(record.gameFlags[0]), flag);
}

TEST(SaveRecordTextTest, CorruptTextsAreRefusedAndClearTheRecord) {
    struct Case {
        const char* what;
        std::string text;
    };
    // These helpers rebuild one section with a chosen value and leave its other lines well formed,
    // so that a refusal can be traced to that value.
    const auto mission = [](const std::string& name) {
        return "// msnFilename\n" + name + "\n// health, bloodlust\n500, 0.5\n// gameplay time\n90\n";
    };
    const auto weapons = [](const std::string& count, const std::string& lines) {
        return "// weapon count\n" + count + "\n// weapon list: type, ammo, hand\n" + lines;
    };
    const auto flags = [](const std::string& count, const std::string& lines) {
        return "// game flag count, list\n" + count + "\n" + lines;
    };
    const auto targets = [](const std::string& difficulty, const std::string& count, const std::string& lines) {
        return "// difficulty\n" + difficulty + "\n// Targets\n" + count + "\n" + lines;
    };
    const auto tail = [](const std::string& slots, const std::string& selection) {
        return "// holster slots\n" + slots + "\n// weapon selection\n" + selection + "\n";
    };
    std::string fortyOneFlags;
    // 41 names where the case counts 100. The version 4 and 5 sections add only 10 more lines, so
    // even if those were taken as names the text would end after 51.
    for (int32_t i = 0; i < 41; ++i) {
        fortyOneFlags += "flag" + std::to_string(i) + "\n";
    }
    std::string oneHundredOneFlags;
    // The full 101 names are present, so the count above the limit of 100 is the only thing wrong;
    // with fewer names the text could be refused for running out.
    for (int32_t i = 0; i < 101; ++i) {
        oneHundredOneFlags += "flag" + std::to_string(i) + "\n";
    }
    std::string thirtyTwoTargets;
    for (int32_t i = 0; i < 32; ++i) {
        // The remainder keeps each value within 0 to 30: the entry for 31 becomes 0. The list is
        // then refused for its 32 entries and not for a target out of range.
        thirtyTwoTargets += std::to_string(i % 31) + "\n";
    }
    const std::string good = textWith(kMissionLines, kWeaponLines, kFlagLines, kV4Lines, kV5Lines);
    // The cases follow the order of the text: version, mission, numbers, weapons, flags, then the
    // later sections. Several that need the text to run out are built with versionText and simply
    // stop, since textWith would put the next section's lines where the missing ones belong.
    // "...msn" is the name ".." followed by ".msn", so it passes an extension check and must be
    // caught by its dots.
    const Case cases[] = {
        {"version 0", versionText(0, kMissionLines + kWeaponLines + kFlagLines)},
        {"version 6", versionText(6, kMissionLines + kWeaponLines + kFlagLines + kV4Lines + kV5Lines)},
        {"version not a number", "// h\n// version\nfive\n" + kMissionLines},
        {"empty text", ""},
        {"no mission line", versionText(5, "// msnFilename\n")},
        {"empty mission", textWith(mission(""), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission in a folder", textWith(mission("world/la_church.msn"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission up a folder", textWith(mission("..\\la_church.msn"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission dot dot", textWith(mission("...msn"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission absolute", textWith(mission("/etc/passwd"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission other extension", textWith(mission("la_church.scr"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission no extension", textWith(mission("la_church"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"mission of 64 characters",
         textWith(mission(std::string(60, 'm') + ".msn"), kWeaponLines, kFlagLines, kV4Lines, kV5Lines)},
        {"one of two floats", textWith("// m\nla_church.msn\n// h\n500\n// t\n90\n", kWeaponLines, kFlagLines, kV4Lines,
                                       kV5Lines)},
        {"health not a number", textWith("// m\nla_church.msn\n// h\nlots, 1\n// t\n90\n", kWeaponLines, kFlagLines,
                                         kV4Lines, kV5Lines)},
        {"health infinite", textWith("// m\nla_church.msn\n// h\ninf, 1\n// t\n90\n", kWeaponLines, kFlagLines,
                                     kV4Lines, kV5Lines)},
        {"play time missing", textWith("// m\nla_church.msn\n// h\n1, 1\n// t\n\n", kWeaponLines, kFlagLines,
                                       kV4Lines, kV5Lines)},
        {"negative weapon count", textWith(kMissionLines, weapons("-1", ""), kFlagLines, kV4Lines, kV5Lines)},
        {"17 weapons", textWith(kMissionLines, weapons("17", std::string(17 * 8, '1')), kFlagLines, kV4Lines, kV5Lines)},
        {"weapon count too large for int", textWith(kMissionLines, weapons("99999999999", ""), kFlagLines, kV4Lines,
                                                    kV5Lines)},
        {"weapon line of two values", textWith(kMissionLines, weapons("1", "3, 12\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"weapon type 35", textWith(kMissionLines, weapons("1", "35, 12, 1\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"weapon type -1", textWith(kMissionLines, weapons("1", "-1, 12, 1\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"hand -1", textWith(kMissionLines, weapons("1", "3, 12, -1\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"hand 40", textWith(kMissionLines, weapons("1", "3, 12, 40\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"hand twice", textWith(kMissionLines, weapons("2", "3, 12, 1\n4, 1, 1\n"), kFlagLines, kV4Lines, kV5Lines)},
        {"fewer weapon lines than counted", versionText(2, kMissionLines + weapons("2", "3, 12, 1\n"))},
        {"negative flag count", textWith(kMissionLines, kWeaponLines, flags("-1", ""), kV4Lines, kV5Lines)},
        {"100 flags counted, 41 listed",
         textWith(kMissionLines, kWeaponLines, flags("100", fortyOneFlags), kV4Lines, kV5Lines)},
        {"101 flags", textWith(kMissionLines, kWeaponLines, flags("101", oneHundredOneFlags), kV4Lines, kV5Lines)},
        {"flag of 32 characters", textWith(kMissionLines, kWeaponLines, flags("1", std::string(32, 'f') + "\n"),
                                           kV4Lines, kV5Lines)},
        {"empty flag", textWith(kMissionLines, kWeaponLines, flags("2", "a\n\n"), kV4Lines, kV5Lines)},
        {"text ends in the flags", versionText(3, kMissionLines + kWeaponLines + flags("2", "a\n"))},
        {"difficulty 3", textWith(kMissionLines, kWeaponLines, kFlagLines, targets("3", "0", ""), kV5Lines)},
        {"32 targets", textWith(kMissionLines, kWeaponLines, kFlagLines, targets("1", "32", thirtyTwoTargets), kV5Lines)},
        {"negative target count", textWith(kMissionLines, kWeaponLines, kFlagLines, targets("1", "-2", ""), kV5Lines)},
        {"target 31", textWith(kMissionLines, kWeaponLines, kFlagLines, targets("1", "1", "31\n"), kV5Lines)},
        {"target -1", textWith(kMissionLines, kWeaponLines, kFlagLines, targets("1", "1", "-1\n"), kV5Lines)},
        {"version 4 without targets", versionText(4, kMissionLines + kWeaponLines + kFlagLines + "// difficulty\n1\n")},
        {"holster slot -2", textWith(kMissionLines, kWeaponLines, kFlagLines, kV4Lines, tail("-2, 1", "0"))},
        {"one holster slot", textWith(kMissionLines, kWeaponLines, kFlagLines, kV4Lines, tail("1", "0"))},
        {"selection 4", textWith(kMissionLines, kWeaponLines, kFlagLines, kV4Lines, tail("1, 2", "4"))},
        {"selection -1", textWith(kMissionLines, kWeaponLines, kFlagLines, kV4Lines, tail("1, 2", "-1"))},
        {"truncated before the selection", good.substr(0, good.rfind("3\n"))},
    };
    for (const Case& c : cases) {
        // Starts full, so a reader that only stops at the bad line, leaving earlier or old fields
        // in place, fails the check for a cleared record.
        SSaveRecord record = fullRecord();
        EXPECT_FALSE(readText(c.text, &record)) << c.what;
        EXPECT_TRUE(isCleared(record)) << c.what;
    }
    SSaveRecord record;
    EXPECT_TRUE(readText(good, &record)) << "the cases differ from a good text only where they say";
}

TEST(SaveBlobTest, CorruptBlobsAreRefusedAndClearTheRecord) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*damage)(std::vector<uint8_t>& blob);
    };
    // Byte 40 is text byte 32, one of the header letters the text reader skips, so only the check
    // word can notice the change. The size of 5113 is stored with a zero check word and not
    // summed, since summing would run past the blob. Taking 30 bytes off removes the 22 of the
    // selection section, the 6 of "3, -1" with its line end and 2 of the holster comment, so with
    // a matching check word the text reader itself must refuse.
    const Case cases[] = {
        {"negative size", [](std::vector<uint8_t>& b) { writeLE32(b.data() + 4, 0xFFFFFFFFu), resign(b); }},
        {"size above 5112", [](std::vector<uint8_t>& b) { writeLE32(b.data() + 4, 5113), writeLE32(b.data(), 0); }},
        {"one data byte changed", [](std::vector<uint8_t>& b) { b[40] ^= 1; }},
        {"size byte changed", [](std::vector<uint8_t>& b) { b[4] ^= 1; }},
        {"check word changed", [](std::vector<uint8_t>& b) { b[3] ^= 0x80; }},
        {"text truncated, check word redone",
         [](std::vector<uint8_t>& b) { writeLE32(b.data() + 4, readLE32(b.data() + 4) - 30), resign(b); }},
        {"text made empty, check word redone", [](std::vector<uint8_t>& b) { writeLE32(b.data() + 4, 0), resign(b); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> blob = blobOf(fullRecord());
        c.damage(blob);
        SSaveRecord record = fullRecord();
        EXPECT_FALSE(readSaveBlob(blob.data(), &record)) << c.what;
        EXPECT_TRUE(isCleared(record)) << c.what;
    }
    std::vector<uint8_t> blob = blobOf(fullRecord());
    // The first byte behind the text, zero until now. The check word covers the size field and the
    // text only.
    blob[8 + readLE32(blob.data() + 4)] = 'x';
    SSaveRecord record;
    EXPECT_TRUE(readSaveBlob(blob.data(), &record)) << "bytes past the size are not checked";
}

// Saving and loading through the menus' storage in the fixture's "savegame" folder.
class SaveGameMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The root name becomes the mission part of the save's description. It is set after the
        // base set-up, as are the records and the play time.
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "la_church");
        gGame->saveRecord = fullRecord();
        gGame->savedRecord = SSaveRecord{};
        // Differs from the 3723.5 in saveRecord, so a test can see that saving takes the play time
        // from the game and not from the record.
        gGame->gameplayTime = 3723.9f;
        gGame->chosenStorageDevice = kSaveDeviceDisk;
    }
    void TearDown() override {
        // gMission is global and outlives the fixture, so the name must not reach the next test.
        gMission.rootName[0] = '\0';
        MenuTest::TearDown();
    }

    // Writes the blob as a save of its own; its file name.
    std::string storeBlob(const std::vector<uint8_t>& blob, const int32_t size = kSaveBlobSize) {
        // The entry has no file name yet; writeSaveGame picks one and puts it into the entry,
        // which is how two stored blobs get files of their own.
        SSaveGameEntry entry;
        std::snprintf(entry.description, sizeof entry.description, "%s", "stored");
        entry.dataSize = size;
        // EXPECT and not ASSERT: a fatal assertion returns without a value and does not compile in
        // a function that returns a string.
        EXPECT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, blob.data()), kStorageOk);
        return entry.fileName;
    }
    std::string hostSave(const std::string& name) const { return folder.file("savegame/" + name); }
};

TEST_F(SaveGameMenuTest, SaveListsWithItsDescriptionAndLoadsBack) {
    ASSERT_EQ(saveGame("", false), 0);
    EXPECT_EQ(menuPage, kPageSaved);
    // Copied because lastSaveName is a global buffer that is emptied below and filled again by the
    // load.
    const std::string name = lastSaveName;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(lastSaveDevice, kSaveDeviceDisk);
    EXPECT_FLOAT_EQ(gGame->saveRecord.gameplayTime, 3723.9f) << "the save takes the current play time";

    SSaveGameEntry listed[4];
    ASSERT_EQ(findSaveGames(kSaveDeviceDisk, listed, 4), 1);
    EXPECT_EQ(listed[0].fileName, name);
    // 3723.9 seconds are cut to 3723, which is 1 hour, 2 minutes and 3 seconds.
    EXPECT_STREQ(listed[0].description, "1:02:03 la_church");

    // Emptied so that the check after the load proves that loading sets the name, and not that
    // saving left it there.
    lastSaveName[0] = '\0';
    ASSERT_EQ(loadSavedGame(name.c_str()), 5);
    EXPECT_EQ(menuPage, 0);
    EXPECT_EQ(lastSaveName, name);
    expectSameRecord(gGame->savedRecord, gGame->saveRecord);

    // Saving again into the slot keeps the mission-start state with the larger play time.
    gGame->gameplayTime = 4000.0f;
    ASSERT_EQ(saveGame(name.c_str(), false), 0);
    // Still one save: giving the name overwrites that slot, where the empty name above made a new
    // file. 4000 seconds are 1 hour, 6 minutes and 40 seconds.
    ASSERT_EQ(findSaveGames(kSaveDeviceDisk, listed, 4), 1);
    EXPECT_STREQ(listed[0].description, "1:06:40 la_church");
    ASSERT_EQ(loadSavedGame(name.c_str()), 5);
    EXPECT_FLOAT_EQ(gGame->savedRecord.gameplayTime, 4000.0f);
    EXPECT_FLOAT_EQ(gGame->savedRecord.health, 812.5f);
}

TEST_F(SaveGameMenuTest, CorruptSaveIsRefusedAndNothingIsLost) {
    const std::string goodName = storeBlob(blobOf(fullRecord()));
    std::vector<uint8_t> bad = blobOf(fullRecord());
    // Byte 60 of the blob lies in the text's "// version" comment line, so the values still read
    // well and the check word is what gives the damage away.
    bad[60] ^= 4;
    const std::string badName = storeBlob(bad);
    // Stores only the first 2000 bytes, so the file is shorter than the full blob a load asks for.
    const std::string shortName = storeBlob(blobOf(fullRecord()), 2000);
    const std::string badBytes = readFile(hostSave(badName));

    for (const std::string& name : {badName, shortName, std::string("GAME9999.SAV"), std::string("../x.sav")}) {
        // Each name starts from the same menu state; without this the page stack would grow with
        // each refusal and its depth would not be 1.
        resetMenuState();
        gGame->savedRecord = fullRecord();
        // A good name is put here first, so the empty name at the end shows that a failed load
        // forgets the last save.
        std::snprintf(lastSaveName, sizeof lastSaveName, "%s", goodName.c_str());
        EXPECT_EQ(loadSavedGame(name.c_str()), 0) << name;
        EXPECT_EQ(menuPage, kPageMessage) << name;
        EXPECT_EQ(menuStackDepth, 1) << "the page before is kept to go back to";
        EXPECT_STREQ(menuPromptText, "Unable to load saved game.") << name;
        // Only a save that was read and refused clears the record; a storage error reads nothing.
        EXPECT_EQ(isCleared(gGame->savedRecord), name == badName) << name;
        EXPECT_STREQ(lastSaveName, "") << name;
    }
    EXPECT_EQ(readFile(hostSave(badName)), badBytes) << "the bad file stays as it was";
    SSaveGameEntry listed[4];
    // The good, the damaged and the short save are all listed: listing does not judge the
    // contents, which are checked only on loading.
    EXPECT_EQ(findSaveGames(kSaveDeviceDisk, listed, 4), 3);
    ASSERT_EQ(loadSavedGame(goodName.c_str()), 5);
    expectSameRecord(gGame->savedRecord, fullRecord());
}

// A version-3 save file loads over the record the game holds, keeping the fields that version
// lacks; saved again it loads back to the same record, and the same header letters give the
// same bytes.
TEST_F(SaveGameMenuTest, OldSaveFileLoadsSavesAndLoadsAgainToTheSameBytes) {
    const std::string text = versionText(3, kMissionLines + kWeaponLines + kFlagLines);
    // Built by hand because writeSaveBlob writes version 5 only. The text and its size must be in
    // place before resign, which reads both.
    std::vector<uint8_t> old(kSaveBlobSize, 0);
    std::memcpy(old.data() + 8, text.data(), text.size());
    writeLE32(old.data() + 4, static_cast<uint32_t>(text.size()));
    resign(old);
    const std::string name = storeBlob(old);

    gGame->savedRecord = fullRecord();
    ASSERT_EQ(loadSavedGame(name.c_str()), 5);
    // The text has no sections for difficulty, targets, holster slots and selection, so those stay
    // as fullRecord() gave them. The mission is the same in both.
    SSaveRecord want = fullRecord();
    want.health = 500.0f;
    want.bloodlust = 0.5f;
    want.gameplayTime = 90.0f;
    want.weaponCount = 1;
    want.weapons[0] = {3, 12, 1};
    want.gameFlagCount = 1;
    std::snprintf(want.gameFlags[0], sizeof want.gameFlags[0], "%s", "bridgeDown");
    expectSameRecord(gGame->savedRecord, want);

    const struct RandomReset {
        // A destructor, so the generator is put back even when an ASSERT leaves the test early;
        // later tests would otherwise run on from the seed set here.
        ~RandomReset() { seedRandom(1); }
    } randomReset;
    // Saving writes saveRecord with the game's current play time, so both are taken from what was
    // loaded. If the play time were left at 3723.9, the second load would not give back 90.
    gGame->saveRecord = gGame->savedRecord;
    gGame->gameplayTime = gGame->savedRecord.gameplayTime;
    seedRandom(4242);
    ASSERT_EQ(saveGame(name.c_str(), false), 0);
    std::vector<uint8_t> stored(kSaveBlobSize);
    ASSERT_EQ(readSaveGame(kSaveDeviceDisk, name.c_str(), stored.data(), 0, kSaveBlobSize), kStorageOk);
    // Emptied so that the second load cannot lean on kept fields: the file is now version 5 and
    // must supply them itself.
    gGame->savedRecord = SSaveRecord{};
    ASSERT_EQ(loadSavedGame(name.c_str()), 5);
    expectSameRecord(gGame->savedRecord, want);
    // The same seed as before the save gives the same twenty header letters, without which the
    // text and its check word would differ.
    seedRandom(4242);
    EXPECT_EQ(blobOf(gGame->savedRecord), stored) << "the record written again gives the stored bytes";
}

TEST_F(SaveGameMenuTest, FailedWriteKeepsTheSlotsPreviousSave) {
    ASSERT_EQ(saveGame("", false), 0);
    const std::string name = lastSaveName;
    const std::string before = readFile(hostSave(name));
    gGame->gameplayTime = 9000.0f;
    {
        // 1000 bytes is less than the blob, so the write fails part of the way. The limit ends
        // with this block, before the files are read and loaded again.
        const ScopedFileSizeLimit limit(1000);
        EXPECT_EQ(saveGame(name.c_str(), true), 0);
    }
    EXPECT_EQ(menuPage, kPageMessage);
    EXPECT_EQ(std::string(menuPromptText), translated("%s\nSave failed.").replace(1, 2, "Error reading hard disk."));
    EXPECT_STREQ(lastSaveName, "");
    EXPECT_EQ(readFile(hostSave(name)), before);
    // Counts the folder's entries: one means that the failed write neither added a save nor left a
    // partial file beside the old one.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.file("savegame"))) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left";
    ASSERT_EQ(loadSavedGame(name.c_str()), 5);
    // The earlier play time, not the 9000 of the failed attempt.
    EXPECT_FLOAT_EQ(gGame->savedRecord.gameplayTime, 3723.9f);
}

TEST_F(SaveGameMenuTest, QuickSaveResumesUnlessThePadIsMissing) {
    struct Case {
        int32_t control;
        int32_t result;
        int32_t page;
    };
    // With control 0 the call returns 2, leaves no page open and moves the controller index to 0.
    // With control 1 it returns 0, shows the saved page and leaves the index alone. The index
    // starts at 3 so that the change can be seen.
    for (const Case& c : {Case{0, 2, 0}, Case{1, 0, kPageSaved}}) {
        resetMenuState();
        gGame->gameControl = c.control;
        gGame->controllerIndex = 3;
        EXPECT_EQ(saveGame("", true), c.result) << c.control;
        EXPECT_EQ(menuPage, c.page) << c.control;
        EXPECT_EQ(gGame->controllerIndex, c.result == 2 ? 0 : 3) << c.control;
        EXPECT_STRNE(lastSaveName, "") << "saved either way";
    }
}

TEST_F(SaveGameMenuTest, DescriptionIsBoundedAndPlayTimeClamped) {
    struct Case {
        float seconds;
        const char* time;
    };
    std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", std::string(200, 'n').c_str());
    // The upper clamp is the largest 32-bit int: 596523 hours, 14 minutes and 7 seconds are
    // 2147483647 seconds. Infinity ends there too, while a negative time and NaN give zero. The
    // fraction is dropped, not rounded, so 59.9 stays at 59.
    for (const Case& c : {Case{-5.0f, "0:00:00"}, Case{59.9f, "0:00:59"}, Case{1.0e30f, "596523:14:07"},
                          Case{std::numeric_limits<float>::infinity(), "596523:14:07"}, Case{std::nanf(""), "0:00:00"}}) {
        // Each pass starts with an empty folder, so the one listed entry is the save just made.
        std::filesystem::remove_all(folder.file("savegame"));
        gGame->gameplayTime = c.seconds;
        ASSERT_EQ(saveGame("", false), 0);
        SSaveGameEntry listed[1];
        ASSERT_EQ(findSaveGames(kSaveDeviceDisk, listed, 1), 1);
        // The time comes first, so a long mission name loses its end and never the time. One byte
        // is left for the terminator.
        const std::string want = (std::string(c.time) + " " + std::string(200, 'n')).substr(0, kSaveDescriptionSize - 1);
        // strnlen keeps the check inside the field: if the terminator were missing, the string
        // would come out one character too long and the comparison would fail without reading
        // further.
        EXPECT_EQ(std::string(listed[0].description, strnlen(listed[0].description, kSaveDescriptionSize)), want);
    }
}

TEST(SaveListTest, LastSaveAndListOrder) {
    struct Case {
        const char* name;
        int32_t device;
        bool known;
        const char* after;
    };
    // The result tells whether there was a name to check, not whether it survived: on device 2 the
    // answer is true although the name has been emptied.
    for (const Case& c : {Case{"", 1, false, ""}, Case{"GAME0001.SAV", 1, true, "GAME0001.SAV"},
                          Case{"GAME0001.SAV", 2, true, ""}}) {
        std::snprintf(lastSaveName, sizeof lastSaveName, "%s", c.name);
        lastSaveDevice = c.device;
        EXPECT_EQ(revalidateLastSave(), c.known) << c.name << c.device;
        EXPECT_STREQ(lastSaveName, c.after);
    }
    SSaveGameEntry older;
    SSaveGameEntry newer;
    older.fileTime = 1000;
    newer.fileTime = 2000;
    EXPECT_TRUE(compareSaveListEntries(newer, older));
    EXPECT_FALSE(compareSaveListEntries(older, newer));
    // An entry must not come before its equal; std::sort requires this of a comparison.
    EXPECT_FALSE(compareSaveListEntries(older, older));
    SSaveGameEntry after2038;
    // As a signed int this is negative and would sort as the oldest. It is expected before 2000,
    // so the times have to be compared as unsigned, where it is 2415919104.
    after2038.fileTime = static_cast<int32_t>(0x90000000u);
    EXPECT_TRUE(compareSaveListEntries(after2038, newer));
}

// A heroine's state into a record, through the blob and the storage, and onto a new heroine.
class SaveGameHeroTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        // Taken before the room and the test change the game, and put back whole in TearDown, so
        // difficulty, officers and play time do not leak into other tests.
        savedGame = *gGame;
        loadRoom();
        std::snprintf(gMission.rootName, sizeof gMission.rootName, "%s", "ar_town");
        // Carried guns arrive set up: every type's model, as the gun tests write them.
        gunfixture::writeBoxGunModels(folder, gunfixture::allGunTypes());
    }
    void TearDown() override {
        for (CMainCharacter* hero : {&first, &second}) {
            // The guns are mission actors, so the hands let go of them before freeMemory empties
            // the mission; otherwise the heroines would still point at them.
            hero->releaseAllHands();
        }
        gMission.freeMemory();
        gMission.rootName[0] = '\0';
        *gGame = savedGame;
        HeroineRoomFixture::TearDown();
    }

    int32_t hand(CMainCharacter& hero, const char* name) {
        int32_t index = -1;
        // A missing hand is reported but the test goes on with -1, so callers check the index
        // before using it.
        EXPECT_TRUE(hero.findCarryHand(name, &index)) << name;
        return index;
    }
    void giveGun(CMainCharacter& hero, const int32_t type, const int32_t ammo, const int32_t index) {
        CGun* const gun = new CGun();
        gun->gunType = type;
        gun->ammoCount = ammo;
        // The gun joins the mission before it is picked up, and from then on nothing here deletes
        // it. The hand only carries it.
        gMission.addActor(gun);
        hero.pickupObjectNow(index, gun, 0.0f, nullptr);
    }

    CGame savedGame;
    CMainCharacter first;
    CMainCharacter second;
};

TEST_F(SaveGameHeroTest, HeroineStateRoundTripsIntoTheNextMission) {
    setUpHero(first, {20.0f, 0.0f, 20.0f});
    const int32_t left = hand(first, "LEFT_HAND");
    const int32_t right = hand(first, "RIGHT_HAND");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    // The right hand is filled first, yet the record is expected in the order of the hand indices,
    // so the order of picking up plays no part.
    giveGun(first, 7, 13, right);
    giveGun(first, 30, 2, left);
    first.hitPoints = 640.25f;
    first.bloodlustMeter = 0.75f;
    // One side reserves a real hand and the other has -1, so both kinds of value make the trip.
    first.leftWeaponHand.reservedHand = left;
    first.rightWeaponHand.reservedHand = -1;
    first.weaponMode = 3;
    gHeroes[0] = &first;
    gEventList->setGameFlag("bridgeDown", true);
    gEventList->setGameFlag("metTheMentor", true);
    gGame->difficulty = 0;
    gGame->gameplayTime = 1234.5f;
    // The two flagged officers become the target list 4 and 30, which is why the record counts two
    // targets.
    gGame->officerEliminated[4] = 1;
    gGame->officerEliminated[30] = 1;

    fillSaveRecord(gGame, &gGame->saveRecord);
    const SSaveRecord& filled = gGame->saveRecord;
    EXPECT_STREQ(filled.msnFilename, "ar_town.msn");
    ASSERT_EQ(filled.weaponCount, 2);
    EXPECT_EQ(filled.weapons[0].hand, std::min(left, right)) << "guns in carry-hand order";
    EXPECT_EQ(filled.targetCount, 2);

    // Through the blob and the storage.
    std::vector<uint8_t> blob(kSaveBlobSize);
    writeSaveBlob(blob.data(), filled);
    SSaveGameEntry entry;
    entry.dataSize = kSaveBlobSize;
    ASSERT_EQ(writeSaveGame(kSaveDeviceDisk, &entry, 0, blob.data()), kStorageOk);
    std::vector<uint8_t> back(kSaveBlobSize);
    ASSERT_EQ(readSaveGame(kSaveDeviceDisk, entry.fileName, back.data(), 0, kSaveBlobSize), kStorageOk);
    SSaveRecord loaded;
    ASSERT_TRUE(readSaveBlob(back.data(), &loaded));

    // The next mission: a new game state and a new heroine.
    *gEventList = CEventList();
    gGame->difficulty = 2;
    gGame->gameplayTime = 0.0f;
    // Each officer starts as eliminated, so applying the record has to clear the ones it does not
    // list as well as set 4 and 30.
    std::memset(gGame->officerEliminated, 1, sizeof gGame->officerEliminated);
    // The record is applied in three steps: difficulty and officers first, then hit points, meter,
    // hands and guns once the heroine stands in gHeroes[0], then the flags. The second step needs
    // her set up, as it puts guns into her carry hands.
    applySaveRecordBeforeLoad(gGame, loaded);
    EXPECT_EQ(gGame->difficulty, 0);
    for (int32_t i = 0; i < CGame::kOfficerCount; ++i) {
        EXPECT_EQ(gGame->officerEliminated[i], i == 4 || i == 30 ? 1 : 0) << i;
    }
    setUpHero(second, {40.0f, 0.0f, 30.0f});
    gHeroes[0] = &second;
    applySaveRecordToHero(gGame, loaded);
    EXPECT_FLOAT_EQ(second.hitPoints, 640.25f);
    EXPECT_FLOAT_EQ(second.bloodlustMeter, 0.75f);
    EXPECT_EQ(second.leftWeaponHand.reservedHand, left);
    EXPECT_EQ(second.rightWeaponHand.reservedHand, -1);
    EXPECT_EQ(second.weaponMode, 3);
    const struct {
        int32_t hand;
        int32_t type;
        int32_t ammo;
    } guns[] = {{right, 7, 13}, {left, 30, 2}};
    for (const auto& want : guns) {
        CGun* const gun = castActor<CGun>(second.carryHands[want.hand].carried);
        ASSERT_NE(gun, nullptr) << want.hand;
        EXPECT_EQ(gun->gunType, want.type);
        EXPECT_EQ(gun->ammoCount, want.ammo);
        EXPECT_EQ(gun->getCarrier(), &second);
        // Looking it up by name shows that a restored gun was added to the mission as well as put
        // into a hand.
        EXPECT_NE(gMission.findActor(gun->name), nullptr) << "the gun is a mission actor with its own name";
    }
    applySaveRecordEvents(loaded);
    EXPECT_GE(gEventList->findGameFlag("bridgeDown"), 0);
    EXPECT_GE(gEventList->findGameFlag("metTheMentor"), 0);
    EXPECT_FLOAT_EQ(gGame->gameplayTime, 1234.5f);

    // Filled again from the new heroine, the record is the same.
    SSaveRecord again;
    fillSaveRecord(gGame, &again);
    expectSameRecord(again, loaded);
}

TEST_F(SaveGameHeroTest, HandsTheHeroineLacksAreLeftOff) {
    setUpHero(second, {40.0f, 0.0f, 30.0f});
    gHeroes[0] = &second;
    SSaveRecord record = fullRecord();
    // The number of hands is one past the last index. The text reader accepts any slot from -1 up,
    // as it does not know the heroine, so the bound has to be kept when the record is applied:
    // this slot becomes -1 and the valid slot 0 stays.
    record.holsterSlots[0] = second.numCarryHands;
    record.holsterSlots[1] = 0;
    record.weapons[0] = {4, 17, 0};
    record.weapons[1] = {5, 1, second.numCarryHands};
    applySaveRecordToHero(gGame, record);
    EXPECT_EQ(second.leftWeaponHand.reservedHand, -1);
    EXPECT_EQ(second.rightWeaponHand.reservedHand, 0);
    ASSERT_NE(castActor<CGun>(second.carryHands[0].carried), nullptr);
    // Counts over all hands, so a gun meant for the missing hand is also noticed if it lands in
    // another one.
    int32_t carried = 0;
    for (int32_t i = 0; i < second.numCarryHands; ++i) {
        carried += second.carryHands[i].carried != nullptr ? 1 : 0;
    }
    EXPECT_EQ(carried, 1);
}

TEST_F(SaveGameHeroTest, OtherHeroGivesAnEmptyHeroPart) {
    TestFolk folk;
    gHeroes[0] = &folk;
    fillSaveRecord(gGame, &gGame->saveRecord);
    // folk is a local object, so the global pointer is taken back before it goes out of scope.
    gHeroes[0] = nullptr;
    EXPECT_EQ(gGame->saveRecord.health, 0.0f);
    EXPECT_EQ(gGame->saveRecord.weaponCount, 0);
    // The hero part is zero throughout, so the slots read 0 here and not the -1 that means no
    // reserved hand on a heroine.
    EXPECT_EQ(gGame->saveRecord.holsterSlots[0], 0);
    EXPECT_EQ(gGame->saveRecord.holsterSlots[1], 0);
    EXPECT_STREQ(gGame->saveRecord.msnFilename, "ar_town.msn");
}

// A record holds more flags than the event list: a full record's first flags go in, the rest
// are left off, and play goes on.
TEST_F(SaveGameHeroTest, HundredSavedFlagsKeepWithinTheEventList) {
    SSaveRecord record = fullRecord();
    record.gameFlagCount = kSaveRecordGameFlags;
    for (int32_t i = 0; i < kSaveRecordGameFlags; ++i) {
        std::snprintf(record.gameFlags[i], 32, "flag%d", i);
    }
    // Mode 0 adds no flag of its own, so the whole list of 40 is open to the saved flags: flag0 to
    // flag39 go in and flag40 is the first left off.
    gGame->combatDifficultyMode = 0;
    applySaveRecordEvents(record);
    EXPECT_EQ(gEventList->gameFlagCount, kMaxGameFlags);
    EXPECT_GE(gEventList->findGameFlag("flag39"), 0);
    EXPECT_LT(gEventList->findGameFlag("flag40"), 0);
}

TEST_F(SaveGameHeroTest, FullFlagListWithHardCombatKeepsWithinTheEventList) {
    SSaveRecord record = fullRecord();
    record.gameFlagCount = kMaxGameFlags;
    for (int32_t i = 0; i < kMaxGameFlags; ++i) {
        std::snprintf(record.gameFlags[i], 32, "flag%d", i);
    }
    // Mode 2 brings the flag "combatModeHard", which must have its place even when the saved flags
    // alone would fill the list. That leaves 39 places, so flag38 is the last saved flag to go in
    // and flag39 is left off.
    gGame->combatDifficultyMode = 2;
    applySaveRecordEvents(record);
    EXPECT_EQ(gEventList->gameFlagCount, kMaxGameFlags);
    EXPECT_GE(gEventList->findGameFlag("combatModeHard"), 0);
    EXPECT_GE(gEventList->findGameFlag("flag38"), 0);
    EXPECT_LT(gEventList->findGameFlag("flag39"), 0);
}

}  // namespace
