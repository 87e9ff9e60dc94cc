// TGA files: loading ImageMagick's files, refusing bad ones and writing them.
#include "ImageTools.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "engine/CImageFile.h"
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kImages = std::string(VYX_SOURCE_DIR) + "/tests/data/images/";

// The 4 x 2 picture of the fixtures, 0x00RRGGBB.
constexpr uint32_t kPicture[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0x808080, 0xFFFF00, 0x00FFFF}};

class TgaTest : public ::testing::Test {
protected:
    // Loads bytes as a ".tga" through a memory stream.
    int32_t loadBytes(const std::string& data) {
        // The stream hands over bytes without a name, so the name has to be set before loadFrom()
        // for its ".tga" ending to be there when the reader is chosen. The image is shared by the
        // loads of a test, and each new load has to replace the result of the one before.
        image.setFileName("mem.tga");
        // The size is passed on its own because the data holds zero bytes, which would end a C
        // string early. The stream is a local, so it is gone before the pixels are checked.
        CInStreamMemory in(data.data(), static_cast<int32_t>(data.size()));
        return image.loadFrom(&in, message, sizeof(message));
    }
    int32_t loadFile(const std::string& hostPath) {
        return loadBytes(readFile(hostPath));
    }
    CImageFile image;
    // Starts as an empty string, so it can be printed in a failure report even when a load wrote
    // nothing into it.
    char message[256] = {};
};

// An 18-byte header and what follows it.
std::string tga(const int idLength, const int mapType, const int type, const int mapLength, const int mapEntryBits,
                const int width, const int height, const int depth, const int descriptor) {
    // Two-byte values go low byte first: a mapLength of 256 becomes 0, 1 and a width of 65535
    // becomes 0xFF, 0xFF. The fixed zeros are the first map index and the x and y origin. The
    // casts keep the low 8 bits and are needed because braces refuse a narrowing from a
    // non-constant int.
    const unsigned char h[18] = {
        static_cast<unsigned char>(idLength), static_cast<unsigned char>(mapType), static_cast<unsigned char>(type), 0, 0,
        static_cast<unsigned char>(mapLength), static_cast<unsigned char>(mapLength >> 8),
        static_cast<unsigned char>(mapEntryBits), 0, 0, 0, 0, static_cast<unsigned char>(width),
        static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(height), static_cast<unsigned char>(height >> 8),
        static_cast<unsigned char>(depth), static_cast<unsigned char>(descriptor)};
    // The length must be given, since the header is full of zero bytes and would otherwise be cut
    // at the first one.
    return std::string(reinterpret_cast<const char*>(h), 18);
}

TEST_F(TgaTest, LoadsImageMagickTrueColourFiles) {
    for (const char* name : {"magick-rgb24.tga", "magick-rgba32.tga"}) {
        // ASSERT leaves the test on a failed load, so the pixel checks below do not run on an
        // image that was not filled.
        ASSERT_EQ(loadFile(kImages + name), 1) << name << ": " << message;
        EXPECT_EQ(image.bitsPerPixel, 32);
        EXPECT_EQ(image.alphaKind, CImageFile::kPixelAlpha);
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // The mask drops the alpha byte, which differs between the two files, so that one
                // table of colours serves both.
                EXPECT_EQ(image.getPixel(x, y) & 0xFFFFFF, kPicture[y][x]) << name << " at " << x << "," << y;
            }
        }
        const uint32_t alpha = image.getPixel(0, 0) >> 24;
        if (std::string(name) == "magick-rgb24.tga") {
            EXPECT_EQ(alpha, 255u);
        } else {
            // Half of 255 is 127.5, which may be rounded either way, so a step of one to each side
            // of 128 is let through.
            EXPECT_NEAR(alpha, 128u, 1u);
        }
    }
}

TEST_F(TgaTest, LoadsImageMagickColourMappedFile) {
    ASSERT_EQ(loadFile(kImages + "magick-palette.tga"), 1) << message;
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(image.width, 16);
    // Samples two top corners, a point inside and the last pixel. The first pair gives the list
    // its element type, which lets the others be plain braces.
    for (const auto& [x, y] : {std::pair{0, 0}, {15, 0}, {3, 9}, {15, 15}}) {
        // The palette picture is a formula: red grows with x, green with y and blue falls with
        // both. At 3,9 this is red 51, green 153 and blue 255 - 24 - 72 = 159, so 0xFF33999F.
        const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(17 * x) << 16 | static_cast<uint32_t>(17 * y) << 8 |
                                  static_cast<uint32_t>(255 - 8 * x - 8 * y);
        EXPECT_EQ(image.getPixel(x, y), expected) << x << "," << y;
    }
}

