// A daemite takes a soldier: refusals, acceptance, the host's side, slurps and the burst head.
#include "tests/core/creatures/soldier/SoldierFeedFixture.h"
#include "core/creatures/daemite.h"
#include "tools/creatures/daemiterig.h"
#include "tools/creatures/soldierrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Passed as the latch frame in one row below, where a frame that is not a number has to give an
// offset of 0 and not spread into the answer.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SoldierInfestationTest : public SoldierFeedFixture {
protected:
    // A soldier with a cigarette, a moustache, a goatee and glasses to lose.
    GuardedSoldier& host() {
        // Each call takes a soldier from the fixture and dresses the four slots, so a test that
        // loops gets a full set of parts to lose on every pass.
        GuardedSoldier& s = fedSoldier();
        const struct {
            int32_t slot;
            const char* part;
        } kit[] = {{S::kPartCigarette, "cig1"}, {S::kPartMoustache, "moustache1"}, {S::kPartGoatee, "goatee1"},
                   {S::kPartEyewear, "goggles"}};
        for (const auto& k : kit) {
            fillSlot(s, k.slot, k.part);
            show(s, k.slot, true);
        }
        return s;
    }
    static SLatchRequest ask(CBraskActor* const who, const int32_t kind, const float frame = 0.0f,
                             const bool quiet = false) {
        SLatchRequest request;
        request.requester = who;
        request.kind = kind;
        request.frame = frame;
        // The quiet argument travels in fromHead. The rows that set it expect no cry on kind 0 and
        // fewer flying parts on kind 4.
        request.fromHead = quiet;
        // The -7 and the nines are marks that acceptLatch would not answer with here. A field that
        // still holds its mark was left alone, which is how a test tells an unanswered field from
        // one answered with zero.
        request.hostBone = -7;
        request.offset = {9.0f, 9.0f, 9.0f};
        return request;
    }
};

TEST_F(SoldierInfestationTest, RefusalsLeaveTheSoldierAsHeWas) {
    struct Case {
        const char* what;
        int32_t canInfest;
        int32_t state;
        // 0 none, 1 the requester, 2 another.
        int32_t controller;
        bool requester;
        bool accepted;
    };
    // Being ridden changes what the state means: 140 with no rider is refused, while 145 with the
    // requester already riding is accepted. Switching canInfest off refuses even the rider the
    // soldier already has.
    const Case cases[] = {
        {"free and whole", 1, 1, 0, true, true},
        {"ridden by the requester", 1, 1, 1, true, true},
        {"infesting switched off", 0, 1, 0, true, false},
        {"infesting switched off, own rider", 0, 1, 1, true, false},
        {"in 140 on his own", 1, 140, 0, true, false},
        {"in 145 with his rider", 1, 145, 1, true, true},
        {"ridden by another", 1, 1, 2, true, false},
        {"dying", 1, 240, 0, true, false},
        {"dead", 1, 270, 0, true, false},
        {"nobody asks", 1, 1, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetBodyParts();
        GuardedSoldier& s = host();
        TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
        TestWalker& other = prey({34.0f, 0.0f, 10.0f});
        s.canInfest = k.canInfest;
        pose(s, k.state);
        s.whoIsControllingMe = k.controller == 1 ? &daemite : k.controller == 2 ? &other : nullptr;
        // Kind 5 asks for no state of its own, so desiredState has to come through unchanged in
        // the accepted rows as well as the refused ones.
        const int32_t requested = s.desiredState;
        SLatchRequest request = ask(k.requester ? &daemite : nullptr, 5);
        s.acceptLatch(&request);
        EXPECT_EQ(request.accepted, k.accepted);
        // The bone is filled in before the request is judged, so it is answered on a refusal too.
        // A caller has to read accepted and not take a valid hostBone as a yes.
        EXPECT_EQ(request.hostBone, s.soldierBones[S::kBoneHead]) << "always the head";
        EXPECT_EQ(s.hasPart(S::kPartCigarette), !k.accepted) << "an accepted request spits the cigarette";
        EXPECT_EQ(s.desiredState, requested);
        if (!k.accepted) {
            EXPECT_EQ(request.offset.x, 9.0f) << "nothing else is answered";
        }
    }
}

TEST_F(SoldierInfestationTest, AcceptanceStopsTheVoiceOfAFreeSoldierOnce) {
    GuardedSoldier& s = host();
    TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
    s.voiceHandle = 41;
    SLatchRequest request = ask(&daemite, 5);
    s.acceptLatch(&request);
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 41), sounds.killed.end());
    EXPECT_EQ(request.offset.x, 0.0f);
    EXPECT_FALSE(request.burstNow);
    EXPECT_EQ(gBodyPartPool.usedCount, 1) << "the cigarette flies";
    // Setting the rider by hand turns the next call into a request from the soldier's own rider.
    // The handle is still 41, so an empty killed list shows that the voice was spared and not
    // merely missing.
    s.whoIsControllingMe = &daemite;
    sounds.killed.clear();
    s.acceptLatch(&request);
    EXPECT_TRUE(sounds.killed.empty()) << "his rider's requests leave the voice";
    EXPECT_EQ(gBodyPartPool.usedCount, 1) << "the cigarette went once";
    // Kinds outside 0 to 5 end with accepted false, yet the offset has already been cleared from 9
    // to 0. The general acceptance work therefore runs before the kind is looked at, and a refusal
    // of this sort is not free of side effects.
    for (const int32_t kind : {6, 100, -1}) {
        SLatchRequest odd = ask(&daemite, kind);
        s.acceptLatch(&odd);
        EXPECT_FALSE(odd.accepted) << kind;
        EXPECT_EQ(odd.offset.x, 0.0f) << "the acceptance steps ran: " << kind;
    }
}

