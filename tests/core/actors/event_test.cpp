// Events, timers, counters, game flags and actor variables, and their limits.
#include "core/actors/event.h"

#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/props/glass.h"
#include "core/world/set.h"
#include "engine/CBitFont.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "engine/COSFont.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/events/eventstatewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using eventstatewriter::SEventState;
using eventstatewriter::writeEventState;
using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Characters whose answers the tests set.
class TestEventCharacter : public CCharacter {
public:
    // Answered by deathState() while the character is live. The predicate test pins the meaning of
    // the values: 1 satisfies "dying" and "notAlive" but not a plain isDead, and 2 satisfies the
    // plain isDead.
    int32_t state = 0;
    bool weapon = false;
    bool speaking = false;
    bool walkDone = true;
    // A character that is not CREATE_LIVE answers 2 whatever state holds, so a test can leave
    // state at 1, make the guard dormant and see the dormant status win.
    int32_t deathState() override { return createStatus == CREATE_LIVE ? state : 2; }
    bool hasWeapon() const override { return weapon; }
    bool isSpeaking() const override { return speaking; }
    bool isScriptWalkDone() override { return walkDone; }
};

// Unlike TestEventCharacter, deathState() here ignores createStatus. The hidden field lets a test
// take the enemy out of isVictim without touching its victim.
class TestEventEnemy : public CEnemy {
public:
    int32_t state = 0;
    int32_t hidden = 0;
    int32_t deathState() override { return state; }
    int32_t isHidden() const override { return hidden; }
};

class TestHeroine : public CMainCharacter {
public:
    bool drawn = false;
    bool isWeaponDrawn() override { return drawn; }
};

class TestGlass : public CGlass {
public:
    // The glass reports the type of TestBreakable, so code that asks this actor for its class gets
    // that one and not a type of its own.
    const SActorType* getActorType() const override { return &TestBreakable::actorType; }
};

// Sound handles scripted by the tests: a handle plays while its position is not negative.
class FakeEventSound : public CEventSound {
public:
    // position and playing are separate on purpose: an entry with a position of 0 or more and
    // playing false is a paused sound, whose handle is still worth keeping and can be resumed.
    struct SSound {
        std::string sample;
        float position = 0.0f;
        float volume = 1.0f;
        bool playing = true;
    };
    std::map<uint32_t, SSound> sounds;
    // Starts well above the handles the tests put in by hand (1, 2, 3 and 7), so a handle of 100
    // or more can be recognised as one that restart() gave out.
    uint32_t nextHandle = 100;
    std::vector<std::string> restarts;

    // An unknown handle gives -1, the negative position that marks a sound as gone. Tests make a
    // handle stale by erasing its entry or by not adding one.
    float getPlaybackPos(const uint32_t handle) override {
        const auto it = sounds.find(handle);
        return it == sounds.end() ? -1.0f : it->second.position;
    }
    // For an unknown handle this returns false and leaves both outputs untouched. Otherwise
    // snprintf cuts the sample name to the caller's size and terminates it.
    bool getSampleAndVolume(const uint32_t handle, char* const sampleName, const int32_t size,
                            float* const volume) override {
        const auto it = sounds.find(handle);
        if (it == sounds.end()) {
            return false;
        }
        std::snprintf(sampleName, static_cast<size_t>(size), "%s", it->second.sample.c_str());
        *volume = it->second.volume;
        return true;
    }
    bool isPlaying(const uint32_t handle) override {
        const auto it = sounds.find(handle);
        return it != sounds.end() && it->second.playing;
    }
    uint32_t restart(const char* const sampleName, const float position, const float volume) override {
        char text[300];
        std::snprintf(text, sizeof text, "%s@%.1f vol %.1f", sampleName, static_cast<double>(position),
                      static_cast<double>(volume));
        restarts.emplace_back(text);
        const uint32_t handle = nextHandle++;
        sounds[handle] = {sampleName, position, volume, true};
        return handle;
    }
};

// The event list emptied, a small test mission in place: a door, a character, an enemy, a
// heroine (the player) and a glass, all in the current set's active list.
class EventTest : public ::testing::Test {
protected:
    // Puts the shared globals in a known state before each test. What is changed here, in the
    // game, the sound interface, the heroes and the set, has to be undone in TearDown, because
    // those objects outlive the fixture.
    void SetUp() override {
        *gEventList = CEventList();
        gEventErrorText[0] = '\0';
        gEventCheckOnly = 0;
        // Copied before the fields below are changed, so that TearDown can put back the whole game
        // object, including values that single tests alter later.
        savedGame = *gGame;
        // Steps of 0.5 and 0.25 are exact in binary floating point. Repeated subtraction therefore
        // lands on exactly 0, which the timer test depends on; a step such as 0.1 would leave a
        // rounding remainder.
        gGame->frameStep = 0.5f;
        gGame->realFrameStep = 0.25f;
        // With mode 2 the carry-over test expects a COMBATMODEHARD flag, and with secret levels
        // unlocked it expects TAZRELO. Starting from 1 and 0 keeps those two names out of the flag
        // lists of the other tests.
        gGame->combatDifficultyMode = 1;
        gGame->secretLevelsUnlocked = 0;
        setEventSound(&sound);
        // The order fixes the indices in gSet->actors: the door is 0 and the guard is 1. The
        // condition test relies on this when it sets actorCount to 1 to keep just the door active.
        add(door, "door1");
        add(guard, "guard");
        add(enemy, "wolf");
        add(heroine, "kessa");
        add(glass, "window");
        // The first hero is the actor that "$" resolves to in commands and conditions.
        gHeroes[0] = &heroine;
        gNumHeroes = 1;
    }
    // The actors and the sound are members of the fixture and die with it, so the mission, the
    // set, the hero table and the event list's sound pointer must let go of them here, before the
    // destructors run.
    void TearDown() override {
        for (CBraskActor* actor : added) {
            gMission.removeActor(actor);
        }
        gSet->actorCount = 0;
        // Enemies are registered by hand in the predicate test, not by add(), but the count is
        // cleared after every test so that no pointer to a dead enemy stays in use.
        gSet->enemyCount = 0;
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        setEventSound(nullptr);
        *gGame = savedGame;
        gEventCheckOnly = 0;
    }
    // Registers the actor in two places: the mission, where it can be found by name, and the set's
    // active list, which actor variables need. Tests that set gSet->actorCount to 0 or 1 remove it
    // from the second while the first still knows it.
    void add(CBraskActor& actor, const char* name) {
        std::snprintf(actor.name, sizeof actor.name, "%s", name);
        gMission.addActor(&actor);
        gSet->actors[gSet->actorCount++] = &actor;
        added.push_back(&actor);
    }
    // Turns the first count rows of a name table into strings so that gmock can compare them in
    // order. Each row is read up to its terminator, so leftovers in rows past count do not show.
    std::vector<std::string> names(const char (*table)[kEventNameSize], const int32_t count) const {
        return {table, table + count};
    }

