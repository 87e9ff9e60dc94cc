// The view modes: requests, blends, camera paths, transitions and the loop sounds.
#include "core/game/game.h"

#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/props/cameraPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// A character whose death state the test sets.
class ModeTarget : public CCharacter {
public:
    // Zero means alive. In the tables below, 1 puts the view in mode 4 unless the letterbox is on,
    // and the letterbox also wins over 2.
    int32_t death = 0;
    int32_t deathState() override { return death; }
};

// A camera path whose last key is at 2 s.
class TwoSecondPath : public CCameraPathActor {
public:
    // Returning true tells the view that there are keys to run between, with 2.0 as the upper end.
    // The plain base actor in the path test holds no path, so its view time stands still.
    bool getLastKeyTime(float& time) const override {
        time = 2.0f;
        return true;
    }
};

// Records the non-positional plays and the stops; a handle plays until stopped or ended.
class SoundLog : public CSoundCallListener {
public:
    // Constructing a log is enough to receive the game's sound calls. The destructor sets the
    // listener to null and does not put back an earlier one, so two logs must not overlap.
    SoundLog() { setSoundCallListener(this); }
    ~SoundLog() override { setSoundCallListener(nullptr); }
    // Positional sounds are not recorded, so they would not show up in the expected lists.
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    // Handles count up from 1, so 0 stays free to mean no sound. The increment happens inside the
    // insert, and the lines after it rely on the new value. The name is kept by handle so that a
    // later stop can be logged by name; the array has room for handles up to 255 in one log.
    int32_t playWithoutPosition(const void* owner, const char* sound) override {
        played.emplace_back(sound);
        owners.push_back(owner);
        playing.insert(++lastHandle);
        handleNames[lastHandle] = sound;
        return lastHandle;
    }
    void stopOwnerSounds(const void*) override {}
    // The stop is logged whether or not the handle is still in the playing set.
    void killSfx(const int32_t handle) override {
        stopped.push_back(handleNames[handle]);
        playing.erase(handle);
    }
    bool isNearListener(const CVector&, float) override { return true; }
    // Only this set decides what counts as playing, so a test can clear it to make sounds end by
    // themselves, without a stop being logged.
    bool isPlaying(const int32_t handle) override { return playing.count(handle) != 0; }
    void lock() override {}
    void unlock() override {}

    std::vector<std::string> played;
    // Filled in step with played, but the tests clear only played between steps. The latest owner
    // is therefore read with back(), not by a matching index.
    std::vector<const void*> owners;
    std::vector<std::string> stopped;
    std::set<int32_t> playing;
    std::string handleNames[256];
    int32_t lastHandle = 0;
};

// The code under test works on globals: the game, the two camera views, the loop sound slots and
// the event flags. The fixture gives each test default views and slots with no flags raised, and
// puts the game and its view mode back afterwards.
class ViewModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole game object is copied by value, so changes to the letterbox or the frame
        // timing are undone by one assignment in TearDown.
        savedGame = *gGame;
        savedMode = gGameView.mode;
        *gEventList = CEventList();
        gCameraViews[0] = SGameCameraView();
        gCameraViews[1] = SGameCameraView();
        gViewModeSounds = SViewModeSounds();
        gGame->letterboxMode = 0;
    }
    void TearDown() override {
        *gEventList = CEventList();
        // A view may still point at a target or path that was local to the test body and is
        // already destroyed. Resetting the views drops those pointers before another test runs.
        gCameraViews[0] = SGameCameraView();
        gCameraViews[1] = SGameCameraView();
        gViewModeSounds = SViewModeSounds();
        gGameView.mode = savedMode;
        *gGame = savedGame;
    }
    // Flags live in the event list, so assigning a fresh CEventList lowers all of them at once.
    static void raise(const char* flag) { gEventList->setGameFlag(flag, true); }
    static void lower(const char* flag) { gEventList->setGameFlag(flag, false); }

    CGame savedGame;
    int32_t savedMode = 0;
};

