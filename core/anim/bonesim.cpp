// Simulated bone chains: the jug file cache, loading the joints and stepping them on a model.
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/bonesim.h"
#include "core/anim/skeleton.h"
#include "support/CInStreamFile.h"
#include "support/CInStreamMemory.h"
#include "support/dosio.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// One cached file. The block in data comes from malloc and belongs to the cache until
// flushJugCache frees it; size is the number of bytes actually read, not the size of the block.
struct SJugEntry {
    char name[kJugNameSize];
    uint8_t* data;
    int32_t size;
};

SJugEntry gJugCache[kMaxJugFiles] = {};
// Slots 0 to gJugCount - 1 are in use; new files are appended and single entries are not removed.
int32_t gJugCount = 0;
// Counts files loaded into the cache, not lookups. Flushing leaves it alone, so it keeps growing
// when a file is loaded again.
int32_t gJugReads = 0;

bool finite3(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The matrix is stored row by row with three floats to a row, so column 1 is read from m[1], m[4]
// and m[7].
CVector column(const CMatrix& m, const int32_t c) {
    return CVector{m.m[c], m.m[3 + c], m.m[6 + c]};
}

// strncpy writes no terminator when the name fills the buffer, so the last byte is set by hand. A
// longer name is cut to size - 1 characters.
void copyName(char* out, const char* name, const size_t size) {
    std::strncpy(out, name, size - 1);
    out[size - 1] = '\0';
}

}  // namespace

// The zero result for a zero vector avoids a division by zero, and callers rely on it: step tests
// for it before it builds a rotation.
CVector unitOrZero(const CVector& v) {
    const float length = v.length();
    if (length <= 0.0f) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return v * (1.0f / length);
}

// Names are compared without regard to case, so two spellings of one file share an entry. A miss
// loads the file into the next free slot; in both cases the stream ends up attached to the cached
// bytes.
void cacheJugFile(const char* const name, CInStreamMemory* const in) {
    int32_t entry = -1;
    for (int32_t i = 0; i < gJugCount; ++i) {
        if (strcasecmp(gJugCache[i].name, name) == 0) {
            entry = i;
            break;
        }
    }
    if (entry < 0) {
        if (gJugCount >= kMaxJugFiles) {
            FATAL_ERROR("cacheJugFile - Too many of them");
        }
        const int64_t size = getFileSize("models", name);
        // Checked before the size is narrowed to 32 bits for the read and for the entry.
        if (size > 0x7FFFFFFF) {
            FATAL_ERROR("cacheJugFile - Out of memory");
        }
        CInStreamFile file;
        if (size < 0 || !file.open("models", name, 1)) {
            FATAL_ERROR("cacheJugFile - Can't load %s", name);
        }
        // One spare byte so an empty file still has a block.
        uint8_t* const data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size) + 1));
        if (data == nullptr) {
            FATAL_ERROR("cacheJugFile - Out of memory");
        }
        int32_t got = size > 0 ? file.read(data, static_cast<int32_t>(size)) : 0;
        file.close();
        // A negative count is stored as zero, so the stream is not attached with a negative
        // length.
        if (got < 0) {
            got = 0;
        }
        entry = gJugCount++;
        copyName(gJugCache[entry].name, name, kJugNameSize);
        gJugCache[entry].data = data;
        gJugCache[entry].size = got;
        ++gJugReads;
    }
    in->attach(gJugCache[entry].data, gJugCache[entry].size);
}

// Walks the whole table and not just the used slots, which works because free accepts null. Each
// entry is reset so that no freed pointer stays behind.
void flushJugCache() {
    for (SJugEntry& entry : gJugCache) {
        std::free(entry.data);
        entry = SJugEntry{};
    }
    gJugCount = 0;
}

int32_t jugCacheReads() {
    return gJugReads;
}

SBoneSimJoint::SBoneSimJoint() {
    position.zero();
    velocity.zero();
    anchor.zero();
    offset.zero();
    restLength = 0.0f;
    bone = 0;
    setDefaults();
}

// load calls this first, so a field that an older version lacks keeps its value from here. A
// version 2 line, for example, sets bone, stiffness and damping, and gravity stays at 32.
void SBoneSimJoint::setDefaults() {
    stiffness = 500.0f;
    damping = 0.99f;
    gravity = 32.0f;
    inertiaWeight = 0.0f;
    collides = 0;
    extraValue = 0;
}

