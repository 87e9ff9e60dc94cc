// The rigid box: falling, landing on a generated floor, bouncing, sleeping, the limits, and the
// state text.
#include "tests/core/world/LevelFixture.h"

#include "core/anim/simbox.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/physics/simboxwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

CVector v3(const float x, const float y, const float z) {
    return CVector{x, y, z};
}

// Bits 0, 1 and 2 of i pick the sign on x, y and z, so 0 to 7 visits each corner once. A corner
// lies half an edge from the centre along each axis; it is turned into world axes and its y is
// added to the height of the centre. Over a floor at height 0, a negative result means the box has
// sunk in.
float lowestCorner(const CSimBox& box) {
    float lowest = 1e30f;
    for (int32_t i = 0; i < 8; ++i) {
        const CVector c{(i & 1 ? 0.5f : -0.5f) * box.size.x, (i & 2 ? 0.5f : -0.5f) * box.size.y,
                        (i & 4 ? 0.5f : -0.5f) * box.size.z};
        CVector w;
        box.orientation.transform(w, c);
        lowest = std::fmin(lowest, box.position.y + w.y);
    }
    return lowest;
}

// The string is built from pointer and byte count, so it does not rely on a terminator in the
// stream's buffer.
std::string saved(CSimBox& box, const char* indent) {
    COutStreamMemory out;
    box.saveState(out, indent);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
}

bool loaded(CSimBox& box, const std::string& text) {
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    return box.loadState(in);
}

class SimBoxTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        loadLevel(grid(1));
    }
    CCollisionInfo query;
};

}  // namespace

TEST(SimBox, InitSetsMassInertiaAndWakes) {
    CSimBox box;
    EXPECT_EQ(box.awake, 0);
    box.init(v3(1, 2, 3), v3(0, 0.5f, 0), v3(2, 4, 6), 64.0f);
    EXPECT_EQ(box.awake, 1);
    // Mass is the weight divided by a gravity of 32: 64 / 32 = 2.
    EXPECT_FLOAT_EQ(box.mass, 2.0f);
    // mass / 12 times the sums of the other two squared edges.
    EXPECT_FLOAT_EQ(box.inertia.x, 2.0f / 12.0f * 52.0f);
    // With edges 2, 4 and 6 the sums are 16 + 36 = 52 for x, 4 + 36 = 40 for y and 4 + 16 = 20 for
    // z.
    EXPECT_FLOAT_EQ(box.inertia.y, 2.0f / 12.0f * 40.0f);
    EXPECT_FLOAT_EQ(box.inertia.z, 2.0f / 12.0f * 20.0f);
    // The overload without a size keeps the edges of the earlier init and works the mass out
    // again: 32 / 32 = 1.
    box.init(v3(0, 0, 0), v3(0, 0, 0), 32.0f);
    EXPECT_FLOAT_EQ(box.size.z, 6.0f);
    EXPECT_FLOAT_EQ(box.mass, 1.0f);
}

TEST(SimBox, BadWeightOrSizeStaysAsleep) {
    // NaN compares false with everything, so a test for weight <= 0 alone would let the last case
    // through.
    const struct {
        CVector size;
        float weight;
    } cases[] = {{v3(1, 1, 1), 0.0f}, {v3(1, 1, 1), -5.0f}, {v3(0, 1, 1), 10.0f}, {v3(1, -1, 1), 10.0f},
                 {v3(1, 1, 1), NAN}};
    for (const auto& c : cases) {
        CSimBox box;
        box.init(v3(0, 50, 0), v3(0, 0, 0), c.size, c.weight);
        EXPECT_EQ(box.awake, 0) << c.weight;
        // Waking the box by hand bypasses the refusal in init, so simulate has to catch the bad
        // box itself and put it back to sleep before gravity moves it.
        box.awake = 1;
        CCollisionInfo query;
        box.simulate(0.02f, query);
        EXPECT_EQ(box.awake, 0);
        EXPECT_FLOAT_EQ(box.position.y, 50.0f);
    }
}

