// How characters are drawn and posed: the drawing passes with their debug shapes and the aura
// glow, the sight tests, the automatic choice of what to look at, and the pose layers applied on
// top of the evaluated motion.
#include "core/characters/character.h"

#include "core/actors/event.h"
#include "core/characters/layerAction.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "shape/CEditorTools.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

// Drawing and posing meet through stored state. updateLookAt chooses something to look at and
// eases a yaw, a pitch and a weight; applyPoseLayers later lays the gesture and then that head
// turn over the evaluated motion. Both drawing passes go through drawCharacter, which culls by the
// box that updateBoundingBox refreshed after posing. The sight tests share one segment query,
// which the look-at search uses as well. The timer below is shared by all characters, so their
// aura glows take turns.
float gAuraGlowTimer = 0.0f;

namespace {

// The object whose address stops the look-at.
const CVector stopLookingMarker = {0.0f, 0.0f, 0.0f};

// Both hull colours carry a low alpha, 0x40 and 0x10, so the spheres are see-through once blending
// is on.
constexpr uint32_t kHullColour = 0x4000FF00u;
constexpr uint32_t kGhostHullColour = 0x100000FFu;
constexpr uint32_t kContactColour = 0xFF0000FFu;
// Raises the lower sphere so that its underside hangs this far above the character's origin.
constexpr float kHullFootGap = 0.3f;
// Moves a contact triangle off the surface it came from, so the two do not lie in the same plane.
constexpr float kContactLift = 0.1f;

constexpr int32_t kAuraGlowDebris = 15;
// The green byte is zero here because emitAuraGlow puts the health into it with an OR. Any bit set
// there would show through at low health.
constexpr uint32_t kAuraGlowBase = 0x37C80001u;
constexpr uint32_t kAuraHunterlessEnemy = 0x64FF0000u;
constexpr float kAuraGlowLife = 3.0f;

constexpr float kDefaultEyeHeight = 5.5f;
// A sight line to a point ends this far before it, so a surface the point lies on does not count
// as being in the way.
constexpr float kSightStopShort = 0.6f;

constexpr int32_t kLookSearchMaximum = 512;
constexpr float kLookSearchRadius = 70.0f;
// The look limits decide whether a target is accepted, the head clamps how far the head then
// turns. A target at 80 degrees of yaw is accepted, but the head stops at 65.
constexpr float kLookYawLimit = 90.0f * kDegreesToRadians;
constexpr float kLookPitchLimit = 55.0f * kDegreesToRadians;
constexpr float kScriptedLookLimit = 70.0f * kDegreesToRadians;
constexpr float kHeadYawClamp = 65.0f * kDegreesToRadians;
constexpr float kHeadPitchClamp = 30.0f * kDegreesToRadians;
constexpr float kHeadEase = 0.4f;
constexpr float kLookFadeIn = 0.5f;
constexpr float kLookFadeOut = 0.5f;
constexpr float kLookStopFade = 0.2f;
// The interests are spaced so that distance cannot reorder the big steps. A hunter at the full 70
// units still scores about 13333, an aim target right beside the character 2000 and a plain
// character there 10.
constexpr float kInterestPlain = 10.0f;
constexpr float kInterestAimTarget = 2000.0f;
constexpr float kInterestHunter = 60000.0f;
constexpr float kInterestPooled = 5.0f;
constexpr float kInterestPointOfInterest = 6.0f;
// Favours the present target by a tenth, so two nearly equal candidates do not make the head swing
// to and fro.
constexpr float kCurrentLookBonus = 1.1f;
// The head rolls with the part of its turn beyond this yaw.
constexpr float kHeadRollStart = 0.5235988f;
constexpr float kHeadRollShare = 0.1f;

// Seconds; applyGesture turns them into frames with the motion's own frame rate.
constexpr float kGestureFade = 0.3f;
// A gesture that plays once never quite covers the motion beneath it; at least 15 percent of that
// stays in the blend.
constexpr float kGestureMaximum = 0.85f;

// Frame times that are not a finite positive number change nothing.
float usableStep(const float dt) {
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

// Hit points over the maximum; no maximum (or no number) gives 0.
float healthRatio(const CCharacter& c) {
    const float ratio = c.maxHitPoints > 0.0f ? c.hitPoints / c.maxHitPoints : 0.0f;
    return std::isfinite(ratio) ? ratio : 0.0f;
}

// Two values stand for no victim, null and the kNoVictim marker, so a null test alone is not
// enough before using the pointer as an actor.
bool isRealVictim(const CBraskActor* const victim) {
    return victim != nullptr && victim != kNoVictim;
}

// The transposed rotation is the inverse of a pure rotation, so subtracting the position first and
// rotating second undoes the actor's placement.
CVector localPoint(const CBraskActor& actor, const CVector& world) {
    CVector local;
    actor.rotation.transformTransposed(local, world - actor.position);
    return local;
}

CVector boxCentre(const CBoundingBox3D& box) {
    return (box.min + box.max) * 0.5f;
}

// A segment from one point to another that stops at the first thing in the way.
bool isLineClear(const CVector& from, const CVector& to, CBraskActor* const first, CBraskActor* const second) {
    CCollisionInfo query;
    query.purpose = kPurposeLineOfSight;
    // Only whether something is in the way matters, not what or where, so the query may end at its
    // first hit.
    query.stopAtFirstHit = true;
    // The segment starts inside the looker and often ends inside the target. Their own shapes
    // would block it if they were not left out.
    query.ignoreActor(first);
    if (second != nullptr) {
        query.ignoreActor(second);
    }
    query.setSegment(from, to);
    return !gSet->collide(query);
}

// Yaw and pitch of a point in head space, with its distance there.
CVector headAngles(const SXform& toHeadSpace, const CVector& world, float* const distance) {
    CVector local;
    transformPoint(local, world, toHeadSpace);
    if (distance != nullptr) {
        *distance = local.length();
    }
    // The result holds the pitch in x and the yaw in y, which is the layout withinLimits and
    // updateLookAt read.
    CVector angles;
    return directionToAngles(angles, local);
}

bool withinLimits(const CVector& angles, const float yawLimit, const float pitchLimit) {
    // An angle that is not a number fails these comparisons and so counts as outside the limits.
    return std::fabs(angles.y) <= yawLimit && std::fabs(angles.x) <= pitchLimit;
}

// Where the head turns to for an actor.
CVector lookAimPoint(CBraskActor* const actor) {
    // The actor must not be null. One that is no character is looked at by its position, a
    // character without a model by the centre of its box.
    CCharacter* const c = castActor<CCharacter>(actor);
    CVector out;
    if (c == nullptr) {
        return actor->position;
    }
    if (!c->hasModel()) {
        return actor->localToWorld(out, boxCentre(actor->box));
    }
    if (c->deathState() == 0) {
        return c->getEyePosition(out);
    }
    // The body of a dead character can lie away from the actor's position, so the gaze follows its
    // root bone instead of the eyes.
    CVector root;
    c->motion.getBoneAbsolutePosition(root, 0);
    return c->localToWorld(out, root);
}

// How far the yaw reaches past the span on either side.
float beyondSpan(const float yaw, const float span) {
    // Keeps the sign of the turn. With a span of 30 degrees, a yaw of 50 gives 20, -50 gives -20
    // and 10 gives 0.
    if (yaw > span) {
        return yaw - span;
    }
    if (yaw < -span) {
        return yaw + span;
    }
    return 0.0f;
}

// A debug vertex in the current colour.
SVertexD3DL debugVertex(const CVector& p, const uint32_t colour) {
    return SVertexD3DL{p.x, p.y, p.z, 0, colour, 0, 0.0f, 0.0f};
}

void drawDebugLine(const CVector& from, const CVector& to, const uint32_t colour) {
    SVertexD3DL line[2] = {debugVertex(from, colour), debugVertex(to, colour)};
    CMini3D::lineList(line, 2);
}

}  // namespace

// updateLookAt compares this address, not the value. A caller passing a zero vector of its own
// asks for a look at the world's origin instead.
const CVector* const kStopLooking = &stopLookingMarker;

// ---------------------------------------------------------------------------------------------
// Drawing

int32_t CCharacter::render() {
    // Only the main pass clears the flag, so it has to run before the second pass.
    drawnThisFrame = 0;
    return drawCharacter(true) ? 1 : 0;
}

int32_t CCharacter::renderSecondPass() {
    drawCharacter(false);
    // Reports a draw by either pass, since the second pass can set the flag but does not clear it.
    return drawnThisFrame;
}

bool CCharacter::drawCharacter(const bool mainPass) {
    // The box is in the character's own frame, so its matrix must be pushed before the visibility
    // test. Both ways out pop it again.
    pushModelMatrix();
    if (!gSet->isBoxVisible(box)) {
        popModelMatrix();
        return false;
    }
    drawnThisFrame = 1;
    // Cloth is drawn even without a model; it then gets a null instance.
    CDeformableModelInstance* const instance = hasModel() ? &motion : nullptr;
    if (instance != nullptr) {
        instance->render(-1);
    }
    clothList.render(instance);
    const bool intoTexture = gSet->isRenderingToTexture() != 0;
    if (gGame->showCollision != 0 && !intoTexture) {
        drawCollisionShapes();
    }
    if (gGameView.mode == kViewModeAura && showAura != 0 && deathState() == 0) {
        emitAuraGlow();
    }
    // The debug text and target points belong to the main pass alone, so they are not drawn twice
    // in a frame.
    if (mainPass && motionDebugFlag != 0 && !intoTexture) {
        if (instance != nullptr) {
            instance->drawDebugText3D(this);
        }
        drawTargetPoints();
    }
    popModelMatrix();
    return true;
}

// Under the character's matrix: the hull's two spheres, then this frame's contacts, which were
// found in the world and are brought into the character's frame.
void CCharacter::drawCollisionShapes() {
    // The render state is shared with whatever is drawn next, so colour, blending and culling are
    // saved here and put back at the end.
    const uint32_t savedColour = CMini3D::getARGB();
    const int32_t savedBlend = CMini3D::getAlphaBlend();
    const int32_t savedCull = CMini3D::cullMode;
    CMini3D::enableAlphaBlend();
    deselectTexture(0);
    CMini3D::setCullMode(kCullNone);

    CMini3D::setARGB(ghostCollision != 0 ? kGhostHullColour : kHullColour);
    // With a radius of 1.5 and a height of 6 the centres lie at 1.8 and 4.5, so the spheres reach
    // from 0.3 up to 6.
    for (const float centre : {radius + kHullFootGap, height - radius}) {
        CMini3D::pushTranslation(CVector{0.0f, centre, 0.0f});
        gEditorTools->drawSphere(radius, 0);
        CMini3D::popTranslation();
    }

    CMini3D::setARGB(kContactColour);
    // The clamp keeps a bad count from reading past the contact arrays.
    const int32_t count = std::clamp(contactCount, 0, kMaxContacts);
    for (int32_t i = 0; i < count; ++i) {
        CVector normal;
        // The normal and the move are directions and are only rotated. The corners below are
        // places and need the position taken off too.
        rotation.transformTransposed(normal, contactNormal[i]);
        CVector move;
        rotation.transformTransposed(move, contactMove[i]);
        SVertexD3DL face[3];
        CVector centre = {0.0f, 0.0f, 0.0f};
        for (int32_t k = 0; k < 3; ++k) {
            const CVector corner = localPoint(*this, contactCorners[i][k]);
            // Adding a third of each corner leaves the triangle's centroid, from which both lines
            // start.
            centre = centre + corner * (1.0f / 3.0f);
            face[k] = debugVertex(corner + normal * kContactLift, kContactColour);
        }
        uint16_t indices[3] = {0, 1, 2};
        CMini3D::polyList(face, 3, indices, 1);
        drawDebugLine(centre, centre + normal, kContactColour);
        drawDebugLine(centre, centre + move, kContactColour);
    }

    CMini3D::setCullMode(savedCull);
    CMini3D::setAlphaBlend(savedBlend);
    CMini3D::setARGB(savedColour);
}

// One glow for all characters per shared timer period, sized and coloured by health.
void CCharacter::emitAuraGlow() {
    // Each call made while the timer has not gone below zero only counts it down. The character
    // whose call finds it negative gets the glow and restarts the wait for everyone.
    if (!(gAuraGlowTimer < 0.0f)) {
        gAuraGlowTimer -= usableStep(gGame->frameStep);
        // A timer that is no number would never glow again.
        if (!std::isfinite(gAuraGlowTimer)) {
            gAuraGlowTimer = 0.0f;
        }
        return;
    }
    // A random wait keeps the glows from falling into a steady beat.
    gAuraGlowTimer = randomFloat(0.3f, 0.8f);
    const CVector diagonal = box.max - box.min;
    const float diagonalLength = diagonal.length();
    CVector where;
    localToWorld(where, boxCentre(box));
    where.y += diagonalLength * 0.25f;
    const float ratio = healthRatio(*this);
    // The green channel stays a channel whatever the hit points say.
    const uint32_t green = static_cast<uint32_t>(std::clamp(255.0f * ratio, 0.0f, 255.0f));
    // At half health the green value is 127, or 0x7F, and the colour becomes 0x37C87F01.
    uint32_t colour = kAuraGlowBase | green << 8;
    const CEnemy* const enemy = castActor<CEnemy>(this);
    // An enemy with no victim gets the fixed colour whatever its health; the size still follows
    // the health.
    if (enemy != nullptr && !isRealVictim(enemy->victimInfo.victim)) {
        colour = kAuraHunterlessEnemy;
    }
    // Half health halves the size: a box diagonal of 8 gives 4. A negative ratio is raised to 0 so
    // that no negative size is passed on.
    gFire->createDebris(&where, nullptr, kAuraGlowDebris, diagonalLength * std::max(ratio, 0.0f), 0, kAuraGlowLife,
                        colour, 1.0f, 0);
}

void CCharacter::drawDebugInfo() {
    if (hasModel()) {
        motion.drawDebugText(5, 200);
    }
}

// ---------------------------------------------------------------------------------------------
// Eyes and sight

CVector* CCharacter::getHeadOffset(CVector* const out) {
    // The offset is in the character's own frame. Without a usable head bone it is a fixed point
    // above the origin, so the sight tests still have an eye to start from.
    if (lookAtHeadBone < 0 || !hasModel() || motion.modelPtr == nullptr || lookAtHeadBone >= motion.boneCount) {
        out->set(0.0f, kDefaultEyeHeight, 0.0f);
        return out;
    }
    motion.getBoneAbsolutePosition(*out, lookAtHeadBone);
    return out;
}

CVector& CCharacter::getEyePosition(CVector& out) const {
    // The head offset only brings bone matrices up to date.
    CVector head;
    const_cast<CCharacter*>(this)->getHeadOffset(&head);
    return localToWorld(out, head);
}

bool CCharacter::isSightLineClear(const CVector& from, const CVector& to, CBraskActor* const first,
                                  CBraskActor* const second) {
    // The second actor may be null when only the looker is to be ignored.
    return isLineClear(from, to, first, second);
}

bool CCharacter::canSee(CBraskActor* const actor, const float fieldOfView) {
    if (actor == nullptr) {
        return false;
    }
    CVector toward;
    directionToAngles(toward, localPoint(*this, actor->position));
    // The field of view is in degrees to either side, so 60 covers a span of 120. Only the yaw is
    // tested, so height does not matter, and an angle that is not a number counts as unseen.
    if (!(std::fabs(toward.y) <= fieldOfView * kDegreesToRadians)) {
        return false;
    }
    CVector eye;
    getEyePosition(eye);
    CVector nearest;
    // The ray aims at the point of the actor's box closest to the eye. The box lies in that
    // actor's frame, so the eye is taken there, clamped and brought back to the world.
    actor->box.clampPoint(localPoint(*actor, eye), nearest);
    CVector target;
    actor->localToWorld(target, nearest);
    return isLineClear(eye, target, this, actor);
}

bool CCharacter::canSeePoint(const CVector* const point) {
    if (point == nullptr) {
        return false;
    }
    CVector eye;
    getEyePosition(eye);
    const CVector delta = *point - eye;
    const float length = delta.length();
    // A point this close counts as seen without a query, which also keeps the division below away
    // from a zero length.
    if (!(length > kSightStopShort)) {
        return true;
    }
    // For a point 10 units off, the factor is 0.94 and the segment ends after 9.4 units.
    return isLineClear(eye, eye + delta * ((length - kSightStopShort) / length), this, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Gestures and looking

bool CCharacter::startGesture(const char* const gestureName) {
    // The time is reset even when the name is not found. The index is then -1, which makes
    // applyGesture do nothing, so a failed start also ends the gesture that was running.
    gestureTime = 0.0f;
    CMotionList* const list = motion.motionList;
    gestureMotion = list != nullptr && gestureName != nullptr ? list->findMotion(gestureName, 0) : -1;
    return gestureMotion >= 0;
}

void CCharacter::setLookAtTarget(CBraskActor* const target) {
    // The pointer is only kept, and updateLookAt drops it once the actor is no longer live. While
    // set it outranks a given point and the search; null hands the choice back to them.
    lookAtTarget = target;
}

CBraskActor* CCharacter::getCurrentAimTarget() {
    return nullptr;
}

void CCharacter::updateLookAt(const float dt, const CVector* const point) {
    const float t = usableStep(dt);
    // Kept actors may have been destroyed since the last frame.
    if (lookAtTarget != nullptr && !isLiveActor(lookAtTarget)) {
        lookAtTarget = nullptr;
    }
    if (lookAtCurrent != nullptr && !isLiveActor(lookAtCurrent)) {
        lookAtCurrent = nullptr;
    }

    // Stopping wins over a scripted target as well. The bone tests also keep the matrix lookups
    // below within the skeleton.
    bool stop = point == kStopLooking || deathState() != 0 || lookAtHeadBone < 0 || !hasModel() ||
                lookAtHeadBone >= motion.boneCount;
    SXform toHeadSpace;
    if (!stop) {
        // Angles are measured in the frame of the head's parent, since the head's own frame turns
        // with the look and would shift the goal as it is approached. A head without a parent uses
        // itself.
        const int32_t parent = motion.getBoneParent(lookAtHeadBone);
        SXform actorToWorld;
        transformFromMatrix(actorToWorld, position, rotation);
        const SXform headToWorld =
            concatTransforms(*motion.getBoneMatrix(parent >= 0 ? parent : lookAtHeadBone), actorToWorld);
        // A head frame squashed flat has no inside to look from.
        stop = !(std::fabs(transformDeterminant(headToWorld)) > 1e-12f);
        if (!stop) {
            toHeadSpace = inverse(headToWorld);
        }
    }
    if (stop) {
        // With the timer at zero, the first call after the stop ends can search at once.
        lookAtRetargetTimer = 0.0f;
        lookAtCurrent = nullptr;
        // Yaw and pitch are held while the weight runs out, so the head eases back from where it
        // was. They are cleared only once the weight drops below zero, and the next look then
        // starts from straight ahead.
        lookAtWeight -= t / kLookStopFade;
        if (lookAtWeight < 0.0f) {
            lookAtYaw = 0.0f;
            lookAtPitch = 0.0f;
            lookAtWeight = 0.0f;
        }
        return;
    }

    CBraskActor* candidate = nullptr;
    const CEnemy* const enemy = castActor<CEnemy>(this);
    const bool scripted = lookAtTarget != nullptr;
    // The choice goes by rank: the scripted target, the given point, an enemy's victim, the target
    // still being held and last a new search.
    if (scripted) {
        candidate = lookAtTarget;
        lookAtRetargetTimer = 0.0f;
    } else if (point != nullptr) {
        lookAtRetargetTimer = 0.0f;
    } else if (enemy != nullptr && isRealVictim(enemy->victimInfo.victim)) {
        candidate = enemy->victimInfo.victim;
    } else if (lookAtRetargetTimer > 0.0f) {
        // A choice is held for the one to two seconds drawn at the last search. That includes a
        // choice of nobody, so a fruitless search is not repeated on every call.
        candidate = lookAtCurrent;
        lookAtRetargetTimer = std::max(lookAtRetargetTimer - t, 0.0f);
    } else {
        candidate = searchLookAt(toHeadSpace);
        lookAtRetargetTimer = randomFloat(1.0f, 2.0f);
    }
    lookAtCurrent = candidate;

    bool looking = false;
    CVector aim = {0.0f, 0.0f, 0.0f};
    if (candidate != nullptr) {
        aim = headAngles(toHeadSpace, lookAimPoint(candidate), nullptr);
        const float yawLimit = scripted ? kScriptedLookLimit : kLookYawLimit;
        const float pitchLimit = scripted ? kScriptedLookLimit : kLookPitchLimit;
        if (withinLimits(aim, yawLimit, pitchLimit)) {
            looking = true;
        } else {
            // The candidate is forgotten but the timer keeps running, so a held look rests until
            // the next search. A scripted target stays in lookAtTarget and is tried again on the
            // next call.
            lookAtCurrent = nullptr;
        }
    } else if (point != nullptr) {
        // A given point is not held to the look limits. One behind the character turns the head as
        // far as its clamps allow.
        aim = headAngles(toHeadSpace, *point, nullptr);
        looking = true;
    }

    if (looking) {
        const float yaw = std::clamp(aim.y, -kHeadYawClamp, kHeadYawClamp);
        const float pitch = std::clamp(aim.x, -kHeadPitchClamp, kHeadPitchClamp);
        lookAtWeight = std::min(lookAtWeight + t / kLookFadeIn, 1.0f);
        // The difference is wrapped so that the head takes the short way round.
        lookAtYaw += kHeadEase * wrapAngle(yaw - lookAtYaw);
        lookAtPitch += kHeadEase * wrapAngle(pitch - lookAtPitch);
        return;
    }
    // With nothing to look at, the last angles stay in place while the weight fades over half a
    // second.
    lookAtWeight -= t / kLookFadeOut;
    if (lookAtWeight < 0.0f) {
        lookAtYaw = 0.0f;
        lookAtPitch = 0.0f;
        lookAtWeight = 0.0f;
    }
}

CBraskActor* CCharacter::searchLookAt(const SXform& toHeadSpace) {
    CBraskActor* found[kLookSearchMaximum];
    // The sphere is centred on the character's position, whereas the distance tested below is
    // measured from the head's frame.
    const int32_t count = gSet->findActorsInSphere(position, kLookSearchRadius, found, kLookSearchMaximum);
    const bool heroCanSee = gEventList != nullptr && gEventList->testCondition("heroCanSee");
    CBraskActor* const aimTarget = playerIndex >= 0 ? getCurrentAimTarget() : nullptr;
    CVector eye;
    getEyePosition(eye);

    CBraskActor* best = nullptr;
    float bestScore = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = found[i];
        if (actor == this) {
            continue;
        }
        CCharacter* const other = castActor<CCharacter>(actor);
        // Besides characters only triggers whose name begins with POI, in upper or lower case, can
        // draw the gaze.
        const bool pointOfInterest =
            other == nullptr && isActorOfType(actor, CTrigger::actorType.hash) &&
            strncasecmp(actor->name, "POI", 3) == 0;
        if (other == nullptr && !pointOfInterest) {
            continue;
        }
        CVector aimPoint = actor->position;
        if (other != nullptr) {
            // Hidden and dead characters are passed over, and spectral ones too unless the
            // heroCanSee condition holds.
            if (other->isHidden() != 0 || other->deathState() != 0 || (other->spectralFlag != 0 && !heroCanSee)) {
                continue;
            }
            other->getEyePosition(aimPoint);
        }
        CVector local;
        transformPoint(local, aimPoint, toHeadSpace);
        const float distance = local.length();
        CVector angles;
        directionToAngles(angles, local);
        // A negative z lies behind the head. These cheap tests come before the sight line, so the
        // collision query runs only for actors that could be chosen.
        if (local.z < 0.0f || distance > kLookSearchRadius || !withinLimits(angles, kLookYawLimit, kLookPitchLimit)) {
            continue;
        }

        float interest = kInterestPlain;
        const CEnemy* const otherEnemy = castActor<CEnemy>(actor);
        if (otherEnemy != nullptr) {
            if (actor == aimTarget) {
                interest = kInterestAimTarget;
            }
            // An enemy hunting this character is the one thing it should keep an eye on.
            if (otherEnemy->victimInfo.victim == this) {
                interest = kInterestHunter;
            }
            if (otherEnemy->poolMe == 1) {
                // The later test wins: a pooled enemy falls to 5 even when it is the aim target or
                // hunts this character.
                interest = kInterestPooled;
            }
        } else if (pointOfInterest) {
            interest = kInterestPointOfInterest;
        }

        if (!isLineClear(eye, aimPoint, this, actor)) {
            continue;
        }
        // The score is the full interest at no distance and half of it at 20 units. An interest of
        // 10 gives 5 there and about 2.2 at 70.
        float score = interest * 20.0f / (distance + 20.0f);
        if (actor == lookAtCurrent) {
            score *= kCurrentLookBonus;
        }
        // On equal scores the actor found later wins.
        if (score >= bestScore) {
            bestScore = score;
            best = actor;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Pose layers

void CCharacter::applyPoseLayers(const float dt) {
    // The order matters. The look-at reads the head as the gesture left it, and the carried
    // actors, the box and the voice position come last so that they follow the finished pose.
    if (hasModel()) {
        applyGesture();
        applyLookAt();
    }
    applyMouthPose();
    updateCarriedActors(dt);
    updateBoundingBox();
    updateVoicePosition();
}

void CCharacter::applyGesture() {
    CMotionList* const list = motion.motionList;
    if (gestureMotion < 0 || list == nullptr || gestureMotion >= list->getMotionCount()) {
        return;
    }
    // A value below -1 marks a branch root that was never set up, and the character must not come
    // this far with it.
    if (gestureBranchRoot < -1) {
        FATAL_ERROR("CCharacter::applyGesture - never set gestureBranchRoot for actor %s", name);
    }
    gestureBranchRoot = motion.getSkeletonPtr()->findBone("Bip01 spine1", 0);
    const SMotion* const gesture = list->motion(gestureMotion);
    float weight = 1.0f;
    if (gestureLoop == 0) {
        // Gesture time counts in frames, so the fade does too: at 30 frames a second it is 9
        // frames.
        const float fade = kGestureFade * gesture->frameRate;
        weight = kGestureMaximum;
        // Without a frame rate there is no time to fade over.
        if (fade > 0.0f) {
            const float fadeIn = gestureTime / fade;
            const float fadeOut = (static_cast<float>(gesture->frameCount) - gestureTime) / fade;
            // The smallest of cap, rise and fall wins. In a gesture of 40 frames with a fade of 9,
            // frame 3 gives 0.33, frame 20 gives 0.85 and frame 37 gives 0.33 again.
            weight = std::min({weight, fadeIn, fadeOut});
        }
    }
    motion.blendMotionFrame(gestureMotion, gestureTime, weight, gestureBranchRoot);
}

void CCharacter::applyLookAt() {
    if (!(lookAtWeight > 0.0f)) {
        return;
    }
    if (lookAtHeadBone < 0) {
        FATAL_ERROR("CCharacter::applyLookAt - never set lookAtHeadBone for actor %s", name);
    }
    // The axes are bits: 1 lets the look-at drive the yaw, 2 the pitch and 4 the roll. An axis
    // left out keeps its animated angle.
    if (lookAtAxes == 0 || lookAtHeadBone >= motion.boneCount) {
        return;
    }
    CVector angles;
    quatToAngles(angles, motion.getBoneRotation(lookAtHeadBone));
    if ((lookAtAxes & 1) != 0) {
        // The weight blends from the animated angle to the look angle: 0.5 goes half the way, 1
        // replaces the animation.
        angles.y += lookAtWeight * wrapAngle(lookAtYaw - angles.y);
    }
    if ((lookAtAxes & 2) != 0) {
        angles.x += lookAtWeight * wrapAngle(lookAtPitch - angles.x);
    }
    if ((lookAtAxes & 4) != 0) {
        // At the clamp of 65 degrees the yaw is 35 past the start, which gives a roll of 3.5.
        // Within the first 30 degrees the roll is drawn to zero.
        const float rollTarget = (lookAtAxes & 1) != 0 ? kHeadRollShare * beyondSpan(lookAtYaw, kHeadRollStart) : 0.0f;
        angles.z += lookAtWeight * wrapAngle(rollTarget - angles.z);
    }
    motion.setBoneRotation(lookAtHeadBone, quatFromAngles(angles));
}

void CCharacter::updateBoundingBox() {
    if (hasModel()) {
        const CBoundingBox3D* const bounds = motion.getBoundingBox();
        setBoundingBox(bounds->min, bounds->max);
        return;
    }
    // Without a model the box is built from the radius and height, standing on the origin; a
    // height of zero or less becomes 6.
    const float top = height > 0.0f ? height : 6.0f;
    setBoundingBox({-radius, 0.0f, -radius}, {radius, top, radius});
}

void CCharacter::setOrientationKeepMotion(const CVector& newAngles) {
    // Both movements are stored in the character's frame and would swing round with it. They are
    // taken to the world under the old rotation and brought back under the new one, so this must
    // happen before the angles change.
    CVector pendingWorld;
    rotation.transform(pendingWorld, motion.motionDelta);
    CVector moveWorld;
    rotation.transform(moveWorld, moveDelta);
    angles = newAngles;
    applyOrientation();
    rotation.transformTransposed(motion.motionDelta, pendingWorld);
    rotation.transformTransposed(moveDelta, moveWorld);
}

void CCharacter::blendLayerAction(const float weight, const int32_t branchRoot, const SLayerActionControl& control) {
    const SLayerActionSet* const set = control.set;
    // An action that cannot be played leaves the pose as it is; no error is raised.
    if (!hasModel() || set == nullptr || control.index < 0 || control.index >= set->count) {
        return;
    }
    const SLayerAction& action = set->actions[control.index];
    if (action.motionIndex < 0 || action.frameCount <= 0) {
        return;
    }
    // Progress that is not a finite number plays from the start.
    const float position = std::isfinite(control.t) ? std::clamp(control.t, 0.0f, 1.0f) : 0.0f;
    // A finished action sits at t = 1, which would be one frame past its last.
    const int32_t frame =
        std::min(static_cast<int32_t>(static_cast<float>(action.frameCount) * position), action.frameCount - 1);
    // Whole frames only: of 20 frames, a progress of 0.5 shows frame 10 and 1 shows frame 19.
    motion.blendMotionFrame(action.motionIndex, static_cast<float>(frame), weight, branchRoot);
}
