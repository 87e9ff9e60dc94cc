#include "sound/Mp3Decoder.h"

#include "sound/Mp3Tables.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxTreeNodes = 1024;
constexpr int32_t kSeekDecodeMargin = 2304;
constexpr float kSynthesisSkip = 0.00035f;
constexpr float kImdctSkip = 0.00001f;
constexpr float kMidSide = 0.7071067823730951f;

struct SHuffmanTable {
    const char* name = nullptr;
    int32_t number = 0;
    int32_t xSize = 0;
    int32_t ySize = 0;
    int32_t linbits = 0;
    int32_t treeLength = 0;
    const uint16_t (*tree)[2] = nullptr;
};

// Built on first use and kept: the decoders' callers serialise every call.
uint16_t gTreeNodes[kMp3HuffmanTableCount][kMaxTreeNodes][2];
SHuffmanTable gHuffman[kMp3HuffmanTableCount];
bool gHuffmanBuilt = false;

bool gTablesBuilt = false;
float gSynthMatrix[32][64];  // [subband][ring entry], so that one subband adds to every entry in turn
float gSynthWindow[512];
float gImdctWindow[4][36];
float gLongCos[18][36];  // [input line][output point]
float gShortCos[12][6];
float gAliasCs[8];
float gAliasCa[8];
double gPow2Cache[200];   // 2^(-i/4)
double gPow43Cache[200];  // i^(4/3)
float gIntensityMpeg1[16][2];
float gIntensityLsf[2][64][2];

char gStreamName[256] = "";

void setStreamName(const char* const path) {
    std::snprintf(gStreamName, sizeof(gStreamName), "%s", path);
}

void buildTables() {
    if (gTablesBuilt) {
        return;
    }
    for (int32_t i = 0; i < 64; ++i) {
        for (int32_t k = 0; k < 32; ++k) {
            double value = 1e9 * std::cos((kPi / 64 * i + kPi / 4) * (2 * k + 1));
            value = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
            gSynthMatrix[k][i] = static_cast<float>(value * 1e-9);
        }
    }
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t mirrored = i <= 256 ? i : 512 - i;
        const double sign = ((i / 64) & 1) ? -1.0 : 1.0;
        gSynthWindow[i] = static_cast<float>(sign * kMp3SynthesisPrototype[mirrored] / 65536.0);
    }
    for (int32_t i = 0; i < 36; ++i) {
        gImdctWindow[0][i] = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
    }
    for (int32_t i = 0; i < 18; ++i) {
        gImdctWindow[1][i] = gImdctWindow[0][i];
        gImdctWindow[3][i + 18] = gImdctWindow[0][i + 18];
    }
    for (int32_t i = 18; i < 24; ++i) {
        gImdctWindow[1][i] = 1.0f;
    }
    for (int32_t i = 24; i < 30; ++i) {
        gImdctWindow[1][i] = static_cast<float>(std::sin(kPi / 12 * (i - 18 + 0.5)));
    }
    for (int32_t i = 30; i < 36; ++i) {
        gImdctWindow[1][i] = 0.0f;
    }
    for (int32_t i = 0; i < 6; ++i) {
        gImdctWindow[3][i] = 0.0f;
    }
    for (int32_t i = 6; i < 12; ++i) {
        gImdctWindow[3][i] = static_cast<float>(std::sin(kPi / 12 * (i - 6 + 0.5)));
    }
    for (int32_t i = 12; i < 18; ++i) {
        gImdctWindow[3][i] = 1.0f;
    }
    for (int32_t i = 0; i < 36; ++i) {
        gImdctWindow[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i + 0.5))) : 0.0f;
    }
    for (int32_t m = 0; m < 18; ++m) {
        for (int32_t p = 0; p < 36; ++p) {
            gLongCos[m][p] = static_cast<float>(std::cos(kPi / 72 * (((2 * p + 19) * (2 * m + 1)) % 144)));
        }
    }
    for (int32_t p = 0; p < 12; ++p) {
        for (int32_t m = 0; m < 6; ++m) {
            gShortCos[p][m] = static_cast<float>(std::cos(kPi / 24 * (2 * p + 7) * (2 * m + 1)));
        }
    }
    for (int32_t i = 0; i < 8; ++i) {
        const double c = kMp3AliasCoefficients[i];
        const double root = std::sqrt(1.0 + c * c);
        gAliasCs[i] = static_cast<float>(1.0 / root);
        gAliasCa[i] = static_cast<float>(c / root);
    }
    for (int32_t i = 0; i < 200; ++i) {
        gPow2Cache[i] = std::pow(2.0, -i / 4.0);
        gPow43Cache[i] = std::pow(static_cast<double>(i), 4.0 / 3.0);
    }
    for (int32_t i = 0; i < 16; ++i) {
        const double ratio = std::tan(i * kPi / 12);
        gIntensityMpeg1[i][0] = static_cast<float>(ratio / (1.0 + ratio));
        gIntensityMpeg1[i][1] = static_cast<float>(1.0 / (1.0 + ratio));
    }
    for (int32_t scale = 0; scale < 2; ++scale) {
        const double base = scale ? 0.707106781188 : 0.840896415256;
        for (int32_t i = 0; i < 64; ++i) {
            double left = 1.0;
            double right = 1.0;
            if (i & 1) {
                left = std::pow(base, (i + 1) / 2);
            } else if (i != 0) {
                right = std::pow(base, i / 2);
            }
            gIntensityLsf[scale][i][0] = static_cast<float>(left);
            gIntensityLsf[scale][i][1] = static_cast<float>(right);
        }
    }
    gTablesBuilt = true;
}

