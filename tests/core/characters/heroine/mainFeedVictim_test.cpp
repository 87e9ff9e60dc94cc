// The heroine's feed victim on the state-machine hero rig: the choice among accepting characters,
// the release, the victim's head point, the bite camera's start and easing, the centre by motion
// state, the hold's turn and anchor, and the root blend toward a stored pose.
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "MathsExpect.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Her place in the room for every test here. At yaw 0 she faces +z, so a point with a larger z is
// in front of her.
const CVector kHeroAt = {32.0f, 0.0f, 32.0f};
// A wall across z = 34 facing her, between the heroine and anything ahead of her.
const std::array<float, 12> kWallAhead = {44, 0, 34, 20, 0, 34, 20, 32, 34, 44, 32, 34};

// The offset runs along the world's axes and does not turn with her. In the tests that start her
// at a quarter turn she faces +x, so it is ahead(3.5, 0) that lies in front.
CVector ahead(const float x, const float z) {
    return {kHeroAt.x + x, 0.0f, kHeroAt.z + z};
}

void expectNear(const CVector& actual, const CVector& expected, const float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

CVector boneWorld(CCharacter& character, const int32_t bone) {
    CVector local;
    character.motion.getBoneAbsolutePosition(local, bone);
    CVector world;
    return character.localToWorld(world, local);
}

// A standing candidate as tall as its box: its centre (what the clear-line test aims at) lies
// inside the room.
class Candidate : public TestFolk {
public:
    Candidate() { height = box.max.y; }
};

class FeedVictimTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        // Read after the base set-up and written back before the base tear-down, as the camera
        // test changes the global frame step, even to NaN, and later tests must not inherit that.
        savedStep = gGame->frameStep;
    }
    void TearDown() override {
        gGame->frameStep = savedStep;
        HeroineRoomFixture::TearDown();
    }

    // The room is loaded before she is placed in it. Marking the feed as released means she holds
    // nobody, so a test of the release has to set feedReleased to 0 first.
    void start(const std::vector<std::array<float, 12>>& walls = {}, const float yaw = 0.0f) {
        loadRoom(walls);
        setUpHero(hero, kHeroAt, yaw);
        hero.feedReleased = 1;
    }

    CVector neck() { return boneWorld(hero, hero.bodyBones[kBodyNeck]); }

    CMainCharacter hero;
    float savedStep = 0.0f;
};

}  // namespace

TEST_F(FeedVictimTest, ChoosesTheNearestAcceptingVictimInFront) {
    start();
    Candidate refuser;
    Candidate nearer;
    Candidate farther;
    Candidate behind;
    refuser.acceptsFeed = false;
    refuser.placeAt(ahead(0.0f, 2.0f));
    nearer.placeAt(ahead(1.0f, 3.0f));
    farther.placeAt(ahead(0.0f, 5.0f));
    // At 1.5 away this is the closest of the four, against about 3.2 for nearer, 5 for farther and
    // 2 for the refuser. Distance alone would pick it, so the choice must also weigh the side.
    behind.placeAt(ahead(0.0f, -1.5f));

    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, &nearer);
    EXPECT_EQ(refuser.count(0), 1) << "every candidate is asked";

    nearer.acceptsFeed = false;
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, &farther) << "behind counts as the whole range: anyone in front wins";
    farther.acceptsFeed = false;
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, &behind) << "behind when nobody in front accepts";
    behind.acceptsFeed = false;
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, nullptr);

    nearer.acceptsFeed = true;
    farther.acceptsFeed = true;
    // At 5 away this victim would lose to the other at about 3.2, so only the harpoon can explain
    // its being chosen.
    hero.harpoonPulled = &farther;
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, &farther) << "the actor the harpoon pulled in comes first";
}

