#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vcrwriter {

struct SFrameDesc {
    float duration = 0.1f;
    float forward = 0.0f;
    float turn = 0.0f;
    float look = 0.0f;
    float strafe = 0.0f;
    uint32_t buttons = 0;
};

// The recording: version, frame count, then 24 bytes per frame, little-endian.
std::string vcrBinary(const std::vector<SFrameDesc>& frames, int32_t version = 1);
// The same with any count word, for damaged files.
std::string vcrBinaryCounted(const std::vector<SFrameDesc>& frames, int32_t version, int32_t count);

}  // namespace vcrwriter
