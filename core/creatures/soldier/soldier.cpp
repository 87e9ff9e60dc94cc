// The soldier's actor type, construction, placing, properties, type tests and small queries.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/anim/motion.h"
#include "core/creatures/soldier/soldierNames.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/random.h"
#include "support/valueChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <strings.h>

// Registers the soldier with the actor registry, builds it with default and random traits, places
// it in a set, exchanges its saved properties and answers questions about its type and motion
// state. The registrar hands out the factory and the address of the loaded version, which the
// property exchange later reads to decide which rows an old block holds. The queries combine the
// model's part status with the current motion state and compare that state with fixed tables of
// inclusive spans. The soldier type steers the patrol cell mask and what a spawn keeps, so it must
// be known before the actor enters the set.
SActorType CSoldier::actorType;
// Starts at the current version, so a load that leaves it untouched reads the newest layout.
int32_t CSoldier::loadedVersion = CSoldier::kVersion;
SAllignment CSoldier::mountAlignments[kMountTypeCount];
bool CSoldier::mountAlignmentsFilled = false;

namespace {

// Must stay below the definition of actorType: statics of one source file are initialised in order
// of definition, and the registrar is handed that object when it is constructed.
const SActorTypeRegistrar registerSoldier(CSoldier::actorType, "CSoldier", CSoldier::create, &CSoldier::loadedVersion,
                                          CSoldier::kVersion, &CEnemy::actorType, sizeof(CSoldier));

// Discarded string rows of old blocks are read into a buffer of this size; a longer one is refused.
constexpr int32_t kDiscardedStringSize = 257;
constexpr float kSoldierHitPoints = 250.0f;
constexpr float kSoldierRadius = 0.9f;
constexpr float kSoldierHeight = 5.5f;
constexpr float kSoldierVictimHeight = 200.0f;
constexpr float kSoldierSmellDistance = 10.0f;
constexpr float kBoxBaseLift = 0.4f;

struct SModelType {
    const char* model;
    int32_t type;
};

// Several models may share a type, as the first four do with 1. A model missing here gets type 0
// from the look-up, so a new model needs a row.
constexpr SModelType kModelTypes[] = {
    {"soldier.dfm", 1},      {"nazi_barrock.dfm", 1},  {"argslave.dfm", 1},     {"argslaveshirt.dfm", 1},
    {"ggg_hazmat.dfm", 2},   {"ggg_elite.dfm", 3},     {"ggg_jetpack.dfm", 6},  {"ggg_officer.dfm", 7},
    {"ss_soldier.dfm", 5},   {"ss_officer.dfm", 8},    {"stalker.dfm", 9},      {"diseased.dfm", 10},
    {"mutatelitev2.dfm", 10},
};

// Both ends belong to the span, so a single state is written with first equal to last, as in {89,
// 89}.
struct SStateSpan {
    int32_t first;
    int32_t last;
};

constexpr SStateSpan kAimingStates[] = {{17, 19},   {21, 23},   {29, 30},   {63, 64},   {66, 83},   {85, 87},
                                        {89, 89},   {103, 103}, {114, 123}, {149, 154}, {166, 169}, {172, 174}};
constexpr SStateSpan kNotOnFeetStates[] = {{213, 228}, {315, 320}};

// N is deduced from the table, so rows can be added without touching a count. With the aiming
// table, state 19 matches {17, 19}, while 20 falls between that span and {21, 23} and gives false.
template <size_t N>
bool inSpans(const SStateSpan (&spans)[N], const int32_t state) {
    return std::any_of(std::begin(spans), std::end(spans),
                       [state](const SStateSpan& s) { return state >= s.first && state <= s.last; });
}

// Persona values and rates weigh distances and divide: never NaN or negative.
void keepNonNegative(float& value) {
    // The comparison is negated on purpose: any comparison with NaN is false, so NaN lands here
    // along with negative numbers. A plain value < 0 would let it through.
    if (!(value >= 0.0f)) {
        value = 0.0f;
    }
}

// An actor row: a marker read from the file stands for no actor.
void exchangeActor(CBraskActor** const actor, const char* const description) {
    // The exchange works on a local copy, so a marker read from the file never reaches the actor's
    // field. When not loading, the field stays as it was.
    CBraskActor* value = *actor;
    propertyActorRef(&value, description);
    if (propertyLoading()) {
        *actor = isReservedActorRef(value) ? nullptr : value;
    }
}

// A float row of an old block.
void legacyFloat(float* const value, const char* const description) {
    propertyFloat(value, description);
    if (propertyLoading()) {
        keepNonNegative(*value);
    }
}

void discardString(const char* const description) {
    char scratch[kDiscardedStringSize] = {};
    propertyString(scratch, kDiscardedStringSize, description);
}

}  // namespace

