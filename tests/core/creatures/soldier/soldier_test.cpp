// The soldier's blocks, defaults, type table, respawn, path cells, state sets and small queries.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "core/anim/motion.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/soldierwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using S = CSoldier;
// Tests step the soldier by this many seconds. It is a thirtieth, so nine steps make 0.3 seconds
// of motion.
constexpr float kFrame = 1.0f / 30.0f;

// ---------------------------------------------------------------------------------------------
// Blocks

missionwriter::CBlock soldierBlockLines(const int32_t version, const missionwriter::SSoldierProps& props) {
    missionwriter::CBlock lines;
    // The enemy's lines go in before the soldier's rows, so a row that writes a field the enemy
    // also writes is read later and wins. Where a version has no such row, the value from the
    // enemy's line is what remains.
    missionwriter::defaultEnemyLines(lines);
    missionwriter::soldierProps(lines, version, props);
    return lines;
}

// Wraps the lines of one version as a complete actor block for a CSoldier called Grunt, ready to
// pass to loadSoldier. The version only shapes the rows here; the loader learns it separately.
std::string soldierBlock(const int32_t version, const missionwriter::SSoldierProps& props) {
    return missionwriter::actorBlock("CSoldier", "Grunt", soldierBlockLines(version, props));
}

// Hands the version to the loader through the static loadedVersion, so it has to be set before the
// load. The resets on both sides keep an old version from leaking in from an earlier load or out
// into the next one, which would then expect the wrong rows.
void loadSoldier(CSoldier& soldier, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CSoldier::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&soldier, in);
    resetLoadedVersions();
}

// The lines after the braced block whose opening line holds the marker, without their indent.
std::vector<std::string> linesAfterBlock(const std::string& text, const std::string& marker) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts the text at each newline. A last piece without a newline after it is dropped, since the
    // loop ends as soon as find reports none.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        // An empty line or one of tabs alone gives npos here, and substr would throw for a start
        // beyond the end. Held to the line's size, it yields an empty string instead.
        lines.push_back(line.substr(std::min(line.find_first_not_of('\t'), line.size())));
    }
    std::vector<std::string> after;
    bool opened = false;
    bool closed = false;
    // Walks through three phases: look for the marker, skip to the closing brace, then keep the
    // rest. The kept lines include any later closing braces, so callers should index from the
    // front and ask for a minimum size.
    for (const std::string& line : lines) {
        if (closed) {
            after.push_back(line);
        } else if (!opened) {
            // The marker may stand anywhere in the line. That line only opens the block, so it is
            // not itself tested as a closing brace.
            opened = line.find(marker) != std::string::npos;
        } else {
            // The first line that is nothing but a brace ends the block, and nesting is not
            // counted. The marked block must therefore hold no inner block.
            closed = line == "}";
        }
    }
    return after;
}

// The one actor a test names in its blocks.
CBraskActor* gNamedActor = nullptr;
// Serves as the property loader's name lookup. It compares the whole name with case, and gives
// null for other names or while no actor is set, which the tests read as an unknown name.
CBraskActor* findNamed(const char* const name) {
    return gNamedActor != nullptr && std::strcmp(name, gNamedActor->name) == 0 ? gNamedActor : nullptr;
}

// A soldier whose class motion range and footsteps the test controls and sees.
class WatchedSoldier : public CSoldier {
public:
    // Returned by the override below, so a test can switch the class's own motion range on without
    // having to find a motion that lies in it.
    bool inRange = false;
    std::vector<int32_t> footsteps;
    bool inClassMotionRange() override { return inRange; }
    // Only records the event, in order of arrival, in place of the soldier's own handling. A test
    // can then count the steps that advanceMotion raises.
    void handleFootstepEvent(const int32_t event) override { footsteps.push_back(event); }
};

class SoldierTest : public SoldierFixture {
protected:
    // The finder and the named actor are globals, while the actor itself is a local of a test.
    // Both are cleared here so that a later load cannot reach a soldier that no longer exists.
    void TearDown() override {
        setPropertyActorFinder(nullptr);
        gNamedActor = nullptr;
        SoldierFixture::TearDown();
    }
    static void putInState(CSoldier& s, const int32_t state) {
        s.motion.setMotion(state, 0.0f);
        // A failed ASSERT leaves only this helper, not the test that called it. The caller goes
        // on, so a state that did not take shows up here first and perhaps again in the caller's
        // own checks.
        ASSERT_EQ(s.currentState(), state);
    }
};

// ---------------------------------------------------------------------------------------------
// Class and construction

