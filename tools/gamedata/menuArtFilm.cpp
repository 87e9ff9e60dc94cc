// The film look of the menus: the backdrops, the overlays with their dirt sprites and the logos.
#include "tools/gamedata/menuArt.h"
#include "tools/gamedata/menuArtDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The film look of the menus: the two backdrops, the two overlays with their dirt sprites (and
// the title's logo), and the sound page's logo.

const SMenuRect kDirtSprites[kDirtSpriteCount] = {
    {0, 0, 213, 19},      {0, 19, 111, 44},     {125, 220, 211, 239}, {213, 0, 256, 43},  {186, 239, 256, 256},
    {0, 124, 116, 220},   {186, 124, 256, 220}, {116, 124, 164, 220}, {111, 19, 213, 45}, {85, 220, 125, 239},
    {164, 124, 186, 220}, {0, 220, 85, 239},    {211, 220, 256, 239}, {0, 239, 185, 256},
};

namespace {

constexpr uint32_t kTitleInk = 0xFFF4ECDCu;
constexpr uint32_t kInGameInk = 0xFFE4E2DAu;
constexpr const char* kGameTitle = "VELTMOOR";

// Replaces the colour's alpha rather than scaling it. The clamp keeps values outside 0..255 from
// spoiling the shifted byte: 300 becomes 255.
uint32_t withAlpha(const uint32_t colour, const int32_t alpha) {
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
}

// A repeatable random value for a counter: the same index and seed give the same result. Callers
// that need several independent values for one index therefore use neighbouring seeds.
float noiseAt(const int32_t i, const uint32_t seed) {
    return valueNoise(static_cast<float>(i) * 1.37f + 0.5f, 0.25f, seed);
}

// A clump of round specks, as a grain of dust prints.
void drawClump(CCanvas& sprite, const float cx, const float cy, const float size, const int32_t count,
               const uint32_t ink, const uint32_t seed) {
    sprite.fillCircle(cx, cy, size * 0.45f, ink);
    for (int32_t i = 0; i < count; ++i) {
        // Three turns instead of one spread similar noise values round the clump: a difference of
        // 0.1 already moves a speck by 108 degrees.
        const float angle = noiseAt(i, seed) * 6.2831853f * 3.0f;
        // Specks sit between 0.4 and 1 size from the centre with radii up to 0.28 size, so for
        // noise in 0..1 the clump reaches at most 1.28 sizes out.
        const float reach = size * (0.4f + 0.6f * noiseAt(i, seed + 1u));
        sprite.fillCircle(cx + std::cos(angle) * reach, cy + std::sin(angle) * reach,
                          size * (0.08f + 0.2f * noiseAt(i, seed + 2u)), ink);
    }
}

// One dirt sprite, drawn on its own transparent canvas of the sprite's size; the outermost texel
// stays clear so filtering never pulls in a neighbour.
CCanvas drawDirtSprite(const int32_t index, const uint32_t ink, const uint32_t seed) {
    // The index must lie within the sprite table. Drawing uses coordinates local to the sprite,
    // and paintFilmOverlay moves the result to this rectangle.
    const SMenuRect& r = kDirtSprites[index];
    CCanvas sprite(r.right - r.left, r.bottom - r.top, 0x00000000u);
    const float w = static_cast<float>(sprite.width());
    const float h = static_cast<float>(sprite.height());
    // Sprites are 101 seeds apart, so the small offsets used within one sprite do not run into the
    // next one's seeds.
    const uint32_t s = seed + static_cast<uint32_t>(index) * 101u;
    switch (index) {
        case 0:  // a long hair across
            drawWavyLine(sprite, 4.0f, h * 0.5f, w - 4.0f, h * 0.45f, h * 0.3f, 2.5f, 1.6f, ink, s);
            break;
        case 1:  // a curled hair with a loop
            drawWavyLine(sprite, 4.0f, h * 0.7f, w * 0.55f, h * 0.35f, h * 0.2f, 1.5f, 1.5f, ink, s);
            // The ring closes the loop between the two hair pieces, which end at 0.55 and start
            // again at 0.7 of the width.
            sprite.ring(w * 0.64f, h * 0.5f, h * 0.3f, 1.4f, ink);
            drawWavyLine(sprite, w * 0.7f, h * 0.65f, w - 4.0f, h * 0.3f, h * 0.15f, 1.0f, 1.3f, ink, s + 1u);
            break;
        case 2:  // a trail of dust grains
            for (int32_t i = 0; i < 9; ++i) {
                // Dividing by 8 for nine grains puts the first at 6 and the last at w - 6; only
                // height and size are random.
                sprite.fillCircle(6.0f + (w - 12.0f) * static_cast<float>(i) / 8.0f,
                                  h * (0.3f + 0.4f * noiseAt(i, s)), 1.2f + 2.0f * noiseAt(i, s + 1u), ink);
            }
            break;
        case 3:  // a dense blot (spins)
            // At 0.32 of the width the clump's farthest specks reach about 0.41 of it, short of
            // the sprite's edge.
            drawClump(sprite, w * 0.5f, h * 0.5f, w * 0.32f, 9, ink, s);
            break;
        case 4:  // a short frayed scratch
            sprite.line(4.0f, h * 0.55f, w - 6.0f, h * 0.4f, 2.0f, ink);
            for (int32_t i = 0; i < 5; ++i) {
                const float x = 10.0f + (w - 24.0f) * noiseAt(i, s);
                sprite.line(x, h * 0.5f, x + 6.0f, h * (0.15f + 0.7f * noiseAt(i, s + 1u)), 1.0f, ink);
            }
            break;
        case 5:  // a big water stain: a ragged ring with a blot (spins)
            sprite.ring(w * 0.5f, h * 0.5f, std::min(w, h) * 0.36f, 3.0f, withAlpha(ink, 200));
            drawClump(sprite, w * 0.42f, h * 0.46f, std::min(w, h) * 0.16f, 7, ink, s);
            // Wearing comes after both shapes are drawn, so it breaks up ring and blot with the
            // same noise.
            wearAlpha(sprite, s, 6.0f, 0.3f);
            break;
        case 6:  // crossing fibres (spins)
            drawWavyLine(sprite, 6.0f, 8.0f, w - 8.0f, h - 10.0f, 6.0f, 1.5f, 1.4f, ink, s);
            drawWavyLine(sprite, w - 6.0f, 12.0f, 10.0f, h - 6.0f, 5.0f, 2.0f, 1.2f, ink, s + 1u);
            drawWavyLine(sprite, w * 0.5f, 4.0f, w * 0.45f, h - 4.0f, 4.0f, 2.5f, 1.0f, ink, s + 2u);
            break;
        case 7:  // a hair along the sprite's length (shown turned)
            drawWavyLine(sprite, w * 0.5f, 4.0f, w * 0.5f, h - 4.0f, w * 0.3f, 1.5f, 1.6f, ink, s);
            break;
        case 8:  // a jagged crack
            for (int32_t i = 0; i < 8; ++i) {
                const float x0 = 4.0f + (w - 8.0f) * static_cast<float>(i) / 8.0f;
                const float x1 = 4.0f + (w - 8.0f) * static_cast<float>(i + 1) / 8.0f;
                // Each piece ends at the height noiseAt gives for i + 1, which is where the next
                // one starts, so the crack zigzags without gaps. In this 102-texel sprite the
                // pieces are 11.75 wide.
                sprite.line(x0, h * (0.25f + 0.5f * noiseAt(i, s)), x1, h * (0.25f + 0.5f * noiseAt(i + 1, s)),
                            1.8f, ink);
            }
            break;
        case 9:  // two specks
            sprite.fillCircle(w * 0.3f, h * 0.5f, h * 0.28f, ink);
            sprite.fillCircle(w * 0.72f, h * 0.4f, h * 0.16f, ink);
            break;
        case 10:  // a thin straight line
            sprite.line(w * 0.5f, 3.0f, w * 0.45f, h - 3.0f, 1.6f, ink);
            break;
        case 11:  // a broken line
            for (int32_t i = 0; i < 5; ++i) {
                const float x = 4.0f + (w - 8.0f) * static_cast<float>(i) / 5.0f;
                // Dashes start every fifth of the usable width but are only an eighth long. With
                // the sprite 85 wide, that is about 9.6 of dash and 5.8 of gap.
                sprite.line(x, h * 0.5f, x + (w - 8.0f) / 8.0f, h * 0.5f, 2.0f, ink);
            }
            break;
        case 12:  // a small ring
            sprite.ring(w * 0.5f, h * 0.5f, h * 0.3f, 2.0f, ink);
            break;
        default:  // 13: a long double scratch
            sprite.line(4.0f, h * 0.35f, w - 4.0f, h * 0.4f, 1.4f, ink);
            sprite.line(10.0f, h * 0.65f, w - 12.0f, h * 0.7f, 1.0f, withAlpha(ink, 170));
            break;
    }
    // Clear the border texel whatever reached it.
    for (int32_t x = 0; x < sprite.width(); ++x) {
        // This has to follow the drawing, since hairs may wander to the edge. Rectangles in the
        // table touch, such as the first two at row 19, and their clear edges together leave two
        // empty texels between the marks.
        sprite.setPixel(x, 0, 0);
        sprite.setPixel(x, sprite.height() - 1, 0);
    }
    for (int32_t y = 0; y < sprite.height(); ++y) {
        sprite.setPixel(0, y, 0);
        sprite.setPixel(sprite.width() - 1, y, 0);
    }
    return sprite;
}

// Thin light streaks running down, broken here and there, as the scratches of worn film.
void drawStreaks(CCanvas& canvas, const SMenuRect& area, const uint32_t seed, const float density,
                 const int32_t strongest) {
    // Skips the area's outermost texels on each side, so a sprite's clear edge survives the
    // streaks.
    for (int32_t x = area.left + 1; x < area.right - 1; ++x) {
        // Each column draws one noise value, and only those at or below density become streaks.
        // Density must be above zero, as it divides the pick below.
        const float pick = valueNoise(static_cast<float>(x) * 7.3f, 0.5f, seed);
        if (pick > density) {
            continue;
        }
        // Runs from a third of strongest up to about its full value. With strongest 160, density
        // 0.3 and a pick of 0.15 it is 53 + 53 = 106.
        const int32_t alpha = strongest / 3 + static_cast<int32_t>(pick / density * strongest * 2 / 3);
        for (int32_t y = area.top + 1; y < area.bottom - 1; ++y) {
            // Stretching the noise ninefold down the column makes the breaks several texels long.
            // Coverage rises from 0 at noise 0.3 to full at 0.55, so the ends of each run fade.
            const float run = valueNoise(static_cast<float>(x), static_cast<float>(y) / 9.0f, seed + 1u);
            if (run > 0.3f) {
                canvas.blendPixel(x, y, withAlpha(kInGameInk, alpha), std::min((run - 0.3f) * 4.0f, 1.0f));
            }
        }
    }
}

// Builds the logo on its own transparent canvas and copies it over the band, replacing what was
// there. No dirt sprite's rectangle overlaps the band, so nothing is lost.
void drawTitleLogo(CCanvas& overlay) {
    const SMenuRect& band = kTitleLogoBand;
    const int32_t width = band.right - band.left;
    CCanvas logo(width, band.bottom - band.top, 0x00000000u);
    // The 24 texels held back leave at least 12 on each side as long as the name fits at height 20
    // or more.
    const int32_t size = fitTextHeight(kGameTitle, width - 24, 52, 20, CCanvas::EFace::bold);
    const int32_t textWidth = CCanvas::textWidth(kGameTitle, size, CCanvas::EFace::bold);
    const int32_t x = (width - textWidth) / 2;
    // Raised 6 above the middle to leave room for the rule: at height 52 the text box covers rows
    // 7 to 58, and the rule lies at 67.
    const int32_t y = (logo.height() - size) / 2 - 6;
    // A dark edge round the letters keeps them readable on any backdrop.
    for (const int32_t dy : {-2, 0, 2}) {
        for (const int32_t dx : {-2, 0, 2}) {
            // Nine dark copies shifted by up to 2 texels, plus one downwards, make the edge
            // heavier below the letters. The light text must follow, or they would cover it.
            logo.drawText(kGameTitle, x + dx, y + dy + 1, size, 0xC0100808u, CCanvas::EFace::bold);
        }
    }
    logo.drawText(kGameTitle, x, y, size, kTitleInk, CCanvas::EFace::bold);
    const float ruleY = static_cast<float>(logo.height() - 12);
    logo.line(18.0f, ruleY, static_cast<float>(width - 18), ruleY, 2.0f, 0xE0B02C24u);
    logo.fillCircle(static_cast<float>(width) * 0.5f, ruleY, 4.0f, 0xF0B02C24u);
    // Clears the band's top and bottom rows, where it borders on dirt sprites, for the same reason
    // as the sprites' own edges.
    for (int32_t x0 = 0; x0 < width; ++x0) {
        logo.setPixel(x0, 0, 0);
        logo.setPixel(x0, logo.height() - 1, 0);
    }
    blitCanvas(overlay, logo, band.left, band.top);
}

}  // namespace

