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

SFilmScratch gFilmScratches[kFilmScratches];

void drawBackgroundQuad(int32_t, int32_t, bool) {
}

void updateFilmEffects(float) {
}

void drawFilmEffects(bool) {
}

SOfficer gOfficerRoster[kOfficerRosterSize];
float targetScreenTimer = 0.0f;
int32_t eliminatedOfficerIndex = -1;

void drawTownMap() {
}

void drawTargetList(int32_t) {
}

void drawOfficerCaption(int32_t) {
}

int32_t gCollisionGeometryMode = 0;
