// Binding the renderer back end: required and optional exports, activation and video modes.
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/video.h"
#include "renderers/null/vyxnull.h"
#include "wincore/CWindow.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Contains;

namespace {

// The expected call strings spell the size out as "64 48", so these two values and those strings
// have to change together.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// Both flags false gives every export and both true gives none. The names come out in the order of
// the VYX_RENDERER_EXPORTS list, which the look-up test relies on.
std::vector<std::string> exportNames(const bool requiredOnly, const bool optionalOnly) {
    std::vector<std::string> names;
#define VYX_TEST_EXPORT_NAME(name, required)                              \
    if ((!requiredOnly || (required) != 0) && (!optionalOnly || (required) == 0)) { \
        names.push_back(#name);                                           \
    }
    VYX_RENDERER_EXPORTS(VYX_TEST_EXPORT_NAME)
#undef VYX_TEST_EXPORT_NAME
    return names;
}

// The exports the binding holds, by name.
std::vector<std::string> boundExports() {
    std::vector<std::string> names;
// Here the list entry is used twice, as the global function pointer to test and, through #name, as
// its text. The order matches exportNames, so the two results can be compared directly.
#define VYX_TEST_BOUND_EXPORT(name, required) \
    if (name != nullptr) {                    \
        names.push_back(#name);               \
    }
    VYX_RENDERER_EXPORTS(VYX_TEST_BOUND_EXPORT)
#undef VYX_TEST_BOUND_EXPORT
    return names;
}

// Records every look-up; the back end lacks APIDLLkill.
std::vector<std::string> gLookups;
// The name is recorded before the answer is chosen, so the refused export is in the list too.
void* recordingLookup(const char* const exportName) {
    gLookups.push_back(exportName);
    return std::string(exportName) == "APIDLLkill" ? nullptr : vyxnull::lookup(exportName);
}

// The null back end bound under the default name, and a software frame of 64 x 48 at 32 bits.
class RendererBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Binding state is global, so it is cleared before the frame is set up, whatever the test
        // before left bound.
        resetRendererBinding();
        windowModeFlag = 1;
        screenWidth = kWidth;
        screenHeight = kHeight;
        bitsPerPixel = 32;
        // 64 x 48 pixels of four bytes each; frameRows then gets a pointer to the start of each
        // row in this buffer.
        software.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        for (int32_t y = 0; y < kHeight; ++y) {
            frameRows[y] = softwareRow(y);
        }
    }
    void TearDown() override {
        resetRendererBinding();
        // The rows point into the fixture's own buffer, which dies with it, so they must not be
        // left for a later test to draw through.
        for (int32_t y = 0; y < kHeight; ++y) {
            frameRows[y] = nullptr;
        }
        windowModeFlag = 1;
    }

    uint8_t* softwareRow(const int32_t y) {
        // The index counts pixels, not bytes: row 3 starts at element 192, byte 768.
        return reinterpret_cast<uint8_t*>(&software[static_cast<size_t>(y) * kWidth]);
    }

    // Bound, with a 64 x 48 mode of the given depth set and the calls so far forgotten.
    void bindWithMode(const int32_t bits = 32, const std::vector<std::string>& missing = {}) {
        ASSERT_EQ(bindNullRenderer(missing), 1);
        ASSERT_EQ(setRendererVideoMode(kWidth, kHeight, bits, nullptr), 1);
        // Forgetting the calls made so far lets a test list exactly the calls its own steps cause.
        vyxnull::clearCalls();
    }

    bool rowsPointIntoBackBuffer() const {
        const auto* const first = reinterpret_cast<const uint8_t*>(vyxnull::backBuffer().data());
        // The buffer's size is in 32-bit elements, hence the times four to reach its end in bytes.
        // Only row 0 is looked at.
        const auto* const last = first + vyxnull::backBuffer().size() * 4;
        return frameRows[0] >= first && frameRows[0] < last;
    }

    // Must not be resized while frameRows points into it, as a new allocation would leave the rows
    // behind. The tests only refill it in place.
    std::vector<uint32_t> software;
};

class RequiredExportTest : public RendererBindingTest, public ::testing::WithParamInterface<std::string> {};

// Runs once per required export with just that one left out. A single gap is enough to null the
// pointers that were found as well and to turn useDirect3D off before the back end gets any call.
TEST_P(RequiredExportTest, LibraryLackingItIsRefusedWithEveryPointerNull) {
    EXPECT_EQ(bindNullRenderer({GetParam()}), 0);
    EXPECT_EQ(useDirect3D, 0);
    EXPECT_EQ(rendererBound, 0);
    EXPECT_THAT(boundExports(), IsEmpty());
    EXPECT_THAT(vyxnull::calls(), IsEmpty()) << "the back end is not initialised";
}

// The export name doubles as the test's name suffix, which works because it is a plain identifier.
INSTANTIATE_TEST_SUITE_P(Exports, RequiredExportTest, ::testing::ValuesIn(exportNames(true, false)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Nothing but the required exports is left bound. The mode call list has no setWindowMode step,
// the dirty rectangle still reports success, and the window mode query answers 0.
TEST_F(RendererBindingTest, LibraryLackingOnlyOptionalExportsIsBound) {
    EXPECT_EQ(bindNullRenderer(exportNames(false, true)), 1);
    EXPECT_EQ(rendererBound, 1);
    EXPECT_EQ(useDirect3D, 1);
    EXPECT_EQ(boundExports(), exportNames(true, false));
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "selectCard 0"));

    // Callers of the missing exports skip them.
    EXPECT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
    EXPECT_EQ(setDirtyRect(1, 2, 3, 4), 1);
    EXPECT_EQ(isRendererInWindowMode(1), 0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "selectCard 0", "setVideoMode2 64 48 32", "setColorTable16"));
}

