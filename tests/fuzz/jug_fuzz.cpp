// The ".jug" bone-simulation reader on any input: no fault, and what loads stays in its bounds.
#include "tests/fuzz/fuzzfatal.h"

#include "core/anim/bonesim.h"
#include "support/CInStreamMemory.h"

#include <cmath>
#include <cstring>

// The loader's result is not examined; the checks look at what it left in the simulation, so a
// refused input must leave valid counts and entries too. The counts are tested first because they
// bound the loops over the two arrays.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    runGuarded([&] {
        CInStreamMemory in(data, static_cast<int32_t>(size));
        CBoneSim sim;
        sim.loadStream(&in, "fuzz.jug");
        if (sim.jointCount < 0 || sim.jointCount > kMaxBoneSimJoints || sim.collideBoneCount < 0 ||
            sim.collideBoneCount > kMaxCollideBones) {
            fuzzCheckFailed("a count outside its capacity was accepted");
        }
        for (int32_t i = 0; i < sim.collideBoneCount; ++i) {
            // The radius tests are negated comparisons so that NaN, which compares false with
            // everything, fails along with zero and negative values.
            if (std::memchr(sim.collideBones[i].name, 0, kCollideBoneNameSize) == nullptr ||
                !(sim.collideBones[i].radiusX > 0.0f) || !(sim.collideBones[i].radiusY > 0.0f)) {
                fuzzCheckFailed("a collide bone was accepted with a bad name or radius");
            }
        }
        for (int32_t i = 0; i < sim.jointCount; ++i) {
            // One test of the length covers all components, since a NaN or infinity in one carries
            // through to it.
            if (sim.joints[i].bone < 0 || !std::isfinite(sim.joints[i].offset.length())) {
                fuzzCheckFailed("a joint was accepted with a bad bone or offset");
            }
        }
    });
    return 0;
}
