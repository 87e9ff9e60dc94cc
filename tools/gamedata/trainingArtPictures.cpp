// The training level's pictures: floors, walls, ceilings, wood and the sky.
#include "tools/gamedata/trainingArtPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace trainingpictures {

namespace {

// Computes each picture pixel by pixel from noise, sines and distances, reading no image data.
// draw() looks a recipe name up in the table behind recipes(), and the function found there gives
// a colour function to paint() for a whole picture, or to paintCell() for each quarter of a skin.
// A canvas should have the side that pictureSize() reports, because the surfaces measure their
// layouts in pixels of a 128 square. Those surfaces tile because their cells and noise periods fit
// 128 a whole number of times. The sky faces join because all five read skyColour() by direction.
// The only shared state is the recipe table, constant once built.
constexpr int32_t kLarge = 128;
constexpr int32_t kSmall = 64;

float clamp01(const float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Eases from 0 at edge0 to 1 at edge1, flat at both ends. The edges may be given in falling order
// to fade out with distance: smoothStep(4, 0, 1) gives t = 0.75 and returns about 0.84, while x =
// 4 or more returns 0. The two edges must differ, since their difference is the divisor.
float smoothStep(const float edge0, const float edge1, const float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// An opaque colour from 0..1 parts.
uint32_t rgb(const float r, const float g, const float b) {
    // Parts outside 0..1 are clamped before scaling, so a bright mix saturates instead of spilling
    // into the neighbouring channel; 0.5 becomes 127.5 and rounds to 128.
    const auto c = [](const float v) { return static_cast<int32_t>(std::lround(clamp01(v) * 255.0f)); };
    return argb(255, c(r), c(g), c(b));
}

// A colour scaled by a brightness factor.
uint32_t shade(const uint32_t colour, const float factor) {
    const auto part = [&](const int32_t shift) {
        // The channels are unpacked and scaled one by one, so a factor above 1, as the basin's
        // glaze can give, stops at 255 without carrying into the next channel. The source's alpha
        // is dropped and the result is opaque.
        const float v = static_cast<float>((colour >> shift) & 0xFFu) * factor;
        return static_cast<int32_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    return argb(255, part(16), part(8), part(0));
}

// A value 0..1 fixed for a whole cell of a layout (a slab, a brick, a tile).
float cellValue(const int32_t i, const int32_t j, const uint32_t seed) {
    return valueNoise(static_cast<float>(i), static_cast<float>(j), seed);
}

// Every pixel from a function of its centre.
void paint(CCanvas& canvas, const std::function<uint32_t(float, float)>& colourAt) {
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            // Sampling at centres means coordinates run from 0.5 to 127.5 on a 128 picture. A
            // joint lying on a whole coordinate therefore has a pixel 0.5 away on either side,
            // which is why several joint thresholds start at 0.5 or just above.
            canvas.setPixel(x, y, colourAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
}

// Every pixel of one cell of a 2 x 2 grid, from a function of the cell's own 0..1 coordinates.
void paintCell(CCanvas& canvas, const int32_t cell, const std::function<uint32_t(float, float)>& colourAt) {
    // Cells count along the rows: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Cell 3
    // of a 128 canvas starts at (64, 64). The width alone sets the cell size in both directions,
    // so the canvas has to be square with an even side.
    const int32_t size = canvas.width() / 2;
    const int32_t left = (cell % 2) * size;
    const int32_t top = (cell / 2) * size;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            canvas.setPixel(left + x, top + y, colourAt(u, v));
        }
    }
}

// Distance in pixels from the point to the nearest edge of a cell of a running-bond layout
// (rows of the given height, cells of the given width, every other row shifted by half a cell),
// with the cell's column and row. The layout repeats over the picture's width and height.
struct SBondCell {
    // In pixels, 0 on a joint and at most half the cell's shorter side.
    float edge;
    // Wrapped into 0..columns - 1, so it can seed a tint that matches across the picture's side
    // edges.
    int32_t column;
    int32_t row;
};

// For a seamless picture, width times columns must equal the picture's width, and the number of
// rows must be even so that the half-cell shift still alternates from the last row to the first.
// The floor has 4 columns and 4 rows, the wall 4 and 8, the wood 2 and 8.
SBondCell bondCell(const float x, const float y, const float width, const float height, const int32_t columns) {
    const auto row = static_cast<int32_t>(std::floor(y / height));
    const float shifted = x + ((row % 2) != 0 ? width * 0.5f : 0.0f);
    const auto column = static_cast<int32_t>(std::floor(shifted / width));
    const float inX = shifted - static_cast<float>(column) * width;
    const float inY = y - static_cast<float>(row) * height;
    const float edge = std::min({inX, width - inX, inY, height - inY});
    // The shift pushes an odd row's last half cell past the end: on the floor x = 127.5 becomes
    // 143.5, column 4, which wraps to 0. The half slab at the left edge, x = 0.5, is column 0 too,
    // so both halves get one tint. Adding columns before the second remainder keeps a negative
    // column in range as well.
    return {edge, ((column % columns) + columns) % columns, row};
}

// ---- the level's surfaces ----

// Worn flagstones in a running bond.
void drawFloor(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        const SBondCell slab = bondCell(x, y, 32.0f, 32.0f, 4);
        const float tint = cellValue(slab.column, slab.row, 11u);
        // The last argument is the noise's period in its own steps: 128 pixels at 8 per step make
        // 16, so the right and bottom edges meet the left and top. Changing a divisor in one of
        // the tiling surfaces means changing its period with it.
        const float grain = fractalNoise(x / 8.0f, y / 8.0f, 13u, kLarge / 8);
        const float base = 0.42f + 0.1f * tint + 0.18f * (grain - 0.5f);
        // The pixel beside a joint has edge 0.5, giving bevel 0 and 0.45 of the brightness; from 3
        // pixels inward the slab is fully lit.
        const float bevel = smoothStep(0.5f, 3.0f, slab.edge);
        const float grout = 0.45f + 0.55f * bevel;
        return rgb(base * grout * 1.05f, base * grout, base * grout * 0.9f);
    });
}

// Brick courses under patches of old plaster.
void drawWall(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        const SBondCell brick = bondCell(x, y, 32.0f, 16.0f, 4);
        const float tint = cellValue(brick.column, brick.row, 21u);
        const float grain = fractalNoise(x / 4.0f, y / 4.0f, 23u, kLarge / 4);
        // This is the weight of the brick, not of the mortar: 0 at the pixel beside a joint (edge
        // 0.5), about 0.84 at the next (1.5), and 1 beyond 1.8.
        const float mortar = smoothStep(0.6f, 1.8f, brick.edge);
        const uint32_t brickColour = rgb(0.55f + 0.12f * tint + 0.1f * (grain - 0.5f), 0.28f + 0.06f * tint,
                                         0.2f + 0.04f * grain);
        const uint32_t mortarColour = rgb(0.62f, 0.6f, 0.55f);
        const uint32_t masonry = mixColour(mortarColour, brickColour, mortar);
        const float cover = fractalNoise(x / 32.0f, y / 32.0f, 29u, kLarge / 32);
        // The narrow band from 0.48 to 0.56 gives the patches a soft but distinct rim. Lowering
        // both numbers spreads the plaster over more of the wall.
        const float plaster = smoothStep(0.48f, 0.56f, cover);
        const uint32_t plasterColour = rgb(0.78f + 0.08f * grain, 0.74f + 0.08f * grain, 0.64f + 0.06f * grain);
        return mixColour(masonry, plasterColour, plaster);
    });
}

