// Character speech: voice lines, the mouth from lip-sync tracks, taunts and foot sounds.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/anim/lipsync.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/world/groundType.h"
#include "support/CInStreamMemory.h"
#include "support/fatal.h"
#include "tools/lipsync/lipwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// One frame at 30 frames a second, the step handed to the timers and the pose layers.
constexpr float kStep = 1.0f / 30.0f;
// Multiplying by this turns radians into degrees; dividing goes the other way, as in 80.0f /
// kDegrees further down.
constexpr float kDegrees = 180.0f / 3.14159265f;

// The call log with what the voice needs beside it: plays without position, moves of playing
// sounds, the place of every play and a voice that can fall silent.
class VoiceLog : public CSoundCallLog {
public:
    // Notes the place first, then lets the base log do the rest, so positions[0] belongs to the
    // first positioned play since reset().
    int32_t play(const void* owner, const char* sound, const CVector& at, const CVector* follow,
                 const float delay) override {
        positions.push_back(at);
        return CSoundCallLog::play(owner, sound, at, follow, delay);
    }
    // Takes its handle from the same counter as the positioned plays, so a test can compare
    // voiceHandle with lastHandle whichever way the line was started. The name goes to
    // unpositioned and not to played, which keeps the two routes apart.
    int32_t playWithoutPosition(const void*, const char* sound) override {
        unpositioned.emplace_back(sound);
        return ++lastHandle;
    }
    void setSfxPos(const int32_t handle, const CVector& at) override {
        movedHandles.push_back(handle);
        movedTo.push_back(at);
    }
    // Handle 0 stands for no sound. A killed handle still reads as playing here, so a test that
    // sees speech end knows the character gave up its handle or timer and did not just notice
    // silence.
    bool isPlaying(const int32_t handle) override { return handle != 0 && !silent; }
    // Forgets what was asked; the handles go on counting.
    void reset() {
        played.clear();
        followed.clear();
        killed.clear();
        positions.clear();
        unpositioned.clear();
        movedHandles.clear();
        movedTo.clear();
        // Because reset() also ends the silence, a test that wants a silent voice sets the flag
        // after calling it.
        silent = false;
    }

    std::vector<CVector> positions;
    std::vector<std::string> unpositioned;
    std::vector<int32_t> movedHandles;
    std::vector<CVector> movedTo;
    bool silent = false;
};

// Stands in for gFire and keeps the splashes as two parallel lists: points[i] and strengths[i]
// come from the same call.
class SplashLog : public CFire {
public:
    void createSplash(const CVector& at, const float strength) override {
        points.push_back(at);
        strengths.push_back(strength);
    }
    void reset() {
        points.clear();
        strengths.clear();
    }
    std::vector<CVector> points;
    std::vector<float> strengths;
};

