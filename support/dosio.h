#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The lowest file layer: where the bytes of a named file are (look-up hooks, archives first,
// then the disk), path names, file operations and path lists. Names inside the program keep
// the Windows spelling ("data\\fonts\\zdfont.fnt"); they become host paths only at the disk.

// Size of a name inside the program, terminator included.
constexpr size_t kMaxPath = 256;
// Size of a path on the host disk (container files), terminator included.
constexpr size_t kMaxHostPath = 1024;
// Size of a path list (elements separated by ";" or ","), terminator included.
constexpr size_t kMaxPathList = 1040;
// Size of the drive part splitPath gives (always empty here).
constexpr size_t kMaxDrive = 3;

// The answer of a file look-up.
struct SFileInfo {
    char path[kMaxPath] = {};               // the name asked for
    char containerPath[kMaxHostPath] = {};  // host path of the file to open: the archive or the loose file
    int64_t offset = 0;                     // where the data begins in the container
    int64_t size = 0;
    int32_t inArchive = 0;                  // 1 when the answer came from an archive
    int64_t time = 0;                       // modification time, seconds since 1970
    int64_t containerTime = 0;              // modification time of the container
};

// While set, every disk query and file-stream open writes a warning to the debug output.
extern uint8_t warnSyncDiskAccess;

// Look-up. A hook fills the record whose path is set and answers nonzero when it found the file.
using GetFileInfoHook = int32_t (*)(SFileInfo* info);
void addGetFileInfoHook(GetFileInfoHook hook);
void removeGetFileInfoHook(GetFileInfoHook hook);
// Asks the hooks in registration order (the disk alone when there is none); 1 when found.
int32_t getFileInfo(SFileInfo* info);
// The disk hook: answers from the loose files on disk. Names that would leave the program's
// folder (a "..", a drive, a leading separator) are refused.
int32_t getDiskFileInfo(SFileInfo* info);
// Fills the container fields of the record (its path is kept) for a file the program already
// holds by host path, such as a mounted archive; 0 when it is no regular file.
int32_t getHostFileInfo(const char* hostPath, SFileInfo* info);
// The size of directory\name, -1 when it is not found.
int64_t getFileSize(const char* directory, const char* name);
// The time of directory\name, 0 when it is not found.
int64_t getFileTime(const char* directory, const char* name);

// Names and paths. Every output that does not fit its buffer is a fatal "name too long";
// splitPath's outputs hold kMaxDrive (drive) and kMaxPath (the others) characters.
using CombinePathCallback = void (*)(char* output, size_t outputSize, const char* directory, const char* name);
void setCombinePathCallback(CombinePathCallback callback);
void combinePath(char* output, size_t outputSize, const char* directory, const char* name);
// "directory\\name", or the name alone when the directory is null or empty.
void defaultCombinePath(char* output, size_t outputSize, const char* directory, const char* name);
// Splits at "\\" or "/"; the directory keeps its trailing separator, the extension its dot and
// the drive is always empty (drive letters are ignored). Null outputs are skipped.
void splitPath(const char* path, char* drive, char* directory, char* name, char* extension);
// Joins the pieces: a directory without a trailing separator gets a backslash, an extension
// without a dot gets one. Drives are ignored.
void makePath(char* output, size_t outputSize, const char* drive, const char* directory, const char* name,
              const char* extension);
// The drive of a path (empty) and the rest as a directory that ends in a separator.
void splitDrive(const char* path, char* drive, char* output, size_t outputSize);
void removeExtension(char* path);
// Replaces the extension of the file part, or appends it; a null extension removes it.
void changeExtension(char* path, size_t pathSize, const char* extension);
// Compares two extensions ignoring letter case and one leading dot; 0 when equal.
int32_t compareExtensions(const char* a, const char* b);
// The absolute host form of a path; 0 with the path copied unchanged when it does not fit.
int32_t getFullPath(char* output, size_t outputSize, const char* path);
// The path taken relative to the base directory; a path with a drive or that starts with two
// separators stays as it is, one that starts with a separator keeps its own directory.
void resolvePath(const char* base, const char* path, char* output, size_t outputSize);
// Creates every directory along the path; 1 when the whole path is a directory afterwards.
int32_t makeDirectoryTree(const char* path);
int32_t getCurrentDirectory(char* buffer, size_t size);
int32_t setCurrentDirectory(const char* path);

template <size_t N>
void combinePath(char (&output)[N], const char* directory, const char* name) {
    combinePath(output, N, directory, name);
}
template <size_t N>
void makePath(char (&output)[N], const char* drive, const char* directory, const char* name, const char* extension) {
    makePath(output, N, drive, directory, name, extension);
}
template <size_t N>
void changeExtension(char (&path)[N], const char* extension) {
    changeExtension(path, N, extension);
}
template <size_t N>
int32_t getFullPath(char (&output)[N], const char* path) {
    return getFullPath(output, N, path);
}
template <size_t N>
void resolvePath(const char* base, const char* path, char (&output)[N]) {
    resolvePath(base, path, output, N);
}

// Path lists: elements separated by ";" or ","; an element after "," is resolved against the
// directory of the last element that followed ";" (or opened the list).
// Copies the (trimmed) element at the start of the list and reports the separator that ended it
// (0 at the end); returns the position after the separator, null at the end.
const char* nextPathListElement(const char* list, char* element, size_t elementSize, char* separator);
int32_t countPathListElements(const char* list);
// Element n (from 0), resolved; 0 with an empty output when the list is shorter.
int32_t getPathListElement(const char* list, int32_t n, char* output, size_t outputSize);

// File operations; each drops the cached read handles of the file first. 1 on success.
int32_t deleteFile(const char* path);
int32_t renameFile(const char* from, const char* to);
// Read-only when flag 8 is set, writable otherwise.
int32_t setFileAttributes(const char* path, uint32_t flags);
// Sets the modification time (seconds since 1970), keeping the access time.
int32_t setFileTime(const char* path, int64_t time);
// Lengthens or shortens an open binary file; 0 when it fails or the file has no handle.
int32_t setFileSize(FILE* file, int64_t size);
// Kilobytes free for this user on the directory's disk (at most 2,147,483,647), -1 on failure.
int32_t getDiskFreeKB(const char* directory);
// The attribute flags of the first file that an element of directory\name names, -1 when none.
int32_t findFileOnPath(const char* directory, const char* name);

// Copies a looked-up file to a disk path and gives the copy the source's time. 1 on success;
// on failure the partial copy is deleted, the error text (when given) says why and the result
// is -1 (opening), -2 (creating), -3 (reading), -4 (writing) or -5 (setting the time).
int32_t copyFileFromInfo(const SFileInfo& source, const char* destination, char* errorText, size_t errorSize);
// The same for a file on disk; -1 when it does not exist.
int32_t copyFile(const char* source, const char* destination, char* errorText, size_t errorSize);
// The same, but 2 without copying when the destination has the same size and is not older.
int32_t copyFileIfChanged(const char* source, const char* destination, char* errorText, size_t errorSize);

// A C library file for directory\name: created (with its directories) for writing modes, else
// found through the look-up and positioned at the data.
FILE* dopen(const char* directory, const char* name, const char* mode);
