// The character base: registration, the hero list, set-up, hurting and killing, and making heroes.
#include "core/characters/character.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/script.h"
#include "core/anim/skeleton.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "support/fatal.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <strings.h>

// The character classes' records, with their format versions.
SActorType CCharacter::actorType;
// Starts at the current format number, and the registrar below is given its address.
// exchangeProperties reads it to decide which fields take part, so a value of 9, say, skips
// scriptWalkDest and everything else gated at 10 or above.
int32_t CCharacter::loadedVersion = 16;

namespace {

// A new saved field needs this number raised and a matching "version >= n" test in
// exchangeProperties, or older files would be asked for a field they never held.
constexpr int32_t kCharacterVersion = 16;

// Abstract classes register without a factory and with size 0.
const SActorTypeRegistrar registerCharacter(CCharacter::actorType, "CCharacter", nullptr, &CCharacter::loadedVersion,
                                            kCharacterVersion, &CBraskActor::actorType, 0);

// The lip bones by first name, then second: lower lip, upper lip, corners, jaw.
constexpr const char* kLipBoneNames[4][2] = {{"bip01 lowlip", "bip01 llip"},
                                             {"bip01 uplip", "bip01 ulip"},
                                             {"bip01 corners", "bip01 cornerlip"},
                                             {"bip01 mandible", "bip01 jaw"}};

// Lets the fatal message in setup name a carrier even when the held actor has none.
const char* actorName(const CBraskActor* const actor) {
    return actor != nullptr ? actor->name : "(nobody)";
}

}  // namespace

// Slots may be null, since the destructor empties them, so readers have to test each one.
CBraskActor* gHeroes[kMaxHeroes] = {};
int32_t gNumHeroes = 0;

int32_t isHeroNear(const CVector* const point, const float radius) {
    // The count is clamped to the table size, so a wrong gNumHeroes cannot run the loop past the
    // array.
    const int32_t count = std::clamp(gNumHeroes, 0, kMaxHeroes);
    for (int32_t i = 0; i < count; ++i) {
        const CBraskActor* const hero = gHeroes[i];
        if (hero == nullptr) {
            continue;
        }
        const float dx = hero->position.x - point->x;
        const float dy = hero->position.y - point->y;
        const float dz = hero->position.z - point->z;
        // Comparing squares avoids a square root. The test is strict: offsets 3, 0 and 4 give 25,
        // which is not below 25 for a radius of 5, so that hero does not count.
        if (dx * dx + dy * dy + dz * dz < radius * radius) {
            return 1;
        }
    }
    return 0;
}

CCharacter::CCharacter() {
    // partParent has no initialiser in the class, and 0 would be a valid part index, so every
    // entry is set to -1, meaning no parent.
    std::fill(std::begin(partParent), std::end(partParent), -1);
}

CCharacter::~CCharacter() {
    // The table holds plain pointers, so a destroyed hero must be taken out here or isHeroNear and
    // makeHero would read freed memory. The loop does not stop at the first match, as one
    // character may fill both slots.
    for (CBraskActor*& hero : gHeroes) {
        if (hero == this) {
            hero = nullptr;
        }
    }
    if (camera != nullptr) {
        resetView(camera, nullptr);
        camera = nullptr;
    }
    // What the hands hold would otherwise keep a carrier link to freed memory.
    setCarryHandCount(0);
}