// The heroes' rig as "kessa" (feet "Bip01 L Foot" and "Bip01 R Foot"), and "talker": the walking
// character's rig whose "phonemes" motion turns the mandible (bone 5) about x by 10 degrees a frame.
class CharSpeechTest : public HeroineRigFixture {
protected:
    // Writes both models to the test folder before any character is made, then swaps in the splash
    // log. The base set-up runs first because the folder comes from it.
    void SetUp() override {
        HeroineRigFixture::SetUp();
        for (const auto& [path, bytes] : heroinerig::heroFiles("kessa")) {
            folder.write(path, bytes);
        }
        skeletonwriter::SSkeletonDesc talker = deformablewriter::characterSkeleton(false);
        for (skeletonwriter::SAnimationDesc& a : talker.motions) {
            if (a.motion.name == std::string("phonemes")) {
                // Makes one track for each bone, so that index kMandible exists before it is
                // written.
                a.tracks.resize(talker.bones.size());
                // Pitch words: a quarter turn is 16384, reached at frame 9.
                a.tracks[kMandible].rotation = {{0, 0, 0, 0}, {9, 16384, 0, 0}};
            }
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(talker);
        folder.write("data/talker.skb", std::string(skb.begin(), skb.end()));
        // The model names its skeleton "talker.skl" while the file on disk is data/talker.skb; the
        // two base names have to stay the same.
        folder.write("models/talker.bfm", deformablewriter::deformableFile(deformablewriter::characterModel("talker.skl")));
        // The previous gFire is kept because splashes is a member of this fixture: TearDown must
        // put the old pointer back before the member is gone.
        savedFire = gFire;
        gFire = &splashes;
        gHeroes[0] = nullptr;
    }
    void TearDown() override {
        // Tests put a raw pointer to a walker of their own into this slot, so it is emptied before
        // the next test can read it.
        gHeroes[0] = nullptr;
        gFire = savedFire;
        HeroineRigFixture::TearDown();
    }

    // Order matters. The model name comes before setup(), which looks up the bones in that model,
    // and the ground is set last, because moving a character sideways makes it forget
    // groundHeight. With onGround at 1 the foot events are heard.
    static std::unique_ptr<TestWalker> character(const char* model) {
        auto c = std::make_unique<TestWalker>();
        c->motion.setModelName(model);
        c->setPositionAndOrientation(CVector{4.0f, 0.0f, 4.0f}, CVector{0.0f, 0.0f, 0.0f});
        c->setup();
        c->groundHeight = 0.0f;
        c->onGround = 1;
        return c;
    }
    // Builds the track through the file format and the real loader, so a test lists plain mouth
    // values, one for each frame, and still exercises the reading code.
    static void loadTrack(CLipSyncData& track, const std::vector<uint8_t>& values) {
        const std::string bytes = lipwriter::lipFile(lipwriter::packMouthValues(values));
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        track.loadStream(in);
    }
    // Gives the size of the jaw's turn about x without its sign, so these tests fix how far the
    // mouth opens but not which way.
    static float mandibleDegrees(CCharacter& c) {
        CVector angles;
        quatToAngles(angles, c.motion.getBoneRotation(kMandible));
        return std::fabs(angles.x) * kDegrees;
    }
    // Reads the number behind " @ " in a log entry, skipping the three characters of the mark. An
    // entry without one gives -1, which matches no volume expected here.
    static float volumeOf(const std::string& sound) {
        const size_t at = sound.find(" @ ");
        return at == std::string::npos ? -1.0f : std::strtof(sound.c_str() + at + 3, nullptr);
    }

    // Bone index in the talker's skeleton; the phoneme test first asserts that lipBones[3] really
    // is this bone.
    static constexpr int32_t kMandible = 5;
    VoiceLog sounds;
    SplashLog splashes;
    CFire* savedFire = nullptr;
};

TEST(TauntSoundCode, GivesTheTwoLetterCodeOfEachTaunt) {
    // The position in the list is the taunt's number. Codes need not be unique: "no" serves taunts
    // 0, 4, 10, 11 and 20.
    const char* const codes[24] = {"no", "re", "dg", "dm", "no", "sc", "gu", "nt", "sh", "me", "no", "no",
                                   "fd", "su", "ka", "mo", "gr", "mb", "al", "ma", "no", "da", "dp", "du"};
    for (int32_t taunt = 0; taunt < 24; ++taunt) {
        EXPECT_STREQ(CCharacter::tauntSoundCode(taunt), codes[taunt]) << taunt;
    }
}

TEST(TauntSoundCodeDeathTest, AnUnknownTauntIsFatal) {
    const DeathTestFolder inFolder;
    // 24 is the first number past the table and -1 the first below it, so both ends of the range
    // check are covered.
    for (const int32_t taunt : {24, -1}) {
        EXPECT_EXIT(CCharacter::tauntSoundCode(taunt), ExitedWithCode(1),
                    HasSubstr("Someone added a new Taunt ...without adding the sound code!"))
            << taunt;
    }
}

TEST_F(CharSpeechTest, ALineSetsTheVoiceTimerTrackAndRange) {
    // The character keeps the bare pointer to the track, so the track is declared before the
    // talkers and outlives them.
    CLipSyncData track;
    loadTrack(track, {3, 3});
    const struct {
        const char* what;
        const char* sound;
        float duration;
        CLipSyncData* track;
        bool followHead;
        bool positioned;
        float range;
    } cases[] = {
        {"at the head with a timer", "line.wav", 2.0f, nullptr, true, true, 1e37f},
        {"unpositioned with a track", "line.wav", 0.0f, &track, false, false, 1e37f},
        {"neither timer nor track", "line.wav", 0.0f, nullptr, true, true, 150.9f},
        {"a timer and no sound", "", 1.5f, nullptr, true, false, 1e37f},
    };
    for (const auto& c : cases) {
        auto talker = character("talker");
        sounds.reset();
        // 42 is neither of the two expected ranges, so a speak() that forgot to write activeRadius
        // would show. A timer or a track gives 1e37, a line with neither gives 150.9.
        talker->activeRadius = 42.0f;
        talker->speak(c.sound, c.duration, c.track, c.followHead);
        EXPECT_EQ(sounds.played.size(), c.positioned ? 1u : 0u) << c.what;
        EXPECT_EQ(sounds.unpositioned.size(), !c.positioned && c.sound[0] != '\0' ? 1u : 0u) << c.what;
        // reset() leaves the handle counter running, so the expected handle is a fresh one. With
        // an empty sound name nothing is played and the handle is 0.
        EXPECT_EQ(talker->voiceHandle, c.sound[0] != '\0' ? sounds.lastHandle : 0) << c.what;
        EXPECT_EQ(talker->voiceFollowsHead, c.followHead ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(talker->speechTimer, c.duration) << c.what;
        EXPECT_FLOAT_EQ(talker->speechPollTimer, 0.0f) << c.what;
        EXPECT_EQ(talker->lipSyncTrack, c.track) << c.what;
        // Time 0 starts the track at its first value; -1 means there is no track to follow.
        EXPECT_FLOAT_EQ(talker->lipSyncTime, c.track != nullptr ? 0.0f : -1.0f) << c.what;
        EXPECT_FLOAT_EQ(talker->activeRadius, c.range) << c.what;
        // Either a running timer or a playing handle is enough: the soundless case speaks by its
        // 1.5 second timer alone, the third case by its handle alone.
        EXPECT_TRUE(talker->isSpeaking()) << c.what;
        if (c.positioned) {
            const CVector head = talker->getBoneWorldPos(talker->headBone);
            EXPECT_FLOAT_EQ(sounds.positions[0].y, head.y) << c.what << ": plays at the head";
        }
    }
}

TEST_F(CharSpeechTest, SpeakingAgainCutsThePreviousLine) {
    auto talker = character("talker");
    talker->speak("first.wav", 3.0f, nullptr, true);
    const int32_t first = talker->voiceHandle;
    talker->speak("second.wav", 0.0f, nullptr, true);
    ASSERT_FALSE(sounds.killed.empty());
    EXPECT_EQ(sounds.killed.back(), first);
    EXPECT_NE(talker->voiceHandle, first);
    // The second line has no timer and no track, so the 3 seconds and the wide range of the first
    // must not linger.
    EXPECT_FLOAT_EQ(talker->speechTimer, 0.0f);
    EXPECT_FLOAT_EQ(talker->activeRadius, 150.9f);
    talker->stopSpeaking();
    EXPECT_EQ(talker->voiceHandle, 0);
    // The log would still call the old handle playing, so this holds only because stopSpeaking()
    // cleared voiceHandle and no timer is left.
    EXPECT_FALSE(talker->isSpeaking());
}

TEST_F(CharSpeechTest, ACharacterWithoutItsHeadSaysNothing) {
    auto talker = character("talker");
    talker->headPart = 1;
    talker->speak("before.wav", 1.0f, nullptr, true);
    // Switches the head part off. The next speak() must start nothing and also end the line
    // already running, which is why handle and timer are checked for 0 and not for the values of
    // "before.wav".
    talker->motion.setPartStatus(1, 0);
    talker->speak("after.wav", 1.0f, nullptr, true);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(talker->voiceHandle, 0);
    EXPECT_FLOAT_EQ(talker->speechTimer, 0.0f);
    EXPECT_FALSE(talker->isSpeaking());
}

TEST_F(CharSpeechTest, TheVoicePlaysAtTheHeadOrTheCentre) {
    auto talker = character("talker");
    const CVector head = talker->getBoneWorldPos(talker->headBone);
    const CVector voice = talker->getVoicePosition();
    EXPECT_FLOAT_EQ(voice.x, head.x);
    EXPECT_FLOAT_EQ(voice.y, head.y);
    EXPECT_GT(voice.y, 4.0f) << "the head sits on top of the body";
    // With no model there is no head bone, so the voice falls back to a point 1 below the top of
    // the hull: 2 + 6 - 1 = 7 in height, with x and z taken from the position.
    TestWalker plain;
    plain.height = 6.0f;
    plain.setPositionAndOrientation(CVector{1.0f, 2.0f, 3.0f}, CVector{0.0f, 0.0f, 0.0f});
    const CVector centre = plain.getVoicePosition();
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 2.0f + 6.0f - 1.0f);
    EXPECT_FLOAT_EQ(centre.z, 3.0f);
}

TEST_F(CharSpeechTest, AFollowingVoiceMovesWithTheHeadWhilePlaying) {
    const struct {
        bool followHead;
        bool silent;
        size_t moves;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        auto talker = character("talker");
        sounds.reset();
        talker->speak("line.wav", 0.0f, nullptr, c.followHead);
        // Set after speak(), so the line starts normally and has fallen silent by the time the
        // pose is applied; a finished sound must not be moved.
        sounds.silent = c.silent;
        talker->applyPoseLayers(kStep);
        ASSERT_EQ(sounds.movedHandles.size(), c.moves) << c.followHead << c.silent;
        if (c.moves > 0) {
            EXPECT_EQ(sounds.movedHandles[0], talker->voiceHandle);
            EXPECT_FLOAT_EQ(sounds.movedTo[0].y, talker->getVoicePosition().y);
        }
    }
}

// The track gives 3, 6, then 0 (10 degrees a frame); a changed frame is half way from the last.
TEST_F(CharSpeechTest, TheMouthTakesThePhonemeFrameOfTheTrack) {
    CLipSyncData track;
    loadTrack(track, {3, 6, 0});
    const struct {
        const char* what;
        int32_t lastFrame;
        float time;
        uint8_t alwaysPosed;
        float degrees;
    } cases[] = {
        {"a new frame blends with the last", 0, 0.01f, 0, 15.0f},
        {"the same frame again", 3, 0.01f, 0, 30.0f},
        {"from 3 to 6", 3, 0.05f, 0, 45.0f},
        {"frame 0 leaves the mouth alone", 3, 0.08f, 0, 80.0f},
        {"frame 0 posed when always posed", 3, 0.08f, 1, 15.0f},
        {"frame 0 after frame 0, always posed", 0, 0.08f, 1, 0.0f},
        {"no time into the track", 3, -1.0f, 1, 80.0f},
    };
    for (const auto& c : cases) {
        auto talker = character("talker");
        ASSERT_EQ(talker->lipBones[3], kMandible);
        talker->speak("line.wav", 0.0f, &track, true);
        // These fields are set after speak(), which itself puts lipSyncTime to 0.
        talker->lastMouthFrame = c.lastFrame;
        talker->lipSyncTime = c.time;
        talker->mouthAlwaysPosed = c.alwaysPosed;
        // The jaw starts at 80 degrees, an angle no blend in the table produces, so a mouth that
        // was left alone can be told from one that was posed.
        talker->motion.setBoneRotation(kMandible, quatFromAngles(CVector{80.0f / kDegrees, 0.0f, 0.0f}));
        talker->applyMouthPose();
        EXPECT_NEAR(mandibleDegrees(*talker), c.degrees, 0.2f) << c.what;
        // With a negative time the pose is skipped, so there is no track value to compare the
        // remembered frame with.
        if (c.time >= 0.0f) {
            EXPECT_EQ(talker->lastMouthFrame, track.getMouthValue(c.time)) << c.what;
        }
    }
}

TEST_F(CharSpeechTest, ALineWithATrackPosesTheMouthAndEnds) {
    CLipSyncData track;
    // The 6 stands twice on purpose. A changed value is shown half way, 45 degrees after a 3, and
    // only its repeat reaches the full 60.
    loadTrack(track, {3, 6, 6, 3});
    auto talker = character("talker");
    talker->speak("line.wav", 0.2f, &track, true);
    float widest = 0.0f;
    int32_t frames = 0;
    // The cap of 30 frames stops the loop if the line never ends. The timer is advanced before the
    // pose, so the pose uses the new track time.
    for (; frames < 30 && talker->isSpeaking(); ++frames) {
        talker->updateTimers(kStep);
        talker->applyMouthPose();
        widest = std::fmax(widest, mandibleDegrees(*talker));
    }
    EXPECT_FALSE(talker->isSpeaking());
    // 0.2 / (1/30) is 6 frames; one either way is allowed for rounding in the summed steps.
    EXPECT_NEAR(frames, 6, 1) << "0.2 s at 30 frames a second";
    EXPECT_NEAR(widest, 60.0f, 0.2f) << "the mouth opened to frame 6";
    EXPECT_EQ(talker->lipSyncTrack, nullptr);
    EXPECT_FLOAT_EQ(talker->activeRadius, 150.9f);
    ASSERT_FALSE(sounds.killed.empty());
    EXPECT_EQ(sounds.killed.back(), sounds.lastHandle);
}

TEST_F(CharSpeechTest, FootEventsStepTheirFootAtTheirVolume) {
    const struct {
        int32_t event;
        bool onGround;
        bool player;
        const char* bone;
        float volume;
    } cases[] = {
        {1, true, true, "Bip01 L Foot", 0.7f},   {7, true, true, "Bip01 R Foot", 0.7f},
        {31, true, true, "Bip01 L Foot", 1.0f},  {37, true, true, "Bip01 R Foot", 1.0f},
        {1, true, false, "Bip01 L Foot", 0.98f}, {37, true, false, "Bip01 R Foot", 1.4f},
        {2, true, true, nullptr, 0.0f},          {1, false, true, nullptr, 0.0f},
    };
    for (const auto& c : cases) {
        auto walker = character("kessa");
        sounds.reset();
        walker->groundType = GROUND_DIRT;
        // Lifts the walker so that the height checked below comes from its position: x and z of
        // the sound follow the foot bone, y does not.
        walker->position.y = 3.0f;
        gHeroes[0] = c.player ? walker.get() : nullptr;
        walker->onGround = c.onGround ? 1 : 0;
        walker->handleFootstepEvent(c.event);
        if (c.bone == nullptr) {
            EXPECT_TRUE(sounds.played.empty()) << c.event << " " << c.onGround;
            continue;
        }
        ASSERT_EQ(sounds.played.size(), 1u) << c.event;
        // rfind() with start 0 can match only at the beginning, so this tests the prefix; what
        // follows in the name is left open.
        EXPECT_EQ(sounds.played[0].rfind(std::string("footstep-str-0-") + groundTypeSoundCode(GROUND_DIRT), 0), 0u)
            << sounds.played[0];
        EXPECT_NEAR(volumeOf(sounds.played[0]), c.volume, 1e-4f) << c.event;
        const CVector foot = walker->getBoneWorldPos(walker->motion.getSkeletonPtr()->findBone(c.bone, 1));
        EXPECT_FLOAT_EQ(sounds.positions[0].x, foot.x) << c.event;
        EXPECT_FLOAT_EQ(sounds.positions[0].z, foot.z) << c.event;
        EXPECT_FLOAT_EQ(sounds.positions[0].y, 3.0f) << "at the character's own height";
        gHeroes[0] = nullptr;
    }
    auto walker = character("kessa");
    walker->groundType = GROUND_DIRT;
    // The walker stands at height 0, so water at 1 covers its feet and outranks the dirt that was
    // set.
    walker->waterHeight = 1.0f;
    sounds.reset();
    walker->handleFootstepEvent(1);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].rfind(std::string("footstep-str-0-") + groundTypeSoundCode(GROUND_WATER), 0), 0u)
        << "under the surface a step is a water step: " << sounds.played[0];
}

