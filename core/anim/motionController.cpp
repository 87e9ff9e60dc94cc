// The motion controller: advancing motions, transitions and tweens toward the desired state.
#include "core/anim/motionController.h"

#include "core/actors/actor.h"
#include "core/actors/event.h"
#include "core/game/dfont.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/SWorkVertex.h"
#include "engine/texture.h"
#include "support/CInStream.h"
#include "support/COutStream.h"
#include "support/fatal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Plays a current motion, plus a previous one while a tween runs, and steers them toward a desired
// state. On each pass advance() lets checkDesiredState() switch motion first, then plays either
// advanceComplex() or both sides of the tween, whose weight falls from 1 to 0. A signal ends the
// call early, and the unused time goes back through the caller's pointer. The base
// addMotionDelta() and beginTween() do nothing, and the base findPatchToFrame() is fatal, so a
// derived class must supply it wherever a target frame of -1 is used. A motion list must be bound
// before anything plays, and a waiting transition points into that list's tables.
int32_t motionDebugFlag = 0;

namespace {

// Less time than this plays nothing.
constexpr float kMinAdvanceTime = 0.00001f;
// Bounds one call when transitions follow each other without time passing.
constexpr int32_t kMaxAdvancePasses = 5;
// Play stops this far past a signal frame, so the next call starts beyond it.
constexpr float kSignalOvershoot = 0.001f;
// An end this close to the final frame counts as reached, so rounding cannot leave a sliver of
// motion for another pass.
constexpr float kEndFrameMargin = 0.0001f;
// Repeated subtraction seldom lands on exactly 0, so a weight below this ends the tween.
constexpr float kTweenEndWeight = 0.0001f;
// Compared exactly with target frames, so it must stay a value that a float holds without
// rounding.
constexpr float kPatchFrame = -1.0f;

// Relies on the four tween commands being consecutive, 3 to 6; a new command placed between them
// would count as a tween.
bool isTween(const int32_t command) {
    return command >= kMotionTweenPoseToPose && command <= kMotionTweenMotionToMotion;
}

// Pulls end back to just past the signal frames in [start, end]; the number of the last pair
// that did so, 0 when none.
int32_t pullBackToSignal(const SMotion& m, const float start, float& end) {
    // Each hit lowers the limit for the rest, so the earliest frame wins in any table order. From
    // 2 to 10 with signals at 8 and 5, end becomes 8.001 and then 5.001. Of two signals on one
    // frame the later entry is returned.
    int32_t signal = 0;
    const int32_t count = std::min(m.signalCount, kMaxMotionSignals);
    for (int32_t i = 0; i < count; ++i) {
        const float frame = static_cast<float>(m.signals[i].frame);
        // The allowance also catches a signal just ahead of end: with end at 9.9995 and a signal
        // on 10, end moves forward to 10.001. A caller can therefore get back slightly more than
        // it asked for.
        if (frame < start || frame > end + kSignalOvershoot) {
            continue;
        }
        signal = m.signals[i].signal;
        end = frame + kSignalOvershoot;
    }
    return signal;
}

}  // namespace

// A desired state of -1 means none is wanted, and a negative tween weight means no tween is
// running.
CMotionController::CMotionController()
    : motionList(nullptr),
      curMotion(0),
      curFrameNumber(0.0f),
      tweenType(0),
      tweenRate(0.0f),
      tweenWeight(-1.0f),
      prevMotion(0),
      prevFrameNumber(0.0f),
      desiredState(-1),
      pendingTransition(nullptr),
      motionName{} {
    CMotionController::cancelTween();
}

CMotionController::~CMotionController() = default;

int32_t CMotionController::findPatchToFrame(int32_t, float, int32_t) {
    FATAL_ERROR("CMotionController::findPatchToFrame should never be called for this base class!");
}

