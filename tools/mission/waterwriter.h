#pragma once
// The water actor's block after the base actor's lines, as the game writes it.
#include "tools/mission/missionwriter.h"

#include <cstdint>
#include <string>

namespace missionwriter {

// Every line the water actor's versions carry; a version leaves out what it does not have.
struct SWaterActorProps {
    float size[3] = {16.0f, 0.1f, 16.0f};
};

void waterActorProps(CBlock& block, int32_t version, const SWaterActorProps& props);

}  // namespace missionwriter
