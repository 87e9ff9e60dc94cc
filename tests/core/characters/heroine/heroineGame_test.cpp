// The heroine as the game ships her (skeleton, motions, skinned model and hair from the game's own
// generator) placed by a mission in a small room with a crate, on the real game loop, driven by
// keys, the mouse and a pad through the program's own input layer: events go through the
// platform's queue and pump, the pad through a virtual device, and the game's default bindings
// turn them into her controls.
#include "GameStateReset.h"
#include "HeroineGameFolder.h"
#include "InputDriver.h"
#include "Mini3DDefaults.h"
#include "tests/core/props/PropModels.h"
#include "TestFolder.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/actors/script.h"
#include "core/anim/skeleton.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/menu.h"
#include "core/game/sound.h"
#include "core/props/breakable.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "engine/scratch.h"
#include "platform/events.h"
#include "platform/joystick.h"
#include "platform/video.h"
#include "tools/heroine/heroinegame.h"
#include "tools/level/levelwriter.h"
#include "tools/mission/breakablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/placeholderwriter.h"
#include "tools/models/modelwriter.h"
#include "tools/script/scriptwriter.h"
#include "wincore/keyboard.h"
#include "wincore/winrun.h"
#include "wincore/winstick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Key codes of the default bindings (scan code set 1).
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyLeftAltCode = 56;
constexpr int32_t kKeyLeftShiftCode = 42;
// Pad buttons and axes of the default bindings.
constexpr int32_t kPadJump = 3;
constexpr int32_t kPadQuickTurn = 4;
constexpr int32_t kPadBlade = 6;
// Pushing the stick forward is the negative end of this axis: the cases give -32767 to run and
// leave the axis at 0 to stand.
constexpr int32_t kPadForwardAxis = 1;
constexpr int32_t kPadTurnAxis = 2;

// Her motion states.
constexpr int32_t kRun = 81;
constexpr int32_t kJumpRise = 43;
constexpr int32_t kQuickTurnGround = 92;
constexpr int32_t kRecoil = 80;

constexpr float kPi = 3.14159265f;
constexpr float kFloorY = 0.0f;
// One unit above the floor at y 0, so she drops at the start of every play. That is why the plays
// begin with settle().
const CVector kStart = {32.0f, 1.0f, 16.0f};
// The crate stands on her line, just before her, within her reach (its near face 1.25 ahead).
const CVector kCrateAt = {32.0f, 0.0f, 19.25f};

// One frame of 1/30 s on every read of the clock.
constexpr int64_t kTicksPerFrame = int64_t{kDefaultFrameTicks} * kClockTicksPerFrameTick;
// Time as the game sees it. SetUp puts it back to 0, so each test starts from the same moment
// whatever ran before it.
int64_t gNow = 0;
// Steps the time before returning it, so the first read after SetUp gives one frame's ticks, not
// 0. Real time plays no part: a slow machine gets the same frame lengths as a fast one, but an
// extra read of the clock anywhere in the loop would lengthen the game's time.
int64_t testClock() {
    gNow += kTicksPerFrame;
    return gNow;
}

int32_t playOnMenuFrame() {
    return 2;
}

