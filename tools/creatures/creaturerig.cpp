// Stand-in rigs of the creature classes from their bone and part name tables, and their files.
#include "tools/creatures/creaturerig.h"

#include "tools/creatures/creaturelook.h"

#include "tools/physics/jugwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace creaturerig {
namespace {

// Turns a creature's rig description into the contents of its skeleton, model and optional jug
// files. creatureFiles drives the work: it has creatureSkeleton and creatureModel build
// descriptions, passes these to the writers and returns path and content pairs. The skeleton, the
// box model and the jug joint all take their bone order from rigBones, so a bone index means the
// same in each. Motion i plays state i, which lets a state number serve directly as a transition's
// target.
constexpr const char* kRootBone = "Bip01";

bool isLeftOut(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The root comes first whatever the lists say: a "Bip01" among the class bones is not added twice,
// and naming it in withoutBones does not remove it. Leaving a bone out shifts the later ones down,
// so look indices up by name through rigBoneIndex.
std::vector<std::string> rigBones(const SCreatureRigDesc& rig) {
    std::vector<std::string> bones = {kRootBone};
    for (const std::string& bone : rig.bones) {
        if (bone != kRootBone && !isLeftOut(rig.withoutBones, bone)) {
            bones.push_back(bone);
        }
    }
    return bones;
}

// The first entry for a state wins; a state without one gets the defaults, ten frames that loop in
// place.
SStateMotion motionOfState(const SCreatureRigDesc& rig, const int32_t state) {
    for (const SStateMotion& m : rig.motions) {
        if (m.state == state) {
            return m;
        }
    }
    SStateMotion plain;
    plain.state = state;
    return plain;
}

std::string motionName(const SCreatureRigDesc& rig, const SStateMotion& m) {
    if (!m.name.empty()) {
        return m.name;
    }
    if (m.state == 0) {
        return rig.idleMotion;
    }
    char name[16];
    std::snprintf(name, sizeof(name), "state%02d", static_cast<int>(m.state));
    return name;
}

// The motion's bone keys as translation tracks, one track per bone.
void addBoneTracks(const SCreatureRigDesc& rig, const SStateMotion& m, skeletonwriter::SAnimationDesc& a) {
    if (m.boneKeys.empty() && m.boneTurns.empty()) {
        return;
    }
    // Tracks are addressed by bone index, so bones that do not move need their empty track too.
    a.tracks.assign(rigBones(rig).size(), skeletonwriter::STrackDesc{});
    for (const auto& [name, turn] : m.boneTurns) {
        const int32_t bone = rigBoneIndex(rig, name);
        // A name the rig lacks gives -1 and is skipped, so the same motions serve rigs with bones
        // left out.
        if (bone >= 0) {
            // A whole turn is 65536.
            const auto word = static_cast<int32_t>(std::lround(turn.second * 65536.0f / 6.28318531f));
            // Masking to 16 bits wraps negative turns: minus a quarter turn is -16384 and is
            // stored as 49152, three quarters of a turn.
            a.tracks[static_cast<size_t>(bone)].rotation.push_back(
                {turn.first, static_cast<uint16_t>(word & 0xFFFF), 0, 0});
        }
    }
    for (const SBoneKey& key : m.boneKeys) {
        const int32_t bone = rigBoneIndex(rig, key.bone);
        if (bone >= 0) {
            a.tracks[static_cast<size_t>(bone)].translation.push_back({key.frame, key.at[0], key.at[1], key.at[2]});
        }
    }
}

}  // namespace

void addLunge(SStateMotion& motion, const float distance) {
    if (motion.phases.size() < 2) {
        return;
    }
    motion.stride = 0.0f;
    motion.rootKeys = {{0, 0.0f},
                       {motion.phases[0], 0.4f * distance},
                       {motion.phases[1], distance},
                       {motion.frames, distance}};
}

int32_t rigBoneIndex(const SCreatureRigDesc& rig, const std::string& bone) {
    const std::vector<std::string> bones = rigBones(rig);
    const auto found = std::find(bones.begin(), bones.end(), bone);
    return found != bones.end() ? static_cast<int32_t>(found - bones.begin()) : -1;
}

skeletonwriter::SSkeletonDesc creatureSkeleton(const SCreatureRigDesc& rig) {
    skeletonwriter::SSkeletonDesc s;
    const std::vector<std::string> bones = rigBones(rig);
    for (size_t b = 0; b < bones.size(); ++b) {
        s.bones.push_back({bones[b], b == 0 ? -1 : 0});
    }
    // Motion i plays state i.
    std::vector<skeletonwriter::STransitionDesc> table;
    for (int32_t state = 0; state < rig.stateCount; ++state) {
        char name[16];
        std::snprintf(name, sizeof(name), "STATE%02d", static_cast<int>(state));
        const auto named = rig.stateNames.find(state);
        s.states.push_back(named != rig.stateNames.end() ? named->second : std::string(name));
        skeletonwriter::STransitionDesc t;
        t.state = state;
        t.command = 1;
        t.targetMotion = state;
        t.targetFrame = 0.0f;
        table.push_back(t);
    }
    for (int32_t state = 0; state < rig.stateCount; ++state) {
        const SStateMotion m = motionOfState(rig, state);
        skeletonwriter::SAnimationDesc a;
        a.motion.name = motionName(rig, m);
        a.motion.state = state;
        a.motion.frameCount = m.frames;
        a.motion.endFrame = m.frames;
        a.motion.endTransition.command = 2;
        // Without an end state the motion targets itself, which makes it loop.
        a.motion.endTransition.targetMotion = m.endState >= 0 ? m.endState : state;
        a.motion.endTransition.adoptState = m.adoptAtEnd ? 1 : 0;
        a.motion.endTransition.targetFrame = m.endTargetFrame;
        // leavesTo counts only for locked motions; one with an empty list is left through its end
        // transition alone. A listed state outside 0..stateCount-1 makes at() throw.
        if (!m.locked) {
            if (rig.transitionsToEveryState) {
                a.motion.transitions = table;
            }
        } else {
            for (const int32_t to : m.leavesTo) {
                a.motion.transitions.push_back(table.at(static_cast<size_t>(to)));
            }
        }
        // Runs after the transitions are filled in and changes this motion's copies, not the
        // shared table, so other motions still switch at once.
        for (skeletonwriter::STransitionDesc& t : a.motion.transitions) {
            if (std::find(m.waitsForEnd.begin(), m.waitsForEnd.end(), t.state) != m.waitsForEnd.end()) {
                t.command = 2;
            }
        }
        a.motion.signals = m.events;
        a.motion.phases = m.phases;
        if (!m.rootKeys.empty()) {
            for (const auto& [frame, z] : m.rootKeys) {
                a.root.push_back({frame, 0.0f, 0.0f, z});
            }
        } else if (m.stride != 0.0f) {
            a.root = {{0, 0.0f, 0.0f, 0.0f}, {m.frames, 0.0f, 0.0f, m.stride}};
        }
        addBoneTracks(rig, m, a);
        s.motions.push_back(a);
    }
    // Appended after the motions of the states, so that motion i still plays state i. At its end
    // such a motion goes on to the regular motion of its state, not back to itself.
    for (const SStateMotion& m : rig.extraMotions) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = motionName(rig, m);
        a.motion.state = m.state;
        a.motion.frameCount = m.frames;
        a.motion.endFrame = m.frames;
        a.motion.endTransition.command = 2;
        a.motion.endTransition.targetMotion = m.state;
        if (rig.transitionsToEveryState) {
            a.motion.transitions = table;
        }
        addBoneTracks(rig, m, a);
        s.motions.push_back(a);
    }
    return s;
}

