// Save game files and storage devices.
#include "wincore/savegame.h"

#include "platform/fs.h"
#include "support/CCheesyCipher.h"
#include "support/crc32.h"
#include "support/dosio.h"
#include "support/endian.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/random.h"
#include "wincore/gameLink.h"

#include <sys/types.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps saves as enciphered files and lists, reads, replaces and deletes them. writeSaveGame
// builds a header and a data block, enciphers each with a fresh cipher and puts the finished file
// in place by renaming. findSaveGames deciphers headers to pick out valid saves, and fills entries
// whose file names the read and delete calls take. Names from a caller or the listing must pass
// isSaveFileName before a save is opened or deleted, and the calls that work on the files accept
// only the disk device.
constexpr uint32_t kSaveCipherKey = 0x3A5C96E1;
constexpr int32_t kCipherEncipher = 0;
constexpr int32_t kCipherDecipher = 1;
constexpr int32_t kRandomPrefixSize = 16;
constexpr int32_t kDescriptionOffset = 16;
// The 16 random bytes and 128 bytes of description end at 144, and the 4-byte tag ends at 148,
// which is kSaveHeaderSize. These sizes must change together, and changing them makes existing
// files unreadable.
constexpr int32_t kTagOffset = 144;
constexpr const char* kSaveFolder = "savegame";
constexpr const char* kSavePattern = "savegame\\game????.sav";
constexpr int32_t kMaxNameTries = 0x10000;
// 2097152 KB would be 2^31 bytes, one more than an int32_t holds. From 2097151 KB upwards the
// answer is kMaxFreeBytes, while 2097150 KB is still multiplied out, to 2147481600.
constexpr int64_t kMaxFreeKB = 2097151;
constexpr int32_t kMaxFreeBytes = 2147483647;

// Each call starts a new cipher, so header and data can be deciphered independently of each other.
void runCipher(uint8_t* const bytes, const size_t count, const int32_t mode, const int64_t skip = 0) {
    CCheesyCipher cipher(mode, kSaveCipherKey);
    // The zeros only move the cipher forward. This relies on its state depending on how many bytes
    // went through, not on their values.
    for (int64_t i = 0; i < skip; ++i) {
        cipher.processByte(0);
    }
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = cipher.processByte(bytes[i]);
    }
}

// The save folder on disk, made when missing.
std::string saveFolderHost() {
    std::string host;
    plat::fs::toHostPath(kSaveFolder, host, true);
    plat::fs::makeDir(host);
    return host;
}

// Names come from the listing or the caller: "GAME", any four characters, ".SAV", as the listing's
// pattern matches; never a name that leaves the save folder.
bool isSaveFileName(const char* const name) {
    // The null and length tests come first because name + 8 and the loop below need all 12
    // characters. "GAME00A3.SAV" passes; "game..01.sav" does not.
    if (name == nullptr || std::strlen(name) != 12 || ::strncasecmp(name, "game", 4) != 0 ||
        ::strcasecmp(name + 8, ".sav") != 0 || std::strstr(name, "..") != nullptr) {
        return false;
    }
    for (int i = 4; i < 8; ++i) {
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') {
            return false;
        }
    }
    return true;
}

std::string saveFileHost(const char* const name) {
    std::string host;
    plat::fs::toHostPath(std::string(kSaveFolder) + "\\" + name, host, true);
    return host;
}

// Picks "GAME%04X.SAV" names until one is free; false when none is.
bool pickFileName(char* const fileName, const size_t size) {
    // Draws are random and may repeat, so the limit bounds the search and does not mean that each
    // of the 65536 names was tried.
    for (int32_t attempt = 0; attempt < kMaxNameTries; ++attempt) {
        std::snprintf(fileName, size, "GAME%04X.SAV", static_cast<unsigned>(randomNumber() & 0xFFFF));
        SFileInfo info;
        std::snprintf(info.path, sizeof(info.path), "%s\\%s", kSaveFolder, fileName);
        if (getFileInfo(&info) == 0) {
            return true;
        }
    }
    // Leaves the entry unnamed, so a later write picks a name again.
    fileName[0] = '\0';
    return false;
}

bool writeAll(FILE* const file, const uint8_t* const bytes, const size_t count) {
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
}

}  // namespace

void SConsoleSaveFileCrc::begin() {
    value = 0;
}

void SConsoleSaveFileCrc::add(const void* const bytes, const int32_t count) {
    if (count <= 0) {
        return;
    }
    SCrc32 crc;
    // Continues from the previous value, so a record can be added in several pieces with the same
    // result as in one.
    crc.value = value;
    crc.addBytes(bytes, count);
    value = crc.value;
}

// The value is already complete after the last add, so there is nothing to do here.
void SConsoleSaveFileCrc::end() {
}

