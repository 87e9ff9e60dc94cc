// The heroine's pose layers on the generated heroine rig: the leans, the non-finite rule, the
// body-scale cheat, the aim points, the thrown-weapon grips, the rail balance blend and the rail
// alignment of her step.
#include "MathsExpect.h"
#include "core/anim/bonesim.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/props/rail.h"
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "tools/heroine/heroinerig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The constructor installs the object as the global sound listener and the destructor clears it.
// As a fixture member it is in place before SetUp and goes only after TearDown, so sound calls
// made in between reach it and change nothing.
class SilentSounds : public CSoundCallListener {
public:
    SilentSounds() { setSoundCallListener(this); }
    ~SilentSounds() override { setSoundCallListener(nullptr); }
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void cacheSamples(const char*) override {}
    void killSfx(int32_t) override {}
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
};

class TestGun : public CGun {};

constexpr SQuat kIdentity = {1.0f, 0.0f, 0.0f, 0.0f};
// A state outside the no-pose states, and the grenade wind-up.
constexpr int32_t kAimState = 90;
constexpr int32_t kGrenadeState = 86;
constexpr int32_t kRailFrames = 20;

// Builds a motion descriptor whose end frame equals its frame count, so the motion runs over its
// whole length. The state number is what the pose code reads back through the motion, so a test
// picks a pose state by picking a motion.
skeletonwriter::SAnimationDesc motionOf(const std::string& name, const int32_t frames, const int32_t state) {
    skeletonwriter::SAnimationDesc a;
    a.motion.name = name;
    a.motion.state = state;
    a.motion.frameCount = frames;
    a.motion.endFrame = frames;
    a.motion.endTransition.command = 2;
    return a;
}

// The rail finder the alignment tests install: one rail point and direction in world space.
bool gRailFound = false;
CVector gRailPoint = {0.0f, 0.0f, 0.0f};
CVector gRailDirection = {0.0f, 0.0f, 1.0f};
// Holds the range of the latest rail query, so that a test can check what alignToRail() asked for.
float gRailRange = 0.0f;

// Ignores the position it is asked about and hands back the globals. The outputs are written even
// when gRailFound is false, so the "no rail" case also shows that alignToRail() goes by the return
// value and not by the filled-in point.
bool testRailFinder(const CVector&, const float range, CVector& closest, CVector& direction, float& friction) {
    gRailRange = range;
    closest = gRailPoint;
    direction = gRailDirection;
    friction = 0.0f;
    return gRailFound;
}

// Each test writes its rig files through writeHeroes() before it sets up a heroine, because the
// heroine's setup loads them. SetUp and TearDown keep the process-wide state, gGame and
// gRailFinder, from leaking between tests.
class MainPosesTest : public HeroineRigFixture {
protected:
    void SetUp() override {
        HeroineRigFixture::SetUp();
        // The whole game record is copied, so a test may change any field, such as bodyScaleCheat,
        // without undoing it itself.
        savedGame = *gGame;
        // No finder by default: a test that needs a rail installs testRailFinder itself, and
        // TearDown removes it again.
        gRailFinder = nullptr;
    }
    void TearDown() override {
        gRailFinder = nullptr;
        *gGame = savedGame;
        HeroineRigFixture::TearDown();
    }

    // The heroes' rig with the heroine's pose motions and enough state names for her states.
    void writeHeroes(const heroinerig::SHeroRigOptions& options = {}) {
        // The base writes its files first and this function writes data/kessa.skb last, so the
        // skeleton with the added motions and states is the one that a later setup() loads.
        // Calling the base at the end could put a plain skeleton in its place.
        HeroineRigFixture::writeHeroes(options);
        skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton(options);
        // The state list is replaced, not extended, so that a state's index equals its number:
        // entry 0 is STAND and entry 90 is S90, the one kAimState refers to. With 121 entries the
        // list reaches past both state numbers used here.
        s.states.clear();
        for (int32_t i = 0; i <= 120; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "S%d", static_cast<int>(i));
            s.states.emplace_back(i == 0 ? "STAND" : name);
        }
        s.motions.push_back(motionOf("aim", 10, kAimState));
        s.motions.push_back(motionOf("grenade", 10, kGrenadeState));
        s.motions.push_back(motionOf("wooPose", 1, 0));
        for (const char* const name : {"rail_n", "rail_fast_n", "rail_fall_e", "rail_fall_w"}) {
            s.motions.push_back(motionOf(name, kRailFrames, 0));
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
        folder.write("data/kessa.skb", std::string(skb.begin(), skb.end()));
    }