// Each step: the target's request, its death state and a flag raised for that step (or none);
// the mode, blend mode and activation sound after it.
TEST_F(ViewModesTest, RequestsFlagsAndDeathSettleTheModeWithItsBlendAndSound) {
    // The steps of a case run on one view, so a result depends on the mode that the step before
    // left. Request 0 gives blend mode 4 after mode 1, but 0 after mode 3 and 1 after mode 4.
    struct SStep {
        int32_t request;
        int32_t death;
        const char* flag;
        // Nonzero stands for a running cinematic, which takes the view to mode 0 even while the
        // target still requests mode 1.
        int32_t letterbox;
        int32_t mode;
        int32_t blendMode;  // -1: unchanged from the marker 9
        const char* sound;  // null: none
    };
    struct SCase {
        const char* name;
        std::vector<SStep> steps;
    } cases[] = {
        {"aura in and out snaps", {{1, 0, nullptr, 0, 1, 4, "aura_activate.wav"}, {0, 0, nullptr, 0, 0, 4, nullptr}}},
        {"zoom in and out snaps", {{2, 0, nullptr, 0, 2, 4, "zoom_activate.wav"}, {0, 0, nullptr, 0, 0, 4, nullptr}}},
        {"leaving slow motion makes no transition",
         {{3, 0, nullptr, 0, 3, 4, "slowMo_activate.wav"}, {0, 0, nullptr, 0, 0, 0, nullptr}}},
        {"dying cuts, and so does coming back", {{1, 1, nullptr, 0, 4, 1, nullptr}, {0, 0, nullptr, 0, 0, 1, nullptr}}},
        {"the same request changes nothing", {{1, 0, nullptr, 0, 1, 4, "aura_activate.wav"}, {1, 0, nullptr, 0, 1, -1, nullptr}}},
        {"slow motion's flag beats the vision buttons",
         {{1, 0, "viewModeSlowMo", 0, 3, 4, "slowMo_activate.wav"}, {2, 0, "viewModeSlowMo", 0, 3, -1, nullptr}}},
        {"normal's flag comes first", {{2, 0, "viewModeNormal", 0, 0, -1, nullptr}}},
        {"Dorid Ored by its flag, left by snapping",
         {{0, 0, "viewModeBloodRage", 0, 5, 4, nullptr}, {0, 0, nullptr, 0, 0, 4, nullptr}}},
        {"the aura flag", {{0, 0, "viewModeAura", 0, 1, 4, "aura_activate.wav"}}},
        {"the zoom flag", {{0, 0, "viewModeZoom", 0, 2, 4, "zoom_activate.wav"}}},
        {"a cinematic is normal", {{1, 0, nullptr, 0, 1, 4, "aura_activate.wav"}, {1, 0, nullptr, 1, 0, 4, nullptr}}},
        {"a cinematic beats death", {{0, 2, nullptr, 1, 0, -1, nullptr}}},
    };
    for (const SCase& c : cases) {
        ModeTarget target;
        SoundLog sounds;
        SGameCameraView& view = gCameraViews[0];
        // A default view starts in mode 0. That is why a first step that ends in mode 0 expects no
        // transition and leaves the blend marker alone.
        view = SGameCameraView();
        view.target = &target;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const SStep& s = c.steps[i];
            *gEventList = CEventList();
            if (s.flag != nullptr) {
                raise(s.flag);
            }
            gGame->letterboxMode = s.letterbox;
            target.controls.viewModeRequest = s.request;
            target.death = s.death;
            // No transition in the table sets 9, so finding it afterwards proves that the update
            // did not touch the blend mode. It is set again on every step because the step before
            // may have overwritten it.
            view.blendMode = 9;
            sounds.played.clear();
            updateViewMode(&view, 1.0f / 30.0f);
            EXPECT_EQ(view.viewMode, s.mode) << c.name << " step " << i;
            EXPECT_EQ(gGameView.mode, s.mode) << "view 0's mode is the game's: " << c.name;
            EXPECT_EQ(view.blendMode, s.blendMode < 0 ? 9 : s.blendMode) << c.name << " step " << i;
            // A step without a sound expects an empty list, so an activation sound played by
            // mistake fails too.
            const std::vector<std::string> expected =
                s.sound != nullptr ? std::vector<std::string>{s.sound} : std::vector<std::string>{};
            EXPECT_EQ(sounds.played, expected) << c.name << " step " << i;
            if (s.sound != nullptr) {
                EXPECT_EQ(sounds.owners.back(), &view) << "the view owns its activation sound";
            }
        }
        gGame->letterboxMode = 0;
    }
}

// With no target there is no request to read, so mode 2 survives the first update, while camera
// request 7 is cleared to 0 for this kind of view. The raised flag then moves the same view to
// mode 1.
TEST_F(ViewModesTest, WithoutATargetTheModeStaysAndOtherKindsDropTheRequest) {
    SGameCameraView& view = gCameraViews[1];
    view.viewMode = 2;
    view.kind = 3;
    view.cameraRequest = 7;
    updateViewMode(&view, 0.1f);
    EXPECT_EQ(view.viewMode, 2);
    EXPECT_EQ(view.cameraRequest, 0);
    raise("viewModeAura");
    updateViewMode(&view, 0.1f);
    EXPECT_EQ(view.viewMode, 1) << "flags apply without a target";
}

