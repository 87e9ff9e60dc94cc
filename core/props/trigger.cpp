// Triggers: boxes and cylinders that watch for actors or damage and run their events.
#include "core/props/trigger.h"

#include "core/actors/actorProperty.h"
#include "core/actors/attackTypes.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/props/propProperties.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "shape/CEditorTools.h"
#include "support/fatal.h"
#include "support/stringops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <strings.h>

// Watches for a hero, an actor, a hit or lost hit points and runs one of two event commands
// according to the result. Each frame process asks detect for a plain yes or no, applyTriggerType
// turns that into triggerState, and the state selects the on or the off command. Hits arrive
// between frames through takeDamage, which leaves its result in hitFlag and hitPoints for the next
// detect. setup has to run after the properties are loaded, since it derives the box, the full hit
// points and the watched actors from them.
SActorType CTrigger::actorType;
int32_t CTrigger::loadedVersion = CTrigger::kVersion;

// Red, green and blue, indexed by whoTriggers; a new kind needs a row here.
const uint8_t CTrigger::kKindTints[kTriggerKindCount][3] = {
    {0, 255, 0},   {255, 0, 255}, {255, 255, 255}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
    {255, 128, 0}, {255, 0, 0},   {128, 0, 255},   {0, 255, 0}, {0, 255, 0},
};

namespace {

const SActorTypeRegistrar registerTrigger(CTrigger::actorType, "CTrigger", newActorOfClass<CTrigger>,
                                          &CTrigger::loadedVersion, CTrigger::kVersion, &CBraskActor::actorType,
                                          sizeof(CTrigger));

// The box reaches this far below the position and above the height.
constexpr float kTriggerMargin = 0.1f;
constexpr uint8_t kAlphaOff = 64;
constexpr uint8_t kAlphaOn = 128;

// The light trigger's error box shows once per run.
bool gLightTriggerReported = false;

// Changes its argument: "none" in any case is cut to an empty string, so later users need to
// handle only the empty one.
bool isEmptyOrNone(char* const text) {
    if (strcasecmp(text, "none") == 0) {
        text[0] = '\0';
    }
    return text[0] == '\0';
}

// The box is centred on x and z but stands on the position in y: a size of 4, 3, 2 gives -2, -0.1,
// -1 to 2, 3.1, 1.
CBoundingBox3D boxOfSize(const CVector& size) {
    return {{-size.x * 0.5f, -kTriggerMargin, -size.z * 0.5f}, {size.x * 0.5f, size.y + kTriggerMargin, size.z * 0.5f}};
}

}  // namespace

CTrigger::CTrigger() {
    actorValue = kUpdateOrder;
    // By default the trigger highlights itself; files above version 11 carry their own handle.
    hiliteActor = this;
}

CTrigger::~CTrigger() {
    freeMatchList();
}

void CTrigger::setup() {
    CBraskActor::setup();
    renderMain = 0;
    renderSecond = gMission.editMode != 0 ? 1 : 0;

    const bool hittable = whoTriggers == kTriggerByHit4 || whoTriggers == kTriggerByHit5 ||
                          whoTriggers == kTriggerByDamage || whoTriggers == kTriggerByNothing;
    noCollision = hittable ? 0 : 1;

    // Both calls are made before the results are combined. Written as one && expression, a filled
    // onName would skip the second call and leave "none" standing in offName.
    const bool noOn = isEmptyOrNone(onName);
    const bool noOff = isEmptyOrNone(offName);
    processOff = noOn && noOff ? 1 : 0;

    // Kept as the amount that process refills to, so it has to be taken before any damage arrives.
    fullHitPoints = hitPoints;
    const CBoundingBox3D local = boxOfSize(triggerSize);
    setBoundingBox(local.min, local.max);

    // Makes a repeated setup possible: the old list is released, and matchCount is back at 0,
    // where buildMatchList starts to fill.
    freeMatchList();
    if (whoTriggers == kTriggerByMotion) {
        debugPrintf("\n**WARNING** Trigger '%s' is a motion sensor.\nYOU ARE FLUSHING THE FRAME RATE DOWN THE "
                    "TOILET.\n\n",
                    name);
    } else if (whoTriggers == kTriggerByMatch) {
        buildMatchList();
    } else if (whoTriggers == kTriggerByActor) {
        // The name is looked up only here. If nobody has it, detect finds an empty handle and
        // reports nothing.
        targetActor = gMission.findActor(actorTriggerName);
        if (targetActor.get() == nullptr) {
            debugPrintf("**WARNING** Trigger '%s' is looking for actor '%s', but he is nowhere to be found.\n", name,
                        actorTriggerName);
        }
    }
}

