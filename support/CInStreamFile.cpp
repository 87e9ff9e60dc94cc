// Reading files, with the cache of archive file handles.
#include "support/CInStreamFile.h"

#include "platform/fs.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/seekTarget.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Reads loose files and files stored inside archives as streams with 32-bit offsets, through a
// 4096-byte window that fillWindow moves in blocks aligned to the container file. Opening resolves
// a path with getFileInfo, takes a cached handle or opens a new one, and allocates the window;
// close passes the handle to the cache or shuts it. Single characters go through readCharSlowly,
// which folds line ends, after which markPlainBytes exposes a run that needs no folding. mPosition
// lags while such a run is consumed, so takePlainBytes must come before any use of it. The handle
// cache is one table shared by all the streams.
constexpr int32_t kHandleCacheSize = 5;
constexpr std::align_val_t kWindowAlignment{32};

// An entry holds a handle that no stream is using: taking it empties the entry, so a handle does
// not get two owners. One path may fill several entries when several streams on the same archive
// are closed in turn.
struct SCachedHandle {
    FILE* handle = nullptr;  // null: free
    char path[kMaxHostPath] = {};
};

SCachedHandle gHandleCache[kHandleCacheSize];

// The file name and extension of a path, after its last separator of either kind.
const char* fileNameOf(const char* const path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            name = c + 1;
        }
    }
    return name;
}

// The first byte of the range equal to c, or its end.
const uint8_t* findByte(const uint8_t* const begin, const uint8_t* const end, const int c) {
    // A miss gives end rather than null, so callers can use the result directly as the limit of a
    // run; an empty range gives end too.
    const void* const found = std::memchr(begin, c, static_cast<size_t>(end - begin));
    return found != nullptr ? static_cast<const uint8_t*>(found) : end;
}

// Matches the whole container path, ignoring letter case, and removes the entry: the caller then
// owns the handle and must close it or hand it to cacheHandle.
FILE* takeCachedHandle(const char* const path) {
    for (SCachedHandle& entry : gHandleCache) {
        if (entry.handle != nullptr && ::strcasecmp(entry.path, path) == 0) {
            FILE* const handle = entry.handle;
            entry.handle = nullptr;
            entry.path[0] = '\0';
            return handle;
        }
    }
    return nullptr;
}

void cacheHandle(FILE* const handle, const char* const path) {
    SCachedHandle* slot = nullptr;
    for (SCachedHandle& entry : gHandleCache) {
        if (entry.handle == nullptr) {
            slot = &entry;
            break;
        }
    }
    // With no free entry a random one is evicted. The loop found no null handle, so fclose has a
    // file to close.
    if (slot == nullptr) {
        slot = &gHandleCache[randomNumber() % kHandleCacheSize];
        std::fclose(slot->handle);
    }
    slot->handle = handle;
    std::snprintf(slot->path, sizeof(slot->path), "%s", path);
}

}  // namespace

void clearFileHandleCache() {
    dropCachedFileHandles(nullptr);
}

void dropCachedFileHandles(const char* const path) {
    // Comparing only the last path component finds an entry even when its directory was spelled
    // another way. A file of the same name elsewhere merely loses its cached handle and is opened
    // afresh next time.
    const char* const name = path != nullptr ? fileNameOf(path) : nullptr;
    for (SCachedHandle& entry : gHandleCache) {
        if (entry.handle == nullptr) {
            continue;
        }
        if (name == nullptr || ::strcasecmp(fileNameOf(entry.path), name) == 0) {
            std::fclose(entry.handle);
            entry.handle = nullptr;
            entry.path[0] = '\0';
        }
    }
}

CInStreamFile::CInStreamFile(const char* const path, const int32_t mode) {
    openPath(path, mode);
}

CInStreamFile::CInStreamFile(const char* const directory, const char* const name, const int32_t mode) {
    open(directory, name, mode);
}

// During destruction the virtual call resolves to this class's close; an override in a derived
// class does not run here.
CInStreamFile::~CInStreamFile() {
    close();
}

