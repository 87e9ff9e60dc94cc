// Glass panes: their block, drawing, breaking on hits and events, and the shards.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/effects/glassShard.h"
#include "core/game/game.h"
#include "core/props/glass.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/random.h"
#include "tools/mission/glasswriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

namespace {

// One frame at 30 per second. SetUp gives the game the same step, so the time the panes are
// processed with and the game's own frame time agree.
constexpr float kStep = 1.0f / 30.0f;

// A polyList the null back end took, with the global opacity and destination blend in force.
struct SDrawnList {
    int32_t count;
    int32_t triangles;
    int32_t flags;
    float alpha;
    int32_t destBlend;
    // A copy, so the entry stays usable after the back end's log is cleared.
    vyxnull::SListCall list;
};

// Replays the back end's text log in order, carrying along the last opacity and blend seen, and
// stamps them on each list. Before any such call it assumes opacity 1 and blend 0. Clear the log
// before drawing, or lists from earlier draws are returned as well.
std::vector<SDrawnList> drawnLists() {
    std::vector<SDrawnList> out;
    float alpha = 1.0f;
    int32_t destBlend = 0;
    size_t next = 0;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("setLightConstants", 0) == 0) {
            // The opacity is the last number on the line, so the text after the final space is
            // parsed.
            alpha = std::strtof(call.substr(call.rfind(' ') + 1).c_str(), nullptr);
        } else if (call.rfind("setDestBlend ", 0) == 0) {
            // 13 is the length of the name plus its space, which puts the pointer on the number.
            destBlend = std::atoi(call.c_str() + 13);
        } else if (call.rfind("polyList ", 0) == 0) {
            const vyxnull::SListCall& list = vyxnull::lists()[next];
            out.push_back({list.count, list.triangles, list.flags, alpha, destBlend, list});
        }
        // Without the trailing space this also matches calls whose names merely begin with
        // polyList. They are not collected, but they advance the index, which keeps it in step
        // with the recorded lists.
        if (call.rfind("polyList", 0) == 0) {
            ++next;
        }
    }
    return out;
}

// A typical test makes a pane with glass(), breaks it by damage, event, grenade or a direct
// shatter(), and then steps or draws it. The shard pool, its cursor, the grenade list and the
// random seed are global, so SetUp resets the cursor, the grenade count and the seed.
class GlassTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        addTextures();
        // With the cursor at 0, the first pane to break in a test gets the first block of the
        // pool.
        gGlassShardCursor = 0;
        CFire::liveGrenadeCount = 0;
        gGame->frameStep = kStep;
        seedRandom(7);
    }
    void TearDown() override {
        // The grenade list outlives the fixture; a count left above 0 could break a pane in a
        // later test.
        CFire::liveGrenadeCount = 0;
        PropFixture::TearDown();
    }
    // A pane's position is the middle of its base. The default pane is 4 x 4, so a base at y -2
    // puts its centre at height 0, straight ahead of the camera at a distance of 20.
    CGlass& glass(const missionwriter::SGlassProps& props, const CVector& at = {0.0f, -2.0f, 20.0f},
                  const float heading = 0.0f, const int32_t version = CGlass::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::glassProps(block, version, props);
        CGlass& pane = loadProp<CGlass>("CGlass", block, version);
        pane.setup();
        return pane;
    }
    // Again after a level load, which empties the texture cache.
    static void addTextures() {
        addColourTexture("HEADLITE.RAW", 0x80FFFFFF);
        addColourTexture("reflect.tif", 0x80FFFFFF);
        addColourTexture("glow.tif", 0x80FFFF00);
    }
    static void runFor(CGlass& pane, const float seconds) {
        for (float t = 0.0f; t < seconds; t += kStep) {
            // A sleeping pane is skipped, so time stops for it as soon as it sets processOff, even
            // in the middle of the run.
            if (pane.processOff == 0) {
                pane.process(kStep);
            }
        }
    }
    // A segment along z through the pane's middle, for the purpose.
    static CCollisionInfo crossing(const CGlass& pane, const int32_t purpose) {
        CCollisionInfo query;
        // Half the height is added because the position is on the base. The segment runs 3 to
        // either side along world z, so it suits a pane with heading 0; a pane given a quarter
        // turn would lie along it.
        const CVector middle = pane.position + CVector{0.0f, 0.5f * pane.glassSize.y, 0.0f};
        query.setSegment(middle - CVector{0.0f, 0.0f, 3.0f}, middle + CVector{0.0f, 0.0f, 3.0f});
        query.purpose = purpose;
        return query;
    }
};

