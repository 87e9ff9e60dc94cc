// The set: views, sorting actors into lists, the update order, lights and statistics.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestModels.h"
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/portpath.h"
#include "core/world/set.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/fatal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

namespace {

// The actors whose process ran, in order.
std::vector<const CBraskActor*> runLog;

// A test actor class with its update order, radius and process-off word given at creation; its
// process logs itself and then runs the test's action.
class Runner : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;

    Runner() = default;
    Runner(const int32_t order, const float radius, const int32_t off = 0) {
        // The key for the update order: lower values run first.
        actorValue = order;
        activeRadius = radius;
        processOff = off;
    }
    const SActorType* getActorType() const override { return &actorType; }
    void process(const float step) override {
        // Logged before the action, so an actor that destroys itself still appears. The log may
        // therefore hold addresses of destroyed actors, which may be compared but not followed.
        runLog.push_back(this);
        lastStep = step;
        sawItselfProcessing = gProcessingActor == this;
        // A copy: the action may destroy this actor and with it the member.
        const std::function<void(Runner&)> run = action;
        if (run) {
            run(*this);
        }
    }
    // Writes the room list directly instead of linking the actor into the world, so a test decides
    // exactly which rooms the update sees. The list is not checked against the array's size.
    void inRooms(std::initializer_list<int32_t> list) {
        roomCount = 0;
        for (const int32_t r : list) {
            rooms[roomCount++] = r;
        }
    }

    std::function<void(Runner&)> action;
    float lastStep = 0.0f;
    bool sawItselfProcessing = false;
};

// Defined ahead of the registrar because objects in one source file are initialised in the order
// of their definitions, and the registrar is given this record.
SActorType Runner::actorType;
int32_t Runner::loadedVersion = 1;
// Exists for the effect of its constructor, which runs during static initialisation and enters the
// class under this name with CBraskActor as its parent.
const SActorTypeRegistrar registerRunner(Runner::actorType, "TestSetRunner", newActorOfClass<Runner>,
                                         &Runner::loadedVersion, 1, &CBraskActor::actorType, sizeof(Runner));


// These records carry little more than a name and a parent. The actors that report them are plain
// CBraskActor objects, so sortActors has only the chain of records to go by.
const SActorType characterType = unregisteredTypeRecord("CCharacter", &CBraskActor::actorType);
// A child of the character record, so one actor of this type belongs in two lists.
const SActorType enemyType = unregisteredTypeRecord("CEnemy", &characterType);
const SActorType wayPointType = unregisteredTypeRecord("CWayPoint", &CBraskActor::actorType);
const SActorType waterType = unregisteredTypeRecord("CWaterActor", &CBraskActor::actorType);
// Matches both the way point and the water test, to show which of them takes precedence.
const SActorType wayPointOnWaterType = unregisteredTypeRecord("CWayPoint", &waterType);
const SActorType propType = unregisteredTypeRecord("TestSetProp", &CBraskActor::actorType);