    CGame savedGame;
    FakeEventSound sound;
    TestDoor door;
    TestEventCharacter guard;
    TestEventEnemy enemy;
    TestHeroine heroine;
    TestGlass glass;
    // Borrowed pointers to the members above, kept so that TearDown can unregister exactly what
    // add() registered.
    std::vector<CBraskActor*> added;
};

// ---- the event list's tables ----

TEST_F(EventTest, RaisedEventIsSeenForExactlyOneUpdateInterval) {
    // Raising the same name again, in other letter case, still reports success; the duplicate
    // simply takes no second slot.
    EXPECT_EQ(gEventList->runCommand("doorOpened"), 1);
    EXPECT_EQ(gEventList->runCommand("DOOROPENED"), 1);
    EXPECT_THAT(names(gEventList->raisedEvents, gEventList->raisedEventCount), ElementsAre("DOOROPENED"))
        << "stored once, upper-cased";
    EXPECT_FALSE(gEventList->testCondition("doorOpened")) << "not before the next update";
    // update() moves the raised names into the current list, which is the one conditions read, and
    // empties the raised list. A second update with nothing newly raised therefore makes the event
    // disappear.
    gEventList->update();
    EXPECT_TRUE(gEventList->testCondition("doorOpened"));
    EXPECT_EQ(gEventList->raisedEventCount, 0);
    gEventList->update();
    EXPECT_FALSE(gEventList->testCondition("doorOpened"));
}

TEST_F(EventTest, RaisingRefusesBadNamesAndStoresNothingInCheckOnlyMode) {
    // The limit is 31 characters plus the terminator. A name of 32 characters or one with a space
    // gives 0 and an error text, and the count of 1 below shows that neither was stored.
    EXPECT_EQ(gEventList->raiseEvent("a234567890123456789012345678901"), 1) << "31 characters fit";
    EXPECT_EQ(gEventList->raiseEvent("a2345678901234567890123456789012"), 0);
    EXPECT_STREQ(gEventErrorText, "Event name a2345678901234567890123456789012 is too long");
    EXPECT_EQ(gEventList->raiseEvent("bad name"), 0);
    EXPECT_STREQ(gEventErrorText, "Event name bad name is not valid");
    EXPECT_EQ(gEventList->raisedEventCount, 1);
    // Check-only mode answers 1 just as a real raise does, but the list keeps its single entry.
    gEventCheckOnly = 1;
    EXPECT_EQ(gEventList->raiseEvent("checked"), 1);
    EXPECT_EQ(gEventList->raisedEventCount, 1);
}

TEST_F(EventTest, TooManyEventsDumpsThemAndStops) {
    const DeathTestFolder folder;
    // EXPECT_EXIT runs the block in a child process. Entries added there do not reach this
    // process's event list, but the events.txt it writes stays on disk and can be read afterwards.
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxEvents; ++i) {
                // The names have to differ, because a repeated name takes no new slot. The loop
                // runs once more than kMaxEvents, so its last pass is the one that overflows.
                gEventList->raiseEvent(("e" + std::to_string(i)).c_str());
            }
        },
        ExitedWithCode(1), HasSubstr("Too many events - check events.txt"));
    EXPECT_THAT(readFile(folder.path() + "/events.txt"), HasSubstr("E0\nE1\n"));
}

TEST_F(EventTest, TimersExpireAtExactlyZeroAndRealTimersSurviveAMissionChange) {
    // A running timer counts as a set event under its name, which is why isSet() is used to watch
    // the countdown throughout this test.
    gEventList->setTimerEvent("short", 1.0f);
    gEventList->setTimerEvent("absent", 0.0f);
    EXPECT_EQ(gEventList->timerCount, 1) << "zero on an absent timer adds nothing";
    // Real-time timers count down by realFrameStep: 0.75 becomes 0.5 and 0.25 in the first two
    // updates and 0 in the third. The mission change falls between the second and the third.
    gEventList->setRealTimerEvent("clock", 0.75f);
    gEventList->update();
    EXPECT_TRUE(gEventList->isSet("short"));
    EXPECT_TRUE(gEventList->isSet("CLOCK"));
    gEventList->setTimerEvent("short", 1.0f);  // restarts the countdown
    gEventList->update();
    EXPECT_TRUE(gEventList->isSet("short"));
    SCarryOverRecord record;
    // reset() with an empty record followed by clearMissionState() stands for a change of mission.
    // Ordinary timers are gone afterwards, while real-time ones keep their remaining time.
    gEventList->reset(record);
    gEventList->clearMissionState();
    EXPECT_EQ(gEventList->timerCount, 0);
    EXPECT_EQ(gEventList->realTimerCount, 1) << "real-time timers run on into the next mission";
    gEventList->setTimerEvent("short", 1.0f);
    gEventList->update();
    EXPECT_FALSE(gEventList->isSet("clock")) << "0.75 - 3 x 0.25 is exactly 0";
    gEventList->update();
    EXPECT_FALSE(gEventList->isSet("short")) << "1 - 2 x 0.5 is exactly 0";
    EXPECT_EQ(gEventList->timerCount, 0);
}

TEST_F(EventTest, NegativeAndOverflowingTimersAreFatal) {
    const DeathTestFolder folder;
    // The duration is checked before a timer is stored, and a negative one ends the program. The
    // command form of the same mistake is milder: setTimer(x, -1) returns 0 with an error text.
    EXPECT_EXIT(gEventList->setTimerEvent("t", -1.0f), ExitedWithCode(1),
                HasSubstr("CEventList::setTimerEvent - invalid duration for t: -1.000000"));
    EXPECT_EXIT(gEventList->setRealTimerEvent("t", -2.0f), ExitedWithCode(1),
                HasSubstr("CEventList::setRealTimerEvent - invalid duration for t: -2.000000"));
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxTimers; ++i) {
                gEventList->setTimerEvent(("t" + std::to_string(i)).c_str(), 1.0f);
            }
        },
        ExitedWithCode(1), HasSubstr("CEventList::setTimerEvent - too many timers!"));
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxCounters; ++i) {
                // The value must not be 0, since a counter set to 0 takes no slot and the table
                // would not fill up.
                gEventList->setCounter(("c" + std::to_string(i)).c_str(), 1);
            }
        },
        ExitedWithCode(1), HasSubstr("CEventList::setCounter - too many counters!"));
}

