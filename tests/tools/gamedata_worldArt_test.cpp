// The world's pictures: water and aura frames, lights, rain and snow.
#include "TestFolder.h"
#include "TestPaths.h"
#include "engine/CImageFile.h"
#include "engine/texture.h"
#include "tools/gamedata/gameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The world's rows, each made on first use, written into a game folder and read back through the
// engine's image reader (the RAW one finds its palette and opacity files beside it).
struct SWorldPictures {
    // Holds the generated files. make() switches into it so that the rows' relative folders and
    // names resolve there.
    TestFolder folder;
    std::vector<SFixedName> rows;
    // The files written for each row name, kept so a test can check how many a single row
    // produced.
    std::map<std::string, std::vector<std::string>> paths;
    // Owned through pointers, so the references picture() hands out stay valid while later images
    // are added to the map.
    std::map<std::string, std::unique_ptr<CImageFile>> images;
    // The reason a row failed, by name. An entry also stops make() from trying that row again.
    std::map<std::string, std::string> failures;

    SWorldPictures() {
        for (const SFixedName& row : fixedNames()) {
            if (row.family == EDataFamily::worldArt) {
                rows.push_back(row);
            }
        }
    }

    // Returns the cached image when there is one, otherwise generates, writes and loads it. Null
    // means the name has no row, or the row failed now or earlier; only a failing row leaves a
    // reason in failures. The map keeps ownership of the image.
    const CImageFile* make(const std::string& name) {
        const auto made = images.find(name);
        if (made != images.end()) {
            return made->second.get();
        }
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const SFixedName& r) { return r.name == name; });
        if (row == rows.end() || failures.count(name) != 0) {
            return nullptr;
        }
        // The image is opened below by the row's relative folder and name, so this has to stay in
        // scope until load() has returned.
        const ScopedCurrentDir inFolder(folder.path());
        std::string error;
        const std::vector<SGeneratedFile> files = makeFixedName(*row, SGenOptions{}, error);
        // An empty list is how the generator reports failure, with the reason in error.
        if (files.empty()) {
            failures[name] = "not made: " + error;
            return nullptr;
        }
        // The whole set goes to disk before the load, since one row may need several files to be
        // readable.
        for (const SGeneratedFile& file : files) {
            folder.write(file.path, file.bytes);
            paths[name].push_back(file.path);
        }
        auto image = std::make_unique<CImageFile>();
        image->setFileName(row->folder.c_str(), row->name.c_str());
        char message[256] = {};
        // Only 1 counts as loaded. The buffer starts zeroed, so the text stays printable even if
        // the reader writes nothing into it.
        if (image->load(message, sizeof message) != 1) {
            failures[name] = std::string("not read back: ") + message;
            return nullptr;
        }
        return (images[name] = std::move(image)).get();
    }
};

// Built on the first call and shared by the tests in this process, so a picture is generated once
// whichever test asks for it first.
SWorldPictures& world() {
    static SWorldPictures pictures;
    return pictures;
}

// Gives an empty image in place of a missing one, so a failed row shows up as a wrong width and
// not as a null dereference. Callers should assert the width before they read pixels.
const CImageFile& picture(const std::string& name) {
    static const CImageFile empty;
    const CImageFile* const made = world().make(name);
    return made != nullptr ? *made : empty;
}

// Pads the frame number to two digits: "water" and 3 give water03.tif, "auraTexture" and 12 give
// auraTexture12.tif.
std::string frameName(const char* const stem, const int32_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d.tif", stem, frame);
    return name;
}

// Takes one byte of a packed pixel: 0x00102030 with shift 8 gives 0x20, which is 32. The result is
// signed so that differences can go below zero.
int32_t channelOf(const uint32_t p, const int32_t shift) {
    return static_cast<int32_t>((p >> shift) & 0xFFu);
}

