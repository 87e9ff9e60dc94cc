#pragma once
#include <cstdint>

class CInStream;

// Transition commands.
constexpr int32_t kMotionJump = 1;
constexpr int32_t kMotionAtEnd = 2;
constexpr int32_t kMotionTweenPoseToPose = 3;
constexpr int32_t kMotionTweenPoseToMotion = 4;
constexpr int32_t kMotionTweenMotionToPose = 5;
constexpr int32_t kMotionTweenMotionToMotion = 6;

constexpr int32_t kMaxMotionSignals = 15;
constexpr int32_t kMaxMotionPhases = 10;
constexpr int32_t kMaxMotionStates = 400;
constexpr int32_t kMotionStateNameSize = 30;
// The binary record stores this much of the name.
constexpr int32_t kMotionStoredNameSize = 30;
// The fields as laid out come to 82 bytes before the variable parts.
constexpr int32_t kMotionRecordBaseSize = 82;
constexpr int32_t kMotionTransitionSize = 24;

// Where a motion goes next; 24 bytes in files.
struct SMotionTransition {
    int32_t state;
    int32_t command;
    int32_t targetMotion;
    // Exactly -1 lets the controller choose the frame.
    float targetFrame;
    // Seconds; 0 or less switches at once.
    float duration;
    uint8_t adoptState;
    uint8_t pad[3];
};

struct SMotionSignal {
    int32_t frame;
    int32_t signal;
};

// One animation clip's header: timing, state and what happens while and after it plays.
struct SMotion {
    char name[32];
    int32_t frameCount;
    float frameRate;
    int32_t state;
    int32_t endFrame;
    SMotionTransition endTransition;
    int32_t transitionCount;
    SMotionTransition* transitions;
    int32_t signalCount;
    SMotionSignal signals[kMaxMotionSignals];
    int32_t phaseCount;
    int32_t phaseFrames[kMaxMotionPhases];

    SMotion();
    SMotion(const SMotion&) = delete;
    SMotion& operator=(const SMotion&) = delete;
    virtual ~SMotion();
    virtual void clear();
    // The text form; a line that does not convert is fatal.
    virtual void load(CInStream* stream);
    // The binary record; a short or damaged record is fatal.
    virtual void loadBinary(CInStream* stream);
    // The same read; false for a short or damaged record.
    bool readBinary(CInStream* stream);
};

// The owner of a set of motions and of the state names.
class CMotionList {
public:
    int32_t stateCount;
    // A stored name may fill all its bytes; one more holds the terminator.
    char stateNames[kMaxMotionStates][kMotionStateNameSize + 1];

    CMotionList();
    CMotionList(const CMotionList&) = delete;
    CMotionList& operator=(const CMotionList&) = delete;
    virtual ~CMotionList();
    virtual void clear();
    virtual int32_t getMotionCount() = 0;
    virtual SMotion* motion(int32_t index) = 0;

    // Case-blind; -1 when missing, or fatal with the flag set.
    int32_t findMotion(const char* name, int32_t fatalIfMissing);
    int32_t findState(const char* name, int32_t fatalIfMissing);
    // Turns a frame that may lie past the motion's end into the frame to sample and the one to
    // mix in by blend. The motion index must be valid.
    void resolveFrame(int32_t motionIndex, float frame, int32_t& outMotion, float& outFrame, int32_t& nextMotion,
                      float& nextFrame, float& blend);
};