TEST_F(SoldierTest, RegistersAsAnEnemyWithItsFactory) {
    const SActorType* const type = findActorType("CSoldier");
    ASSERT_EQ(type, &CSoldier::actorType);
    EXPECT_EQ(type->parent, &CEnemy::actorType);
    EXPECT_EQ(type->currentVersion, 13);
    EXPECT_EQ(type->loadedVersion, &CSoldier::loadedVersion);
    EXPECT_EQ(CSoldier::loadedVersion, 13) << "the loaded-version word starts at the current version";
    EXPECT_EQ(type->factory, &CSoldier::create);
    EXPECT_EQ(type->size, static_cast<int32_t>(sizeof(CSoldier)));

    // The name is given in lower case on purpose: the lookup by class name must not depend on
    // case. The actor comes from the factory and belongs to the test, which destroys it at the
    // end.
    CBraskActor* const made = createActorByClassName("csoldier");
    ASSERT_NE(castActor<CSoldier>(made), nullptr);
    EXPECT_EQ(made->getActorType(), &CSoldier::actorType);
    EXPECT_TRUE(actorIsA(made, "CEnemy"));
    destroyActor(made);
}

TEST_F(SoldierTest, ConstructsWithItsDefaults) {
    const CSoldier s;
    // A slot of -1 means that no model part has been found for it. Index 0 is a real part, so zero
    // could not serve as the empty mark.
    for (int32_t slot = 0; slot < S::kPartCount; ++slot) {
        EXPECT_EQ(s.soldierParts[slot], -1) << slot;
    }
    for (const SBoneDissolve& d : s.boneDissolves) {
        EXPECT_EQ(d.bone, -1);
        EXPECT_EQ(d.part, -1);
        EXPECT_EQ(d.timeLeft, 0.0f);
    }
    EXPECT_EQ(s.postMode, 0);
    EXPECT_EQ(s.vehicle, nullptr);
    EXPECT_EQ(s.sideOfCar, 0);
    EXPECT_EQ(s.soldierType, 0);
    EXPECT_EQ(s.outfit, 0);
    EXPECT_STREQ(s.postModeCond, "none");
    EXPECT_EQ(s.hitPoints, 250.0f);
    EXPECT_EQ(s.maxHitPoints, 250.0f);
    EXPECT_STREQ(s.motion.getModelName(), "soldier.dfm");
    EXPECT_FLOAT_EQ(s.radius, 0.9f);
    EXPECT_FLOAT_EQ(s.height, 5.5f);
    EXPECT_EQ(s.victimHeight, 200.0f);
    EXPECT_EQ(s.smellDist, 10.0f);
    EXPECT_EQ(s.renderSecond, 1) << "the enemy's second pass runs";
    EXPECT_EQ(s.voiceLetter, 'a');
    EXPECT_EQ(s.loquaciousness, 1.0f);
    EXPECT_EQ(s.numCarryHands, 3);
    // Both twists must start as the identity rotation, w = 1 with the rest 0. An all-zero
    // quaternion is no rotation at all.
    for (const SQuat& q : {s.torsoTwist, s.torsoTwistTarget}) {
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_EQ(q.z, 0.0f);
    }
    EXPECT_EQ(s.rootMotionSuppressed, 0);
    EXPECT_EQ(s.boneDissolveNext, 0);

    // The persona and the grenades are dice: every value in range. The draw truncates toward 0, so
    // the lowest count comes only with the lowest draw.
    std::set<int32_t> grenades;
    // A single soldier could land in range by luck, so many are built and each one's persona is
    // checked. The grenade counts are gathered in an ordered set, whose first and last elements
    // are the lowest and highest drawn.
    for (int32_t i = 0; i < 400; ++i) {
        const CSoldier t;
        for (const float value : {t.courage, t.loyalty, t.marksmanship, t.evasiveness, t.intelligence, t.aggression,
                                  t.valor}) {
            EXPECT_GE(value, 0.5f);
            EXPECT_LE(value, 1.0f);
        }
        grenades.insert(t.grenadeCount);
    }
    // The lowest count, -3, needs the single lowest draw and may well not turn up in 400 tries.
    // The test therefore accepts -3 or -2 as the smallest, but insists that the highest, 5, was
    // seen.
    EXPECT_GE(*grenades.begin(), -3);
    EXPECT_LE(*grenades.begin(), -2) << "counts of none are drawn";
    EXPECT_EQ(*grenades.rbegin(), 5);
}

