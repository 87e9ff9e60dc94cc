#include "TestFolder.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

struct PathCase {
    const char* windowsPath;
    const char* expected;  // relative to the test folder
    bool found;
};

class HostPathTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        folder.write("System/Kessa.INI", "x");
        folder.write("art/Sub Dir/Tex.tga", "x");
        folder.write("stderr.txt", "x");
    }
    TestFolder folder;
};

TEST_P(HostPathTest, ResolvesWindowsSpellingOnDisk) {
    const PathCase& c = GetParam();
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    EXPECT_EQ(plat::fs::toHostPath(c.windowsPath, host), c.found) << c.windowsPath;
    EXPECT_EQ(host, c.expected) << c.windowsPath;
}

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
    ASSERT_TRUE(plat::fs::toHostPath("data\\Abc.txt", host));
    EXPECT_EQ(host, "data/Abc.txt");
    ASSERT_TRUE(plat::fs::toHostPath("data\\aBC.txt", host));
    EXPECT_EQ(host, "data/ABC.txt") << "ties resolve to the first name in byte order";
}

TEST(HostPath, CreationKeepsSpellingBelowExistingFolders) {
    TestFolder folder;
    folder.write("SaveGame/keep.txt", "x");
    const ScopedCurrentDir inFolder(folder.path());
    std::string host;
    EXPECT_TRUE(plat::fs::toHostPath("savegame\\New\\GAME0001.SAV", host, true));
    EXPECT_EQ(host, "SaveGame/New/GAME0001.SAV");
}

TEST(HostPath, AbsolutePathsStayAbsolute) {
    TestFolder folder;
    folder.write("Upper/x.txt", "x");
    std::string host;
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
    EXPECT_EQ(readFile(path), "one\r\ntwo\r\n\r\nlast");

    folder.write("mixed.txt", "a\r\nb\rc\n\r\r\n");
    FILE* in = plat::fs::open(folder.file("mixed.txt"), "rt");
    ASSERT_NE(in, nullptr);
    std::string read;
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
    EXPECT_EQ(readFile(path), "old\r\nnew\r\n");
}

TEST(BinaryMode, KeepsBytesUnchanged) {
    TestFolder folder;
    const std::string path = folder.file("data.bin");
    FILE* out = plat::fs::open(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite("a\nb\r\n", 1, 5, out);
    std::fclose(out);
    EXPECT_EQ(readFile(path), "a\nb\r\n");
}

TEST(Writable, TogglesTheOwnersWritePermission) {
    TestFolder folder;
    const std::string path = folder.write("file.txt", "x");
    ASSERT_TRUE(plat::fs::setWritable(path, false));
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
    folder.write("Logs/keep", "");
    const ScopedCurrentDir inFolder(folder.path());
    FILE* out = plat::fs::openWindowsPath(".\\LOGS\\Run.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("hello", out);
    std::fclose(out);
    EXPECT_EQ(readFile(folder.file("Logs/Run.txt")), "hello");
    FILE* in = plat::fs::openWindowsPath("logs\\run.TXT", "rb");
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    EXPECT_EQ(plat::fs::openWindowsPath("logs\\absent.txt", "rb"), nullptr);
}

}  // namespace
