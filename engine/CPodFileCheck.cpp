// Archive checksums, stamps and audit records: tool operations on mounted archives.
#include "engine/CPodFile.h"

#include "platform/fs.h"
#include "support/CInStreamFile.h"
#include "support/crc32.h"
#include "support/endian.h"
#include "support/fatal.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Computes and compares archive checksums, writes a fresh stamp into the two older archive
// versions, and fetches audit records by index. A check runs through verify, which picks the steps
// by archive version: member data first where that version is checked by member, then the stamp or
// the header's block sums. File ranges are summed by checksumRange, so stamping and checking agree
// on start value and extent. Progress and messages go out through the callbacks held in gDisplay.
// Audit reads can be bracketed by beginReadAuditRecords and endReadAuditRecords to share one open
// stream; without that bracket each read opens its own.
constexpr uint32_t kChecksumStart = 0xFFFFFFFF;
// The first byte covered by the sum. The stamp itself is the four bytes just before it, here 80 to
// 83, so writing the stamp does not change the sum it records.
constexpr int32_t kPod1StampStart = 84;
constexpr int32_t kPod2StampStart = 8;
// Archives of this version are neither stamped nor passed: stampCRC returns without writing and
// verify gives 0.
constexpr int32_t kObsoletePodVersion = 100;
// Archives made before this (24 February 2001, 22:50:21 UTC) carry no valid audit checksum.
constexpr int64_t kAuditChecksumSince = 983055021;

// Longer messages are cut to fit by vsnprintf, terminator included.
constexpr size_t kStatusTextSize = 1300;

// Starts with null callbacks, which means silence. Only openProgress is tested before the progress
// calls, so whoever sets it must set updateProgress and closeProgress too.
SPodCheckDisplay gDisplay = {};

// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
void showStatus(const char* const format, ...) __attribute__((format(printf, 1, 2)));
void showStatus(const char* const format, ...) {
    if (gDisplay.status == nullptr) {
        return;
    }
    char text[kStatusTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    gDisplay.status(text);
}

// The audit records of one archive at a time.
CInStreamFile gAuditStream;
// The archive gAuditStream is open for, or null when no batch is running. It is compared by
// address, so the archive object must stay where it is until endReadAuditRecords.
const CPodFile* gAuditArchive = nullptr;

struct SFileCloser {
    void operator()(FILE* const file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, SFileCloser>;

// The checksum of length bytes from start; false when the range cannot be read whole.
bool checksumRange(FILE* const file, const int64_t start, const int64_t length, uint32_t& checksum) {
    SCrc32 crc;
    crc.value = kChecksumStart;
    // The tests run left to right, so a negative start or length never reaches the seek or the
    // read.
    const bool whole = start >= 0 && length >= 0 && ::fseeko(file, start, SEEK_SET) == 0 &&
                       crc.addFileHandle(file, length) != 0;
    checksum = crc.value;
    // An empty range counts as whole even if the steps above reported failure, so a POD3 block
    // with zero records can still be compared with its stored sum.
    return whole || length == 0;
}

// Leaves the file position at the end, so callers must seek before reading. The -1 of a failure
// stays negative once a start offset is taken off (-1 - 84 = -85), and checksumRange then refuses
// the length.
int64_t fileLength(FILE* const file) {
    if (::fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    return ::ftello(file);
}

// Leaves value untouched when fewer than four bytes can be read.
bool readStoredWord(FILE* const file, const int64_t offset, uint32_t& value) {
    uint8_t bytes[4];
    if (plat::fs::readAt(file, offset, bytes, sizeof(bytes)) != static_cast<int64_t>(sizeof(bytes))) {
        return false;
    }
    value = readLE32(bytes);
    return true;
}

// The stamp of a version 1 or POD2 archive against the checksum of everything after its header.
int32_t verifyStamp(const CPodFile& archive, const int64_t stampStart) {
    showStatus("Verifying CRC for %s...", archive.path);
    const UniqueFile file(plat::fs::open(archive.path, "rb"));
    if (file == nullptr) {
        debugPrintf("POD: can't open %s\n", archive.path);
        return 0;
    }
    uint32_t stored = 0;
    uint32_t checksum = 0;
    // A file shorter than its header gives a negative length here and so fails the check.
    const int64_t length = fileLength(file.get()) - stampStart;
    return readStoredWord(file.get(), stampStart - 4, stored) && checksumRange(file.get(), stampStart, length, checksum) &&
                   stored == checksum
               ? 1
               : 0;
}

// The four checksums of a POD3 header, in the order they are checked.
int32_t verifyPod3(const CPodFile& archive) {
    const UniqueFile file(plat::fs::open(archive.path, "rb"));
    uint8_t header[kPod3HeaderSize];
    if (file == nullptr || plat::fs::readAt(file.get(), 0, header, sizeof(header)) != kPod3HeaderSize) {
        debugPrintf("POD: can't read the header of %s\n", archive.path);
        return 0;
    }
    // The header's own sum skips its first eight bytes, because bytes 4 to 7 hold that sum. It is
    // compared before any count or offset from the header is used.
    SCrc32 crc;
    crc.value = kChecksumStart;
    crc.addBytes(header + 8, kPod3HeaderSize - 8);
    if (crc.value != readLE32(header + 4)) {
        return 0;
    }
    // The counts are widened to 64 bits so that the products and sums below cannot overflow 32-bit
    // arithmetic.
    const int64_t count = readLE32Signed(header + 88);
    const int64_t auditCount = readLE32Signed(header + 92);
    const int64_t directoryOffset = readLE32Signed(header + 264);
    const int64_t nameTableLength = readLE32Signed(header + 272);
    const int64_t dependencyCount = readLE32Signed(header + 276);
    // The blocks lie back to back: directory entries with the name table, then dependencies, then
    // audit records. Only the directory offset is stored; the other two offsets follow from the
    // lengths, so a change to one length moves every block after it.
    const int64_t directoryLength = count * kPodEntrySize + nameTableLength;
    const int64_t dependencyOffset = directoryOffset + directoryLength;
    const int64_t dependencyLength = dependencyCount * kPodDependencyRecordSize;
    const int64_t auditOffset = dependencyOffset + dependencyLength;
    const int64_t auditLength = auditCount * kPodAuditRecordSize;

    uint32_t checksum = 0;
    if (!checksumRange(file.get(), directoryOffset, directoryLength, checksum) || checksum != readLE32(header + 268)) {
        return 0;
    }
    if (!checksumRange(file.get(), dependencyOffset, dependencyLength, checksum) || checksum != readLE32(header + 280)) {
        return 0;
    }
    const bool auditValid =
        checksumRange(file.get(), auditOffset, auditLength, checksum) && checksum == readLE32(header + 284);
    // A mismatch in the audit block is forgiven only for archives whose time is at or before
    // kAuditChecksumSince. The three earlier sums must match whatever the age.
    return auditValid || archive.time <= kAuditChecksumSince ? 1 : 0;
}

// Every member's data against its directory entry; the damaged ones are listed.
int32_t verifyMembers(const CPodFile& archive) {
    // The first and last entries are read below, so an archive without members must leave here.
    if (archive.count == 0) {
        return 1;
    }
    const bool progress = gDisplay.openProgress != nullptr;
    if (progress) {
        gDisplay.openProgress("Checking individual file CRCs", 4);
    }
    // Holds borrowed name pointers, which need the archive to stay mounted until listDamaged
    // returns.
    std::vector<const char*> damaged;
    const SPodEntry& first = archive.entries[0];
    const SPodEntry& last = archive.entries[archive.count - 1];
    // The distance from the start of the first entry's data to the end of the last one's: offsets
    // 1000 and 5000 with a last size of 200 give 4200. It serves the progress display only, and is
    // computed in double so that large offsets cannot overflow.
    const double span = static_cast<double>(last.offset) + last.size - first.offset;
    for (int32_t i = 0; i < archive.count; ++i) {
        const SPodEntry& entry = archive.entries[i];
        if (progress) {
            gDisplay.updateProgress(static_cast<double>(entry.offset) - first.offset, span);
        }
        // The loop goes on after a mismatch so that the list names every damaged member and not
        // just the first.
        if (CPodFile::computeOneFileCRC(archive, i) != entry.crc) {
            damaged.push_back(entry.name);
        }
    }
    if (progress) {
        gDisplay.closeProgress();
    }
    if (damaged.empty()) {
        return 1;
    }
    if (gDisplay.listDamaged != nullptr) {
        gDisplay.listDamaged("!!!CRC CHECK FAILED!! on these files:", damaged.data(),
                             static_cast<int32_t>(damaged.size()));
    }
    return 0;
}

bool readAuditRecord(CInStreamFile& in, const int64_t offset, uint8_t* const record) {
    // The stream seeks with 32-bit offsets, so a record starting beyond INT32_MAX is refused
    // before the cast could change its value.
    return offset <= INT32_MAX && in.seek(static_cast<int32_t>(offset), 0) != 0 &&
           in.read(record, kPodAuditRecordSize) == kPodAuditRecordSize;
}

}  // namespace

// Replaces the whole set of callbacks at once; passing an empty struct turns the display off
// again.
void setPodCheckDisplay(const SPodCheckDisplay& display) {
    gDisplay = display;
}

uint32_t CPodFile::computeOneFileCRC(const CPodFile& archive, const int32_t index) {
    if (index < 0 || index >= archive.count) {
        FATAL_ERROR("CPodFile::computeOneFileCRC - invalid index");
    }
    // Opens the archive file anew on each call, so no stream position is shared between calls.
    const UniqueFile file(plat::fs::open(archive.path, "rb"));
    if (file == nullptr) {
        FATAL_ERROR("CPodFile::computeOneFileCRC - can't open %s", archive.path);
    }
    const SPodEntry& entry = archive.entries[index];
    uint32_t checksum = 0;
    checksumRange(file.get(), entry.offset, entry.size, checksum);
    return checksum;
}

void CPodFile::stampCRC(const char* const name) {
    showStatus("Computing CRC over entire pod: %s...", name);
    // Mounted only to learn the version and the path of the actual file. Both are copied out
    // before release, so nothing below depends on the mounted archive.
    CPodFile archive;
    if (archive.mount(name, nullptr, 0) == 0) {
        FATAL_ERROR("Can't mount %s to check version", name);
    }
    const int32_t version = archive.version;
    char path[kMaxHostPath];
    std::snprintf(path, sizeof(path), "%s", archive.path);
    archive.release();

    int64_t start = 0;
    if (version == kPodVersion1) {
        start = kPod1StampStart;
    } else if (version == kPodVersion2) {
        start = kPod2StampStart;
    } else if (version == kObsoletePodVersion) {
        return;
    } else {
        FATAL_ERROR("Invalid pod version for %s: %d", name, version);
    }

    // Cached handles are dropped before the file is opened for writing, so none of them stays open
    // across the change.
    dropCachedFileHandles(name);
    // This mode updates the file in place; "wb" would empty it before the sum could be taken.
    const UniqueFile file(plat::fs::open(path, "rb+"));
    if (file == nullptr) {
        FATAL_ERROR("CPodFile::stampCRC - can't open %s", path);
    }
    uint32_t checksum = 0;
    if (!checksumRange(file.get(), start, fileLength(file.get()) - start, checksum)) {
        FATAL_ERROR("CPodFile::stampCRC - error reading %s", path);
    }
    uint8_t stamp[4];
    writeLE32(stamp, checksum);
    FILE* const handle = file.get();
    // The seek goes back to the four bytes before the summed range and is also what C requires
    // between reading and writing one stream. The flush brings a write error to light here,
    // because the closer ignores the result of fclose.
    if (::fseeko(handle, start - 4, SEEK_SET) != 0 || std::fwrite(stamp, 1, sizeof(stamp), handle) != sizeof(stamp) ||
        std::fflush(handle) != 0) {
        FATAL_ERROR("CPodFile::stampCRC - error writing %s", path);
    }
}

int32_t CPodFile::verify(const CPodFile& archive) {
    if (archive.version == kPodVersionNone || archive.path[0] == '\0') {
        return 0;
    }
    switch (archive.version) {
        case kPodVersion1:
            return verifyStamp(archive, kPod1StampStart);
        case kPodVersion2:
            // Members are checked first, so the damaged ones are listed even though the whole-file
            // stamp would fail as well.
            return verifyMembers(archive) != 0 ? verifyStamp(archive, kPod2StampStart) : 0;
        case kPodVersion3:
            return verifyMembers(archive) != 0 ? verifyPod3(archive) : 0;
        case kObsoletePodVersion:
            return 0;
        default:
            FATAL_ERROR("Invalid pod version for %s: %d", archive.path, archive.version);
    }
}

int32_t CPodFile::verifyFile(const char* const name) {
    CPodFile archive;
    // A file that cannot be mounted gives the same 0 as one that fails its check.
    if (archive.mount(name, nullptr, 0) == 0) {
        return 0;
    }
    return verify(archive);
}

int32_t CPodFile::beginReadAuditRecords(const CPodFile& archive) {
    // Even a second begin for the same archive is fatal, so each successful begin needs its end
    // first.
    if (gAuditArchive != nullptr) {
        FATAL_ERROR("CPodFile::beginReadAuditRecords - one at a time, please");
    }
    if (archive.openStream(gAuditStream) == 0) {
        return 0;
    }
    // Set only after the stream has opened: a failed begin leaves no batch running and needs no
    // end.
    gAuditArchive = &archive;
    return 1;
}

void CPodFile::getAuditRecord(const CPodFile& archive, const int32_t index, uint8_t record[kPodAuditRecordSize]) {
    if (index < 0 || index >= archive.auditCount) {
        FATAL_ERROR("CPodFile::getAuditRecord - invalid index.  Pod not mounted?");
    }
    // The index is widened before the multiplication, so the product is formed in 64 bits.
    const int64_t offset = archive.auditOffset + static_cast<int64_t>(index) * kPodAuditRecordSize;
    if (gAuditArchive == &archive) {
        if (!readAuditRecord(gAuditStream, offset, record)) {
            FATAL_ERROR("CPodFile::getAuditRecord - error reading %s", archive.path);
        }
        return;
    }
    // Any archive other than the one in the running batch takes this path, so its records can be
    // read without disturbing the shared stream.
    CInStreamFile in;
    if (archive.openStream(in) == 0) {
        FATAL_ERROR("CPodFile::getAuditRecord - can't open %s", archive.path);
    }
    if (!readAuditRecord(in, offset, record)) {
        FATAL_ERROR("CPodFile::getAuditRecord - error reading %s", archive.path);
    }
}

void CPodFile::endReadAuditRecords(const CPodFile& archive) {
    // Does nothing for an archive that has no batch running, so an unmatched end cannot close
    // another archive's stream.
    if (gAuditArchive == &archive) {
        gAuditStream.close();
        gAuditArchive = nullptr;
    }
}
