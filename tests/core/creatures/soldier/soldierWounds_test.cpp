// The soldier's wounds: bleeding by body state, the maimed, knock-downs, falls and his voice.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/creatures/creature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = CSoldier;

// A soldier whose strikes and speech requests are recorded.
class WatchedSoldier : public CSoldier {
public:
    using CSoldier::playSpeech;
    // Stores each request before deciding whether to pass it on, so a test can check which
    // category was asked for while the real speech code stays out of play. Only a test that sets
    // speaks gets the sound as well.
    void playSpeech(const int32_t category) override {
        categories.push_back(category);
        if (speaks) {
            CSoldier::playSpeech(category);
        }
    }
    // Packs state and window into one number, so state 217 with window 0 is recorded as 2170. The
    // packing stays readable as long as the window is a single digit. Returning false reports that
    // the strike did not land, whatever stands in front of the soldier.
    bool meleeStrike(const int32_t state, const int32_t window) override {
        strikes.push_back(state * 10 + window);
        return false;
    }
    std::vector<int32_t> categories;
    std::vector<int32_t> strikes;
    bool speaks = false;
};

// The soldier fixture with blood recorded and speech samples of every voice the tests hear.
class SoldierWoundsTest : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        std::vector<std::string> lines;
        for (const char* const word :
             {"ambient", "ambientresponse", "alert", "alertresponse", "attacksuccess", "attacksuccessresponse",
              "missed", "attackfailresponse", "hurt", "hurtresponse", "die", "dieresponse", "curious",
              "curiousresponse", "panic", "panicresponse", "lostBodyPart", "fedon", "feedresponse"}) {
            // Each of the 19 words is written for all five voices, 95 names in all, such as
            // "soldier-ghurt-a-01". The letter after the word is the voice letter, so a speaker
            // needs voiceLetter 'a' to find these samples.
            for (const char* const voice : {"soldier-", "soldier-g", "soldier-o", "mutant-", "daemite-"}) {
                lines.push_back(std::string(voice) + word + "-a-01");
            }
        }
        // The files have to exist before the table that names them is loaded. A failed write ends
        // the set-up here, and the test body is then skipped instead of failing later for want of
        // a sound.
        ASSERT_TRUE(writePlayableSamples(folder, lines));
        loadSampleTable("samplelist.txt");
        addColourTexture("white", 0xFFFFFFFF);
    }

    // A standing soldier with every body part shown and last frame's body state 0.
    WatchedSoldier& wounded(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f}) {
        WatchedSoldier& s = soldier<WatchedSoldier>(model, at);
        s.motion.setMotion(creaturerig::kSoldierReadyState, 0.0f);
        s.stance = 2;
        // The bound is inclusive, so kPartTorso3 is shown too. Starting from a whole body means
        // that a part hidden later by a test is the only loss the wound code can find.
        for (int32_t slot = 0; slot <= S::kPartTorso3; ++slot) {
            s.motion.setPartStatus(s.soldierParts[slot], 1);
        }
        s.bodyState = 0;
        return s;
    }
    // A negative slot means that nothing is lost, which lets the case tables use -1 for an unhurt
    // soldier. The part is only switched off: bodyState is left alone, and a test that needs it to
    // match must set it.
    static void hide(CSoldier& s, const int32_t slot) {
        if (slot >= 0) {
            s.motion.setPartStatus(s.soldierParts[slot], 0);
        }
    }

    GoreRecorder gore;
};

// ---------------------------------------------------------------------------------------------
// Bleeding and the body state