// Every sound she asks for, by its string.
class HeardSounds : public CSoundCallListener {
public:
    // The listener is one global pointer, set here and cleared to null in the destructor rather
    // than put back to an earlier listener. Copying is deleted because a copy's destructor would
    // cut off the original.
    HeardSounds() { setSoundCallListener(this); }
    ~HeardSounds() override { setSoundCallListener(nullptr); }
    HeardSounds(const HeardSounds&) = delete;
    HeardSounds& operator=(const HeardSounds&) = delete;
    // Handles count up from 1 across both play calls, so no two sounds share one and none is 0.
    int32_t play(const void*, const char* const sound, const CVector&, const CVector*, float) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
    int32_t playWithoutPosition(const void*, const char* const sound) override {
        played.emplace_back(sound);
        return ++lastHandle;
    }
    // Stopping a sound leaves the list alone: played records what was asked for, not what is still
    // sounding.
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    // Every place counts as within hearing, so a sound cannot go unrecorded because of her
    // distance from the listener.
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    // Counts entries from index from onwards that begin with the prefix. The search with rfind may
    // only match at position 0, so "footstep-" in the middle of a name does not count. A from at
    // or past the end gives 0.
    int32_t countStartingWith(const std::string& prefix, const size_t from = 0) const {
        int32_t n = 0;
        for (size_t i = from; i < played.size(); ++i) {
            n += played[i].rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // Grows for the whole test; play() does not clear it. A test that plays several times must
    // note the size before the stretch it cares about and count from there.
    std::vector<std::string> played;
    int32_t lastHandle = 0;
};

// What the player does on one frame.
struct SInput {
    // Keys and buttons are given as what is held, not as presses. give() compares them with the
    // frame before to find the down and up events.
    std::set<int32_t> keys;      // key codes held
    bool mouseButton = false;    // the left mouse button held
    // Unlike the held keys this is sent again on every frame it is not 0, so 20 held for 20 frames
    // moves the mouse by 400.
    int32_t mouseDx = 0;         // mouse motion this frame
    // An axis missing from the map is centred, and a button missing from the set is released.
    std::map<int32_t, int16_t> padAxes;
    std::set<int32_t> padButtons;
};

// A stretch of play: the input of each of its frames (counted from 0) until the condition holds
// or the frames run out.
struct SPhase {
    std::string what;
    // Asked once per frame, before that frame is judged by done.
    std::function<SInput(int32_t frame)> input;
    // Asked once per frame while the heroine exists, so it may use heroine() without a null check.
    // Many phases also use it to record values as the frames go by, so it must not be called more
    // often than that.
    std::function<bool()> done;
    int32_t maxFrames;
    bool mustFinish = true;  // false: running out of frames is the plan
};

// Control schemes of the cases.
enum class EScheme { keyboard, pad };

const char* schemeName(const EScheme scheme) {
    return scheme == EScheme::keyboard ? "keyboard and mouse" : "pad";
}

SInput nothing(int32_t) {
    return {};
}

// Her attack states: the blade strikes, the knee at close range and the rage blows.
bool isAttack(const int32_t state) {
    // The recoil, state 80, is left out on purpose of the range tests here: a blow counts as over
    // on the first frame she recoils.
    return (state >= 10 && state <= 27) || state == 85 || state == 110 || state == 120;
}

// Runs a mission on the real loop inside a single blocking call. The loop reports its named steps
// to observe(), which passes them to onStep(); that feeds the current phase its input, asks
// whether the phase is done, and requests the quit after the last one. Everything a test does to
// the heroine or learns of her therefore happens inside phase callbacks, not after play() returns.
class HeroineGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips before anything global is touched. googletest still calls TearDown after a skip,
        // and started is then false, so it leaves the globals alone.
        if (heroinegame::gameHeroSkeleton().motions.empty()) {
            GTEST_SKIP() << "the heroine's generated skeleton has no motions yet (heroinegame::addGameMotions)";
        }
        // Set before the first assertion, so that a setup that fails halfway is still torn down.
        started = true;
        ASSERT_TRUE(plat::video::init());
        initScratchMemory();
        ASSERT_TRUE(screen.open(64, 48));
        // Copied before the reset and the default controls change it; TearDown writes this copy
        // back so later tests find the game as it was.
        savedGame = *gGame;
        resetGameState();
        gGame->setDefaultControls();
        gGame->gameControl = 0;
        gGame->controllerIndex = 0;
        gGame->autoCenterPitch = 0;
        gNow = 0;
        setGameClock(testClock);
        setMenuFrameFunction(playOnMenuFrame);
        // The observer is a plain function without an object, so the static observe() finds the
        // running fixture through sCurrent.
        setGameLoopStepObserver(&HeroineGameTest::observe);
        sCurrent = this;
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        clearTypedKeys();
        menuPage = 0;
        quitRequested = 0;
        savedActive = appActive;
        appActive = 1;
        initInputDevices();
        // The 4 axes and 12 buttons are the counts that give() writes every frame; change them
        // together. The id returned here is what binds controller 0 to this pad, so attaching
        // comes first.
        padId = plat::joystick::attachVirtual(4, 12, 1);
        ASSERT_GE(padId, 0) << "virtual pad";
        setupController(0, kControllerGamePad, padId);
        writeRoom();
    }
    void TearDown() override {
        if (!started) {
            return;
        }
        // The controller lets go of the pad before the device itself is detached, the reverse of
        // the order in SetUp.
        releaseController(0);
        if (padId >= 0) {
            plat::joystick::detachVirtual(padId);
        }
        killInputDevices();
        // The hooks come off before the game state is reset and the fixture goes away, so nothing
        // can call back into a finished test.
        setGameLoopStepObserver(nullptr);
        setMenuFrameFunction(nullptr);
        setGameClock(nullptr);
        sCurrent = nullptr;
        // Her game model stays cached under the name the rig tests load theirs by.
        resetGameState();
        // The key tables are global, so a key left down by an unfinished phase would otherwise
        // still be held in the next test.
        std::fill(std::begin(keyDownTable), std::end(keyDownTable), 0);
        std::fill(std::begin(keyReleasedTable), std::end(keyReleasedTable), 0);
        clearTypedKeys();
        clearMouseMotion();
        *gGame = savedGame;
        menuPage = 0;
        quitRequested = 0;
        appActive = savedActive;
        freeScratchMemory();
        screen.close();
    }

