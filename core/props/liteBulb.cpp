// Lamps: their light, glow, halo and hum.
#include "core/props/liteBulb.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/SWorkVertex.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "support/random.h"

#include <cmath>
#include <cstdint>

// Runs a lamp in three stages: process switches it and feeds its light and hum, render draws the
// mesh, and renderSecondPass adds the halo. lightState links them, deciding on the dynamic light
// and the halo, while drawnFlag carries the visibility found by render into the second pass, so
// render has to come first. setup prepares the mesh's box, the texture and the halo size used by
// the later stages.
SActorType CLiteBulb::actorType;
int32_t CLiteBulb::loadedVersion = CLiteBulb::kVersion;

namespace {

const SActorTypeRegistrar registerLiteBulb(CLiteBulb::actorType, "CLiteBulb", newActorOfClass<CLiteBulb>,
                                           &CLiteBulb::loadedVersion, CLiteBulb::kVersion, &CBraskActor::actorType,
                                           sizeof(CLiteBulb));

// The halo sits this far in front of the bulb, toward the camera.
constexpr float kHaloLift = 1.15f;
// Half the halo's side in units of haloSize: a haloSize of 0.5 gives a square 4 units wide.
constexpr float kHaloScale = 4.0f;
// The texture is sampled from 0.05 to 0.95, leaving out a narrow border on each side.
constexpr float kHaloEdgeUV = 0.05f;
constexpr float kHaloFarUV = 0.95f;
constexpr int32_t kHaloRenderFlags = 64;

// Legacy values read from old files; nothing uses them.
struct SDarkMapLegacy {
    int32_t type = 0;
    char texture[257] = {};
    float intensity = 0.0f;
};
SDarkMapLegacy gDarkMapLegacy;

uint32_t colourByte(const int32_t value) {
    // Keeps the low eight bits, so a value cannot spill into its neighbour when a colour is
    // packed; it wraps and does not clamp, so 256 becomes 0 and -1 becomes 255.
    return static_cast<uint32_t>(value) & 0xFFu;
}

bool playsSomething(const char* const sound) {
    return sound[0] != '\0';
}

}  // namespace

CLiteBulb::CLiteBulb() {
    model.setName(kDefaultModel);
}

float CLiteBulb::haloFade(const float x, const float y) {
    // The centre gives 1, x = 0.5 with y = 0 gives 0.6, and any point on an edge gives 0.2. Both
    // inputs have to lie in -1..1, because two factors below zero would multiply to a positive
    // value again.
    return (1.0f - std::fabs(x)) * (1.0f - std::fabs(y)) * 0.8f + 0.2f;
}

CSimpleModel* CLiteBulb::firstMesh() {
    return firstModelMesh(model);
}

void CLiteBulb::setup() {
    CBraskActor::setup();
    model.preCache();
    // A model without meshes: an empty box, and nothing is drawn.
    setBoxFromMesh(*this, firstMesh());
    // Cleared before the name is looked at, so a lamp without a texture name is left with index 0.
    lightTexture.index = 0;
    if (lightTexture.name[0] != '\0') {
        selectTexture(&lightTexture, 0);
    }
    // Overwrites whatever value the field held before setup.
    renderSecond = 1;
    // A copy taken once, after the box is set; a later change of boundRadius does not resize the
    // halo.
    haloSize = boundRadius;
}

