#pragma once
#include <cstdint>

class CBraskActor;
class CInStream;
struct SCharacterControls;

constexpr int32_t kVcrVersion = 1;
constexpr int32_t kVcrFrameSize = 24;
constexpr int32_t kVcrCacheSize = 32;
constexpr int32_t kVcrNameSize = 64;

// One recorded frame; the turn, look and strafe words are copied to the controls bit for bit.
struct SVcrFrame {
    float duration;
    float forward;
    uint32_t turn;
    uint32_t look;
    uint32_t strafe;
    uint32_t buttons;  // bit i: game button i pressed
};

struct SVcrCacheEntry {
    char name[kVcrNameSize];
    int32_t frameCount;
    SVcrFrame* frames;
};

// Plays recorded controller input into one character's control block.
class CVcr {
public:
    enum EState : int32_t { kIdle = 0, kPlaying = 1, kFinished = 2 };

    CBraskActor* drivenActor = nullptr;
    int32_t state = kIdle;
    int32_t frameCount = 0;
    SVcrFrame* frames = nullptr;
    uint8_t ownsFrames = 0;
    int32_t frameIndex = 0;
    float frameTime = 0.0f;

    CVcr() = default;
    ~CVcr();
    CVcr(const CVcr&) = delete;
    CVcr& operator=(const CVcr&) = delete;

    // Each stops playback and empties the cache.
    void init();
    void kill();
    void resetCache();
    // Loads "data/<name>" into the cache unless it is there already (any letter case).
    void cache(const char* name);
    void play(const char* name);
    void stop();
    // True while it wrote a frame into the controls; false when idle or finished.
    bool update(SCharacterControls* controls, float dt);
    // Reads a recording into the next cache entry; its index.
    int32_t load(const char* name, CInStream* in);
    int32_t findInCache(const char* name) const;
    void rewind();
};

extern CVcr gVcr;

// The cache, for inspection.
int32_t vcrCacheCount();
const SVcrCacheEntry& vcrCacheEntry(int32_t index);