TEST_F(RendererBindingTest, LooksEveryExportUpInBindingOrderEvenAfterAMissingOne) {
    vyxnull::reset();
    gLookups.clear();
    plat::library::registerBuiltin(kDefaultRendererDLLPath, recordingLookup);
    // Needed for the look-ups to happen at all, as binding stops at once while this is 0.
    useDirect3D = 1;
    // Binding fails for want of APIDLLkill, yet the recorded names must be the full list, so the
    // loop may not stop at the first gap.
    EXPECT_EQ(bindRenderer(nullptr), 0);
    EXPECT_EQ(gLookups, exportNames(false, false));
}

// With the flag off neither a direct bind nor a mode request may reach the back end, even though
// the library is registered and complete.
TEST_F(RendererBindingTest, BindingNeedsUseDirect3D) {
    registerNullRenderer(kDefaultRendererDLLPath);
    useDirect3D = 0;
    EXPECT_EQ(bindRenderer(nullptr), 0);
    EXPECT_EQ(rendererBound, 0);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
    EXPECT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 0);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

// This differs from a missing export: the pointers stay and rendererBound is 1 although
// useDirect3D is 0. The caller still has to unbind, and that is when kill reaches the back end.
TEST_F(RendererBindingTest, FailedInitialisationLeavesTheLibraryBoundUntilUnbound) {
    vyxnull::reset();
    vyxnull::options().initResult = 0;
    registerNullRenderer(kDefaultRendererDLLPath);
    useDirect3D = 1;
    EXPECT_EQ(bindRenderer(nullptr), 0);
    EXPECT_EQ(useDirect3D, 0);
    EXPECT_EQ(rendererBound, 1);
    EXPECT_NE(APIDLLinit, nullptr);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init")) << "no card is selected";

    EXPECT_EQ(unbindRenderer(), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "kill"));
    EXPECT_EQ(rendererBound, 0);
    EXPECT_THAT(boundExports(), IsEmpty());
}

// Binding while bound unbinds first, so kill comes before the second init and the two never
// overlap.
TEST_F(RendererBindingTest, BindingAgainReleasesTheFirstLibrary) {
    ASSERT_EQ(bindNullRenderer(), 1);
    ASSERT_EQ(bindRenderer(nullptr), 1);
    // The texture cache is emptied, on the card too, before the first library goes.
    EXPECT_THAT(vyxnull::calls(),
                ElementsAre("init", "selectCard 0", "resetTextureCache", "kill", "init", "selectCard 0"));
}

