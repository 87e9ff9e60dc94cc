// Shapes drawn in the heads-up display's design space: polygons, ellipses, lines and rectangles.
#include "tools/gamedata/hudArtShapes.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831853f;
// Neighbouring points lie 360 / 48 = 7.5 degrees apart, so a filled ellipse is a polygon of 48
// corners and a ring is 48 separate lines.
constexpr int32_t kEllipseSteps = 48;

// Returns flat x, y pairs starting at (cx + rx, cy). The first point is not repeated at the end,
// so whoever draws an outline has to join the last point back to it.
std::vector<float> ellipsePoints(const float cx, const float cy, const float rx, const float ry) {
    std::vector<float> xy;
    xy.reserve(kEllipseSteps * 2);
    for (int32_t i = 0; i < kEllipseSteps; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / kEllipseSteps;
        xy.push_back(cx + rx * std::cos(a));
        xy.push_back(cy + ry * std::sin(a));
    }
    return xy;
}

}  // namespace

// The design pivot stays at (0, 0), so the design's top left corner lands on (left, top). A 130 by
// 159 design fitted to 32 by 64 gets scales of about 0.246 and 0.403, and its middle (65, 79.5)
// lands at (left + 16, top + 32). The design sizes are divisors and must not be zero.
SDesignView SDesignView::fit(const float designWidth, const float designHeight, const float left, const float top,
                             const float width, const float height) {
    SDesignView view;
    view.canvasPivotX = left;
    view.canvasPivotY = top;
    view.scaleX = width / designWidth;
    view.scaleY = height / designHeight;
    return view;
}

SDesignView SDesignView::turned(const float designSide, const float centreX, const float centreY, const float side,
                                const float angle) {
    SDesignView view;
    view.designPivotX = designSide * 0.5f;
    view.designPivotY = designSide * 0.5f;
    view.canvasPivotX = centreX;
    view.canvasPivotY = centreY;
    view.scaleX = side / designSide;
    view.scaleY = side / designSide;
    view.angle = angle;
    return view;
}

void SDesignView::map(const float x, const float y, float& outX, float& outY) const {
    // Scaling comes before turning, so a squeeze follows the design's own axes whatever the angle.
    // With y running down the canvas, a quarter turn takes the offset (10, 0) to (0, 10), which is
    // clockwise.
    const float dx = (x - designPivotX) * scaleX;
    const float dy = (y - designPivotY) * scaleY;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    outX = canvasPivotX + dx * c - dy * s;
    outY = canvasPivotY + dx * s + dy * c;
}

float SDesignView::scale() const {
    // The absolute values keep line widths positive when a negative scale mirrors the view.
    return (std::fabs(scaleX) + std::fabs(scaleY)) * 0.5f;
}

void designPolygon(CCanvas& canvas, const SDesignView& view, const std::vector<float>& xy, const uint32_t colour) {
    std::vector<float> mapped(xy.size());
    // Testing i + 1 rather than size() - 1 keeps an empty list from wrapping the unsigned count.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        view.map(xy[i], xy[i + 1], mapped[i], mapped[i + 1]);
    }
    canvas.polygon(mapped, colour);
}

void designEllipse(CCanvas& canvas, const SDesignView& view, const float cx, const float cy, const float rx,
                   const float ry, const uint32_t colour) {
    designPolygon(canvas, view, ellipsePoints(cx, cy, rx, ry), colour);
}

void designEllipseRing(CCanvas& canvas, const SDesignView& view, const float cx, const float cy, const float rx,
                       const float ry, const float thickness, const uint32_t colour) {
    const std::vector<float> xy = ellipsePoints(cx, cy, rx, ry);
    const size_t count = xy.size() / 2;
    for (size_t i = 0; i < count; ++i) {
        // The remainder takes point 47 back to point 0, which closes the ring.
        const size_t j = (i + 1) % count;
        designLine(canvas, view, xy[i * 2], xy[i * 2 + 1], xy[j * 2], xy[j * 2 + 1], thickness, colour);
    }
}

void designLine(CCanvas& canvas, const SDesignView& view, const float x0, const float y0, const float x1,
                const float y1, const float thickness, const uint32_t colour) {
    float ax = 0.0f;
    float ay = 0.0f;
    float bx = 0.0f;
    float by = 0.0f;
    view.map(x0, y0, ax, ay);
    view.map(x1, y1, bx, by);
    canvas.line(ax, ay, bx, by, thickness * view.scale(), colour);
}

void designRect(CCanvas& canvas, const SDesignView& view, const float left, const float top, const float right,
                const float bottom, const uint32_t colour) {
    // Going through the polygon lets the rectangle turn with the view; the corners run in order
    // round the edge so that the sides don't cross.
    designPolygon(canvas, view, {left, top, right, top, right, bottom, left, bottom}, colour);
}

// Works in place and keeps the alpha, so a second call would darken half-clear pixels again. Red
// 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down.
void premultiplyAlpha(CCanvas& canvas) {
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            const uint32_t p = canvas.pixel(x, y);
            const int32_t a = static_cast<int32_t>(p >> 24);
            const auto scaled = [&](const int32_t shift) {
                return static_cast<int32_t>((p >> shift) & 0xFFu) * a / 255;
            };
            canvas.setPixel(x, y, argb(a, scaled(16), scaled(8), scaled(0)));
        }
    }
}