// Builds one tree of node pairs from its codes: an inner node holds the offsets of its two
// children, a leaf holds 0 and the value (x in the high, y in the low four bits).
void buildTree(const SMp3HuffmanDescriptor& descriptor, uint16_t (*nodes)[2], int32_t* length) {
    constexpr uint8_t kEmpty = 0;
    constexpr uint8_t kInner = 1;
    constexpr uint8_t kLeaf = 2;
    uint8_t kind[kMaxTreeNodes] = {};
    *length = 0;
    if (descriptor.codes == nullptr) {
        return;
    }
    nodes[0][0] = nodes[0][1] = 0;
    int32_t used = 1;
    const int32_t values = descriptor.xSize * descriptor.ySize;
    for (int32_t v = 0; v < values; ++v) {
        const int32_t bits = descriptor.lengths[v];
        const uint32_t code = descriptor.codes[v];
        int32_t point = 0;
        for (int32_t bit = bits - 1; bit >= 0; --bit) {
            if (kind[point] == kLeaf) {
                FATAL_ERROR("huffman decodertable error at table %d.  File: %s", descriptor.number, gStreamName);
            }
            kind[point] = kInner;
            const uint32_t side = (code >> bit) & 1u;
            if (nodes[point][side] == 0) {
                if (used >= kMaxTreeNodes) {
                    FATAL_ERROR("MP3 Huffman tree overflow!  File: %s", gStreamName);
                }
                nodes[used][0] = nodes[used][1] = 0;
                kind[used] = kEmpty;
                nodes[point][side] = static_cast<uint16_t>(used - point);
                ++used;
            }
            point += nodes[point][side];
        }
        if (kind[point] != kEmpty) {
            FATAL_ERROR("huffman decodertable error at table %d.  File: %s", descriptor.number, gStreamName);
        }
        kind[point] = kLeaf;
        nodes[point][0] = 0;
        nodes[point][1] = static_cast<uint16_t>(((v / descriptor.ySize) << 4) | (v % descriptor.ySize));
    }
    // Every code must be complete: an inner node with a missing child would end a walk early.
    for (int32_t i = 0; i < used; ++i) {
        if (kind[i] != kLeaf && (nodes[i][0] == 0 || nodes[i][1] == 0)) {
            FATAL_ERROR("huffman decodertable error at table %d.  File: %s", descriptor.number, gStreamName);
        }
    }
    *length = used;
}

void buildHuffmanTables() {
    if (gHuffmanBuilt) {
        return;
    }
    int32_t count = 0;
    for (int32_t t = 0; t < kMp3HuffmanTableCount; ++t) {
        const SMp3HuffmanDescriptor& descriptor = kMp3HuffmanDescriptors[t];
        SHuffmanTable& table = gHuffman[count];
        char* end = nullptr;
        const long number = std::strtol(descriptor.name, &end, 10);
        if (end == descriptor.name || *end != '\0' || number != descriptor.number) {
            FATAL_ERROR("wrong table number %u.  File: %s", static_cast<unsigned>(descriptor.number), gStreamName);
        }
        table.name = descriptor.name;
        table.number = descriptor.number;
        table.xSize = descriptor.xSize;
        table.ySize = descriptor.ySize;
        table.linbits = descriptor.linbits;
        if (descriptor.reference == -1) {
            buildTree(descriptor, gTreeNodes[count], &table.treeLength);
            table.tree = gTreeNodes[count];
        } else if (descriptor.reference >= 0 && descriptor.reference < count) {
            const SHuffmanTable& source = gHuffman[descriptor.reference];
            if (source.xSize != descriptor.xSize || source.ySize != descriptor.ySize) {
                FATAL_ERROR("wrong table %u reference.  File: %s", static_cast<unsigned>(descriptor.number),
                            gStreamName);
            }
            table.tree = source.tree;
            table.treeLength = source.treeLength;
        } else {
            FATAL_ERROR("huffman decodertable error at table %d.  File: %s", descriptor.number, gStreamName);
        }
        ++count;
    }
    if (count != kMp3HuffmanTableCount) {
        FATAL_ERROR("decoder table read error.  File: %s", gStreamName);
    }
    gHuffmanBuilt = true;
}

int16_t toSample(const float sum) {
    const float value = sum * 32768.0f;
    if (!(value == value)) {
        return 0;
    }
    if (value >= 32767.0f) {
        return 32767;
    }
    if (value <= -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(value > 0 ? static_cast<int32_t>(value + 0.5f) : static_cast<int32_t>(value - 0.5f));
}

SMp3Header parseHeader(const uint32_t word) {
    SMp3Header header;
    header.lsf = ((word >> 19) & 1u) ? 0 : 1;
    header.layer = 4 - static_cast<int32_t>((word >> 17) & 3u);
    header.protection = static_cast<int32_t>((word >> 16) & 1u);
    header.bitRateIndex = static_cast<int32_t>((word >> 12) & 15u);
    header.sampleRateIndex = static_cast<int32_t>((word >> 10) & 3u);
    header.padding = static_cast<int32_t>((word >> 9) & 1u);
    header.mode = static_cast<int32_t>((word >> 6) & 3u);
    header.modeExtension = static_cast<int32_t>((word >> 4) & 3u);
    header.channels = header.mode == 3 ? 1 : 2;
    if (header.layer >= 1 && header.layer <= 3 && header.sampleRateIndex < 3) {
        header.bitRate = kMp3BitRates[header.lsf][header.layer - 1][header.bitRateIndex];
        header.sampleRate = kMp3SampleRates[header.lsf][header.sampleRateIndex];
    }
    return header;
}

// Reserved values make a header a false sync: layer field 00, bit-rate index 15, sampling
// frequency index 3.
bool isWellFormed(const uint32_t word) {
    return ((word >> 17) & 3u) != 0 && ((word >> 12) & 15u) != 15 && ((word >> 10) & 3u) != 3;
}

// While decoding: only frames this decoder can decode, in the stream's format.
bool acceptStreamHeader(const uint32_t word, const void* const context) {
    if (!isWellFormed(word)) {
        return false;
    }
    const SMp3Header header = parseHeader(word);
    if (header.layer == 2 || header.bitRateIndex == 0) {
        return false;
    }
    const Mp3Decoder& decoder = *static_cast<const Mp3Decoder*>(context);
    return (decoder.sampleRate == 0 || decoder.sampleRate == header.sampleRate) &&
           (decoder.channels == 0 || decoder.channels == header.channels);
}

// The open's probe: the first frame this decoder can decode; what it had to pass over is noted so
// that a Layer II or free-format stream is refused with its reason.
struct SProbe {
    const Mp3Decoder* decoder = nullptr;
    bool sawLayer2 = false;
    bool sawFreeFormat = false;
};

bool acceptProbeHeader(const uint32_t word, const void* const context) {
    const SProbe& probe = *static_cast<const SProbe*>(context);
    if (isWellFormed(word)) {
        const SMp3Header header = parseHeader(word);
        const_cast<SProbe&>(probe).sawLayer2 |= header.layer == 2;
        const_cast<SProbe&>(probe).sawFreeFormat |= header.bitRateIndex == 0;
    }
    return acceptStreamHeader(word, probe.decoder);
}

int32_t jointStereoBound(const SMp3Header& header) {
    if (header.mode != 1) {
        return 32;
    }
    if (header.layer == 1 || header.layer == 2) {
        return (header.modeExtension + 1) * 4;
    }
    if (header.layer == 3) {
        return 32;
    }
    debugPrintf("MP3: **ERROR** js_bound bad layer/modext (%d/%d)  File: %s\n", header.layer, header.modeExtension,
                gStreamName);
    return 32;
}

double power43(const int32_t value) {
    const int32_t magnitude = std::abs(value);
    const double result = magnitude < 200 ? gPow43Cache[magnitude] : std::pow(static_cast<double>(magnitude), 4.0 / 3.0);
    return value < 0 ? -result : result;
}

double power2Quarter(const int32_t exponent) {
    if (exponent <= 0 && exponent > -200) {
        return gPow2Cache[-exponent];
    }
    return std::pow(2.0, exponent / 4.0);
}

}  // namespace

