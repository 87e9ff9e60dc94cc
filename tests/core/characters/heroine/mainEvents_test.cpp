// The heroine's motion events: sounds, voice lines, launches, serials, harpoon, blood and the
// spiral kick, each observed through recording doubles of the sound front end, the gore and the
// victims; then advanceMotion on the generated heroes' rig.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestMissionActors.h"
#include "TestModels.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "core/world/groundType.h"
#include "engine/texture.h"
#include "support/angles.h"
#include "tools/heroine/heroinerig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The harpoon chain's set-up caches its link texture.
struct ChainTexture {
    // Tests declare this ahead of any heroine, so the cache exists before a chain event asks for
    // its texture and is torn down only after she is gone.
    ChainTexture() {
        initTextureCache(16);
        addColourTexture("CHAINLINK.TIF", 0xFFFFFFFF);
    }
    ~ChainTexture() { killTextureCache(); }
};

// Every play, by sound string; handles count up from 1.
class SoundRecorder : public CSoundCallListener {
public:
    // Registers itself as the one global listener. The destructor clears it to null and does not
    // bring back an earlier listener, so two recorders must not overlap in time.
    SoundRecorder() { setSoundCallListener(this); }
    ~SoundRecorder() override { setSoundCallListener(nullptr); }
    // Stores the name as a std::string, so the record does not depend on the caller's buffer. The
    // count goes up before it is returned, so after a play lastHandle is the very handle the
    // caller received, which lets tests compare it with the hero's handle fields.
    int32_t play(const void*, const char* const sound, const CVector& position, const CVector* follow,
                 float) override {
        played.emplace_back(sound);
        positions.push_back(position);
        followed.push_back(follow != nullptr);
        return ++lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    // Answering true everywhere keeps distance from deciding whether a sound reaches the record.
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> played;
    std::vector<CVector> positions;
    std::vector<bool> followed;
    std::vector<int32_t> killed;
    int32_t lastHandle = 0;
};

// The pools' answers and the marks asked of them.
class GoreRecorder : public CGore {
public:
    // Takes the place of the global gore object for its own lifetime and keeps the former pointer,
    // so leaving the scope restores whatever was installed before.
    GoreRecorder() : saved(gGore) { gGore = this; }
    ~GoreRecorder() override { gGore = saved; }
    bool isNearBloodPool(const CVector&) override { return nearPool; }
    void addBloodyFootprint(const CVector& point, const CVector& angles) override {
        footprints.push_back(point);
        footprintAngles.push_back(angles);
    }
    // The three lists run in parallel: entry i of each describes the same drop. The assertion
    // leaves the function on a null velocity, so the test fails there and the pointer is not read.
    void spawnBloodParticle(const CVector& position, const CVector* velocity, const int32_t bloodType) override {
        particles.push_back(position);
        ASSERT_NE(velocity, nullptr);
        speeds.push_back(*velocity);
        bloodTypes.push_back(bloodType);
    }
    CGore* saved;
    bool nearPool = false;
    std::vector<CVector> footprints;
    std::vector<CVector> footprintAngles;
    std::vector<CVector> particles;
    std::vector<CVector> speeds;
    std::vector<int32_t> bloodTypes;
};

// The heroine with her voice and footstep handling recorded.
class EventHeroine : public CMainCharacter {
public:
    // Answers from the flag below, so a test decides whether she is in the middle of a line
    // without playing one.
    bool isSpeaking() const override { return speaking; }
    // Records the line and does not hand it to the base class. Voice lines therefore show up in
    // spoken and not in the sound recorder's list.
    void speak(const char* const sound, float, CLipSyncData*, const bool followHead) override {
        spoken.emplace_back(sound);
        spokenFollow.push_back(followHead);
    }
    // Replaces the real footstep handling, so the record shows which events were passed on. It
    // receives other event numbers too: the ordering test below finds 5103 and 5012 here.
    void handleFootstepEvent(const int32_t event) override { footsteps.push_back(event); }
    bool speaking = false;
    std::vector<std::string> spoken;
    std::vector<bool> spokenFollow;
    std::vector<int32_t> footsteps;
};

// A character victim that also records harpoon requests.
class HarpoonVictim : public TestWalker {
public:
    // Notes the request and leaves the victim as it is, so kinds and requesters are the whole
    // effect of a harpoon event on it.
    void harpoonMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        requesters.push_back(feed.requester);
    }
    std::vector<int32_t> kinds;
    std::vector<CBraskActor*> requesters;
};

