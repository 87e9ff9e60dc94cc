// Health items: their block, healing up to one hundred, who may take them and set-up.
#include "core/characters/hero.h"
#include "core/props/healthItem.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/sensorwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reports the hero's actor type while remaining a TestWalker, so a test can pass the type check
// without building a real CHero.
class HeroWalker : public TestWalker {
public:
    const SActorType* getActorType() const override { return &CHero::actorType; }
};

class HealthItemTest : public PropFixture {
protected:
    // The same version goes to the writer and the loader, so the block's layout and its declared
    // version always agree.
    CHealthItem& item(const missionwriter::SHealthItemProps& props, const int32_t version = CHealthItem::kVersion) {
        missionwriter::CBlock lines = propBaseLines(2.0f, 0.0f, 10.0f);
        missionwriter::healthItemProps(lines, version, props);
        return loadProp<CHealthItem>("CHealthItem", lines, version);
    }
};

TEST_F(HealthItemTest, BlocksOfBothVersionsLoadAndTheCurrentSavesBack) {
    missionwriter::SHealthItemProps props;
    props.useCount = 3;
    props.hpRestored = 25.0f;
    // A very long name in the old block must not disturb the use count and the healing read from
    // it.
    props.descriptiveName = std::string(400, 'd');
    CHealthItem& old = item(props, 2);
    EXPECT_EQ(old.useCount, 3);
    EXPECT_EQ(old.hpRestored, 25.0f);
    // The expected text uses the current version even for the item loaded from version 2, so
    // saving has to upgrade it.
    missionwriter::CBlock lines = propBaseLines(2.0f, 0.0f, 10.0f);
    missionwriter::healthItemProps(lines, CHealthItem::kVersion, props);
    EXPECT_EQ(savedBlock(old), missionwriter::actorBlock("CHealthItem", "Prop", lines))
        << "the description is dropped";
    EXPECT_EQ(savedBlock(item(props)), missionwriter::actorBlock("CHealthItem", "Prop", lines));
}

TEST_F(HealthItemTest, UseHealsUpToOneHundred) {
    CHealthItem& health = item(missionwriter::SHealthItemProps{"question.smf", "", 2, 50.0f});
    TestWalker& walker = prey<TestWalker>({0.0f, 0.0f, 0.0f});
    // The rows share one item with two uses of 50 points, so their order matters. 70 + 50 is
    // capped at 100 with one use left, 20 + 50 gives 70 with none left, and the third use finds
    // the item empty and heals nothing.
    const struct {
        float before;
        float after;
        int32_t left;
    } rows[] = {{70.0f, 100.0f, 1}, {20.0f, 70.0f, 0}, {20.0f, 20.0f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        walker.hitPoints = row.before;
        EXPECT_EQ(health.use(&walker), row.left);
        EXPECT_EQ(walker.hitPoints, row.after);
    }
    CHealthItem& another = item(missionwriter::SHealthItemProps{});
    // Simply capping the sum at 100 would take 50 points away from this walker.
    walker.hitPoints = 150.0f;
    EXPECT_EQ(another.use(&walker), 0);
    EXPECT_EQ(walker.hitPoints, 150.0f) << "a use never lowers hit points";
}

TEST_F(HealthItemTest, OnlyAHeroMayTakeIt) {
    CHealthItem& health = item(missionwriter::SHealthItemProps{});
    HeroWalker& hero = prey<HeroWalker>({0.0f, 0.0f, 0.0f});
    TestWalker& walker = prey<TestWalker>({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(health.getInteractionType(&hero), 2);
    EXPECT_EQ(health.getInteractionType(&walker), 0);
    // A null actor must be answered like a non-hero, without being dereferenced.
    EXPECT_EQ(health.getInteractionType(nullptr), 0);
}

TEST_F(HealthItemTest, SetupTakesTheModelBoxAndRenders) {
    CHealthItem& health = item(missionwriter::SHealthItemProps{});
    health.setup();
    EXPECT_TRUE(vectorNear(health.box.min, CVector{health.model.boundsMin[0], health.model.boundsMin[1],
                                                   health.model.boundsMin[2]}));
    // Matching bounds alone would also pass for an empty model, so the box must have some width
    // too.
    EXPECT_LT(health.box.min.x, health.box.max.x);
    EXPECT_EQ(health.render(), 1);
}

}  // namespace
