// Name look-ups on a thread of their own.
#include "support/vyxdns.h"

#include "platform/clock.h"
#include "platform/thread.h"
#include "support/fatal.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Resolves host names and addresses in the background. A request object links itself into a queue
// and submit starts a worker thread if none is running; the worker serves the head of the queue,
// stores the result in the request and ends when the queue is empty. The mutex guards the queue
// and gCurrentRequest, while the thread state and each request's state are atomic so that they can
// be polled without it. Requests are not copied into the queue, so they have to leave it before
// they are destroyed.
enum ThreadState : int32_t { kNotRunning = 0, kStarting = 1, kRunning = 2, kEnding = -1 };

plat::thread::RecursiveMutex* gDnsMutex = nullptr;
CDnsRequest* gQueueHead = nullptr;
CDnsRequest* gCurrentRequest = nullptr;
std::atomic<int32_t> gThreadState{kNotRunning};
std::atomic<void (*)()> gLookUpHook{nullptr};

void yieldOnce() {
    plat::clock::sleepFor(0.0);
}

// Removes a request from the queue; the caller holds the mutex.
void removeFromQueue(CDnsRequest* const request) {
    // Walking the links rather than the requests lets the head be removed like any other entry. A
    // request that is not queued is left alone, so callers need not check first.
    for (CDnsRequest** link = &gQueueHead; *link != nullptr; link = &(*link)->next) {
        if (*link == request) {
            *link = request->next;
            request->next = nullptr;
            return;
        }
    }
}

void dnsThread(void*) {
    gThreadState.store(kRunning);
    while (gThreadState.load() == kRunning) {
        if (!gDnsMutex->lockFor(0.05)) {
            yieldOnce();
            continue;
        }
        if (gQueueHead == nullptr) {
            // The ending state is set while the mutex is held. A submit that gets the mutex
            // afterwards therefore sees that this worker will not look at the queue again, and
            // waits to start a new one.
            gThreadState.store(kEnding);
            gDnsMutex->unlock();
            break;
        }
        // Name and address are copied because the look-up runs without the mutex, and the request
        // may be cancelled, reused or destroyed meanwhile. The request itself stays at the head of
        // the queue until the answer is in.
        char name[sizeof(gQueueHead->name)];
        std::memcpy(name, gQueueHead->name, sizeof(name));
        const IpAddr address = gQueueHead->address;
        gCurrentRequest = gQueueHead;
        gDnsMutex->unlock();
        if (void (*const hook)() = gLookUpHook.load(); hook != nullptr) {
            hook();
        }

        SHostInfo found;
        int foundAny = 0;
        // An empty name marks a look-up by address, as lookupAddress sets it up.
        if (name[0] != '\0') {
            debugPrintf("DNS: %s\n", name);
            foundAny = lookupHost(name, &found);
            char resultText[32] = "(FAILED)";
            if (foundAny != 0) {
                found.addresses[0].toString(resultText, sizeof(resultText));
            }
            debugPrintf("DNS: %s  ->  %s\n", name, resultText);
        } else {
            foundAny = lookupHostAddress(address, &found);
        }

        gDnsMutex->lock();
        // cancel and killDns clear gCurrentRequest, so the answer to an abandoned look-up is
        // dropped here instead of being written into an object that may be gone.
        if (gCurrentRequest != nullptr) {
            CDnsRequest* const request = gCurrentRequest;
            if (foundAny != 0) {
                request->result = found;
                // The release store follows the copy of the result, so a getResult that reads
                // kDone with its acquire load also sees the complete result.
                request->state.store(CDnsRequest::kDone, std::memory_order_release);
            } else {
                request->state.store(CDnsRequest::kFailed, std::memory_order_release);
            }
            removeFromQueue(request);
            gCurrentRequest = nullptr;
        }
        gDnsMutex->unlock();
    }
    gThreadState.store(kNotRunning);
}

}  // namespace

