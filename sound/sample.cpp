// Samples: descriptions, packets, positions, WAV files and buffers.
#include "sound/Mp3Decoder.h"
#include "sound/sndmain.h"

#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Turns sample names, WAV and MP3 files and caller-made descriptions into filled-in sample
// entries, and gives those entries storage in ordinary memory or on the sound device. Size and
// position arithmetic rests on the packet, the smallest group of frames a format stores in whole
// bytes. A load describes the sample first, allocateHwSample then reserves storage from
// bufferLength, and writes go between lock and unlock. A device unlock may finish later, and one
// sample at a time is tracked as waiting for that. freeMemory takes an entry back to its empty
// state.
float getSfxUnitsPerFoot();

namespace {

// The sample whose device unlock has begun but not finished, or null. beginUnlock drains another
// pending sample before putting its own here.
SfxSample* gPendingUnlock = nullptr;

// Types 1, 3 and 5 are the ones readWave assigns from the format tag, so they share one extension.
// Null means an unknown type, which findSampleFile reports.
const char* extensionOfType(const int32_t type) {
    switch (type) {
        case 1:
        case 3:
        case 5:
            return "wav";
        case 2:
            return "mp3";
        case 4:
            return "vag";
        case 6:
            return "spd";
        default:
            return nullptr;
    }
}

// Built byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Offsets past INT_MAX fail here instead of being cut down by the 32-bit seek, and a short read
// counts as a failure. On success the stream stands just after the bytes read, which readWave
// relies on.
bool readAt(CInStream& stream, const int64_t offset, uint8_t* buffer, const int32_t n) {
    return offset >= 0 && offset <= INT_MAX && stream.seek(static_cast<int32_t>(offset), 0) == 1 &&
           stream.read(buffer, n) == n;
}

// True for four printable ASCII characters. walkChunks uses it to tell a real chunk id from a pad
// byte followed by one.
bool isChunkId(const uint8_t* id) {
    for (int32_t i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

// Walks the chunks from e; finds the first whose id begins with the wanted text. 64-bit
// offsets, every chunk inside the file, and an odd size may be padded (standard RIFF).
// Result: 1 found, 0 passed the end, -1 "data" met first (when stopAtData), -2 read error.
int32_t walkChunks(CInStream& stream, int64_t e, const int64_t end, const char* wanted, const bool stopAtData,
                   int64_t* chunkOffset, uint32_t* chunkSize) {
    // Only the length of the wanted text is compared, so "fmt" matches an id of "fmt" plus a
    // space.
    const size_t wantedLength = std::strlen(wanted);
    while (e + 8 <= end) {
        uint8_t header[8];
        if (!readAt(stream, e, header, 8)) {
            return -2;
        }
        const uint32_t size = le32(header + 4);
        // A chunk that claims more bytes than remain ends the walk as not found, even when its id
        // is the wanted one.
        if (static_cast<int64_t>(size) > end - e - 8) {
            return 0;
        }
        if (std::memcmp(header, wanted, wantedLength) == 0) {
            *chunkOffset = e;
            *chunkSize = size;
            return 1;
        }
        if (stopAtData && std::memcmp(header, "data", 4) == 0) {
            return -1;
        }
        // The size does not count the 8 header bytes: a chunk at 12 with size 16 puts the next one
        // at 36.
        int64_t next = e + 8 + size;
        // Some files leave out the pad byte after an odd size, so the next header is probed. With
        // a chunk at 100 of size 5, next is 113; if four printable characters stand there the walk
        // stays at 113, otherwise it moves to 114.
        if ((size & 1) != 0 && next + 1 + 8 <= end) {
            uint8_t id[8];
            if (!(next + 8 <= end && readAt(stream, next, id, 8) && isChunkId(id))) {
                ++next;
            }
        }
        e = next;
    }
    return 0;
}

}  // namespace

// Clears the whole object, name included, and drops the data pointer without freeing it, so the
// owner must free the data first.
void SampleInfo::setDefaults() {
    std::memset(this, 0, sizeof(*this));
    length = -1;
    const float unitsPerFoot = getSfxUnitsPerFoot();
    // The distances are given in feet and scaled to world units.
    refDist = 20.0f * unitsPerFoot;
    minDist = 5.0f * unitsPerFoot;
    maxDist = 10000.0f * unitsPerFoot;
    data = nullptr;
    // One region with both ends at -1 is what getLoopType reports as 0, no loop.
    numLoopRegions = 1;
    loopEnd[0] = -1;
    loopStart[0] = -1;
    cacheControl = 0;
    priority = 1000;
    dataOffset = -1;
}

// Gives the smallest whole unit of a format as a frame count and a byte count. Either pointer may
// be null. False means the format has no usable size, and callers must then not divide by the
// results.
bool getSamplePacket(const SampleInfo& info, int32_t* frames, int32_t* bytes) {
    int32_t f = 1;
    int32_t b = 0;
    switch (info.type) {
        case 2:
            // MP3 is sized as its decoded 16-bit output, so a stereo frame takes 16 * 2 / 8 = 4
            // bytes.
            b = 16 * info.channels / 8;
            break;
        case 3:
            // Two mono frames share a byte.
            f = info.channels == 1 ? 2 : 1;
            b = info.channels == 1 ? 1 : 4 * info.channels / 8;
            break;
        case 4:
            f = 28;
            b = 16;
            break;
        case 5:
            // A stereo packet holds 64 frames in 72 bytes.
            f = 64;
            b = 36 * info.channels;
            break;
        case 6:
            f = 56;
            b = 32;
            break;
        default:
            // The limits keep the product small. A frame under one byte, such as 4 bits mono,
            // divides down to 0 and makes the function return false.
            b = (info.bits > 0 && info.channels > 0 && info.bits <= 64 && info.channels <= 8)
                    ? info.bits * info.channels / 8
                    : 0;
            break;
    }
    if (frames != nullptr) {
        *frames = f;
    }
    if (bytes != nullptr) {
        *bytes = b;
    }
    return f > 0 && b > 0;
}

namespace {

// A negative mode rounds down to a whole packet, a positive one rounds up, and 0 leaves the value
// alone. With a packet of 36, 100 becomes 72, 108 or 100. The packet must not be 0, which callers
// ensure by checking getSamplePacket first.
int32_t roundToPackets(const int64_t value, const int32_t packet, const int32_t mode) {
    int64_t v = value;
    if (mode < 0) {
        v -= v % packet;
    } else if (mode > 0 && v % packet != 0) {
        v += packet - v % packet;
    }
    return v > INT_MAX ? INT_MAX : static_cast<int32_t>(v);
}

}  // namespace

// Rounds in bytes, then multiplies before dividing so that no precision is lost: 144 bytes of mono
// type 5 give 144 * 64 / 36 = 256 frames. An unusable format gives 0.
int32_t sampleBytesToFrames(const SampleInfo& info, const int32_t bytes, const int32_t mode) {
    int32_t pf = 0;
    int32_t pb = 0;
    if (!getSamplePacket(info, &pf, &pb)) {
        return 0;
    }
    const int64_t b = roundToPackets(bytes, pb, mode);
    return static_cast<int32_t>(b * pf / pb);
}

// The inverse of sampleBytesToFrames, rounding in frames. For type 4, 30 frames with a positive
// mode round up to 56 and give 32 bytes; with mode 0 they give 30 * 16 / 28 = 17. Results too big
// for the type are held at INT_MAX.
int32_t sampleFramesToBytes(const SampleInfo& info, const int32_t frames, const int32_t mode) {
    int32_t pf = 0;
    int32_t pb = 0;
    if (!getSamplePacket(info, &pf, &pb)) {
        return 0;
    }
    const int64_t f = roundToPackets(frames, pf, mode);
    const int64_t b = f * pb / pf;
    return b > INT_MAX ? INT_MAX : static_cast<int32_t>(b);
}

// Converts in two steps with frames as the middle unit. At rate 22050 and length 44100, 1 second
// becomes 22050 frames and then fraction 0.5. Going to or from a fraction needs a known length and
// is fatal without one, but equal units return early and are not checked.
float cvtPlaybackPos(const SampleInfo& info, const float position, const int32_t from, const int32_t to) {
    if (from == to) {
        return position;
    }
    float frames = position;
    if (from == SFX_POS_SECONDS) {
        frames = position * static_cast<float>(info.rate);
    } else if (from == SFX_POS_FRACTION) {
        if (info.length <= 0) {
            FATAL_ERROR("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not "
                        "known.",
                        info.name);
        }
        frames = position * static_cast<float>(info.length);
    } else if (from != SFX_POS_SAMPLES) {
        FATAL_ERROR("SampleInfo::cvtPlaybackPos - Invalid input sample pos type");
    }
    if (to == SFX_POS_SAMPLES) {
        return frames;
    }
    if (to == SFX_POS_SECONDS) {
        return info.rate > 0 ? frames / static_cast<float>(info.rate) : 0.0f;
    }
    if (to == SFX_POS_FRACTION) {
        if (info.length <= 0) {
            FATAL_ERROR("SampleInfo::cvtPlaybackPos - can't use relative sample position when length of %s is not "
                        "known.",
                        info.name);
        }
        return frames / static_cast<float>(info.length);
    }
    FATAL_ERROR("SampleInfo::cvtPlaybackPos - Invalid input sample pos type");
}

// Works on the fraction of the sample, so other units need a known length.
float wrapPlaybackPos(const SampleInfo& info, const float position, const int32_t unit) {
    float fraction = cvtPlaybackPos(info, position, unit, SFX_POS_FRACTION);
    // A sample without a loop holds at its ends, while a looping one wraps. Fraction 1.25 becomes
    // 1 or 0.25, and -0.25 becomes 0 or 0.75, since floor rounds towards minus infinity.
    if (getLoopType(info) == 0) {
        fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    } else {
        fraction -= std::floor(fraction);
    }
    return cvtPlaybackPos(info, fraction, SFX_POS_FRACTION, unit);
}

// Returns 0 for no loop, 1 for a loop over the whole sample and 2 for everything else. With length
// 1000, a single region 0 to 1000 gives 1, while 200 to 1000 or 0 to 500 gives 2. An end that is
// negative or at least the length counts as the sample's end, so the answer holds after the
// loaders replace -1 with the length.
int32_t getLoopType(const SampleInfo& info) {
    if (info.numLoopRegions == 1 && (info.loopEnd[0] < 0 || info.loopEnd[0] >= info.length)) {
        if (info.loopStart[0] < 0) {
            return 0;
        }
        if (info.loopStart[0] == 0) {
            return 1;
        }
    }
    return 2;
}

int32_t hasExoticLoops(const SampleInfo& info) {
    return getLoopType(info) == 2 ? 1 : 0;
}

float getSampleLengthSeconds(const SampleInfo& info) {
    return info.rate > 0 ? static_cast<float>(info.length) / static_cast<float>(info.rate) : 0.0f;
}

// Names are pasted into a path under the sound folder, so separators, drive colons and ".." are
// refused. The length must leave room for the terminator.
bool isValidSampleName(const char* const name) {
    if (std::strlen(name) >= static_cast<size_t>(kSampleNameSize) || std::strpbrk(name, "/\\:") != nullptr ||
        std::strstr(name, "..") != nullptr) {
        soundError("bad sample name '%.63s'", name);
        return false;
    }
    return true;
}

// Tries only the extension that belongs to info.type, so the type must be set beforehand;
// loadSampleFile instead works the type out from the file it finds. The path is left in fileInfo
// for the caller.
int32_t findSampleFile(const SfxSample& sample, SFileInfo* const fileInfo) {
    const char* const extension = extensionOfType(sample.info.type);
    if (extension == nullptr) {
        soundError("'%s' is unknown sample type %d", sample.info.name, sample.info.type);
        return 0;
    }
    if (!isValidSampleName(sample.info.name)) {
        return 0;
    }
    std::snprintf(fileInfo->path, sizeof(fileInfo->path), "sound\\%s.%s", sample.info.name, extension);
    if (!getFileInfo(fileInfo)) {
        soundError("Can't find file '%s'", fileInfo->path);
        return 0;
    }
    return 1;
}

namespace {

// The WAV reader; the reason of a failure in *reason.
bool readWave(SfxSample& sample, CInStreamFile& stream, const char** reason, char* reasonBuffer, size_t size) {
    const char* const ioError = "File I/O error (probably corrupt)";
    const int64_t fileSize = stream.size();
    uint8_t header[12];
    if (!readAt(stream, 0, header, 8)) {
        *reason = ioError;
        return false;
    }
    if (std::memcmp(header, "RIFF", 4) != 0) {
        *reason = "\"RIFF\" ID not found at offset 0";
        return false;
    }
    // The RIFF size leaves out its own 8 header bytes, so a field of 36 means an end at 44. The
    // real file size caps it when the field claims more.
    const int64_t riffEnd = std::min<int64_t>(static_cast<int64_t>(le32(header + 4)) + 8, fileSize);
    // Reads on from offset 8, where readAt left the stream.
    if (stream.read(header + 8, 4) != 4) {
        *reason = ioError;
        return false;
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) {
        *reason = "\"WAVE\" ID not found at offset 8";
        return false;
    }
    int64_t fmtOffset = 0;
    uint32_t fmtSize = 0;
    const int32_t found = walkChunks(stream, 12, riffEnd, "fmt", true, &fmtOffset, &fmtSize);
    if (found == -1) {
        *reason = "\"data\" chunk preceeds \"fmt\" chunk";
        return false;
    }
    if (found == -2) {
        *reason = ioError;
        return false;
    }
    if (found == 0) {
        *reason = "Required \"fmt\" chunk not found";
        return false;
    }
    // Ten bytes cover the tag, the channels, the rate and the low half of the bytes-per-second
    // field, which is all that is used below.
    if (fmtSize < 10) {
        *reason = "File contains invalid \"fmt\" chunk";
        return false;
    }
    uint8_t fmt[10];
    if (!readAt(stream, fmtOffset + 8, fmt, 10)) {
        *reason = ioError;
        return false;
    }
    const uint16_t tag = le16(fmt);
    const int32_t channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint16_t bytesPerSecond = le16(fmt + 8);
    SampleInfo& info = sample.info;
    if (tag == 1) {
        info.type = 1;
    } else if (tag == 0x20) {
        info.type = 3;
    } else if (tag == 0x69) {
        info.type = 5;
    } else {
        std::snprintf(reasonBuffer, size, "Invalid \"fmt\" chunk tag: %04X", tag);
        *reason = reasonBuffer;
        return false;
    }
    if (channels != 1 && channels != 2) {
        std::snprintf(reasonBuffer, size, "Invalid number of channels: %d  (must be 1 or 2)", channels);
        *reason = reasonBuffer;
        return false;
    }
    // Rates that do not fit 16 bits would play at the wrong pitch, and 0 divides by zero.
    if (rate < 1 || rate > 65535) {
        std::snprintf(reasonBuffer, size, "Invalid sample rate: %u", rate);
        *reason = reasonBuffer;
        return false;
    }
    if (info.type == 1) {
        // The sample width is worked out from the byte rate, compared modulo 65536 because only
        // its low 16 bits were read. At 44100 stereo, 16-bit data gives 176400, which is stored
        // here as 45328, and 8-bit data gives 88200, stored as 22664.
        if (bytesPerSecond == static_cast<uint16_t>(channels * rate)) {
            info.bits = 8;
        } else if (bytesPerSecond == static_cast<uint16_t>(2 * channels * rate)) {
            info.bits = 16;
        } else {
            std::snprintf(reasonBuffer, size, "Invalid bytes/sec value: %d (%04Xh)", bytesPerSecond, bytesPerSecond);
            *reason = reasonBuffer;
            return false;
        }
    } else {
        info.bits = 4;
    }
    int64_t dataOffset = 0;
    uint32_t dataSize = 0;
    const int64_t afterFmt = fmtOffset + 8 + fmtSize;
    const int32_t data = walkChunks(stream, afterFmt, riffEnd, "data", false, &dataOffset, &dataSize);
    if (data == -2) {
        *reason = ioError;
        return false;
    }
    if (data != 1) {
        *reason = "No \"data\" chunk found";
        return false;
    }
    info.channels = channels;
    info.rate = static_cast<int32_t>(rate);
    // Skips the chunk header, so the offset points at the first sample byte.
    info.dataOffset = static_cast<int32_t>(dataOffset + 8);
    int32_t packetFrames = 0;
    int32_t packetBytes = 0;
    if (!getSamplePacket(info, &packetFrames, &packetBytes)) {
        *reason = "Invalid packet size";
        return false;
    }
    // A partial packet at the end could not be turned into whole frames, so the file is refused.
    if (dataSize % static_cast<uint32_t>(packetBytes) != 0) {
        std::snprintf(reasonBuffer, size, "Data size of %u bytes is not a multiple of packet size of %d bytes", dataSize,
                      packetBytes);
        *reason = reasonBuffer;
        return false;
    }
    const int64_t packets = dataSize / static_cast<uint32_t>(packetBytes);
    // Frames can outnumber bytes: in mono type 3, 1,100,000,000 bytes would be 2,200,000,000
    // frames, too many for the 32-bit length.
    if (packets * packetFrames > INT_MAX) {
        *reason = "Data chunk too large";
        return false;
    }
    info.length = static_cast<int32_t>(packets * packetFrames);
    // A negative loop end stands for the end of the sample, whose length is known only now.
    for (int32_t i = 0; i < kMaxLoopRegions; ++i) {
        if (info.loopEnd[i] < 0) {
            info.loopEnd[i] = info.length;
        }
    }
    return true;
}

}  // namespace

// Looks for a WAV first and tries MP3 only when no WAV exists; a WAV that fails to parse is an
// error, not a reason to fall back. After a WAV the stream is open and info.dataOffset tells where
// the data starts. After an MP3 the sample owns an open decoder instead and the stream is not
// used.
int32_t loadSampleFile(SfxSample& sample, CInStreamFile& stream) {
    if (!isValidSampleName(sample.info.name)) {
        return 0;
    }
    char path[kMaxPath];
    std::snprintf(path, sizeof(path), "sound\\%s.wav", sample.info.name);
    SFileInfo fileInfo;
    std::snprintf(fileInfo.path, sizeof(fileInfo.path), "%s", path);
    if (getFileInfo(&fileInfo)) {
        if (!stream.openFileInfo(fileInfo, 1)) {
            soundError("Can't load '%s': %s", path, "File I/O error (probably corrupt)");
            return 0;
        }
        sample.info.dataOffset = 0;
        const char* reason = "";
        char reasonBuffer[160];
        if (!readWave(sample, stream, &reason, reasonBuffer, sizeof(reasonBuffer))) {
            soundError("Can't load '%s': %s", path, reason);
            return 0;
        }
        return 1;
    }
    std::snprintf(fileInfo.path, sizeof(fileInfo.path), "sound\\%s.mp3", sample.info.name);
    if (!getFileInfo(&fileInfo)) {
        soundError("Can't find sample file for '%s'", sample.info.name);
        return 0;
    }
    // The pointer is overwritten next, so a decoder from an earlier load would leak without this.
    destroySampleDecoder(sample);
    sample.decoder = new (std::nothrow) Mp3Decoder();
    if (sample.decoder == nullptr) {
        soundError("Out of memory for MP3 decoder");
        return 0;
    }
    sample.decoder->init();
    if (!sample.decoder->openFileInfo(fileInfo, true) || sample.decoder->sampleRate <= 0 ||
        (sample.decoder->channels != 1 && sample.decoder->channels != 2)) {
        soundError("Error initializing MP3 decoder");
        destroySampleDecoder(sample);
        return 0;
    }
    sample.info.type = 2;
    sample.info.bits = 16;
    sample.info.channels = sample.decoder->channels;
    sample.info.rate = sample.decoder->sampleRate;
    if (sample.info.length <= 0) {
        // Without a stated length the stream is counted once here; a length that stays unknown
        // is -1, which streams without a cap and starts at frame 0.
        const int32_t counted = sample.decoder->countSamples();
        sample.info.length = counted >= 0 ? counted : -1;
    }
    // With an unknown length the negative loop ends stay, and getLoopType still takes them as the
    // sample's end.
    for (int32_t i = 0; i < kMaxLoopRegions; ++i) {
        if (sample.info.loopEnd[i] < 0 && sample.info.length > 0) {
            sample.info.loopEnd[i] = sample.info.length;
        }
    }
    return 1;
}

// Clears the pointer after deleting, so a repeated call does nothing.
void destroySampleDecoder(SfxSample& sample) {
    if (sample.decoder != nullptr) {
        sample.decoder->close();
        delete sample.decoder;
        sample.decoder = nullptr;
    }
}

// Fills the whole sample in one read. Storage must already be allocated with bufferLength covering
// info.length, as lock is fatal otherwise, and the stream must stand at the first data byte.
int32_t loadSampleData(SfxSample& sample, CInStream& stream) {
    uint8_t* const target = sample.lock(0, sample.info.length);
    if (target == nullptr) {
        soundError("Failed to lock sample %s", sample.info.name);
        return 0;
    }
    const int32_t got = stream.read(target, sample.bufferBytes);
    // Unlocks before the count is checked, so a short read does not leave the sample locked.
    sample.unlock();
    if (got != sample.bufferBytes) {
        soundError("Error reading file data for %s", sample.info.name);
        return 0;
    }
    return 1;
}

// Describes the buffer the device holds, not the full sample. When a sample of 441000 frames has a
// buffer of 16384, the device is told of a 16384-frame sample that loops from end to start, so
// playback keeps cycling through the buffer. When the lengths agree, the sample's own loop points
// are kept.
void makeDeviceSampleInfo(const SfxSample& sample, SampleInfo* const destination) {
    *destination = sample.info;
    if (sample.bufferLength != sample.info.length) {
        destination->length = sample.bufferLength;
        destination->numLoopRegions = 1;
        destination->loopEnd[0] = sample.bufferLength;
        destination->loopStart[0] = 0;
    }
}

// Drops any earlier storage, then reserves bufferLength frames and sets bufferBytes to match.
// bufferLength and the format must be set before the call. Returns 0 on failure, with the old
// storage already gone.
int32_t allocateHwSample(SfxSample& sample) {
    SoundDevice* const device = soundEngine().device;
    if (sample.deviceSample != 0 && device != nullptr) {
        device->freeSample(sample.deviceSample);
    }
    sample.deviceSample = 0;
    std::free(sample.info.data);
    sample.info.data = nullptr;
    if (sample.bufferLength <= 0) {
        soundError("Can't allocate '%s' - empty sample", sample.info.name);
        return 0;
    }
    sample.bufferBytes = sampleFramesToBytes(sample.info, sample.bufferLength, 0);
    if (sample.info.type != 1 && sample.info.type != 2) {
        return 0;
    }
    // At mixing level 0 the data lives in ordinary memory at info.data and deviceSample stays 0;
    // lock and beginUnlock tell the two kinds of storage apart by deviceSample.
    if (soundEngine().hwMixingLevel == 0) {
        ensureSampleMemory(sample.bufferBytes);
        sample.info.data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(sample.bufferBytes)));
        if (sample.info.data == nullptr) {
            return 0;
        }
        // A stream plays at once, before its first data lands: it must hear silence.
        std::memset(sample.info.data, sample.info.bits == 8 ? 0x80 : 0x00, static_cast<size_t>(sample.bufferBytes));
        return 1;
    }
    if (device == nullptr) {
        return 0;
    }
    SampleInfo deviceInfo;
    makeDeviceSampleInfo(sample, &deviceInfo);
    const int32_t bytes = sampleFramesToBytes(deviceInfo, deviceInfo.length, 0);
    // The limit is 1048576 bytes, which is 262144 frames of 16-bit stereo; exactly that much is
    // still allowed.
    if (bytes > 0x100000) {
        soundLog("SOUND: **WARNING** can't create a really huge sample '%s': %d bytes\n", sample.info.name, bytes);
        return 0;
    }
    // Ends because every retry follows an ejection, and freeMemory zeroes the ejected entry's
    // deviceSample so it cannot be picked again.
    for (;;) {
        sample.deviceSample = device->allocateSample(deviceInfo);
        if (sample.deviceSample != 0) {
            return 1;
        }
        // Eject one unused entry that holds device memory, then ask again.
        bool ejected = false;
        for (int32_t i = 0; i < kNumSampleEntries && !ejected; ++i) {
            SfxSample* const other = sampleEntry(i);
            // Entries that are locked, in use or marked with cacheControl 1 are passed over;
            // freeMemory would be fatal on one still in use.
            if (other != &sample && other->deviceSample != 0 && other->bufferBytes >= 1 && other->bufferLength >= 1 &&
                other->lockedLength == 0 && other->useCount == 0 && other->info.cacheControl != 1) {
                soundLog("SOUND: Ejecting '%s' from the cache\n", other->info.name);
                other->freeMemory();
                ejected = true;
            }
        }
        if (!ejected) {
            soundError("allocateHwSample - failed");
            return 0;
        }
    }
}

