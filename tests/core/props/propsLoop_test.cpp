// The six small props in one generated mission: loaded by the mission loader, stepped by the game
// loop through the set's passes and saved back unchanged.
#include "tests/core/characters/GunFixture.h"
#include "tests/core/props/LoopFixture.h"
#include "tests/core/props/PropFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestMissionActors.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/characters/heroine/mainchar.h"
#include "core/props/ammo.h"
#include "core/props/barrier.h"
#include "core/props/conveyor.h"
#include "core/props/decal.h"
#include "core/props/flies.h"
#include "core/props/frog.h"
#include "support/COutStreamMemory.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/skeleton/skeletonwriter.h"

namespace {

using namespace loopfixture;

// Fixes the height at zero, so that the props differ in x and z alone.
missionwriter::CBlock baseAt(const float x, const float z) {
    return propBaseLines(x, 0.0f, z);
}

// The heroine "kessa" at the origin and one prop of each class a few units before her.
std::string propsMissionText() {
    // The heroine is added first and the props follow. The test relies on this order when it
    // compares the text from the first prop onwards.
    missionwriter::SMission mission = heroineMission("props", 0.0f, 0.0f, 0.0f);

    missionwriter::CBlock ammo = baseAt(2.0f, 6.0f);
    missionwriter::ammoProps(ammo, {});
    missionwriter::addActor(mission, "CAmmo", "ammo", ammo);

    missionwriter::CBlock barrier = baseAt(-2.0f, 6.0f);
    missionwriter::SBarrierProps barrierProps;
    barrierProps.effectClassNameList = "TestWalker";
    missionwriter::barrierProps(barrier, CBarrier::kVersion, barrierProps);
    missionwriter::addActor(mission, "CBarrier", "barrier", barrier);

    missionwriter::CBlock conveyor = baseAt(0.0f, 8.0f);
    // The platform's places as setup takes them from the actor, so that a save gives them back.
    missionwriter::SPlatformProps platform;
    // Index 2 is z and matches the 8.0 passed to baseAt above; x and y are 0 there. If the actor
    // is moved, both places must move with it, or the save after setup would differ from the text.
    platform.startPos[2] = 8.0f;
    platform.endPos[2] = 8.0f;
    // A conveyor's block holds the platform's lines between the base lines and its own, so the
    // three writers must run in this order.
    missionwriter::platformProps(conveyor, kPlatformVersion, platform);
    missionwriter::SConveyorProps conveyorProps;
    // The test raises this same name in the loop to start the belt.
    conveyorProps.startEvent = "belt";
    missionwriter::conveyorProps(conveyor, CConveyor::kVersion, conveyorProps);
    missionwriter::addActor(mission, "CConveyor", "conveyor", conveyor);

    missionwriter::CBlock decal = baseAt(0.0f, 10.0f);
    missionwriter::decalProps(decal, CDecal::kVersion, {});
    missionwriter::addActor(mission, "CDecal", "decal", decal);

    missionwriter::CBlock flies = baseAt(1.0f, 5.0f);
    missionwriter::fliesProps(flies, CFlies::kVersion, {});
    missionwriter::addActor(mission, "CFlies", "flies", flies);

    missionwriter::CBlock frog = baseAt(-1.0f, 4.0f);
    // As with the conveyor, the parent class's lines come before the frog's own.
    missionwriter::characterProps(frog, CCharacter::actorType.currentVersion, {});
    missionwriter::frogProps(frog, 10.0f);
    missionwriter::addActor(mission, "CFrog", "frog", frog);
    return missionwriter::missionText(mission);
}

class PropsLoopTest : public LoopFixture {
protected:
    // Textures, models and the skeleton are put in place before the mission is loaded and its
    // actors set up, so that they can be found by then. The actors' setup comes last because it
    // needs the loaded list.
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"white", "bzzzzt.tif", "HEADLITE.RAW"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        folder.write("models/question.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        const skeletonwriter::SSkeletonDesc skeleton = frogSkeleton();
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
        // The string is built from the byte range, not from a C string, so zero bytes inside the
        // binary file don't cut it short.
        folder.write("data/frog.skb", std::string(skb.begin(), skb.end()));
        deformablewriter::SDeformableDesc model = deformablewriter::rigModel();
        model.skeletonName = "frog.skl";
        folder.write("models/frog.bfm", deformablewriter::deformableFile(model));
        freeEventMission();
        // Kept in the member because the test later compares the save with exactly this text.
        text = propsMissionText();
        loadMission(text);
        // The props set up as the mission's start sets up its actors (the test heroine has no
        // model to set up).
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
    }

