// The effects' and props' pictures: fire, debris strips, sparks, blood, splats, glass and chains.
#include "tools/gamedata/effectArt.h"

#include "tools/gamedata/canvas.h"
#include "tools/gamedata/effectArtModels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kSize = 256;

// ---- painting ----

float clamp01(const float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float smoothStep(const float edge0, const float edge1, const float v) {
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

int32_t level(const float v) {
    return static_cast<int32_t>(std::lround(clamp01(v) * 255.0f));
}

uint32_t rgba(const float r, const float g, const float b, const float a) {
    return argb(level(a), level(r), level(g), level(b));
}

// Light on black for pictures drawn additively: the colour scaled by the intensity, which is also
// the opacity, so that the picture reads the same through either blend.
uint32_t light(const float r, const float g, const float b, const float intensity) {
    const float i = clamp01(intensity);
    return rgba(r * i, g * i, b * i, i);
}

// Fire's colours by heat 0..1: dark red, orange, yellow, white.
uint32_t fireColour(const float heat) {
    const float h = clamp01(heat);
    const float r = clamp01(h * 2.2f);
    const float g = clamp01(h * 1.7f - 0.35f);
    const float b = clamp01(h * 2.5f - 1.6f);
    return light(r, g, b, clamp01(h * 1.6f));
}

// A picture split into a grid of cells, one animation frame each, numbered across then down.
struct SGrid {
    int32_t columns = 4;
    int32_t rows = 4;
    int32_t frames() const { return columns * rows; }
};

// Replaces every pixel of one cell with fn(x, y), where x and y run from -1 to 1 across the cell
// (y down), measured at pixel centres.
void paintCell(CCanvas& canvas, const SGrid& grid, const int32_t frame,
               const std::function<uint32_t(float, float)>& fn) {
    const int32_t w = canvas.width() / grid.columns;
    const int32_t h = canvas.height() / grid.rows;
    const int32_t x0 = (frame % grid.columns) * w;
    const int32_t y0 = (frame / grid.columns) * h;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
            const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
            canvas.setPixel(x0 + x, y0 + y, fn(fx, fy));
        }
    }
}

// Every frame of a grid; t runs 0..1 over the frames.
void paintFrames(CCanvas& canvas, const SGrid& grid,
                 const std::function<uint32_t(int32_t, float, float, float)>& fn) {
    const int32_t n = grid.frames();
    for (int32_t frame = 0; frame < n; ++frame) {
        const float t = static_cast<float>(frame) / static_cast<float>(n - 1);
        paintCell(canvas, grid, frame, [&](const float x, const float y) { return fn(frame, t, x, y); });
    }
}

// The whole picture as one cell.
void paintWhole(CCanvas& canvas, const std::function<uint32_t(float, float)>& fn) {
    paintCell(canvas, SGrid{1, 1}, 0, fn);
}

// A blob's edge: a radius wobbled by noise around the angle, so every blob has its own outline.
float wobblyRadius(const float x, const float y, const float radius, const float wobble, const uint32_t seed) {
    const float angle = std::atan2(y, x);
    // Noise on a circle: no seam where the angle wraps.
    const float n = fractalNoise(3.0f + 2.0f * std::cos(angle), 3.0f + 2.0f * std::sin(angle), seed);
    return radius * (1.0f + wobble * (n - 0.5f) * 2.0f);
}

// Coverage 0..1 of a blob at (x, y) with a soft edge of the given width.
float blob(const float x, const float y, const float radius, const float wobble, const uint32_t seed,
           const float softness = 0.04f) {
    const float d = std::sqrt(x * x + y * y);
    const float r = wobblyRadius(x, y, radius, wobble, seed);
    return 1.0f - smoothStep(r - softness, r + softness, d);
}

// Points of a polygon turned by angle, squashed across by squash (a tumbling chip seen edge-on),
// placed at the centre of cell frame, in pixels.
std::vector<float> placedShape(const std::vector<float>& shape, const float angle, const float squash,
                               const float cx, const float cy, const float scale) {
    std::vector<float> out;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (size_t i = 0; i + 1 < shape.size(); i += 2) {
        const float x = shape[i];
        const float y = shape[i + 1] * squash;
        out.push_back(cx + (x * c - y * s) * scale);
        out.push_back(cy + (x * s + y * c) * scale);
    }
    return out;
}

// Centre of a cell in pixels.
void cellCentre(const CCanvas& canvas, const SGrid& grid, const int32_t frame, float& cx, float& cy) {
    const float w = static_cast<float>(canvas.width() / grid.columns);
    const float h = static_cast<float>(canvas.height() / grid.rows);
    cx = static_cast<float>(frame % grid.columns) * w + 0.5f * w;
    cy = static_cast<float>(frame / grid.columns) * h + 0.5f * h;
}

// ---- smoke, dust, steam ----