TEST(SimBox, SetVelocitiesLeavesNullsAndSleep) {
    CSimBox box;
    // A quarter turn about y lays world x along the box's own z, which is why a world velocity of
    // (1, 0, 0) reads as bodyVelocity.z = 1.
    box.init(v3(0, 0, 0), v3(0, 1.5707964f, 0), v3(1, 1, 1), 32.0f);
    box.awake = 0;
    const CVector linear = v3(1, 0, 0);
    const CVector spin = v3(0, 3, 0);
    box.setVelocities(&linear, nullptr);
    EXPECT_NEAR(box.bodyVelocity.z, 1.0f, 1e-5f);
    // A null argument leaves that velocity as it was, so the linear part set before must survive.
    // Neither call wakes the box; a caller that wants it to move must do so separately.
    box.setVelocities(nullptr, &spin);
    EXPECT_FLOAT_EQ(box.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(box.angularVelocity.y, 3.0f);
    EXPECT_EQ(box.awake, 0);
}

TEST(SimBox, FarBoxesStopAndSpinIsLimited) {
    CCollisionInfo query;
    CSimBox far;
    // This is about 5061 units from the origin. The step puts the box to sleep and leaves its
    // height untouched.
    far.init(v3(4000, 3100, 0), v3(0, 0, 0), v3(1, 1, 1), 32.0f);
    far.simulate(0.02f, query);
    EXPECT_EQ(far.awake, 0);
    EXPECT_FLOAT_EQ(far.position.y, 3100.0f);
    CSimBox spun;
    spun.init(v3(0, 500, 0), v3(0, 0, 0), v3(1, 1, 1), 32.0f);
    const CVector spin = v3(0, 100, 0);
    spun.setVelocities(nullptr, &spin);
    spun.simulate(0.01f, query);
    // The limit is 8 pi radians per second, or four turns a second; a spin of 100 is cut to it
    // within one step.
    EXPECT_NEAR(spun.angularVelocity.length(), 25.132742f, 1e-4f);
}

TEST(SimBox, FallsFreelyAboveTheProbe) {
    CCollisionInfo query;
    CSimBox box;
    box.init(v3(10, 100, 10), v3(0, 0, 0), v3(2, 2, 2), 32.0f);
    // Velocity is updated before position, so the first step already moves the box by -3.2 * 0.1.
    // Moving with the old velocity would leave it at 100.
    box.simulate(0.1f, query);
    // v = -3.2, y = 100 - 0.32: no drag, no floor.
    EXPECT_FLOAT_EQ(box.velocity.y, -3.2f);
    EXPECT_NEAR(box.position.y, 100.0f - 0.32f, 1e-4f);
    // This value stands for no floor found, and contact kind 0 for no contact.
    EXPECT_FLOAT_EQ(box.floorHeight, -9999.9f);
    EXPECT_EQ(box.contactKind, 0);
}

TEST_F(SimBoxTest, LandingFlatKeepsAnEighthAndSleeps) {
    CSimBox box;
    box.init(v3(10, 1.2f, 10), v3(0, 0, 0), v3(2, 2, 2), 32.0f);
    // Gravity adds 32 * 0.02 = 0.64 before the box moves, so it hits at 20.64 and leaves upwards
    // at 20.64 / 8 = 2.58. The four bottom corners touch evenly, so no spin results.
    const CVector down = v3(0, -20, 0);
    box.setVelocities(&down, nullptr);
    box.simulate(0.02f, query);
    // y = 1.2 - 0.02 * 20.64 = 0.7872: bottom corners 0.2128 below the floor, raised back.
    EXPECT_FLOAT_EQ(box.floorHeight, 0.0f);
    EXPECT_EQ(box.contactKind, 3);
    EXPECT_NEAR(box.position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(box.velocity.y, 20.64f / 8.0f, 1e-4f);
    EXPECT_FLOAT_EQ(box.angularVelocity.length(), 0.0f);
    EXPECT_EQ(box.awake, 1);
    box.contactKind = 0;
    // The cap is 6 simulated seconds. A box that never sleeps runs into it with awake still 1 and
    // fails the check after the loop.
    for (int32_t step = 0; step < 300 && box.awake; ++step) {
        box.simulate(0.02f, query);
        ASSERT_GE(lowestCorner(box), -1e-4f) << step << " y=" << box.position.y << " floor=" << box.floorHeight << " kind=" << box.contactKind << " awake=" << box.awake;
    }
    EXPECT_EQ(box.awake, 0);
    EXPECT_NEAR(box.position.y, 1.0f, 0.1f);
}

TEST_F(SimBoxTest, DroppedBoxesComeToRestAsleepAboveTheFloor) {
    const CVector starts[] = {v3(0, 0, 0), v3(0.3f, 0.7f, 0.2f), v3(0.9f, 0, 0.4f), v3(0.2f, 2.0f, -1.1f)};
    for (const CVector& angles : starts) {
        CSimBox box;
        // Half the diagonal of this box is about 1.87, so from a height of 8 it starts clear of
        // the floor at any of these angles.
        box.init(v3(20, 8, 20), angles, v3(3, 1, 2), 40.0f);
        bool contact = false;
        for (int32_t step = 0; step < 1000 && box.awake; ++step) {
            box.simulate(1.0f / 60.0f, query);
            contact |= box.contactKind != 0;
            ASSERT_GE(lowestCorner(box), -1e-3f) << step;
            ASSERT_TRUE(std::isfinite(box.position.y));
        }
        EXPECT_TRUE(contact);
        EXPECT_EQ(box.awake, 0) << angles.x;
        // A box touching the floor has its centre at most 1.87 up, so this catches one that fell
        // asleep in the air.
        EXPECT_LT(box.position.y, 3.0f);
    }
}

TEST_F(SimBoxTest, ACornerLandingBouncesWithHalfAndTips) {
    CSimBox box;
    box.init(v3(30, 3, 30), v3(0.6f, 0, 0.6f), v3(2, 2, 2), 32.0f);
    // The loop stops at the first step with contact, so the checks below see the bounce of that
    // step and not a later state.
    for (int32_t step = 0; step < 200 && box.contactKind == 0; ++step) {
        box.simulate(0.01f, query);
    }
    EXPECT_EQ(box.contactKind, 1);
    EXPECT_GT(box.velocity.y, 0.0f);
    EXPECT_GT(box.torque.length(), 0.0f);
}

TEST(SimBox, StateTextRoundTrips) {
    CSimBox box;
    box.init(v3(1.5f, 2, -3), v3(0.25f, 0.5f, 0.125f), v3(2, 3, 4), 48.0f);
    const CVector linear = v3(1, 2, 3);
    const CVector spin = v3(0.5f, 0, -0.25f);
    box.setVelocities(&linear, &spin);
    box.awake = 0;
    const std::string text = saved(box, "\t\t");
    // Angles are written in the order x, z, y: (0.25, 0.5, 0.125) becomes 0.25, 0.125, 0.5. The
    // fourth value line is the weight, 48, from which loading gets the mass 48 / 32 = 1.5.
    EXPECT_NE(text.find("\t\tboxVersion\n\t\t1\n\t\tboxStateInfo\n\t\t1.500000,2.000000,-3.000000\n"
                        "\t\t0.250000,0.125000,0.500000\n\t\t2.000000,3.000000,4.000000\n\t\t48.000000\n"),
              std::string::npos)
        << text;
    CSimBox back;
    ASSERT_TRUE(loaded(back, text));
    EXPECT_NEAR(back.angles.y, 0.5f, 1e-5f);
    EXPECT_NEAR(back.angles.z, 0.125f, 1e-5f);
    EXPECT_FLOAT_EQ(back.mass, 1.5f);
    EXPECT_FLOAT_EQ(back.size.z, 4.0f);
    EXPECT_NEAR(back.velocity.y, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(back.angularVelocity.z, -0.25f);
    // The sleeping state comes from the text, although init alone would have woken a box with this
    // size and weight.
    EXPECT_EQ(back.awake, 0);
    simboxwriter::SBoxStateDesc d;
    // A version other than 1 is still accepted. The box was asleep until here, so awake = 1 can
    // only come from the new text.
    d.version = 9;
    d.awake = 1;
    ASSERT_TRUE(loaded(back, simboxwriter::boxState(d, "  ")));
    EXPECT_EQ(back.awake, 1);
}

TEST(SimBox, BadStateTextIsRefused) {
    simboxwriter::SBoxStateDesc d;
    const std::string good = simboxwriter::boxState(d);
    d.bodyVelocity[1] = INFINITY;
    const std::string infinite = simboxwriter::boxState(d);
    // The reset removes the infinity, so the next text holds NaN as its one bad value.
    d = {};
    d.position[0] = NAN;
    const std::string nan = simboxwriter::boxState(d);
    for (const std::string& text : {good.substr(0, good.size() / 2), infinite, nan, std::string("boxVersion\nx\n")}) {
        CSimBox box;
        EXPECT_FALSE(loaded(box, text)) << text;
        EXPECT_EQ(box.awake, 0);
    }
}