void initDns() {
    if (gDnsMutex != nullptr) {
        return;
    }
    gDnsMutex = new (std::nothrow) plat::thread::RecursiveMutex();
    if (gDnsMutex == nullptr) {
        FATAL_ERROR("Can't create mutex");
    }
}

void killDns() {
    if (gDnsMutex == nullptr) {
        return;
    }
    gDnsMutex->lock();
    while (gQueueHead != nullptr) {
        CDnsRequest* const request = gQueueHead;
        gQueueHead = request->next;
        request->next = nullptr;
        request->state.store(CDnsRequest::kIdle);
    }
    gCurrentRequest = nullptr;
    gDnsMutex->unlock();
    // The wait comes after the unlock because the worker needs the mutex to find the queue empty
    // and end. A look-up already in progress is waited out.
    while (gThreadState.load() != kNotRunning) {
        yieldOnce();
    }
}

void setDnsLookUpHook(void (*const hook)()) {
    gLookUpHook.store(hook);
}

CDnsRequest::CDnsRequest() {
    name[0] = '\0';
    address.set(0, 0, 0, 0);
    std::memset(&result, 0, sizeof(result));
}

CDnsRequest::~CDnsRequest() {
    // Neither the queue nor the worker may keep a pointer to a destroyed request.
    cancel();
}

void CDnsRequest::lookupName(const char* const hostName) {
    cancel();
    std::snprintf(name, sizeof(name), "%s", hostName != nullptr ? hostName : "");
    std::memset(&result, 0, sizeof(result));
    submit();
}

void CDnsRequest::lookupAddress(const IpAddr& hostAddress) {
    cancel();
    name[0] = '\0';
    address = hostAddress;
    std::memset(&result, 0, sizeof(result));
    submit();
}

void CDnsRequest::submit() {
    // Requests made before the service was started still find their mutex.
    initDns();
    gDnsMutex->lock();
    state.store(kPending);
    next = nullptr;
    CDnsRequest** tail = &gQueueHead;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = this;
    // A worker that is ending no longer reads the queue, so its end is awaited before a new one is
    // started. It needs no mutex to finish, so waiting with the mutex held cannot block it.
    for (int32_t threadState = gThreadState.load(); threadState != kNotRunning && threadState != kRunning;
         threadState = gThreadState.load()) {
        yieldOnce();
    }
    if (gThreadState.load() == kNotRunning) {
        gThreadState.store(kStarting);
        plat::thread::Thread worker;
        if (worker.start(dnsThread, nullptr)) {
            // The new thread sets kRunning before it first tries the mutex, so this wait ends
            // although the mutex is held here.
            while (gThreadState.load() == kStarting) {
                yieldOnce();
            }
            worker.detach();
        } else {
            // Without a worker the request could never finish.
            gThreadState.store(kNotRunning);
            removeFromQueue(this);
            state.store(kFailed);
        }
    }
    gDnsMutex->unlock();
}

int32_t CDnsRequest::getResult(SHostInfo* const out) {
    // The state is read once, so the returned value and the choice between copying and zeroing
    // agree even if the worker finishes in between.
    const int32_t current = state.load(std::memory_order_acquire);
    if (current == kPending) {
        yieldOnce();
    }
    if (out != nullptr) {
        if (current == kDone) {
            *out = result;
        } else {
            std::memset(out, 0, sizeof(*out));
        }
    }
    return current;
}

void CDnsRequest::unlink() {
    if (gDnsMutex == nullptr) {
        return;
    }
    gDnsMutex->lock();
    // gCurrentRequest is left as it is, so a look-up already in progress for this request still
    // delivers its result; cancel prevents that.
    removeFromQueue(this);
    gDnsMutex->unlock();
}

void CDnsRequest::cancel() {
    if (gDnsMutex == nullptr) {
        state.store(kIdle);
        return;
    }
    gDnsMutex->lock();
    removeFromQueue(this);
    if (gCurrentRequest == this) {
        gCurrentRequest = nullptr;
    }
    state.store(kIdle);
    gDnsMutex->unlock();
}
