#pragma once
#include <cstdint>

// The menu system as the game loop reaches it: the page on screen, the in-game menu frame, the
// front end's pending request and the acts a mission unlocks.

// Switches to the page (0: no page).
void setMenuPage(int32_t page);
// One frame of the page on screen; the menu result (0 stay, 2 play on, 3 skip the cinematic,
// 4 restart the mission, 5 a saved game was loaded, 6 leave).
int32_t handleMenuFrame();
// Runs the request the menus left for the game loop, if any.
void runPendingFrontEndRequest();
// Set by the game loop each frame while a mission runs; cleared when it ends.
extern int32_t menuInGameFlag;
// Unlocks the acts that reaching the mission file opens.
void unlockActsForMission(const char* missionFile);
