#pragma once

// Empties what a mission and its loading leave behind in the program's shared state: the mission's
// actors and heroes, their blood, splats and effects, what the display shows of them (objectives,
// pick-up lines, the weapon panel), the world set, the level and its sky, the script, the event
// list, the loading bar and the last mission's name (loading the same mission again would keep the
// caches), and every resource cache (textures, keyframed and skinned models, skeletons, samples,
// recordings, lip sync, weather, bone simulation) and the menus' film dirt. The texture cache
// stays allocated; a fixture that made it kills it.
void resetGameState();

// The weather as a fresh program has it: no precipitation or lightning, no wind loop, and centred
// on the origin (a drawn world pass moves the centre to its camera; drops spawn around it).
void resetWeather();

// Puts out the menus' film dirt: the specks and scratches a menu frame left alive.
void clearFilmEffects();