// A latch point: answers harpoon requests but is no character.
class LatchPoint : public CBraskActor {
public:
    // Reports the plain actor's type, so a check of the type for a character fails. The cases that
    // expect no blood from a latch point rest on this.
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
    void harpoonMe(SFeedInfo& feed) override { kinds.push_back(feed.kind); }
    std::vector<int32_t> kinds;
};

TEST(MainEvents, SoundEventsPlayTheirSoundsIntoTheirHandles) {
    SoundRecorder sounds;
    ChainTexture linkTexture;
    struct SCase {
        int32_t event;
        int32_t groundType;
        // An empty list means the event must play nothing at all, since the whole record is
        // compared.
        std::vector<std::string> played;
        // Names the hero's field that must hold the handle of the sound just played; null where
        // the case has no such field to check.
        int32_t EventHeroine::*handle;
    };
    const SCase cases[] = {
        {5012, 0, {"kessa-scissor.wav"}, nullptr},
        {5101, 0, {"bodyhit-bullet?.wav @ 4.0"}, nullptr},
        {5102, 0, {"bodyhit-fangs?.wav"}, nullptr},
        {5103, 0, {"kick1.wav"}, nullptr},
        {5104, 2, {"jump-ct.wav"}, &EventHeroine::jumpSoundHandle},
        {5105, 10, {"jump-cp.wav"}, &EventHeroine::jumpSoundHandle},
        {5105, 11, {"jump-bd.wav"}, &EventHeroine::jumpSoundHandle},
        {3001, 0, {"bodyhit-boot?.wav @ 2.5"}, &EventHeroine::bootSoundHandle},
        {4005, 0, {"bodyhit-boot?.wav @ 2.5"}, &EventHeroine::bootSoundHandle},
        {4000, 0, {"chain-out.wav"}, &EventHeroine::chainSoundHandle},
        {4004, 0, {"chain-out.wav"}, &EventHeroine::chainSoundHandle},
        {4001, 0, {"chain-in.wav"}, &EventHeroine::chainSoundHandle},
        // Outside the grenade wind-up states (a hero without a model has none).
        {4200, 0, {}, nullptr},
        {4003, 0, {}, nullptr},
        {9999, 0, {}, nullptr},
        {0, 0, {}, nullptr},
        {-5, 0, {}, nullptr},
    };
    // Each case gets a new heroine, while the recorder lives on and keeps counting. 5104 is the
    // fifth play, so jumpSoundHandle must read 5; a handle left over from an earlier case could
    // not match.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.event);
        sounds.played.clear();
        EventHeroine hero;
        // Must be set before the event, because the jump sounds are picked by ground: 2 gives
        // jump-ct, 10 gives jump-cp and 11 gives jump-bd.
        hero.groundType = c.groundType;
        hero.handleMotionEvent(c.event);
        EXPECT_EQ(sounds.played, c.played);
        if (c.handle != nullptr) {
            EXPECT_EQ(hero.*c.handle, sounds.lastHandle);
        }
        // None of the events in this table may make her speak; the grunts have their own test.
        EXPECT_THAT(hero.spoken, IsEmpty());
    }
}

TEST(MainEvents, FangsSoundPlaysAtTheHeadAndBootsFollowHer) {
    SoundRecorder sounds;
    EventHeroine hero;
    hero.position = {10.0f, 2.0f, -4.0f};
    hero.handleMotionEvent(5102);
    ASSERT_EQ(sounds.positions.size(), 1u);
    // Without a head bone the head sits 5.5 above her feet.
    EXPECT_FLOAT_EQ(sounds.positions[0].x, 10.0f);
    // Her feet are at y = 2, so the head height is 2 + 5.5 = 7.5.
    EXPECT_FLOAT_EQ(sounds.positions[0].y, 7.5f);
    EXPECT_FLOAT_EQ(sounds.positions[0].z, -4.0f);
    // The bite sound stays at the point where it began, while the boot sound below is given a
    // position to follow.
    EXPECT_FALSE(sounds.followed[0]);
    hero.handleMotionEvent(3001);
    EXPECT_TRUE(sounds.followed[1]);
}

