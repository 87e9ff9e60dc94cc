// Rasterising the operating system's fonts.
#include "platform/fontRaster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace plat::font {

namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five unassigned codes.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Lead bytes of two-byte code page 932 characters. The gap 0xA0..0xDF is left out on purpose:
// bytes there, such as the half-width katakana, stand alone.
bool isShiftJisLead(const uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Outside 0x80..0x9F the byte equals its code point; inside, the table decides. 0x80 becomes
// U+20AC, while the unassigned 0x81 becomes 0, which load() refuses and open() leaves out of the
// family name.
char32_t decodeWindows1252(const uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

// One code-page-932 character (one or two bytes) as a code point; 0 when it has none.
char32_t decodeCodePage932(iconv_t converter, const char* bytes, size_t length) {
    // iconv_open reports failure as -1, so a converter that could not be opened makes every
    // character undecodable instead of being passed to iconv.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    char32_t out = 0;
    char* in = const_cast<char*>(bytes);
    // The converter writes UTF-32LE straight into the char32_t, which gives the right value
    // because the host is little-endian too.
    char* outBytes = reinterpret_cast<char*>(&out);
    size_t outLeft = sizeof(out);
    // A call without input resets the converter, so a failed or incomplete character before this
    // one cannot affect the result.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Success needs exactly one code point: outLeft must have gone from 4 to 0. A lone lead byte
    // is an incomplete sequence, so iconv fails and the result is 0.
    if (iconv(converter, &in, &length, &outBytes, &outLeft) == static_cast<size_t>(-1) || outLeft != 0) {
        return 0;
    }
    return out;
}

// Picks the sequence length by range, then spreads the bits six at a time from the top. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, const char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A pixel of a rendered glyph as coverage 0..255.
uint8_t coverageAt(const FT_Bitmap& bitmap, const int32_t row, const int32_t column) {
    const uint8_t* const source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, leftmost pixel in the highest bit: column 10 is in byte 1, bit 5.
        return (source[column >> 3] >> (7 - (column & 7)) & 1) != 0 ? 255 : 0;
    }
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        // Scales the bitmap's own number of grey levels to 0..255; with 256 levels the value is
        // unchanged. The max keeps the divisor at 1 or more.
        return static_cast<uint8_t>(source[column] * 255 / std::max(1, bitmap.num_grays - 1));
    }
    return 0;
}

// Converts FreeType's 26.6 fixed point (64 units per pixel) to whole pixels, rounding up so that
// no part of the font's extent is cut: 64 gives 1, 65 gives 2.
int32_t pixelsUp(const FT_Pos value) {
    return static_cast<int32_t>((value + 63) >> 6);
}

// The file fontconfig matches to the face name; empty when it finds none.
std::string matchFace(const std::string& familyUtf8, const int32_t pixelHeight, const TextEncoding encoding) {
    if (FcInit() == FcFalse) {
        return {};
    }
    FcPattern* const pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return {};
    }
    // Without a family the pattern still carries size, weight and slant, so fontconfig picks its
    // default face.
    if (!familyUtf8.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    }
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (encoding == TextEncoding::CodePage932) {
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    }
    // Both substitutions must run before FcFontMatch: they apply the configured aliases and fill
    // in the properties the pattern left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the closest face, not necessarily one of the requested name, so an unknown name
    // normally still gives a path.
    FcPattern* const match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        // The string belongs to the match pattern, so it is copied before that pattern is
        // destroyed.
        path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace

// Owns the FreeType and iconv handles. The face has a single glyph slot that each load()
// overwrites, and the converter keeps state as well, so even the const methods of one font must
// not run at the same time on several threads.
struct OsFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    TextEncoding encoding = TextEncoding::Windows1252;
    iconv_t shiftJis = reinterpret_cast<iconv_t>(-1);
    std::string path;
    int32_t ascent = 0;
    int32_t descent = 0;

    ~Impl() {
        if (shiftJis != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(shiftJis);
        }
        // The face has to go before its library: FT_Done_FreeType also frees the faces still
        // attached, and releasing one afterwards would touch freed memory.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    // The code points of a text, with the number of bytes each took.
    template <typename Visit>
    void decode(const char* text, const Visit& visit) const {
        const size_t length = std::strlen(text);
        for (size_t i = 0; i < length;) {
            const uint8_t byte = static_cast<uint8_t>(text[i]);
            // A lead byte takes the next byte with it even if the pair turns out to be invalid. As
            // the last byte of the text it falls to the single-byte branch, so nothing past the
            // end is read.
            if (encoding == TextEncoding::CodePage932 && isShiftJisLead(byte) && i + 1 < length) {
                visit(decodeCodePage932(shiftJis, text + i, 2));
                i += 2;
            } else if (encoding == TextEncoding::CodePage932) {
                visit(decodeCodePage932(shiftJis, text + i, 1));
                i += 1;
            } else {
                visit(decodeWindows1252(byte));
                i += 1;
            }
        }
    }

    char32_t decodeCode(const int32_t code) const {
        if (code > 0xFF) {
            // The high byte comes first, as in a text: 0x82A0 becomes the bytes 82 A0, which
            // decode to U+3042. Windows-1252 has no two-byte characters, so there the result is 0.
            const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            return encoding == TextEncoding::CodePage932 ? decodeCodePage932(shiftJis, bytes, 2) : 0;
        }
        const char byte = static_cast<char>(code);
        return encoding == TextEncoding::CodePage932 ? decodeCodePage932(shiftJis, &byte, 1)
                                                      : decodeWindows1252(static_cast<uint8_t>(code));
    }

    bool load(const char32_t c, const FT_Int32 flags) const {
        if (c == 0) {
            return false;
        }
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 is the face's missing-glyph box. Treating it as a failure means unknown
        // characters are skipped instead of drawn as boxes. On success the glyph stays in
        // face->glyph only until the next load.
        return index != 0 && FT_Load_Glyph(face, index, flags) == 0;
    }
};

