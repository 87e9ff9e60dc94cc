// Light bulbs: set-up, switching by conditions, the hum, the halo, fading and fog.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/liteBulb.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "tools/models/modelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A bulb block's own lines as a mission of the class version holds them; the keys an old version
// carries and drops get the values of legacy.
struct SBulbLines {
    std::string modelName = "bulb.smf";
    // Empty means no hum, so only tests that name a sound get one.
    std::string loopWavName;
    int32_t groundType = 0;
    int32_t collisionFlag = 0;  // version 1 only
    int32_t lightState = 0;
    // Kept in the order the block writes them. The light packs them with alpha on top, so 0x11,
    // 0x22, 0x33 and 0x80 become 0x80112233.
    int32_t colour[4] = {255, 255, 255, 255};  // red, green, blue, alpha
    int32_t lightEmitLight = 1;
    // The value matches what the class keeps when a version 1 or 2 block has no radius, and the
    // version test counts on that.
    float lightRadius = 22.0f;  // above version 2
    std::string liteOnEvent;
    std::string liteOffEvent;
    std::string liteOnWavName;
    std::string liteOffWavName;
    int32_t lightHaloFlag = 0;
    // In the bulb's own space, so the heading turns it along with the bulb.
    float lightPosOffset[3] = {0.0f, 0.0f, 0.0f};
    std::string lightTexture = "streetlite.tif";
    int32_t isTransparent = 0;
    int32_t castShadows = 0;  // from version 5
    std::string legacyDarkMap = "darkmap.tif";
};

// Writes the keys in the order the save test expects, since saved blocks are compared as whole
// text. A version 3 block, for example, has the radius and the dark map keys but neither
// collisionFlag nor castShadows.
void bulbLines(missionwriter::CBlock& block, const int32_t version, const SBulbLines& p) {
    block.string(p.modelName, "modelName").string(p.loopWavName, "loopWavName").intValue(p.groundType, "groundType");
    if (version == 1) {
        block.intValue(p.collisionFlag, "collisionFlag");
    }
    block.intValue(p.lightState, "lightState")
        .intValue(p.colour[0], "haloColorRed")
        .intValue(p.colour[1], "haloColorGreen")
        .intValue(p.colour[2], "haloColorBlue")
        .intValue(p.colour[3], "haloColorAlpha")
        .intValue(p.lightEmitLight, "lightEmitLight");
    if (version > 2) {
        block.floatValue(p.lightRadius, "lightRadius");
    }
    block.string(p.liteOnEvent, "liteOnEvent")
        .string(p.liteOffEvent, "liteOffEvent")
        .string(p.liteOnWavName, "liteOnWavName")
        .string(p.liteOffWavName, "liteOffWavName")
        .intValue(p.lightHaloFlag, "lightHaloFlag");
    // Keys that loading drops. Their values are fixed here, as nothing of them may show up in the
    // saved block.
    if (version < 6) {
        block.intValue(1, "lightNoShadowFlag").floatValue(45.0f, "lightFOVinDegrees");
    }
    block.vector(p.lightPosOffset[0], p.lightPosOffset[1], p.lightPosOffset[2], "lightPosOffset");
    if (version < 6) {
        block.vector(0.5f, 0.25f, 0.0f, "lightOrientOffset");
    }
    block.string(p.lightTexture, "lightTexture");
    if (version < 4) {
        // Although it is dropped, the texture name is still read as a string with a length limit,
        // which the overlong text test relies on.
        block.intValue(2, "darkMapType").string(p.legacyDarkMap, "darkmapTexture").floatValue(0.7f, "darkMapIntensity");
    }
    block.intValue(p.isTransparent, "isTransparent");
    if (version >= 5) {
        block.intValue(p.castShadows, "castShadows");
    }
}

// Keeps the sound options each play found and which handle still plays.
class HumLog : public CSoundCallLog {
public:
    int32_t play(const void* owner, const char* sound, const CVector& at, const CVector* follow,
                 const float delay) override {
        // The options are read during the call, because the bulb pops them again once play
        // returns.
        positionTypes.push_back(nextSfxOptions().playbackPosType);
        depths.push_back(nextSfxOptionsDepth());
        return CSoundCallLog::play(owner, sound, at, follow, delay);
    }
    // A handle counts as playing only while a test has put it in playingHandle. Handle 0 never
    // does, and the initial -1 stands for nothing playing.
    bool isPlaying(const int32_t handle) override { return handle != 0 && handle == playingHandle; }
    std::vector<int32_t> positionTypes;
    std::vector<int32_t> depths;
    int32_t playingHandle = -1;
};

class LiteBulbTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        addColourTexture("streetlite.tif", 0xFFFFFFFF);
        // The bulb: a small box first, a bigger shade after it that the box must not take in.
        modelwriter::SModelDesc bulb;
        // The order of the parts matters: the box and the drawing both come from the first mesh,
        // so swapping the two would turn the expected half size of 0.5 into 3.0.
        bulb.parts.push_back({"glass", 1, modelwriter::boxMesh(0.5f, "white")});
        bulb.parts.push_back({"shade", 1, modelwriter::boxMesh(3.0f, "white")});
        folder.write("models/bulb.smb", modelwriter::smbBinary(bulb));
        folder.write("models/nothing.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
        gGameView.mode = 0;
        gDynamicLightCount = 0;
        // The level's one room is in view, so frame lights there are taken.
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
    }
    void TearDown() override {
        // View mode, the light count and fog are global, and a test that stops at a failed
        // assertion would otherwise pass them on to the next.
        gGameView.mode = 0;
        gDynamicLightCount = 0;
        CMini3D::disableFog();
        PropFixture::TearDown();
    }
    // Loads a bulb from written lines and also runs setup, unlike a plain loadProp. The default
    // place is 20 units straight ahead of the test camera, in view and in the middle of the
    // screen.
    CLiteBulb& bulb(const SBulbLines& lines, const CVector& at = {0.0f, 0.0f, 20.0f}, const float heading = 0.0f,
                    const int32_t version = CLiteBulb::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        bulbLines(block, version, lines);
        CLiteBulb& b = loadProp<CLiteBulb>("CLiteBulb", block, version);
        b.setup();
        return b;
    }
    // One frame as the loop runs it: the set's frame lights start empty.
    static void frame(CLiteBulb& b) {
        // A lit bulb adds its light on each process call, so without this reset three frames would
        // read 1, 2 and 3 lights.
        gDynamicLightCount = 0;
        b.process(1.0f / 30.0f);
    }
};

TEST_F(LiteBulbTest, SetupTakesTheFirstMeshBoxAndDrawsInTheSecondPass) {
    CLiteBulb& b = bulb(SBulbLines{});
    EXPECT_TRUE(vectorNear(b.box.min, CVector{-0.5f, -0.5f, -0.5f}));
    EXPECT_TRUE(vectorNear(b.box.max, CVector{0.5f, 0.5f, 0.5f}));
    // The halo takes its size from the bounding radius, so a model change also resizes the halo.
    EXPECT_FLOAT_EQ(b.haloSize, b.boundRadius);
    EXPECT_GT(b.haloSize, 0.0f);
    EXPECT_EQ(b.renderSecond, 1);
}