TEST_F(TgaTest, BottomUpAndTopDownAndIdFieldGiveTheSameImage) {
    // Two rows of two pixels, stored blue, green, red. The first pixel, 01 02 03, therefore reads
    // as 0xFF030201, and the last, 0D 0E 0F, as 0xFF0F0E0D. Bytes that all differ make a swapped
    // row, column or channel visible.
    const std::string rows = std::string("\x01\x02\x03\x04\x05\x06", 6) + std::string("\x0a\x0b\x0c\x0d\x0e\x0f", 6);
    const std::string flipped = rows.substr(6) + rows.substr(0, 6);
    // Descriptor bit 0x20 says that the first stored row is the top one, so the rows go in as they
    // are.
    ASSERT_EQ(loadBytes(tga(0, 0, 2, 0, 0, 2, 2, 24, 0x20) + rows), 1) << message;
    const uint32_t topLeft = image.getPixel(0, 0);
    const uint32_t bottomRight = image.getPixel(1, 1);
    EXPECT_EQ(topLeft, 0xFF030201u);
    EXPECT_EQ(bottomRight, 0xFF0F0E0Du);
    // Without that bit the first stored row is the bottom one. The rows are swapped in the data,
    // so the loader has to swap them back to give the same picture.
    ASSERT_EQ(loadBytes(tga(0, 0, 2, 0, 0, 2, 2, 24, 0) + flipped), 1) << message;
    EXPECT_EQ(image.getPixel(0, 0), topLeft);
    EXPECT_EQ(image.getPixel(1, 1), bottomRight);
    // The ID field sits between header and pixels and has to be skipped by its length, 5. If it
    // were not, "hel" would be taken as the first pixel and give 0xFF6C6568.
    ASSERT_EQ(loadBytes(tga(5, 0, 2, 0, 0, 2, 2, 24, 0x20) + "hello" + rows), 1) << message;
    EXPECT_EQ(image.getPixel(0, 0), topLeft);
    EXPECT_EQ(image.getPixel(1, 1), bottomRight);
}

TEST_F(TgaTest, RefusesWhatItDoesNotRead) {
    // The first five carry enough data for their layout, so the header alone has to cause the
    // refusal: 256 map entries of 2 bytes and 4 pixels need 516 of the 600 bytes. The last four
    // have a supported type but are broken: a header cut to 10 bytes, 11 of 12 pixel bytes, 700 of
    // 768 map bytes, and a width of zero.
    const struct {
        std::string data;
        const char* message;
    } cases[] = {
        {tga(0, 1, 1, 256, 16, 2, 2, 8, 0) + std::string(600, '\0'), "Invalid colormapped image file format"},
        {tga(0, 1, 1, 16, 24, 2, 2, 8, 0) + std::string(600, '\0'), "Invalid colormapped image file format"},
        {tga(0, 0, 2, 0, 0, 2, 2, 16, 0) + std::string(8, '\0'), "16-bit truecolor image not supported"},
        {tga(0, 1, 2, 256, 24, 2, 2, 24, 0) + std::string(800, '\0'), "Truecolor image with colormap not supported"},
        {tga(0, 0, 10, 0, 0, 2, 2, 24, 0) + std::string(20, '\0'), ".TGA image type 10 not supported"},
        {tga(0, 0, 2, 0, 0, 2, 2, 24, 0).substr(0, 10), "Error accessing file, or file is corrupt"},
        {tga(0, 0, 2, 0, 0, 2, 2, 24, 0) + std::string(11, '\0'), "Error accessing file, or file is corrupt"},
        {tga(0, 1, 1, 256, 24, 2, 2, 8, 0) + std::string(700, '\0'), "Error accessing file, or file is corrupt"},
        {tga(0, 0, 2, 0, 0, 0, 2, 24, 0), "Error accessing file, or file is corrupt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loadBytes(c.data), 0) << c.message;
        // The whole text is compared, so a case that is refused for another reason than the one it
        // was built for fails here.
        EXPECT_STREQ(message, c.message);
    }
}

TEST_F(TgaTest, HugeSizeInATruncatedFileIsRefusedWithoutReadingRows) {
    // 65535 x 65535 pixels of 4 bytes come to 17179344900 bytes, more than 32 bits can hold. The
    // size itself must be refused, before the missing data matters.
    EXPECT_EQ(loadBytes(tga(0, 0, 2, 0, 0, 65535, 65535, 32, 0) + std::string(64, '\0')), 0);
    EXPECT_STREQ(message, "Out of memory");
    // 4096 x 4096 x 4 is 64 MiB, a size that is accepted, so this time the error comes from the
    // data, of which only 64 bytes exist.
    EXPECT_EQ(loadBytes(tga(0, 0, 2, 0, 0, 4096, 4096, 32, 0) + std::string(64, '\0')), 0);
    EXPECT_STREQ(message, "Error accessing file, or file is corrupt");
}

class TgaWriteTest : public ::testing::Test {
protected:
    TestFolder folder;
    // Members are built in the order they are declared, so folder must stay above this line, which
    // uses its path. They are destroyed in reverse, which ends the directory change before the
    // folder goes.
    ScopedCurrentDir inFolder{folder.path()};
    char message[256] = {};
};

// A failed ASSERT in here returns from this helper only; the calling test carries on with an image
// that has no pixels. The alpha goes into the top byte of each pixel.
void fillPicture(CImageFile& image, const uint32_t alpha) {
    // Size and depth have to be set before allocate(), which takes no arguments and works from
    // these fields.
    image.width = 4;
    image.height = 2;
    image.bitsPerPixel = 32;
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            image.setPixel(x, y, alpha << 24 | kPicture[y][x]);
        }
    }
}

