#pragma once
#include "sound/Mp3Input.h"

#include <cstdint>

struct SFileInfo;

constexpr int32_t kMp3MaxFrameSamples = 1152;
constexpr int32_t kMp3ReservoirSize = 4096;
// The synthesis ring: 32 blocks of 64 entries, a time slot's block written before it is windowed.
constexpr int32_t kMp3SynthRingSize = 2048;

// Side information of one granule of one channel.
struct SMp3GranuleInfo {
    int32_t part23Length = 0;
    int32_t bigValues = 0;
    int32_t globalGain = 0;
    int32_t scalefacCompress = 0;
    int32_t windowSwitching = 0;
    int32_t blockType = 0;
    int32_t mixedBlock = 0;
    int32_t tableSelect[3] = {0, 0, 0};
    int32_t subblockGain[3] = {0, 0, 0};
    int32_t region0Count = 0;
    int32_t region1Count = 0;
    int32_t preflag = 0;
    int32_t scalefacScale = 0;
    int32_t count1TableSelect = 0;
};

// The header fields of one frame.
struct SMp3Header {
    int32_t lsf = 0;  // 1 for the lower sampling frequencies
    int32_t layer = 0;
    int32_t protection = 0;  // 0: a CRC word follows
    int32_t bitRateIndex = 0;
    int32_t sampleRateIndex = 0;
    int32_t padding = 0;
    int32_t mode = 0;
    int32_t modeExtension = 0;
    int32_t channels = 0;
    int32_t bitRate = 0;  // kbit/s
    int32_t sampleRate = 0;
};

// One MPEG audio stream decoded on demand into interleaved signed 16-bit samples. The object is
// large (its read buffers); allocate it on the heap and close it before freeing it.
class Mp3Decoder {
public:
    Mp3Decoder();
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    void init();
    bool open(const char* path, bool probe);
    bool openFileInfo(const SFileInfo& info, bool probe);
    void close();
    // Up to count sample frames into out; the frames written, else 0 (not ready) or -1 (ended).
    int32_t read(int16_t* out, int32_t count, bool nonBlocking);
    bool seek(int32_t position);
    int32_t countSamples();
    // The next frame into out (or nowhere); its sample frames, 0 when not ready, -1 at the end.
    int32_t decodeFrame(int16_t* out, bool nonBlocking);

    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t leftoverCount = 0;
    int32_t leftoverPosition = 0;
    int16_t pcm[kMp3MaxFrameSamples * 2];

    uint8_t reservoir[kMp3ReservoirSize];
    int32_t reservoirWritten = 0;
    int64_t reservoirBitsTaken = 0;
    int32_t reservoirBytePos = 0;
    int32_t reservoirBitsLeft = 8;
    uint64_t peekWindow = 0;  // the 8 reservoir bytes from peekByte, first byte highest
    int32_t peekByte = -1;    // -1: none kept

    Mp3Input input;
    int32_t frameStart = 0;
    int32_t frameNumber = 0;

    float synthRing[2][kMp3SynthRingSize];
    int32_t synthOffset[2] = {64, 64};
    int32_t lsfScalefacs[45];
    float overlap[2][18][32];  // by time slot, then subband

private:
    void hputbuf(uint32_t value, int32_t bits);
    // The next 32 reservoir bits, most significant first, without taking them.
    uint32_t peekReservoirBits();
    void skipReservoirBits(int32_t count);
    uint32_t takeReservoirBit();
    uint32_t takeReservoirBits(int32_t count);  // at most 32
    // Moves the reservoir's read position to a bit count; false when that is past the bytes written.
    bool setReservoirBits(int64_t bits);
    void resetState();

    int32_t decodeLayer1(int16_t* out, const SMp3Header& header);
    int32_t decodeLayer3(int16_t* out, const SMp3Header& header);
    void readSideInfo(const SMp3Header& header);
    void readScalefactors(const SMp3Header& header, int32_t granule, int32_t channel);
    void readLsfScalefactors(const SMp3Header& header, int32_t channel);
    void moveReservoirTo(int64_t bits);
    // The granule's lines, requantised, into its spectrum; false for a code that is not in its table.
    bool decodeHuffman(const SMp3Header& header, int32_t granule, int32_t channel, int64_t partEnd);
    void processStereo(const SMp3Header& header, int32_t granule);
    // One channel's granule into 576 samples at out.
    void hybridSynthesis(const SMp3Header& header, int32_t granule, int32_t channel, int16_t* out);
    // The 18 time slots of a granule's subbands, each into 32 samples at out, out + stride, ...
    void synthesizeGranule(int32_t channel, const float (*slots)[32], int16_t* out, int32_t stride);
    void synthesize(int32_t channel, const float* subbands, int16_t* out, int32_t stride);
    static void windowSlot(const float* ring, int32_t offset, int16_t* out, int32_t stride);
    void reportError(const char* message) const;

    // Layer III working state of the current frame.
    int32_t mainDataBegin = 0;
    int32_t scfsi[2][4] = {};
    SMp3GranuleInfo granules[2][2];
    int32_t scalefacLong[2][22] = {};
    int32_t scalefacShort[2][13][3] = {};
    // Largest legal value of each right-channel scale factor of the lower rates: the illegal
    // intensity position.
    int32_t intensityLimitLong[22] = {};
    int32_t intensityLimitShort[13][3] = {};
    int32_t nonzeroEnd[2] = {0, 0};
    float spectrum[2][576];
    int16_t channelPcm[2][576];  // a stereo granule's samples before they are interleaved
    int32_t frameRate = 0;  // sampling-frequency index of the current frame
};
