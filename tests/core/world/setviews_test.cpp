// The view modes' passes: aura trails, scene copies, aura lighting, rings and zoom.
#include "tests/core/world/LevelFixture.h"
#include "MathsExpect.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/actor.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/random.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The view modes' passes as the recording back end sees them.

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Size of the video mode and of the view rectangle. Full-screen quads and rings are checked
// against screenW and screenH instead; this size returns as the viewport that each mode must leave
// behind.
constexpr float kW = 64.0f;
constexpr float kH = 48.0f;
// Seventeen angles with an inner and an outer vertex each, 17 * 2 = 34. Sixteen steps need
// seventeen pairs because the last pair repeats the first angle to close the ring.
constexpr int32_t kRingVertexCount = 34;

// The 2D layer's screen, which the screen-space passes cover.
float screenW() {
    return static_cast<float>(screenWidth);
}
float screenH() {
    return static_cast<float>(screenHeight);
}

// One draw of an actor: its name, whether a render texture was the target, and light 0's colour.
struct SDraw {
    std::string name;
    bool intoTexture;
    float red;
    float green;
};
// Filled by the test actors' render methods and emptied only in SetUp, not by frame, so a test
// that renders several frames finds the draws of all of them here.
std::vector<SDraw> draws;

// A character of the class Base with a death state of its own, logging its draws.
template <class Base>
class TestAuraActor : public Base {
public:
    // Hit points start equal to their maximum, which the aura lighting turns into pure green. The
    // copy stops one byte short of the name field, so a long label cannot fill it to the end.
    TestAuraActor(const char* label, const int32_t state) : dying(state) {
        std::strncpy(this->name, label, sizeof(this->name) - 1);
        this->hitPoints = 100.0f;
        this->maxHitPoints = 100.0f;
    }
    int32_t deathState() override { return dying; }
    // Light 0 is read at the moment of the draw, so the log holds the lighting that was in force
    // for this very actor. The renderingToTexture flag tells a draw into a render texture from one
    // into the frame.
    int32_t render() override {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        CMini3D::getLightColor(&r, &g, &b, 0);
        draws.push_back({this->name, renderingToTexture != 0, r, g});
        return 1;
    }
    // What deathState reports. The tests use 0, 1 and 2, and only actors at 0 are expected in the
    // aura trail.
    int32_t dying;
};
using TestAuraCreature = TestAuraActor<CCharacter>;
using TestAuraEnemy = TestAuraActor<CEnemy>;
using TestAuraHeroine = TestAuraActor<CMainCharacter>;

// An actor that is not a character, to show that the trail leaves such actors out while the world
// pass draws them. It logs black, so a prop drawn into the trail would fail the green check as
// well.
class TestAuraProp : public TestBreakable {
public:
    int32_t render() override {
        draws.push_back({"prop", renderingToTexture != 0, 0.0f, 0.0f});
        return 1;
    }
};

// The arguments of one createDebris call. Position and velocity arrive as pointers and are stored
// here as values, so the record does not depend on how long the caller's vectors live.
struct SDebris {
    CVector position;
    CVector velocity;
    int32_t type;
    float size;
    int32_t trailFlag;
    float life;
    uint32_t colour;
    float unused;
    int32_t reverseFlag;
};

// Stands in for gFire during a frame. The override does not call the base class, so a request for
// debris is written down and creates nothing.
class RecordingFire : public CFire {
public:
    void createDebris(const CVector* position, const CVector* velocity, const int32_t type, const float size,
                      const int32_t trailFlag, const float life, const uint32_t colour, const float unused,
                      const int32_t reverseFlag) override {
        made.push_back({*position, *velocity, type, size, trailFlag, life, colour, unused, reverseFlag});
    }
    std::vector<SDebris> made;
};

