// The effects' pictures and models as the game's drawing code reads them.
#include "MadeRows.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestRenderers.h"
#include "core/anim/dmodel.h"
#include "engine/C3DModel.h"
#include "engine/CImageFile.h"
#include "engine/CSimpleModel.h"
#include "engine/texture.h"
#include "tools/gamedata/effectArt.h"
#include "tools/gamedata/effectArtModels.h"
#include "tools/gamedata/gameData.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Picks the rows of the effectArt family out of fixedNames() and returns copies in table order.
// The tests loop over this list, so a row added to that family is checked without a change here,
// apart from its entry in uses().
std::vector<SFixedName> effectRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::effectArt) {
            rows.push_back(row);
        }
    }
    return rows;
}

// How the game's drawing code reads a picture: its grid of frames or marks, whether it adds the
// picture to the scene (light on black), and the part of each cell it samples, as fractions of the
// cell across and down.
struct SUse {
    // The defaults describe the commonest strip, so a bare {} in the table below stands for 4 x 4
    // frames, not additive, sampled over the whole cell.
    int32_t columns = 4;
    int32_t rows = 4;
    bool additive = false;
    float fromX = 0.0f;
    float toX = 1.0f;
    float fromY = 0.0f;
    float toY = 1.0f;
    int32_t cells = 0;  // cells in use, from the first; 0: all
};

constexpr float kSplatFrom = 0.0078125f / 0.25f;
constexpr float kSplatTo = (0.0078125f + 0.234375f) / 0.25f;
constexpr float kGoreFrom = 0.015625f / 0.25f;
constexpr float kGoreTo = 0.234375f / 0.25f;
constexpr float kFlameTo = (0.25f - 0.04f) / 0.25f;

// From the drawing code: the debris sprites and the steam jets (4 x 4 frames; blend mode 1 adds),
// the flame prop (8 x 4 for the first strip, the foot of each cell left out), the gore's atlas
// (inset 1/64..15/64 of a cell), the splats (inset 1/128, extent 0.234375), whole-picture sprites.
const std::map<std::string, SUse>& uses() {
    // The keys double as the file names that the tests open, and the map compares them by exact
    // case, so a key must be spelled as its row is. A row of the "art" folder without an entry
    // here fails EveryRowIsMadeAsOneLooseFileInItsFolder; an entry whose file was not made fails
    // when it is read.
    static const std::map<std::string, SUse> table = {
        {"flak256.TIF", {}},
        {"WOODSTRIP1.TIF", {}},
        {"rockstrip1.tif", {}},
        {"feathstrip1.tif", {}},
        {"METALSTRIP1.TIF", {}},
        {"GLASSSTRIP1.TIF", {}},
        {"BRICKSTRIP1.TIF", {}},
        {"GUTSTRIP1.TIF", {4, 4, false, kGoreFrom, kGoreTo, kGoreFrom, kGoreTo}},
        {"flameball.tif", {4, 4, true}},
        {"flameball2.tif", {4, 4, true}},
        {"explosion4.tif", {4, 4, true}},
        {"DUSTSTRIP1.TIF", {4, 4, true}},
        {"sparky.TIF", {1, 1, true}},
        {"eyefx.TIF", {4, 4, true}},
        {"stmpfstrip1.tif", {4, 4, true}},
        {"flak4256.TIF", {}},
        {"fireball.tif", {1, 1, true}},
        {"splash.TIF", {4, 4, true}},
        {"steamstrip1.TIF", {4, 4, true}},
        {"BLAST1.TIF", {1, 1, true}},
        {"BLASTCRACK.TIF", {1, 1, false}},
        {"LBOLT2.TIF", {1, 1, true}},
        {"FLAMESTRIP1.TIF", {8, 4, true, 0.0f, 1.0f, 0.0f, kFlameTo}},
        {"FLAMESTRIP2.TIF", {4, 4, true, 0.0f, 1.0f, 0.0f, kFlameTo}},
        {"FLAMESTRIP3.TIF", {4, 4, true, 0.0f, 1.0f, 0.0f, kFlameTo}},
        {"BLOOD.TIF", {4, 4, false, kSplatFrom, kSplatTo, kSplatFrom, kSplatTo}},
        {"BLOOD_POOL.TIF", {1, 1, false, 0.03125f, 0.96875f, 0.03125f, 0.96875f}},
        {"CHAINLINK.TIF", {1, 1, true}},
        {"SGLASS.RAW", {1, 1, false}},
        {"reflect.tif", {1, 1, true}},
        {"bzzzzt.tif", {1, 1, false}},
        {"slit.tif", {1, 1, true}},
        {"HARPOON.TIF", {1, 1, false}},
        {effectmodels::kSkinName, {4, 4, false, 0.0f, 1.0f, 0.0f, 1.0f, effectmodels::kSkinCellCount}},
    };
    return table;
}

