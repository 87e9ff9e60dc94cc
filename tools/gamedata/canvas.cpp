// The canvas the game data is painted on: shapes, text, noise and the image files it saves.
#include "tools/gamedata/canvas.h"

#include "engine/CImageFile.h"
#include "platform/fontRaster.h"
#include "support/COutStreamMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

namespace {

// openFace indexes this table with the face's integer value, so the order must follow EFace and a
// new face needs an entry here.
constexpr const char* kFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

// Faces stay open for the generator's run: pictures ask for the same few sizes again and again.
const plat::font::OsFont* openFace(const CCanvas::EFace face, const int32_t pixelHeight) {
    // The map owns the fonts and is never emptied, so the plain pointers handed out stay good
    // until the program ends. Each pair of face and pixel height has its own entry.
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<plat::font::OsFont>> faces;
    const auto key = std::make_pair(static_cast<int32_t>(face), pixelHeight);
    auto found = faces.find(key);
    if (found == faces.end()) {
        std::unique_ptr<plat::font::OsFont> opened = plat::font::OsFont::openFile(
            kFaceFiles[static_cast<int32_t>(face)], pixelHeight, plat::font::TextEncoding::Windows1252);
        // Where the file can't be opened at its fixed path, the font is asked for by family name
        // instead.
        if (opened == nullptr) {
            opened = plat::font::OsFont::open("DejaVu Sans", pixelHeight, plat::font::TextEncoding::Windows1252);
        }
        // A failed open is stored as null too, so it isn't tried again for the same key. Callers
        // must expect null: drawText then paints nothing and textWidth gives 0.
        found = faces.emplace(key, std::move(opened)).first;
    }
    return found->second.get();
}

// Colours are packed as alpha, red, green, blue from the top byte down, so the shifts are 24, 16,
// 8 and 0. With 0x80FF4020 a shift of 16 gives 255. The result is signed so that differences
// between channels can go below zero.
int32_t channel(const uint32_t colour, const int32_t shift) {
    return static_cast<int32_t>((colour >> shift) & 0xFFu);
}

// Turns a signed distance, positive inside the shape, into coverage over a ramp one pixel wide:
// -0.5 gives 0, the edge itself 0.5, and +0.5 or more gives 1.
float smoothCoverage(const float distanceInside) {
    return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f);
}

