// TIFF files: loading ImageMagick's files, byte orders, palettes, refusals and writing.
#include "ImageTools.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "engine/CImageFile.h"
#include "platform/ui.h"
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kImages = std::string(VYX_SOURCE_DIR) + "/tests/data/images/";

constexpr uint32_t kPicture[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0x808080, 0xFFFF00, 0x00FFFF}};

// The debug sink is a plain function pointer and cannot carry an object, so the text is gathered
// in a global. It keeps growing, which is why a test clears it first.
std::string gDebugText;
void keepDebugText(const char* const text) {
    gDebugText += text;
}

class TiffTest : public ::testing::Test {
protected:
    int32_t loadBytes(const std::string& data) {
        // The ".tif" ending does here what ".tga" does for the TGA tests. The name also turns up
        // in the size warning, whose test expects "mem.tif".
        image.setFileName("mem.tif");
        CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
        return image.loadFrom(&in, message, sizeof(message));
    }
    int32_t loadFile(const std::string& hostPath) {
        return loadBytes(readFile(hostPath));
    }
    // A file written by the engine from an 8-bit 2 x 2 image.
    std::string written8Bit() {
        // Both are locals, so the folder lasts only for this call. The return value is built
        // before they are destroyed, so the file is still there to be read.
        TestFolder folder;
        ScopedCurrentDir inFolder{folder.path()};
        CImageFile source;
        source.width = 2;
        source.height = 2;
        source.bitsPerPixel = 8;
        // EXPECT is used since the ASSERT forms need a function returning void.
        EXPECT_EQ(source.allocate(), 1);
        // The last pixel, at 1,1, uses palette entry 1, whose three bytes start at 3: red 255,
        // green 128, blue 0. The other pixels are left alone.
        source.pixels[3] = 1;
        source.palette[3] = 255;
        source.palette[4] = 128;
        source.setFileNameKeepImage("w.tif");
        EXPECT_EQ(source.save(message, sizeof(message)), 1) << message;
        return readFile(folder.file("w.tif"));
    }
    CImageFile image;
    char message[256] = {};
};

TEST_F(TiffTest, LoadsImageMagickTrueColourFiles) {
    for (const char* name : {"magick-rgb.tif", "magick-rgba.tif"}) {
        ASSERT_EQ(loadFile(kImages + name), 1) << name << ": " << message;
        EXPECT_EQ(image.bitsPerPixel, 32);
        EXPECT_EQ(image.alphaKind, CImageFile::kPixelAlpha);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                EXPECT_EQ(image.getPixel(x, y) & 0xFFFFFF, kPicture[y][x]) << name << " at " << x << "," << y;
            }
        }
    }
    // The image still holds the last file of the loop, the one with half alpha.
    EXPECT_NEAR(image.getPixel(2, 1) >> 24, 128u, 1u);
}

TEST_F(TiffTest, RgbFileIsOpaqueAndWarnsAboutItsSize) {
    gDebugText.clear();
    plat::ui::setDebugSink(keepDebugText);
    const int32_t loaded = loadFile(kImages + "magick-rgb.tif");
    // The sink is taken away before the ASSERT, which can leave the test and would otherwise keep
    // it installed for later tests.
    plat::ui::setDebugSink(nullptr);
    ASSERT_EQ(loaded, 1) << message;
    // The loaded image has an alpha channel by kind, but all its values are opaque, and hasAlpha()
    // has to go by the values.
    EXPECT_FALSE(image.hasAlpha());
    // The text is compared as a whole, so a second warning or any other debug output during the
    // load fails as well.
    EXPECT_EQ(gDebugText,
              "*************************************************\n"
              "WARNING! You are flushing memory down the toilet!\n"
              "Please convert mem.tif to an indexed texture.\n"
              "*************************************************\n");
}

TEST_F(TiffTest, LittleAndBigEndianPaletteFilesLoadTheSame) {
    ASSERT_EQ(loadFile(kImages + "magick-palette.tif"), 1) << message;
    EXPECT_EQ(image.bitsPerPixel, 8);
    // Loads into an image that already holds pixels, which has to give the same result as a first
    // load.
    ASSERT_EQ(loadFile(kImages + "magick-palette.tif"), 1) << message;
    uint32_t expected[16][16];
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            expected[y][x] = image.getPixel(x, y);
            // At x 2, y 1 the formula gives red 34, green 17 and blue 255 - 16 - 8 = 231, so
            // 0xFF2211E7.
            EXPECT_EQ(expected[y][x], 0xFF000000u | static_cast<uint32_t>(17 * x) << 16 |
                                          static_cast<uint32_t>(17 * y) << 8 | static_cast<uint32_t>(255 - 8 * x - 8 * y))
                << x << "," << y;
        }
    }
    // Big-endian, one row a strip.
    ASSERT_EQ(loadFile(kImages + "tiffcp-palette-big.tif"), 1) << message;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(image.getPixel(x, y), expected[y][x]) << x << "," << y;
        }
    }
}

