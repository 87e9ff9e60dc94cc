// The world's pictures: water, aura, moon, fog, rain, snow, lightning and halos.
#include "tools/gamedata/worldArt.h"

#include "tools/gamedata/canvas.h"
#include "tools/gamedata/hudArtShapes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr float kTwoPi = 6.2831853f;
// The centres at 128, the radii and the 64-pixel snow cells below are written for this side, so a
// new value means reworking them too.
constexpr int32_t kSide = 256;

float clamp01(const float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Light of the given tint with the level as its alpha; the pictures that add light scale the
// colour by the alpha once they are drawn.
uint32_t light(const uint32_t tint, const float level) {
    // The tint's own alpha is dropped. The clamp keeps the level within one byte, so the shift
    // cannot spill: a level of 0.5 rounds to 128 and gives an alpha of 0x80.
    return (tint & 0x00FFFFFFu) | static_cast<uint32_t>(std::lround(clamp01(level) * 255.0f)) << 24;
}

// A tiny generator of our own so the shapes stay the same from run to run.
struct SSeries {
    uint32_t state;
    float next() {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 fit a float exactly, so the result runs from 0 up to but not
        // including 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    // Each call uses up one number of the series. An added, dropped or moved call therefore
    // changes every shape drawn after it from the same series.
    float range(const float low, const float high) { return low + (high - low) * next(); }
};

// ---- water: a sum of waves whose wave numbers and speeds are whole, so each frame tiles and the
// sixteen frames loop ----

struct SWave {
    // Whole waves across the picture's width, and in ky down its height; the signs set the
    // direction.
    int32_t kx;
    int32_t ky;
    int32_t speed;  // whole turns over the sixteen frames
    float amplitude;
    float offset;
};

constexpr SWave kWaves[] = {
    {3, 1, 1, 1.0f, 0.3f},  {-2, 3, 1, 0.8f, 1.7f},  {1, -4, 2, 0.6f, 2.9f},  {5, 2, -2, 0.45f, 4.1f},
    {-6, -1, 3, 0.35f, 5.2f}, {2, 7, -3, 0.25f, 0.9f}, {9, -4, 4, 0.18f, 3.3f},
};

CCanvas water(const int32_t frame) {
    CCanvas canvas(kSide, kSide);
    // A sixteenth of a turn per frame, so frame 16 would be frame 0 again. A wave of speed 3
    // passes through three whole turns on the way.
    const float phase = kTwoPi * static_cast<float>(frame) / 16.0f;
    float total = 0.0f;
    // The amplitudes add up to 3.63; dividing the summed height by that keeps it between -1 and 1
    // whatever the table holds.
    for (const SWave& w : kWaves) {
        total += w.amplitude;
    }
    const float lx = -0.45f;
    const float ly = -0.55f;
    const float lz = 0.70f;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            float h = 0.0f;
            float gx = 0.0f;
            float gy = 0.0f;
            for (const SWave& w : kWaves) {
                // Stepping x by 256 adds kx whole turns, three for the first wave, so the left and
                // right edges meet; ky does the same for top and bottom.
                const float a = kTwoPi * static_cast<float>(w.kx * x + w.ky * y) / kSide - w.speed * phase + w.offset;
                h += w.amplitude * std::sin(a);
                // The slope is the exact derivative of the sine per pixel, not a difference
                // between neighbours, so the lighting tiles as well as the height does.
                const float slope = w.amplitude * std::cos(a) * kTwoPi / kSide;
                gx += slope * w.kx;
                gy += slope * w.ky;
            }
            h /= total;
            // The surface's normal lit from one side, with sparkle on the crests.
            const float steep = 9.0f;
            const float nx = -gx * steep;
            const float ny = -gy * steep;
            // The normal of a height field is (-gx, -gy, 1) before scaling; the 1 is the last term
            // here and the bare lz in the next line. The light's direction is already about one
            // unit long, so only the normal's length is divided out.
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            const float diffuse = clamp01((nx * lx + ny * ly + lz) / length);
            // Sparkle begins where the height passes 0.35. At 0.6 it is (0.25 * 1.6) squared, or
            // 0.16, of which 0.8 is used in the mix to near white.
            const float crest = std::pow(clamp01((h - 0.35f) * 1.6f), 2.0f);
            // The noise has 256 / 32 = 8 cells across the picture, the same 8 that is passed last;
            // change them together. It does not depend on the frame, so the grain stays put while
            // the waves move.
            const float grain = fractalNoise(x / 32.0f, y / 32.0f, 0xA7E5u, 8) - 0.5f;
            const float level = clamp01(0.35f + 0.45f * diffuse + 0.12f * h + 0.1f * grain);
            uint32_t colour = mixColour(0xFF466E86u, 0xFFA6C8D8u, level);
            colour = mixColour(colour, 0xFFF4FAFFu, crest * 0.8f);
            canvas.setPixel(x, y, colour);
        }
    }
    return canvas;
}

