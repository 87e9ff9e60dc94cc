// A blade's glowing trail: its segments, its fade and its strip.
#include "core/characters/trailRibbon.h"

#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr float kFadePerSecond = 2400.0f;
constexpr int32_t kTrailRenderFlags = 0x40;

// The alpha as a colour's top byte; anything outside 0..255 (or not a number) is held inside.
uint32_t alphaByte(const float alpha) {
    if (!(alpha > 0.0f)) {
        return 0;
    }
    return static_cast<uint32_t>(std::min(alpha, 255.0f)) << 24;
}

int32_t wrapIndex(const int32_t index) {
    return index > STrailRibbon::kPoints - 1 ? 0 : index;
}

}  // namespace

void STrailRibbon::init(const uint32_t rgb) {
    colour = rgb & 0x00FFFFFFu;
    writeIndex = 0;
    count = 0;
    for (SPoint& point : points) {
        point.position.zero();
        point.alpha = 0.0f;
    }
}

void STrailRibbon::addSegment(const CVector& base, const float baseAlpha, const CVector& tip, const float tipAlpha) {
    // Kept on an even index below the end so that a tip never lands past the ring.
    if (writeIndex < 0 || writeIndex > kPoints - 2) {
        writeIndex = 0;
    }
    points[writeIndex] = {base, baseAlpha * 255.0f};
    points[writeIndex + 1] = {tip, tipAlpha * 255.0f};
    writeIndex += 2;
    count = std::min(std::max(count, 0) + 2, kPoints);

    // The newest segment again, transparent, then two cleared points: the strip fades out behind
    // it instead of joining the oldest points of the ring.
    const int32_t cut = wrapIndex(writeIndex);
    points[cut] = {base, 0.0f};
    points[cut + 1] = {tip, 0.0f};
    const int32_t cleared = wrapIndex(cut + 2);
    points[cleared].alpha = 0.0f;
    points[cleared + 1].alpha = 0.0f;
}

void STrailRibbon::fade(const float dt) {
    const int32_t used = std::clamp(count, 0, kPoints);
    for (int32_t i = 0; i < used; ++i) {
        points[i].alpha = std::max(points[i].alpha - kFadePerSecond * dt, 0.0f);
    }
}

uint16_t* STrailRibbon::indexList() {
    static uint16_t indices[kTriangles * 3];
    static bool built = false;
    if (!built) {
        uint16_t* out = indices;
        for (int32_t k = 0; k <= kPoints - 4; k += 2) {
            const uint16_t a = static_cast<uint16_t>(k);
            *out++ = a;
            *out++ = static_cast<uint16_t>(a + 2);
            *out++ = static_cast<uint16_t>(a + 1);
            *out++ = static_cast<uint16_t>(a + 2);
            *out++ = static_cast<uint16_t>(a + 3);
            *out++ = static_cast<uint16_t>(a + 1);
        }
        const uint16_t closing[6] = {kPoints - 2, 0, kPoints - 1, 0, 1, kPoints - 1};
        std::copy(std::begin(closing), std::end(closing), out);
        built = true;
    }
    return indices;
}

void STrailRibbon::render() {
    if (count <= 3) {
        return;
    }
    const int32_t used = std::min(count, kPoints);
    SVertexD3DL vertices[kPoints];
    for (int32_t i = 0; i < used; ++i) {
        const SPoint& point = points[i];
        vertices[i] = {point.position.x, point.position.y, point.position.z, 0,
                       (colour & 0x00FFFFFFu) | alphaByte(point.alpha), 0,
                       0.5f, 0.5f};
    }
    deselectTexture(0);
    const int32_t cullWas = CMini3D::cullMode;
    CMini3D::setCullMode(kCullNone);
    CMini3D::enableAlphaBlend();
    CMini3D::setRenderFlags(kTrailRenderFlags);
    CMini3D::polyList(vertices, used, indexList(), used < kPoints ? used - 2 : kTriangles);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setCullMode(cullWas);
}