TEST_F(SoldierTest, TypeTableAndGroups) {
    struct Row {
        const char* model;
        int32_t type;
    };
    // The rows show that the file name is matched whole but without case: NAZI_BARROCK.DFM is type
    // 1, while "soldier" without its extension gives 0. Names outside the table also give 0.
    const Row models[] = {{"soldier.dfm", 1},      {"NAZI_BARROCK.DFM", 1}, {"argslave.dfm", 1},
                          {"ArgSlaveShirt.dfm", 1}, {"ggg_hazmat.dfm", 2},   {"ggg_elite.dfm", 3},
                          {"ss_soldier.dfm", 5},    {"ggg_jetpack.dfm", 6},  {"ggg_officer.dfm", 7},
                          {"ss_officer.dfm", 8},    {"stalker.dfm", 9},      {"diseased.dfm", 10},
                          {"MutateLiteV2.dfm", 10}, {"bigbat.dfm", 0},       {"soldier", 0},
                          {"", 0}};
    for (const Row& r : models) {
        EXPECT_EQ(S::soldierTypeOfModel(r.model), r.type) << r.model;
    }
    struct Group {
        int32_t type;
        bool elite, armoured, resists, faster;
    };
    // The four groups overlap without being the same. Type 6 may resist a mount but is in no other
    // group, and type 9 is in all but the elite. The rows 0, 11 and -1 show that numbers outside
    // the table fall in no group.
    const Group groups[] = {
        {0, false, false, false, false}, {1, false, false, false, false},
        {2, false, false, false, false}, {3, true, true, true, true},
        {4, false, false, false, false}, {5, true, true, true, true},
        {6, false, false, true, false}, {7, true, true, true, true},
        {8, true, true, true, true}, {9, false, true, true, true},
        {10, false, false, false, false}, {11, false, false, false, false},
        {-1, false, false, false, false},
    };
    for (const Group& g : groups) {
        EXPECT_EQ(S::isEliteType(g.type), g.elite) << g.type;
        EXPECT_EQ(S::isArmouredType(g.type), g.armoured) << g.type;
        EXPECT_EQ(S::mayResistMount(g.type), g.resists) << g.type;
        EXPECT_EQ(S::turnsFaster(g.type), g.faster) << g.type;
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(SoldierTest, EachVersionReadsItsRowsAndSavesOnlyTheCurrentOnes) {
    // This soldier only has to exist under the name Gate. The post and the vehicle both name him,
    // so a loaded pointer can be compared with his address.
    CSoldier post;
    std::snprintf(post.name, sizeof(post.name), "Gate");
    gNamedActor = &post;
    setPropertyActorFinder(findNamed);

    missionwriter::SSoldierProps props;
    // The values from here on differ from what the constructor or the enemy's lines leave behind.
    // A row that was read can thus be told from one that was skipped: speed, for example, is 1.75
    // against 1.0.
    props.speed = 1.75f;
    props.motionLine = "\"state07\",3";
    props.postMode = 4;
    props.ourPost = "Gate";
    props.vehicle = "Gate";
    props.sideOfCar = 2;
    props.holdPosFlag = 1;
    props.holdPosCond = "isDawn";
    props.persona[0] = 0.3f;
    props.persona[2] = 0.8f;
    props.persona[4] = 0.6f;
    // A pattern of 256 characters has to load in the versions that read it, while BadBlocks shows
    // that one of 300 is refused. The values are not kept, as the save below has no such lines.
    props.namePatterns[0] = std::string(256, 'f');
    props.namePatterns[2] = std::string(256, 'e');
    props.soldierType = 9;
    props.mind[1] = 0.9f;
    props.postModeFlag = 1;
    props.postModeCond = "isNight";
    props.currentPatrolPointIndex = 2;
    props.outfit = 3;
    props.grenadeCount = 4;
    for (int32_t version = 1; version <= 13; ++version) {
        SCOPED_TRACE(version);
        // The constructor rolls dice, and the same seed is set again before the second soldier is
        // built. Both then get the same grenade count, which is what a version without a grenade
        // row must leave untouched.
        seedRandom(5);
        CSoldier s;
        loadSoldier(s, soldierBlock(version, props), version);
        // Versions 1 to 10 carry the soldier's old rows. From 11 on those are gone, and the block
        // holds only the type, joined by the outfit in 12 and the grenade count in 13.
        const bool legacy = version < 11;
        EXPECT_FLOAT_EQ(s.speed, legacy ? 1.75f : 1.0f);
        EXPECT_STREQ(s.motion.motionName, "state07");
        EXPECT_EQ(s.postMode, legacy ? 4 : 0);
        EXPECT_EQ(s.ourPost, legacy ? &post : nullptr);
        EXPECT_EQ(s.vehicle, legacy ? &post : nullptr);
        EXPECT_EQ(s.sideOfCar, legacy ? 2 : 0);
        EXPECT_EQ(s.holdPosFlag, legacy ? 1 : 0);
        // Rows 9 and 23 both write the post condition; the later one wins where both are read.
        EXPECT_STREQ(s.postModeCond, version >= 8 && legacy ? "isNight" : (legacy ? "isDawn" : "none"));
        // Otherwise the enemy's own lines (0.2, then 0.5 each) hold.
        const bool talk = version >= 2 && version < 5;
        // The persona row exists in versions 3 and 4 only, one version later than the
        // talkativeness row, which starts at 2. Version 2 therefore gives loquaciousness 0.3 but
        // leaves courage at the enemy's 0.5.
        const bool persona = version >= 3 && version < 5;
        seedRandom(5);
        const CSoldier rolled;
        EXPECT_FLOAT_EQ(s.loquaciousness, talk ? 0.3f : 0.2f);
        EXPECT_FLOAT_EQ(s.courage, persona ? 0.8f : 0.5f);
        EXPECT_FLOAT_EQ(s.marksmanship, persona ? 0.6f : 0.5f);
        EXPECT_EQ(s.soldierType, version >= 4 ? 9 : 0);
        EXPECT_FLOAT_EQ(s.aggression, version >= 7 && legacy ? 0.9f : 0.5f);
        EXPECT_EQ(s.postModeFlag, version >= 8 && legacy ? 1 : 0);
        EXPECT_EQ(s.currentPatrolPointIndex, version >= 9 && legacy ? 2 : -1);
        EXPECT_EQ(s.outfit, version >= 12 ? 3 : 0);
        // Below version 13 no row sets the count, so it is still the one the constructor drew. The
        // soldier built from the same seed supplies that number, whatever it is.
        EXPECT_EQ(s.grenadeCount, version >= 13 ? 4 : rolled.grenadeCount);

        const std::string saved = saveText(s);
        // The newline after postMode keeps postModeFlag and postModeCond, which the save does
        // contain, from being counted as matches.
        for (const char* gone : {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern", "postMode\n",
                                 "vehicle", "sideOfCar"}) {
            EXPECT_EQ(countOf(saved, gone), 0) << gone;
        }
        // A count of two would mean that the soldier writes a value his base class has already
        // written. A count of zero would mean that it is lost on saving.
        for (const char* moved : {"speed", "courage", "aggression", "postModeFlag", "postModeCond", "holdPosCond",
                                  "largestPatrolPointIndex", "currentPatrolPointIndex", "nextPatrolPoint", "ourPost"}) {
            EXPECT_EQ(countOf(saved, moved), 1) << moved << ": the enemy's own line only";
        }
        // After the motion state block: the type, the outfit and the grenades, without comments.
        const std::vector<std::string> tail = linesAfterBlock(saved, "motion state");
        ASSERT_GE(tail.size(), 3u);
        EXPECT_EQ(tail[0], std::to_string(s.soldierType));
        EXPECT_EQ(tail[1], std::to_string(s.outfit));
        EXPECT_EQ(tail[2], std::to_string(s.grenadeCount));

        CSoldier again;
        // The saved text is always in the current layout, so it is read back with kVersion and not
        // with the version of the loop. The finder is still in place, so a saved post name
        // resolves again.
        loadSoldier(again, saved, S::kVersion);
        // Comparing the two saves as text covers each field that is written, including those the
        // checks below do not name.
        EXPECT_EQ(saveText(again), saved) << "the save reloads to the same values";
        EXPECT_EQ(again.soldierType, s.soldierType);
        EXPECT_EQ(again.outfit, s.outfit);
        EXPECT_EQ(again.grenadeCount, s.grenadeCount);
    }
}

TEST_F(SoldierTest, ValuesOutsideTheTablesLoadAsTheyAre) {
    // The type, outfit and grenade count are compared, never used as indices.
    missionwriter::SSoldierProps props;
    props.soldierType = 99;
    props.outfit = -7;
    // Two thousand million still fits a signed 32-bit number, whose limit is 2147483647. A loader
    // that clamped or narrowed the count would change it.
    props.grenadeCount = 2000000000;
    CSoldier s;
    loadSoldier(s, soldierBlock(13, props), 13);
    EXPECT_EQ(s.soldierType, 99);
    EXPECT_EQ(s.outfit, -7);
    EXPECT_EQ(s.grenadeCount, 2000000000);
    CSoldier again;
    loadSoldier(again, saveText(s), 13);
    EXPECT_EQ(saveText(again), saveText(s));

    // Negative persona values of old blocks become 0; actors named nowhere become none.
    missionwriter::SSoldierProps old;
    // The two negative values sit in rows that no single version reads together. Courage comes
    // from the persona row, so it is loaded as version 4; the intelligence row is read later, so a
    // version 8 block tests it.
    old.persona[2] = -1.0f;
    old.mind[0] = -2.0f;
    old.vehicle = "Nobody";
    old.ourPost = "Nowhere";
    CSoldier t;
    loadSoldier(t, soldierBlock(4, old), 4);
    EXPECT_EQ(t.courage, 0.0f);
    EXPECT_EQ(t.vehicle, nullptr);
    EXPECT_EQ(t.ourPost, nullptr);
    CSoldier u;
    loadSoldier(u, soldierBlock(8, old), 8);
    EXPECT_EQ(u.intelligence, 0.0f);
}

TEST_F(SoldierTest, BadBlocks) {
    struct Case {
        const char* what;
        int32_t version;
        missionwriter::SSoldierProps props;
        const char* message;
    };
    // Each text case uses a version that still reads its row; in another version the overlong text
    // would not be looked at. The texts themselves are filled in below the table.
    Case cases[] = {{"flee pattern", 3, {}, "fleeNamePattern"},
                    {"escape pattern", 5, {}, "escapeNamePattern"},
                    {"evade pattern", 9, {}, "evadeNamePattern"},
                    {"hold condition", 10, {}, "holdPosCond"},
                    {"post condition", 8, {}, "postModeCond"},
                    {"version 0", 0, {}, "class version"},
                    {"version 14", 14, {}, "class version"}};
    cases[0].props.namePatterns[0] = std::string(300, 'f');
    cases[1].props.namePatterns[1] = std::string(300, 's');
    cases[2].props.namePatterns[2] = std::string(300, 'e');
    cases[3].props.holdPosCond = std::string(100, 'h');
    cases[4].props.postModeCond = std::string(100, 'p');
    for (const Case& k : cases) {
        // The writer is kept to layouts that exist, 1 to 13. For versions 0 and 14 the text is
        // thus well formed and only the number passed to the loader is wrong, so the refusal can
        // come from nothing else.
        const std::string text = soldierBlock(std::clamp(k.version, 1, 13), k.props);
        // The load runs in a child process, because a refusal ends the program with exit code 1.
        // The message is looked for in what the child writes to its error stream.
        EXPECT_EXIT(
            {
                CSoldier t;
                loadSoldier(t, text, k.version);
            },
            ExitedWithCode(1), HasSubstr(k.message))
            << k.what << ": refused, not overrun";
    }

    expectNewerClassVersionRefused("CSoldier", 14);
}

// ---------------------------------------------------------------------------------------------
// Respawn and sets

TEST_F(SoldierTest, RespawnStandsReadyAndForgetsThePatrolUnlessDiseased) {
    // Type 10 is the one that keeps its patrol route through a respawn. The other three stand for
    // the types that must lose it.
    for (const int32_t type : {1, 6, 9, 10}) {
        SCOPED_TRACE(type);
        CSoldier& s = soldier(type == 10 ? "diseased.dfm" : "soldier.dfm");
        // The type is set by hand after set-up, so that types 6 and 9 can be tried on the plain
        // soldier's model.
        s.soldierType = type;
        std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "route*");
        // The soldier is put to sleep first, as one waiting in a pool would be. Otherwise the
        // check for CREATE_LIVE would pass even if spawn left the status alone.
        s.createStatus = CREATE_DORMANT;
        s.spawn(CVector{20.0f, 0.0f, 20.0f}, CVector{0.0f, 1.0f, 0.0f});
        EXPECT_EQ(s.createStatus, CREATE_LIVE);
        EXPECT_EQ(s.position.x, 20.0f);
        EXPECT_EQ(s.desiredState, 1);
        ASSERT_NE(s.motion.getCurrentMotion(), nullptr);
        EXPECT_STREQ(s.motion.getCurrentMotion()->name, "standready");
        EXPECT_EQ(s.currentState(), creaturerig::kSoldierReadyState);
        EXPECT_STREQ(s.patrolNamePattern, type == 10 ? "route*" : "");
        EXPECT_FLOAT_EQ(s.morale, s.courage + s.loyalty);
    }
    // The grenades of a respawn are dice of their own range.
    std::set<int32_t> grenades;
    CSoldier& s = soldier();
    for (int32_t i = 0; i < 200; ++i) {
        // Spawning him again in place rolls a new count each time. Its range starts at -2, one
        // above that of construction, and -2 again needs the lowest draw, so the check below also
        // accepts -1 as the smallest.
        s.spawn(s.position, s.angles);
        grenades.insert(s.grenadeCount);
    }
    EXPECT_GE(*grenades.begin(), -2);
    EXPECT_LE(*grenades.begin(), -1);
    EXPECT_EQ(*grenades.rbegin(), 5);
}

// A pooled soldier respawned leaves his last life behind: a soldier who was maimed, fed on,
// resisted, disarmed, cowered, fell and was blown apart comes back whole; he bleeds nothing, and
// at his next death he lays his blood pool.
TEST_F(SoldierTest, ARespawnedSoldierStartsHisNewLifeWhole) {
    GoreRecorder gore;
    CSoldier& s = soldier();
    // Every field set from here to the mount position gets a value other than its fresh one. A
    // field that spawn forgets then keeps its odd value and fails its own check below.
    s.bodyState = 2;
    s.blownApart = 1;
    s.feedTimer = 6.0f;
    s.drainLevel = 3;
    s.brokeFree = 1;
    s.resistTimer = 2.0f;
    s.disarmed = 1;
    s.cowering = 1;
    s.fallStartHeight = 40.0f;
    s.harpoonedFromFront = 1;
    s.lastMountPosition = CVector{5.0f, 5.0f, 5.0f};
    s.createStatus = CREATE_DORMANT;
    s.spawn(CVector{20.0f, 0.0f, 20.0f}, CVector{0.0f, 1.0f, 0.0f});
    ASSERT_EQ(s.createStatus, CREATE_LIVE);
    EXPECT_EQ(s.bodyState, 0);
    EXPECT_EQ(s.blownApart, 0);
    EXPECT_EQ(s.feedTimer, 0.0f);
    EXPECT_EQ(s.drainLevel, 0);
    EXPECT_EQ(s.brokeFree, 0);
    EXPECT_EQ(s.resistTimer, 0.0f);
    EXPECT_EQ(s.disarmed, 0);
    EXPECT_EQ(s.cowering, 0);
    EXPECT_EQ(s.fallStartHeight, 0.0f);
    EXPECT_EQ(s.harpoonedFromFront, 0);
    EXPECT_EQ(s.lastMountPosition.x, 0.0f);

    const float whole = s.hitPoints;
    // Wounds cost hit points over time. After half a second the count must be unchanged, which
    // shows that the maiming no longer counts and not just that bodyState reads 0.
    s.updateWounds(0.5f);
    EXPECT_FLOAT_EQ(s.hitPoints, whole) << "a whole soldier bleeds nothing";

    // Dead again: one pool under him.
    SDamageInfo hit;
    hit.hitPoint = s.position + CVector{0.0f, 0.0f, 5.0f};
    s.die(hit);
    // The lying state is entered directly rather than by playing the death through. This makes the
    // test independent of how long the motions before it last.
    s.motion.setMotion(259, 0.0f);
    ASSERT_EQ(s.currentState(), 259);
    // The state is handled twice on purpose. The first call lays the pool and the second must not
    // lay another, so the count stays at one however long he lies there.
    s.handleMotionState(259, kFrame);
    s.handleMotionState(259, kFrame);
    EXPECT_EQ(gore.pools.size(), 1u);
}

TEST_F(SoldierTest, EnteringASetChoosesThePathCells) {
    CSoldier& s = soldier();
    // One soldier goes through all the types, so the mask must be assigned afresh each time. Type
    // 6 gets 0x48, which is 0x40 with 0x08 added, and type 7 right after it must be back at 0x40
    // alone.
    for (int32_t type = 0; type <= 10; ++type) {
        s.soldierType = type;
        s.enterSet();
        EXPECT_EQ(s.pathRequest.getCellMask(), type == 6 ? 0x48 : 0x40) << type;
    }
}

// ---------------------------------------------------------------------------------------------
// Shared routines

TEST_F(SoldierTest, MotionStateSets) {
    struct Row {
        int32_t state;
        bool aiming, dodge, fidget;
    };
    // The states are picked in pairs on either side of a range's edge, such as 16 and 17 or 19 and
    // 20, so a limit that is off by one shows up. States 63 and 64 are both aiming and dodging,
    // while 105 and 110 are dodges without aim.
    const Row rows[] = {{16, false, false, false}, {17, true, false, false}, {19, true, false, false},
                        {20, false, false, false}, {24, false, false, false}, {29, true, false, false},
                        {30, true, false, false}, {62, false, false, false}, {63, true, true, false},
                        {64, true, true, false}, {65, false, false, false}, {66, true, false, false},
                        {83, true, false, false}, {84, false, false, false}, {88, false, false, false},
                        {89, true, false, false}, {103, true, false, false}, {104, false, false, false},
                        {105, false, true, false}, {110, false, true, false}, {111, false, false, false},
                        {114, true, false, false}, {123, true, false, false}, {148, false, false, false},
                        {154, true, false, false}, {166, true, false, false}, {170, false, false, false},
                        {174, true, false, false}, {175, false, false, false}, {294, false, false, false},
                        {295, false, false, true}, {311, false, false, true}, {312, false, false, false},
                        {-1, false, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(S::isAimingMotionState(r.state), r.aiming) << r.state;
        EXPECT_EQ(S::isDodgeMotionState(r.state), r.dodge) << r.state;
        EXPECT_EQ(S::isIdleFidgetMotionState(r.state), r.fidget) << r.state;
    }
    // The diagonal of a square with side 3 has a squared length of 9 + 9 = 18. Squaring the result
    // avoids writing out the root.
    EXPECT_FLOAT_EQ(S::diagonalOf(3.0f) * S::diagonalOf(3.0f), 18.0f);
}

TEST_F(SoldierTest, OnFeetUnlessFallenLegless) {
    WatchedSoldier& s = soldier<WatchedSoldier>();
    // The shin slots must be filled before the loop, because a slot without a part counts as a
    // shin that is gone and every row would read as off his feet.
    fillSlot(s, S::kPartLShin, "lshin");
    fillSlot(s, S::kPartRShin, "rshin");
    struct Row {
        const char* what;
        int32_t state;
        bool left, right, inRange, onFeet;
    };
    // One shin is enough to stand on, and losing both overrides even an aiming state. The fallen
    // states form two spans, 213 to 228 and 315 to 320, and the rows test their edges and the gap
    // between them.
    const Row rows[] = {
        {"standing", 0, true, true, false, true},          {"one shin gone", 0, false, true, false, true},
        {"both shins gone", 0, false, false, false, false}, {"both gone while aiming", 17, false, false, false, false},
        {"first fallen state", 213, true, true, false, false}, {"last of the first span", 228, true, true, false, false},
        {"between the spans", 229, true, true, false, true}, {"second span", 315, true, true, false, false},
        {"its end", 320, true, true, false, false},        {"after it", 321, true, true, false, true},
        {"in the class range", 0, true, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        putInState(s, r.state);
        s.motion.setPartStatus(s.soldierParts[S::kPartLShin], r.left ? 1 : 0);
        s.motion.setPartStatus(s.soldierParts[S::kPartRShin], r.right ? 1 : 0);
        // Feeds the overridden range query. The row that uses it has both shins and a standing
        // state, so the class's own range alone must take him off his feet.
        s.inRange = r.inRange;
        EXPECT_EQ(s.isOnFeet(), r.onFeet);
    }
    // Without shin slots (set-up fills none for a model outside the type table) both read as gone.
    writeSoldierModel("grunt", creaturerig::soldierRig());
    // The rig is the same as before and only the file name is unknown to the type table. The
    // answer therefore hangs on the empty slots, not on what the model contains.
    CSoldier& bare = soldier("grunt.dfm");
    EXPECT_FALSE(bare.isOnFeet());
}

TEST_F(SoldierTest, BoxBasePointInTheSoldiersFrameAndTheWorld) {
    CSoldier& s = soldier("soldier.dfm", CVector{10.0f, 2.0f, 20.0f}, kPi / 2.0f);
    // The box is lopsided so that its middle differs from the origin. The expected x is (-1 + 3) /
    // 2 = 1 and y is (0 + 6) / 2 = 3, while z lies 0.4 in from the low face at -3, giving -2.6.
    s.box = CBoundingBox3D{{-1.0f, 0.0f, -3.0f}, {3.0f, 6.0f, 1.0f}};
    const CVector local = s.boxBasePoint();
    EXPECT_FLOAT_EQ(local.x, 1.0f);
    EXPECT_FLOAT_EQ(local.y, 3.0f);
    EXPECT_FLOAT_EQ(local.z, -2.6f);
    const CVector world = s.localBoxPointToWorld();
    CVector back;
    // The world point is taken back into the soldier's frame by the actor's own inverse. This
    // tests position and turn together without fixing which way a positive yaw goes.
    s.worldToLocal(back, world);
    EXPECT_NEAR(back.x, local.x, 1e-4f);
    EXPECT_NEAR(back.y, local.y, 1e-4f);
    EXPECT_NEAR(back.z, local.z, 1e-4f);
    // Turned a quarter round about the vertical: the local x runs along the world's -z or +z.
    EXPECT_NEAR(std::fabs(world.z - 20.0f), 1.0f, 1e-4f);
    // A turn about the vertical leaves heights alone, so the world height is the soldier's 2 plus
    // the local 3.
    EXPECT_NEAR(world.y, 5.0f, 1e-4f);
}

TEST_F(SoldierTest, ADebugLineRunsFromTheColourToWhite) {
    // Drawing untextured selects the plain white picture.
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    // Set-up may have drawn things already. With the record emptied, any line list found below
    // comes from the one call that follows.
    vyxnull::clearCalls();
    S::drawDebugLine(CVector{1.0f, 2.0f, 3.0f}, CVector{4.0f, 5.0f, 6.0f}, 0xFF00FF00u);
    std::vector<vyxnull::SListCall> lines;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        if (list.name == "lineListD3DL") {
            lines.push_back(list);
        }
    }
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].count, 2);
    const SVertexD3DL a = lines[0].vertex<SVertexD3DL>(0);
    const SVertexD3DL b = lines[0].vertex<SVertexD3DL>(1);
    EXPECT_EQ(a.color, 0xFF00FF00u);
    EXPECT_EQ(b.color, 0xFFFFFFFFu);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.z, 3.0f);
    EXPECT_EQ(b.y, 5.0f);
    // Both ends take their colour from the middle of the picture. As the picture is all white, it
    // leaves the vertex colours unchanged.
    for (const SVertexD3DL& v : {a, b}) {
        EXPECT_EQ(v.u, 0.5f);
        EXPECT_EQ(v.v, 0.5f);
    }
}

