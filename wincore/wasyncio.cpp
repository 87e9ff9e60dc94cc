// Asynchronous reads on a worker thread.
#include "wincore/wasyncio.h"

#include "platform/fs.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "wincore/winsys.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Byte ranges of files are read on one worker thread, through a fixed table of slots that carry a
// read from queued over reading to done or failed. submitAsyncRead fills a free slot and wakes the
// worker, which claims a queued slot under gAsyncMutex, reads with the mutex released and takes it
// again to publish the result. finishAsyncReadHere can claim a queued slot in the same way on the
// caller's thread. A slot goes back to free only through releaseAsyncRead, so each successful
// submit needs a release. initAsyncIO must run before the first submit.
constexpr double kIdleSleep = 0.02;
constexpr double kWaitSleep = 0.01;

constexpr int32_t kThreadStopped = 0;
constexpr int32_t kThreadStarting = 1;
constexpr int32_t kThreadRunning = 2;
constexpr int32_t kThreadStopping = -1;

struct SAsyncRead {
    // Written with release order after the buffer, read with acquire order, so that a reader
    // that sees "done" also sees the bytes.
    std::atomic<int32_t> state{kAsyncFree};
    char path[kMaxHostPath] = {};
    int64_t offset = 0;
    int64_t size = 0;
    void* buffer = nullptr;
};

SAsyncRead gSlots[kAsyncSlotCount];
SysHandle gAsyncMutex = nullptr;
SysHandle gAsyncThread = nullptr;
std::atomic<int32_t> gAsyncThreadState{kThreadStopped};
int32_t gLastServed = 0;  // worker only

// Wakes an idle worker as soon as a read is queued or it is asked to stop, instead of at the end
// of its idle poll.
std::mutex gWakeMutex;
std::condition_variable gWake;
// Stays set until idleWait clears it, so a wake sent while the worker is between its slot search
// and its wait is not lost.
bool gWakeRequested = false;

void wakeWorker() {
    {
        const std::lock_guard<std::mutex> lock(gWakeMutex);
        gWakeRequested = true;
    }
    gWake.notify_one();
}

// Wakes the callers that wait for a read in progress to end.
std::mutex gEndMutex;
std::condition_variable gReadEnded;

void endRead(SAsyncRead& slot, const bool ok) {
    slot.state.store(ok ? kAsyncDone : kAsyncFailed, std::memory_order_release);
    {
        // The empty lock closes a gap: a waiter in lockIdleSlot that has just seen kAsyncReading
        // holds gEndMutex until it sleeps, so the notification cannot fall between its check and
        // its sleep.
        const std::lock_guard<std::mutex> lock(gEndMutex);
    }
    gReadEnded.notify_all();
}

void idleWait() {
    std::unique_lock<std::mutex> lock(gWakeMutex);
    gWake.wait_for(lock, std::chrono::duration<double>(kIdleSleep), [] { return gWakeRequested; });
    gWakeRequested = false;
}

// Reads the whole range of a slot; the slot's fields do not change while it is being read.
bool readSlot(const SAsyncRead& slot) {
    FILE* const file = plat::fs::open(slot.path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = slot.offset == 0 || ::fseeko(file, static_cast<off_t>(slot.offset), SEEK_SET) == 0;
    // A short read counts as a failure. A read of 0 bytes succeeds once the file is open and
    // positioned, without touching the buffer.
    if (ok && slot.size > 0) {
        ok = std::fread(slot.buffer, 1, static_cast<size_t>(slot.size), file) == static_cast<size_t>(slot.size);
    }
    std::fclose(file);
    return ok;
}

// The next queued slot after the one served last, each of 1..31 tried once; 0 when none.
int32_t findQueuedSlot() {
    for (int32_t step = 1; step < kAsyncSlotCount; ++step) {
        // Round robin over 1..31: after slot 5 the first step gives (5 + 0) % 31 + 1 = 6 and the
        // last (5 + 30) % 31 + 1 = 5, so the slot just served comes last and low numbers cannot
        // starve high ones.
        const int32_t slot = (gLastServed + step - 1) % (kAsyncSlotCount - 1) + 1;
        if (gSlots[slot].state.load(std::memory_order_relaxed) == kAsyncQueued) {
            return slot;
        }
    }
    return 0;
}

void asyncReadThread(void*) {
    int32_t expected = kThreadStarting;
    gAsyncThreadState.compare_exchange_strong(expected, kThreadRunning, std::memory_order_acq_rel);
    for (;;) {
        waitMutex(gAsyncMutex);
        if (gAsyncThreadState.load(std::memory_order_acquire) <= 0) {
            break;
        }
        const int32_t slot = findQueuedSlot();
        if (slot == 0) {
            releaseMutex(gAsyncMutex);
            idleWait();
            continue;
        }
        gLastServed = slot;
        // Marked under the mutex, so that finishAsyncReadHere cannot claim the same slot and
        // releaseAsyncRead waits for the read.
        gSlots[slot].state.store(kAsyncReading, std::memory_order_relaxed);
        releaseMutex(gAsyncMutex);

        const bool ok = readSlot(gSlots[slot]);

        waitMutex(gAsyncMutex);
        endRead(gSlots[slot], ok);
        releaseMutex(gAsyncMutex);
    }
    releaseMutex(gAsyncMutex);
    gAsyncThreadState.store(kThreadStopped, std::memory_order_release);
}

bool isSlotNumber(const int32_t slot) {
    return slot >= 1 && slot < kAsyncSlotCount;
}

// Takes the mutex once no thread is reading the slot.
void lockIdleSlot(const int32_t slot) {
    const auto reading = [slot] { return gSlots[slot].state.load(std::memory_order_acquire) == kAsyncReading; };
    for (;;) {
        waitMutex(gAsyncMutex);
        if (!reading()) {
            return;
        }
        // The mutex is given up before the wait, since the reading thread needs it to publish its
        // result. The state is tested again under the mutex afterwards, because the slot may have
        // been reused meanwhile.
        releaseMutex(gAsyncMutex);
        std::unique_lock<std::mutex> lock(gEndMutex);
        gReadEnded.wait_for(lock, std::chrono::duration<double>(kWaitSleep), [&] { return !reading(); });
    }
}

}  // namespace

