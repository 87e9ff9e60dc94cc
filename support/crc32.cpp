// CRC-32 over bytes, strings, numbers, files and streams.
#include "support/crc32.h"

#include "support/CInStreamFile.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr int32_t kSlices = 16;
constexpr size_t kReadBlock = 32768;

using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

// Table 0 is one register step over a byte (eight shift-and-conditional-XOR steps); table k
// steps a byte followed by k zero bytes, so sixteen bytes are fed with sixteen look-ups.
constexpr CrcTables makeTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int32_t bit = 0; bit < 8; ++bit) {
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
        }
        tables[0][i] = r;
    }
    for (int32_t k = 1; k < kSlices; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t r = tables[k - 1][i];
            tables[k][i] = (r << 8) ^ tables[0][r >> 24];
        }
    }
    return tables;
}

constexpr CrcTables kTables = makeTables();

inline uint32_t stepByte(const uint32_t r, const uint8_t b) {
    return (r << 8) ^ kTables[0][(r >> 24) ^ b];
}

// Four bytes as one word, the first byte highest.
inline uint32_t loadBigEndian(const uint8_t* const p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

inline uint32_t lookUp4(const uint32_t word, const int32_t k) {
    return kTables[k + 3][word >> 24] ^ kTables[k + 2][(word >> 16) & 0xFF] ^ kTables[k + 1][(word >> 8) & 0xFF] ^
           kTables[k][word & 0xFF];
}

uint32_t feedTables(uint32_t r, const uint8_t* p, size_t n) {
    while (n >= kSlices) {
        const uint32_t a = loadBigEndian(p) ^ r;
        const uint32_t b = loadBigEndian(p + 4);
        const uint32_t c = loadBigEndian(p + 8);
        const uint32_t d = loadBigEndian(p + 12);
        r = lookUp4(a, 12) ^ lookUp4(b, 8) ^ lookUp4(c, 4) ^ lookUp4(d, 0);
        p += kSlices;
        n -= kSlices;
    }
    while (n-- > 0) {
        r = stepByte(r, *p++);
    }
    return r;
}

// x^k modulo the polynomial, as a register value.
constexpr uint32_t powerOfX(const int32_t k) {
    uint32_t r = 1;
    for (int32_t i = 0; i < k; ++i) {
        r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
    }
    return r;
}

#if defined(__x86_64__)

// Folding with carry-less multiplication: the message is a polynomial, and a 128-bit block A
// standing D bits before the end is congruent to A_high * (x^(D+64) mod P) + A_low * (x^D mod P),
// which fits in 128 bits again. Four blocks are folded side by side 512 bits ahead, then merged.
// What is left is congruent to the whole message, so its 16 bytes fed from zero give the CRC.
constexpr size_t kFoldThreshold = 128;

#define VYX_CLMUL_TARGET __attribute__((target("pclmul,ssse3")))

VYX_CLMUL_TARGET inline __m128i foldConstants(const int32_t distance) {
    return _mm_set_epi64x(powerOfX(distance + 64), powerOfX(distance));
}

// Bytes are taken first byte highest, so every block is reversed.
VYX_CLMUL_TARGET inline __m128i reverseBytes() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

VYX_CLMUL_TARGET inline __m128i loadBlock(const uint8_t* const at) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), reverseBytes());
}

