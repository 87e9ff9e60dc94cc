#pragma once
#include <cstdint>

class CInStream;
class CLipSyncData;

// One lip-sync track: 4-bit mouth shapes, 30 a second, two to a byte (the low nibble first).
class CLipSyncData {
public:
    int32_t size = 0;
    uint8_t* data = nullptr;

    CLipSyncData() = default;
    ~CLipSyncData();
    CLipSyncData(const CLipSyncData&) = delete;
    CLipSyncData& operator=(const CLipSyncData&) = delete;

    // Allocates size bytes into data; running out of memory is fatal.
    void allocMemory();
    void freeMemory();
    // Reads the int32 size and that many bytes; a negative or implausible size or a short read is fatal.
    void loadStream(CInStream& in);
    // The ".lip" file of the sound's base name in "sound"; without one the track stays empty.
    void load(const char* soundName);
    // The mouth shape (0..15) at the time into the line; 0 before the start and past the end.
    int32_t getMouthValue(float seconds) const;
};

constexpr int32_t kLipSyncCacheSize = 300;
// A cached track's base name, terminator included; longer base names are refused.
constexpr int32_t kLipSyncNameSize = 48;
// Tracks above this many bytes (more than 70 hours of speech) are taken for damaged data.
constexpr int32_t kLipSyncMaxBytes = 1 << 22;

// The cached track of the sound (directory, extension and letter case ignored), loading it when
// absent and the flag is set; null when there is none.
CLipSyncData* getLipSyncData(const char* soundName, int32_t loadFlag);
// Tracks in the cache.
int32_t getLipSyncCacheCount();

// Package chunks "_lip": a track for the cache unless one of the name is held already.
int packageHandler__lip(uint32_t tag, const char* name, CInStream* stream);

// Releases every cached lip-sync track.
void resetLipSyncCache();

// Seconds added to a voice's playback position for its lip sync, so the mouth leads the sound
// a little.
extern float gLipSyncLead;
