// Triggers: their block, shapes, what they contain, pressure plates, conditions and commands.
#include "core/characters/hero.h"
#include "core/characters/heroine/mainchar.h"
#include "core/props/healthItem.h"
#include "core/props/lever.h"
#include "core/props/platform.h"
#include "core/props/rail.h"
#include "core/props/trigger.h"
#include "core/world/collision.h"
#include "support/fatal.h"
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestSounds.h"
#include "tools/mission/sensorwriter.h"
#include "tools/models/modelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <strings.h>

namespace {

// A walker the class filters take for a hero.
class HeroWalker : public TestWalker {
public:
    // Only the reported type changes; the object underneath is still a TestWalker, so nothing may
    // use it as a real CHero.
    const SActorType* getActorType() const override { return &CHero::actorType; }
};

// A walker whose death state the test sets.
class DyingWalker : public TestWalker {
public:
    // Zero means alive here. The tests use 1 for a dying actor and 2 for a dead one, and both must
    // keep it from setting off a trigger.
    int32_t dying = 0;
    int32_t deathState() override { return dying; }
};

// An actor whose box centre is its position.
class Marker : public CBraskActor {
public:
    // The box is symmetric about the origin, so centre and position coincide and a containment
    // test measures exactly the point given. A walker's box centre lies above its feet, which
    // would shift the limits being checked.
    Marker() { setBoundingBox({-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f}); }
    // This reports the base actor type, so a filter for CCharacter turns a Marker away even when
    // its name matches.
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

// Builds triggers by writing a property block, loading it and running setup(), then drives them by
// hand through process(), takeDamage() or a direct query. The on and off commands raise counters
// in gEventList, which is how the tests see what ran. Actors a trigger looks up by name or pattern
// must be in gMission before trigger() is called, because setup() does the lookup.
class TriggerTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        // The debug drawing's texture.
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFF);
        // Counters live in the global event list, so without this the counts of an earlier test
        // would be carried over.
        gEventList->clearMissionState();
        gMission.editMode = 0;
        gGame->showTriggers = 0;
    }
    void TearDown() override {
        // The motion sensor test puts raw pointers into gSet->actors while the fixture's list owns
        // the actors. The set has to forget them before those actors are destroyed.
        gSet->actorCount = 0;
        gMission.editMode = 0;
        gGame->showTriggers = 0;
        PropFixture::TearDown();
    }

    // A trigger of the properties at the point, set up.
    CTrigger& trigger(const missionwriter::STriggerProps& props, const CVector& at = {32.0f, 0.0f, 10.0f},
                      const float heading = 0.0f) {
        // The properties take the same route as mission data: they are written as a block of the
        // current version and read back by the loader. A default a test leaves alone therefore
        // comes from STriggerProps, for example the height of 9.
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::triggerProps(lines, CTrigger::kVersion, props);
        CTrigger& t = loadProp<CTrigger>("CTrigger", lines);
        // setup() derives the box, the collision and processing flags and the match list from the
        // loaded values, so a trigger is not usable in these tests before it has run.
        t.setup();
        return t;
    }
    // Commands that count the frames spent on and off.
    static missionwriter::STriggerProps counting(const int32_t type, const int32_t kind) {
        // Each process() call of a trigger that is on runs onName once, and each call of one that
        // is off runs offName once. The two counters therefore add up to the number of frames
        // processed.
        missionwriter::STriggerProps props;
        props.triggerType = type;
        props.whoTriggers = kind;
        props.onName = "incCounter(onCount)";
        props.offName = "incCounter(offCount)";
        return props;
    }
    HeroWalker& hero(const CVector& at) {
        HeroWalker& h = prey<HeroWalker>(at);
        h.onGround = 1;
        // The hero filter and the check for a hero nearby read this global table. Each call
        // replaces slot 0 and keeps the count at one, so the newest walker is the only hero.
        gHeroes[0] = &h;
        gNumHeroes = 1;
        return h;
    }
    template <class T>
    T& inMission(T& actor, const char* name) {
        // The name has to be in place before a trigger's setup() searches the mission for it.
        // snprintf cuts a name that is too long instead of running past the array.
        std::snprintf(actor.name, sizeof(actor.name), "%s", name);
        gMission.addActor(&actor);
        return actor;
    }
    static int32_t counter(const char* name) { return gEventList->getCounter(name); }
};

// A round trip: the block is loaded, saved again and compared with the text it came from. The
// fields are given varied values so that a key that is dropped or swapped with its neighbour shows
// up as a difference.
TEST_F(TriggerTest, CurrentBlockSavesBackUnchanged) {
    missionwriter::CBlock lines = propBaseLines(3.0f, 1.0f, -2.0f, 0.5f);
    missionwriter::STriggerProps props;
    props.triggerState = 1;
    props.triggerSize[0] = 8.0f;
    props.triggerType = 2;
    props.onName = "doorOpen; incCounter(x)";
    props.offName = "none";
    props.whoTriggers = 9;
    props.actorTriggerName = "guard*";
    props.actorTriggerTypes = "CCharacter";
    props.lightMin = 0.5f;
    props.laserType = 3;
    props.hitPoints = 40.0f;
    props.pressurePlate = 1;
    props.testRadius = 25.0f;
    props.autoAimAtMe = 0;
    props.shape = 1;
    props.damageActorWildcard = "kessa*";
    props.kickMe = 2;
    props.ignoreDamageThreshold = 7.5f;
    missionwriter::triggerProps(lines, CTrigger::kVersion, props);
    CTrigger& t = loadProp<CTrigger>("CTrigger", lines);
    // Comparing the whole block checks the order and the format of the keys as well as their
    // values.
    EXPECT_EQ(savedBlock(t), missionwriter::actorBlock("CTrigger", "Prop", lines));
    // The version is pinned because it decides which keys the loader expects. A change to the
    // block's layout needs a new version and a new row of expectations for the old one.
    EXPECT_EQ(t.getActorType()->currentVersion, 15);
    EXPECT_EQ(t.updateOrder(), 150);
}