TEST_F(LiteBulbTest, ModelWithoutMeshesHasAnEmptyBoxAndDrawsNothing) {
    SBulbLines lines;
    lines.modelName = "nothing.smf";
    // Lit and with the halo asked for, so that only the missing mesh can explain why neither pass
    // draws.
    lines.lightState = 1;
    lines.lightHaloFlag = 1;
    CLiteBulb& b = bulb(lines);
    EXPECT_TRUE(vectorNear(b.box.min, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(b.box.max, CVector{0.0f, 0.0f, 0.0f}));
    vyxnull::clearCalls();
    EXPECT_EQ(b.render(), 0);
    EXPECT_EQ(b.renderSecondPass(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(LiteBulbTest, ConditionsSwitchTheBulbWithOneSoundAndOneLightAFrame) {
    CSoundCallLog sounds;
    SBulbLines lines;
    lines.liteOnEvent = "lightsOn";
    lines.liteOffEvent = "lightsOff";
    lines.liteOnWavName = "on.wav";
    lines.liteOffWavName = "off.wav";
    // Four different bytes, so a swapped channel would show in the packed colour.
    lines.colour[0] = 0x11;
    lines.colour[1] = 0x22;
    lines.colour[2] = 0x33;
    lines.colour[3] = 0x80;
    lines.lightRadius = 30.0f;
    lines.castShadows = 1;
    // Two units along the bulb's forward. With the quarter turn this adds to x, so the light
    // stands at 12 instead of 10.
    lines.lightPosOffset[2] = 2.0f;
    // A quarter turn: the bulb's forward (+z) is the world's +x.
    CLiteBulb& b = bulb(lines, CVector{10.0f, 5.0f, 20.0f}, 1.5707964f);

    // With neither event set the bulb keeps its loaded state and makes no sound.
    frame(b);
    EXPECT_EQ(b.lightState, 0);
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_TRUE(sounds.played.empty());

    // The event persists, so its condition holds in all three frames. The light is added each
    // time, but the sound plays only on the change, once.
    gEventList->setPersistentEvent("lightsOn", true);
    for (int32_t i = 0; i < 3; ++i) {
        frame(b);
        EXPECT_EQ(b.lightState, 1);
        ASSERT_EQ(gDynamicLightCount, 1) << "frame " << i;
        EXPECT_TRUE(vectorNear(gDynamicLights[0].position, CVector{12.0f, 5.0f, 20.0f}));
        EXPECT_FLOAT_EQ(gDynamicLights[0].range, 30.0f);
        EXPECT_EQ(gDynamicLights[0].colour, 0x80112233u);
        EXPECT_EQ(gDynamicLightFlags[0][0], 0);
        EXPECT_EQ(gDynamicLightFlags[0][1], 1) << "castShadows is the light's last word";
    }
    EXPECT_EQ(sounds.played, std::vector<std::string>{"on.wav"});
    EXPECT_EQ(b.selfIlluminated, 1) << "glows from the frame after it switched on";

    // Aura vision withholds the light without switching the bulb off.
    gGameView.mode = kViewModeAura;
    frame(b);
    EXPECT_EQ(gDynamicLightCount, 0) << "no light in aura vision";
    gGameView.mode = 0;

    // The on event is cleared before the off event is set, so only one of the two conditions
    // holds.
    gEventList->setPersistentEvent("lightsOn", false);
    gEventList->setPersistentEvent("lightsOff", true);
    frame(b);
    // A second frame is needed because selfIlluminated follows the switch one frame late, here as
    // when switching on.
    frame(b);
    EXPECT_EQ(b.lightState, 0);
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_EQ(b.selfIlluminated, 0);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"on.wav", "off.wav"}));
}

TEST_F(LiteBulbTest, HumStartsAtARandomPointUnderItsOwnOptionsAndOnlyWhenStopped) {
    HumLog sounds;
    // Depths are compared with this starting value, so the test does not depend on the stack being
    // empty.
    const int32_t baseDepth = nextSfxOptionsDepth();
    SBulbLines lines;
    // lightState keeps its 0, so the bulb hums while it is off.
    lines.loopWavName = "hum.wav";
    CLiteBulb& b = bulb(lines);
    frame(b);
    ASSERT_EQ(sounds.played, std::vector<std::string>{"hum.wav"});
    EXPECT_EQ(sounds.positionTypes[0], 2) << "a fraction of the sample";
    EXPECT_EQ(sounds.depths[0], baseDepth + 1) << "options pushed before the start position is set";
    EXPECT_EQ(nextSfxOptionsDepth(), baseDepth) << "and popped after";
    // Makes the log report the hum as still running, so the next frame has to leave it alone.
    // Setting -1 further down makes the same handle look ended.
    sounds.playingHandle = b.loopSoundHandle;
    frame(b);
    EXPECT_EQ(sounds.played.size(), 1u) << "a playing hum is left alone";
    sounds.playingHandle = -1;
    frame(b);
    EXPECT_EQ(sounds.played.size(), 2u) << "an ended hum starts again";

    HumLog quiet;
    // Without a loop sound, process plays nothing.
    CLiteBulb& silent = bulb(SBulbLines{});
    frame(silent);
    EXPECT_TRUE(quiet.played.empty());
}

// All five rows fit 0.2 + 0.8 (1 - |x|) (1 - |y|), with x and y running from -1 to 1 across the
// screen. At (-0.5, 0.5) that is 0.2 + 0.8 * 0.25 = 0.4. The fade bottoms out at 0.2, so a halo at
// the edge is dim but not gone.
TEST(LiteBulbHaloTest, FadeFallsTowardTheScreenEdges) {
    const struct {
        float x;
        float y;
        float fade;
    } rows[] = {
        {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.2f}, {-1.0f, 0.0f, 0.2f}, {0.5f, 0.0f, 0.6f}, {-0.5f, 0.5f, 0.4f},
    };
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(CLiteBulb::haloFade(row.x, row.y), row.fade) << row.x << ", " << row.y;
    }
}

