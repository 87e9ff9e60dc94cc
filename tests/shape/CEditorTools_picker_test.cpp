// The toolkit's image picker: headers, the cache, thumbnails and names.
#include "InputDriver.h"
#include "ToolkitFixture.h"
#include "engine/CImageFile.h"
#include "engine/CPod.h"
#include "engine/podwriter.h"
#include "engine/texture.h"
#include "platform/video.h"
#include "shape/CPickerItem.h"
#include "shape/CStrList.h"
#include "shape/edSoundHooks.h"
#include "shape/fileLists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Step = InputDriver::Step;

constexpr int32_t kEnter = 28;
constexpr int32_t kEscape = 1;
// Added to a key's code for its extended twin, so grey(kEnd) presses 79 + 256 = 335.
constexpr int32_t kExtended = 256;
constexpr int32_t kDown = 80;
constexpr int32_t kHome = 71;
constexpr int32_t kEnd = 79;
// Steps are given as fractions of this: a tenth is 117964 ticks after integer division, a fifth
// 235929.
constexpr int64_t kTicksPerSecond = 1179648;

Step grey(const int32_t code) {
    return InputDriver::press(code + kExtended);
}

// The toolkit clock as the tests set it: each presented frame moves it on by gClockStep.
int64_t gNow = 0;
// Set by run() for each picker; zero makes the clock stand still, which matters because the picker
// paces its header checks by time.
int64_t gClockStep = 0;
int64_t testClock() {
    return gNow;
}

// Writes an image of one colour into "art" with the engine's writer for the name's extension.
void writeImage(const std::string& name, const int32_t width, const int32_t height, const int32_t bits,
                const uint32_t argb, const bool opacityPlane = false) {
    // The assertions below leave just this helper when they fail; the failure is recorded, but the
    // calling test carries on.
    CImageFile image;
    image.setFileName("art", name.c_str());
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    // Size, depth and alpha kind are set before allocate(), and the buffers and pitches it
    // provides are used right after.
    image.alphaKind = opacityPlane ? CImageFile::kOpacityPlane : CImageFile::kNoAlpha;
    ASSERT_EQ(image.allocate(), 1);
    if (bits == 8) {
        // Bytes 3 to 5 are the red, green and blue of palette entry 1, the index written to the
        // whole picture below; 0xFF808080 stores 0x80 three times.
        image.palette[3] = static_cast<uint8_t>(argb >> 16);
        image.palette[4] = static_cast<uint8_t>(argb >> 8);
        image.palette[5] = static_cast<uint8_t>(argb);
        std::memset(image.pixels, 1, static_cast<size_t>(image.pitch) * height);
        if (opacityPlane) {
            // The opacity plane has a pitch of its own, so its size cannot be taken from the pixel
            // pitch.
            std::memset(image.opacity, 0x80, static_cast<size_t>(image.opacityPitch) * height);
        }
    } else {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                image.setPixel(x, y, argb);
            }
        }
    }
    char message[256] = {};
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << name << ": " << message;
}

// Builds the path with a backslash, the form in which the tests ask the information cache for an
// image.
std::string artPath(const std::string& name) {
    return "art\\" + name;
}

// The order the picker lists the names in (archives, then the disk as scanned).
std::vector<std::string> listedNames(const char* const pattern) {
    CStrList names;
    listFileNames(names, "art", pattern);
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.count; ++i) {
        // Copied into strings because the list is destroyed on return.
        out.emplace_back(names.get(i));
    }
    return out;
}

// A filter answers 0 to refuse an image.
int32_t refuseAll(CImageInfoCache*) {
    return 0;
}

// Shared by the filter, which is a plain function and can hold no state; tests set it to zero
// before counting.
int32_t gFilterCalls = 0;
int32_t countAndRefuse(CImageInfoCache*) {
    ++gFilterCalls;
    return 0;
}

class ImagePickerTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ASSERT_TRUE(plat::video::init());
        // The cache remembers failures as well as headers by path, so leftovers from another test
        // with the same file names would change the results.
        releaseImageInfoCache();
        // pickImage leaves its filter set after it returns, so it is cleared both before and after
        // each test.
        gImagePickerFilter = nullptr;
        gNow = 0;
        gClockStep = 0;
        gEdClock = &testClock;
    }
    void TearDown() override {
        gEdClock = &getTicks;
        gImagePickerFilter = nullptr;
        releaseImageInfoCache();
        setEdSoundHooks(nullptr);
        // A test may have pointed gPods at this fixture's own archive set, which is about to be
        // destroyed.
        gPods = previousPods;
        ToolkitTest::TearDown();
    }

    // Runs a picker with the steps, the clock moving by the step each frame; checks that it ended
    // by itself and closed its window.
    template <typename Picker>
    int32_t run(const std::vector<Step>& steps, const Picker& picker, const int64_t step = 0) {
        gClockStep = step;
        InputDriver driver(steps);
        // The clock moves on once a frame, so the time between two steps is the number of frames
        // between them times the step.
        driver.onFrame([](int32_t) { gNow += gClockStep; });
        const int32_t result = picker();
        // The driver sends a quit when a picker outlasts its steps, so a picker that fails to
        // react to its keys shows up here instead of hanging.
        EXPECT_FALSE(driver.quitSent()) << "the picker did not end by itself";
        EXPECT_EQ(gEditorTools->getWindowCount(), 0);
        return result;
    }

    // The tile grid as the layout rules give it for the picker's window on this screen.
    struct SGrid {
        int32_t tile;
        int32_t tileHeight;
        int32_t columns;
        int32_t lines;
        int32_t left;
        int32_t top;
    };
    static SGrid grid(const char* const title) {
        // Opens a window of the picker's size and title to learn the clip rectangle, then pops it,
        // so the window count is back where it was before a picker runs.
        gEditorTools->openCenteredWindow(kWidth * 11 / 12, kHeight * 11 / 12, title, 0);
        SGrid g{};
        const int32_t F = gEdTextHeight;
        // Leaves a strip of a forty-eighth of the screen's width free below the tiles.
        const int32_t bottom = clipBottom - kWidth / 48;
        g.tile = kWidth / 6;
        g.tileHeight = F + g.tile + 4;
        g.columns = (clipRight - clipLeft + 1) / g.tile;
        // Whole lines only; the division can give 0 on a low screen, so tests that need several
        // lines assert them first.
        g.lines = (bottom - clipTop - 4) / g.tileHeight;
        // Half of the width left over by the columns goes to each side.
        g.left = (clipLeft + clipRight - g.tile * g.columns + 1) / 2;
        g.top = (bottom + clipTop - g.tileHeight * g.lines - 4) / 2;
        gEditorTools->popWindow();
        return g;
    }
    static std::vector<Step> clickAt(const int32_t x, const int32_t y) {
        // Press and release are separate steps, so a click takes two frames and two clicks in a
        // row have their presses two frames apart.
        return {{InputDriver::move(x, y), InputDriver::button(true, x, y)}, {InputDriver::button(false, x, y)}};
    }

    CPod pods;
    // Taken when the fixture is built, before a test can replace gPods, so TearDown has the
    // earlier value to put back.
    CPod* previousPods = gPods;
};

// ---- the information cache ----

TEST_F(ImagePickerTest, HeaderIsReadOnceAndKeptWhateverTheFileBecomes) {
    writeImage("red.tga", 128, 128, 32, 0xFFFF0000);
    EXPECT_EQ(findImageInfo("art\\red.tga", true), nullptr) << "cached only: nothing read";
    // The cached-only question must not leave an entry behind either, or the real lookup after it
    // would find a name with no header.
    EXPECT_EQ(getImageInfoCacheCount(), 0);
    CImageInfoCache* const entry = findImageInfo("art\\red.tga", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->status, kImageInfoRead);
    EXPECT_EQ(entry->image.width, 128);
    EXPECT_EQ(entry->image.bitsPerPixel, 32);
    // The file is overwritten with something that is no image: a second read would fail, so
    // getting the same entry proves that none took place.
    folder.write("art/red.tga", "no longer an image");
    EXPECT_EQ(findImageInfo("ART\\RED.TGA", false), entry) << "found ignoring case, not read again";
    EXPECT_EQ(findImageInfo("art\\red.tga", true), entry);
    EXPECT_EQ(getImageInfoCacheCount(), 1);
}

TEST_F(ImagePickerTest, MissingAndUnreadableFilesFailForGood) {
    // Six bytes are fewer than a TGA header's 18, so the format is known but the header cannot be
    // read.
    folder.write("art/bad.tga", std::string(6, '\x7f'));
    folder.write("art/noformat.xyz", "data");
    const struct {
        const char* path;
    } cases[] = {{"art\\missing.tga"}, {"art\\bad.tga"}, {"art\\noformat.xyz"}};
    for (const auto& c : cases) {
        EXPECT_EQ(findImageInfo(c.path, false), nullptr) << c.path;
    }
    // Failures take an entry each; that is how the cache knows not to try them again.
    EXPECT_EQ(getImageInfoCacheCount(), 3);
    // A good file in its place later does not bring the name back during this run.
    writeImage("missing.tga", 64, 64, 32, 0xFF00FF00);
    writeImage("bad.tga", 64, 64, 32, 0xFF00FF00);
    for (const auto& c : cases) {
        EXPECT_EQ(findImageInfo(c.path, false), nullptr) << c.path;
    }
    EXPECT_EQ(getImageInfoCacheCount(), 3);
}

