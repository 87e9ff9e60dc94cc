#pragma once
#include "core/actor.h"
#include "core/game.h"

#include <cstdint>

// A character's control block, written each frame by the player's input, the AI or recorded input.
struct SCharacterControls {
    float forward = 0.0f;
    float strafe = 0.0f;
    float turn = 0.0f;
    float look = 0.0f;
    SButtonState buttons[kGameButtons];
};

// The walking actors. Only what the world set reads is here so far.
class CCharacter : public CBraskActor {};
class CHero : public CCharacter {};

// The local players' heroes; the mission fills the slots. A slot may be empty (null).
constexpr int32_t kMaxHeroes = 2;
extern CHero* gHeroes[kMaxHeroes];
extern int32_t gNumHeroes;
