// The file layer: archive hooks before the disk, path rules and disk queries during play.
#include "TestFolder.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class FileLayerTest : public ::testing::Test {
protected:
    // Hooks and cached file handles belong to the whole process and would leak into the next test.
    // Removing a hook that was not added has no effect, so this suits tests with or without hooks.
    // It runs before the fixture's members are destroyed, so the cache is cleared while the folder
    // still exists.
    void TearDown() override {
        removeGetFileInfoHook(archiveHook);
        removeGetFileInfoHook(getDiskFileInfo);
        clearFileHandleCache();
    }

    // Answers "shared.txt" and "inside.bin" from a made-up archive "fake.pod" in the test folder.
    static int32_t archiveHook(SFileInfo* info) {
        // Returning 0 passes the question on to the next hook. The comparison is exact, so tests
        // have to ask for these two names in lower case.
        if (std::strcmp(info->path, "shared.txt") != 0 && std::strcmp(info->path, "inside.bin") != 0) {
            return 0;
        }
        std::snprintf(info->containerPath, sizeof(info->containerPath), "%s", plat::fs::absolute("fake.pod").c_str());
        // In a container holding "HEADinsideTAIL", offset 4 skips "HEAD" and size 6 covers
        // "inside". The two times differ on purpose below, so a test can tell whether the member's
        // or the container's was used.
        info->offset = 4;
        info->size = 6;
        info->inArchive = 1;
        info->time = 1000;
        info->containerTime = 2000;
        return 1;
    }

    // Has to stand before inFolder, whose initializer calls folder.path(); members are built in
    // this order and destroyed in reverse.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

// Asks the system directly, so the file layer is not checked against itself. The zeroed struct
// makes a missing file give 0.
int64_t modifiedTime(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

TEST_F(FileLayerTest, WithoutHooksTheDiskAnswers) {
    folder.write("Data/File.TXT", "12345");
    // An hour back, so that a layer answering with the current time would fail the comparison
    // below.
    std::filesystem::last_write_time(folder.file("Data/File.TXT"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    SFileInfo info;
    // Lower case and a backslash, while the file on disk is Data/File.TXT. The look-up has to
    // match without regard to case and report the real spelling in containerPath.
    std::snprintf(info.path, sizeof(info.path), "data\\file.txt");
    ASSERT_EQ(getFileInfo(&info), 1);
    EXPECT_EQ(std::string(info.containerPath), folder.path() + "/Data/File.TXT");
    EXPECT_EQ(info.offset, 0);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.inArchive, 0);
    EXPECT_EQ(info.time, modifiedTime(folder.file("Data/File.TXT")));
    EXPECT_EQ(info.containerTime, info.time);
    EXPECT_EQ(getFileSize("DATA", "FILE.txt"), 5);
    EXPECT_EQ(getFileTime("DATA", "FILE.txt"), info.time);
    // The two queries signal a missing file differently: size gives -1, because 0 is a valid size,
    // and time gives 0.
    EXPECT_EQ(getFileSize("data", "none.txt"), -1);
    EXPECT_EQ(getFileTime("data", "none.txt"), 0);
}

TEST_F(FileLayerTest, ArchivesAreAskedBeforeTheDisk) {
    folder.write("fake.pod", "HEADinsideTAIL");
    folder.write("shared.txt", "loose copy");
    folder.write("loose.txt", "only on disk");
    // Hooks are asked in the order they were added, so the archive must come first to win over the
    // loose "shared.txt". Added the other way round, the disk would answer for that name.
    addGetFileInfoHook(archiveHook);
    addGetFileInfoHook(getDiskFileInfo);
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "shared.txt");
    ASSERT_EQ(getFileInfo(&info), 1);
    EXPECT_EQ(info.inArchive, 1);
    CInStreamFile in("shared.txt", 1);
    char text[16] = {};
    // Sixteen bytes are asked for and six come back: the stream ends at the member's size and does
    // not run on into "TAIL". The zeroed buffer supplies the terminator for the comparison after
    // it.
    EXPECT_EQ(in.read(text, 16), 6);
    EXPECT_STREQ(text, "inside");
    EXPECT_EQ(getFileSize(nullptr, "loose.txt"), 12) << "the disk hook answers what archives lack";

    removeGetFileInfoHook(archiveHook);
    ASSERT_EQ(getFileInfo(&info), 1);
    EXPECT_EQ(info.inArchive, 0);
    removeGetFileInfoHook(archiveHook);  // absent: no effect
    // "loose copy" has 10 characters, which shows that the loose file answers now and not the
    // six-byte member.
    EXPECT_EQ(getFileSize(nullptr, "shared.txt"), 10);
}

TEST_F(FileLayerTest, SixthHookStops) {
    // The exit happens in a child process, so the hooks added there don't reach the later tests.
    // The same function is added each time, and repeats still take up places.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 6; ++i) {
                addGetFileInfoHook(getDiskFileInfo);
            }
        },
        ::testing::ExitedWithCode(1), "addGetFileInfoHook - too many!");
}

