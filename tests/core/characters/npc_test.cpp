// People: their block at every version, posts, set-up of parts and hands, and hits.
#include "tests/core/characters/EnemyFixture.h"
#include "ActorSaveText.h"
#include "TestActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/npc.h"
#include "core/effects/gore.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "tools/npc/npcrig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// A person whose footsteps are recorded instead of sounded.
class TestPerson : public CNPC {
public:
    void handleFootstepEvent(const int32_t event) override { steps.push_back(event); }
    std::vector<int32_t> steps;
};

// Takes the place of the global gore object for as long as it lives and notes pool requests. The
// constructor saves gGore before overwriting it and the destructor puts it back, so nested
// recorders would have to end in reverse order. It does not own the saved object.
class PoolRecorder : public CGore {
public:
    PoolRecorder() : saved(gGore) { gGore = this; }
    ~PoolRecorder() override { gGore = saved; }
    void createBloodPool(const CVector& at, const int32_t bloodType) override { pools.push_back({at, bloodType}); }
    CGore* saved;
    std::vector<std::pair<CVector, int32_t>> pools;
};

const SActorType hitterType = unregisteredTypeRecord("TestHitter", &CBraskActor::actorType);

// An attacker that counts the hits it is told about.
class Hitter : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &hitterType; }
    // takeDamage tells the source of a hit through this method, so told shows how many hits
    // counted and not how many were tried.
    int32_t damageDealt(CBraskActor*, SDamageInfo&) override {
        ++told;
        return 1;
    }
    int32_t told = 0;
};

// Pointers not owned here. SetUp refills the map for each test, because post is a member of the
// fixture and a new fixture has another one.
std::map<std::string, CBraskActor*> namedActors;

CBraskActor* findNamed(const char* const name) {
    const auto found = namedActors.find(name);
    return found != namedActors.end() ? found->second : nullptr;
}

// A person's block as missions carry it.
std::string personText(const missionwriter::SNpcProps& props) {
    // The rows go from base class to derived class: actor, character, person. The actor and
    // character rows stay at fixed versions while the tests vary the person's version.
    missionwriter::CBlock lines;
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
    missionwriter::npcProps(lines, props);
    return missionwriter::actorBlock("CNPC", "Clerk", lines);
}

// The versions are reset first and the person's set afterwards, so the block is read with the
// wanted CNPC version. Tests that go on to save call the reset once more.
void loadPersonText(CNPC& person, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CNPC::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&person, in);
}

// The person's block at the class version.
void loadPerson(CNPC& person, const missionwriter::SNpcProps& props, const int32_t version) {
    loadPersonText(person, personText(props), version);
}

// strnlen bounds the read to the width of a row, so a full row without a terminator is not
// overrun. Rows are joined by line ends, so a message is found just when it fits in one row.
std::string consoleText() {
    std::string text;
    for (int32_t row = 0; row < gConsole->rows; ++row) {
        text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
    }
    return text;
}

// Models for which set-up finds parts, hides the bone parts and gives default hands. The clerk rig
// stays out of the list: it is written with the same options, but under a model name that set-up
// does not know.
const char* const kKnownModels[] = {"batmite", "generic", "gmoney", "hicks", "kazi", "kristine"};

// Gives the tests rigs written to the test folder, a post that can be found by name and a small
// console. TearDown sets the finder, the property state, the loaded versions and the console back,
// so that one test's settings do not reach the next.
class NpcTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        // A test that needs another rig writes it again under the same base before it creates a
        // person, since set-up is when the model's parts are looked up.
        for (const char* const base : kKnownModels) {
            writeRig(base, npcrig::SNpcRigOptions{});
        }
        writeRig("clerk", npcrig::SNpcRigOptions{});
        std::snprintf(post.name, sizeof(post.name), "Desk");
        namedActors = {{"Desk", &post}};
        setPropertyActorFinder(findNamed);
        setPropertyState(SPropertyState{});
        gSet->renderingToTexture = 0;
        gConsole->setup(80, 4, 1, 1);
    }
    void TearDown() override {
        // The finder goes before the fixture does: namedActors still points at post, which dies
        // with the fixture.
        setPropertyActorFinder(nullptr);
        setPropertyState(SPropertyState{});
        resetLoadedVersions();
        gSet->renderingToTexture = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        EnemyFixture::TearDown();
    }

    void writeRig(const std::string& base, const npcrig::SNpcRigOptions& options) {
        for (const auto& [path, bytes] : npcrig::npcFiles(base, options)) {
            folder.write(path, bytes);
        }
    }

    // A person of the model set up at the point, facing +z, with its pose evaluated.
    TestPerson& person(const std::string& model, const CVector& at = {32.0f, 0.0f, 10.0f}) {
        // The model name and position come before setup, which chooses parts and hands by the
        // model. The name Clerk is the one the console messages are searched for. place takes over
        // the pointer, so tests keep a reference.
        auto p = std::make_unique<TestPerson>();
        std::snprintf(p->name, sizeof(p->name), "Clerk");
        p->motion.setModelName(model.c_str());
        p->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        p->setup();
        p->motion.updatePose();
        return place(std::move(p));
    }
    // Needs a motion to be current: the pointer is used without a check.
    static int32_t currentState(const CNPC& p) { return p.motion.getCurrentMotion()->state; }

    CBraskActor post;
};