TEST_F(TgaWriteTest, OpaqueImageIsWrittenAt24BitsAndReadsBackOpaque) {
    CImageFile image;
    fillPicture(image, 255);
    // The picture is already filled in, so it is named with the call that keeps the pixels;
    // setFileName() is used here for images about to be loaded.
    image.setFileNameKeepImage("shot.tga");
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
    const std::string data = readFile(folder.file("shot.tga"));
    // 42 bytes in all: the header and eight pixels of three bytes. With alpha it would be 50, and
    // an ID field or a footer would also show up in the size.
    ASSERT_EQ(data.size(), 18u + 4 * 2 * 3);
    // Byte 2 is the image type, 2 being uncompressed true colour, byte 16 the depth, and byte 17
    // the descriptor: top row first and no alpha bits.
    EXPECT_EQ(data[2], 2);
    EXPECT_EQ(data[16], 24);
    EXPECT_EQ(static_cast<uint8_t>(data[17]), 0x20);
    CImageFile back;
    back.setFileName("shot.tga");
    ASSERT_EQ(back.load(message, sizeof(message)), 1) << message;
    for (int32_t i = 0; i < 8; ++i) {
        // i counts pixels row by row: 6 is column 2 of row 1, which is yellow. The source was
        // opaque, so the alpha left out of the file has to come back as 0xFF.
        EXPECT_EQ(back.getPixel(i % 4, i / 4), 0xFF000000u | kPicture[i / 4][i % 4]);
    }
}