VYX_CLMUL_TARGET inline __m128i fold(const __m128i a, const __m128i constants, const __m128i next) {
    const __m128i high = _mm_clmulepi64_si128(a, constants, 0x11);
    const __m128i low = _mm_clmulepi64_si128(a, constants, 0x00);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

VYX_CLMUL_TARGET uint32_t feedFolded(const uint32_t r, const uint8_t* p, size_t n) {
    const __m128i reverse = reverseBytes();
    static const __m128i k512 = foldConstants(512);
    static const __m128i k384 = foldConstants(384);
    static const __m128i k256 = foldConstants(256);
    static const __m128i k128 = foldConstants(128);

    // The start value stands in the message's first 32 bits.
    __m128i a0 = _mm_xor_si128(loadBlock(p), _mm_set_epi32(static_cast<int32_t>(r), 0, 0, 0));
    __m128i a1 = loadBlock(p + 16);
    __m128i a2 = loadBlock(p + 32);
    __m128i a3 = loadBlock(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        a0 = fold(a0, k512, loadBlock(p));
        a1 = fold(a1, k512, loadBlock(p + 16));
        a2 = fold(a2, k512, loadBlock(p + 32));
        a3 = fold(a3, k512, loadBlock(p + 48));
        p += 64;
        n -= 64;
    }
    __m128i a = fold(a0, k384, fold(a1, k256, fold(a2, k128, a3)));
    while (n >= 16) {
        a = fold(a, k128, loadBlock(p));
        p += 16;
        n -= 16;
    }
    uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), _mm_shuffle_epi8(a, reverse));
    return feedTables(feedTables(0, last, sizeof(last)), p, n);
}

bool hasCarryLessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

uint32_t feed(const uint32_t r, const uint8_t* const p, const size_t n) {
#if defined(__x86_64__)
    if (n >= kFoldThreshold && hasCarryLessMultiply()) {
        return feedFolded(r, p, n);
    }
#endif
    return feedTables(r, p, n);
}

}  // namespace

uint32_t crc32WithTables(const uint32_t start, const void* const data, const size_t n) {
    return feedTables(start, static_cast<const uint8_t*>(data), n);
}

void SCrc32::clear() {
    value = 0;
}

void SCrc32::addByte(const uint8_t b) {
    value = stepByte(value, b);
}

void SCrc32::addBytes(const void* const data, const int64_t n) {
    if (n > 0) {
        value = feed(value, static_cast<const uint8_t*>(data), static_cast<size_t>(n));
    }
}

void SCrc32::addString(const char* const s) {
    addBytes(s, static_cast<int64_t>(std::strlen(s)) + 1);
}

void SCrc32::addStringUpper(const char* s) {
    for (;; ++s) {
        const uint8_t c = static_cast<uint8_t>(*s);
        addByte(c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c);
        if (c == 0) {
            return;
        }
    }
}

int32_t SCrc32::addFile(const char* const directory, const char* const name) {
    CInStreamFile in;
    if (in.open(directory, name, 1) == 0) {
        return 0;
    }
    return addStream(in, -1);
}

int32_t SCrc32::addFileHandle(FILE* const file, const int64_t n) {
    uint8_t buffer[kReadBlock];
    int64_t left = n;
    while (n < 0 || left > 0) {
        const size_t wanted = n < 0 ? sizeof(buffer) : static_cast<size_t>(std::min<int64_t>(left, sizeof(buffer)));
        const size_t got = std::fread(buffer, 1, wanted, file);
        addBytes(buffer, static_cast<int64_t>(got));
        left -= static_cast<int64_t>(got);
        if (got < wanted) {
            return n < 0 && std::ferror(file) == 0 ? 1 : 0;
        }
    }
    return 1;
}

int32_t SCrc32::addStream(CInStream& in, const int64_t n) {
    uint8_t buffer[kReadBlock];
    int64_t left = n;
    while (n < 0 || left > 0) {
        const int32_t wanted = n < 0 ? static_cast<int32_t>(sizeof(buffer))
                                     : static_cast<int32_t>(std::min<int64_t>(left, sizeof(buffer)));
        const int32_t got = in.read(buffer, wanted);
        if (got <= 0) {
            return n < 0 && got == kStreamEnd ? 1 : 0;
        }
        addBytes(buffer, got);
        left -= got;
    }
    return 1;
}

void SCrc32::addInt(const int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int32_t shift = 0; shift < 32; shift += 8) {
        addByte(static_cast<uint8_t>(u >> shift));
    }
}

void SCrc32::addDouble(const double v) {
    uint8_t bytes[sizeof(v)];
    std::memcpy(bytes, &v, sizeof(v));
    addBytes(bytes, sizeof(bytes));
}