TEST_F(ImagePickerTest, EntriesStayPutWhileTheCacheGrows) {
    writeImage("first.tga", 64, 64, 32, 0xFF0000FF);
    CImageInfoCache* const first = findImageInfo("art\\first.tga", false);
    ASSERT_NE(first, nullptr);
    // Absent files are enough to make the cache grow, since a failed lookup is stored too. The
    // pointer from before the 200 additions must still be the entry's address.
    for (int32_t i = 0; i < 200; ++i) {
        findImageInfo(("art\\absent" + std::to_string(i) + ".tga").c_str(), false);
    }
    EXPECT_EQ(findImageInfo("art\\first.tga", true), first);
    EXPECT_EQ(first->image.width, 64);
}

TEST_F(ImagePickerTest, TextureShape) {
    // The accepted shapes are square, 64 to 1024 a side and 8 or 32 bits deep. 96x96 fails though
    // square and in range, as it is no power of two, and 128x128 fails at 24 and 16 bits.
    const struct {
        int32_t width;
        int32_t height;
        int32_t bits;
        bool shaped;
    } cases[] = {{64, 64, 8, true},      {1024, 1024, 32, true}, {128, 128, 32, true},  {2048, 2048, 32, false},
                 {128, 64, 32, false},   {32, 32, 32, false},    {96, 96, 8, false},    {128, 128, 24, false},
                 {128, 128, 16, false},  {0, 0, 32, false},      {-64, -64, 8, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isTextureShaped(c.width, c.height, c.bits), c.shaped) << c.width << "x" << c.height << " " << c.bits;
    }
    CImageFile image;
    image.width = 256;
    image.height = 256;
    image.bitsPerPixel = 8;
    EXPECT_TRUE(isTextureShaped(image));
}

// ---- items ----

std::unique_ptr<CPickerItem_image> item(const std::string& name) {
    // The factory returns a more general type, so the cast gives the tests the image item's own
    // fields; the unique_ptr then owns the item.
    std::unique_ptr<CPickerItem_image> made(static_cast<CPickerItem_image*>(newImagePickerItem()));
    std::snprintf(made->name, sizeof(made->name), "%s", name.c_str());
    std::snprintf(made->path, sizeof(made->path), "art\\%s", name.c_str());
    return made;
}

