// A lamp, a rope ladder and a pendulum in one generated mission: loaded by the mission loader,
// stepped by the game loop through the set's passes and saved back unchanged.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "MathsExpect.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/props/liteBulb.h"
#include "core/props/pendulum.h"
#include "core/props/ropeLadder.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace loopfixture;

missionwriter::CBlock baseAt(const float x, const float y, const float z) {
    return propBaseLines(x, y, z);
}

// The heroine "kessa" at the origin; a bulb switched on by "lampOn", a ladder and a pendulum
// 8 units tall with a decay of 1 in front of her.
std::string hangingMissionText() {
    missionwriter::SMission mission = heroineMission("hanging", 0.0f, 0.0f, 0.0f);

    missionwriter::CBlock bulb = baseAt(0.0f, 3.0f, 6.0f);
    // The saved text is later compared with this one character for character, so field order and
    // number forms here must match what the actor writes. The halo colour 255, 200, 100 with alpha
    // 255 is also the light's fingerprint: in hex it is FF, C8, 64 and FF, which the loop test
    // searches for as 0xFFFFC864.
    bulb.string("lampglass.smf", "modelName").string("", "loopWavName").intValue(0, "groundType")
        .intValue(0, "lightState").intValue(255, "haloColorRed").intValue(200, "haloColorGreen")
        .intValue(100, "haloColorBlue").intValue(255, "haloColorAlpha").intValue(1, "lightEmitLight")
        .floatValue(25.0f, "lightRadius").string("lampOn", "liteOnEvent").string("", "liteOffEvent")
        .string("lampclick.wav", "liteOnWavName").string("", "liteOffWavName").intValue(1, "lightHaloFlag")
        .vector(0.0f, 0.0f, 0.0f, "lightPosOffset").string("streetlite.tif", "lightTexture")
        .intValue(1, "isTransparent").intValue(0, "castShadows");
    missionwriter::addActor(mission, "CLiteBulb", "bulb", bulb);

    missionwriter::CBlock ladder = baseAt(2.0f, 10.0f, 8.0f);
    // Eight segments give the vertex pairs 0/1 to 14/15, so vertex 15 is at the bottom. The seven
    // gaps of 1.5 between the pairs let the ladder reach 10.5 units down from y = 10.
    ladder.intValue(8, "segmentCount").floatValue(1.5f, "segmentLength").floatValue(1.0f, "weight")
        .floatValue(0.9f, "dampen").floatValue(0.5f, "friction").floatValue(32.0f, "gravity")
        .string("CHAINLINK.TIF", "textureName").string("true", "openEvent");
    missionwriter::addActor(mission, "CRopeLadder", "ladder", ladder);

    missionwriter::CBlock pendulum = baseAt(-2.0f, 10.0f, 10.0f);
    // A param of 0.5 is half a swing, where the sine is zero, so the pendulum starts upright and
    // its roll grows from there.
    pendulum.string("blade8.smf", "modelName").string("true", "startEvent").intValue(1, "moving")
        .floatValue(0.5f, "param").floatValue(0.5f, "maxAngle").string("swoosh.wav", "swooshSound")
        .string("creak1.wav", "creak1Sound").string("creak2.wav", "creak2Sound").floatValue(0.0f, "swooshPhaseBias")
        .intValue(0, "killHero").intValue(0, "killEnemy").floatValue(1.0f, "decay").floatValue(0.0f, "decayTimer")
        .intValue(0, "groundType").string("none", "stopEvent").intValue(0, "oneShot");
    missionwriter::addActor(mission, "CPendulum", "pendulum", pendulum);
    return missionwriter::missionText(mission);
}

class HangingPropsLoopTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"white", "streetlite.tif", "CHAINLINK.TIF"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        modelwriter::SModelDesc bulbModel;
        bulbModel.parts.push_back({"glass", 1, modelwriter::boxMesh(0.25f, "white")});
        folder.write("models/lampglass.smb", modelwriter::smbBinary(bulbModel));
        modelwriter::SMeshDesc blade = modelwriter::boxMesh(1.0f, "white");
        // Narrows the box to a quarter and moves its top to the pivot: y = 1 becomes 0 and y = -1
        // becomes -8, so the blade hangs wholly below the actor's position.
        for (modelwriter::SVertexDesc& v : blade.frames[0]) {
            v.x *= 0.25f;
            v.z *= 0.25f;
            v.y = (v.y - 1.0f) * 4.0f;
        }
        modelwriter::SModelDesc pendulumModel;
        pendulumModel.parts.push_back({"blade", 1, blade});
        folder.write("models/blade8.smb", modelwriter::smbBinary(pendulumModel));
        freeEventMission();
        text = hangingMissionText();
        loadMission(text);
        gMission.editMode = 1;  // the pendulum keeps its loaded phase
        // The hero is passed over; only the props get their set-up here, and edit mode must still
        // be on while they do.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
        gMission.editMode = 0;
    }
    template <class T>
    static T* prop(const char* name) {
        return castActor<T>(gMission.findActor(name));
    }
    // Kept as written so that the test can compare it with what the loaded mission saves.
    std::string text;
};

