// Motions and motion lists: loading them, their transitions and finding states by name.
#include "core/anim/motion.h"

#include "support/binaryRead.h"
#include "support/fatal.h"

#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

// Fills motion records from a text or a binary stream, and searches a motion list by name or
// frame. Both readers first empty the record, then read transitions into a temporary vector and
// copy them into a heap block the record owns until clear() runs. Counts are checked against the
// fixed signal and phase tables before those tables are written, and a last check covers the frame
// count and frame rate. The text reader ends in a fatal error on bad input, while readBinary
// returns false and leaves the choice to its caller. The list functions reach motions through the
// virtual getMotionCount() and motion().
SMotion::SMotion() {
    name[0] = '\0';
    frameCount = 0;
    transitionCount = 0;
    transitions = nullptr;
    signalCount = 0;
    phaseCount = 0;
}

SMotion::~SMotion() {
    // Virtual dispatch inside a destructor stops at this class, so a derived class that overrides
    // clear() must release its own data in its own destructor.
    SMotion::clear();
}

void SMotion::clear() {
    // Deleting null does nothing and the pointer is nulled right after, so clear() may run
    // repeatedly, as it does at the start of each load and again on destruction.
    delete[] transitions;
    transitions = nullptr;
    frameCount = 0;
    transitionCount = 0;
    signalCount = 0;
    phaseCount = 0;
    name[0] = '\0';
}

