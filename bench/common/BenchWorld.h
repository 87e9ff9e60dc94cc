#pragma once
#include <cstdint>

// A generated grid level of the given rooms, loaded into the portal set.
void loadBenchGridLevel(int32_t rooms);

// The world characters move in: that grid level, the scratch stack, and the sound lock made with
// the sound log silenced (a splash in a move plays a sound; without samples the miss is logged,
// neither is the move's own work).
void readyBenchMovementWorld(int32_t rooms);

// "white": a 4 x 4 white memory texture, owned by the texture cache (which must be made).
void addBenchWhiteTexture();
