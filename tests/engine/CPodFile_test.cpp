// Archive files: mounting every layout, finding names and refusing damaged headers and entries.
#include "GameData.h"
#include "TestFolder.h"
#include "engine/CPodFile.h"
#include "engine/podwriter.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/CInStreamFile.h"
#include "support/endian.h"
#include "support/newmsg.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Overwrites four bytes in place, so the length and the other offsets in the image stay valid. The
// offset is not checked: offset + 3 must lie inside the string.
void patchLE32(std::string& bytes, const size_t offset, const uint32_t value) {
    writeLE32(reinterpret_cast<uint8_t*>(bytes.data() + offset), value);
}

// One row describes a layout together with what mounting it should report. The tests of
// PodLayoutTest run once for each row.
struct LayoutCase {
    EPodLayout layout;
    // The extension counts: ".epd" selects the Epd layout, whatever the file contains.
    const char* fileName;
    int32_t version;
    // False for both Version1 and Epd, yet Epd entries do carry checksums. For Epd the flag
    // therefore speaks for the times alone, and the checksum test names that layout separately.
    bool hasTimesAndChecksums;
};

class PodLayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    // The names are unsorted and mix letter case, folders and an empty member. The times differ
    // from one another and from the file's own time, so a time taken from the wrong place would
    // show.
    std::vector<SPodWriterMember> members = {
        {"models\\Zeta.smb", "zeta data", 1000},
        {"art\\alpha.tga", "alpha", 2000},
        {"empty.txt", "", 3000},
        {"Art\\Beta.TGA", "beta bytes", 4000},
    };
};

TEST_P(PodLayoutTest, MountsEveryEntryWithItsData) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    options.comment = "test archive";
    folder.write(c.fileName, buildPodArchive(options, members));

    CPodFile pod;
    char error[256] = "untouched";
    ASSERT_EQ(pod.mount(c.fileName, error, sizeof(error)), 1) << error;
    EXPECT_EQ(pod.version, c.version);
    EXPECT_STREQ(pod.comment, "test archive");
    // The archive is mounted by its bare name, but the pod keeps the full path.
    EXPECT_EQ(std::string(pod.path), folder.file(c.fileName));
    ASSERT_EQ(pod.count, 4);
    // Sorted by name, letter case ignored.
    EXPECT_STREQ(pod.entries[0].name, "art\\alpha.tga");
    EXPECT_STREQ(pod.entries[1].name, "Art\\Beta.TGA");
    EXPECT_STREQ(pod.entries[2].name, "empty.txt");
    EXPECT_STREQ(pod.entries[3].name, "models\\Zeta.smb");

    // This walks the members in the order they were written, while the directory is sorted, so
    // each is found by name and not by position.
    for (const SPodWriterMember& member : members) {
        SFileInfo info;
        // The path is the input of find; the size, the times and the archive mark checked below
        // are what it fills in.
        std::snprintf(info.path, sizeof(info.path), "%s", member.name.c_str());
        ASSERT_EQ(pod.find(&info), 1) << member.name;
        EXPECT_EQ(info.inArchive, 1);
        EXPECT_EQ(info.size, static_cast<int64_t>(member.data.size()));
        EXPECT_EQ(info.containerTime, pod.time);
        // Layouts without member times fall back to the time of the archive file.
        EXPECT_EQ(info.time, c.hasTimesAndChecksums ? member.time : pod.time) << member.name;
        const SPodEntry& entry = pod.entries[pod.findEntry(member.name.c_str())];
        // Version1 entries have no checksum and report 0. The other three layouts must hold the
        // checksum of the member's plain data.
        EXPECT_EQ(entry.crc, c.hasTimesAndChecksums || c.layout == EPodLayout::Epd
                                 ? podChecksum(member.data, 0, member.data.size())
                                 : 0u);
        CInStreamFile in;
        ASSERT_EQ(in.openFileInfo(info, 1), 1);
        std::string read(member.data.size(), '\0');
        // Reading zero bytes from the empty member returns -1, not 0. The other members return
        // their full size in one read.
        EXPECT_EQ(in.read(read.data(), static_cast<int32_t>(read.size())), member.data.empty() ? -1 : static_cast<int32_t>(read.size()));
        EXPECT_EQ(read, member.data) << member.name;
    }
}

