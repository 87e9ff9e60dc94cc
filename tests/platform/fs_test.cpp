// The file layer: Windows paths on disk, letter case, binary and text modes and folder scans.
#include "FullDevice.h"
#include "TestFolder.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// Runs the file layer on real folders: Windows spellings are resolved to the names on disk, files
// are written and read in text and binary mode, and folders are scanned by pattern. TestFolder
// supplies the files, and ScopedCurrentDir makes a folder current for relative paths; the current
// folder belongs to the whole process, so these tests must not run side by side in threads.
// Written files are checked with readFile instead of the layer's own text mode, which would hide
// the carriage returns. Tests of remembered folder listings set the folder times back first.
struct PathCase {
    const char* windowsPath;
    const char* expected;  // relative to the test folder
    // When false, expected still holds a path: toHostPath fills its result for missing files too.
    bool found;
};

class HostPathTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        // Mixed case on purpose: on a disk that tells case apart, the spellings in the table are
        // found only through the folder listing.
        folder.write("System/Kessa.INI", "x");
        folder.write("art/Sub Dir/Tex.tga", "x");
        folder.write("stderr.txt", "x");
    }
    TestFolder folder;
};

TEST_P(HostPathTest, ResolvesWindowsSpellingOnDisk) {
    const PathCase& c = GetParam();
    // The paths in the table are relative, so the folder has to stay current during the look-up.
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    EXPECT_EQ(plat::fs::toHostPath(c.windowsPath, host), c.found) << c.windowsPath;
    EXPECT_EQ(host, c.expected) << c.windowsPath;
}

// Separators become single slashes, and a leading dot part or a drive letter is dropped, with
// C:system taken from the current folder. Parts found on disk take their spelling from there, and
// the rest stays as written: system\missing.ini becomes System/missing.ini, while
// nofolder\file.txt changes only its separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostPathTest,
    ::testing::Values(PathCase{".\\system\\kessa.ini", "System/Kessa.INI", true},
                      PathCase{"SYSTEM\\KESSA.INI", "System/Kessa.INI", true},
                      PathCase{"system//kessa.ini", "System/Kessa.INI", true},
                      PathCase{"C:system\\kessa.ini", "System/Kessa.INI", true},
                      PathCase{"ART\\sub dir\\tex.TGA", "art/Sub Dir/Tex.tga", true},
                      PathCase{"Stderr.Txt", "stderr.txt", true},
                      PathCase{"system\\missing.ini", "System/missing.ini", false},
                      PathCase{"nofolder\\file.txt", "nofolder/file.txt", false},
                      PathCase{".", ".", true}));

TEST(HostPath, PrefersExactSpellingThenFirstSortedMatch) {
    TestFolder folder;
    folder.write("data/abc.txt", "lower");
    folder.write("data/ABC.txt", "upper");
    folder.write("data/Abc.txt", "mixed");
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    // ABC.txt would come first in byte order, but the exact spelling wins over it.
    ASSERT_TRUE(plat::fs::toHostPath("data\\Abc.txt", host));
    EXPECT_EQ(host, "data/Abc.txt");
    // aBC.txt fits all three files and none exactly. Capitals sort before small letters, giving
    // ABC.txt, Abc.txt, abc.txt, so the answer does not depend on the order in which the disk
    // lists them.
    ASSERT_TRUE(plat::fs::toHostPath("data\\aBC.txt", host));
    EXPECT_EQ(host, "data/ABC.txt") << "ties resolve to the first name in byte order";
}

TEST(HostPath, CreationKeepsSpellingBelowExistingFolders) {
    TestFolder folder;
    folder.write("SaveGame/keep.txt", "x");
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    // The third argument asks for a path to create. It succeeds although neither New nor the file
    // exists; the existing folder takes its spelling from disk and the new parts keep the
    // caller's.
    EXPECT_TRUE(plat::fs::toHostPath("savegame\\New\\GAME0001.SAV", host, true));
    EXPECT_EQ(host, "SaveGame/New/GAME0001.SAV");
}

TEST(HostPath, AbsolutePathsStayAbsolute) {
    TestFolder folder;
    folder.write("Upper/x.txt", "x");
    std::string host;
    // The path mixes the folder's own slashes with backslashes; both separate parts.
    ASSERT_TRUE(plat::fs::toHostPath(folder.path() + "\\upper\\X.TXT", host));
    EXPECT_EQ(host, folder.path() + "/Upper/x.txt");
}