TEST_F(HangingPropsLoopTest, LampLadderAndPendulumRunThroughTheLoop) {
    // The comparison starts at the bulb, leaving out the mission header and the hero, and runs on
    // through the ladder and the pendulum. Both searches are asserted first because substr throws
    // when given npos. It comes after set-up but before the loop, so set-up must not alter a saved
    // value.
    const std::string firstProp = "{ CLiteBulb \"bulb\"";
    ASSERT_NE(text.find(firstProp), std::string::npos);
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(firstProp), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find(firstProp)), text.substr(text.find(firstProp)));

    CLiteBulb* const bulb = prop<CLiteBulb>("bulb");
    CRopeLadder* const ladder = prop<CRopeLadder>("ladder");
    CPendulum* const pendulum = prop<CPendulum>("pendulum");
    ASSERT_TRUE(bulb != nullptr && ladder != nullptr && pendulum != nullptr);
    // Copied before the loop runs, to show afterwards that the ladder still hangs from the same
    // point.
    const CVector top = ladder->vertices[0].pos;

    CSoundCallLog sounds;
    // The -1 values mean "not seen yet". If frame 9 never reaches the hook, lightsBefore stays -1
    // and the check for 0 fails instead of passing by accident.
    int32_t lightsBefore = -1;
    int32_t bulbLights = 0;
    int32_t ladderOpenedAt = -1;
    float ladderBottomAtOpen = 0.0f;
    int32_t settledAt = -1;
    float settledTimer = 0.0f;
    // The wait has to outlast the pendulum's decay, which reaches a tenth of the swing at a timer
    // of about 2.30.
    loadScript("wait(3.0)\nend\n");
    // The hook holds the locals by reference, so it must be in place before gameLoop and they must
    // live until it returns.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate" && frame == 10) {
            gEventList->setPersistentEvent("lampOn", true);
        }
        // Everything below is sampled at this one pass, so the readings of different frames are
        // taken at the same point.
        if (name != "cameras") {
            return;
        }
        int32_t mine = 0;
        // Counting by colour keeps lights from other sources out of the total.
        for (int32_t i = 0; i < gDynamicLightCount; ++i) {
            mine += gDynamicLights[i].colour == 0xFFFFC864u ? 1 : 0;
        }
        if (frame == 9) {
            lightsBefore = mine;
        }
        if (frame == 20) {
            bulbLights = mine;
        }
        // Only the first open frame is recorded, with the bottom vertex read before the ladder has
        // had time to fall.
        if (ladderOpenedAt < 0 && ladder->opened != 0) {
            ladderOpenedAt = frame;
            ladderBottomAtOpen = ladder->vertices[15].pos.y;
        }
        if (settledAt < 0 && pendulum->settled != 0) {
            settledAt = frame;
            settledTimer = pendulum->decayTimer;
        }
        // The roll follows the damped sine every frame.
        const float k = std::exp(-pendulum->decayTimer);
        // 6.2831853 is a full turn, so param counts whole swings, and the last 0.5 is maxAngle.
        // With param 0.25 the roll is 0.5 at timer 0 and 0.05 once the timer reaches ln 10.
        EXPECT_NEAR(pendulum->angles.z, k * std::sin(6.2831853f * pendulum->param) * 0.5f, 1e-4f) << frame;
    };
    gGame->gameLoop();

    EXPECT_EQ(lightsBefore, 0);
    EXPECT_EQ(bulbLights, 1) << "one light in the frame list once on";
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "lampclick.wav"), 1) << "its sound once";
    EXPECT_EQ(bulb->drawnFlag, 1);

    EXPECT_EQ(ladderOpenedAt, 1) << "the ladder drops on its first frame";
    EXPECT_FLOAT_EQ(ladderBottomAtOpen, 10.0f);
    EXPECT_TRUE(vectorNear(ladder->vertices[0].pos, top));
    // Vertices two apart lie on the same side of the ladder, one segment from each other. Stretch
    // is allowed up to five percent, 1.575 units.
    for (int32_t i = 2; i < ladder->vertexCount; ++i) {
        EXPECT_LE((ladder->vertices[i].pos - ladder->vertices[i - 2].pos).length(), 1.5f * 1.05f) << i;
    }
    // The bottom must end below 1.6, close to the -0.5 of a fully straight ladder, so a ladder
    // that stays bunched up fails.
    EXPECT_LT(ladder->vertices[15].pos.y, 10.0f - 7.0f * 1.2f);

    EXPECT_GT(settledAt, 0) << "the pendulum turns solid";
    // exp(-timer) falls to a tenth at ln 10, about 2.303. The 0.05 above it leaves room for the
    // frame step that crosses the limit.
    EXPECT_GE(settledTimer, std::log(10.0f));
    EXPECT_LT(settledTimer, std::log(10.0f) + 0.05f);
    // The two creaks are added together, so the test does not depend on how they alternate.
    EXPECT_GE(std::count(sounds.played.begin(), sounds.played.end(), "creak1.wav") +
                  std::count(sounds.played.begin(), sounds.played.end(), "creak2.wav"),
              2);
}

}  // namespace
