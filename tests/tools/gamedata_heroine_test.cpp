// The heroine's rows of the game data: her skeleton, model, hair and skin made by the maker,
// written into a game folder and read back by the engine's own loaders.
#include "tests/core/anim/RigFixture.h"
#include "TestFolder.h"
#include "core/anim/skeleton.h"
#include "engine/CImageFile.h"
#include "engine/texture.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/heroineData.h"
#include "tools/heroine/heroinebody.h"
#include "tools/heroine/heroinegame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps the order of fixedNames(); the first test below compares the paths as an ordered list and
// so depends on it.
std::vector<SFixedName> heroineRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::heroine) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Each row's files, made once for every test here.
const std::map<std::string, std::vector<SGeneratedFile>>& madeRows() {
    // The lambda runs on the first call, and later calls share its result. A row that fails is
    // noted in whichever test called first, but keeps its key with an empty list, so looking up
    // its name still works.
    static const std::map<std::string, std::vector<SGeneratedFile>> made = [] {
        std::map<std::string, std::vector<SGeneratedFile>> out;
        for (const SFixedName& row : heroineRows()) {
            std::string error;
            out[row.name] = makeFixedName(row, SGenOptions{}, error);
            EXPECT_FALSE(out[row.name].empty()) << row.name << ": " << error;
        }
        return out;
    }();
    return made;
}

// The mean difference of the colour channels of two cells of the skin.
float cellDifference(const CCanvas& skin, const heroinegame::ESkinCell a, const heroinegame::ESkinCell b) {
    // Walks both cells in step from their own origins, comparing texels at the same offset.
    const std::array<int32_t, 2> originA = heroinegame::skinCellOrigin(a);
    const std::array<int32_t, 2> originB = heroinegame::skinCellOrigin(b);
    double total = 0.0;
    for (int32_t y = 0; y < heroinegame::kSkinCellSize; ++y) {
        for (int32_t x = 0; x < heroinegame::kSkinCellSize; ++x) {
            const uint32_t pa = skin.pixel(originA[0] + x, originA[1] + y);
            const uint32_t pb = skin.pixel(originB[0] + x, originB[1] + y);
            // The shifts cover the three colour bytes and leave out alpha.
            for (const int32_t shift : {0, 8, 16}) {
                total += std::abs(static_cast<int32_t>((pa >> shift) & 0xFF) - static_cast<int32_t>((pb >> shift) & 0xFF));
            }
        }
    }
    // Dividing by three channels times the texels of a cell gives a mean from 0 to 255: cells that
    // differ by 30 in each channel give 30.
    return static_cast<float>(total / (3.0 * heroinegame::kSkinCellSize * heroinegame::kSkinCellSize));
}

// The skin cells a part's packet samples.
std::vector<std::array<int32_t, 2>> cellsOfPart(const deformablewriter::SDeformableDesc& model, const std::string& part) {
    std::vector<std::array<int32_t, 2>> cells;
    for (const deformablewriter::SBonePacketDesc& packet : model.packets) {
        // A packet names its part by index into the model's list, and several packets may belong
        // to one part.
        if (model.parts.at(static_cast<size_t>(packet.part)).name != part) {
            continue;
        }
        const std::string& bytes = packet.packet.vertexBytes;
        // Vertices are read in steps of 128 bytes, and an incomplete one at the end is ignored:
        // 300 bytes give the vertices at 0 and 128. The result has one entry for each vertex,
        // repeats included.
        for (size_t at = 0; at + 128 <= bytes.size(); at += 128) {
            float u;
            float v;
            // The coordinates lie at bytes 96 and 100 of a vertex. They are copied out because the
            // bytes of a string need not be aligned for a float.
            std::memcpy(&u, bytes.data() + at + 96, 4);
            std::memcpy(&v, bytes.data() + at + 100, 4);
            const float size = static_cast<float>(heroinegame::kSkinSize);
            // Dividing and multiplying whole numbers snaps a texel to its cell's origin. With a
            // skin of 256 and cells of 64, a u of 0.30 would be texel 76, then cell 1, then origin
            // 64.
            cells.push_back({static_cast<int32_t>(u * size) / heroinegame::kSkinCellSize * heroinegame::kSkinCellSize,
                             static_cast<int32_t>(v * size) / heroinegame::kSkinCellSize * heroinegame::kSkinCellSize});
        }
    }
    return cells;
}

}  // namespace

TEST(GameDataHeroine, HerFourFilesAreRowsMadeTheSameEveryTime) {
    std::vector<std::string> paths;
    for (const SFixedName& row : heroineRows()) {
        paths.push_back(rowPath(row));
        const auto& made = madeRows().at(row.name);
        ASSERT_EQ(made.size(), 1u) << row.name;
        EXPECT_EQ(made[0].path, rowPath(row));
        EXPECT_TRUE(made[0].archive.empty()) << row.name;
        std::string error;
        // Made afresh rather than taken from madeRows(), so two separate runs of the maker are
        // compared.
        const std::vector<SGeneratedFile> again = makeFixedName(row, SGenOptions{}, error);
        ASSERT_EQ(again.size(), 1u) << row.name << ": " << error;
        EXPECT_TRUE(again[0].bytes == made[0].bytes) << row.name << " changes between runs";
    }
    // The whole list is compared, so an extra row, a lost one or a changed order fails here.
    EXPECT_EQ(paths, (std::vector<std::string>{"data/kessa.skb", "models/kessa.bfm", "models/kessa.jug",
                                                std::string("art/") + heroinegame::kSkinTexture}));
}

