// Conveyors: set-up, running and stopping by events, collision and their block.
#include "core/actors/event.h"
#include "core/props/conveyor.h"
#include "core/world/collision.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConveyorTest : public PropFixture {
protected:
    // The event list is global, so events raised by an earlier test could otherwise start or stop
    // a belt here.
    void SetUp() override {
        PropFixture::SetUp();
        gEventList->clearMissionState();
    }
    // The lines go from base to platform to conveyor, each with its own version, and must keep
    // that order because the block is read in sequence. The platform's stop event gets a name of
    // its own, so it cannot be mistaken for the conveyor's.
    static missionwriter::CBlock conveyorLines(const missionwriter::SConveyorProps& props,
                                               const int32_t version = CConveyor::kVersion,
                                               const int32_t platformVersion = kPlatformVersion) {
        missionwriter::CBlock lines = propBaseLines(20.0f, 1.0f, 12.0f, 0.5f);
        missionwriter::SPlatformProps platform;
        platform.stopEvent = "platformStop";
        missionwriter::platformProps(lines, platformVersion, platform);
        missionwriter::conveyorProps(lines, version, props);
        return lines;
    }
    // Raised now, current after the event list's update.
    static void raise(const char* event) {
        gEventList->raiseEvent(event);
    }
};

// The position is the middle of the belt's underside. A size of 4 by 0.5 by 6 gives 2 to either
// side in x and 3 in z, while the height runs from 0.1 below the position to 0.1 above the top, at
// 0.6.
TEST_F(ConveyorTest, SetupKeepsItsPlaceAndAnswersLikeAPlatform) {
    missionwriter::SConveyorProps props;
    props.size[0] = 4.0f;
    props.size[1] = 0.5f;
    props.size[2] = 6.0f;
    CConveyor& conveyor = loadProp<CConveyor>("CConveyor", conveyorLines(props));
    conveyor.setup();
    EXPECT_TRUE(vectorNear(conveyor.position, CVector{20.0f, 1.0f, 12.0f}));
    EXPECT_NEAR(conveyor.angles.y, 0.5f, 1e-5f);
    EXPECT_TRUE(vectorNear(conveyor.box.min, CVector{-2.0f, -0.1f, -3.0f}));
    EXPECT_TRUE(vectorNear(conveyor.box.max, CVector{2.0f, 0.6f, 3.0f}));
    EXPECT_EQ(conveyor.renderSecond, 1);
    EXPECT_EQ(conveyor.isMover(), 1);
    EXPECT_EQ(conveyor.isStatic(), 0);
    // The same conveyor counts as static once this flag is set, so the answer has to be worked out
    // at each call and not kept from setup.
    conveyor.goTransparentFlag = 1;
    EXPECT_EQ(conveyor.isStatic(), 1);
    EXPECT_EQ(conveyor.render(), 0);
    EXPECT_EQ(conveyor.renderSecondPass(), 0);
}

// Without an event the loaded state stays. When both events hold in the same frame the belt stops,
// whether it was loaded running or not.
TEST_F(ConveyorTest, StateFollowsTheRaisedEventsAndStopWins) {
    const struct {
        int32_t loaded;
        const char* raised;
        int32_t state;
    } rows[] = {
        {0, nullptr, 0}, {1, nullptr, 1}, {0, "beltOn", 1}, {1, "beltOff", 0}, {0, "both", 0}, {1, "both", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.loaded) + (row.raised != nullptr ? row.raised : " nothing"));
        missionwriter::SConveyorProps props;
        props.startEvent = "beltOn";
        props.stopEvent = "beltOff";
        props.state = row.loaded;
        CConveyor& conveyor = loadProp<CConveyor>("CConveyor", conveyorLines(props));
        conveyor.setup();
        // Events from the previous row would still hold without this, and the next conveyor would
        // react to them.
        gEventList->clearMissionState();
        if (row.raised != nullptr && std::string(row.raised) == "both") {
            raise("beltOn");
            raise("beltOff");
        } else if (row.raised != nullptr) {
            raise(row.raised);
        }
        // The order matters: a raised event becomes current only with this update, so process
        // would not see it if it ran before.
        gEventList->update();
        conveyor.process(0.1f);
        EXPECT_EQ(conveyor.running, row.state);
        // The platform part never moves it.
        EXPECT_TRUE(vectorNear(conveyor.position, CVector{20.0f, 1.0f, 12.0f}));
    }
}

TEST_F(ConveyorTest, NoneAndEmptyConditionsNeverHold) {
    for (const char* condition : {"none", ""}) {
        missionwriter::SConveyorProps props;
        props.startEvent = condition;
        props.stopEvent = condition;
        // The belt starts out running because stop wins over start: if either text counted as a
        // condition that holds, the stop event would turn the state to 0.
        props.state = 1;
        CConveyor& conveyor = loadProp<CConveyor>("CConveyor", conveyorLines(props));
        conveyor.process(0.1f);
        EXPECT_EQ(conveyor.running, 1) << '"' << condition << '"';
    }
}