// Sums the absolute differences of the three colour bytes, giving 0 to 765. The top byte is
// ignored, so pixels that differ only in opacity count as equal.
int32_t colourDistance(const uint32_t a, const uint32_t b) {
    return std::abs(channelOf(a, 16) - channelOf(b, 16)) + std::abs(channelOf(a, 8) - channelOf(b, 8)) +
           std::abs(channelOf(a, 0) - channelOf(b, 0));
}

// The strongest channel, not an average: 0x00FF0000 counts as 255. It is 0 only when the three
// colour bytes are all 0, which the dark-edge checks rely on.
uint32_t brightness(const uint32_t p) {
    return static_cast<uint32_t>(std::max({channelOf(p, 16), channelOf(p, 8), channelOf(p, 0)}));
}

// The mean colour step across each line between neighbouring columns (and rows), the last line
// being the one across the wrapped edge; a seam steps further than any line inside.
void lineSteps(const CImageFile& image, float& largestInside, float& acrossEdges) {
    // One index walks columns and rows together and the sums are divided by the height, so the
    // image has to be square.
    const int32_t w = image.width;
    const int32_t h = image.height;
    largestInside = 0.0f;
    acrossEdges = 0.0f;
    for (int32_t line = 0; line < w; ++line) {
        double across = 0.0;
        double down = 0.0;
        for (int32_t i = 0; i < h; ++i) {
            // The modulo makes the last line compare column 255 with column 0 in a 256-wide image,
            // as tiling would place them side by side.
            across += colourDistance(image.getPixel(line, i), image.getPixel((line + 1) % w, i));
            down += colourDistance(image.getPixel(i, line), image.getPixel(i, (line + 1) % h));
        }
        // Keeps the worse direction as a mean per pixel: sums of 512 across and 256 down over 256
        // pixels give 2.0.
        const float step = static_cast<float>(std::max(across, down) / h);
        if (line == w - 1) {
            acrossEdges = step;
        } else {
            largestInside = std::max(largestInside, step);
        }
    }
}

// Reads b with a's dimensions, so b must be at least as large. An empty a gives 0, because the
// divisor is never less than 1.
float meanDifference(const CImageFile& a, const CImageFile& b) {
    double sum = 0.0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            sum += colourDistance(a.getPixel(x, y), b.getPixel(x, y));
        }
    }
    return static_cast<float>(sum / std::max(a.width * a.height, 1));
}

// Frames that tile without a seam, move from each frame to the next and close their loop.
void expectTilingLoop(const char* const stem, const int32_t loopLength) {
    // Gets one entry for each step inside the loop, 15 for a loop of 16. A loop shorter than 2
    // would leave it empty, and the largest step below could not be taken.
    std::vector<float> steps;
    // Seams are checked on all 16 frames, even one outside the loop; movement is checked only
    // within loopLength.
    for (int32_t f = 0; f < 16; ++f) {
        const CImageFile& image = picture(frameName(stem, f));
        ASSERT_EQ(image.width, 256) << frameName(stem, f);
        float inside = 0.0f;
        float edges = 0.0f;
        lineSteps(image, inside, edges);
        // A flat picture has no steps at all and would pass the seam check as 0 against 0, so it
        // is ruled out first.
        EXPECT_GT(inside, 0.0f) << frameName(stem, f) << " is flat";
        EXPECT_LE(edges, inside) << frameName(stem, f) << " shows a seam when tiled";
        if (f > 0 && f < loopLength) {
            steps.push_back(meanDifference(picture(frameName(stem, f - 1)), image));
            EXPECT_GT(steps.back(), 2.0f) << frameName(stem, f) << " does not move on from the frame before";
        }
    }
    const float largest = *std::max_element(steps.begin(), steps.end());
    // The closing step may be up to half as large again as the biggest ordinary one: if that is 6,
    // up to 9 passes.
    const float closing = meanDifference(picture(frameName(stem, loopLength - 1)), picture(frameName(stem, 0)));
    EXPECT_LE(closing, largest * 1.5f) << stem << ": the last frame jumps back to the first";
}

