#include "tools/vcr/route.h"

namespace vcrwriter {

std::vector<SFrameDesc> routeFrames(const std::vector<SRouteLeg>&) {
    return {};
}

}  // namespace vcrwriter
