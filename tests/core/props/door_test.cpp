// Doors: fields by version, placement by type, opening and closing, events, sounds and commands.
#include "EventMission.h"
#include "core/actors/event.h"
#include "core/characters/hero.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/door.h"
#include "core/world/setcolid.h"
#include "engine/CPod.h"
#include "engine/podwriter.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "support/CInStreamFile.h"
#include "support/dosio.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/doorwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One frame at thirty per second, the step handed to process throughout these tests.
constexpr float kStep = 1.0f / 30.0f;
constexpr float kQuarterTurn = 1.5707963f;
// Where the test doors stand: their leaf runs from x 10 to 14 across z = 40.
const CVector kDoorAt = {10.0f, 0.0f, 40.0f};

// Records the names of the sounds played. It is the global listener from construction to
// destruction, so a test declares it as a local before the door moves it wants to hear.
class DoorSounds : public CSoundCallListener {
public:
    DoorSounds() { setSoundCallListener(this); }
    ~DoorSounds() override { setSoundCallListener(nullptr); }
    int32_t play(const void*, const char* const sound, const CVector&, const CVector*, float) override {
        plays.emplace_back(sound);
        // The count after the insertion serves as the handle, so handles start at 1 and 0 is not
        // handed out.
        return static_cast<int32_t>(plays.size());
    }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return true; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> plays;
};

// A walker whose death state the test sets; with a hero's class record it can be the heroine.
class DoorWalker : public TestWalker {
public:
    // With 0 or 1 the walker still holds a door open; with 2 it counts as dead.
    int32_t death = 0;
    bool hero = false;
    int32_t deathState() override { return death; }
    // Swapping the class record is what lets this plain walker pass for the heroine without
    // building a real one.
    const SActorType* getActorType() const override { return hero ? &CHero::actorType : &TestWalker::actorType; }
};

// A leaf 4 wide, 8 high and half a unit thick, hinged at its origin.
modelwriter::SModelDesc leafModel() {
    // The box runs from -1 to 1 on each axis. Shifting by 1 before scaling puts the hinge edge at
    // 0: x becomes 0 to 4 and y 0 to 8, while z stays centred at -0.25 to 0.25. The box and handle
    // numbers in the tests below depend on these sizes.
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(1.0f, "white");
    for (std::vector<modelwriter::SVertexDesc>& frame : mesh.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            v.x = (v.x + 1.0f) * 2.0f;
            v.y = (v.y + 1.0f) * 4.0f;
            v.z *= 0.25f;
        }
    }
    modelwriter::SModelDesc model;
    model.parts.push_back({"leaf", 1, mesh});
    return model;
}

// The door model comes from an archive, as the game's do.
class DoorTest : public PropFixture {
protected:
    // The archive has to be written before it can be mounted, and it is mounted before gPods
    // points at it. The file hook is then added so that model lookups reach the archive. The event
    // list and the message are reset because they are global and would carry counters, flags and
    // text from one test to the next.
    void SetUp() override {
        PropFixture::SetUp();
        folder.write("doors.pod", buildPodArchive({}, {{"models\\door.smb", modelwriter::smbBinary(leafModel())}}));
        char error[256] = {};
        ASSERT_EQ(pods.mount("doors.pod", error, sizeof(error)), 1) << error;
        previousPods = gPods;
        gPods = &pods;
        addGetFileInfoHook(podGetFileInfoHook);
        *gEventList = CEventList();
        gGame->messageText[0] = '\0';
        gGame->messageTime = 0.0f;
    }
    // Undoes the set-up before the base fixture goes: the hook is removed while gPods still points
    // at this fixture's archive, and the hero slot is emptied because a test may have left one of
    // its walkers in it.
    void TearDown() override {
        removeGetFileInfoHook(podGetFileInfoHook);
        gPods = previousPods;
        clearFileHandleCache();
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        gGame->messageText[0] = '\0';
        gGame->messageTime = 0.0f;
        PropFixture::TearDown();
    }

    // Both events are set to "none" so that setup does not replace them with names derived from
    // the door's own, which it does for the default event names.
    static missionwriter::SDoorProps doorAt(const int32_t type) {
        missionwriter::SDoorProps props;
        props.modelName = "door.smf";
        props.doorType = type;
        props.origPos[0] = kDoorAt.x;
        props.origPos[1] = kDoorAt.y;
        props.origPos[2] = kDoorAt.z;
        props.openEvent = "none";
        props.closeEvent = "none";
        return props;
    }
    // Writes the block as the given version would hold it, so the same props can be loaded through
    // each older layout.
    static missionwriter::CBlock doorLines(const missionwriter::SDoorProps& props, const int32_t version) {
        missionwriter::CBlock lines = propBaseLines(kDoorAt.x, kDoorAt.y, kDoorAt.z);
        missionwriter::doorProps(lines, version, props);
        return lines;
    }
    CDoor& door(const missionwriter::SDoorProps& props, const int32_t version = CDoor::kVersion) {
        return loadProp<CDoor>("CDoor", doorLines(props, version), version);
    }
    // A door loaded, set up, placed and linked into the level, as a mission's start leaves it.
    CDoor& liveDoor(const missionwriter::SDoorProps& props) {
        CDoor& d = door(props);
        // The box taken from the model and the pose must both be settled before the door is linked
        // into the level.
        d.setup();
        d.reposition();
        d.linkIntoWorld();
        return d;
    }
    DoorWalker& walker(const CVector& at) { return prey<DoorWalker>(at); }
    // A movement query through the door from the walker's side, asked while the walker is processed.
    static bool walkInto(CDoor& d, CCharacter& who, const float dz) {
        CCollisionInfo query;
        query.purpose = kPurposeMovement;
        const CVector start = {12.0f, 2.0f, dz > 0.0f ? 35.0f : 45.0f};
        query.setSegment(start, start + CVector{0.0f, 0.0f, dz});
        gProcessingActor = &who;
        const bool hit = d.hitTest(query);
        gProcessingActor = nullptr;
        return hit;
    }
    // A door loaded from a saved block at the current version.
    CDoor& reload(const std::string& text) {
        // Forgets the versions noted by earlier loads, so that a saved block is not read with the
        // layout of the old version the test loaded just before.
        resetLoadedVersions();
        auto prop = std::make_unique<CDoor>();
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(prop.get(), in);
        return place(std::move(prop));
    }

