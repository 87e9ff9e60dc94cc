// The canvas: TIFF and TGA read back pixel for pixel, shapes and text, palettised TIFF.
#include "tools/gamedata/canvas.h"

#include "engine/CImageFile.h"
#include "support/CInStreamMemory.h"

#include <gtest/gtest.h>

namespace {

// Reads the bytes back through the engine's image reader of the name's format.
bool decode(const std::string& name, const std::string& bytes, CImageFile& image) {
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The name has to be set before loading, since it tells the reader which format to expect.
    image.setFileName(name.c_str());
    char message[256] = {};
    const bool loaded = image.loadFrom(&in, message, sizeof message) == 1;
    // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // here and callers assert on the result.
    EXPECT_TRUE(loaded) << name << ": " << message;
    return loaded;
}

// The backdrop's alpha is 0x80 and the shapes' is 0xFF, so a format that dropped or flattened the
// alpha would show up in the comparison.
CCanvas sampleCanvas() {
    CCanvas canvas(64, 32, 0x80102030u);
    canvas.fillRect(4, 4, 20, 12, 0xFFFF0000u);
    canvas.fillCircle(40.0f, 16.0f, 8.0f, 0xFF00FF00u);
    canvas.drawText("Ab", 2, 14, 14, 0xFFFFFFFFu, CCanvas::EFace::bold);
    return canvas;
}

}  // namespace

TEST(Canvas, TiffAndTgaReadBackPixelForPixel) {
    const CCanvas canvas = sampleCanvas();
    for (const char* name : {"picture.tif", "picture.tga"}) {
        std::string error;
        const std::string bytes = canvas.encode(name, error);
        ASSERT_FALSE(bytes.empty()) << error;
        CImageFile image;
        ASSERT_TRUE(decode(name, bytes, image));
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 32);
        // Differences are counted first, so a broken format gives one failure instead of up to 64
        // * 32 = 2048.
        int32_t differing = 0;
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                differing += image.getPixel(x, y) != canvas.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST(Canvas, ShapesAndTextLeaveInkWhereDrawn) {
    const CCanvas canvas = sampleCanvas();
    EXPECT_EQ(canvas.pixel(10, 8), 0xFFFF0000u);
    EXPECT_EQ(canvas.pixel(40, 16), 0xFF00FF00u);
    EXPECT_EQ(canvas.pixel(60, 2), 0x80102030u);
    // The searched box starts at the text's corner and ends at x 23, short of the circle, whose
    // left edge is at 32. Only pure white counts, so blended edge pixels do not.
    int32_t white = 0;
    for (int32_t y = 14; y < 32; ++y) {
        for (int32_t x = 2; x < 24; ++x) {
            white += canvas.pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_GT(white, 10) << "the text left no full-ink pixels";
    EXPECT_GT(CCanvas::textWidth("Ab", 14), CCanvas::textWidth("A", 14));
}

TEST(Canvas, PalettisedTiffKeepsIndicesAndOpacity) {
    CCanvas canvas(16, 16, 0x00000000u);
    canvas.fillRect(0, 0, 8, 16, 0xFFFFFFFFu);
    const std::vector<uint32_t> palette = {0xFF000000u, 0xFFFFFFFFu};
    std::string error;
    const std::string bytes = canvas.encodePalettised("p.tif", palette, true, error);
    ASSERT_FALSE(bytes.empty()) << error;
    CImageFile image;
    ASSERT_TRUE(decode("p.tif", bytes, image));
    EXPECT_EQ(image.bitsPerPixel, 8);
    // The alpha is masked off here and checked by itself on the next line.
    EXPECT_EQ(image.getPixel(2, 2) & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(image.getPixel(2, 2) >> 24, 0xFFu);
    // Both palette colours are opaque, so a clear right half shows that opacity is stored apart
    // from the palette.
    EXPECT_EQ(image.getPixel(12, 2) >> 24, 0u);
    const std::string raw = canvas.encodePalettised("p.raw", palette, false, error);
    // One byte for each of the 16 * 16 pixels and no header, so offsets 3 and 12 are pixels of the
    // top row: white is index 1, the clear half index 0.
    ASSERT_EQ(raw.size(), 256u);
    EXPECT_EQ(raw[3], '\1');
    EXPECT_EQ(raw[12], '\0');
}
