// Threads, the recursive mutex, events and the millisecond clock.
#include "platform/clock.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(Thread, RunsTheRoutineWithItsParameter) {
    std::atomic<int> value{0};
    plat::thread::Thread thread;
    // The lambda captures nothing and reaches value through the pointer, so value has to outlive
    // the thread; join() sees to that.
    ASSERT_TRUE(thread.start([](void* p) { static_cast<std::atomic<int>*>(p)->store(7); }, &value));
    thread.join();
    EXPECT_EQ(value.load(), 7);
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, KnowsTheMainThread) {
    EXPECT_TRUE(plat::thread::isMainThread());
    // Starts as true, so the test passes only if the routine ran and stored false.
    std::atomic<bool> onMain{true};
    plat::thread::Thread thread;
    thread.start([](void* p) { static_cast<std::atomic<bool>*>(p)->store(plat::thread::isMainThread()); }, &onMain);
    thread.join();
    EXPECT_FALSE(onMain.load());
}

TEST(RecursiveMutex, OwnerLocksAgainOthersTimeOut) {
    plat::thread::RecursiveMutex mutex;
    mutex.lock();
    // The owner's second lock succeeds at once even with no time to wait. The mutex is now held
    // twice.
    EXPECT_TRUE(mutex.lockFor(0.0));
    // -1 means no answer yet, 0 timed out and 1 got the lock.
    std::atomic<int> otherGotIt{-1};
    struct Args {
        plat::thread::RecursiveMutex* mutex;
        std::atomic<int>* result;
    } args{&mutex, &otherGotIt};
    plat::thread::Thread other;
    other.start(
        [](void* p) {
            auto* a = static_cast<Args*>(p);
            const bool got = a->mutex->lockFor(0.05);
            if (got) {
                // Gives the lock back before the thread ends, or the mutex would be left with an
                // owner that is gone.
                a->mutex->unlock();
            }
            a->result->store(got ? 1 : 0);
        },
        &args);
    other.join();
    EXPECT_EQ(otherGotIt.load(), 0) << "another thread must wait while the owner holds the lock";
    // Two unlocks pair with lock() and lockFor(0.0) above.
    mutex.unlock();
    mutex.unlock();
    plat::thread::Thread later;
    later.start(
        [](void* p) {
            auto* a = static_cast<Args*>(p);
            // The mutex is free by now; the full second only allows for a slow machine. The result
            // goes from 0 to 1 in the same args.
            const bool got = a->mutex->lockFor(1.0);
            if (got) {
                a->mutex->unlock();
            }
            a->result->store(got ? 1 : 0);
        },
        &args);
    later.join();
    EXPECT_EQ(otherGotIt.load(), 1) << "each lock needs its own unlock, then others get it";
}

TEST(Event, AutoResetWakesOnceManualStaysSet) {
    plat::thread::Event autoReset(false);
    EXPECT_FALSE(autoReset.wait(0.0));
    autoReset.set();
    EXPECT_TRUE(autoReset.wait(0.0));
    // The successful wait before this one used up the set, so a second wait finds nothing.
    EXPECT_FALSE(autoReset.wait(0.0));

    plat::thread::Event manual(true);
    manual.set();
    EXPECT_TRUE(manual.wait(0.0));
    EXPECT_TRUE(manual.wait(0.0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0.01));
}

TEST(Clock, MillisecondsAdvanceWithSleep) {
    const uint64_t before = plat::clock::monotonicNs();
    plat::clock::sleepFor(0.02);
    const uint64_t elapsed = plat::clock::monotonicNs() - before;
    // 0.02 s is 20,000,000 ns. There is no upper bound, because a busy machine may wake the thread
    // late.
    EXPECT_GE(elapsed, 20000000ull);
    plat::clock::sleepFor(0.0);  // yields without sleeping
}

}  // namespace
