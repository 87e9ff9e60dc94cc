// Bitmap fonts: loading, glyph metrics and printing text.
#include "engine/CBitFont.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The two constants are a pair: 1 / 1.1 is about 0.90909, the same relation setDepth keeps.
// Changing one without the other would give the vertices a z and an rhw that disagree.
constexpr float kLoadedDepth = 1.1f;
constexpr float kLoadedRecipDepth = 0.90909094f;

constexpr int32_t kSpaceCode = ' ';

// A distance a descriptor may give: no more than a page's size either way.
bool isWithinPage(const int32_t value) {
    return value >= -kMaxTextureSize && value <= kMaxTextureSize;
}
constexpr int32_t kIndexBufferBytes = kFontQuadIndices * static_cast<int32_t>(sizeof(uint16_t));

// Null for a code outside 0..255, which lets the metric getters answer 0 instead of reading past
// the table. The text loops index the table directly, since a byte cast to uint8_t can't leave it.
const SFontGlyph* glyphOf(const SFontGlyph* const glyphs, const int32_t c) {
    return c >= 0 && c < kFontGlyphs ? &glyphs[c] : nullptr;
}

// The length of the line that starts at text: up to a line feed or the end.
size_t lineLength(const char* const text) {
    // The line feed itself isn't counted: "ab\ncd" gives 2. Callers look at text[length] to tell
    // the end of the text from another line, then step over length + 1 characters.
    const char* const end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<size_t>(end - text) : std::strlen(text);
}

uint8_t channel(const uint32_t pixel, const int32_t shift) {
    return static_cast<uint8_t>(pixel >> shift);
}

}  // namespace

CBitFont::CBitFont() {
    vertexBlock = nullptr;
    reset();
}

// The OS font goes first because release ends in reset, which overwrites the osFont pointer.
CBitFont::~CBitFont() {
    delete osFont;
    osFont = nullptr;
    release();
}

// The order matters: the buffers must be freed while their pointers are still held, since reset
// only nulls them. Leaving the list keeps flushAll from reaching this font afterwards.
void CBitFont::release() {
    removeFromFontList();
    freeQuadBuffers();
    reset();
}

void CBitFont::reset() {
    std::memset(glyphs, 0, sizeof(glyphs));
    std::memset(&page, 0, sizeof(page));
    vertexBlock = nullptr;
    vertices = nullptr;
    indices = nullptr;
    vertexCount = 0;
    indexCount = 0;
    maxWidth = 0;
    maxHeight = 0;
    lineHeight = 0;
    spacing = 1;
    lineGap = 2;
    shadowDx = 2;
    shadowDy = 1;
    osFontMode = 0;
    osFont = nullptr;
    depth = 0.0f;
    recipDepth = 0.0f;
}

void CBitFont::removeFromFontList() {
    for (int32_t i = 0; i < fontCount; ++i) {
        if (fontList[i] == this) {
            // Closing the gap keeps the remaining fonts in load order. With three fonts and i = 1,
            // one pointer moves down; for the last font the move is zero bytes long. Stopping at
            // the first match is enough, as load never lists a font twice.
            std::memmove(&fontList[i], &fontList[i + 1], static_cast<size_t>(fontCount - i - 1) * sizeof(CBitFont*));
            --fontCount;
            fontList[fontCount] = nullptr;
            return;
        }
    }
}

// Only vertexBlock came from malloc; vertices points into it at an aligned address and must never
// be passed to free. Null pointers are fine here, so the call also works before any buffer exists.
void CBitFont::freeQuadBuffers() {
    std::free(vertexBlock);
    std::free(indices);
    vertexBlock = nullptr;
    vertices = nullptr;
    indices = nullptr;
}