TEST_F(LiteBulbTest, HaloIsAnAdditiveSquareFadedByItsPlaceOnScreen) {
    // The test camera sits at the origin looking along +z on a 64 x 48 view, so a bulb at
    // (x, y, z) projects to (x / z, 4 y / 3 z); the halo lies on the same line of sight.
    const struct {
        CVector at;
        // 255 times the edge fade. The second bulb projects to x 0.5, fade 0.6, alpha 153; the
        // third to (0.5, 0.5), fade 0.4, alpha 102; the last to 0.95 both ways, fade 0.202, alpha
        // 51.
        uint32_t alpha;
    } rows[] = {
        {{0.0f, 0.0f, 20.0f}, 255},
        {{10.0f, 0.0f, 20.0f}, 153},
        {{10.0f, 7.5f, 20.0f}, 102},
        {{19.0f, 14.25f, 20.0f}, 51},
    };
    SBulbLines lines;
    lines.lightState = 1;
    lines.lightHaloFlag = 1;
    lines.colour[0] = 0x40;
    lines.colour[1] = 0x50;
    lines.colour[2] = 0x60;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alpha);
        CLiteBulb& b = bulb(lines, row.at);
        // Set by hand because render is not called here, and the second pass returns 0 for a bulb
        // that was not drawn.
        b.drawnFlag = 1;
        vyxnull::clearCalls();
        EXPECT_EQ(b.renderSecondPass(), 1);
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        EXPECT_EQ(list.count, 4);
        EXPECT_EQ(list.triangles, 2);
        const SVertexD3DL corner = list.vertex<SVertexD3DL>(0);
        // Alpha is the top byte; the tolerance of 1 allows for rounding.
        EXPECT_NEAR(static_cast<double>(corner.color >> 24), row.alpha, 1.0);
        EXPECT_EQ(corner.color & 0xFFFFFFu, 0x405060u);
        // The same in all rows although the bulbs stand in different places, so the vertices are
        // relative to the halo and do not carry its world position.
        EXPECT_FLOAT_EQ(corner.x, 4.0f * b.haloSize);
        EXPECT_FLOAT_EQ(corner.y, 4.0f * b.haloSize);
        // The texture coordinates run from 0.05 to 0.95, which keeps the outermost edge of the
        // texture out of the square.
        EXPECT_FLOAT_EQ(corner.u, 0.05f);
        EXPECT_FLOAT_EQ(list.vertex<SVertexD3DL>(2).v, 0.95f);
        // The mask picks bits 0x80, 0x40 and 0x08, of which only 0x40 may be set.
        EXPECT_EQ(list.flags & 0xC8, 0x40) << "render flags 64, no fog";
        std::vector<std::string> blends;
        // Collects the destination blend changes in call order, so a missing restore or an extra
        // change alters the list.
        for (const std::string& call : vyxnull::calls()) {
            if (call.rfind("setDestBlend", 0) == 0) {
                blends.push_back(call);
            }
        }
        EXPECT_EQ(blends, (std::vector<std::string>{"setDestBlend 1", "setDestBlend 0"})) << "additive";
        // Everything put back.
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
        EXPECT_EQ(CMini3D::destBlend, 0);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    }
}

TEST_F(LiteBulbTest, FogIsSwitchedOffForTheHaloAndFadesIt) {
    // Fog runs from 0 to 40, so its strength at a depth is simply the depth divided by 40.
    CMini3D::setFog(0, 0, 0, 0.0f, 40.0f);
    CMini3D::enableFog();
    SBulbLines lines;
    lines.lightState = 1;
    lines.lightHaloFlag = 1;
    // Placed on the camera's axis, where the edge fade is 1, so the lower alpha comes from fog
    // alone: 1 - 18.85 / 40 is 0.529, which gives 134.
    CLiteBulb& b = bulb(lines, CVector{0.0f, 0.0f, 20.0f});
    b.drawnFlag = 1;
    vyxnull::clearCalls();
    b.renderSecondPass();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // The halo's own list must carry no fog, yet fog has to be on again afterwards for whatever is
    // drawn next.
    EXPECT_EQ(list.flags & kRenderFog, 0);
    // The halo is 1.15 nearer than the bulb: 18.85 of the fog's 40.
    const uint32_t alpha = static_cast<uint32_t>((1.0f - 18.85f / 40.0f) * 255.0f);
    EXPECT_NEAR(static_cast<double>(list.vertex<SVertexD3DL>(0).color >> 24), alpha, 1.0);
    EXPECT_EQ(CMini3D::fogEnabled, 1) << "fog back on";
}