TEST(GameDataWorldArt, EveryRowIsMadeAndReadsBackAsATexture) {
    // Without rows the loop below would pass having checked nothing.
    ASSERT_FALSE(world().rows.empty());
    for (const SFixedName& row : world().rows) {
        const CImageFile& image = picture(row.name);
        // This has to come after picture(), which makes the row and records any failure. Counting
        // first also avoids adding an empty entry through operator[] for a row that worked.
        if (world().failures.count(row.name) != 0) {
            ADD_FAILURE() << row.name << ": " << world().failures[row.name];
            continue;
        }
        EXPECT_EQ(image.width, 256) << row.name;
        EXPECT_EQ(image.height, 256) << row.name;
        EXPECT_TRUE(isValidTextureImage(image)) << row.name;
        char message[128] = {};
        EXPECT_TRUE(checkTextureDimensions(image.width, image.height, message, sizeof message)) << row.name << message;
        EXPECT_EQ(image.bitsPerPixel, row.name == "HEADLITE.RAW" ? 8 : 32) << row.name;
    }
    // Asks for the frames by name, which catches a frame with no row at all; the loop over the
    // rows can't notice that.
    for (const char* const stem : {"water", "auraTexture"}) {
        for (int32_t f = 0; f < 16; ++f) {
            EXPECT_EQ(picture(frameName(stem, f)).width, 256) << frameName(stem, f);
        }
    }
}

TEST(GameDataWorldArt, EveryLoaderIsAFunctionOfTheGame) {
    for (const SFixedName& row : world().rows) {
        // A loader reads "path: function". The space in the separator matters, because it keeps
        // the search from stopping at the "::" of a qualified name.
        const size_t colon = row.loader.find(": ");
        ASSERT_NE(colon, std::string::npos) << row.name << ": " << row.loader;
        const std::string source = readFile(std::string(VYX_SOURCE_DIR) + "/" + row.loader.substr(0, colon));
        ASSERT_FALSE(source.empty()) << row.loader;
        // The added bracket demands the complete name, so a longer function name that merely
        // starts the same way doesn't match.
        EXPECT_NE(source.find(row.loader.substr(colon + 2) + "("), std::string::npos) << row.loader;
    }
}

TEST(GameDataWorldArt, WaterFramesTileAndMoveRoundTheirLoop) {
    // The water actor shows frame (int)clock & 15.
    expectTilingLoop("water", 16);
}

TEST(GameDataWorldArt, AuraFramesTileAndMoveRoundTheFifteenFramesPlayed) {
    // Aura vision plays frames 0 to 14 over and over.
    expectTilingLoop("auraTexture", 15);
}

TEST(GameDataWorldArt, LightAddedToTheSceneIsBlackWhereTheresNone) {
    // Added light leaves the scene unchanged only where the picture is black, so any glow in a
    // corner would show the square's outline.
    for (const char* const name :
         {"moonface.tif", "VOLFOG.TIF", "RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF", "streetlite.tif", "default_light.tif"}) {
        const CImageFile& image = picture(name);
        ASSERT_EQ(image.width, 256) << name;
        const std::pair<int32_t, int32_t> corners[] = {{0, 0}, {255, 0}, {0, 255}, {255, 255}};
        for (const auto& [x, y] : corners) {
            EXPECT_EQ(image.getPixel(x, y) & 0x00FFFFFFu, 0u) << name << " at " << x << ", " << y;
        }
        uint32_t brightest = 0;
        // Samples every second pixel both ways, a quarter of the picture, which is enough to find
        // a bright area.
        for (int32_t y = 0; y < 256; y += 2) {
            for (int32_t x = 0; x < 256; x += 2) {
                brightest = std::max(brightest, brightness(image.getPixel(x, y)));
            }
        }
        EXPECT_GE(brightest, 200u) << name << " adds no light";
    }
    // A projected spot's edges stay dark all round, as the projection clamps to them.
    const CImageFile& spot = picture("default_light.tif");
    // Walks the four edges at once, so the corners are simply tested more than once.
    for (int32_t i = 0; i < 256; ++i) {
        const std::pair<int32_t, int32_t> edges[] = {{i, 0}, {i, 255}, {0, i}, {255, i}};
        for (const auto& [x, y] : edges) {
            ASSERT_EQ(brightness(spot.getPixel(x, y)), 0u) << "spot edge at " << x << ", " << y;
        }
    }
    EXPECT_GE(brightness(spot.getPixel(128, 128)), 200u);
}

