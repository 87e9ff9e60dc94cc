#pragma once
#include <cstdint>

// The menus' worn-film look: the background quad, the dirt specks, the scratches and the title logo.
// Everything runs on the real frame step, so the film keeps moving while play is paused.

// One speck of dirt flashed over the picture; it neither moves nor grows.
struct SFilmSpeck {
    float x = 0.0f;  // centre, pixels
    float y = 0.0f;
    float width = 0.0f;  // pixels
    float height = 0.0f;
    float texLeft = 0.0f;  // texture corners, 0..1
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
    float life = 0.0f;   // seconds; 0 = not shown
    float angle = 0.0f;  // radians
    float spin = 0.0f;   // radians per second
};
constexpr int32_t kFilmSpecks = 5;
extern SFilmSpeck gFilmSpecks[kFilmSpecks];

struct SFilmScratch {
    float life = 0.0f;  // seconds; 0 = not shown
    float texLeft = 0.0f;
    float texTop = 0.0f;
    float texRight = 0.0f;
    float texBottom = 0.0f;
    float centreX = 0.0f;
    float halfWidth = 0.0f;
};
constexpr int32_t kFilmScratches = 10;
extern SFilmScratch gFilmScratches[kFilmScratches];

// Jitters a position and an angle the way a worn projector does; t scales every chance (0: still).
void shakeFilm(float& x, float& y, float& angle, float t);
// The selected texture over the whole screen.
void drawBackgroundQuad(int32_t alpha, int32_t brightness, bool flicker);
void updateFilmEffects(float realStep);
void drawFilmEffects(bool titleMode);

// One quad of the selected texture centred on (x, y) with the half extents, turned by the angle
// (radians) about the screen's normal; alpha blended, render flags 0 while it draws.
void drawTurnedQuad(float x, float y, float halfWidth, float halfHeight, float angle, float texLeft, float texTop,
                    float texRight, float texBottom, uint32_t argb);