// Dark boards between two heavy beams.
void drawCeiling(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        // Beams fill rows 0 to 16 and 64 to 80, so two fit the 128 picture and the pattern repeats
        // across its bottom edge.
        const float inBeam = std::fmod(y, 64.0f);
        const bool beam = inBeam < 16.0f;
        const float grain = fractalNoise(x / 16.0f, y / 4.0f, 31u, kLarge / 16);
        if (beam) {
            const float edge = std::min(inBeam, 16.0f - inBeam);
            const float rim = 0.6f + 0.4f * smoothStep(0.0f, 3.0f, edge);
            return rgb((0.3f + 0.1f * grain) * rim, (0.2f + 0.06f * grain) * rim, (0.12f + 0.03f * grain) * rim);
        }
        const float board = std::fmod(x, 16.0f);
        const float joint = smoothStep(0.0f, 1.5f, std::min(board, 16.0f - board));
        // The second index steps at y = 64, exactly where a beam begins, so a board changes tint
        // behind the beam and not in plain view.
        const float tint = cellValue(static_cast<int32_t>(x / 16.0f), static_cast<int32_t>(y / 64.0f), 37u);
        const float v = (0.35f + 0.08f * tint + 0.1f * (grain - 0.5f)) * (0.5f + 0.5f * joint);
        return rgb(v, v * 0.75f, v * 0.52f);
    });
}

