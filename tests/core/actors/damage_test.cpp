// Damage records: defaults, serials, the source's report, type names and feed records.
#include "TestActors.h"
#include "core/actors/damage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Remembers what a victim reported back.
class SourceActor : public CBraskActor {
public:
    // Returns 7, unlike the 0 of the base method, so a test can tell that this override ran and
    // that its result was passed back.
    int32_t damageDealt(CBraskActor* const victim, SDamageInfo& damage) override {
        lastVictim = victim;
        lastSerial = damage.serial;
        return 7;
    }
    CBraskActor* lastVictim = nullptr;
    uint32_t lastSerial = 0;
};

TEST(DamageTest, ARecordStartsWithItsDefaultsAndANewSerial) {
    const SDamageInfo first;
    const SDamageInfo second;
    // Compared with each other and not with fixed numbers, because the counter is shared and other
    // tests may have moved it.
    EXPECT_EQ(second.serial, first.serial + 1);
    EXPECT_EQ(first.damageType, kDamageGeneric);
    EXPECT_EQ(first.source, nullptr);
    EXPECT_EQ(first.hitPart, -1);
    EXPECT_FLOAT_EQ(first.impulse, 0.0f);
    EXPECT_FLOAT_EQ(first.force, 20.0f);
    EXPECT_FLOAT_EQ(first.dealtAmount, 0.0f);
    EXPECT_EQ(first.struck, 0);
    EXPECT_FLOAT_EQ(first.direction.length(), 0.0f);
    EXPECT_FLOAT_EQ(first.hitPoint.length(), 0.0f);
    const SDamageInfo copy = first;
    EXPECT_EQ(copy.serial, first.serial) << "a copy is the same attack";
}

TEST(DamageTest, SerialsWrapPastZeroToOne) {
    // The counter holds the last serial given out, so the next one is 0xFFFFFFFF. The step after
    // that would reach 0, which is skipped in favour of 1.
    setDamageSerialCounter(0xFFFFFFFEu);
    EXPECT_EQ(newDamageSerial(), 0xFFFFFFFFu);
    EXPECT_EQ(newDamageSerial(), 1u);
    EXPECT_EQ(newDamageSerial(), 2u);
    // The same wrap, this time through the constructor of a record.
    setDamageSerialCounter(0xFFFFFFFFu);
    const SDamageInfo wrapped;
    EXPECT_EQ(wrapped.serial, 1u);
}

TEST(DamageTest, TheSourceHearsOfItsVictim) {
    SourceActor source;
    CBraskActor victim;
    SDamageInfo damage;
    EXPECT_EQ(damage.notifySource(&victim), 0) << "no source";
    damage.source = &source;
    // A result of 0 instead of 7 shows that the source wasn't called; its lastVictim would be null
    // either way.
    EXPECT_EQ(damage.notifySource(nullptr), 0) << "no victim";
    EXPECT_EQ(source.lastVictim, nullptr);
    EXPECT_EQ(damage.notifySource(&victim), 7);
    EXPECT_EQ(source.lastVictim, &victim);
    EXPECT_EQ(source.lastSerial, damage.serial);
    CBraskActor plain;
    damage.source = &plain;
    EXPECT_EQ(damage.notifySource(&victim), 0) << "the base damageDealt";
}

TEST(DamageTest, TypeNamesFindTheirCodesInAnyCase) {
    // The codes aren't one unbroken run: 3, 12 and 13 stand beside 100 to 106. Unknown and empty
    // names, like a null one below, give -1.
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {{"generic", 100}, {"BULLET", 101}, {"fire", 102}, {"blade", 103}, {"Stake", 104},
                 {"gas", 105},      {"Electrocute", 106}, {"explode", 3}, {"Water", 12}, {"sunlight", 13},
                 {"acid", -1},      {"", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(findDamageType(c.name), c.code) << c.name;
    }
    EXPECT_EQ(findDamageType(nullptr), -1);
    // The name comes back in its own spelling, whatever case a lookup accepts.
    EXPECT_STREQ(damageTypeName(102), "Fire");
    // A code without a name gives null, so a caller has to check before using the text.
    EXPECT_EQ(damageTypeName(4), nullptr);
}

TEST(DamageTest, ClearingAFeedRecordZeroesEveryField) {
    CBraskActor requester;
    SFeedInfo feed;
    feed.requester = &requester;
    feed.kind = 3;
    feed.handled = 1;
    // Filling the data with a value other than zero makes sure that the zeros found afterwards
    // come from clear.
    std::memset(feed.feedData, 0x5A, sizeof(feed.feedData));
    feed.clear();
    EXPECT_EQ(feed.requester, nullptr);
    EXPECT_EQ(feed.kind, 0);
    EXPECT_EQ(feed.handled, 0);
    for (const uint8_t byte : feed.feedData) {
        // ASSERT stops at the first wrong byte, so a failed clear isn't reported once for each
        // byte left.
        ASSERT_EQ(byte, 0);
    }
}

}  // namespace
