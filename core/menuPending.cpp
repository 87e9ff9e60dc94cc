#include "core/filmEffects.h"
#include "core/game.h"
#include "core/officerRoster.h"
#include "core/remapping.h"
#include "core/saveGames.h"
#include "core/set.h"
#include "wincore/savegame.h"

#include <cstdint>

// Services of later modules the menus call (save games, the film look, the officer roster,
// remapping, the typed codes, the control names): until those modules come each does nothing or
// answers its neutral value.

void runRemapCommand(int32_t, int32_t) {
}

void runCheatEntryCommand(int32_t) {
}

int32_t gCollisionGeometryMode = 0;
