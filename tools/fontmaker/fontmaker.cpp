// Bitmap fonts made from a system face: glyphs packed on a page and the descriptor.
#include "tools/fontmaker/fontmaker.h"

#include "engine/CImageFile.h"
#include "platform/fontRaster.h"
#include "support/COutStreamMemory.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Texels kept free at the page's edges and between neighbouring glyphs.
constexpr int32_t kPadding = 1;
constexpr int32_t kMaxPageSize = 1024;

// Filled in two stages: makeBitmapFont sets the image and the cell, then packGlyphs sets x and y.
// A glyph without ink, such as a space, keeps a width but has height 0, so it takes no room on the
// page.
struct SPlacedGlyph {
    plat::font::GlyphImage image;
    int32_t cellLeft = 0;   // the cell's left edge against the pen
    int32_t width = 0;
    int32_t height = 0;
    int32_t offset = 0;
    int32_t x = 0;
    int32_t y = 0;
};

bool writeFile(const std::string& path, const void* data, const size_t size, std::string& error) {
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "can't create " + path;
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    // Buffered bytes may reach the disk only on closing, so a failed fclose counts as a failed
    // write. Both calls run before the test, which closes the file even after a short write.
    if (!written || !closed) {
        error = "can't write " + path;
        return false;
    }
    return true;
}

// Shelves of glyphs, left to right and top to bottom, on a page of the given width; the height used.
int32_t packGlyphs(std::vector<SPlacedGlyph>& glyphs, const int32_t pageWidth) {
    int32_t x = kPadding;
    int32_t y = kPadding;
    int32_t shelf = 0;
    // Positions are overwritten on each call, so the same list can be packed again at another
    // width. Skipped glyphs keep 0, 0.
    for (SPlacedGlyph& g : glyphs) {
        if (g.width == 0 || g.height == 0) {
            continue;
        }
        // The padding on the right must fit too: on a 64 wide page with x at 50, a width of 13
        // ends exactly at 64 and stays, while 14 starts a new shelf.
        if (x + g.width + kPadding > pageWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + kPadding;
        shelf = std::max(shelf, g.height);
    }
    return y + shelf + kPadding;
}

// Values of 1 or less give 1; 64 stays 64 and 65 becomes 128.
int32_t powerOfTwoAtLeast(const int32_t value) {
    int32_t size = 1;
    while (size < value) {
        size *= 2;
    }
    return size;
}

}  // namespace

