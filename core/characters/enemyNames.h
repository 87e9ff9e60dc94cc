#pragma once
// Names the enemy classes share: the character's stances, the goals beside the base's own and
// the speech categories of playSpeech.

#include <cstdint>

// ---- the character's stance ----
constexpr int32_t kStanceDown = 0;
constexpr int32_t kStanceCrouched = 1;
constexpr int32_t kStanceStanding = 2;
constexpr int32_t kStanceFlying = 3;

// ---- goals of the creature classes (the base's own are EEnemyGoal) ----
constexpr int32_t kGoalAttackExplosive = 12;
constexpr int32_t kGoalAttackFlammable = 13;
constexpr int32_t kGoalUnEvading = 14;
constexpr int32_t kGoalPickupWeapon = 15;
constexpr int32_t kGoalComeToAssistance = 17;
constexpr int32_t kGoalPlayingDead = 19;
constexpr int32_t kGoalAmbushing = 21;
constexpr int32_t kGoalDrawingKnife = 22;
constexpr int32_t kGoalSheathingKnife = 23;
constexpr int32_t kGoalBreaking = 24;
constexpr int32_t kGoalSwipeAttack = 25;
constexpr int32_t kGoalGoToCentre = 26;
constexpr int32_t kGoalGrowing = 27;
constexpr int32_t kGoalJumpingToNextFloor = 28;

// ---- speech categories, named after the word each puts into the file name ----
constexpr int32_t kSpeechAmbient = 1;
constexpr int32_t kSpeechAmbientResponse = 2;
constexpr int32_t kSpeechAlert = 3;
constexpr int32_t kSpeechAlertResponse = 4;
constexpr int32_t kSpeechAttackSuccess = 5;
constexpr int32_t kSpeechAttackSuccessResponse = 6;
constexpr int32_t kSpeechMissed = 7;
constexpr int32_t kSpeechAttackFailResponse = 8;
constexpr int32_t kSpeechHurt = 9;
constexpr int32_t kSpeechHurtResponse = 10;
constexpr int32_t kSpeechDie = 11;
constexpr int32_t kSpeechDieResponse = 12;
constexpr int32_t kSpeechCurious = 13;
constexpr int32_t kSpeechCuriousResponse = 14;
constexpr int32_t kSpeechPanic = 15;
constexpr int32_t kSpeechPanicResponse = 16;
constexpr int32_t kSpeechLostBodyPart = 17;
constexpr int32_t kSpeechFedOn = 18;
constexpr int32_t kSpeechFeedResponse = 19;