class TypedActor : public CBraskActor {
public:
    // Keeps only the pointer, so the record must outlive the actor; the records above last for the
    // whole run.
    explicit TypedActor(const SActorType* record) : type(record) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class TestHero : public CHero {
public:
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, which the
    // searches in the caller then report.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the counts and hero slots are cleared; old actor pointers stay in the arrays but are no
// longer counted. The frame step is set to a positive value because updateActors runs nobody
// without one.
void clearSetLists() {
    gSet->actorCount = 0;
    gSet->activeActorCount = 0;
    gSet->objectiveActorCount = 0;
    gNumHeroes = 0;
    gHeroes[0] = nullptr;
    gHeroes[1] = nullptr;
    gViewList.count = 0;
    gGame->frameStep = 1.0f / 30.0f;
    runLog.clear();
}

// Replaces the set's list with borrowed pointers. The actors must live until the list is cleared
// or replaced, and the set does not take ownership of them.
void setActors(const std::vector<CBraskActor*>& list) {
    gSet->actorCount = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        gSet->actors[i] = list[i];
    }
}

std::vector<CBraskActor*> activeActors() {
    return {gSet->activeActors, gSet->activeActors + gSet->activeActorCount};
}

// Leaves marks in every piece of state the reset steps clear.
void dirtyResetState() {
    // The values are arbitrary but not zero. Marking the first and the last cache entry would
    // reveal a reset that clears only part of the cache.
    gLightListCount = 3;
    gLightSetCount = 2;
    gDynamicLightCount = 4;
    gSpotLightCount = 5;
    gSet->objectiveActorCount = 1;
    gLightCache[0].lightCount = 3;
    gLightCache[kLightCacheSize - 1].position = {1.0f, 2.0f, 3.0f};
}

void expectResetState() {
    EXPECT_EQ(gLightListCount, 0);
    EXPECT_EQ(gLightSetCount, 0);
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_EQ(gSpotLightCount, 0);
    EXPECT_EQ(gSet->objectiveActorCount, 0);
    const SLightCacheEntry empty{};
    for (int32_t i = 0; i < kLightCacheSize; ++i) {
        // Compares whole entries byte by byte. On a mismatch the assertion leaves only this
        // helper, so the first bad entry is reported and the calling test goes on.
        ASSERT_EQ(std::memcmp(&gLightCache[i], &empty, sizeof(empty)), 0) << "light cache entry " << i;
    }
}

TEST(SetTest, ConstructionGivesTheDefaultViewAndEmptyLists) {
    // A set of its own, so the lists of the global set play no part.
    const auto set = std::make_unique<CBraskSet>();
    EXPECT_STREQ(set->name, "");
    EXPECT_STREQ(set->fileName, "");
    EXPECT_EQ(set->actorCount, 0);
    EXPECT_EQ(set->waterActorCount, 0);
    EXPECT_EQ(set->activeActorCount, 0);
    EXPECT_EQ(set->mirror, nullptr);
    EXPECT_EQ(set->isRenderingToTexture(), 0);
    EXPECT_EQ(set->shadowCount, 0);
    EXPECT_THAT(set->viewRect, ElementsAre(0.0f, 0.0f, 640.0f, 480.0f));
}

TEST(SetTest, CameraListenerAndViewRectangle) {
    const auto set = std::make_unique<CBraskSet>();
    CMatrix turned;
    // A turn about y makes m[2] differ from the 0 of an identity matrix, so an orientation that
    // was not copied would show.
    turned.setAngles(CVector{0.0f, 1.0f, 0.0f});
    set->setCamera(CVector{1.0f, 2.0f, 3.0f}, turned, 2.5f, nullptr);
    EXPECT_EQ(set->listenerPoint.x, 1.0f) << "no listener point puts the listener at the camera";
    EXPECT_EQ(set->listenerPoint.z, 3.0f);
    EXPECT_EQ(set->zoom, 2.5f);
    EXPECT_EQ(set->cameraOrientation.m[2], turned.m[2]);
    const CVector ear{7.0f, 8.0f, 9.0f};
    set->setCamera(CVector{1.0f, 2.0f, 3.0f}, turned, 1.0f, &ear);
    EXPECT_EQ(set->listenerPoint.y, 8.0f);
    EXPECT_EQ(set->cameraPosition.y, 2.0f);

    // Takes edges and stores a size: 110 - 10 = 100 and 220 - 20 = 200.
    set->setViewRect(10.0f, 20.0f, 110.0f, 220.0f);
    EXPECT_THAT(set->viewRect, ElementsAre(10.0f, 20.0f, 100.0f, 200.0f)) << "right and bottom become a size";
}

TEST(SetTest, SortingPutsEachActorInItsKindsLists) {
    const auto set = std::make_unique<CBraskSet>();
    TypedActor character(&characterType);
    TypedActor enemy(&enemyType);
    TypedActor wayPoint(&wayPointType);
    TypedActor water(&waterType);
    TypedActor wayPointOnWater(&wayPointOnWaterType);
    TypedActor prop(&propType);
    // The mixed order is deliberate: each list must keep the order of the actors, so the enemy
    // comes before the character. The prop belongs in none of the lists.
    CBraskActor* const list[] = {&prop, &enemy, &water, &wayPointOnWater, &character, &wayPoint};
    set->actorCount = static_cast<int32_t>(std::size(list));
    std::copy(std::begin(list), std::end(list), set->actors);
    set->characterCount = 9;  // stale counts from an earlier sort
    set->sortActors();
    EXPECT_THAT(std::vector<CBraskActor*>(set->characters, set->characters + set->characterCount),
                ElementsAre(&enemy, &character));
    EXPECT_THAT(std::vector<CBraskActor*>(set->enemies, set->enemies + set->enemyCount), ElementsAre(&enemy));
    EXPECT_THAT(std::vector<CBraskActor*>(set->wayPoints, set->wayPoints + set->wayPointCount),
                ElementsAre(&wayPointOnWater, &wayPoint))
        << "a way point that is also a water actor is only a way point";
    EXPECT_THAT(std::vector<CBraskActor*>(set->waterActors, set->waterActors + set->waterActorCount),
                ElementsAre(&water));
}

TEST(SetTest, TheEightHundredAndFirstWaterActorIsFatal) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(
        {
            static std::vector<std::unique_ptr<TypedActor>> waters;
            for (int32_t i = 0; i <= kMaxSetWaterActors; ++i) {
                // The loop's bound is inclusive, so it makes one actor more than the list holds.
                // The block runs in the child process of the death test, and the parent's global
                // set keeps its own actors.
                waters.push_back(std::make_unique<TypedActor>(&waterType));
                gSet->actors[i] = waters.back().get();
            }
            gSet->actorCount = kMaxSetWaterActors + 1;
            gSet->sortActors();
        },
        ExitedWithCode(1), HasSubstr("Too many water wators in the set."));
}

