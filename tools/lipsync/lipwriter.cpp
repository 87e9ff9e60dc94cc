// Lip-sync files and package chunks.
#include "tools/lipsync/lipwriter.h"

#include "tools/package/CPackageWriter.h"

namespace lipwriter {

namespace {

void appendInt32(std::string& out, const uint32_t value) {
    // Low byte first, whatever the host's byte order: 0x00000102 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
    }
}

}  // namespace

// The values 3, 10, 5 give the bytes 0xA3 and 0x05: an odd last value leaves its high nibble zero.
// Bits above the low four are dropped.
std::string packMouthValues(const std::vector<uint8_t>& values) {
    std::string packed((values.size() + 1) / 2, '\0');
    for (size_t n = 0; n < values.size(); ++n) {
        const uint8_t nibble = values[n] & 0x0Fu;
        packed[n / 2] = static_cast<char>(static_cast<uint8_t>(packed[n / 2]) | (n % 2 == 0 ? nibble : nibble << 4));
    }
    return packed;
}

// Damage touches only the size word, except for shortHeader, which also leaves out the packed
// bytes.
std::string lipFile(const std::string& packed, const EDamage damage) {
    std::string out;
    uint32_t size = static_cast<uint32_t>(packed.size());
    switch (damage) {
        case EDamage::none:
            break;
        case EDamage::negativeSize:
            size = 0xFFFFFFFFu;
            break;
        case EDamage::hugeSize:
            size = 0x7FFFFFFFu;
            break;
        case EDamage::shortData:
            size += 1;
            break;
        case EDamage::shortHeader:
            appendInt32(out, size);
            // Keeps the two low bytes of the true size and returns before the data is added.
            return out.substr(0, 2);
    }
    appendInt32(out, size);
    return out + packed;
}

void addLipChunk(CPackageWriter& package, const std::string& name, const std::string& packed, const EDamage damage) {
    package.addChunk(CPackageWriter::tag("_lip"), name, lipFile(packed, damage));
}

}  // namespace lipwriter
