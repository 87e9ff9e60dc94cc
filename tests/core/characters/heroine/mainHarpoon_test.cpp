// The heroine's harpoon on the state-machine rig in a one-room level: the throw at nothing, walls
// of several surfaces, actors that let it pass, refuse, accept or latch, the pull and bring-in,
// letting go, targets that vanish, the auto-aim, the strike of a breaking hold, and a randomized
// run of the state machine.
#include "tests/core/characters/heroine/HeroActionFixture.h"
#include "TestMissionActors.h"
#include "core/characters/harpoonRequest.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One frame at 30 frames per second, in seconds; the frame limits in the loops below are counted
// in these steps.
constexpr float kDt = 1.0f / 30.0f;

// A character in the world with a box; its answers to the harpoon are the test's.
class HarpoonActor : public TestWalker {
public:
    // Two units across and 30 tall, standing on its position, so a throw at hand height meets its
    // near face 1 unit in front of its centre.
    HarpoonActor() { box = {{-1.0f, 0.0f, -1.0f}, {1.0f, 30.0f, 1.0f}}; }
    ~HarpoonActor() override { unlinkFromWorld(); }
    void placeAt(const CVector& at) {
        position = at;
        updateBounds();
        linkIntoWorld();
    }
    // The surface is filled in only on a hit. It selects the sound when the actor refuses and the
    // harpoon bounces off it as off a wall.
    bool hitTest(CCollisionInfo& query) override {
        if (!hitTestBox(query)) {
            return false;
        }
        query.hitGroundType = material;
        return true;
    }
    void takeDamage(SDamageInfo& damage) override {
        // The copy is taken before struck is changed, so hits shows the blow as it was sent.
        hits.push_back(damage);
        if (passThrough) {
            // Reports that the blow did not land, which lets the harpoon fly on through the actor.
            damage.struck = 0;
        }
    }
    // Request kinds seen in these tests: 0 may it catch, 1 start pulling, 2 a step of the pull, 5
    // let go, 6 latch. The exchange is read from the feed, changed, and written back, since the
    // hero reads the answers from there.
    void harpoonMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        SHarpoonExchange exchange = readHarpoonExchange(feed);
        // Stored before the answers are filled in, so tests see what the hero sent and not what
        // came back.
        requests.push_back(exchange);
        // The body and the held point move by the same step. With followsPull off both stay put,
        // which is how a test makes the hold break.
        if (feed.kind == 2 && followsPull) {
            position = position + exchange.pull;
            point = point + exchange.pull;
        }
        // The remaining answers are still written after a refusal, so the hero has to look at
        // handled before using any of them.
        feed.handled = refused.count(feed.kind) != 0 ? 0 : 1;
        if (givesPoint) {
            exchange.point = point;
        }
        exchange.holdMode = holdMode;
        exchange.attachPosition = {1.0f, 2.0f, 3.0f};
        exchange.attachAngles = {0.1f, 0.2f, 0.3f};
        writeHarpoonExchange(feed, exchange);
    }
    int32_t material = GROUND_FLESH;
    bool passThrough = false;
    bool givesPoint = true;
    bool followsPull = true;
    int32_t holdMode = 1;
    CVector point = {0.0f, 0.0f, 0.0f};
    // Request kinds answered with handled 0; an empty set accepts everything.
    std::set<int32_t> refused;
    std::vector<int32_t> kinds;
    std::vector<SHarpoonExchange> requests;
    std::vector<SDamageInfo> hits;
};

float distance(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

class HarpoonTest : public HeroActionTest {
protected:
    // Throws (motion event 4000 or 4004) and flies until the flight ends; the last request.
    static int32_t throwAndFly(CMainCharacter& hero, const bool latch = false) {
        hero.handleMotionEvent(latch ? 4004 : 4000);
        int32_t requested = -1;
        // Sixty frames, 2 seconds, bound the loop in case the flight does not end; callers check
        // the state afterwards.
        for (int32_t frame = 0; frame < 60 && (hero.harpoonState == 1 || hero.harpoonState == 6); ++frame) {
            // Reset on each frame because updateHarpoon writes it only when it wants a motion
            // state; otherwise an older request would be returned.
            requested = -1;
            hero.updateHarpoon(kDt, requested);
        }
        return requested;
    }
    // An actor 8 units ahead of her hand, holding at its own centre line.
    static void placeAhead(HarpoonActor& actor, const CVector& hand, const float ahead = 8.0f) {
        actor.placeAt({hand.x, 0.0f, hand.z + ahead});
        // The held point lies on the near face at hand height: with ahead 8 it is 7 units in front
        // of the hand.
        actor.point = {hand.x, hand.y, hand.z + ahead - 1.0f};
    }
};

}  // namespace

