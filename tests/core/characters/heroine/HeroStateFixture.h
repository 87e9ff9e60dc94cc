#pragma once
// The heroine on the state-machine rig, put into a motion state at a known frame, with the sound
// front end, her voice, her rumble and the feed victim's answers recorded, for the state rules and
// the feeding states.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestMissionActors.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "tools/heroine/heroinerig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace herostate {

// Every play, fade and stop; handles count up from 1.
class SoundLog : public CSoundCallListener {
public:
    SoundLog() { setSoundCallListener(this); }
    ~SoundLog() override { setSoundCallListener(nullptr); }
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;
    int32_t play(const void*, const char* const sound, const CVector&, const CVector*, float) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    void fadeSfx(const int32_t handle, const float target, const float seconds, const bool kill) override {
        faded.push_back(handle);
        fadeTargets.push_back(target);
        fadeSeconds.push_back(seconds);
        fadeKills.push_back(kill);
    }
    void killSfx(const int32_t handle) override { killed.push_back(handle); }
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    void clear() {
        played.clear();
        faded.clear();
        fadeTargets.clear();
        fadeSeconds.clear();
        fadeKills.clear();
        killed.clear();
    }
    std::vector<std::string> played;
    std::vector<int32_t> faded;
    std::vector<float> fadeTargets;
    std::vector<float> fadeSeconds;
    std::vector<bool> fadeKills;
    std::vector<int32_t> killed;
    int32_t lastHandle = 0;
};

// The heroine with her voice recorded.
class Heroine : public CMainCharacter {
public:
    bool isSpeaking() const override { return speaking; }
    void speak(const char* const sound, float, CLipSyncData*, const bool followHead) override {
        spoken.emplace_back(sound);
        spokenFollow.push_back(followHead);
    }
    bool speaking = false;
    std::vector<std::string> spoken;
    std::vector<bool> spokenFollow;
};

// A character that answers feed requests with the reply it is given and records each request.
class FeedVictim : public TestWalker {
public:
    void feedOnMe(SFeedInfo& feed) override {
        kinds.push_back(feed.kind);
        requesters.push_back(feed.requester);
        asked.push_back(readFeedFields(feed));
        // The reply's accept byte is the record's handled byte, so a refusal reaches the feeder.
        writeFeedFields(feed, reply);
    }
    void harpoonMe(SFeedInfo& feed) override { harpoonKinds.push_back(feed.kind); }
    SFeedFields reply;
    std::vector<int32_t> kinds;
    std::vector<CBraskActor*> requesters;
    std::vector<SFeedFields> asked;
    std::vector<int32_t> harpoonKinds;
};

// Rumbles asked of the player's controller.
inline std::vector<int32_t> gRumbleTypes;
inline void recordRumble(const int32_t type, int32_t, float, float) {
    gRumbleTypes.push_back(type);
}

}  // namespace herostate

class HeroStateTest : public HeroineRigFixture {
protected:
    static constexpr float kDt = 1.0f / 30.0f;

    void SetUp() override {
        HeroineRigFixture::SetUp();
        savedPlayer = gGame->playerControl.character;
        savedLetterbox = gGame->letterboxMode;
        savedRumble = gHeroineRumble;
        gHeroineRumble = herostate::recordRumble;
        herostate::gRumbleTypes.clear();
        makeHeroine(true);
    }
    void TearDown() override {
        heroine.reset();
        gHeroineRumble = savedRumble;
        gGame->letterboxMode = savedLetterbox;
        gGame->playerControl.character = savedPlayer;
        HeroineRigFixture::TearDown();
    }

    // A heroine set up on the state-machine rig, with or without the optional bones (the jaw).
    void makeHeroine(const bool optionalBones) {
        heroine.reset();
        resetSkeletonAndModelManagers();
        flushJugCache();
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        options.optionalBones = optionalBones;
        writeHeroes(options);
        heroine = std::make_unique<herostate::Heroine>();
        heroine->heroType = kHeroHeroine;
        heroine->setup();
    }

    // Her motion becomes the state's at the motion frame; the state motions have their phases at
    // frames 10, 20 and 30, so the normalized frame is motionFrame / 10.
    void putInState(const int32_t state, const float motionFrame) {
        char name[32];
        std::snprintf(name, sizeof name, "state_%03d", static_cast<int>(state));
        heroine->motion.setMotionByName(state == heroinerig::kStateJump ? "jump" : name, motionFrame);
        ASSERT_EQ(heroine->currentMotionState(), state);
    }

    // The frame's working values as the decision set-up leaves them.
    SHeroFrame frameOf(const float dt = kDt) {
        SHeroFrame frame;
        frame.dt = dt;
        frame.state = heroine->currentMotionState();
        frame.normalizedFrame = heroine->motion.getNormalizedFrame();
        frame.gravity = gGame->gravity;
        frame.runSpeed = 28.0f;
        frame.turnStep = 2.3562f * dt * 0.9f;
        return frame;
    }

    // Puts her in the state and runs its rule once.
    SHeroFrame runRule(const int32_t state, const float motionFrame, const float dt = kDt) {
        putInState(state, motionFrame);
        SHeroFrame frame = frameOf(dt);
        heroine->applyStateRule(frame);
        return frame;
    }

    herostate::SoundLog sounds;
    std::unique_ptr<herostate::Heroine> heroine;
    CBraskActor* savedPlayer = nullptr;
    int32_t savedLetterbox = 0;
    void (*savedRumble)(int32_t, int32_t, float, float) = nullptr;
};
