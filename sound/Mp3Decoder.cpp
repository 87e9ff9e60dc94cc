// The MPEG audio layer III decoder.
#include "sound/Mp3Decoder.h"

#include "sound/Mp3Tables.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The AVX window needs a per-function target attribute and a run-time processor check, so it is
// limited to GCC and Clang on x86-64. The program itself need not be compiled for AVX.
#define MP3_WINDOW_AVX 1
#endif

// The small transforms and the bit reads of the inner loops are inlined whatever the optimiser's
// size estimate says.
#define MP3_INLINE [[gnu::always_inline]] inline

namespace {

// Four lanes that each run the scalar code's operations in its order, so that a transform of four
// inputs at once gives the bits of four scalar transforms.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

// The unnamed second parameter carries no value. Its type picks the overload, so that broadcast<T>
// gives either one float or four equal lanes.
MP3_INLINE float splat(const float value, float) {
    return value;
}

MP3_INLINE Float4 splat(const float value, Float4) {
    return Float4{value, value, value, value};
}

template <typename T>
MP3_INLINE T broadcast(const float value) {
    return splat(value, T{});
}

// A table entry as the transform's type: the float, or its four-lane copy.
template <typename T>
MP3_INLINE T coefficient(const float& scalar, const Float4& lanes);

// The transforms name both the scalar and the lane table at each use, and the specialisation
// returns the one that matches T. One template body thus serves both widths with the same order of
// operations.
template <>
MP3_INLINE float coefficient<float>(const float& scalar, const Float4&) {
    return scalar;
}

template <>
MP3_INLINE Float4 coefficient<Float4>(const float&, const Float4& lanes) {
    return lanes;
}

// The value where its magnitude is above the threshold, else 0 (also for NaN).
MP3_INLINE float keepAbove(const float value, const float threshold) {
    return std::fabs(value) > threshold ? value : 0.0f;
}

MP3_INLINE Float4 keepAbove(const Float4 value, const float threshold) {
    // Clearing the sign bit gives the magnitude. The comparison yields all ones or all zeros in
    // each lane, so the AND either keeps a lane's bits whole or makes it +0, just as the scalar
    // overload does.
    const Int4 bits = std::bit_cast<Int4>(value);
    const Float4 magnitude = std::bit_cast<Float4>(bits & 0x7FFFFFFF);
    return std::bit_cast<Float4>(bits & (magnitude > broadcast<Float4>(threshold)));
}

MP3_INLINE Float4 load4(const float* const from) {
    Float4 value;
    // memcpy asks for no alignment, which matters because callers load from any line of a spectrum
    // or overlap row.
    std::memcpy(&value, from, sizeof(value));
    return value;
}

MP3_INLINE void store4(float* const to, const Float4 value) {
    std::memcpy(to, &value, sizeof(value));
}

// Four rows of four floats into four vectors, vector j holding element j of every row.
MP3_INLINE void transpose4(const float* const r0, const float* const r1, const float* const r2,
                           const float* const r3, Float4* const out) {
#ifdef __SSE2__
    // The loads are unaligned because rows may start at any float: gatherSubbands passes rows 18
    // floats, or 72 bytes, apart, which is no multiple of 16.
    __m128 a = _mm_loadu_ps(r0);
    __m128 b = _mm_loadu_ps(r1);
    __m128 c = _mm_loadu_ps(r2);
    __m128 d = _mm_loadu_ps(r3);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    out[0] = std::bit_cast<Float4>(a);
    out[1] = std::bit_cast<Float4>(b);
    out[2] = std::bit_cast<Float4>(c);
    out[3] = std::bit_cast<Float4>(d);
#else
    for (int32_t j = 0; j < 4; ++j) {
        out[j] = Float4{r0[j], r1[j], r2[j], r3[j]};
    }
#endif
}

// The reverse: lane j of the four vectors into row j.
MP3_INLINE void transpose4(const Float4* const in, float* const r0, float* const r1, float* const r2,
                           float* const r3) {
#ifdef __SSE2__
    __m128 a = std::bit_cast<__m128>(in[0]);
    __m128 b = std::bit_cast<__m128>(in[1]);
    __m128 c = std::bit_cast<__m128>(in[2]);
    __m128 d = std::bit_cast<__m128>(in[3]);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(r0, a);
    _mm_storeu_ps(r1, b);
    _mm_storeu_ps(r2, c);
    _mm_storeu_ps(r3, d);
#else
    for (int32_t j = 0; j < 4; ++j) {
        r0[j] = in[j][0];
        r1[j] = in[j][1];
        r2[j] = in[j][2];
        r3[j] = in[j][3];
    }
#endif
}

constexpr double kPi = 3.14159265358979323846;
// A complete binary tree with n leaves has 2n - 1 nodes. A leaf packs x and y into four bits each,
// so a table has at most 256 values and needs at most 511 nodes.
constexpr int32_t kMaxTreeNodes = 1024;
// Two frames of 1152 samples. seek only skips frames while the target is at least this far ahead
// and truly decodes the rest, so that the overlap and the synthesis ring hold the signal just
// before the target.
constexpr int32_t kSeekDecodeMargin = 2304;
// Subband samples up to this magnitude count as 0 before the synthesis transform. synthesize and
// synthesizeGranule share the value, so one slot gives the same output through either.
constexpr float kSynthesisSkip = 0.00035f;
// The same kind of cut for the spectral lines of long blocks. The short transforms use their lines
// as they are.
constexpr float kImdctSkip = 0.00001f;
// One over the square root of two. Scaling the sum and the difference of a middle/side pair by it
// keeps the pair's energy.
constexpr float kMidSide = 0.7071067823730951f;

// A table ready for decoding. tree and lookup point into gTreeNodes and gTreeLookup and may be
// shared by several tables that differ in linbits; lookup stays null for a table without codes,
// which decodeCode takes as a failure.
struct SHuffmanTable {
    const char* name = nullptr;
    int32_t number = 0;
    int32_t xSize = 0;
    int32_t ySize = 0;
    // Extra bits that follow a value equal to xSize - 1 or ySize - 1 and are added to it. With 0
    // no value is extended, and decodeHuffman can read both signs at once.
    int32_t linbits = 0;
    int32_t treeLength = 0;
    const uint16_t (*tree)[2] = nullptr;
    const uint16_t* lookup = nullptr;
};

// The tree walks of the first kLookupBits bits of a code, by those bits: a leaf within them is
// kLookupLeaf | its length << 8 | its value; otherwise the node the walk stands on after them.
constexpr int32_t kLookupBits = 10;
// Node numbers stay below 1024, so bit 15 tells a leaf from a node. A 3-bit code for x = 1, y = 1
// is stored as 0x8311.
constexpr uint16_t kLookupLeaf = 0x8000;

// Built on first use and kept: the decoders' callers serialise every call.
uint16_t gTreeNodes[kMp3HuffmanTableCount][kMaxTreeNodes][2];
uint16_t gTreeLookup[kMp3HuffmanTableCount][1 << kLookupBits];
SHuffmanTable gHuffman[kMp3HuffmanTableCount];
// Kept apart from gTablesBuilt because the Huffman tables are first needed in decodeHuffman, which
// skipping and counting frames never reach.
bool gHuffmanBuilt = false;

bool gTablesBuilt = false;
// Largest quantised magnitude: 15 plus 13 linbits.
constexpr int32_t kMaxQuantized = 15 + 8191;

// Halving factors of the fast DCT-II of sizes 32, 16, 8, 4 and 2: 1 / (2 cos(pi (2n + 1) / 2N)).
float gDctHalf32[16];
float gDctHalf16[8];
float gDctHalf8[4];
float gDctHalf4[2];
float gDctHalf2[1];
// The synthesis window with its signs already applied, so that the window loops need nothing but
// products and sums.
float gSynthWindow[512];
// Indexed by block type: 0 long, 1 start, 2 short with 12 entries in use, 3 stop.
float gImdctWindow[4][36];
// The 18-point DCT-IV of the long-block IMDCT as an 18-point DCT-II of prescaled lines, itself two
// 9-point transforms.
float gDct4Prescale[18];  // 1 / (2 cos(pi (2n + 1) / 72))
float gDctHalf18[9];      // 1 / (2 cos(pi (2n + 1) / 36))
float gDct9[9][4];        // cos(pi (2n + 1) k / 18)
float gShortCos[12][6];
float gAliasCs[8];
float gAliasCa[8];
double gPow2Cache[200];                // 2^(-i/4)
// requantized indexes this without a check. A table with more than 13 linbits, or with x or y
// sizes above 16, would need a larger cache.
double gPow43Cache[kMaxQuantized + 1];  // i^(4/3)
// The sign bits of a quadruple: by its 4-bit value and the next 4 bits, which of v w x y are
// negative (v highest); each value that is not 0 takes the next sign bit.
uint8_t gQuadSigns[16][16];
// The left and the right factor for each intensity position.
float gIntensityMpeg1[16][2];
// By the scale bit, the position and the channel, left first.
float gIntensityLsf[2][64][2];

// The transforms' tables again, each entry in all four lanes, for the transforms that run four
// at once.
struct SLaneTables {
    Float4 dctHalf32[16];
    Float4 dctHalf16[8];
    Float4 dctHalf8[4];
    Float4 dctHalf4[2];
    Float4 dctHalf2[1];
    Float4 dct4Prescale[18];
    Float4 dctHalf18[9];
    Float4 dct9[9][4];
    Float4 shortCos[12][6];
    Float4 imdctWindow[4][36];
};
// Copied from the scalar tables at the end of buildTables rather than computed again, so both
// widths work with the same bits.
SLaneTables gLanes;

// Shared by all decoders and used in messages only. openFileInfo and read set it to their own
// file, and a path of more than 255 bytes is cut.
char gStreamName[256] = "";
#ifdef MP3_WINDOW_AVX
// Whether the processor has AVX, asked once in buildTables. windowAvx must not be called while
// this is false.
bool gWindowAvx = false;
#endif

void setStreamName(const char* const path) {
    std::snprintf(gStreamName, sizeof(gStreamName), "%s", path);
}

// Runs once, and later calls return at the flag. The order matters inside: window types 1 and 3
// copy halves of type 0, and the lane tables copy the finished scalar ones, so the spreading has
// to stay last.
void buildTables() {
    if (gTablesBuilt) {
        return;
    }
    // Fills the size / 2 factors of one transform size. For size 2 the single factor is 0.5 /
    // cos(pi / 4), about 0.7071.
    const auto halving = [](float* const table, const int32_t size) {
        for (int32_t n = 0; n < size / 2; ++n) {
            table[n] = static_cast<float>(0.5 / std::cos(kPi * (2 * n + 1) / (2 * size)));
        }
    };
    halving(gDctHalf32, 32);
    halving(gDctHalf16, 16);
    halving(gDctHalf8, 8);
    halving(gDctHalf4, 4);
    halving(gDctHalf2, 2);
    for (int32_t i = 0; i < 512; ++i) {
        // The prototype is read as symmetric about entry 256 and the sign flips with every block
        // of 64. Entry 300 takes prototype 212 with a plus sign (block 4), and entry 100 takes
        // prototype 100 with a minus sign (block 1).
        const int32_t mirrored = i <= 256 ? i : 512 - i;
        const double sign = ((i / 64) & 1) ? -1.0 : 1.0;
        gSynthWindow[i] = static_cast<float>(sign * kMp3SynthesisPrototype[mirrored] / 65536.0);
    }
    for (int32_t i = 0; i < 36; ++i) {
        gImdctWindow[0][i] = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
    }
    // The start window (1) rises like a long block and the stop window (3) falls like one. Their
    // other halves are pieced together below from ones, a short block's slope and zeros, so that
    // each overlapped half matches its neighbour's.
    for (int32_t i = 0; i < 18; ++i) {
        gImdctWindow[1][i] = gImdctWindow[0][i];
        gImdctWindow[3][i + 18] = gImdctWindow[0][i + 18];
    }
    for (int32_t i = 18; i < 24; ++i) {
        gImdctWindow[1][i] = 1.0f;
    }
    for (int32_t i = 24; i < 30; ++i) {
        // At i = 24 the argument is 6.5 twelfths of pi, just past the peak, so this is the falling
        // half of the 12-point short window.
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
        // The short window has 12 points; the rest of the row is zero and unused by the short
        // transforms.
        gImdctWindow[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i + 0.5))) : 0.0f;
    }
    for (int32_t n = 0; n < 18; ++n) {
        gDct4Prescale[n] = static_cast<float>(0.5 / std::cos(kPi * (2 * n + 1) / 72));
    }
    halving(gDctHalf18, 18);
    for (int32_t k = 0; k < 9; ++k) {
        for (int32_t n = 0; n < 4; ++n) {
            gDct9[k][n] = static_cast<float>(std::cos(kPi * (2 * n + 1) * k / 18));
        }
    }
    for (int32_t p = 0; p < 12; ++p) {
        for (int32_t m = 0; m < 6; ++m) {
            // The kernel of the short IMDCT, which turns 6 lines into 12 outputs.
            gShortCos[p][m] = static_cast<float>(std::cos(kPi / 24 * (2 * p + 7) * (2 * m + 1)));
        }
    }
    for (int32_t i = 0; i < 8; ++i) {
        const double c = kMp3AliasCoefficients[i];
        // Dividing by the root makes cs * cs + ca * ca equal 1, so the alias butterflies are pure
        // rotations and keep the energy of each pair.
        const double root = std::sqrt(1.0 + c * c);
        gAliasCs[i] = static_cast<float>(1.0 / root);
        gAliasCa[i] = static_cast<float>(c / root);
    }
    for (int32_t i = 0; i < 200; ++i) {
        gPow2Cache[i] = std::pow(2.0, -i / 4.0);
    }
    for (int32_t i = 0; i <= kMaxQuantized; ++i) {
        gPow43Cache[i] = std::pow(static_cast<double>(i), 4.0 / 3.0);
    }
    for (uint32_t value = 0; value < 16; ++value) {
        for (uint32_t signs = 0; signs < 16; ++signs) {
            uint32_t negative = 0;
            int32_t used = 0;
            for (int32_t k = 0; k < 4; ++k) {
                const uint32_t v = (value >> (3 - k)) & 1u;
                // The shift follows the number of sign bits used so far, not k. For value 1010 and
                // sign bits 01.., v takes the 0 and x takes the 1, which gives 0010: only x is
                // negative.
                negative |= (v & (signs >> (3 - used))) << (3 - k);
                used += static_cast<int32_t>(v);
            }
            gQuadSigns[value][signs] = static_cast<uint8_t>(negative);
        }
    }
    for (int32_t i = 0; i < 16; ++i) {
        // The tangent is the ratio of left to right, and the factors add up to 1. Position 3 gives
        // a ratio of 1 and 0.5 for each side; position 6 gives practically all to the left.
        const double ratio = std::tan(i * kPi / 12);
        gIntensityMpeg1[i][0] = static_cast<float>(ratio / (1.0 + ratio));
        gIntensityMpeg1[i][1] = static_cast<float>(1.0 / (1.0 + ratio));
    }
    for (int32_t scale = 0; scale < 2; ++scale) {
        const double base = scale ? 0.707106781188 : 0.840896415256;
        for (int32_t i = 0; i < 64; ++i) {
            double left = 1.0;
            double right = 1.0;
            // Odd positions weaken the left channel and even ones the right, while the other side
            // stays at 1. With scale 1, position 3 gives left 0.7071 squared, about 0.5, and
            // position 4 gives the same factor on the right.
            if (i & 1) {
                left = std::pow(base, (i + 1) / 2);
            } else if (i != 0) {
                right = std::pow(base, i / 2);
            }
            gIntensityLsf[scale][i][0] = static_cast<float>(left);
            gIntensityLsf[scale][i][1] = static_cast<float>(right);
        }
    }
    const auto spread = [](const float* const from, Float4* const to, const int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            to[i] = broadcast<Float4>(from[i]);
        }
    };
    spread(gDctHalf32, gLanes.dctHalf32, 16);
    spread(gDctHalf16, gLanes.dctHalf16, 8);
    spread(gDctHalf8, gLanes.dctHalf8, 4);
    spread(gDctHalf4, gLanes.dctHalf4, 2);
    spread(gDctHalf2, gLanes.dctHalf2, 1);
    spread(gDct4Prescale, gLanes.dct4Prescale, 18);
    spread(gDctHalf18, gLanes.dctHalf18, 9);
    // The two-dimensional tables are contiguous, so each is spread as one run from its first row.
    spread(gDct9[0], gLanes.dct9[0], 9 * 4);
    spread(gShortCos[0], gLanes.shortCos[0], 12 * 6);
    spread(gImdctWindow[0], gLanes.imdctWindow[0], 4 * 36);