TEST_F(RendererBindingTest, TheChosenCardIsSelectedAgainAtTheNextBinding) {
    EXPECT_EQ(selectRendererCard(2), 0) << "unbound";
    ASSERT_EQ(bindNullRenderer(), 1);
    EXPECT_EQ(selectRendererCard(2), 1);
    unbindRenderer();
    vyxnull::clearCalls();
    ASSERT_EQ(bindRenderer(nullptr), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "selectCard 2"));
    // The choice outlives unbinding, as shown above, so it is set back to 0; other tests expect
    // "selectCard 0" at binding.
    selectRendererCard(0);
}

TEST_F(RendererBindingTest, CardCountNeverExceedsTheNameTable) {
    char names[64] = {};
    const char* table[kMaxRendererCards] = {};
    // A value no other step here gives, so that a count left untouched can be told from one that
    // was written.
    int32_t count = 7;
    EXPECT_EQ(buildRendererCardList(&count, names, sizeof(names), table, kMaxRendererCards, nullptr, 0, nullptr, 0),
              0);
    EXPECT_EQ(count, 7) << "unbound: nothing filled";

    ASSERT_EQ(bindNullRenderer(), 1);
    EXPECT_EQ(buildRendererCardList(&count, names, sizeof(names), table, kMaxRendererCards, nullptr, 0, nullptr, 0),
              1);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(table[0], "Null renderer");

    struct Case {
        int32_t reported;
        int32_t capacity;
        int32_t expected;
    };
    // The result is the smallest of the reported number, the given room and 16, and never below 0:
    // 40 reported with room for 4 gives 4, and -3 gives 0. In the last case the room of 40 is more
    // than the table really has, so the limit of 16 must hold by itself.
    for (const Case c : {Case{40, kMaxRendererCards, 16}, Case{40, 4, 4}, Case{3, 16, 3}, Case{-3, 16, 0},
                         Case{5, 40, 5}, Case{40, 40, 16}}) {
        vyxnull::options().reportedCardCount = c.reported;
        buildRendererCardList(&count, names, sizeof(names), table, c.capacity, nullptr, 0, nullptr, 0);
        EXPECT_EQ(count, c.expected) << c.reported << " cards reported, room for " << c.capacity;
    }
}

TEST_F(RendererBindingTest, UnbindingKillsAndClearsEverything) {
    bindWithMode();
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_EQ(unbindRenderer(), 1);
    // A plain unbind makes one call; the texture cache reset seen when binding again is not part
    // of it.
    EXPECT_THAT(vyxnull::calls(), ElementsAre("kill"));
    EXPECT_EQ(rendererBound, 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_THAT(boundExports(), IsEmpty());
    EXPECT_EQ(getRendererTextureInfo(0), 0);
}

struct NameCase {
    const char* setting;
    bool accepted;
};

class RendererNameTest : public RendererBindingTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RendererNameTest, OnlyNamesOfTheRendererTableAreLoaded) {
    vyxnull::reset();
    // All four names are registered, so a refusal comes from the check of the name and not from a
    // library that could not be found.
    for (const char* const name : {"vyxdx8tl.dll", "vyxgl.dll", "vyxnull.dll", "evil.dll"}) {
        registerNullRenderer(name);
    }
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", GetParam().setting);
    useDirect3D = 1;
    const int32_t bound = bindRenderer(nullptr);
    if (GetParam().accepted) {
        EXPECT_EQ(bound, 1);
        EXPECT_EQ(rendererBound, 1);
        EXPECT_STREQ(rendererDLLPath, GetParam().setting) << "a table name is kept as written";
    } else {
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(rendererBound, 0);
        EXPECT_EQ(useDirect3D, 0);
        EXPECT_STREQ(rendererDLLPath, "vyxdx8tl.dll") << "the default is written back";
        EXPECT_THAT(vyxnull::calls(), IsEmpty());
    }
    // These two names are outside the renderer table, so they are taken out of the registry again
    // here.
    plat::library::unregisterBuiltin("vyxnull.dll");
    plat::library::unregisterBuiltin("evil.dll");
}