Mp3Decoder::Mp3Decoder() {
    std::memset(pcm, 0, sizeof(pcm));
    std::memset(reservoir, 0, sizeof(reservoir));
    std::memset(synthRing, 0, sizeof(synthRing));
    std::memset(lsfScalefacs, 0, sizeof(lsfScalefacs));
    std::memset(overlap, 0, sizeof(overlap));
    std::memset(quantized, 0, sizeof(quantized));
    std::memset(spectrum, 0, sizeof(spectrum));
}

Mp3Decoder::~Mp3Decoder() {
    // The reader thread must not write into freed read buffers.
    close();
}

void Mp3Decoder::reportError(const char* const message) const {
    debugPrintf("MP3: **ERROR** %s  File: %s\n", message, gStreamName);
}

void Mp3Decoder::init() {
    leftoverCount = 0;
    leftoverPosition = 0;
    input.clear();
}

bool Mp3Decoder::open(const char* const path, const bool probe) {
    close();
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", path);
    if (!getFileInfo(&info)) {
        return false;
    }
    return openFileInfo(info, probe);
}

bool Mp3Decoder::openFileInfo(const SFileInfo& info, const bool probe) {
    close();
    input.file = info;
    setStreamName(info.path);
    resetState();
    if (probe) {
        buildTables();
        sampleRate = 0;
        channels = 0;
        input.skipId3v2();
        SProbe check;
        check.decoder = this;
        if (!input.findSync(acceptProbeHeader, &check)) {
            if (check.sawLayer2) {
                debugPrintf("MP3: **ERROR** MPEG Layer 2 - pick_table - can't load tables!  File: %s\n", gStreamName);
            } else if (check.sawFreeFormat) {
                debugPrintf("MP3: **ERROR** Free format is not supported.  File: %s\n", gStreamName);
            }
            close();
            return false;
        }
        const SMp3Header header = parseHeader(input.syncWord);
        sampleRate = header.sampleRate;
        channels = header.channels;
    } else {
        sampleRate = 0;
        channels = 0;
    }
    return seek(0);
}

void Mp3Decoder::close() {
    input.cancelRead();
    leftoverCount = 0;
    leftoverPosition = 0;
    input.clear();
}

void Mp3Decoder::resetState() {
    leftoverCount = 0;
    leftoverPosition = 0;
    frameNumber = 0;
    input.restart();
    reservoirWritten = 0;
    reservoirBitsTaken = 0;
    reservoirBytePos = 0;
    reservoirBitsLeft = 8;
    frameStart = 0;
    std::memset(synthRing, 0, sizeof(synthRing));
    synthOffset[0] = synthOffset[1] = 64;
    std::memset(overlap, 0, sizeof(overlap));
    std::memset(scalefacLong, 0, sizeof(scalefacLong));
    std::memset(scalefacShort, 0, sizeof(scalefacShort));
}

int32_t Mp3Decoder::read(int16_t* out, int32_t count, const bool nonBlocking) {
    setStreamName(input.file.path);
    int32_t delivered = 0;
    for (;;) {
        const int32_t fromLeftover = std::min(count, leftoverCount);
        if (fromLeftover > 0) {
            std::memcpy(out, pcm + leftoverPosition * channels,
                        static_cast<size_t>(fromLeftover * channels) * sizeof(int16_t));
            out += fromLeftover * channels;
            leftoverPosition += fromLeftover;
            leftoverCount -= fromLeftover;
            delivered += fromLeftover;
            count -= fromLeftover;
        }
        while (count >= kMp3MaxFrameSamples) {
            const int32_t result = decodeFrame(out, nonBlocking);
            if (result <= 0) {
                return delivered > 0 ? delivered : result;
            }
            out += result * channels;
            delivered += result;
            count -= result;
        }
        if (count < 1) {
            return delivered;
        }
        const int32_t result = decodeFrame(pcm, nonBlocking);
        if (result <= 0) {
            leftoverCount = 0;
            return delivered > 0 ? delivered : result;
        }
        leftoverCount = result;
        leftoverPosition = 0;
    }
}

bool Mp3Decoder::seek(int32_t position) {
    resetState();
    while (position >= kSeekDecodeMargin) {
        const int32_t result = decodeFrame(nullptr, false);
        if (result <= 0) {
            return false;
        }
        position -= result;
    }
    while (position > 0) {
        const int32_t result = decodeFrame(pcm, false);
        if (result <= 0) {
            return false;
        }
        if (position < result) {
            leftoverPosition = position;
            leftoverCount = result - position;
            return true;
        }
        position -= result;
    }
    return true;
}

int32_t Mp3Decoder::countSamples() {
    seek(0);
    int32_t total = 0;
    for (;;) {
        const int32_t result = decodeFrame(nullptr, false);
        if (result <= 0) {
            break;
        }
        total += result;
    }
    // Leave the stream at its start, ready to play.
    seek(0);
    return total;
}