TEST_F(SoldierWoundsTest, WoundsBleedByBodyStateThenAFlatTenAFrame) {
    // In every row lastState equals the expected result, so the loss counts as one already known
    // from the frame before. Plain and diseased soldiers bleed at different rates, and a missing
    // head drains the plain soldier at once but costs the diseased one nothing.
    const struct {
        const char* model;
        int32_t lost;
        int32_t lastState;
        float hitPoints;
        float after;
        int32_t result;
    } cases[] = {
        {"soldier.dfm", S::kPartLForeArm, 1, 100.0f, 95.0f, 1},
        {"soldier.dfm", S::kPartLForeArm, 1, 19.0f, 9.0f, 1},
        {"soldier.dfm", S::kPartWaist, 5, 100.0f, 90.1f, 5},
        {"soldier.dfm", S::kPartWaist, 5, 10.0f, 0.0f, 5},
        {"soldier.dfm", S::kPartRShin, 2, 100.0f, 95.0f, 2},
        {"soldier.dfm", S::kPartHead3, 4, 100.0f, 0.0f, 4},
        {"soldier.dfm", -1, 0, 100.0f, 100.0f, 0},
        {"diseased.dfm", S::kPartLArm, 1, 200.0f, 198.0f, 1},
        {"diseased.dfm", S::kPartLArm, 1, 50.0f, 40.0f, 1},
        {"diseased.dfm", S::kPartHead2, 4, 100.0f, 100.0f, 4},
        {"diseased.dfm", -1, 0, 100.0f, 100.0f, 0},
    };
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded(c.model);
        hide(s, c.lost);
        s.bodyState = c.lastState;
        s.hitPoints = c.hitPoints;
        // With a step of 0.1, a lost forearm takes half the hit points a second: 100 - 100 * 0.5 *
        // 0.1 = 95. At 19 the same formula would leave 18.05, but the flat loss of ten applies and
        // leaves 9. The diseased soldier goes from 200 to 198 by a tenth a second, and is already
        // on the flat loss at 50.
        const int32_t result = s.updateWounds(0.1f);
        EXPECT_NEAR(s.hitPoints, c.after, 1e-3f) << c.model << " slot " << c.lost << " at " << c.hitPoints;
        EXPECT_EQ(result, c.result) << c.model << " slot " << c.lost;
    }
}

// The numbers are not a scale of severity. A lost waist (5) wins over an arm (1), a lost thigh (2)
// wins over a missing head (4), and the head wins over a hand (1). Changing the order of the
// checks in the wound code would break one of these pairs.
TEST_F(SoldierWoundsTest, TheBodyStateNamesTheWorstLoss) {
    const struct {
        std::vector<int32_t> lost;
        int32_t result;
    } cases[] = {{{S::kPartWaist, S::kPartLArm}, 5}, {{S::kPartLThigh, S::kPartHead2}, 2}, {{S::kPartHead2, S::kPartRHand}, 4},
                 {{S::kPartRHand}, 1},               {{S::kPartLArm}, 1},                  {{}, 0}};
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded();
        s.invulnerableFlag = 1;
        for (const int32_t slot : c.lost) {
            hide(s, slot);
        }
        // The zero step leaves no time-based bleeding, as only the returned state matters here.
        EXPECT_EQ(s.updateWounds(0.0f), c.result) << c.lost.size();
    }
}

TEST_F(SoldierWoundsTest, TheHeadlessDieOnlyOutsideTheFedOnStates) {
    // State 230 lies inside the death range 229 to 258 itself. There, as in 313, 320 and 328,
    // losing the head must not ask for a death state again.
    for (const int32_t state : {creaturerig::kSoldierReadyState, 230, 313, 320, 328}) {
        WatchedSoldier& s = wounded();
        s.motion.setMotion(state, 0.0f);
        hide(s, S::kPartHead1);
        s.updateWounds(1.0f / 30.0f);
        // The hit points drop to zero in every state; only the request for a death state depends
        // on what the soldier is doing.
        EXPECT_FLOAT_EQ(s.hitPoints, 0.0f) << state;
        const bool dies = state == creaturerig::kSoldierReadyState;
        EXPECT_EQ(s.desiredState >= 229 && s.desiredState <= 258, dies) << state << " " << s.desiredState;
    }
}

