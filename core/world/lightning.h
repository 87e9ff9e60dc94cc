/*
 * Holds one bolt's ends, widths and remaining life; update() must run before render(), which draws
 * with the side vector it computes.
 */
#pragma once
#include "support/CVector.h"

#include <cstdint>

// A lightning bolt between two points.
class CLightning {
public:
    CVector middle = {0.0f, 0.0f, 0.0f};
    CVector start = {0.0f, 0.0f, 0.0f};
    CVector end = {0.0f, 0.0f, 0.0f};
    // Unit.
    CVector side = {0.0f, 0.0f, 0.0f};
    float startHalfWidth = 0.0f;
    float endHalfWidth = 0.0f;
    float life = 0.0f;
    uint8_t active = 0;

    void update();
    void render();
};