TEST_P(PodLayoutTest, FindsNamesIgnoringLetterCase) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    folder.write(c.fileName, buildPodArchive(options, members));
    CPodFile pod;
    ASSERT_EQ(pod.mount(c.fileName, nullptr, 0), 1);
    EXPECT_GE(pod.findEntry("ART\\BETA.tga"), 0);
    EXPECT_GE(pod.findEntry("MODELS\\zeta.SMB"), 0);
    EXPECT_EQ(pod.findEntry("art\\gamma.tga"), -1);
    // This is a stored name without its last letter, so a look-up that accepts a prefix would
    // wrongly find it.
    EXPECT_EQ(pod.findEntry("art\\alpha.tg"), -1);
    EXPECT_EQ(pod.findEntry(""), -1);
}

TEST_P(PodLayoutTest, RefusesATruncatedHeader) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    const std::string bytes = buildPodArchive(options, members);
    // Version 1 has no magic: cut inside its header, the others inside theirs.
    folder.write(c.fileName, bytes.substr(0, 50));
    CPodFile pod;
    char error[256] = {};
    EXPECT_EQ(pod.mount(c.fileName, error, sizeof(error)), 0);
    EXPECT_STREQ(error, "I/O Error accessing file, or file is corrupt");
    EXPECT_FALSE(pod.isMounted());
    // A failed mount must leave no directory behind, so the pod looks the same as one that was
    // never mounted.
    EXPECT_EQ(pod.entries, nullptr);
}

TEST_P(PodLayoutTest, RefusesDataOutsideTheArchive) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    std::string bytes = buildPodArchive(options, {{"a.txt", "12345"}});
    // The one entry's size and offset fields, for each layout.
    size_t sizeField = 0;
    // Version1 and Epd entries begin with a name field of fixed size, followed by the size and the
    // offset. Pod2 and Pod3 entries begin with a four-byte name offset instead, hence + 4. The
    // Pod3 directory has no fixed place, so its position is read from the header at 264.
    switch (c.layout) {
        case EPodLayout::Version1: sizeField = kPod1HeaderSize + kPod1NameSize; break;
        case EPodLayout::Pod2: sizeField = kPod2HeaderSize + 4; break;
        case EPodLayout::Pod3: sizeField = readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 264) + 4; break;
        case EPodLayout::Epd: sizeField = kEpdHeaderSize + kEpdNameSize; break;
    }
    // In all four layouts the offset is stored right after the size, four bytes further on.
    const uint32_t offset = readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + sizeField + 4);
    // The first row ends at offset + size = file size + 1. In the last, 0x7FFFFFFF twice gives
    // 0xFFFFFFFE, which is -2 as a signed 32-bit number, so an end check done in 32 bits would let
    // it pass. The sum has to be made in a wider type or avoided.
    const struct {
        uint32_t size;
        uint32_t offset;
    } cases[] = {
        {static_cast<uint32_t>(bytes.size()) - offset + 1, offset},  // one byte past the end
        {0xFFFFFFFF, offset},                             // negative size
        {5, 0xFFFFFFF0},                                  // negative offset
        {1000000000, offset},                             // above the largest member
        {5, static_cast<uint32_t>(bytes.size())},         // starts at the end
        {0x7FFFFFFF, 0x7FFFFFFF},                         // the sum overflows 32 bits
    };
    for (const auto& bad : cases) {
        // Starting from the intact image keeps the damage of one case out of the next.
        std::string broken = bytes;
        patchLE32(broken, sizeField, bad.size);
        patchLE32(broken, sizeField + 4, bad.offset);
        folder.write(c.fileName, broken);
        CPodFile pod;
        char error[256] = {};
        EXPECT_EQ(pod.mount(c.fileName, error, sizeof(error)), 0) << bad.size << " at " << bad.offset;
        EXPECT_STREQ(error, "File is corrupt");
    }
}

