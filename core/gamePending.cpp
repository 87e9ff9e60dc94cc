#include "core/game.h"
#include "core/saveGames.h"

// Operations of the game module that the game loop calls and whose own code comes later (view
// modes, cheat and debug keys, the save record, mission start's caching); until then each
// changes nothing.

void CGame::cacheTextures() {
}

void CGame::checkCheatCodes() {
}

void CGame::handleDebugKeys() {
}

void CGame::handleNudgeKeys() {
}

void updateViewMode(SGameCameraView*, float) {
}

void updateViewModeSounds() {
}
