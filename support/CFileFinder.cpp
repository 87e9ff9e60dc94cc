// Searching disk files by a list of patterns.
#include "support/CFileFinder.h"

#include "support/fatal.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Walks a list of patterns and puts one match at a time into the public fields. advance is a
// resumable loop: mIndex is the current list element and mOpen tells whether its scan is running,
// so each call goes on where the last one stopped. An index of -1 means no search; open and next
// leave it so when they return 0, after which next is a fatal error.
CFileFinder::~CFileFinder() {
    close();
}

int32_t CFileFinder::open(const char* const patternList) {
    close();
    if (patternList == nullptr) {
        return 0;
    }
    // The >= keeps room for the terminator that strcpy adds.
    if (std::strlen(patternList) >= sizeof(mPatternList)) {
        FATAL_ERROR("CFileFinder::open - name too long: %s", patternList);
    }
    std::strcpy(mPatternList, patternList);
    mIndex = 0;
    mOpen = false;
    if (!advance()) {
        close();
        return 0;
    }
    return 1;
}

int32_t CFileFinder::next() {
    if (mIndex < 0) {
        FATAL_ERROR("CFileFinder::open - search not opened!");
    }
    if (!advance()) {
        close();
        return 0;
    }
    return 1;
}

void CFileFinder::close() {
    mScan.close();
    mOpen = false;
    mIndex = -1;
    name[0] = '\0';
}

bool CFileFinder::advance() {
    for (;;) {
        if (!mOpen) {
            if (getPathListElement(mPatternList, mIndex, mPattern, sizeof(mPattern)) == 0) {
                return false;
            }
            mOpen = mScan.open(mPattern);
            // An element whose scan does not open is passed over, so it does not hide the matches
            // of later elements.
            if (!mOpen) {
                ++mIndex;
                continue;
            }
        }
        plat::fs::DirEntry entry;
        while (mScan.next(entry)) {
            // Sizes here stay within 32 bits for the callers; bigger files are not listed.
            if (entry.size <= INT32_MAX) {
                convertStruct(entry);
                return true;
            }
        }
        mScan.close();
        mOpen = false;
        ++mIndex;
    }
}

void CFileFinder::convertStruct(const plat::fs::DirEntry& entry) {
    std::snprintf(name, sizeof(name), "%s", entry.name.c_str());
    attributes = entry.attributes;
    size = static_cast<int64_t>(entry.size);
    time = entry.modifiedTime;
}
