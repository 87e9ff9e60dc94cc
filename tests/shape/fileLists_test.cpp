// File lists: sorted rows, dates, control characters, save names and archives before the disk.
#include "TestFolder.h"
#include "engine/CPod.h"
#include "engine/podwriter.h"
#include "shape/CStrList.h"
#include "shape/fileLists.h"
#include "support/dosio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Checks how file listings are built from mounted archives and from folders on disk. The plain
// tests feed rows straight into a list and look at the displayed fields, their order and the real
// names kept beside them. The fixture tests create files in a temporary folder that is also the
// current directory, mount an archive where needed, and run the listing functions with a folder
// and a pattern. The mounted archives are reached through the global gPods, which is put back
// after each test.
std::vector<std::string> rows(const CStrList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count; ++i) {
        out.emplace_back(list.get(i));
    }
    return out;
}

// Reads the stored file names and not the displayed rows, which are upper case and have control
// characters replaced.
std::vector<std::string> names(const CFileRowList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count; ++i) {
        out.push_back(list.realName(i));
    }
    return out;
}

std::string field(const CStrList& list, const int32_t row, const int32_t column) {
    // Holds 299 characters and the terminator; a longer field would be compared cut.
    char text[300] = {};
    list.getField(text, sizeof(text), row, column);
    return text;
}

class FileListTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs before the members are destroyed, so the global never points at a dead pods object.
        gPods = previous;
    }

    void mountPod(const std::string& archive, const std::vector<SPodWriterMember>& members) {
        folder.write(archive, buildPodArchive(SPodWriterOptions{}, members));
        char error[256] = {};
        // A failed ASSERT only leaves this helper, not the calling test. The global is switched
        // after the mount has succeeded, so until then the earlier archives stay in place.
        ASSERT_EQ(pods.mount(archive.c_str(), error, sizeof(error)), 1) << error;
        gPods = &pods;
    }

    TestFolder folder;
    // Declared after folder because it needs its path, and therefore destroyed before it.
    ScopedCurrentDir inFolder{folder.path()};
    CPod pods;
    // Taken while the fixture is constructed, before any mount can replace the global.
    CPod* previous = gPods;
};

TEST(FileRowTest, RowsStaySortedByFullNameAndDuplicatesAreDropped) {
    CFileRowList list;
    const int64_t time = 1000000000;  // 2001-09-09 01:46:40 UTC
    addFileInfoLine(list, "beta.msn", nullptr, 12, time);
    addFileInfoLine(list, "alpha.msn", "PODS\\MAIN.POD", 7, time);
    addFileInfoLine(list, "README", nullptr, 3, time);
    // The row that came first stays: ALPHA keeps size 7, not 99.
    addFileInfoLine(list, "ALPHA.MSN", nullptr, 99, time);  // the same full name: dropped
    addFileInfoLine(list, "gamma", nullptr, 1, time);      // no extension: an empty field
    addFileInfoLine(list, "beta", nullptr, 1, time);

    EXPECT_EQ(names(list), (std::vector<std::string>{"alpha.msn", "beta", "beta.msn", "gamma", "README"}));
    const std::string date = formatFileDate(time);
    // Name, extension, size, date and archive, parted by tabs. The archive loses its folder, so
    // "PODS\\MAIN.POD" shows as MAIN.POD. A file without extension or archive keeps the empty
    // fields, so the columns don't shift.
    EXPECT_EQ(list.get(0), "ALPHA\tMSN\t7\t" + date + "\tMAIN.POD");
    EXPECT_EQ(list.get(1), "BETA\t\t1\t" + date + "\t");
    EXPECT_EQ(list.get(4), "README\t\t3\t" + date + "\t");
}