// Long planks with grain, staggered joints and nail heads.
void drawWood(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        const SBondCell plank = bondCell(x, y, 64.0f, 16.0f, 2);
        const float tint = cellValue(plank.column, plank.row, 41u);
        const float wobble = fractalNoise(x / 32.0f, y / 8.0f, 43u, kLarge / 32);
        // The tint shifts the wave's phase, so neighbouring planks don't share one grain. The wave
        // itself doesn't come round after 128 pixels, but the picture's top and bottom edges lie
        // on plank joints, where the grain breaks in any case.
        const float grain = 0.5f + 0.5f * std::sin((y + wobble * 10.0f) * 2.2f + tint * 6.0f);
        const float joint = smoothStep(0.3f, 1.5f, plank.edge);
        float v = (0.5f + 0.1f * tint + 0.08f * grain) * (0.45f + 0.55f * joint);
        // Nails near each plank's ends.
        const float rowY = std::fmod(y, 16.0f);
        // Repeats the half-plank shift of bondCell() so the nails follow the staggered ends; 32
        // must stay half the plank's width of 64.
        const float shifted = std::fmod(x + (plank.row % 2 != 0 ? 32.0f : 0.0f), 64.0f);
        for (const float nx : {4.0f, 60.0f}) {
            const float d = std::hypot(shifted - nx, rowY - 8.0f);
            // The nail's centre lies on a pixel corner, so the four pixels around it, about 0.71
            // away, are darkened and the next ones, about 1.58 away, are not: a 2 x 2 dot.
            if (d < 1.3f) {
                v *= 0.45f;
            }
        }
        return rgb(v * 1.0f, v * 0.72f, v * 0.45f);
    });
}

// Glazed tiles for the pool's basin.
void drawBasin(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        const auto column = static_cast<int32_t>(x / 16.0f);
        const auto row = static_cast<int32_t>(y / 16.0f);
        const float inX = std::fmod(x, 16.0f);
        const float inY = std::fmod(y, 16.0f);
        const float edge = std::min({inX, 16.0f - inX, inY, 16.0f - inY});
        const float tint = cellValue(column, row, 51u);
        const float stain = fractalNoise(x / 16.0f, y / 16.0f, 53u, kLarge / 16);
        // A highlight toward each tile's upper left: 12% brighter at (5, 5), fading to nothing 4
        // pixels away. The edges are given in falling order for that.
        const float glaze = 1.0f + 0.12f * smoothStep(4.0f, 0.0f, std::hypot(inX - 5.0f, inY - 5.0f));
        const uint32_t tile =
            shade(rgb(0.2f + 0.08f * tint, 0.5f + 0.1f * tint, 0.55f + 0.08f * tint), glaze * (0.9f + 0.2f * stain));
        return mixColour(rgb(0.8f, 0.82f, 0.78f), tile, smoothStep(0.5f, 1.6f, edge));
    });
}

// ---- the sky ----