// The time moves by speed times step and is held between 0 and the last key. From 1.9 at speed 2,
// a step of 0.25 would give 2.4 and stops at 2.0; from 0.1 at speed -1 it would give -0.15 and
// stops at 0.
TEST_F(ViewModesTest, APathViewsTimeRunsWithinItsKeys) {
    TwoSecondPath path;
    CCameraPathActor bare;
    struct SCase {
        CCameraPathActor* actor;
        float time;
        float speed;
        float step;
        float expected;
    } cases[] = {
        {&path, 0.5f, 1.0f, 0.25f, 0.75f},
        {&path, 1.9f, 2.0f, 0.25f, 2.0f},
        {&path, 0.1f, -1.0f, 0.25f, 0.0f},
        {&bare, 0.5f, 1.0f, 0.25f, 0.5f},  // no path held: the time stands
    };
    for (const SCase& c : cases) {
        SGameCameraView& view = gCameraViews[1];
        view = SGameCameraView();
        // Kind 1 takes its path from the view's other actor, so both must be set before the
        // update.
        view.kind = 1;
        view.other = c.actor;
        view.pathTime = c.time;
        view.pathSpeed = c.speed;
        updateViewMode(&view, c.step);
        EXPECT_FLOAT_EQ(view.pathTime, c.expected);
    }
}

// Sequences of the heroine's time-effect codes on a view: the blend mode, time and angle choice
// after the last code (blend time marker 9 and angle marker 7 when they are left unchanged). The
// angle choice is 1 where the angles keep their own half-life, 0 where they follow 3 x the
// position's factor (code 2 alone).
TEST_F(ViewModesTest, CameraRequestsStartTheirTransitions) {
    struct SCase {
        const char* name;
        int32_t viewIndex;
        std::vector<int32_t> codes;
        int32_t blendMode;
        float blendTime;
        int32_t anglesOwnHalfLife;
    } cases[] = {
        {"1 cuts", 0, {1}, 1, 9.0f, 7},
        {"2 blends 1 s with the position's factor", 0, {2}, 2, 1.0f, 0},
        {"3 blends 0.5 s", 0, {3}, 2, 0.5f, 1},
        {"4 blends 0.75 s", 0, {4}, 2, 0.75f, 1},
        {"5 settles through a 0 s blend", 0, {5}, 2, 0.0f, 1},
        {"6 after 4 blends 0.75 s", 0, {4, 6}, 2, 0.75f, 1},
        {"6 after 5 settles at once", 0, {5, 6}, 0, 0.0f, 1},
        {"6 first settles at once", 0, {6}, 0, 9.0f, 7},
        {"7 blends 0.33 s", 0, {7}, 2, 0.33f, 1},
        {"8 blends 0.33 s", 0, {8}, 2, 0.33f, 1},
        {"9 blends 0.75 s", 0, {9}, 2, 0.75f, 1},
        {"back to 0 uses the code left", 0, {3, 0}, 2, 0.5f, 1},
        {"leaving 2 for 0", 0, {2, 0}, 2, 1.0f, 0},
        {"view 0 leaving 6 settles", 0, {4, 6, 0}, 0, 0.75f, 1},
        {"view 1 reads view 0's previous code", 1, {6}, 0, 9.0f, 7},
    };
    for (const SCase& c : cases) {
        // Both views are reset, even though a case drives only one, because a request on view 1
        // also looks at view 0's previous code.
        gCameraViews[0] = SGameCameraView();
        gCameraViews[1] = SGameCameraView();
        SGameCameraView& view = gCameraViews[c.viewIndex];
        // Neither marker is a value that a transition sets, so finding 9 and 7 at the end shows
        // that no code in the sequence started a blend. Code 1 alone, for instance, changes the
        // blend mode only.
        view.blendTime = 9.0f;
        view.blendAnglesWithPosition = 7;
        // Follows the sequence from the default view's request 0, so the bookkeeping is checked
        // after every code, while the blend is checked only after the last one.
        int32_t previous = 0;
        for (const int32_t code : c.codes) {
            applyCameraRequest(&view, code);
            EXPECT_EQ(view.previousRequest, previous) << c.name;
            EXPECT_EQ(view.cameraRequest, code) << c.name;
            previous = code;
        }
        // These values are what the whole sequence leaves behind. In 4, 6, 0 the last code sets
        // blend mode 0, but the blend time still reads 0.75.
        EXPECT_EQ(view.blendMode, c.blendMode) << c.name;
        EXPECT_FLOAT_EQ(view.blendTime, c.blendTime) << c.name;
        EXPECT_EQ(view.blendAnglesWithPosition, c.anglesOwnHalfLife) << c.name;
    }
}

