// The heads-up display's pictures read back as the display samples them.
#include "TestFolder.h"
#include "TestPaths.h"
#include "engine/CImageFile.h"
#include "engine/texture.h"
#include "tools/gamedata/gameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every heads-up display row made once, written into a game folder and read back through the
// engine's image reader.
struct SHudPictures {
    // The folder comes first because the constructor enters it and writes the pictures into it. It
    // lives as long as this object, so tests can still reach the files later.
    TestFolder folder;
    std::vector<SFixedName> rows;
    std::map<std::string, std::unique_ptr<CImageFile>> images;
    std::map<std::string, std::string> failures;

    SHudPictures() {
        // The folder is the current directory during construction alone. Afterwards the tests read
        // pixels from the images held in memory and need no directory.
        const ScopedCurrentDir inFolder(folder.path());
        for (const SFixedName& row : fixedNames()) {
            if (row.family != EDataFamily::hudArt) {
                continue;
            }
            // The row is recorded before anything can fail, so a picture that was not made still
            // appears in the list that the tests walk.
            rows.push_back(row);
            std::string error;
            const std::vector<SGeneratedFile> files = makeFixedName(row, SGenOptions{}, error);
            if (files.empty()) {
                // Failures are stored instead of reported here, because this object is built by
                // whichever test needs it first; EveryRowIsMadeAndReadsBackAsATextureOfItsSize
                // reports them under the right name.
                failures[row.name] = "not made: " + error;
                continue;
            }
            for (const SGeneratedFile& file : files) {
                folder.write(file.path, file.bytes);
            }
            auto image = std::make_unique<CImageFile>();
            image->setFileName(row.folder.c_str(), row.name.c_str());
            char message[256] = {};
            if (image->load(message, sizeof message) != 1) {
                failures[row.name] = std::string("not read back: ") + message;
                continue;
            }
            // An image is added once it has loaded, so a name found in this map has pixels to
            // read.
            images[row.name] = std::move(image);
        }
    }
};

const SHudPictures& hud() {
    // Built on the first call and shared from then on, which spares each test the making of all
    // the pictures.
    static const SHudPictures pictures;
    return pictures;
}

const CImageFile& picture(const std::string& name) {
    // Stands in for a picture that could not be made or read, so a lookup never fails outright.
    // Tests check the width before they sample, which stops them on this empty image.
    static const CImageFile empty;
    const auto found = hud().images.find(name);
    return found != hud().images.end() ? *found->second : empty;
}

struct SRect {
    const char* what;
    int32_t left, top, right, bottom;  // inclusive texels, left <= right
};

uint32_t alphaOf(const uint32_t p) {
    // Alpha is the top byte of the packed pixel.
    return p >> 24;
}

// The share of the rectangle's texels that are not clear.
float inkShare(const CImageFile& image, const SRect& r) {
    int32_t inked = 0;
    int32_t all = 0;
    // Both ends are included, so a rectangle from 0 to 63 covers 64 texels each way.
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        for (int32_t x = r.left; x <= r.right; ++x) {
            // An alpha of 32 or less counts as clear, so faint edges do not add to the share.
            inked += alphaOf(image.getPixel(x, y)) > 32 ? 1 : 0;
            ++all;
        }
    }
    // A rectangle turned inside out has no texels and gives 0 instead of dividing by zero.
    return all > 0 ? static_cast<float>(inked) / static_cast<float>(all) : 0.0f;
}

