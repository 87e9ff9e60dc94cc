#include "tools/creatures/soldierrig.h"

namespace creaturerig {

SCreatureRigDesc soldierRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Head",      "Bip01 Pelvis",     "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
                 "Bip01 R UpperArm", "Bip01 L Foot",    "Bip01 R Foot",    "Bip01 L Hand",    "Bip01 R Hand",
                 "Bip01 Spine",     "Bip01 Spine1",     "Bip01 Spine2",    "Bip01 R Thigh",   "Bip01 R Calf",
                 "Bip01 L Thigh",   "Bip01 L Calf"};
    rig.parts = {"larm",        "lforearm",    "rarm",         "rforearm",    "lthigh",      "lshin",
                 "rthigh",      "rshin",       "waist",        "head1",       "lhand",       "rhand",
                 "head2",       "head3",       "torso1",       "torso2",      "torso3",      "headbone",
                 "torsobone",   "larmbone",    "rarmbone",     "lforearmbone", "rforearmbone", "rshinbone",
                 "rthighbone",  "lshinbone",   "lthighbone",   "helmet",      "ballcap",     "sidecap",
                 "goggles",     "binoculars1", "binoculars2",  "phone1",      "phone2",      "phone3",
                 "bullets",     "cig1",        "cig2",         "cig3",        "cig4",        "cig5",
                 "cig6",        "moustache1",  "moustache2",   "goatee1",     "goatee2",     "smallpouch1",
                 "holster",     "canteen",     "smallpouch3",  "granadepouch", "grenade1",   "grenade2",
                 "grenade3",    "gasmask",     "smallpouch2",  "pouch1",      "pouch2"};
    rig.stateCount = kSoldierStateCount;
    rig.transitionsToEveryState = false;
    rig.idleMotion = "stand";
    SStateMotion ready;
    ready.state = kSoldierReadyState;
    ready.name = "standready";
    rig.motions.push_back(ready);
    SStateMotion walk;
    walk.state = kSoldierWalkState;
    walk.events = {{2, kSoldierFootstepEvent}, {7, kSoldierFootstepEvent}};
    rig.motions.push_back(walk);
    // The falls that let characters through from their second phase mark on.
    for (const int32_t fall : {213, 217, 221, 225}) {
        SStateMotion m;
        m.state = fall;
        m.phases = {kSoldierFallPhaseFrames[0], kSoldierFallPhaseFrames[1]};
        rig.motions.push_back(m);
    }
    const struct {
        const char* name;
        int32_t state;
    } runs[] = {{"runpistolw", kSoldierPistolRunState}, {"runpistols", kSoldierPistolRunState},
                {"runpistole", kSoldierPistolRunState}, {"runriflew", kSoldierRifleRunState},
                {"runrifles", kSoldierRifleRunState},   {"runriflee", kSoldierRifleRunState},
                {"runfastw", kSoldierFastRunState},     {"runfasts", kSoldierFastRunState},
                {"runfaste", kSoldierFastRunState}};
    for (const auto& run : runs) {
        SStateMotion m;
        m.state = run.state;
        m.name = run.name;
        rig.extraMotions.push_back(m);
    }
    return rig;
}

const std::vector<std::string>& soldierModelBases() {
    static const std::vector<std::string> bases = {
        "soldier",       "nazi_barrock", "argslave",   "argslaveshirt", "ggg_hazmat", "ggg_elite",   "ggg_jetpack",
        "ggg_officer",   "ss_soldier",   "ss_officer", "stalker",       "diseased",   "mutatelitev2"};
    return bases;
}

}  // namespace creaturerig
