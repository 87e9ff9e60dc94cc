#pragma once
#include "tools/skeleton/skeletonwriter.h"

#include <cstdint>
#include <functional>
#include <vector>

// Poses of the heroine's body for keyframing by code. The rest pose is a T-pose with identity
// rest rotations: she faces +z, y is up, the left arm lies along -x, the right along +x, the legs
// hang along -y. A joint's angles (pitch, yaw, roll) are its local rotation Ry(yaw) Rx(pitch)
// Rz(roll), the order the skeleton's rotation keys decode in. So a positive pitch tips a bone
// that points up toward +z and one that points down toward -z; a positive yaw swings the left
// arm forward and the right arm back; a positive roll lowers the left arm and raises the right.
namespace heroinegame {

enum EJoint : int32_t {
    kPelvis,
    kSpine,
    kSpine1,
    kSpine2,
    kNeck,
    kHead,
    kJaw,
    kLClavicle,
    kRClavicle,
    kLUpperArm,
    kRUpperArm,
    kLForeArm,
    kRForeArm,
    kLHand,
    kRHand,
    kLThigh,
    kRThigh,
    kLCalf,
    kRCalf,
    kLFoot,
    kRFoot,
    kLToe,
    kRToe,
    kJointCount
};

// The skeleton's bone of each joint.
extern const char* const kJointBones[kJointCount];

// Her figure's hip height and leg bones (rest offsets of the pelvis, calves and feet), on which the
// hip drops of bent knees and of lying down are measured.
constexpr float kHipHeight = 3.25f;
constexpr float kThighLength = 1.45f;
constexpr float kCalfLength = 1.35f;

struct SAngles {
    float pitch = 0.0f;
    float yaw = 0.0f;
    float roll = 0.0f;
};

struct SPose {
    SAngles joint[kJointCount];
    // Added to the pelvis's rest offset.
    float hipX = 0.0f;
    float hipY = 0.0f;
    float hipZ = 0.0f;
};

SAngles operator+(const SAngles& a, const SAngles& b);
SAngles operator*(const SAngles& a, float k);
SAngles lerpAngles(const SAngles& a, const SAngles& b, float t);
// Each angle and the hip offset move by t from a toward b.
SPose lerpPose(const SPose& a, const SPose& b, float t);
// Angles and hip offsets of b added to a.
SPose addPose(const SPose& a, const SPose& b);

// The right side's angles of a left side pose: mirrored in the plane x = 0.
SAngles mirrored(const SAngles& a);
// Sets a left joint and its mirrored right partner.
void setBoth(SPose& pose, EJoint left, const SAngles& angles);
void addBoth(SPose& pose, EJoint left, const SAngles& angles);

// Knees bent further by theta with the shins and feet kept under the hips (thigh -theta, calf
// 2 theta, foot -theta); returns how much further the hips drop.
float bendLegs(SPose& pose, float theta);
float bendLeg(SPose& pose, EJoint thigh, float theta);

// Smooth 0..1 ramp of u between a and b; 0 before a, 1 after b.
float ramp(float u, float a, float b);
// 0 at a and b, 1 halfway, 0 outside.
float bump(float u, float a, float b);

// One key's angle words: A pitch, B roll, C yaw, each round(angle x 65536 / 2 pi), low 16 bits.
skeletonwriter::SRotationKeyDesc rotationKey(int32_t frame, const SAngles& angles);

// Timing of a clip: the frame sampled, the motion's frame count and phase frames.
struct SClipTime {
    float frame = 0.0f;
    int32_t frameCount = 1;
    std::vector<int32_t> phases;

    // 0..1 over frames 0..frameCount-1.
    float u() const;
    // 0..1 over one cycle of frameCount frames (a loop's frame frameCount is its frame 0).
    float cycle() const;
    // 0..1 between phase frames i and j (phase frame -1 = frame 0, phaseCount = the last frame).
    float between(int32_t i, int32_t j) const;
    float phaseFrame(int32_t i) const;
};

using FClip = std::function<SPose(const SClipTime& time)>;
// The root track: she is carried to (x, 0, z) of her own frame, smoothly, over the start of the
// motion; (0, 0) for none.
struct SRootMove {
    float x = 0.0f;
    float z = 0.0f;
    // The share of the motion over which she is carried, from its start.
    float until = 0.0f;
};

// Keys a clip onto the skeleton's bones: one rotation track per animated joint (one key when the
// joint never moves), the pelvis's translation, and the root track. Keys every 2 frames (3 in
// motions over 40 frames) and at the last frame; cyclic clips also get a key at frameCount equal
// to frame 0.
void keyClip(skeletonwriter::SAnimationDesc& animation, const skeletonwriter::SSkeletonDesc& skeleton,
             const FClip& clip, const std::vector<int32_t>& phases, bool cyclic, const SRootMove& root);

}  // namespace heroinegame