TEST_F(HarpoonTest, ThrownAtNothingItFliesToTheLongestChainAndReelsIn) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    const CVector hand = leftHand(hero);
    hero.handleMotionEvent(4000);
    EXPECT_EQ(hero.harpoonState, 1);
    EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 0.0f);
    EXPECT_NEAR(distance(hero.harpoonChain->position, hand), 0.0f, 1e-5f);
    // Her facing tipped up by a hundredth.
    EXPECT_NEAR(hero.harpoonDirection.y, 0.01f, 1e-6f);
    EXPECT_NEAR(hero.harpoonDirection.z, 1.0f, 1e-6f);

    float last = 0.0f;
    int32_t requested = -1;
    while (hero.harpoonState == 1) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
        EXPECT_GT(hero.harpoonChain->chainLength, last);
        EXPECT_NEAR(hero.harpoonChain->position.x, hand.x, 1e-4f);
        last = hero.harpoonChain->chainLength;
        if (hero.harpoonState == 1) {
            EXPECT_EQ(requested, 59);
            // The chain carries a tenth of slack over the straight distance: with the tip 10 units
            // out it is 11 long. The longest chain of 44.5 therefore lets the tip get about 40
            // units away.
            EXPECT_NEAR(last, 1.1f * distance(hero.harpoonChain->position, hand), 1e-3f);
        }
        // Stops the test when the flight fails to end, as the while loop has no limit of its own.
        ASSERT_LT(last, 50.0f);
    }
    EXPECT_EQ(hero.harpoonState, 3);
    EXPECT_EQ(requested, 61);
    EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 44.5f);
    // An empty harpoon comes in at 200 units a second, so 44.5 units take about 0.22 seconds, or 7
    // frames, well within the 20 allowed below.
    EXPECT_FLOAT_EQ(hero.harpoonReelTime, 44.5f / 200.0f);
    EXPECT_EQ(hero.harpoonChain->vertexCount, 25);

    // Reeling keeps the motion state and shortens the chain until it is in.
    for (int32_t frame = 0; frame < 20 && hero.harpoonState == 3; ++frame) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
        EXPECT_EQ(requested, -1);
        EXPECT_LT(hero.harpoonChain->chainLength, last);
        last = hero.harpoonChain->chainLength;
    }
    EXPECT_EQ(hero.harpoonState, 0);
    EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 0.0f);
    EXPECT_NEAR(distance(hero.harpoonChain->position, hand), 0.0f, 1e-5f);
    // Running out of chain makes no impact sound; only the throw is heard.
    EXPECT_THAT(sounds.names(), ElementsAre("chain-out.wav"));
}