TEST_F(ImagePickerTest, DescribeNamesSizeAndDepth) {
    // The two TIFF files differ just in the opacity plane, so the alpha note in the text must come
    // from that and not from the depth.
    writeImage("mask.tif", 64, 64, 8, 0xFF808080, true);
    writeImage("plain.tif", 64, 64, 8, 0xFF808080);
    writeImage("deep.tga", 256, 256, 32, 0xFF808080);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"mask.tif", "64x64 8-bit w/ alpha"}, {"plain.tif", "64x64 8-bit"}, {"deep.tga", "256x256 32-bit"}};
    for (const auto& c : cases) {
        const auto made = item(c.name);
        ASSERT_TRUE(made->check()) << c.name;
        char text[64] = {};
        made->describe(text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
    const auto made = item("deep.tga");
    ASSERT_TRUE(made->check());
    // Room for five characters and the terminator: "256x256 32-bit" becomes "256x2".
    char small[6] = {};
    made->describe(small, sizeof(small));
    EXPECT_STREQ(small, "256x2") << "cut to the buffer";
}

TEST_F(ImagePickerTest, ItemGoesFromUnknownToReadyAndAnotherStartsReady) {
    writeImage("red.tga", 128, 128, 32, 0xFFFF0000);
    const auto first = item("red.tga");
    // updateFromCache() looks at what is already known and reads no file, so a fresh name stays
    // unknown until check() reads its header and load() its texture.
    first->updateFromCache();
    EXPECT_EQ(first->status, kPickerItemUnknown);
    EXPECT_EQ(getImageInfoCacheCount(), 0) << "nothing is read from the cache's point of view";
    ASSERT_TRUE(first->check());
    EXPECT_EQ(first->width, 128);
    EXPECT_EQ(first->bitsPerPixel, 32);
    ASSERT_TRUE(first->load());
    EXPECT_TRUE(isTextureCached(&first->texture));
    EXPECT_STREQ(first->texture.name, "red.tga");

    // The other spelling finds the same header and texture, both matched without regard to case,
    // so this item needs neither check() nor load().
    const auto second = item("RED.TGA");
    second->updateFromCache();
    EXPECT_EQ(second->status, kPickerItemReady);
    // With the textures gone the header is still cached, so the item falls back one stage to
    // accepted, not to unknown.
    purgeTextureCache();
    second->updateFromCache();
    EXPECT_EQ(second->status, kPickerItemAccepted);
}

TEST_F(ImagePickerTest, ImagesThatCannotBeTexturesGetNoThumbnail) {
    writeImage("wide.tga", 128, 64, 32, 0xFFFF0000);
    writeImage("huge.tga", 2048, 2048, 32, 0xFFFF0000);
    writeImage("small.tga", 32, 32, 32, 0xFFFF0000);
    // A header that promises more pixels than the file holds.
    writeImage("cut.tga", 128, 128, 32, 0xFFFF0000);
    // Read in full before the file is replaced by its first half: the header survives and still
    // says 128x128, but the pixels run out.
    const std::string whole = readFile(folder.file("art/cut.tga"));
    folder.write("art/cut.tga", whole.substr(0, whole.size() / 2));
    for (const char* const name : {"wide.tga", "huge.tga", "small.tga", "cut.tga"}) {
        const auto made = item(name);
        // The headers are readable, so check() passes for all four; it is load() that refuses a
        // shape unfit for a texture or a file that ends early.
        ASSERT_TRUE(made->check()) << name;
        EXPECT_FALSE(made->load()) << name;
        EXPECT_FALSE(isTextureCached(&made->texture)) << name;
    }
}

TEST_F(ImagePickerTest, NameTooLongForATextureFailsAtOnce) {
    // 64 letters and ".tga" make 68 characters. The 59-letter name further down makes 63, which
    // with its terminator just fits 64 bytes.
    const std::string name = std::string(64, 'n') + ".tga";
    writeImage(name, 64, 64, 32, 0xFFFF0000);
    const auto made = item(name);
    made->updateFromCache();
    EXPECT_EQ(made->status, kPickerItemFailed);
    const auto fits = item(std::string(59, 'n') + ".tga");
    // No file of this name was written, but the item is still unknown and not failed, because this
    // step does not go to the disk.
    fits->updateFromCache();
    EXPECT_EQ(fits->status, kPickerItemUnknown);
}

TEST_F(ImagePickerTest, FilterRefusesAndStaysSet) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    char name[64] = "red.tga";
    plat::ui::forceInteractive(false);
    // Without interaction the listed start name is taken without running the filter over it, so
    // the result is 1 although the filter refuses; what matters here is that the filter is left
    // set.
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 1, refuseAll, nullptr), 1);
    plat::ui::forceInteractive(true);
    EXPECT_EQ(gImagePickerFilter, &refuseAll);
    EXPECT_FALSE(item("red.tga")->check());
    gImagePickerFilter = nullptr;
    // The refusal is not stored with the header: once the filter is cleared, a new item for the
    // same cached file passes.
    EXPECT_TRUE(item("red.tga")->check());
}

// ---- the picker ----

