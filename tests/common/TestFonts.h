#pragma once
#include "engine/CBitFont.h"
#include "engine/COSFont.h"

#include <cstdint>
#include <string>
#include <vector>

// A small bitmap font with known glyphs for tests.
constexpr int32_t kTestFontPageSize = 256;

// The glyphs of the test font: letters 5 x 7 one row below the pen, "W" 8 wide, "g" reaching
// three rows lower, "." a 2 x 2 dot, the space 3 wide without pixels; each in its own 16 x 16
// cell of the page.
SFontGlyph knownGlyph(int32_t c);
// One glyph line of a descriptor.
std::string glyphLine(const SFontGlyph& g);
// A descriptor of the test font (spacing 1, line height 10, line gap 2, shadow 2, 1) over the
// range; glyph lines after the given count are left out.
std::string knownDescriptor(const std::string& version = "1", const std::string& metrics = "1,10,2,2,1",
                            const std::string& range = "32,126", int32_t lines = 95);
// The page of the test font as a TIFF file: glyph rectangles fully opaque, the rest clear.
std::string blockPage();

// A font drawn by a stand-in for the system's, recording each text with its place.
class RecordingOSFont : public COSFont {
public:
    std::vector<std::string> drawn;
    int32_t drawText(const char* text, const int32_t x, const int32_t y, uint32_t, int32_t) override {
        drawn.push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
    int32_t getTextWidth(const char*) override { return 0; }
    int32_t getTextHeight(const char*) override { return 10; }
};
