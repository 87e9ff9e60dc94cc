#pragma once
#include "support/vyxsock.h"

#include <atomic>
#include <cstdint>

// Host look-ups served one at a time, in queue order, by a worker thread.

// Creates the look-up service's mutex once.
void initDns();
// Takes every request out of the queue and waits until the worker has ended.
void killDns();
// For tests: the worker calls the hook (null: none) as each look-up starts, outside the mutex,
// so that a test can hold a look-up in progress.
void setDnsLookUpHook(void (*hook)());

class CDnsRequest {
public:
    enum State : int32_t { kIdle = 0, kPending = 1, kDone = 2, kFailed = -1 };

    CDnsRequest();
    ~CDnsRequest();
    CDnsRequest(const CDnsRequest&) = delete;
    CDnsRequest& operator=(const CDnsRequest&) = delete;

    // Queue a look-up and return at once; a request still queued is cancelled first.
    void lookupName(const char* hostName);
    void lookupAddress(const IpAddr& hostAddress);
    // The state; the result is copied out when done, else the output is zeroed.
    int32_t getResult(SHostInfo* out);
    // Out of the queue, state unchanged.
    void unlink();
    // Out of the queue and never written to again by a look-up in progress; state idle.
    void cancel();

    char name[256];
    IpAddr address;
    SHostInfo result;
    std::atomic<int32_t> state{kIdle};
    CDnsRequest* next = nullptr;

private:
    void submit();
};