// Returns the recorded calls that begin with the prefix, in the order they were made. Searching
// backwards from position 0 can match only at the start of the string, so a prefix in the middle
// of a call does not count.
std::vector<std::string> callsNamed(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind(prefix, 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

// The screen-space lists of a vertex count, in order.
std::vector<const vyxnull::SListCall*> screenLists(const int32_t count) {
    std::vector<const vyxnull::SListCall*> out;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        if (list.name == "polyListD3DTL" && list.count == count) {
            out.push_back(&list);
        }
    }
    return out;
}

// Two rooms along x; the camera stands in room 0 at (32, 16, 32) looking along +x.
class ViewModeTest : public LevelTest {
protected:
    // The null renderer is bound and given its video mode before the level loads, and the view is
    // set last because it belongs to the loaded set.
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(static_cast<int32_t>(kW), static_cast<int32_t>(kH), 32, nullptr), 1);
        initScratchMemory();
        // The brightness is a global that outlives the test, so TearDown puts this value back. The
        // test of the brightness pass raises it to 1 itself.
        savedBrightness = gameBrightness;
        gameBrightness = 0.0f;
        load(grid(2));
        gSet->setViewRect(0.0f, 0.0f, kW, kH);
        // A yaw of 1.5707964, a quarter turn, points the camera along +x. The 18 is the zoom
        // behind the ring test's clear centre of 4 pixels: 18 - 14 = 4.
        gSet->setCamera(camera, CMatrix().setAngles(CVector{0.0f, 1.5707964f, 0.0f}), 18.0f, nullptr);
        // The index is a global that moves on with each trail frame. From 0 the first frame writes
        // texture 1, which the expected sequence of the trail test relies on.
        gAuraTrailIndex = 0;
        draws.clear();
    }
    // The view mode goes back to 0 because gGameView is shared by all tests. The set is reset
    // while the renderer is still bound, and the binding is dropped after the base class has
    // finished.
    void TearDown() override {
        gGameView.mode = 0;
        gameBrightness = savedBrightness;
        gSet->reset();
        freeScratchMemory();
        LevelTest::TearDown();
        resetRendererBinding();
        restoreLayerDefaults();
    }

    // The level load empties the texture cache, so the textures go in afterwards.
    void load(const levelwriter::SLevelDesc& level) {
        loadLevel(level);
        for (const char* name : {"floor.tga", "BBWHITE.RAW", "VOLFOG.TIF"}) {
            addColourTexture(name, 0xFF808080u);
        }
        for (STextureRef& aura : gAuraTextures) {
            addColourTexture(aura.name, 0xFF00FF00u);
        }
    }

    // Actors share the camera's z and one height, so their order by distance follows from x alone:
    // beyond the camera at x 32, a larger x is farther away. The box and bounds are brought up to
    // date before the actor is linked.
    void place(CBraskActor& actor, const float x) {
        actor.position = CVector{x, 12.0f, 32.0f};
        actor.box = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
        actor.updateBounds();
        gPortalSet.linkActor(&actor);
    }

    // One frame of a view mode, as the game loop asks for it.
    void frame(const int32_t mode) {
        gGameView.mode = mode;
        vyxnull::clearCalls();
        gSet->render();
    }

    const CVector camera{32.0f, 16.0f, 32.0f};
    float savedBrightness = 0.0f;
};