    // The game folder: a grid level, the heroine's files from the game's generator with her skin
    // picture, a crate model and a mission placing her and the crate.
    void writeRoom(const CVector& crateAt = kCrateAt, const float crateHeight = 4.0f) {
        writeHeroineGameFolder(folder);
        // Her room's floor gets a ground she makes footsteps on (the grid's first room has none).
        levelwriter::SGridOptions grid;
        grid.rooms = 4;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(grid);
        // The footstep counts in the walking test rest on this: only the floor part of the first
        // room, where she stands, is changed.
        for (auto& part : level.rooms[0].collisionParts) {
            if (part.name == "floor") {
                part.groundType = GROUND_CONCRETE;
            }
        }
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        for (const auto& [path, bytes] : heroinegame::gameHeroFiles("kessa")) {
            folder.write(path, bytes);
        }
        writeArtPicture(heroinegame::kSkinTexture);

        modelwriter::SModelDesc crate;
        crate.parts.push_back({"crate_intact", 1, propmodels::movedBox(2.0f, {0.0f, 2.0f, 0.0f}, "white.tga")});
        // Only the intact part is stretched. It stands on y 0 and is 4 tall, so scaling y keeps
        // its foot on the floor: a height of 6 gives a factor of 1.5 and moves the top from 4 to
        // 6, while width and depth stay the same.
        for (modelwriter::SVertexDesc& v : crate.parts[0].mesh.frames[0]) {
            v.y *= crateHeight / 4.0f;
        }
        crate.parts.push_back({"crate_broken", 1, propmodels::movedBox(1.0f, {0.0f, 1.0f, 0.0f}, "white.tga")});
        crate.parts.push_back({"plank", 1, propmodels::movedBox(0.25f, {-0.5f, 0.25f, 0.0f}, "white.tga")});
        folder.write("models/hg_crate.smb", modelwriter::smbBinary(crate));

        missionwriter::SMission mission;
        mission.rootName = "heroine_room";
        mission.sets = {"grid"};
        // Lists every registered actor type at its current version, so the mission's class table
        // follows the program and needs no change when a version goes up.
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            mission.classes.emplace_back(gActorRegistry.getType(i)->name, gActorRegistry.getType(i)->currentVersion);
        }
        missionwriter::SBaseProps base;
        base.x = kStart.x;
        base.y = kStart.y;
        base.z = kStart.z;
        missionwriter::CBlock hero;
        missionwriter::baseProps(hero, kActorVersion, base);
        missionwriter::heroPlaceholderProps(hero, {});
        // The mission holds a placeholder, not the heroine's own class. The tests find her through
        // gHeroes once the mission runs, not by the name "Start".
        missionwriter::addActor(mission, "CHeroPlaceholder", "Start", hero);

        missionwriter::SBaseProps crateBase;
        crateBase.x = crateAt.x;
        crateBase.y = crateAt.y;
        crateBase.z = crateAt.z;
        missionwriter::CBlock box;
        missionwriter::baseProps(box, kActorVersion, crateBase);
        missionwriter::SBreakableProps props;
        props.modelName = "hg_crate.smf";
        props.groundType = GROUND_WOOD;
        props.canBreak = 1;
        // With one hit point a single light blow is enough to bring the crate to 0, which the
        // recoil test needs since it strikes only once.
        props.hitPoints = 1.0f;
        missionwriter::breakableProps(box, CBreakable::kVersion, props);
        // crate() looks the box up by this name, so the two must stay the same.
        missionwriter::addActor(mission, "CBreakable", "crate", box);

