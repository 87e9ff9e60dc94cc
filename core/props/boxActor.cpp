// The general placed prop: its looks, damage, rigid box, carrying and light bulb.
#include "core/props/boxActor.h"

#include "core/actors/actorProperty.h"
#include "core/actors/attackTypes.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "engine/CImageFile.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

SActorType CBoxActor::actorType;
int32_t CBoxActor::loadedVersion = CBoxActor::kVersion;

namespace {

const SActorTypeRegistrar registerBoxActor(CBoxActor::actorType, "CBoxActor", newActorOfClass<CBoxActor>,
                                           &CBoxActor::loadedVersion, CBoxActor::kVersion, &CBraskActor::actorType,
                                           sizeof(CBoxActor));

// The pickupType that getInteractionType reports to any actor; other types are reported to heroes
// only.
constexpr int32_t kCarryAny = 3;
constexpr int32_t kImpactDebrisType = 11;
constexpr int32_t kDebrisCount = 10;
// How long takeDamage turns further hits away after one that counted; process counts it down by
// the step.
constexpr float kHitDelay = 0.5f;
// The smallest amount at which the box's own impacts damage it.
constexpr float kSelfHitMinimum = 5.0f;
// Chunks leave within this angle (50 degrees) of the line from the hit.
constexpr float kChunkCone = 0.87266463f;
// The trail is this share of the box's diagonal: a box of 3 by 4 by 0 has diagonal 5 and trail
// size 0.75.
constexpr float kChunkTrailScale = 0.15f;
constexpr float kLightConeDepth = 255.0f;

bool named(const char* const text) {
    return text[0] != '\0';
}

// Without the clamp, a value such as 300 would spill into the neighbouring channel when the colour
// is packed.
uint32_t colourChannel(const int32_t value) {
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

CVector boxCentre(const CBoundingBox3D& box) {
    return (box.min + box.max) * 0.5f;
}

// The share of an impact that becomes damage: all for glass, three quarters for wood, a quarter
// for any other ground type.
float impactFactor(const int32_t ground) {
    if (ground == GROUND_GLASS) {
        return 1.0f;
    }
    if (ground == GROUND_WOOD) {
        return 0.75f;
    }
    return 0.25f;
}

// Keys older files carry and the box drops.
struct SDroppedKeys {
    char text[kBoxTextSize] = {};
    char model[kKeyFramedModelNameSize] = {};
    int32_t value = 0;
};

}  // namespace

CBoxActor::CBoxActor() {
    model.setName(kDefaultModel);
    // Negative marks a sim box that has not been set up yet; setup looks for it and calls
    // resetSimBox.
    simBox.awake = -1;
}

CBoxActor::~CBoxActor() = default;

// Gives null for a model that is not loaded, a missing part list or an index out of range, so
// callers test the result instead of the index.
CSimpleModel* CBoxActor::partMesh(const int32_t index) {
    if (model.modelPtr == nullptr) {
        return nullptr;
    }
    C3DModel* const loaded = model.getModelPtr();
    if (loaded == nullptr || loaded->parts == nullptr || index < 0 || index >= loaded->partCount) {
        return nullptr;
    }
    return loaded->parts[index];
}

// Picks the part to show from the hit points, the worst state first. With 100 at the start and all
// three parts present, 50 still shows the intact part, 49 the damaged one and 0 the broken one. A
// state without a part of its own falls through to the next test, and part 0 is the last resort.
int32_t CBoxActor::currentModel() const {
    if (brokenPart >= 0 && hitPoints <= 0.0f) {
        return brokenPart;
    }
    if (damagedPart >= 0 && hitPoints < 0.5f * initialHitPoints) {
        return damagedPart;
    }
    return intactPart >= 0 ? intactPart : 0;
}

void CBoxActor::findParts() {
    intactPart = -1;
    damagedPart = -1;
    brokenPart = -1;
    C3DModel* const loaded = model.getModelPtr();
    if (loaded->partNames == nullptr) {
        return;
    }
    for (int32_t i = 0; i < loaded->partCount; ++i) {
        const char* const partName = loaded->partNames[i];
        if (partName == nullptr) {
            continue;
        }
        // The tests are independent and later parts overwrite earlier ones, so the last match for
        // each state wins.
        if (matchWildcard("*broken*", partName, 0) != 0) {
            brokenPart = i;
        }
        if (matchWildcard("*intact*", partName, 0) != 0) {
            intactPart = i;
        }
        if (matchWildcard("*damaged*", partName, 0) != 0) {
            damagedPart = i;
        }
    }
    // A lone part also serves as the intact one, whatever its name matched above.
    if (loaded->partCount == 1) {
        intactPart = 0;
    }
}

// Fits the local box to the part that currentModel selects, so it has to run again after the hit
// points or the part indexes change. Without a mesh the box shrinks to a point at the origin.
void CBoxActor::updateBoundingBox() {
    const CSimpleModel* const mesh = partMesh(currentModel());
    if (mesh == nullptr) {
        const CVector none = {0.0f, 0.0f, 0.0f};
        setBoundingBox(none, none);
        return;
    }
    setBoundingBox(CVector{mesh->boundsMin[0], mesh->boundsMin[1], mesh->boundsMin[2]},
                   CVector{mesh->boundsMax[0], mesh->boundsMax[1], mesh->boundsMax[2]});
}

// Sets the sim box up anew from the actor's present place, angles and box. A box that is
// weightless or not live is only marked as resting, and one whose model is not loaded goes back to
// -1, so that a later setup tries again.
void CBoxActor::resetSimBox() {
    simBox.awake = 0;
    // Written as a negated comparison so that a weight that is not a number also counts as none.
    if (!(weightInPounds > 0.0f) || createStatus != CREATE_LIVE) {
        return;
    }
    if (model.modelPtr == nullptr) {
        simBox.awake = -1;
        return;
    }
    CVector centre;
    // The sim box is placed by its centre, the actor by its model's origin; stepSimBox converts
    // back.
    localToWorld(centre, boxCentre(box));
    simBox.init(centre, angles, box.max - box.min, weightInPounds);
}

void CBoxActor::wakeSimBox() {
    // A box without weight or extent is never stepped; an awake word on it would mean nothing.
    const CVector& size = simBox.size;
    if (!(weightInPounds > 0.0f && simBox.mass > 0.0f && size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) {
        return;
    }
    // Callers set the two applied velocities beforehand, since they are what the sim box starts
    // with.
    simBox.awake = 1;
    simBox.setVelocities(&appliedVelocity, &appliedAngVel);
}

// Samples the base texture of the broken part, else of the intact part, else of part 0. The
// channels go into the fields that exchangeProperties handles, from which setup builds the colour
// outside edit mode without opening the image.
void CBoxActor::measureDebrisColour() {
    const int32_t shown = brokenPart >= 0 ? brokenPart : (intactPart >= 0 ? intactPart : 0);
    CSimpleModel* const mesh = partMesh(shown);
    if (mesh == nullptr || !named(mesh->material.baseTexture.name)) {
        return;
    }
    const char* const textureName = mesh->material.baseTexture.name;
    CImageFile image;
    image.setFileName("art", textureName);
    char message[256] = {};
    // A texture that is named but cannot be loaded ends in a fatal error; a part without a texture
    // name returned above and keeps the colour it had.
    if (image.load(message, sizeof(message)) != 1) {
        FATAL_ERROR("Can't load %s: %s", textureName, message);
    }
    debrisColor = image.sampleArea(0.0f, 0.0f, static_cast<float>(image.width), static_cast<float>(image.height), true);
    // Unpacks alpha, red, green, blue from the top byte down: 0xFF804020 gives red 128, green 64
    // and blue 32.
    debrisColorRed = static_cast<int32_t>((debrisColor >> 16) & 0xFFu);
    debrisColorGreen = static_cast<int32_t>((debrisColor >> 8) & 0xFFu);
    debrisColorBlue = static_cast<int32_t>(debrisColor & 0xFFu);
}

void CBoxActor::setup() {
    CBraskActor::setup();
    model.preCache();
    findParts();
    // The sim box takes its size from the local box, so the box must be the part's before a reset.
    updateBoundingBox();

    if (gMission.editMode != 0) {
        measureDebrisColour();
    } else {
        // Always opaque: 128, 64 and 32 give 0xFF804020.
        debrisColor = 0xFF000000u | colourChannel(debrisColorRed) << 16 | colourChannel(debrisColorGreen) << 8 |
                      colourChannel(debrisColorBlue);
    }

    const CSimpleModel* const first = partMesh(0);
    const int32_t frames = first != nullptr ? first->frameCount : 0;
    // Part 0 sets the range here: 5 frames allow 0 to 4, and a missing mesh or a single frame
    // leaves only 0.
    keyframePosition = std::clamp(keyframePosition, 0.0f, static_cast<float>(std::max(frames - 1, 0)));
    // A position that is not a number passes through the clamp and is caught here.
    if (!std::isfinite(keyframePosition)) {
        keyframePosition = 0.0f;
    }

    // An awake value of 0 or more, such as one that came with the loaded state, is left as it is.
    if (simBox.awake < 0) {
        resetSimBox();
    }

    for (int32_t& handle : collisionSoundHandles) {
        handle = 0;
    }
    // The reference for the damaged look and the value a regrowing box returns to. It is what the
    // box has at setup, so a box loaded with reduced hit points counts those as its full amount.
    initialHitPoints = hitPoints;
    if (named(lightTexture.name)) {
        selectTexture(&lightTexture, 0);
    }
    if (named(darkmapTexture.name) && darkMapType != 0) {
        selectTexture(&darkmapTexture, 0);
    }

    // The placed velocities are what the box starts moving with if a move event wakes it before
    // any hit.
    appliedVelocity = setVelocity;
    appliedAngVel = setAngVel;
    // Needed a second time, because currentModel compares against initialHitPoints, which has only
    // now been set.
    updateBoundingBox();
}

// Filters hits before smash applies them: nothing happens to a box that cannot break, that was hit
// within the delay, or when the amount is below the threshold. An amount equal to the threshold
// counts.
void CBoxActor::takeDamage(SDamageInfo& hit) {
    if (canBreak == 0 || impactDamageDelay > 0.0f || hit.amount < ignoreDamageThreshold) {
        return;
    }
    // The box's own impacts stop counting once the hit points are exactly 0.
    if (hit.source == this && (hitPoints == 0.0f || hit.amount < kSelfHitMinimum)) {
        return;
    }
    hit.dealtAmount = hit.amount;
    // Set before smash, which replaces it with a longer delay when the box regrows.
    impactDamageDelay = kHitDelay;
    smash(hit);
}

// Sends off every mesh that does not depict one of the three states. Each flies away from the hit
// point at the length of appliedVelocity, so smash has to set that velocity before the call.
void CBoxActor::throwChunks(const SDamageInfo& hit) {
    C3DModel* const loaded = model.getModelPtr();
    if (loaded == nullptr || loaded->parts == nullptr) {
        return;
    }
    const float speed = appliedVelocity.length();
    CVector from;
    // The hit point is taken in the box's own space and turned into a world position here.
    localToWorld(from, hit.hitPoint);
    const float trailSize = (box.max - box.min).length() * kChunkTrailScale;
    const int32_t trailType = debrisTypeForGroundType(groundType);
    const int32_t smoke = hit.damageType == kDamageBlast ? 1 : 0;
    for (int32_t i = 0; i < loaded->partCount; ++i) {
        if (i == intactPart || i == damagedPart || i == brokenPart) {
            continue;
        }
        CSimpleModel* const part = loaded->parts[i];
        if (part == nullptr) {
            continue;
        }
        const CVector partCentre = {(part->boundsMin[0] + part->boundsMax[0]) * 0.5f,
                                    (part->boundsMin[1] + part->boundsMax[1]) * 0.5f,
                                    (part->boundsMin[2] + part->boundsMax[2]) * 0.5f};
        CVector to;
        localToWorld(to, partCentre);
        const CVector line = to - from;
        const float length = line.length();
        CVector velocity = {0.0f, 0.0f, 0.0f};
        // A part centred exactly on the hit point has no direction to fly in; it keeps a zero
        // velocity and the division is avoided.
        if (length > 0.0f) {
            // Scales the line to the wanted speed: a line of length 2 at speed 10 is multiplied by
            // 5.
            const CVector aimed = line * (speed / length);
            randomDirectionInCone(velocity, aimed, kChunkCone);
        }
        gFire->createChunk(position, angles, part, velocity, trailSize, trailType, smoke, debrisColor);
    }
}

void CBoxActor::sprayDebris() {
    const int32_t type = debrisTypeForGroundType(groundType);
    float spread = 1.0f;
    // Brick scatters a quarter as far. The applied velocity itself is reduced too, not just a copy
    // for the debris.
    if (groundType == GROUND_BRICK) {
        spread = 0.25f;
        appliedVelocity = appliedVelocity * 0.25f;
    }
    const CVector size = box.max - box.min;
    for (int32_t i = 0; i < kDebrisCount; ++i) {
        const CVector local = {box.min.x + randomFraction() * size.x, box.min.y + randomFraction() * size.y,
                               box.min.z + randomFraction() * size.z};
        CVector point;
        localToWorld(point, local);
        const float vx = randomFloat(-5.0f, 5.0f);
        const float vy = randomFloat(0.0f, 15.0f);
        const float vz = randomFloat(-5.0f, 5.0f);
        // Before the spread, a piece gains up to 5 either way sideways and from 0 to 15 upward on
        // top of the box's velocity.
        const CVector velocity = appliedVelocity + CVector{vx, vy, vz} * spread;
        gFire->createDebris(&point, &velocity, type, 0.5f, 0, 3.0f, debrisColor, 1.0f, 0);
    }
}

// Applies a hit and everything that follows from it. Both takeDamage and the break condition in
// process end here. The order matters: the break branch needs the velocity of the hit, the wake
// needs the kick, and regrowing has to come after the debris, which still uses the velocity of the
// hit.
void CBoxActor::smash(SDamageInfo& hit) {
    if (canBreak == 0) {
        return;
    }
    const float ax = randomFloat(-kPi, kPi);
    const float ay = randomFloat(-kPi, kPi);
    const float az = randomFloat(-kPi, kPi);
    appliedAngVel = CVector{ax, ay, az};
    const float kick = randomFloat(1.0f, 15.0f);
    appliedVelocity = hit.direction;
    const float oldHitPoints = hitPoints;
    hitPoints -= hit.amount;

    // A true break condition breaks the box however small the hit was.
    if (gEventList->testCondition(breakEvent)) {
        hitPoints = -1.0f;
    }

    if (hitPoints < 0.0f) {
        // With canBreak 1 the box breaks once: the flag drops to 0 and later calls return at the
        // top.
        if (canBreak == 1) {
            canBreak = 0;
        }
        // A collisionFlag of 2 means solid until broken.
        if (collisionFlag == 2) {
            collisionFlag = 0;
        }
        gEventList->runCommands(brokeEvent);
        // A box that had 0 hit points before the hit still runs brokeEvent, but has no explosion,
        // no chunks and no change of light.
        if (oldHitPoints != 0.0f) {
            if (explosiveForce > 0.0f) {
                CVector centre;
                localToWorld(centre, boxCentre(box));
                const CVector none = {0.0f, 0.0f, 0.0f};
                gFire->createExplosion(centre, explosiveForce, 4.0f * explosiveForce, 0.5f * explosiveForce, 0, none);
            }
            throwChunks(hit);
            // Breaking flips the light, so a lit box goes dark and an unlit one lights up.
            lightState = lightState == 0 ? 1 : 0;
            hitPoints = 0.0f;
        }
    }

    // Added after throwChunks has taken its speed, so the chunks fly at the speed of the hit alone
    // while the sim box and the debris get the upward kick.
    appliedVelocity.y += kick;

    // An anchored value of 1 holds the box for good, and 2 holds it while it has hit points left.
    if (!(anchored == 1 || (anchored == 2 && hitPoints > 0.0f))) {
        wakeSimBox();
    }

    if (named(breakWavName)) {
        playSound(breakWavName);
    }

    if (hitPoints > 0.0f) {
        // The debris flies back toward the hit.
        appliedVelocity.x = -appliedVelocity.x;
        appliedVelocity.z = -appliedVelocity.z;
    }

    sprayDebris();

    // With canBreak 2 the box regrows at once. The longer delay keeps a break condition that stays
    // true from breaking it again for 1 to 2 units of step time.
    if (canBreak == 2) {
        hitPoints = initialHitPoints;
        impactDamageDelay = randomFloat(1.0f, 2.0f);
        appliedVelocity = setVelocity;
        appliedAngVel = setAngVel;
    }

    // The hit may have changed which part is shown.
    updateBoundingBox();
}

float CBoxActor::advanceKeyframe(const float position, const float step, const int32_t count) {
    if (count <= 0) {
        return 0.0f;
    }
    const float top = static_cast<float>(count);
    float wrapped = std::fmod(position + step, top);
    if (wrapped < 0.0f) {
        wrapped += top;
    }
    // Catches a result that is not a number, and a tiny negative remainder that rounds up to count
    // itself when count is added.
    if (!(wrapped >= 0.0f && wrapped < top)) {
        return 0.0f;
    }
    return wrapped;
}

// A fifth of the speed, silent below 0.5 and capped at 2: speed 2 gives 0, speed 5 gives 1 and
// speed 20 gives 2. The negated test also turns a speed that is not a number into silence.
float CBoxActor::impactVolume(const float speed) {
    const float volume = 0.2f * speed;
    if (volume > 2.0f) {
        return 2.0f;
    }
    if (!(volume >= 0.5f)) {
        return 0.0f;
    }
    return volume;
}

void CBoxActor::updateLightBulb() {
    // A state of 2 or more is dark and deaf to both events.
    if (lightState >= 2) {
        selfIlluminated = 0;
        return;
    }
    // Taken before the events are tested, so a change made below shows from the next call on.
    selfIlluminated = lightState;
    if (lightState == 0 && gEventList->testCondition(liteOnEvent)) {
        if (named(liteOnWavName)) {
            playSound(liteOnWavName);
        }
        lightState = 1;
    }
    // Tested after the on event within the same call, so when both conditions hold an unlit bulb
    // goes on and straight off again.
    if (lightState != 0 && gEventList->testCondition(liteOffEvent)) {
        if (named(liteOffWavName)) {
            playSound(liteOffWavName);
        }
        lightState = 0;
    }
}

void CBoxActor::playImpactSound(const float volume) {
    if (!named(hitSound)) {
        return;
    }
    // Uses the first handle whose sound has ended. When all of them are still playing, the new
    // impact makes no sound.
    for (int32_t& handle : collisionSoundHandles) {
        if (gSound.isPlaying(handle)) {
            continue;
        }
        char sound[kBoxSoundStringSize];
        const int32_t length = std::snprintf(sound, sizeof(sound), "%s @ %f", hitSound, static_cast<double>(volume));
        // A name too long for its volume suffix is not played cut.
        if (length < 0 || length >= static_cast<int32_t>(sizeof(sound))) {
            return;
        }
        handle = playSoundFollow(sound);
        return;
    }
}

// Lets the sim box move, copies the result back to the actor, then handles a contact with sound,
// debris and damage.
void CBoxActor::stepSimBox(const float step) {
    CCollisionInfo query;
    // The box must not collide with itself.
    query.ignoreActor(this);
    simBox.simulate(step, query);

    // The orientation is applied before the centre is turned, because the offset from centre to
    // origin depends on it. Subtracting that offset undoes what resetSimBox added.
    angles = simBox.angles;
    applyOrientation();
    CVector centre;
    rotation.transform(centre, boxCentre(box));
    position = simBox.position - centre;
    updateWorldCenter();

    if (simBox.contactKind == 0) {
        return;
    }
    const float speed = simBox.velocity.length();
    const float volume = impactVolume(speed);
    playImpactSound(volume);
    CVector corner;
    localToWorld(corner, box.min);
    const CVector still = {0.0f, 0.0f, 0.0f};
    gFire->createDebris(&corner, &still, kImpactDebrisType, volume, 0, 3.0f, kWhite, 1.0f, 0);
    if (impactDamageDelay == 0.0f) {
        SDamageInfo hit;
        // A wooden box of weight 50 landing at speed 4 does itself 4 * 50 * 0.75 = 150 damage,
        // subject to the limits in takeDamage.
        hit.amount = speed * weightInPounds * impactFactor(groundType);
        hit.direction = simBox.velocity;
        hit.source = this;
        takeDamage(hit);
    }
    // Marks the contact as dealt with, so that it is answered once.
    simBox.contactKind = 0;
}

void CBoxActor::process(const float step) {
    impactDamageDelay = std::max(impactDamageDelay - step, 0.0f);

    if (litebulbFlag != 0) {
        updateLightBulb();
    }

    // A true break condition breaks the box again each time the regrow delay has run out.
    if (impactDamageDelay <= 0.0f && gEventList->testCondition(breakEvent)) {
        // The amount stays at its default, since smash tests breakEvent itself and then sets the
        // hit points to -1.
        SDamageInfo hit;
        hit.direction = appliedVelocity;
        smash(hit);
    }

    // The event and the condition must both hold, and the anchoring rule is the same as in smash.
    if (gEventList->testCondition(moveItEvent) && gEventList->testCondition(moveItCondition)) {
        if (!(anchored == 1 || (anchored == 2 && hitPoints > 0.0f))) {
            wakeSimBox();
        }
    }

    const CSimpleModel* const shown = partMesh(currentModel());
    // Wraps by the frames of the part shown now, so the position fits again when a part with fewer
    // frames takes over.
    keyframePosition = advanceKeyframe(keyframePosition, fps, shown != nullptr ? shown->frameCount : 0);

    if (gEventList->testCondition(rotateItCondition)) {
        // A box that stepSimBox also moves gets its angles from the sim box further down, which
        // replaces this turn.
        angles.x = wrapAngle(angles.x + step * rpm.x * kRpmToRadians);
        angles.y = wrapAngle(angles.y + step * rpm.y * kRpmToRadians);
        angles.z = wrapAngle(angles.z + step * rpm.z * kRpmToRadians);
        applyOrientation();
    }

    // Starts the loop again whenever it is found not playing. The pushed options confine the
    // random start point to this one sound.
    if (named(loopWavName) && !gSound.isPlaying(loopSoundHandle)) {
        // Boxes sharing a loop start it at different points.
        pushSfxOptions();
        setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
        loopSoundHandle = playSound(loopWavName);
        popSfxOptions();
    }

    // A carried box is left to its carrier. With anchored 2 the box is still stepped, though smash
    // and the move event do not wake it while it has hit points.
    if (weightInPounds > 0.0f && getCarrier() == nullptr && anchored != 1) {
        stepSimBox(step);
    }

    CBraskActor::process(step);
}

// Expects callers to have checked the mesh. The matrix is pushed first because the visibility test
// takes the box in model space, and the outcome is left in lastVisible for them to return.
void CBoxActor::drawCurrentPart() {
    CSimpleModel* const mesh = partMesh(currentModel());
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        gSet->renderMesh(mesh);
    }
    popModelMatrix();
    lastVisible = visible ? 1 : 0;
}

int32_t CBoxActor::render() {
    const CSimpleModel* const mesh = partMesh(currentModel());
    if (mesh == nullptr || mesh->vertexCount < 3 || mesh->faceCount < 1) {
        return 0;
    }
    // When drawing to a texture, plotInShadowFlag alone decides. On the screen, a box marked
    // renderSecond is left to renderSecondPass.
    const bool toTexture = gSet->isRenderingToTexture() != 0;
    if (!toTexture && renderSecond != 0) {
        return 0;
    }
    if (toTexture && plotInShadowFlag == 0) {
        return 0;
    }
    drawCurrentPart();
    return lastVisible;
}

int32_t CBoxActor::renderSecondPass() {
    const CSimpleModel* const mesh = partMesh(currentModel());
    if (mesh == nullptr || mesh->vertexCount < 3 || mesh->faceCount < 1) {
        return 0;
    }
    // Keeps an alpha set by earlier drawing from carrying over to this box.
    CMini3D::setAlpha(1.0f);
    drawCurrentPart();
    return lastVisible;
}

// A carried box stops nothing, so it cannot block the actor holding it. The ground type is written
// only on a hit.
bool CBoxActor::hitTest(CCollisionInfo& query) {
    if (collisionFlag == 0 || getCarrier() != nullptr) {
        return false;
    }
    if (!hitTestBox(query)) {
        return false;
    }
    query.hitGroundType = groundType;
    return true;
}

void CBoxActor::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    position = newPosition;
    angles = newAngles;
    applyOrientation();
    // These stand for a box without weight; for one with weight, resetSimBox sets the sim box up
    // again around the box's centre.
    simBox.position = position;
    simBox.angles = angles;
    resetSimBox();
}

