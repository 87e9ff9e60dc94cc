// The heroine's drawing on the state-machine hero rig through the null back end: her own zoom view,
// the alpha into textures and under a camera fade, holster hiding, the trails, the Dorid Ored
// wind-up spiral and release burst, and the debug text's lines and colours.
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/props/chain.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "renderers/null/vyxnull.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct SParticle {
    CVector position;
    // Tells a null velocity from one that is zero, since both are stored as zeros in velocity.
    bool moving;
    CVector velocity;
    int32_t type;
    float size;
    float life;
    uint32_t colour;
};

// Stands in for the effects through gFire and keeps each particle in the order it was made, so
// tests can check exact counts, places and colours.
class ParticleLog : public CFire {
public:
    void createDebris(const CVector* const at, const CVector* const velocity, const int32_t type, const float size,
                      int32_t, const float life, const uint32_t colour, float, int32_t) override {
        // The values are copied, not the pointers, so the record holds after the caller's vectors
        // are gone. The position must be given, but the velocity may be null.
        made.push_back({*at, velocity != nullptr, velocity != nullptr ? *velocity : CVector{0.0f, 0.0f, 0.0f}, type,
                        size, life, colour});
    }
    std::vector<SParticle> made;
};

// Each text with its place and colour.
class ColourFont : public COSFont {
public:
    int32_t drawText(const char* const text, const int32_t x, const int32_t y, const uint32_t colour,
                     int32_t) override {
        // Text and place are joined as "text@x,y". The debug text test takes the place apart again
        // from the last '@', so this form must stay in step with it.
        drawn.push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y));
        colours.push_back(colour);
        return 0;
    }
    int32_t getTextWidth(const char*) override { return 0; }
    int32_t getTextHeight(const char*) override { return 10; }
    std::vector<std::string> drawn;
    std::vector<uint32_t> colours;
};

// Twenty units straight ahead of the camera that SetUp puts at the origin, inside its depth range
// of 1 to 1600.
const CVector kHeroAt = {0.0f, 0.0f, 20.0f};

// Draws a hero in a loaded room and reads the outcome from the null renderer's call log and from
// the particle log. The views, the effects pointer and the render state are global, so SetUp fixes
// them and TearDown puts them back.
class HeroRenderTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        loadRoom();
        // The trails draw untextured, with the white texture.
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
        setUpHero(hero, kHeroAt);
        savedFire = gFire;
        gFire = &particles;
        savedView = gCurrentView;
        // Her own view in a test means that hero.camera points to this same view; pointing it to
        // the second one makes the current camera somebody else's.
        gCurrentView = &gCameraViews[0];
        gCameraViews[0].targetAlpha = 1.0f;
        gCameraViews[0].viewMode = 0;
        gCameraViews[1].viewMode = 0;
        savedShowWeapons = gGame->showWeaponsOnBody;
        gGame->frameStep = 1.0f / 30.0f;
        gSet->renderingToTexture = 0;
        // Both are static members shared by all heroes, so without this reset the particle counts
        // and angles would depend on the tests run before.
        CMainCharacter::spiralParticleCarry = 0.0f;
        CMainCharacter::spiralSpin = 0.0f;

        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        // A camera at the origin with an identity matrix leaves nothing to undo when a test reads
        // the eye position back.
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::flushTransform();
        // Comes last so that a test reads only the calls of its own drawing, not those of the
        // setup.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        hero.camera = nullptr;
        gCurrentView = savedView;
        gCameraViews[0].targetAlpha = 1.0f;
        gCameraViews[0].viewMode = 0;
        gGame->showWeaponsOnBody = savedShowWeapons;
        gGame->frameStep = 1.0f / 30.0f;
        gSet->renderingToTexture = 0;
        // The particle log is a member of this fixture and goes away with it, so the global must
        // stop pointing to it.
        gFire = savedFire;
        // The debug text test points this at a font on its own stack.
        gDebugFont = nullptr;
        CMini3D::disableAlphaBlend();
        CMini3D::setAlpha(1.0f);
        CMini3D::matrixDepth = 0;
        HeroineRoomFixture::TearDown();
    }

    // The global alpha handed to the back end last before her first model list (1 as each case
    // starts), and whether that list blends; -1 when nothing was drawn.
    struct SDrawAlpha {
        float alpha = 1.0f;
        bool blended = false;
        bool destBlendZero = false;
    };
    // Replays the call log up to the first model list and keeps the last alpha set before it.
    // Later calls are ignored because they belong to other lists or to the state being put back.
    static SDrawAlpha drawAlpha() {
        SDrawAlpha out;
        for (const std::string& call : vyxnull::calls()) {
            float constants[4];
            // Only a call with all four numbers counts; the fourth is the alpha.
            if (std::sscanf(call.c_str(), "setLightConstants %f %f %f %f", &constants[0], &constants[1],
                            &constants[2], &constants[3]) == 4) {
                out.alpha = constants[3];
            }
            if (call == "setDestBlend 0") {
                out.destBlendZero = true;
            }
            if (call.rfind("polyList", 0) == 0) {
                break;
            }
        }
        if (vyxnull::lists().empty()) {
            out.alpha = -1.0f;
            return out;
        }
        // The mask may hold more than one bit, and the list counts as blended only when all of
        // them are set.
        out.blended = (vyxnull::lists().front().flags & kRenderAlphaBlendBits) == kRenderAlphaBlendBits;
        return out;
    }

    void enterRageState(const int32_t state, const float blend) {
        enterState(hero, state);
        // Written after the state is entered, so that entering cannot replace the charge the test
        // asks for.
        hero.rageBlend = blend;
        hero.harpoonChain->chainLength = 0.0f;
    }

    CMainCharacter hero;
    ParticleLog particles;
    CFire* savedFire = nullptr;
    SGameCameraView* savedView = nullptr;
    int32_t savedShowWeapons = 0;
};