TEST_F(TgaWriteTest, PalettedImageWritesItsColourMapAndRefusesAlpha) {
    CImageFile image;
    image.width = 3;
    image.height = 2;
    image.bitsPerPixel = 8;
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t i = 0; i < 256; ++i) {
        // Palette entries are three bytes with red first. Only red is set, so a pixel's red equals
        // its index.
        image.palette[i * 3] = static_cast<uint8_t>(i);
    }
    // In an image 3 wide, byte 4 is column 1 of row 1. Its index 9 has to come back as 0xFF090000
    // through the written colour map.
    image.pixels[4] = 9;
    image.setFileNameKeepImage("p.tga");
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
    EXPECT_EQ(readFile(folder.file("p.tga")).size(), 18u + 768 + 6);
    CImageFile back;
    back.setFileName("p.tga");
    ASSERT_EQ(back.load(message, sizeof(message)), 1) << message;
    EXPECT_EQ(back.getPixel(1, 1), 0xFF090000u);

    // The alpha kind is changed first and the image allocated again, so that the opacity plane
    // exists when it is written to. An opacity of 3 makes the image really translucent.
    image.alphaKind = CImageFile::kOpacityPlane;
    image.opacityPitch = 0;
    ASSERT_EQ(image.allocate(), 1);
    image.opacity[0] = 3;
    EXPECT_EQ(image.save(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Cannot save paletted imaged with alpha");
    // The earlier save did create this file, so the refused save must also have removed it.
    EXPECT_FALSE(fileExists(folder.file("p.tga")));
}

TEST_F(TgaWriteTest, TwentyFourBitImageIsWrittenWithItsPixels) {
    CImageFile image;
    image.width = 4;
    image.height = 2;
    image.bitsPerPixel = 24;
    ASSERT_EQ(image.allocate(), 1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // The table's colours have a zero top byte, which a 24-bit pixel has no room for. The
            // reloaded file must still read as opaque, hence the 0xFF000000 in the check below.
            image.setPixel(x, y, kPicture[y][x]);
        }
    }
    image.setFileNameKeepImage("rgb.tga");
    ASSERT_EQ(image.save(message, sizeof(message)), 1) << message;
    const std::string data = readFile(folder.file("rgb.tga"));
    ASSERT_EQ(data.size(), 18u + 4 * 2 * 3);
    EXPECT_EQ(data[16], 24);
    CImageFile back;
    back.setFileName("rgb.tga");
    ASSERT_EQ(back.load(message, sizeof(message)), 1) << message;
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back.getPixel(i % 4, i / 4), 0xFF000000u | kPicture[i / 4][i % 4]) << i % 4 << "," << i / 4;
    }

    // A 16-bit image can be allocated but not written, and the refusal must not leave an empty or
    // partial file behind.
    CImageFile wide;
    wide.width = 2;
    wide.height = 2;
    wide.bitsPerPixel = 16;
    ASSERT_EQ(wide.allocate(), 1);
    wide.setFileNameKeepImage("wide.tga");
    EXPECT_EQ(wide.save(message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Can't save this format");
    EXPECT_FALSE(fileExists(folder.file("wide.tga")));
}

// Each kind of image the writer takes, written and read back by ImageMagick.
TEST_F(TgaWriteTest, WrittenFilesReadTheSameInImageMagick) {
    // A missing tool fails the test instead of passing it unnoticed.
    ASSERT_TRUE(imagetools::installed(imagetools::kConvert));
    ASSERT_TRUE(imagetools::installed(imagetools::kIdentify));
    CImageFile paletted;
    paletted.width = 16;
    paletted.height = 16;
    paletted.bitsPerPixel = 8;
    ASSERT_EQ(paletted.allocate(), 1);
    for (int32_t i = 0; i < 256; ++i) {
        paletted.palette[i * 3] = static_cast<uint8_t>(i);
        paletted.palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        paletted.palette[i * 3 + 2] = static_cast<uint8_t>(i * 7);
        // Both products wrap at 256: entry 40 gets blue 280 - 256 = 24. As 13 is odd, i * 13 goes
        // through all 256 indices once, so each palette entry is used by one pixel.
        paletted.pixels[i] = static_cast<uint8_t>(i * 13);
    }
    CImageFile clear;
    fillPicture(clear, 0);
    for (int32_t i = 0; i < 8; ++i) {
        // Alpha runs from 0x10 to 0xF0 in steps of 0x20, so no pixel is fully clear or fully
        // opaque and a lost alpha channel shows at each one.
        clear.setPixel(i % 4, i / 4, static_cast<uint32_t>(0x10 + 0x20 * i) << 24 | kPicture[i / 4][i % 4]);
    }
    CImageFile opaque;
    fillPicture(opaque, 255);
    CImageFile packed;
    packed.width = 4;
    packed.height = 2;
    packed.bitsPerPixel = 24;
    ASSERT_EQ(packed.allocate(), 1);
    for (int32_t i = 0; i < 8; ++i) {
        packed.setPixel(i % 4, i / 4, kPicture[i / 4][i % 4]);
    }
    // ImageMagick ends the line with "Matte" when it finds alpha. Without alpha only the blank
    // remains, so the trailing blanks are part of the expected text.
    const struct {
        const char* name;
        CImageFile* image;
        bool withAlpha;  // the file keeps alpha
        const char* identity;  // format, size, class and colour space
    } cases[] = {
        {"paletted.tga", &paletted, false, "TGA 16x16 PseudoClass sRGB "},
        {"clear.tga", &clear, true, "TGA 4x2 DirectClass sRGB Matte"},
        {"opaque.tga", &opaque, false, "TGA 4x2 DirectClass sRGB "},
        {"packed.tga", &packed, false, "TGA 4x2 DirectClass sRGB "},
    };
    for (const auto& c : cases) {
        c.image->setFileNameKeepImage(c.name);
        ASSERT_EQ(c.image->save(message, sizeof(message)), 1) << c.name << ": " << message;
        const std::string path = folder.file(c.name);
        EXPECT_EQ(imagetools::identify("%m %wx%h %r", path), c.identity) << c.name;
        const imagetools::SMagickPixels read = imagetools::readPixels(path);
        ASSERT_EQ(read.run.exitCode, 0) << c.name << ": " << read.run.output;
        const CImageFile& image = *c.image;
        // The 24-bit image was filled without alpha, so its expected value is made from the table
        // with full alpha. The table is 4 x 2 and fits only that case; the 16 x 16 image takes the
        // other branch.
        const auto expected = [&image](const int32_t x, const int32_t y) {
            return image.bitsPerPixel == 24 ? 0xFF000000u | kPicture[y][x] : image.getPixel(x, y);
        };
        EXPECT_EQ(imagetools::pixelMismatches(read, image.width, image.height, c.withAlpha, expected), "")
            << c.name << "\n" << read.run.output;
    }
}

}  // namespace