// The same cell and seed always give the same value, which keeps the pictures repeatable. The
// arithmetic is unsigned so that overflow wraps by rule and negative coordinates can be cast in.
// The last shift folds the high bits into the low 16, the ones valueNoise reads.
uint32_t hashCell(int32_t x, int32_t y, const uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Projects the point on the line and clamps to the ends, so past an end the distance is to that
// end point. For the segment (0,0)-(10,0) and the point (13,4), t is 1.3, clamped to 1, leaving 3
// and 4, so the distance is 5. A segment of no length keeps t at 0 and acts as a point.
float distanceToSegment(const float px, const float py, const float x0, const float y0, const float x1,
                        const float y1) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (x0 + t * dx);
    const float ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Copies the bytes out, since the stream is a local of saveImage and ends with it.
std::string bytesOf(COutStreamMemory& out) {
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

// The image's file bytes in the format of the name's extension.
std::string saveImage(CImageFile& image, const std::string& name, std::string& error) {
    image.setFileNameKeepImage(name.c_str());
    COutStreamMemory out;
    char message[256] = {};
    // Only a return of 1 counts as success. On failure the caller gets an empty string and the
    // reason, headed by the file name, in error; error isn't cleared on success.
    if (image.saveTo(&out, message, sizeof message) != 1) {
        error = name + ": " + message;
        return {};
    }
    return bytesOf(out);
}

// Compares the last four characters without regard to case, so "SKY.RAW" counts. The cast to
// unsigned char matters because tolower is undefined for negative values other than EOF.
bool endsWithRaw(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".raw";
}

// Compares red, green and blue by squared distance and ignores alpha. The largest distance is 3 *
// 255 * 255 = 195075, far under the starting value, so the first entry always replaces it. On a
// tie the lower index stays, and an empty palette gives 0.
int32_t nearestIndex(const std::vector<uint32_t>& palette, const uint32_t colour) {
    int32_t best = 0;
    int32_t bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int32_t dr = channel(palette[i], 16) - channel(colour, 16);
        const int32_t dg = channel(palette[i], 8) - channel(colour, 8);
        const int32_t db = channel(palette[i], 0) - channel(colour, 0);
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

}  // namespace

// Clamps each part before packing, so 300 becomes 255 and -5 becomes 0 rather than spilling into
// the neighbouring channel.
uint32_t argb(const int32_t a, const int32_t r, const int32_t g, const int32_t b) {
    const auto part = [](const int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return part(a) << 24 | part(r) << 16 | part(g) << 8 | part(b);
}

// Mixes all four channels, alpha included, rounding to the nearest: 0 to 255 at t = 0.5 gives 128.
// The clamp on t is what lets the gradients hold their end colours beyond their ends.
uint32_t mixColour(const uint32_t from, const uint32_t to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const auto mix = [&](const int32_t shift) {
        return static_cast<int32_t>(std::lround(channel(from, shift) + (channel(to, shift) - channel(from, shift)) * t));
    };
    return argb(mix(24), mix(16), mix(8), mix(0));
}

// Blends hashed values at the four surrounding grid corners into a result from 0 to 1. A positive
// period makes the pattern repeat: with period 8, corner 8 wraps to corner 0, so x = 7.5 blends
// corners 7 and 0 and the edges meet. Zero or less turns wrapping off.
float valueNoise(const float x, const float y, const uint32_t seed, const int32_t period) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int32_t x0 = static_cast<int32_t>(fx);
    const int32_t y0 = static_cast<int32_t>(fy);
    // The second remainder handles negative cells, as % keeps the sign in C++: with period 8, -1
    // gives -1, then 7.
    const auto wrap = [period](const int32_t v) { return period > 0 ? ((v % period) + period) % period : v; };
    const auto corner = [&](const int32_t cx, const int32_t cy) {
        return static_cast<float>(hashCell(wrap(cx), wrap(cy), seed) & 0xFFFFu) / 65535.0f;
    };
    const float tx = x - fx;
    const float ty = y - fy;
    // The eased weight has no slope at 0 and 1, so no creases show along the grid lines; 0.25
    // becomes 0.15625.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Adds four octaves, each twice as fine and half as strong as the one before. Dividing by the
// summed weights, 0.9375, brings the result back to the range 0 to 1.
float fractalNoise(const float x, const float y, const uint32_t seed, const int32_t period) {
    float sum = 0.0f;
    float weight = 0.5f;
    float frequency = 1.0f;
    float total = 0.0f;
    for (int32_t octave = 0; octave < 4; ++octave) {
        // The period must grow with the frequency for each octave to repeat over the same stretch
        // of x and y: a period of 8 becomes 8, 16, 32 and 64 cells.
        const int32_t octavePeriod = period > 0 ? period * static_cast<int32_t>(frequency) : 0;
        // Each octave gets its own seed, or the finer ones would be shrunken copies of the first.
        sum += weight * valueNoise(x * frequency, y * frequency, seed + static_cast<uint32_t>(octave) * 7919u, octavePeriod);
        total += weight;
        weight *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / total;
}

// A width or height under 1 becomes 1, so there is always at least one pixel. The pixel store is
// sized from the clamped members, which therefore have to be declared before it in the class.
CCanvas::CCanvas(const int32_t width, const int32_t height, const uint32_t fill)
    : mWidth(std::max(width, 1)), mHeight(std::max(height, 1)),
      mPixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), fill) {}

// Outside the canvas this reads as 0, which is transparent black, so a caller can't tell it from
// such a pixel inside.
uint32_t CCanvas::pixel(const int32_t x, const int32_t y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return 0;
    }
    return mPixels[static_cast<size_t>(y) * mWidth + x];
}

// Replaces the pixel whole, alpha included; blendPixel is the one that respects what lies below.
// Points outside are dropped.
void CCanvas::setPixel(const int32_t x, const int32_t y, const uint32_t colour) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return;
    }
    mPixels[static_cast<size_t>(y) * mWidth + x] = colour;
}

