/*
 * Runs fatalError inside EXPECT_EXIT, so a child process ends while the test itself goes on. The
 * macro checks the exit code and the text on stderr; the parent then reads the errorlog.txt the
 * child left in the current directory. Globals set inside the braces, such as currentSourceFile,
 * change only in the child. The debugPrint tests run in the test process itself, so they must set
 * the log file back to null themselves.
 */
#include "TestFolder.h"
#include "core/fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

class FatalErrorTest : public ::testing::Test {
protected:
    // Must stay declared before inFolder, which is built from its path and, as members go in
    // reverse order, is destroyed first.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(FatalErrorTest, AppendsTheErrorLogBlockAndShowsTheBox) {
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
    // regex_match has to cover the whole file, so the earlier line must survive and exactly one
    // block may follow it. The day allows a leading space, as in "Jan  5".
    const std::regex block(
        "earlier\r\n"
        "-{64}\r\n"
        "Msg: CWindow::setResolution Fatal error - out of frame buffer memory\r\n"
        "File: winrun\\.cpp line 251\r\n"
        "Time: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] "
        "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r\n"
        "errno = 2 \\(No such file or directory\\)\r\n");
    EXPECT_TRUE(std::regex_match(log, block)) << "errorlog.txt was:\n" << log;
}

struct SourceCase {
    const char* sourceFile;
    const char* shownName;
};

// Deriving from FatalErrorTest gives each case a new folder, so no case reads another's log.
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

// The last separator of either kind counts: "a\\b/c\\d.cpp" mixes both and leaves "d.cpp".
INSTANTIATE_TEST_SUITE_P(Cases, FatalSourceNameTest,
                         ::testing::Values(SourceCase{"main.cpp", "main.cpp"},
                                           SourceCase{"..\\core\\main.cpp", "main.cpp"},
                                           SourceCase{"/work/src/core/main.cpp", "main.cpp"},
                                           SourceCase{"a\\b/c\\d.cpp", "d.cpp"}));

TEST_F(FatalErrorTest, RecursiveErrorWritesOneLineAndEndsWith255) {
    EXPECT_EXIT(
        {
            fatalErrorInProgress = 1;
            fatalError("second");
        },
        ExitedWithCode(255), ::testing::Not(HasSubstr("second")));
    // Equality, not a substring: the nested error must add no block of its own.
    EXPECT_EQ(readFile("errorlog.txt"), "Recursive Terminal Error!\r\n");
}

TEST_F(FatalErrorTest, MessageTextIsNeverAFormat) {
    // A second formatting pass over the finished text would take %n and %s as conversions with no
    // arguments behind them.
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
    // The prefix and the line end pin the cut exactly: 4351 of the 20000 characters remain, while
    // the box is only checked for at least 4000.
    EXPECT_THAT(log, HasSubstr("Msg: " + std::string(4351, 'x') + "\r\n"));
}

TEST_F(FatalErrorTest, UnwritableLogStillShowsTheBox) {
    // A directory holding the log's name makes opening it as a file fail.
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
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(FatalErrorTest, DebugPrintAppendsToTheLogFile) {
    setDebugLogFile("debug.log");
    debugPrint("first\n");
    debugPrintf("second %d\n", 2);
    // Ends logging before the third print, and keeps the setting from reaching later tests.
    setDebugLogFile(nullptr);
    debugPrint("not logged\n");
    EXPECT_EQ(readFile("debug.log"), "first\r\nsecond 2\r\n");
}

}  // namespace
