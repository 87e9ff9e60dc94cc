// Levers: their end commands, linked levers, momentary moves, sounds and blocks by version.
#include "EventMission.h"
#include "core/actors/event.h"
#include "core/game/sound.h"
#include "core/props/lever.h"
#include "core/world/collision.h"
#include "engine/C3DModel.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/sensorwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives levers through direct setParam calls, through process frame by frame, and through
// generated property blocks. LeverSounds registers itself as the sound listener and keeps each
// play as text, owner name first. LeverTest loads the event mission and gives both levers commands
// that bump counters, so a test moves a lever and then reads its param, the counters and the
// plays. LeverPropTest works from written models and blocks and checks what loading, setup, render
// and hitTest make of them. The counters live in the global gEventList, so tests that count twice
// replace it in between.
class LeverSounds : public CSoundCallListener {
public:
    LeverSounds() { setSoundCallListener(this); }
    // Clears the listener instead of restoring an earlier one, so the lifetimes of two of these
    // must not overlap.
    ~LeverSounds() override { setSoundCallListener(nullptr); }
    int32_t play(const void* const owner, const char* const sound, const CVector&, const CVector*, float) override {
        // The owner arrives as a void pointer and is cast straight to CBraskActor, so only actors
        // may play sounds while this listens. An entry reads "lever lever-metal.wav".
        plays.push_back(static_cast<const CBraskActor*>(owner)->name + std::string(" ") + sound);
        // The handle is the number of plays so far, so the first play gets 1 and 0 is not handed
        // out.
        return static_cast<int32_t>(plays.size());
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> plays;
};

// The two levers of the event mission, "lever" and "follower", with counting commands.
class LeverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The texture cache and scratch memory exist before the mission loads, and TearDown frees
        // the three in the reverse order.
        initTextureCache(16);
        initScratchMemory();
        *gEventList = CEventList();
        loadEventMission();
        lever = eventActor<CLever>("lever");
        follower = eventActor<CLever>("follower");
        ASSERT_NE(lever, nullptr);
        ASSERT_NE(follower, nullptr);
        // The commands carry the lever's own name, so "lever" counts in leverOn and leverOff, and
        // "follower" in followerOn and followerOff.
        for (CLever* l : {lever, follower}) {
            const std::string name = l->name;
            std::snprintf(l->onEvent, sizeof l->onEvent, "incCounter(%sOn)", name.c_str());
            std::snprintf(l->offEvent, sizeof l->offEvent, "incCounter(%sOff)", name.c_str());
        }
    }
    void TearDown() override {
        // Edit mode is global and one test leaves it at 1; without this reset later tests would
        // run as if in the editor.
        gMission.editMode = 0;
        freeEventMission();
        freeScratchMemory();
        killTextureCache();
    }
    static int32_t counter(const std::string& name) { return gEventList->getCounter(name.c_str()); }

    // As a member this registers before SetUp and unregisters after TearDown, so it also hears
    // loading and freeing.
    LeverSounds sounds;
    CLever* lever = nullptr;
    CLever* follower = nullptr;
};

