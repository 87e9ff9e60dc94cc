// Drawing the heads-up display: the screen frame, quads, health bars, icons and objectives.
#include "core/game/overlay.h"

#include "EventMission.h"
#include "HudPictures.h"
#include "MenuPageStates.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "TestFonts.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws the heads-up display into the null renderer and checks the vertices, colours and render
// state that come out. The fixture opens a 640 x 480 screen, computes the scaled frame and resets
// the global overlay; a test then sets the display's or an actor's fields and draws one quad, one
// bar or the whole display. Recorded lists are turned into quads whose order shows which piece is
// which. Expected positions include a half-pixel shift up and left, and the scale, row position
// and rage values are globals that have to be set before a draw.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kBlendBit = 0x020;
constexpr int32_t kDepthBits = 0x0C0;

// A character type apart from the heroine's, which lets the tests reach the bar's other face.
const SActorType kBossType = unregisteredTypeRecord("CQueen", &CCharacter::actorType);

class Boss : public CCharacter {
public:
    const SActorType* getActorType() const override { return &kBossType; }
};

// One drawn quad as the back end got it: corner 0 (top-left before rotation) and corner 3, the
// colour of corner 0 and 1, texture coordinates of corners 0 and 3, and the list's flags.
struct SDrawnQuad {
    float x0;
    float y0;
    float x3;
    float y3;
    uint32_t left;
    uint32_t right;
    float u0;
    float v0;
    float u3;
    float v3;
    int32_t flags;
    float z;
    float rhw;
};

std::vector<SDrawnQuad> drawnQuads() {
    std::vector<SDrawnQuad> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Passes over lists that are not one quad, such as a batch holding several glyphs.
        if (list.count != 4) {
            continue;
        }
        const auto v0 = list.vertex<SVertexD3DTL>(0);
        const auto v1 = list.vertex<SVertexD3DTL>(1);
        const auto v3 = list.vertex<SVertexD3DTL>(3);
        // Rectangles of the 3D layer list their corners clockwise: 0 top-left, 2 bottom-right.
        const bool rectangle = list.indices.size() == 6 && list.indices[0] == 0;
        // The 2D quads number their corners in rows, so corner 3 is the bottom right, while the
        // clockwise rectangles have it at corner 2. The first index tells the two apart: 2 for a
        // 2D quad, 0 for a rectangle. Corner 1 is the top right in both, so the right colour needs
        // no such choice.
        const auto far = rectangle ? list.vertex<SVertexD3DTL>(2) : v3;
        out.push_back({v0.sx, v0.sy, far.sx, far.sy, v0.color, v1.color, v0.u, v0.v, far.u, far.v, list.flags, v0.z,
                       v0.rhw});
    }
    return out;
}