// Water at 0; "1" a splash on that step.
TEST_F(CharSpeechTest, WadingFeetSplashWhenTheyGoIn) {
    const struct {
        const char* what;
        float y;
        const char* steps;
        const char* splashes;
        float leftAfter;
        float rightAfter;
    } cases[] = {
        {"shallow wading splashes every step", -0.5f, "LRLRL", "11111", 0.5f, -0.75f},
        {"deep wading splashes on going in", -2.0f, "LRLR", "1100", 0.75f, 2.0f},
        {"one foot again and again", -2.0f, "LLL", "100", 2.0f, -999.9f - 3.75f},
        {"above the water within reach", 3.0f, "LR", "00", -4.25f, -3.0f},
        {"more than 10 above leaves the feet alone", 11.0f, "LR", "00", -999.9f, -999.9f},
    };
    for (const auto& c : cases) {
        auto walker = character("kessa");
        splashes.reset();
        walker->waterHeight = 0.0f;
        walker->position.y = c.y;
        const int32_t left = walker->motion.getSkeletonPtr()->findBone("Bip01 L Foot", 1);
        const int32_t right = walker->motion.getSkeletonPtr()->findBone("Bip01 R Foot", 1);
        std::string made;
        for (const char* s = c.steps; *s != '\0'; ++s) {
            // Comparing the count before and after the call turns a step into one character of
            // made, so a failure shows which step went wrong.
            const size_t before = splashes.points.size();
            const float depth = walker->footSplash(CVector{7.0f, 50.0f, 9.0f}, *s == 'L' ? left : right);
            EXPECT_FLOAT_EQ(depth, -c.y) << c.what;
            made += splashes.points.size() > before ? '1' : '0';
        }
        EXPECT_EQ(made, c.splashes) << c.what;
        EXPECT_NEAR(walker->footWaterHeight[0], c.leftAfter, 1e-4f) << c.what;
        EXPECT_NEAR(walker->footWaterHeight[1], c.rightAfter, 1e-4f) << c.what;
        for (size_t i = 0; i < splashes.points.size(); ++i) {
            EXPECT_FLOAT_EQ(splashes.points[i].x, 7.0f);
            EXPECT_FLOAT_EQ(splashes.points[i].y, 0.0f) << "raised to the surface";
            EXPECT_FLOAT_EQ(splashes.points[i].z, 9.0f);
            EXPECT_FLOAT_EQ(splashes.strengths[i], 1.0f);
        }
    }
    auto walker = character("kessa");
    splashes.reset();
    walker->waterHeight = 0.0f;
    walker->position.y = -1.0f;
    // A bone that is neither foot still gets the depth back, here 0 - (-1) = 1.
    EXPECT_FLOAT_EQ(walker->footSplash(CVector{0.0f, 0.0f, 0.0f}, 0), 1.0f);
    EXPECT_TRUE(splashes.points.empty()) << "no splash for another bone";
    EXPECT_FLOAT_EQ(walker->footWaterHeight[0], -999.9f) << "only the feet keep a memory";
}

}  // namespace