// Commands belong to arriving at an end, the sound to leaving one. From 0 to 0.5 there is a sound
// but no command, from 0.5 to 0 a command but no sound, and from 0 to 1 both. From 1 to 1 nothing
// changes, so neither happens.
TEST_F(LeverTest, SetParamRunsTheEndCommandsAndPlaysOnLeavingAnEnd) {
    const struct {
        float from;
        float to;
        // Quiet drops the sound only: the second row still counts one leverOn.
        bool quiet;
        int32_t on;
        int32_t off;
        bool sound;
    } rows[] = {
        {0.0f, 1.0f, false, 1, 0, true},  {0.0f, 1.0f, true, 1, 0, false}, {1.0f, 0.0f, false, 0, 1, true},
        {0.0f, 0.5f, false, 0, 0, true},  {0.5f, 0.7f, false, 0, 0, false}, {1.0f, 0.5f, false, 0, 0, true},
        {0.5f, 0.0f, false, 0, 1, false}, {0.5f, 3.0f, false, 1, 0, false}, {0.5f, -2.0f, false, 0, 1, false},
        {1.0f, 1.0f, false, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to) + (row.quiet ? " quiet" : ""));
        *gEventList = CEventList();
        // Written directly, so placing the lever runs no command and plays nothing before the call
        // under test.
        lever->param = row.from;
        follower->param = row.from;
        sounds.plays.clear();
        lever->setParam(row.to, row.quiet);
        EXPECT_EQ(counter("leverOn"), row.on);
        EXPECT_EQ(counter("leverOff"), row.off);
        EXPECT_EQ(std::count(sounds.plays.begin(), sounds.plays.end(), "lever lever-metal.wav"), row.sound ? 1 : 0);
        // The targets 3.0 and -2.0 must be held to 1 and 0, and they count as arriving there.
        EXPECT_GE(lever->param, 0.0f);
        EXPECT_LE(lever->param, 1.0f);
    }
}

TEST_F(LeverTest, TheEditorChangesLeversSilently) {
    // In edit mode the value still changes, but the end command is skipped even though quiet is
    // false.
    gMission.editMode = 1;
    lever->setParam(1.0f, false);
    EXPECT_EQ(lever->param, 1.0f);
    EXPECT_EQ(counter("leverOn"), 0);
}

TEST_F(LeverTest, LinkedLeversFollowBothWaysAndStop) {
    // The two links form a ring, so a change handed from lever to follower comes back to lever. It
    // has to end there, with each On counter at exactly 1.
    lever->linkedLever = follower;
    follower->linkedLever = lever;
    lever->setParam(1.0f, false);
    EXPECT_EQ(follower->param, 1.0f);
    EXPECT_EQ(counter("leverOn"), 1);
    EXPECT_EQ(counter("followerOn"), 1);
    // Driven from the other lever and quietly: the link still carries the value, and the off
    // command still runs.
    follower->setParam(0.0f, true);
    EXPECT_EQ(lever->param, 0.0f);
    EXPECT_EQ(counter("leverOff"), 1);
    // The same value again reaches nobody.
    *gEventList = CEventList();
    // Puts the follower out of step by hand. The lever already stands at 0, so setting 0 again
    // must not push that value through the link, and the follower keeps its 1.
    follower->param = 1.0f;
    lever->setParam(0.0f, false);
    EXPECT_EQ(follower->param, 1.0f);
    EXPECT_EQ(counter("leverOff"), 0);
}

TEST_F(LeverTest, ALeverWhoseCommandsSetItselfEnds) {
    // Each end's command sends the lever to its other end before counting, which would go round
    // for ever if nothing stopped it. The test asks only for a bound of two runs each and a final
    // rest at one of the ends.
    std::snprintf(lever->onEvent, sizeof lever->onEvent, "%s", "setLeverState(lever, false); incCounter(leverOn)");
    std::snprintf(lever->offEvent, sizeof lever->offEvent, "%s", "setLeverState(lever, true); incCounter(leverOff)");
    lever->setParam(1.0f, true);
    EXPECT_LE(counter("leverOn"), 2);
    EXPECT_LE(counter("leverOff"), 2);
    EXPECT_TRUE(lever->param == 0.0f || lever->param == 1.0f);
}

