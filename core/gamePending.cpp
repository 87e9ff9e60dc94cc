#include "core/game.h"
#include "core/saveGames.h"

// Operations of the game module that the game loop calls and whose own code comes later (view
// modes, cheat and debug keys, the save record, mission start's caching); until then each
// changes nothing.

void CGame::checkCheatCodes() {
}

void CGame::handleDebugKeys() {
}

void CGame::handleNudgeKeys() {
}

void fillSaveRecord(CGame*, SSaveRecord*) {
}

void applySaveRecordBeforeLoad(CGame*, const SSaveRecord&) {
}

void applySaveRecordToHero(CGame*, const SSaveRecord&) {
}

void applySaveRecordEvents(const SSaveRecord&) {
}