        folder.write("world/heroine_room.msn", missionwriter::missionText(mission));
        // The script only waits, so nothing but the phases steers the play.
        folder.write("world/heroine_room.scb", scriptwriter::compile("wait(1000)\n"));
    }

    // Plays the mission from its start through the phases, then asks the program to quit.
    void play(const EScheme scheme, std::vector<SPhase> phases) {
        gGame->gameControl = scheme == EScheme::pad ? 1 : 0;
        // Kept in a member because the loop's observer reads the phases while startMission() is
        // still running.
        mPhases = std::move(phases);
        mPhase = 0;
        mPhaseFrame = 0;
        // Nothing is held at this point: a play that reaches its end gives an empty input before
        // it asks to quit, so key-up events for the old keys have already gone out.
        mLast = SInput();
        trace.clear();
        failures.clear();
        // Cleared before the mission so a leftover request cannot end it at once, and again
        // afterwards so the request made by onStep() does not outlast this play.
        quitRequested = 0;
        // Returns only when play has ended. By then the mission's actors are gone, so heroine()
        // and crate() are of no use to the code after it.
        gGame->startMission("heroine_room.msn");
        quitRequested = 0;
        for (const std::string& f : failures) {
            ADD_FAILURE() << f << "\n" << traceText();
        }
        // Catches a mission that ended by itself before the last phase. A phase that failed moves
        // mPhase to the end, so it is reported through failures alone and not a second time here.
        EXPECT_GE(mPhase, mPhases.size()) << "the mission ended in \"" << phaseName() << "\"\n" << traceText();
    }

    // Gives null when there is no hero yet or the first hero is of another class. The type is
    // checked before the cast, since gHeroes holds the base class.
    CMainCharacter* heroine() const {
        CBraskActor* const hero = gHeroes[0];
        return hero != nullptr && isActorOfType(hero, CMainCharacter::actorType.hash)
                   ? static_cast<CMainCharacter*>(hero)
                   : nullptr;
    }
    CBreakable* crate() const { return castActor<CBreakable>(gMission.findActor("crate")); }

    // Her states and places, one line each time the state changed.
    std::string traceText() const {
        std::string text;
        for (const std::string& line : trace) {
            text += line + "\n";
        }
        return text;
    }
    // play() asks for this after the last phase too, when mPhase is one past the end, so the index
    // is checked first.
    std::string phaseName() const { return mPhase < mPhases.size() ? mPhases[mPhase].what : "(after the last)"; }
    std::string where() const {
        CMainCharacter* const hero = heroine();
        if (hero == nullptr) {
            return "no heroine";
        }
        char text[200];
        std::snprintf(text, sizeof text, "state %d at (%.2f, %.2f, %.2f) yaw %.3f%s",
                      hero->currentMotionState(), hero->position.x, hero->position.y,
                      hero->position.z, hero->angles.y, hero->onGround != 0 ? " on the ground" : "");
        return text;
    }

    // The input the phase wants this frame, as events and the pad's device, pumped at once.
    void give(const SInput& input) {
        // Turns held keys into events by comparing with the frame before. Going from W with Shift
        // to W alone sends one key-up for Shift and nothing for W; a key held for 45 frames sends
        // a single key-down.
        for (const int32_t code : mLast.keys) {
            if (input.keys.count(code) == 0) {
                plat::events::inject(InputDriver::key(code, false));
            }
        }
        for (const int32_t code : input.keys) {
            if (mLast.keys.count(code) == 0) {
                plat::events::inject(InputDriver::key(code, true));
            }
        }
        if (input.mouseButton != mLast.mouseButton) {
            plat::events::inject(InputDriver::button(input.mouseButton, 32, 24));
        }
        if (input.mouseDx != 0) {
            // The pointer stays at the middle of the 64 by 48 screen; only the relative motion dx
            // carries the turn.
            plat::events::Event move = InputDriver::move(32, 24);
            move.dx = input.mouseDx;
            plat::events::inject(move);
        }
        // Every axis is written every frame, so one that the phase no longer mentions returns to
        // the centre without a release of its own.
        for (int32_t axis = 0; axis < 4; ++axis) {
            const auto at = input.padAxes.find(axis);
            plat::joystick::setVirtualAxis(padId, axis, at != input.padAxes.end() ? at->second : 0);
        }
        for (int32_t button = 0; button < 12; ++button) {
            plat::joystick::setVirtualButton(padId, button, input.padButtons.count(button) != 0);
        }
        // Pumped here so the events are in the key and mouse state when the game next reads its
        // controls, instead of waiting for the loop's own pump. mLast is updated afterwards, as
        // the comparison above needs the old input.
        pumpMessages();
        mLast = input;
    }

    // Acts on two of the loop's steps and ignores the others. At "soundPitch" the phase's input
    // goes in; at "cameras" the result is traced and judged. Phases advance only at "cameras", so
    // a phase's frame number is the same for its input and for the check that follows.
    void onStep(const std::string& name) {
        if (name == "soundPitch") {
            // The quit waits for the next input step after the last phase, and everything held is
            // let go first.
            if (mPhase >= mPhases.size()) {
                give({});
                quitRequested = 1;
                return;
            }
            give(mPhases[mPhase].input(mPhaseFrame));
            return;
        }
        if (name != "cameras" || mPhase >= mPhases.size()) {
            return;
        }
        const std::string line = phaseName() + ": " + where();
        CMainCharacter* const hero = heroine();
        const int32_t state = hero != nullptr ? hero->currentMotionState() : -1;
        // The test for an empty trace makes the first frame of each play leave a line, because
        // mTraceState keeps the last state of the play before.
        if (trace.empty() || state != mTraceState) {
            trace.push_back(line);
            mTraceState = state;
        }
        // Counted before the limit is tested, so a phase with maxFrames 6 gets six checks, on
        // frames 0 to 5.
        ++mPhaseFrame;
        const SPhase& phase = mPhases[mPhase];
        // Must come before done(), whose conditions mostly use heroine() without a null check.
        // Moving mPhase to the end makes the next input step quit the mission.
        if (hero == nullptr) {
            failures.push_back("no heroine in \"" + phase.what + "\"");
            mPhase = mPhases.size();
            return;
        }
        // Asked before the limit, so a condition that first holds on the last allowed frame still
        // passes.
        if (phase.done()) {
            ++mPhase;
            mPhaseFrame = 0;
        } else if (mPhaseFrame >= phase.maxFrames) {
            // A phase that had to finish stops the whole play, since the later phases build on it.
            // One whose plan is to run out simply hands over to the next.
            if (phase.mustFinish) {
                failures.push_back("\"" + phase.what + "\" did not finish in " + std::to_string(phase.maxFrames) +
                                   " frames: " + where());
                mPhase = mPhases.size();
            } else {
                ++mPhase;
                mPhaseFrame = 0;
            }
        }
    }

    static void observe(const char* const name) {
        if (sCurrent != nullptr) {
            sCurrent->onStep(name);
        }
    }

    // A phase holding the input for the frames.
    static SPhase hold(const std::string& what, const SInput input, const int32_t frames) {
        // The condition never holds, so the phase always lasts its full number of frames. The
        // input is captured by value and may outlive the caller's variable.
        return {what, [input](int32_t) { return input; }, [] { return false; }, frames, false};
    }
    // A phase of one frame that runs the action (the mission is freed once play ends: what a test
    // checks of her afterwards it takes here).
    static SPhase capture(const std::string& what, std::function<void()> action) {
        // The action sits in the condition, so it runs once, after a frame played with no input
        // has been reached. Returning true ends the phase on that same frame.
        return {what, nothing, [action = std::move(action)] {
                    action();
                    return true;
                },
                1, true};
    }
    // A phase with no input until the condition holds.
    static SPhase until(const std::string& what, std::function<bool()> done, const int32_t maxFrames) {
        return {what, nothing, std::move(done), maxFrames, true};
    }
    // Standing still on the floor.
    SPhase settle() {
        // The state is checked as well as the ground, so a run still playing out is not taken for
        // standing. Ninety frames is three seconds of game time.
        return until("settle on the floor", [this] {
            CMainCharacter* const hero = heroine();
            return hero != nullptr && hero->onGround != 0 && hero->currentMotionState() != kRun;
        }, 90);
    }

    // A button held for two frames, as a press.
    static SInput pressOf(const EScheme scheme, const int32_t key, const int32_t padButton, const bool mouse = false) {
        // Only builds the input; the two frames come from the caller, through hold() or a test on
        // the frame number. With the pad the key and mouse arguments are ignored, and the mouse
        // wins over the key, so the blade cases can pass key 0.
        SInput input;
        if (scheme == EScheme::pad) {
            input.padButtons.insert(padButton);
        } else if (mouse) {
            input.mouseButton = true;
        } else {
            input.keys.insert(key);
        }
        return input;
    }

    // Declared before inFolder, which needs its path. Members are destroyed in reverse, so the
    // current directory is put back before the folder goes.
    TestFolder folder;
    ScopedCurrentDir inFolder{folder.path()};
    CNullTestScreen screen;
    CGame savedGame;
    bool started = false;
    int32_t savedActive = 0;
    // Stays -1 until a pad is attached, which tells TearDown whether there is one to detach.
    int padId = -1;
    HeardSounds sounds;
    std::vector<std::string> trace;
    std::vector<std::string> failures;