    CPod pods;
    CPod* previousPods = nullptr;
};

// Gives the fields values that differ from the door's defaults, then loads the block at each
// version. A field must hold the written value from the version that introduced it and the default
// before that, so one read too early or too late shows up as a mismatch.
TEST_F(DoorTest, FieldsFollowTheirVersions) {
    missionwriter::SDoorProps props = doorAt(2);
    props.groundType = 7;
    props.eventToTriggerWhenOpen = "incCounter(wide)";
    props.eventToTriggerWhenClosed = "incCounter(shut)";
    props.oneShot = 1;
    props.openRules = {{"key", "incCounter(ruled)"}};
    props.plotAsBoxInShadow = 1;
    props.allowedSides = 2;
    props.allowBulletHoles = 0;
    props.plotInShadowFlag = 0;
    props.autoClose = 9.0f;
    props.autoCloseTimer = 2.0f;
    props.autoOpen = 0;
    props.unlockAfterOpening = 0;
    props.sphincterPartCount = 5;
    props.sphincterRadius = 3.0f;
    props.sphincterOpenBank = 30.0f;
    // Dropped values that must be skipped whatever they hold.
    props.blockVirtualDirectorFlag = 1;
    props.lockedSound = "locked.wav";
    props.shakeMeEvent = "shake";
    props.shakeMeStrength = 2.5f;
    props.handleVertexIndex = 12;
    // Supplies the default ground type for version 1, which has no such field.
    const CDoor defaults;
    for (int32_t version = 1; version <= CDoor::kVersion; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        CDoor& d = door(props, version);
        EXPECT_EQ(d.doorType, 2);
        EXPECT_EQ(d.groundType, version >= 2 ? 7 : defaults.groundType);
        EXPECT_STREQ(d.eventToTriggerWhenOpen, version >= 3 ? "incCounter(wide)" : "");
        EXPECT_EQ(d.oneShot, version >= 4 ? 1 : 0);
        EXPECT_EQ(d.openRules.count, version >= 5 ? 1 : 0);
        if (version >= 5) {
            // Versions 5 and 6 carry an action without a condition, which loads as a rule with the
            // condition "true". The written condition "key" appears from version 7.
            EXPECT_STREQ(d.openRules.rules[0].condition, version >= 7 ? "key" : "true");
            EXPECT_STREQ(d.openRules.rules[0].action, "incCounter(ruled)");
        }
        EXPECT_EQ(d.plotAsBoxInShadow, version >= 8 ? 1 : 0);
        EXPECT_EQ(d.allowedSides, version >= 9 ? 2 : 3);
        EXPECT_EQ(d.allowBulletHoles, version >= 10 ? 0 : 1);
        EXPECT_EQ(d.plotInShadowFlag, version >= 14 ? 0 : 1);
        EXPECT_EQ(d.autoClose, version >= 15 ? 9.0f : 3.0f);
        // A timer of -1 means that no wait is running, so files older than version 15 load with
        // the timer stopped.
        EXPECT_EQ(d.autoCloseTimer, version >= 15 ? 2.0f : -1.0f);
        EXPECT_EQ(d.autoOpen, version >= 17 ? 0 : 1);
        EXPECT_EQ(d.unlockAfterOpening, version >= 19 ? 0 : 1);
        // The three iris fields arrive in two steps, the count and the radius at version 20 and
        // the bank at 21. Version 20 therefore has to mix written and default values.
        EXPECT_EQ(d.sphincterPartCount, version >= 20 ? 5 : 8);
        EXPECT_EQ(d.sphincterRadius, version >= 20 ? 3.0f : 6.5f);
        EXPECT_EQ(d.sphincterOpenBank, version >= 21 ? 30.0f : 45.0f);
        // Saved at the current version; loading that back and saving again gives the same text.
        const std::string saved = savedBlock(d);
        // Comparing the second save with the first shows that nothing is lost or altered in a
        // round trip, whichever version the door came from.
        EXPECT_EQ(savedBlock(reload(saved)), saved);
    }
    // The current version's block comes back as written, the dropped values gone.
    missionwriter::SDoorProps plain = props;
    EXPECT_EQ(savedBlock(door(plain)), missionwriter::actorBlock("CDoor", "Prop", doorLines(plain, CDoor::kVersion)));
}

TEST_F(DoorTest, AnEmptyScriptEventOfOldFilesGivesNoRule) {
    // These are the two versions that store a lone action. Since doorAt sets no rules there is
    // nothing to run, and the loader must not turn that into a rule that would swallow each
    // opening.
    for (const int32_t version : {5, 6}) {
        CDoor& d = door(doorAt(0), version);
        EXPECT_EQ(d.openRules.count, 0);
    }
}