TEST_P(PodLayoutTest, RefusesEntryCountsOutOfRange) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    // The entry count sits at the very start of a Version1 file, at 260 in Epd and at 88 in Pod2
    // and Pod3.
    const size_t countField = c.layout == EPodLayout::Version1 ? 0 : c.layout == EPodLayout::Epd ? 260 : 88;
    // Ten million is one above the largest count let through to reading, and 0xFFFFFFFF is -1 when
    // read as signed.
    for (const uint32_t count : {10000000u, 0xFFFFFFFFu}) {
        std::string bytes = buildPodArchive(options, members);
        patchLE32(bytes, countField, count);
        folder.write(c.fileName, bytes);
        CPodFile pod;
        char error[256] = {};
        EXPECT_EQ(pod.mount(c.fileName, error, sizeof(error)), 0) << count;
        EXPECT_STREQ(error, "File is corrupt");
    }
    // A count the file cannot hold is a short read, found before anything is allocated.
    std::string bytes = buildPodArchive(options, members);
    patchLE32(bytes, countField, 9999999);
    folder.write(c.fileName, bytes);
    CPodFile pod;
    char error[256] = {};
    EXPECT_EQ(pod.mount(c.fileName, error, sizeof(error)), 0);
    // Both the read error and the plain corruption message contain this word, so the test holds
    // whichever check notices first.
    EXPECT_NE(std::string(error).find("corrupt"), std::string::npos) << error;
}

TEST_P(PodLayoutTest, MountsAnEmptyArchive) {
    const LayoutCase c = GetParam();
    SPodWriterOptions options;
    options.layout = c.layout;
    // With no members the audit records still have to leave mounting intact. Pod2 then reports
    // none of them.
    options.auditRecords = {"audit"};
    folder.write(c.fileName, buildPodArchive(options, {}));
    CPodFile pod;
    ASSERT_EQ(pod.mount(c.fileName, nullptr, 0), 1);
    EXPECT_EQ(pod.count, 0);
    EXPECT_EQ(pod.findEntry("anything"), -1);
    if (c.layout == EPodLayout::Pod2) {
        EXPECT_EQ(pod.auditCount, 0) << "no entry to place the audit records after";
    }
}

// The test name is the file name without its four-character extension, so "three.pod" gives
// "three". The dot could not stay, since test names allow no punctuation but the underscore.
INSTANTIATE_TEST_SUITE_P(Layouts, PodLayoutTest,
                         ::testing::Values(LayoutCase{EPodLayout::Version1, "one.pod", kPodVersion1, false},
                                           LayoutCase{EPodLayout::Pod2, "two.pod", kPodVersion2, true},
                                           LayoutCase{EPodLayout::Pod3, "three.pod", kPodVersion3, true},
                                           LayoutCase{EPodLayout::Epd, "four.epd", kPodVersionNone, false}),
                         [](const auto& info) { return std::string(info.param.fileName).substr(0, std::strlen(info.param.fileName) - 4); });

class PodFileTest : public ::testing::Test {
protected:
    // Some tests load a message table, which is global. Left in place, it would translate the
    // error texts that later tests compare.
    void TearDown() override { freeMessages(); }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(PodFileTest, Version1OffsetMustNotReachIntoTheHeader) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Version1;
    // An empty member rules out the size as a cause, so the result depends on the offset alone.
    std::string bytes = buildPodArchive(options, {{"a.txt", ""}});
    patchLE32(bytes, kPod1HeaderSize + kPod1NameSize + 4, 83);
    folder.write("old.pod", bytes);
    CPodFile pod;
    char error[64] = {};
    EXPECT_EQ(pod.mount("old.pod", error, sizeof(error)), 0);
    EXPECT_STREQ(error, "File is corrupt");

    patchLE32(bytes, kPod1HeaderSize + kPod1NameSize + 4, 84);
    folder.write("old.pod", bytes);
    EXPECT_EQ(pod.mount("old.pod", error, sizeof(error)), 1);
    // The header takes bytes 0 to 83, so 84 is the lowest offset accepted. The same pod object can
    // be mounted after a failed attempt.
    EXPECT_EQ(pod.entries[0].offset, 84);
    EXPECT_EQ(pod.entries[0].size, 0);
}

