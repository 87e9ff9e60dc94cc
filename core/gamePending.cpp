#include "core/game.h"

// Operations of the game module that the game loop calls and whose own code comes later (cheat
// and debug keys); until then each changes nothing.

void CGame::checkCheatCodes() {
}

void CGame::handleDebugKeys() {
}

void CGame::handleNudgeKeys() {
}