// Paints from back to front: sky, moon, roofs, towers, mist. Later shapes cover earlier ones, so
// the order matters.
CCanvas paintTitleBackground() {
    const int32_t size = kMenuPictureSize;
    CCanvas canvas(size, size);
    canvas.linearGradient(0.0f, 0.0f, argb(255, 18, 8, 12), 0.0f, 176.0f, argb(255, 82, 34, 30));
    // The moon over the moor.
    canvas.softSpot(186.0f, 64.0f, 70.0f, argb(110, 230, 190, 160));
    canvas.fillCircle(186.0f, 64.0f, 22.0f, argb(255, 236, 222, 196));
    canvas.softSpot(180.0f, 58.0f, 7.0f, argb(90, 150, 120, 100));
    canvas.softSpot(193.0f, 72.0f, 5.0f, argb(80, 150, 120, 100));
    // The town's roofs, a church spire and a tower against the sky.
    std::vector<float> roofline(size, 0.0f);
    float x = 0.0f;
    int32_t house = 0;
    // Heights count from the top, so a column left at its initial 0 would be filled to the full
    // height. Running until x passes the picture's width gives each column a house.
    while (x < static_cast<float>(size)) {
        const float width = 10.0f + 14.0f * noiseAt(house, 41u);
        const float eaves = 150.0f + 30.0f * noiseAt(house, 43u);
        // The truncated end of one house is the truncated start of the next, so no column is
        // skipped between them.
        for (int32_t column = static_cast<int32_t>(x); column < std::min(static_cast<int32_t>(x + width), size);
             ++column) {
            // A gable: highest in the middle of the house.
            const float fromMiddle = std::fabs(static_cast<float>(column) + 0.5f - (x + width * 0.5f)) / (width * 0.5f);
            // A smaller value is higher up: with eaves at 160 the ridge reaches about 152.
            roofline[column] = eaves - 8.0f * (1.0f - fromMiddle);
        }
        x += width;
        ++house;
    }
    // The skyline asks at column centres, so truncating gives back the column, and the clamp keeps
    // the index inside the vector.
    fillSkyline(
        canvas, [&](const float at) { return roofline[std::clamp(static_cast<int32_t>(at), 0, size - 1)]; },
        argb(255, 10, 6, 6));
    // Spire and tower share the roofs' colour and run down to row 200, below the lowest eaves at
    // 180, so they grow out of the silhouette without a seam.
    canvas.polygon({62.0f, 200.0f, 62.0f, 130.0f, 70.0f, 96.0f, 78.0f, 130.0f, 78.0f, 200.0f}, argb(255, 10, 6, 6));
    canvas.fillRect(206, 112, 222, 200, argb(255, 10, 6, 6));
    canvas.polygon({202.0f, 114.0f, 214.0f, 100.0f, 226.0f, 114.0f}, argb(255, 10, 6, 6));
    canvas.fillRect(211, 122, 217, 130, argb(255, 180, 120, 60));  // one lit window
    // Ground mist.
    for (int32_t y = 180; y < 226; ++y) {
        // Strongest at row 203 and fading to both sides: alpha is 60 there, 28 at row 191 and 0 at
        // row 180.
        const float t = 1.0f - std::fabs(static_cast<float>(y - 203)) / 23.0f;
        canvas.fillRect(0, y, size, y + 1, argb(static_cast<int32_t>(60.0f * t), 170, 140, 140), true);
    }
    // Grain goes over the finished scene so that it covers moon, roofs and mist alike, and the
    // vignette then darkens the grain with the rest.
    addFilmGrain(canvas, 11u, 0.18f);
    addVignette(canvas, 0.75f);
    return canvas;
}

