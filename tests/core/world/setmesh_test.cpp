// Drawing meshes through the set: passes by light, bump maps, projection, aura vision and skinning.
#include "Mini3DDefaults.h"
#include "tests/core/anim/RigFixture.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/creature.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CSimpleModel.h"
#include "engine/drawSettings.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/xform.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// One drawn list as the back end saw it: the multi-texture blend, the destination blend, whether
// the list came projected (render flag 0x400), and the alpha then.
struct SDraw {
    int32_t blend;
    int32_t dest;
    bool projected;
    float alpha;
    // Alpha is compared exactly. That holds because the expected values, 1 down to 0.125, are
    // powers of two that survive being printed and read back.
    bool operator==(const SDraw& o) const {
        return blend == o.blend && dest == o.dest && projected == o.projected && alpha == o.alpha;
    }
};

// GoogleTest uses this to print a mismatching list in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SDraw& d) {
    return out << "{blend " << d.blend << ", dest " << d.dest << (d.projected ? ", projected" : "") << ", alpha "
               << d.alpha << "}";
}

// Argument index of a recorded call, as text; empty past its arguments.
std::string argument(const std::string& call, const int32_t index) {
    // Index 0 is the first word after the call's name. In "setTextureClamp 1 1 0" the first find
    // stops at the space after the name, and each loop step moves to the next space, so index 2
    // gives the final 0. Running out of spaces gives the empty string.
    size_t at = call.find(' ');
    for (int32_t i = 0; i < index && at != std::string::npos; ++i) {
        at = call.find(' ', at + 1);
    }
    if (at == std::string::npos) {
        return "";
    }
    const size_t end = call.find(' ', at + 1);
    // The last argument has no space after it, so the rest of the string is taken.
    return call.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

int32_t intArgument(const std::string& call, const int32_t index) {
    const std::string word = argument(call, index);
    // A missing argument reads as 0 and cannot be told from a real 0. A word that is not a number
    // makes stoi throw, which fails the test.
    return word.empty() ? 0 : std::stoi(word);
}

float floatArgument(const std::string& call, const int32_t index) {
    const std::string word = argument(call, index);
    return word.empty() ? 0.0f : std::stof(word);
}

bool startsWith(const std::string& call, const char* prefix) {
    // Searching backwards from position 0 can match only at the very start. "polyList" thus also
    // accepts "polyListBone"; callers that need one exact name put a space at the end of the
    // prefix.
    return call.rfind(prefix, 0) == 0;
}

bool isDraw(const std::string& call) {
    return startsWith(call, "polyList") || startsWith(call, "renderVertexBuffer") ||
           startsWith(call, "renderOptimizedMesh");
}

// Every list since the calls were cleared, with the state it was drawn in.
std::vector<SDraw> draws() {
    std::vector<SDraw> out;
    // Replays the log from the default state: no blend, no destination blend, full alpha. The
    // result is right only if the calls were cleared while the renderer was in that state, since
    // settings made earlier are not in the log.
    int32_t blend = 0;
    int32_t dest = 0;
    float alpha = 1.0f;
    size_t list = 0;
    for (const std::string& call : vyxnull::calls()) {
        if (startsWith(call, "setMultiTextureBlend ")) {
            blend = intArgument(call, 0);
        } else if (startsWith(call, "setDestBlend ")) {
            dest = intArgument(call, 0);
        } else if (startsWith(call, "setLightConstants ")) {
            // Alpha is the fourth value of the call, after three others.
            alpha = floatArgument(call, 3);
        } else if (isDraw(call)) {
            const bool fromList = startsWith(call, "polyList");
            // The flags of a polyList call are kept in the recorded list, not read from its text;
            // the other draw calls carry them as their fifth argument. The counter therefore moves
            // on for polyList calls only, which keeps it in step with vyxnull::lists() when both
            // kinds are mixed.
            const int32_t flags = fromList && list < vyxnull::lists().size() ? vyxnull::lists()[list].flags
                                                                              : intArgument(call, 4);
            if (fromList) {
                ++list;
            }
            out.push_back({blend, dest, (flags & kRenderProjectedTexture) != 0, alpha});
        }
    }
    return out;
}

// The render flags of every list since the calls were cleared.
std::vector<int32_t> drawFlags() {
    std::vector<int32_t> out;
    size_t list = 0;
    for (const std::string& call : vyxnull::calls()) {
        if (startsWith(call, "polyList")) {
            // Pairs calls with recorded lists as draws() does, advancing just when a list is read.
            out.push_back(list < vyxnull::lists().size() ? vyxnull::lists()[list++].flags : 0);
        } else if (isDraw(call)) {
            out.push_back(intArgument(call, 4));
        }
    }
    return out;
}

// The texture handle selected last on a stage, 0 when none was.
int64_t lastSelected(const int32_t stage) {
    int64_t handle = 0;
    for (const std::string& call : vyxnull::calls()) {
        // Argument 0 is the handle and argument 1 the stage. Later selections overwrite earlier
        // ones, so what remains is the texture in force at the end of the log.
        if (startsWith(call, "selectTexture ") && intArgument(call, 1) == stage) {
            handle = intArgument(call, 0);
        }
    }
    return handle;
}

void addQuad(CSimpleModel& model, const char* base, const char* bump, const char* third) {
    model.setBaseTextureName(base);
    // A null name leaves the model without that map. This is what sets the plain quad apart from
    // the bumped one, and whether a bump pass is drawn depends on it.
    if (bump != nullptr) {
        model.setBumpTextureName(bump);
    }
    if (third != nullptr) {
        // Written straight into the material's fixed-size name; snprintf cuts a longer name off
        // and still ends it with a zero.
        std::snprintf(model.material.glossTexture.name, sizeof model.material.glossTexture.name, "%s", third);
    }
    model.addVertex(SVertex{-1.0f, -1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f});
    model.addVertex(SVertex{1.0f, -1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f});
    model.addVertex(SVertex{1.0f, 1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f});
    model.addVertex(SVertex{-1.0f, 1.0f, 5.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f});
    model.addFace(0, 1, 2);
    model.addFace(0, 2, 3);
}

// A bone packet of count vertices read as from a file; vertex i is carried by bone
// bones[i % size] at (i, 0, 5) and the triangles run over consecutive vertices.
std::unique_ptr<CBonePacket> bonePacket(const int32_t count, const std::vector<int32_t>& bones = {0}) {
    // Builds the packet as file bytes and reads it back through load(), so the tests use packets
    // in the state a real load leaves them in. bumpMapFlag matters at this moment: with it on,
    // load() also creates a vertex buffer.
    modelwriter::SPacketDesc desc;
    desc.vertexType = kPacketBone;
    for (int32_t i = 0; i < count; ++i) {
        const modelwriter::SVertexDesc at{static_cast<float>(i), 0.0f, 5.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
        // With bones {0, 5} and three vertices the carriers are 0, 5, 0. Each vertex hangs on a
        // single bone at full weight.
        desc.vertexBytes +=
            modelwriter::boneVertexBytes(at, 1, {1.0f, 0.0f, 0.0f, 0.0f}, {bones[static_cast<size_t>(i) % bones.size()], 0, 0, 0});
    }
    // Whole triangles only: 6 vertices give two, while 1 or 2 vertices give a packet that has
    // vertices but no faces.
    for (int32_t t = 0; t < count / 3; ++t) {
        desc.faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    const std::string bytes = modelwriter::packetBinary(desc);
    // Reads out of the string above, which has to stay alive until load() is done.
    CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
    auto packet = std::make_unique<CBonePacket>();
    packet->load(&in);
    return packet;
}

// Draws through gSet into the null renderer, whose recorded calls the tests read back. Lights,
// spot lights, view mode and cache flag are globals that select the passes, so both SetUp and
// TearDown put them back; a test that left one set would change the passes of the next.
class SetMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        // The renderer is bound and given a mode before the texture cache is filled.
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        hardwareActive = 1;
        initTextureCache(32);
        addColourTexture("base.tga", 0xFF808080u);
        addColourTexture("bump.tga", 0xFF8080FFu);
        addColourTexture("third.tga", 0xFFFF0000u);
        addColourTexture("spot.tga", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture(gAuraTextures[i].name, 0xFF00FF00u);
        }
        useTestCamera();
        gSet->renderingToTexture = 0;
        gGameView.mode = 0;
        gLightListCount = 0;
        gLightSetCount = 0;
        gDynamicLightCount = 0;
        gLastLitActor = nullptr;
        addQuad(plain, "base.tga", nullptr, nullptr);
        addQuad(bumped, "base.tga", "bump.tga", "third.tga");
        // The loose material for skinned meshes shares the bumped model's three textures, so both
        // kinds of mesh face the same choice of passes.
        material.baseTexture = bumped.material.baseTexture;
        material.bumpTexture = bumped.material.bumpTexture;
        material.glossTexture = bumped.material.glossTexture;
        // Identity bones leave skinned vertices where the packet has them; a test that needs
        // movement changes single entries.
        for (SXform& bone : bones) {
            setIdentityTransform(bone);
        }
    }

    void TearDown() override {
        bumpMapFlag = 0;
        gSetIsCached = 0;
        gGameView.mode = 0;
        gProjectingLight = nullptr;
        gSet->renderingToTexture = 0;
        // The light tables point at members of this fixture, and gHeroes and gLastLitActor at
        // locals of the tests. Zero counts and null pointers keep the next test from following
        // them.
        gLightListCount = 0;
        gLightSetCount = 0;
        gDynamicLightCount = 0;
        gLastLitActor = nullptr;
        gHeroes[0] = nullptr;
        if (gGame != nullptr) {
            gGame->cinematicCameraFlag = 0;
        }
        // The textures go while the renderer is still bound.
        killTextureCache();
        resetRendererBinding();
        hardwareActive = 0;
        restoreLayerDefaults();
    }

    void setLights(const int32_t count) {
        gLightListCount = count;
        // The strengths come back as the alpha of the bump passes, and since they differ, a
        // recorded pass shows which light it belongs to. The fixture has three lights, so count
        // must not exceed 3.
        const float strengths[3] = {0.5f, 0.25f, 0.125f};
        for (int32_t k = 0; k < count; ++k) {
            gLightList[k] = SLightListEntry{1.0f, strengths[k], &lights[k], 0};
        }
    }

    void addSpotLight(const int32_t destBlend) {
        // Appends at the current count, and the fixture holds two spot lights, so callers start
        // again from a count of 0. The intensity of 0.5 comes back as the alpha of the spot pass
        // and destBlend as its destination blend.
        CPortalLight& light = spot[gLightSetCount];
        light.position = CVector{0.0f, 0.0f, 0.0f};
        light.angles = CVector{0.0f, 0.0f, 0.0f};
        light.orientation.setAngles(light.angles);
        light.fieldOfView = 18.0f;
        light.range = 100.0f;
        light.nearLimit = 1.0f;
        light.intensity = 0.5f;
        gLightSetLights[gLightSetCount] = &light;
        gLightSetTextures[gLightSetCount] = &spotTexture;
        gLightSetWords[gLightSetCount] = destBlend;
        ++gLightSetCount;
    }

    // Every switch the passes touch is back where it was.
    static void expectStateRestored(const int32_t fog) {
        // Fog is a parameter because the caller chooses it before drawing; the other values are
        // the fixture's defaults.
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
        EXPECT_EQ(CMini3D::destBlend, 0);
        EXPECT_EQ(CMini3D::alpha, 1.0f);
        EXPECT_EQ(CMini3D::fogEnabled, fog);
        EXPECT_EQ(CMini3D::lightingEnabled, 1);
        EXPECT_EQ(CMini3D::ambientRed, 0.5f);
        EXPECT_EQ(gMultiTextureBlendMode, 0);
        // The engine's own copy of the state and the renderer's are checked apart: a pass that put
        // back just one of them would leave the two out of step for the next draw.
        const vyxnull::SRenderState& state = vyxnull::renderState();
        EXPECT_EQ(state.multiTextureBlend, 0);
        EXPECT_EQ(state.destBlend, 0);
        EXPECT_FALSE(state.omniLightOn);
        EXPECT_THAT(state.textureClamp, ElementsAre(0, 0, 0));
    }

    CSimpleModel plain;
    CSimpleModel bumped;
    SMaterial material;
    SXform bones[6];
    CPortalLight lights[3];
    CPortalLight spot[2];
    STextureRef spotTexture{kTextureRefTag, 0, "spot.tga"};
};

using SetMeshDeathTest = SetMeshTest;

TEST_F(SetMeshDeathTest, EveryOverloadIsFatalInShadowMode) {
    C3DModel list;
    list.addPart("quad");
    SVertex vertices[3] = {};
    uint16_t faces[3] = {0, 1, 2};
    CSimpleModel* models[1] = {&plain};
    // One entry for each way of calling renderMesh: a vertex list, one model, an array of models
    // and a model list.
    const std::vector<std::function<void()>> draws = {
        [&] { gSet->renderMesh(nullptr, vertices, 3, faces, 1); },
        [&] { gSet->renderMesh(&plain); },
        [&] { gSet->renderMesh(models, 1); },
        [&] { gSet->renderMesh(&list); },
    };
    for (const std::function<void()>& draw : draws) {
        // The statement runs in a child process, so shadow mode is switched on there and the
        // parent carries on with its own buffer mode.
        EXPECT_EXIT(
            {
                CMini3D::bufferMode = 1;
                draw();
            },
            ExitedWithCode(1), HasSubstr("CBraskSet::renderMesh - Called from shadow mode!"));
    }
}

TEST_F(SetMeshTest, AProjectedModelDrawsOnlyInTheProjectedPass) {
    // The bump and spot passes would draw it again were it not routed.
    bumpMapFlag = 1;
    setLights(1);
    addSpotLight(1);
    C3DModel list;
    list.addPart("quad");
    list.addPart("hidden");
    *list.parts[0] = bumped;
    *list.parts[1] = plain;
    list.partVisible[1] = 0;
    CSimpleModel* models[2] = {&bumped, &plain};
    struct SCase {
        const char* what;
        std::function<void()> draw;
        int32_t lists;
    };
    const SCase cases[] = {
        {"one model", [&] { gSet->renderMesh(&bumped); }, 1},
        {"two models", [&] { gSet->renderMesh(models, 2); }, 2},
        {"a list with a hidden part", [&] { gSet->renderMesh(&list); }, 1},
    };
    CPortalLight projector;
    projector.range = 100.0f;
    projector.fieldOfView = 18.0f;
    projector.nearLimit = 1.0f;
    for (const SCase& c : cases) {
        // Set for the draw alone, as this pointer is what routes a mesh to the projected pass. It
        // points at a local, so it is cleared before the checks can leave the function.
        gProjectingLight = &projector;
        vyxnull::clearCalls();
        c.draw();
        gProjectingLight = nullptr;
        const std::vector<SDraw> drawn = draws();
        // Two models give two lists and the hidden part gives none. A bump or spot pass slipping
        // in would raise the count.
        ASSERT_EQ(static_cast<int32_t>(drawn.size()), c.lists) << c.what;
        for (const SDraw& d : drawn) {
            EXPECT_TRUE(d.projected) << c.what;
            EXPECT_EQ(d.blend, 8) << c.what;
        }
    }
}

TEST_F(SetMeshTest, MeshPassesFollowTheLightsAndTheBumpMap) {
    SVertex vertices[4] = {};
    uint16_t faces[3] = {0, 1, 2};
    C3DModel list;
    list.addPart("quad");
    *list.parts[0] = bumped;
    // The three kinds of pass to expect. Spot and bump passes both add at destination blend 1 and
    // both show alpha 0.5, one from the spot light's intensity and the other from the first
    // light's strength, so the projected flag and the blend mode tell them apart.
    const SDraw normal{0, 0, false, 1.0f};
    const SDraw spotPass{0, 1, true, 0.5f};
    const SDraw bumpPass{2, 1, false, 0.5f};
    struct SCase {
        const char* what;
        std::function<void()> draw;
        int32_t bump;
        int32_t lights;
        int32_t spots;
        std::vector<SDraw> expected;
    };
    // Which passes follow depends on the overload as well as on the lights. A vertex list gets
    // spot passes but no bump pass, a single model gets a bump pass but no spot pass even with a
    // spot light set, and a model list gets both, spot first.
    const std::vector<SCase> cases = {
        {"vertex list, a spot light", [&] { gSet->renderMesh(&spotTexture, vertices, 4, faces, 1); }, 1, 1, 1,
         {normal, spotPass}},
        {"vertex list, no spot light", [&] { gSet->renderMesh(nullptr, vertices, 4, faces, 1); }, 1, 1, 0, {normal}},
        {"bumped model, one light", [&] { gSet->renderMesh(&bumped); }, 1, 1, 1, {normal, bumpPass}},
        {"bumped model, bump mapping off", [&] { gSet->renderMesh(&bumped); }, 0, 1, 0, {normal}},
        {"bumped model, no light", [&] { gSet->renderMesh(&bumped); }, 1, 0, 0, {normal}},
        {"plain model, one light", [&] { gSet->renderMesh(&plain); }, 1, 1, 0, {normal}},
        {"model list, a spot light and a light", [&] { gSet->renderMesh(&list); }, 1, 1, 1,
         {normal, spotPass, bumpPass}},
        {"model list, two spot lights", [&] { gSet->renderMesh(&list); }, 0, 0, 2, {normal, spotPass, spotPass}},
    };
    // Runs with fog off and on, because a pass that changes fog must return it to what the caller
    // had, not to a fixed value.
    for (const int32_t fog : {0, 1}) {
        for (const SCase& c : cases) {
            bumpMapFlag = c.bump;
            setLights(c.lights);
            // addSpotLight() appends, so without this the spot lights of earlier cases would pile
            // up.
            gLightSetCount = 0;
            for (int32_t s = 0; s < c.spots; ++s) {
                addSpotLight(1);
            }
            fog != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
            vyxnull::clearCalls();
            c.draw();
            EXPECT_THAT(draws(), ElementsAreArray(c.expected)) << c.what;
            expectStateRestored(fog);
        }
    }
    // The spot pass draws with the light's texture, clamped, at its own blend and render flags.
    bumpMapFlag = 0;
    gLightSetCount = 0;
    // A destination blend of 5 differs from the 1 used above, which shows that the pass takes the
    // value from the light.
    addSpotLight(5);
    vyxnull::clearCalls();
    gSet->renderMesh(&list);
    ASSERT_EQ(vyxnull::lists().size(), 2u);
    // 1216 is 0x4C0, three flag bits that must be set together; one of them is the projected flag
    // 0x400. Index 1 is the spot pass, after the normal one.
    EXPECT_EQ(drawFlags()[1] & 1216, 1216);
    EXPECT_EQ(draws()[1].dest, 5);
    EXPECT_NE(std::find(vyxnull::calls().begin(), vyxnull::calls().end(), "setTextureClamp 1 1 0"),
              vyxnull::calls().end());
}

TEST_F(SetMeshTest, RenderToTextureDrawsPlainly) {
    bumpMapFlag = 1;
    setLights(1);
    addSpotLight(1);
    // Bump mapping, a light, a spot light, aura vision and a dynamic light are all switched on,
    // and this flag has to win over them: each call draws one plain list.
    gSet->renderingToTexture = 1;
    gGameView.mode = kViewModeAura;
    gDynamicLightCount = 1;
    vyxnull::clearCalls();
    gSet->renderMesh(&bumped);
    CSimpleModel* models[1] = {&bumped};
    gSet->renderMesh(models, 1);
    EXPECT_EQ(draws(), (std::vector<SDraw>{{0, 0, false, 1.0f}, {0, 0, false, 1.0f}}));
    EXPECT_EQ(lastSelected(0), 0) << "no texture is selected";
}

TEST_F(SetMeshTest, AuraVisionAddsOneOmniPassPerDynamicLight) {
    for (int32_t lightsAdded = 0; lightsAdded <= 2; ++lightsAdded) {
        // With aura vision on, each dynamic light draws the mesh once more at blend 10, adding to
        // the picture. With no lights just the normal pass is left.
        gGameView.mode = kViewModeAura;
        gDynamicLightCount = lightsAdded;
        for (int32_t i = 0; i < lightsAdded; ++i) {
            gDynamicLights[i].position = CVector{static_cast<float>(i), 0.0f, 5.0f};
            gDynamicLights[i].range = 10.0f;
            gDynamicLights[i].colour = 0xFF204060u;
        }
        CMini3D::enableFog();
        vyxnull::clearCalls();
        gSet->renderMesh(&plain);
        std::vector<SDraw> expected = {{0, 0, false, 1.0f}};
        expected.insert(expected.end(), static_cast<size_t>(lightsAdded), SDraw{10, 1, false, 1.0f});
        EXPECT_EQ(draws(), expected) << lightsAdded;
        int32_t omni = 0;
        for (const std::string& call : vyxnull::calls()) {
            omni += startsWith(call, "setOmniLight") ? 1 : 0;
        }
        // The closing call that switches the omni light off is made even with no lights, so the
        // count for 0, 1 and 2 lights is 1, 2 and 3.
        EXPECT_EQ(omni, lightsAdded + 1) << "one per light, then off";
        expectStateRestored(1);
    }
}

// Skinned meshes with bump mapping: the passes by light count, fading with view depth.
TEST_F(SetMeshTest, SkinnedBumpPassesByLightCount) {
    bumpMapFlag = 1;
    // In the cached state the light list decides the bump passes; the end of the test clears this
    // flag to show the other state.
    gSetIsCached = 1;
    auto packet = bonePacket(3);
    CBonePacket* packets[1] = {packet.get()};
    CCharacter hero;
    struct SCase {
        int32_t lights;
        bool hero;
        float depth;
        std::vector<SDraw> expected;
    };
    const SDraw normal{0, 0, false, 1.0f};
    // Each light adds a pass with its own blend mode, 2, 15 and 16 in order, at its strength.
    // Depth fades them: at 25 the strengths are halved, 0.5 to 0.25 and 0.25 to 0.125, and from 50
    // on the bump passes are dropped altogether. The hero is exempt and keeps 0.5 at depth 80.
    const std::vector<SCase> cases = {
        {0, false, 5.0f, {normal}},
        {1, false, 0.0f, {normal, {2, 1, false, 0.5f}}},
        {2, false, 0.0f, {normal, {2, 1, false, 0.5f}, {15, 1, false, 0.25f}}},
        {3, false, 0.0f, {normal, {2, 1, false, 0.5f}, {15, 1, false, 0.25f}, {16, 1, false, 0.125f}}},
        {2, false, 25.0f, {normal, {2, 1, false, 0.25f}, {15, 1, false, 0.125f}}},
        {1, false, 50.0f, {normal}},
        {1, false, 80.0f, {normal}},
        {1, true, 80.0f, {normal, {2, 1, false, 0.5f}}},
    };
    for (const SCase& c : cases) {
        setLights(c.lights);
        gHeroes[0] = &hero;
        // gHeroes[0] is the same in each case; the mesh counts as the hero's only when the actor
        // lit last is that hero.
        gLastLitActor = c.hero ? &hero : nullptr;
        // The fade goes by the model's position, not by its vertices: they lie at z 5, yet depth 0
        // gives full strength.
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, c.depth});
        vyxnull::clearCalls();
        gSet->renderSkinnedMesh(&material, bones, 1, packets, 1);
        EXPECT_EQ(draws(), c.expected) << c.lights << " lights at depth " << c.depth;
        expectStateRestored(0);
    }
    // Not cached: the first pass at full strength, whatever the lights.
    gSetIsCached = 0;
    // No lights and a depth of 80 would each rule out a bump pass in the cached state. Here one is
    // still drawn, at alpha 1.
    setLights(0);
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 80.0f});
    vyxnull::clearCalls();
    gSet->renderSkinnedMesh(&material, bones, 1, packets, 1);
    EXPECT_EQ(draws(), (std::vector<SDraw>{normal, {2, 1, false, 1.0f}}));
}