void Mp3Decoder::hputbuf(const uint32_t value, const int32_t bits) {
    if (bits != 8) {
        FATAL_ERROR("hputbuf - Not Supported yet!!  File: %s", gStreamName);
    }
    reservoir[reservoirWritten & (kMp3ReservoirSize - 1)] = static_cast<uint8_t>(value);
    ++reservoirWritten;
}

uint32_t Mp3Decoder::takeReservoirBit() {
    if (reservoirBitsLeft == 0) {
        reservoirBitsLeft = 8;
        ++reservoirBytePos;
    }
    --reservoirBitsLeft;
    ++reservoirBitsTaken;
    if (reservoirBytePos >= reservoirWritten) {
        return 0;
    }
    return (reservoir[reservoirBytePos & (kMp3ReservoirSize - 1)] >> reservoirBitsLeft) & 1u;
}

uint32_t Mp3Decoder::takeReservoirBits(const int32_t count) {
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        value = (value << 1) | takeReservoirBit();
    }
    return value;
}

bool Mp3Decoder::setReservoirBits(int64_t bits) {
    const int64_t limit = static_cast<int64_t>(reservoirWritten) * 8;
    const bool inside = bits <= limit;
    bits = std::clamp<int64_t>(bits, 0, limit);
    reservoirBitsTaken = bits;
    reservoirBytePos = static_cast<int32_t>(bits / 8);
    reservoirBitsLeft = 8 - static_cast<int32_t>(bits % 8);
    return inside;
}

int32_t Mp3Decoder::decodeFrame(int16_t* const out, const bool nonBlocking) {
    if (input.endOfStream) {
        return -1;
    }
    if (nonBlocking && !input.isReady()) {
        return 0;
    }
    buildTables();
    input.skipId3v2();
    if (!input.findSync(acceptStreamHeader, this)) {
        return -1;
    }
    const int64_t frameMark = input.bitsTaken - 20;
    ++frameNumber;
    const SMp3Header header = parseHeader(input.syncWord);
    if (sampleRate == 0 || channels == 0) {
        sampleRate = header.sampleRate;
        channels = header.channels;
    }
    if (header.protection == 0) {
        input.takeBits(16);
    }
    int32_t samples = 0;
    int32_t slotBits = 8;
    if (header.layer == 1) {
        samples = decodeLayer1(out, header);
        slotBits = 32;
    } else {
        samples = decodeLayer3(out, header);
    }
    const int32_t samplesPerFrame = header.layer == 1 ? 384 : (header.lsf ? 576 : 1152);
    const int64_t frameBits =
        (static_cast<int64_t>(header.bitRate) * 1000 * samplesPerFrame / header.sampleRate / slotBits + header.padding) *
        slotBits;
    for (;;) {
        const int64_t remaining = frameBits - (input.bitsTaken - frameMark + 12);
        if (remaining <= 0 || input.endOfStream) {
            break;
        }
        input.takeBits(static_cast<int32_t>(std::min<int64_t>(remaining, 32)));
    }
    if (input.pastEnd) {
        // The file ends inside this frame.
        return -1;
    }
    return samples;
}

int32_t Mp3Decoder::decodeLayer1(int16_t* const out, const SMp3Header& header) {
    const int32_t channelCount = header.channels;
    const int32_t bound = std::min(jointStereoBound(header), 32);
    int32_t allocation[2][32] = {};
    int32_t scalefactor[2][32] = {};
    bool corrupt = false;
    for (int32_t sb = 0; sb < 32; ++sb) {
        if (sb < bound) {
            for (int32_t ch = 0; ch < channelCount; ++ch) {
                allocation[ch][sb] = static_cast<int32_t>(input.takeBits(4));
            }
        } else {
            allocation[0][sb] = allocation[1][sb] = static_cast<int32_t>(input.takeBits(4));
        }
        corrupt = corrupt || allocation[0][sb] == 15 || allocation[1][sb] == 15;
    }
    for (int32_t sb = 0; sb < 32 && !corrupt; ++sb) {
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            if (allocation[ch][sb] != 0) {
                scalefactor[ch][sb] = static_cast<int32_t>(input.takeBits(6));
                corrupt = corrupt || scalefactor[ch][sb] == 63;
            }
        }
    }
    if (corrupt) {
        reportError("Corrupt Layer I frame (forbidden allocation or scale factor).");
        if (out != nullptr) {
            std::memset(out, 0, static_cast<size_t>(384 * channelCount) * sizeof(int16_t));
        }
        return 384;
    }
    if (out == nullptr) {
        return 384;
    }
    for (int32_t group = 0; group < 12; ++group) {
        float subbands[2][32] = {};
        for (int32_t sb = 0; sb < 32; ++sb) {
            const int32_t readChannels = sb < bound ? channelCount : 1;
            for (int32_t ch = 0; ch < readChannels; ++ch) {
                const int32_t bits = allocation[ch][sb] + 1;
                if (bits == 1) {
                    continue;
                }
                const uint32_t raw = input.takeBits(bits);
                const double half = static_cast<double>(1u << (bits - 1));
                double fraction = ((raw >> (bits - 1)) & 1u) ? 0.0 : -1.0;
                fraction += static_cast<double>(raw & ((1u << (bits - 1)) - 1u)) / half;
                fraction = (fraction + 1.0 / half) * static_cast<double>(1u << bits) / ((1u << bits) - 1u);
                if (sb < bound) {
                    subbands[ch][sb] = static_cast<float>(fraction * std::pow(2.0, 1.0 - scalefactor[ch][sb] / 3.0));
                } else {
                    for (int32_t c = 0; c < channelCount; ++c) {
                        subbands[c][sb] =
                            static_cast<float>(fraction * std::pow(2.0, 1.0 - scalefactor[c][sb] / 3.0));
                    }
                }
            }
        }
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            synthesize(ch, subbands[ch], out + group * 32 * channelCount + ch, channelCount);
        }
    }
    return 384;
}