TEST_F(ImagePickerTest, EscapeLeavesTheNameAndAnEmptyFolderShowsAnEmptyGrid) {
    char name[64] = "keep.tga";
    EXPECT_EQ(run({{}, {}, InputDriver::press(kEscape)},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"); }),
              0);
    EXPECT_STREQ(name, "keep.tga");
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    // Now an image is selected when Escape comes, and the caller's name must still be left alone.
    EXPECT_EQ(run({{}, {}, InputDriver::press(kEscape)},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"); }),
              0);
    EXPECT_STREQ(name, "keep.tga");
    // Enter on an empty grid chooses nothing.
    EXPECT_EQ(run({{}, InputDriver::press(kEnter), {}, InputDriver::press(kEscape)},
                  [&] { return gEditorTools->pickImage(nullptr, name, sizeof(name), 0, nullptr, "*.png"); }),
              0);
}

TEST_F(ImagePickerTest, EnterChoosesTheStartSelectionOrTheFirstImage) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    writeImage("blue.tga", 64, 64, 32, 0xFF0000FF);
    const std::vector<std::string> order = listedNames("*.tga");
    ASSERT_EQ(order.size(), 2u);
    // The start name is matched ignoring case, and the name written back has the listed spelling.
    char name[64] = "BLUE.TGA";
    EXPECT_EQ(run({{}, InputDriver::press(kEnter), {}},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"); }),
              1);
    EXPECT_STREQ(name, "blue.tga");
    // A start name that is not listed falls back to the first image, whichever the folder scan
    // puts there.
    std::strcpy(name, "absent.tga");
    EXPECT_EQ(run({{}, InputDriver::press(kEnter), {}},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"); }),
              1);
    EXPECT_EQ(name, order[0]);
}

TEST_F(ImagePickerTest, NameInAnArchiveAndOnDiskIsListedOnce) {
    writeImage("shared.tga", 64, 64, 32, 0xFFFF0000);
    const std::string bytes = readFile(folder.file("art/shared.tga"));
    // The archive holds the name in lower case and the disk holds it in capitals as well, so the
    // list has to merge them ignoring case.
    folder.write("pods/art.pod", buildPodArchive(SPodWriterOptions{}, {{"art\\shared.tga", bytes}}));
    char error[256] = {};
    ASSERT_EQ(pods.mount("pods/art.pod", error, sizeof(error)), 1) << error;
    gPods = &pods;
    folder.write("art/SHARED.TGA", bytes);
    writeImage("other.tga", 64, 64, 32, 0xFF00FF00);
    char name[64] = {};
    // Home and one Down reach the second entry. A name listed twice would put a second
    // "shared.tga" there instead of "other.tga".
    EXPECT_EQ(run({{}, grey(kHome), grey(kDown), InputDriver::press(kEnter), {}},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); }),
              1);
    EXPECT_STREQ(name, "other.tga");
}

TEST_F(ImagePickerTest, TwoClicksWithinAThirdOfASecondChooseTheSecondTile) {
    for (const char* const n : {"a.tga", "b.tga", "c.tga"}) {
        writeImage(n, 64, 64, 32, 0xFFFF0000);
    }
    const std::vector<std::string> order = listedNames("*.tga");
    const SGrid g = grid("Pick");
    ASSERT_GE(g.lines, 2);
    // Both clicks use the first column. Tiles fill a column downwards before the next begins, so
    // the tile below the first is order[1].
    const int32_t x = g.left + g.tile / 2;
    const int32_t firstY = g.top + g.tileHeight / 2;
    const int32_t secondY = firstY + g.tileHeight;
    char name[64] = {};
    // Frames a tenth of a second apart: the clicks come 0.2 s apart.
    std::vector<Step> steps = {{}};
    for (const std::vector<Step>& part : {clickAt(x, firstY), clickAt(x, secondY)}) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    steps.push_back({});
    EXPECT_EQ(run(steps, [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
                  kTicksPerSecond / 10),
              1);
    EXPECT_EQ(name, order[1]);

    // Half a second between the clicks: each only selects; Escape ends.
    name[0] = '\0';
    steps = {{}};
    // The same clicks again, but at a quarter of a second a frame the two presses lie 2 * 0.25 =
    // 0.5 s apart, past the limit of a third.
    for (const std::vector<Step>& part : {clickAt(x, firstY), clickAt(x, secondY)}) {
        steps.insert(steps.end(), part.begin(), part.end());
    }
    steps.push_back(InputDriver::press(kEscape));
    EXPECT_EQ(run(steps, [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
                  kTicksPerSecond / 4),
              0);
    // Nothing was chosen, so the selecting clicks must not have written a name.
    EXPECT_STREQ(name, "");
}

TEST_F(ImagePickerTest, EndSelectsTheLastImageAndScrollsToIt) {
    for (int32_t i = 0; i < 40; ++i) {
        // The number goes into the colour's low byte, so the 40 files differ in content as well as
        // in name.
        writeImage("img" + std::to_string(i) + ".tga", 64, 64, 32, 0xFF000000u + static_cast<uint32_t>(i));
    }
    const std::vector<std::string> order = listedNames("*.tga");
    const SGrid g = grid("Pick");
    const int32_t page = g.lines * g.columns;
    ASSERT_LT(page, 30) << "the test needs more images than one page";
    char name[64] = {};
    // End at once; from then on frames 0.2 s apart let the shown items be checked one a frame.
    std::vector<Step> steps = {grey(kEnd)};
    // One frame for each tile on the page and four to spare, so that every shown item gets its
    // turn before Enter.
    for (int32_t i = 0; i < page + 4; ++i) {
        steps.push_back({});
    }
    steps.push_back(InputDriver::press(kEnter));
    {
        InputDriver driver(steps);
        // The driver is used directly because run() would move the clock from the first frame on;
        // here it waits until End has scrolled the first page away.
        driver.onFrame([](const int32_t frame) { gNow += frame >= 1 ? kTicksPerSecond / 5 : 0; });
        EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"), 1);
        EXPECT_FALSE(driver.quitSent());
    }
    EXPECT_EQ(name, order.back());
    // The last page shows the tile columns up to the last one: its items were read, the first
    // page's (but for the first item, checked as the selection on the first frame) were not.
    const int32_t lastColumn = (40 - 1) / g.lines;
    // Scrolling goes by columns. With 3 lines and 5 columns, image 39 is in column 39 / 3 = 13, so
    // the first one shown is (13 - 5 + 1) * 3 = 27.
    const int32_t firstShown = (lastColumn - g.columns + 1) * g.lines;
    for (int32_t i = firstShown; i < 40; ++i) {
        EXPECT_NE(findImageInfo(artPath(order[i]).c_str(), true), nullptr) << order[i];
    }
    // Stops at the first image the last page shows, in case the two pages overlap; image 0 is left
    // out because it was the selection on the first frame.
    for (int32_t i = 1; i < std::min(firstShown, page); ++i) {
        EXPECT_EQ(findImageInfo(artPath(order[i]).c_str(), true), nullptr) << order[i];
    }
}

TEST_F(ImagePickerTest, FilterRefusingEveryImageTurnsTilesToXOneAfterAnother) {
    for (const char* const n : {"a.tga", "b.tga", "c.tga", "d.tga"}) {
        writeImage(n, 64, 64, 32, 0xFFFF0000);
    }
    gFilterCalls = 0;
    char name[64] = {};
    // The clock stands still: only the selected item is checked.
    EXPECT_EQ(run({{}, {}, {}, {}, InputDriver::press(kEscape)},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, countAndRefuse, "*.tga"); }),
              0);
    // Several frames pass with the same selection, so a count of 1 also shows that a refused image
    // is not put to the filter again.
    EXPECT_EQ(gFilterCalls, 1);
    // A tenth of a second and a bit a frame: one more a frame, each once, and no texture loaded.
    releaseImageInfoCache();
    gFilterCalls = 0;
    EXPECT_EQ(run({{}, {}, {}, {}, {}, {}, {}, InputDriver::press(kEscape)},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, countAndRefuse, "*.tga"); },
                  kTicksPerSecond / 10 + 1),
              0);
    // One call for each of the four images, though there are more frames than images: the spare
    // frames repeat none.
    EXPECT_EQ(gFilterCalls, 4);
    for (const char* const n : {"a.tga", "b.tga", "c.tga", "d.tga"}) {
        STextureRef texture{};
        std::strcpy(texture.name, n);
        EXPECT_FALSE(isTextureCached(&texture)) << n;
    }
}

