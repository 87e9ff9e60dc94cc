// The twin's blade disc: the throw, the flight with its homing, bounces and cuts, the swap between
// the twins, the return to the hand, the trail and the drawing.
#include "core/creatures/gemini.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "sound/sndmain.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cmath>
#include <utility>

namespace {

using G = CGemini;

constexpr float kConeAngle = 0.6981f;
constexpr float kHomingFacing = 45.0f;
constexpr float kHomingStopDistance = 20.0f;
constexpr float kEscapeDistance = 200.0f;
constexpr float kTrailAlpha = 0.4f;
constexpr float kSwapCooldown = 20.0f;
constexpr float kCutLeast = 100.0f;
constexpr float kCutMost = 200.0f;
constexpr int32_t kCutCode = 3;
constexpr int32_t kMostBounces = 5;
constexpr int32_t kSegmentMoves = 3;
constexpr float kLineInset = 0.1f;
// Shorter than this the disc is where it aims.
constexpr float kNearlyThere = 1e-5f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Aiming

CVector CGemini::getDiscHandTransform(CVector* const worldAngles) {
    // Without a valid carry hand the disc starts from the creature's own position and angles, so
    // callers get a usable point in either case.
    if (discHand < 0 || discHand >= numCarryHands || carryHands == nullptr) {
        if (worldAngles != nullptr) {
            *worldAngles = angles;
        }
        return position;
    }
    // The hand transform is relative to the body, so it is combined with a body transform built
    // from position and rotation to reach world space.
    const SXform hand = getCarryHandTransform(discHand);
    SXform body;
    transformFromMatrix(body, position, rotation);
    const SXform world = concatTransforms(hand, body);
    CVector at;
    getTranslation(world, at);
    if (worldAngles != nullptr) {
        transformToAngles(world, *worldAngles);
    }
    return at;
}

// The direction is scaled before the draw, so callers pass a unit vector, such as a surface
// normal, to get a velocity based on kDiscSpeed.
CVector CGemini::coneDraw(const CVector& direction) const {
    CVector out;
    return randomDirectionInCone(out, direction * kDiscSpeed, kConeAngle);
}

// Points discVelocity at the victim at full disc speed. With no victim the old velocity stays, so
// the disc flies straight on.
void CGemini::aimDisc() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        return;
    }
    CVector points[kMaxCreatureTargetPoints];
    const int32_t count = victim->getTargetPoints(points);
    CVector local;
    // The last target point is preferred. Otherwise the aim is the box centre raised by 0.3 of its
    // height: a box from y 0 to 2 gives 1 + 0.6 = 1.6, the upper part of the body.
    if (count > 0 && count <= kMaxCreatureTargetPoints) {
        local = points[count - 1];
    } else {
        const CBoundingBox3D& box = victim->box;
        local = (box.min + box.max) * 0.5f;
        local.y += 0.3f * (box.max.y - box.min.y);
    }
    CVector aim;
    victim->localToWorld(aim, local);
    const CVector along = aim - discPosition;
    const float length = along.length();
    // An aim point on the disc itself gives no direction: the disc keeps its own.
    if (length > kNearlyThere && std::isfinite(length)) {
        discVelocity = along * (kDiscSpeed / length);
    }
}

bool CGemini::isLineToVictimClear() {
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || gSet == nullptr) {
        return false;
    }
    const CVector along = victim->position - discPosition;
    const float length = along.length();
    // A disc practically on the victim counts as clear, which also avoids dividing by a zero
    // length below.
    if (!(length > kNearlyThere)) {
        return true;
    }
    const CVector d = along * (1.0f / length);
    CCollisionInfo line;
    // Both ends are pulled in a little, so a surface touching either end point does not count as
    // blocking the line.
    line.setSegment(discPosition + d * kLineInset, victim->position - d * kLineInset);
    line.purpose = kPurposeProjectile;
    line.ignoreActor(this);
    line.ignoreActor(victim);
    if (CGemini* const twin = partnerTwin()) {
        line.ignoreActor(twin);
    }
    return !gSet->collide(line);
}

// ---------------------------------------------------------------------------------------------
// The throw

