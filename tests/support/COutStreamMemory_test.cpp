// The memory output stream: fixed and growable buffers, seeks, detaching and transfers.
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A write that fits in part returns the part, here 4 of 6 bytes; once nothing fits it returns -1.
// The seek to 4 - 1 = 3 makes room again, and 'Z' replaces the 'd'.
TEST(COutStreamMemory, FixedBufferTakesWhatFitsThenRefuses) {
    char buffer[4];
    COutStreamMemory out(buffer, sizeof(buffer));
    EXPECT_EQ(out.write("abcdef", 6), 4);
    EXPECT_EQ(out.putChar('g'), -1);
    EXPECT_EQ(out.write("h", 1), -1);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(out.tell(), 4);
    EXPECT_EQ(out.seek(5, 0), 0) << "a fixed buffer cannot seek past its end";
    EXPECT_EQ(out.seek(-1, 2), 1) << "whence 2 counts from the capacity";
    EXPECT_EQ(out.putChar('Z'), 0);
    EXPECT_EQ(std::string(buffer, 4), "abcZ");
}

// Going back to 2 and writing one byte moves the position to 3, but the length stays 40001.
TEST(COutStreamMemory, GrowableBufferGrowsAndKeepsTheLength) {
    COutStreamMemory out;
    const std::string block(40000, 'b');
    EXPECT_EQ(out.write(block.data(), static_cast<int32_t>(block.size())), 40000);
    EXPECT_EQ(out.putChar('!'), 0);
    EXPECT_EQ(out.length(), 40001);
    EXPECT_EQ(out.seek(2, 0), 1);
    EXPECT_EQ(out.putChar('x'), 0);
    EXPECT_EQ(out.length(), 40001) << "the length is the highest position written";
    EXPECT_EQ(out.data()[2], 'x');
    EXPECT_EQ(out.seek(-1, 0), 0);
}

// The gap was never written, so the buffer has to clear it when it grows. Steps of 997 sample the
// gap instead of checking each byte.
TEST(COutStreamMemory, SeekPastTheEndLeavesZeros) {
    COutStreamMemory out;
    ASSERT_EQ(out.seek(100000, 0), 1);
    EXPECT_EQ(out.putChar('e'), 0);
    ASSERT_EQ(out.length(), 100001);
    for (int32_t i = 0; i < 100000; i += 997) {
        ASSERT_EQ(out.data()[i], 0) << "at " << i;
    }
}

TEST(COutStreamMemory, DetachHandsTheBufferOver) {
    COutStreamMemory out;
    out.write("hello", 5);
    int32_t length = 0;
    void* const buffer = out.detach(&length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    EXPECT_EQ(out.tell(), 0);
    EXPECT_EQ(out.length(), 0);
    // The caller owns the buffer after detach and releases it with free, so the stream has to
    // allocate it from the C heap.
    std::free(buffer);
    EXPECT_EQ(out.putChar('a'), 0) << "growable again after the hand-over";
}

TEST(COutStreamMemory, TransferGivesTheTextToAnInStream) {
    COutStreamMemory out;
    out.write("line", 4);
    CInStreamMemory in;
    out.transferTo(in);
    EXPECT_EQ(out.length(), 0);
    char text[8] = {};
    EXPECT_EQ(in.read(text, 8), 4);
    EXPECT_STREQ(text, "line");

    COutStreamMemory empty;
    // A transfer without any data also replaces what the in-stream held before: it ends up closed
    // and not with the old "line".
    empty.transferTo(in);
    EXPECT_EQ(in.isOpen(), 0);
}

TEST(COutStreamMemory, TransferOfAFixedBufferLeavesItToItsOwner) {
    char buffer[8];
    {
        COutStreamMemory out(buffer, sizeof(buffer));
        out.write("abc", 3);
        CInStreamMemory in;
        out.transferTo(in);
        EXPECT_EQ(in.getChar(), 'a');
    }
    // The in-stream is gone; a freed stack buffer would have crashed the run above.
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

// A fixed buffer of two bytes takes two of three. The reset lets go of it, so all five bytes fit
// afterwards.
TEST(COutStreamMemory, AttachResetsToTheNewBuffer) {
    COutStreamMemory out;
    out.write("grown", 5);
    char fixed[2];
    out.attach(fixed, sizeof(fixed));
    EXPECT_EQ(out.tell(), 0);
    EXPECT_EQ(out.write("xyz", 3), 2);
    out.reset();
    EXPECT_EQ(out.write("again", 5), 5) << "growable after reset";
}

}  // namespace
