#pragma once
#include "tools/vcr/vcrwriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A recorded route: legs of held controls, each a number of game frames, turned into the
// recording's frames.
namespace vcrwriter {

struct SRouteLeg {
    int32_t frames = 1;     // game frames at 30 a second
    float forward = 0.0f;
    float turn = 0.0f;
    float look = 0.0f;
    float strafe = 0.0f;
    uint32_t buttons = 0;
};

std::vector<SFrameDesc> routeFrames(const std::vector<SRouteLeg>& legs);

}  // namespace vcrwriter