void CGemini::throwDisc() {
    if (discState != kDiscInHand) {
        return;
    }
    attackSound = playSound("twin-throw.wav");
    discPosition = getDiscHandTransform(&discAngles);
    CVector t;
    // The throw direction is given in body space and turned by the creature's rotation, then
    // normalised because coneDraw multiplies it by the disc speed.
    rotation.transform(t, CVector{-1.0f, 1.0f, 0.6f});
    t = t * (1.0f / t.length());
    // The old loop must stop before its handle is overwritten, or nothing here could stop it
    // later.
    gSound.stop(discSound);
    discSound = gSound.playAt(this, "blade-loop1.wav", discPosition);
    // Hit flag and bounce count belong to one throw. A flag left set would send the new disc
    // straight home on the next update.
    discHitSomeone = false;
    discBounces = 0;
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr) {
        discVelocity = coneDraw(t);
        discState = kDiscLoose;
        return;
    }
    const CVector target = victim->worldCenter;
    discState = kDiscThrown;
    bool clear = false;
    // Homing from the start needs the victim in front and an unblocked line. Otherwise the disc
    // leaves in a random cone as kDiscThrown, and bounceDisc may turn it to homing later.
    if (isFacingPoint(target, kHomingFacing) && gSet != nullptr) {
        CCollisionInfo line;
        line.setSegment(discPosition, target);
        line.purpose = kPurposeProjectile;
        line.ignoreActor(this);
        line.ignoreActor(victim);
        clear = !gSet->collide(line);
    }
    if (clear) {
        discState = kDiscHoming;
        aimDisc();
    } else {
        discVelocity = coneDraw(t);
    }
}

// ---------------------------------------------------------------------------------------------
// The flight

void CGemini::stopDiscSound() {
    gSound.stop(discSound);
    discSound = 0;
}

