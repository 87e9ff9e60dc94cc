// Archive checks: checksums, stamps, damaged members and audit records.
#include "TestFolder.h"
#include "engine/CPodFile.h"
#include "engine/podwriter.h"
#include "support/endian.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

// Before the audit checksum existed (24 February 2001), and after.
constexpr int64_t kOldArchiveTime = 983055021;
// The two times are one second apart, so the old and new audit cases pin the exact second at which
// the audit check begins.
constexpr int64_t kNewArchiveTime = 983055022;

// What the checks showed, in order.
std::string gShown;
// Steps are counted apart from gShown, so the recorded text does not depend on how many updates
// arrive.
int32_t gProgressUpdates = 0;

// The callbacks capture nothing and get no context argument, so they write to the variables above.
// Apart from the progress step, each one appends lines in call order, which lets a test compare
// the sequence as one string.
const SPodCheckDisplay kRecordingDisplay = {
    [](const char* const text) { gShown += std::string("status: ") + text + "\n"; },
    [](const char* const message, const int32_t options) {
        gShown += std::string("progress: ") + message + " (" + std::to_string(options) + ")\n";
    },
    [](const double done, const double total) {
        EXPECT_LE(done, total);
        ++gProgressUpdates;
    },
    [] { gShown += "progress closed\n"; },
    [](const char* const title, const char* const* const names, const int32_t count) {
        gShown += std::string("list: ") + title + "\n";
        for (int32_t i = 0; i < count; ++i) {
            gShown += std::string("  ") + names[i] + "\n";
        }
    },
};

class PodCheckTest : public ::testing::Test {
protected:
    // The recorded text and the counter outlive a test, so they are cleared before the recorder is
    // installed.
    void SetUp() override {
        gShown.clear();
        gProgressUpdates = 0;
        setPodCheckDisplay(kRecordingDisplay);
    }
    void TearDown() override { setPodCheckDisplay({}); }

    // Writes an archive, optionally changing one byte, and mounts it.
    void mountArchive(const SPodWriterOptions& options, const size_t damagedByte = 0, const int64_t time = kNewArchiveTime) {
        // The undamaged or damaged image stays in the fixture, so tests can make altered copies of
        // it and write those over the mounted file.
        bytes = buildPodArchive(options, members);
        // Zero stands for no damage, so this helper cannot damage byte 0.
        if (damagedByte != 0) {
            // Exclusive or flips one bit, so the byte is sure to differ from what it was.
            bytes[damagedByte] ^= 0x40;
        }
        const std::string path = folder.write(name, bytes);
        // The time is set after the write, which would otherwise replace it, and before the mount,
        // which takes the archive time from the file.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(time)));
        // A failed assertion here ends just this helper; the calling test goes on.
        ASSERT_EQ(pod.mount(name, nullptr, 0), 1);
    }

    TestFolder folder;
    // Its initialiser reads folder, so it must be declared after it.
    ScopedCurrentDir inFolder{folder.path()};
    // The pointer itself is not constant: a test can switch to another extension before it calls
    // mountArchive.
    const char* name = "check.pod";
    // The names are out of order on purpose. The mounted directory is sorted, so tests look up an
    // index with findEntry and do not rely on the order here.
    std::vector<SPodWriterMember> members = {{"b.txt", "second member"}, {"a.txt", "first"}, {"c.txt", "third"}};
    std::string bytes;
    CPodFile pod;
};