// Saves the game, heroes and fonts, and rebuilds the display's globals so that a test begins from
// a known frame with no bars and the objective row at rest.
class OverlayDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedGame = *gGame;
        savedHero = gHeroes[0];
        savedHeroes = gNumHeroes;
        savedDebugFont = gDebugFont;
        savedMediumFont = gMediumFont;
        // The display is reset below with no hero present, so bar 0 stays free for a test that
        // adds a boss.
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        // Kept in an optional so that its saved state spans exactly the time from set-up to
        // tear-down.
        hudState.emplace();
        // The face's frame follows the rage fade, which an earlier mission may have left up.
        hud::rageFade = 0.0f;
        hud::rageGlow = 0.0f;
        writeHudPictures();
        ASSERT_TRUE(screen.open(640, 480));
        // The display's frame for this screen, not the one an earlier test left.
        hud::computeScreenFrame();
        folder.write("data/known.fnt", knownDescriptor());
        folder.write("art/known.tif", blockPage());
        font.load("known.fnt");
        gDebugFont = &font;
        gMediumFont = &font;
        display.resetForMission();
        // The row slides back one unit a draw, so a position left by another test would shift the
        // icons.
        hud::objectiveRowY = hud::kObjectiveRowTop;
        hud::weaponPanelOn = 0;
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // Cleared before the reset, so the display does not take up the fixture's own heroine
        // again just before she is destroyed.
        gHeroes[0] = nullptr;
        display.resetForMission();
        gDebugFont = savedDebugFont;
        gMediumFont = savedMediumFont;
        screen.close();
        // The frame depends on the screen size, so it is computed again once the screen is closed.
        hud::computeScreenFrame();
        restoreLayerDefaults();
        hudState.reset();
        gHeroes[0] = savedHero;
        gNumHeroes = savedHeroes;
        *gGame = savedGame;
    }
    // The heroine has to be in the hero table before the reset, since the reset is what gives her
    // bar 0; the tests that use her add no bar themselves.
    void makeHeroine() {
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
        display.resetForMission();
    }
    // Changes only the size globals and the frame computed from them; the null screen itself stays
    // open as it was.
    void setScreen(const int32_t width, const int32_t height) {
        screenWidth = width;
        screenHeight = height;
        hud::computeScreenFrame();
    }

    TestFolder folder;
    // Declared after the folder because it needs the folder's path. Members are destroyed in
    // reverse, so the current directory is given up before the folder goes.
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CBitFont font;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    int32_t savedHeroes = 0;
    CBitFont* savedDebugFont = nullptr;
    CBitFont* savedMediumFont = nullptr;
    std::optional<menupages::CHudDrawState> hudState;
    TestHeroine heroine;
    COverlay& display = *gOverlay;
};

