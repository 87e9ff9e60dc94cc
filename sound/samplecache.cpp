// The 256-entry sample cache, the sample tables and the 'smpl' package chunks.
#include "sound/sndmain.h"

#include "support/CInStreamFile.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An empty info.name marks a free slot, and the finders and the allocator rest on that. Several
// entries may carry the same name, because startSfx gives a streaming sample a fresh entry per
// start, so code that must reach them scans the whole array.
SfxSample gSamples[kNumSampleEntries];
int32_t gCursor = 0;
// Counts uses, not time. An entry's age is this value minus its lastUse, and unsigned arithmetic
// keeps the difference right across a wrap: clock 2 against stamp 0xFFFFFFFE gives 4.
uint32_t gUseClock = 0;
int32_t gBudget = 0x400000;
int32_t gSecondBytes = 0x200000;
// Kept sorted by compareSampleNames, which the binary search needs. Loading or clearing a table
// moves or drops the elements, so a pointer from findSampleTableEntry must not be kept across
// either.
std::vector<SampleTableEntry> gTable;

// Automatic eviction passes over an entry that is locked, in use by a sound, or static
// (cacheControl 1). unloadSample and resetSampleCache do not ask this, so they can drop static
// entries.
bool isProtected(const SfxSample& s) {
    return s.lockedLength != 0 || s.useCount != 0 || s.info.cacheControl == 1;
}

// The name cut at its first '.'; false (reported) when it does not fit or is unsafe.
bool cutName(const char* name, char* out) {
    size_t n = 0;
    while (name[n] != '\0' && name[n] != '.') {
        ++n;
    }
    if (n >= static_cast<size_t>(kSampleNameSize)) {
        soundError("Sample name too long: '%.63s...'", name);
        return false;
    }
    std::memcpy(out, name, n);
    out[n] = '\0';
    return isValidSampleName(out);
}

SfxSample* findEntry(const char* name) {
    for (SfxSample& s : gSamples) {
        if (s.info.name[0] != '\0' && compareSampleNames(s.info.name, name) == 0) {
            return &s;
        }
    }
    return nullptr;
}

// Describes the buffer as holding the whole sample: both positions stand at the end and no slot
// owns the filling. startSfx uses streamMode 1 for a full-length buffer still to be filled and 2
// for a continuous stream.
void setResident(SfxSample& entry) {
    entry.streamMode = 0;
    entry.streamOwner = -1;
    entry.lastPlayPos = 0;
    entry.bufferedFrames = 0;
    entry.bufferLength = entry.readPos = entry.writePos = entry.info.length;
}

// Allocates and fills a resident entry from a stream at its data; false after a report.
bool fillResident(SfxSample& entry, CInStream& stream) {
    if (entry.info.length <= 0) {
        soundError("Can't cache '%s' - empty sample", entry.info.name);
        return false;
    }
    setResident(entry);
    if (!allocateHwSample(entry)) {
        return false;
    }
    return loadSampleData(entry, stream) != 0;
}

}  // namespace

SfxSample* sampleEntry(const int32_t index) {
    return &gSamples[index];
}

// Folds ASCII A-Z alone and also defines the order of the sample table, so a change here must suit
// both the sort and the search. 'Door' equals 'door'; 'door' sorts before 'door2', since its
// terminator 0 is less than '2'.
int32_t compareSampleNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        ca = ca >= 'A' && ca <= 'Z' ? static_cast<unsigned char>(ca + 32) : ca;
        cb = cb >= 'A' && cb <= 'Z' ? static_cast<unsigned char>(cb + 32) : cb;
        if (ca != cb || ca == 0) {
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
        }
    }
}

void stampSample(SfxSample& sample) {
    sample.lastUse = ++gUseClock;
}