// The part, bone and run motion arrays have no initialisers in the class, so they must be filled
// here; -1 stands for an index not yet found. The traits rolled here are defaults, and a load of
// an old block can replace them.
CSoldier::CSoldier() {
    std::fill(std::begin(soldierParts), std::end(soldierParts), -1);
    std::fill(std::begin(soldierBones), std::end(soldierBones), -1);
    std::fill(std::begin(runMotions), std::end(runMotions), -1);
    std::snprintf(postModeCond, sizeof(postModeCond), "none");

    hitPoints = kSoldierHitPoints;
    maxHitPoints = kSoldierHitPoints;
    motion.setModelName("soldier.dfm");

    radius = kSoldierRadius;
    height = kSoldierHeight;

    victimHeight = kSoldierVictimHeight;
    smellDist = kSoldierSmellDistance;
    renderSecond = 1;
    voiceLetter = 'a';

    courage = randomFloat(0.5f, 1.0f);
    loyalty = randomFloat(0.5f, 1.0f);
    marksmanship = randomFloat(0.5f, 1.0f);
    evasiveness = randomFloat(0.5f, 1.0f);
    intelligence = randomFloat(0.5f, 1.0f);
    aggression = randomFloat(0.5f, 1.0f);
    valor = randomFloat(0.5f, 1.0f);
    loquaciousness = 1.0f;

    // The negative lower bound is deliberate room for soldiers without grenades, since 0 or below
    // means none. A spawn rolls again, with -2 as its lower bound.
    grenadeCount = randomInt(-3, 5);

    setCarryHandCount(kCarryHandCount);
}

// Nothing of the soldier's own to free; the character frees its hands, cloth and motion.
CSoldier::~CSoldier() = default;

CBraskActor* CSoldier::create() {
    return new (std::nothrow) CSoldier();
}

// ---------------------------------------------------------------------------------------------
// Placing

void CSoldier::enterSet() {
    // The mask goes into the path request and the patrol point collection alike, so both work on
    // the same kind of cell.
    const int32_t mask = soldierType == kTypeJetpack ? kFlyingCellMask : kWalkCellMask;
    pathRequest.setCellMask(mask);
    if (hasPatrolPattern()) {
        collectPatrolPoints(mask);
    }
    CBraskActor::enterSet();
}

// Set-up runs first because the motion request below needs the bound model. Morale is taken from
// the traits as they stand at the end, so courage 0.75 and loyalty 0.5 give 1.25.
void CSoldier::spawn(const CVector& newPosition, const CVector& newAngles) {
    setup();
    hatSevered = 0;
    desiredState = 1;
    motion.setMotionByName("standready", 0.0f);
    // The current motion can be null, in which case the motion controller keeps its own desired
    // state.
    const SMotion* const ready = motion.getCurrentMotion();
    if (ready != nullptr) {
        motion.setDesiredState(ready->state);
    }
    grenadeCount = randomInt(-2, 5);
    // Soldiers of the other types lose their patrol pattern at a spawn.
    if (soldierType != kTypeDiseased) {
        patrolNamePattern[0] = '\0';
    }
    CEnemy::spawn(newPosition, newAngles);
    morale = courage + loyalty;
}

