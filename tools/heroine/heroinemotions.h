#pragma once
#include "tools/skeleton/skeletonwriter.h"

// The heroine's motions: one per motion state (the dying and dead states named "DIE" and
// "DEAD", the relaxed stand "STAND"), the named motions her code looks up, with the signals,
// phases and transitions her rules need, keyframed by code.
namespace heroinegame {

// Replaces the skeleton's states and motions with hers; the bones must carry her bone names.
void addGameMotions(skeletonwriter::SSkeletonDesc& skeleton);

// How she moves over the ground. Walking and running (states 81, 82, 83) are driven by the stick,
// not by the motions' root tracks: at stick deflection d (0..1) she covers
// ((1 - d) x 1.8 + 28 d) x 1.1 x 0.9 units a second, and the run cycle plays faster with d so its
// footsteps keep pace.
constexpr float stickSpeed(const float deflection) {
    return ((1.0f - deflection) * 1.8f + 28.0f * deflection) * 1.1f * 0.9f;
}
constexpr float kRunSpeed = stickSpeed(1.0f);
constexpr float kWalkSpeed = stickSpeed(0.5f);
// Moves whose motions carry her by their root track (units, in her own frame): the landing rolls
// forward and back, and the hurt reactions away from the blow.
constexpr float kLandingRollDistance = 5.0f;
constexpr float kKnockDownDistance = 3.0f;
constexpr float kStaggerDistance = 1.5f;
constexpr float kFlinchDistance = 0.4f;

}  // namespace heroinegame