TEST(GameDataHeroine, SkinReadsBackAsATextureOfTheSizeHerModelMapsOnto) {
    TestFolder folder;
    // Declared after the folder and therefore destroyed before it, so the test has left the
    // directory by the time the folder is removed.
    const ScopedCurrentDir inFolder(folder.path());
    const SGeneratedFile& file = madeRows().at(heroinegame::kSkinTexture).at(0);
    folder.write(file.path, file.bytes);
    CImageFile image;
    image.setFileName("art", heroinegame::kSkinTexture);
    char message[256] = {};
    ASSERT_EQ(image.load(message, sizeof message), 1) << message;
    EXPECT_EQ(image.width, heroinegame::kSkinSize);
    EXPECT_EQ(image.height, heroinegame::kSkinSize);
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_TRUE(isValidTextureImage(image));
    EXPECT_TRUE(checkTextureDimensions(image.width, image.height, message, sizeof message)) << message;
    // What was drawn is what the file holds.
    const CCanvas skin = heroineSkin();
    // The skin is drawn again and compared at four spread points. Alpha is masked off, so just the
    // colours have to survive the writing and reading.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{100, 37}, std::pair{200, 150}, std::pair{250, 250}}) {
        EXPECT_EQ(image.getPixel(x, y) & 0xFFFFFFu, skin.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
    }
}

// Open eyes, closed eyes and the mouths take texels of their own, so a blink changes what shows.
TEST(GameDataHeroine, EyePartsSampleTheirOwnCellsWhichDiffer) {
    const deformablewriter::SDeformableDesc model = heroinegame::gameHeroModel(heroinegame::gameHeroSkeleton());
    // Left and right eyes share one cell; the open and closed versions are separate parts with
    // cells of their own.
    const std::pair<const char*, heroinegame::ESkinCell> parts[] = {
        {"eye_LEFT", heroinegame::ESkinCell::eyeOpen},        {"eye_RIGHT", heroinegame::ESkinCell::eyeOpen},
        {"evileye_LEFT", heroinegame::ESkinCell::eyeClosed},  {"evileye_RIGHT", heroinegame::ESkinCell::eyeClosed},
        {"mouth", heroinegame::ESkinCell::mouth},             {"mouth_evil", heroinegame::ESkinCell::mouthEvil},
    };
    for (const auto& [part, cell] : parts) {
        const std::vector<std::array<int32_t, 2>> cells = cellsOfPart(model, part);
        // A part name missing from the model gives an empty list, which would otherwise pass the
        // loop below with nothing checked.
        ASSERT_FALSE(cells.empty()) << part;
        for (const auto& c : cells) {
            // Holds for every vertex of the part, so no corner may stray into a neighbouring cell.
            EXPECT_EQ(c, heroinegame::skinCellOrigin(cell)) << part;
        }
    }
    const CCanvas skin = heroineSkin();
    using heroinegame::ESkinCell;
    // The limit of 30 is on the 0 to 255 scale of cellDifference, so the cells must differ broadly
    // and not just in a few texels.
    EXPECT_GT(cellDifference(skin, ESkinCell::eyeOpen, ESkinCell::eyeClosed), 30.0f);
    EXPECT_GT(cellDifference(skin, ESkinCell::eyeOpen, ESkinCell::face), 30.0f);
    EXPECT_GT(cellDifference(skin, ESkinCell::mouth, ESkinCell::mouthEvil), 30.0f);
    EXPECT_GT(cellDifference(skin, ESkinCell::coat, ESkinCell::skin), 30.0f);
}

// The rows alone make a folder the engine loads her from: the model finds its skeleton in "data"
// and its skin in "art".
class GameDataHeroineFolder : public RigFixture {};

TEST_F(GameDataHeroineFolder, ModelLoadsWithItsSkeletonAndSkinFromTheRows) {
    // All the files are written before the model is asked for, because loading it also brings in
    // the skeleton and the skin.
    for (const auto& [name, files] : madeRows()) {
        for (const SGeneratedFile& file : files) {
            folder.write(file.path, file.bytes);
        }
    }
    // The model is asked for as "kessa.dfm", although the rows write no file of that name; the
    // loader has to find her from the files they do write.
    CDeformableModel* const model = getDeformableModel("kessa.dfm");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->skeleton, nullptr);
    // The count is compared with the maker's own list of bones, so a bone lost in writing or
    // reading shows up.
    EXPECT_EQ(model->skeleton->boneCount, static_cast<int32_t>(heroinegame::heroBones().size()));
    EXPECT_TRUE(isTextureCached(&model->material.baseTexture));
}