    // Reads body bone 18, the same entry that the target point list uses for the torso. The
    // rotation is absolute, so it includes what the parent bones add and is current only after a
    // pose update.
    static SQuat spine1(CMainCharacter& hero) { return hero.motion.getBoneAbsoluteRotation(hero.bodyBones[18]); }

    CGame savedGame;
    SilentSounds sounds;
};

}  // namespace

// Each case runs one pose state with fixed inputs and compares the two parts of the spine lean,
// yaw in spineLean[0] and pitch in spineLean[1], with the settled values.
TEST_F(MainPosesTest, LeansFollowTurnBodyTurnRocketsAndGrenades) {
    writeHeroes();
    struct SCase {
        const char* name;
        const char* motion;
        float turn;
        float strafe;
        float bodyYaw;
        int32_t rightGunType;  // -1 none
        SQuat yaw;
        SQuat pitch;
    };
    // A turn of 1 gives 0.2356 and the turn is held to -1..1, so -4 gives -0.2356. The body turn
    // counts a tenth with its sign flipped, and the larger of the two wins: turn 0.5 gives 0.118
    // and body yaw -3 gives 0.3, so 0.3. With gun types 32 and 11 the body turn is left out and
    // 0.118 stays. The grenade state takes the larger of turn and strafe times 0.2182, with a
    // fixed pitch of 0.225.
    const SCase cases[] = {
        {"no-pose state", "stand", 1.0f, 0.0f, 0.0f, -1, kIdentity, kIdentity},
        {"turn", "aim", 1.0f, 0.0f, 0.0f, -1, quatRotationY(0.23561946f), kIdentity},
        {"turn clamped", "aim", -4.0f, 0.0f, 0.0f, -1, quatRotationY(-0.23561946f), kIdentity},
        {"body turn larger", "aim", 0.5f, 0.0f, -3.0f, -1, quatRotationY(0.3f), kIdentity},
        {"body turn smaller", "aim", 1.0f, 0.0f, -1.0f, -1, quatRotationY(0.23561946f), kIdentity},
        {"rocket launcher", "aim", 0.5f, 0.0f, -3.0f, 32, quatRotationY(0.5f * 0.23561946f), kIdentity},
        {"other rocket launcher", "aim", 0.5f, 0.0f, -3.0f, 11, quatRotationY(0.5f * 0.23561946f), kIdentity},
        {"plain gun", "aim", 0.5f, 0.0f, -3.0f, 5, quatRotationY(0.3f), kIdentity},
        {"grenade strafe", "grenade", 0.2f, -1.0f, 0.0f, -1, quatRotationY(-0.21816616f),
         quatRotationX(0.5f * 0.45f)},
        {"grenade turn", "grenade", 0.6f, 0.3f, 0.0f, -1, quatRotationY(0.6f * 0.21816616f),
         quatRotationX(0.5f * 0.45f)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        hero.setup();
        ASSERT_EQ(hero.posesEnabled, 1);
        TestGun gun;
        gun.gunType = c.rightGunType;
        const int32_t hand = hero.attachHand(kAttachRightHand);
        ASSERT_GE(hand, 0);
        // The weapon hand must name its carry hand before the pose code can find the gun in it.
        // The case value -1 leaves the hand empty, which is not the same as holding a gun of
        // another type.
        hero.rightWeaponHand.carryHand = hand;
        if (c.rightGunType >= 0) {
            hero.carryHands[hand].carried = &gun;
        }
        hero.motion.setMotionByName(c.motion, 0.0f);
        hero.controls.turn = c.turn;
        hero.controls.strafe = c.strafe;
        hero.bodyTurn = quatRotationY(c.bodyYaw);
        // Twelve frames of 0.1 s give the leans time to reach their goals, since the checks allow
        // only 1e-4 of difference.
        for (int32_t frame = 0; frame < 12; ++frame) {
            hero.updatePose(0.1f);
        }
        EXPECT_TRUE(sameRotation(hero.spineLean[0], c.yaw, 1e-4f));
        EXPECT_TRUE(sameRotation(hero.spineLean[1], c.pitch, 1e-4f));
        EXPECT_EQ(hero.armsAiming, 0);
        // The gun is declared after the heroine and is destroyed before her, so the slot is
        // emptied first and her destructor finds no pointer to it.
        hero.carryHands[hand].carried = nullptr;
    }
}

TEST_F(MainPosesTest, LeanTurnsSpineOneAfterItsMotionRotation) {
    writeHeroes();
    CMainCharacter hero;
    hero.setup();
    hero.motion.setMotionByName("aim", 0.0f);
    hero.controls.turn = 1.0f;
    // This is the motion's own pose update, not the heroine's, so the rotation taken next is that
    // of the bare motion with no lean in it.
    hero.motion.updatePose();
    const SQuat bare = spine1(hero);
    for (int32_t frame = 0; frame < 12; ++frame) {
        hero.updatePose(0.1f);
    }
    // The order matters, as quaternion products do not commute: yaw first, then pitch, and the
    // result on the right of the bone's motion rotation.
    const SQuat lean = quatMultiply(hero.spineLean[0], hero.spineLean[1]);
    EXPECT_TRUE(sameRotation(spine1(hero), quatMultiply(bare, lean), 1e-4f));
    // Guards the check above: with a lean of identity that one would pass without the spine having
    // moved at all.
    EXPECT_FALSE(sameRotation(spine1(hero), bare, 1e-3f));

    // Without the poses the spine keeps its motion rotation.
    CMainCharacter still;
    still.setup();
    // Switched off after setup(), because setup() leaves posesEnabled at 1.
    still.posesEnabled = 0;
    still.motion.setMotionByName("aim", 0.0f);
    still.controls.turn = 1.0f;
    still.updatePose(0.1f);
    EXPECT_TRUE(sameRotation(spine1(still), bare, 1e-4f));
    EXPECT_TRUE(sameRotation(still.spineLean[0], kIdentity));
}

// A NaN lean and a zero-length arm rotation must both come back as identity after a single update,
// whatever the frame time. The step of 0.01 s is too short for a gradual return, so the expected
// result is a reset and not a blend.
TEST_F(MainPosesTest, NonFiniteLeanOrFrameTimeEndsAtIdentity) {
    writeHeroes();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float dt : {0.01f, nan, -1.0f, 0.0f}) {
        SCOPED_TRACE(dt);
        CMainCharacter hero;
        hero.setup();
        hero.spineLean[0] = {nan, nan, nan, nan};
        // A quaternion of zeros is finite but has no length to normalize by, so a test for NaN
        // alone would not catch it.
        hero.upperArmAim[0] = {0.0f, 0.0f, 0.0f, 0.0f};
        hero.updatePose(dt);
        EXPECT_TRUE(sameRotation(hero.spineLean[0], kIdentity));
        EXPECT_TRUE(sameRotation(hero.upperArmAim[0], kIdentity));
        // A NaN in the lean would spread into the bone through the quaternion product, so the bone
        // is checked as well as the stored lean.
        EXPECT_TRUE(std::isfinite(spine1(hero).w));
    }
}