TEST(FileRowTest, DateFollowsTheLocalTimeFormat) {
    const std::time_t t = 1000000000;
    std::tm local{};
    // The expected text is made with the machine's own time zone, so the test holds wherever it
    // runs.
    localtime_r(&t, &local);
    char expected[32];
    std::strftime(expected, sizeof(expected), "%m/%d/%y %I:%M:%S %p", &local);
    EXPECT_EQ(formatFileDate(1000000000), expected);
    // Eight characters of date, eight of time, two for AM or PM and two spaces make 20.
    EXPECT_EQ(formatFileDate(1000000000).size(), 20u);
}

TEST(FileRowTest, ControlCharactersAreReplacedButTheRealNameIsKept) {
    CFileRowList list;
    const std::string hostile = std::string("a\tb\nc\rd") + std::string(20, '\t') + ".txt";
    addFileInfoLine(list, hostile.c_str(), nullptr, 5, 0);
    ASSERT_EQ(list.count, 1);
    // Tabs separate the columns, so a raw one in a name would push the extension and size into the
    // wrong fields. Each control character becomes one '?', which keeps the length.
    EXPECT_EQ(field(list, 0, 0), "A?B?C?D" + std::string(20, '?'));
    EXPECT_EQ(field(list, 0, 1), "TXT");
    EXPECT_EQ(field(list, 0, 2), "5");
    EXPECT_EQ(list.realName(0), hostile);
}

TEST(FileRowTest, SortAndRemoveKeepTheNamesWithTheirRows) {
    CFileRowList list;
    const std::vector<std::string> given = {"d", "B", "a", "C", "e", "b2"};
    for (const std::string& name : given) {
        list.addRow(displayName(name).c_str(), name);
    }
    // Sorting has to move each real name along with its row; the mixed case of the names shows
    // whether the pairs stayed together.
    list.sortAll();
    EXPECT_EQ(rows(list), (std::vector<std::string>{"A", "B", "B2", "C", "D", "E"}));
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "B", "b2", "C", "d", "e"}));
    list.sort(3, 5);  // already in order: unchanged
    // Both ends are included: B and B2 go, and their real names with them.
    list.remove(1, 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "C", "d", "e"}));
    list.insertRow(1, "X", "x");
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "x", "C", "d", "e"}));
    list.clear();
    // After clear, index 0 is out of range and gives an empty name instead of reading a stale one.
    EXPECT_EQ(list.realName(0), "");
}

TEST(FileRowTest, SaveNamesAreCheckedWhole) {
    // Separators, a colon and control characters, 0x7F among them, are refused anywhere in the
    // name. The dot names are refused only as a whole, so "..x" passes.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"LEVEL.MSN", true}, {"level one.msn", true}, {"..x", true},   {"", false},
        {".", false},        {"..", false},           {"a/b", false},  {"../x", false},
        {"a\\b", false},     {"c:x", false},          {"a\tb", false}, {"a\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidSaveName(c.name), c.valid) << c.name;
    }
}

TEST_F(FileListTest, ArchiveCopyWinsAndIsListedOnce) {
    mountPod("main.pod", {{"world\\level1.msn", "pod", 100}, {"world\\other.txt", "x", 100}});
    folder.write("world/LEVEL1.msn", "disk copy, longer");
    folder.write("world/level2.msn", "two");
    // A folder whose own name fits the pattern gets a row here, while listFilePaths leaves such
    // folders out.
    folder.write("world/Sub.msn/inner", "a folder that matches");

    CFileRowList list;
    listFilesWithInfo(list, "world", "*.msn");
    EXPECT_EQ(names(list), (std::vector<std::string>{"level1.msn", "level2.msn", "Sub.msn"}));
    // Three bytes is the size of the archive's "pod", which shows that the longer disk copy was
    // passed over.
    EXPECT_EQ(field(list, 0, 2), "3");
    EXPECT_EQ(field(list, 0, 4), "MAIN.POD");
    EXPECT_EQ(field(list, 1, 4), "");
}