// A smoke puff that swells and thins over the frames; grey, its shape in the opacity.
void drawSmoke(CCanvas& canvas, const float grey, const int32_t lumps, const uint32_t seed) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        float density = 0.0f;
        for (int32_t k = 0; k < lumps; ++k) {
            const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(lumps) + t;
            const float spread = lumps > 1 ? 0.25f + 0.2f * t : 0.0f;
            const float lx = x - std::cos(angle) * spread;
            const float ly = y - std::sin(angle) * spread;
            const float radius = (lumps > 1 ? 0.35f : 0.45f) + 0.35f * t;
            density = std::max(density, blob(lx, ly, radius, 0.35f, seed + static_cast<uint32_t>(k), 0.15f));
        }
        const float n = fractalNoise(x * 3.0f + 10.0f, y * 3.0f + static_cast<float>(frame) * 0.6f, seed + 99u);
        const float shade = grey * (0.8f + 0.4f * n);
        return rgba(shade, shade, shade, density * (0.95f - 0.7f * t) * (0.6f + 0.6f * n));
    });
}

// Dust motes: a soft round glow whose size and grain change each frame (additive).
void drawDust(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        const float radius = 0.3f + 0.6f * t;
        const float d = std::sqrt(x * x + y * y) / radius;
        const float n = fractalNoise(x * 4.0f + static_cast<float>(frame) * 1.7f, y * 4.0f, 31u);
        const float glow = clamp01(1.0f - d) * (0.6f + 0.5f * n);
        return light(0.95f, 0.92f, 0.85f, clamp01(glow * 1.6f));
    });
}

// Steam: the puff grows over the first six frames, then frames 6..15 drift through one cycle so
// that the loop over them is seamless (additive).
void drawSteam(CCanvas& canvas) {
    constexpr int32_t kLoopStart = 6;
    constexpr int32_t kLoopFrames = 10;
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, float, const float x, const float y) {
        const float grown = frame < kLoopStart ? 0.3f + 0.6f * static_cast<float>(frame) / kLoopStart : 0.9f;
        const float phase = frame < kLoopStart ? 0.0f
                                               : 2.0f * kPi * static_cast<float>(frame - kLoopStart) / kLoopFrames;
        const float ox = 0.08f * std::cos(phase);
        const float oy = 0.08f * std::sin(phase);
        const float d = std::sqrt((x - ox) * (x - ox) + (y - oy) * (y - oy)) / grown;
        const float n = fractalNoise(x * 3.0f + 4.0f * std::cos(phase), y * 3.0f + 4.0f * std::sin(phase), 57u);
        const float body = clamp01((1.0f - d) * 1.6f) * (0.55f + 0.6f * n);
        const float fade = frame < kLoopStart ? 0.6f + 0.4f * static_cast<float>(frame) / kLoopStart : 1.0f;
        return light(0.9f, 0.93f, 0.97f, body * fade);
    });
}

// ---- fire ----

// A ball of fire flickering in place (additive).
void drawFlameBall(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, float, const float x, const float y) {
        const float phase = 2.0f * kPi * static_cast<float>(frame) / 16.0f;
        const float n = fractalNoise(x * 2.5f + 3.0f * std::cos(phase), y * 2.5f + 3.0f * std::sin(phase) - 0.3f *
                                                                                static_cast<float>(frame), 71u);
        const float d = std::sqrt(x * x + y * y * 1.1f);
        const float heat = clamp01((0.85f - d) * 1.6f) * (0.6f + 0.7f * n);
        return fireColour(heat);
    });
}

// A burst of flame: a ball that opens into a ring and cools (additive).
void drawFlameBurst(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float outer = 0.3f + 0.65f * t;
        const float inner = std::max(0.0f, outer - 0.55f + 0.2f * t) * t;
        const float ring = smoothStep(inner - 0.1f, inner + 0.1f, d) * (1.0f - smoothStep(outer - 0.15f, outer, d));
        const float n = fractalNoise(x * 3.0f + static_cast<float>(frame) * 0.9f, y * 3.0f, 83u);
        return fireColour(ring * (1.0f - 0.55f * t) * (0.55f + 0.8f * n));
    });
}

// An explosion: a white flash that swells into a fireball and dies to embers (additive).
void drawExplosion(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float radius = 0.25f + 0.7f * std::sqrt(t);
        const float n = fractalNoise(x * 3.0f + 7.0f, y * 3.0f + static_cast<float>(frame) * 0.5f, 97u);
        const float body = clamp01((radius - d) / radius * 1.5f) * (0.5f + 0.8f * n);
        const float heat = body * (1.15f - 0.95f * t);
        return fireColour(heat);
    });
}

// A round fireball glow, one picture (additive).
void drawFireball(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float n = fractalNoise(x * 4.0f + 5.0f, y * 4.0f + 5.0f, 101u);
        return fireColour(clamp01(1.0f - d * 1.1f) * (0.75f + 0.45f * n) * 1.3f);
    });
}