// Returns 1 only if every field of the given version was parsed. The field order differs between
// versions: version 6 puts collides between inertiaWeight and the offset, and version 7 adds
// extraValue at the end. The last return serves version 7, since loadStream clamps the number to 1
// to 7.
int32_t SBoneSimJoint::load(CInStream* const in, const int32_t version) {
    setDefaults();
    // Versions 1 to 3 carry no offset: the joint stays at zero and inert.
    offset.zero();
    if (version <= 2) {
        return in->scanf("%d,%f,%f\n", &bone, &stiffness, &damping) == 3;
    }
    if (version == 3) {
        return in->scanf("%d,%f,%f,%f\n", &bone, &stiffness, &damping, &gravity) == 4;
    }
    if (version == 4) {
        return in->scanf("%d,%f,%f,%f,%f,%f,%f\n", &bone, &stiffness, &damping, &gravity, &offset.x, &offset.y,
                         &offset.z) == 7;
    }
    if (version == 5) {
        return in->scanf("%d,%f,%f,%f,%f,%f,%f,%f\n", &bone, &stiffness, &damping, &gravity, &inertiaWeight, &offset.x,
                         &offset.y, &offset.z) == 8;
    }
    if (version == 6) {
        return in->scanf("%d,%f,%f,%f,%f,%d,%f,%f,%f\n", &bone, &stiffness, &damping, &gravity, &inertiaWeight,
                         &collides, &offset.x, &offset.y, &offset.z) == 9;
    }
    return in->scanf("%d,%f,%f,%f,%f,%d,%f,%f,%f,%d\n", &bone, &stiffness, &damping, &gravity, &inertiaWeight,
                     &collides, &offset.x, &offset.y, &offset.z, &extraValue) == 10;
}

// Puts the whole model in its bind pose, then places the joint at its offset from the bone with no
// velocity, so the spring starts without tension. The caller must have checked boneIndex against
// the model.
void SBoneSimJoint::bind(CDeformableModelInstance* const instance, const int32_t boneIndex) {
    bone = boneIndex;
    instance->setBindPose(-1);
    restLength = offset.length();
    const SXform* const m = instance->getBoneMatrix(bone);
    transformPoint(position, offset, *m);
    velocity.zero();
    getTranslation(*m, anchor);
}

void SBoneSimJoint::step(const float dt, CDeformableModelInstance* const instance, const CVector* const displacement,
                         const int32_t collideBoneCount, SCollideBone* const collideBones) {
    // Written as a negated comparison so that a NaN length also returns here, along with the zero
    // offset of older files.
    if (!(restLength > 0.0f)) {
        return;
    }
    const CVector old = position;
    // Copied by value, so the target and the inverse below come from the same matrix whatever
    // later calls do to the instance.
    const SXform m = *instance->getBoneMatrix(bone);
    const SXform mInv = inverse(m);
    const float invDt = 1.0f / dt;
    // Damping applies once per step and is not scaled by dt: 0.99 keeps 99 percent of the velocity
    // whether the step is short or long.
    velocity = velocity * damping;
    instance->getBoneAbsolutePosition(anchor, bone);
    CVector a{0.0f, -gravity, 0.0f};
    if (displacement != nullptr) {
        // A distance divided by dt twice is an acceleration, and subtracting it makes the joint
        // lag behind the movement. With dt 1/30, a displacement of 1 and a weight of 0.5, this
        // takes off 900 * 0.5 = 450.
        a = a - *displacement * (invDt * invDt * inertiaWeight);
    }
    CVector target;
    transformPoint(target, offset, m);
    // Spring towards the place the bone's current matrix gives the offset. At stiffness 500, being
    // 0.1 away adds an acceleration of 50.
    a = a + (target - position) * stiffness;
    velocity = velocity + a * dt;
    position = position + velocity * dt;
    // Pulls the joint back to exactly restLength from the anchor, so the chain cannot stretch.
    position = anchor + unitOrZero(position - anchor) * restLength;
    // Derived again from the distance really moved, since the length correction above would
    // otherwise leave velocity along the bone that the joint never followed.
    velocity = (position - old) * invDt;
    if (collides != 0) {
        for (int32_t i = 0; i < collideBoneCount; ++i) {
            const SCollideBone& cb = collideBones[i];
            const CVector d = position - cb.origin;
            const float x = dot(d, column(cb.axes, 0));
            const float y = dot(d, column(cb.axes, 1));
            const float z = dot(d, column(cb.axes, 2));
            if (z < 0.0f || z > cb.length) {
                continue;
            }
            // Scaling by the inverse radii turns the ellipse into a unit circle. With radii 2 and
            // 1, the point (1, 0.5) becomes (0.5, 0.5), whose length of about 0.71 counts as
            // inside.
            const float ex = x * cb.invRadiusX;
            const float ey = y * cb.invRadiusY;
            if (!(std::sqrt(ex * ex + ey * ey) < 1.0f)) {
                continue;
            }
            const CVector n = unitOrZero(CVector{x, y, 0.0f});
            // Moves the point out to the surface at the same z. In the example above n is about
            // (0.89, 0.45), which gives (1.79, 0.45) on the ellipse.
            CVector local{cb.radiusX * n.x, cb.radiusY * n.y, z};
            CVector moved;
            cb.axes.transform(moved, local);
            const CVector p = cb.origin + moved;
            velocity = velocity + (p - position) * invDt;
            // The next collide bone tests this moved position, so the order of the bones can
            // affect the result.
            position = p;
        }
    }
    CVector local;
    // Back in the bone's own space, where offset is also given, so the two directions can be
    // compared. Only direction counts, so a length changed by a collision does not stretch the
    // bone.
    transformPoint(local, position, mInv);
    const CVector from = unitOrZero(offset);
    const CVector to = unitOrZero(local);
    SQuat q;
    if (from.length() == 0.0f || to.length() == 0.0f) {
        // No direction to turn to: the bone keeps its rest rotation.
        setIdentityQuat(q);
    } else {
        q = quatFromVectors(from, to);
    }
    instance->setBoneRotation(bone, q);
}