// Upper and lower case do not matter, but the rest has to match in full: a folder in front, a
// missing extension or a trailing space is enough to be refused.
INSTANTIATE_TEST_SUITE_P(
    Names, RendererNameTest,
    ::testing::Values(NameCase{"vyxdx8tl.dll", true}, NameCase{"VYXDX8TL.DLL", true}, NameCase{"VyxGL.Dll", true},
                      NameCase{"vyxgl.dll", true}, NameCase{"vyxnull.dll", false}, NameCase{"evil.dll", false},
                      NameCase{".\\vyxgl.dll", false}, NameCase{"..\\vyxgl.dll", false},
                      NameCase{"C:\\Veltmoor\\vyxdx8tl.dll", false}, NameCase{"/tmp/libvyxgl.so", false},
                      NameCase{"libvyxgl.so", false}, NameCase{"vyxgl", false}, NameCase{"vyxgl.dll ", false},
                      NameCase{"none", false}, NameCase{"", false}));

TEST_F(RendererBindingTest, LibrariesAreLoadedOnlyFromTheProgramFolder) {
    TestFolder planted;
    const std::string copy = planted.file("libvyxgl.so");
    // A real, loadable back end under the OpenGL library's name, so that loading it by mistake
    // would succeed.
    std::filesystem::copy_file(std::string(VYX_GAME_DIR) + "/libvyxnull.so", copy);
    ASSERT_FALSE(fileExists(plat::process::exeDir() + "/libvyxgl.so")) << "the test needs a folder without one";
    ScopedCurrentDir inPlanted(planted.path());
    // Together with the current folder this gives a search by name two ways to reach the copy.
    setenv("VYX_LIBDIR", planted.path().c_str(), 1);
    // The control for this test: if the search could not find the copy, the refused binding below
    // would prove nothing.
    const plat::library::Handle searched = plat::library::open("vyxgl.dll");
    EXPECT_NE(searched, nullptr) << "a search by name would have found the planted library";
    plat::library::close(searched);

    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
    useDirect3D = 1;
    EXPECT_EQ(bindRenderer(nullptr), 0);
    EXPECT_EQ(rendererBound, 0);
    EXPECT_EQ(useDirect3D, 0);
    unsetenv("VYX_LIBDIR");
}

TEST_F(RendererBindingTest, OpenGLBackEndWithoutOpenGLFallsBackToSoftware) {
    // Unlike the other tests this one loads the real OpenGL back end from the game folder, and
    // skips no step: it needs a window to initialise on.
    ASSERT_TRUE(registerGameFolderRenderer("vyxgl.dll", "libvyxgl.so"));
    plat::video::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    plat::video::Window* const window = plat::video::createWindow(options);
    ASSERT_NE(window, nullptr);
    std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", "vyxgl.dll");
    useDirect3D = 1;
    EXPECT_EQ(bindRenderer(window), 0) << "the dummy video driver has no OpenGL";
    EXPECT_EQ(useDirect3D, 0);
    // As with any failed initialisation, the library stays bound and has to be unbound by hand.
    EXPECT_EQ(rendererBound, 1);
    // The back end was handed this window, so it is let go before the window is destroyed.
    unbindRenderer();
    plat::video::destroyWindow(window);
}

// A mode request with nothing bound runs the whole start: initialise, pick the card, pass on the
// window mode, set the size and depth, then load the colour table.
TEST_F(RendererBindingTest, VideoModeBindsFirstWhenNeeded) {
    vyxnull::reset();
    registerNullRenderer(kDefaultRendererDLLPath);
    useDirect3D = 1;
    EXPECT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("init", "selectCard 0", "setWindowMode 1", "setVideoMode2 64 48 32",
                                              "setColorTable16"));
    EXPECT_EQ(hardwareActive, 1);
}

// The shifts and scales tell the two pixel formats apart. At 16 bits red starts at bit 11, above
// five blue and six green bits, and six bits leave green in steps of 256 / 64 = 4. At 32 bits red
// starts at bit 16 and green has all 256 levels, so its scale is 1.
struct DepthCase {
    int32_t asked;
    int32_t given;
    int32_t redShift;
    int32_t greenScale;
};