// ---- aura vision: glowing threads over the dark, swirling on a small circle so the frames loop ----

CCanvas aura(const int32_t frame) {
    CCanvas canvas(kSide, kSide);
    // The game plays frames 0-14 round and round: the circle closes after fifteen.
    const float turn = kTwoPi * static_cast<float>(frame) / 15.0f;
    const float radius = 0.7f;
    const float cells = 4.0f;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float u = x * cells / kSide;
            const float v = y * cells / kSide;
            // The two noises are sampled on circles of 0.7 cells, the second a quarter turn ahead
            // and with its own seed. They drift differently, yet both are back at their start
            // after a full turn.
            const float n1 = fractalNoise(u + radius * std::cos(turn), v + radius * std::sin(turn), 0xA0A1u, 4);
            const float n2 = fractalNoise(u - radius * std::sin(turn), v + radius * std::cos(turn), 0xA0A2u, 4);
            // A thread runs where the two noises nearly agree. A difference of 0.05 gives 0.7
            // cubed, about 0.34; from one sixth on there is no thread.
            const float thread = std::pow(clamp01(1.0f - std::fabs(n1 - n2) * 6.0f), 3.0f);
            const float haze = clamp01((n1 - 0.3f) * 1.5f);
            uint32_t colour = mixColour(0xFF060A24u, 0xFF183C70u, haze);
            colour = mixColour(colour, 0xFF50E0FFu, thread);
            // Only the middle of a thread, above 0.8, whitens, and at most by 0.8.
            colour = mixColour(colour, 0xFFFFFFFFu, clamp01((thread - 0.8f) * 4.0f));
            canvas.setPixel(x, y, colour);
        }
    }
    return canvas;
}

// ---- the moon: a pale disc with seas and craters on black, drawn adding light ----

CCanvas moon() {
    CCanvas canvas(kSide, kSide, kClear);
    const float c = 128.0f;
    const float r = 100.0f;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // The rim is softened over one pixel: full cover up to 99.5 from the centre, none from
            // 100.5.
            const float cover = clamp01(r - d + 0.5f);
            if (cover > 0.0f) {
                // The height of a ball over its disc, 1 in the middle and 0 at the rim, darkens
                // the moon outwards. The max is needed for rim pixels just beyond r, where the
                // root would be of a negative number.
                const float limb = std::sqrt(std::max(0.0f, 1.0f - (d / r) * (d / r)));
                const float sea = clamp01((fractalNoise(x / 48.0f, y / 48.0f, 0x300Bu) - 0.52f) * 2.5f);
                const float level = (0.72f + 0.28f * limb) * (1.0f - 0.35f * sea);
                const uint32_t surface = mixColour(0xFF000000u, 0xFFF0ECD8u, level);
                canvas.setPixel(x, y, (surface & 0x00FFFFFFu) | static_cast<uint32_t>(std::lround(cover * 255.0f)) << 24);
            } else {
                // A faint glow around the disc.
                const float glow = clamp01(1.0f - (d - r) / 22.0f);
                // The glow fades to nothing 22 pixels outside the disc, at 122 from the centre,
                // before the picture's edge. Halfway, at 111, the alpha level is 0.25 * 0.35,
                // about 0.09.
                canvas.setPixel(x, y, light(0xFFF0ECD8u, glow * glow * 0.35f));
            }
        }
    }
    SSeries series{0x300B0001u};
    for (int32_t i = 0; i < 14; ++i) {
        const float a = series.range(0.0f, kTwoPi);
        // Centres lie at most 82 from the middle and craters are at most 11 in radius, so they
        // stay inside the disc of 100.
        const float d = series.range(0.0f, r - 18.0f);
        const float size = series.range(3.0f, 11.0f);
        const float x = c + d * std::cos(a);
        const float y = c + d * std::sin(a);
        canvas.fillCircle(x, y, size, 0x38000000u);
        canvas.ring(x, y, size, 1.5f, 0x50FFFFF0u);
    }
    // This comes after the last stroke, here and in the pictures below: anything drawn later would
    // keep its full colour and add too much light.
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- volumetric fog: one soft, slightly uneven puff ----