TEST_F(MainPosesTest, BodyScaleCheatScalesBreastsWhenTheRigHasThem) {
    for (const bool optional : {true, false}) {
        SCOPED_TRACE(optional);
        heroinerig::SHeroRigOptions options;
        options.optionalBones = optional;
        // The second pass uses a rig with other bones under the same file names. Loaded skeletons
        // and cached files are dropped before the files are written again, so that setup() reads
        // the new rig and not the one from the first pass.
        resetSkeletonAndModelManagers();
        flushJugCache();
        writeHeroes(options);
        for (const int32_t cheat : {0, 1}) {
            gGame->bodyScaleCheat = cheat;
            CMainCharacter hero;
            hero.setup();
            hero.updatePose(0.1f);
            for (const int32_t index : {26, 27}) {
                const int32_t bone = hero.bodyBones[index];
                // Body bones 26 and 27 are found exactly when the rig was written with its
                // optional bones. Otherwise the index is negative, and the update above must have
                // run without using it.
                ASSERT_EQ(bone >= 0, optional);
                if (bone >= 0) {
                    const CVector expected = cheat != 0 ? CVector{1.5f, 1.25f, 1.0f} : CVector{1.0f, 1.0f, 1.0f};
                    EXPECT_TRUE(vectorNear(*hero.motion.getBoneScale(bone), expected));
                }
            }
        }
    }
}