// A burning puff that grows and frays (additive).
void drawStumpFire(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        const float swirl = t * 2.0f * kPi;
        const float rx = x * std::cos(swirl) - y * std::sin(swirl);
        const float ry = x * std::sin(swirl) + y * std::cos(swirl);
        const float n = fractalNoise(rx * 3.0f + 11.0f, ry * 3.0f + static_cast<float>(frame) * 0.4f, 113u);
        const float d = std::sqrt(x * x + y * y);
        const float body = clamp01((0.9f - d) * 1.4f) * clamp01(n * 1.8f - 0.4f - 0.5f * t);
        return fireColour(body * (1.2f - 0.5f * t));
    });
}

// Tongues of flame rising from the foot of each cell, swaying and splitting at the top; the
// pattern scrolls up one noise period over the strip, so the last frame runs into the first
// (additive). gap: rows at each cell's foot kept black, where the drawing code leaves the cell's
// lower edge out.
void drawFlameStrip(CCanvas& canvas, const SGrid& grid, const uint32_t seed, const float gap) {
    const int32_t frames = grid.frames();
    constexpr int32_t kPeriod = 4;
    paintFrames(canvas, grid, [&](const int32_t frame, float, const float x, const float y) {
        const float foot = 1.0f - gap;
        const float height = (foot - y) / (foot + 1.0f);  // 0 at the foot, 1 at the top
        if (height < 0.0f) {
            return light(0.0f, 0.0f, 0.0f, 0.0f);
        }
        const float scroll = static_cast<float>(kPeriod) * static_cast<float>(frame) / static_cast<float>(frames);
        // The whole flame sways with a slow noise; its body is torn by a faster one.
        const float sway = (valueNoise(height * 1.5f + scroll, 0.5f, seed + 1u, kPeriod) - 0.5f) * 0.9f * height;
        const float n = fractalNoise(x * 2.5f + 2.0f, height * 3.0f + scroll * 2.0f, seed, kPeriod * 2);
        const float width = 0.8f * std::pow(1.0f - height, 0.7f) * (0.75f + 0.5f * n);
        const float across = 1.0f - smoothStep(width * 0.4f, width, std::fabs(x - sway));
        const float torn = clamp01((n - 0.25f * height) * 2.2f);
        const float heat = across * torn * (1.0f - 0.7f * height) * 1.05f;
        return fireColour(heat);
    });
}

// One bright spark, one picture (additive).
void drawSpark(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float core = clamp01(1.0f - d / 0.25f);
        const float rays = clamp01(1.0f - std::fabs(x) / 0.05f) * clamp01(1.0f - std::fabs(y)) +
                           clamp01(1.0f - std::fabs(y) / 0.05f) * clamp01(1.0f - std::fabs(x));
        const float glow = clamp01(1.0f - d) * 0.35f;
        const float i = clamp01(core * core + rays * 0.8f + glow);
        return light(1.0f, 0.95f, 0.75f, i);
    });
}

// A glint: a glow crossed by a long and a short streak that turn and shrink over the frames
// (additive).
void drawGlint(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t, const float t, const float x, const float y) {
        const float angle = t * 1.5f * kPi;
        const float along = x * std::cos(angle) + y * std::sin(angle);
        const float across = -x * std::sin(angle) + y * std::cos(angle);
        const float d = std::sqrt(x * x + y * y);
        const float size = 1.0f - 0.4f * t;
        const float glow = clamp01(1.0f - d / (0.7f * size));
        const float longStreak = clamp01(1.0f - std::fabs(across) / 0.08f) * clamp01(1.0f - std::fabs(along) / size);
        const float shortStreak =
            clamp01(1.0f - std::fabs(along) / 0.06f) * clamp01(1.0f - std::fabs(across) / (0.5f * size));
        return light(1.0f, 0.75f, 0.4f, clamp01(glow * glow + longStreak + shortStreak) * (1.0f - 0.4f * t));
    });
}

// A splash: a crown of drops thrown up and falling back, and a spreading ring (additive).
void drawSplash(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t, const float t, const float x, const float y) {
        float i = 0.0f;
        constexpr int32_t kDrops = 9;
        for (int32_t k = 0; k < kDrops; ++k) {
            const float spread = (static_cast<float>(k) / (kDrops - 1) - 0.5f) * 1.6f;
            const float rise = 2.4f - 0.5f * std::fabs(spread);
            const float dx = spread * t;
            const float dy = std::min(0.8f - (rise * t - 2.4f * t * t), 0.8f);
            const float r = 0.13f * (1.0f - 0.3f * t);
            const float dd = std::sqrt((x - dx) * (x - dx) + (y - dy) * (y - dy));
            i = std::max(i, clamp01((1.0f - dd / r) * 2.0f));
        }
        // The ring on the water where the drops came from.
        const float ring = 0.15f + 0.8f * t;
        const float rd = std::sqrt(x * x + (y - 0.8f) * (y - 0.8f) * 16.0f);
        i = std::max(i, clamp01((1.0f - std::fabs(rd - ring) / 0.08f) * 1.5f) * (1.0f - 0.6f * t));
        return light(0.8f, 0.9f, 1.0f, i);
    });
}

