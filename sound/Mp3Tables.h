#pragma once
#include <cstdint>

// Constant tables of MPEG audio Layers I and III (MPEG-1 and the lower sampling frequencies).

// kbit/s by [lower-rate flag][layer - 1][bit-rate index]; index 0 is free format, 15 is forbidden.
extern const int16_t kMp3BitRates[2][3][16];
// Hz by [lower-rate flag][sampling-frequency index 0..2].
extern const int32_t kMp3SampleRates[2][3];

// Scale-factor band edges in lines, by [lower-rate flag][sampling-frequency index].
extern const int16_t kMp3LongBands[2][3][23];
extern const int16_t kMp3ShortBands[2][3][14];

// MPEG-1 scale-factor lengths by scalefac_compress.
extern const uint8_t kMp3Slen[2][16];
// Lower-rate scale-factor partitions: bands per partition by [table][block kind][partition];
// block kind 0 long, 1 short, 2 mixed.
extern const uint8_t kMp3SfbPartitions[6][3][4];
// Pre-emphasis added to long scale factors when preflag is set.
extern const uint8_t kMp3Pretab[22];

// Alias-reduction butterfly coefficients before normalisation.
extern const double kMp3AliasCoefficients[8];

// The first 257 coefficients of the synthesis window's prototype in units of 2^-16; the rest
// mirror them and every second block of 64 changes sign.
extern const int32_t kMp3SynthesisPrototype[257];

// One Huffman code table as printed in the standard: the code and its length for every value pair
// (index x * ySize + y), or for the quadruple tables every 4-bit value v w x y.
struct SMp3HuffmanDescriptor {
    const char* name;     // its number as decimal text
    int32_t number;
    int32_t xSize;
    int32_t ySize;
    int32_t linbits;
    int32_t reference;    // -1: own codes; otherwise the earlier table whose tree it shares
    const uint16_t* codes;
    const uint8_t* lengths;
};
constexpr int32_t kMp3HuffmanTableCount = 34;
extern const SMp3HuffmanDescriptor kMp3HuffmanDescriptors[kMp3HuffmanTableCount];
