// The remote heap: handing out ranges, merging frees, alignment, best fit and a full table.
#include "support/CRemoteHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests provide no memory at this address. The heap may only calculate with it and must keep
// its table elsewhere.
constexpr uintptr_t kBase = 0x7F0000100000u;

// A copy of one table entry with the free flag split from the size, so that whole tables can be
// compared. The offset counts from the base address.
struct SBlockView {
    uint32_t offset;
    uint32_t size;
    bool isFree;
    bool operator==(const SBlockView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SBlockView& b) {
    return out << "{" << b.offset << ", " << b.size << (b.isFree ? ", free}" : ", used}");
}

std::vector<SBlockView> blocksOf(const CRemoteHeap& heap) {
    std::vector<SBlockView> result;
    for (int32_t i = 0; i < heap.blockCount(); ++i) {
        const SRemoteHeapBlock& b = heap.block(i);
        // The table keeps the free flag as a bit inside the size, so it has to be masked out
        // before the size means anything.
        result.push_back(SBlockView{b.offset, b.size & ~kRemoteBlockFree, (b.size & kRemoteBlockFree) != 0});
    }
    return result;
}

// The second block ends exactly at 400 + 600 = 1000, so no empty free block may remain behind it.
// An address of 0 reports that nothing fits.
TEST(CRemoteHeapTest, HandsOutTheRangeInOrderUntilItIsFull) {
    CRemoteHeap heap;
    heap.init(kBase, 1000, 1, 8);
    EXPECT_EQ(heap.alloc(400), kBase);
    EXPECT_EQ(heap.alloc(600), kBase + 400);
    EXPECT_EQ(heap.alloc(1), 0u);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 400, false}, {400, 600, false}}));
}

struct MergeCase {
    const char* name;
    std::vector<int> freeOrder;  // indices of the three blocks, in the order they are freed
    std::vector<SBlockView> after;
};

class RemoteHeapMergeTest : public ::testing::TestWithParam<MergeCase> {};

// Three blocks of 30 in a range of 100 leave a free tail of 10 as the fourth entry. Two free
// blocks may never stay side by side, whatever the order of the frees.
TEST_P(RemoteHeapMergeTest, FreeMergesWithFreeNeighbours) {
    const MergeCase c = GetParam();
    CRemoteHeap heap;
    heap.init(kBase, 100, 1, 8);
    const uintptr_t blocks[3] = {heap.alloc(30), heap.alloc(30), heap.alloc(30)};
    for (const int i : c.freeOrder) {
        heap.free(blocks[i]);
    }
    EXPECT_EQ(blocksOf(heap), c.after) << c.name;
}

// In the case with all three, freeing the first leaves 30 free at 0, freeing the third joins the
// tail to 40 at 60, and freeing the middle one must join both sides into a single block of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteHeapMergeTest,
    ::testing::Values(
        MergeCase{"first then second", {0, 1}, {{0, 60, true}, {60, 30, false}, {90, 10, true}}},
        MergeCase{"second then first", {1, 0}, {{0, 60, true}, {60, 30, false}, {90, 10, true}}},
        MergeCase{"third joins the free tail", {2}, {{0, 30, false}, {30, 30, false}, {60, 40, true}}},
        MergeCase{"middle between two free", {0, 2, 1}, {{0, 100, true}}},
        MergeCase{"middle alone", {1}, {{0, 30, false}, {30, 30, true}, {60, 30, false}, {90, 10, true}}}));

TEST(CRemoteHeapTest, FreeIgnoresAddressesThatStartNoBlockInUse) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 1, 8);
    const uintptr_t a = heap.alloc(30);
    heap.alloc(30);
    const std::vector<SBlockView> before = blocksOf(heap);
    // In order: inside a used block, the start of the free tail, just below the range, zero, and
    // beyond the range. None of them may change the table.
    for (const uintptr_t address : {kBase + 10, kBase + 60, kBase - 1, uintptr_t{0}, kBase + 1000}) {
        heap.free(address);
        EXPECT_EQ(blocksOf(heap), before) << address - kBase;
    }
    heap.free(a);
    // The second free finds the block already free and must leave it alone.
    heap.free(a);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 30, true}, {30, 30, false}, {60, 40, true}}));
}