// Setup replaces the two default event names with the door's name plus "Open" or "Close", leaves
// other names alone, and works out the box: from the model for a swinging door, from the radius
// for an iris.
TEST_F(DoorTest, DefaultsAndSetupNameTheEventsAndTakeTheBox) {
    const CDoor fresh;
    EXPECT_STREQ(fresh.model.modelName, "nocdoor1.smf");
    EXPECT_STREQ(fresh.openEvent, "defaultDoorOpen");
    EXPECT_STREQ(fresh.closeEvent, "defaultDoorClose");
    EXPECT_EQ(fresh.maxParam, 1.0f);
    EXPECT_EQ(fresh.openSpeed, 0.25f);
    EXPECT_EQ(fresh.closeSpeed, 0.5f);
    EXPECT_EQ(fresh.autoCloseTimer, -1.0f);

    missionwriter::SDoorProps props = doorAt(0);
    props.openEvent = "defaultDoorOpen";
    props.closeEvent = "defaultDoorClose";
    CDoor& d = door(props);
    // The name is changed between loading and setup because setup reads it to build the event
    // names. The percent sequences would be mangled, or worse, if the name were used as a format
    // string.
    std::snprintf(d.name, sizeof(d.name), "%s", "vault%s%n");
    d.setup();
    EXPECT_STREQ(d.openEvent, "vault%s%nOpen") << "the name is text, never a format";
    EXPECT_STREQ(d.closeEvent, "vault%s%nClose");
    EXPECT_TRUE(vectorNear(d.box.min, CVector{0.0f, 0.0f, -0.25f}));
    EXPECT_TRUE(vectorNear(d.box.max, CVector{4.0f, 8.0f, 0.25f}));

    props.openEvent = "shaft%sOpen";
    props.sphincterRadius = 3.0f;
    props.doorType = 4;
    CDoor& iris = door(props);
    iris.setup();
    EXPECT_STREQ(iris.openEvent, "shaft%sOpen") << "a named event stays";
    // Only x and y come from the radius of 3; the depth of 0.25 is still the leaf's own.
    EXPECT_TRUE(vectorNear(iris.box.min, CVector{-3.0f, -3.0f, -0.25f}));
    EXPECT_TRUE(vectorNear(iris.box.max, CVector{3.0f, 3.0f, 0.25f}));
}

// Each row sets a param by hand and checks the pose that reposition derives from it. The handle
// sits 3.7 along the leaf and 3.5 up for type 0. Types 1 and 2 keep the 3.5 but follow the door's
// origin, type 3 uses the middle of the leaf, and types 4 and 5 use the door's origin itself.
TEST_F(DoorTest, RepositionPlacesEachTypeAndItsHandle) {
    const float diagonal = std::sqrt(0.5f);
    // Types 0 and 3 turn by param quarter turns. At 0.5 a swinging leaf stands at 45 degrees, so
    // its handle is 3.7 * 0.7071 = 2.616 along x and as far toward lower z: (12.616, 3.5, 37.384).
    const struct {
        int32_t type;
        // A swing of 0 carries the free edge toward lower z and 1 toward higher z, as the third
        // row shows with its handle at z 43.7.
        int32_t swing;
        // For the sliding type 2, side 1 moves along the leaf's direction and side 0 against it: a
        // param of 4 gives x 14 or x 6 without a heading. With a quarter turn of heading the same
        // slide runs along z, from 40 to 36.
        int32_t side;
        float heading;
        // For types 4 and 5 the bank is param / maxParam times 45 degrees, so 45 of 90 gives
        // 0.3926991. Two negative values give the same positive bank as two positive ones, and a
        // maxParam of 0 gives no bank instead of a division by zero.
        float maxParam;
        float param;
        CVector position;
        CVector angles;
        CVector handle;
    } rows[] = {
        {0, 0, 1, 0.0f, 1.0f, 0.0f, kDoorAt, {0.0f, 0.0f, 0.0f}, {13.7f, 3.5f, 40.0f}},
        {0, 0, 1, 0.0f, 1.0f, 0.5f, kDoorAt, {0.0f, kQuarterTurn / 2, 0.0f},
         {10.0f + 3.7f * diagonal, 3.5f, 40.0f - 3.7f * diagonal}},
        {0, 1, 1, 0.0f, 1.0f, 1.0f, kDoorAt, {0.0f, -kQuarterTurn, 0.0f}, {10.0f, 3.5f, 43.7f}},
        {1, 0, 1, 0.0f, 6.0f, 3.0f, {10.0f, 3.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 6.5f, 40.0f}},
        {1, 0, 1, 0.0f, 6.0f, 6.0f, {10.0f, 6.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, {10.0f, 9.5f, 40.0f}},
        {2, 0, 1, 0.0f, 4.0f, 2.0f, {12.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, {12.0f, 3.5f, 40.0f}},
        {2, 0, 1, kQuarterTurn, 4.0f, 4.0f, {10.0f, 0.0f, 36.0f}, {0.0f, kQuarterTurn, 0.0f}, {10.0f, 3.5f, 36.0f}},
        {2, 0, 0, 0.0f, 4.0f, 4.0f, {6.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, {6.0f, 3.5f, 40.0f}},
        {3, 0, 1, 0.0f, 1.0f, 0.0f, kDoorAt, {0.0f, 0.0f, 0.0f}, {12.0f, 4.0f, 40.0f}},
        {3, 0, 1, 0.0f, 1.0f, 1.0f, kDoorAt, {kQuarterTurn, 0.0f, 0.0f}, {12.0f, 0.0f, 44.0f}},
        {4, 0, 1, 0.0f, 90.0f, 45.0f, kDoorAt, {0.0f, 0.0f, 0.3926991f}, {10.0f, 0.0f, 40.0f}},
        {5, 0, 1, 0.0f, 90.0f, 90.0f, kDoorAt, {0.0f, 0.0f, 0.7853982f}, {10.0f, 0.0f, 40.0f}},
        {5, 0, 1, 0.0f, -90.0f, -90.0f, kDoorAt, {0.0f, 0.0f, 0.7853982f}, {10.0f, 0.0f, 40.0f}},
        {4, 0, 1, 0.0f, 0.0f, 45.0f, kDoorAt, {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 40.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " param " + std::to_string(row.param));
        missionwriter::SDoorProps props = doorAt(row.type);
        props.doorSwing = row.swing;
        props.doorSide = row.side;
        props.origOrient[1] = row.heading;
        props.maxParam = row.maxParam;
        props.sphincterRadius = 4.0f;
        CDoor& d = door(props);
        d.setup();
        // Set after setup and before reposition, which reads it. No process call is involved, so
        // the pose is tested apart from the timing.
        d.param = row.param;
        d.reposition();
        EXPECT_TRUE(vectorNear(d.position, row.position, 1e-4f));
        EXPECT_TRUE(vectorNear(d.angles, row.angles, 1e-4f));
        EXPECT_TRUE(vectorNear(d.handlePoint, row.handle, 1e-4f));
    }
}

// The speeds are the seconds a whole move takes, whatever maxParam is, so a lift of 1 and a drop
// of 2 finish on the same frame. The sign only decides the direction.
TEST_F(DoorTest, OpeningAndClosingFollowTheSpeedsAndTheSignOfMaxParam) {
    for (const float maxParam : {1.0f, -2.0f}) {
        SCOPED_TRACE(maxParam);
        missionwriter::SDoorProps props = doorAt(1);
        props.maxParam = maxParam;
        // Switches the automatic close off; the test starts the closing itself.
        props.autoClose = 0.0f;
        CDoor& d = liveDoor(props);
        d.open();
        std::vector<int32_t> states;
        for (int32_t frame = 0; frame < 8; ++frame) {
            d.process(kStep);
            states.push_back(d.doorState);
            if (frame == 3) {
                // Four frames cover 4 / 7.5 = 0.533 of the way, which is 0.533 for a maxParam of 1
                // and -1.067 for -2.
                EXPECT_NEAR(d.param, maxParam * 4.0f * kStep / 0.25f, 1e-5f);
                EXPECT_NEAR(d.position.y, d.param, 1e-5f);
            }
        }
        // 0.25 s is seven and a half frames: open on the eighth.
        EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 2}));
        // Exact equality is meant: the last step would overshoot, so param must be set to maxParam
        // and not merely come near it.
        EXPECT_EQ(d.param, maxParam);
        d.process(kStep);
        EXPECT_EQ(d.doorState, kDoorOpen) << "autoClose 0 keeps it open";
        d.setDoorState(kDoorClosing);
        int32_t frames = 0;
        // The limit of 100 frames makes a door that does not close fail the count below instead of
        // hanging the test.
        while (d.doorState == kDoorClosing && frames < 100) {
            d.process(kStep);
            ++frames;
        }
        EXPECT_EQ(frames, 16) << "half a second is fifteen frames: closed on the sixteenth";
        EXPECT_EQ(d.param, 0.0f);
    }
}

// A speed divides the step and maxParam divides param, so zeros here could leave infinities or NaN
// in the pose. The door must instead finish the move in one process call.
TEST_F(DoorTest, SpeedsOfZeroOrLessAndAMaxParamOfZeroMoveAtOnce) {
    const struct {
        float maxParam;
        float openSpeed;
        float closeSpeed;
    } rows[] = {{1.0f, 0.0f, 0.0f},
                {1.0f, -1.0f, -3.0f},
                {-2.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()},
                {0.0f, 0.25f, 0.5f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.maxParam) + " " + std::to_string(row.openSpeed));
        missionwriter::SDoorProps props = doorAt(4);
        props.maxParam = row.maxParam;
        props.autoClose = 0.0f;
        CDoor& d = liveDoor(props);
        d.openSpeed = row.openSpeed;
        d.closeSpeed = row.closeSpeed;
        d.open();
        d.process(kStep);
        EXPECT_EQ(d.doorState, kDoorOpen);
        EXPECT_EQ(d.param, row.maxParam);
        // Written straight into the field, so that the process call below does the whole move from
        // the fully open param.
        d.doorState = kDoorClosing;
        d.process(kStep);
        EXPECT_EQ(d.doorState, kDoorClosed);
        EXPECT_EQ(d.param, 0.0f);
        // An iris divides param by maxParam, and the row with a maxParam of 0 would make that 0 /
        // 0.
        EXPECT_FALSE(std::isnan(d.angles.z));
    }
}