// The negative weight is what advance() tests to choose plain playback. The previous motion's
// fields keep old values that mean nothing until the next tween.
void CMotionController::cancelTween() {
    tweenWeight = -1.0f;
    tweenType = 0;
}

// Hook for derived classes, given the motion, the start and end frames of the stretch just played,
// and its weight.
void CMotionController::addMotionDelta(int32_t, float, float, float) {}

// Runs before startTransition() changes any member, so an override still sees the motion being
// left.
void CMotionController::beginTween(const SMotionTransition*) {}

SMotion& CMotionController::motionAt(const int32_t index) const {
    return *motionList->motion(index);
}

const char* CMotionController::stateName(const int32_t state) const {
    // Both limits matter: stateCount bounds the names in use and kMaxMotionStates the table
    // itself.
    if (state < 0 || state >= motionList->stateCount || state >= kMaxMotionStates) {
        return "";
    }
    return motionList->stateNames[state];
}

// Call this before overwriting the current motion, because a patched frame is chosen from the
// motion and frame being left.
float CMotionController::resolveTargetFrame(const SMotionTransition& transition, const int32_t fromMotion,
                                            const float fromFrame) {
    if (transition.targetFrame == kPatchFrame) {
        return static_cast<float>(findPatchToFrame(fromMotion, fromFrame, transition.targetMotion));
    }
    return transition.targetFrame;
}

// Takes the state of the motion now current, so it must run after curMotion has been set to the
// target.
void CMotionController::adoptCurrentState(const SMotionTransition& transition) {
    if (transition.adoptState != 0) {
        desiredState = motionAt(curMotion).state;
    }
}

// The bound list and any name still waiting to be resolved are kept.
void CMotionController::reset() {
    curMotion = 0;
    curFrameNumber = 0.0f;
    pendingTransition = nullptr;
    desiredState = -1;
    cancelTween();
}

void CMotionController::setMotionList(CMotionList* const list) {
    // A pending transition points into the old list's tables.
    if (list != motionList) {
        pendingTransition = nullptr;
    }
    motionList = list;
    // A name left by load() or unbindMotionList() is looked up once and then forgotten. If the
    // list lacks it, the -1 is raised to 0 and the first motion plays. Without a waiting name, the
    // old index is applied to the new list as it is.
    if (list != nullptr && motionName[0] != '\0') {
        curMotion = std::max(list->findMotion(motionName, 0), 0);
        motionName[0] = '\0';
    }
}

void CMotionController::unbindMotionList() {
    if (motionList == nullptr) {
        return;
    }
    // A name still waiting from load() is kept, since curMotion may be -1 at that point and would
    // not name a motion.
    if (motionName[0] == '\0') {
        std::snprintf(motionName, sizeof motionName, "%s", getCurrentMotion()->name);
    }
    motionList = nullptr;
    // The list may be released once unbound.
    pendingTransition = nullptr;
}

CMotionList* CMotionController::getMotionList() const {
    return motionList;
}

SMotion* CMotionController::getCurrentMotion() const {
    return motionList->motion(curMotion);
}

const char* CMotionController::getCurrentStateName() const {
    return stateName(getCurrentMotion()->state);
}