TEST_F(FeedVictimTest, AVictimBehindAWallIsNotChosen) {
    start({kWallAhead});
    Candidate front;
    Candidate behind;
    // This puts the candidate at z = 35, on the far side of the wall at z = 34, while the one
    // behind her has a clear line.
    front.placeAt(ahead(0.0f, 3.0f));
    behind.placeAt(ahead(0.0f, -2.0f));
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, &behind);
    behind.acceptsFeed = false;
    hero.chooseFeedVictim();
    EXPECT_EQ(hero.feedVictim, nullptr);
}

TEST_F(FeedVictimTest, ReleaseSetsTheExitValueAndTheWayBackOnce) {
    start({kWallAhead}, kHalfPi);
    TestFolk victim;
    victim.placeAt(ahead(2.0f, 0.0f));

    struct SCase {
        int32_t state;
        CVector anchor;
        float exitValue;
        CVector offset;
    };
    // Facing +x, a point 3.5 to her +x lies 3.5 ahead; the wall at z = 34 blocks the way to a
    // point beyond it.
    const CVector unset = {9.0f, 9.0f, 9.0f};
    // Leaving state 0 gives an exit value of 0, and 69 and 75 give 1. Only 75 writes the offset:
    // the anchor in her own frame, or zero when the wall cuts off the way. In the last case the
    // anchor is at z = 36, past the wall.
    const SCase cases[] = {
        {0, ahead(3.5f, 0.0f), 0.0f, unset},
        {69, ahead(3.5f, 0.0f), 1.0f, unset},
        {75, ahead(3.5f, 0.0f), 1.0f, {0.0f, 0.0f, 3.5f}},
        {75, ahead(0.0f, 4.0f), 1.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.state);
        enterState(hero, c.state);
        hero.feedVictim = &victim;
        // Arms the release again for each case; with the flag at 1 the call would do nothing.
        hero.feedReleased = 0;
        hero.feedBlend = 0.0f;
        hero.feedAnchor = c.anchor;
        // A value no release would give, so an offset that still reads 9, 9, 9 was not written.
        gFeedReleaseOffset = unset;
        hero.releaseFeedVictim();
        EXPECT_EQ(hero.feedReleased, 1);
        EXPECT_EQ(hero.feedBlend, c.exitValue);
        expectNear(gFeedReleaseOffset, c.offset);
    }
    // Released already: nothing is sent or changed again.
    const size_t told = victim.feedKinds.size();
    // Cleared so that a second release would show: it would put the blend back to 1.
    hero.feedBlend = 0.0f;
    hero.releaseFeedVictim();
    EXPECT_EQ(victim.feedKinds.size(), told);
    EXPECT_EQ(hero.feedBlend, 0.0f);
}

TEST_F(FeedVictimTest, JumpingOffAFeedReleasesTheVictimWithTheWayBack) {
    start({}, kHalfPi);
    TestFolk victim;
    victim.placeAt(ahead(2.0f, 0.0f));
    enterState(hero, 75);
    hero.feedVictim = &victim;
    hero.feedReleased = 0;
    hero.feedBlend = 0.0f;
    // Facing +x, the anchor 3.5 along +x lies 3.5 ahead of her.
    hero.feedAnchor = ahead(3.5f, 0.0f);
    gFeedReleaseOffset = {9.0f, 9.0f, 9.0f};
    hero.controls.buttons[3].state = 1;
    int32_t requested = -1;
    // The jump lets go of the victim but asks for no new state: it returns the current 75, and
    // requested keeps its -1.
    EXPECT_EQ(hero.handleJumpButton(1.0f / 30.0f, requested), 75);
    EXPECT_EQ(requested, -1);
    EXPECT_EQ(hero.feedBlend, 1.0f);
    expectNear(gFeedReleaseOffset, {0.0f, 0.0f, 3.5f});
    // Kind 7 is what the victim is told on release, and it must arrive once only.
    EXPECT_EQ(victim.count(7), 1);
    EXPECT_EQ(hero.feedReleased, 1);
    // Holding the button on sends nothing more.
    hero.handleJumpButton(1.0f / 30.0f, requested);
    EXPECT_EQ(victim.count(7), 1);
}