void CLiteBulb::process(const float step) {
    // Taken before the conditions are tested, so a switch made in this frame reaches
    // selfIlluminated in the next one.
    selfIlluminated = lightState;
    // Only the condition that can change the current state is tested, which limits the lamp to one
    // switch per frame. If both conditions hold, it changes state every frame.
    if (lightState == 0) {
        if (gEventList->testCondition(liteOnEvent)) {
            if (playsSomething(liteOnWavName)) {
                playSound(liteOnWavName);
            }
            lightState = 1;
        }
    } else if (gEventList->testCondition(liteOffEvent)) {
        if (playsSomething(liteOffWavName)) {
            playSound(liteOffWavName);
        }
        lightState = 0;
    }
    // Comes after the switching, so a lamp turned on in this frame already gives light and one
    // turned off gives none. The light is added anew in each frame that passes this test.
    if (lightState != 0 && lightEmitLight != 0 && gGameView.mode != kViewModeAura) {
        CVector offset;
        // The offset is in the lamp's own frame; turning it first keeps the light at the same spot
        // of a rotated model.
        rotation.transform(offset, lightPosOffset);
        // Packed as alpha, red, green, blue from the top byte down: 255, 255, 128, 0 gives
        // 0xFFFF8000.
        const uint32_t colour = colourByte(haloColorAlpha) << 24 | colourByte(haloColorRed) << 16 |
                                colourByte(haloColorGreen) << 8 | colourByte(haloColorBlue);
        gSet->addDynamicLight(position + offset, lightRadius, colour, 0, castShadows != 0 ? 1 : 0);
    }
    // The hum does not depend on lightState: it is started again whenever its handle is no longer
    // playing.
    if (playsSomething(loopWavName) && !gSound.isPlaying(loopSoundHandle)) {
        // Bulbs start their hum at different points.
        pushSfxOptions();
        setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
        loopSoundHandle = playSound(loopWavName);
        // Pairs with the push above, so the random start point does not carry over to other
        // sounds.
        popSfxOptions();
    }
    CBraskActor::process(step);
}

int32_t CLiteBulb::render() {
    CSimpleModel* const mesh = firstMesh();
    // Fewer than three vertices cannot make a triangle.
    if (mesh == nullptr || mesh->vertexCount <= 2 || mesh->faceCount < 1) {
        return 0;
    }
    pushModelMatrix();
    // Kept in a member because renderSecondPass relies on it to skip the halo of a lamp that is
    // out of view.
    drawnFlag = gSet->isBoxVisible(box) ? 1 : 0;
    if (drawnFlag != 0) {
        gSet->renderMesh(mesh);
    }
    popModelMatrix();
    return drawnFlag;
}

int32_t CLiteBulb::renderSecondPass() {
    if (drawnFlag == 0) {
        return 0;
    }
    if (lightHaloFlag == 0 || lightState == 0 || gGameView.mode == kViewModeAura) {
        return 1;
    }
    const CVector origin = {0.0f, 0.0f, 0.0f};
    CVector camera;
    CMini3D::getCameraPosition(camera);
    const CVector toCamera = camera - position;
    const float distance = toCamera.length();
    // Scales the vector to the camera to a length of 1.15: at distance 11.5 the factor is 0.1. A
    // camera exactly at the lamp gives no direction, and the test avoids dividing by zero.
    const CVector centre = distance > 0.0f ? position + toCamera * (kHaloLift / distance) : position;
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    CMini3D::setModelPosition(origin);
    // With the camera's own angles the square, built in the x-y plane, faces the viewer. From here
    // on the origin stands for the halo's centre, which is why origin is what gets projected and
    // tested for fog.
    CMini3D::pushTransformAngles(cameraAngles, centre);
    SWorkVertex projected = {};
    CMini3D::projectPoint(origin, &projected);
    const int32_t fogWasOn = CMini3D::fogEnabled;
    // A zero outcode means the centre is inside the view, which also keeps the inputs of haloFade
    // in range.
    if (projected.outcode == 0) {
        float fade = haloFade(projected.x * projected.invZ, projected.y * projected.invZ);
        if (fogWasOn != 0) {
            CMini3D::disableFog();
            // Fog is applied by hand as a loss of opacity: a fade of 0.6 under fog of 0.5 becomes
            // 0.3, an alpha byte of 76.
            fade *= 1.0f - CMini3D::getFogAmount(origin);
        }
        if (fade > 0.0f) {
            const float h = kHaloScale * haloSize;
            // The top byte is the computed fade; haloColorAlpha goes into the dynamic light and
            // not into the halo.
            const uint32_t colour = static_cast<uint32_t>(fade * 255.0f) << 24 | colourByte(haloColorRed) << 16 |
                                    colourByte(haloColorGreen) << 8 | colourByte(haloColorBlue);
            SVertexD3DL square[4] = {
                {h, h, 0.0f, 0u, colour, 0u, kHaloEdgeUV, kHaloEdgeUV},
                {-h, h, 0.0f, 0u, colour, 0u, kHaloFarUV, kHaloEdgeUV},
                {-h, -h, 0.0f, 0u, colour, 0u, kHaloFarUV, kHaloFarUV},
                {h, -h, 0.0f, 0u, colour, 0u, kHaloEdgeUV, kHaloFarUV},
            };
            // Two triangles that share the diagonal from corner 0 to corner 2.
            uint16_t triangles[6] = {0, 3, 2, 0, 2, 1};
            selectTexture(&lightTexture, 0);
            CMini3D::setRenderFlags(kHaloRenderFlags);
            CMini3D::enableAlphaBlend();
            CMini3D::setDestBlend(kAdditiveBlend);
            CMini3D::polyList(square, 4, triangles, 2);
        }
    }
    // The states are put back even when no halo was drawn, since fog may be off by now and the
    // matrix is still pushed.
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    if (fogWasOn != 0) {
        CMini3D::enableFog();
    }
    CMini3D::popMatrix();
    return 1;
}