// ---------------------------------------------------------------------------------------------
// The main draw

TEST_F(HeroRenderTest, HerOwnZoomViewDoesNotDrawHer) {
    // She is left out only when three things meet: the current view is her own, it is in zoom, and
    // the drawing does not go into a texture. The other rows change one of them at a time.
    struct Case {
        const char* what;
        int32_t ownCamera;
        int32_t viewMode;
        int32_t intoTexture;
        int32_t result;
    };
    const Case cases[] = {
        {"her own camera in the zoom view", 1, kViewModeZoom, 0, 0},
        {"her own camera, normal view", 1, 0, 0, 1},
        {"her own camera, Dorid Ored view", 1, kViewModeDoridOred, 0, 1},
        {"another camera in the zoom view", 0, kViewModeZoom, 0, 1},
        {"her own zoom view drawn into a texture", 1, kViewModeZoom, 1, 1},
    };
    for (const Case& c : cases) {
        hero.camera = c.ownCamera != 0 ? &gCameraViews[0] : &gCameraViews[1];
        gCameraViews[0].viewMode = c.viewMode;
        // Both views get the mode, so the row with another camera differs from the first only in
        // whose camera it is, not in the mode of either view.
        gCameraViews[1].viewMode = c.viewMode;
        gSet->renderingToTexture = c.intoTexture;
        vyxnull::clearCalls();
        EXPECT_EQ(hero.render(), c.result) << c.what;
        EXPECT_EQ(vyxnull::lists().empty(), c.result == 0) << c.what;
        // Checked for both results, because the early way out has to leave the matrix stack as
        // balanced as a full draw.
        EXPECT_EQ(CMini3D::matrixDepth, 0) << c.what;
        // After a full draw the flags, alpha and blending must be back at their defaults, or
        // whatever is drawn next would inherit hers.
        if (c.result == 1) {
            EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags) << c.what;
            EXPECT_EQ(CMini3D::alpha, 1.0f) << c.what;
            EXPECT_EQ(CMini3D::getAlphaBlend(), 0) << c.what;
        }
    }
}

