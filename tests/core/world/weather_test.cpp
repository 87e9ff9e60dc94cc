// The weather: types, drops falling and wrapping, lightning, thunder, wind and drawing.
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/weather.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the weather's sound requests; every play gets a fresh handle.
class RecordingSound : public CSoundCallListener {
public:
    // The handle is the new length of plays, so it starts at 1 and can't be 0, the value the
    // fixture gives gWeatherAmbientHandle and gWeatherRainHandle. Clearing plays makes the
    // numbering start at 1 again.
    int32_t play(const void*, const char* sound, const CVector&, const CVector*, float) override {
        plays.emplace_back(sound);
        return static_cast<int32_t>(plays.size());
    }
    int32_t playWithoutPosition(const void*, const char* sound) override {
        plays.emplace_back(sound);
        return static_cast<int32_t>(plays.size());
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    // Kept apart from plays, so the wind test can tell a sound that was cached from one that was
    // played.
    void cacheSamples(const char* sound) override { cached.emplace_back(sound); }

    std::vector<std::string> plays;
    std::vector<std::string> cached;
};

class WeatherTest : public ::testing::Test {
protected:
    // gWeather, gGame and gMission are globals shared with other tests, so whatever a test changes
    // in them is either saved here for TearDown or set to a known value. The texture cache has to
    // exist before the textures are added.
    void SetUp() override {
        initTextureCache(64);
        initScratchMemory();
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        setSoundCallListener(&sound);
        std::strcpy(savedRoot, gMission.rootName);
        savedStep = gGame->frameStep;
        gWeather->freeMemory();
        gWeather->clear();
        // Drop positions are judged relative to this point: with rain's half width of 50 the
        // column spans x 50 to 150 and z -90 to 10.
        gWeather->centre = CVector{100.0f, 10.0f, -40.0f};
        gWeather->ambientSound[0] = '\0';
        gWeatherAmbientHandle = 0;
        gWeatherRainHandle = 0;
    }
    void TearDown() override {
        gWeather->freeMemory();
        gWeather->clear();
        gWeather->boltBrightness = 0.0f;
        gWeather->ambientSound[0] = '\0';
        gWeatherAmbientHandle = 0;
        gWeatherRainHandle = 0;
        gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
        // The listener is a member of this fixture and is destroyed soon after TearDown, so the
        // global pointer to it has to be cleared here.
        setSoundCallListener(nullptr);
        std::strcpy(gMission.rootName, savedRoot);
        gGame->frameStep = savedStep;
        freeScratchMemory();
        killTextureCache();
    }
    RecordingSound sound;
    char savedRoot[kMissionNameSize] = {};
    float savedStep = 0.0f;
};

TEST_F(WeatherTest, SettingATypeSetsItsSpeedColumnAndDrops) {
    struct Case {
        int32_t type;
        float speed;
        float half;
        bool drops;
    };
    const Case cases[] = {{kWeatherRain, 40.0f, 50.0f, true}, {kWeatherSnow, 10.0f, 40.0f, true},
                          {kWeatherPrestorm, 10.0f, 40.0f, false}};
    for (const Case& c : cases) {
        // Freeing sets the type back to none and drops the arrays. Without it the drops of the
        // case before could still be there when prestorm is checked for having none.
        gWeather->freeMemory();
        gWeather->setType(c.type);
        EXPECT_EQ(gWeather->type, c.type);
        EXPECT_EQ(gWeather->fallSpeed, c.speed);
        EXPECT_EQ(gWeatherBoxHalf, c.half);
        EXPECT_GE(gWeather->strikeTimer, 10.0f);
        EXPECT_LE(gWeather->strikeTimer, 20.0f);
        ASSERT_EQ(gWeather->drops != nullptr, c.drops) << "type " << c.type;
        if (!c.drops) {
            continue;
        }
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            const CVector& p = gWeather->drops[i];
            EXPECT_LE(std::fabs(p.x - 100.0f), c.half);
            EXPECT_LE(std::fabs(p.z + 40.0f), c.half);
            // No level: the floor is 25 below the probed point (height 0 while it was placed).
            EXPECT_EQ(gWeather->floors[i], -25.0f);
            // Heights reach 50 up from the floor, -25 + 50 = 25, for rain and snow alike, although
            // their half widths differ.
            EXPECT_GE(p.y, -25.0f);
            EXPECT_LE(p.y, 25.0f);
        }
    }
}

