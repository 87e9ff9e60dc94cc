// The array: growth, shrinking, construction of items, assignment and freeing.
#include "support/Array.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// An item that owns a buffer, as image records do, and logs what happens to it.
class CTracked {
public:
    // Counts objects, not buffers: a moved-from object still counts until its destructor runs.
    static int alive;
    // Values in the order of destruction. Objects whose buffer was moved away leave no entry.
    static std::vector<int> destroyed;

    // The -1 tells default-made items apart from those of fill, which count up from 0.
    CTracked() : value(new int(-1)) { ++alive; }
    explicit CTracked(const int v) : value(new int(v)) { ++alive; }
    CTracked(const CTracked& other) : value(new int(*other.value)) { ++alive; }
    // Leaves other with a null buffer, so other may only be assigned to or destroyed afterwards;
    // get would read through null.
    CTracked(CTracked&& other) noexcept : value(std::exchange(other.value, nullptr)) { ++alive; }
    CTracked& operator=(const CTracked& other) {
        // A moved-from target has no buffer and needs one before the write. Otherwise the buffer
        // is reused, which also makes self-assignment harmless.
        if (value == nullptr) {
            value = new int(0);
        }
        *value = *other.value;
        return *this;
    }
    CTracked& operator=(CTracked&& other) noexcept {
        // The old value passes to other and is logged when other dies, not at the assignment.
        std::swap(value, other.value);
        return *this;
    }
    ~CTracked() {
        if (value != nullptr) {
            destroyed.push_back(*value);
        }
        delete value;
        --alive;
    }

    int get() const { return *value; }

private:
    int* value;
};

int CTracked::alive = 0;
std::vector<int> CTracked::destroyed;

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The statics outlive each test, so a failed test would otherwise spoil the next one's
        // counts.
        CTracked::alive = 0;
        CTracked::destroyed.clear();
    }
    // Runs after the test body's locals are gone. A positive count means a leak, a negative one a
    // double destruction.
    void TearDown() override { EXPECT_EQ(CTracked::alive, 0) << "items leaked or destroyed twice"; }

    static void fill(Array<CTracked>& array, const int n) {
        for (int i = 0; i < n; ++i) {
            array.append(CTracked(i));
        }
        // Drops whatever the temporaries logged, so a test sees only the destructions it causes
        // after filling.
        CTracked::destroyed.clear();
    }

    // Every item must still own its buffer, since get reads through the pointer.
    static std::vector<int> values(const Array<CTracked>& array) {
        std::vector<int> result;
        for (int32_t i = 0; i < array.count; ++i) {
            result.push_back(array.at(i)->get());
        }
        return result;
    }
};

struct GrowthCase {
    int32_t step;
    int appends;
    int32_t capacity;
};

class ArrayGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

// A full array grows to count + step + 1. With step 10 the first append gives 0 + 10 + 1 = 11, the
// twelfth 11 + 10 + 1 = 22 and the 23rd 22 + 10 + 1 = 33.
TEST_P(ArrayGrowthTest, GrowsToCountPlusStepPlusOneWhenFull) {
    const GrowthCase c = GetParam();
    Array<int*> array;
    array.step = c.step;
    // Only the addresses matter, so the values stay unset. No case may append more than 64.
    int items[64];
    for (int i = 0; i < c.appends; ++i) {
        EXPECT_EQ(array.append(&items[i]), i);
    }
    EXPECT_EQ(array.count, c.appends);
    EXPECT_EQ(array.capacity, c.capacity) << c.appends << " appends with step " << c.step;
    for (int i = 0; i < c.appends; ++i) {
        EXPECT_EQ(*array.at(i), &items[i]);
    }
}

// Step 10 is tried on both sides of the first growth, at 11 and 12 appends. Step 0 grows by one
// each time, and step 2 goes from 3 to 6 on the fourth append.
INSTANTIATE_TEST_SUITE_P(Cases, ArrayGrowthTest,
                         ::testing::Values(GrowthCase{10, 1, 11}, GrowthCase{10, 11, 11}, GrowthCase{10, 12, 22},
                                           GrowthCase{10, 23, 33}, GrowthCase{0, 3, 3}, GrowthCase{2, 4, 6}));