#ifdef MP3_WINDOW_AVX
    gWindowAvx = __builtin_cpu_supports("avx");
#endif
    gTablesBuilt = true;
}

// Builds one tree of node pairs from its codes: an inner node holds the offsets of its two
// children, a leaf holds 0 and the value (x in the high, y in the low four bits).
void buildTree(const SMp3HuffmanDescriptor& descriptor, uint16_t (*nodes)[2], int32_t* length) {
    constexpr uint8_t kEmpty = 0;
    constexpr uint8_t kInner = 1;
    constexpr uint8_t kLeaf = 2;
    // The kinds are needed beside the nodes because a fresh node and a leaf of value 0 both hold
    // the pair 0, 0. Without them a repeated or overlapping code could not be told from a new one.
    uint8_t kind[kMaxTreeNodes] = {};
    *length = 0;
    // A table without codes keeps length 0, so buildHuffmanTables gives it no lookup.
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
        // A code is walked from its highest bit down: the 3-bit code 001 goes to side 0, side 0,
        // then side 1.
        for (int32_t bit = bits - 1; bit >= 0; --bit) {
            // Reaching a leaf with bits still to go means that a shorter code is a prefix of this
            // one.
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
                // Children are appended after their parent, so the offset is at least 1 and 0 is
                // free to mean a missing child or, in the first slot, a leaf.
                nodes[point][side] = static_cast<uint16_t>(used - point);
                ++used;
            }
            point += nodes[point][side];
        }
        // The walk must end on an unused node. A leaf here means the same code twice, and an inner
        // node means this code is a prefix of a longer one.
        if (kind[point] != kEmpty) {
            FATAL_ERROR("huffman decodertable error at table %d.  File: %s", descriptor.number, gStreamName);
        }
        kind[point] = kLeaf;
        nodes[point][0] = 0;
        // The codes are listed row by row: with ySize 16, entry 35 is x = 2, y = 3 and is stored
        // as 0x23.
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

// Walks the tree for each 10-bit prefix. A code shorter than that fills every prefix that begins
// with it: a 3-bit code takes 128 entries, all with length 3. A longer code leaves the node from
// which decodeCode walks on.
void buildLookup(const uint16_t (*const tree)[2], uint16_t* const lookup) {
    for (int32_t prefix = 0; prefix < (1 << kLookupBits); ++prefix) {
        int32_t point = 0;
        int32_t level = 0;
        // Stops at a leaf before reading further bits, so that level is the code's true length.
        while (level < kLookupBits && tree[point][0] != 0) {
            point += tree[point][(prefix >> (kLookupBits - 1 - level)) & 1];
            ++level;
        }
        lookup[prefix] = tree[point][0] == 0 ? static_cast<uint16_t>(kLookupLeaf | (level << 8) | tree[point][1])
                                             : static_cast<uint16_t>(point);
    }
}

