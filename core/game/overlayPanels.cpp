// The heads-up display's panels: meters, rage icon, compass, weapon panel and banners.
#include "core/game/overlayPanels.h"

#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/C3DModel.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/CMatrix.h"
#include "support/angles.h"
#include "support/newmsg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace hudpanels {

namespace {

constexpr float kQuarterTurn = 1.570796f;
constexpr float kEighthTurn = 0.7853982f;
constexpr float kThreeEighthsTurn = 2.356194f;

// The burst's animation speed, set with each arrangement.
float gBurstSpeed = 1.0f;

// Each channel is clamped before packing, so an out-of-range value saturates rather than spilling
// into its neighbour: a red of 300 unclamped would change the alpha byte. argb(254, 150, 40, 40)
// packs to 0xFE962828.
uint32_t argb(const int32_t a, const int32_t r, const int32_t g, const int32_t b) {
    const auto byte = [](const int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// The clamp comes before the cast because converting a float that does not fit the integer, or is
// not a number, is undefined in C++. A value that is not a number becomes lo, and fractions are
// cut towards zero.
int32_t toInt(const float value, const float lo, const float hi) {
    return static_cast<int32_t>(clampFinite(value, lo, hi));
}

// The first rectangle is in texels and the second in pixels. Passing a left texel edge greater
// than the right one mirrors the picture, which wingQuads relies on. Gradient fields are not set
// here, so a caller that wants them fills them in afterwards.
SHudQuad makeQuad(STextureRef* const texture, const float left, const float top, const float right,
                  const float bottom, const float size, const float x, const float y, const float w, const float h,
                  const float angle, const uint32_t colour) {
    SHudQuad quad;
    quad.texture = texture;
    quad.texLeft = left;
    quad.texTop = top;
    quad.texRight = right;
    quad.texBottom = bottom;
    quad.textureSize = size;
    quad.x = x;
    quad.y = y;
    quad.w = w;
    quad.h = h;
    quad.angle = angle;
    quad.colour = colour;
    return quad;
}

// The second arrangement: start phase, offset from (PX, Y0) in frame units, spin.
struct SBurstSpark {
    // A negative phase is a waiting time: the spark stays hidden until advanceParticle has brought
    // it up to 0. At speed 1 the entry at -1.0 appears after one unit of time and the one at -0.1
    // after a tenth, so the sparks start one after another.
    float phase;
    float x;
    float y;
    // Radians, scaled by phase and by 0.2 in sparkQuad, so a spin of 2 pi turns the spark by at
    // most about 72 degrees in one loop.
    float spin;
};
constexpr SBurstSpark kBurst[hud::kScreenParticles] = {
    {-1.0f, -17.0f, -40.0f, 2.0f * kPi}, {-0.9f, -1.0f, -40.0f, -2.0f * kPi}, {-0.8f, -9.0f, -46.0f, kPi},
    {-0.7f, 11.0f, -33.0f, -kPi},        {-0.6f, -24.0f, -33.0f, 0.0f},       {-0.5f, 19.0f, -20.0f, 0.0f},
    {-0.4f, -16.0f, -46.0f, kPi / 2.0f}, {-0.3f, 16.0f, -25.0f, -kPi / 2.0f}, {-0.2f, -26.0f, -22.0f, kPi / 4.0f},
    {-0.1f, 1.0f, -50.0f, -kPi / 4.0f},
};

// Hero 0: the head of the mission's actor list is whatever the mission placed first.
CMainCharacter* heroine() {
    // The cast yields null when the first hero slot does not hold a main character, so each caller
    // tests the result before using it.
    return castActor<CMainCharacter>(gHeroes[0]);
}

}  // namespace

// The screen globals are copied once so that the geometry functions work from a single consistent
// set of values and can be called with any frame.
SFrame currentFrame() {
    SFrame frame;
    frame.s = hud::scaleX;
    frame.offsetX = hud::frameOffsetX;
    frame.right = hud::frameRight;
    frame.width = screenWidth;
    frame.height = screenHeight;
    return frame;
}

// The result lies within lo and hi for every input, provided lo is not above hi: infinities go to
// the nearer end and a value that is not a number goes to lo. The test is negated because such a
// value fails every ordered comparison.
float clampFinite(const float value, const float lo, const float hi) {
    if (!(value >= lo)) {
        return lo;  // below, or not a number
    }
    return value > hi ? hi : value;
}

// ---- the heroine's panel ----

SPanelAnchor panelAnchor(const SFrame& frame) {
    // All parts of the heroine's panel are placed from this one point and scaled by p. With s = 1,
    // no offset and a height of 480, x0 is 528, y0 is 383, p is 0.82 and px is about 522.5. Moving
    // the anchor moves meters, icons and wings together.
    SPanelAnchor anchor;
    anchor.x0 = 528.0f * frame.s + frame.offsetX;
    anchor.y0 = static_cast<float>(frame.height) - 97.0f * frame.s;
    anchor.p = 0.82f * frame.s;
    anchor.px = anchor.x0 - 6.6667f * anchor.p;
    return anchor;
}

// State 1 means an arrangement is due, 2 means the fast one is in place and 0 means the final one
// is. A glow rising from 0 while ready goes 1, 2, 0, and the state then stays 0 until ready drops.
// The arrangement is non-zero just on the call that changes it, so the caller must store the
// returned state or the sparks would be placed again each frame.
SBurstArming armBurst(const bool ready, const float rageGlow, const int32_t burstState) {
    SBurstArming arming = {burstState, 0, 0.0f};
    if (!ready) {
        arming.state = 1;
    } else if (rageGlow >= 3.0f && arming.state == 2) {
        // Going back to 1 lets the block below run in this same call. As the glow is at least 3
        // here, it takes the second branch and yields arrangement 2 at speed 1.0.
        arming.state = 1;
    }
    if (ready && arming.state == 1) {
        if (rageGlow < 1.0f) {
            arming = {2, 1, 1.7f};
        } else {
            arming = {0, 2, 1.0f};
        }
    }
    return arming;
}

// Every spark's phase is restarted along with its place. The places are stored in pixels, worked
// out from the anchor and scale passed in, so drawing needs no further reference to the anchor.
void placeBurst(COverlay::screenParticle particles[hud::kScreenParticles], const SPanelAnchor& anchor, const float s) {
    // The first arrangement is replaced before any spark shows, so both use the same places.
    for (int32_t i = 0; i < hud::kScreenParticles; ++i) {
        COverlay::screenParticle& particle = particles[i];
        particle.column = 0;
        particle.row = 0;
        particle.phase = kBurst[i].phase;
        particle.x = anchor.px + kBurst[i].x * s;
        particle.y = anchor.y0 + kBurst[i].y * s;
        particle.spin = kBurst[i].spin;
    }
}

// The return value says whether the spark is to be drawn, and column and row are refreshed just in
// that case. A step that is not finite is ignored, since adding it would spoil the phase for good.
bool advanceParticle(COverlay::screenParticle& particle, const float step, const float speed) {
    const float advance = step * speed;
    if (std::isfinite(advance)) {
        particle.phase += advance;
    }
    // Subtracting 1 instead of resetting to 0 keeps the remainder, so the sparks keep their
    // staggered spacing from loop to loop.
    if (particle.phase >= 1.0f) {
        particle.phase -= 1.0f;
    }
    // A step longer than a second leaves the phase past 1: not shown, so no frame off the sheet.
    if (!(particle.phase >= 0.0f && particle.phase < 1.0f)) {
        return false;
    }
    // The phase picks one of 16 pictures on a sheet of four by four, read row by row. Phase 0.6
    // gives 9.6, cut to 9, which is column 1 of row 2. The range check above keeps the number
    // within 0 to 15.
    const int32_t frame = static_cast<int32_t>(16.0f * particle.phase);
    particle.column = frame % 4;
    particle.row = frame / 4;
    return true;
}

// The column and row must already be up to date, so advanceParticle has to run, and return true,
// first. Cells are 64 texels apart and sampling starts one texel inside, so column 2 covers texels
// 129 to 192.
SHudQuad sparkQuad(const COverlay::screenParticle& particle, const float s) {
    const float left = 1.0f + 64.0f * static_cast<float>(particle.column);
    const float top = 1.0f + 64.0f * static_cast<float>(particle.row);
    const float size = 64.0f * 0.5f * s;
    return makeQuad(&hud::gDustTexture, left, top, left + 63.0f, top + 63.0f, 256.0f, particle.x, particle.y, size, size,
                    particle.spin * particle.phase * 0.2f, 0xFFC81414u);
}

// The pose follows four stretches of g, each with its own local parameter starting at 0. Here d is
// the sideways distance that wingQuads applies with opposite signs to the two wings, and dy is the
// shared height; both are in frame units, not yet scaled.
SWingPose wingPose(const float g) {
    SWingPose pose;
    if (g <= 0.5f) {
        // At g = 0.5 this ends at d -42, dy -30 and an angle of about 0.985, the values the next
        // stretch starts from. Changing one side of the join without the other makes the wings
        // jump.
        const float t = 2.0f * g;
        pose.d = -42.0f * t;
        pose.dy = -10.0f - 20.0f * t;
        pose.angle = 1.570796f - 0.5853981f * t;
    } else if (g <= 2.0f) {
        const float t = (g - 0.5f) * 2.0f / 3.0f;
        pose.d = -42.0f - (2.0f / 3.0f) * t * t * 14.0f;
        pose.dy = -30.0f + (2.0f / 3.0f) * std::pow(t, 2.5f) * 10.0f;
        pose.angle = 0.9853981635f + 0.2f * t * t * t;
    } else if (g <= 3.0f) {
        // At u = 1 this reaches d 24, dy -65 and minus an eighth of a turn, exactly where the last
        // stretch begins. The cubed term holds the angle back at first and does most of the
        // turning near the end.
        const float u = g - 2.0f;
        pose.d = -56.0f + std::pow(u, 1.5f) * 80.0f;
        pose.dy = -20.0f - 45.0f * u;
        pose.angle = 1.185398163f - 1.970796327f * u * u * u;
    } else {
        // wingQuads caps g at 5, so v stops at 2 and the wings come to rest at d -2 and dy -18.
        const float v = g - 3.0f;
        pose.d = 24.0f - 13.0f * v;
        pose.dy = -65.0f + 23.5f * v;
        pose.angle = -kEighthTurn;
    }
    return pose;
}

// When the glow is zero, negative or not a number, the result is false and out is left untouched,
// so the caller must not draw it.
bool wingQuads(const float rageGlow, const SFrame& frame, SHudQuad out[2]) {
    if (!(rageGlow > 0.0f)) {
        return false;
    }
    const SPanelAnchor anchor = panelAnchor(frame);
    const SWingPose pose = wingPose(std::min(rageGlow, 5.0f));
    const float w = 19.0f * 0.96f * frame.s;
    const float h = 63.0f * 0.96f * frame.s;
    const float y = anchor.y0 + pose.dy * frame.s;
    out[0] = makeQuad(&hud::gFixedTexture, 235.0f, 104.0f, 253.0f, 166.0f, 256.0f, anchor.px - pose.d * frame.s, y, w,
                      h, pose.angle, 0xFEDCDCDCu);
    // The second wing is the mirror image of the first: its left and right texels are swapped, its
    // sideways offset has the other sign and its angle is negated. A change to one wing's picture
    // or pose needs the same change here.
    out[1] = makeQuad(&hud::gFixedTexture, 253.0f, 104.0f, 235.0f, 166.0f, 256.0f, anchor.px + pose.d * frame.s, y, w,
                      h, -pose.angle, 0xFEDCDCDCu);
    return true;
}

// The meter is two arms at different angles, and both show the same fraction. The dark backings
// come first in out because the caller draws in array order and the coloured bars must land on top
// of them.
void meterQuads(const float bloodlust, const float heartShown, const SFrame& frame, SHudQuad out[4]) {
    const SPanelAnchor a = panelAnchor(frame);
    const float b = clampFinite(bloodlust, 0.0f, 1.0f);
    const float k = clampFinite(heartShown, 0.0f, 1.0f);
    const float m = 0.7111f * a.p;
    const float backW = (80.0f + 9.76f * a.p) * m;
    const float backH = (11.0f + 9.76f * a.p) * m;
    out[0] = makeQuad(&hud::gWhiteTexture, 0.0f, 1.0f, 20.0f, 159.0f, 256.0f, a.x0 - 46.36f * a.p, a.y0 - 15.86f * a.p,
                      backW, backH, -kEighthTurn, 0xFF0A0A0Au);
    out[1] = makeQuad(&hud::gWhiteTexture, 0.0f, 1.0f, 20.0f, 159.0f, 256.0f, a.x0 - 6.1f * a.p, a.y0 - 15.86f * a.p,
                      backW, backH, -kThreeEighthsTurn, 0xFF0A0A0Au);
    // The bar's quad keeps its size, and the level shows by sliding a window 79 texels wide along
    // the texture. A full meter reads texels 2 to 81, an empty one 81 to 160, and a half-full one
    // 41.5 to 120.5.
    const float u = 79.0f * (1.0f - b) + 2.0f;
    // The heart value blends the colour from 150, 40, 40 at rest to 170, 100, 150 at its peak.
    // Because k is already clamped, the casts cannot go out of range.
    const uint32_t colour = argb(254, static_cast<int32_t>(150.0f + 20.0f * k), static_cast<int32_t>(40.0f + 60.0f * k),
                                 static_cast<int32_t>(40.0f + 110.0f * k));
    out[2] = makeQuad(&hud::gFixedTexture, u, 243.0f, u + 79.0f, 253.0f, 256.0f, a.x0 - 7.1f * a.p, a.y0 - 13.2f * a.p,
                      82.0f * m, 11.0f * m, -kThreeEighthsTurn, colour);
    out[3] = makeQuad(&hud::gFixedTexture, u, 243.0f, u + 79.0f, 253.0f, 256.0f, a.x0 - 42.7f * a.p, a.y0 - 12.2f * a.p,
                      82.0f * m, 11.0f * m, -kEighthTurn, colour);
}

SHudQuad ornamentQuad(const SFrame& frame) {
    const SPanelAnchor a = panelAnchor(frame);
    const float size = 1.778f * 37.0f * a.p;
    return makeQuad(&hud::gFixedTexture, 112.0f, 173.0f, 148.0f, 209.0f, 256.0f, a.x0 - 28.889f * a.p,
                    a.y0 - 25.556f * a.p, size, size, -kThreeEighthsTurn, 0xFEFFFFFFu);
}

// The colour's channels are 70, 70, 160, the same as viewModeQuads gives the current mode's icon,
// so the two have to be changed together to keep matching.
SHudQuad rageIconQuad(const SFrame& frame) {
    const SPanelAnchor a = panelAnchor(frame);
    return makeQuad(&hud::gFixedTexture, 111.0f, 170.0f, 180.0f, 242.0f, 256.0f, a.px - 22.222f * a.p,
                    a.y0 - 5.556f * a.p, 70.0f * 0.9333f * a.p, 73.0f * 0.9333f * a.p, kEighthTurn, 0xFE4646A0u);
}

// The return value is the number of quads written: 8 normally, or 2 while rage is on, when just
// mode 0 is shown. All icons precede all frames so that the frames are drawn over them. The array
// must have room for 8.
int32_t viewModeQuads(const int32_t currentMode, const bool available[4], const bool rageOn, const float opacity,
                      const SFrame& frame, SHudQuad out[8]) {
    const SPanelAnchor a = panelAnchor(frame);
    // Neighbouring icons lie 2e apart on both axes, which is 22.625p each way and so 32p along the
    // diagonal. That equals the icon's side, so the squares, turned by an eighth of a turn, meet
    // edge to edge. The frames use ef for the same reason with a side of 33p.
    const float e = 11.3125f * a.p;
    const float icons[4][6] = {
        {1.0f, 1.0f, 32.0f, 32.0f, a.x0 - e, a.y0 - e},
        {1.0f, 32.0f, 32.0f, 63.0f, a.x0 - 3.0f * e, a.y0 + e},
        {32.0f, 1.0f, 63.0f, 32.0f, a.x0 + e, a.y0 + e},
        {32.0f, 31.0f, 63.0f, 62.0f, a.x0 - e + a.p, a.y0 + 3.0f * e},
    };
    const float ef = 11.6675f * a.p;
    const float frames[4][2] = {
        {a.x0 - ef, a.y0 - ef}, {a.x0 - 3.0f * ef, a.y0 + ef}, {a.x0 + ef, a.y0 + ef}, {a.x0 - ef, a.y0 + 3.0f * ef}};
    const int32_t shown = rageOn ? 1 : 4;
    const float full = clampFinite(opacity, 0.0f, 1.0f) * 254.0f;
    int32_t count = 0;
    for (int32_t mode = 0; mode < shown; ++mode) {
        uint32_t colour;
        if (mode == currentMode) {
            colour = argb(static_cast<int32_t>(full), 70, 70, 160);
        } else {
            // Mode 0 counts as available whatever the array says. An unavailable mode is dimmed to
            // a fifth, so alpha 254 becomes 50. The current mode took the branch above and is
            // never dimmed.
            const float f = mode == 0 || available[mode] ? 1.0f : 0.2f;
            colour = argb(static_cast<int32_t>(full * f), hud::gGreySet[0], hud::gGreySet[1], hud::gGreySet[2]);
        }
        const float* const icon = icons[mode];
        out[count++] = makeQuad(&hud::gVisionsTexture, icon[0], icon[1], icon[2], icon[3], 64.0f, icon[4], icon[5],
                                32.0f * a.p, 32.0f * a.p, kEighthTurn, colour);
    }
    for (int32_t mode = 0; mode < shown; ++mode) {
        out[count++] = makeQuad(&hud::gFixedTexture, 219.0f, 170.0f, 255.0f, 214.0f, 256.0f, frames[mode][0],
                                frames[mode][1], 33.0f * a.p, 33.0f * a.p, kEighthTurn,
                                argb(static_cast<int32_t>(full), 255, 255, 255));
    }
    return count;
}

// ---- the compass ----

SCompassDial compassDial(const SFrame& frame) {
    return {frame.right - 110.0f * frame.s, static_cast<float>(frame.height) - 82.0f * frame.s, 50.0f * frame.s,
            50.0f * frame.s};
}

// The vertices run row by row, with index 4 at the centre, and drawCompass's index list depends on
// that order. The depth must not be zero, since rhw is its reciprocal.
void dialVertices(const SCompassDial& dial, const float depth, SVertexD3DTL out[9]) {
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            SVertexD3DTL& v = out[row * 3 + column];
            v.sx = dial.cx + static_cast<float>(column - 1) * dial.rx;
            v.sy = dial.cy + static_cast<float>(row - 1) * dial.ry;
            v.z = depth;
            v.rhw = 1.0f / depth;
            v.color = 0xFFFFFFFFu;
            v.specular = 0;
            // One quarter of the dial, mirrored about the centre into all four.
            v.u = column == 1 ? 1.0f : 0.0f;
            v.v = row == 1 ? 1.0f : 0.0f;
        }
    }
}

