// The heroine class: hero types, construction, properties, friend-or-foe and the set-up of all four
// hero types on the generated heroes' rigs, with the errors of bad rigs and bad types.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "TestActors.h"
#include "TestMissionActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/anim/bonesim.h"
#include "core/characters/heroPlaceholder.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/sound.h"
#include "core/props/chain.h"
#include "tools/heroine/heroinerig.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Records which sounds are made resident.
class CacheRecorder : public CSoundCallListener {
public:
    // Registration happens on construction, so a recorder hears each sound call made while it
    // lives. The destructor sets the listener to null and does not restore an earlier one, so two
    // recorders must not overlap in time.
    CacheRecorder() { setSoundCallListener(this); }
    ~CacheRecorder() override { setSoundCallListener(nullptr); }
    // Every other callback is answered with a fixed value or does nothing, so cacheSamples is the
    // one call that leaves a trace in the recorder.
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    // The name is copied into a std::string, so the entry stays valid after the caller's buffer
    // goes. Order and repeats are kept, which lets a test compare the whole list with ElementsAre.
    void cacheSamples(const char* const sound) override { cached.emplace_back(sound); }
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    std::vector<std::string> cached;
};

// Stand-ins for the creature classes the friend-or-foe answer names.
const SActorType tvBatType = unregisteredTypeRecord("CTVBat", &CEnemy::actorType);
// The frog's parent is the character type, while the bat and the temple detail descend from the
// enemy type. The friend-or-foe table therefore covers exceptions on both branches.
const SActorType frogType = unregisteredTypeRecord("CFrog", &CCharacter::actorType);
const SActorType templeDetailType = unregisteredTypeRecord("CTempleDetail", &CEnemy::actorType);

// A real CEnemy object that reports whichever type record it was given, so one class can pose as
// several creatures. It keeps just the pointer, so the record must outlive the object.
class TypedEnemy : public CEnemy {
public:
    explicit TypedEnemy(const SActorType* type) : type(type) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// Adds nothing to CCharacter; it is the harmless bystander in the friend-or-foe cases, neither an
// enemy nor a hero.
class PlainCharacter : public CCharacter {};

// A hero block as the mission writer makes it; the type line only from class version 2.
std::string heroBlock(const int32_t heroType, const bool withType) {
    // The properties go in the order base, character, hero, and the type comes last, so leaving it
    // out gives a version 1 block. Without withType the heroType argument is ignored: heroBlock(3,
    // false) carries no type at all.
    missionwriter::CBlock b;
    missionwriter::baseProps(b, kActorVersion, missionwriter::SBaseProps{});
    missionwriter::characterProps(b, 16, missionwriter::SCharacterProps{});
    missionwriter::heroProps(b, "\"stand\",0", {1, 1}, 0);
    if (withType) {
        b.intValue(heroType, "heroType");
    }
    return missionwriter::actorBlock("CMainCharacter", "Kessa", b);
}

// Works in two steps: the motion gives the bone's position relative to the hero, then the hero's
// own transform takes it into the world. The hero must be set up and the bone index valid.
CVector boneWorldPoint(CMainCharacter& hero, const int32_t bone) {
    CVector local;
    hero.motion.getBoneAbsolutePosition(local, bone);
    CVector world;
    return hero.localToWorld(world, local);
}

// GoogleTest builds a new fixture for each test, so the sound recorder starts empty and is
// registered before the test body runs. It stays registered until the fixture goes, across all the
// heroes of one test.
class MainCharTest : public HeroineRigFixture {
protected:
    // The hero's skeleton bone of the name, -1 when missing.
    static int32_t bone(CMainCharacter& hero, const char* const boneName) {
        // The skeleton pointer is used without a check, so the hero needs its rig loaded; the
        // tests here call this after setup().
        return hero.motion.getSkeletonPtr()->findBone(boneName, 0);
    }

    CacheRecorder sounds;
};

}  // namespace