// Both outputs are built in memory before either is written, so a failure while rendering, packing
// or encoding leaves no new file behind.
bool makeBitmapFont(const SFontMakerOptions& options, std::string& error) {
    if (options.first < 0 || options.last > 255 || options.first > options.last) {
        error = "the codes must lie in 0..255, first before last";
        return false;
    }
    const auto encoding = plat::font::TextEncoding::Windows1252;
    const std::unique_ptr<plat::font::OsFont> face =
        options.fontFile.empty() ? plat::font::OsFont::open(options.faceName.c_str(), options.pixelHeight, encoding)
                                 : plat::font::OsFont::openFile(options.fontFile.c_str(), options.pixelHeight, encoding);
    if (face == nullptr) {
        error = "no face to open";
        return false;
    }
    const int32_t ascent = face->ascent();
    std::vector<SPlacedGlyph> glyphs(static_cast<size_t>(options.last - options.first + 1));
    for (int32_t code = options.first; code <= options.last; ++code) {
        SPlacedGlyph& g = glyphs[static_cast<size_t>(code - options.first)];
        // A code that can't be rendered still keeps its entry, since the descriptor has one line
        // per code and a line's place is the code less the first one.
        if (!face->renderCharacter(code, options.smooth, g.image)) {
            continue;
        }
        // The cell runs from the pen to the next pen position less the spacing, widened to the ink.
        const int32_t inkLeft = g.image.left;
        const int32_t inkRight = g.image.left + g.image.width;
        // The spacing is taken out here because the descriptor states it separately; at least one
        // texel of width remains.
        const int32_t advance = std::max(g.image.advance - options.spacing, 1);
        g.cellLeft = g.image.width > 0 ? std::min(0, inkLeft) : 0;
        const int32_t cellRight = g.image.width > 0 ? std::max(advance, inkRight) : advance;
        // With left -1, image width 9, advance 8 and spacing 1, the ink spans -1 to 8 and the
        // reduced advance is 7, so the cell runs from -1 to 8 and is 9 wide.
        g.width = cellRight - g.cellLeft;
        g.height = g.image.height;
        g.offset = g.image.height > 0 ? ascent - g.image.top : 0;
    }

    int32_t pageWidth = 64;
    int32_t pageHeight = 0;
    // The width doubles until the rounded height is no greater or the width reaches 1024. Each try
    // repacks everything, so the positions left in the glyphs belong to the final width, which the
    // texture coordinates below rely on.
    for (;;) {
        pageHeight = powerOfTwoAtLeast(packGlyphs(glyphs, pageWidth));
        if (pageHeight <= pageWidth || pageWidth >= kMaxPageSize) {
            break;
        }
        pageWidth *= 2;
    }
    if (pageHeight > kMaxPageSize) {
        error = "the glyphs do not fit a page of 1024 x 1024";
        return false;
    }

    CImageFile page;
    page.width = pageWidth;
    page.height = pageHeight;
    page.bitsPerPixel = 8;
    page.alphaKind = CImageFile::kOpacityPlane;
    if (page.allocate() == 0) {
        error = "out of memory";
        return false;
    }
    // A grey ramp makes index 255 white, so filling the pixels with 255 gives a white page and the
    // glyph shapes live only in the opacity plane.
    for (int32_t i = 0; i < 256; ++i) {
        page.palette[i * 3] = page.palette[i * 3 + 1] = page.palette[i * 3 + 2] = static_cast<uint8_t>(i);
    }
    std::fill_n(page.pixels, static_cast<size_t>(page.pitch) * pageHeight, 255);
    for (const SPlacedGlyph& g : glyphs) {
        if (g.width == 0 || g.height == 0) {
            continue;
        }
        // The cell may start left of the ink: left 2 with cellLeft 0 puts the ink two texels into
        // the cell, while left -1 with cellLeft -1 puts it at the cell's edge.
        const int32_t inkX = g.x + g.image.left - g.cellLeft;
        for (int32_t row = 0; row < g.image.height; ++row) {
            for (int32_t column = 0; column < g.image.width; ++column) {
                page.opacity[static_cast<size_t>(g.y + row) * page.opacityPitch + inkX + column] =
                    g.image.coverage[static_cast<size_t>(row) * g.image.width + column];
            }
        }
    }
    COutStreamMemory tiff;
    char message[256] = {};
    page.setFileNameKeepImage(options.pagePath.c_str());
    if (page.findFormat() == 0 || page.saveTo(&tiff, message, sizeof(message)) == 0) {
        error = std::string("can't make the page: ") + message;
        return false;
    }

    std::string text;
    char line[256];
    std::snprintf(line, sizeof(line), "; bitmap font, %d pixels, from %s\n1\n", options.pixelHeight, face->path());
    text += line;
    std::snprintf(line, sizeof(line), "; spacing, line height, line gap, shadow dx, shadow dy\n%d,%d,%d,%d,%d\n",
                  options.spacing, ascent + face->descent(), options.lineGap, options.shadowDx, options.shadowDy);
    text += line;
    std::snprintf(line, sizeof(line), "; first and last code, then x,y, width,height, offset, u,v, u,v\n%d,%d\n",
                  options.first, options.last);
    text += line;
    for (const SPlacedGlyph& g : glyphs) {
        // Texture coordinates are fractions of the page: x 1 and width 9 on a 128 wide page give u
        // from 0.0078125 to 0.078125.
        std::snprintf(line, sizeof(line), "%d,%d, %d,%d, %d, %.8f,%.8f, %.8f,%.8f\n", g.x, g.y, g.width, g.height,
                      g.offset, static_cast<double>(g.x) / pageWidth, static_cast<double>(g.y) / pageHeight,
                      static_cast<double>(g.x + g.width) / pageWidth, static_cast<double>(g.y + g.height) / pageHeight);
        text += line;
    }
    // The page goes first, and if it fails the descriptor is not written.
    return writeFile(options.pagePath, tiff.data(), static_cast<size_t>(tiff.length()), error) &&
           writeFile(options.descriptorPath, text.data(), text.size(), error);
}