TEST_F(SoldierWoundsTest, AMaimedSoldierCriesOutAndLeavesItsPost) {
    WatchedSoldier& s = wounded();
    s.holdPosFlag = 1;
    hide(s, S::kPartLForeArm);
    // The stored state already matches the missing forearm, so the cry and the leaving of the post
    // follow from being maimed, not from the moment of the loss.
    s.bodyState = 1;
    s.updateWounds(0.0f);
    EXPECT_EQ(s.holdPosFlag, 0);
    ASSERT_FALSE(s.categories.empty());
    // Category 17 is "lostBodyPart" for a plain soldier. The request is only recorded, since
    // speaks is off.
    EXPECT_EQ(s.categories.back(), 17);
}

TEST_F(SoldierWoundsTest, ACrippledJetpackDriftsAndCrashesWhenTheProbeTouches) {
    // The rows differ only in z: at 10 the probe meets nothing, at 27 it touches and the soldier
    // crashes.
    const struct {
        float z;
        bool crashes;
    } cases[] = {{10.0f, false}, {27.0f, true}};
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded("ggg_jetpack.dfm", CVector{32.0f, 5.0f, c.z});
        s.stance = 3;
        s.bodyState = 2;
        // 200 is well above the flat bleeding range, and the step is zero, so hit points at or
        // below zero can only come from the crash.
        s.hitPoints = 200.0f;
        hide(s, S::kPartRThigh);
        const CVector at = s.position;
        s.updateWounds(0.0f);
        // The drift appears even though the step is zero, so this push is not scaled by frame
        // time.
        EXPECT_FLOAT_EQ(s.pushVelocity.x, 1.25f) << c.z;
        EXPECT_FLOAT_EQ(s.position.z, at.z) << "the probe leaves the soldier where it was";
        EXPECT_EQ(s.hitPoints <= 0.0f, c.crashes) << c.z;
    }
}

// ---------------------------------------------------------------------------------------------
// Falls and knock-downs on a scripted walk

TEST_F(SoldierWoundsTest, KnockedDownSoldiersGetUpByTypeOrCrawlWithoutAShin) {
    const struct {
        const char* model;
        int32_t state;
        int32_t lost;
        int32_t requested;
    } cases[] = {
        {"soldier.dfm", 214, -1, 215},          {"ggg_elite.dfm", 214, -1, 216}, {"stalker.dfm", 226, -1, 228},
        {"soldier.dfm", 218, -1, 219},          {"soldier.dfm", 214, S::kPartLShin, 91},
        {"soldier.dfm", 218, S::kPartRShin, 269}, {"soldier.dfm", 222, S::kPartRShin, 271},
        {"soldier.dfm", 226, S::kPartLShin, 270},
    };
    // bodyState stays 0 in these rows even where a shin is hidden, so checkFall must look at the
    // part itself. A plain soldier in 214 asks for 215 when whole, but for the crawl 91 without
    // its left shin.
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded(c.model);
        hide(s, c.lost);
        // No row expects -7, so a leftover -7 would show that checkFall asked for nothing.
        s.desiredState = -7;
        EXPECT_TRUE(s.checkFall(c.state)) << c.model << " " << c.state;
        EXPECT_EQ(s.desiredState, c.requested) << c.model << " " << c.state;
    }
    WatchedSoldier& s = wounded();
    s.cowering = 1;
    s.stance = 0;
    // Being knocked down ends cowering and puts the stance back to 2, whatever it was before.
    EXPECT_TRUE(s.checkFall(223));
    EXPECT_EQ(s.cowering, 0);
    EXPECT_EQ(s.stance, 2);
    const struct {
        int32_t bodyState;
        bool taken;
        int32_t requested;
    } crawls[] = {{2, true, 91}, {1, true, 90}, {0, false, -7}, {4, false, -7}};
    // From state 1 the choice follows bodyState instead, as this soldier has all its parts: 2
    // gives 91, 1 gives 90, and 0 or 4 leaves the walk alone. The same soldier serves all rows, so
    // the request is reset each time.
    for (const auto& c : crawls) {
        s.bodyState = c.bodyState;
        s.desiredState = -7;
        EXPECT_EQ(s.checkFall(1), c.taken) << c.bodyState;
        EXPECT_EQ(s.desiredState, c.requested) << c.bodyState;
    }
}