TEST_F(FeedVictimTest, HeadPointOfTheVictimOrHerNeck) {
    start();
    CMainCharacter other;
    // A second full heroine serves as the victim because she has a head bone. The plain victim
    // below has no model, so the heroine's own neck takes its place.
    setUpHero(other, ahead(0.0f, 4.0f), kPi);
    hero.feedVictim = &other;
    CVector point;
    expectNear(hero.getFeedVictimHeadPoint(point), boneWorld(other, other.bodyBones[kBodyHead]));

    TestFolk modelless;
    modelless.placeAt(ahead(0.0f, 3.0f));
    hero.feedVictim = &modelless;
    expectNear(hero.getFeedVictimHeadPoint(point), neck());

    modelless.createStatus = CREATE_DORMANT;
    hero.getFeedVictimHeadPoint(point);
    EXPECT_EQ(hero.feedVictim, nullptr) << "a dormant victim is dropped";
    modelless.createStatus = CREATE_LIVE;

    // Made on the heap so that it can be removed while the heroine still refers to it. The next
    // call must find out that it is gone and fall back to her neck.
    TestFolk* const gone = new TestFolk;
    hero.feedVictim = gone;
    delete gone;
    expectNear(hero.getFeedVictimHeadPoint(point), neck());
    EXPECT_EQ(hero.feedVictim, nullptr) << "a removed victim is dropped, never read";
}

TEST_F(FeedVictimTest, BiteCameraStartsWithGoalsInTheirRanges) {
    start();
    TestFolk victim;
    victim.placeAt(ahead(0.0f, 3.0f), 0.7f);
    // No victim is set yet, so the call must return without asking anybody.
    hero.startBiteCamera();
    EXPECT_TRUE(victim.feedKinds.empty()) << "no camera without a victim";

    int32_t wide = 0;
    // The goals are random, so 200 seeds are tried. The fixed seeds make a failure repeatable, and
    // the trace names the one that failed.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        hero.feedVictim = &victim;
        // Any value other than 20 would do: it shows that each start sets the distance anew.
        hero.biteCamDistance = 31.0f;
        hero.startBiteCamera();
        const auto& goals = hero.biteCamGoals;
        EXPECT_EQ(hero.biteCamDistance, 20.0f);
        EXPECT_GE(goals.distance, 1.0f);
        EXPECT_LE(goals.distance, 4.0f);
        EXPECT_EQ(goals.wideShot != 0, goals.distance > 2.0f);
        if (goals.wideShot != 0) {
            ++wide;
            EXPECT_GE(goals.height, 3.0f);
            EXPECT_LE(goals.height, 9.0f);
        } else {
            EXPECT_GE(goals.height, 3.5f);
            EXPECT_LE(goals.height, 5.5f);
        }
        expectNear(goals.focus, neck());
        // The victim's yaw and then a half to three quarters of a turn more.
        CVector angles;
        quatToAngles(angles, goals.turn);
        // Wrapping removes the jump at half a turn. A turn of 3.84 may be read back as -2.44; less
        // the victim's 0.7 that is -3.14, which wraps to 3.14, the lower bound.
        const float extra = wrapAnglePositive(angles.y - 0.7f);
        EXPECT_GE(extra, kPi - 1e-3f);
        EXPECT_LE(extra, 1.5f * kPi + 1e-3f);
    }
    // Both kinds of shot must turn up among the seeds, or one branch above would have gone
    // unchecked.
    EXPECT_GT(wide, 0);
    EXPECT_LT(wide, 200);
    EXPECT_EQ(victim.count(0), 200);
}