TEST_F(ImagePickerTest, SecondOpeningShowsKnownThumbnailsWithoutLoading) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    writeImage("green.tga", 64, 64, 32, 0xFF00FF00);
    char name[64] = {};
    // Eight frames let the two images have their headers read and their textures loaded one after
    // another before Escape.
    std::vector<Step> steps(8);
    steps.push_back(InputDriver::press(kEscape));
    run(steps, [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
        kTicksPerSecond / 5);
    for (const char* const n : {"red.tga", "green.tga"}) {
        STextureRef texture{};
        std::strcpy(texture.name, n);
        EXPECT_TRUE(isTextureCached(&texture)) << n << " loaded";
    }
    const int32_t entries = getImageInfoCacheCount();
    // Forgets the uploads of the first opening, so that the count below belongs to the second one
    // alone.
    vyxnull::clearCalls();
    run(steps, [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
        kTicksPerSecond / 5);
    EXPECT_EQ(callCount("uploadTexture"), 0);
    // An unchanged count shows that the second opening also added no header entries.
    EXPECT_EQ(getImageInfoCacheCount(), entries);
}

TEST_F(ImagePickerTest, MoreThanAHundredCachedTexturesEmptyTheCacheAndThumbnailsReload) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    // One more than a hundred, so the cache is already over the limit when the picker opens.
    std::vector<STextureRef> fill(101);
    for (size_t i = 0; i < fill.size(); ++i) {
        std::snprintf(fill[i].name, sizeof(fill[i].name), "fill%zu", i);
        uint8_t* const pixels = static_cast<uint8_t*>(std::calloc(64 * 64, 4));
        setMemoryTexture32(&fill[i], 64, pixels, false);
    }
    char name[64] = {};
    std::vector<Step> steps(6);
    steps.push_back(InputDriver::press(kEscape));
    run(steps, [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
        kTicksPerSecond / 5);
    // The first and the last filler are both gone, so the cache was emptied as a whole and not
    // trimmed by a few textures.
    EXPECT_FALSE(isTextureCached(&fill[0]));
    EXPECT_FALSE(isTextureCached(&fill[100]));
    STextureRef red{};
    std::strcpy(red.name, "red.tga");
    // The thumbnail has to be in the cache at the end even though the emptying takes no account of
    // what is on show.
    EXPECT_TRUE(isTextureCached(&red)) << "the shown thumbnail came back";
}

TEST_F(ImagePickerTest, ScreenTooShortForAWholeTileStillShowsAGrid) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    writeImage("blue.tga", 64, 64, 32, 0xFF0000FF);
    const std::vector<std::string> order = listedNames("*.tga");
    {
        // Six times wider than high: a tile a sixth of the width is taller than the window.
        TestFrame wide(1200, 200, 32);
        // A tile is 1200 / 6 = 200 pixels, the whole screen height, while the window has 200 * 11
        // / 12 = 183, so the plain division would give no line at all.
        ASSERT_EQ(setRendererVideoMode(1200, 200, 32, nullptr), 1);
        char name[64] = {};
        EXPECT_EQ(run({{}, {}, grey(kDown), {}, {}, InputDriver::press(kEnter), {}},
                      [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); },
                      kTicksPerSecond / 5),
                  1);
        // Down has to reach the second image, which needs a grid that still has a usable line.
        EXPECT_EQ(name, order[1]);
    }
    // The mode goes back to the fixture's usual size before TearDown and later tests rely on it.
    ASSERT_EQ(setRendererVideoMode(kWidth, kHeight, 32, nullptr), 1);
}