namespace {

[[noreturn]] void motionCorrupt(const SMotion& motion) {
    FATAL_ERROR("SMotion '%s' corrupt", motion.name);
}

// False for counts and timing that would index past the tables or divide by zero later.
bool withinMotionLimits(const SMotion& motion) {
    // The isfinite test also turns away infinity and NaN, since the controller both multiplies and
    // divides by the frame rate.
    return motion.frameCount >= 0 && std::isfinite(motion.frameRate) && motion.frameRate > 0.0f &&
           motion.transitionCount >= 0 && motion.signalCount >= 0 && motion.signalCount <= kMaxMotionSignals &&
           motion.phaseCount >= 0 && motion.phaseCount <= kMaxMotionPhases;
}

void checkMotionLimits(const SMotion& motion) {
    if (!withinMotionLimits(motion)) {
        motionCorrupt(motion);
    }
}

// The caller takes ownership; the block must be freed with delete[], as SMotion::clear() does.
SMotionTransition* allocateTransitions(const int32_t count) {
    SMotionTransition* const block = new (std::nothrow) SMotionTransition[count];
    if (block == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    return block;
}

// Takes five 4-byte fields and four single bytes, 24 in total. On failure the transition may be
// partly filled, so callers drop it.
bool readTransition(CInStream& in, SMotionTransition& t) {
    uint8_t flags[4];
    if (!readInt32(in, t.state) || !readInt32(in, t.command) || !readInt32(in, t.targetMotion) ||
        !readFloat(in, t.targetFrame) || !readFloat(in, t.duration) || !readBytes(in, flags, 4)) {
        return false;
    }
    t.adoptState = flags[0];
    t.pad[0] = flags[1];
    t.pad[1] = flags[2];
    t.pad[2] = flags[3];
    return true;
}

}  // namespace

void SMotion::load(CInStream* const stream) {
    clear();
    CInStream& in = *stream;
    in.skipLines(1);
    // The width of 31 leaves room for the terminator in the 32-byte name.
    if (in.scanf("\"%31[^\"]\",%f,%d,%d\n", name, &frameRate, &state, &frameCount) != 4) {
        motionCorrupt(*this);
    }
    in.skipLines(1);
    if (in.scanf("%d,%d,%f\n", &endFrame, &endTransition.targetMotion, &endTransition.targetFrame) != 3) {
        motionCorrupt(*this);
    }
    in.skipLines(1);
    int32_t adopt = 0;
    if (in.scanf("%d,%f,%d\n", &endTransition.command, &endTransition.duration, &adopt) != 3) {
        motionCorrupt(*this);
    }
    endTransition.adoptState = adopt != 0 ? 1 : 0;
    in.skipLines(1);
    int32_t count = 0;
    // Unlike the signal and phase counts, a transition count that does not convert is taken as
    // none instead of being fatal.
    if (in.scanf("%d\n", &count) != 1) {
        count = 0;
    }
    if (count < 0) {
        motionCorrupt(*this);
    }
    if (count > 0) {
        // Read before allocating, so that a damaged count cannot ask for more than the text holds.
        std::vector<SMotionTransition> read;
        for (int32_t i = 0; i < count; ++i) {
            SMotionTransition t{};
            if (in.scanf("%d,%d,%d,%f,%f,%d\n", &t.state, &t.command, &t.targetMotion, &t.targetFrame, &t.duration,
                         &adopt) != 6) {
                motionCorrupt(*this);
            }
            t.adoptState = adopt != 0 ? 1 : 0;
            read.push_back(t);
        }
        // Exactly count entries were read by now, so the copy fills the whole block;
        // transitionCount is set last and never describes an unfilled block.
        transitions = allocateTransitions(count);
        std::memcpy(transitions, read.data(), sizeof(SMotionTransition) * read.size());
        transitionCount = count;
    }
    in.skipLines(1);
    // The range test must come before the loop, which writes straight into the fixed signals
    // array.
    if (in.scanf("%d\n", &signalCount) != 1 || signalCount < 0 || signalCount > kMaxMotionSignals) {
        motionCorrupt(*this);
    }
    for (int32_t i = 0; i < signalCount; ++i) {
        if (in.scanf("%d,%d\n", &signals[i].frame, &signals[i].signal) != 2) {
            motionCorrupt(*this);
        }
    }
    in.skipLines(1);
    if (in.scanf("%d\n", &phaseCount) != 1 || phaseCount < 0 || phaseCount > kMaxMotionPhases) {
        motionCorrupt(*this);
    }
    for (int32_t i = 0; i < phaseCount; ++i) {
        if (in.scanf("%d\n", &phaseFrames[i]) != 1) {
            motionCorrupt(*this);
        }
    }
    checkMotionLimits(*this);
}

// The fixed part is 30 bytes of name, 16 of timing and state, 24 of end transition and 12 for the
// three counts: 82 in all. On false the record stays partly filled, and any transitions already
// attached are released by the next clear().
bool SMotion::readBinary(CInStream* const stream) {
    clear();
    CInStream& in = *stream;
    std::memset(name, 0, sizeof name);
    bool ok = readBytes(in, name, kMotionStoredNameSize);
    // The stored name may use all 30 bytes without a terminator, so one is added behind them.
    name[kMotionStoredNameSize] = '\0';
    int32_t count = 0;
    // The chain stops at the first failed read, so no later field is taken from a stream that has
    // already run short.
    ok = ok && readFloat(in, frameRate) && readInt32(in, state) && readInt32(in, frameCount) &&
         readInt32(in, endFrame) && readTransition(in, endTransition) && readInt32(in, count);
    if (!ok || count < 0) {
        return false;
    }
    if (count > 0) {
        // Read before allocating, so that a damaged count cannot ask for more than the data holds.
        std::vector<SMotionTransition> read;
        for (int32_t i = 0; i < count; ++i) {
            SMotionTransition t{};
            if (!readTransition(in, t)) {
                return false;
            }
            read.push_back(t);
        }
        transitions = allocateTransitions(count);
        std::memcpy(transitions, read.data(), sizeof(SMotionTransition) * read.size());
        transitionCount = count;
    }
    if (!readInt32(in, signalCount) || signalCount < 0 || signalCount > kMaxMotionSignals) {
        return false;
    }
    for (int32_t i = 0; i < signalCount; ++i) {
        if (!readInt32(in, signals[i].frame) || !readInt32(in, signals[i].signal)) {
            return false;
        }
    }
    if (!readInt32(in, phaseCount) || phaseCount < 0 || phaseCount > kMaxMotionPhases) {
        return false;
    }
    for (int32_t i = 0; i < phaseCount; ++i) {
        if (!readInt32(in, phaseFrames[i])) {
            return false;
        }
    }
    return withinMotionLimits(*this);
}

void SMotion::loadBinary(CInStream* const stream) {
    if (!readBinary(stream)) {
        motionCorrupt(*this);
    }
}

CMotionList::CMotionList() : stateCount(0) {
    std::memset(stateNames, 0, sizeof stateNames);
}

CMotionList::~CMotionList() = default;

void CMotionList::clear() {
    // The old names stay in the table, but findState() looks no further than stateCount.
    stateCount = 0;
}

// Searches in index order, so the first of several motions with the same name wins.
int32_t CMotionList::findMotion(const char* const name, const int32_t fatalIfMissing) {
    const int32_t count = getMotionCount();
    for (int32_t i = 0; i < count; ++i) {
        if (strcasecmp(motion(i)->name, name) == 0) {
            return i;
        }
    }
    if (fatalIfMissing) {
        FATAL_ERROR("Can't find motion \"%s\" in motion list", name);
    }
    return -1;
}

int32_t CMotionList::findState(const char* const name, const int32_t fatalIfMissing) {
    // The second bound keeps the search inside the table even if stateCount exceeds its capacity.
    for (int32_t i = 0; i < stateCount && i < kMaxMotionStates; ++i) {
        if (strcasecmp(stateNames[i], name) == 0) {
            return i;
        }
    }
    if (fatalIfMissing) {
        FATAL_ERROR("Can't find state \"%s\" in motion list", name);
    }
    return -1;
}

// With 10 frames the last is 9. Frame 9.4 gives frame 9 mixed by 0.4 with the end transition's
// target, and frame 10 gives a blend of 1, which is replaced by the target alone. Frames further
// past the end also stay on that target frame.
void CMotionList::resolveFrame(const int32_t motionIndex, const float frame, int32_t& outMotion, float& outFrame,
                               int32_t& nextMotion, float& nextFrame, float& blend) {
    const SMotion& m = *motion(motionIndex);
    const int32_t last = m.frameCount - 1;
    outMotion = motionIndex;
    blend = 0.0f;
    if (frame <= 0.0f) {
        outFrame = 0.0f;
    } else if (frame < static_cast<float>(last)) {
        outFrame = frame;
    } else {
        outFrame = static_cast<float>(last);
        // A motion that ends before its last frame, or whose end is not a plain jump, has nothing
        // to mix in and holds its last frame.
        if (m.endFrame >= last && m.endTransition.command == kMotionJump) {
            nextMotion = m.endTransition.targetMotion;
            nextFrame = m.endTransition.targetFrame;
            blend = frame - static_cast<float>(last);
            if (blend > 0.999f) {
                outMotion = nextMotion;
                outFrame = nextFrame;
                blend = 0.0f;
            }
            return;
        }
    }
    // Both samples are the same here and blend is 0, so a caller can mix them without a special
    // case.
    nextMotion = outMotion;
    nextFrame = outFrame;
}
