// One pod archive: reading its directory and names and opening its members.
#include "engine/CPodFile.h"

#include "support/CInStreamFile.h"
#include "support/endian.h"
#include "support/fatal.h"
#include "support/newmsg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// These strings are the keys that reportMountFailure hands to the translation calls. Only
// kUnableToOpen holds a %s, so it alone must be paired with withPath = true.
constexpr const char* kFileNotFound = "File not found";
constexpr const char* kUnableToOpen = "Unable to open file '%s'";
constexpr const char* kCorrupt = "File is corrupt";
constexpr const char* kReadError = "I/O Error accessing file, or file is corrupt";
constexpr const char* kOutOfMemory = "Out of memory";

// Room each name still to come is given when a growing name table is enlarged.
constexpr int64_t kNameGrowth = 48;

// The stream's read takes a 32-bit count, so a larger n is refused before the cast. A short read
// counts as failure.
bool readExact(CInStream& in, void* const buffer, const int64_t n) {
    return n <= INT32_MAX && in.read(buffer, static_cast<int32_t>(n)) == n;
}

// Copies a stored text field, always terminated inside the output.
void copyText(char* const output, const size_t outputSize, const uint8_t* const field, const size_t fieldSize) {
    // The length is bounded by both the field and the output, because a full field may have no
    // terminator. A 256-byte field with no zero byte keeps 255 characters in a 256-byte output.
    const size_t length = strnlen(reinterpret_cast<const char*>(field), std::min(fieldSize, outputSize - 1));
    std::memcpy(output, field, length);
    output[length] = '\0';
}

// The dot is sought only after the last slash of either kind, so a folder such as "data.epd/" does
// not make the file inside it match.
bool hasEpdExtension(const char* const path) {
    const char* file = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            file = c + 1;
        }
    }
    const char* const dot = std::strrchr(file, '.');
    return dot != nullptr && compareExtensions(dot, "epd") == 0;
}

// The directory as read, before the names become pointers.
struct SStoredEntry {
    // An offset from the start of the name table, not a pointer, because realloc may still move
    // the table while entries are being read.
    int64_t nameOffset = 0;
    int32_t size = 0;
    int32_t offset = 0;
    int64_t time = 0;
    uint32_t crc = 0;
};

// A member's data must lie between the end of the header and the end of the archive.
bool entryInRange(const SStoredEntry& entry, const int64_t headerSize, const int64_t archiveSize) {
    // The sum is widened to 64 bits first: an offset of 2000000000 plus a size of 999999999 would
    // overflow 32 bits. An empty member may sit exactly at the archive's end.
    return entry.size >= 0 && entry.size <= kPodMaxMemberSize && entry.offset >= headerSize &&
           static_cast<int64_t>(entry.offset) + entry.size <= archiveSize;
}

// Reads an archive into a record. Every layout comes through here.
class CPodReader {
public:
    // The reader only borrows the record and the stream, so both must outlive it. The record's
    // fileSize and time must already be set, since the range checks and the fixed-name layouts use
    // them.
    CPodReader(CPodFile& pod, CInStream& in) : mPod(pod), mIn(in) {}

    // Each layout reader expects the stream at offset 0 and leaves offsets in mStored and text in
    // mPod.names. The record has no entries until finish has run after a successful read.
    SMountError readEpd();
    SMountError readPod3();
    SMountError readPod2();
    SMountError readPod1();
    // Turns the name offsets into pointers and sorts the directory.
    SMountError finish();

private:
    SMountError checkCount(int32_t count);
    // Reads count entries whose names are fixed fields, building the name table on the way.
    SMountError readFixedNameEntries(int32_t entrySize, int32_t nameSize, int32_t headerSize);
    // Reads count directory entries of 20 bytes, then a name table of the given length.
    SMountError readDirectoryAndNames(int64_t headerSize, int64_t nameTableLength);
    SMountError readNameTable(int64_t length);
    bool fits(int64_t offset, int64_t length) const { return offset >= 0 && length >= 0 && offset + length <= mPod.fileSize; }

    CPodFile& mPod;
    CInStream& mIn;
    std::vector<SStoredEntry> mStored;
};

