// The menus' pictures: textures, the roster and missions, dirt sprites, the logo and overlays.
#include "tools/gamedata/menuArt.h"

#include "ImageTools.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "core/game/game.h"
#include "core/game/officerRoster.h"
#include "engine/CImageFile.h"
#include "engine/texture.h"
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Filters the shared table down to the menu pictures and keeps the table's order. The rows are
// copies, so a test can walk them while it searches the whole table again.
std::vector<SFixedName> menuRows() {
    std::vector<SFixedName> rows;
    for (const SFixedName& row : fixedNames()) {
        if (row.family == EDataFamily::menuArt) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Compares names exactly, letter case included, and ignores the folder: a test has to write
// ob_AR_targetfile.tif just as the table does. The first row of that name wins, and null means
// there is none.
const SFixedName* findRow(const std::string& name) {
    for (const SFixedName& row : fixedNames()) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

// The picture a row makes, read back through the engine's image reader.
struct SPicture {
    // The encoded file as it was generated, kept beside the decoded image so that a test can also
    // hand it to another reader.
    std::string bytes;
    // Held by pointer so that returning an SPicture or putting it in a vector moves the pointer
    // alone. It starts as an empty image, not null, so tests can dereference it even after a
    // failed make.
    std::unique_ptr<CImageFile> image = std::make_unique<CImageFile>();
};

// Makes the row's file in memory and decodes it from there, without touching the disk. A function
// that returns a value cannot use the ASSERT macros, so failures are recorded with EXPECT and the
// caller gets whatever picture there is; tests that depend on its size check that first.
SPicture makePicture(const SFixedName& row) {
    SPicture picture;
    std::string error;
    const std::vector<SGeneratedFile> files = makeFixedName(row, SGenOptions{}, error);
    EXPECT_EQ(files.size(), 1u) << row.name << ": " << error;
    // The expectation above only records the failure; without this return files[0] would be read
    // from an empty list.
    if (files.size() != 1) {
        return picture;
    }
    EXPECT_EQ(files[0].path, "art/" + row.name);
    EXPECT_TRUE(files[0].archive.empty()) << row.name << " must stay a loose file a user can replace";
    picture.bytes = files[0].bytes;
    CInStreamMemory in(picture.bytes.data(), static_cast<int32_t>(picture.bytes.size()));
    picture.image->setFileName(row.name.c_str());
    // Filled with zeros so that the failure text below prints as an empty string if the reader
    // writes nothing into it.
    char message[256] = {};
    EXPECT_EQ(picture.image->loadFrom(&in, message, sizeof message), 1) << row.name << ": " << message;
    return picture;
}

// A missing row fails the test here and gives a picture whose image is empty but present, so the
// caller's dereference stays valid.
SPicture makePicture(const std::string& name) {
    const SFixedName* const row = findRow(name);
    EXPECT_NE(row, nullptr) << name << " is not in the table";
    return row != nullptr ? makePicture(*row) : SPicture{};
}

// Alpha sits in the top byte of a pixel: 0x80FFFFFF gives 128.
int32_t alphaAt(const CImageFile& image, const int32_t x, const int32_t y) {
    return static_cast<int32_t>(image.getPixel(x, y) >> 24);
}

// The shift picks the channel: 16 for red, 8 for green and 0 for blue, so 0x00FF8040 gives 255,
// 128 and 64. Masking drops the alpha byte above red.
int32_t channel(const uint32_t colour, const int32_t shift) {
    return static_cast<int32_t>((colour >> shift) & 0xFFu);
}

// The mean of red, green and blue over a rectangle.
std::array<double, 3> meanColour(const CImageFile& image, const SMenuRect& r) {
    std::array<double, 3> sum = {0.0, 0.0, 0.0};
    int32_t count = 0;
    // The rectangle's right and bottom are exclusive: {20, 216, 120, 246} covers 100 x 30 pixels.
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t p = image.getPixel(x, y);
            sum[0] += channel(p, 16);
            sum[1] += channel(p, 8);
            sum[2] += channel(p, 0);
            ++count;
        }
    }
    for (double& s : sum) {
        // For an empty rectangle the count is 0; dividing by 1 instead leaves the mean at zero
        // rather than not-a-number.
        s /= std::max(count, 1);
    }
    return sum;
}

// Adds up the three channel differences, so the scale runs from 0 to 765: (100, 100, 100) against
// (80, 90, 100) is 30. The limits in the target list test are on this scale.
double colourDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The sprite's alpha resampled to a 12 x 12 grid, 0..1 a cell: a shape signature independent of
// the sprite's size.
std::vector<double> alphaSignature(const CImageFile& image, const SMenuRect& r) {
    constexpr int32_t kGrid = 12;
    std::vector<double> grid(kGrid * kGrid, 0.0);
    std::vector<int32_t> counts(kGrid * kGrid, 0);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            // Scales the offset in the sprite to a cell. In a sprite 30 wide, offset 14 falls in
            // cell 14 * 12 / 30 = 5 and the last offset, 29, in cell 11, so the index stays below
            // 12.
            const int32_t gx = (x - r.left) * kGrid / (r.right - r.left);
            const int32_t gy = (y - r.top) * kGrid / (r.bottom - r.top);
            grid[gy * kGrid + gx] += alphaAt(image, x, y) / 255.0;
            ++counts[gy * kGrid + gx];
        }
    }
    for (size_t i = 0; i < grid.size(); ++i) {
        // A sprite narrower than 12 texels leaves some cells without a pixel: a width of 6 reaches
        // just the even columns. Those cells stay 0 instead of becoming 0 / 0.
        grid[i] /= std::max(counts[i], 1);
    }
    return grid;
}