// Checks the descriptors while turning them into tables. Position in gHuffman is what
// decodeHuffman indexes by: 0 to 31 for the pair tables and 32 upwards for the quadruples, so the
// order of the descriptors has to be kept.
void buildHuffmanTables() {
    if (gHuffmanBuilt) {
        return;
    }
    int32_t count = 0;
    for (int32_t t = 0; t < kMp3HuffmanTableCount; ++t) {
        const SMp3HuffmanDescriptor& descriptor = kMp3HuffmanDescriptors[t];
        SHuffmanTable& table = gHuffman[count];
        char* end = nullptr;
        // The name must be a whole decimal number equal to the number field. A misplaced or
        // damaged entry thus stops here instead of decoding with the wrong codes.
        const long number = std::strtol(descriptor.name, &end, 10);
        if (end == descriptor.name || *end != '\0' || number != descriptor.number) {
            FATAL_ERROR("wrong table number %u.  File: %s", static_cast<unsigned>(descriptor.number), gStreamName);
        }
        table.name = descriptor.name;
        table.number = descriptor.number;
        table.xSize = descriptor.xSize;
        table.ySize = descriptor.ySize;
        table.linbits = descriptor.linbits;
        // -1 marks a table with codes of its own. Any other value names an earlier table whose
        // tree is shared, while linbits stays this table's own.
        if (descriptor.reference == -1) {
            buildTree(descriptor, gTreeNodes[count], &table.treeLength);
            table.tree = gTreeNodes[count];
            if (table.treeLength > 0) {
                buildLookup(table.tree, gTreeLookup[count]);
                table.lookup = gTreeLookup[count];
            }
        } else if (descriptor.reference >= 0 && descriptor.reference < count) {
            const SHuffmanTable& source = gHuffman[descriptor.reference];
            // The sizes must agree because the leaves hold x and y split by ySize, and because
            // xSize - 1 and ySize - 1 decide which values are followed by linbits.
            if (source.xSize != descriptor.xSize || source.ySize != descriptor.ySize) {
                FATAL_ERROR("wrong table %u reference.  File: %s", static_cast<unsigned>(descriptor.number),
                            gStreamName);
            }
            table.tree = source.tree;
            table.treeLength = source.treeLength;
            table.lookup = source.lookup;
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

// DCT-II, X[k] = sum over n of x[n] cos(pi (2n + 1) k / 2N), by halving: the sums and the scaled
// differences of mirrored inputs give the even and the odd outputs through two transforms of half
// the size. x is used as scratch.
template <int32_t N, typename T>
MP3_INLINE void dct2(T* const x, T* const out);

// Ends the recursion: the one-point transform is its input.
template <>
MP3_INLINE void dct2<1, float>(float* const x, float* const out) {
    out[0] = x[0];
}

template <>
MP3_INLINE void dct2<1, Float4>(Float4* const x, Float4* const out) {
    out[0] = x[0];
}

// Maps a transform size to its factor table at compile time; the last branch serves size 2.
template <int32_t N>
const float* dctHalving() {
    if constexpr (N == 32) {
        return gDctHalf32;
    } else if constexpr (N == 16) {
        return gDctHalf16;
    } else if constexpr (N == 8) {
        return gDctHalf8;
    } else if constexpr (N == 4) {
        return gDctHalf4;
    } else {
        return gDctHalf2;
    }
}

template <int32_t N>
const Float4* dctHalvingLanes() {
    if constexpr (N == 32) {
        return gLanes.dctHalf32;
    } else if constexpr (N == 16) {
        return gLanes.dctHalf16;
    } else if constexpr (N == 8) {
        return gLanes.dctHalf8;
    } else if constexpr (N == 4) {
        return gLanes.dctHalf4;
    } else {
        return gLanes.dctHalf2;
    }
}

// A call for 32 points recurses through 16, 8, 4, 2 and 1, all inlined into one straight run of
// code. out must not overlap the halves still to be read, which is why both halves go through
// local arrays.
template <int32_t N, typename T>
MP3_INLINE void dct2(T* const x, T* const out) {
    constexpr int32_t kHalf = N / 2;
    const float* const halving = dctHalving<N>();
    const Float4* const halvingLanes = dctHalvingLanes<N>();
    T sums[kHalf];
    T differences[kHalf];
#pragma GCC unroll 16
    for (int32_t n = 0; n < kHalf; ++n) {
        sums[n] = x[n] + x[N - 1 - n];
        differences[n] = (x[n] - x[N - 1 - n]) * coefficient<T>(halving[n], halvingLanes[n]);
    }
    T even[kHalf];
    T odd[kHalf];
    dct2<kHalf, T>(sums, even);
    dct2<kHalf, T>(differences, odd);
#pragma GCC unroll 16
    // With a = pi (2n + 1) / 2N, 2 cos(a) cos((2k + 1) a) = cos(2k a) + cos((2k + 2) a), so each
    // odd output is the sum of two neighbours of the half-size transform. The factor 1 / (2
    // cos(a)) was already put into the differences.
    for (int32_t k = 0; k < kHalf - 1; ++k) {
        out[2 * k] = even[k];
        out[2 * k + 1] = odd[k] + odd[k + 1];
    }
    // The last odd output has no right neighbour, as that term would be 0. For N = 2 the loop
    // above does not run and these two lines give the whole result: x0 + x1 and 0.7071 (x0 - x1).
    out[N - 2] = even[kHalf - 1];
    out[N - 1] = odd[kHalf - 1];
}

// 9-point DCT-II: mirrored inputs pair up, their sums feeding the even and their differences the
// odd outputs; the middle input adds to the even outputs only.
template <typename T>
MP3_INLINE void dct9(const T* const x, T* const out) {
    T sums[4];
    T differences[4];
    for (int32_t n = 0; n < 4; ++n) {
        // Input 8 - n has the same cosine as input n for even k and the opposite one for odd k,
        // which cuts nine products for each output down to four.
        sums[n] = x[n] + x[8 - n];
        differences[n] = x[n] - x[8 - n];
    }
    static const float kMiddle[5] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f};  // cos(pi k / 2), k even
#pragma GCC unroll 18
    for (int32_t k = 0; k < 9; k += 2) {
        const float* const cosines = gDct9[k];
        const Float4* const lanes = gLanes.dct9[k];
        out[k] = sums[0] * coefficient<T>(cosines[0], lanes[0]) + sums[1] * coefficient<T>(cosines[1], lanes[1]) +
                 sums[2] * coefficient<T>(cosines[2], lanes[2]) + sums[3] * coefficient<T>(cosines[3], lanes[3]) +
                 x[4] * broadcast<T>(kMiddle[k / 2]);
    }
#pragma GCC unroll 18
    // For odd k the middle input's cosine, cos(pi k / 2), is 0, so x[4] has no part here.
    for (int32_t k = 1; k < 9; k += 2) {
        const float* const cosines = gDct9[k];
        const Float4* const lanes = gLanes.dct9[k];
        out[k] = differences[0] * coefficient<T>(cosines[0], lanes[0]) + differences[1] * coefficient<T>(cosines[1], lanes[1]) +
                 differences[2] * coefficient<T>(cosines[2], lanes[2]) + differences[3] * coefficient<T>(cosines[3], lanes[3]);
    }
}

// 18-point DCT-IV, c[k] = sum over n of x[n] cos(pi (2n + 1)(2k + 1) / 72): with y[n] = x[n] /
// (2 cos(pi (2n + 1) / 72)), c[k] = D[k] + D[k + 1] for the DCT-II D of y (D[18] = 0).
template <typename T>
MP3_INLINE void dct4of18(const T* const x, T* const c) {
    T sums[9];
    T differences[9];
#pragma GCC unroll 18
    // Prescaling and the first halving step of the 18-point DCT-II share one loop. The halves have
    // 9 points, an odd number that dct2 cannot split, so they go to dct9.
    for (int32_t n = 0; n < 9; ++n) {
        const T low = x[n] * coefficient<T>(gDct4Prescale[n], gLanes.dct4Prescale[n]);
        const T high = x[17 - n] * coefficient<T>(gDct4Prescale[17 - n], gLanes.dct4Prescale[17 - n]);
        sums[n] = low + high;
        differences[n] = (low - high) * coefficient<T>(gDctHalf18[n], gLanes.dctHalf18[n]);
    }
    T even[9];
    T odd[9];
    dct9(sums, even);
    dct9(differences, odd);
    T d[19];
#pragma GCC unroll 18
    // Even and odd outputs are joined as in dct2. d gets a 19th entry of 0 so that the sum below
    // also holds for k = 17.
    for (int32_t k = 0; k < 8; ++k) {
        d[2 * k] = even[k];
        d[2 * k + 1] = odd[k] + odd[k + 1];
    }
    d[16] = even[8];
    d[17] = odd[8];
    d[18] = broadcast<T>(0.0f);
#pragma GCC unroll 18
    for (int32_t k = 0; k < 18; ++k) {
        c[k] = d[k] + d[k + 1];
    }
}

// The 64 matrixed entries cos((pi/64 i + pi/4)(2k + 1)) S[k] of one time slot are the 32-point
// DCT-II X of S read round its symmetries: X[i + 16] up to X[32] = 0, then -X[48 - i], then
// -X[i - 48].
MP3_INLINE void unfoldSlot(const float* const x, float* const entries) {
    // Entry 0 is x[16] and entry 15 is x[31]. Entry 16 would be X[32], which is 0 for every input
    // and is therefore written as a constant.
    for (int32_t i = 0; i < 16; ++i) {
        entries[i] = x[i + 16];
    }
    entries[16] = 0.0f;
    // Runs back from -x[31] at entry 17 to -x[1] at entry 47; the last loop then goes forward
    // again from -x[0].
    for (int32_t i = 17; i < 48; ++i) {
        entries[i] = -x[48 - i];
    }
    for (int32_t i = 48; i < 64; ++i) {
        entries[i] = -x[i - 48];
    }
}

// The unfolded entries of up to four time slots at once from their transforms x (one slot to a
// lane), slot s into the block at offset - 64 (s + 1): 4x4 transposes turn the lanes into rows, and
// a transpose of vectors taken in falling order gives the rows read backwards.
MP3_INLINE void unfoldSlots(float* const ring, const int32_t offset, const Float4* const x, const int32_t count) {
    // The transposes always write four rows. When fewer slots are wanted, the surplus rows go to
    // spare, so that blocks of the ring that are still in use are not overwritten.
    float* blocks[4];
    float spare[64];
    for (int32_t s = 0; s < 4; ++s) {
        // Each later slot lies 64 entries lower, and the mask wraps below 0 to the ring's end: at
        // offset 0 the first slot takes the last block. This needs a ring size that is a power of
        // two.
        blocks[s] = s < count ? ring + ((offset - 64 * (s + 1)) & (kMp3SynthRingSize - 1)) : spare;
    }
    const auto rows = [&](const Float4* const in, const int32_t at) {
        transpose4(in, blocks[0] + at, blocks[1] + at, blocks[2] + at, blocks[3] + at);
    };
    for (int32_t k = 16; k < 32; k += 4) {
        rows(x + k, k - 16);
    }
    // Entries 17 to 47 are -x[31] down to -x[1]; the last four overlap the group before by one.
    for (int32_t at = 17; at < 48; at += 4) {
        // The run at 41 covers entries 41 to 44 with -x[7] to -x[4]. Three entries would remain,
        // so the last run starts at 44 instead of 45 and writes -x[4] there again, the same value.
        const int32_t top = at < 44 ? 48 - at : 4;
        const Float4 falling[4] = {-x[top], -x[top - 1], -x[top - 2], -x[top - 3]};
        rows(falling, at < 44 ? at : 44);
    }
    for (int32_t k = 0; k < 16; k += 4) {
        const Float4 negated[4] = {-x[k], -x[k + 1], -x[k + 2], -x[k + 3]};
        rows(negated, 48 + k);
    }
    // Entry 16 lies between the first two groups of runs and is written by neither.
    for (int32_t s = 0; s < count; ++s) {
        blocks[s][16] = 0.0f;
    }
}

// The synthesis window of the time slot whose block is at offset: sums[j] = the sum over m of
// D[64m + j] ring[offset + 128m + j] + D[64m + 32 + j] ring[offset + 128m + 96 + j], added in that
// order, so that every variant gives the same sums. offset is a multiple of 64, so each run of 32
// ring entries is contiguous.
#ifdef __SSE2__
void windowSse(const float* const ring, const int32_t offset, float* const sums) {
    // Eight registers of four hold the 32 sums through all rounds, so that nothing is stored until
    // the end.
    __m128 sum[8];
    for (int32_t g = 0; g < 8; ++g) {
        sum[g] = _mm_setzero_ps();
    }
#pragma GCC unroll 8
    for (int32_t m = 0; m < 8; ++m) {
        const float* const window = gSynthWindow + 64 * m;
        // first is the lower half of the block 2m slots back, and second is the upper half of the
        // block after it: 128m + 64 + 32. The mask wraps the start; a run of 32 never crosses the
        // ring's end.
        const float* const first = ring + ((offset + 128 * m) & (kMp3SynthRingSize - 1));
        const float* const second = ring + ((offset + 128 * m + 96) & (kMp3SynthRingSize - 1));
#pragma GCC unroll 8
        for (int32_t g = 0; g < 8; ++g) {
            const __m128 firstTerm = _mm_mul_ps(_mm_loadu_ps(window + 4 * g), _mm_loadu_ps(first + 4 * g));
            const __m128 secondTerm = _mm_mul_ps(_mm_loadu_ps(window + 32 + 4 * g), _mm_loadu_ps(second + 4 * g));
            // The two products are added to each other first and then to the sum. Float addition
            // depends on its order, so the other variants do the same, and a change here has to be
            // made in all of them.
            sum[g] = _mm_add_ps(sum[g], _mm_add_ps(firstTerm, secondTerm));
        }
    }
    for (int32_t g = 0; g < 8; ++g) {
        _mm_storeu_ps(sums + 4 * g, sum[g]);
    }
}
#else
void windowPlain(const float* const ring, const int32_t offset, float* const sums) {
    for (int32_t j = 0; j < 32; ++j) {
        sums[j] = 0.0f;
    }
#pragma GCC unroll 8
    for (int32_t m = 0; m < 8; ++m) {
        const float* const window = gSynthWindow + 64 * m;
        const float* const first = ring + ((offset + 128 * m) & (kMp3SynthRingSize - 1));
        const float* const second = ring + ((offset + 128 * m + 96) & (kMp3SynthRingSize - 1));
        for (int32_t j = 0; j < 32; ++j) {
            // The right side is summed before it is added, which is the same order of roundings as
            // in the vector variants.
            sums[j] += window[j] * first[j] + window[32 + j] * second[j];
        }
    }
}
#endif

#ifdef MP3_WINDOW_AVX
// Eight outputs at a time where the processor has AVX (no fused multiply-add: the roundings stay
// those of the other variants).
[[gnu::target("avx")]] void windowAvx(const float* const ring, const int32_t offset, float* const sums) {
    // The function is compiled for AVX by its attribute alone, so it may run only after the
    // processor check. Loads and stores are unaligned, as sums is aligned to 16 bytes and not to
    // 32.
    __m256 sum[4];
    for (int32_t g = 0; g < 4; ++g) {
        sum[g] = _mm256_setzero_ps();
    }
#pragma GCC unroll 8
    for (int32_t m = 0; m < 8; ++m) {
        const float* const window = gSynthWindow + 64 * m;
        const float* const first = ring + ((offset + 128 * m) & (kMp3SynthRingSize - 1));
        const float* const second = ring + ((offset + 128 * m + 96) & (kMp3SynthRingSize - 1));
#pragma GCC unroll 4
        for (int32_t g = 0; g < 4; ++g) {
            const __m256 firstTerm = _mm256_mul_ps(_mm256_loadu_ps(window + 8 * g), _mm256_loadu_ps(first + 8 * g));
            const __m256 secondTerm =
                _mm256_mul_ps(_mm256_loadu_ps(window + 32 + 8 * g), _mm256_loadu_ps(second + 8 * g));
            sum[g] = _mm256_add_ps(sum[g], _mm256_add_ps(firstTerm, secondTerm));
        }
    }
    for (int32_t g = 0; g < 4; ++g) {
        _mm256_storeu_ps(sums + 8 * g, sum[g]);
    }
}
#endif

#ifndef __SSE2__
// Rounded half away from zero and clipped; NaN gives 0.
MP3_INLINE int16_t toSample(const float sum) {
    const float value = sum * 32768.0f;
    // A NaN is unequal to itself and gives 0. Clipping comes before the rounding step: 32767 + 0.5
    // is cut back to 32767 and -32768 - 0.5 to -32768, so the cast stays in range.
    const float clipped = value == value ? std::min(std::max(value, -32768.0f), 32767.0f) : 0.0f;
    return static_cast<int16_t>(static_cast<int32_t>(clipped + (clipped > 0.0f ? 0.5f : -0.5f)));
}
#endif

// A granule's 576 samples of each channel, left and right in turn.
void interleave(const int16_t* const left, const int16_t* const right, int16_t* const out) {
#ifdef __SSE2__
    // 576 is 72 runs of 8. The low unpack gives l0 r0 to l3 r3 and the high one l4 r4 to l7 r7, so
    // 16 samples are written for each 8 read from a side.
    for (int32_t i = 0; i < 576; i += 8) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
    }
#else
    for (int32_t i = 0; i < 576; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
#endif
}

// Splits up the bits after the 12-bit sync. Fields that decoding does not need, bits 0 to 3 and
// bit 8, are passed over.
SMp3Header parseHeader(const uint32_t word) {
    SMp3Header header;
    header.lsf = ((word >> 19) & 1u) ? 0 : 1;
    // The field counts backwards: 3 is Layer I, 2 is Layer II and 1 is Layer III. The reserved 0
    // becomes layer 4, which the test below keeps out of the tables.
    header.layer = 4 - static_cast<int32_t>((word >> 17) & 3u);
    header.protection = static_cast<int32_t>((word >> 16) & 1u);
    header.bitRateIndex = static_cast<int32_t>((word >> 12) & 15u);
    header.sampleRateIndex = static_cast<int32_t>((word >> 10) & 3u);
    header.padding = static_cast<int32_t>((word >> 9) & 1u);
    header.mode = static_cast<int32_t>((word >> 6) & 3u);
    header.modeExtension = static_cast<int32_t>((word >> 4) & 3u);
    header.channels = header.mode == 3 ? 1 : 2;
    // Reserved values would index past the rate tables, so for them bitRate and sampleRate stay as
    // SMp3Header sets them up.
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
    // A bit-rate index of 0 is free format, where the header does not tell the frame's length.
    // decodeFrame computes the length from the bit rate and could not find the frame's end.
    if (header.layer == 2 || header.bitRateIndex == 0) {
        return false;
    }
    const Mp3Decoder& decoder = *static_cast<const Mp3Decoder*>(context);
    // A rate or channel count of 0 means that the format is not known yet, and any is accepted.
    // Afterwards a header of another format counts as a false sync, which keeps the samples per
    // frame row constant for the caller's buffers.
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
        // findSync hands its context on as a const pointer. The probe itself is a plain local
        // variable of openFileInfo, so writing through the cast is well defined.
        const_cast<SProbe&>(probe).sawLayer2 |= header.layer == 2;
        const_cast<SProbe&>(probe).sawFreeFormat |= header.bitRateIndex == 0;
    }
    // openFileInfo zeroes the decoder's rate and channels before probing, so the format test
    // passes whatever the first frame has.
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

double power2Quarter(const int32_t exponent) {
    // Exponents 0 to -199 come from the cache: -4 gives entry 4, which is 0.5. Others, such as the
    // positive ones of loud bands, are computed.
    if (exponent <= 0 && exponent > -200) {
        return gPow2Cache[-exponent];
    }
    return std::pow(2.0, exponent / 4.0);
}

}  // namespace

// resetState clears the ring and the overlap again for each stream, but it leaves pcm, reservoir,
// lsfScalefacs, spectrum and channelPcm as they are, so these get their defined start here.
Mp3Decoder::Mp3Decoder() {
    std::memset(pcm, 0, sizeof(pcm));
    std::memset(reservoir, 0, sizeof(reservoir));
    std::memset(synthRing, 0, sizeof(synthRing));
    std::memset(lsfScalefacs, 0, sizeof(lsfScalefacs));
    std::memset(overlap, 0, sizeof(overlap));
    std::memset(spectrum, 0, sizeof(spectrum));
    std::memset(channelPcm, 0, sizeof(channelPcm));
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

// Looks the file up and passes what it finds to openFileInfo. If the file is not found, the
// decoder stays closed, since the former stream was given up first.
bool Mp3Decoder::open(const char* const path, const bool probe) {
    close();
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", path);
    if (!getFileInfo(&info)) {
        return false;
    }
    return openFileInfo(info, probe);
}

// With probe the format is settled now and a stream without a decodable frame is refused. Without
// it the rate and channel count stay 0 until the first decoded frame sets them, so a caller must
// not rely on them before that.
bool Mp3Decoder::openFileInfo(const SFileInfo& info, const bool probe) {
    close();
    input.file = info;
    setStreamName(info.path);
    resetState();
    if (probe) {
        buildTables();
        // Cleared before the search, or the format of the stream opened before would make
        // acceptStreamHeader refuse this one.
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
    // The probe has used up input as far as the first header. seek(0) restarts the input and all
    // decoding state; with a position of 0 it decodes nothing and succeeds.
    return seek(0);
}

void Mp3Decoder::close() {
    // The pending read is cancelled before the input is cleared, so that no read finishes into a
    // cleared state. open closes and openFileInfo closes again, so two calls in a row have to be
    // harmless.
    input.cancelRead();
    leftoverCount = 0;
    leftoverPosition = 0;
    input.clear();
}

// Puts back everything that one frame hands to the next: leftover samples, input place, bit
// reservoir, synthesis ring, overlap and scale factors. The rate and channel count stay, so a seek
// keeps the stream's format.
void Mp3Decoder::resetState() {
    leftoverCount = 0;
    leftoverPosition = 0;
    frameNumber = 0;
    input.restart();
    reservoirWritten = 0;
    reservoirBitsTaken = 0;
    reservoirBytePos = 0;
    // All 8 bits of the current byte are still unread. This field and reservoirBytePos both follow
    // from reservoirBitsTaken and must change with it.
    reservoirBitsLeft = 8;
    // No bytes are held for peeking. Whatever moves the position freely or writes to the reservoir
    // has to set this.
    peekByte = -1;
    frameStart = 0;
    std::memset(synthRing, 0, sizeof(synthRing));
    // The offset steps down by 64 before a slot is written, so the first slot lands at 0.
    synthOffset[0] = synthOffset[1] = 64;
    std::memset(overlap, 0, sizeof(overlap));
    std::memset(scalefacLong, 0, sizeof(scalefacLong));
    std::memset(scalefacShort, 0, sizeof(scalefacShort));
}

// count and the result are samples per channel, and out takes count * channels values. The result
// is what was delivered; with nothing delivered it is decodeFrame's 0 (no input ready) or -1 (end
// of stream).
int32_t Mp3Decoder::read(int16_t* out, int32_t count, const bool nonBlocking) {
    setStreamName(input.file.path);
    int32_t delivered = 0;
    for (;;) {
        // A count of 0 or less copies nothing, passes the loop below and returns 0.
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
        // A frame goes straight into the caller's buffer only while the largest possible frame
        // fits, since its size is not known before it is decoded.
        while (count >= kMp3MaxFrameSamples) {
            const int32_t result = decodeFrame(out, nonBlocking);
            if (result <= 0) {
                // An end or a missing input after some samples is not reported now. The caller
                // gets its samples, and the next call meets the same condition with nothing
                // delivered.
                return delivered > 0 ? delivered : result;
            }
            out += result * channels;
            delivered += result;
            count -= result;
        }
        if (count < 1) {
            return delivered;
        }
        // The rest of the request is smaller than a frame may be, so the frame goes to pcm and the
        // loop's start copies from it. A request for 700 with frames of 1152 leaves 452 samples
        // for the next call.
        const int32_t result = decodeFrame(pcm, nonBlocking);
        if (result <= 0) {
            leftoverCount = 0;
            return delivered > 0 ? delivered : result;
        }
        leftoverCount = result;
        leftoverPosition = 0;
    }
}

// Frames have no index, so a seek starts from the beginning and passes over every frame up to the
// target. position counts samples per channel. The result is false when the stream ends before the
// target is reached.
bool Mp3Decoder::seek(int32_t position) {
    resetState();
    while (position >= kSeekDecodeMargin) {
        // Without an output buffer the frame is parsed and its bytes still enter the reservoir,
        // which later frames may reach back into, but nothing is synthesised.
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
        // The target lies inside this frame: for position 1000 in a frame of 1152, read will start
        // at sample 1000 and find 152 left. A target at the frame's very end leaves no rest, and
        // read then begins with the next frame.
        if (position < result) {
            leftoverPosition = position;
            leftoverCount = result - position;
            return true;
        }
        position -= result;
    }
    return true;
}

// Passes over every frame without synthesis and adds up the samples per channel. The former play
// position is lost.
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

MP3_INLINE void Mp3Decoder::hputbuf(const uint32_t value, const int32_t bits) {
    if (bits != 8) {
        FATAL_ERROR("hputbuf - Not Supported yet!!  File: %s", gStreamName);
    }
    // reservoirWritten counts on past the ring's size and is masked at each access. decodeLayer3
    // lowers it together with the read position.
    reservoir[reservoirWritten & (kMp3ReservoirSize - 1)] = static_cast<uint8_t>(value);
    ++reservoirWritten;
    // The held window may contain zeros in place of the byte just written, so it has to be loaded
    // again.
    peekByte = -1;
}

// Gives the next 32 bits, first bit highest, without moving on. The callers shift down the part
// they need and then skip it.
MP3_INLINE uint32_t Mp3Decoder::peekReservoirBits() {
    // The 8 bytes from the current one are kept while the next 32 bits lie inside them. A bit at
    // or past the bytes written reads as 0.
    const int64_t bit = reservoirBitsTaken;
    // Where the position lies in the held 64 bits. With peekByte 3 and bit 45 it is 21, and bits
    // 21 to 52 are all inside; above 32 the end of the window would be missed.
    int64_t inside = bit - peekByte * 8;
    if (peekByte < 0 || inside < 0 || inside > 32) {
        const int32_t byte = static_cast<int32_t>(bit >> 3);
        const int32_t at = byte & (kMp3ReservoirSize - 1);
        uint64_t window = 0;
        // The quick load needs eight bytes that are all written and do not cross the ring's end.
        // The byte swap then puts the first byte highest on a little-endian machine.
        if (byte + 8 <= reservoirWritten && at + 8 <= kMp3ReservoirSize) {
            std::memcpy(&window, reservoir + at, sizeof(window));
            window = __builtin_bswap64(window);
        } else {
            for (int32_t i = 0; i < 8; ++i) {
                const uint64_t value =
                    byte + i < reservoirWritten ? reservoir[(byte + i) & (kMp3ReservoirSize - 1)] : 0u;
                window |= value << (56 - 8 * i);
            }
        }
        peekWindow = window;
        peekByte = byte;
        // A new window starts at the current byte, so 0 to 7 bits remain to be passed.
        inside = bit & 7;
    }
    return static_cast<uint32_t>((peekWindow << inside) >> 32);
}

MP3_INLINE void Mp3Decoder::skipReservoirBits(const int32_t count) {
    // The three position fields move together: 19 bits taken mean byte 2 with 5 bits left.
    reservoirBitsTaken += count;
    reservoirBytePos = static_cast<int32_t>(reservoirBitsTaken >> 3);
    reservoirBitsLeft = 8 - static_cast<int32_t>(reservoirBitsTaken & 7);
}

uint32_t Mp3Decoder::takeReservoirBit() {
    const uint32_t value = peekReservoirBits() >> 31;
    skipReservoirBits(1);
    return value;
}

uint32_t Mp3Decoder::takeReservoirBits(const int32_t count) {
    // Scale factors may have a length of 0 bits, and the shift by 32 that would follow is
    // undefined. Above 0, count may be at most 32.
    if (count <= 0) {
        return 0;
    }
    const uint32_t value = peekReservoirBits() >> (32 - count);
    skipReservoirBits(count);
    return value;
}

// Moves to a bit position, held between 0 and the bits written. The result is false when the
// target lay beyond them, which decodeLayer3 takes as a part that runs out of data.
bool Mp3Decoder::setReservoirBits(int64_t bits) {
    const int64_t limit = static_cast<int64_t>(reservoirWritten) * 8;
    const bool inside = bits <= limit;
    bits = std::clamp<int64_t>(bits, 0, limit);
    peekByte = -1;
    reservoirBitsTaken = bits;
    reservoirBytePos = static_cast<int32_t>(bits / 8);
    reservoirBitsLeft = 8 - static_cast<int32_t>(bits % 8);
    return inside;
}

// Decodes the next frame and returns its samples per channel, 0 when a non-blocking call finds no
// input ready, or -1 when there is no further whole frame. A null out keeps the stream's place and
// reservoir going without producing sound.
int32_t Mp3Decoder::decodeFrame(int16_t* const out, const bool nonBlocking) {
    if (input.endOfStream) {
        return -1;
    }
    if (nonBlocking && !input.isReady()) {
        return 0;
    }
    // openFileInfo builds the tables only when it probes, so they are made sure of here.
    buildTables();
    input.skipId3v2();
    if (!input.findSync(acceptStreamHeader, this)) {
        return -1;
    }
    // findSync has taken the 20 header bits after the 12-bit sync, so the mark stands just behind
    // the sync. The 12 is added back below, where the whole frame is measured.
    const int64_t frameMark = input.bitsTaken - 20;
    ++frameNumber;
    const SMp3Header header = parseHeader(input.syncWord);
    // The first frame fixes the format, and from then on acceptStreamHeader holds later frames to
    // it.
    if (sampleRate == 0 || channels == 0) {
        sampleRate = header.sampleRate;
        channels = header.channels;
    }
    // A protection bit of 0 means that a 16-bit checksum follows the header. It is taken so that
    // the layer's own data starts at the right bit; its value is not used.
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
        // Takes what the layer left unread, so that the next search starts at the next header and
        // not inside data that might look like a sync. The pieces hold at most 32 bits.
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
            // From the bound on one allocation serves both channels, and the samples are shared
            // too. Mono never comes here, as its bound is 32.
            allocation[0][sb] = allocation[1][sb] = static_cast<int32_t>(input.takeBits(4));
        }
        corrupt = corrupt || allocation[0][sb] == 15 || allocation[1][sb] == 15;
    }
    for (int32_t sb = 0; sb < 32 && !corrupt; ++sb) {
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            // A subband without an allocation has no scale factor in the stream, so reading one
            // would shift everything after it.
            if (allocation[ch][sb] != 0) {
                scalefactor[ch][sb] = static_cast<int32_t>(input.takeBits(6));
                corrupt = corrupt || scalefactor[ch][sb] == 63;
            }
        }
    }
    // A damaged frame is played as silence at its full length, so that the time of what follows
    // holds. decodeFrame then takes the frame's remaining bits.
    if (corrupt) {
        reportError("Corrupt Layer I frame (forbidden allocation or scale factor).");
        if (out != nullptr) {
            std::memset(out, 0, static_cast<size_t>(384 * channelCount) * sizeof(int16_t));
        }
        return 384;
    }
    // When skipping, the samples can stay unread, because decodeFrame moves to the frame's end by
    // its length.
    if (out == nullptr) {
        return 384;
    }
    for (int32_t group = 0; group < 12; ++group) {
        float subbands[2][32] = {};
        for (int32_t sb = 0; sb < 32; ++sb) {
            const int32_t readChannels = sb < bound ? channelCount : 1;
            for (int32_t ch = 0; ch < readChannels; ++ch) {
                // Allocation n stands for n + 1 bits for each sample, and allocation 0 for none,
                // which is the value 1 here.
                const int32_t bits = allocation[ch][sb] + 1;
                if (bits == 1) {
                    continue;
                }
                const uint32_t raw = input.takeBits(bits);
                const double half = static_cast<double>(1u << (bits - 1));
                // The highest bit is an inverted sign, and the rest is a fraction above 0 or above
                // -1. The rescaling centres the levels: with 2 bits, raw 0, 1 and 2 become -2/3, 0
                // and 2/3.
                double fraction = ((raw >> (bits - 1)) & 1u) ? 0.0 : -1.0;
                fraction += static_cast<double>(raw & ((1u << (bits - 1)) - 1u)) / half;
                fraction = (fraction + 1.0 / half) * static_cast<double>(1u << bits) / ((1u << bits) - 1u);
                if (sb < bound) {
                    // Three scale factor steps halve the sample: 0 gives a factor of 2, 3 gives 1
                    // and 6 gives 0.5.
                    subbands[ch][sb] = static_cast<float>(fraction * std::pow(2.0, 1.0 - scalefactor[ch][sb] / 3.0));
                } else {
                    // One shared sample, but each channel keeps its own scale factor and so its
                    // own loudness.
                    for (int32_t c = 0; c < channelCount; ++c) {
                        subbands[c][sb] =
                            static_cast<float>(fraction * std::pow(2.0, 1.0 - scalefactor[c][sb] / 3.0));
                    }
                }
            }
        }
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            // Every channel starts at its own place in the frame and steps over the others, so the
            // samples come out interleaved.
            synthesize(ch, subbands[ch], out + group * 32 * channelCount + ch, channelCount);
        }
    }
    return 384;
}

