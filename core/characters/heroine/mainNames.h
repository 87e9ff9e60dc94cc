/*
 * Names the indices, motion states and tuning values that the heroine's code indexes with or
 * compares against. Button numbers pick entries of controls.buttons, and bone numbers pick entries
 * of the hero's bodyBones table, whose value is in turn the model's own bone number. State numbers
 * are matched against the state of the current motion. The pose code also tests several states by
 * bare number, so renumbering one here does not carry over to those tests.
 */
#pragma once
// The heroine's control buttons, skeleton entries and motion states, shared by her own files.

#include <cstdint>

// ---- the control block's buttons ----
constexpr int32_t kButtonBladeAttack = 0;
constexpr int32_t kButtonWeaponAttack = 1;
constexpr int32_t kButtonJump = 3;
constexpr int32_t kButtonHarpoonBite = 4;
constexpr int32_t kButtonQuickTurn = 5;
constexpr int32_t kButtonDoridOred = 6;
constexpr int32_t kButtonModeForward = 11;
constexpr int32_t kButtonModeReverse = 12;

// ---- reaches and costs ----
constexpr float kPowerMoveCost = 30.0f * (1.0f / 3.0f);
// Squared, so it compares with a squared distance without a root: a reach of 18 units is 324 here.
constexpr float kFightRangeSq = 18.0f * 18.0f;
constexpr float kFeedRangeSq = 6.1f * 6.1f;
constexpr float kAimRangeSq = 85.0f * 85.0f;

// ---- bodyBones entries ----
constexpr int32_t kBoneLeftUpperArm = 3;
// An index into bodyBones, not a model bone. The entry may hold no valid bone, so range-check it
// before use, as SPoseStep::bodyBone does.
constexpr int32_t kBoneRightUpperArm = 4;
constexpr int32_t kBoneLeftForeArm = 5;
constexpr int32_t kBoneRightForeArm = 6;
constexpr int32_t kBodyLeftToe = 9;
constexpr int32_t kBodyRightToe = 10;
constexpr int32_t kBoneLeftThigh = 11;
constexpr int32_t kBoneRightThigh = 12;
constexpr int32_t kBoneLeftCalf = 13;
constexpr int32_t kBoneRightCalf = 14;
constexpr int32_t kBoneSpine2 = 17;
constexpr int32_t kBoneSpine1 = 18;
constexpr int32_t kBoneSpine = 19;
constexpr int32_t kBodyPelvis = 22;
constexpr int32_t kBodyJaw = 23;
constexpr int32_t kBodySecondRightToe = 25;
constexpr int32_t kBoneLeftBreast = 26;
constexpr int32_t kBoneRightBreast = 27;

// ---- motion states ----
constexpr int32_t kStateReady = 9;
constexpr int32_t kStateDying = 40;
constexpr int32_t kStateDead = 41;
constexpr int32_t kStateJump = 42;
constexpr int32_t kStateFallOff = 44;
// States 54 to 57 lie outside the ranges of isNoPoseState, so leaning and aiming stay possible in
// them.
constexpr int32_t kStateRailSlide = 54;
constexpr int32_t kStateRailStand = 55;
constexpr int32_t kStateRailWalk = 56;
constexpr int32_t kStateRailWalkBack = 57;
constexpr int32_t kStateHarpoonThrow = 59;
constexpr int32_t kStatePull = 60;
constexpr int32_t kStateReel = 61;
constexpr int32_t kStateHold = 62;
constexpr int32_t kStateDropRight = 63;
constexpr int32_t kStateDropLeft = 64;
constexpr int32_t kStateLongFall = 65;
constexpr int32_t kStateSwallowed = 66;
constexpr int32_t kStateFeedFront = 67;
constexpr int32_t kStateFeedBehind = 71;
// updatePose skips the locomotion blend and the lean and aim layers in this state.
constexpr int32_t kStateFeedOffGround = 75;
constexpr int32_t kStateHarpoonPull = 76;
// Dorid Ored activation and release.
constexpr int32_t kStateRageWindUp = 77;
constexpr int32_t kStateRageRelease = 78;
constexpr int32_t kStateSpiralKick = 79;
constexpr int32_t kStateRecoil = 80;
constexpr int32_t kStateRun = 81;
constexpr int32_t kStateRunBigGun = 82;
constexpr int32_t kStateBackward = 83;
constexpr int32_t kStateSurprise = 84;
constexpr int32_t kStateKnee = 85;
// Grenade wind-up with the left, right hand.
constexpr int32_t kStateWindUpLeft = 86;
// grenadeLean sets new lean targets in states 86 and 87 alone, though updatePose sends it 86 to
// 89.
constexpr int32_t kStateWindUpRight = 87;
constexpr int32_t kStateQuickTurnGround = 92;
constexpr int32_t kStateQuickTurnAir = 93;
constexpr int32_t kStatePowerHigh = 106;
constexpr int32_t kStatePowerMid = 107;
constexpr int32_t kStatePowerLow = 108;
constexpr int32_t kStateAirAttack = 110;
constexpr int32_t kStateAirHarpoon = 112;

// harpoonState while she swings from a latch.
constexpr int32_t kHarpoonSwinging = 5;

// ---- tuning shared by several of her files ----
// Dorid Ored speeds her up by this.
constexpr float kRageFactor = 1.3f;
constexpr float kPromptColour = 0.9f;