TEST_F(LeverTest, MomentaryMoveSoundsOnItsFirstStepAndRunsOnEventOnArrival) {
    // Only the follower holds a link, and it points at the moving lever. The follower must still
    // be moved when the lever arrives.
    follower->linkedLever = lever;
    lever->moving = 1;
    lever->moveToPct = 1.0f;
    std::vector<float> params;
    // Each frame of 1/30 second adds 0.2, so the params run 0.2, 0.4, 0.6, 0.8, 1.0. The three
    // frames after arrival show that the command and the sound do not repeat.
    for (int32_t frame = 0; frame < 8; ++frame) {
        lever->process(1.0f / 30.0f);
        params.push_back(lever->param);
    }
    EXPECT_NEAR(params[0], 0.2f, 1e-5f);
    EXPECT_NEAR(params[3], 0.8f, 1e-5f);
    EXPECT_EQ(params[4], 1.0f) << "a full throw takes a sixth of a second";
    EXPECT_EQ(lever->moving, 0);
    EXPECT_EQ(counter("leverOn"), 1);
    EXPECT_EQ(std::count(sounds.plays.begin(), sounds.plays.end(), "lever lever-metal.wav"), 1);
    EXPECT_EQ(follower->param, 1.0f) << "the lever linked to it follows";
    EXPECT_EQ(counter("followerOn"), 1);

    lever->moveToPct = 0.0f;
    lever->moving = 1;
    for (int32_t frame = 0; frame < 8; ++frame) {
        lever->process(1.0f / 30.0f);
    }
    EXPECT_EQ(lever->param, 0.0f);
    EXPECT_EQ(counter("leverOff"), 1);
}

TEST_F(LeverTest, NonMomentaryLeverRunsItsEndCommandEveryFrame) {
    // With the flag cleared, process runs a command from the position alone, without any move. The
    // rows show a band at each end: 0.95 still counts as on and 0.05 as off, while 0.5 runs
    // nothing. Three frames give a count of 3.
    lever->momentaryFlag = 0;
    const struct {
        float param;
        int32_t on;
        int32_t off;
    } rows[] = {{1.0f, 3, 0}, {0.95f, 3, 0}, {0.5f, 0, 0}, {0.05f, 0, 3}, {0.0f, 0, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.param);
        *gEventList = CEventList();
        lever->param = row.param;
        for (int32_t frame = 0; frame < 3; ++frame) {
            lever->process(1.0f / 30.0f);
        }
        EXPECT_EQ(counter("leverOn"), row.on);
        EXPECT_EQ(counter("leverOff"), row.off);
    }
}

class LeverPropTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        // The blocks name "lever.smf", while the file written for it is the binary "lever.smb".
        folder.write("models/lever.smb", modelwriter::smbBinary(leverModel()));
        folder.write("models/empty.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
    }
    // Five keyframes of a unit box.
    static modelwriter::SModelDesc leverModel() {
        modelwriter::SModelDesc model;
        model.parts.push_back({"handle", 1, modelwriter::boxMesh(1.0f, "white", 5, 0.1f)});
        return model;
    }
    // The version goes both to the writer, which picks the lines, and to the loader, which reads
    // them, so the two cannot disagree.
    CLever& lever(const missionwriter::SLeverProps& props, const int32_t version = CLever::kVersion) {
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 10.0f);
        missionwriter::leverProps(lines, version, props);
        return loadProp<CLever>("CLever", lines, version);
    }
};