// ---------------------------------------------------------------------------------------------
// Class, construction and properties

TEST_F(NpcTest, RegistersAsACharacterClassThatMissionsCreate) {
    const SActorType* const record = findActorType("CNPC");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parent, &CCharacter::actorType);
    EXPECT_EQ(record->currentVersion, 7);
    CBraskActor* const made = createActorByClassName("CNPC");
    ASSERT_NE(castActor<CNPC>(made), nullptr);
    destroyActor(made);
}

TEST_F(NpcTest, ConstructionGivesThePersonsDefaults) {
    const CNPC p;
    EXPECT_STREQ(p.motion.modelName, "generic.dfm");
    EXPECT_FLOAT_EQ(p.radius, 0.9f);
    EXPECT_FLOAT_EQ(p.hullStepHeight, 1.6f);
    EXPECT_EQ(p.renderSecond, 1);
    EXPECT_EQ(p.numCarryHands, 3);
    // The default speed is held to a range rather than a value, so tests that measure movement or
    // playback set speed themselves.
    EXPECT_GE(p.speed, 0.9f);
    EXPECT_LE(p.speed, 1.1f);
    EXPECT_EQ(p.walkState, -1);
    EXPECT_STREQ(p.holdPosCond, "none");
    EXPECT_EQ(p.ourPost, nullptr);
    EXPECT_EQ(p.lhandPart, -1);
    EXPECT_EQ(p.helmetPart, -1);
}

// The seven rows follow the character's block unchanged at every class version.
TEST_F(NpcTest, ReadsTheSevenRowsAtEveryClassVersion) {
    missionwriter::SNpcProps props;
    props.speed = 1.25f;
    props.modelName = "kristine.dfm";
    props.motionLine = "\"walk\",4";
    props.postMode = 2;
    props.ourPost = "Desk";
    props.holdPosFlag = 1;
    props.holdPosCond = "isDay";
    for (const int32_t version : {1, 4, 7}) {
        CNPC p;
        loadPerson(p, props, version);
        EXPECT_FLOAT_EQ(p.speed, 1.25f) << version;
        EXPECT_STREQ(p.motion.modelName, "kristine.dfm") << version;
        EXPECT_STREQ(p.motion.motionName, "walk") << version;
        EXPECT_FLOAT_EQ(p.motion.curFrameNumber, 4.0f) << version;
        EXPECT_EQ(p.postMode, 2) << version;
        EXPECT_EQ(p.ourPost, &post) << version;
        EXPECT_EQ(p.holdPosFlag, 1) << version;
        EXPECT_STREQ(p.holdPosCond, "isDay") << version;

        // The save and the second load have to run without the old version set above. Comparing
        // texts alone would miss a row dropped both times, which the field checks before it catch.
        resetLoadedVersions();
        const std::string saved = saveText(p);
        CNPC again;
        CInStreamMemory in(saved.data(), static_cast<int32_t>(saved.size()));
        CBraskActor::load(&again, in);
        EXPECT_EQ(saveText(again), saved) << "what is saved loads back the same";
    }
}

TEST_F(NpcTest, RefusesBadBlocks) {
    struct Case {
        const char* what;
        int32_t version;
        std::string holdPosCond;
        const char* message;
    };
    // The refused versions lie just outside 1 to 7, the range the test before it loads from. The
    // condition of 100 characters is one too long, since the field needs room for the terminator.
    const Case cases[] = {
        {"a later class version", 8, "none", "Property description: CNPC"},
        {"class version 0", 0, "none", "Property description: CNPC"},
        {"a condition that does not fit", 7, std::string(100, 'c'), "Property description: holdPosCond"},
    };
    for (const Case& c : cases) {
        missionwriter::SNpcProps props;
        props.holdPosCond = c.holdPosCond;
        CNPC p;
        EXPECT_EXIT(loadPerson(p, props, c.version), ExitedWithCode(1), HasSubstr(c.message)) << c.what;
    }
    missionwriter::SNpcProps longest;
    longest.holdPosCond = std::string(99, 'c');
    CNPC p;
    loadPerson(p, longest, 7);
    EXPECT_EQ(std::strlen(p.holdPosCond), 99u) << "99 characters and the terminator fit";
}