// Lays the colour over the pixel, its alpha scaled by coverage. Colours aren't premultiplied, so
// the sum is divided by the resulting alpha: over a fully transparent pixel the colour keeps its
// own red, green and blue, and white at alpha 128 over opaque black gives an opaque 128 grey. The
// shapes and text lean on its bounds check for clipping.
void CCanvas::blendPixel(const int32_t x, const int32_t y, const uint32_t colour, const float coverage) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f) {
        return;
    }
    uint32_t& target = mPixels[static_cast<size_t>(y) * mWidth + x];
    const float a = static_cast<float>(channel(colour, 24)) / 255.0f * std::min(coverage, 1.0f);
    const float below = static_cast<float>(channel(target, 24)) / 255.0f;
    const float outAlpha = a + below * (1.0f - a);
    // Both layers are fully transparent here; leaving early avoids dividing by zero below.
    if (outAlpha <= 0.0f) {
        target = 0;
        return;
    }
    const auto mix = [&](const int32_t shift) {
        const float value = (channel(colour, shift) * a + channel(target, shift) * below * (1.0f - a)) / outAlpha;
        return static_cast<int32_t>(std::lround(value));
    };
    target = argb(static_cast<int32_t>(std::lround(outAlpha * 255.0f)), mix(16), mix(8), mix(0));
}

void CCanvas::fill(const uint32_t colour) {
    std::fill(mPixels.begin(), mPixels.end(), colour);
}

// Right and bottom are exclusive, so 0 to 4 paints four columns, and a rectangle turned inside out
// paints nothing. The loop limits are clipped up front, so a huge rectangle costs no more than the
// canvas. Without blend, the colour's alpha overwrites the old one.
void CCanvas::fillRect(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom,
                       const uint32_t colour, const bool blend) {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, mHeight); ++y) {
        for (int32_t x = std::max(left, 0); x < std::min(right, mWidth); ++x) {
            if (blend) {
                blendPixel(x, y, colour);
            } else {
                setPixel(x, y, colour);
            }
        }
    }
}

void CCanvas::frameRect(const int32_t left, const int32_t top, const int32_t right, const int32_t bottom,
                        const int32_t thickness, const uint32_t colour) {
    fillRect(left, top, right, top + thickness, colour, true);
    fillRect(left, bottom - thickness, right, bottom, colour, true);
    // The side strips start below the top strip and stop above the bottom one, so a translucent
    // colour isn't blended twice in the corners. A 10 by 10 frame of thickness 2 has sides on rows
    // 2 to 7.
    fillRect(left, top + thickness, left + thickness, bottom - thickness, colour, true);
    fillRect(right - thickness, top + thickness, right, bottom - thickness, colour, true);
}

// Projects each pixel's centre on the axis from the first point to the second; colours are
// constant across that axis. It overwrites the whole canvas, so it belongs before any shapes. The
// floor on the squared length prevents a division by zero when both points coincide.
void CCanvas::linearGradient(const float x0, const float y0, const uint32_t from, const float x1, const float y1,
                             const uint32_t to) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            const float t = ((x + 0.5f - x0) * dx + (y + 0.5f - y0) * dy) / lengthSquared;
            setPixel(x, y, mixColour(from, to, t));
        }
    }
}

void CCanvas::radialGradient(const float cx, const float cy, const float radius, const uint32_t inner,
                             const uint32_t outer) {
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // A radius of zero or less gives the outer colour everywhere instead of dividing by
            // it.
            setPixel(x, y, mixColour(inner, outer, radius > 0.0f ? d / radius : 1.0f));
        }
    }
}

