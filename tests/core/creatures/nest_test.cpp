// The nest: set-up, properties, births on its signal, lost parts and hits passed to tentacles.
#include "tests/core/creatures/MaraisreqFixture.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "tests/core/creatures/RigFatal.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/gun.h"
#include "core/creatures/nest.h"
#include "core/effects/bodyPart.h"
#include "support/COutStreamMemory.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/nestrig.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/nestwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using N = CNest;
// One step of the game clock in seconds; 10 frames make a third of a second and 60 make two
// seconds.
constexpr float kFrame = 1.0f / 30.0f;

// An enemy under a game class's name, for the source filter.
class NamedEnemy : public CEnemy {
public:
    // The record is kept as a bare pointer and not owned, so it must outlive the enemy; the damage
    // test declares it just before the enemy in the same scope.
    explicit NamedEnemy(const SActorType* record) : record(record) {}
    const SActorType* getActorType() const override { return record; }
    const SActorType* record;
};

// The maraisreq fixture with the nest's rig ("nest"), debris recorded and a mission that holds
// what a test adds to it.
class NestTest : public MaraisreqFixture {
protected:
    // The base set-up runs first because the rig's files go into the folder it prepares. Mission
    // state is cleared last, so that an event set by one test cannot start a birth in the next.
    void SetUp() override {
        MaraisreqFixture::SetUp();
        for (const auto& [path, bytes] : creaturerig::creatureFiles("nest", creaturerig::nestRig())) {
            folder.write(path, bytes);
        }
        addColourTexture("white", 0xFFFFFFFF);
        gEventList->clearMissionState();
    }
    // Frees the actors that nest() and spare() allocated and handed to the mission, while the base
    // fixture is still up. References returned by those helpers are dead from here on.
    void TearDown() override {
        gMission.freeMemory();
        gEventList->clearMissionState();
        MaraisreqFixture::TearDown();
    }

    // A nest set up at the point; upsideDown hangs it from a ceiling.
    N& nest(const CVector& at = {32.0f, 0.0f, 10.0f}, const bool upsideDown = false) {
        // The nest is allocated bare because the mission takes it over; no test deletes it. It is
        // placed before it is linked and set up, and the pose is updated at the end so that a test
        // can ask for bones or birth points before any frame has run. Hanging is a half turn about
        // z.
        N* const n = new N();
        std::snprintf(n->name, sizeof(n->name), "Nest");
        n->setPositionAndOrientation(at, CVector{0.0f, 0.0f, upsideDown ? kPi : 0.0f});
        gMission.addActor(n);
        n->linkIntoWorld();
        n->setup();
        n->motion.updatePose();
        return *n;
    }
    // A maraisreq of the mission waiting dormant for a birth.
    CMaraisreq& spare(const char* const name) {
        // Stands at z 60, well away from the nest's default place at z 10, so finding it later at
        // the birth point shows that it was moved there.
        CMaraisreq* const young = new CMaraisreq();
        std::snprintf(young->name, sizeof(young->name), "%s", name);
        young->setPositionAndOrientation(CVector{5.0f, 0.0f, 60.0f}, CVector{0.0f, 0.0f, 0.0f});
        gMission.addActor(young);
        young->setup();
        young->spawnType = 2;
        gMission.activateActor(young, false);
        return *young;
    }
    // Steps this nest alone; other actors of the mission get no process call from here. The event
    // list is updated after the nest in each frame, so an event set before run() is already there
    // when the nest first looks.
    static void run(N& n, const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            n.process(kFrame);
            gEventList->update();
        }
    }
    // Counts by slot, from the first tentacle slot on, and takes a non-zero part status as shown.
    static int32_t shownTents(const N& n) {
        int32_t shown = 0;
        for (int32_t i = 0; i < N::kTentCount; ++i) {
            shown += n.motion.getPartStatus(n.nestParts[N::kSlotTentFirst + i]) ? 1 : 0;
        }
        return shown;
    }
    // Hides the part directly, without going through takeDamage, so no hit points are lost. The
    // nest can only react to the loss in its next process call.
    static void cutSlot(N& n, const int32_t slot) { n.motion.setPartStatus(n.nestParts[slot], 0); }
    // The part is an index into the model's parts, not a slot, so callers go through nestParts
    // first; -1 means that no part was hit. Source and owner are left at their defaults unless a
    // test fills them in.
    static SDamageInfo hitOn(const int32_t part, const float amount, const int32_t type = kDamageBullet) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        d.hitPart = part;
        d.bloodFactor = 1.0f;
        d.direction = CVector{0.0f, 0.0f, 20.0f};
        return d;
    }
    // Each test gets a fresh fixture from GoogleTest, so the recorder starts empty and piece
    // counts can be compared exactly.
    DebrisRecorder debris;
};

