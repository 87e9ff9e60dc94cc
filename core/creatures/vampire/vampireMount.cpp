// Where a feeder mounts a vampire, per mount type.
#include "core/creatures/vampire/vampire.h"
#include "support/fatal.h"

namespace {

// Works out where a feeder is placed on the vampire. getMountingInfo looks up a fixed offset by
// mount type, which must lie from 0 to kMountTypeCount - 1, and carries it along with the pelvis
// bone's current pose.
struct SMountOffset {
    CVector position;
    CVector angles;
};

// The feeder's place per mount type in the pelvis's frame.
const SMountOffset kMountOffsets[kMountTypeCount] = {
    {{-0.493665f, 1.35563f, -1.67649f}, {-1.22548f, 0.582412f, -0.469852f}},
    {{0.117236f, -0.875015f, 1.54769f}, {-0.482829f, -1.01036f, -2.53412f}},
    {{0.149475f, 0.939484f, 0.895108f}, {-0.099049f, -3.04649f, -0.280121f}},
    {{0.447125f, 0.812363f, -0.828695f}, {-0.269389f, -0.288735f, -0.220139f}},
};

}  // namespace

SXform CVampire::getMountingInfo(const int32_t mountType) {
    if (mountType < 0 || mountType >= kMountTypeCount) {
        FATAL_ERROR("CVampire::getMountingInfo - Mount Type Not Defined");
    }
    SXform offset;
    transformFromAngles(offset, kMountOffsets[mountType].position, kMountOffsets[mountType].angles);
    const int32_t pelvis = vampireBones[kBonePelvis];
    // Without a usable pelvis bone the bare offset is returned, still in the pelvis's frame.
    if (!hasModel() || pelvis < 0 || pelvis >= motion.boneCount) {
        return offset;
    }
    return concatTransforms(offset, *motion.getBoneMatrix(pelvis));
}