TEST_F(MainPosesTest, TargetPointsListAttachedPartsInOrder) {
    writeHeroes();
    // Part, bodyBones entry, in the order of the list.
    struct SPoint {
        const char* part;
        int32_t body;
    };
    const SPoint all[] = {{"rshin", 14}, {"lshin", 13}, {"rthigh", 12}, {"lthigh", 11},
                          {"r4arm", 6},  {"l4arm", 5},  {"larm", 3},    {"rarm", 4},
                          {"waist", 19}, {"torso", 18}, {"head", 0}};
    // The full list has 11 points. Losing head, larm and rarm leaves 8, and losing rshin and torso
    // leaves 9. The points that remain keep their order and close the gaps.
    const std::vector<std::vector<std::string>> lost = {{}, {"head", "larm", "rarm"}, {"rshin", "torso"}};
    for (const auto& gone : lost) {
        SCOPED_TRACE(gone.size());
        CMainCharacter hero;
        hero.setup();
        const CDeformableModel* model = hero.motion.getModelPtr();
        ASSERT_NE(model, nullptr);
        for (const std::string& part : gone) {
            const int32_t index = hero.motion.getModelPtr()->findPart(part.c_str(), 0);
            ASSERT_GE(index, 0) << part;
            hero.motion.setPartStatus(index, 0);
        }
        hero.updatePose(0.1f);
        CVector points[kMaxTargetPoints];
        const int32_t count = hero.getTargetPoints(points);
        int32_t expected = 0;
        for (const SPoint& p : all) {
            if (std::find(gone.begin(), gone.end(), p.part) != gone.end()) {
                continue;
            }
            // Stops the test before it reads an entry of points that getTargetPoints() did not
            // fill. The count check after the loop then catches entries too many.
            ASSERT_LT(expected, count);
            CVector at;
            hero.motion.getBoneAbsolutePosition(at, hero.bodyBones[p.body]);
            EXPECT_TRUE(vectorNear(points[expected], at)) << p.part;
            ++expected;
        }
        EXPECT_EQ(count, expected);
    }
}

// A gun with carryKind 2 in the right or left hand uses a fixed grip for that hand. Another carry
// kind, or the same kind in the grenade holster, uses the slot's pickupRelative. In both cases the
// grip is combined with the matrix of the slot's bone.
TEST_F(MainPosesTest, ThrownGunsInHandPointsUseTheFixedGrips) {
    writeHeroes();
    CMainCharacter hero;
    hero.setup();
    hero.updatePose(0.1f);
    const SXform rightGrip = transformOf({-0.16942f, -0.097503f, -0.057361f}, {-0.055594f, -0.049017f, 0.014608f});
    // The mirror image of the right grip: the first vector changes the sign of x, the second the
    // signs of y and z.
    const SXform leftGrip = transformOf({0.16942f, -0.097503f, -0.057361f}, {-0.055594f, 0.049017f, -0.014608f});
    struct SCase {
        const char* name;
        int32_t hand;
        int32_t carryKind;
        const SXform* grip;  // null: the character's own hand transform
    };
    const SCase cases[] = {
        {"right thrown", hero.attachHand(kAttachRightHand), 2, &rightGrip},
        {"left thrown", hero.attachHand(kAttachLeftHand), 2, &leftGrip},
        {"right one-handed", hero.attachHand(kAttachRightHand), 1, nullptr},
        {"grenade holster", hero.attachHand(kAttachRightGrenade), 2, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.hand, 0);
        TestGun gun;
        gun.carryKind = c.carryKind;
        SCarryHand& slot = hero.carryHands[c.hand];
        slot.carried = &gun;
        // Differs from both fixed grips, so using the wrong source shows up in the result.
        slot.pickupRelative = transformOf({0.3f, 0.2f, 0.1f}, {0.1f, 0.2f, 0.3f});
        SXform got;
        hero.getHandMatrix(&got, c.hand);
        const SXform& bone = *hero.motion.getBoneMatrix(slot.bone);
        const SXform expected = concatTransforms(c.grip != nullptr ? *c.grip : slot.pickupRelative, bone);
        EXPECT_TRUE(transformNear(got, expected, 1e-4f));
        slot.carried = nullptr;
    }
}