// ---------------------------------------------------------------------------------------------
// Construction, set-up and properties

TEST_F(NestTest, ConstructionAndSetUp) {
    // Only constructed, never set up: hit points stand at 500 instead of the 3000 that setup
    // gives, and every slot holds -1 because no part has been looked up yet.
    N fresh;
    EXPECT_STREQ(fresh.motion.modelName, "nest.dfm");
    EXPECT_FLOAT_EQ(fresh.hitPoints, 500.0f);
    EXPECT_FLOAT_EQ(fresh.radius, 4.5f);
    EXPECT_FLOAT_EQ(fresh.hullStepHeight, 1.6f);
    EXPECT_TRUE(std::all_of(std::begin(fresh.nestParts), std::end(fresh.nestParts), [](int32_t p) { return p == -1; }));

    N& n = nest();
    EXPECT_FLOAT_EQ(n.hitPoints, 3000.0f);
    EXPECT_FLOAT_EQ(n.maxHitPoints, 3000.0f);
    EXPECT_EQ(n.bloodType, 2);
    EXPECT_GE(n.birthBone, 0);
    EXPECT_EQ(n.nestDead, 0);
    // Goes from slot to model part, to that part's parent, and back to the slot holding the
    // parent. It gives -1 when no slot holds the parent, which is what the anchor, as root of the
    // nest's own parts, must return.
    const auto parentSlot = [&](const int32_t slot) {
        const int32_t parent = n.partParent[n.nestParts[slot]];
        for (int32_t s = 0; s < N::kSlotCount; ++s) {
            if (n.nestParts[s] == parent) {
                return s;
            }
        }
        return -1;
    };
    EXPECT_EQ(parentSlot(N::kSlotAnchor), -1);
    for (int32_t i = 0; i < N::kFinalCount; ++i) {
        EXPECT_EQ(parentSlot(N::kSlotFinalFirst + i), N::kSlotAnchor);
    }
    // Tentacles are numbered from 1, which leaves 0 free to mean the anchor. The links form
    // chains: 5 hangs from 6, 6 from 7 and 7 from the anchor.
    const struct {
        int32_t tent;
        int32_t parentTent;  // 0: the anchor
    } tree[] = {{1, 2}, {2, 0}, {3, 4}, {4, 0}, {5, 6}, {6, 7}, {7, 0},
                {8, 0}, {9, 0}, {10, 9}, {11, 0}, {12, 13}, {13, 0}, {14, 0}};
    for (const auto& link : tree) {
        EXPECT_EQ(parentSlot(N::tentSlot(link.tent)), link.parentTent == 0 ? N::kSlotAnchor : N::tentSlot(link.parentTent))
            << "tent " << link.tent;
    }
    // There is room for two points although one is expected. The count is asserted before
    // points[0] is read, because the array is not filled in here.
    CVector points[2];
    ASSERT_EQ(n.getTargetPoints(points), 1);
    EXPECT_FLOAT_EQ(points[0].y, (n.box.min.y + n.box.max.y) * 0.5f);
}