TEST_F(ImagePickerTest, ChosenNameTooLongForTheBufferIsRefused) {
    writeImage("a-long-name.tga", 64, 64, 32, 0xFFFF0000);
    // The chosen name has 15 characters and the buffer holds 7 and a terminator. The choice must
    // fail with the old text whole, not leave a shortened name.
    char name[8] = "keep";
    EXPECT_EQ(run({{}, InputDriver::press(kEnter), {}, {}, InputDriver::type('q'), {}},
                  [&] { return gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"); }),
              0);
    EXPECT_STREQ(name, "keep");
}

TEST_F(ImagePickerTest, QuitEndsThePicker) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    char name[64] = {};
    // Built without run(), which treats a quit from the driver as a failure; here the quit is what
    // has to end the picker.
    InputDriver driver({{}}, 3);
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"), 0);
    EXPECT_TRUE(driver.quitSent());
    EXPECT_EQ(gEditorTools->getWindowCount(), 0);
    // The flag is global, so it is cleared before the next test opens a window.
    quitRequested = 0;
}

TEST_F(ImagePickerTest, TextureFormTakesTifAndRawAndWritesTheReference) {
    writeImage("wall.tif", 64, 64, 32, 0xFFFF0000);
    writeImage("sky.tga", 64, 64, 32, 0xFF0000FF);
    STextureRef texture{};
    // The reference's own name serves as the start selection, and the listed spelling replaces it.
    std::strcpy(texture.name, "WALL.TIF");
    EXPECT_EQ(run({{}, InputDriver::press(kEnter), {}},
                  [&] { return gEditorTools->pickTexture("Texture", &texture, 1, nullptr, nullptr); }),
              1);
    EXPECT_STREQ(texture.name, "wall.tif");

    // Without interaction the result just tells whether the start name is listed, which makes it a
    // quick test of patterns.
    plat::ui::forceInteractive(false);
    std::strcpy(texture.name, "sky.tga");
    EXPECT_EQ(gEditorTools->pickTexture("Texture", &texture, 1, nullptr, nullptr), 0) << "not a texture pattern";
    EXPECT_STREQ(texture.name, "sky.tga");
    // A pattern from the caller replaces the default one, and several can be joined with a
    // semicolon.
    EXPECT_EQ(gEditorTools->pickTexture("Texture", &texture, 1, nullptr, "*.tga"), 1);
    EXPECT_EQ(gEditorTools->pickTexture("Texture", &texture, 1, nullptr, "*.tif;*.tga"), 1);
    char name[64] = "sky.tga";
    // The image form with no pattern does list the TGA file that the texture form left out.
    EXPECT_EQ(gEditorTools->pickImage("Image", name, sizeof(name), 1, nullptr, nullptr), 1);
}

TEST_F(ImagePickerTest, WithoutADisplayTheListedStartNameIsTaken) {
    writeImage("red.tga", 64, 64, 32, 0xFFFF0000);
    plat::ui::forceInteractive(false);
    char name[64] = "RED.TGA";
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"), 1);
    // The name comes back as listed, not as passed in.
    EXPECT_STREQ(name, "red.tga");
    std::strcpy(name, "absent.tga");
    // Unlike the interactive picker, which falls back to the first image, an unlisted start name
    // gives 0 here and stays unchanged.
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 1, nullptr, "*.tga"), 0);
    EXPECT_STREQ(name, "absent.tga");
    EXPECT_EQ(gEditorTools->pickImage("Pick", name, sizeof(name), 0, nullptr, "*.tga"), 0);
}

// ---- sound preview ----

std::vector<std::string> gSoundCalls;
// How many more times isSfxPlaying answers yes: 2 gives two turns of playing and then the end.
int32_t gPlayingTurns = 0;
int32_t gSoundActive = 0;

