// Layer actions: the transition costs between a layer's states and stepping toward the wanted one.
#include "core/characters/layerAction.h"

#include "core/anim/motion.h"
#include "core/characters/character.h"
#include "support/fatal.h"

#include <algorithm>
#include <cstdio>

namespace {

// A choice costing this much or more is no route at all.
constexpr float kNoChoice = 999.0f;
// Closer than this to an end of an action the control rests in that end's state.
constexpr float kRestEpsilon = 0.00001f;
// Route costs in advance that differ by no more than this many seconds count as equal.
constexpr float kTieEpsilon = 0.0001f;

bool isLayerState(const int32_t state) {
    return state >= 0 && state < kMaxLayerStates;
}

// The actions a set really has: a count past the array never reaches beyond it.
int32_t actionCount(const SLayerActionSet* const set) {
    return set == nullptr ? 0 : std::clamp(set->count, 0, kMaxLayerActions);
}

// t within 0..1; a t that is not a number counts as 0.
float clampedPosition(const float t) {
    return t > 1.0f ? 1.0f : (t >= 0.0f ? t : 0.0f);
}

}  // namespace

int32_t CCharacter::addLayerAction(SLayerActionSet& set, const int32_t from, const int32_t to,
                                   const char* const motionName, const int32_t direction) {
    // The count is also the next free slot, so it must be 0 to 63 before it is used as an index.
    if (set.count < 0 || set.count >= kMaxLayerActions) {
        FATAL_ERROR("CCharacter::addLayerAction - too many");
    }
    if (!isLayerState(from) || !isLayerState(to)) {
        FATAL_ERROR("CCharacter::addLayerAction - invalid state %d -> %d", from, to);
    }
    SLayerAction& action = set.actions[set.count];
    // Clears whatever the slot held; motionIndex stays -1 and duration 0 until
    // buildLayerActionCosts fills them.
    action = SLayerAction{};
    action.from = from;
    action.to = to;
    // A name longer than 31 characters is cut to fit and still ends in a zero, and the cut name is
    // the one looked up later.
    std::snprintf(action.motionName, sizeof action.motionName, "%s", motionName);
    action.direction = direction;
    return set.count++;
}

void buildLayerActionCosts(SLayerActionSet& set, CMotionList& skeleton) {
    const int32_t count = set.count;
    if (count < 0 || count > kMaxLayerActions) {
        FATAL_ERROR("buildLayerActionCosts - invalid action count %d", count);
    }
    // Starting every pair at "no route" makes a second call forget the routes of the first.
    std::fill(&set.cost[0][0], &set.cost[0][0] + kMaxLayerStates * kMaxLayerStates, kNoLayerRoute);
    for (int32_t a = 0; a < count; ++a) {
        SLayerAction& action = set.actions[a];
        if (!isLayerState(action.from) || !isLayerState(action.to)) {
            FATAL_ERROR("buildLayerActionCosts - invalid state %d -> %d", action.from, action.to);
        }
        action.motionIndex = skeleton.findMotion(action.motionName, 1);
        const SMotion* const motion = skeleton.motion(action.motionIndex);
        action.frameCount = motion->frameCount;
        // Frames over frames per second: 30 frames at 15 per second last 2 seconds.
        action.duration = static_cast<float>(motion->frameCount) / motion->frameRate;
        // A direction of 0 passes both this test and the next, so a two-way action costs the same
        // either way.
        if (action.direction >= 0) {
            set.cost[action.from][action.to] = action.duration;
        }
        if (action.direction <= 0) {
            set.cost[action.to][action.from] = action.duration;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        set.cost[i][i] = 0.0f;
    }
    // Row outermost, the intermediate state in the middle: the routes the choices rely on.
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t j = 0; j < count; ++j) {
                // Two missing routes add up to 2e30, far inside a float's range and not below
                // 1e30, so a missing route never looks like a shortcut.
                const float viaI = set.cost[k][i] + set.cost[i][j];
                if (viaI < set.cost[k][j]) {
                    set.cost[k][j] = viaI;
                }
            }
        }
    }
}

