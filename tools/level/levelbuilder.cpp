#include "tools/level/levelbuilder.h"

namespace levelbuilder {

levelwriter::SLevelDesc buildLevel(const SLevelPlan&, std::string& error) {
    error = "the level builder is not written yet";
    return {};
}

}  // namespace levelbuilder
