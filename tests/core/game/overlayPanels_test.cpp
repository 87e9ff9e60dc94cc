// The heroine's panel, the compass and the weapon panel: burst arming, the wings' stages, the
// view-mode diamond, compass markers, the weapon slots, banner and highlight boxes, and the dial
// and panel drawn through the null back end.
#include "core/game/overlayPanels.h"

#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestModels.h"
#include "TestFolder.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace hudpanels;

namespace {

// Fed to clocks, phases, places and heights below to pin the result for each. Ordered comparisons
// with it are false, so which branch a function falls into depends on how its tests are written.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The frames of the four screen sizes the display is laid out for.
struct SScreen {
    int32_t width;
    int32_t height;
    SFrame frame;
};
// Each frame holds its scale, left edge, right edge and the screen's size in pixels. The scale is
// the frame's width over 640: on 1280x720 the frame runs from 160 to 1120, so 960 / 640 gives 1.5.
// The 1280x1024 screen has scale 2.0 although its height is more than twice 480, so a layout that
// scaled by height would show up there.
const SScreen kScreens[] = {
    {640, 480, {1.0f, 0.0f, 640.0f, 640, 480}},
    {1024, 768, {1.6f, 0.0f, 1024.0f, 1024, 768}},
    {1280, 720, {1.5f, 160.0f, 1120.0f, 1280, 720}},
    {1280, 1024, {2.0f, 0.0f, 1280.0f, 1280, 1024}},
};
// Scale 1 and left edge 0 make panel units equal to pixels, so the expected numbers in many tests
// can be read straight off the layout. It is initialised after kScreens because the order within
// one source file is top to bottom.
const SFrame kFrame640 = kScreens[0].frame;

// The result is signed so that it compares directly with the tables' int32_t alphas, where -1
// fills the places that have no icon.
int32_t alphaOf(const uint32_t colour) {
    return static_cast<int32_t>(colour >> 24);
}

uint32_t rgbOf(const uint32_t colour) {
    return colour & 0xFFFFFFu;
}

// Actor 0, the player's hero, for the length of a test.
class ActorZero {
public:
    // Declare it after the actor it is given: locals are destroyed in reverse order, so gHeroes[0]
    // is put back before that actor goes away and does not point at a dead object.
    explicit ActorZero(CBraskActor* actor) : saved(gHeroes[0]) { gHeroes[0] = actor; }
    ~ActorZero() { gHeroes[0] = saved; }
    // A copy would write the saved pointer back a second time, perhaps after another test actor
    // had been put in place.
    ActorZero(const ActorZero&) = delete;
    ActorZero& operator=(const ActorZero&) = delete;
    CBraskActor* saved;
};

// The state runs 1 (armed), 2 (first arrangement placed, waiting for the glow), 0 (second placed).
// Losing readiness gives state 1 from the states tried. From state 1 a glow of 0 places the first
// arrangement, while 1.5 is already too late for it and places the second at once. Not-a-number
// takes that late path too.
TEST(HeroPanelTest, BurstArmsThroughBothArrangements) {
    struct SCase {
        bool ready;
        float glow;
        int32_t state;
        SBurstArming expected;
    } cases[] = {
        {false, 0.0f, 0, {1, 0, 0.0f}},  // not ready: re-armed, nothing placed
        {false, 4.0f, 2, {1, 0, 0.0f}},
        {true, 0.0f, 1, {2, 1, 1.7f}},   // just available: the first arrangement
        {true, 0.9f, 2, {2, 0, 0.0f}},   // waits for the glow
        {true, 2.9f, 2, {2, 0, 0.0f}},
        {true, 3.0f, 2, {0, 2, 1.0f}},   // the glow reached 3: the second arrangement
        {true, 1.5f, 1, {0, 2, 1.0f}},   // armed late in the glow: the second at once
        {true, 4.5f, 0, {0, 0, 0.0f}},   // running
        {true, kNaN, 1, {0, 2, 1.0f}},
    };
    for (const SCase& c : cases) {
        const SBurstArming got = armBurst(c.ready, c.glow, c.state);
        EXPECT_EQ(got.state, c.expected.state) << c.ready << " " << c.glow << " " << c.state;
        EXPECT_EQ(got.arrangement, c.expected.arrangement) << c.ready << " " << c.glow << " " << c.state;
        // Where no arrangement is placed, the table's speed of 0 is only a filler, so it is not
        // compared.
        if (c.expected.arrangement != 0) {
            EXPECT_FLOAT_EQ(got.speed, c.expected.speed);
        }
    }
}

// Checks placement, staggered starts, the sheet's frame choice and the loop. The phase counts
// seconds at speed 1, and advanceParticle returns whether the particle is to be drawn after the
// step.
TEST(HeroPanelTest, SparksStartOneTenthApartAndLoopEverySecond) {
    COverlay::screenParticle particles[hud::kScreenParticles];
    const SPanelAnchor anchor = panelAnchor(kFrame640);
    placeBurst(particles, anchor, 1.0f);
    EXPECT_FLOAT_EQ(particles[0].x, anchor.px - 17.0f);
    EXPECT_FLOAT_EQ(particles[0].y, anchor.y0 - 40.0f);
    EXPECT_FLOAT_EQ(particles[9].x, anchor.px + 1.0f);

    // Tenths of a second: particle 9 shows first, each later one a tenth after.
    int32_t firstShown[hud::kScreenParticles];
    // -1 means not yet seen; the test for a negative value below then keeps the first step at
    // which a particle shows, even if it shows again later.
    for (int32_t& frame : firstShown) {
        frame = -1;
    }
    // A thousandth ahead, so that sums of tenths do not fall short of a start.
    for (COverlay::screenParticle& particle : particles) {
        advanceParticle(particle, 0.001f, 1.0f);
    }
    for (int32_t step = 1; step <= 10; ++step) {
        for (int32_t i = 0; i < hud::kScreenParticles; ++i) {
            // advanceParticle has to stand first in the condition: it moves the phase, and with
            // the operands swapped a particle already recorded would stop advancing.
            if (advanceParticle(particles[i], 0.1f, 1.0f) && firstShown[i] < 0) {
                firstShown[i] = step;
            }
        }
    }
    for (int32_t i = 0; i < hud::kScreenParticles; ++i) {
        // Particle 9 shows at step 1 and particle 0 at step 10, so the whole set has started after
        // one second.
        EXPECT_EQ(firstShown[i], 10 - i) << "particle " << i;
    }
    // Sixteen frames a second, four across: phase 0.55 is frame 8.
    COverlay::screenParticle p;
    p.phase = 0.5f;
    // 0.5 + 0.05 is 0.55, and 0.55 * 16 = 8.8 is cut to frame 8. With four frames to a row that is
    // column 0, row 2, so the picture starts one texel into its 64-texel cell: 0 * 64 + 1 across
    // and 2 * 64 + 1 = 129 down.
    ASSERT_TRUE(advanceParticle(p, 0.05f, 1.0f));
    EXPECT_EQ(p.column, 0);
    EXPECT_EQ(p.row, 2);
    const SHudQuad quad = sparkQuad(p, 2.0f);
    EXPECT_FLOAT_EQ(quad.texLeft, 1.0f);
    EXPECT_FLOAT_EQ(quad.texTop, 129.0f);
    EXPECT_FLOAT_EQ(quad.texRight, 64.0f);
    EXPECT_FLOAT_EQ(quad.w, 64.0f);
    EXPECT_EQ(quad.colour, 0xFFC81414u);
    // Past the end it loops; a step not a number leaves the phase alone.
    p.phase = 0.95f;
    EXPECT_TRUE(advanceParticle(p, 0.1f, 1.0f));
    // 0.95 + 0.1 passes the end at 1 and keeps the remainder 0.05 instead of starting from 0. The
    // tolerance absorbs the rounding of the float subtraction.
    EXPECT_NEAR(p.phase, 0.05f, 1e-5f);
    EXPECT_TRUE(advanceParticle(p, kNaN, 1.0f));
    EXPECT_NEAR(p.phase, 0.05f, 1e-5f);
    // A step of seconds leaves it past the sheet: not shown.
    p.phase = 0.5f;
    // 0.5 + 3.0 is 3.5, so taking one loop of 1 off would still leave 2.5, beyond the last frame.
    // Without the refusal the row would be computed from a phase outside the sheet.
    EXPECT_FALSE(advanceParticle(p, 3.0f, 1.0f));
}

// The pose is piecewise in the glow, with joins at 0.5, 2 and 3. The first and last stages are
// linear: at 4.0, halfway from 3 to 5, d is (24 - 2) / 2 = 11. The middle stages are curved: at
// 1.25, halfway through the second, the angle has gone 0.025 of its 0.2 radians, an eighth. The
// joins themselves are among the cases, so a jump between stages would show.
TEST(HeroPanelTest, WingsFollowTheFourStagesOfTheGlow) {
    struct SCase {
        float glow;
        SWingPose pose;
    } cases[] = {
        {0.0f, {0.0f, -10.0f, 1.570796f}},
        {0.25f, {-21.0f, -20.0f, 1.2780970f}},
        {0.5f, {-42.0f, -30.0f, 0.9853981f}},
        {1.25f, {-44.333333f, -28.821488f, 1.0103982f}},
        {2.0f, {-51.333333f, -23.333333f, 1.1853982f}},
        {2.5f, {-27.715729f, -42.5f, 0.9390486f}},
        {3.0f, {24.0f, -65.0f, -0.7853982f}},
        {4.0f, {11.0f, -41.5f, -0.7853982f}},
        {5.0f, {-2.0f, -18.0f, -0.7853982f}},
    };
    for (const SCase& c : cases) {
        const SWingPose got = wingPose(c.glow);
        EXPECT_NEAR(got.d, c.pose.d, 1e-4f) << "glow " << c.glow;
        EXPECT_NEAR(got.dy, c.pose.dy, 1e-4f) << "glow " << c.glow;
        EXPECT_NEAR(got.angle, c.pose.angle, 1e-5f) << "glow " << c.glow;
    }

    SHudQuad wings[2];
    // wingPose does have a pose for a glow of 0, so it is the return value here that tells the
    // caller not to draw.
    EXPECT_FALSE(wingQuads(0.0f, kFrame640, wings)) << "no wings before the glow starts";
    EXPECT_FALSE(wingQuads(kNaN, kFrame640, wings));
    const SFrame wide = kScreens[2].frame;
    // At glow 4 the pose is d 11, dy -41.5. At scale 1.5 the wings sit 16.5 pixels either side of
    // the anchor and 62.25 above it.
    ASSERT_TRUE(wingQuads(4.0f, wide, wings));
    const SPanelAnchor anchor = panelAnchor(wide);
    EXPECT_FLOAT_EQ(wings[0].x, anchor.px - 11.0f * 1.5f);
    EXPECT_FLOAT_EQ(wings[1].x, anchor.px + 11.0f * 1.5f);
    EXPECT_FLOAT_EQ(wings[0].y, anchor.y0 - 41.5f * 1.5f);
    // The two wings are a mirror pair: opposite offsets in x, opposite angles, and texture edges
    // swapped, which is why the second one's left edge is the greater, 253 against 235.
    EXPECT_FLOAT_EQ(wings[0].angle, -wings[1].angle);
    EXPECT_FLOAT_EQ(wings[0].texLeft, 235.0f);
    EXPECT_FLOAT_EQ(wings[1].texLeft, 253.0f) << "the second wing is the first mirrored";
    EXPECT_FLOAT_EQ(wings[0].w, 19.0f * 0.96f * 1.5f);
    EXPECT_EQ(wings[0].colour, 0xFEDCDCDCu);
}

TEST(HeroPanelTest, MeterWindowSlidesWithBloodlustAndPulsesWithTheHeart) {
    struct SCase {
        float bloodlust;
        float heart;
        float u;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0.0f, 81.0f, 0xFE962828u},
        {1.0f, 1.0f, 2.0f, 0xFEAA6496u},
        {0.5f, 0.5f, 41.5f, 0xFEA0465Fu},
        {kNaN, kNaN, 81.0f, 0xFE962828u},
        {3.0f, -1.0f, 2.0f, 0xFE962828u},
    };
    for (const SCase& c : cases) {
        SHudQuad meter[4];
        meterQuads(c.bloodlust, c.heart, kFrame640, meter);
        EXPECT_EQ(meter[0].colour, 0xFF0A0A0Au);
        // The window's left edge is 81 - 79 * bloodlust. Half full gives 81 - 39.5 = 41.5, and the
        // full meter gives 2. The window keeps its width of 79 texels while it slides.
        EXPECT_FLOAT_EQ(meter[2].texLeft, c.u) << c.bloodlust;
        EXPECT_FLOAT_EQ(meter[3].texRight, c.u + 79.0f) << c.bloodlust;
        EXPECT_EQ(meter[2].colour, c.colour) << c.heart;
        EXPECT_EQ(meter[3].colour, c.colour) << c.heart;
    }
}

