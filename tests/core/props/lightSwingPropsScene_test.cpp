// The spinner, the spot light, the tank and the temple eye in one generated mission with the
// heroine walking past: loaded by the mission loader, stepped by the game loop and saved back.
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropMission.h"
#include "MathsExpect.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/enemy.h"
#include "core/props/spinner.h"
#include "core/props/spotLight.h"
#include "core/props/tank.h"
#include "core/props/templeDetail.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace loopfixture;

// Writes models, a rig and a mission text for four props and a heroine, loads them and runs the
// real game loop. The fixture writes the assets before loading, because the mission refers to them
// by name, and then sets up the actors other than the first hero. One test saves the mission
// straight back and compares the text. The other hooks gAt, which is called at named points of a
// frame: it moves the heroine at "worldUpdate" and samples the props at "cameras". Some checks run
// inside the hook, and the totals are judged once the loop has returned.
constexpr uint32_t kEyeGlow = 0xFF1EC832u;
const CVector kEyeAt = {0.0f, 0.0f, 10.0f};

missionwriter::CBlock baseAt(const CVector& at) {
    return propBaseLines(at.x, at.y, at.z);
}

// The eye's rig: "bip eye" 3 above the root; states 0..5 open and free to jump to 0..6, 6 closing
// into 7 at its end, 7 closed and free to jump to 0.
skeletonwriter::SSkeletonDesc eyeSkeleton() {
    // States and motions share one index, and motion i plays state i, so both lists must keep the
    // same order and length.
    const char* const states[] = {"OPEN", "LOOK1", "LOOK2", "LOOK3", "LOOK4", "LOOK5", "CLOSING", "CLOSED"};
    const char* const motions[] = {"open", "look1", "look2", "look3", "look4", "look5", "closing", "closed"};
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"Root", -1}, {"bip eye", 0}};
    for (int32_t i = 0; i < 8; ++i) {
        s.states.emplace_back(states[i]);
        skeletonwriter::SAnimationDesc a;
        a.motion.name = motions[i];
        a.motion.state = i;
        a.motion.frameCount = 10;
        a.motion.endFrame = 10;
        a.motion.endTransition.command = 2;
        // At its end each motion targets itself and so stays in its state. Only CLOSING, index 6,
        // targets 7.
        a.motion.endTransition.targetMotion = i == 6 ? 7 : i;
        // The test on 6 leaves CLOSING without jumps, so once begun it plays through to CLOSED.
        // LOOK2, index 2, gets jumps to 0, 1, 3, 4, 5 and 6, while CLOSED gets only the one to 0.
        for (int32_t to = 0; to <= 6 && i != 6; ++to) {
            if (to != i && (i <= 5 || to == 0)) {
                skeletonwriter::STransitionDesc jump;
                jump.state = to;
                jump.targetMotion = to;
                a.motion.transitions.push_back(jump);
            }
        }
        s.motions.push_back(a);
    }
    return s;
}

