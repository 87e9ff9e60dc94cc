// Character drawing, the aura glow, the eye point, sight tests and the look-at search.
#include "support/angles.h"
#include "tests/core/anim/RigFixture.h"
#include "TestMissionActors.h"
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/layerAction.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "tools/level/levelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// A yaw key word of 45 degrees: a full turn is 65536.
constexpr uint16_t kYaw45 = 8192;

// A character that records when the speech layers run and what the pose and box were then.
class TestPoser : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    // Returning the address of the class's own static ties each instance to the entry that the
    // registrar below fills in. Without the override a TestPoser would report its parent's type.
    const SActorType* getActorType() const override { return &actorType; }
    void applyMouthPose() override { notes.push_back(note("mouth")); }
    void updateVoicePosition() override { notes.push_back(note("voice")); }
    CBraskActor* getCurrentAimTarget() override { return aimTarget; }

    // A snapshot taken while a layer runs. The yaws are in radians, and boxTop is the character's
    // own box, not the box of its motion, so a note shows whether the box had already been
    // refreshed from the pose at that moment.
    struct SNote {
        std::string layer;
        float spineYaw;
        float headYaw;
        float boxTop;
    };
    SNote note(const char* layer) {
        return {layer, boneYaw(1), boneYaw(3), box.max.y};
    }
    // The yaw in radians of one bone relative to its parent: LayersRunInTheirOrder expects 0.3 at
    // the head while the spine below it stands at 45 degrees. The indices follow the bone list in
    // poserSkeleton, so 1 is the spine, 3 the head and 4 the thigh.
    float boneYaw(const int32_t bone) const {
        CVector a;
        quatToAngles(a, motion.getBoneRotation(bone));
        return a.y;
    }
    std::vector<SNote> notes;
    // Not owned. The search test points it at a hunter that the fixture's actors list owns, so it
    // dangles once that list is cleared.
    CBraskActor* aimTarget = nullptr;
};
SActorType TestPoser::actorType;
int32_t TestPoser::loadedVersion = 1;
// The registrar must stay below the two statics it takes. Objects at namespace scope in one file
// are built from top to bottom, so actorType is complete by the time the registrar's constructor
// receives it.
const SActorTypeRegistrar registerPoser(TestPoser::actorType, "TestPoser", newActorOfClass<TestPoser>,
                                        &TestPoser::loadedVersion, 1, &CCharacter::actorType, sizeof(TestPoser));

class TestHunter : public CEnemy {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};
SActorType TestHunter::actorType;
int32_t TestHunter::loadedVersion = 1;
const SActorTypeRegistrar registerHunter(TestHunter::actorType, "TestHunter", newActorOfClass<TestHunter>,
                                         &TestHunter::loadedVersion, 1, &CEnemy::actorType, sizeof(TestHunter));

// The createDebris arguments that the aura tests check. For the velocity, just the fact that a
// pointer was passed is kept, because a glow is expected to pass none.
struct SGlow {
    CVector position;
    bool hasVelocity;
    int32_t type;
    float size;
    float life;
    uint32_t colour;
};

class GlowRecorder : public CFire {
public:
    void createDebris(const CVector* const at, const CVector* const velocity, const int32_t type, const float size,
                      int32_t, const float life, const uint32_t colour, float, int32_t) override {
        // The position is copied out of the pointer at once, since the caller's vector need not
        // outlive the call. Nothing is drawn or aged here, so one entry stands for one call.
        glows.push_back({*at, velocity != nullptr, type, size, life, colour});
    }
    std::vector<SGlow> glows;
};

// The posing rig: "bip01" (root), "Bip01 Spine1" 3 above it, "Bip01 Neck" 1.5 above that, "bip01 head"
// 0.5 above the neck and "Bip01 L Thigh" beside the root; without the spine the neck hangs from the
// root. States STAND, DIE and DEAD; motions "stand", "die", "dead", the gesture "wave" (30 frames
// at 30 a second turning the spine and the thigh 45 degrees of yaw) and "reach" (10 frames turning
// the spine from 0 to 90 degrees of yaw at frame 9, 10 degrees a frame, then back to "stand").
skeletonwriter::SSkeletonDesc poserSkeleton(const bool withSpine) {
    skeletonwriter::SSkeletonDesc s;
    // The second value is the index of the parent in this same list. Tests and animation tracks
    // address bones by these positions, so inserting or reordering a bone shifts the meaning of 1,
    // 3 and 4 throughout the tests.
    s.bones = {{"bip01", -1}, {"Bip01 Spine1", 0}, {"Bip01 Neck", 1}, {"bip01 head", 2}, {"Bip01 L Thigh", 0}};
    if (!withSpine) {
        // Bone 1 keeps its index, parent and children and loses just its name, so the neck still
        // hangs from it and the "wave" track still turns it. What changes is that a search for the
        // spine by name finds nothing, which is what makes a gesture cover the whole skeleton.
        s.bones[1] = {"Bip01 Waist", 0};
    }
    s.states = {"STAND", "DIE", "DEAD"};
    const std::pair<const char*, int32_t> plain[] = {{"stand", 0}, {"die", 1}, {"dead", 2}};
    for (const auto& [name, state] : plain) {
        skeletonwriter::SAnimationDesc a;
        a.motion.name = name;
        a.motion.state = state;
        a.motion.endFrame = 10;
        a.motion.endTransition.command = 2;
        s.motions.push_back(a);
    }
    skeletonwriter::SAnimationDesc wave;
    wave.motion.name = "wave";
    wave.motion.frameCount = 30;
    wave.motion.endFrame = 30;
    wave.motion.endTransition.command = 2;
    // One track for each of the five bones, so the track index is the bone index. Tracks left
    // empty have no keys.
    wave.tracks.resize(5);
    // Both keys hold the same 45 degrees, so the pose is constant over the whole motion. Any
    // smaller yaw measured on the bone therefore comes from the blend weight, not from the frame
    // being played.
    wave.tracks[1].rotation = {{0, 0, 0, kYaw45}, {29, 0, 0, kYaw45}};
    // The thigh lies outside the spine's branch. It turns with the gesture just when the gesture
    // is applied to the whole skeleton, which is how the tests tell the two cases apart.
    wave.tracks[4].rotation = {{0, 0, 0, kYaw45}, {29, 0, 0, kYaw45}};
    s.motions.push_back(wave);
    skeletonwriter::SAnimationDesc reach;
    reach.motion.name = "reach";
    reach.motion.endFrame = 10;
    // At its end it jumps back to "stand": a frame past the last is already the standing pose.
    reach.motion.endTransition.command = 1;
    reach.tracks.resize(5);
    // Unlike "wave" this track rises steadily, so the spine's yaw tells which frame was sampled:
    // 50 degrees means frame 5.
    reach.tracks[1].rotation = {{0, 0, 0, 0}, {9, 0, 0, 16384}};
    s.motions.push_back(reach);
    return s;
}