float advanceCompassPhase(const float phase, const float step) {
    const float next = phase + step;
    if (!std::isfinite(next)) {
        return 0.0f;
    }
    return next - std::floor(next);
}

// The offset to the objective is turned by the inverse of the heading, so the result is relative
// to where the heroine looks. Direction, closeness and height are then kept apart: lx and lz place
// the marker, f and q drive size and alpha, and arrows carries the height.
SCompassTarget compassTarget(const CVector& heroine, const float yaw, const CVector& objective, const float phase,
                             const float s) {
    CMatrix heading;
    heading.setAngles(CVector{0.0f, yaw, 0.0f});
    // The height is dropped before the turn, so a height that is not a number costs only the arrows.
    const CVector offset = objective - heroine;
    CVector local;
    heading.transformTransposed(local, CVector{offset.x, 0.0f, offset.z});
    const float heightDifference = offset.y;
    SCompassTarget target = {};
    target.heightDifference = heightDifference;
    const float dist = std::sqrt(local.x * local.x + local.z * local.z);
    // An objective at the heroine's own spot has no direction, and dividing by its zero distance
    // would give values that are not numbers. lx and lz then stay 0, which puts the marker at the
    // dial's centre.
    if (dist > 0.0f && std::isfinite(dist)) {
        target.lx = local.x / dist;
        target.lz = local.z / dist;
    }
    // Closeness is 1 up to a distance of 10 and 0 from 250 on. Cubing makes it fall quickly in
    // between: at 130 the straight value is 0.5 and the cubed one 0.125.
    float f = 1.0f - (dist - 10.0f) / 240.0f;
    if (!(f >= 0.0f)) {
        f = 0.0f;  // far away, or not a number
    } else if (f > 1.0f) {
        f = 1.0f;
    } else {
        f = f * f * f;
    }
    target.f = f;
    // The pulse grows with the fourth power of closeness, so it is strong near the objective and
    // barely there far away. With f = 1 and phase 0.5, q is 1.5 and alpha 286; compassPass brings
    // that back into byte range later.
    target.q = phase * f * f * f + f;
    target.size = 0.3f * s + 0.05f * target.q + 0.15f * target.q * phase;
    target.alpha = toInt(target.q * 191.0f, 0.0f, 1024.0f);
    // One arrow stands for each full 16 units of height, so a difference of 40 gives 2. The cap of
    // 8 equals the number of passes drawCompass makes, at which point the passes are all arrows.
    target.arrows = toInt(std::fabs(heightDifference / 16.0f), 0.0f, 8.0f);
    return target;
}