// The rectangle shrunk to 8 x 8 cells of mean channels, alpha-weighted colour and alpha.
std::vector<float> thumbnail(const CImageFile& image, const SRect& r) {
    // Each of the 64 cells holds four means: alpha first, then the three colour bytes from high to
    // low.
    std::vector<float> cells(8 * 8 * 4, 0.0f);
    const int32_t w = r.right - r.left + 1;
    const int32_t h = r.bottom - r.top + 1;
    std::vector<int32_t> counts(64, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = image.getPixel(r.left + x, r.top + y);
            // Scales the position to the grid of 8 x 8. In a rectangle of 32 x 32, the texel at x
            // 9 and y 20 falls in column 9 * 8 / 32 = 2 and row 20 * 8 / 32 = 5, which is cell 42.
            const int32_t cell = (y * 8 / h) * 8 + x * 8 / w;
            const float a = static_cast<float>(alphaOf(p));
            cells[cell * 4] += a;
            for (int32_t c = 1; c < 4; ++c) {
                // The shifts are 16, 8 and 0 for c from 1 to 3. Colour counts in proportion to
                // alpha, so 200 at an alpha of 51 adds 40, and colour hidden under zero alpha adds
                // nothing.
                cells[cell * 4 + c] += static_cast<float>((p >> (24 - 8 * c)) & 0xFFu) * a / 255.0f;
            }
            ++counts[cell];
        }
    }
    for (int32_t cell = 0; cell < 64; ++cell) {
        for (int32_t c = 0; c < 4; ++c) {
            // A rectangle narrower or lower than 8 texels leaves some cells without any; dividing
            // by at least 1 keeps those at 0.
            cells[cell * 4 + c] /= static_cast<float>(std::max(counts[cell], 1));
        }
    }
    return cells;
}

// The mean absolute difference over all the values, from 0 for equal thumbnails up to 255. Both
// lists must have the same length, which thumbnail() ensures.
float difference(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::fabs(a[i] - b[i]);
    }
    return sum / static_cast<float>(a.size());
}

// Each rectangle holds ink and no two look alike.
void expectInkedAndDistinct(const std::string& name, const std::vector<SRect>& rects, const float minimumInk,
                            const float minimumDifference = 6.0f) {
    const CImageFile& image = picture(name);
    // A failed ASSERT leaves just this helper; the calling test goes on with its next statement.
    ASSERT_GT(image.width, 0) << name;
    std::vector<std::vector<float>> thumbs;
    for (const SRect& r : rects) {
        EXPECT_GE(inkShare(image, r), minimumInk) << name << ": " << r.what << " is (nearly) clear";
        thumbs.push_back(thumbnail(image, r));
    }
    // Compares each pair once, 55 pairs for 11 rectangles. Rectangles of different sizes can be
    // compared because their thumbnails are all 8 x 8.
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            EXPECT_GT(difference(thumbs[i], thumbs[j]), minimumDifference)
                << name << ": " << rects[i].what << " looks like " << rects[j].what;
        }
    }
}

TEST(GameDataHudArt, EveryRowIsMadeAndReadsBackAsATextureOfItsSize) {
    ASSERT_FALSE(hud().rows.empty());
    // Reports what went wrong while the shared pictures were built, with the reason that was
    // stored for each.
    for (const auto& [name, why] : hud().failures) {
        ADD_FAILURE() << name << ": " << why;
    }
    // The sizes the display's code divides its texels by.
    const std::map<std::string, int32_t> sizes = {
        {"HUDfixed3.tif", 256}, {"kessaface2.tif", 128},     {"visions.tif", 64},         {"objective.tif", 128},
        {"Hud_compass_64.tif", 64}, {"Hud_up_arrow.tif", 64}, {"controller_icons.tif", 256}, {"BBWHITE.RAW", 256}};
    int32_t faces = 0;
    for (const SFixedName& row : hud().rows) {
        const CImageFile& image = picture(row.name);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with "hud_face_".
        const bool face = row.name.rfind("hud_face_", 0) == 0;
        faces += face ? 1 : 0;
        const auto size = sizes.find(row.name);
        // A face is 64 texels and other pictures take their size from the table. A name found in
        // neither gives -1 and stops the test, so a new row cannot go unmeasured.
        const int32_t expected = face ? 64 : size != sizes.end() ? size->second : -1;
        ASSERT_NE(expected, -1) << row.name << " has no size to check";
        EXPECT_EQ(image.width, expected) << row.name;
        EXPECT_EQ(image.height, expected) << row.name;
        EXPECT_EQ(image.bitsPerPixel, 32) << row.name;
        EXPECT_TRUE(isValidTextureImage(image)) << row.name;
        char message[128] = {};
        EXPECT_TRUE(checkTextureDimensions(image.width, image.height, message, sizeof message)) << row.name << message;
    }
    EXPECT_EQ(faces, 16);
}