TEST(SetTest, SetSunlightIsRetired) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(gSet->setSunlight(1.0f, 2), ExitedWithCode(1), HasSubstr("Old function CBraskSet::setSunlight called"));
}

TEST(SetTest, ObjectiveActorsHoldSixteenOnceEach) {
    const auto set = std::make_unique<CBraskSet>();
    std::vector<std::unique_ptr<Runner>> actors;
    char error[64] = "untouched";
    for (int32_t i = 0; i < kMaxObjectiveActors; ++i) {
        actors.push_back(std::make_unique<Runner>());
        ASSERT_TRUE(set->addObjectiveActor(actors.back().get(), error, sizeof(error)));
    }
    // The list is full at this point, so success shows that an actor already listed is recognised
    // before the limit is checked.
    EXPECT_TRUE(set->addObjectiveActor(actors[3].get(), error, sizeof(error))) << "already listed";
    EXPECT_EQ(set->objectiveActorCount, kMaxObjectiveActors);
    EXPECT_STREQ(error, "untouched");
    Runner extra;
    EXPECT_FALSE(set->addObjectiveActor(&extra, error, sizeof(error)));
    EXPECT_STREQ(error, "Too many objective actors - max is 16");
    EXPECT_EQ(set->objectiveActorCount, kMaxObjectiveActors);
    // Removing the first entry moves the others down by one, so the former second becomes the
    // first.
    set->removeObjectiveActor(actors[0].get());
    EXPECT_EQ(set->objectiveActorCount, kMaxObjectiveActors - 1);
    EXPECT_EQ(set->objectiveActors[0], actors[1].get()) << "the others keep their order";
    // The removal left one slot free. With nothing to report, a null error buffer of size 0 is
    // accepted.
    EXPECT_TRUE(set->addObjectiveActor(&extra, nullptr, 0));
}