// The count goes into the record before any entry exists, so a later error must end in release, as
// reportMountFailure makes sure.
SMountError CPodReader::checkCount(const int32_t count) {
    if (count < 0 || count > kPodMaxEntries) {
        return {kCorrupt};
    }
    mPod.count = count;
    return {};
}

SMountError CPodReader::readNameTable(const int64_t length) {
    // The length is checked against the archive's size before allocating, so a damaged length
    // cannot ask for more memory than the file could fill.
    if (!fits(mIn.tell(), length)) {
        return {kReadError};
    }
    if (length == 0) {
        return {};
    }
    // One byte more than stored: the table always ends with a terminator.
    mPod.names = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (mPod.names == nullptr) {
        return {kOutOfMemory};
    }
    // The extra terminator is not counted, so finish rejects a name offset that points at it.
    mPod.namesSize = static_cast<int32_t>(length);
    // The table already belongs to the record, so a failed read frees nothing here; release does
    // that.
    if (!readExact(mIn, mPod.names, length)) {
        return {kReadError};
    }
    mPod.names[length] = '\0';
    return {};
}

SMountError CPodReader::readDirectoryAndNames(const int64_t headerSize, const int64_t nameTableLength) {
    const int64_t count = mPod.count;
    // Every name needs at least its terminator, and 256 bytes per name is the ceiling: three
    // entries accept a table of 3 to 768 bytes. With no entries only a length of 0 passes. A
    // negative length is refused here too.
    if (nameTableLength < count || nameTableLength > 256 * count) {
        return {kCorrupt};
    }
    if (!fits(mIn.tell(), kPodEntrySize * count + nameTableLength)) {
        return {kReadError};
    }
    mStored.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        uint8_t field[kPodEntrySize];
        if (!readExact(mIn, field, sizeof(field))) {
            return {kReadError};
        }
        SStoredEntry& entry = mStored[static_cast<size_t>(i)];
        entry.nameOffset = readLE32Signed(field);
        entry.size = readLE32Signed(field + 4);
        entry.offset = readLE32Signed(field + 8);
        entry.time = readLE32Signed(field + 12);
        entry.crc = readLE32(field + 16);
        // The name offset is not checked yet, because the table it points into comes after the
        // directory. finish checks it.
        if (!entryInRange(entry, headerSize, mPod.fileSize)) {
            return {kCorrupt};
        }
    }
    return readNameTable(nameTableLength);
}

// Names are packed one after another without their padding: a first name of 5 characters takes 6
// bytes, so the second entry's nameOffset is 6.
SMountError CPodReader::readFixedNameEntries(const int32_t entrySize, const int32_t nameSize, const int32_t headerSize) {
    const int64_t count = mPod.count;
    if (!fits(mIn.tell(), entrySize * count)) {
        return {kReadError};
    }
    mStored.resize(static_cast<size_t>(count));
    int64_t capacity = 0;
    int64_t used = 0;
    std::vector<uint8_t> field(static_cast<size_t>(entrySize));
    for (int64_t i = 0; i < count; ++i) {
        if (!readExact(mIn, field.data(), entrySize)) {
            return {kReadError};
        }
        // Names must end inside their field; the last byte is forced to a terminator.
        field[static_cast<size_t>(nameSize) - 1] = 0;
        const int64_t length = static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(field.data())));
        // The new size allows 48 bytes for this and each later name, on top of what is needed now.
        // With 10 entries and a first name of 5 characters that is 10 * 48 + 0 + 6 = 486. POD1
        // names take at most 32 bytes, so their first allocation suffices; ".epd" names can take
        // 64 and may need more.
        if (used + length + 1 > capacity) {
            const int64_t wanted = (count - i) * kNameGrowth + used + length + 1;
            char* const grown = static_cast<char*>(std::realloc(mPod.names, static_cast<size_t>(wanted)));
            // When realloc fails the old block stays valid and is still held by mPod.names, so
            // release frees it.
            if (grown == nullptr) {
                return {kOutOfMemory};
            }
            mPod.names = grown;
            capacity = wanted;
        }
        std::memcpy(mPod.names + used, field.data(), static_cast<size_t>(length) + 1);
        SStoredEntry& entry = mStored[static_cast<size_t>(i)];
        entry.nameOffset = used;
        used += length + 1;
        entry.size = readLE32Signed(field.data() + nameSize);
        entry.offset = readLE32Signed(field.data() + nameSize + 4);
        // These layouts take no time from the entry, so each member gets the archive file's own
        // modification time.
        entry.time = mPod.time;
        // Only ".epd" entries are long enough for a checksum here: 64 + 12 + 4 = 80. A POD1 entry
        // ends at 32 + 8 = 40, so the same read would run past the buffer.
        entry.crc = entrySize == kEpdEntrySize ? readLE32(field.data() + nameSize + 12) : 0;
        if (!entryInRange(entry, headerSize, mPod.fileSize)) {
            return {kCorrupt};
        }
    }
    // Each name adds at least its terminator, so used is 0 only for an archive without entries.
    if (used == 0) {
        std::free(mPod.names);
        mPod.names = nullptr;
    } else if (used < capacity) {
        char* const shrunk = static_cast<char*>(std::realloc(mPod.names, static_cast<size_t>(used)));
        if (shrunk == nullptr) {
            FATAL_ERROR("realloc returns NULL shrinking filenameBlockSize to fit.");
        }
        mPod.names = shrunk;
    }
    // After the shrink this is the exact size of the block. Unlike readNameTable, no spare
    // terminator follows, as each copied name brought its own.
    mPod.namesSize = static_cast<int32_t>(used);
    return {};
}

