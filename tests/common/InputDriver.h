#pragma once
#include "platform/events.h"
#include "wincore/gameLink.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Throws away input a test left waiting: events injected but never pumped (a driver's last step
// is pumped only by a frame after it), typed characters not read and keys still held.
void dropWaitingInput();

// Feeds scripted input to modal loops one presented frame at a time: each time the message pump
// runs, the next step's events are injected, so the pump of the following frame hands them to the
// program. Two presses of one key in two steps therefore count twice. When the script has run out
// and the loop still runs after a margin of frames, a quit request ends it.
class InputDriver {
public:
    using Step = std::vector<plat::events::Event>;
    explicit InputDriver(std::vector<Step> steps, int32_t quitMargin = 120);
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // Called with the pump's number (from 0) before that pump's events are injected.
    void onFrame(std::function<void(int32_t frame)> observer);
    // Pumps seen so far.
    int32_t frames() const;
    // True once the quit request was sent.
    bool quitSent() const;

    static plat::events::Event key(int32_t code, bool down);
    static plat::events::Event typed(int32_t character);
    static plat::events::Event move(int32_t x, int32_t y);
    static plat::events::Event button(bool down, int32_t x, int32_t y);
    static plat::events::Event wheel(int32_t delta, int32_t x, int32_t y);
    // A key pressed and released in one step, with its typed character when it has one.
    static Step press(int32_t code);
    static Step type(int32_t character);
    // One typed character a step.
    static std::vector<Step> typeText(const std::string& text);
    // The parts one after the other, after an empty first step.
    static std::vector<Step> join(std::initializer_list<std::vector<Step>> parts);

private:
    static int pump();

    std::vector<Step> mSteps;
    int32_t mQuitMargin;
    int32_t mFrames = 0;
    bool mQuitSent = false;
    std::function<void(int32_t)> mObserver;
    SGameLink mSavedLink;
};