// Writes the same properties in the layouts of older versions and checks which of them survive.
// Version 1 ends with the fallbacks: kind 0, 100 hit points, a light minimum of 0.25 and no
// pressure plate. Version 6 takes hit points for kind 7 but leaves 100 for kind 0. Version 7
// derives a test radius of 25 from the size for kind 0 and leaves 99999.9 for kind 7. Version 8
// reads the stored radius of 12.
TEST_F(TriggerTest, OldBlocksReadTheirVersionsKeys) {
    missionwriter::STriggerProps props;
    props.triggerSize[0] = 6.0f;
    props.triggerSize[1] = 10.0f;
    props.triggerSize[2] = 8.0f;
    props.whoTriggers = 7;
    props.actorTriggerName = "nobody";
    props.hitPoints = 30.0f;
    props.lightMin = 0.1f;
    props.pressurePlate = 1;
    props.testRadius = 12.0f;
    // Diagonal of 6 x 10.2 x 8 is 14.1: the radius is 25.
    const struct {
        int32_t version;
        // This is the kind written into the block; whoTriggers below is the kind expected after
        // loading. They differ in the first row, where 7 is written and 0 comes out.
        int32_t kind;
        int32_t whoTriggers;
        float hitPoints;
        float lightMin;
        int32_t pressurePlate;
        float testRadius;
    } rows[] = {
        {1, 7, 0, 100.0f, 0.25f, 0, 99999.9f},  {6, 7, 7, 30.0f, 0.1f, 1, 99999.9f},
        {6, 0, 0, 100.0f, 0.1f, 1, 99999.9f},   {7, 0, 0, 30.0f, 0.1f, 1, 25.0f},
        {7, 7, 7, 30.0f, 0.1f, 1, 99999.9f},    {8, 0, 0, 30.0f, 0.1f, 1, 12.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("version " + std::to_string(row.version) + " kind " + std::to_string(row.kind));
        props.whoTriggers = row.kind;
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 0.0f);
        missionwriter::triggerProps(lines, row.version, props);
        // The version is given to the loader as well as to the writer, since both must agree on
        // which keys the block holds.
        CTrigger& t = loadProp<CTrigger>("CTrigger", lines, row.version);
        EXPECT_EQ(t.whoTriggers, row.whoTriggers);
        EXPECT_EQ(t.hitPoints, row.hitPoints);
        EXPECT_EQ(t.lightMin, row.lightMin);
        EXPECT_EQ(t.pressurePlate, row.pressurePlate);
        EXPECT_FLOAT_EQ(t.testRadius, row.testRadius);
        EXPECT_EQ(t.shape, 0);
        EXPECT_EQ(t.kickMe, 0);
    }
}