CBoneSim::CBoneSim() : collideBoneCount(0), jointCount(0), joints(nullptr), fileName{} {
}

CBoneSim::~CBoneSim() {
    clear();
}

// Also works on an empty object, as delete[] accepts null. The collide entries keep their old
// contents, but a count of zero keeps the loops away from them.
void CBoneSim::clear() {
    delete[] joints;
    joints = nullptr;
    jointCount = 0;
    collideBoneCount = 0;
}

// Parses from the cache, so several simulations can use one file with a single read from disk.
void CBoneSim::load(const char* const name) {
    CInStreamMemory in;
    cacheJugFile(name, &in);
    const CFatalFileScope reading("models", name);
    loadStream(&in, name);
    in.close();
}

// Expects a skipped line before the version, the joint count and the joint list, then the joints
// and, from version 6, the collide bones. Clearing first keeps joints of an earlier load from
// leaking or mixing in.
void CBoneSim::loadStream(CInStream* const in, const char* const name) {
    clear();
    copyName(fileName, name, kJugNameSize);
    int32_t version = 0;
    int32_t count = 0;
    bool ok = in->skipLines(1) == 1 && in->scanf("%d\n", &version) == 1 && in->skipLines(1) == 1 &&
              in->scanf("%d\n", &count) == 1 && count <= kMaxBoneSimJoints;
    if (!ok) {
        FATAL_ERROR("CBoneSim::load - bad bone-sim file %s", name);
    }
    // Out-of-range versions take the nearest known layout: 0 is read as 1, and 9 as 7.
    version = version < 1 ? 1 : (version > 7 ? 7 : version);
    in->skipLines(1);
    if (count > 0) {
        joints = new (std::nothrow) SBoneSimJoint[static_cast<size_t>(count)];
        if (joints == nullptr) {
            FATAL_ERROR("Out of memory");
        }
        jointCount = count;
    }
    for (int32_t i = 0; i < jointCount; ++i) {
        SBoneSimJoint& joint = joints[i];
        // From version 2 on, each joint has a line of its own before its values; version 1 lists
        // the values directly.
        if (version > 1 && in->skipLines(1) != 1) {
            ok = false;
        }
        // The length is tested as well as the components, because finite values can still overflow
        // when squared: 1e30 squared exceeds the float range. The upper limit for the bone waits
        // until bindToModel, where a model is known.
        if (!ok || !joint.load(in, version) || !std::isfinite(joint.stiffness) || !std::isfinite(joint.damping) ||
            !std::isfinite(joint.gravity) || !std::isfinite(joint.inertiaWeight) || !finite3(joint.offset) ||
            !std::isfinite(joint.offset.length()) ||
            joint.bone < 0) {
            FATAL_ERROR("CBoneSim::load - bad bone-sim file %s", name);
        }
    }
    if (version >= 6) {
        int32_t bones = 0;
        if (in->skipLines(1) != 1 || in->scanf("%d\n", &bones) != 1 || bones < 0 || bones > kMaxCollideBones) {
            FATAL_ERROR("CBoneSim::load - bad bone-sim file %s", name);
        }
        for (int32_t i = 0; i < bones; ++i) {
            SCollideBone& cb = collideBones[i];
            float roll = 0.0f;
            float yaw = 0.0f;
            // The name must close with its quote within 19 characters.
            const int32_t got = in->scanf("\"%19[^\"]\",%f,%f, %f,%f,%f, %f,%f,%f, %f\n", cb.name, &cb.radiusX,
                                          &cb.radiusY, &cb.position.x, &cb.position.y, &cb.position.z, &cb.angles.x,
                                          &roll, &yaw, &cb.lengthOverride);
            // The file lists the last two angles in the opposite order to the vector: 10, 20, 30
            // is stored as x 10, y 30, z 20.
            cb.angles.y = yaw;
            cb.angles.z = roll;
            // Both radii must be above zero because bindCollideFrame divides by them. A
            // lengthOverride of zero or less is accepted and means that the measured length is
            // used.
            if (got != 10 || !(cb.radiusX > 0.0f) || !(cb.radiusY > 0.0f) || !std::isfinite(cb.radiusX) ||
                !std::isfinite(cb.radiusY) || !finite3(cb.position) || !finite3(cb.angles) ||
                !std::isfinite(cb.lengthOverride)) {
                FATAL_ERROR("CBoneSim::load - bad bone-sim file %s", name);
            }
            collideBoneCount = i + 1;
        }
    }
}

