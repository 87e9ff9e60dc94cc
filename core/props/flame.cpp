// Flames: placed fires with their light and shared torch sounds.
#include "core/props/flame.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "support/random.h"

#include <cmath>
#include <cstdio>
#include <utility>

// Runs a placed fire from the condition that lights it to the one that puts it out. process ages
// the fire and, while it is lit, moves the strip animation on and sees to sound and light;
// renderSecondPass then takes size and opacity from currentLook and draws the layers. Flames share
// the textures, the torch sound slots and one flicker radius, so one flame's sound or light
// affects the others. setup has to come first, because it sets the box that the drawing measures
// by.
SActorType CFlame::actorType;
int32_t CFlame::loadedVersion = CFlame::kVersion;

STorchSoundSlot CFlame::torchSoundSlots[kTorchSoundSlots];
float CFlame::flickerRadius = 0.0f;
STextureRef CFlame::flameStripTextures[kFlameStripTextures] = {
    {kTextureRefTag, 0, "FLAMESTRIP1.TIF"},
    {kTextureRefTag, 0, "FLAMESTRIP2.TIF"},
    {kTextureRefTag, 0, "FLAMESTRIP3.TIF"},
};

namespace {

const SActorTypeRegistrar registerFlame(CFlame::actorType, "CFlame", newActorOfClass<CFlame>, &CFlame::loadedVersion,
                                        CFlame::kVersion, &CBraskActor::actorType, sizeof(CFlame));

// Torch sounds start within 50 units of the listener.
constexpr float kTorchHearingSq = 2500.0f;
constexpr int32_t kNoFlameDrawn = 3;
constexpr int32_t kFullOpacity = 155;
constexpr int32_t kEditingOpacity = 125;
constexpr uint32_t kStripColour = 0xCD9B69u;
constexpr int32_t kFlameRenderFlags = 64;
constexpr int32_t kStripRows = 4;
// The lower edge of each cell is left out so the strip above does not bleed in.
constexpr float kCellGap = 0.04f;

}  // namespace

CFlame::CFlame() {
    renderMain = 0;
    renderSecond = 1;
    // The radius is shared, so creating a flame also restarts the flicker of those already
    // burning.
    flickerRadius = 0.0f;
}

// The opacity goes into the top byte: 155 (0x9B) gives 0x9BCD9B69. It wraps instead of clamping,
// so 256 would come out as 0.
uint32_t CFlame::stripColour(const int32_t alpha) {
    return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | kStripColour;
}

void CFlame::setup() {
    CBraskActor::setup();
    for (STextureRef& texture : flameStripTextures) {
        selectTexture(&texture, 0);
    }
    // Random mirroring, start frame and rate keep neighbouring flames out of step; at 15 to 25
    // frames a second, 32 frames last about 2.1 to 1.3 seconds.
    mirrorTexture = randomNumber() & 1;
    framePosition = static_cast<float>(randomInt(0, 16));
    frameRate = randomFloat(15.0f, 25.0f);
    // Relative to the actor, with 0.1 to spare below and above. currentLook sinks a dying flame by
    // these same heights, so changing the box changes that movement too.
    setBoundingBox(CVector{-0.5f * flameSize.x, -0.1f, -0.5f * flameSize.z},
                   CVector{0.5f * flameSize.x, flameSize.y + 0.1f, 0.5f * flameSize.z});
}

void CFlame::process(const float step) {
    age += step;
    // 1.0 is the first age past the growing-in, so currentLook gives the full flame here as long
    // as lifeSpan is at least 2.
    if (perpetual != 0 && age > 1.0f) {
        age = 1.0f;
    }
    // The age also counts while the flame is out, so lighting has to restart it for the flame to
    // grow in.
    if (onEvent[0] != '\0' && flameState == 0 && gEventList->testCondition(onEvent)) {
        age = 0.0f;
        flameVisible = 1;
        flameState = 1;
    }
    // Tested after the lighting, so when both conditions hold in one frame the flame ends up out.
    if (offEvent[0] != '\0' && flameState != 0 && gEventList->testCondition(offEvent)) {
        // The torch sound runs out by itself.
        flameState = 0;
        return;
    }
    if (flameState == 0) {
        return;
    }

    framePosition += step * frameRate;
    if (framePosition >= static_cast<float>(frameCount)) {
        framePosition -= static_cast<float>(frameCount);
    }
    // A long, negative or broken step would leave the strips' frame outside the animation.
    if (!(framePosition >= 0.0f && framePosition < static_cast<float>(frameCount))) {
        // The single subtraction above covers ordinary steps. A 4 second step at 20 frames a
        // second from frame 5 gives 85, then 53, and the remainder here is 21. A tiny negative
        // remainder plus 32 can round to 32 itself, which the last test turns into 0.
        const float wrapped = std::fmod(framePosition, static_cast<float>(frameCount));
        framePosition = std::isfinite(wrapped) ? (wrapped < 0.0f ? wrapped + static_cast<float>(frameCount) : wrapped)
                                               : 0.0f;
        if (!(framePosition < static_cast<float>(frameCount))) {
            framePosition = 0.0f;
        }
    }
    angles = CVector{0.0f, 0.0f, 0.0f};

    if (playSoundFlag == 0) {
        if (torchSoundHandle != 0) {
            gSound.stop(torchSoundHandle);
            torchSoundHandle = 0;
        }
    } else if (!gSound.isPlaying(torchSoundHandle) && gSound.distSqToListener(position) < kTorchHearingSq) {
        startTorchSound();
    }

    if (smoking != 0) {
        smokeTimer -= step;
        if (smokeTimer < 0.0f) {
            smokeTimer = randomFloat(0.2f, 0.4f);
        }
    }

    if (globeScalar > 0.0f) {
        addFlickerLight();
    }
}