TEST_F(SoldierWoundsTest, AKnockedDownSoldierStrikesInItsWindowAndThuds) {
    const struct {
        float frame;
        bool strikes;
        bool thuds;
    } cases[] = {{0.0f, false, false}, {3.0f, true, false}, {7.0f, true, true}};
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded();
        // The motion itself has to be in 217 here, because the strike and the thud depend on its
        // frame. At 0 neither happens, at 3 only the strike, and at 7 both.
        s.motion.setMotion(217, c.frame);
        s.stance = 0;
        // The recorder is shared by all rows, so an earlier thud would be counted again without
        // this.
        sounds.played.clear();
        EXPECT_TRUE(s.checkFall(217));
        EXPECT_EQ(s.stance, 2);
        EXPECT_EQ(!s.strikes.empty(), c.strikes) << c.frame << " at " << s.motion.getNormalizedFrame();
        if (c.strikes) {
            EXPECT_EQ(s.strikes.front(), 2170);
        }
        EXPECT_EQ(playedCount("bodyfall-conc.wav @ 1"), c.thuds ? 1 : 0) << c.frame;
    }
}

TEST_F(SoldierWoundsTest, AScriptedWalkOffALedgeFallsAndLandsDeadlyOrSafe) {
    const struct {
        bool invulnerable;
        int32_t landing;
        int32_t thuds;
    } cases[] = {{false, 256, 1}, {true, 96, 0}};
    for (const auto& c : cases) {
        WatchedSoldier& s = wounded("soldier.dfm", CVector{32.0f, 40.0f, 10.0f});
        s.invulnerableFlag = c.invulnerable ? 1 : 0;
        // With the ground at 0, the y of each position below is simply the soldier's height above
        // the floor.
        s.groundHeight = 0.0f;
        sounds.played.clear();
        EXPECT_TRUE(s.checkFall(1));
        EXPECT_EQ(s.desiredState, 95);
        EXPECT_FLOAT_EQ(s.fallStartHeight, 40.0f);
        // Falling: past 20 below the start the fall turns deadly unless invulnerable.
        s.setPositionAndOrientation(CVector{32.0f, 15.0f, 10.0f}, s.angles);
        // At y 15 the soldier is 25 below its start of 40, past the limit of 20. The vulnerable
        // one is sent to 255, while the invulnerable one stays in the ordinary fall, 95.
        EXPECT_TRUE(s.checkFall(95));
        EXPECT_EQ(s.desiredState, c.invulnerable ? 95 : 255);
        // Near the floor, whatever the height test of the start says.
        s.setPositionAndOrientation(CVector{32.0f, 1.0f, 10.0f}, s.angles);
        // Feeds the last request back as the current state, 255 or 95, standing in for the motion
        // change that would happen between frames. Each kind of fall has its own landing: 255
        // leads to 256 with a thud, 95 to 96 without one.
        const int32_t falling = s.desiredState;
        EXPECT_TRUE(s.checkFall(falling));
        EXPECT_EQ(s.desiredState, c.landing);
        EXPECT_EQ(playedCount("bodyfall-conc.wav @ 1"), c.thuds);
        // Either landing keeps the soldier where it lands and holds the walk off; the deadly one kills.
        s.motion.motionDelta = CVector{1.0f, 2.0f, 3.0f};
        const float hitPoints = s.hitPoints;
        EXPECT_TRUE(s.checkFall(c.landing));
        EXPECT_EQ(s.motion.motionDelta.length(), 0.0f);
        EXPECT_FLOAT_EQ(s.hitPoints, c.landing == 256 ? 0.0f : hitPoints);
    }
    // Same ledge and same height as the soldiers above, so only the type explains the different
    // answer.
    WatchedSoldier& flyer = wounded("ggg_jetpack.dfm", CVector{32.0f, 40.0f, 10.0f});
    flyer.groundHeight = 0.0f;
    EXPECT_FALSE(flyer.checkFall(1)) << "a jetpack soldier never falls this way";
}

