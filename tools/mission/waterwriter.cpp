#include "tools/mission/waterwriter.h"

namespace missionwriter {

void waterActorProps(CBlock&, int32_t, const SWaterActorProps&) {}

}  // namespace missionwriter