// Alpha is the top byte of a packed pixel: 0x80FF0000 gives 128.
uint32_t alphaOf(const uint32_t p) {
    return p >> 24;
}

// Adds up the absolute differences of the four bytes, alpha included, so the result runs from 0 to
// 1020. For 0xFF0A0500 and 0xFF000000 it is 10 + 5 = 15. The bytes are made signed before the
// subtraction, because an unsigned difference below zero would wrap round.
int32_t colourDistance(const uint32_t a, const uint32_t b) {
    int32_t sum = 0;
    for (const int32_t shift : {0, 8, 16, 24}) {
        sum += std::abs(static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu));
    }
    return sum;
}

// Every effect row made once, written into a game folder that is current for the suite.
class EffectArtTest : public ::testing::Test {
protected:
    // Runs once before the first test of this fixture. GoogleTest builds a new fixture object for
    // each test, so what is made here has to live in static members to be shared.
    static void SetUpTestSuite() {
        folder = new TestFolder();
        SMadeRows rows = makeRowsInto(*folder, effectRows(), SGenOptions{true, false});
        // The maps are moved out of the local result, which is not read again after this and the
        // next line.
        made = new std::map<std::string, std::vector<SGeneratedFile>>(std::move(rows.files));
        errors = new std::map<std::string, std::string>(std::move(rows.errors));
    }
    // The pointers are cleared after deletion so that none dangles if the suite is set up again in
    // the same process. By now TearDown has ended the last test's stay in the folder, so the
    // folder is no longer the current directory when it goes.
    static void TearDownTestSuite() {
        delete made;
        made = nullptr;
        delete errors;
        errors = nullptr;
        delete folder;
        folder = nullptr;
    }
    // The engine's readers are given relative folders such as "art", so each test has to run with
    // the game folder as its current directory. TearDown drops the guard again before the next
    // test.
    void SetUp() override { current = std::make_unique<ScopedCurrentDir>(folder->path()); }
    void TearDown() override { current.reset(); }

    // The picture read back through the engine's image reader from the game folder.
    static bool readPicture(const std::string& name, CImageFile& image) {
        // A result of 1 from load means success. The outcome is noted with EXPECT and also
        // returned, because GoogleTest's ASSERT macros work only in functions that return void;
        // callers wrap the call in ASSERT_TRUE to stop there.
        image.setFileName("art", name.c_str());
        char message[256] = {};
        const bool loaded = image.load(message, sizeof message) == 1;
        EXPECT_TRUE(loaded) << name << ": " << message;
        return loaded;
    }

    // Shared by the tests of the suite and owned by the suite's set-up and tear-down; a test must
    // not delete or replace them.
    static TestFolder* folder;
    static std::map<std::string, std::vector<SGeneratedFile>>* made;
    static std::map<std::string, std::string>* errors;
    std::unique_ptr<ScopedCurrentDir> current;
};