TEST_F(HarpoonTest, WallsThrowItBackWithTheirSurfaceSound) {
    struct SCase {
        int32_t ground;
        const char* sound;
    };
    const SCase cases[] = {
        {GROUND_CONCRETE, "harpoon-ct?.wav"}, {GROUND_MARBLE, "harpoon-ct?.wav"}, {GROUND_BRICK, "harpoon-ct?.wav"},
        {GROUND_DIRT, "harpoon-dt?.wav"},     {GROUND_GRASS, "harpoon-dt?.wav"},  {GROUND_MUD, "harpoon-dt?.wav"},
        {GROUND_GRAVEL, "harpoon-dt?.wav"},   {GROUND_LEAVES, "harpoon-dt?.wav"}, {GROUND_SNOW, "harpoon-dt?.wav"},
        {GROUND_METAL, "harpoon-mt?.wav"},    {GROUND_WOOD, "harpoon-wd?.wav"},   {GROUND_GLASS, nullptr},
        {GROUND_CARPET, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.ground);
        // The room is loaded again for each surface, with a wall of that ground type across her
        // path.
        loadRoom({{30.0f, c.ground}});
        CMainCharacter hero;
        setUpHero(hero);
        // Makes her the character under the player's control; the rumble below is expected in that
        // set-up.
        gGame->playerControl.character = &hero;
        hero.controls.buttons[4].state = 1;
        sounds.plays.clear();
        sounds.killed.clear();
        // Sound handles are counted on from here, so the chain-out sound gets 101, the handle
        // looked for among the killed ones.
        sounds.lastHandle = 100;
        rumbles.clear();
        EXPECT_EQ(throwAndFly(hero), 61);
        EXPECT_EQ(hero.harpoonState, 3);
        // Stopped at the wall, 18 units ahead, well short of the longest chain.
        EXPECT_LT(hero.harpoonChain->chainLength, 30.0f);
        EXPECT_FLOAT_EQ(hero.harpoonReelTime, hero.harpoonChain->chainLength / 200.0f);
        // Hitting the wall uses up the button press, although the test had it held down.
        EXPECT_EQ(hero.controls.buttons[4].state, 0);
        EXPECT_THAT(rumbles, ElementsAre(13));
        std::vector<std::string> expected = {"chain-out.wav"};
        if (c.sound != nullptr) {
            expected.emplace_back(c.sound);
            EXPECT_TRUE(sounds.plays.back().follows);
            // The bounce sound takes over as the chain's sound, so that whatever stops the chain's
            // sound later stops this one. Surfaces without a sound have nothing to hand over.
            EXPECT_EQ(hero.chainSoundHandle, sounds.lastHandle);
        }
        EXPECT_EQ(sounds.names(), expected);
        // The chain-out sound is stopped for the wall's.
        EXPECT_THAT(sounds.killed, ::testing::Contains(101));
    }
}

