// The bat creature: hit reactions, severing, death and the harpoon.
#include "core/creatures/batCreature.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SActorType CBatCreature::actorType;
int32_t CBatCreature::loadedVersion = CBatCreature::kVersion;

namespace {

const SActorTypeRegistrar registerBatCreature(CBatCreature::actorType, "CBatCreature", newActorOfClass<CBatCreature>,
                                              &CBatCreature::loadedVersion, CBatCreature::kVersion, &CEnemy::actorType,
                                              sizeof(CBatCreature));

using B = CBatCreature;

const char* const kBones[] = {"Bip01 Head",   "Bip01 L ForeArm", "Bip01 R ForeArm", "Bip01 L UpperArm",
                              "Bip01 R UpperArm", "Bip01 L Foot", "Bip01 R Foot",   "Bip01 L Hand",
                              "Bip01 R Hand", "Bip01 Spine",     "Bip01 Spine1",    "Bip01 Spine2"};
const char* const kParts[] = {"lshin",       "rfinger",   "rhand",     "r4arm",     "rarm",      "lfinger", "lhand",
                              "l4arm",       "larm",      "head1",     "head2",     "torso1",    "torso2",  "tail",
                              "waist",       "rthigh",    "rshin",     "lthigh",    "rfingerwing", "rhandwing",
                              "r4armwing",   "rarmwing",  "larmwing",  "l4armwing", "lhandwing", "lfingerwing"};
// These catch a wrong number of names but not a wrong order. Parts and bones are looked up by the
// class's index constants, so the names must stay in the order of those constants.
static_assert(std::size(kBones) == B::kBoneCount);
static_assert(std::size(kParts) == B::kPartCount);

constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", 100, -50}, {"CBeliar", -40, -40},   {"CButcheress", 0, 0},   {"CDaemite", -25, -25},
    {"CDaemWar", -25, -25},     {"CGemini", -60, -60},   {"CHedrox", 100, -25},   {"CHeinrich", -60, -60},
    {"CMainCharacter", -90, -90}, {"CMaraisreq", -50, -50}, {"CMech", -10, -10},   {"CMentor", -70, -70},
    {"CMutate", 0, 0},          {"CQueen", 0, 0},        {"CSoldier", -80, -80},  {"CStalker", 0, 0},
    {"CVampire", 100, -25},
};

// What a cut part takes with it: the head from the chest, arms and wings outward from the body,
// the legs and tail from the waist.
constexpr SPartParentRow kPartParents[] = {
    {B::kPartHead1, B::kPartTorso1},      {B::kPartHead2, B::kPartHead1},       {B::kPartTorso1, B::kPartTorso2},
    {B::kPartTorso2, B::kPartWaist},      {B::kPartTail, B::kPartWaist},        {B::kPartRThigh, B::kPartWaist},
    {B::kPartRShin, B::kPartRThigh},      {B::kPartLThigh, B::kPartWaist},      {B::kPartLShin, B::kPartLThigh},
    {B::kPartRArm, B::kPartTorso1},       {B::kPartR4Arm, B::kPartRArm},        {B::kPartRHand, B::kPartR4Arm},
    {B::kPartRFinger, B::kPartRHand},     {B::kPartLArm, B::kPartTorso1},       {B::kPartL4Arm, B::kPartLArm},
    {B::kPartLHand, B::kPartL4Arm},       {B::kPartLFinger, B::kPartLHand},     {B::kPartRArmWing, B::kPartRArm},
    {B::kPartR4ArmWing, B::kPartR4Arm},   {B::kPartRHandWing, B::kPartRHand},   {B::kPartRFingerWing, B::kPartRFinger},
    {B::kPartLArmWing, B::kPartLArm},     {B::kPartL4ArmWing, B::kPartL4Arm},   {B::kPartLHandWing, B::kPartLHand},
    {B::kPartLFingerWing, B::kPartLFinger},
};

