// Water actor blocks of every version, written by the writer and read by the game's mission
// loader from a file in "world".
#include "TestFolder.h"
#include "TestMissionActors.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/world/wateract.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/waterwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Sends water actor properties through a round trip: they become a block, the block becomes a
// mission file, and the game's loader turns that into a CWaterActor to compare field by field.
// poolBlock and poolMission build the input, changedProps supplies values that cannot be mistaken
// for defaults, and the fixture's load() writes the file and finds the actor. The loaded actor and
// the versions noted on loading are global state, so gMission.freeMemory() and
// resetLoadedVersions() have to run between loads. Later tests compare the defaults, save the
// actor back to text and check that old versions end the program.
missionwriter::CBlock poolBlock(const int32_t version, const missionwriter::SWaterActorProps& props) {
    missionwriter::SBaseProps base;
    base.x = 30.0f;
    base.y = -1.5f;
    base.z = 80.0f;
    missionwriter::CBlock block;
    missionwriter::baseProps(block, kActorVersion, base);
    missionwriter::waterActorProps(block, version, props);
    return block;
}

// The version goes into the class table and into the block as well. The two must agree, since the
// table announces which fields the block holds.
std::string poolMission(const int32_t version, const missionwriter::SWaterActorProps& props) {
    missionwriter::SMission mission;
    mission.rootName = "pool";
    mission.sets = {"hall"};
    mission.classes = {{"CBraskActor", kActorVersion}, {"CWaterActor", version}};
    missionwriter::addActor(mission, "CWaterActor", "Pool", poolBlock(version, props));
    return missionwriter::missionText(mission);
}

// Every field away from its default.
missionwriter::SWaterActorProps changedProps() {
    // Starts from the defaults and overwrites them, so a field later added to the struct needs a
    // line here too, or the version test cannot tell loaded from default.
    missionwriter::SWaterActorProps p;
    p.size[0] = 24.0f;
    p.size[1] = 2.0f;
    p.size[2] = 12.0f;
    p.opacity = 0.75f;
    p.maxWaterX = 13;
    p.maxWaterZ = 7;
    // 0.98 has no exact binary form, so the exact comparison also checks that the number in the
    // file reads back as the very same float.
    p.dampen = 0.98f;
    p.waterV = 250.0f;
    p.calmH = 64.0f;
    p.initRandDH = 0.5f;
    p.tileScale = 4.0f;
    p.isRefractive = 1;
    p.waterR = 40;
    p.waterG = 90;
    p.waterB = 200;
    p.heightDelta = 3.0f;
    p.timeToMoveUp = 2.5f;
    p.timeToMoveDown = 4.0f;
    p.moveUpEvent = "flagOn(flood)";
    p.moveDownEvent = "flagOn(drain)";
    p.param = 0.25f;
    p.state = 2;
    return p;
}

class WaterWriterTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a mission left loaded does not reach the next test.
    void TearDown() override {
        gMission.freeMemory();
        resetLoadedVersions();
    }
    // The returned actor belongs to gMission: the reference is good until freeMemory() and must
    // not be used after it.
    CWaterActor& load(const int32_t version, const missionwriter::SWaterActorProps& props) {
        folder.write("world/pool.msn", poolMission(version, props));
        // Named without "world/", the folder the file was written to, because the loader looks
        // there by itself.
        gMission.load("pool.msn", true);
        CWaterActor* const pool = castActor<CWaterActor>(gMission.findActor("Pool"));
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns a reference.
        EXPECT_NE(pool, nullptr);
        return *pool;
    }

    TestFolder folder;
    // Declared after folder because it needs its path. Members are destroyed in reverse order, so
    // this one goes before the folder does.
    ScopedCurrentDir inFolder{folder.path()};
};