void Mp3Decoder::readSideInfo(const SMp3Header& header) {
    const int32_t channelCount = header.channels;
    if (header.lsf) {
        mainDataBegin = static_cast<int32_t>(input.takeBits(8));
        input.takeBits(channelCount == 1 ? 1 : 2);
    } else {
        mainDataBegin = static_cast<int32_t>(input.takeBits(9));
        input.takeBits(channelCount == 1 ? 5 : 3);
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            for (int32_t i = 0; i < 4; ++i) {
                scfsi[ch][i] = static_cast<int32_t>(input.takeBit());
            }
        }
    }
    const int32_t granuleCount = header.lsf ? 1 : 2;
    for (int32_t gr = 0; gr < granuleCount; ++gr) {
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            SMp3GranuleInfo& info = granules[gr][ch];
            info.part23Length = static_cast<int32_t>(input.takeBits(12));
            info.bigValues = static_cast<int32_t>(input.takeBits(9));
            info.globalGain = static_cast<int32_t>(input.takeBits(8));
            info.scalefacCompress = static_cast<int32_t>(input.takeBits(header.lsf ? 9 : 4));
            info.windowSwitching = static_cast<int32_t>(input.takeBit());
            if (info.windowSwitching) {
                info.blockType = static_cast<int32_t>(input.takeBits(2));
                info.mixedBlock = static_cast<int32_t>(input.takeBit());
                if (info.blockType != 2) {
                    info.mixedBlock = 0;
                }
                info.tableSelect[0] = static_cast<int32_t>(input.takeBits(5));
                info.tableSelect[1] = static_cast<int32_t>(input.takeBits(5));
                info.tableSelect[2] = 0;
                for (int32_t w = 0; w < 3; ++w) {
                    info.subblockGain[w] = static_cast<int32_t>(input.takeBits(3));
                }
                info.region0Count = (info.blockType == 2 && !info.mixedBlock) ? 8 : 7;
                info.region1Count = 20 - info.region0Count;
            } else {
                info.blockType = 0;
                info.mixedBlock = 0;
                for (int32_t r = 0; r < 3; ++r) {
                    info.tableSelect[r] = static_cast<int32_t>(input.takeBits(5));
                }
                info.subblockGain[0] = info.subblockGain[1] = info.subblockGain[2] = 0;
                info.region0Count = static_cast<int32_t>(input.takeBits(4));
                info.region1Count = static_cast<int32_t>(input.takeBits(3));
            }
            info.preflag = header.lsf ? 0 : static_cast<int32_t>(input.takeBit());
            info.scalefacScale = static_cast<int32_t>(input.takeBit());
            info.count1TableSelect = static_cast<int32_t>(input.takeBit());
        }
    }
}

void Mp3Decoder::readScalefactors(const SMp3Header& header, const int32_t granule, const int32_t channel) {
    if (header.lsf) {
        readLsfScalefactors(header, channel);
        return;
    }
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int32_t slen1 = kMp3Slen[0][info.scalefacCompress];
    const int32_t slen2 = kMp3Slen[1][info.scalefacCompress];
    int32_t* const longs = scalefacLong[channel];
    int32_t(*const shorts)[3] = scalefacShort[channel];
    if (info.windowSwitching && info.blockType == 2) {
        int32_t firstShort = 0;
        if (info.mixedBlock) {
            for (int32_t sfb = 0; sfb < 8; ++sfb) {
                longs[sfb] = static_cast<int32_t>(takeReservoirBits(slen1));
            }
            firstShort = 3;
        }
        for (int32_t sfb = firstShort; sfb < 12; ++sfb) {
            for (int32_t w = 0; w < 3; ++w) {
                shorts[sfb][w] = static_cast<int32_t>(takeReservoirBits(sfb < 6 ? slen1 : slen2));
            }
        }
        shorts[12][0] = shorts[12][1] = shorts[12][2] = 0;
        return;
    }
    static const int32_t kGroups[5] = {0, 6, 11, 16, 21};
    for (int32_t group = 0; group < 4; ++group) {
        if (granule == 0 || scfsi[channel][group] == 0) {
            for (int32_t sfb = kGroups[group]; sfb < kGroups[group + 1]; ++sfb) {
                longs[sfb] = static_cast<int32_t>(takeReservoirBits(group < 2 ? slen1 : slen2));
            }
        }
    }
    longs[21] = 0;
}

void Mp3Decoder::readLsfScalefactors(const SMp3Header& header, const int32_t channel) {
    SMp3GranuleInfo& info = granules[0][channel];
    const int32_t compress = info.scalefacCompress;
    int32_t slen[4] = {0, 0, 0, 0};
    int32_t table = 0;
    info.preflag = 0;
    const bool intensityRight = header.mode == 1 && (header.modeExtension & 1) && channel == 1;
    if (!intensityRight) {
        if (compress < 400) {
            slen[0] = (compress >> 4) / 5;
            slen[1] = (compress >> 4) % 5;
            slen[2] = (compress & 15) >> 2;
            slen[3] = compress & 3;
            table = 0;
        } else if (compress < 500) {
            const int32_t c = compress - 400;
            slen[0] = (c >> 2) / 5;
            slen[1] = (c >> 2) % 5;
            slen[2] = c & 3;
            table = 1;
        } else {
            const int32_t c = compress - 500;
            slen[0] = c / 3;
            slen[1] = c % 3;
            table = 2;
            info.preflag = 1;
        }
    } else {
        const int32_t c = compress >> 1;
        if (c < 180) {
            slen[0] = c / 36;
            slen[1] = (c % 36) / 6;
            slen[2] = (c % 36) % 6;
            table = 3;
        } else if (c < 244) {
            const int32_t d = c - 180;
            slen[0] = (d % 64) >> 4;
            slen[1] = (d % 16) >> 2;
            slen[2] = d % 4;
            table = 4;
        } else {
            const int32_t d = c - 244;
            slen[0] = d / 3;
            slen[1] = d % 3;
            table = 5;
        }
    }
    const int32_t kind = (info.windowSwitching && info.blockType == 2) ? (info.mixedBlock ? 2 : 1) : 0;
    int32_t limits[45] = {};
    int32_t count = 0;
    for (int32_t part = 0; part < 4; ++part) {
        const int32_t bands = kMp3SfbPartitions[table][kind][part];
        for (int32_t i = 0; i < bands && count < 45; ++i) {
            lsfScalefacs[count] = static_cast<int32_t>(takeReservoirBits(slen[part]));
            limits[count] = (1 << slen[part]) - 1;
            ++count;
        }
    }
    int32_t* const longs = scalefacLong[channel];
    int32_t(*const shorts)[3] = scalefacShort[channel];
    if (kind == 0) {
        for (int32_t sfb = 0; sfb < 21; ++sfb) {
            longs[sfb] = lsfScalefacs[sfb];
            intensityLimitLong[sfb] = limits[sfb];
        }
        longs[21] = 0;
        intensityLimitLong[21] = limits[20];
        return;
    }
    int32_t k = 0;
    int32_t firstShort = 0;
    if (kind == 2) {
        for (int32_t sfb = 0; sfb < 6; ++sfb, ++k) {
            longs[sfb] = lsfScalefacs[k];
            intensityLimitLong[sfb] = limits[k];
        }
        firstShort = 3;
    }
    for (int32_t sfb = firstShort; sfb < 12; ++sfb) {
        for (int32_t w = 0; w < 3; ++w, ++k) {
            shorts[sfb][w] = lsfScalefacs[k];
            intensityLimitShort[sfb][w] = limits[k];
        }
    }
    for (int32_t w = 0; w < 3; ++w) {
        shorts[12][w] = 0;
        intensityLimitShort[12][w] = intensityLimitShort[11][w];
    }
}