TEST_F(EventTest, CountersVanishAtZero) {
    // Setting an absent counter to 0 adds no entry. Readers cannot tell a missing counter from a
    // zero one, because getCounter() gives 0 for both.
    gEventList->setCounter("kills", 0);
    EXPECT_EQ(gEventList->counterCount, 0);
    gEventList->setCounter("kills", 2);
    gEventList->setCounter("lives", 3);
    EXPECT_EQ(gEventList->getCounter("KILLS"), 2);
    gEventList->setCounter("kills", 0);
    EXPECT_EQ(gEventList->counterCount, 1);
    // "kills" was at index 0 and "lives" at 1; removing the first closes the gap. An index from
    // findCounter() is therefore good just until the next counter is removed.
    EXPECT_EQ(gEventList->findCounter("lives"), 0) << "the later entries move down";
    EXPECT_EQ(gEventList->getCounter("kills"), 0);
}

TEST_F(EventTest, The41stGameFlagWritesEventsTxtAndStops) {
    const DeathTestFolder folder;
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxGameFlags; ++i) {
                // Forty flags, FLAG0 to FLAG39, fit and the next one is fatal. The dump has one
                // line per stored flag, so the refused FLAG40 adds none and the newline count
                // equals kMaxGameFlags.
                gEventList->setGameFlag(("flag" + std::to_string(i)).c_str(), true);
            }
        },
        ExitedWithCode(1), HasSubstr("Too many game flags - check events.txt!"));
    const std::string dump = readFile(folder.path() + "/events.txt");
    EXPECT_THAT(dump, HasSubstr("FLAG0\n"));
    EXPECT_THAT(dump, HasSubstr("FLAG39\n"));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), kMaxGameFlags);
    // A game flag name of 32 characters ends the program, whereas raiseEvent() refuses a name of
    // that length with a return value of 0.
    EXPECT_EXIT(gEventList->setGameFlag("f2345678901234567890123456789012", true), ExitedWithCode(1),
                HasSubstr("Event name f2345678901234567890123456789012 too long!"));
}

TEST_F(EventTest, ResetCarriesGameFlagsAndClearMissionStateAddsTazrelo) {
    // These two settings are the sources of the COMBATMODEHARD and TAZRELO flags expected below;
    // neither name is set by hand in this test.
    gGame->combatDifficultyMode = 2;
    gGame->secretLevelsUnlocked = 1;
    gEventList->setPersistentEvent("doorDone", true);
    gEventList->setGameFlag("metBoss", true);
    SCarryOverRecord record;
    gEventList->storeGameFlags(record);
    ASSERT_EQ(record.gameFlagCount, 1);
    // A damaged record: a count beyond its room and a name without its terminator.
    record.gameFlagCount = 1000;
    // Overwrites the terminator of slot 1 as well, so a reader that trusted the string would run
    // into the next slot. The expected result is 31 letters, what one slot holds beside its
    // terminator.
    std::memset(record.gameFlags[1], 'x', sizeof record.gameFlags[1]);
    gEventList->reset(record);
    gEventList->clearMissionState();
    EXPECT_EQ(gEventList->persistentEventCount, 0);
    EXPECT_THAT(names(gEventList->gameFlags, gEventList->gameFlagCount),
                ElementsAre("COMBATMODEHARD", "METBOSS", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "TAZRELO"))
        << "the count held to the record, each name cut to its slot, empty names skipped";
    // Drops the carried flags and TAZRELO, but the flag for the difficulty mode is there again
    // afterwards.
    gEventList->resetGameFlags();
    EXPECT_THAT(names(gEventList->gameFlags, gEventList->gameFlagCount), ElementsAre("COMBATMODEHARD"));
}

TEST_F(EventTest, ActorVariablesBindByNameAndFindOnlyActiveActors) {
    gEventList->setActorVariable("@target", &guard);
    EXPECT_EQ(gEventList->getActorVariable("@TARGET"), &guard);
    // Binding a name that exists replaces its actor, so the count stays at 1. Lookup ignores
    // letter case, as the "@TARGET" check shows.
    gEventList->setActorVariable("@target", &door);
    EXPECT_EQ(gEventList->actorVariableCount, 1);
    EXPECT_EQ(gEventList->getActorVariable("@target"), &door);
    gSet->actorCount = 0;
    EXPECT_EQ(gEventList->getActorVariable("@target"), nullptr) << "not in the active list";
    // Binding to null is how a variable is removed; it frees the entry even though its actor is no
    // longer in the active list.
    gEventList->setActorVariable("@target", nullptr);
    EXPECT_EQ(gEventList->actorVariableCount, 0);
    // A name longer than 29 characters is refused, every time: a cut one would never be found
    // again and each set would add an entry.
    const char* const longName = "@a23456789012345678901234567890";
    for (int32_t i = 0; i <= kMaxActorVariables; ++i) {
        EXPECT_EQ(gEventList->setActorVariable(longName, &guard), 0);
    }
    EXPECT_EQ(gEventList->actorVariableCount, 0);
    EXPECT_STREQ(gEventErrorText, "Actor variable name @a23456789012345678901234567890 is too long - max 29 characters");
    EXPECT_EQ(gEventList->setActorVariable("@a234567890123456789012345678", &guard), 1) << "29 characters fit";
    EXPECT_EQ(gEventList->findActorVariable("@a234567890123456789012345678"), 0);

    const DeathTestFolder folder;
    // A variable refers to its actor by name, so an actor without one cannot be bound, and trying
    // it ends the program.
    TestDoor nameless;
    EXPECT_EXIT(gEventList->setActorVariable("@x", &nameless), ExitedWithCode(1),
                HasSubstr("Tried to assign actor var @x an actor of type TestDoor with no name"));
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i <= kMaxActorVariables; ++i) {
                // The child process starts with the 29-character variable bound above, so @v0 to
                // @v23 fill the table to 25 and @v24 is the one that fails.
                gEventList->setActorVariable(("@v" + std::to_string(i)).c_str(), &guard);
            }
        },
        ExitedWithCode(1), HasSubstr("CEventList::setActorVariable - already too many actor variables.  Max is 25."));
}