private:
    std::vector<SPhase> mPhases;
    size_t mPhase = 0;
    int32_t mPhaseFrame = 0;
    // Neither a motion state of hers nor the -1 that onStep() uses for a missing heroine, so the
    // first frame differs from it.
    int32_t mTraceState = -2;
    SInput mLast;
    static inline HeroineGameTest* sCurrent = nullptr;
};

TEST_F(HeroineGameTest, WalksAndRunsForwardWithTheRunStateAndItsFootsteps) {
    struct SCase {
        std::string what;
        EScheme scheme;
        SInput input;
        bool running;
    };
    SInput walkKeys;
    walkKeys.keys = {kKeyW, kKeyLeftShiftCode};
    SInput runKeys;
    runKeys.keys = {kKeyW};
    SInput stick;
    stick.padAxes[kPadForwardAxis] = -32767;
    // The crate off her line: she runs past it.
    writeRoom({kCrateAt.x + 8.0f, kCrateAt.y, kCrateAt.z});
    const SCase cases[] = {
        {"W with Shift walks", EScheme::keyboard, walkKeys, false},
        {"W runs", EScheme::keyboard, runKeys, true},
        {"the stick forward runs", EScheme::pad, stick, true},
    };
    // Keyed by the case names, and read again by the same strings after the loop. A name changed
    // in one place only would read as distance 0.
    std::map<std::string, float> distance;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVector from;
        bool inRun = false;
        size_t heardFrom = 0;
        play(c.scheme, {settle(),
                        {"mark", nothing,
                         [&] {
                             from = heroine()->position;
                             // Leaves out the sounds of her landing and those of the earlier
                             // cases.
                             heardFrom = sounds.played.size();
                             return true;
                         },
                         1},
                        {"move", [&](int32_t) { return c.input; },
                         [&] {
                             // Notes the state but never ends the phase, so each case moves for
                             // the same 45 frames, 1.5 seconds, and the distances can be compared.
                             inRun = inRun || heroine()->currentMotionState() == kRun;
                             return false;
                         },
                         45, false},
                        {"measure", nothing,
                         [&] {
                             distance[c.what] = heroine()->position.z - from.z;
                             EXPECT_NEAR(heroine()->position.x, from.x, 1.0f) << "she keeps her line";
                             return true;
                         },
                         1},
                        until("stop", [this] { return heroine()->currentMotionState() != kRun; }, 60)});
        // Expected of the walk as well: walking also plays state 81, and only the distance covered
        // tells the two apart.
        EXPECT_TRUE(inRun) << traceText();
        EXPECT_GT(distance[c.what], c.running ? 6.0f : 0.5f) << traceText();
        const int32_t steps = sounds.countStartingWith("footstep-", heardFrom);
        EXPECT_GE(steps, 2) << "footsteps while moving\n" << traceText();
    }
    // If she runs 10 units, walking must cover less than 6 and the stick must bring her between
    // 6.5 and 13.5.
    EXPECT_LT(distance["W with Shift walks"], distance["W runs"] * 0.6f) << "walking is slower than running";
    EXPECT_NEAR(distance["the stick forward runs"], distance["W runs"], distance["W runs"] * 0.35f);
}