int32_t CBoxActor::getInteractionType(CBraskActor* const other) {
    if (pickupType == kCarryAny || actorIsA(other, "CHero")) {
        return pickupType;
    }
    return 0;
}

void CBoxActor::onPickedUp(CBraskActor* const newCarrier) {
    carriedByActor = newCarrier;
}

void CBoxActor::onDropped(const CVector* const throwVector) {
    // The carrier goes first, then the sim box restarts from where the box was let go. Without a
    // throw vector it gets no starting velocity here.
    carriedByActor.clear();
    resetSimBox();
    if (throwVector != nullptr) {
        // An angular velocity of one and a half turns about x.
        const CVector spin = {3.0f * kPi, 0.0f, 0.0f};
        simBox.setVelocities(throwVector, &spin);
    }
}

CBraskActor* CBoxActor::getCarrier() const {
    return carriedByActor.get();
}

int32_t CBoxActor::toggleLight() {
    // Any state other than 0 goes to 0, including those of 2 and above that ignore the light
    // events.
    lightState = lightState == 0 ? 1 : 0;
    return lightState;
}

// Passes through the same limits as any other hit, with only the amount and the source filled in.
void CBoxActor::damage(CBraskActor* const source, const float amount) {
    SDamageInfo hit;
    hit.amount = amount;
    hit.source = source;
    takeDamage(hit);
}

