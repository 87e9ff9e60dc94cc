// The name look-up service: resolving on its worker, cancelling and stopping.
#include "platform/clock.h"
#include "support/vyxdns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

// Drives the look-up service as a caller does: start a request, then poll it until it is no longer
// pending. Polling gives up after 5000 sleeps of a millisecond and returns the pending state, so a
// stuck worker fails a test and does not hang it. The fixture starts the service before each test
// and stops it afterwards. Where timing matters, a hook holds the worker inside a look-up until
// the test lets it go.
int32_t waitForResult(CDnsRequest& request, SHostInfo& info) {
    int32_t state = CDnsRequest::kPending;
    for (int i = 0; i < 5000 && state == CDnsRequest::kPending; ++i) {
        state = request.getResult(&info);
        plat::clock::sleepFor(0.001);
    }
    return state;
}

// Compares raw bytes, padding included, which is why the reference is cleared with memset.
bool isZeroed(const SHostInfo& info) {
    SHostInfo zero;
    std::memset(&zero, 0, sizeof(zero));
    return std::memcmp(&info, &zero, sizeof(info)) == 0;
}

class DnsTest : public ::testing::Test {
protected:
    void SetUp() override { initDns(); }
    void TearDown() override { killDns(); }
};

TEST_F(DnsTest, ResolvesNamesOnTheWorker) {
    CDnsRequest byName;
    CDnsRequest dotted;
    byName.lookupName("localhost");
    dotted.lookupName("10.20.30.40");
    SHostInfo info;
    ASSERT_EQ(waitForResult(byName, info), CDnsRequest::kDone);
    bool loopbackFound = false;
    for (int i = 0; i < info.addressCount; ++i) {
        loopbackFound = loopbackFound || info.addresses[i].hostValue() == 0x7F000001u;
    }
    EXPECT_TRUE(loopbackFound);
    ASSERT_EQ(waitForResult(dotted, info), CDnsRequest::kDone);
    EXPECT_STREQ(info.name, "10.20.30.40");
    EXPECT_EQ(info.addresses[0].hostValue(), 0x0A141E28u);
}

TEST_F(DnsTest, IdleRequestGivesAZeroedResult) {
    CDnsRequest request;
    SHostInfo info;
    // Filled with non-zero bytes first, so the zeros checked below must come from getResult.
    std::memset(&info, 0xAB, sizeof(info));
    EXPECT_EQ(request.getResult(&info), CDnsRequest::kIdle);
    EXPECT_TRUE(isZeroed(info));
}

// While it lives, each look-up waits on the worker until release is called.
class HeldLookUps {
public:
    // The flags are static and keep the values of an earlier use. They are reset before the hook
    // goes in, or a stale release would let the worker straight through.
    HeldLookUps() {
        sStarted.store(false);
        sReleased.store(false);
        setDnsLookUpHook(hold);
    }
    // Releases first, so that a test left early by a failed assertion does not leave the worker
    // waiting when TearDown stops the service.
    ~HeldLookUps() {
        release();
        setDnsLookUpHook(nullptr);
    }
    HeldLookUps(const HeldLookUps&) = delete;
    HeldLookUps& operator=(const HeldLookUps&) = delete;

    bool waitUntilStarted() const {
        for (int i = 0; i < 5000 && !sStarted.load(); ++i) {
            plat::clock::sleepFor(0.001);
        }
        return sStarted.load();
    }
    void release() { sReleased.store(true); }

private:
    // Runs on the worker with no object to reach, hence the static flags; two holders at once
    // would share them.
    static void hold() {
        sStarted.store(true);
        while (!sReleased.load()) {
            plat::clock::sleepFor(0.001);
        }
    }

    static inline std::atomic<bool> sStarted{false};
    static inline std::atomic<bool> sReleased{false};
};

TEST_F(DnsTest, CancelledRequestIsNeverWrittenTo) {
    HeldLookUps held;
    CDnsRequest request;
    request.lookupName("127.0.0.1");
    ASSERT_TRUE(held.waitUntilStarted()) << "the worker took the request";
    // The worker is inside the hook here, so the request is cancelled after it was taken but
    // before its look-up can finish.
    request.cancel();
    // Served one at a time: when the next request is done, the cancelled look-up has ended.
    CDnsRequest next;
    next.lookupName("127.0.0.1");
    held.release();
    SHostInfo info;
    ASSERT_EQ(waitForResult(next, info), CDnsRequest::kDone);
    EXPECT_EQ(request.state.load(), CDnsRequest::kIdle);
    EXPECT_TRUE(isZeroed(request.result)) << "the finished look-up wrote into a cancelled request";
}

TEST_F(DnsTest, StoppingTheServiceEmptiesTheQueue) {
    CDnsRequest first;
    CDnsRequest second;
    first.lookupName("localhost");
    second.lookupName("127.0.0.1");
    killDns();
    // Only "not pending" is asked for, since the worker may or may not have finished this request
    // before the stop.
    EXPECT_NE(first.state.load(), CDnsRequest::kPending);
    EXPECT_NE(second.state.load(), CDnsRequest::kPending);
    // The service starts again for the next request.
    CDnsRequest again;
    again.lookupName("127.0.0.1");
    SHostInfo info;
    EXPECT_EQ(waitForResult(again, info), CDnsRequest::kDone);
}

TEST_F(DnsTest, ReverseLookUpOfLoopback) {
    CDnsRequest request;
    IpAddr loopback;
    loopback.set(127, 0, 0, 1);
    request.lookupAddress(loopback);
    SHostInfo info;
    const int32_t state = waitForResult(request, info);
    ASSERT_EQ(state, CDnsRequest::kDone);
    // The name given to loopback depends on the machine, so it only has to be non-empty.
    EXPECT_GT(std::strlen(info.name), 0u);
    EXPECT_EQ(info.addresses[0].hostValue(), 0x7F000001u);
}

}  // namespace