deformablewriter::SDeformableDesc poserModel(const std::string& skeleton) {
    deformablewriter::SDeformableDesc m;
    m.skeletonName = skeleton;
    // Each box is in the space of its own bone. The body reaches from the root up to the neck at
    // 4.5; the head box starts at the head bone, 5 above the root, and so ends at 6.
    const deformablewriter::SBox body = {-1, 0, -1, 1, 4.5f, 1};
    const deformablewriter::SBox head = {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f};
    m.parts = {{"body", 0, body}, {"head", 3, head}};
    // Offsets are from the parent bone, one entry per bone in skeleton order. Along the chain 3 +
    // 1.5 + 0.5 puts the head 5 above the root, the height that the eye point test expects.
    m.boneOffsets = {{0, 0, 0}, {0, 3, 0}, {0, 1.5f, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}};
    m.boneBounds = {body, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, head, {0, 0, 0, 0, 0, 0}};
    m.boneWords = {0, 0, 0, 0, 0};
    m.childBones = {1, 2, 3, -1, -1};
    m.packets = {{0, -1, deformablewriter::boneBoxPacket(body, 0)}, {1, -1, deformablewriter::boneBoxPacket(head, 3)}};
    return m;
}

// The rig files in a folder, a one-room grid level (0..64 in x and z, floor at 0) with a wall
// facing -z at z = 30 over x 25..45, and the camera at the origin looking along +z.
class CharRenderTest : public RigFixture {
protected:
    void SetUp() override {
        RigFixture::SetUp();
        writePoser("poser", true);
        writePoser("nospine", false);
        levelwriter::SGridOptions options;
        options.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
        // The wall has to join room 0 before the level is turned into its binary form. It stands
        // 32 high, far above any eye in these tests, so a sight line gets past it by going round
        // its x range.
        level.rooms[0].collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{45, 0, 30, 25, 0, 30, 25, 32, 30, 45, 32, 30}}, 3));
        folder.write("models/grid.bst", levelwriter::levelBinary(level));
        gPortalSet.load("grid");
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        // The untextured debug shapes draw with the white texture.
        folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));

        // These globals outlive the test, so their old values are kept in the fixture. gFire in
        // particular points at a member of the fixture from here on and must be put back before
        // the fixture is destroyed.
        savedFire = gFire;
        gFire = &glows;
        savedMode = gGameView.mode;
        gGameView.mode = 0;
        // A copy of the whole game object, not of the pointer. Tests may change any of its fields,
        // even set frameStep to a value that is no number, and TearDown undoes it with one
        // assignment.
        savedGame = *gGame;
        gGame->showCollision = 0;
        gGame->frameStep = 1.0f / 30.0f;
        gSet->renderingToTexture = 0;
        gAuraGlowTimer = 0.0f;
        motionDebugFlag = 0;

        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::flushTransform();
        // Clearing comes last, so whatever the set-up drew is not among the lists a test counts.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        gEventList->setGameFlag("heroCanSee", false);
        // The actors were linked into the level's world, so they are destroyed while the level is
        // still loaded. Freeing the level first would leave them linked into something that is
        // gone.
        actors.clear();
        gPortalSet.free();
        gFire = savedFire;
        gGameView.mode = savedMode;
        *gGame = savedGame;
        gAuraGlowTimer = 0.0f;
        gSet->renderingToTexture = 0;
        CMini3D::matrixDepth = 0;
        RigFixture::TearDown();
    }

    void writePoser(const std::string& name, const bool withSpine) {
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(poserSkeleton(withSpine));
        folder.write("data/" + name + ".skb", std::string(skb.begin(), skb.end()));
        // The model refers to its skeleton with the extension .skl, while the skeleton itself is
        // written as .skb in another folder. The shared stem is what connects the two files.
        folder.write("models/" + name + ".bfm", deformablewriter::deformableFile(poserModel(name + ".skl")));
    }

    // A posing character set up at the point, facing +z, with its motion evaluated.
    TestPoser& poser(const CVector& at, const char* model = "poser") {
        // The order matters: the model name is there before setup runs, and updatePose follows
        // setup so that bone positions and rotations can be read straight away. The character is
        // linked into the world last, already at its final place.
        auto c = std::make_unique<TestPoser>();
        c->motion.setModelName(model);
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->setup();
        c->motion.updatePose();
        return place(std::move(c));
    }
    // A character without a model (radius 1, box up to 6), eye 5.5 above its feet.
    template <class T = TestWalker>
    T& walker(const CVector& at) {
        // No model name is given and setup is not called, so the bounding box has to be brought up
        // to date by hand. The template parameter lets the same steps build a TestHunter.
        auto c = std::make_unique<T>();
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->updateBoundingBox();
        return place(std::move(c));
    }
    template <class T>
    T& place(std::unique_ptr<T> actor) {
        // Takes over ownership and hands back a reference. The reference stays good while the
        // vector grows, because growing moves the owning pointers and not the actors; it ends with
        // actors.clear().
        actor->linkIntoWorld();
        T& ref = *actor;
        actors.push_back(std::move(actor));
        return ref;
    }
    CTrigger& trigger(const char* name, const CVector& at) {
        auto t = std::make_unique<CTrigger>();
        // The name decides how the search treats the trigger: "poiStatue" is a candidate and
        // "doorway" is not. snprintf cuts a long name to the size of the buffer and still ends it
        // with a zero.
        std::snprintf(t->name, sizeof(t->name), "%s", name);
        t->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        t->setBoundingBox({-1, 0, -1}, {1, 2, 1});
        return place(std::move(t));
    }

    static CVector headAngles(const TestPoser& c) {
        CVector a;
        return quatToAngles(a, c.motion.getBoneRotation(3));
    }
    static std::vector<vyxnull::SListCall> listsNamed(const std::string& name) {
        std::vector<vyxnull::SListCall> found;
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
    // The debug lists drawn in the colour.
    static int32_t listsInColour(const std::string& name, const uint32_t colour) {
        int32_t n = 0;
        for (const vyxnull::SListCall& call : listsNamed(name)) {
            // A list counts by the colour of its first vertex, so a list of mixed colours would
            // count under one of them. The name passed in must be one whose vertices are
            // SVertexD3DL.
            n += call.vertex<SVertexD3DL>(0).color == colour ? 1 : 0;
        }
        return n;
    }

    std::vector<std::unique_ptr<CBraskActor>> actors;
    GlowRecorder glows;
    CFire* savedFire = nullptr;
    int32_t savedMode = 0;
    CGame savedGame;
};

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(CharRenderTest, DrawsOnlyAVisibleCharacter) {
    TestPoser& seen = poser({0.0f, 0.0f, 20.0f});
    TestPoser& behind = poser({0.0f, 0.0f, -20.0f});
    // The hidden character is rendered first, while the recorded calls are still empty. In the
    // other order the visible one's lists would hide a stray draw.
    EXPECT_EQ(behind.render(), 0);
    EXPECT_EQ(behind.drawnThisFrame, 0);
    EXPECT_TRUE(vyxnull::lists().empty()) << "nothing of a character out of view is drawn";
    EXPECT_EQ(CMini3D::matrixDepth, 0) << "the model matrix is popped on the way out";

    EXPECT_EQ(seen.render(), 1);
    EXPECT_EQ(seen.drawnThisFrame, 1);
    EXPECT_FALSE(vyxnull::lists().empty()) << "the skinned model is drawn";
    EXPECT_EQ(CMini3D::matrixDepth, 0);
}