CCanvas paintInGameBackground() {
    const int32_t size = kMenuPictureSize;
    CCanvas canvas(size, size);
    canvas.radialGradient(128.0f, 100.0f, 210.0f, argb(255, 64, 30, 28), argb(255, 10, 6, 6));
    // A faint crest low on the right, behind the rows' values.
    const float cx = 196.0f;
    const float cy = 180.0f;
    // The crest's alphas of 30 to 40 out of 255 keep it barely visible against the dark ground.
    canvas.ring(cx, cy, 46.0f, 3.0f, argb(40, 220, 160, 150));
    canvas.ring(cx, cy, 36.0f, 1.5f, argb(34, 220, 160, 150));
    canvas.polygon({cx, cy - 30.0f, cx + 18.0f, cy, cx, cy + 30.0f, cx - 18.0f, cy}, argb(30, 220, 160, 150));
    for (int32_t k = 0; k < 8; ++k) {
        // Steps of 45 degrees set eight short rays from 50 to 60 out, just clear of the outer ring
        // at 46.
        const float a = static_cast<float>(k) * 0.785398f;
        canvas.line(cx + std::cos(a) * 50.0f, cy + std::sin(a) * 50.0f, cx + std::cos(a) * 60.0f,
                    cy + std::sin(a) * 60.0f, 2.0f, argb(36, 220, 160, 150));
    }
    addFilmGrain(canvas, 23u, 0.16f);
    addVignette(canvas, 0.7f);
    return canvas;
}

