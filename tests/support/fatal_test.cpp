// Fatal errors: the error log, the box, source names, recursion, long messages and tear-down.
#include "TestFolder.h"
#include "ThreadsafeDeathTests.h"
#include "platform/ui.h"
#include "support/fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs fatalError in death-test children and judges it from outside, by exit code, stderr text and
// the errorlog.txt it leaves. The temporary folder is the current directory of parent and child
// alike, so the parent can read the child's log once EXPECT_EXIT returns. Globals set inside a
// death statement end with the child; what a test sets in the parent, such as the debug log file
// or the tear-down steps, has to be undone there. Tear-down steps print to the same stream as the
// box, so one substring can check their order.
class FatalErrorTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Declared after folder because it needs the path at construction; it is also destroyed before
    // the folder is.
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(FatalErrorTest, AppendsTheErrorLogBlockAndShowsTheBox) {
    // Text already in the log: the pattern below starts with it, so a report that truncated the
    // file would fail.
    folder.write("errorlog.txt", "earlier\r\n");
    EXPECT_EXIT(
        {
            currentSourceFile = "..\\wincore\\winrun.cpp";
            currentSourceLine = 251;
            errno = ENOENT;
            fatalError("CWindow::setResolution Fatal error - %s", "out of frame buffer memory");
        },
        ExitedWithCode(1),
        HasSubstr("Veltmoor: CWindow::setResolution Fatal error - out of frame buffer memory\n\nFile: winrun.cpp\nLine: 251"));

    const std::string log = readFile("errorlog.txt");
    // The day may be padded with a space, as in " 5". The errno row expects the ENOENT set just
    // before the call, so that value must survive until the row is written.
    const std::regex block(
        "earlier\r\n"
        "-{64}\r\n"
        "Msg: CWindow::setResolution Fatal error - out of frame buffer memory\r\n"
        "File: winrun\\.cpp line 251\r\n"
        "Time: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] "
        "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r\n"
        "errno = 2 \\(No such file or directory\\)\r\n");
    // regex_match must cover the whole file, so a second block or stray bytes fail too.
    EXPECT_TRUE(std::regex_match(log, block)) << "errorlog.txt was:\n" << log;
}

// A child started afresh runs the fixture again and never reaches its destructors: the folder it
// makes lies in its parent's and goes with it.
TEST_F(FatalErrorTest, AChildStartedAfreshMakesItsFolderInItsParents) {
    const ThreadsafeDeathTests threadsafe;
    // Inside the braces folder.path() is the child's own folder; in the expected text it is the
    // parent's. That text is a plain string, so it is taken as a regular expression that may match
    // anywhere in stderr.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "child folder %s\n", folder.path().c_str());
            fatalError("stopped");
        },
        ExitedWithCode(1), "child folder " + folder.path() + "/vyxtest-");
}

// shownName is what follows the last slash or backslash, whichever comes later: a\b/c\d.cpp gives
// d.cpp.
struct SourceCase {
    const char* sourceFile;
    const char* shownName;
};