// Joints come first, and binding one leaves the model in its bind pose, so the collide bones are
// then measured in that pose. Without joints they are measured in the pose the caller left.
void CBoneSim::bindToModel(CDeformableModelInstance* const instance) {
    for (int32_t i = 0; i < jointCount; ++i) {
        if (joints[i].bone < 0 || joints[i].bone >= instance->boneCount) {
            FATAL_ERROR("CBoneSim::bindToModel - bone %d out of range in %s", joints[i].bone, fileName);
        }
        joints[i].bind(instance, joints[i].bone);
    }
    for (int32_t i = 0; i < collideBoneCount; ++i) {
        bindCollideBone(i, instance);
    }
}

void bindCollideFrame(SCollideBone& cb, CDeformableModelInstance* const instance) {
    cb.bone = instance->getSkeletonPtr()->findBone(cb.name, 1);
    const CDeformableModel* const model = instance->getModelPtr();
    // The range test comes before the lookup, so a bone that was not found does not index
    // childBone and ends in the fatal error below.
    const int32_t child = cb.bone >= 0 && cb.bone < instance->boneCount ? model->childBone[cb.bone] : -1;
    if (child < 0 || child >= instance->boneCount) {
        FATAL_ERROR("Can't orient bone with no children!");
    }
    const CVector d = instance->getBonePosition(child);
    cb.length = d.length();
    // Angles that point the z axis at the child. A child at (0, 0, 5) needs no turn, one at (5, 0,
    // 0) gives a y angle of pi/2, and (0, 3, 4) gives an x angle of about -0.64.
    const CVector toChild{-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f};
    SXform a1;
    SXform a2;
    inverseTransformFromAngles(a1, CVector{0.0f, 0.0f, 0.0f}, toChild);
    inverseTransformFromAngles(a2, cb.position, cb.angles);
    cb.boneToCollide = concatTransforms(a1, a2);
    cb.invRadiusX = 1.0f / cb.radiusX;
    cb.invRadiusY = 1.0f / cb.radiusY;
    if (cb.lengthOverride > 0.0f) {
        cb.length = cb.lengthOverride;
    }
    cb.axes.setIdentity();
    cb.origin.zero();
}

void updateCollideFrame(SCollideBone& cb, CDeformableModelInstance* const instance) {
    const SXform b = concatTransforms(inverse(*instance->getBoneMatrix(cb.bone)), cb.boneToCollide);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            // Copies the rotation transposed, which for a pure rotation is its inverse: b.m[0][2]
            // lands in axes.m[6]. The columns of axes are then the directions on which step
            // projects.
            cb.axes.m[r * 3 + c] = b.m[c][r];
        }
    }
    getInverseTranslation(b, cb.origin);
}

void CBoneSim::bindCollideBone(const int32_t index, CDeformableModelInstance* const instance) {
    bindCollideFrame(collideBones[index], instance);
}

void CBoneSim::updateCollideBone(const int32_t index, CDeformableModelInstance* const instance) {
    updateCollideFrame(collideBones[index], instance);
}

// Collide frames are refreshed once, before the joints move, so all joints of this call test
// against the same frames even as their bones turn.
void CBoneSim::update(float dt, CDeformableModelInstance* const instance, const CVector* const displacement) {
    // The negated test also catches NaN. Steps are held between 1/60 and 1/30, so 0.1 becomes 1/30
    // and 0 becomes 1/60, which keeps the division by dt in step finite.
    if (!(dt <= 1.0f / 30.0f)) {
        dt = 1.0f / 30.0f;
    }
    if (dt < 1.0f / 60.0f) {
        dt = 1.0f / 60.0f;
    }
    for (int32_t i = 0; i < collideBoneCount; ++i) {
        updateCollideBone(i, instance);
    }
    for (int32_t i = 0; i < jointCount; ++i) {
        joints[i].step(dt, instance, displacement, collideBoneCount, collideBones);
    }
}