bool Mp3Decoder::decodeHuffman(const SMp3Header& header, const int32_t granule, const int32_t channel,
                               const int64_t partEnd) {
    buildHuffmanTables();
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int16_t* const longBands = kMp3LongBands[header.lsf][header.sampleRateIndex];
    // Walks a tree one reservoir bit at a time; false for a code that never ends.
    const auto decodeValue = [this](const SHuffmanTable& table, int32_t* const value) {
        const uint16_t(*const tree)[2] = table.tree;
        if (tree == nullptr || table.treeLength == 0) {
            return false;
        }
        int32_t point = 0;
        for (int32_t level = 0; level < 32; ++level) {
            if (tree[point][0] == 0) {
                *value = tree[point][1];
                return true;
            }
            point += tree[point][takeReservoirBit()];
        }
        return false;
    };
    const int32_t bigEnd = std::min(info.bigValues * 2, 576);
    int32_t region1 = 0;
    int32_t region2 = 0;
    if (info.windowSwitching) {
        // Short and mixed blocks change tables at line 36, where the lower rates' mixed blocks also
        // switch to short windows; start and stop windows at the ninth long band.
        region1 = info.blockType == 2 ? 36 : longBands[8];
        region2 = 576;
    } else {
        region1 = longBands[std::min(info.region0Count + 1, 22)];
        region2 = longBands[std::min(info.region0Count + info.region1Count + 2, 22)];
    }
    int32_t* const q = quantized;
    int32_t line = 0;
    for (; line < bigEnd; line += 2) {
        const int32_t select = line < region1 ? info.tableSelect[0] : (line < region2 ? info.tableSelect[1] : info.tableSelect[2]);
        const SHuffmanTable& table = gHuffman[select];
        int32_t value = 0;
        if (!decodeValue(table, &value)) {
            reportError("Illegal Huffman code in data.");
            return false;
        }
        int32_t x = value >> 4;
        int32_t y = value & 15;
        if (table.linbits > 0 && x == table.xSize - 1) {
            x += static_cast<int32_t>(takeReservoirBits(table.linbits));
        }
        if (x != 0 && takeReservoirBit()) {
            x = -x;
        }
        if (table.linbits > 0 && y == table.ySize - 1) {
            y += static_cast<int32_t>(takeReservoirBits(table.linbits));
        }
        if (y != 0 && takeReservoirBit()) {
            y = -y;
        }
        q[line] = x;
        q[line + 1] = y;
    }
    const SHuffmanTable& quadTable = gHuffman[32 + info.count1TableSelect];
    bool quadDecoded = false;
    while (reservoirBitsTaken < partEnd && line < 576) {
        int32_t value = 0;
        if (!decodeValue(quadTable, &value)) {
            reportError("Illegal Huffman code in data.");
            return false;
        }
        int32_t values[4] = {(value >> 3) & 1, (value >> 2) & 1, (value >> 1) & 1, value & 1};
        for (int32_t k = 0; k < 4; ++k) {
            if (values[k] != 0 && takeReservoirBit()) {
                values[k] = -values[k];
            }
            if (line + k < 576) {
                q[line + k] = values[k];
            }
        }
        line += 4;
        quadDecoded = true;
    }
    if (quadDecoded && reservoirBitsTaken > partEnd) {
        line -= 4;
    }
    line = std::min(line, 576);
    std::fill(q + line, q + 576, 0);
    nonzeroEnd[channel] = line;
    return true;
}

void Mp3Decoder::requantize(const SMp3Header& header, const int32_t granule, const int32_t channel) {
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int16_t* const longBands = kMp3LongBands[header.lsf][header.sampleRateIndex];
    const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];
    float* const xr = spectrum[channel];
    const int32_t limit = nonzeroEnd[channel];
    std::fill(xr, xr + 576, 0.0f);
    const int32_t base = info.globalGain - 210;
    const int32_t multiplier = 2 * (1 + info.scalefacScale);
    const auto scaleLines = [&](const int32_t start, const int32_t end, const int32_t exponent) {
        const int32_t stop = std::min(end, limit);
        if (start >= stop) {
            return;
        }
        const double scale = power2Quarter(exponent);
        for (int32_t i = start; i < stop; ++i) {
            if (quantized[i] != 0) {
                xr[i] = static_cast<float>(power43(quantized[i]) * scale);
            }
        }
    };
    const auto longExponent = [&](const int32_t sfb) {
        const int32_t pre = info.preflag ? kMp3Pretab[sfb] : 0;
        return base - multiplier * (scalefacLong[channel][sfb] + pre);
    };
    if (info.windowSwitching && info.blockType == 2) {
        int32_t firstShort = 0;
        if (info.mixedBlock) {
            for (int32_t sfb = 0; longBands[sfb] < 36; ++sfb) {
                scaleLines(longBands[sfb], longBands[sfb + 1], longExponent(sfb));
            }
            firstShort = 3;
        }
        for (int32_t sfb = firstShort; sfb < 13; ++sfb) {
            const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
            for (int32_t w = 0; w < 3; ++w) {
                const int32_t start = shortBands[sfb] * 3 + w * width;
                const int32_t exponent =
                    base - 8 * info.subblockGain[w] - multiplier * scalefacShort[channel][sfb][w];
                scaleLines(start, start + width, exponent);
            }
        }
        return;
    }
    for (int32_t sfb = 0; sfb < 22; ++sfb) {
        scaleLines(longBands[sfb], longBands[sfb + 1], longExponent(sfb));
    }
}

