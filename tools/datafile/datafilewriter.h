#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Tagged data file elements as bytes: an 8-byte header (tag most significant byte first, size
// word little-endian), the data, zero bytes up to a multiple of 4. Size word: 0x80000000 | units
// of 4 bytes for a block, 0x40000000 | length for raw bytes, else type << 24 | count.

// A tag from its four characters: "data" is 0x64617461.
uint32_t dataTag(const char (&text)[5]);
// Any element: the header as given, then the data padded to a multiple of 4.
std::string dataElement(uint32_t tag, uint32_t sizeWord, const std::string& data);
// A block around elements already made.
std::string dataBlock(uint32_t tag, const std::string& content);
// A whole file: the root block "data".
std::string dataFile(const std::string& content);

std::string dataInts(uint32_t tag, const std::vector<int32_t>& values);
std::string dataFloats(uint32_t tag, const std::vector<float>& values);
std::string dataVectors(uint32_t tag, const std::vector<std::array<float, 3>>& values);
// Type 12: the text alone.
std::string dataText(uint32_t tag, const std::string& text);
// Type 13: the text with the buffer size its writer declared.
std::string dataString(uint32_t tag, const std::string& text, uint32_t declaredSize);
// Raw bytes.
std::string dataRaw(uint32_t tag, const std::string& bytes);