// Walks the mission twice with the same test, first to size the array and then to fill it. The
// list is a snapshot: an actor added to the mission later is not watched until setup runs again.
void CTrigger::buildMatchList() {
    const auto matches = [this](const CBraskActor* const actor) {
        return actor != this && actorIsA(actor, actorTriggerTypes) && matchWildcard(actorTriggerName, actor->name, 0);
    };
    int32_t count = 0;
    for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
        if (matches(actor)) {
            ++count;
        }
    }
    // Nothing matched: an empty list, not a failed allocation.
    if (count == 0) {
        return;
    }
    // The nothrow form returns null instead of throwing, which is what lets the check below report
    // the failure.
    matchActorList = new (std::nothrow) SActorHandle[static_cast<size_t>(count)];
    if (matchActorList == nullptr) {
        FATAL_ERROR("CTrigger out of memory for matchActorList");
    }
    // The bound on matchCount keeps the second walk inside the array even if it were to match more
    // actors than the first.
    for (CBraskActor* actor = gMission.actorList; actor != nullptr && matchCount < count; actor = actor->nextInMission) {
        if (matches(actor)) {
            matchActorList[matchCount++] = actor;
        }
    }
}

// Works with no list as well, since delete[] accepts null, and can be called repeatedly because
// the pointer is reset. The trigger owns the array, not the actors its handles refer to.
void CTrigger::freeMatchList() {
    delete[] matchActorList;
    matchActorList = nullptr;
    matchCount = 0;
}

// Tests one point of the actor, not its whole body. Actors that are not live or belong to another
// set are refused first, then a sphere of testRadius is tried, and only then the exact shape.
bool CTrigger::containsActor(const CBraskActor* const actor) const {
    if (actor == nullptr || actor->createStatus != CREATE_LIVE || actor->setIndex != setIndex) {
        return false;
    }
    CVector point = actor->worldCenter;
    // A pressure plate is about standing on it: airborne characters do not count, and the height
    // tested is that of the actor's position instead of its centre. x and z still come from the
    // centre, and actors that are no characters skip the ground test.
    if (pressurePlate != 0) {
        const CCharacter* const character =
            static_cast<const CCharacter*>(castActor(actor, CCharacter::actorType.hash));
        if (character != nullptr && character->onGround == 0) {
            return false;
        }
        point.y = actor->position.y;
    }
    const CVector offset = point - position;
    // This is a real limit besides a cheap early exit: with a testRadius of 10, an offset of 8, 0,
    // 8 gives 128 against 100 and is refused even if the box reaches that far. The radius must
    // therefore cover the corners of the shape.
    if (dot(offset, offset) > testRadius * testRadius) {
        return false;
    }
    CVector local;
    // Turned into the trigger's own axes, because box is kept unrotated.
    rotation.transformTransposed(local, offset);
    if (shape == kTriggerBox) {
        return local.x >= box.min.x && local.x <= box.max.x && local.y >= box.min.y && local.y <= box.max.y &&
               local.z >= box.min.z && local.z <= box.max.z;
    }
    // A round cylinder even when the sides differ: 6 by 6 gives 9, a radius of 3, and 4 by 9 gives
    // 9 as well. Only the height comes from the box.
    if (shape == kTriggerCylinder) {
        return local.y >= box.min.y && local.y <= box.max.y &&
               local.x * local.x + local.z * local.z <= triggerSize.x * triggerSize.z * 0.25f;
    }
    // No return follows, so the function relies on FATAL_ERROR not coming back.
    FATAL_ERROR("CTrigger::containsActor - invalid trigger shape %d for %s", shape, name);
}