TEST(MainEvents, ChainEventsStopTheOldChainSoundAndSetTheHarpoonState) {
    SoundRecorder sounds;
    ChainTexture linkTexture;
    struct SCase {
        int32_t event;
        // The harpoonState expected after the event: 1 and 6 for the two throws, 3 for the
        // reel-in.
        int32_t state;
        // A throw starts with nothing held; the reel-in keeps the hold.
        int32_t mode;
    };
    for (const SCase& c : {SCase{4000, 1, 0}, SCase{4004, 6, 0}, SCase{4001, 3, 2}}) {
        SCOPED_TRACE(c.event);
        sounds.killed.clear();
        EventHeroine hero;
        // The recorder has not reached 77 in this test, so a kill of 77 can only come from the
        // handle stored here. It must be stopped before the new chain sound overwrites the field,
        // or the old sound could no longer be reached.
        hero.chainSoundHandle = 77;
        // Starts from a held target, so the throws have something to clear to 0 and the reel-in
        // something to keep at 2.
        hero.harpoonMode = 2;
        hero.handleMotionEvent(c.event);
        EXPECT_THAT(sounds.killed, ElementsAre(77));
        EXPECT_EQ(hero.harpoonState, c.state);
        EXPECT_EQ(hero.harpoonMode, c.mode);
    }
    EventHeroine hero;
    hero.harpoonMode = 1;
    // This event plays no sound, as the sound table shows, yet it must still end the hold by
    // taking the mode from 1 to 0.
    hero.handleMotionEvent(4003);
    EXPECT_EQ(hero.harpoonMode, 0);
}

TEST(MainEvents, VoiceLinesFollowHeroTypeAndAreNotSpokenOverSpeech) {
    SoundRecorder sounds;
    struct SCase {
        int32_t heroType;
        int32_t event;
        bool speaking;
        // Zero or more is a player and -1 is none. The index does not decide whether she speaks,
        // only whether the voice follows her head.
        int32_t playerIndex;
        std::vector<std::string> spoken;
    };
    // The hero type picks the name in front of the grunt, and both heroine types share one voice.
    // Types 0 and 9 have none and stay silent. The launches 2001, 2011 and 2013 ask for the line
    // at 1.000000, the blow 5100 at 4.000000.
    const SCase cases[] = {
        {kHeroHeroine, 2001, false, 0, {"Kessa-grunt_??.wav @ 1.000000"}},
        {kHeroHeroineAlt, 2011, false, -1, {"Kessa-grunt_??.wav @ 1.000000"}},
        {kHeroMentor, 2013, false, -1, {"Mentor-grunt_??.wav @ 1.000000"}},
        {kHeroButcheress, 5100, false, 0, {"Butcheress-grunt_??.wav @ 4.000000"}},
        {kHeroHeroine, 5100, true, 0, {}},
        {0, 2001, false, 0, {}},
        {9, 5100, false, 0, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.heroType) + " " + std::to_string(c.event));
        EventHeroine hero;
        hero.heroType = c.heroType;
        hero.speaking = c.speaking;
        hero.playerIndex = c.playerIndex;
        hero.handleMotionEvent(c.event);
        EXPECT_EQ(hero.spoken, c.spoken);
        // Runs no rounds in the silent cases, where the empty spoken list has already been
        // compared.
        for (const bool follow : hero.spokenFollow) {
            EXPECT_EQ(follow, c.playerIndex >= 0);
        }
        // The grunts must go through speak(), so nothing may reach the sound listener directly.
        EXPECT_THAT(sounds.played, IsEmpty());
    }
}

TEST(MainEvents, LaunchesSetTheSpeedAndLeaveTheRail) {
    SoundRecorder sounds;
    struct SCase {
        int32_t event;
        float yaw;
        CVector speed;
        // Expected value after the event, from a start of 2. The launches 2001 and 2013 reset it
        // to 0, while 2011 leaves it at 2.
        int32_t railState;
    };
    const SCase cases[] = {
        {2001, 0.0f, {0.0f, 42.0f, 0.0f}, 0},
        {2011, 0.0f, {0.0f, 25.0f, 0.0f}, 2},
        // Sideways -11 along her own x axis.
        {2013, 0.0f, {-11.0f, 17.0f, 0.0f}, 0},
        {2013, kPi / 2.0f, {0.0f, 17.0f, 11.0f}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.event);
        EventHeroine hero;
        // At a yaw of a quarter turn her own x axis points along world -z, so -11 along it becomes
        // +11 in z, as the last case expects.
        hero.rotation.setAngles(CVector{0.0f, c.yaw, 0.0f});
        // A speed that is not zero shows that a launch replaces it and does not add to it: event
        // 2001 must give y = 42, where adding would give -9 + 42 = 33.
        hero.velocity = {3.0f, -9.0f, 4.0f};
        hero.railState = 2;
        hero.handleMotionEvent(c.event);
        EXPECT_NEAR(hero.velocity.x, c.speed.x, 1e-4f);
        EXPECT_NEAR(hero.velocity.y, c.speed.y, 1e-4f);
        EXPECT_NEAR(hero.velocity.z, c.speed.z, 1e-4f);
        EXPECT_EQ(hero.railState, c.railState);
    }
}