// The box reaches one pixel past the radius to take in the soft edge; parts off the canvas are
// dropped by blendPixel.
void CCanvas::fillCircle(const float cx, const float cy, const float radius, const uint32_t colour) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - radius - 1.0f));
    const int32_t x1 = static_cast<int32_t>(std::ceil(cx + radius + 1.0f));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - radius - 1.0f));
    const int32_t y1 = static_cast<int32_t>(std::ceil(cy + radius + 1.0f));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            blendPixel(x, y, colour, smoothCoverage(radius - std::hypot(x + 0.5f - cx, y + 0.5f - cy)));
        }
    }
}

// The radius runs along the middle of the band: radius 10 with thickness 4 covers 8 to 12 from the
// centre, with both edges softened.
void CCanvas::ring(const float cx, const float cy, const float radius, const float thickness, const uint32_t colour) {
    const float outer = radius + thickness * 0.5f;
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - outer - 1.0f));
    const int32_t x1 = static_cast<int32_t>(std::ceil(cx + outer + 1.0f));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - outer - 1.0f));
    const int32_t y1 = static_cast<int32_t>(std::ceil(cy + outer + 1.0f));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius);
            blendPixel(x, y, colour, smoothCoverage(thickness * 0.5f - d));
        }
    }
}

void CCanvas::softSpot(const float cx, const float cy, const float radius, const uint32_t colour) {
    const int32_t x0 = static_cast<int32_t>(std::floor(cx - radius));
    const int32_t x1 = static_cast<int32_t>(std::ceil(cx + radius));
    const int32_t y0 = static_cast<int32_t>(std::floor(cy - radius));
    const int32_t y1 = static_cast<int32_t>(std::ceil(cy + radius));
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            // Falls from 1 at the centre to 0 at the radius and is squared below, so halfway out
            // the coverage is 0.25. The lower bound keeps a zero radius from dividing by zero.
            const float t = 1.0f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / std::max(radius, 0.001f);
            if (t > 0.0f) {
                blendPixel(x, y, colour, t * t);
            }
        }
    }
}

// Coverage comes from the distance to the segment, so the ends are round and reach half the
// thickness past the end points. At thickness 1, a pixel centre on the line is fully covered and
// one a whole pixel away not at all.
void CCanvas::line(const float x0, const float y0, const float x1, const float y1, const float thickness,
                   const uint32_t colour) {
    const float half = thickness * 0.5f;
    const int32_t left = static_cast<int32_t>(std::floor(std::min(x0, x1) - half - 1.0f));
    const int32_t right = static_cast<int32_t>(std::ceil(std::max(x0, x1) + half + 1.0f));
    const int32_t top = static_cast<int32_t>(std::floor(std::min(y0, y1) - half - 1.0f));
    const int32_t bottom = static_cast<int32_t>(std::ceil(std::max(y0, y1) + half + 1.0f));
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            blendPixel(x, y, colour, smoothCoverage(half - distanceToSegment(x + 0.5f, y + 0.5f, x0, y0, x1, y1)));
        }
    }
}

// Takes points as x, y pairs; a leftover odd value is ignored and fewer than three points paint
// nothing. The last point joins the first by itself, so the first needn't be repeated.
void CCanvas::polygon(const std::vector<float>& xy, const uint32_t colour) {
    const size_t count = xy.size() / 2;
    if (count < 3) {
        return;
    }
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < count; ++i) {
        minX = std::min(minX, xy[i * 2]);
        maxX = std::max(maxX, xy[i * 2]);
        minY = std::min(minY, xy[i * 2 + 1]);
        maxY = std::max(maxY, xy[i * 2 + 1]);
    }
    // Counts edge crossings to one side of the sample, flipping at each. An odd count means
    // inside, so where an outline overlaps itself a hole can appear.
    const auto inside = [&](const float px, const float py) {
        bool in = false;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const float xi = xy[i * 2], yi = xy[i * 2 + 1], xj = xy[j * 2], yj = xy[j * 2 + 1];
            // An edge counts only if its ends lie on different sides of py. That skips level
            // edges, so yj - yi is never zero in the division, and a corner exactly at py isn't
            // counted twice where the outline passes through it.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
        return in;
    };
    for (int32_t y = static_cast<int32_t>(std::floor(minY)); y <= static_cast<int32_t>(std::ceil(maxY)); ++y) {
        for (int32_t x = static_cast<int32_t>(std::floor(minX)); x <= static_cast<int32_t>(std::ceil(maxX)); ++x) {
            // Four samples in each pixel soften the edge in steps of a quarter: three hits give a
            // coverage of 0.75. With none, blendPixel leaves the pixel alone.
            int32_t hits = 0;
            for (const float sy : {0.25f, 0.75f}) {
                for (const float sx : {0.25f, 0.75f}) {
                    hits += inside(x + sx, y + sy) ? 1 : 0;
                }
            }
            blendPixel(x, y, colour, hits / 4.0f);
        }
    }
}