// The colour array is both input and output: each arrow pass halves it, so 40, 180, 230 becomes
// 20, 90, 115 and then 10, 45, 57. Passes must therefore run with m rising from 0 on one array,
// and the passes after the arrows use the darkened colour.
SHudQuad compassPass(const SCompassTarget& target, const SCompassDial& dial, const int32_t k, const int32_t m,
                     const float phase, int32_t colour[3]) {
    // lx and lz form a unit vector, so the marker sits on the dial's rim. Screen y grows
    // downwards, hence the minus sign: an objective with lz = 1 appears at the top.
    const float cx = dial.cx + target.lx * dial.rx;
    const float cy = dial.cy - target.lz * dial.ry;
    SHudQuad quad;
    int32_t alpha;
    if (m < target.arrows) {
        for (int32_t i = 0; i < 3; ++i) {
            colour[i] /= 2;
        }
        const float size = 64.0f * 0.66f * target.size;
        quad = makeQuad(&hud::gArrowTexture, 0.0f, 0.0f, 64.0f, 64.0f, 64.0f, cx - size / 2.0f, cy - size / 2.0f, size,
                        size, target.heightDifference < 0.0f ? kPi : 0.0f, 0);
        alpha = target.alpha + 32;
    } else {
        // The picture number runs from 6 to 13, and each objective is shifted by 3 so that they do
        // not animate in step. With k = 1 and phase 0.5 it is (3 + 4) % 8 + 6 = 13, which is
        // column 1 of row 3.
        const int32_t c = (3 * k + toInt(8.0f * phase, 0.0f, 7.0f)) % 8 + 6;
        const float left = 64.0f * static_cast<float>(c % 4);
        const float top = 64.0f * static_cast<float>((c / 4) % 4);
        const float size = 64.0f * target.size;
        quad = makeQuad(&hud::gDustTexture, left, top, left + 64.0f, top + 64.0f, 256.0f, cx - size / 2.0f,
                        cy - size / 2.0f, size, size, static_cast<float>(k + m), 0);
        alpha = target.alpha + 48;
    }
    // The lower limit of 64 keeps a distant objective visible even though its own alpha has
    // dropped to 0. The colour of 0 given to makeQuad above is replaced here.
    quad.colour = argb(std::clamp(alpha, 64, 255), colour[0], colour[1], colour[2]);
    return quad;
}