TEST(GameDataWorldArt, RainDropLivesInTheHalfTheRainSamples) {
    const CImageFile& rain = picture("RAINDRP1.TIF");
    ASSERT_EQ(rain.width, 256);
    uint32_t left = 0;
    uint32_t right = 0;
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            // A reference to the maximum of the half this pixel lies in: columns 0 to 127 are
            // left, 128 to 255 right.
            uint32_t& side = x < 128 ? left : right;
            side = std::max(side, brightness(rain.getPixel(x, y)));
        }
    }
    EXPECT_GE(left, 200u);
    EXPECT_EQ(right, 0u);
    // The streak runs down the middle of its half, brightest near the bottom where the drop is.
    EXPECT_GT(brightness(rain.getPixel(64, 224)), brightness(rain.getPixel(64, 40)));
    EXPECT_GT(brightness(rain.getPixel(64, 128)), brightness(rain.getPixel(20, 128)));
}

TEST(GameDataWorldArt, SnowSheetHoldsSixteenDifferentFlakes) {
    const CImageFile& snow = picture("SNOWFLKE.TIF");
    ASSERT_EQ(snow.width, 256);
    std::vector<std::vector<int32_t>> cells;
    for (int32_t cell = 0; cell < 16; ++cell) {
        std::vector<int32_t> texels;
        int32_t lit = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                // The sheet is four cells by four, each 64 pixels square. Cell 6 is column 2, row
                // 1, so it starts at (128, 64).
                const uint32_t p = snow.getPixel(64 * (cell % 4) + x, 64 * (cell / 4) + y);
                texels.push_back(static_cast<int32_t>(brightness(p)));
                lit += brightness(p) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 40) << "cell " << cell;
        // A flake stays in its cell: the cell's border is dark.
        for (int32_t i = 0; i < 64; ++i) {
            EXPECT_LT(texels[static_cast<size_t>(i)], 16) << "cell " << cell << " top edge";
            // Texels are stored row by row, so index 63 * 64 = 4032 starts the cell's last row.
            EXPECT_LT(texels[static_cast<size_t>(63 * 64 + i)], 16) << "cell " << cell << " bottom edge";
        }
        cells.push_back(std::move(texels));
    }
    // Compares each pair of cells once, 120 pairs for 16 cells. Only texels more than 64 levels
    // apart count, so faint noise can't make two flakes pass as different.
    for (size_t a = 0; a < cells.size(); ++a) {
        for (size_t b = a + 1; b < cells.size(); ++b) {
            int32_t differing = 0;
            for (size_t i = 0; i < cells[a].size(); ++i) {
                differing += std::abs(cells[a][i] - cells[b][i]) > 64 ? 1 : 0;
            }
            EXPECT_GT(differing, 40) << "cells " << a << " and " << b;
        }
    }
}

TEST(GameDataWorldArt, BoltRunsFromTheTopEdgeToTheBottomClearOfTheSides) {
    const CImageFile& bolt = picture("LBOLT.TIF");
    ASSERT_EQ(bolt.width, 256);
    // The brightest pixel in a row, wherever it lies, so the bolt may wander sideways between
    // rows.
    const auto rowLit = [&](const int32_t y) {
        uint32_t most = 0;
        for (int32_t x = 0; x < 256; ++x) {
            most = std::max(most, brightness(bolt.getPixel(x, y)));
        }
        return most;
    };
    EXPECT_GE(rowLit(0), 200u) << "v 0 is the top";
    EXPECT_GE(rowLit(255), 200u) << "v 1 is the bottom";
    for (int32_t y = 0; y < 256; y += 16) {
        EXPECT_GE(rowLit(y), 200u) << "the bolt breaks at row " << y;
        // Neither term can be negative, so a zero sum means both side pixels are black.
        EXPECT_EQ(brightness(bolt.getPixel(0, y)) + brightness(bolt.getPixel(255, y)), 0u) << "row " << y;
    }
}

