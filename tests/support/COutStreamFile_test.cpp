// The file output stream: text mode, folders, backups and write errors.
#include "FullDevice.h"
#include "TestFolder.h"
#include "support/COutStreamFile.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>

namespace {

class OutFileTest : public ::testing::Test {
protected:
    // The flag is global, so a test that clears it would otherwise change how write errors behave
    // in the tests after it.
    void TearDown() override { writeErrorsFatal = 1; }

    TestFolder folder;
    // Members are built in order and destroyed in reverse, so this one must stay below folder: it
    // needs the path and has to end first.
    ScopedCurrentDir inFolder{folder.path()};
};

// Files in this process may grow to limit bytes at most; larger writes fail as on a full disk.
void limitFileSize(const rlim_t limit) {
    // By default this signal ends the process. Ignored, it leaves the write to fail with an error
    // that the stream can see. Call this only inside EXPECT_EXIT, since the lowered hard limit
    // cannot normally be raised again.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
}

TEST_F(OutFileTest, TextModeWritesCarriageReturnAndLineFeed) {
    COutStreamFile out("notes.txt", "wt");
    ASSERT_EQ(out.isOpen(), 1);
    // The result counts the characters before conversion: 4 for the first line and 6 for the
    // second make 10, although 12 bytes reach the file.
    EXPECT_EQ(out.printf("one\ntwo %d\n", 2), 10);
    EXPECT_EQ(out.putChar('x'), 0);
    EXPECT_EQ(out.close(), 1);
    EXPECT_EQ(readFile(folder.file("notes.txt")), "one\r\ntwo 2\r\nx");
    EXPECT_EQ(out.isOpen(), 0);
}

// The folder on disk is SaveGame and the path says savegame, so the existing folder must be found
// regardless of case, and only the missing ones below it are created. Binary mode leaves the line
// feed and carriage return as they are.
TEST_F(OutFileTest, CreatesTheDirectoriesAlongThePath) {
    folder.write("SaveGame/keep", "");
    COutStreamFile out;
    ASSERT_EQ(out.openPath("savegame\\deep\\er\\file.bin", "wb"), 1);
    EXPECT_EQ(out.write("\n\r", 2), 2);
    out.close();
    EXPECT_EQ(readFile(folder.file("SaveGame/deep/er/file.bin")), "\n\r");

    ASSERT_EQ(out.open("shots", "sshot00001.tga", "wb"), 1);
    out.close();
    EXPECT_TRUE(fileExists(folder.file("shots/sshot00001.tga")));
    ASSERT_EQ(out.open(nullptr, "plain.txt", "wb"), 1);
    out.close();
    EXPECT_TRUE(fileExists(folder.file("plain.txt")));
}

TEST_F(OutFileTest, SeekTellAndOk) {
    COutStreamFile out("seek.bin", "wb");
    out.write("abcdef", 6);
    EXPECT_EQ(out.ok(), 1);
    EXPECT_EQ(out.tell(), 6);
    EXPECT_EQ(out.seek(2, 0), 1);
    out.putChar('Z');
    out.close();
    // The seek to 2 makes the next byte replace the 'c' without cutting off the rest. After the
    // close each call reports failure in its own way: 0, -1 or -2.
    EXPECT_EQ(readFile(folder.file("seek.bin")), "abZdef");
    EXPECT_EQ(out.ok(), 0);
    EXPECT_EQ(out.tell(), -1);
    EXPECT_EQ(out.seek(0, 0), 0);
    EXPECT_EQ(out.putChar('x'), -2);
}

// The backup exists from the open until a successful close, so at each moment either it or the
// finished file holds complete settings.
TEST_F(OutFileTest, BackupLivesUntilTheNewFileIsComplete) {
    folder.write("system/kessa.ini", "old settings");
    COutStreamFile out;
    out.backupFlag = 1;
    ASSERT_EQ(out.openPath("system\\kessa.ini", "wt"), 1);
    EXPECT_EQ(readFile(folder.file("system/kessa.ini.$bak$")), "old settings");
    out.printf("[Graphics]\n");
    EXPECT_EQ(out.close(), 1);
    EXPECT_EQ(readFile(folder.file("system/kessa.ini")), "[Graphics]\r\n");
    EXPECT_FALSE(fileExists(folder.file("system/kessa.ini.$bak$")));
    EXPECT_EQ(out.backupFlag, 1) << "the flag keeps its value";
}

// Appending needs the old text in two places: in the backup, and in the new file in front of the
// added line.
TEST_F(OutFileTest, BackupOfAppendKeepsTheOldText) {
    folder.write("log.txt", "first\r\n");
    COutStreamFile out;
    out.backupFlag = 1;
    ASSERT_EQ(out.openPath("log.txt", "at"), 1);
    EXPECT_EQ(readFile(folder.file("log.txt.$bak$")), "first\r\n");
    out.printf("second\n");
    out.close();
    EXPECT_EQ(readFile(folder.file("log.txt")), "first\r\nsecond\r\n");
    EXPECT_FALSE(fileExists(folder.file("log.txt.$bak$")));
}

TEST_F(OutFileTest, FailedOpenPutsTheOldFileBack) {
    folder.write("keep.dat", "precious");
    COutStreamFile out;
    out.backupFlag = 1;
    EXPECT_EQ(out.openPath("keep.dat", "q"), 0) << "a mode the C library refuses";
    EXPECT_EQ(readFile(folder.file("keep.dat")), "precious");
    EXPECT_FALSE(fileExists(folder.file("keep.dat.$bak$")));
}

// During a fatal error the new contents may be incomplete, so the close must not delete the
// backup. The flag is global and is set back to 0 before the checks, or later closes would keep
// their backups too.
TEST_F(OutFileTest, CloseDuringAFatalErrorKeepsTheBackup) {
    folder.write("state.txt", "old");
    COutStreamFile out;
    out.backupFlag = 1;
    ASSERT_EQ(out.openPath("state.txt", "wb"), 1);
    out.write("new", 3);
    fatalErrorInProgress = 1;
    out.close();
    fatalErrorInProgress = 0;
    EXPECT_EQ(readFile(folder.file("state.txt.$bak$")), "old");
}

// The block is far larger than the 4096 bytes allowed, so the write itself fails and ends the
// child with code 1. Only if it returned would _exit(0) run, and the wrong code would fail the
// test. The parent then looks for the backup that the child left on disk.
TEST_F(OutFileTest, WriteErrorKeepsTheBackupAndStops) {
    folder.write("big.bin", "old contents");
    EXPECT_EXIT(
        {
            limitFileSize(4096);
            COutStreamFile out;
            out.backupFlag = 1;
            out.openPath("big.bin", "wb");
            const std::string block(100000, 'b');
            out.write(block.data(), static_cast<int32_t>(block.size()));
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "Error writing file 'big.bin'");
    EXPECT_EQ(readFile(folder.file("big.bin.$bak$")), "old contents");
}

// The 1000 bytes fit into the buffer, so write sees no error and the limit of 400 strikes only
// when close flushes them. The backup must not be removed before that flush has succeeded.
TEST_F(OutFileTest, ErrorAtCloseIsAWriteErrorToo) {
    folder.write("small.bin", "old");
    EXPECT_EXIT(
        {
            limitFileSize(400);  // room for the error log, not for the file
            COutStreamFile out;
            out.backupFlag = 1;
            out.openPath("small.bin", "wb");
            const std::string block(1000, 's');
            out.write(block.data(), static_cast<int32_t>(block.size()));  // still buffered
            out.close();
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "Error writing file 'small.bin'");
    EXPECT_EQ(readFile(folder.file("small.bin.$bak$")), "old");
}

TEST_F(OutFileTest, WithoutFatalWriteErrorsTheResultsSayIt) {
    if (const std::string why = fullDeviceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    writeErrorsFatal = 0;
    COutStreamFile out;
    // Opening the device and filling the buffer both succeed, so the result of close is the only
    // sign that the data was lost. A caller that turns fatal write errors off has to check it.
    ASSERT_EQ(out.openPath(kFullDevice, "wb"), 1);
    EXPECT_EQ(out.write("abc", 3), 3) << "buffered so far";
    EXPECT_EQ(out.close(), 0) << "the flush fails on a full device";
}

// The name of 300 letters must be refused as a whole and leave the stream closed.
TEST_F(OutFileTest, OverlongNameDoesNotOpen) {
    COutStreamFile out;
    EXPECT_EQ(out.openPath(std::string(300, 'n').c_str(), "wb"), 0);
    EXPECT_EQ(out.isOpen(), 0);
}

}  // namespace