TEST_F(CharRenderTest, SecondPassKeepsWhatTheMainPassDrew) {
    TestPoser& c = poser({0.0f, 0.0f, 20.0f});
    ASSERT_EQ(c.render(), 1);
    // The character moves behind the camera after it was drawn. The second pass still answers 1
    // from the flag that the main pass set, and goes to 0 once a main pass has found the character
    // out of view.
    c.setPositionAndOrientation({0.0f, 0.0f, -20.0f}, c.angles);
    EXPECT_EQ(c.renderSecondPass(), 1) << "drawn by the main pass, so drawn this frame";
    EXPECT_EQ(c.render(), 0);
    EXPECT_EQ(c.renderSecondPass(), 0);
    c.setPositionAndOrientation({0.0f, 0.0f, 20.0f}, c.angles);
    EXPECT_EQ(c.renderSecondPass(), 1) << "a visible character sets the flag itself";
}

TEST_F(CharRenderTest, CollisionShapesOnlyWhenAskedAndNotIntoTextures) {
    // hullSpheres and ghostSpheres are told apart by colour alone: the ghost flag swaps one for
    // the other. Contacts are drawn in both modes, and rendering into a texture suppresses the
    // shapes altogether.
    struct Case {
        int32_t showCollision;
        int32_t intoTexture;
        uint8_t ghost;
        bool hullSpheres;
        bool ghostSpheres;
        int32_t contacts;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, 0},
        {1, 0, 0, true, false, 1},
        {1, 0, 1, false, true, 1},
        {1, 1, 0, false, false, 0},
    };
    TestWalker& c = walker({0.0f, 0.0f, 20.0f});
    c.height = 6.0f;
    c.contactCount = 1;
    // The contact is given in world coordinates, a triangle at z = 21, one unit behind the centre
    // of the character at z = 20. Its normal points back towards the camera.
    c.contactCorners[0][0] = {-1.0f, 0.0f, 21.0f};
    c.contactCorners[0][1] = {1.0f, 0.0f, 21.0f};
    c.contactCorners[0][2] = {0.0f, 2.0f, 21.0f};
    c.contactNormal[0] = {0.0f, 0.0f, -1.0f};
    c.contactMove[0] = {0.0f, 0.0f, 0.5f};
    for (const Case& k : cases) {
        gGame->showCollision = k.showCollision;
        gSet->renderingToTexture = k.intoTexture;
        c.ghostCollision = k.ghost;
        // A known colour, blend state and cull mode are set before each render, so the last three
        // checks of the loop show that the debug drawing puts back what it changes.
        CMini3D::setARGB(0xFF123456);
        CMini3D::disableAlphaBlend();
        CMini3D::setCullMode(kCullClockwise);
        vyxnull::clearCalls();
        ASSERT_EQ(c.render(), 1);
        const std::string what = "case show " + std::to_string(k.showCollision) + " texture " +
                                 std::to_string(k.intoTexture) + " ghost " + std::to_string(k.ghost);
        EXPECT_EQ(listsInColour("polyListD3DL", 0x4000FF00u) > 0, k.hullSpheres) << what;
        EXPECT_EQ(listsInColour("polyListD3DL", 0x100000FFu) > 0, k.ghostSpheres) << what;
        EXPECT_EQ(listsInColour("polyListD3DL", 0xFF0000FFu), k.contacts) << what;
        EXPECT_EQ(listsInColour("lineListD3DL", 0xFF0000FFu), 2 * k.contacts) << what << ": normal and move";
        EXPECT_EQ(CMini3D::getARGB(), 0xFF123456u) << what;
        EXPECT_EQ(CMini3D::getAlphaBlend(), 0) << what;
        EXPECT_EQ(CMini3D::cullMode, kCullClockwise) << what;
    }
    // The contact face is lifted 0.1 along its normal, in the character's frame.
    gGame->showCollision = 1;
    // The last case left this at 1, which would suppress the shapes. Its ghost flag was 0, so
    // nothing else has to be reset.
    gSet->renderingToTexture = 0;
    vyxnull::clearCalls();
    c.render();
    bool found = false;
    for (const vyxnull::SListCall& call : listsNamed("polyListD3DL")) {
        // The first corner at (-1, 0, 21) becomes (-1, 0, 1) relative to the character at z = 20,
        // and 0.1 along the normal (0, 0, -1) brings z to 0.9.
        const SVertexD3DL v = call.vertex<SVertexD3DL>(0);
        if (v.color == 0xFF0000FFu) {
            found = true;
            EXPECT_NEAR(v.x, -1.0f, 1e-5f);
            EXPECT_NEAR(v.z, 0.9f, 1e-5f);
        }
    }
    // Without this check the loop above would pass even if no contact face had been drawn at all.
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------
// Aura glow

