// A person's rig: its bones, parts, states and files.
#include "tools/npc/npcrig.h"

#include "tools/physics/jugwriter.h"

#include <algorithm>
#include <cstdio>

namespace npcrig {
namespace {

// Builds a test person in memory and returns it as named file contents. npcSkeleton makes bones,
// states and motions, npcModel fits parts and bone boxes to that skeleton, and npcFiles serialises
// both together with a small joint file. States and motions share one numbering, so a state's
// index also selects its motion, and the order of the two name tables matters throughout.
constexpr int32_t kLeftHandBone = 6;
constexpr int32_t kRightHandBone = 69;

const char* const kStates[] = {"STAND",    "IDLE",     "WALK",      "WALK_ALT",  "RUN",  "TALK",
                               "DIE_BACK", "DIE_FRONT", "DIE_LEFT", "DIE_RIGHT", "DEAD"};
// Must keep the order of kStates, and both need an entry for every index up to kStateDead.
const char* const kMotions[] = {"stand",    "idle",      "walk",     "walk_alt",  "run", "talk",
                                "die_back", "die_front", "die_left", "die_right", "dead"};

// The four death motions, 6 to 9, lie between the living states and the dead one.
bool isDying(const int32_t state) {
    return state >= 6 && state < kStateDead;
}

// Gives the root, head and hands fixed names and numbers the rest, so bone 2 is "Bip01 Spare02". A
// hand exists only if the rig has enough bones: the right one needs at least 70.
std::string boneName(const int32_t index) {
    if (index == 0) {
        return "Bip01";
    }
    if (index == 1) {
        return "Bip01 Head";
    }
    if (index == kLeftHandBone) {
        return "Bip01 L Hand";
    }
    if (index == kRightHandBone) {
        return "Bip01 R Hand";
    }
    char name[32];
    std::snprintf(name, sizeof(name), "Bip01 Spare%02d", static_cast<int>(index));
    return name;
}

}  // namespace

const std::vector<std::string>& partNames() {
    static const std::vector<std::string> names = {
        "waist",    "lhand",     "rhand",     "head1",     "head2",     "head3",        "helmet",
        "larm",     "rarm",      "lforearm",  "rforearm",  "lthigh",    "rthigh",       "lshin",
        "rshin",    "torso1",    "torso2",    "torso3",    "headbone",  "torsobone",    "larmbone",
        "rarmbone", "lforearmbone", "rforearmbone", "rthighbone", "lthighbone", "rshinbone", "lshinbone"};
    return names;
}

skeletonwriter::SSkeletonDesc npcSkeleton(const SNpcRigOptions& options) {
    skeletonwriter::SSkeletonDesc s;
    // At least two bones, because npcFiles hangs a joint on bone 1.
    const int32_t count = std::max(options.boneCount, 2);
    for (int32_t b = 0; b < count; ++b) {
        // Parent -1 marks the root; all other bones hang directly from it.
        s.bones.push_back({boneName(b), b == 0 ? -1 : 0});
    }
    std::vector<skeletonwriter::STransitionDesc> table;
    // One transition per state, each leading to the first frame of the motion with the same index.
    for (int32_t state = 0; state <= kStateDead; ++state) {
        s.states.push_back(kStates[state]);
        skeletonwriter::STransitionDesc t;
        t.state = state;
        t.command = 1;
        t.targetMotion = state;
        t.targetFrame = 0.0f;
        table.push_back(t);
    }
    for (int32_t state = 0; state <= kStateDead; ++state) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = kMotions[state];
        a.motion.state = state;
        a.motion.frameCount = kMotionFrames;
        a.motion.endFrame = kMotionFrames;
        a.motion.endTransition.command = 2;
        // A death ends lying dead; the dying and the dead offer no way out.
        a.motion.endTransition.targetMotion = isDying(state) ? kStateDead : state;
        // States 0 to 5 are the living ones; each can switch to any state, itself included.
        if (state < 6) {
            a.motion.transitions = table;
        }
        if (state == 2) {
            a.motion.signals = options.walkEvents;
            // The walk moves the root by walkStride from the first key to the last; a stride of 0
            // leaves it without root keys.
            if (options.walkStride != 0.0f) {
                a.root = {{0, 0.0f, 0.0f, 0.0f}, {kMotionFrames, 0.0f, 0.0f, options.walkStride}};
            }
        }
        s.motions.push_back(a);
    }
    return s;
}

deformablewriter::SDeformableDesc npcModel(const std::string& skeletonName, const SNpcRigOptions& options) {
    // Rebuilds the skeleton from the same options, so the bone lists here match the skeleton file
    // in length.
    const skeletonwriter::SSkeletonDesc s = npcSkeleton(options);
    deformablewriter::SDeformableDesc m;
    m.skeletonName = skeletonName;
    const int32_t count = static_cast<int32_t>(s.bones.size());
    for (int32_t b = 0; b < count; ++b) {
        m.boneOffsets.push_back({0.0f, b == 0 ? 0.0f : 1.0f, 0.0f});
        m.boneBounds.push_back({-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f});
        m.boneWords.push_back(0);
        // Every other bone hangs from the root: the root's first child is bone 1.
        m.childBones.push_back(b == 0 && count > 1 ? 1 : -1);
    }
    const deformablewriter::SBox body = {-1.0f, 0.0f, -1.0f, 1.0f, 5.0f, 1.0f};
    for (const std::string& part : partNames()) {
        const auto& out = options.withoutParts;
        if (std::find(out.begin(), out.end(), part) == out.end()) {
            m.parts.push_back({part, 0, body});
        }
    }
    // All parts share one box packet; with every part left out, none is made.
    if (!m.parts.empty()) {
        m.packets = {{0, -1, deformablewriter::boneBoxPacket(body, 0)}};
    }
    return m;
}

// Returns pairs of path and contents. The skeleton and the model must come from the same options,
// or their bone counts would differ.
std::vector<std::pair<std::string, std::string>> npcFiles(const std::string& base, const SNpcRigOptions& options) {
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(npcSkeleton(options));
    jugwriter::SJugDesc jug;
    jugwriter::SJointDesc hair;
    hair.bone = 1;
    hair.offset = {0.0f, 1.0f, -0.5f};
    jug.joints.push_back(hair);
    // Built from the byte range, not a C string, so zero bytes in the binary data survive.
    return {{"data/" + base + ".skb", std::string(skb.begin(), skb.end())},
            {"models/" + base + ".bfm", deformablewriter::deformableFile(npcModel(base + ".skl", options))},
            {"models/" + base + ".jug", jugwriter::jugFile(jug)}};
}

}  // namespace npcrig
