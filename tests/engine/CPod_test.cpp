// The archive set: look-up order, mounting and dismounting, limits and wildcard searches.
#include "GameData.h"
#include "TestFolder.h"
#include "engine/CPod.h"
#include "support/CInStreamFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;

namespace {

// Fixture that gives each test a temporary folder as current directory and its own empty CPod.
// Tests write small archives there, mount them by relative name through set and check the outcome
// mostly through order(). Fatal paths run in the child process of EXPECT_EXIT, so the set in the
// test itself stays as it was.
class PodSetTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so gPods stops pointing at set while set still
    // exists. Both hooks are removed here although just one test adds them, which keeps them from
    // reaching the next test even when that one ends early.
    void TearDown() override {
        removeGetFileInfoHook(podGetFileInfoHook);
        removeGetFileInfoHook(getDiskFileInfo);
        clearFileHandleCache();
        gPods = previous;
    }

    // Writing to a name that already exists replaces the archive; the remount test relies on this
    // while the old one is mounted.
    void write(const std::string& archive, const std::vector<SPodWriterMember>& members, const int32_t priority = 1000,
               const std::vector<SPodDependency>& dependencies = {}) {
        SPodWriterOptions options;
        options.priority = priority;
        options.dependencies = dependencies;
        folder.write(archive, buildPodArchive(options, members));
    }

    // ASSERT in a helper returns from the helper alone. After a failed mount the test body goes
    // on, so later failures may be mere consequences.
    void mount(const char* const archive) {
        char error[256] = {};
        ASSERT_EQ(set.mount(archive, error, sizeof(error)), 1) << archive << ": " << error;
    }

    // The archives' file names in order.
    std::vector<std::string> order() const {
        // Drops the directories because a mounted archive holds its absolute path, which differs
        // with every temporary folder.
        std::vector<std::string> names;
        for (int32_t i = 0; i < set.count; ++i) {
            names.push_back(std::filesystem::path(set.pods[i]->path).filename().string());
        }
        return names;
    }

    // A negative order puts the archive holding the record before the one named, a positive one
    // puts it after, and 0 sets no order. Non-zero required means the holder is dropped when the
    // named archive is not mounted.
    static SPodDependency dependency(const char* const path, const int32_t order, const int32_t required) {
        SPodDependency record;
        std::snprintf(record.path, sizeof(record.path), "%s", path);
        record.order = order;
        record.required = required;
        return record;
    }

    // Order of declaration matters: inFolder is built from folder.path(), and destruction in
    // reverse lets set go first, before the directory change and the folder.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CPod set;
    // Taken at construction, before a test can point gPods at its own set.
    CPod* previous = gPods;
};

TEST_F(PodSetTest, EarlierArchivesAndThenTheDiskAnswer) {
    write("first.pod", {{"shared.txt", "from first"}, {"one.txt", "1"}});
    write("second.pod", {{"shared.txt", "from second"}, {"two.txt", "2"}});
    folder.write("shared.txt", "from disk");
    folder.write("loose.txt", "loose");
    mount("first.pod");
    mount("second.pod");
    gPods = &set;
    // Hooks are asked in the order they are added, so the archives come before the disk. Swapped,
    // shared.txt would read "from disk".
    addGetFileInfoHook(podGetFileInfoHook);
    addGetFileInfoHook(getDiskFileInfo);

    const auto contents = [](const char* name) {
        CInStreamFile in(name, 1);
        // Zero-filled and read one byte short, so the text stays terminated whatever the length of
        // the file.
        char text[64] = {};
        in.read(text, sizeof(text) - 1);
        return std::string(text);
    };
    EXPECT_EQ(contents("SHARED.TXT"), "from first");
    EXPECT_EQ(contents("two.txt"), "2");
    EXPECT_EQ(contents("loose.txt"), "loose");

    // The path goes in through the same record that find() fills with the container and the
    // archive flag.
    SFileInfo info;
    std::snprintf(info.path, sizeof(info.path), "two.txt");
    ASSERT_EQ(set.find(&info), 1);
    EXPECT_EQ(std::string(info.containerPath), folder.file("second.pod"));
    EXPECT_EQ(info.inArchive, 1);

    gPods = nullptr;
    EXPECT_EQ(podGetFileInfoHook(&info), 0) << "no set, no answer";
}

