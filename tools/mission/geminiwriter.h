#pragma once
// A Gemini twin's block after the enemy's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>

namespace missionwriter {

// The twin's own line: which twin it is (0 or 1), without a description.
struct SGeminiProps {
    int32_t twinIndex = 0;
};
void geminiProps(CBlock& block, int32_t version, const SGeminiProps& props);

}  // namespace missionwriter
