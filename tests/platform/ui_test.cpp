// The debugger check and breaks without a debugger.
#include "platform/ui.h"

#include <gtest/gtest.h>

namespace {

TEST(DebuggerTest, OnlyDebuggersCountAsDebuggers) {
    struct Case {
        const char* program;
        bool debugger;
    };
    // strace and ltrace also trace a process, so being traced is not enough to count as having a
    // debugger. The empty name must give false too.
    const Case cases[] = {{"gdb", true},     {"gdbserver", true}, {"lldb", true},  {"lldb-server", true},
                          {"strace", false}, {"ltrace", false},   {"valgrind", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ui::isDebuggerName(c.program), c.debugger) << c.program;
    }
}

TEST(DebuggerTest, ABreakWithoutADebuggerComesBackAndLeavesTheProcessRunning) {
    // ASSERT leaves the test here when a debugger is attached, before the breaks below could stop
    // in it.
    ASSERT_FALSE(plat::ui::debuggerAttached()) << "run the tests without a debugger";
    EXPECT_FALSE(plat::ui::debugBreak());
    EXPECT_FALSE(plat::ui::debugBreak()) << "the trap is caught every time";
}

}  // namespace