TEST(GameDataHudArt, EveryLoaderIsAFunctionOfTheGame) {
    for (const SFixedName& row : hud().rows) {
        // The loader splits at the first colon followed by a space: the path stands before it and
        // the function two characters after it.
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.name << ": " << row.loader;
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + row.loader.substr(0, colon));
        ASSERT_FALSE(source.empty()) << row.loader;
        EXPECT_NE(source.find(row.loader.substr(colon + 2) + "("), std::string::npos) << row.loader;
        // The name the game asks for appears in the code that loads it (case folded by the file layer).
        std::string lowerSource = source;
        std::string lowerName = row.name;
        // Pointers let the loop change the two strings themselves. The lambda takes an unsigned
        // char because std::tolower is undefined for most negative values.
        for (std::string* text : {&lowerSource, &lowerName}) {
            std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return std::tolower(c); });
        }
        EXPECT_NE(lowerSource.find(lowerName), std::string::npos) << row.name << " not named in " << row.loader;
    }
}

// Some rectangles overlap on purpose: the weapon slot spans columns 0 to 104 and holds both kind
// icons, at 0 to 35 and 70 to 104. Shrunk to thumbnails, the whole and its parts must still
// differ. Each needs ink on at least 8 in 100 of its texels.
TEST(GameDataHudArt, AtlasElementsHoldInkWhereTheDisplaySamplesThemAndDiffer) {
    // The texel rectangles the display draws from "HUDfixed3.tif" (the damage overlay is sampled
    // mirrored; the frames are checked below).
    expectInkedAndDistinct("HUDfixed3.tif",
                           {{"damage overlay", 18, 1, 110, 158},
                            {"health fill", 0, 1, 20, 159},
                            {"Dorid Ored icon", 234, 78, 255, 97},
                            {"wing", 235, 104, 253, 166},
                            {"ornament", 112, 173, 148, 209},
                            {"Dorid Ored sigil", 111, 170, 180, 242},
                            {"weapon slot", 0, 161, 104, 200},
                            {"grenade slot", 220, 215, 249, 253},
                            {"full bloodlust meter", 2, 243, 81, 253},
                            {"gun kind icon", 0, 161, 35, 196},
                            {"special kind icon", 70, 161, 104, 196}},
                           0.08f);
}

TEST(GameDataHudArt, FramesAreOpaqueAtTheirEdgesAndClearWhereTheirContentShows) {
    const CImageFile& atlas = picture("HUDfixed3.tif");
    ASSERT_EQ(atlas.width, 256);
    // Two sample points for each frame: one on its border, which must be fully opaque, and one in
    // its opening, which must be fully clear.
    struct SFrame {
        const char* what;
        int32_t edgeX, edgeY, middleX, middleY;
    };
    const SFrame frames[] = {
        {"objective frame", 220, 192, 237, 192},
        {"light gun frame", 179, 211, 198, 211},
        {"heavy gun frame", 53, 201, 53, 221},
        // The health bar's frame: the face shows through its wide window, the bar through the narrow one.
        {"bar frame at the face", 231, 85, 176, 85},
        {"bar frame at the bar", 106, 85, 122, 85},
    };
    for (const SFrame& f : frames) {
        EXPECT_EQ(alphaOf(atlas.getPixel(f.edgeX, f.edgeY)), 255u) << f.what;
        EXPECT_EQ(alphaOf(atlas.getPixel(f.middleX, f.middleY)), 0u) << f.what;
    }
    // The bar's fill is tinted green to red by the code: it must be light.
    for (int32_t y = 1; y <= 159; y += 7) {
        const uint32_t p = atlas.getPixel(10, y);
        // The darkest of the three channels decides, so a strong single colour fails: 255, 255, 90
        // is judged by its 90. A channel that is already dark could not show the tint.
        EXPECT_GE(std::min({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}), 150u) << "fill row " << y;
    }
    // The meter's window slides from texels 81-160 (empty) to 2-81 (full).
    EXPECT_GT(inkShare(atlas, {"full", 2, 243, 80, 253}), 0.9f);
    EXPECT_LT(inkShare(atlas, {"empty", 82, 243, 160, 253}), 0.05f);
}

