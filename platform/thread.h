#pragma once
#include <cstdint>

namespace plat::thread {

using StartRoutine = void (*)(void* parameter);

// A thread running one routine; not copyable.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool start(StartRoutine routine, void* parameter);
    void join();
    void detach();
    bool isRunning() const { return mStarted; }

private:
    struct Impl;
    Impl* mImpl = nullptr;
    bool mStarted = false;
};

// Priority levels: 0 below normal, 1 normal, 2 above normal, 3 highest, -1 idle.
// Raising priority needs privileges on this system, so the request is a hint and always succeeds.
bool setPriorityHint(int level);

// True on the thread that ran the program's static initialisers (the main thread).
bool isMainThread();

// A mutex that the owning thread may lock again; each lock needs its unlock.
class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    // Waits at most the given seconds; false when the time ran out.
    bool lockFor(double seconds);
    void unlock();

private:
    struct Impl;
    Impl* mImpl;
};

// A manual- or auto-reset event.
class Event {
public:
    explicit Event(bool manualReset = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Waits at most the given seconds (negative: forever); true when the event was set.
    bool wait(double seconds);

private:
    struct Impl;
    Impl* mImpl;
};

}  // namespace plat::thread