// A shock ring, one picture (additive).
void drawBlast(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float n = fractalNoise(x * 5.0f + 3.0f, y * 5.0f + 3.0f, 131u);
        const float ring = clamp01(1.0f - std::fabs(d - 0.7f) / 0.2f);
        const float inside = clamp01(1.0f - d / 0.7f) * 0.35f;
        return fireColour((ring * ring + inside) * (0.6f + 0.6f * n) * 1.2f);
    });
}

// A scorched crater with cracks running out of it, dark, its shape in the opacity.
void drawBlastCrack(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float d = std::sqrt(x * x + y * y);
        const float angle = std::atan2(y, x);
        const float scorch = blob(x, y, 0.45f, 0.3f, 137u, 0.2f);
        // Eleven cracks, each a thin wedge that wanders with the distance.
        float crack = 0.0f;
        for (int32_t k = 0; k < 11; ++k) {
            const float base = 2.0f * kPi * static_cast<float>(k) / 11.0f;
            const float wander = 0.25f * (valueNoise(d * 6.0f, static_cast<float>(k) * 3.0f, 139u) - 0.5f);
            float diff = std::remainder(angle - base - wander, 2.0f * kPi);
            const float width = 0.012f / std::max(d, 0.05f) * (1.0f - d);
            crack = std::max(crack, clamp01(1.0f - std::fabs(diff) / std::max(width, 0.001f)) *
                                        (d < 0.95f ? 1.0f : 0.0f));
        }
        const float n = fractalNoise(x * 6.0f, y * 6.0f, 149u);
        const float a = clamp01(scorch * (0.6f + 0.4f * n) + crack);
        const float shade = 0.08f + 0.1f * n;
        return rgba(shade, shade * 0.9f, shade * 0.8f, a);
    });
}

// A lightning bolt from top (v 0) to bottom (v 1) down the middle, jagged, with a glow (additive).
void drawBolt(CCanvas& canvas) {
    // The bolt's x by height: a random walk, fixed by its seed, pulled back to the middle at both ends.
    constexpr int32_t kSteps = 24;
    std::vector<float> path(kSteps + 1);
    for (int32_t k = 0; k <= kSteps; ++k) {
        const float v = static_cast<float>(k) / kSteps;
        const float jag = (valueNoise(static_cast<float>(k) * 0.9f, 0.5f, 151u) - 0.5f) * 0.9f;
        path[static_cast<size_t>(k)] = jag * std::sin(kPi * v);
    }
    paintWhole(canvas, [&](const float x, const float y) {
        const float v = (y + 1.0f) * 0.5f * kSteps;
        const auto k = std::min(static_cast<int32_t>(v), kSteps - 1);
        const float f = v - static_cast<float>(k);
        const float centre = path[static_cast<size_t>(k)] * (1.0f - f) + path[static_cast<size_t>(k) + 1] * f;
        const float d = std::fabs(x - centre);
        const float core = clamp01(1.0f - d / 0.04f);
        const float glow = std::exp(-d * d / 0.02f) * 0.6f;
        return light(0.85f, 0.9f, 1.0f, clamp01(core + glow));
    });
}

// ---- chips, feathers, guts ----

struct SChipLook {
    uint32_t colour;
    uint32_t edge;
    std::vector<float> shape;  // polygon around the origin, -1..1
    bool grain = false;        // lines along the chip (wood)
};

// A chip tumbling through the frames: turning, and squashed as it turns edge-on.
void drawChips(CCanvas& canvas, const SChipLook& look) {
    canvas.fill(look.colour & 0x00FFFFFFu);
    const SGrid grid;
    for (int32_t frame = 0; frame < grid.frames(); ++frame) {
        const float t = static_cast<float>(frame) / static_cast<float>(grid.frames());
        const float angle = 2.0f * kPi * t;
        const float squash = 0.25f + 0.75f * std::fabs(std::cos(3.0f * kPi * t));
        float cx = 0.0f;
        float cy = 0.0f;
        cellCentre(canvas, grid, frame, cx, cy);
        const std::vector<float> points = placedShape(look.shape, angle, squash, cx, cy, 26.0f);
        canvas.polygon(points, look.colour);
        if (look.grain) {
            for (int32_t g = -2; g <= 2; ++g) {
                const std::vector<float> line = placedShape({-0.9f, 0.12f * g, 0.9f, 0.12f * g}, angle, squash, cx, cy,
                                                            26.0f);
                canvas.line(line[0], line[1], line[2], line[3], 1.0f, look.edge);
            }
        }
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            const size_t j = (i + 2) % points.size();
            canvas.line(points[i], points[i + 1], points[j], points[j + 1], 1.5f, look.edge);
        }
    }
}

