// Timing the stages of a frame.
#include "core/game/frameStageTimer.h"

#include "platform/clock.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kStageNames[kFrameStageCount] = {"other",   "update",  "world", "actors", "shadows",
                                                        "water",   "weather", "hud",   "present"};

struct STimerState {
    bool running = false;
    EFrameStage current = kFrameStageOther;
    uint64_t mark = 0;
    uint64_t sums[kFrameStageCount] = {};
    frameStageTimer::Clock clock = nullptr;
};
STimerState gTimer;

uint64_t now() {
    return gTimer.clock != nullptr ? gTimer.clock() : plat::clock::monotonicNs();
}

// Charges the time since the last read to the running stage and makes the stage the running one.
EFrameStage switchTo(const EFrameStage stage) {
    const uint64_t time = now();
    gTimer.sums[gTimer.current] += time - gTimer.mark;
    gTimer.mark = time;
    const EFrameStage before = gTimer.current;
    gTimer.current = stage;
    return before;
}

bool isStage(const EFrameStage stage) {
    return stage >= 0 && stage < kFrameStageCount;
}

}  // namespace

void frameStageTimer::start() {
    std::fill(std::begin(gTimer.sums), std::end(gTimer.sums), 0);
    gTimer.current = kFrameStageOther;
    gTimer.mark = now();
    gTimer.running = true;
}

void frameStageTimer::stop() {
    if (gTimer.running) {
        switchTo(kFrameStageOther);
        gTimer.running = false;
    }
}

bool frameStageTimer::running() {
    return gTimer.running;
}

uint64_t frameStageTimer::nanoseconds(const EFrameStage stage) {
    return isStage(stage) ? gTimer.sums[stage] : 0;
}

const char* frameStageTimer::name(const EFrameStage stage) {
    return isStage(stage) ? kStageNames[stage] : "";
}

void frameStageTimer::setClock(const Clock clock) {
    gTimer.clock = clock;
}

CFrameStageScope::CFrameStageScope(const EFrameStage stage) : measuring(gTimer.running) {
    if (measuring) {
        previous = switchTo(stage);
    }
}

CFrameStageScope::~CFrameStageScope() {
    // A stop inside the scope ends the measuring; a start inside it began in "other".
    if (measuring && gTimer.running) {
        switchTo(previous);
    }
}