// Old buffers are freed first, so a font can be loaded again. Zeroing the counts drops any quads
// still queued, because their vertices go with the old block.
void CBitFont::allocQuadBuffers() {
    vertexCount = 0;
    indexCount = 0;
    freeQuadBuffers();
    vertexBlock = std::malloc(kFontVertexBlockSize);
    if (vertexBlock == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    indices = static_cast<uint16_t*>(std::malloc(kIndexBufferBytes));
    if (indices == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    // Rounds up to the next multiple of 32: an address ending in 0x08 moves to 0x20, an already
    // aligned one stays. The start shifts by at most 31 bytes, which the vertices must leave room
    // for within kFontVertexBlockSize.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(vertexBlock) + 31) & ~static_cast<uintptr_t>(31);
    vertices = reinterpret_cast<SVertexD3DTL*>(aligned);
}

// Reads the descriptor from top to bottom, skipping one line before the version, the metrics and
// the glyph range, then derives the page name, gets fresh quad buffers and registers the font. The
// page image is only named here; its pixels are first asked for when selectTexture is called.
int32_t CBitFont::load(const char* const fileName) {
    CInStreamFile in;
    if (in.open("data", fileName, 0) == 0) {
        FATAL_ERROR("Can't open %s", fileName);
    }
    int32_t version = 0;
    in.skipLines(1);
    if (in.scanf("%d\n", &version) < 1) {
        FATAL_ERROR("%s is corrupt", fileName);
    }
    if (version != 1) {
        FATAL_ERROR("%s is wrong version", fileName);
    }
    in.skipLines(1);
    // The order in the file is fixed and differs from the member order: spacing, line height, line
    // gap, then the two shadow distances. Fewer than five converted numbers means a damaged file.
    if (in.scanf("%d,%d,%d,%d,%d\n", &spacing, &lineHeight, &lineGap, &shadowDx, &shadowDy) < 5) {
        FATAL_ERROR("%s is corrupt", fileName);
    }
    // Metrics beyond any page would overflow every measurement made with them.
    if (!isWithinPage(spacing) || lineHeight < 0 || !isWithinPage(lineHeight) || !isWithinPage(lineGap) ||
        !isWithinPage(shadowDx) || !isWithinPage(shadowDy)) {
        FATAL_ERROR("%s is corrupt", fileName);
    }
    in.skipLines(1);
    int32_t first = 0;
    int32_t last = 0;
    if (in.scanf("%d,%d\n", &first, &last) < 2) {
        FATAL_ERROR("%s is corrupt", fileName);
    }
    // The glyph table has 256 entries: a range beyond it would write past the font.
    if (first < 0 || last >= kFontGlyphs || first > last) {
        FATAL_ERROR("%s is corrupt", fileName);
    }
    // Codes outside first..last stay all zero, so they have no image and move the pen by spacing
    // alone. It also removes glyphs left by an earlier load.
    std::memset(glyphs, 0, sizeof(glyphs));
    for (int32_t c = first; c <= last; ++c) {
        SFontGlyph& g = glyphs[c];
        if (in.scanf("%d,%d, %d,%d, %d, %f,%f, %f,%f\n", &g.x, &g.y, &g.width, &g.height, &g.offset, &g.uLeft,
                     &g.vTop, &g.uRight, &g.vBottom) < 9) {
            FATAL_ERROR("%s is corrupt", fileName);
        }
        // A glyph rectangle must lie in the page's positive quarter; the page's far edges are
        // checked when it is drawn from.
        if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.width > kMaxTextureSize ||
            g.height > kMaxTextureSize || !isWithinPage(g.offset)) {
            FATAL_ERROR("%s is corrupt", fileName);
        }
    }
    in.close();

    depth = kLoadedDepth;
    recipDepth = kLoadedRecipDepth;
    maxWidth = 0;
    maxHeight = 0;
    for (const SFontGlyph& g : glyphs) {
        maxWidth = std::max(maxWidth, g.width);
        maxHeight = std::max(maxHeight, g.height);
    }

    char pageName[kMaxPath];
    // The page image shares the descriptor's path and base name; only the extension differs.
    std::snprintf(pageName, sizeof(pageName), "%s", fileName);
    changeExtension(pageName, ".tif");
    // A name of exactly kTextureNameSize characters is refused too, because the copy below also
    // needs a byte for the terminator.
    if (std::strlen(pageName) >= static_cast<size_t>(kTextureNameSize)) {
        FATAL_ERROR("Font page name too long: %s", pageName);
    }
    std::memset(&page, 0, sizeof(page));
    page.tag = kTextureRefTag;
    std::memcpy(page.name, pageName, std::strlen(pageName) + 1);

    allocQuadBuffers();

    // A font that is loaded again keeps its one place in the list. A second entry would survive
    // removeFromFontList and leave a dangling pointer after destruction.
    if (std::find(fontList, fontList + fontCount, this) == fontList + fontCount) {
        if (fontCount >= kMaxFonts) {
            FATAL_ERROR("Too many fonts");
        }
        fontList[fontCount++] = this;
    }
    return 1;
}

void CBitFont::cacheTexture() {
    if (page.name[0] != '\0') {
        selectTexture(&page, 0);
    }
}

// z must not be 0, as its reciprocal is taken. Both values are copied into each vertex as it is
// queued, so quads already waiting for flush keep their earlier depth.
void CBitFont::setDepth(const float z) {
    depth = z;
    recipDepth = 1.0f / z;
}

int32_t CBitFont::getSpaceWidth() const {
    return glyphs[kSpaceCode].width;
}

// Changes both drawing and measuring of spaces, as each reads this width. The drawing paths never
// paint the space glyph, so its width is free to differ from its image.
void CBitFont::setSpaceWidth(const int32_t width) {
    glyphs[kSpaceCode].width = width;
}

int32_t CBitFont::getCharWidth(const int32_t c) const {
    const SFontGlyph* const g = glyphOf(glyphs, c);
    return g != nullptr ? g->width : 0;
}

// The distance from the pen's y to the glyph's bottom edge: a glyph 10 high with offset 3 gives
// 13.
int32_t CBitFont::getCharHeight(const int32_t c) const {
    const SFontGlyph* const g = glyphOf(glyphs, c);
    return g != nullptr ? g->height + g->offset : 0;
}

int32_t CBitFont::getCharOffset(const int32_t c) const {
    const SFontGlyph* const g = glyphOf(glyphs, c);
    return g != nullptr ? g->offset : 0;
}

void CBitFont::setCharOffsets(const int32_t offset, int32_t first, int32_t last) {
    // The default is resolved before the range is clamped, so first = 65 alone changes just code
    // 65, while a negative first alone gives an empty range and changes nothing.
    if (last == -129) {
        last = first;
    }
    first = std::max(first, 0);
    last = std::min(last, kFontGlyphs - 1);
    for (int32_t c = first; c <= last; ++c) {
        glyphs[c].offset = offset;
    }
}

int32_t CBitFont::osFontQuery(const int32_t c) {
    return osFontMode != 0 && osFont != nullptr ? osFont->spareQuery(c) : 0;
}

int32_t CBitFont::drawString(const char* const text, const int32_t x, int32_t y, const int32_t colour,
                             const int32_t shadow) {
    if (text == nullptr) {
        return 0;
    }
    if (shadow != kFontNoShadow) {
        // The shadow is drawn first so that the text lands on top of it. Passing kFontNoShadow
        // ends the recursion after one level, and the shadow's own advance is ignored.
        drawString(text, x + shadowDx, y + shadowDy, shadow, kFontNoShadow);
    }
    if (osFontMode != 0) {
        return drawOsFontLines(text, x, y, colour);
    }
    if (hardwareActive != 0) {
        return drawDeferred(text, x, y, colour);
    }
    int32_t penX = x;
    for (const char* p = text; *p != '\0'; ++p) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would become a negative
        // code and miss its glyph.
        const int32_t c = static_cast<uint8_t>(*p);
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            penX = x;
            y += lineHeight + lineGap;
            continue;
        }
        // No shadow is passed on, because the whole string's shadow has already been drawn above.
        penX += drawGlyphSoftware(c, penX, y, colour, kFontNoShadow);
    }
    return penX - x;
}