// Pushes the box out of the way of something moving from point along movement. Both are turned
// into the box's own space, where its sides line up with the axes.
void CBoxActor::shove(const CVector& point, const CVector& movement) {
    CVector localPoint;
    rotation.transformTransposed(localPoint, point - position);
    CVector localMovement;
    rotation.transformTransposed(localMovement, movement);
    // Only movement that heads toward the box's origin can push it.
    if (!(dot(localPoint, localMovement) < 0.0f)) {
        return;
    }
    // A t from 0 up to 1 is the fraction of the movement covered when the ray meets the box.
    const float t = box.intersectRay(localPoint, localMovement, nullptr);
    if (!(t >= 0.0f && t < 1.0f)) {
        return;
    }
    // The box takes over the rest of the movement and a hundredth more, which leaves a small gap:
    // with t 0.25 it moves by 0.76 of the movement.
    position = position + movement * (1.01f - t);
    // Held first, so that the sim box starts where the box ends up.
    constrainToExtents();
    updateWorldCenter();
    resetSimBox();
}

// Clamps the position in the holder's own space, so the limit also holds for a turned holder. It
// is the origin that is kept inside, so the sides of the box may still reach out.
void CBoxActor::constrainToExtents() {
    const CBraskActor* const holder = constrainExtentsActor.get();
    if (holder == nullptr) {
        return;
    }
    CVector local;
    holder->rotation.transformTransposed(local, position - holder->position);
    CVector clamped;
    holder->box.clampPoint(local, clamped);
    holder->localToWorld(position, clamped);
    updateWorldCenter();
}

