#pragma once
#include "tools/creatures/creaturerig.h"

#include <string>
#include <utility>
#include <vector>

// The vampires' stand-in rigs: every bone of the class, every part of the vampette and vampire
// ("vampette", "vamp") or the boss's 67 ("hedrox"), states 0..108 with "stand1" as state 0, a walk
// (23) raising the foot events 11008 and 11009, a leap (41) raising the launch 11006, a heal (100)
// raising 11007 and a motion raising 11010, and "<kind>.jug" on the head.
namespace creaturerig {

constexpr int32_t kVampireStateCount = 109;
constexpr int32_t kVampireWalkState = 23;
constexpr int32_t kVampireLeapState = 41;
constexpr int32_t kVampireHealState = 100;
constexpr int32_t kVampireSolveState = 42;
// Frames of the walk's foot events and of the leap's launch.
constexpr int32_t kVampireLeftFootFrame = 2;
constexpr int32_t kVampireRightFootFrame = 7;
constexpr int32_t kVampireLaunchFrame = 5;
constexpr int32_t kVampireHealFrame = 5;
// Idle variants 1 and 2, the dormant pose 22, walks 23..30 and runs 31..38 by stick direction, the leap cry 51 and the
// attacks 85..93, all of kVampireAttackFrames frames; an attack's phases lie every
// kVampireAttackPhaseStep frames, so that at frame k * step its normalized frame is exactly k.
constexpr int32_t kVampireRunState = 31;
constexpr int32_t kVampireAttackFrames = 10;
constexpr int32_t kVampireAttackPhaseStep = 2;
constexpr int32_t kVampireAttackPhaseCount = 4;
// The blood-storm death: 20 frames, normalized frame = frame / 4.
constexpr int32_t kVampireBloodStormState = 57;
constexpr int32_t kVampireBloodStormFrames = 20;

// Kind 1 vampette, 2 vampire, 3 boss.
SCreatureRigDesc vampireRig(int32_t kind);

// The model files of the kind: "models/<vampette|vamp|hedrox>.bfm", their skeleton and the
// kind's ".jug" ("vampette.jug", "vampire.jug", "hedrox.jug").
std::vector<std::pair<std::string, std::string>> vampireFiles(int32_t kind);

}  // namespace creaturerig
