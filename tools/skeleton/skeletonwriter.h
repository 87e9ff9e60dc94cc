#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Motions and skeletons in the engine's file forms, built in memory from plain descriptions.
// Binary forms are little-endian; text forms use line feeds. Counts are written as given where a
// description allows it, so that damaged data can be made too.
namespace skeletonwriter {

struct STransitionDesc {
    int32_t state = 0;
    int32_t command = 1;
    int32_t targetMotion = 0;
    float targetFrame = 0.0f;
    float duration = 0.0f;
    int32_t adoptState = 0;
};

struct SMotionDesc {
    std::string name = "idle";
    float frameRate = 30.0f;
    int32_t state = 0;
    int32_t frameCount = 10;
    int32_t endFrame = 9;
    STransitionDesc endTransition;
    std::vector<STransitionDesc> transitions;
    std::vector<std::pair<int32_t, int32_t>> signals;  // frame, signal
    std::vector<int32_t> phases;
    // Written instead of the real counts when set.
    std::optional<int32_t> transitionCountOverride;
    std::optional<int32_t> signalCountOverride;
    std::optional<int32_t> phaseCountOverride;
};

struct SRotationKeyDesc {
    int32_t frame;
    uint16_t a, b, c;
};

struct SVectorKeyDesc {
    int32_t frame;
    float x, y, z;
};

struct STrackDesc {
    std::vector<SRotationKeyDesc> rotation;
    std::vector<SVectorKeyDesc> scale;
    std::vector<SVectorKeyDesc> translation;
    // Written instead of the real per-track counts when set.
    std::optional<int32_t> rotationCountOverride;
    std::optional<int32_t> scaleCountOverride;
    std::optional<int32_t> translationCountOverride;
};

struct SAnimationDesc {
    SMotionDesc motion;
    std::vector<STrackDesc> tracks;
    std::vector<SVectorKeyDesc> root;
    std::optional<int32_t> rotationTotalOverride;
    std::optional<int32_t> vectorTotalOverride;
    std::optional<int32_t> trackCountOverride;
    std::optional<int32_t> rootCountOverride;
};

struct SBoneDesc {
    std::string name;
    int32_t parent = -1;
};

struct SSkeletonDesc {
    int32_t version = 2;
    std::vector<SBoneDesc> bones;
    std::vector<std::string> states;
    std::vector<SAnimationDesc> motions;
    std::optional<int32_t> boneCountOverride;
    std::optional<int32_t> stateCountOverride;
    std::optional<int32_t> motionCountOverride;
};

// A ".skb" file, also the payload of a "_skl" package chunk.
std::vector<uint8_t> skeletonFile(const SSkeletonDesc& skeleton);
// One motion record of a skeleton file: the motion, the key block and the counts.
std::vector<uint8_t> animationRecord(const SAnimationDesc& animation);

// The binary record: 82 + 24 t + 8 s + 4 p bytes.
std::vector<uint8_t> motionRecord(const SMotionDesc& motion);
// The text form, each group after a heading line.
std::string motionText(const SMotionDesc& motion);

void putInt32(std::vector<uint8_t>& out, int32_t value);
void putFloat(std::vector<uint8_t>& out, float value);
// A fixed-size field: the text, zero-padded, cut to the size.
void putName(std::vector<uint8_t>& out, const std::string& name, int32_t size);

}  // namespace skeletonwriter
