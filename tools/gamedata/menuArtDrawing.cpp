// Drawing shared by the menu pictures: figures, vignettes, grain, paper and wrapped text.
#include "tools/gamedata/menuArtDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

int32_t channelOf(const uint32_t colour, const int32_t shift) {
    return static_cast<int32_t>((colour >> shift) & 0xFFu);
}

// Scales red, green and blue but passes alpha through, so shading a picture never changes its
// transparency. Parts round to nearest: 101 at factor 0.5 becomes 51.
uint32_t scaleColour(const uint32_t colour, const float factor) {
    const auto part = [&](const int32_t shift) {
        return static_cast<int32_t>(std::lround(static_cast<float>(channelOf(colour, shift)) * factor));
    };
    return argb(channelOf(colour, 24), part(16), part(8), part(0));
}

// Head-and-shoulders of one person; cx the middle, chin at chinY.
void drawFigure(CCanvas& canvas, const float cx, const float chinY, const float headRadius, const float shoulders,
                const EHeadwear headwear, const uint32_t ink, const float bottom) {
    // Puts the head's centre one radius above the chin, so the circle's lowest point lands on
    // chinY. The headwear is placed from this centre in multiples of the radius and so grows with
    // the head.
    const float headY = chinY - headRadius;
    // Shoulders and chest: a rounded trapezoid down to the photo's bottom.
    canvas.polygon({cx - headRadius * 0.45f, chinY - 2.0f, cx + headRadius * 0.45f, chinY - 2.0f,
                    cx + headRadius * 0.5f, chinY + headRadius * 0.35f, cx + shoulders, chinY + headRadius * 0.8f,
                    cx + shoulders + 4.0f, bottom, cx - shoulders - 4.0f, bottom, cx - shoulders,
                    chinY + headRadius * 0.8f, cx - headRadius * 0.5f, chinY + headRadius * 0.35f},
                   ink);
    // Rounds off the trapezoid's shoulder corners. Centred 6 pixels inside with radius 7, each
    // circle reaches one pixel past the shoulder.
    canvas.fillCircle(cx + shoulders - 6.0f, chinY + headRadius * 1.1f, 7.0f, ink);
    canvas.fillCircle(cx - shoulders + 6.0f, chinY + headRadius * 1.1f, 7.0f, ink);
    canvas.fillCircle(cx, headY, headRadius, ink);
    // Headwear uses the same ink as the head, so the shapes merge into one silhouette and only the
    // outline tells them apart.
    switch (headwear) {
        case EHeadwear::peakedCap:  // crown, band and visor
            canvas.polygon({cx - headRadius * 1.25f, headY - headRadius * 0.55f, cx + headRadius * 1.25f,
                            headY - headRadius * 0.75f, cx + headRadius * 1.05f, headY - headRadius * 1.35f,
                            cx - headRadius * 1.05f, headY - headRadius * 1.25f},
                           ink);
            canvas.polygon({cx - headRadius * 1.0f, headY - headRadius * 0.45f, cx + headRadius * 0.3f,
                            headY - headRadius * 0.5f, cx - headRadius * 0.2f, headY - headRadius * 0.2f},
                           ink);
            break;
        case EHeadwear::helmet:  // a wide dome with a flared rim
            canvas.fillCircle(cx, headY - headRadius * 0.25f, headRadius * 1.12f, ink);
            canvas.polygon({cx - headRadius * 1.45f, headY + headRadius * 0.2f, cx + headRadius * 1.45f,
                            headY + headRadius * 0.2f, cx + headRadius * 1.1f, headY - headRadius * 0.3f,
                            cx - headRadius * 1.1f, headY - headRadius * 0.3f},
                           ink);
            break;
        case EHeadwear::sideCap:  // tilted
            canvas.polygon({cx - headRadius * 0.9f, headY - headRadius * 0.7f, cx + headRadius * 0.95f,
                            headY - headRadius * 0.95f, cx + headRadius * 0.5f, headY - headRadius * 1.35f},
                           ink);
            break;
        case EHeadwear::hood:  // a tall rounded cowl over the shoulders
            // The cowl runs from below the chin to 1.8 radii above the head's centre, so the head
            // circle disappears inside it.
            canvas.polygon({cx - headRadius * 1.5f, chinY + headRadius * 0.6f, cx - headRadius * 1.3f,
                            headY - headRadius * 0.6f, cx, headY - headRadius * 1.8f, cx + headRadius * 1.3f,
                            headY - headRadius * 0.6f, cx + headRadius * 1.5f, chinY + headRadius * 0.6f},
                           ink);
            break;
        case EHeadwear::longHair:  // falling to the shoulders
            canvas.polygon({cx - headRadius * 1.2f, headY - headRadius * 0.3f, cx - headRadius * 0.9f,
                            headY - headRadius * 1.05f, cx + headRadius * 0.9f, headY - headRadius * 1.05f,
                            cx + headRadius * 1.2f, headY - headRadius * 0.3f, cx + headRadius * 1.35f,
                            chinY + headRadius * 0.9f, cx - headRadius * 1.35f, chinY + headRadius * 0.9f},
                           ink);
            break;
        case EHeadwear::none:
            break;
    }
}

}  // namespace

