// Characters' hands: their table, picking things up, placements, blends and letting go.
#include "MathsExpect.h"
#include "tests/core/anim/RigFixture.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/characters/character.h"
#include "core/characters/gun.h"
#include "core/world/portal.h"
#include "tools/level/levelwriter.h"
#include "support/angles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

const SActorType propType = unregisteredTypeRecord("TestProp", &CBraskActor::actorType);
const SActorType gunType = unregisteredTypeRecord("TestGun", &CGun::actorType);

// What a carried actor is told, kept for the checks.
struct SCarryLog {
    // This is what the test actors answer from getCarrier(), so a test can write it directly to
    // make an actor claim another carrier.
    CBraskActor* carriedBy = nullptr;
    int32_t pickups = 0;
    int32_t drops = 0;
    bool thrown = false;
    // Only a drop with a throw writes this. After a plain drop it still holds the older vector, so
    // read it together with thrown.
    CVector throwVector = {0.0f, 0.0f, 0.0f};

    void pickedUp(CBraskActor* const carrierActor) {
        carriedBy = carrierActor;
        ++pickups;
    }
    void dropped(const CVector* const throwVelocity) {
        carriedBy = nullptr;
        ++drops;
        // Describes the last drop only, while the counters add up over the whole test.
        thrown = throwVelocity != nullptr;
        if (throwVelocity != nullptr) {
            // The vector is copied, not its address, so the log stays readable however long the
            // caller's vector lives.
            throwVector = *throwVelocity;
        }
    }
};

// A prop that remembers its carrier, as the box actors do.
class TestProp : public CBraskActor {
public:
    SCarryLog log;
    const SActorType* getActorType() const override { return &propType; }
    void onPickedUp(CBraskActor* const newCarrier) override { log.pickedUp(newCarrier); }
    void onDropped(const CVector* const throwVector) override { log.dropped(throwVector); }
    // Answers from the log and not from the base's carrier member, which setCarrier deals with.
    // The two can differ, so a check has to pick the one it means.
    CBraskActor* getCarrier() const override { return log.carriedBy; }
};

// A gun with its muzzle 2 ahead of its origin that counts the bursts it was told to end.
class TestGun : public CGun {
public:
    SCarryLog log;
    int32_t stops = 0;
    // The :: is needed: CGun has a member called gunType, which would hide the type record inside
    // this class.
    const SActorType* getActorType() const override { return &::gunType; }
    void onPickedUp(CBraskActor* const newCarrier) override { log.pickedUp(newCarrier); }
    void onDropped(const CVector* const throwVector) override { log.dropped(throwVector); }
    CBraskActor* getCarrier() const override { return log.carriedBy; }
    // Counts the call without passing it on to CGun, so a release shows up as exactly one stop.
    void stopFiring() override { ++stops; }
    // With no sideways or upward part, the muzzle lies on the line through the gun's origin along
    // its own z. The aiming cases are worked out from that line.
    CVector& getMuzzleOffset(CVector& out) override { return out.set(0.0f, 0.0f, 2.0f); }
};

// 8 GiB of address space: far more than the tests use, far less than the hands asked for.
void limitAddressSpace() {
    // The shift is done in rlim_t because 8 << 30 does not fit a 32-bit int. A hand's name alone
    // takes 32 bytes, so the largest int32_t count needs over 64 GiB and must fail under this
    // limit.
    const rlim_t bytes = rlim_t{8} << 30;
    // The hard limit is lowered along with the soft one, and an ordinary process cannot raise it
    // again. Call this only in a child process that is about to end.
    const rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

// Poses an actor directly. applyOrientation takes no arguments and works from the actor's fields,
// so position and angles have to be written before it.
void place(CBraskActor& actor, const CVector& at, const CVector& turn) {
    actor.position = at;
    actor.angles = turn;
    actor.applyOrientation();
}

// The character on the test rig: Root at the origin, Upper at (0, 1, 0), Lower at (0, 5, 0) in
// its model; hand 0 sits on Lower, hand 1 on Root, hand 2 on Upper.
class CarryTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        // The fatal messages quote this name, and BadHandsAndBonesAreFatal matches on it.
        std::snprintf(porter.name, sizeof(porter.name), "Porter");
        // The model name has to be set before preCache, which is given no name of its own.
        porter.motion.setModelName("rig");
        porter.motion.preCache();
        // No hand sits on the bone with its own number, so code that mixed up hand and bone
        // indexes would give wrong positions. The tests also rely on there being three hands: 3
        // serves as the first invalid index.
        porter.carryHands[0].bone = 2;
        porter.carryHands[1].bone = 0;
        porter.carryHands[2].bone = 1;
        // An arbitrary room number that no level backs. It lets a test see that the carrier's room
        // is handed on to the carried actor.
        porter.room = 7;
        place(porter, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        std::snprintf(crate.name, sizeof(crate.name), "Crate");
    }

    TestWalker porter;
    TestProp crate;
};

