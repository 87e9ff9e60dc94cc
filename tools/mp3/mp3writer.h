#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes MPEG audio test streams that common encoders never make: Layer I frames from PCM, bare
// headers of any layer or bit rate, and Layer III frames with chosen side information.

struct SMp3HeaderSpec {
    int32_t lsf = 0;  // 1: the lower sampling frequencies
    int32_t layer = 3;
    int32_t crc = 0;  // 1: a CRC word follows the header
    int32_t bitRateIndex = 9;
    int32_t rateIndex = 0;
    int32_t padding = 0;
    int32_t mode = 0;  // 3: single channel
    int32_t modeExtension = 0;
};

// The four header bytes, and two CRC bytes (zero; decoders skip them) when asked.
std::string mp3Header(const SMp3HeaderSpec& header);
// The frame's length in bytes (0 for free format).
int32_t mp3FrameBytes(const SMp3HeaderSpec& header);
// A whole frame whose payload is zero.
std::string mp3EmptyFrame(const SMp3HeaderSpec& header);

// A small Layer I encoder: polyphase analysis, scale factors from the peaks, greedy bit allocation
// and the joint-stereo bound of the header. pcm is interleaved by the header's channel count.
std::string encodeLayer1(const std::vector<int16_t>& pcm, const SMp3HeaderSpec& header);

// One granule of one channel of a Layer III frame.
struct SMp3Layer3Part {
    int32_t blockType = 0;  // 1, 2 and 3 switch the window
    int32_t mixedBlock = 0;
    int32_t tableSelect[3] = {1, 1, 1};
    int32_t subblockGain[3] = {0, 0, 0};
    int32_t region0Count = 7;  // without window switching
    int32_t region1Count = 7;
    int32_t globalGain = 150;
    int32_t scalefacCompress = 0;
    int32_t scalefacScale = 0;
    int32_t preflag = 0;  // MPEG-1 only; the lower rates take it from scalefac_compress
    int32_t count1Table = 0;
    int32_t scalefacLong[22] = {};
    int32_t scalefacShort[13][3] = {};
    int32_t values[576] = {};
    int32_t bigValues = 0;  // pairs coded with the three tables
    int32_t count1End = 0;  // lines from 2 x bigValues up to here are coded in quadruples
    // Damage for tests: the window-switching flag (-1: set for block types 1 to 3) and big_values
    // as written in the side information (-1: the coded count).
    int32_t windowSwitching = -1;
    int32_t sideBigValues = -1;
};

struct SMp3Layer3Frame {
    SMp3HeaderSpec header;
    int32_t scfsi[2][4] = {};
    SMp3Layer3Part parts[2][2];  // [granule][channel]
};

// Packs Layer III frames; main data starts as far back as the reservoir and maxReach allow.
class CMp3Layer3Writer {
public:
    explicit CMp3Layer3Writer(int32_t maxReach = 511) : mMaxReach(maxReach) {}
    // False when the frame's main data cannot fit.
    bool addFrame(const SMp3Layer3Frame& frame);
    std::string finish() const;

private:
    struct SFrame {
        std::string headerAndSide;
        int32_t slotStart = 0;
        int32_t slotBytes = 0;
    };
    int32_t mMaxReach;
    std::vector<SFrame> mFrames;
    std::string mMainData;  // every frame's main data at its place in the reservoir stream
    int32_t mMainEnd = 0;
    int32_t mSlotEnd = 0;
};

// Random lines that the part's tables can code: bigValues pairs up to maxValue (within each
// table's range) and quadruples of -1..1 up to count1End. Deterministic for a seed.
void fillMp3Values(SMp3Layer3Part& part, const SMp3HeaderSpec& header, uint32_t seed, int32_t bigValues,
                   int32_t count1End, int32_t maxValue);
// Random scale factors within the lengths that scalefac_compress gives (the right channel of an
// intensity frame of the lower rates uses its own lengths).
void fillMp3Scalefactors(SMp3Layer3Part& part, const SMp3HeaderSpec& header, int32_t channel, uint32_t seed);

// A Layer III stream of frames of random lines, every part alike apart from its random values.
struct SMp3StreamSpec {
    SMp3HeaderSpec header;
    int32_t frames = 8;
    int32_t blockType = 0;
    int32_t mixedBlock = 0;
    int32_t tables[3] = {15, 15, 15};
    int32_t region0Count = 7;
    int32_t region1Count = 7;
    int32_t bigValues = 100;
    int32_t count1End = 360;
    int32_t maxValue = 15;
    int32_t count1Table = 0;
    int32_t globalGain = 160;
    int32_t subblockGain = 0;
    int32_t scalefacCompress = 5;
    int32_t scalefacScale = 0;
    int32_t preflag = 0;
    int32_t scfsi = 0;  // the second granule reuses every group of scale factors
    int32_t rightBigValues = -1;  // >= 0: the right channel's own (intensity stereo leaves it short)
    int32_t rightCount1End = -1;
    int32_t maxReach = 511;
    int32_t windowSwitching = -1;
    int32_t sideBigValues = -1;
    uint32_t seed = 1;
};
// Empty when a frame does not fit its bit rate.
std::string makeMp3Layer3Stream(const SMp3StreamSpec& spec);
