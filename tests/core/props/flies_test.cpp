// Flies: their curves, scattering, fading with distance, drawing, sound and their block.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/flies.h"
#include "core/props/spline.h"
#include "engine/CConsole.h"
#include "engine/CMini3D.h"
#include "sound/SfxOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Also keeps the next-sound options each play found and which handle still plays.
class LoopLog : public CSoundCallLog {
public:
    // Reads the pending options before handing the call to the base log, because the caller pops
    // them once play returns: the move test sees depth 1 recorded here and 0 afterwards.
    int32_t play(const void* owner, const char* sound, const CVector& at, const CVector* follow,
                 const float delay) override {
        positionTypes.push_back(nextSfxOptions().playbackPosType);
        positions.push_back(nextSfxOptions().playbackPos);
        depths.push_back(nextSfxOptionsDepth());
        return CSoundCallLog::play(owner, sound, at, follow, delay);
    }
    // Handle 0 counts as silent even when playingHandle is 0. A test makes a loop look alive by
    // copying its handle into playingHandle, and ended by putting -1 back.
    bool isPlaying(const int32_t handle) override { return handle != 0 && handle == playingHandle; }
    // These three lists grow together, so index k in each describes the same call to play.
    std::vector<int32_t> positionTypes;
    std::vector<float> positions;
    std::vector<int32_t> depths;
    int32_t playingHandle = -1;
};

// Tests go through swarm() for a loaded and set-up actor, then call renderSecondPass() and
// process() by hand. That order matters, since drawing is what allows the next process to move the
// flies.
class FliesTest : public PropFixture {
protected:
    // Loads the properties first and then runs setup, which builds the box and scatters the flies
    // from them. The default position lies 25 ahead of the camera, half way to the limit of 50, so
    // a swarm made without a position is in range and half faded.
    CFlies& swarm(const missionwriter::SFliesProps& props, const CVector& at = {0.0f, 0.0f, 25.0f},
                  const int32_t version = CFlies::kVersion) {
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z);
        missionwriter::fliesProps(lines, version, props);
        CFlies& flies = loadProp<CFlies>("CFlies", lines, version);
        flies.setup();
        return flies;
    }
    // Returns copies, so a later process cannot change what a test compares against. It walks the
    // count in use and not the count from the block, which may be larger than the array: a block
    // asking for 11 flies has 10.
    static std::vector<CVector> positions(const CFlies& flies) {
        std::vector<CVector> out;
        for (int32_t k = 0; k < flies.flyCountInUse(); ++k) {
            out.push_back(flies.flies[k].position);
        }
        return out;
    }
};