TEST_F(MainPosesTest, RailPoseMovesTowardTheSlopeAndStartsItsMotion) {
    writeHeroes();
    constexpr float kStep = 0.1391731f;
    constexpr float kDt = 0.01f;
    struct SCase {
        float value;
        float rate;
        float slope;
        float expectedRate;
        float speed;
    };
    // The value moves by rate x speed x time. The first case gives 0.1391731 x 30 x 0.01 = 0.0418,
    // and the slow ones move a tenth of that. In the third case the distance to the slope, 0.1, is
    // under kStep, so the old direction stays. In the fourth it is 0.2, so the rate changes sign.
    const SCase cases[] = {
        {0.0f, 0.0f, 1.0f, kStep, 30.0f},    // far below: rises at the motion's rate
        {1.0f, 0.0f, 0.0f, -kStep, 30.0f},   // far above: falls at the motion's rate
        {0.1f, -kStep, 0.0f, -kStep, 3.0f},  // within one step: keeps its direction, slowly
        {0.2f, kStep, 0.0f, -kStep, 3.0f},   // above by more than a step: turns back, slowly
        {-0.2f, -kStep, 0.0f, kStep, 3.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.value);
        CMainCharacter hero;
        hero.setup();
        hero.railPoseValue = c.value;
        hero.railPoseRate = c.rate;
        hero.blendRailPose(kDt, c.slope, "rail_n");
        EXPECT_FLOAT_EQ(hero.railPoseRate, c.expectedRate);
        const float value = c.value + c.expectedRate * c.speed * kDt;
        EXPECT_NEAR(hero.railPoseValue, value, 1e-6f);
        const float half = kRailFrames * 0.5f;
        EXPECT_EQ(hero.motion.curMotion, hero.motion.getMotionList()->findMotion("rail_n", 1));
        // The value picks the frame around the middle of the motion. With 20 frames, half is 10
        // and a value of 0 means frame 9. The first case's 0.0418 adds 10 / 0.866025 x 0.0418 =
        // 0.48, which gives frame 9.48.
        EXPECT_NEAR(hero.motion.curFrameNumber, half - 1.0f + half / 0.866025f * value, 1e-4f);
    }
}

TEST_F(MainPosesTest, RailPoseWithoutItsMotionIsFatal) {
    writeHeroes();
    CMainCharacter hero;
    hero.setup();
    // The death test runs the call in a child process, so the abort does not end the test program.
    // The message must contain the missing motion's name.
    EXPECT_DEATH(hero.blendRailPose(0.1f, 0.0f, "rail_missing"), "rail_missing");
}