// A texture fixes the alpha at 0.5 and ignores the fade: with a fade of 0.25 it is still 0.5, not
// 0.125. On screen the fade itself becomes the alpha, and only that path sets the destination
// blend to 0.
TEST_F(HeroRenderTest, AlphaIntoTexturesAndUnderAFade) {
    struct Case {
        const char* what;
        int32_t intoTexture;
        float fade;
        float alpha;
        bool blended;
        bool destBlendZero;
    };
    const Case cases[] = {
        {"plain", 0, 1.0f, 1.0f, false, false},
        {"into a texture", 1, 1.0f, 0.5f, true, false},
        {"camera fade", 0, 0.25f, 0.25f, true, true},
        {"a fade does not reach a texture", 1, 0.25f, 0.5f, true, false},
    };
    hero.camera = &gCameraViews[0];
    for (const Case& c : cases) {
        gSet->renderingToTexture = c.intoTexture;
        gCameraViews[0].targetAlpha = c.fade;
        // Each row starts opaque, as drawAlpha() assumes when it reports 1 for a draw that sets no
        // alpha.
        CMini3D::setAlpha(1.0f);
        CMini3D::disableAlphaBlend();
        vyxnull::clearCalls();
        ASSERT_EQ(hero.render(), 1) << c.what;
        const SDrawAlpha drawn = drawAlpha();
        EXPECT_NEAR(drawn.alpha, c.alpha, 1e-6f) << c.what;
        EXPECT_EQ(drawn.blended, c.blended) << c.what;
        EXPECT_EQ(drawn.destBlendZero, c.destBlendZero) << c.what;
        EXPECT_EQ(CMini3D::alpha, 1.0f) << c.what << ": put back after her";
        EXPECT_EQ(CMini3D::getAlphaBlend(), 0) << c.what;
    }
}

TEST_F(HeroRenderTest, HolstersHideExactlyWhileWeaponsAreNotShownOnTheBody) {
    struct Case {
        int32_t showOnBody;
        uint8_t hiddenBefore;
        uint8_t hiddenAfter;
    };
    // Both earlier values are tried for each setting, which shows that the draw assigns the flag
    // and does not flip it.
    const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        gGame->showWeaponsOnBody = c.showOnBody;
        hero.holsterHidden = c.hiddenBefore;
        hero.render();
        EXPECT_EQ(hero.holsterHidden, c.hiddenAfter)
            << "show " << c.showOnBody << " hidden before " << static_cast<int>(c.hiddenBefore);
    }
}

// Real guns carried by her: a weapon skips its own drawing while its carrier says it is held
// hidden, so her drawing decides which of them show.
TEST_F(HeroRenderTest, HolsteredGunsShowOnlyWithWeaponsOnTheBodyAndHandGunsAlways) {
    CGun rifle;
    rifle.carryKind = 0;
    CGun pistol;
    pistol.carryKind = 1;
    CGun grenade;
    grenade.carryKind = 2;
    hero.pickupObjectNow(hero.attachHand(kAttachBackRight), &rifle, 0.0f, nullptr);
    hero.pickupObjectNow(hero.attachHand(kAttachRightGrenade), &grenade, 0.0f, nullptr);
    hero.pickupObjectNow(hero.attachHand(kAttachRightHand), &pistol, 0.0f, nullptr);
    ASSERT_EQ(rifle.getCarrier(), &hero);
    ASSERT_EQ(pistol.getCarrier(), &hero);
    // Going back to 0 at the end shows that the guns hide again after being shown, and leaves the
    // setting off for the moves that follow.
    for (const int32_t showOnBody : {0, 1, 0}) {
        gGame->showWeaponsOnBody = showOnBody;
        hero.render();
        // A true answer here means the weapon is kept from drawing, so the holstered ones expect
        // it exactly while the setting is 0.
        EXPECT_EQ(hero.isWeaponHeld(&rifle), showOnBody == 0) << "a holstered rifle, show " << showOnBody;
        EXPECT_EQ(hero.isWeaponHeld(&grenade), showOnBody == 0) << "a grenade on the belt, show " << showOnBody;
        EXPECT_FALSE(hero.isWeaponHeld(&pistol)) << "a gun in her hand is drawn, show " << showOnBody;
    }
    // Drawn into the hand, the rifle shows; put back, it hides again.
    hero.moveCarriedGun(hero.attachHand(kAttachBackRight), hero.attachHand(kAttachLeftHand));
    hero.render();
    EXPECT_FALSE(hero.isWeaponHeld(&rifle));
    hero.moveCarriedGun(hero.attachHand(kAttachLeftHand), hero.attachHand(kAttachBackRight));
    hero.render();
    EXPECT_TRUE(hero.isWeaponHeld(&rifle));
    // The guns are locals and are destroyed before the hero, a member of the fixture, so she lets
    // go of them first.
    hero.releaseAllHands();
}

