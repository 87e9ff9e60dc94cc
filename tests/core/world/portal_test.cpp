// The portal set: loading generated levels, rooms, names, unpacking and their limits.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "TestModels.h"
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/world/portal.h"
#include "core/world/portpath.h"
#include "engine/CMini3D.h"
#include "engine/CPod.h"
#include "engine/CSimpleModel.h"
#include "engine/podwriter.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using levelwriter::SLevelDesc;

namespace {

// Loads generated levels into the shared gPortalSet and checks the rooms, doorways, lights,
// textures and path cells that come out, then the routines that unpack, draw and switch room
// parts. A test usually edits a grid level description, has it written as binary and loads it by
// name. Damaged input has to end the process with code 1, so those loads run inside death tests.
// The portal set, path cells, face cache, mission and renderer binding are globals, so some tests
// put back what they change. The actor below replaces alertNear with a counter, to show when a
// room alerts those linked to it.
class CountingActor : public CBraskActor {
public:
    void alertNear(const CVector&, float) override { ++alerts; }
    int32_t alerts = 0;
};

void placeActor(CBraskActor& actor, const CVector& at) {
    actor.position = at;
    actor.box = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    // Runs last, after the position and the box have both been set, so that the bounds are worked
    // out from the new values.
    actor.updateBounds();
}

TEST(PortalSetTest, ConstructionTakesTheHeaderDefaults) {
    const auto set = std::make_unique<CPortalSet>();
    EXPECT_FLOAT_EQ(set->ambient, 0.25f);
    // Each component of the unit diagonal is 1 / sqrt 3, about 0.577, in size.
    EXPECT_NEAR(set->sunDirection.x, -1.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(set->sunDirection.length(), 1.0f, 1e-6f);
    EXPECT_EQ(set->fogEnabled, 1);
    EXPECT_FLOAT_EQ(set->fogFar, 255.0f);
    EXPECT_EQ(set->fogParticleCount, 1000);
    EXPECT_FLOAT_EQ(set->fogParticleSize, 40.0f);
    EXPECT_FLOAT_EQ(set->fogParticleDensity, 32.0f);
    EXPECT_EQ(set->waterColour[1], 136);
    EXPECT_FLOAT_EQ(set->waterOpacity, 0.75f);
    EXPECT_EQ(set->roomCount, 0);
    EXPECT_STREQ(gMoonTexture.name, "moonface.tif");
    EXPECT_STREQ(gAuraTextures[15].name, "auraTexture15.tif");
    EXPECT_EQ(gAuraTextures[3].tag, 13);
}

TEST_F(LevelTest, GeneratedLevelLoadsFromAnArchiveWithEverySection) {
    SLevelDesc level = grid(4);
    level.header.ambient = 0.5f;
    level.header.fogColour = {10, 20, 30};
    level.header.waterPresent = 1;
    // The archive holds grid.bst while the load below asks for grid.pst, so the extension given
    // must be replaced; other tests pass the bare name.
    folder.write("level.pod", buildPodArchive({}, {{"models\\grid.bst", levelwriter::levelBinary(level)}}));
    CPod pods;
    // gPods is about to point at a local, so the earlier value is kept and put back before that
    // local goes out of scope.
    CPod* const previous = gPods;
    char error[256] = {};
    ASSERT_EQ(pods.mount("level.pod", error, sizeof(error)), 1) << error;
    gPods = &pods;
    // Through this hook the file lookup finds entries inside the mounted archive. It is removed
    // straight after the load, while pods still exists.
    addGetFileInfoHook(podGetFileInfoHook);
    gPortalSet.load("grid.pst");
    removeGetFileInfoHook(podGetFileInfoHook);
    gPods = previous;
    clearFileHandleCache();

    CPortalSet& set = gPortalSet;
    EXPECT_FLOAT_EQ(set.ambient, 0.5f);
    // The target starts equal to the ambient level read from the header.
    EXPECT_FLOAT_EQ(set.ambientTarget, 0.5f);
    EXPECT_EQ(set.fogTargetColour[2], 30);
    EXPECT_EQ(set.waterPresent, 1);
    EXPECT_EQ(set.materialCount, 1);
    EXPECT_STREQ(set.materials[0].baseTexture.name, "floor.tga");
    ASSERT_EQ(set.roomCount, 4);
    EXPECT_STREQ(set.rooms[3]->name, "room003");
    // Rooms are 64 wide and room 3 is the far one on both axes, so it runs from 64 to 128 in x and
    // z.
    EXPECT_FLOAT_EQ(set.rooms[3]->box.max.x, 128.0f);
    EXPECT_FLOAT_EQ(set.rooms[3]->renderParts[0].worldBox.min.z, 64.0f);
    EXPECT_EQ(set.rooms[3]->collisionParts[0].groundType, 4);
    // 2 x 2 grid: doorways 0 (0-1), 1 (0-2), 2 (1-3), 3 (2-3).
    EXPECT_EQ(set.doorwayCount, 4);
    EXPECT_EQ(set.rooms[0]->doorwayCount, 2);
    // A room lists its doorways by rising index: room 3 is on doorways 2 and 3.
    EXPECT_EQ(set.rooms[3]->doorwayList[0], 2);
    EXPECT_EQ(set.rooms[3]->doorwayList[1], 3);
    EXPECT_EQ(set.doorways[1].vertexCount, 4);
    EXPECT_FLOAT_EQ(set.doorways[1].polygon[2].y, 32.0f);
    EXPECT_EQ(set.lightCount, 4);
    EXPECT_EQ(set.findLightByName("LIGHT002"), 2);
    // Names are matched without regard to case: the room is stored as room001.
    EXPECT_EQ(set.findRoomByName("Room001"), 1);
    EXPECT_EQ(set.findRoomByName("none"), -1);
    EXPECT_EQ(set.lights[2].rooms[0], 2);
    EXPECT_FLOAT_EQ(set.lights[2].range, 64.0f);
    EXPECT_FLOAT_EQ(set.lights[2].projection[3][3], 1.0f);
    EXPECT_FLOAT_EQ(set.bounds.max.x, 128.0f);
    EXPECT_FLOAT_EQ(set.bounds.max.y, 32.0f);
    EXPECT_TRUE(set.rooms[1]->renderParts[0].packet.isLoaded());
    EXPECT_EQ(set.rooms[1]->renderParts[0].packet.faceCount, 2);
    EXPECT_EQ(gBspRoot, 0);
    ASSERT_EQ(gPathCellCount, 4);
    EXPECT_FLOAT_EQ(gPathCells[0].edgeLengths[0], 64.0f);
    // The first cell's centre is at x = 32, and the graph's bounds reach 100 further out, to -68.
    // The edge length of 64 above is the distance from one room's centre to the next.
    EXPECT_FLOAT_EQ(gPathGraphBounds.min.x, 32.0f - 100.0f);
    EXPECT_STREQ(gPathCells[3].name, "c3");
}

TEST_F(LevelTest, ASecondLoadFreesTheFirstAndUnlinksActors) {
    loadLevel(grid(9));
    CBraskActor actor;
    // Room 4 is the middle one of the 3 x 3 grid.
    placeActor(actor, centreOf(4));
    gPortalSet.linkActor(&actor);
    ASSERT_GE(actor.worldNode, 0);
    ASSERT_EQ(actor.room, 4);
    // The new level has only room 0, so an actor still holding room 4 or its old world node would
    // point at something that has been freed.
    loadLevel(grid(1), "single");
    EXPECT_EQ(actor.worldNode, -1);
    EXPECT_EQ(actor.room, -1);
    EXPECT_EQ(gPortalSet.roomCount, 1);
    EXPECT_EQ(gPortalSet.doorwayCount, 0);
    EXPECT_EQ(gPortalSet.doorways, nullptr) << "no doorways, no doorway array";
}

TEST_F(LevelTest, LevelWithoutRenderPartsHasNoPacketSections) {
    levelwriter::SGridOptions options;
    options.rooms = 2;
    options.renderParts = false;
    levelwriter::SLevelLayout layout;
    const std::string bytes = levelwriter::levelBinary(levelwriter::generateGridLevel(options), &layout);
    // With no render parts, the place where packet headers would start is already the end of the
    // file.
    EXPECT_EQ(layout.packetHeaders, layout.end);
    writeLevel(bytes);
    gPortalSet.load("grid");
    EXPECT_EQ(gPortalSet.rooms[1]->renderPartCount, 0);
}

// Room and cell names carry their zero inside the field (a name without it is refused below);
// the other names are cut to their fields.
TEST_F(LevelTest, NamesAreTerminatedWithinTheirFields) {
    SLevelDesc level = grid(1);
    // 63 letters and the zero exactly fill the room name's 64 bytes; the cell name below does the
    // same with 7 letters in 8.
    level.rooms[0].name = std::string(63, 'R');
    // 32 letters leave no space for a zero, so the loader has to drop the last one and 31 remain.
    // The light's name is cut the same way, and the light map's from 64 to 63.
    level.rooms[0].collisionParts[0].name = std::string(32, 'P');
    level.rooms[0].lightMap = std::string(64, 'T');
    level.lights[0].name = std::string(32, 'L');
    level.cells[0].name = std::string(7, 'C');
    loadLevel(level);
    EXPECT_EQ(std::string(gPortalSet.rooms[0]->name), level.rooms[0].name);
    EXPECT_STREQ(gPathCells[0].name, "CCCCCCC");
    EXPECT_EQ(std::strlen(gPortalSet.rooms[0]->collisionParts[0].name), 31u);
    EXPECT_EQ(std::strlen(gPortalSet.rooms[0]->lightMap.name), 63u);
    EXPECT_EQ(std::strlen(gPortalSet.lights[0].name), 31u);
}

TEST_F(LevelTest, PerLevelValuesFollowTheSetName) {
    loadLevel(grid(1));
    // The load emptied the texture cache; the level's textures come in during cache().
    EXPECT_FALSE(isTextureCached(&gPortalSet.materials[0].baseTexture));
    // These have to be added after the load, which would otherwise throw them out again.
    for (const char* name : {"floor.tga", "moonface.tif", "VOLFOG.TIF"}) {
        addColourTexture(name, 0xFF808080u);
    }
    for (int32_t i = 0; i < 16; ++i) {
        // Numbers below 10 get a leading zero, to match names running from auraTexture00.tif to
        // auraTexture15.tif.
        addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
    }
    gPortalSet.volumetricFog = 1;
    const struct {
        const char* set;
        int32_t headerParticles;
        int32_t particles;
        int32_t stars;
        float bump;
    } cases[] = {
        {"LA_SWAMP", 100, 2000, 1, 0.38f},       {"la_church", 100, 4000, 1, 0.38f},
        {"other", 5000, 4000, 1, 0.38f},         {"other", 300, 300, 1, 0.38f},
        {"AR_TEMPLE_3", 100, 100, 0, 0.38f},     {"DE_C1BROKENFRONT_B", 100, 100, 1, 0.01f},
    };
    // The particle count depends on the set name and the header: two names replace 100 with 2000
    // or 4000, while for another name 5000 is cut to 4000 and 300 stays.
    for (const auto& c : cases) {
        gMission.setCurrentSetName(c.set);
        // Set again for each row, because cache() overwrites the count with its own result.
        gPortalSet.fogParticleCount = c.headerParticles;
        gPortalSet.cache();
        EXPECT_EQ(gPortalSet.fogParticleCount, c.particles) << c.set;
        EXPECT_EQ(gStarsEnabled, c.stars) << c.set;
        EXPECT_FLOAT_EQ(gBumpStrength, c.bump) << c.set;
        EXPECT_TRUE(gPortalSet.cached);
        gPortalSet.uncache();
        EXPECT_FALSE(gPortalSet.cached);
    }
    // gMission is shared, so the last row's name must not reach later tests.
    gMission.setCurrentSetName("");
}

TEST(RoomTest, UnpackPlacesVerticesAtTheOrigin) {
    CRoom::CCollisionPart part;
    part.vertexCount = 3;
    part.triangleCount = 1;
    // Coordinates are stored in sixteenths of a unit, relative to the origin passed to unpack: 16
    // becomes 1 and, with the origin's x of 100, 101; 8 becomes 0.5 and, with 50, 50.5.
    part.vertices = new int16_t[9]{16, -32, 8, 32, -32, 8, 16, -32, 24};
    part.triangles = new uint16_t[3]{0, 1, 2};
    part.unpack(CVector{100.0f, 0.0f, 50.0f});
    const SCollisionTriangle& face = part.cachedFaces[0];
    EXPECT_FLOAT_EQ(face.a[0], 101.0f);
    EXPECT_FLOAT_EQ(face.a[1], -2.0f);
    EXPECT_FLOAT_EQ(face.a[2], 50.5f);
    // (B - A) x (C - B) = (1, 0, 0) x (-1, 0, 1) = (0, -1, 0).
    EXPECT_FLOAT_EQ(face.a[3], 0.0f);
    // The unit normal sits in the fourth components: x in a, y in b and z in c.
    EXPECT_FLOAT_EQ(face.b[3], -1.0f);
    EXPECT_FLOAT_EQ(face.c[3], 0.0f);
    part.computeBounds();
    // The largest stored x is 32, so 32 / 16 + 100 = 102: the bounds include the origin as well.
    EXPECT_FLOAT_EQ(part.box.max.x, 102.0f);
}

TEST_F(LevelTest, TenThousandTrianglesUnpackAfterAWrap) {
    loadLevel(grid(1, false, 10000));
    CRoom& room = *gPortalSet.rooms[0];
    CRoom::CCollisionPart& big = room.collisionParts[2];
    ASSERT_EQ(big.triangleCount, 10000);
    CRoom::CCollisionPart& floor = room.collisionParts[0];
    // Puts a few faces in the cache first, so that the big part no longer fits behind them.
    floor.unpack(room.origin);
    const int32_t generation = collisionFaceCache.generation;
    const SCollisionTriangle* const first = floor.cachedFaces;
    floor.unpack(room.origin);
    EXPECT_EQ(floor.cachedFaces, first) << "decoded once per generation";
    big.unpack(room.origin);
    // Instead of splitting the part, the cache starts over at face 0 and raises its generation.
    // Pointers taken under an earlier generation must not be used after that, since their faces
    // are overwritten.
    EXPECT_EQ(collisionFaceCache.generation, generation + 1);
    EXPECT_EQ(big.cachedFaces, &collisionFaceCache.faces[0]);
    EXPECT_EQ(collisionFaceCache.fill, 10000);
    // The big part filled the cache completely, so this starts it over again and replaces the
    // first of the big part's faces.
    floor.unpack(room.origin);
    EXPECT_EQ(floor.cachedFaces, &collisionFaceCache.faces[0]) << "decoded again after the wrap";
    EXPECT_FLOAT_EQ(floor.cachedFaces[0].b[3], 1.0f) << "floor faces up";
}

TEST_F(LevelTest, TenThousandAndOneTrianglesStop) {
    // One triangle more than the cache can hold even when empty, so starting over cannot help and
    // unpack has to stop.
    loadLevel(grid(1, false, 10001));
    const DeathTestFolder inFolder;
    CRoom& room = *gPortalSet.rooms[0];
    EXPECT_EXIT(room.collisionParts[2].unpack(room.origin), ExitedWithCode(1),
                HasSubstr("CRoom::CCollisionPart::unpack - Part big too big"));
}

TEST_F(LevelTest, EnablingPartsByName) {
    loadLevel(grid(1));
    CRoom& room = *gPortalSet.rooms[0];
    CountingActor actor;
    placeActor(actor, CVector{32.0f, 1.0f, 32.0f});
    // The actor has to be linked to the room, since switching a part alerts the actors found
    // there.
    gPortalSet.linkActor(&actor);
    std::strcpy(room.collisionParts[1].name, "CEILING");
    // The result is the number of parts whose name matches, not the number that changed.
    EXPECT_EQ(room.enablePartsByName("ceil*", 0), 1) << "lower case matches upper case";
    EXPECT_NE(room.collisionParts[1].flags & kPartDisabled, 0u);
    EXPECT_EQ(actor.alerts, 1);
    EXPECT_EQ(room.enablePartsByName("ceil*", 0), 1) << "already off: counted";
    EXPECT_EQ(actor.alerts, 1) << "and nobody alerted";
    EXPECT_EQ(room.enablePartsByName("floor", 0), 2) << "the render part and the collision part";
    EXPECT_NE(room.renderParts[0].flags & kPartDisabled, 0u);
    EXPECT_EQ(room.enablePartsByName("nothing", 1), 0);
    // Clears the disabled flag on parts that were switched off one by one above.
    room.enableAllParts();
    EXPECT_EQ(room.collisionParts[0].flags & kPartDisabled, 0u);
}

// Debug drawing of the collision parts: enabled parts only, in batches of 256 triangles, with
// the opacity given back. Then the room's box against the view.
TEST(RoomTest, CollisionDrawingAndVisibility) {
    restoreLayerDefaults();
    ASSERT_EQ(bindNullRenderer(), 1);
    TestFrame frame{64, 48, 32};
    ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
    CRoom room;
    room.allocParts(0, 2);
    for (int32_t p = 0; p < 2; ++p) {
        CRoom::CCollisionPart& part = room.collisionParts[p];
        part.vertexCount = 3;
        // 300 triangles do not fit one batch of 256, so 44 are left for a second; at three
        // vertices each that makes 768 and 132. The other part's single triangle would show up as
        // a third list if disabled parts were drawn.
        part.triangleCount = p == 0 ? 300 : 1;
        part.vertices = new int16_t[9]{0, 0, 160, 16, 0, 160, 0, 16, 160};
        // The trailing brackets zero the array, so the first index of each triangle is already 0
        // and the loop sets only the other two.
        part.triangles = new uint16_t[3 * static_cast<size_t>(part.triangleCount)]();
        for (int32_t t = 0; t < part.triangleCount; ++t) {
            part.triangles[3 * t + 1] = 1;
            part.triangles[3 * t + 2] = 2;
        }
    }
    room.collisionParts[1].flags = kPartDisabled;
    CMini3D::setAlpha(0.8f);
    // Forgets the calls made during setup, so that only those of renderCollision are looked at.
    vyxnull::clearCalls();
    room.renderCollision();
    std::vector<std::string> lists;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("polyList ", 0) == 0) {
            // Cuts off the last word of the recorded call, leaving the vertex and triangle counts
            // to compare.
            lists.push_back(call.substr(0, call.rfind(' ')));
        }
    }
    EXPECT_THAT(lists, ::testing::ElementsAre("polyList 768 256", "polyList 132 44"));
    EXPECT_FLOAT_EQ(CMini3D::alpha, 0.8f);

