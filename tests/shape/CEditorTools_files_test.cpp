// The toolkit's file dialogs: the chooser, the browser and save names.
#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "engine/CPod.h"
#include "engine/podwriter.h"
#include "platform/fs.h"
#include "platform/video.h"
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Step = InputDriver::Step;

// PC key codes for InputDriver. kDown, kHome and kEnd are sent only through grey(), which adds
// kExtended, so grey(kHome) sends 71 + 256 = 327.
constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
constexpr int32_t kExtended = 256;
constexpr int32_t kDown = 80;
constexpr int32_t kHome = 71;
constexpr int32_t kEnd = 79;
constexpr int32_t kLeftCtrl = 29;
constexpr int32_t kKeyV = 47;

Step grey(const int32_t code) {
    return InputDriver::press(code + kExtended);
}

std::vector<Step> typeText(const std::string& text) {
    return InputDriver::typeText(text);
}

std::vector<Step> join(const std::initializer_list<std::vector<Step>> parts) {
    return InputDriver::join(parts);
}

// The empty step after Enter brings no input of its own, so what a sequence appends next does not
// directly follow the key press.
const std::vector<Step> kEnterStep = {InputDriver::press(kEnter), {}};
// Dismisses an error box with a typed letter. The empty steps on both sides keep that letter apart
// from the keys before and after it.
const std::vector<Step> kCloseError = {{}, InputDriver::type('q'), {}};

// Looks only at the owner's write bit. A failed stat gives false too, so a false result does not
// show that the file exists.
bool isReadOnly(const std::string& path) {
    struct ::stat st{};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Tests describe a dialog as a list of input steps and hand it to run(), which checks what must
// hold for each dialog and returns its result. The test body then compares the result and the name
// buffer.
class FileDialogTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
    }
    // A test may have pointed gPods at the pods member, which dies with the fixture, so the global
    // is put back here while the member still exists.
    void TearDown() override {
        gPods = previousPods;
        ToolkitTest::TearDown();
    }

    // Runs a dialog with the steps and checks that it ended by itself, with no window left and
    // the current folder untouched on every frame.
    template <typename Dialog>
    int32_t run(const std::vector<Step>& steps, const Dialog& dialog) {
        // The driver lives only as long as this call, so a test can call run() several times, each
        // with a fresh list of steps.
        InputDriver driver(steps);
        std::set<std::string> folders;
        driver.onFrame([&](int32_t) { folders.insert(plat::fs::currentDirectory()); });
        const int32_t result = dialog();
        EXPECT_FALSE(driver.quitSent()) << "the dialog did not end by itself";
        EXPECT_EQ(gEditorTools->getWindowCount(), 0);
        // The set must hold exactly one folder, the one current after the dialog. A change during
        // some frames adds a second entry and fails; a dialog that ran no frame leaves the set
        // empty and fails as well.
        EXPECT_EQ(folders, (std::set<std::string>{plat::fs::currentDirectory()}));
        return result;
    }

    CPod pods;
    CPod* previousPods = gPods;
};

// There is no world folder here, so the only window to answer is the error box. Once it is closed
// the chooser returns 0 by itself.
TEST_F(FileDialogTest, ChooserWithoutMatchesShowsAnErrorAndKeepsTheName) {
    char name[kEdPathSize] = "KEEP";
    EXPECT_EQ(run(join({kCloseError}), [&] { return gEditorTools->chooseFile("Select", "world", "*.msn", name, 0); }),
              0);
    EXPECT_STREQ(name, "KEEP");
}