// What a version carries equals the props; what came later keeps the class defaults.
TEST_F(WaterWriterTest, EachVersionLoadsItsOwnFields) {
    const missionwriter::SWaterActorProps p = changedProps();
    const missionwriter::SWaterActorProps defaults;
    // From the oldest version that loads to the newest one tested. Version 10 adds no field
    // compared here, so it must give the same as version 9.
    for (const int32_t version : {8, 9, 10, 11, 12}) {
        SCOPED_TRACE(version);
        const CWaterActor& pool = load(version, p);
        EXPECT_EQ(pool.size.x, p.size[0]);
        EXPECT_EQ(pool.size.y, p.size[1]);
        EXPECT_EQ(pool.size.z, p.size[2]);
        EXPECT_EQ(pool.opacity, p.opacity);
        EXPECT_EQ(pool.maxWaterX, p.maxWaterX);
        EXPECT_EQ(pool.maxWaterZ, p.maxWaterZ);
        EXPECT_EQ(pool.dampen, p.dampen);
        EXPECT_EQ(pool.waterV, p.waterV);
        EXPECT_EQ(pool.calmH, p.calmH);
        EXPECT_EQ(pool.initRandDH, p.initRandDH);
        // Picks the side to compare with, by the version that brought the field in. At version 10,
        // v9 is p while v11 and v12 are the defaults, so tileScale must be 4 and waterR must still
        // be the default.
        const missionwriter::SWaterActorProps& v9 = version >= 9 ? p : defaults;
        EXPECT_EQ(pool.tileScale, v9.tileScale);
        const missionwriter::SWaterActorProps& v11 = version >= 11 ? p : defaults;
        EXPECT_EQ(pool.isRefractive, v11.isRefractive);
        EXPECT_EQ(pool.waterR, v11.waterR);
        EXPECT_EQ(pool.waterG, v11.waterG);
        EXPECT_EQ(pool.waterB, v11.waterB);
        const missionwriter::SWaterActorProps& v12 = version >= 12 ? p : defaults;
        EXPECT_EQ(pool.heightDelta, v12.heightDelta);
        EXPECT_EQ(pool.timeToMoveUp, v12.timeToMoveUp);
        EXPECT_EQ(pool.timeToMoveDown, v12.timeToMoveDown);
        EXPECT_EQ(pool.moveUpEvent, v12.moveUpEvent);
        EXPECT_EQ(pool.moveDownEvent, v12.moveDownEvent);
        EXPECT_EQ(pool.param, v12.param);
        EXPECT_EQ(pool.state, v12.state);
        // The position comes from the base properties in front of the water fields; a wrong count
        // of fields read there would show up here as well.
        EXPECT_FLOAT_EQ(pool.position.x, 30.0f);
        EXPECT_FLOAT_EQ(pool.position.y, -1.5f);
        // Unloads inside the loop so that the next version starts from nothing; pool is dangling
        // from here on.
        gMission.freeMemory();
        resetLoadedVersions();
    }
}

// The writer's defaults are the class's: a default block loads into a pool equal to a new one.
TEST_F(WaterWriterTest, TheWritersDefaultsAreTheClasssDefaults) {
    // Straight from the constructor, without a loader, so its values are the class's own defaults.
    const CWaterActor fresh;
    const CWaterActor& pool = load(kWaterActorVersion, missionwriter::SWaterActorProps{});
    EXPECT_EQ(pool.size.x, fresh.size.x);
    EXPECT_EQ(pool.size.y, fresh.size.y);
    EXPECT_EQ(pool.size.z, fresh.size.z);
    EXPECT_EQ(pool.opacity, fresh.opacity);
    EXPECT_EQ(pool.maxWaterX, fresh.maxWaterX);
    EXPECT_EQ(pool.maxWaterZ, fresh.maxWaterZ);
    EXPECT_EQ(pool.initRandDH, fresh.initRandDH);
    EXPECT_EQ(pool.tileScale, fresh.tileScale);
    EXPECT_EQ(pool.waterG, fresh.waterG);
    EXPECT_EQ(pool.timeToMoveUp, fresh.timeToMoveUp);
    // Compares the text; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(pool.moveDownEvent, fresh.moveDownEvent);
    EXPECT_EQ(pool.state, fresh.state);
}

// At the current version the game saves back exactly what the writer wrote.
TEST_F(WaterWriterTest, TheCurrentVersionSavesBackAsWritten) {
    const missionwriter::SWaterActorProps p = changedProps();
    CWaterActor& pool = load(kWaterActorVersion, p);
    resetLoadedVersions();
    // Both sides come from the same block, one after passing through loader and saver, so a field
    // lost, reordered or formatted differently shows up as a text difference.
    EXPECT_EQ(actorPropertyText(pool),
              missionwriter::actorBlock("CWaterActor", "Pool", poolBlock(kWaterActorVersion, p)));
}

// The error log of the refusal lands in the fixture's folder, which is current.
TEST_F(WaterWriterTest, LegacyVersionsAreRefused) {
    // 7 is the version just below the oldest one that loads, so it checks the exact limit; 1 lies
    // far below it.
    for (const int32_t version : {7, 1}) {
        folder.write("world/pool.msn", poolMission(version, changedProps()));
        // The load runs in a child process, which is the one that exits, so the loop can go on to
        // the next version.
        EXPECT_EXIT(gMission.load("pool.msn", true), ExitedWithCode(1),
                    HasSubstr("Legacy CWaterActor version " + std::to_string(version) + " not supported"));
    }
}

}  // namespace