TEST_F(SetMeshTest, SkinnedSpotPassesDrawEveryPacketProjected) {
    bumpMapFlag = 1;
    auto a = bonePacket(3);
    auto b = bonePacket(6);
    CBonePacket* packets[2] = {a.get(), b.get()};
    addSpotLight(1);
    CMini3D::enableFog();
    vyxnull::clearCalls();
    gSet->renderSkinnedMesh(&material, bones, 1, packets, 2);
    const SDraw normal{0, 0, false, 1.0f};
    // The material has a bump map: not cached, one bump pass follows.
    EXPECT_EQ(draws(), (std::vector<SDraw>{normal, normal, {0, 1, true, 0.5f}, {0, 1, true, 0.5f},
                                           {2, 1, false, 1.0f}, {2, 1, false, 1.0f}}));
    // Index 2 is the first projected draw, after the two normal ones. 1248 is 0x4E0: the three
    // bits a model list's spot pass sets, and 0x20 on top.
    EXPECT_EQ(drawFlags()[2] & 1248, 1248);
    expectStateRestored(1);
}

TEST_F(SetMeshTest, StageFourStaysEmptyForMutatesAndEliteSoldiers) {
    bumpMapFlag = 1;
    setLights(1);
    auto packet = bonePacket(3);
    CBonePacket* packets[1] = {packet.get()};
    CMutate mutate;
    CSoldier elite;
    elite.soldierType = 10;
    CSoldier rifleman;
    rifleman.soldierType = 3;
    CCharacter other;
    vyxnull::clearCalls();
    // Empties the stage once to learn which handle an empty stage 4 gets. The loop below compares
    // against this handle, because an empty stage still has a texture selected and its handle is
    // not 0.
    deselectTexture(4);
    const int64_t white = lastSelected(4);
    struct SCase {
        CBraskActor* actor;
        bool third;
    };
    for (const SCase& c : {SCase{&mutate, false}, SCase{&elite, false}, SCase{&rifleman, true}, SCase{&other, true},
                           SCase{nullptr, true}}) {
        // The type of the actor lit last decides whether the material's third texture goes to
        // stage 4. Soldier type 10 is refused it and type 3 is not; no actor at all counts as
        // allowed.
        gLastLitActor = c.actor;
        vyxnull::clearCalls();
        gSet->renderSkinnedMesh(&material, bones, 1, packets, 1);
        ASSERT_NE(lastSelected(4), 0);
        EXPECT_EQ(lastSelected(4) != white, c.third) << (c.actor != nullptr ? c.actor->getActorType()->name : "none");
    }
}