TEST_F(HeroineGameTest, TurnsWithTheMouseAndThePadStick) {
    struct SCase {
        std::string what;
        EScheme scheme;
        SInput input;
    };
    SInput mouse;
    mouse.mouseDx = 20;
    SInput stick;
    stick.padAxes[kPadTurnAxis] = 32767;
    const SCase cases[] = {{"mouse to the right", EScheme::keyboard, mouse}, {"stick to the right", EScheme::pad, stick}};
    std::vector<float> turned;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        float yaw = 0.0f;
        CVector at;
        play(c.scheme, {settle(),
                        {"mark", nothing,
                         [&] {
                             yaw = heroine()->angles.y;
                             at = heroine()->position;
                             return true;
                         },
                         1},
                        hold("turn", c.input, 20),
                        {"measure", nothing,
                         [&] {
                             // Takes the difference the short way round. From yaw 3.0 to -3.0 the
                             // plain difference is -6.0, but this gives about 0.28. A turn of more
                             // than half a circle would come out with the opposite sign, so the
                             // turn phase has to stay short.
                             turned.push_back(std::remainder(heroine()->angles.y - yaw, 2.0f * kPi));
                             EXPECT_LT((heroine()->position - at).length(), 1.5f) << "she turns in place";
                             return true;
                         },
                         1}});
    }
    // Must stop the test here, as both entries are indexed below and a play cut short adds none.
    ASSERT_EQ(turned.size(), 2u);
    for (const float t : turned) {
        EXPECT_GT(std::fabs(t), 0.3f) << traceText();
    }
    // The product is positive only when both turns have the same sign. Which sign means right is
    // left open.
    EXPECT_GT(turned[0] * turned[1], 0.0f) << "both turn her the same way";
}