TestFolder* EffectArtTest::folder = nullptr;
std::map<std::string, std::vector<SGeneratedFile>>* EffectArtTest::made = nullptr;
std::map<std::string, std::string>* EffectArtTest::errors = nullptr;

TEST_F(EffectArtTest, EveryRowIsMadeAsOneLooseFileInItsFolder) {
    // Without this check an empty family would let the loop below pass with nothing tested.
    ASSERT_FALSE(made->empty());
    for (const SFixedName& row : effectRows()) {
        // Indexing with [] adds an empty list for a name that was never made, so the size check on
        // the next line reports it together with the maker's error instead of reading a missing
        // entry.
        const std::vector<SGeneratedFile>& files = (*made)[row.name];
        ASSERT_EQ(files.size(), 1u) << row.name << ": " << (*errors)[row.name];
        EXPECT_EQ(files[0].path, row.folder + "/" + row.name);
        EXPECT_TRUE(files[0].archive.empty()) << row.name << " stays loose so that a user's file can replace it";
        EXPECT_FALSE(files[0].sample.has_value()) << row.name;
        // Ties the rows to the table of uses: the pixel tests below walk uses(), so a picture
        // missing from it would escape them unseen.
        if (row.folder == "art") {
            EXPECT_EQ(uses().count(row.name), 1u) << row.name << " has no use described in this test";
        }
    }
}