OsFont::OsFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {
}

OsFont::~OsFont() = default;

// Each early return lets the unique_ptr destroy Impl, which releases whatever was acquired so far;
// handles whose creation failed are set back to null first so that the destructor skips them.
std::unique_ptr<OsFont> OsFont::openFile(const char* const path, const int32_t pixelHeight,
                                         const TextEncoding encoding) {
    if (path == nullptr || path[0] == '\0' || pixelHeight <= 0) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(impl->library, path, 0, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    // load() looks glyphs up by code point, so a face without a Unicode character map is refused.
    // A width of 0 tells FreeType to use the height for both directions.
    if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        return nullptr;
    }
    impl->encoding = encoding;
    if (encoding == TextEncoding::CodePage932) {
        // A failed iconv_open does not fail the font: it opens, but every character then decodes
        // to 0 and is skipped.
        impl->shiftJis = iconv_open("UTF-32LE", "CP932");
    }
    impl->path = path;
    impl->ascent = pixelsUp(impl->face->size->metrics.ascender);
    // FreeType gives the descender as a negative number below the baseline, so it is negated
    // before rounding up.
    impl->descent = pixelsUp(-impl->face->size->metrics.descender);
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<OsFont>(new OsFont(std::move(impl)));
}

std::unique_ptr<OsFont> OsFont::open(const char* const faceName, const int32_t pixelHeight,
                                     const TextEncoding encoding) {
    std::string family;
    if (faceName != nullptr) {
        iconv_t converter = reinterpret_cast<iconv_t>(-1);
        if (encoding == TextEncoding::CodePage932) {
            converter = iconv_open("UTF-32LE", "CP932");
        }
        // A bare Impl, without library or face, serves only to decode the name to UTF-8 for
        // fontconfig. It takes over the converter and closes it at the end of this block.
        Impl decoder;
        decoder.encoding = encoding;
        decoder.shiftJis = converter;
        decoder.decode(faceName, [&family](const char32_t c) {
            if (c != 0) {
                appendUtf8(family, c);
            }
        });
    }
    const std::string matched = matchFace(family, pixelHeight, encoding);
    // An empty match makes openFile return null, so both a failed match and a file that will not
    // open lead to the fallback face.
    if (auto font = openFile(matched.c_str(), pixelHeight, encoding)) {
        return font;
    }
    return openFile(kFallbackFontPath, pixelHeight, encoding);
}

const char* OsFont::path() const {
    return mImpl->path.c_str();
}

int32_t OsFont::ascent() const {
    return mImpl->ascent;
}

int32_t OsFont::descent() const {
    return mImpl->descent;
}

int32_t OsFont::textWidth(const char* const text) const {
    int32_t width = 0;
    mImpl->decode(text, [this, &width](const char32_t c) {
        // Uses the same monochrome target as drawText, so the hinted advances agree, but does not
        // render. Characters that fail to load add no width.
        if (mImpl->load(c, FT_LOAD_TARGET_MONO)) {
            // Rounds each 26.6 advance to the nearest pixel before adding: 480 units (7.5 pixels)
            // count as 8, 479 as 7.
            width += static_cast<int32_t>((mImpl->face->glyph->advance.x + 32) >> 6);
        }
    });
    return width;
}

void OsFont::drawText(const char* const text, uint8_t* const mask, const int32_t width, const int32_t height,
                      const size_t pitch) const {
    int32_t penX = 0;
    const int32_t baseline = mImpl->ascent;
    mImpl->decode(text, [&](const char32_t c) {
        if (!mImpl->load(c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
            return;
        }
        const FT_GlyphSlot slot = mImpl->face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            return;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t left = penX + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while mask rows count downwards: with an
        // ascent of 12 and a bitmap_top of 9 the glyph starts in row 3.
        const int32_t top = baseline - slot->bitmap_top;
        for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
            const int32_t y = top + row;
            if (y < 0 || y >= height) {
                continue;
            }
            for (int32_t column = 0; column < static_cast<int32_t>(bitmap.width); ++column) {
                const int32_t x = left + column;
                // Clipping is per pixel, so a glyph partly outside the mask still shows its
                // visible part. Columns can be negative when a glyph reaches left of the pen.
                if (x >= 0 && x < width && coverageAt(bitmap, row, column) >= 128) {
                    mask[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)] = 255;
                }
            }
        }
        penX += static_cast<int32_t>((slot->advance.x + 32) >> 6);
    });
}

// Fills out from the glyph slot right after loading, before another load can replace it. On
// failure out is left untouched. A blank such as a space succeeds with an empty bitmap and still
// has an advance.
bool OsFont::renderCharacter(const int32_t code, const bool smooth, GlyphImage& out) const {
    const FT_Int32 flags = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    if (!mImpl->load(mImpl->decodeCode(code), flags)) {
        return false;
    }
    const FT_GlyphSlot slot = mImpl->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int32_t>(bitmap.width);
    out.height = static_cast<int32_t>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    // Rows are packed at exactly width bytes, without the padding that the bitmap's pitch may
    // include.
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int32_t row = 0; row < out.height; ++row) {
        for (int32_t column = 0; column < out.width; ++column) {
            out.coverage[static_cast<size_t>(row) * out.width + column] = coverageAt(bitmap, row, column);
        }
    }
    return true;
}

}  // namespace plat::font