    // The camera at the origin looks along +z.
    useTestCamera();
    // Straight ahead of the camera, 9 to 11 along z; the second box lies wholly behind it.
    room.box = {{-1.0f, -1.0f, 9.0f}, {1.0f, 1.0f, 11.0f}};
    EXPECT_TRUE(room.isVisible());
    room.box = {{-1.0f, -1.0f, -10.0f}, {1.0f, 1.0f, -5.0f}};
    EXPECT_FALSE(room.isVisible());
    resetRendererBinding();
    restoreLayerDefaults();
}

TEST(RoomTest, SmallRoutines) {
    // The grid step is 1 / 64 = 0.015625 and the input is exactly half a step. Halves go upwards,
    // not away from zero: +1/128 becomes 1/64, but -1/128 becomes 0.
    EXPECT_FLOAT_EQ(snapToGrid(0.0078125f), 0.015625f);
    EXPECT_FLOAT_EQ(snapToGrid(-0.0078125f), 0.0f);
    CVector v{0.0078125f, 1.01f, -2.0f};
    snapVectorToGrid(v);
    EXPECT_FLOAT_EQ(v.x, 0.015625f);
    // 1.01 x 64 = 64.64, which rounds to 65, and 65 / 64 = 1.015625.
    EXPECT_FLOAT_EQ(v.y, 1.015625f);
    EXPECT_STREQ(roomEnvironmentName(0), "InsideTight");
    EXPECT_STREQ(roomEnvironmentName(4), "OutsideLarge");
    EXPECT_STREQ(roomEnvironmentName(5), "???");
    EXPECT_STREQ(roomEnvironmentName(-1), "???");

    CSimpleModel model;
    model.addVertex(SVertex{0.0078125f, -0.0078125f, 2.01f, 0.0f, 1.0f, 0.0f, 0.3f, 0.3f});
    model.addVertex(SVertex{1.5f, 0.26f, -0.24f, 0.0f, 1.0f, 0.0f, 0.3f, 0.3f});
    // Set so that the check below can see it cleared: moving the vertices makes the earlier
    // optimising out of date.
    model.optimizedState = 1;
    CSimpleModel* list[] = {&model};
    snapModelListToGrid(list, 1);
    EXPECT_FLOAT_EQ(model.vertices[0].x, 0.015625f);
    EXPECT_FLOAT_EQ(model.vertices[0].y, 0.0f);
    EXPECT_FLOAT_EQ(model.vertices[0].z, 2.015625f);
    EXPECT_FLOAT_EQ(model.vertices[1].y, 0.265625f);
    EXPECT_FLOAT_EQ(model.vertices[1].u, 0.3f) << "texture coordinates stay";
    EXPECT_EQ(model.optimizedState, 0);

    CRoom room;
    EXPECT_EQ(room.environment, 1);
    EXPECT_EQ(room.reserved, -1);
    EXPECT_EQ(room.clipDoorway, -1);
    // Returns the slot in the room's list, so adding doorway 7 a second time gives slot 0 again.
    EXPECT_EQ(room.addDoorway(7), 0);
    EXPECT_EQ(room.addDoorway(9), 1);
    EXPECT_EQ(room.addDoorway(7), 0) << "listed once";
    room.allocParts(1, 1);
    room.collisionParts[0].vertexCount = 10;
    room.collisionParts[0].triangleCount = 4;
    room.renderParts[0].packet.dataSize = 100;
    int32_t streamed = 0;
    int32_t fixed = 0;
    // Render packet data counts as streamed, the rest as fixed. Ten vertices of three 16-bit
    // numbers take 60 bytes, and four triangles of three 16-bit indices take 24.
    room.getMemoryUsage(&streamed, &fixed);
    EXPECT_EQ(streamed, 100);
    EXPECT_EQ(fixed, static_cast<int32_t>(sizeof(CRoom) + sizeof(CRoom::CRenderPart) +
                                          sizeof(CRoom::CCollisionPart) + 60 + 24));
}