void initAsyncIO() {
    gAsyncMutex = createMutex();
    if (gAsyncMutex == nullptr) {
        FATAL_ERROR("initAsyncIO - no mutex");
    }
    // Set before the thread exists: the worker changes only kThreadStarting to kThreadRunning, and
    // the loop below waits for that change.
    gAsyncThreadState.store(kThreadStarting, std::memory_order_release);
    gAsyncThread = createThread(asyncReadThread, nullptr);
    if (gAsyncThread == nullptr) {
        FATAL_ERROR("initAsyncIO - no thread");
    }
    while (gAsyncThreadState.load(std::memory_order_acquire) == kThreadStarting) {
        sleepSeconds(kWaitSleep);
    }
}

void killAsyncIO() {
    if (gAsyncMutex == nullptr) {
        return;
    }
    for (int32_t slot = 1; slot < kAsyncSlotCount; ++slot) {
        releaseAsyncRead(slot);
    }
    if (gAsyncThread != nullptr) {
        while (gAsyncThreadState.load(std::memory_order_acquire) == kThreadStarting) {
            sleepSeconds(kWaitSleep);
        }
        int32_t expected = kThreadRunning;
        gAsyncThreadState.compare_exchange_strong(expected, kThreadStopping, std::memory_order_acq_rel);
        wakeWorker();
        joinThread(gAsyncThread);
        closeHandle(gAsyncThread);
        gAsyncThread = nullptr;
    }
    gAsyncThreadState.store(kThreadStopped, std::memory_order_release);
    // Closed only after the join, because the worker uses this mutex up to its last steps.
    closeHandle(gAsyncMutex);
    gAsyncMutex = nullptr;
    gLastServed = 0;
}

bool isAsyncIORunning() {
    return gAsyncMutex != nullptr;
}

int32_t submitAsyncRead(const SFileInfo* const info, const int64_t offset, const int64_t size, void* const buffer) {
    // Comparing size with info->size - offset avoids the sum offset + size, which could overflow.
    // In a file of 100 bytes, offset 60 with size 40 passes, while size 50 exceeds the remaining
    // 40 and gives 0. A null buffer is accepted only for size 0.
    if (info == nullptr || gAsyncMutex == nullptr || offset < 0 || size < 0 || offset > info->size ||
        size > info->size - offset || (size > 0 && buffer == nullptr)) {
        return 0;
    }
    waitMutex(gAsyncMutex);
    int32_t slot = 1;
    while (slot < kAsyncSlotCount && gSlots[slot].state.load(std::memory_order_relaxed) != kAsyncFree) {
        ++slot;
    }
    if (slot == kAsyncSlotCount) {
        releaseMutex(gAsyncMutex);
        return 0;
    }
    SAsyncRead& read = gSlots[slot];
    std::snprintf(read.path, sizeof(read.path), "%s", info->containerPath);
    // The offset becomes one in the container: a file that starts at 1000 there, read from 60,
    // gives 1060.
    read.offset = info->offset + offset;
    read.size = size;
    read.buffer = buffer;
    read.state.store(kAsyncQueued, std::memory_order_release);
    releaseMutex(gAsyncMutex);
    wakeWorker();
    return slot;
}

int32_t getAsyncReadState(const int32_t slot) {
    if (!isSlotNumber(slot)) {
        return kAsyncFailed;
    }
    return gSlots[slot].state.load(std::memory_order_acquire);
}

bool finishAsyncReadHere(const int32_t slot) {
    if (!isSlotNumber(slot) || gAsyncMutex == nullptr) {
        return false;
    }
    waitMutex(gAsyncMutex);
    SAsyncRead& read = gSlots[slot];
    const int32_t state = read.state.load(std::memory_order_acquire);
    // Only a queued read can be claimed here. False covers a free slot as well as one that another
    // thread is reading.
    if (state != kAsyncQueued) {
        releaseMutex(gAsyncMutex);
        return state == kAsyncDone || state == kAsyncFailed;
    }
    read.state.store(kAsyncReading, std::memory_order_relaxed);
    releaseMutex(gAsyncMutex);

    const bool ok = readSlot(read);

    waitMutex(gAsyncMutex);
    endRead(read, ok);
    releaseMutex(gAsyncMutex);
    return true;
}

void releaseAsyncRead(const int32_t slot) {
    if (!isSlotNumber(slot) || gAsyncMutex == nullptr) {
        return;
    }
    lockIdleSlot(slot);
    gSlots[slot].state.store(kAsyncFree, std::memory_order_release);
    releaseMutex(gAsyncMutex);
}
