#pragma once
#include "tools/heroine/heroinepose.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The heroine's motion table: one motion per motion state 0..123 (motion i shows state i), then
// the motions her code looks up by name. Each state row says how its motion ends and how it is
// left when another state is asked for; the signals are the motion events her code acts on.
namespace heroinegame {

constexpr int32_t kStateCount = 124;
constexpr int32_t kStateStand = 0;
constexpr int32_t kStateDying = 40;
constexpr int32_t kStateDead = 41;
constexpr int32_t kStateTakeOff = 42;
constexpr int32_t kStateJump = 43;
constexpr int32_t kStateRailSlide = 54;
constexpr int32_t kStateRun = 81;
constexpr int32_t kStateRunBigGun = 82;
constexpr int32_t kStateRunBack = 83;
constexpr int32_t kLocomotionFrames = 24;

// Transition commands of the motion records.
constexpr int32_t kCommandJump = 1;
constexpr int32_t kCommandAtEnd = 2;
constexpr int32_t kCommandTween = 6;
constexpr float kTweenSeconds = 0.15f;
constexpr float kUrgentTweenSeconds = 0.1f;

enum class EMotionEnd {
    loop,  // back to its own frame 0
    hold,  // stays on its last frame until another state is asked for
    next,  // goes on into the end state's motion, which becomes the state
};

enum class ETransitions {
    tween,        // to any state at once, blended over kTweenSeconds
    atEnd,        // plays to its end first, but for the urgent states
    atEndStrike,  // as atEnd; the strike recoil is urgent too
    atEndHarpoon, // as atEnd; the harpoon's pull, reel and pull-in (60, 61, 76) are urgent too
    air,          // at once to the air and landing states and to dying, otherwise at its end
    closed,       // no way out
};

struct SStateRow {
    int32_t state;
    std::string stateName;
    std::string motionName;
    int32_t frames;
    std::vector<int32_t> phases;
    EMotionEnd end;
    int32_t endState;  // for EMotionEnd::next
    ETransitions transitions;
    std::vector<std::pair<int32_t, int32_t>> signals;  // frame, event
    FClip clip;
    SRootMove root;
};

struct SNamedMotionRow {
    const char* name;
    int32_t frames;
    int32_t state;
    bool cyclic;
    FClip clip;
    // Where the heroine's code asks for it.
    const char* askedBy;
};

// Rows in state order, one per state.
const std::vector<SStateRow>& stateTable();
const std::vector<SNamedMotionRow>& namedMotionTable();

// States that interrupt a motion that otherwise plays to its end: hurt, dying, dead, falls.
bool isUrgentState(int32_t state);
// Jumps, landings, falls, air moves: entered at once from the air states.
bool isAirState(int32_t state);

}  // namespace heroinegame
