#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::font {

// How the bytes of a text map to characters.
enum class TextEncoding { Windows1252, CodePage932 };

// Where the fallback face lives when a face name cannot be resolved.
constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One rasterised character: its coverage rows (width bytes each, 0..255), where they sit against
// the pen (left of the pen, above the baseline) and how far the pen moves on.
struct GlyphImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

// A scalable system font opened by face name at a pixel height (the character height, without
// the line's leading), drawing single-line texts of one encoding.
class OsFont {
public:
    // The face the system's font matching finds for the name (given in the text encoding), else
    // the fallback face; null when neither opens.
    static std::unique_ptr<OsFont> open(const char* faceName, int32_t pixelHeight, TextEncoding encoding);
    // A face from its file.
    static std::unique_ptr<OsFont> openFile(const char* path, int32_t pixelHeight, TextEncoding encoding);
    ~OsFont();
    OsFont(const OsFont&) = delete;
    OsFont& operator=(const OsFont&) = delete;

    // The file of the face in use.
    const char* path() const;
    // Pixels above and below the baseline; together the height of a text cell.
    int32_t ascent() const;
    int32_t descent() const;
    // The pen advance over the text.
    int32_t textWidth(const char* text) const;
    // Marks every ink pixel of the text with 255 (other pixels are left as they are); the text
    // cell's top-left is the mask's (0, 0). Ink outside width x height is dropped. Pixels are
    // either ink or not: no smoothing.
    void drawText(const char* text, uint8_t* mask, int32_t width, int32_t height, size_t pitch) const;
    // One character of the encoding (a byte, or lead << 8 | trail for a double-byte character),
    // smoothed or not; false when the face cannot render it.
    bool renderCharacter(int32_t code, bool smooth, GlyphImage& out) const;

private:
    struct Impl;
    explicit OsFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace plat::font