void killSampleSlots(const SfxSample& sample) {
    for (int32_t i = 0; i < kNumSfxSlots; ++i) {
        SfxSlot* const slot = sfxSlot(i);
        if (slot->sample == &sample) {
            slot->kill();
        }
    }
}

// Works in a fixed order: the stream read is released, the unlock settled and the slots killed
// before the storage goes, so none of them is left pointing at freed memory.
void SfxSample::freeMemory() {
    // createUserSample already holds this lock when it calls here, so lockSound and unlockSound
    // must nest.
    lockSound();
    releaseStreamRead(*this);
    // State 2 is moved on by beginUnlock, and state 1 is polled until the device is done. A sample
    // in state 1 that is not the pending one would make finishUnlock return 0 forever, so its
    // state is forced to 0.
    while (unlockState != 0) {
        if (unlockState == 2) {
            beginUnlock();
        } else if (finishUnlock() == 0 && gPendingUnlock != this) {
            unlockState = 0;
        }
    }
    killSampleSlots(*this);
    // A use left after the slots are killed means something else still holds the sample.
    if (useCount > 0) {
        FATAL_ERROR("SfxSample::freeMemory - freeing sample in use!");
    }
    std::free(info.data);
    info.data = nullptr;
    if (deviceSample != 0 && soundEngine().device != nullptr) {
        soundEngine().device->freeSample(deviceSample);
    }
    deviceSample = 0;
    destroySampleDecoder(*this);
    if (gPendingUnlock == this) {
        gPendingUnlock = nullptr;
    }
    // Must follow the free above, as it wipes the data pointer. The emptied name is what makes
    // createUserSample skip this entry.
    info.setDefaults();
    info.name[0] = '\0';
    useCount = deviceSample = streamMode = lastPlayPos = bufferedFrames = 0;
    bufferLength = bufferBytes = readPos = writePos = 0;
    decoder = nullptr;
    unlockState = lockedStart = lockedLength = 0;
    lastUse = 0;
    streamOwner = -1;
    unlockSound();
}