// ---- the weapon panel ----

float weaponPanelOpacity(const float panelTime) {
    // Full opacity lasts until time 3, and afterwards it is a third of the time left before
    // kPanelCloseTime, clamped to 1. It reaches 0 exactly at the closing time, so the panel does
    // not vanish abruptly.
    if (panelTime < 3.0f) {
        return 1.0f;
    }
    return clampFinite((kPanelCloseTime - panelTime) * 2.0f / 6.0f, 0.0f, 1.0f);
}

// Guns are split by carryKind, 1 into light and 0 into heavy, keeping their order in the list;
// entries that are not guns or have another kind are left out. The slot drawing uses that order as
// the slot order.
SPanelWeapons sortPanelWeapons(const SWeaponHudInfo& info) {
    SPanelWeapons weapons;
    const int32_t guns = std::clamp(info.gunCount, 0, static_cast<int32_t>(std::size(info.guns)));
    for (int32_t i = 0; i < guns; ++i) {
        const CGun* const gun = castActor<CGun>(info.guns[i].gun);
        if (gun == nullptr) {
            continue;
        }
        if (gun->carryKind == 1) {
            weapons.light[weapons.lightCount++] = info.guns[i].gun;
        } else if (gun->carryKind == 0) {
            weapons.heavy[weapons.heavyCount++] = info.guns[i].gun;
        }
    }
    weapons.grenadeCount = std::clamp(info.thrownCount, 0, static_cast<int32_t>(std::size(info.thrown)));
    if (weapons.grenadeCount > 0) {
        weapons.grenade = info.thrown[0].gun;
    }
    // The heavy list of the incoming information supplies the special weapon, while weapons.heavy
    // above is filled from the guns list. The two must not be confused. Just the first entry is
    // shown.
    if (info.heavyCount > 0) {
        weapons.special = info.heavy[0].gun;
    }
    return weapons;
}

// The slots run left to right: four narrow, two wide, one square and one wide. With s = 1 and no
// offset, q is 0.79, the first slot starts at 48.79 and the next one 62.41 further on.
// slotFrameQuads repeats this layout with its own steps, so a change of spacing has to be made in
// both.
void slotRects(const SFrame& frame, SSlot out[kPanelSlots]) {
    const float q = 0.79f * frame.s;
    const float bottom = 50.0f * frame.s;
    float x = 48.0f * frame.s + frame.offsetX + q;
    for (int32_t i = 0; i < 4; ++i) {
        out[i] = {x, bottom - 40.0f * q, 77.0f * q, 40.0f * q};
        x += 77.0f * q + 2.0f * q;
    }
    for (int32_t k = 0; k < 2; ++k) {
        out[4 + k] = {x, bottom - 40.0f * q, 105.0f * q, 40.0f * q};
        x += 105.0f * q + 2.0f * q;
    }
    x += 8.0f * q;
    out[6] = {x, bottom - 40.0f * q, 40.0f * q, 40.0f * q};
    x += 40.0f * q + 12.0f * q;
    out[7] = {x, bottom - 40.0f * q, 105.0f * q, 40.0f * q};
}

namespace {

// The gun slots' colour at gradient value t for the current mode.
uint32_t gradientColour(const int32_t mode, const float t, const int32_t alpha) {
    // Mode 1 runs from the red set at t = 0 to white at t = 1, and other modes run the opposite
    // way, so the red end lies over the light slots or the heavy ones. For a set value of 55 and t
    // = 0.25, mode 1 gives 105 and mode 0 gives 205.
    int32_t c[3];
    for (int32_t i = 0; i < 3; ++i) {
        const float red = static_cast<float>(hud::gRedSet[i]);
        const float value = mode == 1 ? red + (255.0f - red) * t : 255.0f - (255.0f - red) * t;
        c[i] = static_cast<int32_t>(std::lround(value));
    }
    return argb(alpha, c[0], c[1], c[2]);
}

}  // namespace

SHudQuad slotQuad(const int32_t slot, const SSlot& rect, const int32_t currentMode, const bool hasGrenade,
                  const bool hasSpecial, const float alpha) {
    const int32_t full = toInt(alpha, 0.0f, 255.0f);
    const int32_t half = toInt(alpha * 0.5f, 0.0f, 255.0f);
    const uint32_t grey = argb(half, 200, 200, 200);
    const uint32_t red = argb(full, hud::gRedSet[0], hud::gRedSet[1], hud::gRedSet[2]);
    SHudQuad quad;
    if (slot == 6) {
        quad = makeQuad(&hud::gFixedTexture, 220.0f, 215.0f, 249.0f, 253.0f, 256.0f, rect.x, rect.y, rect.w, rect.h,
                        0.0f, currentMode == 2 && hasGrenade ? red : grey);
        return quad;
    }
    quad = makeQuad(&hud::gFixedTexture, 0.0f, 161.0f, 104.0f, 200.0f, 256.0f, rect.x, rect.y, rect.w, rect.h, 0.0f,
                    grey);
    if (slot == 7) {
        quad.colour = currentMode == 3 && hasSpecial ? red : grey;
        return quad;
    }
    // Outside the two gun modes, the six gun slots keep the plain half-transparent grey set above.
    if (currentMode != 0 && currentMode != 1) {
        return quad;
    }
    // One gradient spans all six gun slots, with each slot taking the part that matches its share
    // of the width. The narrow ones take about 0.149 each and the wide ones 0.203, which adds up
    // to 1. Neighbours compute the same value at their common edge, so no step shows, and the
    // clamp below absorbs rounding past 1.
    const float left = slot < 4 ? 0.1486486f * static_cast<float>(slot) : 0.5945946f + 0.2027027f * (slot - 4);
    const float right = slot < 4 ? 0.1486486f * static_cast<float>(slot + 1) : 0.5945946f + 0.2027027f * (slot - 3);
    quad.colour = argb(full, 255, 255, 255);
    quad.gradient = 1;
    quad.leftColour = gradientColour(currentMode, std::clamp(left, 0.0f, 1.0f), full);
    quad.rightColour = gradientColour(currentMode, std::clamp(right, 0.0f, 1.0f), full);
    return quad;
}