TEST_F(SetMeshTest, SoftwareSkinningWeighsUpToFourBones) {
    // Bone 0 moves by (1, 2, 3); bone 1 doubles; bone 2 turns a quarter about y; bone 3 is the identity.
    bones[0].m[0][3] = 1.0f;
    bones[0].m[1][3] = 2.0f;
    bones[0].m[2][3] = 3.0f;
    bones[1] = uniformScaleTransform(2.0f);
    bones[2] = rotationYTransform(1.5707964f);
    struct SCase {
        int32_t count;
        float weight[4];
        CVector position;
        CVector normal;
    };
    // Each bone carries the point (1, 0, 0) and the normal (0, 0, 1); one bone ignores its weight,
    // and counts outside 1..3 mean four.
    const SCase cases[] = {
        {1, {0.5f, 0, 0, 0}, {2, 2, 3}, {0, 0, 1}},
        {2, {0.25f, 0.75f, 0, 0}, {2, 0.5f, 0.75f}, {0, 0, 1.75f}},
        {3, {0.5f, 0.25f, 0.25f, 0}, {1.5f, 1, 1.25f}, {0.25f, 0, 1}},
        {0, {0.25f, 0.25f, 0.25f, 0.25f}, {1.25f, 0.5f, 0.5f}, {0.25f, 0, 1}},
        {9, {0.25f, 0.25f, 0.25f, 0.25f}, {1.25f, 0.5f, 0.5f}, {0.25f, 0, 1}},
    };
    // Loaded with bump mapping off, so the vertices are blended in memory and the result can be
    // read from the recorded list.
    auto packet = bonePacket(3, {0});
    CBonePacket* packets[1] = {packet.get()};
    // For two bones: bone 0 takes the point to (2, 2, 3) and bone 1 to (2, 0, 0); weighted 0.25
    // and 0.75 they add up to (2, 0.5, 0.75). The normal becomes 0.25 + 0.75 * 2 = 1.75 long, so
    // it is not brought back to unit length.
    for (const SCase& c : cases) {
        SVertexBone v{};
        v.count = c.count;
        for (int32_t k = 0; k < 4; ++k) {
            // A vertex holds a separate position for each bone, in that bone's own space, so the
            // point is written four times.
            v.position[k][0] = 1.0f;
            v.weight[k] = c.weight[k];
            v.bone[k] = k;
        }
        v.nz = 1.0f;
        v.u = 0.25f;
        v.v = 0.75f;
        // Overwrites the packet's second vertex in place. The blended result is then read at index
        // 1, which also shows that the step from vertex to vertex is right.
        std::memcpy(packet->vertices + sizeof v, &v, sizeof v);
        vyxnull::clearCalls();
        gSet->renderSkinnedMesh(&material, bones, 4, packets, 1);
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        const SVertex out = vyxnull::lists()[0].vertex<SVertex>(1);
        const CVector position{out.x, out.y, out.z};
        const CVector normal{out.nx, out.ny, out.nz};
        EXPECT_LT((position - c.position).length(), 1e-5f) << c.count;
        EXPECT_LT((normal - c.normal).length(), 1e-5f) << c.count;
        EXPECT_EQ(out.u, 0.25f);
        EXPECT_EQ(out.v, 0.75f);
    }
}

