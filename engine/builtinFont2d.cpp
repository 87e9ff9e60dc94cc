// The built-in 2D font, drawn from glyph art.
#include "engine/builtinFont2d.h"

#include <string_view>

namespace {

// A glyph drawn as rows of 'X' (ink) and '.' (background), separated by '|', from row top down.
// Every row of a glyph has the glyph's width.
struct SGlyphArt {
    // A Windows-1252 character code, or kDotlessI for art that serves only as a base for accented
    // letters.
    int32_t code;
    // Grid row of the first art row, which saves drawing empty rows: '_' is a single row with top
    // 9.
    int32_t top;
    // For example 'i' is "X|.|X|X|X|X|X" with top 1: one column wide, with ink in row 1 and rows 3
    // to 7 and a gap in row 2.
    std::string_view rows;
};

// Stands for the dotless i, the base of the accented small i.
constexpr int32_t kDotlessI = 256;

// The order of entries is free, but a code may appear only once here and in the two tables below
// together, since storeGlyph() rejects a slot that is already filled. Every base named in
// kAccented needs an entry here.
constexpr SGlyphArt kGlyphArt[] = {
    {' ', 0, "...."},
    {'!', 1, "X|X|X|X|X|.|X"},
    {'"', 1, "X.X|X.X"},
    {'#', 1, ".X.X.|.X.X.|XXXXX|.X.X.|XXXXX|.X.X.|.X.X."},
    {'$', 0, "..X..|.XXXX|X.X..|X.X..|.XXX.|..X.X|..X.X|XXXX.|..X.."},
    {'%', 1, ".X...X.|X.X.X..|.X..X..|...X...|..X..X.|..X.X.X|.X...X."},
    {'&', 1, ".XX....|X..X...|.XX....|.XX...X|X..X.X.|X...X..|.XXX.XX"},
    {'\'', 1, "X|X"},
    {'(', 0, "..X|.X.|X..|X..|X..|X..|X..|.X.|..X"},
    {')', 0, "X..|.X.|..X|..X|..X|..X|..X|.X.|X.."},
    {'*', 1, "X.X|.X.|X.X"},
    {'+', 2, "..X..|..X..|XXXXX|..X..|..X.."},
    {',', 6, ".X|.X|X."},
    {'-', 4, "XXXXX"},
    {'.', 7, "X"},
    {'/', 1, "...X|...X|..X.|..X.|.X..|.X..|X..."},
    {'0', 1, ".XXXX.|X....X|X...XX|X..X.X|X.X..X|XX...X|.XXXX."},
    {'1', 1, "..XX..|.X.X..|...X..|...X..|...X..|...X..|.XXXXX"},
    {'2', 1, ".XXXX.|X....X|.....X|...XX.|..X...|.X....|XXXXXX"},
    {'3', 1, ".XXXX.|X....X|.....X|..XXX.|.....X|X....X|.XXXX."},
    {'4', 1, "....X.|...XX.|..X.X.|.X..X.|XXXXXX|....X.|....X."},
    {'5', 1, "XXXXXX|X.....|XXXXX.|.....X|.....X|X....X|.XXXX."},
    {'6', 1, "..XXX.|.X....|X.....|XXXXX.|X....X|X....X|.XXXX."},
    {'7', 1, "XXXXXX|.....X|....X.|...X..|..X...|..X...|..X..."},
    {'8', 1, ".XXXX.|X....X|X....X|.XXXX.|X....X|X....X|.XXXX."},
    {'9', 1, ".XXXX.|X....X|X....X|.XXXXX|.....X|....X.|.XXX.."},
    {':', 3, "X|.|.|.|X"},
    {';', 3, ".X|..|..|..|.X|X."},
    {'<', 2, "..X|.X.|X..|.X.|..X"},
    {'=', 3, "XXXXX|.....|XXXXX"},
    {'>', 2, "X..|.X.|..X|.X.|X.."},
    {'?', 1, ".XXX.|X...X|....X|...X.|..X..|.....|..X.."},
    {'@', 1, ".XXXXX.|X.....X|X..XX.X|X.X.X.X|X..XXX.|X......|.XXXXX."},
    {'A', 1, ".XXXX.|X....X|X....X|XXXXXX|X....X|X....X|X....X"},
    {'B', 1, "XXXXX.|X....X|X....X|XXXXX.|X....X|X....X|XXXXX."},
    {'C', 1, ".XXXX|X....|X....|X....|X....|X....|.XXXX"},
    {'D', 1, "XXXX..|X...X.|X....X|X....X|X....X|X...X.|XXXX.."},
    {'E', 1, "XXXXX|X....|X....|XXXX.|X....|X....|XXXXX"},
    {'F', 1, "XXXXX|X....|X....|XXXX.|X....|X....|X...."},
    {'G', 1, ".XXXX.|X.....|X.....|X..XXX|X....X|X....X|.XXXX."},
    {'H', 1, "X....X|X....X|X....X|XXXXXX|X....X|X....X|X....X"},
    {'I', 1, "X|X|X|X|X|X|X"},
    {'J', 1, "....X|....X|....X|....X|....X|X...X|.XXX."},
    {'K', 1, "X...X|X..X.|X.X..|XX...|X.X..|X..X.|X...X"},
    {'L', 1, "X....|X....|X....|X....|X....|X....|XXXXX"},
    {'M', 1, "X.....X|XX...XX|X.X.X.X|X..X..X|X.....X|X.....X|X.....X"},
    {'N', 1, "X....X|XX...X|X.X..X|X..X.X|X...XX|X....X|X....X"},
    {'O', 1, ".XXXX.|X....X|X....X|X....X|X....X|X....X|.XXXX."},
    {'P', 1, "XXXXX.|X....X|X....X|XXXXX.|X.....|X.....|X....."},
    {'Q', 1, ".XXXX.|X....X|X....X|X....X|X..X.X|X...X.|.XXX.X"},
    {'R', 1, "XXXXX.|X....X|X....X|XXXXX.|X..X..|X...X.|X....X"},
    {'S', 1, ".XXXX.|X....X|X.....|.XXXX.|.....X|X....X|.XXXX."},
    {'T', 1, "XXXXX|..X..|..X..|..X..|..X..|..X..|..X.."},
    {'U', 1, "X...X|X...X|X...X|X...X|X...X|X...X|.XXX."},
    {'V', 1, "X...X|X...X|X...X|X...X|.X.X.|.X.X.|..X.."},
    {'W', 1, "X.....X|X.....X|X.....X|X..X..X|X.X.X.X|XX...XX|X.....X"},
    {'X', 1, "X...X|X...X|.X.X.|..X..|.X.X.|X...X|X...X"},
    {'Y', 1, "X...X|X...X|.X.X.|..X..|..X..|..X..|..X.."},
    {'Z', 1, "XXXXX|....X|...X.|..X..|.X...|X....|XXXXX"},
    {'[', 0, "XX|X.|X.|X.|X.|X.|X.|X.|XX"},
    {'\\', 1, "X...|X...|.X..|.X..|..X.|..X.|...X"},
    {']', 0, "XX|.X|.X|.X|.X|.X|.X|.X|XX"},
    {'^', 1, "..X..|.X.X.|X...X"},
    {'_', 9, "XXXXX"},
    {'`', 1, "X"},
    {'a', 3, ".XXX.|....X|.XXXX|X...X|.XXXX"},
    {'b', 1, "X....|X....|XXXX.|X...X|X...X|X...X|XXXX."},
    {'c', 3, ".XXX|X...|X...|X...|.XXX"},
    {'d', 1, "....X|....X|.XXXX|X...X|X...X|X...X|.XXXX"},
    {'e', 3, ".XXX.|X...X|XXXXX|X....|.XXXX"},
    {'f', 1, "..XX|.X..|XXXX|.X..|.X..|.X..|.X.."},
    {'g', 3, ".XXX.|X...X|X...X|X...X|.XXXX|....X|.XXX."},
    {'h', 1, "X....|X....|XXXX.|X...X|X...X|X...X|X...X"},
    {'i', 1, "X|.|X|X|X|X|X"},
    {'j', 1, ".X|..|.X|.X|.X|.X|.X|.X|X."},
    {'k', 1, "X...|X...|X..X|X.X.|XX..|X.X.|X..X"},
    {'l', 1, "X|X|X|X|X|X|X"},
    {'m', 3, "XXX.XX.|X..X..X|X..X..X|X..X..X|X..X..X"},
    {'n', 3, "XXXX.|X...X|X...X|X...X|X...X"},
    {'o', 3, ".XXX.|X...X|X...X|X...X|.XXX."},
    {'p', 3, "XXXX.|X...X|X...X|X...X|XXXX.|X....|X...."},
    {'q', 3, ".XXXX|X...X|X...X|X...X|.XXXX|....X|....X"},
    {'r', 3, "X.XX|XX..|X...|X...|X..."},
    {'s', 3, ".XXXX|X....|.XXX.|....X|XXXX."},
    {'t', 1, ".X.|.X.|XXX|.X.|.X.|.X.|..X"},
    {'u', 3, "X...X|X...X|X...X|X...X|.XXXX"},
    {'v', 3, "X...X|X...X|.X.X.|.X.X.|..X.."},
    {'w', 3, "X.....X|X.....X|X..X..X|X.X.X.X|.X...X."},
    {'x', 3, "X...X|.X.X.|..X..|.X.X.|X...X"},
    {'y', 3, "X...X|X...X|X...X|X...X|.XXXX|....X|.XXX."},
    {'z', 3, "XXXXX|...X.|..X..|.X...|XXXXX"},
    {'{', 0, "..X|.X.|.X.|.X.|X..|.X.|.X.|.X.|..X"},
    {'|', 0, "X|X|X|X|X|X|X|X|X|X"},
    {'}', 0, "X..|.X.|.X.|.X.|..X|.X.|.X.|.X.|X.."},
    {'~', 3, ".XX..X|X..XX."},
    {kDotlessI, 3, "X|X|X|X|X"},
    {0x80, 1, "..XXXX|.X....|XXXX..|.X....|XXXX..|.X....|..XXXX"},
    {0x82, 6, ".X|.X|X."},
    {0x83, 1, "...XX|..X..|.XXX.|..X..|..X..|..X..|..X..|..X..|XX..."},
    {0x84, 6, ".X.X|.X.X|X.X."},
    {0x85, 7, "X.X.X"},
    {0x86, 1, "..X..|..X..|XXXXX|..X..|..X..|..X..|..X..|..X.."},
    {0x87, 1, "..X..|XXXXX|..X..|..X..|..X..|XXXXX|..X..|..X.."},
    {0x88, 1, ".X.|X.X"},
    {0x89, 1, ".X...X....|X.X.X.....|.X..X.....|...X......|..X..X..X.|..X.X.XX.X|.X...X..X."},
    {0x8B, 3, "..X|.X.|X..|.X.|..X"},
    {0x8C, 1, ".XXXXXXX|X...X...|X...X...|X...XXX.|X...X...|X...X...|.XXXXXXX"},
    {0x91, 1, ".X|X.|X."},
    {0x92, 1, ".X|.X|X."},
    {0x93, 1, ".X.X|X.X.|X.X."},
    {0x94, 1, ".X.X|.X.X|X.X."},
    {0x95, 3, "XXX|XXX|XXX"},
    {0x96, 4, "XXXXXX"},
    {0x97, 4, "XXXXXXXXX"},
    {0x98, 1, ".X.X|X.X."},
    {0x99, 1, "XXX.X...X|.X..XX.XX|.X..X.X.X|.X..X...X"},
    {0x9B, 3, "X..|.X.|..X|.X.|X.."},
    {0x9C, 3, ".XXX.XXX.|X...X...X|X...XXXXX|X...X....|.XXX.XXXX"},
    {0xA0, 0, "...."},
    {0xA1, 3, "X|.|X|X|X|X|X"},
    {0xA2, 2, "..X.|.XXX|X.X.|X.X.|X.X.|.XXX|..X."},
    {0xA3, 1, "..XX.|.X..X|.X...|XXXX.|.X...|.X...|XXXXX"},
    {0xA4, 2, "X...X|.XXX.|.X.X.|.XXX.|X...X"},
    {0xA5, 1, "X...X|X...X|.X.X.|XXXXX|..X..|XXXXX|..X.."},
    {0xA6, 0, "X|X|X|X|.|X|X|X|X|X"},
    {0xA7, 1, ".XXX.|X....|.XX..|X..X.|X...X|.X..X|..XX.|....X|.XXX."},
    {0xA8, 1, "X.X"},
    {0xA9, 1, ".XXXXX.|X.....X|X.XXX.X|X.X...X|X.XXX.X|X.....X|.XXXXX."},
    {0xAA, 1, ".XXX|X..X|.XXX|....|XXXX"},
    {0xAB, 3, "..X.X|.X.X.|X.X..|.X.X.|..X.X"},
    {0xAC, 4, "XXXXX|....X"},
    {0xAD, 4, "XXX"},
    {0xAE, 1, ".XXXXX.|X.....X|X.XX..X|X.X.X.X|X.XX..X|X.X.X.X|.XXXXX."},
    {0xAF, 0, "XXXXX"},
    {0xB0, 1, ".X.|X.X|.X."},
    {0xB1, 1, "..X..|..X..|XXXXX|..X..|..X..|.....|XXXXX"},
    {0xB2, 1, "XX.|..X|.X.|X..|XXX"},
    {0xB3, 1, "XXX|..X|.XX|..X|XXX"},
    {0xB4, 1, ".X|X."},
    {0xB5, 3, "X...X|X...X|X...X|X...X|XXX.X|X....|X...."},
    {0xB6, 1, ".XXXX|XXX.X|XXX.X|.XX.X|..X.X|..X.X|..X.X|..X.X"},
    {0xB7, 4, "X"},
    {0xB8, 8, ".X|X."},
    {0xB9, 1, ".X.|XX.|.X.|.X.|XXX"},
    {0xBA, 1, ".XX.|X..X|.XX.|....|XXXX"},
    {0xBB, 3, "X.X..|.X.X.|..X.X|.X.X.|X.X.."},
    {0xBC, 1, ".X...X.|XX..X..|.X.X...|..X..X.|.X..XX.|X..X.X.|...XXXX|.....X."},
    {0xBD, 1, ".X...X.|XX..X..|.X.X...|..X.XX.|.X....X|X....X.|....X..|....XXX"},
    {0xBE, 0, "XX.....|.X...X.|XX..X..|.X.X...|XXX..X.|.X..XX.|X..X.X.|...XXXX|.....X."},
    {0xBF, 3, "..X..|.....|..X..|.X...|X....|X...X|.XXX."},
    {0xC6, 1, ".XXXXXXX|X...X...|X...X...|XXXXXXX.|X...X...|X...X...|X...XXXX"},
    {0xD0, 1, ".XXX..|.X..X.|.X...X|XXX..X|.X...X|.X..X.|.XXX.."},
    {0xD7, 2, "X...X|.X.X.|..X..|.X.X.|X...X"},
    {0xD8, 1, ".XXXXX|X...XX|X..X.X|X.X..X|XX...X|X....X|XXXXX."},
    {0xDE, 1, "X....|XXXX.|X...X|X...X|XXXX.|X....|X...."},
    {0xDF, 1, ".XX..|X..X.|X..X.|X.X..|X..X.|X...X|X.XX."},
    {0xE6, 3, ".XXX.XXX.|....X...X|.XXXXXXXX|X...X....|.XXX.XXXX"},
    {0xF0, 1, ".X.X.|..X..|.X.X.|....X|.XXXX|X...X|.XXX."},
    {0xF7, 2, "..X..|.....|XXXXX|.....|..X.."},
    {0xF8, 3, ".XXXX|X..XX|X.X.X|XX..X|XXXX."},
    {0xFE, 1, "X....|X....|XXXX.|X...X|X...X|X...X|XXXX.|X....|X...."},
};

// Codes that Windows-1252 leaves unassigned show as an empty box.
constexpr int32_t kUnassignedCodes[] = {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
// The code 0 is not used: buildBuiltinFont() takes only the rows and the top and stores them under
// each unassigned code.
constexpr SGlyphArt kBoxArt = {0, 1, "XXXXX|X...X|X...X|X...X|X...X|X...X|XXXXX"};

// Marks above or below a letter, two rows each.
enum class EAccent { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCaron, kCedilla };

// Each mark must have exactly two rows, because accentedGrid() copies two and places them by that
// height.
constexpr std::string_view accentArt(const EAccent accent) {
    switch (accent) {
    case EAccent::kGrave:
        return "X.|.X";
    case EAccent::kAcute:
        return ".X|X.";
    case EAccent::kCircumflex:
        return ".X.|X.X";
    case EAccent::kTilde:
        return ".X.X|X.X.";
    case EAccent::kDiaeresis:
        // The blank second row keeps the height at two and leaves a clear row between the dots and
        // the letter.
        return "X.X|...";
    case EAccent::kRing:
        return "XX|XX";
    case EAccent::kCaron:
        return "X.X|.X.";
    case EAccent::kCedilla:
        // Same shape as the acute; only its place differs, as accentedGrid() puts it below the
        // letter.
        return ".X|X.";
    }
    // Reached only for a value outside the enumeration. gridOf() then finds a width of 0 and stops
    // the build.
    return "";
}

struct SAccented {
    int32_t code;
    // Looked up in kGlyphArt, not in the finished table, which is why the dotless i can be a base
    // although it gets no slot of its own.
    int32_t base;
    EAccent accent;
};

// Letters composed from a base and a mark instead of being drawn. A letter whose shape does not
// come out of that composition, such as 0xD8, has its own art in kGlyphArt instead.
constexpr SAccented kAccented[] = {
    {0x8A, 'S', EAccent::kCaron},     {0x8E, 'Z', EAccent::kCaron},     {0x9A, 's', EAccent::kCaron},
    {0x9E, 'z', EAccent::kCaron},     {0x9F, 'Y', EAccent::kDiaeresis}, {0xC0, 'A', EAccent::kGrave},
    {0xC1, 'A', EAccent::kAcute},     {0xC2, 'A', EAccent::kCircumflex}, {0xC3, 'A', EAccent::kTilde},
    {0xC4, 'A', EAccent::kDiaeresis}, {0xC5, 'A', EAccent::kRing},      {0xC7, 'C', EAccent::kCedilla},
    {0xC8, 'E', EAccent::kGrave},     {0xC9, 'E', EAccent::kAcute},     {0xCA, 'E', EAccent::kCircumflex},
    {0xCB, 'E', EAccent::kDiaeresis}, {0xCC, 'I', EAccent::kGrave},     {0xCD, 'I', EAccent::kAcute},
    {0xCE, 'I', EAccent::kCircumflex}, {0xCF, 'I', EAccent::kDiaeresis}, {0xD1, 'N', EAccent::kTilde},
    {0xD2, 'O', EAccent::kGrave},     {0xD3, 'O', EAccent::kAcute},     {0xD4, 'O', EAccent::kCircumflex},
    {0xD5, 'O', EAccent::kTilde},     {0xD6, 'O', EAccent::kDiaeresis}, {0xD9, 'U', EAccent::kGrave},
    {0xDA, 'U', EAccent::kAcute},     {0xDB, 'U', EAccent::kCircumflex}, {0xDC, 'U', EAccent::kDiaeresis},
    {0xDD, 'Y', EAccent::kAcute},     {0xE0, 'a', EAccent::kGrave},     {0xE1, 'a', EAccent::kAcute},
    {0xE2, 'a', EAccent::kCircumflex}, {0xE3, 'a', EAccent::kTilde},     {0xE4, 'a', EAccent::kDiaeresis},
    {0xE5, 'a', EAccent::kRing},      {0xE7, 'c', EAccent::kCedilla},   {0xE8, 'e', EAccent::kGrave},
    {0xE9, 'e', EAccent::kAcute},     {0xEA, 'e', EAccent::kCircumflex}, {0xEB, 'e', EAccent::kDiaeresis},
    {0xEC, kDotlessI, EAccent::kGrave}, {0xED, kDotlessI, EAccent::kAcute}, {0xEE, kDotlessI, EAccent::kCircumflex},
    {0xEF, kDotlessI, EAccent::kDiaeresis}, {0xF1, 'n', EAccent::kTilde}, {0xF2, 'o', EAccent::kGrave},
    {0xF3, 'o', EAccent::kAcute},     {0xF4, 'o', EAccent::kCircumflex}, {0xF5, 'o', EAccent::kTilde},
    {0xF6, 'o', EAccent::kDiaeresis}, {0xF9, 'u', EAccent::kGrave},     {0xFA, 'u', EAccent::kAcute},
    {0xFB, 'u', EAccent::kCircumflex}, {0xFC, 'u', EAccent::kDiaeresis}, {0xFD, 'y', EAccent::kAcute},
    {0xFF, 'y', EAccent::kDiaeresis},
};

// A glyph as a grid of ink flags while the table is built.
struct SGrid {
    int32_t width = 0;
    // Indexed by row, then column. Cells from width onwards stay false.
    bool ink[kBuiltinFontRows][kBuiltinFontMaxWidth] = {};
};

// A mistake in the art stops the build: constant evaluation cannot pass a throw.
constexpr void require(const bool condition) {
    if (!condition) {
        // A constexpr function may contain a throw as long as constant evaluation does not reach
        // it, so art that passes costs nothing and art that fails is a compile error.
        throw "malformed glyph art";
    }
}

// Turns art into a grid by walking its characters once, with row starting at top. The first row
// sets the width and every other row has to match it.
constexpr SGrid gridOf(const std::string_view rows, const int32_t top) {
    SGrid grid;
    // Art without a separator is a single row, so its whole length is the width: "XXXXX" gives 5,
    // "X.X|X.X" gives 3.
    grid.width = static_cast<int32_t>(rows.find('|') == std::string_view::npos ? rows.size() : rows.find('|'));
    require(grid.width >= 1 && grid.width < kBuiltinFontMaxWidth);
    int32_t row = top;
    int32_t column = 0;
    for (const char c : rows) {
        if (c == '|') {
            // A separator closes a row, so this is where a row that is too short is caught; one
            // that is too long already fails at its first extra character.
            require(column == grid.width);
            ++row;
            column = 0;
            continue;
        }
        // Checked before the write below, so row and column are within the grid when they are used
        // as indices.
        require(row < kBuiltinFontRows && column < grid.width && (c == 'X' || c == '.'));
        grid.ink[row][column++] = c == 'X';
    }
    // The last row has no separator after it, so its length is checked here.
    require(column == grid.width);
    return grid;
}

constexpr SGrid artGrid(const int32_t code) {
    for (const SGlyphArt& art : kGlyphArt) {
        if (art.code == code) {
            return gridOf(art.rows, art.top);
        }
    }
    // A base missing from kGlyphArt ends the build here. The return after it only satisfies the
    // function's return type.
    require(false);
    return {};
}

constexpr bool rowHasInk(const SGrid& grid, const int32_t row) {
    for (int32_t x = 0; x < grid.width; ++x) {
        if (grid.ink[row][x]) {
            return true;
        }
    }
    return false;
}

// Compares ink across the glyph's width only; two blank rows are equal too.
constexpr bool rowsEqual(const SGrid& grid, const int32_t a, const int32_t b) {
    for (int32_t x = 0; x < grid.width; ++x) {
        if (grid.ink[a][x] != grid.ink[b][x]) {
            return false;
        }
    }
    return true;
}

// A capital keeps rows 1 to 7 for itself; to make room for a mark above it loses one of two equal
// rows (the lowest pair when there is none) and moves down by one row.
constexpr void makeRoomAbove(SGrid& grid) {
    // Used when no two neighbouring rows match. 'Z' is such a letter: it loses row 6, and its
    // bottom bar in row 7 stays.
    int32_t dropped = 6;
    // Takes the topmost equal pair. In 'A' rows 2 and 3 are the same, so dropped becomes 2 and the
    // letter keeps its shape with one side row fewer.
    for (int32_t row = 1; row < 7; ++row) {
        if (rowsEqual(grid, row, row + 1)) {
            dropped = row;
            break;
        }
    }
    // Runs from the bottom up so that each row is read before it is overwritten; the other
    // direction would smear row 1 over all of them. Rows below the dropped one do not move, so the
    // letter still stands on row 7.
    for (int32_t row = dropped; row > 1; --row) {
        for (int32_t x = 0; x < grid.width; ++x) {
            grid.ink[row][x] = grid.ink[row - 1][x];
        }
    }
    // Row 1 still holds its old ink after the shift. Clearing it gives the mark rows 0 and 1.
    for (int32_t x = 0; x < grid.width; ++x) {
        grid.ink[1][x] = false;
    }
}

// Composes a letter in three steps: make room in a copy of the base if needed, find the row for
// the mark, then centre both in a grid as wide as the wider one. The art itself is not changed, so
// one base can serve several accents.
constexpr SGrid accentedGrid(const SAccented& accented) {
    SGrid base = artGrid(accented.base);
    const SGrid mark = gridOf(accentArt(accented.accent), 0);
    SGrid grid;
    // The mark can be the wider part: 'I' is 1 column and the circumflex 3, so the result is 3
    // wide with the stem in column 1.
    grid.width = base.width > mark.width ? base.width : mark.width;
    // The cedilla's place: rows 8 and 9, just under a letter that stands on row 7.
    int32_t markTop = 8;
    if (accented.accent != EAccent::kCedilla) {
        // Ink in row 1 tells a capital from the small bases, which start at row 3 and already have
        // two free rows above them.
        if (rowHasInk(base, 1)) {
            makeRoomAbove(base);
        }
        int32_t firstInk = 0;
        // Ends because every base has ink somewhere; a blank one would run off the grid.
        while (!rowHasInk(base, firstInk)) {
            ++firstInk;
        }
        // Puts the mark's two rows directly above the letter. A capital now starts at row 2,
        // giving 0; a small letter starts at row 3, giving 1. A base starting higher than row 2 at
        // this point would give a negative row.
        markTop = firstInk - 2;
    }
    // Halves round down, so an odd spare column goes to the right: a 4-wide tilde over a 5-wide
    // 'n' starts at column 0.
    const int32_t baseLeft = (grid.width - base.width) / 2;
    const int32_t markLeft = (grid.width - mark.width) / 2;
    for (int32_t row = 0; row < kBuiltinFontRows; ++row) {
        for (int32_t x = 0; x < base.width; ++x) {
            grid.ink[row][baseLeft + x] = base.ink[row][x];
        }
    }
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t x = 0; x < mark.width; ++x) {
            // Combined with what is there, so that a blank cell of the mark cannot erase ink of
            // the letter.
            grid.ink[markTop + row][markLeft + x] = grid.ink[markTop + row][markLeft + x] || mark.ink[row][x];
        }
    }
    return grid;
}