TEST_F(EventTest, SoundHandleUpkeepDropsStaleHandlesAndRestartResumesThem) {
    sound.sounds[1] = {"rain.wav", 2.5f, 0.5f, true};
    sound.sounds[2] = {"wind.wav", 1.0f, 0.75f, true};
    gEventList->setSfxHandle("rain", 1);
    gEventList->setSfxHandle("wind", 2);
    // Handle 3 has no entry in the fake sound, so its position is negative and setSfxHandle() does
    // not keep it.
    gEventList->setSfxHandle("gone", 3);
    EXPECT_EQ(gEventList->sfxHandleCount, 2) << "a handle without a sound is dropped at once";
    EXPECT_STREQ(gEventList->sfxHandles[0].sampleName, "rain.wav");
    EXPECT_TRUE(gEventList->testCondition("isSfxActive(wind)"));
    sound.sounds.erase(2);
    // A handle whose sound has ended reads as 0, the value that stands for no sound here, and
    // isSfxActive follows suit.
    EXPECT_EQ(gEventList->getSfxHandle("wind"), 0u);
    EXPECT_FALSE(gEventList->testCondition("isSfxActive(wind)"));

    // The position stays at 2.5, so the handle survives the upkeep. restartSfxHandles() then
    // starts the sample again at that position and volume and stores the new handle, 100, under
    // the same name.
    sound.sounds[1].playing = false;  // paused away
    gEventList->restartSfxHandles();
    EXPECT_THAT(sound.restarts, ElementsAre("rain.wav@2.5 vol 0.5"));
    EXPECT_EQ(gEventList->getSfxHandle("rain"), 100u);

    // Handle 1 belongs to a known sound, so the refusal comes from the name alone: 20 characters
    // where 19 fit.
    EXPECT_EQ(gEventList->setSfxHandle("a2345678901234567890", 1), 0);
    EXPECT_STREQ(gEventErrorText,
                 "CEventList::setSfxHandle - sfx handle name a2345678901234567890 is too long - max 19 characters");
    EXPECT_EQ(gEventList->findSfxHandle("a2345678901234567890"), -1);
}

// ---- the event state text ----

TEST_F(EventTest, StateRoundTripsThroughTheVersion5Text) {
    // Timers and counters are given in lower case and the event and flag names in upper case. The
    // final comparison requires each to come back in the case it was written in.
    SEventState state;
    state.raised = {"RAISED"};
    state.current = {"NOW", "ALSO"};
    state.persistent = {"DOORDONE"};
    state.timers = {{2.5f, "alarm"}};
    state.counters = {{-3, "kills"}};
    state.actorVariables = {{"@target", "guard"}};
    state.gameFlags = {"METBOSS"};
    const std::string text = writeEventState(state, 5);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gEventList->loadState(in);
    EXPECT_EQ(gEventList->getCounter("kills"), -3);
    EXPECT_EQ(gEventList->timerTimes[0], 2.5f);
    // The text holds the actor's name, not a pointer. The variable resolves because a guard of
    // that name is in the active list.
    EXPECT_EQ(gEventList->getActorVariable("@target"), &guard);
    EXPECT_TRUE(gEventList->isSet("metBoss"));
    COutStreamMemory out;
    gEventList->saveState(out);
    // The whole text is compared, so saveState() and the test's writer must agree on section
    // order, number format and line ends. A change to one needs the same change to the other.
    EXPECT_EQ(std::string(out.data(), out.data() + out.length()), text);
}

TEST_F(EventTest, OlderStatesReadTheirSectionsAndLeaveGameFlags) {
    gEventList->setGameFlag("kept", true);
    // With this set, loading is expected to add TAZRELO. It is listed once after each of the four
    // loads, so repeated loads do not pile it up.
    gGame->secretLevelsUnlocked = 1;
    SEventState state;
    state.current = {"NOW"};
    state.timers = {{1.0f, "alarm"}};
    state.counters = {{4, "kills"}};
    state.actorVariables = {{"@target", "guard"}};
    state.gameFlags = {"NEVERREAD"};
    // The tables are indexed by version and entry 0 is a filler. They say that timers are read
    // from version 2 on, counters from 3 and actor variables from 4; the round-trip test covers
    // game flags in version 5.
    const int32_t expectedTimers[] = {0, 0, 1, 1, 1};
    const int32_t expectedCounters[] = {0, 0, 0, 1, 1};
    const int32_t expectedVariables[] = {0, 0, 0, 0, 1};
    for (int32_t version = 1; version <= 4; ++version) {
        const std::string text = writeEventState(state, version);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gEventList->loadState(in);
        EXPECT_TRUE(gEventList->isSet("now")) << version;
        EXPECT_EQ(gEventList->timerCount, expectedTimers[version]) << version;
        EXPECT_EQ(gEventList->counterCount, expectedCounters[version]) << version;
        EXPECT_EQ(gEventList->actorVariableCount, expectedVariables[version]) << version;
        EXPECT_THAT(names(gEventList->gameFlags, gEventList->gameFlagCount), ElementsAre("KEPT", "TAZRELO"))
            << "version " << version << " leaves the game flags alone";
    }
}

TEST_F(EventTest, StateRefusesNewerVersionsAndCutsOversizedInput) {
    SEventState big;
    // 150 names are more than the table takes. Loading keeps the first kMaxEvents and carries on,
    // whereas raising one event too many ends the program.
    for (int32_t i = 0; i < 150; ++i) {
        big.current.push_back("N" + std::to_string(i));
    }
    big.persistent = {std::string(200, 'p')};
    // The variable name has 101 characters and is cut to 29; the actor name has 100 and is cut to
    // 31. The two limits differ because the names sit in tables with slots of different sizes.
    big.actorVariables = {{"@" + std::string(100, 'v'), std::string(100, 'a')}, {"bad line", "x"}};
    std::string text = writeEventState(big, 5);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gEventList->loadState(in);
    EXPECT_EQ(gEventList->currentEventCount, kMaxEvents);
    EXPECT_EQ(std::strlen(gEventList->persistentEvents[0]), 31u);
    EXPECT_EQ(std::strlen(gEventList->actorVariableNames[0]), 29u);
    EXPECT_EQ(std::strlen(gEventList->actorVariableActors[0]), 31u);

    const DeathTestFolder folder;
    // Version 6 is one above the newest version loadState() accepts, and an empty state is enough
    // because the version alone causes the exit.
    text = writeEventState(SEventState(), 6);
    EXPECT_EXIT(
        {
            CInStreamMemory newer(text.data(), static_cast<int32_t>(text.size()));
            gEventList->loadState(newer);
        },
        ExitedWithCode(1),
        HasSubstr("CEventList::loadState - file version 6 is newer than .EXE, which can only handle up to version 5"));
}

// ---- commands ----

