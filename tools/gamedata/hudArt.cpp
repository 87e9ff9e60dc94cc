// The heads-up display's pictures: frames, health bars, compass, weapon panel and icons.
#include "tools/gamedata/hudArt.h"

#include "tools/gamedata/canvas.h"
#include "tools/gamedata/hudArtFaces.h"
#include "tools/gamedata/hudArtShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Colours are 0xAARRGGBB, so all zero is fully transparent black.
constexpr uint32_t kClear = 0x00000000u;
constexpr float kPi = 3.14159265f;

// Metal of the frames: dark bronze with a little grain.
constexpr uint32_t kMetalTop = 0xFF6A5C50u;
constexpr uint32_t kMetalBottom = 0xFF2E2620u;
constexpr uint32_t kMetalLight = 0xFFB8A890u;
constexpr uint32_t kMetalShadow = 0xFF140E0Au;
constexpr uint32_t kTrimRed = 0xFF8C2420u;
// Panels the code tints: light, so the tint shows.
constexpr uint32_t kPanelTop = 0xD8FFFFFFu;
constexpr uint32_t kPanelBottom = 0xC8C8C8C8u;
// A mid grey that stays darker than the panel under it whatever tint is multiplied over both.
constexpr uint32_t kEmblem = 0xFF707070u;

// Right and bottom exclusive.
void metalPlate(CCanvas& canvas, const int32_t left, const int32_t top, const int32_t right, const int32_t bottom,
                const uint32_t seed) {
    for (int32_t y = top; y < bottom; ++y) {
        // Runs from 0 in the first row to 1 in the last; for rows 1 to 170 that is a division by
        // 169. A plate of a single row would divide by zero, so it takes the top colour.
        const float t = bottom - top > 1 ? static_cast<float>(y - top) / static_cast<float>(bottom - top - 1) : 0.0f;
        const uint32_t base = mixColour(kMetalTop, kMetalBottom, t);
        for (int32_t x = left; x < right; ++x) {
            // The noise advances faster across than down, 0.7 against 0.12 a pixel, which
            // stretches the grain into upright streaks. Subtracting 0.5 lets it go both ways:
            // above zero lightens the metal, below darkens it.
            const float grain = valueNoise(x * 0.7f, y * 0.12f, seed) - 0.5f;
            canvas.setPixel(x, y, mixColour(base, grain > 0.0f ? kMetalLight : kMetalShadow, std::fabs(grain) * 0.5f));
        }
    }
    // Bevel: light from the top left.
    canvas.fillRect(left, top, right, top + 1, kMetalLight);
    canvas.fillRect(left, top, left + 1, bottom, kMetalLight);
    // The shadow edges come after the light ones, so the bottom-left and top-right corners, where
    // both meet, end up dark.
    canvas.fillRect(left, bottom - 1, right, bottom, kMetalShadow);
    canvas.fillRect(right - 1, top, right, bottom, kMetalShadow);
}

// A window cut into a plate, with a dark lip and a red trim around it.
void cutWindow(CCanvas& canvas, const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    // Lip and trim lie outside the given rectangle, so a window needs at least two pixels of plate
    // on each side.
    canvas.frameRect(left - 2, top - 2, right + 2, bottom + 2, 1, kTrimRed);
    canvas.frameRect(left - 1, top - 1, right + 1, bottom + 1, 1, kMetalShadow);
    canvas.fillRect(left, top, right, bottom, kClear);
}

void rivet(CCanvas& canvas, const float x, const float y, const float radius) {
    // A dark disc with a smaller bright one moved up and to the left, to match the light of the
    // plate's bevel. For radius 2.2 the bright disc has radius 1.32 and is moved by 0.55.
    canvas.fillCircle(x, y, radius, kMetalShadow);
    canvas.fillCircle(x - radius * 0.25f, y - radius * 0.25f, radius * 0.6f, kMetalLight);
}

// A plain frame: metal border of the given thickness around a clear middle.
void borderFrame(CCanvas& canvas, const int32_t left, const int32_t top, const int32_t right, const int32_t bottom,
                 const int32_t thickness, const uint32_t seed) {
    // The plate fills the middle too, so the window can only be cut after it, and the rivets go on
    // last.
    metalPlate(canvas, left, top, right, bottom, seed);
    cutWindow(canvas, left + thickness, top + thickness, right - thickness, bottom - thickness);
    // With the thickness of 4 that the atlas uses, the rivets have radius 1.8 and sit 2 pixels in
    // from each edge. The lower limit keeps them visible on thinner borders.
    const float r = std::max(1.0f, thickness * 0.45f);
    const float inset = thickness * 0.5f;
    rivet(canvas, left + inset, top + inset, r);
    rivet(canvas, right - inset, top + inset, r);
    rivet(canvas, left + inset, bottom - inset, r);
    rivet(canvas, right - inset, bottom - inset, r);
}

