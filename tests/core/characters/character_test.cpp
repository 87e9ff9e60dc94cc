// The character: construction, set-up of bones, hull and cloth, placement and its block.
#include "tests/core/anim/RigFixture.h"
#include "ActorSaveText.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/actors/actorProperty.h"
#include "core/anim/cloth.h"
#include "core/characters/character.h"
#include "core/characters/heroPlaceholder.h"
#include "core/props/door.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/xform.h"
#include "tools/mission/missionwriter.h"
#include "tools/physics/clothwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const SActorType carriedType = unregisteredTypeRecord("TestCarried", &CBraskActor::actorType);

// An actor that answers for its carrier, as the things characters carry do.
class TestCarried : public CBraskActor {
public:
    CBraskActor* getCarrier() const override { return carrier; }
    const SActorType* getActorType() const override { return &carriedType; }
};

// A hero of a class without a set-up of its own.
class PlainHero : public CHero {
public:
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
};

// Pointers to the fixture's own actors, not owned. The map is at file scope because the finder is
// a plain function without access to the fixture; SetUp refills it for each test.
std::map<std::string, CBraskActor*> namedActors;

// Looks up the names that loaded property blocks refer to; an unknown name gives null.
CBraskActor* findNamed(const char* const name) {
    const auto found = namedActors.find(name);
    return found != namedActors.end() ? found->second : nullptr;
}

void loadText(CBraskActor& actor, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&actor, in);
}