TEST_F(NpcTest, AnUnknownPostIsNoPost) {
    missionwriter::SNpcProps props;
    props.ourPost = "Nowhere";
    CNPC p;
    // Set beforehand so that null afterwards shows the load cleared the field and did not just
    // skip it.
    p.ourPost = &post;
    loadPerson(p, props, 7);
    EXPECT_EQ(p.ourPost, nullptr);
}

// A marker in the post line is no post to stand at, and a save writes it back; a post the person
// is given later is saved instead.
TEST_F(NpcTest, AMarkedPostIsNoPostAndIsWrittenBack) {
    missionwriter::SNpcProps props;
    props.ourPost = "MARKER";
    std::string text = personText(props);
    // The 8 characters replaced are the six letters and both quotes, so the row ends up holding a
    // bare marker where a quoted name would stand.
    text.replace(text.find("\"MARKER\""), 8, "ff0000ab");
    CNPC p;
    loadPersonText(p, text, 7);
    EXPECT_EQ(p.ourPost, nullptr);
    resetLoadedVersions();
    EXPECT_THAT(saveText(p), HasSubstr("ff0000ab\t\t// ourPost"));
    p.ourPost = &post;
    EXPECT_THAT(saveText(p), HasSubstr("\"Desk\"\t\t// ourPost"));
}

// A mission names its people by class; an older class version reads the same rows.
TEST_F(NpcTest, AMissionCreatesItsPeople) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    mission.classes = {{"CBraskActor", kActorVersion}, {"CCharacter", 16}, {"CNPC", 5}};
    for (const char* const name : {"Clerk", "Guard"}) {
        missionwriter::SNpcProps props;
        props.modelName = "kristine.dfm";
        // Clerk comes first in the mission and names Guard, an actor that follows it, so the post
        // has to be resolved even though Guard's block stands later in the text.
        props.ourPost = name == std::string("Clerk") ? "Guard" : "(none)";
        props.holdPosCond = "atDesk";
        missionwriter::CBlock lines;
        missionwriter::SBaseProps base;
        base.x = 20.0f;
        base.z = name == std::string("Clerk") ? 10.0f : 20.0f;
        missionwriter::baseProps(lines, kActorVersion, base);
        missionwriter::characterProps(lines, 16, missionwriter::SCharacterProps{});
        missionwriter::npcProps(lines, props);
        missionwriter::addActor(mission, "CNPC", name, lines);
    }
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    CNPC* const clerk = castActor<CNPC>(gMission.findActor("Clerk"));
    ASSERT_NE(clerk, nullptr);
    EXPECT_EQ(clerk->ourPost, gMission.findActor("Guard"));
    EXPECT_STREQ(clerk->holdPosCond, "atDesk");
    EXPECT_STREQ(clerk->motion.modelName, "kristine.dfm");
    clerk->setup();
    EXPECT_STREQ(clerk->carryHands[0].name, "HAND_LEFT");
    gMission.freeMemory();
    resetLoadedVersions();
}

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(NpcTest, SetUpFindsThePartsHidesTheBonePartsAndGivesTheDefaultHands) {
    for (const char* const base : kKnownModels) {
        const std::string model = std::string(base) + ".dfm";
        TestPerson& p = person(model);
        const CDeformableModel* const m = p.motion.getModelPtr();
        EXPECT_EQ(p.lhandPart, m->findPart("lhand", 0)) << model;
        EXPECT_EQ(p.torso3Part, m->findPart("torso3", 0)) << model;
        EXPECT_EQ(p.helmetPart, model == "gmoney.dfm" ? m->findPart("helmet", 0) : -1) << model;
        for (const int32_t part : {p.headbonePart, p.torsobonePart, p.larmbonePart, p.lforearmbonePart,
                                   p.rarmbonePart, p.rforearmbonePart, p.rshinbonePart, p.lshinbonePart,
                                   p.rthighbonePart, p.lthighbonePart}) {
            // Checked before the status is read, since a part that was not found is -1 and no
            // valid index. A failure ends the test here.
            ASSERT_GE(part, 0) << model;
            EXPECT_FALSE(p.motion.getPartStatus(part)) << model << ": a bone part is hidden";
        }
        EXPECT_TRUE(p.motion.getPartStatus(p.waistPart)) << model;
        EXPECT_TRUE(p.motion.getPartStatus(p.lforearmPart)) << model;

        ASSERT_EQ(p.numCarryHands, 3);
        const SCarryHand& left = p.carryHands[0];
        const SCarryHand& right = p.carryHands[1];
        EXPECT_STREQ(left.name, "HAND_LEFT") << model;
        EXPECT_EQ(left.bone, 6) << model;
        EXPECT_FLOAT_EQ(left.position.x, -0.327735f);
        EXPECT_FLOAT_EQ(left.orientation.x, -0.469048f);
        // A hand depends on the forearm of its own side: the left on lforearm, the right on
        // rforearm. A test below leaves out the forearms to see the link stay at -1.
        EXPECT_EQ(left.requiredPart, p.lforearmPart) << model;
        EXPECT_STREQ(right.name, "HAND_RIGHT") << model;
        EXPECT_EQ(right.bone, 69) << model;
        EXPECT_FLOAT_EQ(right.position.z, 0.130422f);
        EXPECT_FLOAT_EQ(right.orientation.z, 1.42652f);
        EXPECT_EQ(right.requiredPart, p.rforearmPart) << model;
        EXPECT_STREQ(p.carryHands[2].name, "") << "the third hand is left alone";
        EXPECT_EQ(p.boneSim.jointCount, model == "kazi.dfm" ? 1 : 0) << model;
    }
}