// Gives a write address for a range of frames, or null when there is no storage or the device
// gives none. After null the sample is not locked and needs no unlock.
uint8_t* SfxSample::lock(const int32_t start, const int32_t frames) {
    if (lockedLength != 0 || unlockState != 0) {
        FATAL_ERROR("SfxSample::lock - already locked!");
    }
    // The sum is taken in 64 bits so that it cannot overflow. A range ending exactly at
    // bufferLength is allowed.
    if (start < 0 || frames < 0 || static_cast<int64_t>(start) + frames > bufferLength) {
        FATAL_ERROR("SfxSample::lock - invalid region");
    }
    uint8_t* address = nullptr;
    if (deviceSample != 0) {
        if (soundEngine().device != nullptr) {
            SampleInfo deviceInfo;
            makeDeviceSampleInfo(*this, &deviceInfo);
            address = soundEngine().device->lockSample(deviceSample, start, frames, deviceInfo);
        }
    } else if (info.data != nullptr) {
        address = info.data + sampleFramesToBytes(info, start, 0);
    }
    if (address != nullptr) {
        // State 2 is locked, 1 is an unlock the device is still working on, and 0 is free.
        unlockState = 2;
        lockedStart = start;
        lockedLength = frames;
    }
    return address;
}

void SfxSample::beginUnlock() {
    if (unlockState != 2 || lockedLength == 0) {
        // A lock of zero frames has nothing to hand over, so it is dropped without a call to the
        // device.
        if (unlockState == 2) {
            unlockState = 0;
        }
        return;
    }
    // Data in ordinary memory is already in place, so the unlock completes at once.
    if (deviceSample == 0 || soundEngine().device == nullptr) {
        unlockState = 0;
        lockedLength = 0;
        return;
    }
    // gPendingUnlock has room for one sample, so another one still in progress is waited for
    // first.
    if (gPendingUnlock != nullptr && gPendingUnlock != this) {
        SfxSample* const other = gPendingUnlock;
        while (other->finishUnlock() == 0) {
        }
    }
    SampleInfo deviceInfo;
    makeDeviceSampleInfo(*this, &deviceInfo);
    // A negative answer is a failure, 0 means the device is still busy and a positive one means
    // done. While busy, lockedLength stays set, which keeps lock and the cache ejection away from
    // the sample.
    const int32_t answer = soundEngine().device->unlockSample(deviceSample, lockedStart, lockedLength, deviceInfo);
    if (answer < 0) {
        unlockState = 0;
        lockedLength = 0;
        FATAL_ERROR("SfxSample::beginUnlock - failed");
    }
    if (answer == 0) {
        gPendingUnlock = this;
        unlockState = 1;
    } else {
        unlockState = 0;
        lockedLength = 0;
    }
}