// Takes a free slot if there is one, else evicts the unprotected entry unused for longest. The
// slot is not marked as taken here: it becomes so when the caller stores a name in it, so the
// caller should hold the sound lock until then. Null means that every entry is protected.
SfxSample* allocSampleSlot() {
    SSoundLockHold hold;
    for (int32_t k = 1; k <= kNumSampleEntries; ++k) {
        const int32_t i = (gCursor + k) % kNumSampleEntries;
        if (gSamples[i].info.name[0] == '\0') {
            gCursor = i;
            gSamples[i].freeMemory();
            return &gSamples[i];
        }
    }
    SfxSample* best = nullptr;
    uint32_t bestAge = 0;
    for (SfxSample& s : gSamples) {
        const uint32_t age = gUseClock - s.lastUse;
        if (!isProtected(s) && (best == nullptr || age > bestAge)) {
            best = &s;
            bestAge = age;
        }
    }
    if (best == nullptr) {
        soundError("allocSampleSlot failed - all slots taken?!?");
        return nullptr;
    }
    best->freeMemory();
    return best;
}

// Frees evictable buffers until bytesToAdd fits the budget. With a budget of 4194304, 3500000
// bytes held and 1000000 wanted, the sum of 4500000 is too much; ejecting a buffer of 400000
// brings it to 4100000, and the loop ends. Returns 0 when nothing evictable is left, though
// buffers may have been ejected by then.
int32_t ensureSampleMemory(const int32_t bytesToAdd) {
    SSoundLockHold hold;
    int64_t sum = 0;
    for (const SfxSample& s : gSamples) {
        if (s.info.data != nullptr) {
            sum += s.bufferBytes;
        }
    }
    while (gBudget < bytesToAdd + sum) {
        SfxSample* victim = nullptr;
        for (int32_t k = 1; k <= kNumSampleEntries && victim == nullptr; ++k) {
            // Goes round from the cursor rather than by age, unlike allocSampleSlot. An entry
            // without bytes is passed over, since ejecting it would not lower the sum.
            SfxSample& s = gSamples[(gCursor + k) % kNumSampleEntries];
            if (s.info.data != nullptr && s.bufferBytes >= 1 && s.bufferLength >= 1 && !isProtected(s)) {
                victim = &s;
            }
        }
        if (victim == nullptr) {
            return 0;
        }
        soundLog("SOUND: Ejecting '%s' from the cache\n", victim->info.name);
        sum -= victim->bufferBytes;
        victim->freeMemory();
    }
    return 1;
}

void setSampleMemoryBudget(const int32_t secondBytes, const int32_t budgetBytes) {
    gSecondBytes = secondBytes;
    gBudget = budgetBytes;
    ensureSampleMemory(0);
}

// Loads a sample ahead of play: its description comes from the table or from the .sfx options, a
// slot is claimed, and the data is read into a full-length buffer. A sample already cached counts
// as success, and mode is then not looked at. With mode 2 a fresh entry becomes static.
int32_t touchSample(const char* const name, const int32_t mode) {
    SSoundLockHold hold;
    SampleInfo info;
    char cut[kSampleNameSize];
    if (!cutName(name, cut)) {
        return 0;
    }
    std::memcpy(info.name, cut, sizeof(cut));
    if (findEntry(cut) != nullptr) {
        return 1;
    }
    const SampleTableEntry* const found = findSampleTableEntry(cut);
    if (found != nullptr) {
        unpackSampleTableEntry(*found, info);
    } else {
        if (!gTable.empty()) {
            soundError("'%s' not found in the sample table - fetching info from disk.", cut);
        }
        char message[400];
        if (!readSfxFile(info, message, sizeof(message))) {
            soundError("touchSample - Error with %s.SFX file:\n\t%s", cut, message);
            return 0;
        }
    }
    // Refused before a slot is claimed, so that no other sample is evicted for it. startSfx would
    // not use such an entry anyway, as it passes over cacheControl 2.
    if (info.cacheControl == 2) {
        soundError("Ignoring request to cache a streaming sample '%s'\n", name);
        return 0;
    }
    SfxSample* const entry = allocSampleSlot();
    if (entry == nullptr) {
        soundError("All sound slots are in use during %s load", cut);
        return 0;
    }
    // Storing the description puts a name on the slot and so marks it as taken. From here on a
    // failure must end in freeMemory.
    entry->info = info;
    CInStreamFile file;
    bool ok = loadSampleFile(*entry, file) != 0;
    if (ok && mode == 2) {
        entry->info.cacheControl = 1;
    }
    if (ok) {
        // Everything the file says is in place before the buffer is sized.
        ok = entry->info.dataOffset >= 0 && file.seek(entry->info.dataOffset, 0) == 1;
        if (!ok) {
            soundError("Error reading file data for %s", entry->info.name);
        }
    }
    ok = ok && fillResident(*entry, file);
    file.close();
    if (!ok) {
        entry->freeMemory();
        return 0;
    }
    soundLog("SOUND: Cached sample %s (%d bytes)\n", entry->info.name, entry->bufferBytes);
    return 1;
}