TEST_F(CharRenderTest, AuraGlowColourAndSizeFollowHealth) {
    struct Case {
        float hitPoints;
        float maxHitPoints;
        bool enemy;
        bool victim;
        uint32_t colour;
        float sizeShare;
    };
    // 0x37C80001 with 255 x health in the green byte, held to 0..255.
    const Case cases[] = {
        {100.0f, 100.0f, false, false, 0x37C8FF01u, 1.0f},  {50.0f, 100.0f, false, false, 0x37C87F01u, 0.5f},
        {150.0f, 100.0f, false, false, 0x37C8FF01u, 1.5f},  {-10.0f, 100.0f, false, false, 0x37C80001u, 0.0f},
        {50.0f, 0.0f, false, false, 0x37C80001u, 0.0f},     {50.0f, -5.0f, false, false, 0x37C80001u, 0.0f},
        {50.0f, 100.0f, true, false, 0x64FF0000u, 0.5f},    {50.0f, 100.0f, true, true, 0x37C87F01u, 0.5f},
    };
    gGameView.mode = kViewModeAura;
    TestWalker& prey = walker({30.0f, 0.0f, 60.0f});
    // The box is 2 wide, 6 high and 2 deep, so its diagonal is the root of 4 + 36 + 4, about 6.63.
    // At full health the glow has exactly that size.
    const float diagonal = std::sqrt(44.0f);
    for (const Case& k : cases) {
        CCharacter& c = k.enemy ? static_cast<CCharacter&>(walker<TestHunter>({0.0f, 0.0f, 20.0f}))
                                : static_cast<CCharacter&>(walker({0.0f, 0.0f, 20.0f}));
        if (k.enemy) {
            static_cast<TestHunter&>(c).victimInfo.victim = k.victim ? &prey : nullptr;
        }
        c.hitPoints = k.hitPoints;
        c.maxHitPoints = k.maxHitPoints;
        // Each glow restarts the timer at 0.3 to 0.8 seconds, so it has to be made due again or
        // the next case would show no glow.
        gAuraGlowTimer = -1.0f;
        glows.glows.clear();
        ASSERT_EQ(c.render(), 1);
        const std::string what = std::to_string(k.hitPoints) + " of " + std::to_string(k.maxHitPoints);
        ASSERT_EQ(glows.glows.size(), 1u) << what;
        const SGlow& g = glows.glows[0];
        EXPECT_EQ(g.colour, k.colour) << what;
        EXPECT_NEAR(g.size, diagonal * k.sizeShare, 1e-4f) << what;
        EXPECT_EQ(g.type, 15);
        EXPECT_EQ(g.life, 3.0f);
        EXPECT_FALSE(g.hasVelocity);
        // The box centre raised by half of its half-diagonal.
        EXPECT_NEAR(g.position.y, 3.0f + diagonal / 4.0f, 1e-4f) << what;
        EXPECT_NEAR(g.position.z, 20.0f, 1e-4f);
        EXPECT_GE(gAuraGlowTimer, 0.3f);
        EXPECT_LE(gAuraGlowTimer, 0.8f);
    }
}

TEST_F(CharRenderTest, AuraGlowTimerIsSharedAndOnlyVisibleLivingCharactersGlow) {
    TestWalker& first = walker({0.0f, 0.0f, 20.0f});
    TestWalker& second = walker({3.0f, 0.0f, 20.0f});
    TestWalker& hidden = walker({0.0f, 0.0f, -20.0f});
    gAuraGlowTimer = -1.0f;
    first.render();
    EXPECT_TRUE(glows.glows.empty()) << "no glow outside aura vision";
    EXPECT_EQ(gAuraGlowTimer, -1.0f);

    gGameView.mode = kViewModeAura;
    hidden.render();
    EXPECT_TRUE(glows.glows.empty()) << "a character out of view does not glow";
    second.showAura = 0;
    second.render();
    EXPECT_TRUE(glows.glows.empty()) << "showAura off";
    second.showAura = 1;
    second.createStatus = CREATE_DORMANT;
    second.render();
    EXPECT_TRUE(glows.glows.empty()) << "a character that is not alive does not glow";
    second.createStatus = CREATE_LIVE;

    // The timer was last set to -1 and is still due here. That this render glows at once shows
    // that none of the refused characters above restarted it.
    first.render();
    ASSERT_EQ(glows.glows.size(), 1u);
    const float restarted = gAuraGlowTimer;
    second.render();
    EXPECT_EQ(glows.glows.size(), 1u) << "the shared timer holds back the next character's glow";
    // The second character's own render lowers the timer by a frame step, although it gets no
    // glow. The countdown is tied to rendering characters in aura vision.
    EXPECT_FLOAT_EQ(gAuraGlowTimer, restarted - gGame->frameStep);
    gGame->frameStep = std::nanf("");
    second.render();
    EXPECT_FLOAT_EQ(gAuraGlowTimer, restarted - 1.0f / 30.0f) << "a frame step that is no number lowers nothing";
}

// ---------------------------------------------------------------------------------------------
// Eyes and sight

TEST_F(CharRenderTest, EyePointIsTheHeadBoneOrFiveAndAHalfUp) {
    TestPoser& c = poser({10.0f, 2.0f, 12.0f});
    // The offset is measured from the character's own origin. The eye position adds where it
    // stands, so at y = 2 the eye is at 2 + 5 = 7.
    CVector offset;
    c.getHeadOffset(&offset);
    EXPECT_NEAR(offset.y, 5.0f, 1e-5f) << "spine 3 + neck 1.5 + head 0.5";
    CVector eye;
    c.getEyePosition(eye);
    EXPECT_NEAR(eye.x, 10.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 7.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 12.0f, 1e-5f);

    TestWalker& plain = walker({1.0f, 0.0f, 2.0f});
    plain.getEyePosition(eye);
    EXPECT_NEAR(eye.y, 5.5f, 1e-5f);
    EXPECT_NEAR(eye.x, 1.0f, 1e-5f);
}

