// Posing the heroine's bones: key frames, blends, mirroring and bent legs.
#include "tools/heroine/heroinepose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace heroinegame {

// Indexed by EJoint, so the order must match it. Each right joint directly follows its left one,
// which setBoth, addBoth and bendLeg rely on.
const char* const kJointBones[kJointCount] = {
    "Bip01 Pelvis",     "Bip01 Spine",      "Bip01 Spine1",    "Bip01 Spine2",   "Bip01 Neck",
    "Bip01 head",       "Bip01 Jaw",        "Bip01 L Clavicle", "Bip01 R Clavicle", "Bip01 L UpperArm",
    "Bip01 R UpperArm", "Bip01 L ForeArm",  "Bip01 R ForeArm", "Bip01 L Hand",    "Bip01 R Hand",
    "Bip01 L Thigh",    "Bip01 R Thigh",    "Bip01 L Calf",    "Bip01 R Calf",    "Bip01 L Foot",
    "Bip01 R Foot",     "Bip01 L Toe0",     "Bip01 R Toe0",
};

namespace {

// A full turn is 65536 words: 65536 / (2 pi) = 10430.378.
constexpr float kWordsPerRadian = 10430.378f;
// In radians for angles; keyClip uses the same threshold for hip offsets.
constexpr float kSameAngle = 1e-4f;

// Bone index by name, letter case ignored as the engine's look-up does.
int32_t findBone(const skeletonwriter::SSkeletonDesc& skeleton, const std::string& name) {
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const std::string& b = skeleton.bones[i].name;
        // Sizes are compared first because std::equal reads as many characters of name as b has.
        // The casts keep negative char values out of tolower.
        if (b.size() == name.size() && std::equal(b.begin(), b.end(), name.begin(), [](const char x, const char y) {
                return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
            })) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Rounds to the nearest word and wraps: -pi/2 gives -16384, stored as 49152. Whole turns are lost
// here. The signed step is needed because converting a negative float straight to an unsigned type
// is undefined.
uint16_t angleWord(const float angle) {
    return static_cast<uint16_t>(static_cast<int64_t>(std::floor(angle * kWordsPerRadian + 0.5f)) & 0xFFFF);
}

// Compares plain radians without wrapping, so 0 and a full turn count as different and a spinning
// joint is still seen to move.
bool sameAngles(const SAngles& a, const SAngles& b) {
    return std::fabs(a.pitch - b.pitch) < kSameAngle && std::fabs(a.yaw - b.yaw) < kSameAngle &&
           std::fabs(a.roll - b.roll) < kSameAngle;
}

bool isRest(const SAngles& a) {
    return sameAngles(a, SAngles{});
}

// Keys every second frame up to 40 frames, every third beyond, with the last frame always
// included. A cyclic clip gets one more at frameCount to close the loop: 10 frames give 0, 2, 4,
// 6, 8, 9, 10. The list is never empty, so keyClip can use the first pose.
std::vector<int32_t> keyFrames(const int32_t frameCount, const bool cyclic) {
    const int32_t last = std::max(frameCount - 1, 0);
    const int32_t step = frameCount <= 40 ? 2 : 3;
    std::vector<int32_t> frames;
    for (int32_t f = 0; f < last; f += step) {
        frames.push_back(f);
    }
    frames.push_back(last);
    if (cyclic && frameCount > last) {
        frames.push_back(frameCount);
    }
    return frames;
}

}  // namespace

SAngles operator+(const SAngles& a, const SAngles& b) {
    return {a.pitch + b.pitch, a.yaw + b.yaw, a.roll + b.roll};
}

SAngles operator*(const SAngles& a, const float k) {
    return {a.pitch * k, a.yaw * k, a.roll * k};
}

// Each angle is blended on its own and does not seek the shorter way round: from 0 to 2 pi it
// passes through pi. t is not clamped.
SAngles lerpAngles(const SAngles& a, const SAngles& b, const float t) {
    return {a.pitch + (b.pitch - a.pitch) * t, a.yaw + (b.yaw - a.yaw) * t, a.roll + (b.roll - a.roll) * t};
}

SPose lerpPose(const SPose& a, const SPose& b, const float t) {
    SPose out;
    for (int32_t j = 0; j < kJointCount; ++j) {
        out.joint[j] = lerpAngles(a.joint[j], b.joint[j], t);
    }
    out.hipX = a.hipX + (b.hipX - a.hipX) * t;
    out.hipY = a.hipY + (b.hipY - a.hipY) * t;
    out.hipZ = a.hipZ + (b.hipZ - a.hipZ) * t;
    return out;
}

SPose addPose(const SPose& a, const SPose& b) {
    SPose out;
    for (int32_t j = 0; j < kJointCount; ++j) {
        out.joint[j] = a.joint[j] + b.joint[j];
    }
    out.hipX = a.hipX + b.hipX;
    out.hipY = a.hipY + b.hipY;
    out.hipZ = a.hipZ + b.hipZ;
    return out;
}

// Reflection across the body's middle plane: pitch turns about the sideways axis and stays, while
// yaw and roll change sign.
SAngles mirrored(const SAngles& a) {
    return {a.pitch, -a.yaw, -a.roll};
}

// Must be given a left joint that has a right twin, since the twin is taken as the next index.
void setBoth(SPose& pose, const EJoint left, const SAngles& angles) {
    pose.joint[left] = angles;
    pose.joint[left + 1] = mirrored(angles);
}

void addBoth(SPose& pose, const EJoint left, const SAngles& angles) {
    pose.joint[left] = pose.joint[left] + angles;
    pose.joint[left + 1] = pose.joint[left + 1] + mirrored(angles);
}

// Thigh and foot turn by -theta and the calf by 2 theta, so the sum is zero and the foot keeps its
// tilt. Returns how far the hips must drop and leaves hipY to the caller. From a straight leg,
// theta 0.5 drops them by 1 - cos 0.5, about 0.12 of the leg length.
float bendLeg(SPose& pose, const EJoint thigh, const float theta) {
    const int32_t side = thigh - kLThigh;
    // A knee already bent by 2 b0 has the hips lower by L (1 - cos b0): only the difference drops.
    const float before = 0.5f * pose.joint[kLCalf + side].pitch;
    pose.joint[kLThigh + side].pitch += -theta;
    pose.joint[kLCalf + side].pitch += 2.0f * theta;
    pose.joint[kLFoot + side].pitch += -theta;
    return (kThighLength + kCalfLength) * (std::cos(before) - std::cos(before + theta));
}

// Returns the right leg's drop, which equals the left's when both knees start equally bent.
float bendLegs(SPose& pose, const float theta) {
    bendLeg(pose, kLThigh, theta);
    return bendLeg(pose, kRThigh, theta);
}

// Smooth step from 0 at a to 1 at b, level at both ends: ramp(0.25, 0, 1) is 0.156. With b equal
// to a it becomes a plain step just after a, without dividing by zero.
float ramp(const float u, const float a, const float b) {
    if (u <= a) {
        return 0.0f;
    }
    if (u >= b || b <= a) {
        return 1.0f;
    }
    const float t = (u - a) / (b - a);
    return t * t * (3.0f - 2.0f * t);
}

// Rises from 0 at a to 1 halfway and back to 0 at b. Squaring the sine makes it start and stop
// without a jerk: a quarter of the way in it is 0.5.
float bump(const float u, const float a, const float b) {
    if (u <= a || u >= b || b <= a) {
        return 0.0f;
    }
    const float s = std::sin((u - a) / (b - a) * 3.14159265f);
    return s * s;
}

// The key stores pitch, roll, yaw, while SAngles lists pitch, yaw, roll.
skeletonwriter::SRotationKeyDesc rotationKey(const int32_t frame, const SAngles& angles) {
    return {frame, angleWord(angles.pitch), angleWord(angles.roll), angleWord(angles.yaw)};
}

// Reaches 1 on the last frame: frame 15 of 31 gives 0.5. A clip of one frame stays at 0.
float SClipTime::u() const {
    return frameCount > 1 ? std::clamp(frame / static_cast<float>(frameCount - 1), 0.0f, 1.0f) : 0.0f;
}

// Divides by the full frame count, unlike u(), so the last frame falls one step short of the wrap:
// of 30 frames, frame 29 gives 0.967 and frame 30 gives 0 again.
float SClipTime::cycle() const {
    const float c = frame / static_cast<float>(std::max(frameCount, 1));
    return c - std::floor(c);
}

// Indices outside the list stand for the clip's ends, so between(-1, 0) runs from the start to the
// first phase.
float SClipTime::phaseFrame(const int32_t i) const {
    if (i < 0) {
        return 0.0f;
    }
    if (i >= static_cast<int32_t>(phases.size())) {
        return static_cast<float>(frameCount - 1);
    }
    return static_cast<float>(phases[static_cast<size_t>(i)]);
}

// With phases at 10 and 20, frame 15 gives 0.5. An empty or reversed span turns into a step at its
// end frame.
float SClipTime::between(const int32_t i, const int32_t j) const {
    const float a = phaseFrame(i);
    const float b = phaseFrame(j);
    if (b <= a) {
        return frame >= b ? 1.0f : 0.0f;
    }
    return std::clamp((frame - a) / (b - a), 0.0f, 1.0f);
}

// Samples the clip once at every key frame, then writes per bone only the keys it needs. The
// motion's frameCount must already be set.
void keyClip(skeletonwriter::SAnimationDesc& animation, const skeletonwriter::SSkeletonDesc& skeleton,
             const FClip& clip, const std::vector<int32_t>& phases, const bool cyclic, const SRootMove& root) {
    const int32_t frameCount = animation.motion.frameCount;
    const std::vector<int32_t> frames = keyFrames(frameCount, cyclic);
    std::vector<SPose> poses;
    SClipTime time;
    time.frameCount = frameCount;
    time.phases = phases;
    for (const int32_t f : frames) {
        // A cyclic clip's frame frameCount is its frame 0 again.
        time.frame = cyclic && f == frameCount ? 0.0f : static_cast<float>(f);
        poses.push_back(clip(time));
    }

    // One track per bone in skeleton order; bones that no joint drives keep an empty track.
    animation.tracks.assign(skeleton.bones.size(), skeletonwriter::STrackDesc{});
    for (int32_t j = 0; j < kJointCount; ++j) {
        const int32_t bone = findBone(skeleton, kJointBones[j]);
        if (bone < 0) {
            continue;
        }
        bool moves = false;
        for (const SPose& p : poses) {
            // Measured against the first pose rather than the previous one, so a slow drift is not
            // missed.
            moves = moves || !sameAngles(p.joint[j], poses.front().joint[j]);
        }
        skeletonwriter::STrackDesc& track = animation.tracks[static_cast<size_t>(bone)];
        // A moving joint gets a key at every sampled frame, a still one a single key at frame 0,
        // and one that stays at rest gets none.
        if (moves) {
            for (size_t k = 0; k < frames.size(); ++k) {
                track.rotation.push_back(rotationKey(frames[k], poses[k].joint[j]));
            }
        } else if (!isRest(poses.front().joint[j])) {
            track.rotation.push_back(rotationKey(0, poses.front().joint[j]));
        }
    }

    const int32_t pelvis = findBone(skeleton, kJointBones[kPelvis]);
    bool hipMoves = false;
    for (const SPose& p : poses) {
        // Tested against zero, not the first pose, so a constant hip offset is written too.
        hipMoves = hipMoves || std::fabs(p.hipX) > kSameAngle || std::fabs(p.hipY) > kSameAngle ||
                   std::fabs(p.hipZ) > kSameAngle;
    }
    if (pelvis >= 0 && hipMoves) {
        skeletonwriter::STrackDesc& track = animation.tracks[static_cast<size_t>(pelvis)];
        for (size_t k = 0; k < frames.size(); ++k) {
            track.translation.push_back({frames[k], poses[k].hipX, poses[k].hipY, poses[k].hipZ});
        }
    }

    animation.root.clear();
    if (root.x != 0.0f || root.z != 0.0f) {
        // At least 1, so a clip of one frame does not divide by zero.
        const float last = static_cast<float>(std::max(frameCount - 1, 1));
        // The travel eases in and is complete at the fraction root.until. With z 5, until 0.4 and
        // 21 frames, frame 4 is at 2.5 and frame 8 onward at 5.
        for (const int32_t f : frames) {
            // Held at its end from the last frame on, so a held motion is not carried further.
            const float k = ramp(std::min(static_cast<float>(f), last) / last, 0.0f, root.until);
            animation.root.push_back({std::min(f, frameCount - 1), root.x * k, 0.0f, root.z * k});
        }
        // A cyclic clip's extra key would repeat the last frame's number.
        std::vector<skeletonwriter::SVectorKeyDesc>& keys = animation.root;
        while (keys.size() > 1 && keys.back().frame == keys[keys.size() - 2].frame) {
            keys.pop_back();
        }
    }
}

}  // namespace heroinegame