// ---------------------------------------------------------------------------------------------
// Speech

TEST_F(SoldierWoundsTest, EachTypeSpeaksInItsOwnVoice) {
    // The voice depends on the model and so can the word: category 11 is "lostBodyPart" for a
    // soldier but "die" for the diseased. Category 17 is silent for the diseased although a
    // "mutant-lostBodyPart" sample was written, so the silence comes from the choice of line and
    // not from a missing sound.
    const struct {
        const char* model;
        int32_t category;
        const char* line;
    } cases[] = {
        {"soldier.dfm", 9, "soldier-hurt-a"},          {"soldier.dfm", 11, "soldier-lostBodyPart-a"},
        {"ggg_hazmat.dfm", 9, "soldier-ghurt-a"},      {"ggg_elite.dfm", 17, "soldier-glostBodyPart-a"},
        {"ggg_officer.dfm", 9, "soldier-ohurt-a"},     {"ss_officer.dfm", 17, "soldier-lostBodyPart-a"},
        {"ss_officer.dfm", 11, "soldier-lostBodyPart-a"}, {"diseased.dfm", 11, "mutant-die-a"},
        {"diseased.dfm", 17, nullptr},                 {"stalker.dfm", 9, nullptr},
    };
    for (const auto& c : cases) {
        // Nearby talkers would silence the speaker.
        actors.clear();
        sounds.played.clear();
        WatchedSoldier& s = wounded(c.model);
        s.voiceLetter = 'a';
        s.speaks = true;
        s.playSpeech(c.category);
        if (c.line == nullptr) {
            EXPECT_TRUE(sounds.played.empty()) << c.model << " " << c.category;
        } else {
            EXPECT_EQ(playedCount(c.line), 1) << c.model << " " << c.category;
        }
    }
}

TEST_F(SoldierWoundsTest, EveryCategoryHasItsWord) {
    // Indexed by category - 1. Categories 11 and 17 share "lostBodyPart", so a plain soldier never
    // asks for "die".
    const char* const words[] = {"ambient", "ambientresponse", "alert", "alertresponse", "attacksuccess",
                                 "attacksuccessresponse", "missed", "attackfailresponse", "hurt", "hurtresponse",
                                 "lostBodyPart", "dieresponse", "curious", "curiousresponse", "panic",
                                 "panicresponse", "lostBodyPart", "fedon", "feedresponse"};
    for (int32_t category = 1; category <= 19; ++category) {
        actors.clear();
        sounds.played.clear();
        WatchedSoldier& s = wounded();
        s.voiceLetter = 'a';
        s.speaks = true;
        s.playSpeech(category);
        // The "-a-" closes the word, so "hurt" cannot be mistaken for "hurtresponse".
        EXPECT_EQ(playedCount(std::string("soldier-") + words[category - 1] + "-a-"), 1) << category;
    }
}