TEST_F(SetMeshTest, SoftwareSkinningJoinsThePacketsIntoOneList) {
    auto a = bonePacket(3);
    auto b = bonePacket(6);
    // Its second vertex hangs on bone 5 while two bones are handed over. It sits between the good
    // packets, so counting its vertices by mistake would leave a gap in the joined indices.
    auto farBone = bonePacket(3, {0, 5});
    CBonePacket* packets[3] = {a.get(), farBone.get(), b.get()};
    for (const int32_t cinematic : {0, 1}) {
        gGame->cinematicCameraFlag = cinematic;
        vyxnull::clearCalls();
        gSet->renderSkinnedMesh(&material, bones, 2, packets, 3);
        ASSERT_EQ(vyxnull::lists().size(), 1u) << "the packet naming bone 5 of 2 is left out";
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        // 3 + 6 vertices and 1 + 2 triangles. The last packet's own indices start at 0 and are
        // moved up by 3, the vertices already in the buffer.
        EXPECT_EQ(list.count, 9);
        EXPECT_EQ(list.triangles, 3);
        EXPECT_THAT(list.indices, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8)) << "the second packet's indices move up";
        // Keeps ambient changes and draws in one sequence, since what matters is that the light is
        // raised before the list and put back after it.
        std::vector<std::string> ambient;
        for (const std::string& call : vyxnull::calls()) {
            if (startsWith(call, "setAmbientLightColor")) {
                ambient.push_back(call);
            } else if (startsWith(call, "polyList")) {
                ambient.push_back("polyList");
            }
        }
        if (cinematic != 0) {
            EXPECT_THAT(ambient, ElementsAre("setAmbientLightColor 0.7 0.7 0.7", "polyList",
                                             "setAmbientLightColor 0.5 0.5 0.5"));
        } else {
            EXPECT_THAT(ambient, ElementsAre("polyList"));
        }
        expectStateRestored(0);
    }
    gGame->cinematicCameraFlag = 0;
}