TEST_F(OverlayDrawTest, TheScreenFrameIsA640By480FrameScaledAndCentred) {
    // The scale is the smaller of width / 640 and height / 480, and the offset is half the width
    // left over. For 1280 x 720 that is 1.5 and (1280 - 960) / 2 = 160. A size of zero must give a
    // scale of 0, with the whole width left over: 640 x 0 has an offset of 320.
    const struct {
        int32_t width;
        int32_t height;
        float scale;
        float offset;
    } cases[] = {
        {640, 480, 1.0f, 0.0f},    {1024, 768, 1.6f, 0.0f}, {1280, 720, 1.5f, 160.0f},
        {1280, 1024, 2.0f, 0.0f},  {800, 480, 1.0f, 80.0f}, {0, 0, 0.0f, 0.0f},
        {0, 480, 0.0f, 0.0f},      {640, 0, 0.0f, 320.0f},
    };
    for (const auto& c : cases) {
        setScreen(c.width, c.height);
        EXPECT_FLOAT_EQ(hud::scaleX, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(hud::scaleY, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(hud::frameOffsetX, c.offset) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(hud::frameRight, static_cast<float>(c.width) - c.offset) << c.width << " x " << c.height;
    }
}

TEST_F(OverlayDrawTest, AQuadHasItsCornersTexelsColoursAndBlending) {
    SHudQuad quad;
    quad.texture = &hud::gFixedTexture;
    quad.textureSize = 256.0f;
    // The left texel lies to the right of the right one, so the picture is mirrored; dividing by
    // the texture size turns 128 into 0.5 and 64 into 0.25.
    quad.texLeft = 128.0f;
    quad.texTop = 64.0f;
    quad.texRight = 0.0f;
    quad.texBottom = 256.0f;
    quad.x = 10.0f;
    quad.y = 20.0f;
    quad.w = 40.0f;
    quad.h = 30.0f;
    quad.colour = 0xFF102030u;
    display.drawQuad(&quad, 0);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // Two triangles share the edge between corners 1 and 2.
    EXPECT_EQ(list.indices, (std::vector<uint16_t>{2, 0, 1, 2, 1, 3}));
    // Corners are moved half a pixel up and left, which lines texels up with pixels for
    // pre-transformed Direct3D 9 style vertices: 10 becomes 9.5 and 10 + 40 becomes 49.5.
    const float corners[4][2] = {{9.5f, 19.5f}, {49.5f, 19.5f}, {9.5f, 49.5f}, {49.5f, 49.5f}};
    const float texels[4][2] = {{0.5f, 0.25f}, {0.0f, 0.25f}, {0.5f, 1.0f}, {0.0f, 1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        const auto v = list.vertex<SVertexD3DTL>(i);
        EXPECT_FLOAT_EQ(v.sx, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v.sy, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(v.u, texels[i][0]) << i;
        EXPECT_FLOAT_EQ(v.v, texels[i][1]) << i;
        EXPECT_EQ(v.color, 0xFF102030u) << i;
        EXPECT_EQ(v.specular, 0u) << i;
        EXPECT_EQ(v.z, quad.depth) << "the 2D depth is stored in the record";
        EXPECT_FLOAT_EQ(v.rhw, 1.0f / quad.depth);
    }
    EXPECT_EQ(list.flags & kBlendBit, 0) << "opaque colour: no blending";
    EXPECT_EQ(list.flags & kDepthBits, 0) << "render flags 0 while the quad draws";
    // The quad sets its own render flags while drawing and has to hand the defaults back, or
    // whatever is drawn next would inherit them.
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);

    struct SCase {
        uint32_t colour;
        int32_t gradient;
        uint32_t leftColour;
        uint32_t rightColour;
        int32_t additive;
        uint32_t left;
        uint32_t right;
        bool blended;
    };
    // Blending follows the alpha of the plain colour, not the gradient's: half-transparent
    // gradient ends over an opaque colour stay unblended. A gradient whose left colour is 0 falls
    // back to the plain colour, and gradient colours are ignored while the switch is off. Additive
    // drawing blends even an opaque quad.
    const SCase cases[] = {
        {0xFEFFFFFFu, 0, 0, 0, 0, 0xFEFFFFFFu, 0xFEFFFFFFu, true},
        {0xFFFFFFFFu, 1, 0x80FF0000u, 0x800000FFu, 0, 0x80FF0000u, 0x800000FFu, false},
        {0xFFFFFFFFu, 1, 0, 0x800000FFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {0xFFFFFFFFu, 0, 0x80FF0000u, 0x800000FFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {0xFFFFFFFFu, 0, 0, 0, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, true},
    };
    for (const SCase& c : cases) {
        vyxnull::clearCalls();
        quad.colour = c.colour;
        quad.gradient = c.gradient;
        quad.leftColour = c.leftColour;
        quad.rightColour = c.rightColour;
        display.drawQuad(&quad, c.additive);
        const std::vector<SDrawnQuad> drawn = drawnQuads();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].left, c.left) << std::hex << c.colour;
        EXPECT_EQ(drawn[0].right, c.right) << std::hex << c.colour;
        EXPECT_EQ((drawn[0].flags & kBlendBit) != 0, c.blended) << std::hex << c.colour;
        std::string blends;
        for (const std::string& call : vyxnull::calls()) {
            // Keeps the calls that set a blend factor. The semicolon added after each one makes
            // the search below match the value 1 alone and not a longer number that starts with
            // it.
            if (call.rfind("set", 0) == 0 && call.find("Blend ") != std::string::npos) {
                blends += call + ";";
            }
        }
        EXPECT_EQ(blends.find("setDestBlend 1;") != std::string::npos, c.additive != 0) << blends;
        EXPECT_EQ(CMini3D::destBlend, 0) << "blends back to 0 after the quad";
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    }
}

TEST_F(OverlayDrawTest, ARotatedQuadTurnsAboutItsCentreAndAnEmptyOneIsNotDrawn) {
    SHudQuad quad;
    quad.texture = &hud::gFixedTexture;
    quad.x = 0.0f;
    quad.y = 0.0f;
    quad.w = 20.0f;
    quad.h = 10.0f;
    quad.angle = static_cast<float>(M_PI / 2.0);
    display.drawQuad(&quad, 0);
    // Corner 0 is still the corner that was top left before the turn. The centre is (9.5, 4.5)
    // after the half-pixel shift, and the corner's offset (-10, -5) turns to (5, -10), so it lands
    // at (14.5, -5.5).
    const auto top = vyxnull::lists().at(0).vertex<SVertexD3DTL>(0);
    EXPECT_NEAR(top.sx, 9.5f + 5.0f, 1e-4f) << "(-w/2, -h/2) turns to (h/2, -w/2)";
    EXPECT_NEAR(top.sy, 4.5f - 10.0f, 1e-4f);

    vyxnull::clearCalls();
    // NaN compares false with everything, so a check for sizes of zero or less would let it
    // through; a size has to prove itself positive to be drawn.
    const float sizes[][2] = {{0.0f, 10.0f}, {10.0f, 0.0f}, {-1.0f, 10.0f}, {10.0f, -1.0f}, {kNaN, 10.0f}, {10.0f, kNaN}};
    for (const auto& size : sizes) {
        quad.w = size[0];
        quad.h = size[1];
        display.drawQuad(&quad, 0);
    }
    display.drawQuad(nullptr, 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

// The bar's pieces at 640 x 480 (s = 1, b = 0.4) for bar 0 at stack 0: centre (80, 405).
TEST_F(OverlayDrawTest, AHealthBarDrawsItsPiecesInOrderByHealth) {
    makeHeroine();
    // With a maximum of 100 the hit points in the table read as percentages.
    heroine.maxHitPoints = 100.0f;
    struct SCase {
        float hitPoints;
        float flash;
        size_t quads;
        uint32_t overlay;
        uint32_t fill;  // 0: no fill quad
        float fillTop;
    };
    // The pieces are face, overlay, backing, fill and frame, with a flash after the overlay and no
    // fill at zero health or below. The overlay's alpha climbs steeply as health falls: 0 when
    // full, 3 at half, 254 when empty. The fill's red goes from 0 to 180 by half health. Its top
    // fits 1 + 159 x the missing share, times 0.4: at half health 1 + 79.5 = 80.5, so 32.2 pixels
    // below the bar's top.
    const SCase cases[] = {
        {100.0f, 0.0f, 5, 0x00FFFFFFu, 0xFE00B40Au, 405.0f - 32.0f + 0.4f},
        {50.0f, 0.0f, 5, 0x03FFFFFFu, 0xFEB4B40Au, 405.0f - 32.0f + 80.5f * 0.4f},
        {0.0f, 0.0f, 4, 0xFEFFFFFFu, 0, 0.0f},
        {-30.0f, 0.0f, 4, 0xFEFFFFFFu, 0, 0.0f},
        {100.0f, 0.2f, 6, 0x00FFFFFFu, 0xFE00B40Au, 405.0f - 32.0f + 0.4f},
    };
    for (const SCase& c : cases) {
        heroine.hitPoints = c.hitPoints;
        display.barFlash[0] = c.flash;
        vyxnull::clearCalls();
        hud::computeScreenFrame();
        display.drawHealthBar(0, 0.0f);
        const std::vector<SDrawnQuad> drawn = drawnQuads();
        ASSERT_EQ(drawn.size(), c.quads) << c.hitPoints;
        size_t at = 0;
        // Face: 130 b + 1 = 53 wide, from cx - 26.5 + 6.
        EXPECT_FLOAT_EQ(drawn[at].x0, 80.0f - 26.5f + 6.0f - 0.5f);
        EXPECT_FLOAT_EQ(drawn[at].y0, 405.0f - 31.6f - 1.0f - 0.5f);
        // A frame of the sheet is 32 texels wide, and its left edge is set in by one texel.
        EXPECT_FLOAT_EQ(drawn[at].u0, 1.0f / 128.0f) << "the first frame of the face sheet";
        EXPECT_FLOAT_EQ(drawn[at].u3, 32.0f / 128.0f);
        EXPECT_EQ(drawn[at].left, 0xFEFFFFFFu);
        ++at;
        EXPECT_EQ(drawn[at].left, c.overlay) << c.hitPoints;
        // Its left texel, 110, is larger than its right one, 18, which flips the picture.
        EXPECT_FLOAT_EQ(drawn[at].u0, 110.0f / 256.0f) << "the overlay is mirrored";
        EXPECT_FLOAT_EQ(drawn[at].u3, 18.0f / 256.0f);
        ++at;
        // The flash shifts the later pieces by one, which is why the checks walk with a running
        // index.
        if (c.flash > 0.0f) {
            // min(0.2 x 2 x 255, 180) = 102, x 254 / 254.
            EXPECT_EQ(drawn[at].left, 0x66C81414u);
            EXPECT_NE(drawn[at].flags & kBlendBit, 0);
            ++at;
        }
        EXPECT_EQ(drawn[at].left, 0xFE0A0A0Au) << "backing";
        EXPECT_FLOAT_EQ(drawn[at].x0, 80.0f - 28.6f - 1.0f - 0.5f);
        ++at;
        if (c.fill != 0) {
            EXPECT_EQ(drawn[at].left, c.fill) << c.hitPoints;
            EXPECT_NEAR(drawn[at].y0, c.fillTop - 0.5f, 1e-3f) << c.hitPoints;
            // Only the top edge moves with health; the bottom stays at 437 - 0.5, so the bar
            // drains downward.
            EXPECT_NEAR(drawn[at].y3, 405.0f - 32.0f + 160.0f * 0.4f - 0.5f, 1e-3f) << "the fill ends at the bottom";
            ++at;
        }
        EXPECT_EQ(drawn[at].left, 0xFEFFFFFFu) << "frame";
        // The frame is 161 x 0.4 = 64.4 wide, half of it on either side of the centre at x 80.
        EXPECT_FLOAT_EQ(drawn[at].x0, 80.0f - 32.2f - 0.5f);
        EXPECT_FLOAT_EQ(drawn[at].x3, 80.0f + 32.2f - 0.5f);
    }
}

// The Dorid Ored icon sits at a fixed place with an unscaled height; the face sheet's frame follows
// the transformation.
TEST_F(OverlayDrawTest, TheDoridOredIconAndTheFaceFrameFollowTheHeroinesState) {
    makeHeroine();
    struct SCase {
        int32_t width;
        int32_t height;
        float meter;
        float rageFade;
        bool icon;
        float texLeft;
        float texTop;
    };
    // The face frame fits the fade times 7, cut to a whole number, with four frames of 32 texels
    // to a row. A fade of 0.2 gives 1.4, so frame 1 at texel 33; 0.5 gives frame 3 at 97; 1.0
    // gives frame 7, the last of the second row, whose top is 65. The icon shows in the rows where
    // the meter is at its maximum, whatever the fade.
    const SCase cases[] = {
        {640, 480, 0.0f, 0.0f, false, 1.0f, 1.0f},      {640, 480, kMaxBloodlust, 0.0f, true, 1.0f, 1.0f},
        {1280, 720, kMaxBloodlust, 0.5f, true, 97.0f, 1.0f}, {1024, 768, 0.0f, 1.0f, false, 97.0f, 65.0f},
        {1280, 1024, kMaxBloodlust, 0.2f, true, 33.0f, 1.0f},
    };
    for (const SCase& c : cases) {
        setScreen(c.width, c.height);
        heroine.bloodlustMeter = c.meter;
        hud::rageFade = c.rageFade;
        vyxnull::clearCalls();
        display.drawHealthBar(0, 0.0f);
        const std::vector<SDrawnQuad> drawn = drawnQuads();
        ASSERT_EQ(drawn.size(), c.icon ? 6u : 5u) << c.width;
        EXPECT_FLOAT_EQ(drawn[0].u0 * 128.0f, c.texLeft) << c.width << " fade " << c.rageFade;
        EXPECT_FLOAT_EQ(drawn[0].v0 * 128.0f, c.texTop) << c.width << " fade " << c.rageFade;
        if (c.icon) {
            const float s = hud::scaleX;
            // The icon comes after the face and the overlay, so it is the third quad.
            const SDrawnQuad& icon = drawn[2];
            EXPECT_FLOAT_EQ(icon.x0, 79.0f * s + hud::frameOffsetX - 0.5f) << c.width;
            // The offset below 380 grows with the cube of the scale: at 1.5 the top is 570 + 3.375
            // - 0.5 = 572.875. The width there is 29.7, while the height stays 18.
            EXPECT_FLOAT_EQ(icon.y0, 380.0f * s + s * s * s - 0.5f) << c.width;
            EXPECT_FLOAT_EQ(icon.y3 - icon.y0, 18.0f) << "the icon's height is not scaled";
            EXPECT_NEAR(icon.x3 - icon.x0, 19.8f * s, 1e-4f) << c.width;
            EXPECT_EQ(icon.left, 0xC7FFFFFFu) << "alpha 254 x 200 / 255 = 199";
        }
    }
    hud::rageFade = 0.0f;
}

TEST_F(OverlayDrawTest, HealthWithoutAPositiveMaximumOrANumberIsFullOrEmpty) {
    Boss boss;
    // No hero is present, so the boss takes bar 0.
    display.addHealthBar(&boss, 0);
    struct SCase {
        float hitPoints;
        float maximum;
        bool filled;
        uint32_t overlay;
    };
    // The hit points decide first: zero or NaN counts as empty whatever the maximum is. With
    // positive hit points, a maximum that is zero, negative or NaN counts as full, and a huge
    // ratio is held at full, so neither a division by zero nor a NaN reaches the bar's height.
    const SCase cases[] = {
        {50.0f, 0.0f, true, 0x00FFFFFFu}, {0.0f, 0.0f, false, 0xFEFFFFFFu},   {50.0f, -5.0f, true, 0x00FFFFFFu},
        {kNaN, 100.0f, false, 0xFEFFFFFFu}, {50.0f, kNaN, true, 0x00FFFFFFu}, {1.0e30f, 1.0f, true, 0x00FFFFFFu},
    };
    for (const SCase& c : cases) {
        boss.hitPoints = c.hitPoints;
        boss.maxHitPoints = c.maximum;
        vyxnull::clearCalls();
        display.drawHealthBar(0, 0.0f);
        const std::vector<SDrawnQuad> drawn = drawnQuads();
        ASSERT_EQ(drawn.size(), c.filled ? 5u : 4u) << c.hitPoints << " / " << c.maximum;
        EXPECT_EQ(drawn[1].left, c.overlay) << c.hitPoints << " / " << c.maximum;
        // The heroine's sheet would end this frame at 32 / 128 = 0.25.
        EXPECT_FLOAT_EQ(drawn[0].u3, 1.0f) << "another face: its whole 64-texel picture";
    }
}

TEST_F(OverlayDrawTest, BarsStackUpwardByTheirFadeAndAnAlmostFadedBarIsSkipped) {
    Boss first;
    Boss second;
    Boss third;
    display.addHealthBar(&first, 0);
    display.addHealthBar(&second, 0);
    display.addHealthBar(&third, 0);
    // 0.004 x 254 is just above 1, so the bar's alpha is cut to 1 and nothing of it is drawn.
    display.barFade[1] = 0.004f;
    display.draw();
    std::vector<float> frameTops;
    for (const SDrawnQuad& q : drawnQuads()) {
        // The frame piece is recognised by its left texel. Dividing by 256 is exact in floating
        // point, so the equality holds.
        if (q.u0 == 105.0f / 256.0f) {
            frameTops.push_back(q.y0);
        }
    }
    ASSERT_EQ(frameTops.size(), 2u) << "alpha 1 is not drawn";
    EXPECT_FLOAT_EQ(frameTops[0], 405.0f - 34.2f - 0.5f);
    // The third bar is raised by the sum of the fades below it, 1 + 0.004 slots of 80 units, or
    // 80.32. A fading bar therefore lets the ones above sink gradually instead of dropping at
    // once.
    EXPECT_NEAR(frameTops[1], 405.0f - 80.0f * 1.004f - 34.2f - 0.5f, 1e-3f) << "but keeps its share of a slot";
}

TEST_F(OverlayDrawTest, ObjectivesRunRightToLeftAndTheRowFollowsTheWeaponPanel) {
    // State 0 is shown and state 1 is done. The entries between them have neither, so they draw
    // nothing and leave no gap: entry 3 takes the second place from the right.
    display.objectiveState[1] = 0;
    display.objectiveState[3] = 1;
    display.draw();
    std::vector<SDrawnQuad> icons;
    for (const SDrawnQuad& q : drawnQuads()) {
        if (q.left == 0xFE787878u || q.left == 0xFE962828u) {
            icons.push_back(q);
        }
    }
    ASSERT_EQ(icons.size(), 2u);
    // An icon takes 35 x 0.9 + 2 = 33.5 units, so the left edges are at 556 and 522.5 after the
    // half-pixel shift.
    const float os = 0.9f;
    EXPECT_FLOAT_EQ(icons[0].x0, 590.0f - (35.0f * os + 2.0f) - 0.5f) << "icon 1 first, at about 556";
    EXPECT_FLOAT_EQ(icons[0].u0, 33.0f / 128.0f);
    EXPECT_EQ(icons[0].left, 0xFE787878u) << "shown: grey";
    EXPECT_FLOAT_EQ(icons[1].x0, 590.0f - 2.0f * (35.0f * os + 2.0f) - 0.5f);
    EXPECT_FLOAT_EQ(icons[1].u0, 33.0f / 128.0f);
    // The sheet has two icons to a row, so entry 3 is column 1 of row 1 and starts at 1 + 32 = 33
    // in both directions.
    EXPECT_FLOAT_EQ(icons[1].v0, 33.0f / 128.0f);
    EXPECT_EQ(icons[1].left, 0xFE962828u) << "done: red";
    EXPECT_FLOAT_EQ(icons[0].y0, 35.0f - 0.5f);
    EXPECT_EQ(hud::objectiveShown, 0) << "cleared at the end of the draw";

    // With the panel on, the row jumps from 35 to 60 in a single draw; only the way back is
    // gradual.
    hud::weaponPanelOn = 1;
    display.draw();
    EXPECT_EQ(hud::objectiveRowY, 60.0f);
    hud::weaponPanelOn = 0;
    display.draw();
    EXPECT_EQ(hud::objectiveRowY, 59.0f) << "one unit a draw";
    // From 59 the row needs 24 draws to reach 35; the other six show that it stops there.
    for (int32_t i = 0; i < 30; ++i) {
        display.draw();
    }
    EXPECT_EQ(hud::objectiveRowY, 35.0f);
}

TEST_F(OverlayDrawTest, PickUpLinesFadeInTheirLastSecond) {
    display.addPickupLine("AB");
    display.addPickupLine("CD");
    // Opacity is the time left, held at 1: 3 s gives 255, and 0.4 s gives 0.4 x 255 = 102.
    hud::lineTime[0] = 3.0f;
    hud::lineTime[1] = 0.4f;
    display.draw();
    // The glyphs are queued: what the flush sends is the lines' text alone.
    vyxnull::clearCalls();
    // Sends the glyphs queued by the draw; the calls recorded before it were dropped so that quads
    // of the display are not read as text.
    CBitFont::flushAll();
    std::vector<uint32_t> alphas;
    std::vector<float> tops;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // One list can hold many glyphs of four vertices each, so the loop steps from one glyph's
        // first corner to the next.
        for (int32_t i = 0; i < list.count; i += 4) {
            const auto v = list.vertex<SVertexD3DTL>(i);
            alphas.push_back(v.color >> 24);
            tops.push_back(v.sy);
        }
    }
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.front(), 255u) << "a line with seconds left is opaque";
    EXPECT_EQ(alphas.back(), 102u) << "0.4 s left: 40 % opacity";
    // The opacity is a global of the renderer, so leaving 0.4 behind would fade whatever is drawn
    // next.
    EXPECT_EQ(CMini3D::alpha, 1.0f) << "opacity back to 1 after the draw";
}

}  // namespace