// Each line goes to the OS font on its own; the caller's text is never written to.
int32_t CBitFont::drawOsFontLines(const char* text, const int32_t x, int32_t y, const int32_t colour) {
    if (osFont == nullptr) {
        return 0;
    }
    for (;;) {
        const size_t length = lineLength(text);
        char line[kOSFontTextSize];
        copyScreenText(line, sizeof(line), text, length);
        osFont->add(line, x, y, colour, -1);
        osFont->flush();
        if (text[length] == '\0') {
            return 0;
        }
        text += length + 1;
        y += lineHeight + lineGap;
    }
}

int32_t CBitFont::printLeft(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                            const char* const text) {
    return drawString(text, x, y, colour, shadow);
}

int32_t CBitFont::printRight(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                             const char* const text) {
    // A text 10 wide with x = 100 starts at 91 and covers 91..100, hence the + 1. For several
    // lines the widest one sets the start, and all lines begin at that same x.
    return drawString(text, x - getStringWidth(text) + 1, y, colour, shadow);
}

int32_t CBitFont::printCentered(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                                const char* const text) {
    return drawString(text, x - getStringWidth(text) / 2, y, colour, shadow);
}

int32_t CBitFont::printCenteredBetween(const int32_t x0, const int32_t x1, const int32_t y, const int32_t colour,
                                       const int32_t shadow, const char* const text) {
    // Both edges count as part of the span. With x0 = 0, x1 = 99 and a width of 10 the start is
    // (99 - 10 + 1) / 2 = 45, so the text covers 45..54 with 45 pixels free on each side.
    return drawString(text, (x0 + x1 - getStringWidth(text) + 1) / 2, y, colour, shadow);
}

