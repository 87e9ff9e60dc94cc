#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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
    bool userWritable = false;
    uint64_t size = 0;
    int64_t modifiedTime = 0;  // seconds since 1970
};

// Status of a host path.
FileStatus stat(const std::string& hostPath);

// Adds or removes the owner's write permission; false when the file is missing or the change
// is refused.
bool setWritable(const std::string& hostPath, bool writable);

// Opens a host path with a C library mode. A "t" in the mode is text mode: line feeds are
// written as carriage return and line feed, and carriage return, line feed pairs read as one
// line feed.
FILE* open(const std::string& hostPath, const char* mode);

// Resolves a Windows-style path and opens it; files opened for writing are created as spelled
// below the existing folders.
FILE* openWindowsPath(const std::string& windowsPath, const char* mode);

// The current folder as a host path.
std::string currentDirectory();
bool setCurrentDirectory(const std::string& hostPath);

}  // namespace plat::fs