// The order of events is caught by two lists: the request kinds the actor received and the sounds
// played. A refusal at a later step leaves a longer trace than one at the first.
TEST_F(HarpoonTest, ActorsLetItPassRefuseOrLatch) {
    struct SCase {
        const char* name;
        bool latch;
        bool passThrough;
        std::set<int32_t> refused;
        int32_t holdMode;
        std::vector<int32_t> kinds;
        std::vector<std::string> sounds;
        int32_t mode;
    };
    // When the pull is refused, request 0 has already been accepted, so the body hit is heard
    // first; then request 1 fails and the metal bounce follows. When the catch itself is refused,
    // only the bounce is heard.
    const SCase cases[] = {
        // The wall of wood behind it stops the harpoon.
        {"passes through", false, true, {}, 1, {}, {"chain-out.wav", "harpoon-wd?.wav"}, 0},
        // Refusals stop it like a wall of the actor's surface (metal).
        {"refuses the catch", false, false, {0}, 1, {0}, {"chain-out.wav", "harpoon-mt?.wav"}, 0},
        {"refuses to be pulled", false, false, {1}, 1, {0, 1},
         {"chain-out.wav", "bodyhit-bullet?.wav @ 5.0", "harpoon-mt?.wav"}, 0},
        {"refuses the latch", true, false, {6}, 1, {0, 6},
         {"chain-out.wav", "bodyhit-bullet?.wav @ 5.0", "harpoon-mt?.wav"}, 0},
        {"holds the latch", true, false, {}, 1, {0, 6}, {"chain-out.wav", "bodyhit-bullet?.wav @ 5.0"}, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadRoom({{30.0f, GROUND_WOOD}});
        CMainCharacter hero;
        setUpHero(hero);
        HarpoonActor actor;
        placeAhead(actor, leftHand(hero));
        actor.material = GROUND_METAL;
        actor.passThrough = c.passThrough;
        actor.refused = c.refused;
        actor.holdMode = c.holdMode;
        sounds.plays.clear();
        // A latch that holds asks for no motion state in its last frame, hence -1; the other cases
        // ask for 61, the same state as after hitting a wall.
        EXPECT_EQ(throwAndFly(hero, c.latch), c.mode == 2 ? -1 : 61);
        EXPECT_EQ(hero.harpoonState, 3);
        EXPECT_EQ(hero.harpoonMode, c.mode);
        EXPECT_EQ(actor.kinds, c.kinds);
        EXPECT_EQ(sounds.names(), c.sounds);
        EXPECT_EQ(hero.harpoonTarget, nullptr);
        // The zero-damage test blow came first.
        ASSERT_FALSE(actor.hits.empty());
        // A blow without damage asks whether the actor can be struck at all; passThrough answers
        // it through struck. It must not hurt, push or sever anything, since the harpoon may yet
        // fly on.
        EXPECT_EQ(actor.hits[0].amount, 0.0f);
        EXPECT_EQ(actor.hits[0].hitStyle, -1);
        EXPECT_EQ(actor.hits[0].severChance, 0.0f);
        EXPECT_EQ(actor.hits[0].source, &hero);
        if (c.kinds.size() == 2) {
            // Sent with the direction from its point toward her: back along -z, so a yaw of pi.
            EXPECT_NEAR(std::fabs(actor.requests[1].angles.y), kPi, 1e-3f);
        }
    }
}

// Follows one actor through the whole sequence: flight (state 1), pull (2), reel (3) and brought
// in (4). Each part starts from the state the one before left behind.
TEST_F(HarpoonTest, CatchesPullsAndBringsInAnAcceptingActor) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    gGame->playerControl.character = &hero;
    const CVector hand = leftHand(hero);
    HarpoonActor actor;
    placeAhead(actor, hand, 12.0f);
    hero.controls.buttons[4].state = 1;

    EXPECT_EQ(throwAndFly(hero), 60);
    EXPECT_EQ(hero.harpoonState, 2);
    EXPECT_EQ(hero.harpoonMode, 1);
    EXPECT_EQ(hero.harpoonTarget, &actor);
    // A tenth of a second is 3 frames, but rounding may need one more, so the loop below allows
    // some spare frames and stops at the first request for 62.
    EXPECT_FLOAT_EQ(hero.harpoonPullTimer, 0.1f);
    EXPECT_THAT(actor.kinds, ElementsAre(0, 1));
    EXPECT_THAT(rumbles, ElementsAre(12));
    // The tip sits on the actor's face and the hit sound plays there.
    EXPECT_NEAR(hero.harpoonChain->position.z, hand.z + 11.0f, 1e-3f);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1].sound, "bodyhit-bullet?.wav @ 5.0");
    EXPECT_NEAR(distance(sounds.plays[1].position, hero.harpoonChain->position), 0.0f, 1e-4f);

    // The pull: the chain follows the held point; when the pull time is up she holds it (62).
    int32_t requested = -1;
    hero.updateHarpoon(kDt, requested);
    EXPECT_EQ(requested, 60);
    requested = -1;
    for (int32_t frame = 0; frame < 5 && requested != 62; ++frame) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
    }
    EXPECT_EQ(requested, 62);
    // A loaded chain comes in at 63 units a second, against 200 for an empty one: 12.6 units take
    // 0.2 seconds instead of 0.063.
    EXPECT_FLOAT_EQ(hero.harpoonReelTime, hero.harpoonChain->chainLength / 63.0f);
    // The values come from the actor's own answer, position (1, 2, 3) and angles (0.1, 0.2, 0.3),
    // which shows that they are read back from the exchange.
    EXPECT_FLOAT_EQ(hero.harpoonHoldPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(hero.harpoonHoldAngles.z, 0.3f);

    // The reel-in (motion event 4001) drags it in by the chain until it is brought in.
    setState(hero, 62);
    hero.handleMotionEvent(4001);
    for (int32_t frame = 0; frame < 30 && hero.harpoonState == 3; ++frame) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
    }
    ASSERT_EQ(hero.harpoonState, 4);
    EXPECT_LT(actor.position.z, hand.z + 8.0f);
    // The first two requests, the catch and the start of the pull, are skipped; a step of kind 2
    // must appear among the later ones.
    EXPECT_THAT(std::vector<int32_t>(actor.kinds.begin() + 2, actor.kinds.end()), ::testing::Contains(2));
    sounds.plays.clear();
    requested = -1;
    hero.updateHarpoon(kDt, requested);
    EXPECT_EQ(requested, 76);
    // Unlike the earlier requests this one is already in force when the call returns, so the
    // motion starts without setState.
    EXPECT_EQ(hero.currentMotionState(), 76);
    EXPECT_EQ(hero.harpoonPulled, &actor);
    ASSERT_FALSE(sounds.plays.empty());
    EXPECT_EQ(sounds.plays[0].sound, "swing?.wav @ 2.5");
    EXPECT_EQ(hero.chainSoundHandle, sounds.lastHandle);
    // Brought in once: the next frames neither replay the sound nor restart the motion.
    sounds.plays.clear();
    requested = -1;
    hero.updateHarpoon(kDt, requested);
    EXPECT_EQ(requested, -1);
    EXPECT_THAT(sounds.names(), IsEmpty());
    EXPECT_EQ(hero.harpoonState, 4);
}