TEST(MainEvents, SwingSerialsByBladeAndLeg) {
    SoundRecorder sounds;
    struct SCase {
        int32_t event;
        int32_t playerIndex;
        // Which of the four serials change.
        bool changed[4];
    };
    // Events 1001 and 1002 renew serials 0 and 1, whoever controls her. Events 1003 and 1004 renew
    // 2 and 3 only for a heroine who is no player here.
    const SCase cases[] = {
        {1001, 0, {true, false, false, false}},
        {1002, -1, {false, true, false, false}},
        {1003, -1, {false, false, true, false}},
        {1004, -1, {false, false, false, true}},
        // The player's legs outside Dorid Ored keep one serial for the whole sequence.
        {1003, 0, {false, false, false, false}},
        {1004, 0, {false, false, false, false}},
        {5010, 0, {false, false, false, false}},
        {5011, 0, {false, false, false, false}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.event) + " player " + std::to_string(c.playerIndex));
        EventHeroine hero;
        hero.playerIndex = c.playerIndex;
        hero.handleMotionEvent(c.event);
        for (int32_t i = 0; i < 4; ++i) {
            // A new heroine starts with -1 in all four serials, so any other value means the event
            // drew one. Comparing all four also catches an event that touches the wrong slot.
            EXPECT_EQ(hero.swingSerials[i] != -1, c.changed[i]) << i;
        }
    }
    EventHeroine hero;
    hero.handleMotionEvent(1001);
    const int32_t first = hero.swingSerials[0];
    hero.handleMotionEvent(1001);
    // A second swing of the same blade must not reuse the first one's serial.
    EXPECT_NE(hero.swingSerials[0], first);
    EXPECT_NE(hero.swingSerials[0], 0);
}

TEST(MainEvents, HarpoonTargetIsStruckOrReleased) {
    SoundRecorder sounds;
    GoreRecorder gore;
    struct SCase {
        int32_t event;
        int32_t kind;
        int32_t stateAfter;
    };
    // Event 3001 sends request kind 4 and leaves the harpoon state at 3. Event 4005 sends kind 5
    // and resets the state to 0. Both forget the target and end the hold.
    for (const SCase& c : {SCase{3001, 4, 3}, SCase{4005, 5, 0}}) {
        SCOPED_TRACE(c.event);
        for (const bool character : {true, false}) {
            HarpoonVictim victim;
            LatchPoint latch;
            EventHeroine hero;
            // The cast gives the conditional a common type: the two pointers are of unrelated
            // classes, and without it the expression would not compile.
            hero.harpoonTarget = character ? static_cast<CBraskActor*>(&victim) : &latch;
            hero.harpoonMode = 1;
            hero.harpoonState = 3;
            hero.handleMotionEvent(c.event);
            const std::vector<int32_t>& kinds = character ? victim.kinds : latch.kinds;
            EXPECT_THAT(kinds, ElementsAre(c.kind));
            EXPECT_EQ(hero.harpoonTarget, nullptr);
            EXPECT_EQ(hero.harpoonMode, 0);
            EXPECT_EQ(hero.harpoonState, c.stateAfter);
            if (character) {
                // The victim must be told who holds the harpoon, so the request carries the
                // heroine herself.
                EXPECT_THAT(victim.requesters, ElementsAre(&hero));
            }
        }
    }
    // No target: only the boot sound.
    sounds.played.clear();
    EventHeroine hero;
    // With a target, 4005 would set both of these to 0. Values other than 0 show that without one
    // the event leaves them alone.
    hero.harpoonState = 3;
    hero.harpoonMode = 2;
    hero.handleMotionEvent(4005);
    EXPECT_THAT(sounds.played, ElementsAre("bodyhit-boot?.wav @ 2.5"));
    EXPECT_EQ(hero.harpoonState, 3);
    EXPECT_EQ(hero.harpoonMode, 2);
    // The recorder was not cleared in this test, so this covers the struck characters too. This
    // heroine was never set up; with the rig, a struck character bleeds at her toe.
    EXPECT_THAT(gore.particles, IsEmpty());
}

TEST(MainEvents, DoridOredStartAsksForItsViewAndAttacks) {
    EventHeroine hero;
    // Two buttons are down, and the event must use up button 4 alone. Button 0 is the control that
    // shows the others are not wiped with it.
    hero.controls.buttons[4].state = 1;
    hero.controls.buttons[0].state = 1;
    hero.handleMotionEvent(6000);
    EXPECT_EQ(hero.controls.viewModeRequest, 5);
    EXPECT_EQ(hero.attackChoice, 1);
    EXPECT_EQ(hero.controls.buttons[4].state, 0);
    EXPECT_EQ(hero.controls.buttons[0].state, 1);
}