struct SCommandCase {
    const char* text;
    // 1 means the command was accepted, even if it had nothing to do; 0 means it was refused and
    // the error text says why.
    int32_t result;
    const char* error;
};

TEST_F(EventTest, CommandsParseAsTheLanguageSays) {
    // The rows differ by command in how strict they are: a timer may be called "abc", while
    // setCounter and incCounter refuse names of two or three letters and accept "abcd". That rule
    // belongs to the commands, since CEventList::setCounter() itself takes names such as "c0".
    const SCommandCase cases[] = {
        {"none", 1, ""},
        {"", 1, ""},
        {"setTimerX(a, 1)", 0, "Unknown meta-function starting at setTimerX(a, 1)"},
        {"settimer(abc, 1)", 1, ""},
        {"setTimer(x, 5) word", 0, "Extra characters found"},
        {"setTimer(x 5)", 0, "Error parsing setTimer command parms"},
        {"setTimer(a23456789012345678901234567890123, 5)", 0,
         "Timer name \"a23456789012345678901234567890123\" is too long, (max 31 chars)"},
        {"setTimer(x, -1)", 0, "Invalid timer duration"},
        {"setRealTimer(x, -1)", 0, "Invalid RealTimer duration"},
        {"setCounter(abc, 3)", 0, "Error parsing setCounter arguments"},
        {"setCounter(abcd, x)", 0, "Error parsing setCounter value argument"},
        {"setCounter(abcd, 3", 0, "Error parsing setCounter arguments"},
        {"incCounter(ab)", 0, "Error parsing incCounter arguments"},
        {"decCounter(a b)", 0, "Error parsing decCounter arguments"},
        {"flagOn x(", 0, "No opening parenthesis"},
        {"flagOn(x", 0, "Can't find closing parenthesis"},
        {"flagOn(a(b)c) d", 0, "Extra characters found"},
        {"createActor(nobody)", 1, ""},
        {"deleteActor(@unbound)", 1, ""},
    };
    for (const SCommandCase& c : cases) {
        EXPECT_EQ(gEventList->runCommand(c.text), c.result) << c.text;
        // The text is not cleared between rows here, so the rows that expect "" after a failing
        // one also show that runCommand() starts by emptying it.
        EXPECT_STREQ(gEventErrorText, c.error) << c.text;
    }
    EXPECT_TRUE(gEventList->isSet("x")) << "the timer starts before the trailing text fails";
    EXPECT_GE(gEventList->findTimer("abc"), 0);
    // This flag comes from the row "flagOn(a(b)c) d", which returned 0: the command had already
    // taken effect when the extra word was found.
    EXPECT_GE(gEventList->findPersistentEvent("a(b)c"), 0) << "nested parentheses are part of the argument";
}

TEST_F(EventTest, CommandStringsRunEachCommand) {
    // Empty pieces and blanks around commands are skipped, a leading dot is dropped, and a bare
    // word raises an event. The counters work out as abcd = 3 + 1 = 4 and efgh = 0 + 1 - 1 = 0.
    gEventList->runCommands("a;  ;b ; .door1open; .flagOn(X); gameFlagOn(won); setCounter(abcd, 3);"
                            "incCounter(abcd); incCounter( efgh ); decCounter(efgh); setRealTimer(rt, 2)");
    EXPECT_THAT(names(gEventList->raisedEvents, gEventList->raisedEventCount), ElementsAre("A", "B", "DOOR1OPEN"));
    EXPECT_GE(gEventList->findPersistentEvent("x"), 0);
    EXPECT_GE(gEventList->findGameFlag("WON"), 0);
    EXPECT_EQ(gEventList->getCounter("abcd"), 4);
    EXPECT_EQ(gEventList->findCounter("efgh"), -1) << "back to 0, so removed";
    EXPECT_EQ(gEventList->realTimerCount, 1);
    // setCounter without a value sets the counter to 0, which removes it.
    gEventList->runCommands("flagOff(X); gameFlagOff(won); setCounter(abcd)");
    EXPECT_EQ(gEventList->persistentEventCount, 0);
    EXPECT_EQ(gEventList->gameFlagCount, 0);
    EXPECT_EQ(gEventList->counterCount, 0);
}

TEST_F(EventTest, CheckOnlyModeStopsAtTheFirstFailureAndChangesNothing) {
    // A null result means the commands are fine; otherwise the error text comes back.
    EXPECT_EQ(gEventList->checkCommandSyntax(""), nullptr);
    EXPECT_EQ(gEventList->checkCommandSyntax("flagOn(x); setTimer(t, 1); deleteActor(guard)"), nullptr);
    EXPECT_EQ(gEventList->persistentEventCount + gEventList->timerCount, 0);
    EXPECT_EQ(guard.createStatus, CREATE_LIVE);
    EXPECT_STREQ(gEventList->checkCommandSyntax("deleteActor(nobody); flagOn(y)"), "Actor \"nobody\" does not exist.");
    EXPECT_EQ(gEventCheckOnly, 0) << "the flag is restored";
    // The same list that failed the check goes on to its second command at run time, so a missing
    // actor does not hold up the rest of a script.
    EXPECT_EQ(gEventList->runCommandList("deleteActor(nobody); flagOn(y)"), 1) << "at run time only a warning";
    EXPECT_GE(gEventList->findPersistentEvent("y"), 0);
}

TEST_F(EventTest, CreateAndDeleteActorSwitchTheActorAndIgnoreUnboundVariables) {
    gEventList->runCommands("deleteActor(guard)");
    EXPECT_EQ(guard.createStatus, CREATE_DORMANT);
    // A dormant actor can still be found by name, in any letter case, which is what makes it
    // possible to create it again.
    gEventList->runCommands("createActor(GUARD)");
    EXPECT_EQ(guard.createStatus, CREATE_LIVE);
    gEventList->setActorVariable("@who", &guard);
    gSet->actorCount = 0;  // the bound actor is not active: the variable is unbound
    EXPECT_EQ(gEventList->runCommand("deleteActor(@who)"), 1);
    EXPECT_EQ(guard.createStatus, CREATE_LIVE);
}