// Returns the signal that stopped play, with the unplayed seconds left in *time, so the caller can
// call again to continue. A return of 0 means the time is used up; whatever remains after the last
// pass is dropped.
int32_t CMotionController::advance(float* const time) {
    float dt = *time;
    if (dt <= kMinAdvanceTime) {
        *time = 0.0f;
        return 0;
    }
    for (int32_t pass = 0; pass < kMaxAdvancePasses && dt > kMinAdvanceTime; ++pass) {
        // A 1 means a jump or a tween start took no time, so the next pass begins from the new
        // motion with dt unchanged. Such passes still count toward the limit.
        if (checkDesiredState() == 1) {
            continue;
        }
        float step = dt;
        int32_t signal = 0;
        if (tweenWeight < 0.0f) {
            SMotionTransition t{};
            signal = advanceComplex(curMotion, curFrameNumber, &step, &t);
            // Ordinary playback arrives here too: advanceComplex() reports it as a jump to the
            // same motion at a later frame.
            if (t.command == kMotionJump || t.command == kMotionAtEnd) {
                curMotion = t.targetMotion;
                curFrameNumber = t.targetFrame;
                adoptCurrentState(t);
            } else if (isTween(t.command)) {
                startTransition(&t);
            } else {
                FATAL_ERROR("Invalid transition command returned by CMotionControler::advanceComplex: %d", t.command);
            }
        } else {
            // The weight divided by the rate is the tween's remaining time. A half-second tween
            // has rate 2; after 0.2 seconds the weight is 0.6 and 0.3 seconds are left. Time
            // beyond that goes to the next pass as plain playback.
            const float remaining = std::max(tweenWeight / tweenRate, 0.0f);
            step = std::min(step, remaining);
            if (step > 0.0f) {
                switch (tweenType) {
                    case kMotionTweenPoseToPose:
                        // Both poses are frozen, so only the weight changes.
                        break;
                    case kMotionTweenPoseToMotion:
                        clampTweenStep(curMotion, curFrameNumber, &step);
                        signal = advanceTweenMotion(&curMotion, &curFrameNumber, step, tweenWeight);
                        break;
                    case kMotionTweenMotionToPose:
                        clampTweenStep(prevMotion, prevFrameNumber, &step);
                        signal = advanceTweenMotion(&prevMotion, &prevFrameNumber, step, 1.0f - tweenWeight);
                        break;
                    case kMotionTweenMotionToMotion: {
                        // Clamping against both sides leaves the shorter step, so the two motions
                        // and the weight all cover the same stretch of time.
                        clampTweenStep(curMotion, curFrameNumber, &step);
                        clampTweenStep(prevMotion, prevFrameNumber, &step);
                        signal = advanceTweenMotion(&curMotion, &curFrameNumber, step, tweenWeight);
                        const int32_t prevSignal =
                            advanceTweenMotion(&prevMotion, &prevFrameNumber, step, 1.0f - tweenWeight);
                        // If both sides pass a signal in one step, the current motion's is the one
                        // reported.
                        if (signal == 0) {
                            signal = prevSignal;
                        }
                        break;
                    }
                    default:
                        FATAL_ERROR("CMotionController::advance: Tweening active but invalid tweenType: %d", tweenType);
                }
            }
            tweenWeight -= step * tweenRate;
            if (tweenWeight < kTweenEndWeight) {
                cancelTween();
            }
        }
        // The step may have been shortened by a signal, a motion's end or the tween's end, so only
        // the time really played is taken off.
        dt -= step;
        // The waiting transition has done its work once its target is playing.
        if (pendingTransition != nullptr && pendingTransition->targetMotion == curMotion) {
            pendingTransition = nullptr;
        }
        // Motion, frame and tween weight are already stored when the command runs; signal 3 runs
        // "signal3".
        if (signal != 0) {
            char command[32];
            std::snprintf(command, sizeof command, "signal%d", signal);
            gEventList->runCommands(command);
            *time = dt;
            return signal;
        }
    }
    *time = 0.0f;
    return 0;
}