int32_t CInStreamFile::close() {
    // The plain run points into the window, so it has to end before the window is freed below.
    takePlainBytes();
    if (mHandle != nullptr) {
        // Archives are opened again and again for their members: keep their handles.
        if (mBase != 0) {
            // The path is the cache key, so this must come before mPath is cleared. With a base of
            // 0 the data starts at the container's first byte, as in a loose file, and the handle
            // is closed instead.
            cacheHandle(mHandle, mPath);
        } else {
            std::fclose(mHandle);
        }
        mHandle = nullptr;
    }
    if (mWindow != nullptr) {
        ::operator delete[](mWindow, kWindowAlignment);
        mWindow = nullptr;
    }
    mPath[0] = '\0';
    mSize = 0;
    mBase = 0;
    mPosition = 0;
    mWindowStart = 0;
    mWindowLength = 0;
    return 1;
}

int32_t CInStreamFile::openPath(const char* const path, const int32_t mode) {
    return open(nullptr, path, mode);
}

int32_t CInStreamFile::open(const char* const directory, const char* const name, const int32_t mode) {
    // Closing first means that a failed look-up leaves the stream closed rather than on its former
    // file.
    close();
    SFileInfo info;
    combinePath(info.path, directory, name);
    if (getFileInfo(&info) == 0) {
        return 0;
    }
    return openFileInfo(info, mode);
}

int32_t CInStreamFile::openFileInfo(const SFileInfo& info, const int32_t mode) {
    close();
    if (warnSyncDiskAccess != 0) {
        debugPrint("**WARNING** You are hitting the disk syncronously\n");
        debugPrintf("**WARNING** Opening %s\n", info.path);
    }
    // Stream offsets are 32-bit.
    if (info.size < 0 || info.size > INT32_MAX || info.offset < 0) {
        debugPrintf("**WARNING** Cannot read %s: it is too big\n", info.path);
        return 0;
    }
    // A cached handle may stand anywhere in its file; the reads here pass readAt an absolute
    // offset and do not rely on where it was left.
    FILE* handle = takeCachedHandle(info.containerPath);
    if (handle == nullptr) {
        handle = plat::fs::open(info.containerPath, "rb");
    }
    if (handle == nullptr) {
        return 0;
    }
    mHandle = handle;
    mSize = static_cast<int32_t>(info.size);
    mBase = info.offset;
    mPosition = 0;
    // Keeps the container's path, not info.path, since close caches the handle under it and
    // takeCachedHandle looks for it by that name.
    std::snprintf(mPath, sizeof(mPath), "%s", info.containerPath);
    mWindow = static_cast<uint8_t*>(::operator new[](kWindowCapacity, kWindowAlignment, std::nothrow));
    if (mWindow == nullptr) {
        FATAL_ERROR("Out of memory for file buffer");
    }
    mWindowStart = 0;
    mWindowLength = 0;
    // Later tests compare only with 0, so any other mode behaves as binary.
    mBinary = mode;
    return 1;
}

// Loads the container block that holds the position. With mBase 5000 and position 0, aligned is
// 4096 and mWindowStart is -904, so the data's first byte lies at window index 904. The window can
// thus also hold container bytes from before and after the data, and callers must limit themselves
// by mSize.
bool CInStreamFile::fillWindow(const int32_t position) {
    const int64_t aligned = (position + mBase) / kWindowCapacity * kWindowCapacity;
    mWindowStart = aligned - mBase;
    const int64_t got = plat::fs::readAt(mHandle, aligned, mWindow, kWindowCapacity);
    // A failed read leaves an empty window, so the next access tries again; a short read succeeds
    // only if it reaches the position.
    mWindowLength = got > 0 ? static_cast<int32_t>(got) : 0;
    return position - mWindowStart < mWindowLength;
}

// The position must already be checked against mSize, or this could return a byte of whatever
// follows the data in the container. A call may reload the window, after which pointers into it
// refer to other bytes.
int32_t CInStreamFile::byteAt(const int32_t position) {
    int64_t index = position - mWindowStart;
    if (index < 0 || index >= mWindowLength) {
        if (!fillWindow(position)) {
            return kStreamEnd;
        }
        index = position - mWindowStart;
    }
    return mWindow[index];
}

