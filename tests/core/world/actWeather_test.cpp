// Rain and snow on the acts' own levels: the weather's drops stop on the roofs of the closed rooms,
// so that after a few seconds of either none lies inside one, while the rooms open to the sky keep
// theirs.
#include "TestModels.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/weather.h"
#include "engine/scratch.h"
#include "tests/core/world/LevelFixture.h"
#include "tools/gamedata/actMission.h"
#include "tools/gamedata/actMaker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
// The seconds of weather in each room.
constexpr float kSeconds = 4.0f;
// The camera's height above a room's floor, round which the weather falls.
constexpr float kEyeHeight = 6.0f;

// The weather's sounds go nowhere.
class SilentSound : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 1; }
    int32_t playWithoutPosition(const void*, const char*) override { return 1; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    void cacheSamples(const char*) override {}
};

class ActWeatherTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        initScratchMemory();
        setSoundCallListener(&sound);
        savedStep = gGame->frameStep;
        gGame->frameStep = kFrame;
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->allocMemory();
    }
    void TearDown() override {
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->boltBrightness = 0.0f;
        gWeatherAmbientHandle = 0;
        gWeatherRainHandle = 0;
        gGame->frameStep = savedStep;
        setSoundCallListener(nullptr);
        freeScratchMemory();
        LevelTest::TearDown();
    }

    // The weather's frames for the seconds with its centre at the point.
    static void fallAround(const CVector& centre, const float seconds) {
        gWeather->centre = centre;
        gWeather->strikeTimer = 1000.0f;
        for (float t = 0.0f; t < seconds; t += kFrame) {
            gWeather->update();
        }
    }

    SilentSound sound;
    float savedStep = 0.0f;
};

bool inside(const CVector& p, const levelwriter::SBox& box) {
    return p.x > box.min[0] && p.x < box.max[0] && p.z > box.min[2] && p.z < box.max[2] && p.y >= box.min[1] &&
           p.y < box.max[1] - 1e-3f;
}

TEST_F(ActWeatherTest, NoDropFallsInsideAClosedRoomAndTheOpenOnesKeepTheirs) {
    for (const actmission::SActMission& mission : actmission::actMissions()) {
        SCOPED_TRACE(mission.root);
        std::string error;
        const levelwriter::SLevelDesc level = actmission::buildMissionLevel(mission, error);
        ASSERT_FALSE(level.rooms.empty()) << error;
        loadLevel(level, mission.root);
        // The weather's pictures, in the cache the level's load has set up.
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        const levelbuilder::SLevelPlan plan = actmission::levelPlan(mission);
        bool anyClosed = false;
        for (const int32_t type : {kWeatherRain, kWeatherSnow}) {
            gWeather->setType(type);
            // Room by room, in the order she passes them, the camera in the middle of each.
            for (const levelbuilder::SRoomPlan& room : plan.rooms) {
                anyClosed = anyClosed || !room.outdoors;
                const levelwriter::SBox& box = room.box;
                const CVector middle = {(box.min[0] + box.max[0]) * 0.5f, box.min[1] + kEyeHeight,
                                        (box.min[2] + box.max[2]) * 0.5f};
                fallAround(middle, kSeconds);
                const char* const kind = type == kWeatherRain ? "rain" : "snow";
                int32_t here = 0;
                std::map<std::string, int32_t> indoors;
                for (int32_t i = 0; i < kWeatherDrops; ++i) {
                    const CVector& drop = gWeather->drops[i];
                    here += inside(drop, box) ? 1 : 0;
                    for (const levelbuilder::SRoomPlan& closed : plan.rooms) {
                        if (!closed.outdoors && inside(drop, closed.box)) {
                            ++indoors[closed.name];
                        }
                    }
                }
                EXPECT_EQ(indoors, (std::map<std::string, int32_t>{}))
                    << kind << " inside closed rooms with the camera in " << room.name;
                if (room.outdoors) {
                    EXPECT_GT(here, 0) << kind << " keeps out of the open " << room.name;
                }
            }
            gWeather->freeMemory();
            gWeather->clear();
            gWeather->allocMemory();
        }
        EXPECT_TRUE(anyClosed) << "the level has a closed room";
        gPortalSet.free();
    }
}

}  // namespace
