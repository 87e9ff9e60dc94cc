#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CPackageWriter;

// Lip-sync tracks for tests, fuzz seeds and demo data: ".lip" files (int32 size, little-endian,
// then the packed bytes) and "_lip" package chunks with the same payload.
namespace lipwriter {

// Ways to damage a written track.
enum class EDamage {
    none,
    negativeSize,  // size word -1
    hugeSize,      // size word 0x7FFFFFFF
    shortData,     // size one above the bytes that follow
    shortHeader,   // only two bytes of the size word
};

// Packs mouth values (0..15) two to a byte, the first of each pair in the low nibble.
std::string packMouthValues(const std::vector<uint8_t>& values);
// The file (or chunk payload) of the packed bytes.
std::string lipFile(const std::string& packed, EDamage damage = EDamage::none);
// Adds a "_lip" chunk of the track under the name.
void addLipChunk(CPackageWriter& package, const std::string& name, const std::string& packed,
                 EDamage damage = EDamage::none);

}  // namespace lipwriter
