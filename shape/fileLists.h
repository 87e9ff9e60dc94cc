#pragma once
#include "shape/CPickList.h"

#include <cstdint>
#include <string>
#include <vector>

class CStrList;

// A pick list of file rows that keeps each row's real file name beside its display text, so that
// names holding tabs or line breaks, or differing only in letter case, come back exactly as they
// are on disk. Every change of the rows keeps the names in step.
class CFileRowList : public CPickList {
public:
    void insert(int32_t index, const char* text) override;
    void remove(int32_t first, int32_t last) override;
    void swap(int32_t i, int32_t j) override;
    void clear() override;
    // Ascending by the display text ignoring case, in n log n comparisons.
    void sort(int32_t first, int32_t last) override;
    // Inserts a display row that stands for the real name.
    void insertRow(int32_t index, const char* text, const std::string& name);
    void addRow(const char* text, const std::string& name);
    // The real name of a row; empty for rows added without one.
    const std::string& realName(int32_t row) const;

private:
    std::vector<std::string> mNames;
    std::string mPendingName;
};

// The display form of a name: tabs, line breaks and other control bytes become '?', so that a row
// keeps its fields; ASCII letters are upper-cased.
std::string displayName(const std::string& name);
// True for names the file layer can address and rows can hold: no '\\' (the program's
// separator) and not empty.
bool isListableName(const char* name);

// Adds a file row (NAME, EXT, SIZE, DATE, ARCHIVE) at its sorted place unless its full name is
// listed already (letter case ignored). archivePath may be null.
void addFileInfoLine(CFileRowList& list, const char* name, const char* archivePath, int64_t size, int64_t time);
// File rows of every match of folder\pattern: archives first, then the disk.
void listFilesWithInfo(CFileRowList& list, const char* folder, const char* pattern);
// Full names of every match, archives first, without duplicates; not sorted.
void listFileNames(CStrList& list, const char* folder, const char* pattern);
// Paths relative to the base folder of the matching files below it, depth first. Symbolic links
// to folders are not followed and the walk stops at kMaxListDepth levels.
constexpr int32_t kMaxListDepth = 32;
void listFilesRecursive(CStrList& list, const char* base, const char* pattern);
// Absolute paths of the matching files (folders left out).
void listFilePaths(CStrList& list, const char* folder, const char* pattern);
void listFilePaths(CStrList& list, const char* pathWithPattern);
// The modification time as "%m/%d/%y %I:%M:%S %p" in local time.
std::string formatFileDate(int64_t time);
// A name typed for saving that names one file in the folder: not empty, not "." or "..", no
// separator, ':' or control character.
bool isValidSaveName(const char* name);
