// Game controllers: opening and polling them, rumble and the virtual devices.
#include "platform/joystick.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <set>

namespace plat::joystick {

namespace {

// The devices the program has open, keyed by device number. gStarted records the program's own
// single start of the subsystem, so init can be called repeatedly and shutdown gives back exactly
// one start. Whatever needs a device goes through device(), which starts SDL if necessary and
// refreshes this table.
bool gStarted = false;
std::map<int, SDL_Joystick*> gOpen;
// Virtual devices hold a start of the subsystem each (SDL counts starts), so that they stay
// attached while the program's own start comes and goes, as a plugged-in pad would.
std::set<SDL_JoystickID> gVirtualDevices;

// Pads are read on every pump, also while no window of the program has the keyboard focus.
bool startSdlJoysticks() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL counts successful starts, so each one needs its own SDL_QuitSubSystem: shutdown pays for
    // init's, detachVirtual for attachVirtual's.
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

struct VirtualMotors {
    // Tells a request with both strengths 0 from no request at all.
    bool requested = false;
    Uint16 low = 0;
    Uint16 high = 0;
};
// Keyed by the device's instance id, which stays while device numbers shift; the records live
// as long as the process, since a device may still call after it is detached.
std::map<SDL_JoystickID, std::unique_ptr<VirtualMotors>> gVirtualMotors;

// SDL calls this from SDL_JoystickRumble on a virtual device, with the userdata set in
// attachVirtual. Returning 0 reports success, which makes rumble return true.
int recordVirtualRumble(void* const userdata, const Uint16 low, const Uint16 high) {
    *static_cast<VirtualMotors*>(userdata) = {true, low, high};
    return 0;
}

// Gives the open handle for a device number, opening it on first use. The handle stays in gOpen,
// so callers must not close it.
SDL_Joystick* device(const int id) {
    if (!init() || id < 0 || id >= SDL_NumJoysticks()) {
        return nullptr;
    }
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(id);
    const auto found = gOpen.find(id);
    if (found != gOpen.end()) {
        // Device numbers shift when a pad is unplugged: with pads 0 and 1, removing 0 makes the
        // other one 0. The instance id shows whether the cached handle still belongs to this
        // number; if not, it is closed and the number opened afresh.
        if (SDL_JoystickGetAttached(found->second) && SDL_JoystickInstanceID(found->second) == instance) {
            return found->second;
        }
        SDL_JoystickClose(found->second);
        gOpen.erase(found);
    }
    SDL_Joystick* const joystick = SDL_JoystickOpen(id);
    if (joystick != nullptr) {
        gOpen[id] = joystick;
    }
    return joystick;
}

struct HatAngle {
    Uint8 bits;
    uint32_t angle;
};

constexpr HatAngle kHatAngles[] = {
    {SDL_HAT_UP, 0},        {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},  {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
};

// Bits that are not one of the eight directions, SDL_HAT_CENTERED among them, give 0xFFFF.
uint32_t hatAngle(const Uint8 bits) {
    for (const HatAngle& entry : kHatAngles) {
        if (entry.bits == bits) {
            return entry.angle;
        }
    }
    return 0xFFFF;
}

// Inverse of hatAngle, by exact match: 4500 gives SDL_HAT_RIGHTUP, but 4600 or 0xFFFF gives the
// centred hat.
Uint8 hatBits(const uint32_t angle) {
    for (const HatAngle& entry : kHatAngles) {
        if (entry.angle == angle) {
            return entry.bits;
        }
    }
    return SDL_HAT_CENTERED;
}

}  // namespace

// A failed start leaves gStarted false, so the next call tries again.
bool init() {
    if (!gStarted) {
        gStarted = startSdlJoysticks();
    }
    return gStarted;
}

// Handles are closed before the subsystem ends, as they are not valid after it.
void shutdown() {
    for (const auto& [id, joystick] : gOpen) {
        SDL_JoystickClose(joystick);
    }
    gOpen.clear();
    // Guarding on gStarted keeps a second shutdown from giving back a start that a virtual device
    // holds. With one virtual device and one init the count is 2, and it stops at 1 here.
    if (gStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        gStarted = false;
    }
}

int count() {
    return init() ? SDL_NumJoysticks() : 0;
}

bool open(const int id, Caps& caps) {
    caps = Caps{};
    SDL_Joystick* const joystick = device(id);
    if (joystick == nullptr) {
        return false;
    }
    // Axes count in the order X, Y, Z, R, so a device with three axes has Z but not R.
    caps.hasZ = SDL_JoystickNumAxes(joystick) > 2;
    caps.hasR = SDL_JoystickNumAxes(joystick) > 3;
    caps.hasHat = SDL_JoystickNumHats(joystick) > 0;
    return true;
}

bool poll(const int id, Reading& reading) {
    reading = Reading{};
    SDL_Joystick* const joystick = device(id);
    if (joystick == nullptr) {
        return false;
    }
    // Refreshes the state the getters below return, including values set on virtual devices. The
    // update can also discover that the device has gone, hence the second attachment check.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick)) {
        return false;
    }
    const int axes = SDL_JoystickNumAxes(joystick);
    for (int axis = 0; axis < 4; ++axis) {
        const int value = axis < axes ? SDL_JoystickGetAxis(joystick, axis) : 0;
        // Shifts SDL's signed range to unsigned: -32768 becomes 0, 0 becomes 32768 and 32767
        // becomes 65535. An axis the device lacks reads as 32768, at rest.
        reading.axes[axis] = static_cast<uint32_t>(value + 32768);
    }
    const int buttons = SDL_JoystickNumButtons(joystick);
    // The mask has 32 bits; buttons from 32 on are left out, since shifting by 32 or more is
    // undefined.
    for (int button = 0; button < buttons && button < 32; ++button) {
        if (SDL_JoystickGetButton(joystick, button) != 0) {
            reading.buttons |= 1u << button;
        }
    }
    if (SDL_JoystickNumHats(joystick) > 0) {
        reading.hat = hatAngle(SDL_JoystickGetHat(joystick, 0));
    }
    return true;
}

bool rumble(const int id, const float low, const float high, const uint32_t milliseconds) {
    SDL_Joystick* const joystick = device(id);
    if (joystick == nullptr || !SDL_JoystickHasRumble(joystick)) {
        return false;
    }
    // Clamping comes first because converting an out-of-range float to Uint16 is undefined. For
    // example 0.5 gives 32767 and 1.5 gives 65535.
    const auto strength = [](const float value) {
        const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return static_cast<Uint16>(clamped * 65535.0f);
    };
    return SDL_JoystickRumble(joystick, strength(low), strength(high), milliseconds) == 0;
}

int attachVirtual(const int axes, const int buttons, const int hats) {
    // Takes a start directly instead of through init, so that this device owns one whatever
    // gStarted says.
    if (!startSdlJoysticks()) {
        return -1;
    }
    // Held as a plain pointer until the instance id, its key in gVirtualMotors, is known. SDL
    // keeps this address as userdata, so the record must not move; the map's unique_ptr takes it
    // over in place.
    auto* const motors = new VirtualMotors;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.Rumble = recordVirtualRumble;
    desc.userdata = motors;
    const int id = SDL_JoystickAttachVirtualEx(&desc);
    // On failure both the record and the start taken above are given back.
    if (id < 0) {
        delete motors;
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(id);
    gVirtualMotors[instance].reset(motors);
    gVirtualDevices.insert(instance);
    return id;
}

bool lastVirtualRumble(const int id, uint16_t& low, uint16_t& high) {
    low = 0;
    high = 0;
    // Asks SDL_WasInit rather than init, so that a query never starts the subsystem.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 || id < 0 || id >= SDL_NumJoysticks()) {
        return false;
    }
    const auto found = gVirtualMotors.find(SDL_JoystickGetDeviceInstanceID(id));
    if (found == gVirtualMotors.end() || !found->second->requested) {
        return false;
    }
    low = found->second->low;
    high = found->second->high;
    return true;
}

void detachVirtual(const int id) {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 || id < 0 || id >= SDL_NumJoysticks()) {
        return;
    }
    // Read before detaching, because afterwards the number may belong to another device or to
    // none.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(id);
    const auto found = gOpen.find(id);
    if (found != gOpen.end()) {
        SDL_JoystickClose(found->second);
        gOpen.erase(found);
    }
    // Only devices made by attachVirtual can be detached, and their start is given back only once
    // SDL has let go of them. The motor record remains.
    if (gVirtualDevices.count(instance) != 0 && SDL_JoystickDetachVirtual(id) == 0) {
        gVirtualDevices.erase(instance);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
}

// The value reaches readers at the next SDL_JoystickUpdate, which poll performs itself.
void setVirtualAxis(const int id, const int axis, const int16_t value) {
    if (SDL_Joystick* const joystick = device(id)) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
}

void setVirtualButton(const int id, const int button, const bool down) {
    if (SDL_Joystick* const joystick = device(id)) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
}

void setVirtualHat(const int id, const int hat, const uint32_t angle) {
    if (SDL_Joystick* const joystick = device(id)) {
        SDL_JoystickSetVirtualHat(joystick, hat, hatBits(angle));
    }
}

}  // namespace plat::joystick