// Looks up each hero type directly, with no rig files and no setup(). Types 1 and 4 must give the
// same model, sounds, blades and combo, since the second heroine shares the first one's files.
TEST(HeroTypes, TableGivesModelFilesSoundsBladesAndCombo) {
    struct SCase {
        int32_t type;
        const char* model;
        const char* jug;
        const char* prefix;
        const char* firstBlade;
        const char* lastBlade;
        int32_t combo;
        const char* die;
    };
    const SCase cases[] = {
        {kHeroHeroine, "kessa.dfm", "kessa.jug", "Kessa-", "Bip01 L Blade03", "Bip01 R Blade04", 2,
         "Kessa-die_??.wav @ %f"},
        {kHeroMentor, "mentor.dfm", "mentor.jug", "Mentor-", "Bip01 L BladeM", "Bip01 R Hand", 5,
         "Mentor-die_??.wav @ %f"},
        {kHeroButcheress, "butcheress.dfm", "butcheress.jug", "Butcheress-", "Bip01 flipblade01", "Bip01 bonesaw", 5,
         "Butcheress-die_??.wav @ %f"},
        {kHeroHeroineAlt, "kessa.dfm", "kessa.jug", "Kessa-", "Bip01 L Blade03", "Bip01 R Blade04", 2,
         "Kessa-die_??.wav @ %f"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The assertion stops the test on a null row, because the checks below read through the
        // pointer.
        const SHeroTypeInfo* const info = findHeroType(c.type);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->model, c.model);
        EXPECT_STREQ(info->boneSimFile, c.jug);
        EXPECT_STREQ(info->soundPrefix, c.prefix);
        // The first and last of the four blade names are enough here; the set-up test resolves all
        // four to bones.
        EXPECT_STREQ(info->bladeBones[0], c.firstBlade);
        EXPECT_STREQ(info->bladeBones[3], c.lastBlade);
        EXPECT_EQ(info->maxCombo, c.combo);
        CMainCharacter hero;
        hero.heroType = c.type;
        EXPECT_STREQ(hero.dieSoundFormat(), c.die);
        EXPECT_EQ(std::string(hero.gruntSoundFormat()), std::string(c.prefix) + "grunt_??.wav @ %f");
        EXPECT_EQ(std::string(hero.hurtSoundFormat()), std::string(c.prefix) + "hurt_??.wav @ %f");
    }
    // 0 and 5 lie just outside the valid range of 1 to 4, and -1 covers negative input. An unknown
    // type gives a null row and empty formats, not a null string.
    for (const int32_t unknown : {0, 5, -1}) {
        EXPECT_EQ(findHeroType(unknown), nullptr);
        CMainCharacter hero;
        hero.heroType = unknown;
        EXPECT_STREQ(hero.dieSoundFormat(), "");
        EXPECT_STREQ(hero.gruntSoundFormat(), "");
        // The capture surrounds the hurt format alone, as that is the call whose message is
        // checked. Both streams are joined, so the test does not depend on which of them carries
        // the message.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_STREQ(hero.hurtSoundFormat(), "");
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_THAT(printed, HasSubstr("Hero type not recognized"));
    }
}

// Reads a hero straight after construction, before any setup(), so these values must not depend on
// a model or a skeleton.
TEST(MainCharacter, ConstructionSetsTheInitialValues) {
    CMainCharacter hero;
    EXPECT_EQ(hero.hitPoints, 1000.0f);
    EXPECT_EQ(hero.maxHitPoints, 1000.0f);
    EXPECT_EQ(hero.numCarryHands, kMaxCarryHand);
    ASSERT_NE(hero.harpoonChain, nullptr);
    EXPECT_EQ(hero.harpoonChain->target.get(), &hero);
    // 25 vertices make 24 links between them, which is why the set-up test divides the chain's
    // length by 24.
    EXPECT_EQ(hero.harpoonChain->vertexCount, 25);
    EXPECT_EQ(hero.heroType, 1);
    EXPECT_EQ(hero.holsterHidden, 1);
    EXPECT_EQ(hero.comboCount, 1);
    EXPECT_EQ(hero.maxComboRage, 1);
    EXPECT_EQ(hero.attackSideWord, 1);
    // -1 means none for hand and bone indices, because 0 is a valid index.
    EXPECT_EQ(hero.leftWeaponHand.wieldedHand, -1);
    EXPECT_EQ(hero.rightWeaponHand.wieldedHand, -1);
    EXPECT_EQ(hero.lastDamageSerial, -1);
    EXPECT_THAT(hero.swingSerials, ElementsAre(-1, -1, -1, -1));
    EXPECT_THAT(hero.tauntWords, ElementsAre(2, 3, 4));
    EXPECT_EQ(hero.bloodlustMeter, 0.0f);
    EXPECT_EQ(hero.strikeLandedTimer, 0.0f);
    EXPECT_EQ(hero.lowHealthWarned, 0);
    EXPECT_EQ(hero.bloodRagePromptShown, 0);
    EXPECT_EQ(hero.bodyBones[31], -1);
    // The ranges are kept squared, so a distance can be tested without a square root: 18 x 18 =
    // 324, 6.1 x 6.1 = 37.21 and 85 x 85 = 7225. A new range must be squared as well.
    EXPECT_FLOAT_EQ(kPowerMoveCost, 10.0f);
    EXPECT_FLOAT_EQ(kFightRangeSq, 324.0f);
    EXPECT_FLOAT_EQ(kFeedRangeSq, 37.21f);
    EXPECT_FLOAT_EQ(kAimRangeSq, 7225.0f);
}

TEST(MainCharacter, RegisteredWithItsFactory) {
    const SActorType* const type = findActorType("CMainCharacter");
    // The lookup must return the class's own static record, not an equal copy, since types are
    // compared here by address.
    ASSERT_EQ(type, &CMainCharacter::actorType);
    EXPECT_EQ(type->parent, &CHero::actorType);
    // Version 2 is the one that added heroType to the saved properties; the property test below
    // loads both versions.
    EXPECT_EQ(type->currentVersion, 2);
    EXPECT_EQ(type->factory, &CMainCharacter::create);
    CBraskActor* const made = createActorByClassName("CMainCharacter");
    ASSERT_NE(castActor<CMainCharacter>(made), nullptr);
    EXPECT_EQ(made->getActorType(), &CMainCharacter::actorType);
    // The caller owns an actor made by class name and has to destroy it.
    destroyActor(made);
}

