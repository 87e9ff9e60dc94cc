// The plain character with no AI: its parts, walking, hurting and dying.
#include "core/characters/npc.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/effects/gore.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"

#include <cmath>
#include <iterator>
#include <strings.h>

SActorType CNPC::actorType;
// exchangeProperties checks this value; the registrar below gets its address, not a copy.
int32_t CNPC::loadedVersion = CNPC::kVersion;

namespace {

// Must stay below actorType: objects in one source file are constructed in order, so the type
// exists before it is registered.
const SActorTypeRegistrar registerNpc(CNPC::actorType, "CNPC", newActorOfClass<CNPC>, &CNPC::loadedVersion,
                                      CNPC::kVersion, &CCharacter::actorType, sizeof(CNPC));

constexpr const char* kGmoneyModel = "gmoney.dfm";
constexpr const char* kKaziModel = "kazi.dfm";
constexpr const char* kKaziJug = "kazi.jug";
// The models whose parts and hands the set-up knows.
constexpr const char* kKnownModels[] = {"batmite.dfm", "generic.dfm", kGmoneyModel,
                                        "hicks.dfm",   kKaziModel,    "kristine.dfm"};
// One hand more than kDefaultHands fills.
constexpr int32_t kCarryHandCount = 3;
constexpr int32_t kBloodPoolType = 1;

// Pairs a part name with the member that receives its index, so findParts can fill them all in one
// loop.
struct SNamedPart {
    const char* name;
    int32_t CNPC::*part;
};

// Found without error; the helmet alone is looked up separately.
constexpr SNamedPart kParts[] = {
    {"lhand", &CNPC::lhandPart},
    {"rhand", &CNPC::rhandPart},
    {"head2", &CNPC::head2Part},
    {"head3", &CNPC::head3Part},
    {"lforearm", &CNPC::lforearmPart},
    {"rforearm", &CNPC::rforearmPart},
    {"lshin", &CNPC::lshinPart},
    {"rshin", &CNPC::rshinPart},
    {"larm", &CNPC::larmPart},
    {"rarm", &CNPC::rarmPart},
    {"lthigh", &CNPC::lthighPart},
    {"rthigh", &CNPC::rthighPart},
    {"head1", &CNPC::head1Part},
    {"torso3", &CNPC::torso3Part},
    {"waist", &CNPC::waistPart},
    {"torso1", &CNPC::torso1Part},
    {"torso2", &CNPC::torso2Part},
    {"headbone", &CNPC::headbonePart},
    {"torsobone", &CNPC::torsobonePart},
    {"larmbone", &CNPC::larmbonePart},
    {"rarmbone", &CNPC::rarmbonePart},
    {"lforearmbone", &CNPC::lforearmbonePart},
    {"rforearmbone", &CNPC::rforearmbonePart},
    {"rthighbone", &CNPC::rthighbonePart},
    {"lthighbone", &CNPC::lthighbonePart},
    {"rshinbone", &CNPC::rshinbonePart},
    {"lshinbone", &CNPC::lshinbonePart},
};

// Parts that only carry bones: never drawn.
constexpr int32_t CNPC::*kBoneParts[] = {
    &CNPC::headbonePart,     &CNPC::torsobonePart,    &CNPC::larmbonePart,  &CNPC::lforearmbonePart,
    &CNPC::rarmbonePart,     &CNPC::rforearmbonePart, &CNPC::rshinbonePart, &CNPC::lshinbonePart,
    &CNPC::rthighbonePart,   &CNPC::lthighbonePart,
};

// Used by setup only when the first hand has no name yet.
constexpr SCarryHandEntry kDefaultHands[] = {
    {"HAND_LEFT", 6, {-0.327735f, -0.23932f, -0.180405f}, {-0.469048f, -0.155009f, 0.070519f}},
    {"HAND_RIGHT", 69, {0.30762f, -0.132751f, 0.130422f}, {0.015896f, 1.55902f, 1.42652f}},
};

}  // namespace

CNPC::CNPC() {
    // Scales the time given to the motion in process, so characters animate up to a tenth slower
    // or faster than one another. exchangeProperties handles the same field.
    speed = randomFloat(0.9f, 1.1f);
    motion.setModelName("generic.dfm");
    radius = 0.9f;
    hullStepHeight = 1.6f;
    renderSecond = 1;
    setCarryHandCount(kCarryHandCount);
}

CNPC::~CNPC() {
    boneSim.clear();
}

// Compares the whole file name without regard to case.
bool CNPC::isModel(const char* const model) const {
    return strcasecmp(motion.modelName, model) == 0;
}