    template <class T>
    static T* prop(const char* name) {
        // The lookup is by the mission's actor name and the cast by class. The test calls it after
        // its first loop has asserted that each name exists.
        return castActor<T>(gMission.findActor(name));
    }

    std::string text;
};

TEST_F(PropsLoopTest, SixPropsLoadRunThroughTheLoopAndSaveBackUnchanged) {
    // Pairs each name with the exact type expected, compared by the address of the type object, so
    // an actor of a parent class doesn't pass.
    struct SLoaded {
        const char* name;
        const SActorType* type;
    };
    const SLoaded loaded[] = {{"ammo", &CAmmo::actorType},       {"barrier", &CBarrier::actorType},
                              {"conveyor", &CConveyor::actorType}, {"decal", &CDecal::actorType},
                              {"flies", &CFlies::actorType},     {"frog", &CFrog::actorType}};
    for (const SLoaded& l : loaded) {
        const CBraskActor* const actor = gMission.findActor(l.name);
        ASSERT_NE(actor, nullptr) << l.name;
        EXPECT_EQ(actor->getActorType(), l.type) << l.name;
    }
    // The props' blocks come back as written (the test heroine carries no model to save).
    const std::string firstProp = "{ CAmmo \"ammo\"";
    // Both positions are asserted first, because substr throws when given npos.
    ASSERT_NE(text.find(firstProp), std::string::npos);
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(firstProp), std::string::npos);
    // Cutting both texts at the ammo block leaves out the heroine and compares everything after
    // her: the six props, their order and the end of the file.
    EXPECT_EQ(saved.substr(saved.find(firstProp)), text.substr(text.find(firstProp)));

    CFlies* const flies = prop<CFlies>("flies");
    CFrog* const frog = prop<CFrog>("frog");
    CConveyor* const conveyor = prop<CConveyor>("conveyor");
    CVector firstFly = {0.0f, 0.0f, 0.0f};
    // The starting values differ from the expected ones: 0 against 1 for the drawn flags, -1
    // against 0 for the belt. If the hook never reaches its frame, the checks fail instead of
    // passing by chance.
    int32_t fliesDrawn = 0;
    int32_t frogDrawn = 0;
    int32_t conveyorBefore = -1;
    // The script has to keep the game running through frame 3, where the last values are taken.
    loadScript("wait(0.3)\nend\n");
    // The hook holds the locals by reference and is called from inside gameLoop, so the loop has
    // to run while this scope is alive.
    gAt = [&](const std::string& name, const int32_t frame) {
        if (name == "worldUpdate" && frame == 2) {
            firstFly = flies->flies[0].position;
            // Read before the event is raised, so that it shows the belt at rest. Raised in frame
            // 2, the event leaves later updates for the conveyor to take it.
            conveyorBefore = conveyor->running;
            gEventList->raiseEvent("belt");
        }
        // The drawn flags are sampled at this point of a running frame, one frame after the event,
        // and not once the loop has ended.
        if (name == "gameOver" && frame == 3) {
            fliesDrawn = flies->drawnFlag;
            frogDrawn = frog->drawnThisFrame;
        }
    };
    gGame->gameLoop();

    EXPECT_EQ(fliesDrawn, 1) << "the flies' second pass ran near the camera";
    EXPECT_EQ(frogDrawn, 1) << "the frog's main pass ran";
    // Compares one coordinate of the first fly with its place in frame 2; that it moved at all is
    // enough, and no distance is expected.
    EXPECT_NE(flies->flies[0].position.x, firstFly.x) << "the flies were processed";
    EXPECT_EQ(conveyorBefore, 0);
    EXPECT_EQ(conveyor->running, 1) << "the conveyor was processed and took its start event";
}

}  // namespace