// The sky seen in a direction: a pale horizon under a deep zenith, drifting clouds overhead, and
// below the horizon the haze of the level's fog.
uint32_t skyColour(const float direction[3]) {
    // The direction must have unit length, so that this is the sine of the elevation: 0 at the
    // horizon, 0.5 at 30 degrees, 1 overhead.
    const float e = direction[1];
    const uint32_t haze = rgb(0.16f, 0.17f, 0.2f);
    const uint32_t horizon = rgb(0.68f, 0.72f, 0.76f);
    const uint32_t zenith = rgb(0.24f, 0.4f, 0.66f);
    // Returning here also keeps the square root and the divisions by e below to positive values.
    // Both branches start from the plain horizon colour at e = 0, so no line shows there; the haze
    // is complete at e = -0.25.
    if (e <= 0.0f) {
        return mixColour(horizon, haze, smoothStep(0.0f, 0.25f, -e));
    }
    uint32_t colour = mixColour(horizon, zenith, std::sqrt(e));
    // Clouds on a flat layer overhead, thinning toward the horizon where the layer recedes.
    const float px = direction[0] / e;
    // Dividing by e finds where the ray meets a plane one unit up. At e = 0.5 that is about 1.73
    // units away, and the distance grows without bound near the horizon.
    const float pz = direction[2] / e;
    const float n = fractalNoise(px * 1.6f + 20.0f, pz * 1.6f + 20.0f, 61u);
    // The second factor removes the clouds below e = 0.04, where neighbouring pixels land far
    // apart on the layer and the noise would turn to speckle, and lets them reach full strength at
    // e = 0.3.
    const float cloud = smoothStep(0.5f, 0.72f, n) * smoothStep(0.04f, 0.3f, e);
    const uint32_t cloudColour = rgb(0.86f + 0.1f * n, 0.86f + 0.1f * n, 0.88f + 0.1f * n);
    colour = mixColour(colour, cloudColour, cloud * 0.85f);
    return colour;
}

void drawSkyFace(CCanvas& canvas, const int32_t face) {
    const auto size = static_cast<float>(canvas.width());
    paint(canvas, [&](const float x, const float y) {
        float direction[3];
        skyDirection(face, x / size, y / size, direction);
        return skyColour(direction);
    });
}

// ---- the props' skins (2 x 2 cells) ----

// Boards across a cell with a darker frame round it and a diagonal brace.
uint32_t crateBoards(const float u, const float v, const bool brace) {
    // The grain runs along u and varies with v, so swapping the two arguments turns the boards by
    // a quarter.
    const float grain = 0.5f + 0.5f * std::sin(v * 90.0f + fractalNoise(u * 6.0f, v * 12.0f, 71u) * 8.0f);
    const float board = std::fmod(v * 3.0f, 1.0f);
    const float joint = smoothStep(0.0f, 0.06f, std::min(board, 1.0f - board));
    float value = (0.56f + 0.08f * grain) * (0.55f + 0.45f * joint);
    const float frame = std::min({u, 1.0f - u, v, 1.0f - v});
    // The frame is tested first and so covers the ends of the brace, which follows the diagonal u
    // = v. Both replace the board's value, joints included.
    if (frame < 0.12f) {
        value = (0.4f + 0.06f * grain) * (0.75f + 0.25f * smoothStep(0.0f, 0.03f, frame));
    } else if (brace && std::fabs(u - v) < 0.08f) {
        value = (0.46f + 0.06f * grain) * (0.8f + 0.2f * smoothStep(0.0f, 0.03f, 0.08f - std::fabs(u - v)));
    }
    // Nail heads at the frame's corners.
    for (const float cu : {0.06f, 0.94f}) {
        for (const float cv : {0.06f, 0.94f}) {
            if (std::hypot(u - cu, v - cv) < 0.025f) {
                value = 0.25f;
            }
        }
    }
    return rgb(value, value * 0.74f, value * 0.46f);
}