TEST(FlyCurveTest, WeightsPutSegmentEndsOnTheirPoints) {
    SSplineBasis w;
    w.set(0.0f, 0.0f);
    // With all the weight on the second point at 0 and on the third at 1, the curve passes through
    // its points and neighbouring segments meet without a gap.
    EXPECT_EQ(std::vector<float>(w.pos, w.pos + 4), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    w.set(1.0f, 0.0f);
    EXPECT_EQ(std::vector<float>(w.pos, w.pos + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    // At the middle, by hand from the weight polynomials and their derivatives.
    w.set(0.5f, 0.0f);
    // The weights sum to 1, so four equal points give that same point back. The values are exact
    // binary fractions, which is why they can be compared without a tolerance.
    EXPECT_EQ(std::vector<float>(w.pos, w.pos + 4), (std::vector<float>{-0.0625f, 0.5625f, 0.5625f, -0.0625f}));
    // The slopes sum to 0, so moving all four points together leaves the direction of flight
    // unchanged. For the first weight, (-3t² + 4t - 1) / 2 at 0.5 is (-0.75 + 2 - 1) / 2 = 0.125.
    EXPECT_EQ(std::vector<float>(w.deriv, w.deriv + 4), (std::vector<float>{0.125f, -1.375f, 1.375f, -0.125f}));
}

TEST(FlyCurveTest, StepsWrapOnceAndPickTheSegmentsPoints) {
    SFly fly = {};
    for (int32_t i = 0; i < 4; ++i) {
        // The x of a point is its index plus one, so the x reached at a segment start tells which
        // point was picked: 2 means P1.
        fly.control[i] = CVector{static_cast<float>(i + 1), 10.0f * static_cast<float>(i + 1), 0.0f};
    }
    const struct {
        float t;
        float dt;
        float endT;
        float x;
    } rows[] = {
        // Segment starts sit on the second point of each order: P1, P2, P3, P0.
        {0.0f, 0.0f, 0.0f, 2.0f},
        {1.0f, 0.0f, 1.0f, 3.0f},
        {2.0f, 0.0f, 2.0f, 4.0f},
        {3.0f, 0.0f, 3.0f, 1.0f},
        // 3.9 + 4 x 0.05 = 4.1, wrapped to 0.1 on the segment from P1 to P2 (evenly spaced there,
        // so the curve runs straight).
        {3.9f, 0.05f, 0.1f, 2.1f},
        // The middle of (P1, P2, P3, P0): -2/16 + 27/16 + 36/16 - 1/16.
        {0.5f, 0.25f, 1.5f, 3.75f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.t);
        // advanceFly changes t in place, so it is set again for each row and no row depends on the
        // one before.
        fly.t = row.t;
        advanceFly(fly, row.dt);
        EXPECT_NEAR(fly.t, row.endT, 1e-5f);
        EXPECT_NEAR(fly.position.x, row.x, 1e-4f);
    }
}

TEST_F(FliesTest, SetupScattersTheFliesInsideTheBox) {
    missionwriter::SFliesProps props;
    props.size[0] = 1.0f;
    props.size[1] = 2.0f;
    props.size[2] = 3.0f;
    CFlies& flies = swarm(props);
    // The sizes are half extents around the actor's own origin: a size of 2 in y gives a box from
    // -2 to 2. Fly positions are local in the same way and get the actor's position added when
    // drawn.
    EXPECT_TRUE(vectorNear(flies.box.min, CVector{-1.0f, -2.0f, -3.0f}));
    EXPECT_TRUE(vectorNear(flies.box.max, CVector{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(flies.renderMain, 0);
    EXPECT_EQ(flies.renderSecond, 1);
    // Setup leaves the swarm marked as not drawn, so process keeps the flies still until a second
    // pass has run in range.
    EXPECT_EQ(flies.drawnFlag, 0);
    ASSERT_NE(flies.flies, nullptr);
    for (int32_t k = 0; k < 10; ++k) {
        const SFly& fly = flies.flies[k];
        // The curve parameter covers four segments, one for each control point, so a fly may start
        // on any of them.
        EXPECT_GE(fly.t, 0.0f);
        EXPECT_LE(fly.t, 4.0f);
        for (const CVector& p : fly.control) {
            // Just the control points are held to the box. The curve between them can swing past:
            // with x values 0, 1, 1, 0 the middle of the segment is 1.125.
            EXPECT_TRUE(std::fabs(p.x) <= 1.0f && std::fabs(p.y) <= 2.0f && std::fabs(p.z) <= 3.0f);
        }
    }
}

TEST_F(FliesTest, AlphaFadesWithDistanceAndNothingBeyondFifty) {
    const struct {
        float distance;
        bool drawn;
        uint32_t alpha;
    } rows[] = {{0.0f, true, 255}, {25.0f, true, 127}, {50.0f, true, 0}, {50.01f, false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.distance);
        CFlies& flies = swarm(missionwriter::SFliesProps{}, CVector{0.0f, 0.0f, row.distance});
        // Set beforehand so that the row beyond 50 shows the pass clearing the flag, not merely
        // leaving it at 0.
        flies.drawnFlag = 1;
        vyxnull::clearCalls();
        EXPECT_EQ(flies.renderSecondPass(), row.drawn ? 1 : 0);
        EXPECT_EQ(flies.drawnFlag, row.drawn ? 1 : 0);
        ASSERT_EQ(vyxnull::lists().size(), row.drawn ? 1u : 0u);
        if (row.drawn) {
            const vyxnull::SListCall& list = vyxnull::lists()[0];
            // Ten flies at four vertices and two triangles each go out in a single list.
            EXPECT_EQ(list.count, 40);
            EXPECT_EQ(list.triangles, 20);
            // Alpha is 255 x (1 - distance / 50) with the fraction dropped: 127.5 at 25 becomes
            // 127, giving 0x7FFFFFFF. At exactly 50 it is 0, yet the list is still submitted. The
            // first and last vertices are checked to show that the whole swarm shares one fade.
            EXPECT_EQ(list.vertex<SVertexD3DL>(0).color, row.alpha << 24 | 0x00FFFFFFu);
            EXPECT_EQ(list.vertex<SVertexD3DL>(39).color, row.alpha << 24 | 0x00FFFFFFu);
        }
    }
}

TEST_F(FliesTest, EachFlyIsACameraFacingSquare) {
    missionwriter::SFliesProps props;
    props.flyCount = 2;
    CFlies& flies = swarm(props, CVector{1.0f, 2.0f, 20.0f});
    flies.renderSecondPass();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // The second fly repeats the first one's pattern with 4 added to each index.
    EXPECT_EQ(list.indices, (std::vector<uint16_t>{0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5}));
    // The test camera looks along +z: right is +x, up is +y.
    const CVector p = flies.position + flies.flies[1].position;
    // The square has sides of 0.2. The second fly is examined, so a wrong vertex offset between
    // flies would show. In the texture, u grows towards the camera's left and v grows downwards.
    const CVector corners[4] = {{0.1f, 0.1f, 0.0f}, {-0.1f, 0.1f, 0.0f}, {-0.1f, -0.1f, 0.0f}, {0.1f, -0.1f, 0.0f}};
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int32_t c = 0; c < 4; ++c) {
        const SVertexD3DL v = list.vertex<SVertexD3DL>(4 + c);
        EXPECT_TRUE(vectorNear(CVector{v.x, v.y, v.z}, p + corners[c])) << c;
        EXPECT_EQ(v.u, uv[c][0]);
        EXPECT_EQ(v.v, uv[c][1]);
        EXPECT_EQ(v.specular, 0u);
    }
    // The pass must switch blending off again, or whatever is drawn next would inherit it.
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
}

TEST_F(FliesTest, MoveAndLoopOnlyWhileDrawnWithinFifty) {
    LoopLog sounds;
    missionwriter::SFliesProps props;
    props.loopWavName = "buzz.wav";
    CFlies& flies = swarm(props);
    const std::vector<CVector> start = positions(flies);
    flies.process(0.1f);
    EXPECT_TRUE(sounds.played.empty()) << "not drawn yet";
    EXPECT_TRUE(vectorNear(flies.flies[0].position, start[0]));

    // Drawing in range sets the flag that the following process calls depend on.
    flies.renderSecondPass();
    flies.process(0.1f);
    ASSERT_EQ(sounds.played, (std::vector<std::string>{"buzz.wav"}));
    EXPECT_EQ(sounds.positionTypes[0], 2);
    EXPECT_GE(sounds.positions[0], 0.0f);
    EXPECT_LE(sounds.positions[0], 1.0f);
    EXPECT_EQ(sounds.depths[0], 1) << "pushed once for the play";
    EXPECT_EQ(nextSfxOptionsDepth(), 0) << "and popped";
    EXPECT_FALSE(vectorNear(flies.flies[0].position, start[0]));

    // Restarted only once the loop has ended.
    sounds.playingHandle = flies.loopSoundHandle;
    // Process does not use the flag up: this frame and the next run without another draw, and the
    // second of them can still restart the loop.
    flies.process(0.1f);
    EXPECT_EQ(sounds.played.size(), 1u);
    sounds.playingHandle = -1;
    flies.process(0.1f);
    EXPECT_EQ(sounds.played.size(), 2u);

    // Out of range: frozen and silent.
    flies.position.z = 60.0f;
    // The pass has to run after the move out of range, since it is the pass and not process that
    // measures the distance and clears the flag.
    flies.renderSecondPass();
    const std::vector<CVector> frozen = positions(flies);
    flies.process(0.1f);
    EXPECT_EQ(sounds.played.size(), 2u);
    EXPECT_TRUE(vectorNear(flies.flies[3].position, frozen[3]));
}

TEST_F(FliesTest, SilentSwarmStartsNoSound) {
    LoopLog sounds;
    CFlies& flies = swarm(missionwriter::SFliesProps{});
    // Drawn in range first, so the missing sound name is what keeps the swarm quiet and not the
    // drawn flag.
    flies.renderSecondPass();
    flies.process(0.1f);
    EXPECT_TRUE(sounds.played.empty());
}

// The limit applies to the count in use while the property keeps the number it was given. A count
// of 2000000000 therefore runs ten flies and is still saved as 2000000000; a negative count runs
// none.
TEST_F(FliesTest, FlyCountIsLimitedButSavedAsRead) {
    gConsole->setup(80, 4, 1, 1);
    const struct {
        int32_t count;
        int32_t used;
    } rows[] = {{0, 0}, {-3, 0}, {1, 1}, {10, 10}, {11, 10}, {2000000000, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        missionwriter::SFliesProps props;
        props.flyCount = row.count;
        missionwriter::CBlock lines = propBaseLines(0.0f, 0.0f, 25.0f);
        missionwriter::fliesProps(lines, CFlies::kVersion, props);
        CFlies& flies = loadProp<CFlies>("CFlies", lines);
        flies.setup();
        EXPECT_EQ(flies.flyCountInUse(), row.used);
        EXPECT_EQ(flies.flies == nullptr, row.used == 0);
        vyxnull::clearCalls();
        // An empty swarm has no array, but the pass still reports success and submits no list. The
        // process call further down must cope with the null array too.
        EXPECT_EQ(flies.renderSecondPass(), 1);
        EXPECT_EQ(vyxnull::lists().size(), row.used > 0 ? 1u : 0u);
        if (row.used > 0) {
            EXPECT_EQ(vyxnull::lists()[0].triangles, 2 * row.used);
        }
        flies.process(0.1f);
        EXPECT_EQ(savedBlock(flies), missionwriter::actorBlock("CFlies", "Prop", lines));
    }
}

TEST_F(FliesTest, VersionOneKeepsTheDefaultBox) {
    missionwriter::SFliesProps props;
    props.size[0] = 9.0f;
    // The size of 9 does not reach the box from a version 1 block, which leaves the half extents
    // at 2.5.
    CFlies& flies = swarm(props, CVector{0.0f, 0.0f, 25.0f}, 1);
    EXPECT_TRUE(vectorNear(flies.box.max, CVector{2.5f, 2.5f, 2.5f}));
}

TEST_F(FliesTest, BadValuesArePropertyErrors) {
    const struct {
        missionwriter::SFliesProps props;
        const char* property;
    } rows[] = {
        {{std::string(20, 'w'), "bzzzzt.tif", 10, {2.5f, 2.5f, 2.5f}}, "loopWavName"},
        {{"", std::string(64, 't'), 10, {2.5f, 2.5f, 2.5f}}, "flyTex"},
        {{"", "bzzzzt.tif", 10, {-1.0f, 2.5f, 2.5f}}, "size"},
        {{"", "bzzzzt.tif", 10, {2.5f, std::nanf(""), 2.5f}}, "size"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        // EXPECT_EXIT runs the load in a child process, so its exit with code 1 leaves this one
        // running. The property name must appear in the child's error output. Each row spoils a
        // single property, so the name identifies what was refused.
        EXPECT_EXIT(swarm(row.props), ::testing::ExitedWithCode(1), row.property);
    }
}

}  // namespace
