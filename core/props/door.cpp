// Doors: opening, closing, their events and the characters that pass.
#include "core/props/door.h"

#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/newmsg.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Runs a door as a four-state machine whose single number, param, decides the pose. process
// advances param and changes state, then reposition rebuilds position, angles and handlePoint from
// origPos, origOrient and param. Opening starts either in process, when the open event's condition
// holds, or in hitTest, when a character walks into the door; both go through open. Code that
// changes param or doorState from outside has to call reposition, as setDoorState does, or the
// handle and pose lag behind.
SActorType CDoor::actorType;
int32_t CDoor::loadedVersion = CDoor::kVersion;

namespace {

const SActorTypeRegistrar registerDoor(CDoor::actorType, "CDoor", newActorOfClass<CDoor>, &CDoor::loadedVersion,
                                       CDoor::kVersion, &CBraskActor::actorType, sizeof(CDoor));

// Height of the handle above the door's origin, and its inset from the leaf's free edge.
constexpr float kHandleHeight = 3.5f;
constexpr float kHandleInset = 0.3f;
// A living character this near keeps an open door from closing by itself.
constexpr float kHoldOpenRadius = 4.0f;
constexpr int32_t kMaxHoldOpenActors = 30;
// Each copy of an iris ring sits a little in front of the one before.
constexpr float kIrisCopyDepth = 0.05f;
// A ring count from data beyond any real door would stall the frame.
constexpr int32_t kMaxIrisCopies = 256;
constexpr float kLockedMessageSeconds = -1.0f;
constexpr float kLockedMessageY = 0.9f;

bool isCharacter(const CBraskActor* const actor) {
    return castActor(actor, CCharacter::actorType.hash) != nullptr;
}

// The default event name becomes the actor's own; a name that would not fit is cut with a warning.
void nameDefaultEvent(char* const event, const char* const defaultName, const char* const actorName,
                      const char* const suffix) {
    // Only the untouched default is replaced, so a name set in the data survives: on an actor
    // called Gate1, "defaultDoorOpen" turns into "Gate1Open".
    if (std::strcmp(event, defaultName) != 0) {
        return;
    }
    const int written = std::snprintf(event, kDoorTextSize, "%s%s", actorName, suffix);
    // snprintf returns the length it wanted to write, so with a 100-byte buffer a result of 100 or
    // more means that the text was cut to 99 characters.
    if (written >= kDoorTextSize) {
        propWarning("CDoor %s: event name cut to %d characters", actorName, kDoorTextSize - 1);
    }
}

// Values old files carry that nothing keeps any more.
void dropInt(const char* const description) {
    int32_t value = 0;
    propertyInt(&value, description);
}

void dropFloat(const char* const description) {
    float value = 0.0f;
    propertyFloat(&value, description);
}

// Whether the move from its start has reached the goal; NaN counts as arrived.
bool passedOpen(const float param, const float maxParam) {
    // The sign of maxParam picks the direction: with -4, param falls from 0 and has arrived once
    // it is below -4. Landing exactly on the goal is not yet past it, so the move ends one call
    // later.
    return maxParam > 0.0f ? !(param <= maxParam) : !(param >= maxParam);
}

bool passedClosed(const float param, const float maxParam) {
    // The same test turned round, with 0 as the goal: a door with maxParam -4 has closed once
    // param rises above 0.
    return maxParam > 0.0f ? !(param >= 0.0f) : !(param <= 0.0f);
}

}  // namespace

CDoor::CDoor() {
    model.setName("nocdoor1.smf");
    origPos = position;
}

CDoor::~CDoor() = default;

void CDoor::setup() {
    model.preCache();
    CBraskActor::setup();
    nameDefaultEvent(openEvent, "defaultDoorOpen", name, "Open");
    nameDefaultEvent(closeEvent, "defaultDoorClose", name, "Close");
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    model.getBounds(boundsMin, boundsMax);
    CVector low = {boundsMin[0], boundsMin[1], boundsMin[2]};
    CVector high = {boundsMax[0], boundsMax[1], boundsMax[2]};
    // The model is only one part of the ring, so width and height come from the ring's radius: 6.5
    // gives -6.5 to 6.5 on x and y. Depth still comes from the model.
    if (doorType == kDoorIrisTurn || doorType == kDoorIrisTilt) {
        low.x = -sphincterRadius;
        low.y = -sphincterRadius;
        high.x = sphincterRadius;
        high.y = sphincterRadius;
    }
    setBoundingBox(low, high);
}