// The drawing code, the sprites and the gore select these by their own spellings; the file layer
// folds case, so one picture serves each group.
TEST_F(EffectArtTest, EveryTextureTheEffectsSelectIsMade) {
    // This local set of folded names hides the fixture's map of the same name for the rest of the
    // test; only the row names matter here, not the files.
    std::set<std::string> made;
    for (const SFixedName& row : effectRows()) {
        std::string folded = row.name;
        for (char& c : folded) {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values other than EOF, and a plain char may be negative.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        made.insert(folded);
    }
    // Some entries differ by case alone, such as "DUSTSTRIP1.TIF" and "duststrip1.TIF". Both fold
    // to "duststrip1.tif" and are satisfied by the one name in the set.
    const char* const wanted[] = {"flak256.TIF",     "WOODSTRIP1.TIF", "rockstrip1.tif",  "feathstrip1.tif",
                                  "METALSTRIP1.TIF", "GLASSSTRIP1.TIF", "BRICKSTRIP1.TIF", "gutstrip1.tif",
                                  "flameball.tif",   "flameball2.tif", "explosion4.tif",  "DUSTSTRIP1.TIF",
                                  "duststrip1.TIF",  "sparky.TIF",     "eyefx.TIF",       "flamestrip3.tif",
                                  "stmpfstrip1.tif", "flak4256.TIF",   "fireball.tif",    "splash.TIF",
                                  "steamstrip1.TIF", "BLAST1.TIF",     "BLASTCRACK.TIF",  "LBOLT2.TIF",
                                  "FLAMESTRIP1.TIF", "FLAMESTRIP2.TIF", "GUTSTRIP1.TIF",  "BLOOD.TIF",
                                  "BLOOD_POOL.TIF",  "CHAINLINK.TIF",  "SGLASS.RAW",      "reflect.tif",
                                  "bzzzzt.tif",      "slit.tif",       "HARPOON.TIF",     "newflash.smf",
                                  "bullet.smf",      "bullettrail.smf", "pansc_missle.smf", "tatermasher.smf",
                                  "dynamite.smf"};
    // Each name is copied into a string so that it can be folded in place without touching the
    // list.
    for (std::string name : wanted) {
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(made.count(name), 1u) << name;
    }
}

TEST_F(EffectArtTest, PicturesReadBackAs256SquareTexturesWithAlpha) {
    for (const SFixedName& row : effectRows()) {
        // Rows of other folders, such as the models, are not pictures and cannot go through the
        // image reader.
        if (row.folder != "art") {
            continue;
        }
        CImageFile image;
        ASSERT_TRUE(readPicture(row.name, image));
        EXPECT_EQ(image.width, 256) << row.name;
        EXPECT_EQ(image.height, 256) << row.name;
        EXPECT_EQ(image.bitsPerPixel, 32) << row.name;
        EXPECT_TRUE(isValidTextureImage(image)) << row.name;
    }
}

// The texture cache loads each picture as the game does; a picture it refused would stop the
// program here.
TEST_F(EffectArtTest, TheTextureCacheLoadsEveryPicture) {
    // The order counts here and at the end: the renderer is bound and marked active before the
    // cache starts, and the cache is killed before the flag is dropped and the binding reset. The
    // state is global, so it has to be put back for later tests.
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    initTextureCache(64);
    for (const SFixedName& row : effectRows()) {
        if (row.folder != "art") {
            continue;
        }
        CImageFile image;
        // Reading the picture first turns an unreadable file into an ordinary test failure with
        // the reader's message, before the texture cache is asked for it.
        ASSERT_TRUE(readPicture(row.name, image));
        // The reference starts with index 0, so a different index after selectTexture shows that
        // the cache filled it in.
        STextureRef ref = {kTextureRefTag, 0, ""};
        std::snprintf(ref.name, sizeof ref.name, "%s", row.name.c_str());
        selectTexture(&ref, 0);
        EXPECT_NE(ref.index, 0) << row.name;
    }
    killTextureCache();
    hardwareActive = 0;
    resetRendererBinding();
}

// Each frame of a strip, and each mark of an atlas, has ink where the code samples it and none
// where it does not; no two cells are alike.
TEST_F(EffectArtTest, CellsHoldInkWhereSampledAndDiffer) {
    for (const auto& [name, use] : uses()) {
        CImageFile image;
        ASSERT_TRUE(readPicture(name, image)) << name;
        // The cell size follows from the grid: 256 texels give cells of 64 x 64 for a 4 x 4 strip,
        // and of 32 x 64 for 8 columns by 4 rows.
        const int32_t cellW = image.width / use.columns;
        const int32_t cellH = image.height / use.rows;
        // Texels wholly or partly inside the sampled rectangle.
        const auto first = static_cast<int32_t>(use.fromX * static_cast<float>(cellW));
        // Starts are rounded down and ends rounded up, with the end itself excluded. A splat cell
        // of 64 texels is sampled from 2 up to but not including 62; a flame cell ends at 64 x
        // 0.84 = 53.76, rounded up to 54, so its rows 54 to 63 must be clear.
        const auto endX = static_cast<int32_t>(std::ceil(use.toX * static_cast<float>(cellW)));
        const auto top = static_cast<int32_t>(use.fromY * static_cast<float>(cellH));
        const auto endY = static_cast<int32_t>(std::ceil(use.toY * static_cast<float>(cellH)));
        std::vector<std::vector<uint32_t>> cells;
        // A sheet may leave its last cells unused, and those would fail as empty; the model skin
        // therefore gives its own count.
        const int32_t cellCount = use.cells > 0 ? use.cells : use.columns * use.rows;
        for (int32_t cell = 0; cell < cellCount; ++cell) {
            // Cells are numbered along the rows from the top left. In a 4 x 4 grid of 64-texel
            // cells, cell 6 is column 2 of row 1 and starts at 128, 64.
            const int32_t x0 = (cell % use.columns) * cellW;
            const int32_t y0 = (cell / use.columns) * cellH;
            int32_t inside = 0;
            int32_t outside = 0;
            std::vector<uint32_t> pixels;
            for (int32_t y = 0; y < cellH; ++y) {
                for (int32_t x = 0; x < cellW; ++x) {
                    const uint32_t p = image.getPixel(x0 + x, y0 + y);
                    // The whole cell is kept, sampled or not, for the comparison between cells
                    // further down.
                    pixels.push_back(p);
                    const bool sampled = x >= first && x < endX && y >= top && y < endY;
                    // An alpha of 24 or less counts as clear, so a faint fringe beyond the sampled
                    // rectangle is tolerated.
                    const bool ink = alphaOf(p) > 24;
                    (sampled ? inside : outside) += ink ? 1 : 0;
                }
            }
            // The limit is one hundredth of the cell in whole numbers: 4096 / 100 = 40, so a 64 x
            // 64 cell needs at least 41 inked texels.
            EXPECT_GT(inside, cellW * cellH / 100) << name << " cell " << cell << " is empty";
            EXPECT_EQ(outside, 0) << name << " cell " << cell << " has ink the code never samples";
            cells.push_back(std::move(pixels));
        }
        // Compares each pair of cells once, which makes 120 pairs for 16 cells. A picture with a
        // single cell has no pair and passes straight through.
        for (size_t a = 0; a < cells.size(); ++a) {
            for (size_t b = a + 1; b < cells.size(); ++b) {
                int64_t difference = 0;
                for (size_t i = 0; i < cells[a].size(); ++i) {
                    difference += colourDistance(cells[a][i], cells[b][i]);
                }
                // The division drops the remainder, so a pair needs an average of at least 3 per
                // texel, summed over the four bytes. For 4096 texels that is a total of 12288 or
                // more.
                EXPECT_GT(difference / static_cast<int64_t>(cells[a].size()), 2)
                    << name << " cells " << a << " and " << b << " look alike";
            }
        }
    }
}

// Pictures the code adds to the scene are light on black: every cell's corners add nothing, and
// no see-through texel carries colour.
TEST_F(EffectArtTest, AdditivePicturesAreLightOnBlack) {
    for (const auto& [name, use] : uses()) {
        if (!use.additive) {
            continue;
        }
        CImageFile image;
        ASSERT_TRUE(readPicture(name, image));
        const int32_t cellW = image.width / use.columns;
        const int32_t cellH = image.height / use.rows;
        for (int32_t cell = 0; cell < use.columns * use.rows; ++cell) {
            const int32_t x0 = (cell % use.columns) * cellW;
            const int32_t y0 = (cell / use.columns) * cellH;
            // The corners are the first and last texel each way; for a cell of 32 x 64 these are
            // 0,0 and 31,0 and 0,63 and 31,63.
            for (const auto& [cx, cy] : {std::pair{0, 0}, {cellW - 1, 0}, {0, cellH - 1}, {cellW - 1, cellH - 1}}) {
                EXPECT_LE(image.getPixel(x0 + cx, y0 + cy) & 0xFFFFFFu, 0x080808u)
                    << name << " cell " << cell << " corner " << cx << "," << cy;
            }
        }
        // This count covers the whole picture rather than single cells. A texel of 0x00100000 is
        // counted, having colour under zero alpha, while 0x00000000 is not.
        int32_t colouredClear = 0;
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t p = image.getPixel(x, y);
                colouredClear += alphaOf(p) == 0 && (p & 0xFFFFFFu) != 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(colouredClear, 0) << name;
    }
}

// The splat marks keep to their kinds: pale splats and prints that the blood's colour tints, dark
// bullet holes and blade cuts.
TEST_F(EffectArtTest, SplatRowsArePaleOrDarkByKind) {
    CImageFile image;
    ASSERT_TRUE(readPicture("BLOOD.TIF", image));
    for (int32_t cell = 0; cell < 16; ++cell) {
        const int32_t x0 = (cell % 4) * 64;
        const int32_t y0 = (cell / 4) * 64;
        int64_t brightness = 0;
        int64_t weight = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t p = image.getPixel(x0 + x, y0 + y);
                // The middle colour byte stands for brightness and is weighted by alpha, so clear
                // texels do not pull the mean down. A cell half clear and half opaque at 200 still
                // has a mean of 200.
                brightness += static_cast<int64_t>((p >> 8) & 0xFFu) * alphaOf(p);
                weight += alphaOf(p);
            }
        }
        // Also guards the division on the next line, since a fully clear cell has no weight.
        ASSERT_GT(weight, 0);
        const int64_t mean = brightness / weight;
        // Comes to cells 9 to 15 being dark and 0 to 8 pale. The limits of 100 and 170 leave a gap
        // between them, so a middling grey fails as either kind.
        const bool dark = cell >= 12 || (cell >= 9 && cell <= 11);
        if (dark) {
            EXPECT_LT(mean, 100) << "cell " << cell;
        } else {
            EXPECT_GT(mean, 170) << "cell " << cell;
        }
    }
}

