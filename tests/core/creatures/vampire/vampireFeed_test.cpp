// The vampire's answers to a feeder, one feed state at a time from a test feeder: the mount type,
// the query, the mount with its feed timer, the refused stab, the bite and the drinks with their
// drain level, the blood storm, the release and the placement after every request.
#include "VampireFixture.h"
#include "tests/core/characters/heroine/HeroStateFixture.h"
#include "tests/core/characters/heroine/HeroineRoomFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/game/game.h"
#include "platform/ui.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/xform.h"
#include "tools/creatures/vampirerig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Comparisons with it are false, so a guard written as x <= 0 lets it through and one written as
// !(x > 0) stops it. The tests pass it as hit points, timer, turn, amount and frame step to pin
// which way each answer falls.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Thirty steps make a second, so the loops bounded by 30 * 20 frames further down run for at most
// twenty seconds of play.
constexpr float kFrame = 1.0f / 30.0f;
// No state is asked of the motion controller.
constexpr int32_t kNoRequest = -1;
// Marks a release that kills.
constexpr int32_t kDies = -2;

// A vampire of the vampire model standing whole on the ground in a state (each state's motion is
// the motion of its index), a feeder 3 in front of it, and the debug output kept.
class VampireFeedTest : public VampireTest {
protected:
    // The global event list, the frame step and the debug sink outlive a test, so each is set here
    // after the base fixture is up and undone in TearDown before the base goes down.
    void SetUp() override {
        VampireTest::SetUp();
        *gEventList = CEventList();
        // Kept because the blood storm test puts a NaN into the frame step, which must not reach
        // the next test.
        savedStep = gGame->frameStep;
        gGame->frameStep = kFrame;
        debugText().clear();
        // The lambda captures nothing and reaches its buffer through the static debugText(). The
        // text therefore lives longer than the fixture object and has to be emptied by hand.
        plat::ui::setDebugSink([](const char* const text) { debugText() += text; });
    }
    void TearDown() override {
        // The sink goes first, so that nothing printed during the rest of the teardown is added to
        // the shared text.
        plat::ui::setDebugSink(nullptr);
        debugText().clear();
        gGame->frameStep = savedStep;
        *gEventList = CEventList();
        VampireTest::TearDown();
    }
    // A function-local static, shared by the whole fixture class: tests that compare the entire
    // text rely on fed() having emptied it.
    static std::string& debugText() {
        static std::string text;
        return text;
    }

    // Gives known numbers to start from: stance 2 is standing, 0 is down, and 800 of 800 hit
    // points means nothing is missing. Tests change single fields afterwards, so a row states just
    // what differs from this.
    V& fed(const char* const model = "vamp.dfm", const int32_t state = 0) {
        V& v = vampire(model);
        v.onGround = 1;
        v.stance = 2;
        v.hitPoints = 800.0f;
        v.maxHitPoints = 800.0f;
        pose(v, state);
        // Only the answers' lines are looked at.
        debugText().clear();
        return v;
    }
    // Puts the vampire straight into a state with no transition. The request is cleared after the
    // jump, so a desired state other than kNoRequest seen later was asked by the feed answer. The
    // pose is updated last because the mount placement is read from the posed skeleton.
    static void pose(V& v, const int32_t state, const float frame = 0.0f) {
        v.motion.setMotion(state, frame);
        v.motion.setDesiredState(kNoRequest);
        v.motion.updatePose();
    }
    // The offset is given in the vampire's own space and carried to the world, so in front and
    // behind hold for whatever yaw it has at the time of the call.
    TestWalker& feeder(const V& v, const bool behind = false) {
        CVector at;
        v.localToWorld(at, CVector{0.0f, 0.0f, behind ? -3.0f : 3.0f});
        return prey(at);
    }

    // What a request looks like after the answer: the fields as they were written back, and the
    // accept byte read directly from the request.
    struct SReply {
        SFeedFields fields;
        uint8_t handled = 0;
    };
    // One request of the feed state with the asked fields; the accept byte starts as given.
    static SReply feed(V& v, CBraskActor* const who, const int32_t state, SFeedFields asked = SFeedFields{},
                       const uint8_t handled = 0) {
        // The kinds sent by these tests are 0 query, 1 mount, 2 stab, 3 bite, 4 and 5 drinks, 6
        // blood storm and 7 release. Other numbers are unknown requests.
        SFeedInfo request;
        request.requester = who;
        request.kind = state;
        // The parameter replaces whatever the caller put in the accepted field. Starting it at 1
        // shows that a refusal clears the byte; starting it at 0 shows that an acceptance sets it.
        asked.accepted = handled;
        writeFeedFields(request, asked);
        v.feedOnMe(request);
        SReply reply;
        reply.fields = readFeedFields(request);
        reply.handled = request.handled;
        return reply;
    }
    // Builds the two inputs most requests need: the side the feeder comes from and the amount of
    // blood. The amount travels in the drain field, the same field in which a query hands back the
    // blood left.
    static SFeedFields asked(const uint8_t fromBehind, const float amount = 0.0f) {
        SFeedFields f;
        f.fromBehind = fromBehind;
        f.drain = amount;
        return f;
    }
    // Compares by distance. A vector holding a NaN has a NaN length and is near nothing, so a
    // broken placement fails the check instead of slipping through.
    static bool near(const CVector& a, const CVector& b, const float slack = 1e-3f) {
        return (a - b).length() < slack;
    }

    float savedStep = 0.0f;
};

// The answer is 2 from the front, 3 from behind and 5 when it cannot be mounted.
TEST_F(VampireFeedTest, MountTypeFollowsTheMotionStateAndTheTorso) {
    // The states are picked at the edges of the feedable ranges: 3 and 4, 22 and 23, 40 and 41, 66
    // and 67, 70 and 71, 87 and 88, 90 and 91, 100 and 101 each sit on opposite sides of one. From
    // 101 to 108 every state is listed, since those are the ones feeding itself uses.
    const struct {
        int32_t state;
        bool feedable;
    } states[] = {{0, true},   {3, true},   {4, false},   {19, true},  {22, false},  {23, true},
                  {40, true},  {41, false}, {42, false},  {66, false}, {67, true},   {70, true},
                  {71, false}, {87, false}, {88, true},   {90, true},  {91, false},  {100, false},
                  {101, true}, {102, true}, {103, true},  {104, true},  {105, true},  {106, true},
                  {107, true}, {108, true}};
    V& v = fed();
    for (const auto& c : states) {
        pose(v, c.state);
        EXPECT_EQ(v.mountTypeFor(v.currentState(), false), c.feedable ? 2 : 5) << "state " << c.state;
        EXPECT_EQ(v.mountTypeFor(v.currentState(), true), c.feedable ? 3 : 5) << "state " << c.state;
    }
    pose(v, 0);
    EXPECT_TRUE(v.canBeMounted());
    // Each of these four parts is needed: hiding a single one refuses the mount even in state 0,
    // which is feedable.
    for (const int32_t slot : {V::kPartTorso1, V::kPartTorso2, V::kPartTorso3, V::kPartWaist}) {
        v.showSlot(slot, false);
        EXPECT_FALSE(v.canBeMounted()) << "slot " << slot;
        EXPECT_EQ(v.mountTypeFor(0, true), 5) << "slot " << slot;
        // Shown again before the next turn, so each part is tested as the one thing missing.
        v.showSlot(slot, true);
    }
    // Wings, limbs and the head do not matter.
    for (const int32_t slot : {V::kPartRWing, V::kPartHead, V::kPartRThigh, V::kPartTail}) {
        // Not shown again: the mount type is asked once, with all four of these hidden together.
        v.showSlot(slot, false);
    }
    EXPECT_EQ(v.mountTypeFor(0, false), 2);
}

