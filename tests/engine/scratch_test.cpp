// Scratch memory: alignment, pushes and pops, capacity and overflows.
#include "TestFolder.h"
#include "engine/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Checks a stack of scratch memory that hands out 16-byte aligned blocks and takes them back by
// size rather than by address. The fixture starts the stack before each test and frees it
// afterwards, so a test begins with nothing pushed and need not pop what it leaves. Addresses
// become integers so that distances between blocks can be compared. Fatal cases run inside
// EXPECT_EXIT, whose child process exits while the stack of the test itself stays as it was.
class ScratchMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { initScratchMemory(); }
    void TearDown() override { freeScratchMemory(); }

    static uintptr_t address(const void* const p) { return reinterpret_cast<uintptr_t>(p); }

    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(ScratchMemoryTest, BlocksAreAlignedTo16Bytes) {
    for (const int64_t size : {1, 7, 16, 33}) {
        EXPECT_EQ(address(pushScratchMemory(size)) % 16, 0u) << size;
    }
}

struct StepCase {
    int64_t size;
    uintptr_t step;
};

class ScratchStepTest : public ScratchMemoryTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ScratchStepTest, PushAndPopMoveTheTopByTheRoundedSize) {
    const StepCase c = GetParam();
    const uintptr_t first = address(pushScratchMemory(c.size));
    // A push of 0 bytes returns the top without moving it, so it serves to read the top.
    EXPECT_EQ(address(pushScratchMemory(0)), first + c.step);
    popScratchMemory(c.size);
    EXPECT_EQ(address(pushScratchMemory(0)), first);
}

// Sizes round up to a multiple of 16: 16 stays 16, 17 takes 32, and 1000 takes 63 * 16 = 1008.
INSTANTIATE_TEST_SUITE_P(Cases, ScratchStepTest,
                         ::testing::Values(StepCase{0, 0}, StepCase{1, 16}, StepCase{15, 16}, StepCase{16, 16},
                                           StepCase{17, 32}, StepCase{1000, 1008}));

TEST_F(ScratchMemoryTest, NestedPushesPopInReverseOrder) {
    const uintptr_t a = address(pushScratchMemory(100));
    const uintptr_t b = address(pushScratchMemory(40));
    EXPECT_EQ(b, a + 112);
    popScratchMemory(40);
    popScratchMemory(100);
    EXPECT_EQ(address(pushScratchMemory(1)), a);
}

TEST_F(ScratchMemoryTest, APushEndingExactlyAtTheCapacitySucceeds) {
    const uintptr_t base = address(pushScratchMemory(kScratchMemorySize));
    popScratchMemory(kScratchMemorySize);
    // Leaves exactly 16 bytes, which the next push may use up to the last one.
    EXPECT_EQ(address(pushScratchMemory(kScratchMemorySize - 16)), base);
    EXPECT_EQ(address(pushScratchMemory(16)), base + kScratchMemorySize - 16);
}

struct OverflowCase {
    const char* name;
    int64_t first;
    int64_t second;
};

class ScratchOverflowTest : public ScratchMemoryTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(ScratchOverflowTest, RunningPastTheBlockIsFatal) {
    const OverflowCase c = GetParam();
    EXPECT_EXIT(
        {
            pushScratchMemory(c.first);
            pushScratchMemory(c.second);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: pushScratchMemory - stack overflow"))
        << c.name;
}

// With 16 bytes left, 17 rounds to 32 and no longer fits. A push of -16 would only bring the top
// back to the base, so a check of the upper end alone would let it through. The last size is 2^63
// - 8, which rounds up to 2^63, one more than an int64_t can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchOverflowTest,
    ::testing::Values(OverflowCase{"one byte past a full stack", kScratchMemorySize, 1},
                      OverflowCase{"rounding past the end", kScratchMemorySize - 16, 17},
                      OverflowCase{"negative size", 16, -16},
                      OverflowCase{"huge size", 0, std::numeric_limits<int64_t>::max()},
                      OverflowCase{"size that wraps when rounded", 0, std::numeric_limits<int64_t>::max() - 7}));

TEST_F(ScratchMemoryTest, PoppingMoreThanWasPushedIsFatal) {
    EXPECT_EXIT(
        {
            pushScratchMemory(16);
            popScratchMemory(17);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: popScratchMemory - stack imbalance"));
    // The push above happened in the child process, so the stack is still empty here.
    EXPECT_EXIT(popScratchMemory(1), ExitedWithCode(1), HasSubstr("Veltmoor: popScratchMemory - stack imbalance"));
    EXPECT_EXIT(
        {
            pushScratchMemory(32);
            popScratchMemory(-16);
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: popScratchMemory - stack imbalance"));
}

// No fixture, because the first push has to come before initScratchMemory.
TEST(ScratchMemoryLifeTest, NothingCanBePushedBeforeStartUpOrAfterShutdown) {
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    EXPECT_EXIT(pushScratchMemory(1), ExitedWithCode(1), HasSubstr("Veltmoor: pushScratchMemory - stack overflow"));
    initScratchMemory();
    pushScratchMemory(64);
    freeScratchMemory();
    EXPECT_EXIT(pushScratchMemory(1), ExitedWithCode(1), HasSubstr("Veltmoor: pushScratchMemory - stack overflow"));
}

}  // namespace
