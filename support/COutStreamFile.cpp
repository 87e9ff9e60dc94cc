// Writing files on disk, with their backups.
#include "support/COutStreamFile.h"

#include "platform/fs.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"

#include <cstring>
#include <string>

// Writes files and, with backupFlag set, keeps the old content until the new is complete. openPath
// first puts the old file under a backup name; close deletes that backup only after the new file
// was closed without error, and writeFailed clears the flag so that it stays. Write errors end in
// FATAL_ERROR while writeErrorsFatal is 1; otherwise the caller sees them in the return values.
int32_t writeErrorsFatal = 1;

namespace {

constexpr const char* kBackupSuffix = ".$bak$";

std::string backupName(const char* const path) {
    return std::string(path) + kBackupSuffix;
}

// The file as it is on disk, for a copy of its own; false when there is none.
bool diskFile(const char* const path, SFileInfo& info) {
    std::string hostPath;
    if (!plat::fs::toHostPath(path, hostPath)) {
        return false;
    }
    const plat::fs::FileStatus status = plat::fs::stat(hostPath);
    // The host path must leave room for its terminator, which the memcpy below copies along.
    if (!status.isRegularFile || hostPath.size() >= sizeof(info.containerPath)) {
        return false;
    }
    std::snprintf(info.path, sizeof(info.path), "%s", path);
    std::memcpy(info.containerPath, hostPath.c_str(), hostPath.size() + 1);
    info.size = static_cast<int64_t>(status.size);
    info.time = status.modifiedTime;
    info.containerTime = status.modifiedTime;
    return true;
}

// Keeps the old file as the backup. Modes that write into the old file (append, update) keep a
// copy; the others move the old file aside.
bool makeBackup(const char* const path, const char* const mode, bool& movedAside) {
    const std::string backup = backupName(path);
    // Comes first even when there is no old file, so that a leftover backup does not pass for one
    // of the file about to be written.
    deleteFile(backup.c_str());
    SFileInfo existing;
    if (!diskFile(path, existing)) {
        return true;
    }
    // The characters are looked for anywhere in the mode, so r+b and w+ make a copy just as a
    // does, while wb moves the file.
    if (std::strpbrk(mode, "a+") != nullptr) {
        return copyFileFromInfo(existing, backup.c_str(), nullptr, 0) == 1;
    }
    movedAside = renameFile(path, backup.c_str()) != 0;
    return movedAside;
}

}  // namespace

// The result of openPath is not passed on; isOpen tells whether the file was opened.
COutStreamFile::COutStreamFile(const char* const path, const char* const mode) {
    openPath(path, mode);
}

COutStreamFile::~COutStreamFile() {
    close();
}

void COutStreamFile::writeFailed() {
    backupFlag = 0;
    debugPrintf("!WARNING! Write error on file '%s'\n", mPath);
    if (writeErrorsFatal == 1) {
        FATAL_ERROR("Error writing file '%s'", mPath);
    }
}

// Failure is -2 rather than -1, which the LZW expander takes for a full output.
int32_t COutStreamFile::putChar(const int32_t c) {
    if (mFile == nullptr) {
        return -2;
    }
    if (std::fputc(c, mFile) == EOF) {
        writeFailed();
        return -2;
    }
    return 0;
}

int32_t COutStreamFile::write(const void* const buffer, const int32_t n) {
    if (mFile == nullptr) {
        return -2;
    }
    if (n <= 0) {
        return 0;
    }
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(n), mFile);
    if (written < static_cast<size_t>(n)) {
        writeFailed();
        return std::ferror(mFile) != 0 ? -2 : static_cast<int32_t>(written);
    }
    return n;
}

int32_t COutStreamFile::seek(const int32_t offset, const int32_t whence) {
    if (ok() == 0) {
        return 0;
    }
    return std::fseek(mFile, offset, whence) == 0 ? 1 : 0;
}

int32_t COutStreamFile::tell() {
    if (ok() == 0) {
        return -1;
    }
    return static_cast<int32_t>(std::ftell(mFile));
}

int32_t COutStreamFile::isOpen() {
    return mFile != nullptr ? 1 : 0;
}

int32_t COutStreamFile::ok() {
    return mFile != nullptr && std::ferror(mFile) == 0 ? 1 : 0;
}

int32_t COutStreamFile::close() {
    // Closing a closed stream succeeds, which lets openPath and the destructor call close in any
    // state.
    if (mFile == nullptr) {
        mPath[0] = '\0';
        return 1;
    }
    // Buffered writes fail at the flush as often as at the write: nothing counts as written
    // before it is on the disk.
    const bool written = plat::fs::closeDurably(mFile);
    mFile = nullptr;
    if (!written) {
        writeFailed();
    } else if (backupFlag != 0 && fatalErrorInProgress == 0) {
        // Not reached while a fatal error is under way: a file closed at such a time may be cut
        // short, so its backup stays.
        deleteFile(backupName(mPath).c_str());
    }
    // Cleared last, because the warning and the backup's name are made from it.
    mPath[0] = '\0';
    return written ? 1 : 0;
}

int32_t COutStreamFile::openPath(const char* const path, const char* const mode) {
    // The previous file is finished first, while its own path and backup are still known.
    close();
    if (path == nullptr || mode == nullptr || path[0] == '\0') {
        return 0;
    }
    // This length check is what makes the strcpy below fit.
    if (std::strlen(path) >= sizeof(mPath)) {
        debugPrintf("!WARNING! File name too long: %s\n", path);
        return 0;
    }
    dropCachedFileHandles(path);
    bool movedAside = false;
    if (backupFlag != 0 && !makeBackup(path, mode, movedAside)) {
        // Opening for writing could destroy the only copy, so a failed backup ends the call.
        return 0;
    }
    std::strcpy(mPath, path);
    char directory[kMaxPath];
    splitPath(path, nullptr, directory, nullptr, nullptr);
    if (directory[0] != '\0') {
        makeDirectoryTree(directory);
    }
    std::string hostPath;
    plat::fs::toHostPath(path, hostPath, true);
    mFile = plat::fs::open(hostPath, mode);
    if (mFile == nullptr) {
        // The old file must not stay under the backup name only.
        if (movedAside) {
            renameFile(backupName(path).c_str(), path);
        }
        mPath[0] = '\0';
        return 0;
    }
    return 1;
}

int32_t COutStreamFile::open(const char* const directory, const char* const name, const char* const mode) {
    // Without a directory the name is taken as the whole path.
    if (directory == nullptr || directory[0] == '\0') {
        return openPath(name, mode);
    }
    char path[kMaxPath];
    makePath(path, nullptr, directory, name, nullptr);
    return openPath(path, mode);
}