// The query reports the hit points plus 10 and accepts when that sum is above zero, the mount type
// allows it and the vampire is on the ground.
TEST_F(VampireFeedTest, QueryTellsTheBloodAndWhetherItCanBeFedOn) {
    const struct {
        const char* what;
        const char* model;
        int32_t state;
        float hitPoints;
        bool onGround;
        // A slot of -1 stands for a row that hides no part.
        int32_t hiddenSlot;
        bool accepted;
    } cases[] = {
        {"whole, standing", "vamp.dfm", 0, 800.0f, true, -1, true},
        {"vampette walking", "vampette.dfm", 23, 120.0f, true, -1, true},
        {"the boss answers like any vampire", "hedrox.dfm", 0, 800.0f, true, -1, true},
        {"leaping, at full health", "vamp.dfm", 42, 800.0f, true, -1, false},
        {"dying", "vamp.dfm", 52, 800.0f, true, -1, false},
        {"without its waist", "vamp.dfm", 0, 800.0f, true, V::kPartWaist, false},
        {"without torso2", "vamp.dfm", 0, 800.0f, true, V::kPartTorso2, false},
        {"no blood: amount 0", "vamp.dfm", 0, -10.0f, true, -1, false},
        {"a little blood", "vamp.dfm", 0, -9.0f, true, -1, true},
        {"airborne", "vamp.dfm", 0, 800.0f, false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = fed(c.model, c.state);
        v.hitPoints = c.hitPoints;
        v.onGround = c.onGround ? 1 : 0;
        // Called for every row, so the rows with -1 count on showSlot leaving the vampire whole
        // for that slot.
        v.showSlot(c.hiddenSlot, false);
        TestWalker& heroine = feeder(v);
        // The accept byte goes in as 1, so the refused rows pass only if the query clears it.
        const SReply reply = feed(v, &heroine, 0, asked(0), 1);
        EXPECT_EQ(reply.handled, c.accepted ? 1 : 0);
        // With 800 hit points this is 810. At -10 it is 0 and the query refuses; at -9 it is 1 and
        // the query accepts, although the hit points are already below zero.
        EXPECT_EQ(reply.fields.drain, c.hitPoints + 10.0f);
        EXPECT_EQ(v.hitPoints, c.hitPoints) << "a query takes nothing";
    }
    V& v = fed();
    // The NaN carries through the sum, and an amount that is not a number must not count as blood.
    v.hitPoints = kNaN;
    EXPECT_EQ(feed(v, nullptr, 0).handled, 0) << "no feeder and hit points that are not a number";
    V& gone = fed();
    gone.createStatus = CREATE_DORMANT;
    EXPECT_EQ(feed(gone, nullptr, 0).handled, 0) << "no longer live";
    // Made live again before the fixture takes the vampire down.
    gone.createStatus = CREATE_LIVE;
}

// The refusals come from different places: leaping already fails the mount type, while the boss
// and the airborne vampire have a good mount type and are turned down afterwards.
TEST_F(VampireFeedTest, MountTakesAStandingVampireOnTheGroundButNeverTheBoss) {
    const struct {
        const char* what;
        const char* model;
        int32_t state;
        bool behind;
        bool onGround;
        bool accepted;
    } cases[] = {
        {"from the front", "vamp.dfm", 0, false, true, true},
        {"from behind", "vampette.dfm", 25, true, true, true},
        {"already held", "vamp.dfm", 101, false, true, true},
        {"the boss", "hedrox.dfm", 0, false, true, false},
        {"airborne", "vamp.dfm", 0, false, false, false},
        {"leaping", "vamp.dfm", 42, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = fed(c.model, c.state);
        v.onGround = c.onGround ? 1 : 0;
        TestWalker& heroine = feeder(v, c.behind);
        const SReply reply = feed(v, &heroine, 1, asked(c.behind ? 1 : 0));
        // The boss and the airborne vampire are still logged with type 2, which is how the order
        // of the checks shows. Only the leaping row yields 5.
        const int32_t mountType = c.state == 42 ? 5 : c.behind ? 3 : 2;
        // The whole text is compared, so the mount must log this one line and nothing else, and it
        // must do so for refused mounts too.
        EXPECT_EQ(debugText(), "CVampire::feedOnMe(eFeedStateMount) mountType = " + std::to_string(mountType) +
                                   ", fromBehind = " + (c.behind ? "1" : "0") + "\n");
        EXPECT_EQ(v.victimInfo.victim, &heroine) << "the feeder is the victim, taken or not";
        EXPECT_EQ(v.victimInfo.sightState, 1);
        EXPECT_EQ(reply.fields.mountAccepted, c.accepted ? 1 : 0);
        EXPECT_EQ(reply.handled, c.accepted ? 1 : 0) << "the accept byte answers the mount";
        // An accepted mount sets level 4 outright. It is not read from the timer: a front mount on
        // a whole vampire starts the timer at 4.0, which drainLevelFor would turn into level 2.
        EXPECT_EQ(v.drainLevel, c.accepted ? 4 : 0);
        EXPECT_EQ(reply.fields.standingMountFlag, c.accepted ? 1 : 0);
        // Her upright seize for every standing mount, front or behind: the front one's stab is
        // never taken.
        EXPECT_EQ(reply.fields.seizeAnimation, c.accepted ? 1 : 0);
        // A vampire already in the held state is accepted without asking for 101 again.
        if (c.accepted && c.state != 101) {
            EXPECT_EQ(v.motion.desiredState, 101);
        } else {
            EXPECT_EQ(v.motion.desiredState, kNoRequest);
        }
    }
    V& v = fed();
    // Sent without a feeder; the mount must cope with the null requester.
    feed(v, nullptr, 1);
    EXPECT_EQ(v.victimInfo.victim, nullptr) << "no feeder, no victim";
}

// The rows fit a sum: 4 s, plus 4 from behind, plus 4 when down, plus 7 times the share of hit
// points missing, capped at 15. At half from the front that gives 4 + 3.5 = 7.5; down, from behind
// and at a tenth it is 12 + 6.3 = 18.3, cut to 15.
TEST_F(VampireFeedTest, MountStartsTheFeedTimerOnlyWhenNoneRuns) {
    const struct {
        const char* what;
        bool behind;
        int32_t stance;
        float hitPoints;
        // The divisor of the share. At 0 there is no share to compute and the vampire counts as
        // fully drained, 4 + 7 = 11; at twice the maximum the share is held at whole, so the timer
        // does not fall below 4.
        float maxHitPoints;
        float timer;
    } cases[] = {
        {"whole, from the front", false, 2, 800.0f, 800.0f, 4.0f},
        {"whole, from behind", true, 2, 800.0f, 800.0f, 8.0f},
        {"down, from behind", true, 0, 800.0f, 800.0f, 12.0f},
        {"at half, from the front", false, 2, 400.0f, 800.0f, 7.5f},
        {"down, from behind, at a tenth: 18.3 kept at 15", true, 0, 80.0f, 800.0f, 15.0f},
        {"no maximum counts as drained", false, 2, 800.0f, 0.0f, 11.0f},
        {"more than the maximum counts as whole", false, 2, 1600.0f, 800.0f, 4.0f},
        {"hit points that are not a number count as none", false, 2, kNaN, 800.0f, 11.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = fed();
        v.stance = c.stance;
        v.hitPoints = c.hitPoints;
        v.maxHitPoints = c.maxHitPoints;
        TestWalker& heroine = feeder(v, c.behind);
        feed(v, &heroine, 1, asked(c.behind ? 1 : 0));
        EXPECT_FLOAT_EQ(v.feedTimer, c.timer);
        // A mount while the timer runs keeps it.
        v.feedTimer = 2.0f;
        // Repeats the same mount with 2.0 on the clock. Were the timer started again, repeated
        // mounting could hold the vampire forever.
        feed(v, &heroine, 1, asked(c.behind ? 1 : 0));
        EXPECT_EQ(v.feedTimer, 2.0f);
    }
    // Refused mounts start it too.
    V& boss = fed("hedrox.dfm");
    // The boss turns the mount down, yet its timer starts at the value of a whole vampire taken
    // from the front.
    feed(boss, nullptr, 1);
    EXPECT_FLOAT_EQ(boss.feedTimer, 4.0f);
}

// The steps lie between 10.4 and 10.6, between 6.7 and 6.8, and between 1.4 and 1.6 seconds. The
// timer itself gives no level below 1, even when it is zero or not a number; level 0 is what the
// release leaves.
TEST_F(VampireFeedTest, DrainLevelFallsWithTheFeedTimer) {
    const struct {
        float timer;
        int32_t level;
    } cases[] = {{15.0f, 4}, {10.6f, 4}, {10.4f, 3}, {6.8f, 3}, {6.7f, 2},
                 {1.6f, 2},  {1.4f, 1},  {0.0f, 1},  {kNaN, 1}};
    V& v = fed();
    for (const auto& c : cases) {
        v.feedTimer = c.timer;
        EXPECT_EQ(v.drainLevelFor(), c.level) << "timer " << c.timer;
        // A drink sets the level it finds.
        v.drainLevel = 0;
        pose(v, 102);
        feed(v, nullptr, 4, asked(0, 1.0f));
        EXPECT_EQ(v.drainLevel, c.level) << "timer " << c.timer;
    }
}

// The stab is refused in a feedable state, in the held state and in one that cannot be fed on. The
// difference between them is the warning, which the leaping vampire does not log.
TEST_F(VampireFeedTest, StabIsAlwaysRefused) {
    for (const int32_t state : {0, 101, 42}) {
        SCOPED_TRACE(state);
        V& v = fed("vamp.dfm", state);
        TestWalker& heroine = feeder(v);
        SFeedFields ask;
        // Both the ended flag and the accept byte go in as 1, so the refusal is seen to clear them
        // rather than just leave them at zero.
        ask.ended = 1;
        const SReply reply = feed(v, &heroine, 2, ask, 1);
        std::string expected = "CVampire::feedOnMe(eFeedStateStab)\n";
        if (state != 42) {
            expected += "WARNING: We're not in a state that we can be stabbed!\n";
        }
        EXPECT_EQ(debugText(), expected);
        EXPECT_EQ(reply.handled, 0);
        EXPECT_EQ(reply.fields.ended, 0);
        // Posing left no request behind, so a desired state equal to the current one shows that
        // the stab asks for it and does not merely do nothing.
        EXPECT_EQ(v.motion.desiredState, state) << "its own state is asked again";
        EXPECT_EQ(v.hitPoints, 800.0f);
    }
}

// The bite does its steps whatever motion follows: wings gone, body levelled, event raised, blood
// taken. The rows differ in the motion asked for and in the stance.
TEST_F(VampireFeedTest, BiteTakesTheWingsRaisesTheEventAndMovesTheMotion) {
    const struct {
        const char* what;
        int32_t state;
        int32_t stance;
        // Read as a drain level, 15.0 is level 4, 8.0 is level 3, 2.0 is level 2 and 1.0 is level
        // 1. A standing vampire is moved to the drunk-from state at level 2 and above, not at
        // level 1.
        float timer;
        int32_t requested;
        // Goes from 2 to 0 in the two rows where the bite sends a bitten vampire, 104 or 107, to
        // the drained state that follows it, 105 or 108.
        int32_t stanceAfter;
    } cases[] = {
        {"held: drunk from", 101, 2, 4.0f, 102, 2},
        {"standing, level 4", 0, 2, 15.0f, 102, 2},
        {"standing, level 2", 0, 2, 2.0f, 102, 2},
        {"standing, level 1", 0, 2, 1.0f, kNoRequest, 2},
        {"down", 0, 0, 15.0f, kNoRequest, 0},
        {"already drunk from", 102, 2, 15.0f, kNoRequest, 2},
        {"bitten on its back: drained there, down", 104, 2, 8.0f, 105, 0},
        {"bitten on its front: drained there, down", 107, 2, 8.0f, 108, 0},
        {"drained on its back", 105, 0, 8.0f, kNoRequest, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        *gEventList = CEventList();
        V& v = fed("vamp.dfm", c.state);
        v.stance = c.stance;
        v.feedTimer = c.timer;
        // Pitch and roll are given so that the levelling shows: 0.3 and -0.2 must go to zero while
        // the yaw of 1.2 stays.
        v.setOrientationKeepMotion(CVector{0.3f, 1.2f, -0.2f});
        TestWalker& heroine = feeder(v);
        const SReply reply = feed(v, &heroine, 3, asked(0, 25.0f));
        EXPECT_FALSE(v.hasPart(V::kPartRWing));
        EXPECT_FALSE(v.hasPart(V::kPartLWing));
        EXPECT_TRUE(near(v.angles, CVector{0.0f, 1.2f, 0.0f})) << "level, the yaw kept";
        // The result is an index, so zero or more means found. The list is emptied for every row,
        // which ties the event to this bite.
        EXPECT_GE(gEventList->findPersistentEvent("GetBloodStorm"), 0);
        EXPECT_EQ(v.motion.desiredState, c.requested);
        EXPECT_EQ(v.stance, c.stanceAfter);
        // 800 - 25 = 775 in every row, including those where no motion is asked for.
        EXPECT_EQ(v.hitPoints, 775.0f);
        EXPECT_EQ(reply.handled, 1);
        EXPECT_EQ(reply.fields.bloodDrawn, 1);
        EXPECT_EQ(reply.fields.ended, 0);
    }
}

// The wings and the event come before the check whether it can be fed on; everything after that
// check is skipped.
TEST_F(VampireFeedTest, BiteOfAVampireThatCannotBeFedOnTakesOnlyItsWings) {
    // Leaping, healing and dying lie outside the feedable states: nothing but the first step.
    for (const int32_t state : {42, 100, 53}) {
        SCOPED_TRACE(state);
        *gEventList = CEventList();
        V& v = fed("vamp.dfm", state);
        // This would read as drain level 4. The level is still 0 at the end, so the refusal comes
        // before the level is set.
        v.feedTimer = 15.0f;
        const SReply reply = feed(v, nullptr, 3, asked(0, 25.0f), 1);
        EXPECT_FALSE(v.hasPart(V::kPartRWing));
        EXPECT_GE(gEventList->findPersistentEvent("GetBloodStorm"), 0);
        EXPECT_EQ(reply.handled, 0);
        EXPECT_EQ(reply.fields.bloodDrawn, 0);
        EXPECT_EQ(v.hitPoints, 800.0f);
        EXPECT_EQ(v.motion.desiredState, kNoRequest);
        EXPECT_EQ(v.drainLevel, 0);
    }
}

// Both kinds of drink share one set of expectations. The yaw starts at 1.0 and the turn is applied
// in the held and drunk-from rows: 1.0 + 0.5 = 1.5 and 1.0 - 0.25 = 0.75. A standing vampire
// ignores it.
TEST_F(VampireFeedTest, DrinksTurnTheHeldVampireAndTakeOnlyUsableBlood) {
    const struct {
        const char* what;
        int32_t state;
        float yawChange;
        // A NaN or negative amount takes nothing, and so cannot heal the vampire, but the drink
        // still counts as drawn while blood is left.
        float amount;
        float hitPoints;
        float yaw;
        // The last drink is not cut to what is left: 4 - 10 gives -6 and still succeeds. The next
        // one would find no blood and be refused, as the row starting at 0 is.
        float hitPointsAfter;
        bool drawn;
    } cases[] = {
        {"held", 101, 0.5f, 10.0f, 800.0f, 1.5f, 790.0f, true},
        {"drunk from", 102, -0.25f, 10.0f, 800.0f, 0.75f, 790.0f, true},
        {"standing: no turn", 0, 0.5f, 10.0f, 800.0f, 1.0f, 790.0f, true},
        {"a turn that is not a number", 102, kNaN, 10.0f, 800.0f, 1.0f, 790.0f, true},
        {"an amount that is not a number", 102, 0.0f, kNaN, 800.0f, 1.0f, 800.0f, true},
        {"a negative amount", 102, 0.0f, -50.0f, 800.0f, 1.0f, 800.0f, true},
        {"the last blood overdrawn", 102, 0.0f, 10.0f, 4.0f, 1.0f, -6.0f, true},
        {"no blood left", 102, 0.0f, 10.0f, 0.0f, 1.0f, 0.0f, false},
    };
    for (const int32_t kind : {4, 5}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
            V& v = fed("vamp.dfm", c.state);
            v.hitPoints = c.hitPoints;
            // Eight seconds read as level 3, which every row ends with, also the one where no
            // blood can be drawn.
            v.feedTimer = 8.0f;
            v.setOrientationKeepMotion(CVector{0.0f, 1.0f, 0.0f});
            SFeedFields ask = asked(0, c.amount);
            ask.yawChange = c.yawChange;
            const SReply reply = feed(v, nullptr, kind, ask);
            EXPECT_NEAR(v.angles.y, c.yaw, 1e-5f);
            EXPECT_EQ(v.hitPoints, c.hitPointsAfter);
            EXPECT_EQ(reply.handled, c.drawn ? 1 : 0);
            EXPECT_EQ(reply.fields.bloodDrawn, c.drawn ? 1 : 0);
            EXPECT_EQ(v.drainLevel, 3);
            EXPECT_EQ(v.motion.desiredState, kNoRequest) << "drinks ask no motion";
            EXPECT_TRUE(v.hasPart(V::kPartRWing)) << "only the bite takes the wings";
        }
    }
}

// Breaking free needs both a level of 1 and one of the two drained states, 105 or 108. The level
// is the one stored on the vampire, not one worked out from the timer.
TEST_F(VampireFeedTest, BreakingFreeReadsTheLevelLeftByThePreviousDrink) {
    const struct {
        int32_t level;
        int32_t state;
        bool breaks;
    } cases[] = {{1, 105, true}, {1, 108, true}, {2, 105, false}, {4, 108, false}, {1, 102, false}, {1, 101, false}};
    V& v = fed();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " state " << c.state);
        v.drainLevel = c.level;
        // The flag and the ended field start at the opposite of what is expected, so each row
        // proves that they are written both when it breaks free and when it does not.
        v.brokeFree = c.breaks ? 0 : 1;
        SFeedFields request = asked(0, 12.0f);
        request.accepted = 1;
        request.ended = c.breaks ? 0 : 1;
        EXPECT_EQ(v.checkBrokeFree(request, 2, c.state), c.breaks);
        EXPECT_EQ(v.brokeFree, c.breaks ? 1 : 0);
        EXPECT_EQ(request.ended, c.breaks ? 1 : 0);
        EXPECT_EQ(request.accepted, c.breaks ? 0 : 1);
        // Breaking free wipes the amount, so no blood is taken afterwards; otherwise the 12 passes
        // through untouched.
        EXPECT_EQ(request.drain, c.breaks ? 0.0f : 12.0f);
    }
    // A drink in a feedable state clears a break-free left from before.
    v.brokeFree = 1;
    // Level 1 alone would be enough in a drained state. In the drunk-from state it is not, so the
    // stale flag and the ended field are both cleared and the drink is accepted.
    v.drainLevel = 1;
    pose(v, 102);
    SFeedFields ask = asked(0, 1.0f);
    ask.ended = 1;
    const SReply reply = feed(v, nullptr, 5, ask);
    EXPECT_EQ(v.brokeFree, 0);
    EXPECT_EQ(reply.fields.ended, 0);
    EXPECT_EQ(reply.handled, 1);
}

// Drained on its back or front, a vampire at drain level 1 breaks free of the drink: no blood,
// and the feeder is told the feed has ended; above level 1 the drink takes its blood.
TEST_F(VampireFeedTest, ADrainedVampireBreaksFreeOfTheDrinkOnTheGround) {
    const struct {
        int32_t state;
        int32_t level;
        bool breaks;
    } cases[] = {{105, 1, true}, {108, 1, true}, {105, 2, false}, {108, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " level " << c.level);
        V& v = fed("vamp.dfm", c.state);
        v.stance = 0;
        // The timer has to agree with the level: a drink sets the level anew, and the second
        // request of the row reads it. 1.0 gives level 1 again, 8.0 gives level 3, which like the
        // starting 2 is no break-free.
        v.feedTimer = c.level == 1 ? 1.0f : 8.0f;
        v.drainLevel = c.level;
        TestWalker& heroine = feeder(v);
        for (const int32_t kind : {3, 4}) {
            // Taken anew for each request, as the bite and the drink that follows take 20 each
            // from a vampire that does not break free.
            const float before = v.hitPoints;
            const SReply reply = feed(v, &heroine, kind, asked(0, 20.0f));
            EXPECT_EQ(v.brokeFree, c.breaks ? 1 : 0) << kind;
            EXPECT_EQ(reply.fields.ended, c.breaks ? 1 : 0) << kind;
            EXPECT_EQ(reply.fields.bloodDrawn, c.breaks ? 0 : 1) << kind;
            EXPECT_FLOAT_EQ(v.hitPoints, c.breaks ? before : before - 20.0f) << kind;
        }
        // Let go, it gets up.
        feed(v, &heroine, 7);
        // Either 800 or 760 of 800 hit points are left, well above half, so the release asks for
        // standing and not for staggering.
        EXPECT_EQ(v.motion.desiredState, 0);
        EXPECT_EQ(v.deathState(), 0);
    }
}

// A release that kills turns the death by the record's point: the vampire's place (5 further
// down z when it was drained), read as the direction the death comes from.
TEST_F(VampireFeedTest, AReleaseDeathTurnsByTheRecordsPoint) {
    const struct {
        const char* what;
        int32_t state;
        float hitPoints;
        CVector at;
        // The four deaths by side are 52 ahead, 53 left, 54 right and 55 behind. The vampire faces
        // +z here, with -x on its left.
        int32_t death;
    } cases[] = {
        {"cannot be fed on, ahead", 42, 800.0f, {0.0f, 0.0f, 20.0f}, 52},
        {"cannot be fed on, to the left", 42, 800.0f, {-20.0f, 0.0f, 0.5f}, 53},
        {"cannot be fed on, to the right", 42, 800.0f, {20.0f, 0.0f, 0.5f}, 54},
        {"cannot be fed on, behind", 42, 800.0f, {1.0f, 0.0f, -20.0f}, 55},
        {"drained standing, 5 further down z", 102, 0.0f, {0.0f, 0.0f, 3.0f}, 55},
        {"drained standing, ahead", 102, 0.0f, {0.0f, 0.0f, 8.0f}, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = fed("vamp.dfm", c.state);
        // The yaw is zero, so world axes and the vampire's own axes agree and the rows can be read
        // directly.
        v.setPositionAndOrientation(c.at, CVector{0.0f, 0.0f, 0.0f});
        v.hitPoints = c.hitPoints;
        feed(v, nullptr, 7);
        EXPECT_EQ(v.motion.desiredState, c.death);
        // Also in the leaping rows, which started with all 800: the kill empties the hit points
        // whatever was left.
        EXPECT_EQ(v.hitPoints, 0.0f);
    }
}

// The check is made before the subtraction and the result is not held at zero: 5 - 8 leaves -3 and
// reports success, and the next call finds nothing and changes nothing.
TEST_F(VampireFeedTest, DrainHitPointsTakesWhileAnyAreLeft) {
    V& v = fed();
    v.hitPoints = 5.0f;
    EXPECT_TRUE(v.drainHitPoints(8.0f));
    EXPECT_EQ(v.hitPoints, -3.0f);
    EXPECT_FALSE(v.drainHitPoints(8.0f));
    EXPECT_EQ(v.hitPoints, -3.0f);
    // Counts as having no hit points, so nothing is taken.
    v.hitPoints = kNaN;
    EXPECT_FALSE(v.drainHitPoints(1.0f));
}

// Unlike the other requests, the storm changes the motion itself at once, so the current state and
// not the desired one is checked.
TEST_F(VampireFeedTest, BloodStormStartsTheDeathMotionTumblesLateAndDrains) {
    V& v = fed("vamp.dfm", 102);
    v.setOrientationKeepMotion(CVector{0.0f, 0.5f, 0.0f});
    SReply reply = feed(v, nullptr, 6, asked(0, 100.0f), 1);
    ASSERT_EQ(v.currentState(), 57);
    EXPECT_STREQ(v.motion.getCurrentMotion()->name, "bloodstormdeath");
    // The starting frame may vary, so only its range of 0 to 14 is fixed here.
    EXPECT_GE(v.motion.curFrameNumber, 0.0f);
    EXPECT_LE(v.motion.curFrameNumber, 14.0f);
    EXPECT_EQ(v.motion.tweenType, 6) << "a motion-to-motion blend";
    EXPECT_EQ(v.hitPoints, 700.0f);
    EXPECT_EQ(reply.handled, 1) << "the result is left as it was";
    // Sent again with the byte at 0. Together with the 1 above this shows that the storm neither
    // sets nor clears it.
    reply = feed(v, nullptr, 6, asked(0, 100.0f), 0);
    EXPECT_EQ(reply.handled, 0);

    // While in the storm no new blend starts; the body tumbles only past the third phase.
    const struct {
        float frame;
        bool tumbles;
    } phases[] = {{8.0f, false}, {12.0f, false}, {12.5f, true}, {19.0f, true}};
    for (const auto& p : phases) {
        SCOPED_TRACE(p.frame);
        pose(v, 57, p.frame);
        // Put back for every phase, so the turn measured below belongs to a single request.
        v.setOrientationKeepMotion(CVector{0.0f, 0.5f, 0.0f});
        feed(v, nullptr, 6, asked(0, 1.0f));
        // An unchanged frame shows that the storm motion was not started again, which would hold
        // the vampire at its beginning.
        EXPECT_EQ(v.motion.curFrameNumber, p.frame);
        if (p.tumbles) {
            EXPECT_GE(v.angles.y, 0.5f);
            // The turn varies, so its limits are checked: at most 2 pi a second for yaw and pi a
            // second for pitch. With a step of 1/30 s that is about 0.209 and 0.105.
            EXPECT_LE(v.angles.y, 0.5f + 2.0f * kPi * kFrame + 1e-5f);
            EXPECT_GE(v.angles.x, 0.0f);
            EXPECT_LE(v.angles.x, kPi * kFrame + 1e-5f);
            // Zero lies within both limits above, so this makes sure that it turned at all.
            EXPECT_GT(std::fabs(v.angles.y - 0.5f) + std::fabs(v.angles.x), 0.0f);
        } else {
            EXPECT_TRUE(near(v.angles, CVector{0.0f, 0.5f, 0.0f}));
        }
    }
    // A frame step that is not usable tumbles by nothing.
    gGame->frameStep = kNaN;
    // Frame 18 is past the limit, so without the NaN step this request would tumble.
    pose(v, 57, 18.0f);
    v.setOrientationKeepMotion(CVector{0.0f, 0.5f, 0.0f});
    feed(v, nullptr, 6, asked(0, 1.0f));
    EXPECT_TRUE(near(v.angles, CVector{0.0f, 0.5f, 0.0f}));
    // Hit points at 0 are left there.
    v.hitPoints = 0.0f;
    feed(v, nullptr, 6, asked(0, 100.0f));
    EXPECT_EQ(v.hitPoints, 0.0f);
}

// Uses a model that lacks the motion, to show that the drain does not depend on it.
TEST_F(VampireFeedTest, BloodStormWithoutItsMotionOnlyDrains) {
    creaturerig::SCreatureRigDesc rig = creaturerig::vampireRig(2);
    // The state stays in the rig and loses just its motion name, so the state numbers after it do
    // not shift.
    for (creaturerig::SStateMotion& m : rig.motions) {
        if (m.name == "bloodstormdeath") {
            m.name.clear();
        }
    }
    for (const auto& [path, bytes] : creaturerig::creatureFiles("nostorm", rig)) {
        folder.write(path, bytes);
    }
    V& v = fed("nostorm.dfm", 0);
    feed(v, nullptr, 6, asked(0, 100.0f));
    // With no such motion to find, the vampire keeps the state it was in, while the 100 hit points
    // are still taken.
    EXPECT_EQ(v.currentState(), 0);
    EXPECT_EQ(v.hitPoints, 700.0f);
}

// At half of its hit points or above, a released vampire stands (0); below half it staggers (3);
// with none left, or in a state that cannot be fed on, it dies.
TEST_F(VampireFeedTest, ReleaseStandsStaggersOrKills) {
    const struct {
        const char* what;
        int32_t state;
        float hitPoints;
        float maxHitPoints;
        int32_t requested;
        // The ranges fit 10 s times the missing share plus up to 5 s more. 399 of 800 gives 5.01
        // to 10.01, a tenth gives 9 to 14, and no maximum counts as all missing, 10 to 15. The
        // bounds leave a little room for rounding.
        float stunLeast;
        float stunMost;
    } cases[] = {
        {"whole", 102, 800.0f, 800.0f, 0, 0.0f, 0.0f},
        {"exactly half", 101, 400.0f, 800.0f, 0, 0.0f, 0.0f},
        {"just below half", 102, 399.0f, 800.0f, 3, 5.0f, 10.05f},
        {"a tenth", 0, 80.0f, 800.0f, 3, 8.999f, 14.0f},
        {"no maximum", 102, 10.0f, 0.0f, 3, 10.0f, 15.0f},
        {"drained: dies", 102, 0.0f, 800.0f, kDies, 0.0f, 0.0f},
        {"hit points that are not a number: dies", 102, kNaN, 800.0f, kDies, 0.0f, 0.0f},
        {"cannot be fed on: dies", 42, 800.0f, 800.0f, kDies, 0.0f, 0.0f},
        {"whole, bitten on its back", 104, 800.0f, 800.0f, 0, 0.0f, 0.0f},
        {"whole, drained on its back", 105, 800.0f, 800.0f, 0, 0.0f, 0.0f},
        {"whole, fed on on its front", 106, 800.0f, 800.0f, 0, 0.0f, 0.0f},
        {"just below half, drained on its front", 108, 399.0f, 800.0f, 3, 5.0f, 10.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = fed("vamp.dfm", c.state);
        v.hitPoints = c.hitPoints;
        v.maxHitPoints = c.maxHitPoints;
        // The timer and the level start away from zero, so the clearing at the end of the release
        // can be seen.
        v.feedTimer = 6.0f;
        v.drainLevel = 3;
        feed(v, nullptr, 7);
        // Searching backwards from position 0 tests for a prefix: the release must log its line
        // first, and a death may log more after it.
        EXPECT_EQ(debugText().rfind("CVampire::feedOnMe(eFeedStateRelease)\n", 0), 0u) << debugText();
        if (c.requested == kDies) {
            // The death chooses its motion among the dying states.
            EXPECT_GE(v.motion.desiredState, 52);
            EXPECT_LE(v.motion.desiredState, 59);
        } else {
            EXPECT_EQ(v.motion.desiredState, c.requested);
        }
        EXPECT_GE(v.stunTimer, c.stunLeast);
        EXPECT_LE(v.stunTimer, c.stunMost);
        EXPECT_EQ(v.feedTimer, 0.0f);
        EXPECT_EQ(v.drainLevel, 0);
    }
}

TEST_F(VampireFeedTest, PlacementIsTheMountCarriedToTheWorld) {
    V& v = fed("vamp.dfm", 0);
    // Away from the origin and turned, so a local offset mistaken for a world position would not
    // match.
    v.setPositionAndOrientation(CVector{20.0f, 0.0f, 12.0f}, CVector{0.0f, 0.7f, 0.0f});
    pose(v, 0);
    // Outside the held states the zero alignment: the vampire's own place.
    SReply reply = feed(v, nullptr, 0);
    EXPECT_TRUE(near(reply.fields.alignPosition, v.position));
    EXPECT_TRUE(near(reply.fields.alignAngles, v.angles));
    // The placement is stored on the vampire as well as sent back; the last part of this test
    // depends on that stored copy.
    EXPECT_TRUE(near(v.lastMountPosition, v.position));
    // Held, the offset of the mount type on the pelvis.
    for (const int32_t mountType : {2, 3}) {
        // Held, drunk from, bitten and drained on its back or front: she stays on its pelvis.
        for (int32_t state = 101; state <= 108; ++state) {
            SCOPED_TRACE(testing::Message() << "mount " << mountType << " state " << state);
            pose(v, state);
            reply = feed(v, nullptr, 0, asked(mountType == 3 ? 1 : 0));
            CVector local;
            // The expected place is built by hand from the same mount transform: its translation
            // is in the vampire's space and is carried to the world.
            getTranslation(v.getMountingInfo(mountType), local);
            CVector at;
            v.localToWorld(at, local);
            EXPECT_TRUE(near(reply.fields.alignPosition, at));
            // Guards the check above, which would also pass with a zero offset.
            EXPECT_FALSE(near(at, v.position, 0.1f)) << "not the vampire's own place";
            EXPECT_TRUE(near(v.lastMountPosition, at));
            EXPECT_TRUE(near(v.lastMountAngles, reply.fields.alignAngles));
            EXPECT_FALSE(near(reply.fields.alignAngles, v.angles, 0.01f)) << "the mount's own angles";
        }
    }
    // Once it cannot be fed on, the last placement is handed on.
    const CVector last = v.lastMountPosition;
    pose(v, 42);
    // Moved away by 20, so a placement computed anew would differ from the stored one.
    v.setPositionAndOrientation(CVector{40.0f, 0.0f, 12.0f}, CVector{0.0f, 0.0f, 0.0f});
    reply = feed(v, nullptr, 7);
    EXPECT_TRUE(near(reply.fields.alignPosition, last));
    EXPECT_TRUE(near(v.lastMountPosition, last));
}

// State 101 could be fed on if the vampire stood on the ground. In the air even the blood storm
// clears the accept byte, which it leaves alone otherwise.
TEST_F(VampireFeedTest, AnAirborneVampireAnswersEveryRequestWithAFailure) {
    for (int32_t kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        V& v = fed("vamp.dfm", 101);
        v.onGround = 0;
        v.feedTimer = 8.0f;
        const SReply reply = feed(v, nullptr, kind, asked(0, 1.0f), 1);
        EXPECT_EQ(reply.handled, 0);
    }
}

// The numbers just outside 0 to 7 and one far outside. Nothing is drained, timed, asked or logged,
// but the placement is still written, as it is after known requests.
TEST_F(VampireFeedTest, UnknownFeedStatesOnlyPlace) {
    for (const int32_t kind : {-1, 8, 100}) {
        SCOPED_TRACE(kind);
        V& v = fed("vamp.dfm", 101);
        v.feedTimer = 8.0f;
        const SReply reply = feed(v, nullptr, kind, asked(0, 5.0f), 1);
        EXPECT_EQ(reply.handled, 1) << "the result is left as it was";
        EXPECT_EQ(reply.fields.drain, 5.0f);
        EXPECT_EQ(v.hitPoints, 800.0f);
        EXPECT_EQ(v.feedTimer, 8.0f);
        EXPECT_EQ(v.motion.desiredState, kNoRequest);
        EXPECT_TRUE(debugText().empty());
        EXPECT_FALSE(near(reply.fields.alignPosition, v.position, 0.1f)) << "the held placement";
    }
}

// One vampire takes all the requests in order, so the hit points carry over: the storm finds them
// untouched at 800 and leaves 795, and the release after it empties them.
TEST_F(VampireFeedTest, AVampireWithoutItsModelAnswersEveryRequestSafely) {
    V v;
    v.onGround = 1;
    for (int32_t kind = -1; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        const SReply reply = feed(v, nullptr, kind, asked(1, 5.0f), 1);
        // The accept byte is checked for these kinds alone, since the storm and the unknown
        // requests leave it as it came in.
        if (kind >= 0 && kind <= 5) {
            EXPECT_EQ(reply.handled, 0) << "no motion: it cannot be fed on";
        }
        EXPECT_TRUE(near(reply.fields.alignPosition, CVector{0.0f, 0.0f, 0.0f}));
        if (kind == 6) {
            EXPECT_EQ(v.hitPoints, 795.0f) << "only the blood storm drains it, in any state";
        }
    }
    EXPECT_EQ(v.hitPoints, 0.0f) << "the release of a vampire that cannot be fed on kills it";
}

// Random requests of every kind, good and bad, with the motion jumping to each requested state
// and the timers counted down, never leave a level, timer or number out of bounds.
TEST_F(VampireFeedTest, RandomRequestsKeepTheVampireSound) {
    // Mixes ordinary amounts with huge, negative and NaN ones, which are used for both the blood
    // and the turn.
    const float values[] = {0.0f, 1.0f, -1.0f, 5.0f, 1e30f, -1e30f, kNaN, 3.0f, 12.0f, 400.0f};
    auto any = [&]() { return values[randomInt(0, 9)]; };
    for (int32_t run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // A fixed seed for each run, so a failure comes back with the same requests.
        seedRandom(300 + static_cast<uint32_t>(run));
        V& v = fed(run == 3 ? "hedrox.dfm" : "vamp.dfm");
        // This run starts without any blood and without a maximum, so the shares have no divisor.
        if (run == 2) {
            v.maxHitPoints = 0.0f;
            v.hitPoints = 0.0f;
        }
        TestWalker& heroine = feeder(v);
        for (int32_t i = 0; i < 200; ++i) {
            const float before = v.hitPoints;
            SFeedFields ask;
            ask.fromBehind = static_cast<uint8_t>(randomInt(0, 1));
            ask.drain = any();
            ask.yawChange = any();
            v.onGround = randomInt(0, 5) == 0 ? 0 : 1;
            const int32_t kind = randomInt(-2, 9);
            feed(v, randomInt(0, 3) == 0 ? nullptr : &heroine, kind, ask, static_cast<uint8_t>(randomInt(0, 1)));
            const int32_t wanted = v.motion.desiredState;
            // About half of the requested states are entered; the rest are left pending, so
            // requests also arrive while a motion is still asked for.
            if (wanted >= 0 && wanted != v.currentState() && randomInt(0, 1) == 0) {
                pose(v, wanted);
            }
            // Without the countdown the feed timer would not run down by itself, and mounts would
            // seldom find it at zero.
            v.updateTimers(kFrame);
            // No request may heal. The floor of 0 allows for a release that kills a vampire
            // already below zero, which lifts it to exactly 0. A NaN here fails as well.
            EXPECT_LE(v.hitPoints, std::max(before, 0.0f)) << "request " << i;
            EXPECT_GE(v.drainLevel, 0);
            EXPECT_LE(v.drainLevel, 4);
            EXPECT_GE(v.feedTimer, 0.0f);
            EXPECT_LE(v.feedTimer, 15.0f);
            EXPECT_TRUE(std::isfinite(v.stunTimer));
            for (const CVector& p : {v.lastMountPosition, v.lastMountAngles, v.position, v.angles}) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "request " << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The heroine's own feeding on a vampire

// A vampire that keeps the feed states it was asked.
class LoggedVampire : public CVampire {
public:
    // Notes the kind before handing the request on, so the log holds what was asked, in order,
    // whatever the answer does.
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        CVampire::feedOnMe(feed);
    }
    std::vector<int32_t> kinds;
};

// The heroine on the state-machine rig in the middle of a one-room level, played from her control
// block and her process with fixed frame steps, and a vampire standing 3 in front of her. The
// vampire's own frame is left out: each frame it jumps into the state it asked for (the rig has no
// transitions) and counts its timers down.
class VampireHeroineFeedTest : public HeroineRoomFixture {
protected:
    void SetUp() override {
        HeroineRoomFixture::SetUp();
        *gEventList = CEventList();
        for (const auto& [path, bytes] : creaturerig::vampireFiles(2)) {
            folder.write(path, bytes);
        }
        // A copy of the whole game state, taken before the settings below are changed, so TearDown
        // can put everything back in one assignment, her entry in the player control included.
        savedGame = *gGame;
        gGame->letterboxMode = 0;
        gGame->allowDamageFlag = 1;
        gGame->autoCenterPitch = 0;
        gGame->gravity = 32.0f;
        gGame->frameStep = kFrame;
        savedHero = gHeroes[0];
        seedRandom(11);
    }
    void TearDown() override {
        // The vampire goes first, while the room and the game it was linked into still stand.
        vampire.reset();
        // The heroine is a local of the test and is gone by now, so this pointer must not stay in
        // the global list.
        gHeroes[0] = savedHero;
        *gGame = savedGame;
        *gEventList = CEventList();
        HeroineRoomFixture::TearDown();
    }

    // The player's heroine facing +z, and the vampire 3 before her facing the yaw (0 away from her,
    // pi toward her).
    void meet(herostate::Heroine& hero, const float vampireYaw) {
        loadRoom();
        setUpHero(hero, kMiddle, 0.0f);
        hero.playerIndex = 0;
        gGame->playerControl.character = &hero;
        gHeroes[0] = &hero;
        // One frame on her own before the vampire exists, and one more at the end with it in the
        // world, before any test looks at them.
        hero.process(kFrame);
        vampire = std::make_unique<LoggedVampire>();
        LoggedVampire& v = *vampire;
        std::snprintf(v.name, sizeof(v.name), "Vampire");
        // The order matters: the model name before the setup that uses it, then the pose and the
        // box, and the link into the world last, with the box up to date.
        v.motion.setModelName("vamp.dfm");
        v.setPositionAndOrientation(kMiddle + CVector{0.0f, 0.0f, 3.0f}, CVector{0.0f, vampireYaw, 0.0f});
        v.setup();
        v.motion.updatePose();
        v.updateBoundingBox();
        v.linkIntoWorld();
        // Set by hand, because the vampire's own frame, which is left out here, does not run to
        // find the ground.
        v.onGround = 1;
        v.stance = 2;
        hero.process(kFrame);
    }
    // Stands in for the vampire's frame and runs after hers, so a state asked for by her request
    // is entered in the same step.
    void stepVampire() {
        LoggedVampire& v = *vampire;
        const int32_t wanted = v.motion.desiredState;
        // A state it is already in is not started again, which would hold its motion at frame 0,
        // and a dying vampire is left to its death.
        if (wanted >= 0 && wanted != v.currentState() && v.deathState() == 0) {
            v.motion.setMotion(wanted, 0.0f);
        }
        v.updateTimers(kFrame);
        v.motion.updatePose();
    }
    // Frames of both until the heroine has let go (out of her feeding states 67..75) or they run out;
    // the vampire's states are traced, each once per stay.
    bool feedUntilLetGo(herostate::Heroine& hero, const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            // She mashes the bite button.
            hero.controls.buttons[kBiteButton] = {};
            // Down for one frame in four and up for the other three, so each press arrives as a
            // new one.
            if (i % 4 == 0) {
                hero.controls.buttons[kBiteButton].state = 1;
            }
            hero.process(kFrame);
            stepVampire();
            const int32_t s = vampire->currentState();
            if (vampireTrace.empty() || vampireTrace.back() != s) {
                vampireTrace.push_back(s);
            }
            const int32_t h = hero.currentMotionState();
            // The first frame is let off because she may not have begun yet. She must be in a
            // feeding state by the second, or this would report that she let go before she ever
            // fed.
            if (i > 0 && (h < 67 || h > 75)) {
                return true;
            }
        }
        return false;
    }
    static constexpr int32_t kBiteButton = 4;
    const CVector kMiddle = {32.0f, 0.0f, 32.0f};
    std::unique_ptr<LoggedVampire> vampire;
    std::vector<int32_t> vampireTrace;
    CGame savedGame;
    CBraskActor* savedHero = nullptr;
    herostate::SoundLog sounds;
};

// Plays the whole exchange through her own state machine and then reads the log of requests from
// the vampire's side.
TEST_F(VampireHeroineFeedTest, FromBehindSheDrinksItDryAndLetsGo) {
    herostate::Heroine hero;
    meet(hero, 0.0f);
    LoggedVampire& v = *vampire;
    // Half health leaves room for the healing that the drinking should bring.
    hero.hitPoints = hero.maxHitPoints * 0.5f;
    const float wounded = hero.hitPoints;
    hero.controls.buttons[kBiteButton].state = 1;
    ASSERT_TRUE(feedUntilLetGo(hero, 30 * 20));
    EXPECT_EQ(hero.feedVictim, &v);
    EXPECT_NE(hero.feedReleased, 0);

    // Asked: the query, the mount, the seize's alignments, the bites, one release, then the
    // alignments of her letting go.
    const std::vector<int32_t>& kinds = v.kinds;
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], 0);
    EXPECT_EQ(kinds[1], 1);
    const auto firstBite = std::find(kinds.begin(), kinds.end(), 3);
    const auto release = std::find(kinds.begin(), kinds.end(), 7);
    ASSERT_NE(firstBite, kinds.end());
    // Must stop the test here: release + 1 is used below and would step past the end if there were
    // no release.
    ASSERT_NE(release, kinds.end());
    EXPECT_TRUE(std::all_of(kinds.begin() + 2, firstBite, [](const int32_t k) { return k == 0; }));
    // She bites once a frame, so more than 60 requests mean over two seconds at thirty frames a
    // second.
    EXPECT_GT(std::count(firstBite, release, 3), 60) << "seconds of drinking";
    EXPECT_TRUE(std::all_of(firstBite, release, [](const int32_t k) { return k == 3; }));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 7), 1);
    EXPECT_TRUE(std::all_of(release + 1, kinds.end(), [](const int32_t k) { return k == 0; }));

    // Held (101), then drunk from (102); the bite took its wings and raised the storm's event.
    EXPECT_NE(std::find(vampireTrace.begin(), vampireTrace.end(), 101), vampireTrace.end());
    EXPECT_NE(std::find(vampireTrace.begin(), vampireTrace.end(), 102), vampireTrace.end());
    EXPECT_FALSE(v.hasPart(CVampire::kPartRWing));
    EXPECT_FALSE(v.hasPart(CVampire::kPartLWing));
    EXPECT_GE(gEventList->findPersistentEvent("GetBloodStorm"), 0);
    EXPECT_EQ(v.victimInfo.victim, &hero);
    // She drank it dry and healed; the release cleared its feeding.
    EXPECT_LT(v.hitPoints, v.maxHitPoints * 0.01f);
    EXPECT_GT(hero.hitPoints, wounded);
    EXPECT_EQ(v.feedTimer, 0.0f);
    EXPECT_EQ(v.drainLevel, 0);
    // Both endings are allowed, since the last bite may leave a trace of blood or none.
    if (v.hitPoints > 0.0f) {
        // A drop of blood left: it staggers for 10 to 15 s.
        EXPECT_EQ(v.motion.desiredState, 3);
        // Less than a hundredth is left, so the missing share is above 0.99 and the stagger at
        // least 9.9 s. Up to two frames may have been counted off since the release.
        EXPECT_GE(v.stunTimer, 9.9f - 2.0f * kFrame);
    } else {
        // None left: it dies, neither standing nor staggering.
        EXPECT_NE(v.motion.desiredState, 0);
        EXPECT_NE(v.motion.desiredState, 3);
        EXPECT_EQ(v.stunTimer, 0.0f);
    }
}

