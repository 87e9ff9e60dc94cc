#pragma once
#include "tools/deformable/deformablewriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Stand-in rigs of the creature classes, made from a class's own bone and part name tables: the
// root "Bip01" with every named bone under it, a small box per part on those bones, and a state
// list 0..stateCount-1 with one short motion per state. From any motion a desired state starts
// that state's motion at once, except from the locked ones (dying and dead).
namespace creaturerig {

// A bone's place (its translation from its parent) at a frame of a motion.
struct SBoneKey {
    std::string bone;
    int32_t frame = 0;
    std::array<float, 3> at = {0.0f, 0.0f, 0.0f};
};

// How one state's motion differs from the plain looping one.
struct SStateMotion {
    int32_t state = 0;
    // Empty: "state<NN>" (state 0 takes the rig's idle name).
    std::string name;
    int32_t frames = 10;
    // The root moves this far along z over the motion.
    float stride = 0.0f;
    // The root's place along z at frames, instead of the even stride: a lunge that steps in during
    // a strike's wind-up and stays there.
    std::vector<std::pair<int32_t, float>> rootKeys;
    // Events (frame, code) the motion raises.
    std::vector<std::pair<int32_t, int32_t>> events;
    // Phase frames: the strikes read the normalised frame between them.
    std::vector<int32_t> phases;
    // The state whose motion follows at the end; -1 loops.
    int32_t endState = -1;
    // The motion that follows at the end also becomes the desired state.
    bool adoptAtEnd = false;
    // The frame the motion that follows starts at: a motion that loops from its last frame but one
    // holds the pose it ends in.
    float endTargetFrame = 0.0f;
    // No desired state leaves this motion, but for the states listed here.
    bool locked = false;
    std::vector<int32_t> leavesTo;
    // States a request for which waits for this motion's end: a strike that plays out its swing.
    std::vector<int32_t> waitsForEnd;
    // Keys of the bones that move; the other bones stay at their parents' origins.
    std::vector<SBoneKey> boneKeys;
    // Turns of bones about the model's x axis (radians; +y toward +z) at frames, for the game looks'
    // limbs.
    std::vector<std::pair<std::string, std::pair<int32_t, float>>> boneTurns;
};

struct SCreatureRigDesc {
    std::vector<std::string> bones;
    std::vector<std::string> parts;
    int32_t stateCount = 1;
    std::string idleMotion = "stand";
    std::vector<SStateMotion> motions;
    // Left out by name, to make models that lack one.
    std::vector<std::string> withoutBones;
    std::vector<std::string> withoutParts;
    // Bones placed elsewhere than the default stack above the root: name and offset from the root.
    std::vector<std::pair<std::string, std::array<float, 3>>> boneOffsets;
    // A ".jug" file with one joint on this bone (index in bones); -1 none.
    int32_t jugBone = -1;
    // Whether every motion that is not locked carries a transition to every state. Without them
    // (rigs of many states, where the table grows with the square of the count) motions are only
    // jumped to.
    bool transitionsToEveryState = true;
    // Further motions after the one per state, by name: motion stateCount + i is extraMotions[i].
    // Their state is the one given; their root stays put.
    std::vector<SStateMotion> extraMotions;
    // State names other than "STATE<NN>" (a "DIE..." or "DEAD..." name gives the death state).
    std::map<int32_t, std::string> stateNames;
    // The game look the model is built with (creaturelook.h); empty: the test boxes.
    std::string look;
};

// The root stepped this far ahead over the motion's first strike window (its first two phase frames)
// and kept there to the end, so that the strike lands from further off.
void addLunge(SStateMotion& motion, float distance);

// The bone index of a class bone in the rig (the root is 0).
int32_t rigBoneIndex(const SCreatureRigDesc& rig, const std::string& bone);

skeletonwriter::SSkeletonDesc creatureSkeleton(const SCreatureRigDesc& rig);
deformablewriter::SDeformableDesc creatureModel(const SCreatureRigDesc& rig, const std::string& skeletonName);

// "data/<skeleton>.skb", "models/<base>.bfm" (its skeleton "<skeleton>.skl") and, with a jug bone,
// "models/<base>.jug". The skeleton takes the model's base name unless one is given, so that
// models of one rig may share it.
std::vector<std::pair<std::string, std::string>> creatureFiles(const std::string& base, const SCreatureRigDesc& rig,
                                                               const std::string& skeletonBase = "");

}  // namespace creaturerig
