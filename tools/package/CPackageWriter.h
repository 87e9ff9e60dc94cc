#pragma once
#include <cstdint>
#include <string>

// Builds a package in memory: chunks of a 76-byte head (magic 0x596F6461, tag, data size,
// 64-byte zero-padded name; numbers little-endian) and their data, ended by the "NoMo" chunk.
// Heads can also be written with any magic and size, to make damaged packages.
class CPackageWriter {
public:
    // A tag from its four characters, the first one most significant: "1tex" is 0x31746578.
    static uint32_t tag(const char (&text)[5]);

    // A chunk with its data; the name is cut to 63 characters.
    CPackageWriter& addChunk(uint32_t tag, const std::string& name, const std::string& data);
    // A head alone, with every field as given (a 64-character name is stored without terminator).
    CPackageWriter& addHead(uint32_t magic, uint32_t tag, uint32_t size, const std::string& name);
    // Any bytes, as they are.
    CPackageWriter& addBytes(const std::string& bytes);
    // The end chunk.
    CPackageWriter& addEnd();

    const std::string& bytes() const { return mBytes; }
    // Writes the package to a host path; false when it cannot be written.
    bool writeFile(const std::string& hostPath) const;

private:
    std::string mBytes;
};
