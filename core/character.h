#pragma once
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

// ---- used by the mission: the hero table and the character calls it makes ----
class CBraskActor;

// The heroes by player number; entry 0 is the character player one drives. "setHero" may name
// any character, so the entries are actor pointers.
constexpr int32_t kMaxHeroes = 2;
extern CBraskActor* gHeroes[kMaxHeroes];
extern int32_t gNumHeroes;

// Readies a character placed at a hero start: its model instance pre-cached, motion 0 at frame 0,
// following nothing.
void prepareCharacterAsHero(CBraskActor* character);
// Sets the player word of a character.
void setCharacterPlayer(CBraskActor* character, int32_t player);
// ---- end of the mission's block ----