class VideoModeDepthTest : public RendererBindingTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(VideoModeDepthTest, DepthsBelowSixteenAskForSixteen) {
    const DepthCase c = GetParam();
    ASSERT_EQ(bindNullRenderer(), 1);
    vyxnull::clearCalls();
    EXPECT_EQ(setRendererVideoMode(kWidth, kHeight, c.asked, nullptr), 1);
    EXPECT_THAT(vyxnull::calls(), Contains("setVideoMode2 64 48 " + std::to_string(c.given)));
    EXPECT_EQ(redShift, c.redShift) << "the back end reports its pixel format";
    EXPECT_EQ(greenScale, c.greenScale);
    // The depth the program draws in changes only for the time of the lock; before and after it is
    // the 32 of the software frame.
    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(bitsPerPixel, c.given) << "the software layers draw in the back end's depth";
    unlockFrame(1);
    EXPECT_EQ(bitsPerPixel, 32);
}

INSTANTIATE_TEST_SUITE_P(Depths, VideoModeDepthTest,
                         ::testing::Values(DepthCase{8, 16, 11, 4}, DepthCase{0, 16, 11, 4}, DepthCase{16, 16, 11, 4},
                                           DepthCase{32, 32, 16, 1}));

// The first mode succeeded, so hardwareActive was 1. The refusal has to take that back and stop
// before the colour table.
TEST_F(RendererBindingTest, RefusedModeLeavesHardwareOff) {
    bindWithMode();
    vyxnull::options().videoModeResult = 0;
    EXPECT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_THAT(vyxnull::calls(), Not(Contains("setColorTable16")));
}