TEST_F(WeatherTest, TheSameTypeAgainChangesNothing) {
    gWeather->setType(kWeatherSnow);
    // setType draws a timer between 10 and 20, so a 3 that survives shows that the second call
    // left the timer alone.
    gWeather->strikeTimer = 3.0f;
    gWeather->drops[0] = CVector{1.0f, 2.0f, 3.0f};
    gWeather->setType(kWeatherSnow);
    EXPECT_EQ(gWeather->strikeTimer, 3.0f);
    EXPECT_EQ(gWeather->drops[0].x, 1.0f);
}

TEST_F(WeatherTest, DropsFallWrapAcrossTheColumnAndRespawnAboveTheirFloor) {
    gWeather->setType(kWeatherRain);
    // Rain falls at 40, so one update moves a drop down by 40 x 0.1 = 4.
    gGame->frameStep = 0.1f;
    CVector* const d = gWeather->drops;
    float* const f = gWeather->floors;
    // 0: falls 4. 1: below its floor after the fall. 2: past +x of the column. 3: past -z.
    d[0] = CVector{100.0f, 20.0f, -40.0f};
    f[0] = 0.0f;
    // 2 - 4 = -2 is under the floor at 0, so this drop has to start again from above.
    d[1] = CVector{100.0f, 2.0f, -40.0f};
    f[1] = 0.0f;
    // x is 51 from the centre at 100, one past the half width of 50. The wrap takes off the full
    // width of 100 and leaves 51, just inside the opposite side.
    d[2] = CVector{151.0f, 30.0f, -40.0f};
    f[2] = 0.0f;
    // z is 51 below the centre at -40, so the wrap adds 100 and gives 9.
    d[3] = CVector{100.0f, 30.0f, -91.0f};
    f[3] = 0.0f;
    // Far longer than the step, so no thunder can join the rain in the recorded sounds.
    gWeather->strikeTimer = 100.0f;
    gWeather->update();
    EXPECT_FLOAT_EQ(d[0].y, 16.0f);
    EXPECT_EQ(f[0], 0.0f) << "no probe without a wrap";
    EXPECT_GE(d[1].y, 50.0f);
    EXPECT_LE(d[1].y, 62.5f);
    EXPECT_FLOAT_EQ(d[2].x, 51.0f);
    EXPECT_FLOAT_EQ(d[3].z, 9.0f);
    for (const int32_t i : {2, 3}) {
        // Re-probed after the fall: 26 - 25.
        EXPECT_FLOAT_EQ(f[i], 1.0f) << i;
        // A wrapped drop also gets a new height, up to 50 above its new floor of 1.
        EXPECT_GE(d[i].y, 1.0f);
        EXPECT_LE(d[i].y, 51.0f);
    }
    EXPECT_EQ(sound.plays, std::vector<std::string>{"rain.wav"});
    // The loop's handle still plays: no second request.
    gWeather->update();
    EXPECT_EQ(sound.plays.size(), 1u);
}

// Each round rearms the timer with 0.05, less than the step of 0.1, so it runs out in that very
// update. The new timer is at least 10 again, and exactly one sound is asked for whichever way the
// round goes.
TEST_F(WeatherTest, LightningStrikesOrThundersWhenItsTimerRunsOut) {
    gWeather->setType(kWeatherPrestorm);
    gGame->frameStep = 0.1f;
    int32_t strikes = 0;
    int32_t distant = 0;
    for (int32_t i = 0; i < 60; ++i) {
        sound.plays.clear();
        // Without this a flash left from an earlier strike would still be on in a round that only
        // thunders.
        gWeather->flashOn = 0;
        gWeather->strikeTimer = 0.05f;
        gWeather->update();
        ASSERT_EQ(sound.plays.size(), 1u);
        EXPECT_GE(gWeather->strikeTimer, 10.0f);
        // The bolt is at full brightness in both outcomes; only the flash tells a strike from
        // distant thunder.
        EXPECT_EQ(gWeather->boltBrightness, 1.0f);
        if (sound.plays[0] == "light-thunder?.wav @ 5.0") {
            ++strikes;
            EXPECT_EQ(gWeather->flashOn, 1);
            EXPECT_GE(gWeather->flashTime, 0.1f);
            EXPECT_LE(gWeather->flashTime, 0.6f);
        } else {
            ++distant;
            EXPECT_EQ(sound.plays[0], "light-thunder?.wav");
            EXPECT_EQ(gWeather->flashOn, 0);
        }
    }
    // The outcome varies from round to round, so only the presence of both kinds is checked, not
    // their share.
    EXPECT_GT(strikes, 0);
    EXPECT_GT(distant, 0);
    EXPECT_EQ(gWeather->drops, nullptr) << "prestorm has no drops";
}