// An actor that gives no hold mode (a soldier) is told at the pull's end that it is let go, and
// the chain still drags it in by the reel until it is brought in.
TEST_F(HarpoonTest, AnActorWithoutAHoldIsToldItIsLetGoAndStillDraggedIn) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    const CVector hand = leftHand(hero);
    HarpoonActor actor;
    // Hold mode 0 is the only difference from the full catch before; the actor still accepts every
    // request.
    actor.holdMode = 0;
    placeAhead(actor, hand, 12.0f);
    hero.controls.buttons[4].state = 1;
    ASSERT_EQ(throwAndFly(hero), 60);
    int32_t requested = -1;
    for (int32_t frame = 0; frame < 6 && requested != 62; ++frame) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
    }
    EXPECT_EQ(requested, 62);
    // Being told it is let go does not end the connection on her side: the target and the mode
    // stay, and the reel relies on both.
    EXPECT_THAT(actor.kinds, ::testing::Contains(5));
    EXPECT_EQ(hero.harpoonTarget, &actor);
    EXPECT_EQ(hero.harpoonMode, 1);

    setState(hero, 62);
    hero.handleMotionEvent(4001);
    // Marks the requests received so far, so that only those sent during the reel are searched for
    // a pull step.
    const size_t toldBefore = actor.kinds.size();
    for (int32_t frame = 0; frame < 30 && hero.harpoonState == 3; ++frame) {
        requested = -1;
        hero.updateHarpoon(kDt, requested);
    }
    EXPECT_EQ(hero.harpoonState, 4);
    EXPECT_LT(actor.position.z, hand.z + 8.0f);
    EXPECT_THAT(std::vector<int32_t>(actor.kinds.begin() + static_cast<std::ptrdiff_t>(toldBefore), actor.kinds.end()),
                ::testing::Contains(2));
}

TEST_F(HarpoonTest, LettingGoOrLosingTheTargetMidPullReelsIn) {
    enum class EEnd { kLetGo, kRemoved, kDormant };
    for (const EEnd end : {EEnd::kLetGo, EEnd::kRemoved, EEnd::kDormant}) {
        SCOPED_TRACE(static_cast<int>(end));
        loadRoom();
        CMainCharacter hero;
        setUpHero(hero);
        // Created with new because one of the cases removes it in the middle of the pull.
        auto* actor = new HarpoonActor();
        placeAhead(*actor, leftHand(hero));
        hero.controls.buttons[4].state = 1;
        ASSERT_EQ(throwAndFly(hero), 60);
        // Puts the harpoon into the reel while it still holds the actor, with half a second left,
        // so the loss happens well before the chain is in.
        hero.harpoonState = 3;
        hero.harpoonReelTime = 0.5f;
        std::vector<int32_t>* kinds = &actor->kinds;
        std::vector<int32_t> kept;
        if (end == EEnd::kLetGo) {
            // State 2 does not count as holding the button, so the harpoon lets go.
            hero.controls.buttons[4].state = 2;
        } else if (end == EEnd::kRemoved) {
            destroyActor(actor);
            actor = nullptr;
            // The actor's own list is gone with it; pointing at an empty one keeps the later reads
            // valid.
            kinds = &kept;
        } else {
            actor->createStatus = CREATE_DORMANT;
        }
        const size_t before = kinds->size();
        int32_t requested = -1;
        hero.updateHarpoon(kDt, requested);
        EXPECT_EQ(hero.harpoonTarget, nullptr);
        EXPECT_EQ(hero.harpoonPulled, nullptr);
        EXPECT_EQ(hero.harpoonMode, 0);
        EXPECT_EQ(hero.harpoonState, 3);
        if (end == EEnd::kLetGo) {
            // Still asked once before the chain lets it go.
            EXPECT_EQ(std::vector<int32_t>(kinds->begin() + static_cast<long>(before), kinds->end()),
                      (std::vector<int32_t>{0, 5}));
        } else if (end == EEnd::kDormant) {
            // A dormant actor is dropped without being asked or told anything.
            EXPECT_EQ(kinds->size(), before);
        }
        for (int32_t frame = 0; frame < 60 && hero.harpoonState != 0; ++frame) {
            hero.updateHarpoon(kDt, requested);
        }
        EXPECT_EQ(hero.harpoonState, 0);
        EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 0.0f);
        // Does nothing in the removed case, where the pointer was set to null.
        delete actor;
    }
}