deformablewriter::SDeformableDesc creatureModel(const SCreatureRigDesc& rig, const std::string& skeletonName) {
    if (!rig.look.empty()) {
        return lookModel(rig, skeletonName);
    }
    const std::vector<std::string> bones = rigBones(rig);
    deformablewriter::SDeformableDesc m;
    m.skeletonName = skeletonName;
    const int32_t count = static_cast<int32_t>(bones.size());
    for (int32_t b = 0; b < count; ++b) {
        // Each bone a little higher than the one before, so that bone points differ.
        std::array<float, 3> offset = {0.0f, b == 0 ? 0.0f : 1.0f + 0.25f * static_cast<float>(b), 0.0f};
        // A listed place replaces the default height, which is 1.25 for bone 1 and 1.5 for bone 2;
        // if a name is listed twice, the last one counts.
        for (const auto& [name, at] : rig.boneOffsets) {
            if (name == bones[static_cast<size_t>(b)]) {
                offset = at;
            }
        }
        m.boneOffsets.push_back({offset[0], offset[1], offset[2]});
        m.boneBounds.push_back({-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f});
        m.boneWords.push_back(0);
        m.childBones.push_back(b == 0 && count > 1 ? 1 : -1);
    }
    const deformablewriter::SBox box = {-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f};
    int32_t index = 0;
    for (const std::string& part : rig.parts) {
        if (isLeftOut(rig.withoutParts, part)) {
            continue;
        }
        // Parts go round the bones but skip the root, unless it is the only bone. With 14 bones
        // the 13th part lands on bone 13 and the 14th on bone 1 again. The index counts kept
        // parts, so leaving one out moves the later ones to other bones.
        const int32_t bone = count > 1 ? 1 + index % (count - 1) : 0;
        m.parts.push_back({part, bone, box});
        ++index;
    }
    if (!m.parts.empty()) {
        m.packets = {{0, -1, deformablewriter::boneBoxPacket(box, m.parts[0].bone)}};
    }
    return m;
}

std::vector<std::pair<std::string, std::string>> creatureFiles(const std::string& base, const SCreatureRigDesc& rig,
                                                               const std::string& skeletonBase) {
    const std::string skeleton = skeletonBase.empty() ? base : skeletonBase;
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(creatureSkeleton(rig));
    std::vector<std::pair<std::string, std::string>> files = {
        {"data/" + skeleton + ".skb", std::string(skb.begin(), skb.end())},
        {"models/" + base + ".bfm", deformablewriter::deformableFile(creatureModel(rig, skeleton + ".skl"))}};
    if (rig.jugBone >= 0) {
        jugwriter::SJugDesc jug;
        jugwriter::SJointDesc joint;
        // jugBone counts in rig.bones, which need not hold the root, so it is turned into a rig
        // index by name.
        joint.bone = rigBoneIndex(rig, rig.bones.at(static_cast<size_t>(rig.jugBone)));
        joint.offset = {0.0f, 1.0f, -0.5f};
        jug.joints.push_back(joint);
        files.emplace_back("models/" + base + ".jug", jugwriter::jugFile(jug));
    }
    return files;
}

}  // namespace creaturerig
