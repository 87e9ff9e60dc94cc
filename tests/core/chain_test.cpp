// The chain's links: their count from the length, their set-up on the line to the target, and
// their simulation between the two pinned ends.
#include "core/chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

float distance(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// An actor without bones: the chain holds on to its position.
class Anchor : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &CBraskActor::actorType; }
};

// A chain from the actor's position to an anchor.
struct SChainRig {
    // The chain keeps a pointer to the anchor. Declared first, the anchor is destroyed last; a
    // copied rig would still point at the old one.
    Anchor anchor;
    CChain chain;
    SChainRig(const CVector& from, const CVector& to, const float length, const float link) {
        anchor.position = to;
        chain.target = &anchor;
        chain.position = from;
        chain.chainLength = length;
        chain.linkLength = link;
        // The count has to be known before setup, which lays out that many links.
        chain.updateLinkCount();
        chain.setup();
    }
};

}  // namespace

TEST(Chain, LinkCountFollowsTheLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        float length;
        float link;
        int32_t count;
    };
    // The count is the rounded length / link plus one, held between 2 and 25: 1.2 / 0.5 = 2.4
    // gives 3, and 1.3 / 0.5 = 2.6 gives 4. A length that is not a number or a link of 0 gives 2,
    // and a quotient that overflows to infinity gives 25.
    const SCase cases[] = {
        {5.0f, 0.5f, 11}, {0.5f, 0.5f, 2},  {0.2f, 0.5f, 2},       {100.0f, 0.5f, 25},
        {44.5f, 44.5f / 24.0f, 25},         {1.2f, 0.5f, 3},        {1.3f, 0.5f, 4},
        {nan, 0.5f, 2},   {5.0f, 0.0f, 2},  {1e30f, 1e-30f, 25},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " / " + std::to_string(c.link));
        CChain chain;
        chain.chainLength = c.length;
        chain.linkLength = c.link;
        chain.updateLinkCount();
        EXPECT_EQ(chain.vertexCount, c.count);
    }
}

TEST(Chain, LengtheningStartsNewLinksWhereTheChainEnded) {
    SChainRig rig({0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 2.0f, 1.0f);
    ASSERT_EQ(rig.chain.vertexCount, 3);
    // The last of the three links sits at x = 4. Its velocity is set so that the test also sees
    // the motion, not just the place, carried over to links 3 to 5.
    rig.chain.vertices[2].velocity = {0.0f, -1.0f, 0.0f};
    rig.chain.chainLength = 5.0f;
    rig.chain.updateLinkCount();
    ASSERT_EQ(rig.chain.vertexCount, 6);
    for (int32_t i = 3; i < 6; ++i) {
        EXPECT_FLOAT_EQ(rig.chain.vertices[i].position.x, 4.0f) << i;
        EXPECT_FLOAT_EQ(rig.chain.vertices[i].velocity.y, -1.0f) << i;
    }
}

TEST(Chain, SetupLaysTheLinksOnTheLineToTheTarget) {
    // Setup spreads the links evenly over the gap and ignores their rest length: 11 links over 10
    // units stand 1 apart, although a link is 0.5 long.
    SChainRig rig({0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, 10.0f}, 5.0f, 0.5f);
    ASSERT_EQ(rig.chain.vertexCount, 11);
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(rig.chain.vertices[i].position.z, static_cast<float>(i), 1e-5f);
        EXPECT_FLOAT_EQ(rig.chain.vertices[i].velocity.y, 0.0f);
    }
    // Without a target every link sits at the actor.
    CChain loose;
    loose.position = {1.0f, 2.0f, 3.0f};
    loose.setup();
    EXPECT_FLOAT_EQ(loose.vertices[loose.vertexCount - 1].position.z, 3.0f);
}

TEST(Chain, StepsKeepTheEndsPinnedAndTheLinksWithinReach) {
    struct SCase {
        const char* name;
        float gap;
        float step;
        // The lowest link's height: below, or at least.
        float below;
        float atLeast;
    };
    // The lowest height starts at 10, so a bound of 11 always holds and the lower limit decides. A
    // step of zero or one that is not a number must leave the chain where setup put it.
    const SCase cases[] = {
        {"slack chain sags", 5.0f, 1.0f / 30.0f, 9.0f, -100.0f},
        {"stretched chain stays near the line", 20.0f, 1.0f / 30.0f, 11.0f, 9.5f},
        {"no time: nothing falls", 5.0f, 0.0f, 11.0f, 10.0f - 1e-4f},
        {"a huge step stays finite", 5.0f, 1e9f, 9.0f, -100.0f},
        {"a step that is not a number", 5.0f, std::numeric_limits<float>::quiet_NaN(), 11.0f, 10.0f - 1e-4f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SChainRig rig({0.0f, 10.0f, 0.0f}, {0.0f, 10.0f, c.gap}, 10.0f, 1.0f);
        for (int32_t frame = 0; frame < 10; ++frame) {
            rig.chain.process(c.step);
        }
        const CChain& chain = rig.chain;
        EXPECT_FLOAT_EQ(chain.vertices[0].position.z, 0.0f);
        EXPECT_FLOAT_EQ(chain.vertices[chain.vertexCount - 1].position.z, c.gap);
        float lowest = 10.0f;
        for (int32_t i = 0; i < chain.vertexCount; ++i) {
            const CVector& p = chain.vertices[i].position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            lowest = std::fmin(lowest, p.y);
            // Spacing is checked for the slack chain at a normal step only. Stretched over 20
            // units, ten links of length 1 must stand about 2 apart.
            if (i > 0 && c.gap < 10.0f && c.step == 1.0f / 30.0f) {
                // Links pull back to their rest length (a little over after the last pin).
                EXPECT_LT(distance(p, chain.vertices[i - 1].position), 1.5f) << i;
            }
        }
        EXPECT_LT(lowest, c.below);
        EXPECT_GE(lowest, c.atLeast);
    }
}
