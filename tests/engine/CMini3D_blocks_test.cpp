// The 3D layer's vertex blocks: alignment, resizing and bad counts.
#include "TestFolder.h"
#include "engine/CMini3D.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// The count lies in the four bytes directly before the block. Copying them with memcpy avoids any
// demand on their alignment.
int32_t storedCount(const void* const block) {
    int32_t count = 0;
    std::memcpy(&count, static_cast<const uint8_t*>(block) - 4, sizeof(count));
    return count;
}

TEST(VertexBlockTest, BlockIsAlignedAndKnowsItsCount) {
    void* const block = CMini3D::alloc32(1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
    EXPECT_EQ(storedCount(block), 1);
    // The byte before the count holds the distance to the start of the underlying memory. Count
    // and distance take 5 bytes, and rounding up to a multiple of 32 adds at most 31, hence 5 to
    // 36.
    const int32_t distance = static_cast<const uint8_t*>(block)[-5];
    EXPECT_GE(distance, 5);
    EXPECT_LE(distance, 36);
    CMini3D::free32(block);
    CMini3D::free32(nullptr);
}

TEST(VertexBlockTest, ResizingKeepsTheVertices) {
    void* block = CMini3D::realloc32(nullptr, 10);
    ASSERT_NE(block, nullptr);
    // A vertex takes 32 bytes, so ten fill 320. Byte 319, the last, holds 319 - 256 = 63 and must
    // survive growing; byte 63 is the last one kept when shrinking to two.
    for (int32_t i = 0; i < 10 * 32; ++i) {
        static_cast<uint8_t*>(block)[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(CMini3D::realloc32(block, 10), block) << "the same count keeps the block";
    block = CMini3D::realloc32(block, 20);
    EXPECT_EQ(storedCount(block), 20);
    EXPECT_EQ(static_cast<uint8_t*>(block)[319], static_cast<uint8_t>(319));
    block = CMini3D::realloc32(block, 2);
    EXPECT_EQ(static_cast<uint8_t*>(block)[63], 63);
    // A count of 0 ends the block's life and returns null, so nothing is left to free.
    EXPECT_EQ(CMini3D::realloc32(block, 0), nullptr);
}

TEST(VertexBlockTest, BadCountsAndBlocksAreFatal) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(CMini3D::alloc32(0), ExitedWithCode(1), HasSubstr("CMini3D::alloc32 - vertexCount=0"));
    // One above the limit, which the message shows to be 500000.
    EXPECT_EXIT(CMini3D::alloc32(kMaxBlockVertices + 1), ExitedWithCode(1), HasSubstr("vertexCount=500001"));
    EXPECT_EXIT(CMini3D::realloc32(nullptr, -1), ExitedWithCode(1), HasSubstr("CMini3D::realloc32 - vertexCount=-1"));
    uint8_t* const block = static_cast<uint8_t*>(CMini3D::alloc32(4));
    // 16 bytes past an aligned block is never a multiple of 32, so the pointer is refused by its
    // address alone.
    EXPECT_EXIT(CMini3D::free32(block + 16), ExitedWithCode(1), HasSubstr("CMini3D::free32 - pointer isn't aligned!"));
    EXPECT_EXIT(CMini3D::realloc32(block + 16, 2), ExitedWithCode(1),
                HasSubstr("CMini3D::realloc32 - pointer isn't aligned!"));
    // 40 lies outside the valid distances of 5 to 36. The byte is overwritten only in the child
    // process, so the block here stays intact for the last free32.
    EXPECT_EXIT(
        {
            block[-5] = 40;
            CMini3D::free32(block);
        },
        ExitedWithCode(1), HasSubstr("CMini3D::free32 - memory corrupt (diff=40, sz=4)"));
    CMini3D::free32(block);
}

}  // namespace