void drawCrate(CCanvas& canvas) {
    paintCell(canvas, 0, [](const float u, const float v) { return crateBoards(u, v, true); });
    paintCell(canvas, 1, [](const float u, const float v) {
        // The same side split by cracks.
        uint32_t colour = crateBoards(u, v, true);
        // Each crack is a wavy line, with distance measured along one axis: this one crosses the
        // cell from side to side, the next from top to bottom. In a 64 pixel cell the dark core
        // reaches about 1.2 pixels to either side and the shaded rim about 2.2.
        const float crack1 = std::fabs(v - (0.3f + 0.25f * u + 0.05f * std::sin(u * 25.0f)));
        const float crack2 = std::fabs(u - (0.65f - 0.2f * v + 0.04f * std::sin(v * 31.0f)));
        const float crack = std::min(crack1, crack2);
        if (crack < 0.018f) {
            colour = rgb(0.1f, 0.07f, 0.04f);
        } else if (crack < 0.035f) {
            colour = shade(colour, 0.7f);
        }
        return colour;
    });
    // Swapped coordinates and no brace: the same boards running the other way.
    paintCell(canvas, 2, [](const float u, const float v) { return crateBoards(v, u, false); });
    paintCell(canvas, 3, [](const float u, const float v) {
        const float grain = 0.5f + 0.5f * std::sin(v * 70.0f + fractalNoise(u * 5.0f, v * 9.0f, 73u) * 7.0f);
        const float value = 0.72f + 0.08f * grain;
        return rgb(value, value * 0.8f, value * 0.55f);
    });
}

void drawLever(CCanvas& canvas) {
    paintCell(canvas, 0, [](const float u, const float v) {
        // A cast iron post with a rivet at each corner.
        const float n = fractalNoise(u * 6.0f, v * 6.0f, 81u);
        float value = 0.3f + 0.1f * n;
        for (const float cu : {0.15f, 0.85f}) {
            for (const float cv : {0.12f, 0.88f}) {
                const float d = std::hypot(u - cu, v - cv);
                if (d < 0.07f) {
                    // The rivet falls from 0.5 at its centre to 0.29 at its rim, close to the
                    // iron's darkest 0.3, so it looks domed.
                    value = 0.5f - d * 3.0f;
                }
            }
        }
        return rgb(value, value * 1.02f, value * 1.08f);
    });
    paintCell(canvas, 1, [](const float u, const float v) {
        const float n = fractalNoise(u * 8.0f, v * 8.0f, 83u);
        // Thin slanted lines, bright where the sine is near either peak; they follow constant 3u +
        // v.
        const float scratch = std::fabs(std::sin((u * 3.0f + v) * 40.0f)) > 0.97f ? 0.08f : 0.0f;
        const float value = 0.22f + 0.08f * n + scratch;
        return rgb(value, value, value * 1.05f);
    });
    paintCell(canvas, 2, [](const float u, const float /*v*/) {
        // A rounded steel rod: bright along its middle.
        const float value = 0.45f + 0.35f * std::sin(u * 3.14159265f);
        return rgb(value, value, value * 1.04f);
    });
    paintCell(canvas, 3, [](const float u, const float v) {
        const float n = fractalNoise(u * 5.0f, v * 5.0f, 87u);
        const float light = 0.7f + 0.3f * std::sin(u * 3.14159265f);
        return rgb((0.72f + 0.1f * n) * light, 0.1f * light, 0.08f * light);
    });
}