TEST(SetTest, StatisticLines) {
    const auto set = std::make_unique<CBraskSet>();
    set->statistics[kStatMirror] = {12, 345};
    set->statistics[kStatLightHalo] = {1, 2};
    char line[64];
    set->getStatisticLine(kStatMirror, line, sizeof(line));
    // Both numbers are right-aligned in six columns, so 12 gets four spaces in front and 345
    // three.
    EXPECT_STREQ(line, "Mirror: PC=    12 VC=   345");
    set->getStatisticLine(kStatDynamicLights, line, sizeof(line));
    EXPECT_STREQ(line, "Dynamic Lights: PC=     0 VC=     0");
    set->getStatisticLine(kStatLightHalo, line, sizeof(line));
    EXPECT_STREQ(line, "Light Halo: PC=     1 VC=     2");
    set->clearStatistics();
    set->getStatisticLine(kStatMirror, line, sizeof(line));
    EXPECT_STREQ(line, "Mirror: PC=     0 VC=     0");
}

TEST(SetTest, UpdateEmptiesTheFramesLights) {
    gDynamicLightCount = 7;
    gSpotLightCount = 2;
    gLightListCount = 4;
    gSet->update();
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_EQ(gSpotLightCount, 0);
    EXPECT_EQ(gLightListCount, 4) << "the light list is the last query's";
}

TEST(SetTest, LightColourTakesTheAlphaOfTheCurrentColour) {
    const int32_t saved = currentColorIndex;
    // Here the variable holds a packed colour with its alpha in the top byte. The 0x80 must come
    // back there whatever the lighting does to the other three bytes; the old value is restored at
    // the end because the variable is global.
    currentColorIndex = static_cast<int32_t>(0x80FFFFFFu);
    const SVertex point = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(gSet->getLightColourAt(point) & 0xFF000000u, 0x80000000u);
    currentColorIndex = saved;
}

// A 3 x 3 grid of rooms 64 apart, loaded through the set.
class SetLevelTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        clearSetLists();
    }
    void TearDown() override {
        // The test body has ended, so the local actors and heroes it listed no longer exist. The
        // lists are emptied before free and the base class get to work.
        clearSetLists();
        gSet->free();
        LevelTest::TearDown();
    }
    void loadSet(const char* path, const char* level = "LA_SWAMP") {
        // The file has to exist before load looks for it. Its name is passed separately from the
        // path so that a test can use a path with a folder and an extension.
        writeLevel(levelwriter::levelBinary(grid(9)), level);
        gSet->load(path);
    }
    // The textures caching the level asks for.
    static void addLevelTextures() {
        for (const char* texture : {"floor.tga", "moonface.tif", "VOLFOG.TIF"}) {
            addColourTexture(texture, 0xFF808080u);
        }
        for (int32_t i = 0; i < 16; ++i) {
            // Pads to two digits, giving auraTexture00.tif to auraTexture15.tif.
            addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
        }
    }
};

TEST_F(SetLevelTest, LoadHandsTheBaseNameWithPstToTheLevelLoader) {
    gLoadingBar = SLoadingBar{0, 5, 1};
    dirtyResetState();
    // The folder and the .mis extension must both go: the name keeps LA_SWAMP only, and the file
    // name gets .pst in place of the old extension.
    loadSet("sets\\LA_SWAMP.mis");
    EXPECT_STREQ(gSet->name, "LA_SWAMP");
    EXPECT_STREQ(gSet->fileName, "LA_SWAMP.pst");
    EXPECT_EQ(gPortalSet.roomCount, 9) << "the level file LA_SWAMP.bst was read";
    EXPECT_EQ(gLoadingBar.stepsDone, 1);
    expectResetState();
    gLoadingBar = SLoadingBar{};

    gSet->free();
    EXPECT_STREQ(gSet->name, "");
    EXPECT_EQ(gPortalSet.roomCount, 0);
}

TEST_F(SetLevelTest, LoadRefusesANameThatDoesNotFit) {
    const DeathTestFolder inFolder;
    // As long as the buffer itself, which leaves no place for the terminating zero. The folder in
    // front does not count towards the length.
    const std::string longName(kSetNameSize, 'a');
    EXPECT_EXIT(gSet->load(("sets\\" + longName).c_str()), ExitedWithCode(1), HasSubstr("name too long"));
    // This name would fit by itself, but the four characters of .pst bring it to the full buffer
    // size, again without room for the terminating zero.
    const std::string tooLongWithPst(kSetNameSize - 4, 'b');
    EXPECT_EXIT(gSet->load(tooLongWithPst.c_str()), ExitedWithCode(1), HasSubstr("name too long"));
}