TEST_F(PodSetTest, MountingAgainMovesTheArchiveToTheEnd) {
    write("a.pod", {{"x", "a"}});
    write("b.pod", {{"x", "b"}});
    mount("a.pod");
    mount("b.pod");
    // Names match without regard to case, so this is the archive already at the front: it is taken
    // out and appended, not mounted twice.
    mount("A.POD");
    EXPECT_EQ(order(), (std::vector<std::string>{"b.pod", "a.pod"}));
    EXPECT_EQ(set.isMounted("a.pod"), 1);
    set.dismount("a.pod");
    EXPECT_EQ(order(), (std::vector<std::string>{"b.pod"}));
    EXPECT_EQ(set.isMounted("a.pod"), 0);
    EXPECT_EQ(set.isMounted("missing.pod"), 0);
    // Dismounting something that is not mounted is silently ignored, unlike dismountPod() with a
    // bad index.
    set.dismount("missing.pod");
    EXPECT_EQ(set.count, 1);
}

TEST_F(PodSetTest, AFailedMountLeavesTheSetAlone) {
    write("a.pod", {{"x", "a"}});
    mount("a.pod");
    char error[64] = {};
    EXPECT_EQ(set.mount("missing.pod", error, sizeof(error)), 0);
    EXPECT_STREQ(error, "File not found");
    EXPECT_EQ(set.count, 1);
}

TEST_F(PodSetTest, HoldsAtMostAHundredArchives) {
    // One file more than the limit: p0 to p99 fill the set and p100 is left over to be refused.
    for (int i = 0; i <= kMaxPods; ++i) {
        write("p" + std::to_string(i) + ".pod", {{"x", "x"}});
    }
    for (int i = 0; i < kMaxPods; ++i) {
        mount(("p" + std::to_string(i) + ".pod").c_str());
    }
    char error[64] = {};
    EXPECT_EQ(set.mount("p100.pod", error, sizeof(error)), 0);
    EXPECT_STREQ(error, "Too many PODs already mounted");
    EXPECT_EQ(set.count, kMaxPods);
    mount("p5.pod");  // the same file again still fits: the old one goes first
    EXPECT_EQ(order().back(), "p5.pod");
    set.dismountAll();
    EXPECT_EQ(set.count, 0);
}

TEST_F(PodSetTest, RemountsInPlaceFromTheArchivesOwnPaths) {
    write("a.pod", {{"old.txt", "1"}});
    write("b.pod", {{"b.txt", "2"}});
    mount("a.pod");
    mount("b.pod");
    // Replaces the file behind a mounted archive. Remounting must read the new directory of two
    // members yet keep a.pod in slot 0.
    write("a.pod", {{"new.txt", "1"}, {"more.txt", "2"}});
    set.remount();
    EXPECT_EQ(order(), (std::vector<std::string>{"a.pod", "b.pod"}));
    EXPECT_EQ(set.pods[0]->count, 2);
    EXPECT_GE(set.pods[0]->findEntry("new.txt"), 0);
    // From another folder: the paths are absolute.
    std::filesystem::create_directory(folder.file("elsewhere"));
    ScopedCurrentDir elsewhere(folder.file("elsewhere"));
    set.remount();
    EXPECT_EQ(set.count, 2);
    // The remount that fails is fatal, in contrast to mount(), which reports its error and returns
    // 0.
    std::filesystem::remove(folder.file("b.pod"));
    EXPECT_EXIT(set.remount(), ExitedWithCode(1), "Can't re-mount .*b.pod: File not found");
}