TEST(TextMode, WritesCarriageReturnsAndReadsThemBack) {
    TestFolder folder;
    const std::string path = folder.file("text.txt");
    FILE* out = plat::fs::open(path, "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("one\ntwo\n\nlast", out);
    std::fclose(out);
    // Each line feed gains a carriage return, the one of the empty line included; the unfinished
    // last line gets no line end.
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\n\r\nlast");

    // Covers four cases: a normal pair, a carriage return alone before c, a line feed alone, and
    // two carriage returns before a line feed, of which only the second is dropped.
    folder.write("mixed.txt", "a\r\nb\rc\n\r\r\n");
    FILE* in = plat::fs::open(folder.file("mixed.txt"), "rt");
    ASSERT_NE(in, nullptr);
    std::string read;
    // c is an int so that EOF stays distinct from a byte of value 0xFF.
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        read += static_cast<char>(c);
    }
    std::fclose(in);
    EXPECT_EQ(read, "a\nb\rc\n\r\n") << "only a carriage return before a line feed is dropped";
}

TEST(TextMode, AppendAddsToTheEnd) {
    TestFolder folder;
    const std::string path = folder.write("log.txt", "old\r\n");
    FILE* out = plat::fs::open(path, "at");
    ASSERT_NE(out, nullptr);
    std::fputs("new\n", out);
    std::fclose(out);
    // The old line end is still a single pair: appending converts only the new text.
    EXPECT_EQ(readFile(path), "old\r\nnew\r\n");
}

TEST(BinaryMode, KeepsBytesUnchanged) {
    TestFolder folder;
    const std::string path = folder.file("data.bin");
    FILE* out = plat::fs::open(path, "wb");
    ASSERT_NE(out, nullptr);
    // Text mode would turn these five bytes into seven, one more for each line feed.
    std::fwrite("a\nb\r\n", 1, 5, out);
    std::fclose(out);
    EXPECT_EQ(readFile(path), "a\nb\r\n");
}

TEST(Writable, TogglesTheOwnersWritePermission) {
    TestFolder folder;
    const std::string path = folder.write("file.txt", "x");
    ASSERT_TRUE(plat::fs::setWritable(path, false));
    // Looks at the permission bit instead of trying to write, which would succeed for root even
    // without the bit.
    EXPECT_FALSE(plat::fs::stat(path).userWritable);
    ASSERT_TRUE(plat::fs::setWritable(path, true));
    EXPECT_TRUE(plat::fs::stat(path).userWritable);
    EXPECT_FALSE(plat::fs::setWritable(folder.file("missing.txt"), true));
}

TEST(Status, ReportsSizeKindAndAbsence) {
    TestFolder folder;
    const std::string path = folder.write("five.bin", "12345");
    const plat::fs::FileStatus file = plat::fs::stat(path);
    EXPECT_TRUE(file.exists);
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.size, 5u);
    EXPECT_TRUE(plat::fs::stat(folder.path()).isDirectory);
    EXPECT_FALSE(plat::fs::stat(folder.file("none")).exists);
}

