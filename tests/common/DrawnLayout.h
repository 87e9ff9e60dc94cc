#pragma once
// What a 2D screen drew, as the null back end recorded it, sorted into the pieces a person sees:
// strings of text (the glyphs of one line in one colour, drop shadows apart), plain boxes
// (untextured rectangles) and pictures (textured quads), with their rectangles; and the checks
// that no two of them run into each other and that none leaves the screen.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SLayoutRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float width() const { return right - left; }
    float height() const { return bottom - top; }
    // True when the two share more than a pixel each way (touching edges and a one-pixel graze
    // of a glyph's antialiased border do not count).
    bool overlaps(const SLayoutRect& other) const;
    bool containsAcross(const SLayoutRect& other) const { return left <= other.left && right >= other.right; }
    bool contains(const SLayoutRect& other) const {
        return containsAcross(other) && top <= other.top && bottom >= other.bottom;
    }
};

struct SLayoutText {
    uint32_t colour = 0;
    SLayoutRect bounds;
    std::vector<SLayoutRect> glyphs;
    // Each glyph's texture coordinates at its top-left corner: which glyph of the page it is.
    std::vector<std::pair<float, float>> texels;
};

struct SDrawnLayout {
    std::vector<SLayoutText> texts;      // without the drop shadows
    std::vector<SLayoutRect> shadows;    // every shadow glyph
    std::vector<SLayoutRect> boxes;      // untextured screen rectangles
    std::vector<SLayoutRect> pictures;   // textured screen quads
};

// Sorts the recorded lists: text is what the fonts drew at their depth, and a run of glyphs in
// the shadow colour is a drop shadow.
SDrawnLayout readDrawnLayout(float fontDepth, uint32_t shadowRgb);

// Which pieces count besides the texts.
struct SLayoutChecks {
    // Pictures count as solid pieces (full-screen ones, backgrounds, never do).
    bool pictures = true;
    // Solid pieces may overlap only where one holds the other (a bar's fill in its frame); off for
    // a display whose pieces are layered by design.
    bool solidsApart = true;
};

// The faults found, one line each: texts running into texts, texts running into boxes or pictures
// they are not written on (a box or picture as wide as the text, around it, is its backing), solid
// pieces overlapping, and anything beyond the w x h screen.
std::vector<std::string> layoutFaults(const SDrawnLayout& layout, int32_t w, int32_t h, SLayoutChecks checks);