// The base actor's lines, then the character block at the version, as the mission writer makes them.
missionwriter::CBlock characterLines(const int32_t version, const std::vector<std::pair<int32_t, std::string>>& hands) {
    // The values differ from those a fresh character has, for example canInfest 0 against 1 and 80
    // maximum hit points against 100, so a field that the loader skips shows up. The version
    // decides which lines are written, and the caller has to load with the same one.
    missionwriter::CBlock b;
    missionwriter::baseProps(b, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::SCharacterProps props;
    props.hitPoints = 40.0f;
    for (const auto& [hand, actor] : hands) {
        missionwriter::SCarryEntry entry;
        entry.hand = hand;
        entry.actor = actor;
        // The same offset goes into each held entry; the version test reads this 2 back from
        // pickupRelative.
        entry.position[1] = 2.0f;
        entry.orient[2] = 0.5f;
        props.hands.push_back(entry);
    }
    // hitPoints is 40 and maxHitPoints 80, so a loader that copies one to the other can be told
    // from one that reads both.
    props.sizeScale = 2.0f;
    props.maxHitPoints = 80.0f;
    props.spectralFlag = 1;
    props.invulnerableFlag = 1;
    props.etheralFlag = 1;
    props.scriptWalkDest = "Gate";
    props.scriptWalkDist = 4.0f;
    props.scriptRunDist = 9.0f;
    props.scriptWalkTimer = 2.5f;
    props.scriptWalkState = 1;
    props.scriptDoorToOpen = "Gate";
    props.whoIsControllingMe = "Gate";
    props.canInfest = 0;
    missionwriter::characterProps(b, version, props);
    return b;
}

class CharacterTest : public RigFixture {
protected:
    // Writes three versions of the walking character: the usual bone names, the second set of
    // names, and one without a face. Then it puts the shared state, that is the finder, property
    // state, loaded versions and hero slots, to a known start, since all of it would otherwise
    // carry over from one test to the next.
    void SetUp() override {
        RigFixture::SetUp();
        writeWalker("walker", false, false);
        writeWalker("walker2", true, false);
        writeWalker("blank", false, true);
        namedActors.clear();
        // The actors need names because references are saved and found by name.
        std::snprintf(gate.name, sizeof(gate.name), "Gate");
        std::snprintf(box.name, sizeof(box.name), "Box");
        std::snprintf(crate.name, sizeof(crate.name), "Crate");
        namedActors = {{"Gate", &gate}, {"Box", &box}, {"Crate", &crate}};
        setPropertyActorFinder(findNamed);
        setPropertyState(SPropertyState{});
        resetLoadedVersions();
        gHeroes[0] = nullptr;
        gHeroes[1] = nullptr;
        gNumHeroes = 0;
    }
    void TearDown() override {
        // The finder hands out pointers to gate, box and crate, so it is taken away before these
        // members are destroyed.
        setPropertyActorFinder(nullptr);
        resetLoadedVersions();
        gHeroes[0] = nullptr;
        gHeroes[1] = nullptr;
        gNumHeroes = 0;
        RigFixture::TearDown();
    }

    // The model refers to its skeleton as name + ".skl" while the file is written as .skb under
    // data, so both files must be made from the same name and with the same face setting.
    void writeWalker(const std::string& name, const bool secondNames, const bool withoutFace) {
        const std::vector<uint8_t> skb =
            skeletonwriter::skeletonFile(deformablewriter::characterSkeleton(secondNames, withoutFace));
        folder.write("data/" + name + ".skb", std::string(skb.begin(), skb.end()));
        folder.write("models/" + name + ".bfm",
                     deformablewriter::deformableFile(deformablewriter::characterModel(name + ".skl", withoutFace)));
    }

    // Sets the versions of the classes in the block and loads it.
    static void loadCharacter(CBraskActor& actor, const std::string& text, const int32_t characterVersion) {
        // The reset must come first, or it would wipe the version set on the next line. The static
        // version stays set after the load, which is why tests reset it again before they save.
        resetLoadedVersions();
        CCharacter::loadedVersion = characterVersion;
        loadText(actor, text);
    }

    // A door, so that one actor can serve as walk destination, door to open and controller. The
    // fixture owns all three actors, and tests that link them to a local character must undo the
    // link if it could outlive that character.
    CDoor gate;
    TestCarried box;
    TestCarried crate;
};

TEST_F(CharacterTest, ConstructionSetsTheInitialValues) {
    TestWalker w;
    // 9999 is the mark for a ground height not known yet, and the tests below use it to see that
    // the ground was forgotten. Likewise -999.9 stands for no water and -1 for no bone, part or
    // player.
    EXPECT_EQ(w.groundHeight, 9999.0f);
    EXPECT_FLOAT_EQ(w.turnSpeed, 2.0f * 3.14159265f);
    EXPECT_FLOAT_EQ(w.turnSpeedCinematic, 3.14159265f);
    EXPECT_EQ(w.hitPoints, 100.0f);
    EXPECT_EQ(w.maxHitPoints, 100.0f);
    EXPECT_EQ(w.canInfest, 1);
    EXPECT_EQ(w.aiWordB, 2);
    EXPECT_EQ(w.aiWordC, -1);
    EXPECT_EQ(w.playerIndex, -1);
    EXPECT_EQ(w.scriptWalkTimer, -1.0f);
    EXPECT_EQ(w.scriptRunDist, 1e30f);
    EXPECT_EQ(w.doorStandOffset.z, 2.0f);
    EXPECT_EQ(w.speechPollTimer, -1.0f);
    EXPECT_EQ(w.alertInfo.shoutState, 2);
    EXPECT_EQ(w.waterHeight, -999.9f);
    EXPECT_EQ(w.contactFace[4], -1);
    EXPECT_EQ(w.contactGroundType, 1);
    EXPECT_EQ(w.height, -999.0f);
    EXPECT_EQ(w.eyeBlendDuration, 6.0f);
    EXPECT_EQ(w.lookAtAxes, 7);
    EXPECT_EQ(w.showAura, 1);
    for (const int32_t parent : w.partParent) {
        // ASSERT ends the test at the first wrong element instead of reporting the whole array.
        ASSERT_EQ(parent, -1);
    }
    for (const int32_t bone : w.lipBones) {
        ASSERT_EQ(bone, -1);
    }
    CMainCharacter hero;
    EXPECT_EQ(hero.height, 6.0f);
    // Twice the turn speed of the plain walker, while the cinematic speed stays the same.
    EXPECT_FLOAT_EQ(hero.turnSpeed, 4.0f * 3.14159265f);
    EXPECT_FLOAT_EQ(hero.turnSpeedCinematic, 3.14159265f);
    EXPECT_EQ(hero.heroType, 1);
}

// Set-up finds the head and lip bones by either name, and "phonemes".
TEST_F(CharacterTest, SetupFindsTheFaceBonesByEitherName) {
    struct Case {
        const char* model;
        int32_t head;
        int32_t lips[4];
        int32_t phonemes;
    };
    // "blank" has no face bones, so head and lips read -1, and set-up must cope with that. The
    // phoneme motion is found in all three, since it belongs to the skeleton and not to the face.
    const Case cases[] = {
        {"walker", 1, {2, 3, 4, 5}, 3},
        {"walker2", 1, {2, 3, 4, 5}, 3},
        {"blank", -1, {-1, -1, -1, -1}, 3},
    };
    for (const Case& c : cases) {
        TestWalker w;
        w.motion.setModelName(c.model);
        w.setup();
        EXPECT_EQ(w.headBone, c.head) << c.model;
        EXPECT_EQ(w.lookAtHeadBone, c.head) << c.model;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(w.lipBones[i], c.lips[i]) << c.model << " lip " << i;
        }
        EXPECT_EQ(w.phonemeMotion, c.phonemes) << c.model;
        EXPECT_EQ(w.groundHeight, 9999.0f);
        EXPECT_EQ(w.sizzleHandle, 0);
    }
}

