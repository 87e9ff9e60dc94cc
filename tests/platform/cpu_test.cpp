// The processor count follows the calling thread's affinity.
#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

namespace {

// Narrows the calling thread to some of the processors it may use, and puts the mask back.
class CpuAffinityTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPU_ZERO(&mSaved);
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(mSaved), &mSaved), 0);
    }
    void TearDown() override { pthread_setaffinity_np(pthread_self(), sizeof(mSaved), &mSaved); }

    // The first `count` processors of the saved mask; false when it has fewer.
    bool narrowTo(const int count) {
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &mSaved)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        return taken == count && pthread_setaffinity_np(pthread_self(), sizeof(narrowed), &narrowed) == 0;
    }

    cpu_set_t mSaved;
};

TEST_F(CpuAffinityTest, CountIsTheProcessorsTheThreadMayRunOn) {
    EXPECT_EQ(plat::cpu::processorCount(), CPU_COUNT(&mSaved));
    for (const int count : {1, 2}) {
        if (count > CPU_COUNT(&mSaved)) {
            continue;
        }
        ASSERT_TRUE(narrowTo(count));
        EXPECT_EQ(plat::cpu::processorCount(), count);
    }
}

}  // namespace