// The list merges archive and disk. The archive's level1.msn and the disk's LEVEL1.MSN differ only
// in case and count as one row with the archive's spelling, so Home and one Down reach Level2.msn.
TEST_F(FileDialogTest, ChooserReturnsTheNameAsOnDisk) {
    folder.write("pods/main.pod", buildPodArchive(SPodWriterOptions{}, {{"world\\level1.msn", "pod"}}));
    char error[256] = {};
    ASSERT_EQ(pods.mount("pods/main.pod", error, sizeof(error)), 1) << error;
    gPods = &pods;
    folder.write("world/Level2.msn", "disk");
    folder.write("world/LEVEL1.MSN", "hidden by the archive");

    char name[kEdPathSize] = {};
    EXPECT_EQ(run(join({{grey(kHome), grey(kDown)}, kEnterStep}),
                  [&] { return gEditorTools->chooseFile("Select mission to play", "world", "*.msn", name, 0); }),
              1);
    EXPECT_STREQ(name, "Level2.msn");

    // With the last argument 1 the list starts on the name in the buffer, matched without regard
    // to case, so Enter alone picks it. The buffer then takes the archive's spelling.
    std::strcpy(name, "LEVEL1.MSN");
    EXPECT_EQ(run(join({kEnterStep}),
                  [&] { return gEditorTools->chooseFile("Select mission to play", "world", "*.msn", name, 1); }),
              1);
    EXPECT_STREQ(name, "level1.msn");
}

TEST_F(FileDialogTest, ChooserRefusesANameTooLongForTheBuffer) {
    folder.write("world/longer.msn", "x");
    // "longer.msn" needs 10 characters and a terminator, 11 bytes, and the buffer has 8. The
    // refusal must leave the old text whole instead of writing a cut name.
    char name[8] = "KEEP";
    EXPECT_EQ(run(join({kEnterStep, kCloseError}),
                  [&] { return gEditorTools->chooseFile("Select", "world", "*.msn", name, sizeof(name), 0); }),
              0);
    EXPECT_STREQ(name, "KEEP");
}

// The row reads SUB but the folder on disk is Sub. The returned path must carry the disk's
// spelling, while run() checks that entering the folder did not change the process's current
// folder.
TEST_F(FileDialogTest, BrowserEntersALowerCaseFolderWithoutChangingTheCurrentFolder) {
    folder.write("browse/note.txt", "n");
    folder.write("browse/Sub/inner.txt", "i");
    char path[kEdPathSize] = {};
    std::snprintf(path, sizeof(path), "%s/browse/", folder.path().c_str());
    // Rows: NOTE.TXT, "..", SUB, (Change Path).
    EXPECT_EQ(run(join({{grey(kHome), grey(kDown), grey(kDown)}, kEnterStep, {grey(kHome)}, kEnterStep}),
                  [&] { return gEditorTools->browseForFile("Open", "*.txt", path, 1); }),
              1);
    EXPECT_EQ(std::string(path), folder.path() + "/browse/Sub/inner.txt");
}

// The name holds a tab, which must come back unchanged in the path. A null pattern is accepted,
// and Enter without any movement takes the start name.
TEST_F(FileDialogTest, BrowserStartsOnTheGivenNameAndReturnsItsRealSpelling) {
    folder.write("browse/a\tb.txt", "tab");
    folder.write("browse/other.txt", "o");
    const std::string start = folder.path() + "/browse/a\tb.txt";
    char path[kEdPathSize] = {};
    std::snprintf(path, sizeof(path), "%s", start.c_str());
    EXPECT_EQ(run(join({kEnterStep}), [&] { return gEditorTools->browseForFile("Open", nullptr, path, 1); }), 1);
    EXPECT_EQ(std::string(path), start);
}

// End selects the last row, (Change Path). After the error box for "nowhere" the prompt must be
// open again, since the next text is typed straight into it. That second answer uses a backslash
// and the wrong case, and still resolves to browse/Sub.
TEST_F(FileDialogTest, ChangePathAsksAgainAfterAFolderThatCannotBeEntered) {
    folder.write("browse/Sub/inner.txt", "i");
    char path[kEdPathSize] = "UNCHANGED";
    EXPECT_EQ(run(join({{grey(kEnd)}, kEnterStep, typeText("nowhere"), kEnterStep, kCloseError,
                        typeText("BROWSE\\sub"), kEnterStep, {grey(kHome)}, kEnterStep}),
                  [&] { return gEditorTools->browseForFile("Open", "*.txt", path, 0); }),
              1);
    EXPECT_EQ(std::string(path), folder.path() + "/browse/Sub/inner.txt");
}