// A feather turning over and over: a shaft with barbs either side.
void drawFeathers(CCanvas& canvas) {
    canvas.fill(0x00F0F0F0u);
    const SGrid grid;
    for (int32_t frame = 0; frame < grid.frames(); ++frame) {
        const float t = static_cast<float>(frame) / static_cast<float>(grid.frames());
        const float angle = 2.0f * kPi * t;
        const float squash = 0.2f + 0.8f * std::fabs(std::cos(2.0f * kPi * t * 1.5f));
        float cx = 0.0f;
        float cy = 0.0f;
        cellCentre(canvas, grid, frame, cx, cy);
        const std::vector<float> vane = placedShape({-0.95f, 0.0f, -0.3f, 0.38f, 0.6f, 0.28f, 0.95f, 0.0f, 0.6f, -0.28f,
                                                     -0.3f, -0.38f},
                                                    angle, squash, cx, cy, 27.0f);
        canvas.polygon(vane, 0xE0F2F0EAu);
        for (int32_t b = -4; b <= 4; ++b) {
            const float s = 0.18f * static_cast<float>(b);
            const std::vector<float> barb = placedShape({s, 0.0f, s + 0.2f, 0.33f, s, 0.0f, s + 0.2f, -0.33f}, angle,
                                                        squash, cx, cy, 27.0f);
            canvas.line(barb[0], barb[1], barb[2], barb[3], 1.0f, 0xFFB8B4AAu);
            canvas.line(barb[4], barb[5], barb[6], barb[7], 1.0f, 0xFFB8B4AAu);
        }
        const std::vector<float> shaft = placedShape({-1.0f, 0.0f, 1.0f, 0.0f}, angle, squash, cx, cy, 27.0f);
        canvas.line(shaft[0], shaft[1], shaft[2], shaft[3], 2.0f, 0xFF8A8070u);
    }
}

// Gore: pale lumps (the drawing tints them with the blood's colour) that tumble and break up.
void drawGuts(CCanvas& canvas) {
    paintFrames(canvas, SGrid{}, [&](const int32_t frame, const float t, const float x, const float y) {
        const float angle = 2.0f * kPi * t;
        const float rx = x * std::cos(angle) - y * std::sin(angle);
        const float ry = x * std::sin(angle) + y * std::cos(angle);
        const float split = 0.1f + 0.35f * t;
        const float a = std::max(blob(rx - split, ry, 0.42f - 0.15f * t, 0.45f, 211u + static_cast<uint32_t>(frame)),
                                 blob(rx + split, ry + 0.1f, 0.3f - 0.1f * t, 0.5f, 223u));
        const float n = fractalNoise(rx * 5.0f + 2.0f, ry * 5.0f + 2.0f, 227u);
        const float shade = 0.7f + 0.3f * n;
        return rgba(shade, shade * 0.85f, shade * 0.85f, a);
    });
}

// ---- blood ----

