// The mech: its four weapons, their sounds, the upper body's pose and the player's mech.
#include "core/creatures/mech.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Builds the mech from static tables and runs its frame. Set-up turns the class's bone indices
// into the model's and fills four weapon records, whose bones the frame then poses. A frame goes
// from sounds and timers through thinking and movement to the final pose of the torso and guns.
// The pose is built twice: the first gives the thinking current bones, and the second, after the
// move, is what remains, so the upper body has to be laid over both. Whether the mech is driven
// changes its animation speed, its torso handling and whom it counts as an enemy.
SActorType CMech::actorType;
// Starts at the current version; exchangeProperties consults it while loading, to know which
// fields the data holds.
int32_t CMech::loadedVersion = CMech::kVersion;

namespace {

// Registers the class as the program starts, through its constructor. It stands below the two
// statics it refers to because variables in one file are initialised in the order they are
// written.
const SActorTypeRegistrar registerMech(CMech::actorType, "CMech", newActorOfClass<CMech>, &CMech::loadedVersion,
                                       CMech::kVersion, &CEnemy::actorType, sizeof(CMech));

using M = CMech;

// In the order of the bone enum, since classBone is read with those constants. The assertion below
// checks the number of names but not their order.
constexpr const char* kBones[] = {
    "Bip02 Pelvis",     "Bip02 Spine",      "Bip02 Spine1",     "Bip02 Neck",      "Bip02 Head",
    "Bip02 L Clavicle", "Bip02 L UpperArm", "Bip02 L Forearm",  "Bip02 L Hand",    "Bip02 L Finger0",
    "Bip02 R Clavicle", "Bip02 R UpperArm", "Bip02 R Forearm",  "Bip02 R Hand",    "Bip02 R Finger0",
    "Bip01 light",      "Bip01 hatch",      "Bip01 grenade",    "Bip02 L Thigh",   "Bip02 L Calf",
    "Bip02 L HorseLink", "Bip02 L Foot",    "Bip02 L Toe0",     "Bip02 R Thigh",   "Bip02 R Calf",
    "Bip02 R HorseLink", "Bip02 R Foot",    "Bip02 R Toe0"};
static_assert(std::size(kBones) == M::kBoneCount);

// In the order of the part enum; as with the bones, two swapped names would still compile.
constexpr const char* kParts[] = {
    "light",  "granade", "hatch",  "rforearm", "lforearm", "larm",        "rarm",        "rshoulder",
    "lshoulder", "torso1", "torso2", "torso3", "waist",    "rthigh",      "lthigh",      "rshin1",
    "rshin2", "lshin1",  "lshin2", "head",     "rknee",    "lknee",       "rankle",      "lankle",
    "ranklegaurd", "lanklegaurd", "rfoot", "lfoot", "tankcanister1", "tankcanister2"};
static_assert(std::size(kParts) == M::kPartCount);

constexpr STargetPointRow kTargetPoints[] = {
    {M::kPartRFoot, M::kBoneRFoot},         {M::kPartLFoot, M::kBoneLFoot},
    {M::kPartRThigh, M::kBoneRThigh},       {M::kPartLThigh, M::kBoneLThigh},
    {M::kPartRShoulder, M::kBoneRClavicle}, {M::kPartLShoulder, M::kBoneLClavicle},
    {M::kPartTorso1, M::kBoneSpine},        {M::kPartHead, M::kBoneHead},
};

// One row for each part, with -1 for a part that hangs on nothing. The chain from the right
// forearm runs over the right arm and right shoulder to torso1, where it ends.
constexpr SPartParentRow kPartParents[] = {
    {M::kPartHead, M::kPartTorso2},          {M::kPartHatch, M::kPartTorso2},
    {M::kPartTorso2, -1},                    {M::kPartTorso3, -1},
    {M::kPartTorso1, -1},                    {M::kPartWaist, -1},
    {M::kPartLight, M::kPartTorso1},         {M::kPartRShoulder, M::kPartTorso1},
    {M::kPartGranade, M::kPartTorso3},       {M::kPartLShoulder, M::kPartTorso3},
    {M::kPartRArm, M::kPartRShoulder},       {M::kPartLArm, M::kPartLShoulder},
    {M::kPartRForearm, M::kPartRArm},        {M::kPartLForearm, M::kPartLArm},
    {M::kPartRThigh, M::kPartWaist},         {M::kPartLThigh, M::kPartWaist},
    {M::kPartRKnee, M::kPartRThigh},         {M::kPartRShin1, M::kPartRThigh},
    {M::kPartRShin2, M::kPartRThigh},        {M::kPartLKnee, M::kPartLThigh},
    {M::kPartLShin1, M::kPartLThigh},        {M::kPartLShin2, M::kPartLThigh},
    {M::kPartRAnkleGuard, M::kPartRFoot},    {M::kPartLAnkleGuard, M::kPartLFoot},
    {M::kPartRAnkle, M::kPartRShin2},        {M::kPartRFoot, M::kPartRShin2},
    {M::kPartLAnkle, M::kPartLShin1},        {M::kPartLFoot, M::kPartLShin1},
    {M::kPartTankCanister1, M::kPartTorso1}, {M::kPartTankCanister2, M::kPartTorso3},
};
static_assert(std::size(kPartParents) == M::kPartCount);

// The slot that holds the member pointer depends on the kind of value: floats come first, then
// integers, strings and actor references, hence the runs of nullptr. Dropped strings have no
// member to go to.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 2, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, M::kVersion},
    {"motion state", kLegacyMotionState, 1, M::kVersion},
    {"ourPost", kLegacyActorRef, 1, 2, nullptr, nullptr, nullptr, &CEnemy::ourPost},
    {"holdPosFlag", kLegacyInt, 1, 2, nullptr, &CEnemy::holdPosFlag},
    {"holdPosCond", kLegacyString, 1, 2, nullptr, nullptr, &CEnemy::holdPosCond},
    {"fleeNamePattern", kLegacyDroppedString, 1, 1},
    {"escapeNamePattern", kLegacyDroppedString, 1, 1},
    {"evadeNamePattern", kLegacyDroppedString, 1, 1},
    {"courage", kLegacyFloat, 1, 2, &CEnemy::courage},
    {"loyalty", kLegacyFloat, 1, 2, &CEnemy::loyalty},
    {"marksmanship", kLegacyFloat, 1, 2, &CEnemy::marksmanship},
    {"loquaciousness", kLegacyFloat, 1, 2, &CEnemy::loquaciousness},
    {"evasiveness", kLegacyFloat, 1, 2, &CEnemy::evasiveness},
    {"intelligence", kLegacyFloat, 1, 2, &CEnemy::intelligence},
    {"aggression", kLegacyFloat, 1, 2, &CEnemy::aggression},
    {"valor", kLegacyFloat, 1, 2, &CEnemy::valor},
};