TEST_F(HeroineGameTest, JumpsAboveTheFloorAndLands) {
    for (const EScheme scheme : {EScheme::keyboard, EScheme::pad}) {
        SCOPED_TRACE(schemeName(scheme));
        // Far below the room, so a play that never measures her fails the height check; endY
        // starts the same way.
        float highest = -1000.0f;
        bool rose = false;
        bool leftGround = false;
        float endY = -1000.0f;
        const SInput jump = pressOf(scheme, kKeySpace, kPadJump);
        play(scheme, {settle(), hold("press Jump", jump, 2),
                      until("in the air",
                            [&] {
                                // Both facts are gathered over several frames: she may have left
                                // the ground frames before she passes one unit, and the rise state
                                // may be over by then.
                                CMainCharacter* const hero = heroine();
                                highest = std::max(highest, hero->position.y);
                                rose = rose || hero->currentMotionState() == kJumpRise;
                                leftGround = leftGround || hero->onGround == 0;
                                return leftGround && hero->position.y > kFloorY + 1.0f;
                            },
                            60),
                      until("land",
                            [&] {
                                CMainCharacter* const hero = heroine();
                                // The peak comes after the phase before has ended at one unit, so
                                // the highest point is still followed here.
                                highest = std::max(highest, hero->position.y);
                                rose = rose || hero->currentMotionState() == kJumpRise;
                                // Being on the ground is enough, because the phase before ended
                                // with her above one unit and off the floor.
                                return hero->onGround != 0;
                            },
                            150),
                      hold("stand", {}, 15), capture("where she stands", [&] { endY = heroine()->position.y; })});
        EXPECT_TRUE(rose) << "the rise plays the jump motion\n" << traceText();
        EXPECT_GT(highest, kFloorY + 1.0f) << traceText();
        EXPECT_NEAR(endY, kFloorY, 0.1f) << "back on the floor\n" << traceText();
    }
}

TEST_F(HeroineGameTest, TheBladeButtonStrikesAndBreaksTheCrateInFront) {
    for (const EScheme scheme : {EScheme::keyboard, EScheme::pad}) {
        SCOPED_TRACE(schemeName(scheme));
        std::set<int32_t> attacks;
        const SInput blade = pressOf(scheme, 0, kPadBlade, true);
        // A press, then the blow plays out; again, up to six blows.
        int32_t blows = 0;
        // A missing crate counts as not broken, so it cannot pass for success.
        const auto broken = [this] {
            const CBreakable* const box = crate();
            return box != nullptr && box->hitPoints <= 0.0f;
        };
        std::vector<SPhase> phases = {settle()};
        for (int32_t i = 0; i < 6; ++i) {
            phases.push_back({"press Blade Attack",
                              [&, blade](const int32_t frame) { return frame < 2 ? blade : SInput(); },
                              [&] {
                                  // The press is over as soon as an attack state shows, and each
                                  // press that starts one counts as one blow. Without an attack in
                                  // six frames the phase fails.
                                  const int32_t s = heroine()->currentMotionState();
                                  if (isAttack(s)) {
                                      attacks.insert(s);
                                      ++blows;
                                      return true;
                                  }
                                  return false;
                              },
                              6});
            phases.push_back(until("the blow plays out",
                                   [&] { return !isAttack(heroine()->currentMotionState()) || broken(); }, 120));
            // Always done after one frame. It gives a frame with the button up between one blow
            // and the next press, so the press is seen as a new one.
            phases.push_back({"broken yet", nothing, [] { return true; }, 1});
        }
        // Stop pressing once the crate is down: the rest of the phases pass at once.
        for (SPhase& phase : phases) {
            // Picked out by name, so this text must match the one given when the phases were
            // added.
            if (phase.what == "press Blade Attack") {
                // Copied first, because the new condition calls the old one. Once the crate is
                // broken the old one is no longer asked, so the remaining press phases last a
                // frame each and add no blows.
                const auto done = phase.done;
                phase.done = [done, broken] { return broken() || done(); };
            }
        }
        float hitPoints = -1.0f;
        bool showsBroken = false;
        phases.push_back(capture("the crate", [&] {
            CBreakable* const box = crate();
            // Leaves only this callback, not the test. showsBroken then stays false and the check
            // after the play fails too.
            ASSERT_NE(box, nullptr);
            hitPoints = box->hitPoints;
            // The index is tested first so that a model without a broken part cannot match on a
            // negative number.
            showsBroken = box->brokenPart >= 0 && box->currentPart() == box->brokenPart;
        }));
        play(scheme, phases);
        EXPECT_FALSE(attacks.empty()) << "an attack state played\n" << traceText();
        EXPECT_LE(hitPoints, 0.0f) << "after " << blows << " blows\n" << traceText();
        EXPECT_TRUE(showsBroken) << "the crate shows its broken part";
    }
}