void CBoxActor::drawLightCone() {
    const CVector apex = position + lightPosOffset;
    const CVector turned = angles + lightOrientOffset * kDegreesToRadians;
    // Half the width of the far end: a field of view of 90 degrees gives tan 45 degrees, 1, times
    // 255. The box's angles are in radians, while the light's offsets and field of view are in
    // degrees.
    const float half = std::tan(0.5f * lightFOVinDegrees * kDegreesToRadians) * kLightConeDepth;
    SVertexD3DL cone[5] = {
        {0.0f, 0.0f, 0.0f, 0u, kWhite, 0u, 0.0f, 0.0f},
        {-half, -half, kLightConeDepth, 0u, kWhite, 0u, 0.0f, 0.0f},
        {half, -half, kLightConeDepth, 0u, kWhite, 0u, 0.0f, 0.0f},
        {half, half, kLightConeDepth, 0u, kWhite, 0u, 0.0f, 0.0f},
        {-half, half, kLightConeDepth, 0u, kWhite, 0u, 0.0f, 0.0f},
    };
    // The first four triangles are the sides around the apex, the last two close the far end.
    uint16_t triangles[18] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    const CVector origin = {0.0f, 0.0f, 0.0f};
    CMini3D::selectNoTexture();
    CMini3D::setModelPosition(origin);
    CMini3D::pushTransformAngles(turned, apex);
    CMini3D::polyList(cone, 5, triangles, 6);
    CMini3D::popMatrix();
}