// The trailing member pointers are placed by kind: float first, integer second, string third. That
// is why an integer row carries one null before its field and a string row two. The dropped kinds
// name no field.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 4, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, B::kVersion},
    {"motion state", kLegacyMotionState, 1, B::kVersion},
    {"roostNamePattern", kLegacyDroppedString, 2, 5},
    {"loquaciousness", kLegacyFloat, 3, 4, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 3, 4, &CEnemy::evasiveness},
    {"courage", kLegacyFloat, 3, 4, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 3, 4, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 3, 4, &CEnemy::marksmanship},
    {"fleeNamePattern", kLegacyDroppedString, 3, 3},
    {"escapeNamePattern", kLegacyDroppedString, 3, 3},
    {"evadeNamePattern", kLegacyDroppedString, 3, 3},
    {"intelligence", kLegacyFloat, 3, 4, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 3, 4, &CEnemy::aggression},
    {"valor", kLegacyFloat, 3, 4, &CEnemy::valor},
    {"postModeFlag", kLegacyInt, 3, 4, nullptr, &CEnemy::postModeFlag},
    {"postModeCond", kLegacyString, 3, 4, nullptr, nullptr, &CEnemy::postModeCond},
    {"largestPatrolPointIndex", kLegacyDroppedInt, 3, 4},
    {"nextPatrolPoint", kLegacyDroppedActorRef, 3, 4},
    {"currentPatrolPointIndex", kLegacyInt, 3, 4, nullptr, &CEnemy::currentPatrolPointIndex},
};

constexpr float kBatTurnRate = kPi;
constexpr float kBleedShare = 0.99f;
constexpr float kBatBloodOnSever = 10.0f;
constexpr float kBatHarpoonTearChance = 0.2f;

bool isHarpoonState(const int32_t state) {
    return state >= B::kStateHarpoonFirst && state <= B::kStateHarpoonLast;
}

// Whether the blow may take the class part off, before the chance.
bool severAllowed(const SDamageInfo& damage, const int32_t part) {
    // Tested first, so the two chest parts stay on even with gratuitous dismemberment switched on.
    if (part == B::kPartTorso1 || part == B::kPartTorso2) {
        return false;
    }
    if (gGame->gratuitousDismemberment != 0) {
        return true;
    }
    const int32_t code = damage.damageCode;
    // These two codes refuse the cut before the damage type is looked at, so even a blade or blast
    // carrying one of them takes nothing off.
    if (code == 5 || code == 14) {
        return false;
    }
    if (damage.damageType == kDamageBlade || damage.damageType == kDamageBlast || code == 10) {
        return true;
    }
    // The three codes allow widening sets: 13 takes fingers and their wings, 12 adds hands and
    // forearms with their wings, and 11 takes any part but the waist, the chest having been
    // refused above. A right hand, for example, resists 13 but comes off with 12, while a right
    // upper arm needs 11.
    const bool finger = isOneOf(part, {B::kPartRFinger, B::kPartLFinger, B::kPartRFingerWing, B::kPartLFingerWing});
    switch (code) {
        case 13:
            return finger;
        case 12:
            return finger || isOneOf(part, {B::kPartRHand, B::kPartLHand, B::kPartRHandWing, B::kPartLHandWing,
                                            B::kPartR4ArmWing, B::kPartL4ArmWing, B::kPartR4Arm, B::kPartL4Arm});
        case 11:
            return part != B::kPartWaist;
        default:
            return false;
    }
}

}  // namespace

// The values are positional and must keep the field order of SCreatureClass. The counts are taken
// from the tables, so a row can be added without touching them.
const SCreatureClass CBatCreature::kClass = {
    &CBatCreature::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBoneHead,
    kPartHead1,
    0x48,
    {{22, 27}, {}},
    {{28, 32}, {}},
    nullptr,
    0,
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kBatTurnRate,
    "stand",
    true,
};

CBatCreature::CBatCreature() : CCreatureFrame(kClass) {
    motion.setModelName("bigbat.dfm");
    radius = 1.5f;
}

void CBatCreature::setupClass() {
    woundLevel() = 0;
    clearRememberedPoint();
    // Courage and loyalty must have their values before this runs, since morale is worked out from
    // them here and takeDamage then wears it down.
    morale = courage + loyalty;
}

// ---------------------------------------------------------------------------------------------
// Sides, states and small helpers

int32_t CBatCreature::sideOfLocalPoint(const CVector& local) {
    // Yaw is 0 straight ahead (+z) and grows towards +x. The result is 0 behind, 1 ahead, 2 on the
    // -x side and 3 on the +x side: (1,0,0) gives 90 degrees and so 3, (0,0,-1) gives 180 and so
    // 0. Exactly 45 or 135 degrees counts as a side, and a zero point counts as ahead.
    const float yaw = std::atan2(local.x, local.z) * (180.0f / kPi);
    if (std::fabs(yaw) > 135.0f) {
        return 0;
    }
    if (yaw >= -135.0f && yaw <= -45.0f) {
        return 2;
    }
    if (yaw >= 45.0f && yaw <= 135.0f) {
        return 3;
    }
    return 1;
}

