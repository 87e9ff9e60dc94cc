// The chain: its block at every version, the quick square root it measures with, the link count
// from its length, and the links hanging between the actor and a test character's bone on the
// generated floor, drawn as crossed strips.
#include "core/props/chain.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/chainwriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Tests count time in frames of this length, so 90 frames are 3 seconds of simulated movement.
constexpr float kFrame = 1.0f / 30.0f;
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Takes the library root rather than fastSqrt, so a measured link does not share the error of the
// root the chain itself uses.
float distance(const CVector& a, const CVector& b) {
    const CVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool isFinite(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The root is taken on the float's bits: shift right by one, then add 0x1FC00000. For 4.0,
// 0x40800000 becomes 0x20400000 and then 0x40000000, which is 2.0. For 2.0, 0x40000000 ends as
// 0x3FC00000, which is 1.5 and not 1.414.
TEST(FastSqrt, ShiftsTheBitsAndAddsHalfOfOne) {
    const struct {
        float x;
        float root;
    } rows[] = {
        {1.0f, 1.0f}, {4.0f, 2.0f}, {16.0f, 4.0f}, {0.25f, 0.5f}, {1048576.0f, 1024.0f},
        // Between the powers of four the root is linear in the bits.
        {2.0f, 1.5f}, {8.0f, 3.0f}, {0.5f, 0.75f},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(fastSqrt(row.x), row.root) << row.x;
        // Comparing the bits as well pins the formula itself, so a more exact root would fail
        // here.
        EXPECT_EQ(std::bit_cast<uint32_t>(fastSqrt(row.x)), (std::bit_cast<uint32_t>(row.x) >> 1) + 0x1FC00000u);
    }
    // Each step grows x by 0.3 percent, which visits the range between two powers of four densely.
    // The worst case lies near 2, where 1.5 against 1.4142 is about 6.07 percent too high, just
    // inside the 6.1 percent allowed.
    for (float x = 1e-6f; x < 1e6f; x *= 1.003f) {
        const float root = std::sqrt(x);
        ASSERT_NEAR(fastSqrt(x), root, 0.061f * root) << x;
    }
}

// The count is the length over the link length, rounded to the nearest whole link, plus one for
// the closing vertex, and held to 2 to 25. So 1.2 / 0.5 = 2.4 gives 2 links and 3 vertices, while
// 1.3 / 0.5 = 2.6 gives 3 links and 4 vertices.
TEST(Chain, LinkCountFollowsTheLength) {
    struct SCase {
        float length;
        float link;
        int32_t count;
    };
    // The last row pairs two cases that both divide to infinity in a float but must differ: a link
    // length of zero gives the minimum of 2, while 1e30 / 1e-30 gives the maximum of 25. The 44.5
    // row lands on exactly 24 links, the most that fit.
    const SCase cases[] = {
        {5.0f, 0.5f, 11}, {0.5f, 0.5f, 2},  {0.2f, 0.5f, 2},       {100.0f, 0.5f, 25},
        {44.5f, 44.5f / 24.0f, 25},         {1.2f, 0.5f, 3},        {1.3f, 0.5f, 4},
        {kNan, 0.5f, 2},  {5.0f, 0.0f, 2},  {1e30f, 1e-30f, 25},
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
    CChain chain;
    chain.chainLength = 2.0f;
    chain.linkLength = 1.0f;
    chain.updateLinkCount();
    ASSERT_EQ(chain.vertexCount, 3);
    // Vertex 2 is the last of the three, so it gets a place, speed and last position that no other
    // vertex has. The added vertices can only have taken these values from it.
    chain.vertices[2].position = {4.0f, 0.0f, 0.0f};
    chain.vertices[2].velocity = {0.0f, -1.0f, 0.0f};
    chain.vertices[2].lastPosition = {4.0f, 1.0f, 0.0f};
    // 5 / 1 gives 5 links and so 6 vertices, which makes 3, 4 and 5 the new ones.
    chain.chainLength = 5.0f;
    chain.updateLinkCount();
    ASSERT_EQ(chain.vertexCount, 6);
    for (int32_t i = 3; i < 6; ++i) {
        EXPECT_FLOAT_EQ(chain.vertices[i].position.x, 4.0f) << i;
        EXPECT_FLOAT_EQ(chain.vertices[i].velocity.y, -1.0f) << i;
        EXPECT_FLOAT_EQ(chain.vertices[i].lastPosition.y, 1.0f) << i;
    }
    chain.chainLength = 0.0f;
    chain.updateLinkCount();
    EXPECT_EQ(chain.vertexCount, 2) << "shortening drops the vertices past the count";
}

// Calls satisfyLink directly, without process, so one link can be checked with exact numbers. The
// test sets inverseStep, which otherwise belongs to a running step, by hand.
TEST(Chain, LinksOnlyPullAndMoveBothEndsByTheWholeExcess) {
    CChain chain;
    chain.groundCollideFlag = 0;
    chain.linkLength = 0.5f;
    // An inverse step of 10 stands for a step of 0.1 seconds. A vertex moved by 0.5 must then
    // change its speed by 0.5 * 10 = 5.
    chain.inverseStep = 10.0f;
    // A slack link is left alone.
    chain.vertices[0].position = {0.0f, 0.0f, 0.0f};
    chain.vertices[1].position = {0.25f, 0.0f, 0.0f};
    chain.satisfyLink(1, 0);
    EXPECT_FLOAT_EQ(chain.vertices[1].position.x, 0.25f);
    EXPECT_FLOAT_EQ(chain.vertices[1].velocity.x, 0.0f);
    // A link of 1 (measured exactly) is 0.5 too long: each end comes 0.5 toward the other.
    chain.vertices[1].position = {1.0f, 0.0f, 0.0f};
    // Both ends take the full 0.5 and meet at x = 0.5, so a link that was too long ends up slack.
    // The distance of 1 is a power of four, where the quick root is exact, so no tolerance for its
    // error is needed.
    chain.satisfyLink(1, 0);
    EXPECT_FLOAT_EQ(chain.vertices[1].position.x, 0.5f);
    EXPECT_FLOAT_EQ(chain.vertices[0].position.x, 0.5f);
    EXPECT_FLOAT_EQ(chain.vertices[1].velocity.x, -5.0f);
    EXPECT_FLOAT_EQ(chain.vertices[0].velocity.x, 5.0f);
    // The first vertex is stopped at the ground height; the second is not.
    chain.groundCollideFlag = 1;
    chain.groundHeight = 2.0f;
    // The two vertices are only 0.25 apart, shorter than the link of 0.5, so no pull takes place
    // and any change comes from the ground alone. Both lie below the ground height of 2, which
    // shows that only the vertex passed first is lifted and loses its fall speed.
    chain.vertices[1] = SChainVertex{{0.5f, 1.5f, 0.0f}, {0.0f, -3.0f, 0.0f}, {}};
    chain.vertices[0] = SChainVertex{{0.5f, 1.75f, 0.0f}, {0.0f, -3.0f, 0.0f}, {}};
    chain.satisfyLink(1, 0);
    EXPECT_FLOAT_EQ(chain.vertices[1].position.y, 2.0f);
    EXPECT_FLOAT_EQ(chain.vertices[1].velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(chain.vertices[0].position.y, 1.75f);
    EXPECT_FLOAT_EQ(chain.vertices[0].velocity.y, -3.0f);
}

// The rig character "Bearer" standing at (14, 0, 20): its bone 2 ("Lower") is 5 above its feet.
class ChainTest : public PropFixture {
protected:
    // The bearer and the finder must be in place before a test loads a chain, because the block
    // names its target by text and the finder turns that name into an actor.
    void SetUp() override {
        PropFixture::SetUp();
        addColourTexture("CHAINLINK.TIF", 0x80FFFFFF);
        bearer = &prey<TestWalker>(kBearerAt);
        std::snprintf(bearer->name, sizeof(bearer->name), "Bearer");
        bearer->motion.setModelName("rig");
        bearer->motion.preCache();
        // The finder is a static function with no fixture to look in, so the bearer reaches it
        // through this static pointer.
        gFinderTarget = bearer;
        setPropertyActorFinder(findByName);
    }
    // The finder, its target and the render flag outlive a single test. They are put back here so
    // the next test starts with the mission's own lookup and with no pointer to this test's
    // bearer.
    void TearDown() override {
        setPropertyActorFinder([](const char* const name) { return gMission.findActor(name); });
        gFinderTarget = nullptr;
        gSet->renderingToTexture = 0;
        PropFixture::TearDown();
    }
    // Any name other than the bearer's exact name finds nothing, and so does a lookup while no
    // target is set. A block that names "(none)" therefore loads without a target.
    static CBraskActor* findByName(const char* const name) {
        return gFinderTarget != nullptr && std::string(name) == gFinderTarget->name ? gFinderTarget : nullptr;
    }
    // Writes the block as the given version would have it, loads it and runs setup. The links are
    // already laid out on return, so a test that then changes the target has to call setup again
    // to lay them out anew.
    CChain& chain(const missionwriter::SChainProps& props, const CVector& at = {10.0f, 8.0f, 20.0f},
                  const int32_t version = CChain::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::chainProps(block, version, props);
        CChain& c = loadProp<CChain>("CChain", block, version);
        c.setup();
        return c;
    }
    // The count follows the default link length of 0.5, with the added 0.5 rounding to the nearest
    // link: a length of 6 gives 12.5, cut to 12 links, and 13 vertices. It is not limited here, so
    // a length of 16 would write 33.
    static missionwriter::SChainProps held(const float length) {
        missionwriter::SChainProps props;
        props.target = "Bearer";
        props.targetBone = 2;
        props.chainLength = length;
        props.vertexCount = static_cast<int32_t>(length / 0.5f + 0.5f) + 1;
        return props;
    }
    static void run(CChain& c, const int32_t frames, const float step = kFrame) {
        for (int32_t i = 0; i < frames; ++i) {
            c.process(step);
        }
    }
    // Holds only while the bearer stands upright, since the 5 units are added straight up without
    // regard to its angles.
    CVector bonePoint() const { return bearer->position + CVector{0.0f, 5.0f, 0.0f}; }

    static inline CBraskActor* gFinderTarget = nullptr;
    // From the default pin at (10, 8, 20), the bone at (14, 5, 20) is 4 across and 3 down, a gap
    // of exactly 5.
    const CVector kBearerAt = {14.0f, 0.0f, 20.0f};
    TestWalker* bearer = nullptr;
};

TEST_F(ChainTest, ClassDrawsInTheSecondPassWithItsDefaults) {
    EXPECT_STREQ(CChain::actorType.name, "CChain");
    EXPECT_EQ(CChain::actorType.currentVersion, 4);
    EXPECT_EQ(CChain::actorType.parent, &CBraskActor::actorType);
    const CChain fresh;
    EXPECT_EQ(fresh.renderMain, 0);
    EXPECT_EQ(fresh.renderSecond, 1);
    // The default count agrees with the default lengths: 5 / 0.5 is 10 links, and so 11 vertices.
    EXPECT_EQ(fresh.vertexCount, 11);
    EXPECT_FLOAT_EQ(fresh.chainLength, 5.0f);
    EXPECT_FLOAT_EQ(fresh.linkLength, 0.5f);
    EXPECT_EQ(fresh.target.get(), nullptr);
    EXPECT_EQ(fresh.texture.tag, 13);
    EXPECT_STREQ(fresh.texture.name, "CHAINLINK.TIF");
    EXPECT_STREQ(fresh.pullWavName, "chain-pull.wav");
    EXPECT_STREQ(fresh.moveWavName, "chain-move.wav");
    EXPECT_EQ(fresh.groundCollideFlag, 1);
    EXPECT_FLOAT_EQ(fresh.weight, 1.0f);
    EXPECT_FLOAT_EQ(fresh.friction, 0.5f);
    EXPECT_FLOAT_EQ(fresh.gravity, 32.0f);
    EXPECT_FLOAT_EQ(fresh.dampen, 0.9f);
}

// Each version adds lines to the one before: the texture from version 2, the two sounds from 3 and
// the ground flag from 4. What an older block lacks must keep the default of a new chain, and
// saving must write all of it.
TEST_F(ChainTest, BlocksOfEveryVersionLoadAndSaveAsTheCurrentOne) {
    // The values differ from the defaults, so a line that is skipped or read out of order shows up
    // as a wrong value.
    missionwriter::SChainProps props = held(6.0f);
    props.weight = 2.0f;
    props.dampen = 0.8f;
    props.friction = 0.25f;
    props.gravity = 16.0f;
    props.textureName = "LINKS.TIF";
    props.pullWavName = "pull.wav";
    props.moveWavName = "move.wav";
    props.groundCollideFlag = 0;
    addColourTexture("LINKS.TIF", 0x80FFFFFF);
    for (int32_t version = 1; version <= CChain::kVersion; ++version) {
        SCOPED_TRACE(version);
        CChain& c = chain(props, CVector{1.0f, 2.0f, 3.0f}, version);
        EXPECT_EQ(c.vertexCount, 13);
        EXPECT_FLOAT_EQ(c.chainLength, 6.0f);
        EXPECT_EQ(c.target.get(), bearer);
        EXPECT_EQ(c.targetBone, 2);
        EXPECT_FLOAT_EQ(c.weight, 2.0f);
        EXPECT_FLOAT_EQ(c.dampen, 0.8f);
        EXPECT_FLOAT_EQ(c.friction, 0.25f);
        EXPECT_FLOAT_EQ(c.gravity, 16.0f);
        EXPECT_STREQ(c.texture.name, version >= 2 ? "LINKS.TIF" : "CHAINLINK.TIF");
        EXPECT_STREQ(c.pullWavName, version >= 3 ? "pull.wav" : "chain-pull.wav");
        EXPECT_STREQ(c.moveWavName, version >= 3 ? "move.wav" : "chain-move.wav");
        EXPECT_EQ(c.groundCollideFlag, version >= 4 ? 0 : 1);

        // The expected text is written at the current version from what the chain now holds. For a
        // version 1 block that means the loaded lengths and forces together with the default
        // texture, sounds and flag.
        missionwriter::SChainProps now = props;
        now.textureName = c.texture.name;
        now.pullWavName = c.pullWavName;
        now.moveWavName = c.moveWavName;
        now.groundCollideFlag = c.groundCollideFlag;
        missionwriter::CBlock expected = propBaseLines(1.0f, 2.0f, 3.0f);
        missionwriter::chainProps(expected, CChain::kVersion, now);
        EXPECT_EQ(savedBlock(c), missionwriter::actorBlock("CChain", "Prop", expected));
    }
}

TEST_F(ChainTest, SetupLaysTheLinksOnTheLineToTheBone) {
    CChain& c = chain(held(5.0f));
    ASSERT_EQ(c.vertexCount, 11);
    CVector end;
    c.getTargetPoint(end);
    EXPECT_TRUE(vectorNear(end, bonePoint()));
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        // Eleven vertices make ten links, so vertex i lies i tenths of the way from pin to bone.
        // Vertex 5, for example, belongs at (12, 6.5, 20).
        const float f = static_cast<float>(i) / 10.0f;
        EXPECT_TRUE(vectorNear(c.vertices[i].position, c.position + (end - c.position) * f)) << i;
        EXPECT_TRUE(vectorNear(c.vertices[i].velocity, CVector{0.0f, 0.0f, 0.0f}));
        EXPECT_TRUE(vectorNear(c.vertices[i].lastPosition, c.vertices[i].position));
    }
    // Setup does not measure the floor. This value stands until the chain is processed, and the
    // next test sees it become 0.
    EXPECT_FLOAT_EQ(c.groundHeight, -9999.9f);

    // The bone is taken through the character's turn.
    bearer->angles = CVector{1.5707964f, 0.0f, 0.0f};
    bearer->applyOrientation();
    c.getTargetPoint(end);
    EXPECT_TRUE(vectorNear(end, kBearerAt + CVector{0.0f, 0.0f, 5.0f}, 1e-4f) ||
                vectorNear(end, kBearerAt + CVector{0.0f, 0.0f, -5.0f}, 1e-4f))
        << end.x << " " << end.y << " " << end.z;
}

TEST_F(ChainTest, ChainHangsBetweenItsPinsAndSags) {
    // 6 units of chain across the 5 between the pin at (10, 8, 20) and the bone at (14, 5, 20).
    CChain& c = chain(held(6.0f));
    ASSERT_EQ(c.vertexCount, 13);
    // Three seconds give the chain time to swing and settle before its shape is measured.
    run(c, 90);
    EXPECT_FLOAT_EQ(c.groundHeight, 0.0f) << "measured once on the floor below";
    EXPECT_TRUE(vectorNear(c.vertices[0].position, c.position));
    EXPECT_TRUE(vectorNear(c.vertices[12].position, bonePoint()));
    float sag = 0.0f;
    float along = 0.0f;
    for (int32_t i = 1; i < c.vertexCount; ++i) {
        const SChainVertex& v = c.vertices[i];
        // This has to stop the test, because std::fmax ignores a NaN argument and would leave a
        // broken vertex out of the sag.
        ASSERT_TRUE(isFinite(v.position)) << i;
        EXPECT_TRUE(vectorNear(v.lastPosition, v.position));
        // Links come back within the quick root's error of their rest length, never far past it.
        // Links are pulled back near their rest length (each pull overshoots, so some lie slack).
        const float link = distance(v.position, c.vertices[i - 1].position);
        // A single link may be up to 0.65 long, which is looser than the bound on the sum below:
        // one pull can leave a link long while its neighbour goes slack.
        EXPECT_LE(link, 0.5f * 1.3f) << i;
        along += link;
        // Height of the straight line from pin to bone at this vertex's x: it falls 3 over a run
        // of 4, so at x = 12 it is 6.5. The sag is the largest drop below it.
        const float line = 8.0f - 3.0f * (v.position.x - 10.0f) / 4.0f;
        sag = std::fmax(sag, line - v.position.y);
    }
    EXPECT_GT(sag, 0.5f) << "the middle hangs below the straight line";
    EXPECT_GT(along, 5.0f) << "longer than the gap";
    EXPECT_LT(along, 6.0f * 1.07f) << "no longer than the chain";
    EXPECT_GT(c.vertices[6].position.y, 0.0f) << "but not down to the floor";
    // The local box holds every vertex.
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        // The box is relative to the chain's position, so the vertices are too before they are
        // compared. The bone lies below the pin and toward +x, so those are the two sides checked.
        const CVector local = c.vertices[i].position - c.position;
        EXPECT_GE(local.y, c.box.min.y - 1e-4f);
        EXPECT_LE(local.x, c.box.max.x + 1e-4f);
    }

    // The bearer walks off: the end follows the bone and the chain pulls taut.
    bearer->position = kBearerAt + CVector{4.0f, 0.0f, 0.0f};
    run(c, 60);
    EXPECT_TRUE(vectorNear(c.vertices[12].position, bonePoint()));
    for (int32_t i = 1; i < c.vertexCount - 1; ++i) {
        // The line now falls the same 3 over a run of 8. The loop leaves out both ends, which are
        // held in place and not pulled there by links.
        const float line = 8.0f - 3.0f * (c.vertices[i].position.x - 10.0f) / 8.0f;
        EXPECT_NEAR(c.vertices[i].position.y, line, 1.0f) << "a chain out of reach stays near the line " << i;
    }
}

TEST_F(ChainTest, GroundStopsTheLinksUnlessCollisionIsOff) {
    struct SCase {
        int32_t collide;
        float lowestAbove;
        float lowestBelow;
    };
    // The lowest vertex must lie between the two bounds: within 0.3 of the floor at height 0 when
    // collision is on, and more than 1 below it when it is off.
    const SCase cases[] = {{1, -0.3f, 0.3f}, {0, -100.0f, -1.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.collide);
        // 16 units of chain from 2 above the floor: far more than reaches the bone.
        missionwriter::SChainProps props = held(16.0f);
        // The count that held works out for 16 units is 33, so it is set to the limit of 25.
        props.vertexCount = 25;
        props.groundCollideFlag = c.collide;
        CChain& ch = chain(props, CVector{10.0f, 2.0f, 20.0f});
        // With 24 links, each must be 16 / 24, about 0.67, for the chain to reach its full 16
        // units. At the default of 0.5 it would hang only 12 long.
        ch.linkLength = 16.0f / 24.0f;
        run(ch, 120);
        float lowest = 100.0f;
        for (int32_t i = 0; i < ch.vertexCount; ++i) {
            // Checked before the minimum is taken, because std::fmin drops a NaN and the vertex
            // would go unnoticed.
            ASSERT_TRUE(isFinite(ch.vertices[i].position));
            lowest = std::fmin(lowest, ch.vertices[i].position.y);
        }
        EXPECT_GT(lowest, c.lowestAbove);
        EXPECT_LT(lowest, c.lowestBelow);
    }
}

TEST_F(ChainTest, ChainWithoutAUsableTargetHangsFreeFromItsPin) {
    TestDoor door;
    std::snprintf(door.name, sizeof(door.name), "Crate");
    TestWalker modelless;
    struct SCase {
        const char* what;
        CBraskActor* target;
        int32_t bone;
    };
    // The bearer's own bones are 0 to 2, so -1 and 3 are the nearest numbers outside them on
    // either side.
    const SCase cases[] = {
        {"no target", nullptr, 0},
        {"not a character", &door, 0},
        {"a character without a model", &modelless, 0},
        {"a bone below the skeleton", bearer, -1},
        {"a bone past the skeleton", bearer, 3},
        {"a bone far past the skeleton", bearer, 1000000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        missionwriter::SChainProps props = held(3.0f);
        props.target = "(none)";
        CChain& ch = chain(props);
        ch.target = c.target;
        ch.targetBone = c.bone;
        // The chain was first set up without a target, so setup runs again with the one under
        // test.
        ch.setup();
        EXPECT_EQ(ch.getTargetCharacter(), nullptr);
        CVector end;
        // With nobody to hold the end, the target point falls back to the pin. All vertices
        // therefore start in one place, with links of length zero, and that must not yield values
        // that are not numbers.
        ch.getTargetPoint(end);
        EXPECT_TRUE(vectorNear(end, ch.position)) << "the chain's own position";
        for (int32_t i = 0; i < ch.vertexCount; ++i) {
            EXPECT_TRUE(vectorNear(ch.vertices[i].position, ch.position)) << i;
        }
        run(ch, 150);
        EXPECT_TRUE(vectorNear(ch.vertices[0].position, ch.position));
        const SChainVertex& last = ch.vertices[ch.vertexCount - 1];
        ASSERT_TRUE(isFinite(last.position));
        // After 5 seconds the 3 units of chain have to hang at least 2 below the pin. An end still
        // held at the target point would remain at the pin's height.
        EXPECT_LT(last.position.y, ch.position.y - 2.0f) << "the free end hangs below the pin";
        EXPECT_NEAR(last.position.x, ch.position.x, 0.5f);
    }
    // The existing bone 0 of the rig holds the end.
    CChain& ch = chain(held(3.0f));
    ch.targetBone = 0;
    EXPECT_EQ(ch.getTargetCharacter(), bearer);
}

// The weight must have no effect on the movement, so even zero, negative, infinite or NaN weights
// have to give the same positions as a weight of 1.
TEST_F(ChainTest, EveryWeightFallsAlike) {
    std::vector<CVector> reference;
    for (const float weight : {1.0f, 5.0f, 0.0f, -2.0f, kNan, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(weight);
        missionwriter::SChainProps props = held(8.0f);
        CChain& c = chain(props);
        c.weight = weight;
        run(c, 20);
        std::vector<CVector> points;
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            ASSERT_TRUE(isFinite(c.vertices[i].position));
            points.push_back(c.vertices[i].position);
        }
        // The first pass, with a weight of 1, supplies the points that the later passes are
        // compared with.
        if (reference.empty()) {
            reference = points;
            continue;
        }
        for (size_t i = 0; i < points.size(); ++i) {
            // A tolerance of zero asks for identical positions, so a weight that entered the sums
            // even slightly would show.
            EXPECT_TRUE(vectorNear(points[i], reference[i], 0.0f)) << i;
        }
    }
}

// The count says how many vertices are in use, so one from a file must be brought into range
// before anything loops over it or takes count - 1 as the last vertex.
TEST_F(ChainTest, VertexCountsFromFilesAreHeldToTwoToTwentyFive) {
    const struct {
        int32_t loaded;
        int32_t used;
    } rows[] = {{11, 11}, {2, 2}, {25, 25}, {1, 2}, {0, 2}, {-7, 2}, {26, 25}, {2000000000, 25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loaded);
        missionwriter::SChainProps props = held(3.0f);
        props.vertexCount = row.loaded;
        CChain& c = chain(props);
        EXPECT_EQ(c.vertexCount, row.used);
        run(c, 5);
        // The end is pinned whatever the count is, even with 2 vertices, where a single link has
        // to span the whole gap of 5.
        EXPECT_TRUE(vectorNear(c.vertices[row.used - 1].position, bonePoint()));
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            ASSERT_TRUE(isFinite(c.vertices[i].position)) << i;
        }
    }
}

// A step of zero has no finite inverse, and an infinite or NaN step would spoil any position it is
// multiplied into. Both ends must still be on their pins and each vertex finite after ten such
// frames.
TEST_F(ChainTest, StepsAFrameLoopNeverGivesKeepTheChainFiniteAndPinned) {
    const float steps[] = {0.0f, -1.0f, kNan, 1e9f, std::numeric_limits<float>::infinity()};
    for (const float step : steps) {
        SCOPED_TRACE(step);
        CChain& c = chain(held(6.0f));
        run(c, 10, step);
        EXPECT_TRUE(vectorNear(c.vertices[0].position, c.position));
        EXPECT_TRUE(vectorNear(c.vertices[c.vertexCount - 1].position, bonePoint()));
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            ASSERT_TRUE(isFinite(c.vertices[i].position) && isFinite(c.vertices[i].velocity)) << i;
        }
    }
    // An end that is not a number puts the links back on the line.
    CChain& c = chain(held(6.0f));
    run(c, 10);
    // One frame with a broken pin is enough to reach the links. The pin is then put right, and the
    // vertices have to be finite again within 3 frames without another call of setup.
    c.position = CVector{kNan, 8.0f, 20.0f};
    c.process(kFrame);
    c.position = CVector{10.0f, 8.0f, 20.0f};
    run(c, 3);
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        ASSERT_TRUE(isFinite(c.vertices[i].position)) << i;
    }
}