TEST_F(HarpoonTest, AutoAimPicksAnAcceptingTargetInsideTheBox) {
    struct SCase {
        const char* name;
        CVector offset;  // from her hand
        bool latch;
        bool accepts;
        bool givesPoint;
        bool aimed;
    };
    // Only one thing is wrong in each case that is not aimed: distance, side, refusal or a missing
    // point. The last two share an offset about 73 degrees up, which only the latching throw
    // accepts.
    const SCase cases[] = {
        {"ahead to the side", {10.0f, 0.0f, 20.0f}, false, true, true, true},
        {"beyond the reach", {0.0f, 0.0f, 50.0f}, false, true, true, false},
        {"behind", {0.0f, 0.0f, -10.0f}, false, true, true, false},
        {"too far sideways", {30.0f, 0.0f, 8.0f}, false, true, true, false},
        {"refuses", {10.0f, 0.0f, 20.0f}, false, false, true, false},
        {"accepts without a point", {10.0f, 0.0f, 20.0f}, false, true, false, false},
        {"high above, plain throw", {0.0f, 20.0f, 6.0f}, false, true, true, false},
        {"high above, latching", {0.0f, 20.0f, 6.0f}, true, true, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadRoom();
        CMainCharacter hero;
        setUpHero(hero);
        const CVector hand = leftHand(hero);
        HarpoonActor actor;
        // A small box around the position makes the centre, the held point and the offset
        // coincide, so the expected direction follows from the offset alone.
        actor.box = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        actor.placeAt(hand + c.offset);
        actor.point = actor.worldCenter;
        actor.givesPoint = c.givesPoint;
        if (!c.accepts) {
            // Aiming asks the same question as a catch, request 0, so an actor that would refuse
            // it is not aimed at.
            actor.refused = {0};
        }
        // Fills her target list by hand in place of the game's own search; throwHarpoon chooses
        // from this list.
        hero.targetCount = 1;
        hero.targetList[0].actor = &actor;
        hero.throwHarpoon(c.latch);
        if (c.aimed) {
            // The direction is the offset brought to unit length: (10, 0, 20) is 22.36 long and
            // gives about (0.447, 0, 0.894).
            const CVector d = actor.point - hand;
            const float length = distance(actor.point, hand);
            EXPECT_NEAR(hero.harpoonDirection.x, d.x / length, 1e-4f);
            EXPECT_NEAR(hero.harpoonDirection.y, d.y / length, 1e-4f);
            EXPECT_NEAR(hero.harpoonDirection.z, d.z / length, 1e-4f);
        } else {
            // Without a target the throw goes where she faces, with the usual small upward tilt.
            EXPECT_NEAR(hero.harpoonDirection.x, 0.0f, 1e-6f);
            EXPECT_NEAR(hero.harpoonDirection.y, 0.01f, 1e-6f);
        }
    }
}

TEST_F(HarpoonTest, AHoldThatBreaksStrikesTheHeldActorTowardHer) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    const CVector hand = leftHand(hero);
    HarpoonActor actor;
    placeAhead(actor, hand, 12.0f);
    hero.controls.buttons[4].state = 1;
    ASSERT_EQ(throwAndFly(hero), 60);
    // It answers the pull but its point stays beyond the chain: the hold breaks.
    hero.harpoonState = 3;
    actor.followsPull = false;
    // The point is 30 units from her hand, well past the chain left from a catch at 11, and the
    // actor does not move when pulled, so the chain cannot reach it.
    actor.point = {hand.x, hand.y, hand.z + 30.0f};
    sounds.plays.clear();
    // Called directly rather than through updateHarpoon, so that the chain is settled once,
    // without time passing in the reel.
    hero.updateHarpoonChain();
    EXPECT_EQ(hero.harpoonMode, 0);
    // The first blow is the harmless test from the throw, the second the strike of the breaking
    // hold.
    ASSERT_EQ(actor.hits.size(), 2u);
    const SDamageInfo& strike = actor.hits[1];
    EXPECT_EQ(strike.source, &hero);
    EXPECT_FLOAT_EQ(strike.amount, hero.attackDamage(2));
    // A new serial marks it as a separate blow, not a repeat of the test blow.
    EXPECT_NE(strike.serial, actor.hits[0].serial);
    // 66 along the line from its point toward her hand.
    const CVector d = hand - actor.point;
    const float length = distance(hand, actor.point);
    EXPECT_NEAR(strike.direction.x, 66.0f * d.x / length, 1e-3f);
    // The line runs straight back along -z here: -30 over a length of 30, times 66, gives -66.
    EXPECT_NEAR(strike.direction.z, 66.0f * d.z / length, 1e-3f);
    // The hit point is given relative to the actor's position: the held point at 30 minus the body
    // at 12 gives 18.
    EXPECT_NEAR(strike.hitPoint.z, actor.point.z - actor.position.z, 1e-4f);
    EXPECT_FLOAT_EQ(hero.harpoonReelTime, hero.harpoonChain->chainLength / 200.0f);
    ASSERT_FALSE(sounds.plays.empty());
    EXPECT_EQ(sounds.plays[0].sound, "bodyhit-bullet?.wav @ 5.0");
}