class DiskRefusal : public FileLayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DiskRefusal, NamesOutsideTheProgramFolderAreNotFound) {
    // Both files exist, so a refusal can't come from a missing target: "outside.txt" lies one
    // level above the current folder, and "data" is there for the path that goes down and then
    // climbs twice. Drive letters and leading separators must be refused as well.
    folder.write("game/data/x.txt", "x");
    folder.write("outside.txt", "secret");
    const ScopedCurrentDir inGame(folder.file("game"));
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "%s", GetParam());
    EXPECT_EQ(getDiskFileInfo(&info), 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskRefusal,
                         ::testing::Values("..\\outside.txt", "data\\..\\..\\outside.txt", "../outside.txt",
                                           "C:\\outside.txt", "c:outside.txt", "\\outside.txt", "/etc/passwd"));

TEST_F(FileLayerTest, OnlyExistingFilesAreAnswered) {
    folder.write("data/x.txt", "x");
    // Covers the empty name, a folder with and without a trailing separator, a missing file in an
    // existing folder and a missing folder. A folder is no file, so it gets 0 too.
    for (const char* name : {"", "data", "DATA\\", "data\\missing.txt", "missing\\x.txt"}) {
        SFileInfo info;
        std::snprintf(info.path, sizeof(info.path), "%s", name);
        EXPECT_EQ(getDiskFileInfo(&info), 0) << name;
    }
}

// Two dots climb only when they make up a whole path component; as part of a name they are
// ordinary characters. A rule that searched the text for ".." would lose this file.
TEST_F(FileLayerTest, DotsInsideANameAreFine) {
    folder.write("a..b.txt", "ok");
    EXPECT_EQ(getFileSize(nullptr, "a..b.txt"), 2);
    EXPECT_EQ(getFileSize(".", "a..b.txt"), 2);
}

// Global because collectDebug is handed over as a plain function and has no other place to put the
// text.
std::string gDebugText;

void collectDebug(const char* text) {
    gDebugText += text;
}

TEST_F(FileLayerTest, WarnsAboutDiskQueriesDuringPlay) {
    gDebugText.clear();
    plat::ui::setDebugSink(collectDebug);
    // The flag is read at each query: the first call falls under it and the second doesn't. The
    // exact comparison below therefore also shows that "quiet.tga" left no text.
    warnSyncDiskAccess = 1;
    getFileSize("art", "sky.tga");
    warnSyncDiskAccess = 0;
    getFileSize("art", "quiet.tga");
    // Takes the sink off again, since TearDown doesn't and later messages would still be
    // collected.
    plat::ui::setDebugSink(nullptr);
    EXPECT_EQ(gDebugText,
              "**WARNING** You are hitting the disk syncronously\n"
              "**WARNING** Querying for file info for art\\sky.tga\n");
}

// An empty and a null directory both mean that the name stands alone, without a leading backslash.
// A callback replaces the whole join, so it must respect the size it is given.
TEST_F(FileLayerTest, CombinePathJoinsWithOneBackslash) {
    char path[kMaxPath];
    combinePath(path, "", "name.txt");
    EXPECT_STREQ(path, "name.txt");
    combinePath(path, nullptr, "name.txt");
    EXPECT_STREQ(path, "name.txt");
    combinePath(path, "data\\fonts", "zdfont.fnt");
    EXPECT_STREQ(path, "data\\fonts\\zdfont.fnt");

    setCombinePathCallback([](char* output, size_t size, const char*, const char* name) {
        std::snprintf(output, size, "custom-%s", name);
    });
    combinePath(path, "dir", "x");
    EXPECT_STREQ(path, "custom-x");
    // The callback outlives the test unless it is reset here, as TearDown leaves it alone. With
    // null the normal join returns.
    setCombinePathCallback(nullptr);
    combinePath(path, "dir", "x");
    EXPECT_STREQ(path, "dir\\x");
}

