// The heroine's draw, her second pass (harpoon chain, trails, Dorid Ored particles) and debug text.
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/props/chain.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "support/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Draws the heroine with the blending the current view asks for, then in a second pass her harpoon
// chain, blade trails and rage particles, and on request rows of debug text. The particle effects
// follow the motion state and rageBlend, which serves as the charge during the wind-up and as
// particle life during the release. The spiral keeps its angle and its fraction of an unspawned
// particle between draws, so it depends on being drawn once a frame. Blend settings are global,
// and the body draw puts them back before it returns.
constexpr float kIntoTextureAlpha = 0.5f;
constexpr int32_t kRageDebris = 18;
// A chain this short or shorter counts as reeled in and is not drawn.
constexpr float kChainShownLength = 0.1f;

// The wind-up spiral.
constexpr float kSpiralRate = 400.0f;
// 24 degrees in radians, so fifteen steps make a full turn.
constexpr float kSpiralStep = 0.418879f;
constexpr float kSpiralRadius = 10.0f;
constexpr float kSpiralSize = 5.0f;
constexpr float kSpiralLift = 4.0f;
constexpr int32_t kSpiralMaxAlpha = 64;
constexpr float kSpiralLifePerAlpha = 0.04f;

// The release burst: a ring of particles 7.2 degrees apart.
constexpr int32_t kBurstCount = 50;
constexpr float kBurstSpeed = 100.0f;
constexpr float kBurstStep = 7.2f * kDegreesToRadians;
constexpr float kBurstSize = 2.0f;

constexpr int32_t kDebugX = 5;
constexpr int32_t kDebugTop = 140;
constexpr int32_t kDebugShadow = 0;
constexpr int32_t kColourLayers = 250;
constexpr int32_t kColourRails = 253;
constexpr int32_t kColourHarpoon = 255;

// One channel of the spiral colour: from its full-charge value toward its no-charge value.
int32_t spiralChannel(const float charged, const float uncharged, const float a) {
    // With a at 0.5 the red channel is 164 + 56 * 0.5 = 192. The channels stay within a byte as
    // long as a is between 0 and 1, which the caller ensures.
    return static_cast<int32_t>(charged + (uncharged - charged) * a);
}

void drawDebugLine(CBitFont& font, const int32_t line, const int32_t colour, const char* const text) {
    font.drawString(text, kDebugX, kDebugTop + line * font.lineHeight, colour, kDebugShadow);
}

}  // namespace

int32_t CMainCharacter::render() {
    // Drawing into a texture skips the zoom test below, so she still appears there while her own
    // view looks out of her eyes.
    const bool intoTexture = gSet != nullptr && gSet->isRenderingToTexture() != 0;
    if (intoTexture) {
        CMini3D::setAlpha(kIntoTextureAlpha);
        CMini3D::enableAlphaBlend();
    } else if (gCurrentView != nullptr && gCurrentView == camera && camera->viewMode == kViewModeZoom) {
        // Her own zoom view looks out of her eyes.
        return 0;
    }
    if (!intoTexture && gCurrentView != nullptr && gCurrentView->targetAlpha < 1.0f) {
        // A view that is fading her out passes its alpha on to her. The texture case has set its
        // own alpha already and must not be overridden.
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(0);
        CMini3D::setAlpha(gCurrentView->targetAlpha);
    }
    const int32_t showOnBody = gGame != nullptr ? gGame->showWeaponsOnBody : 0;
    // The two flags mean opposite things, so equal values mean they disagree. Comparing them first
    // calls setHolsterHidden only when something changed.
    if (holsterHidden == showOnBody) {
        setHolsterHidden(showOnBody == 0);
    }
    CCharacter::render();
    // Undoes the alpha and blending set above, which would otherwise carry over to whatever is
    // drawn next.
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setAlpha(1.0f);
    CMini3D::disableAlphaBlend();
    return 1;
}