TEST_F(SetLevelTest, ResetCacheAndUncacheRunTheResetSteps) {
    loadSet("LA_SWAMP");
    addLevelTextures();
    gPortalSet.lights[2].enabled = 0;
    gWeather->type = 2;
    gSet->viewRect[0] = 5.0f;
    gSet->viewRect[2] = 300.0f;

    // Puts 9000 into every room, so the zeros checked below can only come from the set's reset.
    gPortalSet.resetRoomDistances();
    dirtyResetState();
    gSet->reset();
    expectResetState();
    EXPECT_EQ(gPortalSet.lights[2].enabled, 1) << "the level's room state is reset";
    for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
        EXPECT_EQ(gPortalSet.rooms[r]->portalDistance, 0.0f) << "room " << r;
    }

    // Marked again before each step. The step before left everything clear, and the check would
    // pass even if this one did nothing.
    dirtyResetState();
    gSet->cache();
    expectResetState();
    EXPECT_EQ(gSetIsCached, 1);
    EXPECT_EQ(gWeather->type, 0);
    EXPECT_EQ(gSet->viewRect[0], 0.0f);
    EXPECT_EQ(gSet->viewRect[2], 300.0f) << "only the origin is reset";

    dirtyResetState();
    gSet->uncache();
    expectResetState();
    EXPECT_EQ(gSetIsCached, 0);
    EXPECT_FALSE(gPortalSet.cached);
}

TEST_F(SetLevelTest, CacheTexturesWritesItsTwoDebugLines) {
    loadSet("LA_SWAMP");
    addLevelTextures();
    setDebugLogFile("debug.log");
    gSet->cacheTextures();
    // The log is detached before it is read, and later tests no longer write to it.
    setDebugLogFile(nullptr);
    const std::string log = readFile("debug.log");
    const size_t open = log.find("CCBraskSet::cacheTextures {");
    const size_t close = log.find("} CBraskSet::cacheTextures");
    // Both positions must be valid before they are compared: npos is the largest value, so a
    // missing closing line would otherwise count as coming after the opening one.
    ASSERT_NE(open, std::string::npos) << log;
    ASSERT_NE(close, std::string::npos) << log;
    EXPECT_LT(open, close);
}