int32_t CBitFont::printCenteredInClip(const int32_t y, const int32_t colour, const int32_t shadow,
                                      const char* const text) {
    return printCenteredBetween(clipLeft, clipRight, y, colour, shadow, text);
}

int32_t CBitFont::vprintfLeft(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                              const char* const format, va_list args) {
    char text[kFontFormatBufferSize];
    // Longer output is cut to 4095 characters plus the terminator. The call uses up args, so the
    // caller may only end the list afterwards, not read it again.
    std::vsnprintf(text, sizeof(text), format, args);
    return printLeft(x, y, colour, shadow, text);
}

int32_t CBitFont::vprintfRight(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                               const char* const format, va_list args) {
    char text[kFontFormatBufferSize];
    std::vsnprintf(text, sizeof(text), format, args);
    return printRight(x, y, colour, shadow, text);
}

int32_t CBitFont::vprintfCentered(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                                  const char* const format, va_list args) {
    char text[kFontFormatBufferSize];
    std::vsnprintf(text, sizeof(text), format, args);
    return printCentered(x, y, colour, shadow, text);
}

int32_t CBitFont::vprintfCenteredBetween(const int32_t x0, const int32_t x1, const int32_t y, const int32_t colour,
                                         const int32_t shadow, const char* const format, va_list args) {
    char text[kFontFormatBufferSize];
    std::vsnprintf(text, sizeof(text), format, args);
    return printCenteredBetween(x0, x1, y, colour, shadow, text);
}

int32_t CBitFont::vprintfCenteredInClip(const int32_t y, const int32_t colour, const int32_t shadow,
                                        const char* const format, va_list args) {
    char text[kFontFormatBufferSize];
    std::vsnprintf(text, sizeof(text), format, args);
    return printCenteredInClip(y, colour, shadow, text);
}

int32_t CBitFont::printfLeft(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                             const char* const format, ...) {
    va_list args;
    va_start(args, format);
    // The advance is held in a local because va_end must run before the function returns.
    const int32_t advance = vprintfLeft(x, y, colour, shadow, format, args);
    va_end(args);
    return advance;
}

int32_t CBitFont::printfRight(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                              const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t advance = vprintfRight(x, y, colour, shadow, format, args);
    va_end(args);
    return advance;
}

int32_t CBitFont::printfCentered(const int32_t x, const int32_t y, const int32_t colour, const int32_t shadow,
                                 const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t advance = vprintfCentered(x, y, colour, shadow, format, args);
    va_end(args);
    return advance;
}

int32_t CBitFont::printfCenteredBetween(const int32_t x0, const int32_t x1, const int32_t y, const int32_t colour,
                                        const int32_t shadow, const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t advance = vprintfCenteredBetween(x0, x1, y, colour, shadow, format, args);
    va_end(args);
    return advance;
}

int32_t CBitFont::printfCenteredInClip(const int32_t y, const int32_t colour, const int32_t shadow,
                                       const char* const format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t advance = vprintfCenteredInClip(y, colour, shadow, format, args);
    va_end(args);
    return advance;
}

