// Box actors: properties by version, parts by hit points, impacts, key frames and loops.
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/effects/fire.h"
#include "core/props/boxActor.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"
#include "support/random.h"
#include "tests/core/effects/FireEffectsFixture.h"
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropFixture.h"
#include "tests/core/props/PropModels.h"
#include "tools/hud/hudart.h"
#include "tools/mission/boxactorwriter.h"
#include "tools/models/modelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using propmodels::movedBox;

using missionwriter::SBoxActorProps;

// One call of createChunk as BoxFire saw it. The part is kept as a plain pointer, because the
// break test compares it by address with the parts of the box's model.
struct SChunkCall {
    CVector position;
    CSimpleModel* part;
    CVector velocity;
    float trailSize;
    int32_t trailType;
    int32_t smoke;
    uint32_t colour;
};

// Notes the chunks beside the debris and explosions.
class BoxFire : public RecordingFire {
public:
    // Only notes the call, so no piece flies in these tests. The unnamed second vector is dropped
    // and cannot be checked.
    void createChunk(const CVector& position, const CVector&, CSimpleModel* part, const CVector& velocity,
                     const float trailSize, const int32_t trailType, const int32_t smoke,
                     const uint32_t colour) override {
        chunkCalls.push_back({position, part, velocity, trailSize, trailType, smoke, colour});
    }
    // Filled in call order and not cleared between boxes, so the counts add up over a test: a
    // crate's first break gives 2, its second 4.
    std::vector<SChunkCall> chunkCalls;
};

// The crate: three looks and two loose pieces beside them, a plank left and a lid on top.
modelwriter::SModelDesc crateModel() {
    modelwriter::SModelDesc crate;
    // The words intact, damaged and broken in the names make parts 0, 2 and 3 the looks; parts 1
    // and 4 are thrown on a break. A half size of 1 centred at y = 1 puts the intact box on y 0 to
    // 2, standing on its origin.
    crate.parts.push_back({"crate_intact", 1, movedBox(1.0f, {0, 1, 0}, "crateIntact.tga")});
    crate.parts.push_back({"plank", 1, movedBox(0.25f, {-3, 1, 0}, "white")});
    crate.parts.push_back({"Crate_DAMAGED", 1, movedBox(1.0f, {0, 1, 0}, "white")});
    crate.parts.push_back({"crate_broken", 1, movedBox(0.5f, {0, 0.5f, 0}, "crateBroken.tga")});
    crate.parts.push_back({"lid", 1, movedBox(0.25f, {0, 4, 0}, "white")});
    return crate;
}

// The parts keep the order of the names, so a name's index is the part number a test expects.
// Every part has the same box and number of frames.
modelwriter::SModelDesc namedParts(const std::vector<std::string>& names, const int32_t frames = 1) {
    modelwriter::SModelDesc model;
    for (const std::string& name : names) {
        model.parts.push_back({name, 1, movedBox(1.0f, {0, 1, 0}, "white", frames)});
    }
    return model;
}

// Swaps the global fire for a recording one and logs sounds, so a test can check what a box asked
// for. box() loads and sets up an actor; the tests then call process() or takeDamage() and read
// its fields, the recorded calls and the sounds.
class BoxActorTest : public PropFixture {
protected:
    // At this step the half second after a hit lasts 15 calls of process(); the tests use 16 to be
    // past it in spite of rounding.
    static constexpr float kStep = 1.0f / 30.0f;

    void SetUp() override {
        PropFixture::SetUp();
        for (const char* texture : {"streetlite.tif", "slit.tif", "crateIntact.tga", "crateBroken.tga", "BBWHITE.RAW"}) {
            addColourTexture(texture, 0xFFFFFFFF);
        }
        // The properties name these models with the ending .smf, while the files on disk are
        // written as .smb.
        folder.write("models/crate.smb", modelwriter::smbBinary(crateModel()));
        folder.write("models/anim.smb", modelwriter::smbBinary(namedParts({"spinner"}, 8)));
        folder.write("models/nothing.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
        // The old fire is kept so that TearDown can put it back. Without that, gFire would point
        // into a fixture that has been destroyed.
        savedFire = gFire;
        gFire = &fire;
        gMission.editMode = 0;
        // Tests switch persistent events on, and a box reads them on every process(). They are
        // reset here and in TearDown so that no test starts with another's events.
        gEventList->resetGameFlags();
        // Debris, chunk directions and the regrowing delay use random numbers; a set seed makes a
        // run repeatable.
        seedRandom(5);
    }
    void TearDown() override {
        gFire = savedFire;
        gMission.editMode = 0;
        gEventList->resetGameFlags();
        PropFixture::TearDown();
    }

    // Stops before setup(), for tests that look at the values as read or expect loading or setup()
    // to fail. Use box() for an actor that is ready to be hit, drawn or processed.
    CBoxActor& load(const SBoxActorProps& props, const int32_t version = CBoxActor::kVersion,
                    const CVector& at = {10.0f, 0.0f, 10.0f}) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::boxActorProps(block, version, props);
        return loadProp<CBoxActor>("CBoxActor", block, version);
    }
    CBoxActor& box(const SBoxActorProps& props, const CVector& at = {10.0f, 0.0f, 10.0f}) {
        CBoxActor& b = load(props, CBoxActor::kVersion, at);
        b.setup();
        return b;
    }
    // Breakable and free to move, but without a weight. Tests that want it to fall must set
    // weightInPounds themselves.
    static SBoxActorProps crate() {
        SBoxActorProps p;
        p.modelName = "crate.smf";
        p.canBreak = 1;
        p.anchored = 0;
        return p;
    }
    // The direction carries the impulse with its strength, not a unit vector: {0, 0, 20} pushes
    // with 20 along z.
    static SDamageInfo hitOf(const float amount, const CVector& impulse = {0.0f, 0.0f, 0.0f}) {
        SDamageInfo hit;
        hit.amount = amount;
        hit.direction = impulse;
        return hit;
    }

    BoxFire fire;
    CFire* savedFire = nullptr;
    EffectSoundLog sounds;
};

// ---- properties ----

TEST_F(BoxActorTest, OldFilesTakeTheDefaultsOfTheKeysTheyLack) {
    struct SRow {
        int32_t version;
        int32_t canBeCarried;
        int32_t pickupType;
        int32_t awake;
        int32_t plotInShadow;
        int32_t collision;
    };
    // The file's own values are 0 where it has the key, so every 1 below is the reader's default.
    const SRow rows[] = {
        {1, 1, 3, -1, 1, 1}, {3, 0, 0, -1, 1, 1}, {4, 1, 3, 0, 1, 1}, {5, 1, 3, 0, 0, 1},
        {6, 1, 3, 0, 0, 0},  {6, 0, 0, 0, 0, 0},  {7, 0, 2, 0, 0, 0}, {36, 0, 2, 0, 0, 0},
    };
    // The rows show where each key begins: groundType at 3, awake at 4, plotInShadowFlag at 5,
    // collisionFlag at 6. Up to version 6 pickupType follows canBeCarried, 1 giving 3 and 0 giving
    // 0; from 7 on the file's own 2 is read.
    for (const SRow& row : rows) {
        SBoxActorProps p;
        p.canBeCarried = row.canBeCarried;
        p.pickupType = 2;
        p.simBox.awake = 0;
        p.plotInShadowFlag = 0;
        p.collisionFlag = 0;
        p.groundType = 5;
        const CBoxActor& b = load(p, row.version);
        EXPECT_EQ(b.pickupType, row.pickupType) << "version " << row.version;
        EXPECT_EQ(b.simBox.awake, row.awake) << "version " << row.version;
        EXPECT_EQ(b.plotInShadowFlag, row.plotInShadow) << "version " << row.version;
        EXPECT_EQ(b.collisionFlag, row.collision) << "version " << row.version;
        EXPECT_EQ(b.groundType, row.version >= 3 ? 5 : 0) << "version " << row.version;
    }
}

