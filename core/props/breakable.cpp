// Breakable props: their parts, sounds, damage, debris and rigid box.
#include "core/props/breakable.h"

#include "core/actors/actorProperty.h"
#include "core/actors/attackTypes.h"
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/enemy.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "shape/CEditorTools.h"
#include "sound/SfxOptions.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Runs props that hold hit points, take damage and come apart into chunks and debris. Setup sorts
// the model's parts by name into looks, a collision part and loose pieces; the hit points then
// choose the look that is drawn and the bounds of the box. Outside hits, the break condition and
// the prop's own impacts all end in applyDamage, which lowers the hit points, launches pieces,
// plays sounds and may wake the rigid box. Process steps that box and copies its pose back to the
// actor. Parts must be sorted before the bounds are taken, and the bounds taken before the rigid
// box is built.
SActorType CBreakable::actorType;
int32_t CBreakable::loadedVersion = CBreakable::kVersion;
// Shared by every breakable: hit and break sounds of all props take turns in the same slots, so a
// new sound can cut off an old one started by another prop.
SBreakSoundRing breakSoundRing;

namespace {

// Runs during static initialization. The registry gets the address of loadedVersion, the same
// variable exchangeProperties reads to decide which fields a record holds.
const SActorTypeRegistrar registerBreakable(CBreakable::actorType, "CBreakable", newActorOfClass<CBreakable>,
                                            &CBreakable::loadedVersion, CBreakable::kVersion,
                                            &CBraskActor::actorType, sizeof(CBreakable));

constexpr int32_t kDustDebris = 11;
constexpr int32_t kOilBlood = 4;
constexpr int32_t kDebrisBurst = 10;
constexpr float kNearestStart = 9999.0f;
constexpr float kNearestReach = 7.5f;
constexpr float kPieceImpulseScale = 0.24f;
// 50 degrees in radians.
constexpr float kPieceConeAngle = 0.87266463f;
constexpr float kGrabDamage = 5.0f;
constexpr float kBrokenForGrab = 0.0001f;

CVector boxCentre(const CBoundingBox3D& box) {
    return (box.min + box.max) * 0.5f;
}

float boxDiagonal(const CBoundingBox3D& box) {
    return (box.max - box.min).length();
}

// What the ground type gives when no sound name is set.
struct SGroundSounds {
    const char* hit;
    const char* shatter;
    // False only for a ground type the switch in groundSounds doesn't list. A null name with typed
    // true is a silent surface and gives no warning.
    bool typed;
};

SGroundSounds groundSounds(const int32_t groundType) {
    switch (groundType) {
    case GROUND_NONE:
    case GROUND_WATER:
    case GROUND_BLOOD:
    case GROUND_FLESH:
    case GROUND_SNOW:
        return {nullptr, nullptr, true};
    case GROUND_CONCRETE:
    case GROUND_METAL:
    case GROUND_MARBLE:
        return {"hit-metal??.wav", "shat_wood?.wav", true};
    case GROUND_GLASS:
        return {"hit-metal??.wav", "shat_glass??.wav", true};
    case GROUND_DIRT:
    case GROUND_GRASS:
    case GROUND_WOOD:
    case GROUND_MUD:
    case GROUND_GRAVEL:
    case GROUND_LEAVES:
    case GROUND_BRICK:
        return {"hit-wood?.wav", "shat_wood?.wav", true};
    case GROUND_CARPET:
        return {"hit-cloth??.wav", nullptr, true};
    default:
        return {nullptr, nullptr, false};
    }
}

// True only when the buffer holds a whole, non-empty name. A name that doesn't fit is dropped
// rather than cut, since a cut name would ask for a different file: a buffer of 20 takes 19
// characters and refuses 20.
bool copySoundName(char* const buffer, const size_t size, const char* const name) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    buffer[0] = '\0';
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    const int32_t written = std::snprintf(buffer, size, "%s", name);
    if (written < 0 || static_cast<size_t>(written) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// Turns speed times weight into damage by the prop's own material. At speed 4 and weight 10 a
// glass prop loses 40 hit points, a wooden one 30 and anything else 10.
float impactDamageFactor(const int32_t groundType) {
    if (groundType == GROUND_GLASS) {
        return 1.0f;
    }
    if (groundType == GROUND_WOOD) {
        return 0.75f;
    }
    return 0.25f;
}

}  // namespace

// A vector without length becomes exactly zero instead of being divided by zero, so callers get
// either a unit vector or none.
void normalizeVector(CVector& v) {
    const float length = v.length();
    if (length > 0.0f) {
        v = v * (1.0f / length);
    } else {
        v.zero();
    }
}

CBreakable::CBreakable() {
    model.setName(kDefaultModel);
    // Negative tells setup that the box still needs its init; at 0 or above setup leaves the box
    // as it is.
    simBox.awake = -1;
}

CBreakable::~CBreakable() = default;

C3DModel* CBreakable::loadedModel() {
    // Not set up yet: no model to ask.
    return model.modelPtr != nullptr ? model.getModelPtr() : nullptr;
}

// Takes any index, including the -1 that stands for a part the model doesn't have, so callers pass
// part fields unchecked and test the result for null.
CSimpleModel* CBreakable::modelPart(const int32_t index) {
    C3DModel* const m = loadedModel();
    if (m == nullptr || index < 0 || index >= m->partCount) {
        return nullptr;
    }
    return m->parts[index];
}

// In the model's local space. A missing part counts as centred on the origin.
CVector CBreakable::partCentre(const int32_t index) {
    const CSimpleModel* const part = modelPart(index);
    if (part == nullptr) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return boxCentre(part->getBoundingBox());
}

// The range is tested before the array is read, so an index from a hit can be passed straight in.
// A piece that has already come off answers false.
bool CBreakable::isPieceIndex(const int32_t index) const {
    return index >= 0 && index < kMaxBreakablePieces && piecePresent[index] != 0;
}

// Starts from an empty result each time, so it can be run again on another model. When several
// parts match the same look, the last one is kept.
void CBreakable::sortParts() {
    intactPart = -1;
    damagedPart = -1;
    brokenPart = -1;
    collisionPart = -1;
    pieceCount = 0;
    std::fill(piecePresent, piecePresent + kMaxBreakablePieces, uint8_t{0});
    const C3DModel* const m = loadedModel();
    if (m == nullptr || m->partCount < 1) {
        return;
    }
    // A lone part is the intact look whatever its name, and such a model has no loose pieces.
    if (m->partCount == 1) {
        intactPart = 0;
        return;
    }
    for (int32_t i = 0; i < m->partCount; ++i) {
        const char* const partName = m->partNames[i] != nullptr ? m->partNames[i] : "";
        // The order of the tests settles names that match more than one: "intact_broken" is the
        // broken look. Only a part that matches no name and isn't marked as collision becomes a
        // loose piece.
        if (matchWildcard("*broken*", partName, 0) != 0) {
            brokenPart = i;
        } else if (matchWildcard("*intact*", partName, 0) != 0) {
            intactPart = i;
        } else if (matchWildcard("*damaged*", partName, 0) != 0) {
            damagedPart = i;
        } else if (m->parts[i] != nullptr && m->parts[i]->isCollision != 0) {
            // The array is indexed by part, so the limit is on the part's index and not on the
            // number of pieces found. The search ends here, so looks and collision parts have to
            // come earlier in the model.
            collisionPart = i;
        } else if (i >= kMaxBreakablePieces) {
            if (gEditorTools != nullptr) {
                gEditorTools->message("Too many chunks in %s", model.modelName);
            }
            break;
        } else {
            ++pieceCount;
            piecePresent[i] = 1;
        }
    }
}

// The index of the look to show, or -1 for nothing. With 10 initial hit points and a damaged part,
// 5 still shows the intact look and 4.9 the damaged one.
int32_t CBreakable::currentPart() {
    const C3DModel* const m = loadedModel();
    if (m == nullptr || m->partCount < 1) {
        return -1;
    }
    if (hitPoints <= 0.0f) {
        if (brokenPart >= 0) {
            return brokenPart;
        }
        // Without a broken look, a prop with loose pieces leaves nothing behind, while one without
        // pieces goes on showing part 0.
        return pieceCount < 1 ? 0 : -1;
    }
    if (damagedPart >= 0 && hitPoints < 0.5f * initialHitPoints) {
        return damagedPart;
    }
    return intactPart >= 0 ? intactPart : 0;
}

// A prop that breaks by piece keeps the bounds of its whole model, however many pieces are gone.
// Otherwise the box follows the current look, and when there is none the last box stays.
void CBreakable::updateBoundingBox() {
    if (breakByPiece != 0) {
        const C3DModel* const m = loadedModel();
        if (m != nullptr) {
            const CBoundingBox3D bounds = m->getBoundingBox();
            setBoundingBox(bounds.min, bounds.max);
        }
        return;
    }
    const CSimpleModel* const part = modelPart(currentPart());
    if (part != nullptr) {
        const CBoundingBox3D bounds = part->getBoundingBox();
        setBoundingBox(bounds.min, bounds.max);
    }
}

// The rigid box is placed by its centre, the actor by its model origin, so the box centre is
// rotated into the world before it is added. Needs rotation and box to be up to date. Clears all
// motion but leaves awake alone.
void CBreakable::resetSimBox() {
    CVector centre;
    rotation.transform(centre, boxCentre(box));
    simBox.position = position + centre;
    simBox.angles = angles;
    simBox.orientation = rotation;
    simBox.velocity.zero();
    simBox.bodyVelocity.zero();
    simBox.force.zero();
    simBox.torque.zero();
    simBox.angularVelocity.zero();
    simBox.contactKind = 0;
}

// Starts the box with myVelocity and myAngVel, so callers must set these first, as applyDamage
// does.
void CBreakable::wakeSimBox() {
    simBox.awake = 1;
    simBox.setVelocities(&myVelocity, &myAngVel);
}

void CBreakable::setup() {
    CBraskActor::setup();
    model.preCache();
    sortParts();
    // Packs alpha, red, green and blue from the top byte down, with alpha fully on: 255, 128, 0
    // gives 0xFFFF8000. The masks keep a value above 255 from spilling into its neighbour.
    debrisColor = 0xFF000000u + (static_cast<uint32_t>(debrisColorRed & 0xFF) << 16) +
                  (static_cast<uint32_t>(debrisColorGreen & 0xFF) << 8) + static_cast<uint32_t>(debrisColorBlue & 0xFF);
    // The full value that the damaged look is measured against and that a regrowing prop returns
    // to, so it has to be taken before any hit.
    initialHitPoints = hitPoints;
    updateBoundingBox();
    // A prop without weight gets no rigid box. The size comes from the bounds, which is why they
    // are updated just above.
    if (simBox.awake < 0 && weightInPounds > 0.0f) {
        CVector centre;
        localToWorld(centre, boxCentre(box));
        simBox.init(centre, angles, box.max - box.min, weightInPounds);
    }
    char sound[kBreakableSoundSize];
    if (getHitSoundName(sound, sizeof(sound))) {
        gSound.cacheSamples(sound);
    }
    if (getBreakSoundName(sound, sizeof(sound))) {
        gSound.cacheSamples(sound);
    }
}

// ---- sounds ----

bool CBreakable::getHitSoundName(char* const buffer, const size_t size) const {
    // The prop's own name wins over its ground type. False means the hit is silent.
    if (hitSound[0] != '\0') {
        return copySoundName(buffer, size, hitSound);
    }
    const SGroundSounds sounds = groundSounds(groundType);
    if (!sounds.typed) {
        debugPrintf("**WARNING** '%s' is not ground typed\n", name);
    }
    return copySoundName(buffer, size, sounds.hit);
}

bool CBreakable::getBreakSoundName(char* const buffer, const size_t size) const {
    // Same rule as for hits, but the two can differ: carpet has a hit sound and no break sound.
    if (breakWavName[0] != '\0') {
        return copySoundName(buffer, size, breakWavName);
    }
    const SGroundSounds sounds = groundSounds(groundType);
    if (!sounds.typed) {
        debugPrintf("**WARNING** '%s' is not ground typed\n", name);
    }
    return copySoundName(buffer, size, sounds.shatter);
}

void CBreakable::playRingSound(const char* const sound) {
    // Moving on first makes the slot the one used longest ago. Its sound is stopped before the
    // handle is overwritten, since nothing else here keeps that handle; 0 means there is none to
    // stop.
    breakSoundRing.index = (breakSoundRing.index + 1) % kBreakSoundRingSize;
    int32_t& slot = breakSoundRing.handles[breakSoundRing.index];
    if (slot != 0) {
        gSound.stop(slot);
    }
    slot = playSound(sound);
}

void CBreakable::playHitSound(const float volume) {
    char sound[kBreakableSoundSize];
    if (!getHitSoundName(sound, sizeof(sound))) {
        return;
    }
    char text[kBreakableSoundTextSize];
    // The volume travels inside the sound text: "crash.wav" at 1 becomes "crash.wav @1.000000".
    const int32_t written = std::snprintf(text, sizeof(text), "%s @%f", sound, static_cast<double>(volume));
    // A volume too long to write leaves the hit silent rather than cut.
    if (written < 0 || static_cast<size_t>(written) >= sizeof(text)) {
        return;
    }
    playRingSound(text);
}

void CBreakable::playBreakSound() {
    char sound[kBreakableSoundSize];
    if (getBreakSoundName(sound, sizeof(sound))) {
        playRingSound(sound);
    }
}

// ---- damage ----

void CBreakable::damage(const int32_t type, const float amount) {
    // Fields other than type and amount keep their defaults. The hit still has to pass the tests
    // in takeDamage.
    SDamageInfo hit;
    hit.damageType = type;
    hit.amount = amount;
    takeDamage(hit);
}

void CBreakable::takeDamage(SDamageInfo& hit) {
    // A prop that breaks as a whole reports every hit as struck. One that breaks by piece reports
    // it only when applyDamage knocks a piece off.
    if (breakByPiece == 0) {
        hit.struck = 1;
    }
    // Only blast and crush damage get past this. Other hits are refused, and the message runs only
    // when the first hero is behind the hit.
    if (requiresKick != 0 && hit.damageType != kDamageBlast && hit.damageType != kDamageCrush) {
        // A gun's hit names the gun as its source and the one who fired it as its owner.
        const CBraskActor* const heroine = gNumHeroes > 0 ? gHeroes[0] : nullptr;
        if (heroine != nullptr && (hit.source == heroine || hit.owner == heroine) && gEventList != nullptr) {
            gEventList->runCommands("MustKick");
        }
        return;
    }
    if (canBreak == 0) {
        return;
    }
    // Hits that share a serial count once. The serial is stored before the threshold test, so a
    // hit too weak to count still uses it up.
    if (hit.serial == lastDamageSerialSeen) {
        return;
    }
    lastDamageSerialSeen = hit.serial;
    if (hit.amount < ignoreDamageThreshold) {
        return;
    }
    // Stops a broken prop from breaking again each time it bounces. The exact comparison works
    // because applyDamage sets the hit points to 0 on a break.
    if (hit.source == this && hitPoints == 0.0f) {
        return;
    }
    applyDamage(hit);
}

void CBreakable::applyDamage(SDamageInfo& hit) {
    // Tested here too because the break condition and the collision with an enemy come straight to
    // this method, past the filters in takeDamage.
    if (canBreak == 0) {
        return;
    }
    // Must come first: launching, waking and debris all read myVelocity. The direction is used
    // with its full length, as a velocity.
    myVelocity = hit.direction;
    const float oldHitPoints = hitPoints;
    hitPoints -= hit.amount;
    if (hitPoints > 0.0f) {
        if (breakByPiece != 0) {
            // A part index from a query or a record is only trusted when it names a present piece.
            if (!isPieceIndex(hit.hitPart)) {
                hit.hitPart = -1;
                if (pieceCount > 0) {
                    // A hit without a usable piece index goes to the nearest piece within reach.
                    // With a diagonal of 4 and 10 pieces, the reach is 4 / 10 * 7.5 = 3 from a
                    // piece's centre; beyond that no piece comes off.
                    const float limit = boxDiagonal(box) / static_cast<float>(pieceCount) * kNearestReach;
                    float best = kNearestStart;
                    for (int32_t i = 0; i < kMaxBreakablePieces; ++i) {
                        if (piecePresent[i] == 0) {
                            continue;
                        }
                        const float distance = (partCentre(i) - hit.hitPoint).length();
                        if (distance < limit && distance < best) {
                            best = distance;
                            hit.hitPart = i;
                        }
                    }
                }
            }
            if (hit.hitPart >= 0) {
                piecePresent[hit.hitPart] = 0;
                // Shortens this piece's flight. myVelocity was copied before the scaling, so a
                // direction of length 10 gives launchPiece a speed of 10 * 2.4 = 24.
                hit.direction = hit.direction * kPieceImpulseScale;
                launchPiece(hit.hitPart, hit);
                ++brokenPieceCount;
                hit.struck = 1;
            }
            // Once all pieces are off, the prop counts as broken even if it has hit points left.
            if (brokenPieceCount >= pieceCount) {
                hitPoints = 0.0f;
                if (collisionFlag == 2) {
                    collisionFlag = 0;
                }
            }
        }
    } else {
        simActive = 1;
        // A prop that breaks once refuses every later hit, which also keeps a break condition that
        // stays true from breaking it again each frame.
        if (canBreak == 1) {
            canBreak = 0;
        }
        if (collisionFlag == 2) {
            collisionFlag = 0;
        }
        if (gEventList != nullptr) {
            gEventList->runCommands(brokeEvent);
        }
        // A further hit on a prop already at 0 skips the explosion, the pieces and the break
        // sound. A regrown prop has its hit points back, so it passes again.
        if (oldHitPoints != 0.0f) {
            if (explosiveForce > 0.0f && gFire != nullptr) {
                CVector centre;
                localToWorld(centre, boxCentre(box));
                gFire->createExplosion(centre, explosiveForce, 4.0f * explosiveForce, 0.5f * explosiveForce, 0,
                                       CVector{0.0f, 0.0f, 0.0f});
            }
            // These pieces stay marked as present, so a prop that regrows can throw them again on
            // its next break.
            if (breakByPiece == 0) {
                for (int32_t i = 0; i < kMaxBreakablePieces; ++i) {
                    if (piecePresent[i] != 0) {
                        launchPiece(i, hit);
                    }
                }
            }
            // Removes any excess: 10 hit points less 25 would leave -15. The tests for exactly 0
            // depend on this.
            hitPoints = 0.0f;
            playBreakSound();
            if (breakByPiece != 0) {
                for (int32_t i = 0; i < kMaxBreakablePieces; ++i) {
                    if (piecePresent[i] == 0) {
                        continue;
                    }
                    piecePresent[i] = 0;
                    // The changes add up, as each piece starts from the direction left by the one
                    // before. By the third piece an axis is between 0.512 and 1.728 times its
                    // first value.
                    hit.direction.x *= randomFloat(0.8f, 1.2f);
                    hit.direction.y *= randomFloat(0.8f, 1.2f);
                    hit.direction.z *= randomFloat(0.8f, 1.2f);
                    launchPiece(i, hit);
                }
            }
        }
    }
    playHitSound(1.0f);
    if (!(anchored == 1 || (anchored == 2 && hitPoints > 0.0f))) {
        wakeSimBox();
    }
    // A prop that survives throws its debris back against the hit; a broken one throws it onward.
    // Done after the wake, so the rigid box still moves with the hit.
    if (hitPoints > 0.0f) {
        myVelocity = myVelocity * -1.0f;
    }
    throwDebris();
    // Regrows within the same call, once events, pieces and debris are done. The delay then keeps
    // the prop's own impacts from damaging it for a while.
    if (canBreak == 2) {
        hitPoints = initialHitPoints;
        impactDamageDelay = randomFloat(1.0f, 2.0f);
    }
    // Last, because the final hit points decide which part gives the bounds.
    updateBoundingBox();
}

void CBreakable::throwDebris() {
    const int32_t debrisType = debrisTypeForGroundType(groundType);
    float spread = 1.0f;
    // Brick debris flies at a quarter of the speed, in both its shared velocity and its scatter.
    // The change to myVelocity remains after the call.
    if (groundType == GROUND_BRICK) {
        spread = 0.25f;
        myVelocity = myVelocity * 0.25f;
    }
    if (breakByPiece != 0 || debrisType == 2 || debrisType == 4 || debrisType == kNoDebris) {
        return;
    }
    for (int32_t i = 0; i < kDebrisBurst; ++i) {
        // Picked in the local box and then transformed, so the points fill the prop even when it
        // is turned.
        const CVector local = {randomFloat(box.min.x, box.max.x), randomFloat(box.min.y, box.max.y),
                               randomFloat(box.min.z, box.max.z)};
        CVector point;
        localToWorld(point, local);
        const CVector scatter = {randomFloat(-5.0f, 5.0f), randomFloat(0.0f, 15.0f), randomFloat(-5.0f, 5.0f)};
        const CVector velocity = myVelocity + scatter * spread;
        // Oil takes the place of the debris, but only for ground types that got past the test
        // above.
        if (containsOil != 0) {
            if (gGore != nullptr) {
                gGore->sprayBlood(point, velocity, 5, kOilBlood);
                gGore->spawnBloodMist(point, kOilBlood);
            }
        } else if (gFire != nullptr) {
            gFire->createDebris(&point, &velocity, debrisType, 0.5f, 0, 3.0f, debrisColor, 1.0f, 0);
        }
    }
}

// Turns one part into a flying chunk. It doesn't mark the piece as gone; callers that want it to
// vanish from the prop clear piecePresent themselves.
void CBreakable::launchPiece(const int32_t index, const SDamageInfo& hit) {
    CSimpleModel* const part = modelPart(index);
    if (part == nullptr) {
        return;
    }
    CVector centre;
    localToWorld(centre, partCentre(index));
    CVector velocity;
    // A break set off by the condition has no point of impact, so the pieces follow myVelocity.
    // Otherwise each flies away from the point that was hit.
    if (gEventList != nullptr && gEventList->testCondition(breakEvent)) {
        velocity = myVelocity;
    } else {
        CVector from;
        localToWorld(from, hit.hitPoint);
        CVector direction = centre - from;
        normalizeVector(direction);
        // The speed is the product of both lengths, so scaling the hit's direction in applyDamage
        // changes the speed and not the heading.
        velocity = direction * (myVelocity.length() * hit.direction.length());
    }
    // The lift is added before the heading is scattered and halved, so it is turned and reduced
    // along with the rest.
    velocity.y += randomFloat(5.0f, 10.0f);
    CVector turned;
    randomDirectionInCone(turned, velocity, kPieceConeAngle);
    velocity = turned * 0.5f;
    const float size = boxDiagonal(box) * 0.15f;
    const int32_t debrisType = debrisTypeForGroundType(groundType);
    int32_t launchFlag = 0;
    if (hit.damageType == kDamageBlast && randomChance(0.25f)) {
        launchFlag = 1;
    }
    // An explosive prop always sets the flag; otherwise a blast sets it for about one piece in
    // four.
    if (explosiveForce > 0.0f) {
        launchFlag = 1;
    }
    if (gFire == nullptr) {
        return;
    }
    gFire->createChunk(centre, angles, part, velocity, size, debrisType, launchFlag, debrisColor);
    if (debrisType != kNoDebris) {
        // The dust goes against the direction of the hit.
        const CVector dust = hit.direction * -1.0f;
        gFire->createDebris(&centre, &dust, kDustDebris, size, 0, 3.0f, debrisColor, 1.0f, 0);
    }
}

// ---- the frame ----

void CBreakable::process(const float step) {
    impactDamageDelay = std::max(impactDamageDelay - step, 0.0f);
    if (gEventList != nullptr && gEventList->testCondition(breakEvent)) {
        SDamageInfo hit;
        hit.damageType = kDamageGeneric;
        hit.direction = myVelocity;
        // One more than what is left, so the prop is sure to break: 10 hit points take 11 and end
        // below 0. canBreak 0 still prevents it.
        hit.amount = hitPoints + 1.0f;
        applyDamage(hit);
    }
    // Starts the loop again whenever its handle no longer plays. The random start keeps props with
    // the same sound out of step, and the push and pop confine that setting to this one sound.
    if (loopWavName[0] != '\0' && !gSound.isPlaying(loopSoundHandle)) {
        pushSfxOptions();
        setNextSfxPlaybackPos(randomFloat(0.0f, 1.0f), SFX_POS_FRACTION);
        loopSoundHandle = playSound(loopWavName);
        popSfxOptions();
    }
    bool stepBox = true;
    // Being held turns the simulation on, even for a prop that was at rest.
    if (grabValue != 0) {
        position = position + grabVelocity * step;
        updateWorldCenter();
        simActive = 1;
    } else if (simActive == 0) {
        stepBox = false;
    }
    if (stepBox) {
        stepSimBox(step);
    }
    CBraskActor::process(step);
    // A prop without collision can't hold anything up, so what it carries is told to let go.
    if (collisionFlag == 0) {
        CBraskActor* carried = firstCarried;
        while (carried != nullptr) {
            // Read before the message, because letting go may take the actor out of this list.
            CBraskActor* const next = carried->nextCarried;
            SCarrierMessage message = {};
            message.kind = kCarrierLetGo;
            carried->carrierMessage(message);
            carried = next;
        }
    }
}

void CBreakable::stepSimBox(const float step) {
    // Only a prop with weight moves, and only when it is unanchored or has anchored 2 and is
    // broken. Writing the weight test as a negation also stops a weight that isn't a number.
    if (!(weightInPounds > 0.0f) || !(anchored == 0 || (anchored == 2 && hitPoints <= 0.0f))) {
        return;
    }
    simBox.awake = hitPoints > 0.0f ? 1 : 0;
    CCollisionInfo query;
    // Without this the box would collide with the prop it belongs to.
    query.ignoreActor(this);
    simBox.simulate(step, query);
    angles = simBox.angles;
    rotation.setAngles(angles);
    CVector centre;
    rotation.transform(centre, boxCentre(box));
    // The reverse of resetSimBox. The rotation must be set from the new angles first, or the
    // offset to the centre would belong to the old pose.
    position = simBox.position - centre;
    applyOrientation();
    if (simBox.contactKind == 0) {
        return;
    }
    const float speed = simBox.velocity.length();
    // Dust grows with speed within limits: speed 2 gives 0.4, which counts as 0; speed 5 gives 1;
    // speed 20 gives 4, held to 2.
    float size = 0.2f * speed;
    if (size > 2.0f) {
        size = 2.0f;
    }
    if (size < 0.5f) {
        size = 0.0f;
    }
    if (gFire != nullptr) {
        CVector corner;
        localToWorld(corner, box.min);
        const CVector still = {0.0f, 0.0f, 0.0f};
        gFire->createDebris(&corner, &still, kDustDebris, size, 0, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
    }
    if (impactDamageDelay == 0.0f) {
        SDamageInfo hit;
        hit.damageType = kDamageGeneric;
        hit.amount = speed * weightInPounds * impactDamageFactor(groundType);
        hit.direction = simBox.velocity;
        // Naming itself as the source lets takeDamage ignore the impacts of a prop that is already
        // broken.
        hit.source = this;
        takeDamage(hit);
    }
    // Marks the contact as handled, so dust and damage don't repeat without a new one.
    simBox.contactKind = 0;
}

// ---- collision ----

bool CBreakable::hitTest(CCollisionInfo& query) {
    const bool broken = hitPoints <= 0.0f;
    const bool collides = !(collisionFlag == 0 || (collisionFlag == 2 && broken));
    // Sight and camera have their own flag, but a prop must also collide to block them: with
    // collisionFlag 0 it blocks nothing. Damage and projectiles pass through a broken prop even
    // where movement is still stopped.
    if (query.purpose == kPurposeLineOfSight || query.purpose == kPurposeCamera) {
        if (blockLineOfSight == 0 || (blockLineOfSight == 2 && broken)) {
            return false;
        }
    } else if (query.purpose == kPurposeDamage || query.purpose == kPurposeProjectile) {
        if (broken) {
            return false;
        }
    }
    if (!collides) {
        return false;
    }
    bool hit = false;
    // A collision part replaces both the box and the pieces as the shape to test.
    if (collisionPart >= 0) {
        hit = hitTestSimpleModel(query, modelPart(collisionPart));
    } else if (query.shape == kShapeSegment && breakByPiece != 0) {
        CCollisionInfo local;
        query.toLocalSpace(position, rotation, local);
        int32_t piece = -1;
        for (int32_t i = 0; i < kMaxBreakablePieces; ++i) {
            const CSimpleModel* const part = piecePresent[i] != 0 ? modelPart(i) : nullptr;
            if (part != nullptr && local.collideBox(part->getBoundingBox())) {
                // When the segment meets several pieces, the one with the highest index is
                // reported.
                piece = i;
            }
        }
        if (piece >= 0) {
            query.toWorldSpace(position, rotation, local);
            // The index applyDamage later uses to choose the piece that comes off.
            query.hitPart = piece;
            query.hitModelPart = piece;
            hit = true;
        }
    } else {
        hit = hitTestBox(query);
    }
    if (!hit) {
        return false;
    }
    query.hitGroundType = groundType;
    // An enemy that runs into the prop while being processed shatters it. Line of sight is left
    // out so that looking at the prop doesn't break it. The query still reports a hit on the prop
    // it has just shattered.
    if (query.purpose != kPurposeLineOfSight && shatterFromCollision != 0 &&
        isActorOfType(gProcessingActor, CEnemy::actorType.hash)) {
        SDamageInfo shatter;
        shatter.direction = myVelocity;
        shatter.amount = hitPoints + 1.0f;
        applyDamage(shatter);
    }
    return true;
}

// ---- holding and carrying ----

int32_t CBreakable::grabAt(const CVector& point, const int32_t value) {
    // Grabbing tears loose a weak prop that moves only once broken: 4 hit points take 5 damage and
    // it comes free, while one with exactly 5 holds.
    if (anchored == 2 && hitPoints < kGrabDamage) {
        SDamageInfo hit;
        hit.damageType = kDamageGeneric;
        hit.amount = kGrabDamage;
        hit.direction = point;
        takeDamage(hit);
    }
    if (anchored == 0 || (anchored == 2 && hitPoints <= kBrokenForGrab)) {
        // The point is kept as a velocity; process multiplies it by the step while the prop is
        // held.
        grabVelocity = point;
        grabValue = value;
        return 1;
    }
    return 0;
}

void CBreakable::releaseGrab() {
    grabValue = 0;
}

void CBreakable::onPickedUp(CBraskActor*) {
    // While carried the prop follows its carrier, so its own simulation rests until onDropped.
    simActive = 0;
}

void CBreakable::onDropped(const CVector*) {
    simActive = 1;
}

void CBreakable::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    CBraskActor::setPositionAndOrientation(newPosition, newAngles);
    // Comes after the base call, which supplies the new pose. Without it the next simulation step
    // would put the prop back where the rigid box was.
    resetSimBox();
}

// ---- drawing ----

int32_t CBreakable::render() {
    CSimpleModel* const part = modelPart(currentPart());
    // Too few vertices or no faces means there is nothing to draw, and the prop counts as not
    // visible.
    if (part == nullptr || part->vertexCount < 3 || part->faceCount < 1) {
        return 0;
    }
    if (plotInShadowFlag == 0 && gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        if (breakByPiece == 0) {
            gSet->renderMesh(part);
        } else {
            int32_t count = 0;
            // Stops when the draw list is full, so it can't be overrun.
            for (int32_t i = 0; i < kMaxBreakablePieces && count < kMaxBreakableDrawList; ++i) {
                CSimpleModel* const piece = piecePresent[i] != 0 ? modelPart(i) : nullptr;
                if (piece != nullptr) {
                    drawList[count++] = piece;
                }
            }
            if (count > 0) {
                gSet->renderMesh(drawList, count);
            }
        }
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

int32_t CBreakable::renderSecondPass() {
    CSimpleModel* const part = modelPart(currentPart());
    if (part == nullptr || part->vertexCount < 3 || part->faceCount < 1) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        CMini3D::setAlpha(1.0f);
        gSet->renderMesh(part);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

int32_t CBreakable::isStatic() const {
    return transparentFlag;
}

bool CBreakable::isAimTarget() const {
    return aimAtMe != 0;
}

bool CBreakable::isLiveAimTarget() const {
    // A broken prop drops out here but still answers isAimTarget.
    return aimAtMe != 0 && hitPoints > 0.0f;
}

// ---- properties ----

void CBreakable::exchangeProperties() {
    // The version decides which fields are exchanged, and the order of the calls is the order of
    // the record. A new field needs a higher kVersion and a test of its own, or older records
    // would be misread.
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CBreakable class version", "CBreakable");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyFloat(&weightInPounds, "weightInPounds");
    propertyString(loopWavName, sizeof(loopWavName), "loopWavName");
    propertyInt(&groundType, "groundType");
    propertySimBoxState(&simBox, "simBox");
    propertyInt(&plotInShadowFlag, "plotInShadowFlag");
    propertyInt(&collisionFlag, "collisionFlag");
    propertyString(hitSound, sizeof(hitSound), "hitSound");
    propertyString(breakWavName, sizeof(breakWavName), "breakWavName");
    propertyString(breakEvent, sizeof(breakEvent), "breakEvent");
    propertyInt(&canBreak, "canBreak");
    propertyString(brokeEvent, sizeof(brokeEvent), "brokeEvent");
    propertyFloat(&hitPoints, "hitPoints");
    propertyInt(&anchored, "anchored");
    propertyFloat(&ignoreDamageThreshold, "ignoreDamageThreshold");
    propertyFloat(&explosiveForce, "explosiveForce");
    propertyInt(&debrisColorAlpha, "debrisColorAlpha");
    propertyInt(&debrisColorRed, "debrisColorRed");
    propertyInt(&debrisColorGreen, "debrisColorGreen");
    propertyInt(&debrisColorBlue, "debrisColorBlue");
    if (version >= 2) {
        propertyInt(&aimAtMe, "aimAtMe");
    }
    // Records of versions 3 to 5 hold this field twice; on loading, the second value stands.
    if (version >= 3 && version <= 5) {
        propertyInt(&anchored, "anchored");
    }
    if (version >= 4) {
        propertyInt(&blockLineOfSight, "blockLineOfSight");
    }
    if (version >= 5) {
        propertyVector(&myVelocity, "myVelocity");
        propertyVector(&myAngVel, "myAngVel");
    }
    if (version >= 7) {
        propertyInt(&breakByPiece, "breakByPiece");
    }
    if (version >= 8) {
        propertyInt(&transparentFlag, "transparentFlag");
    }
    if (version >= 9) {
        propertyInt(&requiresKick, "requiresKick");
    }
    if (version >= 10) {
        propertyInt(&containsOil, "containsOil");
    }
    if (version >= 11) {
        propertyInt(&shatterFromCollision, "shatterFromCollision");
    }
    if (version >= 12) {
        // The name contains a space, unlike the others, and has to stay as it is to match existing
        // records.
        propertyInt(&breakAnimation, "break animation");
    }
    // A value that isn't a number fails every comparison, so such hit points would be neither
    // above 0 nor at or below it, and the prop would count as neither whole nor broken.
    if (propertyLoading()) {
        requireFiniteFloat(weightInPounds, "weightInPounds");
        requireFiniteFloat(hitPoints, "hitPoints");
        requireFiniteFloat(ignoreDamageThreshold, "ignoreDamageThreshold");
        requireFiniteFloat(explosiveForce, "explosiveForce");
        requireFiniteVector(myVelocity, "myVelocity");
        requireFiniteVector(myAngVel, "myAngVel");
    }
}