TEST(RoomDeathTest, TheTwentyFifthDoorwayIsFatal) {
    const DeathTestFolder inFolder;
    EXPECT_EXIT(
        {
            CRoom room;
            std::strcpy(room.name, "hall");
            for (int32_t i = 0; i < 25; ++i) {
                // The numbers must differ, as a repeated doorway takes no new slot. 0 to 23 fill
                // the list and 24 is one too many.
                room.addDoorway(i);
            }
        },
        ExitedWithCode(1), HasSubstr("Too many adjacent doorways in room hall"));
}

// Texture references keep the words the file stored; only a material's base reference starts
// unresolved, so that the cache finds it by name.
TEST_F(LevelTest, TextureReferencesKeepTheStoredWords) {
    SLevelDesc level = grid(4);
    level.materials[0].bumpTexture = "floor_bump.tga";
    level.materials[0].glossTexture = "floor_gloss.tga";
    // One stored index serves the whole material: bump and gloss come back with 7, while base is
    // reset to 0.
    level.materials[0].storedIndex = 7;
    level.rooms[1].lightMap = "room1_light.tga";
    level.rooms[1].secondTexture = "room1_second.tga";
    level.rooms[1].storedTextureIndex = 5;
    loadLevel(level);
    const SMaterial& material = gPortalSet.materials[0];
    const struct {
        const char* what;
        // Refers straight into gPortalSet, so the table is good only until the next load.
        const STextureRef& ref;
        int32_t index;
    } cases[] = {
        {"base", material.baseTexture, 0},
        {"bump", material.bumpTexture, 7},
        {"gloss", material.glossTexture, 7},
        {"light map", gPortalSet.rooms[1]->lightMap, 5},
        {"second texture", gPortalSet.rooms[1]->secondTexture, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.ref.tag, modelwriter::kTextureRefTag) << c.what;
        EXPECT_EQ(c.ref.index, c.index) << c.what;
    }
    EXPECT_STREQ(gPortalSet.rooms[1]->lightMap.name, "room1_light.tga");
}

