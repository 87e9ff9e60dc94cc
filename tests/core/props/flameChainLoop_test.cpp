// A flame and a chain hung from a character's bone in one generated mission: loaded by the
// mission loader, stepped by the game loop at its fixed frame steps and saved back unchanged.
#include "tests/core/props/LoopFixture.h"
#include "MathsExpect.h"
#include "tests/core/anim/RigFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/props/chain.h"
#include "core/props/flame.h"
#include "support/COutStreamMemory.h"
#include "tests/core/props/TorchChainMission.h"
#include "tools/mission/chainwriter.h"
#include "tools/mission/flamewriter.h"
#include "tools/mission/missionwriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace loopfixture;

const CVector kFlameAt = {4.0f, 0.0f, 8.0f};
// The pin is 4 in x and 3 in y away from the bearer's bone at (10, 5, 8), so the two ends of the
// chain are exactly 5 apart in a straight line.
const CVector kPinAt = {6.0f, 8.0f, 8.0f};
const CVector kBearerAt = {10.0f, 0.0f, 8.0f};

// The heroine "kessa" at the origin; "bearer", a walker whose bone 2 is 5 above its feet; a torch
// lit by "torchOn" with a light and its sound; a chain from a pin 8 up to the bearer's bone.
std::string flameChainMissionText() {
    missionwriter::SMission mission = heroineMission("flamechain", 0.0f, 0.0f, 0.0f);
    addTorchAndChain(mission, kFlameAt, kBearerAt, kPinAt);
    return missionwriter::missionText(mission);
}

// SetUp leaves a loaded mission whose torch and chain have been set up. The test then drives it
// through gameLoop and watches it from the gAt callback. The text member keeps the mission as it
// was loaded, so that its saved form can be compared with it.
class FlameChainLoopTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        for (const STextureRef& strip : CFlame::flameStripTextures) {
            addColourTexture(strip.name, 0x80FFFFFF);
        }
        for (const char* const texture : {"CHAINLINK.TIF", "white"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        // The slots are static and outlive a test. Emptying them means that the handle found in
        // slot 0 after the loop comes from this mission's torch.
        for (STorchSoundSlot& slot : CFlame::torchSoundSlots) {
            slot = STorchSoundSlot{};
        }
        RigFixture::writeRigFiles(folder);
        freeEventMission();
        text = flameChainMissionText();
        loadMission(text);
        bearer = castActor<TestWalker>(gMission.findActor("bearer"));
        ASSERT_NE(bearer, nullptr);
        // The bearer gets its model name and cache before the loop below sets up the actors.
        bearer->motion.setModelName("rig");
        bearer->motion.preCache();
        // It only holds the chain.
        bearer->processOff = 1;
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    std::string text;
    TestWalker* bearer = nullptr;
};

TEST_F(FlameChainLoopTest, TorchLightsSoundsAndFlickersWhileTheChainHangs) {
    const std::string firstProp = "{ CFlame \"torch\"";
    ASSERT_NE(text.find(firstProp), std::string::npos);
    // The comparison runs from the first prop to the end, so the text before the torch's block is
    // left out. Both finds are asserted first because substr throws when it is given npos.
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(firstProp), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find(firstProp)), text.substr(text.find(firstProp)));

    CFlame* const torch = castActor<CFlame>(gMission.findActor("torch"));
    CChain* const chain = castActor<CChain>(gMission.findActor("chain"));
    ASSERT_TRUE(torch != nullptr && chain != nullptr);
    ASSERT_EQ(chain->getTargetCharacter(), bearer);
    const CVector bone = kBearerAt + CVector{0.0f, 5.0f, 0.0f};

    CSoundCallLog sounds;
    std::vector<float> radii;
    int32_t litAt = -1;
    float lowestSag = 0.0f;
    loadScript("wait(3.0)\nend\n");
    // The event is raised at the worldUpdate stage of frame 10 and the state is read at the
    // cameras stage. For litAt to be 10, the torch must be processed between these two stages of
    // the same frame.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate" && frame == 10) {
            gEventList->setPersistentEvent("torchOn", true);
        }
        if (name != "cameras") {
            return;
        }
        if (litAt < 0 && torch->flameState != 0) {
            litAt = frame;
        }
        // Lights are matched by position, so others in the list do not get into radii.
        for (int32_t i = 0; i < gDynamicLightCount; ++i) {
            if (vectorNear(gDynamicLights[i].position, kFlameAt)) {
                radii.push_back(gDynamicLights[i].range);
            }
        }
        // Both ends stay on their pins every frame.
        EXPECT_TRUE(vectorNear(chain->vertices[0].position, kPinAt)) << frame;
        EXPECT_TRUE(vectorNear(chain->vertices[chain->vertexCount - 1].position, bone, 1e-4f)) << frame;
        const SChainVertex& middle = chain->vertices[7];
        // The height of the straight line between the pins at the middle vertex's x. At x = 8 it
        // is 8 + (5 - 8) * 2 / 4 = 6.5, so a vertex there must hang below y = 6 for the sag to
        // pass 0.5. lowestSag keeps the largest drop of the whole run.
        const float line = kPinAt.y + (bone.y - kPinAt.y) * (middle.position.x - kPinAt.x) / (bone.x - kPinAt.x);
        lowestSag = std::max(lowestSag, line - middle.position.y);
    };
    gGame->gameLoop();

    EXPECT_EQ(litAt, 10) << "lit by its condition";
    ASSERT_FALSE(radii.empty());
    EXPECT_FLOAT_EQ(radii.front(), 0.9f) << "the first light is raised to the low end";
    for (size_t i = 0; i < radii.size(); ++i) {
        EXPECT_GE(radii[i], 0.9f);
        EXPECT_LE(radii[i], 2.9f);
        if (i > 0) {
            EXPECT_LE(std::fabs(radii[i] - radii[i - 1]), 0.05f + 1e-6f) << i;
        }
    }
    EXPECT_EQ(torch->age, 1.0f) << "perpetual: held at one second";
    // Calling rfind with position 0 tests for a prefix. The factor after the star is random, so it
    // is not compared.
    const auto torchPlays = std::count_if(sounds.played.begin(), sounds.played.end(), [](const std::string& s) {
        return s.rfind("torch.wav * ", 0) == 0;
    });
    EXPECT_EQ(torchPlays, 1) << "one torch sound, left playing";
    EXPECT_EQ(torch->torchSoundHandle, CFlame::torchSoundSlots[0].handle);

    EXPECT_GT(lowestSag, 0.5f) << "the chain sags between its pins";
    EXPECT_FLOAT_EQ(chain->groundHeight, 0.0f) << "the floor under the pin";
    for (int32_t i = 1; i < chain->vertexCount; ++i) {
        const CVector d = chain->vertices[i].position - chain->vertices[i - 1].position;
        // A link may stretch to 0.5 * 1.3 = 0.65 at most.
        EXPECT_LE(std::sqrt(dot(d, d)), 0.5f * 1.3f) << i;
        EXPECT_GE(chain->vertices[i].position.y, -1e-3f) << "never under the floor " << i;
    }
}

}  // namespace
