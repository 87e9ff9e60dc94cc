#pragma once
#include <cstdint>

// Parts of a game frame whose time can be measured.
enum EFrameStage : int32_t {
    kFrameStageOther,    // whatever runs outside the stages below
    kFrameStageUpdate,   // the world update: script, actors' processes, effects, sound
    kFrameStageWorld,    // the world pass but for the stages below: rooms, sky, lights, effects
    kFrameStageActors,   // the visible actors drawn
    kFrameStageShadows,  // the characters' shadows
    kFrameStageWater,    // the level's water and the pools
    kFrameStageWeather,  // rain, snow and lightning
    kFrameStageHud,      // the heads-up display
    kFrameStagePresent,  // the finished frame shown
    kFrameStageCount
};

// Time per stage, for benchmarks and debugging; off unless started. While on, every change of
// stage reads the clock once and charges the time since the last read to the stage that ran, so
// nested stages are not counted in the stage around them and the stages add up to the time
// measured. Off, a stage costs the test of a flag. Main thread only.
namespace frameStageTimer {

using Clock = uint64_t (*)();

// Zeroes the sums and measures from now on, in "other".
void start();
// Charges the running stage and stops measuring.
void stop();
bool running();
// Nanoseconds charged to the stage since the last start.
uint64_t nanoseconds(EFrameStage stage);
// The stage's short name ("world", "hud", ...).
const char* name(EFrameStage stage);
// The clock read, in nanoseconds; nullptr returns to the monotonic clock.
void setClock(Clock clock);

}  // namespace frameStageTimer

// The code in its scope runs in the stage; the stage that ran before goes on after it.
class CFrameStageScope {
public:
    explicit CFrameStageScope(EFrameStage stage);
    ~CFrameStageScope();
    CFrameStageScope(const CFrameStageScope&) = delete;
    CFrameStageScope& operator=(const CFrameStageScope&) = delete;

private:
    EFrameStage previous = kFrameStageOther;
    bool measuring = false;
};
