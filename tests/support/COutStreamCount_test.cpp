// The counting output stream measures without storing.
#include "support/COutStreamCount.h"

#include <gtest/gtest.h>

namespace {

// The position goes 8, then 9; the seek back to 2 and two more bytes give 4, while the maximum
// stays 9. The null pointer is harmless because a negative size counts nothing, and a seek before
// the start fails.
TEST(COutStreamCount, MeasuresWithoutStoring) {
    COutStreamCount out;
    EXPECT_EQ(out.printf("%s-%d", "abc", 1234), 8);
    EXPECT_EQ(out.putChar('x'), 0);
    EXPECT_EQ(out.tell(), 9);
    EXPECT_EQ(out.write(nullptr, -3), 0);
    EXPECT_EQ(out.seek(2, 0), 1);
    EXPECT_EQ(out.write("ab", 2), 2);
    EXPECT_EQ(out.tell(), 4);
    EXPECT_EQ(out.maximum(), 9) << "the maximum is the highest position reached";
    EXPECT_EQ(out.seek(-1, 2), 1) << "whence 2 counts from the maximum";
    EXPECT_EQ(out.tell(), 8);
    EXPECT_EQ(out.seek(-10, 1), 0);
    out.reset();
    EXPECT_EQ(out.tell(), 0);
    EXPECT_EQ(out.maximum(), 0);
}

}  // namespace
