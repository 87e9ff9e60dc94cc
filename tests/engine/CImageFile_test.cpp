// Image files: the format by extension, raw images, palettes, opacity and pixels.
#include "TestFolder.h"
#include "engine/CImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Works inside a fresh folder, where relative names reach the disk.
class ImageFileTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Members are built in declaration order and destroyed in reverse, so the folder exists before
    // it becomes the current directory and is left again before it goes away. Keep folder declared
    // first.
    ScopedCurrentDir inFolder{folder.path()};
    char message[256] = {};
};

// The length is passed explicitly, so a fill of zero bytes still gives n bytes; the sizes matter
// here because raw images are judged by file size.
std::string bytes(const size_t n, const char fill) {
    return std::string(n, fill);
}

// A palette whose entry i is (i, 255 - i, i / 2).
std::string rampPalette() {
    std::string palette;
    // Three bytes per entry give 768 in all. Values above 127 may turn negative as char, but the
    // bit pattern is what reaches the file: entry 200 is stored as C8 37 64.
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>(255 - i);
        palette += static_cast<char>(i / 2);
    }
    return palette;
}

TEST_F(ImageFileTest, ChoosesTheFormatByExtension) {
    const struct {
        const char* name;
        const char* extension;  // of the format chosen, null for none
    } cases[] = {
        {"a.TGA", ".tga"}, {"a.tga", ".tga"}, {"b.tif", ".tif"}, {"b.TIFF", ".tif"}, {"c.raw", "raw"}, {"d.bmp", nullptr},
    };
    for (const auto& c : cases) {
        CImageFile image;
        image.setFileName(c.name);
        // The lookup ignores case and maps both spellings of the TIFF extension to one format. It
        // needs only the name, as none of these files exist on disk.
        const int32_t found = image.findFormat();
        if (c.extension == nullptr) {
            EXPECT_EQ(found, 0) << c.name;
            EXPECT_EQ(image.format, nullptr) << c.name;
        } else {
            // This one is fatal because the next line dereferences format, which stays null when
            // nothing was found.
            ASSERT_EQ(found, 1) << c.name;
            EXPECT_STREQ(image.format->getExtension(), c.extension) << c.name;
        }
    }
}

