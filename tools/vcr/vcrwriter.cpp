// Control recordings written as bytes.
#include "tools/vcr/vcrwriter.h"

#include <cstring>

namespace vcrwriter {

namespace {

// Serialises control frames: two header words, then six words for each frame. Floats and integers
// alike go out through appendWord, low byte first, so the host's byte order does not matter.
void appendWord(std::string& out, const uint32_t word) {
    for (int32_t i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    }
}

void appendFloat(std::string& out, const float value) {
    uint32_t word;
    // Copies the bit pattern without converting the value: 1.0f goes out as 00 00 80 3F.
    std::memcpy(&word, &value, sizeof word);
    appendWord(out, word);
}

}  // namespace

std::string vcrBinary(const std::vector<SFrameDesc>& frames, const int32_t version) {
    return vcrBinaryCounted(frames, version, static_cast<int32_t>(frames.size()));
}

// The count is not compared with the frames: one frame with a count of 5 still gives 8 + 24 = 32
// bytes.
std::string vcrBinaryCounted(const std::vector<SFrameDesc>& frames, const int32_t version, const int32_t count) {
    std::string out;
    appendWord(out, static_cast<uint32_t>(version));
    appendWord(out, static_cast<uint32_t>(count));
    for (const SFrameDesc& f : frames) {
        appendFloat(out, f.duration);
        appendFloat(out, f.forward);
        appendFloat(out, f.turn);
        appendFloat(out, f.look);
        appendFloat(out, f.strafe);
        appendWord(out, f.buttons);
    }
    return out;
}

}  // namespace vcrwriter