TEST_F(GlassTest, BlocksOfEveryVersionLoadTheirRowsAndSaveAsTheCurrentOne) {
    missionwriter::SGlassProps lines;
    lines.glassSize[0] = 6.0f;
    lines.glassTexture = "pane.tif";
    lines.opacity = 0.75f;
    lines.shattered = 0;
    lines.breakEvent = "smash";
    lines.mirrorFlag = 1;
    lines.breakableCondition = "false";
    lines.breakWavName = "crash.wav";
    lines.glowBias = 2.0f;
    lines.glowScale = 1.5f;
    lines.glowTexture = "glow.tif";
    lines.glowScaleY = 3.0f;
    lines.glowOpacity = 0.25f;
    // The same values are written in the layout of each version in turn. A property that a version
    // does not load must come out with its default, which the conditions below spell out: a
    // version 6 block keeps the default break sound, a version 7 block brings its own.
    for (int32_t version = 1; version <= CGlass::kVersion; ++version) {
        SCOPED_TRACE(version);
        missionwriter::CBlock old = propBaseLines(1.0f, 2.0f, 3.0f, 0.5f);
        missionwriter::glassProps(old, version, lines);
        CGlass& pane = loadProp<CGlass>("CGlass", old, version);
        EXPECT_FLOAT_EQ(pane.glassSize.x, 6.0f);
        EXPECT_EQ(std::string(pane.glassTexture.name), "pane.tif");
        // Opacity is the one property here whose versions have a gap: it is taken from version 1
        // and from 8 onwards, while 2 to 7 give 0.5.
        EXPECT_FLOAT_EQ(pane.opacity, version == 1 || version >= 8 ? 0.75f : 0.5f);
        EXPECT_EQ(std::string(pane.breakEvent), version >= 3 ? "smash" : "");
        EXPECT_EQ(pane.mirrorFlag, version >= 4 ? 1 : 0);
        EXPECT_EQ(std::string(pane.breakableCondition), version >= 5 ? "false" : "true");
        EXPECT_EQ(std::string(pane.breakWavName), version >= 7 ? "crash.wav" : "shat_glass??.wav@2.0");
        EXPECT_FLOAT_EQ(pane.glowBias, version >= 8 ? 2.0f : 4.0f);
        EXPECT_FLOAT_EQ(pane.glowScale, version >= 8 ? 1.5f : 1.25f);
        EXPECT_EQ(std::string(pane.glowTexture.name), version >= 8 ? "glow.tif" : "");
        EXPECT_FLOAT_EQ(pane.glowScaleY, version >= 11 ? 3.0f : 1.25f);
        EXPECT_FLOAT_EQ(pane.glowOpacity, version >= 12 ? 0.25f : 0.5f);

        // The expected text is built from what the pane now holds, so defaults filled in for an
        // old block must be written out in full as current properties. A version 1 block thus
        // saves its glow opacity as 0.5.
        missionwriter::SGlassProps current = lines;
        current.opacity = pane.opacity;
        current.breakEvent = pane.breakEvent;
        current.mirrorFlag = pane.mirrorFlag;
        current.breakableCondition = pane.breakableCondition;
        current.breakWavName = pane.breakWavName;
        current.glowBias = pane.glowBias;
        current.glowScale = pane.glowScale;
        current.glowTexture = pane.glowTexture.name;
        current.glowScaleY = pane.glowScaleY;
        current.glowOpacity = pane.glowOpacity;
        missionwriter::CBlock now = propBaseLines(1.0f, 2.0f, 3.0f, 0.5f);
        missionwriter::glassProps(now, CGlass::kVersion, current);
        EXPECT_EQ(savedBlock(pane), missionwriter::actorBlock("CGlass", "Prop", now));
    }
}

TEST_F(GlassTest, OpacityIsHeldToItsRangeAndLongTextsAreRefused) {
    missionwriter::SGlassProps lines;
    lines.opacity = 7.0f;
    missionwriter::CBlock block = propBaseLines(0.0f, 0.0f, 20.0f);
    missionwriter::glassProps(block, CGlass::kVersion, lines);
    // A number out of range is clamped and loading goes on, unlike the overlong texts below, which
    // end the program.
    EXPECT_FLOAT_EQ(loadProp<CGlass>("CGlass", block).opacity, 1.0f);

    const struct {
        const char* description;
        // Each function spoils one field of otherwise default properties, so the property named in
        // the error is the one that was changed.
        void (*spoil)(missionwriter::SGlassProps&);
    } rows[] = {
        {"breakEvent", [](missionwriter::SGlassProps& p) { p.breakEvent = std::string(150, 'e'); }},
        {"breakWavName", [](missionwriter::SGlassProps& p) { p.breakWavName = std::string(80, 'w') + "%s%n"; }},
        {"glowTexture", [](missionwriter::SGlassProps& p) { p.glowTexture = std::string(90, 'g'); }},
    };
    for (const auto& row : rows) {
        missionwriter::SGlassProps spoilt;
        row.spoil(spoilt);
        missionwriter::CBlock spoiltBlock = propBaseLines(0.0f, 0.0f, 20.0f);
        missionwriter::glassProps(spoiltBlock, CGlass::kVersion, spoilt);
        // The three lines must follow each other in the error output, so the actor type and
        // property type are checked along with the name. The load runs in a child process, which
        // is expected to exit with code 1.
        EXPECT_EXIT(loadProp<CGlass>("CGlass", spoiltBlock), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CGlass\nProperty description: ") + row.description +
                                         "\nProperty type: String"))
            << row.description;
    }
}

TEST_F(GlassTest, SetupDrawsInTheSecondPassAndSleepsWithoutABreakEvent) {
    const struct {
        const char* event;
        int32_t asleep;
        const char* kept;
    } rows[] = {{"", 1, ""}, {"none", 1, ""}, {"NoNe", 1, ""}, {"smash", 0, "smash"}};
    // The word none counts as no event in upper or lower case and is stored as an empty string.
    // Such a pane has nothing to wait for and sleeps; one with an event must stay awake, because
    // it is process that looks for the event.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        missionwriter::SGlassProps lines;
        lines.glassSize[0] = 6.0f;
        lines.glassSize[1] = 3.0f;
        lines.glassSize[2] = 0.2f;
        lines.breakEvent = row.event;
        CGlass& pane = glass(lines);
        EXPECT_EQ(pane.processOff, row.asleep);
        EXPECT_EQ(std::string(pane.breakEvent), row.kept);
        EXPECT_EQ(pane.renderMain, 0);
        EXPECT_EQ(pane.renderSecond, 1);
        // For 6 x 3 x 0.2 the width is centred, giving -3 to 3, while the height starts at the
        // base. Half the thickness, 0.1, is added below and above, so y runs from -0.1 to 3.1.
        EXPECT_TRUE(vectorNear(pane.box.min, CVector{-3.0f, -0.1f, -0.1f}));
        EXPECT_TRUE(vectorNear(pane.box.max, CVector{3.0f, 3.1f, 0.1f}));
    }
}