deformablewriter::SDeformableDesc eyeModel() {
    deformablewriter::SDeformableDesc m;
    m.skeletonName = "templeeye.skl";
    m.parts = {{"body", 1, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}}};
    // The bone lists run in the order of eyeSkeleton's bones, root first and "bip eye" second, so
    // a bone added there needs an entry in each list here. The offset of 3 is what lifts the eye
    // above the root.
    m.boneOffsets = {{0, 0, 0}, {0, 3, 0}};
    m.boneBounds = {{0, 0, 0, 0, 0, 0}, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
    m.boneWords = {0, 0};
    m.childBones = {1, -1};
    m.packets = {{0, -1, deformablewriter::boneBoxPacket({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, 1)}};
    return m;
}

// The heroine "kessa"; a spinner at 60 rpm with its light, a spot light, a tank and a closed
// temple eye.
std::string sceneMissionText() {
    // She starts at x -45, the same value the walk in the loop test counts from.
    missionwriter::SMission mission = heroineMission("scene", -45.0f, 0.0f, 0.0f);

    missionwriter::SSpinnerProps spin;
    spin.modelName = "spinner.smf";
    // 60 rpm is one full turn a second, and the condition "true" keeps it turning from the start.
    spin.rpm = 60.0f;
    spin.rotateItCondition = "true";
    spin.emitLight = 1;
    missionwriter::CBlock spinner = baseAt({4.0f, 4.0f, 4.0f});
    missionwriter::spinnerProps(spinner, 3, spin);
    // The spinner is the first actor added after the heroine. The save test cuts both texts at its
    // block, so a prop added before it would go unchecked.
    missionwriter::addActor(mission, "CSpinner", "spinner", spinner);

    missionwriter::CBlock spot = baseAt({-4.0f, 6.0f, 4.0f});
    missionwriter::spotLightProps(spot, "post.smf", "head.smf");
    missionwriter::addActor(mission, "CSpotLight", "spot", spot);

    missionwriter::CBlock tank = baseAt({8.0f, 0.0f, -8.0f});
    missionwriter::tankProps(tank, missionwriter::STankProps{"hull.smf", "turret.smf", "mantlet.smf"});
    missionwriter::addActor(mission, "CTank", "tank", tank);

    missionwriter::CBlock eye = baseAt(kEyeAt);
    // The eye's block stacks the base, character, enemy and temple lines in this order. The last
    // of them starts it in "closed", which has to be a motion name from eyeSkeleton.
    missionwriter::characterProps(eye, 16, missionwriter::SCharacterProps{});
    missionwriter::enemyProps(eye, CEnemy::kVersion, missionwriter::SEnemyProps{});
    missionwriter::templeDetailProps(eye, "templeeye.dfm", "\"closed\",0 // current motion name, curFrameNumber");
    missionwriter::addActor(mission, "CTempleDetail", "eye", eye);
    return missionwriter::missionText(mission);
}

class LightSwingPropsSceneTest : public LoopFixture {
protected:
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"white", "default_light.tif"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        const struct {
            const char* file;
            float half;
        } boxes[] = {{"models/spinner.smb", 1.0f}, {"models/post.smb", 0.5f},    {"models/head.smb", 1.0f},
                     {"models/hull.smb", 4.0f},    {"models/turret.smb", 2.0f}, {"models/mantlet.smb", 1.0f}};
        for (const auto& box : boxes) {
            modelwriter::SModelDesc model;
            model.parts.push_back({"part", 1, modelwriter::boxMesh(box.half, "white")});
            folder.write(box.file, modelwriter::smbBinary(model));
        }
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(eyeSkeleton());
        folder.write("data/templeeye.skb", std::string(skb.begin(), skb.end()));
        folder.write("models/templeeye.bfm", deformablewriter::deformableFile(eyeModel()));
        // The mission is freed before the scene's own is loaded. The text is kept in a member, so
        // the save test can compare against exactly what was loaded.
        freeEventMission();
        text = sceneMissionText();
        loadMission(text);
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }
    template <class T>
    static T* prop(const char* name) {
        return castActor<T>(gMission.findActor(name));
    }
    // Turns the local +z axis by the spinner's rotation, so half a turn shows as the negated
    // vector.
    static CVector facing(const CSpinner& s) {
        CVector out;
        s.rotation.transform(out, CVector{0.0f, 0.0f, 1.0f});
        return out;
    }
    std::string text;
};

TEST_F(LightSwingPropsSceneTest, BlocksSaveBackUnchanged) {
    const std::string firstProp = "{ CSpinner \"spinner\"";
    // Both finds are asserted first, since substr throws when given npos.
    ASSERT_NE(text.find(firstProp), std::string::npos);
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(firstProp), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find(firstProp)), text.substr(text.find(firstProp)));
}

