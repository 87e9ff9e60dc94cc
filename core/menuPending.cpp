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

char lastSaveName[16] = {};
int32_t lastSaveDevice = 0;

int32_t loadSavedGame(const char*) {
    return 0;
}

int32_t saveGame(const char*, bool) {
    return 0;
}

bool readSaveBlob(const uint8_t*, SSaveRecord*) {
    return false;
}

bool revalidateLastSave() {
    return false;
}

// The save date is kept unsigned so that the order holds past 2038.
bool compareSaveListEntries(const SSaveGameEntry& a, const SSaveGameEntry& b) {
    return static_cast<uint32_t>(a.fileTime) > static_cast<uint32_t>(b.fileTime);
}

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

void runRemapCommand(int32_t, int32_t) {
}

void runCheatEntryCommand(int32_t) {
}

int32_t gCollisionGeometryMode = 0;
