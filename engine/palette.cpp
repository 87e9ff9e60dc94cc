// The 16-bit pixel constants and the palette look-up.
#include "engine/palette.h"

#include "engine/2d.h"

// Converts the 256 palette entries into the frame buffer's pixel format and derives the 16-bit
// packing constants from the same channel losses and shifts. The tables are computed copies, so
// updatePaletteLookup has to run again after the palette, the depth or the channel layout changes.
SPixel16Constants gPixel16Constants = {0xF800, 0x07E0, 0x001F, 0xF80000, 0xFC00, 0xF8, 8, 5, 3};

namespace {

// A channel value shifted into place; shifts outside the word give no bits.
uint32_t placed(const uint32_t value, const int32_t shift) {
    return shift >= 0 && shift < 32 ? value << shift : 0;
}

uint32_t divided(const uint32_t value, const int32_t scale) {
    // A scale of 0 would divide by zero, so it gives no bits.
    return scale > 0 ? value / static_cast<uint32_t>(scale) : 0;
}

uint32_t kept(const int32_t loss) {
    // Clears the bits a channel loses: loss 3 gives 31, shifted back to 0xF8.
    return loss >= 0 && loss < 32 ? (255u >> loss) << loss : 0;
}

uint32_t field(const int32_t loss, const int32_t shift) {
    // Loss 2 with shift 5 gives 63 << 5, which is 0x07E0.
    return loss >= 0 && loss < 32 ? placed(255u >> loss, shift) : 0;
}

void updatePixel16Constants() {
    SPixel16Constants& c = gPixel16Constants;
    c.redField = field(redLoss, redShift);
    c.greenField = field(greenLoss, greenShift);
    c.blueField = field(blueLoss, blueShift);
    c.redKeptBits = kept(redLoss) << 16;
    c.greenKeptBits = kept(greenLoss) << 8;
    c.blueKeptBits = kept(blueLoss);
    c.totalLoss = static_cast<uint32_t>(redLoss + greenLoss + blueLoss);
    c.greenAndBlueLoss = static_cast<uint32_t>(greenLoss + blueLoss);
    c.blueLoss = static_cast<uint32_t>(blueLoss);
}

}  // namespace

void updatePaletteLookup() {
    if (bitsPerPixel == 16) {
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t* const entry = &vgaPalette[i * 3];
            // With scale 8 and shift 11, a red of 255 becomes 31 and then 0xF800.
            paletteTo16[i] = static_cast<uint16_t>(placed(divided(entry[0], redScale), redShift) |
                                                   placed(divided(entry[1], greenScale), greenShift) |
                                                   placed(divided(entry[2], blueScale), blueShift));
        }
        updatePixel16Constants();
    } else if (bitsPerPixel == 32) {
        for (int32_t i = 0; i < 256; ++i) {
            const uint8_t* const entry = &vgaPalette[i * 3];
            paletteTo32[i] = placed(entry[0], redShift) | placed(entry[1], greenShift) | placed(entry[2], blueShift);
        }
    }
}