TEST_F(BoxActorTest, DroppedKeysAreReadPastAtEveryVersionThatCarriesThem) {
    // Each version carries a different set of dropped keys; the keys after them must still land.
    for (const int32_t version : {9, 13, 15, 17, 21, 24, 25, 34, 35, 36}) {
        SBoxActorProps p;
        p.hitSound = "thud.wav";
        p.lightFOVinDegrees = 45.0f;
        p.hitPoints = 33.0f;
        p.debrisColor = {10, 20, 30, 40};
        p.explosiveForce = 7.0f;
        p.isTransparent = 1;
        // A version 24 block, for example, has hitPoints (from 23) and gives 33, but not
        // lightFOVinDegrees (from 28), which stays at 30. A dropped key that was not read past
        // would shift the values after it.
        const CBoxActor& b = load(p, version);
        EXPECT_EQ(b.renderSecond, 1) << "isTransparent is the second render flag; version " << version;
        EXPECT_STREQ(b.hitSound, version >= 17 ? "thud.wav" : "") << version;
        EXPECT_FLOAT_EQ(b.hitPoints, version >= 23 ? 33.0f : 10.0f) << version;
        EXPECT_FLOAT_EQ(b.lightFOVinDegrees, version >= 28 ? 45.0f : 30.0f) << version;
        EXPECT_FLOAT_EQ(b.explosiveForce, version >= 31 ? 7.0f : 0.0f) << version;
        EXPECT_EQ(b.debrisColorGreen, version >= 34 ? 20 : 255) << version;
        EXPECT_EQ(b.debrisColorAlpha, version >= 34 ? 40 : 255) << version;
    }
}

TEST_F(BoxActorTest, SaveLoadSaveKeepsTheText) {
    SBoxActorProps p = crate();
    p.weightInPounds = 12.5f;
    p.rpm = {1.0f, -2.0f, 3.0f};
    p.loopWavName = "hum.wav";
    p.hitSound = "thud.wav";
    p.litebulbFlag = 1;
    p.lightState = 1;
    p.liteOnEvent = "lampOn";
    p.brokeEvent = "flagOn(done)";
    p.setVelocity = {0.0f, 4.0f, 0.0f};
    p.lightTexture = "lamp.tif";
    p.darkMapType = 1;
    p.haloColor = {1, 2, 3, 4};
    p.simBox.awake = 0;
    p.simBox.size = {2.0f, 2.0f, 2.0f};
    p.simBox.weight = 12.5f;
    CBoxActor& first = load(p);
    const std::string saved = savedBlock(first);
    // The writer's block and the game's own save give the same actor back.
    missionwriter::CBlock block = propBaseLines(10.0f, 0.0f, 10.0f);
    missionwriter::boxActorProps(block, CBoxActor::kVersion, p);
    // The comparison is on the whole text, so the order and form of the properties count as well
    // as their values.
    EXPECT_EQ(saved, missionwriter::actorBlock("CBoxActor", "Prop", block));
    // An old file saves at the current version, and that block reads back to the same text.
    CBoxActor& old = load(p, 20);
    // Version 20 already has hitSound, so "thud.wav" must survive the upgrade, while keys newer
    // than 20 are saved with the reader's defaults.
    const std::string upgraded = savedBlock(old);
    CBoxActor copy;
    CInStreamMemory in(upgraded.data(), static_cast<int32_t>(upgraded.size()));
    // Loaded straight from the game's own text, not through the writer, to show that the game can
    // read what it saves.
    CBraskActor::load(&copy, in);
    EXPECT_EQ(savedBlock(copy), upgraded);
    EXPECT_STREQ(copy.hitSound, "thud.wav");
    EXPECT_EQ(copy.pickupType, 0);
}