// Takes away a bone, a tentacle part and the anchor in turn, passing the missing name again as the
// last argument of each call.
TEST_F(NestTest, AModelWithoutItsBirthBoneOrPartsStops) {
    expectSetupStopsWithout<N>(folder, creaturerig::nestRig(), "nest", "BIP_VAG_LEFT_A_01", "", "BIP_VAG_LEFT_A_01");
    expectSetupStopsWithout<N>(folder, creaturerig::nestRig(), "nest", "", "tent_part_14", "tent_part_14");
    expectSetupStopsWithout<N>(folder, creaturerig::nestRig(), "nest", "", "anchor", "anchor");
}

// Builds a nest's mission text with the property groups in class order, from the base actor
// through character and enemy to the nest, each with its own version.
std::string nestBlock(const missionwriter::SNestProps& props) {
    missionwriter::CBlock lines;
    missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
    missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
    missionwriter::nestProps(lines, props);
    return missionwriter::actorBlock("CNest", "Nest", lines);
}

// The input stream works on the caller's block, which stays alive for the whole call. The result's
// length is taken from tell(), so the output needs no terminating zero.
std::string loadAndSave(N& n, const std::string& block) {
    CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
    CBraskActor::load(&n, in);
    COutStreamMemory out;
    CBraskActor::save(&n, out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

TEST_F(NestTest, PropertiesAndTheirErrors) {
    missionwriter::SNestProps props;
    props.birthEvent = "birthNow";
    N n;
    // Loaded versions are static and shared by all nests, so they are reset before a load that
    // should count as current.
    resetLoadedVersions();
    const std::string saved = loadAndSave(n, nestBlock(props));
    EXPECT_STREQ(n.birthEvent, "birthNow");
    // The round trip is checked on the saved text: loading it into a second nest and saving again
    // must give the same bytes. The hand-built block itself is not compared.
    N again;
    EXPECT_EQ(loadAndSave(again, saved), saved);

    // EXPECT_EXIT runs its statement in a child process, so neither the exit nor the changed
    // static loadedVersion reaches the tests that follow.
    for (const int32_t version : {1, 2}) {
        EXPECT_EXIT(
            {
                N old;
                N::loadedVersion = version;
                loadAndSave(old, nestBlock(props));
            },
            testing::ExitedWithCode(1), testing::HasSubstr("Legacy version not supported"))
            << version;
    }
    missionwriter::SNestProps longEvent;
    // A hundred characters are too many for the field, and the load must stop with a message
    // naming it instead of cutting the text short.
    longEvent.birthEvent = std::string(100, 'e');
    EXPECT_EXIT(
        {
            N n2;
            resetLoadedVersions();
            loadAndSave(n2, nestBlock(longEvent));
        },
        testing::ExitedWithCode(1), testing::HasSubstr("birthEvent"));
    expectNewerClassVersionRefused("CNest", 4);
}

// ---------------------------------------------------------------------------------------------
// Births

TEST_F(NestTest, ABirthComesAThirdOfASecondAfterTheSignal) {
    hero(CVector{32.0f, 0.0f, 100.0f});
    CMaraisreq& young = spare("young");
    N& n = nest();
    std::snprintf(n.birthEvent, sizeof(n.birthEvent), "birthNow");
    run(n, 5);
    EXPECT_NE(n.motion.desiredState, N::kStateBirth) << "no birth while the condition is false";
    // The event is true for a single frame. That is enough to start the birth motion, and clearing
    // it keeps a second birth from being asked for, which would upset the count of 40 debris
    // pieces below.
    gEventList->setPersistentEvent("birthNow", true);
    run(n, 1);
    EXPECT_EQ(n.motion.desiredState, N::kStateBirth);
    gEventList->setPersistentEvent("birthNow", false);
    EXPECT_EQ(playedCount("nest_birth?.wav @ 2"), 1);
    // -1 stands for not seen yet. The signal frame is the first after which birthDelay is above
    // zero, and the birth frame is the first with the young live; the search gives up after 120
    // frames, or four seconds.
    int32_t signalFrame = -1;
    int32_t bornFrame = -1;
    for (int32_t frame = 0; frame < 120 && bornFrame < 0; ++frame) {
        run(n, 1);
        if (signalFrame < 0 && n.birthDelay > 0.0f) {
            signalFrame = frame;
        }
        if (young.createStatus == CREATE_LIVE) {
            bornFrame = frame;
        }
    }
    ASSERT_GE(signalFrame, 0) << "the birth motion signals";
    ASSERT_GE(bornFrame, 0) << "the spare maraisreq is born";
    // A third of a second is 10 frames, and the margin of one and a half frames lets 9, 10 or 11
    // pass, which absorbs rounding in the countdown.
    EXPECT_NEAR((bornFrame - signalFrame) * kFrame, 1.0f / 3.0f, 1.5f * kFrame);
    // Only x and z are compared; the young's height is not checked here.
    const CVector expected = n.birthPoint();
    EXPECT_NEAR(young.position.x, expected.x, 1e-3f);
    EXPECT_NEAR(young.position.z, expected.z, 1e-3f);
    ASSERT_EQ(debris.pieces.size(), 40u);
    CVector mouth;
    CVector opening;
    // The bone's position comes out in the nest's own space, so it still has to go through
    // localToWorld before it can be compared with debris in the world.
    n.motion.getBoneWorldMatrix(opening, n.birthBone);
    n.localToWorld(mouth, opening);
    for (const auto& d : debris.pieces) {
        EXPECT_EQ(d.type, 7);
        EXPECT_FLOAT_EQ(d.size, 0.4f);
        EXPECT_FLOAT_EQ(d.life, 3.0f);
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
        EXPECT_NEAR(d.position.y, mouth.y, 1e-3f) << "all debris start at the opening";
        EXPECT_NEAR(d.velocity.length(), 5.0f, 1e-3f);
    }
}

TEST_F(NestTest, ACeilingNestBirthsAlongTwoAxes) {
    N& standing = nest(CVector{20.0f, 0.0f, 10.0f});
    N& hanging = nest(CVector{40.0f, 20.0f, 10.0f}, true);
    // The centre of the box in world space. Measuring from it takes out each nest's place and
    // leaves only the birth offset.
    const auto centre = [](const N& n) {
        CVector c;
        return n.localToWorld(c, (n.box.min + n.box.max) * 0.5f);
    };
    // A length of 4 together with a z of 4 leaves nothing for x and y, so the standing nest's
    // offset lies wholly along z.
    const CVector s = standing.birthPoint() - centre(standing);
    EXPECT_NEAR(s.length(), 4.0f, 1e-3f);
    EXPECT_NEAR(s.z, 4.0f, 1e-3f);
    // Two offsets of 4 at right angles give 4 times the root of 2, about 5.66. Only the length is
    // checked, not which axes are used.
    const CVector h = hanging.birthPoint() - centre(hanging);
    EXPECT_NEAR(h.length(), 4.0f * std::sqrt(2.0f), 1e-3f);
}

TEST_F(NestTest, AConditionWithASyntaxErrorBringsNoBirth) {
    N& n = nest();
    std::snprintf(n.birthEvent, sizeof(n.birthEvent), "birthNow &&& (");
    // The event named in the condition is true, so the broken syntax is all that holds the birth
    // back.
    gEventList->setPersistentEvent("birthNow", true);
    run(n, 30);
    EXPECT_NE(n.motion.desiredState, N::kStateBirth);
}

// ---------------------------------------------------------------------------------------------
// Death by lost crown

TEST_F(NestTest, TheFifthLostFinalPartKillsIt) {
    N& n = nest();
    EXPECT_EQ(n.finalPartsLeft(), 6);
    // Four of the six final parts go, leaving two, and the nest lives. The fifth cut leaves one
    // and kills it on the next frame, since the parts are counted in process.
    for (int32_t i = 0; i < 4; ++i) {
        cutSlot(n, N::kSlotFinalFirst + i);
    }
    run(n, 3);
    EXPECT_EQ(n.deathState(), 0) << "two final parts left";
    cutSlot(n, N::kSlotFinalFirst + 4);
    // Taken before the fatal frame so that the later zero shows tentacles being thrown off, not a
    // nest that had none.
    const int32_t tentsBefore = shownTents(n);
    run(n, 1);
    EXPECT_EQ(n.nestDead, 1);
    EXPECT_EQ(n.hitPoints, 0.0f);
    EXPECT_EQ(n.motion.desiredState, N::kStateDying);
    EXPECT_EQ(playedCount("nest-die.wav @ 3"), 1);
    EXPECT_GT(tentsBefore, 0);
    EXPECT_EQ(shownTents(n), 0) << "every tentacle is thrown off";
    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    // The segment runs along z straight through the nest's place at x 32, z 10, so a miss comes
    // from the nest being dead and not from poor aim.
    query.setSegment(CVector{32.0f, 2.0f, -10.0f}, CVector{32.0f, 2.0f, 30.0f});
    EXPECT_FALSE(n.hitTest(query)) << "a dead nest is not hit";
    run(n, 60);
    EXPECT_EQ(n.deathState(), 2);
    // The handle must be non-zero for the search among the killed sounds to mean anything.
    ASSERT_NE(n.nestLoopSound, 0);
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), n.nestLoopSound), sounds.killed.end())
        << "the dead nest stops its loop";
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(NestTest, SourcesOfItsOwnKindAndRepeatsDoNothing) {
    N& n = nest();
    // A blow straight from one of its own kind, or a shot of the gun one of them fired (the gun
    // is the shot's source, the one who fired it its owner).
    CGun gun;
    for (const char* const cls : {"CMaraisreq", "CSoldier", "CMutate"}) {
        const SActorType record = unregisteredTypeRecord(cls, &CEnemy::actorType);
        NamedEnemy kin(&record);
        // Either the kin itself is the source, or the gun is the source and the kin is the owner.
        // The filter has to look at both fields, or a shot would get past it.
        for (const bool shot : {false, true}) {
            SDamageInfo d = hitOn(-1, 100.0f);
            d.source = shot ? static_cast<CBraskActor*>(&gun) : &kin;
            d.owner = shot ? &kin : nullptr;
            n.takeDamage(d);
            EXPECT_FLOAT_EQ(n.hitPoints, 3000.0f) << cls << (shot ? " shot" : "");
        }
    }
    SDamageInfo d = hitOn(-1, 40.0f);
    n.takeDamage(d);
    EXPECT_FLOAT_EQ(n.hitPoints, 2980.0f) << "a bullet of 40 takes 20";
    // A copy of a hit already taken is ignored even with its type changed, while the freshly built
    // hit below counts. dealtAmount starts at 9 so that the zero shows it was written.
    SDamageInfo again = d;
    again.damageType = 111;
    again.dealtAmount = 9.0f;
    n.takeDamage(again);
    EXPECT_FLOAT_EQ(n.hitPoints, 2980.0f);
    EXPECT_EQ(again.dealtAmount, 0.0f);
    // Type 111 multiplies by 3.5: 40 becomes 140, and 2980 falls to 2840. The bullet above was
    // halved.
    SDamageInfo tear = hitOn(-1, 40.0f, 111);
    gGame->bloodFlag = 0;
    n.takeDamage(tear);
    EXPECT_FLOAT_EQ(n.hitPoints, 2840.0f) << "type 111 of 40 takes 140";
    EXPECT_EQ(tear.dealtAmount, 140.0f);
}

