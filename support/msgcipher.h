#pragma once
#include <cstdint>
#include <vector>

// The scrambler of the texts the program keeps enciphered in its own data. A stored text is:
// byte 0 the initial mask, byte 1 unused, byte 2 the marker, bytes 3..22 padding, the text from
// byte 23 and its terminating zero. From byte 2 on every byte is XORed with a rolling mask that
// advances after each byte; in plain form byte 2 holds the marker itself.

constexpr uint8_t kStoredTextMarker = '~';
constexpr int32_t kStoredTextMarkerOffset = 2;
constexpr int32_t kStoredTextStart = 23;

inline uint8_t nextStoredTextMask(const uint8_t mask) {
    return static_cast<uint8_t>(mask * 0x6D + 0x3B);
}

// The enciphered stored form of a text, terminator included. The initial mask must not be 0
// (the text would then read as plain); the seed fills the unused and padding bytes.
std::vector<uint8_t> encipherStoredText(const char* text, uint8_t initialMask, uint32_t seed);