// The props differ from the class defaults, so each row shows which keys its version carries. A
// version 1 block lacks momentaryFlag and moving, and the lever keeps 1 and 0 although the props
// say 0 and 1.
TEST_F(LeverPropTest, BlocksByVersion) {
    missionwriter::SLeverProps props;
    props.modelName = "lever.smf";
    props.param = 1.0f;
    props.onEvent = "gateUp";
    props.offEvent = "gateDown";
    props.sound = "lever-wood.wav @ 3";
    props.momentaryFlag = 0;
    props.endVertexIndex = 7;
    props.moving = 1;
    props.moveToPct = 0.5f;
    props.rules = {{"isDead(gate)", "raise(done)"}};
    props.allowedSides = 1;
    props.enableCollision = 0;
    props.renderInShadowFlag = 1;
    const struct {
        int32_t version;
        int32_t momentaryFlag;
        int32_t moving;
        int32_t enableCollision;
        int32_t renderInShadowFlag;
    } rows[] = {{1, 1, 0, 1, 0}, {5, 0, 1, 1, 0}, {9, 0, 1, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        CLever& l = lever(props, row.version);
        EXPECT_STREQ(l.model.modelName, "lever.smf");
        EXPECT_STREQ(l.sound, "lever-wood.wav @ 3");
        EXPECT_EQ(l.momentaryFlag, row.momentaryFlag);
        EXPECT_EQ(l.moving, row.moving);
        EXPECT_EQ(l.enableCollision, row.enableCollision);
        EXPECT_EQ(l.renderInShadowFlag, row.renderInShadowFlag);
        // Rules come with version 6, so the rows for 1 and 5 load none and the row for 9 loads
        // one.
        EXPECT_EQ(l.rules.count, row.version >= 6 ? 1 : 0);
    }
    // These base lines must match the ones lever() writes, because the saved block is compared as
    // whole text.
    missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 10.0f);
    missionwriter::leverProps(lines, CLever::kVersion, props);
    EXPECT_EQ(savedBlock(lever(props)), missionwriter::actorBlock("CLever", "Prop", lines));
}

TEST_F(LeverPropTest, OutOfRangeValuesAreHeld) {
    missionwriter::SLeverProps props;
    // Loading clamps as setParam does: 4.0 becomes 1.0, and a target of -1.0 becomes 0.0.
    props.param = 4.0f;
    props.moveToPct = -1.0f;
    CLever& l = lever(props);
    EXPECT_EQ(l.param, 1.0f);
    EXPECT_EQ(l.moveToPct, 0.0f);
}

TEST_F(LeverPropTest, SetupTakesTheModelBoxAndRendersAtAnyParam) {
    missionwriter::SLeverProps props;
    props.modelName = "lever.smf";
    CLever& l = lever(props);
    l.setup();
    const CVector modelMin = {l.model.boundsMin[0], l.model.boundsMin[1], l.model.boundsMin[2]};
    const CVector modelMax = {l.model.boundsMax[0], l.model.boundsMax[1], l.model.boundsMax[2]};
    EXPECT_TRUE(vectorNear(l.box.min, modelMin));
    EXPECT_TRUE(vectorNear(l.box.max, modelMax));
    EXPECT_LE(modelMin.x, -1.0f);
    EXPECT_EQ(l.model.getModelPtr()->parts[0]->frameCount, 5);
    for (const float param : {0.0f, 0.5f, 1.0f}) {
        l.param = param;
        EXPECT_EQ(l.render(), 1);
    }
    gSet->renderingToTexture = 1;
    EXPECT_EQ(l.render(), 0) << "not drawn into a texture unless asked";
    l.renderInShadowFlag = 1;
    EXPECT_EQ(l.render(), 1);
    // The flag sits on the global set, so it is put back before the next render and the next test.
    gSet->renderingToTexture = 0;

    // A model without parts must give a zero box. Its render only has to return, so the result is
    // not checked.
    props.modelName = "empty.smf";
    CLever& bare = lever(props);
    bare.setup();
    EXPECT_TRUE(vectorNear(bare.box.min, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(bare.box.max, CVector{0.0f, 0.0f, 0.0f}));
    bare.render();
}

TEST_F(LeverPropTest, CollisionFollowsEnableCollision) {
    missionwriter::SLeverProps props;
    props.modelName = "lever.smf";
    for (const int32_t enabled : {1, 0}) {
        props.enableCollision = enabled;
        CLever& l = lever(props);
        l.setup();
        CCollisionInfo query;
        // The segment runs along z from 5 to 15, straight through the lever at z 10, so a miss can
        // only come from enableCollision.
        query.setSegment(CVector{0.0f, 0.0f, 5.0f}, CVector{0.0f, 0.0f, 15.0f});
        EXPECT_EQ(l.hitTest(query), enabled != 0);
    }
}

}  // namespace