TEST_F(TiffTest, RefusesCompressionAndBrokenLayouts) {
    // The message ends in the number from the file's Compression tag; 5 is LZW.
    EXPECT_EQ(loadFile(kImages + "tiffcp-rgb-lzw.tif"), 0);
    EXPECT_STREQ(message, "Unsupported Compression: 5");

    std::string data = written8Bit();
    ASSERT_EQ(loadBytes(data), 1) << message;
    // Entry 9 (from 0) of the directory at 8 is RowsPerStrip: rename it to an ignored tag.
    std::string noRows = data;
    // Skips 8 bytes of file header, the 2-byte entry count and eight entries of 12 bytes, landing
    // on byte 106, the low byte of a tag. Tag 278 is 0x0116 and becomes 0x0199, so the strip
    // height is missing while the rest stays intact.
    noRows[8 + 2 + 8 * 12] = static_cast<char>(0x99);
    EXPECT_EQ(loadBytes(noRows), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    std::string badMagic = data;
    // Breaks the byte-order mark at the very start, without which no number in the file can be
    // read.
    badMagic[0] = 'X';
    EXPECT_EQ(loadBytes(badMagic), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    // StripOffsets (entry 6) pointing far beyond the end.
    std::string farStrip = data;
    // An entry is tag, type, count and value in 2, 2, 4 and 4 bytes, so + 10 is the third byte of
    // the value. Low byte first, 0x10 there adds 0x100000, about a million, to the offset.
    farStrip[8 + 2 + 6 * 12 + 10] = 0x10;
    EXPECT_EQ(loadBytes(farStrip), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");

    // A huge width.
    std::string wide = data;
    // The same byte in the width entry turns 2 into 0x100002. The expected message shows that the
    // size is refused as such and not reported as a short file.
    wide[8 + 2 + 1 * 12 + 10] = 0x10;
    EXPECT_EQ(loadBytes(wide), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    // The first cut falls inside the directory, since the pixels begin only at 158. The second
    // leaves header and directory whole and shortens just the data at the end.
    EXPECT_EQ(loadBytes(data.substr(0, 100)), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
    EXPECT_EQ(loadBytes(data.substr(0, data.size() - 10)), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
}

TEST_F(TiffTest, PaletteValuesScaleBothWays) {
    const std::string data = written8Bit();
    // The colour map follows the four pixels at 158, hence 162. It has 768 values of 2 bytes, all
    // reds first, then all greens from + 512 and all blues from + 1024, so entry 1 is at + 2 in
    // each part.
    ASSERT_GE(data.size(), 162u + 1536u);
    // Red of entry 1 written as 0xFFFF, green as 128 * 65535 / 255 = 0x8080.
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 2]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 3]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 512 + 2]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 512 + 3]), 0x80);
    ASSERT_EQ(loadBytes(data), 1) << message;
    // Loading has to bring the 16-bit values back to 8 bits: 0xFFFF to 255 and 0x8080 to 128.
    EXPECT_EQ(image.getPixel(1, 1), 0xFFFF8000u);
}