// Quads are drawn in the order they were queued, with the page as texture and alpha blending on.
// Both counts return to 0 even when nothing was drawn, which drawDeferred relies on when it makes
// room.
void CBitFont::flush() {
    if (osFontMode != 0) {
        if (osFont != nullptr) {
            osFont->flush();
        }
        return;
    }
    if (vertexCount > 0 && indexCount > 0) {
        selectTexture(&page, 0);
        CMini3D::setRenderFlags(0);
        CMini3D::disableClipping();
        CMini3D::disableFog();
        CMini3D::enableAlphaBlend();
        // The last argument counts triangles: one glyph has 6 indices and so makes 2.
        CMini3D::polyList(vertices, vertexCount, indices, indexCount / 3);
        CMini3D::disableAlphaBlend();
        CMini3D::setRenderFlags(kDefaultRenderFlags);
    }
    vertexCount = 0;
    indexCount = 0;
}

void CBitFont::flushAll() {
    for (int32_t i = 0; i < fontCount; ++i) {
        fontList[i]->flush();
    }
}

// Nothing reaches the screen here; the quads wait in this font's buffers until flush or flushAll.
// Colour, alpha and depth are fixed at queueing time, so later changes to them don't affect
// waiting text.
int32_t CBitFont::drawDeferred(const char* const text, const int32_t x, const int32_t y, const int32_t colour) {
    uint32_t rgb = 0xFFFFFF;
    if (colour == kFontTrueColour) {
        rgb = static_cast<uint32_t>(trueRed & 255) << 16 | static_cast<uint32_t>(trueGreen & 255) << 8 |
              static_cast<uint32_t>(trueBlue & 255);
    } else if (colour >= 0 && colour <= 255) {
        // The palette holds three bytes per entry, red first: colour 10 reads bytes 30, 31 and 32.
        // Codes that are neither a palette entry nor kFontTrueColour keep the white set above.
        const uint8_t* const entry = &vgaPalette[colour * 3];
        rgb = static_cast<uint32_t>(entry[0]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[2];
    }
    // An alpha of 0.5 gives 127.5, cut to 127 or 0x7F, which goes in the top byte of the vertex
    // colour.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(getTextAlpha() * 255.0f)) & 255;
    const uint32_t quadColour = alpha << 24 | rgb;

    float penX = static_cast<float>(x);
    float penY = static_cast<float>(y);
    for (const char* p = text; *p != '\0'; ++p) {
        const int32_t c = static_cast<uint8_t>(*p);
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            penX = static_cast<float>(x);
            penY += static_cast<float>(lineHeight + lineGap);
            continue;
        }
        if (c == ' ') {
            penX += static_cast<float>(spacing + glyphs[kSpaceCode].width);
            continue;
        }
        // The index limit is reached first: 166 quads use 996 indices but only 664 vertices, and
        // the next glyph forces a flush. The vertex count must be read after this point, since the
        // flush sets it back to 0.
        if (vertexCount + 4 >= kFontQuadVertices || indexCount + 6 >= kFontQuadIndices) {
            flush();
        }
        const SFontGlyph& g = glyphs[c];
        // Direct3D's pretransformed vertices of this kind put pixel centres on whole coordinates.
        // Moving the quad back half a pixel lines texels up with pixels; without it the glyphs
        // could blur.
        const float left = penX - 0.5f;
        const float top = penY + static_cast<float>(g.offset) - 0.5f;
        const float right = left + static_cast<float>(g.width);
        const float bottom = top + static_cast<float>(g.height);
        const float corners[4][4] = {{left, top, g.uLeft, g.vTop},
                                     {right, top, g.uRight, g.vTop},
                                     {right, bottom, g.uRight, g.vBottom},
                                     {left, bottom, g.uLeft, g.vBottom}};
        const int32_t n = vertexCount;
        for (int32_t k = 0; k < 4; ++k) {
            SVertexD3DTL& v = vertices[n + k];
            v.sx = corners[k][0];
            v.sy = corners[k][1];
            v.z = depth;
            v.rhw = recipDepth;
            v.color = quadColour;
            v.specular = 0;
            v.u = corners[k][2];
            v.v = corners[k][3];
        }
        const uint16_t base = static_cast<uint16_t>(n);
        // Two triangles share the diagonal from top left to bottom right. For base 8 they are 8,
        // 9, 10 and 8, 10, 11, matching the corner order above.
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(&indices[indexCount], quad, sizeof(quad));
        vertexCount += 4;
        indexCount += 6;
        penX += static_cast<float>(g.width + spacing);
    }
    return static_cast<int32_t>(penX) - x;
}