TEST_F(WeatherTest, FlashAndBoltFadeWithTheFrames) {
    gGame->frameStep = 0.05f;
    gWeather->strike(0.1f, true);
    gWeather->update();
    EXPECT_EQ(gWeather->flashOn, 1);
    EXPECT_FLOAT_EQ(gWeather->boltBrightness, 0.5f);
    gWeather->update();
    gWeather->update();
    EXPECT_EQ(gWeather->flashOn, 0);
    // Three steps of 0.05 take off more than the 0.1 given, so an exact 0 shows that the time is
    // held at zero and does not go negative.
    EXPECT_EQ(gWeather->flashTime, 0.0f);
    EXPECT_EQ(gWeather->boltBrightness, 0.0f);
    // A strike without thunder flashes silently.
    sound.plays.clear();
    gWeather->strike(0.2f, false);
    EXPECT_TRUE(sound.plays.empty());
    // The bolt had faded to 0 before this call, so the 0 shows that a strike without thunder
    // doesn't light it again.
    EXPECT_EQ(gWeather->boltBrightness, 0.0f);
}

TEST_F(WeatherTest, TheNoFlashFlagEndsAFlashButKeepsTheThunder) {
    ASSERT_NE(gEventList, nullptr);
    gEventList->setGameFlag("noLightningFlash", true);
    // One step uses up only 0.01 of the 0.5 second flash, so the flash can end in this update only
    // because of the flag.
    gGame->frameStep = 0.01f;
    gWeather->strike(0.5f, true);
    gWeather->update();
    gEventList->setGameFlag("noLightningFlash", false);
    EXPECT_EQ(gWeather->flashOn, 0);
    EXPECT_EQ(gWeather->flashTime, 0.0f);
    EXPECT_EQ(sound.plays, std::vector<std::string>{"light-thunder?.wav @ 5.0"});
    // Without the flag the next flash lasts.
    gWeather->strike(0.5f, true);
    gWeather->update();
    EXPECT_EQ(gWeather->flashOn, 1);
}

TEST_F(WeatherTest, TheWindFollowsTheMissionName) {
    struct Case {
        const char* root;
        const char* wind;
        bool cached;
    };
    // Case doesn't matter in the mission name, but the whole name has to match: LA_SWAMP2 gets no
    // wind. The eerie wind is played without being cached first.
    const Case cases[] = {
        {"LA_SWAMP", "wind-lou.wav", true},           {"la_swamp", "wind-lou.wav", true},
        {"DE_C3BRIDGE", "wind-germany.wav", true},    {"DE_C2COURTYARD", "wind-eerie.wav", false},
        {"LA_SWAMP2", "", false},                     {"", "", false},
    };
    for (const Case& c : cases) {
        sound.cached.clear();
        sound.plays.clear();
        // A handle left from the case before would count as a loop still playing, and update would
        // not ask for the new wind.
        gWeatherAmbientHandle = 0;
        std::strcpy(gMission.rootName, c.root);
        gWeather->selectAmbientSound();
        EXPECT_STREQ(gWeather->ambientSound, c.wind) << c.root;
        EXPECT_EQ(sound.cached.size(), c.cached ? 1u : 0u) << c.root;
        gWeather->update();
        EXPECT_EQ(sound.plays.size(), c.wind[0] != '\0' ? 1u : 0u) << c.root;
    }
}

