// The output stream's formatted printing.
#include "support/COutStreamMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The length is passed along because the stream's data need not end in a zero byte.
std::string written(const COutStreamMemory& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// Both calls get the same arguments, including the address of expected for %p, so text and
// returned length must agree exactly.
TEST(Printf, WritesWhatTheCLibraryFormats) {
    COutStreamMemory out;
    char expected[128];
    const int length = std::snprintf(expected, sizeof(expected), "%s=%d\n%5.2f|%-4x|%c|%lu|%p", "key", -12, 3.14159,
                                     255, 'q', 4000000000ul, static_cast<void*>(expected));
    EXPECT_EQ(out.printf("%s=%d\n%5.2f|%-4x|%c|%lu|%p", "key", -12, 3.14159, 255, 'q', 4000000000ul,
                         static_cast<void*>(expected)),
              length);
    EXPECT_EQ(written(out), expected);
}

// The result is 1 + 10000 + 1 + 1 = 10003, so a formatting buffer of fixed size may not cut the
// text.
TEST(Printf, LongTextsAreWrittenWhole) {
    COutStreamMemory out;
    const std::string name(10000, 'n');
    EXPECT_EQ(out.printf("[%s]%d", name.c_str(), 7), 10003);
    EXPECT_EQ(written(out), "[" + name + "]7");
}

// The argument is copied, not parsed again; its nine characters include %n, which must stay plain
// text.
TEST(Printf, TextIsNotAFormat) {
    COutStreamMemory out;
    EXPECT_EQ(out.printf("%s", "100% %n%s"), 9);
    EXPECT_EQ(written(out), "100% %n%s");
}

// Seven characters meet four bytes, then one meets none: both are failures. An empty text needs no
// room and still succeeds with 0.
TEST(Printf, AFullFixedBufferIsAFailure) {
    char buffer[4];
    COutStreamMemory out(buffer, sizeof(buffer));
    EXPECT_LT(out.printf("%s", "toolong"), 0) << "a partial write is not success";
    EXPECT_LT(out.printf("x"), 0);
    EXPECT_EQ(out.printf("%s", ""), 0);
}

}  // namespace
