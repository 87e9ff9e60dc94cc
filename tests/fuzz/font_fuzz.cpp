// Bitmap font descriptors on any input: no fault, and a font that loads measures, wraps, fits and
// shortens text within the buffers it is given.
#include "tests/fuzz/fuzzfatal.h"

#include "engine/CBitFont.h"

#include <cstring>
#include <filesystem>

namespace {

// The text mixes a line break, bytes above 0x7F, control bytes and a run of spaces. The space
// after \xFF also ends that hex escape, which would otherwise take in the "e" of "end" if the two
// stood side by side.
constexpr const char* kSample = "The quick brown fox\njumps over the lazy dog. \xC9t\xE9 \x01\x7F\xFF   end";

// The caller must own size + 1 bytes and preset the last one to guard. A terminator has to lie
// within the first size bytes.
void checkWithin(const char* const buffer, const size_t size, const char guard) {
    if (std::memchr(buffer, 0, size) == nullptr || buffer[size] != guard) {
        fuzzCheckFailed("text fitting left its buffer");
    }
}

void exercise(const CBitFont& font) {
    // -1 and 256 lie just outside the byte range.
    for (int32_t c = -1; c <= 256; ++c) {
        font.getCharWidth(c);
    }
    font.getStringWidth(kSample);
    font.getStringHeight(kSample);
    for (const int32_t width : {0, 1, 40, 200, 100000}) {
        for (const int32_t flags : {0, 0x7F}) {
            // fitLine is told of 32 bytes and index 32 holds the guard. The buffer starts with
            // text in it, not empty.
            char line[33] = "appended ";
            line[32] = 'g';
            int32_t consumed = 0;
            font.fitLine(kSample, line, 32, width, flags, &consumed);
            checkWithin(line, 32, 'g');
            if (consumed < 0 || consumed > static_cast<int32_t>(std::strlen(kSample))) {
                fuzzCheckFailed("a fitted line consumed more than the text");
            }
        }
        char lines[4 * 24 + 1];
        lines[4 * 24] = 'g';
        font.wrapText(kSample, lines, 4, 24, width);
        if (lines[4 * 24] != 'g') {
            fuzzCheckFailed("wrapped lines left their buffer");
        }
        char joined[65];
        joined[64] = 'g';
        font.wrapTextToBuffer(kSample, joined, 64, width);
        checkWithin(joined, 64, 'g');
        char shortened[17];
        shortened[16] = 'g';
        font.truncateWithEllipsis(kSample, shortened, 16, width);
        checkWithin(shortened, 16, 'g');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* const data, const size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // The relative paths below need the working folder to be entered first.
    enterFuzzFolder();
    std::filesystem::create_directories("data");
    if (!writeFuzzFile("data/fuzz.fnt", data, size)) {
        fuzzCheckFailed("cannot write the input");
    }
    runGuarded([&] {
        CBitFont font;
        // A fatal error here unwinds to runGuarded and skips exercise().
        font.load("fuzz.fnt");
        exercise(font);
    });
    return 0;
}