void CNPC::findParts() {
    const CDeformableModel* const model = motion.getModelPtr();
    if (isModel(kGmoneyModel)) {
        helmetPart = model->findPart("helmet", 1);
    }
    for (const SNamedPart& entry : kParts) {
        this->*entry.part = model->findPart(entry.name, 0);
    }
    for (int32_t CNPC::*const member : kBoneParts) {
        // Index 0 is a real part; only a negative one is skipped.
        if (this->*member >= 0) {
            motion.setPartStatus(this->*member, 0);
        }
    }
}

// Takes out of use each hand whose bone the model lacks. Bones count from 0, so bone 69 needs a
// model with at least 70.
void CNPC::checkHandBones() {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        SCarryHand& hand = carryHands[i];
        if (hand.bone >= motion.boneCount) {
            debugPrintf("WARNING: %s's hand %s is on bone %d, but its model %s has %d bones; the hand is not used\n",
                        name, hand.name, hand.bone, motion.modelName, motion.boneCount);
            hand.bone = -1;
        }
    }
}

// The order matters: the parts are found before the hands take their required forearms, and the
// hands' bones are checked only after the default hands may have been put in.
void CNPC::setup() {
    if (hasModel()) {
        motion.preCache();
    }
    CCharacter::setup();
    if (!hasModel()) {
        return;
    }
    bool known = false;
    for (const char* const model : kKnownModels) {
        known = known || isModel(model);
    }
    if (known) {
        findParts();
        // Hands that already have names are kept; only an unnamed first hand brings in the
        // defaults.
        if (numCarryHands >= 2 && carryHands[0].name[0] == '\0') {
            setCarryHands(kDefaultHands, static_cast<int32_t>(std::size(kDefaultHands)));
            for (int32_t i = 0; i < 2; ++i) {
                carryHands[i].hideCarried = 0;
                carryHands[i].carryMask = 0;
            }
        }
        int32_t hand = -1;
        if (findCarryHand("HAND_LEFT", &hand)) {
            // Applies to hands named earlier as well as to the defaults, since the hand is looked
            // up by name.
            carryHands[hand].requiredPart = lforearmPart;
        }
        if (findCarryHand("HAND_RIGHT", &hand)) {
            carryHands[hand].requiredPart = rforearmPart;
        }
    }
    // Runs for unknown models too, whose hands may also name bones they lack.
    checkHandBones();
    if (isModel(kKaziModel)) {
        boneSim.load(kKaziJug);
        boneSim.bindToModel(&motion);
    }
}

// Without a model or motion list nothing is requested, but walkState keeps its value, so process
// asks again on later frames.
void CNPC::requestWalkState() {
    if (hasModel() && motion.getMotionList() != nullptr) {
        motion.setDesiredState(walkState);
    }
}

// Turns the script's walking state into the motion state to play. States 0 and 4 also drop the
// destination, while 3 stands still and keeps it.
void CNPC::chooseWalkState() {
    switch (scriptWalkState) {
    case 0:
    case 4:
        walkState = kNpcStand;
        scriptWalkDest = nullptr;
        break;
    case 1:
        walkState = isModel(kGmoneyModel) ? kNpcWalkAlt : kNpcWalk;
        break;
    case 2:
        walkState = kNpcRun;
        break;
    case 3:
        walkState = kNpcStand;
        if (gConsole != nullptr) {
            gConsole->printf("%s confused while walking to scriptDest!\n", name);
        }
        break;
    default:
        walkState = kNpcStand;
        break;
    }
}

void CNPC::process(const float t) {
    updateTimers(t);
    // bloodPoolMade limits this to one pool, and a carried body makes none until it is put down.
    if (bloodPoolMade == 0 && carrier == nullptr && deathState() == 2) {
        gGore->createBloodPool(getBoneWorldPos(0), kBloodPoolType);
        bloodPoolMade = 1;
    }
    const SMotion* const current = hasModel() ? motion.getCurrentMotion() : nullptr;
    // With no current motion this is -1, which differs from any real state and so leads to a
    // request below.
    const int32_t rememberedState = current != nullptr ? current->state : -1;
    // An angle for this frame rather than a rate per second: at t 0.02 it is about 0.063 radians.
    turnRate = t * kPi;

    if (updateFollow(t) != 0) {
        chooseWalkState();
        if (rememberedState != walkState) {
            requestWalkState();
        }
    }
    updateLookAt(t, nullptr);
    // Repeats the request each frame until the playing motion has the wanted state. This also
    // covers a walkState set outside the follow code, as die does; a negative one asks for
    // nothing.
    if (walkState >= 0 && walkState != rememberedState) {
        requestWalkState();
    }

    applyGravity(t);
    // Only velocity is multiplied by time; the other two are already distances. Both are cleared
    // right after being read so that they move the character once, and whatever motion playback
    // adds further down waits for the next frame.
    CVector move = velocity * t + moveDelta + motion.motionDelta;
    motion.motionDelta.zero();
    moveDelta.zero();
    moveWithCollision(&move);
    applyPendingTurn();

    if (hasModel()) {
        // The motion advances first, then the pose is built, the layers go over it, and the bone
        // simulation sees the result. Only the main motion is scaled by speed; layers and
        // simulation use real time.
        advanceMotion(t * speed);
        motion.updatePose();
        applyPoseLayers(t);
        if (isModel(kKaziModel)) {
            boneSim.update(t, &motion);
        }
    }
}

