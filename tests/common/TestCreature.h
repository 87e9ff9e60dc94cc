#pragma once
#include "core/creatures/creatureFrame.h"
#include "tools/creatures/creaturerig.h"

#include <string>
#include <vector>

// A small creature class on the creature frame, registered as "TestCreature" (version 3, model
// "testcreature.dfm"): three bones, four parts, states 0..15 (10-12 dying, 13-14 dead, 5
// airborne). Its class steps record the order they run in. No test framework here: the fuzz
// targets compile this file too.
class TestCreature : public CCreatureFrame {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    static const SCreatureClass kClass;
    // Indices into the bone and part tables.
    enum { kBoneHead, kBoneSpine, kBoneHand, kBoneCount };
    enum { kPartHead, kPartTorso, kPartArm, kPartHand, kPartCount };
    static constexpr int32_t kStateCount = 16;
    static constexpr int32_t kAirborneState = 5;
    // A motion event the class handles itself.
    static constexpr int32_t kOwnEvent = 7;

    const SActorType* getActorType() const override { return &actorType; }

    TestCreature();

    void updateTimers(float dt) override;
    void handleFootstepEvent(int32_t event) override { footsteps.push_back(event); }
    using CCreatureFrame::followScriptWalk;

    // The steps in the order they ran: "health", "timers", "think".
    std::vector<std::string> steps;
    // What think saw: aiInControl and the victim.
    std::vector<int32_t> thinkInControl;
    std::vector<CCharacter*> thinkVictims;
    std::vector<int32_t> ownEvents;
    std::vector<int32_t> footsteps;
    int32_t deaths = 0;
    // Added to the pending move by think, as an AI steers.
    CVector thinkMove = {0.0f, 0.0f, 0.0f};
    // Killed by updateHealth when set.
    bool dieNextFrame = false;

protected:
    void updateHealth(float dt) override;
    void think(float dt) override;
    bool handleMotionEvent(int32_t event) override;
    bool isAirborneState(int32_t state) const override { return state == kAirborneState; }
    void die(SDamageInfo& damage) override;
};

// The test creature's rig: its names, states 0..15, "stand" idle; with extra per-state motions.
creaturerig::SCreatureRigDesc testCreatureRig(const std::vector<creaturerig::SStateMotion>& motions = {});
