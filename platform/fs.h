#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The disk boundary: Windows-style relative paths (backslashes, any letter case) are resolved on
// the Linux disk here and nowhere else.
namespace plat::fs {

// Resolves a Windows-style path to a host path: "\" becomes "/", a drive letter and "." parts
// are dropped, and each component is matched without regard to ASCII letter case (the exact
// spelling first, else the first match in sorted order). With forCreate, components that do
// not exist yet keep their spelling. Returns false when an existing prefix cannot be resolved
// (without forCreate: when any component is missing); out then holds the best spelling.
bool toHostPath(const std::string& windowsPath, std::string& out, bool forCreate = false);

struct FileStatus {
    bool exists = false;
    bool isDirectory = false;
    bool isRegularFile = false;
    bool userWritable = false;
    uint64_t size = 0;
    int64_t modifiedTime = 0;  // seconds since 1970
};

// Status of a host path.
FileStatus stat(const std::string& hostPath);

// The absolute, normalised form of a host path: relative paths are taken from the current
// folder, "." parts and doubled separators are dropped and ".." parts remove their parent.
std::string absolute(const std::string& hostPath);

// Creates one folder; false when it exists already or cannot be made.
bool makeDir(const std::string& hostPath);
// Deletes a file (never a folder).
bool remove(const std::string& hostPath);
// Renames a file, replacing an existing target.
bool rename(const std::string& fromHostPath, const std::string& toHostPath);
// Flushes the folder that holds the path to the disk, so that a rename or a new name in it
// survives a crash; false when the folder cannot be opened or synced.
bool syncFolderOf(const std::string& hostPath);
// Gives an open file the permission bits of another file; false when either cannot be reached.
bool copyPermissions(const std::string& fromHostPath, FILE* to);

// Adds or removes the owner's write permission; false when the file is missing or the change
// is refused.
bool setWritable(const std::string& hostPath, bool writable);

// Sets the modification time (seconds since 1970) and keeps the access time.
bool setMTime(const std::string& hostPath, int64_t seconds);

// Lengthens or shortens an open file; false for a file without a descriptor of its own (text
// mode) or when the change fails.
bool truncate(FILE* file, int64_t size);

// Kilobytes available to this user on the disk that holds the path; -1 when it cannot be asked.
int64_t freeKB(const std::string& hostPath);

// Opens a host path with a C library mode. A "t" in the mode is text mode: line feeds are
// written as carriage return and line feed, and carriage return, line feed pairs read as one
// line feed.
FILE* open(const std::string& hostPath, const char* mode);

// Resolves a Windows-style path and opens it; files opened for writing are created as spelled
// below the existing folders.
FILE* openWindowsPath(const std::string& windowsPath, const char* mode);

// Reads up to size bytes at an absolute offset of a binary file without using or moving its
// stream position; the number read, 0 at the end, -1 on an error.
int64_t readAt(FILE* file, int64_t offset, void* buffer, size_t size);

// Flushes everything written to the disk itself (through the text-mode layer too) and closes
// the file. False when any write, the flush, the sync or the close failed.
bool closeDurably(FILE* file);

// The current folder as a host path.
std::string currentDirectory();
bool setCurrentDirectory(const std::string& hostPath);

// Attribute flags of a listed entry.
constexpr uint32_t kAttrFile = 1;
constexpr uint32_t kAttrHidden = 2;  // a name that starts with a dot
constexpr uint32_t kAttrFolder = 4;
constexpr uint32_t kAttrReadOnly = 8;  // not writable by its owner

struct DirEntry {
    std::string name;  // without folder
    uint32_t attributes = 0;
    uint64_t size = 0;
    int64_t modifiedTime = 0;  // seconds since 1970
};

// One search of a folder with a Windows-style pattern ("art\\*.tga"): the folder is resolved
// like toHostPath, the last component is a wildcard pattern of "*" and "?" matched without
// regard to letter case ("*.*" matches every name, as on Windows). Entries, "." and ".."
// included, come in name order ignoring case.
class DirScan {
public:
    // Lists the matches; false when the folder is missing or nothing matches.
    bool open(const std::string& windowsPattern);
    // The next match; false when none is left.
    bool next(DirEntry& entry);
    void close();

private:
    std::vector<DirEntry> mEntries;
    size_t mNext = 0;
};

}  // namespace plat::fs