// Drives a lift door by flags. The open and close events act as conditions tested by process,
// while the two trigger commands run on each frame the door rests in the matching state. Condition
// and movement take separate frames: one call starts the move and the next completes it.
TEST_F(DoorTest, EventsCommandsSoundsAndOneShot) {
    DoorSounds sounds;
    missionwriter::SDoorProps props = doorAt(1);
    props.openEvent = "go";
    props.closeEvent = "stop";
    props.eventToTriggerWhenOpen = "incCounter(wide)";
    props.eventToTriggerWhenClosed = "incCounter(shut)";
    props.openSound = "door-open.wav";
    props.closeSound = "door-close.wav";
    props.openSpeed = 0.0f;
    props.closeSpeed = 0.0f;
    // Starts the door locked from one side so that the change to 3 on opening can be seen.
    props.allowedSides = 1;
    CDoor& d = liveDoor(props);
    for (int32_t frame = 0; frame < 3; ++frame) {
        d.process(kStep);
    }
    EXPECT_EQ(gEventList->getCounter("shut"), 3) << "every frame while closed";
    gEventList->runCommands("flagOn(go)");
    d.process(kStep);
    EXPECT_EQ(d.doorState, kDoorOpening);
    d.process(kStep);
    EXPECT_EQ(d.doorState, kDoorOpen) << "a speed of 0 opens in one frame";
    EXPECT_EQ(d.allowedSides, 3) << "unlocked once it opens";
    EXPECT_EQ(sounds.plays, std::vector<std::string>{"door-open.wav"});
    // The condition is cleared once used, so that it cannot open the door again after the close
    // below.
    gEventList->runCommands("flagOff(go)");
    d.process(kStep);
    d.process(kStep);
    // One run comes from the call that completed the opening and two from the calls just made.
    EXPECT_EQ(gEventList->getCounter("wide"), 3);
    gEventList->runCommands("flagOn(stop)");
    d.process(kStep);
    EXPECT_EQ(d.doorState, kDoorClosing);
    EXPECT_EQ(sounds.plays.back(), "door-close.wav");
    d.process(kStep);
    EXPECT_EQ(d.doorState, kDoorClosed);

    // A one-shot door freezes after its next completed move.
    d.oneShot = 1;
    // The stop flag is cleared in the same breath as go is set, because it is still on from the
    // last close and would shut the door again.
    gEventList->runCommands("flagOff(stop); flagOn(go)");
    d.process(kStep);
    d.process(kStep);
    EXPECT_EQ(d.doorState, kDoorOpen);
    // The completed move turns the 1 into 2, the value at which process stops working for this
    // door.
    EXPECT_EQ(d.oneShot, 2);
    gEventList->runCommands("flagOn(stop)");
    // Read before the frozen frames, since the count already holds the runs of the earlier
    // openings.
    const int32_t wide = gEventList->getCounter("wide");
    for (int32_t frame = 0; frame < 5; ++frame) {
        d.process(kStep);
    }
    EXPECT_EQ(d.doorState, kDoorOpen) << "frozen: no conditions tested";
    EXPECT_EQ(gEventList->getCounter("wide"), wide) << "frozen: no per-frame commands";
    // A direct call does not go through the freeze, so scripts can still place a one-shot door.
    d.setDoorState(kDoorClosed);
    EXPECT_EQ(d.position.y, kDoorAt.y) << "setDoorState still moves it";
    d.oneShot = 3;
    EXPECT_EQ(d.render(), 0) << "hidden";
}