TEST_F(PodFileTest, Pod2NameTableShorterThanTheCountIsCorrupt) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod2;
    std::vector<SPodWriterMember> members = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    std::string bytes = buildPodArchive(options, members);
    // The name table runs to the first entry's data: move that back to leave 2 bytes.
    patchLE32(bytes, kPod2HeaderSize + 8, kPod2HeaderSize + 3 * kPodEntrySize + 2);
    folder.write("short.pod", bytes);
    CPodFile pod;
    char error[64] = {};
    // A name takes at least one byte, its terminator, so a table of 2 bytes cannot hold 3 names.
    // The patched field at + 8 is the data offset of the first entry, from which the end of the
    // table is worked out.
    EXPECT_EQ(pod.mount("short.pod", error, sizeof(error)), 0);
    EXPECT_STREQ(error, "File is corrupt");
}

TEST_F(PodFileTest, NameOffsetsMustLieInsideTheNameTable) {
    for (const EPodLayout layout : {EPodLayout::Pod2, EPodLayout::Pod3}) {
        SPodWriterOptions options;
        options.layout = layout;
        std::string bytes = buildPodArchive(options, {{"a.txt", "x"}, {"b.txt", "y"}});
        // Pod2 entries follow the header directly, while the Pod3 header stores the position of
        // its directory at 264.
        const size_t directory =
            layout == EPodLayout::Pod2 ? kPod2HeaderSize : readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 264);
        // The name offset is the first field of an entry, and this one belongs to the second.
        // "a.txt" and "b.txt" take 6 bytes each with their terminators, so 12 is the first offset
        // outside the table.
        patchLE32(bytes, directory + kPodEntrySize, 12);  // the table holds 12 bytes: 0..11
        folder.write("names.pod", bytes);
        CPodFile pod;
        char error[64] = {};
        EXPECT_EQ(pod.mount("names.pod", error, sizeof(error)), 0);
        EXPECT_STREQ(error, "File is corrupt");
    }
}

TEST_F(PodFileTest, UnterminatedNamesEndInsideTheirField) {
    const std::string longName(80, 'a');
    for (const EPodLayout layout : {EPodLayout::Version1, EPodLayout::Epd}) {
        SPodWriterOptions options;
        options.layout = layout;
        const char* const fileName = layout == EPodLayout::Epd ? "long.epd" : "long.pod";
        folder.write(fileName, buildPodArchive(options, {{longName, "x"}, {"next", "y"}}));
        CPodFile pod;
        ASSERT_EQ(pod.mount(fileName, nullptr, 0), 1);
        const size_t field = layout == EPodLayout::Epd ? kEpdNameSize : kPod1NameSize;
        // The last byte of the field is given up for the terminator, so one character fewer than
        // the field's size survives.
        EXPECT_EQ(std::string(pod.entries[0].name), longName.substr(0, field - 1));
        // The long name must not run on into the rest of its entry or shift where the next one is
        // read.
        EXPECT_STREQ(pod.entries[1].name, "next");
    }
    // A name table whose last name has no terminator ends at the table's end.
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod3;
    std::string bytes = buildPodArchive(options, {{"abc", "x"}});
    // The archive has a single entry, so the name table starts one entry size after the directory
    // does.
    const size_t table = readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 264) + kPodEntrySize;
    bytes[table + 3] = 'd';
    // Keep the directory checksum out of it: mounting does not check checksums.
    folder.write("open.pod", bytes);
    CPodFile pod;
    ASSERT_EQ(pod.mount("open.pod", nullptr, 0), 1);
    // The table was "abc" and a zero, four bytes in all, and the zero is now "d". The name can end
    // correctly only if mounting adds a terminator of its own after the table.
    EXPECT_STREQ(pod.entries[0].name, "abcd");
}

TEST_F(PodFileTest, CapitalEpdExtensionChoosesTheEpdLayout) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Epd;
    std::string bytes = buildPodArchive(options, {{"inside.txt", "data"}});
    bytes.replace(0, 4, "POD3");  // not read: the extension decides
    folder.write("CAPS.EPD", bytes);
    CPodFile pod;
    char error[64] = {};
    // The file was written as "CAPS.EPD" and is asked for in small letters, so finding the archive
    // ignores letter case just as finding an entry does.
    ASSERT_EQ(pod.mount("caps.epd", error, sizeof(error)), 1) << error;
    EXPECT_EQ(pod.version, kPodVersionNone);
    EXPECT_EQ(pod.count, 1);
    EXPECT_GE(pod.findEntry("INSIDE.TXT"), 0);
}