// Answered by dispositionToward itself; kept for the frame's table of the class.
constexpr SDispositionRow kDispositions[] = {
    {"CBatCreature", -50, -50}, {"CBeliar", 0, 0},     {"CButcheress", 100, 100}, {"CDaemite", -60, -60},
    {"CDaemWar", -70, -70},     {"CGemini", 100, 100}, {"CHedrox", -70, -70},     {"CHeinrich", 100, 100},
    {"CMainCharacter", -90, -90}, {"CMaraisreq", 0, 0}, {"CMech", 100, 100},      {"CMentor", 100, 100},
    {"CMutate", -90, -90},      {"CQueen", 0, 0},      {"CSoldier", 100, 100},    {"CStalker", 100, 100},
    {"CVampire", -70, -70},
};

constexpr float kLegTurnRate = kPi / 4.0f;
constexpr float kTorsoTurnRate = kPi / 2.0f;
// Applied to the time step of the animation, so a driven mech steps 1.3 times as fast.
constexpr float kDrivenAnimation = 1.3f;
constexpr float kShoulderRadius = 1.5f;

// Default table of the four weapons.
struct SWeaponDefaults {
    float fireRate;
    float reloadTime;
    int32_t rounds;
    int32_t magazine;
    float minDamage;
    float maxDamage;
    int32_t damageCode;
    int32_t damageType;
    float dismemberChance;
    // An index into the class's bone table; setupClass translates it into the model's bone.
    int32_t bone;
    CVector soundPoint;
    float yawA;
    float yawB;
    float pitchA;
    float pitchB;
};
// Row order is weapon kind, as setupClass stores the row number in the record. Angles are in
// radians: the first row's yaw runs from 0.3491 to -2.7925, or 20 to -160 degrees, and the second
// mirrors it with 160 to -20.
const SWeaponDefaults kWeaponDefaults[M::kWeaponCount] = {
    {15.0f, 5.0f, 200, 500, 40.0f, 50.0f, 11, 101, 0.7f, M::kBoneLForearm, {0.0244f, -0.0627f, 5.1049f}, 0.3491f,
     -2.7925f, 1.4835f, -1.2217f},
    {0.175f, 4.0f, 1, 1, 100.0f, 200.0f, 10, 111, 1.0f, M::kBoneRForearm, {-0.0317f, 0.1260f, 2.0598f}, 2.7925f,
     -0.3491f, 0.7854f, -1.2217f},
    {0.5f, 5.0f, 3, 3, 50.0f, 80.0f, 0, 111, 1.0f, M::kBoneGrenade, {0.0950f, -0.0697f, 1.8021f}, 0.0873f, -0.0873f,
     0.7854f, -0.7854f},
    {1.0f, 5.0f, 9999, 9999, 50.0f, 80.0f, 7, 108, 0.0f, M::kBoneLight, {0.7517f, 1.1834f, 0.7133f}, 1.6581f,
     -1.5708f, 0.7854f, -0.7854f},
};

}  // namespace

