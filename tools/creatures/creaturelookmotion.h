#pragma once
#include "tools/creatures/creaturerig.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The looked rigs' motions beyond the strides: attacks that swing the striking limb through the
// class's strike window, hit reactions, falls to the ground and lying when dead, the soldier's aim,
// reload and throw, the vampire's leap and drain, the brutes' and the nest's own. A motion that
// already moves its bones (the strides, the measuring motions) is left as it is, and so are every
// motion's frames, events and phases.
namespace creaturerig {

// One turn a joint takes (radians about the model's x axis, +y toward +z, added to its parent's).
enum class ELookJoint : int32_t {
    spine,
    chest,
    neck,
    head,
    leftArm,
    leftElbow,
    leftHand,
    rightArm,
    rightElbow,
    rightHand,
    leftLeg,
    leftKnee,
    leftFoot,
    rightLeg,
    rightKnee,
    rightFoot,
    tail,
    count
};

// A body's pose: the whole body tilted about x round the ground under the root (+ falls forward),
// raised and slid along z after, and each joint's turn.
struct SLookPose {
    float tilt = 0.0f;
    float rise = 0.0f;
    float slide = 0.0f;
    std::array<float, static_cast<size_t>(ELookJoint::count)> turns = {};
};

// A pose held at a frame; between beats the poses blend smoothly.
struct SLookBeat {
    float frame = 0.0f;
    SLookPose pose;
};

// The beats of a looked rig's motion (empty: the look leaves it as it is).
std::vector<SLookBeat> lookMotionBeats(const SCreatureRigDesc& rig, const SStateMotion& motion);

// The bone's parent in the looked body (-1: it hangs from the root alone).
int32_t lookBoneParent(const SCreatureRigDesc& rig, int32_t bone);

// Every bone's place (model space) and turn at a pose.
struct SLookBonePose {
    std::vector<std::array<float, 3>> places;
    std::vector<float> turns;
};
SLookBonePose poseBones(const SCreatureRigDesc& rig, const SLookPose& pose);

// Gives the looked rig's motions their bone turns and keys (withGameLook calls it).
void addLookMotions(SCreatureRigDesc& rig);

}  // namespace creaturerig