// This is the 32-bit FNV-1a hash: equal texts give equal seeds, and an empty text gives the
// starting value. The cast to uint8_t keeps the result the same whether char is signed or not; the
// multiplication is meant to wrap.
uint32_t textSeed(const std::string& text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return h;
}

// Pixels are replaced, alpha included, not blended. Transparent source pixels therefore wipe out
// what the target held; a caller that wants to keep it must blend pixel by pixel.
void blitCanvas(CCanvas& target, const CCanvas& source, const int32_t x, const int32_t y) {
    for (int32_t row = 0; row < source.height(); ++row) {
        for (int32_t column = 0; column < source.width(); ++column) {
            target.setPixel(x + column, y + row, source.pixel(column, row));
        }
    }
}

void addVignette(CCanvas& canvas, const float strength) {
    const float cx = canvas.width() * 0.5f;
    const float cy = canvas.height() * 0.5f;
    const float reach = std::hypot(cx, cy);
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            // Distance from the centre as a share of the centre-to-corner distance, measured at
            // pixel centres. Squaring it keeps the middle bright: at strength 0.75 a point halfway
            // out keeps 0.8125 of its brightness, while the very corner keeps 0.25.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / reach;
            canvas.setPixel(x, y, scaleColour(canvas.pixel(x, y), 1.0f - strength * d * d));
        }
    }
}

// Multiplies each pixel's colour by a factor around 1, made of broad blotches (coarse) and
// per-pixel specks (fine). It scales what is already there, so the picture must be painted first,
// and black stays black.
void shadeWithNoise(CCanvas& canvas, const uint32_t seed, const float featureSize, const float coarse,
                    const float fine) {
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            // Two layers of noise, the second twice as fine and half as strong, so their weights
            // add up to the 1.5 divided out below.
            const float blotch = valueNoise(x / featureSize, y / featureSize, seed) +
                                 0.5f * valueNoise(x * 2.0f / featureSize, y * 2.0f / featureSize, seed + 1u);
            // Hashes position and seed in wrapping unsigned arithmetic, so the same seed gives the
            // same specks on each run.
            uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed;
            h = (h ^ (h >> 13)) * 1274126177u;
            const float speck = static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
            // Brings both parts to -1..1 for noise in 0..1, then weights them. With coarse 0.1 and
            // fine 0.04, as fillPaper passes, the factor stays within 0.86..1.14.
            const float n = (blotch / 1.5f - 0.5f) * 2.0f * coarse + (speck - 0.5f) * 2.0f * fine;
            canvas.setPixel(x, y, scaleColour(canvas.pixel(x, y), 1.0f + n));
        }
    }
}

void addFilmGrain(CCanvas& canvas, const uint32_t seed, const float amount) {
    shadeWithNoise(canvas, seed, 24.0f, amount, amount * 0.5f);
}