// The first four header bytes are not examined, since load picks this layout by file extension.
// The version stays kPodVersionNone, so whether such an archive is mounted must be asked of
// isMounted, not of version.
SMountError CPodReader::readEpd() {
    uint8_t header[kEpdHeaderSize];
    if (!readExact(mIn, header, sizeof(header))) {
        return {kReadError};
    }
    mPod.version = kPodVersionNone;
    copyText(mPod.comment, sizeof(mPod.comment), header + 4, 256);
    if (const SMountError error = checkCount(readLE32Signed(header + 260)); error.key != nullptr) {
        return error;
    }
    return readFixedNameEntries(kEpdEntrySize, kEpdNameSize, kEpdHeaderSize);
}

// This is the fallback for files with neither magic, so a file of another kind is turned away only
// by the count, name and range checks.
SMountError CPodReader::readPod1() {
    uint8_t header[kPod1HeaderSize];
    if (!readExact(mIn, header, sizeof(header))) {
        return {kReadError};
    }
    mPod.version = kPodVersion1;
    copyText(mPod.comment, sizeof(mPod.comment), header + 4, 76);
    if (const SMountError error = checkCount(readLE32Signed(header)); error.key != nullptr) {
        return error;
    }
    return readFixedNameEntries(kPod1EntrySize, kPod1NameSize, kPod1HeaderSize);
}

SMountError CPodReader::readPod2() {
    uint8_t header[kPod2HeaderSize];
    if (!readExact(mIn, header, sizeof(header))) {
        return {kReadError};
    }
    mPod.version = kPodVersion2;
    copyText(mPod.comment, sizeof(mPod.comment), header + 8, 80);
    if (const SMountError error = checkCount(readLE32Signed(header + 88)); error.key != nullptr) {
        return error;
    }
    const int32_t auditCount = readLE32Signed(header + 92);
    if (auditCount < 0) {
        return {kCorrupt};
    }
    if (mPod.count == 0) {
        // No entries: no name table and no audit records to place.
        return {};
    }
    // The name table runs from the directory's end to the first entry's data (as stored).
    const int64_t directoryEnd = kPod2HeaderSize + static_cast<int64_t>(kPodEntrySize) * mPod.count;
    // The first entry is read ahead just for its data offset, then the stream goes back so that
    // readDirectoryAndNames reads it again. With 2 entries the directory ends at 96 + 40 = 136; a
    // first offset of 200 gives a 64-byte name table.
    uint8_t first[kPodEntrySize];
    if (!fits(directoryEnd, 0) || !readExact(mIn, first, sizeof(first)) || mIn.seek(kPod2HeaderSize, 0) == 0) {
        return {kReadError};
    }
    const int64_t nameTableLength = static_cast<int64_t>(readLE32Signed(first + 8)) - directoryEnd;
    if (const SMountError error = readDirectoryAndNames(kPod2HeaderSize, nameTableLength); error.key != nullptr) {
        return error;
    }
    // mStored keeps the order of the file, so this is the last entry as stored, not the last by
    // name. Audit records are placed right after its data.
    const SStoredEntry& last = mStored.back();
    mPod.auditCount = auditCount;
    mPod.auditOffset = static_cast<int64_t>(last.offset) + last.size;
    return {};
}

