#pragma once
// Names the enemy classes share: the character's stances, the goals beside the base's own, the
// speech categories of playSpeech, the ally calls and the sight and arrival measures of their minds.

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

// ---- checkAllies purposes ----
constexpr int32_t kAllyPurposeAlive = 0;
// Allies near enough take over the enemy's victim.
constexpr int32_t kAllyPurposeVictim = 10;
// Asks nothing: the answer is always 0.
constexpr int32_t kAllyPurposeCrowd = 12;
constexpr int32_t kAllyPurposeTakeCover = 14;

// ---- alertInfo's heard and shout states ----
constexpr int32_t kAllySignalHelp = 0;
// An ally called: search for its victim.
constexpr int32_t kAllySignalSearch = 1;
constexpr int32_t kNoAllySignal = 2;

// ---- sight and arrival ----
// The field of view, in degrees, of a fully aware enemy; kAllAround sees behind too.
constexpr float kFullFieldOfView = 300.0f;
constexpr float kAllAround = 360.0f;
// Enemies nearer than this hear another's alarm shout.
constexpr float kAlarmRange = 60.0f;
// The height difference an arrival allows.
constexpr float kArrivalHeight = 3.0f;
// The extra reach of an arrival at a point an ally's call gave.
constexpr float kAllySignalSlack = 5.0f;
// A victim this near counts for the search of the area it was lost in.
constexpr float kSearchAreaReach = 30.0f;
// Farther than this from its post the enemy goes back to it.
constexpr float kPostReach = 5.0f;
// Control-block turns and stick moves smaller than these count as none.
constexpr float kTurnDeadZone = 0.05f;
constexpr float kStickDeadZone = 0.1f;

// ---- leaps at a victim ----
constexpr float kLeapFacing = 2.5f;
constexpr float kLeapMinTime = 0.1f;
constexpr float kLeapMaxTime = 5.0f;
constexpr float kLeapMinAngle = 0.0174533f;
constexpr float kLeapMaxAngle = 1.48353f;
