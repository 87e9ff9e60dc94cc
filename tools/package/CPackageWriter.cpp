// Packages built in memory, chunk by chunk.
#include "tools/package/CPackageWriter.h"

#include <algorithm>
#include <fstream>

namespace {

// Appends chunks to one in-memory byte string and saves it on request. The adding calls return the
// object, so they can be chained, and the bytes stand in call order. The end chunk is not added on
// its own, so addEnd comes last.
constexpr uint32_t kMagic = 0x596F6461;
constexpr uint32_t kEndTag = 0x4E6F4D6F;
constexpr size_t kNameSize = 64;

void appendLE32(std::string& out, const uint32_t value) {
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

}  // namespace

uint32_t CPackageWriter::tag(const char (&text)[5]) {
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // "NoMo" becomes 0x4E6F4D6F, the value of kEndTag; written little-endian, its bytes stand
        // reversed in the package.
        value = value << 8 | static_cast<uint8_t>(text[i]);
    }
    return value;
}

CPackageWriter& CPackageWriter::addChunk(const uint32_t chunkTag, const std::string& name, const std::string& data) {
    // Cutting to 63 leaves room for at least one zero in the 64-byte field.
    addHead(kMagic, chunkTag, static_cast<uint32_t>(data.size()), name.substr(0, kNameSize - 1));
    mBytes += data;
    return *this;
}

CPackageWriter& CPackageWriter::addHead(const uint32_t magic, const uint32_t chunkTag, const uint32_t size,
                                        const std::string& name) {
    appendLE32(mBytes, magic);
    appendLE32(mBytes, chunkTag);
    appendLE32(mBytes, size);
    std::string field = name.substr(0, kNameSize);
    // Pads short names with zeros, keeping the head at 76 bytes.
    field.resize(kNameSize, '\0');
    mBytes += field;
    return *this;
}

CPackageWriter& CPackageWriter::addBytes(const std::string& bytes) {
    mBytes += bytes;
    return *this;
}

CPackageWriter& CPackageWriter::addEnd() {
    return addHead(kMagic, kEndTag, 0, "");
}

bool CPackageWriter::writeFile(const std::string& hostPath) const {
    std::ofstream out(hostPath, std::ios::binary);
    out.write(mBytes.data(), static_cast<std::streamsize>(mBytes.size()));
    return static_cast<bool>(out);
}
