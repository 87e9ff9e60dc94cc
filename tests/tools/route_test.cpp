// A route of held controls, written as a recording and played by the game's own playback: each leg
// drives exactly its own frames, at the route's step and at the game's fixed step.
#include "core/characters/character.h"
#include "core/game/game.h"
#include "core/world/vcr.h"
#include "support/CInStreamMemory.h"
#include "tools/vcr/route.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using vcrwriter::SFrameDesc;
using vcrwriter::SRouteLeg;

namespace {

// The game's step with its fixed clock: 2184 ticks of 1/65536 s, a little under 1/30 s.
constexpr float kGameStep = static_cast<float>(kDefaultFrameTicks) / 65536.0f;

class RouteTest : public ::testing::Test {
protected:
    void SetUp() override { gVcr.resetCache(); }
    void TearDown() override { gVcr.resetCache(); }

    // Plays the route's recording; the controls after each update while it played.
    std::vector<SCharacterControls> play(const std::vector<SRouteLeg>& legs, const float dt) {
        const std::string bytes = vcrwriter::vcrBinary(vcrwriter::routeFrames(legs));
        CInStreamMemory in(bytes.data(), static_cast<int32_t>(bytes.size()));
        gVcr.resetCache();
        gVcr.load("route.vcr", &in);
        gVcr.play("route.vcr");
        std::vector<SCharacterControls> played;
        SCharacterControls controls;
        // A bound well past the route's end: a route that never finishes fails below.
        const int32_t bound = vcrwriter::routeLength(legs) + 10;
        for (int32_t i = 0; i < bound && gVcr.update(&controls, dt); ++i) {
            played.push_back(controls);
        }
        return played;
    }
};

TEST_F(RouteTest, EachLegDrivesExactlyItsFramesAndTheRouteThenFinishes) {
    // Legs tell each other apart by their forward value; a leg of no frames is left out.
    const std::vector<SRouteLeg> legs = {
        {3, 1.0f, 0.0f, 0.0f, 0.0f, 0},   {1, 2.0f, 0.5f, 0.0f, 0.0f, 0},  {0, 9.0f, 0.0f, 0.0f, 0.0f, 0},
        {4, 3.0f, 0.0f, -0.25f, 0.0f, 0}, {1, 4.0f, 0.0f, 0.0f, 1.0f, 0},  {2, 5.0f, 0.0f, 0.0f, -1.0f, 0},
    };
    std::vector<float> expected;
    for (const SRouteLeg& leg : legs) {
        expected.insert(expected.end(), static_cast<size_t>(leg.frames > 0 ? leg.frames : 0), leg.forward);
    }
    ASSERT_EQ(vcrwriter::routeLength(legs), 11);
    struct SCase {
        const char* name;
        float dt;
    } cases[] = {{"the route's step", vcrwriter::kRouteFrameSeconds}, {"the game's fixed step", kGameStep}};
    for (const SCase& c : cases) {
        const std::vector<SCharacterControls> played = play(legs, c.dt);
        ASSERT_EQ(played.size(), expected.size()) << c.name;
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i].forward, expected[i]) << c.name << ", frame " << i;
        }
        EXPECT_EQ(gVcr.state, CVcr::kFinished) << c.name;
    }
    // Turn, look and strafe travel with their leg.
    const std::vector<SCharacterControls> played = play(legs, kGameStep);
    EXPECT_EQ(played[3].turn, 0.5f);
    EXPECT_EQ(played[4].look, -0.25f);
    EXPECT_EQ(played[8].strafe, 1.0f);
    EXPECT_EQ(played[9].strafe, -1.0f);
}

TEST_F(RouteTest, TheRecordingHasAFrameALegAndAClosingFrameOfNoInput) {
    const std::vector<SFrameDesc> frames = vcrwriter::routeFrames({{2, 1.0f}, {0, 1.0f}, {-3, 1.0f}, {5, 0.5f, 0, 0, 0, 1}});
    ASSERT_EQ(frames.size(), 3u);
    // The first leg carries the half frame; later legs last their frames exactly.
    EXPECT_FLOAT_EQ(frames[0].duration, 2.5f / 30.0f);
    EXPECT_FLOAT_EQ(frames[1].duration, 5.0f / 30.0f);
    EXPECT_EQ(frames[1].buttons, 1u);
    EXPECT_EQ(frames[2].forward, 0.0f);
    EXPECT_EQ(frames[2].buttons, 0u);
    EXPECT_GT(frames[2].duration, 0.0f);

    // No legs: only the closing frame, which playback never plays.
    EXPECT_EQ(vcrwriter::routeFrames({}).size(), 1u);
    EXPECT_TRUE(play({}, kGameStep).empty());
    EXPECT_EQ(gVcr.state, CVcr::kFinished);
}

TEST_F(RouteTest, AHeldButtonPressesOnItsFirstFrameAndReleasesAfterItsLeg) {
    constexpr uint32_t kStrike = 1u << 0;
    constexpr uint32_t kJump = 1u << 3;
    const std::vector<SCharacterControls> played =
        play({{2, 1.0f}, {3, 0.0f, 0, 0, 0, kStrike}, {1, 0.0f}, {1, 0.0f, 0, 0, 0, kJump}, {1, 0.0f}}, kGameStep);
    ASSERT_EQ(played.size(), 8u);
    const int32_t strike[] = {0, 0, 1, 1, 1, 2, 2, 2};
    const int32_t jump[] = {0, 0, 0, 0, 0, 0, 1, 2};
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].buttons[0].state, strike[i]) << "frame " << i;
        EXPECT_EQ(played[i].buttons[3].state, jump[i]) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(played[4].buttons[0].heldTime, 2.0f * kGameStep) << "held from the press on";
}

TEST_F(RouteTest, AThousandOneFrameLegsStayInStepAtTheGameStep) {
    // The game's step is a little short of the route's: the half frame of margin keeps a long route
    // of single frames on its frames.
    std::vector<SRouteLeg> legs;
    for (int32_t i = 0; i < 1000; ++i) {
        legs.push_back({1, static_cast<float>(i % 7)});
    }
    for (const float dt : {vcrwriter::kRouteFrameSeconds, kGameStep}) {
        const std::vector<SCharacterControls> played = play(legs, dt);
        ASSERT_EQ(played.size(), legs.size()) << dt;
        int32_t wrong = 0;
        for (size_t i = 0; i < played.size(); ++i) {
            wrong += played[i].forward != legs[i].forward ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << dt;
    }
}

}  // namespace