TEST_F(HarpoonTest, ReelOfZeroTimeOrChainEndsAtOnce) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    // NaN fails every comparison, so a test for time being at or below zero would miss it; such a
    // reel has to end too instead of running on.
    for (const float reelTime : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        hero.harpoonState = 3;
        hero.harpoonChain->chainLength = 10.0f;
        hero.harpoonReelTime = reelTime;
        int32_t requested = -1;
        hero.updateHarpoon(kDt, requested);
        EXPECT_EQ(hero.harpoonState, 0);
        EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 0.0f);
    }
    // A chain shorter than a unit allows no slack: the loose tip comes to the hand, not past it.
    const CVector hand = leftHand(hero);
    hero.harpoonState = 3;
    hero.harpoonMode = 0;
    hero.harpoonChain->chainLength = 0.5f;
    hero.harpoonChain->position = {hand.x, hand.y, hand.z + 3.0f};
    hero.updateHarpoonChain();
    EXPECT_NEAR(distance(hero.harpoonChain->position, hand), 0.0f, 1e-5f);
    // A chain of 0 with time left stays at the hand.
    hero.harpoonState = 3;
    // The length is a divisor when a reel is worked out in proportion, so zero with time left must
    // not put NaN into the tip's position.
    hero.harpoonChain->chainLength = 0.0f;
    hero.harpoonReelTime = 1.0f;
    hero.updateHarpoonChain();
    EXPECT_NEAR(distance(hero.harpoonChain->position, leftHand(hero)), 0.0f, 1e-5f);
}

// No outcome is predicted here; after each frame only the limits are checked: a known state,
// finite numbers and a chain of sensible length.
TEST_F(HarpoonTest, RandomAnswersAndFrameTimesKeepTheStateMachineSound) {
    loadRoom({{40.0f, GROUND_WOOD}});
    CMainCharacter hero;
    setUpHero(hero);
    // A fixed seed repeats the same sequence on each run with the same library, so a failing round
    // and frame can be reached again.
    std::mt19937 random(53);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Besides ordinary steps it holds zero, a huge step, a negative one, NaN and infinity, none of
    // which may reach the chain's length or positions.
    const float frameTimes[] = {0.0f, kDt, 0.1f, 1e6f, -1.0f, nan, inf};
    const CVector points[] = {{0.0f, 0.0f, 0.0f}, {nan, 1.0f, 1.0f}, {1e30f, 0.0f, 0.0f}, {1e6f, 1e6f, 1e6f}};
    // The hero is kept through all rounds, so a throw can begin in whatever state the previous
    // round left her.
    for (int32_t round = 0; round < 40; ++round) {
        auto* actor = new HarpoonActor();
        placeAhead(*actor, leftHand(hero), 4.0f + 20.0f * unit(random));
        hero.handleMotionEvent(unit(random) < 0.3f ? 4004 : 4000);
        for (int32_t frame = 0; frame < 40; ++frame) {
            if (actor != nullptr) {
                actor->passThrough = unit(random) < 0.2f;
                actor->givesPoint = unit(random) < 0.8f;
                // Gives 0, 1 or 2, so hold modes with and without a hold both occur.
                actor->holdMode = static_cast<int32_t>(unit(random) * 3.0f);
                actor->refused.clear();
                for (int32_t kind = 0; kind <= 6; ++kind) {
                    if (unit(random) < 0.15f) {
                        actor->refused.insert(kind);
                    }
                }
                // The remainder keeps the index in range should the product round up to 4.
                actor->point =
                    unit(random) < 0.6f ? actor->worldCenter : points[static_cast<int32_t>(unit(random) * 4.0f) % 4];
                if (unit(random) < 0.02f) {
                    // Deletes the actor while the harpoon may be holding it; the next update has
                    // to notice and not touch it.
                    delete actor;
                    actor = nullptr;
                }
            }
            hero.controls.buttons[4].state = unit(random) < 0.8f ? 1 : 0;
            if (unit(random) < 0.05f) {
                // The reel-in event arrives in any state, including ones where nothing has been
                // caught.
                hero.handleMotionEvent(4001);
            }
            const float t = unit(random) < 0.85f ? kDt : frameTimes[static_cast<int32_t>(unit(random) * 7.0f) % 7];
            int32_t requested = -1;
            hero.updateHarpoon(t, requested);
            ASSERT_GE(hero.harpoonState, 0);
            ASSERT_LE(hero.harpoonState, 6);
            const CChain& chain = *hero.harpoonChain;
            ASSERT_TRUE(std::isfinite(chain.chainLength)) << round << " " << frame;
            ASSERT_GE(chain.chainLength, 0.0f);
            ASSERT_LE(chain.chainLength, 1000.0f);
            ASSERT_TRUE(std::isfinite(hero.harpoonReelTime));
            ASSERT_TRUE(std::isfinite(chain.position.x) && std::isfinite(chain.position.y) &&
                        std::isfinite(chain.position.z));
            for (int32_t i = 0; i < chain.vertexCount; ++i) {
                // One vertex that is not finite would spread along the chain, so each is checked
                // and not only the tip.
                ASSERT_TRUE(std::isfinite(chain.vertices[i].position.y));
            }
        }
        delete actor;
    }
}