TEST(OpenWindowsPath, CreatesFilesAndFindsThemInAnyCase) {
    TestFolder folder;
    // This file is here only so that the folder Logs exists.
    folder.write("Logs/keep", "");
    const ScopedCurrentDir inFolder(folder.path());
    // A writing mode resolves the path for creation: LOGS finds Logs, and Run.txt keeps the
    // spelling given here.
    FILE* out = plat::fs::openWindowsPath(".\\LOGS\\Run.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("hello", out);
    std::fclose(out);
    EXPECT_EQ(readFile(folder.file("Logs/Run.txt")), "hello");
    FILE* in = plat::fs::openWindowsPath("logs\\run.TXT", "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    // Reading must not create the file.
    EXPECT_EQ(plat::fs::openWindowsPath("logs\\absent.txt", "rb"), nullptr);
}

}  // namespace

namespace {

// Makes a folder look untouched for an hour, so that its listing counts as settled.
void ageFolder(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(HostPath, SeesFilesAddedAfterAnEarlierLookUp) {
    TestFolder folder;
    folder.write("data/Other.txt", "x");
    // Has to follow the write, because adding a file renews the folder's time. With a recent time
    // the listing might not be kept, and the test could pass without meeting an outdated one.
    ageFolder(folder.file("data"));
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    // This miss makes the layer read the folder, so a listing without New.txt may be remembered
    // from here on.
    EXPECT_FALSE(plat::fs::toHostPath("data\\new.TXT", host));
    folder.write("data/New.txt", "x");
    ASSERT_TRUE(plat::fs::toHostPath("data\\new.TXT", host)) << "the folder changed: its listing is read again";
    EXPECT_EQ(host, "data/New.txt");
}

TEST(HostPath, ListingsDoNotFollowTheCurrentFolder) {
    TestFolder first;
    TestFolder second;
    first.write("data/One.txt", "x");
    second.write("data/Two.txt", "x");
    ageFolder(first.file("data"));
    ageFolder(second.file("data"));
    std::string host;
    {
        const ScopedCurrentDir inFirst(first.path());
        ASSERT_TRUE(plat::fs::toHostPath("DATA\\ONE.TXT", host));
    }
    // Both folders contain a data folder, so a listing remembered under that relative name would
    // now give the first folder's files.
    const ScopedCurrentDir inSecond(second.path());
    ASSERT_TRUE(plat::fs::toHostPath("DATA\\TWO.TXT", host));
    EXPECT_EQ(host, "data/Two.txt");
    // One.txt exists only in the first folder; finding it here would mean that the old listing was
    // used.
    EXPECT_FALSE(plat::fs::toHostPath("DATA\\ONE.TXT", host));
}

TEST(Absolute, NormalisesAgainstTheCurrentFolder) {
    TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    // The single dot and the empty part vanish, and the double dot cancels b, which leaves a/c.
    EXPECT_EQ(plat::fs::absolute("a/./b//../c"), folder.path() + "/a/c");
    // The second double dot is already at the root and stays there; the trailing slash goes.
    EXPECT_EQ(plat::fs::absolute("/x/../../y/"), "/y");
    EXPECT_EQ(plat::fs::absolute("."), folder.path());
}

TEST(FileOperations, MakeRemoveRenameAndTimes) {
    TestFolder folder;
    const std::string dir = folder.file("made");
    EXPECT_TRUE(plat::fs::makeDir(dir));
    EXPECT_FALSE(plat::fs::makeDir(dir)) << "it exists already";
    const std::string file = folder.write("made/a.txt", "a");
    EXPECT_TRUE(plat::fs::rename(file, folder.file("made/b.txt")));
    EXPECT_FALSE(plat::fs::stat(file).exists);
    EXPECT_TRUE(plat::fs::setMTime(folder.file("made/b.txt"), 1234567890));
    EXPECT_EQ(plat::fs::stat(folder.file("made/b.txt")).modifiedTime, 1234567890);
    EXPECT_FALSE(plat::fs::remove(dir)) << "folders are not deleted";
    EXPECT_TRUE(plat::fs::remove(folder.file("made/b.txt")));
    EXPECT_FALSE(plat::fs::remove(folder.file("made/b.txt")));
    EXPECT_GT(plat::fs::freeKB(folder.path()), 0);
    // A failure gives -1, which leaves 0 to mean a full disk.
    EXPECT_EQ(plat::fs::freeKB(folder.file("none")), -1);
}

TEST(FileOperations, ReadAtLeavesThePositionAlone) {
    TestFolder folder;
    const std::string path = folder.write("bytes.bin", "0123456789");
    FILE* const file = plat::fs::open(path, "rb");
    ASSERT_NE(file, nullptr);
    // Zero-filled, so the four bytes read below end in a terminator and can be compared as a
    // string.
    char buffer[8] = {};
    // From offset 6 only four of the ten bytes are left, so a request for eight is cut to four.
    // Starting exactly at the end gives 0, which is not an error, and a negative offset gives -1.
    EXPECT_EQ(plat::fs::readAt(file, 6, buffer, 8), 4);
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(plat::fs::readAt(file, 10, buffer, 8), 0);
    EXPECT_EQ(plat::fs::readAt(file, -1, buffer, 8), -1);
    // Still the first byte: readAt has not moved the stream's own position.
    EXPECT_EQ(std::fgetc(file), '0');
    std::fclose(file);
}

TEST(FileOperations, DurableCloseWritesTextWithCarriageReturns) {
    TestFolder folder;
    FILE* const text = plat::fs::open(folder.file("t.txt"), "wt");
    std::fputs("a\nb\n", text);
    // Takes the place of fclose, so the stream is not closed again afterwards.
    EXPECT_TRUE(plat::fs::closeDurably(text));
    EXPECT_EQ(readFile(folder.file("t.txt")), "a\r\nb\r\n");
}

TEST(FileOperations, DurableCloseReportsFailures) {
    if (const std::string why = fullDeviceUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    FILE* const full = plat::fs::open(kFullDevice, "wb");
    ASSERT_NE(full, nullptr);
    // These few bytes fit the stream's buffer, so nothing fails yet. The loss appears only when
    // the buffer is flushed, and a caller that ignores the result of the close would miss it.
    std::fputs("lost", full);
    EXPECT_FALSE(plat::fs::closeDurably(full));
    FILE* const fullText = plat::fs::open(kFullDevice, "wt");
    ASSERT_NE(fullText, nullptr);
    std::fputs("lost\n", fullText);
    EXPECT_FALSE(plat::fs::closeDurably(fullText)) << "through the text-mode layer too";
}

// On Linux a new or renamed file is sure to survive a crash only once its folder is synced too;
// syncing the file alone does not cover its name.
TEST(FileOperations, SyncsTheFolderOfAPath) {
    TestFolder folder;
    const std::string file = folder.write("sub/a.txt", "a");
    EXPECT_TRUE(plat::fs::syncFolderOf(file));
    EXPECT_TRUE(plat::fs::syncFolderOf(folder.file("sub/not-yet.txt"))) << "only the folder must exist";
    EXPECT_FALSE(plat::fs::syncFolderOf(file + "/below.txt")) << "a path through a regular file has no folder";
    EXPECT_FALSE(plat::fs::syncFolderOf(folder.file("none/a.txt")));
}

TEST(FileOperations, CopiesPermissionsToAnOpenFile) {
    TestFolder folder;
    const std::string model = folder.write("model.txt", "m");
    // A usual umask of 022 removes group write from new files, so 0664 can come out only if the
    // mode is set explicitly.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        ASSERT_EQ(::chmod(model.c_str(), mode), 0);
        // Text mode puts a conversion layer around the file, and the permissions must reach the
        // real file beneath it.
        for (const char* const openMode : {"wb", "wt"}) {
            FILE* const file = plat::fs::open(folder.file("copy.txt"), openMode);
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(plat::fs::copyPermissions(model, file));
            EXPECT_TRUE(plat::fs::closeDurably(file));
            // The struct keyword is needed because the system's stat is both a type and a
            // function.
            struct ::stat st{};
            ASSERT_EQ(::stat(folder.file("copy.txt").c_str(), &st), 0);
            // st_mode also holds the file type; the mask keeps only the permission and special
            // bits.
            EXPECT_EQ(st.st_mode & 07777, mode) << openMode;
            // Removed so that the next round creates the file anew and does not inherit the mode
            // just set.
            plat::fs::remove(folder.file("copy.txt"));
        }
    }
    FILE* const file = plat::fs::open(folder.file("other.txt"), "wb");
    EXPECT_FALSE(plat::fs::copyPermissions(folder.file("missing.txt"), file));
    std::fclose(file);
}

TEST(DirScan, MatchesNamesWithoutRegardToCase) {
    TestFolder folder;
    folder.write("Sound/Step-1.WAV", "12");
    folder.write("Sound/step-2.wav", "");
    folder.write("Sound/step.txt", "");
    std::filesystem::create_directory(folder.file("Sound/Sub"));
    const ScopedCurrentDir inFolder(folder.path());
    plat::fs::DirScan scan;
    // The question mark stands for one character, and the different extension keeps step.txt out.
    ASSERT_TRUE(scan.open("sound\\STEP-?.wav"));
    plat::fs::DirEntry entry;
    ASSERT_TRUE(scan.next(entry));
    EXPECT_EQ(entry.name, "Step-1.WAV");
    EXPECT_EQ(entry.size, 2u);
    EXPECT_EQ(entry.attributes, plat::fs::kAttrFile);
    ASSERT_TRUE(scan.next(entry));
    EXPECT_EQ(entry.name, "step-2.wav");
    EXPECT_FALSE(scan.next(entry));
    // Opening again restarts the same scan object. The pattern fits all four entries, and Sub
    // coming last shows an order that ignores case: in plain byte order its capital S would put it
    // before step-2.wav.
    ASSERT_TRUE(scan.open("C:sound\\s*"));
    ASSERT_TRUE(scan.next(entry));
    ASSERT_TRUE(scan.next(entry));
    ASSERT_TRUE(scan.next(entry));
    ASSERT_TRUE(scan.next(entry));
    EXPECT_EQ(entry.name, "Sub");
    EXPECT_EQ(entry.attributes, plat::fs::kAttrFolder);
    // open itself reports that nothing matches, so a successful open promises at least one entry.
    // A missing folder and a path without a pattern fail in the same way.
    EXPECT_FALSE(scan.open("sound\\*.mp3"));
    EXPECT_FALSE(scan.open("nofolder\\*"));
    EXPECT_FALSE(scan.open("sound\\"));
}

}  // namespace

namespace {

TEST(TextMode, PositionAfterALoneCarriageReturnIsExact) {
    TestFolder folder;
    folder.write("cr.txt", "a\rbc");
    FILE* in = plat::fs::open(folder.file("cr.txt"), "rt");
    ASSERT_NE(in, nullptr);
    // Unbuffered, every character is asked of the file layer, which must look past the carriage return.
    ASSERT_EQ(std::setvbuf(in, nullptr, _IONBF, 0), 0);
    EXPECT_EQ(std::fgetc(in), 'a');
    EXPECT_EQ(std::fgetc(in), '\r');  // the reader had to look at 'b' to decide
    // Two characters were delivered, so the position is 2, although b has already been fetched
    // from the file. Counting the look-ahead would give 3, and b must still be returned by the
    // next read.
    EXPECT_EQ(std::ftell(in), 2);
    EXPECT_EQ(std::fgetc(in), 'b');
    std::fclose(in);
}

}  // namespace