TEST_F(FileLayerTest, OverlongNamesStopWithAMessage) {
    const std::string longName(300, 'n');
    EXPECT_EXIT(
        {
            char path[kMaxPath];
            combinePath(path, "data", longName.c_str());
        },
        ::testing::ExitedWithCode(1), "combinePath - name too long");
    EXPECT_EXIT(getFileSize("data", longName.c_str()), ::testing::ExitedWithCode(1), "name too long");
    // The array's 12 bytes are the limit here, not kMaxPath: "short" plus ".extension" needs 15
    // characters and a terminator. Overlong results end the program and are not cut short, because
    // a truncated name could refer to a different file.
    EXPECT_EXIT(
        {
            char path[12] = "short.txt";
            changeExtension(path, ".extension");
        },
        ::testing::ExitedWithCode(1), "changeExtension - name too long");
}

struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, SplitsAtEitherSeparator) {
    const SplitCase& c = GetParam();
    // Filled with "x" to show that splitPath writes the drive even when the answer is empty. It
    // stays empty for "C:\art\sky.tga" as well: the letter is dropped and the directory starts at
    // the backslash.
    char drive[kMaxDrive] = "x";
    char directory[kMaxPath];
    char name[kMaxPath];
    char extension[kMaxPath];
    splitPath(c.path, drive, directory, name, extension);
    EXPECT_STREQ(drive, "") << c.path;
    EXPECT_STREQ(directory, c.directory) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(extension, c.extension) << c.path;
    splitPath(c.path, nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, c.name) << "outputs may be left out";
}

// The directory keeps its separators as written, the last one included, so directory, name and
// extension joined give the path back without its drive. The extension starts at the last dot
// after the last separator: "c.d.e" gives "c.d" and ".e", "dir.x\file" has none, and ".hidden" is
// all extension.
INSTANTIATE_TEST_SUITE_P(Cases, SplitPath,
                         ::testing::Values(SplitCase{"models\\LA_CHURCH.bst", "models\\", "LA_CHURCH", ".bst"},
                                           SplitCase{"a/b\\c.d.e", "a/b\\", "c.d", ".e"},
                                           SplitCase{"C:\\art\\sky.tga", "\\art\\", "sky", ".tga"},
                                           SplitCase{"noext", "", "noext", ""},
                                           SplitCase{"dir.x\\file", "dir.x\\", "file", ""},
                                           SplitCase{".hidden", "", "", ".hidden"},
                                           SplitCase{"", "", "", ""}));

struct MakeCase {
    const char* directory;
    const char* name;
    const char* extension;
    const char* path;
};

class MakePath : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakePath, JoinsThePieces) {
    const MakeCase& c = GetParam();
    char path[kMaxPath];
    // The drive "C:" is passed in every case and appears in none of the expected paths.
    makePath(path, "C:", c.directory, c.name, c.extension);
    EXPECT_STREQ(path, c.path);
}

// A separator and a dot are added where missing and not doubled where present. An existing forward
// slash is kept as it is, and an empty or null extension adds no dot.
INSTANTIATE_TEST_SUITE_P(Cases, MakePath,
                         ::testing::Values(MakeCase{"models", "set", "pst", "models\\set.pst"},
                                           MakeCase{"models\\", "set", ".pst", "models\\set.pst"},
                                           MakeCase{"models/", "set", "", "models/set"},
                                           MakeCase{nullptr, "set", nullptr, "set"},
                                           MakeCase{"", "", ".x", ".x"}));

