// Screen dumps and captures of 16-bit, 32-bit and paletted frames.
#include "TestFolder.h"
#include "TestFrame.h"
#include "engine/2d.h"
#include "engine/CImageFile.h"
#include "engine/screendump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;

namespace {

// Checks how the current frame is written to raw files, averaged into images and saved as a TGA. A
// TestFrame is never passed to the calls under test: creating one makes it the frame they read, so
// it has to exist before the call. File names are relative, and the fixture makes a test folder
// the current directory, where the results are then looked up. Fatal errors are checked in a child
// process by their exit code and message.
class ScreenDumpTest : public ::testing::Test {
protected:
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
};

TEST_F(ScreenDumpTest, SixteenBitFrameExpandsEachChannel) {
    TestFrame frame(2, 2, 16);
    frame.setPixel(0, 0, 0xFFFF);
    frame.setPixel(1, 0, 0xF800);
    frame.setPixel(0, 1, 0x07E0);
    // 0x0821 holds 1 in each channel. Red and blue shift up by 3 bits to 8, green by 2 bits to 4,
    // and the freed low bits stay zero, so white gives F8 FC F8 rather than FF.
    frame.setPixel(1, 1, 0x0821);
    // Everything from the first dot on is replaced, so both extensions give way to RAW.
    saveScreenRaw("shot.tga.bak");
    EXPECT_FALSE(fileExists(folder.file("shot.tga.bak")));
    // The length is given because the expected bytes contain zeros, which would end a plain C
    // string.
    EXPECT_EQ(readFile(folder.file("shot.RAW")),
              std::string("\xF8\xFC\xF8"
                          "\xF8\x00\x00"
                          "\x00\xFC\x00"
                          "\x08\x04\x08",
                          12));
}

TEST_F(ScreenDumpTest, ThirtyTwoBitFrameIsWrittenRowsFirst) {
    TestFrame frame(3, 2, 32);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            // Red carries the pixel's index, 0 to 5, so the order in the file can be read back.
            // The top byte is dropped: 6 pixels of 3 bytes make 18, and pixel 5 starts at byte 15.
            frame.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 3 + x) << 16 | 0x00AA00u | 0x01u);
        }
    }
    saveScreenRaw32("dump.x");
    const std::string raw = readFile(folder.file("dump.RAW"));
    ASSERT_EQ(raw.size(), 18u);
    EXPECT_EQ(raw.substr(0, 3), std::string("\x00\xAA\x01", 3));
    EXPECT_EQ(raw.substr(15, 3), std::string("\x05\xAA\x01", 3)) << "the last pixel of the bottom row";
}

TEST_F(ScreenDumpTest, OtherDepthsWriteNothing) {
    TestFrame frame(2, 2, 8);
    saveScreenRaw("eight.raw");
    EXPECT_FALSE(fileExists(folder.file("eight.RAW")));
}

TEST_F(ScreenDumpTest, NameWithoutExtensionIsFatal) {
    TestFrame frame(2, 2, 16);
    EXPECT_EXIT(saveScreenRaw("shot"), ::testing::ExitedWithCode(1), HasSubstr("saveScreenRaw16 - No ext found"));
    EXPECT_EXIT(saveScreenRaw32("shot"), ::testing::ExitedWithCode(1), HasSubstr("saveScreenRaw32 - No ext found"));
}

TEST_F(ScreenDumpTest, UnwritableOutputIsFatal) {
    TestFrame frame(2, 2, 32);
    // Writing a file inside busy.RAW makes that name a folder, so opening it as the output fails.
    folder.write("busy.RAW/inside", "a folder where the file should be");
    EXPECT_EXIT(saveScreenRaw("busy.raw"), ::testing::ExitedWithCode(1),
                HasSubstr("saveScreenRaw32 - Unable to open output"));
}

TEST_F(ScreenDumpTest, CaptureAveragesTheFramePixelsEachImagePixelCovers) {
    TestFrame frame(4, 2, 32);
    // Left half: red 10 and 30; right half: blue 100 and 200 over the two rows.
    frame.setPixel(0, 0, 0x0A0000);
    frame.setPixel(1, 0, 0x1E0000);
    frame.setPixel(0, 1, 0x0A0000);
    frame.setPixel(1, 1, 0x1E0000);
    frame.setPixel(2, 0, 0x000064);
    frame.setPixel(3, 0, 0x000064);
    frame.setPixel(2, 1, 0x0000C8);
    frame.setPixel(3, 1, 0x0000C8);
    CImageFile image;
    image.width = 2;
    image.height = 1;
    image.bitsPerPixel = 32;
    ASSERT_EQ(image.allocate(), 1);
    captureScreen(image);
    // The mean of 10 and 30 is 20, or 0x14. The top byte comes out as FF although the frame pixels
    // have 0 there.
    EXPECT_EQ(image.getPixel(0, 0), 0xFF140000u);
    EXPECT_EQ(image.getPixel(1, 0), 0xFF000096u);
}

TEST_F(ScreenDumpTest, CaptureReadsSixteenBitAndPaletteFrames) {
    TestFrame sixteen(1, 1, 16);
    sixteen.setPixel(0, 0, 0xF81F);
    EXPECT_EQ(readScreenPixel(0, 0), 0x00F800F8u);
    // The 16-bit frame still exists here; reads go to the frame made last.
    TestFrame eight(1, 1, 8);
    eight.setPixel(0, 0, 2);
    EXPECT_EQ(readScreenPixel(0, 0), 0x0010F720u) << "palette entry 2 of the test frame";
}

TEST_F(ScreenDumpTest, CaptureLargerThanTheFrameRepeatsPixels) {
    TestFrame frame(2, 1, 32);
    frame.setPixel(0, 0, 0x123456);
    frame.setPixel(1, 0, 0x654321);
    CImageFile image;
    image.width = 4;
    image.height = 2;
    image.bitsPerPixel = 32;
    ASSERT_EQ(image.allocate(), 1);
    captureScreen(image);
    // Two image columns fall on each frame column, so 0 and 1 show the first pixel, 2 and 3 the
    // second. Both image rows come from the single frame row.
    EXPECT_EQ(image.getPixel(1, 1), 0xFF123456u);
    EXPECT_EQ(image.getPixel(2, 0), 0xFF654321u);
}

TEST_F(ScreenDumpTest, CaptureIsSavedAsTgaAndReportsWhyOtherwise) {
    TestFrame frame(2, 2, 32);
    frame.setPixel(1, 1, 0x123456);
    char message[64] = {};
    ASSERT_EQ(saveScreenCapture("sshot\\shot00000.tga", 2, 2, message, sizeof(message)), 1) << message;
    CImageFile saved;
    saved.setFileName("sshot\\shot00000.tga");
    ASSERT_EQ(saved.load(message, sizeof(message)), 1) << message;
    EXPECT_EQ(saved.getPixel(1, 1), 0xFF123456u);
    // The extension selects the format; an unknown one returns 0 and leaves the reason in message.
    EXPECT_EQ(saveScreenCapture("sshot\\shot00001.bmp", 2, 2, message, sizeof(message)), 0);
    EXPECT_STREQ(message, "Unknown file format");
}

}  // namespace