TEST_F(NestTest, StrongNestsPassCrownHitsToTheTentacles) {
    gGame->gratuitousDismemberment = 1;
    struct Case {
        int32_t final;
        std::vector<int32_t> tents;  // empty: nothing comes off
    };
    // Final parts 1 and 2 have no tentacles to pass a hit to. Where several are listed, any of
    // them may go, so the test asks for at least one and does not say which.
    const Case cases[] = {{1, {}}, {2, {}}, {3, {14}}, {4, {12, 13}}, {5, {9, 10}}, {6, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        for (int32_t tries = 0; tries < 6; ++tries) {
            // Each try needs a new nest at full health with all its parts; the old one is freed
            // first and its reference must not be used again.
            gMission.freeMemory();
            N& n = nest();
            SDamageInfo d = hitOn(n.nestParts[N::kSlotFinalFirst + c.final - 1], 10.0f);
            n.takeDamage(d);
            EXPECT_EQ(n.finalPartsLeft(), 6) << "final " << c.final;
            if (c.tents.empty()) {
                EXPECT_EQ(shownTents(n), 14) << "final " << c.final;
                continue;
            }
            int32_t lost = 0;
            for (const int32_t tent : c.tents) {
                lost += n.motion.getPartStatus(n.nestParts[N::tentSlot(tent)]) ? 0 : 1;
            }
            EXPECT_GE(lost, 1) << "final " << c.final;
            EXPECT_EQ(d.severed, 1);
        }
    }
}

TEST_F(NestTest, WeakNestsLoseCrownPartsByBloodAndGoreSwitches) {
    struct Case {
        const char* what;
        int32_t blood;
        int32_t fullGore;
        float chance;
        bool severs;
    };
    // Full gore takes the part whatever the blood switch and the chance say. Without it, either
    // blood off or a chance of 0 is enough to keep the part on.
    const Case cases[] = {
        {"full gore", 1, 1, 0.0f, true},
        {"blood off", 0, 0, 1.0f, false},
        {"chance 0", 1, 0, 0.0f, false},
        {"blood off beats nothing but full gore", 0, 1, 0.0f, true},
    };
    for (const Case& c : cases) {
        gMission.freeMemory();
        gGame->bloodFlag = c.blood;
        gGame->gratuitousDismemberment = c.fullGore;
        N& n = nest();
        n.hitPoints = 600.0f;
        SDamageInfo d = hitOn(n.nestParts[N::kSlotFinalFirst], 10.0f);
        d.severChance = c.chance;
        n.takeDamage(d);
        EXPECT_EQ(n.finalPartsLeft() == 5, c.severs) << c.what;
        if (c.severs) {
            // The hit goes in with a blood factor of 1, so 7 shows that takeDamage rewrites the
            // caller's record when a part comes off.
            EXPECT_FLOAT_EQ(d.bloodFactor, 7.0f) << c.what;
        }
    }
    gGame->bloodFlag = 1;
    gGame->gratuitousDismemberment = 0;
    N& n = nest();
    n.hitPoints = 600.0f;
    SDamageInfo d = hitOn(n.nestParts[N::kSlotFinalFirst], 10.0f);
    d.severChance = 1.0f;
    n.takeDamage(d);
    // 1 times (1 - 600 / 3000) gives 0.8, so a weaker nest has the higher chance. The health is
    // that before the hit: with the 5 points already taken off it would be about 0.8017, outside
    // the margin. Whether the part falls is left to chance and not checked.
    EXPECT_NEAR(d.severChance, 1.0f - 600.0f / 3000.0f, 1e-5f) << "the chance shrinks with the health";
}

TEST_F(NestTest, TearsTryAQuarterOfTheShownParts) {
    gGame->gratuitousDismemberment = 1;
    N& n = nest();
    // Leave 8 parts shown: the anchor, six finals and tent 14.
    for (int32_t tent = 1; tent <= 13; ++tent) {
        cutSlot(n, N::tentSlot(tent));
    }
    int32_t shown = 0;
    // Runs over all the model's parts, not the nest's slots, so a part outside the slots would
    // show up in the count.
    for (int32_t p = 0; p < n.partCount(); ++p) {
        shown += n.motion.getPartStatus(p) ? 1 : 0;
    }
    ASSERT_EQ(shown, 8);
    SDamageInfo d = hitOn(-1, 10.0f, 111);
    const int32_t before = n.finalPartsLeft() + shownTents(n);
    n.takeDamage(d);
    const int32_t after = n.finalPartsLeft() + shownTents(n);
    // Eight shown parts give two tries, so no more than two may go. The severed flag below asks
    // for at least one success.
    EXPECT_LE(before - after, 2) << "8 / 4 tries";
    EXPECT_EQ(d.severed, 1);
}

TEST_F(NestTest, AKillingHitThrowsOffEverything) {
    N& n = nest();
    // Bullets are halved, so 10000 still takes 5000, more than the 3000 the nest has.
    SDamageInfo d = hitOn(-1, 10000.0f);
    n.takeDamage(d);
    EXPECT_EQ(n.finalPartsLeft(), 0);
    EXPECT_EQ(shownTents(n), 0);
    EXPECT_EQ(n.nestDead, 1);
    EXPECT_EQ(n.motion.desiredState, N::kStateDying);
    EXPECT_EQ(playedCount("nest-die.wav @ 3"), 1);
    // Dying: still bleeds and loses hit points, but no cry and no new motion.
    run(n, 2);
    // Counted after the death so that the later checks see only what the new hit adds. Hit points
    // are put back to 100 to make its loss visible: a bullet of 10 takes 5 and leaves 95.
    const int32_t cries = playedCount("cut-nest");
    const size_t sprays = gore.sprayList.size();
    n.hitPoints = 100.0f;
    SDamageInfo more = hitOn(-1, 10.0f);
    n.takeDamage(more);
    EXPECT_FLOAT_EQ(n.hitPoints, 95.0f);
    EXPECT_EQ(playedCount("cut-nest"), cries);
    EXPECT_GT(gore.sprayList.size(), sprays);
}

TEST_F(NestTest, OddHitsAreHandled) {
    N& n = nest();
    struct Case {
        const char* what;
        int32_t part;
        float amount;
    };
    const Case cases[] = {
        {"no part", -1, 10.0f},          {"past the parts", 500, 10.0f}, {"negative part", -7, 10.0f},
        {"negative amount", -1, -50.0f}, {"not a number", -1, std::numeric_limits<float>::quiet_NaN()},
    };
    // One nest goes through all the cases, so its hit points are read afresh each time. The chance
    // of 1 makes a part wrongly chosen from a bad index more likely to show up as a loss.
    for (const Case& c : cases) {
        const float before = n.hitPoints;
        SDamageInfo d = hitOn(c.part, c.amount, 103);
        d.severChance = 1.0f;
        n.takeDamage(d);
        // Written as a negation so that not-a-number is included: every comparison with it is
        // false, and a plain test for zero or less would let that case slip by.
        if (!(c.amount > 0.0f)) {
            EXPECT_FLOAT_EQ(n.hitPoints, before) << c.what;
        }
        EXPECT_EQ(n.finalPartsLeft(), 6) << c.what;
    }
    const float before = n.hitPoints;
    SDamageInfo hurt = hitOn(-1, 10.0f);
    n.takeDamage(hurt);
    EXPECT_EQ(n.motion.desiredState, N::kStateHurt);
    EXPECT_LT(n.hitPoints, before);
    EXPECT_GE(playedCount("cut-nest?.wav"), 1);
    // Blood drops held to 20 however hard the blow.
    SDamageInfo huge = hitOn(-1, 1e30f);
    n.takeDamage(huge);
    // The nest's own sprays are of blood type 1 (its body's are 2).
    int32_t own = 0;
    for (const auto& spray : gore.sprayList) {
        if (spray.bloodType == 1) {
            ++own;
            EXPECT_LE(spray.count, 20);
            EXPECT_GE(spray.count, 1);
        }
    }
    // Without this, a run with no sprays of the nest's own would pass the limits above unchecked.
    EXPECT_GT(own, 0);
}

}  // namespace