// Here the open event is run as a command, not tested as a condition. The rules come first, and
// the open event is the fallback both when there are no rules and when none of them holds.
TEST_F(DoorTest, RaiseOpenEventRunsTheFirstRuleOrElseTheOpenEvent) {
    missionwriter::SDoorProps props = doorAt(0);
    props.openEvent = "incCounter(opened)";
    CDoor& d = liveDoor(props);
    d.raiseOpenEvent();
    EXPECT_EQ(gEventList->getCounter("opened"), 1);
    d.openRules.insert(0, "key", "incCounter(ruled)");
    d.raiseOpenEvent();
    EXPECT_EQ(gEventList->getCounter("opened"), 2) << "no rule holds";
    gEventList->runCommands("flagOn(key)");
    d.raiseOpenEvent();
    // Still 2: a rule that holds takes the place of the open event and is not run in addition to
    // it.
    EXPECT_EQ(gEventList->getCounter("opened"), 2);
    EXPECT_EQ(gEventList->getCounter("ruled"), 1);
}

// When the wait runs out, the door looks for a character close by. One that is near and not dead
// restarts the wait; a dead one, or one 20 units away, lets the door close.
TEST_F(DoorTest, AutoCloseIsHeldByALivingCharacterNearAndNotByADeadOne) {
    const struct {
        int32_t death;
        float distance;
        bool held;
    } rows[] = {{0, 2.0f, true}, {1, 2.0f, true}, {2, 2.0f, false}, {0, 20.0f, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("death " + std::to_string(row.death) + " at " + std::to_string(row.distance));
        missionwriter::SDoorProps props = doorAt(0);
        // A little over three frames. Started at 0.11 on the first frame, the timer falls to
        // 0.077, 0.043 and 0.010, and drops below zero on the fifth.
        props.autoClose = 0.11f;
        CDoor& d = liveDoor(props);
        DoorWalker& w = walker(kDoorAt + CVector{0.0f, 0.0f, -row.distance});
        w.death = row.death;
        // Opens the door without a walk-in, so that only the distance and the death state of the
        // walker matter.
        d.setDoorState(kDoorOpen);
        std::vector<int32_t> states;
        // Thirty frames are enough for the free door to wait and close completely, and for the
        // held one to run out and restart several times.
        for (int32_t frame = 0; frame < 30; ++frame) {
            d.process(kStep);
            states.push_back(d.doorState);
        }
        if (row.held) {
            EXPECT_EQ(d.doorState, kDoorOpen);
            EXPECT_GT(d.autoCloseTimer, 0.0f) << "restarted each time it ran out";
        } else {
            // The timer starts on the first frame and runs out on the fifth.
            EXPECT_EQ(states[3], kDoorOpen);
            EXPECT_EQ(states[4], kDoorClosing);
            EXPECT_EQ(d.doorState, kDoorClosed);
        }
        // Both leave the level before the next row; a living walker left near the door would hold
        // the next one open as well.
        w.unlinkFromWorld();
        d.unlinkFromWorld();
    }
}

// Sight, damage and projectile queries hit in the rows given even when the state is open or
// opening, and the camera is stopped by the closed door but not by the opening one. For movement,
// a swinging door blocks only while closed, types 1, 2, 4 and 5 until fully open, and type 3 not
// even when closed.
TEST_F(DoorTest, QueriesAnswerByPurposeStateAndType) {
    const struct {
        int32_t type;
        int32_t state;
        int32_t purpose;
        bool hit;
    } rows[] = {
        {0, kDoorOpen, kPurposeLineOfSight, true}, {3, kDoorClosed, kPurposeDamage, true},
        {1, kDoorOpening, kPurposeProjectile, true}, {0, kDoorClosed, kPurposeCamera, true},
        {0, kDoorOpening, kPurposeCamera, false},    {0, kDoorClosed, kPurposeLighting, false},
        {0, kDoorClosed, kPurposeBlood, false},      {0, kDoorClosed, kPurposeMovement, true},
        {0, kDoorOpening, kPurposeMovement, false},  {0, kDoorOpen, kPurposeMovement, false},
        {1, kDoorClosing, kPurposeMovement, true},   {1, kDoorOpen, kPurposeMovement, false},
        {2, kDoorOpening, kPurposeMovement, true},   {3, kDoorClosed, kPurposeMovement, false},
        {4, kDoorOpening, kPurposeMovement, true},   {5, kDoorClosed, kPurposeMovement, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " state " + std::to_string(row.state) + " purpose " +
                     std::to_string(row.purpose));
        missionwriter::SDoorProps props = doorAt(row.type);
        props.groundType = 9;
        props.sphincterRadius = 3.0f;
        CDoor& d = liveDoor(props);
        // Only the state is changed and the leaf is not moved, so it still stands across the
        // segment. A miss can therefore only come from the rule for that purpose and state.
        d.doorState = row.state;
        CCollisionInfo query;
        query.purpose = row.purpose;
        query.setSegment(CVector{12.0f, 2.0f, 35.0f}, CVector{12.0f, 2.0f, 45.0f});
        EXPECT_EQ(d.hitTest(query), row.hit);
        // The door's ground type is passed on with a hit; a miss must leave the query's field
        // untouched at 0.
        EXPECT_EQ(query.hitGroundType, row.hit ? 9 : 0);
        EXPECT_EQ(d.doorState, row.state) << "no character, no change";
        d.unlinkFromWorld();
    }
}

// Bit 1 of allowedSides admits a walker in front, at z above 40, and bit 2 one behind. Standing
// exactly on the plane counts as behind, so z 40 is refused with 1 and admitted with 2. A value of
// 0 locks neither side and acts like 3.
TEST_F(DoorTest, LockedSidesBlockAndTellOnlyTheHeroine) {
    const struct {
        int32_t allowedSides;
        float z;
        bool hero;
        bool opens;
        bool message;
    } rows[] = {
        {1, 36.0f, true, false, true},  {1, 36.0f, false, false, false}, {1, 44.0f, true, true, false},
        {2, 44.0f, true, false, true},  {2, 36.0f, true, true, false},   {2, 40.0f, true, true, false},
        {1, 40.0f, true, false, true},  {0, 36.0f, true, true, false},   {0, 44.0f, false, true, false},
        {3, 44.0f, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("sides " + std::to_string(row.allowedSides) + " z " + std::to_string(row.z) +
                     (row.hero ? " heroine" : ""));
        missionwriter::SDoorProps props = doorAt(1);
        props.allowedSides = row.allowedSides;
        CDoor& d = liveDoor(props);
        DoorWalker& w = walker(CVector{12.0f, 0.0f, row.z});
        w.hero = row.hero;
        // Walkers that are not the heroine are tested with an empty hero slot, and they are
        // refused without a message.
        gHeroes[0] = row.hero ? &w : nullptr;
        gGame->messageText[0] = '\0';
        gGame->messageTime = 0.0f;
        // A lift door reports a hit whether or not it has just begun to open, so the state on the
        // next line is what tells a locked door from an unlocked one.
        EXPECT_TRUE(walkInto(d, w, row.z < 40.0f ? 10.0f : -10.0f)) << "a lift door blocks until open";
        EXPECT_EQ(d.doorState, row.opens ? kDoorOpening : kDoorClosed);
        EXPECT_STREQ(gGame->messageText, row.message ? "The door is locked." : "");
        if (row.message) {
            // The text has 19 characters, which gives 1.0 + 0.95 = 1.95 seconds.
            EXPECT_FLOAT_EQ(gGame->messageTime, 1.0f + 0.05f * 19.0f) << "shown for a time from its length";
        }
        w.unlinkFromWorld();
        d.unlinkFromWorld();
    }
}

// The walker's side decides the swing, whatever it was before: in front gives 0 and behind gives
// 1, so the leaf moves away from whoever opens it.
TEST_F(DoorTest, ASwingingDoorTurnsAwayAndStopsBlockingOnceItOpens) {
    const struct {
        int32_t swing;
        float z;
        int32_t swingAfter;
    } rows[] = {{0, 44.0f, 0}, {0, 36.0f, 1}, {1, 36.0f, 1}, {1, 44.0f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE("swing " + std::to_string(row.swing) + " z " + std::to_string(row.z));
        missionwriter::SDoorProps props = doorAt(0);
        props.doorSwing = row.swing;
        CDoor& d = liveDoor(props);
        DoorWalker& w = walker(CVector{12.0f, 0.0f, row.z});
        // The query itself starts the opening, and a swinging door blocks only while closed, so
        // the same call already answers that the way is free.
        EXPECT_FALSE(walkInto(d, w, row.z < 40.0f ? 10.0f : -10.0f)) << "it starts to open at once";
        EXPECT_EQ(d.doorState, kDoorOpening);
        EXPECT_EQ(d.doorSwing, row.swingAfter);
        w.unlinkFromWorld();
        d.unlinkFromWorld();
    }

    // A rule that holds acts instead of opening; a closing door opens again without a sound.
    DoorSounds sounds;
    missionwriter::SDoorProps props = doorAt(0);
    props.openSound = "door-open.wav";
    props.openRules = {{"true", "incCounter(ruled)"}};
    CDoor& ruled = liveDoor(props);
    DoorWalker& w = walker(CVector{12.0f, 0.0f, 44.0f});
    // The rule's action replaces the opening, so the door is still closed when the query is
    // answered, and it blocks.
    EXPECT_TRUE(walkInto(ruled, w, -10.0f));
    EXPECT_EQ(ruled.doorState, kDoorClosed);
    EXPECT_EQ(gEventList->getCounter("ruled"), 1);
    // A closing door skips the rules on a walk-in and simply turns back. That is why the counter
    // stays at 1 below and why no sound has been played at all.
    ruled.doorState = kDoorClosing;
    EXPECT_FALSE(walkInto(ruled, w, -10.0f));
    EXPECT_EQ(ruled.doorState, kDoorOpening);
    EXPECT_EQ(gEventList->getCounter("ruled"), 1);
    EXPECT_TRUE(sounds.plays.empty());
    // Without autoOpen the door only blocks.
    ruled.autoOpen = 0;
    ruled.doorState = kDoorClosed;
    EXPECT_TRUE(walkInto(ruled, w, -10.0f));
    EXPECT_EQ(ruled.doorState, kDoorClosed);
}

// The place to stand is worked out from the handle point, and the move type from the door's type,
// its state and the side of the asker. Two questions must therefore be answered from the current
// pose.
TEST_F(DoorTest, StandPositionsAndMoveTypesBySide) {
    missionwriter::SDoorProps props = doorAt(0);
    CDoor& swing = liveDoor(props);
    const CVector front = {12.0f, 3.0f, 46.0f};
    const CVector behind = {12.0f, 3.0f, 34.0f};
    CVector out;
    swing.getOpenStandPos(out, CVector{0.0f, 1.0f, -2.0f}, front);
    // The closed door's handle is at (13.7, 3.5, 40). Asked from z 46, the offset of -2 leads to z
    // 42; below, asked from z 34, the offset of 2 leads to z 38. Each place is on the asker's own
    // side, and the offset's y of 1 is dropped.
    EXPECT_TRUE(vectorNear(out, CVector{13.7f, 0.0f, 42.0f})) << "the offset turned to the front, y the door's";
    swing.getOpenStandPos(out, CVector{0.0f, 1.0f, 2.0f}, behind);
    EXPECT_TRUE(vectorNear(out, CVector{13.7f, 0.0f, 38.0f}));
    TestThing thing;
    thing.position = front;
    EXPECT_EQ(swing.getMoveType(&thing), 2);
    swing.doorSwing = 1;
    // Changing the swing exchanges 2 and 3, and so does opening the door, which is why the last of
    // these checks is back at 2.
    EXPECT_EQ(swing.getMoveType(&thing), 3);
    swing.doorState = kDoorOpen;
    EXPECT_EQ(swing.getMoveType(&thing), 2);

    const struct {
        int32_t type;
        int32_t state;
        int32_t side;
        float z;
        // For the sliding type, 4 and 5 change places with each of three things: the door's side,
        // whether it is open, and the side of the asker. A lift door gives 6 when closed and 7
        // when open.
        int32_t move;
    } rows[] = {{1, kDoorClosed, 1, 46.0f, 6}, {1, kDoorOpen, 1, 46.0f, 7}, {2, kDoorClosed, 1, 46.0f, 4},
                {2, kDoorClosed, 0, 46.0f, 5}, {2, kDoorOpen, 0, 46.0f, 4},  {2, kDoorClosed, 1, 34.0f, 5},
                {3, kDoorOpen, 1, 34.0f, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.type));
        missionwriter::SDoorProps p = doorAt(row.type);
        p.doorSide = row.side;
        CDoor& d = liveDoor(p);
        d.doorState = row.state;
        thing.position = CVector{12.0f, 0.0f, row.z};
        EXPECT_EQ(d.getMoveType(&thing), row.move);
        d.unlinkFromWorld();
    }
    CDoor& flip = liveDoor(doorAt(3));
    flip.getOpenStandPos(out, CVector{1.0f, 1.0f, 1.0f}, front);
    // Type 3 ignores the offset altogether: the place is directly below the handle, at the door's
    // height.
    EXPECT_TRUE(vectorNear(out, CVector{flip.handlePoint.x, 0.0f, flip.handlePoint.z}));
}

// The types run from 0 to 5, and the two values just outside check both ends of the range. Loading
// and setup accept them; the exit comes from the first call that has to choose by type.
TEST_F(DoorTest, TypesOutsideTheTableAreFatal) {
    missionwriter::SDoorProps props = doorAt(0);
    for (const int32_t type : {6, -1}) {
        props.doorType = type;
        CDoor& d = door(props);
        d.setup();
        // Each exit happens in a child process, so the door here is unchanged and can be used for
        // the next check.
        EXPECT_EXIT(d.reposition(), ::testing::ExitedWithCode(1), "CDoor::reposition - Unknown type");
        // process reports reposition's message because it reaches the unknown type through that
        // call.
        EXPECT_EXIT(d.process(kStep), ::testing::ExitedWithCode(1), "CDoor::reposition - Unknown type");
        CVector out;
        EXPECT_EXIT(d.getOpenStandPos(out, CVector{0.0f, 0.0f, 1.0f}, kDoorAt), ::testing::ExitedWithCode(1),
                    "CDoor::getOpenStandPos - invalid doorType");
        EXPECT_EXIT(d.getMoveType(&d), ::testing::ExitedWithCode(1), "CDoor::getMoveType - invalid door!");
    }
}

TEST_F(DoorTest, IrisDoorsDrawOneCopyPerPartAndOtherTypesOne) {
    // Counts the calls one render makes on the null back end. The list is cleared just before
    // render, so that calls made while loading and setting up are not counted.
    const auto callsFor = [&](const int32_t type, const int32_t parts) {
        missionwriter::SDoorProps props = doorAt(type);
        props.sphincterPartCount = parts;
        props.maxParam = 90.0f;
        CDoor& d = liveDoor(props);
        d.param = 30.0f;
        vyxnull::clearCalls();
        EXPECT_EQ(d.render(), 1);
        const size_t count = vyxnull::calls().size();
        d.unlinkFromWorld();
        return static_cast<int32_t>(count);
    };
    for (const int32_t type : {4, 5}) {
        SCOPED_TRACE(type);
        // The calls made with no parts are the fixed share of a render. Taking them off leaves the
        // cost of a single part, which must then scale exactly with the count.
        const int32_t none = callsFor(type, 0);
        const int32_t one = callsFor(type, 1) - none;
        EXPECT_GT(one, 0);
        EXPECT_EQ(callsFor(type, 8) - none, 8 * one);
        EXPECT_EQ(callsFor(type, -3), none) << "a negative count draws nothing";
    }
    missionwriter::SDoorProps props = doorAt(0);
    CDoor& d = liveDoor(props);
    // The flag belongs to the global set, so it is put back at once for whatever renders next.
    gSet->renderingToTexture = 1;
    EXPECT_EQ(d.render(), 0) << "never drawn into a texture";
    gSet->renderingToTexture = 0;
    SDamageInfo hit;
    d.takeDamage(hit);
    EXPECT_EQ(hit.struck, 1);
    EXPECT_EQ(d.isMover(), 1);
    EXPECT_EQ(d.isStatic(), 1);
    // Among the two types checked, the swinging door reports itself static and the sliding one
    // does not, even though both are movers.
    d.doorType = 2;
    EXPECT_EQ(d.isStatic(), 0);
}

// A walker pushed into the door from each side on the generated level, with the door processed
// every frame: stopped while the lift door is closed, through once it is open, and the door held
// open while the walker stands in reach.
TEST_F(DoorTest, AWalkerWalksThroughFromBothSides) {
    missionwriter::SDoorProps props = doorAt(1);
    // Lifts the leaf by 10, more than its height of 8, so that the opening is clear from top to
    // bottom.
    props.maxParam = 10.0f;
    CDoor& d = liveDoor(props);
    for (const float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        const float startZ = direction > 0.0f ? 34.0f : 46.0f;
        DoorWalker& w = walker(CVector{12.0f, 0.0f, startZ});
        std::vector<int32_t> states;
        std::vector<float> params;
        float closest = 100.0f;
        for (int32_t frame = 0; frame < 40; ++frame) {
            // The walker moves before the door is processed, each named as the actor at work
            // during its own turn. The door needs the walker's name to judge the push, and the
            // first frame is recorded before the walker has come near enough to start it.
            gProcessingActor = &w;
            CVector move = {0.0f, 0.0f, direction * 0.5f};
            w.moveWithCollision(&move);
            gProcessingActor = &d;
            d.process(kStep);
            gProcessingActor = nullptr;
            states.push_back(d.doorState);
            params.push_back(d.param);
            closest = std::min(closest, std::fabs(w.position.z - 40.0f));
        }
        EXPECT_EQ(states.front(), kDoorClosed);
        EXPECT_NE(std::find(states.begin(), states.end(), kDoorOpening), states.end());
        EXPECT_EQ(states.back(), kDoorOpen);
        EXPECT_TRUE(std::is_sorted(params.begin(), params.end())) << "param only rises while opening";
        EXPECT_EQ(params.back(), 10.0f);
        EXPECT_TRUE(direction > 0.0f ? w.position.z > 44.0f : w.position.z < 36.0f) << "walked through";
        // The nearest recorded distance from the plane shows that the walker passed through the
        // doorway in steps rather than turning up on the far side.
        EXPECT_LT(closest, 1.0f);
        // Far away, the door closes after its wait.
        w.unlinkFromWorld();
        // The door must be shut again before the walk from the other side, which expects a closed
        // door on its first frame. The frame limit turns a door that stays open into a failure
        // instead of an endless loop.
        for (int32_t frame = 0; frame < 200 && d.doorState != kDoorClosed; ++frame) {
            d.process(kStep);
        }
        EXPECT_EQ(d.doorState, kDoorClosed);
    }
    d.unlinkFromWorld();
}

// The "setDoorState" command on the event mission's door.
class DoorCommandTest : public ::testing::Test {
protected:
    // The texture cache and the scratch memory are created before the mission loads, and the
    // tear-down frees them in the opposite order, once the mission that may use them is gone.
    void SetUp() override {
        initTextureCache(16);
        initScratchMemory();
        *gEventList = CEventList();
        loadEventMission();
    }
    void TearDown() override {
        freeEventMission();
        freeScratchMemory();
        killTextureCache();
    }
};

// The command goes through the event list, as a script would send it. Open and closed put param at
// the matching end of its range, opening and closing leave it alone, and the door is placed by its
// param.
TEST_F(DoorCommandTest, SetDoorStateMovesOpenAndClosedAtOnceAndKeepsParamOtherwise) {
    CDoor& gate = *eventActor<CDoor>("gate");
    gate.maxParam = 2.0f;
    gEventList->runCommands("setDoorState(gate, open)");
    EXPECT_EQ(gate.doorState, kDoorOpen);
    EXPECT_EQ(gate.param, 2.0f);
    // Two quarter turns are half a turn, where plus and minus pi are the same pose, so the sign is
    // left out of the comparison.
    EXPECT_NEAR(std::fabs(gate.angles.y), 2.0f * kQuarterTurn, 1e-4f) << "swung to its open pose";
    // Halfway through the first quarter turn, a value that neither end state would give, so a
    // command that reset param would be noticed.
    gate.param = 0.5f;
    gEventList->runCommands("setDoorState(gate, closing)");
    EXPECT_EQ(gate.doorState, kDoorClosing);
    EXPECT_EQ(gate.param, 0.5f);
    EXPECT_NEAR(gate.angles.y, 0.5f * kQuarterTurn, 1e-4f);
    gEventList->runCommands("setDoorState(gate, opening)");
    EXPECT_EQ(gate.doorState, kDoorOpening);
    EXPECT_EQ(gate.param, 0.5f);
    gEventList->runCommands("setDoorState(gate, closed)");
    EXPECT_EQ(gate.doorState, kDoorClosed);
    EXPECT_EQ(gate.param, 0.0f);
    EXPECT_NEAR(gate.angles.y, 0.0f, 1e-5f);
}

}  // namespace