// Mean absolute difference of two same-sized pictures' colour channels, 0..255.
double pictureDifference(const CImageFile& a, const CImageFile& b) {
    // The loops follow the first picture's size and read the second at the same places, so the
    // caller must pass two of equal size. Alpha is not compared.
    double sum = 0.0;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            const uint32_t p = a.getPixel(x, y);
            const uint32_t q = b.getPixel(x, y);
            for (const int32_t shift : {16, 8, 0}) {
                sum += std::abs(channel(p, shift) - channel(q, shift));
            }
        }
    }
    // Three channels a pixel go into the mean: two pictures that differ by 12 in red everywhere
    // and nowhere else score 4.0.
    return sum / (3.0 * a.width * a.height);
}

// "file: function": the file exists in the sources and defines or declares the function.
bool namesRealFunction(const std::string& loader) {
    // A loader is written like "core/game/menu.cpp: switchMenuPictures": the path relative to the
    // source folder, then the function.
    const size_t colon = loader.find(": ");
    if (colon == std::string::npos) {
        return false;
    }
    const std::string text = readFile(std::string(VYX_SOURCE_DIR) + "/" + loader.substr(0, colon));
    // The bracket is part of the search, so a name cut short, such as switchMenu, does not match
    // switchMenuPictures(. Empty file text counts as a failure, which catches a path that has
    // moved.
    return !text.empty() && text.find(loader.substr(colon + 2) + "(") != std::string::npos;
}

}  // namespace

TEST(GameDataMenuArt, EveryRowReadsBackAsATextureTheCacheTakes) {
    const std::vector<SFixedName> rows = menuRows();
    // With no rows the loop below would pass without having checked anything.
    ASSERT_FALSE(rows.empty());
    for (const SFixedName& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.folder, "art");
        EXPECT_TRUE(namesRealFunction(row.loader)) << "loader \"" << row.loader << "\"";
        const SPicture picture = makePicture(row);
        const CImageFile& image = *picture.image;
        EXPECT_EQ(image.bitsPerPixel, 32);
        EXPECT_TRUE(isValidTextureImage(image));
        char message[128] = {};
        EXPECT_TRUE(checkTextureDimensions(image.width, image.height, message, sizeof message)) << message;
        // The sound logo is the one picture here with its own width and height; the others share
        // the square menu size.
        const bool logo = row.name == "eax_logo.tif";
        EXPECT_EQ(image.width, logo ? kSoundLogoWidth : kMenuPictureSize);
        EXPECT_EQ(image.height, logo ? kSoundLogoHeight : kMenuPictureSize);
    }
}