TEST_F(GlassTest, AHitBreaksThePaneOnceWhenItsConditionHoldsWithTheFollowedBreakSound) {
    CSoundCallLog sounds;
    missionwriter::SGlassProps lines;
    lines.breakableCondition = "mayBreak";
    CGlass& pane = glass(lines);
    SDamageInfo damage;
    // A hit of no strength is enough: what decides is the condition, not the amount.
    damage.amount = 0.0f;
    pane.takeDamage(damage);
    EXPECT_EQ(pane.shattered, 0) << "the condition does not hold yet";
    EXPECT_EQ(pane.canBreak(), false);

    gEventList->setPersistentEvent("mayBreak", true);
    EXPECT_TRUE(pane.canBreak());
    pane.takeDamage(damage);
    EXPECT_EQ(pane.shattered, 1);
    // Shattering wakes the sleeping pane, since process has to move the shards and run the
    // two-second timer down.
    EXPECT_EQ(pane.processOff, 0) << "the shards are processed";
    EXPECT_FLOAT_EQ(pane.shardTimer, 2.0f);
    EXPECT_EQ(pane.shardBlock, &glassShardPool[0]);
    ASSERT_EQ(sounds.played, std::vector<std::string>{"shat_glass??.wav@2.0"});
    EXPECT_TRUE(sounds.followed[0]);
    EXPECT_EQ(pane.breakSoundHandle, sounds.lastHandle);

    pane.takeDamage(damage);
    pane.shatter();
    EXPECT_EQ(sounds.played.size(), 1u) << "a broken pane breaks no more";
    // One block of 128 was taken for the first break. The repeated hit and the direct shatter call
    // took no second one, which would have moved the cursor to 256.
    EXPECT_EQ(gGlassShardCursor, 128);
    // Persistent events live in the global list, so this one is cleared before another test can
    // see it.
    gEventList->setPersistentEvent("mayBreak", false);
}

TEST_F(GlassTest, TheBreakEventBreaksThePaneInItsProcess) {
    CSoundCallLog sounds;
    missionwriter::SGlassProps lines;
    lines.breakEvent = "smash";
    CGlass& pane = glass(lines);
    // A process call without the event changes nothing; the pane looks again on the next call and
    // breaks in the first one that finds the event set.
    pane.process(kStep);
    EXPECT_EQ(pane.shattered, 0);
    gEventList->setPersistentEvent("smash", true);
    pane.process(kStep);
    EXPECT_EQ(pane.shattered, 1);
    EXPECT_EQ(sounds.played.size(), 1u);
    gEventList->setPersistentEvent("smash", false);
}

TEST_F(GlassTest, ShardsCoverThePaneInTwoTrianglesACellWithBothFacesFacingAway) {
    // A pane away from the origin and turned shows that the shards are placed in world space. The
    // factor 0.333 gives x = 3 x 10 x 0.333 = 9.99.
    CGlass& pane = glass(missionwriter::SGlassProps{}, CVector{10.0f, 5.0f, 20.0f}, 1.5707964f);
    pane.shatter();
    // A quarter turn: the pane's x is the world's -z; its front normal the world's -x. The centre
    // is the corners' sum times 0.333, a little short of their mean.
    float area = 0.0f;
    // The block holds 8 x 8 cells of two triangles, 128 shards in all, so one pane fills it
    // completely.
    for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
        const CGlassShard& shard = pane.shardBlock[k];
        EXPECT_NEAR(shard.position.x, 9.99f, 1e-4f);
        EXPECT_GE(shard.position.y, 5.0f * 0.999f);
        EXPECT_LE(shard.position.y, 9.0f * 0.999f);
        EXPECT_EQ(shard.collisionMode, kParticleGroundHeight);
        EXPECT_FLOAT_EQ(shard.groundHeight, 5.0f) << "the first landing is the pane's base";
        EXPECT_FLOAT_EQ(shard.life, 9999.9f);
        // Gravity differs from shard to shard by up to a tenth of 32, so they do not fall as one
        // sheet.
        EXPECT_NEAR(shard.acceleration.y, -32.0f, 3.21f);
        EXPECT_EQ(shard.velocity.length(), 0.0f);
        // Vertices 0 to 2 are the front face and 3 to 5 the back face in reverse order, so vertex
        // 3 repeats 2 and vertex 5 repeats 0.
        const CVector a{shard.faces[0].x, shard.faces[0].y, shard.faces[0].z};
        const CVector b{shard.faces[1].x, shard.faces[1].y, shard.faces[1].z};
        const CVector c{shard.faces[2].x, shard.faces[2].y, shard.faces[2].z};
        const CVector e = b - a;
        const CVector f = c - a;
        // Half the length of the edges' cross product is the triangle's area. A cell of 0.5 x 0.5
        // gives 0.125 a shard, and 128 of them make 16; a gap or an overlap would change the sum.
        area += 0.5f * CVector{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x}.length();
        EXPECT_NEAR(shard.faces[0].nx, -shard.faces[3].nx, 1e-5f) << "the back face turns the other way";
        EXPECT_NEAR(std::fabs(shard.faces[0].nx), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(shard.faces[3].x, shard.faces[2].x);
        EXPECT_FLOAT_EQ(shard.faces[5].u, shard.faces[0].u);
    }
    EXPECT_NEAR(area, 16.0f, 1e-3f) << "the shards tile the 4 x 4 pane";
}

// The order of the vertices decides the side: swapping the last two turns the normal round, as the
// first two rows show. In the third, (0, 0, 2) x (0, 3, 2) is (-6, 0, 0), which negated and scaled
// gives (1, 0, 0). Three points on a line have no normal and yield zero, not a division by zero.
TEST(GlassShardTest, FaceNormalIsMinusATimesBScaledToUnitLength) {
    const struct {
        CVector a, b, c;
        CVector normal;
    } rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1}},
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 2}, {0, 3, 2}, {1, 0, 0}},
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        // The normals start as 9 so that the zero result must have been written, and on all three
        // vertices.
        SVertex v[3] = {{row.a.x, row.a.y, row.a.z, 9, 9, 9, 0, 0},
                        {row.b.x, row.b.y, row.b.z, 9, 9, 9, 0, 0},
                        {row.c.x, row.c.y, row.c.z, 9, 9, 9, 0, 0}};
        computeFaceNormal(v);
        for (const SVertex& vertex : v) {
            EXPECT_TRUE(vectorNear(CVector{vertex.nx, vertex.ny, vertex.nz}, row.normal));
        }
    }
}

// Four blocks of 128 are handed out in order and the fifth request gets the first again. Nothing
// asks whether a block is still in use, so a pane can lose its shards to a later one.
TEST(GlassShardTest, BlocksAreHandedOutInTurnAndWrap) {
    gGlassShardCursor = 0;
    std::vector<CGlassShard*> blocks;
    for (int32_t k = 0; k < 5; ++k) {
        blocks.push_back(takeGlassShardBlock());
    }
    EXPECT_EQ(blocks, (std::vector<CGlassShard*>{&glassShardPool[0], &glassShardPool[128], &glassShardPool[256],
                                                 &glassShardPool[384], &glassShardPool[0]}));
    gGlassShardCursor = 0;
}