TEST(MainCharacter, HeroTypeIsAPropertyFromVersionTwo) {
    // The loaded class versions are shared by all actors, not held per hero. They are reset before
    // each load that expects the current version, and again at the end so that no later test reads
    // with version 1.
    resetLoadedVersions();
    CMainCharacter mentor;
    loadActorPropertyText(mentor, heroBlock(2, true));
    EXPECT_EQ(mentor.heroType, 2);
    resetLoadedVersions();
    const std::string saved = actorPropertyText(mentor);
    EXPECT_THAT(saved, HasSubstr("\t2    // heroType\n"));
    CMainCharacter again;
    // Feeding the saved text to a second hero proves that writing and reading agree on the
    // property's place, not merely that the line appears.
    loadActorPropertyText(again, saved);
    EXPECT_EQ(again.heroType, 2);

    resetLoadedVersions();
    // Pretends that the data came from class version 1, which has no type line. The reader must
    // then leave heroType alone, so the value 1 set beforehand survives.
    CMainCharacter::loadedVersion = 1;
    CMainCharacter old;
    old.heroType = 1;
    loadActorPropertyText(old, heroBlock(3, false));
    EXPECT_EQ(old.heroType, 1);
    resetLoadedVersions();
}

// The answers run from -100 for a foe through 0 for neutral to 100 for a friend. The global event
// list is replaced before and after, so a flag set here does not reach other tests.
TEST(MainCharacter, DispositionFollowsTheTypeTable) {
    *gEventList = CEventList();
    TypedEnemy enemy(&CEnemy::actorType);
    // The bat's record descends from the enemy type, yet the heroine answers 0 where a plain enemy
    // gets -100. An exception by type must therefore win over the parent class.
    TypedEnemy bat(&tvBatType);
    TypedEnemy detail(&templeDetailType);
    PlainCharacter bystander;
    struct SFrog : CCharacter {
        const SActorType* getActorType() const override { return &frogType; }
    } frog;
    CMainCharacter heroine;
    CMainCharacter mentor;
    mentor.heroType = kHeroMentor;
    CMainCharacter butcheress;
    butcheress.heroType = kHeroButcheress;
    CMainCharacter strange;
    // Type 7 is in no table row. This hero serves the last loop, which shows that even an unknown
    // type is its own friend.
    strange.heroType = 7;

    struct SCase {
        int32_t selfType;
        CBraskActor* other;
        // The flag turns the mentor round: towards the heroine she goes from 100 to -100, and
        // towards an enemy from -100 to 0. The heroine's answer to the mentor drops from 0 to
        // -100, while a bystander stays at 0.
        bool vudarAttack;
        int32_t expected;
        const char* what;
    };
    const SCase cases[] = {
        {1, &enemy, false, -100, "heroine, enemy"},
        {4, &enemy, false, -100, "second heroine, enemy"},
        {1, &butcheress, false, -100, "heroine, butcheress"},
        {1, &mentor, false, 0, "heroine, mentor"},
        {1, &mentor, true, -100, "heroine, mentor attacking"},
        {4, &mentor, true, -100, "second heroine, mentor attacking"},
        {1, &bystander, true, 0, "heroine, bystander"},
        {1, &bat, false, 0, "heroine, TV bat"},
        {1, &frog, false, 0, "heroine, frog"},
        {1, &detail, false, 0, "heroine, temple detail"},
        {2, &enemy, false, -100, "mentor, enemy"},
        {2, &heroine, false, 100, "mentor, heroine"},
        {2, &enemy, true, 0, "mentor attacking, enemy"},
        {2, &heroine, true, -100, "mentor attacking, heroine"},
        {2, &bystander, false, 0, "mentor, bystander"},
        {3, &enemy, false, 0, "butcheress, enemy"},
        {3, &bystander, false, -100, "butcheress, bystander"},
        {3, &heroine, false, -100, "butcheress, heroine"},
        {3, &bat, false, 0, "butcheress, TV bat"},
        {7, &enemy, false, 0, "unknown type, enemy"},
        {7, &heroine, true, 0, "unknown type, heroine"},
    };
    // One hero plays every type in turn, so the answer must be worked out from heroType at each
    // call and not cached. It is a separate object from the heroes in the table, so no row meets
    // the rule for oneself.
    CMainCharacter self;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row writes the flag, false included, because the value would otherwise stay on from
        // the row before.
        gEventList->setGameFlag("vudarAttackKessa", c.vudarAttack);
        self.heroType = c.selfType;
        EXPECT_EQ(self.dispositionToward(c.other), c.expected);
    }
    // The last row leaves the attack flag on, so this also shows that the mentor stays her own
    // friend while she attacks the heroine.
    for (CMainCharacter* const hero : {&heroine, &mentor, &butcheress, &strange}) {
        EXPECT_EQ(hero->dispositionToward(hero), 100);
    }
    *gEventList = CEventList();
}

