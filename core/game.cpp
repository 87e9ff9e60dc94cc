#include "core/game.h"

namespace {
CGame gGameInstance;
}

CGame* gGame = &gGameInstance;

void CGame::applyControllerSetup() {
}

void initOfficerRoster() {
}
