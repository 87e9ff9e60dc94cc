// Lip-sync tracks: loading them, caching them by name and reading the mouth value at a time.
#include "core/anim/lipsync.h"

#include "support/CInStreamFile.h"
#include "support/binaryRead.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <strings.h>

#include <cstring>
#include <new>

namespace {

// Caches lip-sync tracks in a fixed array, keyed by the sound's name without directory or
// extension. getLipSyncData and the package handler load into the first free entry and record the
// name and raise the count only once data is there, so a missing file leaves the entry free for
// the next attempt. Callers get pointers straight into the array, which stay valid but lose their
// data when resetLipSyncCache runs. getMouthValue then reads one packed value for a given time.
struct SLipSyncCache {
    CLipSyncData entries[kLipSyncCacheSize];
    char names[kLipSyncCacheSize][kLipSyncNameSize] = {};
    int32_t count = 0;
};

SLipSyncCache gLipSyncCache;

// The name without directory and extension; false (with a debug line) when it does not fit a slot.
bool lipSyncBaseName(const char* const soundName, char (&base)[kLipSyncNameSize]) {
    char name[kMaxPath];
    // The whole path is measured, since no part split from it can then overflow the buffer.
    if (std::strlen(soundName) >= sizeof name) {
        debugPrint("LIP: Sound name too long for the cache\n");
        return false;
    }
    splitPath(soundName, nullptr, nullptr, name, nullptr);
    if (std::strlen(name) >= sizeof base) {
        debugPrintf("LIP: Name too long for the cache: '%s'\n", name);
        return false;
    }
    std::memcpy(base, name, std::strlen(name) + 1);
    return true;
}

int32_t findCachedTrack(const char* const base) {
    for (int32_t i = 0; i < gLipSyncCache.count; ++i) {
        if (strcasecmp(gLipSyncCache.names[i], base) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

CLipSyncData::~CLipSyncData() {
    freeMemory();
}

// Uses size, so set that first. A size of 0 still yields a non-null pointer, which lets an empty
// track count as loaded.
void CLipSyncData::allocMemory() {
    delete[] data;
    data = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    if (data == nullptr) {
        FATAL_ERROR("CLipSyncData::allocMemory - Out of it");
    }
}

// Leaves size alone, so callers that need it cleared do that themselves.
void CLipSyncData::freeMemory() {
    delete[] data;
    data = nullptr;
}

// The stream holds a 32-bit length followed by that many bytes. The length is checked before it is
// used to allocate, and a short read is fatal.
void CLipSyncData::loadStream(CInStream& in) {
    freeMemory();
    int32_t length = 0;
    if (!readInt32(in, length) || length < 0 || length > kLipSyncMaxBytes) {
        size = 0;
        FATAL_ERROR("CLipSyncData::loadStream - corrupt lip sync data");
    }
    size = length;
    allocMemory();
    if (!readBytes(in, data, size)) {
        FATAL_ERROR("CLipSyncData::loadStream - corrupt lip sync data");
    }
}

// A missing file is no error: data stays null and size 0, which is how the caller tells. A file
// that opens but is corrupt is fatal.
void CLipSyncData::load(const char* const soundName) {
    freeMemory();
    size = 0;
    char name[kMaxPath];
    char file[kMaxPath];
    // A name with no room for its extension names no file.
    if (std::strlen(soundName) >= sizeof name) {
        return;
    }
    splitPath(soundName, nullptr, nullptr, name, nullptr);
    // Four characters for the extension, with >= keeping room for the terminator.
    if (std::strlen(name) + 4 >= sizeof file) {
        return;
    }
    makePath(file, nullptr, nullptr, name, ".lip");
    CInStreamFile in;
    if (in.open("sound", file, 1) == 0) {
        return;
    }
    loadStream(in);
    in.close();
}

int32_t CLipSyncData::getMouthValue(const float seconds) const {
    // Also refuses NaN and times too large to count in values.
    if (!(seconds > 0.0f) || !(seconds < 1.0e8f)) {
        return 0;
    }
    // 64 bits because the largest accepted time gives about 3e9 values, more than an int32_t
    // holds.
    const int64_t n = static_cast<int64_t>(seconds * 30.0f);
    const int64_t index = n / 2;
    if (data == nullptr || index >= size) {
        return 0;
    }
    return (n & 1) == 0 ? data[index] & 0x0F : data[index] >> 4;
}

// With loadFlag 0 this is a pure lookup that never touches storage. Otherwise a miss reads the
// file, and a full cache is fatal. Null means that the name does not fit, the track is not cached
// or there is no file.
CLipSyncData* getLipSyncData(const char* const soundName, const int32_t loadFlag) {
    char base[kLipSyncNameSize];
    if (!lipSyncBaseName(soundName, base)) {
        return nullptr;
    }
    const int32_t found = findCachedTrack(base);
    if (found >= 0) {
        return &gLipSyncCache.entries[found];
    }
    if (loadFlag == 0) {
        return nullptr;
    }
    if (gLipSyncCache.count > kLipSyncCacheSize - 1) {
        FATAL_ERROR("Lip sync cache is full loading %s", base);
    }
    CLipSyncData& entry = gLipSyncCache.entries[gLipSyncCache.count];
    entry.load(base);
    // The name is not recorded, so a later request tries the file again.
    if (entry.data == nullptr) {
        return nullptr;
    }
    std::memcpy(gLipSyncCache.names[gLipSyncCache.count], base, sizeof base);
    ++gLipSyncCache.count;
    debugPrintf("LIP: Loaded data for '%s'\n", base);
    return &entry;
}

int32_t getLipSyncCacheCount() {
    return gLipSyncCache.count;
}

// Returns 0 on every path, so the result does not tell whether a track was added. A name already
// cached keeps its track and the stream is left unread.
int packageHandler__lip(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    char base[kLipSyncNameSize];
    if (!lipSyncBaseName(name, base) || findCachedTrack(base) >= 0) {
        return 0;
    }
    if (gLipSyncCache.count >= kLipSyncCacheSize) {
        FATAL_ERROR("Lip sync cache is full loading %s from package", name);
    }
    CLipSyncData& entry = gLipSyncCache.entries[gLipSyncCache.count];
    entry.loadStream(*stream);
    if (entry.data != nullptr) {
        std::memcpy(gLipSyncCache.names[gLipSyncCache.count], base, sizeof base);
        ++gLipSyncCache.count;
    }
    return 0;
}

void resetLipSyncCache() {
    debugPrint("LIP: Resetting cache\n");
    // Clears all entries, not just those counted. A pointer still held by a caller then reads as
    // an empty track, for which getMouthValue returns 0.
    for (int32_t i = 0; i < kLipSyncCacheSize; ++i) {
        gLipSyncCache.entries[i].freeMemory();
        gLipSyncCache.entries[i].size = 0;
        gLipSyncCache.names[i][0] = '\0';
    }
    gLipSyncCache.count = 0;
}

float gLipSyncLead = 0.1f;