TEST(HeroPanelTest, ViewModeDiamondDimsUnavailableModesAndKeepsOnlyNormalInDoridOred) {
    struct SCase {
        int32_t mode;
        bool available[4];
        bool rageOn;
        float opacity;
        int32_t count;
        int32_t alphas[4];
        int32_t current;  // icon drawn in (70, 70, 160), -1 none
    } cases[] = {
        {0, {true, true, true, true}, false, 1.0f, 8, {254, 254, 254, 254}, 0},
        {2, {true, false, true, false}, false, 1.0f, 8, {254, 50, 254, 50}, 2},
        {1, {false, false, false, false}, false, 1.0f, 8, {254, 254, 50, 50}, 1},
        {0, {true, true, false, true}, false, 0.5f, 8, {127, 127, 25, 127}, 0},
        {5, {true, false, false, false}, true, 1.0f, 2, {254, -1, -1, -1}, -1},
    };
    for (const SCase& c : cases) {
        SHudQuad quads[8];
        const int32_t count = viewModeQuads(c.mode, c.available, c.rageOn, c.opacity, kFrame640, quads);
        ASSERT_EQ(count, c.count) << "mode " << c.mode;
        // The quads come as all icons first and then all frames, so half the count is both the
        // number of icons and the index of the first frame.
        const int32_t icons = count / 2;
        for (int32_t i = 0; i < icons; ++i) {
            EXPECT_EQ(alphaOf(quads[i].colour), c.alphas[i]) << "mode " << c.mode << " icon " << i;
            // Mode 5 matches none of the four icons, so its case expects the plain grey 120 on the
            // icon that remains.
            EXPECT_EQ(rgbOf(quads[i].colour), i == c.current ? 0x4646A0u : 0x787878u) << "icon " << i;
            EXPECT_EQ(quads[i].texture, &hud::gVisionsTexture);
            EXPECT_EQ(quads[icons + i].texture, &hud::gFixedTexture) << "frames follow the icons";
            EXPECT_EQ(alphaOf(quads[icons + i].colour), static_cast<int32_t>(c.opacity * 254.0f));
        }
    }
    // The slow-motion icon sits a panel unit right of the column its frame is in.
    SHudQuad quads[8];
    const bool all[4] = {true, true, true, true};
    viewModeQuads(0, all, false, 1.0f, kFrame640, quads);
    const SPanelAnchor a = panelAnchor(kFrame640);
    EXPECT_FLOAT_EQ(quads[3].x, a.x0 - 11.3125f * a.p + a.p);
    EXPECT_FLOAT_EQ(quads[3].y, a.y0 + 3.0f * 11.3125f * a.p);
    EXPECT_FLOAT_EQ(quads[7].x, a.x0 - 11.6675f * a.p);
}