TEST(GameDataMenuArt, TableCoversTheRosterAndTheMissionsOnceEach) {
    // The game finds files whatever their letter case: a menu picture listed twice would be written twice.
    const auto lowered = [](const SFixedName& row) {
        // Folder and name together make the key, so ob_AR_x.tif and ob_ar_x.tif in one folder
        // count as the same file.
        std::string name = row.folder + "/" + row.name;
        std::transform(name.begin(), name.end(), name.begin(), [](const char c) { return std::tolower(c); });
        return name;
    };
    // Each menu row is held against the rows of every family, because another family could list
    // the same file. A row always meets itself, hence the expected count of 1.
    for (const SFixedName& mine : menuRows()) {
        int32_t listed = 0;
        for (const SFixedName& row : fixedNames()) {
            listed += lowered(row) == lowered(mine) ? 1 : 0;
        }
        EXPECT_EQ(listed, 1) << mine.name << " is in the table more than once (letter case ignored)";
    }
    // Has to run before gOfficerRoster is read, as in the other tests that walk the roster.
    initOfficerRoster();
    for (const SOfficer& officer : gOfficerRoster) {
        const std::string name = std::string("ob_") + (officer.act == 2 ? "ar_" : "de_") + officer.pictureKey + ".tif";
        EXPECT_NE(findRow(name), nullptr) << name;
    }
    // Spelled out here rather than taken from loadingPlaces(), so that a place dropped from that
    // list and the table together is still noticed.
    for (const char* const stem : {"la_training", "la_church", "ar_gh_slave", "de_c1brokenfront_a", "la_ghetto",
                                   "la_court", "la_hill", "la_beau", "la_power", "la_graveyard", "la_swamp",
                                   "ar_mb_rooftop", "ar_mb_rooftophall", "ar_mine_south"}) {
        EXPECT_NE(findRow(std::string("loadscreen_") + stem + ".tif"), nullptr) << stem;
    }
}

TEST(GameDataMenuArt, UnknownRecipeIsRefusedWithItsName) {
    // All fields but the recipe are of the usual form, so the refusal has to come from the recipe.
    const SFixedName row{"art", "strange.tif", "", "core/game/menu.cpp: switchMenuPictures", EDataFamily::menuArt,
                         "no such picture"};
    std::string error;
    EXPECT_TRUE(makeMenuArt(row, SGenOptions{}, error).empty());
    EXPECT_NE(error.find("strange.tif"), std::string::npos) << error;
    // The two target lists hold 15 and 16 portraits, 31 together; counted from zero, 31 is the
    // first number past them.
    const SFixedName officer{"art", "ob_de_x.tif", "", "core/game/menu.cpp: switchMenuPictures", EDataFamily::menuArt,
                             "officer 31"};
    // The text left by the first refusal would otherwise satisfy the last check by itself.
    error.clear();
    EXPECT_TRUE(makeMenuArt(officer, SGenOptions{}, error).empty()) << "an officer past the roster";
    EXPECT_FALSE(error.empty());
}

TEST(GameDataMenuArt, OverlayDirtSpritesHoldInkClearEdgesAndDifferentShapes) {
    for (const char* const name : {"menu_overlay_title.tif", "menu_overlay_ingame.tif"}) {
        SCOPED_TRACE(name);
        const SPicture picture = makePicture(name);
        const CImageFile& image = *picture.image;
        // Stops before the sprite rectangles are read if the picture could not be made at its full
        // size.
        ASSERT_EQ(image.width, kMenuPictureSize);
        std::vector<std::vector<double>> signatures;
        for (int32_t i = 0; i < kDirtSpriteCount; ++i) {
            const SMenuRect& r = kDirtSprites[i];
            int32_t inked = 0;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                for (int32_t x = r.left; x < r.right; ++x) {
                    // A texel counts as ink when it is more than half opaque, so a faint haze does
                    // not pass for a sprite.
                    inked += alphaAt(image, x, y) > 128 ? 1 : 0;
                }
            }
            EXPECT_GE(inked, 12) << "sprite " << i << " has no ink";
            // Bilinear filtering reads one texel past the sprite's edge: those must be clear.
            int32_t edgeInk = 0;
            // Adds alpha values instead of counting texels, so a single edge texel with alpha 1
            // already fails. The corners are added twice, which does not matter for a sum that
            // must be 0.
            for (int32_t x = r.left; x < r.right; ++x) {
                edgeInk += alphaAt(image, x, r.top) + alphaAt(image, x, r.bottom - 1);
            }
            for (int32_t y = r.top; y < r.bottom; ++y) {
                edgeInk += alphaAt(image, r.left, y) + alphaAt(image, r.right - 1, y);
            }
            EXPECT_EQ(edgeInk, 0) << "sprite " << i << " touches its rectangle's edge";
            signatures.push_back(alphaSignature(image, r));
        }
        // Compares each pair once. The difference is averaged over the 144 cells of the signature,
        // so the limit of 0.02 asks for a total difference of more than 2.88 cells.
        for (int32_t a = 0; a < kDirtSpriteCount; ++a) {
            for (int32_t b = a + 1; b < kDirtSpriteCount; ++b) {
                double difference = 0.0;
                for (size_t k = 0; k < signatures[a].size(); ++k) {
                    difference += std::fabs(signatures[a][k] - signatures[b][k]);
                }
                EXPECT_GT(difference / signatures[a].size(), 0.02) << "sprites " << a << " and " << b << " look alike";
            }
        }
    }
}

