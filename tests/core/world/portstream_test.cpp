// Streaming: the rooms wanted around each hero, active lights, hold frames and memory reports.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "core/actors/mission.h"
#include "core/world/portal.h"
#include "support/COutStreamMemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Drives updateStreaming on the global portal set with hero positions and a set name, then reads
// back the wanted rooms, active lights and hold frames it leaves there. The streaming tests load a
// generated grid first, since the expected room numbers refer to it. The set name matters as much
// as the heroes: with the dome's name every room is wanted even without a hero, so SetUp chooses a
// neutral name and TearDown clears it again. The last test reads the memory texts instead, once
// with no level loaded.
class StreamingTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        gMission.setCurrentSetName("grid");
    }
    void TearDown() override {
        gMission.setCurrentSetName("");
        LevelTest::TearDown();
        restoreLayerDefaults();
    }
    static std::vector<int32_t> wanted() {
        return {gPortalSet.wantedRooms, gPortalSet.wantedRooms + gPortalSet.wantedRoomCount};
    }
    static std::vector<int32_t> active() {
        return {gPortalSet.activeLights, gPortalSet.activeLights + gPortalSet.activeLightCount};
    }
};

TEST_F(StreamingTest, AxisViewsAroundEachHeroWantTheRoomsTheySee) {
    loadLevel(grid(9));
    // Room 1 also lists room 0's light.
    CRoom& room1 = *gPortalSet.rooms[1];
    room1.roomLights[room1.roomLightCount++] = gPortalSet.rooms[0]->roomLights[0];
    struct Case {
        const char* what;
        std::vector<CVector> heroes;
        const char* setName;
        std::vector<int32_t> rooms;
    };
    const Case cases[] = {
        {"no heroes", {}, "grid", {}},
        // Rooms 1 and 3 lie behind a hero looking anywhere: the axis views find them.
        {"one hero in the corner room", {centreOf(0)}, "grid", {0, 1, 3}},
        {"two heroes", {centreOf(0), centreOf(8)}, "grid", {0, 1, 3, 5, 7, 8}},
        {"every room in the dome", {}, "de_c3dome", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gMission.setCurrentSetName(c.setName);
        gPortalSet.updateStreaming(static_cast<int32_t>(c.heroes.size()), c.heroes.data(), false);
        EXPECT_EQ(wanted(), c.rooms);
        // The generator gives room r light r; room 0's light is listed twice but active once.
        EXPECT_EQ(active(), c.rooms);
        for (int32_t r = 0; r < 9; ++r) {
            const bool isWanted = std::find(c.rooms.begin(), c.rooms.end(), r) != c.rooms.end();
            EXPECT_EQ(gPortalSet.isPointInWantedRoom(centreOf(r)), isWanted) << r;
        }
    }
    // The last case leaves all nine rooms wanted, so only the height can make this false: x and z
    // lie inside room 0 but y = -10 is below its floor.
    EXPECT_FALSE(gPortalSet.isPointInWantedRoom({32.0f, -10.0f, 32.0f}));
}

TEST_F(StreamingTest, ActiveLightsStopAtTheListSize) {
    loadLevel(grid(300));
    // The capitals show that the dome's name is matched without regard to case.
    gMission.setCurrentSetName("DE_C3DOME");
    gPortalSet.updateStreaming(0, nullptr, false);
    EXPECT_EQ(gPortalSet.wantedRoomCount, 300);
    // Only the lights are cut off, not the 300 wanted rooms. Light 255 at index 255 shows that the
    // list fills from the first room on.
    ASSERT_EQ(gPortalSet.activeLightCount, kMaxActiveLights);
    EXPECT_EQ(gPortalSet.activeLights[255], 255);
}

TEST_F(StreamingTest, HoldFramesCountDown) {
    loadLevel(grid(4));
    gPortalSet.rooms[2]->holdFrames = 3;
    gPortalSet.roomSeen[2] = 1;
    std::vector<int32_t> counts;
    for (int32_t frame = 0; frame < 5; ++frame) {
        // The first update already counts, so 3 becomes 2, 1 and 0, and then stays at 0 instead of
        // going negative. Only that first call passes true.
        gPortalSet.updateStreaming(0, nullptr, frame == 0);
        counts.push_back(gPortalSet.rooms[2]->holdFrames);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{2, 1, 0, 0, 0}));
    EXPECT_EQ(gPortalSet.roomSeen[2], 0);
    gPortalSet.rooms[2]->holdFrames = 3;
    // Releasing the data drops the remaining hold at once, without waiting for updates to count it
    // down.
    gPortalSet.rooms[2]->releaseStreamedData();
    EXPECT_EQ(gPortalSet.rooms[2]->holdFrames, 0);
    EXPECT_EQ(gPortalSet.streamingOn, 0);
}

TEST_F(StreamingTest, MemoryReports) {
    char text[128];
    gPortalSet.getMemoryStats(text, sizeof text);
    EXPECT_THAT(std::string(text), StartsWith("0 rooms, 0 streamed, "));
    EXPECT_THAT(std::string(text), ::testing::EndsWith("KB static"));

    loadLevel(grid(2));
    gPortalSet.getMemoryStats(text, sizeof text);
    EXPECT_THAT(std::string(text), StartsWith("2 rooms, "));
    COutStreamMemory out;
    gPortalSet.dumpRoomMemory(&out);
    const std::string dump(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text closed by a newline becomes a line; a last line without one would be missing from
    // the count below.
    for (size_t end = dump.find('\n'); end != std::string::npos; end = dump.find('\n', start)) {
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    // A heading, two rooms, a rule and the total. This must stop the test on failure, because the
    // checks below index the vector.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Room                                         Streamed       Static        Total  RP  CD");
    EXPECT_THAT(lines[1], StartsWith("room000 "));
    EXPECT_THAT(lines[1], ::testing::EndsWith("  1   2"));
    EXPECT_EQ(lines[3], "-----------------------");
    EXPECT_THAT(lines[4], StartsWith("total "));
    // Each room ends in 1 and 2, so two rooms add up to 2 and 4.
    EXPECT_THAT(lines[4], ::testing::EndsWith("  2   4"));
}

}  // namespace
