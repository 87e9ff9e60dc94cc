// The file finder: patterns, letter case, comma lists, entries and limits.
#include "TestFolder.h"
#include "support/CFileFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds small directory trees in a folder of its own and lists them with relative patterns.
// Opening a search already stands on the first match, and each further step moves to the next
// until 0 is returned. Semicolons separate elements with their own directories, while commas
// separate patterns within one directory.
class FileFinderTest : public ::testing::Test {
protected:
    std::vector<std::string> namesOf(const char* list) {
        std::vector<std::string> names;
        CFileFinder finder;
        // The name is copied on each round because the finder overwrites it with the next match.
        for (int32_t found = finder.open(list); found != 0; found = finder.next()) {
            names.emplace_back(finder.name);
        }
        return names;
    }

    TestFolder folder;
    // Must stay below folder: members are destroyed in reverse order, so the current directory is
    // restored before the folder object goes.
    ScopedCurrentDir inFolder{folder.path()};
};

using Names = std::vector<std::string>;

TEST_F(FileFinderTest, SearchOpensOnTheFirstElementThatMatches) {
    folder.write("data/zdfont.fnt", "x");
    CFileFinder finder;
    // The first element matches nothing, and the search must go on to the second instead of
    // failing.
    ASSERT_EQ(finder.open("art\\*.tga;data\\*.fnt"), 1);
    EXPECT_STREQ(finder.name, "zdfont.fnt");
    EXPECT_EQ(finder.next(), 0);
    EXPECT_STREQ(finder.name, "") << "the search is closed at the end";
    EXPECT_EQ(finder.open("art\\*.tga"), 0);
}

TEST_F(FileFinderTest, PatternsIgnoreLetterCase) {
    folder.write("Art/Sky.TGA", "x");
    folder.write("art2/x.tga", "x");
    folder.write("Art/moon.tga", "x");
    folder.write("Art/notes.txt", "x");
    // The order ignores case too; by character code the capital S would come before m. The
    // similarly named art2 must not be searched.
    EXPECT_EQ(namesOf("ART\\*.tga"), (Names{"moon.tga", "Sky.TGA"}));
    EXPECT_EQ(namesOf("art\\S?Y.*"), (Names{"Sky.TGA"}));
    EXPECT_EQ(namesOf("art\\*.*"), (Names{".", "..", "moon.tga", "notes.txt", "Sky.TGA"}));
    EXPECT_EQ(namesOf("art\\[x].tga"), Names{});
}

TEST_F(FileFinderTest, CommaElementsShareTheDirectoryAndDuplicatesStay) {
    folder.write("art/a.tga", "x");
    folder.write("art/b.tif", "x");
    folder.write("data/c.fnt", "x");
    // The pattern after a comma looks in the directory before it: *.tif in art, and the last *.tga
    // in data, where nothing matches.
    EXPECT_EQ(namesOf("art\\*.tga,*.tif;data\\*.fnt,*.tga"), (Names{"a.tga", "b.tif", "c.fnt"}));
    // The file matches both elements and is listed once for each.
    EXPECT_EQ(namesOf("art\\a.*;art\\*.tga"), (Names{"a.tga", "a.tga"}));
}

TEST_F(FileFinderTest, EntriesCarryFlagsSizeAndTime) {
    folder.write("list/file.bin", "12345");
    folder.write("list/.hidden", "");
    std::filesystem::create_directory(folder.file("list/sub"));
    folder.write("list/locked.txt", "");
    // Without the owner's write permission the file must carry the flag 8.
    std::filesystem::permissions(folder.file("list/locked.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::last_write_time(folder.file("list/file.bin"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    CFileFinder finder;
    std::vector<std::pair<std::string, uint32_t>> seen;
    for (int32_t found = finder.open("list\\*"); found != 0; found = finder.next()) {
        seen.emplace_back(finder.name, finder.attributes);
        if (std::string(finder.name) == "file.bin") {
            EXPECT_EQ(finder.size, 5);
            const int64_t now = std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1);
            const int64_t age = now - finder.time;
            // Two hours are 7200 seconds; the minute of slack covers rounding and a slow run.
            EXPECT_NEAR(static_cast<double>(age), 7200.0, 60.0);
        }
    }
    // In these values 1 marks a file, 2 a name starting with a dot, 4 a directory and 8 a file
    // that cannot be written. Flags add up, so .hidden has 3 and locked.txt 9.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {".", 4}, {"..", 4}, {".hidden", 1 | 2}, {"file.bin", 1}, {"locked.txt", 1 | 8}, {"sub", 4}};
    EXPECT_EQ(seen, expected);
}

TEST_F(FileFinderTest, HugeFilesAreLeftOut) {
    folder.write("big/small.dat", "x");
    // 3 GiB is 3221225472 bytes, more than a signed 32-bit size can hold. Resizing sets the length
    // without writing the data.
    std::filesystem::resize_file(folder.write("big/huge.dat", ""), uintmax_t{3} << 30);
    EXPECT_EQ(namesOf("big\\*.dat"), (Names{"small.dat"}));
}

TEST_F(FileFinderTest, NextWithoutASearchStops) {
    // The exit happens in a child process, so the test run itself goes on.
    EXPECT_EXIT(
        {
            CFileFinder finder;
            finder.next();
        },
        ::testing::ExitedWithCode(1), "CFileFinder::open - search not opened!");
}

TEST_F(FileFinderTest, OverlongListStops) {
    // Far longer than any list used above; the finder must stop with a message instead of cutting
    // the list short.
    const std::string list(2000, 'x');
    EXPECT_EXIT(
        {
            CFileFinder finder;
            finder.open(list.c_str());
        },
        ::testing::ExitedWithCode(1), "name too long");
}

}  // namespace
