// One generated mission holding a door, two windows, a mirror, a torch, a chain hung from a
// character's bone, a curtain and a character to lose an arm, stepped by the game loop on the null
// back end at its fixed frame steps: the heroine walks into the door's locked side, a pacer opens it
// from behind and holds it open while alive, the heroine walks through and past the curtain, the
// panes break on a hit and on a grenade, the torch burns and the severed arm flies, thuds and rests.
#include "tests/core/props/DoorPacer.h"
#include "tests/core/props/LoopFixture.h"
#include "MathsExpect.h"
#include "tests/core/anim/RigFixture.h"
#include "tests/core/props/PropMission.h"
#include "TestMissionActors.h"
#include "TestSounds.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/effects/glassShard.h"
#include "core/props/chain.h"
#include "core/props/curtain.h"
#include "core/props/door.h"
#include "core/props/flame.h"
#include "core/props/glass.h"
#include "core/world/setcolid.h"
#include "support/COutStreamMemory.h"
#include "support/random.h"
#include "tests/core/props/TorchChainMission.h"
#include "tools/deformable/deformablewriter.h"
#include "tools/mission/chainwriter.h"
#include "tools/mission/curtainwriter.h"
#include "tools/mission/doorwriter.h"
#include "tools/mission/flamewriter.h"
#include "tools/mission/glasswriter.h"
#include "tools/mission/missionwriter.h"
#include "tools/models/modelwriter.h"
#include "tools/skeleton/skeletonwriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace loopfixture;

// Room 0 of the grid level spans 0..64 in x and z with its floor at 0.
const CVector kDoorAt = {32.0f, 0.0f, 40.0f};
// Heroine, pacer and curtain share x = 34, so a straight walk along -z meets the door at 40 and
// then the curtain at 28. She starts 4.5 in front of the door and the pacer starts 5 behind it.
const CVector kHeroineAt = {34.0f, 0.0f, 44.5f};
const CVector kPacerAt = {34.0f, 0.0f, 35.0f};
const CVector kCurtainAt = {34.0f, 0.5f, 28.0f};
const CVector kFlameAt = {8.0f, 0.0f, 54.0f};
// The chain runs from this pin to a bone 5 above the bearer's feet, at (22, 5, 54). The ends are 4
// apart in x and 3 in height, and the sag measurement in run divides by that x distance, so the
// two must not share an x.
const CVector kPinAt = {18.0f, 8.0f, 54.0f};
const CVector kBearerAt = {22.0f, 0.0f, 54.0f};
// In room 1 (64..128 in x), whose concrete floor thuds.
const CVector kVictimAt = {76.0f, 0.0f, 20.0f};
constexpr float kPaneY = 2.0f;
// The three panes stand in one row at this z, 6 apart in x, and each faces along z. The blocking
// query in blocks relies on that facing.
constexpr float kPaneZ = 12.0f;
constexpr float kWindowX = 44.0f;
constexpr float kGrenadeWindowX = 50.0f;
constexpr float kMirrorX = 56.0f;

// The biped's right arm; the hand (part 4) hangs from it.
constexpr int32_t kRightArm = 3;
constexpr int32_t kRightHand = 4;

// The frames of the story, at 30 a second.
constexpr int32_t kHitPanes = 2;
constexpr int32_t kTorchOn = 10;
constexpr int32_t kHeroineBacksOff = 20;
constexpr int32_t kSeverArm = 30;
// The pacer's death must come well after the door has opened, or the test could not tell a door
// held open from one whose closing delay had not yet run out.
constexpr int32_t kPacerDies = 80;
// The door may start closing as late as frame 97 and is expected to be fully shut by this frame,
// so the heroine meets a closed door again.
constexpr int32_t kHeroineReturns = 110;
// The heroine stops walking here, past the curtain.
constexpr float kHeroineStopsZ = 20.0f;