void CCharacter::setup() {
    CBraskActor::setup();
    // Marks the ground height as unknown, so that it is queried again instead of being kept from
    // an earlier place.
    groundHeight = kStaleGroundHeight;
    groundType = 0;
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        CBraskActor* const held = carryHands[i].carried;
        if (held == nullptr) {
            continue;
        }
        CBraskActor* const heldCarrier = held->getCarrier();
        // The carry link is stored on both sides, in the hand and in the held actor, and the two
        // must agree. A held actor that names another carrier, or none, stops the program here.
        if (heldCarrier != this) {
            FATAL_ERROR("%s is carrying %s, but %s thinks it is being carried by %s", name, held->name, held->name,
                        actorName(heldCarrier));
        }
    }
    // Null stands for "no model". The cloth calls further down take the pointer either way, so
    // cloth is set up for characters without a model too.
    CDeformableModelInstance* const instance = hasModel() ? &motion : nullptr;
    if (instance != nullptr) {
        motion.preCache();
        const CSkeleton* const skeleton = motion.getSkeletonPtr();
        lookAtHeadBone = skeleton->findBone("bip01 head", 0);
        // headBone is only overwritten when the bone is found, so a value set earlier survives a
        // model without "bip01 head"; lookAtHeadBone becomes -1 in that case.
        if (lookAtHeadBone >= 0) {
            headBone = lookAtHeadBone;
        }
        phonemeMotion = motion.getSkeletonPtr()->findMotion("phonemes", 0);
        for (int32_t i = 0; i < 4; ++i) {
            lipBones[i] = skeleton->findBone(kLipBoneNames[i][0], 0);
            // The second name is tried only when the first is missing. If the skeleton has
            // neither, the entry stays negative.
            if (lipBones[i] < 0) {
                lipBones[i] = skeleton->findBone(kLipBoneNames[i][1], 0);
            }
        }
    }
    lookAtCurrent = nullptr;
    // The cloth is loaded, then reset to the current placement, and only then stepped once by
    // 0.05, so the step works on pieces already placed at the character.
    clothList.load(instance);
    clothList.reset(position, angles, instance);
    clothList.simulate(position, angles, 0.05f, groundHeight, instance);

    // With the default radius of 1.0 the minimum is 2.05. The default height of -999 is below
    // that, so a height no one has set is worked out here.
    const float minimumHeight = radius * 2.0f + 0.05f;
    if (height < minimumHeight) {
        if (instance != nullptr) {
            // A scale of 0 or less from a mission file counts as 1.
            const float scale = sizeScale > 0.0f ? sizeScale : 1.0f;
            // The height is stored unscaled: a model value of 6 with a sizeScale of 1.5 gives 4.
            height = motion.lodBox[4] / scale;
        }
        // Written as a negated comparison so that a NaN height also falls back to the minimum.
        // Without a model the height goes straight to the minimum as well.
        if (!(height >= minimumHeight)) {
            height = minimumHeight;
        }
    }
    updateBoundingBox();
    sizzleHandle = 0;
}

int32_t CCharacter::isAvailable() const {
    // The death rule reads state only; the virtual is not const for the subclasses' sake.
    if (const_cast<CCharacter*>(this)->deathState() == 2) {
        return 0;
    }
    if (!hasModel() || motion.motionList == nullptr) {
        return 1;
    }
    const int32_t stand = motion.motionList->findState("STAND", 0);
    if (stand >= 0 && motion.getStateWeight(stand) > 0.95f) {
        return 0;
    }
    return 1;
}

void CCharacter::setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) {
    // Compares with the old position, so it must come before the base call. Any horizontal change
    // makes the ground height stale, but a vertical one only beyond 5.0: going from y 10 to 14
    // keeps it, going to 16 does not.
    if (newPosition.x != position.x || newPosition.z != position.z || std::fabs(newPosition.y - position.y) > 5.0f) {
        groundHeight = kStaleGroundHeight;
    }
    CBraskActor::setPositionAndOrientation(newPosition, newAngles);
    // A placement is a jump and not a movement, so speed from before it must not carry over to the
    // new spot.
    velocity = {0.0f, 0.0f, 0.0f};
}

void CCharacter::alertNear(const CVector& point, const float alertRadius) {
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    const float dz = point.z - position.z;
    // Something happening within the radius may have changed the ground, so the stored height is
    // dropped. A point exactly on the radius does not count.
    if (dx * dx + dy * dy + dz * dz < alertRadius * alertRadius) {
        groundHeight = kStaleGroundHeight;
    }
}

void CCharacter::carrierMessage(const SCarrierMessage& message) {
    // The ground height is only dropped while the character itself is being carried; the message
    // reaches the base class in either case.
    if (carrier != nullptr) {
        groundHeight = kStaleGroundHeight;
    }
    CBraskActor::carrierMessage(message);
}