void slotFrameQuads(const SFrame& frame, const float alpha, SHudQuad out[kPanelSlots]) {
    const float q = 0.79f * frame.s;
    const float bottom = 50.0f * frame.s;
    const uint32_t white = argb(toInt(alpha, 0.0f, 255.0f), 255, 255, 255);
    float x = 48.0f * frame.s + frame.offsetX - 2.0f;
    for (int32_t i = 0; i < 4; ++i) {
        // The picture is stored upright, so it is 42 wide and 78 high here, and the quarter turn
        // lays it on its side to fit a narrow slot. The extra offsets make up for placing it
        // before the turn.
        out[i] = makeQuad(&hud::gFixedTexture, 178.0f, 172.0f, 219.0f, 250.0f, 256.0f, x + 21.0f * q, bottom - 61.0f * q,
                          42.0f * q, 78.0f * q, -kQuarterTurn, white);
        x += 79.0f * q;
    }
    for (int32_t k = 0; k < 2; ++k) {
        out[4 + k] = makeQuad(&hud::gFixedTexture, 0.0f, 200.0f, 107.0f, 242.0f, 256.0f, x, bottom - 42.0f * q,
                              106.0f * q, 42.0f * q, 0.0f, white);
        x += 107.0f * q;
    }
    x += 10.0f * q;
    out[6] = makeQuad(&hud::gFixedTexture, 219.0f, 171.0f, 255.0f, 214.0f, 256.0f, x, bottom - 42.0f * q, 41.0f * q,
                      42.0f * q, 0.0f, white);
    x += 50.0f * q;
    out[7] = makeQuad(&hud::gFixedTexture, 0.0f, 200.0f, 107.0f, 242.0f, 256.0f, x, bottom - 42.0f * q, 106.0f * q,
                      42.0f * q, 0.0f, white);
}

void bannerText(const int32_t mode, char* const out, const size_t size) {
    static const char* const kModeNames[4] = {"Heaviest Guns", "Lightest Guns", "Grenades", "Special"};
    const char* const name = mode >= 0 && mode < 4 ? translateMessage(kModeNames[mode]) : "???";
    // Both parts come from the message table, so a long translation is cut, never overrun.
    std::snprintf(out, size, "%s%s", translateMessage("Weapon Mode: "), name);
}

// The banner follows the panel's own fade and additionally fades over its last unit of time. Alpha
// 254 with 0.5 left gives about 0.498.
float bannerOpacity(const float alpha, const float bannerTime) {
    return clampFinite(alpha * std::min(bannerTime, 1.0f) / 255.0f, 0.0f, 1.0f);
}

float objectiveRowLeft(const SFrame& frame, const int32_t shown) {
    if (shown <= 0) {
        return frame.right;
    }
    const float os = 0.9f * frame.s;
    const float x0 = 590.0f * frame.s + frame.offsetX;
    const float n = static_cast<float>(shown);
    // Two estimates of the row's width are compared and the one reaching further left wins, so the
    // banner clears the icons at any scale. The fixed 2 pixels for each icon matter most on small
    // frames. With s = 1, no offset and two icons, the values are 523 and 522.5.
    return std::min(x0 - n * (35.0f * os + 2.0f), x0 - os - 37.0f * n * os);
}

// The choices are tried in order: centred when there are no icons, then the title font moved left
// as far as needed, then the medium font moved the same way. The widths must be measured from the
// very text that is printed, each in its own font.
SBannerPlace bannerPlacement(const SFrame& frame, const int32_t titleWidth, const int32_t mediumWidth,
                             const int32_t iconsShown) {
    SBannerPlace place;
    place.centreX = frame.width / 2;
    place.y = toInt(static_cast<float>(frame.height / 96) + 50.0f * frame.s, -1.0e9f, 1.0e9f);
    if (iconsShown <= 0) {
        return place;
    }
    // The text's right edge (drop shadow included) stays this far left of the icons.
    const int32_t limit = toInt(objectiveRowLeft(frame, iconsShown) - 4.0f * frame.s, -1.0e9f, 1.0e9f);
    const int32_t frameLeft = toInt(frame.offsetX, -1.0e9f, 1.0e9f);
    // The centre is pulled left just enough for the right edge to meet the limit. For width 201
    // and limit 400 it is 400 - 201 + 100 = 299, so the text covers 199 to 400. Writing width / 2
    // separately keeps odd widths exact. The second result tells whether the left edge is still
    // inside the frame.
    const auto fit = [&](const int32_t width) {
        // printCentered puts the text's left edge at centre - width / 2.
        const int32_t centre = std::min(frame.width / 2, limit - width + width / 2);
        return std::make_pair(centre, centre - width / 2 >= frameLeft);
    };
    const auto [titleCentre, titleFits] = fit(titleWidth);
    if (titleFits) {
        place.centreX = titleCentre;
        return place;
    }
    place.mediumFont = true;
    const auto [mediumCentre, mediumFits] = fit(mediumWidth);
    // If even the medium font is too wide, its left edge is pinned to the frame so that the start
    // of the text stays readable; the end may then run past the limit.
    place.centreX = mediumFits ? mediumCentre : frameLeft + mediumWidth / 2;
    return place;
}

// The phase lives on a cycle of length 2, which highlightColour folds into a rise and a fall. At a
// rate of 1.5 a full cycle takes 4/3 of a time unit. From 1.9, a step of 0.2 gives 2.2, which
// wraps to 0.2.
float advancePulse(const float phase, const float realStep) {
    const float next = phase + realStep * 1.5f;
    if (!std::isfinite(next)) {
        return 0.0f;
    }
    return next - 2.0f * std::floor(next / 2.0f);
}

// Phases above 1 are mirrored, so the brightness climbs and then falls without a jump at the wrap.
// At phase 1.5, k is 0.5 and t is 128, giving 140, 95, 95, halfway between the two colours.
uint32_t highlightColour(const float pulsePhase, const float alpha) {
    static const int32_t kDim[3] = {40, 10, 10};
    static const int32_t kBright[3] = {240, 180, 180};
    const float k = pulsePhase > 1.0f ? 2.0f - pulsePhase : pulsePhase;
    const int32_t t = k >= 1.0f ? 256 : toInt(k * 256.0f, 0.0f, 256.0f);
    int32_t c[3];
    for (int32_t i = 0; i < 3; ++i) {
        c[i] = (kDim[i] * (256 - t) + kBright[i] * t) / 256;
    }
    return argb(toInt(alpha, 0.0f, 255.0f), c[0], c[1], c[2]);
}