// The carrier in a level of one room 32 wide, 16 high and 32 deep from the origin.
class CarryInLevelTest : public CarryTest {
protected:
    void SetUp() override {
        // The base goes first, since the level file below is written into the fixture's folder and
        // the porter must be ready.
        CarryTest::SetUp();
        levelwriter::SGridOptions options;
        options.rooms = 1;
        const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options));
        folder.write("models/hall.bst", bytes);
        // Loads by base name the file just written as models/hall.bst, so the write has to come
        // first.
        gPortalSet.load("hall");
        // Taken from the same options as the level, so the box and the loaded room cannot drift
        // apart.
        room = levelwriter::gridRoomBox(options, 0);
    }
    void TearDown() override {
        // Both actors are fixture members and outlive this method, so they leave the world before
        // the level is freed. The test may have unlinked them already, so unlinking has to accept
        // an actor that is not linked.
        porter.unlinkFromWorld();
        crate.unlinkFromWorld();
        gPortalSet.free();
        CarryTest::TearDown();
    }
    // The centre of the room in x and z at the given height: for a room 32 by 32 from the origin,
    // (16, y, 16).
    CVector middle(const float y) const {
        return {(room.min[0] + room.max[0]) * 0.5f, y, (room.min[2] + room.max[2]) * 0.5f};
    }

    levelwriter::SBox room{};
};