// Blood marks: row 0 floor splats, row 1 wall splats that run, row 2 a footprint then three bullet
// holes, row 3 blade marks. Splats and prints are pale (the drawing tints them); holes and marks
// are dark. Each mark stays inside the part of its cell the drawing samples.
void drawSplats(CCanvas& canvas) {
    const SGrid grid;
    canvas.fill(0x00FFFFFFu);
    for (int32_t cell = 0; cell < grid.frames(); ++cell) {
        const int32_t row = cell / 4;
        const int32_t column = cell % 4;
        const auto seed = static_cast<uint32_t>(300 + cell * 13);
        paintCell(canvas, grid, cell, [&](const float x, const float y) {
            if (std::fabs(x) > 0.88f || std::fabs(y) > 0.88f) {
                return rgba(1.0f, 1.0f, 1.0f, 0.0f);
            }
            float a = 0.0f;
            float shade = 0.9f;
            if (row == 0) {
                a = blob(x, y, 0.45f + 0.05f * column, 0.5f, seed);
                for (int32_t k = 0; k < 6; ++k) {
                    const float angle = static_cast<float>(k) * 1.1f + static_cast<float>(column);
                    const float dist = 0.6f + 0.04f * static_cast<float>(k);
                    const float dx = x - std::cos(angle) * dist;
                    const float dy = y - std::sin(angle) * dist;
                    a = std::max(a, clamp01(1.0f - std::sqrt(dx * dx + dy * dy) / (0.05f + 0.015f * k)));
                }
            } else if (row == 1) {
                a = blob(x, y + 0.35f, 0.38f, 0.4f, seed);
                for (int32_t k = 0; k < 3; ++k) {
                    const float dx = x - (-0.22f + 0.2f * static_cast<float>(k) + 0.03f * column);
                    const float bottom = 0.2f + 0.2f * static_cast<float>((k + column) % 3);
                    if (y > -0.3f && y < bottom) {
                        a = std::max(a, clamp01(1.0f - std::fabs(dx) / 0.05f));
                    }
                    const float ty = y - bottom;
                    a = std::max(a, clamp01(1.0f - std::sqrt(dx * dx + ty * ty) / 0.08f));
                }
            } else if (row == 2 && column == 0) {
                // A shoe print, toe up: the sole and the heel.
                const float sole = clamp01((1.0f - std::sqrt(x * x / 0.09f + (y + 0.25f) * (y + 0.25f) / 0.2f)) * 6.0f);
                const float heel = clamp01((1.0f - std::sqrt(x * x / 0.06f + (y - 0.55f) * (y - 0.55f) / 0.05f)) * 6.0f);
                a = std::max(sole, heel) * (0.7f + 0.3f * fractalNoise(x * 8.0f, y * 8.0f, seed));
            } else if (row == 2) {
                // A bullet hole: a black centre in a ring of chipped grey.
                const float d = std::sqrt(x * x + y * y);
                const float r = wobblyRadius(x, y, 0.35f + 0.08f * column, 0.5f, seed);
                a = clamp01((r - d) / 0.05f);
                shade = d < 0.15f ? 0.0f : 0.25f + 0.2f * fractalNoise(x * 6.0f, y * 6.0f, seed);
            } else {
                // A blade's cut: a thin dark slash across the cell, at an angle of its own.
                const float angle = 0.5f + 0.45f * static_cast<float>(column);
                const float along = x * std::cos(angle) + y * std::sin(angle);
                const float across = -x * std::sin(angle) + y * std::cos(angle);
                const float width = 0.09f * (1.0f - along * along / 0.7f);
                a = clamp01(1.0f - std::fabs(across) / std::max(width, 0.005f)) * (std::fabs(along) < 0.8f ? 1.0f : 0.0f);
                shade = 0.15f;
            }
            return rgba(shade, shade, shade, a);
        });
    }
}

// A pool of blood: one wide pale pool with a soft rim (the drawing tints it).
void drawPool(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float a = blob(x, y, 0.8f, 0.2f, 401u, 0.06f);
        const float n = fractalNoise(x * 3.0f + 1.0f, y * 3.0f + 1.0f, 409u);
        const float d = std::sqrt(x * x + y * y);
        const float shade = 0.75f + 0.2f * n + 0.1f * (1.0f - d);
        return rgba(shade, shade, shade, a);
    });
}

// ---- props ----

// One chain link along u, with the next links' ends (seen edge-on) at both ends; light on black
// with the link in the opacity, so it reads drawn either additively or blended.
void drawChainLink(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float ex = x / 0.72f;
        const float ey = y / 0.42f;
        const float d = std::sqrt(ex * ex + ey * ey);
        const float ring = clamp01(1.0f - std::fabs(d - 0.78f) / 0.2f);
        const float ends = (std::fabs(x) > 0.82f ? 1.0f : 0.0f) * clamp01(1.0f - std::fabs(y) / 0.12f);
        const float metal = std::max(ring, ends);
        const float highlight = 0.55f + 0.45f * clamp01(-y * 1.5f + 0.3f);
        return light(0.75f * highlight, 0.76f * highlight, 0.8f * highlight, metal);
    });
}

// A glass pane: pale blue-grey and see-through, with bright streaks across it.
void drawPane(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float diagonal = (x + y) * 0.5f;
        const float streak = clamp01(1.0f - std::fabs(diagonal + 0.3f) / 0.06f) +
                             0.6f * clamp01(1.0f - std::fabs(diagonal - 0.05f) / 0.03f);
        const float n = fractalNoise(x * 2.0f + 3.0f, y * 2.0f + 3.0f, 421u);
        const float frame = std::max(std::fabs(x), std::fabs(y)) > 0.94f ? 1.0f : 0.0f;
        const float shade = 0.7f + 0.15f * n + 0.3f * streak;
        return rgba(shade * 0.85f, shade * 0.92f, shade, clamp01(0.3f + 0.4f * streak + 0.1f * n + 0.6f * frame));
    });
}

// A reflection: soft light bands on black, like a bright window seen in glass (additive).
void drawReflection(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float band = std::sin((x * 0.8f + y * 0.5f) * 5.0f) * 0.5f + 0.5f;
        const float n = fractalNoise(x * 2.0f + 6.0f, y * 2.0f + 6.0f, 431u);
        const float sky = clamp01(0.6f - y * 0.4f);
        // Fading out toward the rim, so a pane's edges stay dark.
        const float rim = clamp01((1.0f - std::max(std::fabs(x), std::fabs(y))) * 5.0f);
        return light(0.7f, 0.8f, 0.95f, (band * band * 0.6f + 0.2f * n) * sky * rim);
    });
}

