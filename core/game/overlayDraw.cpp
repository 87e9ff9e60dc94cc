// Heads-up display drawing: quads, health bars, objective icons and pick-up lines.
#include "core/game/overlay.h"

#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/dfont.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

// Draws the display from the state that update left behind. draw sets up the screen frame and the
// fonts, then calls the parts in order, and most pictures are described as a quad and handed to
// drawQuad, which builds the vertices and sets the blending. Positions are given in units of a 640
// x 480 frame and multiplied by hud::scaleX, so computeScreenFrame has to run first. Each quad
// takes the next 2D depth, so the order of calls is part of the layout. drawQuad ends with
// blending off, and code that fills or prints directly sets its own state.
constexpr uint32_t kFrameColour = 0xFEFFFFFFu;
constexpr float kFlashLimit = 180.0f;
// One below 255 on purpose: drawQuad turns blending off for a fully opaque colour, and 254 keeps
// it on.
constexpr int32_t kObjectiveAlpha = 254;

// Each channel is clamped to a byte before it is shifted, so a value out of range cannot spill
// into its neighbour. For example 254, 10, 10, 10 gives 0xFE0A0A0A.
uint32_t argb(const int32_t alpha, const int32_t red, const int32_t green, const int32_t blue) {
    const auto byte = [](const int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

uint32_t whiteWithAlpha(const int32_t alpha) {
    return argb(alpha, 255, 255, 255);
}

// A quad of the display: texture rectangle in texels of a square texture, then the pixel rectangle.
SHudQuad hudQuad(STextureRef* const texture, const float textureSize, const float texLeft, const float texTop,
                 const float texRight, const float texBottom, const float x, const float y, const float w, const float h,
                 const uint32_t colour) {
    SHudQuad quad;
    quad.texture = texture;
    quad.textureSize = textureSize;
    quad.texLeft = texLeft;
    quad.texTop = texTop;
    quad.texRight = texRight;
    quad.texBottom = texBottom;
    quad.x = x;
    quad.y = y;
    quad.w = w;
    quad.h = h;
    quad.colour = colour;
    return quad;
}

// What the bar of an actor shows: health 0..1 and the heroine's Dorid Ored state.
struct SBarHealth {
    float health = 1.0f;
    bool rageOn = false;
    bool rageReady = false;
};

// An actor who is not a character reads as full health with no rage. For the heroine the fraction
// comes from her own method, for others from hit points over maximum, and the result is clamped so
// that the bar's geometry can rely on 0..1.
SBarHealth barHealth(CBraskActor* const actor) {
    SBarHealth out;
    const CCharacter* const character = castActor<CCharacter>(actor);
    if (character == nullptr) {
        return out;
    }
    CMainCharacter* const heroine = castActor<CMainCharacter>(actor);
    if (!(character->maxHitPoints > 0.0f)) {
        // A zero maximum would make 0/0: alive reads as full, dead as empty.
        out.health = character->hitPoints > 0.0f ? 1.0f : 0.0f;
    } else if (heroine != nullptr) {
        out.health = heroine->healthFraction();
    } else {
        out.health = character->hitPoints / character->maxHitPoints;
    }
    out.health = hud::clampValue(out.health, 0.0f, 1.0f);
    if (heroine != nullptr) {
        out.rageOn = heroine->isBloodRageOn();
        out.rageReady = heroine->canActivateBloodRage();
    }
    return out;
}

}  // namespace

// Fits a 4:3 frame into the screen with one scale for both axes. At 1920 x 1080 the frame is 1440
// wide, so the scale is 2.25, the offset 240 and the right edge 1680. At 1280 x 1024 the frame
// would need 1365, so the width decides: scale 2, offset 0.
void hud::computeScreenFrame() {
    const int32_t width = screenWidth;
    const int32_t height = screenHeight;
    const int32_t frameWidth = height * 4 / 3;
    float scale = 0.0f;
    if (width < frameWidth) {
        scale = static_cast<float>(width) / 640.0f;
        frameOffsetX = 0.0f;
    } else {
        scale = static_cast<float>(height) / 480.0f;
        frameOffsetX = static_cast<float>(width - frameWidth) / 2.0f;
    }
    scaleX = scale;
    scaleY = scale;
    frameRight = static_cast<float>(width) - frameOffsetX;
}

void COverlay::draw() {
    hud::computeScreenFrame();
    // Fetched again at each draw, before any part that prints; either may be null, and the text
    // routines test for that.
    countFont = gDebugFont;
    lineFont = gMediumFont;
    if (countFont != nullptr) {
        countLineSpacing = countFont->lineHeight;
        countFontHeight = countFont->maxHeight;
    }

    float stack = 0.0f;
    for (int32_t bar = 0; bar < barCount; ++bar) {
        if (hud::toInt(barFade[bar] * 254.0f) > 1) {
            drawHealthBar(bar, stack);
        }
        // Grows by the fade and not by one, so bars above a fading one slide down smoothly. Fades
        // of 1, 0.5 and 1 put the three bars at 0, 1 and 1.5 steps.
        stack += barFade[bar];
    }

    CBraskActor* const hero = gHeroes[0];
    if (hud::weaponPanelOn != 0) {
        if (hero != nullptr) {
            drawWeaponPanel();
        }
    } else {
        hud::hudOpacity = 1.0f;
    }
    if (isActorOfType(hero, CMainCharacter::actorType.hash)) {
        drawHeroPanel();
    }

    // The row drops to 60 at once to make room for the open panel, then climbs one unit per draw
    // after it closes, reaching 35 again in 25 draws.
    if (hud::weaponPanelOn != 0) {
        hud::objectiveRowY = hud::kObjectiveRowPanel;
    } else if (hud::objectiveRowY > hud::kObjectiveRowTop) {
        hud::objectiveRowY = std::max(hud::objectiveRowY - 1.0f, hud::kObjectiveRowTop);
    }
    for (int32_t i = 0; i < kObjectives; ++i) {
        if (objectiveState[i] != -1) {
            drawObjectiveIcon(i, objectiveState[i]);
        }
    }

    if (hero != nullptr) {
        drawCompass();
    }
    drawPickupLines();

    // The pick-up lines leave their own alpha behind, so it is put back for whatever is drawn
    // next.
    CMini3D::setAlpha(1.0f);
    CMini3D::disableAlphaBlend();
    // Without this the next frame's icons would carry on to the left of these.
    hud::objectiveShown = 0;
}

// Draws two triangles around the quad's centre. The quad is changed only in its depth; an empty or
// not-a-number size draws nothing and uses up no depth.
void COverlay::drawQuad(SHudQuad* const quad, const int32_t additive) {
    if (quad == nullptr || !(quad->w > 0.0f) || !(quad->h > 0.0f)) {
        return;
    }
    if (quad->texture != nullptr) {
        selectTexture(quad->texture, 0);
    } else {
        CMini3D::selectNoTexture();
    }
    const float texelScale = quad->textureSize > 0.0f ? 1.0f / quad->textureSize : 0.0f;
    const float depth = CMini3D::next2DDepth();
    quad->depth = depth;
    const float rhw = 1.0f / depth;

    const float halfW = quad->w / 2.0f;
    const float halfH = quad->h / 2.0f;
    // The half pixel follows the older Direct3D rule that pixel centres lie on whole coordinates;
    // without it the texels would be blurred across neighbouring pixels.
    const float centreX = quad->x + halfW - 0.5f;
    const float centreY = quad->y + halfH - 0.5f;
    // Top-left, top-right, bottom-left, bottom-right.
    float dx[4] = {-halfW, halfW, -halfW, halfW};
    float dy[4] = {-halfH, -halfH, halfH, halfH};
    if (quad->angle != 0.0f) {
        const float c = std::cos(quad->angle);
        const float s = std::sin(quad->angle);
        for (int32_t i = 0; i < 4; ++i) {
            // The old x is kept because the new y needs it as well. With y pointing down, a
            // positive angle in radians turns the quad clockwise.
            const float x = dx[i];
            dx[i] = x * c - dy[i] * s;
            dy[i] = x * s + dy[i] * c;
        }
    }
    // A left colour of 0 counts as not set and falls back to the plain colour, even when the
    // gradient flag is on.
    const bool gradient = quad->gradient != 0 && quad->leftColour != 0;
    const uint32_t left = gradient ? quad->leftColour : quad->colour;
    const uint32_t right = gradient ? quad->rightColour : quad->colour;
    const float u[4] = {quad->texLeft, quad->texRight, quad->texLeft, quad->texRight};
    const float v[4] = {quad->texTop, quad->texTop, quad->texBottom, quad->texBottom};
    const uint32_t colours[4] = {left, right, left, right};
    SVertexD3DTL vertices[4];
    for (int32_t i = 0; i < 4; ++i) {
        vertices[i] = {centreX + dx[i], centreY + dy[i], depth, rhw, colours[i], 0u, u[i] * texelScale,
                       v[i] * texelScale};
    }

    // Below 0xFF000000 the alpha byte is less than 255. The test reads the plain colour, so a
    // gradient quad also needs a translucent value there to be blended.
    if (quad->colour < 0xFF000000u) {
        CMini3D::enableAlphaBlend();
    } else {
        CMini3D::disableAlphaBlend();
    }
    // Comes after the alpha test so that an opaque colour can be added too.
    if (additive != 0) {
        CMini3D::enableAlphaBlend();
        CMini3D::setDestBlend(hud::kAdditiveDestBlend);
        CMini3D::setSrcBlend(hud::kAdditiveSrcBlend);
    }
    CMini3D::setRenderFlags(0);
    CMini3D::disableClipping();
    // Both triangles share the edge from bottom-left to top-right and run the same way round.
    uint16_t indices[6] = {2, 0, 1, 2, 1, 3};
    CMini3D::polyList(vertices, 4, indices, 2);
    // The states changed above go back to their defaults, so one quad's blending does not leak
    // into the next.
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setDestBlend(0);
    CMini3D::setSrcBlend(0);
    CMini3D::disableAlphaBlend();
}

void COverlay::drawHealthBar(const int32_t bar, const float stack) {
    if (bar < 0 || bar >= barCount) {
        return;
    }
    const int32_t alpha = hud::toInt(hud::clampValue(barFade[bar], 0.0f, 1.0f) * 254.0f);
    if (alpha <= 1) {
        return;
    }
    const float s = hud::scaleX;
    const float cx = 80.0f * s + hud::frameOffsetX;
    // Each full step of the stack moves the bar up 80 units: the first is centred at 405, the
    // second at 325.
    const float cy = (405.0f - 80.0f * stack) * s;
    const float b = 0.4f * s;
    const SBarHealth state = barHealth(barActor[bar]);
    const float h = state.health;

    const float faceW = 130.0f * b + 1.0f;
    const float faceH = 159.0f * b + 1.0f;
    const float faceX = cx - faceW / 2.0f + 6.0f;
    SHudQuad face = hudQuad(&barFace[bar], 64.0f, 0.0f, 0.0f, 64.0f, 64.0f, faceX, cy - 79.0f * b - 1.0f, faceW,
                            faceH, whiteWithAlpha(alpha));
    if (strcasecmp(barFace[bar].name, hud::gFaceTexture.name) == 0) {
        // The factor 7.9 keeps a full fade on frame 7, the last of the sheet's 4 x 2 cells; 8
        // would step past it. Frame 5 is column 1, row 1, so its texels start at 33 and 65.
        const int32_t frame = hud::toInt(hud::clampValue(hud::rageFade, 0.0f, 1.0f) * 7.9f);
        const float column = static_cast<float>(frame % 4);
        const float row = static_cast<float>(frame / 4);
        face.textureSize = 128.0f;
        face.texLeft = 1.0f + 32.0f * column;
        face.texTop = 1.0f + 64.0f * row;
        face.texRight = 32.0f + 32.0f * column;
        face.texBottom = 64.0f + 64.0f * row;
    }
    drawQuad(&face, 0);

    const float damageY = cy - 79.0f * b;
    // The sixth power keeps the damage picture faint until health is low: at half health the alpha
    // is 254 / 64, about 3, and at a tenth it is 134.
    const int32_t damageAlpha = hud::toInt(static_cast<float>(alpha) * std::pow(1.0f - h, 6.0f));
    // The left texel is greater than the right one, which mirrors the picture.
    SHudQuad damage = hudQuad(&hud::gFixedTexture, 256.0f, 110.0f, 1.0f, 18.0f, 158.0f, faceX, damageY, faceW, faceH,
                              whiteWithAlpha(damageAlpha));
    drawQuad(&damage, 0);

    // The doubling reaches the limit at a flash of about 0.35, so a full hit holds its strongest
    // red for some 0.65 seconds and then fades over the rest.
    const int32_t flash = std::min(hud::toInt(hud::clampValue(barFlash[bar], 0.0f, 1.0f) * 2.0f * 255.0f),
                                   static_cast<int32_t>(kFlashLimit));
    if (flash > 0) {
        // Scaled by the bar's own alpha so that the flash fades with it; 254 is the full value
        // here.
        CMini3D::setARGB(argb(flash * alpha / 254, 200, 20, 20));
        // Needed because drawQuad has just switched blending off.
        CMini3D::enableAlphaBlend();
        CMini3D::fillRect(hud::toInt(faceX), hud::toInt(damageY), hud::toInt(faceX + faceW), hud::toInt(damageY + faceH));
        CMini3D::setAlpha(1.0f);
    }

    if (state.rageOn || state.rageReady) {
        SHudQuad icon = hudQuad(&hud::gFixedTexture, 256.0f, 234.0f, 78.0f, 255.0f, 97.0f, 79.0f * s + hud::frameOffsetX,
                                380.0f * s + s * s * s, 19.8f * s, 18.0f, whiteWithAlpha(alpha * 200 / 255));
        drawQuad(&icon, 0);
    }

    SHudQuad backing = hudQuad(&hud::gWhiteTexture, 256.0f, 0.0f, 1.0f, 20.0f, 159.0f, cx - 71.5f * b - 1.0f,
                               cy - 79.0f * b - 1.0f, 25.0f * b, 159.0f * b, argb(alpha, 10, 10, 10));
    drawQuad(&backing, 0);

    // The texture's top edge moves together with the quad's, so the fill is cropped and not
    // squeezed, and its foot stays at cy + 80 * b. At half health top is 80.5; at zero the height
    // is 0 and drawQuad skips the quad.
    const float top = 160.0f - 159.0f * h;
    int32_t red = 180;
    int32_t green = 180;
    // Green turns to yellow at half health, then to red: 1.0 gives red 0 and green 180, 0.5 gives
    // 180 for both, 0.25 gives red 180 and green 90.
    if (h >= 0.5f) {
        red = hud::toInt(180.0f - (h - 0.5f) * 360.0f);
    } else {
        green = hud::toInt(h * 360.0f);
    }
    SHudQuad fill = hudQuad(&hud::gFixedTexture, 256.0f, 0.0f, top, 20.0f, 159.0f, cx - 70.5f * b,
                            cy - 80.0f * b + top * b, 23.0f * b, 159.0f * h * b, argb(alpha, red, green, 10));
    drawQuad(&fill, 0);

    // Drawn last so that its border lies over the edges of the face, the flash and the fill.
    SHudQuad frame = hudQuad(&hud::gFixedTexture, 256.0f, 105.0f, 1.0f, 232.0f, 170.0f, cx - 80.5f * b, cy - 85.5f * b,
                             161.0f * b, 171.0f * b, kFrameColour);
    drawQuad(&frame, 0);
}

void COverlay::drawObjectiveIcon(const int32_t objective, const int32_t state) {
    // Texel rectangles of the five icons in "objective.tif".
    static constexpr float kIconTexels[kObjectives][4] = {
        {1.0f, 1.0f, 32.0f, 32.0f},   {33.0f, 1.0f, 62.0f, 32.0f}, {1.0f, 33.0f, 32.0f, 62.0f},
        {33.0f, 33.0f, 62.0f, 62.0f}, {63.0f, 1.0f, 93.0f, 32.0f},
    };
    if (objective < 0 || objective >= kObjectives) {
        return;
    }
    // Counted after the range check, so a bad index takes no slot. Counting from 1 fills the row
    // from right to left without gaps for hidden objectives: at scale 1 the first icon starts at
    // 556.5 and the second at 523.
    const int32_t n = ++hud::objectiveShown;
    const float s = hud::scaleX;
    const float os = 0.9f * s;
    const float x0 = 590.0f * s + hud::frameOffsetX;
    const float y = hud::objectiveRowY * s;
    const float count = static_cast<float>(n);

    // State 1 is tinted with the red set; any other state reaching this point gets the grey one.
    const int32_t* const colour = state == 1 ? hud::gRedSet : hud::gGreySet;
    const float* const texels = kIconTexels[objective];
    SHudQuad icon = hudQuad(&hud::gObjectiveTexture, 128.0f, texels[0], texels[1], texels[2], texels[3],
                            x0 - count * (35.0f * os + 2.0f), y, 35.0f * os, 35.0f * os,
                            argb(kObjectiveAlpha, colour[0], colour[1], colour[2]));
    drawQuad(&icon, 0);

    SHudQuad frame = hudQuad(&hud::gFixedTexture, 256.0f, 219.0f, 170.0f, 255.0f, 214.0f, x0 - os - 37.0f * count * os,
                             y - os, 37.0f * os, 37.0f * os, kFrameColour);
    drawQuad(&frame, 0);
}

void COverlay::drawPickupLines() {
    if (lineFont == nullptr) {
        return;
    }
    const float s = hud::scaleX;
    const int32_t x = hud::toInt(static_cast<float>(hud::toInt(10.0f * s)) + hud::frameOffsetX);
    int32_t y = hud::toInt(100.0f * s);
    for (int32_t i = 0; i < hud::lineCount; ++i) {
        // The remaining seconds serve as the alpha, so a line stays solid until its last second
        // and then fades out.
        CMini3D::setAlpha(std::min(hud::lineTime[i], 1.0f));
        lineFont->drawString(hud::lineText[i], x, y, 255, 0);
        // The oldest line is on top, and the rest move up by one line when it expires.
        y += lineFont->lineHeight;
    }
}