// The input is on a grid of 512 by 512 units, stretched across the frame's width and the screen's
// height. Both edges are converted from grid units rather than adding a rounded width, so touching
// boxes share an edge. On a 640 by 480 frame without offset, x 38 and w 50 become 47 to 110, and y
// 18 and h 35 become 16 to 49.
SPixelBox highlightBoxPixels(const SFrame& frame, const int32_t x, const int32_t w, const int32_t y, const int32_t h) {
    const float span = (frame.right - frame.offsetX) / 512.0f;
    const float limit = 1.0e9f;
    SPixelBox box;
    box.x = toInt(frame.offsetX + static_cast<float>(x) * span, -limit, limit);
    box.right = toInt(frame.offsetX + static_cast<float>(x + w) * span, -limit, limit);
    box.y = y * frame.height / 512;
    box.bottom = (y + h) * frame.height / 512;
    return box;
}

// Just guns whose place is 1 or 2 get a box. At most one box is added for the mode, so out needs
// room for the whole guns array plus one.
int32_t highlightBoxes(const SWeaponHudInfo& info, const int32_t currentMode, SUnitBox out[17]) {
    int32_t count = 0;
    int32_t heldHeavy = 0;
    const int32_t guns = std::clamp(info.gunCount, 0, static_cast<int32_t>(std::size(info.guns)));
    for (int32_t i = 0; i < guns; ++i) {
        const CGun* const gun = castActor<CGun>(info.guns[i].gun);
        if (gun == nullptr || (info.guns[i].place != 1 && info.guns[i].place != 2)) {
            continue;
        }
        if (gun->carryKind == 1) {
            out[count++] = {38 + 50 * i, 50};
        } else if (gun->carryKind == 0) {
            out[count++] = {238 + 67 * heldHeavy, 67};
            ++heldHeavy;
        }
    }
    if (currentMode == 2) {
        out[count++] = {378, 26};
    } else if (currentMode == 3) {
        out[count++] = {410, 68};
    }
    return count;
}

// The depth is chosen so that the model's length along z covers w / 1.2 pixels. With a screen
// width of 640, w = 64 and a length of 2, depth is 12 and the length projects to 2 * 320 / 12,
// about 53 pixels. The slot's height affects the position alone. On a false result, out must not
// be used.
bool gunPlacement(float w, const float h, const float x, const float y, const float boundsMin[3],
                  const float boundsMax[3], const int32_t screenW, const int32_t screenH, SGunPlacement* const out) {
    if (!(w > 0.0f)) {
        w = 1.0f;
    }
    const float width = static_cast<float>(screenW);
    const float height = static_cast<float>(screenH);
    const float sizeY = boundsMax[1] - boundsMin[1];
    const float sizeZ = boundsMax[2] - boundsMin[2];
    const float centreY = boundsMax[1] - sizeY / 2.0f;
    const float depth = 1.2f * (width / w) * sizeZ / 2.0f;
    // A flat or empty box, or no screen, leaves nothing to fit.
    if (!(depth > 0.0f) || !std::isfinite(depth) || screenW <= 0 || screenH <= 0) {
        return false;
    }
    const float halfW = width / 2.0f;
    const float halfH = height / 2.0f;
    out->depth = depth;
    // halfW / depth converts model units to pixels at that depth, which lets the box's centre,
    // rather than the model's origin, land in the middle of the slot. The result runs from -1 to 1
    // across the screen, with ny pointing up.
    out->nx = (x + w / 2.0f - 2.0f + (sizeZ / 2.0f - std::fabs(boundsMin[2])) * halfW / depth - halfW) / halfW;
    out->ny = (halfH - (y + h / 2.0f - 3.0f + centreY * halfW / depth)) / halfH;
    return std::isfinite(out->nx) && std::isfinite(out->ny);
}

// An S-shaped curve centred on t = 0.25, so most of the movement happens early: it gives about
// 0.002 at 0, exactly 0.5 at 0.25 and 0.998 at 0.5. It never quite equals 0 at the start, which is
// why resting icons bypass it.
float kindEase(const float t) {
    return 0.5f + 0.5f * std::tanh(3.0f * (4.0f * t - 1.0f));
}

}  // namespace hudpanels

using namespace hudpanels;

void COverlay::drawHeroPanel() {
    CMainCharacter* const hero = heroine();
    if (hero == nullptr) {
        return;
    }
    const SFrame frame = currentFrame();
    const SPanelAnchor anchor = panelAnchor(frame);
    const bool ready = hero->canActivateBloodRage();

    if (!hud::gScreenParticlesBuilt) {
        for (screenParticle& particle : hud::gScreenParticles) {
            particle = screenParticle();
        }
        hud::gScreenParticlesBuilt = true;
    }
    // The new state is stored every frame, but the speed just when sparks are placed, because
    // armBurst returns a speed of 0 otherwise and that would freeze the burst.
    const SBurstArming arming = armBurst(ready, hud::rageGlow, hud::burstState);
    hud::burstState = arming.state;
    if (arming.arrangement != 0) {
        placeBurst(hud::gScreenParticles, anchor, frame.s);
        gBurstSpeed = arming.speed;
    }
    // The phases advance just while the sparks may show, so their staggered start is counted from
    // the moment the glow passes 3. Sparks, wings, meters and icons follow in drawing order, later
    // ones on top.
    if (ready && hud::rageGlow > 3.0f) {
        for (screenParticle& particle : hud::gScreenParticles) {
            if (advanceParticle(particle, hud::lastFrameStep, gBurstSpeed)) {
                SHudQuad quad = sparkQuad(particle, frame.s);
                drawQuad(&quad, 1);
            }
        }
    }
    if (ready) {
        SHudQuad wings[2];
        if (wingQuads(hud::rageGlow, frame, wings)) {
            drawQuad(&wings[0], 0);
            drawQuad(&wings[1], 0);
        }
    }

    SHudQuad meter[4];
    meterQuads(hero->bloodlustFraction(), hud::heartShown, frame, meter);
    for (SHudQuad& quad : meter) {
        drawQuad(&quad, 0);
    }
    SHudQuad ornament = ornamentQuad(frame);
    drawQuad(&ornament, 0);
    const bool rageOn = hero->isBloodRageOn();
    if (rageOn) {
        SHudQuad icon = rageIconQuad(frame);
        drawQuad(&icon, 0);
    }

    const bool available[4] = {true, hero->isViewModeAvailable(kViewModeAura),
                               hero->isViewModeAvailable(kViewModeZoom),
                               hero->isViewModeAvailable(kViewModeSlowMotion)};
    SHudQuad diamond[8];
    const int32_t count = viewModeQuads(gGameView.mode, available, rageOn, hud::hudOpacity, frame, diamond);
    for (int32_t i = 0; i < count; ++i) {
        drawQuad(&diamond[i], 0);
    }
}