TEST_F(LightSwingPropsSceneTest, PropsRunThroughTheLoopAsTheHeroineWalksPast) {
    CSpinner* const spinner = prop<CSpinner>("spinner");
    CSpotLight* const spot = prop<CSpotLight>("spot");
    CTank* const tank = prop<CTank>("tank");
    CTempleDetail* const eye = prop<CTempleDetail>("eye");
    CCharacter* const hero = kessa();
    ASSERT_TRUE(spinner != nullptr && spot != nullptr && tank != nullptr && eye != nullptr && hero != nullptr);
    // The offset is still zero before the loop; the first processed frame is what places the
    // turret.
    EXPECT_TRUE(vectorNear(tank->turretOffset, CVector{0.0f, 0.0f, 0.0f}));

    CSoundCallLog sounds;
    std::vector<CVector> spinnerFacing;
    std::vector<int32_t> spotLightsSeen;
    CVector turretAtFirstFrame;
    int32_t spinnerLitFrames = 0;
    int32_t aimedFrames = 0;
    int32_t openFrames = 0;
    int32_t glowFrames = 0;
    int32_t closedAgainAt = -1;
    int32_t firstOpenFrame = -1;
    float heroX = -45.0f;
    // The wait gives her time to pass: at a unit a frame and 30 frames a second, three seconds
    // take her from -45 to about 45.
    loadScript("turnToFace(spot, kessa)\nwait(3.0)\nend\n");
    // Captures the test's locals by reference, so the hook may run only while this test body is
    // active.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate") {
            // She walks along x at 30 units a second, passing the eye 10 units away.
            heroX = -45.0f + static_cast<float>(frame);
            hero->setPositionAndOrientation(CVector{heroX, 0.0f, 0.0f}, hero->angles);
            return;
        }
        if (name != "cameras") {
            return;
        }
        spinnerFacing.push_back(facing(*spinner));
        int32_t spinnerLights = 0;
        for (int32_t i = 0; i < gSpotLightCount; ++i) {
            spinnerLights += vectorNear(gSpotLights[i].position, spinner->position) ? 1 : 0;
        }
        // Its light joins the frame's list whenever it stands in a room being drawn.
        const bool inView = gPortalSet.isPointInWantedRoom(spinner->position);
        // Counts a frame only when exactly one light sits at the spinner; a doubled light would
        // not count.
        spinnerLitFrames += inView && spinnerLights == 1 ? 1 : 0;
        // Stores lights found minus lights expected, so 0 is right both in and out of view. One
        // light in view gives 0, none in view gives -1, and one out of view gives 1.
        spotLightsSeen.push_back(spinnerLights - (inView ? 1 : 0));
        if (frame == 1) {
            turretAtFirstFrame = tank->turretOffset;
        }

        // The spot light aims at the moving heroine's centre once the script told it to.
        if (spot->trackedActor.get() == hero) {
            CVector centre;
            hero->localToWorld(centre, (hero->box.min + hero->box.max) * 0.5f);
            CVector wanted;
            directionToAngles(wanted, centre - spot->position);
            // The heroine moves after the light aimed: allow one frame's walk.
            EXPECT_NEAR(spot->angles.x, wanted.x, 0.1f) << frame;
            // The yaw difference is wrapped, so two angles either side of the half-turn seam do
            // not read as nearly a full turn apart.
            EXPECT_NEAR(wrapAngle(spot->angles.y - wanted.y), 0.0f, 0.1f) << frame;
            ++aimedFrames;
        }

        // With the eye 10 units off her path the distance is the root of x squared plus 100. At x
        // -22 it is 24.2, inside the eye's 25 but not yet checked; at -21 it is 23.3 and checked.
        // The unchecked gap from 24 to 26 leaves the eye a frame to react.
        const float distance = (hero->position - eye->position).length();
        const int32_t state = eye->motion.getCurrentMotion()->state;
        int32_t glow = 0;
        for (int32_t i = 0; i < gDynamicLightCount; ++i) {
            glow += gDynamicLights[i].colour == kEyeGlow ? 1 : 0;
        }
        if (distance < 24.0f) {
            EXPECT_LE(state, 5) << "open within 25 units, frame " << frame;
            openFrames += state <= 5 ? 1 : 0;
            glowFrames += glow;
            if (firstOpenFrame < 0) {
                firstOpenFrame = frame;
            }
        } else if (distance > 26.0f && firstOpenFrame < 0) {
            EXPECT_EQ(state, 7) << "still closed, frame " << frame;
            EXPECT_EQ(glow, 0);
        } else if (distance > 26.0f) {
            EXPECT_GE(state, 6) << "closing beyond 25 units, frame " << frame;
            EXPECT_EQ(glow, 0);
            if (state == 7 && closedAgainAt < 0) {
                closedAgainAt = frame;
            }
        }
    };
    gGame->gameLoop();

    // The spinner turns half a turn in half a second at 60 rpm, lighting every frame.
    const int32_t halfSecond = static_cast<int32_t>(std::lround(0.5f / gGame->frameStep));
    ASSERT_GT(spinnerFacing.size(), static_cast<size_t>(halfSecond + 10));
    for (const int32_t from : {2, 5, 20}) {
        SCOPED_TRACE(from);
        // 60 rpm for half a second is 180 degrees, so the later facing is the earlier one negated,
        // whatever frame the count starts from.
        EXPECT_TRUE(vectorNear(spinnerFacing[from + halfSecond], spinnerFacing[from] * -1.0f, 2e-3f));
    }
    // Both sample lists grow together, so the size asserted above also makes this offset from
    // begin valid.
    EXPECT_TRUE(std::all_of(spotLightsSeen.begin() + 1, spotLightsSeen.end(), [](int32_t n) { return n == 0; }));

    // These minimums keep the per-frame checks from passing merely because their conditions were
    // never met.
    EXPECT_GT(spinnerLitFrames, 30);
    EXPECT_GT(aimedFrames, 30) << "the spot light follows after turnToFace";

    EXPECT_TRUE(vectorNear(turretAtFirstFrame, CVector{0.0f, 5.3f, 2.5f})) << "the turret placed after its first frame";

    EXPECT_GT(firstOpenFrame, 0);
    EXPECT_GT(openFrames, 20);
    EXPECT_EQ(glowFrames, openFrames) << "one glow while open";
    EXPECT_GE(std::count(sounds.played.begin(), sounds.played.end(), "temple-eye-alert?.wav"), 1);
    EXPECT_FALSE(sounds.killed.empty()) << "the alert stopped on closing";
    EXPECT_GT(closedAgainAt, 0) << "closed again once she walked on";
}

}  // namespace
