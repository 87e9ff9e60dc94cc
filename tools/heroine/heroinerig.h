#pragma once
#include "tools/deformable/deformablewriter.h"
#include "tools/physics/jugwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The heroes' rig: a biped skeleton with every bone the heroine's code names (body, both arm
// chains to the blade tips, each hero type's blade bones), padded with spare bones so that the
// attach points' fixed bone numbers exist; a model with the heroine's and the mentor's parts and
// "chest-open"; the motions "stand", "jump", "phonemes", the 18 attacks, the four locomotion
// blends and the 28 gun-pose transitions; and a small bone simulation.
namespace heroinerig {

struct SHeroRigOptions {
    // "Bip01 Jaw", the breasts, the heroine's blade bones (L/R Blade03, Blade04) and the mentor's
    // ("Bip01 L BladeM", "Bip01 R BladeM01"); the butcheress's blade bones are always there.
    bool optionalBones = true;
    bool jump = true;
    // "jump" becomes motion 0.
    bool jumpFirst = false;
    // Spare bones are added up to this count; a smaller count adds none.
    int32_t boneCount = 80;
    // Motions left out by name.
    std::vector<std::string> withoutMotions;
    // Bones left out by name; their children hang from the root instead.
    std::vector<std::string> withoutBones;
    // The model's texture: a cached name, or an image file in "art".
    std::string texture = "white";
    // Events (frame, number) the "stand" motion carries.
    std::vector<std::pair<int32_t, int32_t>> standEvents;
    // The heroine's motion states 0..kStateCount-1 ("STATE_000" ...): one motion "state_NNN" per
    // state (state 43 is "jump"), each kStateFrames frames at 30 a second with phases at 10, 20
    // and 30 (so the normalized frame is the frame / 10), looping; "stand", "jump" and every state
    // motion jump straight to any state's motion at frame 0.
    bool stateMachine = false;
    // State-machine states whose motions offer no way out (the dying and dead motions of the real
    // data): a request from them goes nowhere.
    std::vector<int32_t> closedStates;
};

// The heroine's motions' frame counts.
constexpr int32_t kAttackFrames = 24;
constexpr int32_t kJumpFrames = 20;
constexpr int32_t kTransitionFrames = 10;
constexpr int32_t kStateCount = 124;
constexpr int32_t kStateFrames = 40;
constexpr int32_t kStateJump = 43;

skeletonwriter::SSkeletonDesc heroSkeleton(const SHeroRigOptions& options = {});
deformablewriter::SDeformableDesc heroModel(const std::string& skeletonName, const SHeroRigOptions& options = {});
// One joint hung from the head and one collide bone round the upper spine.
jugwriter::SJugDesc heroJug(const skeletonwriter::SSkeletonDesc& skeleton);

// The files of one hero by path below the game folder: "data/<base>.skb", "models/<base>.bfm"
// and "models/<base>.jug".
std::vector<std::pair<std::string, std::string>> heroFiles(const std::string& base,
                                                           const SHeroRigOptions& options = {});
// The same for "kessa", "mentor" and "butcheress".
std::vector<std::pair<std::string, std::string>> allHeroFiles(const SHeroRigOptions& options = {});

// The index of a bone of the skeleton, -1 when it has none.
int32_t boneIndex(const skeletonwriter::SSkeletonDesc& skeleton, const std::string& name);

}  // namespace heroinerig