TEST(GameDataMenuArt, TitleLogoBandHoldsTheTitleAcrossItsWidth) {
    const SPicture picture = makePicture("menu_overlay_title.tif");
    const CImageFile& image = *picture.image;
    const SMenuRect& band = kTitleLogoBand;
    int32_t inkedColumns = 0;
    int32_t brightInk = 0;
    // A column is inked as soon as one texel in it has alpha above 200. Counting columns rather
    // than texels shows that the title runs across the band: a band 100 wide needs more than 60 of
    // them.
    for (int32_t x = band.left; x < band.right; ++x) {
        bool inked = false;
        for (int32_t y = band.top; y < band.bottom; ++y) {
            const uint32_t p = image.getPixel(x, y);
            inked = inked || (p >> 24) > 200;
            // Red above 200 picks out the light letters; the dark edge around them is opaque too
            // but does not count.
            brightInk += (p >> 24) > 200 && channel(p, 16) > 200 ? 1 : 0;
        }
        inkedColumns += inked ? 1 : 0;
    }
    EXPECT_GT(inkedColumns, (band.right - band.left) * 6 / 10) << "the title does not span the logo";
    EXPECT_GT(brightInk, 1500) << "the title's letters are not light on their dark edge";
    // The band's first and last rows stay clear, so the logo quad shows no neighbour's ink.
    for (int32_t x = band.left; x < band.right; ++x) {
        EXPECT_EQ(alphaAt(image, x, band.top), 0) << x;
        EXPECT_EQ(alphaAt(image, x, band.bottom - 1), 0) << x;
    }
}

TEST(GameDataMenuArt, InGameOverlayIsMostlyClearWithVerticalStreaks) {
    const SPicture picture = makePicture("menu_overlay_ingame.tif");
    const CImageFile& image = *picture.image;
    double total = 0.0;
    std::vector<double> columns(image.width, 0.0);
    std::vector<double> rows(image.height, 0.0);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const double a = alphaAt(image, x, y) / 255.0;
            total += a;
            columns[x] += a / image.height;
            rows[y] += a / image.width;
        }
    }
    // The average over the whole picture, sprites included, where 1.0 would be fully opaque.
    EXPECT_LT(total / (image.width * image.height), 0.15) << "a scratch would show a veil, not a streak";
    // The mean squared distance from the average, used below to compare how uneven the columns and
    // the rows are.
    const auto variance = [](const std::vector<double>& v) {
        double mean = 0.0;
        for (const double x : v) {
            mean += x / v.size();
        }
        double sum = 0.0;
        for (const double x : v) {
            sum += (x - mean) * (x - mean) / v.size();
        }
        return sum;
    };
    // Inside the band no sprite lies: what is there runs down, so columns differ far more than rows.
    std::vector<double> bandColumns;
    std::vector<double> bandRows;
    // Averages each column over the band's height: a streak that runs the whole way down keeps its
    // full weight, while a short mark is thinned out.
    for (int32_t x = 0; x < image.width; ++x) {
        double sum = 0.0;
        for (int32_t y = kTitleLogoBand.top; y < kTitleLogoBand.bottom; ++y) {
            sum += alphaAt(image, x, y) / 255.0;
        }
        bandColumns.push_back(sum / (kTitleLogoBand.bottom - kTitleLogoBand.top));
    }
    // Leaves out the band's first and last rows, so that a clear border there does not count as
    // variation between rows.
    for (int32_t y = kTitleLogoBand.top + 1; y < kTitleLogoBand.bottom - 1; ++y) {
        double sum = 0.0;
        for (int32_t x = 0; x < image.width; ++x) {
            sum += alphaAt(image, x, y) / 255.0;
        }
        bandRows.push_back(sum / image.width);
    }
    // With one solid column out of four, the column means 0, 0, 0, 1 have a variance of 0.1875,
    // while each row has the same mean of 0.25 and a variance of 0. Marks running sideways would
    // turn this round.
    EXPECT_GT(variance(bandColumns), 10.0 * variance(bandRows));
    EXPECT_GT(*std::max_element(bandColumns.begin(), bandColumns.end()), 0.15) << "no streak in the band";
}