TEST_F(MainCharTest, EveryTypeSetsUpOnItsRig) {
    writeHeroes();
    struct SCase {
        int32_t type;
        const char* skeleton;
        bool attachPoints;
        int32_t combo;
        // The bones of edge points 0..3.
        const char* edgeBones[4];
    };
    const SCase cases[] = {
        {kHeroHeroine, "kessa.skl", true, 2,
         {"Bip01 L Blade04", "Bip01 L Blade03", "Bip01 R Blade04", "Bip01 R Blade03"}},
        {kHeroMentor, "mentor.skl", false, 5,
         {"Bip01 L BladeM", "Bip01 L BladeM", "Bip01 R BladeM01", "Bip01 R BladeM01"}},
        {kHeroButcheress, "butcheress.skl", false, 5,
         {"Bip01 flipblade03", "Bip01 flipblade01", "Bip01 bonesaw", "Bip01 bonesaw"}},
        {kHeroHeroineAlt, "kessa.skl", true, 2,
         {"Bip01 L Blade04", "Bip01 L Blade03", "Bip01 R Blade04", "Bip01 R Blade03"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The recorder lives for the whole test. Without clearing it, the second hero's list would
        // hold the first hero's five sounds too.
        sounds.cached.clear();
        CMainCharacter hero;
        std::snprintf(hero.name, sizeof(hero.name), "Hero%d", static_cast<int>(c.type));
        hero.heroType = c.type;
        // A position away from the origin makes the world-space checks below mean something. It
        // must be set before setup(), which places the chain and the blade sweeps from it.
        hero.position.set(4.0f, 1.0f, -2.0f);
        hero.setup();
        const SHeroTypeInfo& info = *findHeroType(c.type);
        EXPECT_STREQ(hero.motion.getSkeletonPtr()->name, c.skeleton);

        // Bones: the body list, the type's blades, both arm chains.
        EXPECT_EQ(hero.bodyBones[0], bone(hero, "Bip01 head"));
        EXPECT_EQ(hero.bodyBones[24], bone(hero, "Bip01 Neck"));
        EXPECT_EQ(hero.bodyBones[20], bone(hero, "Bip01 L Thigh"));
        EXPECT_EQ(hero.bodyBones[27], bone(hero, "Bip01 R Breast"));
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(hero.bodyBones[kBodyFirstBlade + i], bone(hero, info.bladeBones[i]));
            // The check for a found bone is needed beside the comparison, since two missing bones
            // would both give -1 and compare equal.
            EXPECT_GE(hero.bodyBones[kBodyFirstBlade + i], 0);
        }
        // On the full rig no body slot may stay empty; the test without optional bones shows which
        // slots may.
        for (const int32_t b : hero.bodyBones) {
            EXPECT_GE(b, 0);
        }
        EXPECT_EQ(hero.armChainsFound, 1);
        EXPECT_EQ(hero.armChainBones[0][1], bone(hero, "Bip01 L ForeArm"));
        EXPECT_EQ(hero.armChainBones[1][13], bone(hero, "Bip01 R Blade04"));
        EXPECT_EQ(hero.headBone, hero.bodyBones[0]);

        // Parts: found, the evil ones hidden, the mentor's own.
        const CDeformableModel* const model = hero.motion.getModelPtr();
        EXPECT_EQ(hero.headPart, model->findPart("head", 0));
        EXPECT_EQ(hero.headModelPart, hero.headPart);
        EXPECT_EQ(hero.torsoPart, model->findPart("torso", 0));
        EXPECT_TRUE(hero.motion.isPartShown(hero.torsoPart));
        for (const int32_t part :
             {hero.leftEvilEyePart, hero.rightEvilEyePart, hero.evilHandPart, hero.evilMouthPart}) {
            // Each part must be found before its visibility is asked, so a missing part fails here
            // and is not used as an index.
            ASSERT_GE(part, 0);
            EXPECT_FALSE(hero.motion.isPartShown(part));
        }
        const bool mentor = c.type == kHeroMentor;
        // The open chest is hidden for the mentor and shown for the other types, although the
        // generated models of all types have the part.
        EXPECT_EQ(hero.motion.isPartShown(model->findPart("chest-open", 1)), !mentor);
        EXPECT_EQ(hero.hatPart >= 0, mentor);
        EXPECT_EQ(hero.rightHiltPart >= 0, mentor);
        if (mentor) {
            EXPECT_FALSE(hero.motion.isPartShown(hero.hatPart));
            EXPECT_FALSE(hero.motion.isPartShown(hero.holsterPart));
            EXPECT_TRUE(hero.motion.isPartShown(hero.leftBladePart));
        }

        // Attach points for the heroine only; masks wherever they exist.
        const int32_t rightHand = hero.attachHand(kAttachRightHand);
        const int32_t leftHand = hero.attachHand(kAttachLeftHand);
        EXPECT_EQ(rightHand >= 0, c.attachPoints);
        EXPECT_EQ(hero.rightWeaponHand.carryHand, rightHand);
        EXPECT_EQ(hero.leftWeaponHand.carryHand, leftHand);
        EXPECT_EQ(hero.leftWeaponHand.side, 1);
        EXPECT_EQ(hero.rightWeaponHand.side, 2);
        EXPECT_EQ(hero.rightWeaponHand.reservedHand, -1);
        if (c.attachPoints) {
            const SCarryHand& backTop = hero.carryHands[hero.attachHand(kAttachBackTop)];
            EXPECT_STREQ(backTop.name, "BACK_TOP");
            // The attach table names its bones by number, 7, 76 and 70 here, not by name. Changing
            // the bone order of the rig would move these points without any lookup failing.
            EXPECT_EQ(backTop.bone, 7);
            EXPECT_FLOAT_EQ(backTop.position.z, -0.4827f);
            EXPECT_FLOAT_EQ(backTop.orientation.y, 0.3002f);
            // The carry places use separate bits, 4 here and 2, 1 and 8 below, so they can be
            // combined in one mask. The right hand carries no bit.
            EXPECT_EQ(backTop.carryMask, 4);
            EXPECT_EQ(hero.carryHands[rightHand].bone, 76);
            EXPECT_EQ(hero.carryHands[leftHand].bone, 70);
            EXPECT_FLOAT_EQ(hero.carryHands[leftHand].orientation.z, -1.7204f);
            EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachBackLeft)].carryMask, 2);
            EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachLeftHip)].carryMask, 1);
            EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachRightGrenade)].carryMask, 8);
            EXPECT_EQ(hero.carryHands[rightHand].carryMask, 0);
        } else {
            for (int32_t p = 0; p < kAttachPointCount; ++p) {
                EXPECT_EQ(hero.attachHand(static_cast<EAttachPoint>(p)), -1);
            }
        }

        // Gun layers: all 28 transitions resolved, both arm channels bound.
        EXPECT_EQ(hero.gunLayers.count, kGunLayerTransitions);
        EXPECT_EQ(hero.gunLayerActions[27], 27);
        EXPECT_STREQ(hero.gunLayers.actions[27].motionName, "biggun_behindB2dropB");
        EXPECT_EQ(hero.gunLayers.actions[2].direction, 1);
        EXPECT_EQ(hero.gunLayers.actions[19].from, 0);
        EXPECT_EQ(hero.gunLayers.actions[19].to, 14);
        for (int32_t i = 0; i < kGunLayerTransitions; ++i) {
            // Each transition's stored index must match a new lookup of its name in this hero's
            // own skeleton, because motion indices belong to one skeleton.
            EXPECT_EQ(hero.gunLayers.actions[i].motionIndex,
                      hero.motion.getSkeletonPtr()->findMotion(hero.gunLayers.actions[i].motionName, 0));
        }
        // Both arm channels point at the layer set inside this same hero, so the pointers hold
        // only while the hero stays at its address.
        EXPECT_EQ(hero.rightArmLayer.set, &hero.gunLayers);
        EXPECT_EQ(hero.leftArmLayer.set, &hero.gunLayers);

        // Trail ribbons: blades pale blue, legs near black, each empty.
        const uint32_t trailColours[4] = {0xB4B4E6u, 0xB4B4E6u, 0x141010u, 0x141010u};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(hero.bladeTrails[i].colour, trailColours[i]);
            EXPECT_EQ(hero.bladeTrails[i].count, 0);
        }

        // Trail edges.
        for (int32_t i = 0; i < 4; ++i) {
            // The heroine's edge points take Blade04 before Blade03, the reverse of her blade
            // list, so the two sets of indices cannot be swapped. The mentor has both points of a
            // blade on the same bone.
            EXPECT_EQ(hero.trailEdgePoints[i].bone, bone(hero, c.edgeBones[i]));
            EXPECT_EQ(hero.trailEdgePoints[i].enabled, 1);
        }
        EXPECT_EQ(hero.trailEdgePoints[6].bone, bone(hero, "Bip01 R Foot"));
        EXPECT_FLOAT_EQ(hero.trailEdgePoints[7].offset.z, -0.36f);
        EXPECT_EQ(hero.trailEdgePoints[7].weight, 1.0f);

        // Bone simulation, combo, motions.
        EXPECT_STREQ(hero.hairSim.fileName, info.boneSimFile);
        EXPECT_EQ(hero.hairSim.jointCount, 1);
        EXPECT_EQ(hero.hairSim.joints[0].bone, bone(hero, "Bip01 head"));
        EXPECT_EQ(hero.maxComboNormal, c.combo);
        EXPECT_EQ(hero.jumpMotion, hero.motion.getSkeletonPtr()->findMotion("jump", 0));
        EXPECT_EQ(hero.jumpFrameCount, static_cast<float>(heroinerig::kJumpFrames));
        EXPECT_EQ(hero.blendMotions[2], hero.motion.getSkeletonPtr()->findMotion("blend_dash_bigGun", 0));

        // Per-mission values, the harpoon chain reeled in at the left hand, the resident sounds.
        EXPECT_EQ(hero.radius, 1.25f);
        EXPECT_EQ(hero.hullStepHeight, 1.6001f);
        EXPECT_EQ(hero.idleFidgetTimer, 60.0f);
        EXPECT_EQ(hero.countdown, 60.0f);
        EXPECT_EQ(hero.farFloat, 999.0f);
        // The previous value follows the current hit points and is not a fixed 1000, which the
        // second set-up test checks with 250.
        EXPECT_EQ(hero.previousHitPoints, hero.hitPoints);
        EXPECT_EQ(hero.bodyTurn.w, 1.0f);
        EXPECT_EQ(hero.throwPoses[4].w, 1.0f);
        EXPECT_EQ(hero.armPoses[3].w, 1.0f);
        EXPECT_EQ(hero.harpoonChain->chainLength, 0.0f);
        // The link length comes from the full length of 44.5 over 24 links, about 1.854, even
        // though the chain is reeled in to length 0.
        EXPECT_FLOAT_EQ(hero.harpoonChain->linkLength, 44.5f / 24.0f);
        EXPECT_EQ(hero.harpoonChain->targetBone, bone(hero, "Bip01 L Hand"));
        const CVector hand = boneWorldPoint(hero, bone(hero, "Bip01 L Hand"));
        EXPECT_FLOAT_EQ(hero.harpoonChain->position.x, hand.x);
        EXPECT_FLOAT_EQ(hero.harpoonChain->position.y, hand.y);
        EXPECT_FLOAT_EQ(hero.harpoonChain->position.z, hand.z);
        // The x value is the hero's own position, not a blade position: the sweep starts from
        // where she stands.
        EXPECT_FLOAT_EQ(hero.bladeSweeps[1].tipPrev.x, 4.0f);
        EXPECT_EQ(hero.holsterHidden, 1);
        EXPECT_EQ(hero.blinkTimer, 0.0f);
        // The list is the same for every type, so the mentor and the butcheress also load the
        // Kessa sounds. ElementsAre fixes the order as well as the names.
        EXPECT_THAT(sounds.cached, ElementsAre("swipe?.wav", "Kessa-grunt_??.wav", "quickturn-ground.wav",
                                               "kessa-attack-n2.wav", "Kessa-hurt_??.wav"));
    }
}