TEST_F(FileListTest, NamesComeArchivesFirstWithoutDuplicates) {
    // Names are the same when they differ only in case. Three archive members and two disk files
    // therefore give three rows, and a.msn keeps the archive's spelling over the disk's A.msn.
    mountPod("main.pod", {{"world\\b.msn", "pod"}, {"world\\a.msn", "pod"}, {"world\\B.MSN", "again"}});
    folder.write("world/A.msn", "disk");
    folder.write("world/c.msn", "disk");
    CStrList list;
    listFileNames(list, "world", "*.msn");
    // The archive's directory order, then the disk's new names.
    EXPECT_EQ(rows(list), (std::vector<std::string>{"a.msn", "b.msn", "c.msn"}));
}

TEST_F(FileListTest, HostileNamesOnDiskAreListedSafely) {
    folder.write("world/a\\b.msn", "backslash: not addressable");
    folder.write("world/tab\there.msn", "tab");
    folder.write("world/twin.msn", "lower");
    folder.write("world/TWIN.MSN", "upper");
    folder.write("world/caf\xc3\xa9.msn", "accent");
    folder.write("world/" + std::string(240, 'n') + ".msn", "long");
    CFileRowList list;
    listFilesWithInfo(list, "world", "*.msn");
    // Six files give four rows: the name with a backslash is left out and the twins count as one.
    // This is an ASSERT because the lines below read rows up to index 3.
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.realName(0), "caf\xc3\xa9.msn");
    EXPECT_EQ(list.realName(1), std::string(240, 'n') + ".msn");
    EXPECT_EQ(list.realName(2), "tab\there.msn");
    EXPECT_EQ(field(list, 2, 0), "TAB?HERE");
    // Which twin is met first depends on the order the directory is read in, so the check ignores
    // case.
    EXPECT_EQ(compareNoCase(list.realName(3).c_str(), "twin.msn"), 0);
}

TEST_F(FileListTest, RecursiveWalkSkipsLinkLoopsAndKeepsRelativePaths) {
    folder.write("base/top.tga", "1");
    folder.write("base/skip.txt", "1");
    folder.write("base/one/mid.TGA", "1");
    folder.write("base/one/two/deep.tga", "1");
    // The link leads back to base, so following it would walk the same folders again and again.
    // The link to a file below is listed like a normal file.
    ASSERT_EQ(::symlink("..", folder.file("base/one/loop").c_str()), 0);
    ASSERT_EQ(::symlink("top.tga", folder.file("base/linked.tga").c_str()), 0);
    CStrList list;
    listFilesRecursive(list, "base", "*.tga");
    // Paths are relative to base and joined with backslashes, and "*.tga" also matches mid.TGA.
    EXPECT_EQ(rows(list), (std::vector<std::string>{"linked.tga", "one\\mid.TGA", "one\\two\\deep.tga", "top.tga"}));
}

TEST_F(FileListTest, RecursiveWalkStopsAtTheDepthLimit) {
    std::string path = "base";
    // Goes four folders deeper than the limit, so far.tga lies out of reach. It is left out
    // without an error, and near.tga one level down is still found.
    for (int32_t level = 0; level < kMaxListDepth + 4; ++level) {
        path += "/d";
    }
    folder.write(path + "/far.tga", "1");
    folder.write("base/d/near.tga", "1");
    CStrList list;
    listFilesRecursive(list, "base", "*.tga");
    EXPECT_EQ(rows(list), (std::vector<std::string>{"d\\near.tga"}));
}

TEST_F(FileListTest, PathsAreAbsoluteAndFoldersLeftOut) {
    folder.write("art/a.tif", "1");
    folder.write("art/b.raw", "1");
    folder.write("art/c.tif/x", "folder");
    CStrList byFolder;
    listFilePaths(byFolder, "art", "*.tif");
    EXPECT_EQ(rows(byFolder), (std::vector<std::string>{folder.path() + "/art/a.tif"}));
    CStrList byPath;
    // The single-path form takes folder and pattern together, with a backslash between them, yet
    // returns absolute paths with forward slashes.
    listFilePaths(byPath, "art\\*.raw");
    EXPECT_EQ(rows(byPath), (std::vector<std::string>{folder.path() + "/art/b.raw"}));
}

}  // namespace