TEST(GameDataMenuArt, TargetListsDrawAPortraitInEachOfficersCellOnly) {
    initOfficerRoster();
    for (const int32_t act : {2, 3}) {
        SCOPED_TRACE(act);
        const SPicture picture = makePicture(act == 2 ? "ob_AR_targetfile.tif" : "ob_DE_targetfile.tif");
        const CImageFile& image = *picture.image;
        // The paper under the caption the page writes at the bottom left.
        const std::array<double, 3> paper = meanColour(image, SMenuRect{20, 216, 120, 246});
        std::vector<std::array<double, 3>> portraits;
        for (int32_t row = 0; row < 4; ++row) {
            for (int32_t column = 0; column < 4; ++column) {
                bool occupied = false;
                // The expected layout comes from the roster itself, so moving an officer to
                // another cell needs no change here.
                for (const SOfficer& o : gOfficerRoster) {
                    occupied = occupied || (o.act == act && o.row == row && o.column == column);
                }
                const SMenuRect cell = targetCellTexels(row, column);
                // Ten texels are left off each side so that the rim of the cell does not weigh in
                // the mean.
                const SMenuRect middle = {cell.left + 10, cell.top + 10, cell.right - 10, cell.bottom - 10};
                const double distance = colourDistance(meanColour(image, middle), paper);
                // The two limits leave a gap on purpose of the check: a distance of 50 fails in an
                // occupied cell and in an empty one, so a half-visible portrait never passes.
                if (occupied) {
                    EXPECT_GT(distance, 60.0) << "cell " << row << "," << column << " shows no portrait";
                    portraits.push_back(meanColour(image, middle));
                } else {
                    EXPECT_LT(distance, 40.0) << "cell " << row << "," << column << " has no officer yet is drawn";
                }
            }
        }
        // Act 2 leaves one of the 16 cells empty, act 3 fills them all.
        EXPECT_EQ(portraits.size(), act == 2 ? 15u : 16u);
    }
}

TEST(GameDataMenuArt, EachOfficersFileDiffersFromEveryOther) {
    initOfficerRoster();
    std::vector<SPicture> pictures;
    std::vector<std::string> names;
    for (const SOfficer& officer : gOfficerRoster) {
        // Names and pictures are filled in step, so one index serves both in the messages below.
        names.push_back(std::string("ob_") + (officer.act == 2 ? "ar_" : "de_") + officer.pictureKey + ".tif");
        pictures.push_back(makePicture(names.back()));
    }
    for (size_t a = 0; a < pictures.size(); ++a) {
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_GT(pictureDifference(*pictures[a].image, *pictures[b].image), 4.0)
                << names[a] << " and " << names[b] << " can hardly be told apart";
        }
    }
    // The page's caption is written in black at the bottom left: that paper stays light.
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::array<double, 3> under = meanColour(*pictures[i].image, SMenuRect{16, 200, 200, 240});
        // The sum of the three means must exceed 360, an average above 120 a channel.
        EXPECT_GT(under[0] + under[1] + under[2], 3 * 120.0) << names[i];
    }
}

TEST(GameDataMenuArt, TownMapsMarkEachPlaceAndTheLaterOneTheHill) {
    const SPicture plain = makePicture("ob_LA_newtown_Map.tif");
    const SPicture later = makePicture("ob_LA_newtown_Map_tazrelo.tif");
    for (const STownMapPlace& place : kTownMapPlaceList) {
        float x = 0.0f;
        float y = 0.0f;
        // Writes the building's centre into x and y, which are then cut to whole texels for the
        // lookup.
        townMapBuilding(place, x, y);
        const int32_t px = static_cast<int32_t>(x);
        const int32_t py = static_cast<int32_t>(y);
        const auto isBuilding = [&](const CImageFile& image) {
            // Dark in all three channels with red allowed the highest: (120, 70, 60) counts as a
            // building, a light paper tone such as (200, 180, 150) does not.
            const uint32_t p = image.getPixel(px, py);
            return channel(p, 16) < 130 && channel(p, 8) < 80 && channel(p, 0) < 70;
        };
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        EXPECT_TRUE(isBuilding(*later.image));
        // A place for the later visit must be missing from the plain map, and the others must be
        // on it; comparing with the negated flag checks both directions.
        EXPECT_EQ(isBuilding(*plain.image), !place.laterVisitOnly);
    }
    // The later visit's roads over the river change more than the Hill's building.
    EXPECT_GT(pictureDifference(*plain.image, *later.image), 1.0);
}