CCanvas fog() {
    CCanvas canvas(kSide, kSide, kClear);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // Distance is counted in units of 124 pixels, so the puff has faded out 4 pixels
            // before the nearest edges.
            const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f) / 124.0f;
            const float falloff = std::pow(clamp01(1.0f - d), 2.0f);
            const float wisp = 0.7f + 0.3f * fractalNoise(x / 40.0f, y / 40.0f, 0xF06u);
            canvas.setPixel(x, y, light(0xFFFFFFFFu, falloff * wisp));
        }
    }
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- rain: one streak in the left half, which is all the rain samples ----

CCanvas rain() {
    CCanvas canvas(kSide, kSide, kClear);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide / 2; ++x) {
            // A bell curve around column 64. 18 pixels away it is down to 0.37, and at the borders
            // of the half it rounds to an alpha of 0, so the streak has no visible cut.
            const float across = (x + 0.5f - 64.0f) / 18.0f;
            const float width = std::exp(-across * across);
            // The streak brightens from 0.15 at the top to 1 at row 220, then fades out by row
            // 250. Both formulas give 1 at row 220, so there is no step.
            const float along = y < 220 ? 0.15f + 0.85f * static_cast<float>(y) / 220.0f
                                        : clamp01(1.0f - static_cast<float>(y - 220) / 30.0f);
            canvas.setPixel(x, y, light(0xFFC8D2FFu, width * along));
        }
    }
    // The drop's head.
    canvas.softSpot(64.0f, 224.0f, 20.0f, 0xFFE8F0FFu);
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- snow: a 4 x 4 sheet of sixteen different flakes ----

CCanvas snow() {
    CCanvas canvas(kSide, kSide, kClear);
    SSeries series{0x5E0Fu};
    for (int32_t cell = 0; cell < 16; ++cell) {
        // Cells run row by row: cell 6 is column 2 of row 1, centred at (160, 96).
        const float cx = 32.0f + 64.0f * (cell % 4);
        const float cy = 32.0f + 64.0f * (cell / 4);
        // Arms are 12 to 22 pixels long, so even the longest ends 10 pixels short of its cell's
        // border and does not show in the next flake.
        const float size = 12.0f + 10.0f * static_cast<float>(cell % 5) / 4.0f;
        // Six equal arms look the same after a sixth of a turn, so a wider range would add
        // nothing.
        const float turn = series.range(0.0f, kTwoPi / 6.0f);
        const float branchAt = series.range(0.35f, 0.6f);
        const float thickness = cell % 3 == 0 ? 3.0f : 2.0f;
        canvas.softSpot(cx, cy, size * 0.9f, 0x60FFFFFFu);
        for (int32_t arm = 0; arm < 6; ++arm) {
            const float a = turn + kTwoPi * arm / 6.0f;
            const float ex = cx + size * std::cos(a);
            const float ey = cy + size * std::sin(a);
            canvas.line(cx, cy, ex, ey, thickness, 0xFFFFFFFFu);
            // Size repeats every five cells and the number of branch pairs every three. Only cell
            // 15 shares both with an earlier one, cell 0, and there the random turn and branch
            // position tell them apart.
            const int32_t branches = 1 + cell % 3;
            for (int32_t b = 0; b < branches; ++b) {
                // The pairs are spread evenly from branchAt towards the tip without reaching it:
                // with 0.4 and three pairs they sit at 0.4, 0.6 and 0.8 of the arm.
                const float at = branchAt + (1.0f - branchAt) * b / static_cast<float>(branches);
                const float bx = cx + size * at * std::cos(a);
                const float by = cy + size * at * std::sin(a);
                // Pairs shorten outwards, 0.45, 0.33 and 0.21 of the arm. A fifth pair would come
                // out with a negative length.
                const float length = size * (0.45f - 0.12f * b);
                for (const float side : {-1.0f, 1.0f}) {
                    // 60 degrees in radians, the angle between arms, so each branch runs parallel
                    // to a neighbouring arm.
                    const float ba = a + side * 1.0472f;
                    canvas.line(bx, by, bx + length * std::cos(ba), by + length * std::sin(ba), thickness * 0.7f,
                                0xFFFFFFFFu);
                }
            }
        }
        canvas.fillCircle(cx, cy, thickness * 1.3f, 0xFFFFFFFFu);
    }
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- lightning: a jagged bolt from the top edge to the bottom, on black ----

void jaggedPath(std::vector<float>& xs, std::vector<float>& ys, SSeries& series, const float x0, const float y0,
                const float x1, const float y1, const float spread, const int32_t depth) {
    // Only the end point is stored, so the caller must put the start point in the lists first.
    // Each half then begins where the last one ended, without doubled points, and a depth of n
    // adds 2^n points.
    if (depth == 0) {
        xs.push_back(x1);
        ys.push_back(y1);
        return;
    }
    // The midpoint is pushed sideways only. Its height is exactly halfway, so a path keeps going
    // down however jagged it gets.
    const float mx = (x0 + x1) * 0.5f + series.range(-spread, spread);
    const float my = (y0 + y1) * 0.5f;
    // The first half must come before the second to keep the points in order along the path. The
    // shift shrinks with each level, 60 to 33 to about 18, giving big bends with finer kinks on
    // them.
    jaggedPath(xs, ys, series, x0, y0, mx, my, spread * 0.55f, depth - 1);
    jaggedPath(xs, ys, series, mx, my, x1, y1, spread * 0.55f, depth - 1);
}

void drawBoltPath(CCanvas& canvas, const std::vector<float>& xs, const std::vector<float>& ys, const float width) {
    // Each of the three passes covers the whole path, from wide and faint to narrow and white.
    // Done segment by segment, the glow of one piece would lie over the white core of the piece
    // before.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        canvas.line(xs[i], ys[i], xs[i + 1], ys[i + 1], width * 5.0f, 0x28A0B4FFu);
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        canvas.line(xs[i], ys[i], xs[i + 1], ys[i + 1], width * 2.2f, 0x70C8D8FFu);
    }
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        canvas.line(xs[i], ys[i], xs[i + 1], ys[i + 1], width, 0xFFFFFFFFu);
    }
}