TEST_F(MainCharTest, SetUpSharesTuningAnglesAndMotionRates) {
    writeHeroes();
    // These values are global and shared by all heroes. Clearing them first makes sure that
    // setup() writes them, and that they are not left over from an earlier test.
    gHeroineTuning = {};
    gArmAngleBoxA = {};
    CMainCharacter hero;
    hero.setup();
    EXPECT_EQ(gHeroineTuning.maxMoveSpeed, 60.0f);
    EXPECT_EQ(gHeroineTuning.jumpSpeedDivisor, 42.0f);
    EXPECT_EQ(gHeroineTuning.fallSpeedLimit, -40.0f);
    EXPECT_EQ(gHeroineTuning.shortHopGravity, 60.0f);
    EXPECT_EQ(gHeroineTuning.value18, -32.0f);
    EXPECT_FLOAT_EQ(gArmAngleBoxA.min.y, -0.3316f);
    EXPECT_FLOAT_EQ(gArmAngleBoxA.max.y, 1.7453f);
    // The lower y limit of box B is the negative of the upper y limit of box A, so a change to one
    // limit needs the same change in the other.
    EXPECT_FLOAT_EQ(gArmAngleBoxB.min.y, -1.7453f);
    EXPECT_FLOAT_EQ(gArmAngleBoxC.max.x, 0.8552f);
    EXPECT_FLOAT_EQ(gArmAngleBoxC.min.z, -3.14159265f);
    EXPECT_THAT(hero.scales, ElementsAre(1.0f, 0.0f, 0.2f, 1.0f, 1.0f, 1.0f));

    // Rate = frames / value x 30 x 0.95.
    CSkeleton* const skeleton = hero.motion.getSkeletonPtr();
    struct SRate {
        const char* motion;
        float value;
    };
    // A larger value means a slower attack: 12 gives 28.5 / 12 = 2.375 times the frame count,
    // while 60 gives 0.475 times.
    for (const SRate& r : {SRate{"attack_1n_l", 12.0f}, SRate{"attack_2s", 20.0f}, SRate{"attack_3n", 25.0f},
                           SRate{"attack_1hs", 24.0f}, SRate{"attack_4h", 50.0f}, SRate{"attack_5h", 60.0f}}) {
        SCOPED_TRACE(r.motion);
        EXPECT_FLOAT_EQ(skeleton->motion(skeleton->findMotion(r.motion, 1))->frameRate,
                        static_cast<float>(heroinerig::kAttackFrames) / r.value * 30.0f * 0.95f);
    }
    // A motion outside the attack list keeps its 30 frames per second, so the scaling must not
    // touch the whole skeleton.
    EXPECT_FLOAT_EQ(skeleton->motion(skeleton->findMotion("stand", 1))->frameRate, 30.0f);
}

