#pragma once
#include <cstdint>

class CMotionList;

// Layered action graphs: a part of a body walks between numbered poses (states 0..63) along
// transition motions played over the body's main motion.
constexpr int32_t kMaxLayerActions = 64;
constexpr int32_t kMaxLayerStates = 64;
constexpr int32_t kLayerActionNameSize = 32;
// The cost of a route that does not exist.
constexpr float kNoLayerRoute = 1e30f;

// One transition motion between two states.
struct SLayerAction {
    int32_t from = 0;
    int32_t to = 0;
    char motionName[kLayerActionNameSize] = {};
    // 1 only from -> to, -1 only backward, 0 both ways; a non-zero value also scales the rate.
    int32_t direction = 0;
    int32_t motionIndex = -1;
    int32_t frameCount = 0;
    float duration = 0.0f;  // seconds
};

struct SLayerActionSet {
    int32_t count = 0;
    SLayerAction actions[kMaxLayerActions];
    // cost[a][b]: seconds from state a to state b along actions; complete only for states below count.
    float cost[kMaxLayerStates][kMaxLayerStates] = {};
};

// Fills the motion fields of every action from the skeleton's motions (a missing one is fatal)
// and the route costs. Called once after the last action is added.
void buildLayerActionCosts(SLayerActionSet& set, CMotionList& skeleton);

// Walks a set one action at a time toward a target state.
struct SLayerActionControl {
    const SLayerActionSet* set = nullptr;  // not owned
    int32_t index = 0;                     // the current action
    float t = 0.0f;                        // 0 at the action's from, 1 at its to
    // Replaces the current action's duration when above 0.
    float durationOverride = -1.0f;

    // Picks the action to take next toward the target; left as it is between states, at the
    // target, or when the target cannot be reached.
    void chooseNextAction(int32_t target);
    // Moves along the current action by *frameTime; returns the state reached, -1 while still
    // between states. *frameTime keeps what is left after reaching a state, else 0.
    int32_t advance(float* frameTime, int32_t target);
};

// How much of a state shows now: t at the current action's to, plus 1 - t at its from.
float layerStateWeight(const SLayerActionControl& control, int32_t state);