CCanvas bolt() {
    CCanvas canvas(kSide, kSide, kClear);
    SSeries series{0xB017u};
    std::vector<float> xs = {128.0f};
    std::vector<float> ys = {0.0f};
    // Depth 6 gives 65 points with the start, 4 pixels apart in height.
    jaggedPath(xs, ys, series, 128.0f, 0.0f, 120.0f, 256.0f, 60.0f, 6);
    for (float& x : xs) {
        x = std::clamp(x, 24.0f, 232.0f);
    }
    // Side branches leaving the main stroke and dying out.
    for (int32_t b = 0; b < 3; ++b) {
        // Branches leave at points 12, 26 and 40, at heights 48, 104 and 160. They need the main
        // path's 65 points: at depth 5 there would be 33, and index 40 would be out of range.
        const size_t from = 12 + static_cast<size_t>(b) * 14;
        std::vector<float> bx = {xs[from]};
        std::vector<float> by = {ys[from]};
        const float side = b % 2 == 0 ? 1.0f : -1.0f;
        jaggedPath(bx, by, series, xs[from], ys[from], xs[from] + side * series.range(40.0f, 80.0f),
                   std::min(ys[from] + series.range(50.0f, 90.0f), 240.0f), 20.0f, 4);
        for (float& x : bx) {
            x = std::clamp(x, 24.0f, 232.0f);
        }
        drawBoltPath(canvas, bx, by, 1.4f);
    }
    // The main stroke goes on last, so its core covers the places where the branches leave it.
    drawBoltPath(canvas, xs, ys, 3.0f);
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- a lamp's halo: bright core, soft glow and a faint star, drawn adding light ----

CCanvas halo() {
    CCanvas canvas(kSide, kSide, kClear);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f) / 112.0f;
            // The sum reaches 1.4 in the middle, which light() cuts to 1. At half the radius the
            // narrow core is gone and only about 0.14 of the wide glow is left.
            const float glow = std::pow(clamp01(1.0f - d), 2.5f) * 0.8f + std::exp(-d * d * 60.0f) * 0.6f;
            canvas.setPixel(x, y, light(0xFFFFECC8u, glow));
        }
    }
    for (int32_t ray = 0; ray < 4; ++ray) {
        const float a = kTwoPi * ray / 8.0f;
        const float reach = ray % 2 == 0 ? 104.0f : 70.0f;
        canvas.line(128.0f - reach * std::cos(a), 128.0f - reach * std::sin(a), 128.0f + reach * std::cos(a),
                    128.0f + reach * std::sin(a), 2.0f, 0x50FFF4E0u);
    }
    canvas.fillCircle(128.0f, 128.0f, 10.0f, 0xFFFFFFFFu);
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- a spot light's projected picture: a round pool of light, black to its edges ----