TEST(MainEvents, SpiralKickHurtsItsVictimWithTheMaterialsSound) {
    SoundRecorder sounds;
    struct SCase {
        int32_t material;
        const char* sound;
    };
    // Materials 0 and 11 have no sound, and -3 and 1000 check values far outside the list. All
    // four must still hurt the victim and draw the grunt, since the checks in the loop are the
    // same for every case.
    const SCase cases[] = {
        {2, "blade-hit?.wav @ 3.5"},        {5, "blade-hit?.wav @ 3.5"},  {7, "blade-hit?.wav @ 3.5"},
        {8, "blade-hit?.wav @ 3.5"},        {15, "blade-hit?.wav @ 3.5"}, {10, "hit-cloth??.wav @ 3.5"},
        {16, "bodyhit-boot?.wav @ 3.5"},    {0, nullptr},                 {11, nullptr},
        {-3, nullptr},                      {1000, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.material);
        sounds.played.clear();
        TestWalker victim;
        // Straight ahead of a heroine at the origin with no turn, which matches the +z direction
        // expected of the hit.
        victim.position = {0.0f, 0.0f, 4.0f};
        EventHeroine hero;
        hero.spiralKickVictim = &victim;
        hero.spiralKickMaterial = c.material;
        hero.playerIndex = -1;
        hero.handleMotionEvent(2012);
        ASSERT_EQ(victim.damage.size(), 1u);
        const SDamageInfo& hit = victim.damage[0];
        EXPECT_EQ(hit.damageType, 116);
        EXPECT_EQ(hit.source, &hero);
        // Along her forward axis (+z) with a strength of 10..15.
        EXPECT_NEAR(hit.direction.x, 0.0f, 1e-5f);
        EXPECT_GE(hit.direction.z, 10.0f);
        // The strength is random within a range that includes 10 but not 15, so only bounds are
        // checked, never an exact value.
        EXPECT_LT(hit.direction.z, 15.0f);
        EXPECT_EQ(hit.hitStyle, -1);
        EXPECT_EQ(hit.bloodFactor, 1.0f);
        EXPECT_EQ(hit.severChance, 0.0f);
        if (c.sound != nullptr) {
            EXPECT_THAT(sounds.played, ElementsAre(c.sound));
            // The handle must be kept, because a later kick looks at it to decide whether the limb
            // sound is still playing.
            EXPECT_EQ(hero.limbHitSoundHandle, sounds.lastHandle);
        } else {
            EXPECT_THAT(sounds.played, IsEmpty());
        }
        // The hero type is left as constructed, so its starting value must be one that has this
        // voice.
        EXPECT_THAT(hero.spoken, ElementsAre("Kessa-grunt_??.wav @ 4.000000"));
    }
    // A limb sound that still plays is not restarted.
    sounds.played.clear();
    TestWalker victim;
    EventHeroine hero;
    hero.spiralKickVictim = &victim;
    hero.spiralKickMaterial = 2;
    // Under the test listener a handle once given out still plays.
    hero.limbHitSoundHandle = 5;
    hero.handleMotionEvent(2012);
    EXPECT_THAT(sounds.played, IsEmpty());
    // Only the sound is held back; the victim is hurt all the same.
    EXPECT_EQ(victim.damage.size(), 1u);

    // In Dorid Ored the kick bleeds twice as much and always severs.
    TestWalker raged;
    EventHeroine rager;
    rager.spiralKickVictim = &raged;
    // The kick reads the requested view mode, so setting the request is enough to change it. The
    // loop above has the ordinary values, a blood factor of 1 and a sever chance of 0.
    rager.controls.viewModeRequest = kViewModeDoridOred;
    rager.handleMotionEvent(2012);
    ASSERT_EQ(raged.damage.size(), 1u);
    EXPECT_EQ(raged.damage[0].bloodFactor, 2.0f);
    EXPECT_EQ(raged.damage[0].severChance, 1.0f);

    // No victim: nothing.
    EventHeroine alone;
    alone.handleMotionEvent(2012);
    EXPECT_THAT(alone.spoken, IsEmpty());
}

