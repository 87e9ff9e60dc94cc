#pragma once
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/anim/motionController.h"
#include "core/characters/gun.h"
#include "core/characters/harpoonRequest.h"
#include "core/effects/bodyPart.h"
#include "platform/ui.h"
#include "support/fatal.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// A soldier whose guard reaction is only recorded.
class GuardedSoldier : public CSoldier {
public:
    void guard(const int32_t mode, const int32_t hold) override { guards.push_back({mode, hold}); }
    struct SGuard {
        int32_t mode;
        int32_t hold;
    };
    std::vector<SGuard> guards;
};

// The soldier fixture with a whole plain soldier ready to be fed on (every body slot filled and
// shown, a helmet for a hat, on the ground, standing ready, 100 of 100 hit points, full morale),
// a feeder standing in front of him, blood, debris and body parts recorded, and the debug output kept.
class SoldierFeedFixture : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        // The soldier's hurt line besides the fixture's samples.
        ASSERT_TRUE(writePlayableSamples(folder, {"soldier-hurtresponse-a-01", "soldier-panicresponse-a-01",
                                                  "soldier-gas-mask1", "soldier-gas-mask2", "soldier-gas-mask3",
                                                  "soldier-hurt-a-01", "soldier-ohurt-a-01"}));
        loadSampleTable("samplelist.txt");
        addColourTexture("white", 0xFFFFFFFF);
        resetBodyParts();
        savedStep = gGame->frameStep;
        gGame->frameStep = 1.0f / 30.0f;
        debugText().clear();
        plat::ui::setDebugSink([](const char* const text) { debugText() += text; });
    }
    void TearDown() override {
        actors.clear();
        plat::ui::setDebugSink(nullptr);
        debugText().clear();
        gGame->frameStep = savedStep;
        resetBodyParts();
        SoldierFixture::TearDown();
    }
    static std::string& debugText() {
        static std::string text;
        return text;
    }

    template <class T = GuardedSoldier>
    T& fedSoldier(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f},
                  const float yaw = 0.0f) {
        T& s = soldier<T>(model, at, yaw);
        findBones(s);
        const struct {
            int32_t slot;
            const char* part;
        } slots[] = {{S::kPartLArm, "larm"},       {S::kPartRArm, "rarm"},     {S::kPartLForeArm, "lforearm"},
                     {S::kPartRForeArm, "rforearm"}, {S::kPartLThigh, "lthigh"}, {S::kPartRThigh, "rthigh"},
                     {S::kPartLShin, "lshin"},     {S::kPartRShin, "rshin"},   {S::kPartLHand, "lhand"},
                     {S::kPartRHand, "rhand"},     {S::kPartHead2, "head2"},   {S::kPartHead3, "head3"},
                     {S::kPartTorso2, "torso2"},   {S::kPartTorso3, "torso3"}, {S::kPartTorso1, "torso1"},
                     {S::kPartWaist, "waist"},     {S::kPartHead1, "head1"},   {S::kPartHat, "helmet"},
                     {S::kPartHeadBone, "headbone"}, {S::kPartTorsoBone, "torsobone"}};
        for (const auto& slot : slots) {
            fillSlot(s, slot.slot, slot.part);
            s.motion.setPartStatus(s.soldierParts[slot.slot], 1);
        }
        s.motion.setPartStatus(s.soldierParts[S::kPartHeadBone], 0);
        s.motion.setPartStatus(s.soldierParts[S::kPartTorsoBone], 0);
        s.headPart = s.soldierParts[S::kPartHead1];
        s.soldierType = 1;
        s.hitPoints = 100.0f;
        s.maxHitPoints = 100.0f;
        s.stance = 2;
        s.courage = 0.5f;
        s.loyalty = 0.5f;
        s.morale = 1.0f;
        s.onGround = 1;
        s.velocity = CVector{0.0f, 0.0f, 0.0f};
        pose(s, 1);
        return s;
    }
    // The motion of the state plays (each state's motion is the motion of its index).
    static void pose(CSoldier& s, const int32_t state, const float frame = 0.0f) {
        s.motion.setMotion(state, frame);
        s.motion.updatePose();
    }
    static void show(CSoldier& s, const int32_t slot, const bool shown) {
        ASSERT_GE(s.soldierParts[slot], 0) << "slot " << slot << " has a part";
        s.motion.setPartStatus(s.soldierParts[slot], shown ? 1 : 0);
    }
    // A gun of the type in the soldier's right hand.
    CGun& arm(CSoldier& s, const int32_t gunType = 2) {
        auto gun = std::make_unique<CGun>();
        gun->gunType = gunType;
        CGun& g = place(std::move(gun));
        s.rightHand = 1;
        s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
        s.pickupObjectNow(1, &g, 0.0f, nullptr);
        return g;
    }
    // The feeder, 3 in front of the soldier (or behind).
    TestWalker& feeder(const CSoldier& s, const bool behind = false) {
        CVector local = {0.0f, 0.0f, behind ? -3.0f : 3.0f};
        CVector at;
        s.localToWorld(at, local);
        return prey(at);
    }

    struct SReply {
        SFeedFields fields;
        uint8_t handled = 0;
    };
    // One feeding request of the state with the asked fields; the accept byte starts as given.
    static SReply feed(CSoldier& s, CBraskActor* const who, const int32_t state, SFeedFields asked = SFeedFields{},
                       const uint8_t handled = 0) {
        SFeedInfo request;
        request.requester = who;
        request.kind = state;
        asked.accepted = handled;
        writeFeedFields(request, asked);
        s.feedOnMe(request);
        SReply reply;
        reply.fields = readFeedFields(request);
        reply.handled = request.handled;
        return reply;
    }
    static SFeedFields asked(const uint8_t fromBehind, const float amount = 0.0f) {
        SFeedFields f;
        f.fromBehind = fromBehind;
        f.drain = amount;
        return f;
    }

    struct SHarpoonReply {
        SHarpoonExchange exchange;
        uint8_t handled = 0;
    };
    static SHarpoonReply harpoon(CSoldier& s, CBraskActor* const who, const int32_t command,
                                 SHarpoonExchange io = SHarpoonExchange{}, const uint8_t handled = 0) {
        SFeedInfo request;
        request.requester = who;
        request.kind = command;
        request.handled = handled;
        writeHarpoonExchange(request, io);
        s.harpoonMe(request);
        return {readHarpoonExchange(request), request.handled};
    }

    static bool finite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    using S = CSoldier;
    float savedStep = 0.0f;
    GoreRecorder gore;
    DebrisRecorder debris;
};