TEST_F(BoxActorTest, LongTextsAreRefusedWithThePropertyError) {
    const struct {
        const char* description;
        void (*spoil)(SBoxActorProps&);
    } rows[] = {
        {"loopWavName", [](SBoxActorProps& p) { p.loopWavName = std::string(20, 'a'); }},
        {"hitSound", [](SBoxActorProps& p) { p.hitSound = std::string(150, 'h'); }},
        {"moveItEvent", [](SBoxActorProps& p) { p.moveItEvent = std::string(64, 'm'); }},
    };
    for (const auto& row : rows) {
        SBoxActorProps p;
        row.spoil(p);
        // The message must name the actor type, the property and its type. For hitSound the limit
        // lies between the 99 characters that LongHitSoundStillGetsItsVolume loads and the 150
        // refused here.
        EXPECT_EXIT(load(p), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CBoxActor\nProperty description: ") + row.description + "\nProperty type: String"))
            << row.description;
    }
}

// ---- parts ----

TEST_F(BoxActorTest, PartsAreFoundByTheirNames) {
    struct SRow {
        std::vector<std::string> names;
        int32_t intact;
        int32_t damaged;
        int32_t broken;
    };
    // Case does not matter, and the last matching part wins: "INTACT_a", "intact_b" gives 1. One
    // name can fill two roles, as "IntactOrBroken" does. A lone part counts as intact whatever its
    // name; with several parts and no match the index is -1.
    const SRow rows[] = {
        {{"crate_intact", "plank", "Crate_DAMAGED", "crate_broken"}, 0, 2, 3},
        {{"anything"}, 0, -1, -1},
        {{"left", "right"}, -1, -1, -1},
        {{"INTACT_a", "intact_b", "broken"}, 1, -1, 2},
        {{"IntactOrBroken"}, 0, -1, 0},
    };
    int32_t n = 0;
    for (const SRow& row : rows) {
        // Each row writes its model under a name of its own, so no row can be given the model of
        // an earlier one.
        const std::string name = "parts" + std::to_string(n++);
        folder.write("models/" + name + ".smb", modelwriter::smbBinary(namedParts(row.names)));
        SBoxActorProps p;
        p.modelName = name + ".smf";
        const CBoxActor& b = box(p);
        EXPECT_EQ(b.intactPart, row.intact) << name;
        EXPECT_EQ(b.damagedPart, row.damaged) << name;
        EXPECT_EQ(b.brokenPart, row.broken) << name;
    }
}

TEST_F(BoxActorTest, HitPointsChooseTheShownPartAndItsBox) {
    CBoxActor& b = box(crate());
    ASSERT_FLOAT_EQ(b.initialHitPoints, 10.0f);
    // Of 10 initial hit points, exactly half still shows the intact part 0. Anything below half
    // but above zero shows the damaged part 2, and zero or less the broken part 3.
    const struct {
        float hitPoints;
        int32_t part;
    } rows[] = {{10.0f, 0}, {5.0f, 0}, {4.9f, 2}, {0.1f, 2}, {0.0f, 3}, {-2.0f, 3}};
    for (const auto& row : rows) {
        b.hitPoints = row.hitPoints;
        EXPECT_EQ(b.currentModel(), row.part) << row.hitPoints;
    }
    b.hitPoints = 0.0f;
    // Changing hitPoints by hand does not refresh the box, so the test asks for it. The broken
    // part has half size 0.5 centred at y = 0.5, which gives 0 to 1 in height.
    b.updateBoundingBox();
    EXPECT_TRUE(vectorNear(b.box.min, CVector{-0.5f, 0.0f, -0.5f}));
    EXPECT_TRUE(vectorNear(b.box.max, CVector{0.5f, 1.0f, 0.5f}));
    b.intactPart = -1;
    b.hitPoints = 10.0f;
    EXPECT_EQ(b.currentModel(), 0) << "no intact part: part 0";
}

TEST_F(BoxActorTest, ModelWithoutPartsHasAnEmptyBoxAndDrawsNothing) {
    SBoxActorProps p;
    p.modelName = "nothing.smf";
    // Weight and a free anchor would normally let the box be simulated, so only its missing size
    // can keep it asleep.
    p.weightInPounds = 10.0f;
    p.anchored = 0;
    CBoxActor& b = box(p);
    EXPECT_TRUE(vectorNear(b.box.max - b.box.min, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(b.simBox.awake, 0) << "a box of no size cannot be simulated";
    vyxnull::clearCalls();
    EXPECT_EQ(b.render(), 0);
    EXPECT_EQ(b.renderSecondPass(), 0);
    // With no shown part there are no keyframes to wrap into; the position must stay at 0.
    b.process(kStep);
    EXPECT_FLOAT_EQ(b.keyframePosition, 0.0f);
}

// ---- damage and breaking ----

TEST_F(BoxActorTest, HitsAreFilteredBeforeTheyCount) {
    CBoxActor& b = box(crate());
    // 10 - 6 leaves 4. takeDamage writes the amount that counted into dealtAmount of the caller's
    // hit and starts the half-second delay.
    SDamageInfo first = hitOf(6.0f);
    b.takeDamage(first);
    EXPECT_FLOAT_EQ(b.hitPoints, 4.0f);
    EXPECT_FLOAT_EQ(first.dealtAmount, 6.0f);
    EXPECT_FLOAT_EQ(b.impactDamageDelay, 0.5f);
    SDamageInfo tooSoon = hitOf(6.0f);
    b.takeDamage(tooSoon);
    EXPECT_FLOAT_EQ(b.hitPoints, 4.0f) << "a second hit within half a second is ignored";
    // 16 steps of 1/30 make 0.53 seconds, just over the delay.
    for (int32_t i = 0; i < 16; ++i) {
        b.process(kStep);
    }
    SDamageInfo second = hitOf(6.0f);
    b.takeDamage(second);
    EXPECT_EQ(b.canBreak, 0) << "the second hit of 6 breaks it";
    // 4 - 6 would be -2, but a broken box is left at 0.
    EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
    // The delay has to run out again; otherwise it, and not the broken state, could be why the
    // third hit is ignored.
    for (int32_t i = 0; i < 16; ++i) {
        b.process(kStep);
    }
    SDamageInfo third = hitOf(6.0f);
    b.takeDamage(third);
    EXPECT_FLOAT_EQ(third.dealtAmount, 0.0f) << "a broken box ignores hits";

    CBoxActor& hitByCall = box(crate());
    hitByCall.damage(&b, 3.0f);
    EXPECT_FLOAT_EQ(hitByCall.hitPoints, 7.0f) << "damage sends a generic hit";

    SBoxActorProps p = crate();
    p.ignoreDamageThreshold = 3.0f;
    CBoxActor& tough = box(p);
    SDamageInfo small = hitOf(2.9f);
    tough.takeDamage(small);
    EXPECT_FLOAT_EQ(tough.hitPoints, 10.0f);

    // A hit whose source is the box itself has a stricter test: with 10 hit points 4.9 is ignored
    // and 5.0 counts, and with none left even 5.0 does not. A new box for each row keeps the delay
    // of the row before out of it.
    const struct {
        float hitPoints;
        float amount;
        bool counts;
    } selfHits[] = {{10.0f, 4.9f, false}, {10.0f, 5.0f, true}, {0.0f, 5.0f, false}};
    for (const auto& row : selfHits) {
        CBoxActor& s = box(crate());
        s.hitPoints = row.hitPoints;
        SDamageInfo hit = hitOf(row.amount);
        hit.source = &s;
        s.takeDamage(hit);
        EXPECT_EQ(hit.dealtAmount > 0.0f, row.counts) << row.hitPoints << " " << row.amount;
    }
}

TEST_F(BoxActorTest, BreakExplodesThrowsThePiecesRunsItsCommandAndSpraysDebris) {
    SBoxActorProps p = crate();
    p.explosiveForce = 8.0f;
    p.brokeEvent = "flagOn(crateGone)";
    p.breakWavName = "crack.wav";
    p.groundType = GROUND_WOOD;
    p.debrisColor = {0x11, 0x22, 0x33, 0};
    p.collisionFlag = 2;
    CBoxActor& b = box(p);
    // The alpha of 0 in the properties does not reach the packed colour, which has FF there; red,
    // green and blue follow in that order.
    ASSERT_EQ(b.debrisColor, 0xFF112233u);
    // 12 is more than the 10 hit points, so this one hit takes them below zero and runs the whole
    // break.
    SDamageInfo hit = hitOf(12.0f, {0.0f, 0.0f, 20.0f});
    hit.damageType = 111;
    hit.hitPoint = {0.0f, 1.0f, -1.0f};
    b.takeDamage(hit);

    EXPECT_EQ(b.canBreak, 0);
    EXPECT_EQ(b.collisionFlag, 0);
    EXPECT_EQ(b.lightState, 1) << "a break flips the light";
    EXPECT_EQ(b.currentModel(), 3);
    EXPECT_TRUE(gEventList->testCondition("crateGone"));
    ASSERT_EQ(fire.explosionCalls.size(), 1u);
    EXPECT_TRUE(vectorNear(fire.explosionCalls[0].position, CVector{10.0f, 1.0f, 10.0f}))
        << "the centre of the box as it stood";
    // The explosiveForce of 8 arrives as the radius, with a strength of 32.
    EXPECT_FLOAT_EQ(fire.explosionCalls[0].radius, 8.0f);
    EXPECT_FLOAT_EQ(fire.explosionCalls[0].strength, 32.0f);
    EXPECT_EQ(fire.explosionCalls[0].noDebris, 0);

    ASSERT_EQ(fire.chunkCalls.size(), 2u) << "the plank and the lid";
    C3DModel* const model = b.model.getModelPtr();
    EXPECT_EQ(fire.chunkCalls[0].part, model->parts[1]);
    EXPECT_EQ(fire.chunkCalls[1].part, model->parts[4]);
    // hitPoint is in the box's own space: {0, 1, -1} on a box at {10, 0, 10} is {10, 1, 9} in the
    // world. Each piece is thrown from there toward its part's centre, such as {7, 1, 10} for the
    // plank, with the length of the impulse, 20, as its speed.
    const CVector from = {10.0f, 1.0f, 9.0f};
    const CVector partCentres[2] = {{7.0f, 1.0f, 10.0f}, {10.0f, 4.0f, 10.0f}};
    for (int32_t i = 0; i < 2; ++i) {
        const SChunkCall& c = fire.chunkCalls[i];
        EXPECT_NEAR(c.velocity.length(), 20.0f, 1e-3f);
        const CVector line = partCentres[i] - from;
        // The cosine of the angle between the straight line and the thrown direction. Two turns of
        // up to 50 degrees add up to 100 at most, so it must stay above cos(100 degrees), about
        // -0.17.
        const float cosine = dot(line, c.velocity) / (line.length() * c.velocity.length());
        // Both turns (pitch and yaw) stay within 50 degrees.
        EXPECT_GT(cosine, std::cos(2.0f * 0.87266463f)) << i;
        EXPECT_TRUE(vectorNear(c.position, b.position));
        EXPECT_EQ(c.smoke, 1);
        EXPECT_EQ(c.trailType, debrisTypeForGroundType(GROUND_WOOD));
        EXPECT_EQ(c.colour, 0xFF112233u);
    }
    // The intact box is 2 on each side, so its diagonal is 2 x sqrt(3) = 3.46 and the trail 0.52.
    EXPECT_NEAR(fire.chunkCalls[0].trailSize, 2.0f * std::sqrt(3.0f) * 0.15f, 1e-4f) << "box diagonal x 0.15";

    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].sound, "crack.wav");
    ASSERT_EQ(fire.debrisCalls.size(), 10u);
    for (const SDebrisCall& d : fire.debrisCalls) {
        EXPECT_EQ(d.type, debrisTypeForGroundType(GROUND_WOOD));
        EXPECT_FLOAT_EQ(d.size, 0.5f);
        EXPECT_FLOAT_EQ(d.life, 3.0f);
        EXPECT_EQ(d.colour, 0xFF112233u);
        // The impulse, lifted by the kick, plus the spray; the intact box held the points.
        EXPECT_GE(d.velocity.z, 15.0f);
        EXPECT_GE(d.velocity.y, 1.0f);
        // x 9 to 11 is the width of the intact box; the broken part now shown covers only 9.5 to
        // 10.5.
        EXPECT_GE(d.position.x, 9.0f);
        EXPECT_LE(d.position.x, 11.0f);
    }
    EXPECT_EQ(b.simBox.awake, 0) << "a box without weight is never woken";
}

TEST_F(BoxActorTest, AHitToExactlyZeroShowsBrokenButRunsNoBreak) {
    SBoxActorProps p = crate();
    p.explosiveForce = 4.0f;
    CBoxActor& b = box(p);
    // Takes the 10 hit points to exactly 0. That is enough to show the broken part, but the break
    // itself needs a hit that goes below zero.
    SDamageInfo exact = hitOf(10.0f);
    b.takeDamage(exact);
    EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
    EXPECT_EQ(b.currentModel(), 3);
    EXPECT_EQ(b.canBreak, 1);
    EXPECT_TRUE(fire.explosionCalls.empty());
    // Cleared by hand; otherwise the next hit would fall within the half second and be ignored.
    b.impactDamageDelay = 0.0f;
    // The broken part is already showing, so this hit ends canBreak without an explosion, thrown
    // pieces or a flipped light.
    SDamageInfo next = hitOf(1.0f);
    b.takeDamage(next);
    EXPECT_EQ(b.canBreak, 0) << "the next hit breaks it";
    EXPECT_TRUE(fire.explosionCalls.empty());
    EXPECT_TRUE(fire.chunkCalls.empty());
    EXPECT_EQ(b.lightState, 0);
    // Ten for each of the two hits, whether or not the hit broke the box.
    EXPECT_EQ(fire.debrisCalls.size(), 20u) << "every hit sprays debris";
}

TEST_F(BoxActorTest, RegrowingBoxBreaksAgainOnceItsDelayRunsOut) {
    SBoxActorProps p = crate();
    // A canBreak of 2 makes the box regrow: after a break it has its 10 hit points back and can be
    // broken again.
    p.canBreak = 2;
    p.breakEvent = "smashIt";
    p.setVelocity = {0.0f, 3.0f, 0.0f};
    p.anchored = 2;
    p.weightInPounds = 5.0f;
    CBoxActor& b = box(p);
    // A weighted box starts awake. It must be asleep before the event, or the later check could
    // not show that the break woke it.
    for (int32_t i = 0; i < 30 && b.simBox.awake != 0; ++i) {
        b.process(kStep);
    }
    ASSERT_EQ(b.simBox.awake, 0) << "settled on the floor";
    EXPECT_TRUE(fire.chunkCalls.empty());
    // The event stays on, so from here only the delay of one to two seconds holds back the next
    // break.
    gEventList->setPersistentEvent("smashIt", true);
    b.process(kStep);
    EXPECT_EQ(fire.chunkCalls.size(), 2u);
    EXPECT_FLOAT_EQ(b.hitPoints, 10.0f) << "regrown";
    EXPECT_EQ(b.canBreak, 2);
    EXPECT_GE(b.impactDamageDelay, 1.0f);
    EXPECT_LE(b.impactDamageDelay, 2.0f);
    EXPECT_TRUE(vectorNear(b.appliedVelocity, CVector{0.0f, 3.0f, 0.0f}));
    EXPECT_EQ(b.simBox.awake, 1) << "anchored 2 wakes once broken";
    int32_t frames = 0;
    // One to two seconds are 30 to 60 steps, and the checks below allow one more on either side
    // for rounding. The limit of 100 ends the loop if no second break comes.
    while (fire.chunkCalls.size() == 2u && frames < 100) {
        b.process(kStep);
        ++frames;
    }
    EXPECT_GE(frames, 29) << "not before the delay of at least a second";
    EXPECT_LE(frames, 61);
    EXPECT_EQ(fire.chunkCalls.size(), 4u);
}

TEST_F(BoxActorTest, AnchoredBoxesWakeByTheirRule) {
    // 1 stays asleep even when a hit of 20 breaks it; 2 wakes for the 20 that breaks it but not
    // for a hit of 2; 0 and 7 wake for a hit that breaks nothing.
    const struct {
        int32_t anchored;
        float amount;
        int32_t awake;
    } rows[] = {{1, 20.0f, 0}, {2, 2.0f, 0}, {2, 20.0f, 1}, {0, 2.0f, 1}, {7, 2.0f, 1}};
    for (const auto& row : rows) {
        SBoxActorProps p = crate();
        p.anchored = row.anchored;
        p.weightInPounds = 5.0f;
        CBoxActor& b = box(p, {10.0f, 5.0f, 10.0f});
        // Put to sleep after setup(), so that an awake box afterwards is the work of the hit.
        b.simBox.awake = 0;
        SDamageInfo hit = hitOf(row.amount);
        b.takeDamage(hit);
        EXPECT_EQ(b.simBox.awake, row.awake) << "anchored " << row.anchored << " hit " << row.amount;
    }
}

TEST_F(BoxActorTest, WeightlessBoxNeverMovesButStillBreaks) {
    // Hung 5 above the floor with nothing to hold it: a simulated box would fall. The hit further
    // down pushes along x and must not move it either.
    CBoxActor& b = box(crate(), {10.0f, 5.0f, 10.0f});
    for (int32_t i = 0; i < 10; ++i) {
        b.process(kStep);
    }
    EXPECT_TRUE(vectorNear(b.position, CVector{10.0f, 5.0f, 10.0f}));
    SDamageInfo hit = hitOf(20.0f, {5.0f, 0.0f, 0.0f});
    b.takeDamage(hit);
    for (int32_t i = 0; i < 10; ++i) {
        b.process(kStep);
    }
    EXPECT_TRUE(vectorNear(b.position, CVector{10.0f, 5.0f, 10.0f}));
    EXPECT_EQ(b.canBreak, 0);
    EXPECT_EQ(fire.debrisCalls.size(), 10u);
}

TEST_F(BoxActorTest, BrickSpraysSlowerDebris) {
    SBoxActorProps p = crate();
    p.groundType = GROUND_BRICK;
    p.hitPoints = 100.0f;
    CBoxActor& b = box(p);
    // With 100 hit points the box survives, so this is the spray of a plain hit. The impulse of 40
    // becomes -10, turned round and quartered, and a spread of 5 becomes 1.25: x lies between
    // -11.25 and -8.75.
    SDamageInfo hit = hitOf(1.0f, {40.0f, 0.0f, 0.0f});
    b.takeDamage(hit);
    ASSERT_EQ(fire.debrisCalls.size(), 10u);
    for (const SDebrisCall& d : fire.debrisCalls) {
        // The impulse, turned back toward the hit, at a quarter; the spread at a quarter too.
        EXPECT_LE(d.velocity.x, -10.0f + 1.25f);
        EXPECT_GE(d.velocity.x, -10.0f - 1.25f);
    }
}

// ---- conditions, light, animation ----

TEST_F(BoxActorTest, LightBulbSwitchesByItsConditions) {
    SBoxActorProps p;
    p.litebulbFlag = 1;
    p.liteOnEvent = "lampOn";
    p.liteOffEvent = "lampOff";
    p.liteOnWavName = "on.wav";
    p.liteOffWavName = "off.wav";
    CBoxActor& b = box(p);
    b.process(kStep);
    EXPECT_EQ(b.lightState, 0);
    gEventList->setPersistentEvent("lampOn", true);
    b.process(kStep);
    EXPECT_EQ(b.lightState, 1);
    // lampOn is still true, but a bulb that is on is not switched on again; the sound list below
    // has no extra "on.wav" for this call.
    b.process(kStep);
    EXPECT_EQ(b.selfIlluminated, 1);
    gEventList->setPersistentEvent("lampOff", true);
    b.process(kStep);
    EXPECT_EQ(b.lightState, 0);
    // The bulb starts this call dark with both events true. It goes on and then off, which adds
    // the last two of the four sounds.
    b.process(kStep);
    EXPECT_EQ(b.lightState, 0) << "both true: on and off again in the same frame";
    std::vector<std::string> played;
    for (const SPlayedSound& s : sounds.played) {
        played.push_back(s.sound);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"on.wav", "off.wav", "on.wav", "off.wav"}));

    b.lightState = 2;
    b.selfIlluminated = 1;
    b.process(kStep);
    EXPECT_EQ(b.selfIlluminated, 0) << "2 and above keep the bulb dark";
    EXPECT_EQ(b.lightState, 2);
    // Toggling does not simply flip the value: from 2 it goes to 0, and only then to 1.
    EXPECT_EQ(b.toggleLight(), 0);
    EXPECT_EQ(b.toggleLight(), 1);
}