bool CBitFont::isOutsideClip(const int32_t w, const int32_t h, const int32_t x, const int32_t y) const {
    // The clip edges are inclusive, hence the - 1. With clipRight = 639 a width of 10 fits at x =
    // 630, ending on 639, but not at 631.
    return x < clipLeft || y < clipTop || x + w - 1 > clipRight || y + h - 1 > clipBottom;
}

// A glyph that is partly outside the clip rectangle is left out whole, not cut. The advance is
// still returned whenever a valid code can't be painted, so the rest of the line keeps its
// position.
int32_t CBitFont::drawGlyphSoftware(const int32_t c, const int32_t x, const int32_t y, const int32_t colour,
                                    const int32_t shadow) {
    if (c < 0 || c >= kFontGlyphs) {
        return 0;
    }
    const SFontGlyph& g = glyphs[c];
    const int32_t advance = g.width + spacing;
    if (g.width <= 0 || g.height <= 0 || c == ' ' || frameRows == nullptr || frameRows[0] == nullptr) {
        return advance;
    }
    if (shadow != kFontNoShadow) {
        drawGlyphSoftware(c, x + shadowDx, y + shadowDy, shadow, kFontNoShadow);
    }
    const int32_t top = y + g.offset;
    if (isOutsideClip(g.width, g.height, x, top)) {
        return advance;
    }
    // The page must be current before the opacity map and the texture sizes below are read,
    // because those globals describe the selected texture.
    selectTexture(&page, 0);
    if (bitsPerPixel != 32) {
        return advance;
    }
    const uint8_t* const opacity = gSoftwareTexture.opacity;
    const int32_t rowLength = gCurrentTextureWidth;
    // The descriptor's rectangle must lie inside the page: anything else would read past the map.
    if (opacity == nullptr || g.x + g.width > gCurrentTextureWidth || g.y + g.height > gCurrentTextureHeight) {
        return advance;
    }
    // The software path uses ready-packed 32-bit colours, so the true and alternate colours must
    // have been packed for the current frame format. Other codes are masked to a palette index.
    uint32_t ink = 0;
    if (colour == kFontTrueColour) {
        ink = trueColor32;
    } else if (colour == kFontAltColour) {
        ink = altColor;
    } else {
        ink = paletteTo32[colour & 255];
    }
    const uint32_t inkRed = channel(ink, redShift);
    const uint32_t inkGreen = channel(ink, greenShift);
    const uint32_t inkBlue = channel(ink, blueShift);
    const int32_t globalAlpha = spanAlpha;
    for (int32_t row = 0; row < g.height; ++row) {
        const int32_t frameRow = top + row;
        if (frameRow < 0 || frameRow >= frameRowCapacity || frameRows[frameRow] == nullptr) {
            continue;
        }
        uint32_t* const pixels = reinterpret_cast<uint32_t*>(frameRows[frameRow]) + x;
        // The map has one opacity byte per texel, rowLength to a row. The size_t cast makes the
        // row product wide enough before it is added to the pointer.
        const uint8_t* const source = opacity + static_cast<size_t>(g.y + row) * rowLength + g.x;
        for (int32_t column = 0; column < g.width; ++column) {
            // Glyph opacity is scaled by the global alpha: 128 with a spanAlpha of 128 gives 64. A
            // spanAlpha within 0..256 keeps a at 255 or less, which the unsigned 255 - a below
            // needs in order not to wrap.
            const uint32_t a = static_cast<uint32_t>(source[column] * globalAlpha / 256);
            if (a == 0) {
                continue;
            }
            const uint32_t old = pixels[column];
            // The weights add up to 255 while the shift divides by 256, so a channel can't
            // overflow into its neighbour. Ink 255 over 0 with a = 128 gives 32640 >> 8 = 127; at
            // a = 255 it gives 254.
            const uint32_t red = (a * inkRed + (255 - a) * channel(old, redShift)) >> 8;
            const uint32_t green = (a * inkGreen + (255 - a) * channel(old, greenShift)) >> 8;
            const uint32_t blue = (a * inkBlue + (255 - a) * channel(old, blueShift)) >> 8;
            pixels[column] = red << redShift | green << greenShift | blue << blueShift;
        }
    }
    return advance;
}