TEST_F(ArrayTest, StartsEmptyWithStepTen) {
    const Array<int*> array;
    EXPECT_EQ(array.step, 10);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.count, 0);
    // An unused array allocates nothing.
    EXPECT_EQ(array.items, nullptr);
}

TEST_F(ArrayTest, ShrinkingDestroysTheLastItemsFirstAndKeepsTheCapacity) {
    Array<CTracked> array;
    fill(array, 8);
    const int32_t capacity = array.capacity;
    array.setCount(5);
    // Items go from the end down, and none of the surviving five may show up in the log.
    EXPECT_EQ(CTracked::destroyed, (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(array.count, 5);
    EXPECT_EQ(array.capacity, capacity);
    EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ArrayTest, GrowingTheCountConstructsNewItemsInExactStorage) {
    Array<int*> pointers;
    pointers.setCount(5);
    // Setting the count allocates exactly 5, without the step + 1 spare places an append would
    // add.
    EXPECT_EQ(pointers.capacity, 5);
    for (int32_t i = 0; i < 5; ++i) {
        // New pointers must be null rather than whatever the storage held.
        EXPECT_EQ(*pointers.at(i), nullptr);
    }
    Array<CTracked> array;
    fill(array, 2);
    array.setCount(4);
    // Filling two items already reserved 11 places, so this growth stays within the storage and
    // default-constructs items 2 and 3.
    EXPECT_EQ(values(array), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(CTracked::alive, 4);
}

TEST_F(ArrayTest, CountOfZeroOrLessFreesEverythingButTheStep) {
    // A negative count acts as zero. fill clears the log, so the second round does not see the
    // first one's entries.
    for (const int32_t n : {0, -3}) {
        Array<CTracked> array;
        array.step = 4;
        fill(array, 3);
        array.setCount(n);
        EXPECT_EQ(CTracked::destroyed, (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(array.count, 0);
        EXPECT_EQ(array.capacity, 0);
        EXPECT_EQ(array.items, nullptr);
        EXPECT_EQ(array.step, 4);
    }
}

TEST_F(ArrayTest, RemovingEverythingEmptiesAndFreesTheStorage) {
    Array<CTracked> array;
    fill(array, 4);
    // Removing all items ends like setCount(0), with the storage freed, while a partial removal
    // only closes the gap.
    array.removeRange(0, array.count);
    EXPECT_EQ(CTracked::destroyed, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.items, nullptr);
}

TEST_F(ArrayTest, RemovingARangeClosesTheGap) {
    Array<CTracked> array;
    fill(array, 5);
    // The arguments are a start and a number of items, not an end: items 1 and 2 go, the last of
    // them first.
    array.removeRange(1, 2);
    // Just two entries: shifting 3 and 4 down must not destroy a live buffer.
    EXPECT_EQ(CTracked::destroyed, (std::vector<int>{2, 1}));
    EXPECT_EQ(values(array), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(CTracked::alive, 3);
    // A zero or negative number of items removes nothing.
    array.removeRange(0, 0);
    array.removeRange(1, -1);
    EXPECT_EQ(values(array), (std::vector<int>{0, 3, 4}));
}

TEST_F(ArrayTest, InsertMovesTheLaterItemsUp) {
    Array<CTracked> array;
    fill(array, 3);
    array.insert(0, CTracked(9));
    EXPECT_EQ(values(array), (std::vector<int>{9, 0, 1, 2}));
    array.insert(2, CTracked(8));
    EXPECT_EQ(values(array), (std::vector<int>{9, 0, 8, 1, 2}));
    // An index equal to count is allowed and works as an append.
    array.insert(array.count, CTracked(7));
    EXPECT_EQ(values(array), (std::vector<int>{9, 0, 8, 1, 2, 7}));
    // Six items and six objects, so shifting leaves no extra object behind.
    EXPECT_EQ(CTracked::alive, 6);
}

TEST_F(ArrayTest, InsertIntoAFullArrayGrows) {
    Array<int*> array;
    int items[12];
    for (int i = 0; i < 11; ++i) {
        array.append(&items[i]);
    }
    // Eleven items fill the first storage, so the insert has to grow to 11 + 10 + 1 = 22 and still
    // open a gap at 5.
    array.insert(5, &items[11]);
    EXPECT_EQ(array.capacity, 22);
    EXPECT_EQ(*array.at(5), &items[11]);
    EXPECT_EQ(*array.at(6), &items[5]);
    EXPECT_EQ(*array.at(11), &items[10]);
}

TEST_F(ArrayTest, AddingAnItemOfTheArrayItselfCopiesItBeforeTheStorageMoves) {
    Array<CTracked> array;
    // With step 0 the capacity equals the count after every append, so each further item forces
    // new storage.
    array.step = 0;
    fill(array, 3);
    // Without a full array the next append would not move the storage and the test would prove
    // nothing.
    ASSERT_EQ(array.count, array.capacity);
    // The argument refers into the old storage. If it were read after the move, it would be a
    // moved-from or freed item.
    array.append(*array.at(1));
    EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2, 1}));
    // The array is full again at 3 + 0 + 1 = 4, and here the source item is also shifted by the
    // insert.
    array.insert(0, *array.at(2));
    EXPECT_EQ(values(array), (std::vector<int>{2, 0, 1, 2, 1}));
}

TEST_F(ArrayTest, StorageChangesMoveClassItems) {
    Array<CTracked> array;
    fill(array, 3);
    array.setCapacity(40);
    EXPECT_EQ(array.capacity, 40);
    array.setCapacity(3);
    EXPECT_EQ(array.capacity, 3);
    EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CTracked::alive, 3);
    // Moved-from items hold null and log nothing, so any entry here means an item was destroyed
    // with its buffer.
    EXPECT_TRUE(CTracked::destroyed.empty()) << "a move destroyed a live buffer";
}

struct AssignCase {
    int from;
    int to;
};

// Takes the helpers and the leak check from ArrayTest and adds the parameter.
class ArrayAssignTest : public ArrayTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(ArrayAssignTest, CopiesItemByItemAndOwnsItsCopies) {
    const AssignCase c = GetParam();
    std::vector<int> expected;
    {
        Array<CTracked> source;
        for (int i = 0; i < c.from; ++i) {
            source.append(CTracked(100 + i));
            expected.push_back(100 + i);
        }
        Array<CTracked> target;
        fill(target, c.to);
        target = source;
        EXPECT_EQ(values(target), expected);
        // Both arrays hold from items now, so the target's surplus must be gone: 3 assigned over 5
        // leaves 6 alive, not 8.
        EXPECT_EQ(CTracked::alive, 2 * c.from);
        if (c.from > 0) {
            *target.at(0) = CTracked(-5);
            EXPECT_EQ(source.at(0)->get(), 100) << "the copy shares the source's buffer";
        } else {
            EXPECT_EQ(target.items, nullptr);
        }
    }
}

// Covers longer, shorter, equal and empty sources and an empty target. In the last case 30 items
// exceed the 11 places the target has.
INSTANTIATE_TEST_SUITE_P(Cases, ArrayAssignTest,
                         ::testing::Values(AssignCase{5, 3}, AssignCase{3, 5}, AssignCase{4, 4}, AssignCase{0, 3},
                                           AssignCase{3, 0}, AssignCase{30, 2}));

TEST_F(ArrayTest, AssigningToItselfChangesNothing) {
    Array<CTracked> array;
    fill(array, 3);
    Array<CTracked>& same = array;
    // Both sides are one object, so an assignment that freed its target first would lose the
    // items.
    array = same;
    EXPECT_EQ(values(array), (std::vector<int>{0, 1, 2}));
}

TEST_F(ArrayTest, DestructionDestroysEveryItem) {
    {
        Array<CTracked> array;
        fill(array, 4);
    }
    // The inner block ends the array's life before the log is read.
    EXPECT_EQ(CTracked::destroyed, (std::vector<int>{3, 2, 1, 0}));
}

}  // namespace