TEST_F(MainCharTest, SecondSetUpResetsTheMissionValuesAndReloadsTheSimulation) {
    writeHeroes();
    CMainCharacter hero;
    hero.setup();
    // These fields are spoiled on purpose so that a second setup() has something to put right. The
    // hit points are the exception: 250 must survive and become the previous value.
    hero.radius = 3.0f;
    hero.idleFidgetTimer = 2.0f;
    hero.railState = 4;
    // The hero herself serves as a handy non-null pointer; all that matters is that set-up clears
    // it.
    hero.feedVictim = &hero;
    hero.hitPoints = 250.0f;
    hero.hairSim.clear();
    // With 3 left in the count, a set-up that added to the list would end at 31 and not 28, so the
    // layers must be rebuilt from the start.
    hero.gunLayers.count = 3;
    hero.setup();
    EXPECT_EQ(hero.radius, 1.25f);
    EXPECT_EQ(hero.idleFidgetTimer, 60.0f);
    EXPECT_EQ(hero.railState, 0);
    EXPECT_EQ(hero.feedVictim, nullptr);
    EXPECT_EQ(hero.previousHitPoints, 250.0f);
    EXPECT_EQ(hero.hairSim.jointCount, 1);
    EXPECT_EQ(hero.gunLayers.count, kGunLayerTransitions);
    EXPECT_EQ(hero.numCarryHands, kMaxCarryHand);
}

