// The heroine's game motions and the transitions between them.
#include "tools/heroine/heroinemotions.h"

#include "tools/heroine/heroinepose.h"
#include "tools/heroine/heroinestates.h"

#include <cstdint>
#include <string>
#include <vector>

namespace heroinegame {
namespace {

// Shared by every motion, so frame counts in the tables are thirtieths of a second: 45 frames last
// 1.5 seconds.
constexpr float kFrameRate = 30.0f;

skeletonwriter::STransitionDesc transition(const int32_t state, const int32_t command, const int32_t targetMotion,
                                           const float targetFrame, const float duration, const int32_t adopt) {
    skeletonwriter::STransitionDesc t;
    t.state = state;
    t.command = command;
    t.targetMotion = targetMotion;
    t.targetFrame = targetFrame;
    t.duration = duration;
    t.adoptState = adopt;
    return t;
}

// The way from a motion into another state's motion (motion i shows state i).
std::vector<skeletonwriter::STransitionDesc> transitionsOf(const int32_t from, const ETransitions policy) {
    std::vector<skeletonwriter::STransitionDesc> table;
    // An empty table leaves the motion's end transition as its only way out.
    if (policy == ETransitions::closed) {
        return table;
    }
    for (int32_t to = 0; to < kStateCount; ++to) {
        if (to == from) {
            continue;
        }
        // Policies without a case below, such as tween, keep this value and blend into every other
        // state at once.
        bool now = true;
        switch (policy) {
        case ETransitions::atEnd:
            now = isUrgentState(to);
            break;
        case ETransitions::atEndStrike:
            // State 80 may cut in as well as the urgent states; the harpoon policy does the same
            // for 60, 61 and 76.
            now = isUrgentState(to) || to == 80;
            break;
        case ETransitions::atEndHarpoon:
            now = isUrgentState(to) || to == 60 || to == 61 || to == 76;
            break;
        case ETransitions::air:
            now = isAirState(to) || to == kStateDying;
            break;
        default:
            break;
        }
        if (now) {
            // The target decides the blend time: an urgent state gets the urgent time under
            // whichever policy let it in.
            const float duration = isUrgentState(to) ? kUrgentTweenSeconds : kTweenSeconds;
            table.push_back(transition(to, kCommandTween, to, 0.0f, duration, 0));
        } else {
            // The command waits for the motion's end, then starts the target at frame 0 with no
            // blend time.
            table.push_back(transition(to, kCommandAtEnd, to, 0.0f, 0.0f, 0));
        }
    }
    return table;
}

// Frame numbers run 0..frameCount-1; the end transition is taken at frameCount, so a loop blends
// its last frame into its first and a held motion rests on its last frame.
skeletonwriter::SMotionDesc motionHeader(const std::string& name, const int32_t state, const int32_t frames,
                                         const int32_t self, const bool cyclic) {
    skeletonwriter::SMotionDesc m;
    m.name = name;
    m.frameRate = kFrameRate;
    m.state = state;
    m.frameCount = frames;
    m.endFrame = frames;
    // A loop goes back to frame 0; a held motion of 40 frames keeps jumping to its own frame 39.
    m.endTransition = transition(state, kCommandJump, self, cyclic ? 0.0f : static_cast<float>(frames - 1), 0.0f, 0);
    return m;
}

}  // namespace

// Rows of the state table must stand in state order, because transitions use the state number as
// the motion index. The named motions come after them, so they cannot shift those indices.
void addGameMotions(skeletonwriter::SSkeletonDesc& skeleton) {
    skeleton.states.clear();
    skeleton.motions.clear();
    const std::vector<SStateRow>& states = stateTable();
    for (const SStateRow& r : states) {
        skeleton.states.push_back(r.stateName);
    }
    for (const SStateRow& r : states) {
        const bool cyclic = r.end == EMotionEnd::loop;
        skeletonwriter::SAnimationDesc a;
        a.motion = motionHeader(r.motionName, r.state, r.frames, r.state, cyclic);
        // Replaces the self-targeting end from motionHeader: the motion runs on into endState's
        // motion, and this is the one kind of transition built with adoptState set to 1.
        if (r.end == EMotionEnd::next) {
            a.motion.endTransition = transition(r.endState, kCommandJump, r.endState, 0.0f, 0.0f, 1);
        }
        a.motion.transitions = transitionsOf(r.state, r.transitions);
        a.motion.signals = r.signals;
        a.motion.phases = r.phases;
        // keyClip reads the frame count from a.motion, so the header has to be filled in before
        // this call.
        keyClip(a, skeleton, r.clip, r.phases, cyclic, r.root);
        skeleton.motions.push_back(std::move(a));
    }
    for (const SNamedMotionRow& r : namedMotionTable()) {
        // Taken before the push, the size is the index this motion is about to get, which its end
        // transition needs to point back at itself.
        const int32_t self = static_cast<int32_t>(skeleton.motions.size());
        skeletonwriter::SAnimationDesc a;
        a.motion = motionHeader(r.name, r.state, r.frames, self, r.cyclic);
        if (r.state == kStateRailSlide) {
            // Played as the slide's current motion: left like the slide.
            a.motion.transitions = transitionsOf(r.state, ETransitions::tween);
        }
        // Named motions have no phases and no root movement, so a clip asking for phase 0 or later
        // gets the last frame.
        keyClip(a, skeleton, r.clip, {}, r.cyclic, {});
        skeleton.motions.push_back(std::move(a));
    }
}

}  // namespace heroinegame
