// Enciphering stored texts.
#include "support/msgcipher.h"

#include "support/fatal.h"

#include <cstring>

// Builds the stored form in plain bytes first, then XORs it from the marker to the terminator, the
// layout decryptMessage undoes.
std::vector<uint8_t> encipherStoredText(const char* const text, const uint8_t initialMask, uint32_t seed) {
    if (initialMask == 0) {
        FATAL_ERROR("encipherStoredText - the initial mask must not be 0");
    }
    const size_t length = std::strlen(text);
    // "Hi" takes 23 + 2 + 1 = 26 bytes, its terminator at index 25.
    std::vector<uint8_t> stored(kStoredTextStart + length + 1);
    const auto nextFiller = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>('A' + (seed >> 16) % 26);  // never 0: a zero would end the text early
    };
    stored[0] = initialMask;
    stored[1] = nextFiller();
    stored[kStoredTextMarkerOffset] = kStoredTextMarker;
    for (int32_t i = kStoredTextMarkerOffset + 1; i < kStoredTextStart; ++i) {
        stored[i] = nextFiller();
    }
    std::memcpy(stored.data() + kStoredTextStart, text, length + 1);
    uint8_t mask = initialMask;
    // Byte 0 stays plain, as the reader starts from it. With mask 0x01 the marker 0x7E is stored
    // as 0x7F, and the next byte uses mask 0xA8.
    for (size_t i = kStoredTextMarkerOffset; i < stored.size(); ++i) {
        stored[i] ^= mask;
        mask = nextStoredTextMask(mask);
    }
    return stored;
}