// Each hero keeps its own attach-point indices: a mentor set up after the heroine has none, and
// the heroine's stay hers.
TEST_F(MainCharTest, AttachIndicesStayWithEachHero) {
    writeHeroes();
    CMainCharacter heroine;
    heroine.setup();
    CMainCharacter mentor;
    mentor.heroType = kHeroMentor;
    // The mentor is set up second on purpose: if the indices were shared between heroes, her -1
    // values would overwrite the heroine's.
    mentor.setup();
    EXPECT_EQ(mentor.attachHand(kAttachRightHand), -1);
    EXPECT_EQ(mentor.rightWeaponHand.carryHand, -1);
    const int32_t right = heroine.attachHand(kAttachRightHand);
    ASSERT_GE(right, 0);
    EXPECT_STREQ(heroine.carryHands[right].name, "RIGHT_HAND");
    EXPECT_EQ(heroine.rightWeaponHand.carryHand, right);
}

TEST_F(MainCharTest, RigWithoutOptionalBonesSetsUpWithDisabledBlades) {
    heroinerig::SHeroRigOptions options;
    options.optionalBones = false;
    writeHeroes(options);
    // Missing blades do not stop set-up for these two types; the blade edges are switched off. The
    // leg edges, point 4 among them, do not depend on the optional bones.
    for (const int32_t type : {kHeroHeroine, kHeroMentor}) {
        SCOPED_TRACE(type);
        CMainCharacter hero;
        hero.heroType = type;
        hero.setup();
        EXPECT_EQ(hero.bodyBones[23], -1);
        EXPECT_EQ(hero.bodyBones[26], -1);
        EXPECT_EQ(hero.bodyBones[27], -1);
        EXPECT_EQ(hero.armChainsFound, 0);
        EXPECT_EQ(hero.bodyBones[kBodyFirstBlade], -1);
        for (int32_t i = 0; i < 4; ++i) {
            // The mentor's second and fourth blade bones are her hands, but her edges use only
            // the first and third.
            EXPECT_EQ(hero.trailEdgePoints[i].bone, -1);
            EXPECT_EQ(hero.trailEdgePoints[i].enabled, 0);
        }
        EXPECT_EQ(hero.trailEdgePoints[4].enabled, 1);
        // The mentor's second blade slot is her hand, which is not optional, so it must be found.
        // For the heroine the bound of -1 allows the missing blade.
        EXPECT_GE(hero.bodyBones[kBodyFirstBlade + 1], type == kHeroMentor ? 0 : -1);
    }
}

// A skeleton too small for the attach table's fixed bone numbers: those points become unusable.
TEST_F(MainCharTest, SmallSkeletonLeavesFarAttachPointsUnusable) {
    heroinerig::SHeroRigOptions options;
    options.boneCount = 0;
    writeHeroes(options);
    // Bone 70, the left hand's, exists only from 71 bones up. The assertion makes sure that the
    // small rig really lacks both 70 and 76, while bone 7 is still there.
    ASSERT_LT(heroinerig::heroSkeleton(options).bones.size(), 71u);
    CMainCharacter hero;
    std::snprintf(hero.name, sizeof(hero.name), "Kessa");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Set-up only prints a message and carries on here, unlike the missing motions and bones in
    // the next test. The unusable points keep their place in carryHands but get bone -1.
    hero.setup();
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_THAT(printed, HasSubstr("Kessa: attach point RIGHT_HAND names bone 76"));
    EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachRightHand)].bone, -1);
    EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachLeftHand)].bone, -1);
    EXPECT_EQ(hero.carryHands[hero.attachHand(kAttachBackTop)].bone, 7);
}