// Shifts the noise to run from -amount to +amount, then moves red, green and blue by the same
// share towards white or black. With amount 0.2, a channel of 100 ends between 80 and 131. Alpha
// is kept. A feature size under 0.5 counts as 0.5.
void CCanvas::addNoise(const uint32_t seed, const float featureSize, const float amount) {
    const float scale = 1.0f / std::max(featureSize, 0.5f);
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            const float n = (fractalNoise(x * scale, y * scale, seed) - 0.5f) * 2.0f * amount;
            const uint32_t p = pixel(x, y);
            const auto shade = [&](const int32_t shift) {
                const float v = static_cast<float>(channel(p, shift));
                return static_cast<int32_t>(std::lround(n >= 0.0f ? v + (255.0f - v) * n : v * (1.0f + n)));
            };
            setPixel(x, y, argb(channel(p, 24), shade(16), shade(8), shade(0)));
        }
    }
}

void CCanvas::scaleAlpha(const float factor) {
    for (uint32_t& p : mPixels) {
        // Replaces only the top byte. The limits are written as longs because std::clamp needs one
        // type and lround returns long. Factors above 1 saturate: 200 doubled gives 255.
        p = (p & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(std::lround(channel(p, 24) * factor), 0L, 255L)) << 24;
    }
}

// Here y is the top of the line, not the baseline; the baseline lies one ascent lower. Each byte
// of the text is one character in Windows-1252, so UTF-8 text with accents would come out as
// several wrong letters.
void CCanvas::drawText(const std::string& text, const int32_t x, int32_t y, const int32_t pixelHeight,
                       const uint32_t colour, const EFace face) {
    const plat::font::OsFont* const font = openFace(face, pixelHeight);
    if (font == nullptr) {
        return;
    }
    const int32_t ascent = font->ascent();
    int32_t pen = x;
    for (const char c : text) {
        plat::font::GlyphImage glyph;
        // A character that can't be rendered is skipped without moving the pen. The cast keeps
        // bytes above 127 from turning negative.
        if (!font->renderCharacter(static_cast<unsigned char>(c), true, glyph)) {
            continue;
        }
        for (int32_t row = 0; row < glyph.height; ++row) {
            for (int32_t column = 0; column < glyph.width; ++column) {
                const uint8_t cover = glyph.coverage[static_cast<size_t>(row) * glyph.width + column];
                blendPixel(pen + glyph.left + column, y + ascent - glyph.top + row, colour, cover / 255.0f);
            }
        }
        pen += glyph.advance;
    }
}

// Centres across only; y is still the top of the line. It measures with the same face and height
// it draws with, or the text would sit off centre.
void CCanvas::drawTextCentred(const std::string& text, const int32_t x, const int32_t y, const int32_t pixelHeight,
                              const uint32_t colour, const EFace face) {
    drawText(text, x - textWidth(text, pixelHeight, face) / 2, y, pixelHeight, colour, face);
}

int32_t CCanvas::textWidth(const std::string& text, const int32_t pixelHeight, const EFace face) {
    const plat::font::OsFont* const font = openFace(face, pixelHeight);
    return font != nullptr ? font->textWidth(text.c_str()) : 0;
}

