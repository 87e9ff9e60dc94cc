// The memory input stream: reads, peeks, seeks and owned data.
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Checks an input stream over a block of memory: reading, peeking, stepping back, seeking, and
// attaching data that the stream does or does not own. Each test makes its own stream and follows
// its position through a fixed series of calls, so the order of the calls matters.
TEST(CInStreamMemory, ReadsPeeksAndStepsBack) {
    const char data[] = "abc";
    CInStreamMemory in(data, 3);
    EXPECT_EQ(in.ungetChar('a'), 0) << "nothing to step back over at the start";
    EXPECT_EQ(in.peekChar(), 'a');
    EXPECT_EQ(in.getChar(), 'a');
    EXPECT_EQ(in.getChar(), 'b');
    EXPECT_EQ(in.ungetChar('z'), 1) << "the character is not compared";
    EXPECT_EQ(in.ungetChar('z'), 1);
    EXPECT_EQ(in.ungetChar(256), 0);
    EXPECT_EQ(in.ungetChar(-1), 0);
    EXPECT_EQ(in.tell(), 0);
    char buffer[8] = {};
    EXPECT_EQ(in.read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(in.eof(), 1);
    EXPECT_EQ(in.getChar(), kStreamEnd);
    EXPECT_EQ(in.peekChar(), kStreamEnd);
    EXPECT_EQ(in.read(buffer, 8), kStreamEnd);
}

TEST(CInStreamMemory, SeeksWithinTheDataOnly) {
    const char data[] = "0123456789";
    CInStreamMemory in(data, 10);
    EXPECT_EQ(in.seek(10, 0), 1) << "the size itself is a valid position";
    EXPECT_EQ(in.getChar(), kStreamEnd);
    EXPECT_EQ(in.seek(11, 0), 0);
    // From the end at 10 this goes to 7, and the read moves on to 8. Two back is 6, and that read
    // leads to 7. Eight back from there would be -1, which is refused.
    EXPECT_EQ(in.seek(-3, 2), 1);
    EXPECT_EQ(in.getChar(), '7');
    EXPECT_EQ(in.seek(-2, 1), 1);
    EXPECT_EQ(in.getChar(), '6');
    EXPECT_EQ(in.seek(-8, 1), 0);
    EXPECT_EQ(in.tell(), 7) << "a failed seek does not move";
}

TEST(CInStreamMemory, WithoutDataEveryOperationSaysSo) {
    CInStreamMemory in;
    char buffer[4];
    EXPECT_EQ(in.isOpen(), 0);
    EXPECT_EQ(in.getChar(), kStreamEnd) << "the end test comes first";
    EXPECT_EQ(in.peekChar(), kStreamError);
    EXPECT_EQ(in.read(buffer, 4), kStreamError);
    EXPECT_EQ(in.seek(0, 0), kStreamError);
    EXPECT_EQ(in.tell(), -1);
    EXPECT_EQ(in.eof(), -1);
}

TEST(CInStreamMemory, OwnedDataIsFreedAndReplaced) {
    // The block comes from malloc because attachOwned hands it over to the stream; the test must
    // not free it.
    auto* const owned = static_cast<char*>(std::malloc(4));
    std::memcpy(owned, "wxyz", 4);
    CInStreamMemory in;
    EXPECT_EQ(in.attachOwned(owned, 4), 4);
    EXPECT_EQ(in.getChar(), 'w');
    const char other[] = "q";
    // This data is a local array and stays the caller's. Attaching it replaces the owned block and
    // starts again at position 0.
    EXPECT_EQ(in.attach(other, 1), 1);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(in.getChar(), 'q');
    in.close();
    EXPECT_EQ(in.isOpen(), 0);
}

TEST(CInStreamMemory, ReadOfNothingCopiesNothing) {
    const char data[] = "abc";
    CInStreamMemory in(data, 3);
    // The letters show whether a read of zero or negative length wrote anything.
    char buffer[2] = {'x', 'x'};
    EXPECT_EQ(in.read(buffer, 0), 0);
    EXPECT_EQ(in.read(buffer, -5), 0);
    EXPECT_EQ(buffer[0], 'x');
}

}  // namespace