// One routine serves loading and saving, with propertyLoading() telling the direction. Tests with
// an upper version limit cover retired fields: their values go into locals and are dropped, so
// that older files can still be read.
void CCharacter::exchangeProperties() {
    CBraskActor::exchangeProperties();
    const int32_t version = loadedVersion;
    const bool loading = propertyLoading();
    propertyFloat(&hitPoints, "hitPoints");
    if (version >= 2) {
        int32_t count = 0;
        if (!loading) {
            for (int32_t i = 0; i < numCarryHands; ++i) {
                // Only filled hands are written. A hand with just a marker counts as filled, or
                // its marker would be lost on the next save. With hands 0 and 2 of three filled,
                // the count is 2.
                count += carryHands[i].carried != nullptr || carryHands[i].carriedMarker != 0 ? 1 : 0;
            }
        }
        propertyInt(&count, "numCarryHands");
        if (count < 0) {
            reportPropertyError("carry hand count", "numCarryHands");
        }
        int32_t hand = -1;
        for (int32_t entry = 0; entry < count; ++entry) {
            if (!loading) {
                // Moves on to the next filled hand. There is no bound check because the count
                // above came from the same test, so exactly that many hands match. Changing one
                // test without the other would let this run past the array.
                do {
                    ++hand;
                } while (carryHands[hand].carried == nullptr && carryHands[hand].carriedMarker == 0);
            }
            propertyInt(&hand, "carry hand");
            // The index comes from the file: only the hands this class set up can take it.
            if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
                reportPropertyError("carry hand index", "carry hand");
            }
            SCarryHand& slot = carryHands[hand];
            propertyActorRefMarked(&slot.carried, &slot.carriedMarker, "carry actor");
            // Gives the grip and blend a defined start. Files before version 11 carry no grip, so
            // the held actor then sits exactly on the bone with its blend complete.
            if (loading) {
                setIdentityTransform(slot.pickupRelative);
                slot.blend = 1.0f;
            }
            // The grip is stored as a position and angles, not as a matrix: a save splits the
            // transform into the two, and a load builds it again from them.
            if (version >= 11) {
                CVector where;
                CVector turn;
                if (!loading) {
                    getTranslation(slot.pickupRelative, where);
                    transformToAngles(slot.pickupRelative, turn);
                }
                propertyVector(&where, "carry pos");
                propertyEulerAngles(&turn, "carry orient");
                if (loading) {
                    transformFromAngles(slot.pickupRelative, where, turn);
                }
            }
        }
    }
    if (version >= 3 && version < 15) {
        char talkToMeEvent[256] = {};
        propertyString(talkToMeEvent, static_cast<int32_t>(sizeof(talkToMeEvent)), "talkToMeEvent");
    }
    if (version >= 4 && version < 16) {
        CBraskActor* grabbedBy = nullptr;
        int32_t grabbedType = 0;
        propertyActorRef(&grabbedBy, "grabbedBy");
        propertyInt(&grabbedType, "grabbedType");
    }
    if (version >= 4) {
        propertyClothList(&clothList, "clothList");
    }
    if (version >= 5) {
        propertyFloat(&sizeScale, "sizeScale");
    }
    if (version >= 6 && version < 13) {
        int32_t healthBarMode = 0;
        propertyInt(&healthBarMode, "healthBarMode");
    }
    if (version >= 6 && version < 15) {
        char descriptiveName[256] = {};
        propertyLocalizedString(descriptiveName, static_cast<int32_t>(sizeof(descriptiveName)), "descriptiveName");
    }
    if (version >= 6) {
        propertyFloat(&maxHitPoints, "maxHitPoints");
    } else if (loading) {
        maxHitPoints = hitPoints;
    }
    if (version >= 7) {
        propertyInt(&spectralFlag, "spectralFlag");
    }
    if (version >= 8) {
        propertyInt(&invulnerableFlag, "invulnerableFlag");
    }
    if (version >= 9) {
        propertyInt(&etheralFlag, "etheralFlag");
    }
    if (version >= 10) {
        propertyActorRefMarked(&scriptWalkDest, &scriptWalkDestMarker, "scriptWalkDest");
        propertyFloat(&scriptWalkDist, "scriptWalkDist");
        propertyFloat(&scriptRunDist, "scriptRunDist");
        propertyFloat(&scriptWalkTimer, "scriptWalkTimer");
        propertyInt(&scriptWalkState, "scriptWalkState");
        propertyActorRefMarked(&scriptDoorToOpen, &scriptDoorMarker, "scriptDoorToOpen");
    }
    if (version >= 12) {
        propertyActorRefMarked(&whoIsControllingMe, &controllerMarker, "whoIsControllingMe");
    }
    if (version >= 14) {
        propertyInt(&canInfest, "canInfest");
    }
}