// A light panel the code tints, slightly domed from top to bottom.
void tintPanel(CCanvas& canvas, const int32_t left, const int32_t top, const int32_t right, const int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
        // The max keeps a panel of one row from dividing by zero; it then takes the top colour.
        const float t = static_cast<float>(y - top) / static_cast<float>(std::max(bottom - top - 1, 1));
        canvas.fillRect(left, y, right, y + 1, mixColour(kPanelTop, kPanelBottom, t));
    }
    // The first and last rows are painted over the gradient as a bright and a dark edge.
    canvas.fillRect(left, top, right, top + 1, 0xFFFFFFFFu);
    canvas.fillRect(left, bottom - 1, right, bottom, 0xFF909090u);
}

// A tiny generator of our own so the splashes stay the same from run to run.
struct SSeries {
    uint32_t state;
    float next() {
        // The multiplication wraps at 32 bits, which is well defined for unsigned numbers. Each
        // call moves the state on, so an added or dropped draw changes every shape that follows
        // it.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits are divided by 2 to the power of 24. A float holds such a number
        // exactly, so the result runs from 0 up to, but never reaching, 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float range(const float low, const float high) { return low + (high - low) * next(); }
};

// ---- "HUDfixed3.tif": the display's atlas; every element at the texels the display samples ----

void drawHealthFill(CCanvas& canvas) {
    // (0, V)-(20, 159), tinted from green to red by the code.
    for (int32_t y = 1; y < 160; ++y) {
        for (int32_t x = 0; x < 21; ++x) {
            // Half a sine wave across the 21 columns rounds the bar: the middle column 10 reaches
            // 1.0, level 255, while column 0 gets about 0.796, level 203.
            float v = 0.78f + 0.22f * std::sin(kPi * (x + 0.5f) / 21.0f);
            // Rows 16, 32 and so on to 144 are darkened to 82 percent, which divides the bar with
            // nine notches. In the middle column the level falls from 255 to 209.
            if (y % 16 == 0) {
                v *= 0.82f;
            }
            const int32_t level = static_cast<int32_t>(v * 255.0f);
            // Red, green and blue are equal so that the tint alone decides the hue.
            canvas.setPixel(x, y, argb(255, level, level, level));
        }
    }
}

void drawDamageOverlay(CCanvas& canvas) {
    // (110, 1)-(18, 158), laid mirrored over the face; shown more the lower the health.
    SSeries series{0x5EED0001u};
    for (int32_t i = 0; i < 9; ++i) {
        // Splash centres keep away from the region's edges. Soft spots may still reach further:
        // one at x 96 with radius 15 extends to 120, where the bar frame drawn afterwards covers
        // it from 105 on.
        const float x = series.range(30.0f, 96.0f);
        const float y = series.range(14.0f, 140.0f);
        const float r = series.range(6.0f, 15.0f);
        canvas.softSpot(x, y, r * 1.6f, 0xB0600404u);
        canvas.fillCircle(x, y, r * 0.6f, 0xE0780808u);
        // A drip running down from the splash.
        const float drip = series.range(10.0f, 40.0f);
        // The drip is cut at y 154, above the region's last row of 158, so a long one from a low
        // splash cannot run out of it.
        canvas.line(x, y, x + series.range(-2.0f, 2.0f), std::min(y + drip, 154.0f), series.range(1.5f, 3.0f),
                    0xD0680606u);
    }
    // Cracks across the glass of the face.
    for (int32_t i = 0; i < 4; ++i) {
        float x = series.range(40.0f, 90.0f);
        float y = series.range(20.0f, 120.0f);
        for (int32_t step = 0; step < 6; ++step) {
            // Each piece of a crack starts where the last one ended. The clamps keep the walk
            // inside the region, away from the neighbouring elements of the atlas.
            const float nx = std::clamp(x + series.range(-10.0f, 10.0f), 24.0f, 102.0f);
            const float ny = std::clamp(y + series.range(-12.0f, 12.0f), 4.0f, 154.0f);
            canvas.line(x, y, nx, ny, 1.2f, 0xD0101010u);
            x = nx;
            y = ny;
        }
    }
}

void drawBarFrame(CCanvas& canvas) {
    // (105, 1)-(232, 170) around the face and the bar; windows where the code puts them.
    metalPlate(canvas, 105, 1, 233, 171, 11u);
    cutWindow(canvas, 113, 8, 131, 164);   // the health bar
    // Just three columns of plate, 131 to 133, lie between this window and the bar's, so the trims
    // of the two meet there. Moving either window closer would cut into the other's lip.
    cutWindow(canvas, 134, 8, 220, 164);   // the face
    for (const float x : {109.0f, 228.5f}) {
        for (const float y : {4.5f, 167.5f}) {
            rivet(canvas, x, y, 2.2f);
        }
    }
    // A red gem in the top and bottom borders.
    for (const float y : {4.0f, 167.5f}) {
        canvas.fillCircle(176.5f, y, 2.4f, 0xFFC02828u);
    }
}

void drawRageSmallIcon(CCanvas& canvas) {
    // (234, 78)-(255, 97): a burning eye.
    canvas.fillCircle(244.5f, 87.5f, 9.5f, 0xFF2A0606u);
    canvas.ring(244.5f, 87.5f, 8.5f, 1.5f, 0xFFE04020u);
    canvas.polygon({236.5f, 87.5f, 240.0f, 83.0f, 244.5f, 81.5f, 249.0f, 83.0f, 252.5f, 87.5f, 249.0f, 92.0f, 244.5f,
                    93.5f, 240.0f, 92.0f},
                   0xFFF03020u);
    canvas.line(244.5f, 83.5f, 244.5f, 91.5f, 1.6f, 0xFF000000u);
}

void drawWing(CCanvas& canvas) {
    // (235, 104)-(253, 166): one wing; the code mirrors it for the other.
    const std::vector<float> wing = {244.0f, 166.0f, 238.0f, 150.0f, 235.5f, 130.0f, 237.0f, 114.0f, 242.0f,
                                     106.0f, 253.0f, 104.0f, 251.0f, 118.0f, 252.0f, 134.0f, 249.0f, 150.0f,
                                     247.0f, 166.0f};
    // The outline comes first, as the feather lines and the shaft are drawn onto it in darker
    // greys.
    canvas.polygon(wing, 0xFFF0F0F4u);
    for (int32_t i = 0; i < 7; ++i) {
        // Seven feather lines, 8 pixels apart from y 112 to 160, each rising 6 pixels towards the
        // right. The left end moves in by 0.3 a line to follow the narrowing wing.
        const float y = 112.0f + 8.0f * i;
        canvas.line(238.0f + 0.3f * i, y, 251.0f, y - 6.0f, 1.0f, 0xFF8A8A9Au);
    }
    canvas.line(244.0f, 166.0f, 245.0f, 108.0f, 1.2f, 0xFF9A9AAAu);
}

void drawOrnament(CCanvas& canvas) {
    // (112, 173)-(148, 209): the knot where the two arms of the bloodlust meter meet.
    const float cx = 130.0f;
    const float cy = 191.0f;
    // Three diamonds inside one another, with half-widths of 17, 12 and 8, leave a pale border and
    // a dark band around the red core. The outermost spans x 113 to 147 and y 174 to 208.
    canvas.polygon({cx, cy - 17.0f, cx + 17.0f, cy, cx, cy + 17.0f, cx - 17.0f, cy}, 0xFFD8C8B0u);
    canvas.polygon({cx, cy - 12.0f, cx + 12.0f, cy, cx, cy + 12.0f, cx - 12.0f, cy}, 0xFF3A2E28u);
    canvas.polygon({cx, cy - 8.0f, cx + 8.0f, cy, cx, cy + 8.0f, cx - 8.0f, cy}, 0xFFB02828u);
    canvas.ring(cx, cy, 4.0f, 1.5f, 0xFFF0E0C8u);
}

void drawRageBigIcon(CCanvas& canvas) {
    // (111, 170)-(180, 242): the Dorid Ored sigil, crowned by the ornament's knot; tinted by the code.
    const float cx = 156.0f;
    const float cy = 219.0f;
    canvas.ring(cx, cy, 18.0f, 4.0f, 0xFFF4F4FFu);
    canvas.polygon({cx - 13.0f, cy, cx - 6.0f, cy - 6.0f, cx, cy - 7.5f, cx + 6.0f, cy - 6.0f, cx + 13.0f, cy,
                    cx + 6.0f, cy + 6.0f, cx, cy + 7.5f, cx - 6.0f, cy + 6.0f},
                   0xFFFFFFFFu);
    canvas.line(cx, cy - 6.0f, cx, cy + 6.0f, 2.5f, 0xFF202020u);
    // Fangs under the eye and claw marks above the ring.
    canvas.polygon({cx - 6.0f, cy + 10.0f, cx - 3.0f, cy + 10.0f, cx - 4.5f, cy + 16.0f}, 0xFFFFFFFFu);
    canvas.polygon({cx + 3.0f, cy + 10.0f, cx + 6.0f, cy + 10.0f, cx + 4.5f, cy + 16.0f}, 0xFFFFFFFFu);
    // The third claw mark ends at x 180, inside the light gun frame that starts at 178. hudAtlas
    // draws that frame later, and its plate covers the overlap.
    for (int32_t i = 0; i < 3; ++i) {
        const float x = 156.0f + 7.0f * i;
        canvas.line(x, 196.0f, x + 10.0f, 174.0f, 2.5f, 0xFFE8E8F8u);
    }
    // The horn that joins the sigil to the knot.
    canvas.line(cx - 14.0f, cy - 12.0f, 140.0f, 200.0f, 3.0f, 0xFFE8E8F8u);
    drawOrnament(canvas);
}

void drawWeaponSlot(CCanvas& canvas) {
    // (0, 161)-(104, 200), tinted by the mode; its ends double as the gun and special icons of the
    // weapon-kind column: (0, 161)-(35, 196) and (70, 161)-(104, 196).
    tintPanel(canvas, 0, 161, 105, 201);
    // A pistol.
    canvas.fillRect(5, 170, 31, 176, kEmblem, true);
    canvas.polygon({8.0f, 176.0f, 15.0f, 176.0f, 17.0f, 191.0f, 10.0f, 191.0f}, kEmblem);
    canvas.ring(19.0f, 179.0f, 3.5f, 1.5f, kEmblem);
    // A star for the special weapon.
    std::vector<float> star;
    for (int32_t i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 13 and 5.5 to give five points.
        // The start at minus 90 degrees points upwards because y grows downwards: the first corner
        // is (87, 166).
        const float a = -kPi / 2.0f + kPi * i / 5.0f;
        const float r = i % 2 == 0 ? 13.0f : 5.5f;
        star.push_back(87.0f + r * std::cos(a));
        star.push_back(179.0f + r * std::sin(a));
    }
    canvas.polygon(star, kEmblem);
}

void drawGrenadeSlot(CCanvas& canvas) {
    // (220, 215)-(249, 253): the grenade slot, also the grenades' weapon-kind icon.
    tintPanel(canvas, 220, 215, 250, 254);
    canvas.fillCircle(234.5f, 239.0f, 9.0f, kEmblem);
    canvas.fillRect(231, 224, 239, 231, kEmblem, true);
    canvas.line(239.0f, 226.0f, 245.0f, 233.0f, 2.0f, kEmblem);
    canvas.ring(243.0f, 223.0f, 3.0f, 1.2f, kEmblem);
}

void drawBloodlustStrip(CCanvas& canvas) {
    // Rows 243-253: the code's window (U, 243)-(U + 79, 253) slides from U 81 (empty) to U 2 (full),
    // so texels 2-80 are the filled meter and 81-160 the empty one.
    for (int32_t y = 243; y < 254; ++y) {
        // Brightest in the middle row 248 and falling off evenly both ways. Rows 243 and 253 get
        // 0.167, which gives level 195 against 255 in the middle.
        const float across = 1.0f - std::fabs((y - 248.0f) / 6.0f);
        // Only the filled half is painted. The empty half to its right relies on these rows of the
        // atlas staying clear, so nothing else may draw there.
        for (int32_t x = 2; x < 81; ++x) {
            float v = 0.72f + 0.28f * across;
            // Columns 8, 16 and so on to 80 are darkened to 75 percent, as ten marks along the
            // meter.
            if (x % 8 == 0) {
                v *= 0.75f;
            }
            const int32_t level = static_cast<int32_t>(v * 255.0f);
            canvas.setPixel(x, y, argb(255, level, level, level));
        }
    }
}

CCanvas hudAtlas() {
    // All elements share one canvas and some rectangles touch or overlap, so the order of the
    // calls decides which one shows there.
    CCanvas canvas(256, 256, kClear);
    drawHealthFill(canvas);
    drawDamageOverlay(canvas);
    drawBarFrame(canvas);
    drawRageSmallIcon(canvas);
    drawWing(canvas);
    borderFrame(canvas, 219, 170, 256, 215, 4, 21u);  // objective, view-mode and grenade frames
    drawRageBigIcon(canvas);
    // Column 219 belongs to both this frame and the one above; drawn later, this one wins there,
    // and it also covers the end of the sigil's claw marks.
    borderFrame(canvas, 178, 172, 220, 251, 4, 22u);  // light gun frames
    drawWeaponSlot(canvas);
    // Starts at row 200, the last row of the weapon slot's panel, and has to come after it to get
    // its top edge.
    borderFrame(canvas, 0, 200, 108, 243, 4, 23u);  // heavy gun and special frames
    drawGrenadeSlot(canvas);
    drawBloodlustStrip(canvas);
    return canvas;
}

// ---- "visions.tif": the four view modes, drawn turned back by the eighth turn the code gives ----

constexpr float kEighthTurn = 0.7853982f;

// Draws in the 32-unit design space around its centre at 16. At scale 1 the eye spans 24 units,
// from 4 to 28; the view carries out the turn and the placing on the canvas.
void eye(CCanvas& canvas, const SDesignView& view, const float scale) {
    const float c = 16.0f;
    std::vector<float> almond;
    // The upper lid gives 17 points from left to right. The lower one goes back with 15, leaving
    // out both corners, so the outline has 32 points and none twice.
    for (int32_t i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.0f;
        almond.push_back(c + (t * 2.0f - 1.0f) * 12.0f * scale);
        almond.push_back(c - std::sin(t * kPi) * 6.5f * scale);
    }
    for (int32_t i = 15; i > 0; --i) {
        const float t = static_cast<float>(i) / 16.0f;
        almond.push_back(c + (t * 2.0f - 1.0f) * 12.0f * scale);
        almond.push_back(c + std::sin(t * kPi) * 6.5f * scale);
    }
    designPolygon(canvas, view, almond, 0xFFFFFFFFu);
    designEllipse(canvas, view, c, c, 4.5f * scale, 4.5f * scale, 0xFF1C1C26u);
    designEllipse(canvas, view, c - 1.2f * scale, c - 1.2f * scale, 1.3f * scale, 1.3f * scale, 0xFFFFFFFFu);
}

CCanvas visions() {
    CCanvas canvas(64, 64, kClear);
    struct SCell {
        int32_t left, top, right, bottom;
    };
    // normal, aura, zoom, slow motion, as the code samples them.
    const SCell cells[4] = {{1, 1, 32, 32}, {1, 32, 32, 63}, {32, 1, 63, 32}, {32, 31, 63, 62}};
    // The backgrounds need a loop of their own before the icons. The last two cells share row 31,
    // so in a single loop the slow motion background would paint over the foot of the zoom icon.
    for (int32_t mode = 0; mode < 4; ++mode) {
        const SCell& cell = cells[mode];
        canvas.fillRect(cell.left, cell.top, cell.right, cell.bottom, 0xFF1C1C26u);
    }
    for (int32_t mode = 0; mode < 4; ++mode) {
        const SCell& cell = cells[mode];
        const float cx = (cell.left + cell.right) * 0.5f;
        const float cy = (cell.top + cell.bottom) * 0.5f;
        // The turn goes around the middle of the cell, which lies between pixels: for the first
        // one (1 + 32) / 2 gives 16.5.
        const SDesignView view = SDesignView::turned(32.0f, cx, cy, 30.0f, -kEighthTurn);
        switch (mode) {
            case 0:
                eye(canvas, view, 1.0f);
                break;
            case 1:
                // The smaller eye reaches 7.44 units from the centre, which leaves a gap before
                // the rays begin at 9.5.
                eye(canvas, view, 0.62f);
                // Eight rays, 45 degrees apart, run from radius 9.5 to 14 and so stay within the
                // 32 units even when they point straight up or sideways.
                for (int32_t ray = 0; ray < 8; ++ray) {
                    const float a = kPi * ray / 4.0f;
                    designLine(canvas, view, 16.0f + 9.5f * std::cos(a), 16.0f + 9.5f * std::sin(a),
                               16.0f + 14.0f * std::cos(a), 16.0f + 14.0f * std::sin(a), 2.0f, 0xFFFFFFFFu);
                }
                break;
            case 2:
                designEllipseRing(canvas, view, 14.0f, 14.0f, 7.0f, 7.0f, 3.0f, 0xFFFFFFFFu);
                // The handle starts about 7.07 units from the lens centre at (14, 14), right on
                // the ring of radius 7, so the two join.
                designLine(canvas, view, 19.0f, 19.0f, 24.5f, 24.5f, 4.0f, 0xFFFFFFFFu);
                designLine(canvas, view, 11.0f, 14.0f, 17.0f, 14.0f, 1.5f, 0xFFFFFFFFu);
                designLine(canvas, view, 14.0f, 11.0f, 14.0f, 17.0f, 1.5f, 0xFFFFFFFFu);
                break;
            default:
                designRect(canvas, view, 7.0f, 4.0f, 25.0f, 6.5f, 0xFFFFFFFFu);
                designRect(canvas, view, 7.0f, 25.5f, 25.0f, 28.0f, 0xFFFFFFFFu);
                designPolygon(canvas, view, {9.0f, 6.5f, 23.0f, 6.5f, 16.5f, 16.0f, 15.5f, 16.0f}, 0xFFFFFFFFu);
                designPolygon(canvas, view, {15.5f, 16.0f, 16.5f, 16.0f, 23.0f, 25.5f, 9.0f, 25.5f}, 0xFFFFFFFFu);
                // Painted in the background colour, so it looks cut out of the lower bulb. It must
                // follow the white shape it cuts into.
                designPolygon(canvas, view, {12.0f, 23.0f, 20.0f, 23.0f, 22.0f, 25.5f, 10.0f, 25.5f}, 0xFF1C1C26u);
                break;
        }
    }
    return canvas;
}

// ---- "objective.tif": the five objective icons ----

CCanvas objectives() {
    CCanvas canvas(128, 128, kClear);
    constexpr uint32_t kInk = 0xFFF0F0F0u;
    constexpr uint32_t kDark = 0xFF303030u;
    constexpr uint32_t kMid = 0xFFB0B0B0u;
    // Detonator, explosive, turnkey, document, battery at the code's texels.
    const float cells[5][4] = {{1, 1, 32, 32}, {33, 1, 62, 32}, {1, 33, 32, 62}, {33, 33, 62, 62}, {63, 1, 93, 32}};
    for (int32_t icon = 0; icon < 5; ++icon) {
        const float* const c = cells[icon];
        // The cell lists its edges while fit is given a width and a height, hence the differences:
        // 31 by 31 for the first icon. The cases below can then draw in 32 by 32 units whatever
        // the size of the cell.
        const SDesignView v = SDesignView::fit(32.0f, 32.0f, c[0], c[1], c[2] - c[0], c[3] - c[1]);
        switch (icon) {
            case 0:
                designRect(canvas, v, 6.0f, 16.0f, 26.0f, 28.0f, kInk);
                designRect(canvas, v, 8.0f, 19.0f, 24.0f, 21.0f, kDark);
                designRect(canvas, v, 14.5f, 6.0f, 17.5f, 16.0f, kMid);
                designRect(canvas, v, 8.0f, 4.0f, 24.0f, 7.5f, kInk);
                designLine(canvas, v, 26.0f, 25.0f, 30.0f, 30.0f, 1.5f, kMid);
                break;
            case 1:
                for (int32_t stick = 0; stick < 3; ++stick) {
                    const float x = 7.0f + 6.0f * stick;
                    // The sticks are 5 wide and start at 7, 13 and 19, which leaves one unit
                    // between them. The middle one stands one unit taller, and the fuse begins at
                    // its top.
                    designRect(canvas, v, x, 10.0f - (stick == 1 ? 1.0f : 0.0f), x + 5.0f, 28.0f, kInk);
                }
                designRect(canvas, v, 6.0f, 18.0f, 25.0f, 21.0f, kDark);
                designLine(canvas, v, 15.5f, 9.0f, 20.0f, 3.0f, 1.5f, kMid);
                designEllipse(canvas, v, 21.0f, 3.0f, 2.2f, 2.2f, kInk);
                break;
            case 2:
                designEllipseRing(canvas, v, 10.0f, 16.0f, 6.0f, 6.0f, 3.0f, kInk);
                designRect(canvas, v, 15.5f, 14.5f, 29.0f, 17.5f, kInk);
                designRect(canvas, v, 21.0f, 17.5f, 23.5f, 22.0f, kInk);
                designRect(canvas, v, 26.0f, 17.5f, 28.5f, 23.0f, kInk);
                break;
            case 3:
                designPolygon(canvas, v, {8.0f, 3.0f, 20.0f, 3.0f, 25.0f, 8.0f, 25.0f, 29.0f, 8.0f, 29.0f}, kInk);
                // The folded corner covers the slanted cut of the page and has to come after it.
                designPolygon(canvas, v, {20.0f, 3.0f, 25.0f, 8.0f, 20.0f, 8.0f}, kMid);
                for (int32_t line = 0; line < 5; ++line) {
                    const float y = 11.0f + 3.5f * line;
                    designLine(canvas, v, 11.0f, y, line == 4 ? 17.0f : 22.0f, y, 1.2f, kDark);
                }
                break;
            default:
                designRect(canvas, v, 13.0f, 4.0f, 19.0f, 8.0f, kMid);
                designRect(canvas, v, 9.0f, 8.0f, 23.0f, 29.0f, kInk);
                designRect(canvas, v, 9.0f, 22.0f, 23.0f, 25.0f, kMid);
                // This bar and the next one cross to form the plus sign of the battery.
                designRect(canvas, v, 15.0f, 11.0f, 17.0f, 19.0f, kDark);
                designRect(canvas, v, 12.0f, 14.0f, 20.0f, 16.0f, kDark);
                break;
        }
    }
    return canvas;
}

// ---- "Hud_compass_64.tif": one quarter of the dial, its centre in the bottom-right corner ----

CCanvas compass() {
    CCanvas canvas(64, 64, kClear);
    // The centre lies just past the last pixel 63, so only the upper left quarter of each circle
    // falls on the canvas.
    const float c = 64.0f;
    canvas.fillCircle(c, c, 60.0f, 0xA0101418u);
    canvas.ring(c, c, 40.0f, 1.0f, 0x90C8C0A8u);
    canvas.ring(c, c, 20.0f, 1.0f, 0x60C8C0A8u);
    canvas.ring(c, c, 58.0f, 3.0f, 0xFFD0C8B0u);
    // Ticks every ten degrees from the upward axis (the right edge) to the leftward one (the bottom).
    for (int32_t degrees = 0; degrees <= 90; degrees += 10) {
        const float a = degrees * kPi / 180.0f;
        // In steps of ten the loop meets just two multiples of 45, namely 0 and 90, so the long
        // ticks mark the two axes.
        const bool major = degrees % 45 == 0;
        const float inner = major ? 44.0f : 50.0f;
        // At 0 degrees this points straight up and at 90 to the left. At 30 degrees the tick runs
        // from about (39, 20.7) to (36, 15.5).
        const float dx = -std::sin(a);
        const float dy = -std::cos(a);
        canvas.line(c + dx * inner, c + dy * inner, c + dx * 56.0f, c + dy * 56.0f, major ? 3.0f : 1.5f,
                    0xFFE8E0C8u);
    }
    return canvas;
}

// ---- "Hud_up_arrow.tif": the compass's arrow, added to the screen ----

CCanvas arrow() {
    CCanvas canvas(64, 64, kClear);
    const std::vector<float> shape = {32.0f, 5.0f, 55.0f, 30.0f, 40.0f, 30.0f, 40.0f, 59.0f,
                                      24.0f, 59.0f, 24.0f, 30.0f, 9.0f, 30.0f};
    for (size_t i = 0; i < shape.size(); i += 2) {
        // The points are x and y pairs, so the index moves by two. The remainder takes the last
        // pair back to the first and closes the outline.
        const size_t j = (i + 2) % shape.size();
        canvas.line(shape[i], shape[i + 1], shape[j], shape[j + 1], 5.0f, 0x50FFFFFFu);
    }
    canvas.polygon(shape, 0xFFFFFFFFu);
    // Adding a picture to the screen takes the colour as it is, so the alpha has to be worked into
    // it first: white at alpha 80 becomes a grey of about 80. This must follow all the drawing.
    premultiplyAlpha(canvas);
    return canvas;
}

// ---- "controller_icons.tif": a labelled sheet of pad buttons ----

CCanvas controllerIcons() {
    CCanvas canvas(256, 256, kClear);
    struct SButton {
        const char* label;
        int32_t kind;  // 0 face button, 1 shoulder, 2 d-pad arm, 3 pill, 4 stick
        uint32_t colour;
        int32_t arm;  // d-pad: 0 up, 1 down, 2 left, 3 right
    };
    const SButton buttons[16] = {
        {"A", 0, 0xFF30A040u, 0},     {"B", 0, 0xFFC03030u, 0},      {"X", 0, 0xFF3050C0u, 0},
        {"Y", 0, 0xFFD0B020u, 0},     {"L1", 1, 0xFF808088u, 0},     {"R1", 1, 0xFF808088u, 0},
        {"L2", 1, 0xFF606068u, 0},    {"R2", 1, 0xFF606068u, 0},     {"UP", 2, 0xFF707078u, 0},
        {"DOWN", 2, 0xFF707078u, 1},  {"LEFT", 2, 0xFF707078u, 2},   {"RIGHT", 2, 0xFF707078u, 3},
        {"START", 3, 0xFF505058u, 0}, {"SELECT", 3, 0xFF505058u, 0}, {"L STICK", 4, 0xFF404048u, 0},
        {"R STICK", 4, 0xFF404048u, 0},
    };
    for (int32_t i = 0; i < 16; ++i) {
        const SButton& b = buttons[i];
        // The 16 buttons fill a grid of four by four cells of 64 pixels. "DOWN" has index 9, so
        // its cell starts at (64, 128) and its symbol is centred at (96, 152).
        const float left = 64.0f * (i % 4);
        const float top = 64.0f * (i / 4);
        const float cx = left + 32.0f;
        const float cy = top + 24.0f;
        switch (b.kind) {
            case 0:
                canvas.fillCircle(cx, cy, 19.0f, 0xFF18181Cu);
                canvas.fillCircle(cx, cy, 17.0f, b.colour);
                canvas.drawTextCentred(b.label, static_cast<int32_t>(cx), static_cast<int32_t>(cy) - 12, 22,
                                       0xFFFFFFFFu, CCanvas::EFace::bold);
                break;
            case 1:
                canvas.polygon({cx - 24.0f, cy + 12.0f, cx - 20.0f, cy - 10.0f, cx + 20.0f, cy - 10.0f, cx + 24.0f,
                                cy + 12.0f},
                               b.colour);
                canvas.drawTextCentred(b.label, static_cast<int32_t>(cx), static_cast<int32_t>(cy) - 9, 16,
                                       0xFFFFFFFFu, CCanvas::EFace::bold);
                break;
            case 2: {
                // Two crossing bars make the whole pad, and a light square then marks the arm that
                // is meant.
                canvas.fillRect(static_cast<int32_t>(cx) - 7, static_cast<int32_t>(cy) - 20, static_cast<int32_t>(cx) + 7,
                                static_cast<int32_t>(cy) + 20, b.colour);
                canvas.fillRect(static_cast<int32_t>(cx) - 20, static_cast<int32_t>(cy) - 7, static_cast<int32_t>(cx) + 20,
                                static_cast<int32_t>(cy) + 7, b.colour);
                const float dx[4] = {0.0f, 0.0f, -13.0f, 13.0f};
                const float dy[4] = {-13.0f, 13.0f, 0.0f, 0.0f};
                const float ax = cx + dx[b.arm];
                const float ay = cy + dy[b.arm];
                // The square's centre is 13 from the middle and its half-width 7, so it ends at
                // 20, exactly where the arm ends. For "DOWN" it sits at (96, 165).
                canvas.fillRect(static_cast<int32_t>(ax) - 7, static_cast<int32_t>(ay) - 7, static_cast<int32_t>(ax) + 7,
                                static_cast<int32_t>(ay) + 7, 0xFFF0F0F0u);
                break;
            }
            case 3:
                canvas.fillCircle(cx - 16.0f, cy, 9.0f, b.colour);
                canvas.fillCircle(cx + 16.0f, cy, 9.0f, b.colour);
                // Joins the two discs into a pill: the rectangle runs between their centres and is
                // as high as they are.
                canvas.fillRect(static_cast<int32_t>(cx) - 16, static_cast<int32_t>(cy) - 9, static_cast<int32_t>(cx) + 16,
                                static_cast<int32_t>(cy) + 9, b.colour);
                canvas.polygon({cx - 4.0f, cy - 5.0f, cx + 5.0f, cy, cx - 4.0f, cy + 5.0f}, 0xFFF0F0F0u);
                break;
            default:
                canvas.fillCircle(cx, cy, 19.0f, 0xFF18181Cu);
                canvas.fillCircle(cx, cy, 16.0f, b.colour);
                canvas.ring(cx, cy, 10.0f, 3.0f, 0xFFB0B0B8u);
                // There is room for one letter on the stick, so the first of the label decides;
                // the full label goes below the symbol like all the others.
                canvas.drawTextCentred(b.label[0] == 'L' ? "L" : "R", static_cast<int32_t>(cx),
                                       static_cast<int32_t>(cy) - 8, 14, 0xFFFFFFFFu, CCanvas::EFace::bold);
                break;
        }
        canvas.drawTextCentred(b.label, static_cast<int32_t>(cx), static_cast<int32_t>(top) + 47, 11, 0xFFFFFFFFu,
                               CCanvas::EFace::bold);
    }
    return canvas;
}

}  // namespace

