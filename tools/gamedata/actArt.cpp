// The acts' pictures: stone, flagstones, planks, mud, plaster, skins and sky faces.
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/canvas.h"
#include "tools/gamedata/trainingArtPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace actmission::art {

namespace {

float clamp01(const float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The edges may be given in falling order, which turns the ramp round: edges 0.36 and 0.3 give 0
// at 0.36, 0.5 at 0.33 and 1 at 0.3. They must differ, as their difference is the divisor.
float smoothStep(const float edge0, const float edge1, const float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Factors above 1 brighten, and each channel stops at 255: 200 times 1.5 gives 255. The incoming
// alpha is dropped and the result is opaque.
uint32_t shade(const uint32_t colour, const float factor) {
    const auto part = [&](const int32_t shift) {
        const float v = static_cast<float>((colour >> shift) & 0xFFu) * factor;
        return static_cast<int32_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    return argb(255, part(16), part(8), part(0));
}

// Colours are sampled at texel centres, so on a 256 wide picture x runs from 0.5 to 255.5 and
// never reaches the width itself.
void paint(CCanvas& canvas, const std::function<uint32_t(float, float)>& colourAt) {
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            canvas.setPixel(x, y, colourAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
}

// Noise that repeats over the picture: feature cells of the size, the picture a whole number of them.
float tiledNoise(const CCanvas& canvas, const float x, const float y, const float cell, const uint32_t seed) {
    // A whole number of cells is what lets the noise meet itself at the edges: 256 texels with
    // cells of 6 give 42.67, rounded to 43. Very large cells still leave one.
    const int32_t period = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(canvas.width()) / cell)));
    const float scale = static_cast<float>(period) / static_cast<float>(canvas.width());
    return fractalNoise(x * scale, y * scale, seed, period);
}

}  // namespace

// Blocks are about twice as wide as high, with the width adjusted so that whole blocks fill a row:
// 256 x 256 with 8 rows gives 4 columns of 64 x 32. The row count must be above zero.
void stoneBlocks(CCanvas& canvas, const uint32_t stone, const uint32_t mortar, const int32_t rows, const uint32_t seed) {
    const float height = static_cast<float>(canvas.height()) / static_cast<float>(rows);
    const float width = height * 2.0f;
    const int32_t columns = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(canvas.width()) / width)));
    const float cellWidth = static_cast<float>(canvas.width()) / static_cast<float>(columns);
    paint(canvas, [&](const float x, const float y) {
        const auto row = static_cast<int32_t>(y / height);
        // Odd rows move by half a block, and the wrap joins the two halves cut by the picture's
        // sides. With blocks of 64 on 256, x 250.5 becomes 26.5 and x 0.5 becomes 32.5, both
        // column 0, so they share one tint.
        const float shifted = std::fmod(x + ((row % 2) != 0 ? cellWidth * 0.5f : 0.0f), static_cast<float>(canvas.width()));
        const auto column = static_cast<int32_t>(shifted / cellWidth);
        const float inX = shifted - static_cast<float>(column) * cellWidth;
        const float inY = y - static_cast<float>(row) * height;
        const float edge = std::min({inX, cellWidth - inX, inY, height - inY});
        const float tint = valueNoise(static_cast<float>(column), static_cast<float>(row), seed);
        const float grain = tiledNoise(canvas, x, y, 6.0f, seed + 1u);
        const uint32_t block = shade(stone, 0.8f + 0.25f * tint + 0.2f * (grain - 0.5f));
        // Distance to the nearest side picks the material: pure mortar up to 0.6 texels, pure
        // stone from 2.2, a blend between.
        return mixColour(mortar, block, smoothStep(0.6f, 2.2f, edge));
    });
}

// The cells are square and sized from the width alone, so the pattern repeats downward only if the
// height is a whole number of cells.
void flagstones(CCanvas& canvas, const uint32_t stone, const uint32_t joint, const int32_t cells, const uint32_t seed) {
    const float size = static_cast<float>(canvas.width()) / static_cast<float>(cells);
    paint(canvas, [&](const float x, const float y) {
        const auto i = static_cast<int32_t>(x / size);
        const auto j = static_cast<int32_t>(y / size);
        const float inX = x - static_cast<float>(i) * size;
        const float inY = y - static_cast<float>(j) * size;
        const float edge = std::min({inX, size - inX, inY, size - inY});
        const float tint = valueNoise(static_cast<float>(i), static_cast<float>(j), seed);
        const float wear = tiledNoise(canvas, x, y, 16.0f, seed + 3u);
        // Only the higher noise values stain, and a full stain takes 30 percent off the brightness
        // below.
        const float stain = smoothStep(0.55f, 0.8f, tiledNoise(canvas, x, y, 40.0f, seed + 5u));
        const uint32_t flag = shade(stone, (0.78f + 0.3f * tint + 0.25f * (wear - 0.5f)) * (1.0f - 0.3f * stain));
        return mixColour(joint, flag, smoothStep(0.8f, 2.5f, edge));
    });
}

