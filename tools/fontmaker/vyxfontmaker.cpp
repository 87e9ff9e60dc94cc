// Makes a bitmap font descriptor and its TIFF glyph page from a scalable face.
#include "tools/fontmaker/fontmaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns the exit code 2 so that main can pass it straight on; a font that could not be made
// exits with 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: vyxfontmaker DESCRIPTOR.fnt PAGE.tif PIXELHEIGHT [--face NAME | --file FONTFILE]\n"
                 "                    [--spacing N] [--gap N] [--shadow DX DY] [--range FIRST LAST] [--mono]\n");
    return 2;
}

// The whole text must be a number: "" and "12px" are refused and leave value as it was. The limit
// of 100000 either way also rejects strtol's clamped overflow and keeps the cast within int32_t.
bool readInt(const char* const text, int32_t& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -100000 || parsed > 100000) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return usage();
    }
    SFontMakerOptions options;
    options.descriptorPath = argv[1];
    options.pagePath = argv[2];
    if (!readInt(argv[3], options.pixelHeight) || options.pixelHeight <= 0) {
        return usage();
    }
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // Arguments remaining after this option. An option with too few values matches no branch
        // and ends in the usage text, so argv is not read past its end.
        const int left = argc - i - 1;
        bool ok = true;
        if (option == "--face" && left >= 1) {
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with dashes.
            options.faceName = argv[++i];
        } else if (option == "--file" && left >= 1) {
            options.fontFile = argv[++i];
        } else if (option == "--spacing" && left >= 1) {
            ok = readInt(argv[++i], options.spacing);
        } else if (option == "--gap" && left >= 1) {
            ok = readInt(argv[++i], options.lineGap);
        } else if (option == "--shadow" && left >= 2) {
            ok = readInt(argv[i + 1], options.shadowDx) && readInt(argv[i + 2], options.shadowDy);
            i += 2;
        } else if (option == "--range" && left >= 2) {
            // Only the number format is checked here; makeBitmapFont checks the bounds and order
            // of the codes.
            ok = readInt(argv[i + 1], options.first) && readInt(argv[i + 2], options.last);
            i += 2;
        } else if (option == "--mono") {
            options.smooth = false;
        } else {
            ok = false;
        }
        if (!ok) {
            return usage();
        }
    }
    std::string error;
    if (!makeBitmapFont(options, error)) {
        std::fprintf(stderr, "vyxfontmaker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