// With no run marked the pointers are null and their difference is 0, so calling this again
// changes nothing.
void CInStreamFile::takePlainBytes() {
    mPosition += static_cast<int32_t>(mPlainNext - mPlainStart);
    mPlainStart = nullptr;
    mPlainNext = nullptr;
    mPlainEnd = nullptr;
}

void CInStreamFile::markPlainBytes() {
    const int64_t index = mPosition - mWindowStart;
    if (mHandle == nullptr || mPosition >= mSize || index < 0 || index >= mWindowLength) {
        return;
    }
    const uint8_t* const start = mWindow + index;
    // The run stops at the data's end even if the window goes on: with mWindowStart -904 and mSize
    // 100 the limit is index 1004.
    const uint8_t* end = mWindow + std::min<int64_t>(mWindowLength, mSize - mWindowStart);
    if (mBinary == 0) {
        // A carriage return as the very next byte gives an empty run, which leaves the folding to
        // readCharSlowly.
        end = findByte(start, end, '\r');
    }
    mPlainStart = start;
    mPlainNext = start;
    mPlainEnd = end;
}

int32_t CInStreamFile::nextChar() {
    // The position must be current before the slow read uses it, and the new run is marked
    // afterwards because that read may have moved the window.
    takePlainBytes();
    const int32_t c = readCharSlowly();
    markPlainBytes();
    return c;
}

int32_t CInStreamFile::readCharSlowly() {
    if (mHandle == nullptr) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    const int32_t c = byteAt(mPosition);
    if (c < 0) {
        return c;
    }
    ++mPosition;
    if (c == '\r' && mBinary == 0) {
        // The size test keeps a carriage return at the very end of the data from being paired with
        // a line feed that belongs to the bytes behind it. When the pair straddles two blocks,
        // byteAt loads the second.
        if (mPosition < mSize && byteAt(mPosition) == '\n') {
            ++mPosition;
        }
        return '\n';
    }
    return c;
}

int32_t CInStreamFile::ungetChar(const int32_t c) {
    takePlainBytes();
    if (c < 0 || c > 255 || mHandle == nullptr || mPosition <= 0) {
        return 0;
    }
    --mPosition;
    // A folded pair is one character but two bytes. After A, CR, LF the position is 3; ungetting
    // the line feed steps to 2, finds LF with CR before it and steps on to 1, so the pair is read
    // again as a whole.
    if (mBinary == 0 && c == '\n' && mPosition > 0 && byteAt(mPosition) == '\n' && byteAt(mPosition - 1) == '\r') {
        --mPosition;
    }
    return 1;
}

int32_t CInStreamFile::peekChar() {
    takePlainBytes();
    if (mHandle == nullptr) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    const int32_t c = byteAt(mPosition);
    return c == '\r' && mBinary == 0 ? '\n' : c;
}

int32_t CInStreamFile::read(void* const buffer, const int32_t n) {
    takePlainBytes();
    if (mHandle == nullptr) {
        return kStreamError;
    }
    if (mPosition >= mSize) {
        return kStreamEnd;
    }
    if (n <= 0) {
        return 0;
    }
    auto* const out = static_cast<uint8_t*>(buffer);
    const int32_t wanted = std::min(n, mSize - mPosition);
    int32_t copied = 0;
    while (copied < wanted) {
        int64_t index = mPosition - mWindowStart;
        const bool inWindow = index >= 0 && index < mWindowLength;
        // Whole blocks the window does not hold go straight to the caller.
        if (!inWindow && wanted - copied >= kWindowCapacity) {
            // The window keeps its old contents. For 10000 bytes from position 100, with mBase 0
            // and the first block loaded, 3996 bytes come from the window and the remaining 6004
            // are asked for here.
            const int64_t got = plat::fs::readAt(mHandle, mBase + mPosition, out + copied,
                                                 static_cast<size_t>(wanted - copied));
            if (got <= 0) {
                break;
            }
            mPosition += static_cast<int32_t>(got);
            copied += static_cast<int32_t>(got);
            continue;
        }
        if (!inWindow) {
            if (!fillWindow(mPosition)) {
                break;
            }
            index = mPosition - mWindowStart;
        }
        const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(wanted - copied, mWindowLength - index));
        std::memcpy(out + copied, mWindow + index, static_cast<size_t>(chunk));
        mPosition += chunk;
        copied += chunk;
    }
    // A failure after some bytes gives the count so far; the error shows only when nothing was
    // copied.
    return copied > 0 ? copied : kStreamError;
}