// The recipe picks the drawing, and pictureFile turns the canvas into the row's file. Each failure
// path here returns an empty list with error set, which the game data writer takes as a failed
// row.
std::vector<SGeneratedFile> makeHudArt(const SFixedName& row, const SGenOptions& /*options*/, std::string& error) {
    const std::string& recipe = row.recipe;
    if (recipe == "atlas") {
        return pictureFile(row, hudAtlas(), error);
    }
    if (recipe == "faceSheet") {
        return pictureFile(row, heroineFaceSheet(), error);
    }
    // Searching backwards from position 0 tests whether the recipe starts with "face:". The five
    // characters are then cut off, so "face:guard" asks for the face "guard".
    if (recipe.rfind("face:", 0) == 0) {
        CCanvas canvas(64, 64);
        // The canvas is used only when a face was drawn. An unknown name fails the row and leaves
        // no blank picture behind.
        if (!drawCharacterFace(canvas, recipe.substr(5))) {
            error = row.name + ": no face for '" + recipe.substr(5) + "'";
            return {};
        }
        return pictureFile(row, canvas, error);
    }
    if (recipe == "visions") {
        return pictureFile(row, visions(), error);
    }
    if (recipe == "objectives") {
        return pictureFile(row, objectives(), error);
    }
    if (recipe == "compass") {
        return pictureFile(row, compass(), error);
    }
    if (recipe == "arrow") {
        return pictureFile(row, arrow(), error);
    }
    if (recipe == "controllerIcons") {
        return pictureFile(row, controllerIcons(), error);
    }
    if (recipe == "white") {
        // Plain white, 256 square: the display samples it up to texel 159.
        return pictureFile(row, CCanvas(256, 256, 0xFFFFFFFFu), error);
    }
    // A recipe that matches none of the names above is an error, so a misspelt one in the table
    // shows up when the data is made.
    error = row.name + ": no heads-up display picture is made by '" + recipe + "'";
    return {};
}