// Both overlays use the same rectangles, so one sprite table serves either picture; the separate
// seeds and inks make the dirt itself differ.
CCanvas paintFilmOverlay(const bool title) {
    CCanvas overlay(kMenuPictureSize, kMenuPictureSize, 0x00000000u);
    const uint32_t seed = title ? 301u : 607u;
    const uint32_t ink = title ? kTitleInk : kInGameInk;
    for (int32_t i = 0; i < kDirtSpriteCount; ++i) {
        CCanvas sprite = drawDirtSprite(i, ink, seed);
        if (!title) {
            // Faint streaks under the dirt, so any part cut as a scratch shows one.
            const SMenuRect whole = {0, 0, sprite.width(), sprite.height()};
            CCanvas streaked(sprite.width(), sprite.height(), 0x00000000u);
            // Each sprite adds its index to the seed so the streaks vary, at half the strength of
            // those in the logo band.
            drawStreaks(streaked, whole, seed + static_cast<uint32_t>(i), 0.12f, 80);
            for (int32_t y = 0; y < sprite.height(); ++y) {
                for (int32_t x = 0; x < sprite.width(); ++x) {
                    // The dirt is blended over the streaks here because blitCanvas would replace
                    // them with the sprite's transparent texels.
                    streaked.blendPixel(x, y, sprite.pixel(x, y));
                }
            }
            sprite = streaked;
        }
        blitCanvas(overlay, sprite, kDirtSprites[i].left, kDirtSprites[i].top);
    }
    if (title) {
        drawTitleLogo(overlay);
    } else {
        // The band the title uses for its logo holds denser and stronger streaks in the game's
        // overlay.
        drawStreaks(overlay, kTitleLogoBand, seed + 50u, 0.3f, 160);
    }
    return overlay;
}

