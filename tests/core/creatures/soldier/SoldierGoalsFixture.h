#pragma once
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/characters/gun.h"
#include "core/game/game.h"
#include "engine/CConsole.h"
#include "tools/level/levelwriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A soldier whose calls into the motions' routines (guard, dodge, the grenade decision), its speech
// and its footsteps are seen by the test.
class HookedSoldier : public CSoldier {
public:
    using CSoldier::playSpeech;
    void playSpeech(const int32_t category) override { speech.push_back(category); }
    void guard(const int32_t mode, const int32_t hold) override { guards.push_back({mode, hold}); }
    bool dodge() override {
        ++dodges;
        return dodgeAnswer;
    }
    bool decideGrenadeThrow(float, bool) override {
        ++throwDecisions;
        return throwAnswer;
    }
    void handleFootstepEvent(const int32_t event) override { footsteps.push_back(event); }
    bool spoke(const int32_t category) const {
        for (const int32_t c : speech) {
            if (c == category) {
                return true;
            }
        }
        return false;
    }

    std::vector<int32_t> speech;
    std::vector<std::pair<int32_t, int32_t>> guards;
    std::vector<int32_t> footsteps;
    int32_t dodges = 0;
    bool dodgeAnswer = false;
    int32_t throwDecisions = 0;
    bool throwAnswer = false;
};

// A gun whose shots are counted with the orientation it had at each; it fires while it has rounds.
class CountingGun : public CGun {
public:
    bool fire() override {
        shotAngles.push_back(angles);
        if (ammoCount <= 0) {
            return false;
        }
        --ammoCount;
        return true;
    }
    void applyWeaponType() override {
        ++reloads;
        ammoCount = 10;
    }
    std::vector<CVector> shotAngles;
    int32_t reloads = 0;
};

// An enemy that answers to a class name given by the test: stands in for the classes of other
// creature modules, matched by name as those are.
class NamedEnemy : public CEnemy {
public:
    explicit NamedEnemy(const char* className) {
        std::snprintf(record.name, sizeof(record.name), "%s", className);
        record.parent = &CEnemy::actorType;
        record.hash = hashActorTypeName(className);
    }
    const SActorType* getActorType() const override { return &record; }
    SActorType record = {};
};

// A walker that answers to a class name given by the test.
class NamedWalker : public TestWalker {
public:
    explicit NamedWalker(const char* className) {
        std::snprintf(record.name, sizeof(record.name), "%s", className);
        record.parent = &CCharacter::actorType;
        record.hash = hashActorTypeName(className);
    }
    const SActorType* getActorType() const override { return &record; }
    SActorType record = {};
};

// The soldier fixture in a room of 4 x 4 path cells (8, 24, 40, 56 in x and z), the wall of the
// enemy room at z = 30 over x 20..44, grenades and debris recorded, a console to read, hunting on.
class SoldierGoalsFixture : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 1;
        levelwriter::SLevelDesc level = levelwriter::generatePathLevel(options);
        level.rooms[0].collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{44, 0, 30, 20, 0, 30, 20, 32, 30, 44, 32, 30}}, 3));
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
        savedLetterbox = gGame->letterboxMode;
        gGame->letterboxMode = 0;
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
    }
    void TearDown() override {
        actors.clear();
        gGame->letterboxMode = savedLetterbox;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        SoldierFixture::TearDown();
    }

    // A hooked soldier of the model at the point, facing the yaw, bound to its bones.
    HookedSoldier& hooked(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f},
                          const float yaw = 0.0f) {
        HookedSoldier& s = soldier<HookedSoldier>(model, at, yaw);
        findBones(s);
        s.soldierType = CSoldier::soldierTypeOfModel(model);
        s.stance = 2;
        s.turnRate = 0.1f;
        return s;
    }
    // A gun of the type lying at the point.
    template <class T = CountingGun>
    T& lyingGun(const int32_t gunType, const CVector& at, const int32_t carryKind = 0) {
        auto gun = std::make_unique<T>();
        gun->gunType = gunType;
        gun->carryKind = carryKind;
        gun->ammoCount = 10;
        gun->effectiveRange = 40.0f;
        gun->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        return place(std::move(gun));
    }
    // A gun of the type in the soldier's right hand.
    template <class T = CountingGun>
    T& arm(CSoldier& s, const int32_t gunType) {
        T& g = lyingGun<T>(gunType, s.position);
        s.rightHand = 1;
        s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
        s.pickupObjectNow(1, &g, 0.0f, nullptr);
        return g;
    }
    // The victim is seen at its distance.
    static void sees(CSoldier& s, CCharacter& victim) {
        s.victimInfo.victim = &victim;
        s.victimInfo.sightState = 1;
        s.victimInfo.lastKnownPosition = victim.position;
        s.victimInfo.distance = (victim.position - s.position).length();
    }
    // The character becomes the heroine the soldiers look for.
    static void makeHeroine(CBraskActor& who) {
        gHeroes[0] = &who;
        gNumHeroes = 1;
    }
    std::string consoleText() const {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    using S = CSoldier;
    DebrisRecorder fire;
    int32_t savedLetterbox = 0;
};