TEST_F(PodSetTest, DismountingABadIndexIsFatal) {
    EXPECT_EXIT(set.dismountPod(0), ExitedWithCode(1), "CPod::dismountPod - invalid index");
    EXPECT_EXIT(CPod::init(nullptr), ExitedWithCode(1), "CPod::init - No .POD to init!");
}

TEST_F(PodSetTest, FindsByWildcardOverEveryArchive) {
    write("a.pod", {{"art\\rock.tga", "1"}, {"art\\tree.TGA", "2"}, {"models\\rock.smb", "3"}});
    write("b.pod", {{"art\\rock.tga", "4"}, {"art\\sky.tif", "5"}});
    mount("a.pod");
    mount("b.pod");
    SPodFindInfo info;
    std::vector<std::string> found;
    // Semicolons separate patterns, and each one runs over all archives before the next starts.
    // Rock.tga therefore appears once per archive, without the earlier one hiding the later. The
    // comma separates two masks that both match models\rock.smb, which is why it is listed twice.
    for (int32_t more = set.findFirst(&info, "art\\*.tga;models\\*,*.smb;art\\s*"); more != 0; more = set.findNext(&info)) {
        found.push_back(std::string(info.path) + "@" + std::filesystem::path(info.containerPath).filename().string());
        EXPECT_EQ(info.inArchive, 1);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"art\\rock.tga@a.pod", "art\\tree.TGA@a.pod", "art\\rock.tga@b.pod",
                                               "models\\rock.smb@a.pod", "models\\rock.smb@a.pod", "art\\sky.tif@b.pod"}));
    // The search that finds nothing more also empties the path.
    EXPECT_STREQ(info.path, "");
    EXPECT_EQ(set.findFirst(&info, ""), 0);
    EXPECT_EQ(set.findFirst(&info, "*.none"), 0);
}

TEST_F(PodSetTest, ListsSuffixesOnceInLookUpOrder) {
    write("a.pod", {{"music\\one.MP2", "1"}, {"music\\two.mp2", "2"}, {"sound\\shared.MP2", "3"}});
    write("b.pod", {{"SOUND\\SHARED.MP2", "4"}, {"speech\\a_very_long_name.MP2", "5"}, {"x.wav", "6"}});
    mount("a.pod");
    mount("b.pod");
    // Rows of 12 bytes keep 11 characters and the terminator, so "music\one.MP2" is cut to
    // "music\one.M".
    char names[4][12] = {};
    // The lower-case suffix finds the members ending in ".MP2" but not music\two.mp2. The two
    // spellings of shared.MP2 count as one file, and the first archive's spelling is kept, which
    // leaves three.
    EXPECT_EQ(set.listFilesBySuffix(".mp2", &names[0][0], 4, sizeof(names[0])), 3);
    EXPECT_STREQ(names[0], "music\\one.M");
    EXPECT_STREQ(names[1], "sound\\share");
    EXPECT_STREQ(names[2], "speech\\a_ve");
    // The third argument caps the number of rows written, and the result is then the capped count.
    EXPECT_EQ(set.listFilesBySuffix(".mp2", &names[0][0], 1, sizeof(names[0])), 1);
}

TEST_F(PodSetTest, FindsArchivesAndTheirFiles) {
    write("data/Base.pod", {{"art\\a.tga", "1"}});
    write("extra.pod", {{"art\\b.tga", "2"}});
    // Finds data/Base.pod although both the slash and the case differ.
    mount("data\\base.pod");
    mount("extra.pod");
    int32_t index = -1;
    EXPECT_EQ(set.findPodFile("art", "B.TGA", &index), set.pods[1]);
    // The index is the member's position inside the archive returned, not the archive's position
    // in the set.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(set.findPodFile("art", "c.tga", &index), nullptr);
    // Directory, case and extension are all ignored: only "base" is compared here.
    EXPECT_EQ(set.findPodIndex("somewhere\\BASE.epd"), 0);
    EXPECT_EQ(set.findPodIndex("extra"), 1);
    EXPECT_EQ(set.findPodIndex("other.pod"), -1);
}