TEST_F(PodFileTest, KeepsThePod3HeaderFields) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod3;
    options.comment = "comment";
    options.secondText = "second";
    options.thirdText = "third";
    // The two priorities differ from each other and from the count fields, so mixing up
    // neighbouring header fields would show.
    options.priority = 7;
    options.secondPriority = 9;
    options.dependencies.resize(2);
    options.auditRecords = {"first", "second", "third"};
    folder.write("fields.pod", buildPodArchive(options, {{"a", "12"}}));
    CPodFile pod;
    ASSERT_EQ(pod.mount("fields.pod", nullptr, 0), 1);
    EXPECT_STREQ(pod.comment, "comment");
    EXPECT_STREQ(pod.secondText, "second");
    EXPECT_STREQ(pod.thirdText, "third");
    EXPECT_EQ(pod.priority, 7);
    EXPECT_EQ(pod.secondPriority, 9);
    EXPECT_EQ(pod.dependencyCount, 2);
    EXPECT_EQ(pod.auditCount, 3);
    // The dependency records come first, the audit records follow directly, and the last of those
    // ends exactly at the end of the file.
    EXPECT_EQ(pod.auditOffset, pod.dependencyOffset + 2 * kPodDependencyRecordSize);
    EXPECT_EQ(pod.auditOffset + 3 * kPodAuditRecordSize, pod.fileSize);
}

TEST_F(PodFileTest, OtherLayoutsKeepDefaultPriorities) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod2;
    options.auditRecords = {"a", "b"};
    folder.write("two.pod", buildPodArchive(options, {{"a", "12"}, {"b", "345"}}));
    CPodFile pod;
    ASSERT_EQ(pod.mount("two.pod", nullptr, 0), 1);
    EXPECT_EQ(pod.priority, kPodDefaultPriority);
    EXPECT_EQ(pod.secondPriority, kPodDefaultPriority);
    EXPECT_EQ(pod.auditCount, 2);
    // Pod2 has no dependency records here, and its audit records are the last thing in the file.
    EXPECT_EQ(pod.auditOffset, pod.fileSize - 2 * kPodAuditRecordSize);
}

TEST_F(PodFileTest, OfDuplicateNamesTheFirstStoredIsFound) {
    // Ignoring letter case, both names are equal and sort next to each other. The sizes tell them
    // apart: "first" has 5 bytes and "second" has 6.
    folder.write("dup.pod", buildPodArchive({}, {{"same.txt", "first"}, {"other", ""}, {"SAME.TXT", "second"}}));
    CPodFile pod;
    ASSERT_EQ(pod.mount("dup.pod", nullptr, 0), 1);
    const int32_t index = pod.findEntry("same.txt");
    ASSERT_GE(index, 0);
    EXPECT_EQ(pod.entries[index].size, 5);
}