TEST_F(TiffTest, WrittenImagesReloadUnchanged) {
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CImageFile rgba;
    rgba.width = 3;
    rgba.height = 2;
    rgba.bitsPerPixel = 32;
    ASSERT_EQ(rgba.allocate(), 1);
    for (int32_t i = 0; i < 6; ++i) {
        // Each pixel gets its own alpha and colour: the second is 0x22446688, the sixth
        // 0x66CD3398. Mixed-up channels or pixels therefore cannot pass.
        rgba.setPixel(i % 3, i / 3, 0x11223344u * static_cast<uint32_t>(i + 1));
    }
    rgba.setFileNameKeepImage("a.tif");
    ASSERT_EQ(rgba.save(message, sizeof(message)), 1) << message;
    // Six pixels of 4 bytes begin at 154 and end the file; there is no colour map behind them.
    EXPECT_EQ(readFile(folder.file("a.tif")).size(), 154u + 24u);

    CImageFile paletted;
    paletted.width = 2;
    paletted.height = 3;
    paletted.bitsPerPixel = 8;
    // Set before allocate(), so that the opacity plane is there for the loop below to fill.
    paletted.alphaKind = CImageFile::kOpacityPlane;
    ASSERT_EQ(paletted.allocate(), 1);
    for (int32_t i = 0; i < 6; ++i) {
        paletted.pixels[i] = static_cast<uint8_t>(i * 40);
        paletted.opacity[i] = static_cast<uint8_t>(250 - i);
    }
    for (int32_t i = 0; i < 768; ++i) {
        paletted.palette[i] = static_cast<uint8_t>(i * 7);
    }
    paletted.setFileNameKeepImage("p.tif");
    ASSERT_EQ(paletted.save(message, sizeof(message)), 1) << message;

    for (CImageFile* const source : {&rgba, &paletted}) {
        CImageFile back;
        // The new image gets its file name from the source this way, so load() opens the file just
        // saved.
        back.copyFileInfo(*source);
        ASSERT_EQ(back.load(message, sizeof(message)), 1) << message;
        EXPECT_EQ(back.alphaKind, source->alphaKind);
        for (int32_t y = 0; y < source->height; ++y) {
            for (int32_t x = 0; x < source->width; ++x) {
                EXPECT_EQ(back.getPixel(x, y), source->getPixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(TiffTest, ShortLastStripLoadsItsRows) {
    ASSERT_EQ(loadFile(kImages + "magick-palette.tif"), 1) << message;
    // The same picture from another file is the reference for the one cut into strips.
    uint32_t expected[16][16];
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            expected[y][x] = image.getPixel(x, y);
        }
    }
    // Six strips of 3 rows; the last holds only row 15.
    ASSERT_EQ(loadFile(kImages + "tiffcp-palette-strips.tif"), 1) << message;
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(image.getPixel(x, y), expected[y][x]) << x << "," << y;
        }
    }
    // Checked against fixed numbers too, since two loads that are wrong in the same way would
    // agree. It lies in the one-row strip: 17 * 15 = 255 for red and green, 255 - 240 = 15 for
    // blue.
    EXPECT_EQ(image.getPixel(15, 15), 0xFF000000u | 255u << 16 | 255u << 8 | 15u);
}

// Each kind of image the writer takes, read back by libtiff's tools and ImageMagick.
TEST_F(TiffTest, WrittenFilesReadTheSameInTheTiffTools) {
    for (const char* const tool : {imagetools::kConvert, imagetools::kTiffInfo, imagetools::kTiffDump}) {
        ASSERT_TRUE(imagetools::installed(tool));
    }
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    // The ASSERT inside leaves only the lambda, not the test. A row of 5 bytes is no multiple of
    // 4, so padded rows would show in the byte count: 15 is expected, not 24.
    const auto paletted = [](CImageFile& image, const bool withOpacity) {
        image.width = 5;
        image.height = 3;
        image.bitsPerPixel = 8;
        image.alphaKind = withOpacity ? CImageFile::kOpacityPlane : CImageFile::kNoAlpha;
        ASSERT_EQ(image.allocate(), 1);
        for (int32_t i = 0; i < 768; ++i) {
            image.palette[i] = static_cast<uint8_t>(i * 7);
        }
        for (int32_t i = 0; i < 15; ++i) {
            image.pixels[i] = static_cast<uint8_t>(i * 17);
            if (withOpacity) {
                // Falls from 250 to 26 over the 15 pixels, so it stays within a byte and differs
                // at each pixel.
                image.opacity[i] = static_cast<uint8_t>(250 - 16 * i);
            }
        }
    };
    CImageFile plain;
    paletted(plain, false);
    CImageFile withOpacity;
    paletted(withOpacity, true);
    CImageFile rgba;
    rgba.width = 5;
    rgba.height = 3;
    rgba.bitsPerPixel = 32;
    ASSERT_EQ(rgba.allocate(), 1);
    for (int32_t i = 0; i < 15; ++i) {
        rgba.setPixel(i % 5, i / 5, 0x0B1D2F41u * static_cast<uint32_t>(i + 1));
    }
    // The byte counts are 15 pixels times the samples: 15, 30 and 60. The colour map starts with
    // the reds of the first entries, 0, 21 and 42, each times 257 to fill 16 bits: 0, 5397, 10794.
    // The opacity plane is expected as a second sample beside the index.
    const struct {
        const char* name;
        CImageFile* image;
        std::vector<std::string> tags;  // as tiffdump lists them
        const char* photometric;        // as tiffinfo names it
    } cases[] = {
        {"plain.tif",
         &plain,
         {"ImageWidth (256) LONG (4) 1<5>", "ImageLength (257) LONG (4) 1<3>", "BitsPerSample (258) SHORT (3) 1<8>",
          "StripOffsets (273) LONG (4) 1<158>", "SamplesPerPixel (277) SHORT (3) 1<1>",
          "StripByteCounts (279) LONG (4) 1<15>", "Colormap (320) SHORT (3) 768<0 5397 10794 "},
         "Photometric Interpretation: palette color (RGB from colormap)"},
        {"opacity.tif",
         &withOpacity,
         {"BitsPerSample (258) SHORT (3) 2<8 8>", "StripOffsets (273) LONG (4) 1<158>",
          "SamplesPerPixel (277) SHORT (3) 1<2>", "StripByteCounts (279) LONG (4) 1<30>"},
         "Photometric Interpretation: palette color (RGB from colormap)"},
        {"rgba.tif",
         &rgba,
         {"BitsPerSample (258) SHORT (3) 4<8 8 8 8>", "Photometric (262) SHORT (3) 1<2>",
          "StripOffsets (273) LONG (4) 1<154>", "SamplesPerPixel (277) SHORT (3) 1<4>",
          "RowsPerStrip (278) LONG (4) 1<3>", "StripByteCounts (279) LONG (4) 1<60>"},
         "Photometric Interpretation: RGB color"},
    };
    for (const auto& c : cases) {
        c.image->setFileNameKeepImage(c.name);
        ASSERT_EQ(c.image->save(message, sizeof(message)), 1) << c.name << ": " << message;
        const std::string path = folder.file(c.name);
        const ProgramRun dump = imagetools::runOn(imagetools::kTiffDump, {}, path);
        ASSERT_EQ(dump.exitCode, 0) << dump.output;
        for (const std::string& tag : c.tags) {
            // Looks for each text anywhere in the dump, so the order of the tags and any further
            // ones do not matter.
            EXPECT_NE(dump.output.find(tag), std::string::npos) << c.name << " lacks " << tag << "\n" << dump.output;
        }
        const ProgramRun info = imagetools::runOn(imagetools::kTiffInfo, {}, path);
        ASSERT_EQ(info.exitCode, 0) << info.output;
        EXPECT_NE(info.output.find(c.photometric), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("Image Width: 5 Image Length: 3"), std::string::npos) << info.output;

        const imagetools::SMagickPixels read = imagetools::readPixels(path);
        ASSERT_EQ(read.run.exitCode, 0) << c.name << ": " << read.run.output;
        const CImageFile& image = *c.image;
        const auto expected = [&image](const int32_t x, const int32_t y) { return image.getPixel(x, y); };
        // Alpha is compared only if the image has some. An empty string means that no pixel
        // differs.
        EXPECT_EQ(imagetools::pixelMismatches(read, image.width, image.height, image.hasAlpha(), expected), "")
            << c.name << "\n" << read.run.output;
    }
}

}  // namespace