// ---------------------------------------------------------------------------------------------
// The second pass

TEST_F(HeroRenderTest, SecondPassDrawsTheFourTrailsFromTheOrigin) {
    enterState(hero, 0);
    hero.harpoonChain->chainLength = 0.0f;
    // Three segments, one unit apart in depth, give each ribbon an area to draw; with all four
    // filled, the four lists can be matched to the trails by index.
    for (STrailRibbon& trail : hero.bladeTrails) {
        for (int32_t i = 0; i < 3; ++i) {
            const float z = 10.0f + static_cast<float>(i);
            trail.addSegment({0.0f, 0.0f, z}, 1.0f, {0.0f, 1.0f, z}, 1.0f);
        }
    }
    CMini3D::setCameraPosition(CVector{1.0f, 2.0f, 3.0f});
    // Placed away from the origin on purpose. The eye below equals the camera's (1, 2, 3) only if
    // the second pass moves the model back to the origin.
    CMini3D::setModelPosition(CVector{5.0f, 5.0f, 5.0f});
    vyxnull::clearCalls();
    EXPECT_EQ(hero.renderSecondPass(), 1);
    ASSERT_EQ(vyxnull::lists().size(), 4u) << "one strip a trail";
    const uint32_t colours[4] = {0xB4B4E6, 0xB4B4E6, 0x141010, 0x141010};
    for (int32_t i = 0; i < 4; ++i) {
        // The mask drops the top byte, the alpha, so just the red, green and blue are compared.
        // The first two trails share a light colour and the last two a dark one.
        EXPECT_EQ(vyxnull::lists()[i].vertex<SVertexD3DL>(0).color & 0x00FFFFFFu, colours[i]) << "trail " << i;
    }
    const SMatrixStackEntry& entry = CMini3D::matrixStack[CMini3D::matrixDepth];
    EXPECT_EQ(entry.eye[0], 1.0f) << "the model sits at the origin";
    EXPECT_EQ(entry.eye[1], 2.0f);
    EXPECT_EQ(entry.eye[2], 3.0f);
    EXPECT_TRUE(particles.made.empty()) << "no Dorid Ored particles outside states 77 and 78";
}

// a = 1 - charge: colour channels from (164, 56, 44) toward (220, 154, 146), alpha 128 (1 - a) up
// to 64, packed alpha, red, green, blue; size 5 (1 - a); life alpha x 0.04.
TEST_F(HeroRenderTest, WindUpSpiralColourAndSize) {
    struct Case {
        float charge;
        uint32_t colour;
        float size;
        float life;
    };
    const Case cases[] = {
        // a 0.75: 206, 129.5, 120.5, alpha 32.
        {0.25f, 0x20CE8178u, 1.25f, 1.28f},
        // a 0.1: 169.6, 65.8, 54.2, alpha 115.2 capped.
        {0.9f, 0x40A94136u, 4.5f, 2.56f},
        // a 0.5: 192, 105, 95, alpha 64.
        {0.5f, 0x40C0695Fu, 2.5f, 2.56f},
    };
    for (const Case& c : cases) {
        enterRageState(77, c.charge);
        particles.made.clear();
        hero.renderSecondPass();
        // An empty log would let the loop below pass without checking anything.
        ASSERT_FALSE(particles.made.empty()) << "charge " << c.charge;
        for (const SParticle& p : particles.made) {
            EXPECT_EQ(p.colour, c.colour) << "charge " << c.charge;
            EXPECT_EQ(p.type, 18);
            EXPECT_FALSE(p.moving) << "spiral particles stand still";
            EXPECT_NEAR(p.size, c.size, 1e-5f);
            EXPECT_NEAR(p.life, c.life, 1e-5f);
        }
    }
}