TEST(MainEvents, SpiralKickWithoutToeHitsTheVictimsCentre) {
    SoundRecorder sounds;
    TestWalker victim;
    // The victim stands away from the origin, so a hit point left in world space would read (5, 2,
    // 5) and not the expected (0, 2, 0).
    victim.position = {5.0f, 0.0f, 5.0f};
    victim.worldCenter = {5.0f, 2.0f, 5.0f};
    // A living character's centre lies 1 below the top of its height.
    victim.height = 3.0f;
    EventHeroine hero;
    hero.spiralKickVictim = &victim;
    hero.handleMotionEvent(2012);
    ASSERT_EQ(victim.damage.size(), 1u);
    // The victim's centre in its own frame.
    EXPECT_NEAR(victim.damage[0].hitPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(victim.damage[0].hitPoint.y, 2.0f, 1e-4f);
    EXPECT_NEAR(victim.damage[0].hitPoint.z, 0.0f, 1e-4f);
    // Without a toe bone there is no contact on a limb to report, so the part stays at -1.
    EXPECT_EQ(victim.damage[0].hitPart, -1);
}

TEST(MainEvents, AdvanceMotionKeepsTheFeetBloodyForFiveSecondsAfterAPool) {
    GoreRecorder gore;
    EventHeroine hero;
    gore.nearPool = true;
    hero.advanceMotion(0.1f);
    // Exactly 5 and not 4.9: in a pool the timer is at its full value at the end of the frame,
    // whatever the step took off.
    EXPECT_EQ(hero.bloodyFeetTimer, 5.0f);
    gore.nearPool = false;
    hero.advanceMotion(2.0f);
    // Away from the pool the timer runs down with the frame time: 5 - 2 = 3.
    EXPECT_FLOAT_EQ(hero.bloodyFeetTimer, 3.0f);
    // Bad frame times change nothing.
    for (const float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        hero.advanceMotion(t);
        EXPECT_FLOAT_EQ(hero.bloodyFeetTimer, 3.0f) << t;
    }
    // The step is longer than the 3 seconds left, so the timer must stop at 0 and not go to -1.
    hero.advanceMotion(4.0f);
    EXPECT_EQ(hero.bloodyFeetTimer, 0.0f);
    // Bloody feet alone leave no mark; a print also needs a footstep event, and none was raised
    // here.
    EXPECT_THAT(gore.footprints, IsEmpty());
}

// Both recorders are members, so they are in place before a test's first line and stay until after
// its last. Each test writes the heroes before it calls setup(), which is what gives her the bones
// these checks read.
class MainEventsRigTest : public HeroineRigFixture {
protected:
    // Reads the bone from the pose the motion holds at this moment, then moves it from her own
    // space to the world. Call it before the motion advances again, or the result belongs to
    // another frame.
    static CVector boneWorld(CMainCharacter& hero, const int32_t bone) {
        CVector local;
        hero.motion.getBoneAbsolutePosition(local, bone);
        CVector world;
        return hero.localToWorld(world, local);
    }
    SoundRecorder sounds;
    GoreRecorder gore;
};

TEST_F(MainEventsRigTest, BloodyFootprintLiesBehindTheToe) {
    writeHeroes();
    EventHeroine hero;
    hero.setup();
    struct SCase {
        int32_t event;
        int32_t foot;
        int32_t toe;
    };
    // The last two numbers are places in bodyBones: event 1 uses foot 7 and toe 9, event 7 uses
    // foot 8 and toe 10.
    for (const SCase& c : {SCase{1, 7, 9}, SCase{7, 8, 10}}) {
        SCOPED_TRACE(c.event);
        gore.footprints.clear();
        // Dry feet first: the same event must leave no print while the timer is 0, so the print
        // below can only come from the timer.
        hero.bloodyFeetTimer = 0.0f;
        hero.handleMotionEvent(c.event);
        EXPECT_THAT(gore.footprints, IsEmpty());
        hero.bloodyFeetTimer = 1.0f;
        hero.handleMotionEvent(c.event);
        ASSERT_EQ(gore.footprints.size(), 1u);
        const CVector foot = boneWorld(hero, hero.bodyBones[c.foot]);
        const CVector toe = boneWorld(hero, hero.bodyBones[c.toe]);
        CVector d = toe - foot;
        // Scaled to length 1 so that 0.25 is a distance in world units and not a share of the
        // foot. With the foot at z = 0 and the toe at z = 1, the print lies at 0.75.
        d = d * (1.0f / d.length());
        EXPECT_NEAR(gore.footprints[0].x, toe.x - 0.25f * d.x, 1e-4f);
        EXPECT_NEAR(gore.footprints[0].y, toe.y - 0.25f * d.y, 1e-4f);
        EXPECT_NEAR(gore.footprints[0].z, toe.z - 0.25f * d.z, 1e-4f);
        CVector angles;
        directionToAngles(angles, d);
        // The print is turned the way the foot points, so its yaw must be that of the line from
        // foot to toe.
        EXPECT_NEAR(gore.footprintAngles[0].y, angles.y, 1e-4f);
    }
}

TEST_F(MainEventsRigTest, FeedingBloodComesFromTheJawOfCharactersOnly) {
    struct SCase {
        bool jaw;
        bool characterVictim;
        bool blood;
    };
    for (const SCase& c : {SCase{true, true, true}, SCase{true, false, false}, SCase{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.jaw) + std::to_string(c.characterVictim));
        // Each case writes a different rig. Whatever the last case loaded has to go first, or the
        // heroine could be set up with the earlier skeleton.
        resetSkeletonAndModelManagers();
        flushJugCache();
        heroinerig::SHeroRigOptions options;
        // Decides whether the rig has a jaw bone. Without one there is no place for the blood to
        // start, so even a character victim gives none.
        options.optionalBones = c.jaw;
        writeHeroes(options);
        gore.particles.clear();
        gore.bloodTypes.clear();
        gore.speeds.clear();
        TestWalker victim;
        // A blood type of its own shows that the drops take the victim's type.
        victim.bloodType = 3;
        LatchPoint thing;
        EventHeroine hero;
        hero.setup();
        hero.feedVictim = c.characterVictim ? static_cast<CBraskActor*>(&victim) : &thing;
        // The number of drops and their speeds are drawn at random, so the event is repeated to
        // give a value outside the ranges a chance to appear.
        for (int32_t round = 0; round < 20; ++round) {
            gore.particles.clear();
            gore.bloodTypes.clear();
            gore.speeds.clear();
            hero.handleMotionEvent(3000);
            if (!c.blood) {
                EXPECT_THAT(gore.particles, IsEmpty());
                continue;
            }
            EXPECT_GE(gore.particles.size(), 6u);
            EXPECT_LE(gore.particles.size(), 12u);
            for (size_t i = 0; i < gore.particles.size(); ++i) {
                EXPECT_EQ(gore.bloodTypes[i], 3);
                // Random draws take both ends of their ranges.
                EXPECT_GE(gore.speeds[i].x, -3.0f);
                EXPECT_LE(gore.speeds[i].x, 3.0f);
                // No drop starts downwards: y runs from 0 to 5, while x may go either way.
                EXPECT_GE(gore.speeds[i].y, 0.0f);
                EXPECT_LE(gore.speeds[i].y, 5.0f);
            }
        }
    }
}

TEST_F(MainEventsRigTest, StruckHarpoonTargetBleedsAtTheToe) {
    writeHeroes();
    HarpoonVictim victim;
    victim.bloodType = 2;
    EventHeroine hero;
    hero.setup();
    hero.harpoonTarget = &victim;
    hero.handleMotionEvent(3001);
    // An assertion and not an expectation, because the lines below read the first drop and would
    // run past an empty list.
    ASSERT_GE(gore.particles.size(), 5u);
    EXPECT_LE(gore.particles.size(), 18u);
    // The strike has its own entry, 25, apart from the toes 9 and 10 that the footprints use.
    const CVector toe = boneWorld(hero, hero.bodyBones[25]);
    EXPECT_NEAR(gore.particles[0].x, toe.x, 1e-4f);
    EXPECT_NEAR(gore.particles[0].y, toe.y, 1e-4f);
    EXPECT_NEAR(gore.particles[0].z, toe.z, 1e-4f);
    EXPECT_EQ(gore.bloodTypes[0], 2);
    EXPECT_THAT(victim.kinds, ElementsAre(4));

    // A latch point or breakable is struck but bleeds nothing.
    gore.particles.clear();
    LatchPoint latch;
    // The first strike forgot its target, so one has to be set again before the second event.
    hero.harpoonTarget = &latch;
    hero.handleMotionEvent(3001);
    EXPECT_THAT(latch.kinds, ElementsAre(4));
    EXPECT_THAT(gore.particles, IsEmpty());
}

TEST_F(MainEventsRigTest, AdvanceMotionPlaysTheFrameAndEndsOnAnyFrameTime) {
    writeHeroes();
    EventHeroine hero;
    hero.setup();
    hero.motion.setMotionByName("stand", 0.0f);
    const float start = hero.motion.curFrameNumber;
    hero.advanceMotion(0.1f);
    // A tenth of a second is three frames at 30 a second, enough to move the frame number off its
    // start.
    EXPECT_NE(hero.motion.curFrameNumber, start);
    // Only events the controller reported reach the handlers; the stand raises none.
    EXPECT_TRUE(hero.footsteps.empty());
    for (const float t : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f,
                          std::numeric_limits<float>::infinity()}) {
        hero.footsteps.clear();
        hero.advanceMotion(t);
        // However long the step, one call may pass on at most 64 events. Without such a limit 1e30
        // seconds would mean about 3e31 frames to play, and the call would not return in practice.
        EXPECT_LE(hero.footsteps.size(), 64u) << t;
    }
}

}  // namespace