// Returns 1 when the motion changed or a transition was started, 0 when the current motion should
// simply go on playing. With no matching transition nothing happens, and the state is tried again
// on the next pass.
int32_t CMotionController::checkDesiredState() {
    const SMotion& current = motionAt(curMotion);
    if (desiredState < 0 || desiredState == current.state) {
        pendingTransition = nullptr;
        return 0;
    }
    // The way to this state is already chosen and waits for the motion's end, so the table is not
    // searched again.
    if (pendingTransition != nullptr && pendingTransition->state == desiredState) {
        return 0;
    }
    SMotionTransition* found = nullptr;
    // The first entry for the state is used, so table order decides between duplicates.
    for (int32_t i = 0; i < current.transitionCount; ++i) {
        if (current.transitions[i].state == desiredState) {
            found = &current.transitions[i];
            break;
        }
    }
    if (found == nullptr || found == pendingTransition) {
        return 0;
    }
    pendingTransition = nullptr;
    const SMotionTransition& t = *found;
    if (t.command == kMotionJump) {
        cancelTween();
        // Resolved while curMotion and curFrameNumber still describe the motion being left.
        const float frame = resolveTargetFrame(t, curMotion, curFrameNumber);
        curFrameNumber = frame;
        curMotion = t.targetMotion;
        cancelTween();
        adoptCurrentState(t);
        return 1;
    }
    // Only remembered here; advanceComplex() redirects the motion's end to this target. Returning
    // 0 lets the current motion play on until then.
    if (t.command == kMotionAtEnd) {
        cancelTween();
        pendingTransition = found;
        return 0;
    }
    if (isTween(t.command)) {
        startTransition(found);
        return 1;
    }
    return 0;
}

// Any negative index drops the wish for a state, and the next checkDesiredState() then discards a
// waiting transition. A valid one is acted on at once, so the motion may have changed by the time
// this returns.
int32_t CMotionController::setDesiredState(const int32_t state) {
    if (state < 0) {
        desiredState = -1;
        return 0;
    }
    if (state >= motionList->stateCount) {
        FATAL_ERROR("CMotionController::setDesiredState - invalid state index %d, state count : %d", state,
                    motionList->stateCount);
    }
    desiredState = state;
    return checkDesiredState();
}

int32_t CMotionController::setDesiredStateByName(const char* const name) {
    // A missing name is fatal here; otherwise findState()'s -1 would be taken as a request for no
    // state.
    return setDesiredState(motionList->findState(name, 1));
}

// Switches at once without a tween. The desired state is untouched, so the next advance() may lead
// away from this motion again.
void CMotionController::setMotion(const int32_t motion, float frame) {
    if (frame == kPatchFrame) {
        frame = static_cast<float>(findPatchToFrame(curMotion, curFrameNumber, motion));
    }
    pendingTransition = nullptr;
    curFrameNumber = frame;
    curMotion = motion;
    cancelTween();
}

void CMotionController::setMotionByName(const char* const name, const float frame) {
    setMotion(motionList->findMotion(name, 1), frame);
}

void CMotionController::startTransition(const SMotionTransition* const transition) {
    // A copy: the transition may be a character's record that the virtual calls below change.
    const SMotionTransition t = *transition;
    const float frame = resolveTargetFrame(t, curMotion, curFrameNumber);
    // A tween needs a rate that ends it: a duration too short to invert, or an endless one,
    // switches at once.
    const float rate = t.duration > 0.0f ? 1.0f / t.duration : 0.0f;
    // A duration of 0.25 gives rate 4. One of 1e-40 overflows to infinity when inverted, and an
    // infinite one gives 0; both take the other branch. This is what lets advance() divide by
    // tweenRate.
    if (std::isfinite(rate) && rate > 0.0f) {
        beginTween(transition);
        prevMotion = curMotion;
        prevFrameNumber = curFrameNumber;
        curMotion = t.targetMotion;
        curFrameNumber = frame;
        tweenWeight = 1.0f;
        tweenType = t.command;
        tweenRate = rate;
    } else {
        pendingTransition = nullptr;
        curFrameNumber = frame;
        curMotion = t.targetMotion;
        cancelTween();
    }
    // Placed after both branches because each has by now made the target motion current.
    adoptCurrentState(t);
}

