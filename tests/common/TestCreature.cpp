// A small creature class on the creature frame whose steps record the order they run in.
#include "TestCreature.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "support/angles.h"

#include <iterator>

SActorType TestCreature::actorType;
int32_t TestCreature::loadedVersion = TestCreature::kVersion;

namespace {

const SActorTypeRegistrar registerTestCreature(TestCreature::actorType, "TestCreature", newActorOfClass<TestCreature>,
                                               &TestCreature::loadedVersion, TestCreature::kVersion, &CEnemy::actorType,
                                               sizeof(TestCreature));

// The order must match the kBone and kPart enums, which index these tables: kPartArm is 2 and
// names "larm".
const char* const kBones[] = {"Bip01 Head", "Bip01 Spine", "Bip01 L Hand"};
const char* const kParts[] = {"head1", "torso", "larm", "lhand"};

// More rows than the limit of 20, over every part.
constexpr STargetPointRow kTargets[] = {
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
    {TestCreature::kPartArm, TestCreature::kBoneHand},    {TestCreature::kPartHand, TestCreature::kBoneHand},
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
    {TestCreature::kPartArm, TestCreature::kBoneHand},    {TestCreature::kPartHand, TestCreature::kBoneHand},
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
    {TestCreature::kPartArm, TestCreature::kBoneHand},    {TestCreature::kPartHand, TestCreature::kBoneHand},
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
    {TestCreature::kPartArm, TestCreature::kBoneHand},    {TestCreature::kPartHand, TestCreature::kBoneHand},
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
    {TestCreature::kPartArm, TestCreature::kBoneHand},    {TestCreature::kPartHand, TestCreature::kBoneHand},
    {TestCreature::kPartHead, TestCreature::kBoneHead},   {TestCreature::kPartTorso, TestCreature::kBoneSpine},
};

constexpr SDispositionRow kDispositions[] = {
    {"TestCreature", 100, -50},
    {"CMainCharacter", -90, -90},
    {"CCharacter", -10, -30},
};

constexpr SPartParentRow kPartParents[] = {{TestCreature::kPartHand, TestCreature::kPartArm}};

// The field pointer sits in a slot of its own per kind: float fifth, int sixth, string seventh,
// with nullptr filling the slots before it. The dropped kinds name no field. Rows that use
// kVersion follow the constant when it is raised; those with a literal 1 or 2 stay as they are.
const SLegacyKey kLegacyKeys[] = {
    {"speed", kLegacyFloat, 1, 2, &CEnemy::speed},
    {"modelName", kLegacyModel, 1, TestCreature::kVersion},
    {"motion state", kLegacyMotionState, 1, TestCreature::kVersion},
    {"fleeNamePattern", kLegacyDroppedString, 1, 1},
    {"courage", kLegacyFloat, 1, 2, &CEnemy::courage},
    {"postModeCond", kLegacyString, 1, 2, nullptr, nullptr, &CEnemy::postModeCond},
    {"nextPatrolPoint", kLegacyDroppedActorRef, 1, 2},
    {"largestPatrolPointIndex", kLegacyDroppedInt, 2, 2},
    {"currentPatrolPointIndex", kLegacyInt, 2, 2, nullptr, &CEnemy::currentPatrolPointIndex},
};

}  // namespace

// Filled by position, so the entries must keep the order of SCreatureClass. The counts come from
// std::size, so a row added to a table is counted without a second edit.
const SCreatureClass TestCreature::kClass = {
    &TestCreature::actorType,
    kBones,
    static_cast<int32_t>(std::size(kBones)),
    kParts,
    static_cast<int32_t>(std::size(kParts)),
    kBoneHead,
    kPartHead,
    0x48,
    {{10, 12}, {}},
    {{13, 14}, {}},
    kTargets,
    static_cast<int32_t>(std::size(kTargets)),
    kDispositions,
    static_cast<int32_t>(std::size(kDispositions)),
    kPartParents,
    static_cast<int32_t>(std::size(kPartParents)),
    kLegacyKeys,
    static_cast<int32_t>(std::size(kLegacyKeys)),
    kPi,
    "stand",
    true,
};

TestCreature::TestCreature() : CCreatureFrame(kClass) {
    motion.setModelName("testcreature.dfm");
    radius = 1.5f;
}

void TestCreature::updateTimers(const float dt) {
    // Noted before the base call, so "timers" stands ahead of any step that call might record.
    steps.emplace_back("timers");
    CCreatureFrame::updateTimers(dt);
}

// Replaces the base step without calling it: health changes here when a test asks for a death, and
// dt plays no part.
void TestCreature::updateHealth(float) {
    steps.emplace_back("health");
    if (dieNextFrame) {
        // Cleared before die runs, so one request gives one death and the next frame does not
        // repeat it.
        dieNextFrame = false;
        SDamageInfo blow;
        blow.hitPoint = position;
        die(blow);
    }
}

void TestCreature::think(float) {
    steps.emplace_back("think");
    // Both lists grow by one per call, so the same index in each belongs to the same think. The
    // victims are raw pointers, fit for comparing but not for use once the actor is gone.
    thinkInControl.push_back(aiInControl);
    thinkVictims.push_back(victimInfo.victim);
    // Added to the pending move, not put in its place: (0, 0, 1) pending and a thinkMove of (1, 0,
    // 0) give (1, 0, 1).
    moveDelta = moveDelta + thinkMove;
}

bool TestCreature::handleMotionEvent(const int32_t event) {
    // False tells the caller that the class did not take the event; such events are not recorded.
    if (event != kOwnEvent) {
        return false;
    }
    ownEvents.push_back(event);
    return true;
}

void TestCreature::die(SDamageInfo&) {
    // Counts calls and has no guard for a creature already dead, so a second death in a test shows
    // as 2.
    ++deaths;
    hitPoints = 0.0f;
    // State 10 is the first of the dying states. It must be set before the request, which takes no
    // argument.
    desiredState = 10;
    requestDesiredState();
}

// Names come from the same tables as kClass, so rig and class agree on their order. The caller's
// motions go first and the locked ones for states 10 to 14 are appended, so a motion passed for
// one of these states does not replace the locked row.
creaturerig::SCreatureRigDesc testCreatureRig(const std::vector<creaturerig::SStateMotion>& motions) {
    creaturerig::SCreatureRigDesc rig;
    rig.bones.assign(std::begin(kBones), std::end(kBones));
    rig.parts.assign(std::begin(kParts), std::end(kParts));
    rig.stateCount = TestCreature::kStateCount;
    rig.motions = motions;
    for (int32_t state = 10; state <= 14; ++state) {
        creaturerig::SStateMotion locked;
        locked.state = state;
        locked.locked = true;
        // Dying states lead to a dead one and dead states to themselves: 11 ends in 13, 14 stays
        // in 14.
        locked.endState = state <= 12 ? 13 : state;
        rig.motions.push_back(locked);
    }
    return rig;
}