// The game's model loader reads each model; its skin is the atlas the rows make, and the models
// are different shapes.
TEST_F(EffectArtTest, ModelsLoadThroughTheModelCacheWithTheirSkin) {
    ASSERT_EQ(bindNullRenderer(), 1);
    hardwareActive = 1;
    initTextureCache(16);
    std::set<std::pair<int32_t, int32_t>> shapes;
    for (const std::string& name : effectmodels::modelNames()) {
        C3DModel* const model = getKeyFramedModel(name.c_str());
        ASSERT_NE(model, nullptr) << name;
        // The part count is asserted before parts[0] is read.
        ASSERT_EQ(model->partCount, 1) << name;
        const CSimpleModel* const part = model->parts[0];
        EXPECT_GT(part->faceCount, 0) << name;
        // Case is ignored in this comparison, as the file layer ignores it too.
        EXPECT_STRCASEEQ(part->material.baseTexture.name, effectmodels::kSkinName) << name;
        EXPECT_NE(part->material.baseTexture.index, 0) << name << ": the skin was not cached";
        EXPECT_LT(model->boundsMax[2] - model->boundsMin[2], 4.0f) << name;
        EXPECT_GT(model->boundsMax[2] - model->boundsMin[2], 0.1f) << name;
        // A model's shape is told by its vertex and face counts. Two models with equal counts
        // would merge into one entry of the set and make it smaller than the list of names.
        shapes.insert({part->vertexCount, part->faceCount});
    }
    EXPECT_EQ(shapes.size(), effectmodels::modelNames().size()) << "every model is its own shape";
    // The models are released while the texture cache still stands, since their materials refer to
    // textures in it; then the renderer state is undone in reverse.
    releaseKeyFramedModels();
    killTextureCache();
    hardwareActive = 0;
    resetRendererBinding();
}