TEST(GameDataWorldArt, HeadlightRawReadsWithItsPaletteAndOpacityFiles) {
    const CImageFile& glow = picture("HEADLITE.RAW");
    ASSERT_EQ(glow.width, 256) << world().failures["HEADLITE.RAW"];
    EXPECT_EQ(glow.bitsPerPixel, 8);
    EXPECT_EQ(glow.alphaKind, CImageFile::kOpacityPlane);
    // at() would throw for a row that was never written; the width check above has already shown
    // that this one was.
    const std::vector<std::string>& files = world().paths.at("HEADLITE.RAW");
    ASSERT_EQ(files.size(), 3u);
    // 768 bytes are 256 palette entries of 3 bytes, and 65536 are 256 by 256 pixels at one byte
    // each.
    EXPECT_EQ(readFile(world().folder.file("art/HEADLITE.act")).size(), 768u);
    EXPECT_EQ(readFile(world().folder.file("art/HEADLITE.opa")).size(), 65536u);
    EXPECT_EQ(readFile(world().folder.file("art/HEADLITE.RAW")).size(), 65536u);
    // Bright and solid in the middle, fading to clear at the corners.
    EXPECT_GE(brightness(glow.getPixel(128, 128)), 240u);
    EXPECT_EQ(glow.getPixel(128, 128) >> 24, 255u);
    EXPECT_EQ(glow.getPixel(0, 0) >> 24, 0u);
    // Row 40 lies 88 pixels above the middle and row 100 only 28, so the opacity has to fall off
    // outwards.
    EXPECT_LT(glow.getPixel(128, 40) >> 24, glow.getPixel(128, 100) >> 24);
}

TEST(GameDataWorldArt, MoonIsAPaleDiscWithAMarkedFace) {
    const CImageFile& moon = picture("moonface.tif");
    ASSERT_EQ(moon.width, 256);
    int32_t disc = 0;
    uint32_t darkest = 255;
    uint32_t lightest = 0;
    // A centred window of 136 by 136 pixels. Its corners lie about 95 pixels from the middle, so
    // the disc must reach at least that far to be solid throughout.
    for (int32_t y = 60; y < 196; ++y) {
        for (int32_t x = 60; x < 196; ++x) {
            const uint32_t p = moon.getPixel(x, y);
            disc += (p >> 24) == 255u ? 1 : 0;
            darkest = std::min(darkest, brightness(p));
            lightest = std::max(lightest, brightness(p));
        }
    }
    EXPECT_EQ(disc, 136 * 136) << "the middle of the disc is solid";
    EXPECT_GT(lightest - darkest, 40u) << "seas and craters mark the face";
}

TEST(GameDataWorldArt, AnUnknownRecipeIsRefused) {
    // An unknown kind, a frame one past the last (0 to 15), a frame that isn't a number, and a
    // missing frame. The rest of the row stays the same, so only the recipe can cause the refusal.
    for (const char* const recipe : {"nothing", "water:16", "aura:x", "water:"}) {
        const SFixedName row{"art", "x.tif", "", "core/world/portal.cpp: CPortalSet::cacheTextures", EDataFamily::worldArt,
                             recipe};
        std::string error;
        EXPECT_TRUE(makeFixedName(row, SGenOptions{}, error).empty()) << recipe;
        EXPECT_FALSE(error.empty()) << recipe;
    }
}

}  // namespace