TEST(GameDataHudArt, FaceSheetTurnsStepByStepIntoTheDoridOredFace) {
    const CImageFile& sheet = picture("kessaface2.tif");
    ASSERT_EQ(sheet.width, 128);
    std::vector<std::vector<float>> frames;
    for (int32_t f = 0; f < 8; ++f) {
        // The sheet has four frames across and two down, each 32 x 64 and starting one texel in.
        // Frame 1 runs from 33 to 64 across and from 1 to 64 down.
        const SRect r{"frame", 1 + 32 * (f % 4), 1 + 64 * (f / 4), 32 + 32 * (f % 4), 64 + 64 * (f / 4)};
        EXPECT_GT(inkShare(sheet, r), 0.9f) << "frame " << f;
        frames.push_back(thumbnail(sheet, r));
    }
    for (int32_t f = 1; f < 8; ++f) {
        // Neighbouring frames must differ, though by a low limit, since one step is a small
        // change.
        EXPECT_GT(difference(frames[f - 1], frames[f]), 1.5f) << "frames " << f - 1 << " and " << f;
    }
    // The last frame must be more than four times as far from the first as the second is, so the
    // steps add up in one direction. If the first step measures 2, the whole change has to exceed
    // 8.
    EXPECT_GT(difference(frames[0], frames[7]), 4.0f * difference(frames[0], frames[1]));
}

TEST(GameDataHudArt, EachHealthBarFaceIsItsOwn) {
    std::vector<std::string> names;
    std::vector<std::vector<float>> thumbs;
    for (const SFixedName& row : hud().rows) {
        // The names and thumbnails are added together, so the same index serves both in the
        // comparison below.
        if (row.name.rfind("hud_face_", 0) == 0) {
            names.push_back(row.name);
            // The rectangle is the whole picture, 64 texels each way with both ends included.
            thumbs.push_back(thumbnail(picture(row.name), {"face", 0, 0, 63, 63}));
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_GT(difference(thumbs[i], thumbs[j]), 6.0f) << names[i] << " looks like " << names[j];
        }
    }
}

TEST(GameDataHudArt, ViewModeAndObjectiveIconsAreInkedAndDistinct) {
    // Neighbouring rectangles share edge texels here, such as column 32 in both "normal" and
    // "zoom". The icons fill their tiles, so half of each must be inked.
    expectInkedAndDistinct("visions.tif",
                           {{"normal", 1, 1, 32, 32}, {"aura", 1, 32, 32, 63}, {"zoom", 32, 1, 63, 32},
                            {"slow motion", 32, 31, 63, 62}},
                           0.5f);
    // These icons are sparser than the view modes, so 15 in 100 is enough.
    expectInkedAndDistinct("objective.tif",
                           {{"detonator", 1, 1, 32, 32}, {"explosive", 33, 1, 62, 32}, {"turnkey", 1, 33, 32, 62},
                            {"document", 33, 33, 62, 62}, {"battery", 63, 1, 93, 32}},
                           0.15f);
}

TEST(GameDataHudArt, CompassQuarterHasTheDialCentreInItsBottomRightCorner) {
    const CImageFile& dial = picture("Hud_compass_64.tif");
    ASSERT_EQ(dial.width, 64);
    // The rim, 58 texels from the corner the code maps to the dial's centre.
    EXPECT_EQ(alphaOf(dial.getPixel(63, 6)), 255u);
    EXPECT_EQ(alphaOf(dial.getPixel(6, 63)), 255u);
    // With the centre at the corner 64, 64, this point is 41 texels away each way, and the root of
    // 41² + 41² is about 57.98. It therefore lies on the same rim as the two points above, which
    // are 58 away along one axis.
    EXPECT_EQ(alphaOf(dial.getPixel(23, 23)), 255u);
    // Outside the dial (the quarter's outer corner) is clear; inside it is see-through.
    EXPECT_EQ(alphaOf(dial.getPixel(1, 1)), 0u);
    // About 20 texels from the centre, well inside the rim, the face must be partly see-through:
    // neither clear nor opaque.
    EXPECT_GT(alphaOf(dial.getPixel(50, 50)), 0u);
    EXPECT_LT(alphaOf(dial.getPixel(50, 50)), 255u);
}