// At 30 frames a second, 0.1 seconds from frame 8 asks for frame 11. With a signal on frame 10 it
// stops at 10.001 and the step shrinks to about 0.067. With the motion ending on frame 10 it hands
// out the end transition, and the remaining 0.033 seconds play in the next pass.
int32_t CMotionController::advanceComplex(const int32_t motion, const float startFrame, float* const step,
                                          SMotionTransition* const transition) {
    const SMotion& m = motionAt(motion);
    const float last = static_cast<float>(m.endFrame);
    float end = *step * m.frameRate + startFrame;
    const float wanted = end;
    // Already past the end frame (a target frame beyond it): nothing plays, so no signal is
    // passed and no time is taken back.
    const int32_t signal = startFrame > last ? 0 : pullBackToSignal(m, startFrame, end);
    if (last - kEndFrameMargin > end) {
        addMotionDelta(motion, startFrame, end, 1.0f);
        *transition = SMotionTransition{};
        transition->command = kMotionJump;
        transition->targetMotion = motion;
        transition->targetFrame = end;
        // Only a signal makes end smaller than wanted; otherwise the full step was played and
        // stays as it is.
        if (end < wanted) {
            *step = (end - startFrame) / m.frameRate;
        }
    } else {
        addMotionDelta(motion, startFrame, last, 1.0f);
        *transition = m.endTransition;
        // Only the target motion and frame are replaced; the command, duration and adopt flag
        // still come from the motion's own end transition.
        if (pendingTransition != nullptr && pendingTransition->command == kMotionAtEnd) {
            transition->targetMotion = pendingTransition->targetMotion;
            transition->targetFrame = pendingTransition->targetFrame;
        }
        *step = std::max((last - startFrame) / m.frameRate, 0.0f);
    }
    return signal;
}

// Moves one side of a tween, changing its motion and frame through the pointers. The side runs to
// frameCount rather than to endFrame as in advanceComplex(). The step should already have been
// through clampTweenStep(), or time past the end is lost.
int32_t CMotionController::advanceTweenMotion(int32_t* const motion, float* const frame, const float step,
                                              const float weight) {
    const SMotion& m = motionAt(*motion);
    float end = step * m.frameRate + *frame;
    const int32_t signal = pullBackToSignal(m, *frame, end);
    const float last = static_cast<float>(m.frameCount);
    if (last - kEndFrameMargin > end) {
        addMotionDelta(*motion, *frame, end, weight);
        *frame = end;
        return signal;
    }
    addMotionDelta(*motion, *frame, last, weight);
    const SMotionTransition t = m.endTransition;
    const float lastFrame = static_cast<float>(m.frameCount - 1);
    // A second tween cannot start inside the running one, so a side whose end transition is a
    // tween holds its last frame. Other commands are followed at once.
    if (isTween(t.command)) {
        *frame = lastFrame;
    } else {
        *frame = resolveTargetFrame(t, *motion, lastFrame);
        *motion = t.targetMotion;
    }
    return signal;
}

void CMotionController::clampTweenStep(const int32_t motion, const float frame, float* const step) const {
    const SMotion& m = motionAt(motion);
    const float end = *step * m.frameRate + frame;
    float e = end;
    pullBackToSignal(m, frame, e);
    e = std::min(e, static_cast<float>(m.frameCount));
    // The signal overshoot can put e slightly beyond end; the step is then left alone, never
    // lengthened.
    if (e < end) {
        // Never negative: a side already past its last frame plays nothing.
        *step = std::max((e - frame) / m.frameRate, 0.0f);
    }
}

// During a tween the previous motion's share is the weight and the current motion has the rest: at
// 0.25 their states get 0.25 and 0.75.
float CMotionController::getStateWeight(const int32_t state) const {
    const int32_t current = getCurrentMotion()->state;
    if (tweenWeight <= 0.0f) {
        return current == state ? 1.0f : 0.0f;
    }
    if (motionAt(prevMotion).state == state) {
        return tweenWeight;
    }
    if (current == state) {
        return 1.0f - tweenWeight;
    }
    return 0.0f;
}