// A whole crate stops the blade that strikes it: the light blow ends in the recoil. (The crate is
// tall enough that she swings a blade at it rather than kneeing it.)
TEST_F(HeroineGameTest, TheCrateStopsTheBladeAndTheBlowEndsInTheRecoil) {
    // Writes the room again over the one from SetUp, before any play reads it. The crate keeps its
    // place and footprint and only grows from 4 to 6 units.
    writeRoom(kCrateAt, 6.0f);
    for (const EScheme scheme : {EScheme::keyboard, EScheme::pad}) {
        SCOPED_TRACE(schemeName(scheme));
        const SInput blade = pressOf(scheme, 0, kPadBlade, true);
        int32_t attack = -1;
        bool recoiled = false;
        bool broken = false;
        play(scheme, {settle(),
                      {"press Blade Attack", [blade](const int32_t frame) { return frame < 2 ? blade : SInput(); },
                       [&] {
                           const int32_t s = heroine()->currentMotionState();
                           // Keeps the state in which the blow began, for the check on light blows
                           // below.
                           attack = isAttack(s) ? s : -1;
                           return attack >= 0;
                       },
                       6},
                      until("the blow ends",
                            [&] {
                                const int32_t s = heroine()->currentMotionState();
                                // Noted before the phase is judged: the recoil is not an attack
                                // state, so the frame that shows it is also the frame that ends
                                // this phase.
                                recoiled = recoiled || s == kRecoil;
                                const CBreakable* const box = crate();
                                // Remembered across frames and taken here, while the crate still
                                // exists.
                                broken = broken || (box != nullptr && box->hitPoints <= 0.0f);
                                return !isAttack(s);
                            },
                            120)});
        EXPECT_TRUE(attack == 10 || attack == 11) << "a light blow, not " << attack << "\n" << traceText();
        EXPECT_TRUE(broken) << "the blow reached the crate\n" << traceText();
        EXPECT_TRUE(recoiled) << "the blow ended in the recoil\n" << traceText();
    }
}

TEST_F(HeroineGameTest, QuickTurnFacesHerTheOtherWay) {
    for (const EScheme scheme : {EScheme::keyboard, EScheme::pad}) {
        SCOPED_TRACE(schemeName(scheme));
        float yaw = 0.0f;
        float turned = 0.0f;
        bool turning = false;
        const SInput press = pressOf(scheme, kKeyLeftAltCode, kPadQuickTurn);
        SInput forward;
        if (scheme == EScheme::pad) {
            forward.padAxes[kPadForwardAxis] = -32767;
        } else {
            forward.keys.insert(kKeyW);
        }
        // Off at a run, then the button as the stick is let go.
        play(scheme, {settle(), hold("run", forward, 15),
                      {"mark", nothing,
                       [&] {
                           // Taken on a frame without input after the run, so the turn is measured
                           // from the way she faced just before the button.
                           yaw = heroine()->angles.y;
                           return true;
                       },
                       1},
                      {"press Quick Turn", [press](const int32_t frame) { return frame < 2 ? press : SInput(); },
                       [&] {
                           turning = turning || heroine()->currentMotionState() == kQuickTurnGround;
                           return turning;
                       },
                       6},
                      until("the turn plays out",
                            [&] { return heroine()->currentMotionState() != kQuickTurnGround; }, 120),
                      hold("stand", {}, 5),
                      capture("her facing", [&] { turned = std::remainder(heroine()->angles.y - yaw, 2.0f * kPi); })});
        EXPECT_TRUE(turning) << traceText();
        // Half a turn may come out with either sign: 3.15 wraps to about -3.13, whose size is
        // still within 0.1 of pi. So the size is compared, not the signed value.
        EXPECT_NEAR(std::fabs(turned), kPi, 0.1f) << traceText();
    }
}

}  // namespace