CCanvas spot() {
    CCanvas canvas(kSide, kSide, kClear);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f) / 112.0f;
            // The pool is at full strength out to d = 0.375, where (1 - d) * 1.6 reaches 1, and
            // falls off from there.
            const float pool = std::pow(clamp01((1.0f - d) * 1.6f), 1.5f);
            // A faint ring peaks at d = 0.8. A bell curve alone never quite reaches zero, so the
            // last factor brings it down to exactly 0 from d = 1 on.
            const float rim = std::exp(-std::pow((d - 0.8f) * 12.0f, 2.0f)) * 0.2f * clamp01((1.0f - d) * 8.0f);
            canvas.setPixel(x, y, light(0xFFFFF4DCu, pool * 0.9f + rim));
        }
    }
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- "HEADLITE.RAW": a headlight's glow, 8-bit with its palette and opacity beside it ----

std::vector<uint32_t> glowPalette() {
    std::vector<uint32_t> palette;
    for (int32_t i = 0; i < 256; ++i) {
        // The index is the brightness, tinted warm: entry 100 is 100, 96, 84, since the integer
        // division rounds down.
        palette.push_back(argb(255, i, i * 245 / 255, i * 215 / 255));
    }
    return palette;
}

std::vector<SGeneratedFile> headlight(const SFixedName& row, std::string& error) {
    const std::vector<uint32_t> palette = glowPalette();
    CCanvas canvas(kSide, kSide, kClear);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // The glow is an ellipse, 118 pixels to each side but only 76 up and down.
            const float dx = (x + 0.5f - 128.0f) / 118.0f;
            const float dy = (y + 0.5f - 128.0f) / 76.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float level = clamp01(std::pow(clamp01(1.0f - d), 1.6f) + std::exp(-d * d * 40.0f) * 0.5f);
            // The colour is taken straight from the palette, so each pixel has an exact entry
            // there. The clamped level keeps the index within 0 to 255.
            const uint32_t colour = palette[static_cast<size_t>(std::lround(level * 255.0f))];
            // No premultiplyAlpha follows, because the palette's colours already darken with the
            // level.
            canvas.setPixel(x, y, (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::lround(level * 255.0f)) << 24);
        }
    }
    std::string indices = canvas.encodePalettised(row.name, palette, true, error);
    // An empty result counts as failure, and then none of the three files is returned.
    if (indices.empty()) {
        return {};
    }
    // The reader finds the palette and opacity files by the picture's name with another extension.
    const std::string stem = row.folder + "/" + row.name.substr(0, row.name.rfind('.'));
    return {
        SGeneratedFile{rowPath(row), row.archive, std::move(indices), std::nullopt},
        SGeneratedFile{stem + ".act", row.archive, CCanvas::paletteFile(palette), std::nullopt},
        SGeneratedFile{stem + ".opa", row.archive, canvas.opacityFile(), std::nullopt},
    };
}

// The frame number after "water:" or "aura:", -1 when it is not one of the sixteen.
int32_t frameOf(const std::string& recipe, const size_t prefix) {
    const std::string digits = recipe.substr(prefix);
    // Allowing at most two characters, all digits, means std::stoi can neither throw nor overflow.
    // "07" passes as 7, while "16" and "100" are refused.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int32_t frame = std::stoi(digits);
    return frame < 16 ? frame : -1;
}

}  // namespace

std::vector<SGeneratedFile> makeWorldArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    const std::string& recipe = row.recipe;
    // The number passed on is the length of the prefix. A bad frame such as "water:16" fails this
    // test, matches nothing further down and ends in the error at the bottom.
    if (recipe.rfind("water:", 0) == 0 && frameOf(recipe, 6) >= 0) {
        return pictureFile(row, water(frameOf(recipe, 6)), error);
    }
    if (recipe.rfind("aura:", 0) == 0 && frameOf(recipe, 5) >= 0) {
        // Frame 15 is accepted too; its circle has closed, so it shows frame 0 again but for
        // rounding.
        return pictureFile(row, aura(frameOf(recipe, 5)), error);
    }
    if (recipe == "moon") {
        return pictureFile(row, moon(), error);
    }
    if (recipe == "fog") {
        return pictureFile(row, fog(), error);
    }
    if (recipe == "rain") {
        return pictureFile(row, rain(), error);
    }
    if (recipe == "snow") {
        return pictureFile(row, snow(), error);
    }
    if (recipe == "bolt") {
        return pictureFile(row, bolt(), error);
    }
    if (recipe == "halo") {
        return pictureFile(row, halo(), error);
    }
    if (recipe == "spot") {
        return pictureFile(row, spot(), error);
    }
    if (recipe == "headlight") {
        return headlight(row, error);
    }
    error = row.name + ": no world picture is made by '" + recipe + "'";
    return {};
}