TEST_F(SoldierTest, BoneDissolvesRingRound) {
    CSoldier& s = soldier();
    // Set-up's dress hides some parts: start from all shown.
    s.motion.showAllParts();
    const int32_t parts = s.motion.getPartCount();
    // The loop below uses part numbers up to 20, so the model needs at least 21 parts for each of
    // them to be real.
    ASSERT_GE(parts, 21);
    // Fills the whole ring once, with entry i holding part i. The checks further down rely on this
    // to tell which part belongs to the entry being replaced.
    for (int32_t i = 0; i < S::kBoneDissolveCount; ++i) {
        s.startBoneDissolve(i % 5, i);
        EXPECT_EQ(s.boneDissolves[i].timeLeft, 1.5f);
    }
    EXPECT_EQ(s.boneDissolveNext, 0) << "the ring wraps from 20 to 0";
    for (int32_t part = 0; part < parts; ++part) {
        EXPECT_TRUE(s.motion.getPartStatus(part)) << "nothing hidden while they run";
    }
    // The 21st finishes the oldest at once.
    s.startBoneDissolve(3, 20);
    // Entry 0 still had time left when it was taken over, so its part 0 is hidden at once.
    // Otherwise that part would stay visible for good, as nothing would remember it.
    EXPECT_FALSE(s.motion.getPartStatus(0));
    EXPECT_EQ(s.boneDissolves[0].bone, 3);
    EXPECT_EQ(s.boneDissolves[0].part, 20);
    EXPECT_EQ(s.boneDissolveNext, 1);
    // A new dissolve without a part leaves the old part shown; a finished entry hides nothing.
    s.startBoneDissolve(4, -1);
    EXPECT_TRUE(s.motion.getPartStatus(1));
    EXPECT_EQ(s.boneDissolves[1].part, -1);
    // With its time run out, entry 2 counts as finished. Taking it over must not hide part 2,
    // which the test still finds shown.
    s.boneDissolves[2].timeLeft = 0.0f;
    s.startBoneDissolve(4, 7);
    EXPECT_TRUE(s.motion.getPartStatus(2));
}