// The weight belongs to curState, and otherState has the remainder. Without a tween both states
// are the same and the weight is 1.
void CMotionController::getStateBlend(int32_t* const curState, float* const weight, int32_t* const otherState) const {
    *curState = getCurrentMotion()->state;
    if (tweenWeight <= 0.0f) {
        *otherState = *curState;
        *weight = 1.0f;
    } else {
        *otherState = motionAt(prevMotion).state;
        *weight = 1.0f - tweenWeight;
    }
}

void CMotionController::getTweenInfo(SMotionTweenInfo* const info) const {
    info->tweenType = tweenType;
    info->tweenRate = tweenRate;
    info->tweenWeight = tweenWeight;
    info->curMotion = curMotion;
    info->curState = getCurrentMotion()->state;
    info->curFrameNumber = curFrameNumber;
    // Without a tween the previous motion's fields are not written, so a caller must look at
    // tweenWeight before reading them.
    if (tweenWeight > 0.0f) {
        info->prevMotion = prevMotion;
        info->prevState = motionAt(prevMotion).state;
        info->prevFrameNumber = prevFrameNumber;
    }
}

// Whole numbers fall on the phase frames. With 30 frames and phases at 10 and 20, frame 15 gives
// 1.5 and frame 25 gives 2.5; from frame 30 on the result is 3. Without phases the range is 0 to
// 1.
float CMotionController::getNormalizedFrame() const {
    const SMotion& m = *getCurrentMotion();
    const float x = curFrameNumber;
    const int32_t phases = std::min(m.phaseCount, kMaxMotionPhases);
    if (x <= 0.0f) {
        return 0.0f;
    }
    if (x >= static_cast<float>(m.frameCount)) {
        return static_cast<float>(phases + 1);
    }
    float prev = 0.0f;
    for (int32_t i = 0; i < phases; ++i) {
        const float p = static_cast<float>(m.phaseFrames[i]);
        // Earlier phases were at or below x, so prev <= x < p and the divisor is above zero. The
        // final division holds for the same reason, with frameCount in place of p.
        if (p > x) {
            return static_cast<float>(i) + (x - prev) / (p - prev);
        }
        prev = p;
    }
    return static_cast<float>(phases) + (x - prev) / (static_cast<float>(m.frameCount) - prev);
}

// The inverse of getNormalizedFrame() for any motion in the list, which carries a position from
// one motion to the same phase of another. With 30 frames and phases at 10 and 20, 1.5 gives frame
// 15.
float CMotionController::frameFromNormalized(const int32_t motion, const float position) const {
    const SMotion& m = motionAt(motion);
    const int32_t phases = std::min(m.phaseCount, kMaxMotionPhases);
    const float lastFrame = static_cast<float>(m.frameCount - 1);
    // Written so that a position that is not a number gives 0 too.
    if (!(position > 0.0f)) {
        return 0.0f;
    }
    if (position >= static_cast<float>(phases + 1)) {
        return lastFrame;
    }
    // Position is below phases + 1 here, so i is at most phases and the lookups stay inside the
    // phases in use.
    const int32_t i = static_cast<int32_t>(position);
    const float fraction = position - static_cast<float>(i);
    const float a = i == 0 ? 0.0f : static_cast<float>(m.phaseFrames[i - 1]);
    const float b = i == phases ? static_cast<float>(m.frameCount) : static_cast<float>(m.phaseFrames[i]);
    const float frame = (1.0f - fraction) * a + fraction * b;
    // The last stretch runs toward frameCount, one past the last frame, so 29.9 of 30 frames is
    // cut to 29.
    return std::max(std::min(frame, lastFrame), 0.0f);
}