TEST_F(EventTest, OverlongCommandsAreRefused) {
    // This makes 608 characters, over the limit of 511, so the command is refused as a whole. In
    // check-only mode the list reports the failure too.
    const std::string longName = "flagOn(" + std::string(600, 'x') + ")";
    EXPECT_EQ(gEventList->runCommand(longName.c_str()), 0);
    EXPECT_STREQ(gEventErrorText, "Command too long (max 511 characters)");
    gEventCheckOnly = 1;
    EXPECT_EQ(gEventList->runCommandList(longName.c_str()), 0);
    gEventCheckOnly = 0;
    // At 411 characters this passes the length check and fails later as an unknown function. The
    // error text repeats the command, and it is this text that has to be cut to its buffer.
    gEventList->runCommand(("setTimerX(" + std::string(400, 'z') + ")").c_str());
    EXPECT_EQ(std::strlen(gEventErrorText), static_cast<size_t>(kEventErrorTextSize - 1)) << "cut to the buffer";
}

TEST_F(EventTest, ActorLookUpsResolveVariablesThePlayerAndClasses) {
    // The lookup has two kinds of failure. Null is an error with a text, while kUnboundActor means
    // that a variable or the player has no usable actor, which commands pass over quietly. Callers
    // must test for both before using the pointer.
    EXPECT_EQ(lookUpCommandActor("", 0, nullptr), nullptr);
    EXPECT_STREQ(gEventErrorText, "Must specify actor name");
    EXPECT_EQ(lookUpCommandActor("$", 0, nullptr), &heroine);
    EXPECT_EQ(lookUpCommandActor("@nobody", 0, nullptr), kUnboundActor);
    EXPECT_EQ(lookUpCommandActor("door1", CCharacter::actorType.hash, nullptr), nullptr);
    EXPECT_STREQ(gEventErrorText, "Actor \"door1\" is of type TestDoor, this command requires an actor of type CCharacter.");
    // A type hash of 0 accepts any class, and the class expression then decides. With "|" between
    // the names, matching one of them is enough.
    EXPECT_EQ(lookUpCommandActor("door1", 0, "TestPlatform|TestDoor"), &door);
    gEventList->setActorVariable("@door", &door);
    EXPECT_EQ(lookUpCommandActor("@door", CCharacter::actorType.hash, nullptr), kUnboundActor)
        << "a variable of the wrong class is unbound, silently";
    gHeroes[0] = nullptr;
    EXPECT_EQ(lookUpCommandActor("$", 0, nullptr), kUnboundActor);
}