TEST(BoxActorKeyframes, PositionWrapsIntoTheCount) {
    // 20 over 8 keyframes leaves 4, and -3 wraps to 5. With -1e-9 the sum with 8 rounds to exactly
    // 8 in a float, one past the last keyframe, and has to come out as 0. A count of zero or less
    // gives 0 instead of a division.
    const struct {
        float position;
        float step;
        int32_t count;
        float result;
    } rows[] = {
        {0.0f, 20.0f, 8, 4.0f},   {0.0f, 1.5f, 8, 1.5f},    {7.5f, 0.5f, 8, 0.0f},    {0.0f, -3.0f, 8, 5.0f},
        {0.0f, -20.0f, 8, 4.0f},  {2.5f, -1.0f, 8, 1.5f},   {0.0f, -1e-9f, 8, 0.0f},  {3.0f, 5.0f, 0, 0.0f},
        {3.0f, -5.0f, -4, 0.0f},  {0.0f, 1e30f, 8, 0.0f},   {0.0f, 2.0f, 1, 0.0f},
    };
    for (const auto& row : rows) {
        const float result = CBoxActor::advanceKeyframe(row.position, row.step, row.count);
        EXPECT_NEAR(result, row.result, 1e-5f) << row.position << " + " << row.step << " of " << row.count;
        // The result must be below the count, not equal to it. Without a positive count there is
        // no such range to check.
        if (row.count > 0) {
            EXPECT_GE(result, 0.0f);
            EXPECT_LT(result, static_cast<float>(row.count));
        }
    }
}