int32_t CBitFont::getStringWidth(const char* text) const {
    if (text == nullptr) {
        return 0;
    }
    int32_t widest = 0;
    for (;;) {
        const size_t length = lineLength(text);
        int32_t width = 0;
        if (osFontMode != 0 && osFont != nullptr) {
            char line[kOSFontTextSize];
            copyScreenText(line, sizeof(line), text, length);
            width = osFont->getTextWidth(line);
        } else {
            for (size_t i = 0; i < length; ++i) {
                width += glyphs[static_cast<uint8_t>(text[i])].width + spacing;
            }
            // Spacing belongs between glyphs, so the one after the last is taken off: widths 5, 6
            // and 7 with spacing 1 give 20. The test keeps an empty line at 0 instead of -spacing.
            // Drawing returns an advance that still includes that last spacing.
            if (width > 0) {
                width -= spacing;
            }
        }
        widest = std::max(widest, width);
        if (text[length] == '\0') {
            return widest;
        }
        text += length + 1;
    }
}

int32_t CBitFont::getStringHeight(const char* const text) const {
    if (text == nullptr) {
        return 0;
    }
    int32_t lineFeeds = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        lineFeeds += *p == '\n' ? 1 : 0;
    }
    // The OS font measures a single line, the empty one too: its height is the text cell's.
    if (lineFeeds == 0 && osFontMode != 0 && osFont != nullptr) {
        char line[kOSFontTextSize];
        copyScreenText(line, sizeof(line), text, std::strlen(text));
        return osFont->getTextHeight(line);
    }
    if (text[0] == '\0') {
        return 0;
    }
    // A single line is measured by its lowest glyph edge, not by lineHeight, so "a" and "g" may
    // differ. Codes without an image are ignored, and an offset that would make the height
    // negative leaves it at 0.
    if (lineFeeds == 0) {
        int32_t tallest = 0;
        for (const char* p = text; *p != '\0'; ++p) {
            const SFontGlyph& g = glyphs[static_cast<uint8_t>(*p)];
            if (g.width > 0 && g.height > 0) {
                tallest = std::max(tallest, g.height + g.offset);
            }
        }
        return tallest;
    }
    // Each line feed adds a full line, a trailing one too: with lineHeight 10 and lineGap 2,
    // "a\nb" and "a\n" both give 10 + 12 = 22.
    return lineHeight + lineFeeds * (lineGap + lineHeight);
}

void CBitFont::setTrueColor(const uint32_t rgb) {
    // The input is 0xRRGGBB whatever the frame format: 0xFF8000 splits into 255, 128 and 0.
    setTrueColorRGB(static_cast<int32_t>(rgb >> 16 & 255), static_cast<int32_t>(rgb >> 8 & 255),
                    static_cast<int32_t>(rgb & 255));
}

// Only the packed form for the current bitsPerPixel is renewed, so the colour must be set again
// after a change of pixel depth. The plain components are kept in every mode because drawDeferred
// builds its vertex colour from them.
void CBitFont::setTrueColorRGB(const int32_t r, const int32_t g, const int32_t b) {
    if (bitsPerPixel == 16) {
        trueColor16 = packColor16(r, g, b);
    } else if (bitsPerPixel == 32) {
        trueColor32 = packRGB(r, g, b);
    } else if (bitsPerPixel != 8) {
        FATAL_ERROR("Invalid bitsPerPixel in CBitFont::setTrueColor");
    }
    trueRed = r;
    trueGreen = g;
    trueBlue = b;
}

uint32_t CBitFont::getTrueColorPacked() {
    return bitsPerPixel == 16 ? trueColor16 : trueColor32;
}

void CBitFont::setAltColor(const uint32_t packed) {
    // The value is stored as given and later split with the frame's channel shifts, so callers
    // must pass it already packed in that format.
    altColor = packed;
}

// Components must be within 0..255: they aren't masked, and a larger one would spill into the
// neighbouring channel. Outside 32-bit mode the result is plain 0xRRGGBB, not a frame buffer
// pixel.
uint32_t CBitFont::packRGB(const int32_t r, const int32_t g, const int32_t b) {
    if (bitsPerPixel == 32) {
        return static_cast<uint32_t>(r) << redShift | static_cast<uint32_t>(g) << greenShift |
               static_cast<uint32_t>(b) << blueShift;
    }
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

float CBitFont::getTextAlpha() {
    return CMini3D::alpha;
}
