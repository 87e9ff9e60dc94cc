#pragma once
#include <cstdint>

// The front end: the attract videos, the title menu and its pages, and the hand-over to a mission
// or the credits and back. Runs until the player quits.
void frontEndLoop();

// Which attract video plays next (0 the logo and the intro, 1..3 the demo) and whether one is due.
// The loop sets the request at start and after 30 s idle on the title page.
extern int32_t gFrontEndAttractState;
extern int32_t gFrontEndAttractRequest;

// Acts on a menu result of the title pages: 1 a new game (the chosen mission, or the mission file
// chooser when none is chosen), 5 the loaded saved game, 6 quit, 7 the credits. True when the loop
// is to end (6).
bool actOnFrontEndCommand(int32_t command);
// The title menus' results that start a game: 1 the chosen new mission (newGameMission), 5 the
// mission of the save the menus loaded. False, starting nothing, for any other result or an empty
// mission name (actOnFrontEndCommand lets the player choose a file then).
bool runFrontEndCommand(int32_t command);
