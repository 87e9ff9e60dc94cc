// The priest Thule's stand-in rig and his pulpit's model.
#include "tools/creatures/thulerig.h"

#include "tools/models/modelwriter.h"

namespace creaturerig {

// Builds a creature description in memory and, separately, a box model as file bytes. The
// description's lists refer to one another by number and name: pains return to state 0, dying
// passes to 21, and 21 holds, so a renumbered state must change in all of them. The model shares
// nothing with the rig and comes back as a path paired with its content.
SCreatureRigDesc thuleRig() {
    SCreatureRigDesc rig;
    rig.bones = {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Neck",
                 "Bip01 Head",   "Bip01 L Hand", "Bip01 R Hand"};
    rig.parts = {"torso1", "head2", "head", "larm", "rarm", "legs"};
    rig.stateCount = 22;
    rig.idleMotion = "stand";
    rig.boneOffsets = {{"Bip01 Spine", {0.0f, 3.0f, 0.0f}},    {"Bip01 Spine1", {0.0f, 3.8f, 0.0f}},
                       {"Bip01 Neck", {0.0f, 4.6f, 0.0f}},     {"Bip01 Head", {0.0f, 5.2f, 0.0f}},
                       {"Bip01 L Hand", {-1.2f, 3.5f, 0.8f}},  {"Bip01 R Hand", {1.2f, 3.5f, 0.8f}}};
    // Counts from 0 in the bones list above, so 4 is "Bip01 Head"; a bone inserted ahead of it
    // would move the jug to another joint.
    rig.jugBone = 4;
    rig.stateNames = {{20, "DIE"}, {21, "DEAD"}};

    SStateMotion reload;
    reload.state = 1;
    reload.name = "reload";
    reload.frames = kThuleReloadFrames;
    reload.events = {{kThuleChainEventFrame, 2}, {kThuleLoadEventFrame, 2050}};
    rig.motions.push_back(reload);
    for (int32_t pain = 14; pain <= 19; ++pain) {
        SStateMotion m;
        m.state = pain;
        m.frames = 10;
        m.endState = 0;
        m.adoptAtEnd = true;
        rig.motions.push_back(m);
    }
    SStateMotion dying;
    dying.state = 20;
    dying.name = "die";
    dying.frames = 15;
    dying.endState = 21;
    dying.adoptAtEnd = true;
    dying.locked = true;
    dying.leavesTo = {21};
    rig.motions.push_back(dying);
    SStateMotion dead;
    dead.state = 21;
    dead.name = "dead";
    dead.locked = true;
    rig.motions.push_back(dead);
    return rig;
}

std::pair<std::string, std::string> thulePulpitFile(const std::string& texture) {
    // The unit box stretched to 3 x 2.5 x 3 and set on the ground.
    modelwriter::SMeshDesc box = modelwriter::boxMesh(1.0f, texture);
    for (auto& frame : box.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            v.x *= 1.5f;
            // The shift comes before the scaling to keep the base on the ground: y = -1 gives 0
            // and y = 1 gives 2.5.
            v.y = (v.y + 1.0f) * 1.25f;
            v.z *= 1.5f;
        }
    }
    modelwriter::SModelDesc model;
    model.parts.push_back({"pulpit", 1, box});
    // Copied after the stretching loop, so the hull has the drawn box's final corners.
    modelwriter::SMeshDesc hull = box;
    hull.isCollision = 1;
    model.parts.push_back({"pulpit_collision", 0, hull});
    return {"models/ThulePulpit.smb", modelwriter::smbBinary(model)};
}

}  // namespace creaturerig