// The first hero inside wins and becomes triggeringActor; the others are not tested that frame.
// The clamp keeps a bad count from reading past gHeroes.
bool CTrigger::detectHero() {
    const int32_t heroCount = std::clamp(gNumHeroes, 0, kMaxHeroes);
    for (int32_t i = 0; i < heroCount; ++i) {
        if (containsActor(gHeroes[i])) {
            triggeringActor = gHeroes[i];
            return true;
        }
    }
    return false;
}

// Goes through the actors of the current set until one fits, on every frame, which is the cost
// that the warning in setup speaks of.
bool CTrigger::detectMotion() {
    const int32_t count = std::clamp(gSet->actorCount, 0, kMaxSetActors);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = gSet->actors[i];
        if (actor != nullptr && actor->isAvailable() != 0 && containsActor(actor)) {
            triggeringActor = actor;
            return true;
        }
    }
    return false;
}

bool CTrigger::detectMatch() {
    for (int32_t i = 0; i < matchCount; ++i) {
        // The handle is read anew each frame, as a listed actor may be gone by now.
        CBraskActor* const actor = matchActorList[i].get();
        if (actor == nullptr || actor->createStatus != CREATE_LIVE) {
            continue;
        }
        CCharacter* const character = castActor<CCharacter>(actor);
        // Dead characters no longer count, even while their bodies lie inside; actors that are no
        // characters have no such test.
        if (character != nullptr && character->deathState() != 0) {
            continue;
        }
        if (containsActor(actor)) {
            triggeringActor = actor;
            return true;
        }
    }
    return false;
}

// Answers for the present frame only and fills triggeringActor where an actor is the cause. It is
// not a pure query: for the hit kinds it also uses up the hit, so it may run only once per frame.
bool CTrigger::detect() {
    switch (whoTriggers) {
        case kTriggerByHero:
            return detectHero();
        case kTriggerByActor: {
            CBraskActor* const target = targetActor.get();
            // The actor alone is not enough: isHeroNear must hold for the same testRadius before
            // the position of the actor is looked at.
            if (target != nullptr && isHeroNear(&position, testRadius) != 0 && containsActor(target)) {
                triggeringActor = target;
                return true;
            }
            return false;
        }
        case kTriggerByLight:
            if (!gLightTriggerReported) {
                gLightTriggerReported = true;
                gEditorTools->error("Light triggers broken!");
            }
            return false;
        case kTriggerByHit3:
        case kTriggerByHit4:
        case kTriggerByHit5:
        case kTriggerByStrike: {
            // Reading the flag clears it, so one hit counts as detected for a single frame, and
            // several hits between two frames count as one.
            const bool hit = hitFlag != 0;
            hitFlag = 0;
            return hit;
        }
        case kTriggerByDamage:
            // A level, not an event: it stays true each frame until process refills the hit
            // points.
            return hitPoints <= 0.0f;
        case kTriggerByMotion:
            return detectMotion();
        case kTriggerByMatch:
            return detectMatch();
        default:
            return false;
    }
}

// For a detection of no, yes, yes, no over four frames, triggerState becomes 0, 1, 1, 0 with
// follow, 0, 1, 1, 1 with latch, 0, 1, 0, 0 on enter and 0, 0, 0, 1 on leave. Another type leaves
// the state as it was.
void CTrigger::applyTriggerType(const bool detected) {
    const bool before = detectedLastFrame != 0;
    switch (triggerType) {
        case kTriggerFollow:
            triggerState = detected ? 1 : 0;
            break;
        case kTriggerLatch:
            if (detected) {
                triggerState = 1;
            }
            break;
        case kTriggerOnEnter:
            triggerState = detected && !before ? 1 : 0;
            break;
        case kTriggerOnLeave:
            triggerState = !detected && before ? 1 : 0;
            break;
        default:
            break;
    }
    // Recorded for each type, and only after the switch has compared against the previous frame.
    detectedLastFrame = detected ? 1 : 0;
}

