// The mauler: bashing to a way point, hit reactions by side, and death.
#include "core/creatures/mauler.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

// Sets up the mauler's actor type and its constant class tables, then gives the creature its
// starting values, timers, motion events and response to damage. The tables are gathered into
// kClass, which the constructor hands to CCreatureFrame. A blow enters through takeDamage, which
// settles its cost and then asks chooseHitReaction for a flinch or calls die, which uses
// chooseDeathMotion. Both choices turn the blow into a direction in the mauler's own frame and
// then into one of four bands. reactionTimer links the two halves: takeDamage starts it and
// updateTimers runs it down.
SActorType CMauler::actorType;
int32_t CMauler::loadedVersion = CMauler::kVersion;

namespace {

// Must stay below actorType and loadedVersion: objects in one source file are initialised in order
// of definition, so both exist before the registrar receives them.
const SActorTypeRegistrar registerMauler(CMauler::actorType, "CMauler", newActorOfClass<CMauler>, &CMauler::loadedVersion,
                                         CMauler::kVersion, &CEnemy::actorType, sizeof(CMauler));

using M = CMauler;

constexpr const char* kBones[] = {
    "Bip01 Pelvis",      "Bip01 Spine",      "Bip01 Spine1",      "Bip01 Spine2",      "Bip01 Neck",
    "Bip01 Head",        "Bip01 Eye",        "Bip01 Brow",        "Bip01 Ulip",        "Bip01 Cornerlip",
    "Bip01 Llip",        "Bip01 Jaw",        "Bip01 L Clavicle",  "Bip01 L UpperArm",  "Bip01 L Forearm",
    "Bip01 L Hand",      "Bip01 L Finger0",  "Bip01 L Finger01",  "Bip01 L Finger1",   "Bip01 L Finger11",
    "Bip01 L Finger2",   "Bip01 L Finger21", "Bip01 R Clavicle",  "Bip01 R UpperArm",  "Bip01 R Forearm",
    "Bip01 R Hand",      "Bip01 R Finger0",  "Bip01 R Finger01",  "Bip01 R Finger1",   "Bip01 R Finger11",
    "Bip01 R Finger2",   "Bip01 R Finger21", "Bip01 L Thigh",     "Bip01 L Calf",      "Bip01 L Foot",
    "Bip01 L Toe0",      "Bip01 R Thigh",    "Bip01 R Calf",      "Bip01 R Foot",      "Bip01 R Toe0"};
constexpr const char* kParts[] = {"eye", "head", "larm", "rarm", "lthigh", "rthigh", "torso"};
// Guards against a lost comma, which would silently join two neighbouring names into one string
// and shift every later index.
static_assert(std::size(kBones) == 40);
// Only the count is checked here, so a reordering of the names would still build.
static_assert(std::size(kParts) == M::kPartCount);

// The index of a class bone by name; -1 names no bone and fails the build where it is used.
constexpr int32_t boneOf(const std::string_view name) {
    // Compares whole names from the start, so "Bip01 Head" gives 5 and "Bip01 L Hand" gives 15.
    // The result is a position in kBones, so reordering that table changes it.
    for (size_t i = 0; i < std::size(kBones); ++i) {
        if (name == kBones[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

constexpr int32_t kMaulerBoneHead = boneOf("Bip01 Head");
static_assert(kMaulerBoneHead >= 0 && boneOf("Bip01 L Hand") >= 0 && boneOf("Bip01 R Hand") >= 0);

constexpr STargetPointRow kTargetPoints[] = {
    {M::kPartLThigh, boneOf("Bip01 L Thigh")},   {M::kPartRThigh, boneOf("Bip01 R Thigh")},
    {M::kPartLArm, boneOf("Bip01 L UpperArm")},  {M::kPartRArm, boneOf("Bip01 R UpperArm")},
    {M::kPartTorso, boneOf("Bip01 Spine1")},     {M::kPartEye, boneOf("Bip01 Eye")},
    {M::kPartHead, boneOf("Bip01 Head")},
};
// A misspelt bone name above gives -1 and stops the build here.
static_assert(std::all_of(std::begin(kTargetPoints), std::end(kTargetPoints),
                          [](const STargetPointRow& row) { return row.bone >= 0; }));

// Classes are named by string, so the compiler will not notice if one of them is renamed.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 0, 0},        {"CBeliar", 0, 0},       {"CButcheress", 100, 100}, {"CDaemite", -90, -90},
    {"CDaemWar", -90, -90},        {"CGemini", 100, 100},   {"CHedrox", -80, -80},     {"CHeinrich", 100, 100},
    {"CMainCharacter", -100, -100}, {"CMaraisreq", -60, -60}, {"CMech", 100, 100},      {"CMentor", -100, -100},
    {"CNest", -100, -100},         {"CMauler", 100, 100},   {"CMutate", -50, -50},     {"CQueen", -50, -50},
    {"CSoldier", 100, 100},        {"CStalker", 100, 100},  {"CVampire", -80, -80},
};

// Severed limbs are not the mauler's, but the tree says what hangs from what.
constexpr SPartParentRow kPartParents[] = {
    {M::kPartEye, M::kPartHead},     {M::kPartHead, M::kPartTorso},   {M::kPartLArm, M::kPartTorso},
    {M::kPartRArm, M::kPartTorso},   {M::kPartLThigh, M::kPartTorso}, {M::kPartRThigh, M::kPartTorso},
    {M::kPartTorso, -1},
};

// The last members are typed slots: an integer key fills the first, while a string key leaves that
// null and fills the next.
const SLegacyKey kLegacyKeys[] = {
    {"postModeFlag", kLegacyInt, 1, M::kVersion, nullptr, &CEnemy::postModeFlag},
    {"postModeCond", kLegacyString, 1, M::kVersion, nullptr, nullptr, &CEnemy::postModeCond},
};

constexpr float kMaulerTurnRate = 1.2f * kPi;
constexpr float kMaulerGuardDistance = 300.0f;
constexpr float kMaulerHitPoints = 7000.0f;
constexpr float kMaulerVictimHeight = 15.0f;
constexpr float kMaulerMostDamage = 50.0f;
// A blow above this plays the heavy version of its reaction.
constexpr float kHeavyBlow = 200.0f;

}  // namespace

const int32_t CMauler::kBoneLHand = boneOf("Bip01 L Hand");
const int32_t CMauler::kBoneRHand = boneOf("Bip01 R Hand");

// Filled by position, so the entries must follow the member order of SCreatureClass. Counts come
// from std::size, so a table can grow without an edit here.
const SCreatureClass CMauler::kClass = {
    &CMauler::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kMaulerBoneHead,
    kPartHead,
    64,
    {{kStateDyingBehind, kStateDyingRight}, {}},
    {{kStateDeadFirst, kStateDeadLast}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kMaulerTurnRate,
    "stand",
    false,
};

CMauler::CMauler() : CCreatureFrame(kClass) {
    motion.setModelName("mauler.dfm");
    renderSecond = 1;
    radius = 2.3f;
    footHalfWidth = 1.6f;
    height = 7.5f;
    victimHeight = kMaulerVictimHeight;
    postModeFlag = 0;
    smellDist = 10.0f;
    loquaciousness = randomFloat(0.2f, 0.5f);
    // Each trait gets its own draw, so one mauler can be high in courage and low in loyalty.
    for (float* const value : {&evasiveness, &courage, &loyalty, &marksmanship, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void CMauler::setupClass() {
    guardDistance = kMaulerGuardDistance;
    victimInfo.sightState = 0;
    alertInfo.heardState = 2;
    alertInfo.shoutState = 2;
    // The constructor cleared this flag; it is raised only for a mauler that has a post.
    if (ourPost != nullptr) {
        postModeFlag = 1;
    }
    maxHitPoints = kMaulerHitPoints;
    hitPoints = kMaulerHitPoints;
}

// ---------------------------------------------------------------------------------------------
// Queries, timers and motion events

bool CMauler::isUnawareOf(CBraskActor*) {
    return false;
}

CBraskActor* CMauler::bashWayPoint() const {
    return bashTarget.get();
}

void CMauler::updateTimers(const float dt) {
    // Clamped at zero: with 0.05 left and a step of 0.1 the timer ends at 0, not -0.05.
    reactionTimer = std::max(reactionTimer - dt, 0.0f);
    CCreatureFrame::updateTimers(dt);
}

// Returns true for an event dealt with here and false for one it does not know.
bool CMauler::handleMotionEvent(const int32_t event) {
    // The views shake on every bash, but the sound starts only if the last one on that handle has
    // ended. A and B have separate handles and can overlap, while the light and heavy bash of one
    // letter share a handle.
    const auto bash = [&](int32_t& handle, const float strength, const char* const sound) {
        shakeDrawnViews(position, 30.0f, strength);
        if (!gSound.isPlaying(handle)) {
            handle = playSound(sound);
        }
    };
    // Unlike a bash, a slam cuts off the previous sound and starts its own.
    const auto slam = [&](const char* const sound) {
        shakeDrawnViews(getBoneWorldPos(classBone[kBoneRHand]), 50.0f, 600.0f);
        gSound.stop(extraSoundHandle);
        extraSoundHandle = playSound(sound);
    };
    switch (event) {
        case kEventBashA:
            bash(bashSoundA, 100.0f, "bust-door.wav");
            return true;
        case kEventBashB:
            bash(bashSoundB, 100.0f, "bust-door.wav");
            return true;
        case kEventHeavyBashA:
            bash(bashSoundA, 300.0f, "bust-door.wav @ 3");
            return true;
        case kEventHeavyBashB:
            bash(bashSoundB, 300.0f, "bust-door.wav @ 3");
            return true;
        case kEventSlam:
            slam("light1.wav");
            return true;
        case kEventStoneSlam:
            slam("stone_wall.wav");
            return true;
        // Claimed without any effect, so the caller does not see it as unknown.
        case kEventQuiet:
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Damage and death

int32_t CMauler::bandOfLocalPoint(const CVector& local) {
    // The yaw is measured from the z axis: a point straight along +z gives 0 and one along +x
    // gives half pi. The band indexes four-entry tables unchecked, so it must stay within 0 to 3.
    return sideOfYaw(std::atan2(local.x, local.z));
}

namespace {

// Where a blow came from in the mauler's frame: its source, else its hit point.
CVector blowDirection(const CMauler& mauler, const SDamageInfo& damage) {
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        mauler.worldToLocal(local, damage.source->position);
    }
    return local;
}

}  // namespace

int32_t CMauler::chooseHitReaction(const SDamageInfo& damage, const float amount) const {
    const CVector d = blowDirection(*this, damage);
    // Blasts and bursts ignore both the band and the amount. The struck part is tested first, so a
    // head or eye hit wins over direction; otherwise the sign of z decides, with zero counted as
    // behind.
    if (damage.damageType == kDamageBlast || damage.damageCode == kDamageCodeBurst) {
        const int32_t part = classPartOf(damage.hitPart);
        if (part == kPartHead || part == kPartEye) {
            return kStateBlastHead;
        }
        return d.z <= 0.0f ? kStateBlastBehind : kStateBlastFront;
    }
    // Behind, front, left band, right band.
    static constexpr int32_t kLight[] = {kStateHitBehind, kStateHitFront, kStateHitLeft, kStateHitRight};
    // Relies on the four heavy states being consecutive and in the same order as kLight.
    static constexpr int32_t kHeavy[] = {kStateHeavyHitFirst, kStateHeavyHitFirst + 1, kStateHeavyHitFirst + 2,
                                         kStateHeavyHitFirst + 3};
    const int32_t band = bandOfLocalPoint(d);
    return amount > kHeavyBlow ? kHeavy[band] : kLight[band];
}

int32_t CMauler::chooseDeathMotion(const SDamageInfo& damage) const {
    static constexpr int32_t kDeaths[] = {kStateDyingBehind, kStateDyingFront, kStateDyingLeft, kStateDyingRight};
    return kDeaths[bandOfLocalPoint(blowDirection(*this, damage))];
}

void CMauler::takeDamage(SDamageInfo& damage) {
    // Only the latest serial is kept, so this drops repeats that come in a row and reports nothing
    // dealt for them.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // Its own blows are ignored before the serial is recorded, so they leave no trace in
    // lastDamageSerialSeen.
    if (damage.source == this) {
        return;
    }
    lastDamageSerialSeen = damage.serial;
    gSound.stop(voiceHandle);
    if (!gSound.isPlaying(urgentSpeechHandle) && deathState() < 2) {
        urgentSpeechHandle = playSound("mauler_hit?.wav @ 3");
    }

    // The blow as it came, for the weight of the reaction; NaN and negative blows are none.
    const float given = damage.amount > 0.0f ? damage.amount : 0.0f;
    // The cap limits the cost but not the reaction: a blow of 250 is cut to 50, yet still plays
    // the heavy version because given stays 250.
    damage.amount = std::min(given, kMaulerMostDamage);

    const bool react = !(reactionTimer > 0.0f);
    // Restarted before the struck part is looked at, so a limb hit also uses up the chance to
    // flinch for the next two to three seconds.
    if (react) {
        reactionTimer = randomFloat(2.0f, 3.0f);
    }

    // Anything but a blade or kick costs one point, whatever its amount. Blades and kicks cost the
    // capped amount, so from 7000 points it takes at least 140 of them to kill.
    float cost = 1.0f;
    if (damage.damageType == kDamageBlade || damage.damageType == kDamageKick) {
        damage.cutFlag = 1;
        cost = damage.amount;
    }
    hitPoints -= cost;
    // The reported figure drops the fraction: a cut of 12.7 takes 12.7 points but reports 12. It
    // is set before the source is notified.
    damage.dealtAmount = static_cast<float>(static_cast<int32_t>(cost));
    damage.notifySource(this);

    // A mauler already dying still loses points and notifies the source, but its motion is left
    // alone and the base class is not called.
    if (deathState() != 0) {
        return;
    }
    if (hitPoints > 0.0f) {
        const int32_t part = classPartOf(damage.hitPart);
        // Arm, thigh and eye hits cost points without a flinch.
        if ((part == kPartHead || part == kPartTorso) && react) {
            desiredState = chooseHitReaction(damage, given);
            requestDesiredState();
        }
    } else {
        die(damage);
    }
    // Reached after a flinch and after a death alike, with the amount already capped.
    CEnemy::takeDamage(damage);
}

// Points are set to zero first, so an overkill leaves no negative value. The death check then
// keeps a second call from restarting the death motion.
void CMauler::die(SDamageInfo& damage) {
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    desiredState = chooseDeathMotion(damage);
    motion.setDesiredState(desiredState);
}

