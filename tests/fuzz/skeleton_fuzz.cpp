// The ".skb" skeleton reader and the motion text reader on any input: no fault, and every
// skeleton that loads can be posed at any frame of any motion without reading outside its keys.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "support/CInStreamMemory.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    // The first byte: bit 0 chooses the reader (skeleton, motion text).
    runGuarded([&] {
        CInStreamMemory in(data + 1, static_cast<int32_t>(size - 1));
        if ((data[0] & 1) == 0) {
            CSkeleton skeleton;
            skeleton.loadStreamBinary(&in, "fuzz.skb");
            SPoseBone pose[kMaxSkeletonBones];
            for (int32_t m = 0; m < skeleton.motionCount; ++m) {
                for (const float frame : {-1.0f, 0.0f, 0.5f, 3.7f, 1.0e6f}) {
                    skeleton.getPoseFrame(pose, m, frame);
                    if (skeleton.boneCount > 0) {
                        skeleton.getOneBonePoseFrame(pose[0], m, frame, skeleton.boneCount - 1);
                    }
                }
            }
            for (int32_t b = 0; b < skeleton.boneCount; ++b) {
                if (skeleton.getChainLength(b, -1) < 1) {
                    fuzzCheckFailed("a bone's chain did not reach the root");
                }
            }
        } else {
            SMotion motion;
            motion.load(&in);
        }
    });
    return 0;
}