// Polls once without waiting: 1 when no unlock is outstanding, 0 otherwise. In state 2 it returns
// 0 however often it is called, so beginUnlock has to come first.
int32_t SfxSample::finishUnlock() {
    if (gPendingUnlock != this || unlockState != 1) {
        return unlockState == 0 ? 1 : 0;
    }
    // A vanished device or device sample counts as finished, otherwise loops waiting on this would
    // not end.
    if (deviceSample == 0 || soundEngine().device == nullptr ||
        soundEngine().device->finishUnlockSample(deviceSample) != 0) {
        gPendingUnlock = nullptr;
        unlockState = 0;
        lockedLength = 0;
        return 1;
    }
    return 0;
}

// Blocks until the device is done. Callers that must not wait use beginUnlock and poll
// finishUnlock.
void SfxSample::unlock() {
    beginUnlock();
    while (finishUnlock() == 0) {
    }
}

SfxSample* pendingSampleUnlock() {
    return gPendingUnlock;
}

// Makes an entry with storage but without the caller's data, which has to be written through lock.
// Entries of the same name are stopped and freed first; one still in use after that is left in
// place.
int32_t createUserSample(const SampleInfo& info) {
    lockSound();
    for (int32_t i = 0; i < kNumSampleEntries; ++i) {
        SfxSample* const s = sampleEntry(i);
        if (s->info.name[0] != '\0' && compareSampleNames(s->info.name, info.name) == 0) {
            killSampleSlots(*s);
            if (s->useCount == 0) {
                s->freeMemory();
            }
        }
    }
    SfxSample* const entry = allocSampleSlot();
    if (entry == nullptr) {
        unlockSound();
        return 0;
    }
    entry->info = info;
    // The copied pointer belongs to the caller, and allocateHwSample would free it if it stayed.
    entry->info.data = nullptr;
    int32_t packetFrames = 0;
    int32_t packetBytes = 0;
    // The length must be whole packets: 100 frames of type 4 leave 100 % 28 = 16 over and are
    // refused.
    if (!getSamplePacket(entry->info, &packetFrames, &packetBytes) || info.length <= 0 ||
        info.length % packetFrames != 0) {
        soundError("Can't create user sample '%s' - length %d is not a multiple of packet size of %d samples",
                   info.name, info.length, packetFrames);
        entry->freeMemory();
        unlockSound();
        return 0;
    }
    entry->streamOwner = -1;
    // With bufferLength equal to info.length, makeDeviceSampleInfo passes the caller's loop points
    // through unchanged.
    entry->bufferLength = entry->readPos = entry->writePos = info.length;
    if (!allocateHwSample(*entry)) {
        entry->freeMemory();
        unlockSound();
        return 0;
    }
    unlockSound();
    return 1;
}
