/*
 * Calling drawFrame has no effect and draws nothing.
 */
#include "core/game.h"

void CGame::drawFrame() {}
