#pragma once
#include "core/anim/motion.h"

#include <cmath>
#include <cstdint>

class CBraskActor;
class CInStream;
class COutStream;

// Set by the debug key and the cheats page: characters draw their controllers' debug text.
extern int32_t motionDebugFlag;

constexpr int32_t kMotionNameSize = 32;

// A running tween as characters read it; the last three words only while tweening.
struct SMotionTweenInfo {
    int32_t tweenType;
    float tweenRate;
    float tweenWeight;
    int32_t curMotion;
    int32_t curState;
    float curFrameNumber;
    int32_t prevMotion;
    int32_t prevState;
    float prevFrameNumber;
};

// Plays the motions of one motion list for one actor: the current motion and frame, the
// transitions to a desired state or at a motion's end, tweens from the previous pose or motion,
// and the motions' signals raised as events. Poses are the derived class's business.
class CMotionController {
public:
    CMotionList* motionList;
    int32_t curMotion;
    float curFrameNumber;
    // 0, or the transition command (3 to 6) that started the running tween.
    int32_t tweenType;
    // Per second.
    float tweenRate;
    // Weight of the side tweened from, 1 falling to 0; -1 when no tween runs.
    float tweenWeight;
    int32_t prevMotion;
    float prevFrameNumber;
    int32_t desiredState;
    // An at-end transition of the current motion waiting for its end frame; points into the
    // motion's table.
    SMotionTransition* pendingTransition;
    // A motion name kept while no list is bound.
    char motionName[kMotionNameSize];

    CMotionController();
    CMotionController(const CMotionController&) = delete;
    CMotionController& operator=(const CMotionController&) = delete;
    virtual ~CMotionController();
    // The frame the target motion starts at when it follows the source at the given frame.
    virtual int32_t findPatchToFrame(int32_t fromMotion, float fromFrame, int32_t toMotion);
    virtual void cancelTween();
    // Every stretch of frames play passes over, with its weight.
    virtual void addMotionDelta(int32_t motion, float fromFrame, float toFrame, float weight);
    // Before any field changes for a new tween.
    virtual void beginTween(const SMotionTransition* transition);

    void reset();
    // Resolves a kept motion name against the list (motion 0 when it has none).
    void setMotionList(CMotionList* list);
    // Keeps the current motion's name for the next list.
    void unbindMotionList();
    CMotionList* getMotionList() const;
    SMotion* getCurrentMotion() const;
    const char* getCurrentStateName() const;

    // Plays for up to *time seconds. Returns the signal that stopped play early (then *time
    // holds what is left), else 0 with *time 0.
    int32_t advance(float* time);
    // Plays for the whole time, handing each signal met on the way to onSignal (never 0). Stacked
    // signals may come without using up time, so at most kMaxSignalsPerPlay are handled.
    static constexpr int32_t kMaxSignalsPerPlay = 64;
    template <class F>
    void playFor(const float time, F&& onSignal) {
        if (motionList == nullptr || !std::isfinite(time)) {
            return;
        }
        float left = time;
        for (int32_t count = 0; left > 0.0f && count < kMaxSignalsPerPlay; ++count) {
            const int32_t signal = advance(&left);
            if (signal != 0) {
                onSignal(signal);
            }
        }
    }
    // 1 when the motion changed or a tween began.
    int32_t checkDesiredState();
    // A negative index clears the desired state; the result of checkDesiredState.
    int32_t setDesiredState(int32_t state);
    int32_t setDesiredStateByName(const char* name);
    // A frame of exactly -1 is chosen by findPatchToFrame.
    void setMotion(int32_t motion, float frame);
    void setMotionByName(const char* name, float frame);
    void startTransition(const SMotionTransition* transition);
    // Plays the motion from the frame for up to *step seconds (shortened to what was played) and
    // fills the transition to take next; returns the signal met.
    int32_t advanceComplex(int32_t motion, float startFrame, float* step, SMotionTransition* transition);
    // Plays one side of a tween in place; returns the signal met.
    int32_t advanceTweenMotion(int32_t* motion, float* frame, float step, float weight);
    // Shortens the step so that the side stops at its next signal or its last frame.
    void clampTweenStep(int32_t motion, float frame, float* step) const;

    float getStateWeight(int32_t state) const;
    void getStateBlend(int32_t* curState, float* weight, int32_t* otherState) const;
    void getTweenInfo(SMotionTweenInfo* info) const;
    // The current frame as a phase position: 0 .. phaseCount + 1.
    float getNormalizedFrame() const;
    float frameFromNormalized(int32_t motion, float position) const;

    // The controller line of an actor's motion-state block.
    void load(CInStream& in);
    void save(COutStream& out, const char* indent) const;

    void drawDebugText(int32_t x, int32_t y) const;
    // Over the actor, whose matrix the caller has pushed.
    void drawDebugText3D(const CBraskActor* actor) const;

private:
    SMotion& motionAt(int32_t index) const;
    const char* stateName(int32_t state) const;
    float resolveTargetFrame(const SMotionTransition& transition, int32_t fromMotion, float fromFrame);
    void adoptCurrentState(const SMotionTransition& transition);
};