// The cell (in scan order) and triangle a kept shard was cut from, by its texture coordinates.
struct SCut {
    // Row times 8 plus column, from 0 to 63, counted from the corner where both texture
    // coordinates are 0.
    int32_t cell;
    // 0 or 1. The shard's place in its block is the cell times 2 plus this.
    int32_t triangle;
};
SCut cutOf(const CGlassShard& shard) {
    // A cell is an eighth of the texture wide, so the first vertex's coordinates divided by 0.125
    // give column and row. With u 0.375 and v 0.25 that is column 3, row 2, cell 19. Rounding
    // absorbs small float errors, which truncation would turn into the cell before.
    const int32_t i = static_cast<int32_t>(std::lround(shard.faces[0].u / 0.125f));
    const int32_t j = static_cast<int32_t>(std::lround(shard.faces[0].v / 0.125f));
    // In triangle 0 the first two vertices share the cell's top edge and so have the same v; in
    // triangle 1 they do not.
    const int32_t triangle = shard.faces[1].v == shard.faces[0].v ? 0 : 1;
    return {j * 8 + i, triangle};
}

TEST_F(GlassTest, AtMostEightShardsStayAtTheRimAndNeverInNeighbouringCells) {
    int32_t most = 0;
    int32_t total = 0;
    // Which shards stay is random, so the rules are tried over 150 fixed seeds and a failure can
    // be repeated from the seed it prints.
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        seedRandom(seed);
        CGlass& pane = glass(missionwriter::SGlassProps{}, CVector{0.0f, 10.0f, 20.0f});
        pane.shatter();
        ASSERT_LE(pane.keptCount, 8);
        most = std::max(most, pane.keptCount);
        total += pane.keptCount;
        // Low enough for the first kept shard, even cell 0, to pass the gap check below.
        int32_t lastCell = -10;
        for (int32_t k = 0; k < pane.keptCount; ++k) {
            const CGlassShard& kept = pane.keptShards[k];
            const SCut cut = cutOf(kept);
            const int32_t i = cut.cell % 8;
            const int32_t j = cut.cell / 8;
            // Each triangle may stay just where one of its own edges lies on the rim: the first in
            // row 0 or the last column, the second in the last row or column 0.
            if (cut.triangle == 0) {
                EXPECT_TRUE(j == 0 || i == 7) << "seed " << seed << " cell " << cut.cell;
            } else {
                EXPECT_TRUE(i == 0 || j == 7) << "seed " << seed << " cell " << cut.cell;
            }
            // A gap of at least 2 also proves that the shards are kept in scan order, since a step
            // backwards would be negative.
            EXPECT_GE(cut.cell - lastCell, 2) << "seed " << seed;
            lastCell = cut.cell;
            // Moved out along the rim, never off the pane's plane or further than a cell.
            EXPECT_NEAR(kept.position.z, 20.0f * 0.999f, 1e-4f);
            // The pane reaches 2 to either side and from 10 to 14 in height. A shard may move out
            // by up to one cell, 0.5, which gives these limits.
            EXPECT_GE(kept.position.x, -2.5f);
            EXPECT_LE(kept.position.x, 2.5f);
            EXPECT_GE(kept.position.y, 9.5f);
            EXPECT_LE(kept.position.y, 14.5f);
            // The source stays in the block and falls with the rest, while its copy in keptShards
            // remains at the rim. Cell 19, triangle 1 comes from shard 39.
            const CGlassShard& source = pane.shardBlock[cut.cell * 2 + cut.triangle];
            EXPECT_FLOAT_EQ(kept.faces[0].x, source.faces[0].x) << "a copy of the shard";
        }
    }
    // More than one a pane on average over the 150 seeds; without this and the next check, a pane
    // that kept nothing would pass all the rules above.
    EXPECT_GT(total, 150) << "shards do stay behind";
    EXPECT_GE(most, 6);
}

// A level with the floor at 0 and a step 4 high over z 30..60 (x 20..44).
levelwriter::SLevelDesc stepLevel() {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    // The step is added to the generated room and leaves the floor at 0 in place beneath it, so
    // what a shard lands on depends on which side of z 30 is probed.
    level.rooms[0].collisionParts.push_back(
        levelwriter::quadCollisionPart("step", {{20, 4, 30, 20, 4, 60, 44, 4, 60, 44, 4, 30}}, 2));
    return level;
}

TEST_F(GlassTest, TheFloorIsTheLowerOfTheTwoSidesAndShardsReachIt) {
    // Must come before the textures are added again, because loading a level empties the cache.
    loadLevel(stepLevel());
    addTextures();
    const struct {
        const char* where;
        // At z 30 one side of the pane has the floor at 0 and the other the step at 4, and the
        // lower one is used for all its shards. At z 40 both sides find the step. From 20 up
        // nothing lies within 10 below, so the shards get no floor.
        CVector at;
        float floor;
    } rows[] = {
        {"on the step's edge", {32.0f, 5.0f, 30.0f}, 0.0f},
        {"over the step", {32.0f, 5.0f, 40.0f}, 4.0f},
        {"nothing within 10 below", {32.0f, 20.0f, 20.0f}, kParticleNoGround},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        seedRandom(3);
        CGlass& pane = glass(missionwriter::SGlassProps{}, row.at);
        pane.shatter();
        std::vector<float> lowest(kGlassShardBlockSize, 1e9f);
        // Landing shrinks the faces in place, so the shapes at the start are copied for the
        // comparison further down.
        std::vector<CGlassShard> start(pane.shardBlock, pane.shardBlock + kGlassShardBlockSize);
        // 75 frames are 2.5 seconds, enough to pass the two-second timer and see the pane go to
        // sleep.
        for (int32_t frame = 0; frame < 75; ++frame) {
            if (pane.processOff == 0) {
                pane.process(kStep);
            }
            for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
                // The lowest height over all frames is kept, since a shard that bounced may be
                // above its floor when the loop ends.
                lowest[k] = std::min(lowest[k], pane.shardBlock[k].position.y);
            }
        }
        EXPECT_EQ(pane.processOff, 1) << "asleep once the shards' two seconds are over";
        for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
            const CGlassShard& shard = pane.shardBlock[k];
            ASSERT_FLOAT_EQ(shard.floorHeight, row.floor);
            if (row.floor == kParticleNoGround) {
                EXPECT_LT(lowest[k], row.at.y - 20.0f) << "falls on until the timer ends";
                continue;
            }
            // The ground height begins at the pane's base and is replaced by the floor height at
            // the first landing, so equality here means that the shard has landed once and gone on
            // to the floor.
            EXPECT_FLOAT_EQ(shard.groundHeight, row.floor) << "shard " << k;
            EXPECT_FLOAT_EQ(lowest[k], row.floor) << "shard " << k;
            if (row.floor != row.at.y) {
                EXPECT_NE(shard.angularVelocity.length(), 0.0f) << "spins after its first landing";
                // The first landing scales the shard to at most half its size; 0.51 and the small
                // constant leave room for rounding.
                EXPECT_LT(std::fabs(shard.faces[0].x), std::fabs(start[k].faces[0].x) * 0.51f + 1e-6f)
                    << "a smaller footprint";
            }
        }
    }
}