TEST_F(WeatherTest, FreeingTurnsTheWeatherOff) {
    gWeather->setType(kWeatherRain);
    gWeather->freeMemory();
    // The type has to fall back to none along with the arrays. If it stayed at rain, the next
    // setType would take rain for a repeat and leave the drops null.
    EXPECT_EQ(gWeather->type, kWeatherNone);
    EXPECT_EQ(gWeather->drops, nullptr);
    EXPECT_EQ(gWeather->floors, nullptr);
    // Rain again allocates anew.
    gWeather->setType(kWeatherRain);
    EXPECT_NE(gWeather->drops, nullptr);
}

// Drawn through the null back end, the camera at the origin looking along +z.
class WeatherDrawTest : public WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        for (const char* name : {"RAINDRP1.TIF", "SNOWFLKE.TIF", "LBOLT.TIF", "BBWHITE.RAW"}) {
            addColourTexture(name, 0xFFFFFFFFu);
        }
        // The camera stands in the middle of the column, so drops lie both in front of it and
        // behind it.
        gWeather->centre = CVector{0.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        // The back end is unbound before the base class kills the texture cache, the reverse of
        // the order in SetUp.
        resetRendererBinding();
        restoreLayerDefaults();
        WeatherTest::TearDown();
    }
};

TEST_F(WeatherDrawTest, DropsInFrontGoOutInBatchesOfAtMost200Triangles) {
    for (const int32_t type : {kWeatherRain, kWeatherSnow}) {
        gWeather->freeMemory();
        gWeather->setType(type);
        int32_t inFront = 0;
        for (int32_t i = 0; i < kWeatherDrops; ++i) {
            // The camera looks along +z, so z is the depth here; drops nearer than 1 or behind the
            // eye are not expected in the lists.
            inFront += gWeather->drops[i].z >= 1.0f ? 1 : 0;
        }
        vyxnull::clearCalls();
        gWeather->render();
        int32_t quads = 0;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            ASSERT_EQ(list.name, "polyListD3DL");
            EXPECT_LE(list.triangles, 200);
            EXPECT_NE(list.flags & 64, 0);
            EXPECT_NE(list.flags & kRenderBlended, 0) << "destination blend 1 adds only while blending";
            // Each drop is a quad of two triangles, so a full batch of 200 triangles holds 100
            // drops.
            quads += list.triangles / 2;
            for (int32_t v = 0; v < list.count; ++v) {
                EXPECT_EQ(list.vertex<SVertexD3DL>(v).color, 0xFF8080AAu);
            }
        }
        EXPECT_EQ(quads, inFront) << "type " << type;
        // More than 200 drops need at least three batches, which makes sure the split is really
        // exercised.
        EXPECT_GT(inFront, 200);
        EXPECT_EQ(vyxnull::renderState().destBlend, 0);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0) << "blending is put back";
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    }
}

TEST_F(WeatherDrawTest, AFlashCoversTheScreenAdditivelyAndPrestormSendsNoDrops) {
    gWeather->setType(kWeatherPrestorm);
    gWeather->strike(0.5f, true);
    vyxnull::clearCalls();
    gWeather->render();
    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    ASSERT_EQ(lists.size(), 2u) << "the flash and the bolt";
    EXPECT_EQ(lists[0].name, "polyListD3DTL");
    const SVertexD3DTL corner = lists[0].vertex<SVertexD3DTL>(2);
    EXPECT_EQ(corner.sx, 64.0f);
    EXPECT_EQ(corner.sy, 48.0f);
    EXPECT_EQ(corner.color, 0xFF7F7F7Fu);  // (int)(0.5 x 255) = 127
    EXPECT_NE(lists[0].flags & kRenderBlended, 0);
    EXPECT_NE(lists[1].flags & kRenderBlended, 0);
    EXPECT_EQ(lists[1].name, "polyListD3DL");
    EXPECT_EQ(lists[1].triangles, 2);
    std::vector<std::string> blends;
    for (const std::string& call : vyxnull::calls()) {
        // rfind with position 0 matches only at the start of the string, so this is a prefix test.
        if (call.rfind("setDestBlend", 0) == 0) {
            blends.push_back(call);
        }
    }
    // The flash and the bolt each switch to additive blending and back. A pass for drops would add
    // a further pair.
    const std::vector<std::string> expected = {"setDestBlend 1", "setDestBlend 0", "setDestBlend 1",
                                               "setDestBlend 0"};
    EXPECT_EQ(blends, expected);
}

}  // namespace