TEST_F(FileDialogTest, BrowserRefusesAPathTooLongForTheBuffer) {
    folder.write("browse/file.txt", "f");
    char path[kEdPathSize] = {};
    std::snprintf(path, sizeof(path), "%s/browse/file.txt", folder.path().c_str());
    // The part "/browse/file.txt" alone has 16 characters, so with its terminator it exceeds the
    // limit of 16 whatever the test folder is called. Unlike the chooser, the browser stays open
    // after the error and needs Escape to end with 0.
    EXPECT_EQ(run(join({kEnterStep, kCloseError, {InputDriver::press(kEscape)}}),
                  [&] { return gEditorTools->browseForFile("Open", "*.txt", path, 16, 1); }),
              0);
}

// A zero frame count shows that no question was put up. A file that does not exist counts as
// writable, because saving would create it.
TEST_F(FileDialogTest, WritableOrAbsentTargetsNeedNoQuestion) {
    folder.write("saves/open.msn", "x");
    InputDriver driver({}, 0);
    EXPECT_EQ(gEditorTools->checkWritable("saves", "open.msn"), 1);
    EXPECT_EQ(gEditorTools->checkWritable("saves", "absent.msn"), 1);
    EXPECT_EQ(driver.frames(), 0);
}

// The second choice declines: the result is 0 and the file stays read-only. The first choice
// agrees, and only then is the write bit set and 1 returned.
TEST_F(FileDialogTest, ReadOnlyTargetAsksBeforeClearingTheBit) {
    const std::string target = folder.write("saves/locked.msn", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(run(join({{grey(kHome), grey(kDown)}, kEnterStep}),
                  [&] { return gEditorTools->checkWritable("saves", "locked.msn"); }),
              0);
    EXPECT_TRUE(isReadOnly(target));
    EXPECT_EQ(run(join({{grey(kHome)}, kEnterStep}), [&] { return gEditorTools->checkWritable("saves", "locked.msn"); }),
              1);
    EXPECT_FALSE(isReadOnly(target));
}

// One run of the save prompt. The name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores. Cases with a start text pass flags 1, the others 0. The buffer
// is checked on refusal too, where it must be empty.
struct SaveCase {
    const char* name;
    std::string start;
    int32_t flags;
    std::vector<Step> steps;
    int32_t result;
    std::string buffer;
};

class SaveNameTest : public FileDialogTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveNameTest, Prompt) {
    const SaveCase& c = GetParam();
    // The text has 12 characters; the expected 13 includes the terminator. It is set for each
    // case, though only the paste case uses it.
    ASSERT_EQ(gEditorTools->setClipboardText("../../evil x"), 13);
    char name[kEdPathSize] = {};
    std::snprintf(name, sizeof(name), "%s", c.start.c_str());
    EXPECT_EQ(run(c.steps, [&] { return gEditorTools->promptSaveName("Save", "saves", "msn", name, c.flags); }),
              c.result);
    EXPECT_EQ(std::string(name), c.buffer);
}

