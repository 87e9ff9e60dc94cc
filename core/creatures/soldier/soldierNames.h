#pragma once
// The soldier's type, state and movement names, shared by the soldier's own files.

#include <cstdint>

// ---- soldier types (soldierType), decided by the model at set-up ----
constexpr int32_t kTypeHazmat = 2;
constexpr int32_t kTypeElite = 3;
constexpr int32_t kTypeSs = 5;
// The jetpack troops; they may use flying path cells.
constexpr int32_t kTypeJetpack = 6;
constexpr int32_t kTypeOfficer = 7;
constexpr int32_t kTypeSsOfficer = 8;
constexpr int32_t kTypeStalker = 9;
constexpr int32_t kTypeDiseased = 10;

// ---- motion states ----
constexpr int32_t kStateStandReady = 1;
constexpr int32_t kStateResistBehind = 61;
constexpr int32_t kStateResistFront = 62;
constexpr int32_t kStatePistolRun = 66;
constexpr int32_t kStateRifleRun = 74;
constexpr int32_t kStateFastRun = 82;
constexpr int32_t kStateArmlessCrawl = 90;
constexpr int32_t kStateCrawl = 91;
constexpr int32_t kStateFalling = 95;
constexpr int32_t kStateLanding = 96;
constexpr int32_t kStateTakeOff = 111;
constexpr int32_t kStateClimb = 112;
constexpr int32_t kStateFiringHeavy = 151;
constexpr int32_t kStateThrow = 155;
constexpr int32_t kStateDropItem = 181;
constexpr int32_t kStateRecover = 204;
constexpr int32_t kStateBloodStorm = 230;
constexpr int32_t kStateDeadlyFall = 255;
constexpr int32_t kStateDeadlyLanding = 256;
constexpr int32_t kStateStandAfraid = 312;
constexpr int32_t kStateStandMounted = 313;
constexpr int32_t kStateStandDrained = 314;
constexpr int32_t kStateBackMounted = 315;
constexpr int32_t kStateBackStabbed = 316;
constexpr int32_t kStateBackDrained = 317;
constexpr int32_t kStateFrontMounted = 318;
constexpr int32_t kStateFrontStabbed = 319;
constexpr int32_t kStateFrontDrained = 320;
constexpr int32_t kStatePulledFront = 321;
constexpr int32_t kStatePulledBehind = 322;
constexpr int32_t kStateDraggedBehind = 323;
constexpr int32_t kStateDraggedFront = 324;
constexpr int32_t kStateSlammedBehind = 325;
constexpr int32_t kStateSlammedFront = 326;
constexpr int32_t kStateFlyPulledFront = 327;
constexpr int32_t kStateFlyPulledBehind = 328;
constexpr int32_t kStateLatched = 332;
constexpr int32_t kStateStruggling = 333;
constexpr int32_t kStateSlurped = 334;
constexpr int32_t kStateWaitBurst = 335;
constexpr int32_t kStateBurst = 336;
// Where a soldier who has lost a shin goes from a get-up, by its facing group.
constexpr int32_t kLeglessStates[4] = {kStateCrawl, 269, 271, 270};

// ---- path cells, falls, guard and resistance ----
constexpr int32_t kWalkCellMask = 0x40;
constexpr int32_t kFlyingCellMask = 0x48;
constexpr float kLandingHeight = 3.0f;
constexpr float kFallHeight = 9.5f;
constexpr float kDeadlyDrop = 20.0f;
constexpr float kBlockTime = 1.3f;
constexpr float kBlockSwitchTime = kBlockTime * 0.25f;
constexpr float kLeastHealthToResist = 0.25f;
constexpr float kLeastMoraleToResist = 0.2f;
