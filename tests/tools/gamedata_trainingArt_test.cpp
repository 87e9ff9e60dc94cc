// The training level's pictures, sky, models and props.
#include "EventMission.h"
#include "MadeRows.h"
#include "TestFolder.h"
#include "TestRenderers.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/anim/dmodel.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/props/breakable.h"
#include "core/props/door.h"
#include "core/props/healthItem.h"
#include "core/props/lever.h"
#include "core/world/portal.h"
#include "engine/C3DModel.h"
#include "engine/CImageFile.h"
#include "engine/CSimpleModel.h"
#include "engine/texture.h"
#include "tools/gamedata/gameData.h"
#include "tools/gamedata/trainingArtModels.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/level/levelwriter.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/sensorwriter.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Filters the fixed name table by family and keeps the table's order. The tests here walk this
// list instead of naming files, so a row added to the family is picked up by them without further
// edits.
std::vector<SFixedName> trainingArtRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::trainingArt) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The folder must match exactly while the file name ignores letter case, since models may spell a
// picture's name in other capitals. The same name under another folder does not count as a match.
bool isRow(const std::string& folder, const std::string& name) {
    for (const SFixedName& row : trainingArtRows()) {
        if (row.folder == folder && strcasecmp(row.name.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Faces count from 0 to 4, so face 3 gives the sky base followed by "3.tif". The order is that of
// kSkyCorners, with face 4 overhead.
std::string skyName(const int32_t face) {
    return std::string(trainingart::kSkyBase) + std::to_string(face) + ".tif";
}

// Shifts of 16, 8 and 0 pick red, green and blue. The mask drops the bits above the byte wanted:
// 0x00FF8000 gives 255, 128 and 0.
int32_t channel(const uint32_t p, const int32_t shift) {
    return static_cast<int32_t>((p >> shift) & 0xFFu);
}

// Summed red, green and blue difference of two pixels.
int32_t colourDistance(const uint32_t a, const uint32_t b) {
    // Only the three colour bytes count, so two pixels that differ just in their top byte are at
    // distance 0. The result runs from 0 for equal colours to 765 for black against white.
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

// Every row made once into one game folder, shared by the tests of this file.
class TrainingArtTest : public ::testing::Test {
protected:
    // The folder has to exist before the rows are made into it. TrainingPropsTest inherits this
    // function, so googletest runs it again for that suite and each of the two suites works in a
    // folder of its own.
    static void SetUpTestSuite() {
        folder = new TestFolder();
        SMadeRows rows = makeRowsInto(*folder, trainingArtRows(), SGenOptions{true, false});
        made = new std::map<std::string, std::vector<SGeneratedFile>>(std::move(rows.files));
        errors = new std::map<std::string, std::string>(std::move(rows.errors));
    }
    static void TearDownTestSuite() {
        delete made;
        made = nullptr;
        delete errors;
        errors = nullptr;
        delete folder;
        folder = nullptr;
    }
    // The order matters: file names are looked up relative to the current directory, so the folder
    // is entered first, and the renderer is bound before the texture cache starts. Every test
    // begins with a freshly started cache.
    void SetUp() override {
        current = std::make_unique<ScopedCurrentDir>(folder->path());
        ASSERT_EQ(bindNullRenderer(), 1);
        hardwareActive = 1;
        initTextureCache(64);
    }
    // Undoes SetUp from the inside out: models go before the texture cache their materials index
    // into, and the folder is left last, before the suite deletes it.
    void TearDown() override {
        releaseKeyFramedModels();
        killTextureCache();
        hardwareActive = 0;
        resetRendererBinding();
        current.reset();
    }

    // The picture read back through the engine's image reader from the game folder.
    static bool readPicture(const std::string& name, CImageFile& image) {
        // Relies on the current directory being the game folder. A failed load is recorded as a
        // failure that does not stop the test, so callers wrap the call in ASSERT_TRUE before
        // touching the pixels.
        image.setFileName("art", name.c_str());
        char message[256] = {};
        const bool loaded = image.load(message, sizeof message) == 1;
        EXPECT_TRUE(loaded) << name << ": " << message;
        return loaded;
    }

    static TestFolder* folder;
    // Files made and error texts are both keyed by row name. The suite's set-up creates these
    // objects and its tear-down deletes them, so they are null outside a running suite.
    static std::map<std::string, std::vector<SGeneratedFile>>* made;
    static std::map<std::string, std::string>* errors;
    std::unique_ptr<ScopedCurrentDir> current;
};

TestFolder* TrainingArtTest::folder = nullptr;
std::map<std::string, std::vector<SGeneratedFile>>* TrainingArtTest::made = nullptr;
std::map<std::string, std::string>* TrainingArtTest::errors = nullptr;

TEST_F(TrainingArtTest, EveryRowIsMadeAsOneLooseFileInItsFolder) {
    const std::vector<SFixedName> rows = trainingArtRows();
    // Five surfaces, five sky faces, five skins, five models.
    EXPECT_EQ(rows.size(), 20u);
    for (const SFixedName& row : rows) {
        // Indexing the map adds an empty list for a row that has no entry, so such a row fails the
        // size check below, with its error text, instead of throwing.
        const std::vector<SGeneratedFile>& files = (*made)[row.name];
        ASSERT_EQ(files.size(), 1u) << row.name << ": " << (*errors)[row.name];
        EXPECT_EQ(files[0].path, row.folder + "/" + row.name);
        EXPECT_TRUE(files[0].archive.empty()) << row.name;
    }
    // The count above would still hold if one sky face were replaced by another picture, so the
    // five names are looked up one by one.
    for (int32_t face = 0; face < trainingart::kSkyPictureCount; ++face) {
        EXPECT_TRUE(isRow("art", skyName(face))) << skyName(face) << ": the script's sky base needs all five";
    }
}

// The texture cache takes each picture as a 32-bit square of 64 or 128 texels.
TEST_F(TrainingArtTest, PicturesLoadThroughTheTextureCache) {
    for (const SFixedName& row : trainingArtRows()) {
        if (row.folder != "art") {
            continue;
        }
        // The name starts zeroed and snprintf always ends it with a zero, cutting a longer name to
        // the size of the field.
        STextureRef ref = {kTextureRefTag, 0, {}};
        std::snprintf(ref.name, sizeof ref.name, "%s", row.name.c_str());
        // The picture must be selected before the lookup, because the cache was started anew for
        // this test. An index of 0 is treated as not found, hence the check for more than 0.
        selectTexture(&ref, 0);
        const int32_t index = findTextureEntry(&ref);
        ASSERT_GT(index, 0) << row.name;
        const STextureEntry* const entry = getTextureEntry(index);
        EXPECT_EQ(entry->width, entry->height) << row.name;
        EXPECT_TRUE(entry->width == 64 || entry->width == 128) << row.name << " is " << entry->width;
        EXPECT_EQ(entry->type, 3) << row.name;
        EXPECT_EQ(entry->flags & 4u, 4u) << row.name << " is opaque everywhere";
    }
}

// A surface laid side by side with itself shows no seam: the step from its last column to its
// first (and last row to first) is no larger than the largest step inside it.
TEST_F(TrainingArtTest, LevelSurfacesTileWithoutSeams) {
    for (const char* const name : {trainingart::kFloorTexture, trainingart::kWallTexture, trainingart::kCeilingTexture,
                                   trainingart::kWoodTexture, trainingart::kBasinTexture}) {
        CImageFile image;
        ASSERT_TRUE(readPicture(name, image));
        const int32_t w = image.width;
        const int32_t h = image.height;
        // The summed colour step between neighbouring columns (or rows), the last to the first.
        const auto columnStep = [&](const int32_t x0, const int32_t x1) {
            int64_t sum = 0;
            for (int32_t y = 0; y < h; ++y) {
                sum += colourDistance(image.getPixel(x0, y), image.getPixel(x1, y));
            }
            return sum;
        };
        const auto rowStep = [&](const int32_t y0, const int32_t y1) {
            int64_t sum = 0;
            for (int32_t x = 0; x < w; ++x) {
                sum += colourDistance(image.getPixel(x, y0), image.getPixel(x, y1));
            }
            return sum;
        };
        int64_t largestX = 0;
        // Stops one short of the width, leaving the wrap from last to first out of the maximum it
        // is later held against. With inner steps of 5, 9 and 7 in a picture four columns wide,
        // the step from column 3 back to column 0 may be at most 9.
        for (int32_t x = 0; x + 1 < w; ++x) {
            largestX = std::max(largestX, columnStep(x, x + 1));
        }
        int64_t largestY = 0;
        for (int32_t y = 0; y + 1 < h; ++y) {
            largestY = std::max(largestY, rowStep(y, y + 1));
        }
        // A single flat colour would pass the seam checks with 0 against 0, so some change between
        // columns is demanded first.
        EXPECT_GT(largestX, 0) << name << " is not a flat colour";
        EXPECT_LE(columnStep(w - 1, 0), largestX) << name << ": seam between its right and left edges";
        EXPECT_LE(rowStep(h - 1, 0), largestY) << name << ": seam between its bottom and top edges";
    }
}

// The sky box's quads, as the sky is drawn: each face's corners in vertex order, taking the
// texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
constexpr std::array<std::array<std::array<int32_t, 3>, 4>, 5> kSkyCorners = {{
    {{{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}},
    {{{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}},
    {{{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}},
    {{{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}},
    {{{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}},
}};
// Indexed by the same corner number as kSkyCorners. On the four side faces corners 0 and 1 are the
// top of the box, so v grows downward, as the picture's rows do.
constexpr float kCornerUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Takes the nearest texel without blending. The clamp is needed at the far edge: u = 1 on a
// picture 128 wide gives column 128, which is brought back to 127, while u = 0.5 gives 64.
uint32_t sampleAt(const CImageFile& image, const float u, const float v) {
    const int32_t x = std::clamp(static_cast<int32_t>(u * static_cast<float>(image.width)), 0, image.width - 1);
    const int32_t y = std::clamp(static_cast<int32_t>(v * static_cast<float>(image.height)), 0, image.height - 1);
    return image.getPixel(x, y);
}

// Wherever two faces of the sky box meet, the two pictures show the same colour along the edge.
TEST_F(TrainingArtTest, SkyFacesJoinAlongEveryEdge) {
    std::array<CImageFile, 5> faces;
    for (int32_t face = 0; face < 5; ++face) {
        ASSERT_TRUE(readPicture(skyName(face), faces[static_cast<size_t>(face)]));
    }
    int32_t edges = 0;
    for (int32_t a = 0; a < 5; ++a) {
        for (int32_t b = a + 1; b < 5; ++b) {
            // The corners the two quads share, with their index in each.
            std::vector<std::pair<int32_t, int32_t>> shared;
            for (int32_t i = 0; i < 4; ++i) {
                for (int32_t j = 0; j < 4; ++j) {
                    // Corners are matched by their position on the cube, and the pair keeps the
                    // index each face uses for it. Faces 0 and 1 share (1, 1, 1) as corners 1 and
                    // 0, and (1, -1, 1) as corners 2 and 3, so the right edge of picture 0 is held
                    // against the left edge of picture 1.
                    if (kSkyCorners[a][i] == kSkyCorners[b][j]) {
                        shared.emplace_back(i, j);
                    }
                }
            }
            // Neighbouring faces share exactly two corners and opposite ones share none. Of the
            // ten pairs, 0 with 2 and 1 with 3 drop out here, which leaves the eight edges counted
            // at the end.
            if (shared.size() != 2) {
                continue;
            }
            ++edges;
            double difference = 0.0;
            constexpr int32_t kSamples = 32;
            for (int32_t s = 0; s < kSamples; ++s) {
                // Samples sit in the middle of 32 equal steps, from 0.015625 to 0.984375, so none
                // falls exactly on a corner where a third face joins.
                const float t = (static_cast<float>(s) + 0.5f) / kSamples;
                // Walks from the first shared corner to the second. Both faces use the same t and
                // the same corner order, so the two coordinates name one point of the box even
                // where the pictures run in different directions.
                const auto uvOn = [&](const int32_t first, const int32_t second, float uv[2]) {
                    for (int32_t k = 0; k < 2; ++k) {
                        uv[k] = kCornerUv[first][k] + (kCornerUv[second][k] - kCornerUv[first][k]) * t;
                    }
                };
                float ua[2];
                float ub[2];
                uvOn(shared[0].first, shared[1].first, ua);
                uvOn(shared[0].second, shared[1].second, ub);
                difference += colourDistance(sampleAt(faces[static_cast<size_t>(a)], ua[0], ua[1]),
                                             sampleAt(faces[static_cast<size_t>(b)], ub[0], ub[1]));
            }
            // The samples come from the outermost texels on either side of the edge, which are
            // neighbours and not the same texel, so a small mean difference is allowed: under 12
            // of a possible 765.
            EXPECT_LT(difference / kSamples, 12.0) << "sky faces " << a << " and " << b << " do not join";
        }
    }
    EXPECT_EQ(edges, 8) << "four sides round the horizon and four along the top";
    // Overhead is sky blue; the lowest rows of the sides are the haze below the horizon.
    const uint32_t zenith = faces[4].getPixel(64, 64);
    // These coordinates count on sky pictures 128 texels on a side: (64, 64) is the middle of the
    // top face and row 127 is the last row of a side face.
    const uint32_t below = faces[0].getPixel(64, 127);
    // The margin of 40 between blue and red keeps a grey or white sky from passing.
    EXPECT_GT(channel(zenith, 0), channel(zenith, 16) + 40);
    EXPECT_LT(channel(below, 0) + channel(below, 8) + channel(below, 16),
              channel(zenith, 0) + channel(zenith, 8) + channel(zenith, 16));
}

// The game's model loader reads each model, and every picture a part names is a row.
TEST_F(TrainingArtTest, ModelsLoadAndNameOnlyRowsForTheirPictures) {
    for (const std::string& name : trainingmodels::modelNames()) {
        EXPECT_TRUE(isRow("models", name)) << name;
        // The loaded model belongs to the engine's store and is released in TearDown, so the test
        // must not free it.
        C3DModel* const model = getKeyFramedModel(name.c_str());
        ASSERT_NE(model, nullptr) << name;
        ASSERT_GT(model->partCount, 0) << name;
        for (int32_t p = 0; p < model->partCount; ++p) {
            const CSimpleModel* const part = model->parts[p];
            EXPECT_GT(part->faceCount, 0) << name << " part " << model->partNames[p];
            EXPECT_EQ(part->isCollision, 0) << name;
            EXPECT_TRUE(isRow("art", part->material.baseTexture.name))
                << name << " names " << part->material.baseTexture.name;
            // The same rule as in the cache test: index 0 means the part has no cached picture,
            // even if its name is a row.
            EXPECT_GT(part->material.baseTexture.index, 0) << name << ": its picture was not cached";
        }
    }
}

// The triangles are wound as the engine's boxes are: each one faces the way its normals point.
TEST(TrainingModels, EveryTriangleFacesItsNormals) {
    for (const std::string& name : trainingmodels::modelNames()) {
        // Works on the description the writer starts from, so it needs neither a game folder nor a
        // renderer.
        const modelwriter::SModelDesc desc = trainingmodels::model(name);
        ASSERT_FALSE(desc.parts.empty()) << name;
        for (const modelwriter::SPartDesc& part : desc.parts) {
            // Each keyframe is checked, because moving vertices could turn a triangle over in a
            // later frame while the first stays right.
            for (const std::vector<modelwriter::SVertexDesc>& frame : part.mesh.frames) {
                for (const modelwriter::SFace& face : part.mesh.faces) {
                    const modelwriter::SVertexDesc& a = frame[static_cast<size_t>(face[0])];
                    const modelwriter::SVertexDesc& b = frame[static_cast<size_t>(face[1])];
                    const modelwriter::SVertexDesc& c = frame[static_cast<size_t>(face[2])];
                    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                    const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
                    // Cross product of the two edges from a. For corners (0, 0, 0), (1, 0, 0) and
                    // (0, 1, 0) it is (0, 0, 1); with all three normals at (0, 0, 1) the sum below
                    // is 3, and swapping b and c makes it -3. A triangle with no area gives 0 and
                    // fails too.
                    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                        e1[0] * e2[1] - e1[1] * e2[0]};
                    const float facing = n[0] * (a.nx + b.nx + c.nx) + n[1] * (a.ny + b.ny + c.ny) +
                                         n[2] * (a.nz + b.nz + c.nz);
                    EXPECT_GT(facing, 0.0f) << name << " part " << part.name;
                }
            }
        }
    }
    // An unknown name must come back as an empty description and an empty file, which callers can
    // test for.
    EXPECT_TRUE(trainingmodels::model("nothing.smf").parts.empty());
    EXPECT_TRUE(trainingmodels::modelFile("nothing.smf").empty());
}

// The lever's handle swings from leaning toward -z to leaning toward +z over its keyframes while
// the post stays put.
TEST_F(TrainingArtTest, TheLeverHandleMovesBetweenItsKeyframes) {
    C3DModel* const model = getKeyFramedModel(trainingart::kLeverModel);
    CSimpleModel* const mesh = model->parts[0];
    // A param of 0 draws frame 0 and a param of 1 the last frame, so a model with a single frame
    // could show no movement.
    ASSERT_GE(mesh->frameCount, 2) << "the lever draws frame (n - 1) x param";
    EXPECT_EQ(mesh->frameCount, trainingart::kLeverFrames);
    const SVertex* const off = mesh->getVertexList(0);
    const SVertex* const on = mesh->getVertexList(mesh->frameCount - 1);
    int32_t moved = 0;
    int32_t still = 0;
    int32_t offTop = 0;
    int32_t onTop = 0;
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        // Vertex i is the same point of the mesh in every frame. The comparison with zero is exact
        // on purpose: the post's vertices have to be identical in both frames, not merely close.
        const float d = std::hypot(on[i].x - off[i].x, on[i].y - off[i].y, on[i].z - off[i].z);
        if (d > 0.0f) {
            ++moved;
        } else {
            ++still;
        }
        // Keeps the index of the highest vertex in each frame, the first one on a tie. That is
        // taken as the tip of the handle, and its z tells which way the handle leans.
        offTop = off[i].y > off[offTop].y ? i : offTop;
        onTop = on[i].y > on[onTop].y ? i : onTop;
    }
    EXPECT_GT(moved, 0) << "the handle moves";
    EXPECT_GT(still, 0) << "the post stays";
    EXPECT_LT(off[offTop].z, -1.0f) << "off leans toward -z";
    EXPECT_GT(on[onTop].z, 1.0f) << "on leans toward +z";
    EXPECT_FLOAT_EQ(model->boundsMin[1], 0.0f) << "it stands on its origin";
}

// The crate is kCrateSize on every side, standing on its origin; the door runs from its hinge at
// the origin across the opening; the pistol's muzzle is the front of its box.
TEST_F(TrainingArtTest, PropsHaveTheSizesTheLevelIsPlannedFor) {
    const C3DModel* const crate = getKeyFramedModel(trainingart::kCrateModel);
    for (int32_t axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(crate->boundsMax[axis] - crate->boundsMin[axis], trainingart::kCrateSize) << axis;
    }
    EXPECT_FLOAT_EQ(crate->boundsMin[1], 0.0f);
    // Least and greatest x adding up to 0 means the crate is centred on its origin from side to
    // side.
    EXPECT_FLOAT_EQ(crate->boundsMin[0] + crate->boundsMax[0], 0.0f);

    const C3DModel* const door = getKeyFramedModel(trainingart::kDoorModel);
    // The door turns about its origin, so the leaf has to begin at x = 0; a centred leaf would
    // swing about its middle.
    EXPECT_FLOAT_EQ(door->boundsMin[0], 0.0f) << "the hinge edge is at the origin";
    EXPECT_FLOAT_EQ(door->boundsMax[0], trainingart::kDoorWidth);
    EXPECT_FLOAT_EQ(door->boundsMin[1], 0.0f);
    EXPECT_FLOAT_EQ(door->boundsMax[1], trainingart::kDoorHeight);
    EXPECT_LT(door->boundsMax[2] - door->boundsMin[2], 1.0f) << "a thin leaf";

    const C3DModel* const flask = getKeyFramedModel(trainingart::kHealthModel);
    EXPECT_FLOAT_EQ(flask->boundsMin[1], 0.0f);
    EXPECT_LT(flask->boundsMax[1], 2.0f) << "a small item";

    const C3DModel* const gun = getKeyFramedModel(trainingart::kGunModel);
    EXPECT_NEAR(gun->boundsMax[2], 0.83f, 1e-4f) << "the Mauz fires from (0, 0.2, 0.83)";
    EXPECT_LT(gun->boundsMin[1], 0.0f) << "the grip hangs below the barrel";
    // The grip's depth must lie within 0.05 below the rest height. With the origin raised by that
    // height, the lowest point ends up between 0 and 0.05 above the floor.
    EXPECT_LE(-gun->boundsMin[1], trainingart::kGunRestHeight) << "laid out at its rest height it clears the floor";
    EXPECT_GT(-gun->boundsMin[1], trainingart::kGunRestHeight - 0.05f) << "and does not float above it";
}

// The props of the training set up in a small mission on a grid level, each with its model.
class TrainingPropsTest : public TrainingArtTest {
protected:
    // The base set-up comes first because it enters the folder the level is written to. The level
    // must be on disk before it is loaded, and it is loaded before the mission that names it as
    // its set.
    void SetUp() override {
        TrainingArtTest::SetUp();
        levelwriter::SGridOptions grid;
        grid.rooms = 1;
        folder->write("models/grid.bst", levelwriter::levelBinary(levelwriter::generateGridLevel(grid)));
        gPortalSet.load("grid");
        loadMissionText(missionText());
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            // The heroine's setup is left out, as only the props are examined here.
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    // The actors point at loaded models, so the mission is freed before the base class releases
    // them. The hero pointer and count are cleared so that the next test does not see a freed
    // actor.
    void TearDown() override {
        freeEventMission();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gPortalSet.free();
        TrainingArtTest::TearDown();
    }

    // Starts a block with the properties common to all actors. Callers add those of the derived
    // classes afterwards, from the base class outward, and y stays at its default.
    static missionwriter::CBlock placed(const float x, const float z) {
        missionwriter::SBaseProps base;
        base.x = x;
        base.z = z;
        missionwriter::CBlock block;
        missionwriter::baseProps(block, kActorVersion, base);
        return block;
    }

    static std::string missionText() {
        missionwriter::SMission mission;
        mission.rootName = "props";
        mission.sets = {"grid"};
        // The class list is taken from the running registry, so the versions in the mission's
        // header agree with the classes that will read it.
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
        }
        missionwriter::CBlock heroine = placed(4.0f, 4.0f);
        missionwriter::characterProps(heroine, CCharacter::actorType.currentVersion, {});
        missionwriter::heroProps(heroine, "\"stand\",0", {}, 0);
        heroine.intValue(kHeroHeroine, "heroType");
        missionwriter::addActor(mission, "TestHeroine", "kessa", heroine);

        missionwriter::CBlock crate = placed(10.0f, 10.0f);
        missionwriter::SBreakableProps crateProps;
        crateProps.modelName = trainingart::kCrateModel;
        crateProps.groundType = GROUND_WOOD;
        crateProps.canBreak = 1;
        crateProps.collisionFlag = 2;
        missionwriter::breakableProps(crate, CBreakable::kVersion, crateProps);
        missionwriter::addActor(mission, "CBreakable", "crate", crate);

        missionwriter::CBlock door = placed(12.0f, 20.0f);
        missionwriter::SDoorProps doorProps;
        doorProps.modelName = trainingart::kDoorModel;
        // The door's original position repeats its placed x and z, which puts the hinge at (12,
        // 20). The swing test computes its expected handle points from these numbers.
        doorProps.origPos[0] = 12.0f;
        doorProps.origPos[2] = 20.0f;
        missionwriter::doorProps(door, CDoor::kVersion, doorProps);
        missionwriter::addActor(mission, "CDoor", "gate", door);

        missionwriter::CBlock lever = placed(16.0f, 14.0f);
        missionwriter::SLeverProps leverProps;
        leverProps.modelName = trainingart::kLeverModel;
        missionwriter::leverProps(lever, CLever::kVersion, leverProps);
        missionwriter::addActor(mission, "CLever", "lever", lever);

        missionwriter::CBlock flask = placed(20.0f, 10.0f);
        missionwriter::SHealthItemProps flaskProps;
        flaskProps.modelName = trainingart::kHealthModel;
        missionwriter::healthItemProps(flask, CHealthItem::kVersion, flaskProps);
        missionwriter::addActor(mission, "CHealthItem", "flask", flask);

        // No model is named here. The pistol gets its model through its gun type, which is what
        // the last test of this fixture checks.
        missionwriter::CBlock pistol = placed(24.0f, 10.0f);
        missionwriter::weaponProps(pistol, CWeapon::actorType.currentVersion, {});
        missionwriter::gunProps(pistol, CGun::actorType.currentVersion, trainingart::kGunType, 0);
        missionwriter::addActor(mission, "CGun", "pistol", pistol);
        return missionwriter::missionText(mission);
    }

    // A missing actor is recorded as a failure but the null is still returned, so each caller must
    // assert before using the pointer.
    template <class T>
    static T* prop(const char* const name) {
        T* const actor = castActor<T>(gMission.findActor(name));
        EXPECT_NE(actor, nullptr) << name;
        return actor;
    }
};

TEST_F(TrainingPropsTest, TheCrateSortsIntoIntactDamagedAndPlanks) {
    CBreakable* const crate = prop<CBreakable>("crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->model.modelPtr, nullptr);
    // Fixes the part order the crate model has to keep: intact first, damaged second, with the
    // planks counted as pieces. An index of -1 stands for a part the model does not have.
    EXPECT_EQ(crate->intactPart, 0);
    EXPECT_EQ(crate->damagedPart, 1);
    EXPECT_EQ(crate->brokenPart, -1) << "a broken crate shows nothing: its planks fly";
    EXPECT_EQ(crate->collisionPart, -1) << "the hit test uses the box";
    EXPECT_EQ(crate->pieceCount, trainingmodels::kCratePlanks);
    EXPECT_FLOAT_EQ(crate->box.max.x - crate->box.min.x, trainingart::kCrateSize);
    EXPECT_FLOAT_EQ(crate->box.max.y - crate->box.min.y, trainingart::kCrateSize);
    EXPECT_FLOAT_EQ(crate->box.min.y, 0.0f);
}

TEST_F(TrainingPropsTest, TheDoorSwingsAboutItsHingeAndClearsTheOpening) {
    CDoor* const door = prop<CDoor>("gate");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->model.modelPtr, nullptr);
    // The handle sits 0.3 in from the free edge. With a leaf 4 wide it would be at x = 15.7 when
    // shut; a quarter turn about the hinge brings it to x = 12 and moves the 3.7 into z.
    door->setDoorState(0);
    EXPECT_NEAR(door->handlePoint.x, 12.0f + trainingart::kDoorWidth - 0.3f, 1e-3f)
        << "the handle is at the free edge";
    EXPECT_NEAR(door->handlePoint.y, 3.5f, 1e-3f);
    door->setDoorState(2);
    EXPECT_NEAR(door->handlePoint.x, 12.0f, 1e-3f) << "open, the leaf stands along the hinge side";
    // The absolute value accepts a door that opens toward either side.
    EXPECT_NEAR(std::fabs(door->handlePoint.z - 20.0f), trainingart::kDoorWidth - 0.3f, 1e-3f);
}

TEST_F(TrainingPropsTest, TheLeverHealthItemAndGunFindTheirModels) {
    // All three are fetched before the first assertion, so one run reports every prop that is
    // missing and not just the first.
    CLever* const lever = prop<CLever>("lever");
    CHealthItem* const flask = prop<CHealthItem>("flask");
    CGun* const pistol = prop<CGun>("pistol");
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(flask, nullptr);
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(lever->model.modelPtr, nullptr);
    EXPECT_GE(lever->model.modelPtr->parts[0]->frameCount, 2);
    EXPECT_GT(lever->box.max.y - lever->box.min.y, 3.0f) << "its box is the model's";
    ASSERT_NE(flask->model.modelPtr, nullptr);
    EXPECT_GT(flask->box.max.y, 0.5f);
    ASSERT_NE(pistol->model.modelPtr, nullptr);
    EXPECT_STRCASEEQ(pistol->model.modelName, trainingart::kGunModel) << "the gun type names this model";
    EXPECT_STREQ(pistol->getDisplayName(), "Mauz 9mm Pistol");
}

TEST(TrainingArt, MakingAgainGivesTheSameBytes) {
    for (const SFixedName& row : trainingArtRows()) {
        // One surface, one sky face and the lever are enough to cover the different kinds of
        // output without making every row twice.
        if (row.name != trainingart::kWallTexture && row.name != skyName(4) && row.name != trainingart::kLeverModel) {
            continue;
        }
        std::string error;
        // Both calls run in one process with equal input, so anything carried over from the first
        // call, such as a random generator's state, would show as differing bytes.
        const std::vector<SGeneratedFile> first = makeFixedName(row, SGenOptions{}, error);
        const std::vector<SGeneratedFile> second = makeFixedName(row, SGenOptions{}, error);
        ASSERT_EQ(first.size(), 1u) << row.name << ": " << error;
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0].bytes, second[0].bytes) << row.name;
    }
}

TEST(TrainingArt, AnUnknownNameIsRefusedWithItsName) {
    std::string error;
    // Two ways to be refused are tried: a model name that does not exist, and below it a row whose
    // last field is unknown. Both must return no files and name the file in the error.
    EXPECT_TRUE(makeFixedName({"models", "tr_nothing.smf", "", "", EDataFamily::trainingArt, "model"}, {}, error).empty());
    EXPECT_NE(error.find("tr_nothing.smf"), std::string::npos) << error;
    // Emptied so that the second check reads only the message of its own call.
    error.clear();
    EXPECT_TRUE(makeFixedName({"art", "tr_nothing.tif", "", "", EDataFamily::trainingArt, "nothing"}, {}, error).empty());
    EXPECT_NE(error.find("tr_nothing.tif"), std::string::npos) << error;
}

}  // namespace