TEST_F(SoldierInfestationTest, KindsPlayTheHostsSide) {
    struct Case {
        const char* what;
        int32_t kind;
        float frame;
        bool quiet;
        bool voicePlaying;
        int32_t requested;
        const char* motion;
        float offsetZ;
        bool cry;
    };
    const float stride = creaturerig::kSoldierInfestStride;
    const float frames = static_cast<float>(creaturerig::kSoldierInfestFrames);
    // The offset along z follows the frame: frame 10 gives stride * 10 / frames. Frame 99 lies
    // past the end and is held at one full stride, and a frame that is not a number counts as 0.
    const Case cases[] = {
        {"latch on", 0, 0.0f, false, false, 332, nullptr, 0.0f, true},
        {"latch on quietly", 0, 0.0f, true, false, 332, nullptr, 0.0f, false},
        {"latch on while he speaks", 0, 0.0f, false, true, 332, nullptr, 0.0f, false},
        {"struggle", 1, 10.0f, false, false, 333, "standstruggleinfested", stride * 10.0f / frames, false},
        {"struggle past the end", 1, 99.0f, false, false, 333, "standstruggleinfested", stride, false},
        {"struggle at no frame", 1, kNaN, false, false, 333, "standstruggleinfested", 0.0f, false},
        {"slurp", 2, 5.0f, false, false, 334, "standslurpinfested", stride * 5.0f / frames, false},
        {"wait", 3, 0.0f, false, false, 335, nullptr, 0.0f, false},
        {"nothing", 5, 0.0f, false, false, -1, nullptr, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GuardedSoldier& s = host();
        TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
        // With the requester already riding, acceptance leaves the voice alone. That lets handle
        // 55 go on playing in the third row, where it has to suppress the cry.
        s.whoIsControllingMe = &daemite;
        // No row expects a state of -1 except the one that asks for nothing, so a request that was
        // never made shows up as a mismatch.
        s.desiredState = -1;
        s.voiceHandle = 0;
        sounds.played.clear();
        if (k.voicePlaying) {
            s.voiceHandle = 55;
            sounds.stillPlaying = {55};
        }
        SLatchRequest request = ask(&daemite, k.kind, k.frame, k.quiet);
        s.acceptLatch(&request);
        sounds.stillPlaying.clear();
        EXPECT_TRUE(request.accepted);
        EXPECT_EQ(s.desiredState, k.requested);
        if (k.requested >= 0) {
            // The request has to reach the motion controller within the same call, not just the
            // soldier's own field.
            EXPECT_EQ(s.motion.desiredState, k.requested);
        }
        if (k.motion != nullptr) {
            // The clip is already the current one when acceptLatch returns. The host's side does
            // not wait for a later frame to start it.
            EXPECT_STREQ(s.motion.getCurrentMotion()->name, k.motion);
        }
        EXPECT_NEAR(request.offset.z, k.offsetZ, 1e-4f);
        EXPECT_EQ(request.offset.x, 0.0f);
        const bool cried = std::find(sounds.played.begin(), sounds.played.end(), "infest?.wav @ 3") != sounds.played.end();
        EXPECT_EQ(cried, k.cry);
        if (k.cry) {
            EXPECT_EQ(s.voiceHandle, sounds.lastHandle);
        }
    }
}

TEST_F(SoldierInfestationTest, SlurpBleedsFromTheHeadNowAndThen) {
    GuardedSoldier& s = host();
    TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
    s.whoIsControllingMe = &daemite;
    // Bleeding is a matter of chance on each slurp, so the test counts over 200 requests. The
    // bounds of 21 to 69 sprays allow a rate from about 10 to 35 in a hundred.
    for (int32_t i = 0; i < 200; ++i) {
        SLatchRequest request = ask(&daemite, 2, 3.0f);
        s.acceptLatch(&request);
    }
    EXPECT_GT(gore.sprayList.size(), 20u);
    EXPECT_LT(gore.sprayList.size(), 70u);
    EXPECT_EQ(gore.mists.size(), gore.sprayList.size());
    // The head is measured once, after the loop, and compared with each spray. This works because
    // the 200 requests all ask for frame 3 and the soldier does not walk in between.
    const CVector head = s.getBoneWorldPos(s.soldierBones[S::kBoneHead]);
    for (const GoreRecorder::SSpray& spray : gore.sprayList) {
        EXPECT_EQ(spray.count, 4);
        EXPECT_EQ(spray.bloodType, s.bloodType);
        EXPECT_LT((spray.at - head).length(), 1e-4f);
        // The direction is drawn within a box: x from -2 to 2, y from -1 to 4, z from 3 to 7. The
        // z part is never zero, so the direction cannot vanish.
        EXPECT_GE(spray.direction.x, -2.0f);
        EXPECT_LE(spray.direction.x, 2.0f);
        EXPECT_GE(spray.direction.y, -1.0f);
        EXPECT_LE(spray.direction.y, 4.0f);
        EXPECT_GE(spray.direction.z, 3.0f);
        EXPECT_LE(spray.direction.z, 7.0f);
    }
}

TEST_F(SoldierInfestationTest, WaitAnswersDoneOnlyWhenReady) {
    GuardedSoldier& s = host();
    TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
    s.whoIsControllingMe = &daemite;
    // The soldier stands at frame 4 and the request carries 1.5. The two differ so that the value
    // found in the request afterward tells whose frame it is.
    pose(s, 335, 4.0f);
    // A wait normally asks for 335. Here 336 is already requested, and the wait must not pull the
    // soldier back from it.
    s.desiredState = 336;
    SLatchRequest request = ask(&daemite, 3, 1.5f);
    s.acceptLatch(&request);
    EXPECT_TRUE(request.accepted);
    EXPECT_FALSE(request.burstNow);
    EXPECT_EQ(request.frame, 1.5f) << "unchanged while not ready";
    EXPECT_EQ(s.desiredState, 336) << "336 is kept";
    // The same request is sent again with only this flag changed, so the change in burstNow and
    // frame comes from the flag alone.
    s.burstReady = 1;
    s.acceptLatch(&request);
    EXPECT_TRUE(request.burstNow);
    EXPECT_EQ(request.frame, 4.0f) << "his own frame";
}

TEST_F(SoldierInfestationTest, BurstTakesTheHeadOff) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        // The loud and quiet passes both count flying parts, so the pool has to start empty each
        // time.
        resetBodyParts();
        GuardedSoldier& s = host();
        TestWalker& daemite = prey({30.0f, 0.0f, 10.0f});
        s.whoIsControllingMe = &daemite;
        // The victim and the goal are given values that the burst must undo. Without them the null
        // victim and the relaxed goal checked below would prove little.
        s.victimInfo.victim = &daemite;
        s.goal = kGoalAttack;
        s.maxHitPoints = 80.0f;
        sounds.played.clear();
        SLatchRequest request = ask(&daemite, 4, 0.0f, quiet);
        s.acceptLatch(&request);
        EXPECT_TRUE(request.accepted);
        EXPECT_EQ(s.victimInfo.victim, nullptr);
        EXPECT_EQ(s.goal, kGoalRelaxed);
        EXPECT_EQ(s.destination.x, s.position.x);
        for (const int32_t slot : {S::kPartHat, S::kPartHead1, S::kPartHead2, S::kPartHead3, S::kPartMoustache,
                                   S::kPartHeadBone}) {
            EXPECT_FALSE(s.hasPart(slot)) << slot;
        }
        EXPECT_TRUE(s.hasPart(S::kPartTorsoBone)) << "the stump shows";
        if (quiet) {
            EXPECT_FALSE(s.hasPart(S::kPartGoatee));
            EXPECT_FALSE(s.hasPart(S::kPartEyewear));
            // In the quiet burst the goatee and the eyewear vanish without being thrown. The one
            // part in the pool is the cigarette, spat by the acceptance steps that run for each
            // accepted kind.
            EXPECT_EQ(gBodyPartPool.usedCount, 1) << "only the cigarette of the acceptance flies";
        } else {
            // The hat and the head parts fly (what hangs from a head part goes with it).
            EXPECT_GE(gBodyPartPool.usedCount, 3);
        }
        EXPECT_EQ(s.desiredState, 336);
        // The hit points become the maximum plus 250, here 80 + 250 = 330. They end above
        // maxHitPoints, so code that handles this soldier must not assume that the maximum is an
        // upper limit.
        EXPECT_EQ(s.hitPoints, 330.0f);
        EXPECT_TRUE(sounds.played.empty()) << "no cry";
    }
}