TEST_F(ChainTest, LinksAreCrossedStripsFacingTheCameraInOneList) {
    missionwriter::SChainProps props = held(2.0f);
    props.vertexCount = 5;
    CChain& c = chain(props);
    run(c, 30);
    // Drops the lists recorded so far, so that exactly one list can be expected from this pass.
    vyxnull::clearCalls();
    EXPECT_EQ(c.renderSecondPass(), 1);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // Five chain vertices make 4 links, each with two crossed strips of 4 vertices and 2
    // triangles. That is 8 vertices and 4 triangles per link.
    EXPECT_EQ(list.count, 4 * 8);
    EXPECT_EQ(list.triangles, 4 * 4);
    // Within a link, vertices 0 to 3 lie at its start and 4 to 7 at its end. One strip uses 0, 1,
    // 4 and 5, the other 2, 3, 6 and 7, and the next link repeats the pattern 8 higher.
    EXPECT_EQ(std::vector<uint16_t>(list.indices.begin(), list.indices.begin() + 24),
              (std::vector<uint16_t>{0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 8, 9, 13, 8, 13, 12, 10, 11, 15, 10, 15, 14}));
    // The last link starts at vertex 24, and the pattern ends on 6, which makes 30.
    EXPECT_EQ(list.indices.back(), 30);
    // The test camera looks along +z: the side is +x and the up +y, 0.075 long.
    const struct {
        int32_t vertex;
        int32_t chainVertex;
        CVector offset;
        float u;
        float v;
    } rows[] = {
        {0, 0, {0.0f, 0.075f, 0.0f}, 0.03125f, 0.03125f},  {1, 0, {0.0f, -0.075f, 0.0f}, 0.03125f, 0.96875f},
        {2, 0, {0.075f, 0.0f, 0.0f}, 0.03125f, 0.03125f},  {3, 0, {-0.075f, 0.0f, 0.0f}, 0.03125f, 0.96875f},
        {4, 1, {0.0f, 0.075f, 0.0f}, 0.96875f, 0.03125f},  {7, 1, {-0.075f, 0.0f, 0.0f}, 0.96875f, 0.96875f},
        {8, 1, {0.0f, 0.075f, 0.0f}, 0.03125f, 0.03125f},  {31, 4, {-0.075f, 0.0f, 0.0f}, 0.96875f, 0.96875f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.vertex);
        const SVertex v = list.vertex<SVertex>(row.vertex);
        EXPECT_TRUE(vectorNear(CVector{v.x, v.y, v.z}, c.vertices[row.chainVertex].position + row.offset));
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 1.0f);
        EXPECT_FLOAT_EQ(v.u, row.u);
        EXPECT_FLOAT_EQ(v.v, row.v);
    }
    // The device state is shared by all drawing, so it is checked as the pass leaves it.
    EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(CMini3D::destBlend, 0);

    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(c.renderSecondPass(), 0) << "not in reflections and shadows";
    EXPECT_TRUE(vyxnull::lists().empty());
    gSet->renderingToTexture = 0;

    CChain& behind = chain(props, CVector{10.0f, 8.0f, -20.0f});
    // The target is cleared because the end would otherwise stay pinned to the bone at z = 20,
    // where the chain above was visible.
    behind.target.clear();
    run(behind, 5);
    vyxnull::clearCalls();
    EXPECT_EQ(behind.renderSecondPass(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

}  // namespace