// The name in info is the key and is cut in place at its last '.', where cutName cuts at the
// first: 'a.b.wav' becomes 'a.b'. Sources are tried in order: the cache, then the disk if no table
// is loaded, else the table alone. No cache slot is taken.
int32_t getSampleInfo(SampleInfo* const info) {
    SSoundLockHold hold;
    char* const dot = std::strrchr(info->name, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    if (!isValidSampleName(info->name)) {
        return 0;
    }
    if (const SfxSample* const cached = findEntry(info->name)) {
        *info = cached->info;
        return 1;
    }
    if (gTable.empty()) {
        // Read under the lock, on a temporary entry that no slot or stream can see.
        char message[400];
        if (!readSfxFile(*info, message, sizeof(message))) {
            soundError("Can't get options for '%s'.  %s.", info->name, message);
            return 0;
        }
        // loadSampleFile may attach a decoder to the entry, so it is destroyed before this one
        // goes out of scope. On failure info keeps what the .sfx options gave.
        SfxSample temporary;
        temporary.info = *info;
        CInStreamFile file;
        const int32_t loaded = loadSampleFile(temporary, file);
        file.close();
        destroySampleDecoder(temporary);
        if (loaded) {
            *info = temporary.info;
        }
        return loaded;
    }
    const SampleTableEntry* const found = findSampleTableEntry(info->name);
    if (found == nullptr) {
        soundError("'%s' not found in the sample table.", info->name);
        return 0;
    }
    unpackSampleTableEntry(*found, *info);
    return 1;
}

// The name is compared as given, so it must come without an extension. The sound lock is released
// on return; afterwards lockedLength is what bars a second lock and eviction.
uint8_t* lockSample(const char* const name, const int32_t firstFrame, const int32_t frames) {
    SSoundLockHold hold;
    SfxSample* const entry = findEntry(name);
    if (entry == nullptr) {
        soundError("lockSample(%s) - sample not in the cache", name);
        return nullptr;
    }
    if (entry->lockedLength != 0) {
        soundError("lockSample(%s) - already locked", name);
        return nullptr;
    }
    return entry->lock(firstFrame, frames);
}

void unlockSample(const char* const name) {
    SSoundLockHold hold;
    SfxSample* const entry = findEntry(name);
    if (entry != nullptr && entry->unlockState != 0) {
        entry->unlock();
    }
}

void killSampleSounds(const char* const name) {
    SSoundLockHold hold;
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        SfxSlot* const slot = sfxSlot(i);
        if (slot->sample != nullptr && compareSampleNames(slot->sample->info.name, name) == 0) {
            slot->kill();
        }
    }
}

// Without killSounds an entry in use stays, since a slot still points at it. The scan goes on past
// the first match because streaming can leave several entries under one name. Static entries are
// freed as well.
void unloadSample(const char* const name, const int32_t killSounds) {
    SSoundLockHold hold;
    if (killSounds) {
        killSampleSounds(name);
    }
    for (SfxSample& s : gSamples) {
        if (s.info.name[0] != '\0' && s.useCount == 0 && compareSampleNames(s.info.name, name) == 0) {
            s.freeMemory();
        }
    }
}