CVector CDoor::handleOffset() const {
    switch (doorType) {
    case kDoorSwing: {
        // The hinge is taken to be at the end nearer the origin, and the handle goes near the far
        // one: a box from -0.2 to 4 puts it at 3.7, a box from -4 to 0.2 at -3.7. This reads box,
        // so setup must have run for a meaningful result.
        const float h = std::fabs(box.min.x) <= std::fabs(box.max.x) ? box.max.x - kHandleInset
                                                                      : box.min.x + kHandleInset;
        return CVector{h, kHandleHeight, 0.0f};
    }
    case kDoorLift:
    case kDoorSlide:
        return CVector{0.0f, kHandleHeight, 0.0f};
    default:
        return (box.min + box.max) * 0.5f;
    }
}

void CDoor::reposition() {
    // The pose is worked out afresh from the closed pose each time instead of being added to the
    // last one, so rounding errors cannot build up over many moves.
    const float t = param;
    CVector newPosition = origPos;
    CVector newAngles = origOrient;
    switch (doorType) {
    case kDoorSwing:
        // For a swing door param counts quarter turns: 1 is 90 degrees and 0.5 is 45. The other
        // two angles are set to zero, whatever origOrient holds.
        newAngles = CVector{0.0f, doorSwing == 0 ? origOrient.y + t * kHalfPi : origOrient.y - t * kHalfPi, 0.0f};
        break;
    case kDoorLift:
        newPosition.y += t;
        break;
    case kDoorSlide: {
        CMatrix turn;
        // The slide runs along the closed door's own x axis, so the offset is turned by origOrient
        // before it is added to the world position.
        turn.setAngles(origOrient);
        CVector along;
        turn.transform(along, CVector{doorSide == 1 ? t : -t, 0.0f, 0.0f});
        newPosition = origPos + along;
        break;
    }
    case kDoorFlip:
        newAngles = CVector{t * kHalfPi, origOrient.y, origOrient.z};
        break;
    case kDoorIrisTurn:
    case kDoorIrisTilt: {
        // The roll follows the share of the move that is done: param 45 of 90 with a bank of 45
        // degrees rolls the door by 22.5. The test avoids dividing by zero when the move has no
        // length.
        const float fraction = maxParam != 0.0f ? t / maxParam : 0.0f;
        newAngles.z = origOrient.z + sphincterOpenBank * kDegreesToRadians * fraction;
        break;
    }
    default:
        FATAL_ERROR("%s", "CDoor::reposition - Unknown type");
    }
    // The new pose must be in place first, because the handle is carried into the world with the
    // rotation and position set here.
    setPositionAndOrientation(newPosition, newAngles);
    CVector turned;
    rotation.transform(turned, handleOffset());
    handlePoint = turned + position;
}

// For opening and closing, param stays where it is and process carries on from there. Unlike open,
// this plays no sound and does not let go of carried actors.
void CDoor::setDoorState(const int32_t state) {
    doorState = state;
    if (state == kDoorClosed) {
        param = 0.0f;
    } else if (state == kDoorOpen) {
        param = maxParam;
    }
    reposition();
}

void CDoor::raiseOpenEvent() {
    // A non-zero result means that a rule has acted, and the event's commands are then skipped.
    // doorState is not changed here.
    if (openRules.runFirstTrue() == 0) {
        gEventList->runCommands(openEvent);
    }
}

void CDoor::letGoCarriedActors() {
    // Each pass has to take the head off the list, otherwise the loop would not end; the steps
    // below make sure of that whatever the carried actor does with the message.
    while (firstCarried != nullptr) {
        CBraskActor* const carried = firstCarried;
        const SCarrierMessage letGo = {kCarrierLetGo, position, angles, carried->position, carried->angles};
        carried->carrierMessage(letGo);
        // The actor may already have left while handling the message, so it is detached only if it
        // still names this door as its carrier.
        if (carried->carrier == this) {
            carried->detachFromCarrier();
        }
        // An actor that put itself back first in the list leaves all the same.
        if (firstCarried == carried) {
            firstCarried = carried->nextCarried;
            carried->carrier = nullptr;
            carried->nextCarried = nullptr;
        }
    }
}