TEST_F(ViewModesTest, TheHeroineInACinematicAsksForNoCameraRequest) {
    CMainCharacter heroine;
    SGameCameraView& view = gCameraViews[0];
    view.target = &heroine;
    // Written directly, as if an earlier frame had applied code 3. This starts no blend by itself,
    // so the 0.5 s checked below must come from the update, which goes from 3 to 0 as in the
    // sequence table.
    view.cameraRequest = 3;
    gGame->letterboxMode = 1;
    updateViewMode(&view, 1.0f / 30.0f);
    EXPECT_EQ(view.viewMode, 0);
    EXPECT_EQ(view.cameraRequest, 0);
    EXPECT_EQ(view.previousRequest, 3);
    EXPECT_EQ(view.blendMode, 2) << "leaving code 3 blends";
    EXPECT_FLOAT_EQ(view.blendTime, 0.5f);
    // The heroine is destroyed when this body ends, before TearDown resets the views.
    view.target = nullptr;
}

// Frames of view 0's mode: the sounds started and stopped on each.
TEST_F(ViewModesTest, LoopSoundsFollowViewZerosMode) {
    // The lists hold only what happened on that frame. A mode that stays the same expects both to
    // be empty, as its loop is still playing and must not be started twice.
    struct SFrame {
        int32_t mode;
        std::vector<std::string> played;
        std::vector<std::string> stopped;
    };
    struct SCase {
        const char* name;
        std::vector<SFrame> frames;
    } cases[] = {
        {"aura to slow motion swaps the loops without the normal sound",
         {{1, {"auraVision.wav"}, {}}, {1, {}, {}}, {3, {"slowMo.wav"}, {"auraVision.wav"}}}},
        {"slow motion to zoom stops the loop and plays the normal sound",
         {{3, {"slowMo.wav"}, {}}, {2, {"normal_activate.wav"}, {"slowMo.wav"}}, {2, {}, {}}}},
        {"Dorid Ored shares slot B", {{5, {"bloodrage-loop.wav"}, {}}, {0, {"normal_activate.wav"}, {"bloodrage-loop.wav"}}}},
        {"slow motion to Dorid Ored keeps slot B's loop", {{3, {"slowMo.wav"}, {}}, {5, {}, {}}}},
        {"normal stays quiet", {{0, {}, {}}, {4, {}, {}}}},
    };
    for (const SCase& c : cases) {
        SoundLog sounds;
        // Handles start from 1 again in each new log, so a handle kept from the case before could
        // be taken for one of this case's sounds.
        gViewModeSounds = SViewModeSounds();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            sounds.played.clear();
            sounds.stopped.clear();
            // The mode is set directly instead of through updateViewMode, which would add its own
            // activation sounds to the list.
            gCameraViews[0].viewMode = c.frames[i].mode;
            updateViewModeSounds();
            EXPECT_EQ(sounds.played, c.frames[i].played) << c.name << " frame " << i;
            EXPECT_EQ(sounds.stopped, c.frames[i].stopped) << c.name << " frame " << i;
        }
    }
}

TEST_F(ViewModesTest, ALoopThatEndsStartsAgainNextFrame) {
    SoundLog sounds;
    gCameraViews[0].viewMode = 1;
    updateViewModeSounds();
    // Makes the loop end by itself: the slot still holds its handle, but the listener no longer
    // reports it as playing.
    sounds.playing.clear();
    sounds.played.clear();
    updateViewModeSounds();
    EXPECT_EQ(sounds.played, std::vector<std::string>{"auraVision.wav"});
    gCameraViews[0].viewMode = 0;
    sounds.playing.clear();
    sounds.played.clear();
    updateViewModeSounds();
    // The normal sound goes with stopping a loop that is still heard. Here the loop had ended
    // before the mode went back to 0, so nothing is played.
    EXPECT_TRUE(sounds.played.empty()) << "an ended loop is not playing: no normal sound";
}

TEST_F(ViewModesTest, TheFrameTimerTakesViewZerosTimeScale) {
    struct SCase {
        int32_t mode;
        float timeScale;
    } cases[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 0.2f}, {4, 1.0f}, {5, 0.5f}};
    for (const SCase& c : cases) {
        ModeTarget target;
        SoundLog sounds;
        gCameraViews[0] = SGameCameraView();
        gCameraViews[0].target = &target;
        // Modes 0 to 3 come from the request, mode 4 from the death state and mode 5 from the flag
        // raised below, which wins over the request.
        target.controls.viewModeRequest = c.mode == 4 ? 0 : c.mode;
        target.death = c.mode == 4 ? 1 : 0;
        *gEventList = CEventList();
        if (c.mode == 5) {
            raise("viewModeBloodRage");
        }
        // The mode must be settled before the frame time is updated, since the time scale is taken
        // from view 0's mode at that moment.
        updateViewMode(&gCameraViews[0], 1.0f / 30.0f);
        gGame->resetFrameTiming();
        gGame->updateFrameTime(1024);
        EXPECT_FLOAT_EQ(gGame->timeScale, c.timeScale) << c.mode;
        lower("viewModeBloodRage");
    }
}

}  // namespace