TEST_F(GlassTest, AShardLandingOnItsFloorOnlyBounces) {
    CGlassShard shard;
    SVertex faces[6] = {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 0, 0, 1, 1},
                        {1, 1, 0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    // Both heights are 2, so the shard starts out as one that is already down to its floor.
    CGlassShard::launch(&shard, faces, 2.0f, 2.0f);
    const SVertex before = shard.faces[1];
    // With ground and floor equal, a hit changes neither spin nor shape. The false result is the
    // same for both kinds of landing.
    EXPECT_FALSE(shard.onHit(CVector{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(shard.angularVelocity.length(), 0.0f);
    EXPECT_FLOAT_EQ(shard.faces[1].x, before.x);
    EXPECT_FLOAT_EQ(shard.groundHeight, 2.0f);

    // A floor below the current ground makes the next hit count as a first landing. It moves the
    // ground to -1, gives the shard a random push of at most 4 along x and a spin of at most two
    // turns a second about y, and scales it to between a sixteenth and a half.
    shard.floorHeight = -1.0f;
    EXPECT_FALSE(shard.onHit(CVector{0.0f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(shard.groundHeight, -1.0f);
    EXPECT_LE(std::fabs(shard.velocity.x), 4.0f);
    EXPECT_LE(std::fabs(shard.angularVelocity.y), 4.0f * 3.1416f);
    EXPECT_LE(std::fabs(shard.faces[1].x), 0.5f * std::fabs(before.x) + 1e-6f);
    EXPECT_GE(std::fabs(shard.faces[1].x), 0.0625f * std::fabs(before.x) - 1e-6f);

    const CVector spin = shard.angularVelocity;
    // The shard had no rotation yet, so half a second of spin leaves exactly half the angular
    // velocity.
    shard.update(0.5f);
    EXPECT_TRUE(vectorNear(shard.rotation, spin * 0.5f));
}

TEST_F(GlassTest, AGrenadeInsideThePaneOrHalfAUnitOffItsPlaneBreaksIt) {
    const struct {
        const char* where;
        // The offsets are in the pane's own axes, with y counted from the base. For the 4 x 4 pane
        // the grenade must lie within 2 to either side, from 0 to 4 in height and at most 0.5 from
        // the plane, with the limits themselves included.
        CVector local;
        float heading;
        bool breaks;
    } rows[] = {
        {"in the plane", {0.0f, 2.0f, 0.0f}, 0.0f, true},
        {"0.5 in front", {1.0f, 1.0f, 0.5f}, 0.0f, true},
        {"0.5 behind", {-1.0f, 3.0f, -0.5f}, 0.0f, true},
        {"corner", {2.0f, 4.0f, 0.0f}, 0.0f, true},
        {"base edge", {-2.0f, 0.0f, 0.25f}, 0.0f, true},
        {"0.6 in front", {0.0f, 2.0f, 0.6f}, 0.0f, false},
        {"beside", {2.1f, 2.0f, 0.0f}, 0.0f, false},
        {"above", {0.0f, 4.1f, 0.0f}, 0.0f, false},
        {"below", {0.0f, -0.1f, 0.0f}, 0.0f, false},
        // A quarter turn: local x is world -z, local z world +x.
        {"turned, inside", {1.5f, 1.0f, 0.4f}, 1.5707964f, true},
        {"turned, 0.6 behind", {1.5f, 1.0f, -0.6f}, 1.5707964f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        CSoundCallLog sounds;
        CGlass& pane = glass(missionwriter::SGlassProps{}, CVector{10.0f, -2.0f, 20.0f}, row.heading);
        CVector offset;
        // Turns the local offset into world space, so the turned rows test that the pane brings
        // the grenade back into its own axes.
        pane.rotation.transform(offset, row.local);
        // The first grenade is far away and the second is the one that matters, so the pane must
        // look through the whole list and not stop at the first.
        CFire::liveGrenadeCount = 2;
        CFire::liveGrenades[0] = CVector{100.0f, 100.0f, 100.0f};
        CFire::liveGrenades[1] = pane.position + offset;
        // The grenade check belongs to drawing and not to process, so it works although a pane
        // without a break event is asleep.
        pane.renderSecondPass();
        EXPECT_EQ(pane.shattered, row.breaks ? 1 : 0);
        EXPECT_EQ(sounds.played.size(), row.breaks ? 1u : 0u);
        CFire::liveGrenadeCount = 0;
    }
}

TEST_F(GlassTest, ABrokenWindowLeavesCollisionButABrokenMirrorStaysSolid) {
    // Whole glass stops movement, shots, damage and blood, but sight and the camera pass through.
    const struct {
        int32_t purpose;
        bool hits;
    } purposes[] = {{kPurposeMovement, true},   {kPurposeLineOfSight, false}, {kPurposeDamage, true},
                    {kPurposeCamera, false},    {kPurposeProjectile, true},   {kPurposeBlood, true}};
    for (const int32_t mirror : {0, 1}) {
        SCOPED_TRACE(mirror);
        missionwriter::SGlassProps lines;
        lines.mirrorFlag = mirror;
        CGlass& pane = glass(lines);
        for (const auto& row : purposes) {
            // A fresh query for each purpose, because hitTest writes its result into it.
            CCollisionInfo query = crossing(pane, row.purpose);
            EXPECT_EQ(pane.hitTest(query), row.hits) << "purpose " << row.purpose;
            if (row.hits) {
                EXPECT_EQ(query.hitGroundType, GROUND_GLASS);
            }
        }
        pane.shatter();
        CCollisionInfo query = crossing(pane, kPurposeProjectile);
        EXPECT_EQ(pane.hitTest(query), mirror == 1);
        // A broken window sets this flag and both its own test and the world's queries then miss
        // it. A broken mirror leaves it at 0 and stays as solid as before.
        EXPECT_EQ(pane.noCollision, mirror == 1 ? 0 : 1);
        CCollisionInfo world = crossing(pane, kPurposeMovement);
        const bool hit = gSet->collide(world);
        // Something else may lie on the segment, so the pane counts as met just when it is the
        // actor reported.
        EXPECT_EQ(hit && world.hitActor == &pane, mirror == 1) << "the world's queries pass a broken window by";
    }
}

TEST_F(GlassTest, AGlassLoadedShatteredHasNoShardsAndRunsAndDrawsSafely) {
    for (const int32_t mirror : {0, 1}) {
        SCOPED_TRACE(mirror);
        missionwriter::SGlassProps lines;
        lines.shattered = 1;
        lines.mirrorFlag = mirror;
        lines.breakEvent = "smash";
        CSoundCallLog sounds;
        CGlass& pane = glass(lines);
        // The block is assigned at the moment of shattering. A pane that loads broken has no such
        // moment, so process and drawing must manage with a null block.
        EXPECT_EQ(pane.shardBlock, nullptr);
        EXPECT_EQ(pane.shardTimer, 0.0f);
        EXPECT_EQ(pane.processOff, 0) << "it has a break event";
        // The break event keeps it awake after setup, but with no time left on the shard timer the
        // first process call puts it to sleep.
        pane.process(kStep);
        EXPECT_EQ(pane.processOff, 1);
        vyxnull::clearCalls();
        // Success is reported even though there is nothing to draw.
        EXPECT_EQ(pane.renderSecondPass(), 1);
        EXPECT_TRUE(drawnLists().empty());
        pane.shatter();
        EXPECT_TRUE(sounds.played.empty()) << "already broken";
        CCollisionInfo query = crossing(pane, kPurposeMovement);
        EXPECT_EQ(pane.hitTest(query), mirror == 1);
    }
}

TEST_F(GlassTest, APaneDrawsBothFacesThenItsFadedReflectionThenItsGlow) {
    missionwriter::SGlassProps lines;
    lines.opacity = 0.6f;
    lines.glowTexture = "glow.tif";
    lines.glowBias = 2.0f;
    lines.glowScale = 1.5f;
    lines.glowScaleY = 2.0f;
    lines.glowOpacity = 0.5f;
    CGlass& pane = glass(lines, CVector{0.0f, -2.0f, 20.0f});
    // Remembered to show that each matrix pushed while drawing is popped again.
    const int32_t depth = CMini3D::matrixDepth;
    vyxnull::clearCalls();
    EXPECT_EQ(pane.renderSecondPass(), 1);
    const std::vector<SDrawnList> drawn = drawnLists();
    ASSERT_EQ(drawn.size(), 3u);

    EXPECT_EQ(drawn[0].count, 8);
    EXPECT_EQ(drawn[0].triangles, 4);
    // Vertices 0 to 3 form the face towards -z and 4 to 7 the face towards +z. The two are wound
    // in opposite directions so that the pane can be seen from both sides.
    EXPECT_EQ(drawn[0].list.indices, (std::vector<uint16_t>{2, 1, 0, 2, 0, 3, 7, 4, 6, 4, 5, 6}));
    EXPECT_NEAR(drawn[0].alpha, 0.6f, 0.01f);
    EXPECT_EQ(drawn[0].destBlend, 0);
    const SVertex corner = drawn[0].list.vertex<SVertex>(0);
    EXPECT_FLOAT_EQ(corner.x, 2.0f);
    EXPECT_FLOAT_EQ(corner.y, 2.0f);
    EXPECT_FLOAT_EQ(corner.nz, -1.0f);
    EXPECT_FLOAT_EQ(drawn[0].list.vertex<SVertex>(6).nz, 1.0f);
    EXPECT_FLOAT_EQ(drawn[0].list.vertex<SVertex>(2).v, 1.0f);

    // The pane's centre is 20 ahead: (100 - 20) x 0.005.
    EXPECT_EQ(drawn[1].count, 8);
    // The strength falls to 0 at a distance of 100. It does not depend on the pane's own opacity
    // of 0.6.
    EXPECT_NEAR(drawn[1].alpha, 0.4f, 0.01f);
    EXPECT_EQ(drawn[1].destBlend, 1);
    EXPECT_NE(drawn[1].flags & kRenderProjectedTexture, 0);

    // Straight ahead: the glow moves the full bias towards the camera and is fully faced.
    EXPECT_EQ(drawn[2].count, 4);
    EXPECT_EQ(drawn[2].triangles, 2);
    EXPECT_NEAR(drawn[2].alpha, 0.5f, 0.01f);
    const SVertex glow = drawn[2].list.vertex<SVertex>(0);
    // Half the pane's width, 2, times the scale 1.5 gives 3, and half its height times 2 gives 4.
    // The z of -2 is the bias of 2 towards the camera.
    EXPECT_FLOAT_EQ(glow.x, 3.0f);
    EXPECT_FLOAT_EQ(glow.y, 4.0f);
    EXPECT_NEAR(glow.z, -2.0f, 1e-5f);
    EXPECT_EQ(drawn[2].flags & kRenderProjectedTexture, 0);

    int32_t projectors = 0;
    std::vector<std::string> clamps;
    for (const std::string& call : vyxnull::calls()) {
        projectors += call == "setTransformW2L 1 1024" ? 1 : 0;
        if (call.rfind("setTextureClamp", 0) == 0) {
            clamps.push_back(call);
        }
    }
    // The projection is set up once, for the reflection alone. Clamping is turned on for a layer
    // and off again, so it does not leak into later drawing.
    EXPECT_EQ(projectors, 1);
    EXPECT_EQ(clamps, (std::vector<std::string>{"setTextureClamp 1 1 0", "setTextureClamp 0 0 0"}));
    // The pass has to leave the renderer as it found it: matrix depth, blending, opacity, flags
    // and destination blend are all global and would affect the next thing drawn.
    EXPECT_EQ(CMini3D::matrixDepth, depth);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_FLOAT_EQ(CMini3D::alpha, 1.0f);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::destBlend, 0);
}

TEST_F(GlassTest, WhatThePaneDrawsDependsOnViewDistanceMirrorAndTarget) {
    // The first three rows turn the pane away before anything is submitted, and the result is 0.
    // At 120 the reflection's strength would be (100 - 120) x 0.005, below zero, so that layer is
    // left out and the pane is drawn alone with result 1.
    const struct {
        const char* why;
        CVector at;
        int32_t mirror;
        bool offScreen;
        int32_t result;
        size_t lists;
    } rows[] = {
        {"behind the camera", {0.0f, -2.0f, -20.0f}, 0, false, 0, 0},
        {"a mirror draws in the mirror pass", {0.0f, -2.0f, 20.0f}, 1, false, 0, 0},
        {"into a render texture", {0.0f, -2.0f, 20.0f}, 0, true, 0, 0},
        {"too far for the reflection", {0.0f, -2.0f, 120.0f}, 0, false, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        missionwriter::SGlassProps lines;
        lines.mirrorFlag = row.mirror;
        CGlass& pane = glass(lines, row.at);
        renderingToTexture = row.offScreen ? 1 : 0;
        vyxnull::clearCalls();
        EXPECT_EQ(pane.renderSecondPass(), row.result);
        EXPECT_EQ(drawnLists().size(), row.lists);
        // Put back before the next row, since the flag is global and would suppress that pane too.
        renderingToTexture = 0;
        // The early returns must leave the matrix stack balanced as well.
        EXPECT_EQ(CMini3D::matrixDepth, 0);
    }
}

TEST_F(GlassTest, AMirrorPaneDrawsWithoutItsReflectionLayer) {
    missionwriter::SGlassProps lines;
    lines.mirrorFlag = 1;
    CGlass& pane = glass(lines);
    vyxnull::clearCalls();
    // Called directly because the second pass turns mirrors away. The one list holds both faces of
    // the pane.
    EXPECT_TRUE(pane.drawPane());
    const std::vector<SDrawnList> drawn = drawnLists();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].count, 8);
    EXPECT_EQ(drawn[0].flags & kRenderProjectedTexture, 0);
}

TEST_F(GlassTest, ShardsNearTheCameraDrawTwiceAndOnlyTheKeptOnesAfterTheirTime) {
    seedRandom(11);
    CGlass& pane = glass(missionwriter::SGlassProps{}, CVector{0.0f, -2.0f, 20.0f});
    pane.shatter();
    // The counts below say nothing about kept shards unless this seed leaves some.
    ASSERT_GT(pane.keptCount, 0);
    // Draws the near pane and sorts its lists by blend: 1 marks the reflection layer. Each shard
    // is its own list of two triangles, front and back, so the number of lists is the number of
    // shards.
    const auto countPasses = [&] {
        vyxnull::clearCalls();
        EXPECT_EQ(pane.renderSecondPass(), 1);
        size_t plain = 0;
        size_t reflected = 0;
        for (const SDrawnList& list : drawnLists()) {
            EXPECT_EQ(list.count, 6);
            EXPECT_EQ(list.triangles, 2);
            (list.destBlend == 1 ? reflected : plain) += 1;
        }
        EXPECT_EQ(CMini3D::matrixDepth, 0);
        EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
        return std::make_pair(plain, reflected);
    };
    // Kept shards are copies and are drawn beside their falling sources. With 5 kept, 133 lists
    // are expected in each layer.
    const size_t all = static_cast<size_t>(kGlassShardBlockSize + pane.keptCount);
    EXPECT_EQ(countPasses(), std::make_pair(all, all));
    // Past the two-second timer the block is no longer drawn and the copies at the rim remain.
    runFor(pane, 2.2f);
    EXPECT_EQ(pane.processOff, 1);
    const size_t kept = static_cast<size_t>(pane.keptCount);
    EXPECT_EQ(countPasses(), std::make_pair(kept, kept));

    // Further than 50 from the camera nothing of it is drawn.
    CGlass& far = glass(missionwriter::SGlassProps{}, CVector{0.0f, -2.0f, 60.0f});
    far.shatter();
    // The far pane took a block of its own, so the near one's count is unchanged.
    EXPECT_EQ(countPasses().first, kept) << "only the near pane's shards";
    vyxnull::clearCalls();
    far.renderSecondPass();
    EXPECT_TRUE(drawnLists().empty());
}

TEST_F(GlassTest, AFifthBreakingPaneSharesTheOldestBlock) {
    std::vector<CGlass*> panes;
    // One pane more than the pool has blocks, so the last one wraps round to the first pane's.
    for (int32_t k = 0; k < 5; ++k) {
        CGlass& pane = glass(missionwriter::SGlassProps{}, CVector{static_cast<float>(k * 5), 10.0f, 20.0f});
        pane.shatter();
        panes.push_back(&pane);
    }
    EXPECT_EQ(panes[4]->shardBlock, panes[0]->shardBlock);
    // The fifth pane stands at x 20 and its first shard near 18.5, whereas the first pane's own
    // shard 0 would be close to -1.5.
    EXPECT_NEAR(panes[0]->shardBlock[0].position.x, panes[4]->position.x - 1.5f, 0.5f)
        << "the block now holds the fifth pane's shards";
    panes[0]->process(kStep);
    panes[4]->process(kStep);
    // Both panes step the shared shards, but each has its own timer, which has gone down by one
    // frame in both.
    EXPECT_FLOAT_EQ(panes[0]->shardTimer, panes[4]->shardTimer + 0.0f);
}

// ---- the panes in a generated mission run by the game loop ----

// The heroine "kessa" at the origin facing +z; two windows and a mirror ahead of her, their bases
// 2 above the floor.
std::string paneMissionText() {
    missionwriter::SMission mission = heroineMission("panes", 0.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        float x;
        int32_t mirror;
    } panes[] = {{"window", 0.0f, 0}, {"grenadeWindow", -6.0f, 0}, {"mirror", 6.0f, 1}};
    for (const auto& pane : panes) {
        missionwriter::CBlock block = propBaseLines(pane.x, 2.0f, 12.0f);
        missionwriter::SGlassProps props;
        // The mirror flag is the one property that differs; none of the panes has a break event,
        // so all three start asleep.
        props.mirrorFlag = pane.mirror;
        missionwriter::glassProps(block, CGlass::kVersion, props);
        missionwriter::addActor(mission, "CGlass", pane.name, block);
    }
    return missionwriter::missionText(mission);
}

// Here the panes are loaded from mission text and run by the real game loop, which processes and
// draws them itself. The tests above call those steps by hand.
class GlassLoopTest : public loopfixture::LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"HEADLITE.RAW", "reflect.tif", "white"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        gGlassShardCursor = 0;
        seedRandom(5);
        // Whatever mission the events hold is freed before the new one is loaded over it.
        freeEventMission();
        loadMission(paneMissionText());
        // Loading creates the actors; this loop sets up each one but the heroine, which gives the
        // panes their boxes and sleeping state.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    // Callers check the result against null before using it, so a misspelt name fails the test
    // instead of crashing it.
    static CGlass* pane(const char* name) { return castActor<CGlass>(gMission.findActor(name)); }
    // Whether a movement query along z through the pane's middle meets it.
    static bool blocks(CGlass* glass) {
        CCollisionInfo query;
        // The default pane is 4 high, so its middle is 2 above the base.
        const CVector middle = glass->position + CVector{0.0f, 2.0f, 0.0f};
        query.setSegment(middle - CVector{0.0f, 0.0f, 2.0f}, middle + CVector{0.0f, 0.0f, 2.0f});
        // The whole world is asked, so the answer covers the pane's place in the collision set as
        // well as its own hit test.
        return gSet->collide(query) && query.hitActor == glass;
    }
};

TEST_F(GlassLoopTest, PanesBreakOnAHitAndOnAGrenadeAndTheirShardsReachTheFloor) {
    CSoundCallLog sounds;
    CGlass* const window = pane("window");
    CGlass* const grenadeWindow = pane("grenadeWindow");
    CGlass* const mirror = pane("mirror");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(grenadeWindow, nullptr);
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(blocks(window));
    EXPECT_EQ(window->processOff, 1) << "asleep without a break event";

    std::vector<float> lowest(kGlassShardBlockSize, 1e9f);
    int32_t grenadeFrame = -1;
    int32_t grenadeBrokenFrame = -1;
    // The script ends the run after 3 seconds, which leaves a full second beyond the two the
    // shards need.
    loadScript("wait(3.0)\nend\n");
    // The hook holds references to this test's locals, so the loop has to run while they are
    // alive. It acts once a frame, at the world update.
    loopfixture::gAt = [&](const std::string& name, const int32_t frame) {
        if (name != "worldUpdate") {
            return;
        }
        if (frame == 2) {
            SDamageInfo hit;
            hit.amount = 5.0f;
            window->takeDamage(hit);
            mirror->takeDamage(hit);
            // Placed 3 above the base with no velocity, so it is inside the pane at once and does
            // not have to fly there.
            gFire->createGrenade(grenadeWindow->position + CVector{0.0f, 3.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f},
                                 nullptr, 10.0f, 0);
            grenadeFrame = frame;
        }
        // Keeps the first frame in which the pane is seen broken; later frames no longer match.
        if (grenadeBrokenFrame < 0 && grenadeWindow->shattered != 0) {
            grenadeBrokenFrame = frame;
        }
        // Heights are sampled while the timer runs, which is the time the shards are moving.
        if (window->shardBlock != nullptr && window->shardTimer > 0.0f) {
            for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
                lowest[k] = std::min(lowest[k], window->shardBlock[k].position.y);
            }
        }
    };
    gGame->gameLoop();

    EXPECT_EQ(window->shattered, 1);
    EXPECT_EQ(mirror->shattered, 1);
    ASSERT_EQ(grenadeWindow->shattered, 1) << "the grenade inside it broke it in its second pass";
    EXPECT_GT(grenadeBrokenFrame, grenadeFrame);
    // The pane finds the grenade when it is drawn, and this hook sees the result at a later world
    // update, so up to two frames are allowed.
    EXPECT_LE(grenadeBrokenFrame, grenadeFrame + 2);
    // One sound for each of the three panes, so none of them broke twice.
    EXPECT_EQ(sounds.played, std::vector<std::string>(3, "shat_glass??.wav@2.0"));
    // Each break took its own block, so the heights sampled for the window belong to its own
    // shards.
    EXPECT_NE(window->shardBlock, grenadeWindow->shardBlock);
    for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
        // The bases are 2 above the floor, so reaching 0 means that the shards went on past their
        // first landing at the base.
        EXPECT_FLOAT_EQ(window->shardBlock[k].floorHeight, 0.0f);
        EXPECT_FLOAT_EQ(lowest[k], 0.0f) << "shard " << k << " reached the floor";
    }
    for (CGlass* const glass : {window, grenadeWindow, mirror}) {
        EXPECT_LE(glass->keptCount, 8);
        EXPECT_EQ(glass->processOff, 1) << "asleep again once the shards are down";
    }
    EXPECT_FALSE(blocks(window)) << "a broken window no longer blocks";
    EXPECT_TRUE(blocks(mirror)) << "a broken mirror stays solid";
}

}  // namespace