void COverlay::drawCompass() {
    // Any actor in the first hero slot will do here, not just a main character; the view yaw
    // further down is added just if the actor is a character.
    CBraskActor* const hero = gHeroes[0];
    if (hero == nullptr) {
        return;
    }
    const SFrame frame = currentFrame();
    const SCompassDial dial = compassDial(frame);

    SVertexD3DTL dial9[9];
    dialVertices(dial, CMini3D::next2DDepth(), dial9);
    // Eight triangles, two for each quarter of the dial, all indexing the three by three grid that
    // dialVertices fills. The centre vertex, 4, belongs to every quarter.
    static uint16_t dialIndices[24] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7};
    selectTexture(&hud::gCompassTexture, 0);
    setTextureClamp(1, 1, 0);
    CMini3D::setRenderFlags(0);
    CMini3D::enableAlphaBlend();
    CMini3D::polyList(dial9, 9, dialIndices, 8);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    setTextureClamp(0, 0, 0);

    const CCharacter* const character = castActor<CCharacter>(hero);
    const float yaw = hero->angles.y + (character != nullptr ? character->viewYaw : 0.0f);
    // The phase is advanced before the check for a set and once for all objectives, so the
    // animation keeps running without a set and does not speed up with more targets.
    hud::compassPhase = advanceCompassPhase(hud::compassPhase, gGame->frameStep);
    if (gSet == nullptr) {
        return;
    }
    const int32_t targets = std::clamp(gSet->objectiveActorCount, 0, kMaxObjectiveActors);
    for (int32_t k = 0; k < targets; ++k) {
        const CBraskActor* const actor = gSet->objectiveActors[k];
        if (actor == nullptr) {
            continue;
        }
        const SCompassTarget target = compassTarget(hero->position, yaw, actor->position, hud::compassPhase, frame.s);
        // The colour is set afresh for each objective because compassPass darkens it in place;
        // sharing it would make later markers darker.
        int32_t colour[3] = {40, 180, 230};
        for (int32_t m = 0; m < 8; ++m) {
            SHudQuad quad = compassPass(target, dial, k, m, hud::compassPhase, colour);
            if (quad.w > 0.0f && quad.h > 0.0f) {
                drawQuad(&quad, 1);
            }
        }
    }
}