TEST_F(SetMeshTest, SkinnedBonesBeyondTheGivenCountAreNotDrawn) {
    // With bump mapping the packet checks its bones against the count handed to it, whether it
    // was read into a vertex buffer (bump mapping on at load) or is drawn from memory.
    SMaterial unbumped;
    // Without a bump texture the packet is drawn in one pass, so a single draw means it went out
    // exactly once.
    unbumped.baseTexture = material.baseTexture;
    for (const int32_t atLoad : {0, 1}) {
        // Must be set before the packet is made, because loading decides whether it gets a vertex
        // buffer. The flag is then turned on in both cases, so the two packets differ only in
        // where their vertices are.
        bumpMapFlag = atLoad;
        auto packet = bonePacket(3, {0, 5});
        CBonePacket* packets[1] = {packet.get()};
        EXPECT_EQ(packet->vertexBuffer != 0, atLoad != 0);
        bumpMapFlag = 1;
        vyxnull::clearCalls();
        gSet->renderSkinnedMesh(&unbumped, bones, 2, packets, 1);
        EXPECT_TRUE(draws().empty()) << atLoad;
        // Six matrices cover index 5. The log is not cleared in between, so the one draw counted
        // below also confirms that the first call added none.
        gSet->renderSkinnedMesh(&unbumped, bones, 6, packets, 1);
        EXPECT_EQ(draws().size(), 1u) << "drawn once its bones have matrices";
    }
}