SMountError CPodReader::readPod3() {
    uint8_t header[kPod3HeaderSize];
    if (!readExact(mIn, header, sizeof(header))) {
        return {kReadError};
    }
    mPod.version = kPodVersion3;
    copyText(mPod.comment, sizeof(mPod.comment), header + 8, 80);
    if (const SMountError error = checkCount(readLE32Signed(header + 88)); error.key != nullptr) {
        return error;
    }
    // Only this layout replaces the default priorities that release set.
    mPod.secondPriority = readLE32Signed(header + 96);
    mPod.priority = readLE32Signed(header + 100);
    copyText(mPod.secondText, sizeof(mPod.secondText), header + 104, 80);
    copyText(mPod.thirdText, sizeof(mPod.thirdText), header + 184, 80);
    const int64_t directoryOffset = readLE32Signed(header + 264);
    const int64_t nameTableLength = readLE32Signed(header + 272);
    const int32_t dependencyCount = readLE32Signed(header + 276);
    const int32_t auditCount = readLE32Signed(header + 92);
    // Both counts are used to work out file offsets and to bound record indices, so negative
    // values are refused before the directory is read.
    if (dependencyCount < 0 || auditCount < 0) {
        return {kCorrupt};
    }
    if (!fits(directoryOffset, 0) || mIn.seek(static_cast<int32_t>(directoryOffset), 0) == 0) {
        return {kReadError};
    }
    if (const SMountError error = readDirectoryAndNames(kPod3HeaderSize, nameTableLength); error.key != nullptr) {
        return error;
    }
    // Dependency records follow the name table, and audit records follow them. For a directory at
    // 1000 with 2 entries, 30 bytes of names and 3 dependencies, they start at 1000 + 40 + 30 =
    // 1070 and 1070 + 3 * 264 = 1862.
    mPod.dependencyCount = dependencyCount;
    mPod.dependencyOffset = directoryOffset + static_cast<int64_t>(kPodEntrySize) * mPod.count + nameTableLength;
    mPod.auditCount = auditCount;
    mPod.auditOffset = mPod.dependencyOffset + static_cast<int64_t>(kPodDependencyRecordSize) * dependencyCount;
    return {};
}

SMountError CPodReader::finish() {
    if (mPod.count > 0) {
        mPod.entries = new (std::nothrow) SPodEntry[static_cast<size_t>(mPod.count)];
        if (mPod.entries == nullptr) {
            return {kOutOfMemory};
        }
    }
    for (int32_t i = 0; i < mPod.count; ++i) {
        const SStoredEntry& stored = mStored[static_cast<size_t>(i)];
        // An offset inside the table is enough for a usable name, because the table ends with a
        // terminator and every string starting in it therefore stops there.
        if (stored.nameOffset < 0 || stored.nameOffset >= mPod.namesSize) {
            return {kCorrupt};
        }
        SPodEntry& entry = mPod.entries[i];
        // Pointers can be made now because the name table no longer moves.
        entry.name = mPod.names + stored.nameOffset;
        entry.size = stored.size;
        entry.offset = stored.offset;
        entry.time = stored.time;
        entry.crc = stored.crc;
    }
    // Of two entries with the same name, the one stored first is found.
    std::stable_sort(mPod.entries, mPod.entries + mPod.count, [](const SPodEntry& a, const SPodEntry& b) {
        return comparePodEntryNames(a.name, b.name) < 0;
    });
    // This must come after the sort, since the index stores positions in the sorted directory.
    mPod.buildNameIndex();
    return {};
}