TEST_F(BoxActorTest, ProcessAdvancesTheShownPartsKeyframes) {
    SBoxActorProps p;
    p.modelName = "anim.smf";
    p.fps = 20.0f;
    CBoxActor& b = box(p);
    b.process(kStep);
    EXPECT_FLOAT_EQ(b.keyframePosition, 4.0f) << "20 keyframes a call over 8";
    // The speed may be negative and is added whole on each call, whatever the step: 4 - 3 = 1,
    // then 1 - 3 = -2, which wraps to 6.
    b.fps = -3.0f;
    b.process(kStep);
    EXPECT_FLOAT_EQ(b.keyframePosition, 1.0f);
    b.process(kStep);
    EXPECT_FLOAT_EQ(b.keyframePosition, 6.0f);
}

TEST_F(BoxActorTest, RotateConditionTurnsByRpm) {
    SBoxActorProps p;
    p.rpm = {0.0f, 30.0f, 0.0f};
    p.rotateItCondition = "spin";
    CBoxActor& b = box(p);
    b.process(0.5f);
    EXPECT_FLOAT_EQ(b.angles.y, 0.0f);
    gEventList->setPersistentEvent("spin", true);
    b.process(0.5f);
    EXPECT_NEAR(b.angles.y, 0.5f * kPi, 1e-5f) << "30 rpm is pi a second";
    // Adds 0.75 pi to the 0.5 pi already turned. 1.25 pi is past pi, so 2 pi is taken off and
    // -0.75 pi remains.
    b.process(0.75f);
    EXPECT_NEAR(b.angles.y, -0.75f * kPi, 1e-4f) << "wrapped into -pi..pi";
}