// Each model's texture coordinates stay inside the skin's cells: no face samples across two.
TEST(EffectModels, TextureCoordinatesStayInsideOneSkinCell) {
    for (const std::string& name : effectmodels::modelNames()) {
        const modelwriter::SModelDesc model = effectmodels::model(name);
        ASSERT_EQ(model.parts.size(), 1u) << name;
        const modelwriter::SMeshDesc& mesh = model.parts[0].mesh;
        ASSERT_EQ(mesh.frames.size(), 1u);
        for (const modelwriter::SFace& face : mesh.faces) {
            std::set<std::pair<int32_t, int32_t>> cells;
            for (const int32_t index : face) {
                // The negative case is ruled out first, because the cast to size_t on the
                // following lines would turn it into a huge index.
                ASSERT_GE(index, 0);
                ASSERT_LT(static_cast<size_t>(index), mesh.frames[0].size());
                const modelwriter::SVertexDesc& v = mesh.frames[0][static_cast<size_t>(index)];
                // Both ends are excluded: a coordinate of exactly 1 would land in a cell past the
                // last one when scaled below.
                ASSERT_GT(v.u, 0.0f);
                ASSERT_LT(v.u, 1.0f);
                ASSERT_GT(v.v, 0.0f);
                ASSERT_LT(v.v, 1.0f);
                // Scaling and cutting off the fraction gives the cell. With four cells to a side,
                // 0.24 becomes 0 and 0.26 becomes 1, so a face holding both would put two cells in
                // the set and fail.
                cells.insert({static_cast<int32_t>(v.u * effectmodels::kSkinCells),
                              static_cast<int32_t>(v.v * effectmodels::kSkinCells)});
            }
            EXPECT_EQ(cells.size(), 1u) << name;
        }
    }
    // An unknown name yields an empty description and an empty file, which callers can test for.
    EXPECT_TRUE(effectmodels::model("nothing.smf").parts.empty());
    EXPECT_TRUE(effectmodels::modelFile("nothing.smf").empty());
}