// Vertical boards held by two iron bands with rivets; the band rows are where the knobs are
// skinned from.
void drawDoor(CCanvas& canvas) {
    paint(canvas, [](const float x, const float y) {
        // The door is measured against kLarge, not the canvas, so its recipe has to keep that
        // size.
        const float u = x / static_cast<float>(kLarge);
        const float v = y / static_cast<float>(kLarge);
        const float board = std::fmod(x, 16.0f);
        const auto column = static_cast<int32_t>(x / 16.0f);
        const float tint = cellValue(column, 0, 91u);
        const float wobble = fractalNoise(x / 16.0f, y / 32.0f, 93u);
        const float grain = 0.5f + 0.5f * std::sin((x + wobble * 6.0f) * 1.7f + tint * 5.0f);
        const float joint = smoothStep(0.0f, 1.5f, std::min(board, 16.0f - board));
        const float wood = (0.42f + 0.08f * tint + 0.06f * grain) * (0.45f + 0.55f * joint);
        uint32_t colour = rgb(wood, wood * 0.7f, wood * 0.44f);
        for (const float band : {0.24f, 0.76f}) {
            const float d = std::fabs(v - band);
            if (d < 0.06f) {
                const float iron = 0.2f + 0.06f * fractalNoise(x / 4.0f, y / 4.0f, 97u) +
                                   0.08f * smoothStep(0.06f, 0.0f, d);
                colour = rgb(iron, iron, iron * 1.06f);
                // A rivet on each board.
                if (std::hypot(board - 8.0f, (v - band) * static_cast<float>(kLarge)) < 2.2f && u > 0.03f &&
                    u < 0.97f && std::fabs(u - 0.5f) > 0.08f) {
                    // Rivets are centred on the 16 pixel boards, at x = 8, 24, 40 and so on. The
                    // test on u - 0.5 leaves out those at 56 and 72, so the middle of each band
                    // stays plain iron.
                    colour = rgb(0.5f, 0.5f, 0.52f);
                }
            }
        }
        return colour;
    });
}

void drawHealth(CCanvas& canvas) {
    paintCell(canvas, 0, [](const float u, const float v) {
        // Red tonic behind the glass, with a white label bearing a red cross.
        const float light = 0.75f + 0.25f * std::sin(u * 3.14159265f);
        uint32_t colour = rgb(0.7f * light, 0.06f * light, 0.1f * light);
        if (v > 0.3f && v < 0.75f) {
            colour = rgb(0.92f, 0.9f, 0.84f);
            const float cu = std::fabs(u - 0.5f);
            // 0.525 is the middle of the label's span from 0.3 to 0.75; the arms reach 0.18 from
            // it, to 0.345 and 0.705, and stay on the label.
            const float cv = std::fabs(v - 0.525f);
            if ((cu < 0.07f && cv < 0.18f) || (cu < 0.18f && cv < 0.07f)) {
                colour = rgb(0.8f, 0.08f, 0.08f);
            }
        }
        // The glint is drawn after the label, so its v limits are what keep it off the paper.
        if (u > 0.12f && u < 0.2f && (v < 0.28f || v > 0.78f)) {
            colour = rgb(0.95f, 0.7f, 0.72f);
        }
        return colour;
    });
    paintCell(canvas, 1, [](const float u, const float v) {
        const float n = fractalNoise(u * 10.0f, v * 10.0f, 101u);
        return rgb(0.62f + 0.15f * n, 0.46f + 0.12f * n, 0.28f + 0.08f * n);
    });
    for (const int32_t cell : {2, 3}) {
        paintCell(canvas, cell, [](const float u, const float v) {
            const float d = std::hypot(u - 0.4f, v - 0.4f);
            const float light = 0.6f + 0.4f * smoothStep(0.5f, 0.0f, d);
            return rgb(0.5f * light, 0.05f * light, 0.08f * light);
        });
    }
}

void drawGun(CCanvas& canvas) {
    paintCell(canvas, 0, [](const float u, const float v) {
        // Blued steel, with the slide's grip lines toward one end.
        const float n = fractalNoise(u * 6.0f, v * 6.0f, 111u);
        float value = 0.2f + 0.06f * n + 0.06f * (1.0f - v);
        // In a 32 pixel cell u * 40 advances 1.25 per column, so its fraction cycles through
        // 0.625, 0.875, 0.125, 0.375. Two of every four columns darken: 2, 3, 6 and 7 of the eight
        // with u below 0.25.
        if (u < 0.25f && std::fmod(u * 40.0f, 1.0f) < 0.4f) {
            value *= 0.6f;
        }
        return rgb(value * 0.9f, value * 0.95f, value * 1.2f);
    });
    paintCell(canvas, 1, [](const float u, const float v) {
        const float n = fractalNoise(u * 6.0f, v * 6.0f, 113u);
        const float value = 0.14f + 0.05f * n;
        return rgb(value, value, value * 1.1f);
    });
    paintCell(canvas, 2, [](const float u, const float v) {
        // Checkered walnut.
        const float grain = 0.5f + 0.5f * std::sin(v * 40.0f + fractalNoise(u * 4.0f, v * 6.0f, 117u) * 5.0f);
        // Adding 1 keeps the second argument positive, since fmod keeps the sign of its input and
        // a negative remainder would always pass the test. It amounts to 12 whole periods, so the
        // pattern doesn't move.
        const bool check = (std::fmod((u + v) * 12.0f, 1.0f) < 0.2f) || (std::fmod((u - v + 1.0f) * 12.0f, 1.0f) < 0.2f);
        const float value = (0.36f + 0.06f * grain) * (check ? 0.7f : 1.0f);
        return rgb(value, value * 0.66f, value * 0.42f);
    });
    paintCell(canvas, 3, [](const float u, const float v) {
        const float n = fractalNoise(u * 6.0f, v * 6.0f, 119u);
        const float value = 0.5f + 0.15f * n;
        return rgb(value, value, value);
    });
}

