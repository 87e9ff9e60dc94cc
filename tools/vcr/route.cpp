// Recorded routes: legs of held controls turned into frames.
#include "tools/vcr/route.h"

namespace vcrwriter {

std::vector<SFrameDesc> routeFrames(const std::vector<SRouteLeg>& legs) {
    std::vector<SFrameDesc> frames;
    // The first leg carries the half frame that puts every later end between two updates.
    float lead = 0.5f;
    for (const SRouteLeg& leg : legs) {
        if (leg.frames <= 0) {
            continue;
        }
        SFrameDesc frame;
        frame.duration = (static_cast<float>(leg.frames) + lead) * kRouteFrameSeconds;
        frame.forward = leg.forward;
        frame.turn = leg.turn;
        frame.look = leg.look;
        frame.strafe = leg.strafe;
        frame.buttons = leg.buttons;
        frames.push_back(frame);
        lead = 0.0f;
    }
    SFrameDesc closing;
    closing.duration = kRouteFrameSeconds;
    frames.push_back(closing);
    return frames;
}

int32_t routeLength(const std::vector<SRouteLeg>& legs) {
    int32_t frames = 0;
    for (const SRouteLeg& leg : legs) {
        frames += leg.frames > 0 ? leg.frames : 0;
    }
    return frames;
}

}  // namespace vcrwriter
