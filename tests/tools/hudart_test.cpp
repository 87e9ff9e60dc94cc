// The heads-up display's placeholder pictures and an unwritable folder.
#include "TestFolder.h"
#include "engine/CImageFile.h"
#include "tools/hud/hudart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>
#include <string>

namespace {

// Every picture the display names is there once, and each rectangle reads back in its own colour.
TEST(HudArtTest, PicturesReadBackWithTheirRectanglesInTheirColours) {
    const TestFolder folder;
    const ScopedCurrentDir inFolder(folder.path());
    // A file inside "art" makes that folder exist before writePicture is given it as a relative
    // path.
    folder.write("art/keep", "");
    std::set<std::string> names;
    for (const hudart::SPicture& picture : hudart::pictures()) {
        EXPECT_TRUE(names.insert(picture.name).second) << picture.name;
        char message[256] = {};
        ASSERT_TRUE(hudart::writePicture(picture, "art", message, sizeof message)) << message;
        CImageFile image;
        image.setFileName("art", picture.name.c_str());
        ASSERT_EQ(image.readHeader(message, sizeof message), 1) << picture.name << ": " << message;
        ASSERT_EQ(image.load(message, sizeof message), 1) << picture.name << ": " << message;
        ASSERT_EQ(image.width, picture.size) << picture.name;
        ASSERT_EQ(image.height, picture.size) << picture.name;
        const int32_t last = picture.size - 1;
        std::vector<std::pair<int32_t, int32_t>> points = {{0, 0}, {last, last}};
        for (const hudart::SRect& r : picture.rects) {
            points.push_back({r.left, r.top});
            // A rectangle reaching the picture's edge has right or bottom equal to the size, one
            // past the last pixel, so 64 in a 64-pixel picture is sampled at 63. The expected
            // colour comes from texel() at the same point, so the check holds whether or not the
            // edge belongs to the rectangle.
            points.push_back({std::min(r.right, last), std::min(r.bottom, last)});
        }
        for (const auto& [x, y] : points) {
            // The mask drops the top byte, so the low 24 bits alone are compared.
            EXPECT_EQ(image.getPixel(x, y) & 0xFFFFFFu, hudart::texel(picture, x, y) & 0xFFFFFFu)
                << picture.name << " at " << x << ", " << y;
        }
    }
    for (const char* name : {"HUDfixed3.tif", "visions.tif", "objective.tif", "kessaface2.tif", "DUSTSTRIP1.tif",
                             "Hud_compass_64.tif", "Hud_up_arrow.tif", "hud_face_officer.tif"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    // The loop above takes its expected colours from texel() itself and could not notice a wrong
    // one there; this literal value pins it independently.
    EXPECT_EQ(hudart::texel(hudart::pictures()[0], 240, 80), 0xFFFFFF00u) << "the Dorid Ored icon's texels";
    EXPECT_EQ(hudart::whiteRaw(), std::string(4096, '\xff'));
}

TEST(HudArtTest, AFolderThatCannotBeWrittenIsReported) {
    const TestFolder folder;
    // A path through a regular file cannot hold a picture, whoever runs the test.
    const std::string file = folder.write("plain", "x");
    // The buffer starts out empty, so text found in it afterwards must have come from the failed
    // write.
    char message[256] = {};
    EXPECT_FALSE(hudart::writePicture(hudart::pictures()[0], file.c_str(), message, sizeof message));
    EXPECT_STRNE(message, "");
}

}  // namespace
