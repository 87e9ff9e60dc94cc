#pragma once
#include "platform/fs.h"
#include "support/dosio.h"

#include <cstdint>

// One search over disk files with a path list of patterns ("art\\*.tga,*.tif;data\\*.fnt").
// Matches come element after element; a file matched by two elements comes twice.
class CFileFinder {
public:
    CFileFinder() = default;
    ~CFileFinder();
    CFileFinder(const CFileFinder&) = delete;
    CFileFinder& operator=(const CFileFinder&) = delete;

    // Ends any search and starts one; 1 with the first match in the entry, 0 when nothing matches.
    int32_t open(const char* patternList);
    // The next match, 0 at the end (the search is then closed).
    int32_t next();
    void close();

    // The current entry. Files of 2 GB or more are never listed.
    char name[kMaxPath] = {};  // without directory
    uint32_t attributes = 0;   // 1 file, 2 hidden, 4 directory, 8 read-only
    int64_t size = 0;
    int64_t time = 0;          // seconds since 1970

private:
    void convertStruct(const plat::fs::DirEntry& entry);
    // Moves to the next listable match of the current element, then of the following ones.
    bool advance();

    char mPatternList[kMaxPathList] = {};
    char mPattern[kMaxPath] = {};  // the current element, resolved
    int32_t mIndex = -1;           // -1: no search
    bool mOpen = false;
    plat::fs::DirScan mScan;
};