SEdSoundHooks recordingHooks() {
    SEdSoundHooks hooks{};
    // The hooks are plain function pointers, so the lambdas capture nothing and keep their state
    // in the globals above.
    hooks.isSoundMuted = [] { return 0; };
    hooks.isSoundDeviceOpen = [] { return 1; };
    hooks.isSoundActive = [] { return gSoundActive; };
    hooks.stopSoundOutput = [] {
        gSoundCalls.emplace_back("stop");
        return 1;
    };
    hooks.startSoundOutput = [] {
        gSoundCalls.emplace_back("start");
        return 1;
    };
    hooks.setGlobalFocus = [](const int32_t on) { gSoundCalls.push_back("focus " + std::to_string(on)); };
    hooks.startSfxNonSpatialized = [](const char* const name) {
        gSoundCalls.push_back(std::string("play ") + name);
        return 7u;
    };
    // The handle is compared first, so a question about a handle other than 7 uses up no turn.
    hooks.isSfxPlaying = [](const uint32_t handle) { return handle == 7u && gPlayingTurns-- > 0 ? 1 : 0; };
    hooks.killSfx = [](uint32_t) {
        gSoundCalls.emplace_back("kill");
        return 1;
    };
    hooks.updateSound = [] { gSoundCalls.emplace_back("update"); };
    return hooks;
}

TEST_F(ImagePickerTest, PreviewWhileMutedReturnsAtOnce) {
    setEdSoundHooks(nullptr);
    // With no hooks set at all the preview must simply return.
    gEditorTools->previewSound("boom.wav");
    SEdSoundHooks hooks = recordingHooks();
    hooks.isSoundMuted = [] { return 1; };
    setEdSoundHooks(&hooks);
    gSoundCalls.clear();
    // Enough turns that a preview which did start would go on and on instead of ending unnoticed.
    gPlayingTurns = 1000000;
    gEditorTools->previewSound("boom.wav");
    EXPECT_TRUE(gSoundCalls.empty());
    hooks.isSoundMuted = [] { return 0; };
    hooks.isSoundDeviceOpen = [] { return 0; };
    // Sound is no longer muted but the device is closed, so it is the device test alone that has
    // to stop the preview.
    setEdSoundHooks(&hooks);
    gEditorTools->previewSound("boom.wav");
    EXPECT_TRUE(gSoundCalls.empty()) << "no device";
}

TEST_F(ImagePickerTest, PreviewPlaysToTheEndAndRestartsOutputOnlyWhenItRan) {
    // Output is stopped, focus is made global and output starts again before the sound plays;
    // afterwards the focus is undone. The last "start" is there just when output was active
    // beforehand.
    const struct {
        int32_t active;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {"stop", "focus 1", "start", "play boom.wav", "update", "update", "stop", "focus 0", "start"}},
        {0, {"stop", "focus 1", "start", "play boom.wav", "update", "update", "stop", "focus 0"}},
    };
    for (const auto& c : cases) {
        const SEdSoundHooks hooks = recordingHooks();
        setEdSoundHooks(&hooks);
        gSoundActive = c.active;
        gSoundCalls.clear();
        // Two turns of playing account for the two "update" calls expected in both lists.
        gPlayingTurns = 2;
        gEditorTools->previewSound("boom.wav");
        EXPECT_EQ(gSoundCalls, c.calls) << "output active " << c.active;
    }
}

TEST_F(ImagePickerTest, EndlessPreviewEndsOnAKeyOrTheTimeLimit) {
    const SEdSoundHooks hooks = recordingHooks();
    setEdSoundHooks(&hooks);
    // With output inactive beforehand the closing calls are "kill", "stop" and "focus 0", which
    // puts "kill" third from the end.
    gSoundActive = 0;
    gSoundCalls.clear();
    gPlayingTurns = 1000000000;
    {
        InputDriver driver({{}, {}, InputDriver::press(kEscape)});
        gEditorTools->previewSound("loop.wav");
        EXPECT_FALSE(driver.quitSent());
    }
    // Checked first because the size is unsigned and subtracting 3 from less would wrap around.
    ASSERT_GE(gSoundCalls.size(), 3u);
    EXPECT_EQ(gSoundCalls[gSoundCalls.size() - 3], "kill");

    gSoundCalls.clear();
    {
        // No key comes this time, and the frame limit of 1000 is far beyond the few frames needed,
        // so the clock must end the preview.
        InputDriver driver({{}}, 1000);
        gNow = 0;
        // Each frame is a third of the limit, so frame 3 reaches it: 3 * limit / 3. The bound of 6
        // frames below leaves some slack.
        driver.onFrame([](const int32_t frame) { gNow = frame * kEdPreviewLimitTicks / 3; });
        gEditorTools->previewSound("loop.wav");
        EXPECT_FALSE(driver.quitSent());
        EXPECT_LE(driver.frames(), 6);
    }
    ASSERT_GE(gSoundCalls.size(), 3u);
    // Running out of time has to kill the sound just as the key did.
    EXPECT_EQ(gSoundCalls[gSoundCalls.size() - 3], "kill");
}

}  // namespace