TEST_F(BoxActorTest, MoveConditionsWakeTheBox) {
    SBoxActorProps p = crate();
    p.weightInPounds = 10.0f;
    p.moveItEvent = "push";
    p.moveItCondition = "ready";
    p.setVelocity = {0.0f, 0.0f, 6.0f};
    CBoxActor& b = box(p, {10.0f, 0.0f, 10.0f});
    // The box begins awake and has to settle first; otherwise its movement would not show that the
    // two conditions woke it.
    for (int32_t i = 0; i < 60 && b.simBox.awake != 0; ++i) {
        b.process(kStep);
    }
    ASSERT_EQ(b.simBox.awake, 0) << "a box on the floor settles";
    gEventList->setPersistentEvent("push", true);
    b.process(kStep);
    EXPECT_EQ(b.simBox.awake, 0) << "one condition is not enough";
    gEventList->setPersistentEvent("ready", true);
    b.process(kStep);
    EXPECT_GT(b.position.z, 10.0f) << "woken with setVelocity";
}

TEST_F(BoxActorTest, LoopSoundStartsAtARandomPointAgainAfterItEnds) {
    SBoxActorProps p;
    p.loopWavName = "hum.wav";
    CBoxActor& b = box(p);
    b.process(kStep);
    // The first sound is still playing, so this call must not start a second.
    b.process(kStep);
    ASSERT_EQ(sounds.played.size(), 1u);
    // Empties the log's list of playing sounds, which tells the box that its loop has ended.
    sounds.playing.clear();
    b.process(kStep);
    EXPECT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(b.loopSoundHandle, sounds.lastHandle);
}

// ---- the box step ----

TEST(BoxActorImpacts, VolumeFollowsTheSpeed) {
    // The rows fit speed / 5, capped at 2 and silent below 0.5: a speed of 5 gives 1 and 2.5 gives
    // 0.5, while 2 would give 0.4 and gives 0.
    const struct {
        float speed;
        float volume;
    } rows[] = {{20.0f, 2.0f}, {10.0f, 2.0f}, {5.0f, 1.0f}, {2.5f, 0.5f}, {2.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& row : rows) {
        EXPECT_FLOAT_EQ(CBoxActor::impactVolume(row.speed), row.volume) << row.speed;
    }
}

TEST_F(BoxActorTest, WeightedCrateFallsToRestWithImpactSounds) {
    SBoxActorProps p = crate();
    // Kept from breaking, so that the landings cannot change the shown part and its box during the
    // fall.
    p.canBreak = 0;
    p.weightInPounds = 20.0f;
    p.hitSound = "thud.wav";
    CBoxActor& b = box(p, {10.0f, 28.0f, 10.0f});
    // Tipped, so that one corner lands first and bounces at half its speed.
    b.setPositionAndOrientation(b.position, {0.3f, 0.0f, 0.2f});
    ASSERT_EQ(b.simBox.awake, 1);
    int32_t frames = 0;
    // 600 steps are 20 seconds; the limit turns a crate that does not settle into a failed check
    // instead of an endless loop.
    while (b.simBox.awake != 0 && frames < 600) {
        b.process(kStep);
        ++frames;
    }
    ASSERT_EQ(b.simBox.awake, 0) << "settled after " << frames << " frames";
    // The crate may come to rest on any side, so the height of its origin says little. All eight
    // corners are taken into the world and the lowest one must touch the floor.
    float lowest = 1e9f;
    for (int32_t corner = 0; corner < 8; ++corner) {
        CVector local;
        b.box.getCorner(local, corner);
        CVector world;
        b.localToWorld(world, local);
        lowest = std::fmin(lowest, world.y);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.11f) << "resting on the floor";
    EXPECT_NEAR(b.position.x, 10.0f, 2.5f) << "tumbles near where it fell";
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played[0].sound, "thud.wav @ 2.000000") << "a fall of 27 units lands hard";
    EXPECT_LE(sounds.played.size(), 4u) << "four impact sounds at most while all still play";
    for (const SPlayedSound& s : sounds.played) {
        float volume = -1.0f;
        // The volume travels inside the sound's name, after " @ ". It must be 0 or lie in 0.5 to
        // 2, the values impactVolume can give.
        ASSERT_EQ(std::sscanf(s.sound.c_str(), "thud.wav @ %f", &volume), 1) << s.sound;
        EXPECT_TRUE(volume == 0.0f || (volume >= 0.5f && volume <= 2.0f)) << s.sound;
    }
    int32_t impacts = 0;
    for (const SDebrisCall& d : fire.debrisCalls) {
        EXPECT_EQ(d.type, 11);
        EXPECT_FLOAT_EQ(d.velocity.length(), 0.0f);
        ++impacts;
    }
    // Each impact makes its debris, but a sound needs one of the four handles to be free, so there
    // can be fewer sounds than impacts.
    EXPECT_GE(impacts, static_cast<int32_t>(sounds.played.size()));
    EXPECT_FLOAT_EQ(fire.debrisCalls[0].size, 2.0f);

    // An ended sound frees its handle for the next impact.
    sounds.playing.clear();
    const size_t before = sounds.played.size();
    // appliedVelocity is set before waking, because wakeSimBox starts the box with it: 12 upward,
    // for another fall and landing.
    b.appliedVelocity = {0.0f, 12.0f, 0.0f};
    b.wakeSimBox();
    for (int32_t i = 0; i < 60; ++i) {
        b.process(kStep);
    }
    EXPECT_GT(sounds.played.size(), before);
}

TEST_F(BoxActorTest, HardLandingDamagesTheBoxByItsGround) {
    const struct {
        int32_t ground;
        float factor;
    } rows[] = {{GROUND_GLASS, 1.0f}, {GROUND_WOOD, 0.75f}, {GROUND_METAL, 0.25f}};
    for (const auto& row : rows) {
        SBoxActorProps p = crate();
        p.weightInPounds = 50.0f;
        // Far more than a landing takes away, so the box does not break and the loss can be
        // measured in full.
        p.hitPoints = 1000.0f;
        p.groundType = row.ground;
        // Woken only once broken, so that the hit leaves the bounce as it was.
        p.anchored = 2;
        CBoxActor& b = box(p, {10.0f, 10.0f, 10.0f});
        // Stops at the first step that costs hit points, while the box still has the speed of that
        // bounce. At a speed of 4 and a weight of 50, glass would lose 200, wood 150 and metal 50.
        for (int32_t i = 0; i < 200 && b.hitPoints == 1000.0f; ++i) {
            b.process(kStep);
        }
        const float lost = 1000.0f - b.hitPoints;
        ASSERT_GT(lost, 0.0f) << row.ground;
        // Speed after the bounce x weight x the ground's factor.
        EXPECT_NEAR(lost, b.simBox.velocity.length() * 50.0f * row.factor, 1e-2f) << row.ground;
    }
}