void CLiteBulb::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    position = newPosition;
    // applyOrientation takes no arguments, so the new angles have to be stored before it is
    // called.
    angles = newAngles;
    applyOrientation();
}

void CLiteBulb::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CLiteBulb class version", "CLiteBulb");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyString(loopWavName, sizeof(loopWavName), "loopWavName");
    propertyInt(&groundType, "groundType");
    if (version == 1) {
        propertyInt(&collisionFlag, "collisionFlag");
    }
    propertyInt(&lightState, "lightState");
    propertyInt(&haloColorRed, "haloColorRed");
    propertyInt(&haloColorGreen, "haloColorGreen");
    propertyInt(&haloColorBlue, "haloColorBlue");
    propertyInt(&haloColorAlpha, "haloColorAlpha");
    propertyInt(&lightEmitLight, "lightEmitLight");
    if (version > 2) {
        propertyFloat(&lightRadius, "lightRadius");
    }
    propertyString(liteOnEvent, sizeof(liteOnEvent), "liteOnEvent");
    propertyString(liteOffEvent, sizeof(liteOffEvent), "liteOffEvent");
    propertyString(liteOnWavName, sizeof(liteOnWavName), "liteOnWavName");
    propertyString(liteOffWavName, sizeof(liteOffWavName), "liteOffWavName");
    propertyInt(&lightHaloFlag, "lightHaloFlag");
    // Fields dropped in version 6 are still exchanged at their old place in the sequence, into
    // locals that are then discarded.
    if (version < 6) {
        int32_t noShadow = 0;
        float fieldOfView = 0.0f;
        propertyInt(&noShadow, "lightNoShadowFlag");
        propertyFloat(&fieldOfView, "lightFOVinDegrees");
    }
    propertyVector(&lightPosOffset, "lightPosOffset");
    if (version < 6) {
        CVector orientOffset = {0.0f, 0.0f, 0.0f};
        propertyVector(&orientOffset, "lightOrientOffset");
    }
    propertyTextureName(&lightTexture, "lightTexture");
    if (version < 4) {
        propertyInt(&gDarkMapLegacy.type, "darkMapType");
        propertyString(gDarkMapLegacy.texture, sizeof(gDarkMapLegacy.texture), "darkmapTexture");
        propertyFloat(&gDarkMapLegacy.intensity, "darkMapIntensity");
    }
    propertyInt(&renderSecond, "isTransparent");
    if (version >= 5) {
        propertyInt(&castShadows, "castShadows");
    }
    if (propertyLoading()) {
        // A radius or offset that is not finite would go straight into the dynamic light.
        requireFiniteFloat(lightRadius, "lightRadius");
        requireFiniteVector(lightPosOffset, "lightPosOffset");
    }
}