// A ".raw" name gets bare pixels, row by row from the top, with blue, green, red, alpha in that
// order: 0x80112233 is stored as 33 22 11 80. There is no header, so a reader must know the size
// beforehand. Other names go through CImageFile at 32 bits. An empty result means failure, with
// the reason in error.
std::string CCanvas::encode(const std::string& name, std::string& error) const {
    if (endsWithRaw(name)) {
        std::string bytes;
        bytes.reserve(mPixels.size() * 4);
        for (const uint32_t p : mPixels) {
            bytes.push_back(static_cast<char>(channel(p, 0)));
            bytes.push_back(static_cast<char>(channel(p, 8)));
            bytes.push_back(static_cast<char>(channel(p, 16)));
            bytes.push_back(static_cast<char>(channel(p, 24)));
        }
        return bytes;
    }
    CImageFile image;
    image.width = mWidth;
    image.height = mHeight;
    image.bitsPerPixel = 32;
    image.alphaKind = CImageFile::kPixelAlpha;
    if (image.allocate() != 1) {
        error = "no memory for " + name;
        return {};
    }
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            image.setPixel(x, y, pixel(x, y));
        }
    }
    return saveImage(image, name, error);
}

// Stores each pixel as the index of its nearest palette colour. The limit of 256 comes from the
// index being one byte; an empty or larger palette is refused before anything is made.
std::string CCanvas::encodePalettised(const std::string& name, const std::vector<uint32_t>& palette,
                                      const bool withOpacity, std::string& error) const {
    if (palette.empty() || palette.size() > 256) {
        error = name + ": a palette holds 1 to 256 colours";
        return {};
    }
    if (endsWithRaw(name)) {
        // The raw form holds indices alone and doesn't use withOpacity; paletteFile and
        // opacityFile give the colours and the alpha as separate data.
        std::string indices;
        indices.reserve(mPixels.size());
        for (const uint32_t p : mPixels) {
            indices.push_back(static_cast<char>(nearestIndex(palette, p)));
        }
        return indices;
    }
    CImageFile image;
    image.width = mWidth;
    image.height = mHeight;
    image.bitsPerPixel = 8;
    image.alphaKind = withOpacity ? CImageFile::kOpacityPlane : CImageFile::kNoAlpha;
    if (image.allocate() != 1) {
        error = "no memory for " + name;
        return {};
    }
    for (size_t i = 0; i < palette.size(); ++i) {
        image.palette[i * 3] = static_cast<uint8_t>(channel(palette[i], 16));
        image.palette[i * 3 + 1] = static_cast<uint8_t>(channel(palette[i], 8));
        image.palette[i * 3 + 2] = static_cast<uint8_t>(channel(palette[i], 0));
    }
    for (int32_t y = 0; y < mHeight; ++y) {
        for (int32_t x = 0; x < mWidth; ++x) {
            // Rows are stepped by the image's own pitch, which need not equal the width; the
            // opacity plane has a pitch of its own. Since nearestIndex ignores alpha, that plane
            // is the only place it is kept.
            image.pixels[static_cast<size_t>(y) * image.pitch + x] = static_cast<uint8_t>(nearestIndex(palette, pixel(x, y)));
            if (withOpacity) {
                image.opacity[static_cast<size_t>(y) * image.opacityPitch + x] = static_cast<uint8_t>(channel(pixel(x, y), 24));
            }
        }
    }
    return saveImage(image, name, error);
}

// Always 768 bytes, 256 entries of red, green and blue. Unused entries stay black, and colours
// past the 256th are left out.
std::string CCanvas::paletteFile(const std::vector<uint32_t>& palette) {
    std::string bytes(768, '\0');
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        bytes[i * 3] = static_cast<char>(channel(palette[i], 16));
        bytes[i * 3 + 1] = static_cast<char>(channel(palette[i], 8));
        bytes[i * 3 + 2] = static_cast<char>(channel(palette[i], 0));
    }
    return bytes;
}

// One alpha byte per pixel in the same row order as the raw indices, so the two line up byte for
// byte.
std::string CCanvas::opacityFile() const {
    std::string bytes;
    bytes.reserve(mPixels.size());
    for (const uint32_t p : mPixels) {
        bytes.push_back(static_cast<char>(channel(p, 24)));
    }
    return bytes;
}