TEST_F(CharRenderTest, SightTestsAnswerAcrossTheWall) {
    TestWalker& looker = walker({20.0f, 0.0f, 10.0f});
    struct Case {
        const char* what;
        CVector other;
        float fieldOfView;
        bool seen;
    };
    // The angle counts to each side of the facing direction, so 180 means all round. (50, 12) seen
    // from (20, 10) is 30 across and 2 ahead, about 86 degrees off: outside 45, inside 90. The
    // line to (35, 50) crosses z = 30 at x = 27.5, which is on the wall, while the line to (20,
    // 50) passes beside it.
    const Case cases[] = {
        {"clear line ahead", {20.0f, 0.0f, 50.0f}, 90.0f, true},
        {"wall in between", {35.0f, 0.0f, 50.0f}, 90.0f, false},
        {"outside the field of view", {50.0f, 0.0f, 12.0f}, 45.0f, false},
        {"inside a wider field", {50.0f, 0.0f, 12.0f}, 90.0f, true},
        {"straight behind, 180 degrees", {20.0f, 0.0f, 2.0f}, 180.0f, true},
        {"straight behind, 170 degrees", {20.0f, 0.0f, 2.0f}, 170.0f, false},
    };
    for (const Case& k : cases) {
        TestWalker& other = walker(k.other);
        EXPECT_EQ(looker.canSee(&other, k.fieldOfView), k.seen) << k.what;
    }
    EXPECT_FALSE(looker.canSee(nullptr, 360.0f));

    struct PointCase {
        const char* what;
        CVector point;
        bool seen;
    };
    // The point on the face and the one a unit behind it fix how much the line is shortened:
    // enough to miss the wall it ends on, but too little to overlook a wall it has passed by about
    // 1.2 units. A point at the eye itself gives a line of no length and counts as seen.
    const PointCase points[] = {
        {"open floor", {20.0f, 5.0f, 50.0f}, true},
        {"behind the wall", {35.0f, 5.0f, 50.0f}, false},
        {"on the wall's face: the line stops short of it", {35.0f, 5.0f, 30.0f}, true},
        {"just past the wall", {35.0f, 5.0f, 31.0f}, false},
        {"at the eye", {20.0f, 5.5f, 10.0f}, true},
    };
    for (const PointCase& k : points) {
        EXPECT_EQ(looker.canSeePoint(&k.point), k.seen) << k.what;
    }
    EXPECT_FALSE(looker.canSeePoint(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Choosing what to look at

TEST_F(CharRenderTest, SearchPicksTheMostInterestingVisibleThing) {
    // The looker stands at (20, 0, 5) facing +z; distances are from its neck, 4.5 up.
    struct Case {
        const char* what;
        // The letters are decoded in the loop below: w is a plain walker, s a spectral one, p a
        // POI trigger, t another trigger, o a pooled enemy, h an enemy whose victim is the looker
        // and a an enemy the looker aims at. Any other letter, such as e, makes a plain enemy.
        std::vector<std::pair<char, CVector>> around;
        // Index into around of the winner, -1 none.
        int32_t winner;
        int32_t playerIndex;
        bool heroCanSee;
    };
    // Several cases sit just past a limit. (62, 62) is 42 across and 57 ahead, about 70.8 away;
    // (40, 4) is 20 across and 1 behind, about 93 degrees off; the line to (36, 45) meets the
    // wall's plane at x = 30. In the last three, a hunter or aim target 55 ahead competes with a
    // walker only 5 ahead, so special interest has to outweigh a large gap in distance.
    const Case cases[] = {
        {"one character ahead", {{'w', {20, 0, 25}}}, 0, -1, false},
        {"behind", {{'w', {20, 0, 1}}}, -1, -1, false},
        {"beyond 70", {{'w', {62, 0, 62}}}, -1, -1, false},
        {"past the head's 90 degrees", {{'w', {40, 0, 4}}}, -1, -1, false},
        {"behind the wall", {{'w', {36, 0, 45}}}, -1, -1, false},
        {"the nearer of two", {{'w', {20, 0, 45}}, {'w', {15, 0, 20}}}, 1, -1, false},
        {"spectral, unseen", {{'s', {20, 0, 25}}}, -1, -1, false},
        {"spectral while heroCanSee", {{'s', {20, 0, 25}}}, 0, -1, true},
        {"a POI trigger beats a far character", {{'w', {20, 0, 45}}, {'p', {15, 1, 15}}}, 1, -1, false},
        {"other triggers are not looked at", {{'t', {15, 1, 15}}}, -1, -1, false},
        {"a pooled enemy is dull", {{'o', {20, 0, 15}}, {'w', {15, 0, 35}}}, 1, -1, false},
        {"an enemy is as good as anyone", {{'e', {20, 0, 15}}, {'w', {15, 0, 35}}}, 0, -1, false},
        {"an enemy hunting the looker", {{'w', {20, 0, 10}}, {'h', {20, 0, 60}}}, 1, -1, false},
        {"the player's aim target", {{'w', {20, 0, 10}}, {'a', {20, 0, 60}}}, 1, 0, false},
        {"an aim target counts only for the player", {{'w', {20, 0, 10}}, {'a', {20, 0, 60}}}, 0, -1, false},
    };
    for (const Case& k : cases) {
        gEventList->setGameFlag("heroCanSee", k.heroCanSee);
        // A new looker for each case has no current choice and a retarget timer that has run out,
        // so its first update searches.
        TestPoser& looker = poser({20.0f, 0.0f, 5.0f});
        looker.playerIndex = k.playerIndex;
        std::vector<CBraskActor*> made;
        for (const auto& [kind, at] : k.around) {
            CBraskActor* a = nullptr;
            if (kind == 'w' || kind == 's') {
                TestWalker& w = walker(at);
                w.spectralFlag = kind == 's' ? 1 : 0;
                a = &w;
            } else if (kind == 'p' || kind == 't') {
                a = &trigger(kind == 'p' ? "poiStatue" : "doorway", at);
            } else {
                TestHunter& h = walker<TestHunter>(at);
                h.poolMe = kind == 'o' ? 1 : 0;
                h.victimInfo.victim = kind == 'h' ? &looker : nullptr;
                if (kind == 'a') {
                    looker.aimTarget = &h;
                }
                a = &h;
            }
            made.push_back(a);
        }
        looker.updateLookAt(0.1f, nullptr);
        CBraskActor* const expected = k.winner >= 0 ? made[static_cast<size_t>(k.winner)] : nullptr;
        EXPECT_EQ(looker.lookAtCurrent, expected) << k.what;
        // The timer restarts within 1 to 2 seconds even when the search found nobody, so an empty
        // surrounding is not searched again on the next frame.
        EXPECT_GE(looker.lookAtRetargetTimer, 1.0f) << k.what;
        EXPECT_LE(looker.lookAtRetargetTimer, 2.0f) << k.what;
        // Candidates of this case would otherwise compete in the next one. The pointers in made
        // die here too, and the vector is built afresh for each case.
        actors.clear();
    }
}

TEST_F(CharRenderTest, CurrentChoiceIsKeptUntilTheRetargetTimerRunsOut) {
    TestPoser& looker = poser({20.0f, 0.0f, 5.0f});
    TestWalker& far = walker({20.0f, 0.0f, 45.0f});
    looker.updateLookAt(0.1f, nullptr);
    ASSERT_EQ(looker.lookAtCurrent, &far);
    const float timer = looker.lookAtRetargetTimer;
    TestWalker& near = walker({15.0f, 0.0f, 20.0f});
    // A quarter of a second is less than the shortest timer of 1, so the timer cannot run out in
    // this update whatever value it was given.
    looker.updateLookAt(0.25f, nullptr);
    EXPECT_EQ(looker.lookAtCurrent, &far) << "no search while the timer runs";
    EXPECT_FLOAT_EQ(looker.lookAtRetargetTimer, timer - 0.25f);
    looker.lookAtRetargetTimer = 0.0f;
    looker.updateLookAt(0.1f, nullptr);
    EXPECT_EQ(looker.lookAtCurrent, &near) << "the search runs once the timer is out";

    // The one looked at now scores 1.1 times: at 20.6 against 20 units it stays.
    TestWalker& other = walker({20.0f, 0.0f, 24.6f});
    // On the floor this one is now 20.2 from the looker and the other 19.6. The gap is about 3
    // percent, smaller than the bonus for the current choice, so the slightly farther character
    // wins.
    near.setPositionAndOrientation({20.0f, 0.0f, 25.2f}, near.angles);
    looker.lookAtRetargetTimer = 0.0f;
    looker.updateLookAt(0.1f, nullptr);
    EXPECT_EQ(looker.lookAtCurrent, &near);
    // With the roles swapped the bonus goes to the nearer one, which shows that it belongs to
    // lookAtCurrent and not to a particular actor.
    looker.lookAtCurrent = &other;
    looker.lookAtRetargetTimer = 0.0f;
    looker.updateLookAt(0.1f, nullptr);
    EXPECT_EQ(looker.lookAtCurrent, &other);
}

TEST_F(CharRenderTest, HeadTurnEasesTowardTheChoiceWithinItsLimits) {
    struct Case {
        const char* what;
        float targetYawDegrees;
        bool scripted;
        bool kept;
        float headYawDegrees;
    };
    // Yaw from the neck to the other's eye; the head turns 0.4 of the way a frame, at most 65 degrees.
    const Case cases[] = {
        {"scripted at 60", 60.0f, true, true, 60.0f},
        {"scripted at 75 is dropped", 75.0f, true, false, 0.0f},
        {"chosen at 80 is kept but the head stops at 65", 80.0f, false, true, 65.0f},
        {"chosen at -40", -40.0f, false, true, -40.0f},
    };
    for (const Case& k : cases) {
        TestPoser& looker = poser({30.0f, 0.0f, 5.0f});
        // Yaw 0 points along +z, so the sine gives x and the cosine gives z. The target stands 10
        // units away on the floor at any of the angles.
        const float yaw = k.targetYawDegrees * kDegreesToRadians;
        // A character without a model is looked at in the middle of its box, 1.5 below the neck.
        TestWalker& other = walker({30.0f + 10.0f * std::sin(yaw), 0.0f, 5.0f + 10.0f * std::cos(yaw)});
        if (k.scripted) {
            looker.setLookAtTarget(&other);
        }
        // The weight starts at the end opposite to where it should go, so one update of 0.1 s
        // shows the direction and the rate: 0.1 / 0.5 = 0.2, from 0 up to 0.2 or from 1 down to
        // 0.8.
        looker.lookAtWeight = k.kept ? 0.0f : 1.0f;
        looker.updateLookAt(0.1f, nullptr);
        // In the dropped case the same walker, at 75 degrees, would be inside the search's 90. It
        // is still not chosen, so a scripted target that is out of range does not lead to a search
        // in the same update.
        EXPECT_EQ(looker.lookAtCurrent, k.kept ? &other : nullptr) << k.what;
        if (k.kept) {
            EXPECT_NEAR(looker.lookAtWeight, 0.2f, 1e-5f) << k.what << ": fades in over 0.5 s";
            // The limit comes before the easing. At 80 degrees the head heads for 65 and gets to
            // 0.4 x 65 = 26 degrees in this update; easing first would give 32 and never meet the
            // limit.
            EXPECT_NEAR(looker.lookAtYaw, 0.4f * k.headYawDegrees * kDegreesToRadians, 1e-3f) << k.what;
            EXPECT_NEAR(looker.lookAtPitch, 0.4f * std::atan(0.15f), 1e-3f) << k.what << ": looking down";
        } else {
            EXPECT_NEAR(looker.lookAtWeight, 0.8f, 1e-5f) << k.what << ": fades out over 0.5 s";
        }
        actors.clear();
    }
}

TEST_F(CharRenderTest, PointsAreLookedAtWhateverTheLimitsAndMinusOneStops) {
    TestPoser& looker = poser({30.0f, 0.0f, 50.0f});
    // Any actor will do as a stale choice, even the looker itself. Being given a point must clear
    // it.
    looker.lookAtCurrent = &looker;
    // The neck is at (30, 4.5, 50), so the point lies 10 across and 5 behind at exactly neck
    // height. That gives a yaw of about 116 degrees and no pitch.
    const CVector sideways = {40.0f, 4.5f, 45.0f};
    looker.updateLookAt(0.1f, &sideways);
    EXPECT_EQ(looker.lookAtCurrent, nullptr);
    EXPECT_NEAR(looker.lookAtYaw, 0.4f * 65.0f * kDegreesToRadians, 1e-4f) << "116 degrees off, clamped to 65";
    EXPECT_NEAR(looker.lookAtPitch, 0.0f, 1e-5f);
    EXPECT_NEAR(looker.lookAtWeight, 0.2f, 1e-5f);

    looker.lookAtWeight = 1.0f;
    looker.lookAtRetargetTimer = 1.5f;
    looker.updateLookAt(0.1f, kStopLooking);
    EXPECT_NEAR(looker.lookAtWeight, 0.5f, 1e-5f) << "back to straight over 0.2 s";
    // The angles are held while the weight fades, so the head eases back from where it was instead
    // of snapping. They are zeroed once the weight reaches 0.
    EXPECT_NE(looker.lookAtYaw, 0.0f);
    EXPECT_EQ(looker.lookAtRetargetTimer, 0.0f);
    // This step would take off 0.15 / 0.2 = 0.75 from a weight of 0.5, so it also shows that the
    // weight stops at 0.
    looker.updateLookAt(0.15f, kStopLooking);
    EXPECT_EQ(looker.lookAtWeight, 0.0f);
    EXPECT_EQ(looker.lookAtYaw, 0.0f);
    EXPECT_EQ(looker.lookAtPitch, 0.0f);

    // Frame times that are no number or negative leave the fade where it is.
    looker.lookAtWeight = 0.5f;
    looker.updateLookAt(std::nanf(""), kStopLooking);
    looker.updateLookAt(-1.0f, kStopLooking);
    EXPECT_EQ(looker.lookAtWeight, 0.5f);

    // A dying character and one without a head stop looking too.
    looker.motion.setMotionByName("die", 0.0f);
    // The point is the one that turned the head earlier, so what differs is the motion. The weight
    // falls from 0.5 to 0 in 0.1 s, the faster rate used for stopping.
    looker.updateLookAt(0.1f, &sideways);
    EXPECT_NEAR(looker.lookAtWeight, 0.0f, 1e-5f);
    TestWalker& headless = walker({10.0f, 0.0f, 10.0f});
    headless.lookAtWeight = 1.0f;
    headless.updateLookAt(0.1f, &sideways);
    EXPECT_NEAR(headless.lookAtWeight, 0.5f, 1e-5f);
}

TEST_F(CharRenderTest, EnemiesLookAtTheirVictimAndForgetDestroyedTargets) {
    TestPoser& prey = poser({30.0f, 0.0f, 40.0f});
    // Built by hand because poser() makes a TestPoser, with the same order of steps. It is not
    // handed to place(), so the test owns it and it goes when the test body ends, before TearDown
    // frees the level.
    auto hunter = std::make_unique<TestHunter>();
    hunter->motion.setModelName("poser");
    hunter->setPositionAndOrientation({30.0f, 0.0f, 20.0f}, CVector{0.0f, 0.0f, 0.0f});
    hunter->setup();
    hunter->motion.updatePose();
    hunter->victimInfo.victim = &prey;
    hunter->updateLookAt(0.1f, nullptr);
    EXPECT_EQ(hunter->lookAtCurrent, &prey);
    EXPECT_EQ(hunter->lookAtRetargetTimer, 0.0f) << "no search for an enemy with a victim";

    auto gone = std::make_unique<TestWalker>();
    gone->setPositionAndOrientation({30.0f, 0.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    hunter->setLookAtTarget(gone.get());
    // The target is destroyed while the hunter still refers to it. The next update must find
    // lookAtTarget null and fall back to the victim.
    gone.reset();
    hunter->updateLookAt(0.1f, nullptr);
    EXPECT_EQ(hunter->lookAtTarget, nullptr) << "a destroyed target is forgotten, not read";
    EXPECT_EQ(hunter->lookAtCurrent, &prey);
}

// ---------------------------------------------------------------------------------------------
// Pose layers

TEST_F(CharRenderTest, GestureFadesInAndOutFromTheSpineDown) {
    struct Case {
        const char* model;
        int32_t loop;
        float time;
        // A one-shot gesture's weight is the frame count from the nearer end divided by 9, capped
        // at 0.85: 4.5 / 9 = 0.5 going in and (30 - 27) / 9 = 1/3 going out. The cap is not a
        // scale, or frame 4.5 would give 0.425. A looping gesture has full weight even at frame 0.
        float weight;
        bool thighFollows;
    };
    // 30 frames at 30 a second: the fades take 9 frames; a one-shot gesture peaks at 0.85.
    const Case cases[] = {
        {"poser", 1, 0.0f, 1.0f, false},   {"poser", 0, 0.0f, 0.0f, false},   {"poser", 0, 4.5f, 0.5f, false},
        {"poser", 0, 15.0f, 0.85f, false}, {"poser", 0, 27.0f, 1.0f / 3.0f, false},
        {"nospine", 1, 0.0f, 1.0f, true},
    };
    for (const Case& k : cases) {
        TestPoser& c = poser({10.0f, 0.0f, 10.0f}, k.model);
        ASSERT_TRUE(c.startGesture("wave"));
        // Loop flag and time are set after startGesture, which resets the time. A layer step of 0
        // seconds then leaves the chosen frame as it is.
        c.gestureLoop = k.loop;
        c.gestureTime = k.time;
        c.applyPoseLayers(0.0f);
        const std::string what = std::string(k.model) + " loop " + std::to_string(k.loop) + " at " +
                                 std::to_string(k.time);
        EXPECT_NEAR(c.boneYaw(1), k.weight * 45.0f * kDegreesToRadians, 1e-3f) << what;
        EXPECT_NEAR(c.boneYaw(4), k.thighFollows ? k.weight * 45.0f * kDegreesToRadians : 0.0f, 1e-3f) << what;
        // -1 is a valid root and stands for the whole skeleton, used when the spine bone is not
        // found.
        EXPECT_EQ(c.gestureBranchRoot, k.thighFollows ? -1 : 1) << what;
        actors.clear();
    }
    TestPoser& c = poser({10.0f, 0.0f, 10.0f});
    // A time left over from before shows that a failed start still clears the old gesture: the
    // motion goes to -1 and the time to 0.
    c.gestureTime = 5.0f;
    EXPECT_FALSE(c.startGesture("dance"));
    EXPECT_EQ(c.gestureMotion, -1);
    EXPECT_EQ(c.gestureTime, 0.0f);
    TestWalker& plain = walker({1.0f, 0.0f, 1.0f});
    EXPECT_FALSE(plain.startGesture("wave")) << "no model, no gestures";
}

TEST_F(CharRenderTest, LookAtTurnsTheHeadOnTheChosenAxes) {
    struct Case {
        // A set of bits: 1 lets the yaw through, 2 the pitch and 4 the roll. The roll is derived
        // from the yaw and needs its bit as well, so 4 alone turns nothing and 0 switches the turn
        // off.
        int32_t axes;
        float weight;
        float yaw;
        float pitch;
        CVector expected;  // pitch, yaw, roll
    };
    // The head tilts by a tenth of the yaw beyond 0.5235988, which is 30 degrees. A yaw of 1 gives
    // about 0.048 with the sign of the yaw, and a yaw of 0.4 stays below the threshold and gives
    // none.
    const float roll = 0.1f * (1.0f - 0.5235988f);
    const Case cases[] = {
        {7, 1.0f, 0.4f, 0.2f, {0.2f, 0.4f, 0.0f}},  {1, 1.0f, 0.4f, 0.2f, {0.0f, 0.4f, 0.0f}},
        {2, 1.0f, 0.4f, 0.2f, {0.2f, 0.0f, 0.0f}},  {4, 1.0f, 1.0f, 0.2f, {0.0f, 0.0f, 0.0f}},
        {5, 1.0f, 1.0f, 0.2f, {0.0f, 1.0f, roll}},  {5, 1.0f, -1.0f, 0.0f, {0.0f, -1.0f, -roll}},
        {7, 0.5f, 0.4f, 0.2f, {0.1f, 0.2f, 0.0f}},  {0, 1.0f, 0.4f, 0.2f, {0.0f, 0.0f, 0.0f}},
        {7, 0.0f, 0.4f, 0.2f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& k : cases) {
        TestPoser& c = poser({10.0f, 0.0f, 10.0f});
        c.lookAtAxes = k.axes;
        c.lookAtWeight = k.weight;
        c.lookAtYaw = k.yaw;
        c.lookAtPitch = k.pitch;
        c.applyPoseLayers(0.0f);
        const CVector a = headAngles(c);
        const std::string what = "axes " + std::to_string(k.axes) + " weight " + std::to_string(k.weight);
        EXPECT_NEAR(a.x, k.expected.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, k.expected.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, k.expected.z, 1e-4f) << what;
        actors.clear();
    }
}

TEST_F(CharRenderTest, LayersRunInTheirOrder) {
    TestPoser& c = poser({10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(c.startGesture("wave"));
    c.gestureLoop = 1;
    c.lookAtWeight = 1.0f;
    c.lookAtYaw = 0.3f;
    // A top of 99 is far from anything the pose can produce, so each note shows plainly whether
    // the box had been rebuilt yet.
    c.setBoundingBox({-1.0f, 0.0f, -1.0f}, {1.0f, 99.0f, 1.0f});
    c.applyPoseLayers(1.0f / 30.0f);
    ASSERT_EQ(c.notes.size(), 2u);
    EXPECT_EQ(c.notes[0].layer, "mouth");
    EXPECT_NEAR(c.notes[0].spineYaw, 45.0f * kDegreesToRadians, 1e-3f) << "the gesture comes before the mouth";
    EXPECT_NEAR(c.notes[0].headYaw, 0.3f, 1e-4f) << "so does the look-at";
    EXPECT_EQ(c.notes[0].boxTop, 99.0f) << "the box follows the pose after the mouth";
    EXPECT_EQ(c.notes[1].layer, "voice");
    EXPECT_NEAR(c.notes[1].boxTop, c.motion.getBoundingBox()->max.y, 1e-5f) << "and before the voice";
    EXPECT_LT(c.notes[1].boxTop, 99.0f);
}

TEST_F(CharRenderTest, PoseLayerProgrammingErrorsAreFatal) {
    TestPoser& c = poser({10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(c.startGesture("wave"));
    // -2 marks a root that was never looked up, unlike -1, which means the whole skeleton.
    c.gestureBranchRoot = -2;
    std::snprintf(c.name, sizeof(c.name), "waver");
    EXPECT_EXIT(c.applyPoseLayers(0.0f), ExitedWithCode(1),
                HasSubstr("CCharacter::applyGesture - never set gestureBranchRoot for actor waver"));
    // With no gesture running the bad root is not looked at, and the layers get as far as the
    // look-at. EXPECT_EXIT runs its statement in a separate process, so the first fatal exit left
    // this character unchanged.
    c.gestureMotion = -1;
    c.lookAtHeadBone = -1;
    c.lookAtWeight = 0.5f;
    EXPECT_EXIT(c.applyPoseLayers(0.0f), ExitedWithCode(1),
                HasSubstr("CCharacter::applyLookAt - never set lookAtHeadBone for actor waver"));
}

TEST_F(CharRenderTest, LayerActionFrameStaysInsideTheMotion) {
    TestPoser& c = poser({10.0f, 0.0f, 10.0f});
    SLayerActionSet set;
    CCharacter::addLayerAction(set, 0, 1, "reach", 0);
    // The costs are built from the finished set and the skeleton, so this comes after the last
    // action is added.
    buildLayerActionCosts(set, *c.motion.getSkeletonPtr());
    SLayerActionControl control;
    control.set = &set;
    struct Case {
        // t runs over the motion as a share of its 10 frames and the result is held to the last
        // frame, 9: 0.5 gives frame 5, while 0.99 and 1 both give 9. Sampling past 9 would follow
        // the end transition and show 0 degrees instead of 90. A t that is no number counts as 0.
        float t;
        float frame;
    };
    // "reach" turns the spine 10 degrees a frame over frames 0..9.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {0.99f, 9.0f}, {1.0f, 9.0f}, {std::nanf(""), 0.0f}};
    for (const Case& k : cases) {
        // The pose is evaluated afresh before each blend, so one case's turn does not carry over
        // into the next.
        c.motion.updatePose();
        control.t = k.t;
        c.blendLayerAction(1.0f, 1, control);
        EXPECT_NEAR(c.boneYaw(1), k.frame * 10.0f * kDegreesToRadians, 1e-3f) << "t " << k.t;
    }
    control.index = 5;
    c.motion.updatePose();
    c.blendLayerAction(1.0f, 1, control);
    EXPECT_NEAR(c.boneYaw(1), 0.0f, 1e-6f) << "an action outside the set blends nothing";
}

TEST_F(CharRenderTest, BoundingBoxAndTurningKeepTheirRules) {
    TestWalker& plain = walker({0.0f, 0.0f, 0.0f});
    plain.radius = 2.0f;
    plain.height = 0.0f;
    plain.updateBoundingBox();
    EXPECT_EQ(plain.box.min.x, -2.0f);
    EXPECT_EQ(plain.box.max.y, 6.0f) << "no height: 6";
    plain.height = 8.0f;
    plain.updateBoundingBox();
    EXPECT_EQ(plain.box.max.y, 8.0f);

    TestPoser& c = poser({10.0f, 0.0f, 10.0f});
    c.updateBoundingBox();
    // With a model the box comes from the motion, and the radius and height rules above do not
    // apply.
    EXPECT_EQ(c.box.max.y, c.motion.getBoundingBox()->max.y);

    // Moves along +z in the world keep doing so after a quarter turn to face +x.
    c.moveDelta = {0.0f, 0.0f, 1.0f};
    c.motion.motionDelta = {0.0f, 0.0f, 2.0f};
    // Both deltas are stored in the character's own frame. After the quarter turn its +z is the
    // world's +x, so a world move of (0, 0, 1) has to be stored as (-1, 0, 0). Turning without
    // this conversion would swing the movement along with the character.
    c.setOrientationKeepMotion({0.0f, kHalfPi, 0.0f});
    EXPECT_NEAR(c.angles.y, kHalfPi, 1e-6f);
    CVector world;
    c.rotation.transform(world, c.moveDelta);
    EXPECT_NEAR(world.z, 1.0f, 1e-5f);
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    c.rotation.transform(world, c.motion.motionDelta);
    EXPECT_NEAR(world.z, 2.0f, 1e-5f);
    EXPECT_NEAR(c.moveDelta.x, -1.0f, 1e-5f);
}

}  // namespace
