// The vampires' stand-in rigs: bones, parts, living, dying and feeding motions, and their files.
#include "tools/creatures/vampirerig.h"

#include <iterator>
#include <string>
#include <vector>
#include <utility>

namespace creaturerig {

namespace {

// The vampire skeleton's bones and model parts, by name.
constexpr const char* kBones[] = {
    "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",        "Bip01 Ulip",        "Bip01 Cornerlip",   "Bip01 Jaw",         "Bip01 Llip",
    "Bip01 earringL01",  "Bip01 earringL02",  "Bip01 earringR01",  "Bip01 earringR02",  "Bip01 nosering",
    "Bip01 L Clavicle",  "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",
    "Bip01 L Finger1",   "Bip01 L Finger2",   "Bip01 L Finger3",   "Bip01 L Finger4",   "Bip01 R Clavicle",
    "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",   "Bip01 R Finger1",
    "Bip01 R Finger2",   "Bip01 R Finger3",   "Bip01 R Finger4",   "Bip01 titR01",      "Bip01 nipringr01",
    "Bip01 titL01",      "Bip01 nipringL01",  "Bip01 titR02",      "Bip01 nipringr02",  "Bip01 titL02",
    "Bip01 nipringL02",  "Bip01 titL03",      "Bip01 nipringL03",  "Bip01 titr03",      "Bip01 nipringr03",
    "Bip01 L Thigh",     "Bip01 L Calf",      "Bip01 L HorseLink", "Bip01 L Foot",      "Bip01 R Thigh",
    "Bip01 R Calf",      "Bip01 R HorseLink", "Bip01 R Foot",      "Bip01 Tail",
};

constexpr const char* kParts[] = {
    "rarmstick1", "rarmstick2", "rarmstick3", "rarmring1",  "rarmring2",  "rarmring3",  "larmring1",  "larmring2",
    "larmring3",  "larmstick1", "larmstick2", "larmstick3", "rearstick1", "rearring1",  "rearstick2", "rearring2",
    "learring1",  "learstick1", "learring2",  "learstick2", "nosering1",  "nosering2",  "nosering3",  "nosering4",
    "nosering5",  "nosering6",  "neckstick1", "neckstick2", "neckstick3", "neckring1",  "neckring2",  "neckring3",
    "rnipstick1", "rnipstick2", "rnipstick3", "lnipstick1", "lnipstick2", "lnipstick3", "rnipring1",  "rnipring2",
    "rnipring3",  "lnipring1",  "lnipring2",  "lnipring3",  "rlegstick1", "rlegring1",  "rlegstick2", "rlegring2",
    "rlegstick3", "rlegring3",  "llegstick1", "llegstick2", "llegstick3", "llegring1",  "llegring2",  "llegring3",
    "rfinger1",   "rfinger2",   "rfinger3",   "rfinger4",   "rfinger5",   "lfinger1",   "lfinger2",   "lfinger3",
    "lfinger4",   "lfinger5",   "rfoot",      "lfoot",      "rhand",      "lhand",      "r4arm",      "l4arm",
    "rshin",      "lshin",      "rtit1",      "ltit1",      "rtit2",      "ltit2",      "rtit3",      "ltit3",
    "rarm",       "larm",       "rthigh",     "lthigh",     "head",       "jaw",        "neck",       "torso1",
    "torso2",     "torso3",     "tail",       "waist",      "rwing",      "lwing",
};

// The parts the boss's model lacks.
constexpr const char* kBossWithout[] = {
    "rarmstick1", "rarmstick2", "rarmstick3", "larmring1",  "larmring2",  "larmring3",  "rearstick1",
    "rearstick2", "learstick1", "learstick2", "nosering2",  "nosering3",  "nosering4",  "nosering5",
    "nosering6",  "rnipstick1", "rnipstick2", "rnipstick3", "lnipstick1", "lnipstick2", "lnipstick3",
    "rlegring1",  "rlegring2",  "rlegring3",  "llegstick1", "llegstick2", "llegstick3",
};

// The motions of the living states: idle variants, the dormant pose, walks and runs by stick
// direction, the leap cry and the attacks, whose phases make their strike windows known.
void addMotionStateMotions(SCreatureRigDesc& rig) {
    const auto add = [&rig](const int32_t state, const char* name, const float stride,
                            const std::vector<int32_t>& phases) {
        SStateMotion m;
        m.state = state;
        m.name = name;
        m.frames = kVampireAttackFrames;
        m.stride = stride;
        m.phases = phases;
        rig.motions.push_back(m);
    };
    add(1, "stand2", 0.0f, {});
    add(2, "stand3", 0.0f, {});
    add(22, "dormant", 0.0f, {});
    static constexpr const char* kWays[] = {"fr", "r", "br", "b", "bl", "l", "fl"};
    for (int32_t i = 0; i < 7; ++i) {
        add(kVampireWalkState + 1 + i, ("walk" + std::string(kWays[i])).c_str(), 2.0f, {});
    }
    add(kVampireRunState, "run", 4.0f, {});
    for (int32_t i = 0; i < 7; ++i) {
        add(kVampireRunState + 1 + i, ("run" + std::string(kWays[i])).c_str(), 4.0f, {});
    }
    add(51, "leapcry", 0.0f, {});
    std::vector<int32_t> phases;
    for (int32_t i = 1; i <= kVampireAttackPhaseCount; ++i) {
        phases.push_back(i * kVampireAttackPhaseStep);
    }
    const char* const attacks[] = {"flurry1", "flurry2", "flurry3", "clawr", "kick", "clawl", "lunge", "drainmove", "drain"};
    for (int32_t i = 0; i < 9; ++i) {
        add(85 + i, attacks[i], 0.0f, phases);
    }
}

// The deaths: 52..55 by the hit's direction and 58, 59 while fed on play once into a dead state
// (60..63) and leave it no more; 56 (the headless burst) lasts until it is sent to 55 or 64.
void addDeathMotions(SCreatureRigDesc& rig) {
    constexpr std::pair<int32_t, int32_t> kDeaths[] = {{52, 60}, {53, 61}, {54, 62}, {55, 63}, {58, 60}, {59, 61}};
    for (const auto& [state, dead] : kDeaths) {
        SStateMotion m;
        m.state = state;
        m.frames = 8;
        m.endState = dead;
        m.adoptAtEnd = true;
        m.locked = true;
        rig.motions.push_back(m);
    }
    SStateMotion burst;
    burst.state = 56;
    burst.frames = 10;
    burst.locked = true;
    burst.leavesTo = {55, 64};
    rig.motions.push_back(burst);
    for (int32_t state = 60; state <= 66; ++state) {
        SStateMotion dead;
        dead.state = state;
        dead.frames = 4;
        dead.locked = true;
        rig.motions.push_back(dead);
    }
}

// The fed-on states that lead on by themselves, with their frames.
constexpr std::pair<int32_t, int32_t> kFeedDown[] = {{102, 30}, {103, 20}, {104, 10}, {106, 20}, {107, 10}};

// The states whose handler waits for the motion to end: hit reactions, the strikes that do not
// choose the next one, getting up and landing end standing; the drops out of the dormant pose
// fall on.
void addMotionEnds(SCreatureRigDesc& rig) {
    std::vector<std::pair<int32_t, int32_t>> ends;
    // The hit reactions on the ground (67..72) have no handler of their own: their motions end
    // standing as well.
    // Let go by the harpoon (98, 99), it stands again.
    for (const int32_t state : {4,  5,  6,  7,  8,  9,  20, 79, 80, 81, 82, 83, 84, 85, 87, 88, 89,
                                90, 91, 73, 74, 11, 43, 44, 49, 67, 68, 69, 70, 71, 72, 98, 99}) {
        ends.emplace_back(state, 0);
    }
    for (const int32_t state : {45, 46, 47}) {
        ends.emplace_back(state, 48);
    }
    // A claw, kick or lunge that lands asks to stand: the swing plays out first, so a blow lands
    // once a swing.
    for (SStateMotion& m : rig.motions) {
        if (m.state >= 88 && m.state <= 91) {
            m.waitsForEnd = {0};
        }
    }
    for (const auto& [state, end] : ends) {
        bool found = false;
        for (SStateMotion& m : rig.motions) {
            if (m.state == state) {
                m.endState = end;
                m.adoptAtEnd = true;
                found = true;
            }
        }
        if (!found) {
            SStateMotion m;
            m.state = state;
            m.endState = end;
            m.adoptAtEnd = true;
            rig.motions.push_back(m);
        }
    }
}

const char* baseOf(const int32_t kind) {
    return kind == 1 ? "vampette" : kind == 3 ? "hedrox" : "vamp";
}

const char* jugOf(const int32_t kind) {
    return kind == 1 ? "models/vampette.jug" : kind == 3 ? "models/hedrox.jug" : "models/vampire.jug";
}

// The feeding's motions: the blood-storm death with its phases, the mounted motions among the
// fed-on states 101..108, and the drink that drags the vampire down: being drunk from (102) it is
// pulled onto its back (103), bitten there (104) and drained (105), where it may break free; the
// same on its front runs 106, 107, 108.
void addFeedMotions(SCreatureRigDesc& rig) {
    SStateMotion storm;
    storm.state = kVampireBloodStormState;
    storm.name = "bloodstormdeath";
    storm.frames = kVampireBloodStormFrames;
    storm.phases = {4, 8, 12, 16};
    rig.motions.push_back(storm);
    const struct {
        int32_t state;
        const char* name;
    } fedOn[] = {{101, "standgetmounted"}, {103, "groundfedonback"}, {106, "groundfedonfront"}};
    for (const auto& f : fedOn) {
        SStateMotion m;
        m.state = f.state;
        m.name = f.name;
        rig.motions.push_back(m);
    }
    for (const auto& [state, frames] : kFeedDown) {
        for (SStateMotion& m : rig.motions) {
            if (m.state == state) {
                m.frames = frames;
                m.endState = state + 1;
                m.adoptAtEnd = true;
            }
        }
        if (state == 102 || state == 104 || state == 107) {
            SStateMotion m;
            m.state = state;
            m.frames = frames;
            m.endState = state + 1;
            m.adoptAtEnd = true;
            rig.motions.push_back(m);
        }
    }
}

}  // namespace

SCreatureRigDesc vampireRig(const int32_t kind) {
    SCreatureRigDesc rig;
    for (const char* bone : kBones) {
        rig.bones.emplace_back(bone);
    }
    for (const char* part : kParts) {
        rig.parts.emplace_back(part);
    }
    if (kind == 3) {
        for (const char* part : kBossWithout) {
            rig.withoutParts.emplace_back(part);
        }
    }
    rig.stateCount = kVampireStateCount;
    rig.idleMotion = "stand1";
    rig.transitionsToEveryState = false;
    rig.boneOffsets = {{"Bip01 Pelvis", {0.0f, 2.5f, 0.0f}},      {"Bip01 Spine", {0.0f, 3.0f, 0.0f}},
                       {"Bip01 Spine1", {0.0f, 3.6f, 0.0f}},      {"Bip01 Spine2", {0.0f, 4.2f, 0.0f}},
                       {"Bip01 Neck", {0.0f, 4.8f, 0.0f}},        {"Bip01 Head", {0.0f, 5.4f, 0.0f}},
                       {"Bip01 L UpperArm", {-0.8f, 4.4f, 0.0f}}, {"Bip01 R UpperArm", {0.8f, 4.4f, 0.0f}},
                       {"Bip01 L Forearm", {-1.4f, 3.8f, 0.0f}},  {"Bip01 R Forearm", {1.4f, 3.8f, 0.0f}},
                       {"Bip01 L Hand", {-1.8f, 3.2f, 0.3f}},     {"Bip01 R Hand", {1.8f, 3.2f, 0.3f}},
                       {"Bip01 L Thigh", {-0.4f, 2.2f, 0.0f}},    {"Bip01 R Thigh", {0.4f, 2.2f, 0.0f}},
                       {"Bip01 L Calf", {-0.4f, 1.4f, 0.0f}},     {"Bip01 R Calf", {0.4f, 1.4f, 0.0f}},
                       {"Bip01 L HorseLink", {-0.4f, 0.8f, -0.2f}}, {"Bip01 R HorseLink", {0.4f, 0.8f, -0.2f}},
                       {"Bip01 L Foot", {-0.4f, 0.1f, 0.2f}},     {"Bip01 R Foot", {0.4f, 0.1f, 0.2f}}};
    rig.jugBone = 5;  // "Bip01 Head"
    for (int32_t state = 52; state <= 59; ++state) {
        rig.stateNames[state] = "DIE" + std::to_string(state);
    }
    for (int32_t state = 60; state <= 66; ++state) {
        rig.stateNames[state] = "DEAD" + std::to_string(state);
    }

    SStateMotion walk;
    walk.state = kVampireWalkState;
    walk.name = "walk";
    walk.frames = 10;
    walk.stride = 2.0f;
    walk.events = {{kVampireLeftFootFrame, 11008}, {kVampireRightFootFrame, 11009}};
    rig.motions.push_back(walk);
    SStateMotion leap;
    leap.state = kVampireLeapState;
    leap.name = "leap";
    leap.frames = 10;
    leap.events = {{kVampireLaunchFrame, 11006}};
    rig.motions.push_back(leap);
    SStateMotion solve;
    solve.state = kVampireSolveState;
    solve.name = "leapsolve";
    solve.frames = 10;
    solve.events = {{kVampireLaunchFrame, 11010}};
    rig.motions.push_back(solve);
    SStateMotion heal;
    heal.state = kVampireHealState;
    heal.name = "regenhedrox";
    heal.frames = 10;
    heal.events = {{kVampireHealFrame, 11007}};
    rig.motions.push_back(heal);
    addMotionStateMotions(rig);
    addFeedMotions(rig);
    addDeathMotions(rig);
    addMotionEnds(rig);
    return rig;
}

std::vector<std::pair<std::string, std::string>> vampireFiles(const int32_t kind) {
    const std::string base = baseOf(kind);
    auto files = creatureFiles(base, vampireRig(kind));
    for (auto& [path, bytes] : files) {
        if (path == "models/" + base + ".jug") {
            path = jugOf(kind);
        }
    }
    return files;
}

}  // namespace creaturerig
