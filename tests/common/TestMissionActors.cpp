// Actor classes and texts for mission files in the tests and the mission fuzz target.
#include "TestMissionActors.h"

#include "core/actors/mission.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"

// Registers the test actor classes by name during static initialisation, and turns actors and the
// running mission into text in memory and actor text back into actors. The type records and
// version variables stand ahead of the registrars that refer to them. TestVictim has no
// registration of its own and reports the type of TestWalker, its base.
SActorType TestThing::actorType;
int32_t TestThing::loadedVersion = TestThing::kVersion;
SActorType TestHero::actorType;
int32_t TestHero::loadedVersion = 1;
SActorType TestPooled::actorType;
int32_t TestPooled::loadedVersion = 1;
int32_t gTestEnterCount = 0;
SActorType TestWalker::actorType;
int32_t TestWalker::loadedVersion = 1;

namespace {

const SActorTypeRegistrar registerThing(TestThing::actorType, "TestThing", newActorOfClass<TestThing>,
                                        &TestThing::loadedVersion, TestThing::kVersion, &CBraskActor::actorType,
                                        sizeof(TestThing));
const SActorTypeRegistrar registerHero(TestHero::actorType, "TestHero", newActorOfClass<TestHero>,
                                       &TestHero::loadedVersion, 1, &CBraskActor::actorType, sizeof(TestHero));
const SActorTypeRegistrar registerPooled(TestPooled::actorType, "TestPooled", newActorOfClass<TestPooled>,
                                         &TestPooled::loadedVersion, 1, &CBraskActor::actorType, sizeof(TestPooled));

// The parent type here is the character's, matching the C++ base class, unlike the three above.
const SActorTypeRegistrar registerWalker(TestWalker::actorType, "TestWalker", newActorOfClass<TestWalker>,
                                         &TestWalker::loadedVersion, 1, &CCharacter::actorType, sizeof(TestWalker));

}  // namespace

void TestThing::exchangeProperties() {
    // The base class's properties come first, so they precede this class's own in the block.
    CBraskActor::exchangeProperties();
    propertyFloat(&f, "f");
    propertyInt(&i, "i");
    propertyBool(&b, "b");
    propertyString(text, sizeof(text), "text");
    propertyLocalizedString(localized, sizeof(localized), "localized");
    propertyVector(&v, nullptr);
    propertyQuaternion(q, "q");
    propertyActorRef(&ref, "ref");
    propertyKeyFramedModel(&keyModel, "keyModel");
    propertyDeformableModel(&deformable, "deformable");
    propertyPartStatus(&deformable, "parts");
    propertyClothList(&cloth, "cloth");
    propertyRuleList(&rules, "rules");
    propertyMotionState(&motion, "motion");
    propertySimBoxState(&box, "box");
    // Version 1 has "legacy" alone, version 2 has both, version 3 has "extra" alone. When "extra"
    // is skipped the field keeps its earlier value.
    if (loadedVersion >= 2) {
        propertyInt(&extra, "extra");
    }
    if (loadedVersion < 3) {
        // The class has no field for this value, so it goes into a local and is dropped.
        int32_t legacy = 0;
        propertyInt(&legacy, "legacy");
    }
}

void TestPooled::setup() {
    CBraskActor::setup();
    ++setups;
}

void TestPooled::enterSet() {
    ++entered;
    // Post-increment: the first actor to enter gets 0 and the next 1, while -1 marks one that has
    // not entered.
    enterOrder = gTestEnterCount++;
}

std::string actorPropertyText(CBraskActor& actor) {
    COutStreamMemory out;
    CBraskActor::save(&actor, out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

std::string missionSavedText() {
    COutStreamMemory out;
    gMission.saveToStream(out);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

void loadActorPropertyText(CBraskActor& actor, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&actor, in);
}

void TestVictim::takeDamage(SDamageInfo& info) {
    // Just the latest serial is remembered. Serials 5, 5, 6 count two blows, and the repeated 5
    // reports 0 dealt; a 5 arriving after the 6 would count again.
    if (info.serial == lastDamageSerialSeen) {
        info.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = info.serial;
    hitPoints -= info.amount;
    info.dealtAmount = info.amount;
    // Stored after dealtAmount is set, so the kept copy includes it.
    blows.push_back(info);
}