TEST(EffectArt, MakingAgainGivesTheSameBytes) {
    for (const SFixedName& row : effectRows()) {
        // Three pictures and one model are made twice as a sample of the rows.
        if (row.name != "explosion4.tif" && row.name != "BLOOD.TIF" && row.name != "SGLASS.RAW" &&
            row.name != "bullet.smf") {
            continue;
        }
        std::string error;
        const std::vector<SGeneratedFile> first = makeEffectArt(row, SGenOptions{}, error);
        const std::vector<SGeneratedFile> second = makeEffectArt(row, SGenOptions{true, false}, error);
        ASSERT_EQ(first.size(), 1u) << row.name;
        ASSERT_EQ(second.size(), 1u) << row.name;
        // The comparison is wrapped in EXPECT_TRUE so that a mismatch does not print both files'
        // bytes, as EXPECT_EQ would.
        EXPECT_TRUE(first[0].bytes == second[0].bytes) << row.name;
    }
}

TEST(EffectArt, AnUnknownRecipeOrModelIsAnErrorWithNoFiles) {
    std::string error;
    // A row built by hand with a recipe that the maker does not know. The error has to name the
    // row's file, so that a bad entry can be found.
    SFixedName row{"art", "mystery.tif", "", "core/effects/fire.cpp: CFire::cacheTextures", EDataFamily::effectArt, "nope"};
    EXPECT_TRUE(makeEffectArt(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("mystery.tif"), std::string::npos) << error;
    // The text is cleared so that the second check sees just the message of the second call.
    error.clear();
    row.folder = "models";
    row.name = "mystery.smf";
    EXPECT_TRUE(makeEffectArt(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("mystery.smf"), std::string::npos) << error;
}

// The loader named by each row is a function of our sources.
TEST(EffectArt, EachRowNamesTheFunctionThatLoadsIt) {
    for (const SFixedName& row : effectRows()) {
        // A loader is written as a source path, a colon with a space, and a function. The space
        // matters: "core/effects/fire.cpp: CFire::cacheTextures" splits after "fire.cpp", as the
        // double colon is not followed by one.
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.loader;
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + row.loader.substr(0, colon));
        ASSERT_FALSE(source.empty()) << row.loader;
        std::string function = row.loader.substr(colon + 2);
        // The name is searched for together with its opening bracket, so a longer name that merely
        // begins the same does not match.
        EXPECT_NE(source.find(function + "("), std::string::npos) << row.loader;
    }
}

// ImageMagick reads what we write too, when it is installed.
TEST_F(EffectArtTest, ImageMagickReadsThePictures) {
    // The shell's "command -v" exits with a status other than 0 when the program is not found; the
    // test is then skipped instead of failing.
    if (std::system("command -v identify > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    }
    for (const char* name : {"explosion4.tif", "BLOOD.TIF", "FLAMESTRIP1.TIF"}) {
        // The format prints no line break, so the output can be compared exactly. It goes to
        // "identify.txt" in the current directory, which SetUp has made the game folder, and is
        // overwritten for each picture.
        const std::string command = "identify -format '%w %h' '" + folder->file(std::string("art/") + name) +
                                    "' > identify.txt 2> /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_EQ(readFile("identify.txt"), "256 256") << name;
    }
}

}  // namespace