void fillPaper(CCanvas& canvas, const uint32_t colour, const uint32_t seed) {
    // The flat colour has to come first, as the shading only scales it; the rings follow, so the
    // noise does not touch them.
    canvas.fill(colour);
    shadeWithNoise(canvas, seed, 40.0f, 0.1f, 0.04f);
    // A few faint rings where cups and damp once stood.
    for (int32_t i = 0; i < 3; ++i) {
        // The centres come from noise with their own seed offsets, so one paper seed gives the
        // same stains each time. The radii are 10, 16 and 22.
        const float x = valueNoise(static_cast<float>(i) * 3.1f, 0.5f, seed + 7u) * canvas.width();
        const float y = valueNoise(0.5f, static_cast<float>(i) * 2.7f, seed + 9u) * canvas.height();
        canvas.ring(x, y, 10.0f + i * 6.0f, 1.5f, argb(20, 90, 60, 30));
    }
}

void wearAlpha(CCanvas& canvas, const uint32_t seed, const float featureSize, const float wear) {
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            const uint32_t p = canvas.pixel(x, y);
            const float n = valueNoise(x / featureSize, y / featureSize, seed) * 0.7f +
                            valueNoise(x * 3.0f / featureSize, y * 3.0f / featureSize, seed + 1u) * 0.3f;
            // Noise below half the wear removes the ink, and a third above that point keeps it
            // whole. With wear 0.3, noise 0.15 gives 0, 0.25 gives 0.3 and about 0.48 gives 1. The
            // factor never exceeds 1, so wear can only lower alpha.
            const float keep = std::clamp((n - wear * 0.5f) * 3.0f, 0.0f, 1.0f);
            const int32_t alpha = static_cast<int32_t>(std::lround(channelOf(p, 24) * keep));
            canvas.setPixel(x, y, (p & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24);
        }
    }
}

// Steps down one pixel at a time until the text fits. At the minimum it stops regardless, so a
// long text can still be wider than asked.
int32_t fitTextHeight(const std::string& text, const int32_t width, const int32_t largest, const int32_t minimum,
                      const CCanvas::EFace face) {
    int32_t height = largest;
    while (height > minimum && CCanvas::textWidth(text, height, face) > width) {
        --height;
    }
    return height;
}

// Greedy wrapping: words join the current line until the next one would pass the width. An empty
// text draws nothing and returns y unchanged.
int32_t drawWrappedText(CCanvas& canvas, const std::string& text, const int32_t x, int32_t y, const int32_t width,
                        const int32_t pixelHeight, const uint32_t colour, const CCanvas::EFace face) {
    // A quarter of the height, rounded down, is added as leading: text 10 high steps by 12.
    const int32_t lineStep = pixelHeight + pixelHeight / 4;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // The empty-line test lets a word wider than the width stand on a line of its own and
        // overrun; words are not split.
        if (!line.empty() && CCanvas::textWidth(candidate, pixelHeight, face) > width) {
            canvas.drawText(line, x, y, pixelHeight, colour, face);
            y += lineStep;
            line = word;
        } else {
            line = candidate;
        }
        // Once the last word is taken, this passes text.size() and ends the loop.
        start = end + 1;
    }
    // The loop draws a line only when a later word overflows it, so the last one is still waiting
    // here.
    if (!line.empty()) {
        canvas.drawText(line, x, y, pixelHeight, colour, face);
        y += lineStep;
    }
    return y;
}

