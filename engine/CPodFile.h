#pragma once
#include "support/dosio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CInStreamFile;

// Archive versions.
constexpr int32_t kPodVersionNone = 0;  // not mounted, and ".epd" archives
constexpr int32_t kPodVersion1 = 1;
constexpr int32_t kPodVersion2 = 200;
constexpr int32_t kPodVersion3 = 300;

constexpr int32_t kPodTextSize = 256;
constexpr int32_t kPodDefaultPriority = 1000;
constexpr int32_t kPodMaxEntries = 9999999;
constexpr int32_t kPodMaxMemberSize = 999999999;

// Sizes of the stored records.
constexpr int32_t kPod1HeaderSize = 84;
constexpr int32_t kPod1EntrySize = 40;
constexpr int32_t kPod1NameSize = 32;
constexpr int32_t kPod2HeaderSize = 96;
constexpr int32_t kPod3HeaderSize = 288;
constexpr int32_t kPodEntrySize = 20;  // POD2 and POD3
constexpr int32_t kEpdHeaderSize = 272;
constexpr int32_t kEpdEntrySize = 80;
constexpr int32_t kEpdNameSize = 64;
constexpr int32_t kPodAuditRecordSize = 312;
constexpr int32_t kPodDependencyRecordSize = 264;

// One member of a mounted archive.
struct SPodEntry {
    const char* name = nullptr;  // inside the archive's name table
    int32_t size = 0;
    int32_t offset = 0;
    int64_t time = 0;  // seconds since 1970
    uint32_t crc = 0;
};

// Why a mount failed: a message key, with the archive's path when the text takes one.
struct SMountError {
    const char* key = nullptr;
    bool withPath = false;
};

// A dependency record of a POD3 archive: another archive (by file name, directory and
// extension ignored) that must come before or after this one, or be mounted at all.
struct SPodDependency {
    char path[256] = {};
    int32_t order = 0;     // < 0: this archive first; > 0: the named one first
    int32_t required = 0;  // nonzero: the named archive must be mounted
};

// One mounted pod archive: its directory sorted by name for binary search, and its name table.
class CPodFile {
public:
    CPodFile() = default;
    ~CPodFile();
    CPodFile(const CPodFile&) = delete;
    CPodFile& operator=(const CPodFile&) = delete;

    // Reads the archive found on disk under name (relative to the program's folder). 1 on
    // success; 0 with the translated reason in errorText (when given) otherwise.
    int32_t mount(const char* name, char* errorText, size_t errorSize);
    // The same for an archive already located on disk (containerPath and size of the record).
    int32_t mountFileInfo(const SFileInfo& archive, char* errorText, size_t errorSize);
    // Frees the tables and returns to the empty state.
    void release();

    // The index of the entry with that name (letter case ignored), -1 when absent.
    int32_t findEntry(const char* name) const;
    void getEntryInfo(int32_t index, SFileInfo* info) const;
    // findEntry on the record's path, then getEntryInfo; 1 when found.
    int32_t find(SFileInfo* info) const;
    bool isMounted() const { return path[0] != '\0'; }
    // Opens the archive file itself as a binary in-stream; 0 when it cannot be opened.
    int32_t openStream(CInStreamFile& in) const;

    // Checksums and audit records (tool operations).
    static uint32_t computeOneFileCRC(const CPodFile& archive, int32_t index);
    static void stampCRC(const char* name);
    static int32_t verify(const CPodFile& archive);
    static int32_t verifyFile(const char* name);
    static int32_t beginReadAuditRecords(const CPodFile& archive);
    static void getAuditRecord(const CPodFile& archive, int32_t index, uint8_t record[kPodAuditRecordSize]);
    static void endReadAuditRecords(const CPodFile& archive);
    static void getDependencyRecord(const CPodFile& archive, int32_t index, SPodDependency* record);

    int32_t version = kPodVersionNone;
    char path[kMaxHostPath] = {};  // absolute host path of the archive
    int64_t time = 0;              // the archive file's modification time
    int64_t fileSize = 0;
    char comment[kPodTextSize] = {};
    char secondText[kPodTextSize] = {};  // POD3 only, kept
    char thirdText[kPodTextSize] = {};   // POD3 only, kept
    int32_t priority = kPodDefaultPriority;
    int32_t secondPriority = kPodDefaultPriority;  // kept, not interpreted
    int32_t count = 0;
    SPodEntry* entries = nullptr;  // sorted by name
    char* names = nullptr;
    int32_t namesSize = 0;
    int32_t auditCount = 0;
    int64_t auditOffset = 0;
    int32_t dependencyCount = 0;
    int64_t dependencyOffset = 0;

    // Builds the name index over the sorted directory; mounting does this.
    void buildNameIndex();

private:
    // One slot of the name index: a case-folded hash of a name, its entry (-1: empty) and the
    // name itself, so that a look-up touches the directory only for its answer.
    struct SNameSlot {
        const char* name = nullptr;
        uint32_t hash = 0;
        int32_t index = -1;
    };

    int32_t load(const SFileInfo& archive, char* errorText, size_t errorSize);
    int32_t reportMountFailure(const SMountError& error, char* errorText, size_t errorSize);
    bool storedNameEquals(const char* stored, const char* name, size_t length) const;

    std::vector<SNameSlot> mNameIndex;  // open addressing, a power of two in size
};

// The order of archive members: names compared ignoring letter case (letters folded to lower case).
int32_t comparePodEntryNames(const char* a, const char* b);

// What the archive checks show while they run: a status line, a progress window and the list of
// damaged members. The editor toolkit draws these but sits above the archives, so the program
// installs its toolkit's calls at start-up; a check run without them shows nothing.
struct SPodCheckDisplay {
    void (*status)(const char* text);
    void (*openProgress)(const char* message, int32_t options);
    void (*updateProgress)(double done, double total);
    void (*closeProgress)();
    void (*listDamaged)(const char* title, const char* const* names, int32_t count);
};
void setPodCheckDisplay(const SPodCheckDisplay& display);