TEST_F(MainPosesTest, AlignToRailLandsAndSteersAlongTheRail) {
    writeHeroes();
    struct SCase {
        const char* name;
        bool found;
        CVector point;  // world; she stands at (10, 0, 10) facing +z
        CVector direction;
        int32_t groundType;
        bool grounded;
        bool jumping;
        bool jumpPressed;
        float forward;
        CVector step;
        uint8_t landable;
        bool jumpingAfter;
        CVector stepAfter;
    };
    // The rail point is (0.5, -0.5, 0.2) from her. Her step of 1 along the rail adds (0, 0, 1),
    // which gives (0.5, -0.5, 1.2) with length 1.393. Scaled to length 1 that is the redirected
    // step. A rail direction of -z gives the same result, so the direction is first turned her
    // way.
    const float n1 = std::sqrt(0.25f + 0.25f + 1.44f);
    const CVector redirected = {0.5f / n1, -0.5f / n1, 1.2f / n1};
    // The rail point is (0, -1, 0.5) from her, a distance of 1.118. A jump aims above it by a
    // fifth of that distance, 0.224, so y becomes -0.776.
    const CVector aim = {0.0f, -1.0f + std::sqrt(1.25f) * 0.2f, 0.5f};
    const SCase cases[] = {
        {"no rail", false, {}, {0, 0, 1}, 1, true, false, false, 1.0f, {0, 0, 1}, 0, false, {0, 0, 1}},
        {"under her on rail ground", true, {10.5f, -0.5f, 10.2f}, {0, 0, -1}, 1, true, false, false, 1.0f,
         {0, 0, 1}, 1, false, redirected},
        {"ground type 18", true, {10.5f, -0.5f, 10.2f}, {0, 0, 1}, 18, true, false, false, 1.0f, {0, 0, 1}, 1,
         false, redirected},
        {"other ground", true, {10.5f, -0.5f, 10.2f}, {0, 0, 1}, 0, true, false, false, 1.0f, {0, 0, 1}, 0, false,
         redirected},
        {"too low to land", true, {10.5f, -2.5f, 10.2f}, {0, 0, 1}, 1, false, false, false, 1.0f, {0, 0, 1}, 0,
         false, {0, 0, 1}},
        {"no push", true, {10.5f, -0.5f, 10.2f}, {0, 0, 1}, 1, true, false, false, 0.0f, {0, 0, 1}, 1, false,
         {0, 0, 1}},
        {"in the air", true, {10.5f, -0.5f, 10.2f}, {0, 0, 1}, 1, false, false, false, 1.0f, {0, 0, 1}, 1, false,
         {0, 0, 1}},
        {"jump pressed", true, {10.0f, -1.0f, 10.5f}, {0, 0, 1}, 1, false, true, true, 1.0f, {0, 0, 2}, 1, false,
         {0, 0, 2}},
        {"jumping toward it", true, {10.0f, -1.0f, 10.5f}, {0, 0, 1}, 1, false, true, false, 1.0f, {0, 0, 2}, 1,
         true, aim},
        {"jumping away", true, {10.0f, -1.0f, 10.5f}, {0, 0, 1}, 1, false, true, false, 1.0f, {0, 0, -2}, 1, true,
         {0, 0, -2}},
    };
    gRailFinder = testRailFinder;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMainCharacter hero;
        hero.setup();
        hero.position.set(10.0f, 0.0f, 10.0f);
        hero.rotation.setIdentity();
        hero.turnRate = 1.0f;
        hero.yawDelta = 0.0f;
        // Starts at 1, so the cases that expect 0 prove that alignToRail() clears it.
        hero.railLandable = 1;
        hero.groundType = c.groundType;
        hero.controls.forward = c.forward;
        hero.controls.buttons[3].state = c.jumpPressed ? 1 : 0;
        gRailFound = c.found;
        gRailPoint = c.point;
        gRailDirection = c.direction;
        // Both are passed by reference and changed in place, so each case works on its own copies.
        bool jumping = c.jumping;
        CVector step = c.step;
        hero.alignToRail(c.grounded, jumping, step);
        EXPECT_FLOAT_EQ(gRailRange, 3.5f);
        EXPECT_EQ(hero.railLandable, c.landable);
        EXPECT_EQ(jumping, c.jumpingAfter);
        EXPECT_TRUE(vectorNear(step, c.stepAfter, 1e-5f));
    }
}

TEST_F(MainPosesTest, AlignToRailTurnsHerAlongASidewaysRailWithinHerTurnRate) {
    writeHeroes();
    gRailFinder = testRailFinder;
    CMainCharacter hero;
    hero.setup();
    hero.rotation.setIdentity();
    // Far less than the 0.7 radians between her heading and the rail, so the turn rate and not the
    // angle sets yawDelta.
    hero.turnRate = 0.1f;
    hero.controls.forward = 1.0f;
    gRailFound = true;
    gRailPoint = {0.0f, -0.5f, 0.0f};
    // About 40 degrees off her heading: she turns toward it, no faster than her turn rate.
    gRailDirection = {std::sin(0.7f), 0.0f, std::cos(0.7f)};
    bool jumping = false;
    CVector step = {0.0f, 0.0f, 1.0f};
    hero.alignToRail(true, jumping, step);
    EXPECT_FLOAT_EQ(std::fabs(hero.yawDelta), 0.1f);
    // Redirected toward the rail point ahead along it: e = 1 . d, n = unit(p + d e), horizontal length 1.
    const float e = std::cos(0.7f);
    // With e = 0.765 the sum is (0.493, -0.5, 0.585), its length 0.914 and the step (0.539,
    // -0.547, 0.640).
    CVector n = {std::sin(0.7f) * e, -0.5f, std::cos(0.7f) * e};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / length, n.y / length, n.z / length};
    EXPECT_TRUE(vectorNear(step, n, 1e-5f));
}