// Reads the fixed-length block that describes the frame's granules. Its length must match
// sideBytes in decodeLayer3: 32 bytes for MPEG-1 stereo, 17 for mono, and 17 and 9 for the lower
// rates. A bit more or less here would shift the main data.
void Mp3Decoder::readSideInfo(const SMp3Header& header) {
    const int32_t channelCount = header.channels;
    if (header.lsf) {
        // How many bytes before this frame's own main data its first granule begins. The 9 bits of
        // MPEG-1 reach back up to 511 bytes, the 8 bits here up to 255.
        mainDataBegin = static_cast<int32_t>(input.takeBits(8));
        input.takeBits(channelCount == 1 ? 1 : 2);
    } else {
        mainDataBegin = static_cast<int32_t>(input.takeBits(9));
        input.takeBits(channelCount == 1 ? 5 : 3);
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            for (int32_t i = 0; i < 4; ++i) {
                // A set flag means that the second granule keeps the first one's scale factors for
                // a group of bands. The lower rates have one granule and no such flags.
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
            // Both branches take 22 bits, so the side information has the same length either way.
            if (info.windowSwitching) {
                info.blockType = static_cast<int32_t>(input.takeBits(2));
                info.mixedBlock = static_cast<int32_t>(input.takeBit());
                // The mixed bit means something for short blocks only. It is read in any case to
                // keep the place, then dropped for the other types.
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
            // The lower rates have no such bit; readLsfScalefactors sets the flag from
            // scalefacCompress.
            info.preflag = header.lsf ? 0 : static_cast<int32_t>(input.takeBit());
            info.scalefacScale = static_cast<int32_t>(input.takeBit());
            info.count1TableSelect = static_cast<int32_t>(input.takeBit());
        }
    }
}

// Reads one channel's scale factors for a granule from the reservoir. The part's Huffman codes
// begin at the bit after them, so exactly the stated lengths must be taken.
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
        // A mixed block has eight long bands for its first 36 lines. The short bands then start at
        // 3, since bands 0 to 2 would cover the same lines.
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
        // The highest short band has no scale factor in the stream, yet decodeHuffman reads one
        // for it.
        shorts[12][0] = shorts[12][1] = shorts[12][2] = 0;
        return;
    }
    static const int32_t kGroups[5] = {0, 6, 11, 16, 21};
    for (int32_t group = 0; group < 4; ++group) {
        // When a group is shared, nothing is read and the first granule's values stay in
        // scalefacLong. They must therefore not be cleared between granules.
        if (granule == 0 || scfsi[channel][group] == 0) {
            for (int32_t sfb = kGroups[group]; sfb < kGroups[group + 1]; ++sfb) {
                longs[sfb] = static_cast<int32_t>(takeReservoirBits(group < 2 ? slen1 : slen2));
            }
        }
    }
    // The same holds for the highest long band, which is sent without a scale factor.
    longs[21] = 0;
}