TEST(GameDataHudArt, UpArrowAddsLightOnBlackAndPointsUp) {
    const CImageFile& arrow = picture("Hud_up_arrow.tif");
    ASSERT_EQ(arrow.width, 64);
    const std::pair<int32_t, int32_t> corners[] = {{0, 0}, {63, 0}, {0, 63}, {63, 63}};
    for (const auto& [x, y] : corners) {
        // The colour must be exactly zero, so the picture's corners add nothing to the screen;
        // alpha is not looked at.
        EXPECT_EQ(arrow.getPixel(x, y) & 0x00FFFFFFu, 0u) << x << ", " << y;
    }
    // Counts the bright texels of one row by the middle colour byte. Colour is used instead of
    // alpha because black is what leaves no mark when light is added.
    const auto inkWidth = [&](const int32_t y) {
        int32_t width = 0;
        for (int32_t x = 0; x < 64; ++x) {
            width += ((arrow.getPixel(x, y) >> 8) & 0xFFu) > 128 ? 1 : 0;
        }
        return width;
    };
    EXPECT_GT(inkWidth(10), 0) << "the tip";
    // Rows are counted from the top, so a wide row 26 above a narrow row 48 means the head is
    // uppermost. An arrow pointing down would have them the other way round.
    EXPECT_GT(inkWidth(26), inkWidth(48)) << "the head is wider than the shaft";
    EXPECT_GT(inkWidth(48), 0) << "the shaft";
}

TEST(GameDataHudArt, WhiteTextureIsWhiteEverywhereWithoutSideFiles) {
    const CImageFile& white = picture("BBWHITE.RAW");
    ASSERT_EQ(white.width, 256);
    // Samples every fifth row and every third column, 52 x 86 points, and stops at the first that
    // is not opaque white.
    for (int32_t y = 0; y < 256; y += 5) {
        for (int32_t x = 0; x < 256; x += 3) {
            ASSERT_EQ(white.getPixel(x, y), 0xFFFFFFFFu) << x << ", " << y;
        }
    }
    // The path is asked of the folder because the current directory is no longer the game folder
    // once the pictures are built.
    EXPECT_FALSE(fileExists(hud().folder.file("art/BBWHITE.act")));
}

TEST(GameDataHudArt, ControllerIconSheetHoldsEachButton) {
    const CImageFile& sheet = picture("controller_icons.tif");
    ASSERT_EQ(sheet.width, 256);
    std::vector<SRect> cells;
    for (int32_t i = 0; i < 16; ++i) {
        // Sixteen cells of 64 texels in a 4 x 4 grid, with inclusive ends: cell 6 runs from 128 to
        // 191 across and from 64 to 127 down.
        cells.push_back({"button", 64 * (i % 4), 64 * (i / 4), 64 * (i % 4) + 63, 64 * (i / 4) + 63});
    }
    // Buttons of one kind differ only by their labels.
    expectInkedAndDistinct("controller_icons.tif", cells, 0.1f, 1.0f);
}

TEST(GameDataHudArt, AnOutsideReaderSeesTheSameSizes) {
    // The build script installs ImageMagick.
    const std::string identify = "/usr/bin/identify";
    // Where the program is absent the test is skipped, so the suite can still pass on such a
    // machine.
    if (!fileExists(identify)) {
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    }
    for (const auto& [name, size] : {std::pair<const char*, const char*>{"HUDfixed3.tif", "256x256"},
                                     {"kessaface2.tif", "128x128"}, {"visions.tif", "64x64"},
                                     {"hud_face_queen.tif", "64x64"}}) {
        // The program runs inside the folder, which is why the picture is named by its relative
        // path.
        const ProgramRun run = runProgram({identify, "-format", "[%wx%h]", std::string("art/") + name}, {},
                                          hud().folder.path());
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
        // The size is looked for anywhere in the output, so other text around it does no harm. The
        // brackets keep "64x64" from matching inside a longer number such as "164x640".
        EXPECT_NE(run.output.find(std::string("[") + size + "]"), std::string::npos) << name << ": " << run.output;
    }
}

TEST(GameDataHudArt, AnUnknownRecipeIsRefused) {
    // The row is built by hand: its family is a real one, so the request reaches the maker of
    // these pictures, which must refuse the recipe.
    SFixedName row{"art", "nothing.tif", "", "core/game/overlay.cpp: COverlay::cacheTextures", EDataFamily::hudArt, "nothing"};
    std::string error;
    EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("nothing"), std::string::npos);
    // This recipe begins with a form that names a face but asks for an unknown one; the error has
    // to name the missing face.
    row.recipe = "face:nobody";
    // Cleared so that the last check reads the message of the second call alone.
    error.clear();
    EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("nobody"), std::string::npos);
}

}  // namespace