// Eight frames are two more than there are textures, enough to see the ring wrap round and begin
// again at 1.
TEST_F(ViewModeTest, AuraTrailWritesTexturesOneToSixInTurnAndAddsThemFromTheNewest) {
    std::vector<int32_t> written;
    for (int32_t f = 0; f < 8; ++f) {
        frame(1);
        const std::vector<std::string> targets = callsNamed("beginRenderToTexture");
        ASSERT_EQ(targets.size(), 1u) << "one trail texture a frame";
        // The number follows the call's name and one space, so the text is cut there before it is
        // converted.
        written.push_back(std::stoi(targets[0].substr(std::strlen("beginRenderToTexture "))));
        EXPECT_EQ(gAuraTrailIndex, written.back());

        // The six textures from the newest on, in ring order, each enlarged by 1/128 more.
        std::vector<std::string> expected;
        for (int32_t k = 0; k < 6; ++k) {
            // After texture 3 is written this gives 3, 4, 5, 6, 1, 2. The one right after the
            // newest is the oldest, because it is the next to be overwritten.
            expected.push_back("selectRenderTexture " + std::to_string((written.back() - 1 + k) % 6 + 1));
        }
        EXPECT_EQ(callsNamed("selectRenderTexture"), expected);
        std::vector<const vyxnull::SListCall*> quads;
        for (const vyxnull::SListCall* quad : screenLists(4)) {
            // Other passes may draw four-vertex lists too, so the trail's quads are picked out by
            // their vertex colour.
            if (quad->vertex<SVertexD3DTL>(0).color == 0x3f3f3fffu) {
                quads.push_back(quad);
            }
        }
        ASSERT_EQ(quads.size(), 6u);
        for (int32_t k = 0; k < 6; ++k) {
            // Each quad covers the whole screen but samples a region cut by s on every side, which
            // enlarges the picture. For k = 5, s is 0.0390625, so u runs from there to 0.9609375
            // and v to 0.7109375.
            const float s = static_cast<float>(k) / 128.0f;
            const SVertexD3DTL corner0 = quads[k]->vertex<SVertexD3DTL>(0);
            const SVertexD3DTL corner2 = quads[k]->vertex<SVertexD3DTL>(2);
            EXPECT_FLOAT_EQ(corner0.u, s) << k;
            EXPECT_FLOAT_EQ(corner0.v, s) << k;
            EXPECT_FLOAT_EQ(corner2.u, 1.0f - s) << k;
            // v ends at 0.75 before the cut, so only the upper three quarters of the square
            // texture are shown.
            EXPECT_FLOAT_EQ(corner2.v, 0.75f - s) << k;
            EXPECT_EQ(corner2.sx, screenW());
            EXPECT_EQ(corner2.sy, screenH());
        }
    }
    EXPECT_THAT(written, ElementsAre(1, 2, 3, 4, 5, 6, 1, 2)) << "the seventh frame overwrites the first";
}

TEST_F(ViewModeTest, AuraTrailShowsOnlyLivingCreaturesOtherThanTheHeroine) {
    TestAuraCreature far("far", 0);
    TestAuraCreature near("near", 0);
    TestAuraCreature dying("dying", 1);
    TestAuraCreature dead("dead", 2);
    TestAuraHeroine heroine("heroine", 0);
    TestAuraCreature hidden("hidden", 0);
    // With the first render flag off and the second on, the actor still counts as visible but
    // belongs in neither the world pass nor the trail.
    hidden.renderMain = 0;
    hidden.renderSecond = 1;
    TestAuraProp prop;
    place(far, 60.0f);
    place(near, 40.0f);
    place(dying, 50.0f);
    place(dead, 52.0f);
    place(heroine, 45.0f);
    place(hidden, 48.0f);
    place(prop, 55.0f);
    frame(1);
    // All seven actors must pass the visibility test, so that a name absent from the lists below
    // was left out by the pass and not by culling.
    ASSERT_EQ(gSet->visibleActorCount, 7);

    std::vector<std::string> world;
    std::vector<std::string> trail;
    for (const SDraw& d : draws) {
        (d.intoTexture ? trail : world).push_back(d.name);
        if (d.intoTexture) {
            EXPECT_FLOAT_EQ(d.green, 1.0f) << d.name << " at full health shows green";
            EXPECT_FLOAT_EQ(d.red, 0.0f) << d.name;
        }
    }
    // The order is by distance, x 60, 55, 52, 50, 45, 40, and differs from the order of placement,
    // so it shows that the actors were sorted.
    EXPECT_THAT(world, ElementsAre("far", "prop", "dead", "dying", "heroine", "near"))
        << "the world pass draws everyone with a first render flag";
    EXPECT_THAT(trail, ElementsAre("far", "near")) << "farthest first";
}