TEST_F(ImageFileTest, ReportsMissingNameFileAndFormat) {
    // The checks run in a fixed order: name, then file, then format. Each step below repairs just
    // the previous failure, so the next message can only come from the next check.
    CImageFile image;
    EXPECT_EQ(image.load(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "No filename specified");
    image.setFileName("art", "none.tga");
    EXPECT_EQ(image.checkFile(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "File not found");
    EXPECT_EQ(image.load(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "File not found");
    // The file has to exist, or load would stop at the missing file and never get as far as
    // choosing a format.
    folder.write("art/pic.bmp", "BM");
    image.setFileName("art", "pic.bmp");
    EXPECT_EQ(image.load(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Unknown file format");
}

TEST_F(ImageFileTest, Raw8BitWithPaletteLoadsAt640By480) {
    // The file has 307200 bytes, one per pixel, and no header. The size alone has to lead to 640
    // by 480, and the .act file beside it makes each byte a palette index.
    std::string indices(640 * 480, '\0');
    indices[0] = 7;
    // This is the last byte, index 307199, so reading it back at (639, 479) checks the row length
    // as well as the end of the data.
    indices[640 * 479 + 639] = static_cast<char>(200);
    folder.write("art/shot.raw", indices);
    folder.write("art/shot.act", rampPalette());
    CImageFile image;
    // The file was written with a forward slash and is named here with a backslash; both must lead
    // to the same file.
    image.setFileName("art\\shot.raw");
    ASSERT_EQ(image.load(message, sizeof(message)), 1) << message;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(image.alphaKind, CImageFile::kNoAlpha);
    // Index 7 gives the entry (7, 248, 3), which is 07 F8 03 below an alpha of FF, as there is no
    // opacity. Index 200 gives (200, 55, 100), which is C8 37 64.
    EXPECT_EQ(image.getPixel(0, 0), 0xFF07F803u);
    EXPECT_EQ(image.getPixel(639, 479), 0xFFC83764u);
}

TEST_F(ImageFileTest, RawWithoutPaletteCountsAs32BitAndFailsOnUnknownCount) {
    // These are the same 307200 bytes as in the 8-bit test, but without an .act file they count as
    // four bytes per pixel, so 76800 pixels, a count for which no dimensions are known.
    folder.write("art/shot.raw", bytes(640 * 480, '\0'));
    CImageFile image;
    image.setFileName("art\\shot.raw");
    EXPECT_EQ(image.load(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Can't determine image dimensions from pixel count of 76800");

    // 4098 is 4 * 1024 + 2, so two bytes are left over and the size is rejected before any
    // dimensions are looked for.
    folder.write("art/odd.raw", bytes(4098, '\0'));
    image.setFileName("art\\odd.raw");
    EXPECT_EQ(image.readHeader(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "No art\\odd.act, and file size of 4098 bytes not a multiple of 4.");
}

// An .opa file must hold one byte per pixel. The 1024 bytes beside a.raw fit 32 by 32 and are
// used; the 100 beside b.raw do not, and b still loads, just as opaque.
TEST_F(ImageFileTest, RawOpacityCountsOnlyWithTheSameSize) {
    folder.write("art/a.raw", bytes(32 * 32, '\1'));
    folder.write("art/a.act", rampPalette());
    folder.write("art/a.opa", bytes(32 * 32, '\x80'));
    folder.write("art/b.raw", bytes(32 * 32, '\1'));
    folder.write("art/b.act", rampPalette());
    folder.write("art/b.opa", bytes(100, '\x80'));
    CImageFile a;
    a.setFileName("art", "a.raw");
    ASSERT_EQ(a.load(message, sizeof(message)), 1) << message;
    EXPECT_EQ(a.alphaKind, CImageFile::kOpacityPlane);
    ASSERT_NE(a.opacity, nullptr);
    // Alpha is the top byte of the pixel value, so the shift by 24 leaves it alone. The last pixel
    // shows that the plane is filled to its end.
    EXPECT_EQ(a.getPixel(31, 31) >> 24, 0x80u);
    EXPECT_TRUE(a.hasAlpha());
    CImageFile b;
    b.setFileName("art", "b.raw");
    ASSERT_EQ(b.load(message, sizeof(message)), 1) << message;
    EXPECT_EQ(b.alphaKind, CImageFile::kNoAlpha);
    EXPECT_EQ(b.opacity, nullptr);
    EXPECT_EQ(b.getPixel(0, 0) >> 24, 0xFFu);
}

TEST_F(ImageFileTest, TruncatedRawIsCorruptNotACrash) {
    folder.write("art/t.raw", bytes(4096, '\0'));
    folder.write("art/t.act", rampPalette());
    CImageFile image;
    image.setFileName("art", "t.raw");
    ASSERT_EQ(image.readHeader(message, sizeof(message)), 1) << message;
    folder.write("art/t.raw", bytes(1000, '\0'));  // shrinks after the header was read
    image.fileInfo.containerPath[0] = '\0';
    // The header was accepted for 4096 bytes but only 1000 remain, so load has to notice the short
    // read and return 0 with a message.
    EXPECT_EQ(image.load(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
}

TEST_F(ImageFileTest, RawWritesPixelsPaletteAndOpacityAndReadsThemBack) {
    CImageFile image;
    image.width = 32;
    image.height = 32;
    image.bitsPerPixel = 8;
    // allocate works from the fields set before it, so the alpha kind must be chosen first; the
    // loop below writes to the opacity plane.
    image.alphaKind = CImageFile::kOpacityPlane;
    ASSERT_EQ(image.allocate(), 1);
    std::memcpy(image.palette, rampPalette().data(), 768);
    // The casts wrap at 256, so the pattern repeats four times and opacity stays the complement of
    // the index: i = 300 gives pixel 44 and opacity 211.
    for (int32_t i = 0; i < 32 * 32; ++i) {
        image.pixels[i] = static_cast<uint8_t>(i);
        image.opacity[i] = static_cast<uint8_t>(255 - i);
    }
    // The picture already exists at this point, so the name has to be set without giving up the
    // pixels, palette and opacity that save writes.
    image.setFileNameKeepImage("art", "out.raw");
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
    EXPECT_EQ(readFile(folder.file("art/out.act")), rampPalette());
    EXPECT_EQ(readFile(folder.file("art/out.opa")).size(), 1024u);

    CImageFile back;
    back.setFileName("art", "out.raw");
    ASSERT_EQ(back.load(message, sizeof(message)), 1) << message;
    // A step of 37 shares no factor with the width of 32, so the samples move across the columns
    // instead of staying in one: i = 37 is (5, 1) and i = 74 is (10, 2).
    for (int32_t i = 0; i < 32 * 32; i += 37) {
        EXPECT_EQ(back.getPixel(i % 32, i / 32), image.getPixel(i % 32, i / 32)) << i;
    }
}

TEST_F(ImageFileTest, SavingAFormatThatCannotWriteLeavesNoFile) {
    CImageFile image;
    image.setFileName("out.bmp");
    image.width = 4;
    image.height = 4;
    image.bitsPerPixel = 32;
    ASSERT_EQ(image.allocate(), 1);
    EXPECT_EQ(image.save(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Unknown file format");
    // A refused save must not leave an empty file behind under the requested name.
    EXPECT_FALSE(fileExists(folder.file("out.bmp")));
}

// Gives each test a 4 by 2 opaque picture in which red is x * 40, blue is y * 100 and green is 0.
// Each pixel is therefore unique and tells its own position: (3, 1) is 0xFF780064.
class PixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        image.width = 4;
        image.height = 2;
        image.bitsPerPixel = 32;
        // A fatal failure in SetUp keeps the test body from running, so no test touches pixels
        // that were not allocated.
        ASSERT_EQ(image.allocate(), 1);
        EXPECT_EQ(image.alphaKind, CImageFile::kPixelAlpha);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                image.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 100));
            }
        }
    }
    CImageFile image;
};

TEST_F(PixelTest, OutsideReadsZeroAndClampingOrWrappingMovesInside) {
    // Column 4 is one past the last. Zero cannot be mistaken for a pixel of this picture, since
    // each of them has an alpha of 255.
    EXPECT_EQ(image.getPixel(4, 0), 0u);
    EXPECT_EQ(image.getPixel(-1, 0), 0u);
    EXPECT_EQ(image.getPixelClamped(9, -3), image.getPixel(3, 0));
    EXPECT_EQ(image.getPixelWrapped(-1, 0), image.getPixel(3, 0));
    // With width 4 and height 2, x = 5 wraps to 1 and y = -1 wraps to the last row, 1.
    EXPECT_EQ(image.getPixelWrapped(5, -1), image.getPixel(1, 1));
    int32_t x = -5;
    int32_t y = 7;
    // The coordinates are changed in place, each to the nearest one inside.
    image.clampCoords(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
}

// The result is the average weighted by covered area: red (0 + 40) / 2 = 20 = 0x14 in the first
// case, and blue (0 + 100) / 2 = 50 = 0x32 with red 80 = 0x50 in the second.
TEST_F(PixelTest, SampleAreaWeighsPixelsByCover) {
    // Half of column 0 and half of column 1 of row 0: red 0 and 40 mixed equally.
    EXPECT_EQ(image.sampleArea(0.5f, 0.0f, 1.5f, 1.0f, true), 0xFF140000u);
    // Rows 0 and 1 of column 2: blue 0 and 100.
    EXPECT_EQ(image.sampleArea(2.0f, 0.0f, 3.0f, 2.0f, true), 0xFF500032u);
    // An area without width or height covers nothing, so there is no weight to divide by and the
    // result is 0.
    EXPECT_EQ(image.sampleArea(1.0f, 1.0f, 1.0f, 1.0f, true), 0u);
}

// A 32-bit picture has room for alpha from the start, yet hasAlpha goes by the stored values; one
// pixel with 0x7F is enough to change the answer.
TEST_F(PixelTest, AlphaIsSeenOnlyWhenSomeByteIsNot255) {
    EXPECT_FALSE(image.hasAlpha());
    image.setPixel(2, 1, 0x7F123456u);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_EQ(image.getPixel(2, 1), 0x7F123456u);
}

TEST(ImageAllocate, RefusesSizesBeyondAnyFormat) {
    CImageFile image;
    // At four bytes per pixel this needs 4295098368 bytes, 131072 more than 2^32, so a 32-bit size
    // would wrap round to a small value that looks valid.
    image.width = 32768;
    image.height = 32769;
    image.bitsPerPixel = 32;
    EXPECT_EQ(image.allocate(), 0);
    EXPECT_EQ(image.pixels, nullptr);
    // An empty picture counts as success but has no pixel memory, so a result of 1 does not
    // promise a non-null pixels.
    image.width = 0;
    EXPECT_EQ(image.allocate(), 1);
    EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
