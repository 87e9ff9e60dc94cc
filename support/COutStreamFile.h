#pragma once
#include "support/COutStream.h"
#include "support/dosio.h"

#include <cstdio>

// While 1 (always, as shipped), a write error on an output file is fatal.
extern int32_t writeErrorsFatal;

// Writes a file on disk, creating its directories. Modes are those of the C library ("wt",
// "wb", "at"); in a "t" mode every line feed reaches the file as carriage return and line feed.
// With backupFlag set, the old file is kept as "<path>.$bak$" until the new one is complete.
class COutStreamFile : public COutStream {
public:
    COutStreamFile() = default;
    COutStreamFile(const char* path, const char* mode);
    ~COutStreamFile() override;

    int32_t putChar(int32_t c) override;
    int32_t write(const void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;

    virtual int32_t isOpen();
    // Open and no write has failed.
    virtual int32_t ok();
    // Writes everything to the disk and closes; 0 when that failed (the backup is then kept).
    virtual int32_t close();
    virtual int32_t openPath(const char* path, const char* mode);
    // Without a directory the name is the path.
    virtual int32_t open(const char* directory, const char* name, const char* mode);

    // Set by the caller before opening.
    uint8_t backupFlag = 0;

private:
    void writeFailed();

    FILE* mFile = nullptr;
    char mPath[kMaxPath] = {};
};