// Portal distances from a hero in room 0: 64 to rooms 1 and 3, 128 to 2, 4 and 6, 192 to 5 and
// 7, 256 to 8.
TEST_F(SetLevelTest, ActorsRunWithinTheirRadiusOrInAViewsRoom) {
    loadSet("LA_SWAMP");
    struct Case {
        const char* what;
        std::vector<int32_t> heroRooms;  // -1: an empty hero slot
        int32_t viewRoom;                // -1: no view
        std::vector<int32_t> actorRooms;
        float radius;
        int32_t processOff;
        bool runs;
    };
    // The radius is inclusive, and the nearest pair of hero and actor room decides. An actor in
    // rooms 8 and 3 is 256 and 64 from room 0, so a radius of 64 is enough; one in room 5 is 192
    // from the first hero but 64 from the one in room 8. A view activates only its own room, where
    // a radius of 0 will do but a negative one will not.
    const std::vector<Case> cases = {
        {"distance equal to the radius", {0}, -1, {1}, 64.0f, 0, true},
        {"just beyond the radius", {0}, -1, {1}, 63.9f, 0, false},
        {"two rooms away", {0}, -1, {4}, 150.0f, 0, true},
        {"far corner", {0}, -1, {8}, 150.0f, 0, false},
        {"second room close enough", {0}, -1, {8, 3}, 64.0f, 0, true},
        {"process switched off", {0}, -1, {0}, 150.0f, 1, false},
        {"no room at all", {0}, -1, {}, 150.0f, 0, false},
        {"room index out of range", {0}, -1, {42}, 150.0f, 0, false},
        {"nearest of two heroes", {0, 8}, -1, {5}, 64.0f, 0, true},
        {"empty hero slot skipped", {-1, 8}, -1, {7}, 64.0f, 0, true},
        {"no hero reaches", {-1}, -1, {0}, 150.0f, 0, false},
        {"in a view's room, no hero", {}, 8, {8}, 0.0f, 0, true},
        {"beside a view's room, no hero", {}, 8, {7}, 150.0f, 0, false},
        {"a view's room, radius below zero", {0}, 8, {8}, -1.0f, 0, false},
    };
    std::vector<std::unique_ptr<TestHero>> heroes;
    Runner view;
    for (const Case& c : cases) {
        clearSetLists();
        // Follows clearSetLists, which has already emptied the hero slots, so none of them points
        // to a destroyed hero.
        heroes.clear();
        // Counts the slots, empty ones included. A slot marked -1 stays null, and the update has
        // to skip it and still reach the next one.
        gNumHeroes = static_cast<int32_t>(c.heroRooms.size());
        for (size_t h = 0; h < c.heroRooms.size(); ++h) {
            if (c.heroRooms[h] >= 0) {
                heroes.push_back(std::make_unique<TestHero>());
                heroes.back()->position = centreOf(c.heroRooms[h]);
                gHeroes[h] = heroes.back().get();
            }
        }
        if (c.viewRoom >= 0) {
            view.inRooms({c.viewRoom});
            gViewList.count = 1;
            gViewList.views[0] = &view;
        }
        Runner actor(100, c.radius, c.processOff);
        actor.roomCount = 0;
        for (const int32_t r : c.actorRooms) {
            actor.rooms[actor.roomCount++] = r;
        }
        // The actor lives for one round only; the clearSetLists at the start of the next round
        // drops the pointer.
        setActors({&actor});
        gSet->updateActors();
        EXPECT_EQ(gSet->activeActorCount, c.runs ? 1 : 0) << c.what;
        EXPECT_EQ(runLog.size(), c.runs ? 1u : 0u) << c.what;
    }
}