void resetSampleCache() {
    soundLog("SOUND: Resetting sample cache...\n");
    {
        SSoundLockHold hold;
        // The sounds go first, because their slots point at the entries freed next. The lock spans
        // both steps, so no new sound can start in between.
        killAllSfx();
        for (SfxSample& s : gSamples) {
            s.freeMemory();
        }
    }
    soundLog("SOUND: Sample cache reset OK\n");
}

// Null outputs are skipped. An entry counts once it has a buffer length, so a named slot without
// one is reported as free. A locked or static entry that no sound holds counts as idle.
void getSampleCacheStats(int32_t* inUse, int32_t* inUseBytes, int32_t* idle, int32_t* idleBytes,
                         int32_t* freeEntries, int32_t* budgetLeft) {
    SSoundLockHold hold;
    int32_t counts[2] = {0, 0};
    int64_t bytes[2] = {0, 0};
    for (const SfxSample& s : gSamples) {
        if (s.bufferLength >= 1) {
            const int32_t k = s.useCount != 0 ? 0 : 1;
            ++counts[k];
            bytes[k] += s.bufferBytes;
        }
    }
    const int64_t left = gBudget - bytes[0] - bytes[1];
    if (inUse) *inUse = counts[0];
    if (inUseBytes) *inUseBytes = static_cast<int32_t>(std::min<int64_t>(bytes[0], INT_MAX));
    if (idle) *idle = counts[1];
    if (idleBytes) *idleBytes = static_cast<int32_t>(std::min<int64_t>(bytes[1], INT_MAX));
    if (freeEntries) *freeEntries = kNumSampleEntries - counts[0] - counts[1];
    if (budgetLeft) *budgetLeft = left < 0 ? 0 : static_cast<int32_t>(left);
}

void reportSampleCache(COutStream& out) {
    SSoundLockHold hold;
    out.printf("*** Sample cache memory report ***\n");
    out.printf("\n");
    int32_t listed = 0;
    double total = 0.0;
    for (const SfxSample& s : gSamples) {
        if (s.info.name[0] == '\0') {
            continue;
        }
        const double bytes = sampleFramesToBytes(s.info, s.bufferLength, 1);
        out.printf("%-32sType:%d  Stream:%d  Cache:%d  Hz:%d  Length:%5.1fk  MemSize:%5.1fk\n", s.info.name,
                   s.info.type, s.streamMode, s.info.cacheControl, s.info.rate, s.info.length / 1024.0, bytes / 1024.0);
        ++listed;
        total += bytes;
    }
    out.printf("\nTotal: %d samples, %1.fk\n", listed, total / 1024.0);
}

// ---- sample tables ----

void packSampleTableEntry(SampleTableEntry& e, const SampleInfo& info) {
    std::memcpy(e.name, info.name, sizeof(e.name));
    e.name[kSampleNameSize - 1] = '\0';
    e.length = info.length;
    e.dataOffset = info.dataOffset;
    e.refDist = info.refDist;
    e.minDist = info.minDist;
    e.maxDist = info.maxDist;
    e.priority = info.priority;
    e.rate = static_cast<uint16_t>(info.rate);
    e.type = static_cast<uint8_t>(info.type);
    e.bits = static_cast<uint8_t>(info.bits);
    e.channels = static_cast<uint8_t>(info.channels);
    e.cacheControl = static_cast<uint8_t>(info.cacheControl);
    // Kind 0 is no loop, 1 a loop over the whole sample, 2 a partial or multiple one. For a length
    // of 1000, start 0 and end 1000 give 1, end 500 gives 2, and start -1 with end 1000 gives 0. A
    // negative end does not count as partial.
    if (info.numLoopRegions > 1 || (info.loopEnd[0] >= 0 && info.loopEnd[0] < info.length) ||
        info.loopStart[0] > 0) {
        e.loopKind = 2;
    } else {
        e.loopKind = info.loopStart[0] == 0 ? 1 : 0;
    }
}