// The heroine and an actor at death state 2 are both left out of the aura trail, yet the scene
// copy has to contain them.
TEST_F(ViewModeTest, SceneCopyDrawsTheVisibleActorsButNotHiddenOnes) {
    TestAuraCreature shown("shown", 2);
    TestAuraHeroine heroine("heroine", 0);
    TestAuraCreature hidden("hidden", 0);
    hidden.renderMain = 0;
    hidden.renderSecond = 1;
    place(shown, 50.0f);
    place(heroine, 45.0f);
    place(hidden, 40.0f);
    frame(2);
    std::vector<std::string> copy;
    for (const SDraw& d : draws) {
        if (d.intoTexture) {
            copy.push_back(d.name);
        }
    }
    EXPECT_THAT(copy, ElementsAre("shown", "heroine"));
}

TEST_F(ViewModeTest, AuraLightingColoursByHitPointsAndTheEnemysMood) {
    TestAuraCreature creature("creature", 0);
    TestAuraEnemy enemy("enemy", 0);
    // The colour is red 1 - f and green f, where f is hit points over maximum, held to 0..1: 25 of
    // 100 gives red 0.75 and green 0.25. A maximum of 0 counts as nothing left. An enemy shows
    // this scale only with a victim and a morale of at least 0.25; otherwise it is fully red
    // whatever its hit points.
    struct Case {
        const char* what;
        CCharacter* who;
        float hitPoints;
        float maxHitPoints;
        bool victim;
        float morale;
        float red;
        float green;
    };
    const std::vector<Case> cases = {
        {"healthy", &creature, 100.0f, 100.0f, false, 0.0f, 0.0f, 1.0f},
        {"a quarter left", &creature, 25.0f, 100.0f, false, 0.0f, 0.75f, 0.25f},
        {"none left", &creature, 0.0f, 100.0f, false, 0.0f, 1.0f, 0.0f},
        {"no hit point range", &creature, 10.0f, 0.0f, false, 0.0f, 1.0f, 0.0f},
        {"above its range", &creature, 150.0f, 100.0f, false, 0.0f, 0.0f, 1.0f},
        {"below zero", &creature, -20.0f, 100.0f, false, 0.0f, 1.0f, 0.0f},
        {"enemy with a victim and morale", &enemy, 50.0f, 100.0f, true, 1.0f, 0.5f, 0.5f},
        {"enemy at morale 0.25", &enemy, 100.0f, 100.0f, true, 0.25f, 0.0f, 1.0f},
        {"enemy below morale 0.25", &enemy, 100.0f, 100.0f, true, 0.24f, 1.0f, 0.0f},
        {"enemy without a victim", &enemy, 100.0f, 100.0f, false, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        c.who->hitPoints = c.hitPoints;
        c.who->maxHitPoints = c.maxHitPoints;
        enemy.victimInfo.victim = c.victim ? &creature : nullptr;
        enemy.morale = c.morale;
        // Ambient and all three lights start at values that differ from the expected ones, so a
        // setup that left one of them untouched would be noticed.
        CMini3D::setAmbientLight(0.5f);
        for (int32_t k = 0; k < 3; ++k) {
            CMini3D::setLightColor(1.0f, 1.0f, 1.0f, k);
            CMini3D::setLightVector(CVector{0.0f, 1.0f, 0.0f}, 1.0f, k);
        }
        gSet->setupAuraLighting(c.who);
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        CMini3D::getLightColor(&r, &g, &b, 0);
        EXPECT_NEAR(r, c.red, 1e-6f) << c.what;
        EXPECT_NEAR(g, c.green, 1e-6f) << c.what;
        EXPECT_EQ(b, 0.0f) << c.what;
        CVector direction;
        float intensity = 0.0f;
        CMini3D::getLightVector(&direction, &intensity, 0);
        EXPECT_NEAR(direction.x, 1.0f, 1e-5f) << "along the camera's forward axis";
        EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
        EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(intensity, 1.0f);
        EXPECT_EQ(CMini3D::getAmbientLight(), 0.0f);
        for (int32_t k = 1; k < 3; ++k) {
            CMini3D::getLightVector(&direction, &intensity, k);
            CMini3D::getLightColor(&r, &g, &b, k);
            EXPECT_EQ(intensity, 0.0f) << "light " << k << " off, " << c.what;
            EXPECT_EQ(r + g + b, 0.0f) << "light " << k << " black, " << c.what;
        }
    }
}

TEST_F(ViewModeTest, AuraLightsTheCameraAndMarksEachObjectiveActor) {
    // Room 0, where the camera stands, is made the only wanted room before the set updates.
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;
    gSet->update();
    RecordingFire fire;
    CFire* const savedFire = gFire;
    gFire = &fire;
    CBraskActor objective;
    // The box lies off the actor's origin and has unequal sides, so a marker that ignored the box
    // centre or the actor's rotation would land elsewhere.
    objective.box = {{1.0f, 0.0f, -2.0f}, {3.0f, 4.0f, 2.0f}};
    objective.position = CVector{50.0f, 0.0f, 20.0f};
    objective.rotation.setAngles(CVector{0.0f, 1.5707964f, 0.0f});
    ASSERT_TRUE(gSet->addObjectiveActor(&objective, nullptr, 0));
    frame(1);
    // The global goes back before the checks, because a failing ASSERT leaves the test at once and
    // the recorder is a local.
    gFire = savedFire;
    gSet->removeObjectiveActor(&objective);

    ASSERT_EQ(gDynamicLightCount, 1);
    EXPECT_TRUE(vectorNear(gDynamicLights[0].position, camera));
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 75.0f);
    EXPECT_EQ(gDynamicLights[0].colour, 0x7f7f7fu);
    EXPECT_EQ(gDynamicLightFlags[0][0], 1);
    EXPECT_EQ(gDynamicLightFlags[0][1], 0);

    ASSERT_EQ(fire.made.size(), 1u);
    const SDebris& marker = fire.made[0];
    // The box centre (2, 2, 0) turned a quarter to the right lies at (0, 2, -2) from the actor.
    EXPECT_TRUE(vectorNear(marker.position, CVector{50.0f, 2.0f, 18.0f}, 1e-4f));
    EXPECT_TRUE(vectorNear(marker.velocity, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(marker.type, 19);
    // The sides are 3 - 1 = 2, 4 - 0 = 4 and 2 + 2 = 4, and the root of 4 + 16 + 16 is 6.
    EXPECT_FLOAT_EQ(marker.size, 6.0f) << "the diagonal of a 2 x 4 x 4 box";
    EXPECT_EQ(marker.trailFlag, 0);
    EXPECT_FLOAT_EQ(marker.life, 3.0f);
    EXPECT_EQ(marker.colour, 0xff1496ffu);
    EXPECT_FLOAT_EQ(marker.unused, 1.0f);
    EXPECT_EQ(marker.reverseFlag, 0);
}

// The ring's draws of a frame: nine lists of 34 vertices over the scene copy.
struct SRingCase {
    const char* what;
    int32_t mode;
    // Radius of the clear centre in screen pixels, the same for all nine draws.
    float innerRadius;
    // Pixels added to the outer radius from one draw to the next. At 16 the ninth ring reaches 8 *
    // 16 = 128 pixels farther than the first.
    float growth;
    // The top byte is alpha: 0 here and 0xff at the outer edge, so the smear fades in from the
    // centre outwards.
    uint32_t inner;
    uint32_t outer;
    int32_t destBlend;
};

TEST_F(ViewModeTest, RingsSmearTheSceneCopyOverTheFrame) {
    const std::vector<SRingCase> cases = {
        {"zoom", 2, 4.0f, 16.0f, 0x00ffffffu, 0xff059b37u, 1},
        {"slow motion", 3, 0.35f * screenH(), 16.0f, 0x00ffffffu, 0xff9b9b9bu, 0},
        {"Dorid Ored", 5, 0.0f, 32.0f, 0x00ff1e1eu, 0xffff1e1eu, 1},
    };
    const float w = screenW();
    const float h = screenH();
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    for (const SRingCase& c : cases) {
        frame(c.mode);
        const std::vector<std::string> calls = vyxnull::calls();
        // The copy: render texture 0 drawn, then selected for the ring.
        std::vector<std::string> copy;
        for (const std::string& call : calls) {
            // Both spellings are needed: the begin and end calls contain RenderToTexture, while
            // the select call contains RenderTexture without the To.
            if (call.find("RenderToTexture") != std::string::npos || call.find("RenderTexture") != std::string::npos) {
                copy.push_back(call);
            }
        }
        EXPECT_THAT(copy, ElementsAre("beginRenderToTexture 0", "endRenderToTexture", "selectRenderTexture 0"))
            << c.what;
        std::string blend;
        std::string clamp;
        // Keeps the latest blend and clamp calls and stops at the first ring list, so what remains
        // is the state that the ring is drawn with.
        for (const std::string& call : calls) {
            if (call.rfind("setDestBlend", 0) == 0) {
                blend = call;
            }
            if (call.rfind("setTextureClamp", 0) == 0) {
                clamp = call;
            }
            if (call.rfind("polyListD3DTL 34", 0) == 0) {
                break;
            }
        }
        EXPECT_EQ(blend, "setDestBlend " + std::to_string(c.destBlend)) << c.what;
        EXPECT_EQ(clamp, "setTextureClamp 1 1 0") << c.what << ": the copy is clamped at its edges";
        // The whole copy texture is cleared, whatever the frame's viewport.
        const auto target = std::find(calls.begin(), calls.end(), "beginRenderToTexture 0");
        // The first clear after the texture becomes the target, with the last viewport set between
        // the two. If the target call is absent, the viewport text stays empty and the check below
        // fails.
        const auto clear = std::find_if(target, calls.end(), [](const std::string& call) { return call.rfind("clear", 0) == 0; });
        std::string viewport;
        for (auto call = target; call != clear; ++call) {
            if (call->rfind("setViewport", 0) == 0) {
                viewport = *call;
            }
        }
        EXPECT_EQ(viewport.rfind("setViewport 0 0 256 256 ", 0), 0u) << c.what << ": " << viewport;

        const std::vector<const vyxnull::SListCall*> rings = screenLists(kRingVertexCount);
        ASSERT_EQ(rings.size(), 9u) << c.what;
        // Vertex 2i is the inner and 2i + 1 the outer one of pair i. Step i draws the triangles
        // 2i, 2i+1, 2i+3 and 2i, 2i+3, 2i+2; the last step, i = 15, ends at vertex 33, which gives
        // 16 * 2 = 32 triangles.
        const std::vector<uint16_t>& indices = rings[0]->indices;
        ASSERT_EQ(rings[0]->triangles, 32) << c.what;
        EXPECT_THAT(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), ElementsAre(0, 1, 3, 0, 3, 2));
        EXPECT_THAT(std::vector<uint16_t>(indices.end() - 6, indices.end()), ElementsAre(30, 31, 33, 30, 33, 32));
        EXPECT_EQ(rings[0]->flags & (kRenderDepthTest | kRenderDepthWrite), 0) << c.what << ": render flags 0";
        for (size_t draw = 0; draw < rings.size(); ++draw) {
            const float r2 = 1.1f * w + c.growth * static_cast<float>(draw);
            for (int32_t i = 0; i <= 16; ++i) {
                const float angle = static_cast<float>(i) * 2.0f * 3.14159265f / 16.0f;
                const SVertexD3DTL in = rings[draw]->vertex<SVertexD3DTL>(2 * i);
                const SVertexD3DTL out = rings[draw]->vertex<SVertexD3DTL>(2 * i + 1);
                const SVertexD3DTL firstOut = rings[0]->vertex<SVertexD3DTL>(2 * i + 1);
                EXPECT_NEAR(in.sx, cx + c.innerRadius * std::cos(angle), 1e-3f) << c.what << " " << i;
                EXPECT_NEAR(in.sy, cy + c.innerRadius * std::sin(angle), 1e-3f) << c.what << " " << i;
                EXPECT_NEAR(out.sx, cx + r2 * std::cos(angle), 1e-3f) << c.what << " draw " << draw << " " << i;
                EXPECT_NEAR(out.sy, cy + r2 * std::sin(angle), 1e-3f) << c.what << " draw " << draw << " " << i;
                EXPECT_EQ(in.color, c.inner) << c.what;
                EXPECT_EQ(out.color, c.outer) << c.what;
                EXPECT_FLOAT_EQ(in.u, in.sx / w) << c.what;
                EXPECT_FLOAT_EQ(in.v, in.sy / h * 0.75f) << c.what;
                // Outer texture coordinates stay those of the first draw while the positions move
                // outwards, so each further draw pulls the same picture over a wider ring.
                EXPECT_EQ(out.u, firstOut.u) << c.what << ": the copy stretches with the ring";
                EXPECT_EQ(out.v, firstOut.v) << c.what;
                EXPECT_EQ(in.z, 1.0f);
                EXPECT_EQ(in.rhw, 1.0f);
            }
        }
        // At angle 0 this is 0.5 + 1.1 = 1.6, well past the texture's edge, which is why the clamp
        // checked above matters.
        EXPECT_NEAR(rings[0]->vertex<SVertexD3DTL>(1).u, (cx + 1.1f * w) / w, 1e-5f) << c.what;
    }
}

TEST_F(ViewModeTest, ZoomRingsClearCentreIsTheZoomLessFourteenAtLeastOne) {
    struct Case {
        float zoom;
        float radius;
    };
    // 30 - 14 gives 16 and 15 - 14 gives exactly 1; 14.9 would give 0.9 and 10 would give -4, and
    // both are raised to 1.
    for (const Case& c : {Case{18.0f, 4.0f}, Case{15.0f, 1.0f}, Case{14.9f, 1.0f}, Case{10.0f, 1.0f},
                          Case{30.0f, 16.0f}}) {
        gSet->zoom = c.zoom;
        frame(2);
        const std::vector<const vyxnull::SListCall*> rings = screenLists(kRingVertexCount);
        ASSERT_FALSE(rings.empty());
        // Vertex 0 is the inner one at angle 0, so its distance from the screen's centre along x
        // is the radius itself.
        EXPECT_FLOAT_EQ(rings[0]->vertex<SVertexD3DTL>(0).sx - screenW() * 0.5f, c.radius) << "zoom " << c.zoom;
    }
}

TEST_F(ViewModeTest, SmearedModesGiveTheLevelsFogSwitchBack) {
    // Both settings are tried, since a pass that simply ended with the fog on, or off, would pass
    // with one of them.
    for (const int32_t fog : {0, 1}) {
        levelwriter::SLevelDesc level = grid(2);
        level.header.fogEnabled = fog;
        load(level);
        for (const int32_t mode : {2, 3, 5}) {
            frame(mode);
            EXPECT_EQ(CMini3D::fogEnabled, fog) << "mode " << mode;
        }
    }
}

TEST_F(ViewModeTest, DoridOredTintStaysWithinItsRanges) {
    std::set<uint32_t> seen;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        seedRandom(seed);
        vyxnull::clearCalls();
        // Called directly and not through a frame, so its quad is the only four-vertex list in the
        // record.
        gSet->renderDoridOredTint();
        const std::vector<const vyxnull::SListCall*> quads = screenLists(4);
        ASSERT_EQ(quads.size(), 1u);
        const SVertexD3DTL first = quads[0]->vertex<SVertexD3DTL>(0);
        const uint32_t colour = first.color;
        // Alpha varies by 3 around 50, green and blue by 5 around 30, and red stays full. 30 is
        // 0x1e, the green and blue of this mode's ring colours.
        const uint32_t alpha = colour >> 24;
        const uint32_t green = (colour >> 8) & 0xFF;
        const uint32_t blue = colour & 0xFF;
        EXPECT_GE(alpha, 47u);
        EXPECT_LE(alpha, 53u);
        EXPECT_EQ((colour >> 16) & 0xFF, 0xFFu);
        EXPECT_GE(green, 25u);
        EXPECT_LE(green, 35u);
        EXPECT_GE(blue, 25u);
        EXPECT_LE(blue, 35u);
        seen.insert(colour);
        EXPECT_EQ(first.z, 0.5f);
        EXPECT_EQ(first.rhw, 2.0f);
        const SVertexD3DTL corner = quads[0]->vertex<SVertexD3DTL>(2);
        EXPECT_EQ(corner.sx, screenW());
        EXPECT_EQ(corner.sy, screenH());
        EXPECT_EQ(corner.u, 1.0f);
        EXPECT_EQ(corner.v, 1.0f);
        EXPECT_EQ(quads[0]->vertex<SVertexD3DTL>(3).color, colour);
        // The two triangles share the diagonal from corner 1 to corner 3, and corner 2 lies
        // opposite corner 0.
        EXPECT_THAT(quads[0]->indices, ElementsAre(0, 1, 3, 3, 1, 2));
        EXPECT_EQ(quads[0]->flags & (kRenderDepthTest | kRenderDepthWrite), 0) << "render flags 0";
        EXPECT_NE(quads[0]->flags & kRenderBlended, 0);
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    }
    // The ranges allow 7 * 11 * 11 = 847 colours, so more than 20 among 200 seeds is a loose floor
    // that only a nearly constant tint would miss.
    EXPECT_GT(seen.size(), 20u) << "the tint flickers from frame to frame";
}