TEST_F(PodCheckTest, StampedVersion1ArchiveVerifies) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Version1;
    mountArchive(options);
    // Unstamp it, stamp it again, then damage one byte after the header.
    std::string unstamped = bytes;
    // Bytes 80 to 83 hold the stamp. With it zeroed, the archive must fail the check until it is
    // stamped again.
    writeLE32(reinterpret_cast<uint8_t*>(unstamped.data()) + 80, 0);
    folder.write(name, unstamped);
    EXPECT_EQ(CPodFile::verifyFile(name), 0);
    CPodFile::stampCRC(name);
    // Comparing the whole file shows two things: stampCRC computes the same value as the archive
    // writer, and it changes no other byte.
    EXPECT_EQ(readFile(folder.file(name)), bytes) << "the stamp covers bytes 84 to the end";
    EXPECT_EQ(CPodFile::verifyFile(name), 1);
    // These are the first and last bytes the stamp covers, so a range that is one byte short at
    // either end would be noticed.
    for (const size_t offset : {size_t{84}, bytes.size() - 1}) {
        std::string damaged = bytes;
        damaged[offset] ^= 1;
        folder.write(name, damaged);
        EXPECT_EQ(CPodFile::verifyFile(name), 0) << offset;
    }
    EXPECT_NE(gShown.find("status: Computing CRC over entire pod: check.pod...\n"), std::string::npos) << gShown;
    EXPECT_NE(gShown.find("status: Verifying CRC for " + folder.file(name) + "...\n"), std::string::npos) << gShown;
}

TEST_F(PodCheckTest, Pod2ChecksMembersThenTheStamp) {
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod2;
    mountArchive(options);
    EXPECT_EQ(CPodFile::verify(pod), 1);
    // The comment is covered by the stamp only.
    mountArchive(options, 8);
    EXPECT_EQ(CPodFile::verify(pod), 0);
    // The member checks passed and just the stamp failed, so no list of damaged files may appear.
    EXPECT_EQ(gShown.find("CRC CHECK FAILED"), std::string::npos);
}

TEST_F(PodCheckTest, ListsDamagedMembers) {
    for (const EPodLayout layout : {EPodLayout::Pod2, EPodLayout::Pod3}) {
        SPodWriterOptions options;
        options.layout = layout;
        mountArchive(options);
        // Damage the data of "b.txt" on disk after mounting.
        std::string damaged = bytes;
        // The entry's offset leads to the member's data, and the change leaves its size alone. The
        // pod was mounted before the damage, so verify compares the stored checksum with bytes it
        // reads from disk now.
        damaged[static_cast<size_t>(pod.entries[pod.findEntry("b.txt")].offset) + 3] ^= 1;
        folder.write(name, damaged);
        // Both layouts run through this loop, so what the previous round recorded has to go first.
        gShown.clear();
        gProgressUpdates = 0;
        EXPECT_EQ(CPodFile::verify(pod), 0);
        EXPECT_NE(gShown.find("progress: Checking individual file CRCs (4)\nprogress closed\n"
                              "list: !!!CRC CHECK FAILED!! on these files:\n  b.txt\n"),
                  std::string::npos)
            << gShown;
        EXPECT_EQ(gShown.find("a.txt"), std::string::npos);
        // The damaged member must not end the pass early: the ones after it are still checked and
        // counted.
        EXPECT_EQ(gProgressUpdates, pod.count) << "one progress step per member";
    }
}

TEST_F(PodCheckTest, ChecksRunWithoutADisplay) {
    // This removes the recorder that SetUp installed. Verification must find the damage with no
    // callbacks set.
    setPodCheckDisplay({});
    SPodWriterOptions options;
    options.layout = EPodLayout::Pod2;
    mountArchive(options);
    std::string damaged = bytes;
    damaged[static_cast<size_t>(pod.entries[pod.findEntry("b.txt")].offset) + 3] ^= 1;
    folder.write(name, damaged);
    EXPECT_EQ(CPodFile::verify(pod), 0);
    EXPECT_EQ(gShown, "");
}

TEST_F(PodCheckTest, ComputesOneMemberChecksum) {
    mountArchive({});
    const int32_t index = pod.findEntry("a.txt");
    // The member is five bytes long. The value computed from the file must match both a checksum
    // of the plain text and the one stored in the directory.
    EXPECT_EQ(CPodFile::computeOneFileCRC(pod, index), podChecksum("first", 0, 5));
    EXPECT_EQ(CPodFile::computeOneFileCRC(pod, index), pod.entries[index].crc);
    // Three members have indexes 0 to 2, so 3 is the first invalid one. The exit happens in a
    // child process, and the test itself goes on.
    EXPECT_EXIT(CPodFile::computeOneFileCRC(pod, 3), ExitedWithCode(1), "CPodFile::computeOneFileCRC - invalid index");
}