// Typing and pasting drop separators, colons and spaces, so "../x y:z\w" becomes "..xyzw"; the
// dots in it mean no extension is added. A start text is not filtered that way, so "a/b" is
// refused on Enter instead. The field keeps 31 characters: 40 letters are cut to 31 before ".msn"
// is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveNameTest,
    ::testing::Values(
        SaveCase{"TypedNameGetsTheExtensionAndKeepsItsCase", "", 0, join({typeText("Level"), kEnterStep}), 1,
                 "Level.msn"},
        SaveCase{"NameWithADotKeepsIt", "", 0, join({typeText("a.b"), kEnterStep}), 1, "a.b"},
        SaveCase{"SeparatorsAndSpacesAreNotTyped", "", 0, join({typeText("../x y:z\\w"), kEnterStep}), 1,
                 "..xyzw"},
        SaveCase{"PastedTextIsFiltered", "", 0,
                 join({{{InputDriver::key(kLeftCtrl, true), InputDriver::key(kKeyV, true),
                         InputDriver::key(kKeyV, false), InputDriver::key(kLeftCtrl, false)}},
                       kEnterStep}),
                 1, "....evilx"},
        SaveCase{"StartNameWithASeparatorIsRefusedOnEnter", "a/b", 1,
                 join({kEnterStep, kCloseError, {InputDriver::press(kEscape)}}), 0, ""},
        SaveCase{"DotDotIsRefusedOnEnter", "..", 1, join({kEnterStep, kCloseError, {InputDriver::press(kEscape)}}),
                 0, ""},
        SaveCase{"LongStartTextIsCutToTheField", std::string(40, 'n'), 1, join({kEnterStep}), 1,
                 std::string(31, 'n') + ".msn"},
        SaveCase{"EscapeEmptiesTheBuffer", "OLD", 1, join({{InputDriver::press(kEscape)}}), 0, ""},
        SaveCase{"EmptyEnterIsIgnored", "", 0, join({kEnterStep, {InputDriver::press(kEscape)}}), 0, ""}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The extension is given here with its dot and in the other prompts without it; both forms must
// yield a single dot, as in "locked.msn".
TEST_F(FileDialogTest, SavePromptAsksAboutAReadOnlyFile) {
    const std::string target = folder.write("saves/locked.msn", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    char name[kEdPathSize] = {};
    // "Don't save" returns to editing; Escape then gives up.
    EXPECT_EQ(run(join({typeText("locked"), kEnterStep, {grey(kHome), grey(kDown)}, kEnterStep, {{}, {}},
                        {InputDriver::press(kEscape)}}),
                  [&] { return gEditorTools->promptSaveName("Save", "saves", ".msn", name, 0); }),
              0);
    EXPECT_TRUE(isReadOnly(target));
    EXPECT_EQ(run(join({typeText("locked"), kEnterStep, {}, {grey(kHome)}, {}, kEnterStep}),
                  [&] { return gEditorTools->promptSaveName("Save", "saves", ".msn", name, 0); }),
              1);
    EXPECT_STREQ(name, "locked.msn");
    EXPECT_FALSE(isReadOnly(target));
}

// The one empty step cannot finish the prompt, so the driver's quit has to. run() does not fit
// here because it expects no quit. The window must be closed on this way out too.
TEST_F(FileDialogTest, QuitEndsTheSavePrompt) {
    char name[kEdPathSize] = "OLD";
    InputDriver driver({{}}, 1);
    EXPECT_EQ(gEditorTools->promptSaveName("Save", nullptr, "msn", name, 1), 0);
    EXPECT_TRUE(driver.quitSent());
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
}

// Without interaction a dialog answers at once from its arguments. A start name that exists is
// accepted and respelled as on disk; without a start name the answer is 0. The save prompt gives 0
// even with one, and a read-only file stays locked.
TEST(FileDialogNonInteractiveTest, DialogsTakeTheirDefaults) {
    plat::ui::forceInteractive(false);
    TestFolder folder;
    ScopedCurrentDir inFolder(folder.path());
    folder.write("world/a.msn", "a");
    folder.write("world/b.msn", "b");
    std::string printed;
    // The sink lambda captures nothing, so it reaches this test's string through a static pointer,
    // which needs no capture.
    static std::string* sink;
    sink = &printed;
    plat::ui::setDebugSink([](const char* const text) { *sink += text; });
    char name[kEdPathSize] = "B.MSN";
    EXPECT_EQ(gEditorTools->chooseFile("Select", "world", "*.msn", name, 1), 1);
    EXPECT_STREQ(name, "b.msn");
    EXPECT_EQ(gEditorTools->chooseFile("Select", "world", "*.msn", name, 0), 0);
    EXPECT_STREQ(name, "b.msn");
    char path[kEdPathSize] = {};
    std::snprintf(path, sizeof(path), "%s/world/a.msn", folder.path().c_str());
    const std::string start = path;
    EXPECT_EQ(gEditorTools->browseForFile("Open", "*.msn", path, 1), 1);
    EXPECT_EQ(std::string(path), start);
    EXPECT_EQ(gEditorTools->browseForFile("Open", "*.msn", path, 0), 0);
    EXPECT_EQ(gEditorTools->promptSaveName("Save", "world", "msn", name, 1), 0);
    const std::string locked = folder.file("world/a.msn");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(gEditorTools->checkWritable("world", "a.msn"), 0);
    EXPECT_TRUE(isReadOnly(locked));
    // The sink is removed before the string it appends to goes out of scope.
    plat::ui::setDebugSink(nullptr);
    EXPECT_NE(printed.find("is read-only"), std::string::npos) << printed;
}

}  // namespace