// Each step makes three particles, one on each of three circles around a point 4 above her, then
// turns by 0.418879, which is 24 degrees. The first angle is 0.419 + 1.571 = 1.990, so the first
// particle lies at about x -3.05, y 10.85, z 20.
TEST_F(HeroRenderTest, WindUpSpiralPlacesThreeParticlesOnItsCircles) {
    enterRageState(77, 0.25f);
    hero.renderSecondPass();
    // 400 a second for 1/30 s: 13, a third carried over.
    ASSERT_EQ(particles.made.size(), 3u * 13u);
    EXPECT_NEAR(CMainCharacter::spiralParticleCarry, 1.0f / 3.0f, 1e-4f);
    // The radius shrinks as the charge grows: 7.5 at 0.25 here, and 5 at 0.5 in the next test.
    const float radius = 7.5f;
    const float offset = 0.25f * 2.0f * kPi;
    for (int32_t i = 0; i < 13; ++i) {
        // The spin is advanced before it is used, so the first particle stands at one step and not
        // at zero. This holds only because SetUp clears the shared spin.
        const float angle = 0.418879f * static_cast<float>(i + 1) + offset;
        const float s = std::sin(angle) * radius;
        const float c = std::cos(angle) * radius;
        const CVector expected[3] = {kHeroAt + CVector{c, s + 4.0f, 0.0f}, kHeroAt + CVector{0.0f, s + 4.0f, c},
                                     kHeroAt + CVector{c, 4.0f, s}};
        for (int32_t k = 0; k < 3; ++k) {
            // The three circles of a step are made one after another, so particle i of circle k is
            // entry 3 * i + k.
            const CVector& got = particles.made[static_cast<size_t>(i * 3 + k)].position;
            EXPECT_NEAR(got.x, expected[k].x, 1e-3f) << "particle " << i << " circle " << k;
            EXPECT_NEAR(got.y, expected[k].y, 1e-3f) << "particle " << i << " circle " << k;
            EXPECT_NEAR(got.z, expected[k].z, 1e-3f) << "particle " << i << " circle " << k;
        }
    }
}

TEST_F(HeroRenderTest, ShortFramesCarryTheSpiralOver) {
    enterRageState(77, 0.5f);
    gGame->frameStep = 0.001f;
    // Running totals, as the log is not cleared between frames. Each frame adds 400 * 0.001 = 0.4
    // of a step, so the sum goes 0.4, 0.8, 1.2, and the third frame makes one step of three
    // particles.
    const size_t expectedTotals[] = {0, 0, 3};
    for (const size_t total : expectedTotals) {
        hero.renderSecondPass();
        EXPECT_EQ(particles.made.size(), total);
    }
    // The spin is shared: a second hero goes on where the first stopped.
    CMainCharacter::spiralParticleCarry = 0.0f;
    // 400 * 0.0025 is one whole step. The carry was cleared but the spin was not, so this step
    // uses the second angle: 0.838 + pi gives a cosine of -0.669 and an x of about -3.35.
    gGame->frameStep = 0.0025f;
    particles.made.clear();
    hero.renderSecondPass();
    ASSERT_EQ(particles.made.size(), 3u);
    const float angle = 2.0f * 0.418879f + 0.5f * 2.0f * kPi;
    EXPECT_NEAR(particles.made[0].position.x, kHeroAt.x + std::cos(angle) * 5.0f, 1e-3f);
}