TEST_F(PodCheckTest, EmptyRangeChecksumIsTheStartValue) {
    // No bytes means no register steps, so the start value comes back unchanged. Inverting the
    // result below would give 0xFC891918, so a final inversion added by mistake would show.
    EXPECT_EQ(podChecksum("", 0, 0), 0xFFFFFFFFu);
    // The register step from 0xFFFFFFFF over "123456789", without a final inversion.
    EXPECT_EQ(podChecksum("123456789", 0, 9), 0x0376E6E7u);
}

struct Pod3Case {
    const char* what;
    // A function is used because most offsets depend on where the writer placed the directory and
    // on the final size. A result of 0 means that nothing is damaged.
    size_t (*byte)(const std::string& bytes);  // the byte to damage
    int64_t time;
    int32_t expected;
};

class Pod3VerifyTest : public PodCheckTest, public ::testing::WithParamInterface<Pod3Case> {};

// Reads a little-endian header field. At offset 264 that is the position of the directory.
size_t word(const std::string& bytes, const size_t offset) {
    return readLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

TEST_P(Pod3VerifyTest, ChecksEachPart) {
    const Pod3Case c = GetParam();
    SPodWriterOptions options;
    // One dependency and two audit records close the file in that order, which lets the cases
    // below count back from its end.
    options.dependencies.resize(1);
    options.auditRecords = {"audit one", "audit two"};
    // This first build just lets the case work out its offset. mountArchive builds again from the
    // same options and members, so the offset holds as long as the writer gives equal output for
    // equal input.
    bytes = buildPodArchive(options, members);
    mountArchive(options, c.byte(bytes), c.time);
    EXPECT_EQ(CPodFile::verify(pod), c.expected) << c.what;
}

// The directory starts at the offset stored at 264; its three entries are followed by the name
// table, so + 1 hits the second byte of the names. Two audit records before the end, the byte just
// in front is the last one of the dependency. Old archives pass with a damaged audit record but
// still fail with a damaged dependency.
INSTANTIATE_TEST_SUITE_P(
    Parts, Pod3VerifyTest,
    ::testing::Values(
        Pod3Case{"intact", [](const std::string&) { return size_t{0}; }, kNewArchiveTime, 1},
        Pod3Case{"header", [](const std::string&) { return size_t{104}; }, kNewArchiveTime, 0},
        Pod3Case{"directory", [](const std::string& b) { return word(b, 264) + 12; }, kNewArchiveTime, 0},
        Pod3Case{"name table", [](const std::string& b) { return word(b, 264) + 3 * kPodEntrySize + 1; }, kNewArchiveTime, 0},
        Pod3Case{"dependency", [](const std::string& b) { return b.size() - 2 * kPodAuditRecordSize - 1; }, kNewArchiveTime, 0},
        Pod3Case{"new audit", [](const std::string& b) { return b.size() - 1; }, kNewArchiveTime, 0},
        Pod3Case{"old audit", [](const std::string& b) { return b.size() - 1; }, kOldArchiveTime, 1},
        Pod3Case{"old dependency", [](const std::string& b) { return b.size() - 2 * kPodAuditRecordSize - 1; }, kOldArchiveTime, 0}),
    [](const auto& info) {
        // Test names may not contain spaces, so "new audit" becomes "new_audit".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(PodCheckTest, StampingAPod3ArchiveIsFatal) {
    mountArchive({});
    // The default writer options give version 300, which stampCRC refuses by ending the process. A
    // missing archive ends it as well, where verifyFile would just return 0.
    EXPECT_EXIT(CPodFile::stampCRC(name), ExitedWithCode(1), "Invalid pod version for check.pod: 300");
    EXPECT_EXIT(CPodFile::stampCRC("missing.pod"), ExitedWithCode(1), "Can't mount missing.pod to check version");
}

TEST_F(PodCheckTest, UnmountedAndEpdArchivesDoNotVerify) {
    EXPECT_EQ(CPodFile::verify(CPodFile()), 0);
    EXPECT_EQ(CPodFile::verifyFile("missing.pod"), 0);
    SPodWriterOptions options;
    options.layout = EPodLayout::Epd;
    // The extension selects this layout at mounting, so the name has to change before the archive
    // is written.
    name = "check.epd";
    mountArchive(options);
    EXPECT_EQ(CPodFile::verify(pod), 0);
}

TEST_F(PodCheckTest, ReadsAuditRecords) {
    for (const EPodLayout layout : {EPodLayout::Pod2, EPodLayout::Pod3}) {
        SPodWriterOptions options;
        options.layout = layout;
        // Two dependency records push the audit records further back in the Pod3 file, so a reader
        // that ignores them would return the wrong bytes.
        options.dependencies.resize(layout == EPodLayout::Pod3 ? 2 : 0);
        options.auditRecords = {"first record", "second record"};
        mountArchive(options);
        ASSERT_EQ(pod.auditCount, 2);
        uint8_t record[kPodAuditRecordSize];
        // Without a stream begun, and through the module's stream.
        CPodFile::getAuditRecord(pod, 1, record);
        EXPECT_STREQ(reinterpret_cast<const char*>(record), "second record");
        ASSERT_EQ(CPodFile::beginReadAuditRecords(pod), 1);
        CPodFile::getAuditRecord(pod, 0, record);
        EXPECT_STREQ(reinterpret_cast<const char*>(record), "first record");
        // The text is far shorter than the record. A zero in the last byte shows that the whole
        // record was copied, padding included.
        EXPECT_EQ(record[kPodAuditRecordSize - 1], 0);
        // The stream has to be released before the next round, because a second begin while one is
        // being served ends the process.
        CPodFile::endReadAuditRecords(pod);
    }
}

TEST_F(PodCheckTest, AuditReadsAreCheckedAndOneAtATime) {
    SPodWriterOptions options;
    options.auditRecords = {"only"};
    mountArchive(options);
    uint8_t record[kPodAuditRecordSize];
    EXPECT_EXIT(CPodFile::getAuditRecord(pod, 1, record), ExitedWithCode(1),
                "CPodFile::getAuditRecord - invalid index.  Pod not mounted\\?");
    EXPECT_EXIT(CPodFile::getAuditRecord(pod, -1, record), ExitedWithCode(1), "invalid index");
    CPodFile other;
    folder.write("other.pod", bytes);
    ASSERT_EQ(other.mount("other.pod", nullptr, 0), 1);
    ASSERT_EQ(CPodFile::beginReadAuditRecords(pod), 1);
    // The exit takes place in a child process, so here the stream still serves pod and the reads
    // below can go on.
    EXPECT_EXIT(CPodFile::beginReadAuditRecords(other), ExitedWithCode(1),
                "CPodFile::beginReadAuditRecords - one at a time, please");
    CPodFile::endReadAuditRecords(other);  // not the one served: nothing happens
    CPodFile::getAuditRecord(pod, 0, record);
    CPodFile::endReadAuditRecords(pod);
    EXPECT_EQ(CPodFile::beginReadAuditRecords(other), 1);
    CPodFile::endReadAuditRecords(other);

    // Records the header promises but the file does not hold.
    pod.auditCount = 5;
    // The raised count lets index 4 pass the range check. The file holds one record, so the
    // failure comes from the read itself.
    EXPECT_EXIT(CPodFile::getAuditRecord(pod, 4, record), ExitedWithCode(1), "CPodFile::getAuditRecord - error reading");
    std::filesystem::remove(folder.file(name));
    // No stream is open at this point, so both calls must open the file again. A missing file
    // makes begin return 0, while getAuditRecord ends the process.
    EXPECT_EQ(CPodFile::beginReadAuditRecords(pod), 0);
    EXPECT_EXIT(CPodFile::getAuditRecord(pod, 0, record), ExitedWithCode(1), "CPodFile::getAuditRecord - can't open");
}

}  // namespace