// Kinds 1 and 2 both come back as one loop over the whole sample, since the entry does not store
// the region bounds.
void unpackSampleTableEntry(const SampleTableEntry& e, SampleInfo& info) {
    std::memcpy(info.name, e.name, sizeof(info.name));
    info.length = e.length;
    info.dataOffset = e.dataOffset;
    info.refDist = e.refDist;
    info.minDist = e.minDist;
    info.maxDist = e.maxDist;
    info.priority = e.priority;
    info.rate = e.rate;
    info.type = e.type;
    info.bits = e.bits;
    info.channels = e.channels;
    info.cacheControl = e.cacheControl;
    info.numLoopRegions = 1;
    info.loopEnd[0] = e.length;
    info.loopStart[0] = e.loopKind != 0 ? 0 : -1;
}

void clearSampleTables() {
    gTable.clear();
    gTable.shrink_to_fit();
}

int32_t getSampleTableCount() {
    return static_cast<int32_t>(gTable.size());
}

const char* getSampleTableName(const int32_t index) {
    return gTable[static_cast<size_t>(index)].name;
}

const char* getSampleTableEntryName(const SampleTableEntry* const entry) {
    return entry->name;
}

// Binary search with inclusive bounds. In a table of bark, door and wind, 'wind' is compared with
// door first (low 0, high 2, middle 1), then low becomes 2 and it is found. For an empty table
// high starts at -1 and the result is null.
const SampleTableEntry* findSampleTableEntry(const char* const name) {
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(gTable.size()) - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t c = compareSampleNames(name, gTable[static_cast<size_t>(middle)].name);
        if (c < 0) {
            high = middle - 1;
        } else if (c > 0) {
            low = middle + 1;
        } else {
            return &gTable[static_cast<size_t>(middle)];
        }
    }
    return nullptr;
}

