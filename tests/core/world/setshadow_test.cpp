// The shadow and spot light passes: fading, projectors, silhouettes and restored state.
#include "tests/core/world/LevelFixture.h"
#include "EffectPools.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/creatures/creature.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The shadow and spot light passes through the recording back end.

namespace {

using ::testing::ElementsAre;

// Runs the set's shadow and spot light drawing against a back end that writes down each call as
// text, then checks that text, the globals left behind and the values the drawn actors saw. The
// fixture builds a one-room level, a character and a lamp, and empties both logs last, so a test
// reads what its own drawing produced. Stub actors report a chosen class record and append to a
// shared draw log from render(), which shows who was drawn, in which pass and in what order. Tests
// that draw repeatedly clear the recorded calls before each pass, since counts and searches cover
// everything since the last clear.
const SActorType daemiteClusterType = unregisteredTypeRecord("CDaemiteCluster", &CEnemy::actorType);
// Shares its parent record with the plain prop below, so in the door test it is this record
// itself, not the parent, that makes a breakable receive a shadow while the prop does not.
const SActorType breakableType = unregisteredTypeRecord("CBreakable", &CBraskActor::actorType);
const SActorType propType = unregisteredTypeRecord("TestShadowProp", &CBraskActor::actorType);

// Shared by the stub actors and emptied in SetUp; within one test it keeps growing across passes,
// so an exact match covers everything drawn since the test began.
std::vector<std::string> drawLog;

// Sends one small triangle through the set's own mesh path instead of straight to the back end, so
// the set's current pass decides how it is drawn and recorded.
void drawTriangle() {
    SVertex vertices[3] = {};
    vertices[1].x = 1.0f;
    vertices[2].y = 1.0f;
    uint16_t faces[3] = {0, 1, 2};
    gSet->renderMesh(nullptr, vertices, 3, faces, 1);
}

// A character of a given class record: logs its draws with the ambient level and whether a
// projector is set, and draws a triangle unless told it draws nothing.
class ShadowCharacter : public CCharacter {
public:
    // Keeps the pointer, not a copy, so the record has to outlive the actor. Class checks made
    // through getActorType() see this record whatever the C++ class is, which lets one stub stand
    // for a queen, the heroine or a cluster.
    ShadowCharacter(const SActorType* record, const char* label) : type(record) {
        std::strncpy(name, label, sizeof(name) - 1);
    }
    const SActorType* getActorType() const override { return type; }
    int32_t deathState() override { return death; }
    int32_t render() override {
        drawLog.push_back(std::string(name) + (gSet->renderingToTexture != 0 ? " silhouette" : " frame"));
        // Sampled during the draw because the shadow strength is passed to the character as
        // ambient light; reading it after the pass would miss the value used for the silhouette.
        ambientSeen = CMini3D::getAmbientLight();
        if (!drawsSomething) {
            // Returning 0 reports that nothing was drawn, which is what makes the shadow pass stop
            // after the silhouette.
            return 0;
        }
        drawTriangle();
        return 1;
    }
    // Looks up the room from the position, so the level must be loaded first; SetUp calls
    // loadLevel before placing the hero for this reason.
    void placeAt(const CVector& at, const float radius) {
        position = at;
        worldCenter = at;
        boundRadius = radius;
        room = gPortalSet.findRoom(at);
    }
    const SActorType* type;
    // The cases use 0 for alive, 1 for dying, which still casts a shadow, and 2 for dead, which
    // does not.
    int32_t death = 0;
    bool drawsSomething = true;
    // Ambient light in these cases is not negative, so -1 still being here after a pass proves
    // that render() was not called.
    float ambientSeen = -1.0f;
};

// Any other actor: logs whether a projector was set and the destination blend when drawn.
class ShadowProp : public CBraskActor {
public:
    ShadowProp(const SActorType* record, const char* label) : type(record) {
        std::strncpy(name, label, sizeof(name) - 1);
    }
    const SActorType* getActorType() const override { return type; }
    int32_t render() override {
        // Records the projecting light and blend at the moment of drawing; both are back to null
        // and 0 once the pass ends, so they could not be checked afterwards.
        drawLog.push_back(std::string(name) + (gProjectingLight != nullptr ? " projected" : " plain") + " blend " +
                          std::to_string(CMini3D::destBlend));
        drawTriangle();
        return 1;
    }
    void placeAt(const CVector& at, const float radius) {
        position = at;
        worldCenter = at;
        boundRadius = radius;
    }
    const SActorType* type;
};

int32_t countCalls(const std::string& prefix) {
    int32_t count = 0;
    for (const std::string& call : vyxnull::calls()) {
        // rfind with position 0 can match only at the start, making this a starts-with test. A
        // short prefix also counts longer calls: "beginRenderToTexture" includes
        // "beginRenderToTexture 0".
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// The position of the first call starting with the prefix at or after from; -1 when none.
int32_t findCall(const std::string& prefix, const int32_t from = 0) {
    const std::vector<std::string>& calls = vyxnull::calls();
    // A from of -1, the result of a failed search, becomes the largest size_t, so the loop is
    // skipped and -1 comes back again. Chained searches therefore all fail from the first missing
    // step onward.
    for (size_t i = static_cast<size_t>(from); i < calls.size(); ++i) {
        if (calls[i].rfind(prefix, 0) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The alpha last sent with the light constants before the call at index.
float alphaSentBefore(const int32_t index) {
    const std::vector<std::string>& calls = vyxnull::calls();
    // Walks backwards so that the nearest earlier call wins. Other calls fail the literal text in
    // the sscanf format and convert fewer than four values; an index of 0 or -1 leaves nothing to
    // scan and gives -1.
    for (int32_t i = index - 1; i >= 0; --i) {
        const std::string& call = calls[static_cast<size_t>(i)];
        float values[4] = {};
        if (std::sscanf(call.c_str(), "setLightConstants %f %f %f %f", &values[0], &values[1], &values[2],
                        &values[3]) == 4) {
            return values[3];
        }
    }
    return -1.0f;
}

// One 64-unit room; the character stands in its middle with a lamp 24 units above it, and the
// camera looks at it from a distance along -z.
class ShadowTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(640, 480, 32, nullptr), 1);
        initScratchMemory();
        // Other tests leave their own actors listed.
        gSet->visibleActorCount = 0;
        // The world pass draws the gore too: none of an earlier test's.
        clearEffectPools();
        // The setting is a global that some tests overwrite; TearDown puts this value back so that
        // the next test starts with what it had.
        savedShadows = gameRenderShadows;
        loadLevel(grid(1));
        addColourTexture("floor.tga", 0xFF808080u);
        addColourTexture("spot.tga", 0xFFFFFFFFu);
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        hero.placeAt(kCentre, 2.0f);
        // The lamp belongs to the fixture and is not in the level's light list. Tests hand it to
        // renderShadow directly, while those that go through renderShadows or render use the
        // level's lights.
        lamp.position = kCentre + CVector{0.0f, 24.0f, 0.0f};
        lamp.range = 100.0f;
        std::strncpy(lamp.name, "lamp", sizeof(lamp.name) - 1);
        lookFrom(10.0f);
        // Done last, so the calls made while binding the renderer and loading the level do not
        // count toward a test's expectations.
        drawLog.clear();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        gameRenderShadows = savedShadows;
        gGame->shadowMapDebugFlag = 0;
        gSet->reset();
        // The visible list holds bare pointers to actors on a test's stack; emptying it keeps
        // later code from following them once the test has returned.
        gSet->visibleActorCount = 0;
        freeScratchMemory();
        LevelTest::TearDown();
        resetRendererBinding();
        restoreLayerDefaults();
    }

    // The camera at distance from the character's position (beyond its radius: distance - 2),
    // level with it and looking at it; the frame's rooms are found from there.
    void lookFrom(const float distance) {
        // Only z changes, so the eye stays level with the character and passes the height check
        // that rejects a camera below it.
        const CVector eye = kCentre + CVector{0.0f, 0.0f, -distance};
        gSet->setViewRect(0.0f, 0.0f, 640.0f, 480.0f);
        gSet->setCamera(eye, CMatrix(), 18.0f, nullptr);
        applyFrameView(*gSet);
        gPortalSet.setViewpoint(&gSet->listenerPoint);
    }

    static constexpr CVector kCentre{32.0f, 8.0f, 32.0f};
    ShadowCharacter hero{&CCharacter::actorType, "hero"};
    CPortalLight lamp;
    int32_t savedShadows = 0;
};

TEST_F(ShadowTest, FadeByDistanceDeathAndClass) {
    struct Case {
        const char* what;
        const SActorType* type;
        float distance;  // from the camera to the character's position
        int32_t death;
        float ambient;  // -1: no shadow
    };
    // The expected ambient is 0.125 times a fade of 1 - (distance - 2) / 50, where 2 is the
    // radius. Distance 51 gives 1 - 49/50 = 0.02, distance 27 gives 1 - 25/50 = 0.5, and 53 would
    // go below zero, so no shadow is drawn. A queen skips the distance but not the death check.
    const Case cases[] = {
        {"49 units beyond the radius: fade 0.02", &CCharacter::actorType, 51.0f, 0, 0.02f * 0.125f},
        {"51 units beyond the radius: none", &CCharacter::actorType, 53.0f, 0, -1.0f},
        {"touching the sphere: full", &CCharacter::actorType, 2.0f, 0, 0.125f},
        {"a queen counts as at the camera", &CQueen::actorType, 80.0f, 0, 0.125f},
        {"dying still casts", &CCharacter::actorType, 27.0f, 1, 0.5f * 0.125f},
        {"dead casts none", &CCharacter::actorType, 27.0f, 2, -1.0f},
        {"a dead queen casts none", &CQueen::actorType, 27.0f, 2, -1.0f},
    };
    for (const Case& c : cases) {
        // A new actor for each case brings ambientSeen back to -1; a reused one would carry the
        // previous case's value into a case that expects no draw.
        ShadowCharacter character(c.type, "character");
        character.placeAt(kCentre, 2.0f);
        character.death = c.death;
        lookFrom(c.distance);
        vyxnull::clearCalls();
        gSet->renderShadow(&character, &lamp);
        if (c.ambient < 0.0f) {
            EXPECT_EQ(countCalls("beginRenderToTexture"), 0) << c.what;
            EXPECT_EQ(character.ambientSeen, -1.0f) << c.what;
        } else {
            EXPECT_EQ(countCalls("beginRenderToTexture 0"), 1) << c.what;
            EXPECT_NEAR(character.ambientSeen, c.ambient, 1e-5f) << c.what;
        }
    }
}

TEST_F(ShadowTest, NoShadowWhileTheCameraIsBelowTheCharacter) {
    // Half a unit below the character's centre is enough to reject the shadow, and at 10 units
    // away the distance fade alone would have allowed it.
    const CVector eye = kCentre + CVector{0.0f, -0.5f, -10.0f};
    gSet->setCamera(eye, CMatrix(), 18.0f, nullptr);
    gSet->renderShadow(&hero, &lamp);
    EXPECT_TRUE(drawLog.empty());
    // Even the texture target must stay untouched: the rejection has to come before the first back
    // end call, not after an empty silhouette.
    EXPECT_TRUE(vyxnull::calls().empty());
}

TEST_F(ShadowTest, TheLightBecomesAProjectorHoldingTheBoundingSphere) {
    // The offset (0, 18, -24) has length 30, a 3-4-5 triangle, so the expected values come out
    // round: near limit 30, field of view 18 * 30 / 2 = 270, and an axis of (0, -0.6, 0.8).
    lamp.position = kCentre + CVector{0.0f, 18.0f, -24.0f};
    gSet->renderShadow(&hero, &lamp);
    EXPECT_FLOAT_EQ(lamp.nearLimit, 30.0f);
    EXPECT_FLOAT_EQ(lamp.fieldOfView, 18.0f * 30.0f / 2.0f);
    // Looking down toward +z: pitch atan2(18, 24), heading 0.
    EXPECT_NEAR(lamp.angles.x, std::atan2(18.0f, 24.0f), 1e-5f);
    EXPECT_NEAR(lamp.angles.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lamp.intensity, 1.0f);
    EXPECT_TRUE(lamp.isSphereLit(hero.worldCenter, hero.boundRadius));
    // The sphere's centre lies on the projector's axis at its near limit.
    CVector axis;
    // Turning the local +z axis by the light's orientation gives its viewing direction, which
    // checks the matrix as well as the angles it was built from.
    lamp.orientation.transform(axis, CVector{0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(axis.y, -18.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(axis.z, 24.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(vyxnull::renderState().lightProjector[0], 30.0f, 1e-4f) << "the projected pass starts at the centre";
}

TEST_F(ShadowTest, ZeroRadiusOrALightAtTheCentreSkipsTheShadow) {
    struct Case {
        const char* what;
        float radius;
        CVector light;
    };
    // Each case breaks the projector's arithmetic differently: a zero radius divides by zero, a
    // light at the centre has no direction and no distance, and an infinite radius gives a field
    // of view of zero.
    const Case cases[] = {
        {"radius 0", 0.0f, kCentre + CVector{0.0f, 24.0f, 0.0f}},
        {"light at the centre", 2.0f, kCentre},
        {"infinite radius", INFINITY, kCentre + CVector{0.0f, 24.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        hero.boundRadius = c.radius;
        lamp.position = c.light;
        // Known values and a freshly built matrix go in before each case, so an unchanged 28 shows
        // the light was left alone and a non-finite matrix entry can only come from that case.
        lamp.nearLimit = 1.0f;
        lamp.fieldOfView = 28.0f;
        lamp.angles = CVector{0.0f, 0.0f, 0.0f};
        lamp.updateMatrix();
        vyxnull::clearCalls();
        gSet->renderShadow(&hero, &lamp);
        EXPECT_EQ(countCalls("beginRenderToTexture"), 0) << c.what;
        EXPECT_EQ(lamp.fieldOfView, 28.0f) << c.what << ": the light is left as it was";
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_TRUE(std::isfinite(lamp.projection[r][k])) << c.what;
            }
        }
    }
}

TEST_F(ShadowTest, SilhouetteThenProjectionInOrderWithEveryStateRestored) {
    ShadowCharacter held(&propType, "held");
    // The carried actor must appear in the silhouette too, and the log shows it drawn before its
    // carrier. The link is cleared right after the pass because the hero, a fixture member,
    // outlives this local.
    hero.firstCarried = &held;
    gSet->renderShadow(&hero, &lamp);
    hero.firstCarried = nullptr;
    EXPECT_THAT(drawLog, ElementsAre("held silhouette", "hero silhouette"));

    // Each search starts at the previous hit, so the chain proves order as well as presence.
    // "beginScene" and "endScene" occur twice, once for the texture and once for the projection,
    // and the starting index tells them apart.
    const int32_t target = findCall("beginRenderToTexture 0");
    const int32_t viewport = findCall("setViewport 0 0 256 256", target);
    const int32_t scene = findCall("beginScene", viewport);
    const int32_t depth = findCall("clear 2", scene);
    const int32_t fill = findCall("polyListD3DL 4 2", depth);
    const int32_t outline = findCall("lineListD3DTL 5", fill);
    const int32_t sceneEnd = findCall("endScene", outline);
    const int32_t targetEnd = findCall("endRenderToTexture", sceneEnd);
    const int32_t projection = findCall("beginScene", targetEnd);
    const int32_t selected = findCall("selectRenderTexture 0", projection);
    const int32_t mode = findCall("setMultiTextureBlend 8", selected);
    const int32_t fog = findCall("setFog 0 0 0 0 75", mode);
    const int32_t darken = findCall("setDestBlend 5", fog);
    // The trailing space matters: without it the prefix would also match "polyListD3DL" and
    // "polyListD3DTL".
    const int32_t rooms = findCall("polyList ", darken);
    const int32_t end = findCall("endScene", rooms);
    for (const int32_t step : {target, viewport, scene, depth, fill, outline, sceneEnd, targetEnd, projection, selected,
                               mode, fog, darken, rooms, end}) {
        ASSERT_GE(step, 0) << "a step of the shadow is missing or out of order";
    }
    EXPECT_EQ(findCall("polyListD3DTL"), -1) << "no thumbnail without the debug flag";

    // The fill covers the texture in transparent black at depth 1000; the outline is colour 0.
    const vyxnull::SListCall* fillList = nullptr;
    const vyxnull::SListCall* outlineList = nullptr;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // The null check keeps the first such list, which is the fill, even if more lists of the
        // same kind follow.
        if (list.name == "polyListD3DL" && fillList == nullptr) {
            fillList = &list;
        }
        if (list.name == "lineListD3DTL") {
            outlineList = &list;
        }
    }
    ASSERT_NE(fillList, nullptr);
    ASSERT_NE(outlineList, nullptr);
    EXPECT_EQ(fillList->vertex<SVertexD3DL>(0).color, 0u);
    EXPECT_EQ(fillList->vertex<SVertexD3DL>(0).x, -1000.0f);
    EXPECT_EQ(fillList->vertex<SVertexD3DL>(2).y, -1000.0f);
    EXPECT_EQ(fillList->vertex<SVertexD3DL>(2).z, 1000.0f);
    // The target is 256 by 256, so 255 in both directions puts this corner on the last column and
    // row of the texture.
    EXPECT_EQ(outlineList->vertex<SVertexD3DTL>(2).sx, 255.0f);
    EXPECT_EQ(outlineList->vertex<SVertexD3DTL>(2).sy, 255.0f);
    EXPECT_EQ(outlineList->vertex<SVertexD3DTL>(4).color, 0u);

    // Two separate flags share this name, one in the set and one global. Both must drop to 0, or
    // later drawing would still be treated as going into the texture.
    EXPECT_EQ(gSet->renderingToTexture, 0);
    EXPECT_EQ(renderingToTexture, 0);
    EXPECT_EQ(gProjectingLight, nullptr);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(vyxnull::renderState().srcBlend, 0);
    EXPECT_EQ(vyxnull::renderState().destBlend, 0);
    EXPECT_EQ(gMultiTextureBlendMode, 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(CMini3D::lightingEnabled, 1);
    EXPECT_EQ(vyxnull::renderState().renderTexture, -1);
    EXPECT_EQ(vyxnull::renderState().viewport[2], 640.0f) << "the frame's viewport is back";
    CVector camera;
    CMini3D::getCameraPosition(camera);
    EXPECT_EQ(camera.z, gSet->cameraPosition.z) << "the frame's camera is back";
}

TEST_F(ShadowTest, ACharacterThatDrawsNothingGetsNoProjection) {
    hero.drawsSomething = false;
    gSet->renderShadow(&hero, &lamp);
    EXPECT_EQ(countCalls("endRenderToTexture"), 1);
    // One scene, the silhouette's, and no second one for the projection. The target must still be
    // closed and the flag cleared on this early way out.
    EXPECT_EQ(countCalls("beginScene"), 1);
    EXPECT_EQ(countCalls("setMultiTextureBlend 8"), 0);
    EXPECT_EQ(gSet->renderingToTexture, 0);
    EXPECT_FLOAT_EQ(lamp.intensity, 1.0f);
}

TEST_F(ShadowTest, DoorsAndBreakablesInTheProjectorTakeTheShadow) {
    ShadowProp door(&CDoor::actorType, "door");
    ShadowProp breakable(&breakableType, "breakable");
    ShadowProp hiddenDoor(&CDoor::actorType, "hidden door");
    ShadowProp farDoor(&CDoor::actorType, "far door");
    ShadowProp prop(&propType, "prop");
    // The lamp looks straight down at the character: the floor around it lies in the projector.
    door.placeAt(kCentre + CVector{0.0f, -7.0f, 0.0f}, 1.0f);
    // With the lamp 24 units above a sphere of radius 2, the beam reaches roughly 2.6 units to
    // each side at the doors' depth of 31. Offsets of 0 and 0.5 fall inside it; the far door, 30
    // units away, does not.
    breakable.placeAt(kCentre + CVector{0.5f, -6.0f, 0.0f}, 1.0f);
    hiddenDoor.placeAt(kCentre + CVector{0.0f, -7.0f, 0.5f}, 1.0f);
    hiddenDoor.renderMain = 0;
    farDoor.placeAt(kCentre + CVector{30.0f, -7.0f, 0.0f}, 1.0f);
    prop.placeAt(kCentre + CVector{0.0f, -7.0f, -0.5f}, 1.0f);
    // The caster is in the list as well, yet the log expects it only as a silhouette: it does not
    // receive its own shadow.
    CBraskActor* const visible[] = {&hero, &door, &breakable, &hiddenDoor, &farDoor, &prop};
    gSet->visibleActorCount = 6;
    std::copy(std::begin(visible), std::end(visible), gSet->visibleActors);
    gSet->renderShadow(&hero, &lamp);
    EXPECT_THAT(drawLog, ElementsAre("hero silhouette", "door projected blend 5", "breakable projected blend 5"));
    EXPECT_EQ(gProjectingLight, nullptr);
}

TEST_F(ShadowTest, TheHeroineTakesThreeLightsOthersOneAndClustersNone) {
    // Storage comes first, since the loop below writes straight into the lights array. The four
    // lights sit at x offsets -6, -2, 2 and 6, all in range, so the limits under test come from
    // the character's class and not from a shortage of lights.
    gPortalSet.allocLightMemory(4);
    gPortalSet.lightCount = 4;
    gPortalSet.activeLightCount = 4;
    for (int32_t i = 0; i < 4; ++i) {
        CPortalLight& light = gPortalSet.lights[i];
        light.position = kCentre + CVector{static_cast<float>(i) * 4.0f - 6.0f, 20.0f, 0.0f};
        light.range = 100.0f;
        light.roomCount = 1;
        light.rooms[0] = 0;
        gPortalSet.activeLights[i] = i;
    }
    // The setting is off, yet shadows are still expected below: renderShadows does not consult it.
    // The world pass does, as the last test shows.
    gameRenderShadows = 0;
    struct Case {
        const SActorType* type;
        int32_t shadows;
    };
    // Its parent is the plain actor record, not the character one, so the pass must skip it
    // although the C++ object is a CCharacter.
    const SActorType notCharacterType = unregisteredTypeRecord("TestShadowStatue", &CBraskActor::actorType);
    for (const Case& c : {Case{&CMainCharacter::actorType, 3}, Case{&CCharacter::actorType, 1},
                          Case{&CQueen::actorType, 1}, Case{&daemiteClusterType, 0}, Case{&notCharacterType, 0}}) {
        ShadowCharacter character(c.type, "character");
        character.placeAt(kCentre, 2.0f);
        gSet->visibleActorCount = 1;
        gSet->visibleActors[0] = &character;
        vyxnull::clearCalls();
        gSet->renderShadows();
        EXPECT_EQ(countCalls("beginRenderToTexture"), c.shadows) << c.type->name;
    }
    for (int32_t i = 0; i < 4; ++i) {
        gPortalSet.lights[i].fieldOfView = 28.0f;
        // Lights 0 to 2 opt out and light 3 does not, so the heroine, allowed three, gets one. The
        // 28 set beside it is a marker: casting overwrites a light's field of view, so it shows
        // which lights were used.
        gPortalSet.lights[i].noShadows = i < 3 ? 1 : 0;
    }
    ShadowCharacter character(&CMainCharacter::actorType, "character");
    character.placeAt(kCentre, 2.0f);
    gSet->visibleActors[0] = &character;
    vyxnull::clearCalls();
    gSet->renderShadows();
    EXPECT_EQ(countCalls("beginRenderToTexture"), 1) << "lights without shadows are not offered";
    EXPECT_NE(gPortalSet.lights[3].fieldOfView, 28.0f);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gPortalSet.lights[i].fieldOfView, 28.0f) << "light " << i << " is not turned into a projector";
    }
}

TEST_F(ShadowTest, DebugThumbnailsForTheFirstThirteenShadowsOnly) {
    gGame->shadowMapDebugFlag = 1;
    // The count carries on from one shadow to the next, so it is zeroed here to make the first
    // thumbnail land in the first slot.
    gSet->shadowCount = 0;
    std::vector<std::pair<float, float>> corners;
    // Fourteen passes, one more than there are slots: the last must still project its shadow while
    // adding no thumbnail and leaving the count at 13.
    for (int32_t i = 0; i < 14; ++i) {
        vyxnull::clearCalls();
        gSet->renderShadow(&hero, &lamp);
        EXPECT_EQ(countCalls("setFog 0 0 0 0 75"), 1) << "shadow " << i << " is still projected";
        CVector camera;
        CMini3D::getCameraPosition(camera);
        EXPECT_EQ(camera.z, gSet->cameraPosition.z) << "the frame's camera is back for the passes that follow";
        EXPECT_EQ(vyxnull::renderState().viewport[2], 640.0f);
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.name == "polyListD3DTL") {
                const SVertexD3DTL first = list.vertex<SVertexD3DTL>(0);
                const SVertexD3DTL opposite = list.vertex<SVertexD3DTL>(2);
                EXPECT_EQ(opposite.sx - first.sx, 128.0f);
                EXPECT_EQ(opposite.sy - first.sy, 128.0f);
                EXPECT_EQ(first.color, 0xFFFFFFFFu);
                EXPECT_EQ(opposite.u, 1.0f);
                corners.emplace_back(first.sx, first.sy);
            }
        }
    }
    EXPECT_EQ(gSet->shadowCount, 13);
    ASSERT_EQ(corners.size(), 13u);
    // Tiles are 128 pixels wide and shifted by half a pixel. The checked corners fit a block of
    // two by two starting at x 384, then rows of five starting at y 256: tile 12 is the fourth of
    // the second row, so x is 3 * 128 - 0.5 = 383.5.
    EXPECT_EQ(corners[0], std::make_pair(383.5f, -0.5f));
    EXPECT_EQ(corners[3], std::make_pair(511.5f, 127.5f));
    EXPECT_EQ(corners[4], std::make_pair(-0.5f, 255.5f));
    EXPECT_EQ(corners[12], std::make_pair(383.5f, 383.5f));
}

class SpotLightTest : public ShadowTest {
protected:
    // Names room 0 as the only wanted room before adding the light. The pitch is a quarter turn,
    // and since positive pitch looks down, the light points straight down.
    void addSpot(const CVector& at, const int32_t blend) {
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        gSet->addSpotLight(at, CVector{1.5707964f, 0.0f, 0.0f}, 36.0f, &spot, blend, nullptr);
    }
    STextureRef spot{kTextureRefTag, 0, "spot.tga"};
};

TEST_F(SpotLightTest, SpotLightsFadeTowardTheFogEnd) {
    struct Case {
        float distance;
        float alpha;  // -1: not drawn
    };
    // With fog ending at 40 the fade is 1 - distance / 40: 10 units give 0.75 and 30 give 0.25. At
    // exactly 40 the light is still drawn with alpha 0; at 41 it is dropped.
    CMini3D::setFog(0, 0, 0, 0.0f, 40.0f);
    for (const Case& c : {Case{0.0f, 1.0f}, Case{10.0f, 0.75f}, Case{30.0f, 0.25f}, Case{40.0f, 0.0f},
                          Case{41.0f, -1.0f}}) {
        gSet->update();
        addSpot(gSet->cameraPosition + CVector{0.0f, 0.0f, c.distance}, 1);
        // Index 0 must be the light just added, which relies on the update above starting a new
        // list. Half intensity makes the product visible: at 10 units the alpha sent is 0.5 * 0.75
        // = 0.375.
        gSpotLights[0].intensity = 0.5f;
        vyxnull::clearCalls();
        gSet->renderSpotLights();
        if (c.alpha < 0.0f) {
            EXPECT_TRUE(vyxnull::calls().empty()) << c.distance;
            continue;
        }
        const int32_t blend = findCall("setDestBlend 1");
        const int32_t pass = findCall("setMultiTextureBlend 8", blend);
        ASSERT_GE(pass, 0) << c.distance;
        EXPECT_NEAR(alphaSentBefore(pass), 0.5f * c.alpha, 1e-5f) << c.distance << ": the intensity times the fade";
        EXPECT_EQ(vyxnull::renderState().selectedRenderTexture, -1);
        EXPECT_EQ(CMini3D::destBlend, 0);
        EXPECT_EQ(CMini3D::alpha, 1.0f);
    }
}

TEST_F(SpotLightTest, AZeroFogEndShowsNoSpotLight) {
    CMini3D::setFog(0, 0, 0, 0.0f, 0.0f);
    gSet->update();
    // Placed at the camera, so its distance equals the fog end of 0. The test above still draws a
    // light at exactly the end, so a zero end needs its own check, which also avoids dividing 0 by
    // 0.
    addSpot(gSet->cameraPosition, 1);
    vyxnull::clearCalls();
    gSet->renderSpotLights();
    EXPECT_TRUE(vyxnull::calls().empty());
}

TEST_F(SpotLightTest, TheWorldPassCountsSpotLightsAsDynamicLights) {
    gSet->update();
    // Blend 5 is passed in here and looked for in the calls below, which ties the recorded draw to
    // this light.
    addSpot(kCentre + CVector{0.0f, 20.0f, 0.0f}, 5);
    gSet->clearStatistics();
    gSet->render();
    EXPECT_GE(findCall("setDestBlend 5"), 0);
    EXPECT_GT(gSet->statistics[kStatDynamicLights].primitives, 0);
    EXPECT_EQ(CMini3D::destBlend, 0);
}

TEST_F(ShadowTest, TheWorldPassDrawsAVisibleCharactersShadowWhenShadowsAreOn) {
    gPortalSet.activeLightCount = 1;
    gPortalSet.activeLights[0] = 0;
    hero.box = {{-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}};
    // Linking puts the hero in the level, so the world pass finds it by itself; the other tests
    // fill the visible list by hand or pass the character directly. The box is set first because
    // it gives the actor its extent.
    gPortalSet.linkActor(&hero);
    for (const int32_t shadows : {0, 1}) {
        // The off case runs first, and the value doubles as the expected number of silhouettes: 0,
        // then 1.
        gameRenderShadows = shadows;
        gSet->clearStatistics();
        vyxnull::clearCalls();
        gSet->render();
        EXPECT_EQ(countCalls("beginRenderToTexture 0"), shadows);
        EXPECT_EQ(gSet->statistics[kStatShadows].primitives > 0, shadows != 0);
        EXPECT_EQ(gSet->renderingToTexture, 0);
        EXPECT_EQ(gMultiTextureBlendMode, 0);
        EXPECT_EQ(vyxnull::renderState().destBlend, 0);
    }
    // The level must not keep a link to the hero, since the fixture resets the set and destroys
    // the actor afterwards.
    hero.unlinkFromWorld();
}

}  // namespace