int32_t CMainCharacter::renderSecondPass() {
    if (harpoonChain != nullptr && harpoonChain->chainLength > kChainShownLength) {
        harpoonChain->renderSecondPass();
    }
    // Clears any model offset left by earlier drawing, so the trails are drawn about the world
    // origin.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    for (STrailRibbon& trail : bladeTrails) {
        trail.render();
    }

    const int32_t s = currentMotionState();
    // rageBlend is the wind-up's charge: 0 at its start, 1 when full.
    const float a = std::min(1.0f - rageBlend, 1.0f);
    if (s == kStateRageWindUp && a > 0.0f && gFire != nullptr) {
        const int32_t red = spiralChannel(164.0f, 220.0f, a);
        const int32_t green = spiralChannel(56.0f, 154.0f, a);
        const int32_t blue = spiralChannel(44.0f, 146.0f, a);
        // Opacity rises with the charge and levels off at 64 from half charge on. As life is taken
        // from it, a quarter charge gives alpha 32 and a life of 1.28.
        const int32_t alpha = std::min(static_cast<int32_t>(128.0f * (1.0f - a)), kSpiralMaxAlpha);
        // Packed as alpha, red, green and blue from the top byte down.
        const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                                static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
        // The spiral closes in while its particles grow: at half charge the radius is 5 and the
        // size 2.5.
        const float radiusNow = kSpiralRadius * a;
        const float size = (1.0f - a) * kSpiralSize;
        const float offset = (1.0f - a) * kTwoPi;
        const float life = static_cast<float>(alpha) * kSpiralLifePerAlpha;

        // Carrying the fraction over keeps the rate at 400 a second at any frame rate. A step of
        // 0.016 from an empty carry gives 6.4: six now and 0.4 kept for the next draw.
        spiralParticleCarry += (gGame != nullptr ? gGame->frameStep : 0.0f) * kSpiralRate;
        const int32_t count = static_cast<int32_t>(spiralParticleCarry);
        spiralParticleCarry -= static_cast<float>(count);
        for (int32_t i = 0; i < count; ++i) {
            spiralSpin = wrapAnglePositive(spiralSpin + kSpiralStep);
            const float angle = spiralSpin + offset;
            const float sine = std::sin(angle) * radiusNow;
            const float cosine = std::cos(angle) * radiusNow;
            // One angle places three particles on circles in the three upright and level planes
            // around her, so each count spawns three.
            const CVector at[3] = {position + CVector{cosine, sine + kSpiralLift, 0.0f},
                                   position + CVector{0.0f, sine + kSpiralLift, cosine},
                                   position + CVector{cosine, kSpiralLift, sine}};
            for (const CVector& point : at) {
                gFire->createDebris(&point, nullptr, kRageDebris, size, 0, life, colour, 1.0f, 0);
            }
        }
    }

    // Runs on each draw in the release state while rageBlend is above 0. rageBlend is also the
    // particles' life, so later bursts fade sooner as it falls.
    if (s == kStateRageRelease && rageBlend > 0.0f && gFire != nullptr) {
        const CVector at = position + CVector{0.0f, kSpiralLift, 0.0f};
        for (int32_t i = 0; i < kBurstCount; ++i) {
            // Fifty steps of 7.2 degrees close the circle exactly, so changing the count means
            // changing the step too.
            const float angle = static_cast<float>(i) * kBurstStep;
            const CVector speed = {kBurstSpeed * std::cos(angle), 0.0f, kBurstSpeed * std::sin(angle)};
            gFire->createDebris(&at, &speed, kRageDebris, kBurstSize, 0, rageBlend, 0xFFFFFFFFu, 1.0f, 0);
        }
    }
    return 1;
}

void CMainCharacter::drawDebugInfo() {
    if (gDebugFont == nullptr) {
        return;
    }
    CBitFont& font = *gDebugFont;
    // The motion's own text starts at the top row, and the rows below start at row 4 to leave it
    // room.
    motion.drawDebugText(kDebugX, kDebugTop);

    // One buffer serves every row, so each row must be drawn before the next is formatted. Longer
    // text is cut to fit.
    char text[160];
    const struct {
        const SLayerActionControl* layer;
        SWeaponHand* hand;
    } arms[2] = {{&leftArmLayer, &leftWeaponHand}, {&rightArmLayer, &rightWeaponHand}};
    for (int32_t i = 0; i < 2; ++i) {
        const SLayerActionControl& layer = *arms[i].layer;
        // A layer may have no set or an index outside it, and then its name is left blank rather
        // than read from the array.
        const bool known = layer.set != nullptr && layer.index >= 0 && layer.index < layer.set->count;
        std::snprintf(text, sizeof text, "LayerAction %s %4.2f desiredState=%d",
                      known ? layer.set->actions[layer.index].motionName : "", static_cast<double>(layer.t),
                      static_cast<int>(desiredHandAction(*arms[i].hand)));
        drawDebugLine(font, 4 + i, kColourLayers, text);
    }
    const auto triple = [&](const int32_t line, const char* const label, const CVector& v) {
        std::snprintf(text, sizeof text, "%s: x %4.2f, y %4.2f, z %4.2f", label, static_cast<double>(v.x),
                      static_cast<double>(v.y), static_cast<double>(v.z));
        drawDebugLine(font, line, kColourLayers, text);
    };
    triple(6, "bVel", velocity);
    triple(7, "pos", position);
    triple(8, "Orient", angles);

    // Row 9 is written either way, so the rows below keep their places.
    if (railState != 0) {
        std::snprintf(text, sizeof text, "railSlideSpeed: %4.2f", static_cast<double>(railSlideSpeed));
        drawDebugLine(font, 9, kColourRails, text);
    } else {
        drawDebugLine(font, 9, kColourRails, "OFF RAIL");
    }
    std::snprintf(text, sizeof text, "onRailTimer: %4.2f", static_cast<double>(onRailTimer));
    drawDebugLine(font, 10, kColourRails, text);
    std::snprintf(text, sizeof text, "railBalanceTimer: %4.2f", static_cast<double>(railBalanceTimer));
    drawDebugLine(font, 11, kColourRails, text);

    // Shows 0 when she has no chain.
    std::snprintf(text, sizeof text, "harpoonChain->chainLength: %4.2f",
                  static_cast<double>(harpoonChain != nullptr ? harpoonChain->chainLength : 0.0f));
    drawDebugLine(font, 12, kColourHarpoon, text);
    std::snprintf(text, sizeof text, "FeederStrength: %4.2f", static_cast<double>(mashRate));
    drawDebugLine(font, 13, kColourHarpoon, text);
}