TEST_F(ViewModeTest, EveryModeEndsWithTheBrightnessPassAndRestoresTheState) {
    gameBrightness = 1.0f;
    std::vector<std::string> normal;
    // Mode 4 follows two normal frames, so that both start from the same state.
    for (const int32_t mode : {1, 2, 3, 5, 0, 0, 4}) {
        frame(mode);
        // The second normal frame overwrites the first, so mode 4 is compared with the frame just
        // before it.
        if (mode == 0) {
            normal = vyxnull::calls();
        }
        const vyxnull::SListCall& last = vyxnull::lists().back();
        EXPECT_EQ(last.name, "polyListD3DTL") << "mode " << mode;
        EXPECT_EQ(last.vertex<SVertexD3DTL>(0).color, 0xFF3F3F3Fu) << "mode " << mode << " ends with brightness";
        EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags) << "mode " << mode;
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0) << "mode " << mode;
        // The zoom and Dorid Ored rings draw with 1 here, so this shows that the value was put
        // back.
        EXPECT_EQ(CMini3D::destBlend, 0) << "mode " << mode;
        const vyxnull::SRenderState& state = vyxnull::renderState();
        EXPECT_EQ(state.renderTexture, -1) << "mode " << mode << " draws into the frame again";
        EXPECT_THAT(std::vector<float>(state.viewport, state.viewport + 4), ElementsAre(0.0f, 0.0f, kW, kH))
            << "mode " << mode;
        EXPECT_EQ(renderingToTexture, 0) << "mode " << mode;
        CVector position;
        CMini3D::getCameraPosition(position);
        EXPECT_TRUE(vectorNear(position, camera)) << "mode " << mode;
        if (mode == 4) {
            EXPECT_THAT(vyxnull::calls(), ElementsAreArray(normal)) << "mode 4 draws as normal";
        }
    }
}

}  // namespace