void resetStorageSelection() {
    gGameLink.setChosenStorageDevice(kSaveDeviceDisk);
}

void formatStorageSize(const int32_t device, const double bytes, char* const buffer, const size_t bufferSize,
                       const int32_t unused) {
    (void)device;
    (void)unused;
    gGameLink.formatByteSize(bytes, buffer, bufferSize);
}

void getStorageDeviceName(const int32_t device, char* const buffer, const size_t bufferSize) {
    (void)device;
    if (buffer != nullptr && bufferSize > 0) {
        std::snprintf(buffer, bufferSize, "%s", translateMessage("Hard disk"));
    }
}

int32_t getStorageDeviceFreeSpace(const int32_t device) {
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    // Asking through saveFolderHost creates the folder first if needed, so there is a path to
    // measure.
    const int64_t kilobytes = plat::fs::freeKB(saveFolderHost());
    if (kilobytes < 0) {
        return kStorageDiskError;
    }
    if (kilobytes >= kMaxFreeKB) {
        return kMaxFreeBytes;
    }
    return static_cast<int32_t>(kilobytes * 1024);
}

bool unscrambleSaveHeader(uint8_t* const header) {
    runCipher(header, kSaveHeaderSize, kCipherDecipher);
    // Offset 143 is the last byte of the description; requiring zero there guarantees that the
    // text is terminated. The header has been changed in place even when the result is false.
    return header[kTagOffset - 1] == 0 && readLE32(header + kTagOffset) == kSaveHeaderTag;
}

void scrambleSaveHeader(uint8_t* const header) {
    // Random bytes and tag must be in place before enciphering, and so must the caller's
    // description, whose last byte has to be 0 or unscrambleSaveHeader rejects the header.
    for (int32_t i = 0; i < kRandomPrefixSize; ++i) {
        header[i] = static_cast<uint8_t>(randomNumber() & 0xFF);
    }
    writeLE32(header + kTagOffset, kSaveHeaderTag);
    runCipher(header, kSaveHeaderSize, kCipherEncipher);
}

int32_t findSaveGames(const int32_t device, SSaveGameEntry* const entries, const int32_t capacity) {
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    plat::fs::DirScan scan;
    int32_t filled = 0;
    if (entries == nullptr || !scan.open(kSavePattern)) {
        return 0;
    }
    plat::fs::DirEntry found;
    // Skipped files do not use up capacity, and a capacity of 0 returns 0 without reading a file.
    while (filled < capacity && scan.next(found)) {
        if ((found.attributes & plat::fs::kAttrFolder) != 0 || !isSaveFileName(found.name.c_str())) {
            continue;
        }
        FILE* const file = plat::fs::open(saveFileHost(found.name.c_str()), "rb");
        if (file == nullptr) {
            continue;
        }
        uint8_t header[kSaveHeaderSize];
        const size_t got = std::fread(header, 1, sizeof(header), file);
        std::fclose(file);
        // Checked before an entry is taken, so a short or foreign file leaves no half-filled entry
        // behind.
        if (got != sizeof(header) || !unscrambleSaveHeader(header)) {
            continue;
        }
        SSaveGameEntry& entry = entries[filled++];
        entry = SSaveGameEntry{};
        std::snprintf(entry.fileName, sizeof(entry.fileName), "%s", found.name.c_str());
        std::memcpy(entry.description, header + kDescriptionOffset, kSaveDescriptionSize);
        entry.attributes = found.attributes;
        // The header is not counted: a file of 1148 bytes has a dataSize of 1000.
        entry.dataSize = static_cast<int32_t>(found.size - kSaveHeaderSize);
        entry.fileTime = static_cast<int32_t>(found.modifiedTime);
    }
    scan.close();
    return filled;
}

int32_t readSaveGame(const int32_t device, const char* const fileName, void* const buffer, const int32_t offset,
                     const int32_t count) {
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    // A null buffer is accepted only with a count of 0.
    if (!isSaveFileName(fileName) || offset < 0 || count < 0 || (count > 0 && buffer == nullptr)) {
        return kStorageDiskError;
    }
    FILE* const file = plat::fs::open(saveFileHost(fileName), "rb");
    if (file == nullptr) {
        return kStorageDiskError;
    }
    auto* const bytes = static_cast<uint8_t*>(buffer);
    // Offsets count from the start of the data: offset 100 seeks to byte 248 of the file. A short
    // read is an error, and the buffer may then hold bytes that are still enciphered.
    const bool ok = ::fseeko(file, static_cast<off_t>(kSaveHeaderSize) + offset, SEEK_SET) == 0 &&
                    (count == 0 || std::fread(bytes, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count));
    std::fclose(file);
    if (!ok) {
        return kStorageDiskError;
    }
    // The scrambler runs from the start of the data, so it is advanced to the offset first.
    runCipher(bytes, static_cast<size_t>(count), kCipherDecipher, offset);
    return kStorageOk;
}