void planks(CCanvas& canvas, const uint32_t wood, const int32_t boards, const uint32_t seed) {
    const float height = static_cast<float>(canvas.height()) / static_cast<float>(boards);
    paint(canvas, [&](const float x, const float y) {
        const auto board = static_cast<int32_t>(y / height);
        const float inY = y - static_cast<float>(board) * height;
        const float edge = std::min(inY, height - inY);
        // Lines along the board, repeating about every 7 texels down the picture; the noise shifts
        // their phase so that they waver. The result stays within 0 to 1.
        const float grain = 0.5f + 0.5f * std::sin(y * 0.9f + tiledNoise(canvas, x, y, 24.0f, seed) * 9.0f);
        // Only the board number varies, which gives each board one even tint.
        const float tint = valueNoise(static_cast<float>(board), 0.0f, seed + 7u);
        const uint32_t plank = shade(wood, 0.75f + 0.2f * tint + 0.12f * grain);
        return mixColour(shade(wood, 0.3f), plank, smoothStep(0.4f, 1.6f, edge));
    });
}

void mud(CCanvas& canvas, const uint32_t earth, const uint32_t grass, const uint32_t seed) {
    paint(canvas, [&](const float x, const float y) {
        // This one noise acts as the height of the ground: it sets the brightness, the puddles
        // below 0.36 and the grass above 0.6, so water and grass never overlap.
        const float n = tiledNoise(canvas, x, y, 18.0f, seed);
        const float fine = tiledNoise(canvas, x, y, 3.0f, seed + 11u);
        uint32_t colour = shade(earth, 0.7f + 0.5f * n + 0.15f * (fine - 0.5f));
        // Puddles in the hollows shine grey-blue.
        const float puddle = smoothStep(0.36f, 0.3f, n);
        colour = mixColour(colour, argb(255, 70, 82, 92), puddle * 0.8f);
        // Grass on the rises.
        const float tuft = smoothStep(0.6f, 0.7f, n) * smoothStep(0.45f, 0.7f, fine);
        return mixColour(colour, shade(grass, 0.8f + 0.4f * fine), tuft);
    });
}

void plaster(CCanvas& canvas, const uint32_t wash, const uint32_t brick, const uint32_t seed) {
    // Sixteen courses of brick, with joints only between the rows.
    const float rowHeight = static_cast<float>(canvas.height()) / 16.0f;
    paint(canvas, [&](const float x, const float y) {
        const float n = tiledNoise(canvas, x, y, 20.0f, seed);
        const float fine = tiledNoise(canvas, x, y, 4.0f, seed + 13u);
        // Flaking where the noise dips, more so toward the bottom of the picture.
        const float flake = smoothStep(0.42f, 0.36f, n - 0.15f * y / static_cast<float>(canvas.height()));
        const auto row = static_cast<int32_t>(y / rowHeight);
        const float inY = y - static_cast<float>(row) * rowHeight;
        const uint32_t bricks = mixColour(shade(brick, 0.5f), shade(brick, 0.8f + 0.3f * fine),
                                          smoothStep(0.3f, 1.2f, std::min(inY, rowHeight - inY)));
        const uint32_t surface = shade(wash, 0.85f + 0.2f * (n - 0.5f) + 0.08f * fine);
        return mixColour(surface, bricks, flake);
    });
}

void skin(CCanvas& canvas, const uint32_t colour, const uint32_t accent, const uint32_t seed) {
    paint(canvas, [&](const float x, const float y) {
        const float n = tiledNoise(canvas, x, y, 10.0f, seed);
        // Two crossed waves, each repeating about every 4 texels, whose sum stays within 0 to 1.
        const float weave = 0.5f + 0.25f * std::sin(x * 1.6f) + 0.25f * std::sin(y * 1.6f);
        const float patch = smoothStep(0.55f, 0.7f, tiledNoise(canvas, x, y, 24.0f, seed + 17u));
        return mixColour(shade(colour, 0.8f + 0.3f * n + 0.1f * weave), shade(accent, 0.8f + 0.4f * n), patch * 0.7f);
    });
}

void skyFace(CCanvas& canvas, const int32_t face, const uint32_t horizon, const uint32_t zenith, const uint32_t cloud,
             const uint32_t seed) {
    // The width scales both axes, so a face is expected to be square.
    const auto size = static_cast<float>(canvas.width());
    paint(canvas, [&](const float x, const float y) {
        float d[3];
        trainingpictures::skyDirection(face, x / size, y / size, d);
        const float e = d[1];
        // Below the horizon the colour only darkens, fully so from -0.25 down. Returning here also
        // keeps zero and negative heights from the root and the divisions that follow.
        if (e <= 0.0f) {
            return mixColour(horizon, shade(horizon, 0.35f), smoothStep(0.0f, 0.25f, -e));
        }
        // The root makes the colour change fastest near the horizon: a height of 0.25 is already
        // halfway to the zenith colour.
        const uint32_t colour = mixColour(horizon, zenith, std::sqrt(e));
        // Dividing by the height projects the direction onto a flat layer overhead, so clouds
        // shrink toward the horizon. The noise depends on the direction and not on the texel, so
        // the faces share one cloud layer when given the same seed.
        const float n = fractalNoise(d[0] / e * 1.3f + 40.0f, d[2] / e * 1.3f + 40.0f, seed);
        // The second factor fades the clouds out below a height of 0.25 and removes them under
        // 0.02, where the projected coordinates grow very large.
        const float amount = smoothStep(0.4f, 0.7f, n) * smoothStep(0.02f, 0.25f, e);
        return mixColour(colour, shade(cloud, 0.7f + 0.5f * n), amount * 0.9f);
    });
}

}  // namespace actmission::art