// A fly seen from above: dark body and head, two see-through wings.
void drawFly(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float body = clamp01((1.0f - std::sqrt(x * x / 0.03f + (y - 0.1f) * (y - 0.1f) / 0.16f)) * 8.0f);
        const float head = clamp01((1.0f - std::sqrt(x * x + (y + 0.38f) * (y + 0.38f)) / 0.16f) * 8.0f);
        const float wingL = clamp01((1.0f - std::sqrt((x + 0.33f) * (x + 0.33f) / 0.08f + (y + 0.02f) * (y + 0.02f) /
                                                                                           0.03f)) * 6.0f);
        const float wingR = clamp01((1.0f - std::sqrt((x - 0.33f) * (x - 0.33f) / 0.08f + (y + 0.02f) * (y + 0.02f) /
                                                                                           0.03f)) * 6.0f);
        const float solid = std::max(body, head);
        const float wing = std::max(wingL, wingR) * (1.0f - solid);
        if (solid > 0.0f) {
            return rgba(0.08f, 0.08f, 0.1f, solid);
        }
        return rgba(0.75f, 0.8f, 0.85f, wing * 0.45f);
    });
}

// Light through slats: bright horizontal slits on black.
void drawSlits(CCanvas& canvas) {
    paintWhole(canvas, [&](const float x, const float y) {
        const float slats = std::fmod(std::fabs(y + 1.0f) * 3.0f, 1.0f);
        const float open = clamp01(1.0f - std::fabs(slats - 0.5f) / 0.22f);
        const float edge = clamp01((0.92f - std::fabs(x)) * 10.0f) * clamp01((0.92f - std::fabs(y)) * 10.0f);
        return light(1.0f, 0.97f, 0.9f, open * edge);
    });
}

// A harpoon's head: a barbed steel point, pointing up.
void drawHarpoon(CCanvas& canvas) {
    canvas.fill(0x00A0A4A8u);
    const float s = static_cast<float>(canvas.width()) / 256.0f;
    const auto scaled = [s](std::vector<float> points) {
        for (float& p : points) {
            p *= s;
        }
        return points;
    };
    canvas.polygon(scaled({128, 12, 160, 90, 140, 84, 140, 244, 116, 244, 116, 84, 96, 90}), 0xFF8C9096u);
    canvas.polygon(scaled({116, 110, 70, 170, 76, 136, 116, 96}), 0xFF7A7E84u);
    canvas.polygon(scaled({140, 110, 186, 170, 180, 136, 140, 96}), 0xFF7A7E84u);
    canvas.line(128.0f * s, 20.0f * s, 128.0f * s, 240.0f * s, 3.0f * s, 0xFFD8DCE2u);
    canvas.fillCircle(128.0f * s, 232.0f * s, 14.0f * s, 0xFF5A5E64u);
    canvas.ring(128.0f * s, 232.0f * s, 14.0f * s, 3.0f * s, 0xFFB8BCC2u);
}

// The effect models' skin: one cell per material (see effectmodels::ESkinCell).
void drawModelSkin(CCanvas& canvas) {
    using namespace effectmodels;
    const SGrid grid{kSkinCells, kSkinCells};
    for (int32_t cell = 0; cell < grid.frames(); ++cell) {
        paintCell(canvas, grid, cell, [&](const float x, const float y) {
            const float n = fractalNoise(x * 4.0f + static_cast<float>(cell) * 5.0f, y * 4.0f, 503u);
            switch (cell) {
            case kBrassCell:
                return rgba(0.78f + 0.15f * n, 0.6f + 0.12f * n, 0.2f, 1.0f);
            case kCopperCell:
                return rgba(0.7f + 0.1f * n, 0.38f, 0.2f, 1.0f);
            case kOliveCell: {
                const float stripe = std::fabs(y) < 0.12f ? 0.85f : 0.0f;
                return rgba(0.33f + 0.08f * n + stripe * 0.5f, 0.36f + 0.08f * n + stripe * 0.5f,
                            0.2f + stripe * 0.4f, 1.0f);
            }
            case kWarheadCell:
                return rgba(0.55f + 0.1f * n, 0.12f, 0.1f, 1.0f);
            case kFlashCell: {
                const float d = std::sqrt(x * x + y * y);
                const float star = clamp01(1.0f - std::fabs(x * y) * 12.0f) * clamp01(1.0f - d);
                return fireColour(clamp01(1.0f - d) * 1.2f + star * 0.5f);
            }
            case kTrailCell:
                return light(1.0f, 0.9f, 0.6f, clamp01(1.0f - std::fabs(y) * 1.2f) * clamp01(0.5f + 0.5f * x));
            case kGreenCell:
                return rgba(0.2f + 0.08f * n, 0.3f + 0.1f * n, 0.18f, 1.0f);
            case kWoodCell: {
                const float grain = 0.5f + 0.5f * std::sin(y * 40.0f + n * 6.0f);
                return rgba(0.55f + 0.12f * grain, 0.38f + 0.08f * grain, 0.2f, 1.0f);
            }
            case kPaperCell: {
                const float band = std::fabs(y) < 0.15f ? 1.0f : 0.0f;
                return rgba(0.75f + 0.2f * band + 0.05f * n, 0.12f + 0.8f * band, 0.1f + 0.75f * band, 1.0f);
            }
            case kFuseCell:
                return rgba(0.3f + 0.1f * n, 0.27f + 0.1f * n, 0.22f, 1.0f);
            default:
                return rgba(0.0f, 0.0f, 0.0f, 0.0f);
            }
        });
    }
}