TEST_F(SoldierTest, MotionAndTimersAdvanceAsAnEnemys) {
    WatchedSoldier& s = soldier<WatchedSoldier>();
    putInState(s, creaturerig::kSoldierWalkState);
    // Nine steps of a thirtieth cover 0.3 seconds of the walk, enough for both footsteps of the
    // cycle to be reached.
    for (int32_t i = 0; i < 9; ++i) {
        s.advanceMotion(kFrame);
    }
    EXPECT_EQ(s.footsteps, (std::vector<int32_t>{creaturerig::kSoldierFootstepEvent, creaturerig::kSoldierFootstepEvent}))
        << "both footsteps of the walk's first cycle";
    s.footsteps.clear();
    // A step that is not a number must raise no events. Every comparison with it is false, so a
    // loop over passed events could otherwise misjudge where it stands.
    s.advanceMotion(std::nanf(""));
    EXPECT_TRUE(s.footsteps.empty());

    s.speakTimer = 1.0f;
    s.attackTimer = 0.1f;
    // The speech timer goes from 1.0 to 0.75. The attack timer has only 0.1 left, less than the
    // step, and must stop at 0 and not run on to -0.15.
    s.updateTimers(0.25f);
    EXPECT_FLOAT_EQ(s.speakTimer, 0.75f);
    EXPECT_EQ(s.attackTimer, 0.0f);
}

TEST_F(SoldierTest, AnAnswerIsASoldierLine) {
    CSoldier& s = soldier();
    s.playSpeech(10);
    EXPECT_EQ(playedCount("soldier-hurtresponse-a-01"), 1);
    // The first line sets a wait before he speaks again. Clearing it lets the second line through
    // at once, so both numbers can be tested on one soldier.
    s.speakTimer = 0.0f;
    s.playSpeech(16);
    EXPECT_EQ(playedCount("soldier-panicresponse-a-01"), 1);
}

}  // namespace