TEST_F(PodSetTest, SortsByPriorityKeepingEqualOnesInOrder) {
    write("a.pod", {{"x", "1"}}, 5);
    write("b.pod", {{"x", "1"}}, 5);
    write("c.pod", {{"x", "1"}}, 1);
    write("d.pod", {{"x", "1"}}, 5);
    for (const char* name : {"a.pod", "b.pod", "c.pod", "d.pod"}) {
        mount(name);
    }
    // Lower numbers go first, so c.pod with 1 leads. The three with 5 keep their mount order,
    // which needs a stable sort.
    set.sortMountOrder();
    EXPECT_EQ(order(), (std::vector<std::string>{"c.pod", "a.pod", "b.pod", "d.pod"}));
}

TEST_F(PodSetTest, DropsArchivesWhoseRequirementsAreMissing) {
    write("base.pod", {{"x", "1"}});
    // The requirement is met by base.pod although the record names another directory and case.
    write("needsbase.pod", {{"x", "1"}}, 1000, {dependency("data\\BASE.POD", 0, 1)});
    write("needsgone.pod", {{"x", "1"}}, 1000, {dependency("gone.pod", 0, 1)});
    // Needs an archive that is dropped itself, so it goes in a later pass.
    write("needsneeds.pod", {{"x", "1"}}, 1000, {dependency("needsgone", 0, 1), dependency("whatever", 0, 0)});
    for (const char* name : {"needsneeds.pod", "base.pod", "needsbase.pod", "needsgone.pod"}) {
        mount(name);
    }
    set.sortMountOrder();
    EXPECT_EQ(order(), (std::vector<std::string>{"base.pod", "needsbase.pod"}));
}

TEST_F(PodSetTest, OrdersByDependencyRules) {
    // c must come before a (c says "negative": c first); a must come after b (a says "positive").
    write("a.pod", {{"x", "1"}}, 1000, {dependency("b.pod", 1, 0)});
    // A rule naming an archive that is not mounted has no effect, and as it is not required, b.pod
    // stays.
    write("b.pod", {{"x", "1"}}, 1000, {dependency("missing.pod", -1, 0)});
    write("c.pod", {{"x", "1"}}, 1000, {dependency("a.pod", -1, 0)});
    for (const char* name : {"a.pod", "b.pod", "c.pod"}) {
        mount(name);
    }
    set.sortMountOrder();
    // Both rules would also allow c, b, a; b.pod comes first because it was mounted before c.pod.
    EXPECT_EQ(order(), (std::vector<std::string>{"b.pod", "c.pod", "a.pod"}));
}

TEST_F(PodSetTest, CircularOrderIsFatal) {
    // Each archive asks to come before the other, so neither can be placed first.
    write("a.pod", {{"x", "1"}}, 1000, {dependency("b.pod", -1, 0)});
    write("b.pod", {{"x", "1"}}, 1000, {dependency("a.pod", -1, 0)});
    mount("a.pod");
    mount("b.pod");
    EXPECT_EXIT(set.sortMountOrder(), ExitedWithCode(1), "Circular POD mount order dependency detected.");
}

TEST_F(PodSetTest, TooManyOrderRulesIsFatal) {
    // Identical rules are counted one by one, so repeating a single record is enough to pass the
    // limit.
    write("a.pod", {{"x", "1"}}, 1000, std::vector<SPodDependency>(kMaxPodOrderRules + 1, dependency("b.pod", 1, 0)));
    write("b.pod", {{"x", "1"}});
    mount("a.pod");
    mount("b.pod");
    EXPECT_EXIT(set.sortMountOrder(), ExitedWithCode(1), "Too many POD dependency ordering rules");
}

}  // namespace