void CTrigger::process(float) {
    renderSecond = gMission.editMode != 0 || gGame->showTriggers != 0 ? 1 : 0;
    // Cleared before detect, so an actor from an earlier frame is not taken for the cause. A
    // latched trigger can thus run its on command with no triggeringActor.
    triggeringActor.clear();
    const bool detected = detect();
    applyTriggerType(detected);
    // The commands run every frame the state lasts, not only when it changes. An on-enter trigger,
    // for instance, runs offName on each frame except the one of the entry.
    if (triggerState == 0) {
        gEventList->runCommands(offName);
        triggeringActor.clear();
    } else {
        gEventList->runCommands(onName);
    }
    // A follow trigger is refilled each frame, except a damage trigger with points left, whose
    // losses have to add up. With 30 points, two hits of 20 leave 10 and then 0; the on command
    // runs, the points return to 30, and the next frame is off again. The other types are not
    // refilled.
    if (triggerType == kTriggerFollow && !(whoTriggers == kTriggerByDamage && hitPoints > 0.0f)) {
        hitPoints = fullHitPoints;
    }
    activeRadius = testRadius;
}

int32_t CTrigger::renderSecondPass() {
    if ((gMission.editMode == 0 && gGame->showTriggers == 0) || gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    // Pushed before the view test and drawing, since box is in the trigger's own space; popped on
    // both outcomes.
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible && shape == kTriggerBox) {
        // A kind outside the table borrows the hero tint instead of reading past the end.
        const int32_t kind = whoTriggers >= 0 && whoTriggers < kTriggerKindCount ? whoTriggers : kTriggerByHero;
        const uint8_t* const tint = kKindTints[kind];
        const uint32_t alpha = triggerState != 0 ? kAlphaOn : kAlphaOff;
        // Colour and blending are shared drawing state, so both are saved here and put back after
        // the box.
        const uint32_t savedColour = CMini3D::getARGB();
        const int32_t savedBlend = CMini3D::getAlphaBlend();
        CMini3D::enableAlphaBlend();
        deselectTexture(0);
        // Packed as alpha, red, green, blue from the top byte down: the tint 255, 128, 0 with the
        // trigger on gives 0x80FF8000.
        CMini3D::setARGB(alpha << 24 | static_cast<uint32_t>(tint[0]) << 16 | static_cast<uint32_t>(tint[1]) << 8 |
                         tint[2]);
        gEditorTools->drawBox(box.min, box.max);
        CMini3D::setAlphaBlend(savedBlend);
        CMini3D::setARGB(savedColour);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

// Decides by the purpose of the query first and tests the box only for an accepted one. Kinds not
// named below are never hit.
bool CTrigger::hitTest(CCollisionInfo& query) {
    const int32_t purpose = query.purpose;
    const bool struck = purpose == kPurposeDamage || purpose == kPurposeProjectile;
    bool accepted = false;
    if (whoTriggers == kTriggerByHit4 || whoTriggers == kTriggerByDamage) {
        accepted = struck;
    }
    // With kickMe set, something merely moving into a damage trigger hits it as well.
    if (whoTriggers == kTriggerByDamage && purpose == kPurposeMovement && kickMe != 0) {
        accepted = true;
    }
    if (whoTriggers == kTriggerByStrike && purpose == kPurposeDamage) {
        accepted = true;
    }
    if (!accepted || !hitTestBox(query)) {
        return false;
    }
    // Written after the box test so that this value is the one the caller sees.
    query.hitGroundType = GROUND_NONE;
    return true;
}

// Gives the middle of the box in the trigger's own space, so a height of 3 yields y = 1.5. The
// caller must provide room for one point; other kinds return 0 and leave the array alone.
int32_t CTrigger::getTargetPoints(CVector* const points) {
    if (whoTriggers != kTriggerByHit4) {
        return 0;
    }
    points[0] = (box.min + box.max) * 0.5f;
    return 1;
}

void CTrigger::takeDamage(SDamageInfo& damage) {
    damage.struck = 0;
    if (whoTriggers != kTriggerByStrike && whoTriggers != kTriggerByDamage) {
        return;
    }
    // A NaN amount is below every threshold.
    if (!(damage.amount >= ignoreDamageThreshold) || damage.serial == lastDamageSerialSeen) {
        return;
    }
    // Stored only once the amount has passed the threshold. Further reports with the same serial
    // are then ignored, so one blow that arrives several times is counted once.
    lastDamageSerialSeen = damage.serial;
    if (damage.damageType == kDamageBlast) {
        if (whoTriggers == kTriggerByStrike) {
            hitFlag = 1;
        }
    } else {
        // Damage other than a blast needs a source that is still live, because its name is
        // compared; an empty wildcard accepts any such source. Blasts skip this test.
        const CBraskActor* const source = isLiveActor(damage.source) ? damage.source : nullptr;
        const bool sourceMatches =
            source != nullptr && whoTriggers == kTriggerByDamage &&
            (damageActorWildcard[0] == '\0' || matchWildcard(damageActorWildcard, source->name, 0) != 0);
        if (!sourceMatches) {
            return;
        }
    }
    // With kickMe at 2 only crushing and blasts cost hit points.
    if (kickMe == 2 && damage.damageType != kDamageCrush && damage.damageType != kDamageBlast) {
        return;
    }
    // Stops at zero, which detect takes as triggered: 10 points less 25 gives 0, not -15.
    hitPoints = std::max(hitPoints - damage.amount, 0.0f);
}

void CTrigger::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CTrigger class version", "CTrigger");
    }
    CBraskActor::exchangeProperties();
    propertyInt(&triggerState, "triggerState");
    propertyVector(&triggerSize, "triggerSize");
    propertyInt(&triggerType, "triggerType");
    propertyString(onName, sizeof(onName), "onName");
    propertyString(offName, sizeof(offName), "offName");
    // Each check names the last version without the field: above 3 means that laserType exists
    // from version 4 on. Fields a file lacks keep their present values. whoTriggers has to come
    // first, because the checks after it depend on the kind just read.
    if (version < 7) {
        if (version > 1) {
            propertyInt(&whoTriggers, "whoTriggers");
            propertyString(actorTriggerName, sizeof(actorTriggerName), "actorTriggerName");
        }
        if (version > 2) {
            propertyFloat(&lightMin, "lightMin");
            propertyFloat(&lightMax, "lightMax");
        }
        if (version > 3 && whoTriggers == kTriggerByHit5) {
            propertyInt(&laserType, "laserType");
        }
        if (version > 4 && whoTriggers == kTriggerByActor) {
            propertyString(actorTriggerTypes, sizeof(actorTriggerTypes), "actorTriggerTypes");
        }
        if (version > 4 && whoTriggers == kTriggerByDamage) {
            propertyFloat(&hitPoints, "hitPoints");
        }
        if (version > 5) {
            propertyInt(&pressurePlate, "pressurePlate");
        }
    } else {
        // From version 7 on the fields no longer depend on the kind, so each file of this age has
        // the same layout for its version.
        propertyInt(&whoTriggers, "whoTriggers");
        propertyString(actorTriggerName, sizeof(actorTriggerName), "actorTriggerName");
        propertyString(actorTriggerTypes, sizeof(actorTriggerTypes), "actorTriggerTypes");
        propertyFloat(&lightMin, "lightMin");
        propertyFloat(&lightMax, "lightMax");
        propertyInt(&laserType, "laserType");
        propertyFloat(&hitPoints, "hitPoints");
        propertyInt(&pressurePlate, "pressurePlate");
        if (version < 8) {
            if (whoTriggers == kTriggerByHero) {
                // Files of this age carry no radius: one that reaches every corner of the shape.
                const CBoundingBox3D local = boxOfSize(triggerSize);
                const CVector diagonal = local.max - local.min;
                // For a size of 10, 4, 10 the box is 4.2 high, its diagonal is about 14.75, and
                // the radius becomes 25. The other kinds keep the testRadius they already have.
                testRadius = std::ceil(std::sqrt(dot(diagonal, diagonal)) + 10.0f);
            }
        } else {
            propertyFloat(&testRadius, "testRadius");
        }
        if (version > 8) {
            propertyInt(&autoAimAtMe, "autoAimAtMe");
        }
        if (version > 9) {
            propertyInt(&shape, "shape");
        }
        if (version > 10) {
            propertyString(damageActorWildcard, sizeof(damageActorWildcard), "damageActorWildcard");
        }
        if (version > 11) {
            propertyActorHandle(&hiliteActor, "hiliteActor");
        }
        // New fields go after the existing ones behind a check of their own, so that older files
        // still load.
        if (version > 13) {
            propertyInt(&kickMe, "kickMe");
        }
        if (version > 14) {
            propertyFloat(&ignoreDamageThreshold, "ignoreDamageThreshold");
        }
    }
}