constexpr void storeGlyph(std::array<SBuiltinGlyph, kBuiltinFontGlyphs>& table, const int32_t code,
                          const SGrid& grid) {
    require(code >= kBuiltinFontFirst && code < kBuiltinFontFirst + kBuiltinFontGlyphs);
    SBuiltinGlyph& glyph = table[static_cast<size_t>(code - kBuiltinFontFirst)];
    // A width of 0 marks a free slot. This works because the table starts zeroed and gridOf()
    // accepts no width below 1, so a code listed twice stops the build.
    require(glyph[0] == 0);
    glyph[0] = static_cast<uint8_t>(grid.width);
    for (int32_t row = 0; row < kBuiltinFontRows; ++row) {
        for (int32_t x = 0; x < grid.width; ++x) {
            // Rows are packed by the glyph's own width, after the width byte, not by a fixed
            // stride. In a glyph 5 wide, row 3, column 2 is at 1 + 3 x 5 + 2 = 18. Bytes past the
            // last row stay 0.
            glyph[static_cast<size_t>(1 + row * grid.width + x)] = grid.ink[row][x] ? kBuiltinFontInk : 0;
        }
    }
}

// Fills the table from three sources: drawn glyphs, boxes for unassigned codes and composed
// letters. Their order does not matter, since composing reads the art and not the table.
constexpr std::array<SBuiltinGlyph, kBuiltinFontGlyphs> buildBuiltinFont() {
    // The braces zero every glyph, which the free-slot test in storeGlyph() and the final check
    // rely on.
    std::array<SBuiltinGlyph, kBuiltinFontGlyphs> table{};
    for (const SGlyphArt& art : kGlyphArt) {
        // The dotless i is only a part for composing and is no character of the font.
        if (art.code != kDotlessI) {
            storeGlyph(table, art.code, gridOf(art.rows, art.top));
        }
    }
    for (const int32_t code : kUnassignedCodes) {
        storeGlyph(table, code, gridOf(kBoxArt.rows, kBoxArt.top));
    }
    for (const SAccented& accented : kAccented) {
        storeGlyph(table, accented.code, accentedGrid(accented));
    }
    for (const SBuiltinGlyph& glyph : table) {
        // Proves that no code was forgotten: a slot none of the loops filled still has width 0. It
        // also holds widths to at most 12.
        require(glyph[0] >= 1 && glyph[0] <= 12);
    }
    return table;
}

}  // namespace

// constinit forces the table to be built during compilation. Without it a failed require() could
// turn into initialisation at program start, with the throw happening there. It also means the
// font is ready before any run-time initialiser uses it.
constinit const std::array<SBuiltinGlyph, kBuiltinFontGlyphs> builtinFont2d = buildBuiltinFont();