// ---- the recipes ----

using FDraw = std::function<void(CCanvas&)>;

const std::map<std::string, FDraw>& recipes() {
    static const std::map<std::string, FDraw> table = {
        {"smoke", [](CCanvas& c) { drawSmoke(c, 0.92f, 1, 7u); }},
        {"smoke:dark", [](CCanvas& c) { drawSmoke(c, 0.6f, 4, 17u); }},
        {"chips:wood",
         [](CCanvas& c) {
             drawChips(c, {0xFF9A6A3Au, 0xFF5C3A1Eu, {-0.9f, -0.2f, 0.8f, -0.35f, 0.95f, 0.1f, 0.2f, 0.3f, -0.85f, 0.2f},
                           true});
         }},
        {"chips:rock",
         [](CCanvas& c) {
             drawChips(c, {0xFF8A8782u, 0xFF55524Eu,
                           {-0.6f, -0.7f, 0.3f, -0.8f, 0.85f, -0.1f, 0.5f, 0.7f, -0.3f, 0.8f, -0.8f, 0.1f}});
         }},
        {"chips:metal",
         [](CCanvas& c) { drawChips(c, {0xFFA8ADB5u, 0xFFE8ECF2u, {-0.9f, -0.5f, 0.9f, -0.2f, 0.4f, 0.6f}}); }},
        {"chips:glass",
         [](CCanvas& c) { drawChips(c, {0x80C8E4F0u, 0xE0F4FCFFu, {-0.8f, -0.8f, 0.7f, -0.3f, 0.1f, 0.9f}}); }},
        {"chips:brick",
         [](CCanvas& c) {
             drawChips(c, {0xFFA2482Eu, 0xFF6A2A1Au, {-0.8f, -0.5f, 0.7f, -0.55f, 0.8f, 0.45f, -0.75f, 0.5f}});
         }},
        {"feathers", drawFeathers},
        {"guts", drawGuts},
        {"flameball", drawFlameBall},
        {"flameburst", drawFlameBurst},
        {"explosion", drawExplosion},
        {"dust", drawDust},
        {"spark", drawSpark},
        {"glint", drawGlint},
        {"flames:8", [](CCanvas& c) { drawFlameStrip(c, SGrid{8, 4}, 601u, 0.34f); }},
        {"flames:4a", [](CCanvas& c) { drawFlameStrip(c, SGrid{4, 4}, 607u, 0.34f); }},
        {"flames:4b", [](CCanvas& c) { drawFlameStrip(c, SGrid{4, 4}, 613u, 0.34f); }},
        {"stumpfire", drawStumpFire},
        {"fireball", drawFireball},
        {"splash", drawSplash},
        {"steam", drawSteam},
        {"blast", drawBlast},
        {"crack", drawBlastCrack},
        {"bolt", drawBolt},
        {"splats", drawSplats},
        {"pool", drawPool},
        {"chain", drawChainLink},
        {"pane", drawPane},
        {"reflection", drawReflection},
        {"fly", drawFly},
        {"slits", drawSlits},
        {"harpoon", drawHarpoon},
        {"modelskin", drawModelSkin},
    };
    return table;
}

}  // namespace

std::vector<SGeneratedFile> makeEffectArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    if (row.folder == "models") {
        const std::string bytes = effectmodels::modelFile(row.name);
        if (bytes.empty()) {
            error = "no effect model is built under the name " + row.name;
            return {};
        }
        return {SGeneratedFile{"models/" + row.name, "", bytes, std::nullopt}};
    }
    const auto found = recipes().find(row.recipe);
    if (found == recipes().end()) {
        error = "no effect picture recipe \"" + row.recipe + "\" for " + row.name;
        return {};
    }
    CCanvas canvas(kSize, kSize, 0xFF000000u);
    found->second(canvas);
    return pictureFile(row, canvas, error);
}