// ---- the operations every character answers ----

void CCharacter::hurt(const int32_t damageType, const float amount) {
    // Both dying and dead characters ignore further harm, so a death is not started twice.
    if (deathState() != 0) {
        return;
    }
    SDamageInfo damage;
    damage.damageType = damageType;
    damage.amount = amount;
    takeDamage(damage);
}

void CCharacter::kill(const int32_t damageType, const CVector* const point, const float force) {
    if (deathState() != 0) {
        return;
    }
    SDamageInfo damage;
    damage.damageType = damageType;
    // Hit points from a mission file may be huge; the amount stays finite.
    damage.amount = std::clamp(hitPoints * 2.0f + 9999.9f, -FLT_MAX, FLT_MAX);
    if (point != nullptr) {
        damage.position = *point;
    }
    if (force >= 0.0f) {
        damage.force = force;
    }
    takeDamage(damage);
    // Set after takeDamage, so the damage code still sees the old hit points, and the result is 0
    // whatever that code subtracted. The hands are emptied last.
    hitPoints = 0.0f;
    releaseAllHands();
}

bool CCharacter::isBusy() {
    return false;
}

int32_t CCharacter::deathState() {
    // Tested first, so a character that is not live counts as dead whatever its motion shows.
    if (createStatus != CREATE_LIVE) {
        return 2;
    }
    if (!hasModel() || motion.motionList == nullptr) {
        return 0;
    }
    const char* const state = motion.getCurrentStateName();
    // Death is read from the motion state's name, not from hitPoints: 0 hit points still gives 0
    // here until the motion changes. Only the start of the name counts and letter case is ignored,
    // so "die_back" is dying and "Dead2" is dead.
    if (strncasecmp(state, "DIE", 3) == 0) {
        return 1;
    }
    if (strncasecmp(state, "DEAD", 4) == 0) {
        return 2;
    }
    return 0;
}

int32_t CCharacter::dispositionToward(CBraskActor*) {
    return 0;
}

bool CCharacter::isUnawareOf(CBraskActor*) {
    return false;
}

void CCharacter::reactToHeroGrab(int32_t) {
}

void CCharacter::acceptLatch(SLatchRequest* const request) {
    // The base class refuses, so a class that can be a host has to override this and set the
    // answer itself.
    request->accepted = false;
}

void CCharacter::acceptInfestation(SInfestRequest* const request) {
    request->accepted = false;
}

int32_t CCharacter::partData(const int32_t part) {
    // A model name may be set while no model is bound yet, so modelPtr is tested separately. Parts
    // outside the model give 0.
    if (!hasModel() || motion.modelPtr == nullptr || part < 0 || part >= motion.modelPtr->partCount) {
        return 0;
    }
    return motion.modelPtr->parts[part].cleared;
}

void CCharacter::getWeaponHudInfo(SWeaponHudInfo* const info) {
    if (info == nullptr) {
        FATAL_ERROR("getWeaponHudInfo() : info must be a vaild pointer");
    }
    // Only the counts are reset; the entries keep their old contents, so a caller must read no
    // further than each count.
    info->gunCount = 0;
    info->thrownCount = 0;
    info->heavyCount = 0;
}