// The line end is not stored, and characters that do not fit are skipped, not left for the next
// call: with size 4, HELLO and a line feed store HEL, return 3 and advance 6 bytes. An empty line
// returns 0, which differs from the end of the data.
int32_t CInStreamFile::readLine(char* const buffer, const int32_t size) {
    takePlainBytes();
    if (buffer == nullptr || size <= 0) {
        return kStreamError;
    }
    if (mHandle == nullptr) {
        buffer[0] = '\0';
        return kStreamError;
    }
    const int32_t room = size - 1;
    int32_t stored = 0;
    while (mPosition < mSize) {
        int64_t index = mPosition - mWindowStart;
        if (index < 0 || index >= mWindowLength) {
            if (!fillWindow(mPosition)) {
                break;
            }
            index = mPosition - mWindowStart;
        }
        const uint8_t* const start = mWindow + index;
        const uint8_t* const end = start + std::min<int64_t>(mWindowLength - index, mSize - mPosition);
        const uint8_t* const newline = findByte(start, end, '\n');
        // Searching only as far as the line feed makes stop the earlier of the two line ends, or
        // end when this stretch has neither.
        const uint8_t* const stop = findByte(start, newline, '\r');
        const int32_t run = static_cast<int32_t>(stop - start);
        const int32_t kept = std::min(run, room - stored);
        std::memcpy(buffer + stored, start, static_cast<size_t>(kept));
        stored += kept;
        mPosition += run;
        if (stop == end) {
            continue;
        }
        ++mPosition;
        // stop is read before byteAt below can reload the window under it.
        if (*stop == '\n') {
            buffer[stored] = '\0';
            return stored;
        }
        // A carriage return ends the line in text mode (with a line feed after it, both go);
        // binary mode drops it.
        if (mBinary == 0) {
            if (mPosition < mSize && byteAt(mPosition) == '\n') {
                ++mPosition;
            }
            buffer[stored] = '\0';
            return stored;
        }
    }
    buffer[stored] = '\0';
    return stored > 0 ? stored : kStreamEnd;
}

int32_t CInStreamFile::seek(const int32_t offset, const int32_t whence) {
    takePlainBytes();
    if (mHandle == nullptr) {
        return 0;
    }
    const int64_t target = seekTarget(offset, whence, mPosition, mSize);
    // The end itself is a valid target. The window stays as it is, and the next read reloads it if
    // the new position lies outside.
    if (target < 0 || target > mSize) {
        return 0;
    }
    mPosition = static_cast<int32_t>(target);
    return 1;
}

int32_t CInStreamFile::tell() {
    takePlainBytes();
    return mHandle != nullptr ? mPosition : -1;
}

int32_t CInStreamFile::isOpen() {
    return mHandle != nullptr ? 1 : 0;
}

int32_t CInStreamFile::eof() {
    takePlainBytes();
    if (mHandle == nullptr) {
        return -1;
    }
    return mPosition >= mSize ? 1 : 0;
}

// The offset counts from the start of the data, not from the position, and a carriage return is
// not folded even in text mode.
int32_t CInStreamFile::peekAt(const int32_t offset) {
    takePlainBytes();
    if (mHandle == nullptr) {
        return kStreamError;
    }
    if (offset < 0 || offset >= mSize) {
        return kStreamEnd;
    }
    return byteAt(offset);
}