// Unlike the overlays, this picture is opaque, drawn on white.
CCanvas paintSoundLogo() {
    CCanvas canvas(kSoundLogoWidth, kSoundLogoHeight, 0xFFFFFFFFu);
    const uint32_t ink = argb(255, 26, 42, 106);
    // A loudspeaker with its sound waves.
    canvas.fillRect(10, 24, 20, 40, ink);
    canvas.polygon({20.0f, 24.0f, 32.0f, 12.0f, 32.0f, 52.0f, 20.0f, 40.0f}, ink);
    for (int32_t wave = 0; wave < 3; ++wave) {
        // Radii of 10, 17 and 24 round the cone's mouth at (32, 32), so the widest wave ends near
        // x = 57, clear of the text at 68.
        const float radius = 10.0f + 7.0f * static_cast<float>(wave);
        for (int32_t k = -4; k < 4; ++k) {
            // Eight short chords from -0.64 to 0.64 radians, about 37 degrees either way, form an
            // arc open towards the speaker.
            const float a0 = static_cast<float>(k) * 0.16f;
            const float a1 = static_cast<float>(k + 1) * 0.16f;
            canvas.line(32.0f + std::cos(a0) * radius, 32.0f + std::sin(a0) * radius, 32.0f + std::cos(a1) * radius,
                        32.0f + std::sin(a1) * radius, 2.2f, ink);
        }
    }
    const std::string word = "3D SOUND";
    // A width of 176 from x = 68 ends at 244, inside the rule's 248, and a height of 34 from row 6
    // ends above the rule at 46.
    const int32_t size = fitTextHeight(word, 176, 34, 12, CCanvas::EFace::bold);
    canvas.drawText(word, 68, 6, size, ink, CCanvas::EFace::bold);
    canvas.fillRect(68, 46, 248, 48, argb(255, 170, 30, 30));
    canvas.drawText("POSITIONAL AUDIO", 68, 50, 10, argb(255, 90, 90, 100));
    return canvas;
}