TEST_F(HarpoonTest, ReelingThrowsTheAnswersObjectTowardHerUntilItIsGone) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    const CVector hand = leftHand(hero);
    auto* part = new TestWalker();
    part->position = {hand.x + 9.0f, 0.0f, hand.z + 18.0f};
    // An object handed over in the harpoon's answer, without going through a throw; it is drawn
    // along separately from any target.
    hero.harpoonAnswer.object = part;
    hero.harpoonState = 3;
    hero.harpoonChain->chainLength = 10.0f;
    hero.harpoonReelTime = 1.0f;
    int32_t requested = -1;
    // A step of 0.1 out of 1.0 leaves a factor of 0.9, which scales the chain from 10 to 9 and
    // divides the offset: -9 becomes -10 and -18 becomes -20.
    hero.updateHarpoon(0.1f, requested);
    // The offset to her hand over the reel factor 0.9, thrown up by 20 and then 15 more.
    EXPECT_NEAR(part->velocity.x, -9.0f / 0.9f, 1e-4f);
    EXPECT_NEAR(part->velocity.y, 35.0f, 1e-4f);
    EXPECT_NEAR(part->velocity.z, -18.0f / 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(hero.harpoonChain->chainLength, 9.0f);
    EXPECT_FLOAT_EQ(hero.harpoonReelTime, 0.9f);
    // Removed, it is forgotten.
    destroyActor(part);
    hero.updateHarpoon(0.1f, requested);
    EXPECT_EQ(hero.harpoonAnswer.object, nullptr);
}

TEST_F(HarpoonTest, SwingingFacesAlongTheHarpoonAndLeavesTheRail) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    hero.harpoonState = 5;
    // The upward part does not count for the heading: x 1 and z 0 give a yaw of a quarter turn.
    hero.harpoonDirection = {1.0f, 0.5f, 0.0f};
    hero.railState = 2;
    hero.harpoonChain->chainLength = 10.0f;
    hero.harpoonReelTime = 1.0f;
    int32_t requested = -1;
    hero.updateHarpoon(kDt, requested);
    // The swing is asked for again on each frame it lasts; being on a rail would work against it,
    // so the rail state is cleared.
    EXPECT_EQ(requested, 65);
    EXPECT_NEAR(hero.angles.y, kHalfPi, 1e-5f);
    EXPECT_EQ(hero.railState, 0);
    EXPECT_EQ(hero.harpoonState, 5);
    // Once the chain is in, the swing is over.
    hero.harpoonReelTime = 0.0f;
    hero.updateHarpoon(kDt, requested);
    EXPECT_EQ(hero.harpoonState, 0);
}
