/*
 * gameLoop returns 0 at once, and takeProgressSnapshot changes nothing.
 */
#include "core/game.h"

int32_t CGame::gameLoop() {
    return 0;
}

void CGame::takeProgressSnapshot() {}
