#pragma once
#include "tools/vcr/vcrwriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A recorded route: legs of held controls, each a number of game frames, turned into the
// recording's frames.
namespace vcrwriter {

// The game frame the route is counted in: 30 a second.
constexpr float kRouteFrameSeconds = 1.0f / 30.0f;

struct SRouteLeg {
    int32_t frames = 1;     // game frames at 30 a second
    float forward = 0.0f;
    float turn = 0.0f;
    float look = 0.0f;
    float strafe = 0.0f;
    uint32_t buttons = 0;
};

// One recorded frame a leg (legs of no frames are left out) and a closing frame of no input, since
// playback never plays the last frame. Every leg's end falls half a game frame after its last
// frame, so that the player's sums of frame steps never land on an end: leg i is played on exactly
// its own frames' updates, the first update after the playback starts being frame 0.
std::vector<SFrameDesc> routeFrames(const std::vector<SRouteLeg>& legs);

// The number of game frames the legs take.
int32_t routeLength(const std::vector<SRouteLeg>& legs);

}  // namespace vcrwriter