// Eight bytes with the letters A..Z folded to lower case, without a branch per byte.
inline uint64_t foldWord(const uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    // Without the top bits no byte can carry into its neighbour: the largest sum is 0x7F + 0x3F =
    // 0xBE.
    const uint64_t low = w & (0x7F * kOnes);
    // High bit set where the byte is at least 'A', and where it is past 'Z'.
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
    // The two sums differ in the top bit only for 'A' to 'Z', and ~w drops bytes of 0x80 and
    // above. For 'Q' (0x51) they are 0x90 and 0x76, so its bit is set.
    const uint64_t upper = (fromA ^ pastZ) & ~w & (0x80 * kOnes);
    // Moving 0x80 down by two gives 0x20, the distance between the cases: 0x51 becomes 0x71, 'q'.
    return w | (upper >> 2);
}

// The bytes p[at..at+7] when they lie within length, zero-padded past it.
inline uint64_t loadWord(const char* const p, const size_t at, const size_t length) {
    uint64_t w = 0;
    // The tail is gathered byte by byte so that nothing past length is read. Two strings being
    // compared must be loaded with the same at and length, so that both take the same branch.
    if (at + 8 <= length) {
        std::memcpy(&w, p + at, 8);
    } else {
        for (size_t i = 0; at + i < length; ++i) {
            w |= static_cast<uint64_t>(static_cast<uint8_t>(p[at + i])) << (8 * i);
        }
    }
    return w;
}