// processOff is expected only where both commands end up empty, as in the rows with two empty
// texts or with "none" and "None": such a trigger has nothing to run. noCollision depends on the
// kind alone: 0 and 6 are exempt from collision, while 4, 5, 7 and 10 are not.
TEST_F(TriggerTest, SetupEmptiesNoneAndChoosesExemptions) {
    const struct {
        int32_t kind;
        const char* on;
        const char* off;
        int32_t noCollision;
        int32_t processOff;
    } rows[] = {
        {0, "go", "", 1, 0},     {4, "", "stop", 0, 0},   {5, "none", "None", 0, 1},
        {7, "go", "none", 0, 0}, {10, "", "", 0, 1},      {6, "x", "y", 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        missionwriter::STriggerProps props;
        props.whoTriggers = row.kind;
        props.onName = row.on;
        props.offName = row.off;
        props.triggerSize[0] = 4.0f;
        props.triggerSize[1] = 3.0f;
        props.triggerSize[2] = 2.0f;
        CTrigger& t = trigger(props);
        EXPECT_EQ(t.noCollision, row.noCollision);
        EXPECT_EQ(t.processOff, row.processOff);
        EXPECT_EQ(t.renderMain, 0);
        EXPECT_EQ(t.renderSecond, 0);
        // The on text is compared exactly and the off text without regard to case, which is why
        // one row spells the off command "None".
        EXPECT_TRUE(std::strcmp(t.onName, "none") != 0 && strcasecmp(t.offName, "none") != 0);
        // Width and depth are centred on the origin while the height starts at the ground, with a
        // margin of 0.1 above and below. A size of 4 x 3 x 2 thus gives x from -2 to 2, y from
        // -0.1 to 3.1 and z from -1 to 1.
        EXPECT_TRUE(vectorNear(t.box.min, CVector{-2.0f, -0.1f, -1.0f}));
        EXPECT_TRUE(vectorNear(t.box.max, CVector{2.0f, 3.1f, 1.0f}));
    }
    // The mode is raised before the trigger is built because setup() is what reads it here.
    gMission.editMode = 1;
    EXPECT_EQ(trigger(missionwriter::STriggerProps{}).renderSecond, 1) << "drawn in the level editor";
}

TEST_F(TriggerTest, ContainsActorByShape) {
    // Box and cylinder of 4 x 9 x 4 at (32, 0, 10), the second turned a quarter.
    const float quarter = 1.5707963f;
    const struct {
        // Shape 0 is the box and shape 1 the upright cylinder, whose radius is half the width, 2
        // in this table.
        int32_t shape;
        float heading;
        CVector point;
        bool inside;
    } rows[] = {
        {0, 0.0f, {32.0f, 4.0f, 10.0f}, true},    {0, 0.0f, {34.0f, 9.1f, 12.0f}, true},
        {0, 0.0f, {32.0f, -0.1f, 10.0f}, true},   {0, 0.0f, {32.0f, -0.2f, 10.0f}, false},
        {0, 0.0f, {34.01f, 4.0f, 10.0f}, false},  {0, 0.0f, {32.0f, 9.2f, 10.0f}, false},
        {1, 0.0f, {34.0f, 4.0f, 10.0f}, true},    {1, 0.0f, {34.01f, 4.0f, 10.0f}, false},
        {1, 0.0f, {33.5f, 4.0f, 11.5f}, false},   {1, 0.0f, {33.4f, 4.0f, 11.4f}, true},
        {1, 0.0f, {32.0f, 9.2f, 10.0f}, false},
    };
    // The rows sit on both sides of each limit. The box includes its edge, so x 34 is inside and
    // 34.01 is not. For the cylinder, an offset of 1.5 in both x and z lies 2.12 from the axis and
    // is outside, while 1.4 in both lies 1.98 away and is inside. Heights up to 9.1 count because
    // of the margin of 0.1 over the default height of 9.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.shape) + " at " + std::to_string(row.point.x) + "," +
                     std::to_string(row.point.y) + "," + std::to_string(row.point.z));
        missionwriter::STriggerProps props;
        props.shape = row.shape;
        props.triggerSize[0] = 4.0f;
        props.triggerSize[2] = 4.0f;
        CTrigger& t = trigger(props, {32.0f, 0.0f, 10.0f}, row.heading);
        Marker point;
        point.setPositionAndOrientation(row.point, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(t.containsActor(&point), row.inside);
    }
    // A long box turned a quarter lies along x.
    missionwriter::STriggerProps longBox;
    longBox.triggerSize[0] = 2.0f;
    longBox.triggerSize[2] = 20.0f;
    // The box is 2 wide and 20 long. After the quarter turn it covers x from 22 to 42 but z only
    // from 9 to 11, so a point 9 units away along x is inside and one 9 units away along z is not.
    // Ignoring the heading would give the opposite answers.
    CTrigger& turned = trigger(longBox, {32.0f, 0.0f, 10.0f}, quarter);
    Marker alongX;
    alongX.setPositionAndOrientation({41.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    Marker alongZ;
    alongZ.setPositionAndOrientation({32.0f, 1.0f, 19.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(turned.containsActor(&alongX));
    EXPECT_FALSE(turned.containsActor(&alongZ));
}

TEST_F(TriggerTest, ContainsActorRefusesOtherSetsDormantActorsAndFarPoints) {
    missionwriter::STriggerProps props;
    // The box reaches 20 units from its centre, so the far marker, 6 units away, is well inside
    // it. Only testRadius can turn it away.
    props.triggerSize[0] = 40.0f;
    props.triggerSize[2] = 40.0f;
    props.testRadius = 5.0f;
    CTrigger& t = trigger(props);
    Marker near;
    near.setPositionAndOrientation({33.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    Marker far;
    far.setPositionAndOrientation({32.0f, 1.0f, 16.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(t.containsActor(&near));
    EXPECT_FALSE(t.containsActor(&far)) << "beyond testRadius";
    // A null actor is an ordinary question with the answer no, so callers need not check first.
    EXPECT_FALSE(t.containsActor(nullptr));
    near.setIndex = 1;
    EXPECT_FALSE(t.containsActor(&near)) << "another set";
    // Each condition is put back before the next one is spoiled, so every refusal has a single
    // cause.
    near.setIndex = 0;
    near.createStatus = CREATE_DORMANT;
    EXPECT_FALSE(t.containsActor(&near)) << "not live";
}

// The plate is 1 high, so its box ends at 1.1. The walker's feet at 0.5 are inside and its box
// centre is above the top, so the same walker separates the feet test of a plate from the centre
// test of a plain trigger.
TEST_F(TriggerTest, PressurePlateTestsTheFeetOfCharactersOnTheGround) {
    missionwriter::STriggerProps props;
    props.pressurePlate = 1;
    props.triggerSize[1] = 1.0f;
    CTrigger& plate = trigger(props);
    TestWalker& walker = prey<TestWalker>({32.0f, 0.5f, 10.0f});
    walker.onGround = 1;
    EXPECT_TRUE(plate.containsActor(&walker)) << "feet inside, centre above";
    // With the feet still inside the box, being on the ground is the only condition that has
    // changed.
    walker.onGround = 0;
    EXPECT_FALSE(plate.containsActor(&walker)) << "in mid-jump";
    props.pressurePlate = 0;
    CTrigger& plain = trigger(props);
    walker.onGround = 1;
    EXPECT_FALSE(plain.containsActor(&walker)) << "the centre is above the plate";
}

TEST_F(TriggerTest, OverLongTextsAreRefusedAndTheLongestThatFitLoad) {
    const struct {
        const char* description;
        // Fills one text to its longest permitted length plus extra: 0 gives the longest text that
        // fits, 1 gives one character too many.
        void (*spoil)(missionwriter::STriggerProps&, int32_t extra);
    } rows[] = {
        {"onName", [](missionwriter::STriggerProps& p, const int32_t extra) {
             // One byte of the buffer is kept for the terminating zero, so size minus one
             // characters is the longest text that fits.
             p.onName = std::string(kTriggerCommandSize - 1 + extra, 'n');
         }},
        {"actorTriggerName", [](missionwriter::STriggerProps& p, const int32_t extra) {
             p.actorTriggerName = std::string(kTriggerNameSize - 1 + extra, 'a');
         }},
        {"damageActorWildcard", [](missionwriter::STriggerProps& p, const int32_t extra) {
             p.damageActorWildcard = std::string(kTriggerCommandSize - 1 + extra, '*');
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        missionwriter::STriggerProps fits = counting(0, kTriggerByDamage);
        row.spoil(fits, 0);
        CTrigger& t = trigger(fits);
        // The other command and the kind must come through intact, which shows that a text filling
        // its buffer neither spills into its neighbours nor upsets the keys read after it.
        EXPECT_STREQ(t.offName, "incCounter(offCount)");
        EXPECT_EQ(t.whoTriggers, kTriggerByDamage);
        missionwriter::STriggerProps tooLong = counting(0, kTriggerByDamage);
        row.spoil(tooLong, 1);
        // The exit happens in a child process, so the test itself goes on with the next row.
        // HasSubstr compares the text literally, which avoids treating the message as a pattern.
        EXPECT_EXIT(trigger(tooLong), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CTrigger\nProperty description: ") + row.description +
                                         "\nProperty type: String"));
    }
}

TEST_F(TriggerTest, InvalidShapeIsFatal) {
    missionwriter::STriggerProps props;
    // Loading and setup() accept the bad value; it is first rejected when containsActor() has to
    // choose a shape.
    props.shape = 2;
    CTrigger& t = trigger(props);
    // The message quotes the trigger's name, so the name is set to a known text first.
    std::snprintf(t.name, sizeof(t.name), "%s", "odd");
    Marker point;
    point.setPositionAndOrientation({32.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EXIT(t.containsActor(&point), ::testing::ExitedWithCode(1),
                "CTrigger::containsActor - invalid trigger shape 2 for odd");
}

// Walks a hero out, in, in, out, out, in and compares the state after each frame. Type 0 is on
// while the hero is inside, type 1 stays on after the first entry, type 2 is on only in a frame of
// entering, type 3 only in a frame of leaving, and type 4 stays off.
TEST_F(TriggerTest, TriggerTypesOverFrames) {
    // The hero's presence frame by frame, and the on state each type gives.
    const bool inside[] = {false, true, true, false, false, true};
    const struct {
        int32_t type;
        const char* states;
    } rows[] = {
        {0, "011001"},
        {1, "011111"},
        {2, "010001"},
        {3, "000100"},
        {4, "000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // The counters are compared per row, so they must start again from zero along with the new
        // trigger.
        gEventList->clearMissionState();
        CTrigger& t = trigger(counting(row.type, kTriggerByHero));
        HeroWalker& h = hero({0.0f, 0.0f, 0.0f});
        std::string states;
        int32_t on = 0;
        for (const bool in : inside) {
            // The outside position is 30 units from the trigger along z, well beyond its box.
            h.setPositionAndOrientation(in ? CVector{32.0f, 0.0f, 10.0f} : CVector{32.0f, 0.0f, 40.0f},
                                        {0.0f, 0.0f, 0.0f});
            t.process(1.0f / 30.0f);
            states += t.triggerState != 0 ? '1' : '0';
            on += t.triggerState;
            // A trigger that is on need not have an actor to name. Type 1 is still on in the
            // fourth frame and type 3 fires there because the hero has left, and both must answer
            // null.
            EXPECT_EQ(t.getTriggerActor(), t.triggerState != 0 && in ? &h : nullptr);
        }
        EXPECT_EQ(states, row.states);
        EXPECT_EQ(counter("onCount"), on) << "onName every frame on";
        // Exactly one of the two commands runs in each of the six frames, so the off count is
        // whatever the on count leaves.
        EXPECT_EQ(counter("offCount"), 6 - on) << "offName every frame off";
    }
}

// The crate stands inside the trigger throughout; what changes is the hero's distance. At z 50 he
// is 40 units from the trigger and outside the radius of 30, and at z 30 he is 20 units away and
// the crate counts.
TEST_F(TriggerTest, NamedActorCountsOnlyWithAHeroNear) {
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByActor);
    props.actorTriggerName = "crate";
    props.testRadius = 30.0f;
    // The crate joins the mission before the trigger is built, so that setup() can find it by
    // name.
    TestWalker& crate = inMission(prey<TestWalker>({32.0f, 0.0f, 10.0f}), "crate");
    CTrigger& t = trigger(props);
    HeroWalker& h = hero({32.0f, 0.0f, 50.0f});
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0) << "no hero within 30";
    h.setPositionAndOrientation({32.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 0.0f});
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 1);
    EXPECT_EQ(t.getTriggerActor(), &crate);
    EXPECT_FLOAT_EQ(t.activeRadius, 30.0f);
}

TEST_F(TriggerTest, MissingNamedActorWarnsAtSetupAndNeverFires) {
    const std::string log = "debug.log";
    setDebugLogFile(log.c_str());
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByActor);
    props.actorTriggerName = "ghost";
    CTrigger& t = trigger(props);
    std::snprintf(t.name, sizeof(t.name), "%s", "door1");
    // The first setup() ran inside trigger() under the name the fixture gave. Running it again
    // after the renaming puts "door1" into the warning.
    t.setup();
    setDebugLogFile(nullptr);
    // A hero stands in the trigger itself, so a missing hero cannot be the reason it stays off.
    hero({32.0f, 0.0f, 10.0f});
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("**WARNING** Trigger 'door1' is looking for actor 'ghost', but he is nowhere to be found."),
              std::string::npos)
        << text.str();
}

// Follows a match list from setup() through movement, dying and destruction. The pattern ignores
// case, so "GUARD*" takes both Guard1 and guard2. The cook fails on the name and guard3 on the
// class. The list is made once at setup(), while position and death state are checked again in
// every frame.
TEST_F(TriggerTest, MatchListTakesClassAndNameAndSkipsTheDyingAndTheDestroyed) {
    DyingWalker& guard1 = inMission(prey<DyingWalker>({32.0f, 0.0f, 40.0f}), "Guard1");
    DyingWalker& guard2 = inMission(prey<DyingWalker>({32.0f, 0.0f, 40.0f}), "guard2");
    inMission(prey<DyingWalker>({32.0f, 0.0f, 10.0f}), "cook");
    Marker& sign = inMission(*new Marker, "guard3");
    // The marker is created directly with new, so it is handed to the fixture's list, which then
    // owns and frees it.
    actors.emplace_back(&sign);
    sign.setPositionAndOrientation({32.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByMatch);
    props.actorTriggerName = "GUARD*";
    props.actorTriggerTypes = "CCharacter";
    CTrigger& t = trigger(props);
    ASSERT_EQ(t.matchCount, 2) << "the cook's name and the sign's class do not match";
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0);
    guard2.setPositionAndOrientation({32.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    guard2.dying = 1;
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0) << "a dying character";
    guard2.dying = 0;
    t.process(0.1f);
    EXPECT_EQ(t.getTriggerActor(), &guard2);
    guard1.setPositionAndOrientation({32.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    t.process(0.1f);
    // Both guards are now inside, and the earlier entry of the list wins over the one that was
    // holding the trigger on.
    EXPECT_EQ(t.getTriggerActor(), &guard1) << "the first of the list inside";
    // Destroyed actors drop out of the list and out of the answer.
    for (auto& owned : actors) {
        // Resetting the owner destroys guard1 while the trigger still has it both in its list and
        // as its current actor. The emptied slot stays in the vector, so the loop's iterators
        // remain valid.
        if (owned.get() == &guard1) {
            owned.reset();
        }
    }
    // This is asked before the next process(), so the reference has to notice the destruction by
    // itself and not wait for the list to be walked again.
    EXPECT_EQ(t.getTriggerActor(), nullptr);
    t.process(0.1f);
    EXPECT_EQ(t.getTriggerActor(), &guard2);
}

TEST_F(TriggerTest, MatchListMatchingNothingIsEmpty) {
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByMatch);
    props.actorTriggerName = std::string(60, '*') + "x";
    CTrigger& t = trigger(props);
    EXPECT_EQ(t.matchCount, 0);
    // With no match there is no list at all, only a null pointer and a count of zero. process()
    // must cope with that and still run the off command, which the counter below confirms.
    EXPECT_EQ(t.matchActorList, nullptr);
    t.process(0.1f);
    EXPECT_EQ(counter("offCount"), 1);
}

// A motion sensor looks through the actors of the set and not through the mission's list, so the
// test fills gSet by hand.
TEST_F(TriggerTest, MotionSensorSeesAvailableActorsOfTheSet) {
    const std::string log = "debug.log";
    setDebugLogFile(log.c_str());
    CTrigger& t = trigger(counting(kTriggerFollow, kTriggerByMotion));
    setDebugLogFile(nullptr);
    DyingWalker& dead = prey<DyingWalker>({32.0f, 0.0f, 10.0f});
    dead.dying = 2;
    TestWalker& walker = prey<TestWalker>({32.0f, 0.0f, 40.0f});
    // The trigger is an actor of its own set and lies in the middle of its own box. The first
    // frame expects it to stay off, so it must not set itself off.
    gSet->actors[0] = &t;
    gSet->actors[1] = &dead;
    gSet->actors[2] = &walker;
    gSet->actorCount = 3;
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0) << "the dead are not available";
    walker.setPositionAndOrientation({32.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    t.process(0.1f);
    EXPECT_EQ(t.getTriggerActor(), &walker);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("**WARNING** Trigger 'Prop' is a motion sensor."), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("YOU ARE FLUSHING THE FRAME RATE DOWN THE TOILET."), std::string::npos);
}

// Runs two light triggers for three frames each, six calls in all, and expects no on command and
// no repeated complaint, even from the second trigger.
TEST_F(TriggerTest, LightTriggerNeverFiresAndComplainsOncePerRun) {
    const std::string log = "debug.log";
    CTrigger& first = trigger(counting(kTriggerFollow, kTriggerByLight));
    CTrigger& second = trigger(counting(kTriggerFollow, kTriggerByLight));
    setDebugLogFile(log.c_str());
    for (int32_t frame = 0; frame < 3; ++frame) {
        first.process(0.1f);
        second.process(0.1f);
    }
    setDebugLogFile(nullptr);
    EXPECT_EQ(counter("onCount"), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t at = all.find("Light triggers broken!");
    // The search goes on just past the first hit to look for a second. Finding none at all also
    // passes, since the single complaint may already have been made earlier in the same process.
    EXPECT_EQ(all.find("Light triggers broken!", at == std::string::npos ? 0 : at + 1), std::string::npos)
        << "at most once";
}

// Hit points carry over between frames: the first hit of 60 leaves 40, the second empties the
// trigger so that it fires, and the frame after that finds it off and refilled to 100.
TEST_F(TriggerTest, DamageTriggerFiresOnceAndRefills) {
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByDamage);
    props.ignoreDamageThreshold = 10.0f;
    CTrigger& t = trigger(props);
    SDamageInfo small;
    small.serial = newDamageSerial();
    small.amount = 5.0f;
    t.takeDamage(small);
    EXPECT_EQ(t.hitPoints, 100.0f) << "below the threshold";
    TestWalker& source = prey<TestWalker>({0.0f, 0.0f, 0.0f});
    const float hits[] = {60.0f, 60.0f};
    std::string states;
    for (const float amount : hits) {
        SDamageInfo hit;
        hit.serial = newDamageSerial();
        hit.amount = amount;
        hit.source = &source;
        t.takeDamage(hit);
        // The same hit is delivered twice on purpose. If a serial could count twice, the first
        // pair would take 120 points and the trigger would fire one frame too early.
        t.takeDamage(hit);
        t.process(0.1f);
        states += t.triggerState != 0 ? '1' : '0';
    }
    t.process(0.1f);
    states += t.triggerState != 0 ? '1' : '0';
    EXPECT_EQ(states, "010") << "the second serial ends it; the same serial counts once";
    EXPECT_EQ(t.hitPoints, 100.0f) << "full again after firing";
}

// One hit of 25 per row, so 75 means it counted and 100 that it was ignored. Kind 7 needs a source
// for type 100 but not for type 111, and a wildcard limits which source counts, regardless of
// case. With kickMe 2, type 100 is ignored and type 116 counts. Kind 6 also raises hitFlag when it
// takes the hit, and kind 0 takes no damage.
TEST_F(TriggerTest, DamageRulesByTypeSourceAndKick) {
    TestWalker& kessa = inMission(prey<TestWalker>({0.0f, 0.0f, 0.0f}), "kessa");
    TestWalker& guard = inMission(prey<TestWalker>({0.0f, 0.0f, 0.0f}), "guard");
    const struct {
        int32_t kind;
        const char* wildcard;
        int32_t kickMe;
        int32_t type;
        CBraskActor* source;
        float hitPoints;
        int32_t hitFlag;
    } rows[] = {
        {7, "", 0, 100, &guard, 75.0f, 0},        {7, "kes*", 0, 100, &guard, 100.0f, 0},
        {7, "KES*", 0, 100, &kessa, 75.0f, 0},    {7, "", 0, 100, nullptr, 100.0f, 0},
        {7, "", 0, 111, nullptr, 75.0f, 0},       {7, "", 2, 100, &kessa, 100.0f, 0},
        {7, "", 2, 116, &kessa, 75.0f, 0},        {6, "", 0, 111, nullptr, 75.0f, 1},
        {6, "", 0, 100, &kessa, 100.0f, 0},       {0, "", 0, 111, &kessa, 100.0f, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.wildcard + " kick " + std::to_string(row.kickMe) +
                     " type " + std::to_string(row.type));
        missionwriter::STriggerProps props;
        props.whoTriggers = row.kind;
        props.damageActorWildcard = row.wildcard;
        props.kickMe = row.kickMe;
        CTrigger& t = trigger(props);
        SDamageInfo hit;
        hit.serial = newDamageSerial();
        hit.damageType = row.type;
        hit.amount = 25.0f;
        hit.source = row.source;
        // The flag is set beforehand so that its clearing can be seen. takeDamage() clears it in
        // every row, including those where the hit is ignored.
        hit.struck = 1;
        t.takeDamage(hit);
        EXPECT_EQ(hit.struck, 0);
        EXPECT_EQ(t.hitPoints, row.hitPoints);
        EXPECT_EQ(t.hitFlag, row.hitFlag);
    }
    missionwriter::STriggerProps props;
    props.whoTriggers = kTriggerByDamage;
    CTrigger& t = trigger(props);
    SDamageInfo huge;
    huge.serial = newDamageSerial();
    huge.amount = 500.0f;
    huge.damageType = 111;
    t.takeDamage(huge);
    EXPECT_EQ(t.hitPoints, 0.0f) << "clamped at 0";
}

// A strike works through hitFlag, which takeDamage() raises and the next process() uses up. The
// damage of 1 leaves the hit points far from zero, so it is the flag and not exhaustion that fires
// the trigger.
TEST_F(TriggerTest, StruckTriggerFiresForOneFrame) {
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByStrike);
    CTrigger& t = trigger(props);
    SDamageInfo strike;
    strike.serial = newDamageSerial();
    strike.damageType = 111;
    strike.amount = 1.0f;
    t.takeDamage(strike);
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 1);
    t.process(0.1f);
    EXPECT_EQ(t.triggerState, 0) << "the hit flag is used up";
}

// The kind of trigger and the purpose of the query together decide whether the trigger is solid.
// Kind 4 stops damage and projectile queries, kind 6 damage but not projectiles, and kind 7
// projectiles, plus movement once kickMe is set. Setting kickMe does not make kind 10 solid to
// projectiles.
TEST_F(TriggerTest, HitTestByKindAndQuery) {
    const struct {
        int32_t kind;
        int32_t kickMe;
        int32_t purpose;
        bool hit;
    } rows[] = {
        {4, 0, kPurposeDamage, true},        {4, 0, kPurposeProjectile, true},   {4, 0, kPurposeMovement, false},
        {7, 0, kPurposeProjectile, true},    {7, 0, kPurposeMovement, false},    {7, 1, kPurposeMovement, true},
        {6, 0, kPurposeDamage, true},        {6, 0, kPurposeProjectile, false},  {0, 0, kPurposeDamage, false},
        {10, 1, kPurposeProjectile, false},  {7, 0, kPurposeLineOfSight, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " purpose " + std::to_string(row.purpose));
        missionwriter::STriggerProps props;
        props.whoTriggers = row.kind;
        props.kickMe = row.kickMe;
        CTrigger& t = trigger(props);
        CCollisionInfo query;
        query.purpose = row.purpose;
        // The segment runs along z straight through the trigger's centre at z 10, so geometry
        // never explains a miss.
        query.setSegment(CVector{32.0f, 2.0f, 0.0f}, CVector{32.0f, 2.0f, 20.0f});
        // A known ground type is filled in first: a hit has to replace it with GROUND_NONE, and a
        // miss must leave the query untouched.
        query.hitGroundType = GROUND_METAL;
        EXPECT_EQ(t.hitTest(query), row.hit);
        EXPECT_EQ(query.hitGroundType, row.hit ? GROUND_NONE : GROUND_METAL);
    }
}

TEST_F(TriggerTest, OnlyKindFourOffersAnAimPoint) {
    CVector points[kMaxTargetPoints];
    missionwriter::STriggerProps props;
    props.whoTriggers = kTriggerByHit4;
    EXPECT_EQ(trigger(props).getTargetPoints(points), 1);
    // The point is relative to the trigger, which stands at (32, 0, 10), and lies at half the
    // default height of 9.
    EXPECT_TRUE(vectorNear(points[0], CVector{0.0f, 4.5f, 0.0f}));
    props.whoTriggers = kTriggerByDamage;
    EXPECT_EQ(trigger(props).getTargetPoints(points), 0);
}

TEST_F(TriggerTest, DrawsOnlyInTheEditorOrWithTheDebugDisplay) {
    missionwriter::STriggerProps props = counting(kTriggerFollow, kTriggerByHero);
    CTrigger& t = trigger(props, {0.0f, 0.0f, 20.0f});
    EXPECT_EQ(t.renderSecondPass(), 0);
    gGame->showTriggers = 1;
    // The debug switch takes effect through process(), which updates renderSecond each frame, so a
    // frame must pass after each change of the switch.
    t.process(0.1f);
    EXPECT_EQ(t.renderSecond, 1);
    EXPECT_EQ(t.renderSecondPass(), 1) << "in front of the test camera";
    // Nothing else has changed since the successful draw, so the refusal comes from rendering into
    // a texture alone.
    gSet->renderingToTexture = 1;
    EXPECT_EQ(t.renderSecondPass(), 0);
    gSet->renderingToTexture = 0;
    gGame->showTriggers = 0;
    t.process(0.1f);
    EXPECT_EQ(t.renderSecond, 0);
}

// A generated mission run by the game loop: the heroine walks into a hero trigger that raises
// "liftUp", which sends a lift carrying a crate up; two linked levers are thrown, a damage trigger
// is shot, and a spline rail runs beside her path.
missionwriter::CBlock sceneBase(const float x, const float z, const float y = 0.0f) {
    return propBaseLines(x, y, z);
}

std::string sceneMissionText() {
    missionwriter::SMission mission = heroineMission("sensors", 0.0f, 0.0f, 0.0f);

    missionwriter::CBlock door = sceneBase(0.0f, 20.0f);
    missionwriter::STriggerProps doorProps;
    // The event and the counter are raised by the same command text, so the counter tells in how
    // many frames liftUp was sent.
    doorProps.onName = "liftUp; incCounter(doorOn)";
    doorProps.hiliteActor = "door";
    missionwriter::triggerProps(door, CTrigger::kVersion, doorProps);
    missionwriter::addActor(mission, "CTrigger", "door", door);

    missionwriter::CBlock target = sceneBase(6.0f, 10.0f);
    missionwriter::STriggerProps targetProps;
    targetProps.whoTriggers = kTriggerByDamage;
    targetProps.onName = "incCounter(targetOn)";
    targetProps.hiliteActor = "target";
    missionwriter::triggerProps(target, CTrigger::kVersion, targetProps);
    missionwriter::addActor(mission, "CTrigger", "target", target);

    missionwriter::CBlock leverA = sceneBase(-3.0f, 5.0f);
    missionwriter::SLeverProps leverAProps;
    leverAProps.onEvent = "incCounter(leverAOn)";
    missionwriter::leverProps(leverA, CLever::kVersion, leverAProps);
    missionwriter::addActor(mission, "CLever", "leverA", leverA);

    missionwriter::CBlock leverB = sceneBase(-6.0f, 5.0f);
    missionwriter::SLeverProps leverBProps;
    leverBProps.onEvent = "incCounter(leverBOn)";
    // The link is given by name. Only leverA is thrown in the test, so whatever leverB does has
    // come through this link.
    leverBProps.linkedLever = "leverA";
    missionwriter::leverProps(leverB, CLever::kVersion, leverBProps);
    missionwriter::addActor(mission, "CLever", "leverB", leverB);

    // The lift rises 10 units in 2 seconds beside the path.
    missionwriter::CBlock lift = sceneBase(10.0f, 10.0f);
    missionwriter::SPlatformProps liftProps;
    liftProps.modelName = "lift.smf";
    liftProps.toEndEvent = "liftUp";
    liftProps.startSound = "lift-start.wav";
    liftProps.stopSound = "lift-stop.wav";
    liftProps.activeSound = "lift-hum.wav";
    // The end points are world positions: the lift starts at y 1, although its block places it at
    // y 0, and ends at y 11.
    liftProps.startPos[0] = 10.0f;
    liftProps.startPos[1] = 1.0f;
    liftProps.startPos[2] = 10.0f;
    liftProps.endPos[0] = 10.0f;
    liftProps.endPos[1] = 11.0f;
    liftProps.endPos[2] = 10.0f;
    liftProps.travelTimeToEnd = 2.0f;
    missionwriter::platformProps(lift, kPlatformVersion, liftProps);
    missionwriter::addActor(mission, "CPlatform", "lift", lift);

    // The crate starts at y 2, one unit above the lift's starting height, and should keep that
    // distance once it is attached.
    missionwriter::CBlock crate = sceneBase(10.0f, 10.0f, 2.0f);
    missionwriter::healthItemProps(crate, CHealthItem::kVersion, {});
    missionwriter::addActor(mission, "CHealthItem", "crate", crate);

    // A straight spline along z at x 1, its travelled part from z -5 to 25.
    missionwriter::CBlock rail = sceneBase(1.0f, 10.0f);
    missionwriter::SRailProps railProps;
    railProps.type = 1;
    for (int32_t i = 0; i < 9; ++i) {
        // The points are relative to the rail at (1, 0, 10). Nine points from -20 to 20 become
        // world z -10 to 30, and leaving out the first and last spans gives the travelled part
        // from -5 to 25.
        railProps.points.push_back({0.0f, 2.0f, -20.0f + 5.0f * static_cast<float>(i)});
    }
    railProps.pointCount = static_cast<int32_t>(railProps.points.size());
    railProps.friction = 0.25f;
    missionwriter::railProps(rail, CRail::kVersion, railProps);
    missionwriter::addActor(mission, "CRail", "rail", rail);
    return missionwriter::missionText(mission);
}

// The lift's drawn part and the part collision queries meet.
modelwriter::SModelDesc sceneLiftModel() {
    modelwriter::SModelDesc model;
    model.parts.push_back({"lift_intact", 1, modelwriter::boxMesh(1.0f, "white")});
    model.parts.push_back({"lift_collision", 1, modelwriter::boxMesh(1.5f, "white")});
    return model;
}

// Loads the generated mission into the loop fixture and sets its props up, so that triggers,
// events, platform, levers and rail meet in the real frame order instead of being called one by
// one.
class SensorSceneTest : public loopfixture::LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        addColourTexture("white", 0x80FFFFFF);
        folder.write("models/question.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        folder.write("models/lift.smb", modelwriter::smbBinary(sceneLiftModel()));
        // These globals outlive a single test, so they are cleared before the mission is loaded;
        // otherwise a stop state, rail finder or event list from an earlier test would leak in.
        CPlatform::lastStopState = 0;
        gRailFinder = nullptr;
        freeEventMission();
        text = sceneMissionText();
        loadMission(text);
        // setup() runs only after the whole mission is loaded, so a prop that looks up another by
        // name finds it wherever it stands in the list. The heroine is left out of this pass.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    template <class T>
    static T* prop(const char* name) {
        return castActor<T>(gMission.findActor(name));
    }
    // Looks through the events currently raised, ignoring case. The list does not keep events of
    // past frames, so this is only useful when asked from within a frame.
    static bool raised(const char* name) {
        for (int32_t i = 0; i < gEventList->raisedEventCount; ++i) {
            if (strcasecmp(gEventList->raisedEvents[i], name) == 0) {
                return true;
            }
        }
        return false;
    }

    std::string text;
};

// A hook changes the world at three chosen frames and samples everything once per frame. The
// checks run after the loop has ended and compare the samples by index, so each series must get
// exactly one entry per sampled frame.
TEST_F(SensorSceneTest, HeroTriggerLiftLeversDamageTriggerAndRailThroughTheLoop) {
    CTrigger* const door = prop<CTrigger>("door");
    CTrigger* const target = prop<CTrigger>("target");
    CLever* const leverA = prop<CLever>("leverA");
    CLever* const leverB = prop<CLever>("leverB");
    CPlatform* const lift = prop<CPlatform>("lift");
    CBraskActor* const crate = gMission.findActor("crate");
    CCharacter* const heroine = kessa();
    ASSERT_TRUE(door != nullptr && target != nullptr && leverA != nullptr && leverB != nullptr && heroine != nullptr);
    ASSERT_TRUE(lift != nullptr && crate != nullptr && gMission.findActor("rail") != nullptr);
    EXPECT_EQ(leverB->linkedLever.get(), leverA);

    CSoundCallLog sounds;
    std::string inside;
    std::string states;
    std::string lifts;
    std::string targetStates;
    std::string liftStates;
    std::vector<float> liftParams;
    std::vector<float> crateHeights;
    struct SRailSample {
        CVector at;
        bool found = false;
        CVector point;
        CVector direction;
        float friction = 0.0f;
    };
    std::vector<SRailSample> railSamples;
    // The script attaches the crate and also sets the length of the run: 2.5 seconds leave room
    // for the lift's journey of 2 seconds after its late start.
    loadScript("attachActorToPlatform(crate, lift)\nwait(2.5)\nend\n");
    // The hook refers to this test's local variables, so it must not be called after the test has
    // returned.
    loopfixture::gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate") {
            if (frame == 2) {
                // This puts the heroine at the door's own position. She is taken away again at
                // frame 6, long before the lift arrives, so the lift has to finish its journey
                // without liftUp being raised any more.
                heroine->setPositionAndOrientation({0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 0.0f});
                // These two fields are what a thrown lever has set. Setting them directly spares
                // the test from playing the heroine's lever action.
                leverA->moveToPct = 1.0f;
                leverA->moving = 1;
            }
            if (frame == 4) {
                SDamageInfo shot;
                shot.serial = newDamageSerial();
                shot.damageType = 111;
                // 150 is more than the trigger's 100 hit points, so a single shot empties it.
                shot.amount = 150.0f;
                target->takeDamage(shot);
            }
            if (frame == 6) {
                heroine->setPositionAndOrientation({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
            }
        }
        // Sampling happens at this later stage, when the frame's triggers and events have been
        // processed. The presence test and the trigger's state therefore describe the same moment.
        if (name == "cameras") {
            inside += door->containsActor(heroine) ? '1' : '0';
            states += door->triggerState != 0 ? '1' : '0';
            lifts += raised("liftUp") ? '1' : '0';
            targetStates += target->triggerState != 0 ? '1' : '0';
            // One character per frame lets the string searches below check the order of states. It
            // relies on the state being a single digit; 0 is waiting, 3 rising and 1 arrived.
            liftStates += static_cast<char>('0' + lift->state);
            liftParams.push_back(lift->param);
            crateHeights.push_back(crate->position.y);
            SRailSample sample;
            // The sample is raised by 2 to the height of the rail, which leaves only the sideways
            // distance of 1 unit, well within the search radius of 3.5.
            sample.at = heroine->position + CVector{0.0f, 2.0f, 0.0f};
            sample.found = findClosestRail(sample.at, 3.5f, sample.point, sample.direction, sample.friction);
            railSamples.push_back(sample);
        }
    };
    gGame->gameLoop();

    ASSERT_GE(states.size(), 70u);
    EXPECT_EQ(states, inside) << "the door follows the heroine frame by frame";
    EXPECT_EQ(lifts, states) << "liftUp is raised in each frame the door is on";
    const size_t firstOn = states.find('1');
    ASSERT_NE(firstOn, std::string::npos);
    EXPECT_EQ(gEventList->getCounter("doorOn"), static_cast<int32_t>(std::count(states.begin(), states.end(), '1')));
    EXPECT_EQ(std::count(targetStates.begin(), targetStates.end(), '1'), 1) << targetStates;
    EXPECT_EQ(gEventList->getCounter("targetOn"), 1);
    EXPECT_EQ(target->hitPoints, 100.0f) << "full again after firing";
    EXPECT_EQ(leverA->param, 1.0f);
    EXPECT_EQ(leverB->param, 1.0f);
    EXPECT_EQ(gEventList->getCounter("leverAOn"), 1);
    EXPECT_EQ(gEventList->getCounter("leverBOn"), 1);

    // The lift waits at the start until the frame after liftUp is first raised, then rises half a
    // frame time a frame until it stops at the end.
    const size_t firstMove = liftStates.find('3');
    ASSERT_NE(firstMove, std::string::npos) << liftStates;
    // The lift reacts to the event one frame after the door raised it, so the two indices differ
    // by exactly one.
    EXPECT_EQ(firstMove, firstOn + 1) << liftStates << " / " << states;
    EXPECT_EQ(liftStates.find_first_not_of('0'), firstMove) << liftStates;
    const size_t arrived = liftStates.find('1');
    ASSERT_NE(arrived, std::string::npos) << liftStates;
    // Nothing but 3 may stand between the first movement and the arrival; the next line likewise
    // demands that the lift never leaves state 1 again.
    EXPECT_EQ(liftStates.find_first_not_of('3', firstMove), arrived) << liftStates;
    EXPECT_EQ(liftStates.find_first_not_of('1', arrived), std::string::npos) << liftStates;
    // The journey takes 2 seconds, so param grows by 0.5 per second, multiplied here by the frame
    // time in seconds.
    const float step = 0.5f * static_cast<float>(loopfixture::kTicksPerFrame) / 1179648.0f;
    // The step onto the end is left out because param stops at exactly 1, which can make it
    // shorter than the others.
    for (size_t i = firstMove + 1; i < arrived; ++i) {
        EXPECT_NEAR(liftParams[i] - liftParams[i - 1], step, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(liftParams.back(), 1.0f);
    EXPECT_TRUE(vectorNear(lift->position, CVector{10.0f, 11.0f, 10.0f}, 1e-4f));
    for (size_t i = 0; i < liftParams.size(); ++i) {
        // The lift climbs 10 units while param goes from 0 to 1, and the crate began at 2; halfway
        // up, at 0.5, it must be at 7.
        EXPECT_NEAR(crateHeights[i], 2.0f + 10.0f * liftParams[i], 1e-3f) << "the crate rides along, frame " << i;
    }
    // The levers play their own sounds in between; the lift's come in this order.
    std::vector<std::string> liftSounds;
    for (const std::string& name : sounds.played) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        if (name.rfind("lift-", 0) == 0) {
            liftSounds.push_back(name);
        }
    }
    ASSERT_GE(liftSounds.size(), 2u);
    EXPECT_EQ(liftSounds[0], "lift-start.wav");
    EXPECT_EQ(liftSounds[1], "lift-hum.wav");
    EXPECT_EQ(sounds.killed.size(), 1u) << "the hum stops on arrival";
    EXPECT_EQ(lift->activeSoundHandle, 0);

    // The rail beside her path: one unit to her side, two up, running along z.
    ASSERT_EQ(railSamples.size(), states.size());
    for (size_t i = 0; i < railSamples.size(); ++i) {
        const SRailSample& sample = railSamples[i];
        ASSERT_TRUE(sample.found) << "frame " << i;
        // Within the closest-point search's resolution: it stops splitting pieces of 0.01 units
        // and answers its best sample.
        EXPECT_TRUE(vectorNear(sample.point, CVector{1.0f, 2.0f, sample.at.z}, 0.025f))
            << "frame " << i;
        // The direction may point either way along the rail, so only its size along z is checked.
        EXPECT_NEAR(std::fabs(sample.direction.z), 1.0f, 1e-3f) << "frame " << i;
        EXPECT_FLOAT_EQ(sample.friction, 0.25f);
    }
    CVector point;
    CVector direction;
    // An impossible friction is filled in first, to show that a failed search leaves the caller's
    // value alone. The point is 11 units from the rail, far outside the radius of 3.5.
    float friction = -1.0f;
    EXPECT_FALSE(findClosestRail(CVector{-10.0f, 2.0f, 10.0f}, 3.5f, point, direction, friction));
    EXPECT_EQ(friction, -1.0f);
}

}  // namespace