void drawWavyLine(CCanvas& canvas, const float x0, const float y0, const float x1, const float y1,
                  const float amplitude, const float waves, const float thickness, const uint32_t colour,
                  const uint32_t seed) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // At least 1, so that two coinciding points do not divide by zero below.
    const float length = std::max(std::hypot(dx, dy), 1.0f);
    // The unit vector across the line's direction; the wave is pushed out along it.
    const float nx = -dy / length;
    const float ny = dx / length;
    // One segment for about every two pixels of length, and never fewer than two.
    const int32_t steps = std::max(static_cast<int32_t>(length / 2.0f), 2);
    const float phase = valueNoise(0.3f, 0.7f, seed) * 2.0f * kPi;
    float px = x0;
    float py = y0;
    for (int32_t i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // A sine plus up to 0.4 of noise either way, so the line can stray 1.4 times the
        // amplitude. Leave that much room around it.
        const float wobble = std::sin(t * waves * 2.0f * kPi + phase) +
                             (valueNoise(t * 6.0f, 0.0f, seed + 3u) - 0.5f) * 0.8f;
        // Thin at the ends like a real hair.
        const float taper = std::sin(t * kPi);
        // The taper is zero at both ends, so the line still meets its given end points however
        // strong the wave is.
        const float x = x0 + dx * t + nx * amplitude * wobble * taper;
        const float y = y0 + dy * t + ny * amplitude * wobble * taper;
        canvas.line(px, py, x, y, thickness * (0.55f + 0.45f * taper), colour);
        px = x;
        py = y;
    }
}

// The variant must not be negative, since its remainder indexes the tone table. Tone repeats every
// 6 variants and build every 5, so variants 0 and 30 share both, but their pips differ: 1 against
// 3.
void drawPortrait(CCanvas& canvas, const int32_t left, const int32_t top, const int32_t right, const int32_t bottom,
                  const int32_t variant, const EHeadwear headwear) {
    const int32_t border = std::max((right - left) / 14, 2);
    // Drawn before the paper, which covers it except for a one-pixel edge at the right and bottom.
    canvas.fillRect(left + 1, top + 1, right + 1, bottom + 1, argb(90, 30, 20, 10), true);  // its shadow
    canvas.fillRect(left, top, right, bottom, argb(255, 236, 230, 214));
    const int32_t innerLeft = left + border;
    const int32_t innerTop = top + border;
    const int32_t innerRight = right - border;
    // The lower border is twice as deep: a portrait 70 wide has 5 at the sides and 10 below.
    const int32_t innerBottom = bottom - border * 2;
    // Each photograph has its own tone and backdrop.
    const uint32_t tones[6] = {argb(255, 150, 140, 120), argb(255, 128, 128, 124), argb(255, 160, 146, 112),
                               argb(255, 118, 124, 132), argb(255, 146, 126, 118), argb(255, 136, 142, 120)};
    const uint32_t tone = tones[variant % 6];
    // The photograph gets a canvas of its own, so wide shoulders cannot spill over the paper
    // border; from here coordinates count from the photo's corner.
    CCanvas photo(innerRight - innerLeft, innerBottom - innerTop, tone);
    const float w = static_cast<float>(photo.width());
    const float h = static_cast<float>(photo.height());
    photo.radialGradient(w * (0.3f + 0.1f * static_cast<float>(variant % 5)), h * 0.3f, std::max(w, h),
                         mixColour(tone, 0xFFFFFFFFu, 0.35f), mixColour(tone, 0xFF000000u, 0.45f));
    const float headRadius = w * (0.15f + 0.012f * static_cast<float>(variant % 5));
    // Multiplying by 3 before the remainder puts the shoulder widths in a different order from the
    // head sizes, so a bigger head does not always bring broader shoulders.
    const float shoulders = w * (0.3f + 0.02f * static_cast<float>((variant * 3) % 5));
    const uint32_t ink = argb(255, 34 + (variant * 7) % 20, 28 + (variant * 5) % 16, 26);
    const float chinY = h * (0.52f + 0.02f * static_cast<float>(variant % 3));
    drawFigure(photo, w * 0.5f, chinY, headRadius, shoulders, headwear, ink, h);
    // Collar insignia: a count of pips that differs from one officer to the next.
    const int32_t pips = 1 + variant % 4;
    for (int32_t i = 0; i < pips; ++i) {
        const float px = w * 0.5f + shoulders * 0.55f + static_cast<float>(i) * 3.0f;
        photo.fillCircle(px, chinY + headRadius * 0.9f, 1.1f, argb(255, 210, 200, 170));
    }
    // Added before the copy, so the noise lies on the photo and not on its border.
    photo.addNoise(static_cast<uint32_t>(variant) * 31u + 5u, 2.0f, 0.12f);
    blitCanvas(canvas, photo, innerLeft, innerTop);
}