// WithParamInterface rather than TestWithParam, since FatalErrorTest already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class FatalSourceNameTest : public FatalErrorTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(FatalSourceNameTest, NamesTheBareSourceFile) {
    const SourceCase c = GetParam();
    EXPECT_EXIT(
        {
            currentSourceFile = c.sourceFile;
            currentSourceLine = 7;
            fatalError("boom");
        },
        ExitedWithCode(1), HasSubstr(std::string("File: ") + c.shownName + "\nLine: 7"));
    EXPECT_THAT(readFile("errorlog.txt"), HasSubstr(std::string("File: ") + c.shownName + " line 7\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalSourceNameTest,
                         ::testing::Values(SourceCase{"main.cpp", "main.cpp"},
                                           SourceCase{"..\\core\\main.cpp", "main.cpp"},
                                           SourceCase{"/work/src/core/main.cpp", "main.cpp"},
                                           SourceCase{"a\\b/c\\d.cpp", "d.cpp"}));

// Setting fatalErrorInProgress by hand plays a report that is still running. The second error must
// then keep its text off stderr, write one fixed line instead of a block, and exit with 255 rather
// than 1.
TEST_F(FatalErrorTest, RecursiveErrorWritesOneLineAndEndsWith255) {
    EXPECT_EXIT(
        {
            fatalErrorInProgress = 1;
            fatalError("second");
        },
        ExitedWithCode(255), ::testing::Not(HasSubstr("second")));
    EXPECT_EQ(readFile("errorlog.txt"), "Recursive Terminal Error!\r\n");
}

// Formatted a second time, this text would make %s read an argument that does not exist and %n
// write through one.
TEST_F(FatalErrorTest, MessageTextIsNeverAFormat) {
    EXPECT_EXIT(
        {
            currentSourceFile = "x.cpp";
            fatalError("%s", "100% sure %n%s");
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: 100% sure %n%s\n"));
}

TEST_F(FatalErrorTest, OverlongMessageIsCutNotOverrun) {
    const std::string longText(20000, 'x');
    EXPECT_EXIT(
        {
            currentSourceFile = "x.cpp";
            fatalError("%s", longText.c_str());
        },
        ExitedWithCode(1), HasSubstr(std::string(4000, 'x')));
    const std::string log = readFile("errorlog.txt");
    // "Msg: " before and the line end after pin the cut at exactly 4351 of the 20000 characters;
    // the box is only asked for a run of 4000.
    EXPECT_THAT(log, HasSubstr("Msg: " + std::string(4351, 'x') + "\r\n"));
}

TEST_F(FatalErrorTest, UnwritableLogStillShowsTheBox) {
    // A directory of that name makes opening the log fail even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(folder.file("errorlog.txt"));
    EXPECT_EXIT(
        {
            currentSourceFile = "x.cpp";
            fatalError("still shown");
        },
        ExitedWithCode(1), HasSubstr("Veltmoor: still shown"));
}

TEST_F(FatalErrorTest, DebugPrintTouchesNoFileWithoutALogFile) {
    setDebugLogFile(nullptr);
    debugPrint("TEST: line\n");
    debugPrintf("TEST: %d\n", 5);
    // The folder is the current directory, so a log opened under any relative name would show up
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(FatalErrorTest, DebugPrintAppendsToTheLogFile) {
    setDebugLogFile("debug.log");
    debugPrint("first\n");
    debugPrintf("second %d\n", 2);
    setDebugLogFile(nullptr);
    debugPrint("not logged\n");
    // Each \n arrives as CRLF, and the line printed after the file was set back to null is absent.
    EXPECT_EQ(readFile("debug.log"), "first\r\nsecond 2\r\n");
}

// Tear-down steps that say when they run, on the stream the box is printed to.
void say(const char* const text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Lambdas without captures, so they can serve as plain functions in a constant table; the row
// order is the order the tests expect.
constexpr FatalTeardownStep kRecordedTeardown[] = {
    [] { say("sound down\n"); },
    [] { say("video mode restored\n"); },
    [] { say("2d down\n"); },
    [] { say("timer down\n"); },
};

class FatalTeardownTest : public FatalErrorTest {
protected:
    // The 4 is not derived from the table and must change with its number of rows.
    void SetUp() override { setFatalErrorTeardown(kRecordedTeardown, 4); }
    // Steps set in the parent would stay in force for later tests. The hooks go back to the
    // platform's own functions.
    void TearDown() override {
        setFatalErrorTeardown(nullptr, 0);
        setDebuggerHooks({plat::ui::debuggerAttached, plat::ui::debugBreak});
    }
};

TEST_F(FatalTeardownTest, ShutsDownInOrderBeforeTheBox) {
    EXPECT_EXIT(
        {
            currentSourceFile = "x.cpp";
            fatalError("down");
        },
        ExitedWithCode(1), HasSubstr("sound down\nvideo mode restored\n2d down\ntimer down\nVeltmoor: down"));
}

TEST_F(FatalTeardownTest, AnotherThreadLeavesTheServicesToTheMainThread) {
    // The process ends inside the worker, so join() does not return. Log and box still appear, but
    // the steps must not run off the main thread.
    EXPECT_EXIT(
        {
            std::thread worker([] {
                currentSourceFile = "x.cpp";
                fatalError("from a worker");
            });
            worker.join();
        },
        ExitedWithCode(1), ::testing::AllOf(HasSubstr("Veltmoor: from a worker"), Not(HasSubstr("sound down"))));
    EXPECT_THAT(readFile("errorlog.txt"), HasSubstr("Msg: from a worker\r\n"));
}

TEST_F(FatalTeardownTest, ADebuggerGetsTheTextAndTheBreakInsteadOfTheBox) {
    // The first hook says whether a debugger is attached, the second breaks and says whether the
    // break was taken. "Line: 3break" shows that the text comes out before the break and ends
    // without a line feed.
    EXPECT_EXIT(
        {
            setDebuggerHooks({[] { return true; }, [] {
                                  say("break\n");
                                  return true;
                              }});
            currentSourceFile = "x.cpp";
            currentSourceLine = 3;
            fatalError("debugged");
        },
        ExitedWithCode(1),
        ::testing::AllOf(HasSubstr("\n\nGTFO:\ndebugged\n\nFile: x.cpp\nLine: 3break\n"), Not(HasSubstr("Veltmoor:")),
                         Not(HasSubstr("sound down"))));
    EXPECT_THAT(readFile("errorlog.txt"), HasSubstr("Msg: debugged\r\n"));
}

// With a break that reports false the text appears twice, first for the debugger and then in the
// box.
TEST_F(FatalTeardownTest, ABreakNoDebuggerTookStillShowsTheBox) {
    EXPECT_EXIT(
        {
            setDebuggerHooks({[] { return true; }, [] { return false; }});
            currentSourceFile = "x.cpp";
            fatalError("traced");
        },
        ExitedWithCode(1), ::testing::AllOf(HasSubstr("GTFO:\ntraced"), HasSubstr("Veltmoor: traced\n")));
}

TEST_F(FatalTeardownTest, TooManyStepsIsItselfFatal) {
    // One entry more than the limit of 8, hence the 9 in the message.
    const FatalTeardownStep steps[kMaxFatalTeardownSteps + 1] = {};
    EXPECT_EXIT(setFatalErrorTeardown(steps, kMaxFatalTeardownSteps + 1), ExitedWithCode(1),
                HasSubstr("setFatalErrorTeardown - too many steps (9)"));
}

// A tracer that is no debugger (as a system-call tracer is) passes every signal on: the report
// must go through the log and the box and end with 1, not die of the trap.
TEST_F(FatalErrorTest, UnderATracerThatIsNoDebuggerReportsNormally) {
    // Forked by hand instead of through EXPECT_EXIT, because this process must itself be the
    // tracer and handle the child's stops.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 77 tells the parent that tracing was refused, which skips the test instead of
        // failing it.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(77);
        }
        ::raise(SIGSTOP);
        currentSourceFile = "x.cpp";
        fatalError("while traced");
    }
    int status = 0;
    bool traced = true;
    // A traced child stops at each signal and waits to be continued; the loop ends when it exits
    // or is killed, with that last status kept for the checks below.
    while (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        const int signal = WSTOPSIG(status);
        // The first stop is the child's own SIGSTOP; later stops are signals to hand on.
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal == SIGSTOP ? 0 : signal)));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        traced = false;
    }
    if (!traced) {
        GTEST_SKIP() << "this system does not let a process be traced";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(readFile("errorlog.txt"), HasSubstr("Msg: while traced\r\n"));
}

}  // namespace