// A daemite of this wave takes the soldier: its first latch request meets the soldier's answer.
TEST_F(SoldierInfestationTest, ADaemiteLatchesOnAndBurstsHisHead) {
    // The daemite's files have to be in the folder before either daemite is set up, since both
    // take the model daemite.dfm.
    for (const auto& [path, bytes] : creaturerig::creatureFiles("daemite", creaturerig::daemiteRig())) {
        folder.write(path, bytes);
    }
    GuardedSoldier& s = host();
    auto made = std::make_unique<CDaemite>();
    std::snprintf(made->name, sizeof(made->name), "Daemite");
    made->motion.setModelName("daemite.dfm");
    made->setPositionAndOrientation(CVector{32.0f, 0.0f, 6.0f}, CVector{0.0f, 0.0f, 0.0f});
    made->setup();
    made->motion.updatePose();
    CDaemite& daemite = place(std::move(made));

    // This goes through the daemite's own code and not a request built by the test. State 332
    // below is the soldier's answer to kind 0, so both sides have to agree on the kinds.
    ASSERT_TRUE(daemite.infectVictim(&s, false));
    EXPECT_EQ(s.whoIsControllingMe, &daemite);
    EXPECT_EQ(s.desiredState, 332);
    EXPECT_FALSE(s.hasPart(S::kPartCigarette));

    // Another daemite is refused while this one rides him.
    auto second = std::make_unique<CDaemite>();
    second->motion.setModelName("daemite.dfm");
    second->setup();
    CDaemite& other = place(std::move(second));
    EXPECT_FALSE(other.infectVictim(&s, false));

    for (const int32_t kind : {1, 2, 3}) {
        SLatchRequest request = ask(&daemite, kind, 6.0f);
        s.acceptLatch(&request);
        EXPECT_TRUE(request.accepted) << kind;
    }
    // No frames are run in this test, so the flag is set by hand. In play the motion-state handler
    // raises it in state 336.
    s.burstReady = 1;
    SLatchRequest wait = ask(&daemite, 3);
    s.acceptLatch(&wait);
    EXPECT_TRUE(wait.burstNow);
    SLatchRequest burst = ask(&daemite, 4);
    s.acceptLatch(&burst);
    EXPECT_TRUE(s.hasPart(S::kPartTorsoBone));
    EXPECT_FALSE(s.hasPart(S::kPartHead1));
    // The same rule as in the burst test, written against the soldier's own maximum because this
    // test leaves that as set-up made it.
    EXPECT_EQ(s.hitPoints, s.maxHitPoints + 250.0f);
    EXPECT_EQ(s.desiredState, 336);
}

}  // namespace