TEST_F(SetMeshTest, TenThousandBlendedVerticesDrawAndOneMoreIsFatal) {
    // 9999 + 1 fills the blend buffer to exactly 10000, and 9999 + 2 is one too many. The small
    // packets have no triangles, so it is the vertex count that reaches the limit.
    auto big = bonePacket(9999);
    auto one = bonePacket(1);
    auto two = bonePacket(2);
    CBonePacket* fits[2] = {big.get(), one.get()};
    vyxnull::clearCalls();
    gSet->renderSkinnedMesh(&material, bones, 1, fits, 2);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].count, 10000);
    // The joined list is the same size as before; the flag takes away the texture selection, not
    // the drawing.
    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    gSet->renderSkinnedMesh(&material, bones, 1, fits, 2);
    EXPECT_EQ(lastSelected(0), 0) << "into a texture the buffer is drawn and nothing else";
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    gSet->renderingToTexture = 0;
    // The check covers the sum over the packets: neither of these is too large by itself.
    CBonePacket* tooMany[2] = {big.get(), two.get()};
    EXPECT_EXIT(gSet->renderSkinnedMesh(&material, bones, 1, tooMany, 2), ExitedWithCode(1),
                HasSubstr("Too many vertices to blend"));
}

// The deformable rig through the set: which packets go out, with which bones.
class RigDrawTest : public RigFixture {
protected:
    // The base fixture goes first and the instance is loaded last, when the renderer has its mode
    // and the camera is in place.
    void SetUp() override {
        RigFixture::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        instance.setModelName("rig");
        instance.preCache();
    }
    void TearDown() override {
        bumpMapFlag = 0;
        RigFixture::TearDown();
        restoreLayerDefaults();
    }
    CDeformableModelInstance instance;
};

