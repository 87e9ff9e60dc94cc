// The cells of the demons' skins: Beliar, the twins, the daemite warrior and the priest.
#include "tools/gamedata/creatureArtDemons.h"

#include "tools/creatures/creaturelook.h"

#include <cmath>

namespace demonart {

namespace {

constexpr int32_t kCell = creaturerig::kLookCellSize;
constexpr float kSize = static_cast<float>(kCell);

uint32_t darker(const uint32_t colour, const float by) {
    return mixColour(colour, 0xFF000000u, by);
}

uint32_t lighter(const uint32_t colour, const float by) {
    return mixColour(colour, 0xFFFFFFFFu, by);
}

uint32_t withAlpha(const uint32_t colour, const uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

}  // namespace

CCanvas hide(const uint32_t colour, const uint32_t seed) {
    CCanvas c(kCell, kCell, colour);
    c.addNoise(seed, 7.0f, 0.18f);
    // Rows of overlapping scales, each lit at its top edge.
    for (int32_t row = 0; row < 9; ++row) {
        const float y = 4.0f + 7.5f * static_cast<float>(row);
        const float shift = (row % 2) * 4.0f;
        for (float x = -shift; x < kSize + 8.0f; x += 8.0f) {
            c.ring(x, y, 4.2f, 0.9f, withAlpha(darker(colour, 0.55f), 0xA0));
            c.softSpot(x, y - 2.0f, 2.5f, withAlpha(lighter(colour, 0.3f), 0x50));
        }
    }
    for (int32_t i = 0; i < 5; ++i) {
        const float x = static_cast<float>((i * 23 + 5) % kCell);
        const float y = static_cast<float>((i * 37 + 9) % kCell);
        c.line(x, y, x + 9.0f, y + 14.0f, 1.0f, withAlpha(darker(colour, 0.7f), 0xC0));
    }
    c.addNoise(seed + 1, 2.0f, 0.06f);
    return c;
}

CCanvas demonFace(const uint32_t colour, const uint32_t glow) {
    CCanvas c = hide(colour, 211);
    // The crown darker, the cheeks hollow.
    c.linearGradient(0.0f, 0.0f, darker(colour, 0.45f), 0.0f, 18.0f, darker(colour, 0.1f));
    c.addNoise(212, 5.0f, 0.15f);
    for (const float x : {18.0f, 46.0f}) {
        c.softSpot(x, 40.0f, 9.0f, 0x70100404u);
    }
    // The heavy brow over deep sockets with glowing eyes, slanting in to the nose.
    c.polygon({10.0f, 22.0f, 30.0f, 28.0f, 34.0f, 28.0f, 54.0f, 22.0f, 54.0f, 26.0f, 34.0f, 31.0f, 30.0f, 31.0f,
               10.0f, 26.0f},
              darker(colour, 0.5f));
    for (const float x : {23.0f, 41.0f}) {
        const float dir = x < 32.0f ? 1.0f : -1.0f;
        c.softSpot(x, 32.0f, 8.0f, 0xC0080202u);
        c.polygon({x - 5.0f, 32.5f + dir, x + 5.0f, 32.5f - dir, x + 4.0f, 34.5f, x - 4.0f, 34.5f}, glow);
        c.softSpot(x, 33.5f, 7.0f, withAlpha(glow, 0x60));
        c.fillCircle(x, 33.5f, 1.0f, 0xFFFFF0C0u);
    }
    // Slit nostrils, the snarl of the mouth with its teeth and the chin's shadow.
    c.line(32.0f, 34.0f, 32.0f, 41.0f, 1.4f, withAlpha(darker(colour, 0.6f), 0x90));
    c.line(28.5f, 42.0f, 30.0f, 44.0f, 1.2f, 0xFF100404u);
    c.line(35.5f, 42.0f, 34.0f, 44.0f, 1.2f, 0xFF100404u);
    c.polygon({20.0f, 49.0f, 32.0f, 47.0f, 44.0f, 49.0f, 40.0f, 53.0f, 24.0f, 53.0f}, 0xFF1A0404u);
    for (float x = 23.0f; x <= 41.0f; x += 3.0f) {
        c.polygon({x - 1.0f, 48.8f, x + 1.0f, 48.8f, x, 51.0f}, 0xFFE8D8B0u);
    }
    c.softSpot(32.0f, 63.0f, 14.0f, 0x60100404u);
    return c;
}

CCanvas ember(const uint32_t glow) {
    CCanvas c(kCell, kCell);
    c.radialGradient(32.0f, 30.0f, 40.0f, 0xFFFFF0A0u, darker(glow, 0.35f));
    c.addNoise(221, 6.0f, 0.25f);
    for (int32_t i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.785f + 0.3f;
        const float r0 = 8.0f + static_cast<float>(i % 3) * 3.0f;
        c.line(32.0f + r0 * std::cos(a), 30.0f + r0 * std::sin(a), 32.0f + 34.0f * std::cos(a + 0.4f),
               30.0f + 34.0f * std::sin(a + 0.4f), 1.4f, withAlpha(darker(glow, 0.75f), 0xB0));
    }
    c.softSpot(32.0f, 30.0f, 14.0f, 0x90FFFFE0u);
    return c;
}

CCanvas plate(const uint32_t colour) {
    CCanvas c(kCell, kCell);
    c.linearGradient(0.0f, 0.0f, lighter(colour, 0.3f), kSize, kSize, darker(colour, 0.3f));
    c.addNoise(231, 6.0f, 0.1f);
    // Plates overlapping down the piece, each with a bright rim and a row of rivets.
    for (float y = 0.0f; y < kSize; y += 16.0f) {
        c.fillRect(0, static_cast<int32_t>(y) + 12, kCell, static_cast<int32_t>(y) + 16, darker(colour, 0.5f));
        c.line(0.0f, y + 1.0f, kSize, y + 1.0f, 1.0f, withAlpha(lighter(colour, 0.5f), 0xA0));
        for (float x = 6.0f; x < kSize; x += 12.0f) {
            c.fillCircle(x, y + 6.0f, 1.4f, lighter(colour, 0.45f));
        }
    }
    c.softSpot(22.0f, 18.0f, 16.0f, 0x30FFFFFFu);
    return c;
}

CCanvas robe(const uint32_t colour, const uint32_t trim) {
    CCanvas c(kCell, kCell, colour);
    c.addNoise(241, 5.0f, 0.1f);
    // Folds falling down the cloth.
    for (int32_t i = 0; i < 8; ++i) {
        const float x = 4.0f + 8.0f * static_cast<float>(i);
        c.line(x, 0.0f, x + 1.5f * std::sin(static_cast<float>(i)), kSize, 2.0f, withAlpha(darker(colour, 0.4f), 0x70));
        c.line(x + 3.0f, 0.0f, x + 3.0f, kSize, 1.0f, withAlpha(lighter(colour, 0.2f), 0x40));
    }
    // The embroidered hem at the top and bottom, and the stole down the front with its wheels.
    for (const int32_t y : {0, kCell - 6}) {
        c.fillRect(0, y, kCell, y + 6, darker(trim, 0.2f));
        for (float x = 3.0f; x < kSize; x += 6.0f) {
            c.polygon({x - 2.0f, static_cast<float>(y) + 3.0f, x, static_cast<float>(y) + 1.0f, x + 2.0f,
                       static_cast<float>(y) + 3.0f, x, static_cast<float>(y) + 5.0f},
                      lighter(trim, 0.3f));
        }
    }
    c.fillRect(28, 0, 36, kCell, mixColour(colour, trim, 0.3f));
    c.line(28.0f, 0.0f, 28.0f, kSize, 0.8f, trim);
    c.line(36.0f, 0.0f, 36.0f, kSize, 0.8f, trim);
    for (float y = 12.0f; y < kSize - 6.0f; y += 14.0f) {
        // A sun wheel: a ring with eight spokes about a bright eye.
        c.ring(32.0f, y, 2.8f, 0.8f, trim);
        for (int32_t k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            c.line(32.0f, y, 32.0f + 3.0f * std::cos(a), y + 3.0f * std::sin(a), 0.5f, trim);
        }
        c.fillCircle(32.0f, y, 0.9f, lighter(trim, 0.5f));
    }
    return c;
}

}  // namespace demonart
