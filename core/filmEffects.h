#pragma once
#include <cstdint>

// The menus' worn-film look: the background quad, the dirt specks, the scratches and the title logo.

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

// The selected texture over the whole screen.
void drawBackgroundQuad(int32_t alpha, int32_t brightness, bool flicker);
void updateFilmEffects(float realStep);
void drawFilmEffects(bool titleMode);
