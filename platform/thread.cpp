// Threads, recursive mutexes and events.
#include "platform/thread.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace plat::thread {

namespace {

// Wraps POSIX threads and mutexes and a condition variable in small classes that keep the system
// types behind an Impl pointer. A started Thread holds its handle until join or detach gives it
// up, and can then be started again. An Event lets waiting threads pass by a flag under its own
// mutex. This constant is set during static initialisation, so it names the thread that
// isMainThread compares with.
const pthread_t kMainThread = pthread_self();

struct StartBlock {
    StartRoutine routine;
    void* parameter;
};

void* threadEntry(void* raw) {
    // Copied and freed before the routine runs, so the block is gone even if the routine ends the
    // thread itself.
    const StartBlock block = *static_cast<StartBlock*>(raw);
    delete static_cast<StartBlock*>(raw);
    block.routine(block.parameter);
    return nullptr;
}

// Gives the absolute real-time clock value that pthread_mutex_timedlock expects. With 1.75 seconds
// and a clock at 500000000 ns, the sum is 1250000000 ns, which carries one more second and leaves
// 250000000.
timespec deadlineAfter(const double seconds) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double whole = static_cast<double>(static_cast<long long>(seconds));
    ts.tv_sec += static_cast<time_t>(whole);
    ts.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

}  // namespace

struct Thread::Impl {
    pthread_t handle;
};

// A thread still held is let go, not waited for, so its routine may outlive this object.
Thread::~Thread() {
    if (mStarted) {
        detach();
    }
}

bool Thread::start(const StartRoutine routine, void* const parameter) {
    if (mStarted) {
        return false;
    }
    // Belongs to the new thread once that starts, and is freed here when it does not.
    auto* const block = new StartBlock{routine, parameter};
    auto* const impl = new Impl{};
    if (pthread_create(&impl->handle, nullptr, threadEntry, block) != 0) {
        delete block;
        delete impl;
        return false;
    }
    mImpl = impl;
    // Stays true after the routine has returned, until join or detach.
    mStarted = true;
    return true;
}

void Thread::join() {
    if (!mStarted) {
        return;
    }
    pthread_join(mImpl->handle, nullptr);
    delete mImpl;
    mImpl = nullptr;
    mStarted = false;
}

void Thread::detach() {
    if (!mStarted) {
        return;
    }
    pthread_detach(mImpl->handle);
    delete mImpl;
    mImpl = nullptr;
    mStarted = false;
}

bool setPriorityHint(const int level) {
    (void)level;
    return true;
}

bool isMainThread() {
    return pthread_equal(pthread_self(), kMainThread) != 0;
}

struct RecursiveMutex::Impl {
    pthread_mutex_t mutex;
};

RecursiveMutex::RecursiveMutex() : mImpl(new Impl{}) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mImpl->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex() {
    pthread_mutex_destroy(&mImpl->mutex);
    delete mImpl;
}

void RecursiveMutex::lock() {
    pthread_mutex_lock(&mImpl->mutex);
}

bool RecursiveMutex::lockFor(const double seconds) {
    // Negative means no limit. With 0 a mutex held by another thread is given up on at once.
    if (seconds < 0.0) {
        lock();
        return true;
    }
    const timespec deadline = deadlineAfter(seconds);
    return pthread_mutex_timedlock(&mImpl->mutex, &deadline) == 0;
}

void RecursiveMutex::unlock() {
    pthread_mutex_unlock(&mImpl->mutex);
}

struct Event::Impl {
    std::mutex mutex;
    std::condition_variable signal;
    bool manualReset;
    bool isSet = false;
};

Event::Event(const bool manualReset) : mImpl(new Impl{}) {
    mImpl->manualReset = manualReset;
}

Event::~Event() {
    delete mImpl;
}

void Event::set() {
    {
        const std::lock_guard<std::mutex> guard(mImpl->mutex);
        mImpl->isSet = true;
    }
    // A manual event keeps its flag up, so everyone waiting may pass. With an automatic one the
    // first waiter takes the flag down, so one is woken.
    if (mImpl->manualReset) {
        mImpl->signal.notify_all();
    } else {
        mImpl->signal.notify_one();
    }
}

void Event::reset() {
    const std::lock_guard<std::mutex> guard(mImpl->mutex);
    mImpl->isSet = false;
}

bool Event::wait(const double seconds) {
    std::unique_lock<std::mutex> guard(mImpl->mutex);
    // Tested before sleeping and after waking, so an earlier set counts and a false wake-up does
    // not. Two sets before a wait on an automatic event let one waiter pass.
    const auto isSet = [this] { return mImpl->isSet; };
    if (seconds < 0.0) {
        mImpl->signal.wait(guard, isSet);
    } else if (!mImpl->signal.wait_for(guard, std::chrono::duration<double>(seconds), isSet)) {
        return false;
    }
    if (!mImpl->manualReset) {
        mImpl->isSet = false;
    }
    return true;
}

}  // namespace plat::thread