// A charge of 1 leaves no size or alpha, and 1.5 would make both negative, so neither may produce
// particles. The other rows have a usable charge in a state that is not the wind-up.
TEST_F(HeroRenderTest, NoSpiralWithoutAChargeOrOutsideTheWindUp) {
    struct Case {
        int32_t state;
        float charge;
    };
    const Case cases[] = {{77, 1.0f}, {77, 1.5f}, {0, 0.25f}, {76, 0.25f}};
    for (const Case& c : cases) {
        enterRageState(c.state, c.charge);
        particles.made.clear();
        hero.renderSecondPass();
        EXPECT_TRUE(particles.made.empty()) << "state " << c.state << " charge " << c.charge;
    }
}

// The burst is a level ring: 50 particles 7.2 degrees apart make one full turn, each leaving the
// same point at speed 100. Unlike the spiral it comes all in one draw and does not depend on the
// frame step.
TEST_F(HeroRenderTest, ReleaseBurstsFiftyParticles) {
    enterRageState(78, 0.6f);
    hero.renderSecondPass();
    ASSERT_EQ(particles.made.size(), 50u);
    for (size_t i = 0; i < particles.made.size(); ++i) {
        const SParticle& p = particles.made[i];
        const float angle = static_cast<float>(i) * 7.2f * kPi / 180.0f;
        EXPECT_EQ(p.type, 18);
        EXPECT_EQ(p.size, 2.0f);
        EXPECT_NEAR(p.life, 0.6f, 1e-6f) << "the burst carries the charge";
        EXPECT_NEAR(p.position.y, kHeroAt.y + 4.0f, 1e-5f);
        EXPECT_NEAR(p.position.z, kHeroAt.z, 1e-5f);
        // A null velocity is logged as zeros, so this is checked before the components are
        // compared.
        ASSERT_TRUE(p.moving);
        EXPECT_NEAR(p.velocity.x, 100.0f * std::cos(angle), 1e-3f) << "particle " << i;
        EXPECT_EQ(p.velocity.y, 0.0f);
        EXPECT_NEAR(p.velocity.z, 100.0f * std::sin(angle), 1e-3f) << "particle " << i;
    }
    EXPECT_NEAR(particles.made[25].velocity.x, -100.0f, 1e-3f) << "half way round";

    enterRageState(78, 0.0f);
    particles.made.clear();
    hero.renderSecondPass();
    EXPECT_TRUE(particles.made.empty()) << "a spent release bursts nothing";
}

// ---------------------------------------------------------------------------------------------
// Debug text