// A hash of a name of known length that ignores letter case.
uint32_t hashFoldedName(const char* const name, const size_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    for (size_t at = 0; at < length; at += 8) {
        // Words are folded before mixing, so names that differ only in letter case get the same
        // hash.
        h = (h ^ foldWord(loadWord(name, at, length))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    // Multiplication carries changes upward, so the high half is the better mixed one.
    return static_cast<uint32_t>(h >> 32);
}

}  // namespace

int32_t comparePodEntryNames(const char* a, const char* b) {
    const auto fold = [](const char c) {
        // Going through unsigned char sorts bytes of 0x80 and above after ASCII on every platform.
        // The folding must match foldWord, or the hash and this comparison would disagree about
        // equal names.
        const int u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    for (;; ++a, ++b) {
        const int ca = fold(*a);
        const int cb = fold(*b);
        // Equal characters end the loop only at a shared terminator. A name that is the start of
        // another sorts first, and '_' (95) sorts before all letters, since they compare as lower
        // case (97 and up).
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

CPodFile::~CPodFile() {
    release();
}

void CPodFile::release() {
    // The slots point into the name table, so the index is dropped along with it.
    mNameIndex.clear();
    mNameIndex.shrink_to_fit();
    // Entries come from new[] and names from malloc or realloc, so each needs its own way of
    // freeing. Both accept null, so releasing an empty record is harmless.
    delete[] entries;
    std::free(names);
    entries = nullptr;
    names = nullptr;
    namesSize = 0;
    version = kPodVersionNone;
    // An empty path is what makes isMounted report false.
    path[0] = '\0';
    time = 0;
    fileSize = 0;
    comment[0] = '\0';
    secondText[0] = '\0';
    thirdText[0] = '\0';
    priority = kPodDefaultPriority;
    secondPriority = kPodDefaultPriority;
    count = 0;
    auditCount = 0;
    auditOffset = 0;
    dependencyCount = 0;
    dependencyOffset = 0;
}

int32_t CPodFile::mount(const char* const name, char* const errorText, const size_t errorSize) {
    // Releasing first means a failed mount leaves the record empty instead of keeping the former
    // archive. It also empties path, so name must not point into this record.
    release();
    debugPrintf("POD: Mounting '%s'...", name);
    SFileInfo archive;
    combinePath(archive.path, nullptr, name);
    if (getDiskFileInfo(&archive) == 0) {
        return reportMountFailure({kFileNotFound}, errorText, errorSize);
    }
    return load(archive, errorText, errorSize);
}

int32_t CPodFile::mountFileInfo(const SFileInfo& archive, char* const errorText, const size_t errorSize) {
    release();
    debugPrintf("POD: Mounting '%s'...", archive.containerPath);
    return load(archive, errorText, errorSize);
}

int32_t CPodFile::load(const SFileInfo& archive, char* const errorText, const size_t errorSize) {
    // Path, time and size are set before reading because the failure text, the fixed-name entries
    // and the range checks depend on them.
    std::snprintf(path, sizeof(path), "%s", archive.containerPath);
    time = archive.containerTime;
    fileSize = archive.size;

    CInStreamFile in;
    if (in.openFileInfo(archive, 1) == 0) {
        return reportMountFailure({kUnableToOpen, true}, errorText, errorSize);
    }
    CPodReader reader(*this, in);
    SMountError error;
    // The extension is tested before the contents, so an ".epd" file is never checked for a POD
    // magic.
    if (hasEpdExtension(archive.containerPath)) {
        error = reader.readEpd();
    } else {
        char magic[4] = {};
        // The stream goes back to the start because the layout readers read the whole header,
        // magic included.
        if (!readExact(in, magic, sizeof(magic)) || in.seek(0, 0) == 0) {
            error = {kReadError};
        } else if (std::memcmp(magic, "POD3", 4) == 0) {
            error = reader.readPod3();
        } else if (std::memcmp(magic, "POD2", 4) == 0) {
            error = reader.readPod2();
        } else {
            error = reader.readPod1();
        }
    }
    if (error.key == nullptr) {
        error = reader.finish();
    }
    in.close();
    if (error.key != nullptr) {
        return reportMountFailure(error, errorText, errorSize);
    }
    debugPrintf(" '%s' mounted OK, %d files\n", path, count);
    return 1;
}

int32_t CPodFile::reportMountFailure(const SMountError& error, char* const errorText, const size_t errorSize) {
    char text[kMaxHostPath + 256];
    // The text must be built before release, which empties the path it may quote. The 0 returned
    // at the end lets callers pass it straight on as their own result.
    if (error.withPath) {
        std::snprintf(text, sizeof(text), translateFormat(error.key), path);
    } else {
        std::snprintf(text, sizeof(text), "%s", translateMessage(error.key != nullptr ? error.key : "(Unknown error)"));
    }
    release();
    if (errorText != nullptr && errorSize > 0) {
        std::snprintf(errorText, errorSize, "%s", text);
    }
    debugPrintf("FAILED: %s\n", text);
    return 0;
}

// Each distinct name (letter case ignored) goes in once, with the first of its equals in the
// sorted directory: the entry a binary search for the lower bound would find.
void CPodFile::buildNameIndex() {
    mNameIndex.clear();
    if (count <= 0) {
        return;
    }
    // The table gets at least one and a half slots per entry, rounded up to a power of two: 100
    // entries need 150 and get 256. Some slots thus stay empty, which is what ends the probing
    // here and in findEntry.
    size_t slots = 16;
    while (slots < static_cast<size_t>(count) + static_cast<size_t>(count) / 2) {
        slots *= 2;
    }
    mNameIndex.assign(slots, SNameSlot{});
    // With a power of two as size, the mask does the work of a remainder and also wraps the probe
    // from the last slot to the first.
    const size_t mask = slots - 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* const name = entries[i].name;
        const uint32_t hash = hashFoldedName(name, std::strlen(name));
        size_t slot = hash & mask;
        for (; mNameIndex[slot].index >= 0; slot = (slot + 1) & mask) {
            if (mNameIndex[slot].hash == hash && comparePodEntryNames(mNameIndex[slot].name, name) == 0) {
                break;
            }
        }
        // The slot is already taken when the loop stopped at an equal name, so a later duplicate
        // is left out.
        if (mNameIndex[slot].index < 0) {
            mNameIndex[slot] = {name, hash, i};
        }
    }
}

bool CPodFile::storedNameEquals(const char* const stored, const char* const name, const size_t length) const {
    // Compares the terminators too; word by word only where the stored bytes surely exist.
    const size_t compared = length + 1;
    // A stored name shorter than the one sought may sit near the table's end, where a word-wise
    // read would run out of it. With namesSize 10, a stored name at 6 and a sought name of 6
    // characters, 6 + 7 exceeds 10, so the bytewise comparison, which stops at a terminator, is
    // used.
    if (names == nullptr || stored < names || static_cast<size_t>(stored - names) + compared > static_cast<size_t>(namesSize)) {
        return comparePodEntryNames(stored, name) == 0;
    }
    // Counting the terminator keeps a name from matching a longer one: "road" against a stored
    // "roads" compares 5 bytes and differs at the last.
    for (size_t at = 0; at < compared; at += 8) {
        if (foldWord(loadWord(stored, at, compared)) != foldWord(loadWord(name, at, compared))) {
            return false;
        }
    }
    return true;
}

int32_t CPodFile::findEntry(const char* const name) const {
    // An unmounted or empty archive has no slots, and the mask below would be computed from a size
    // of 0.
    if (mNameIndex.empty()) {
        return -1;
    }
    const size_t length = std::strlen(name);
    const uint32_t hash = hashFoldedName(name, length);
    const size_t mask = mNameIndex.size() - 1;
    // The loop has no limit of its own and relies on buildNameIndex leaving empty slots. Reaching
    // one proves the name absent, as it would have been placed there at the latest.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const SNameSlot& entry = mNameIndex[slot];
        if (entry.index < 0) {
            return -1;
        }
        if (entry.hash == hash && storedNameEquals(entry.name, name, length)) {
            return entry.index;
        }
    }
}

// The index is not checked and must lie in 0 to count - 1, as a successful findEntry returns it.
// The record's own path is left as it was.
void CPodFile::getEntryInfo(const int32_t index, SFileInfo* const info) const {
    const SPodEntry& entry = entries[index];
    // No length check is needed: load filled path from the containerPath of another SFileInfo, so
    // it fits this one.
    std::memcpy(info->containerPath, path, std::strlen(path) + 1);
    info->offset = entry.offset;
    info->size = entry.size;
    info->inArchive = 1;
    info->time = entry.time;
    info->containerTime = time;
}

int32_t CPodFile::find(SFileInfo* const info) const {
    const int32_t index = findEntry(info->path);
    // On a miss the record is left untouched, so a caller can try the same record on another
    // archive.
    if (index < 0) {
        return 0;
    }
    getEntryInfo(index, info);
    return 1;
}

int32_t CPodFile::openStream(CInStreamFile& in) const {
    SFileInfo archive;
    // The archive is looked up on disk again at each call, because load closes its stream and
    // keeps only the path.
    return getHostFileInfo(path, &archive) != 0 ? in.openFileInfo(archive, 1) : 0;
}

void CPodFile::getDependencyRecord(const CPodFile& archive, const int32_t index, SPodDependency* const record) {
    // release sets dependencyCount to 0 and only readPod3 raises it, so an unmounted archive or
    // another layout fails here for every index.
    if (index < 0 || index >= archive.dependencyCount) {
        FATAL_ERROR("CPodFile::getDependencyRecord - invalid index.  Pod not mounted?");
    }
    // The archive is opened anew for each record, so reading a long list costs one open per index.
    CInStreamFile in;
    if (archive.openStream(in) == 0) {
        FATAL_ERROR("CPodFile::getDependencyRecord - can't open %s", archive.path);
    }
    const int64_t offset = archive.dependencyOffset + static_cast<int64_t>(index) * kPodDependencyRecordSize;
    uint8_t stored[kPodDependencyRecordSize];
    // The order matters: the offset is 64-bit and must be known to fit before it is cast for the
    // seek, and the read needs the seek to have worked.
    if (offset > INT32_MAX || in.seek(static_cast<int32_t>(offset), 0) == 0 || !readExact(in, stored, sizeof(stored))) {
        FATAL_ERROR("CPodFile::getDependencyRecord - error reading %s", archive.path);
    }
    // The stored path may fill its 256 bytes without a terminator; copyText then keeps 255
    // characters. The two numbers behind it complete the record: 256 + 4 + 4 = 264.
    copyText(record->path, sizeof(record->path), stored, 256);
    record->order = readLE32Signed(stored + 256);
    record->required = readLE32Signed(stored + 260);
}
