// The twins' stand-in rig, its block motions and files.
#include "tools/creatures/twinrig.h"

namespace creaturerig {
namespace {

// Assembles a large creature description from name tables and numbered state ranges, then turns it
// into files together with a small box model. The part list joins the shared names with two
// prefixed copies of a second table. Motions are appended through one local helper, and the caller
// then adjusts the newest entry with events, phases or root movement. State numbers link the
// motions: most actions end in state 1, while the dying ones end in 123.
constexpr const char* kSharedParts[] = {
    "hat",       "ironcross", "eagle",  "rchain1", "rchain2",   "rchain3",   "rchain4",   "lchain05",
    "lchain06",  "lchain07",  "lchain08", "cape1", "tie2",      "cape2",     "cape3",     "cape4",
    "torso3",    "torso1",    "waist",  "Rthigh",  "lthigh",    "rshin",     "lshin",     "torso2",
    "headbone",  "torsobone", "rshinbone", "lshinbone", "rthighbone", "lthighbone"};
constexpr const char* kTwinParts[] = {"Head",   "forearmbone", "armbone", "forearm", "arm",      "flap", "hand",
                                      "blade1", "blade2",      "claw2",   "claw1",   "gauntlet", "beak"};

}  // namespace

SCreatureRigDesc twinRig() {
    SCreatureRigDesc rig;
    rig.bones = {
        "Bip01 Pelvis",      "Bip01 Spine",       "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
        "Bip01 Head",        "Bip01 Hair_A01",    "Bip01 Hair_A02",    "Bip01 Hair_B01",    "Bip01 Hair_B02",
        "Bip01 Hair_C01",    "Bip01 Hair_C02",    "Bip01 Hair_D01",    "Bip01 Hair_D02",    "Bip01 L Clavicle",
        "Bip01 L UpperArm",  "Bip01 L Forearm",   "Bip01 L Hand",      "Bip01 L Finger0",   "Bip01 L Finger01",
        "Bip01 L Finger1",   "Bip01 L Finger11",  "Bip01 L Finger2",   "Bip01 L Finger21",  "bip01 Larmflap",
        "Bip01 R Clavicle",  "Bip01 R UpperArm",  "Bip01 R Forearm",   "Bip01 R Hand",      "Bip01 R Finger0",
        "Bip01 R Finger01",  "Bip01 R Finger1",   "Bip01 R Finger11",  "Bip01 R Finger2",   "Bip01 R Finger21",
        "bip01 Rarmflap",    "Bip01 L Collar",    "Bip01 R Collar",    "Bip01 R Breast",    "Bip01 ironcross",
        "Bip01 Garb01",      "Bip01 Garb02",      "Bip01 Garb03",      "bip01 capeL1",      "bip01 capeL2",
        "bip01 capeL3",      "bip01 cape1",       "bip01 cape2",       "bip01 cape3",       "bip01 capeR1",
        "bip01 capeR2",      "bip01 capeR3",      "Bip01 necklace",    "Bip01 L Thigh",     "Bip01 L Calf",
        "Bip01 L Foot",      "Bip01 L Toe0",      "Bip01 R Thigh",     "Bip01 R Calf",      "Bip01 R Foot",
        "Bip01 R Toe0",      "Bip01 SheathL",     "Bip01 SheathR",     "Bip01 beltL",       "Bip01 beltR",
        "Bip01 L Dress_F01", "Bip01 L Dress_F02", "Bip01 L Dress_F03", "Bip01 L Dress_B01", "Bip01 L Dress_B02",
        "Bip01 L Dress_B03", "Bip01 R Dress_F01", "Bip01 R Dress_F02", "Bip01 R Dress_F03", "Bip01 R Dress_B01",
        "Bip01 R Dress_B02", "Bip01 R Dress_B03"};
    for (const char* const part : kSharedParts) {
        rig.parts.emplace_back(part);
    }
    // The whole "Sig_" set goes in before the "Sim_" set, so after the 30 shared parts the first
    // twin has indexes 30..42 and the second 43..55.
    for (const char* const prefix : {"Sig_", "Sim_"}) {
        for (const char* const part : kTwinParts) {
            rig.parts.push_back(std::string(prefix) + part);
        }
    }
    rig.stateCount = 125;
    rig.idleMotion = "stand";
    // "bip01 cape1" swings.
    rig.jugBone = 46;
    rig.boneOffsets = {{"Bip01 L Hand", {-0.8f, 4.0f, 1.2f}},  {"Bip01 R Hand", {0.8f, 4.0f, 1.2f}},
                       {"Bip01 L Forearm", {-0.8f, 4.2f, 0.8f}}, {"Bip01 L Foot", {-0.4f, 0.5f, 1.0f}},
                       {"Bip01 R Foot", {0.4f, 0.5f, 1.0f}},     {"Bip01 Head", {0.0f, 6.0f, 0.0f}},
                       {"Bip01 Spine1", {0.0f, 3.5f, 0.0f}},     {"Bip01 Spine2", {0.0f, 4.5f, 0.0f}},
                       {"Bip01 L Thigh", {-0.4f, 2.5f, 0.0f}},   {"Bip01 R Thigh", {0.4f, 2.5f, 0.0f}}};

    // A negative end state means the motion leads nowhere by itself, so adoptAtEnd stays off.
    // Callers refine the new motion through rig.motions.back(), which is why each adjustment has
    // to follow its own add directly.
    const auto add = [&](const int32_t state, const int32_t frames, const int32_t endState) {
        SStateMotion m;
        m.state = state;
        m.frames = frames;
        m.endState = endState;
        m.adoptAtEnd = endState >= 0;
        rig.motions.push_back(m);
        return rig.motions.size() - 1;
    };
    add(18, 10, -1);
    rig.motions.back().stride = 1.0f;
    for (int32_t run = 50; run <= 57; ++run) {
        add(run, 10, -1);
        // Of the eight runs only 50 and 54 travel along the stride, 3 forward and 3 back; the
        // others keep a stride of 0.
        rig.motions.back().stride = run == 50 ? kTwinRunStride : run == 54 ? -kTwinRunStride : 0.0f;
    }
    // Six block families: start, hold A, hold B, release.
    for (int32_t family = 23; family <= 43; family += 4) {
        // For family 23 the start 23 leads to 24, the holds 24 and 25 have no end state, and the
        // release 26 returns to 1. The step of 4 keeps the families from overlapping, the last one
        // covering 43..46.
        add(family, 4, family + 1);
        add(family + 1, 10, -1);
        add(family + 2, 10, -1);
        add(family + 3, 4, 1);
    }
    add(47, 8, 1);
    add(48, 8, 1);
    for (const int32_t throwing : {60, 61}) {
        add(throwing, 10, 1);
        rig.motions.back().events = {{kTwinThrowFrame, 12000}};
    }
    for (int32_t catching = 62; catching <= 65; ++catching) {
        add(catching, 6, 1);
        rig.motions.back().events = {{kTwinCatchFrame, 12001}};
    }
    for (int32_t attack = 66; attack <= 94; ++attack) {
        // The double strikes are 70 and 79..82. They need the longer motion because their last
        // phase frame, 15, lies beyond the 12 frames of a single strike.
        const bool doubleStrike = attack == 70 || (attack >= 79 && attack <= 82);
        add(attack, doubleStrike ? kTwinDoubleStrikeFrames : kTwinStrikeFrames, 1);
        rig.motions.back().phases = doubleStrike ? std::vector<int32_t>{3, 6, 9, 12, 15} : std::vector<int32_t>{3, 6, 9};
        rig.motions.back().events = {{kTwinSwingFrame, 2014}};
        // The melee attacks start up to 6 away: they lunge in during the wind-up.
        if (attack <= 70) {
            // The full 3.5 is reached at frame 3, the first phase frame. The last key repeats that
            // value at the motion's end, frame 12 or, for attack 70, frame 18, so the twin stays
            // where the lunge took it.
            rig.motions.back().rootKeys = {{0, 0.0f}, {3, kTwinMeleeLunge}, {rig.motions.back().frames, kTwinMeleeLunge}};
        }
    }
    for (int32_t hit = 95; hit <= 110; ++hit) {
        add(hit, 8, 1);
    }
    for (int32_t dying = 120; dying <= 122; ++dying) {
        // All three deaths lead to the same dead state, 123, and are locked so that nothing else
        // interrupts them on the way.
        add(dying, 10, 123);
        rig.motions.back().locked = true;
    }
    for (const int32_t dead : {123, 124}) {
        // With no end state and the lock set, a dead twin stays in its state.
        add(dead, 10, -1);
        rig.motions.back().locked = true;
    }
    return rig;
}

modelwriter::SModelDesc twinBladeModel(const std::string& texture) {
    modelwriter::SModelDesc model;
    model.parts.push_back({"blade", 1, modelwriter::boxMesh(0.5f, texture)});
    return model;
}

std::vector<std::pair<std::string, std::string>> twinFiles() {
    // The blade is added here because creatureFiles is given only the rig, which knows nothing of
    // that model.
    std::vector<std::pair<std::string, std::string>> files = creatureFiles("twin", twinRig());
    files.emplace_back("models/twin_blade.smb", modelwriter::smbBinary(twinBladeModel()));
    return files;
}

}  // namespace creaturerig
