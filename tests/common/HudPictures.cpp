// The heads-up display's pictures written for tests and added to the texture cache.
#include "HudPictures.h"

#include "TestModels.h"

#include <cstdio>
#include <cstdlib>

// Writes relative to the current folder and aborts on the first failure, so a caller that gets
// control back has the full set.
void writeHudPictures() {
    for (const hudart::SPicture& picture : hudart::pictures()) {
        char message[256] = {};
        if (!hudart::writePicture(picture, "art", message, sizeof message)) {
            std::fprintf(stderr, "%s: %s\n", picture.name.c_str(), message);
            std::abort();
        }
    }
    std::FILE* const white = std::fopen((std::string("art/") + hudart::kWhiteName).c_str(), "wb");
    const std::string bytes = hudart::whiteRaw();
    // The order matters: the null test guards fwrite, and fclose is checked too because buffered
    // bytes may reach the disk only there, where a full disk would show.
    if (white == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), white) != bytes.size() || std::fclose(white) != 0) {
        std::fprintf(stderr, "cannot write %s\n", hudart::kWhiteName);
        std::abort();
    }
}

void addHudTextures() {
    for (const hudart::SPicture& picture : hudart::pictures()) {
        const size_t side = static_cast<size_t>(picture.size);
        std::vector<uint32_t> texels(side * side);
        for (int32_t y = 0; y < picture.size; ++y) {
            for (int32_t x = 0; x < picture.size; ++x) {
                // Texels are stored row by row: with a side of 32, the pixel at x 3, y 2 lands at
                // 2 * 32 + 3 = 67.
                texels[static_cast<size_t>(y) * side + static_cast<size_t>(x)] = hudart::texel(picture, x, y);
            }
        }
        addTexelTexture(picture.name, texels, picture.size);
    }
    addColourTexture(hudart::kWhiteName, 0xFFFFFFFFu);
}