TEST_F(EventTest, NameTablesMatchWithoutLetterCase) {
    // Starts at a value that none of the lookups is expected to give, so a lookup that returned 1
    // without writing the code would be caught.
    int32_t code = -9;
    EXPECT_EQ(parseDeathType("fallapart", &code), 1);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(parseDeathType("GAS", &code), 1);
    EXPECT_EQ(code, 105);
    EXPECT_EQ(parseDamageType("fire", &code), 1);
    EXPECT_EQ(code, 102);
    EXPECT_EQ(parseObjectiveState("done", &code), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(parseObjectiveImage("battery", &code), 1);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(parseDeathType("melted", &code), 0);
    EXPECT_EQ(findViewByName("INSET0"), 1);
    EXPECT_EQ(findViewByName("inset1"), -1);
    EXPECT_STREQ(gEventErrorText, "No such view 'inset1'");
}

// ---- conditions ----

struct SConditionCase {
    const char* text;
    // Three results come out of evaluateCondition(): 1, 0 and -1 for an error. testCondition()
    // gives just true or false, with a broken condition counted as false.
    int32_t value;  // -1: an error
    const char* error;
};

TEST_F(EventTest, ConditionsFollowTheGrammar) {
    gEventList->setPersistentEvent("a", true);
    gEventList->setCounter("x", 3);
    gEventList->setActorVariable("@dead", &guard);
    // The guard was added second, so it drops out of the active list and "@dead" loses its actor.
    // It stays in the mission, which is why exists(guard) still gives 1.
    gSet->actorCount = 1;  // only the door stays active: "@dead" is unbound
    // The first rows show that & and | have equal rank and run from left to right: with a set and
    // b and c not, "a | b & c" is (a | b) & c = 0, whereas a | (b & c) is 1. "!" binds to the next
    // term alone. Blanks matter as well: cmp needs them around its operator, and a function name
    // must touch its parenthesis.
    const SConditionCase cases[] = {
        {"a | b & c", 0, ""},
        {"a | (b & c)", 1, ""},
        {"!a&b", 0, ""},
        {"!(a&b)", 1, ""},
        {"a && !b || c", 1, ""},
        {".a", 1, ""},
        {"true & a", 1, ""},
        {"cmp(x>=3)", -1, "Error parsing cmp parameters."},
        {"cmp( x >= 3 )", 1, ""},
        {"cmp(3 < 4)", 1, ""},
        {"cmp(x == 4)", 0, ""},
        {"cmp(3 <> 4)", -1, "Invalid relational operator in cmp statement"},
        {"isDead (guard)", -1, "Syntax error"},
        {"a b", -1, "Syntax error"},
        {"(a", -1, "Matching ')' is missing"},
        {"a &", -1, "Unexpected end of string"},
        {"a & ?", -1, "Syntax error"},
        {"foo(x)", -1, "Invalid meta-function"},
        {"exists(nobody)", 0, ""},
        {"exists(guard)", 1, ""},
        {"isDead(nobody)", -1, "Actor \"nobody\" does not exist."},
        {"isDead(@dead, deadOrNonExist)", 1, ""},
        {"isDead(@dead)", 0, ""},
        {"isDead(guard, undead)", -1, "Invalid isDead type"},
        {"isDead(guard", -1, "Error parsing isDead parameters - missing closing paren."},
        {"isDead(door1)", -1, "Actor \"door1\" is of type TestDoor, this command requires an actor of type CCharacter."},
        {"isFacing(guard, door1, 181)", -1, "isFacing() angle must be in range 0..180."},
        {"isLightOn(lamp)", -1, "isLightOn - This code was whacked"},
        {"isNudityEnabled()", 1, ""},
        {"isVcrPlaying()", 0, ""},
        {"randBool(0)", 0, ""},
        {"randBool(x)", -1, "Error parsing randBool parameters."},
        {"testActorBool(guard, spectralFlag)", 0, ""},
        {"testActorBool(guard, bogus)", -1, "bogus is not a valid boolean actor variable name"},
        {"isCurrentSet(world/castle.bst)", 0, ""},
        {"isCurrentRoom(*)", 1, ""},
        {"isCurrentRoom(hall)", 0, ""},
        {"isInRoom(guard, *)", 0, ""},
        {"isInRange({1, 2}, guard, 3)", -1, "Error parsing vector location"},
        {"isInRange(guard, ghost, 3)", -1, "Actor \"ghost\" does not exist."},
        {"isFacing(guard)", -1, "Error parsing isFacing parameters."},
        {"hasWeapons(guard", -1, "Error parsing hasWeapons parameters - missing closing paren."},
    };
    for (const SConditionCase& c : cases) {
        // Cleared for each row, so that a text found after the call comes from that row and not
        // from a failure before it.
        gEventErrorText[0] = '\0';
        EXPECT_EQ(gEventList->evaluateCondition(c.text), c.value) << c.text;
        EXPECT_STREQ(gEventErrorText, c.error) << c.text;
    }
}

TEST_F(EventTest, BrokenConditionsAreFalseAndPrintedOnTheConsole) {
    // Gives the console its size first, since testing a broken condition prints the error there.
    gConsole->setup(80, 4, 1, 1);
    EXPECT_FALSE(gEventList->testCondition("isDead(nobody)"));
    EXPECT_FALSE(gEventList->testCondition(nullptr));
    EXPECT_FALSE(gEventList->testCondition("NONE"));
    EXPECT_TRUE(gEventList->testCondition("True"));
    EXPECT_STREQ(gEventList->checkConditionSyntax("exists(guard) & cmp(1 < 2)"), nullptr);
    EXPECT_STREQ(gEventList->checkConditionSyntax("a b"), "Syntax error");
    // An argument of 600 characters has to end in an ordinary parse error; the same goes for the
    // plain name of 70 characters below, against a limit of 63.
    const std::string overlong = "exists(" + std::string(600, 'n') + ")";
    EXPECT_STREQ(gEventList->checkConditionSyntax(overlong.c_str()), "Error parsing exists parameters.");
    const std::string longName(70, 'n');
    EXPECT_NE(gEventList->checkConditionSyntax(longName.c_str()), nullptr) << "names over 63 characters";
}

TEST_F(EventTest, ActorPredicatesAskTheirActors) {
    guard.position = {0.0f, 0.0f, 0.0f};
    door.position = {0.0f, 0.0f, 10.0f};  // straight ahead of the guard (+z)
    heroine.position = {10.0f, 0.0f, 0.0f};  // at 90 degrees to its right
    EXPECT_TRUE(gEventList->testCondition("isFacing(guard, door1)"));
    EXPECT_FALSE(gEventList->testCondition("isFacing(guard, kessa)"));
    EXPECT_TRUE(gEventList->testCondition("isFacing(guard, kessa,91)"));
    // The door is at z = 10 and the point at z = 9, so the distance equals the radius of 1 and
    // still counts as in range. Further down, 9.5 is too short for a distance of 10.
    EXPECT_TRUE(gEventList->testCondition("isInRange(door1, {0, 0, 9}, 1)"));
    EXPECT_FALSE(gEventList->testCondition("isInRange(guard, door1, 9.5)"));
    // An unbound variable makes the condition false however large the radius is; it is not
    // reported as an error.
    EXPECT_FALSE(gEventList->testCondition("isInRange(@nobody, door1, 1000)"));
    EXPECT_TRUE(gEventList->testCondition("isOfType(guard, CCharacter&!CHero)"));
    EXPECT_TRUE(gEventList->testCondition("isOfType($, CMainCharacter)"));

    guard.state = 1;
    EXPECT_TRUE(gEventList->testCondition("isDead(guard, dying)"));
    EXPECT_TRUE(gEventList->testCondition("isDead(guard, notAlive) & !isDead(guard)"));
    // state is still 1, but a dormant guard counts as non-existent: deadOrNonExist holds, while
    // existsAndNotAlive and dying do not. The guard stays dormant to the end of this test, and the
    // later predicates on it still work.
    guard.createStatus = CREATE_DORMANT;
    EXPECT_TRUE(gEventList->testCondition("isDead(guard, deadOrNonExist)"));
    EXPECT_FALSE(gEventList->testCondition("isDead(guard, existsAndNotAlive) | isDead(guard, dying)"));
    EXPECT_EQ(guard.createStatus, CREATE_DORMANT) << "restored after the test";
    guard.state = 2;
    EXPECT_TRUE(gEventList->testCondition("isDead(guard)"));

    guard.weapon = true;
    guard.speaking = true;
    guard.walkDone = false;
    guard.spectralFlag = 1;
    EXPECT_TRUE(gEventList->testCondition("hasWeapons(guard) & isTalking(guard) & testActorBool(guard, spectralFlag)"));
    EXPECT_FALSE(gEventList->testCondition("reachedDest(guard)"));
    // evaluateCondition() uses -1 for errors, so a member holding -1 must be turned into 1 before
    // it is returned.
    guard.invulnerableFlag = -1;
    EXPECT_EQ(gEventList->evaluateCondition("testActorBool(guard, invulnerableFlag)"), 1)
        << "a negative member is true, not an error";
    heroine.drawn = true;
    heroine.inSunlight = 1;
    EXPECT_TRUE(gEventList->testCondition("isWeaponDrawn(kessa) & isInSunlight(door1)"));
    glass.shattered = 1;
    EXPECT_TRUE(gEventList->testCondition("isBroken(window)"));
    // The comparison drops the folder and the extension and ignores letter case:
    // "world/castle.bst" matches "Castle". The rest of the name must agree in full, as "castle2"
    // shows.
    gMission.setCurrentSetName("Castle");
    EXPECT_TRUE(gEventList->testCondition("isCurrentSet(world/castle.bst)"));
    EXPECT_FALSE(gEventList->testCondition("isCurrentSet(castle2)"));
    // Put back by hand, because TearDown does not reset the mission's set name and the next test
    // would inherit it.
    gMission.setCurrentSetName("");

    enemy.victimInfo.victim = &guard;
    // isVictim looks through the set's enemies for one that is not hidden and has this actor as
    // its victim. That table is separate from the active list, so add() did not fill it.
    gSet->enemies[0] = &enemy;
    gSet->enemyCount = 1;
    EXPECT_TRUE(gEventList->testCondition("isVictim(guard)"));
    enemy.hidden = 1;
    EXPECT_FALSE(gEventList->testCondition("isVictim(guard)"));
}

TEST_F(EventTest, ConditionArgumentsAreFalseWhenBrokenAndFailOnlyTheCheck) {
    gEventList->setPersistentEvent("a", true);
    const SConditionCase cases[] = {
        {"", 0, ""}, {"none", 0, ""}, {"TRUE", 1, ""}, {"a & !b", 1, ""}, {"a b", 0, "Syntax error"},
    };
    for (const SConditionCase& c : cases) {
        // Starts at -1 in each row to prove that the value is written every time, also for "a b",
        // which reports a syntax error yet returns 1 with the value 0.
        int32_t value = -1;
        EXPECT_EQ(gEventList->evaluateConditionArgument(c.text, &value), 1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_STREQ(gEventErrorText, c.error) << c.text;
    }
    gEventCheckOnly = 1;
    int32_t value = -1;
    // In check-only mode the syntax error makes the call itself fail. An exists() on a missing
    // actor passes, because its absence is a valid answer and not an error.
    EXPECT_EQ(gEventList->evaluateConditionArgument("a b", &value), 0);
    EXPECT_STREQ(gEventErrorText, "Syntax error");
    EXPECT_EQ(gEventList->evaluateConditionArgument("exists(nobody)", &value), 1);
    EXPECT_EQ(gEventCheckOnly, 1);
}

// ---- rule lists ----

TEST_F(EventTest, RuleListsRunTheFirstRuleThatHolds) {
    CRuleList rules;
    rules.insert(0, "none", "flagOn(first)");
    rules.insert(1, "true", "flagOn(second)");
    // findFirstTrue() gives the index of the rule, here the second one. runFirstTrue() gives 1
    // when a rule ran and 0 when none held, so the two results must not be mixed up although both
    // are 1 here.
    EXPECT_EQ(rules.findFirstTrue(), 1);
    EXPECT_EQ(rules.runFirstTrue(), 1);
    EXPECT_EQ(gEventList->findPersistentEvent("first"), -1);
    EXPECT_GE(gEventList->findPersistentEvent("second"), 0);

    CRuleList broken;
    broken.insert(0, "a b", "flagOn(bad)");
    broken.insert(1, "TRUE & !never", "flagOn(good)");
    // Inserted at index 0, so the earlier rules move up: the order is now the empty condition, "a
    // b" and "TRUE & !never". The first two do not hold, which leaves index 2.
    broken.insert(0, "", "flagOn(empty)");
    EXPECT_EQ(broken.findFirstTrue(), 2) << "a syntax error skips the rule";
    broken.remove(2);
    EXPECT_EQ(broken.runFirstTrue(), 0);
    EXPECT_STREQ(broken.rules[1].condition, "a b");

    const std::string longText(150, 'c');
    broken.insert(2, longText.c_str(), longText.c_str());
    EXPECT_EQ(std::strlen(broken.rules[2].condition), 99u);

    const DeathTestFolder folder;
    // Three rules are in the list. Inserting is allowed from 0 up to 3, which appends, while
    // removing needs an existing rule and so ends at 2.
    EXPECT_EXIT(broken.insert(4, "a", "b"), ExitedWithCode(1), HasSubstr("CRuleList::insert - invalid index"));
    EXPECT_EXIT(broken.remove(3), ExitedWithCode(1), HasSubstr("CRuleList::remove - invalid index"));
    // The child starts with three rules, so these inserts ask for a fourth, fifth and sixth place;
    // the list has to be full by the last one.
    EXPECT_EXIT(
        {
            broken.insert(3, "a", "b");
            broken.insert(0, "a", "b");
            broken.insert(0, "a", "b");
        },
        ExitedWithCode(1), HasSubstr("CRuleList::insert - list full"));
}

// ---- debug display ----

class RecordingOSFont : public COSFont {
public:
    // One entry per call in the form "text@x,y", so that content, position and order are checked
    // together. The colours are kept in a parallel list.
    std::vector<std::string> drawn;
    std::vector<uint32_t> colours;
    int32_t drawText(const char* text, const int32_t x, const int32_t y, const uint32_t colour, int32_t) override {
        drawn.push_back(std::string(text) + "@" + std::to_string(x) + "," + std::to_string(y));
        colours.push_back(colour);
        return 0;
    }
    int32_t getTextWidth(const char*) override { return 0; }
    int32_t getTextHeight(const char*) override { return 10; }
};

TEST_F(EventTest, DrawDebugWritesOneLinePerEntryFromTheViewportCorner) {
    CBitFont font;
    RecordingOSFont* const recorder = new RecordingOSFont();  // owned by the font
    // The line height sets the spacing of the output: starting at the viewport corner (20, 30),
    // the seven lines land at y = 30, 40 and so on up to 90.
    font.lineHeight = 10;
    font.osFont = recorder;
    font.osFontMode = 1;
    // Points at a local font, so it has to be set back to null before this function ends.
    gDebugFont = &font;
    restoreLayerDefaults();
    CMini3D::setViewport(20.0f, 30.0f, 300.0f, 200.0f);
    gEventList->setGameFlag("won", true);
    gEventList->setPersistentEvent("open", true);
    gEventList->setTimerEvent("alarm", 2.5f);
    gEventList->raiseEvent("now");
    // One update turns "now" into a current event and takes 0.5 off the alarm, which is why the
    // display shows 2.00 and not 2.50.
    gEventList->update();
    gEventList->setCounter("kills", 3);
    gEventList->setActorVariable("@who", &guard);
    sound.sounds[7] = {"rain.wav", 1.25f, 1.0f, true};
    gEventList->setSfxHandle("rain", 7);
    // Real-time timers are not part of the display, so the expected lines contain nothing for this
    // one.
    gEventList->setRealTimerEvent("hidden", 5.0f);
    // An unusual colour, so that a missing restore would show: 10, 20 and 30 pack to 0x0A141E.
    // drawDebug() itself draws in white.
    CBitFont::setTrueColorRGB(10, 20, 30);
    gEventList->drawDebug();
    gDebugFont = nullptr;
    EXPECT_EQ(CBitFont::trueRed * 65536 + CBitFont::trueGreen * 256 + CBitFont::trueBlue, 0x0A141E)
        << "the callers' text colour is put back";
    // Sets white through the font's own functions, so the expected value is packed the same way as
    // the recorded ones. It has to come after the check above, because it overwrites the colour
    // being checked.
    CBitFont::setTrueColor(0xFFFFFF);
    for (const uint32_t colour : recorder->colours) {
        EXPECT_EQ(colour, CBitFont::getTrueColorPacked()) << "white";
    }
    // The order is part of the check: game flags, persistent events, timers, current events,
    // counters, actor variables, sound handles. The sound position of 1.25 prints as 1.2, because
    // it is an exact tie and rounds to the even digit.
    EXPECT_THAT(recorder->drawn, ElementsAre("Game Flag: WON@20,30", "Persistent: OPEN@20,40", "Timer:  2.00 alarm@20,50",
                                   "NOW@20,60", "kills=3@20,70", "@who=guard@20,80", "rain=rain.wav 1.2@20,90"));
    restoreLayerDefaults();
}

}  // namespace
