#pragma once
#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/characters/character.h"

#include <cstdio>
#include <string>
#include <vector>

// Actor classes for mission files in the tests and the mission fuzz target. No test framework
// here: the fuzz target compiles this file too.
namespace missiontest {

// Owners of the braced blocks, reduced to what the blocks call.
struct SFakeMotion {
    int32_t value = 0;
    void save(COutStream& out, const char* indent) {
        out.printf("%s%d\n", indent, value);
    }
    void load(CInStream& in) { in.scanf("%d\n", &value); }
};

struct SFakeBox {
    int32_t value = 0;
    void saveState(COutStream& out, const char* /*indent*/) {
        writePropertyIndent();
        out.printf("box %d\n", value);
    }
    bool loadState(CInStream& in) { return in.scanf(" box %d\n", &value) == 1; }
};

struct SFakeDeformable {
    static constexpr int32_t kParts = 4;
    char modelName[32] = {};
    bool model = false;
    bool shown[kParts] = {true, true, true, true};
    void setModelName(const char* name) { std::snprintf(modelName, sizeof(modelName), "%s", name); }
    bool hasModel() const { return model; }
    int32_t getPartCount() const { return kParts; }
    bool isPartShown(const int32_t i) const { return i < kParts ? shown[i] : true; }
    void showAllParts() {
        for (bool& part : shown) {
            part = true;
        }
    }
    void setPartStatus(const int32_t i, const bool on) {
        if (i < kParts) {
            shown[i] = on;
        }
    }
};

}  // namespace missiontest

// One property of each kind. Version history: "extra" came in version 2, "legacy" left in version 3.
class TestThing : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    const SActorType* getActorType() const override { return &actorType; }

    float f = 0.0f;
    int32_t i = 0;
    uint8_t b = 0;
    char text[16] = {};
    char localized[16] = {};
    CVector v = {0.0f, 0.0f, 0.0f};
    float q[4] = {};
    CBraskActor* ref = nullptr;
    CKeyFramedModelInstance keyModel;
    missiontest::SFakeDeformable deformable;
    CClothList cloth;
    CRuleList rules;
    missiontest::SFakeMotion motion;
    missiontest::SFakeBox box;
    int32_t extra = 0;

    void exchangeProperties() override;
};

// A character for the hero tests.
class TestHero : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
};

// A respawnable actor; counts its setup and enterSet calls.
class TestPooled : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    const SActorType* getActorType() const override { return &actorType; }
    bool isPooled() const override { return true; }
    void setup() override;
    void enterSet() override;
    int32_t setups = 0;
    int32_t entered = 0;
    // The order of enterSet calls across all actors.
    int32_t enterOrder = -1;
};

// Counts enterSet calls of all TestPooled actors.
extern int32_t gTestEnterCount;

// A concrete character with three carry hands, for the character's property block.
class TestWalker : public CCharacter {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kHands = 3;
    // The damage records takeDamage received.
    std::vector<SDamageInfo> damage;

    TestWalker() {
        numCarryHands = kHands;
        carryHands = new SCarryHand[kHands];
    }
    const SActorType* getActorType() const override { return &actorType; }
    void takeDamage(SDamageInfo& info) override { damage.push_back(info); }
};

// An actor's property block as text, and loading one into an actor.
std::string actorPropertyText(CBraskActor& actor);
// The running mission saved as text.
std::string missionSavedText();
void loadActorPropertyText(CBraskActor& actor, const std::string& text);

// A character creatures hunt and strike: it counts each attack serial once, loses the amount from
// its hit points, reports what it took, and keeps every blow it counted.
class TestVictim : public TestWalker {
public:
    std::vector<SDamageInfo> blows;
    void takeDamage(SDamageInfo& info) override;
    int32_t deathState() override { return createStatus != CREATE_LIVE || hitPoints <= 0.0f ? 2 : 0; }
};