// Adds to the table instead of replacing it. New entries collect in a local vector and join gTable
// after the last one is read, so a refused version leaves the table as it was. A malformed file is
// fatal; an entry with out-of-range fields is skipped with a warning.
void loadSampleTable(const char* const fileName) {
    CInStreamFile file;
    if (!file.open("sound", fileName, 1)) {
        soundError("Can't open sample table file '%s'", fileName);
        return;
    }
    int32_t version = 0;
    if (file.scanf("%d\n", &version) != 1) {
        FATAL_ERROR("Sample table %s is corrupt", fileName);
    }
    if (version != 1) {
        soundError("Sample table file '%s' is bad version %d", fileName, version);
        return;
    }
    int32_t count = 0;
    if (file.scanf("%d\n", &count) != 1) {
        FATAL_ERROR("Sample table %s is corrupt", fileName);
    }
    if (count <= 0) {
        soundLog("SOUND: Loaded sample table '%s': %d samples\n", fileName, count);
        return;
    }
    // Each entry takes at least three short lines: a count beyond the file is a lie.
    if (count > file.size() / 8 + 1) {
        FATAL_ERROR("Sample table %s is corrupt", fileName);
    }
    std::vector<SampleTableEntry> added;
    added.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SampleInfo info;
        char quoted[kSampleNameSize] = {};
        int32_t v[9] = {};
        float d[3] = {};
        // At most 63 characters are taken, so a longer name shows itself when the next character
        // is not the closing quote. The bare newline pattern converts nothing, hence its expected
        // result of 0.
        if (file.scanf("\"%63[^\"]", quoted) != 1 || file.getChar() != '"' || file.scanf("\n") != 0 ||
            file.scanf("%d , %d , %d , %d , %d , %d , %d , %d, %d\n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                       &v[6], &v[7], &v[8]) != 9 ||
            file.scanf("%f , %f , %f\n", &d[0], &d[1], &d[2]) != 3) {
            FATAL_ERROR("Sample table %s is corrupt", fileName);
        }
        std::memcpy(info.name, quoted, sizeof(quoted));
        info.type = v[0];
        info.bits = v[1];
        info.channels = v[2];
        info.rate = v[3];
        info.length = v[4];
        info.cacheControl = v[6];
        info.dataOffset = v[7];
        info.priority = v[8];
        info.refDist = d[0];
        info.minDist = d[1];
        info.maxDist = d[2];
        info.numLoopRegions = 1;
        info.loopEnd[0] = info.length;
        info.loopStart[0] = v[5] != 0 ? 0 : -1;
        int32_t packetFrames = 0;
        int32_t packetBytes = 0;
        const bool packet = info.type >= 1 && info.type <= 6 && info.channels >= 1 && info.channels <= 2 &&
                            getSamplePacket(info, &packetFrames, &packetBytes);
        // The rate must fit the 16 bits of the packed entry. A dataOffset of -1 passes as unknown;
        // loadPackageSample later refuses such an entry.
        if (!packet || info.rate < 1 || info.rate > 65535 || info.length < 1 || info.cacheControl < 0 ||
            info.cacheControl > 2 || info.dataOffset < -1 || !isValidSampleName(info.name)) {
            soundError("WARNING: Sample '%s' has invalid fields and is skipped", info.name);
            continue;
        }
        if (info.length % packetFrames != 0) {
            soundError("WARNING: Sample '%s' has length %d, which is not a multiple of packet size %d", info.name,
                       info.length, packetFrames);
        }
        SampleTableEntry entry{};
        packSampleTableEntry(entry, info);
        added.push_back(entry);
    }
    gTable.insert(gTable.end(), added.begin(), added.end());
    // The whole table is sorted again, since the new entries were put at its end and the search
    // needs one order.
    std::stable_sort(gTable.begin(), gTable.end(), [](const SampleTableEntry& a, const SampleTableEntry& b) {
        return compareSampleNames(a.name, b.name) < 0;
    });
    soundLog("SOUND: Loaded sample table '%s': %d samples\n", fileName, count);
}

int32_t loadPackageSample(const uint32_t tag, const char* const name, CInStream* const stream) {
    (void)tag;
    SSoundLockHold hold;
    SampleInfo info;
    char cut[kSampleNameSize];
    if (!cutName(name, cut)) {
        return 0;
    }
    std::memcpy(info.name, cut, sizeof(cut));
    if (findEntry(cut) != nullptr) {
        return 1;
    }
    const SampleTableEntry* const found = findSampleTableEntry(cut);
    if (found == nullptr) {
        soundError("%s in package, but not in sample table", name);
        return 0;
    }
    unpackSampleTableEntry(*found, info);
    if (info.dataOffset < 0) {
        soundError("Can't load '%s' from its package - unknown data offset", cut);
        return 0;
    }
    SfxSample* const entry = allocSampleSlot();
    if (entry == nullptr) {
        soundError("All sound slots are in use during %s load", cut);
        return 0;
    }
    entry->info = info;
    bool ok = stream->seek(info.dataOffset, 1) == 1;
    if (!ok) {
        soundError("Error reading file data for %s", cut);
    }
    ok = ok && fillResident(*entry, *stream);
    if (!ok) {
        entry->freeMemory();
        return 0;
    }
    // Replaces whatever the table says. Even a sample marked for streaming then counts as static:
    // eviction passes over it, and startSfx shares this entry instead of opening a new one.
    entry->info.cacheControl = 1;
    soundLog("SOUND: Cached sample %s (%d bytes)\n", entry->info.name, entry->bufferBytes);
    return 1;
}

int packageHandler_smpl(const uint32_t tag, const char* const name, CInStream* const stream) {
    return loadPackageSample(tag, name, stream);
}