TEST_F(BoxActorTest, LongHitSoundStillGetsItsVolume) {
    SBoxActorProps p = crate();
    p.canBreak = 0;
    p.weightInPounds = 20.0f;
    p.hitSound = std::string(99, 's');
    CBoxActor& b = box(p, {10.0f, 10.0f, 10.0f});
    for (int32_t i = 0; i < 60 && sounds.played.empty(); ++i) {
        b.process(kStep);
    }
    ASSERT_FALSE(sounds.played.empty());
    const std::string& sound = sounds.played[0].sound;
    EXPECT_EQ(sound.substr(0, 102), std::string(99, 's') + " @ ");
    // 99 letters, 3 for " @ " and 8 for a volume such as 2.000000 make 110; a buffer sized for the
    // name alone would cut the volume.
    EXPECT_EQ(sound.size(), 110u) << "the whole name and its volume";
}

// ---- placement, carrying, collision ----

TEST_F(BoxActorTest, PlacementAndDropsResetTheSimBox) {
    SBoxActorProps p = crate();
    p.weightInPounds = 10.0f;
    p.pickupType = 1;
    CBoxActor& b = box(p);
    b.setPositionAndOrientation({20.0f, 6.0f, 12.0f}, {0.0f, 0.5f, 0.0f});
    EXPECT_EQ(b.simBox.awake, 1);
    // The sim box is placed by its centre, the actor by its origin on the floor. The crate's
    // centre is 1 above the origin in its own space, so the two positions differ.
    CVector centre;
    b.localToWorld(centre, CVector{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(vectorNear(b.simBox.position, centre));
    EXPECT_NEAR(b.simBox.size.x, 2.0f, 1e-5f);
    // 10 pounds make a mass of 0.3125.
    EXPECT_FLOAT_EQ(b.simBox.mass, 10.0f / 32.0f);

    // In spite of the variable's name this is a plain TestWalker, so a pickupType of 1 gives it 0,
    // while 3 is answered with 3.
    TestWalker& hero = prey(CVector{5.0f, 0.0f, 5.0f});
    EXPECT_EQ(b.getInteractionType(&hero), 0) << "pickupType 1 answers heroes only";
    b.pickupType = 3;
    EXPECT_EQ(b.getInteractionType(&hero), 3);
    b.onPickedUp(&hero);
    EXPECT_EQ(b.getCarrier(), &hero);
    CCollisionInfo query;
    // Passes through the place where the box was put: at z = 12 the segment is at y = 6.4, inside
    // its height of 6 to 8.
    query.setSegment({20.0f, 6.0f, 0.0f}, {20.0f, 7.0f, 30.0f});
    EXPECT_FALSE(b.hitTest(query)) << "a carried box is not hit";
    const CVector throwVector = {0.0f, 5.0f, 8.0f};
    b.onDropped(&throwVector);
    EXPECT_EQ(b.getCarrier(), nullptr);
    // The throw becomes the velocity unchanged, and the box gets a spin of 3 pi about x with it.
    EXPECT_TRUE(vectorNear(b.simBox.velocity, throwVector));
    EXPECT_TRUE(vectorNear(b.simBox.angularVelocity, CVector{3.0f * kPi, 0.0f, 0.0f}));
}

TEST_F(BoxActorTest, HitTestAnswersWithTheBoxGround) {
    SBoxActorProps p;
    p.modelName = "crate.smf";
    p.groundType = GROUND_METAL;
    CBoxActor& b = box(p);
    CCollisionInfo query;
    query.setSegment({10.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 20.0f});
    ASSERT_TRUE(b.hitTest(query));
    EXPECT_EQ(query.hitGroundType, GROUND_METAL);
    // The crate at z = 10 has half size 1, so a segment coming from z = 0 meets its near face at
    // 9.
    EXPECT_NEAR(query.hitPoint.z, 9.0f, 1e-4f);
    b.collisionFlag = 0;
    // A new query, because the first one already holds its hit.
    CCollisionInfo again;
    again.setSegment({10.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 20.0f});
    EXPECT_FALSE(b.hitTest(again));
}

TEST_F(BoxActorTest, ShoveMovesTheBoxAndKeepsItInsideItsHolder) {
    SBoxActorProps p;
    p.modelName = "crate.smf";
    CBoxActor& b = box(p);
    CBoxActor& pen = box(SBoxActorProps{}, {10.0f, 0.0f, 10.0f});
    pen.setBoundingBox({-2.0f, 0.0f, -2.0f}, {2.0f, 4.0f, 2.0f});
    // The movement starts at z = 7 and meets the face at 9 after 2 of its 2.5, so t = 0.8. The box
    // moves by (1.01 - 0.8) x 2.5 = 0.525, the extra hundredth carrying it just clear of the
    // mover.
    b.shove({10.0f, 1.0f, 7.0f}, {0.0f, 0.0f, 2.5f});
    EXPECT_NEAR(b.position.z, 10.0f + 0.21f * 2.5f, 1e-3f) << "moved by (1.01 - t) of the movement";
    b.shove({10.0f, 1.0f, 20.0f}, {0.0f, 0.0f, 2.5f});
    EXPECT_NEAR(b.position.z, 10.0f + 0.21f * 2.5f, 1e-3f) << "moving away leaves it";
    // The pen covers z 8 to 12 in the world. The next shove meets the face at 9.525 with t = 0.38
    // and would take the box to about 13.04, so its position is held at 12.
    b.constrainExtentsActor = &pen;
    b.shove({10.0f, 1.0f, 8.0f}, {0.0f, 0.0f, 4.0f});
    EXPECT_NEAR(b.position.z, 12.0f, 1e-4f) << "held to the pen's box";
}

// ---- drawing and editing ----

TEST_F(BoxActorTest, TransparentBoxesDrawInTheSecondPass) {
    SBoxActorProps p;
    p.modelName = "crate.smf";
    CBoxActor& b = box(p, {0.0f, 0.0f, 20.0f});
    vyxnull::clearCalls();
    EXPECT_EQ(b.render(), 1);
    EXPECT_FALSE(vyxnull::lists().empty());
    // The flag moves the whole drawing from render() to renderSecondPass(); the pass that is not
    // in charge returns 0 and leaves no list.
    b.renderSecond = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(b.render(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
    EXPECT_EQ(b.renderSecondPass(), 1);
    EXPECT_FALSE(vyxnull::lists().empty());
    b.setPositionAndOrientation({0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(b.renderSecondPass(), 0) << "behind the camera";
}

TEST_F(BoxActorTest, LightConeIsAPyramidAsWideAsItsFieldOfView) {
    SBoxActorProps p;
    p.lightFOVinDegrees = 90.0f;
    CBoxActor& b = box(p, {0.0f, 0.0f, 20.0f});
    vyxnull::clearCalls();
    b.drawLightCone();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& cone = vyxnull::lists()[0];
    // The apex and four corners. Six triangles are four sides and two for the square end.
    EXPECT_EQ(cone.count, 5);
    EXPECT_EQ(cone.triangles, 6);
    const SVertexD3DL apex = cone.vertex<SVertexD3DL>(0);
    EXPECT_FLOAT_EQ(apex.z, 0.0f);
    for (int32_t i = 1; i < 5; ++i) {
        const SVertexD3DL corner = cone.vertex<SVertexD3DL>(i);
        EXPECT_FLOAT_EQ(corner.z, 255.0f) << i;
        EXPECT_NEAR(std::fabs(corner.x), 255.0f, 1e-2f) << "tan(45 degrees) x 255; corner " << i;
    }
}

TEST_F(BoxActorTest, EditingMeasuresTheDebrisColourFromTheShownPartsTexture) {
    hudart::SPicture picture = hudart::flatPicture("crateBroken.tga", 0xFF204060u);
    picture.size = 4;
    // The two colours weigh the same in the result: 20 and 40 average to 30, 40 and A0 to 70, and
    // 60 and E0 to A0, all in hex.
    picture.rects.push_back({0, 0, 1, 3, 0xFF40A0E0u});
    char message[200];
    ASSERT_TRUE(hudart::writePicture(picture, "art", message, sizeof(message))) << message;
    // Set before box(), because setup() does the measuring; TearDown turns it off again. The
    // picture belongs to crate_broken, so the colour is taken from that part even though the box
    // has all its hit points.
    gMission.editMode = 1;
    SBoxActorProps p = crate();
    const CBoxActor& b = box(p);
    EXPECT_EQ(b.debrisColor, 0xFF3070A0u);
    EXPECT_EQ(b.debrisColorRed, 0x30);
    EXPECT_EQ(b.debrisColorGreen, 0x70);
    EXPECT_EQ(b.debrisColorBlue, 0xA0);
}

TEST_F(BoxActorTest, EditingStopsOnATextureItCannotLoad) {
    folder.write("models/bare.smb", modelwriter::smbBinary(namedParts({"x_broken"})));
    gMission.editMode = 1;
    SBoxActorProps p;
    p.modelName = "bare.smf";
    CBoxActor& b = load(p);
    // Loading succeeds outside the death test, so the exit is shown to come from setup(), where
    // the texture is measured.
    EXPECT_EXIT(b.setup(), ::testing::ExitedWithCode(1), ::testing::HasSubstr("Can't load white: "));
}

// ---- in the game loop ----

// A weighted crate dropped above the floor and a light bulb switched by an event, loaded by the
// mission loader and stepped by the game loop for four seconds.
class BoxActorLoopTest : public loopfixture::LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"white", "streetlite.tif", "slit.tif", "crateIntact.tga", "crateBroken.tga"}) {
            addColourTexture(texture, 0xFFFFFFFF);
        }
        folder.write("models/crate.smb", modelwriter::smbBinary(crateModel()));
        folder.write("models/question.smb", modelwriter::smbBinary(namedParts({"lamp"})));
        freeEventMission();
        missionwriter::SMission mission = heroineMission("crates", 32.0f, 0.0f, 32.0f);
        SBoxActorProps crate;
        crate.modelName = "crate.smf";
        crate.weightInPounds = 20.0f;
        crate.anchored = 0;
        crate.hitSound = "thud.wav";
        missionwriter::CBlock crateLines = propBaseLines(36.0f, 12.0f, 36.0f);
        missionwriter::boxActorProps(crateLines, CBoxActor::kVersion, crate);
        missionwriter::addActor(mission, "CBoxActor", "crate", crateLines);
        SBoxActorProps bulb;
        bulb.litebulbFlag = 1;
        bulb.liteOnEvent = "lampOn";
        bulb.liteOnWavName = "on.wav";
        missionwriter::CBlock bulbLines = propBaseLines(30.0f, 4.0f, 36.0f);
        missionwriter::boxActorProps(bulbLines, CBoxActor::kVersion, bulb);
        missionwriter::addActor(mission, "CBoxActor", "bulb", bulbLines);
        loadMission(missionwriter::missionText(mission));
        // The test sets up the loaded actors itself, all but the first hero, before the game loop
        // starts.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
};

TEST_F(BoxActorLoopTest, CrateFallsToRestWithImpactSoundsAndTheBulbSwitchesOn) {
    // Lives through the whole loop, so it holds the sounds of both actors; they are told apart by
    // owner below.
    EffectSoundLog sounds;
    CBoxActor* const crate = castActor<CBoxActor>(gMission.findActor("crate"));
    CBoxActor* const bulb = castActor<CBoxActor>(gMission.findActor("bulb"));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(bulb, nullptr);
    ASSERT_EQ(crate->simBox.awake, 1);
    int32_t bulbBefore = -1;
    // The script's end is what lets gameLoop() return, so the four seconds also limit how long the
    // crate may take to settle.
    loadScript("wait(4)\nend\n");
    // Called from inside the loop with the name of a stage and the frame. It refers to locals of
    // this test, which outlive the gameLoop() call. At frame 5 it notes the bulb's state before
    // raising the event, so the change can only follow from it.
    loopfixture::gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate" && frame == 5) {
            bulbBefore = bulb->lightState;
            gEventList->setPersistentEvent("lampOn", true);
        }
    };
    gGame->gameLoop();

    EXPECT_EQ(bulbBefore, 0);
    EXPECT_EQ(bulb->lightState, 1) << "the bulb was processed and took its event";
    EXPECT_EQ(crate->simBox.awake, 0) << "the crate came to rest";
    // The crate was dropped level, so its origin plus the bottom of its box is enough here; no
    // corners need to be searched.
    EXPECT_NEAR(crate->position.y + crate->box.min.y, 0.0f, 0.11f) << "on the floor";
    std::vector<std::string> thuds;
    int32_t switches = 0;
    for (const SPlayedSound& s : sounds.played) {
        if (s.owner == crate) {
            thuds.push_back(s.sound);
        }
        if (s.owner == bulb && s.sound == "on.wav") {
            ++switches;
        }
    }
    ASSERT_FALSE(thuds.empty());
    EXPECT_LE(thuds.size(), 4u);
    for (const std::string& thud : thuds) {
        float volume = -1.0f;
        EXPECT_EQ(std::sscanf(thud.c_str(), "thud.wav @ %f", &volume), 1) << thud;
    }
    // lampOn stays true for the rest of the loop, yet the bulb may sound its switch only once.
    EXPECT_EQ(switches, 1);
}

}  // namespace