void CDoor::open() {
    doorState = kDoorOpening;
    if (openSound[0] != '\0') {
        playSound(openSound);
    }
    // A door that could be opened from one side only becomes open to both sides after its first
    // opening, so 1 or 2 turns into 3. A value of 0 or 3 needs no change.
    if ((allowedSides == 1 || allowedSides == 2) && unlockAfterOpening != 0) {
        allowedSides = 3;
    }
    letGoCarriedActors();
}

bool CDoor::isHeldOpen() {
    CBraskActor* found[kMaxHoldOpenActors] = {};
    const int32_t count = gSet->findActorsInSphere(position, kHoldOpenRadius, found, kMaxHoldOpenActors, isCharacter);
    // The second limit keeps the index inside the array even if the count is larger than the
    // array.
    for (int32_t i = 0; i < count && i < kMaxHoldOpenActors; ++i) {
        CCharacter* const character = castActor<CCharacter>(found[i]);
        if (character != nullptr && character->deathState() != 2) {
            return true;
        }
    }
    return false;
}

void CDoor::process(const float step) {
    // A frozen door skips its timers, its events and reposition. setDoorState does not look at
    // oneShot and can still move it.
    if (oneShot >= 2) {
        return;
    }
    switch (doorState) {
    case kDoorClosed:
        param = 0.0f;
        if (gEventList->testCondition(openEvent)) {
            open();
        }
        break;
    case kDoorOpening:
        // A speed of 0 or less moves at once, and so does a move of no length.
        if (openSpeed > 0.0f && maxParam != 0.0f) {
            // openSpeed is a duration, so the step is a share of the whole move: maxParam 90 over
            // 0.25 seconds with a step of 0.05 adds 18. A negative maxParam makes the same sum
            // count downwards.
            param += step * maxParam / openSpeed;
        } else {
            param = maxParam;
        }
        // The first two tests catch the moves that jumped straight to the goal, which the strict
        // comparison in passedOpen would not report as finished. Any overshoot is then cut back to
        // maxParam.
        if (maxParam == 0.0f || !(openSpeed > 0.0f) || passedOpen(param, maxParam)) {
            doorState = kDoorOpen;
            param = maxParam;
            if (oneShot != 0) {
                oneShot = 2;
            }
        }
        break;
    case kDoorOpen: {
        bool wantsToClose = false;
        if (autoClose > 0.0f) {
            // A negative timer means that the wait has not begun, so this call only starts it and
            // counting begins with the next one.
            if (autoCloseTimer < 0.0f) {
                autoCloseTimer = autoClose;
            } else {
                autoCloseTimer -= step;
                if (autoCloseTimer < 0.0f) {
                    wantsToClose = true;
                    if (isHeldOpen()) {
                        wantsToClose = false;
                        // A character nearby earns a whole new wait, not a retry on the next call.
                        autoCloseTimer = autoClose;
                    } else {
                        autoCloseTimer = -1.0f;
                    }
                }
            }
        }
        // The close event works even with someone in the doorway, since isHeldOpen is asked only
        // when the timer runs out.
        if (gEventList->testCondition(closeEvent) || wantsToClose) {
            doorState = kDoorClosing;
            if (closeSound[0] != '\0') {
                playSound(closeSound);
            }
        }
        // param is pinned to the open end, also on the call that switches to closing, so the
        // closing move starts from its full length.
        param = maxParam;
        break;
    }
    case kDoorClosing:
        if (closeSpeed > 0.0f && maxParam != 0.0f) {
            // Mirrors the opening step, with closeSpeed as the seconds for the way back and 0 as
            // the goal.
            param -= step * maxParam / closeSpeed;
        } else {
            param = 0.0f;
        }
        if (maxParam == 0.0f || !(closeSpeed > 0.0f) || passedClosed(param, maxParam)) {
            doorState = kDoorClosed;
            param = 0.0f;
            if (oneShot != 0) {
                oneShot = 2;
            }
            gSet->actorMoved(this);
        }
        break;
    default:
        break;
    }
    // These commands run on every process call that ends with the door at rest, not only on
    // arrival. A door that has just frozen gets them once more here, since later calls return
    // early.
    if (doorState == kDoorClosed && eventToTriggerWhenClosed[0] != '\0') {
        gEventList->runCommands(eventToTriggerWhenClosed);
    } else if (doorState == kDoorOpen && eventToTriggerWhenOpen[0] != '\0') {
        gEventList->runCommands(eventToTriggerWhenOpen);
    }
    reposition();
}

