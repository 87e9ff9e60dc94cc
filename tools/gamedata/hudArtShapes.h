#pragma once
#include "tools/gamedata/canvas.h"

#include <cstdint>
#include <vector>

// Drawing in a design space of its own laid onto a canvas: scaled (each axis alone) and turned
// about a pivot, so that a picture squeezed or turned by the code that draws it looks right on
// the screen.
struct SDesignView {
    float designPivotX = 0.0f;  // the design point laid on the canvas pivot
    float designPivotY = 0.0f;
    float canvasPivotX = 0.0f;
    float canvasPivotY = 0.0f;
    float scaleX = 1.0f;  // canvas pixels per design unit
    float scaleY = 1.0f;
    float angle = 0.0f;  // radians, clockwise on the canvas

    // A design rectangle laid onto a canvas rectangle, unturned.
    static SDesignView fit(float designWidth, float designHeight, float left, float top, float width, float height);
    // A design square of the given side centred on a canvas point, turned by the angle.
    static SDesignView turned(float designSide, float centreX, float centreY, float side, float angle);

    void map(float x, float y, float& outX, float& outY) const;
    float scale() const;  // the mean of the two scales, for line widths
};

void designPolygon(CCanvas& canvas, const SDesignView& view, const std::vector<float>& xy, uint32_t argb);
void designEllipse(CCanvas& canvas, const SDesignView& view, float cx, float cy, float rx, float ry, uint32_t argb);
// An ellipse's outline of the given design thickness.
void designEllipseRing(CCanvas& canvas, const SDesignView& view, float cx, float cy, float rx, float ry,
                       float thickness, uint32_t argb);
void designLine(CCanvas& canvas, const SDesignView& view, float x0, float y0, float x1, float y1, float thickness,
                uint32_t argb);
void designRect(CCanvas& canvas, const SDesignView& view, float left, float top, float right, float bottom,
                uint32_t argb);

// The colour channels scaled by the alpha: a picture drawn adding light is black where it is clear.
void premultiplyAlpha(CCanvas& canvas);