void COverlay::drawWeaponPanel() {
    setTextColour(10, 0, 0);
    CCharacter* const holder = castActor<CCharacter>(gHeroes[0]);
    SWeaponHudInfo info;
    if (holder != nullptr) {
        holder->getWeaponHudInfo(&info);
    }
    // Closing resets both the timer and the flag, so the next opening starts from 0. The negated
    // test also closes the panel if the time is not a number.
    if (!(hud::weaponPanelTime < kPanelCloseTime)) {
        hud::weaponPanelTime = 0.0f;
        hud::weaponPanelOn = 0;
        return;
    }
    CMainCharacter* const hero = heroine();
    if (hero == nullptr) {
        return;
    }
    const SPanelWeapons weapons = sortPanelWeapons(info);
    const float alpha = weaponPanelOpacity(hud::weaponPanelTime) * 254.0f;
    hud::hudOpacity = 1.0f;
    const SFrame frame = currentFrame();
    const int32_t mode = hero->weaponMode;

    SSlot slots[kPanelSlots];
    slotRects(frame, slots);
    for (int32_t slot = 0; slot < kPanelSlots; ++slot) {
        const SSlot& rect = slots[slot];
        SHudQuad quad = slotQuad(slot, rect, mode, weapons.grenade != nullptr, weapons.special != nullptr, alpha);
        if (quad.w > 0.0f && quad.h > 0.0f) {
            drawQuad(&quad, 0);
        }
        CBraskActor* shown = nullptr;
        int32_t count = 0;
        if (slot < 4) {
            shown = slot < weapons.lightCount ? weapons.light[slot] : nullptr;
        } else if (slot < 6) {
            shown = slot - 4 < weapons.heavyCount ? weapons.heavy[slot - 4] : nullptr;
        } else if (slot == 6) {
            shown = weapons.grenade;
            count = weapons.grenadeCount;
        } else {
            shown = weapons.special;
        }
        CGun* const gun = castActor<CGun>(shown);
        if (gun == nullptr) {
            continue;
        }
        // The grenade slot shows how many thrown weapons are carried, taken from the sorted list;
        // every other slot shows the ammunition of its own gun.
        if (slot != 6) {
            count = gun->ammoCount;
        }
        C3DModel* const model = gun->model.modelPtr != nullptr ? gun->model.getModelPtr() : nullptr;
        drawGunModel(rect.w, rect.h, rect.x, rect.y, model, alpha, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", count);
        drawCountText(text, static_cast<float>(toInt(rect.x + 5.0f, -1.0e9f, 1.0e9f)),
                      static_cast<float>(toInt(rect.y + rect.h / 2.0f, -1.0e9f, 1.0e9f)), alpha / 255.0f);
    }

    // The frames are drawn after all the guns and counts so that their borders lie on top.
    SHudQuad frames[kPanelSlots];
    slotFrameQuads(frame, alpha, frames);
    for (SHudQuad& quad : frames) {
        if (quad.w > 0.0f && quad.h > 0.0f) {
            drawQuad(&quad, 0);
        }
    }

    if (hud::modeBannerTime > 0.0f && gTitleFont != nullptr) {
        char text[kBannerTextSize];
        bannerText(mode, text, sizeof text);
        int32_t shown = 0;
        // A state of -1 marks an objective without an icon. The others are counted because the
        // banner must leave room for their row.
        for (const int32_t state : objectiveState) {
            shown += state != -1 ? 1 : 0;
        }
        CBitFont* const medium = gMediumFont != nullptr ? gMediumFont : gTitleFont;
        const SBannerPlace place =
            bannerPlacement(frame, gTitleFont->getStringWidth(text), medium->getStringWidth(text), shown);
        CMini3D::setAlpha(bannerOpacity(alpha, hud::modeBannerTime));
        (place.mediumFont ? medium : gTitleFont)->printCentered(place.centreX, place.y, 255, 0, text);
        CMini3D::setAlpha(1.0f);
    }

    hud::pulsePhase = advancePulse(hud::pulsePhase, gGame->realFrameStep);
    SUnitBox boxes[17];
    const int32_t count = highlightBoxes(info, mode, boxes);
    for (int32_t i = 0; i < count; ++i) {
        // Copies are passed because drawHighlightBox writes pixel positions back through x and y;
        // reusing them for the next box would convert them twice.
        int32_t x = boxes[i].x;
        int32_t w = boxes[i].w;
        int32_t y = 18;
        int32_t h = 35;
        drawHighlightBox(&x, &w, &y, &h, alpha);
    }
    CMini3D::setAlpha(1.0f);
}

void COverlay::drawHighlightBox(int32_t* const x, int32_t* const w, int32_t* const y, int32_t* const h,
                                const float alpha) {
    const SPixelBox box = highlightBoxPixels(currentFrame(), *x, *w, *y, *h);
    *x = box.x;
    *y = box.y;
    CMini3D::enableAlphaBlend();
    CMini3D::setARGB(highlightColour(hud::pulsePhase, alpha));
    CMini3D::drawRect(box.x, box.y, box.right, box.bottom);
}

void COverlay::drawGunModel(const float w, const float h, const float x, const float y, C3DModel* const model,
                            const float alpha, int32_t) {
    SGunPlacement place;
    // Zero bounds keep both pointers valid when there is no model; the null test below then
    // returns before they are used.
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* const boundsMin = model != nullptr ? model->boundsMin : zero;
    const float* const boundsMax = model != nullptr ? model->boundsMax : zero;
    if (model == nullptr || !gunPlacement(w, h, x, y, boundsMin, boundsMax, screenWidth, screenHeight, &place)) {
        return;
    }
    // In camera space: no eye offset, no turn and none of the camera's projection scales, which
    // the placement already works out in the screen's half sizes.
    CMini3D::pushMatrix();
    SMatrixStackEntry* const entry = CMini3D::getMatrixEntry();
    for (int32_t row = 0; row < 3; ++row) {
        entry->eye[row] = 0.0f;
        for (int32_t column = 0; column < 3; ++column) {
            entry->rotation(row, column) = row == column ? 1.0f : 0.0f;
        }
    }
    CMini3D::updateMatrix();
    // Multiplying nx and ny by the depth cancels the later division by depth: nx = -0.5 at depth
    // 12 gives x = -6, which projects back to -0.5. The quarter turn lays the model's z axis
    // across the screen, matching gunPlacement's use of the z size as the length.
    CMini3D::pushTransformAngles(CVector{0.0f, -kQuarterTurn, 0.0f},
                                 CVector{place.nx * place.depth, place.ny * place.depth, place.depth});

    const int32_t savedRef = CMini3D::getAlphaRef();
    // The quad below has an alpha of just 1 out of 255, so a higher reference could discard it in
    // the alpha test and no depth would be laid. The saved value is put back before the gun itself
    // is drawn.
    CMini3D::setAlphaRef(0);
    CMini3D::setLightConstants(0.0f, 0.0f, 0.0f);
    CMini3D::setAmbientLight(0.0f);
    CMini3D::setAlphaBlend(1);
    CMini3D::setRenderFlags(128);
    CMini3D::setCullMode(kCullNone);
    CMini3D::selectNoTexture();
    // A nearly clear quad across the gun's far side lays depth behind it, so the gun's own faces win.
    const float x0 = boundsMax[0];
    // The margin of 0.1 on each side makes the quad slightly larger than the model's box, so the
    // edges are covered too. Culling is off while it is drawn, so its winding does not matter.
    const float y0 = boundsMin[1] - 0.1f;
    const float y1 = boundsMax[1] + 0.1f;
    const float z0 = boundsMin[2] - 0.1f;
    const float z1 = boundsMax[2] + 0.1f;
    SVertexD3DL quad[4] = {
        {x0, y0, z0, 0, 0x01000000u, 0, 0.0f, 0.0f},
        {x0, y1, z0, 0, 0x01000000u, 0, 0.0f, 0.0f},
        {x0, y1, z1, 0, 0x01000000u, 0, 0.0f, 0.0f},
        {x0, y0, z1, 0, 0x01000000u, 0, 0.0f, 0.0f},
    };
    uint16_t indices[6] = {3, 0, 2, 2, 0, 1};
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::setCullMode(kCullCounterClockwise);
    CMini3D::setAlphaRef(savedRef);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setColor(alpha / 255.0f, 0.0f, 0.0f, 0.0f);
    model->renderWithLod();

    CMini3D::setAlphaBlend(0);
    // Two pops match the two pushes above, one for the camera-free entry and one for the gun's
    // transform. updateMatrix then makes the restored entry take effect for whatever is drawn
    // next.
    CMini3D::popMatrix();
    CMini3D::popMatrix();
    CMini3D::updateMatrix();
}

void COverlay::drawWeaponKindIndicator() {
    CMainCharacter* const hero = heroine();
    if (hero == nullptr) {
        return;
    }
    const SFrame frame = currentFrame();
    const float unit = 0.85f * frame.s;
    const float x0 = 555.0f * frame.s + frame.offsetX;
    const float y0 = 420.0f * frame.s;
    const float icon = 35.0f * unit;

    // Each timer runs one second of sliding, then rests with its flag.
    if (hud::kindChanged != 0 && hud::kindTime >= 1.0f) {
        hud::kindTime = 0.0f;
        hud::kindChanged = 0;
    }
    if (hud::kindSliding != 0 && hud::kindSlideTime >= 1.0f) {
        hud::kindSlideTime = 0.0f;
        hud::kindSliding = 0;
    }
    // A moving icon takes its share from the eased time, rising if the weapon is held and falling
    // if not. A resting one gets exactly 1 or 0, and the loop below depends on those exact values
    // to skip hidden icons and to pick the resting colour.
    const auto shownShare = [](const int32_t has, const int32_t moving, const float time) {
        const float eased = moving != 0 ? kindEase(clampFinite(time, 0.0f, 1.0f)) : 1.0f;
        return has != 0 ? eased : 1.0f - eased;
    };
    const float shares[3] = {shownShare(hud::hasGuns, hud::kindChanged, hud::kindTime),
                             shownShare(hud::hasGrenades, hud::kindSliding, hud::kindSlideTime),
                             shownShare(hud::hasSpecial, hud::kindSliding, hud::kindSlideTime)};
    // Guns (modes 0 and 1 share the column's top icon), grenades, special.
    const float texels[3][4] = {{0.0f, 161.0f, 35.0f, 196.0f}, {220.0f, 215.0f, 249.0f, 253.0f},
                                {70.0f, 161.0f, 104.0f, 196.0f}};
    const int32_t mode = hero->weaponMode;
    const int32_t currentIcon = mode == 0 || mode == 1 ? 0 : (mode == 2 ? 1 : (mode == 3 ? 2 : -1));

    SHudQuad backing = makeQuad(&hud::gWhiteTexture, 0.0f, 1.0f, 20.0f, 159.0f, 256.0f, x0 - 2.0f * unit,
                                y0 - 2.0f * unit, icon + 4.0f * unit, 3.0f * icon + 8.0f * unit, 0.0f,
                                argb(160, hud::gDarkSet[0], hud::gDarkSet[1], hud::gDarkSet[2]));
    drawQuad(&backing, 0);
    for (int32_t i = 0; i < 3; ++i) {
        const float share = clampFinite(shares[i], 0.0f, 1.0f);
        if (share <= 0.0f) {
            continue;
        }
        // The current mode's icon is red even while it slides; another icon is dark while moving
        // and turns grey once its share reaches 1.
        const int32_t* const set = i == currentIcon ? hud::gRedSet : (share >= 1.0f ? hud::gGreySet : hud::gDarkSet);
        // Sliding in from the right edge of the frame.
        const float x = x0 + (1.0f - share) * 40.0f * unit;
        SHudQuad quad = makeQuad(&hud::gFixedTexture, texels[i][0], texels[i][1], texels[i][2], texels[i][3], 256.0f, x,
                                 y0 + static_cast<float>(i) * (icon + 2.0f * unit), icon, icon, 0.0f,
                                 argb(static_cast<int32_t>(254.0f * share), set[0], set[1], set[2]));
        if (quad.w > 0.0f && quad.h > 0.0f) {
            drawQuad(&quad, 0);
        }
    }
    setTextColour(180, 180, 150);
}

void COverlay::screenToView(CVector* const out, const CVector* const point, const float width, const float height) {
    // This undoes the perspective division: the pixel becomes a value from -1 to 1 with y flipped
    // to point up, then is multiplied by the depth in point->z. On a screen 640 wide, x = 480 at
    // depth 10 gives 0.5 and so 5.
    const float halfW = width / 2.0f;
    const float halfH = height / 2.0f;
    // A screen without width or height has no centre to measure from.
    const float nx = halfW != 0.0f ? (point->x - halfW) / halfW : 0.0f;
    const float ny = halfH != 0.0f ? (halfH - point->y) / halfH : 0.0f;
    out->set(nx * point->z, ny * point->z, point->z);
}
