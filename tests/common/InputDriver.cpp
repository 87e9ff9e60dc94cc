// Scripted input fed to modal loops one presented frame at a time, and waiting input thrown away.
#include "InputDriver.h"

#include "wincore/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <utility>

namespace {

// The pump hook takes no arguments, so the static pump() finds its driver here. This is why only
// one driver may exist at a time.
InputDriver* gActiveDriver = nullptr;

}  // namespace

void dropWaitingInput() {
    plat::events::pump([](const plat::events::Event&) {});
    std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
    std::fill(std::begin(keyReleasedTable), std::end(keyReleasedTable), 0);
    clearTypedKeys();
}

// The whole link is copied in the initialiser list, before the body replaces pollSound, so the
// destructor can put the earlier hook back.
InputDriver::InputDriver(std::vector<Step> steps, const int32_t quitMargin)
    : mSteps(std::move(steps)), mQuitMargin(quitMargin), mSavedLink(gGameLink) {
    EXPECT_EQ(gActiveDriver, nullptr) << "one input driver at a time";
    gActiveDriver = this;
    gGameLink.pollSound = &InputDriver::pump;
}

// Restores the entire link, which also undoes any other change made to gGameLink during the
// driver's life.
InputDriver::~InputDriver() {
    gGameLink = mSavedLink;
    gActiveDriver = nullptr;
}

void InputDriver::onFrame(std::function<void(int32_t)> observer) {
    mObserver = std::move(observer);
}

int32_t InputDriver::frames() const {
    return mFrames;
}

bool InputDriver::quitSent() const {
    return mQuitSent;
}

int InputDriver::pump() {
    InputDriver* const driver = gActiveDriver;
    if (driver == nullptr) {
        return 0;
    }
    // The count is raised before the observer runs: during the first pump it receives 0 while
    // frames() already gives 1.
    const int32_t frame = driver->mFrames++;
    if (driver->mObserver) {
        driver->mObserver(frame);
    }
    if (frame < static_cast<int32_t>(driver->mSteps.size())) {
        for (const plat::events::Event& event : driver->mSteps[static_cast<size_t>(frame)]) {
            EXPECT_TRUE(plat::events::inject(event));
        }
    } else if (!driver->mQuitSent && frame >= static_cast<int32_t>(driver->mSteps.size()) + driver->mQuitMargin) {
        driver->mQuitSent = true;
        plat::events::Event quit;
        quit.type = plat::events::Type::Quit;
        plat::events::inject(quit);
    }
    return 0;
}

plat::events::Event InputDriver::key(const int32_t code, const bool down) {
    plat::events::Event event;
    event.type = plat::events::Type::Key;
    event.code = code;
    event.down = down;
    return event;
}

plat::events::Event InputDriver::typed(const int32_t character) {
    plat::events::Event event;
    event.type = plat::events::Type::Char;
    event.code = character;
    return event;
}

plat::events::Event InputDriver::move(const int32_t x, const int32_t y) {
    plat::events::Event event;
    event.type = plat::events::Type::MouseMove;
    event.x = x;
    event.y = y;
    return event;
}

plat::events::Event InputDriver::button(const bool down, const int32_t x, const int32_t y) {
    plat::events::Event event;
    event.type = plat::events::Type::MouseButton;
    event.code = plat::events::kButtonLeft;
    event.down = down;
    event.x = x;
    event.y = y;
    return event;
}

plat::events::Event InputDriver::wheel(const int32_t delta, const int32_t x, const int32_t y) {
    plat::events::Event event;
    event.type = plat::events::Type::Wheel;
    event.delta = delta;
    event.x = x;
    event.y = y;
    return event;
}

// Sends just the two key events. Text entry needs type() or typeText(), which send the character
// event instead.
InputDriver::Step InputDriver::press(const int32_t code) {
    return {key(code, true), key(code, false)};
}

InputDriver::Step InputDriver::type(const int32_t character) {
    return {typed(character)};
}

std::vector<InputDriver::Step> InputDriver::typeText(const std::string& text) {
    std::vector<Step> steps;
    for (const char c : text) {
        // The cast keeps bytes above 127 positive where char is signed: 0xE9 is sent as 233, not
        // -23.
        steps.push_back(type(static_cast<unsigned char>(c)));
    }
    return steps;
}

std::vector<InputDriver::Step> InputDriver::join(const std::initializer_list<std::vector<Step>> parts) {
    // The double braces make one empty step, not an empty list, so the first pump injects nothing.
    // Parts of 2 and 3 steps give 6 in all.
    std::vector<Step> steps{{}};
    for (const std::vector<Step>& part : parts) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    return steps;
}