namespace {

TEST_F(TiffTest, RefusesSamplesPerPixelWhoseBitCountOverflows) {
    const std::string data = written8Bit();
    // Find SamplesPerPixel (277) in the little-endian directory at 8 and make it a LONG whose
    // eightfold wraps to 8 in 32 bits.
    const size_t count = static_cast<uint8_t>(data[8]) | static_cast<uint8_t>(data[9]) << 8;
    // Zero stands for "not found", which no real entry can be, as the first one starts at byte 10.
    size_t entry = 0;
    for (size_t e = 0; e < count && entry == 0; ++e) {
        const size_t at = 10 + e * 12;
        if ((static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8) == 277) {
            entry = at;
        }
    }
    ASSERT_NE(entry, 0u) << "the written file names its samples per pixel";
    // Times 8, 0x20000001 is 0x100000008 and 0x80000001 is 0x400000008; cut to 32 bits both are 8,
    // the depth of a valid image. The check therefore has to work on the sample count itself. Zero
    // samples have to be refused as well.
    for (const uint32_t samples : {0x20000001u, 0x80000001u, 0u}) {
        std::string wrapped = data;
        // Rewrites the entry as type 4, LONG, with a count of 1, so that the value field holds a
        // full 32-bit number.
        wrapped[entry + 2] = 4;
        wrapped[entry + 3] = 0;
        wrapped[entry + 4] = 1;
        wrapped[entry + 5] = wrapped[entry + 6] = wrapped[entry + 7] = 0;
        for (int i = 0; i < 4; ++i) {
            // Writes the value low byte first, in the byte order of the file.
            wrapped[entry + 8 + i] = static_cast<char>(samples >> (8 * i));
        }
        EXPECT_EQ(loadBytes(wrapped), 0) << "samples per pixel " << samples;
        EXPECT_STREQ(message, "File is corrupt.");
    }
}
}  // namespace