// The look-up must answer exactly as a search of the sorted directory would: names that differ
// only in letter case, that are prefixes of one another, that cross the 8-byte steps of the
// comparison, that hold bytes above 127 or the characters beside A and Z, and duplicates.
TEST_F(PodFileTest, LookUpAgreesWithASearchOfTheDirectory) {
    std::vector<SPodWriterMember> members;
    // The stems of 7, 8 and 9 letters lie just below, at and just above one step of the
    // comparison. The last stem holds two bytes above 127, which are negative where char is
    // signed.
    const char* const stems[] = {"a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "art\\Sky_01.TGA", "@[`{", "\xC4\xE4z"};
    for (int i = 0; i < 600; ++i) {
        // The first eight names are the bare stems; after that the number grows by one every eight
        // names. For example, 8 gives "a1" and 599 gives the last stem with 74. No two of the 600
        // names are equal.
        std::string name = std::string(stems[i % 8]) + (i < 8 ? "" : std::to_string(i / 8));
        members.push_back({name, std::to_string(i), 0});
    }
    // Folded, this equals the stem "abcdefgh", so it is the one true duplicate in the archive.
    members.push_back({"ABCDEFGH", "duplicate of a folded name", 0});
    folder.write("many.pod", buildPodArchive({}, members));
    CPodFile pod;
    ASSERT_EQ(pod.mount("many.pod", nullptr, 0), 1);
    // The linear search returns the lowest matching index. For the duplicate pair, findEntry must
    // therefore give the first of the two, not just either one.
    const auto searchDirectory = [&](const std::string& name) {
        for (int32_t i = 0; i < pod.count; ++i) {
            if (comparePodEntryNames(pod.entries[i].name, name.c_str()) == 0) {
                return i;
            }
        }
        return -1;
    };
    std::vector<std::string> asked;
    for (const SPodWriterMember& member : members) {
        std::string upper = member.name;
        std::string lower = member.name;
        for (size_t c = 0; c < upper.size(); ++c) {
            // The cast is needed because toupper and tolower are undefined for negative values,
            // which bytes above 127 become where char is signed.
            upper[c] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[c])));
            lower[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[c])));
        }
        // Six questions are asked per member. The first three should be found; the longer and
        // shortened forms are mostly absent and test the misses, though some may match another
        // member. For "a", dropping the first letter asks for the empty name.
        asked.insert(asked.end(), {member.name, upper, lower, member.name + "x", member.name.substr(1), member.name + "@"});
    }
    for (const std::string& name : asked) {
        EXPECT_EQ(pod.findEntry(name.c_str()), searchDirectory(name)) << name;
    }
    EXPECT_EQ(pod.findEntry("@[`{"), searchDirectory("@[`{"));
    // Each pair differs by 0x20, as "A" and "a" do: "@" is 0x40 and "`" is 0x60. Folding by
    // setting that bit without checking for a letter would turn "@[`{" into this name and find it.
    EXPECT_EQ(pod.findEntry("`{`{"), -1) << "the characters beside A..Z are not folded";
}

TEST_F(PodFileTest, MembersWithoutTimesKeepTheArchiveTimePast2038) {
    // The largest signed 32-bit value is 2147483647. Cut to 32 bits, this time would become
    // -1294967296, so the comparisons below would fail wherever it was narrowed on the way.
    const int64_t late = int64_t{3000000000};  // in 2065, beyond 32 signed bits
    for (const auto& [layout, name] : {std::pair{EPodLayout::Version1, "late.pod"}, std::pair{EPodLayout::Epd, "late.epd"}}) {
        SPodWriterOptions options;
        options.layout = layout;
        folder.write(name, buildPodArchive(options, {{"a.txt", "1"}}));
        // The time must be set before mounting, which copies it to the pod and to the entries that
        // have none of their own.
        ASSERT_TRUE(plat::fs::setMTime(folder.file(name), late));
        CPodFile pod;
        ASSERT_EQ(pod.mount(name, nullptr, 0), 1) << name;
        EXPECT_EQ(pod.time, late) << name;
        EXPECT_EQ(pod.entries[0].time, late) << name;
        SFileInfo info;
        std::snprintf(info.path, sizeof(info.path), "a.txt");
        ASSERT_EQ(pod.find(&info), 1) << name;
        EXPECT_EQ(info.time, late) << name;
    }
}

TEST_F(PodFileTest, ReportsAMissingArchive) {
    CPodFile pod;
    char error[64] = "untouched";
    EXPECT_EQ(pod.mount("none.pod", error, sizeof(error)), 0);
    // The buffer starts with other text, so the comparison shows that a failed mount really writes
    // its message.
    EXPECT_STREQ(error, "File not found");
    EXPECT_EQ(pod.mount("none.pod", nullptr, 0), 0) << "the error text is optional";
}

TEST_F(PodFileTest, ErrorTextsComeFromTheMessageTable) {
    // The English text is the key of the table, so the wording passed here must match the message
    // in the code exactly.
    folder.write("msglist.txt", messageList({{"File is corrupt", "Fichier corrompu"}}));
    loadMessages("msglist.txt");
    std::string bytes = buildPodArchive({}, {});
    // The default layout is Pod3, with its entry count at 88. A count of -1 brings up the message
    // that has a translation.
    patchLE32(bytes, 88, 0xFFFFFFFF);
    folder.write("bad.pod", bytes);
    CPodFile pod;
    // Eight bytes hold the seven letters of "Fichier" and the terminator, so the rest of the
    // translation is cut off.
    char error[8] = {};
    EXPECT_EQ(pod.mount("bad.pod", error, sizeof(error)), 0);
    EXPECT_STREQ(error, "Fichier") << "cut to the caller's buffer";
}

TEST_F(PodFileTest, AnArchiveThatCannotBeOpenedNamesItsPathInTheTranslatedText) {
    folder.write("msglist.txt", messageList({{"Unable to open file '%s'", "Ouverture impossible : '%s'"}}));
    loadMessages("msglist.txt");
    SFileInfo archive;
    std::snprintf(archive.path, sizeof(archive.path), "gone.pod");
    // mountFileInfo is given a location already and does not search for it. The missing file thus
    // fails at opening, with a message other than "File not found".
    std::snprintf(archive.containerPath, sizeof(archive.containerPath), "%s", folder.file("gone.pod").c_str());
    CPodFile pod;
    char error[512] = {};
    EXPECT_EQ(pod.mountFileInfo(archive, error, sizeof(error)), 0);
    // The message names the full container path, not the short name in path.
    EXPECT_EQ(std::string(error), "Ouverture impossible : '" + folder.file("gone.pod") + "'");
    EXPECT_FALSE(pod.isMounted());
}

TEST_F(PodFileTest, MountingAgainReplacesTheContents) {
    folder.write("again.pod", buildPodArchive({}, {{"old.txt", "1"}}));
    CPodFile pod;
    ASSERT_EQ(pod.mount("again.pod", nullptr, 0), 1);
    folder.write("again.pod", buildPodArchive({}, {{"new.txt", "2"}, {"more.txt", "3"}}));
    // There is no release in between: mounting has to drop the old directory itself, or "old.txt"
    // would still be found.
    ASSERT_EQ(pod.mount("again.pod", nullptr, 0), 1);
    EXPECT_EQ(pod.count, 2);
    EXPECT_EQ(pod.findEntry("old.txt"), -1);
    pod.release();
    EXPECT_FALSE(pod.isMounted());
    EXPECT_EQ(pod.count, 0);
    // Releasing also brings the header fields back to their defaults, so values of the last
    // archive do not linger.
    EXPECT_EQ(pod.priority, kPodDefaultPriority);
}

TEST_F(PodFileTest, WritesItsProgressToTheDebugOutput) {
    // A lambda that captures nothing can still reach a static variable. The static keeps its text
    // between runs of the test in one process, hence the clear.
    static std::string output;
    output.clear();
    plat::ui::setDebugSink([](const char* text) { output += text; });
    folder.write("ok.pod", buildPodArchive({}, {{"a", "1"}}));
    CPodFile pod;
    pod.mount("ok.pod", nullptr, 0);
    pod.mount("missing.pod", nullptr, 0);
    // The sink is removed before the comparison, so later output no longer reaches this string.
    plat::ui::setDebugSink(nullptr);
    // A mount writes its opening words first and the outcome on the same line. Success names the
    // full path and the number of files; failure follows the dots without a space and repeats the
    // error text, though no error buffer was passed.
    EXPECT_EQ(output, "POD: Mounting 'ok.pod'... '" + folder.file("ok.pod") +
                          "' mounted OK, 1 files\nPOD: Mounting 'missing.pod'...FAILED: File not found\n");
}

TEST_F(PodFileTest, ReadsDependencyRecords) {
    SPodWriterOptions options;
    // Record 0 keeps its default values. Reading record 1 shows that the index is turned into the
    // right distance from the start of the records.
    options.dependencies.resize(2);
    std::snprintf(options.dependencies[1].path, sizeof(options.dependencies[1].path), "data\\base.pod");
    options.dependencies[1].order = -1;
    options.dependencies[1].required = 1;
    folder.write("dep.pod", buildPodArchive(options, {{"a", "1"}}));
    CPodFile pod;
    ASSERT_EQ(pod.mount("dep.pod", nullptr, 0), 1);
    SPodDependency record;
    CPodFile::getDependencyRecord(pod, 1, &record);
    EXPECT_STREQ(record.path, "data\\base.pod");
    // A negative order checks that the field keeps its sign on the way through the file.
    EXPECT_EQ(record.order, -1);
    EXPECT_EQ(record.required, 1);
    // Two records have indexes 0 and 1, so 2 is the first one refused, and the process ends
    // instead of returning an error.
    EXPECT_EXIT(CPodFile::getDependencyRecord(pod, 2, &record), ::testing::ExitedWithCode(1),
                "CPodFile::getDependencyRecord - invalid index.  Pod not mounted\\?");
}

}  // namespace
