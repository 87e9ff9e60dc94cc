// Rain, snow and lightning drawn through the OpenGL back end.
#include "core/world/weather.h"
#include "engine/drawSettings.h"
#include "support/random.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <vector>

// Rain, snow and a lightning flash drawn with the world through the OpenGL back end over blue
// level water, read back.

namespace {

// Looking down at the water 16 below the eye.
const CVector kEye = {32.0f, 24.0f, 8.0f};
const CVector kLookingDown = {0.6f, 0.0f, 0.0f};

class WeatherGLTest : public WorldGLTest {
protected:
    void SetUp() override {
        WorldGLTest::SetUp();
        savedReflection = reflectionFlag;
        savedBump = bumpMapFlag;
        reflectionFlag = 0;
        bumpMapFlag = 0;
        load(emptyRoomLevel(1));
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        setUpLevelWater(8.0f, 0, 0, 255);
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->centre = kEye;
        // The drops fall where the shared generator puts them: the same places whatever ran before
        // (a seed that puts a fair number of thin rain streaks in view).
        seedRandom(2);
    }
    void TearDown() override {
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->boltBrightness = 0.0f;
        gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
        resetLevelWater();
        reflectionFlag = savedReflection;
        bumpMapFlag = savedBump;
        WorldGLTest::TearDown();
    }
    std::vector<uint32_t> frame() { return drawFrame(kEye, kLookingDown); }
    // How many pixels are brighter than in the plain frame; a darker channel anywhere fails.
    static int32_t brighterPixels(const std::vector<uint32_t>& plain, const std::vector<uint32_t>& drawn) {
        int32_t brighter = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            bool more = false;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const uint32_t a = plain[i] >> shift & 0xFF;
                const uint32_t b = drawn[i] >> shift & 0xFF;
                EXPECT_GE(b, a) << "pixel " << i << " darkened: drawn over, not added";
                more = more || b > a;
            }
            brighter += more ? 1 : 0;
        }
        return brighter;
    }
    int32_t savedReflection = 0;
    int32_t savedBump = 0;
};

// Drops add their colour to the water under them: red and green rise, nothing darkens.
TEST_F(WeatherGLTest, RainAndSnowAreAddedToTheFrame) {
    for (const int32_t type : {kWeatherRain, kWeatherSnow}) {
        gWeather->setType(kWeatherNone);
        const std::vector<uint32_t> plain = frame();
        ASSERT_EQ(at(plain, 32, 40) & 0xFF, 0xFFu) << "the blue water below";
        gWeather->setType(type);
        gWeather->strikeTimer = 1.0e9f;
        const std::vector<uint32_t> drawn = frame();
        EXPECT_GT(brighterPixels(plain, drawn), 10) << "type " << type;
    }
}

// A flash lays an additive grey over the whole frame.
TEST_F(WeatherGLTest, ALightningFlashBrightensTheWholeFrame) {
    const std::vector<uint32_t> plain = frame();
    gWeather->setType(kWeatherPrestorm);
    gWeather->flashOn = 1;
    gWeather->flashTime = 0.5f;
    const std::vector<uint32_t> flashed = frame();
    EXPECT_EQ(brighterPixels(plain, flashed), kWidth * kHeight);
    // Half a second of flash is grey 127 added: the water's red 0x40 becomes 0xBF.
    const uint32_t water = at(flashed, 32, 40);
    EXPECT_NEAR(static_cast<int32_t>(water >> 16 & 0xFF), 0x40 + 127, 2);
    EXPECT_EQ(water & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int32_t>(at(flashed, 32, 2) >> 8 & 0xFF), static_cast<int32_t>(at(plain, 32, 2) >> 8 & 0xFF) + 127, 2);
}

}  // namespace