void CCharacter::setDoorToOpen(CBraskActor* const door) {
    scriptDoorToOpen = door;
    // The new choice replaces whatever the file gave. Were the marker kept, a save made while the
    // pointer is null would write the old one back.
    scriptDoorMarker = 0;
}

void CCharacter::openDoorToOpen() {
    if (scriptDoorToOpen == nullptr) {
        return;
    }
    CDoor* const door = castActor<CDoor>(scriptDoorToOpen);
    if (door != nullptr) {
        door->raiseOpenEvent();
    }
    // Cleared even when the actor was not a door, so isDoorCleared turns true and a scripted walk
    // is not held up forever.
    scriptDoorToOpen = nullptr;
}

bool CCharacter::isDoorCleared() {
    return scriptDoorToOpen == nullptr;
}

void CCharacter::setScriptWalkTimer(const float seconds) {
    scriptWalkTimer = seconds;
}

bool CCharacter::isScriptWalkDone() {
    // Without a destination the walk is done at once. With one, both the walk state must be 0 and
    // no door may be pending: state 0 with a door still to open is not done.
    return !(scriptWalkDest != nullptr && (scriptWalkState != 0 || scriptDoorToOpen != nullptr));
}

int32_t CCharacter::getTauntKind() {
    return 0;
}

// ---- the event conditions' and the script's calls ----

CMotionController* CCharacter::getMotionController() {
    return hasModel() ? &motion : nullptr;
}

void CCharacter::setEyes(const int32_t eye, const int32_t frame, const float blendTime) {
    // Any value of eye other than 0 selects the second eye. The blend time and duration are
    // shared, so setting one eye restarts the blend for both.
    eyeFrames[eye != 0 ? 1 : 0] = frame;
    eyeBlendDuration = blendTime;
    eyeBlendTime = 0.0f;
}

void CCharacter::setMouth(const int32_t frame, const float blendTime) {
    mouthFrame = frame;
    mouthBlendDuration = blendTime;
}

void CCharacter::walkToActor(CBraskActor*) {
}

CDeformableModelInstance* CCharacter::getModelInstance() {
    return hasModel() ? &motion : nullptr;
}

void CCharacter::clearControls() {
    controls = SCharacterControls();
}

int32_t CCharacter::partCount() {
    return motion.getPartCount();
}

CVector* CCharacter::getPosition(CVector* const out) const {
    *out = position;
    return out;
}

namespace {
// The object whose address marks a disabled victim.
char gNoVictimMarker;
}  // namespace

// The address of a private object cannot equal null or the address of a real actor, which makes it
// usable as a distinct value.
CBraskActor* const kNoVictim = reinterpret_cast<CBraskActor*>(&gNoVictimMarker);

// The character's set-up as a hero comes with the characters.
void prepareCharacterAsHero(CBraskActor*) {
}

void makeHero(CCharacter* const character) {
    // The former hero steps down before the new one is linked. If both are the same character, the
    // links are cleared and then set again, so calling this twice does no harm.
    if (gHeroes[0] != nullptr && actorIsA(gHeroes[0], "CCharacter")) {
        CCharacter* const previous = static_cast<CCharacter*>(gHeroes[0]);
        // Only index 0 is taken away; a previous hero given another index through
        // setCharacterPlayer keeps it.
        if (previous->playerIndex == 0) {
            previous->playerIndex = -1;
        }
        previous->playerControl = nullptr;
    }
    // The control record and the character point at each other, so both links have to change
    // together. The character must not be null, and gNumHeroes is left as it is.
    gGame->playerControl.character = character;
    character->playerIndex = 0;
    character->playerControl = &gGame->playerControl;
    gHeroes[0] = character;
}

void setCharacterPlayer(CBraskActor* const character, const int32_t player) {
    // Null and actors that are not characters are ignored. Only the index changes; the hero table
    // and the control record are makeHero's business.
    if (character != nullptr && actorIsA(character, "CCharacter")) {
        static_cast<CCharacter*>(character)->playerIndex = player;
    }
}