TEST_F(RigDrawTest, BonePathSendsTheShownPacketsWithTheBoneMatrices) {
    bumpMapFlag = 1;
    CDeformableModel* const model = instance.getModelPtr();
    struct SCase {
        int32_t torso, head;
        std::vector<int32_t> packets;
    };
    // Which packets go out depends on the pair of parts, not on each part alone: packet 2 replaces
    // packet 1 when the torso is shown without the head, and the head alone sends just packet 1.
    const SCase cases[] = {{1, 1, {0, 1}}, {1, 0, {0, 2}}, {0, 1, {1}}};
    for (const SCase& c : cases) {
        instance.setPartStatus(0, c.torso);
        instance.setPartStatus(1, c.head);
        vyxnull::clearCalls();
        instance.render(-1);
        const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
        ASSERT_EQ(lists.size(), c.packets.size()) << c.torso << c.head;
        for (size_t k = 0; k < lists.size(); ++k) {
            const CBonePacket& packet = model->bonePackets[c.packets[k]];
            EXPECT_EQ(lists[k].name, "polyListBone");
            EXPECT_EQ(lists[k].count, packet.vertexCount);
            // The vertices go out byte for byte as loaded. On this path the pose travels in the
            // bone matrices compared below, so blending them here as well would apply it twice.
            EXPECT_EQ(std::memcmp(lists[k].vertices.data(), packet.vertices, lists[k].vertices.size()), 0);
            ASSERT_EQ(lists[k].boneCount, 3);
            EXPECT_EQ(std::memcmp(lists[k].bones.data(), instance.boneMatrices, 3 * sizeof(SXform)), 0);
        }
    }
}

