// The VCR: recorded input played back, with its cache of recordings.
#include "core/world/vcr.h"

#include "core/characters/character.h"
#include "support/CInStream.h"
#include "support/CInStreamFile.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// Plays recorded input back into a character's controls, from a fixed-size cache of recordings
// keyed by name. cache() loads a recording ahead of time, and play() looks it up, loading it on a
// miss, then points the player at the cached frames without copying them. update() then advances
// through those frames by elapsed time and writes the current one to the controls until the
// recording runs out. The cache is file-level state that owns the frame arrays, so playback has to
// stop before it is emptied.
CVcr gVcr;

namespace {

int32_t gCacheCount = 0;
// Entries 0 to gCacheCount - 1 are filled, with no gaps; each owns its frames array until
// freeCache().
SVcrCacheEntry gCacheEntries[kVcrCacheSize] = {};

// Builds the word from its lowest byte up, so the result doesn't depend on the host's byte order:
// 01 02 00 00 gives 513. Each byte is widened before its shift, because a byte of 0x80 or more
// shifted by 24 would not fit a signed int.
uint32_t wordAt(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

float floatAt(const uint8_t* p) {
    const uint32_t word = wordAt(p);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

bool readWord(CInStream* in, int32_t* out) {
    uint8_t bytes[4];
    if (in->read(bytes, 4) != 4) {
        return false;
    }
    *out = static_cast<int32_t>(wordAt(bytes));
    return true;
}

// Bytes left in the stream, or -1 when it cannot seek.
int64_t bytesLeft(CInStream* in) {
    // The position is put back after measuring, so the caller's next read carries on where it was:
    // at 8 in a stream of 248, the result is 240 and the position is 8 again.
    const int32_t here = in->tell();
    if (here < 0 || in->seek(0, 2) != 1) {
        return -1;
    }
    const int32_t end = in->tell();
    in->seek(here, 0);
    return end < here ? -1 : static_cast<int64_t>(end) - here;
}

void freeCache() {
    for (int32_t i = 0; i < gCacheCount; ++i) {
        delete[] gCacheEntries[i].frames;
        gCacheEntries[i] = SVcrCacheEntry{};
    }
    gCacheCount = 0;
}

void loadFromData(CVcr& player, const char* name) {
    CInStreamFile in;
    if (in.open("data", name, 1) == 0) {
        FATAL_ERROR("Can't open %s", name);
    }
    player.load(name, &in);
    in.close();
}

}  // namespace

int32_t vcrCacheCount() {
    return gCacheCount;
}

// The index must be below vcrCacheCount(); it is not checked here. The entry is blanked by the
// next resetCache().
const SVcrCacheEntry& vcrCacheEntry(const int32_t index) {
    return gCacheEntries[index];
}

CVcr::~CVcr() {
    stop();
    freeCache();
}

void CVcr::init() {
    resetCache();
}

void CVcr::kill() {
    resetCache();
}

void CVcr::resetCache() {
    debugPrint("VCR: resetCache\n");
    // Must come before freeCache(): a recording being played borrows its frames from the cache,
    // and update() would otherwise read freed memory.
    stop();
    freeCache();
}

// Names match without regard to case, and the first match wins.
int32_t CVcr::findInCache(const char* const name) const {
    for (int32_t i = 0; i < gCacheCount; ++i) {
        if (strcasecmp(gCacheEntries[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

void CVcr::cache(const char* const name) {
    if (findInCache(name) >= 0) {
        return;
    }
    debugPrintf("VCR: cache(%s)\n", name);
    loadFromData(*this, name);
}

void CVcr::play(const char* const name) {
    debugPrintf("VCR: prepareing to play '%s'\n", name);
    // This also clears drivenActor, so an actor set before play() is lost.
    stop();
    int32_t index = findInCache(name);
    if (index < 0) {
        debugPrintf("VCR: **WARNING** cache miss on VCR file '%s'.\n", name);
        debugPrintf("VCR:             Please call cacheVcrFile(%s) in the initSection of the script\n", name);
        loadFromData(*this, name);
        index = findInCache(name);
    }
    frames = gCacheEntries[index].frames;
    frameCount = gCacheEntries[index].frameCount;
    state = kPlaying;
    frameIndex = 0;
    frameTime = 0.0f;
    // The frames belong to the cache, so stop() must drop the pointer without deleting it.
    ownsFrames = 0;
}

void CVcr::stop() {
    if (ownsFrames != 0) {
        delete[] frames;
    }
    ownsFrames = 0;
    state = kIdle;
    frameCount = 0;
    frames = nullptr;
    frameIndex = 0;
    frameTime = 0.0f;
    drivenActor = nullptr;
}

// Leaves state alone: a recording that has finished stays finished, and update() keeps returning
// false.
void CVcr::rewind() {
    frameIndex = 0;
    frameTime = 0.0f;
}

bool CVcr::update(SCharacterControls* const controls, const float dt) {
    if (state != kPlaying) {
        return false;
    }
    // Taken before the frame advances, so the button helper can compare the frame this update
    // began in with the one it ends in.
    const uint32_t previous = frameIndex < frameCount ? frames[frameIndex].buttons : 0;
    frameTime += dt;
    for (;;) {
        // The last frame only ends the one before it.
        if (frameIndex >= frameCount - 1) {
            // An empty or one-frame recording ends here on its first update, with the controls
            // left untouched.
            state = kFinished;
            return false;
        }
        const SVcrFrame& frame = frames[frameIndex];
        if (frameTime < frame.duration) {
            controls->forward = frame.forward;
            // These three are held as raw words and copied bit for bit; an assignment could
            // convert the number instead.
            std::memcpy(&controls->strafe, &frame.strafe, sizeof frame.strafe);
            std::memcpy(&controls->turn, &frame.turn, sizeof frame.turn);
            std::memcpy(&controls->look, &frame.look, sizeof frame.look);
            for (int32_t b = 0; b < kGameButtons; ++b) {
                buttonStateUpdate(controls->buttons[b], ((frame.buttons >> b) & 1) != 0, ((previous >> b) & 1) != 0,
                                  dt);
            }
            return true;
        }
        // Time left over carries into the next frame: with durations of 0.1, a frameTime of 0.13
        // becomes 0.03 in the next frame. A long dt can pass several frames, and only the one it
        // lands in reaches the controls.
        frameTime -= frame.duration;
        ++frameIndex;
    }
}

// Reads a version word, a frame count and then the frames, and returns the new entry's index. It
// doesn't look for an existing entry of the same name; cache() and play() do that first.
int32_t CVcr::load(const char* const name, CInStream* const in) {
    if (gCacheCount >= kVcrCacheSize) {
        FATAL_ERROR("CVcr::load - cache full");
    }
    // The name is the cache's look-up key: a cut one would match the wrong recording.
    if (std::strlen(name) >= kVcrNameSize) {
        FATAL_ERROR("%s: name too long", name);
    }
    SVcrCacheEntry& entry = gCacheEntries[gCacheCount];
    int32_t version = 0;
    if (!readWord(in, &version)) {
        FATAL_ERROR("%s is corrupt", name);
    }
    if (version != kVcrVersion) {
        FATAL_ERROR("%s is version %d - must be version %d", name, version, kVcrVersion);
    }
    int32_t count = 0;
    if (!readWord(in, &count) || count < 0) {
        FATAL_ERROR("%s is corrupt", name);
    }
    // The count comes from the file: no more frames than the bytes that follow can hold.
    const int64_t left = bytesLeft(in);
    // A stream that can't seek skips this test and relies on the short-read check below.
    if (left >= 0 && static_cast<int64_t>(count) > left / kVcrFrameSize) {
        FATAL_ERROR("%s is corrupt", name);
    }
    const int64_t byteCount = static_cast<int64_t>(count) * kVcrFrameSize;
    if (byteCount > INT32_MAX) {
        FATAL_ERROR("%s is corrupt", name);
    }
    uint8_t* const bytes = new (std::nothrow) uint8_t[static_cast<size_t>(byteCount) + 1];
    SVcrFrame* const loaded = new (std::nothrow) SVcrFrame[static_cast<size_t>(count) + 1];
    if (bytes == nullptr || loaded == nullptr) {
        delete[] bytes;
        delete[] loaded;
        FATAL_ERROR("Out of memory loading %s", name);
    }
    const int32_t got = count == 0 ? 0 : in->read(bytes, static_cast<int32_t>(byteCount));
    if (got != static_cast<int32_t>(byteCount)) {
        delete[] bytes;
        delete[] loaded;
        FATAL_ERROR("%s is corrupt", name);
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + static_cast<size_t>(i) * kVcrFrameSize;
        loaded[i] = SVcrFrame{floatAt(p), floatAt(p + 4), wordAt(p + 8), wordAt(p + 12), wordAt(p + 16), wordAt(p + 20)};
    }
    delete[] bytes;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.frameCount = count;
    entry.frames = loaded;
    // The count goes up only once the entry is complete, so a load that fails earlier adds nothing
    // to the cache.
    return gCacheCount++;
}