// The software rows can be drawn on without any back end, so the lock reports success, but
// frameLocked stays 0 because nothing was lent.
TEST_F(RendererBindingTest, LockWithoutHardwareSucceedsWithoutTheBackEnd) {
    ASSERT_EQ(bindNullRenderer(), 1);
    vyxnull::clearCalls();
    EXPECT_EQ(lockFrame(), 1);
    EXPECT_EQ(frameLocked, 0);
    EXPECT_EQ(frameRows[0], softwareRow(0));
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

TEST_F(RendererBindingTest, LockLendsTheBackBufferUntilUnlocked) {
    bindWithMode();
    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(frameLocked, 1);
    EXPECT_EQ(hardwareActive, 0) << "software paths are taken while locked";
    EXPECT_TRUE(rowsPointIntoBackBuffer());
    // Writes the pixel at x = 5, y = 3 through the lent rows; it is looked up later as element 3 *
    // 64 + 5 = 197 of the back buffer.
    reinterpret_cast<uint32_t*>(frameRows[3])[5] = 0x00123456;

    // The argument decides only whether the program forgets the lock. The back end gets the same
    // "unlockFrame 1" either way, and hardware drawing resumes at once.
    EXPECT_EQ(unlockFrame(0), 1);
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_EQ(frameLocked, 1) << "without forget the frame counts as locked until shown";
    EXPECT_EQ(frameRows[3], softwareRow(3)) << "the rows are the window's again";
    EXPECT_EQ(vyxnull::backBuffer()[3 * kWidth + 5], 0x00123456u);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1"));

    ASSERT_EQ(lockFrame(), 1);
    EXPECT_EQ(unlockFrame(1), 1);
    EXPECT_EQ(frameLocked, 0);
    EXPECT_EQ(unlockFrame(1), 0) << "nothing to unlock";
}

TEST_F(RendererBindingTest, BufferTallerThanTheFrameLeavesTheBackEndWritingTheCurrentRows) {
    bindWithMode();
    // Taller than the frame and than any frame a test sets, so that a row table that grew for it
    // would have moved away from the one the back end was given.
    constexpr int32_t kBufferHeight = 4096;
    // Two pixels wide, so 4096 rows need only 8192 pixels; the last row starts at element 4095 * 2
    // = 8190.
    std::vector<uint32_t> buffer(static_cast<size_t>(kBufferHeight) * 2, 0);
    CMini3D::beginRenderToBuffer32(2, kBufferHeight, buffer.data(), 0);
    EXPECT_EQ(frameRows[kBufferHeight - 1], reinterpret_cast<uint8_t*>(&buffer[(kBufferHeight - 1) * 2]));
    CMini3D::endRenderToBuffer();
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    EXPECT_EQ(frameRows[0], softwareRow(0)) << "the frame's rows are back";

    ASSERT_EQ(lockFrame(), 1);
    EXPECT_TRUE(rowsPointIntoBackBuffer()) << "the back end lends its buffer through the rows the program reads";
    // Drawn after the larger buffer has come and gone, so the pixel reaches the back buffer only
    // if both sides still use the same row table.
    reinterpret_cast<uint32_t*>(frameRows[3])[5] = 0x00ABCDEF;
    EXPECT_EQ(unlockFrame(1), 1);
    EXPECT_EQ(vyxnull::backBuffer()[3 * kWidth + 5], 0x00ABCDEFu);
    EXPECT_EQ(software[3 * kWidth + 5], 0u) << "2D drawing went to the back buffer, not the software frame";
}

// hardwareActive stays 1 here, unlike during a lock that succeeds: a caller that gets 0 must not
// draw in software, and the depth and rows are as before.
TEST_F(RendererBindingTest, RefusedLockChangesNothing) {
    bindWithMode();
    vyxnull::options().lockResult = 0;
    EXPECT_EQ(lockFrame(), 0);
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_EQ(frameLocked, 0);
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(frameRows[0], softwareRow(0));
}

TEST_F(RendererBindingTest, ScreenshotLockUsesItsOwnExportWhenOffered) {
    bindWithMode();
    ASSERT_EQ(lockFrameForScreenshot(), 1);
    unlockFrame(1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrameForScreenshot", "unlockFrame 1"));

    // The second half binds a back end without the screenshot export and has to start from an
    // unbound state; the same request then goes through the plain lock.
    resetRendererBinding();
    bindWithMode(32, {"APIDLLlockFrameForScreenshot"});
    ASSERT_EQ(lockFrameForScreenshot(), 1);
    unlockFrame(1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1"));
}

// Presenting wraps the copy in a lock and an unlock of its own and then shows the frame. The state
// it changes on the way, depth, rows and both flags, has to be back to normal afterwards.
TEST_F(RendererBindingTest, PresentCopiesASoftwareFrameIntoTheBackBuffer) {
    bindWithMode();
    std::fill(software.begin(), software.end(), 0x00FF8000);
    EXPECT_EQ(presentFrame(0), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1", "toggle"));
    EXPECT_EQ(vyxnull::backBuffer(), software);
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_EQ(frameLocked, 0);
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(frameRows[0], softwareRow(0));
    EXPECT_EQ(vyxnull::frameCount(), 1);
}

TEST_F(RendererBindingTest, PresentAfterTwoDimensionalDrawingDoesNotCopyAgain) {
    bindWithMode();
    ASSERT_EQ(lockFrame(), 1);
    reinterpret_cast<uint32_t*>(frameRows[0])[0] = 0x0000FF00;
    // Unlocking without forgetting leaves frameLocked at 1, which tells presentFrame that the back
    // buffer already holds this frame's picture. Presenting clears it, so the mark lasts for one
    // frame only.
    unlockFrame(0);
    std::fill(software.begin(), software.end(), 0x00FF0000);
    vyxnull::clearCalls();
    EXPECT_EQ(presentFrame(0), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("toggle"));
    EXPECT_EQ(vyxnull::backBuffer()[0], 0x0000FF00u) << "the 2D drawing stays";
    EXPECT_EQ(vyxnull::backBuffer()[1], 0u) << "the stale software frame is not copied";
    EXPECT_EQ(frameLocked, 0);

    vyxnull::clearCalls();
    presentFrame(0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("lockFrame", "unlockFrame 1", "toggle")) << "the next frame copies";
}

// A non-zero argument leaves the copy out, so the filled software frame must not show up in the
// back buffer.
TEST_F(RendererBindingTest, PresentWithoutCopyOnlyShows) {
    bindWithMode();
    std::fill(software.begin(), software.end(), 0x00FF0000);
    EXPECT_EQ(presentFrame(1), 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("toggle"));
    EXPECT_EQ(vyxnull::backBuffer()[0], 0u);
}

// A library that is bound but has no mode set yet cannot show anything, so the result is 0 and no
// call is made.
TEST_F(RendererBindingTest, PresentWithoutHardwareShowsNothing) {
    ASSERT_EQ(bindNullRenderer(), 1);
    vyxnull::clearCalls();
    EXPECT_EQ(presentFrame(0), 0);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

// The back end runs at 16 bits while the software frame has 32. The frame is still shown and
// counts as a success; just the copy is left out.
TEST_F(RendererBindingTest, PresentDoesNotCopyAFrameOfAnotherDepth) {
    bindWithMode(16);
    std::fill(software.begin(), software.end(), 0x00FFFFFF);
    EXPECT_EQ(presentFrame(0), 1);
    EXPECT_EQ(vyxnull::backBuffer()[0], 0u) << "32-bit rows are not read as 16-bit ones";
    EXPECT_EQ(bitsPerPixel, 32);
}

TEST_F(RendererBindingTest, PresentOrInvalidateShowsTheBackEndsFrame) {
    bindWithMode();
    presentOrInvalidate();
    EXPECT_EQ(vyxnull::frameCount(), 1);
    // With the hardware off the back end must be left alone, so its frame count stays at 1.
    hardwareActive = 0;
    presentOrInvalidate();
    EXPECT_EQ(vyxnull::frameCount(), 1);
}

// The lent rows belong to the back end's buffer and would dangle once it is gone. Binding at 16
// bits makes the return of the depth to 32 visible too.
TEST_F(RendererBindingTest, UnbindingWhileLentGivesTheRowsBack) {
    bindWithMode(16);
    ASSERT_EQ(lockFrame(), 1);
    unbindRenderer();
    EXPECT_EQ(frameRows[0], softwareRow(0));
    EXPECT_EQ(bitsPerPixel, 32);
    EXPECT_EQ(frameLocked, 0);
    EXPECT_EQ(unlockFrame(0), 0);
}

// Without a back end the dirty rectangle still answers 1, so the result does not tell whether the
// call was passed on; the call list does.
TEST_F(RendererBindingTest, DirtyRectAndQueriesForwardWhenOffered) {
    EXPECT_EQ(setDirtyRect(1, 2, 3, 4), 1) << "unbound";
    bindWithMode();
    EXPECT_EQ(setDirtyRect(1, 2, 3, 4), 1);
    EXPECT_EQ(isRendererInWindowMode(9), 1);
    EXPECT_EQ(getRendererTextureInfo(0), 0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setDirtyRect 1 2 3 4", "isInWindowMode 9", "getTextureInfo 0"));
    EXPECT_EQ(isRendererBound(), 1);
}

TEST_F(RendererBindingTest, DisplayModeGlue) {
    ASSERT_EQ(bindNullRenderer(), 1);
    applyDisplayMode();
    EXPECT_EQ(displayModeSet, 1);
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_EQ(vyxnull::modeWidth(), kWidth);
    releaseDisplayMode();
    EXPECT_EQ(displayModeSet, 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_THAT(vyxnull::calls(), Contains("restoreVideoMode"));

    // From here the same call is refused. It must turn useDirect3D off, so that drawing goes on in
    // software.
    vyxnull::options().videoModeResult = 0;
    applyDisplayMode();
    EXPECT_EQ(useDirect3D, 0) << "a refused mode means software drawing";
    EXPECT_EQ(hardwareActive, 0);
}

// "Play" asks for full screen before the mode is set; a refused mode must leave a picture the window
// shows, not a full-screen block nobody presents.
TEST_F(RendererBindingTest, ModeRefusedInFullScreenFallsBackToTheWindowsOwnPicture) {
    ASSERT_EQ(bindNullRenderer(), 1);
    windowModeFlag = 0;
    vyxnull::options().videoModeResult = 0;
    applyDisplayMode();
    EXPECT_EQ(useDirect3D, 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_EQ(windowModeFlag, 1) << "the main window shows its own picture";
    EXPECT_NE(gMainWindow.bitmap, nullptr);
    EXPECT_EQ(gMainWindow.fullScreenWidth, kWidth);
    // The fallback gave the global main window a picture of its own, which the fixture's TearDown
    // does not free.
    gMainWindow.freeBuffers();
}

// The display mode is set, the program goes to the background and comes back.
class ActivationTest : public RendererBindingTest {
protected:
    // Binds under the given name because the background behaviour depends on it, and leaves a mode
    // set with an empty call list. Each test then sees just the calls made by saving and
    // restoring.
    void activate(const char* const library, const std::vector<std::string>& missing) {
        vyxnull::reset();
        registerNullRenderer(library, missing);
        std::snprintf(rendererDLLPath, sizeof(rendererDLLPath), "%s", library);
        useDirect3D = 1;
        ASSERT_EQ(bindRenderer(nullptr), 1);
        applyDisplayMode();
        ASSERT_EQ(hardwareActive, 1);
        vyxnull::clearCalls();
    }
    const std::vector<std::string> kNoSaveExports = {"APIDLLvideoSave", "APIDLLvideoRestore"};
};

// The mode is not set again on return, as the back end brings it back by itself.
TEST_F(ActivationTest, BackEndWithVideoSaveKeepsItsOwnState) {
    activate("vyxdx8tl.dll", {});
    videoSave();
    EXPECT_EQ(hardwareActive, 0);
    videoRestore();
    EXPECT_EQ(hardwareActive, 1);
    // Cached textures go to the card again after the restore.
    EXPECT_THAT(vyxnull::calls(), ElementsAre("videoSave", "videoRestore", "resetTextureCache"));
}

// Compared with the first mode request, init and selectCard are missing: the library stays bound
// in the background and only the mode is given up and set anew.
TEST_F(ActivationTest, WithoutVideoSaveTheDesktopModeReturnsAndTheModeIsSetAgain) {
    activate("vyxdx8tl.dll", kNoSaveExports);
    videoSave();
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("restoreVideoMode"));
    vyxnull::clearCalls();
    videoRestore();
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_THAT(vyxnull::calls(), ElementsAre("setWindowMode 1", "setVideoMode2 64 48 32", "setColorTable16"));
}

// The save exports are missing here as well, yet no mode is restored or set, so the library's name
// decides. Writing it in capitals shows that case is ignored.
TEST_F(ActivationTest, OpenGLLibraryKeepsItsModeInTheBackground) {
    activate("VYXGL.DLL", kNoSaveExports);
    videoSave();
    videoRestore();
    EXPECT_EQ(hardwareActive, 1);
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
}

TEST_F(ActivationTest, ModeRefusedOnReturnFallsBackToSoftware) {
    activate("vyxdx8tl.dll", kNoSaveExports);
    windowModeFlag = 0;
    videoSave();
    // Changed only now so that the mode set during activate succeeds and the one on return is the
    // first to be refused.
    vyxnull::options().videoModeResult = 0;
    videoRestore();
    EXPECT_EQ(useDirect3D, 0);
    EXPECT_EQ(hardwareActive, 0);
    EXPECT_EQ(windowModeFlag, 1) << "the main window shows its own picture";
    EXPECT_NE(gMainWindow.bitmap, nullptr);
    EXPECT_EQ(gMainWindow.fullScreenWidth, kWidth);
    gMainWindow.freeBuffers();
}

TEST_F(ActivationTest, NothingHappensBeforeTheDisplayModeIsSet) {
    activate("vyxdx8tl.dll", kNoSaveExports);
    releaseDisplayMode();
    vyxnull::clearCalls();
    // Set by hand after the release, so that the missing display mode is the only thing that can
    // hold the save and restore back. The flag has to come through both unchanged.
    hardwareActive = 1;
    videoSave();
    videoRestore();
    EXPECT_THAT(vyxnull::calls(), IsEmpty());
    EXPECT_EQ(hardwareActive, 1);
}

}  // namespace
