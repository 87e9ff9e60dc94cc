#pragma once
#include "support/CInStream.h"
#include "support/dosio.h"

#include <cstdio>

// Reads a file found through the look-up hooks: a loose file on disk or a file inside an
// archive, whose byte range is read as a file of its own through a 4 KB window. In text mode
// (mode 0) a carriage return and line feed, or a lone carriage return, read as one line feed;
// in binary mode (mode 1) bytes come back unchanged. Handles of closed archive reads are kept
// in a cache of 5 and reused.
class CInStreamFile : public CInStream {
public:
    CInStreamFile() = default;
    CInStreamFile(const char* path, int32_t mode);
    CInStreamFile(const char* directory, const char* name, int32_t mode);
    ~CInStreamFile() override;

    int32_t ungetChar(int32_t c) override;
    int32_t peekChar() override;
    // Raw bytes in either mode.
    int32_t read(void* buffer, int32_t n) override;
    int32_t seek(int32_t offset, int32_t whence) override;
    int32_t tell() override;
    int32_t isOpen() override;
    int32_t eof() override;
    int32_t readLine(char* buffer, int32_t size) override;

    // Releases the handle (an archive's goes to the cache) and frees the window; 1.
    virtual int32_t close();
    virtual int32_t openPath(const char* path, int32_t mode);
    // Looks directory\name up through the hooks and opens it; 0 when it is not found.
    virtual int32_t open(const char* directory, const char* name, int32_t mode);
    virtual int32_t openFileInfo(const SFileInfo& info, int32_t mode);

    // The byte at an offset of the data without moving: -2 when closed, -1 outside the data.
    int32_t peekAt(int32_t offset);
    // The container file opened (the archive's path for a file inside one).
    const char* path() const { return mPath; }
    int32_t size() const { return mSize; }

protected:
    int32_t nextChar() override;

private:
    static constexpr int32_t kWindowCapacity = 4096;

    // Counts the plain bytes getChar took into the position and ends the plain run; every
    // operation but getChar starts with it, since the window may move.
    void takePlainBytes();
    // Marks the window's bytes from the position on as plain, up to the data's end and, in text
    // mode, the next carriage return.
    void markPlainBytes();
    // getChar over the window without plain bytes: folding, refills, the end and errors.
    int32_t readCharSlowly();

    // The byte at a stream position, moving the window there when needed; -1 when it cannot be read.
    int32_t byteAt(int32_t position);
    bool fillWindow(int32_t position);

    FILE* mHandle = nullptr;
    char mPath[kMaxHostPath] = {};
    int32_t mSize = 0;
    int64_t mBase = 0;      // where the data starts in the container
    int32_t mPosition = 0;  // from the start of the data
    uint8_t* mWindow = nullptr;  // 32-byte aligned
    int64_t mWindowStart = 0;    // a stream position; below 0 when the data starts inside a block
    int32_t mWindowLength = 0;
    int32_t mBinary = 0;
    const uint8_t* mPlainStart = nullptr;  // where the plain run began: the position's byte
};

// Empties the cache of open archive read handles, closing them.
void clearFileHandleCache();
// Closes the cached handles of every file with the same name and extension as the path (in any
// directory, ignoring letter case); all of them when the path is null. Everything that changes
// a file calls it first.
void dropCachedFileHandles(const char* path);