TEST(GameDataMenuArt, StampIsARingAroundAWordOnClearGround) {
    const SPicture picture = makePicture("ob_stamp.tif");
    const CImageFile& image = *picture.image;
    for (const auto& corner : {std::pair{2, 2}, std::pair{253, 2}, std::pair{2, 253}, std::pair{253, 253}}) {
        EXPECT_EQ(alphaAt(image, corner.first, corner.second), 0);
    }
    int32_t ringInk = 0;
    for (int32_t k = 0; k < 64; ++k) {
        // Takes 64 points on a circle of radius 112 around (128, 128): k = 0 reads (240, 128), k =
        // 16 reads (128, 240). More than half must hold ink, so a ring with gaps still passes.
        const double a = k * 6.2831853 / 64.0;
        ringInk += alphaAt(image, 128 + static_cast<int32_t>(std::lround(std::cos(a) * 112.0)),
                           128 + static_cast<int32_t>(std::lround(std::sin(a) * 112.0))) > 0
                       ? 1
                       : 0;
    }
    EXPECT_GT(ringInk, 32) << "the ring is missing";
    int32_t wordInk = 0;
    // The box is 156 x 42 = 6552 texels, of which 800 are about an eighth.
    for (int32_t y = 108; y < 150; ++y) {
        for (int32_t x = 50; x < 206; ++x) {
            wordInk += alphaAt(image, x, y) > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(wordInk, 800) << "the word is missing";
}

TEST(GameDataMenuArt, SoundLogoIsOpaqueAndWide) {
    const SPicture picture = makePicture("eax_logo.tif");
    const CImageFile& image = *picture.image;
    ASSERT_GT(image.width, image.height);
    int32_t ink = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = image.getPixel(x, y);
            // A fatal check, so the first see-through pixel ends the test instead of reporting one
            // failure for each.
            ASSERT_EQ(p >> 24, 0xFFu) << "the logo lies on a white quad: it must cover it";
            ink += channel(p, 16) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 600);
}

TEST(GameDataMenuArt, LoadingPicturesDifferByPlace) {
    std::vector<SPicture> pictures;
    for (const SLoadingPlace& place : loadingPlaces()) {
        pictures.push_back(makePicture(std::string("loadscreen_") + place.stem + ".tif"));
    }
    // Each place is held to a wider distance from this general background, 8.0, than from the
    // other places, 2.0.
    const SPicture fallback = makePicture("menu_background_ingame.tif");
    for (size_t a = 0; a < pictures.size(); ++a) {
        EXPECT_GT(pictureDifference(*pictures[a].image, *fallback.image), 8.0) << loadingPlaces()[a].stem;
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_GT(pictureDifference(*pictures[a].image, *pictures[b].image), 2.0)
                << loadingPlaces()[a].stem << " and " << loadingPlaces()[b].stem;
        }
    }
}

TEST(GameDataMenuArt, ImageMagickReadsTheSamePixels) {
    ASSERT_TRUE(imagetools::installed(imagetools::kConvert));
    const TestFolder folder;
    for (const char* const name : {"menu_overlay_title.tif"}) {
        SCOPED_TRACE(name);
        const SPicture picture = makePicture(name);
        const std::string path = folder.write(name, picture.bytes);
        // Through a TGA: libtiff's warnings about the missing extra-samples tag would otherwise be
        // mixed into the pixel listing.
        const std::string copy = path + ".tga";
        // Runs in the temporary folder and writes the copy there beside the source picture.
        const ProgramRun converted = runProgram({imagetools::kConvert, "-quiet", path, copy}, {}, folder.path());
        ASSERT_EQ(converted.exitCode, 0) << converted.output;
        const imagetools::SMagickPixels read = imagetools::readPixels(copy);
        const CImageFile& image = *picture.image;
        // An empty string means that no pixel differs; otherwise the returned text shows up in the
        // failure.
        EXPECT_EQ(imagetools::pixelMismatches(read, image.width, image.height, true,
                                              [&](const int32_t x, const int32_t y) { return image.getPixel(x, y); }),
                  "");
    }
}
