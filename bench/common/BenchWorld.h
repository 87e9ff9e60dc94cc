#pragma once
#include <cstdint>

// A generated grid level of the given rooms, loaded into the portal set.
void loadBenchGridLevel(int32_t rooms);

// "white": a 4 x 4 white memory texture, owned by the texture cache (which must be made).
void addBenchWhiteTexture();