TEST_F(ConveyorTest, SolidForEveryQuery) {
    CConveyor& conveyor = loadProp<CConveyor>("CConveyor", conveyorLines(missionwriter::SConveyorProps{}));
    conveyor.setup();
    for (const int32_t purpose : {kPurposeMovement, kPurposeProjectile, kPurposeDamage}) {
        CCollisionInfo query;
        query.purpose = purpose;
        // The segment runs along z through the conveyor's place at (20, 1, 12), only 0.05 above
        // its position, so it passes through even a thin belt. Each purpose gets a new query, so
        // no earlier hit is carried over.
        query.setSegment(CVector{20.0f, 1.05f, 10.0f}, CVector{20.0f, 1.05f, 14.0f});
        EXPECT_TRUE(conveyor.hitTest(query)) << purpose;
    }
}

// Platform and conveyor both write a line labelled stopEvent. Reading goes by order and not by
// label, so the first value must reach stopEvent and the second conveyorStopEvent, here
// "platformStop" and "none".
TEST_F(ConveyorTest, BlockCarriesStopEventTwiceAndSavesBackUnchanged) {
    missionwriter::SConveyorProps props;
    props.direction[0] = 1.0f;
    props.direction[2] = 0.0f;
    props.startEvent = "beltOn";
    props.actorClass = "TestWalker";
    const missionwriter::CBlock lines = conveyorLines(props);
    CConveyor& conveyor = loadProp<CConveyor>("CConveyor", lines);
    EXPECT_STREQ(conveyor.stopEvent, "platformStop");
    EXPECT_STREQ(conveyor.conveyorStopEvent, "none");
    EXPECT_STREQ(conveyor.actorClass, "TestWalker");
    const std::string saved = savedBlock(conveyor);
    EXPECT_EQ(saved, missionwriter::actorBlock("CConveyor", "Prop", lines));
    const size_t first = saved.find("// stopEvent");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character past the first match, so it can only succeed on a second
    // line.
    EXPECT_NE(saved.find("// stopEvent", first + 1), std::string::npos);
}

// The conveyor and platform parts carry separate versions, so old platform layouts are tried under
// the current conveyor lines. Version 1 of the conveyor has no actorClass, which must then stay
// empty.
TEST_F(ConveyorTest, OlderVersionsReadTheirOwnLines) {
    const struct {
        int32_t version;
        int32_t platformVersion;
    } rows[] = {{1, kPlatformVersion}, {2, 1}, {2, 7}, {2, 13}, {2, 19}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + "/" + std::to_string(row.platformVersion));
        missionwriter::SConveyorProps props;
        props.state = 1;
        props.actorClass = "TestWalker";
        const missionwriter::CBlock lines = conveyorLines(props, row.version, row.platformVersion);
        const std::string text = missionwriter::actorBlock("CConveyor", "Prop", lines);
        resetLoadedVersions();
        // The stream is loaded directly here, so the test itself sets the versions that tell each
        // class which lines to expect.
        CConveyor::loadedVersion = row.version;
        CPlatform::loadedVersion = row.platformVersion;
        CConveyor conveyor;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&conveyor, in);
        // The versions are static members of the classes. Left as they are, they would make the
        // next load read its block by the old layout.
        resetLoadedVersions();
        // The state and the platform's stop event are checked for each pair, since a part that
        // read one line too many or too few would shift the values after it.
        EXPECT_EQ(conveyor.running, 1);
        EXPECT_STREQ(conveyor.actorClass, row.version >= 2 ? "TestWalker" : "");
        EXPECT_STREQ(conveyor.stopEvent, "platformStop");
    }
}

TEST_F(ConveyorTest, BadVectorsAndStringsArePropertyErrors) {
    // Each row spoils one property and keeps the others valid: a negative size, a direction that
    // is not a number, and two names too long for their fields.
    const struct {
        missionwriter::SConveyorProps props;
        const char* property;
    } rows[] = {
        {{{-1.0f, 0.1f, 1.0f}, {0.0f, 0.0f, 1.0f}, "none", "none", 0, ""}, "size"},
        {{{1.0f, 0.1f, 1.0f}, {0.0f, std::nanf(""), 1.0f}, "none", "none", 0, ""}, "direction"},
        {{{1.0f, 0.1f, 1.0f}, {0.0f, 0.0f, 1.0f}, std::string(100, 'e'), "none", 0, ""}, "startEvent"},
        {{{1.0f, 0.1f, 1.0f}, {0.0f, 0.0f, 1.0f}, "none", "none", 0, std::string(80, 'c')}, "actorClass"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        const missionwriter::CBlock lines = conveyorLines(row.props);
        // A bad property ends the program with code 1, so the load runs in a child process and the
        // test run goes on. The property's name has to appear in the error output, which shows
        // that the intended line was refused.
        EXPECT_EXIT(loadProp<CConveyor>("CConveyor", lines), ::testing::ExitedWithCode(1), row.property);
    }
}

}  // namespace