TEST_F(LiteBulbTest, NoHaloWhenOffUndrawnInAuraVisionOrOffScreen) {
    const struct {
        const char* why;
        int32_t state;
        int32_t haloFlag;
        int32_t drawn;
        int32_t viewMode;
        float z;
        // The second pass returns 0 only in the row where the bulb was not drawn. The other rows
        // return 1 although no list is issued, so the result says nothing about the halo.
        int32_t result;
    } rows[] = {
        {"not drawn", 1, 1, 0, 0, 20.0f, 0},  {"no halo flag", 1, 0, 1, 0, 20.0f, 1},
        {"off", 0, 1, 1, 0, 20.0f, 1},        {"aura vision", 1, 1, 1, kViewModeAura, 20.0f, 1},
        {"behind the camera", 1, 1, 1, 0, -20.0f, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        SBulbLines lines;
        lines.lightState = row.state;
        lines.lightHaloFlag = row.haloFlag;
        CLiteBulb& b = bulb(lines, CVector{0.0f, 0.0f, row.z});
        // Forced on for the bulb behind the camera too, so the halo code has to reject that
        // position itself.
        b.drawnFlag = row.drawn;
        gGameView.mode = row.viewMode;
        vyxnull::clearCalls();
        EXPECT_EQ(b.renderSecondPass(), row.result);
        EXPECT_TRUE(vyxnull::lists().empty());
        // Leaving early must not leave the halo's render flags behind.
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
        gGameView.mode = 0;
    }
}

// The world set's actor pass counts what a lit bulb's halo draws (one square: two triangles, four
// vertices) as the light-halo statistic; the bulb's own mesh counts for the actors only.
TEST_F(LiteBulbTest, TheActorPassCountsTheHaloAsLightHalo) {
    const struct {
        const char* what;
        int32_t haloFlag;
        int32_t triangles;
        int32_t vertices;
    } rows[] = {
        {"halo", 1, 2, 4},
        {"no halo", 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SBulbLines lines;
        lines.lightState = 1;
        lines.lightHaloFlag = row.haloFlag;
        CLiteBulb& b = bulb(lines, CVector{0.0f, 0.0f, 20.0f});
        // The visible list is filled by hand, so the pass draws exactly this one bulb.
        gSet->visibleActorCount = 1;
        gSet->visibleActors[0] = &b;
        // Clears the figures of the row before, so each row's counts are its own.
        gSet->clearStatistics();
        gSet->renderVisibleActors();
        // Nothing sets the flag here, so the 1 shows that the pass called render before the halo
        // was drawn.
        EXPECT_EQ(b.drawnFlag, 1);
        EXPECT_EQ(gSet->statistics[kStatLightHalo].primitives, row.triangles);
        EXPECT_EQ(gSet->statistics[kStatLightHalo].vertices, row.vertices);
        // The actor figure covers mesh and halo together, so it must exceed the halo's 2, or 0 in
        // the row without one.
        EXPECT_GT(gSet->statistics[kStatActors].primitives, row.triangles) << "the bulb's mesh and its halo";
    }
    // The list points at a bulb owned by this test, so it is emptied before that actor goes away.
    gSet->visibleActorCount = 0;
    gSet->clearStatistics();
}

TEST_F(LiteBulbTest, RenderDrawsTheFirstMeshWhenInView) {
    CLiteBulb& seen = bulb(SBulbLines{}, CVector{0.0f, 0.0f, 20.0f});
    vyxnull::clearCalls();
    EXPECT_EQ(seen.render(), 1);
    EXPECT_EQ(seen.drawnFlag, 1);
    ASSERT_EQ(vyxnull::lists().size(), 1u) << "the shade, the second mesh, is not drawn";
    // Behind the camera render returns 0 and leaves drawnFlag at 0, which in turn keeps the second
    // pass from drawing a halo.
    CLiteBulb& behind = bulb(SBulbLines{}, CVector{0.0f, 0.0f, -20.0f});
    vyxnull::clearCalls();
    EXPECT_EQ(behind.render(), 0);
    EXPECT_EQ(behind.drawnFlag, 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(LiteBulbTest, BlocksOfEveryVersionLoadAndSaveAsTheCurrentOne) {
    SBulbLines lines;
    lines.loopWavName = "hum.wav";
    lines.groundType = 5;
    lines.collisionFlag = 1;
    lines.lightState = 1;
    lines.colour[1] = 128;
    lines.lightEmitLight = 0;
    lines.lightRadius = 40.0f;
    lines.liteOnEvent = "on";
    lines.liteOffEvent = "off";
    lines.liteOnWavName = "click.wav";
    lines.liteOffWavName = "clack.wav";
    lines.lightHaloFlag = 1;
    lines.lightPosOffset[1] = 0.5f;
    lines.isTransparent = 1;
    lines.castShadows = 1;
    // The versions fall on either side of the format changes: collisionFlag only in 1, the radius
    // after 2, the dark map keys until 3, castShadows from 5, and the last dropped keys gone in 6.
    for (const int32_t version : {1, 3, 5, 6}) {
        SCOPED_TRACE(version);
        missionwriter::CBlock old = propBaseLines(1.0f, 2.0f, 3.0f, 0.25f);
        bulbLines(old, version, lines);
        CLiteBulb& b = loadProp<CLiteBulb>("CLiteBulb", old, version);
        EXPECT_EQ(b.collisionFlag, version == 1 ? 1 : 0);
        EXPECT_FLOAT_EQ(b.lightRadius, version > 2 ? 40.0f : 22.0f);
        EXPECT_EQ(b.castShadows, version >= 5 ? 1 : 0);
        EXPECT_EQ(b.renderSecond, 1);
        EXPECT_EQ(std::string(b.lightTexture.name), "streetlite.tif");
        // What the current version writes for the same bulb.
        SBulbLines current = lines;
        // An old block may lack these keys, so the expected text takes them from the loaded bulb.
        // From version 1 that is radius 22 and castShadows 0, not the 40 and 1 set above. Both
        // were checked against fixed values first.
        current.lightRadius = b.lightRadius;
        current.castShadows = b.castShadows;
        missionwriter::CBlock now = propBaseLines(1.0f, 2.0f, 3.0f, 0.25f);
        bulbLines(now, CLiteBulb::kVersion, current);
        EXPECT_EQ(savedBlock(b), missionwriter::actorBlock("CLiteBulb", "Prop", now));
    }
}

TEST_F(LiteBulbTest, OverlongTextsAreRefusedWithThePropertyError) {
    const struct {
        const char* description;
        // Each lambda captures nothing, so it converts to a plain function pointer, and it spoils
        // one string while the others stay valid.
        void (*spoil)(SBulbLines&);
    } rows[] = {
        {"loopWavName", [](SBulbLines& l) { l.loopWavName = "a-long-hum-name.wav @ 3"; }},
        {"liteOnEvent", [](SBulbLines& l) { l.liteOnEvent = std::string(150, 'e'); }},
        {"lightTexture", [](SBulbLines& l) { l.lightTexture = std::string(80, 't'); }},
        {"darkmapTexture", [](SBulbLines& l) { l.legacyDarkMap = std::string(400, 'd'); }},
    };
    for (const auto& row : rows) {
        SBulbLines lines;
        row.spoil(lines);
        missionwriter::CBlock block = propBaseLines(0.0f, 0.0f, 20.0f);
        // Version 3 carries all four strings; darkmapTexture is no longer written from version 4
        // on.
        bulbLines(block, 3, lines);
        // The exit happens in a child process, so the failed load leaves this process's mission
        // and globals as they were.
        EXPECT_EXIT(loadProp<CLiteBulb>("CLiteBulb", block, 3), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CLiteBulb\nProperty description: ") + row.description + "\nProperty type: String"))
            << row.description;
    }
}

TEST_F(LiteBulbTest, BadNumbersArePropertyErrors) {
    const struct {
        const char* property;
        // One value per row is not finite, NaN for the radius or infinity for the offset, and the
        // other is valid, so the property named in the error can only be the spoilt one.
        float radius;
        float offsetX;
    } rows[] = {{"lightRadius", std::nanf(""), 0.0f}, {"lightPosOffset", 22.0f, INFINITY}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        SBulbLines lines;
        lines.lightRadius = row.radius;
        lines.lightPosOffset[0] = row.offsetX;
        // The last argument is matched against the child's error output, so exiting with code 1 is
        // not enough: the message has to name the property.
        EXPECT_EXIT(bulb(lines), ::testing::ExitedWithCode(1), row.property);
    }
}

}  // namespace