TEST_F(RigDrawTest, SoftwarePathFollowsThePose) {
    // The head's top corners (y 7 at rest) swing forward when the lower bone turns.
    const auto headTop = [&] {
        vyxnull::clearCalls();
        instance.render(-1);
        // Torso and head arrive joined in one list, so the extremes are taken over the whole rig.
        EXPECT_EQ(vyxnull::lists().size(), 1u);
        float top = -1e9f;
        float front = -1e9f;
        const vyxnull::SListCall& list = vyxnull::lists().back();
        for (int32_t v = 0; v < list.count; ++v) {
            top = std::max(top, list.vertex<SVertex>(v).y);
            front = std::max(front, list.vertex<SVertex>(v).z);
        }
        return CVector{0.0f, top, front};
    };
    const CVector rest = headTop();
    EXPECT_NEAR(rest.y, 7.0f, 1e-4f);
    EXPECT_NEAR(rest.z, 2.0f, 1e-4f);
    const float half = std::sqrt(0.5f);
    // The square root of one half is both sine and cosine of 45 degrees, half the angle of a
    // quarter turn, as a rotation quaternion needs.
    instance.setBoneRotation(2, {half, half, 0, 0});
    const CVector bent = headTop();
    // At rest the head spans y 5..7 and after the turn y 4..6, so the top drops by 1. The front
    // edge is at 2 in both poses, so it is the height that shows the movement.
    EXPECT_NEAR(bent.y, 6.0f, 1e-4f) << "the head lies along z";
    EXPECT_NEAR(bent.z, 2.0f, 1e-4f);
}

}  // namespace