TEST_F(FileLayerTest, ExtensionsAndDrives) {
    // The same buffer runs through all the calls, so each expectation depends on the one before.
    // The dot in "art.v2" is the trap: once "sky" has no extension, a search over the whole path
    // would cut at the directory instead.
    char path[kMaxPath] = "art.v2\\sky.tga";
    changeExtension(path, ".tex");
    EXPECT_STREQ(path, "art.v2\\sky.tex");
    changeExtension(path, "act");
    EXPECT_STREQ(path, "art.v2\\sky.act");
    changeExtension(path, nullptr);
    EXPECT_STREQ(path, "art.v2\\sky");
    changeExtension(path, ".opa");
    EXPECT_STREQ(path, "art.v2\\sky.opa");
    removeExtension(path);
    EXPECT_STREQ(path, "art.v2\\sky");
    removeExtension(path);
    EXPECT_STREQ(path, "art.v2\\sky") << "a dot in a directory is no extension";

    // Case and one leading dot are ignored on either side, so 0 means equal, as with strcmp.
    EXPECT_EQ(compareExtensions(".TGA", "tga"), 0);
    EXPECT_EQ(compareExtensions("tif", ".TIF"), 0);
    EXPECT_NE(compareExtensions("tga", "tif"), 0);
    EXPECT_NE(compareExtensions("..tga", "tga"), 0) << "only one dot is ignored";

    char drive[kMaxDrive] = "x";
    char rest[kMaxPath];
    // The directory part gets a closing backslash when it lacks one, and "data\" is not given a
    // second. The drive letter is dropped here too.
    splitDrive("D:\\games\\veltmoor", drive, rest, sizeof(rest));
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(rest, "\\games\\veltmoor\\");
    splitDrive("data\\", drive, rest, sizeof(rest));
    EXPECT_STREQ(rest, "data\\");
}

TEST_F(FileLayerTest, FullPathIsAbsoluteOrTheGivenPath) {
    folder.write("System/kessa.ini", "");
    char full[kMaxPath];
    // The parent step is resolved and the folder's real spelling used, so "system\..\system" ends
    // up as "System" once.
    EXPECT_EQ(getFullPath(full, ".\\system\\..\\system\\kessa.ini"), 1);
    EXPECT_EQ(std::string(full), folder.path() + "/System/kessa.ini");
    // Eight bytes can't hold the absolute path. The call returns 0 and puts the given path in the
    // buffer, which leaves the caller a usable string, though a relative one.
    char tiny[8];
    EXPECT_EQ(getFullPath(tiny, sizeof(tiny), "abc"), 0);
    EXPECT_STREQ(tiny, "abc");
}

struct ResolveCase {
    const char* base;
    const char* path;
    const char* resolved;
};

class ResolvePath : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePath, TakesThePathRelativeToTheBase) {
    const ResolveCase& c = GetParam();
    char out[kMaxPath];
    resolvePath(c.base, c.path, out);
    EXPECT_STREQ(out, c.resolved) << c.base << " + " << c.path;
}

// A path that begins with a separator or has a drive stands on its own and is returned unchanged,
// without the base. Otherwise the two are joined with one backslash, and a drive on the base falls
// away: "C:art" and "x.tga" give "art\x.tga".
INSTANTIATE_TEST_SUITE_P(Cases, ResolvePath,
                         ::testing::Values(ResolveCase{"art", "sky.tga", "art\\sky.tga"},
                                           ResolveCase{"art\\", "sub\\sky.tga", "art\\sub\\sky.tga"},
                                           ResolveCase{"C:art", "x.tga", "art\\x.tga"},
                                           ResolveCase{"art", "\\root\\x.tga", "\\root\\x.tga"},
                                           ResolveCase{"art", "\\\\server\\x", "\\\\server\\x"},
                                           ResolveCase{"art", "D:x", "D:x"},
                                           ResolveCase{"", "x.tga", "x.tga"}));

TEST_F(FileLayerTest, PathListsResolveCommaElementsAgainstTheirBase) {
    // A semicolon starts a new base, and an element after a comma takes the directory of that
    // base: "*.tif" becomes "art\*.tif", and "sub\*.x" becomes "data\sub\*.x". Blanks around
    // elements are trimmed, and the empty elements, at the double comma and after the last
    // semicolon, are not counted, which leaves 4.
    const char* const list = " art\\*.tga , *.tif ;data\\*.fnt,, sub\\*.x ;";
    EXPECT_EQ(countPathListElements(list), 4);
    char element[kMaxPath];
    const char* const expected[] = {"art\\*.tga", "art\\*.tif", "data\\*.fnt", "data\\sub\\*.x"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(getPathListElement(list, i, element, sizeof(element)), 1);
        EXPECT_STREQ(element, expected[i]);
    }
    // An index past the end returns 0 and empties the buffer, so no earlier element is left in it.
    EXPECT_EQ(getPathListElement(list, 4, element, sizeof(element)), 0);
    EXPECT_STREQ(element, "");

    char separator = 'x';
    // Returns where the next element starts and stores the character that ended this one. After
    // the last element the result is null and the separator '\0', which makes null the end
    // condition for a loop, even though that call still delivered "b".
    const char* const after = nextPathListElement("a;b", element, sizeof(element), &separator);
    EXPECT_STREQ(element, "a");
    EXPECT_EQ(separator, ';');
    EXPECT_STREQ(after, "b");
    EXPECT_EQ(nextPathListElement(after, element, sizeof(element), &separator), nullptr);
    EXPECT_EQ(separator, '\0');
    EXPECT_EQ(countPathListElements(""), 0);
}