TEST_F(NpcTest, AnotherModelKeepsNoPartsAndNoHands) {
    TestPerson& p = person("clerk.dfm");
    for (const int32_t part : {p.larmPart, p.lhandPart, p.waistPart, p.head1Part, p.helmetPart, p.headbonePart}) {
        EXPECT_EQ(part, -1);
    }
    // The clerk rig does have a headbone part, so the -1 above comes from the unknown model name
    // and not from a missing part.
    EXPECT_TRUE(p.motion.getPartStatus(p.motion.getModelPtr()->findPart("headbone", 0))) << "nothing is hidden";
    EXPECT_STREQ(p.carryHands[0].name, "");
    EXPECT_EQ(p.carryHands[0].bone, -1);
}

TEST_F(NpcTest, NamedHandsAreKeptAndStillNeedTheirForearms) {
    // Built by hand and not by person(), because the hands have to be given before setup runs.
    auto p = std::make_unique<TestPerson>();
    p->motion.setModelName("generic.dfm");
    const SCarryHandEntry own = {"HAND_RIGHT", 3, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    p->setCarryHands(&own, 1);
    p->setup();
    EXPECT_STREQ(p->carryHands[0].name, "HAND_RIGHT");
    EXPECT_EQ(p->carryHands[0].bone, 3);
    // The required part goes by the hand's name, not its slot: slot 0 would be the left hand by
    // default, yet HAND_RIGHT gets the right forearm. The bone stays 3 and does not become the
    // default 69.
    EXPECT_EQ(p->carryHands[0].requiredPart, p->rforearmPart);
    EXPECT_STREQ(p->carryHands[1].name, "") << "no defaults once the first hand has a name";
}

TEST_F(NpcTest, MissingPartsStayUnsetAndLeaveTheHandsFree) {
    npcrig::SNpcRigOptions options;
    options.withoutParts = {"lforearm", "rforearm", "headbone", "torso2"};
    writeRig("hicks", options);
    TestPerson& p = person("hicks.dfm");
    EXPECT_EQ(p.lforearmPart, -1);
    EXPECT_EQ(p.torso2Part, -1);
    EXPECT_EQ(p.headbonePart, -1);
    // With no forearm in the model requiredPart stays -1, so the hand depends on no part. A
    // missing bone part does not stop the search for the others, as torsobonePart shows.
    EXPECT_EQ(p.carryHands[0].requiredPart, -1);
    EXPECT_EQ(p.carryHands[1].requiredPart, -1);
    EXPECT_GE(p.torsobonePart, 0);
}

// For gmoney the helmet must exist, unlike the parts left out in the test before. The person is
// created inside the statement, so it is the child process that ends.
TEST_F(NpcTest, AGmoneyModelWithoutAHelmetIsFatal) {
    npcrig::SNpcRigOptions options;
    options.withoutParts = {"helmet"};
    writeRig("gmoney", options);
    EXPECT_EXIT(person("gmoney.dfm"), ExitedWithCode(1), HasSubstr("helmet"));
}

// A skeleton too short for a hand's bone leaves that hand unusable instead of reading past it.
TEST_F(NpcTest, AHandBeyondTheSkeletonIsNotUsed) {
    npcrig::SNpcRigOptions options;
    options.boneCount = 40;
    writeRig("kristine", options);
    TestPerson& p = person("kristine.dfm");
    // Bone 6 is within the 40 bones and is kept; 69 is not, so the right hand gets -1.
    EXPECT_EQ(p.carryHands[0].bone, 6);
    EXPECT_EQ(p.carryHands[1].bone, -1);
    p.process(1.0f / 30.0f);
    SXform hand;
    p.getHandMatrix(&hand, 1);
    CVector at;
    getTranslation(hand, at);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(NpcTest, WalkStateFollowsTheScriptedWalk) {
    struct Case {
        const char* model;
        int32_t scriptWalkState;
        int32_t walkState;
        bool keepsDestination;
        bool confused;
    };
    // Script states 1 and 2 give a state other than standing, and the first depends on the model:
    // 2 for generic, 3 for gmoney. States 0 and 4 stand and drop the destination, 3 stands, keeps
    // it and prints the message, and an unknown 9 stands and keeps it silently.
    const Case cases[] = {
        {"generic.dfm", 0, 0, false, false}, {"generic.dfm", 1, 2, true, false}, {"gmoney.dfm", 1, 3, true, false},
        {"generic.dfm", 2, 4, true, false},  {"generic.dfm", 3, 0, true, true},  {"generic.dfm", 4, 0, false, false},
        {"generic.dfm", 9, 0, true, false},
    };
    for (const Case& c : cases) {
        // Without this the message printed for state 3 would still be found in the cases after it.
        gConsole->clear();
        TestPerson& p = person(c.model);
        p.scriptWalkDest = &post;
        p.scriptWalkState = c.scriptWalkState;
        p.chooseWalkState();
        EXPECT_EQ(p.walkState, c.walkState) << c.model << " " << c.scriptWalkState;
        EXPECT_EQ(p.scriptWalkDest != nullptr, c.keepsDestination) << c.scriptWalkState;
        EXPECT_EQ(consoleText().find("Clerk confused while walking to scriptDest!") != std::string::npos, c.confused)
            << c.scriptWalkState;
    }
}

TEST_F(NpcTest, TheFrameShowsTheWalkStateAndKeepsPostAndHold) {
    TestPerson& p = person("generic.dfm");
    p.ourPost = &post;
    p.holdPosFlag = 1;
    ASSERT_EQ(currentState(p), kNpcStand) << "a person starts standing";
    p.walkState = kNpcRun;
    p.process(1.0f / 30.0f);
    EXPECT_EQ(currentState(p), kNpcRun);
    // kPi / 30 is 6 degrees for this frame of 1/30 second; the turning test holds the change of
    // yaw to the same figure.
    EXPECT_FLOAT_EQ(p.turnRate, kPi / 30.0f);
    p.walkState = kNpcStand;
    p.process(1.0f / 30.0f);
    EXPECT_EQ(currentState(p), kNpcStand);
    EXPECT_EQ(p.ourPost, &post) << "the frame does not touch the post";
    EXPECT_EQ(p.holdPosFlag, 1);
}

TEST_F(NpcTest, TheFrameFallsMovesByTheMotionAndPlaysAtItsSpeed) {
    npcrig::SNpcRigOptions options;
    options.walkStride = 3.0f;
    options.walkEvents = {{2, 1}, {7, 7}};
    writeRig("generic", options);
    TestPerson& p = person("generic.dfm", {32.0f, 4.0f, 10.0f});
    p.process(0.5f);
    EXPECT_LT(p.position.y, 4.0f) << "a person above the floor falls";

    TestPerson& walker = person("generic.dfm", {10.0f, 0.0f, 10.0f});
    walker.speed = 1.0f;
    walker.walkState = kNpcWalk;
    // The first frame changes from standing to walking; steps is cleared after it so that just the
    // nine measured frames count.
    walker.process(1.0f / 30.0f);
    walker.steps.clear();
    const float startZ = walker.position.z;
    // Motions run at 30 frames a second, so at speed 1 these nine steps play about nine motion
    // frames, enough to pass the events at frames 2 and 7 once.
    for (int32_t frame = 0; frame < 9; ++frame) {
        walker.process(1.0f / 30.0f);
    }
    EXPECT_GT(walker.position.z, startZ + 1.0f) << "the walk's root motion carries the person forward";
    EXPECT_EQ(walker.steps, (std::vector<int32_t>{1, 7})) << "the walk's events reach the footstep handler";

    TestPerson& slow = person("generic.dfm", {50.0f, 0.0f, 10.0f});
    slow.speed = 0.5f;
    const float before = slow.motion.curFrameNumber;
    slow.process(0.2f);
    EXPECT_NEAR(slow.motion.curFrameNumber - before, 3.0f, 0.01f) << "0.2 s at half speed is 3 frames";
}

// The path level of the following tests: one room of 4 x 4 navigation points 16 apart with a wall
// at x = 32 from z = 0 to 48; the person's own frame drives the walk through the real following.
TEST_F(NpcTest, WalksRoundTheWallToTheScriptDestinationAndStandsThere) {
    levelwriter::SPathLevelOptions options;
    options.grid.rooms = 1;
    options.wallRooms = {0};
    loadLevel(levelwriter::generatePathLevel(options));
    addColourTexture("white", 0xFFFFFFFF);
    npcrig::SNpcRigOptions rig;
    rig.walkStride = 3.0f;
    writeRig("generic", rig);
    // Person and goal stand at z = 8 on opposite sides of the wall, 16 apart in a straight line.
    // The wall ends at z = 48, so passing it means going beyond that z.
    TestPerson& p = person("generic.dfm", {24.0f, 0.0f, 8.0f});
    TestThing& goal = place(std::make_unique<TestThing>());
    goal.setPositionAndOrientation({40.0f, 0.0f, 8.0f}, CVector{0.0f, 0.0f, 0.0f});
    p.setFollowTarget(&goal, 1.5f, 1e30f);
    bool walked = false;
    float farthestZ = 0.0f;
    int32_t frames = 0;
    // State 0 counts as an arrival only after the walk has been seen, so an idle start cannot end
    // the loop. 3000 frames, 100 seconds, bound it.
    for (; frames < 3000 && !(walked && p.scriptWalkState == 0); ++frames) {
        p.process(1.0f / 30.0f);
        ASSERT_NE(p.scriptWalkState, 3) << "lost the route at frame " << frames;
        walked = walked || currentState(p) == kNpcWalk;
        farthestZ = std::fmax(farthestZ, p.position.z);
    }
    ASSERT_EQ(p.scriptWalkState, 0) << "arrived after " << frames << " frames at " << p.position.x << ", "
                                    << p.position.z;
    EXPECT_TRUE(walked) << "the person shows its walk on the way";
    EXPECT_GT(farthestZ, 48.0f) << "round the wall's end, not through it";
    EXPECT_LT(std::hypot(p.position.x - 40.0f, p.position.z - 8.0f), 1.5f * 1.1f) << "within the stop distance";
    EXPECT_EQ(p.walkState, kNpcStand);
    EXPECT_EQ(p.scriptWalkDest, nullptr) << "an arrival ends the script's walk";
    for (int32_t frame = 0; frame < 30; ++frame) {
        p.process(1.0f / 30.0f);
    }
    EXPECT_EQ(currentState(p), kNpcStand) << "and the person stands";
    EXPECT_LT(std::hypot(p.position.x - 40.0f, p.position.z - 8.0f), 1.5f * 1.1f) << "and stays there";
}

TEST_F(NpcTest, TurnsOnTheSpotToFaceItsTarget) {
    npcrig::SNpcRigOptions rig;
    rig.walkStride = 3.0f;
    writeRig("generic", rig);
    TestPerson& p = person("generic.dfm", {20.0f, 0.0f, 10.0f});
    TestThing& goal = place(std::make_unique<TestThing>());
    goal.setPositionAndOrientation({40.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    p.turnToFace(&goal);
    const CVector start = p.position;
    int32_t frames = 0;
    for (; frames < 100 && p.scriptWalkState != 0; ++frames) {
        const float yawBefore = p.angles.y;
        p.process(1.0f / 30.0f);
        // The difference is wrapped so that a yaw crossing the end of its range does not look like
        // a huge turn; 1e-4 allows for rounding. At 6 degrees a frame a quarter turn needs at
        // least 15 frames or so, which is why more than 10 are expected.
        EXPECT_LE(std::fabs(wrapAngle(p.angles.y - yawBefore)), kPi / 30.0f + 1e-4f) << "at most the turn rate";
    }
    ASSERT_EQ(p.scriptWalkState, 0) << "turned after " << frames << " frames";
    EXPECT_GT(frames, 10) << "a quarter turn takes many frames";
    EXPECT_NEAR(wrapAngle(p.angles.y - kPi / 2.0f), 0.0f, 0.035f) << "facing +x within 2 degrees";
    EXPECT_LT(std::hypot(p.position.x - start.x, p.position.z - start.z), 0.01f) << "on the spot";
}

TEST_F(NpcTest, AWalkWithNoRouteConfusesThePersonAndLeavesItStanding) {
    levelwriter::SPathLevelOptions options;
    options.grid.rooms = 1;
    options.wallRooms = {0};
    loadLevel(levelwriter::generatePathLevel(options));
    addColourTexture("white", 0xFFFFFFFF);
    gConsole->clear();
    TestPerson& p = person("generic.dfm", {24.0f, 0.0f, 8.0f});
    TestThing& goal = place(std::make_unique<TestThing>());
    std::snprintf(goal.name, sizeof(goal.name), "Goal");
    goal.setPositionAndOrientation({8.0f, 0.0f, 900.0f}, CVector{0.0f, 0.0f, 0.0f});
    p.setFollowTarget(&goal, 1.0f, 10.0f);
    const CVector start = p.position;
    p.process(1.0f / 30.0f);
    EXPECT_EQ(p.scriptWalkState, 3);
    EXPECT_EQ(p.walkState, kNpcStand);
    EXPECT_EQ(p.scriptWalkDest, &goal) << "the script decides what a confused person does";
    // Both messages come from one frame: the following reports that it found no route and sets
    // state 3, then the choice of the walk state reports it again. process therefore has to follow
    // the target before it chooses the walk state.
    const std::string text = consoleText();
    EXPECT_THAT(text, HasSubstr("Clerk confused after pathmap call while following Goal"));
    EXPECT_THAT(text, HasSubstr("Clerk confused while walking to scriptDest!"));
    EXPECT_LT(std::hypot(p.position.x - start.x, p.position.z - start.z), 0.01f);
}

TEST_F(NpcTest, TheDeadLeaveOneBloodPoolUnlessCarried) {
    PoolRecorder gore;
    TestPerson& p = person("generic.dfm");
    p.motion.setMotion(npcrig::kStateDead, 0.0f);
    Hitter carrier;
    p.setCarrier(&carrier);
    // Held on the ground: a body off the ground drops from its carrier first.
    p.groundHeight = p.position.y;
    p.velocity.zero();
    p.process(1.0f / 30.0f);
    EXPECT_TRUE(gore.pools.empty()) << "a carried body leaves no pool";
    p.setCarrier(nullptr);
    // The first free frame makes the pool, the second must not: bloodPoolMade remembers it. The
    // pool's x is that of the person, who stands at 32.
    p.process(1.0f / 30.0f);
    p.process(1.0f / 30.0f);
    ASSERT_EQ(gore.pools.size(), 1u);
    EXPECT_EQ(gore.pools[0].second, 1);
    EXPECT_NEAR(gore.pools[0].first.x, 32.0f, 0.01f) << "under the first bone";
    EXPECT_EQ(p.bloodPoolMade, 1);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(NpcTest, DamageOfOneAttackCountsOnce) {
    TestPerson& p = person("generic.dfm");
    Hitter source;
    SDamageInfo hit;
    hit.amount = 30.0f;
    hit.source = &source;
    hit.bloodFactor = 0.0f;
    p.takeDamage(hit);
    EXPECT_FLOAT_EQ(p.hitPoints, 70.0f);
    EXPECT_FLOAT_EQ(hit.dealtAmount, 30.0f);
    EXPECT_EQ(source.told, 1);
    // The same record is passed again, and dealtAmount has to be set to 0 and not left at the 30
    // of the first call. The source is not told a second time.
    p.takeDamage(hit);
    EXPECT_FLOAT_EQ(p.hitPoints, 70.0f) << "the same serial twice is applied once";
    EXPECT_FLOAT_EQ(hit.dealtAmount, 0.0f);
    EXPECT_EQ(source.told, 1);

    p.invulnerableFlag = 1;
    SDamageInfo ignored;
    ignored.amount = 30.0f;
    p.takeDamage(ignored);
    EXPECT_FLOAT_EQ(p.hitPoints, 70.0f);
    EXPECT_EQ(p.isBusy(), true);
}

TEST_F(NpcTest, TheDeathStateComesFromWhereTheHitCameFrom) {
    // source is an offset from the person or, with asSource false, the direction of the hit. The
    // person faces +z with +x to the right, and the larger component decides: at (-5, 10) ahead
    // beats left. A direction points to where the hit came from, and a zero one counts as from
    // ahead.
    struct Case {
        const char* from;
        CVector source;
        bool asSource;
        int32_t state;
    };
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, 10.0f}, true, kNpcDieAhead},   {"behind", {0.0f, 0.0f, -10.0f}, true, kNpcDieBehind},
        {"left", {-10.0f, 0.0f, 0.0f}, true, kNpcDieLeft},    {"right", {10.0f, 0.0f, 0.0f}, true, kNpcDieRight},
        {"ahead left", {-5.0f, 0.0f, 10.0f}, true, kNpcDieAhead},
        {"behind right", {5.0f, 0.0f, -10.0f}, true, kNpcDieBehind},
        {"no source, a direction to the right", {1.0f, 0.0f, 0.0f}, false, kNpcDieRight},
        {"no source, no direction", {0.0f, 0.0f, 0.0f}, false, kNpcDieAhead},
    };
    for (const Case& c : cases) {
        TestPerson& p = person("generic.dfm");
        Hitter source;
        source.position = p.position + c.source;
        SDamageInfo hit;
        // More than the 100 points a person starts with, so one hit kills; hitPoints stops at 0
        // and does not become -50.
        hit.amount = 150.0f;
        hit.bloodFactor = 0.0f;
        if (c.asSource) {
            hit.source = &source;
        } else {
            hit.direction = c.source;
        }
        p.takeDamage(hit);
        EXPECT_EQ(p.hitPoints, 0.0f) << c.from;
        EXPECT_EQ(p.walkState, c.state) << c.from;
        EXPECT_EQ(currentState(p), c.state) << c.from;
        EXPECT_EQ(p.deathState(), 1) << c.from;
    }
    // Turned half round, a hit from world +z comes from behind.
    TestPerson& turned = person("generic.dfm");
    // A yaw of kPi turns the person to face -z; the same offset that gave ahead must now give
    // behind, so the side is taken in the person's own frame.
    turned.setPositionAndOrientation(turned.position, CVector{0.0f, kPi, 0.0f});
    Hitter source;
    source.position = turned.position + CVector{0.0f, 0.0f, 10.0f};
    SDamageInfo hit;
    hit.amount = 150.0f;
    hit.source = &source;
    turned.takeDamage(hit);
    EXPECT_EQ(turned.walkState, kNpcDieBehind);
}

TEST_F(NpcTest, DyingLetsGoOfTheHandsAndPlaysOnlyOnce) {
    TestPerson& p = person("generic.dfm");
    Hitter box;
    p.pickupObjectNow(0, &box, 0.0f, nullptr);
    ASSERT_EQ(p.carryHands[0].carried, &box);
    SDamageInfo first;
    first.amount = 150.0f;
    // The two hits come from opposite sides, so a second choice of death state would show as
    // kNpcDieRight.
    first.direction = {-1.0f, 0.0f, 0.0f};
    p.takeDamage(first);
    EXPECT_EQ(p.carryHands[0].carried, nullptr);
    EXPECT_EQ(p.walkState, kNpcDieLeft);
    SDamageInfo second;
    second.amount = 10.0f;
    second.direction = {1.0f, 0.0f, 0.0f};
    p.takeDamage(second);
    EXPECT_EQ(p.walkState, kNpcDieLeft) << "already dying: no second death";
    EXPECT_EQ(p.hitPoints, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Queries and drawing

TEST_F(NpcTest, OffersNoTargetPointsAndGivesTheHandsAttachPoint) {
    TestPerson& p = person("generic.dfm");
    CVector points[4];
    EXPECT_EQ(p.getTargetPoints(points), 0) << "alive or not, a person is no target";
    SXform hand;
    p.getHandMatrix(&hand, 1);
    const SXform expected = p.getCarryHandTransform(1);
    CVector a;
    CVector b;
    getTranslation(hand, a);
    getTranslation(expected, b);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
    EXPECT_NE(a.x, 0.0f) << "the hand's own offset is in";
}

TEST_F(NpcTest, ASpectralPersonShowsOnlyInTextures) {
    // The render state is static and may hold what an earlier test left, so it is set anew. The
    // camera stands at z = 0 with an identity matrix and the person at z = 10 in front of it.
    CMini3D::matrixDepth = 0;
    CMini3D::setCameraPosition(CVector{32.0f, 3.0f, 0.0f});
    CMini3D::setDepthRange(1.0f, 1600.0f);
    CMini3D::setZoom(18.0f);
    CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    CMini3D::flushTransform();
    TestPerson& p = person("generic.dfm");
    // The ordinary draw comes first: if the person were out of view, the 0 expected for a spectral
    // one would show nothing.
    ASSERT_EQ(p.render(), 1) << "an ordinary person in view is drawn";
    p.spectralFlag = 1;
    EXPECT_EQ(p.render(), 0);
    EXPECT_EQ(p.drawnThisFrame, 0);
    // The same spectral person is drawn once the set is rendering to a texture; TearDown clears
    // the flag again.
    gSet->renderingToTexture = 1;
    EXPECT_EQ(p.render(), 1);
}

}  // namespace
