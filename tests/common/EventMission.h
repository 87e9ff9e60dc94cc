#pragma once
#include "core/actors/mission.h"
#include "core/anim/motion.h"
#include "core/anim/motionController.h"
#include "core/characters/character.h"
#include "core/creatures/beliar.h"
#include "core/creatures/creature.h"
#include "support/xform.h"

#include <cstdio>
#include <string>
#include <vector>

// The event fixture mission: the test actor classes below and game classes, written by the mission
// writer and loaded as the game loads a mission. No test framework here: the fuzz targets compile
// this file too.

// A character that records the calls the commands make.
class TestRecorder : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    std::vector<std::string> calls;
    void hurt(int32_t type, float amount) override;
    void kill(int32_t type, const CVector* point, float force) override;
    void takeDamage(SDamageInfo& damage) override;
    void setup() override;
    void setPositionAndOrientation(const CVector& p, const CVector& a) override;

protected:
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// A model of two states ("idle", "run") and two motions ("stand", "sprint").
class TestMotionList : public CMotionList {
public:
    SMotion motions[2];
    TestMotionList();
    int32_t getMotionCount() override { return 2; }
    SMotion* motion(const int32_t index) override { return &motions[index]; }
};

// A recording character with that model and two carry hands, "left" and "right".
class TestCarrier : public TestRecorder {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }

    TestMotionList motions;
    CMotionController controller;
    CBraskActor* held[2] = {};
    std::vector<std::string> handCalls;
    SXform lastOffset = {};

    TestCarrier();
    CMotionController* getMotionController() override { return &controller; }
    int32_t findHand(const char* hand) override;
    int32_t handCount() override { return 2; }
    CBraskActor* handItem(int32_t hand) override;
    void pickupObjectNow(CBraskActor* item, int32_t hand, const SXform& offset) override;
    void releaseHand(int32_t hand, const CVector* throwVelocity) override;
};

// The heroine; counts the weapon dumps.
class TestHeroine : public CMainCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    int32_t dumps = 0;
    void dumpWeapons() override { ++dumps; }
};

// Creatures that record the calls made on them.
class TestSmoker : public CSoldier {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    int32_t spits = 0;
    void spitOutCigarette() override { ++spits; }
    // Lets any daemite on.
    void acceptLatch(SLatchRequest* const request) override { request->accepted = request->requester != nullptr; }
};

class TestGiver : public CBeliar {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    int32_t gifts = 0;
    void giveParts() override { ++gifts; }
    // Without a model it stands still in the loop and is not drawn.
    void process(float) override {}
    int32_t render() override { return 0; }
};

class TestStriker : public CHeinrich {
public:
    // Without a model it stands still in the loop and is not drawn.
    TestStriker() { motion.setModelName(""); }
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    std::vector<std::string> strikes;
    void strike(CCharacter* target, const CVector& p) override;
};

// The mission's text. Sets "hall", "cellar" and "yard"; in the hall: "guard" (TestRecorder, group
// "patrol"), the heroine "kessa" (TestHeroine), "rayne" (TestCarrier), the door "gate", the levers
// "lever" and "follower", the box actor "lamp", the camera path "flyby", and the creatures
// "soldier" (TestSmoker), "beliar" (TestGiver), "queen", "daemite" and "heinrich" (TestStriker);
// in the yard "post" (TestRecorder) at (1, 2, 3) turned (0.1, 0.2, 0.3).
std::string eventMissionText();

// Loads the mission with the hall current and its actors listed in the set, "kessa" hero 0.
void loadEventMission();
// Loads a mission text the same way: its first set current and listed, "kessa" hero 0.
void loadMissionText(const std::string& text);
// Destroys the mission's actors and leaves no set current.
void freeEventMission();

// A mission actor by name as its test class; null when missing.
template <class T>
T* eventActor(const char* const name) {
    return static_cast<T*>(gMission.findActor(name));
}