// The centre is 110 units left of the frame's right edge but 82 units up from the screen's foot.
// On 1280x720 that gives 1120 - 165 = 955 and 720 - 123 = 597.
TEST(CompassTest, DialSitsInTheBottomRightCornerOfEachScreen) {
    for (const SScreen& screen : kScreens) {
        const SCompassDial dial = compassDial(screen.frame);
        EXPECT_FLOAT_EQ(dial.cx, screen.frame.right - 110.0f * screen.frame.s) << screen.width;
        EXPECT_FLOAT_EQ(dial.cy, static_cast<float>(screen.height) - 82.0f * screen.frame.s) << screen.width;
        EXPECT_FLOAT_EQ(dial.rx, 50.0f * screen.frame.s);
    }
    SVertexD3DTL v[9];
    // The nine vertices form a 3 by 3 grid, row by row, 50 units to each side of the centre (530,
    // 398). The second argument is the depth, and rhw is its reciprocal, 1 / 2.
    dialVertices(compassDial(kFrame640), 2.0f, v);
    EXPECT_FLOAT_EQ(v[0].sx, 480.0f);
    EXPECT_FLOAT_EQ(v[0].sy, 348.0f);
    EXPECT_FLOAT_EQ(v[8].sx, 580.0f);
    EXPECT_FLOAT_EQ(v[8].sy, 448.0f);
    // The texture holds one quarter of the dial. Coordinates run 0, 1, 0 across and down, so the
    // centre vertex is (1, 1), all four corners are (0, 0), and each quarter is a mirror image of
    // its neighbour.
    const float uv[9][2] = {{0, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 0}};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(v[i].u, uv[i][0]) << "vertex " << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << "vertex " << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v[i].rhw, 0.5f);
    }
    // 0.9 + 0.25 is 1.15, which wraps at 1 to 0.15.
    EXPECT_NEAR(advanceCompassPhase(0.9f, 0.25f), 0.15f, 1e-5f);
    // Unlike a spark's phase, which is left alone by such a step, the compass phase restarts at 0.
    EXPECT_FLOAT_EQ(advanceCompassPhase(0.5f, kNaN), 0.0f);
}

