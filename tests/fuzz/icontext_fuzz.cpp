// Texts with control tokens through the layout: no fault and no endless loop, a result within the
// runs given or -1 with an error text inside its buffer, and runs that align.
#include "tests/fuzz/fuzzfatal.h"

#include "core/actors/iconText.h"
#include "core/game/game.h"
#include "engine/CBitFont.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kRuns = 8;

// Glyphs 1 to 8 wide by code, 7 high one row below the pen; the space 3 wide.
void fillGlyphs(CBitFont& font) {
    for (int32_t c = 0; c < kFontGlyphs; ++c) {
        font.glyphs[c].width = 1 + c % 8;
        font.glyphs[c].height = 7;
        font.glyphs[c].offset = 1;
    }
    font.glyphs[static_cast<uint8_t>(' ')].width = 3;
    font.spacing = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    static CBitFont font;
    static const bool filled = (fillGlyphs(font), true);
    (void)filled;
    if (size < 2 || size > 8192) {
        return 0;
    }
    // The first byte picks the width, the second the control scheme and the error buffer's size.
    const int32_t width = data[0] == 255 ? -1 : data[0];
    gGame->gameControl = data[1] & 1;
    const size_t errorSize = 1 + (data[1] >> 1);
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    runGuarded([&] {
        SIconTextLayout layout;
        layout.setFont(&font);
        SIconTextRun runs[kRuns + 1];
        runs[kRuns].line = -12345;
        char error[130];
        std::memset(error, 'g', sizeof error);
        const int32_t count = layout.layout(text.c_str(), width, runs, kRuns, error, errorSize);
        if (error[errorSize] != 'g' || std::memchr(error, 0, errorSize) == nullptr) {
            fuzzCheckFailed("the error text left its buffer");
        }
        if (runs[kRuns].line != -12345) {
            fuzzCheckFailed("a run past the most runs was written");
        }
        if (count < -1 || count > kRuns) {
            fuzzCheckFailed("a run count outside the runs given");
        }
        if (count == -1 && errorSize > 1 && error[0] == '\0') {
            fuzzCheckFailed("a failed layout without an error text");
        }
        for (int32_t i = 0; i < count; ++i) {
            if (std::memchr(runs[i].text, 0, sizeof runs[i].text) == nullptr) {
                fuzzCheckFailed("a run's text without its end");
            }
            if (i > 0 && runs[i].line < runs[i - 1].line) {
                fuzzCheckFailed("runs out of line order");
            }
            if (runs[i].width < 0 || runs[i].height < 0) {
                fuzzCheckFailed("a run of negative size");
            }
        }
        if (count > 0) {
            alignIconTextRuns(layout, runs, count, 0, 0, 640, 480, 0, 0);
            if (iconTextHeight(runs, count) < 0) {
                fuzzCheckFailed("a negative text height");
            }
        }
    });
    return 0;
}