// The door is the first actor added here, and the round-trip test compares everything from its
// block to the end of the text. A prop added ahead of it would fall outside that comparison.
std::string doorwayMissionText() {
    missionwriter::SMission mission = heroineMission("doorway", kHeroineAt.x, kHeroineAt.y, kHeroineAt.z);

    // A swinging door that opens only from behind (z below 40) and closes itself after half a second.
    missionwriter::CBlock door = propBaseLines(kDoorAt.x, kDoorAt.y, kDoorAt.z);
    missionwriter::SDoorProps doorProps;
    doorProps.modelName = "door.smf";
    doorProps.origPos[0] = kDoorAt.x;
    doorProps.origPos[2] = kDoorAt.z;
    // The value 2 admits the side behind alone. The door test expects 3 after the first opening,
    // when the front works as well.
    doorProps.allowedSides = 2;
    // Half a second is 15 frames at 30 a second, which is where the door test's bounds on holding
    // open and closing come from.
    doorProps.autoClose = 0.5f;
    doorProps.openSound = "door-open.wav";
    doorProps.openEvent = "none";
    doorProps.closeEvent = "none";
    missionwriter::doorProps(door, CDoor::kVersion, doorProps);
    missionwriter::addActor(mission, "CDoor", "door", door);

    missionwriter::CBlock pacer = propBaseLines(kPacerAt.x, kPacerAt.y, kPacerAt.z);
    missionwriter::characterProps(pacer, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestDoorPacer", "pacer", pacer);

    // The names are the keys run and the tests use to find the panes again, so a rename has to be
    // made in both places.
    const struct {
        const char* name;
        float x;
        int32_t mirror;
    } panes[] = {{"window", kWindowX, 0}, {"grenadeWindow", kGrenadeWindowX, 0}, {"mirror", kMirrorX, 1}};
    for (const auto& pane : panes) {
        missionwriter::CBlock block = propBaseLines(pane.x, kPaneY, kPaneZ);
        missionwriter::SGlassProps props;
        props.mirrorFlag = pane.mirror;
        missionwriter::glassProps(block, CGlass::kVersion, props);
        missionwriter::addActor(mission, "CGlass", pane.name, block);
    }

    addTorchAndChain(mission, kFlameAt, kBearerAt, kPinAt);

    // A sheet 6 wide and 4 high hanging 0.5 above the floor across the heroine's way.
    missionwriter::CBlock drape = propBaseLines(kCurtainAt.x, kCurtainAt.y, kCurtainAt.z);
    missionwriter::SCurtainProps curtain;
    curtain.size[0] = 6.0f;
    curtain.size[1] = 4.0f;
    curtain.patchSize = 0.5f;
    missionwriter::curtainProps(drape, CCurtain::kVersion, curtain);
    missionwriter::addActor(mission, "CCurtain", "drape", drape);

    missionwriter::CBlock victim = propBaseLines(kVictimAt.x, kVictimAt.y, kVictimAt.z);
    missionwriter::characterProps(victim, CCharacter::actorType.currentVersion, {});
    missionwriter::addActor(mission, "TestWalker", "victim", victim);
    return missionwriter::missionText(mission);
}

// The plays whose sound starts with the prefix.
int32_t countPlays(const CSoundCallLog& sounds, const std::string& prefix) {
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test that does not scan the whole string. An empty prefix would count every
    // play.
    return static_cast<int32_t>(std::count_if(sounds.played.begin(), sounds.played.end(),
                                              [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// What the scene saw, frame by frame from frame 1.
struct SSceneLog {
    // Element 0 is a filler so that the index equals the frame number. A state of -1 marks a frame
    // that was not observed.
    std::vector<int32_t> doorStates = std::vector<int32_t>(1, -1);
    std::vector<float> doorParams = std::vector<float>(1, 0.0f);
    std::string lockedMessage;
    // Starts beyond the room's far edge at 64, so the first position recorded replaces it.
    float heroineNearestWhileLocked = 100.0f;
    // Each of the frame fields holds the first frame on which its event was seen, and -1 if it was
    // not seen at all.
    int32_t openedAt = -1;
    int32_t closingAt = -1;
    int32_t reopenedAt = -1;
    int32_t grenadeBrokenAt = -1;
    // One minimum per shard. A shard that was not sampled keeps 1e9 and so fails the check that it
    // reached the floor.
    std::vector<float> lowestShard = std::vector<float>(kGlassShardBlockSize, 1e9f);
    int32_t litAt = -1;
    std::vector<float> radii;
    float lowestSag = 0.0f;
    // Starts true and is cleared for good by the first frame on which either end is off its pin.
    bool chainOnPins = true;
    float curtainPushed = 0.0f;
    int32_t curtainWokeAt = -1;
    int32_t curtainSleptAt = -1;
    float armHighest = -1e9f;
    int32_t armRestAt = -1;
};

class DoorwaySceneTest : public LoopFixture {
protected:
    // The order matters: textures and model files go in first, then globals that outlive a test
    // are reset, then the mission is loaded, and only then are the two bystanders given models and
    // the actors set up.
    void SetUp() override {
        LoopFixture::SetUp();
        for (const char* texture : {"white", "HEADLITE.RAW", "reflect.tif", "glow.tif", "CHAINLINK.TIF", "SGLASS.RAW"}) {
            addColourTexture(texture, 0x80FFFFFF);
        }
        for (const STextureRef& strip : CFlame::flameStripTextures) {
            addColourTexture(strip.name, 0x80FFFFFF);
        }
        // The slots are static and would carry a sound over from an earlier test. The torch test
        // expects this torch to hold slot 0, so all of them must start empty.
        for (STorchSoundSlot& slot : CFlame::torchSoundSlots) {
            slot = STorchSoundSlot{};
        }
        folder.write("models/door.smb", modelwriter::smbBinary(doorLeafModel()));
        RigFixture::writeRigFiles(folder);
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(deformablewriter::bipedSkeleton());
        folder.write("data/biped.skb", std::string(skb.begin(), skb.end()));
        folder.write("models/biped.bfm", deformablewriter::deformableFile(deformablewriter::bipedModel("biped.skl")));
        gGlassShardCursor = 0;
        CFire::liveGrenadeCount = 0;
        gCurtainCharacterCount = 0;
        // The story takes the first pool entry to be the severed arm, which holds only if the pool
        // is empty at the start.
        resetBodyParts();
        // A fixed seed makes the draws from this generator repeat from run to run, so limits such
        // as the light's flicker are checked against the same sequence.
        seedRandom(5);
        freeEventMission();
        text = doorwayMissionText();
        loadMission(text);

        bearer = castActor<TestWalker>(gMission.findActor("bearer"));
        victim = castActor<TestWalker>(gMission.findActor("victim"));
        // A fatal failure here ends SetUp, and the test framework then skips the test body, so the
        // tests can use both pointers without checking them again.
        ASSERT_TRUE(bearer != nullptr && victim != nullptr);
        bearer->motion.setModelName("rig");
        bearer->motion.preCache();
        // Both only stand there.
        bearer->processOff = 1;
        // The victim needs the biped because the part numbers 3 and 4 used for severing refer to
        // that model, while the bearer uses the separate rig.
        victim->motion.setModelName("biped");
        victim->motion.preCache();
        victim->processOff = 1;
        // Runs after both models have been named and cached, so that setup finds them in place.
        // The heroine is left out.
        for (CBraskActor* actor = gMission.actorList; actor != nullptr; actor = actor->nextInMission) {
            if (actor != gHeroes[0]) {
                actor->setup();
            }
        }
        victim->motion.setMotionByName("stand", 0.0f);
        victim->updateBoundingBox();
        victim->bloodType = 1;
        // Makes the hand a child of the arm, so that severing part 3 takes part 4 along, as the
        // last test checks.
        victim->setPartParent(kRightHand, kRightArm);
    }
    void TearDown() override {
        CFire::liveGrenadeCount = 0;
        resetBodyParts();
        LoopFixture::TearDown();
    }
    template <class T>
    static T* actorNamed(const char* const name) {
        return castActor<T>(gMission.findActor(name));
    }
    // Whether a movement query along z through the pane's middle meets it.
    static bool blocks(CGlass* glass) {
        CCollisionInfo query;
        const CVector middle = glass->position + CVector{0.0f, 2.0f, 0.0f};
        query.setSegment(middle - CVector{0.0f, 0.0f, 2.0f}, middle + CVector{0.0f, 0.0f, 2.0f});
        return gSet->collide(query) && query.hitActor == glass;
    }
    // Distance of the vertex that is farthest from its rest position, or 0 for a sheet hanging
    // undisturbed.
    static float largestDisplacement(const CCurtain& c) {
        float largest = 0.0f;
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            largest = std::max(largest, (c.vertices[i].position - c.vertices[i].restPosition).length());
        }
        return largest;
    }

    // Runs the whole story through the game loop for the seconds given.
    SSceneLog run(const float seconds) {
        CDoor* const door = actorNamed<CDoor>("door");
        TestDoorPacer* const pacer = actorNamed<TestDoorPacer>("pacer");
        CGlass* const window = actorNamed<CGlass>("window");
        CGlass* const grenadeWindow = actorNamed<CGlass>("grenadeWindow");
        CGlass* const mirror = actorNamed<CGlass>("mirror");
        CFlame* const torch = actorNamed<CFlame>("torch");
        CChain* const chain = actorNamed<CChain>("chain");
        CCurtain* const drape = actorNamed<CCurtain>("drape");
        CCharacter* const heroine = kessa();
        SSceneLog log;
        if (door == nullptr || pacer == nullptr || window == nullptr || grenadeWindow == nullptr || mirror == nullptr ||
            torch == nullptr || chain == nullptr || drape == nullptr || heroine == nullptr) {
            ADD_FAILURE() << "an actor of the mission is missing";
            return log;
        }
        // Where the chain's far end is expected on every frame, since the bearer stands still.
        const CVector bone = kBearerAt + CVector{0.0f, 5.0f, 0.0f};
        CBodyPart* arm = nullptr;
        // The wait sets how long the story lasts: 6 seconds give about 180 frames and 14 seconds
        // about 420.
        loadScript("wait(" + std::to_string(seconds) + ")\nend\n");
        // The callback refers to this function's locals, so it is meant for the calls gameLoop
        // makes before run returns.
        gAt = [&](const std::string& name, const int32_t frame) {
            // Frames before 20 press towards the door, frames 20 to 39 move back by 0.5 each, up
            // to 10 in all, frames 40 to 109 stand still, and from 110 on she walks towards -z
            // again.
            if (name == "worldUpdate") {
                // The heroine walks into the locked side, backs off, and comes back once it is
                // unlocked, on past the curtain.
                float pace = frame < kHeroineBacksOff || frame >= kHeroineReturns ? -kDoorPace
                             : frame < kHeroineBacksOff + 20                      ? 0.5f
                                                                                  : 0.0f;
                if (frame >= kHeroineReturns && heroine->position.z <= kHeroineStopsZ) {
                    pace = 0.0f;
                }
                if (pace != 0.0f) {
                    // The move is made from the callback and not from her own turn, so she is
                    // named as the processing actor just for this call.
                    gProcessingActor = heroine;
                    CVector move = {0.0f, 0.0f, pace};
                    heroine->moveWithCollision(&move);
                    gProcessingActor = nullptr;
                }
                // Read after the move, so it holds where the door actually let her get to.
                // Limiting it to these frames keeps the later walk through the doorway out of the
                // minimum.
                if (frame < kHeroineBacksOff) {
                    log.heroineNearestWhileLocked = std::min(log.heroineNearestWhileLocked, heroine->position.z);
                    if (gGame->messageTime > 0.0f) {
                        log.lockedMessage = gGame->messageText;
                    }
                }
                if (frame == kHitPanes) {
                    SDamageInfo hit;
                    hit.amount = 5.0f;
                    window->takeDamage(hit);
                    mirror->takeDamage(hit);
                    // Placed inside the pane, 3 above its origin, with no velocity, so the blast
                    // and not an impact has to break it.
                    gFire->createGrenade(grenadeWindow->position + CVector{0.0f, 3.0f, 0.0f},
                                         CVector{0.0f, 0.0f, 0.0f}, nullptr, 10.0f, 0);
                }
                if (frame == kTorchOn) {
                    gEventList->setPersistentEvent("torchOn", true);
                }
                if (frame == kHeroineBacksOff) {
                    // Brings the pacer from 35 to just short of the door's plane at 40, so it
                    // stays on the side that may open the door.
                    pacer->goalZ = 39.5f;
                }
                if (frame == kSeverArm) {
                    const CVector throwVelocity{6.0f, 12.0f, 0.0f};
                    EXPECT_TRUE(victim->severPartFlying(kRightArm, &throwVelocity, 0, 1));
                    EXPECT_EQ(gBodyPartPool.usedCount, 1);
                    // Kept from here on so that the recording step can follow the arm. It is null
                    // before this frame, and the recording step skips it until then.
                    arm = &gBodyPartPool.entries[0];
                }
                if (frame == kPacerDies) {
                    pacer->death = 2;
                }
                return;
            }
            // This step comes late enough in a frame to see what the same frame's worldUpdate set
            // off: the torch is expected to be lit on the very frame its event is set.
            if (name != "cameras") {
                return;
            }
            // Both vectors grow together so that the frame stays a valid index in each, with any
            // skipped frame left at its filler value.
            if (frame >= static_cast<int32_t>(log.doorStates.size())) {
                log.doorStates.resize(static_cast<size_t>(frame) + 1, -1);
                log.doorParams.resize(static_cast<size_t>(frame) + 1, 0.0f);
            }
            log.doorStates[static_cast<size_t>(frame)] = door->doorState;
            log.doorParams[static_cast<size_t>(frame)] = door->param;
            if (log.openedAt < 0 && door->doorState == kDoorOpen) {
                log.openedAt = frame;
            }
            if (log.closingAt < 0 && door->doorState == kDoorClosing) {
                log.closingAt = frame;
            }
            // The frame limit keeps the pacer's earlier opening from being taken for the
            // heroine's.
            if (log.reopenedAt < 0 && frame >= kHeroineReturns && door->doorState == kDoorOpening) {
                log.reopenedAt = frame;
            }

            if (log.grenadeBrokenAt < 0 && grenadeWindow->shattered != 0) {
                log.grenadeBrokenAt = frame;
            }
            // The block can be null before the window breaks, and heights count only while the
            // shard timer runs.
            if (window->shardBlock != nullptr && window->shardTimer > 0.0f) {
                for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
                    log.lowestShard[k] = std::min(log.lowestShard[k], window->shardBlock[k].position.y);
                }
            }

            if (log.litAt < 0 && torch->flameState != 0) {
                log.litAt = frame;
            }
            // Matching on position picks out the torch's light and leaves out lights elsewhere in
            // the scene.
            for (int32_t i = 0; i < gDynamicLightCount; ++i) {
                if (vectorNear(gDynamicLights[i].position, kFlameAt)) {
                    log.radii.push_back(gDynamicLights[i].range);
                }
            }

            log.chainOnPins = log.chainOnPins && vectorNear(chain->vertices[0].position, kPinAt) &&
                              vectorNear(chain->vertices[chain->vertexCount - 1].position, bone, 1e-4f);
            // An inner vertex of the chain, so index 7 needs a chain of more than eight vertices
            // to stay clear of the far pin.
            const SChainVertex& middle = chain->vertices[7];
            // Height of the straight line between the pins at this vertex's x. At x = 20 it is 8 +
            // (5 - 8) * (20 - 18) / (22 - 18) = 6.5, so a vertex at height 5.9 sags by 0.6.
            const float line =
                kPinAt.y + (bone.y - kPinAt.y) * (middle.position.x - kPinAt.x) / (bone.x - kPinAt.x);
            log.lowestSag = std::max(log.lowestSag, line - middle.position.y);

            log.curtainPushed = std::max(log.curtainPushed, largestDisplacement(*drape));
            if (log.curtainWokeAt < 0 && drape->active != 0) {
                log.curtainWokeAt = frame;
            }
            // Sleep counts only after a wake has been seen, because the curtain also starts out
            // inactive.
            if (log.curtainWokeAt >= 0 && log.curtainSleptAt < 0 && drape->active == 0) {
                log.curtainSleptAt = frame;
            }

            if (arm != nullptr) {
                log.armHighest = std::max(log.armHighest, arm->position.y);
                if (log.armRestAt < 0 && !arm->moving) {
                    log.armRestAt = frame;
                }
            }
        };
        gGame->gameLoop();
        return log;
    }

    // The mission text exactly as loaded, kept for the round-trip comparison.
    std::string text;
    TestWalker* bearer = nullptr;
    TestWalker* victim = nullptr;
};

TEST_F(DoorwaySceneTest, EveryPropsBlockComesBackAsWritten) {
    const std::string first = "{ CDoor \"door\"";
    ASSERT_NE(text.find(first), std::string::npos);
    const std::string saved = missionSavedText();
    ASSERT_NE(saved.find(first), std::string::npos);
    // Both texts are cut at the door's block, so the header and the heroine ahead of it are not
    // compared.
    EXPECT_EQ(saved.substr(saved.find(first)), text.substr(text.find(first)));
}

TEST_F(DoorwaySceneTest, TheDoorLocksHoldsOpenForTheLivingAndClosesOnceTheyAreDead) {
    // The log has to exist before the story runs, since it gathers the sounds played meanwhile.
    CSoundCallLog sounds;
    const SSceneLog log = run(6.0f);
    CDoor* const door = actorNamed<CDoor>("door");
    const std::vector<int32_t>& states = log.doorStates;
    const std::vector<float>& params = log.doorParams;

    // Guards the fixed frame indices below, the highest of which is 110.
    ASSERT_GT(states.size(), 170u);
    EXPECT_EQ(log.lockedMessage, "The door is locked.") << "the heroine is told on the locked side";
    EXPECT_GT(log.heroineNearestWhileLocked, 40.5f) << "and the door stops her";
    EXPECT_EQ(states[kHeroineBacksOff], kDoorClosed);
    EXPECT_EQ(params[kHeroineBacksOff], 0.0f);
    // Being past frame 20 also rules out the -1 of a door that did not open, and makes the two
    // frames before the opening valid indices.
    ASSERT_GT(log.openedAt, kHeroineBacksOff) << "the pacer opened it from behind";
    const size_t opened = static_cast<size_t>(log.openedAt);
    // Opening takes a quarter second: a thirtieth of a second adds 1 / 7.5 to param.
    EXPECT_EQ(params[opened], 1.0f);
    // The last step is cut short at 1, so the two frames before it are compared: 6 / 7.5 = 0.8 and
    // 7 / 7.5 = 0.933 differ by a full step of 0.133.
    EXPECT_NEAR(params[opened - 1] - params[opened - 2], (1.0f / 30.0f) / 0.25f, 1e-4f);
    EXPECT_EQ(door->allowedSides, 3) << "unlocked once open";
    // Without more than the 15 frames of the closing delay between opening and death, an open door
    // would prove nothing about the pacer holding it.
    ASSERT_LT(log.openedAt + 15, kPacerDies);
    for (int32_t frame = log.openedAt; frame <= kPacerDies; ++frame) {
        EXPECT_EQ(states[static_cast<size_t>(frame)], kDoorOpen) << "held open by the living pacer at " << frame;
    }
    EXPECT_GT(log.closingAt, kPacerDies) << "closes once the pacer is dead";
    // The bound is the 15 frames of the closing delay plus two to spare.
    EXPECT_LE(log.closingAt, kPacerDies + 17);
    const size_t closing = static_cast<size_t>(log.closingAt);
    EXPECT_LT(params[closing + 1], params[closing]) << "and swings shut";
    EXPECT_EQ(states[kHeroineReturns], kDoorClosed);
    EXPECT_EQ(params[kHeroineReturns], 0.0f);
    EXPECT_GT(log.reopenedAt, kHeroineReturns) << "the heroine opens it from the front once unlocked";
    EXPECT_LT(kessa()->position.z, 38.0f) << "and walks through";
    // Once by the pacer and once by the heroine, so her pushing at the locked side must not play
    // it.
    EXPECT_EQ(countPlays(sounds, "door-open.wav"), 2) << "opened twice";
}

TEST_F(DoorwaySceneTest, PanesTorchChainCurtainAndASeveredArmAllTogether) {
    CSoundCallLog sounds;
    // Long enough for the slowest parts of the story, the curtain falling asleep after the heroine
    // has passed and the arm coming to rest.
    const SSceneLog log = run(14.0f);
    CGlass* const window = actorNamed<CGlass>("window");
    CGlass* const grenadeWindow = actorNamed<CGlass>("grenadeWindow");
    CGlass* const mirror = actorNamed<CGlass>("mirror");
    CFlame* const torch = actorNamed<CFlame>("torch");
    CChain* const chain = actorNamed<CChain>("chain");
    CCurtain* const drape = actorNamed<CCurtain>("drape");
    ASSERT_TRUE(window != nullptr && grenadeWindow != nullptr && mirror != nullptr && torch != nullptr &&
                chain != nullptr && drape != nullptr);

    // The panes: broken by the hit and by the grenade, their shards on the floor, few kept.
    EXPECT_EQ(window->shattered, 1);
    EXPECT_EQ(mirror->shattered, 1);
    ASSERT_EQ(grenadeWindow->shattered, 1) << "the grenade inside it broke it in its second pass";
    EXPECT_GT(log.grenadeBrokenAt, kHitPanes);
    EXPECT_LE(log.grenadeBrokenAt, kHitPanes + 2);
    // One play for each pane. The question marks are matched literally as part of the recorded
    // name.
    EXPECT_EQ(countPlays(sounds, "shat_glass??.wav@2.0"), 3);
    for (int32_t k = 0; k < kGlassShardBlockSize; ++k) {
        // The recorded minimum being exactly 0 means that the shard got to the floor and was not
        // seen below it. Only the first window's shards are tracked this way.
        EXPECT_FLOAT_EQ(log.lowestShard[k], 0.0f) << "shard " << k << " reached the floor";
    }
    for (CGlass* const glass : {window, grenadeWindow, mirror}) {
        EXPECT_LE(glass->keptCount, 8);
        EXPECT_EQ(glass->processOff, 1) << "asleep again once the shards are down";
    }
    EXPECT_FALSE(blocks(window)) << "a broken window no longer blocks";
    EXPECT_TRUE(blocks(mirror)) << "a broken mirror stays solid";

    // The torch: lit by its condition, one torch sound, its light flickering within its range.
    EXPECT_EQ(log.litAt, kTorchOn);
    ASSERT_FALSE(log.radii.empty());
    EXPECT_FLOAT_EQ(log.radii.front(), 0.9f) << "the first light is raised to the low end";
    for (size_t i = 0; i < log.radii.size(); ++i) {
        EXPECT_GE(log.radii[i], 0.9f);
        EXPECT_LE(log.radii[i], 2.9f);
        if (i > 0) {
            // Successive radii may differ by at most 0.05, with a small allowance for rounding, so
            // the flicker drifts and does not jump.
            EXPECT_LE(std::fabs(log.radii[i] - log.radii[i - 1]), 0.05f + 1e-6f) << i;
        }
    }
    EXPECT_EQ(countPlays(sounds, "torch.wav * "), 1) << "one torch sound, left playing";
    // SetUp emptied the slots, so the only torch in the mission is expected in the first one.
    EXPECT_EQ(torch->torchSoundHandle, CFlame::torchSoundSlots[0].handle);

    // The chain: on its pins every frame, sagging between them, never under the floor.
    ASSERT_EQ(chain->getTargetCharacter(), bearer);
    EXPECT_TRUE(log.chainOnPins);
    EXPECT_GT(log.lowestSag, 0.5f);
    EXPECT_FLOAT_EQ(chain->groundHeight, 0.0f) << "the floor under the pin";
    // Vertex 0 sits on the fixed pin and is covered above. The small negative limit allows for
    // rounding where a link lies on the floor.
    for (int32_t i = 1; i < chain->vertexCount; ++i) {
        EXPECT_TRUE(std::isfinite(chain->vertices[i].position.x)) << i;
        EXPECT_GE(chain->vertices[i].position.y, -1e-3f) << i;
    }

    // The curtain: pushed aside by the heroine walking through it, then asleep again.
    EXPECT_LE(kessa()->position.z, kHeroineStopsZ) << "the heroine walked through the curtain";
    EXPECT_GT(log.curtainPushed, 0.5f) << "the sheet was pushed aside";
    EXPECT_GT(log.curtainWokeAt, kHeroineReturns);
    EXPECT_GT(log.curtainSleptAt, log.curtainWokeAt) << "asleep again";
    EXPECT_EQ(drape->active, 0);

    // The severed arm: up first, thrown along +x, thudding on the floor and resting there.
    ASSERT_GE(gBodyPartPool.usedCount, 1);
    const CBodyPart& arm = gBodyPartPool.entries[0];
    EXPECT_EQ(arm.partFlags[kRightArm], 1);
    EXPECT_EQ(arm.partFlags[kRightHand], 1) << "the hand goes with the arm";
    // The part is switched off on the victim while the pool entry carries it, so the arm is not
    // shown in both places.
    EXPECT_FALSE(victim->motion.getPartStatus(kRightArm));
    EXPECT_GT(log.armHighest, 4.0f) << "it flew up first";
    EXPECT_GT(log.armRestAt, kSeverArm) << "and came to rest";
    EXPECT_GT(arm.position.x, kVictimAt.x + 2.0f) << "thrown along +x";
    EXPECT_GT(arm.position.y, -0.01f);
    // The arm's origin need not touch the floor when it rests, so a range is accepted and not an
    // exact height.
    EXPECT_LT(arm.position.y, 2.0f);
    EXPECT_GE(countPlays(sounds, "bodypart-"), 1) << "it thuds";
}

}  // namespace