void CNPC::advanceMotion(const float t) {
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    motion.playFor(t, [this](const int32_t event) { handleFootstepEvent(event); });
}

int32_t CNPC::render() {
    // A spectral character is drawn only while the set renders to a texture; otherwise it is
    // marked as not drawn this frame.
    if (spectralFlag != 0 && gSet->isRenderingToTexture() == 0) {
        drawnThisFrame = 0;
        return 0;
    }
    return CCharacter::render();
}

// Reports no points and leaves the caller's array untouched.
int32_t CNPC::getTargetPoints(CVector*) {
    return 0;
}

void CNPC::takeDamage(SDamageInfo& damage) {
    if (invulnerableFlag != 0) {
        return;
    }
    // A hit with the serial last seen counts as already taken: it reports nothing dealt and costs
    // no hit points.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // NaN counts as no damage.
    const float amount = std::isnan(damage.amount) ? 0.0f : damage.amount;
    damage.dealtAmount = amount;
    // dealtAmount is set first so that the source can read it here.
    damage.notifySource(this);
    hitPoints -= amount;
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        // The hands let go before the death motion is chosen. Further hits on a body come through
        // here again, but die keeps the first fall.
        releaseAllHands();
        die(damage);
    }
    CCharacter::takeDamage(damage);
}

// Sorts a direction in the character's own space into four quarters, measured from +z toward +x.
// (1, 0, 0) gives a quarter turn and so right, (0, 0, -1) gives a half turn and so behind. Exactly
// three eighths of a turn still counts as a side, and a zero vector gives angle 0, ahead.
int32_t npcDeathState(const CVector& direction) {
    const float a = std::atan2(direction.x, direction.z);
    if (std::fabs(a) > 0.75f * kPi) {
        return kNpcDieBehind;
    }
    if (a >= -0.75f * kPi && a <= -0.25f * kPi) {
        return kNpcDieLeft;
    }
    if (a >= 0.25f * kPi && a <= 0.75f * kPi) {
        return kNpcDieRight;
    }
    return kNpcDieAhead;
}

void CNPC::die(const SDamageInfo& damage) {
    hitPoints = 0.0f;
    // A character already dying keeps the fall it has; only its hit points are set to zero again.
    if (deathState() != 0) {
        return;
    }
    CVector toward;
    // A reserved reference is not treated as an actor with a position, so the hit's own direction
    // is used instead. The transposed rotation takes the world direction into the character's
    // space, as npcDeathState expects.
    if (damage.source != nullptr && !isReservedActorRef(damage.source)) {
        rotation.transformTransposed(toward, damage.source->position - position);
    } else {
        rotation.transformTransposed(toward, damage.direction);
    }
    // Stored as the walk state so that process goes on requesting it if this request does not take
    // hold at once.
    walkState = npcDeathState(toward);
    requestWalkState();
}

SXform* CNPC::getHandMatrix(SXform* const out, const int32_t hand) {
    *out = getCarryHandTransform(hand);
    return out;
}

void CNPC::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CNPC class version", "CNPC");
    }
    // The base class's properties come before these, and the model name before the motion state,
    // as both act on the same motion object.
    CCharacter::exchangeProperties();
    propertyFloat(&speed, "speed");
    propertyDeformableModel(&motion, "modelName");
    propertyMotionState(&motion, "motion state");
    propertyInt(&postMode, "postMode");
    propertyActorRefMarked(&ourPost, &ourPostMarker, "ourPost");
    propertyInt(&holdPosFlag, "holdPosFlag");
    propertyString(holdPosCond, kNpcTextSize, "holdPosCond");
}