// A picture's side in pixels paired with the function that fills a canvas of that side.
struct SRecipe {
    int32_t size;
    std::function<void(CCanvas&)> draw;
};

// Built on the first call and constant afterwards, so references and iterators into it stay valid
// for draw() and pictureSize().
const std::map<std::string, SRecipe>& recipes() {
    static const std::map<std::string, SRecipe> table = [] {
        std::map<std::string, SRecipe> all = {
            {"floor", {kLarge, drawFloor}},     {"wall", {kLarge, drawWall}},   {"ceiling", {kLarge, drawCeiling}},
            {"wood", {kLarge, drawWood}},       {"basin", {kLarge, drawBasin}}, {"crate", {kLarge, drawCrate}},
            {"lever", {kSmall, drawLever}},     {"door", {kLarge, drawDoor}},   {"health", {kSmall, drawHealth}},
            {"gun", {kSmall, drawGun}},
        };
        for (int32_t face = 0; face < 5; ++face) {
            // The face is captured by value because the function runs long after the loop variable
            // is gone. The keys are "sky:0" to "sky:4".
            all["sky:" + std::to_string(face)] = {kLarge, [face](CCanvas& canvas) { drawSkyFace(canvas, face); }};
        }
        return all;
    }();
    return table;
}

}  // namespace

// Takes a point on one face of a cube of half-side 1 around the camera and scales it to unit
// length. Neighbouring faces agree on their shared edge: the right edge of face 0 and the left
// edge of face 1 are both (1, b, 1), and the top of face 0 and the bottom of face 4 are both (a,
// 1, 1). Changing a sign in one case opens a seam.
void skyDirection(const int32_t face, const float u, const float v, float direction[3]) {
    const float a = 2.0f * u - 1.0f;
    const float b = 1.0f - 2.0f * v;
    float p[3] = {0.0f, 0.0f, 0.0f};
    switch (face) {
    case 0:
        p[0] = a, p[1] = b, p[2] = 1.0f;
        break;
    case 1:
        p[0] = 1.0f, p[1] = b, p[2] = -a;
        break;
    case 2:
        p[0] = -a, p[1] = b, p[2] = -1.0f;
        break;
    case 3:
        p[0] = -1.0f, p[1] = b, p[2] = a;
        break;
    // Any number other than 0 to 3 is treated as the overhead face.
    default:
        p[0] = a, p[1] = 1.0f, p[2] = 2.0f * v - 1.0f;
        break;
    }
    // One component is 1 or -1 in every case, so the length is at least 1 and the division is
    // defined.
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int32_t i = 0; i < 3; ++i) {
        direction[i] = p[i] / length;
    }
}

// An unknown name returns before the canvas is touched.
bool draw(const std::string& recipe, CCanvas& canvas) {
    const auto found = recipes().find(recipe);
    if (found == recipes().end()) {
        return false;
    }
    found->second.draw(canvas);
    return true;
}

int32_t pictureSize(const std::string& recipe) {
    const auto found = recipes().find(recipe);
    return found == recipes().end() ? 0 : found->second.size;
}

}  // namespace trainingpictures