// Exchanges the keys that the loaded version carries. Keys with no field any more go into the
// local dropped, and fields whose keys are skipped keep their values unless a branch sets them for
// an old version.
void CBoxActor::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CBoxActor class version", "CBoxActor");
    }
    const bool loading = propertyLoading();
    SDroppedKeys dropped;
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyFloat(&weightInPounds, "weightInPounds");
    propertyFloat(&fps, "fps");
    propertyVector(&rpm, "rpm");
    propertyString(loopWavName, sizeof(loopWavName), "loopWavName");
    propertyString(collisionWavName, sizeof(collisionWavName), "collisionWavName");
    if (version >= 7) {
        propertyInt(&pickupType, "pickupType");
    } else {
        // Versions before 7 know only whether the box can be carried; yes becomes the type that
        // any actor may use.
        int32_t canBeCarried = 0;
        propertyInt(&canBeCarried, "canBeCarried");
        pickupType = canBeCarried != 0 ? kCarryAny : 0;
    }
    propertyActorHandle(&carriedByActor, "carriedByActor");
    if (version >= 2) {
        propertyInt(&canBePushed, "canBePushed");
        propertyActorHandle(&pushedByActor, "pushedByActor");
    }
    if (version >= 3) {
        propertyInt(&groundType, "groundType");
    }
    if (version >= 4) {
        propertySimBoxState(&simBox, "simBox");
    } else if (loading) {
        // No saved state before version 4, so setup is made to build the sim box.
        simBox.awake = -1;
    }
    if (version >= 5) {
        propertyInt(&plotInShadowFlag, "plotInShadowFlag");
    } else if (loading) {
        plotInShadowFlag = 1;
    }
    if (version >= 6) {
        propertyInt(&collisionFlag, "collisionFlag");
    } else if (loading) {
        collisionFlag = 1;
    }
    if (version >= 8) {
        // The field behind the key isTransparent is what moves the box from the main pass to the
        // second one.
        propertyInt(&renderSecond, "isTransparent");
        propertyInt(&dontUseNormals, "dontUseNormals");
    }
    if (version == 9) {
        propertyString(dropped.text, sizeof(dropped.text), "descriptiveName");
    }
    if (version >= 11) {
        propertyActorHandle(&constrainExtentsActor, "constrainExtentsActor");
    }
    if (version >= 12) {
        propertyString(useEvent, sizeof(useEvent), "useEvent");
    }
    if (version >= 13 && version <= 35) {
        propertyInt(&dropped.value, "allowedMeleeAttackTypes");
    }
    if (version >= 14) {
        propertyString(pushSound, sizeof(pushSound), "pushSound");
    }
    if (version >= 15 && version <= 34) {
        propertyInt(&dropped.value, "blockVirtualDirectorFlag");
    }
    if (version >= 16) {
        propertyEulerAngles(&camOrient, "camOrient");
    }
    if (version >= 17 && version <= 35) {
        propertyString(dropped.text, sizeof(dropped.text), "tossSound");
    }
    if (version >= 17) {
        propertyString(hitSound, sizeof(hitSound), "hitSound");
    }
    if (version >= 18) {
        propertyInt(&litebulbFlag, "litebulbFlag");
        propertyInt(&lightState, "lightState");
        propertyString(liteOnWavName, sizeof(liteOnWavName), "liteOnWavName");
        propertyString(liteOffWavName, sizeof(liteOffWavName), "liteOffWavName");
        propertyString(breakWavName, sizeof(breakWavName), "breakWavName");
        propertyString(liteOnEvent, sizeof(liteOnEvent), "liteOnEvent");
        propertyString(liteOffEvent, sizeof(liteOffEvent), "liteOffEvent");
        propertyString(breakEvent, sizeof(breakEvent), "breakEvent");
    }
    if (version >= 19) {
        propertyString(spotlightName, sizeof(spotlightName), "spotlightName");
    }
    if (version >= 20) {
        propertyString(moveItEvent, sizeof(moveItEvent), "moveItEvent");
        propertyString(moveItCondition, sizeof(moveItCondition), "moveItCondition");
        propertyVector(&setVelocity, "setVelocity");
        propertyVector(&setAngVel, "setAngVel");
    }
    if (version >= 21 && version <= 24) {
        propertyString(dropped.model, sizeof(dropped.model), "brokenModelName");
    }
    if (version >= 22) {
        propertyInt(&canBreak, "canBreak");
        propertyString(brokeEvent, sizeof(brokeEvent), "brokeEvent");
    }
    if (version >= 23) {
        propertyFloat(&hitPoints, "hitPoints");
    }
    if (version >= 24) {
        propertyInt(&anchored, "anchored");
    }
    if (version >= 26) {
        propertyString(rotateItCondition, sizeof(rotateItCondition), "rotateItCondition");
    }
    if (version >= 27) {
        propertyFloat(&ignoreDamageThreshold, "ignoreDamageThreshold");
    }
    if (version >= 28) {
        propertyInt(&lightHaloFlag, "lightHaloFlag");
        propertyInt(&lightNoShadowFlag, "lightNoShadowFlag");
        propertyFloat(&lightFOVinDegrees, "lightFOVinDegrees");
        propertyVector(&lightPosOffset, "lightPosOffset");
        propertyVector(&lightOrientOffset, "lightOrientOffset");
        propertyTextureName(&lightTexture, "lightTexture");
    }
    if (version >= 29) {
        propertyInt(&haloColorAlpha, "haloColorAlpha");
        propertyInt(&haloColorRed, "haloColorRed");
        propertyInt(&haloColorGreen, "haloColorGreen");
        propertyInt(&haloColorBlue, "haloColorBlue");
    }
    if (version >= 30) {
        propertyInt(&lightEmitLight, "lightEmitLight");
    }
    if (version >= 31) {
        propertyFloat(&explosiveForce, "explosiveForce");
    }
    if (version >= 32) {
        propertyInt(&darkMapType, "darkMapType");
        propertyTextureName(&darkmapTexture, "darkmapTexture");
    }
    if (version >= 33) {
        propertyFloat(&darkMapIntensity, "darkMapIntensity");
    }
    if (version >= 34) {
        // The alpha is kept with the others, but setup does not use it for the debris colour.
        propertyInt(&debrisColorAlpha, "debrisColorAlpha");
        propertyInt(&debrisColorRed, "debrisColorRed");
        propertyInt(&debrisColorGreen, "debrisColorGreen");
        propertyInt(&debrisColorBlue, "debrisColorBlue");
    }
    // Checked once everything is loaded. Hit points that are not a number, for one, would fail
    // every comparison in smash and currentModel, so the box would never count as broken.
    if (loading) {
        requireFiniteFloat(weightInPounds, "weightInPounds");
        requireFiniteFloat(fps, "fps");
        requireFiniteVector(rpm, "rpm");
        requireFiniteVector(camOrient, "camOrient");
        requireFiniteFloat(hitPoints, "hitPoints");
        requireFiniteFloat(ignoreDamageThreshold, "ignoreDamageThreshold");
        requireFiniteFloat(lightFOVinDegrees, "lightFOVinDegrees");
        requireFiniteVector(lightPosOffset, "lightPosOffset");
        requireFiniteVector(lightOrientOffset, "lightOrientOffset");
        requireFiniteVector(setVelocity, "setVelocity");
        requireFiniteVector(setAngVel, "setAngVel");
        requireFiniteFloat(explosiveForce, "explosiveForce");
        requireFiniteFloat(darkMapIntensity, "darkMapIntensity");
    }
}