void CGemini::updateDisc(const float dt) {
    // A negative, infinite or NaN time step becomes zero, so it cannot corrupt the disc's position
    // or angles.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    discTrail.fade(step);
    CMatrix m;
    // The spin angle z is left out, so the trail's edge follows the disc's tilt and does not whirl
    // with the blade.
    m.setAngles(CVector{discAngles.x, discAngles.y, 0.0f});
    CVector up;
    m.transform(up, CVector{0.0f, 1.0f, 0.0f});
    const CVector top = discPosition + up;
    const CVector bottom = discPosition - up;
    if (discState == kDiscInHand) {
        discTrail.addSegment(top, 0.0f, bottom, 0.0f);
        return;
    }
    discTrail.addSegment(top, kTrailAlpha, bottom, kTrailAlpha);
    discAngles.z = wrapAngle(discAngles.z + kDiscSpin * step);
    // Refilled on every update in flight, so the full delay is still ahead when the disc gets back
    // to the hand.
    discReadyTimer = discReadyDelay;

    // Written as a negated comparison so that a NaN distance also fails it and brings the disc
    // home.
    if (!((discPosition - position).length() <= kEscapeDistance)) {
        debugPrintf("GEMINI: **WARNING** Disc escaped the world!  Slamming it back into my hand...\n");
        discState = kDiscInHand;
        stopDiscSound();
        return;
    }
    // A cut made in the previous update takes effect here and overrides whatever state a later
    // bounce chose.
    if (discHitSomeone) {
        discState = kDiscReturning;
    }
    if (discState == kDiscReturning) {
        returnDisc(step);
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    // Homing re-aims on each update only while the victim is beyond the stop distance. Closer in,
    // the disc holds its last course.
    if (discState == kDiscHoming && victim != nullptr &&
        (victim->position - discPosition).length() > kHomingStopDistance) {
        aimDisc();
    }
    moveDisc(step);
    swapDiscs();
}

void CGemini::moveDisc(const float dt) {
    // The end point is fixed once per update, so a disc that cuts a creature carries on along the
    // same path.
    const CVector end = discPosition + discVelocity * dt;
    if (!gSound.isPlaying(discSound)) {
        discSound = gSound.playAt(this, "blade-loop1.wav", discPosition);
    } else {
        gSound.setSfxPos(discSound, discPosition);
        ::setSfxVel(static_cast<uint32_t>(discSound), discVelocity.x, discVelocity.y, discVelocity.z);
    }
    if (gSet == nullptr) {
        discPosition = end;
        return;
    }
    CCollisionInfo query;
    query.purpose = kPurposeProjectile;
    query.ignoreActor(this);
    if (CGemini* const twin = partnerTwin()) {
        query.ignoreActor(twin);
    }
    // Each cut uses up one segment. After a third cut in one update the disc stops at that hit
    // point until the next update.
    for (int32_t move = 0; move < kSegmentMoves; ++move) {
        query.setSegment(discPosition, end);
        query.clearResults();
        if (!gSet->collide(query)) {
            discPosition = end;
            return;
        }
        CCharacter* const struck = castActor<CCharacter>(query.hitActor);
        if (struck == nullptr) {
            if (!gSound.isPlaying(ricochetSound)) {
                ricochetSound = gSound.playAt(this, "blade-rico.wav", discPosition);
            }
            // A bounce changes only velocity and state. The disc stays at the start of this
            // segment and leaves along the new course on the next update.
            bounceDisc(query);
            return;
        }
        discPosition = query.hitPoint;
        SDamageInfo cut;
        cut.damageType = kDamageKnockDown;
        cut.amount = randomFloat(kCutLeast, kCutMost);
        cut.source = this;
        cut.damageCode = kCutCode;
        cut.hitPart = query.hitModelPart;
        cut.direction = discVelocity;
        // The damage takes its hit point in the struck creature's local space, while its direction
        // stays in world space.
        struck->worldToLocal(cut.hitPoint, query.hitPoint);
        attackSound = gSound.playAt(this, "glaives-ripping?.wav", discPosition);
        struck->takeDamage(cut);
        discHitSomeone = true;
        // The struck creature is ignored from here on, so the next segment can pass through it
        // instead of hitting it again at once.
        query.ignoreActor(struck);
    }
}

void CGemini::bounceDisc(const CCollisionInfo& query) {
    const CVector normal = query.hitNormal;
    CCharacter* const victim = victimInfo.victim;
    switch (discState) {
        case kDiscThrown:
            ++discBounces;
            // Bounces one to four look for a clear line to the victim and start homing if there is
            // one. The fifth makes the disc loose, as does having no victim.
            if (discBounces < kMostBounces && victim != nullptr) {
                if (isLineToVictimClear()) {
                    discState = kDiscHoming;
                    aimDisc();
                } else {
                    discVelocity = coneDraw(normal);
                }
            } else {
                discVelocity = coneDraw(normal);
                discState = kDiscLoose;
            }
            break;
        case kDiscHoming:
            // Homing ends at its first bounce: the disc goes loose and does not seek the victim
            // again during this throw.
            discVelocity = coneDraw(normal);
            discState = kDiscLoose;
            break;
        case kDiscLoose:
            // Each loose bounce has an even chance of starting the return, so a loose disc takes
            // two bounces on average. The velocity needs no change here because returnDisc sets
            // it.
            if (randomChance(0.5f)) {
                discState = kDiscReturning;
            } else {
                discVelocity = coneDraw(normal);
            }
            break;
        default:
            break;
    }
}

bool CGemini::swapDiscs() {
    CGemini* const twin = partnerTwin();
    // Only the twin with index 0 performs the swap, so the pair cannot swap and then swap back
    // when both update. Both discs must be loose.
    if (swapCooldown > 0.0f || twinIndex != 0 || twin == nullptr || discState != kDiscLoose ||
        twin->discState != kDiscLoose) {
        return false;
    }
    debugPrintf("GEMINI: Swapping discs...\n");
    // Position, angles, velocity and trail change owner together, so each disc flies on unbroken
    // but will return to the other twin's hand.
    std::swap(discPosition, twin->discPosition);
    std::swap(discAngles, twin->discAngles);
    std::swap(discVelocity, twin->discVelocity);
    std::swap(discState, twin->discState);
    std::swap(discTrail, twin->discTrail);
    swapCooldown = kSwapCooldown;
    return true;
}

void CGemini::returnDisc(const float dt) {
    // The hand is looked up on each update, so the disc follows a moving creature. No collision is
    // tested on the way back.
    const CVector hand = getDiscHandTransform();
    const CVector along = hand - discPosition;
    const float length = along.length();
    // The disc is caught once less than one step remains: with a step of 1, a distance of 1.5
    // shrinks to 0.5 and the next update catches it. The second test prevents a division by zero
    // when dt is 0.
    if (!(length >= kDiscSpeed * dt) || !(length > kNearlyThere)) {
        stopDiscSound();
        discState = kDiscInHand;
        return;
    }
    discVelocity = along * (kDiscSpeed / length);
    discPosition = discPosition + discVelocity * dt;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CGemini::renderDisc() {
    // This relies on the order of the state enum: a state placed before kDiscThrown is not drawn.
    if (discState >= kDiscThrown && discModel.modelPtr != nullptr) {
        const CVector origin{0.0f, 0.0f, 0.0f};
        CMini3D::setModelPosition(discPosition);
        CMini3D::pushTransformAngles(discAngles, origin);
        discModel.render(0.0f);
        CMini3D::popMatrix();
    }
    // Trail points are already in world space, so the model position goes back to the origin
    // first. The trail is drawn even with the disc in hand, letting its remains fade out.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    discTrail.render();
}
