// The heroes' rig: a biped skeleton with every bone the heroine's code names, and its files.
#include "tools/heroine/heroinerig.h"

#include <algorithm>
#include <cstdio>

namespace heroinerig {
namespace {

// Builds the skeleton, model and bone-simulation descriptions of a hero from one set of options
// and turns them into file contents keyed by path. The skeleton comes first: bones are added, then
// motions, then the motions left out by name are dropped, and only after that are jump targets
// resolved, because bones and motions are referred to by their index in a list. The model and the
// simulation take their bone numbers from such a skeleton, so the three fit together only when
// they come from the same options. Nothing is kept between calls.
struct SBoneDef {
    const char* name;
    const char* parent;
    bool optional;
};

// Parents come before their children.
const SBoneDef kBones[] = {
    {"Bip01 Pelvis", nullptr, false},
    {"Bip01 Spine", "Bip01 Pelvis", false},
    {"Bip01 L Thigh", "Bip01 Pelvis", false},
    {"Bip01 R Thigh", "Bip01 Pelvis", false},
    {"Bip01 L Calf", "Bip01 L Thigh", false},
    {"Bip01 R Calf", "Bip01 R Thigh", false},
    {"Bip01 Spine1", "Bip01 Spine", false},
    {"Bip01 Spine2", "Bip01 Spine1", false},
    {"Bip01 Neck", "Bip01 Spine2", false},
    {"Bip01 head", "Bip01 Neck", false},
    {"Bip01 Jaw", "Bip01 head", true},
    {"Bip01 L Foot", "Bip01 L Calf", false},
    {"Bip01 R Foot", "Bip01 R Calf", false},
    {"Bip01 L Toe0", "Bip01 L Foot", false},
    {"Bip01 R Toe0", "Bip01 R Foot", false},
    {"Bip01 L Clavicle", "Bip01 Spine2", false},
    {"Bip01 R Clavicle", "Bip01 Spine2", false},
    {"Bip01 L Breast", "Bip01 Spine2", true},
    {"Bip01 R Breast", "Bip01 Spine2", true},
    {"Bip01 flipblade01", "Bip01 Spine2", false},
    {"Bip01 flipblade03", "Bip01 Spine2", false},
    {"Bip01 bonesaw", "Bip01 Spine2", false},
};

// Upper arm to blade tip; the last two blade bones and the mentor's blade are optional.
const char* const kArmChain[] = {"UpperArm", "ForeArm", "Hand",    "Finger0", "Finger01", "Finger1",  "Finger11",
                                 "Finger2",  "Finger21", "Blade00", "Blade01", "Blade02",  "Blade03", "Blade04"};

// heroModel binds each of these to the upper spine with the same box, so the parts differ only in
// name and in their place in the list.
const char* const kModelParts[] = {
    "waist",  "rhand",    "lhand",        "larm",          "rarm",     "lshin",      "rshin",
    "lthigh", "rthigh",   "eye_LEFT",     "eye_RIGHT",     "mouth",    "l4arm",      "r4arm",
    "head",   "torso",    "evileye_LEFT", "evileye_RIGHT", "evilhand", "mouth_evil", "hat",
    "necklace", "armbands", "holster",    "Lblade",        "Rblade",   "Lbladehilt", "Rbladehilt",
    "chest-open",
};

const char* const kAttackMotions[] = {"attack_1n_l", "attack_1n_r", "attack_1s_l", "attack_1s_r", "attack_2n",
                                      "attack_2s",   "attack_3n",   "attack_4n",   "attack_4s",   "attack_5n",
                                      "attack_5s",   "attack_1hn",  "attack_1hs",  "attack_2hs",  "attack_3hn",
                                      "attack_3hs",  "attack_4h",   "attack_5h"};

const char* const kBlendMotions[] = {"blend_walk_n", "blend_dash_n", "blend_dash_bigGun", "blend_run_s"};

const char* const kGunMotions[] = {
    "gun_main2poiseB",      "gun_poise2fire",       "gun_fire2recoil",     "gun_recoil2fire",
    "gun_recoil2poise",     "gun_poiseB2dropB",     "gun_crossB2poiseB",   "gun_near2poiseB",
    "gun_behind2poiseB",    "gun_main2dropB",       "gun_near2dropB",      "gun_dropB2crossB",
    "gun_behind2dropB",     "gun_main2crossB",      "gun_main2near",       "gun_main2behind",
    "gun_crossB2behindB",   "gun_byB2behindB",      "gun_byB2crossB",      "biggun_main2behindB",
    "biggun_hold2poise",    "biggun_behindB2poise", "biggun_behind2hold",  "biggun_poiseB2dropB",
    "biggun_hold2drop",     "bazook_behindB2poise", "bazook_poiseB2dropB", "biggun_behindB2dropB",
};

// Appends a bone unless its name is in the list of bones to leave out. The parent is looked up
// among the bones added so far, so a parent has to be added before its children.
void addBone(skeletonwriter::SSkeletonDesc& s, const std::string& name, const std::string& parent,
             const std::vector<std::string>& without = {}) {
    if (std::find(without.begin(), without.end(), name) != without.end()) {
        return;
    }
    // A parent that is not there falls back to bone 0, and only the very first bone keeps -1.
    // Without "Bip01 Neck", for example, "Bip01 head" gets parent 0; without the pelvis, "Bip01
    // Spine" is added first and becomes the root.
    const int32_t parentIndex = parent.empty() ? -1 : boneIndex(s, parent);
    s.bones.push_back({name, parentIndex < 0 && !s.bones.empty() ? 0 : parentIndex});
}

// The motion starts out in state 0 and its end transition has no target motion yet, since motion
// indices are not settled until the whole list has been filtered.
skeletonwriter::SAnimationDesc motionOf(const std::string& name, const int32_t frames) {
    skeletonwriter::SAnimationDesc a;
    a.motion.name = name;
    a.motion.state = 0;
    a.motion.frameCount = frames;
    a.motion.endFrame = frames;
    a.motion.endTransition.command = 2;
    return a;
}

// The first motion with exactly this name, or -1, which lets the caller skip states whose motion
// was left out.
int32_t motionIndex(const skeletonwriter::SSkeletonDesc& s, const std::string& name) {
    for (size_t i = 0; i < s.motions.size(); ++i) {
        if (s.motions[i].motion.name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Every state motion loops; "stand", "jump" and the state motions jump to any state's motion.
void addStateTransitions(skeletonwriter::SSkeletonDesc& s, const std::vector<int32_t>& closedStates) {
    // One table is built and copied to each motion that may jump. A state without a motion gets no
    // entry, so no transition carries a target of -1.
    std::vector<skeletonwriter::STransitionDesc> table;
    for (int32_t state = 0; state < kStateCount; ++state) {
        char name[32];
        std::snprintf(name, sizeof(name), "state_%03d", static_cast<int>(state));
        // State 43 has no "state_043" motion; "jump" stands in for it, and with the jump option
        // off the state cannot be reached through the table.
        const int32_t target = motionIndex(s, state == kStateJump ? "jump" : name);
        if (target >= 0) {
            skeletonwriter::STransitionDesc t;
            t.state = state;
            t.command = 1;
            t.targetMotion = target;
            t.targetFrame = 0.0f;
            table.push_back(t);
        }
    }
    for (size_t i = 0; i < s.motions.size(); ++i) {
        skeletonwriter::SMotionDesc& m = s.motions[i].motion;
        const bool isState = m.name.rfind("state_", 0) == 0;
        if (m.name == "jump") {
            m.state = kStateJump;
        }
        // Only "state_NNN" motions can be closed. With state 0 in the list, "state_000" loses its
        // transitions while "stand", which is also in state 0, keeps them.
        const bool closed =
            std::find(closedStates.begin(), closedStates.end(), m.state) != closedStates.end() && isState;
        if ((isState || m.name == "stand" || m.name == "jump") && !closed) {
            m.transitions = table;
        }
        // The end transition leads back to the motion's own index, which makes it loop. This holds
        // for closed states too: they repeat but offer no jump.
        if (isState) {
            m.endTransition.targetMotion = static_cast<int32_t>(i);
        }
    }
}

}  // namespace

int32_t boneIndex(const skeletonwriter::SSkeletonDesc& skeleton, const std::string& name) {
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        if (skeleton.bones[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

skeletonwriter::SSkeletonDesc heroSkeleton(const SHeroRigOptions& options) {
    skeletonwriter::SSkeletonDesc s;
    // Leaving out an optional bone moves the later ones down: without the jaw, "Bip01 L Foot" is
    // bone 10 instead of 11. Code that needs a bone number should ask boneIndex.
    for (const SBoneDef& bone : kBones) {
        if (options.optionalBones || !bone.optional) {
            addBone(s, bone.name, bone.parent != nullptr ? bone.parent : "", options.withoutBones);
        }
    }
    for (const char* const side : {"L", "R"}) {
        std::string parent = std::string("Bip01 ") + side + " Clavicle";
        // The links form one line, fingers included, each hanging from the link before it. The
        // parent moves on only when the link was really added, so without "ForeArm" the hand hangs
        // from the upper arm and not from the root.
        for (const char* const link : kArmChain) {
            const std::string name = std::string("Bip01 ") + side + " " + link;
            const bool optional = std::string(link) == "Blade03" || std::string(link) == "Blade04";
            if (options.optionalBones || !optional) {
                addBone(s, name, parent, options.withoutBones);
                if (boneIndex(s, name) >= 0) {
                    parent = name;
                }
            }
        }
        if (options.optionalBones) {
            addBone(s, std::string("Bip01 ") + side + (side[0] == 'L' ? " BladeM" : " BladeM01"),
                    std::string("Bip01 ") + side + " Hand");
        }
    }
    // Spares go last, so they never change the number of a named bone. With all optional bones
    // there are 22 body bones and 15 on each side, 52 in all, so a count of 80 adds Spare00 to
    // Spare27.
    for (int32_t spare = 0; static_cast<int32_t>(s.bones.size()) < options.boneCount; ++spare) {
        char name[32];
        std::snprintf(name, sizeof(name), "Bip01 Spare%02d", static_cast<int>(spare));
        addBone(s, name, "Bip01 Pelvis");
    }

    s.states = {"STAND"};
    std::vector<skeletonwriter::SAnimationDesc> motions;
    motions.push_back(motionOf("stand", 10));
    // The single "STAND" state is replaced by the numbered ones, so that a motion's state number
    // is also its index in the state list. State 43 gets a name here but no motion of its own.
    if (options.stateMachine) {
        s.states.clear();
        for (int32_t state = 0; state < kStateCount; ++state) {
            char name[32];
            std::snprintf(name, sizeof(name), "STATE_%03d", static_cast<int>(state));
            s.states.push_back(name);
            if (state != kStateJump) {
                std::snprintf(name, sizeof(name), "state_%03d", static_cast<int>(state));
                motions.push_back(motionOf(name, kStateFrames));
                motions.back().motion.state = state;
                motions.back().motion.phases = {10, 20, 30};
            }
        }
    }
    motions.back().motion.signals = options.standEvents;
    // Putting "jump" in front moves "stand" to index 1. That is harmless to the transitions, whose
    // targets are looked up by name later.
    if (options.jump) {
        motions.insert(options.jumpFirst ? motions.begin() : motions.end(), motionOf("jump", kJumpFrames));
    }
    motions.push_back(motionOf("phonemes", 10));
    for (const char* const name : kAttackMotions) {
        motions.push_back(motionOf(name, kAttackFrames));
    }
    for (const char* const name : kBlendMotions) {
        motions.push_back(motionOf(name, 10));
    }
    for (const char* const name : kGunMotions) {
        motions.push_back(motionOf(name, kTransitionFrames));
    }
    // Motions are dropped before any target index is taken; dropping them afterwards would leave
    // the transitions pointing at shifted motions.
    for (const skeletonwriter::SAnimationDesc& a : motions) {
        const auto& out = options.withoutMotions;
        if (std::find(out.begin(), out.end(), a.motion.name) == out.end()) {
            s.motions.push_back(a);
        }
    }
    if (options.stateMachine) {
        addStateTransitions(s, options.closedStates);
    }
    return s;
}

// Builds the skeleton again from the options instead of taking one, so the caller must pass the
// same options that made the skeleton file, or the bone counts and numbers differ.
deformablewriter::SDeformableDesc heroModel(const std::string& skeletonName, const SHeroRigOptions& options) {
    const skeletonwriter::SSkeletonDesc s = heroSkeleton(options);
    deformablewriter::SDeformableDesc m;
    m.material.baseTexture = options.texture;
    m.skeletonName = skeletonName;
    const int32_t count = static_cast<int32_t>(s.bones.size());
    for (int32_t b = 0; b < count; ++b) {
        // Every child sits one unit above its parent: bone points differ, which the tests read.
        m.boneOffsets.push_back({0.0f, s.bones[b].parent < 0 ? 0.0f : 1.0f, 0.1f * static_cast<float>(b % 7)});
        m.boneBounds.push_back({-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f});
        m.boneWords.push_back(0);
        int32_t child = -1;
        // Finds the first child, or -1 for a leaf. Searching from b + 1 is enough because a child
        // always has a higher index than its parent; the pelvis of the full rig gets bone 1, the
        // spine.
        for (int32_t c = b + 1; c < count && child < 0; ++c) {
            child = s.bones[c].parent == b ? c : -1;
        }
        m.childBones.push_back(child);
    }
    const int32_t spine = boneIndex(s, "Bip01 Spine2");
    for (const char* const part : kModelParts) {
        m.parts.push_back({part, spine, {-0.5f, 0.0f, -0.5f, 0.5f, 1.0f, 0.5f}});
    }
    m.packets = {{15, -1, deformablewriter::boneBoxPacket({-1, 0, -1, 1, 2, 1}, spine)}};
    return m;
}

// The joint names its bone by index and the collide bone by name, so the skeleton given here must
// be the one the hero is written with.
jugwriter::SJugDesc heroJug(const skeletonwriter::SSkeletonDesc& skeleton) {
    jugwriter::SJugDesc d;
    jugwriter::SJointDesc hair;
    hair.bone = boneIndex(skeleton, "Bip01 head");
    hair.stiffness = 50.0f;
    hair.offset = {0.0f, 1.0f, -0.5f};
    d.joints.push_back(hair);
    jugwriter::SCollideBoneDesc back;
    back.name = "Bip01 Spine2";
    d.collideBones.push_back(back);
    return d;
}

// The skeleton and the simulation share one description, and the model's is rebuilt from equal
// options, which gives the same bone order. The skeleton's bytes are copied by range into a
// string, so zero bytes inside them survive.
std::vector<std::pair<std::string, std::string>> heroFiles(const std::string& base, const SHeroRigOptions& options) {
    const skeletonwriter::SSkeletonDesc skeleton = heroSkeleton(options);
    const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
    return {{"data/" + base + ".skb", std::string(skb.begin(), skb.end())},
            {"models/" + base + ".bfm", deformablewriter::deformableFile(heroModel(base + ".skl", options))},
            {"models/" + base + ".jug", jugwriter::jugFile(heroJug(skeleton))}};
}

// Nine files, three for each hero, all with the same rig: the options apply to every hero and only
// the base name differs.
std::vector<std::pair<std::string, std::string>> allHeroFiles(const SHeroRigOptions& options) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* const base : {"kessa", "mentor", "butcheress"}) {
        const auto one = heroFiles(base, options);
        files.insert(files.end(), one.begin(), one.end());
    }
    return files;
}

}  // namespace heroinerig
