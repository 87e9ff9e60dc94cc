#pragma once
#include "engine/COSFont.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::font {
class OsFont;
}

// Key colour of the text bitmap: pixels that keep it are not copied.
constexpr uint32_t kWinFontKey32 = 0x00FF00FF;
constexpr uint16_t kWinFontKey16 = 0x7C1F;
// The bitmap's size when nothing larger is asked for: the screen's width by this many rows.
constexpr int32_t kWinFontDefaultRows = 100;

// A system font drawing queued texts into the software frame buffer: each text is rendered in
// black into a private bitmap whose background is the key colour, and every pixel that is not
// the key colour is copied into the frame in the text's colour. While a rendering back end that
// draws pixel blocks is active, the frame's rows are not lent: the text goes there as a block.
class CWinFont : public COSFont {
public:
    // faceName is in the message table's encoding; pixelHeight is the character height.
    CWinFont(const char* faceName, int32_t pixelHeight, int32_t rowOffset, int32_t extraHeight);
    ~CWinFont() override;

    int32_t drawText(const char* text, int32_t x, int32_t y, uint32_t packedColour, int32_t value) override;
    // 0 when the text cannot be measured or the bitmap cannot be made.
    int32_t getTextWidth(const char* text) override;
    // The text cell's height + row offset + extra height; 0 when the bitmap cannot be made.
    int32_t getTextHeight(const char* text) override;
    int32_t spareQuery(int32_t character) override;
    // Makes the bitmap at least width x height (0 or less: the screen's width, 100 rows) at the
    // frame's depth; 1 when a usable bitmap exists.
    int32_t ensureBuffer(int32_t width, int32_t height);
    void freeBuffer();
    // drawText on the bitmap as it is.
    int32_t drawTextDirect(const char* text, int32_t x, int32_t y, uint32_t packedColour);

    // The bitmap (bufferWidth x bufferHeight pixels of bufferBitsPerPixel) and the ink mask the
    // face renders into.
    std::vector<uint8_t> bitmap;
    std::vector<uint8_t> inkMask;
    // A text's pixels for a back end that draws blocks (ink in the text's colour, the rest its key).
    std::vector<uint8_t> pixelBlock;
    // The face; null when no face could be opened, and then nothing draws or measures.
    std::unique_ptr<plat::font::OsFont> font;
    uint8_t* pixels = nullptr;
    char text[kOSFontTextSize] = {};
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    int32_t bufferBitsPerPixel = 0;
    int32_t reserved[2] = {};
    int32_t rowOffset = 0;
    int32_t extraHeight = 0;

private:
    // The bitmap pixel at (x, y) differs from the key colour.
    bool isInk(int32_t x, int32_t y) const;
    void renderToBitmap(int32_t width, int32_t height);
    // The ink of the bitmap's columns first..width-1 and rows 0..height-1, through APIDLLdrawPixels.
    void drawThroughBackEnd(int32_t x, int32_t y, int32_t firstColumn, int32_t width, int32_t height,
                            uint32_t packedColour);
};