// The lower sample rates pack four field lengths into scalefacCompress and divide the bands into
// four parts, one for each length. The values are read in one run and then dealt out to long and
// short bands, together with the limits processStereo needs.
void Mp3Decoder::readLsfScalefactors(const SMp3Header& header, const int32_t channel) {
    SMp3GranuleInfo& info = granules[0][channel];
    const int32_t compress = info.scalefacCompress;
    int32_t slen[4] = {0, 0, 0, 0};
    int32_t table = 0;
    info.preflag = 0;
    // The right channel of an intensity-coded pair sends positions instead of scale factors, with
    // ranges and partitions of its own.
    const bool intensityRight = header.mode == 1 && (header.modeExtension & 1) && channel == 1;
    if (!intensityRight) {
        if (compress < 400) {
            // For compress 200 the upper part is 12, giving lengths 2 and 2, and the lower four
            // bits are 8, giving 2 and 0.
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
        // The lowest bit picks the intensity scale, which processStereo reads on its own, so it is
        // shifted out here.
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
    // Selects the partition row: 0 for long blocks, 1 for short and 2 for mixed ones.
    const int32_t kind = (info.windowSwitching && info.blockType == 2) ? (info.mixedBlock ? 2 : 1) : 0;
    int32_t limits[45] = {};
    int32_t count = 0;
    for (int32_t part = 0; part < 4; ++part) {
        const int32_t bands = kMp3SfbPartitions[table][kind][part];
        for (int32_t i = 0; i < bands && count < 45; ++i) {
            lsfScalefacs[count] = static_cast<int32_t>(takeReservoirBits(slen[part]));
            // The largest value of a field, all bits set, marks a band without intensity coding:
            // for 3 bits it is 7.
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
        // The highest band has no position of its own and goes by the band below it.
        intensityLimitLong[21] = limits[20];
        return;
    }
    int32_t k = 0;
    int32_t firstShort = 0;
    // At the lower rates six long bands cover the first 36 lines of a mixed block, where MPEG-1
    // has eight.
    if (kind == 2) {
        for (int32_t sfb = 0; sfb < 6; ++sfb, ++k) {
            longs[sfb] = lsfScalefacs[k];
            intensityLimitLong[sfb] = limits[k];
        }
        firstShort = 3;
    }
    // The stream holds the three windows of a band next to each other, so k has to run over the
    // windows innermost.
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

namespace {

// The reservoir's bits through a 64-bit cache, first bit highest; bits at or past the bytes
// written read as 0. After a refill at least 56 bits are cached.
struct SReservoirReader {
    const uint8_t* ring = nullptr;
    int64_t written = 0;
    int64_t nextByte = 0;
    uint64_t cache = 0;
    int32_t count = 0;

    // Starts at any bit: loads from the byte that holds it and drops the bits before it. The
    // reader keeps its own place, and the decoder's follows only through moveReservoirTo.
    SReservoirReader(const uint8_t* const bytes, const int64_t writtenBytes, const int64_t bit)
        : ring(bytes), written(writtenBytes), nextByte(bit >> 3) {
        refill();
        skip(static_cast<int32_t>(bit & 7));
    }

    MP3_INLINE void refill() {
        if (count >= 56) {
            return;
        }
        const int64_t at = nextByte & (kMp3ReservoirSize - 1);
        // As in peekReservoirBits, the quick load needs eight written bytes on one side of the
        // ring's end.
        if (nextByte + 8 <= written && at + 8 <= kMp3ReservoirSize) {
            uint64_t word = 0;
            std::memcpy(&word, ring + at, sizeof(word));
            // The bits past the whole bytes taken are those of the next byte, which the next
            // refill ORs in again.
            cache |= __builtin_bswap64(word) >> count;
            // As many whole bytes as still fit: with 20 bits cached, 43 / 8 gives 5 bytes and 60
            // bits.
            const int32_t bytes = (63 - count) >> 3;
            nextByte += bytes;
            count += 8 * bytes;
            return;
        }
        // Byte by byte near the ring's end or the end of the data. nextByte runs on past the
        // written bytes, so that position stays exact even when zeros are read.
        while (count <= 56) {
            const uint64_t value = nextByte < written ? ring[nextByte & (kMp3ReservoirSize - 1)] : 0u;
            cache |= value << (56 - count);
            count += 8;
            ++nextByte;
        }
    }
    // The bytes loaded, less the bits that are cached but not yet used.
    MP3_INLINE int64_t position() const { return nextByte * 8 - count; }
    // At most 32.
    MP3_INLINE uint32_t peek(const int32_t bits) const { return static_cast<uint32_t>(cache >> (64 - bits)); }
    MP3_INLINE void skip(const int32_t bits) {
        cache <<= bits;
        count -= bits;
    }
    // bits must be at least 1, as the shift by 64 for 0 is undefined. decodeHuffman takes linbits
    // only from tables that have some.
    MP3_INLINE uint32_t take(const int32_t bits) {
        const uint32_t value = peek(bits);
        skip(bits);
        return value;
    }
    MP3_INLINE uint32_t takeBit() { return take(1); }

    // Looks the code's first bits up, then walks the tree on; false for a code that has not ended
    // after 31 bits, or for a table without codes. Needs 31 cached bits.
    MP3_INLINE bool decodeCode(const uint16_t* const lookup, const uint16_t (*const tree)[2], int32_t* const value) {
        if (lookup == nullptr) {
            return false;
        }
        // The ten highest cached bits select the entry; for a shorter code the bits behind it make
        // no difference.
        const uint16_t entry = lookup[cache >> (64 - kLookupBits)];
        if (entry & kLookupLeaf) {
            *value = entry & 0xFF;
            // Only the code's own length is skipped, so the bits that were looked at beyond it
            // stay for the signs.
            skip((entry >> 8) & 0x7F);
            return true;
        }
        int32_t point = entry;
        // Goes on with the eleventh bit, which is bit 53 of the cache, from the node the lookup
        // reached.
        for (int32_t level = kLookupBits; level < 31; ++level) {
            point += tree[point][(cache >> (63 - level)) & 1u];
            if (tree[point][0] == 0) {
                *value = tree[point][1];
                skip(level + 1);
                return true;
            }
        }
        return false;
    }
};

// The requantisation scale of each run of lines that shares one: the runs' ends and exponents of
// 2^(1/4).
struct SBandScales {
    // Short blocks need the most entries, 13 bands of 3 windows, which makes 39. Long blocks need
    // 22.
    int32_t ends[40];
    int32_t exponents[40];
    int32_t count = 0;
};

}  // namespace

// Does not clamp, unlike setReservoirBits, because a reader may have gone past the written bytes.
// decodeLayer3 sets the position to the part's end afterwards.
MP3_INLINE void Mp3Decoder::moveReservoirTo(const int64_t bits) {
    reservoirBitsTaken = bits;
    reservoirBytePos = static_cast<int32_t>(bits >> 3);
    reservoirBitsLeft = 8 - static_cast<int32_t>(bits & 7);
    peekByte = -1;
}

// Decodes the granule's Huffman codes and requantises the lines as they come, each value giving
// sign(v) |v|^(4/3) 2^(exponent / 4) with the exponent of its band.
bool Mp3Decoder::decodeHuffman(const SMp3Header& header, const int32_t granule, const int32_t channel,
                               const int64_t partEnd) {
    buildHuffmanTables();
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int16_t* const longBands = kMp3LongBands[header.lsf][header.sampleRateIndex];
    const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];

    SBandScales bands;
    {
        // Everything is counted in quarter powers of two, and a gain of 210 with no scale factors
        // leaves the lines unscaled. A gain of 180 with scale factor 3 and multiplier 2 gives -30
        // - 6 = -36, a factor of 2^-9.
        const int32_t base = info.globalGain - 210;
        // One scale factor step weakens the band by the square root of two, or by two when the
        // scale bit is set.
        const int32_t multiplier = 2 * (1 + info.scalefacScale);
        const auto addLong = [&](const int32_t sfb) {
            const int32_t pre = info.preflag ? kMp3Pretab[sfb] : 0;
            bands.ends[bands.count] = longBands[sfb + 1];
            bands.exponents[bands.count] = base - multiplier * (scalefacLong[channel][sfb] + pre);
            ++bands.count;
        };
        if (info.windowSwitching && info.blockType == 2) {
            int32_t firstShort = 0;
            if (info.mixedBlock) {
                for (int32_t sfb = 0; longBands[sfb] < 36; ++sfb) {
                    addLong(sfb);
                }
                firstShort = 3;
            }
            for (int32_t sfb = firstShort; sfb < 13; ++sfb) {
                const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
                for (int32_t w = 0; w < 3; ++w) {
                    bands.ends[bands.count] = shortBands[sfb] * 3 + (w + 1) * width;
                    bands.exponents[bands.count] =
                        base - 8 * info.subblockGain[w] - multiplier * scalefacShort[channel][sfb][w];
                    ++bands.count;
                }
            }
        } else {
            for (int32_t sfb = 0; sfb < 22; ++sfb) {
                addLong(sfb);
            }
        }
    }
    int32_t band = 0;
    int32_t bandEnd = bands.ends[0];
    double scale = power2Quarter(bands.exponents[0]);
    // The scale of line i; lines only move forward.
    const auto scaleAt = [&](const int32_t i) {
        while (i >= bandEnd && band + 1 < bands.count) {
            ++band;
            bandEnd = bands.ends[band];
            scale = power2Quarter(bands.exponents[band]);
        }
        return scale;
    };
    // A quadruple's value (0 or 1) requantised: 1^(4/3) is 1, so the value is the band's scale
    // made a float, or 0.
    const auto quadValue = [](const uint32_t value, const uint32_t negative, const uint32_t scaleBits) {
        // 0 - value is all ones or all zeros, so it keeps or clears the scale's bits without a
        // branch. gQuadSigns never marks a zero as negative, so a 0 stays +0.
        return std::bit_cast<float>((scaleBits & (0u - value)) ^ (negative << 31));
    };
    // negative: 0 or 1.
    const auto requantized = [](const int32_t magnitude, const uint32_t negative, const double bandScale) {
        // The product is formed in double and rounded once to float; the sign is then set in the
        // bits.
        const float value = static_cast<float>(gPow43Cache[magnitude] * bandScale);
        return std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ (negative << 31));
    };

    // bigValues counts pairs. Its 9 bits allow 511 pairs, or 1022 lines, so the end is cut at the
    // spectrum's 576.
    const int32_t bigEnd = std::min(info.bigValues * 2, 576);
    int32_t region1 = 0;
    int32_t region2 = 0;
    if (info.windowSwitching) {
        // Short and mixed blocks change tables at line 36, where the lower rates' mixed blocks also
        // switch to short windows; start and stop windows at the ninth long band.
        region1 = info.blockType == 2 ? 36 : longBands[8];
        region2 = 576;
    } else {
        // The stored counts are one less than the number of bands. 15 + 7 + 2 is 24, beyond the
        // last edge, hence the limit of 22.
        region1 = longBands[std::min(info.region0Count + 1, 22)];
        region2 = longBands[std::min(info.region0Count + info.region1Count + 2, 22)];
    }
    float* const xr = spectrum[channel];
    // From here to moveReservoirTo the reader alone knows the place, so the decoder's own bit
    // functions must not be used in between.
    SReservoirReader reader(reservoir, reservoirWritten, reservoirBitsTaken);
    int32_t line = 0;
    const int32_t regionEnds[3] = {region1, region2, 576};
    for (int32_t region = 0; region < 3; ++region) {
        const SHuffmanTable& table = gHuffman[info.tableSelect[region]];
        const int32_t end = std::min(bigEnd, regionEnds[region]);
        for (; line < end; line += 2) {
            // One refill serves a whole pair. With 13 linbits the two extensions and signs take 28
            // bits, which leaves another 28 of the 56 for the code.
            reader.refill();
            int32_t value = 0;
            if (!reader.decodeCode(table.lookup, table.tree, &value)) {
                // The place is still recorded on failure. decodeLayer3 then jumps to the part's
                // end and silences this granule of the channel.
                moveReservoirTo(reader.position());
                reportError("Illegal Huffman code in data.");
                return false;
            }
            int32_t x = value >> 4;
            int32_t y = value & 15;
            uint32_t xNegative = 0;
            uint32_t yNegative = 0;
            if (table.linbits == 0) {
                // Both signs at once: a sign bit follows each value that is not 0.
                const uint32_t xSigned = x != 0;
                const uint32_t ySigned = y != 0;
                // When x is not 0 its sign is the first bit and that of y the second; when x is 0
                // the first bit belongs to y. Only the bits that exist are skipped.
                const uint32_t bits = reader.peek(2);
                xNegative = xSigned & (bits >> 1);
                yNegative = ySigned & (bits >> (1 - xSigned));
                reader.skip(static_cast<int32_t>(xSigned + ySigned));
            } else {
                // The order in the stream is the extension of x, its sign, the extension of y, its
                // sign. An x of 15 with 4 linbits holding 9 becomes 24.
                if (x == table.xSize - 1) {
                    x += static_cast<int32_t>(reader.take(table.linbits));
                }
                if (x != 0) {
                    xNegative = reader.takeBit();
                }
                if (y == table.ySize - 1) {
                    y += static_cast<int32_t>(reader.take(table.linbits));
                }
                if (y != 0) {
                    yNegative = reader.takeBit();
                }
            }
            // Band edges are even: both lines of a pair share their band's scale.
            const double pairScale = scaleAt(line);
            xr[line] = requantized(x, xNegative, pairScale);
            xr[line + 1] = requantized(y, yNegative, pairScale);
        }
    }
    const SHuffmanTable& quadTable = gHuffman[32 + info.count1TableSelect];
    bool quadDecoded = false;
    // The number of quadruples is not stored anywhere: they go on until the part's bits are used
    // up or the spectrum is full.
    while (reader.position() < partEnd && line < 576) {
        reader.refill();
        int32_t value = 0;
        if (!reader.decodeCode(quadTable.lookup, quadTable.tree, &value)) {
            moveReservoirTo(reader.position());
            reportError("Illegal Huffman code in data.");
            return false;
        }
        const uint32_t bits = static_cast<uint32_t>(value) & 15u;
        const uint32_t negatives = gQuadSigns[bits][reader.peek(4)];
        // When all four lines lie in the current band, one scale serves them. Otherwise each line
        // asks for its own, which also covers a step to a new band and the spectrum's end.
        if (line + 4 <= std::min(bandEnd, 576)) {
            const uint32_t scaleBits = std::bit_cast<uint32_t>(static_cast<float>(scaleAt(line)));
            for (int32_t k = 0; k < 4; ++k) {
                xr[line + k] = quadValue((bits >> (3 - k)) & 1u, (negatives >> (3 - k)) & 1u, scaleBits);
            }
        } else {
            for (int32_t k = 0; k < 4 && line + k < 576; ++k) {
                const float bandScale = static_cast<float>(scaleAt(line + k));
                xr[line + k] =
                    quadValue((bits >> (3 - k)) & 1u, (negatives >> (3 - k)) & 1u, std::bit_cast<uint32_t>(bandScale));
            }
        }
        // One sign bit for each value that is not 0.
        static constexpr int8_t kSignBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
        // Four bits were looked at for the signs, but only those that belong to values are used
        // up.
        reader.skip(kSignBits[bits]);
        line += 4;
        quadDecoded = true;
    }
    moveReservoirTo(reader.position());
    // The last quadruple ran past the end of the part, so some of its bits belong to other data.
    // Its lines are given up.
    if (quadDecoded && reservoirBitsTaken > partEnd) {
        line -= 4;
    }
    line = std::min(line, 576);
    // The spectrum still holds the granule before, so the rest has to be cleared. nonzeroEnd tells
    // the later steps that every line from there on is 0.
    std::fill(xr + line, xr + 576, 0.0f);
    nonzeroEnd[channel] = line;
    return true;
}

// Turns the pair of spectra into left and right, by middle/side, by intensity or by both. It needs
// both channels of the granule decoded and has to run before hybridSynthesis changes the lines.
void Mp3Decoder::processStereo(const SMp3Header& header, const int32_t granule) {
    // In joint stereo, bit 1 of the mode extension turns on middle/side coding and bit 0 intensity
    // coding.
    const bool midSide = header.mode == 1 && (header.modeExtension & 2);
    const bool intensity = header.mode == 1 && (header.modeExtension & 1);
    if (!midSide && !intensity) {
        return;
    }
    float* const left = spectrum[0];
    float* const right = spectrum[1];
    if (!intensity) {
        // Beyond both ends the lines are 0 on either side, and so are their sum and difference.
        const int32_t stop = std::max(nonzeroEnd[0], nonzeroEnd[1]);
        const Float4 factor = broadcast<Float4>(kMidSide);
        int32_t i = 0;
        for (; i + 4 <= stop; i += 4) {
            const Float4 a = load4(left + i);
            const Float4 b = load4(right + i);
            store4(left + i, (a + b) * factor);
            store4(right + i, (a - b) * factor);
        }
        // The end need not be a multiple of four, so up to three lines are left for the scalar
        // loop.
        for (; i < stop; ++i) {
            const float a = left[i];
            const float b = right[i];
            left[i] = (a + b) * kMidSide;
            right[i] = (a - b) * kMidSide;
        }
        // After mixing, either channel may have content up to the longer of the two ends.
        nonzeroEnd[0] = nonzeroEnd[1] = stop;
        return;
    }
    int32_t position[576];
    // -1 marks a line that is not intensity coded; such lines are middle/side decoded or left
    // alone in the last loop.
    std::fill(position, position + 576, -1);
    const int32_t end = std::max(nonzeroEnd[0], nonzeroEnd[1]);
    int32_t intensityEnd = end;
    if (intensity) {
        const SMp3GranuleInfo& info = granules[granule][1];
        const int16_t* const longBands = kMp3LongBands[header.lsf][header.sampleRateIndex];
        const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];
        // An illegal position switches intensity off for its band, and the lines keep their -1.
        // For MPEG-1 this is the value 7, for the lower rates the field's largest value.
        const auto legal = [&](const int32_t value, const int32_t limit) {
            return header.lsf ? value != limit : value != 7;
        };
        // Intensity coding starts at the first long band that begins after the right channel's
        // last line with content. A line of -1, for an empty right channel, starts at band 0.
        const auto markLong = [&](const int32_t fromLine) {
            int32_t sfb = 0;
            while (sfb < 22 && longBands[sfb] <= fromLine) {
                ++sfb;
            }
            const int32_t lastBand = info.windowSwitching && info.blockType == 2 ? (header.lsf ? 6 : 8) : 22;
            for (; sfb < lastBand; ++sfb) {
                // The highest band has no position in the stream and uses that of band 20.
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
            // Each short window has its own limit: the bands above its highest band with content
            // in the right channel are intensity coded.
            for (int32_t w = 0; w < 3; ++w) {
                // One below the first band means that no content has been found, and then all of
                // the window's bands qualify.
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
                    // Band 12 has no position of its own and takes that of band 11.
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
            // The long part of a mixed block comes into question only when none of the three
            // windows has content in the right channel's short bands.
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
    // The bit that readLsfScalefactors shifted out picks the finer or the coarser row of intensity
    // factors.
    const int32_t scale = granules[granule][1].scalefacCompress & 1;
    const int32_t stop = std::max(end, intensityEnd);
    for (int32_t i = 0; i < stop; ++i) {
        const int32_t value = position[i];
        if (value < 0) {
            // Bands without intensity coding may still be middle/side coded in the same granule.
            if (midSide) {
                const float a = left[i];
                const float b = right[i];
                left[i] = (a + b) * kMidSide;
                right[i] = (a - b) * kMidSide;
            }
        } else if (intensity) {
            const float* const factors =
                header.lsf ? gIntensityLsf[scale][value & 63] : gIntensityMpeg1[value & 15];
            // The left channel carries the common signal, and both sides are scaled copies of it.
            // It is read before it is overwritten.
            const float v = left[i];
            left[i] = v * factors[0];
            right[i] = v * factors[1];
        } else {
            reportError("Error in streo processing.");
        }
    }
    nonzeroEnd[0] = nonzeroEnd[1] = stop;
}

namespace {

// The 18 lines of four consecutive subbands from in, line m of subband sb + j in lane j of out[m].
MP3_INLINE void gatherSubbands(const float* const in, Float4* const out) {
    // 18 lines are four blocks of four and two single ones, which the second loop gathers lane by
    // lane.
    for (int32_t m = 0; m < 16; m += 4) {
        transpose4(in + m, in + 18 + m, in + 36 + m, in + 54 + m, out + m);
    }
    for (int32_t m = 16; m < 18; ++m) {
        out[m] = Float4{in[m], in[18 + m], in[36 + m], in[54 + m]};
    }
}

// The 36 windowed IMDCT outputs of one subband's 18 lines with a long (0) or short (2) block.
void imdctOne(const float* const in, const int32_t blockType, float* const raw) {
    // The short windows add into raw, so it has to start at 0. Outputs 0 to 5 and 30 to 35 are
    // reached by none of them.
    std::fill(raw, raw + 36, 0.0f);
    if (blockType == 2) {
        // The three windows' lines are interleaved in the input, as hybridSynthesis orders them.
        // Their 12 outputs start at 6, 12 and 18, so neighbours overlap by six.
        for (int32_t w = 0; w < 3; ++w) {
            for (int32_t p = 0; p < 12; ++p) {
                float sum = 0.0f;
                for (int32_t m = 0; m < 6; ++m) {
                    sum += in[w + 3 * m] * gShortCos[p][m];
                }
                raw[6 * w + p + 6] += sum * gImdctWindow[2][p];
            }
        }
        return;
    }
    float kept[18];
    for (int32_t m = 0; m < 18; ++m) {
        kept[m] = keepAbove(in[m], kImdctSkip);
    }
    float c[18];
    dct4of18(kept, c);
    const float* const window = gImdctWindow[blockType];
    // The 36 outputs hold only 18 different values: c[9] to c[17], then c[17] down to c[0]
    // negated, then c[0] to c[8] negated, each under the window.
    for (int32_t p = 0; p < 9; ++p) {
        raw[p] = c[p + 9] * window[p];
    }
    for (int32_t p = 9; p < 27; ++p) {
        raw[p] = -c[26 - p] * window[p];
    }
    for (int32_t p = 27; p < 36; ++p) {
        raw[p] = -c[p - 27] * window[p];
    }
}

}  // namespace

// Takes one channel's spectrum to samples in four steps: reordering of short windows, alias
// reduction, the IMDCT with overlap, and the polyphase synthesis. It uses up the lines, as long
// blocks are changed in place.
void Mp3Decoder::hybridSynthesis(const SMp3Header& header, const int32_t granule, const int32_t channel,
                                 int16_t* const out) {
    const SMp3GranuleInfo& info = granules[granule][channel];
    const int16_t* const shortBands = kMp3ShortBands[header.lsf][header.sampleRateIndex];
    float* const xr = spectrum[channel];
    const bool shortBlock = info.windowSwitching && info.blockType == 2;
    // Long blocks are worked on in place; short windows have their lines reordered first.
    float reordered[576];
    float* lines = xr;
    if (shortBlock) {
        lines = reordered;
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
    }
    // Alias reduction works on borders between long subbands: 31 in a long block, the single one
    // between the first two in a mixed block and none in a short one.
    const int32_t aliasLimit = shortBlock ? (info.mixedBlock ? 1 : 0) : 31;
    // Rounds the end up to whole subbands and adds one, because alias reduction carries content
    // over the next border. With 40 lines in use this is 3 + 1 = 4 subbands.
    const int32_t usedSubbands = std::min(32, (nonzeroEnd[channel] + 17) / 18 + 1);
    for (int32_t sb = 0; sb < std::min(aliasLimit, usedSubbands); ++sb) {
        float* const upper = lines + 18 * sb;
        float* const lower = lines + 18 * (sb + 1);
        for (int32_t i = 0; i < 8; ++i) {
            // Both values are read before either is written, since each new one needs both old
            // ones.
            const float a = upper[17 - i];
            const float b = lower[i];
            upper[17 - i] = a * gAliasCs[i] - b * gAliasCa[i];
            lower[i] = b * gAliasCs[i] + a * gAliasCa[i];
        }
    }
    // Indexed by time slot and then subband, the layout in which synthesizeGranule takes its
    // input.
    alignas(16) float hybrid[18][32];
    float(*const previous)[32] = overlap[channel];
    // The 36 outputs of one subband, overlapped with the previous granule's and kept for the next;
    // odd subbands have their odd time slots negated.
    const auto overlapAdd = [&](const int32_t sb, const Float4* const raw) {
        // sb is a multiple of four, so lanes 1 and 3 are the odd subbands. Negating their odd
        // slots undoes the frequency inversion that the polyphase filter gives them.
        const Float4 oddSign = {1.0f, -1.0f, 1.0f, -1.0f};
#pragma GCC unroll 18
        for (int32_t i = 0; i < 18; i += 2) {
            store4(hybrid[i] + sb, raw[i] + load4(previous[i] + sb));
            store4(hybrid[i + 1] + sb, (raw[i + 1] + load4(previous[i + 1] + sb)) * oddSign);
        }
#pragma GCC unroll 18
        // The kept half may be written only now, after the loop above has read the previous
        // granule's.
        for (int32_t i = 0; i < 18; ++i) {
            store4(previous[i] + sb, raw[i + 18]);
        }
    };
    // Four subbands at a time, one to a lane; every lane does what one subband alone would. Past
    // the used subbands of a long block every line is 0.
    for (int32_t sb = 0; sb < 32; sb += 4) {
        Float4 raw[36];
        const float* const in = lines + 18 * sb;
        // Every group takes the short path except the first one of a mixed block, whose four
        // subbands do not all have the same type.
        if (shortBlock && (!info.mixedBlock || sb >= 4)) {
            // A silent subband's short transforms give 0 as well.
            std::fill(raw, raw + 36, broadcast<Float4>(0.0f));
            Float4 spread[18];
            gatherSubbands(in, spread);
            // Unrolled whole: the loop counting costs as much as the sums.
            for (int32_t w = 0; w < 3; ++w) {
#pragma GCC unroll 12
                for (int32_t p = 0; p < 12; ++p) {
                    Float4 sum = broadcast<Float4>(0.0f);
#pragma GCC unroll 6
                    for (int32_t m = 0; m < 6; ++m) {
                        sum += spread[w + 3 * m] * gLanes.shortCos[p][m];
                    }
                    raw[6 * w + p + 6] += sum * gLanes.imdctWindow[2][p];
                }
            }
        } else if (shortBlock) {
            // A mixed block's first two subbands are long, the others short.
            for (int32_t lane = 0; lane < 4; ++lane) {
                float laneRaw[36];
                // The two long subbands of a mixed block take the normal window, type 0, although
                // the block itself is of type 2.
                imdctOne(in + 18 * lane, lane < 2 ? 0 : 2, laneRaw);
                for (int32_t i = 0; i < 36; ++i) {
                    raw[i][lane] = laneRaw[i];
                }
            }
        } else if (sb >= usedSubbands) {
            const Float4 zero = broadcast<Float4>(0.0f);
            const Float4 oddSign = {1.0f, -1.0f, 1.0f, -1.0f};
            // The lines are silent, but the granule before may still ring out, so its kept half
            // goes to the output. The kept half is then cleared, or it would be heard again.
            for (int32_t i = 0; i < 18; i += 2) {
                store4(hybrid[i] + sb, zero + load4(previous[i] + sb));
                store4(hybrid[i + 1] + sb, (zero + load4(previous[i + 1] + sb)) * oddSign);
                store4(previous[i] + sb, zero);
                store4(previous[i + 1] + sb, zero);
            }
            continue;
        } else {
            // The 36 outputs are the 18-point DCT-IV c of the lines, unfolded: c[p + 9], then
            // -c[26 - p], then -c[p - 27].
            const Float4* const window = gLanes.imdctWindow[info.windowSwitching ? info.blockType : 0];
            Float4 kept[18];
            gatherSubbands(in, kept);
#pragma GCC unroll 18
            for (int32_t m = 0; m < 18; ++m) {
                kept[m] = keepAbove(kept[m], kImdctSkip);
            }
            Float4 c[18];
            dct4of18(kept, c);
#pragma GCC unroll 18
            for (int32_t p = 0; p < 9; ++p) {
                raw[p] = c[p + 9] * window[p];
            }
#pragma GCC unroll 18
            for (int32_t p = 9; p < 27; ++p) {
                raw[p] = -c[26 - p] * window[p];
            }
#pragma GCC unroll 18
            for (int32_t p = 27; p < 36; ++p) {
                raw[p] = -c[p - 27] * window[p];
            }
        }
        overlapAdd(sb, raw);
    }
    synthesizeGranule(channel, hybrid, out, 1);
}

// Turns 18 time slots of 32 subbands into 576 samples at out, stride apart. The ring and its
// offset carry the last slots over to the next granule, so a channel's granules must come in
// order.
void Mp3Decoder::synthesizeGranule(const int32_t channel, const float (*const slots)[32], int16_t* out,
                                   const int32_t stride) {
    // The 32-point transforms of four time slots at once, one to a lane; the last group has two.
    // A group's blocks go into the ring before its slots are windowed: the ring holds 32 blocks,
    // and a slot reads the 16 newest.
    float* const ring = synthRing[channel];
    int32_t offset = synthOffset[channel];
    static const float kSilent[32] = {};
    for (int32_t ss = 0; ss < 18; ss += 4) {
        const int32_t count = std::min(4, 18 - ss);
        const float* const s0 = slots[ss];
        const float* const s1 = slots[ss + 1];
        // The last group starts at slot 16, where slots 18 and 19 do not exist. Silence fills
        // their lanes, and count keeps their results out of the ring and the output.
        const float* const s2 = ss + 2 < 18 ? slots[ss + 2] : kSilent;
        const float* const s3 = ss + 3 < 18 ? slots[ss + 3] : kSilent;
        Float4 kept[32];
        for (int32_t k = 0; k < 32; k += 4) {
            // The transpose puts subband k of the four slots into the four lanes of kept[k].
            transpose4(s0 + k, s1 + k, s2 + k, s3 + k, kept + k);
        }
#pragma GCC unroll 18
        for (int32_t k = 0; k < 32; ++k) {
            kept[k] = keepAbove(kept[k], kSynthesisSkip);
        }
        Float4 x[32];
        dct2<32>(kept, x);
        unfoldSlots(ring, offset, x, count);
        for (int32_t slot = 0; slot < count; ++slot, out += 32 * stride) {
            // Steps through the same blocks that unfoldSlots has just filled, the first slot 64
            // below the starting offset.
            offset = (offset - 64) & (kMp3SynthRingSize - 1);
            windowSlot(ring, offset, out, stride);
        }
    }
    synthOffset[channel] = offset;
}

// The path of a single time slot, used by Layer I. It keeps to the same ring, threshold and steps
// as synthesizeGranule, with the scalar transform in place of the four lanes.
void Mp3Decoder::synthesize(const int32_t channel, const float* const subbands, int16_t* const out,
                            const int32_t stride) {
    float kept[32];
    for (int32_t k = 0; k < 32; ++k) {
        kept[k] = keepAbove(subbands[k], kSynthesisSkip);
    }
    float x[32];
    dct2<32>(kept, x);
    float* const ring = synthRing[channel];
    // The new block takes the place 64 below the last one, where the oldest lies, and the window
    // then starts from it.
    const int32_t offset = (synthOffset[channel] - 64) & (kMp3SynthRingSize - 1);
    synthOffset[channel] = offset;
    unfoldSlot(x, ring + offset);
    windowSlot(ring, offset, out, stride);
}

// The window's sums of the time slot whose block is at offset, as samples at out, out + stride, ...
void Mp3Decoder::windowSlot(const float* const ring, const int32_t offset, int16_t* const out,
                            const int32_t stride) {
    // The conversion below uses aligned loads, so the alignment to 16 bytes is needed.
    alignas(16) float sums[32];
#ifdef MP3_WINDOW_AVX
    if (gWindowAvx) {
        windowAvx(ring, offset, sums);
    } else {
        windowSse(ring, offset, sums);
    }
#elif defined(__SSE2__)
    windowSse(ring, offset, sums);
#else
    windowPlain(ring, offset, sums);
#endif
    int16_t samples[32];
#ifdef __SSE2__
    // toSample four at a time: NaN to 0, clip, add 0.5 away from zero, truncate.
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 signBit = _mm_set1_ps(-0.0f);
    for (int32_t j = 0; j < 32; j += 8) {
        __m128i rounded[2];
        for (int32_t h = 0; h < 2; ++h) {
            __m128 value = _mm_mul_ps(_mm_load_ps(sums + j + 4 * h), scale);
            // The comparison gives zero bits for a NaN lane, and the AND turns it into 0 before
            // the clipping.
            value = _mm_and_ps(value, _mm_cmpord_ps(value, value));
            value = _mm_max_ps(_mm_min_ps(value, high), low);
            // Gives 0.5 the sign of the value, so that the truncation rounds half away from zero:
            // 2.5 becomes 3 and -2.5 becomes -3.
            value = _mm_add_ps(value, _mm_or_ps(half, _mm_and_ps(value, signBit)));
            rounded[h] = _mm_cvttps_epi32(value);
        }
        // The values are already within 16 bits, so the saturating pack only narrows them, in
        // order.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + j), _mm_packs_epi32(rounded[0], rounded[1]));
    }
#else
    for (int32_t j = 0; j < 32; ++j) {
        samples[j] = toSample(sums[j]);
    }
#endif
    if (stride == 1) {
        std::memcpy(out, samples, sizeof(samples));
        return;
    }
    for (int32_t j = 0; j < 32; ++j) {
        out[j * stride] = samples[j];
    }
}

// Moves the frame's main data into the reservoir, finds where its first granule begins, which may
// lie in earlier frames' bytes, and decodes granule by granule. It returns the full sample count
// even for a damaged frame, so that time goes on.
int32_t Mp3Decoder::decodeLayer3(int16_t* const out, const SMp3Header& header) {
    const int32_t channelCount = header.channels;
    const int32_t granuleCount = header.lsf ? 1 : 2;
    const int32_t samples = 576 * granuleCount;
    frameRate = header.sampleRateIndex;
    readSideInfo(header);
    const int32_t sideBytes = header.lsf ? (channelCount == 1 ? 9 : 17) : (channelCount == 1 ? 17 : 32);
    // The same length as decodeFrame works out, but in bytes: 417 for 128 kbit/s at 44100 Hz. Less
    // 4 header bytes and 32 of side information, 381 bytes of main data remain in stereo without a
    // checksum.
    const int32_t frameBytes = (header.lsf ? 72000 : 144000) * header.bitRate / header.sampleRate + header.padding;
    // Never below 0, as a small frame at a low bit rate may hold less than its side information
    // needs.
    const int32_t mainBytes = std::max(0, frameBytes - 4 - (header.protection ? 0 : 2) - sideBytes);
    for (int32_t left = mainBytes; left > 0;) {
        // Whole bytes inside the bit buffer are copied in runs; the rest go through takeByte.
        const int32_t run = std::min(left, input.wholeBytesAhead());
        if (run == 0) {
            hputbuf(input.takeByte(), 8);
            --left;
            continue;
        }
        // The target rises while from - done falls, so the bit buffer holds the stream's bytes in
        // falling order.
        const uint8_t* const from = input.bitBuffer + input.byteIndex - 1;
        for (int32_t done = 0; done < run;) {
            const int32_t at = (reservoirWritten + done) & (kMp3ReservoirSize - 1);
            // A piece ends at the ring's end at the latest, and the next one goes on at its start.
            const int32_t piece = std::min(run - done, kMp3ReservoirSize - at);
            copyBytesReversed(reservoir + at, from - done, piece);
            done += piece;
        }
        input.skipWholeBytes(run);
        reservoirWritten += run;
        // The held peek window may hold zeros where these bytes now are.
        peekByte = -1;
        left -= run;
    }
    // Main data begins on a whole byte, but the last part of the frame before may have ended
    // inside one.
    const int32_t misaligned = static_cast<int32_t>(reservoirBitsTaken % 8);
    if (misaligned != 0) {
        takeReservoirBits(8 - misaligned);
    }
    const int32_t mainDataEnd = static_cast<int32_t>(reservoirBitsTaken / 8);
    // The bytes between the last read position and this frame's first granule. With the frame's
    // own data at 1000, the reading at 700 and a reach of 250 bytes back, 50 bytes are passed
    // over.
    const int32_t discard = frameStart - mainDataEnd - mainDataBegin;
    // Once reading has passed a full ring, all counters go down by the ring's size. Masked
    // positions and differences such as discard stay the same, and the counters cannot grow
    // without limit.
    if (mainDataEnd > kMp3ReservoirSize) {
        frameStart -= kMp3ReservoirSize;
        reservoirBytePos -= kMp3ReservoirSize;
        reservoirBitsTaken -= kMp3ReservoirSize * 8;
        reservoirWritten -= kMp3ReservoirSize;
        peekByte = -1;
    }
    // The next frame's own data starts after this one's. This has to happen before the early
    // return below, or later frames would look in the wrong place.
    frameStart += mainBytes;
    // The granule would begin in bytes already passed or never received, as happens when a stream
    // starts in the middle. The frame is silent, and its own bytes stay in the reservoir for the
    // frames after it.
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
    // A skipped frame leaves the position at its first granule; the next frame's discard then
    // covers the undecoded parts.
    if (out == nullptr) {
        return samples;
    }
    for (int32_t gr = 0; gr < granuleCount; ++gr) {
        for (int32_t ch = 0; ch < channelCount; ++ch) {
            const SMp3GranuleInfo& info = granules[gr][ch];
            const int64_t partStart = reservoirBitsTaken;
            // The length covers the scale factors and the Huffman codes together, so it is counted
            // from before readScalefactors.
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
            // The position is set first and in any case, also after a failure, because the next
            // part begins at partEnd however many bits this one used. good is tested second, so a
            // part that failed already is not reported twice.
            if (!setReservoirBits(partEnd) && good) {
                reportError("Buffer overflow!!");
                good = false;
            }
            if (!good) {
                // Only this channel's granule is silenced. hybridSynthesis still runs and plays
                // out the overlap of the granule before.
                std::fill(spectrum[ch], spectrum[ch] + 576, 0.0f);
                nonzeroEnd[ch] = 0;
            }
        }
        // Comes after the channel loop because it needs both spectra, and before the synthesis
        // because it changes them.
        if (channelCount == 2) {
            processStereo(header, gr);
        }
        int16_t* const granuleOut = out + gr * 576 * channelCount;
        if (channelCount == 1) {
            hybridSynthesis(header, gr, 0, granuleOut);
        } else {
            // Each channel's samples in a row of their own, then interleaved.
            hybridSynthesis(header, gr, 0, channelPcm[0]);
            hybridSynthesis(header, gr, 1, channelPcm[1]);
            interleave(channelPcm[0], channelPcm[1], granuleOut);
        }
    }
    return samples;
}