TEST_F(SoldierWoundsTest, TheHeadlessAreSilentAndARiderSpeaksForItsHost) {
    WatchedSoldier& headless = wounded();
    headless.speaks = true;
    hide(headless, S::kPartHead1);
    sounds.played.clear();
    headless.playSpeech(9);
    EXPECT_TRUE(sounds.played.empty());

    auto made = std::make_unique<CDaemite>();
    made->setPositionAndOrientation(CVector{30.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    CDaemite& rider = place(std::move(made));
    // The voice letter is set on the rider, whose "daemite-" line is the one expected from the
    // host's request.
    rider.voiceLetter = 'a';
    WatchedSoldier& host = wounded("soldier.dfm", CVector{30.0f, 0.0f, 12.0f});
    host.speaks = true;
    host.whoIsControllingMe = &rider;
    sounds.played.clear();
    host.playSpeech(9);
    EXPECT_EQ(playedCount("daemite-hurt-a"), 1);

    // Being controlled is not enough: with any other creature in control the host falls silent and
    // does not return to its own voice.
    TestWalker& other = prey(CVector{34.0f, 0.0f, 12.0f});
    host.whoIsControllingMe = &other;
    sounds.played.clear();
    host.playSpeech(9);
    EXPECT_TRUE(sounds.played.empty()) << "only a daemite speaks for its host";
    // The host only borrows this pointer, so it is dropped before the fixture takes its actors
    // apart.
    host.whoIsControllingMe = nullptr;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// A scene: a shot with the gore cheat, the bleeding think, death

class SoldierWoundsSceneTest : public SoldierWoundsTest {
protected:
    // The cheat is a global setting, so its old value is kept and put back in TearDown; otherwise
    // it would leak into whichever test runs next.
    void SetUp() override {
        SoldierWoundsTest::SetUp();
        savedGore = gGame->gratuitousDismemberment;
        gGame->gratuitousDismemberment = 1;
    }
    void TearDown() override {
        gGame->gratuitousDismemberment = savedGore;
        SoldierWoundsTest::TearDown();
    }
    int32_t savedGore = 0;
};

TEST_F(SoldierWoundsSceneTest, AShotForearmBleedsHalfTheHitPointsASecondThenTenAFrameUntilDeath) {
    constexpr float kStep = 1.0f / 30.0f;
    WatchedSoldier& s = wounded();
    TestWalker& attacker = prey(CVector{32.0f, 0.0f, 20.0f});
    SDamageInfo shot;
    shot.damageType = kDamageBullet;
    shot.amount = 10.0f;
    shot.severChance = 0.5f;
    shot.source = &attacker;
    shot.hitPart = s.soldierParts[S::kPartLForeArm];
    // Points from the attacker at z 20 towards the soldier at z 10.
    shot.direction = CVector{0.0f, 0.0f, -5.0f};
    s.takeDamage(shot);
    // Everything below relies on the missing forearm, so the test stops here if the shot did not
    // sever it.
    ASSERT_FALSE(s.hasPart(S::kPartLForeArm));
    // takeDamage writes the outcome back into the shot and updates bodyState at once, so the very
    // next frame already bleeds.
    EXPECT_EQ(shot.severed, 1);
    EXPECT_EQ(s.bodyState, 1);
    EXPECT_FLOAT_EQ(s.hitPoints, 245.0f);
    // Left to himself a wounded soldier flees, and this room has no flee point: he would die on the spot
    // (the goal choice's own tests cover that). Driven by a player he does not think, so only his wounds
    // act on him.
    s.playerIndex = 0;

    s.process(kStep);
    // One frame costs a sixtieth of what is left: 245 * 59 / 60 is about 240.92.
    EXPECT_NEAR(s.hitPoints, 245.0f * (1.0f - 0.5f * kStep), 1e-3f);
    int32_t frames = 0;
    // The loss shrinks along with the hit points, so getting below 20 takes about 150 frames. The
    // cap keeps a soldier that stopped bleeding from hanging the test.
    while (s.hitPoints >= 20.0f && frames < 1000) {
        s.process(kStep);
        ++frames;
    }
    ASSERT_LT(frames, 1000);
    // The first value below 20 is still above 19, so a full ten can come off without reaching zero
    // and the exact difference can be checked.
    const float before = s.hitPoints;
    s.process(kStep);
    EXPECT_FLOAT_EQ(s.hitPoints, before - 10.0f) << "below 20 a flat 10 a frame";
    // About 9.7 is left, so the next frame's ten finishes him and the result stops at zero instead
    // of going negative. The loop ends as soon as that happens.
    for (int32_t i = 0; i < 3 && s.hitPoints > 0.0f; ++i) {
        s.process(kStep);
    }
    EXPECT_FLOAT_EQ(s.hitPoints, 0.0f);
    EXPECT_GE(s.desiredState, 229) << "a death state is asked for";
    EXPECT_LE(s.desiredState, 258);
}

}  // namespace