// The brightness f is ((250 - distance) / 240) cubed, held to 0 through 1. At 100 units that is
// 0.625 cubed, 0.2441406; at 50 it is 0.8333 cubed, 0.5787037. So it is full within 10 units and
// gone from 250. Height takes no part in the distance: a target 130 below and 5 ahead still has f
// 1. Height sets the arrows, at most eight.
TEST(CompassTest, TargetsAroundTheHeroineGiveDirectionBrightnessAndArrows) {
    const CVector hero = {100.0f, 5.0f, -20.0f};
    struct SCase {
        const char* what;
        float yaw;
        CVector offset;
        float lx;
        float lz;
        float f;
        int32_t arrows;
    } cases[] = {
        {"ahead", 0.0f, {0.0f, 0.0f, 100.0f}, 0.0f, 1.0f, 0.2441406f, 0},
        {"ahead after a turn", 1.0f, {std::sin(1.0f) * 100.0f, 0.0f, std::cos(1.0f) * 100.0f}, 0.0f, 1.0f,
         0.2441406f, 0},
        {"behind", 0.0f, {0.0f, 0.0f, -100.0f}, 0.0f, -1.0f, 0.2441406f, 0},
        {"on her x axis", 0.0f, {50.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.5787037f, 0},
        {"250 away", 0.0f, {250.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0},
        {"far away", 0.0f, {0.0f, 0.0f, 1.0e6f}, 0.0f, 1.0f, 0.0f, 0},
        {"10 away", 0.0f, {0.0f, 0.0f, 10.0f}, 0.0f, 1.0f, 1.0f, 0},
        {"at her position", 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.0f, 0},
        {"40 above", 0.0f, {0.0f, 40.0f, 5.0f}, 0.0f, 1.0f, 1.0f, 2},
        {"130 below", 0.0f, {0.0f, -130.0f, 5.0f}, 0.0f, 1.0f, 1.0f, 8},
        {"a mile above", 0.0f, {0.0f, 1.0e30f, 5.0f}, 0.0f, 1.0f, 1.0f, 8},
        {"height not a number", 0.0f, {0.0f, kNaN, 5.0f}, 0.0f, 1.0f, 1.0f, 0},
        {"place not a number", 0.0f, {kNaN, 0.0f, kNaN}, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const SCase& c : cases) {
        // The direction is a unit vector in the heroine's own axes. At yaw 1 an offset along (sin
        // 1, cos 1) therefore comes out as straight ahead, (0, 1). A target exactly at her
        // position has no direction and gives (0, 0) in place of a division by zero.
        const SCompassTarget t = compassTarget(hero, c.yaw, hero + c.offset, 0.0f, 1.0f);
        EXPECT_NEAR(t.lx, c.lx, 1e-5f) << c.what;
        EXPECT_NEAR(t.lz, c.lz, 1e-5f) << c.what;
        EXPECT_NEAR(t.f, c.f, 1e-5f) << c.what;
        EXPECT_EQ(t.arrows, c.arrows) << c.what;
        EXPECT_NEAR(t.q, t.f, 1e-6f) << c.what << ": at phase 0 q is f";
        EXPECT_EQ(t.alpha, static_cast<int32_t>(t.q * 191.0f)) << c.what;
    }
    // q and the size grow with the phase.
    const SCompassTarget near = compassTarget(hero, 0.0f, hero + CVector{0.0f, 0.0f, 5.0f}, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(near.q, 1.5f);
    EXPECT_FLOAT_EQ(near.size, 0.6f + 0.075f + 0.1125f);
    // q * 191 is 1.5 * 191 = 286.5, cut to 286. It may exceed a byte here because compassPass is
    // where the alpha is held to 255; packing this value straight into a colour would spill into
    // other bits.
    EXPECT_EQ(near.alpha, 286);
}

// A marker is eight passes: the first ones are arrows, as many as the target asks for, and the
// rest are blips. The marker index k and the pass index m choose the rotation and the sheet's
// frame. Passes must run in order, because the colour array is changed as they go.
TEST(CompassTest, PassesDrawArrowsThenBlipsWithAlphaHeldTo64Through255) {
    const SCompassDial dial = compassDial(kFrame640);
    const CVector hero = {0.0f, 0.0f, 0.0f};
    // 40 above, straight ahead and close: two halving arrows pointing up, then six blips.
    const SCompassTarget above = compassTarget(hero, 0.0f, CVector{0.0f, 40.0f, 10.0f}, 0.0f, 1.0f);
    // compassPass halves this array in place at each arrow: (40, 180, 230) becomes (20, 90, 115),
    // then (10, 45, 57). Each marker therefore needs a fresh copy of the starting colour.
    int32_t colour[3] = {40, 180, 230};
    const SHudQuad first = compassPass(above, dial, 0, 0, 0.0f, colour);
    EXPECT_EQ(first.texture, &hud::gArrowTexture);
    EXPECT_EQ(first.colour, 0xDF145A73u) << "the first arrow is (20, 90, 115) at A + 32";
    EXPECT_FLOAT_EQ(first.angle, 0.0f);
    EXPECT_FLOAT_EQ(first.w, 64.0f * 0.66f * 0.35f);
    EXPECT_FLOAT_EQ(first.x + first.w / 2.0f, dial.cx);
    EXPECT_FLOAT_EQ(first.y + first.h / 2.0f, dial.cy - dial.ry) << "ahead is the top of the dial";
    // The quad is dropped on purpose; the call is needed for its second halving of the colour.
    // Without it the blip below would come out as (20, 90, 115) and not (10, 45, 57).
    compassPass(above, dial, 0, 1, 0.0f, colour);
    const SHudQuad blip = compassPass(above, dial, 0, 2, 0.0f, colour);
    EXPECT_EQ(blip.texture, &hud::gDustTexture);
    EXPECT_EQ(blip.colour, 0xEF0A2D39u) << "the blip keeps the arrows' halved colour";
    EXPECT_FLOAT_EQ(blip.angle, 2.0f) << "k + m radians";
    // Frame c = (3k + 8 phase) mod 8 + 6: k 1 at phase 0.5 gives frame 13, column 1, row 3.
    const SHudQuad frame13 = compassPass(above, dial, 1, 3, 0.5f, colour);
    // (3 * 1 + 8 * 0.5) mod 8 + 6 is 7 + 6 = 13, and 13 is three rows of four plus one: 1 * 64
    // across, 3 * 64 = 192 down.
    EXPECT_FLOAT_EQ(frame13.texLeft, 64.0f);
    EXPECT_FLOAT_EQ(frame13.texTop, 192.0f);

    // Below: arrows point down. Far away: the blip is at the least alpha.
    const SCompassTarget below = compassTarget(hero, 0.0f, CVector{0.0f, -130.0f, 10.0f}, 0.0f, 1.0f);
    int32_t belowColour[3] = {40, 180, 230};
    const SHudQuad down = compassPass(below, dial, 0, 7, 0.0f, belowColour);
    EXPECT_EQ(down.texture, &hud::gArrowTexture) << "eight arrows and no blip";
    EXPECT_NEAR(down.angle, 3.14159265f, 1e-6f);
    const SCompassTarget far = compassTarget(hero, 0.0f, CVector{-300.0f, 0.0f, 0.0f}, 0.0f, 1.0f);
    int32_t farColour[3] = {40, 180, 230};
    const SHudQuad faint = compassPass(far, dial, 0, 0, 0.0f, farColour);
    // At 300 units f is 0 and so is the computed alpha. The floor of 64 keeps a distant objective
    // visible on the dial.
    EXPECT_EQ(alphaOf(faint.colour), 64);
    EXPECT_FLOAT_EQ(faint.x + faint.w / 2.0f, dial.cx - dial.rx);
}

// After three seconds the opacity is 1 - (time - 3) / 3, so 4.5 gives 0.5 and 6 gives 0. A time
// that is not a number hides the panel.
TEST(WeaponPanelTest, OpacityHoldsThreeSecondsThenFades) {
    const float cases[][2] = {{0.0f, 1.0f}, {2.99f, 1.0f}, {3.0f, 1.0f}, {4.5f, 0.5f}, {6.0f, 0.0f}, {kNaN, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(weaponPanelOpacity(c[0]), c[1]) << c[0];
    }
}

// Six seconds is where weaponPanelOpacity reaches 0. The draw call itself has to clear the flag
// and rewind the clock; a clock left at 6 would close the panel again as soon as it was next
// opened.
TEST(WeaponPanelTest, ClosesItselfAtSixSeconds) {
    const float savedTime = hud::weaponPanelTime;
    hud::weaponPanelOn = 1;
    hud::weaponPanelTime = 6.0f;
    gOverlay->drawWeaponPanel();
    EXPECT_EQ(hud::weaponPanelOn, 0);
    EXPECT_EQ(hud::weaponPanelTime, 0.0f);
    hud::weaponPanelTime = savedTime;
}

class WeaponPanelGunsTest : public ::testing::Test {
protected:
    // Hands out the next gun from the fixture's array. The pointers stay valid for the whole test.
    // There is no bounds check, so a test may ask for twenty guns at most.
    CGun* gun(const int32_t carryKind, const int32_t ammo) {
        CGun* const g = &guns[used++];
        g->carryKind = carryKind;
        g->ammoCount = ammo;
        return g;
    }
    CGun guns[20];
    int32_t used = 0;
};

// Carry kind 1 goes to the light slots and kind 0 to the heavy ones, each in list order, with null
// entries skipped. The second value of an entry is nonzero for a gun in hand, which decides
// whether highlightBoxes gives it a box.
TEST_F(WeaponPanelGunsTest, SortsGunsIntoLightAndHeavyAndHoldsCountsToTheLists) {
    SWeaponHudInfo info;
    info.gunCount = 5;
    info.guns[0] = {gun(1, 12), 1};
    info.guns[1] = {gun(0, 30), 0};
    info.guns[2] = {gun(1, 6), 2};
    info.guns[3] = {nullptr, 0};
    info.guns[4] = {gun(0, 8), 1};
    info.thrownCount = 2;
    info.thrown[0] = {gun(2, 1), 0};
    info.thrown[1] = {gun(2, 1), 0};
    info.heavyCount = 1;
    info.heavy[0] = {gun(3, 4), 0};
    const SPanelWeapons w = sortPanelWeapons(info);
    ASSERT_EQ(w.lightCount, 2);
    EXPECT_EQ(w.light[0], info.guns[0].gun);
    EXPECT_EQ(w.light[1], info.guns[2].gun);
    ASSERT_EQ(w.heavyCount, 2);
    EXPECT_EQ(w.heavy[0], info.guns[1].gun);
    EXPECT_EQ(w.heavy[1], info.guns[4].gun);
    EXPECT_EQ(w.grenade, info.thrown[0].gun);
    EXPECT_EQ(w.grenadeCount, 2);
    EXPECT_EQ(w.special, info.heavy[0].gun);

    // Held guns get boxes: a mode-1 gun by its place in the list, mode-0 guns one after another.
    SUnitBox boxes[17];
    // Entries 0 and 2 are held light guns and take x = 38 + 50 * index, so 38 and 138. Entry 1 is
    // not held, so entry 4 becomes the first heavy box, at 238, although it is the second heavy
    // gun in the list.
    ASSERT_EQ(highlightBoxes(info, 1, boxes), 3);
    EXPECT_EQ(boxes[0].x, 38);
    EXPECT_EQ(boxes[1].x, 138) << "index 2 of the list";
    EXPECT_EQ(boxes[1].w, 50);
    EXPECT_EQ(boxes[2].x, 238);
    EXPECT_EQ(boxes[2].w, 67);
    // Modes 2 and 3 add one more box after those of the held guns: the grenades' at 378 or the
    // special weapon's at 410.
    ASSERT_EQ(highlightBoxes(info, 2, boxes), 4);
    EXPECT_EQ(boxes[3].x, 378);
    EXPECT_EQ(boxes[3].w, 26);
    ASSERT_EQ(highlightBoxes(info, 3, boxes), 4);
    EXPECT_EQ(boxes[3].x, 410);
    EXPECT_EQ(highlightBoxes(SWeaponHudInfo(), 0, boxes), 0) << "no weapons, no boxes";

    // Counts a script could corrupt stay within the lists.
    SWeaponHudInfo bad = info;
    bad.gunCount = 99;
    bad.thrownCount = 7;
    bad.heavyCount = 3;
    for (SWeaponHudEntry& entry : bad.guns) {
        if (entry.gun == nullptr) {
            entry = {gun(1, 1), 1};
        }
        // Seven guns are handed out above, which leaves thirteen to fill the empty entries with.
        // Stopping at twenty keeps gun() inside its array.
        if (used >= 20) {
            break;
        }
    }
    const SPanelWeapons held = sortPanelWeapons(bad);
    // The upper bounds are what matters here: a count taken as given would read and write beyond
    // the fixed lists, and beyond the seventeen boxes declared above.
    EXPECT_LE(held.lightCount + held.heavyCount, 15);
    EXPECT_EQ(held.grenadeCount, 2);
    EXPECT_LE(highlightBoxes(bad, 3, boxes), 16);
    bad.gunCount = -4;
    EXPECT_EQ(sortPanelWeapons(bad).lightCount, 0);
}

// Slots 0 to 3 are light and 79 units apart, slots 4 and 5 heavy and 107 apart, then come the
// grenade slot 6 and the special slot 7. Units are multiplied by 0.79 and the frame's scale. Slot
// 6 starts at 48.79 + (316 + 214 + 8) * 0.79 = 473.81.
TEST(WeaponPanelTest, SlotsLineUpWithTheirBoxesAndTakeTheModesColours) {
    SSlot slots[kPanelSlots];
    slotRects(kFrame640, slots);
    const float q = 0.79f;
    EXPECT_FLOAT_EQ(slots[0].x, 48.0f + q);
    EXPECT_FLOAT_EQ(slots[0].y, 50.0f - 40.0f * q);
    EXPECT_FLOAT_EQ(slots[0].w, 77.0f * q);
    EXPECT_FLOAT_EQ(slots[4].x, 48.0f + q + 4.0f * 79.0f * q);
    EXPECT_FLOAT_EQ(slots[6].x, 48.0f + q + (4.0f * 79.0f + 2.0f * 107.0f + 8.0f) * q);
    EXPECT_FLOAT_EQ(slots[6].w, 40.0f * q);
    EXPECT_FLOAT_EQ(slots[7].x, slots[6].x + 52.0f * q);
    // The grenade and special boxes (512 units across the frame) fall on their slots.
    EXPECT_NEAR(378.0f * 640.0f / 512.0f, slots[6].x, 2.0f);
    EXPECT_NEAR(410.0f * 640.0f / 512.0f, slots[7].x, 3.0f);
    SSlot wide[kPanelSlots];
    slotRects(kScreens[2].frame, wide);
    // The scale applies to the 48 and to the 0.79, while the frame's left edge is added unscaled:
    // 72 + 160 + 1.185 = 233.185.
    EXPECT_FLOAT_EQ(wide[0].x, 48.0f * 1.5f + 160.0f + q * 1.5f);

    struct SCase {
        int32_t mode;
        int32_t slot;
        bool grenade;
        bool special;
        int32_t gradient;
        uint32_t colour;  // the colour, or the left colour of a gradient
        uint32_t right;
    } cases[] = {
        {1, 0, false, false, 1, 0xFE962828u, 0xFEA64848u},  // red at the far left, towards white
        {1, 5, false, false, 1, 0xFEEAD3D3u, 0xFEFFFFFFu},
        {0, 0, false, false, 1, 0xFEFFFFFFu, 0xFEEFDFDFu},  // white at the far left, towards red
        {0, 5, false, false, 1, 0xFEAB5454u, 0xFE962828u},
        {2, 0, true, false, 0, 0x7FC8C8C8u, 0},            // grenades: gun slots grey at half
        {2, 6, true, false, 0, 0xFE962828u, 0},
        {2, 6, false, false, 0, 0x7FC8C8C8u, 0},
        {3, 7, false, true, 0, 0xFE962828u, 0},
        {0, 7, false, true, 0, 0x7FC8C8C8u, 0},
        {9, 2, false, false, 0, 0x7FC8C8C8u, 0},            // an unknown mode tints nothing
    };
    for (const SCase& c : cases) {
        // In modes 0 and 1 the gun slots share one run of colour between (150, 40, 40) and white,
        // reversed between the two modes. The other slots are red when their mode is current and
        // the weapon is there. Anything else is grey 200 at half alpha, 254 / 2 = 127.
        const SHudQuad quad = slotQuad(c.slot, slots[c.slot], c.mode, c.grenade, c.special, 254.0f);
        EXPECT_EQ(quad.gradient, c.gradient) << "mode " << c.mode << " slot " << c.slot;
        // A gradient quad carries its tint in the left and right colours, so the plain colour
        // field is compared only for flat quads.
        const uint32_t colour = c.gradient != 0 ? quad.leftColour : quad.colour;
        EXPECT_EQ(colour, c.colour) << std::hex << "mode " << c.mode << " slot " << c.slot << " got " << colour;
        if (c.gradient != 0) {
            EXPECT_EQ(quad.rightColour, c.right) << std::hex << "mode " << c.mode << " slot " << c.slot;
        }
    }
    EXPECT_FLOAT_EQ(slotQuad(6, slots[6], 0, false, false, 254.0f).texLeft, 220.0f);

    SHudQuad frames[kPanelSlots];
    slotFrameQuads(kFrame640, 127.0f, frames);
    EXPECT_FLOAT_EQ(frames[0].x, 46.0f + 21.0f * q);
    // The frames are turned a quarter turn to the left of upright, so their x is offset to suit
    // the turned picture and does not match the slot's x of 48.79.
    EXPECT_FLOAT_EQ(frames[0].angle, -1.570796f);
    EXPECT_FLOAT_EQ(frames[6].x, 46.0f + (4.0f * 79.0f + 2.0f * 107.0f + 10.0f) * q);
    EXPECT_FLOAT_EQ(frames[7].x, frames[6].x + 50.0f * q);
    EXPECT_EQ(frames[7].colour, 0x7FFFFFFFu);
}

TEST(WeaponPanelTest, BannerNamesTheModeWithinItsBufferForTwoSeconds) {
    const struct {
        int32_t mode;
        const char* text;
    } cases[] = {
        {0, "Weapon Mode: Heaviest Guns"}, {1, "Weapon Mode: Lightest Guns"}, {2, "Weapon Mode: Grenades"},
        {3, "Weapon Mode: Special"},       {4, "Weapon Mode: ???"},           {-1, "Weapon Mode: ???"},
    };
    for (const auto& c : cases) {
        char text[kBannerTextSize];
        bannerText(c.mode, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char small[10];
    // Filling the buffer first means a terminator can come only from the call itself. Ten bytes
    // leave room for nine characters and the zero.
    std::memset(small, 'x', sizeof small);
    bannerText(0, small, sizeof small);
    EXPECT_STREQ(small, "Weapon Mo") << "cut to the buffer";

    EXPECT_FLOAT_EQ(bannerOpacity(254.0f, 2.0f), 254.0f / 255.0f);
    // With half a second left the alpha is 254 * 0.5 = 127. At exactly one second, in the next
    // check, nothing is taken off yet. The result is a fraction of 255, not of 254, so even a full
    // banner stays just under 1.
    EXPECT_FLOAT_EQ(bannerOpacity(254.0f, 0.5f), 127.0f / 255.0f) << "fades in its last second";
    EXPECT_FLOAT_EQ(bannerOpacity(127.0f, 1.0f), 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(bannerOpacity(kNaN, 1.0f), 0.0f);
}

// The banner stands centred at the panel's foot unless it would reach the shown objective icons:
// then it ends left of them, in the medium font when the title font has no room there.
TEST(WeaponPanelTest, TheBannerKeepsClearOfTheShownObjectiveIcons) {
    const struct {
        SFrame frame;
        int32_t titleWidth;
        int32_t mediumWidth;
        int32_t icons;
        bool medium;
        bool centred;
    } cases[] = {
        {kScreens[0].frame, 481, 264, 0, false, true},   // no icons: where the panel puts it
        {kScreens[0].frame, 200, 110, 1, false, true},   // short enough to stay centred
        {kScreens[0].frame, 481, 264, 1, false, false},  // moved left of the one icon
        {kScreens[0].frame, 481, 264, 5, true, false},   // no room for the title font
        {kScreens[0].frame, 481, 264, 3, false, false},
        {kScreens[1].frame, 481, 264, 5, false, false},
        {kScreens[2].frame, 481, 264, 5, false, false},  // wide screen: the frame sits in the middle
        {kScreens[3].frame, 481, 264, 2, false, true},
    };
    // At 640x480 the title text, 481 wide, spans 80 to 561 when centred. One icon puts the row's
    // edge at 555.8, less a gap of 4, so the banner moves left but still fits. Five icons put it
    // at 422.5, where 481 pixels cannot fit, and the medium font's 264 is used.
    for (const auto& c : cases) {
        const SBannerPlace place = bannerPlacement(c.frame, c.titleWidth, c.mediumWidth, c.icons);
        const std::string which = std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height) + " with " +
                                  std::to_string(c.icons) + " icons";
        EXPECT_EQ(place.mediumFont, c.medium) << which;
        EXPECT_EQ(place.centreX == c.frame.width / 2, c.centred) << which;
        // The height is divided in whole numbers before the scale is applied: 1024 / 96 is 10,
        // giving 110 at scale 2.
        EXPECT_EQ(place.y, static_cast<int32_t>(static_cast<float>(c.frame.height / 96) + 50.0f * c.frame.s)) << which;
        const int32_t width = place.mediumFont ? c.mediumWidth : c.titleWidth;
        // Half the width is cut to a whole number, so an odd width of 481 reaches 240 left of the
        // centre and 241 right of it. The right edge is therefore taken as left + width and not as
        // centre + half.
        const int32_t left = place.centreX - width / 2;
        EXPECT_GE(static_cast<float>(left), c.frame.offsetX) << which << ": inside the frame";
        if (c.icons > 0) {
            EXPECT_LE(static_cast<float>(left + width), objectiveRowLeft(c.frame, c.icons) - 4.0f * c.frame.s)
                << which << ": left of the icons";
        }
    }
    // The row's left edge: the icons and their frames run right to left from 590 units.
    EXPECT_FLOAT_EQ(objectiveRowLeft(kFrame640, 0), 640.0f);
    EXPECT_NEAR(objectiveRowLeft(kFrame640, 1), 590.0f - 0.9f - 37.0f * 0.9f, 1e-3f);
    EXPECT_NEAR(objectiveRowLeft(kFrame640, 5), 590.0f - 5.0f * (35.0f * 0.9f + 2.0f), 1e-3f);
}

TEST(WeaponPanelTest, HighlightPulsesDimBrightDimAndBoxesBecomePixels) {
    // The pulse runs at one and a half phases a second: 1.0 + 0.5 * 1.5 is 1.75, and 1.9 + 0.15
    // wraps at 2 to 0.05.
    EXPECT_NEAR(advancePulse(1.0f, 0.5f), 1.75f, 1e-6f);
    EXPECT_NEAR(advancePulse(1.9f, 0.1f), 0.05f, 1e-5f) << "wraps at 2";
    EXPECT_FLOAT_EQ(advancePulse(1.0f, kNaN), 0.0f);
    const struct {
        float phase;
        uint32_t colour;
    } pulses[] = {
        {0.0f, 0xFE280A0Au}, {1.0f, 0xFEF0B4B4u}, {0.5f, 0xFE8C5F5Fu}, {1.5f, 0xFE8C5F5Fu},
        {2.0f, 0xFE280A0Au}, {-1.0f, 0xFE280A0Au}, {kNaN, 0xFE280A0Au},
    };
    for (const auto& p : pulses) {
        // The colour climbs from (40, 10, 10) at phase 0 to (240, 180, 180) at 1 and returns by 2,
        // so 0.5 and 1.5 both give the midpoint (140, 95, 95). Phases outside that range, and
        // not-a-number, give the dim end.
        EXPECT_EQ(highlightColour(p.phase, 254.0f), p.colour) << std::hex << p.phase;
    }

    // A mode-1 gun at list index 2: 138..188 of 512 across the frame, 18..53 of 512 down the screen.
    const struct {
        int32_t screen;
        SPixelBox box;
    } cases[] = {
        {0, {172, 16, 235, 49}},
        {1, {276, 27, 376, 79}},
        {2, {160 + 258, 25, 160 + 352, 74}},
        {3, {345, 36, 470, 106}},
    };
    for (const auto& c : cases) {
        // Across, 512 units span the frame and its left edge is added; down, they span the full
        // screen height. On 1280x720, 138 * 960 / 512 = 258.75 is cut to 258 before 160 is added,
        // and 53 * 720 / 512 = 74.5 is cut to 74.
        const SPixelBox got = highlightBoxPixels(kScreens[c.screen].frame, 138, 50, 18, 35);
        EXPECT_EQ(got.x, c.box.x) << kScreens[c.screen].width;
        EXPECT_EQ(got.y, c.box.y) << kScreens[c.screen].width;
        EXPECT_EQ(got.right, c.box.right) << kScreens[c.screen].width;
        EXPECT_EQ(got.bottom, c.box.bottom) << kScreens[c.screen].width;
    }
}

TEST(WeaponPanelTest, ScreenToViewMapsTheScreenOntoTheViewPlane) {
    const struct {
        CVector point;
        float width;
        float height;
        CVector view;
    } cases[] = {
        {{320.0f, 240.0f, 5.0f}, 640.0f, 480.0f, {0.0f, 0.0f, 5.0f}},
        {{640.0f, 0.0f, 2.0f}, 640.0f, 480.0f, {2.0f, 2.0f, 2.0f}},
        {{0.0f, 480.0f, 3.0f}, 640.0f, 480.0f, {-3.0f, -3.0f, 3.0f}},
        {{480.0f, 360.0f, 4.0f}, 640.0f, 480.0f, {2.0f, -2.0f, 4.0f}},
        {{10.0f, 10.0f, 4.0f}, 0.0f, 0.0f, {0.0f, 0.0f, 4.0f}},
    };
    for (const auto& c : cases) {
        // Starting from 9 in each component shows up one that the call fails to write, above all
        // in the case with a zero screen size, where x and y are expected to be 0 and z passes
        // through.
        CVector out = {9.0f, 9.0f, 9.0f};
        // The screen maps to -1 through 1 with y turned upwards, then is multiplied by the depth.
        // For (480, 360) at depth 4: x is (1.5 - 1) * 4 = 2 and y is (1 - 1.5) * 4 = -2.
        COverlay::screenToView(&out, &c.point, c.width, c.height);
        EXPECT_FLOAT_EQ(out.x, c.view.x);
        EXPECT_FLOAT_EQ(out.y, c.view.y);
        EXPECT_FLOAT_EQ(out.z, c.view.z);
    }
}

// The box's z extent is the gun's length. The depth is chosen so that this length spans the slot's
// width: a narrower slot pushes the model farther away. The x and y results are in the same -1
// through 1 range that screenToView works from.
TEST(WeaponPanelTest, GunModelIsFittedAcrossItsSlotAndRefusesFlatBoxes) {
    const float boxMin[3] = {-0.1f, -0.2f, -0.5f};
    const float boxMax[3] = {0.1f, 0.4f, 1.5f};
    SGunPlacement place = {};
    ASSERT_TRUE(gunPlacement(64.0f, 32.0f, 100.0f, 20.0f, boxMin, boxMax, 640, 480, &place));
    // D = 1.2 (640 / 64) 2 / 2 = 12; centreY 0.1.
    EXPECT_FLOAT_EQ(place.depth, 12.0f);
    EXPECT_NEAR(place.nx, (100.0f + 32.0f - 2.0f + (1.0f - 0.5f) * 320.0f / 12.0f - 320.0f) / 320.0f, 1e-5f);
    EXPECT_NEAR(place.ny, (240.0f - (20.0f + 16.0f - 3.0f + 0.1f * 320.0f / 12.0f)) / 240.0f, 1e-5f);
    // With the width taken as 1 the depth is 1.2 * 640 * 2 / 2 = 768, a very distant gun, and
    // there is no division by zero.
    ASSERT_TRUE(gunPlacement(0.0f, 32.0f, 100.0f, 20.0f, boxMin, boxMax, 640, 480, &place));
    EXPECT_FLOAT_EQ(place.depth, 1.2f * 640.0f) << "a width of 0 is taken as 1";

    const float flat[3] = {0.1f, 0.4f, -0.5f};
    // Largest and smallest z are both -0.5 here, so the length, and with it the depth, would be 0,
    // and the offsets are divided by the depth. The swapped corners below give a negative length
    // and are refused as well.
    EXPECT_FALSE(gunPlacement(64.0f, 32.0f, 100.0f, 20.0f, boxMin, flat, 640, 480, &place));
    EXPECT_FALSE(gunPlacement(64.0f, 32.0f, 100.0f, 20.0f, boxMax, boxMin, 640, 480, &place)) << "empty box";
    EXPECT_FALSE(gunPlacement(64.0f, 32.0f, 100.0f, 20.0f, boxMin, boxMax, 0, 480, &place));
    EXPECT_FALSE(gunPlacement(64.0f, 32.0f, 100.0f, 20.0f, boxMin, boxMax, 640, 0, &place));
}

// Drawn through the null back end: the dial's list and the panel's quads.
class PanelDrawTest : public ::testing::Test {
protected:
    // Opens the null screen, puts the panel textures where they will be looked for, and sets the
    // display globals to the same frame as kFrame640, so that drawn vertices can be compared with
    // the layout functions.
    void SetUp() override {
        ASSERT_TRUE(screen.open(640, 480));
        for (const STextureRef* texture :
             {&hud::gFixedTexture, &hud::gVisionsTexture, &hud::gDustTexture, &hud::gCompassTexture, &hud::gArrowTexture}) {
            writeArtPicture(texture->name);
        }
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
        hud::scaleX = hud::scaleY = 1.0f;
        hud::frameOffsetX = 0.0f;
        hud::frameRight = 640.0f;
        // These four globals drive the animations and outlive a test, so they are kept and put
        // back in TearDown. The initialiser follows the order of the struct's fields.
        saved = {hud::rageGlow, hud::lastFrameStep, hud::burstState, hud::compassPhase};
        // Comes last so that calls recorded while the screen was being opened are not counted as
        // the panels' own.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        hud::rageGlow = saved.glow;
        hud::lastFrameStep = saved.step;
        hud::burstState = saved.burst;
        hud::compassPhase = saved.phase;
        screen.close();
    }
    // The additive lists among those drawn.
    static int32_t additiveLists() {
        int32_t count = 0;
        // Replays the recorded calls in order. A list counts when the latest source blend set
        // before it was other than 0, and one drawn before any blend was set counts as ordinary.
        bool additive = false;
        for (const std::string& call : vyxnull::calls()) {
            if (call.rfind("setSrcBlend", 0) == 0) {
                additive = call != "setSrcBlend 0";
            } else if (call.rfind("polyList", 0) == 0 && additive) {
                ++count;
            }
        }
        return count;
    }

    TestFolder folder;
    // Has to be declared after folder: it takes its path at construction, and on the way out it is
    // destroyed first, while the folder still exists.
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    struct {
        float glow;
        float step;
        int32_t burst;
        float phase;
    } saved = {};
};

TEST_F(PanelDrawTest, HeroPanelDrawsSparksAndWingsOnlyWhileDoridOredIsReady) {
    CMainCharacter hero;
    ActorZero zero(&hero);
    // A full meter is what makes canActivateBloodRage true, and the sparks and wings depend on
    // that readiness as well as on the glow.
    hero.bloodlustMeter = kMaxBloodlust;
    ASSERT_TRUE(hero.canActivateBloodRage());
    hud::rageGlow = 4.0f;
    hud::burstState = 1;
    // A second's step: every spark of the new arrangement is past its delay.
    hud::lastFrameStep = 1.0f;
    // State 1 with a glow of 4 places the second arrangement at once and leaves state 0. The
    // one-second step then carries its ten sparks into view within this same call.
    gOverlay->drawHeroPanel();
    // Ten sparks, two wings, two backings and two fills, the ornament, four icons and four frames.
    EXPECT_EQ(vyxnull::lists().size(), 25u);
    EXPECT_EQ(additiveLists(), 10) << "the sparks alone are additive";
    EXPECT_EQ(vyxnull::lists()[0].vertex<SVertexD3DTL>(0).color, 0xFFC81414u);
    EXPECT_EQ(vyxnull::lists()[10].vertex<SVertexD3DTL>(0).color, 0xFEDCDCDCu) << "then the wings";
    EXPECT_EQ(hud::burstState, 0);

    vyxnull::clearCalls();
    // An empty meter ends the readiness. The test gives rageGlow no new value, so it is the
    // readiness that removes the twelve spark and wing lists, from 25 down to 13.
    hero.bloodlustMeter = 0.0f;
    gOverlay->drawHeroPanel();
    EXPECT_EQ(vyxnull::lists().size(), 13u) << "meter, ornament and diamond";
    EXPECT_EQ(additiveLists(), 0);
    EXPECT_EQ(hud::burstState, 1) << "re-armed for the next time";
}

TEST_F(PanelDrawTest, CompassDrawsAMarkerOfEightPassesPerObjectiveActor) {
    TestPlatform hero;
    hero.position = {10.0f, 0.0f, 10.0f};
    ActorZero zero(&hero);
    TestPlatform ahead;
    ahead.position = {10.0f, 40.0f, 15.0f};
    TestPlatform far;
    far.position = {-500.0f, 0.0f, 10.0f};
    const int32_t savedCount = gSet->objectiveActorCount;
    // Emptying the count first leaves just this test's two actors for the compass to draw,
    // whatever was registered before.
    gSet->objectiveActorCount = 0;
    ASSERT_TRUE(gSet->addObjectiveActor(&ahead, nullptr, 0));
    ASSERT_TRUE(gSet->addObjectiveActor(&far, nullptr, 0));
    hud::compassPhase = 0.0f;
    gOverlay->drawCompass();
    // Both actors are locals, so they are taken out before the checks: a failing ASSERT returns at
    // once and would leave the set holding pointers to destroyed actors.
    gSet->removeObjectiveActor(&ahead);
    gSet->removeObjectiveActor(&far);
    gSet->objectiveActorCount = savedCount;

    ASSERT_EQ(vyxnull::lists().size(), 17u) << "the dial, then eight passes for each of the two";
    EXPECT_EQ(additiveLists(), 16);
    const SCompassDial dial = compassDial(kFrame640);
    // The first target's arrows sit at the top of the dial, the second's blips at its left.
    const SVertexD3DTL a0 = vyxnull::lists()[1].vertex<SVertexD3DTL>(0);
    const SVertexD3DTL a3 = vyxnull::lists()[1].vertex<SVertexD3DTL>(3);
    // Vertices 0 and 3 are opposite corners, so their mean is the quad's centre whatever its
    // rotation. Adding 0.5 undoes the half-pixel shift in the drawn vertices.
    EXPECT_NEAR((a0.sx + a3.sx) / 2.0f + 0.5f, dial.cx, 1e-3f);
    EXPECT_NEAR((a0.sy + a3.sy) / 2.0f + 0.5f, dial.cy - dial.ry, 1e-3f);
    const SVertexD3DTL b0 = vyxnull::lists()[9].vertex<SVertexD3DTL>(0);
    // List 0 is the dial and lists 1 to 8 the first target's passes, so list 9 opens the second
    // target. It is 510 units away, beyond the 250 at which brightness ends.
    EXPECT_EQ(b0.color >> 24, 64u) << "a far target's blip at the least alpha";
}

// A mission's actor list starts with whatever it placed first (in the training, a way point; the
// heroine is added after): the panels are the player's heroine's all the same.
TEST_F(PanelDrawTest, PanelsAreHeroZerosWhateverActorLeadsTheMission) {
    TestPlatform first;
    // Linked before the heroine is constructed, so a panel that took its actor from the mission
    // list and not from gHeroes[0] would pick this one.
    first.linkToMissionList(&gMission.actorList);
    CMainCharacter hero;
    hero.position = {100.0f, 0.0f, 0.0f};
    ActorZero zero(&hero);
    TestPlatform ahead;
    ahead.position = {100.0f, 0.0f, 20.0f};
    const int32_t savedCount = gSet->objectiveActorCount;
    gSet->objectiveActorCount = 0;
    ASSERT_TRUE(gSet->addObjectiveActor(&ahead, nullptr, 0));
    const float savedPulse = hud::pulsePhase;
    // Time 0 gives full opacity and keeps the panel from closing itself in place of drawing.
    hud::weaponPanelTime = 0.0f;

    gOverlay->drawHeroPanel();
    EXPECT_EQ(vyxnull::lists().size(), 13u) << "her meter, ornament and diamond";
    vyxnull::clearCalls();
    gOverlay->drawWeaponPanel();
    EXPECT_GE(vyxnull::lists().size(), 16u) << "her weapon panel's slots and frames";
    // Drawing the weapon panel advances the pulse, so the saved phase is put back for later tests.
    hud::pulsePhase = savedPulse;
    vyxnull::clearCalls();
    hud::compassPhase = 0.0f;
    gOverlay->drawCompass();
    gSet->removeObjectiveActor(&ahead);
    gSet->objectiveActorCount = savedCount;
    // Taken off the mission's list before the ASSERT that follows, which may return early and
    // leave the list linked to a dead local.
    first.unlinkFromMissionList();

    ASSERT_EQ(vyxnull::lists().size(), 9u) << "the dial and eight passes";
    const SCompassDial dial = compassDial(kFrame640);
    const SVertexD3DTL b0 = vyxnull::lists()[1].vertex<SVertexD3DTL>(0);
    const SVertexD3DTL b3 = vyxnull::lists()[1].vertex<SVertexD3DTL>(3);
    // The target is 20 units ahead of the heroine at (100, 0, 0). Measured from the actor that
    // leads the list, it would lie in another direction and miss the top of the dial.
    EXPECT_NEAR((b0.sx + b3.sx) / 2.0f + 0.5f, dial.cx, 1e-3f) << "straight ahead of her: the top of the dial";
    EXPECT_NEAR((b0.sy + b3.sy) / 2.0f + 0.5f, dial.cy - dial.ry, 1e-3f);
}

TEST_F(PanelDrawTest, CompassDrawsItsDialAsEightTrianglesWithClampedTexture) {
    COverlay overlay;
    overlay.drawCompass();
    EXPECT_TRUE(vyxnull::lists().empty()) << "no heroine, no compass";

    TestPlatform hero;
    ActorZero zero(&hero);
    overlay.drawCompass();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& dial = vyxnull::lists()[0];
    EXPECT_EQ(dial.count, 9);
    EXPECT_EQ(dial.triangles, 8);
    // Each grid cell with top left corner i is split into (i, i + 1, i + 4) and (i, i + 4, i + 3).
    // All eight triangles therefore wind the same way, and changing the order of one would turn it
    // over.
    const uint16_t expected[24] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7};
    ASSERT_EQ(dial.indices.size(), 24u);
    for (int32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(dial.indices[i], expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(dial.vertex<SVertexD3DTL>(4).sx, 530.0f);
    EXPECT_FLOAT_EQ(dial.vertex<SVertexD3DTL>(4).sy, 398.0f);
    EXPECT_EQ(vyxnull::renderState().textureClamp[0], 0) << "clamping is off again after the dial";
    // The final state shows clamping off, which would also hold if it had not been turned on, so
    // the recorded calls are searched for the switch. Clamping matters because the coordinates
    // meet the texture's edges, where repeating would blend in the opposite side.
    bool clamped = false;
    for (const std::string& call : vyxnull::calls()) {
        clamped = clamped || call.rfind("setTextureClamp 1 1 0", 0) == 0;
    }
    EXPECT_TRUE(clamped) << "the dial is drawn with clamping on";
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

TEST_F(PanelDrawTest, GunModelSitsBehindANearlyClearQuadInCameraSpace) {
    addColourTexture("white", 0xFFFFFFFFu);
    modelwriter::SModelDesc desc;
    desc.parts.push_back({"body", 1, modelwriter::boxMesh(1.0f, "white")});
    folder.write("models/panelgun.smb", modelwriter::smbBinary(desc));
    C3DModel model;
    model.load("panelgun");
    // Taken before drawing, to show that each matrix pushed for the model is popped again; a
    // leftover one would displace whatever is drawn next.
    const int32_t depth = CMini3D::matrixDepth;

    gOverlay->drawGunModel(60.0f, 30.0f, 100.0f, 20.0f, &model, 127.0f, 0);
    ASSERT_GE(vyxnull::lists().size(), 2u) << "the box quad, then the model";
    const vyxnull::SListCall& box = vyxnull::lists()[0];
    EXPECT_EQ(box.name, "polyListD3DL");
    EXPECT_EQ(box.count, 4);
    EXPECT_EQ(box.triangles, 2);
    for (int32_t i = 0; i < 4; ++i) {
        const SVertexD3DL v = box.vertex<SVertexD3DL>(i);
        EXPECT_EQ(v.color, 0x01000000u);
        EXPECT_FLOAT_EQ(v.x, model.boundsMax[0]) << "in the plane of the box's largest x";
        // The quad lies in the model's own space, so it is compared with the loaded bounds. In z
        // it reaches 0.1 beyond the bounds, a margin around the gun.
        EXPECT_FLOAT_EQ(std::fabs(v.z), std::fabs(model.boundsMax[2]) + 0.1f);
    }
    EXPECT_EQ(CMini3D::matrixDepth, depth) << "both matrices popped";
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);

    // No model, or a flat one: nothing at all.
    vyxnull::clearCalls();
    gOverlay->drawGunModel(60.0f, 30.0f, 100.0f, 20.0f, nullptr, 127.0f, 0);
    // Making both z bounds equal gives the zero length that gunPlacement refuses. It spoils the
    // model, so it has to follow the checks that use its real bounds.
    model.boundsMax[2] = model.boundsMin[2];
    gOverlay->drawGunModel(60.0f, 30.0f, 100.0f, 20.0f, &model, 127.0f, 0);
    EXPECT_TRUE(vyxnull::lists().empty());
    EXPECT_EQ(CMini3D::matrixDepth, depth);
}

TEST_F(PanelDrawTest, EmptyWeaponPanelShowsEightSlotsTheirFramesAndTheModesBox) {
    CMainCharacter hero;
    hero.weaponMode = 2;
    ActorZero zero(&hero);
    const float savedPulse = hud::pulsePhase;
    hud::weaponPanelOn = 1;
    // 4.5 seconds gives opacity 0.5, so the frames' alpha is 254 * 0.5 = 127, and the grey slots
    // at half of that come to 63, 0x3F.
    hud::weaponPanelTime = 4.5f;
    // No time left on the banner, so no text adds to the list count checked below.
    hud::modeBannerTime = 0.0f;
    hud::pulsePhase = 0.0f;
    gOverlay->drawWeaponPanel();
    // The globals go back before the first ASSERT, so a failure there cannot leave the panel
    // switched on for later tests.
    hud::weaponPanelOn = 0;
    hud::weaponPanelTime = 0.0f;
    hud::pulsePhase = savedPulse;

    // Eight slots, eight frames, then the grenade mode's box as four one-pixel rectangles.
    ASSERT_EQ(vyxnull::lists().size(), 20u);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(vyxnull::lists()[i].vertex<SVertexD3DTL>(0).color, 0x3FC8C8C8u)
            << "slot " << i << ": grey at half of the half-faded panel";
    }
    EXPECT_EQ(vyxnull::lists()[8].vertex<SVertexD3DTL>(0).color, 0x7FFFFFFFu) << "frames at the panel's alpha";
    const SVertexD3DTL top = vyxnull::lists()[16].vertex<SVertexD3DTL>(0);
    // The grenade box starts at 378 of 512 units, 472.5 pixels, cut to 472. Its right edge is (378
    // + 26) * 1.25 = 505, where the fourth rectangle stands. The box appears although she carries
    // no grenades.
    EXPECT_FLOAT_EQ(top.sx, 472.0f);
    EXPECT_FLOAT_EQ(top.sy, 16.0f);
    const SVertexD3DTL right = vyxnull::lists()[19].vertex<SVertexD3DTL>(0);
    EXPECT_FLOAT_EQ(right.sx, 505.0f);
    EXPECT_EQ(top.color >> 24, 127u);
    // The panel fades through this shared opacity, so it must be back at 1 or the rest of the
    // display would be drawn faded.
    EXPECT_EQ(hud::hudOpacity, 1.0f);
}

TEST_F(PanelDrawTest, WeaponKindIndicatorDrawsItsColumnAndLeavesTheTextColour) {
    gOverlay->drawWeaponKindIndicator();
    EXPECT_TRUE(vyxnull::lists().empty()) << "only for the heroine";
    CMainCharacter hero;
    hero.weaponMode = 0;
    ActorZero zero(&hero);
    // Guns alone are marked as present, with no change or slide under way, so the column holds one
    // icon at rest and the list count is fixed.
    hud::hasGuns = 1;
    hud::kindChanged = 0;
    hud::hasGrenades = 0;
    hud::hasSpecial = 0;
    hud::kindSliding = 0;
    gOverlay->drawWeaponKindIndicator();
    hud::hasGuns = 0;
    ASSERT_EQ(vyxnull::lists().size(), 2u) << "the backing and the guns' icon";
    EXPECT_EQ(vyxnull::lists()[1].vertex<SVertexD3DTL>(0).color, 0xFE962828u) << "the current mode's icon in red";
    EXPECT_EQ(gOverlay->textRed, 180);
    EXPECT_EQ(gOverlay->textGreen, 180);
    EXPECT_EQ(gOverlay->textBlue, 150);
    // The easing runs ahead of time at the start: a quarter of the way in, half the distance is
    // covered. It ends close to 1, within a thousandth.
    EXPECT_FLOAT_EQ(kindEase(0.25f), 0.5f);
    EXPECT_NEAR(kindEase(1.0f), 1.0f, 1e-3f);
}

}  // namespace