// ---------------------------------------------------------------------------------------------
// Properties

void CSoldier::exchangeProperties() {
    const bool loading = propertyLoading();
    // Anything but a load uses the current version, so the rows limited to older versions are
    // skipped and only the model, motion state, type, outfit and grenade count follow the base
    // class's rows. The order of the rows is part of the file layout and must not change.
    const int32_t v = loading ? loadedVersion : kVersion;
    if (v < 1 || v > kVersion) {
        reportPropertyError("class version", "CSoldier");
    }
    CEnemy::exchangeProperties();

    if (v < 11) {
        legacyFloat(&speed, "speed");
    }
    propertyDeformableModel(&motion, "modelName");
    propertyMotionState(&motion, "motion state");
    if (v < 11) {
        propertyInt(&postMode, "postMode");
        exchangeActor(&ourPost, "ourPost");
        exchangeActor(&vehicle, "vehicle");
        propertyInt(&sideOfCar, "sideOfCar");
        propertyInt(&holdPosFlag, "holdPosFlag");
        propertyString(postModeCond, kEnemyTextSize, "holdPosCond");
    }
    if (v >= 2 && v < 5) {
        legacyFloat(&loquaciousness, "loquaciousness");
        legacyFloat(&evasiveness, "evasiveness");
    }
    if (v >= 3 && v < 5) {
        legacyFloat(&courage, "courage");
        legacyFloat(&loyalty, "loyalty");
        legacyFloat(&marksmanship, "marksmanship");
    }
    if (v >= 3 && v < 10) {
        // Retired rows are still read at their place in the block, though their text is dropped.
        discardString("fleeNamePattern");
    }
    if (v >= 4) {
        propertyInt(&soldierType, nullptr);
    }
    if (v >= 5 && v < 10) {
        discardString("escapeNamePattern");
    }
    if (v >= 6 && v < 10) {
        discardString("evadeNamePattern");
    }
    if (v >= 7 && v < 11) {
        legacyFloat(&intelligence, "intelligence");
        legacyFloat(&aggression, "aggression");
        legacyFloat(&valor, "valor");
    }
    if (v >= 8 && v < 11) {
        propertyInt(&postModeFlag, "postModeFlag");
        // Versions 8 to 10 hold this text twice. The earlier "holdPosCond" row fills the same
        // buffer, and this later one replaces it.
        propertyString(postModeCond, kEnemyTextSize, "postModeCond");
    }
    if (v >= 9 && v < 11) {
        // The largest index and the next point are read into locals and dropped; of these three
        // rows only the current index is kept.
        int32_t largestIndex = -1;
        propertyInt(&largestIndex, "largestPatrolPointIndex");
        propertyInt(&currentPatrolPointIndex, "currentPatrolPointIndex");
        CBraskActor* nextPoint = nullptr;
        propertyActorRef(&nextPoint, "nextPatrolPoint");
    }
    if (v >= 12) {
        propertyInt(&outfit, nullptr);
    }
    if (v >= 13) {
        propertyInt(&grenadeCount, nullptr);
    }

    if (loading) {
        // A stored index outside -1 to kMaxStoredPatrolPoints - 1 is not trusted and becomes -1.
        // The check runs on every load, whatever the version.
        if (currentPatrolPointIndex < -1 || currentPatrolPointIndex >= kMaxStoredPatrolPoints) {
            currentPatrolPointIndex = -1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Soldier types

int32_t CSoldier::soldierTypeOfModel(const char* const modelName) {
    for (const SModelType& row : kModelTypes) {
        if (strcasecmp(modelName, row.model) == 0) {
            return row.type;
        }
    }
    return 0;
}

bool CSoldier::isEliteType(const int32_t type) {
    return isOneOf(type, {3, 5, 7, 8});
}

bool CSoldier::isArmouredType(const int32_t type) {
    return isEliteType(type) || type == 9;
}

// These are the armoured types plus 6.
bool CSoldier::mayResistMount(const int32_t type) {
    return isOneOf(type, {3, 5, 6, 7, 8, 9});
}

// Holds the same five types as isArmouredType but as its own list, so a change to one does not
// carry over to the other.
bool CSoldier::turnsFaster(const int32_t type) {
    return isOneOf(type, {3, 5, 7, 8, 9});
}

// ---------------------------------------------------------------------------------------------
// Small shared routines

bool CSoldier::isAimingMotionState(const int32_t state) {
    return inSpans(kAimingStates, state);
}

bool CSoldier::isDodgeMotionState(const int32_t state) {
    // States 63 and 64 are aiming states as well; 105 to 110 are in no aiming span.
    return state == 63 || state == 64 || (state >= 105 && state <= 110);
}

bool CSoldier::isIdleFidgetMotionState(const int32_t state) {
    return state >= 295 && state <= 311;
}

bool CSoldier::isOnFeet() {
    // Without a motion the state is -1, which lies in no span, so the answer then rests on the
    // other two checks.
    return isOnFeet(currentState());
}

bool CSoldier::isOnFeet(const int32_t state) {
    // This check takes no state, so it can refuse even when the caller passes a different state to
    // ask about.
    if (inClassMotionRange()) {
        return false;
    }
    // One shown shin is enough; only the loss of both takes the soldier off his feet.
    if (!hasPart(kPartLShin) && !hasPart(kPartRShin)) {
        return false;
    }
    return !inSpans(kNotOnFeetStates, state);
}

float CSoldier::diagonalOf(const float x) {
    return x * std::sqrt(2.0f);
}

bool CSoldier::alwaysFalse() {
    return false;
}

void CSoldier::drawDebugLine(const CVector& a, const CVector& b, const uint32_t colour) {
    CMini3D::selectNoTexture();
    SVertexD3DL line[2] = {{a.x, a.y, a.z, 0, colour, 0, 0.5f, 0.5f}, {b.x, b.y, b.z, 0, kWhite, 0, 0.5f, 0.5f}};
    CMini3D::lineList(line, 2);
}

CVector CSoldier::boxBasePoint() const {
    // With x from -1 to 3 and the lowest z at -2, the point has x = 1 and z = -1.6.
    return CVector{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, box.min.z + kBoxBaseLift};
}

CVector CSoldier::localBoxPointToWorld() const {
    CVector world;
    return localToWorld(world, boxBasePoint());
}

int32_t CSoldier::currentState() const {
    // The motion list is tested first, so the current motion is not asked for before a model's
    // motions are there.
    if (motion.getMotionList() == nullptr) {
        return -1;
    }
    const SMotion* const current = motion.getCurrentMotion();
    return current != nullptr ? current->state : -1;
}

bool CSoldier::hasPart(const int32_t slot) const {
    // The range test comes first and guards the array access, so a slot of -1 or kPartCount gives
    // false without reading outside soldierParts.
    return slot >= 0 && slot < kPartCount && motion.getPartStatus(soldierParts[slot]);
}

void CSoldier::startBoneDissolve(const int32_t bone, const int32_t part) {
    // The entries form a ring: the reference is taken before the position moves on, and after 19
    // it returns to 0. The twenty-first start therefore reuses the first entry.
    SBoneDissolve& entry = boneDissolves[boneDissolveNext];
    boneDissolveNext = (boneDissolveNext + 1) % kBoneDissolveCount;
    if (entry.timeLeft > 0.0f && part >= 0) {
        motion.setPartStatus(entry.part, 0);
        entry = SBoneDissolve{};
    }
    entry.bone = bone;
    entry.part = part;
    entry.timeLeft = kBoneDissolveTime;
}