// Takes the first slot whose sound has ended, otherwise the farthest one that is strictly farther
// than this flame. With slots at squared distances 100, 900, 1600 and 225, a flame at 400 takes
// the third. A flame that lost its slot may try again in process, but the strict comparison keeps
// two equally distant flames from taking it from each other in turn.
void CFlame::startTorchSound() {
    int32_t chosen = -1;
    for (int32_t i = 0; i < kTorchSoundSlots; ++i) {
        if (!gSound.isPlaying(torchSoundSlots[i].handle)) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        // All four play: the farthest one gives way, when it is farther than this flame.
        float farthest = gSound.distSqToListener(position);
        for (int32_t i = 0; i < kTorchSoundSlots; ++i) {
            const float distanceSq = gSound.distSqToListener(torchSoundSlots[i].position);
            if (distanceSq > farthest) {
                farthest = distanceSq;
                chosen = i;
            }
        }
        if (chosen < 0) {
            return;
        }
    }
    STorchSoundSlot& slot = torchSoundSlots[chosen];
    if (slot.handle != 0) {
        gSound.stop(slot.handle);
    }
    char sound[64];
    std::snprintf(sound, sizeof(sound), "torch.wav * %f", static_cast<double>(randomFloat(0.95f, 1.05f)));
    // The random start position is set between push and pop so that it stays with this sound;
    // starting at different points keeps several torches from crackling in unison.
    pushSfxOptions();
    setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
    torchSoundHandle = CBraskActor::playSound(sound);
    slot.handle = torchSoundHandle;
    slot.position = position;
    popSfxOptions();
}

// Moves the shared radius by a random step, then forces it into this flame's own range. A
// globeScalar of 10 with intensity 1 allows 4.5 to 14.5. Each burning flame with a light takes its
// own step, so several of them move the radius several times a frame.
void CFlame::addFlickerLight() {
    const uint32_t red = static_cast<uint32_t>(randomInt(230, 255));
    const uint32_t green = static_cast<uint32_t>(randomInt(210, 230));
    const uint32_t blue = static_cast<uint32_t>(randomInt(180, 200));
    const uint32_t colour = 0xFF000000u | red << 16 | green << 8 | blue;
    const float lo = globeScalar * 0.45f * intensity;
    const float hi = globeScalar * 1.45f * intensity;
    flickerRadius += randomFloat(-randomness, randomness);
    // Written so that a radius that is not a number starts again from the low end.
    if (!(flickerRadius >= lo)) {
        flickerRadius = lo;
    }
    if (flickerRadius > hi) {
        flickerRadius = hi;
    }
    gSet->addDynamicLight(position, flickerRadius, colour, 0, castShadows != 0 ? 1 : 0);
}

// Dying down is tested before growing in, so it wins when a short life span makes both apply. With
// the default size and life span, age 3.5 leaves r at 0.5: opacity 127, height 1.5 and the base
// 1.0 above the position. At age 0.5 the growing flame has half its width, opacity 31 and height
// 1.25.
CFlame::SFlameLook CFlame::currentLook() const {
    SFlameLook look = {kFullOpacity, flameSize.x, flameSize.y, position.y};
    const float remaining = lifeSpan - age;
    if (remaining < 1.0f) {
        // Dying down: the flame fades and sinks into the top of its box. Past its life span it
        // stays faded out.
        const float r = remaining > 0.0f ? remaining : 0.0f;
        look.alpha = static_cast<int32_t>(255.0f * r);
        look.height = 0.5f * (1.0f + r) * flameSize.y;
        look.baseY = position.y + box.max.y - r * (box.max.y - box.min.y);
    } else if (age < 1.0f) {
        // Growing in; an age below 0 from a file is drawn as just lit.
        const float grown = age > 0.0f ? age : 0.0f;
        look.width = flameSize.x * grown;
        look.alpha = static_cast<int32_t>(125.0f * grown * grown);
        look.height = (0.75f * grown + 0.25f) * flameSize.y;
    }
    // While editing, the flame keeps a fixed opacity and full size, so it can be seen and placed
    // at whatever age it has.
    if (gMission.editMode != 0) {
        look.alpha = kEditingOpacity;
        look.width = flameSize.x;
        look.height = flameSize.y;
    }
    return look;
}