void Mp3Decoder::processStereo(const SMp3Header& header, const int32_t granule) {
    const bool midSide = header.mode == 1 && (header.modeExtension & 2);
    const bool intensity = header.mode == 1 && (header.modeExtension & 1);
    if (!midSide && !intensity) {
        return;
    }
    float* const left = spectrum[0];
    float* const right = spectrum[1];
    int32_t position[576];
    std::fill(position, position + 576, -1);
    const int32_t end = std::max(nonzeroEnd[0], nonzeroEnd[1]);
    int32_t intensityEnd = end;
    if (intensity) {
        const SMp3GranuleInfo& info = granules[granule][1];
        const int16_t* const longBands = kMp3LongBands[header.lsf][header.sampleRateIndex];
        const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];
        const auto legal = [&](const int32_t value, const int32_t limit) {
            return header.lsf ? value != limit : value != 7;
        };
        const auto markLong = [&](const int32_t fromLine) {
            int32_t sfb = 0;
            while (sfb < 22 && longBands[sfb] <= fromLine) {
                ++sfb;
            }
            const int32_t lastBand = info.windowSwitching && info.blockType == 2 ? (header.lsf ? 6 : 8) : 22;
            for (; sfb < lastBand; ++sfb) {
                const int32_t source = std::min(sfb, 20);
                const int32_t value = scalefacLong[1][source];
                if (legal(value, intensityLimitLong[source])) {
                    std::fill(position + longBands[sfb], position + longBands[sfb + 1], value);
                }
            }
        };
        if (info.windowSwitching && info.blockType == 2) {
            const int32_t firstShort = info.mixedBlock ? 3 : 0;
            int32_t highestStart = 0;
            for (int32_t w = 0; w < 3; ++w) {
                int32_t last = firstShort - 1;
                for (int32_t sfb = 12; sfb >= firstShort && last < firstShort; --sfb) {
                    const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
                    const int32_t start = shortBands[sfb] * 3 + w * width;
                    for (int32_t i = start; i < start + width; ++i) {
                        if (right[i] != 0.0f) {
                            last = sfb;
                            break;
                        }
                    }
                    if (last == sfb) {
                        break;
                    }
                }
                const int32_t first = last + 1;
                highestStart = std::max(highestStart, first);
                for (int32_t sfb = first; sfb < 13; ++sfb) {
                    const int32_t source = std::min(sfb, 11);
                    const int32_t value = scalefacShort[1][source][w];
                    if (!legal(value, intensityLimitShort[source][w])) {
                        continue;
                    }
                    const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
                    const int32_t start = shortBands[sfb] * 3 + w * width;
                    std::fill(position + start, position + start + width, value);
                }
            }
            if (info.mixedBlock && highestStart <= 3) {
                int32_t lastLine = -1;
                for (int32_t i = 35; i >= 0; --i) {
                    if (right[i] != 0.0f) {
                        lastLine = i;
                        break;
                    }
                }
                markLong(lastLine);
            }
        } else {
            int32_t lastLine = -1;
            for (int32_t i = nonzeroEnd[1] - 1; i >= 0; --i) {
                if (right[i] != 0.0f) {
                    lastLine = i;
                    break;
                }
            }
            markLong(lastLine);
        }
        intensityEnd = nonzeroEnd[0];
    }
    const int32_t scale = granules[granule][1].scalefacCompress & 1;
    const int32_t stop = std::max(end, intensityEnd);
    for (int32_t i = 0; i < stop; ++i) {
        const int32_t value = position[i];
        if (value < 0) {
            if (midSide) {
                const float a = left[i];
                const float b = right[i];
                left[i] = (a + b) * kMidSide;
                right[i] = (a - b) * kMidSide;
            }
        } else if (intensity) {
            const float* const factors =
                header.lsf ? gIntensityLsf[scale][value & 63] : gIntensityMpeg1[value & 15];
            const float v = left[i];
            left[i] = v * factors[0];
            right[i] = v * factors[1];
        } else {
            reportError("Error in streo processing.");
        }
    }
    nonzeroEnd[0] = nonzeroEnd[1] = stop;
}

void Mp3Decoder::hybridSynthesis(const SMp3Header& header, const int32_t granule, const int32_t channel,
                                 int16_t* const out) {
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];
    const float* const xr = spectrum[channel];
    const bool shortBlock = info.windowSwitching && info.blockType == 2;
    float lines[576];
    if (shortBlock) {
        const int32_t longEnd = info.mixedBlock ? 36 : 0;
        std::copy(xr, xr + longEnd, lines);
        for (int32_t sfb = info.mixedBlock ? 3 : 0; sfb < 13; ++sfb) {
            const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
            const int32_t start = shortBands[sfb] * 3;
            for (int32_t w = 0; w < 3; ++w) {
                for (int32_t f = 0; f < width; ++f) {
                    lines[start + w + 3 * f] = xr[start + w * width + f];
                }
            }
        }
    } else {
        std::copy(xr, xr + 576, lines);
    }
    const int32_t aliasLimit = shortBlock ? (info.mixedBlock ? 1 : 0) : 31;
    const int32_t usedSubbands = std::min(32, (nonzeroEnd[channel] + 17) / 18 + 1);
    for (int32_t sb = 0; sb < std::min(aliasLimit, usedSubbands); ++sb) {
        float* const upper = lines + 18 * sb;
        float* const lower = lines + 18 * (sb + 1);
        for (int32_t i = 0; i < 8; ++i) {
            const float a = upper[17 - i];
            const float b = lower[i];
            upper[17 - i] = a * gAliasCs[i] - b * gAliasCa[i];
            lower[i] = b * gAliasCs[i] + a * gAliasCa[i];
        }
    }
    float hybrid[18][32];
    for (int32_t sb = 0; sb < 32; ++sb) {
        const float* const in = lines + 18 * sb;
        const int32_t blockType = info.windowSwitching ? ((info.mixedBlock && sb < 2) ? 0 : info.blockType) : 0;
        float raw[36] = {};
        bool silent = true;
        for (int32_t m = 0; m < 18 && silent; ++m) {
            silent = in[m] == 0.0f;
        }
        if (!silent) {
            if (blockType == 2) {
                for (int32_t w = 0; w < 3; ++w) {
                    for (int32_t p = 0; p < 12; ++p) {
                        float sum = 0.0f;
                        for (int32_t m = 0; m < 6; ++m) {
                            sum += in[w + 3 * m] * gShortCos[p][m];
                        }
                        raw[6 * w + p + 6] += sum * gImdctWindow[2][p];
                    }
                }
            } else {
                for (int32_t m = 0; m < 18; ++m) {
                    const float value = in[m];
                    if (std::fabs(value) <= kImdctSkip) {
                        continue;
                    }
                    const float* const cosines = gLongCos[m];
                    for (int32_t p = 0; p < 36; ++p) {
                        raw[p] += value * cosines[p];
                    }
                }
                const float* const window = gImdctWindow[blockType];
                for (int32_t p = 0; p < 36; ++p) {
                    raw[p] *= window[p];
                }
            }
        }
        float* const previous = overlap[channel][sb];
        for (int32_t i = 0; i < 18; ++i) {
            float value = raw[i] + previous[i];
            previous[i] = raw[i + 18];
            if ((sb & 1) && (i & 1)) {
                value = -value;
            }
            hybrid[i][sb] = value;
        }
    }
    const int32_t stride = header.channels;
    for (int32_t ss = 0; ss < 18; ++ss) {
        synthesize(channel, hybrid[ss], out + ss * 32 * stride + channel, stride);
    }
}