// Accepts an index or a quoted name, each followed by a frame. A name cannot be resolved here:
// curMotion stays -1 until setMotionList() looks it up, so that call must follow before the motion
// is used.
void CMotionController::load(CInStream& in) {
    in.skipBlanks();
    motionName[0] = '\0';
    curMotion = -1;
    int32_t index = 0;
    float frame = 0.0f;
    if (in.scanf("%d,%f", &index, &frame) == 2) {
        // No saved state names a negative index; one would reach the list unchecked.
        if (index < 0) {
            FATAL_ERROR("CMotionController::load - error parsing file");
        }
        curMotion = index;
    } else if (in.scanf("\"%31[^\"]\" , %f", motionName, &frame) != 2) {
        FATAL_ERROR("CMotionController::load - error parsing file");
    }
    curFrameNumber = frame;
    // Moves past the rest of the line, where save() puts its trailing note.
    in.skipLines(1);
}

// Writes the quoted form that load() accepts. A name not yet resolved goes out unchanged, since
// curMotion may not be valid then; that case needs no list. %g keeps six significant digits, so
// frame 1234.567 is saved as 1234.57.
void CMotionController::save(COutStream& out, const char* const indent) const {
    const char* name = motionName;
    if (name[0] == '\0') {
        if (motionList == nullptr) {
            FATAL_ERROR("Tried to save motion controller state without setting motion list pointer!");
        }
        name = getCurrentMotion()->name;
    }
    out.printf("%s\"%s\",%g // current motion name, curFrameNumber\n", indent, name,
               static_cast<double>(curFrameNumber));
}

void CMotionController::drawDebugText(const int32_t x, int32_t y) const {
    CBitFont* const font = gDebugFont;
    if (font == nullptr || motionList == nullptr) {
        return;
    }
    // The order must follow the tween commands, because the index is tweenType minus 3: command 5
    // picks the third text.
    static constexpr const char* kTweenFormats[] = {"Tween pose->pose %.3f", "Tween pose->motion %.3f",
                                                    "Tween motion->pose %.3f", "Tween motion->motion %.3f"};
    constexpr int32_t kColour = 255;
    constexpr int32_t kShadow = 0;
    char line[128];
    const SMotion& current = *getCurrentMotion();
    if (desiredState >= 0 && desiredState != current.state) {
        std::snprintf(line, sizeof line, "%s -> %s", stateName(current.state), stateName(desiredState));
    } else {
        std::snprintf(line, sizeof line, "%s", stateName(current.state));
    }
    font->drawString(line, x, y, kColour, kShadow);
    y += font->lineHeight;
    std::snprintf(line, sizeof line, "%s : %5.2f", current.name, static_cast<double>(curFrameNumber));
    font->drawString(line, x, y, kColour, kShadow);
    y += font->lineHeight;
    if (tweenType == 0) {
        return;
    }
    if (isTween(tweenType)) {
        std::snprintf(line, sizeof line, kTweenFormats[tweenType - kMotionTweenPoseToPose],
                      static_cast<double>(tweenWeight));
        font->drawString(line, x, y, kColour, kShadow);
        y += font->lineHeight;
    }
    std::snprintf(line, sizeof line, "From %s %5.2f", motionAt(prevMotion).name, static_cast<double>(prevFrameNumber));
    font->drawString(line, x, y, kColour, kShadow);
}

void CMotionController::drawDebugText3D(const CBraskActor* const actor) const {
    if (motionDebugFlag == 0 || renderingToTexture != 0 || gDebugFont == nullptr) {
        return;
    }
    SWorkVertex projected{};
    CMini3D::projectPoint(CVector{0.0f, actor->box.max.y, 0.0f}, &projected);
    // A nonzero outcode marks a point outside the view, where the text would have no sensible
    // place.
    if (projected.outcode != 0) {
        return;
    }
    const int32_t x = static_cast<int32_t>(projected.sx - 35.0f);
    const int32_t y = static_cast<int32_t>(projected.sy - 33.0f);
    gDebugFont->drawString(actor->name, x, y, 255, 0);
    // The actor's name takes the first line, so the motion text starts one line lower.
    drawDebugText(x, y + gDebugFont->lineHeight);
}