TEST_F(FeedVictimTest, BiteCameraEasesTowardItsGoals) {
    start();
    TestFolk victim;
    victim.placeAt(ahead(0.0f, 3.0f));
    hero.feedVictim = &victim;
    const CVector goal = neck();

    struct SCase {
        float step;
        float k;  // min(2 step, 1), 0 for a step that is no time
        float j;  // min(step pi / 2, 1)
    };
    // With a step of 0.25, k is 0.5, so the distance goes from 1 to 2 and the height from 3 to 4.
    // Steps of 1 and 5 land on the goals without passing them, and zero, negative and NaN steps
    // move nothing.
    const SCase cases[] = {
        {0.25f, 0.5f, 0.25f * kHalfPi}, {0.1f, 0.2f, 0.1f * kHalfPi}, {1.0f, 1.0f, 1.0f},
        {5.0f, 1.0f, 1.0f},             {0.0f, 0.0f, 0.0f},           {-1.0f, 0.0f, 0.0f},
        {NAN, 0.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.step);
        gGame->frameStep = c.step;
        // Starting at the origin makes the eased focus simply the goal times k.
        hero.biteCamFocus = CVector{0.0f, 0.0f, 0.0f};
        hero.biteCamEyeDistance = 1.0f;
        hero.biteCamHeight = 3.0f;
        hero.biteCamAngles = CVector{0.0f, 0.0f, 0.0f};
        hero.biteCamGoals.distance = 3.0f;
        hero.biteCamGoals.height = 5.0f;
        hero.biteCamGoals.turn = quatFromAngles(CVector{0.0f, kHalfPi, 0.0f});
        hero.updateBiteCamera();
        // The goal follows her neck in every case, even when the step is no time and the focus
        // itself stays put.
        expectNear(hero.biteCamGoals.focus, goal);
        expectNear(hero.biteCamFocus, goal * c.k);
        EXPECT_NEAR(hero.biteCamEyeDistance, 1.0f + 2.0f * c.k, 1e-5f);
        EXPECT_NEAR(hero.biteCamHeight, 3.0f + 2.0f * c.k, 1e-5f);
        EXPECT_NEAR(hero.biteCamAngles.y, kHalfPi * c.j, 1e-4f);
    }

    SBiteCamera bite;
    ASSERT_TRUE(hero.getBiteCamera(bite));
    EXPECT_EQ(bite.victim, &victim);
    // Two fields are easily confused here: zoom comes from biteCamDistance, and distance from
    // biteCamEyeDistance.
    EXPECT_EQ(bite.zoom, hero.biteCamDistance);
    EXPECT_EQ(bite.distance, hero.biteCamEyeDistance);
    EXPECT_EQ(bite.height, hero.biteCamHeight);

    victim.createStatus = CREATE_DORMANT;
    EXPECT_FALSE(hero.getBiteCamera(bite));
    // The last case left NaN as the step, so a real one is set before the next update.
    gGame->frameStep = 0.5f;
    hero.updateBiteCamera();
    EXPECT_EQ(hero.feedVictim, nullptr);
}

TEST_F(FeedVictimTest, CentreByMotionState) {
    start();
    hero.biteCamFocus = CVector{1.0f, 2.0f, 3.0f};
    const CVector standing = kHeroAt + CVector{0.0f, 6.5f, 0.0f};
    struct SCase {
        int32_t state;
        float frame;
        float towardNeck;  // -1: the bite camera's focus
    };
    // Between frames 2 and 3 of states 70 and 72 the centre goes from her neck back to the
    // standing point, by 3 less the frame: 2.5 gives 0.5 and 2.75 gives 0.25. Outside that span
    // the share stays at 1 or 0.
    const SCase cases[] = {
        {0, 0.0f, 0.0f},  {73, 1.0f, 0.0f},  {67, 1.0f, -1.0f}, {68, 1.0f, -1.0f}, {69, 1.0f, -1.0f},
        {71, 1.0f, -1.0f}, {75, 2.5f, -1.0f}, {70, 1.0f, 1.0f},   {70, 2.0f, 1.0f},   {70, 2.5f, 0.5f},
        {72, 2.75f, 0.25f}, {72, 3.0f, 0.0f}, {70, 3.5f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.frame);
        enterState(hero, c.state, c.frame);
        CVector centre;
        hero.getCenter(centre);
        if (c.towardNeck < 0.0f) {
            expectNear(centre, hero.biteCamFocus);
        } else {
            expectNear(centre, standing + (neck() - standing) * c.towardNeck);
        }
    }
}