TEST_F(SetLevelTest, ActorsRunInUpdateOrderWithTheFrameStep) {
    loadSet("LA_SWAMP");
    TestHero hero;
    hero.position = centreOf(0);
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    Runner late(100, 150.0f);
    Runner early(1, 150.0f);
    Runner middle(50, 150.0f);
    // Its key of 0 would put it first, but room 2 is 128 away and its radius is 10, so it must be
    // missing from both the list and the log.
    Runner tooFar(0, 10.0f);
    for (Runner* r : {&late, &early, &middle}) {
        r->inRooms({0});
    }
    tooFar.inRooms({2});
    setActors({&late, &tooFar, &early, &middle});
    gGame->frameStep = 0.05f;
    gSet->updateActors();
    EXPECT_THAT(runLog, ElementsAre(&early, &middle, &late));
    EXPECT_THAT(activeActors(), ElementsAre(&early, &middle, &late));
    EXPECT_EQ(early.lastStep, 0.05f);
    EXPECT_TRUE(early.sawItselfProcessing && middle.sawItselfProcessing && late.sawItselfProcessing);
    EXPECT_EQ(gProcessingActor, nullptr);

    // Paused or frozen: the list is still built, nobody runs.
    for (const float step : {0.0f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        runLog.clear();
        gGame->frameStep = step;
        gSet->updateActors();
        EXPECT_EQ(gSet->activeActorCount, 3) << step;
        EXPECT_TRUE(runLog.empty()) << step;
    }
}

TEST_F(SetLevelTest, TurningAndMovingRepairWhatTheMoveInvalidated) {
    loadSet("LA_SWAMP");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        CVector startAngles;
        CVector endAngles;
        CVector move;
        bool orientationApplied;  // rotation rebuilt from the angles
        bool centreUpdated;       // worldCenter recomputed
    };
    // 7.0 is outside the wrapped range: applying the orientation would wrap it.
    const std::vector<Case> cases = {
        {"turns only", {0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, true},
        {"moves only", {0.0f, 7.0f, 0.0f}, {0.0f, 7.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, false, true},
        {"turns and moves", {0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true, true},
        {"stands still", {0.0f, 7.0f, 0.0f}, {0.0f, 7.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false},
        {"zero becomes minus zero", {0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f}, false, false},
        {"turns to not-a-number", {0.0f, 0.0f, 0.0f}, {0.0f, nan, 0.0f}, {0.0f, 0.0f, 0.0f}, false, false},
        {"moves to not-a-number", {0.0f, 7.0f, 0.0f}, {0.0f, 7.0f, 0.0f}, {nan, 0.0f, 0.0f}, false, false},
    };
    TestHero hero;
    hero.position = centreOf(0);
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    const CVector sentinel{-123.0f, -456.0f, -789.0f};
    for (const Case& c : cases) {
        runLog.clear();
        Runner actor(100, 150.0f);
        actor.inRooms({0});
        actor.position = centreOf(0);
        actor.angles = c.startAngles;
        actor.rotation.setIdentity();
        // No entry of a rotation matrix exceeds 1, so a 5 still found afterwards proves that the
        // matrix was not rebuilt.
        actor.rotation.m[0] = 5.0f;  // matches no angles
        actor.worldCenter = sentinel;
        const CVector endAngles = c.endAngles;
        const CVector move = c.move;
        actor.action = [endAngles, move](Runner& self) {
            self.angles = endAngles;
            self.position = self.position + move;
        };
        setActors({&actor});
        gSet->updateActors();
        ASSERT_EQ(runLog.size(), 1u) << c.what;
        EXPECT_EQ(actor.rotation.m[0] != 5.0f, c.orientationApplied) << c.what;
        EXPECT_EQ(actor.worldCenter.x != sentinel.x, c.centreUpdated) << c.what;
        if (!c.orientationApplied) {
            // Not-a-number is not equal to itself, so it is replaced by the same number on both
            // sides before comparing.
            EXPECT_EQ(std::isnan(actor.angles.y) ? 7.0f : actor.angles.y, std::isnan(c.endAngles.y) ? 7.0f : c.endAngles.y)
                << c.what << ": the angles are left unwrapped";
        }
    }
}

TEST_F(SetLevelTest, CarriedActorsFollowTheirCarrier) {
    loadSet("LA_SWAMP");
    TestHero hero;
    hero.position = centreOf(0);
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    Runner carrier(100, 150.0f);
    carrier.inRooms({0});
    carrier.position = {10.0f, 0.0f, 10.0f};
    Runner carried;
    carried.position = {10.0f, 2.0f, 10.0f};
    carried.setCarrier(&carrier);
    carrier.action = [](Runner& self) { self.position.x += 5.0f; };
    // Only the carrier is listed and run. The carried actor moves from x = 10 to 15 purely by
    // following, and its height of 2 is kept.
    setActors({&carrier});
    gSet->updateActors();
    EXPECT_FLOAT_EQ(carried.position.x, 15.0f);
    EXPECT_FLOAT_EQ(carried.position.y, 2.0f);
    // Undoes the link while both actors still exist, before they go out of scope.
    carried.setCarrier(nullptr);
}

TEST_F(SetLevelTest, AnActorDestroyedDuringTheFrameIsNotRun) {
    loadSet("LA_SWAMP");
    TestHero hero;
    hero.position = centreOf(0);
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    Runner destroyer(1, 150.0f);
    // Created with new because destroyActor ends their lives during the update; the two that
    // survive are ordinary locals.
    auto* victim = new Runner(2, 150.0f);
    auto* selfDestroyer = new Runner(3, 150.0f);
    Runner last(4, 150.0f);
    for (Runner* r : {&destroyer, victim, selfDestroyer, &last}) {
        r->inRooms({0});
    }
    destroyer.action = [victim](Runner&) { destroyActor(victim); };
    selfDestroyer->action = [](Runner& self) {
        // Moves first, so there is a change that would normally call for a new world centre. The
        // update must notice that the actor is gone and leave it alone.
        self.position.x += 1.0f;
        destroyActor(&self);
    };
    setActors({&last, selfDestroyer, victim, &destroyer});
    gSet->updateActors();
    // The victim has key 2 and was active when the frame began, yet it is missing here because the
    // actor with key 1 destroyed it before its turn.
    ASSERT_EQ(runLog.size(), 3u);
    EXPECT_EQ(runLog[0], &destroyer);
    EXPECT_EQ(runLog[2], &last);
    EXPECT_EQ(gProcessingActor, nullptr);
}

TEST_F(SetLevelTest, QueriesForwardToTheLevel) {
    loadSet("LA_SWAMP");
    Runner inside;
    inside.position = centreOf(4);
    inside.box = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    // The order counts: position and box are set first, the bounds are then updated from them, and
    // only then is the actor linked into the world.
    inside.updateBounds();
    inside.linkIntoWorld();
    Runner outside;
    outside.position = centreOf(8);
    outside.box = inside.box;
    outside.updateBounds();
    outside.linkIntoWorld();
    CBraskActor* found[4] = {};
    EXPECT_EQ(gSet->findActorsInSphere(centreOf(4), 5.0f, found, 4, nullptr), 1);
    EXPECT_EQ(found[0], &inside);

    const CVector* const cell = gSet->findClosestPathPoint(centreOf(2), 0, kDefaultPathCellMask, 0, 0, 0.0f, 1000.0f);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->x, centreOf(2).x);
    EXPECT_FLOAT_EQ(cell->z, centreOf(2).z);
    CVector patrol[2] = {};
    // Asks for two points, but only the first is checked: the one named c5 lies at the centre of
    // room 5.
    gSet->getPatrolPoints(patrol, "c5", 2, kDefaultPathCellMask);
    EXPECT_FLOAT_EQ(patrol[0].x, centreOf(5).x);
    EXPECT_FLOAT_EQ(patrol[0].z, centreOf(5).z);

    std::memset(roomVisible, 0, sizeof(roomVisible));
    // Sets the visibility of room 4 by hand in place of a camera view. markVisibleNodes has to
    // carry it over before getVisibleActors gathers the actors.
    roomVisible[4] = 1;
    gPortalSet.markVisibleNodes();
    gSet->getVisibleActors();
    EXPECT_THAT(std::vector<CBraskActor*>(gSet->visibleActors, gSet->visibleActors + gSet->visibleActorCount),
                ElementsAre(&inside));
    std::memset(roomVisible, 0, sizeof(roomVisible));
    // Both actors are locals, so they must leave the world's lists before they are destroyed.
    inside.unlinkFromWorld();
    outside.unlinkFromWorld();
}

TEST(SetViewTest, BoxVisibilityAndProjectedSize) {
    restoreLayerDefaults();
    useTestCamera();
    // With the model at the origin, the box coordinates below are also world coordinates seen from
    // the test camera.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    struct Case {
        const char* what;
        CBoundingBox3D box;
        bool visible;
        float pixels;  // 240 x height / depth of the centre; the viewport height when nearer than 1
    };
    // Size does not depend on visibility: the box far to the side is not visible and still
    // measures 240 x 2 / 10 = 48. Nor is it limited to the viewport, as the box ahead gives 240 x
    // 4 / 10 = 96 on a height of 48.
    const std::vector<Case> cases = {
        {"ahead", {{-1.0f, -2.0f, 9.0f}, {1.0f, 2.0f, 11.0f}}, true, 240.0f * 4.0f / 10.0f},
        {"behind the eye", {{-1.0f, -1.0f, -11.0f}, {1.0f, 1.0f, -9.0f}}, false, 48.0f},
        {"far to the side", {{500.0f, -1.0f, 9.0f}, {502.0f, 1.0f, 11.0f}}, false, 240.0f * 2.0f / 10.0f},
        {"around the eye", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}}, true, 48.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gSet->isBoxVisible(c.box), c.visible) << c.what;
        EXPECT_NEAR(gSet->getProjectedBoxSize(c.box), c.pixels, 1e-3f) << c.what;
    }
    restoreLayerDefaults();
}

}  // namespace