// The hull height: the model's top over sizeScale (0 counts as 1), never below 2 radius + 0.05.
TEST_F(CharacterTest, SetupWorksOutTheHullHeight) {
    struct Case {
        const char* model;
        float height;
        float radius;
        float sizeScale;
        float expected;
    };
    // The model's top is at 6. Scale 2 gives 6 / 2 = 3, scale 0 is taken as 1 and gives 6, and
    // radius 4 raises 6 to 2 * 4 + 0.05 = 8.05. A height of 0 or -999 counts as unset, while 7 and
    // 5 are kept. Without a model only the radius rule is left: 2.05 and 3.05.
    const Case cases[] = {
        {"walker", -999.0f, 1.0f, 1.0f, 6.0f},  {"walker", 0.0f, 1.0f, 2.0f, 3.0f},
        {"walker", 0.0f, 1.0f, 0.0f, 6.0f},     {"walker", 0.0f, 4.0f, 1.0f, 8.05f},
        {"walker", 7.0f, 1.0f, 1.0f, 7.0f},     {"", 0.0f, 1.0f, 1.0f, 2.05f},
        {"", 0.0f, 1.5f, 1.0f, 3.05f},          {"", 5.0f, 1.0f, 1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        TestWalker w;
        w.motion.setModelName(c.model);
        w.height = c.height;
        w.radius = c.radius;
        w.sizeScale = c.sizeScale;
        w.setup();
        EXPECT_FLOAT_EQ(w.height, c.expected) << c.model << " " << c.height << " " << c.sizeScale;
        EXPECT_FALSE(std::isnan(w.height));
        // The scale of 0 is replaced by 1 just for the division and must not be written back to
        // the character.
        EXPECT_EQ(w.sizeScale, c.sizeScale) << "the stored scale is kept";
        // With no model the box can be worked out by hand: the radius to the sides and the hull
        // height on top.
        if (c.model[0] == '\0') {
            EXPECT_EQ(w.box.min.x, -c.radius);
            EXPECT_EQ(w.box.max.y, c.expected);
            EXPECT_EQ(w.box.max.z, c.radius);
        }
    }
}

// A worn cloth is tied to its wearer at set-up: the pinned row rides on the bone it hangs from, so
// turning that bone carries the row along, each vertex keeping its place in the bone's frame.
TEST_F(CharacterTest, SetupTiesAWornClothToTheWearersBones) {
    folder.write("models/cape.cl", clothwriter::clothFile(clothwriter::sheet(3, 3, 1.0f, 3.0f)));
    TestWalker w;
    w.motion.setModelName("rig");
    // Away from the origin, so a cloth tied in model space instead of world space would miss its
    // place.
    w.position.set(5.0f, 2.0f, -3.0f);
    w.clothList.add("cape.cl");
    w.setup();
    ASSERT_EQ(w.clothList.count, 1);
    ASSERT_NE(w.clothList.cloths[0], nullptr);
    const CCloth& cloth = *w.clothList.cloths[0];
    const int32_t upper = w.motion.getSkeletonPtr()->findBone("Upper", 0);
    ASSERT_GE(upper, 0);
    // Copied by value, because turning the bone changes the matrix that the returned pointer leads
    // to.
    const SXform boneBefore = *w.motion.getBoneMatrix(upper);
    // A quarter turn about x, large enough to carry the pinned row well away from where it
    // started.
    w.motion.setBoneRotation(upper, quatFromAngles(CVector{1.5707964f, 0.0f, 0.0f}));
    const SXform boneAfter = *w.motion.getBoneMatrix(upper);
    w.clothList.simulate(w.position, w.angles, 1.0f / 60.0f, 9999.0f, &w.motion);
    // The sheet is 3 wide, and its first three vertices are the pinned row.
    for (int32_t c = 0; c < 3; ++c) {
        const SClothVertex& v = cloth.clothVertices[c];
        ASSERT_EQ(v.pinnedVertex, 1) << c;
        CVector inBone;
        // The rest place is taken into the bone's frame with the matrix from before the turn and
        // brought back out with the one after it. That is where a rigidly attached point must end
        // up.
        transformPoint(inBone, v.restPosition, inverse(boneBefore));
        CVector expected;
        transformPoint(expected, inBone, boneAfter);
        EXPECT_NEAR((v.position - expected).length(), 0.0f, 1e-4f) << "pinned vertex " << c << " follows the bone";
        // Guards the check above: if the bone had not really turned, rest place and expected place
        // would coincide and a cloth that follows nothing would pass too.
        EXPECT_GT((v.position - v.restPosition).length(), 1.0f) << "pinned vertex " << c << " left its rest place";
    }
}

TEST_F(CharacterTest, SetupStopsWhenACarriedActorNamesAnotherCarrier) {
    TestWalker w;
    std::snprintf(w.name, sizeof(w.name), "Guard");
    TestWalker other;
    std::snprintf(other.name, sizeof(other.name), "Other");
    // The hand says w holds the box while the box names another carrier. Set-up treats the
    // mismatch as fatal, and passes once both sides agree.
    box.setCarrier(&other);
    w.carryHands[1].carried = &box;
    EXPECT_EXIT(w.setup(), ExitedWithCode(1), HasSubstr("Guard is carrying Box, but Box thinks it is being carried by Other"));
    box.setCarrier(&w);
    w.setup();
    // The box belongs to the fixture and outlives w, so both ends of the link are cut by hand.
    box.setCarrier(nullptr);
    w.carryHands[1].carried = nullptr;
}

TEST_F(CharacterTest, PlacementForgetsTheGroundOnSidewaysOrLargeVerticalMoves) {
    struct Case {
        CVector to;
        bool stale;
    };
    // Straight up by 4 or down by 3.9 keeps the ground; 6 up and 5.5 down lose it. Sideways there
    // is next to no tolerance: a move of 0.001 in x already makes it stale.
    const Case cases[] = {
        {{1.0f, 4.0f, 2.0f}, false}, {{1.0f, -3.9f, 2.0f}, false}, {{1.0f, 6.0f, 2.0f}, true},
        {{1.0f, -5.5f, 2.0f}, true}, {{1.001f, 0.0f, 2.0f}, true}, {{1.0f, 0.0f, 2.5f}, true},
    };
    for (const Case& c : cases) {
        TestWalker w;
        w.position = {1.0f, 0.0f, 2.0f};
        // A known ground and a moving body to start with, so both the forgetting and the stop are
        // visible. The velocity must be cleared even when the ground is kept.
        w.groundHeight = -1.0f;
        w.velocity = {3.0f, 4.0f, 5.0f};
        w.setPositionAndOrientation(c.to, {0.0f, 1.0f, 0.0f});
        EXPECT_EQ(w.groundHeight == 9999.0f, c.stale) << c.to.x << "," << c.to.y << "," << c.to.z;
        EXPECT_EQ(w.velocity.y, 0.0f);
        EXPECT_EQ(w.velocity.x, 0.0f);
        EXPECT_EQ(w.position.y, c.to.y);
        EXPECT_EQ(w.angles.y, 1.0f);
    }
}

TEST_F(CharacterTest, AlertNearAndCarrierMessageMakeTheGroundStale) {
    TestWalker w;
    w.position = {0.0f, 0.0f, 0.0f};
    w.groundHeight = 2.0f;
    // The offset 3, 0, 4 is exactly 5 long and does not count. With 3.9 the length is about 4.92,
    // which lies inside the radius.
    w.alertNear({3.0f, 0.0f, 4.0f}, 5.0f);
    EXPECT_EQ(w.groundHeight, 2.0f) << "on the radius is not within it";
    w.alertNear({3.0f, 0.0f, 3.9f}, 5.0f);
    EXPECT_EQ(w.groundHeight, 9999.0f);

    TestWalker carrier;
    w.groundHeight = 2.0f;
    // The carrier is set first so that the message has a link to break; letting go clears it and
    // leaves the ground unknown.
    w.setCarrier(&carrier);
    SCarrierMessage letGo{};
    letGo.kind = kCarrierLetGo;
    w.carrierMessage(letGo);
    EXPECT_EQ(w.groundHeight, 9999.0f);
    EXPECT_EQ(w.getCarrier(), nullptr);
}

TEST_F(CharacterTest, DestroyingAHeroClearsOnlyItsSlotAndLetsGoOfWhatItHolds) {
    TestWalker first;
    // On the heap because destroyActor() ends its life, while first stays on the stack and must
    // come through untouched.
    TestWalker* const second = new TestWalker();
    gHeroes[0] = &first;
    gHeroes[1] = second;
    gNumHeroes = 2;
    box.setCarrier(second);
    second->carryHands[2].carried = &box;
    destroyActor(second);
    EXPECT_EQ(gHeroes[0], &first);
    EXPECT_EQ(gHeroes[1], nullptr);
    EXPECT_EQ(box.getCarrier(), nullptr) << "no carrier link to a destroyed character";
}

TEST_F(CharacterTest, KillSendsAnOverwhelmingHitAndEmptiesTheHands) {
    TestWalker w;
    w.hitPoints = 50.0f;
    box.setCarrier(&w);
    w.carryHands[0].carried = &box;
    crate.setCarrier(&w);
    w.carryHands[2].carried = &crate;
    const CVector at = {1.0f, 2.0f, 3.0f};
    w.kill(101, &at, 7.0f);
    ASSERT_EQ(w.damage.size(), 1u);
    EXPECT_EQ(w.damage[0].damageType, 101);
    // Twice the hit points plus 9999.9, here 50 * 2 + 9999.9 = 10099.9, so the hit is far above
    // what the character has left.
    EXPECT_FLOAT_EQ(w.damage[0].amount, 50.0f * 2.0f + 9999.9f);
    EXPECT_EQ(w.damage[0].position.z, 3.0f);
    EXPECT_EQ(w.damage[0].force, 7.0f);
    EXPECT_EQ(w.hitPoints, 0.0f);
    // All the hands are looked at, not just the two that were filled; the carried actor must lose
    // its link as well.
    for (int32_t i = 0; i < w.numCarryHands; ++i) {
        EXPECT_EQ(w.carryHands[i].carried, nullptr);
    }
    EXPECT_EQ(box.getCarrier(), nullptr);

    TestWalker v;
    // Twice 3e38 is more than a float can hold, so the amount must be limited to stay finite.
    v.hitPoints = 3e38f;
    v.kill(0, nullptr, -1.0f);
    ASSERT_EQ(v.damage.size(), 1u);
    EXPECT_TRUE(std::isfinite(v.damage[0].amount));
    EXPECT_EQ(v.damage[0].force, SDamageInfo().force) << "a negative force keeps the default";
    // With a null position the hit is placed at the origin.
    EXPECT_EQ(v.damage[0].position.x, 0.0f);

    // v has been killed already, but without a model it has no dying state, so by its state name
    // it still counts as living and the hit arrives.
    v.hurt(100, 12.0f);
    ASSERT_EQ(v.damage.size(), 2u);
    EXPECT_EQ(v.damage[1].damageType, 100);
    EXPECT_EQ(v.damage[1].amount, 12.0f);
}

// deathState: not live is dead; else the state name: DIE.. dying, DEAD.. dead.
TEST_F(CharacterTest, DeathStateFollowsTheCurrentStateName) {
    struct Case {
        const char* motion;
        int32_t live;
        int32_t expected;
    };
    // "No model" has no state name and so follows the live flag alone: 0 when live, 2 when not. A
    // character that is not live is dead even while its motion is "stand".
    const Case cases[] = {
        {"stand", 1, 0}, {"die", 1, 1}, {"dead", 1, 2}, {"stand", 0, 2}, {nullptr, 1, 0}, {nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        TestWalker w;
        if (c.motion != nullptr) {
            w.motion.setModelName("walker");
            w.setup();
            w.motion.setMotionByName(c.motion, 0.0f);
        }
        w.createStatus = c.live ? CREATE_LIVE : CREATE_DORMANT;
        EXPECT_EQ(w.deathState(), c.expected) << (c.motion != nullptr ? c.motion : "no model") << " " << c.live;
        // Both calls are made in each case: the living log two hits and end at 0 hit points, the
        // dying and dead log none and keep their 100.
        w.hurt(100, 1.0f);
        w.kill(100, nullptr, 1.0f);
        EXPECT_EQ(w.damage.size(), c.expected == 0 ? 2u : 0u) << "hurt and kill only reach the living";
        EXPECT_EQ(w.hitPoints, c.expected == 0 ? 0.0f : 100.0f);
    }
}

TEST_F(CharacterTest, AvailabilityForTriggers) {
    TestWalker w;
    // Without a model there is no state to hold it back, so the answer is yes. With one, "die"
    // counts as available, while "stand" and "dead" do not.
    EXPECT_EQ(w.isAvailable(), 1) << "no model";
    w.motion.setModelName("walker");
    w.setup();
    w.motion.setMotionByName("stand", 0.0f);
    EXPECT_EQ(w.isAvailable(), 0) << "standing";
    w.motion.setMotionByName("die", 0.0f);
    EXPECT_EQ(w.isAvailable(), 1);
    w.motion.setMotionByName("dead", 0.0f);
    EXPECT_EQ(w.isAvailable(), 0);

    struct Case {
        const char* motion;
        int32_t onGround;
        int32_t expected;
    };
    // A hero adds one condition: standing but off the ground is available too. Dead comes before
    // that, so a dead hero in the air is still not available.
    const Case heroCases[] = {
        {"stand", 1, 0}, {"stand", 0, 1}, {"die", 1, 1}, {"dead", 0, 0},
    };
    for (const Case& c : heroCases) {
        PlainHero hero;
        hero.motion.setModelName("walker");
        hero.setup();
        hero.motion.setMotionByName(c.motion, 0.0f);
        hero.onGround = c.onGround;
        EXPECT_EQ(hero.isAvailable(), c.expected) << c.motion << " " << c.onGround;
    }
}

TEST_F(CharacterTest, ScriptWalkDoorsAndRefusals) {
    struct Case {
        bool dest;
        int32_t state;
        bool door;
        bool done;
    };
    // Without a destination the walk is done whatever the state and door say. With one, the state
    // has to be 0 and no door may be left to open.
    const Case cases[] = {
        {false, 1, true, true}, {true, 0, false, true}, {true, 2, false, false}, {true, 0, true, false},
    };
    for (const Case& c : cases) {
        TestWalker w;
        w.scriptWalkDest = c.dest ? &gate : nullptr;
        w.scriptWalkState = c.state;
        w.scriptDoorToOpen = c.door ? &gate : nullptr;
        EXPECT_EQ(w.isScriptWalkDone(), c.done) << c.dest << " " << c.state << " " << c.door;
    }
    TestWalker w;
    EXPECT_TRUE(w.isDoorCleared());
    // The pending door is what holds the walk back; opening it drops the reference, and
    // isDoorCleared() reads just that.
    w.setDoorToOpen(&gate);
    EXPECT_FALSE(w.isDoorCleared());
    w.openDoorToOpen();
    EXPECT_TRUE(w.isDoorCleared());
    w.setScriptWalkTimer(4.5f);
    EXPECT_EQ(w.scriptWalkTimer, 4.5f);

    SLatchRequest latch;
    // Set to true beforehand, so that a plain walker's refusal is an actual write and not a
    // default left in place.
    latch.accepted = true;
    w.acceptLatch(&latch);
    EXPECT_FALSE(latch.accepted);
    SInfestRequest infest;
    infest.accepted = true;
    w.acceptInfestation(&infest);
    EXPECT_FALSE(infest.accepted);

    SWeaponHudInfo info;
    // Counts other than zero go in, so the sum of 0 shows that the call cleared them. A null
    // pointer is a fatal error.
    info.gunCount = 3;
    info.thrownCount = 1;
    info.heavyCount = 1;
    w.getWeaponHudInfo(&info);
    EXPECT_EQ(info.gunCount + info.thrownCount + info.heavyCount, 0);
    EXPECT_EXIT(w.getWeaponHudInfo(nullptr), ExitedWithCode(1),
                HasSubstr("getWeaponHudInfo() : info must be a vaild pointer"));
}

TEST_F(CharacterTest, EyesMouthAndHeadOffset) {
    TestWalker w;
    w.eyeBlendTime = 3.0f;
    w.setEyes(0, 4, 0.5f);
    w.setEyes(1, 7, 0.25f);
    EXPECT_EQ(w.eyeFrames[0], 4);
    EXPECT_EQ(w.eyeFrames[1], 7);
    // The two eyes keep their own frames but share one blend: the later call's duration of 0.25
    // replaces 0.5, and the blend time starts again from 0.
    EXPECT_EQ(w.eyeBlendDuration, 0.25f);
    EXPECT_EQ(w.eyeBlendTime, 0.0f);
    w.setMouth(2, 1.5f);
    EXPECT_EQ(w.mouthFrame, 2);
    EXPECT_EQ(w.mouthBlendDuration, 1.5f);
    CVector head;
    // Read before any model is set, so this offset does not depend on a skeleton.
    EXPECT_EQ(w.getHeadOffset(&head)->y, 5.5f);
    CVector where;
    w.position = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(w.getPosition(&where)->z, 3.0f);
    w.motion.setModelName("walker");
    w.setup();
    EXPECT_EQ(w.partCount(), 2);
}

TEST_F(CharacterTest, HeroNearIsStrictlyWithinTheRadius) {
    TestWalker a;
    TestWalker b;
    a.position = {0.0f, 0.0f, 0.0f};
    b.position = {10.0f, 0.0f, 0.0f};
    struct Case {
        CBraskActor* first;
        CBraskActor* second;
        int32_t count;
        CVector point;
        float radius;
        int32_t expected;
    };
    // A distance of 3 is within 4, while exactly 4 is not. An empty first slot must not end the
    // search: b at 10 is 1 away from the point at 9. With a count of 1 the second slot is not
    // looked at, although b would be near enough.
    const Case cases[] = {
        {&a, nullptr, 1, {0.0f, 3.0f, 0.0f}, 4.0f, 1},   {&a, nullptr, 1, {0.0f, 4.0f, 0.0f}, 4.0f, 0},
        {nullptr, &b, 2, {9.0f, 0.0f, 0.0f}, 2.0f, 1},   {&a, &b, 1, {9.0f, 0.0f, 0.0f}, 2.0f, 0},
        {nullptr, nullptr, 2, {0.0f, 0.0f, 0.0f}, 9.0f, 0},
    };
    for (const Case& c : cases) {
        gHeroes[0] = c.first;
        gHeroes[1] = c.second;
        gNumHeroes = c.count;
        EXPECT_EQ(isHeroNear(&c.point, c.radius), c.expected) << c.point.x << "," << c.point.y << " r " << c.radius;
    }
}

// Versions 5, 11, 15 and 16 load; saving writes the version-16 layout, which loads back the same.
TEST_F(CharacterTest, PropertyBlockLoadsEveryVersionAndSavesTheCurrentOne) {
    // One version from before the later fields, two in between and the current one. Where a
    // version lacks a field the character keeps its constructed value, such as canInfest 1 before
    // 14, except the maximum hit points, which follow the loaded hit points before 6.
    for (const int32_t version : {5, 11, 15, 16}) {
        const std::string text = missionwriter::actorBlock(
            "TestWalker", "Guard", characterLines(version, {{0, "Box"}, {2, "Crate"}}));
        TestWalker w;
        loadCharacter(w, text, version);
        EXPECT_EQ(w.hitPoints, 40.0f) << version;
        EXPECT_EQ(w.maxHitPoints, version >= 6 ? 80.0f : 40.0f) << version;
        EXPECT_EQ(w.sizeScale, 2.0f) << version;
        EXPECT_EQ(w.carryHands[0].carried, &box) << version;
        EXPECT_EQ(w.carryHands[1].carried, nullptr) << version;
        EXPECT_EQ(w.carryHands[2].carried, &crate) << version;
        EXPECT_EQ(w.carryHands[2].blend, 1.0f);
        CVector t;
        getTranslation(w.carryHands[2].pickupRelative, t);
        // Before version 11 a held actor comes without a pick-up offset, so the transform has no
        // translation.
        EXPECT_EQ(t.y, version >= 11 ? 2.0f : 0.0f) << version;
        EXPECT_EQ(w.scriptWalkDest, version >= 10 ? &gate : nullptr);
        EXPECT_EQ(w.whoIsControllingMe, version >= 12 ? static_cast<CBraskActor*>(&gate) : nullptr);
        EXPECT_EQ(w.canInfest, version >= 14 ? 0 : 1);
        EXPECT_EQ(w.spectralFlag, version >= 7 ? 1 : 0);

        // Saving is done with the versions reset, so the text does not depend on the version that
        // was just loaded.
        resetLoadedVersions();
        const std::string saved = saveText(w);
        for (const char* gone : {"talkToMeEvent", "grabbedBy", "grabbedType", "healthBarMode", "descriptiveName"}) {
            EXPECT_THAT(saved, Not(HasSubstr(gone))) << version;
        }
        if (version == 16) {
            EXPECT_EQ(saved, text) << "the writer's version-16 block is what the game writes";
        }
        TestWalker again;
        // Whatever version came in, the saved text is in the version-16 layout and is read as
        // such.
        loadCharacter(again, saved, 16);
        resetLoadedVersions();
        EXPECT_EQ(saveText(again), saved) << version;
    }
}

// A marker in a plain reference names nobody: the pointer reads null, so set-up and the walk,
// door and control code see no actor; a save writes the marker back until the character's own
// operations give the reference an actor.
TEST_F(CharacterTest, MarkersInPlainReferencesNameNobodyAndAreWrittenBack) {
    // reference reads the pointer under test; give sets it through the character's own operation
    // and stays empty for the two references that have no such operation here.
    struct Case {
        const char* description;
        const char* named;
        std::function<CBraskActor*(const TestWalker&)> reference;
        std::function<void(TestWalker&, CBraskActor*)> give;
    };
    const Case cases[] = {
        {"carry actor", "Box", [](const TestWalker& w) { return w.carryHands[1].carried; }, nullptr},
        {"scriptWalkDest", "Gate", [](const TestWalker& w) { return w.scriptWalkDest; },
         [](TestWalker& w, CBraskActor* const a) { w.setFollowTarget(a, 3.0f, 9.0f); }},
        {"scriptDoorToOpen", "Gate", [](const TestWalker& w) { return w.scriptDoorToOpen; },
         [](TestWalker& w, CBraskActor* const a) { w.setDoorToOpen(a); }},
        {"whoIsControllingMe", "Gate", [](const TestWalker& w) { return w.whoIsControllingMe; }, nullptr},
    };
    const std::vector<std::pair<int32_t, std::string>> boxInHand = {{1, "Box"}};
    const std::vector<std::pair<int32_t, std::string>> noHands;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The carry actor line exists in the block only when a hand holds something, so that case
        // alone needs a filled hand.
        const bool hand = std::string(c.named) == "Box";
        std::string text = missionwriter::actorBlock("TestWalker", "Guard",
                                                     characterLines(16, hand ? boxInHand : noHands));
        // Swaps the quoted name for an unquoted marker and leaves the comment behind it as it was.
        // The description has to match the writer's text exactly, and the ASSERT stops the test
        // before replace() is handed a position that was not found.
        const std::string line = std::string("\"") + c.named + "\"\t\t// " + c.description + "\n";
        const std::string marked = std::string("ff0000ab\t\t// ") + c.description + "\n";
        ASSERT_NE(text.find(line), std::string::npos);
        text.replace(text.find(line), line.size(), marked);
        TestWalker w;
        std::snprintf(w.name, sizeof(w.name), "Guard");
        loadCharacter(w, text, 16);
        ASSERT_EQ(c.reference(w), nullptr) << "a marker is no actor";
        // Set-up runs between load and save to show that it neither trips over the null references
        // nor loses the markers.
        w.setup();
        resetLoadedVersions();
        const std::string saved = saveText(w);
        EXPECT_EQ(saved, text);
        TestWalker again;
        loadCharacter(again, saved, 16);
        resetLoadedVersions();
        EXPECT_EQ(saveText(again), saved) << "a second round keeps it";
        if (c.give) {
            // Once an actor has been given, its name is saved. Giving null afterwards must save
            // "(none)" and not bring the old marker back.
            c.give(w, &gate);
            EXPECT_THAT(saveText(w), HasSubstr(std::string("\"Gate\"\t\t// ") + c.description));
            c.give(w, nullptr);
            EXPECT_THAT(saveText(w), HasSubstr(std::string("\"(none)\"\t\t// ") + c.description))
                << "the marker went with the actor that replaced it";
        }
    }
}

TEST_F(CharacterTest, SavingWritesOnlyTheHandsThatHoldSomething) {
    TestWalker w;
    std::snprintf(w.name, sizeof(w.name), "Guard");
    w.carryHands[0].carried = &box;
    w.carryHands[2].carried = &crate;
    w.carryHands[2].pickupRelative = translationTransform({1.0f, 2.0f, 3.0f});
    const std::string saved = saveText(w);
    // The count is that of the filled hands, 2 here, and the entries carry the hand's own index.
    // Hand 1 is empty, so the list goes from 0 to 2.
    EXPECT_THAT(saved, HasSubstr("\t2    // numCarryHands\n\t0    // carry hand\n\t\"Box\"\t\t// carry actor\n"));
    EXPECT_THAT(saved, HasSubstr("\t2    // carry hand\n\t\"Crate\"\t\t// carry actor\n\t1,2,3    // carry pos\n"));
    EXPECT_THAT(saved, Not(HasSubstr("\t1    // carry hand")));
}

// A hand index outside the class's hands, or a negative count, is a property error, never a write.
TEST_F(CharacterTest, BadCarryHandEntriesAreReported) {
    struct Case {
        std::vector<std::pair<int32_t, std::string>> hands;
        const char* message;
    };
    // A walker's hands are 0 to 2, so 3 is the first index above the range and -1 the first below.
    const Case cases[] = {
        {{{3, "Box"}}, "Property description: carry hand"},
        {{{-1, "Box"}}, "Property description: carry hand"},
    };
    for (const Case& c : cases) {
        const std::string text = missionwriter::actorBlock("TestWalker", "Guard", characterLines(16, c.hands));
        TestWalker w;
        EXPECT_EXIT(loadCharacter(w, text, 16), ExitedWithCode(1), HasSubstr(c.message));
    }
    std::string negative = missionwriter::actorBlock("TestWalker", "Guard", characterLines(16, {}));
    // Replaces the single digit of an empty hand list, leaving the rest of the line as the writer
    // made it.
    negative.replace(negative.find("0    // numCarryHands"), 1, "-4");
    TestWalker w;
    EXPECT_EXIT(loadCharacter(w, negative, 16), ExitedWithCode(1),
                HasSubstr("Property description: numCarryHands"));
    // The heroine makes 15 hands; a 16th is beyond them.
    CMainCharacter hero;
    std::string handless = missionwriter::actorBlock("CMainCharacter", "Hero", characterLines(16, {{15, "Box"}}));
    EXPECT_EXIT(loadCharacter(hero, handless, 16), ExitedWithCode(1),
                HasSubstr("Property description: carry hand"));
}

std::string heroText() {
    // A hero's block is the character's lines at version 16, followed by the hero's own and then
    // heroType. The loader reads in sequence, so this order has to be kept.
    missionwriter::CBlock b = characterLines(16, {});
    missionwriter::heroProps(b, "\"stand\",0.5", {1, 0}, 3);
    b.intValue(1, "heroType");
    return missionwriter::actorBlock("CMainCharacter", "Hero", b);
}

TEST_F(CharacterTest, HeroBlockIgnoresTheControlTypeAndRefusesOldVersions) {
    CMainCharacter hero;
    loadCharacter(hero, heroText(), 16);
    EXPECT_STREQ(hero.motion.motionName, "stand");
    // The block's part list is {1, 0}, so part 1 comes back switched off.
    EXPECT_FALSE(hero.motion.getPartStatus(1));
    resetLoadedVersions();
    const std::string saved = saveText(hero);
    EXPECT_THAT(saved, HasSubstr("\t0    // controlType\n"));
    CMainCharacter again;
    loadCharacter(again, saved, 16);
    resetLoadedVersions();
    EXPECT_EQ(saveText(again), saved);

    CMainCharacter old;
    // The version is set inside the lambda because the death test runs it in a process of its own;
    // the reset has to come before the assignment or it would undo it.
    auto loadOld = [&] {
        resetLoadedVersions();
        CHero::loadedVersion = 13;
        loadText(old, heroText());
    };
    EXPECT_EXIT(loadOld(), ExitedWithCode(1), HasSubstr("Sorry, old CHero version 13 not supporter"));
}

TEST_F(CharacterTest, HeroKillRestartsTheHurtTimer) {
    CMainCharacter hero;
    // Any value other than 0 will do, so that the restart can be seen.
    hero.timeSinceHurt = 5.0f;
    hero.kill(100, nullptr, -1.0f);
    EXPECT_EQ(hero.timeSinceHurt, 0.0f);
    EXPECT_EQ(hero.hitPoints, 0.0f);
}

std::string placeholderText(const int32_t version, const std::string& heroName, const int32_t kind) {
    missionwriter::CBlock b;
    missionwriter::SBaseProps base;
    // Place, heading and set index differ from zero, so the hero made from the placeholder can be
    // checked for having taken them over.
    base.setIndex = 1;
    base.x = 3.0f;
    base.z = -2.0f;
    base.heading = 1.25f;
    missionwriter::baseProps(b, kActorVersion, base);
    b.intValue(1, "index");
    // The block grew by one field at a time: the name from version 2, the kind from 3, the hero
    // type from 4. CHeroPlaceholder::loadedVersion must be set to match, or the fields are read
    // out of step.
    if (version >= 2) {
        b.string(heroName, "heroName");
    }
    if (version >= 3) {
        b.intValue(kind, nullptr);
    }
    if (version >= 4) {
        b.intValue(3, "heroType");
    }
    return missionwriter::actorBlock("CHeroPlaceholder", "Start", b);
}

TEST_F(CharacterTest, PlaceholderBlocksAndTheHeroTheyMake) {
    for (const int32_t version : {3, 4}) {
        CHeroPlaceholder p;
        resetLoadedVersions();
        CHeroPlaceholder::loadedVersion = version;
        loadText(p, placeholderText(version, "Kessa", 0));
        EXPECT_EQ(p.index, 1);
        EXPECT_STREQ(p.heroName, "Kessa");
        // Version 3 has no hero type, so the constructed value of 1 stays.
        EXPECT_EQ(p.heroType, version >= 4 ? 3 : 1) << version;
        resetLoadedVersions();
        const std::string saved = saveText(p);
        // Loaded without setting a version, since a save is in the current layout.
        CHeroPlaceholder again;
        loadText(again, saved);
        EXPECT_EQ(saveText(again), saved);
    }
    CHeroPlaceholder p;
    resetLoadedVersions();
    loadText(p, placeholderText(4, "Kessa", 0));
    // The caller gets a new hero and has to delete it.
    CHero* const hero = p.createHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->hitPoints, 1000.0f);
    EXPECT_EQ(hero->maxHitPoints, 1000.0f);
    EXPECT_EQ(hero->heroType, 3);
    EXPECT_EQ(hero->position.x, 3.0f);
    EXPECT_EQ(hero->position.z, -2.0f);
    EXPECT_EQ(hero->setIndex, 1);
    EXPECT_FLOAT_EQ(hero->angles.y, 1.25f);
    // Copying the angles is not enough: the matrix must be worked out again from the heading of
    // 1.25, which makes this element about 0.949.
    EXPECT_FLOAT_EQ(hero->rotation.m[2], std::sin(1.25f)) << "the orientation is rebuilt";
    EXPECT_NE(hero->name[0], '\0');
    delete hero;
}

TEST_F(CharacterTest, PlaceholderErrors) {
    struct Case {
        int32_t kind;
        const char* message;
    };
    // Kind 0 makes a hero, as the test above shows. Kind 1 has its own message, while numbers
    // outside the known kinds, on either side, share another.
    const Case cases[] = {
        {1, "No boxer!"},
        {2, "CHeroPlaceholder::createHero - No hero type defined!"},
        {-1, "CHeroPlaceholder::createHero - No hero type defined!"},
    };
    for (const Case& c : cases) {
        CHeroPlaceholder p;
        p.heroKind = c.kind;
        EXPECT_EXIT(p.createHero(), ExitedWithCode(1), HasSubstr(c.message)) << c.kind;
    }
    CHeroPlaceholder p;
    resetLoadedVersions();
    // The name has 33 characters, too many for the field, and is reported instead of being cut
    // short.
    EXPECT_EXIT(loadText(p, placeholderText(4, "A-hero-name-of-more-than-31-chars", 0)), ExitedWithCode(1),
                HasSubstr("Property description: heroName"));
}

}  // namespace