// In the air one state serves for hits from any direction. On the ground the direction to the
// source decides, and the hit point stands in, taken as already local, when the blow has no
// source.
int32_t CBatCreature::chooseHitReaction(const SDamageInfo& damage) const {
    if (airborne()) {
        return kStateHitAirborne;
    }
    CVector local = damage.hitPoint;
    if (damage.source != nullptr) {
        worldToLocal(local, damage.source->position);
    }
    // Relies on four consecutive hit states in the order of sideOfLocalPoint: behind, ahead, -x
    // side, +x side.
    return kStateHitBehind + sideOfLocalPoint(local);
}

void CBatCreature::requestState(const int32_t state) {
    desiredState = state;
    // The motion is not asked again for the state it is already in, though the wish is still
    // recorded in desiredState.
    if (state != currentState()) {
        motion.setDesiredState(state);
    }
}

void CBatCreature::sayHurt() {
    // The cry needs the head part, and it does not cut into urgent speech that is still playing.
    if (!gSound.isPlaying(urgentSpeechHandle) && hasPart(kPartHead1) && deathState() != 2) {
        playSpeech(kSpeechHurt, "batcreature", "CBatCreature", 0);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame's class steps

void CBatCreature::updateHealth(const float dt) {
    // The wound level read here was set at the end of the previous update, so a lost head kills
    // one update later. Repeated calls to die are harmless, as it returns early once death has
    // begun.
    if (woundLevel() == 4) {
        SDamageInfo wound;
        // With no source, this point picks the death direction; zero counts as ahead.
        wound.hitPoint = CVector{0.0f, 0.0f, 0.0f};
        die(wound);
    } else if (woundLevel() != 0) {
        const float loss = hitPoints * kBleedShare;
        // Bleeding takes 99% of the remaining hit points per second: at 100 points and a dt of 0.1
        // that is 9.9, provided 99 is not below kLeastBleed. A share alone would shrink with the
        // points and not bring them below zero, so under that limit the fixed kLeastBleed is taken
        // per update, whatever dt is.
        hitPoints -= loss < kLeastBleed ? kLeastBleed : loss * dt;
        if (hitPoints < 0.0f) {
            SDamageInfo wound;
            die(wound);
        }
    }
    if (deathState() != 2) {
        sprayFromStump(partIndex[kPartHead1], classBone[kBoneHead], 1.0f);
    }
    // The first matching loss decides: a missing head part gives 4, a missing forearm wing 1, any
    // other missing part 3. A bat without its tail and a forearm wing is therefore at 1. Levels 1
    // and 3 bleed alike in the code above.
    if (!hasPart(kPartHead1) || !hasPart(kPartHead2)) {
        woundLevel() = 4;
    } else if (!hasPart(kPartR4ArmWing) || !hasPart(kPartL4ArmWing)) {
        woundLevel() = 1;
    } else {
        woundLevel() = 0;
        for (int32_t part = 0; part < kPartCount; ++part) {
            if (!hasPart(part)) {
                woundLevel() = 3;
                break;
            }
        }
    }
}

void CBatCreature::think(const float dt) {
    thinkByMotionState(dt);
}

// ---------------------------------------------------------------------------------------------
// Damage

bool CBatCreature::severFromBlow(SDamageInfo& damage, const int32_t part) {
    // The order matters: a blow that struck no class part has a negative index, which must be
    // refused before it is used for a lookup.
    if (part < 0 || !hasPart(part) || !severAllowed(damage, part)) {
        return false;
    }
    const bool burst = damage.damageCode == 10 || damage.damageType == kDamageBlast;
    // Each later rule overrides the earlier ones, so their order is their priority. A blast on an
    // invulnerable bat goes from 1 to 0, back to 1 under gratuitous dismemberment, and to 0 again
    // if blood is switched off, which has the last word.
    float chance = std::max(damage.severChance, kLeastSeverChance);
    if (burst) {
        chance = 1.0f;
    }
    if (invulnerableFlag != 0) {
        chance = 0.0f;
    }
    if (gGame->gratuitousDismemberment != 0) {
        chance = 1.0f;
    }
    if (gGame->bloodFlag == 0) {
        chance = 0.0f;
    }
    if (!randomChance(chance)) {
        return false;
    }
    if (burst) {
        // A burst ignores which part was struck. It throws one of the two head parts and one piece
        // from each arm and leg, and how far in the limb is cut is random: by kPartParents, an
        // upper arm takes the forearm, hand, finger and wings with it, a hand just what lies
        // beyond it.
        severFlying(randomChance(0.5f) ? kPartHead1 : kPartHead2, damage.direction, bloodType);
        const int32_t right[] = {kPartRArm, kPartR4Arm, kPartRHand};
        const int32_t left[] = {kPartLArm, kPartL4Arm, kPartLHand};
        const int32_t rightLeg[] = {kPartRThigh, kPartRShin};
        const int32_t leftLeg[] = {kPartLThigh, kPartLShin};
        const int32_t picks[] = {right[randomInt(0, 2)], left[randomInt(0, 2)], rightLeg[randomInt(0, 1)],
                                 leftLeg[randomInt(0, 1)]};
        for (const int32_t pick : picks) {
            CVector along;
            randomDirectionInCone(along, damage.direction, kBurstCone);
            severFlying(pick, along, bloodType);
        }
        // Must follow the throws above, so that the pieces are cut while the parts still have
        // their earlier status.
        for (int32_t i = 0; i < kPartCount; ++i) {
            motion.setPartStatus(partIndex[i], 0);
        }
    } else {
        severFlying(part, damage.direction, bloodType);
    }
    // Changes the caller's damage record: a blood factor of 1 comes back as 10.
    damage.bloodFactor *= kBatBloodOnSever;
    damage.severed = 1;
    return true;
}

void CBatCreature::takeDamage(SDamageInfo& damage) {
    // One blow may arrive more than once. A repeat with the last serial deals nothing and reports
    // zero, so it is not counted twice.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = damage.serial;

    gSound.stop(voiceHandle);
    sayHurt();

    int32_t part = classPartOf(damage.hitPart);
    // A head hit replaces the blow's own sever chance with the fixed one.
    if (part == kPartHead1 || part == kPartHead2) {
        damage.severChance = kHeadSeverChance;
    }
    // A blast that struck no class part would be refused by severFromBlow. Giving it the waist
    // lets it burst the bat, and the waist itself is not among the pieces thrown.
    if (damage.damageType == kDamageBlast && damage.severChance > 0.0f && part < 0) {
        part = kPartWaist;
    }
    const bool severed = severFromBlow(damage, part);
    // A blade or kick that took nothing off is marked as a cut instead.
    if (!severed && (damage.damageType == kDamageBlade || damage.damageType == kDamageKick)) {
        damage.cutFlag = 1;
    }

    // NaN counts as no damage.
    const float amount = damage.amount == damage.amount ? damage.amount : 0.0f;
    hitPoints -= amount;
    // A bat left with no hit points has no morale to lose by the ratio.
    if (hitPoints > 0.0f) {
        // The ratio uses the hit points left after the blow, so the same damage costs more morale
        // as the bat weakens: 20 from 100 costs 20/80 = 0.25, and another 20 costs 20/60, about
        // 0.33.
        morale -= amount / hitPoints;
    }
    // Written as a negated test so that a NaN morale becomes zero as well as a negative one.
    if (!(morale >= 0.0f)) {
        morale = 0.0f;
    }
    damage.dealtAmount = amount;
    damage.notifySource(this);

    // A bat already dying can still lose parts, and the source is still notified, but no new
    // reaction may replace the death motion.
    if (deathState() != 0) {
        return;
    }
    // While the harpoon holds the bat, a blow that uses up its hit points brings a hit reaction
    // here instead of death.
    if (!isHarpoonState(currentState()) && hitPoints <= 0.0f) {
        die(damage);
    } else {
        requestState(chooseHitReaction(damage));
    }
    // Comes last so that the base class sees the severed, cut and dealt values already filled in.
    CEnemy::takeDamage(damage);
}

void CBatCreature::die(SDamageInfo& damage) {
    // Set before the early return, so further damage to a dying bat cannot leave its hit points
    // below zero.
    hitPoints = 0.0f;
    if (deathState() != 0) {
        return;
    }
    // Carries the side over from the hit states to the dying states: a hit from ahead is
    // kStateHitBehind + 1 and becomes kStateDyingBehind + 1. Both groups must keep the same order.
    // The airborne test has to come first, because the airborne reaction is not one of the four
    // sides.
    const int32_t state = airborne() ? kStateFalling : kStateDyingBehind + (chooseHitReaction(damage) - kStateHitBehind);
    gSound.stop(voiceHandle);
    gSound.stop(urgentSpeechHandle);
    if (hasPart(kPartHead1)) {
        playSpeech(kSpeechDie, "batcreature", "CBatCreature", 0);
    }
    requestState(state);
}

// ---------------------------------------------------------------------------------------------
// The harpoon

void CBatCreature::harpoonHooked(const SFeedInfo& feed, const SHarpoonExchange& exchange) {
    CBraskActor* const heroine = feed.requester != nullptr ? feed.requester : gHeroes[0];
    // With neither a requester nor a heroine, the catch counts as coming from ahead.
    CVector local = {0.0f, 0.0f, 1.0f};
    if (heroine != nullptr) {
        worldToLocal(local, heroine->position);
    }
    // Worked out before the turn at the end and kept, because the later pull and strike steps
    // choose their motions by the side of the catch, not by where the heroine stands then.
    harpoonSide = local.z > 0.0f ? 1 : 0;
    const bool air = airborne();
    const int32_t state = air ? (harpoonSide == 1 ? 43 : 45) : (harpoonSide == 1 ? 36 : 37);
    if (state != currentState()) {
        if (air) {
            velocity.zero();
        }
        requestState(state);
    }
    // Takes just the angle about the vertical axis, so the hooked bat hangs without pitch or roll.
    setOrientationKeepMotion(CVector{0.0f, exchange.angles.y, 0.0f});
}

void CBatCreature::harpoonPart(SFeedInfo& feed, SHarpoonExchange& exchange) {
    const int32_t part = classPartOf(exchange.part);
    // Chest, waist and hits on no class part cannot be torn off and go on to the plain blow below.
    // Other parts come off for certain once hit points are under kHarpoonWeakHitPoints, otherwise
    // one time in five.
    const bool severable = part >= 0 && part != kPartTorso1 && part != kPartTorso2 && part != kPartWaist;
    if (severable && hasPart(part) &&
        randomChance(hitPoints < kHarpoonWeakHitPoints ? 1.0f : kBatHarpoonTearChance)) {
        exchange.severedPart = severFlying(part, CVector{0.0f, 0.0f, 0.0f}, bloodType);
        return;
    }
    SDamageInfo blow;
    blow.damageType = kDamageKnockDown;
    blow.amount = kHarpoonBlow;
    blow.source = gHeroes[0] != nullptr ? gHeroes[0] : feed.requester;
    if (blow.source != nullptr) {
        // chooseHitReaction expects the hit point in the bat's own frame.
        worldToLocal(blow.hitPoint, blow.source->position);
    }
    takeDamage(blow);
}

// Handles one step of the harpoon exchange: the request is copied out of the feed, changed by the
// step and written back at the end. A bat without its lower chest part returns early with the feed
// marked unhandled and the exchange untouched.
void CBatCreature::harpoonMe(SFeedInfo& feed) {
    feed.handled = 0;
    if (!hasPart(kPartTorso2)) {
        return;
    }
    SHarpoonExchange exchange = readHarpoonExchange(feed);
    // Refreshed on each step, so the point handed back follows the spine bone as the bat moves.
    exchange.point = getBoneWorldPos(classBone[kBoneSpine2]);
    feed.handled = 1;
    const bool air = airborne();
    switch (feed.kind) {
        case kHarpoonQuery:
            std::copy(std::begin(kHarpoonHoldParams), std::end(kHarpoonHoldParams), exchange.harpoonParams);
            break;
        case kHarpoonCaught:
            harpoonHooked(feed, exchange);
            break;
        case kHarpoonPulled: {
            requestState(air ? (harpoonSide == 1 ? 48 : 47) : (harpoonSide == 1 ? 40 : 39));
            // The chain's pull comes in world axes; the move is in the bat's own frame.
            CVector move;
            // The transpose of a rotation is its inverse, which turns the world pull into local
            // axes.
            rotation.transformTransposed(move, exchange.pull);
            moveWithCollision(&move);
            // Brings carried actors along after the move, with no time passing for them.
            updateCarriedActors(0.0f);
            break;
        }
        case kHarpoonStruck:
            // A bat caught from behind in the air keeps its present motion when struck.
            if (harpoonSide == 1) {
                requestState(42);
            } else if (!air) {
                requestState(41);
            }
            gSound.stop(voiceHandle);
            sayHurt();
            break;
        case kHarpoonReleased:
            // A bat that died on the chain must keep its death motion, so it neither gets up nor
            // turns upright.
            if (deathState() == 0) {
                requestState(air ? kStateHitAirborne : kStateGetUp);
                setOrientationKeepMotion(CVector{0.0f, angles.y, 0.0f});
            }
            break;
        case kHarpoonLatch:
            // The heroine's latch throw asks with the same step: the bat is no latch point.
            feed.handled = 0;
            harpoonPart(feed, exchange);
            break;
        default:
            break;
    }
    // Also reached by the latch step, so the requester learns of a severed part even though the
    // feed says unhandled.
    writeHarpoonExchange(feed, exchange);
}