// Each case breaks one thing in an otherwise full rig, so its message can have only that cause. A
// missing bone saw stops the butcheress, whereas the heroine's optional blades may be absent.
TEST_F(MainCharTest, BadTypesAndRigsStopWithTheirMessages) {
    struct SCase {
        const char* what;
        int32_t type;
        heroinerig::SHeroRigOptions options;
        const char* message;
    };
    heroinerig::SHeroRigOptions noJump;
    noJump.jump = false;
    heroinerig::SHeroRigOptions jumpFirst;
    jumpFirst.jumpFirst = true;
    heroinerig::SHeroRigOptions noAttack;
    noAttack.withoutMotions = {"attack_4h"};
    heroinerig::SHeroRigOptions noBlend;
    noBlend.withoutMotions = {"blend_run_s"};
    heroinerig::SHeroRigOptions noGunMotion;
    noGunMotion.withoutMotions = {"gun_byB2crossB"};
    heroinerig::SHeroRigOptions noToe;
    noToe.withoutBones = {"Bip01 L Toe0"};
    heroinerig::SHeroRigOptions noSaw;
    noSaw.withoutBones = {"Bip01 bonesaw"};
    const SCase cases[] = {
        {"type 0", 0, {}, "Unknown heroType"},
        {"type 5", 5, {}, "Unknown heroType"},
        {"no jump", 1, noJump, "Kessa is missing her jump animation"},
        {"jump first", 1, jumpFirst, "Hero has an invalid jump animation"},
        {"no attack", 1, noAttack, "Can't find motion: attack_4h"},
        {"no blend", 4, noBlend, "blend_run_s"},
        {"no gun pose", 1, noGunMotion, "gun_byB2crossB"},
        {"no toe", 2, noToe, "Can't find bone Bip01 L Toe0"},
        {"no bone saw", 3, noSaw, "Can't find bone Bip01 bonesaw"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rigs are written anew for each case, so the fault of the case before does not remain
        // on disk.
        writeHeroes(c.options);
        CMainCharacter hero;
        // The hero is named "Hero", yet the missing jump message says Kessa, so that text does not
        // come from the actor's name.
        std::snprintf(hero.name, sizeof(hero.name), "Hero");
        hero.heroType = c.type;
        // setup() ends the process, so EXPECT_EXIT runs it in a child process and the loop goes
        // on. The message is matched against the child's stderr.
        EXPECT_EXIT(hero.setup(), ExitedWithCode(1), HasSubstr(c.message));
    }
}

TEST_F(MainCharTest, CorruptBoneSimulationStops) {
    writeHeroes();
    // Must come after writeHeroes(), which would replace it with a good file. A word stands in the
    // joints section where the reader cannot take it, and the message has to name the file.
    folder.write("models/kessa.jug", "// jug\n7\n// joints\nseven\n");
    CMainCharacter hero;
    EXPECT_EXIT(hero.setup(), ExitedWithCode(1), HasSubstr("kessa.jug"));
}

TEST_F(MainCharTest, MentorWithoutChestOpenStops) {
    writeHeroes();
    deformablewriter::SDeformableDesc model = heroinerig::heroModel("mentor.skl");
    // Only this part is taken out of the mentor's normal model, so nothing else can cause the
    // stop. Set-up has to find it because it hides it for her.
    std::erase_if(model.parts, [](const deformablewriter::SModelPartDesc& p) { return p.name == "chest-open"; });
    // Overwrites the model that writeHeroes() made. The file ends in .bfm although the type table
    // names mentor.dfm.
    folder.write("models/mentor.bfm", deformablewriter::deformableFile(model));
    CMainCharacter hero;
    hero.heroType = kHeroMentor;
    EXPECT_EXIT(hero.setup(), ExitedWithCode(1), HasSubstr("Can't find part chest-open"));
}

TEST_F(MainCharTest, PlaceholdersMakeHeroesOfEveryType) {
    writeHeroes();
    struct SCase {
        int32_t type;
        const char* model;
    };
    for (const SCase& c : {SCase{kHeroHeroine, "kessa.dfm"}, SCase{kHeroMentor, "mentor.dfm"},
                           SCase{kHeroButcheress, "butcheress.dfm"}, SCase{kHeroHeroineAlt, "kessa.dfm"}}) {
        SCOPED_TRACE(c.type);
        CHeroPlaceholder placeholder;
        placeholder.heroType = c.type;
        placeholder.position.set(2.0f, 0.0f, 5.0f);
        // The placeholder passes its type and position on to the new hero but does not set her up;
        // that is the separate call below.
        CMainCharacter* const hero = castActor<CMainCharacter>(placeholder.createHero());
        ASSERT_NE(hero, nullptr);
        hero->setup();
        EXPECT_EQ(hero->heroType, c.type);
        EXPECT_EQ(hero->hitPoints, 1000.0f);
        EXPECT_STREQ(hero->motion.getModelName(), c.model);
        // Set-up primes the sweeps at her position, then takes the first segment from the blade.
        EXPECT_FLOAT_EQ(hero->bladeSweeps[0].tipPrev.z, 5.0f);
        EXPECT_NE(hero->bladeSweeps[0].tip.z, hero->bladeSweeps[0].tipPrev.z);
        EXPECT_EQ(hero->hairSim.jointCount, 1);
        // The test owns the hero that the placeholder made, so each turn of the loop destroys its
        // own.
        destroyActor(hero);
    }
}