TEST_F(HeroRenderTest, DebugTextLinesColoursAndPlaces) {
    CBitFont font;
    auto* const recorder = new ColourFont();  // owned by the font
    font.lineHeight = 10;
    font.osFont = recorder;
    font.osFontMode = 1;
    gDebugFont = &font;
    // The system font draws without lending the back buffer.
    hardwareActive = 0;

    enterState(hero, 0);
    hero.leftArmLayer.index = 1;
    hero.leftArmLayer.t = 0.25f;
    hero.rightArmLayer.index = 4;
    hero.rightArmLayer.t = 0.5f;
    hero.setPositionAndOrientation({3.0f, 4.0f, 5.0f}, CVector{0.0f, 1.5f, 0.0f});
    hero.velocity = {1.0f, -2.5f, 0.3f};
    hero.railState = 0;
    // Set although she is off the rail: the first draw must not show it, and the second draw, with
    // the rail state at 1, must.
    hero.railSlideSpeed = 3.5f;
    hero.onRailTimer = 1.25f;
    hero.railBalanceTimer = 0.75f;
    hero.harpoonChain->chainLength = 12.5f;
    hero.mashRate = 0.4f;
    // Builds the expected line for one arm. The desired state is asked from the hero instead of
    // being written out, so the test checks that it is printed and not which value it has.
    const auto layerLine = [&](SWeaponHand& hand, const char* const motion,
                               const char* const weight, const int32_t y) {
        return std::string("LayerAction ") + motion + " " + weight +
               " desiredState=" + std::to_string(hero.desiredHandAction(hand)) + "@5," + std::to_string(y) + "";
    };

    // Distinct palette entries for the three text colours.
    const uint8_t savedPalette[3] = {vgaPalette[250 * 3], vgaPalette[253 * 3], vgaPalette[255 * 3]};
    // Only the first of the three bytes of each entry is changed, which is enough to keep the
    // three colours apart.
    vgaPalette[250 * 3] = 50;
    vgaPalette[253 * 3] = 53;
    vgaPalette[255 * 3] = 55;
    // Each text's own line at x 5 (its shadow is drawn beside it first) from the y on, with its colour.
    std::vector<uint32_t> ownColours;
    // Keeps the lines at x 5 from a given height down, and refills ownColours to match. The
    // colours therefore belong to the latest call, which is why they are read right after the
    // lines they go with.
    const auto ownLines = [&](const int32_t fromY) {
        std::vector<std::string> out;
        ownColours.clear();
        for (size_t i = 0; i < recorder->drawn.size(); ++i) {
            const std::string& line = recorder->drawn[i];
            const size_t at = line.rfind('@');
            // The comma is looked for after the '@' because the texts have commas of their own, as
            // in "pos: x 3.00, y 4.00".
            const int32_t y = std::stoi(line.substr(line.find(',', at) + 1));
            if (line.compare(at, 3, "@5,") == 0 && y >= fromY) {
                out.push_back(line);
                ownColours.push_back(recorder->colours[i]);
            }
        }
        return out;
    };

    hero.drawDebugInfo();
    const std::vector<std::string> all = ownLines(0);
    ASSERT_FALSE(all.empty());
    EXPECT_NE(all[0].find("@5,140"), std::string::npos) << "the motion controller's text first: " << all[0];
    const std::vector<std::string> expected = {
        layerLine(hero.leftWeaponHand, "gun_poise2fire", "0.25", 180),
        layerLine(hero.rightWeaponHand, "gun_recoil2poise", "0.50", 190),
        "bVel: x 1.00, y -2.50, z 0.30@5,200",
        "pos: x 3.00, y 4.00, z 5.00@5,210",
        "Orient: x 0.00, y 1.50, z 0.00@5,220",
        "OFF RAIL@5,230",
        "onRailTimer: 1.25@5,240",
        "railBalanceTimer: 0.75@5,250",
        "harpoonChain->chainLength: 12.50@5,260",
        "FeederStrength: 0.40@5,270",
    };
    // Starting at 180 leaves out the motion controller's text, which begins at 140 and is not
    // compared in full.
    const std::vector<std::string> own = ownLines(180);
    EXPECT_EQ(own, expected);
    ASSERT_EQ(ownColours.size(), 10u);
    // Lines 0..4 in colour 250, 5..7 in 253, 8 and 9 in 255.
    const int32_t groups[10] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2};
    for (int32_t i = 0; i < 10; ++i) {
        for (int32_t k = 0; k < 10; ++k) {
            // Two lines must share a colour exactly when they share a group. Comparing them in
            // pairs avoids depending on how a palette entry is turned into a packed colour.
            EXPECT_EQ(ownColours[i] == ownColours[k], groups[i] == groups[k]) << "lines " << i << " and " << k;
        }
    }
    // The palette is global, so the entries go back before the second draw, which checks only
    // text.
    vgaPalette[250 * 3] = savedPalette[0];
    vgaPalette[253 * 3] = savedPalette[1];
    vgaPalette[255 * 3] = savedPalette[2];

    recorder->drawn.clear();
    hero.railState = 1;
    hero.drawDebugInfo();
    bool railLine = false;
    for (const std::string& line : ownLines(230)) {
        // Matches the whole text with its place, so the speed must appear at y 230, where OFF RAIL
        // stood in the first draw.
        railLine = railLine || line == "railSlideSpeed: 3.50@5,230";
    }
    EXPECT_TRUE(railLine) << "on a rail the slide speed replaces OFF RAIL";
}

}  // namespace