int32_t CFlame::renderSecondPass() {
    if ((flameState == 0 && gMission.editMode == 0) || gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    const SFlameLook look = currentLook();
    const float offset = 0.01f * flameSize.length();
    CVector base = {position.x, look.baseY, position.z};
    for (int32_t layer = 0; layer < kFlameStripTextures; ++layer) {
        // The offset accumulates: the layers lie at -offset, 0 and +offset along world z, so they
        // do not share one plane.
        base.z += layer == 0 ? -offset : offset;
        drawLayer(layer, base, look);
    }
    return flameVisible;
}

void CFlame::drawLayer(const int32_t layer, const CVector& base, const SFlameLook& look) {
    // The box is relative to the actor, so the model position is set before the visibility test.
    // Both early exits come before the transform is pushed, which keeps push and pop paired.
    CMini3D::setModelPosition(base);
    flameVisible = gSet->isBoxVisible(box) ? 1 : 0;
    if (flameVisible == 0 || whichFlame == kNoFlameDrawn) {
        return;
    }
    // The first strip has 8 columns by 4 rows, the others 4 by 4, so those run twice per cycle.
    // Frame 21 is column 5, row 2 in the first; in the others it becomes 5, which is column 1, row
    // 1.
    int32_t frame = static_cast<int32_t>(framePosition);
    int32_t columns = 8;
    float widthScale = 0.5f;
    if (layer != 0) {
        columns = 4;
        widthScale = 1.0f;
        if (frame >= 16) {
            frame -= 16;
        }
    }
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    // Only the camera's yaw is used, so the flame stays upright when seen from above or below.
    CMini3D::pushTransformAngles(CVector{0.0f, cameraAngles.y, 0.0f}, CVector{0.0f, 0.0f, 0.0f});

    const float cellWidth = 1.0f / static_cast<float>(columns);
    float ua = static_cast<float>(frame % columns) * cellWidth;
    float ub = ua + cellWidth;
    const float va = static_cast<float>(frame / columns) / static_cast<float>(kStripRows);
    const float vb = va + 1.0f / static_cast<float>(kStripRows) - kCellGap;
    if (mirrorTexture != 0) {
        std::swap(ua, ub);
    }
    const float s = 0.5f * look.width * widthScale;
    const float h = look.height;
    const uint32_t colour = stripColour(look.alpha);
    SVertexD3DL quad[4] = {
        {s, 0.0f, 0.0f, 0u, colour, 0u, ua, vb},
        {s, h, 0.0f, 0u, colour, 0u, ua, va},
        {-s, h, 0.0f, 0u, colour, 0u, ub, va},
        {-s, 0.0f, 0.0f, 0u, colour, 0u, ub, vb},
    };
    uint16_t triangles[6] = {3, 2, 0, 2, 1, 0};

    selectTexture(&flameStripTextures[layer], 0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(kAdditiveBlend);
    // Blending, fog and render flags are global to the renderer, so they are put back after
    // drawing; fog returns only if it was on.
    const int32_t fogWasOn = CMini3D::fogEnabled;
    CMini3D::disableFog();
    CMini3D::setRenderFlags(kFlameRenderFlags);
    CMini3D::polyList(quad, 4, triangles, 2);
    CMini3D::popMatrix();
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    if (fogWasOn != 0) {
        CMini3D::enableFog();
    }
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

// Each guard names the version that introduced its properties, so loading an older file leaves the
// later members at their defaults. A new property needs a higher kVersion and its own guard.
void CFlame::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CFlame class version", "CFlame");
    }
    CBraskActor::exchangeProperties();
    propertyVector(&flameSize, "flameSize");
    if (version >= 2) {
        propertyInt(&whichFlame, "whichFlame");
        propertyFloat(&globeScalar, "globeScalar");
    }
    if (version >= 3) {
        propertyString(onEvent, sizeof(onEvent), "onEvent");
    }
    if (version >= 4) {
        propertyString(offEvent, sizeof(offEvent), "offEvent");
    }
    if (version >= 5) {
        propertyInt(&flameState, "flameState");
    }
    if (version >= 6) {
        propertyFloat(&intensity, "intensity");
        propertyFloat(&randomness, "randomness");
    }
    if (version >= 7) {
        propertyInt(&burnHero, "burnHero");
        propertyInt(&burnEnemy, "burnEnemy");
    }
    if (version >= 8) {
        propertyFloat(&lifeSpan, "lifeSpan");
        propertyFloat(&age, "age");
        propertyBool(&smoking, "smoking");
    }
    if (version >= 9) {
        propertyBool(&perpetual, "perpetual");
    }
    if (version >= 10) {
        propertyInt(&playSoundFlag, "playSound");
    }
    if (version >= 11) {
        propertyInt(&castShadows, "castShadows");
    }
    if (propertyLoading()) {
        requireSizeVector(flameSize, "flameSize");
    }
}