void Mp3Decoder::synthesize(const int32_t channel, const float* const subbands, int16_t* const out,
                            const int32_t stride) {
    const int32_t offset = (synthOffset[channel] + 960) & 1023;
    synthOffset[channel] = offset;
    float* const ring = synthRing[channel];
    int32_t active[32];
    int32_t activeCount = 0;
    for (int32_t k = 0; k < 32; ++k) {
        if (std::fabs(subbands[k]) > kSynthesisSkip) {
            active[activeCount++] = k;
        }
    }
    float* const entries = ring + offset;
    std::fill(entries, entries + 64, 0.0f);
    for (int32_t a = 0; a < activeCount; ++a) {
        const float* const column = gSynthMatrix[active[a]];
        const float value = subbands[active[a]];
        for (int32_t i = 0; i < 64; ++i) {
            entries[i] += column[i] * value;
        }
    }
    // offset is a multiple of 64, so each run of 32 ring entries below is contiguous.
    float sums[32] = {};
    for (int32_t m = 0; m < 8; ++m) {
        const float* const first = ring + ((offset + 128 * m) & 1023);
        const float* const second = ring + ((offset + 128 * m + 96) & 1023);
        const float* const window = gSynthWindow + 64 * m;
        for (int32_t j = 0; j < 32; ++j) {
            sums[j] += window[j] * first[j] + window[32 + j] * second[j];
        }
    }
    for (int32_t j = 0; j < 32; ++j) {
        out[j * stride] = toSample(sums[j]);
    }
}

int32_t Mp3Decoder::decodeLayer3(int16_t* const out, const SMp3Header& header) {
    const int32_t channelCount = header.channels;
    const int32_t granuleCount = header.lsf ? 1 : 2;
    const int32_t samples = 576 * granuleCount;
    frameRate = header.sampleRateIndex;
    readSideInfo(header);
    const int32_t sideBytes = header.lsf ? (channelCount == 1 ? 9 : 17) : (channelCount == 1 ? 17 : 32);
    const int32_t frameBytes = (header.lsf ? 72000 : 144000) * header.bitRate / header.sampleRate + header.padding;
    const int32_t mainBytes = std::max(0, frameBytes - 4 - (header.protection ? 0 : 2) - sideBytes);
    for (int32_t i = 0; i < mainBytes; ++i) {
        hputbuf(input.takeBits(8), 8);
    }
    const int32_t misaligned = static_cast<int32_t>(reservoirBitsTaken % 8);
    if (misaligned != 0) {
        takeReservoirBits(8 - misaligned);
    }
    const int32_t mainDataEnd = static_cast<int32_t>(reservoirBitsTaken / 8);
    const int32_t discard = frameStart - mainDataEnd - mainDataBegin;
    if (mainDataEnd > kMp3ReservoirSize) {
        frameStart -= kMp3ReservoirSize;
        reservoirBytePos -= kMp3ReservoirSize;
        reservoirBitsTaken -= kMp3ReservoirSize * 8;
        reservoirWritten -= kMp3ReservoirSize;
    }
    frameStart += mainBytes;
    if (discard < 0) {
        char message[96];
        std::snprintf(message, sizeof(message), "Not enough main data to decode frame %d.", frameNumber - 1);
        reportError(message);
        if (out != nullptr) {
            std::memset(out, 0, static_cast<size_t>(samples * channelCount) * sizeof(int16_t));
        }
        return samples;
    }
    setReservoirBits(reservoirBitsTaken + static_cast<int64_t>(discard) * 8);
    if (out == nullptr) {
        return samples;
    }
    for (int32_t gr = 0; gr < granuleCount; ++gr) {
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            const SMp3GranuleInfo& info = granules[gr][ch];
            const int64_t partStart = reservoirBitsTaken;
            const int64_t partEnd = partStart + info.part23Length;
            bool good = true;
            if (info.windowSwitching && info.blockType == 0) {
                reportError("Side info bad: block_type == 0 in split block.");
                good = false;
            }
            if (good) {
                readScalefactors(header, gr, ch);
                good = decodeHuffman(header, gr, ch, partEnd);
            }
            if (!setReservoirBits(partEnd) && good) {
                reportError("Buffer overflow!!");
                good = false;
            }
            if (!good) {
                std::fill(quantized, quantized + 576, 0);
                nonzeroEnd[ch] = 0;
            }
            requantize(header, gr, ch);
        }
        if (channelCount == 2) {
            processStereo(header, gr);
        }
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            hybridSynthesis(header, gr, ch, out + gr * 576 * channelCount);
        }
    }
    return samples;
}