// With alignment 16, a size of 1 takes 16 and 17 takes 32, which keeps the next start aligned. The
// free rest of 52 is not rounded itself.
TEST(CRemoteHeapTest, SizesAreRoundedToTheAlignment) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 16, 8);
    EXPECT_EQ(heap.alloc(1), kBase);
    EXPECT_EQ(heap.alloc(17), kBase + 16);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 16, false}, {16, 32, false}, {48, 52, true}}));
}

// Splitting a block needs a second entry. With a table of one, the request for 10 gets all 100,
// and the free gives all 100 back.
TEST(CRemoteHeapTest, AFullTableHandsOutWholeBlocks) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 1, 1);
    EXPECT_EQ(heap.alloc(10), kBase);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 100, false}}));
    EXPECT_EQ(heap.alloc(1), 0u);
    heap.free(kBase);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 100, true}}));
}

// The sizes 50, 5, 30, 5, 40 and 10 fill the 140 exactly, leaving no free tail to interfere. The
// request for 35 goes to the block of 40 although the one of 50 comes first, and 60 fails despite
// enough free space in total because no single block is that large.
TEST(CRemoteHeapTest, BestFitTakesTheSmallestBlockThatFits) {
    CRemoteHeap heap;
    heap.init(kBase, 140, 1, 8);
    // Free blocks of 50, 30 and 40 in address order, kept apart by used blocks of 5.
    const uintptr_t a = heap.alloc(50);
    heap.alloc(5);
    const uintptr_t b = heap.alloc(30);
    heap.alloc(5);
    const uintptr_t c = heap.alloc(40);
    heap.alloc(10);
    heap.free(a);
    heap.free(b);
    heap.free(c);
    EXPECT_EQ(heap.alloc(30), b);
    EXPECT_EQ(heap.alloc(35), c);
    EXPECT_EQ(heap.alloc(60), 0u);
    EXPECT_EQ(heap.alloc(50), a);
}

// The third request asks for 10 but gets the remaining 30, as a split would need a fourth entry.
// Freeing b and then a merges them into one entry of 70; the table is down to two, so 25 can be
// split off and 45 stay free.
TEST(CRemoteHeapTest, AFullTableSplitsAgainOnceFreesMakeRoom) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 1, 3);
    const uintptr_t a = heap.alloc(40);
    const uintptr_t b = heap.alloc(30);
    EXPECT_EQ(heap.alloc(10), kBase + 70);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 40, false}, {40, 30, false}, {70, 30, false}}));
    heap.free(b);
    heap.free(a);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 70, true}, {70, 30, false}}));
    EXPECT_EQ(heap.alloc(25), kBase);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 25, false}, {25, 45, true}, {70, 30, false}}));
}

// The sizes are signed, so a negative one has to be refused before it is taken as a huge unsigned
// number. A refusal leaves the table untouched.
TEST(CRemoteHeapTest, RefusesSizesOfNothingOrMoreThanTheRange) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 1, 8);
    EXPECT_EQ(heap.alloc(0), 0u);
    EXPECT_EQ(heap.alloc(-5), 0u);
    EXPECT_EQ(heap.alloc(101), 0u);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 100, true}}));
}

// A reset keeps the range and frees everything in it, while a release drops the table as well.
// Until the next init, alloc returns 0 and free does nothing; init may then set another base.
TEST(CRemoteHeapTest, ResetAndReleaseStartOver) {
    CRemoteHeap heap;
    heap.init(kBase, 100, 4, 8);
    heap.alloc(10);
    heap.alloc(20);
    heap.reset();
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 100, true}}));
    heap.release();
    EXPECT_EQ(heap.blockCount(), 0);
    EXPECT_EQ(heap.alloc(1), 0u);
    heap.free(kBase);
    heap.init(kBase + 64, 50, 1, 2);
    EXPECT_EQ(heap.alloc(50), kBase + 64);
}

// The heap must refuse both before init and with a range of length zero, which still has one free
// entry of size 0.
TEST(CRemoteHeapTest, AnEmptyRangeHandsOutNothing) {
    CRemoteHeap heap;
    EXPECT_EQ(heap.alloc(1), 0u);
    heap.init(kBase, 0, 4, 300);
    EXPECT_EQ(heap.alloc(1), 0u);
    EXPECT_EQ(blocksOf(heap), (std::vector<SBlockView>{{0, 0, true}}));
}

}  // namespace