float CDoor::localZ(const CVector& point) const {
    CVector local;
    // The transposed rotation undoes the door's turn. It is the current rotation, so the front and
    // back of a swing door turn with the leaf.
    rotation.transformTransposed(local, point - position);
    return local.z;
}

bool CDoor::hitTest(CCollisionInfo& query) {
    const int32_t purpose = query.purpose;
    // Sight, damage and projectile queries meet the box in every door state, while a camera is
    // stopped only by a closed door. None of them can set the door moving.
    if (purpose == kPurposeLineOfSight || purpose == kPurposeDamage || purpose == kPurposeProjectile ||
        (purpose == kPurposeCamera && doorState == kDoorClosed)) {
        if (!hitTestBox(query)) {
            return false;
        }
        query.hitGroundType = groundType;
        return true;
    }
    if (purpose != kPurposeMovement || doorState == kDoorOpen) {
        return false;
    }
    // The test works on a copy because touching the door may open it without blocking the way. The
    // caller's query receives the hit only on the paths that return true.
    CCollisionInfo copy = query;
    if (!hitTestBox(copy)) {
        return false;
    }
    copy.hitGroundType = groundType;

    CCharacter* const character = castActor<CCharacter>(gProcessingActor);
    if (autoOpen != 0 && (doorState == kDoorClosed || doorState == kDoorClosing) && character != nullptr) {
        if (allowedSides != 0) {
            // A character at local z -2 needs bit 2, so allowedSides 1 gives 1 & 2 = 0 and the
            // door stays shut and solid. Exactly 0 counts as behind.
            const int32_t needed = localZ(character->position) <= 0.0f ? 2 : 1;
            if ((allowedSides & needed) == 0) {
                // The message is shown only for the first hero; any other character is turned back
                // silently.
                if (character == gHeroes[0] && gGame != nullptr) {
                    gGame->showMessage(translateMessage("The door is locked."), kLockedMessageSeconds,
                                       kLockedMessageY, 0);
                }
                query = copy;
                return true;
            }
        }
        // A closing door turns round from where it is: param is kept, no sound plays and the open
        // rules are not asked.
        if (doorState == kDoorClosing) {
            doorState = kDoorOpening;
        } else if (openRules.runFirstTrue() == 0) {
            // The direction may change only here, while the door is closed and param is 0. Later
            // the leaf would jump to the other side. With doorSwing 0, a character at z -1 flips
            // it to 1; with doorSwing 1 the same character leaves it alone.
            if (doorType == kDoorSwing) {
                float z = localZ(character->position);
                if (doorSwing != 0) {
                    z = -z;
                }
                // Swing away from the character.
                if (z < 0.0f) {
                    doorSwing = doorSwing != 0 ? 0 : 1;
                }
            }
            open();
        }
    }

    // The state may have changed above. A swing door that has just begun to open no longer blocks,
    // whereas lift, slide and iris doors stay solid until fully open, and a flip door does not
    // stop movement here.
    switch (doorType) {
    case kDoorLift:
    case kDoorSlide:
    case kDoorIrisTurn:
    case kDoorIrisTilt:
        query = copy;
        return true;
    case kDoorSwing:
        if (doorState == kDoorClosed) {
            query = copy;
            return true;
        }
        return false;
    default:
        return false;
    }
}