namespace {

TEST_F(MainEventsRigTest, EventsOfAFrameAreHandledInOrderEachWithItsFootstep) {
    heroinerig::SHeroRigOptions options;
    // Two events in one frame's time, a left footstep on frame 5.
    options.standEvents = {{1, 5103}, {2, 5012}, {5, 1}};
    writeHeroes(options);
    EventHeroine hero;
    hero.setup();
    hero.motion.setMotionByName("stand", 0.0f);
    // Starts with dry feet, so the blood for the later print has to come from the pool through
    // advanceMotion.
    hero.bloodyFeetTimer = 0.0f;
    gore.nearPool = true;
    // Frames 0 to 3 at 30 a second.
    hero.advanceMotion(0.1f);
    EXPECT_THAT(sounds.played, ElementsAre("kick1.wav", "kessa-scissor.wav"));
    ASSERT_GE(hero.footsteps.size(), 2u);
    EXPECT_EQ(hero.footsteps[0], 5103);
    EXPECT_EQ(hero.footsteps[1], 5012);
    // Her feet are bloody by now, but frame 5 has not been reached, so there is no footstep to
    // print.
    EXPECT_THAT(gore.footprints, IsEmpty());
    // On to frame 6: the footstep leaves a bloody print, as she stood in a pool.
    hero.footsteps.clear();
    hero.advanceMotion(0.1f);
    EXPECT_EQ(hero.footsteps.front(), 1);
    // Frames 3 to 6 cross frame 5 once, so there is exactly one print.
    EXPECT_EQ(gore.footprints.size(), 1u);

    // A huge frame time ends, each pass handled.
    hero.footsteps.clear();
    sounds.played.clear();
    hero.advanceMotion(1e30f);
    EXPECT_LE(hero.footsteps.size(), 64u);
    // The limit cuts the long step short but must not swallow it: some events still have to
    // arrive.
    EXPECT_FALSE(hero.footsteps.empty());
}

}  // namespace