void SLayerActionControl::chooseNextAction(const int32_t target) {
    const int32_t count = actionCount(set);
    // A null set has an action count of 0, so this check also stops the set from being
    // dereferenced when there is none.
    if (index < 0 || index >= count) {
        FATAL_ERROR("SLayerActionControl::chooseNextAction - invalid index");
    }
    if (!isLayerState(target)) {
        FATAL_ERROR("SLayerActionControl::chooseNextAction - invalid state %d", target);
    }
    const SLayerAction& current = set->actions[index];
    int32_t state = -1;
    // Only an end where the current action can finish counts as rest. A forward-only action at t 0
    // has still to be played, so state stays -1 and the choice is left alone.
    if (t < kRestEpsilon && current.direction <= 0) {
        state = current.from;
    } else if (t > 1.0f - kRestEpsilon && current.direction >= 0) {
        state = current.to;
    }
    if (state < 0 || state == target) {
        return;
    }
    // A route of kNoLayerRoute can't get below this, so with no way to the target index and t keep
    // their values.
    float best = kNoChoice;
    for (int32_t i = 0; i < count; ++i) {
        const SLayerAction& action = set->actions[i];
        if (action.direction >= 0 && action.from == state) {
            // Cost of taking this action now plus the best route onward. An action of 0.5 s with
            // 1.0 s to go totals 1.5 and beats one totalling 2.0; on equal totals the earlier
            // action stays.
            const float c = action.duration + set->cost[action.to][target];
            if (c < best) {
                best = c;
                index = i;
                t = 0.0f;
            }
        } else if (action.direction <= 0 && action.to == state) {
            const float c = action.duration + set->cost[action.from][target];
            if (c < best) {
                best = c;
                index = i;
                // Played backwards, the action starts at its to end, where t is 1.
                t = 1.0f;
            }
        }
    }
}

int32_t SLayerActionControl::advance(float* const frameTime, const int32_t target) {
    if (index < 0 || index >= actionCount(set)) {
        FATAL_ERROR("SLayerActionControl::advance - invalid index");
    }
    if (!isLayerState(target)) {
        FATAL_ERROR("SLayerActionControl::advance - invalid state %d", target);
    }
    const SLayerAction& action = set->actions[index];
    const float duration = durationOverride > 0.0f ? durationOverride : action.duration;
    t = clampedPosition(t);
    // Time never runs backwards along an action.
    float dt = *frameTime >= 0.0f ? *frameTime : 0.0f;

    int32_t direction = action.direction;
    // A two-way action heads for the end with the cheaper whole trip. With t 0.25, duration 2,
    // fromCost 0 and toCost 2, going back costs 0.5 and going on 3.5, so it turns back, even in
    // the middle of the action.
    if (direction == 0) {
        const float fromCost = set->cost[action.from][target];
        const float toCost = set->cost[action.to][target];
        const float viaFrom = fromCost + t * duration;
        const float viaTo = toCost + (1.0f - t) * duration;
        if (viaFrom + kTieEpsilon < viaTo) {
            direction = -1;
        } else if (viaTo + kTieEpsilon < viaFrom) {
            direction = 1;
        } else {
            // On a tie the end nearer the target wins, and equal costs go forward. With t 0.25,
            // duration 2, fromCost 1 and toCost 0 both trips cost 1.5, and it goes on to the to
            // end.
            direction = fromCost < toCost ? -1 : 1;
        }
    }
    const float remaining = direction > 0 ? (1.0f - t) * duration : t * duration;
    // Equality counts as arriving, so an action already at its end, or one of no length, returns
    // its state at once. With 0.5 s given and 0.2 s remaining, 0.3 s is handed back.
    if (dt >= remaining) {
        *frameTime = dt - remaining;
        if (direction > 0) {
            t = 1.0f;
            return action.to;
        }
        t = 0.0f;
        return action.from;
    }
    // Only reached with time left on the action, so the duration is above 0.
    t = clampedPosition(t + static_cast<float>(direction) * dt / duration);
    *frameTime = 0.0f;
    return -1;
}

float layerStateWeight(const SLayerActionControl& control, const int32_t state) {
    if (control.index < 0 || control.index >= actionCount(control.set)) {
        return 0.0f;
    }
    const SLayerAction& action = control.set->actions[control.index];
    float weight = 0.0f;
    if (action.to == state) {
        weight += control.t;
    }
    // Not an else: an action from a state to itself adds both shares and weighs 1.
    if (action.from == state) {
        weight += 1.0f - control.t;
    }
    return weight;
}