int32_t CDoor::render() {
    if (oneShot >= 3 || gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    // Not set up yet: there is no model to draw.
    if (model.modelPtr == nullptr) {
        return 0;
    }
    // Pushes and pops must balance on every path: two inner matrices for the turning iris, three
    // for the tilting one, and this outer one even when the box is not visible.
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        if (doorType != kDoorIrisTurn && doorType != kDoorIrisTilt) {
            model.render(0.0f);
        } else {
            CMini3D::enableClipping();
            // For the iris types param is an angle in degrees that each part turns by, apart from
            // the roll that reposition gives the whole door.
            const float theta = param * kDegreesToRadians;
            const float r = sphincterRadius;
            const int32_t copies = sphincterPartCount < kMaxIrisCopies ? sphincterPartCount : kMaxIrisCopies;
            const CVector noTurn = {0.0f, 0.0f, 0.0f};
            for (int32_t i = 0; i < copies; ++i) {
                // The parts are spread evenly round the circle: with 8 of them they stand 45
                // degrees apart, starting at the top, and number 2 sits at x = 6.5, y = 0 for a
                // radius of 6.5. A count of 0 or less skips the loop, so nothing is divided by it.
                const float a = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(sphincterPartCount);
                if (doorType == kDoorIrisTurn) {
                    CMini3D::pushTransformAngles(
                        noTurn, CVector{r * std::sin(a), r * std::cos(a), kIrisCopyDepth * static_cast<float>(i)});
                    CMini3D::pushTransformAngles(CVector{0.0f, 0.0f, -(a + theta)}, noTurn);
                    model.render(0.0f);
                    CMini3D::popMatrix();
                    CMini3D::popMatrix();
                } else {
                    CMini3D::pushTransformAngles(noTurn, CVector{r * std::sin(a), r * std::cos(a), 0.0f});
                    CMini3D::pushTransformAngles(CVector{0.0f, 0.0f, -a}, noTurn);
                    // The opening angle gets its own innermost matrix, so each part tilts about
                    // its own x axis after being placed and turned on the ring.
                    CMini3D::pushTransformAngles(CVector{-theta, 0.0f, 0.0f}, noTurn);
                    model.render(0.0f);
                    CMini3D::popMatrix();
                    CMini3D::popMatrix();
                    CMini3D::popMatrix();
                }
            }
        }
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

int32_t CDoor::isStatic() const {
    return doorType == kDoorLift || doorType == kDoorSlide || doorType == kDoorIrisTurn || doorType == kDoorIrisTilt
               ? 0
               : 1;
}

int32_t CDoor::isMover() const {
    // The answer comes straight from the allowBulletHoles property and does not depend on doorType
    // or doorState.
    return allowBulletHoles;
}

void CDoor::enterSet() {
    if (doorState == kDoorClosed) {
        // The pose is rebuilt before the set is told, so that the set sees the door where its
        // saved param puts it.
        reposition();
        gSet->actorMoved(this);
    }
}

void CDoor::takeDamage(SDamageInfo& damage) {
    // A hit is only acknowledged; it changes neither the door's state nor its pose.
    damage.struck = 1;
}

void CDoor::getOpenStandPos(CVector& out, const CVector& offset, const CVector& from) {
    // The whole offset is negated, not just z, so that the distance from the door is positive:
    // (0.5, 0, -2) becomes (-0.5, 0, 2). The side is chosen below from where the character comes.
    const CVector side = offset.z < 0.0f ? offset * -1.0f : offset;
    switch (doorType) {
    case kDoorSwing:
    case kDoorLift:
    case kDoorSlide: {
        CVector turned;
        rotation.transform(turned, side);
        out = localZ(from) <= 0.0f ? handlePoint - turned : handlePoint + turned;
        break;
    }
    case kDoorFlip:
    // An iris door has no side to stand on: the character goes to its centre, as for a flip door.
    case kDoorIrisTurn:
    case kDoorIrisTilt:
        out = handlePoint;
        break;
    default:
        FATAL_ERROR("%s", "CDoor::getOpenStandPos - invalid doorType");
    }
    // The handle's height is dropped, so the character stands at the level of the door's origin.
    out.y = position.y;
}

int32_t CDoor::getMoveType(const CBraskActor* const actor) {
    // Without an actor z is 0, which counts as the not-negative side below whatever the state: a
    // swing door then gives 2 and a slide door 4.
    const float z = actor != nullptr ? localZ(actor->position) : 0.0f;
    const bool notClosed = doorState != kDoorClosed;
    switch (doorType) {
    case kDoorSwing: {
        // The sign is flipped once for the swing direction and once if the door is not closed.
        // With doorSwing 0, a character at z 1 gets 2 at a closed door and 3 at an open one.
        float turned = doorSwing != 0 ? -z : z;
        turned = notClosed ? -turned : turned;
        return turned >= 0.0f ? 2 : 3;
    }
    case kDoorLift:
        return notClosed ? 7 : 6;
    case kDoorSlide: {
        float turned = doorSide != 1 ? -z : z;
        turned = notClosed ? -turned : turned;
        return turned >= 0.0f ? 4 : 5;
    }
    case kDoorFlip:
        return 1;
    default:
        // The iris types have no move here and end in this error, so callers must not ask for
        // them.
        FATAL_ERROR("%s", "CDoor::getMoveType - invalid door!");
    }
    return 0;
}

void CDoor::exchangeProperties() {
    // Each block below is tied to the version that introduced or removed the field. Fields an
    // older file lacks keep their defaults: a version 8 door has allowedSides 3.
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CDoor class version", "CDoor");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyInt(&doorType, "doorType");
    propertyInt(&doorSide, "doorSide");
    propertyInt(&doorState, "doorState");
    propertyInt(&doorSwing, "doorSwing");
    propertyString(openEvent, sizeof(openEvent), "openEvent");
    propertyString(closeEvent, sizeof(closeEvent), "closeEvent");
    propertyString(openSound, sizeof(openSound), "openSound");
    propertyString(closeSound, sizeof(closeSound), "closeSound");
    propertyInt(&keyMask, "keyMask");
    propertyVector(&origPos, "origPos");
    propertyVector(&origOrient, "origOrient");
    propertyFloat(&param, "param");
    propertyFloat(&maxParam, "maxParam");
    propertyFloat(&openSpeed, "openSpeed");
    propertyFloat(&closeSpeed, "closeSpeed");
    if (version >= 2) {
        propertyInt(&groundType, "groundType");
    }
    if (version >= 3) {
        propertyString(eventToTriggerWhenOpen, sizeof(eventToTriggerWhenOpen), "eventToTriggerWhenOpen");
        propertyString(eventToTriggerWhenClosed, sizeof(eventToTriggerWhenClosed), "eventToTriggerWhenClosed");
    }
    if (version >= 4) {
        propertyInt(&oneShot, "oneShot");
    }
    if (version >= 7) {
        propertyRuleList(&openRules, "openRules");
    } else if (version >= 5) {
        // The single script event of old files is a rule that always holds.
        char scriptOpenEvent[kRuleTextSize] = {};
        // Writing in an old format has room for one action only, so the first rule's action is
        // kept while its condition and any further rules are not written.
        if (!propertyLoading() && openRules.count > 0) {
            std::snprintf(scriptOpenEvent, sizeof(scriptOpenEvent), "%s", openRules.rules[0].action);
        }
        propertyString(scriptOpenEvent, sizeof(scriptOpenEvent), "scriptOpenEvent");
        if (propertyLoading()) {
            // The list is emptied first so that the loaded event replaces earlier rules; an empty
            // event leaves no rule at all.
            openRules = CRuleList();
            if (scriptOpenEvent[0] != '\0') {
                openRules.insert(0, "true", scriptOpenEvent);
            }
        }
    }
    if (version >= 6 && version <= 15) {
        dropInt("blockVirtualDirectorFlag");
    }
    if (version >= 8) {
        propertyInt(&plotAsBoxInShadow, "plotAsBoxInShadow");
    }
    if (version >= 9) {
        propertyInt(&allowedSides, "allowedSides");
    }
    if (version >= 10) {
        propertyInt(&allowBulletHoles, "allowBulletHoles");
    }
    if (version >= 11 && version <= 17) {
        propertyDroppedString("lockedSound");
    }
    if (version >= 12 && version <= 17) {
        propertyDroppedString("shakeMeEvent");
        dropFloat("shakeMeStrength");
    }
    if (version >= 13 && version <= 17) {
        dropInt("handleVertexIndex");
    }
    if (version >= 14) {
        propertyInt(&plotInShadowFlag, "plotInShadowFlag");
    }
    if (version >= 15) {
        propertyFloat(&autoClose, "autoClose");
        propertyFloat(&autoCloseTimer, "autoCloseTimer");
    }
    if (version >= 17) {
        propertyInt(&autoOpen, "autoOpen");
    }
    if (version >= 19) {
        propertyInt(&unlockAfterOpening, "unlockAfterOpening");
    }
    if (version >= 20) {
        propertyInt(&sphincterPartCount, "sphincterPartCount");
        propertyFloat(&sphincterRadius, "sphincterRadius");
    }
    if (version >= 21) {
        propertyFloat(&sphincterOpenBank, "sphincterOpenBank");
    }
}
