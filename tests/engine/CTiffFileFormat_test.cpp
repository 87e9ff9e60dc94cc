#include "TestFolder.h"
#include "engine/CImageFile.h"
#include "platform/ui.h"
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kImages = std::string(VYX_SOURCE_DIR) + "/tests/data/images/";

constexpr uint32_t kPicture[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0x808080, 0xFFFF00, 0x00FFFF}};

std::string gDebugText;
void keepDebugText(const char* const text) {
    gDebugText += text;
}

class TiffTest : public ::testing::Test {
protected:
    int32_t loadBytes(const std::string& data) {
        image.setFileName("mem.tif");
        CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
        return image.loadFrom(&in, message, sizeof(message));
    }
    int32_t loadFile(const std::string& hostPath) {
        return loadBytes(readFile(hostPath));
    }
    // A file written by the engine from an 8-bit 2 x 2 image.
    std::string written8Bit() {
        TestFolder folder;
        ScopedCurrentDir inFolder{folder.path()};
        CImageFile source;
        source.width = 2;
        source.height = 2;
        source.bitsPerPixel = 8;
        EXPECT_EQ(source.allocate(), 1);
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
    EXPECT_NEAR(image.getPixel(2, 1) >> 24, 128u, 1u);
}

TEST_F(TiffTest, RgbFileIsOpaqueAndWarnsAboutItsSize) {
    gDebugText.clear();
    plat::ui::setDebugSink(keepDebugText);
    const int32_t loaded = loadFile(kImages + "magick-rgb.tif");
    plat::ui::setDebugSink(nullptr);
    ASSERT_EQ(loaded, 1) << message;
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(gDebugText,
              "*************************************************\n"
              "WARNING! You are flushing memory down the toilet!\n"
              "Please convert mem.tif to an indexed texture.\n"
              "*************************************************\n");
}

TEST_F(TiffTest, LittleAndBigEndianPaletteFilesLoadTheSame) {
    ASSERT_EQ(loadFile(kImages + "magick-palette.tif"), 1) << message;
    EXPECT_EQ(image.bitsPerPixel, 8);
    ASSERT_EQ(loadFile(kImages + "magick-palette.tif"), 1) << message;
    uint32_t expected[16][16];
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            expected[y][x] = image.getPixel(x, y);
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
    EXPECT_EQ(loadFile(kImages + "tiffcp-rgb-lzw.tif"), 0);
    EXPECT_STREQ(message, "Unsupported Compression: 5");

    std::string data = written8Bit();
    ASSERT_EQ(loadBytes(data), 1) << message;
    // Entry 9 (from 0) of the directory at 8 is RowsPerStrip: rename it to an ignored tag.
    std::string noRows = data;
    noRows[8 + 2 + 8 * 12] = static_cast<char>(0x99);
    EXPECT_EQ(loadBytes(noRows), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    std::string badMagic = data;
    badMagic[0] = 'X';
    EXPECT_EQ(loadBytes(badMagic), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    // StripOffsets (entry 6) pointing far beyond the end.
    std::string farStrip = data;
    farStrip[8 + 2 + 6 * 12 + 10] = 0x10;
    EXPECT_EQ(loadBytes(farStrip), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");

    // A huge width.
    std::string wide = data;
    wide[8 + 2 + 1 * 12 + 10] = 0x10;
    EXPECT_EQ(loadBytes(wide), 0);
    EXPECT_STREQ(message, "File is corrupt.");

    EXPECT_EQ(loadBytes(data.substr(0, 100)), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
    EXPECT_EQ(loadBytes(data.substr(0, data.size() - 10)), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
}

TEST_F(TiffTest, PaletteValuesScaleBothWays) {
    const std::string data = written8Bit();
    ASSERT_GE(data.size(), 162u + 1536u);
    // Red of entry 1 written as 0xFFFF, green as 128 * 65535 / 255 = 0x8080.
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 2]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 3]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 512 + 2]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(data[162 + 512 + 3]), 0x80);
    ASSERT_EQ(loadBytes(data), 1) << message;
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
        rgba.setPixel(i % 3, i / 3, 0x11223344u * static_cast<uint32_t>(i + 1));
    }
    rgba.setFileNameKeepImage("a.tif");
    ASSERT_EQ(rgba.save(message, sizeof(message)), 1) << message;
    EXPECT_EQ(readFile(folder.file("a.tif")).size(), 154u + 24u);

    CImageFile paletted;
    paletted.width = 2;
    paletted.height = 3;
    paletted.bitsPerPixel = 8;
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

}  // namespace

namespace {

TEST_F(TiffTest, RefusesSamplesPerPixelWhoseBitCountOverflows) {
    const std::string data = written8Bit();
    // Find SamplesPerPixel (277) in the little-endian directory at 8 and make it a LONG whose
    // eightfold wraps to 8 in 32 bits.
    const size_t count = static_cast<uint8_t>(data[8]) | static_cast<uint8_t>(data[9]) << 8;
    size_t entry = 0;
    for (size_t e = 0; e < count && entry == 0; ++e) {
        const size_t at = 10 + e * 12;
        if ((static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8) == 277) {
            entry = at;
        }
    }
    ASSERT_NE(entry, 0u) << "the written file names its samples per pixel";
    for (const uint32_t samples : {0x20000001u, 0x80000001u, 0u}) {
        std::string wrapped = data;
        wrapped[entry + 2] = 4;
        wrapped[entry + 3] = 0;
        wrapped[entry + 4] = 1;
        wrapped[entry + 5] = wrapped[entry + 6] = wrapped[entry + 7] = 0;
        for (int i = 0; i < 4; ++i) {
            wrapped[entry + 8 + i] = static_cast<char>(samples >> (8 * i));
        }
        EXPECT_EQ(loadBytes(wrapped), 0) << "samples per pixel " << samples;
        EXPECT_STREQ(message, "File is corrupt.");
    }
}
}  // namespace