// Random known and unknown events, strikes, impact materials, bones, victims and frame steps (zero,
// negative, not finite, huge) never stop the heroine nor leave her position, speed or timers
// non-finite.
TEST_F(MainEventsRigTest, RandomEventsMaterialsAndStepsKeepHerStateFinite) {
    writeHeroes();
    EventHeroine hero;
    // One heroine goes through all 400 rounds, so a bad value from one round would be carried on
    // and found by the checks.
    hero.setup();
    TestWalker victim;
    victim.position = {0.0f, 0.0f, 4.0f};
    const int32_t events[] = {1, 7, 1001, 2012, 2013, 3000, 3001, 4200, 5104, 6000, 0, -5, 99999};
    const float steps[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 1e9f, 1.0f / 30.0f, 0.5f};
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Drops the lowest 8 bits. In a generator of this form the lowest bit merely alternates,
        // so the choices by & 1 would follow a fixed pattern.
        return seed >> 8;
    };
    for (int32_t i = 0; i < 400; ++i) {
        hero.spiralKickVictim = (next() & 1) != 0 ? &victim : nullptr;
        // Gives -5 to 34. The cast comes before the subtraction because next() is unsigned: 3 - 5
        // must be -2 and not a huge positive number.
        hero.spiralKickMaterial = static_cast<int32_t>(next() % 40) - 5;
        hero.feedVictim = (next() & 1) != 0 ? &victim : nullptr;
        hero.handleMotionEvent(events[next() % std::size(events)]);
        hero.advanceMotion(steps[next() % std::size(steps)]);
        const int32_t attackKind = static_cast<int32_t>(next() % 14) - 2;
        // Gives -10 to 109, so negative bone numbers are tried as well; the attack kind above runs
        // from -2 to 11.
        const int32_t bone = static_cast<int32_t>(next() % 120) - 10;
        hero.bladeStrike(static_cast<uint8_t>(next() % 4), attackKind, i);
        hero.kneeStrike(bone, attackKind, i);
        hero.kickStrike(bone, attackKind, i);
        hero.playSliceSound(static_cast<int32_t>(next() % 40) - 5, (next() & 1) != 0, static_cast<int32_t>(next() % 3));
        // Asserted in each round, so the test stops at the first bad value and the message names
        // the round that produced it.
        ASSERT_TRUE(std::isfinite(hero.position.x) && std::isfinite(hero.position.y) &&
                    std::isfinite(hero.position.z))
            << "round " << i;
        ASSERT_TRUE(std::isfinite(hero.velocity.x) && std::isfinite(hero.velocity.y) &&
                    std::isfinite(hero.velocity.z))
            << "round " << i;
        ASSERT_TRUE(std::isfinite(hero.bloodyFeetTimer)) << "round " << i;
    }
}
