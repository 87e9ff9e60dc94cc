#pragma once
#include "tools/gamedata/canvas.h"

#include <cstdint>
#include <string>

// Drawing steps the menu pictures share, and the pictures themselves.

// Copies the source's pixels over the target with its top-left at (x, y).
void blitCanvas(CCanvas& target, const CCanvas& source, int32_t x, int32_t y);
// Darkens towards the corners: strength 0..1 at the far corners.
void addVignette(CCanvas& canvas, float strength);
// Fine grain and blotchy unevenness, as old film and old paper have.
void addFilmGrain(CCanvas& canvas, uint32_t seed, float amount);
// Worn paper of the given colour filling the canvas.
void fillPaper(CCanvas& canvas, uint32_t colour, uint32_t seed);
// Eats away the ink's alpha where the noise is low, as a worn rubber stamp prints.
void wearAlpha(CCanvas& canvas, uint32_t seed, float featureSize, float wear);
// Fills each column from its skyline height (pixels from the top, fractions smoothed) down to the
// bottom; the function gives the height at a column's centre.
template <typename HeightAt>
void fillSkyline(CCanvas& canvas, const HeightAt& heightAt, const uint32_t colour) {
    for (int32_t x = 0; x < canvas.width(); ++x) {
        const float top = heightAt(static_cast<float>(x) + 0.5f);
        const int32_t first = static_cast<int32_t>(top);
        if (first >= canvas.height()) {
            continue;
        }
        canvas.blendPixel(x, first, colour, 1.0f - (top - static_cast<float>(first)));
        canvas.fillRect(x, first + 1, x + 1, canvas.height(), colour, true);
    }
}
// The largest pixel height (down to minimum) at which the text fits the width.
int32_t fitTextHeight(const std::string& text, int32_t width, int32_t largest, int32_t minimum, CCanvas::EFace face);
// Draws the text word-wrapped to the width from (x, y) down; the y below the last line.
int32_t drawWrappedText(CCanvas& canvas, const std::string& text, int32_t x, int32_t y, int32_t width,
                        int32_t pixelHeight, uint32_t colour, CCanvas::EFace face);
// A wavy line from one point to another, as a hair or a fibre lies.
void drawWavyLine(CCanvas& canvas, float x0, float y0, float x1, float y1, float amplitude, float waves,
                  float thickness, uint32_t colour, uint32_t seed);
enum class EHeadwear { peakedCap, helmet, sideCap, hood, longHair, none };
// What an officer of the roster wears on his head in his photograph.
EHeadwear officerHeadwear(int32_t index);
// A portrait photograph inside the rectangle: paper border, toned ground and a head-and-shoulders
// silhouette whose build, tone and insignia follow the variant.
void drawPortrait(CCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t variant,
                  EHeadwear headwear);
// A small number hashed from a text, for seeds.
uint32_t textSeed(const std::string& text);

CCanvas paintTitleBackground();
CCanvas paintInGameBackground();
// Both overlays: the dirt sprites in their rectangles; the title's logo, or the in-game streaks.
CCanvas paintFilmOverlay(bool title);
CCanvas paintSoundLogo();
CCanvas paintTownMap(bool laterVisit);
CCanvas paintTargetList(int32_t act);
CCanvas paintEliminatedStamp();
CCanvas paintOfficerFile(int32_t index);
CCanvas paintLoadingScreen(const std::string& stem);
