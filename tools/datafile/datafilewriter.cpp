// Tagged data file elements, blocks and whole files written as bytes.
#include "tools/datafile/datafilewriter.h"

#include <bit>

namespace {

// Turns values into tagged, padded elements that can be joined and nested. The typed writers lay
// out their data and choose a size word, then hand both to dataElement, which adds the header and
// padding. Blocks take the same path, with finished elements as their data, so a file is built
// from the inside out.
constexpr uint32_t kBlockBit = 0x80000000u;
constexpr uint32_t kRawBit = 0x40000000u;

void appendLE32(std::string& out, const uint32_t value) {
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The count has the low 24 bits to itself and must stay below 1 << 24, or it would run into the
// type.
uint32_t typed(const uint32_t type, const size_t count) {
    return type << 24 | static_cast<uint32_t>(count);
}

}  // namespace

uint32_t dataTag(const char (&text)[5]) {
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte keeps a character above 0x7F from sign-extending over the
        // ones already shifted in.
        value = value << 8 | static_cast<uint8_t>(text[i]);
    }
    return value;
}

std::string dataElement(const uint32_t tag, const uint32_t sizeWord, const std::string& data) {
    std::string out;
    for (int32_t shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((tag >> shift) & 0xFF);
    }
    appendLE32(out, sizeWord);
    out += data;
    // The outer remainder turns a padding of 4 into 0: 5 bytes of data get 3 zeros, 8 get none.
    out.resize(out.size() + (4 - data.size() % 4) % 4, '\0');
    return out;
}

std::string dataBlock(const uint32_t tag, const std::string& content) {
    // Rounds up to whole units, so 5 bytes count as 2, matching the padding dataElement adds.
    return dataElement(tag, kBlockBit | static_cast<uint32_t>((content.size() + 3) / 4), content);
}

std::string dataFile(const std::string& content) {
    return dataBlock(dataTag("data"), content);
}

std::string dataInts(const uint32_t tag, const std::vector<int32_t>& values) {
    std::string data;
    for (const int32_t value : values) {
        appendLE32(data, static_cast<uint32_t>(value));
    }
    return dataElement(tag, typed(1, values.size()), data);
}

std::string dataFloats(const uint32_t tag, const std::vector<float>& values) {
    std::string data;
    for (const float value : values) {
        appendLE32(data, std::bit_cast<uint32_t>(value));
    }
    return dataElement(tag, typed(4, values.size()), data);
}

std::string dataVectors(const uint32_t tag, const std::vector<std::array<float, 3>>& values) {
    std::string data;
    for (const auto& vector : values) {
        for (const float component : vector) {
            appendLE32(data, std::bit_cast<uint32_t>(component));
        }
    }
    // Counts vectors, not floats: two vectors are 24 bytes with a count of 2.
    return dataElement(tag, typed(16, values.size()), data);
}

std::string dataText(const uint32_t tag, const std::string& text) {
    return dataElement(tag, typed(12, text.size()), text);
}

std::string dataString(const uint32_t tag, const std::string& text, const uint32_t declaredSize) {
    // The 24 count bits are split in two, so both sizes must stay below 4096. A declared size of
    // 64 with the text "abc" gives the size word 0x0D040003.
    return dataElement(tag, typed(13, declaredSize << 12 | static_cast<uint32_t>(text.size())), text);
}

std::string dataRaw(const uint32_t tag, const std::string& bytes) {
    return dataElement(tag, kRawBit | static_cast<uint32_t>(bytes.size()), bytes);
}