int32_t writeSaveGame(const int32_t device, SSaveGameEntry* const entry, const int32_t unused, const void* const data) {
    (void)unused;
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    if (entry == nullptr || entry->dataSize < 0) {
        return kStorageDiskError;
    }
    // Called only for its side effect of creating the folder; without it the first save would have
    // nowhere to go.
    saveFolderHost();
    // The chosen name stays in the entry even if the write fails later, so a retry uses the same
    // file name.
    if (entry->fileName[0] == '\0' && !pickFileName(entry->fileName, sizeof(entry->fileName))) {
        return kStorageDiskError;
    }
    if (!isSaveFileName(entry->fileName)) {
        return kStorageDiskError;
    }
    uint8_t header[kSaveHeaderSize] = {};
    // Copies 127 bytes, so the last description byte stays 0 from the initialiser, as
    // unscrambleSaveHeader requires.
    std::memcpy(header + kDescriptionOffset, entry->description, kSaveDescriptionSize - 1);
    scrambleSaveHeader(header);
    // Enciphering works in place, so it runs on a copy and the caller's data stays unchanged. With
    // null data the save holds dataSize zeros.
    std::vector<uint8_t> bytes(static_cast<size_t>(entry->dataSize), 0);
    if (data != nullptr && !bytes.empty()) {
        std::memcpy(bytes.data(), data, bytes.size());
    }
    runCipher(bytes.data(), bytes.size(), kCipherEncipher);

    // The new save goes to a temporary file beside the old one and replaces it only when whole.
    const std::string target = saveFileHost(entry->fileName);
    // The process id keeps two running programs from sharing a temporary file. The longer name
    // fails the length test in isSaveFileName, so a leftover is never listed as a save.
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    FILE* const file = plat::fs::open(temporary, "wb");
    if (file == nullptr) {
        return kStorageDiskError;
    }
    const bool written = writeAll(file, header, sizeof(header)) && writeAll(file, bytes.data(), bytes.size());
    // Kept apart from the write result so that the file is closed even after a failed write, and
    // before it is renamed or removed.
    const bool closed = plat::fs::closeDurably(file);
    // The rename is reached only when both earlier steps succeeded; otherwise the old save is not
    // touched and the temporary file is removed.
    if (!written || !closed || !plat::fs::rename(temporary, target)) {
        plat::fs::remove(temporary);
        return kStorageDiskError;
    }
    return kStorageOk;
}

int32_t deleteSaveGame(const int32_t device, const char* const fileName) {
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    if (!isSaveFileName(fileName)) {
        return kStorageDiskError;
    }
    char path[kMaxPath];
    combinePath(path, kSaveFolder, fileName);
    // A result other than 1 is not yet an error: the check below reports one only if the file
    // still exists.
    if (deleteFile(path) == 1) {
        return kStorageOk;
    }
    // An empty slot is already what the caller asked for.
    return plat::fs::stat(saveFileHost(fileName)).exists ? kStorageDiskError : kStorageOk;
}

const char* getStorageOpName(const int32_t operation, const int32_t unused) {
    (void)unused;
    switch (operation) {
    case 0: return translateMessage("Loading");
    case 1: return translateMessage("Saving");
    default: return "???";
    }
}

const char* getStorageErrorText(const int32_t code, const int32_t unused) {
    (void)unused;
    switch (code) {
    case kStorageOk: return "";
    case kStorageNoSpace: return translateMessage("Not enough free disk space.");
    case kStorageDiskError: return translateMessage("Error reading hard disk.");
    case kStorageUnableToLoad: return translateMessage("Unable to load.");
    // Also the text for kStorageUnknownDevice, which has no case of its own.
    default: return translateMessage("Unknown error");
    }
}

int32_t waitStorageReady(const int32_t device) {
    (void)device;
    return kStorageOk;
}

void setSaveIcon(CImageFile* const image, const char* const name) {
    (void)image;
    (void)name;
}

// Returns the pointer it was given, not a copy, so there is no second image to release.
CImageFile* convertSaveIcon(CImageFile* const image) {
    return image;
}

CImageFile* convertSaveIconBack(CImageFile* const image, const int32_t unused) {
    (void)unused;
    return image;
}

int32_t saveStorageDeviceFileBegin() {
    FATAL_ERROR("saveStorageDeviceFileBegin - write me!");
    return kStorageDiskError;
}

int32_t storageNotSupported() {
    return kStorageDiskError;
}

int32_t getSaveFileStorageSize(const int32_t device, const int32_t n) {
    if (device != kSaveDeviceDisk) {
        return kStorageUnknownDevice;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(n + kSaveHeaderSize - 1) & 0xFFFF);
}