// On the ground the vampire breaks free of her: facing her, its feed timer runs out while she
// drinks; once drunk from, its motion takes it down on its back or front (the rig's drunk-from
// motion loops: after a few frames the test moves it on, as the end of that motion does in the
// game), her bite drains it there, and at the last drain level it breaks free. She lets go, and
// it gets up alive.
TEST_F(VampireHeroineFeedTest, OnTheGroundItBreaksFreeAndSheLetsGo) {
    const struct {
        int32_t bitten;
        int32_t drained;
    } cases[] = {{104, 105}, {107, 108}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitten);
        vampireTrace.clear();
        // Held by pointer so that she can be destroyed before the vampire at the end of each row.
        auto held = std::make_unique<herostate::Heroine>();
        herostate::Heroine& hero = *held;
        meet(hero, kPi);
        LoggedVampire& v = *vampire;
        hero.hitPoints = hero.maxHitPoints * 0.5f;
        const float wounded = hero.hitPoints;
        hero.controls.buttons[kBiteButton].state = 1;
        int32_t drunkFrom = 0;
        bool letGo = false;
        // The same loop as feedUntilLetGo, written out because the vampire's motion has to be
        // moved on in the middle of it.
        for (int32_t i = 0; i < 30 * 20 && !letGo; ++i) {
            hero.controls.buttons[kBiteButton] = {};
            if (i % 4 == 0) {
                hero.controls.buttons[kBiteButton].state = 1;
            }
            hero.process(kFrame);
            stepVampire();
            // The count goes up just while it is drunk from, and equality lets the move happen
            // once, on the tenth such frame.
            if (v.currentState() == 102 && ++drunkFrom == 10) {
                v.motion.setMotion(c.bitten, 0.0f);
            }
            // Read after the move, so the bitten state gets into the trace as well.
            const int32_t s = v.currentState();
            if (vampireTrace.empty() || vampireTrace.back() != s) {
                vampireTrace.push_back(s);
            }
            const int32_t h = hero.currentMotionState();
            letGo = i > 0 && (h < 67 || h > 75);
        }
        ASSERT_TRUE(letGo);
        EXPECT_NE(std::find(vampireTrace.begin(), vampireTrace.end(), c.drained), vampireTrace.end());
        // A whole vampire taken from the front has 4 s on its feed timer and reaches level 1 at
        // about 1.5 s left, so this comes well within the twenty seconds of the loop.
        EXPECT_EQ(v.brokeFree, 1);
        EXPECT_GT(hero.hitPoints, wounded) << "she drank before it broke free";
        EXPECT_EQ(std::count(v.kinds.begin(), v.kinds.end(), 7), 1);
        EXPECT_NE(hero.feedReleased, 0);
        EXPECT_EQ(v.feedTimer, 0.0f);
        EXPECT_EQ(v.drainLevel, 0);
        // Released with blood left: it stands or staggers, alive.
        EXPECT_GT(v.hitPoints, 0.0f);
        EXPECT_EQ(v.deathState(), 0);
        EXPECT_TRUE(v.motion.desiredState == 0 || v.motion.desiredState == 3) << v.motion.desiredState;
        // Her first, as at the end of every test.
        held.reset();
        // Gone before the next row, whose meet() loads the room anew before it replaces the
        // vampire.
        vampire.reset();
    }
}

// A vampire is never stabbed: its standing mount, from the front too, takes her upright seize,
// whose bites and drinks it answers.
TEST_F(VampireHeroineFeedTest, FromTheFrontHerUprightHoldDrinksWithoutAStab) {
    herostate::Heroine hero;
    meet(hero, kPi);
    LoggedVampire& v = *vampire;
    hero.controls.buttons[kBiteButton].state = 1;
    // Three seconds with the bite button set once beforehand and not touched again by the test,
    // long enough to get from the mount to her first bites.
    for (int32_t i = 0; i < 30 * 3; ++i) {
        hero.process(kFrame);
        stepVampire();
    }
    const std::vector<int32_t>& kinds = v.kinds;
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[1], 1);
    // Searched over the whole log: the seize for a standing mount leads straight to biting, so the
    // refused stab is not even asked for.
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), 2), kinds.end()) << "no stab";
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 3), kinds.end()) << "her bite";
    EXPECT_LT(v.hitPoints, v.maxHitPoints) << "drunk from";
}

}  // namespace
