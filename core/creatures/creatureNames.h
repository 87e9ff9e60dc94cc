#pragma once
// Names several creature classes share: the feed victim's timings, the hit-side bands, blood,
// severing and the harpoon's toll.

#include "support/angles.h"

#include <cstdint>

// ---- a feed victim ----
// Seconds a feed lasts: the base, from behind, on a wounded victim, and the most.
constexpr float kFeedTimeBase = 4.0f;
constexpr float kFeedTimeFromBehind = 4.0f;
constexpr float kFeedTimeWounded = 7.0f;
constexpr float kFeedTimeMost = 15.0f;
// The share of the feed time past which the drain level is 4, 3 and 2.
constexpr float kDrainLevel4 = 0.7f;
constexpr float kDrainLevel3 = 0.45f;
constexpr float kDrainLevel2 = 0.1f;
// The blood storm's motion: the last frame it aims at, its tween times and the tween between motions.
constexpr float kStormTargetFrameMost = 14.0f;
constexpr float kStormTweenLeast = 0.1f;
constexpr float kStormTweenMost = 0.5f;
constexpr int32_t kTweenMotionToMotion = 6;
// The longest frame the tumble of the blood storm turns by.
constexpr float kLongestTumbleStep = 0.25f;

// ---- hits ----
// A hit beyond this counts as this: anything larger kills just the same.
constexpr float kMostDamage = 1.0e6f;
// Hits from beyond this yaw come from behind; within kSideAngle from the front.
constexpr float kBackAngle = 3.0f * kPi / 4.0f;
constexpr float kSideAngle = kPi / 4.0f;
// The largest knock-back push of a hit.
constexpr float kKnockBackLimit = 10.0f;
// The pieces of a burst fly off within this angle of the blow.
constexpr float kBurstCone = kPi;
// Severing chances: of a hit on the head, the least of any hit, the least of a hit on the dying.
constexpr float kHeadSeverChance = 0.01f;
constexpr float kLeastSeverChance = 0.5f;
constexpr float kLeastDyingSeverChance = 0.3f;
// The least hit points a bleeding creature loses at a time.
constexpr float kLeastBleed = 10.0f;
// Blood sprays of a hit: the most drops and their speed.
constexpr int32_t kMaxBloodCount = 20;
constexpr float kBloodSpraySpeed = 10.0f;

// ---- the harpoon ----
// Below these hit points a harpoon tears a part off for sure; what tearing one off costs.
constexpr float kHarpoonWeakHitPoints = 65.0f;
constexpr float kHarpoonBlow = 65.0f;
// The chain's hold on a caught creature: the six values of her harpoon pose it hands the heroine.
constexpr float kHarpoonHoldParams[6] = {-2.901f, -2.436f, -1.673f, -1.36769f, -1.61115f, -0.30418f};

// The radius of the sphere a creature's strike hits in.
constexpr float kStrikeRadius = 2.0f;

// The room for the actors a sphere search of a creature's mind returns.
constexpr int32_t kMaxSphereActors = 512;