TEST_F(FeedVictimTest, HoldTurnsAndKeepsTheAnchorBesideTheVictim) {
    start();
    TestFolk victim;
    victim.placeAt(ahead(0.0f, 4.0f), kHalfPi);
    struct SCase {
        int32_t state;
        float input;
        uint8_t fromBehind;
        int32_t kind;
        float amount;
        CVector anchor;
    };
    const CVector untouched = {-5.0f, -5.0f, -5.0f};
    // The victim faces +x: 3.5 in front of it is +x, behind it -x.
    const SCase cases[] = {
        {75, -0.5f, 0, 4, -0.5f, ahead(3.5f, 4.0f)}, {75, 0.75f, 1, 5, 0.75f, ahead(-3.5f, 4.0f)},
        {75, 0.0f, 0, -7, -7.0f, ahead(3.5f, 4.0f)}, {69, 1.0f, 0, -7, -7.0f, untouched},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " input " << c.input);
        enterState(hero, c.state);
        hero.feedFromBehind = c.fromBehind;
        hero.feedAnchor = untouched;
        // The -7 in both marks a request that was not made, since the hold leaves them alone
        // without input.
        int32_t kind = -7;
        float amount = -7.0f;
        hero.updateFeedHold(kind, amount, c.input, &victim);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(amount, c.amount);
        expectNear(hero.feedAnchor, c.anchor);
    }
    enterState(hero, 75);
    hero.feedAnchor = untouched;
    int32_t kind = 0;
    float amount = 0.0f;
    victim.createStatus = CREATE_DORMANT;
    // The state is again 75, so only the dormant victim can keep the anchor from moving.
    hero.updateFeedHold(kind, amount, 0.0f, &victim);
    expectNear(hero.feedAnchor, untouched);
}

TEST_F(FeedVictimTest, AlignmentBlendsTheRootOnceTowardTheStoredPose) {
    start({}, kHalfPi);
    const SPoseBone before = *hero.motion.getBonePose(0);
    // Facing +x, a point 2 along +x and 1 along -z is 2 ahead and 1 to her +x side.
    const auto request = [this](const int32_t flag, const float weight) {
        hero.motion.setBonePose(0, *hero.motion.getBonePose(0));
        hero.feedAlignRequest.flag = flag;
        hero.feedAlignRequest.weight = weight;
        // She faces +x, so world +x is her forward z and world -z her own x. The offset (2, 0.5,
        // -1) becomes (1, 0.5, 2) in her frame, the translation expected at full weight.
        hero.feedAlignRequest.position = kHeroAt + CVector{2.0f, 0.5f, -1.0f};
        // The stored yaw is 0.3 past her own, so 0.3 is what remains for the root to turn.
        hero.feedAlignRequest.angles = CVector{0.0f, kHalfPi + 0.3f, 0.0f};
        hero.applyFeedAlignment();
        EXPECT_EQ(hero.feedAlignRequest.flag, 0) << "cleared in every case";
    };

    // A flag other than 1 leaves the root as it was, even at full weight, but is still used up.
    request(2, 1.0f);
    expectNear(hero.motion.getBonePose(0)->translation, before.translation);

    request(1, 1.0f);
    const SPoseBone full = *hero.motion.getBonePose(0);
    expectNear(full.translation, CVector{1.0f, 0.5f, 2.0f});
    CVector angles;
    quatToAngles(angles, full.rotation);
    EXPECT_NEAR(angles.y, 0.3f, 1e-4f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-4f);

    // Puts the root back first; otherwise the half blend would start from the full pose and show
    // no change.
    hero.motion.setBonePose(0, before);
    request(1, 0.5f);
    expectNear(hero.motion.getBonePose(0)->translation, (before.translation + CVector{1.0f, 0.5f, 2.0f}) * 0.5f);
}