// Every table goes in together with its std::size, so a row added to one is counted without a
// change here.
const SCreatureClass CMech::kClass = {
    &CMech::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    M::kBoneHead,
    M::kPartHead,
    64,
    {{M::kStateDyingA, M::kStateDyingFall}, {}},
    {{M::kStateDeadA, M::kStateDeadB}, {}},
    kTargetPoints,
    static_cast<int32_t>(std::size(kTargetPoints)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kLegTurnRate,
    "stand",
    false,
};

// ---------------------------------------------------------------------------------------------
// The weapon record

SMechWeapon::SMechWeapon() {
    soundPoint.count = 0;
    for (SVertBone& influence : soundPoint.influences) {
        // Marks a weapon that has no bone yet; the posing code skips negative bones, so an
        // unfilled record is harmless there.
        influence.bone = -1;
        influence.weight = 0.0f;
        influence.position = CVector{0.0f, 0.0f, 0.0f};
    }
    soundPoint.normal = CVector{0.0f, 0.0f, 0.0f};
    soundPoint.u = 0.0f;
    soundPoint.v = 0.0f;
    soundPoint.vectors[0] = CVector{0.0f, 0.0f, 0.0f};
    soundPoint.vectors[1] = CVector{0.0f, 0.0f, 0.0f};
}

// Copies member by member, so a field added to the record has to be added here too, or setupClass
// would lose it when it stores its finished weapon.
SMechWeapon& SMechWeapon::operator=(const SMechWeapon& other) {
    if (this == &other) {
        return *this;
    }
    kind = other.kind;
    fireRate = other.fireRate;
    refireTimer = other.refireTimer;
    reloadTimer = other.reloadTimer;
    reloadTime = other.reloadTime;
    rounds = other.rounds;
    magazine = other.magazine;
    minDamage = other.minDamage;
    maxDamage = other.maxDamage;
    damageCode = other.damageCode;
    damageType = other.damageType;
    dismemberChance = other.dismemberChance;
    soundPoint.count = other.soundPoint.count;
    // Copies all the slots and not just the first count of them, so the unused ones keep their -1
    // marks.
    for (int32_t i = 0; i < kMaxInfluences; ++i) {
        soundPoint.influences[i].bone = other.soundPoint.influences[i].bone;
        soundPoint.influences[i].weight = other.soundPoint.influences[i].weight;
        soundPoint.influences[i].position = other.soundPoint.influences[i].position;
    }
    soundPoint.normal = other.soundPoint.normal;
    soundPoint.u = other.soundPoint.u;
    soundPoint.v = other.soundPoint.v;
    soundPoint.vectors[0] = other.soundPoint.vectors[0];
    soundPoint.vectors[1] = other.soundPoint.vectors[1];
    yawLimitA = other.yawLimitA;
    yawLimitB = other.yawLimitB;
    pitchLimitA = other.pitchLimitA;
    pitchLimitB = other.pitchLimitB;
    currentRotation = other.currentRotation;
    targetRotation = other.targetRotation;
    restRotation = other.restRotation;
    turnRate = other.turnRate;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Construction and set-up

CMech::CMech() : CCreatureFrame(kClass) {
    motion.setModelName("mech.dfm");
    hitPoints = kHitPoints;
    maxHitPoints = kHitPoints;
    activeRadius = 250.0f;
    victimHeight = 100.0f;
    smellDist = 10.0f;
    postModeFlag = 0;
    // Holds until setupClass replaces it with 5.
    radius = 6.0f;
    footHalfWidth = 1.6f;
    loquaciousness = randomFloat(0.2f, 0.5f);
    // Each trait gets its own draw, from 0.5 to 1, whereas the talkativeness above stays at 0.5 or
    // below.
    for (float* const value : {&evasiveness, &courage, &loyalty, &marksmanship, &intelligence, &aggression, &valor}) {
        *value = randomFloat(0.5f, 1.0f);
    }
    attackSerial = newDamageSerial();
}

void CMech::setup() {
    CCreatureFrame::setup();
}

// Needs classBone filled in beforehand, because the head-look bone and the weapon bones are taken
// from it.
void CMech::setupClass() {
    // The mech looks with its spine, not with its head bone.
    lookAtHeadBone = classBone[kBoneSpine];
    height = 18.0f;
    radius = 5.0f;
    victimInfo.sightState = 0;
    // The constructor leaves the flag at 0, so having a post is what switches it on here.
    if (ourPost != nullptr) {
        postModeFlag = 1;
    }
    guardDistance = 400.0f;
    for (int32_t w = 0; w < kWeaponCount; ++w) {
        const SWeaponDefaults& d = kWeaponDefaults[w];
        // A new record for each weapon, so timers and rotations start from their initial values
        // and nothing carries over from the row before.
        SMechWeapon weapon;
        weapon.kind = w;
        weapon.fireRate = d.fireRate;
        weapon.reloadTime = d.reloadTime;
        weapon.rounds = d.rounds;
        weapon.magazine = d.magazine;
        weapon.minDamage = d.minDamage;
        weapon.maxDamage = d.maxDamage;
        weapon.damageCode = d.damageCode;
        weapon.damageType = d.damageType;
        weapon.dismemberChance = d.dismemberChance;
        // One bone at full weight makes the point ride rigidly on it. That same entry tells
        // process and poseUpperBody which bone to turn for the weapon.
        weapon.soundPoint.count = 1;
        weapon.soundPoint.influences[0].bone = classBone[d.bone];
        weapon.soundPoint.influences[0].weight = 1.0f;
        weapon.soundPoint.influences[0].position = d.soundPoint;
        weapon.yawLimitA = d.yawA;
        weapon.yawLimitB = d.yawB;
        weapon.pitchLimitA = d.pitchA;
        weapon.pitchLimitB = d.pitchB;
        weapon.turnRate = kPi / 4.0f;
        // The weapons before kCattleProd are the ones that turn on their bones, and the timer and
        // pose loops stop at the same bound, so a new aimed weapon must be placed ahead of it.
        if (w < kCattleProd) {
            weapon.restRotation = quatRotationX(kHalfPi);
        }
        weapons[w] = weapon;
    }
    bloodType = 4;
    launchVelocity = CVector{0.0f, 0.0f, 0.0f};
}

void CMech::spawn(const CVector& newPosition, const CVector& newAngles) {
    // Set-up comes first, so the bones and weapons exist before a motion starts and the base class
    // places the mech.
    setup();
    desiredState = kStateStand;
    motion.setMotion(0, 0.0f);
    const SMotion* const stand = motion.getCurrentMotion();
    if (stand != nullptr) {
        // Takes the state from the motion actually started, so that the two agree; with no motion
        // loaded there is nothing to ask for.
        motion.setDesiredState(stand->state);
    }
    CEnemy::spawn(newPosition, newAngles);
    aiInControl = 1;
}

void CMech::enterSet() {
    CCreatureFrame::enterSet();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool CMech::isPlayersMech() const {
    // The player's mech is the one that stands in the first hero slot itself.
    return gHeroes[0] == this;
}

bool CMech::hitTest(CCollisionInfo& query) {
    if (!CCharacter::hitTest(query)) {
        return false;
    }
    // Set after the base test has filled in the query, so a hit on the mech reports metal whatever
    // was there before.
    query.hitGroundType = GROUND_METAL;
    return true;
}

int32_t CMech::playSound(const char* const sound) {
    // The player's own mech goes to the sound system directly and bypasses the base class's
    // handling.
    if (isPlayersMech()) {
        return gSound.play(this, sound);
    }
    return CBraskActor::playSound(sound);
}

// Aims at the torso while the mech is alive and otherwise falls back on the base class's centre.
// The cast is needed because deathState is not a const method, although nothing is changed here.
CVector& CMech::getCenter(CVector& out) const {
    CMech& self = const_cast<CMech&>(*this);
    const int32_t bone = classBone[kBoneSpine1];
    // Each test guards the bone matrix read below: a missing bone or a missing model has no matrix
    // to give.
    if (self.deathState() != 0 || bone < 0 || !hasModel() || self.motion.getModelPtr() == nullptr) {
        return CCharacter::getCenter(out);
    }
    CVector local;
    // A point 6 units along the bone's y axis, brought first into the mech's own frame and then
    // into the world.
    transformPoint(local, CVector{0.0f, 6.0f, 0.0f}, *self.motion.getBoneMatrix(bone));
    return localToWorld(out, local);
}

int32_t CMech::getTargetPoints(CVector* const points) {
    return CCreatureFrame::getTargetPoints(points);
}

int32_t CMech::deathState() {
    return CCreatureFrame::deathState();
}

int32_t CMech::dispositionToward(CBraskActor* const actor) {
    // While driven it takes its driver's side: friendly to the main character, hostile to
    // everything else and twice as hostile to other mechs. The table is not consulted then.
    if (isDriven()) {
        if (actorIsA(actor, "CMainCharacter")) {
            return 100;
        }
        return actorIsA(actor, "CMech") ? -200 : -100;
    }
    for (const SDispositionRow& row : kDispositions) {
        // The first row that fits wins, so the order of the table counts if an actor can match
        // more than one.
        if (!actorIsA(actor, row.className)) {
            continue;
        }
        // Rows are told apart by their name pointer: index 10 is CMech and index 14, below, is
        // CSoldier. A row inserted above either would shift these numbers.
        if (row.className == kDispositions[10].className) {
            const CMech* const other = castActor<CMech>(actor);
            // One undriven mech gives another 100, but a driven one gets -100.
            return other != nullptr && other->isDriven() ? -100 : 100;
        }
        if (row.className == kDispositions[14].className) {
            // Soldiers are friends at 100 until somebody controls the mech; then they score -60.
            return whoIsControllingMe != nullptr ? -60 : 100;
        }
        return row.score;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Timers and motion events

void CMech::updateTimers(const float dt) {
    for (int32_t w = 0; w < kCattleProd; ++w) {
        // Stops at zero, so a timer of 0.1 after a step of 0.3 reads 0 and not -0.2, and a plain
        // test against zero tells that it has run out.
        weapons[w].refireTimer = std::max(weapons[w].refireTimer - dt, 0.0f);
        weapons[w].reloadTimer = std::max(weapons[w].reloadTimer - dt, 0.0f);
    }
    sparkTimer = std::max(sparkTimer - dt, 0.0f);
    CCreatureFrame::updateTimers(dt);
}

void CMech::advanceMotion(const float dt) {
    CCreatureFrame::advanceMotion(dt);
}

bool CMech::handleMotionEvent(const int32_t event) {
    switch (event) {
        case kMotionEventFirst:
            // A coin toss picks the side to try first. The other is tried when the first reports
            // that it did nothing, so the event is not wasted while one side can still blow out.
            if (randomInt(0, 1) == 0) {
                if (!blowOutRightSide()) {
                    blowOutLeftSide();
                }
            } else if (!blowOutLeftSide()) {
                blowOutRightSide();
            }
            return true;
        case kMotionEventFirst + 1:
            // Here the left side has precedence, with no toss.
            if (!blowOutLeftSide()) {
                blowOutRightSide();
            }
            return true;
        case kMotionEventFirst + 2:
            blowOutHull();
            return true;
        case kMotionEventFirst + 3:
        case kMotionEventFirst + 4:
            // Ends the previous leg sound first, so quick steps do not pile up and the stored
            // handle refers to the one now playing.
            gSound.stop(sounds[kSoundLeg]);
            sounds[kSoundLeg] = playSound("mech-leg-?.wav");
            return true;
        case kMotionEventFirst + 5:
        case kMotionEventFirst + 6:
            gSound.stop(sounds[kSoundFootfall]);
            sounds[kSoundFootfall] = playSound("mech-foot-??.wav");
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

void CMech::exchangeProperties() {
    CCreatureFrame::exchangeProperties();
    // Loading goes by the version of the data being read, saving by the current one.
    const int32_t version = propertyLoading() ? loadedVersion : kVersion;
    // Older data has no such field, and reading one would take a value that belongs to something
    // else; mechMode then keeps what it had.
    if (version >= 4) {
        propertyInt(&mechMode, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Sounds

void CMech::keepPlaying(const int32_t handle, const char* const sound) {
    // The argument is a slot in sounds, not a sound handle. Called every frame, this starts the
    // sound again whenever it has run out, which makes a loop of it.
    if (!gSound.isPlaying(sounds[handle])) {
        sounds[handle] = playSound(sound);
    }
}

// A call while the sound still plays does nothing; a call after it has ended plays it again.
void CMech::playOnce(const int32_t handle, const char* const sound) {
    if (!gSound.isPlaying(sounds[handle])) {
        sounds[handle] = playSound(sound);
    }
}

void CMech::stopSound(const int32_t handle) {
    // Zero means the slot is empty. Clearing it after the stop lets this be called every frame
    // without stopping anything twice.
    if (sounds[handle] != 0) {
        gSound.stop(sounds[handle]);
        sounds[handle] = 0;
    }
}

void CMech::stopAllSounds() {
    for (int32_t i = 0; i < kSoundCount; ++i) {
        stopSound(i);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void CMech::poseUpperBody() {
    // Has to follow updatePose, which writes the bones anew from the motion. The torso's rotation
    // is absolute, so the sway of the legs does not add to its yaw.
    if (classBone[kBoneSpine1] >= 0) {
        motion.setBoneAbsoluteRotation(classBone[kBoneSpine1], quatRotationY(torsoYaw));
    }
    for (int32_t w = 0; w < kCattleProd; ++w) {
        const int32_t bone = weapons[w].soundPoint.influences[0].bone;
        if (bone >= 0) {
            motion.setBoneRotation(bone, weapons[w].currentRotation);
        }
    }
    if (classBone[kBoneLHand] >= 0) {
        // Spins the left hand about its own long axis by the chaingun's current angle.
        motion.setBoneRotation(classBone[kBoneLHand], quatRotationZ(chaingunAngle));
    }
}

void CMech::process(const float dt) {
    // The stale mark means the ground was never measured. This comes before the return for wrecks,
    // so they get a height as well.
    if (groundHeight == kStaleGroundHeight) {
        groundHeight = testWorldCollision();
    }
    if (deathState() == 2 && poolMe != 0) {
        return;
    }
    const int32_t deathNow = deathState();
    if (deathNow == 0) {
        if (!gSound.isPlaying(sounds[kSoundEngine])) {
            sounds[kSoundEngine] = playSoundFollow("mech-engine-loop.wav");
        }
    } else if (deathNow == 1) {
        gSound.stop(voiceHandle);
        for (int32_t i = 0; i < kSoundCount; ++i) {
            // The dying sound is left out because this loop runs on every dying frame and would
            // cut it off each time.
            if (i != kSoundEngineOff) {
                stopSound(i);
            }
        }
        if (!gSound.isPlaying(sounds[kSoundEngineOff])) {
            // Once the death blast is done, the engine-off sound is not started again.
            if (deathBlastDone == 0) {
                sounds[kSoundEngineOff] = playSound("mech-engine-off.wav");
            }
        }
    }
    // Stands after the engine sounds, so those are kept up even on frames that end here.
    if (CCharacter::updateTimers(dt) == 0) {
        return;
    }
    // The thinking is given the state from before the motion advanced, so a motion that ends now
    // still gets its final frame of work.
    const int32_t stateBefore = currentState();
    advanceMotion(dt * speed * (isDriven() ? kDrivenAnimation : 1.0f));
    turnRate = dt * kLegTurnRate;
    wreckCheck(dt);
    updateTimers(dt);

    motion.updatePose();
    if (classBone[kBoneSpine1] >= 0) {
        motion.setBoneAbsoluteRotation(classBone[kBoneSpine1], quatRotationY(torsoYaw));
    }
    for (int32_t w = 0; w < kCattleProd; ++w) {
        const int32_t bone = weapons[w].soundPoint.influences[0].bone;
        if (bone >= 0) {
            // The order matters: the rotation the animation gives is read as the weapon's target
            // before the bone is overwritten with where the weapon points now. Swapped, the target
            // would equal the current rotation and the gun would not move.
            weapons[w].targetRotation = motion.getBoneRotation(bone);
            motion.setBoneRotation(bone, weapons[w].currentRotation);
        }
    }
    if (classBone[kBoneLHand] >= 0) {
        motion.setBoneRotation(classBone[kBoneLHand], quatRotationZ(chaingunAngle));
    }

    if (deathState() == 0) {
        chaingunSpinUpkeep(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr && (!isLiveActor(victim) || victim->deathState() == 2)) {
        victimInfo.victim = nullptr;
    }

    // Zero gives the mech to its AI. One takes the AI out of control but still runs the same state
    // work, on controls that come from elsewhere. Other results are scripted walks.
    switch (updateFollow(dt)) {
        case 0:
            aiInControl = 1;
            thinkInState(stateBefore, dt);
            break;
        case 1:
            aiInControl = 0;
            thinkInState(stateBefore, dt);
            break;
        default:
            // The walk state is passed for running too, so a scripted run is walked.
            followScriptWalk(kStateWalk, kStateWalk, kStateStand);
            break;
    }
    // A driven mech's torso target is not overwritten by the AI's choice.
    if (!isDriven()) {
        updateTorsoTarget();
    }

    updateLookAt(dt, headLookOff != 0 ? kStopLooking : nullptr);
    applyGravity(dt);
    CVector move = velocity * dt + moveDelta + motion.motionDelta;
    groundHeight = testWorldCollision();
    moveWithCollision(&move);
    applyPendingTurn();
    // Rebuilds the pose after the move and turn, which wipes the torso and weapon rotations set
    // earlier; poseUpperBody below puts them back.
    motion.updatePose();

    weaponUpkeep(dt);

    // The upper body turns at most 90 degrees a second toward its target.
    const float turn = clampAngle(torsoTargetYaw - torsoYaw, dt * kTorsoTurnRate);
    // For a driven mech the sound follows the turn control, even if the torso has no way left to
    // go; otherwise it follows the step actually taken.
    const bool turning = isDriven() ? controls.turn != 0.0f : turn != 0.0f;
    if (turning && deathState() == 0) {
        keepPlaying(kSoundTorso, "mech-rotate-torso.wav");
    } else {
        stopSound(kSoundTorso);
    }
    // A NaN taken in once would stay, because every later step is worked out from torsoYaw itself.
    if (std::isfinite(turn)) {
        // With a target 1 radian away and a frame of 0.02 seconds the step is about 0.031, and the
        // yaw is wrapped so that it does not grow with repeated turns.
        torsoYaw = wrapAngle(torsoYaw + turn);
    }
    poseUpperBody();
    applyPoseLayers(dt);

    // Runs after the final pose, so the bone matrix is the one this frame ends with. A shoulder
    // that is no longer there needs no room, and a missing bone has no matrix.
    if (hasPart(kPartLShoulder) && classBone[kBoneLUpperArm] >= 0) {
        CVector point;
        transformPoint(point, CVector{0.0f, 0.5f, 0.0f}, *motion.getBoneMatrix(classBone[kBoneLUpperArm]));
        keepReachClear(&point, kShoulderRadius);
    }
    if (hasPart(kPartRShoulder) && classBone[kBoneRUpperArm] >= 0) {
        CVector point;
        transformPoint(point, CVector{0.0f, 0.5f, 0.0f}, *motion.getBoneMatrix(classBone[kBoneRUpperArm]));
        keepReachClear(&point, kShoulderRadius);
    }
    // This frame's shifts have gone into the move, so they are cleared to keep them from counting
    // again in the next.
    motion.motionDelta.zero();
    moveDelta.zero();
}