TEST_F(FileLayerTest, DirectoryTreesAreMadeBelowExistingFolders) {
    folder.write("SaveGame/keep", "");
    // The existing part is matched without regard to case, so the new folders land in "SaveGame"
    // and no second "savegame" appears beside it.
    EXPECT_EQ(makeDirectoryTree("savegame\\slot\\deep"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("SaveGame/slot/deep")));
    EXPECT_EQ(makeDirectoryTree("savegame\\slot\\deep\\"), 1) << "an existing tree is no failure";
    // A plain file stands where a folder is needed, so the tree can't be made and the call has to
    // report it.
    folder.write("afile", "");
    EXPECT_EQ(makeDirectoryTree("afile\\below"), 0);
}

TEST_F(FileLayerTest, CurrentDirectory) {
    folder.write("Sub/x", "");
    char buffer[kMaxHostPath];
    ASSERT_EQ(getCurrentDirectory(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(std::string(buffer), folder.path());
    // Found as "Sub" despite the capitals, and the current directory is then reported with the
    // spelling on disk. A failed change returns 0, as does a buffer too small for the path.
    ASSERT_EQ(setCurrentDirectory("SUB"), 1);
    ASSERT_EQ(getCurrentDirectory(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(std::string(buffer), folder.path() + "/Sub");
    EXPECT_EQ(setCurrentDirectory("missing"), 0);
    char tiny[2];
    EXPECT_EQ(getCurrentDirectory(tiny, sizeof(tiny)), 0);
}

TEST_F(FileLayerTest, FileOperations) {
    folder.write("Old.txt", "text");
    EXPECT_EQ(renameFile("old.TXT", "new.txt"), 1);
    EXPECT_EQ(readFile(folder.file("new.txt")), "text");
    folder.write("target.txt", "replaced");
    // Both names exist at this point. The old target is matched without regard to case and
    // overwritten, so its former content is lost without an error.
    EXPECT_EQ(renameFile("new.txt", "TARGET.txt"), 1) << "an existing target is replaced";
    EXPECT_EQ(readFile(folder.file("target.txt")), "text");
    EXPECT_EQ(renameFile("gone.txt", "x.txt"), 0);

    // With 8 the owner can no longer write to the file, and with 1 the right returns. The order
    // matters, because the steps after this change the file again.
    EXPECT_EQ(setFileAttributes("target.txt", 8), 1);
    EXPECT_FALSE(plat::fs::stat(folder.file("target.txt")).userWritable);
    EXPECT_EQ(setFileAttributes("target.txt", 1), 1);
    EXPECT_TRUE(plat::fs::stat(folder.file("target.txt")).userWritable);

    EXPECT_EQ(setFileTime("target.txt", 946684800), 1);
    EXPECT_EQ(modifiedTime(folder.file("target.txt")), 946684800);
    EXPECT_EQ(setFileTime("none.txt", 1), 0);

    EXPECT_EQ(deleteFile("TARGET.TXT"), 1);
    EXPECT_FALSE(fileExists(folder.file("target.txt")));
    EXPECT_EQ(deleteFile("target.txt"), 0);

    // An empty name and "." both stand for the current folder. A missing folder gives -1, so that
    // it can't be mistaken for a full disk with 0.
    EXPECT_GT(getDiskFreeKB(""), 0);
    EXPECT_GT(getDiskFreeKB("."), 0);
    EXPECT_EQ(getDiskFreeKB("no\\such\\folder"), -1);
}

TEST_F(FileLayerTest, SetFileSizeLengthensAndShortens) {
    FILE* const file = dopen(nullptr, "sized.bin", "wb");
    ASSERT_NE(file, nullptr);
    // The six characters may still be in the stream's buffer when the size is set. They have to
    // reach the file before the cut, otherwise fclose would write "abcdef" over the shortened
    // file; the expected content is "abc" and seven zero bytes.
    std::fputs("abcdef", file);
    EXPECT_EQ(setFileSize(file, 3), 1);
    EXPECT_EQ(setFileSize(file, 10), 1);
    std::fclose(file);
    EXPECT_EQ(readFile(folder.file("sized.bin")), std::string("abc\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(setFileSize(nullptr, 1), 0);
    FILE* const text = plat::fs::open(folder.file("text.txt"), "wt");
    EXPECT_EQ(setFileSize(text, 1), 0) << "a text-mode file has no handle of its own";
    std::fclose(text);
}

TEST_F(FileLayerTest, ChangingAFileDropsItsCachedHandles) {
    const std::string pod = folder.write("pack.pod", "..xy");
    // Filled in by hand, without a hook: two bytes from offset 2 of the container. The two
    // short-lived streams that follow open and close it, which is what puts a handle into the
    // cache.
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "x");
    std::snprintf(info.containerPath, sizeof(info.containerPath), "%s", pod.c_str());
    info.offset = 2;
    info.size = 2;
    { CInStreamFile in; in.openFileInfo(info, 1); }
    { CInStreamFile in; in.openFileInfo(info, 1); }
    // An open handle follows the file and not its name, so after the rename it would still read
    // "xy" from "moved.pod". Reading "NE" from the new "pack.pod" shows that the handle was
    // dropped.
    EXPECT_EQ(renameFile("pack.pod", "moved.pod"), 1);
    // Had the cached handle survived, this would read the old, renamed archive.
    folder.write("pack.pod", "..NEW.");
    CInStreamFile in;
    ASSERT_EQ(in.openFileInfo(info, 1), 1);
    char text[3] = {};
    in.read(text, 2);
    EXPECT_STREQ(text, "NE");
}

TEST_F(FileLayerTest, FindFileOnPathGivesTheFirstMatchesFlags) {
    folder.write("art/sky.tga", "x");
    folder.write("data/sky.tga", "x");
    // Takes the owner's write permission away, which adds 8 to the result for this file. A folder
    // gives 4 and nothing found gives -1, so callers have to test for a negative value and not for
    // 0.
    std::filesystem::permissions(folder.file("data/sky.tga"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(findFileOnPath("art", "SKY.TGA"), 1);
    EXPECT_EQ(findFileOnPath("data", "sky.tga"), 1 | 8);
    EXPECT_EQ(findFileOnPath(nullptr, "art"), 4);
    EXPECT_EQ(findFileOnPath("art", "none.tga"), -1);
}

TEST_F(FileLayerTest, CopyKeepsBytesAndTime) {
    folder.write("src/level.bst", "level bytes");
    // A time far from the present, so the copy can match it only if it was carried over.
    setFileTime("src\\level.bst", 1000000000);
    // Starts with text in it to show that a successful copy empties the message.
    char error[128] = "stale";
    // The code tells which side failed: -2 for a destination that can't be created, -1 for a
    // missing source. copyFile makes no folders, so the same call succeeds once "backup" exists.
    EXPECT_EQ(copyFile("src\\level.bst", "backup\\copy.bst", error, sizeof(error)), -2)
        << "the destination folder does not exist";
    EXPECT_STREQ(error, "Error creating backup\\copy.bst");
    std::filesystem::create_directory(folder.file("backup"));
    EXPECT_EQ(copyFile("src\\level.bst", "backup\\copy.bst", error, sizeof(error)), 1);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(readFile(folder.file("backup/copy.bst")), "level bytes");
    EXPECT_EQ(modifiedTime(folder.file("backup/copy.bst")), 1000000000);
    EXPECT_EQ(copyFile("src\\none.bst", "x.bst", error, sizeof(error)), -1);
    EXPECT_STREQ(error, "src\\none.bst does not exist");
    // The message is optional; with a null buffer of size 0 the return code still reports the
    // failure.
    EXPECT_EQ(copyFile("src\\none.bst", "x.bst", nullptr, 0), -1);
}

TEST_F(FileLayerTest, CopyIfChangedSkipsAnIdenticalNewerCopy) {
    // Equal length but different letters, so the contents reveal whether a copy took place. Size
    // and time decide, not the bytes: with b one second newer the result is 2 and b keeps its
    // capitals.
    folder.write("a.bin", "same size");
    folder.write("b.bin", "SAME SIZE");
    setFileTime("a.bin", 2000000000);
    setFileTime("b.bin", 2000000001);
    char error[128];
    EXPECT_EQ(copyFileIfChanged("a.bin", "b.bin", error, sizeof(error)), 2);
    EXPECT_EQ(readFile(folder.file("b.bin")), "SAME SIZE") << "nothing written";
    // Now b is two seconds older than a, so it is copied and the result is 1. Further down, c is
    // newer but has 11 bytes against 9, and the differing size alone is enough for a copy.
    setFileTime("b.bin", 1999999998);
    EXPECT_EQ(copyFileIfChanged("a.bin", "b.bin", error, sizeof(error)), 1);
    EXPECT_EQ(readFile(folder.file("b.bin")), "same size");
    folder.write("c.bin", "other size!");
    setFileTime("c.bin", 2000000005);
    EXPECT_EQ(copyFileIfChanged("a.bin", "c.bin", error, sizeof(error)), 1);
}

TEST_F(FileLayerTest, CopyOfAnArchiveMemberAndAShortSource) {
    folder.write("fake.pod", "HEADinsideTAIL");
    addGetFileInfoHook(archiveHook);
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "inside.bin");
    ASSERT_EQ(getFileInfo(&info), 1);
    char error[128];
    // Copies the six bytes from offset 4 and not the whole container. The new file takes the
    // member's time, 1000, and not the container's 2000.
    EXPECT_EQ(copyFileFromInfo(info, "out.bin", error, sizeof(error)), 1);
    EXPECT_EQ(readFile(folder.file("out.bin")), "inside");
    EXPECT_EQ(modifiedTime(folder.file("out.bin")), 1000);

    // From offset 4 the 14-byte container has 10 bytes left, so the read falls short of 100. The
    // result is -3, and the message names the record's path and not the container.
    info.size = 100;  // the container is shorter than the record says
    EXPECT_EQ(copyFileFromInfo(info, "short.bin", error, sizeof(error)), -3);
    EXPECT_STREQ(error, "Error reading inside.bin");
    EXPECT_FALSE(fileExists(folder.file("short.bin"))) << "the partial copy is deleted";
}

TEST_F(FileLayerTest, DopenReadsThroughTheLookUpAndWritesToDisk) {
    folder.write("fake.pod", "HEADinsideTAIL");
    addGetFileInfoHook(archiveHook);
    addGetFileInfoHook(getDiskFileInfo);
    // The stream belongs to the container "fake.pod", moved forward to offset 4. The read below
    // asks for exactly the member's six bytes.
    FILE* const in = dopen(nullptr, "inside.bin", "rb");
    ASSERT_NE(in, nullptr);
    char text[7] = {};
    EXPECT_EQ(std::fread(text, 1, 6, in), 6u);
    EXPECT_STREQ(text, "inside") << "positioned at the member's data";
    std::fclose(in);
    EXPECT_EQ(dopen("data", "absent.bin", "rb"), nullptr);

    // Writing creates the missing folders "logs" and "today" first, unlike copyFile. Text mode
    // turns the line feed into a carriage return and line feed, hence "x\r\n" in the file.
    FILE* const out = dopen("logs\\today", "run.txt", "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("x\n", out);
    std::fclose(out);
    EXPECT_EQ(readFile(folder.file("logs/today/run.txt")), "x\r\n");

    // Appending skips the hooks: although the archive has an "inside.bin", a new loose file of
    // that name is made on disk with just "more" in it. Going through the look-up here would write
    // into the container.
    FILE* const append = dopen(nullptr, "inside.bin", "ab");
    ASSERT_NE(append, nullptr);
    std::fputs("more", append);
    std::fclose(append);
    EXPECT_EQ(readFile(folder.file("fake.pod")), "HEADinsideTAIL") << "appending never touches an archive";
    EXPECT_EQ(readFile(folder.file("inside.bin")), "more");
}

}  // namespace
