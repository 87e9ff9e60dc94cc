// The camera path's block, as the game writes it.
#include "tools/mission/camerapathwriter.h"

namespace missionwriter {

// Writes a camera path as a key count followed by seven rows for each key, in the order of the
// vector.
void cameraPathProps(CBlock& block, const std::vector<SCameraKeyProps>& keys, const int32_t keyCount) {
    // An explicit count, 0 included, is written as given and does not limit the loop: keyCount 5
    // with two keys writes 5 and then two keys.
    block.intValue(keyCount < 0 ? static_cast<int32_t>(keys.size()) : keyCount, "keyCount");
    for (const SCameraKeyProps& key : keys) {
        block.floatValue(key.duration, "duration");
        block.vector(key.position[0], key.position[1], key.position[2], "position");
        block.euler(key.orient[0], key.orient[1], key.orient[2], "orient");
        block.floatValue(key.focalLength, "focalLength").floatValue(key.tension, "tension");
        block.floatValue(key.easeIn, "easeIn").floatValue(key.easeOut, "easeOut");
    }
}

}  // namespace missionwriter