TEST_F(CarryInLevelTest, WhatAHandCarriesOutOfEveryRoomIsLinkedAgainWhenItComesBack) {
    crate.setBoundingBox({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
    place(porter, middle(room.min[1] + 1.0f), {0.0f, 0.0f, 0.0f});
    porter.linkIntoWorld();
    // Hand 0 is on Lower, 5 above the porter's origin. Placing the crate exactly there makes its
    // grip zero, so the crate's centre is simply the porter's height plus 5, here 6 in a room 16
    // high.
    place(crate, porter.position + CVector{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    crate.linkIntoWorld();
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    porter.updateCarriedActors(0.1f);
    ASSERT_GE(crate.worldNode, 0);

    // Raised under the ceiling, the hand 5 above it reaches through it: the crate's centre leaves
    // the room and it is unlinked, while the carrier stays.
    place(porter, middle(room.max[1] - 1.0f), {0.0f, 0.0f, 0.0f});
    // The porter now stands at 15, which puts the crate at 20. Its box spans 19.8 to 20.2 and so
    // is wholly above the ceiling at 16.
    ASSERT_GE(porter.worldNode, 0);
    porter.updateCarriedActors(0.1f);
    EXPECT_EQ(crate.worldNode, -1);
    // Back in the room: linked again, and in its carrier's room.
    place(porter, middle(room.min[1] + 1.0f), {0.0f, 0.0f, 0.0f});
    ASSERT_GE(porter.worldNode, 0);
    porter.updateCarriedActors(0.1f);
    EXPECT_GE(crate.worldNode, 0) << "linked again";
    EXPECT_EQ(crate.roomCount, 1);
    EXPECT_EQ(crate.rooms[0], porter.room);

    // A carrier that is not in the world leaves what it carries as it is.
    porter.unlinkFromWorld();
    crate.unlinkFromWorld();
    // The hand is back inside the room, so position alone would allow linking. The crate must stay
    // out because its carrier is out.
    porter.updateCarriedActors(0.1f);
    EXPECT_EQ(crate.worldNode, -1);
}

TEST(CarryHand, ConstructionGivesTheEmptyHand) {
    const SCarryHand hand;
    SXform identity;
    setIdentityTransform(identity);
    EXPECT_STREQ(hand.name, "");
    // -1 stands for no bone. A pick-up with such a hand is fatal, so a fresh hand needs a bone
    // before use.
    EXPECT_EQ(hand.bone, -1);
    EXPECT_TRUE(vectorNear(hand.position, {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(hand.orientation, {0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(hand.hideCarried, 0);
    EXPECT_EQ(hand.carryMask, 0);
    EXPECT_EQ(hand.requiredPart, -1);
    EXPECT_EQ(hand.carried, nullptr);
    EXPECT_TRUE(transformNear(hand.pickupRelative, identity, 0.0f));
    // A blend runs from 0 to 1, so a new hand counts as finished and has nothing to ease.
    EXPECT_EQ(hand.blend, 1.0f);
    EXPECT_EQ(hand.useOffset, 0);
    EXPECT_TRUE(transformNear(hand.offset, identity, 0.0f));
}

TEST_F(CarryTest, HandCountMakesFreshHandsAndLetsGoOfTheOldOnes) {
    // The crate is attached by hand instead of through a pick-up: setCarrier makes the link to the
    // porter and the next line fills the slot. Replacing the hands has to undo the link, or the
    // crate would keep pointing at its old carrier.
    crate.setCarrier(&porter);
    porter.carryHands[1].carried = &crate;
    porter.setCarryHandCount(4);
    EXPECT_EQ(porter.numCarryHands, 4);
    ASSERT_NE(porter.carryHands, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(porter.carryHands[i].bone, -1) << i;
        EXPECT_EQ(porter.carryHands[i].carried, nullptr) << i;
    }
    EXPECT_EQ(crate.carrier, nullptr) << "the old hands' actor leaves the carried list";
    // Zero and negative counts end the same way, with no array and a stored count of 0, so loops
    // over numCarryHands stay valid.
    for (const int32_t none : {0, -3}) {
        porter.setCarryHandCount(none);
        EXPECT_EQ(porter.numCarryHands, 0) << none;
        EXPECT_EQ(porter.carryHands, nullptr) << none;
    }
}

TEST_F(CarryTest, HandCountBeyondMemoryIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker ends the program itself on a huge allocation";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Clang reports the checker through __has_feature. The test for it is nested because a
    // preprocessor without that operator could not parse both conditions on one line.
    GTEST_SKIP() << "the address checker ends the program itself on a huge allocation";
#endif
#endif
    // EXPECT_EXIT runs the statement in a child process, so the lowered limit never reaches the
    // other tests. The comma makes sure the limit is in force before the allocation.
    EXPECT_EXIT((limitAddressSpace(), porter.setCarryHandCount(std::numeric_limits<int32_t>::max())),
                ExitedWithCode(1), HasSubstr("Out of memory"));
}

TEST_F(CarryTest, HandTableFillsTheFirstHandsAndNamesAreFoundWithoutRegardToCase) {
    // The third entry repeats the first name in another case, so a lookup has two candidates and
    // must give the lower index. The last name is too long for the hand's buffer and must be cut.
    const SCarryHandEntry table[] = {
        {"HAND_LEFT", 2, {-0.5f, 0.25f, 1.0f}, {0.1f, 0.2f, 0.3f}},
        {"Hand_Right", 1, {0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"hand_left", 0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"A_NAME_LONGER_THAN_THE_THIRTY_ONE_LETTERS_A_HAND_KEEPS", 0, {}, {}},
    };
    porter.setCarryHandCount(5);
    // A marker value in the one hand the four entries do not cover, to show that setCarryHands
    // leaves it alone.
    porter.carryHands[4].bone = 9;
    porter.setCarryHands(table, 4);
    EXPECT_STREQ(porter.carryHands[0].name, "HAND_LEFT");
    EXPECT_EQ(porter.carryHands[0].bone, 2);
    EXPECT_TRUE(vectorNear(porter.carryHands[0].position, {-0.5f, 0.25f, 1.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(porter.carryHands[0].orientation, {0.1f, 0.2f, 0.3f}, 0.0f));
    EXPECT_EQ(porter.carryHands[1].bone, 1);
    // 31 letters are kept, which leaves one place for the terminator.
    EXPECT_EQ(std::string(porter.carryHands[3].name), std::string(table[3].name).substr(0, 31));
    EXPECT_EQ(porter.carryHands[4].bone, 9) << "hands past the table are left alone";

    struct Case {
        const char* name;
        bool found;
        int32_t index;
    };
    // HAND is only the beginning of stored names and must not match. The 77 expected there means
    // that a failed search leaves the caller's index untouched.
    const Case cases[] = {
        {"hand_left", true, 0}, {"HAND_RIGHT", true, 1}, {"Hand_Right", true, 1}, {"HAND", false, 77}, {"", true, 4},
    };
    for (const Case& c : cases) {
        // Reset for every case, so a value left by the previous search cannot pass for an answer.
        int32_t index = 77;
        EXPECT_EQ(porter.findCarryHand(c.name, &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(porter.findHand(c.name), c.found ? c.index : -1) << c.name;
    }

    // More entries than hands: only the hands there are take them.
    porter.setCarryHandCount(2);
    // The new count has replaced the hands, so two are left for four entries. The loop has to stop
    // at the smaller number or it would write past the array.
    porter.setCarryHands(table, 4);
    EXPECT_STREQ(porter.carryHands[1].name, "Hand_Right");
    EXPECT_EQ(porter.handCount(), 2);
}

TEST_F(CarryTest, BadHandsAndBonesAreFatal) {
    // One bone below the valid range and one just past it, so both ends of the bone check are
    // covered. Each fatal call below runs in its own child process, so the porter is unchanged for
    // the next one.
    porter.carryHands[1].bone = -1;
    porter.carryHands[2].bone = 3;  // the rig has bones 0..2
    EXPECT_EXIT(porter.pickupObjectNow(3, &crate, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::pickupObjectNow - invalid hand index"));
    EXPECT_EXIT(porter.pickupObjectNow(-1, &crate, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::pickupObjectNow - invalid hand index"));
    EXPECT_EXIT(porter.pickupObjectNow(1, &crate, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::pickupObjectNow - invalid bone!"));
    EXPECT_EXIT(porter.pickupObjectNow(2, &crate, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::pickupObjectNow - invalid bone!"));
    // Hand 1 exists, but its bone is -1. computePickup reports that with the same message as a
    // hand index out of range, as with 5 below.
    EXPECT_EXIT(porter.computePickup(1, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::computePickup - invalid hand!  Character is Porter, hand is 1"));
    EXPECT_EXIT(porter.computePickup(5, 0.0f, nullptr), ExitedWithCode(1),
                HasSubstr("CCharacter::computePickup - invalid hand!  Character is Porter, hand is 5"));
    EXPECT_EXIT(porter.getCarryHandTransform(3), ExitedWithCode(1), HasSubstr("invalid hand index 3 on Porter"));
    SXform out;
    EXPECT_EXIT(porter.getHandMatrix(&out, -1), ExitedWithCode(1), HasSubstr("invalid hand index -1 on Porter"));
    EXPECT_EXIT(porter.releaseHand(3, nullptr), ExitedWithCode(1), HasSubstr("bad hand index 3"));
}

TEST_F(CarryTest, PickingUpNothingKeepsWhatTheHandHolds) {
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    // A null actor is not a way to empty a hand: the call returns without dropping the crate. Use
    // releaseHand for that.
    porter.pickupObjectNow(0, nullptr, 0.0f, nullptr);
    EXPECT_EQ(porter.carryHands[0].carried, &crate);
    EXPECT_EQ(crate.log.drops, 0);
}

// Without a placement the actor keeps where it was in the hand and follows the character.
TEST_F(CarryTest, APickUpWithoutPlacementKeepsTheActorWhereItWasInTheHand) {
    // Lower is at (0, 5, 0), so the crate starts 2 ahead of the bone. That offset is the grip
    // expected below.
    place(crate, {0.0f, 5.0f, 2.0f}, {0.0f, 0.0f, 0.0f});
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    EXPECT_EQ(porter.carryHands[0].carried, &crate);
    EXPECT_EQ(crate.log.carriedBy, &porter);
    EXPECT_EQ(crate.log.pickups, 1);
    EXPECT_EQ(porter.carryHands[0].blend, 1.0f);
    EXPECT_EQ(porter.carryHands[0].useOffset, 0);
    CVector grip;
    EXPECT_TRUE(vectorNear(getTranslation(porter.carryHands[0].pickupRelative, grip), {0.0f, 0.0f, 2.0f}));

    // A quarter turn to the left and 10 along x: the hand's +z becomes the world's +x.
    place(porter, {10.0f, 0.0f, 0.0f}, {0.0f, kHalfPi, 0.0f});
    porter.updateCarriedActors(0.1f);
    // The turn takes the grip (0, 0, 2) to (2, 0, 0) and leaves the bone at height 5. Adding the
    // porter's 10 along x gives (12, 5, 0).
    EXPECT_TRUE(vectorNear(crate.position, {12.0f, 5.0f, 0.0f}, 1e-4f));
    EXPECT_NEAR(crate.angles.y, kHalfPi, 1e-5f);
    EXPECT_TRUE(matrixNear(crate.rotation, matrixFromAngles({0.0f, kHalfPi, 0.0f}), 1e-5f)) << "matrix rebuilt";
    EXPECT_EQ(crate.room, 7);

    SXform hand;
    // The hand matrix includes the grip but not the character's own position and turn, so it gives
    // 5 up and 2 ahead although the porter has moved.
    porter.getHandMatrix(&hand, 0);
    EXPECT_TRUE(vectorNear(getTranslation(hand, grip), {0.0f, 5.0f, 2.0f}, 1e-5f)) << "in the model's frame";
}

// Blend 0.5 s toward a placement a quarter turn and 1 ahead of the bone, from 3 ahead and no turn.
TEST_F(CarryTest, APickUpWithABlendEasesIntoThePlacement) {
    place(crate, {0.0f, 5.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    SXform placement;
    transformFromAngles(placement, {0.0f, 0.0f, 1.0f}, {0.0f, kHalfPi, 0.0f});
    porter.pickupObjectNow(0, &crate, 0.5f, &placement);
    EXPECT_EQ(porter.carryHands[0].blend, 0.0f);
    // The rate is one over the blend time, 1 / 0.5 s = 2 per second.
    EXPECT_EQ(porter.carryHands[0].blendRate, 2.0f);
    EXPECT_EQ(porter.carryHands[0].useOffset, 1);

    struct Step {
        float dt;
        float blend;
        float z;
        float yaw;
    };
    // Each step adds dt times 2 to the blend, so 0.125 s gives 0.25. The distance goes from 3 to
    // 1, hence 3 - 2 * 0.25 = 2.5, and the yaw takes the same share of a quarter turn. The last
    // row checks that a finished blend stays at 1.
    const Step steps[] = {
        {0.125f, 0.25f, 2.5f, kHalfPi * 0.25f},
        {0.125f, 0.5f, 2.0f, kHalfPi * 0.5f},
        {0.25f, 1.0f, 1.0f, kHalfPi},
        {0.25f, 1.0f, 1.0f, kHalfPi},
    };
    for (const Step& s : steps) {
        porter.updateCarriedActor(0, s.dt);
        EXPECT_FLOAT_EQ(porter.carryHands[0].blend, s.blend);
        EXPECT_TRUE(vectorNear(crate.position, {0.0f, 5.0f, s.z}, 1e-4f)) << s.blend;
        EXPECT_NEAR(crate.angles.y, s.yaw, 1e-4f) << s.blend;
    }

    // Overshooting the end in one step lands on the placement.
    place(crate, {0.0f, 5.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    // The hand still holds the crate, and picking it up again starts a new blend from where the
    // crate now lies.
    porter.pickupObjectNow(0, &crate, 0.5f, &placement);
    // 2 s at a rate of 2 would bring the blend to 4. Without the limit at 1 the crate would run
    // past the placement to z = 3 - 2 * 4 = -5.
    porter.updateCarriedActor(0, 2.0f);
    EXPECT_EQ(porter.carryHands[0].blend, 1.0f);
    EXPECT_TRUE(vectorNear(crate.position, {0.0f, 5.0f, 1.0f}, 1e-4f));
}

TEST_F(CarryTest, APickUpWithoutBlendTimeSnapsToThePlacement) {
    place(crate, {4.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    const SXform placement = translationTransform({0.0f, 0.0f, 1.0f});
    porter.pickupObjectNow(0, &crate, 0.0f, &placement);
    // No time passes in this update, so the crate can only arrive if the pick-up had no blend left
    // to run.
    porter.updateCarriedActors(0.0f);
    EXPECT_TRUE(vectorNear(crate.position, {0.0f, 5.0f, 1.0f}, 1e-5f));

    // The event commands' form puts the item into the placement at once.
    TestProp barrel;
    place(barrel, {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 0.0f});
    // This overload takes the actor first and the hand index second, the reverse of the other
    // form.
    porter.pickupObjectNow(&barrel, 2, translationTransform({1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(porter.handItem(2), &barrel);
    // handItem answers null for an index past the hands, where the pick-up and release calls end
    // the program.
    EXPECT_EQ(porter.handItem(3), nullptr);
    porter.updateCarriedActors(0.0f);
    EXPECT_TRUE(vectorNear(barrel.position, {1.0f, 1.0f, 0.0f}, 1e-5f)) << "Upper is at (0, 1, 0)";
}

TEST_F(CarryTest, AHandThatLostItsPartLetsGoAndPicksNothingUp) {
    TestProp first;
    porter.pickupObjectNow(0, &first, 0.0f, nullptr);
    porter.carryHands[0].requiredPart = 1;
    // Only the part's status changes here. The hand still holds the first prop until the next
    // pick-up makes it let go.
    porter.motion.setPartStatus(1, 0);
    place(crate, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    EXPECT_EQ(porter.carryHands[0].carried, nullptr);
    EXPECT_EQ(first.log.drops, 1) << "the hand let go first";
    EXPECT_EQ(crate.log.pickups, 0);
    porter.updateCarriedActors(0.1f);
    EXPECT_TRUE(vectorNear(crate.position, {3.0f, 0.0f, 0.0f}, 0.0f));

    // The refusal is not remembered: once the part is back, the same hand works again.
    porter.motion.setPartStatus(1, 1);
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    EXPECT_EQ(porter.carryHands[0].carried, &crate);
}

// A hand whose bone the model lacks carries nothing along and sits on the model's origin.
TEST_F(CarryTest, AHandOnABoneTheModelLacksIsNeverRead) {
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    place(crate, {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // One past the rig's last bone, far past it, and no bone at all.
    for (const int32_t bone : {3, 300, -1}) {
        porter.carryHands[0].bone = bone;
        porter.carryHands[0].position = {0.0f, 0.0f, 1.0f};
        // The porter moves away from the crate, so a hand that still carried would visibly move
        // it.
        place(porter, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        porter.updateCarriedActors(0.1f);
        // A single-hand update ignores an index outside the hands, here -1 and 3, instead of
        // ending the program.
        porter.updateCarriedActor(-1, 0.1f);
        porter.updateCarriedActor(3, 0.1f);
        EXPECT_TRUE(vectorNear(crate.position, {3.0f, 0.0f, 0.0f}, 0.0f)) << bone;
        CVector at;
        // With no bone to build on, only the hand's own position is left. The porter's 10 along x
        // does not show because this transform is in the model's frame.
        EXPECT_TRUE(vectorNear(getTranslation(porter.getCarryHandTransform(0), at), {0.0f, 0.0f, 1.0f}, 0.0f)) << bone;
    }
}

TEST_F(CarryTest, TheHandTransformIsTheAttachPointOnTheBone) {
    porter.carryHands[0].position = {0.0f, 0.0f, 1.0f};
    porter.carryHands[0].orientation = {0.0f, kHalfPi, 0.0f};
    SXform expected;
    transformFromAngles(expected, {0.0f, 5.0f, 1.0f}, {0.0f, kHalfPi, 0.0f});
    EXPECT_TRUE(transformNear(porter.getCarryHandTransform(0), expected, 1e-5f));

    // A quarter turn of Upper about x carries Lower's hand with it: (0, 4, 1) above Upper becomes (0, -1, 4).
    const float half = std::sqrt(0.5f);
    // The quaternion has its scalar part first: the cosine and sine of 45 degrees make a 90 degree
    // turn about x.
    porter.motion.setBoneRotation(1, {half, half, 0.0f, 0.0f});
    CVector at;
    // Adding Upper's own height of 1 to the turned offset (0, -1, 4) gives (0, 0, 4).
    EXPECT_TRUE(vectorNear(getTranslation(porter.getCarryHandTransform(0), at), {0.0f, 0.0f, 4.0f}, 1e-5f));
}

TEST_F(CarryTest, ReleasingTurnsTheThrowIntoWorldAxes) {
    place(porter, {0.0f, 0.0f, 0.0f}, {0.0f, kHalfPi, 0.0f});
    TestGun gun;
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    porter.pickupObjectNow(1, &gun, 0.0f, nullptr);
    // Given in the character's axes, 2 up and 10 ahead. Facing the world's +x, the porter throws
    // along (10, 2, 0).
    const CVector forward = {0.0f, 2.0f, 10.0f};
    porter.releaseHand(0, &forward);
    EXPECT_EQ(porter.carryHands[0].carried, nullptr);
    EXPECT_EQ(crate.log.drops, 1);
    EXPECT_TRUE(crate.log.thrown);
    EXPECT_TRUE(vectorNear(crate.log.throwVector, {10.0f, 2.0f, 0.0f}, 1e-5f));
    EXPECT_EQ(crate.getCarrier(), nullptr);

    porter.releaseHand(0, nullptr);
    EXPECT_EQ(crate.log.drops, 1) << "an empty hand does nothing";

    porter.releaseHand(1, nullptr);
    EXPECT_EQ(gun.stops, 1) << "a gun let go stops firing";
    EXPECT_EQ(gun.log.drops, 1);
    EXPECT_FALSE(gun.log.thrown);
}

TEST_F(CarryTest, DroppingAnActorEmptiesEveryHandThatHoldsItWithTheWorldVelocity) {
    place(porter, {0.0f, 0.0f, 0.0f}, {0.0f, kHalfPi, 0.0f});
    TestProp other;
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    porter.pickupObjectNow(1, &other, 0.0f, nullptr);
    // The same crate goes into a second hand, so a drop that stopped at the first match would
    // leave this one filled.
    porter.pickupObjectNow(2, &crate, 0.0f, nullptr);
    const CVector velocity = {0.0f, 0.0f, 10.0f};
    // Unlike releaseHand, this takes a velocity already in world axes. The 10 along z must stay on
    // z, though the porter is turned and releaseHand would make it (10, 0, 0).
    porter.dropCarriedObject(&crate, &velocity);
    EXPECT_EQ(porter.carryHands[0].carried, nullptr);
    EXPECT_EQ(porter.carryHands[1].carried, &other);
    EXPECT_EQ(porter.carryHands[2].carried, nullptr);
    // The crate is told once for each hand that held it.
    EXPECT_EQ(crate.log.drops, 2);
    EXPECT_TRUE(vectorNear(crate.log.throwVector, velocity, 0.0f)) << "passed on unchanged";

    porter.releaseAllHands();
    for (int32_t i = 0; i < porter.numCarryHands; ++i) {
        EXPECT_EQ(porter.carryHands[i].carried, nullptr) << i;
    }
    EXPECT_EQ(other.log.drops, 1);
    EXPECT_FALSE(other.log.thrown);
}

TEST_F(CarryTest, HeldWeaponsAnswerWithTheirHandsHideFlag) {
    TestGun gun;
    TestGun stranger;
    EXPECT_FALSE(porter.hasWeapon());
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    EXPECT_FALSE(porter.hasWeapon()) << "a prop is no weapon";
    porter.pickupObjectNow(2, &gun, 0.0f, nullptr);
    EXPECT_TRUE(porter.hasWeapon());

    TestWalker other;
    // The stranger is in none of the porter's hands and names another carrier, so no hide flag may
    // count for it.
    stranger.log.carriedBy = &other;
    struct Case {
        uint8_t hideGun;
        uint8_t hideProp;
        CWeapon* weapon;
        bool held;
    };
    // For the gun, the flag of the hand holding it decides and the prop's flag has no effect. With
    // no weapon named, the answer follows hand 0's flag, even though the gun is in hand 2.
    const Case cases[] = {
        {1, 0, &gun, true},      {0, 1, &gun, false},    {1, 1, &stranger, false},
        {0, 1, nullptr, true},   {1, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        porter.carryHands[2].hideCarried = c.hideGun;
        porter.carryHands[0].hideCarried = c.hideProp;
        EXPECT_EQ(porter.isWeaponHeld(c.weapon), c.held)
            << static_cast<int>(c.hideGun) << static_cast<int>(c.hideProp) << (c.weapon == &gun);
    }
    // The gun is still in hand 2 with its flag set, so only the gun's own answer about its carrier
    // can make the result false.
    gun.log.carriedBy = &other;
    porter.carryHands[2].hideCarried = 1;
    EXPECT_FALSE(porter.isWeaponHeld(&gun)) << "a gun that names another carrier";
}

// The weapon lies 1 to the side of the bone and points along z; its line meets the sphere of the
// target's distance at X, and the answer turns the bone's direction to X onto its direction to the
// target.
TEST_F(CarryTest, AimingTurnsTheBoneSoThatTheWeaponLinePassesThroughTheTarget) {
    struct Case {
        CVector characterAt;
        float characterYaw;
        CVector weaponAt;
        float weaponYaw;
        CVector target;
        // In the character's frame, from the bone (Root, at its origin).
        CVector onLine;
        CVector toTarget;
    };
    // Every target is 10 from the bone and the weapon's line runs 1 to the side, so it meets that
    // sphere where 1 + z * z = 100, at z = sqrt(99), about 9.95.
    const float reach = std::sqrt(99.0f);
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, {1, 0, -2}, 0.0f, {0, 0, 10}, {1, 0, reach}, {0, 0, 10}},
        {{0, 0, 0}, 0.0f, {1, 0, -2}, 0.0f, {6, 8, 0}, {1, 0, reach}, {6, 8, 0}},
        // Turned a quarter to the left: the character's +z is the world's +x.
        {{5, 0, 0}, kHalfPi, {5, 0, -1}, kHalfPi, {15, 0, 0}, {1, 0, reach}, {0, 0, 10}},
    };
    TestGun gun;
    for (const Case& c : cases) {
        place(porter, c.characterAt, {0.0f, c.characterYaw, 0.0f});
        // The gun is only posed and never picked up, because the aim is worked out from where the
        // weapon is in the world.
        place(gun, c.weaponAt, {0.0f, c.weaponYaw, 0.0f});
        const SQuat turn = porter.aimBoneAtPoint(0, &gun, c.target);
        CVector turned;
        // A rotation keeps lengths, so both directions are scaled to 1 and only their headings are
        // compared.
        const float scale = 1.0f / c.onLine.length();
        rotateVector(transformFromQuat(turn), turned, c.onLine * scale);
        const float targetScale = 1.0f / c.toTarget.length();
        EXPECT_TRUE(vectorNear(turned, c.toTarget * targetScale, 1e-5f)) << describe(c.target);
    }
    SQuat identity;
    // Without a weapon there is no line to aim, and the answer is no turn at all, whatever the
    // target.
    EXPECT_TRUE(quatNear(porter.aimBoneAtPoint(0, nullptr, {1.0f, 2.0f, 3.0f}), setIdentityQuat(identity)));
}

TEST_F(CarryTest, KillingTheCharacterDropsEverything) {
    porter.pickupObjectNow(0, &crate, 0.0f, nullptr);
    // No release or update is called here, so the drop has to come from kill itself.
    porter.kill(0, nullptr, -1.0f);
    EXPECT_EQ(porter.carryHands[0].carried, nullptr);
    EXPECT_EQ(crate.log.drops, 1);
}

}  // namespace