// Every damaged level stops with an error naming the file and the section.
TEST_F(LevelTest, DamagedLevelsAreRefused) {
    const DeathTestFolder inFolder;
    using Edit = std::function<void(SLevelDesc&)>;
    // Each row damages one thing and names the message it must cause. The undamaged level has four
    // rooms, lights and cells but one material, so room, light or neighbour 4 and material 1 are
    // the first invalid indices.
    const struct {
        const char* what;
        Edit edit;
        const char* message;
    } cases[] = {
        {"version", [](SLevelDesc& l) { l.version = 16; }, "Wrong .BST version"},
        {"too many materials", [](SLevelDesc& l) { l.materials.resize(291); }, "corrupt level grid.bst: bad materials"},
        {"too many rooms", [](SLevelDesc& l) { l.rooms.resize(301); }, "corrupt level grid.bst: bad rooms"},
        {"visibility count",
         [](SLevelDesc& l) { l.rooms[0].visibility.resize(201, {1, 0, -1}); }, "bad rooms"},
        {"room light count", [](SLevelDesc& l) { l.rooms[0].lights.resize(65, 0); }, "bad rooms"},
        {"adjacency count", [](SLevelDesc& l) { l.rooms[0].adjacent.resize(33, 0); }, "bad rooms"},
        {"visibility parent", [](SLevelDesc& l) { l.rooms[0].visibility[0].parent = 0; }, "bad rooms"},
        {"visibility doorway", [](SLevelDesc& l) { l.rooms[0].visibility[0].index = 99; }, "bad rooms"},
        {"visibility room", [](SLevelDesc& l) { l.rooms[0].visibility[1].index = 4; }, "bad rooms"},
        {"adjacent room", [](SLevelDesc& l) { l.rooms[1].adjacent[0] = -3; }, "bad rooms"},
        {"room light", [](SLevelDesc& l) { l.rooms[1].lights[0] = 4; }, "bad rooms"},
        {"material", [](SLevelDesc& l) { l.rooms[2].renderParts[0].material = 1; }, "bad rooms"},
        {"material below -1", [](SLevelDesc& l) { l.rooms[2].renderParts[0].material = -2; }, "bad rooms"},
        {"triangle index", [](SLevelDesc& l) { l.rooms[0].collisionParts[0].triangles[1][2] = 4; }, "bad rooms"},
        {"light room count", [](SLevelDesc& l) { l.lights[0].rooms.resize(65, {0, 1}); }, "bad lights"},
        {"light room", [](SLevelDesc& l) { l.lights[3].rooms[0].first = 4; }, "bad lights"},
        {"doorway vertices", [](SLevelDesc& l) { l.doorways[0].vertexCount = 9; }, "bad doorways"},
        {"doorway room", [](SLevelDesc& l) { l.doorways[2].roomB = 4; }, "bad doorways"},
        {"too many nodes", [](SLevelDesc& l) { l.bsp.resize(3601); }, "bad BSP"},
        {"root", [](SLevelDesc& l) { l.bspRoot = static_cast<int32_t>(l.bsp.size()); }, "bad BSP"},
        {"child before parent", [](SLevelDesc& l) { l.bsp[2].front = 1; }, "bad BSP"},
        {"child past the end", [](SLevelDesc& l) { l.bsp[2].back = 99; }, "bad BSP"},
        {"leaf room", [](SLevelDesc& l) { l.bsp.back().leafRoom = 4; }, "bad BSP"},
        {"nextLeaf loop",
         [](SLevelDesc& l) {
             const int32_t last = static_cast<int32_t>(l.bsp.size()) - 1;
             // A leaf that names itself as the next one would keep a walk along the leaves going
             // for ever.
             l.bsp[last].nextLeaf = last;
         },
         "bad BSP"},
        {"nextLeaf to an interior node", [](SLevelDesc& l) { l.bsp.back().nextLeaf = 1; }, "bad BSP"},
        {"too many cells", [](SLevelDesc& l) { l.cells.resize(2001); }, "Invalid path cell count: 2001"},
        {"cell neighbour", [](SLevelDesc& l) { l.cells[1].neighbours[0] = 4; }, "bad navigation"},
        {"room name without its zero", [](SLevelDesc& l) { l.rooms[1].name = std::string(64, 'R'); },
         "corrupt level grid.bst: bad rooms"},
        {"cell name without its zero", [](SLevelDesc& l) { l.cells[1].name = std::string(8, 'C'); },
         "corrupt level grid.bst: bad navigation"},
        {"25 doorways in a room",
         [](SLevelDesc& l) {
             // The 23 copies of doorway 0 also join room 0 but have numbers of their own, so they
             // are not taken as repeats: 2 + 23 = 25, one above the limit.
             l.doorways.resize(27, l.doorways[0]);  // room 0: doorways 0, 1 and 4 .. 26
         },
         "Too many adjacent doorways in room room000"},
    };
    for (const auto& c : cases) {
        // Built afresh for each row, so that no damage carries over to the next.
        SLevelDesc level = grid(4);
        c.edit(level);
        writeLevel(levelwriter::levelBinary(level));
        // The load runs in the death test's child process, so the exit does not end the test run
        // and gPortalSet here stays as it was.
        EXPECT_EXIT(gPortalSet.load("grid"), ExitedWithCode(1), HasSubstr(c.message)) << c.what;
    }
    EXPECT_EXIT(gPortalSet.load("missing"), ExitedWithCode(1), HasSubstr("Can't load missing.bst"));
}

TEST_F(LevelTest, TruncatedLevelsAreRefused) {
    const DeathTestFolder inFolder;
    levelwriter::SLevelLayout layout;
    // The writer also reports where each section starts, so the cuts below follow the format
    // instead of using fixed file positions.
    const std::string bytes = levelwriter::levelBinary(grid(4), &layout);
    const struct {
        // Bytes to keep. Each cut falls inside the section it names, often past a 4-byte count and
        // partway into the first records, so the sections before it are still whole.
        size_t cut;
        const char* section;
    } cases[] = {
        {2, "version"},
        {layout.header + 50, "header"},
        {layout.materials + 4 + 200, "materials"},
        {layout.rooms + 4 + 100, "rooms"},
        {layout.lights + 10, "lights"},
        {layout.doorways + 4 + 187, "doorways"},
        {layout.bsp + 4, "BSP"},
        {layout.cells + 4 + 67, "navigation"},
    };
    for (const auto& c : cases) {
        writeLevel(bytes.substr(0, c.cut));
        EXPECT_EXIT(gPortalSet.load("grid"), ExitedWithCode(1),
                    HasSubstr(std::string("level file truncated or corrupt: grid.bst (") + c.section))
            << c.section;
    }
}

}  // namespace
